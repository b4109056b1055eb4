// The page's colour samples, colour bar and the labels of its thickness scale.
#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/qmCvLengthUnit.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelView.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWnd.h"
#include "thickness/tool/qmPMPropPageWeltham.h"
#include "thickness/tool/qmwltAnalysisRunner.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "ui/CSpectrolCtrlDriver.h"
#include "ui/ResourceStrings.h"

namespace {

// The dispatch interface of the control an ActiveX holder hosts (one reference), or null.
IDispatch* HostedDispatch(qmPMPageActiveXCtrl* holder) {
  IUnknown* control = holder ? holder->GetControl() : nullptr;  // one reference
  IDispatch* dispatch = nullptr;
  // A failed query leaves a null dispatch, so a missing holder, an empty holder and a control
  // without IDispatch all look the same to callers.
  if (control && FAILED(control->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(&dispatch)))) dispatch = nullptr;
  // The query took its own reference, so the one from GetControl is dropped whether or not the
  // query succeeded.
  if (control) control->Release();
  return dispatch;
}

// Runs a call on a colour control; a control that refuses it changes nothing.
template <class Call>
bool WithControl(qmPMPageActiveXCtrl* holder, Call call) {
  // The return value tells whether the call ran to its end: false for no control or for a dispatch
  // exception. Other exception types pass through to the caller.
  IDispatch* dispatch = HostedDispatch(holder);
  if (!dispatch) return false;
  CSpectrolCtrlDriver driver(dispatch);
  try {
    call(driver);
  } catch (const COleDispatchException&) {
    return false;
  }
  return true;
}

// Tolerance for comparing thicknesses after the runner's range has been scaled by 0.001; values
// closer than this count as equal.
constexpr double kLegendEps = 1e-7;

}  // namespace

long qmPMPropPageWeltham::GetSampleColor(qmPMPageActiveXCtrl* sample) {
  long colour = 0xFFFFFF;
  // White stands in when the control is absent or refuses the call, so callers cannot tell that
  // from a sample that really is white.
  if (!WithControl(sample, [&](CSpectrolCtrlDriver& d) { colour = d.GetColor(); })) return 0xFFFFFF;
  return colour;
}

void qmPMPropPageWeltham::SetSampleColor(qmPMPageActiveXCtrl* sample, long colour) {
  WithControl(sample, [&](CSpectrolCtrlDriver& d) {
    // The colour is packed as a COLORREF with red in the low byte: 0xC08040 is passed on as 64,
    // 128, 192.
    d.SetColor(double(colour & 0xFF), double((colour >> 8) & 0xFF), float((colour >> 16) & 0xFF));
  });
}

void qmPMPropPageWeltham::SetColorBarLabels(const VARIANT& labels) {
  WithControl(m_pColourBar, [&](CSpectrolCtrlDriver& d) { d.SetBarLabels(labels); });
}

void qmPMPropPageWeltham::SetColorBarBandCount(short count) {
  WithControl(m_pColourBar, [&](CSpectrolCtrlDriver& d) { d.SetBarBandCount(count); });
}

CString qmPMPropPageWeltham::FormatLegendLabel(double value, const CString& unit) {
  CString text;
  // Values below 0.0001, zero and negatives included, and values above 10000 take the exponent
  // form; both bounds themselves stay fixed-point. With unit mm, 2.5 gives " 2.5000mm" and 0.00005
  // gives " 5.00e-05mm"; the space flag keeps a column for the sign.
  text.Format(value < 0.0001 || value > 10000 ? "% 1.2e%s" : "% 0.4f%s", value, unit.GetString());
  return text;
}

