/*
 * Sets up, fills and reads back two dialogs for sweeps: one collects search criteria, the other
 * the new values of a replace. Box choices live in index members that DoDataExchange moves to and
 * from the controls, while the thickness row keeps its own value and joins the same exchange. For
 * a replace, m_bThinEnabled has to be set before LoadFeature, which uses it to decide whether wall
 * values are taken, and LoadFeature has to run before the dialog opens. OnInitDialog and the box
 * handlers then enable or disable controls to match the thin choices.
 */
#include "featurefind/dialogs/cvUISweep.h"

#include "controls/DialogHelpers.h"
#include "featuremodel/modCvSweep.h"
#include "featuremodel/modFeature.h"
#include "platform/mfc/Controls.h"

namespace sweep_dialogs {

using namespace cvUISweepIds;

// 0.1 micrometre to 10 m; the criteria take 0 too.
constexpr cvUIRange kSweepThicknessReplacement{1e-7, 1, 10000.0, 1, cvUIRanges::kValueMessage};

// Both dialogs use the same control ids for the thickness row, so only mode, range and button
// vary. The replace dialog passes button 0, as it handles no comparison click.
void InitThickness(qmCvRVNEditGroup& group, CWnd* dialog, int mode, const cvUIRange& range, int button) {
  group.Init(dialog, mode, range.minimum, range.lowKind, range.maximum, range.highKind, range.messageId, kThicknessEdit,
             kThicknessSpin, button, kThicknessLabel);
}

// A yes/no box's entry of a flag: 1 yes, 2 no.
int YesNoEntry(const modParam<bool>& flag) { return flag.value ? 1 : 2; }

// The replace boxes of the twist, start and end types: value 0 entry 1, 1 entry 2, else keep.
int ZeroOneEntry(long value) { return value == 0 ? 1 : value == 1 ? 2 : 0; }

}  // namespace sweep_dialogs

using sweep_dialogs::InitThickness;

// ---- Criteria ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cvUIFindSweep, cvUIParamDialog)
  ON_CBN_SELENDOK(cvUISweepIds::kThinTypeBox, &cvUIFindSweep::OnThinType)
  ON_BN_CLICKED(cvUISweepIds::kThinCheck, &cvUIFindSweep::OnThin)
  ON_BN_CLICKED(cvUISweepIds::kThicknessButton, &cvUIFindSweep::OnThicknessButton)
END_MESSAGE_MAP()

cvUIFindSweep::cvUIFindSweep() : cvUIParamDialog(IDD, 1058, 1058) {
  InitThickness(m_thickness, this, qmCvRVNEditGroup::kSearch, cvUIRanges::kThicknessCriteria, cvUISweepIds::kThicknessButton);
}

void cvUIFindSweep::DoDataExchange(CDataExchange* pDX) {
  DDX_CBIndex(pDX, cvUISweepIds::kSmoothingBox, m_nSmoothingIndex);
  DDX_CBIndex(pDX, cvUISweepIds::kTangencyBox, m_nTangencyIndex);
  DDX_CBIndex(pDX, cvUISweepIds::kSideBox, m_nSideIndex);
  DDX_CBIndex(pDX, cvUISweepIds::kThinTypeBox, m_nThinTypeIndex);
  DDX_CBIndex(pDX, cvUISweepIds::kPropagationBox, m_nPropagationIndex);
  DDX_CBIndex(pDX, cvUISweepIds::kStartBox, m_nStartIndex);
  DDX_CBIndex(pDX, cvUISweepIds::kMergeBox, m_nMergeIndex);
  DDX_CBIndex(pDX, cvUISweepIds::kGuidesBox, m_nGuidesIndex);
  DDX_CBIndex(pDX, cvUISweepIds::kEndBox, m_nEndIndex);
  DDX_CBIndex(pDX, cvUISweepIds::kTwistBox, m_nTwistIndex);
  DDX_Check(pDX, cvUISweepIds::kThinCheck, m_nThin);
  m_thickness.DoDataExchange(pDX);
}

