/*
 * Keeps one value in system units and treats the window text as a view of it. Typed text is parsed
 * by the unit, checked against the range and only then stored; afterwards the window is rewritten
 * from the stored value, so a refused text disappears. Losing the focus, Return, spin steps and
 * slider moves all change the value through the same range check, while a loading data exchange
 * stores it unchecked. Setup has to supply the unit first, because without one nothing parses and
 * the shown text is empty.
 */
#include "controls/qmEdit.h"

#include <algorithm>
#include <cmath>

#include "controls/qmBaseUnit.h"
#include "controls/qmSliderCtrl.h"
#include "controls/qmSpinCtrl.h"
#include "framework/CResHandleScope.h"
#include "platform/mfc/UserAgent.h"

IMPLEMENT_DYNAMIC(qmEdit, CEdit)

BEGIN_MESSAGE_MAP(qmEdit, CEdit)
  ON_CONTROL_REFLECT(EN_KILLFOCUS, &qmEdit::OnKillFocus)
END_MESSAGE_MAP()

namespace {

constexpr double kSlack = 1e-12;
constexpr int kRangeDecimals = 8;

}  // namespace

qmEdit::qmEdit() = default;
qmEdit::~qmEdit() = default;

void qmEdit::Setup(qmBaseUnit* unit, double value, double minimum, int lowKind, double maximum, int highKind,
                   int messageId) {
  m_pUnit = unit;
  m_dValue = value;
  m_dMinimum = minimum;
  m_nLowKind = lowKind;
  m_dMaximum = maximum;
  m_nHighKind = highKind;
  m_nMessageId = messageId;
  // Only the member text is prepared here; the window receives it with the next ShowValueText, for
  // example from a loading data exchange.
  m_strText = m_pUnit ? m_pUnit->FormatValue(value, true, false) : CString();
}

void qmEdit::SetLimitKinds(int lowKind, int highKind, int messageId) {
  m_nLowKind = lowKind;
  m_nHighKind = highKind;
  m_nMessageId = messageId;
}

// The slack absorbs rounding from unit conversion. With a maximum of 10, a closed end accepts 10
// plus 1e-13, while an open end refuses even 10 minus 1e-13. NaN fails the comparisons and is
// refused.
bool qmIsInRange(double x, double minimum, int lowKind, double maximum, int highKind) {
  bool below;
  if (highKind == 1) below = x < maximum + kSlack;
  else if (highKind == 0) below = x < maximum - kSlack;
  else return false;
  bool above;
  if (lowKind == 1) above = x > minimum - kSlack;
  else if (lowKind == 0) above = x > minimum + kSlack;
  else return false;
  return below && above;
}

bool qmEdit::IsInRange(double x) { return qmIsInRange(x, m_dMinimum, m_nLowKind, m_dMaximum, m_nHighKind); }

void qmEdit::ShowValueText() {
  m_strText = m_pUnit ? m_pUnit->FormatValue(m_dValue, true, false) : CString();
  SetWindowText(m_strText);
}

bool qmEdit::Validate() {
  CString text;
  GetWindowText(text);
  double parsed = 0.0;
  // The order matters: the range is tested only once parsing has succeeded and filled parsed.
  bool accepted = m_pUnit && m_pUnit->ParseValue(text, &parsed) && IsInRange(parsed);
  if (accepted) m_dValue = parsed;
  ShowValueText();
  return accepted;
}

void qmEdit::OnKillFocus() {
  // Without an edit by the user there is nothing to check, so merely tabbing through does not
  // reparse the rounded text and lose digits of the value.
  if (!GetModify()) return;
  if (Validate()) {
    SetModify(FALSE);
    if (m_pSlider) MoveSliderToValue();
    return;
  }
  ShowRangeMessage();
  SetFocus();
  SetSel(0, -1);
  SendMessage(EM_SCROLLCARET);
  // Validate has already put the last stored value back, so the cleared flag lets the user leave
  // without a second message.
  SetModify(FALSE);
}

BOOL qmEdit::PreTranslateMessage(MSG* msg) {
  if (msg && msg->wParam == VK_RETURN) {
    if (!GetModify() || Validate()) return FALSE;
    ShowRangeMessage();
    SetFocus();
    SetModify(FALSE);
    return TRUE;
  }
  return CEdit::PreTranslateMessage(msg);
}

void qmEdit::Step(bool up) {
  if (!m_pUnit) return;
  double step = 0.0;
  m_pUnit->GetSpinIncrement(&step);
  if (!up) step = -step;
  CString text;
  // The step starts from the window text, not from m_dValue, so typed text that was not yet
  // validated counts.
  GetWindowText(text);
  double parsed = 0.0;
  if (!m_pUnit->ParseValue(text, &parsed)) {
    ShowValueText();
    ShowRangeMessage();
    return;
  }
  const double x = parsed + step;
  // With a closed maximum of 10, typed 9.5 and a step of 1, 10.5 is refused and the previously
  // stored value is shown again, not 9.5.
  if (IsInRange(x)) m_dValue = x;
  ShowValueText();
}

