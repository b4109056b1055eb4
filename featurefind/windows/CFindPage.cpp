/*
 * Runs the search page: the two combos, a feature picked in the host and the scope with its
 * tolerance settle which feature list is searched and with what values. Fixed tables tie a
 * category and position to a type text, and a host type name to the same pair. Changes in the
 * combos go to the sheet and the part document, from which the commands then work. A pick is held
 * as a counted reference, and m_nPickNotTaken says whether its values still have to be copied into
 * the list. The controls must be attached by the first data exchange before the rest can run.
 */
#include "featurefind/windows/CFindPage.h"

#include <utility>

#include "controls/DialogHelpers.h"
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/qmrvnSettings.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "framework/BstrArg.h"
#include "framework/CCvModelDoc.h"
#include "platform/host/HostTypes.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/UserAgent.h"

IMPLEMENT_DYNAMIC(CFindPage, CResizeDialog)

namespace {

constexpr UINT kRvnPageStrRoot = 106;
constexpr UINT kRvnPageStrPercent = 109;
constexpr UINT kRvnPageStrToleranceTip = 110;
constexpr UINT kRvnPageStrBalloonTitle = 107;
constexpr UINT kRvnPageStrBalloonText = 108;
constexpr UINT kRvnPageMsgClearResults = 194;
constexpr UINT kRvnPageMsgNoDocument = 2706;
constexpr UINT kRvnPageMsgToleranceRange = 2810;
constexpr UINT kRvnPageStrChildrenTip = 3070;
constexpr UINT kRvnPageStrParametersTip = 3071;
constexpr UINT kRvnPageStrMirror = 2870;
// The last three types of category 3; choosing one of them sets m_bFindOnly. The first is also the
// mirror text, for which the parameters button stays off.
constexpr UINT kRvnFindOnlyTypes[] = {2870, 2873, 2879};
constexpr UINT kRvnMenuPicked = 491;
constexpr long kRvnBalloonPlacement = 3;
constexpr long kRvnSelectionBodyFeature = 22;

// Categories, in the order of the category combo, and their feature types.
constexpr UINT kRvnCategoryTexts[kRvnCategoryCount] = {2964, 2965, 2966, 2967};
// Category, position in the feature combo, type text and list slot. Rows must stay grouped by
// category and sorted by position, because lookups add the position to the category's first row:
// category 2, position 7 is row 8 + 7 = 15, text 2808.
constexpr RvnFeatureChoice kRvnChoices[] = {
    {0, 0, 2804, 7},  {0, 1, 2806, 9},  {0, 2, 2921, 11}, {0, 3, 2923, 13}, {1, 0, 2805, 8},  {1, 1, 2807, 10},
    {1, 2, 2922, 12}, {1, 3, 2924, 14}, {2, 0, 2797, 0},  {2, 1, 2798, 1},  {2, 2, 2799, 2},  {2, 3, 2800, 3},
    {2, 4, 2801, 4},  {2, 5, 2802, 5},  {2, 6, 2803, 6},  {2, 7, 2808, 15}, {2, 8, 2900, 16}, {2, 9, 2903, 17},
    {3, 0, 2885, 18}, {3, 1, 2884, 19}, {3, 2, 2974, 20}, {3, 3, 2870, 21}, {3, 4, 2873, 22}, {3, 5, 2879, 23}};
// First row of each category, with the total at the end, so that neighbours subtract to a size: 4,
// 4, 10 and 6. A row added to the choices moves every later number here.
constexpr int kRvnCategoryFirst[kRvnCategoryCount + 1] = {0, 4, 8, 18, 24};

// Host type names: exact unless marked, then without letter case.
struct RvnHostTypeRow {
  const char* name;
  bool ignoreCase;
  int category, position;
};
// Several host types may lead to one position: Extrusion, Boss and BOSSThin all give the first
// entry of category 0. The pair is used directly as the indices of the two combos, so it has to
// agree with the choices above.
constexpr RvnHostTypeRow kRvnHostTypes[] = {
    {"Extrusion", false, 0, 0},     {"Boss", false, 0, 0},         {"BOSSThin", true, 0, 0},
    {"Revolution", false, 0, 1},    {"RevolutionThin", true, 0, 1}, {"Sweep", false, 0, 2},
    {"Blend", false, 0, 3},         {"Cut", false, 1, 0},          {"CutThin", true, 1, 0},
    {"RevCut", false, 1, 1},        {"RevCutThin", true, 1, 1},    {"SweepCut", false, 1, 2},
    {"BlendCut", false, 1, 3},      {"SketchHole", false, 2, 0},   {"HoleWzd", false, 2, 1},
    {"Fillet", false, 2, 2},        {"VarFillet", false, 2, 3},    {"Chamfer", false, 2, 4},
    {"Draft", false, 2, 5},         {"Rib", true, 2, 6},           {"Dome", true, 2, 7},
    {"Shell", false, 2, 8},         {"Scale", true, 2, 9},         {"LPattern", false, 3, 0},
    {"CirPattern", false, 3, 1},    {"CurvePattern", true, 3, 2},  {"MirrorPattern", false, 3, 3},
    {"MirrorSolid", false, 3, 3},   {"TablePattern", true, 3, 4},  {"SketchPattern", true, 3, 5}};

}  // namespace

