/*
 * Runs the extrude dialog for searching and for replacing. LoadFeature turns an extrusion's
 * parameters into member values and box indexes, OnInitDialog puts them on screen, and the change
 * and click handlers then keep visibility, enabling and window height in step with the boxes. Box
 * indexes depend on the mode: a search keeps a leading "any" entry, which a replacement deletes,
 * so the same index means different things in each. The handlers call one another, and Resize
 * relies on the rectangle and collapsed state that OnInitDialog sets first.
 */
#include "featurefind/dialogs/cvUIExtrude.h"

#include <cmath>

#include "featuremodel/modCvExtrude.h"
#include "featuremodel/modFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/Controls.h"

namespace {

// The labels of the boxes and of the second direction, and the thin-wall group's frame.
constexpr int kExtrudeOffset1ALabel = 703, kExtrudeOffset1BLabel = 704, kExtrudeOffset2ALabel = 708,
              kExtrudeOffset2BLabel = 709;
constexpr int kExtrudeBossLabel = 713, kExtrudeCutLabel = 715, kExtrudeSecondLabel = 680, kExtrudeEnd2Label = 681,
              kExtrudeDraft2Frame = 682;
constexpr int kExtrudeThinTypeLabel = 666, kExtrudeThinFrame = 549;
constexpr int kExtrudeDraftCheckCaption = 2860;
// A feature's length that its end condition does not carry.
constexpr double kExtrudeNoDepth = 0.001;

// Gives the index in a yes/no box: 1 for yes, 2 for no. Index 0 is left to the entry that
// ReplaceYesNoFirstEntries rewrites, so a loaded flag does not select it.
int ExtrudeYesNo(const modParam<bool>& flag) { return flag.value ? 1 : 2; }

}  // namespace

BEGIN_MESSAGE_MAP(cvUIExtrude, cvUIParamDialog)
  ON_CBN_SELCHANGE(cvUIExtrude::kEnd1Box, &cvUIExtrude::OnEnd1Change)
  ON_CBN_SELCHANGE(cvUIExtrude::kEnd2Box, &cvUIExtrude::OnEnd2Change)
  ON_CBN_SELCHANGE(cvUIExtrude::kSecondBox, &cvUIExtrude::OnSecondChange)
  ON_CBN_SELCHANGE(cvUIExtrude::kStartBox, &cvUIExtrude::OnStartChange)
  ON_CBN_SELCHANGE(cvUIExtrude::kThinTypeBox, &cvUIExtrude::OnThinTypeChange)
  ON_BN_CLICKED(cvUIExtrude::kThinCheck, &cvUIExtrude::OnThinClick)
  ON_BN_CLICKED(cvUIExtrude::kDraft1Check, &cvUIExtrude::OnDraft1Click)
  ON_BN_CLICKED(cvUIExtrude::kDraft2Check, &cvUIExtrude::OnDraft2Click)
  ON_BN_CLICKED(cvUIExtrude::kChangeDraft1Check, &cvUIExtrude::OnChangeDraft1Click)
  ON_BN_CLICKED(cvUIExtrude::kChangeDraft2Check, &cvUIExtrude::OnChangeDraft2Click)
  ON_BN_CLICKED(cvUIExtrude::kDepth1Button, &cvUIExtrude::OnDepth1Button)
  ON_BN_CLICKED(cvUIExtrude::kDraft1Button, &cvUIExtrude::OnDraft1Button)
  ON_BN_CLICKED(cvUIExtrude::kThickness1Button, &cvUIExtrude::OnThickness1Button)
  ON_BN_CLICKED(cvUIExtrude::kOffsetButton, &cvUIExtrude::OnOffsetButton)
  ON_BN_CLICKED(cvUIExtrude::kThickness2Button, &cvUIExtrude::OnThickness2Button)
  ON_BN_CLICKED(cvUIExtrude::kDepth2Button, &cvUIExtrude::OnDepth2Button)
  ON_BN_CLICKED(cvUIExtrude::kDraft2Button, &cvUIExtrude::OnDraft2Button)
END_MESSAGE_MAP()

cvUIExtrude::cvUIExtrude() : cvUIParamDialog(IDD, 1023, 1036) {}

