#include "featurefind/dialogs/cvUICurveDrivenPattern.h"

#include <cmath>

#include "featuremodel/modCvCurveDrivenPattern.h"
#include "featuremodel/modFeature.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/UserAgent.h"

namespace {

// The second direction's further controls: criteria labels 620 and 615, replacement 636 and 633.
constexpr int kCriteriaDirection2Labels[] = {620, 615};
constexpr int kReplacementDirection2Labels[] = {636, 633};
// A loaded spacing of 0 shows as this.
constexpr double kCurveNoSpacing = 0.01;

void InitGroup(qmCvRVNEditGroup& group, CWnd* dialog, int mode, const cvUIRange& range, int edit, int spin, int button,
               int label) {
  group.Init(dialog, mode, range.minimum, range.lowKind, range.maximum, range.highKind, range.messageId, edit, spin,
             button, label);
}

}  // namespace

// ---- Criteria ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cvUIFindCurveDrivenPattern, cvUIParamDialog)
  ON_CBN_SELENDOK(cvUIFindCurveDrivenPattern::kSpacing1Box, &cvUIFindCurveDrivenPattern::OnSpacing1Chosen)
  ON_CBN_SELENDOK(cvUIFindCurveDrivenPattern::kSpacing2Box, &cvUIFindCurveDrivenPattern::OnSpacing2Chosen)
  ON_BN_CLICKED(cvUIFindCurveDrivenPattern::kDirection2Check, &cvUIFindCurveDrivenPattern::OnDirection2Click)
  ON_BN_CLICKED(cvUIFindCurveDrivenPattern::kCount1Button, &cvUIFindCurveDrivenPattern::OnCount1Button)
  ON_BN_CLICKED(cvUIFindCurveDrivenPattern::kCount2Button, &cvUIFindCurveDrivenPattern::OnCount2Button)
  ON_BN_CLICKED(cvUIFindCurveDrivenPattern::kSpacing1Button, &cvUIFindCurveDrivenPattern::OnSpacing1Button)
  ON_BN_CLICKED(cvUIFindCurveDrivenPattern::kSpacing2Button, &cvUIFindCurveDrivenPattern::OnSpacing2Button)
  ON_BN_CLICKED(cvUIFindCurveDrivenPattern::kSeedButton, &cvUIFindCurveDrivenPattern::OnSeedButton)
END_MESSAGE_MAP()

cvUIFindCurveDrivenPattern::cvUIFindCurveDrivenPattern() : cvUIParamDialog(IDD, 1056, 1056) {
  const int search = qmCvRVNEditGroup::kSearch;
  InitGroup(m_count1, this, search, cvUIRanges::kCountCriteria, 597, 598, kCount1Button, 599);
  InitGroup(m_count2, this, search, cvUIRanges::kCountCriteria, 601, 603, kCount2Button, 600);
  InitGroup(m_spacing1, this, search, cvUIRanges::kLengthCriteria, 604, 499, kSpacing1Button, 605);
  InitGroup(m_spacing2, this, search, cvUIRanges::kLengthCriteria, 608, 607, kSpacing2Button, 606);
  InitGroup(m_seed, this, search, cvUIRanges::kCountCriteria, 609, 611, kSeedButton, 617);
}

void cvUIFindCurveDrivenPattern::DoDataExchange(CDataExchange* pDX) {
  DDX_CBIndex(pDX, kSpacing1Box, m_nSpacing1Index);
  DDX_CBIndex(pDX, kSpacing2Box, m_nSpacing2Index);
  DDX_CBIndex(pDX, kValue1Box, m_nValue1Index);
  DDX_CBIndex(pDX, kValue2Box, m_nValue2Index);
  DDX_CBIndex(pDX, kYesNoBox, m_nYesNoIndex);
  DDX_CBIndex(pDX, kDirection2YesNoBox, m_nDirection2YesNoIndex);
  DDX_CBIndex(pDX, kKindBox, m_nKindIndex);
  DDX_Check(pDX, kDirection2Check, m_nDirection2);
  m_count1.DoDataExchange(pDX);
  m_count2.DoDataExchange(pDX);
  m_spacing1.DoDataExchange(pDX);
  m_spacing2.DoDataExchange(pDX);
  m_seed.DoDataExchange(pDX);
}

