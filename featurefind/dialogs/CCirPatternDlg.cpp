/*
 * Moves circular pattern values between dialog members and controls, once for search criteria and
 * once for replacement values. Both dialogs configure their number rows before
 * CDialog::OnInitDialog, because that call runs DoDataExchange and writes the members into the
 * controls. From then on the controls lead: handlers pull them into the members with
 * UpdateData(TRUE) or read an edit directly. For the replacement, LoadFeature has to run before
 * the dialog opens, and OnOption1Click keeps the first option and the angle limits in step.
 */
#include "featurefind/dialogs/CCirPatternDlg.h"

#include "featuremodel/modCvCircularPattern.h"
#include "featuremodel/modFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/Controls.h"

// ---- Criteria ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFindCirPatternDlg, cvUIParamDialog)
  ON_BN_CLICKED(CFindCirPatternDlg::kInstancesButton, &CFindCirPatternDlg::OnInstancesButton)
  ON_BN_CLICKED(CFindCirPatternDlg::kAngleButton, &CFindCirPatternDlg::OnAngleButton)
  ON_BN_CLICKED(CFindCirPatternDlg::kSeedButton, &CFindCirPatternDlg::OnSeedButton)
END_MESSAGE_MAP()

CFindCirPatternDlg::CFindCirPatternDlg() : cvUIParamDialog(IDD, 1049, 1049) {}

void CFindCirPatternDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_CBIndex(pDX, kOption1Box, m_nOption1Index);
  DDX_CBIndex(pDX, kOption2Box, m_nOption2Index);
  DDX_CBIndex(pDX, kKindBox, m_nKindIndex);
  ExchangeRow(pDX, m_angle, m_dAngle);
  ExchangeRow(pDX, m_seed, m_dSeedValue);
  ExchangeRow(pDX, m_instances, m_dInstances);
}

BOOL CFindCirPatternDlg::OnInitDialog() {
  if (IModelDoc2* doc = ActiveHostDocument()) {
    ConfigureRow(m_angle, doc, m_dAngle, cvUIRanges::kFullTurnCriteria);
    ConfigureRow(m_instances, m_dInstances, cvUIRanges::kCountCriteria);
    ConfigureRow(m_seed, m_dSeedValue, cvUIRanges::kCountCriteria);
    doc->Release();
  }
  CDialog::OnInitDialog();
  // The entries go in after the exchange, so the index is handed over again: an index set on a
  // still empty box selects nothing.
  FillEntries(kOption1Box, {kYesNoAnyEntry, kYesNoOffEntry, kYesNoOnEntry}, m_nOption1Index);
  FillEntries(kOption2Box, {kYesNoAnyEntry, kYesNoOffEntry, kYesNoOnEntry}, m_nOption2Index);
  ShowCompareState(kInstancesButton, &m_nInstancesState);
  ShowCompareState(kAngleButton, &m_nAngleState);
  ShowCompareState(kSeedButton, &m_nSeedState);
  return TRUE;
}

// ---- Replacement -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRepCirPatternDlg, cvUIParamDialog)
  ON_BN_CLICKED(CRepCirPatternDlg::kOption1Check, &CRepCirPatternDlg::OnOption1Click)
  ON_EN_CHANGE(CRepCirPatternDlg::kAngleEdit, &CRepCirPatternDlg::OnAngleChange)
END_MESSAGE_MAP()

CRepCirPatternDlg::CRepCirPatternDlg() : cvUIParamDialog(IDD, 1055, 1055) { m_nMode = kReplacement; }

// The flag is stored before the early return because OnInitDialog needs it to blank the rows. With
// several selected, a null feature or a reader of another class, the values stay as they were, by
// default 1 instance and angle 0.
void CRepCirPatternDlg::LoadFeature(modFeature* feature, bool severalSelected) {
  m_bSeveralSelected = severalSelected;
  auto* pattern = feature ? dynamic_cast<modCvCircularPattern*>(feature->reader) : nullptr;
  if (severalSelected || !pattern) return;
  m_nOption1 = pattern->equalSpacing.value ? 1 : 0;
  m_nOption2 = pattern->geometryPattern.value ? 1 : 0;
  m_dInstances = double(pattern->totalInstances.value);
  m_dAngle = cvUITakeValue(pattern->angle.value);
}

void CRepCirPatternDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Check(pDX, kOption1Check, m_nOption1);
  DDX_Check(pDX, kOption2Check, m_nOption2);
  ExchangeRow(pDX, m_angle, m_dAngle);
  ExchangeRow(pDX, m_instances, m_dInstances);
}

BOOL CRepCirPatternDlg::OnInitDialog() {
  if (IModelDoc2* doc = ActiveHostDocument()) {
    ConfigureRow(m_angle, doc, m_dAngle, {0.0, 1, 2 * cvUIRanges::kPi, 1, cvUIRanges::kAngleMessage});
    ConfigureRow(m_instances, m_dInstances, cvUIRanges::kCountReplacement);
    doc->Release();
  }
  CDialog::OnInitDialog();
  // Emptied only after the base class has written the members into the edits; done earlier, the
  // exchange would fill them again.
  if (m_bSeveralSelected) {
    EmptyRow(m_angle);
    EmptyRow(m_instances);
  }
  FinishRow(m_angle, m_dAngle);
  FinishRow(m_instances, m_dInstances);
  // Both handlers are called by hand so that limits and check box start out matching the loaded
  // values. With the option off and an angle of 0, the open range refuses 0 and the option is
  // turned on at once.
  OnOption1Click();
  OnAngleChange();
  return TRUE;
}

void CRepCirPatternDlg::SetAngleRule(bool closed) {
  const int kind = closed ? 1 : 0;
  m_angle.edit.SetLimitKinds(kind, kind, closed ? cvUIRanges::kValueMessage : cvUIRanges::kAngleMessage);
}

void CRepCirPatternDlg::OnOption1Click() {
  UpdateData(TRUE);
  const bool closed = m_nOption1 != 0;
  SetAngleRule(closed);
  if (m_angle.edit.Validate()) return;
  // The angle shown does not fit the new rule: back to the old one.
  m_nOption1 = closed ? 0 : 1;
  SetAngleRule(!closed);
  // Writes the restored option back into the check box, which would otherwise still show the
  // refused state.
  UpdateData(FALSE);
}

void CRepCirPatternDlg::OnAngleChange() {
  // A change notice can arrive before the row is attached to its window, and there is no text to
  // read then.
  if (!m_angle.edit.GetSafeHwnd()) return;
  CString text;
  m_angle.edit.GetWindowText(text);
  text.Trim();
  EnableItems({kOption1Check}, !text.IsEmpty());
}

void CRepCirPatternDlg::TakeHasValueFlags() {
  m_bAngleBlank = !HasValue(m_angle);
  m_bInstancesBlank = !HasValue(m_instances);
}
