/*
 * Lets the user pick a fillet type in a tree and edit the radius and options that go with it.
 * LoadFromFeature can preset the members from a fillet; OnInitDialog then builds the tree, selects
 * the type and adapts the controls to the mode. UpdateTypeControls is the single place that reads
 * the tree selection into m_nTypeSelection and enables controls for it, both at the start and on
 * each selection change.
 */
#include "featurefind/dialogs/cvUISimpleFillet.h"

#include "featuremodel/modCvFillet.h"
#include "featuremodel/modFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/Controls.h"

namespace {

constexpr cvUIRange kRadiusCriteria{0.0, 1, 500.0, 0, cvUISimpleFillet::kRangeMessage};
// The low end of 1e-6 is a thousandth of the 1 mm starting radius, which keeps a zero radius out
// of a replacement.
constexpr cvUIRange kRadiusReplacement{1e-6, 0, 500.0, 0, cvUISimpleFillet::kRangeMessage};
// The tree's items: any type, constant radius, face fillet, full round.
constexpr int kTypeTexts[4] = {cvUIParamDialog::kYesNoAny, 2767, 2769, 2994};
// The radius a replacement starts from when no fillet was loaded.
constexpr double kReplacementRadius = 0.001;

}  // namespace

BEGIN_MESSAGE_MAP(cvUISimpleFillet, cvUIParamDialog)
  ON_BN_CLICKED(cvUISimpleFillet::kRadiusButton, &cvUISimpleFillet::OnRadiusButton)
  ON_CBN_SELENDOK(cvUISimpleFillet::kSpareBox, &cvUISimpleFillet::OnSpareBox)
  ON_NOTIFY(TVN_SELCHANGED, cvUISimpleFillet::kTypeTree, &cvUISimpleFillet::OnTypeTreeChanged)
END_MESSAGE_MAP()

cvUISimpleFillet::cvUISimpleFillet() : cvUIParamDialog(IDD, 1020, 1030) {}

void cvUISimpleFillet::LoadFromFeature(modFeature* feature, bool severalSelected) {
  m_bSeveralSelected = severalSelected;
  const auto* fillet = feature ? dynamic_cast<modCvFillet*>(feature->reader) : nullptr;
  if (!fillet) return;
  const int type = fillet->filletType.value;
  // Type 0 becomes tree item 1, while 2 and 3 keep their numbers. Any other type, such as 1,
  // leaves the earlier selection in place.
  if (type == 0 || type == 2 || type == 3) m_nTypeSelection = type == 0 ? 1 : type;
  m_dRadius = cvUITakeValue(fillet->radius.value);
  // Stored without the +1 of the criteria mode, because the replacement mode drops the first entry
  // of the box and entry 0 then means type 0.
  m_nModeIndex = fillet->overflowType.value;
  const bool flags[5] = {fillet->propagate.value, fillet->keepFeatures.value, fillet->roundCorners.value,
                         fillet->curvatureContinuous.value, fillet->constantWidth.value};
  // The flags stand in the same order as the boxes in DoDataExchange, so index k must mean the
  // same option in both lists.
  for (int k = 0; k < 5; ++k) m_nFlagIndex[k] = flags[k] ? 1 : 2;
}

void cvUISimpleFillet::DoDataExchange(CDataExchange* pDX) {
  DDX_CBIndex(pDX, kModeBox, m_nModeIndex);
  // Attaches m_typeTree to its window, so the tree can be filled only after CDialog::OnInitDialog
  // has run the first exchange.
  DDX_Control(pDX, kTypeTree, m_typeTree);
  const int boxes[5] = {kFlagAllBox, kFlag0ABox, kFlag0BBox, kFlag2ABox, kFlag2BBox};
  for (int k = 0; k < 5; ++k) DDX_CBIndex(pDX, boxes[k], m_nFlagIndex[k]);
  ExchangeRow(pDX, m_radius, m_dRadius);
}

BOOL cvUISimpleFillet::OnInitDialog() {
  IModelDoc2* doc = ActiveHostDocument();
  ConfigureRow(m_radius, doc, m_dRadius, IsReplacement() ? kRadiusReplacement : kRadiusCriteria);
  if (doc) doc->Release();
  CDialog::OnInitDialog();
  ShowCompareState(kRadiusButton, &m_nRadiusState);
  m_typeTree.DeleteAllItems();
  for (int k = 0; k < 4; ++k) m_typeItems[k] = m_typeTree.InsertItem(ToolText(kTypeTexts[k]));
  // A selection outside 0 to 2, for example -1 or 7, shows the last item, full round.
  const int shown = m_nTypeSelection >= 0 && m_nTypeSelection <= 2 ? m_nTypeSelection : 3;
  // Selecting can send TVN_SELCHANGED at once and so run UpdateTypeControls, which needs
  // m_typeItems already filled.
  m_typeTree.SelectItem(m_typeItems[shown]);
  SelectIndex(kModeBox, m_nModeIndex);
  SetTitle(2789);
  ReplaceYesNoFirstEntries({kFlag0ABox, kFlag0BBox, kFlag2ABox, kFlag2BBox, kFlagAllBox});
  if (IsReplacement()) {
    FinishRow(m_radius, m_dRadius);
    // The edit shows the loaded radius; a replacement run without a loaded fillet starts from
    // 1 mm (also after a cancelled one).
    m_dRadius = kReplacementRadius;
    SetTitle(2790);
    ShowItems({kRadiusButton}, false);
    DeleteFirstEntry(kModeBox, m_nModeIndex);
    EnableItems({kSpareBox, kTypeTree}, false);
    if (m_bSeveralSelected) EmptyRow(m_radius);
  }
  // Runs last because it relies on the tree selection and the mode, and may disable the overflow
  // box set up above.
  UpdateTypeControls();
  return TRUE;
}

void cvUISimpleFillet::OnTypeTreeChanged(NMHDR*, LRESULT* result) {
  UpdateTypeControls();
  if (result) *result = 0;
}

void cvUISimpleFillet::UpdateTypeControls() {
  const HTREEITEM item = m_typeTree.GetSafeHwnd() ? m_typeTree.GetSelectedItem() : nullptr;
  // Before the tree has a window the stored selection is kept. Afterwards anything that is not one
  // of the first three items, no selection included, counts as 3.
  if (m_typeTree.GetSafeHwnd())
    m_nTypeSelection = item == m_typeItems[0] ? 0 : item == m_typeItems[1] ? 1 : item == m_typeItems[2] ? 2 : 3;
  const int t = m_nTypeSelection;
  // Type 1 gets the radius, overflow and first pair of flags; type 2 gets the radius and second
  // pair; types 0 and 3 get none of these. The propagation box is not touched here.
  EnableItems({kRadiusButton, kRadiusEdit, kRadiusSpin, kRadiusLabel}, t == 1 || t == 2);
  EnableItems({kModeLabel, kModeBox, kFlag0ABox, kFlag0BBox}, t == 1);
  EnableItems({kFlag2ABox, kFlag2BBox}, t == 2);
  // A replacement of one fillet without an overflow type (a face fillet, a full round) has none
  // to change.
  if (IsReplacement() && m_nModeIndex == -1 && !m_bSeveralSelected) EnableItems({kModeLabel, kModeBox}, false);
}

void cvUISimpleFillet::TakeHasValueFlags() { m_bApplyRadius = HasValue(m_radius); }