bool qmEdit::HasLogScale() const {
  // A positive minimum keeps the logarithm finite, and minimum below maximum keeps the division in
  // MoveSliderToValue away from zero.
  return std::isfinite(m_dMinimum) && std::isfinite(m_dMaximum) && m_dMinimum > 0.0 && m_dMinimum < m_dMaximum;
}

void qmEdit::OnSliderMoved() {
  if (!m_pSlider || !HasLogScale()) return;
  const double lo = std::log10(m_dMinimum), hi = std::log10(m_dMaximum);
  const double p = std::clamp(m_pSlider->GetPos(), 0, 100);
  // For a range of 1 to 100, position 50 gives 10 to the power 0.5 * 2 + 0, which is 10.
  const double x = std::pow(10.0, p / 100.0 * (hi - lo) + lo);
  // At position 0 or 100 an open end yields the limit itself, which is out of range, so the value
  // stays.
  if (!IsInRange(x)) return;
  m_dValue = x;
  ShowValueText();
}

void qmEdit::MoveSliderToValue() {
  if (!m_pSlider || !HasLogScale()) return;
  const double lo = std::log10(m_dMinimum), hi = std::log10(m_dMaximum);
  double position = (std::log10(m_dValue) - lo) / (hi - lo) * 100.0;
  // A value at or below zero has no place on the scale: it goes to the low end.
  if (std::isnan(position)) position = 0.0;
  position = std::clamp(position, 0.0, 100.0);
  m_pSlider->SetRange(0, 100, FALSE);
  // The fraction is cut off: in a range of 1 to 100 the value 20 lies at 65.05 and goes to 65.
  // Only the slider is rounded; m_dValue stays exact.
  m_pSlider->SetPos(int(position));
}

void qmEdit::ExchangeValue(CDataExchange* pDX, double* value) {
  if (!pDX || !value) return;
  if (pDX->m_bSaveAndValidate) {
    *value = m_dValue;
    // Saving hands out the last stored value and does not read the window, so pending text counts
    // only after Validate.
    return;
  }
  m_dValue = *value;
  ShowValueText();
  if (m_pSlider) MoveSliderToValue();
}

void qmEdit::RangeTexts(CString& minimum, CString& maximum) {
  minimum.Empty();
  maximum.Empty();
  if (m_pUnit) qmRangeTexts(*m_pUnit, m_dMinimum, m_dMaximum, minimum, maximum);
}

void qmRangeTexts(qmBaseUnit& units, double minimum, double maximum, CString& low, CString& high) {
  const int places = units.GetDecimalPlaces();
  // Eight decimals keep small limits readable: at two, 0.001 would show as 0.00. For length and
  // angle units with a document this changes the document's preference, hence the restore below.
  units.SetDecimalPlaces(kRangeDecimals);
  low = units.FormatValue(minimum, true, false);
  high = units.FormatValue(maximum, true, false);
  units.SetDecimalPlaces(places);
}

// The format is a translated text: only its two %s are filled ("%%" is one percent sign);
// any other conversion stays as written, so no text can make the formatting read arguments
// that are not there.
CString qmFillRangeFormat(const CString& format, const CString& minimum, const CString& maximum) {
  CString out;
  int filled = 0;
  for (int i = 0; i < format.GetLength(); ++i) {
    const char c = format.GetAt(i);
    if (c == '%' && i + 1 < format.GetLength()) {
      const char next = format.GetAt(i + 1);
      if (next == '%') {
        out += '%';
        ++i;
        continue;
      }
      // A third %s no longer matches and is copied as written, as is a single percent sign at the
      // end.
      if (next == 's' && filled < 2) {
        out += filled++ == 0 ? minimum : maximum;
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

CString qmEdit::FillRangeFormat(const CString& format, const CString& minimum, const CString& maximum) {
  return qmFillRangeFormat(format, minimum, maximum);
}

void qmEdit::ShowRangeMessage() {
  CString minimum, maximum;
  RangeTexts(minimum, maximum);
  CString format;
  format.LoadString(UINT(m_nMessageId));
  MessageBox(FillRangeFormat(format, minimum, maximum), "CORVANE", MB_ICONWARNING);
}

void qmEdit::ShowToolRangeMessage() {
  CString minimum, maximum;
  RangeTexts(minimum, maximum);
  // The scope must exist before LoadString and last until the box closes, so that the text comes
  // from the tool's resources.
  CResHandleScope scope;
  CString format;
  format.LoadString(UINT(m_nMessageId));
  AfxMessageBox(FillRangeFormat(format, minimum, maximum), MB_ICONWARNING);
}

void qmEdit::CoupleSpin(qmSpinCtrl* spin, qmSpinCtrl*& slot) {
  // The slot is assigned even for null, which clears an earlier coupling on the edit's side.
  slot = spin;
  if (spin) spin->SetEdit(this);
}
