/*
 * Moves the two tolerances between the tool's settings, the page's fields and the edits with their
 * sliders. Initialising reads the settings into the fields, data exchange carries them to and from
 * the edits, and OK writes them back to the settings key without saving it to the registry. The
 * unit formatters must exist before the edits are set up, and the edits must be set up before the
 * base class shows the first values.
 */
#include "compare/geometry/nvtTolerancePage.h"

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CNvtToolTexts.h"
#include "compare/geometry/NuvantaIds.h"
#include "controls/DialogHelpers.h"
#include "controls/qmBaseUnit.h"
#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvLengthUnit.h"
#include "framework/CResHandleScope.h"
#include "framework/CSettingsKey.h"
#include "platform/win/Shell.h"

namespace {

// Both ends of the ranges are closed.
constexpr int kClosedEnd = 1;

CSettingsKey* TolToolKey() { return m_pTheApp ? m_pTheApp->GetAppSettings() : nullptr; }

}  // namespace

void nvtToleranceEdit::ShowRangeMessage() {
  CString minimum, maximum;
  RangeTexts(minimum, maximum);
  const CString text = FillRangeFormat(LoadToolString(m_nMessageId), minimum, maximum);
  CResHandleScope scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr);
  MessageBox(text, LoadToolString(kNvtStrWarningCaption), MB_ICONWARNING);
}

IMPLEMENT_DYNCREATE(nvtTolerancePage, CPropertyPage)

BEGIN_MESSAGE_MAP(nvtTolerancePage, CPropertyPage)
  ON_BN_CLICKED(nvtTolerancePage::IDC_DEFAULTS, &nvtTolerancePage::OnDefaults)
  ON_EN_CHANGE(nvtTolerancePage::IDC_POSITION_EDIT, &nvtTolerancePage::OnModified)
  ON_EN_CHANGE(nvtTolerancePage::IDC_ANGLE_EDIT, &nvtTolerancePage::OnModified)
  ON_BN_CLICKED(IDHELP, &nvtTolerancePage::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

nvtTolerancePage::nvtTolerancePage() : CPropertyPage(IDD) {}

// The page owns both formatters; the edits were only handed the pointers.
nvtTolerancePage::~nvtTolerancePage() {
  delete angleUnit;
  angleUnit = nullptr;
  delete lengthUnit;
  lengthUnit = nullptr;
}

// May be called repeatedly: a formatter is made once, but the options are applied on each call.
// Eight decimals are needed for the smallest angle, which shows as 0.00000001 in degrees and would
// round to zero with seven.
void nvtTolerancePage::SetUpUnits() {
  if (!m_pTheApp) return;
  ICorvane* host = m_pTheApp->GetCVptr();
  if (!angleUnit && host) angleUnit = new qmCvAngleUnit(*host);
  if (!lengthUnit && host) lengthUnit = new qmCvLengthUnit(*host);
  qmLengthUnitOpt* lengths = m_pTheApp->GetLengthUnitOpt();
  qmAngleUnitOpt* angles = m_pTheApp->GetAngleUnitOpt();
  if (lengths) lengths->decimalPlaces = kShownDecimals;
  if (angles) angles->decimalPlaces = kShownDecimals;
  if (angleUnit && angles) angleUnit->ApplyUnitSettings(*angles);
  if (lengthUnit && lengths) lengthUnit->ApplyUnitSettings(*lengths);
}

BOOL nvtTolerancePage::OnInitDialog() {
  // Without a settings key the fields keep what they hold, 0.0 on a new page.
  if (CSettingsKey* key = TolToolKey()) {
    key->GetValue(kNvtPosTolerance, positionTolerance);
    key->GetValue(kNvtAngleTolerance, angleTolerance);
  }
  SetUpUnits();
  positionEdit.Setup(lengthUnit, positionTolerance, kPositionMinimum, kClosedEnd, kPositionMaximum, kClosedEnd,
                     kRangeMessage);
  positionEdit.SetSlider(&positionSlider);
  positionSlider.SetEdit(&positionEdit);
  angleEdit.Setup(angleUnit, angleTolerance, kAngleMinimum, kClosedEnd, kAngleMaximum, kClosedEnd, kRangeMessage);
  angleEdit.SetSlider(&angleSlider);
  angleSlider.SetEdit(&angleEdit);
  // The base call runs the first data exchange, which attaches the controls and shows the values.
  // Setup therefore comes before it, and SetBuddy, which needs real windows, after it.
  CPropertyPage::OnInitDialog();
  if (positionSlider.GetSafeHwnd() && positionEdit.GetSafeHwnd()) positionSlider.SetBuddy(&positionEdit);
  if (angleSlider.GetSafeHwnd() && angleEdit.GetSafeHwnd()) angleSlider.SetBuddy(&angleEdit);
  ApplyFont(this);
  // Showing the stored values changes nothing.
  SetModified(FALSE);
  return TRUE;
}

// Formatters pick up unit options changed since the page was last active.
BOOL nvtTolerancePage::OnSetActive() {
  SetUpUnits();
  return CPropertyPage::OnSetActive();
}

void nvtTolerancePage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_POSITION_EDIT, positionEdit);
  DDX_Control(pDX, IDC_POSITION_SLIDER, positionSlider);
  DDX_Control(pDX, IDC_ANGLE_EDIT, angleEdit);
  DDX_Control(pDX, IDC_ANGLE_SLIDER, angleSlider);
  if (pDX->m_bSaveAndValidate) {
    // A text typed but not yet taken (no tab out before OK) is checked as leaving the edit
    // would check it; a refused one keeps the page open.
    for (nvtToleranceEdit* edit : {&positionEdit, &angleEdit})
      if (edit->GetSafeHwnd() && edit->GetModify()) {
        // The message and the cleared mark come before Fail, because in MFC Fail leaves the
        // exchange with an exception.
        if (!edit->Validate()) {
          edit->ShowRangeMessage();
          edit->SetModify(FALSE);
          pDX->Fail();
          return;
        }
        edit->SetModify(FALSE);
      }
  }
  // Reached on saving only when neither edit was refused, so a bad angle also keeps the position
  // field at its old value.
  positionEdit.ExchangeValue(pDX, &positionTolerance);
  angleEdit.ExchangeValue(pDX, &angleTolerance);
}

// No UpdateData is needed here: MFC has already run the exchange when the page lost activation,
// which comes before OK is applied.
void nvtTolerancePage::OnOK() {
  if (CSettingsKey* key = TolToolKey()) {
    key->SetValue(kNvtPosTolerance, positionTolerance);
    key->SetValue(kNvtAngleTolerance, angleTolerance);
  }
  CPropertyPage::OnOK();
}

// Only fields and edits change; the settings keep the old tolerances until OK. The fields are set
// first because UpdateData(FALSE) copies from them, and it needs a window, hence the test.
void nvtTolerancePage::OnDefaults() {
  positionTolerance = kDefaultPosition;
  angleTolerance = kDefaultAngle;
  if (GetSafeHwnd()) UpdateData(FALSE);
  OnModified();
}

void nvtTolerancePage::OnModified() { qmOptMarkModified(*this); }

void nvtTolerancePage::OnHelp() { ShowNuvantaHelp(kHelpTopic); }

BOOL nvtTolerancePage::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}