// Returns a pointer into the static table, which the caller does not free. An index outside the
// categories gives null with a count of 0, so a loop over the count does nothing. Category 3 gives
// 24 - 18 = 6 rows starting at row 18.
const RvnFeatureChoice* RvnChoicesOf(int category, int& count) {
  if (category < 0 || category >= kRvnCategoryCount) {
    count = 0;
    return nullptr;
  }
  count = kRvnCategoryFirst[category + 1] - kRvnCategoryFirst[category];
  return &kRvnChoices[kRvnCategoryFirst[category]];
}

UINT RvnCategoryTextId(int index) { return index >= 0 && index < kRvnCategoryCount ? kRvnCategoryTexts[index] : 0; }

// The first matching row decides. With no match the result is false and both outputs keep what the
// caller put in them. Case matters by row: "cutthin" is found, "cut" is not.
bool RvnMapHostType(const CString& typeName, int& category, int& position) {
  for (const RvnHostTypeRow& row : kRvnHostTypes)
    if (row.ignoreCase ? typeName.CompareNoCase(row.name) == 0 : typeName == row.name) {
      category = row.category;
      position = row.position;
      return true;
    }
  return false;
}

// A combo sends these notifications for the user's choices and not for SetCurSel. Code that sets a
// combo therefore calls OnCategoryChanged or OnFeatureChanged itself, and by doing so avoids the
// SelChange handlers, which would drop the pick.
BEGIN_MESSAGE_MAP(CFindPage, CResizeDialog)
  ON_CBN_SELENDOK(CFindPage::kIdCategory, &CFindPage::OnCategorySelEnd)
  ON_CBN_SELENDOK(CFindPage::kIdFeature, &CFindPage::OnFeatureSelEnd)
  ON_CBN_SELCHANGE(CFindPage::kIdCategory, &CFindPage::OnCategorySelChange)
  ON_CBN_SELCHANGE(CFindPage::kIdFeature, &CFindPage::OnFeatureSelChange)
  ON_BN_CLICKED(CFindPage::kIdParameters, &CFindPage::OnParameters)
  ON_BN_CLICKED(CFindPage::kIdFlagA, &CFindPage::OnFlagA)
  ON_BN_CLICKED(CFindPage::kIdFlagB, &CFindPage::OnFlagB)
  ON_BN_CLICKED(CFindPage::kIdUnsuppressChildren, &CFindPage::OnUnsuppressChildren)
  ON_BN_CLICKED(CFindPage::kIdScopeAll, &CFindPage::OnScopeAll)
  ON_BN_CLICKED(CFindPage::kIdScopeSimilar, &CFindPage::OnScopeSimilar)
  ON_BN_CLICKED(CFindPage::kIdReplaceParameters, &CFindPage::OnReplaceParameters)
  ON_BN_CLICKED(CFindPage::kIdReplaceSelected, &CFindPage::OnReplaceSelected)
  ON_BN_CLICKED(CFindPage::kIdReplaceAll, &CFindPage::OnReplaceAll)
  ON_BN_CLICKED(CMyPropertySheet::kIdRun, &CFindPage::OnRun)
  ON_BN_CLICKED(CMyPropertySheet::kIdStop, &CFindPage::OnStop)
  ON_COMMAND(qmrvnColorListBox::kClearReferenceCommand, &CFindPage::OnClearReference)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CFindPage::CFindPage(CMyPropertySheet* sheet) : CResizeDialog(IDD, sheet, 1), m_pSheet(sheet) {}