// The edit is attached before the base call because CDialog::OnInitDialog runs DoDataExchange,
// which already includes the thickness row. OnThin and OnThinType read the controls back, so they
// have to come after it.
BOOL cvUIFindSweep::OnInitDialog() {
  m_thickness.AttachEdit();
  CDialog::OnInitDialog();
  m_thickness.RefreshComparison();
  OnThin();
  FitComboDropDownWidth(Combo(cvUISweepIds::kTwistBox));
  if (!m_bBoss) EnableItems({cvUISweepIds::kMergeLabel, cvUISweepIds::kMergeBox}, false);
  OnThinType();
  SetTitle(m_bBoss ? 2951 : 2953);
  return TRUE;
}

void cvUIFindSweep::OnThin() {
  // Fetches the state just clicked; without it the test below would see the previous m_nThin.
  UpdateData(TRUE);
  const bool thin = m_nThin == 1;
  m_thickness.Enable(thin);
  if (thin) {
    EnableItems({cvUISweepIds::kThinTypeLabel, cvUISweepIds::kThinTypeBox}, true);
    // The side box depends on the type too, so it is settled there: type index 1 enables it, 0, 2
    // and 3 disable it.
    OnThinType();
  } else {
    EnableItems({cvUISweepIds::kThinTypeLabel, cvUISweepIds::kThinTypeBox, cvUISweepIds::kSideLabel, cvUISweepIds::kSideBox}, false);
  }
}

void cvUIFindSweep::OnThinType() {
  UpdateData(TRUE);
  // Both conditions are needed, since index 1 can stay selected in the type box after the thin box
  // is unchecked.
  EnableItems({cvUISweepIds::kSideLabel, cvUISweepIds::kSideBox}, m_nThinTypeIndex == 1 && m_nThin == 1);
}

// ---- Replacement -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cvUIModifySweep, cvUIParamDialog)
  ON_CBN_SELENDOK(cvUISweepIds::kThinTypeBox, &cvUIModifySweep::OnThinType)
END_MESSAGE_MAP()

cvUIModifySweep::cvUIModifySweep() : cvUIParamDialog(IDD, 1059, 1059) {
  m_nMode = kReplacement;
  InitThickness(m_thickness, this, qmCvRVNEditGroup::kReplace, sweep_dialogs::kSweepThicknessReplacement, 0);
}

// A null feature, or one whose reader is not a sweep, changes nothing but m_bSeveral; the other
// members keep their earlier values.
void cvUIModifySweep::LoadFeature(modFeature* feature, bool several) {
  m_bSeveral = several;
  auto* sweep = feature ? dynamic_cast<modCvSweep*>(feature->reader) : nullptr;
  if (!sweep) return;
  if (m_bThinEnabled) m_thickness.SetValue(cvUITakeValue(sweep->wall.Total()));
  if (several) return;
  if (m_bThinEnabled) {
    const short type = sweep->wall.type.value;
    m_nSideIndex = 0;
    // Types below 2 share entry 1 and are told apart by side: type 1 with reversed set gives type
    // entry 1 and side entry 2. Type 3 gives entry 3 with side 0, and a type above 3 falls back to
    // 0, keep.
    if (type < 2) {
      m_nThinTypeIndex = 1;
      m_nSideIndex = sweep->wall.reversed.value ? 2 : 1;
    } else {
      m_nThinTypeIndex = type == 2 ? 2 : type == 3 ? 3 : 0;
    }
  }
  m_nTwistIndex = sweep_dialogs::ZeroOneEntry(sweep->typeA.value);
  m_nStartIndex = sweep_dialogs::ZeroOneEntry(sweep->endType1.value);
  m_nEndIndex = sweep_dialogs::ZeroOneEntry(sweep->endType2.value);
  m_nTangencyIndex = sweep_dialogs::YesNoEntry(sweep->valueA);
  m_nPropagationIndex = sweep_dialogs::YesNoEntry(sweep->valueE);
  m_nSmoothingIndex = sweep_dialogs::YesNoEntry(sweep->valueB);
  m_nMergeIndex = sweep_dialogs::YesNoEntry(sweep->valueC);
  // Not reached with several sweeps, so OnInitDialog tests m_bSeveral as well before it trusts
  // this flag.
  m_bFirstMode = sweep->selection.value == 1;
}

