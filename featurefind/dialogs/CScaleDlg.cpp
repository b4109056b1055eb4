/*
 * Edits the factors of a scale feature, either as search criteria or as replacement values, in
 * three per-axis rows and one uniform row. LoadFromFeature fills the members, which OnInitDialog
 * and DoDataExchange then carry into the controls. Two check boxes switch the row groups: for
 * criteria both may be on but not both off, while for a replacement exactly one is on.
 */
#include "featurefind/dialogs/CScaleDlg.h"

#include "featuremodel/modCvScale.h"
#include "featuremodel/modFeature.h"
#include "platform/mfc/Controls.h"

namespace {

// A criterion may go down to 0, whereas a replacement factor must start from 0.1; both end at 50.
constexpr cvUIRange kFactorCriteria{0.0, 1, 50.0, 1, cvUIRanges::kValueMessage};
constexpr cvUIRange kFactorReplacement{0.1, 1, 50.0, 1, cvUIRanges::kValueMessage};
constexpr int kFactorDecimals = 6;

}  // namespace

BEGIN_MESSAGE_MAP(CScaleDlg, cvUIParamDialog)
  ON_BN_CLICKED(1003, &CScaleDlg::OnXButton)
  ON_BN_CLICKED(506, &CScaleDlg::OnYButton)
  ON_BN_CLICKED(505, &CScaleDlg::OnZButton)
  ON_BN_CLICKED(1004, &CScaleDlg::OnUniformButton)
  ON_BN_CLICKED(CScaleDlg::kUniformCheck, &CScaleDlg::OnUniformSwitch)
  ON_BN_CLICKED(CScaleDlg::kPerAxisCheck, &CScaleDlg::OnPerAxisSwitch)
END_MESSAGE_MAP()

CScaleDlg::CScaleDlg(int mode) : cvUIParamDialog(IDD, 1047, 1053) { m_nMode = mode; }

void CScaleDlg::LoadFromFeature(modFeature* feature, bool severalSelected) {
  m_bSeveralSelected = severalSelected;
  const auto* scale = feature ? dynamic_cast<modCvScale*>(feature->reader) : nullptr;
  if (!scale) return;
  const bool uniform = scale->uniform.value;
  // The uniform row takes the X factor in either case. A uniform scale with X = 1.5 loads 1.5 into
  // all four rows, whatever its Y and Z hold.
  m_dFactor[kX] = m_dFactor[kUniform] = cvUITakeValue(scale->factorX.value);
  m_dFactor[kY] = uniform ? m_dFactor[kX] : cvUITakeValue(scale->factorY.value);
  m_dFactor[kZ] = uniform ? m_dFactor[kX] : cvUITakeValue(scale->factorZ.value);
  // The replacement box has no entry for a scale about a coordinate system: no selection.
  m_nAboutIndex = int(scale->scaleType.value) + 1;
  m_nUniform = uniform ? 1 : 0;
  m_nPerAxis = uniform ? 0 : 1;
}

void CScaleDlg::DoDataExchange(CDataExchange* pDX) {
  for (int k = 0; k < 4; ++k) ExchangeRow(pDX, m_rows[k], m_dFactor[k]);
  DDX_Check(pDX, kUniformCheck, m_nUniform);
  DDX_Check(pDX, kPerAxisCheck, m_nPerAxis);
  DDX_CBIndex(pDX, kAboutBox, m_nAboutIndex);
}

BOOL CScaleDlg::OnInitDialog() {
  const cvUIRange& range = IsReplacement() ? kFactorReplacement : kFactorCriteria;
  // The edits get their ranges and starting values before the base class call, because
  // CDialog::OnInitDialog runs DoDataExchange, which works on these rows.
  for (int k = 0; k < 4; ++k)
    m_rows[k].edit.Init(m_dFactor[k], range.minimum, range.lowKind, range.maximum, range.highKind, range.messageId,
                        &m_rows[k].spin, !IsReplacement(), 1.0, kFactorDecimals, CString());
  CDialog::OnInitDialog();
  // Both handlers run once to bring the rows in line with the loaded checks. In a replacement the
  // first one derives the per-axis check from the uniform check, so the uniform check wins if the
  // two disagree.
  OnUniformSwitch();
  OnPerAxisSwitch();
  if (!IsReplacement()) {
    SetTitle(2904);
    // Entry 0 is the neutral choice and the scale types follow in code order, matching the +1 in
    // LoadFromFeature: type 0 selects 2906.
    FillEntries(kAboutBox, {kYesNoAny, 2906, 2907, 2908}, m_nAboutIndex);
    for (int k = 0; k < 4; ++k) ShowCompareState(kButtons[k], &m_nState[k]);
    return TRUE;
  }
  SetTitle(2905);
  ShowItems({kButtons[0], kButtons[1], kButtons[2], kButtons[3]}, false);
  FillEntries(kAboutBox, {kNoChange, 2906, 2907}, m_nAboutIndex);
  for (int k = 0; k < 4; ++k) {
    // With several features selected the rows start empty, so that the first feature's factors are
    // not presented as common to all.
    if (m_bSeveralSelected)
      EmptyRow(m_rows[k]);
    else
      m_rows[k].edit.SetEmpty(false);
  }
  return TRUE;
}

void CScaleDlg::EnablePerAxisRows(bool enable) {
  EnableItems({kButtons[0], kButtons[1], kButtons[2], kEdits[0], kEdits[1], kEdits[2], kLabels[0], kLabels[1],
               kLabels[2], kSpins[0], kSpins[1], kSpins[2]},
              enable);
}

// A replacement passes false for withButton, since its compare buttons are hidden.
void CScaleDlg::EnableUniformRow(bool enable, bool withButton) {
  EnableItems({kEdits[kUniform], kSpins[kUniform]}, enable);
  if (withButton) EnableItems({kButtons[kUniform]}, enable);
}

void CScaleDlg::OnUniformSwitch() {
  const bool uniform = IsChecked(kUniformCheck);
  if (!IsReplacement()) {
    // At least one side stays switched on.
    if (!uniform && !IsChecked(kPerAxisCheck)) {
      SetChecked(kUniformCheck, true);
      // Leaves early because the box is checked again and its row should stay as it was.
      return;
    }
    EnableUniformRow(uniform, true);
    return;
  }
  // The checks act as a pair here, so each handler sets the other box and updates both row groups
  // itself.
  SetChecked(kPerAxisCheck, !uniform);
  EnablePerAxisRows(!uniform);
  EnableUniformRow(uniform, false);
}

void CScaleDlg::OnPerAxisSwitch() {
  const bool perAxis = IsChecked(kPerAxisCheck);
  if (!IsReplacement()) {
    if (perAxis)
      EnablePerAxisRows(true);
    else if (!IsChecked(kUniformCheck))
      SetChecked(kPerAxisCheck, true);
    else
      EnablePerAxisRows(false);
    return;
  }
  SetChecked(kUniformCheck, !perAxis);
  EnableUniformRow(!perAxis, false);
  EnablePerAxisRows(perAxis);
}

void CScaleDlg::TakeHasValueFlags() {
  // Records for each row whether it holds a value, which keeps an emptied row distinct from a
  // factor that was entered.
  for (int k = 0; k < 4; ++k) m_bHasFactor[k] = HasValue(m_rows[k]);
}
