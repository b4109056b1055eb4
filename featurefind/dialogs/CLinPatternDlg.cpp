/*
 * Carries linear pattern values between members and controls for two dialogs, one stating search
 * criteria and one stating replacement values. Both give their rows ranges before calling
 * CDialog::OnInitDialog, because that call makes the first data exchange, and adjust the controls
 * afterwards. The criteria keep a comparison state beside each value and switch the second
 * direction's controls with a check box. The replacement is loaded through LoadFeature before it
 * is shown and records blank edits separately, since a plain number cannot say that nothing was
 * entered.
 */
#include "featurefind/dialogs/CLinPatternDlg.h"

#include <cmath>

#include "featuremodel/modCvLinearPattern.h"
#include "featuremodel/modFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/Controls.h"

namespace {

// The second direction's labels.
constexpr int kLinearDirection2Labels[] = {498, 499, 645};

}  // namespace

// ---- Criteria ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFindLinPatternDlg, cvUIParamDialog)
  ON_BN_CLICKED(CFindLinPatternDlg::kTwoDirectionsCheck, &CFindLinPatternDlg::OnTwoDirectionsClick)
  ON_BN_CLICKED(CFindLinPatternDlg::kCount1Button, &CFindLinPatternDlg::OnCount1Button)
  ON_BN_CLICKED(CFindLinPatternDlg::kSpacing1Button, &CFindLinPatternDlg::OnSpacing1Button)
  ON_BN_CLICKED(CFindLinPatternDlg::kCount2Button, &CFindLinPatternDlg::OnCount2Button)
  ON_BN_CLICKED(CFindLinPatternDlg::kSpacing2Button, &CFindLinPatternDlg::OnSpacing2Button)
  ON_BN_CLICKED(CFindLinPatternDlg::kSeedButton, &CFindLinPatternDlg::OnSeedButton)
END_MESSAGE_MAP()

CFindLinPatternDlg::CFindLinPatternDlg() : cvUIParamDialog(IDD, 1048, 1048) {}

// The same calls load and save, depending on the direction in pDX. The comparison states are not
// exchanged here; the buttons change them directly through pointers.
void CFindLinPatternDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Check(pDX, kTwoDirectionsCheck, m_nTwoDirections);
  DDX_CBIndex(pDX, kFlagBox, m_nFlagIndex);
  DDX_CBIndex(pDX, kKindBox, m_nKindIndex);
  DDX_CBIndex(pDX, kOptionBox, m_nOptionIndex);
  ExchangeRow(pDX, m_seed, m_dSeedValue);
  ExchangeRow(pDX, m_count1, m_dCount1);
  ExchangeRow(pDX, m_count2, m_dCount2);
  ExchangeRow(pDX, m_spacing1, m_dSpacing1);
  ExchangeRow(pDX, m_spacing2, m_dSpacing2);
}

BOOL CFindLinPatternDlg::OnInitDialog() {
  // Without an active document no row gets its range, the counts included, but the dialog still
  // opens. The document reference is released here once the rows are configured.
  if (IModelDoc2* doc = ActiveHostDocument()) {
    ConfigureRow(m_spacing1, doc, m_dSpacing1, cvUIRanges::kLengthCriteria);
    ConfigureRow(m_spacing2, doc, m_dSpacing2, cvUIRanges::kLengthCriteria);
    ConfigureRow(m_count1, m_dCount1, cvUIRanges::kCountCriteria);
    ConfigureRow(m_count2, m_dCount2, cvUIRanges::kCountCriteria);
    ConfigureRow(m_seed, m_dSeedValue, cvUIRanges::kCountCriteria);
    doc->Release();
  }
  CDialog::OnInitDialog();
  // The exchange above ran before these entries were put in, so each box is given its index again.
  FillEntries(kFlagBox, {kYesNoAnyEntry, kYesNoOffEntry, kYesNoOnEntry}, m_nFlagIndex);
  FillEntries(kOptionBox, {kYesNoAnyEntry, kYesNoOffEntry, kYesNoOnEntry}, m_nOptionIndex);
  ShowCompareState(kCount1Button, &m_nCount1State);
  ShowCompareState(kSpacing1Button, &m_nSpacing1State);
  ShowCompareState(kCount2Button, &m_nCount2State);
  ShowCompareState(kSpacing2Button, &m_nSpacing2State);
  ShowCompareState(kSeedButton, &m_nSeedState);
  // Must come after the boxes are filled: it reads all the controls back, and a box with no
  // selection would store -1 as its index.
  OnTwoDirectionsClick();
  return TRUE;
}