void cvUIModifySweep::DoDataExchange(CDataExchange* pDX) {
  DDX_CBIndex(pDX, cvUISweepIds::kThinTypeBox, m_nThinTypeIndex);
  DDX_CBIndex(pDX, cvUISweepIds::kSideBox, m_nSideIndex);
  DDX_CBIndex(pDX, cvUISweepIds::kPropagationBox, m_nPropagationIndex);
  DDX_CBIndex(pDX, cvUISweepIds::kStartBox, m_nStartIndex);
  DDX_CBIndex(pDX, cvUISweepIds::kTwistBox, m_nTwistIndex);
  DDX_CBIndex(pDX, cvUISweepIds::kMergeBox, m_nMergeIndex);
  DDX_CBIndex(pDX, cvUISweepIds::kTangencyBox, m_nTangencyIndex);
  DDX_CBIndex(pDX, cvUISweepIds::kEndBox, m_nEndIndex);
  DDX_CBIndex(pDX, cvUISweepIds::kSmoothingBox, m_nSmoothingIndex);
  m_thickness.DoDataExchange(pDX);
}

BOOL cvUIModifySweep::OnInitDialog() {
  m_thickness.AttachEdit();
  CDialog::OnInitDialog();
  m_thickness.RefreshComparison();
  m_thickness.Enable(m_bThinEnabled);
  EnableItems({cvUISweepIds::kThinLabel1, cvUISweepIds::kThinLabel2, cvUISweepIds::kThinTypeBox, cvUISweepIds::kSideLabel, cvUISweepIds::kSideBox}, m_bThinEnabled);
  if (m_bSeveral) {
    m_nThinTypeIndex = m_nSideIndex = m_nPropagationIndex = m_nStartIndex = m_nTwistIndex = m_nMergeIndex =
        m_nTangencyIndex = m_nEndIndex = m_nSmoothingIndex = 0;
    // The cleared indices have to reach the controls here, because OnThinType below reads every
    // box back and would otherwise restore the loaded choices.
    UpdateData(FALSE);
    if (m_bThinEnabled) m_thickness.SetEmpty(true);
  }
  // A thickness the range refuses (a solid sweep's 0, one not finite) is not shown.
  if (!cvUIIsAcceptable(m_thickness.GetEdit(), m_thickness.GetValue())) m_thickness.SetEmpty(true);
  FitComboDropDownWidth(Combo(cvUISweepIds::kTwistBox));
  OnThinType();
  if (!m_bBoss) EnableItems({cvUISweepIds::kMergeLabel, cvUISweepIds::kMergeBox}, false);
  SetTitle(m_bBoss ? 2955 : 2958);
  if (!m_bFirstMode && !m_bSeveral) EnableItems({cvUISweepIds::kPropagationLabel, cvUISweepIds::kPropagationBox}, false);
  return TRUE;
}

void cvUIModifySweep::OnThinType() {
  UpdateData(TRUE);
  // With index 1 but thin disabled neither branch runs, and the side box stays disabled as
  // OnInitDialog left it.
  if (m_nThinTypeIndex != 1)
    EnableItems({cvUISweepIds::kSideLabel, cvUISweepIds::kSideBox}, false);
  else if (m_bThinEnabled)
    EnableItems({cvUISweepIds::kSideLabel, cvUISweepIds::kSideBox}, true);
}