BOOL cvUIFindCurveDrivenPattern::OnInitDialog() {
  m_count1.AttachIntegerEdit();
  m_count2.AttachIntegerEdit();
  m_spacing1.AttachEdit();
  m_spacing2.AttachEdit();
  m_seed.AttachIntegerEdit();
  CDialog::OnInitDialog();
  for (qmCvRVNEditGroup* group : {static_cast<qmCvRVNEditGroup*>(&m_count1), static_cast<qmCvRVNEditGroup*>(&m_count2),
                                  static_cast<qmCvRVNEditGroup*>(&m_spacing1),
                                  static_cast<qmCvRVNEditGroup*>(&m_spacing2), static_cast<qmCvRVNEditGroup*>(&m_seed)})
    group->RefreshComparison();
  m_spacing1.Enable(ComboIndex(kSpacing1Box) != 2);
  m_spacing2.Enable(ComboIndex(kSpacing2Box) != 2);
  OnDirection2Click();
  return TRUE;
}

void cvUIFindCurveDrivenPattern::OnDirection2Click() {
  const bool two = IsChecked(kDirection2Check);
  m_count2.Enable(two);
  m_spacing2.Enable(two && ComboIndex(kSpacing2Box) != 2);
  EnableItems({kSpacing2Box, kDirection2YesNoBox}, two);
  for (int id : kCriteriaDirection2Labels) EnableItems({id}, two);
}

void cvUIFindCurveDrivenPattern::OnSpacing1Chosen() { m_spacing1.Enable(ComboIndex(kSpacing1Box) != 2); }

void cvUIFindCurveDrivenPattern::OnSpacing2Chosen() { m_spacing2.Enable(ComboIndex(kSpacing2Box) != 2); }

// ---- Replacement -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cvUIModifyCurveDrivenPattern, cvUIParamDialog)
  ON_CBN_SELENDOK(cvUIModifyCurveDrivenPattern::kSpacing1Box, &cvUIModifyCurveDrivenPattern::OnSpacing1Chosen)
  ON_CBN_SELENDOK(cvUIModifyCurveDrivenPattern::kSpacing2Box, &cvUIModifyCurveDrivenPattern::OnSpacing2Chosen)
END_MESSAGE_MAP()

cvUIModifyCurveDrivenPattern::cvUIModifyCurveDrivenPattern() : cvUIParamDialog(IDD, 1057, 1057) {
  m_nMode = kReplacement;
  const int replace = qmCvRVNEditGroup::kReplace;
  InitGroup(m_count1, this, replace, cvUIRanges::kCountReplacement, 621, 622, 0, 623);
  InitGroup(m_count2, this, replace, cvUIRanges::kCountReplacement, 1002, 1005, 0, 624);
  InitGroup(m_spacing1, this, replace, cvUIRanges::kOpenLengthReplacement, 625, 626, 0, 627);
  InitGroup(m_spacing2, this, replace, cvUIRanges::kOpenLengthReplacement, 496, 628, 0, 629);
}

void cvUIModifyCurveDrivenPattern::LoadFeature(modFeature* feature, bool severalSelected) {
  m_bSeveralSelected = severalSelected;
  if (auto* pattern = feature ? dynamic_cast<modCvCurveDrivenPattern*>(feature->reader) : nullptr) {
    auto yesNo = [](const modParam<bool>& flag) { return flag.value ? 2 : 1; };
    auto spacing = [](double value) { return std::fabs(value) < 1e-9 ? kCurveNoSpacing : cvUITakeValue(value); };
    auto setting = [](long value, int& index) {
      if (value == 0) index = 1;
      if (value == 1) index = 2;
    };
    m_bDirection2 = pattern->twoDirections.value;
    m_count1.SetValue(double(pattern->count1.value));
    m_count2.SetValue(double(pattern->count2.value));
    m_spacing1.SetValue(spacing(pattern->spacing1.value));
    m_spacing2.SetValue(spacing(pattern->spacing2.value));
    m_nSpacing1Index = yesNo(pattern->equalSpacing1);
    m_nSpacing2Index = yesNo(pattern->equalSpacing2);
    m_nDirection2YesNoIndex = yesNo(pattern->seedOnly);
    m_nYesNoIndex = yesNo(pattern->valueA);
    setting(pattern->longA.value, m_nValue1Index);
    setting(pattern->longB.value, m_nValue2Index);
  }
  if (severalSelected)
    m_nSpacing1Index = m_nSpacing2Index = m_nValue1Index = m_nValue2Index = m_nDirection2YesNoIndex = m_nYesNoIndex = 0;
}

