/*
 * Runs the two loft dialogs, one collecting search criteria and one collecting new values. Each
 * constructor binds three edit groups (wall thickness, start length, end length) to their ranges
 * and control ids, and DoDataExchange then moves the box indices and the groups between controls
 * and members. The box handlers first pull the controls into the members and then enable or
 * disable the rows that depend on the choice; OnInitDialog calls them too, so the opening state
 * follows the same rules. For a replacement, the public flags have to be set and LoadFeature
 * called before the dialog opens, because both read m_bThinEnabled.
 */
#include "featurefind/dialogs/cvUILoft.h"

#include "featuremodel/modCvLoft.h"
#include "featuremodel/modFeature.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/UserAgent.h"

namespace loft_dialogs {

using namespace cvUILoftIds;

// The ends' tangent lengths: 0 to 10 as criteria, 0.1 to 10 to write.
constexpr cvUIRange kLengthFactorCriteria{0.0, 1, 10.0, 1, cvUIRanges::kValueMessage};
// The minimum of 0.1 refuses 0, which is why NoZeroLength turns a loaded 0 into 1 in the
// replacement dialog.
constexpr cvUIRange kLengthFactorReplacement{0.1, 1, 10.0, 1, cvUIRanges::kValueMessage};
// The minimum lies above 0, so a solid loft's 0 and the -1 that cvUITakeValue gives for a value
// that is not finite both fail cvUIIsAcceptable, and the edit starts empty.
constexpr cvUIRange kWallReplacement{1e-7, 1, 10000.0, 1, cvUIRanges::kValueMessage};

// Spreads one range over the group's Init arguments. The replacement dialog passes 0 as the
// button, since its rows have no comparison to choose.
void InitGroup(qmCvRVNEditGroup& group, CWnd* dialog, int mode, const cvUIRange& range, int edit, int spin, int button,
               int label) {
  group.Init(dialog, mode, range.minimum, range.lowKind, range.maximum, range.highKind, range.messageId, edit, spin,
             button, label);
}

// A loaded length of exactly 0 shows as 1.
void NoZeroLength(qmCvRVNNumberGroup& group, bool show) {
  // The comparison is exact, so a -1 from cvUITakeValue or a small length such as 0.05 passes
  // through unchanged.
  if (group.GetValue() != 0.0) return;
  group.SetValue(1.0);
  // The text is written only on request and once the edit has a window; before that the stored
  // value is enough, because the first data exchange comes later.
  if (show && group.GetEdit().GetSafeHwnd()) group.GetEdit().SetWindowText(group.GetEdit().Format(1.0));
}

// Entry 0 means "keep" and is never returned here: a loaded true selects 1 and a loaded false
// selects 2.
int YesNoEntry(bool on) { return on ? 1 : 2; }

}  // namespace loft_dialogs

// ---- Criteria ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cvUIFindLoft, cvUIParamDialog)
  ON_CBN_SELENDOK(cvUILoftIds::kFindThinTypeBox, &cvUIFindLoft::OnThinType)
  ON_CBN_SELENDOK(cvUILoftIds::kFindStartBox, &cvUIFindLoft::OnStart)
  ON_CBN_SELENDOK(cvUILoftIds::kFindEndBox, &cvUIFindLoft::OnEnd)
  ON_BN_CLICKED(cvUILoftIds::kThinCheck, &cvUIFindLoft::OnThin)
  ON_BN_CLICKED(cvUILoftIds::kFindThicknessButton, &cvUIFindLoft::OnThicknessButton)
  ON_BN_CLICKED(cvUILoftIds::kFindStartButton, &cvUIFindLoft::OnStartButton)
  ON_BN_CLICKED(cvUILoftIds::kFindEndButton, &cvUIFindLoft::OnEndButton)
END_MESSAGE_MAP()

cvUIFindLoft::cvUIFindLoft() : cvUIParamDialog(IDD, 1060, 1060) {
  namespace ids = cvUILoftIds;
  const int search = qmCvRVNEditGroup::kSearch;
  loft_dialogs::InitGroup(m_thickness, this, search, cvUIRanges::kThicknessCriteria, ids::kFindThicknessEdit,
                          ids::kFindThicknessSpin, ids::kFindThicknessButton, ids::kFindThicknessLabel);
  loft_dialogs::InitGroup(m_startLength, this, search, loft_dialogs::kLengthFactorCriteria, ids::kFindStartEdit,
                          ids::kFindStartSpin, ids::kFindStartButton, ids::kFindStartLabel);
  loft_dialogs::InitGroup(m_endLength, this, search, loft_dialogs::kLengthFactorCriteria, ids::kFindEndEdit,
                          ids::kFindEndSpin, ids::kFindEndButton, ids::kFindEndLabel);
}

