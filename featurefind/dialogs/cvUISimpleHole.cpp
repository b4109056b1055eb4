/*
 * Edits the diameter, end condition, depth and draft of simple holes, as criteria or as
 * replacement values. LoadFeature takes the values and a depth class from the selection, and
 * OnInitDialog shows them after configuring the rows. The criteria setup returns early; the rest
 * of OnInitDialog serves the replacement mode, where the end condition is locked and the depth
 * class decides on the depth row. Later clicks only enable, show or cycle controls, and the
 * exchange brings the values back.
 */
#include "featurefind/dialogs/cvUISimpleHole.h"

#include <cmath>

#include "MIL/mil_tolerance.h"
#include "featuremodel/modCvHole.h"
#include "featuremodel/modFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/Controls.h"

namespace {

// Just under 89 degrees.
constexpr double kHoleDraftMaximum = 1.55334303;
constexpr cvUIRange kHoleDraftCriteria{0.0, 1, kHoleDraftMaximum, 1, cvUIRanges::kValueMessage};
// Starts just above zero, since a replacement draft needs an angle, while the criteria may start
// at zero.
constexpr cvUIRange kHoleDraftReplacement{1e-8, 1, kHoleDraftMaximum, 1, cvUIRanges::kValueMessage};
// What a replacement run that loads no hole starts from after a cancelled one.
constexpr double kHoleReplacementLength = 10.0;

}  // namespace

BEGIN_MESSAGE_MAP(cvUISimpleHole, cvUIParamDialog)
  ON_CBN_SELCHANGE(cvUISimpleHole::kEndBox, &cvUISimpleHole::OnEndChange)
  ON_BN_CLICKED(cvUISimpleHole::kDraftCheck, &cvUISimpleHole::OnDraftClick)
  ON_BN_CLICKED(cvUISimpleHole::kChangeDraftCheck, &cvUISimpleHole::OnChangeDraftClick)
  ON_BN_CLICKED(cvUISimpleHole::kDepthButton, &cvUISimpleHole::OnDepthButton)
  ON_BN_CLICKED(cvUISimpleHole::kDiameterButton, &cvUISimpleHole::OnDiameterButton)
  ON_BN_CLICKED(cvUISimpleHole::kDraftButton, &cvUISimpleHole::OnDraftButton)
END_MESSAGE_MAP()

cvUISimpleHole::cvUISimpleHole() : cvUIParamDialog(IDD, 1019, 1029) {}

void cvUISimpleHole::LoadFeature(modFeature* feature, int depthClass, bool severalSelected) {
  m_nDepthClass = depthClass;
  m_bSeveralSelected = severalSelected;
  auto* hole = feature ? dynamic_cast<modCvHole*>(feature->reader) : nullptr;
  if (!hole) return;
  const double depth = hole->depth.value;
  // A depth of practically zero, in either direction, is shown as 0.001, which is 1 mm. Comparing
  // the absolute value keeps a real negative depth from being taken for zero.
  m_dDepth = std::fabs(depth) < mil_linear_tolerance ? 0.001 : cvUITakeValue(depth);
  m_dDiameter = cvUITakeValue(hole->diameter.value);
  // Entry 0 of the box means any, so end condition 0 becomes entry 1 and condition 5 becomes entry
  // 6, the numbers OnEndChange tests for.
  m_nEndIndex = hole->endCondition.value + 1;
  m_nDraft = hole->draft.value ? 1 : 0;
  m_dDraftAngle = hole->draft.value ? cvUITakeValue(hole->draftAngle.value) : cvUIRanges::kOneDegree;
  m_nDraftFlagIndex = hole->draftOutward.value ? 1 : 0;
  // The two offset options are read for end condition 5 alone; 1 is yes and 2 is no. For other
  // conditions the earlier indexes stay.
  if (hole->endCondition.value == 5) {
    m_nOffset1Index = hole->endFlag1.value ? 1 : 2;
    m_nOffset2Index = hole->endFlag2.value ? 1 : 2;
  }
}

void cvUISimpleHole::DoDataExchange(CDataExchange* pDX) {
  ExchangeRow(pDX, m_depth, m_dDepth);
  ExchangeRow(pDX, m_diameter, m_dDiameter);
  ExchangeRow(pDX, m_draftAngle, m_dDraftAngle);
  DDX_Check(pDX, kDraftCheck, m_nDraft);
  DDX_Check(pDX, kChangeDraftCheck, m_nChangeDraft);
  DDX_CBIndex(pDX, kEndBox, m_nEndIndex);
  DDX_Radio(pDX, kFlagFalseRadio, m_nDraftFlagIndex);
  DDX_CBIndex(pDX, kOffsetBox1, m_nOffset1Index);
  DDX_CBIndex(pDX, kOffsetBox2, m_nOffset2Index);
}