// Set m_nKind before calling this, since it decides whether the merge flag or the side flag is
// read. The indexes stored for the start, end conditions and thin type are those of the
// replacement mode, without an "any" entry.
void cvUIExtrude::LoadFeature(modFeature* feature, int depthClass, bool severalSelected) {
  m_bSeveralSelected = severalSelected;
  m_nDepthClass = depthClass;
  auto* extrude = feature ? dynamic_cast<modCvExtrude*>(feature->reader) : nullptr;
  if (!extrude) return;
  const long start = extrude->startCondition.value;
  // Start condition 3 becomes index 1, which OnStartChange takes as "with offset" in a
  // replacement. A condition other than 0 and 3 leaves the index unchanged.
  if (start == 3) m_nStartIndex = 1;
  if (start == 0) m_nStartIndex = 0;
  m_dOffset = cvUITakeValue(extrude->startOffset.value);

  const int end1 = extrude->endCondition[0].value;
  m_nEnd1Index = end1;
  // Only end conditions 0 and 6 carry a depth in the first direction. For example, end condition 5
  // gives 0.001 here, and its two offset flags are read below instead.
  m_dDepth1 = end1 != 0 && end1 != 6 ? kExtrudeNoDepth : cvUITakeValue(extrude->depth[0].value);
  if (end1 == 5) {
    m_nOffset1AIndex = ExtrudeYesNo(extrude->flags[modCvExtrude::kOffsetA1]);
    m_nOffset1BIndex = ExtrudeYesNo(extrude->flags[modCvExtrude::kOffsetB1]);
  }
  m_nDraft1Flag = extrude->flags[modCvExtrude::kDraftOutward1].value ? 1 : 0;
  m_nDraft1 = extrude->flags[modCvExtrude::kDraft1].value ? 1 : 0;
  // With the draft off, the angle starts at one degree instead of the feature's stored value.
  m_dDraft1 = m_nDraft1 ? cvUITakeValue(extrude->draftAngle[0].value) : cvUIRanges::kOneDegree;

  // The boss's option is its merge, the cut's the side it removes (the outside of the profile).
  if (m_nKind == kBoss) m_nBossIndex = ExtrudeYesNo(extrude->flags[modCvExtrude::kMerge]);
  if (m_nKind == kCut) m_nCutIndex = ExtrudeYesNo(extrude->flags[modCvExtrude::kSide]);

  const bool two = extrude->flags[modCvExtrude::kTwoDirections].value;
  // Index 1 is what TwoDirections() tests for. With a single direction the block below is skipped
  // and the second direction's members keep their earlier values.
  m_nSecondIndex = two ? 1 : 2;
  if (two) {
    const int end2 = extrude->endCondition[1].value;
    m_nEnd2Index = end2;
    // In the second direction only end condition 0 carries a depth; 6, the mid-plane, is not
    // accepted here as it is for the first.
    m_dDepth2 = end2 != 0 ? kExtrudeNoDepth : cvUITakeValue(extrude->depth[1].value);
    if (end2 == 5) {
      m_nOffset2AIndex = ExtrudeYesNo(extrude->flags[modCvExtrude::kOffsetA2]);
      m_nOffset2BIndex = ExtrudeYesNo(extrude->flags[modCvExtrude::kOffsetB2]);
    }
    m_nDraft2Flag = extrude->flags[modCvExtrude::kDraftOutward2].value ? 1 : 0;
    m_nDraft2 = extrude->flags[modCvExtrude::kDraft2].value ? 1 : 0;
    m_dDraft2 = m_nDraft2 ? cvUITakeValue(extrude->draftAngle[1].value) : cvUIRanges::kOneDegree;
  }

  m_nThin = extrude->flags[modCvExtrude::kThin].value ? 1 : 0;
  // A solid feature ends the loading here, so the thin type index is left alone and both
  // thicknesses get fixed starting values.
  if (!m_nThin) {
    m_dThickness2 = 0.0;
    m_dThickness1 = kExtrudeNoDepth;
    return;
  }
  const int thinType = extrude->thinType.value;
  // Thin types 0, 2 and 3 are packed into indexes 0, 1 and 2; another type leaves the index
  // unchanged. Only type 3 has a second wall thickness to read.
  if (thinType == 0) m_nThinTypeIndex = 0;
  if (thinType == 2) m_nThinTypeIndex = 1;
  if (thinType == 3) m_nThinTypeIndex = 2;
  m_dThickness1 = cvUITakeValue(extrude->wallThickness[0].value);
  if (thinType == 3) m_dThickness2 = cvUITakeValue(extrude->wallThickness[1].value);
}