void cvUIFindLoft::DoDataExchange(CDataExchange* pDX) {
  namespace ids = cvUILoftIds;
  // A box without a selection gives -1, which the handlers for the ends have to tolerate.
  DDX_CBIndex(pDX, ids::kSideBox, m_nSideIndex);
  DDX_CBIndex(pDX, ids::kFindThinTypeBox, m_nThinTypeIndex);
  DDX_CBIndex(pDX, ids::kFindStartBox, m_nStartIndex);
  DDX_CBIndex(pDX, ids::kFindEndBox, m_nEndIndex);
  DDX_CBIndex(pDX, ids::kFindOptionABox, m_nOptionAIndex);
  DDX_CBIndex(pDX, ids::kFindOptionBBox, m_nOptionBIndex);
  DDX_CBIndex(pDX, ids::kFindOptionCBox, m_nOptionCIndex);
  DDX_Check(pDX, ids::kThinCheck, m_nThin);
  m_thickness.DoDataExchange(pDX);
  m_startLength.DoDataExchange(pDX);
  m_endLength.DoDataExchange(pDX);
}

BOOL cvUIFindLoft::OnInitDialog() {
  // The edits are attached before CDialog::OnInitDialog because that call runs the first data
  // exchange, which already goes through the groups.
  m_thickness.AttachEdit();
  m_endLength.AttachEdit();
  m_startLength.AttachEdit();
  CDialog::OnInitDialog();
  for (qmCvRVNEditGroup* g : {static_cast<qmCvRVNEditGroup*>(&m_thickness), static_cast<qmCvRVNEditGroup*>(&m_startLength),
                              static_cast<qmCvRVNEditGroup*>(&m_endLength)})
    g->RefreshComparison();
  // Runs after the base call, when the boxes hold the members' values; its UpdateData(TRUE) would
  // otherwise read controls that are not filled yet.
  OnThin();
  // Cut lofts are not searched by the merge option.
  if (!m_bBoss) EnableItems({cvUILoftIds::kFindOptionCBox, cvUILoftIds::kFindOptionCLabel}, false);
  OnThinType();
  // Entry 1 is constraint 0, which takes no tangent length. "Any" (0) leaves the length usable as
  // a criterion.
  m_startLength.Enable(m_nStartIndex != 1);
  m_endLength.Enable(m_nEndIndex != 1);
  SetTitle(m_bBoss ? 2952 : 2954);
  return TRUE;
}

// Enables the wall's rows as a set. Switching thin on does not enable the side box directly but
// leaves that to OnThinType, since it also depends on the chosen wall type.
void cvUIFindLoft::OnThin() {
  namespace ids = cvUILoftIds;
  UpdateData(TRUE);
  const bool thin = m_nThin == 1;
  m_thickness.Enable(thin);
  if (thin) {
    EnableItems({ids::kFindThinTypeLabel, ids::kFindThinTypeBox}, true);
    OnThinType();
  } else {
    EnableItems({ids::kFindThinTypeLabel, ids::kFindThinTypeBox, ids::kSideLabel, ids::kSideBox}, false);
  }
}

void cvUIFindLoft::OnThinType() {
  UpdateData(TRUE);
  // A side is meaningful only for a one-sided wall: with thin checked, type 1 enables the box
  // while 0, 2 and 3 disable it.
  EnableItems({cvUILoftIds::kSideLabel, cvUILoftIds::kSideBox}, m_nThinTypeIndex == 1 && m_nThin == 1);
}

void cvUIFindLoft::OnStart() {
  UpdateData(TRUE);
  // An index outside 0 to 5, such as -1 for no selection, leaves the length row as it was.
  if (m_nStartIndex >= 0 && m_nStartIndex <= 5) m_startLength.Enable(m_nStartIndex != 1);
}