// Both pointers are references the page owns. The startup pick is still here if nobody called
// TakeStartupPick.
CFindPage::~CFindPage() {
  ReleasePick();
  if (m_pStartupPick) m_pStartupPick->Release();
  m_pStartupPick = nullptr;
}

void CFindPage::DoDataExchange(CDataExchange* pDX) {
  CResizeDialog::DoDataExchange(pDX);
  // The exchange runs with every UpdateData, but a control can be attached to its object just
  // once; the first combo stands for the whole group.
  if (!m_cbCategory.GetSafeHwnd()) {
    // The page's controls become the objects of the page and of the main window.
    DDX_Control(pDX, kIdCategory, m_cbCategory);
    DDX_Control(pDX, kIdFeature, m_cbFeature);
    DDX_Control(pDX, kIdParameters, m_btnParameters);
    DDX_Control(pDX, kIdPicked, m_lbPicked);
    DDX_Control(pDX, kIdToleranceSpin, m_spTolerance);
    DDX_Control(pDX, kIdTolerance, m_edTolerance);
    DDX_Control(pDX, kIdReplaceParameters, m_btnReplaceParameters);
    DDX_Control(pDX, kIdReplaceSelected, m_btnReplaceSelected);
    DDX_Control(pDX, kIdReplaceAll, m_btnReplaceAll);
    // These controls lie on the page's template while their objects belong to the sheet, so the
    // sheet can use them only after this first exchange.
    DDX_Control(pDX, CMyPropertySheet::kIdRun, m_pSheet->m_btnRun);
    DDX_Control(pDX, CMyPropertySheet::kIdStop, m_pSheet->m_btnStop);
    DDX_Control(pDX, CMyPropertySheet::kIdResultTree, m_pSheet->m_tree);
    if (CStatic* status = m_pSheet->m_pStatusLine) DDX_Control(pDX, CMyPropertySheet::kIdStatusText, *status);
  }
  DDX_Check(pDX, kIdFlagA, m_nFlagA);
  DDX_Check(pDX, kIdFlagB, m_nFlagB);
  // Bound straight to the sheet's member, so an UpdateData(TRUE) is enough to pass the choice on.
  DDX_Check(pDX, kIdUnsuppressChildren, m_pSheet->m_nUnsuppressChildren);
  m_edTolerance.ExchangeValue(pDX, &m_dVolumeTolerance);
}