BOOL cvUISimpleHole::OnInitDialog() {
  IModelDoc2* doc = ActiveHostDocument();
  const bool replacement = IsReplacement();
  ConfigureRow(m_depth, doc, m_dDepth, replacement ? cvUIRanges::kLengthReplacement : cvUIRanges::kLengthCriteria);
  ConfigureRow(m_diameter, doc, m_dDiameter,
               replacement ? cvUIRanges::kLengthReplacement : cvUIRanges::kLengthCriteria);
  ConfigureRow(m_draftAngle, doc, m_dDraftAngle, replacement ? kHoleDraftReplacement : kHoleDraftCriteria);
  if (doc) doc->Release();
  CDialog::OnInitDialog();

  // Both handlers read their controls, so they can run only after the base call has filled these
  // from the members.
  OnEndChange();
  OnDraftClick();
  ShowCompareState(kDepthButton, &m_nDepthState);
  ShowCompareState(kDiameterButton, &m_nDiameterState);
  ShowCompareState(kDraftButton, &m_nDraftAngleState);
  ShowItems({kChangeDraftCheck}, false);
  SetTitle(2791);
  ReplaceYesNoFirstEntries({kOffsetBox1, kOffsetBox2});
  if (!replacement) {
    // Selected again because the first entries of both boxes have just been replaced.
    SelectIndex(kOffsetBox1, m_nOffset1Index);
    SelectIndex(kOffsetBox2, m_nOffset2Index);
    return TRUE;
  }

  // The rows must be finished with the loaded values before the members are overwritten below.
  FinishRow(m_depth, m_dDepth);
  FinishRow(m_diameter, m_dDiameter);
  FinishRow(m_draftAngle, m_dDraftAngle);
  // The edits keep what they show; the members are what the next run shows when it loads no
  // hole after this one was cancelled.
  m_dDepth = kHoleReplacementLength;
  m_dDiameter = kHoleReplacementLength;
  m_dDraftAngle = cvUIRanges::kOneDegree;
  SetChecked(kChangeDraftCheck, false);
  OnChangeDraftClick();
  EnableItems({kEndBox}, false);
  ShowItems({kFlagEitherRadio}, false);
  // "Either" makes sense for a search but not as a new value, and its button is now hidden, so the
  // choice falls back to false in both the member and the radio group.
  if (m_nDraftFlagIndex == 2) {
    m_nDraftFlagIndex = 0;
    CheckRadioButton(kFlagFalseRadio, kFlagEitherRadio, kFlagFalseRadio);
  }
  ShowItems({kDepthButton, kDiameterButton, kDraftButton}, false);
  ShowItems({kDepthLabel, kDepthEdit, kDepthSpin, kChangeDraftCheck}, true);

  // Read before the first entry goes: end condition 5 is entry 6 here but would be entry 5 after
  // the deletion.
  const int ended = ComboIndex(kEndBox);
  DeleteFirstEntry(kEndBox, -1);
  AppendNoChange(kEndBox);
  ShowItems({kOffsetBox1, kOffsetBox2, kOffsetLabel1, kOffsetLabel2}, ended == 6);

  // Replaces what OnEndChange decided from the first hole alone: class 0 has no blind hole and
  // hides the row. Class 2 keeps it but empties it, as only some of the holes have a depth to
  // change.
  ShowItems({kDepthLabel, kDepthEdit, kDepthSpin}, m_nDepthClass != 0);
  if (m_nDepthClass == 2) EmptyRow(m_depth);
  if (m_bSeveralSelected) {
    EmptyRow(m_depth);
    EmptyRow(m_diameter);
    // Without a draft on the loaded hole the angle keeps its one-degree proposal, even for several
    // holes.
    if (m_nDraft) EmptyRow(m_draftAngle);
  }
  if (CWnd* draft = GetDlgItem(kDraftCheck)) draft->SetWindowText("App&ly Draft");
  SetTitle(2792);
  return TRUE;
}

void cvUISimpleHole::OnEndChange() {
  const int index = ComboIndex(kEndBox);
  // Entry 1 is end condition 0, the one with a depth; entry 6 is condition 5, the one with the
  // offset options. Every other entry hides both groups.
  ShowItems({kDepthLabel, kDepthEdit, kDepthSpin, kDepthButton}, index == 1);
  ShowItems({kOffsetBox1, kOffsetBox2, kOffsetLabel1, kOffsetLabel2}, index == 6);
}

void cvUISimpleHole::EnableDraftRow(bool enable) {
  EnableItems({kDraftLabel, kDraftEdit, kDraftSpin, kDraftButton, kFlagFalseRadio, kFlagTrueRadio, kFlagEitherRadio},
              enable);
}

void cvUISimpleHole::OnDraftClick() { EnableDraftRow(IsChecked(kDraftCheck)); }

void cvUISimpleHole::OnChangeDraftClick() {
  const bool change = IsChecked(kChangeDraftCheck);
  EnableItems({kDraftCheck}, change);
  // The draft row needs both boxes. With the change box set and the draft box clear, only the
  // draft box is enabled, and a click on it then opens the row through OnDraftClick.
  EnableDraftRow(change && IsChecked(kDraftCheck));
}

// Records which edits held a value, so that an emptied row can be told from a number to write.
void cvUISimpleHole::TakeHasValueFlags() {
  m_bHasDepth = HasValue(m_depth);
  m_bHasDiameter = HasValue(m_diameter);
  m_bHasDraftAngle = HasValue(m_draftAngle);
}