void cvUIFindLoft::OnEnd() {
  UpdateData(TRUE);
  if (m_nEndIndex >= 0 && m_nEndIndex <= 5) m_endLength.Enable(m_nEndIndex != 1);
}

// ---- Replacement -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cvUIModifyLoft, cvUIParamDialog)
  ON_CBN_SELENDOK(cvUILoftIds::kThinTypeBox, &cvUIModifyLoft::OnThinType)
  ON_CBN_SELENDOK(cvUILoftIds::kStartBox, &cvUIModifyLoft::OnStart)
  ON_CBN_SELENDOK(cvUILoftIds::kEndBox, &cvUIModifyLoft::OnEnd)
END_MESSAGE_MAP()

cvUIModifyLoft::cvUIModifyLoft() : cvUIParamDialog(IDD, 1061, 1061) {
  namespace ids = cvUILoftIds;
  // The base class starts in criteria mode, so the mode is set here for the base code that asks
  // IsReplacement().
  m_nMode = kReplacement;
  const int replace = qmCvRVNEditGroup::kReplace;
  loft_dialogs::InitGroup(m_thickness, this, replace, loft_dialogs::kWallReplacement, ids::kThicknessEdit,
                          ids::kThicknessSpin, 0, ids::kThicknessLabel);
  loft_dialogs::InitGroup(m_startLength, this, replace, loft_dialogs::kLengthFactorReplacement, ids::kStartEdit,
                          ids::kStartSpin, 0, ids::kStartLabel);
  loft_dialogs::InitGroup(m_endLength, this, replace, loft_dialogs::kLengthFactorReplacement, ids::kEndEdit,
                          ids::kEndSpin, 0, ids::kEndLabel);
}

// Takes the values from the feature's reader. If that is not a loft, the boxes and edits keep
// their defaults, though m_bSeveral is already set. m_bThinEnabled must be set before the call, or
// the wall is skipped.
void cvUIModifyLoft::LoadFeature(modFeature* feature, bool several) {
  m_bSeveral = several;
  auto* loft = feature ? dynamic_cast<modCvLoft*>(feature->reader) : nullptr;
  if (!loft) return;
  if (m_bThinEnabled) m_thickness.SetValue(cvUITakeValue(loft->wall.Total()));
  // With several lofts there is no single value to show, so the boxes stay on "keep".
  if (several) return;
  if (m_bThinEnabled) {
    const short type = loft->wall.type.value;
    m_nSideIndex = 0;
    // Types 0 and 1 are both one-sided and share entry 1; the reversed flag picks the side, so a
    // reversed wall gives side entry 2. An unknown type falls back to 0, keep.
    if (type == 0 || type == 1) {
      m_nThinTypeIndex = 1;
      m_nSideIndex = loft->wall.reversed.value ? 2 : 1;
    } else {
      m_nThinTypeIndex = type == 2 ? 2 : type == 3 ? 3 : 0;
    }
  }
  // The boxes offer just constraints 0 and 1. A loft with end type 3 and length 2.5 therefore gets
  // entry 0, keep, while its length 2.5 is still loaded.
  auto entry = [](short type) { return type == 0 ? 1 : type == 1 ? 2 : 0; };
  // Types outside 1 to 3 do not use their stored length, so the row gets 1.0 instead.
  auto length = [](short type, double value) { return type >= 1 && type <= 3 ? cvUITakeValue(value) : 1.0; };
  m_nStartIndex = entry(loft->endType1.value);
  m_nEndIndex = entry(loft->endType2.value);
  m_startLength.SetValue(length(loft->endType1.value, loft->endValue1.value));
  m_endLength.SetValue(length(loft->endType2.value, loft->endValue2.value));
  m_nOptionAIndex = loft_dialogs::YesNoEntry(loft->valueA.value);
  m_nOptionBIndex = loft_dialogs::YesNoEntry(loft->closing.value);
  m_nOptionCIndex = loft_dialogs::YesNoEntry(loft->valueC.value);
}