BOOL CFindPage::OnInitDialog() {
  qmrvnResourceScope scope;
  // The base's initialisation attaches the controls; the tolerance box is configured on its
  // window.
  CResizeDialog::OnInitDialog();
  // The box takes 0 to 100, the same range the settings accept for a stored tolerance. The value
  // given here is not yet the stored one; that is loaded further down and shown by the second
  // UpdateData(FALSE).
  m_edTolerance.Init(m_dVolumeTolerance, 0.0, 1, 100.0, 1, kRvnPageMsgToleranceRange, &m_spTolerance, true, 1.0, 2,
                     RvnText(kRvnPageStrPercent));
  for (int id : {736, 596, 1087, 729, 730, 737, 477, 745}) Add(id, 0, 0, 1, 0);
  for (int id : {650, 1019}) Add(id, 0, 0, 0, 0);
  for (int id : {734, 735, 182, 733, 1008, 1020}) Add(id, 0.5f, 0, 0.5f, 0);
  UpdateData(FALSE);
  // Nothing has been found yet that could be replaced.
  for (UINT id : {kIdReplaceSelected, kIdReplaceAll, kIdReplaceParameters}) GetDlgItem(int(id))->EnableWindow(FALSE);

  // The stored choices (a stored index the combos cannot show reads as the first).
  if (qmrvnApp* app = GetRVNApp())
    if (qmrvnSettings* settings = app->GetSettings()) {
      // The category comes first because its number of types limits the feature index: with
      // category 1 a stored feature 4 is out of range and reads as 0.
      const int category = settings->GetCategoryIndex(kRvnCategoryCount);
      int count = 0;
      RvnChoicesOf(category, count);
      m_pSheet->SetCategoryIndex(category);
      m_pSheet->SetFeatureIndex(settings->GetFeatureIndex(count));
      m_dVolumeTolerance = settings->GetVolumeTolerance();
    }
  // Later code uses the combo's index as the category number, so the entries have to stay in the
  // order they are added here.
  for (int i = 0; i < kRvnCategoryCount; ++i) m_cbCategory.AddString(RvnText(kRvnCategoryTexts[i]).GetString());
  FillFeatureCombo();
  FitComboDropDownWidth(&m_cbCategory);
  FitComboDropDownWidth(&m_cbFeature);
  if (m_pSheet->GetPartDocument()) {
    m_cbCategory.SetCurSel(m_pSheet->GetCategoryIndex());
    m_cbFeature.SetCurSel(m_pSheet->GetFeatureIndex());
  }
  // SetCurSel sent no notification, so the texts and the current type are passed to the sheet and
  // the document by hand.
  OnCategoryChanged();
  OnFeatureChanged();

  m_nFlagA = m_pSheet->GetFlagA();
  m_nFlagB = m_pSheet->GetFlagB();
  MyTreeCtrl* tree = m_pSheet->GetResultTree();
  if (tree->GetSafeHwnd()) {
    tree->SetBkColor(kTreeBackground);
    tree->ResetTree();
  }

  m_tips.Create(this);
  m_tips.SetMaxTipWidth(360);
  m_tips.AddTool(GetDlgItem(kIdUnsuppressChildren), kRvnPageStrChildrenTip);
  m_tips.AddTool(GetDlgItem(kIdParameters), kRvnPageStrParametersTip);
  m_tips.AddTool(GetDlgItem(kIdTolerance), kRvnPageStrToleranceTip);
  m_tips.Activate(TRUE);

  CheckRadioButton(kIdScopeAll, kIdScopeSimilar, kIdScopeAll);
  // Searching for similar features needs a feature to compare with, so without a pick that scope
  // and its tolerance are off.
  if (m_pPicked) {
    GetDlgItem(kIdScopeSimilar)->EnableWindow(TRUE);
    OnScopeSimilar();
  } else {
    GetDlgItem(kIdScopeSimilar)->EnableWindow(FALSE);
    CheckDlgButton(kIdScopeSimilar, BST_UNCHECKED);
    m_edTolerance.EnableWindow(FALSE);
    m_spTolerance.EnableWindow(FALSE);
  }
  // Shows the stored tolerance and the sheet's flags, which were loaded after the first
  // UpdateData(FALSE). Without it the next UpdateData(TRUE) would read the old contents of the
  // controls back over them.
  UpdateData(FALSE);

  // A body feature selected in the host now: the last one selected waits for the first size.
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* active = app ? app->GetActiveDoc() : nullptr;
  if (IModelDoc2* model = active ? active->GetModelDoc2() : nullptr) {
    ISelectionMgr* selection = nullptr;
    model->GetSelectionManager(&selection);
    if (selection) {
      long count = 0;
      selection->GetSelectedObjectCount2(-1, &count);
      // Selection indices start at 1. Going down from the count finds the latest body feature
      // first, and the loop ends once an IFeature is held; an object without that interface is
      // passed over.
      for (long i = count; i >= 1 && !m_pStartupPick; --i) {
        long type = 0;
        selection->GetSelectedObjectType3(i, -1, &type);
        if (type != kRvnSelectionBodyFeature) continue;
        IUnknown* object = nullptr;
        selection->GetSelectedObject6(i, -1, &object);
        if (object) {
          // QueryInterface adds the reference that m_pStartupPick keeps, so the one from the
          // selection manager is released right after.
          object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(&m_pStartupPick));
          object->Release();
        }
      }
      selection->Release();
    }
    model->Release();
  }
  if (m_cbFeature.GetCurSel() >= 0) SelectCurrentListFromCombo();
  return TRUE;
}

