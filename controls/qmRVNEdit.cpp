/*
 * Keeps a number in an edit control, separate from the text being typed. Typed text passes through
 * TrimmedText, Parse, WholeIfInteger and IsInRange before it replaces m_dValue, and the window is
 * then rewritten from that value. Leaving the edit, pressing Return and spin steps all lead into
 * this path, while ExchangeValue moves m_dValue to and from the dialog. Init or InitInteger must
 * run first, as they set the range, format and step the other methods use.
 */
#include "controls/qmRVNEdit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "controls/qmEdit.h"
#include "framework/CResHandleScope.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/UserAgent.h"

IMPLEMENT_DYNAMIC(qmRVNEdit, CEdit)
IMPLEMENT_DYNAMIC(qmRVNspinCtrl, CSpinButtonCtrl)

namespace {

constexpr UINT kDoubleClick = 0x0203;  // WM_LBUTTONDBLCLK

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

BEGIN_MESSAGE_MAP(qmRVNEdit, CEdit)
  ON_CONTROL_REFLECT(EN_KILLFOCUS, &qmRVNEdit::OnKillFocus)
  ON_NOTIFY_REFLECT(UDN_DELTAPOS, &qmRVNEdit::OnDeltaPos)
  HALVORY_ON_WM(kDoubleClick, { (void)w; (void)l; t.OnDoubleClick(); return 0; })
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(qmRVNspinCtrl, CSpinButtonCtrl)
  ON_NOTIFY_REFLECT(UDN_DELTAPOS, &qmRVNspinCtrl::OnDeltaPos)
END_MESSAGE_MAP()

long qmTruncateToLong(double x) {
  // NaN fails every comparison and must be caught first. The limits use >= because with a 64-bit
  // long double(LONG_MAX) rounds up to 2^63, which no longer fits. In between, -2.7 gives -2.
  if (std::isnan(x)) return 0;
  if (x >= double(LONG_MAX)) return LONG_MAX;
  if (x <= double(LONG_MIN)) return LONG_MIN;
  return long(x);
}

qmRVNEdit::qmRVNEdit() = default;

void qmRVNEdit::Init(double value, double minimum, int lowKind, double maximum, int highKind, int messageId,
                     qmRVNspinCtrl* spin, bool required, double step, int decimals, CString suffix) {
  m_dValue = value;
  m_dMinimum = minimum;
  m_nLowKind = lowKind;
  m_dMaximum = maximum;
  m_nHighKind = highKind;
  m_nMessageId = messageId;
  m_pSpin = spin;
  if (spin) spin->SetEdit(this);
  m_bRequired = required;
  m_dStep = step;
  // -1 keeps the default format; any other count is one printf can take.
  m_nDecimals = decimals == -1 ? -1 : std::max(0, std::min(decimals, kMaxDecimals));
  m_strSuffix = suffix;
  m_nFormatKind = kFixedPoint;
  // Format depends on the kind, the decimals and the suffix, so this comes last. No window is
  // touched; the text appears once ExchangeValue loads a value.
  m_strText = Format(value);
}

void qmRVNEdit::InitInteger(double value, double minimum, int lowKind, double maximum, int highKind,
                            int messageId, qmRVNspinCtrl* spin, bool required) {
  // Init sets the fixed-point kind, so the integer kind is set after it and the value and text are
  // made again.
  Init(value, minimum, lowKind, maximum, highKind, messageId, spin, required, 1.0, -1, CString());
  m_nFormatKind = kInteger;
  m_dValue = WholeIfInteger(value);
  m_strText = Format(m_dValue);
}

bool qmRVNEdit::IsInRange(double x) const { return qmIsInRange(x, m_dMinimum, m_nLowKind, m_dMaximum, m_nHighKind); }

CString qmRVNEdit::Format(double x) const {
  CString text;
  if (m_nFormatKind == kInteger) {
    text.Format("%ld", qmTruncateToLong(x));
  } else if (m_nDecimals == -1) {
    text.Format("%f", x);
  } else {
    CString format;
    // Builds the printf format first: 3 decimals give "%.3f", which shows 2.5 as "2.500".
    format.Format("%%.%df", m_nDecimals);
    text.Format(format.GetString(), x);
  }
  if (!m_strSuffix.IsEmpty()) text += m_strSuffix;
  return text;
}

bool qmRVNEdit::Parse(const CString& text, double* x) {
  const char* s = text.GetString();
  while (IsBlank(*s)) ++s;
  // Decimal numbers only: the converter would also read hexadecimal numbers, infinities and NaN.
  const char* numberEnd = s;
  while (*numberEnd && std::strchr("0123456789+-.eE", *numberEnd)) ++numberEnd;
  char* end = nullptr;
  const double value = std::strtod(s, &end);
  // numberEnd marks where decimal characters stop. For "0x10" strtod may read all four characters
  // while numberEnd stops at the x, so the text is refused; "abc" fails because nothing was read.
  if (end == s || end > numberEnd) return false;
  if (value == 0.0 && *s != '0') return false;
  while (IsBlank(*end)) ++end;
  if (*end) return false;
  if (x) *x = value;
  return true;
}

CString qmRVNEdit::TrimmedText() const {
  CString text;
  GetWindowText(text);
  // TrimRight takes a set of characters, not a whole suffix: with " %" the text "50 % %" becomes
  // "50".
  if (!m_strSuffix.IsEmpty()) text.TrimRight(m_strSuffix.GetString());
  return text;
}

bool qmRVNEdit::Validate() {
  const CString text = TrimmedText();
  if (!m_bRequired) {
    m_bEmpty = false;
    if (text.IsEmpty()) {
      m_bEmpty = true;
      return true;
    }
  }
  double x = 0.0;
  // Truncation comes before the range check: in an integer edit with closed limits 1 and 10,
  // "10.7" is accepted as 10 and "0.9" is refused as 0.
  const bool accepted = Parse(text, &x) && IsInRange(x = WholeIfInteger(x));
  if (accepted) m_dValue = x;
  ShowValueText();
  return accepted;
}

double qmRVNEdit::WholeIfInteger(double x) const {
  return m_nFormatKind == kInteger ? double(qmTruncateToLong(x)) : x;
}

void qmRVNEdit::Step(bool up) {
  m_bEmpty = false;
  if (!m_bRequired && TrimmedText().IsEmpty()) {
    ShowValueText();
    return;
  }
  StepValue(up);
}

// Steps from the text in the window, so a number typed but not yet validated counts. With 5 typed,
// 3 stored, a step of 1 and a closed maximum of 5, stepping up gives 6, which is refused, and the
// window returns to 3.
void qmRVNEdit::StepValue(bool up) {
  double x = 0.0;
  if (!Parse(TrimmedText(), &x)) {
    ShowValueText();
    ShowRangeMessage();
    return;
  }
  x = WholeIfInteger(x + (up ? m_dStep : -m_dStep));
  if (IsInRange(x)) m_dValue = x;
  ShowValueText();
}

void qmRVNEdit::ShowRangeMessage() {
  CResHandleScope scope;
  CString format;
  format.LoadString(UINT(m_nMessageId));
  AfxMessageBox(qmFillRangeFormat(format, Format(m_dMinimum), Format(m_dMaximum)), MB_ICONWARNING);
}

void qmRVNEdit::ExchangeValue(CDataExchange* pDX, double* value) {
  if (!pDX || !value) return;
  if (pDX->m_bSaveAndValidate) {
    *value = m_dValue;
    return;
  }
  m_dValue = WholeIfInteger(*value);
  ShowValueText();
}

void qmRVNEdit::OnKillFocus() {
  if (!GetModify()) return;
  if (!Validate()) {
    ShowRangeMessage();
    SetFocus();
  }
  // Validate has already put the stored value's text back, so clearing the flag lets the user
  // leave without a second message.
  SetModify(FALSE);
}

BOOL qmRVNEdit::PreTranslateMessage(MSG* msg) {
  if (msg && msg->wParam == VK_RETURN) {
    if (!GetModify() || Validate()) return FALSE;
    ShowRangeMessage();
    SetFocus();
    SetModify(FALSE);
    return TRUE;
  }
  return CEdit::PreTranslateMessage(msg);
}

void qmRVNEdit::OnDeltaPos(NMHDR* hdr, LRESULT* result) {
  SetFocus();
  // A spin control with the default range lowers its position on the up arrow, so a negative delta
  // means up.
  Step(reinterpret_cast<NMUPDOWN*>(hdr)->iDelta <= 0);
  if (result) *result = 0;
}

void qmRVNEdit::OnDoubleClick() {
  SetFocus();
  SetSel(0, -1);
  SendMessage(EM_SCROLLCARET);
}

void qmRVNspinCtrl::OnDeltaPos(NMHDR* hdr, LRESULT* result) {
  if (result) *result = 0;
  if (!m_pEdit) return;
  // Moving the focus first makes another qmRVNEdit that held it check its own text before this one
  // steps.
  m_pEdit->SetFocus();
  m_pEdit->Step(reinterpret_cast<NMUPDOWN*>(hdr)->iDelta <= 0);
}
