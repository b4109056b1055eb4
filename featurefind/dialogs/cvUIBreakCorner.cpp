#include "featurefind/dialogs/cvUIBreakCorner.h"

#include "featurefind/dialogs/cvUIParamDialog.h"
#include "featuremodel/modCvBreakCorner.h"
#include "featuremodel/modFeature.h"
#include "platform/mfc/Controls.h"

namespace {

// Type index 0 both groups, 1 the first, 2 the second.
void EnableBreakCornerGroups(int typeIndex, qmCvRVNEditGroup& first, qmCvRVNEditGroup& second) {
  first.Enable(typeIndex == 0 || typeIndex == 1);
  second.Enable(typeIndex == 0 || typeIndex == 2);
}

void InitBreakCornerGroups(CWnd* dialog, int mode, qmCvRVNEditGroup& first, qmCvRVNEditGroup& second) {
  const cvUIRange& range =
      mode == qmCvRVNEditGroup::kSearch ? cvUIRanges::kLengthCriteria : cvUIRanges::kLengthReplacement;
  const bool search = mode == qmCvRVNEditGroup::kSearch;
  first.Init(dialog, mode, range.minimum, range.lowKind, range.maximum, range.highKind, range.messageId,
             cvUIBreakCornerIds::kFirstEdit, cvUIBreakCornerIds::kFirstSpin,
             search ? cvUIBreakCornerIds::kFirstButton : 0, cvUIBreakCornerIds::kFirstLabel);
  second.Init(dialog, mode, range.minimum, range.lowKind, range.maximum, range.highKind, range.messageId,
              cvUIBreakCornerIds::kSecondEdit, cvUIBreakCornerIds::kSecondSpin,
              search ? cvUIBreakCornerIds::kSecondButton : 0, cvUIBreakCornerIds::kSecondLabel);
}

}  // namespace

// ---- Criteria ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cvUIBreakCorner, CDialog)
  ON_CBN_SELCHANGE(cvUIBreakCornerIds::kCriteriaTypeBox, &cvUIBreakCorner::OnTypeChange)
  ON_BN_CLICKED(cvUIBreakCornerIds::kFirstButton, &cvUIBreakCorner::OnFirstButton)
  ON_BN_CLICKED(cvUIBreakCornerIds::kSecondButton, &cvUIBreakCorner::OnSecondButton)
END_MESSAGE_MAP()

cvUIBreakCorner::cvUIBreakCorner() : CDialog(IDD) {
  InitBreakCornerGroups(this, qmCvRVNEditGroup::kSearch, m_first, m_second);
}

void cvUIBreakCorner::DoDataExchange(CDataExchange* pDX) {
  DDX_CBIndex(pDX, cvUIBreakCornerIds::kCriteriaTypeBox, m_nTypeIndex);
  m_first.DoDataExchange(pDX);
  m_second.DoDataExchange(pDX);
}

BOOL cvUIBreakCorner::OnInitDialog() {
  m_first.AttachEdit();
  m_second.AttachEdit();
  CDialog::OnInitDialog();
  m_first.RefreshComparison();
  m_second.RefreshComparison();
  OnTypeChange();
  return TRUE;
}

void cvUIBreakCorner::OnTypeChange() {
  UpdateData(TRUE);
  EnableBreakCornerGroups(m_nTypeIndex, m_first, m_second);
}

// ---- Replacement -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cvUIModifyBreakCorner, CDialog)
  ON_CBN_SELCHANGE(cvUIBreakCornerIds::kReplacementTypeBox, &cvUIModifyBreakCorner::OnTypeChange)
END_MESSAGE_MAP()

cvUIModifyBreakCorner::cvUIModifyBreakCorner() : CDialog(IDD) {
  InitBreakCornerGroups(this, qmCvRVNEditGroup::kReplace, m_first, m_second);
}

void cvUIModifyBreakCorner::LoadFeature(modFeature* feature, bool severalSelected) {
  m_bSeveralSelected = severalSelected;
  auto* corner = feature ? dynamic_cast<modCvBreakCorner*>(feature->reader) : nullptr;
  if (severalSelected || !corner) return;
  if (corner->cornerOption.value == 1) {
    m_nTypeIndex = 1;
    m_first.SetValue(cvUITakeValue(corner->optionValue1.value));
  } else if (corner->cornerOption.value == 2) {
    m_nTypeIndex = 2;
    m_second.SetValue(cvUITakeValue(corner->optionValue2.value));
  }
}

void cvUIModifyBreakCorner::DoDataExchange(CDataExchange* pDX) {
  DDX_CBIndex(pDX, cvUIBreakCornerIds::kReplacementTypeBox, m_nTypeIndex);
  m_first.DoDataExchange(pDX);
  m_second.DoDataExchange(pDX);
}

BOOL cvUIModifyBreakCorner::OnInitDialog() {
  m_first.AttachEdit();
  m_second.AttachEdit();
  CDialog::OnInitDialog();
  m_first.RefreshComparison();
  m_second.RefreshComparison();
  if (m_bSeveralSelected) {
    m_nTypeIndex = 0;
    UpdateData(FALSE);
    m_first.SetEmpty(true);
    m_second.SetEmpty(true);
  }
  // A length its range refuses is not shown.
  for (qmCvRVNLenGroup* group : {&m_first, &m_second})
    if (!cvUIIsAcceptable(group->GetEdit(), group->GetValue())) group->SetEmpty(true);
  OnTypeChange();
  return TRUE;
}

void cvUIModifyBreakCorner::OnTypeChange() {
  UpdateData(TRUE);
  EnableBreakCornerGroups(m_nTypeIndex, m_first, m_second);
}