// Hands the reference to the caller, who then has to release it. The member is cleared in the same
// step, so a second call gives null and the destructor does not release it again.
IFeature* CFindPage::TakeStartupPick() { return std::exchange(m_pStartupPick, nullptr); }

BOOL CFindPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The result tree is a child of this page, so its notifications arrive here although the sheet
  // owns the tree object. The sheet gets them first and the page's base only what it leaves.
  if (m_pSheet->OnNotify(wParam, lParam, result)) return TRUE;
  return CResizeDialog::OnNotify(wParam, lParam, result);
}

BOOL CFindPage::PreTranslateMessage(MSG* msg) {
  // The tips see the message before the base, which may use it up. The handle is tested because
  // messages can come before OnInitDialog has made the tip window.
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(msg);
  return CResizeDialog::PreTranslateMessage(msg);
}

// Escape and the template's Cancel are the main window's.
void CFindPage::OnCancel() { m_pSheet->OnCancel(); }

// ---- Choices -------------------------------------------------------------------------------------

void CFindPage::FillFeatureCombo() {
  m_cbFeature.ResetContent();
  int count = 0;
  const RvnFeatureChoice* choices = RvnChoicesOf(m_pSheet->GetCategoryIndex(), count);
  for (int i = 0; i < count; ++i) m_cbFeature.AddString(RvnText(choices[i].typeTextId).GetString());
  // Without a part document the types are listed but none is selected.
  if (!m_pSheet->GetPartDocument()) return;
  // The position is kept across a change of category if the new one has it: position 3 stays when
  // going from category 2 to category 3, while position 7 is past the six types there and becomes
  // 0.
  if (m_pSheet->GetFeatureIndex() < count) {
    m_cbFeature.SetCurSel(m_pSheet->GetFeatureIndex());
  } else {
    m_cbFeature.SetCurSel(0);
    m_pSheet->SetFeatureIndex(0);
  }
  m_cbCategory.SetCurSel(m_pSheet->GetCategoryIndex());
}

// With nothing selected the sheet keeps its category and the feature combo is refilled for that
// one. The refill sets the feature without a notification, hence the call to OnFeatureChanged at
// the end.
void CFindPage::OnCategoryChanged() {
  const int selection = m_cbCategory.GetCurSel();
  if (selection >= 0) {
    m_pSheet->SetCategoryIndex(selection);
    CString text;
    m_cbCategory.GetLBText(selection, text);
    m_pSheet->SetCategoryText(text);
  }
  FillFeatureCombo();
  OnFeatureChanged();
}

void CFindPage::OnFeatureChanged() {
  qmrvnCvPartDoc* part = m_pSheet->GetPartDocument();
  if (!part) return;
  const int selection = m_cbFeature.GetCurSel();
  // No selection is recorded differently in the two places: the sheet gets 0, so its index stays
  // usable, and the document gets -1.
  m_pSheet->SetFeatureIndex(selection < 0 ? 0 : selection);
  part->SetCurrentTypeIndex(selection);
  if (selection >= 0) {
    CString text;
    m_cbFeature.GetLBText(selection, text);
    m_pSheet->SetFeatureText(text);
    // The flag keeps a nested call from working out m_bFindOnly a second time.
    if (!m_bInFeatureChange) {
      m_bInFeatureChange = true;
      m_bFindOnly = false;
      for (UINT id : kRvnFindOnlyTypes)
        if (text.CompareNoCase(RvnText(id)) == 0) m_bFindOnly = true;
      m_bInFeatureChange = false;
    }
  }
  UpdateParametersButton();
}

// Must follow every change it depends on: the chosen type, the sheet's busy state and whether the
// feature combo is enabled. The mirror type switches the button off whatever the others say.
void CFindPage::UpdateParametersButton() {
  if (!m_btnParameters.GetSafeHwnd()) return;
  bool enable = m_cbFeature.IsWindowEnabled() && !m_pSheet->IsBusy();
  const int selection = m_cbFeature.GetCurSel();
  if (selection >= 0) {
    CString text;
    m_cbFeature.GetLBText(selection, text);
    if (text == RvnText(kRvnPageStrMirror)) enable = false;
  }
  m_btnParameters.EnableWindow(enable ? TRUE : FALSE);
}