void cvUIModifyCurveDrivenPattern::DoDataExchange(CDataExchange* pDX) {
  DDX_CBIndex(pDX, kSpacing1Box, m_nSpacing1Index);
  DDX_CBIndex(pDX, kSpacing2Box, m_nSpacing2Index);
  DDX_CBIndex(pDX, kValue1Box, m_nValue1Index);
  DDX_CBIndex(pDX, kValue2Box, m_nValue2Index);
  DDX_CBIndex(pDX, kDirection2YesNoBox, m_nDirection2YesNoIndex);
  DDX_CBIndex(pDX, kYesNoBox, m_nYesNoIndex);
  m_count1.DoDataExchange(pDX);
  m_count2.DoDataExchange(pDX);
  m_spacing1.DoDataExchange(pDX);
  m_spacing2.DoDataExchange(pDX);
}

BOOL cvUIModifyCurveDrivenPattern::OnInitDialog() {
  m_count1.AttachIntegerEdit();
  m_count2.AttachIntegerEdit();
  m_spacing1.AttachEdit();
  m_spacing2.AttachEdit();
  CDialog::OnInitDialog();
  m_spacing1.Enable(ComboIndex(kSpacing1Box) == 1);
  m_spacing2.Enable(ComboIndex(kSpacing2Box) == 1);
  if (m_bSeveralSelected) {
    m_count1.SetEmpty(true);
    m_count2.SetEmpty(true);
  } else if (m_bDirection2) {
    EnableDirection2(true);
    for (qmCvRVNEditGroup* group :
         {static_cast<qmCvRVNEditGroup*>(&m_count1), static_cast<qmCvRVNEditGroup*>(&m_count2),
          static_cast<qmCvRVNEditGroup*>(&m_spacing1), static_cast<qmCvRVNEditGroup*>(&m_spacing2)})
      group->SetEmpty(false);
  } else {
    EnableDirection2(false);
    m_count1.SetEmpty(false);
    m_spacing1.SetEmpty(false);
    m_count2.SetEmpty(true);
  }
  // A value the range refuses (one never loaded, or not finite) is not shown.
  for (qmCvRVNNumberGroup* group : {&m_count1, &m_count2})
    if (!cvUIIsAcceptable(group->GetEdit(), group->GetValue())) group->SetEmpty(true);
  for (qmCvRVNLenGroup* group : {&m_spacing1, &m_spacing2})
    if (!cvUIIsAcceptable(group->GetEdit(), group->GetValue())) group->SetEmpty(true);
  return TRUE;
}

void cvUIModifyCurveDrivenPattern::EnableDirection2(bool enable) {
  m_count2.Enable(enable);
  m_spacing2.Enable(enable && ComboIndex(kSpacing2Box) == 1);
  EnableItems({kSpacing2Box, kDirection2YesNoBox}, enable);
  for (int id : kReplacementDirection2Labels) EnableItems({id}, enable);
}

void cvUIModifyCurveDrivenPattern::OnSpacing1Chosen() { m_spacing1.Enable(ComboIndex(kSpacing1Box) == 1); }

void cvUIModifyCurveDrivenPattern::OnSpacing2Chosen() { m_spacing2.Enable(ComboIndex(kSpacing2Box) == 1); }

void cvUIModifyCurveDrivenPattern::OnOK() {
  const bool missing1 = ComboIndex(kSpacing1Box) == 1 && m_spacing1.GetEditText().IsEmpty();
  const bool missing2 = ComboIndex(kSpacing2Box) == 1 && m_spacing2.GetEditText().IsEmpty();
  if (missing1 || missing2) {
    AfxMessageBox(ToolText(kSpacingMissingMessage), MB_ICONWARNING);
    return;
  }
  cvUIParamDialog::OnOK();
}