void cvUIExtrude::DoDataExchange(CDataExchange* pDX) {
  ExchangeRow(pDX, m_depth1, m_dDepth1);
  ExchangeRow(pDX, m_draft1, m_dDraft1);
  ExchangeRow(pDX, m_thickness1, m_dThickness1);
  ExchangeRow(pDX, m_offset, m_dOffset);
  ExchangeRow(pDX, m_thickness2, m_dThickness2);
  ExchangeRow(pDX, m_depth2, m_dDepth2);
  ExchangeRow(pDX, m_draft2, m_dDraft2);
  // In the replacement mode the start and end conditions are shown, not chosen: their boxes end
  // on the "no change" entry, which is no condition, so the loaded conditions stay.
  const bool shownOnly = pDX->m_bSaveAndValidate && IsReplacement();
  // The skip applies to reading the controls back. When the dialog is being filled, shownOnly is
  // false in both modes, so the loaded conditions still reach their boxes.
  if (!shownOnly) DDX_CBIndex(pDX, kStartBox, m_nStartIndex);
  if (!shownOnly) DDX_CBIndex(pDX, kEnd1Box, m_nEnd1Index);
  DDX_CBIndex(pDX, kSecondBox, m_nSecondIndex);
  if (!shownOnly) DDX_CBIndex(pDX, kEnd2Box, m_nEnd2Index);
  DDX_CBIndex(pDX, kThinTypeBox, m_nThinTypeIndex);
  DDX_CBIndex(pDX, kBossBox, m_nBossIndex);
  DDX_CBIndex(pDX, kCutBox, m_nCutIndex);
  DDX_CBIndex(pDX, kOffset1ABox, m_nOffset1AIndex);
  DDX_CBIndex(pDX, kOffset1BBox, m_nOffset1BIndex);
  DDX_CBIndex(pDX, kOffset2ABox, m_nOffset2AIndex);
  DDX_CBIndex(pDX, kOffset2BBox, m_nOffset2BIndex);
  DDX_Check(pDX, kThinCheck, m_nThin);
  DDX_Check(pDX, kDraft1Check, m_nDraft1);
  DDX_Check(pDX, kDraft1FlagCheck, m_nDraft1Flag);
  DDX_Check(pDX, kDraft2Check, m_nDraft2);
  DDX_Check(pDX, kDraft2FlagCheck, m_nDraft2Flag);
  DDX_Check(pDX, kChangeDraft1Check, m_nChangeDraft1);
  DDX_Check(pDX, kChangeDraft2Check, m_nChangeDraft2);
}