void CFindPage::OnCategorySelEnd() { OnCategoryChanged(); }
void CFindPage::OnFeatureSelEnd() { OnFeatureChanged(); }

void CFindPage::OnCategorySelChange() {
  // Goes before the change because it resets the find values of the list that is current at this
  // moment.
  ClearPick();
  OnCategoryChanged();
}

void CFindPage::OnFeatureSelChange() {
  ClearPick();
  OnFeatureChanged();
}

// The shown text is the key, not the index. CurrentList gives access to the document's own
// pointer, which the lookup sets in place; without a document or a selection the earlier list
// stays current.
void CFindPage::SelectCurrentListFromCombo() {
  qmrvnCvPartDoc* part = m_pSheet->GetPartDocument();
  const int selection = m_cbFeature.GetCurSel();
  if (!part || selection < 0) return;
  CString text;
  m_cbFeature.GetLBText(selection, text);
  SelectListByTypeText(text, part->GetLists(), part->CurrentList());
}

void CFindPage::EnableCriteria(bool enable) {
  const BOOL on = enable ? TRUE : FALSE;
  // The parameters button is left out because it depends on more than this switch. It is updated
  // after the loop, since it asks whether the feature combo is enabled.
  for (UINT id : {kIdCategory, kIdFeature, kIdFlagA, kIdFlagB, kIdUnsuppressChildren, kIdLabelCategory, kIdLabelFeature})
    if (CWnd* control = GetDlgItem(int(id))) control->EnableWindow(on);
  UpdateParametersButton();
}

// ---- Check boxes and scope -----------------------------------------------------------------------

void CFindPage::OnFlagClicked(int clicked) {
  // Reads the state after the click. If flag A alone was on and is clicked, both are now 0 and A
  // is set to 1 again.
  UpdateData(TRUE);
  // One of the two always stays on: the one just cleared comes back.
  if (!m_nFlagA && !m_nFlagB) {
    (clicked == kIdFlagA ? m_nFlagA : m_nFlagB) = 1;
    // Setting the member does not change the box, and the next UpdateData(TRUE) would read it as
    // cleared.
    CheckDlgButton(clicked, BST_CHECKED);
  }
  m_pSheet->SetFlags(m_nFlagA, m_nFlagB);
}

void CFindPage::OnFlagA() { OnFlagClicked(kIdFlagA); }
void CFindPage::OnFlagB() { OnFlagClicked(kIdFlagB); }
void CFindPage::OnUnsuppressChildren() { UpdateData(TRUE); }

void CFindPage::OnScopeSimilar() {
  // The method serves the click and also calls from code, where the radio button is not yet set.
  if (!IsDlgButtonChecked(kIdScopeSimilar)) CheckRadioButton(kIdScopeAll, kIdScopeSimilar, kIdScopeSimilar);
  m_edTolerance.EnableWindow(TRUE);
  m_spTolerance.EnableWindow(TRUE);
  m_edTolerance.SetFocus();
  // Selects the whole text, so typing replaces the tolerance.
  m_edTolerance.SetSel(0, -1);
}

void CFindPage::OnScopeAll() {
  if (!IsDlgButtonChecked(kIdScopeAll)) return;
  m_edTolerance.EnableWindow(FALSE);
  m_spTolerance.EnableWindow(FALSE);
}

// ---- The pick ------------------------------------------------------------------------------------

void CFindPage::ReleasePick() {
  // Gives up the reference and nothing else; the picked box, the scope and the host's selection
  // are ClearPick's work.
  if (m_pPicked) m_pPicked->Release();
  m_pPicked = nullptr;
}