void qmPMPropPageWeltham::UpdateLegend() {
  CResHandleScope scope;
  qmwltCvDoc* doc = Document();
  qmwltAnalysisRunner* runner = doc ? doc->GetRunner() : nullptr;
  if (!runner) return;
  double minimum = 0.0, maximum = 0.0;
  runner->GetRange(minimum, maximum);
  int success = 1;
  // Reports do not end the function. Several can follow one another, the last id stays as the
  // document's status, and any one of them blanks the document's labels below.
  auto report = [&](int id) {
    if (!doc->IsAutomation()) AfxMessageBox(LoadResString(id), MB_OK);
    doc->SetStatus(id);
    success = 0;
  };
  const qmwltAnalysisParams& p = *m_pParams;
  const double target = p.TargetThickness, limit = p.ThickRegionLimit;
  // This exact comparison has to come before the scaling, which would change the value; the range
  // checks are skipped when it matches.
  if (minimum == 1.7e308) {
    report(566);
  } else {
    // Brings the runner's range to the scale of the target and limit, which it is compared with
    // from here on.
    minimum *= 0.001;
    maximum *= 0.001;
    if (p.AnalysisType == 1) {
      if (target > maximum - kLegendEps && limit > maximum - kLegendEps) report(555);
      if (target < minimum + kLegendEps && limit < minimum - kLegendEps) report(556);
    } else if (p.AnalysisType == 0) {
      // A thin analysis needs a target above the smallest measured thickness, otherwise the scale
      // from target down to minimum has no extent.
      if (target < minimum + kLegendEps) report(557);
    }
    if (std::abs(target - minimum) < kLegendEps && std::abs(target - maximum) < kLegendEps) report(561);
  }
  double low = -1.0, high = -1.0;
  if (p.AnalysisType == 0) {
    low = target;
    high = minimum;
  } else if (p.AnalysisType == 1) {
    low = target;
    // The limit caps the thick scale: with a maximum of 0.02 and a limit of 0.01 it ends at 0.01.
    high = std::min(maximum, limit);
  }
  const int n = p.NumberOfColorBands > 0 ? p.NumberOfColorBands : 5;
  // Negative for a thin analysis, whose scale falls from the target. Target 0.005, minimum 0.001
  // and five bands give -0.0008, so the labels start at 0.005 and end at 0.0018; the far end
  // itself gets no label.
  const double step = (high - low) / n;
  qmCvLengthUnit* unit = doc->GetLengthUnit();
  // The unit factor touches only the label text; the checks and the step use unconverted values.
  const double factor = unit ? unit->GetConversionFactor() : 1.0;
  const CString unitName = unit ? unit->GetUnitName(false) : CString();
  SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, ULONG(n));
  std::vector<CString> labels;
  for (int i = 0; i < n; ++i) {
    const double v = (low + i * step) * factor;
    CString text = FormatLegendLabel(v, unitName);
    if (i == 0) text = CString(p.AnalysisType == 0 ? ">" : "<") + text;
    LONG index = i;
    BSTR b = SysAllocStringFrom(text.str());
    // SafeArrayPutElement stores a copy of the string, so the local one is freed right after.
    if (texts) SafeArrayPutElement(texts, &index, b);
    SysFreeString(b);
    labels.push_back(text);
  }
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_ARRAY | VT_BSTR;
  value.parray = texts;
  SetColorBarLabels(value);
  // After a report the document gets n empty labels, which keeps the count equal to the number of
  // bands.
  doc->SetLegendLabels(success == 1 ? labels : std::vector<CString>(size_t(n)));
  // Destroys the array together with its strings, so it must come after the bar has been given the
  // labels.
  VariantClear(&value);
}

void qmPMPropPageWeltham::UpdateColorControls(bool fullRange) {
  CResHandleScope scope;
  UpdateRunButton();
  qmwltCvDoc* doc = Document();
  // Until the user picks a target colour, the sample follows the document's preference, or grey
  // without a document.
  SetSampleColor(m_pTargetSample, m_pParams->UserDefinedTargetColor
                                      ? m_pParams->TargetThicknessColor
                                      : (doc ? doc->GetUserPreferenceIntegerValue(185) : 0xC0C0C0));
  m_pExtremeLabel->SetEnabled(!fullRange);
  m_pExtremeSample->SetEnabled(!fullRange);
  m_pExtremeColourButton->SetEnabled(!fullRange);
  if (!fullRange) {
    const bool thin = GetAnalysisType() == 0;
    m_pExtremeLabel->SetText(LoadResString(thin ? 554 : 553));
    SetSampleColor(m_pExtremeSample, thin ? m_pParams->MinimumThicknessColor : m_pParams->ThickRegionThicknessColor);
  }
  // Comes last because UpdateColorBar reads the samples back into the parameters when the full
  // range is off; they must already show the right colours.
  UpdateColorBar();
}