BOOL cvUIExtrude::OnInitDialog() {
  using namespace cvUIRanges;
  const bool replacement = IsReplacement();
  const cvUIRange& length = replacement ? kLengthReplacement : kLengthCriteria;
  const cvUIRange& thickness = replacement ? kThicknessReplacement : kThicknessCriteria;
  const cvUIRange& draft = replacement ? kDraftReplacement : kDraftCriteria;
  IModelDoc2* doc = ActiveHostDocument();
  // All seven rows are set up before CDialog::OnInitDialog, since that call runs DoDataExchange
  // and so exchanges every one of them.
  ConfigureRow(m_depth1, doc, m_dDepth1, length);
  ConfigureRow(m_draft1, doc, m_dDraft1, draft);
  ConfigureRow(m_thickness1, doc, m_dThickness1, thickness);
  ConfigureRow(m_offset, doc, m_dOffset, length);
  ConfigureRow(m_thickness2, doc, m_dThickness2, thickness);
  ConfigureRow(m_depth2, doc, m_dDepth2, length);
  ConfigureRow(m_draft2, doc, m_dDraft2, draft);
  if (doc) doc->Release();
  CDialog::OnInitDialog();
  // The dialog opens with the thin-wall group in its lower place. The first Resize compares
  // against this flag to decide whether the group has to move up.
  m_bCollapsed = false;

  ShowCompareState(kDepth1Button, &m_nDepth1State);
  ShowCompareState(kDraft1Button, &m_nDraft1State);
  ShowCompareState(kThickness1Button, &m_nThickness1State);
  ShowCompareState(kOffsetButton, &m_nOffsetState);
  ShowCompareState(kThickness2Button, &m_nThickness2State);
  ShowCompareState(kDepth2Button, &m_nDepth2State);
  ShowCompareState(kDraft2Button, &m_nDraft2State);
  SetChecked(kThinCheck, m_nThin != 0);
  SelectIndex(kEnd1Box, m_nEnd1Index);
  // Resize works out each height from this rectangle, so it must be taken at full size, before
  // OnThinClick below makes the first call to Resize.
  GetWindowRect(&m_rcInitial);

  // Filling a combo box or check box from code sends no change or click notification, so the
  // handlers are called by hand to bring the controls into line with the loaded values.
  OnStartChange();
  OnEnd1Change();
  OnThinClick();
  OnDraft1Click();
  SetTitle(m_nKind == kCut ? 2781 : 2779);
  ReplaceYesNoFirstEntries({kBossBox, kCutBox, kOffset1ABox, kOffset1BBox, kSecondBox, kOffset2ABox, kOffset2BBox});
  ShowItems({kExtrudeBossLabel, kBossBox}, m_nKind == kBoss);
  ShowItems({kExtrudeCutLabel, kCutBox}, m_nKind == kCut);
  // These four check boxes serve the replacement mode only; that branch shows the first
  // direction's pair again below, and OnSecondChange shows the second's when there are two
  // directions.
  ShowItems({kDraft1FlagCheck, kChangeDraft1Check, kDraft2FlagCheck, kChangeDraft2Check}, false);
  OnSecondChange();
  // A search is complete here and keeps its "any" entries. What follows turns the same dialog into
  // a replacement.
  if (!replacement) return TRUE;

  DeleteFirstEntry(kStartBox, m_nStartIndex);
  AppendNoChange(kStartBox);
  // This can follow AppendNoChange because, in a replacement, OnStartChange reads m_nStartIndex
  // and not the box. The offset's comparison button may have been shown again by it and is hidden
  // next.
  OnStartChange();
  ShowItems({kOffsetButton}, false);

  ShowItems({kDraft1FlagCheck, kChangeDraft1Check}, true);
  SetChecked(kChangeDraft1Check, false);
  // With the change box cleared, the first direction's draft controls are greyed until the user
  // asks for a change.
  OnChangeDraft1Click();
  ShowItems({kDepth1Button, kDraft1Button}, false);

  DeleteFirstEntry(kEnd1Box, m_nEnd1Index);
  // Has to run between deleting the first entry and AppendNoChange: EndCondition reads the box
  // itself, and once the box rests on "no change" its index is no end condition. The second
  // direction follows the same order below.
  OnEnd1Change();
  AppendNoChange(kEnd1Box);

  SetChecked(kChangeDraft2Check, false);
  OnChangeDraft2Click();
  ShowItems({kDepth2Button, kDraft2Button}, false);
  EnableItems({kSecondBox}, false);

  DeleteFirstEntry(kEnd2Box, m_nEnd2Index);
  OnEnd2Change();
  AppendNoChange(kEnd2Box);
  EnableItems({kThinCheck}, false);

  DeleteFirstEntry(kThinTypeBox, m_nThinTypeIndex);
  // Run again now that the "any" entry is gone, so index 2 stands for thin type 3 and shows the
  // second thickness. This box gets no "no change" entry.
  OnThinTypeChange();
  ShowItems({kThickness1Button, kThickness2Button}, false);

  SetTitle(m_nKind == kCut ? 2782 : 2780);
  SetItemCaption(kDraft1Check, kExtrudeDraftCheckCaption);

  const bool two = TwoDirections();
  ShowItems({kDepth1Label, kDepth1Edit, kDepth1Spin}, m_nDepthClass != 0);
  // Tested for two directions first; otherwise a selection with depths would bring back
  // second-direction rows that OnSecondChange has hidden.
  if (two) ShowItems({kDepth2Label, kDepth2Edit, kDepth2Spin}, m_nDepthClass != 0);
  // Class 2 means only some of the selected features have a depth, so the rows are shown but start
  // empty.
  if (m_nDepthClass == 2) {
    EmptyRow(m_depth1);
    EmptyRow(m_depth2);
  }

  FinishRow(m_depth1, m_dDepth1);
  FinishRow(m_draft1, m_dDraft1);
  FinishRow(m_thickness1, m_dThickness1);
  FinishRow(m_offset, m_dOffset);
  FinishRow(m_thickness2, m_dThickness2);
  FinishRow(m_depth2, m_dDepth2);
  FinishRow(m_draft2, m_dDraft2);
  if (m_bSeveralSelected) {
    EmptyRow(m_depth1);
    EmptyRow(m_thickness1);
    EmptyRow(m_thickness2);
    EmptyRow(m_draft1);
    EmptyRow(m_depth2);
    EmptyRow(m_draft2);
  }
  return TRUE;
}