// Takes a feature picked in the host as the template and sets both combos to its type. A type that
// is not in the table ends in the balloon and leaves the earlier pick and the combos as they were.
void CFindPage::TakePickedFeature(IFeature* feature) {
  const CString type = RvnFeatureTypeName(feature);
  int category = 0, position = 0;
  qmrvnApp* app = GetRVNApp();
  ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
  if (!RvnMapHostType(type, category, position)) {
    // Not a type the page lists: the host's balloon at the picked-feature box.
    if (host) {
      host->HideBubbleTooltip();
      CRect box;
      m_lbPicked.GetWindowRect(&box);
      host->ShowBubbleTooltipAt2(box.left + 20, box.top + box.Height() / 2, kRvnBalloonPlacement,
                                 BstrArg(RvnText(kRvnPageStrBalloonTitle)), BstrArg(RvnText(kRvnPageStrBalloonText)), 0,
                                 BstrArg(CString()), BstrArg(CString()), 0, 0, BstrArg(CString()), 0);
    }
    return;
  }
  if (feature) {
    m_lbPicked.ResetContent();
    ReleasePick();
    // The page's own reference, given back by ReleasePick.
    feature->AddRef();
    m_pPicked = feature;
    // The values are not copied yet: the list may still change, so this waits for OnRun or
    // EditFindParameters.
    m_nPickNotTaken = 1;
    m_lbPicked.AddString(RvnFeatureText(feature, &IFeature::GetName).GetString());
  }
  // The order matters: OnCategoryChanged refills the feature combo, which would overwrite a
  // position set earlier. For a dome the category becomes 2, its ten types are filled in, and then
  // position 7 is selected and reported by OnFeatureChanged.
  m_cbCategory.SetCurSel(category);
  OnCategoryChanged();
  m_cbFeature.SetCurSel(position);
  OnFeatureChanged();
  GetDlgItem(kIdScopeSimilar)->EnableWindow(TRUE);
  OnScopeSimilar();
  UpdateData(TRUE);
}

void CFindPage::ClearPick() {
  if (!m_pPicked) return;
  // The list's find values may have come from this pick, so they go with it.
  if (qmFeatureList* list = m_pSheet->GetCurrentList()) list->ResetFindValues();
  VARIANT_BOOL ok = VARIANT_FALSE;
  // Has to come before ReleasePick, which clears the pointer.
  m_pPicked->DeSelect(&ok);
  ReleasePick();
  m_nPickNotTaken = 0;
  m_lbPicked.ResetContent();
  GetDlgItem(kIdScopeSimilar)->EnableWindow(FALSE);
  CheckDlgButton(kIdScopeSimilar, BST_UNCHECKED);
  CheckDlgButton(kIdScopeAll, BST_CHECKED);
  m_edTolerance.EnableWindow(FALSE);
  m_spTolerance.EnableWindow(FALSE);
  UpdateData(TRUE);
}

void CFindPage::OnClearReference() { ClearPick(); }

void CFindPage::OnContextMenu(CWnd* wnd, CPoint point) {
  CRect box;
  m_lbPicked.GetWindowRect(&box);
  // The point and the window rectangles are both in screen coordinates, so no conversion is
  // needed.
  if (box.PtInRect(point)) {
    qmrvnResourceScope scope;
    CMenu menu;
    if (menu.LoadMenu(kRvnMenuPicked))
      if (CMenu* popup = menu.GetSubMenu(0)) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, &m_lbPicked);
    return;
  }
  MyTreeCtrl* tree = m_pSheet->GetResultTree();
  if (tree->GetSafeHwnd() && tree->IsWindowEnabled()) {
    CRect area;
    tree->GetWindowRect(&area);
    if (area.PtInRect(point)) tree->ShowContextMenu(point);
  }
}

// ---- Commands ------------------------------------------------------------------------------------