void CFindLinPatternDlg::OnTwoDirectionsClick() {
  // Reads every exchanged control, not just the check box. Switching the second direction off
  // disables its controls but does not clear its values.
  UpdateData(TRUE);
  const bool two = m_nTwoDirections != 0;
  EnableItems({kCount2Button, kSpacing2Button, kCount2Edit, kSpacing2Edit, kSpacing2Spin, kCount2Spin, kOptionBox},
              two);
  for (int id : kLinearDirection2Labels) EnableItems({id}, two);
}

// ---- Replacement -------------------------------------------------------------------------------

CRepLinPatternDlg::CRepLinPatternDlg() : cvUIParamDialog(IDD, 1054, 1054) { m_nMode = kReplacement; }

void CRepLinPatternDlg::LoadFeature(modFeature* feature, bool severalSelected) {
  // Stored before the early return because OnInitDialog empties the edits by it. With several
  // features, none, or a reader of another type, the values keep their defaults, which are counts
  // of 1 and spacings of 0.
  m_bSeveralSelected = severalSelected;
  auto* pattern = feature ? dynamic_cast<modCvLinearPattern*>(feature->reader) : nullptr;
  if (severalSelected || !pattern) return;
  m_dCount1 = double(pattern->count1.value);
  // A stored second count of 0 is shown as 1, so a pattern with counts 4 and 0 appears as 4 and 1.
  m_dCount2 = pattern->count2.value == 0 ? 1.0 : double(pattern->count2.value);
  m_dSpacing1 = cvUITakeValue(pattern->spacing1.value);
  const double spacing2 = pattern->spacing2.value;
  // A second spacing within 1e-9 of zero counts as unset and takes the first one: stored spacings
  // of 0.02 and 0 put the first direction's value in both edits.
  m_dSpacing2 = std::fabs(spacing2) < 1e-9 ? m_dSpacing1 : cvUITakeValue(spacing2);
  // A loaded pattern gives index 1 or 2; index 0, unchanged, is left for the case of several
  // patterns.
  m_nOptionIndex = pattern->seedOnly.value ? 2 : 1;
  m_nFlagIndex = pattern->geometryPattern.value ? 2 : 1;
}

void CRepLinPatternDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_CBIndex(pDX, kFlagBox, m_nFlagIndex);
  DDX_CBIndex(pDX, kOptionBox, m_nOptionIndex);
  ExchangeRow(pDX, m_count1, m_dCount1);
  ExchangeRow(pDX, m_count2, m_dCount2);
  ExchangeRow(pDX, m_spacing1, m_dSpacing1);
  ExchangeRow(pDX, m_spacing2, m_dSpacing2);
}

BOOL CRepLinPatternDlg::OnInitDialog() {
  if (IModelDoc2* doc = ActiveHostDocument()) {
    ConfigureRow(m_spacing1, doc, m_dSpacing1, cvUIRanges::kOpenLengthReplacement);
    ConfigureRow(m_spacing2, doc, m_dSpacing2, cvUIRanges::kOpenLengthReplacement);
    ConfigureRow(m_count1, m_dCount1, cvUIRanges::kCountReplacement);
    ConfigureRow(m_count2, m_dCount2, cvUIRanges::kCountReplacement);
    doc->Release();
  }
  CDialog::OnInitDialog();
  FinishRow(m_spacing1, m_dSpacing1);
  FinishRow(m_spacing2, m_dSpacing2);
  FinishRow(m_count1, m_dCount1);
  FinishRow(m_count2, m_dCount2);
  // Done after the exchange, which would otherwise write the default numbers back into the edits.
  // Index 0 leaves both options of the patterns unchanged.
  if (m_bSeveralSelected) {
    EmptyRow(m_spacing1);
    EmptyRow(m_spacing2);
    EmptyRow(m_count1);
    EmptyRow(m_count2);
    SelectIndex(kFlagBox, 0);
    SelectIndex(kOptionBox, 0);
  }
  return TRUE;
}

// Kept apart from the numbers, so that a blank edit can be told from an entered value when the
// patterns are written.
void CRepLinPatternDlg::TakeHasValueFlags() {
  m_bSpacing1Blank = !HasValue(m_spacing1);
  m_bSpacing2Blank = !HasValue(m_spacing2);
  m_bCount1Blank = !HasValue(m_count1);
  m_bCount2Blank = !HasValue(m_count2);
}