// In a search, index 6 gives end condition 5, and index 0, "any", gives -1, which matches none of
// the conditions tested by the callers. In a replacement index 5 is already end condition 5.
int cvUIExtrude::EndCondition(int box) const {
  const int index = ComboIndex(box);
  return IsReplacement() ? index : index - 1;
}

void cvUIExtrude::OnEnd1Change() {
  const int end = EndCondition(kEnd1Box);
  EnableItems({kDepth1Label, kDepth1Button, kDepth1Edit, kDepth1Spin}, end == 0 || end == 6);
  ShowItems({kExtrudeOffset1ALabel, kExtrudeOffset1BLabel, kOffset1ABox, kOffset1BBox}, end == 5);
  if (end == 6) {
    // A mid-plane extrusion has no second direction.
    if (TwoDirections()) {
      // Index 2 is "no". Selecting it from code sends no notification, so OnSecondChange is called
      // to hide the second direction's controls and shorten the window.
      SelectIndex(kSecondBox, 2);
      OnSecondChange();
    }
    ShowItems({kSecondBox}, false);
  } else {
    ShowItems({kSecondBox}, true);
  }
}

void cvUIExtrude::OnEnd2Change() {
  const int end = EndCondition(kEnd2Box);
  EnableItems({kDepth2Label, kDepth2Button, kDepth2Edit, kDepth2Spin}, end == 0);
  ShowItems({kExtrudeOffset2ALabel, kExtrudeOffset2BLabel, kOffset2ABox, kOffset2BBox}, !IsReplacement() && end == 5);
}

// OnEnd2Change and OnDraft2Click run first, as they set enabling and the offsets from the second
// direction's own boxes. The visibility set afterwards has the last word, so nothing of that
// direction stays on screen when it is off.
void cvUIExtrude::OnSecondChange() {
  Resize();
  OnEnd2Change();
  OnDraft2Click();
  const bool two = TwoDirections();
  ShowItems({kExtrudeSecondLabel, kExtrudeEnd2Label, kEnd2Box, kDraft2Check, kDepth2Label, kDepth2Button, kDepth2Edit,
             kDepth2Spin, kExtrudeDraft2Frame, kDraft2Label, kDraft2Button, kDraft2Edit, kDraft2Spin},
            two);
  // Index 6 is end condition 5 in a search. OnEnd2Change shows the offset boxes for it without
  // looking at the number of directions, so they are hidden here when there is only one.
  if (ComboIndex(kEnd2Box) == 6)
    ShowItems({kExtrudeOffset2ALabel, kExtrudeOffset2BLabel, kOffset2ABox, kOffset2BBox}, two);
  if (IsReplacement()) {
    ShowItems({kDraft2FlagCheck, kChangeDraft2Check}, two);
    // The list above has just shown both comparison buttons along with their rows; a replacement
    // has no use for them.
    ShowItems({kDepth2Button, kDraft2Button}, false);
  }
}

void cvUIExtrude::OnStartChange() {
  // A replacement looks at the loaded index because the box rests on "no change". In a search,
  // index 2 is start condition 3, the one with an offset.
  const bool offset = IsReplacement() ? m_nStartIndex == 1 : ComboIndex(kStartBox) == 2;
  ShowItems({kOffsetLabel, kOffsetButton, kOffsetEdit, kOffsetSpin}, offset);
}

void cvUIExtrude::OnThinClick() {
  Resize();
  const bool thin = IsChecked(kThinCheck);
  ShowItems({kExtrudeThinTypeLabel, kThinTypeBox, kThickness1Label, kThickness1Button, kThickness1Edit, kThickness1Spin,
             kThickness2Label, kThickness2Button, kThickness2Edit, kThickness2Spin},
            thin);
  // Must come last: the list above shows both thickness rows, and this hides the second again when
  // the type has only one.
  if (thin) OnThinTypeChange();
}

void cvUIExtrude::OnThinTypeChange() {
  const int index = ComboIndex(kThinTypeBox);
  // The second thickness belongs to thin walls on two sides (and to any type while searching),
  // and only while the thin-wall group is shown.
  const bool second = IsChecked(kThinCheck) && (IsReplacement() ? index == 2 : index == 0 || index == 3);
  ShowItems({kThickness2Label, kThickness2Edit, kThickness2Spin}, second);
  ShowItems({kThickness2Button}, second && !IsReplacement());
  // In a search, index 0 is any thin type, so the thickness controls are visible but greyed until
  // a type is chosen.
  EnableItems({kThickness1Label, kThickness1Button, kThickness1Edit, kThickness1Spin, kThickness2Label,
               kThickness2Button, kThickness2Edit, kThickness2Spin},
              IsReplacement() || index != 0);
}