void cvUIModifyLoft::DoDataExchange(CDataExchange* pDX) {
  namespace ids = cvUILoftIds;
  DDX_CBIndex(pDX, ids::kThinTypeBox, m_nThinTypeIndex);
  DDX_CBIndex(pDX, ids::kSideBox, m_nSideIndex);
  DDX_CBIndex(pDX, ids::kStartBox, m_nStartIndex);
  DDX_CBIndex(pDX, ids::kEndBox, m_nEndIndex);
  DDX_CBIndex(pDX, ids::kOptionABox, m_nOptionAIndex);
  DDX_CBIndex(pDX, ids::kOptionBBox, m_nOptionBIndex);
  DDX_CBIndex(pDX, ids::kOptionCBox, m_nOptionCIndex);
  m_thickness.DoDataExchange(pDX);
  m_startLength.DoDataExchange(pDX);
  m_endLength.DoDataExchange(pDX);
}

BOOL cvUIModifyLoft::OnInitDialog() {
  namespace ids = cvUILoftIds;
  m_thickness.AttachEdit();
  m_startLength.AttachEdit();
  m_endLength.AttachEdit();
  // Must precede the base call, whose data exchange shows the corrected values.
  loft_dialogs::NoZeroLength(m_startLength, false);
  loft_dialogs::NoZeroLength(m_endLength, false);
  CDialog::OnInitDialog();
  m_thickness.Enable(m_bThinEnabled);
  EnableItems({ids::kThinLabel1, ids::kThinLabel2, ids::kThinTypeBox, ids::kSideLabel, ids::kSideBox}, m_bThinEnabled);
  if (m_bSeveral) {
    // The zeros have to reach the boxes through UpdateData(FALSE) before OnStart, OnEnd and
    // OnThinType run below, because each of those starts by reading the boxes back into the
    // members.
    m_nThinTypeIndex = m_nSideIndex = m_nStartIndex = m_nEndIndex = m_nOptionAIndex = m_nOptionBIndex =
        m_nOptionCIndex = 0;
    UpdateData(FALSE);
    if (m_bThinEnabled) m_thickness.SetEmpty(true);
  }
  // A thickness the range refuses (a solid loft's 0, one not finite) is not shown.
  if (!cvUIIsAcceptable(m_thickness.GetEdit(), m_thickness.GetValue())) m_thickness.SetEmpty(true);
  if (!m_bBoss) EnableItems({ids::kOptionCLabel, ids::kOptionCBox}, false);
  OnStart();
  OnEnd();
  OnThinType();
  SetTitle(m_bBoss ? 2956 : 2957);
  return TRUE;
}

void cvUIModifyLoft::OnThinType() {
  UpdateData(TRUE);
  // With thin disabled the side box is already off, and type 1 must not switch it on again.
  if (m_nThinTypeIndex == 1 && !m_bThinEnabled) return;
  EnableItems({cvUILoftIds::kSideLabel, cvUILoftIds::kSideBox}, m_nThinTypeIndex == 1);
}

void cvUIModifyLoft::OnStart() {
  UpdateData(TRUE);
  if (m_nStartIndex >= 0 && m_nStartIndex <= 4) m_startLength.Enable(m_nStartIndex != 1);
  // Writes the 1 into the visible edit as well, since the dialog is already open.
  loft_dialogs::NoZeroLength(m_startLength, true);
}

void cvUIModifyLoft::OnEnd() {
  UpdateData(TRUE);
  if (m_nEndIndex >= 0 && m_nEndIndex <= 4) m_endLength.Enable(m_nEndIndex != 1);
  loft_dialogs::NoZeroLength(m_endLength, true);
}

void cvUIModifyLoft::OnOK() {
  // Reads the boxes directly, because the members are not refreshed until the base class's OnOK.
  // Entries 0 (keep) and 2 (constraint 1) can both end in a type that needs a length; entry 1
  // cannot, so it passes with an empty edit.
  const bool startMissing = (ComboIndex(cvUILoftIds::kStartBox) == 0 || ComboIndex(cvUILoftIds::kStartBox) == 2) &&
                            m_bStartWarning && m_startLength.GetEditText().IsEmpty();
  const bool endMissing = (ComboIndex(cvUILoftIds::kEndBox) == 0 || ComboIndex(cvUILoftIds::kEndBox) == 2) &&
                          m_bEndWarning && m_endLength.GetEditText().IsEmpty();
  // Returning without the base call keeps the dialog open for a length to be entered.
  if (startMissing || endMissing) {
    AfxMessageBox(ToolText(cvUILoftIds::kLengthMissingMessage), MB_ICONWARNING);
    return;
  }
  cvUIParamDialog::OnOK();
}