void CFindPage::OnParameters() {
  // When Run is enabled the values can be edited at once. Otherwise going on discards the results,
  // so the user has to agree first, and an answer other than OK changes nothing.
  if (m_pSheet->GetRunButton()->IsWindowEnabled()) {
    EditFindParameters();
    return;
  }
  qmrvnResourceScope scope;
  if (AfxMessageBox(RvnText(kRvnPageMsgClearResults).GetString(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  m_pSheet->ResetResults();
  EditFindParameters();
}

void CFindPage::EditFindParameters() {
  qmrvnApp* app = GetRVNApp();
  if (!m_pSheet->IsCurrentDocument()) {
    // The sheet's document is no longer the current one. The cast gives null for no document and
    // for one that is not a part; a part becomes the sheet's document, and the choices are then
    // applied to it.
    qmrvnCvPartDoc* current = app ? dynamic_cast<qmrvnCvPartDoc*>(app->GetCurrentDoc()) : nullptr;
    if (!current) {
      qmrvnResourceScope scope;
      AfxMessageBox(RvnText(kRvnPageMsgNoDocument).GetString(), MB_OK | MB_ICONWARNING);
      return;
    }
    m_pSheet->SetPartDocument(current);
  }
  m_btnParameters.EnableWindow(FALSE);
  OnCategoryChanged();
  OnFeatureChanged();
  // The last indices are those of the latest run. If the choice differs, the shown results belong
  // to another type: the indices become -1, which matches no choice, the tree is disabled and the
  // list of the new type is made current.
  if (m_pSheet->GetFeatureIndex() != m_pSheet->GetLastFeatureIndex() ||
      m_pSheet->GetCategoryIndex() != m_pSheet->GetLastCategoryIndex()) {
    m_pSheet->SetLastIndices(-1, -1);
    m_pSheet->GetResultTree()->EnableWindow(FALSE);
    m_btnReplaceParameters.EnableWindow(FALSE);
    SelectCurrentListFromCombo();
  }
  qmFeatureList* list = m_pSheet->GetCurrentList();
  // Copied once for each pick. With the flag cleared, opening the values again shows what the user
  // entered and not the pick's values.
  if (list && m_pPicked && m_nPickNotTaken) {
    list->TakeFindValuesFromFeature(m_pPicked);
    m_nPickNotTaken = 0;
  }
  if (list) {
    qmrvnResourceScope scope;
    if (list->EditFindValues()) {
      m_pSheet->Activate();
      m_pSheet->GetRunButton()->SetFocus();
    }
  }
  UpdateParametersButton();
  m_pSheet->Activate();
}

void CFindPage::OnRun() {
  // Recorded before the run so that EditFindParameters can tell whether the choice has changed
  // since.
  m_pSheet->SetLastIndices(m_pSheet->GetCategoryIndex(), m_pSheet->GetFeatureIndex());
  UpdateData(TRUE);
  m_nSearchScope = IsDlgButtonChecked(kIdScopeAll) ? 1 : 0;
  m_pSheet->ResetResults();
  if (m_cbFeature.GetCurSel() >= 0 && m_pSheet->GetPartDocument()) {
    SelectCurrentListFromCombo();
    if (qmFeatureList* list = m_pSheet->GetCurrentList(); list && m_pPicked) {
      // A pick whose values EditFindParameters has already taken is skipped here, so changes the
      // user made to them are kept.
      if (m_nSearchScope == 1 && m_nPickNotTaken) {
        list->ResetFindValues();
        list->TakeFindValuesFromFeature(m_pPicked);
      } else if (m_nSearchScope == 0) {
        list->ResetFindValues();
      }
    }
  }
  // Copied to a local because the page itself may be destroyed during the run.
  const HWND self = m_hWnd;
  m_pSheet->RunFeatureCommand();
  // The run pumped messages: the window may be gone.
  if (!::IsWindow(self) || g_pRVNSheet != m_pSheet) return;
  MyTreeCtrl* tree = m_pSheet->GetResultTree();
  if (tree->GetSafeHwnd()) {
    tree->SelectItem(tree->GetRootItem());
    tree->SetFocus();
  }
}

// Runs while the search is still on the stack, inside its message pumping. It just raises the two
// flags and returns, leaving it to the run to notice them; the button goes off so that the request
// is made once.
void CFindPage::OnStop() {
  m_pSheet->GetStopButton()->EnableWindow(FALSE);
  g_nRVNCancelRequested = 1;
  g_nRVNCancelled = 1;
}

void CFindPage::OnReplaceParameters() { m_pSheet->EditReplaceParameters(); }
// True limits the replacement to the selected results, false takes them all.
void CFindPage::OnReplaceSelected() { m_pSheet->Replace(true); }
void CFindPage::OnReplaceAll() { m_pSheet->Replace(false); }