void cvUIExtrude::OnDraft1Click() {
  EnableItems({kDraft1Label, kDraft1Button, kDraft1Edit, kDraft1Spin, kDraft1FlagCheck}, IsChecked(kDraft1Check));
}

// Also asks for two directions, so a tick left in the box cannot enable the controls while the
// second direction is off.
void cvUIExtrude::OnDraft2Click() {
  EnableItems({kDraft2Label, kDraft2Button, kDraft2Edit, kDraft2Spin, kDraft2FlagCheck},
              IsChecked(kDraft2Check) && TwoDirections());
}

// Enabling goes in two steps: the change box frees the draft box, and the draft box frees the
// angle. OnDraft1Click need not test the change box, because the draft box cannot be clicked while
// it is greyed.
void cvUIExtrude::OnChangeDraft1Click() {
  const bool change = IsChecked(kChangeDraft1Check);
  EnableItems({kDraft1Check}, change);
  EnableItems({kDraft1Label, kDraft1Button, kDraft1Edit, kDraft1Spin, kDraft1FlagCheck},
              change && IsChecked(kDraft1Check));
}

void cvUIExtrude::OnChangeDraft2Click() {
  const bool change = IsChecked(kChangeDraft2Check);
  EnableItems({kDraft2Check}, change);
  EnableItems({kDraft2Label, kDraft2Button, kDraft2Edit, kDraft2Spin, kDraft2FlagCheck},
              change && IsChecked(kDraft2Check));
}

// Heights are always taken from the opening height h, so repeated calls do not add up. With h =
// 510, thin and two directions keep 510; thin alone gives 510 - 92 = 418, two directions alone 510
// - 87 = 423, and neither 510 - 225 = 285. The thin-wall group stands moved up whenever there is
// one direction.
void cvUIExtrude::Resize() {
  const int h = m_rcInitial.Height();
  const bool thin = IsChecked(kThinCheck);
  const bool two = TwoDirections();
  int height = h;
  bool collapse = false;
  if (thin && !two) {
    height = h - int(std::ceil(0.18 * h));
    collapse = true;
  } else if (!thin && two) {
    height = h - int(std::ceil(0.17 * h));
  } else if (!thin && !two) {
    height = h - int(std::ceil(0.44 * h));
    collapse = true;
  }
  CRect now;
  GetWindowRect(&now);
  MoveWindow(now.left, now.top, now.Width(), height);
  // MoveThinGroup moves by a distance, not to a place, so it may run only when the state changes;
  // a second call would push the group further. For h = 510 the distance is 138 pixels, up or
  // down.
  if (collapse == m_bCollapsed) return;
  const int shift = int(std::ceil(0.27 * h));
  MoveThinGroup(collapse ? -shift : shift);
  m_bCollapsed = collapse;
}

void cvUIExtrude::MoveThinGroup(int dy) {
  for (int id :
       {kThinCheck, kExtrudeThinFrame, kExtrudeThinTypeLabel, kThinTypeBox, kThickness1Label, kThickness1Button,
        kThickness1Edit, kThickness1Spin, kThickness2Label, kThickness2Button, kThickness2Edit, kThickness2Spin}) {
    CWnd* item = GetDlgItem(id);
    if (!item) continue;
    CRect r;
    item->GetWindowRect(&r);
    // MoveWindow places a child control in its parent's client coordinates, while GetWindowRect
    // gives screen ones, hence the conversion. A negative dy moves the group up.
    ScreenToClient(&r);
    item->MoveWindow(r.left, r.top + dy, r.Width(), r.Height());
  }
}

// Records for six rows whether they hold a value, which the numbers in the m_d members cannot tell
// by themselves.
void cvUIExtrude::TakeHasValueFlags() {
  m_bHasThickness1 = HasValue(m_thickness1);
  m_bHasDraft1 = HasValue(m_draft1);
  m_bHasDepth1 = HasValue(m_depth1);
  m_bHasThickness2 = HasValue(m_thickness2);
  m_bHasDraft2 = HasValue(m_draft2);
  m_bHasDepth2 = HasValue(m_depth2);
}
