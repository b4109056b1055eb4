/*
 * Edits the thickness and draft of ribs, either as criteria or as new values loaded from a
 * selected rib. LoadFeature fills the members before the dialog runs, OnInitDialog shows them, and
 * DoDataExchange carries them both ways. Two boxes gate the draft controls: the draft box governs
 * the angle row, and in the replacement mode the change box governs the draft box as well.
 */
#include "featurefind/dialogs/cvUIRib.h"

#include "featuremodel/modCvRib.h"
#include "featuremodel/modFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/Controls.h"

namespace {

// Just under a right angle.
constexpr double kRibDraftMaximum = 1.57079633;
constexpr cvUIRange kRibDraftCriteria{0.0, 1, kRibDraftMaximum, 1, cvUIRanges::kValueMessage};
// Starts at pi/10000 rad (0.018 degrees) instead of zero, so a replacement cannot ask for a draft
// of no angle.
constexpr cvUIRange kRibDraftReplacement{cvUIRanges::kPi / 10000, 1, kRibDraftMaximum, 1, cvUIRanges::kValueMessage};

}  // namespace

BEGIN_MESSAGE_MAP(cvUIRib, cvUIParamDialog)
  ON_BN_CLICKED(cvUIRib::kAngleButton, &cvUIRib::OnAngleButton)
  ON_BN_CLICKED(cvUIRib::kThicknessButton, &cvUIRib::OnThicknessButton)
  ON_BN_CLICKED(cvUIRib::kDraftCheck, &cvUIRib::OnDraftClick)
  ON_BN_CLICKED(cvUIRib::kChangeCheck, &cvUIRib::OnChangeClick)
END_MESSAGE_MAP()

cvUIRib::cvUIRib() : cvUIParamDialog(IDD, 1026, 1039) {}

void cvUIRib::LoadFeature(modFeature* feature, bool severalSelected) {
  // Stored before the reader is checked, so it holds even when the feature is null or no rib and
  // the other members keep their earlier values.
  m_bSeveralSelected = severalSelected;
  auto* rib = feature ? dynamic_cast<modCvRib*>(feature->reader) : nullptr;
  if (!rib) return;
  m_dThickness = cvUITakeValue(rib->value2.value);
  m_nDraft = rib->flag1.value ? 1 : 0;
  m_nDraftOption = rib->flag2.value ? 1 : 0;
  // One degree stands in for a missing draft angle because it lies inside the replacement range,
  // which a zero would not.
  m_dDraftAngle = rib->flag1.value ? cvUITakeValue(rib->value1.value) : cvUIRanges::kOneDegree;
}

void cvUIRib::DoDataExchange(CDataExchange* pDX) {
  DDX_Check(pDX, kDraftCheck, m_nDraft);
  DDX_Check(pDX, kDraftOptionCheck, m_nDraftOption);
  DDX_Check(pDX, kChangeCheck, m_nChange);
  ExchangeRow(pDX, m_draftAngle, m_dDraftAngle);
  ExchangeRow(pDX, m_thickness, m_dThickness);
}

BOOL cvUIRib::OnInitDialog() {
  IModelDoc2* doc = ActiveHostDocument();
  const bool replacement = IsReplacement();
  ConfigureRow(m_draftAngle, doc, m_dDraftAngle, replacement ? kRibDraftReplacement : kRibDraftCriteria);
  ConfigureRow(m_thickness, doc, m_dThickness,
               replacement ? cvUIRanges::kOpenLengthReplacement : cvUIRanges::kLengthCriteria);
  if (doc) doc->Release();
  CDialog::OnInitDialog();
  ShowCompareState(kAngleButton, &m_nDraftAngleState);
  ShowCompareState(kThicknessButton, &m_nThicknessState);
  OnDraftClick();
  // Both boxes belong to the replacement mode, which shows them again below.
  ShowItems({kDraftOptionCheck, kChangeCheck}, false);
  SetTitle(2787);
  if (replacement) {
    ShowItems({kDraftOptionCheck}, true);
    SetItemCaption(kDraftCheck, 2856);
    ShowItems({kThicknessButton, kAngleButton}, false);
    ShowItems({kChangeCheck}, true);
    // Clears what the exchange may have set from an earlier run, so changing the draft has to be
    // asked for each time the dialog opens.
    SetChecked(kChangeCheck, false);
    // Overrides the state OnDraftClick left: with the change box clear, the draft box and its row
    // are disabled even for a rib with draft.
    OnChangeClick();
    FinishRow(m_draftAngle, m_dDraftAngle);
    FinishRow(m_thickness, m_dThickness);
    if (m_bSeveralSelected) {
      EmptyRow(m_draftAngle);
      EmptyRow(m_thickness);
    }
    SetTitle(2788);
  }
  return TRUE;
}

void cvUIRib::EnableDraftRow(bool enable) {
  EnableItems({kAngleLabel, kAngleButton, kAngleEdit, kAngleSpin}, enable);
  if (IsReplacement()) EnableItems({kDraftOptionCheck}, enable);
}

void cvUIRib::OnDraftClick() { EnableDraftRow(IsChecked(kDraftCheck)); }

// Example: with the change box clear everything is disabled; setting it enables the draft box, and
// the angle row follows only if the draft box is checked. If it is clear, the row stays disabled
// until OnDraftClick enables it.
void cvUIRib::OnChangeClick() {
  if (!IsChecked(kChangeCheck)) {
    EnableItems({kDraftCheck}, false);
    EnableDraftRow(false);
    return;
  }
  EnableItems({kDraftCheck}, true);
  if (IsChecked(kDraftCheck)) EnableDraftRow(true);
}

void cvUIRib::TakeHasValueFlags() {
  m_bHasThickness = HasValue(m_thickness);
  m_bHasDraftAngle = HasValue(m_draftAngle);
}