void qmPMPropPageWeltham::UpdateColorBar() {
  const int type = GetAnalysisType();
  const bool full = m_pFullRange->GetChecked();
  if (!full) {
    m_pParams->TargetThicknessColor = int(GetSampleColor(m_pTargetSample));
    const long extreme = GetSampleColor(m_pExtremeSample);
    // The one extreme sample serves both analyses, so its colour is stored under the current type;
    // an undecided type (-1) counts as thick.
    if (type == 0) m_pParams->MinimumThicknessColor = int(extreme);
    else m_pParams->ThickRegionThicknessColor = int(extreme);
  }
  m_pParams->FullColorRange = full ? 1 : 0;
  const long target = m_pParams->TargetThicknessColor;
  const long extreme = type == 0 ? m_pParams->MinimumThicknessColor : m_pParams->ThickRegionThicknessColor;
  WithControl(m_pColourBar, [&](CSpectrolCtrlDriver& d) {
    d.SetBarHueRange(0, 135);
    // The full range uses a fixed hue run and ignores the samples; otherwise the bar runs from the
    // target colour to the extreme colour.
    if (full)
      d.SetBarHslEnds(135, 0, 255, 255, 150, 150);
    else
      d.SetBarRgbEnds(target & 0xFF, (target >> 8) & 0xFF, (target >> 16) & 0xFF, extreme & 0xFF, (extreme >> 8) & 0xFF,
                      (extreme >> 16) & 0xFF);
  });
}

void qmPMPropPageWeltham::OnColorModeChanged() {
  // The controls are saved first, since the band count, the recolouring and the legend below work
  // from the parameters.
  TransferParams(true);
  const bool discrete = m_pBanded->GetChecked();
  m_pBandCount->SetEnabled(discrete);
  // A count of zero sets the bar to continuous.
  SetColorBarBandCount(discrete ? m_pParams->NumberOfColorBands : short(0));
  if (qmwltCvDoc* doc = Document()) doc->ApplyColours();
  UpdateLegend();
}

void qmPMPropPageWeltham::OnBandCountChanged(int count) {
  // An unchanged count would only repeat the recolouring and the legend, including its messages.
  if (count == m_pParams->NumberOfColorBands) return;
  m_pParams->NumberOfColorBands = short(count);
  SetColorBarBandCount(short(count));
  TransferParams(true);
  if (qmwltCvDoc* doc = Document()) doc->ApplyColours();
  UpdateLegend();
}

bool qmPMPropPageWeltham::SaveColorBarImage(const CString& path) {
  IDispatch* dispatch = HostedDispatch(m_pColourBar);
  if (!dispatch) return false;
  CSpectrolCtrlDriver driver(dispatch);
  // The bar draws its picture only while its group is shown.
  m_pGroupDisplay->SetVisible(true);
  bool written = false;
  try {
    BSTR file = SysAllocStringFrom(path.str());
    long first = 0, second = 0;
    driver.SaveBarImage(TRUE, &file, &first, &second);
    SysFreeString(file);
    written = true;
  } catch (const COleDispatchException&) {
  }
  return written;
}

void qmPMPropPageWeltham::ResetColorBarMarks() {
  WithControl(m_pColourBar, [](CSpectrolCtrlDriver& d) { d.SetBarMarks(-1, -1); });
}

bool qmPMPropPageWeltham::PickSampleColor(qmPMPageActiveXCtrl* sample) {
  CColorDialog dialog(COLORREF(GetSampleColor(sample)));
  if (dialog.DoModal() != IDOK) return false;
  const long chosen = long(dialog.GetColor());
  SetSampleColor(sample, chosen);
  return true;
}

void qmPMPropPageWeltham::PickTargetColor() {
  if (!PickSampleColor(m_pTargetSample)) return;
  m_pParams->UserDefinedTargetColor = 1;
  // Stored here as well because UpdateColorBar leaves the colour parameters alone while the full
  // range is checked.
  m_pParams->TargetThicknessColor = int(GetSampleColor(m_pTargetSample));
  UpdateColorBar();
  UpdateRunButton();
}

void qmPMPropPageWeltham::PickExtremeColor() {
  if (!PickSampleColor(m_pExtremeSample)) return;
  // This call also stores the picked colour, under the thickness parameter of the current analysis
  // type.
  UpdateColorBar();
  UpdateRunButton();
}
