/*
 * Drives the page where the user picks feature kinds, a size or volume search, a factor and a
 * target configuration, then suppresses or unsuppresses what was found. Controls are bound in the
 * first data exchange, and later exchanges that save copy the choices to the sheet, which performs
 * the search itself. Found features live in the sheet's current list, and rows of the result tree
 * point into it by index. Selecting a configuration re-reads the suppression of those rows, and
 * that in turn decides what the Apply button offers. Applying splits into a part and an assembly
 * path that may pump messages, so the window is tested again before page members are touched.
 */
#include "featurefind/windows/CSimplifyPage.h"

#include <cmath>
#include <memory>

#include "controls/DialogHelpers.h"
#include "controls/MyTreeCtrl.h"
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnAssemblyDoc.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/qmrvnSettings.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modCvFeature.h"
#include "featuremodel/modFeature.h"
#include "framework/BstrArg.h"
#include "framework/CCvModelDoc.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IConfiguration.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/UserAgent.h"

IMPLEMENT_DYNAMIC(CSimplifyPage, CResizeDialog)

namespace {

constexpr UINT kRvnSimplifyStrRoot = 106;
constexpr UINT kRvnSimplifyStrDefaultName = 3016;
constexpr UINT kRvnSimplifyMsgFactorRange = 2852;
constexpr UINT kRvnSimplifyMsgConfirmDisplayData = 3041;
constexpr UINT kRvnSimplifyMsgLargeChange = 3047;
constexpr UINT kRvnSimplifyMsgComponentConfiguration = 3048;
constexpr UINT kRvnSimplifyStrAssemblyNewConfiguration = 3051;
constexpr UINT kRvnSimplifyMsgBadName = 3065;
constexpr UINT kRvnSimplifyStrSuppress = 3068;
constexpr UINT kRvnSimplifyStrUnsuppress = 3069;
constexpr UINT kRvnSimplifyTipChildren = 3070;
constexpr UINT kRvnSimplifyTipFactor = 3072;
constexpr UINT kRvnSimplifyTipBySize = 3073;
constexpr UINT kRvnSimplifyTipByVolume = 3074;
constexpr long kRvnSimplifyConfigurationOptions = 64;
constexpr int kRvnSimplifyTipWidth = 360;
// Used both as an index into kItemTexts and as the row that OnBySize deletes from the combo, so
// the two orders have to agree at this position.
constexpr UINT kRvnSimplifyRevolvesItem = 5;
// The choices that only follow the page's state (labels and group boxes of the template).
constexpr UINT kRvnSimplifyChoiceLabels[] = {653, 656};

// The resource scope stays open until the box is closed, covering both the text lookup and the
// display. A caption selects the ownerless MessageBox; without one AfxMessageBox supplies the
// application's own title.
int RvnSimplifyMessage(UINT id, UINT type, const char* caption = nullptr) {
  qmrvnResourceScope scope;
  const CString text = RvnText(id);
  if (caption) return MessageBox(nullptr, text, caption, type);
  return AfxMessageBox(text.GetString(), type);
}

// Takes ownership of the string: it is freed here and must not be used by the caller afterwards.
// Null gives an empty result, and SysFreeString accepts null, so a getter that failed needs no
// separate test.
CString RvnSimplifyBstr(BSTR text) {
  CString out(text ? halvory::com::ToString(text) : std::string());
  SysFreeString(text);
  return out;
}

// An id without a control on the page is skipped, so callers can pass ids without testing for them
// first.
void RvnSimplifyEnable(CWnd* page, UINT id, bool enable) {
  if (CWnd* control = page->GetDlgItem(int(id))) control->EnableWindow(enable ? TRUE : FALSE);
}

bool RvnSimplifyChecked(CWnd* page, UINT id) { return page->IsDlgButtonChecked(int(id)) == BST_CHECKED; }

}  // namespace

// Run and Stop carry the sheet's ids but sit in this page's template, so their clicks arrive here
// and are passed on to the sheet or to the cancel flags.
BEGIN_MESSAGE_MAP(CSimplifyPage, CResizeDialog)
  ON_BN_CLICKED(CSimplifyPage::kIdBySize, &CSimplifyPage::OnBySize)
  ON_BN_CLICKED(CSimplifyPage::kIdByVolume, &CSimplifyPage::OnByVolume)
  ON_BN_CLICKED(CSimplifyPage::kIdAllFound, &CSimplifyPage::OnAllFound)
  ON_BN_CLICKED(CSimplifyPage::kIdApply, &CSimplifyPage::OnApply)
  ON_BN_CLICKED(CSimplifyPage::kIdUnsuppressChildren, &CSimplifyPage::OnUnsuppressChildren)
  ON_BN_CLICKED(CSimplifyPage::kIdNewConfiguration, &CSimplifyPage::OnNewConfiguration)
  ON_BN_CLICKED(CMyPropertySheet::kIdRun, &CSimplifyPage::OnRun)
  ON_BN_CLICKED(CMyPropertySheet::kIdStop, &CSimplifyPage::OnStop)
  ON_NOTIFY(TVN_SELCHANGED, CSimplifyPage::kIdConfigurations, &CSimplifyPage::OnConfigurationChanged)
  ON_NOTIFY(TVN_KEYDOWN, CSimplifyPage::kIdConfigurations, &CSimplifyPage::OnConfigurationKey)
  ON_NOTIFY(TVN_BEGINLABELEDITW, CSimplifyPage::kIdConfigurations, &CSimplifyPage::OnBeginEdit)
  ON_NOTIFY(TVN_ENDLABELEDITW, CSimplifyPage::kIdConfigurations, &CSimplifyPage::OnEndEdit)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CSimplifyPage::CSimplifyPage(CMyPropertySheet* sheet) : CResizeDialog(IDD, sheet, 1), m_pSheet(sheet) {}

CSimplifyPage::~CSimplifyPage() { m_tipFont.DeleteObject(); }

// May return null, which callers test for. The cast gives both branches of the conditional a
// common base type.
CCvModelDoc* CSimplifyPage::Document() const {
  return m_pSheet->IsAssembly() ? m_pSheet->GetAssemblyDocument() : static_cast<CCvModelDoc*>(m_pSheet->GetPartDocument());
}

qmFeatureList* CSimplifyPage::List() const { return m_pSheet->GetCurrentList(); }

void CSimplifyPage::DoDataExchange(CDataExchange* pDX) {
  CResizeDialog::DoDataExchange(pDX);
  // Binding happens once, on the first exchange. Later exchanges find the combo attached and go
  // straight to the values, because a control that is already subclassed must not be attached
  // again.
  if (!m_cbFeatures.GetSafeHwnd()) {
    // The page's controls become the objects of the page and of the main window; the template's
    // progress bar is the window's.
    DDX_Control(pDX, kIdFeatures, m_cbFeatures);
    DDX_Control(pDX, kIdFactorSpin, m_spFactor);
    DDX_Control(pDX, kIdFactor, m_edFactor);
    DDX_Control(pDX, kIdConfigurations, m_tree);
    DDX_Control(pDX, CMyPropertySheet::kIdRun, m_pSheet->m_btnRun);
    DDX_Control(pDX, CMyPropertySheet::kIdStop, m_pSheet->m_btnStop);
    DDX_Control(pDX, CMyPropertySheet::kIdResultTree, m_pSheet->m_tree);
    if (CStatic* status = m_pSheet->m_pStatusLine) DDX_Control(pDX, CMyPropertySheet::kIdStatusText, *status);
    // Created only while the sheet has no progress bar yet. The pointer is stored in the sheet,
    // where other code of the sheet can reach it.
    if (!m_pSheet->m_pProgress && GetDlgItem(kIdProgress)) {
      m_pSheet->m_pProgress = new CProgressCtrl;
      DDX_Control(pDX, kIdProgress, *m_pSheet->m_pProgress);
    }
  }
  DDX_Check(pDX, kIdAllFound, m_nAllFound);
  DDX_Check(pDX, kIdNewConfiguration, m_nNewConfiguration);
  DDX_Check(pDX, kIdPerComponent, m_nPerComponent);
  // Bound directly to the sheet's member, which is why it is absent from the copies made below.
  DDX_Check(pDX, kIdUnsuppressChildren, m_pSheet->m_nUnsuppressChildren);
  // The radio group yields an index: 0 for by size, 1 for by volume. LoadSettings, OnBySize and
  // OnByVolume rely on these two values.
  DDX_Radio(pDX, kIdBySize, m_nSearchOption);
  DDX_Text(pDX, kIdConfigurationName, m_strNewName);
  m_edFactor.ExchangeValue(pDX, &m_dFactor);
  // Copies to the sheet are made only when reading from the controls. UpdateData(FALSE) leaves the
  // sheet's values as they were, so code that changes a member alone has not yet informed the
  // sheet.
  if (pDX->m_bSaveAndValidate) {
    m_pSheet->m_dSimplificationFactor = m_dFactor;
    m_pSheet->m_nSearchOption = m_nSearchOption;
    m_pSheet->SetConfigurationName(m_strNewName);
    m_pSheet->SetKeepMatedFeatures(m_nPerComponent);
    PublishChoices();
  }
}

BOOL CSimplifyPage::OnInitDialog() {
  qmrvnResourceScope scope;
  // The base call precedes the rest because the controls used below are attached through the data
  // exchange.
  CResizeDialog::OnInitDialog();
  m_edFactor.Init(m_dFactor, 0.0, 0, 1.0, 1, kRvnSimplifyMsgFactorRange, &m_spFactor, true, 0.1, -1, CString());
  for (int id : {1087, 654, 729, 730, 742, 739, 159, 738, 721}) Add(id, 0, 0, 1, 0);
  Add(655, 1, 0, 1, 0);
  for (int id : {684, 686, 658, 734, 735, 1030, 180, 183, 182}) Add(id, 0.5f, 0, 0.5f, 0);

  // Rows are added in kItemTexts order since PublishChoices passes a row's position on as its
  // category number.
  for (int item = 0; item < kItemCount; ++item) {
    m_cbFeatures.AddString(RvnText(kItemTexts[item]).GetString());
    m_cbFeatures.SetCheck(item, false);
  }
  m_cbFeatures.m_nAllIndex = 0;
  FitComboDropDownWidth(&m_cbFeatures);
  // Needs the filled combo, because saved choices are matched against its rows. It also has to
  // precede FillConfigurationTree: it reads the controls back into the members and would overwrite
  // the default name set there.
  LoadSettings();

  FillConfigurationTree();
  if (MyTreeCtrl* results = m_pSheet->GetResultTree(); results->GetSafeHwnd()) {
    results->SetBkColor(kPageColour);
    results->ResetTree();
  }
  if (m_pSheet->IsAssembly()) {
    // Changes just the member; the UpdateData(FALSE) further down carries it to the check box.
    m_nNewConfiguration = 0;
    RvnSimplifyEnable(this, kIdPerComponent, true);
    if (CWnd* box = GetDlgItem(kIdNewConfiguration))
      box->SetWindowText(RvnText(kRvnSimplifyStrAssemblyNewConfiguration).GetString());
  } else {
    RvnSimplifyEnable(this, kIdPerComponent, false);
  }

  m_tips.Create(this);
  m_tips.SetMaxTipWidth(kRvnSimplifyTipWidth);
  m_tips.AddTool(GetDlgItem(kIdUnsuppressChildren), kRvnSimplifyTipChildren);
  m_tips.AddTool(GetDlgItem(kIdFactor), kRvnSimplifyTipFactor);
  // A second tooltip window is needed because a font applies to a whole tooltip control, and the
  // size and volume tips use a different face from the others.
  m_tipsUnicode.Create(this);
  m_tipsUnicode.SetMaxTipWidth(kRvnSimplifyTipWidth);
  LOGFONT font{};
  if (CFont* own = GetFont()) own->GetLogFont(&font);
  const char* face = "Lucida Sans Unicode";
  // Widens the name one character at a time into the fixed array. The terminator is copied before
  // the loop breaks: 19 letters and spaces plus the zero fill 20 elements, and the array size
  // bounds the loop in any case.
  for (std::size_t i = 0; i < std::size(font.lfFaceName); ++i) {
    font.lfFaceName[i] = char16_t(face[i]);
    if (!face[i]) break;
  }
  // The tooltip control borrows the font handle and does not copy it, so the font is a member that
  // is deleted in the destructor and not a local.
  if (m_tipFont.CreateFontIndirect(&font)) m_tipsUnicode.SetFont(&m_tipFont);
  m_tipsUnicode.AddTool(GetDlgItem(kIdBySize), kRvnSimplifyTipBySize);
  m_tipsUnicode.AddTool(GetDlgItem(kIdByVolume), kRvnSimplifyTipByVolume);
  m_tips.Activate(TRUE);
  m_tipsUnicode.Activate(TRUE);
  UpdateData(FALSE);
  // Called explicitly because the exchange just above writes to the controls and therefore does
  // not publish.
  PublishChoices();
  // Nothing is listed yet: nothing to apply.
  for (UINT id : {kIdApply, kIdUnsuppressChildren}) RvnSimplifyEnable(this, id, false);
  // Sets the enabled state of the name field and the tree. It starts by reading the controls, so
  // it must follow UpdateData(FALSE), or the values set above would be lost.
  OnNewConfiguration();
  return TRUE;
}

void CSimplifyPage::LoadSettings() {
  qmrvnApp* app = GetRVNApp();
  qmrvnSettings* settings = app ? app->GetSettings() : nullptr;
  if (!settings) return;
  m_nSearchOption = settings->GetSearchOption();
  // The radio button is set before the handler runs, because OnBySize and OnByVolume read the
  // search option back from the controls. The handler then gives the combo its final rows before
  // the saved choices are matched.
  CheckRadioButton(kIdBySize, kIdByVolume, m_nSearchOption == 1 ? kIdByVolume : kIdBySize);
  if (m_nSearchOption == 1)
    OnByVolume();
  else
    OnBySize();
  CString saved;
  settings->GetValue(kRvnSimplifiedFeatures, saved);
  if (saved.IsEmpty()) {
    // With nothing saved, the entry that stands for all kinds is ticked.
    m_cbFeatures.SetCheck(0, true);
  } else {
    const int items = m_cbFeatures.GetCount();
    bool all = false;
    for (int item = 0; item < items; ++item) {
      CString text;
      m_cbFeatures.GetLBText(item, text);
      // The saved choices form one joined string, so a row counts as saved when its text occurs
      // somewhere in it. Empty row texts are excluded, as they would match anything.
      if (!text.IsEmpty() && saved.Find(text) >= 0) {
        m_cbFeatures.SetCheck(item, true);
        if (item == 0) all = true;
      }
    }
    // Done after the loop so that a saved first entry ticks the remaining rows too, whatever was
    // found for them individually.
    if (all) m_cbFeatures.CheckAll(true);
  }
  // Read last on purpose: the handler called above refreshes m_dFactor from the edit control and
  // would overwrite a value loaded earlier.
  m_dFactor = settings->GetSimplifyPageFactor();
}

// Writes the members as they stand, so the caller must have read the controls first, as OnDestroy
// does. Without an application or settings object nothing is stored.
void CSimplifyPage::SaveSettings() {
  qmrvnApp* app = GetRVNApp();
  qmrvnSettings* settings = app ? app->GetSettings() : nullptr;
  if (!settings) return;
  settings->SetValue(kRvnSimplifiedFeatures, GetFeaturesText());
  settings->SetValue(kRvnSimplificationFactor, m_dFactor);
  settings->SetValue(kRvnSearchOption, m_nSearchOption);
}

CString CSimplifyPage::GetFeaturesText() { return m_cbFeatures.GetSafeHwnd() ? m_cbFeatures.GetJoinedText() : CString(); }

void CSimplifyPage::PublishChoices() {
  if (!m_cbFeatures.GetSafeHwnd()) return;
  // Categories past the end of the combo are published as 0, which clears a choice whose row was
  // removed. With five rows left, item 5 fails the count test and is sent as unticked.
  for (int item = 0; item < kItemCount; ++item)
    m_pSheet->SetSimplifyCategoryData(item, item < m_cbFeatures.GetCount() && m_cbFeatures.GetCheck(item) ? 1 : 0);
}

BOOL CSimplifyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The sheet is asked first because the result tree belongs to it while being a child of this
  // page, so the tree's notifications arrive here.
  if (m_pSheet->OnNotify(wParam, lParam, result)) return TRUE;
  return CResizeDialog::OnNotify(wParam, lParam, result);
}

BOOL CSimplifyPage::PreTranslateMessage(MSG* msg) {
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(msg);
  if (m_tipsUnicode.GetSafeHwnd()) m_tipsUnicode.RelayEvent(msg);
  // Return and Escape both end a name's edit: the end reads the edit box.
  if (m_bEditing && msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    // FALSE ends the edit without cancelling it, so OnEndEdit runs and treats the typed text as a
    // rename for either key.
    m_tree.EndEditLabelNow(FALSE);
    // Swallowing the key keeps the dialog from also acting on it, where Return would press the
    // default button and Escape would cancel.
    return TRUE;
  }
  return CResizeDialog::PreTranslateMessage(msg);
}

void CSimplifyPage::OnCancel() { m_pSheet->OnCancel(); }

// ---- Choices -------------------------------------------------------------------------------------

void CSimplifyPage::OnBySize() {
  UpdateData(TRUE);
  // The revolves row is offered for the volume search alone. With six rows, 6 > 5 holds and row 5
  // goes; a repeated click then sees five rows and deletes nothing.
  if (m_nSearchOption == 0 && m_cbFeatures.GetCount() > int(kRvnSimplifyRevolvesItem)) {
    m_cbFeatures.SetCheck(int(kRvnSimplifyRevolvesItem), false);
    m_cbFeatures.DeleteString(kRvnSimplifyRevolvesItem);
  }
  FitComboDropDownWidth(&m_cbFeatures);
  PublishChoices();
}

void CSimplifyPage::OnByVolume() {
  UpdateData(TRUE);
  const CString revolves = RvnText(kItemTexts[kRvnSimplifyRevolvesItem]);
  // The exact search keeps a repeated click from adding the row twice. CB_ERR means it is absent,
  // and only then is it appended.
  if (m_nSearchOption == 1 && m_cbFeatures.FindStringExact(-1, revolves.GetString()) == CB_ERR) {
    const int item = m_cbFeatures.AddString(revolves.GetString());
    // The returning row takes the tick of the first entry, so a choice of all kinds covers it as
    // well.
    m_cbFeatures.SetCheck(item, m_cbFeatures.GetCheck(0));
  }
  FitComboDropDownWidth(&m_cbFeatures);
  PublishChoices();
}

void CSimplifyPage::OnAllFound() {
  UpdateData(TRUE);
  qmFeatureList* list = List();
  // Either the all-found box or at least one selected feature is enough to act on. With the box
  // ticked, the list is not consulted.
  const bool enable = m_nAllFound != 0 || (list && list->selected.GetSize() > 0);
  for (UINT id : {kIdApply, kIdUnsuppressChildren}) RvnSimplifyEnable(this, id, enable);
}

// The exchange stores the tick in the sheet's own member, so nothing else has to be passed on.
void CSimplifyPage::OnUnsuppressChildren() { UpdateData(TRUE); }

void CSimplifyPage::OnNewConfiguration() {
  if (GetSafeHwnd()) UpdateData(TRUE);
  // The two ways of naming a target exclude each other: a new configuration enables the name field
  // and locks the tree, an existing one does the reverse.
  const bool fresh = m_nNewConfiguration != 0;
  RvnSimplifyEnable(this, kIdConfigurationNameLabel, fresh);
  RvnSimplifyEnable(this, kIdConfigurationName, fresh);
  if (!fresh && m_tree.GetSafeHwnd()) {
    // Moving the selection normally reaches ShowConfiguration through the tree's notification. The
    // direct call two lines below covers a selection that did not land on the remembered row.
    if (m_hConfigurationItem) m_tree.SelectItem(m_hConfigurationItem);
    m_tree.SetFocus();
    if (m_tree.GetSelectedItem() != m_hConfigurationItem) ShowConfiguration(m_hConfigurationItem);
  }
  if (m_tree.GetSafeHwnd()) m_tree.EnableWindow(fresh ? FALSE : TRUE);
}

// Remembers which action the button's label promises. OnApply passes the opposite as its
// unsuppress argument, so a true state shows the suppress text and runs with unsuppress false.
void CSimplifyPage::SetApplyState(bool suppress) {
  m_bApplyState = suppress;
  if (CWnd* button = GetDlgItem(kIdApply))
    button->SetWindowText(RvnText(suppress ? kRvnSimplifyStrSuppress : kRvnSimplifyStrUnsuppress).GetString());
}

// ---- The configuration tree ---------------------------------------------------------------------

CString CSimplifyPage::UsableConfigurationName(CCvModelDoc* doc, const CString& typed) {
  // An empty result means the name cannot be used: blank, containing @ or /, or already taken in
  // the document. For example "  Lite " becomes "Lite", while "A/B" gives an empty string. Without
  // a document the taken-name test is skipped.
  CString name = typed;
  name.Trim();
  if (name.IsEmpty() || name.FindOneOf("@/") >= 0 || (doc && doc->IsConfigurationNameUsed(name))) return CString();
  return name;
}

CString CSimplifyPage::NextDefaultName(CCvModelDoc* doc) {
  const CString base = RvnText(kRvnSimplifyStrDefaultName);
  return doc ? doc->MakeUniqueConfigurationName(base) : base + "_1";
}

void CSimplifyPage::FillConfigurationTree() {
  if (!m_tree.GetSafeHwnd()) return;
  m_tree.SetBkColor(kPageColour);
  m_tree.DeleteAllItems();
  // Deleting the items invalidates their handles, so the remembered one is dropped at once; the
  // early returns below then leave null and not a stale handle.
  m_hConfigurationItem = nullptr;
  CCvModelDoc* doc = Document();
  m_strNewName = NextDefaultName(doc);
  IModelDoc2* model = doc ? doc->GetModelDoc2() : nullptr;
  if (!model) return;
  // The model is wanted only as proof that one is open. This getter's reference is released here,
  // while the pointer from GetModelDoc below is used without a release.
  model->Release();
  const CString active = doc->GetActiveConfigurationName();
  // The tree is rooted at the active configuration and shows only its descendants. If the lookup
  // by name fails, the root stays as a single row.
  HTREEITEM root = m_tree.InsertItem(active.GetString());
  m_tree.SelectItem(root);
  m_hConfigurationItem = root;
  IConfiguration* configuration = nullptr;
  if (IModelDoc* plain = doc->GetModelDoc()) plain->GetConfigurationByName(BstrArg(active), &configuration);
  if (configuration) {
    AddChildConfigurations(configuration, root);
    configuration->Release();
  }
  m_tree.Expand(root, TVE_EXPAND);
}

// Recurses depth first, so a child's whole subtree is in place before its sibling is added. The
// caller keeps ownership of the parent; the children received here are released here.
void CSimplifyPage::AddChildConfigurations(IConfiguration* parent, HTREEITEM item) {
  long count = 0;
  if (FAILED(parent->GetChildrenCount(&count)) || count <= 0) return;
  // Preset to null so that entries the host leaves unfilled are skipped in the loop instead of
  // being called through.
  std::vector<IConfiguration*> children(std::size_t(count), nullptr);
  parent->GetChildren(count, children.data());
  for (IConfiguration* child : children) {
    if (!child) continue;
    BSTR name = nullptr;
    child->GetName(&name);
    HTREEITEM added = m_tree.InsertItem(RvnSimplifyBstr(name).GetString(), item);
    AddChildConfigurations(child, added);
    child->Release();
    // Expansion comes after the insert because a tree item without children cannot be expanded.
    m_tree.Expand(item, TVE_EXPAND);
  }
}

CString CSimplifyPage::CaretName() const {
  HTREEITEM caret = m_tree.GetSafeHwnd() ? m_tree.GetSelectedItem() : nullptr;
  return caret ? m_tree.GetItemText(caret) : CString();
}

void CSimplifyPage::OnConfigurationChanged(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  ShowConfiguration(m_tree.GetSelectedItem());
}

// Re-reads the result rows for the given configuration: stores in each feature the configuration
// name to ask about, then shows its suppression as the row's tick. A null or deleted item, a
// missing list or a missing tree leaves everything unchanged.
void CSimplifyPage::ShowConfiguration(HTREEITEM item) {
  if (!item || !m_tree.IsItem(item)) return;
  const CString name = m_tree.GetItemText(item);
  qmFeatureList* list = List();
  MyTreeCtrl* results = m_pSheet->GetResultTree();
  if (!list || !results->GetSafeHwnd()) return;
  const bool assembly = m_pSheet->IsAssembly();
  auto* assemblyDoc = dynamic_cast<qmrvnCvAssemblyDoc*>(m_pSheet->GetAssemblyDocument());
  IConfiguration* configuration = nullptr;
  if (assembly && assemblyDoc)
    if (IModelDoc* plain = assemblyDoc->GetModelDoc()) plain->GetConfigurationByName(BstrArg(name), &configuration);
  IComponent2* root = nullptr;
  if (configuration) configuration->GetRootComponent3(VARIANT_TRUE, &root);
  // The rows' components as the chosen configuration's root reaches them, from one walk.
  std::unique_ptr<qmrvnComponentIndex> byPath;
  if (assembly && assemblyDoc && root) byPath = std::make_unique<qmrvnComponentIndex>(root);
  for (int n = 0;; ++n) {
    // A row's data is its index into the found list, and -1 marks the end of the rows. Data of 2,
    // 0, -1 visits found[2], then found[0], then stops; other values outside the list are skipped.
    const int index = int(results->GetItemDataAt(n));
    if (index == -1) break;
    if (index < 0 || index >= list->found.GetSize()) continue;
    modFeature* feature = list->found[index];
    if (!feature) continue;
    // The chosen name is the fallback. In an assembly it is replaced by the configuration the
    // component refers to, provided the component is found and reports a non-empty name.
    CString used = name;
    if (assembly && assemblyDoc) {
      // The component's configuration in the chosen assembly configuration: the component as
      // that configuration's root reaches it.
      const std::vector<CString>& components = assemblyDoc->ComponentNames();
      if (index < int(components.size())) {
        const CString& path = components[std::size_t(index)];
        // Without a root component no index was built, and the component is looked up by name in
        // the document instead.
        IComponent2* component = byPath ? byPath->Find(path) : assemblyDoc->FindComponentByName(path);
        if (component) {
          BSTR referenced = nullptr;
          component->GetReferencedConfiguration(&referenced);
          const CString text = RvnSimplifyBstr(referenced);
          if (!text.IsEmpty()) used = text;
          component->Release();
        }
      }
      // Taken by reference, so the assignment updates the document's own array, which runs
      // parallel to its component names.
      std::vector<CString>& configurations = assemblyDoc->ConfigurationNames();
      if (index < int(configurations.size())) configurations[std::size_t(index)] = used;
    }
    feature->configurationName = used;
    feature->toolText3 = used;
    // A feature without a reader stays false and its row is shown unticked.
    bool suppressed = false;
    if (feature->reader) feature->reader->IsSuppressed(&suppressed);
    results->SetCheckAt(n, suppressed);
  }
  if (root) root->Release();
  if (configuration) configuration->Release();
  // The ticks have just changed, and the button's label depends on them.
  if (list->found.GetSize() > 0) UpdateApplyButton();
}

void CSimplifyPage::OnConfigurationKey(NMHDR* hdr, LRESULT* result) {
  if (result) *result = 0;
  auto* key = reinterpret_cast<NMTVKEYDOWN*>(hdr);
  if (key && key->wVKey == VK_F2) {
    if (HTREEITEM caret = m_tree.GetSelectedItem()) m_tree.EditLabel(caret);
  }
}

void CSimplifyPage::OnBeginEdit(NMHDR* hdr, LRESULT* result) {
  auto* info = reinterpret_cast<NMTVDISPINFO*>(hdr);
  m_bEditing = true;
  // The old name is kept because OnEndEdit needs it to detect a change, to find the configuration
  // in the host and to update entries that still carry it.
  m_strOldName = info && info->item.hItem ? m_tree.GetItemText(info->item.hItem) : CString();
  if (result) *result = 0;
}

void CSimplifyPage::OnEndEdit(NMHDR* hdr, LRESULT* result) {
  // FALSE makes the tree discard its own label change. The new text is set further down, once the
  // host has accepted the rename.
  if (result) *result = FALSE;
  auto* info = reinterpret_cast<NMTVDISPINFO*>(hdr);
  HTREEITEM item = info ? info->item.hItem : nullptr;
  CString typed;
  // Read from the edit box because the notification carries no text when an edit is cancelled.
  if (CEdit* edit = m_tree.GetEditControl()) edit->GetWindowText(typed);
  typed.Trim();
  m_bEditing = false;
  // Case is ignored, so changing "Default" to "default" counts as no change and the host is not
  // asked.
  if (!item || typed.CompareNoCase(m_strOldName) == 0) return;
  CCvModelDoc* doc = Document();
  const CString name = UsableConfigurationName(doc, typed);
  IConfiguration* configuration = nullptr;
  if (!name.IsEmpty() && doc)
    if (IModelDoc* plain = doc->GetModelDoc()) plain->GetConfigurationByName(BstrArg(m_strOldName), &configuration);
  // Remains false for an unusable name as well as for a configuration that was not found, so those
  // cases share the message below with a refusal by the host.
  VARIANT_BOOL renamed = VARIANT_FALSE;
  if (configuration) {
    configuration->SetName(BstrArg(name), &renamed);
    configuration->Release();
  }
  if (renamed) {
    m_tree.SetItemText(item, name.GetString());
    // The candidates asked about the configuration by its old name: they follow it.
    if (qmFeatureList* list = List())
      for (modFeature* feature : list->found)
        if (feature && feature->configurationName.CompareNoCase(m_strOldName) == 0) {
          feature->configurationName = name;
          feature->toolText3 = name;
        }
    if (auto* assembly = dynamic_cast<qmrvnCvAssemblyDoc*>(m_pSheet->GetAssemblyDocument()))
      for (CString& used : assembly->ConfigurationNames())
        if (used.CompareNoCase(m_strOldName) == 0) used = name;
    return;
  }
  RvnSimplifyMessage(kRvnSimplifyMsgBadName, MB_OK | MB_ICONINFORMATION);
  // Reopens the edit on the same row, which still shows the old name, so OnBeginEdit records that
  // name again.
  m_tree.EditLabel(item);
}

// ---- Buttons that follow the result tree ---------------------------------------------------------

void CSimplifyPage::UpdateApplyButton() {
  qmFeatureList* list = List();
  int checked = 0, unchecked = 0;
  if (list) list->CountShownSuppressed(1, checked, unchecked);
  // Ticked rows are suppressed ones. With 3 ticked and 0 unticked the button offers to unsuppress;
  // with 0 and 3 it offers to suppress.
  if (checked > 0 && unchecked == 0) {
    RvnSimplifyEnable(this, kIdApply, true);
    RvnSimplifyEnable(this, kIdAllFound, true);
    SetApplyState(false);
  } else if (unchecked > 0 && checked == 0) {
    RvnSimplifyEnable(this, kIdApply, true);
    RvnSimplifyEnable(this, kIdAllFound, true);
    SetApplyState(true);
  } else {
    // For a mixed or empty result the label keeps its last action, and the button is usable only
    // with the all-found box ticked.
    RvnSimplifyEnable(this, kIdApply, RvnSimplifyChecked(this, kIdAllFound));
  }
  // Comes last so that it overrides the choices above: after a cancel, or with nothing found,
  // neither button can be used.
  if (!list || list->found.GetSize() == 0 || g_nRVNCancelled)
    for (UINT id : {kIdApply, kIdUnsuppressChildren}) RvnSimplifyEnable(this, id, false);
}

void CSimplifyPage::EnableControls(bool enable) {
  m_cbFeatures.EnableWindow(enable ? TRUE : FALSE);
  for (UINT id : kRvnSimplifyChoiceLabels) RvnSimplifyEnable(this, id, enable);
  for (UINT id : {kIdFactor, kIdFactorSpin, kIdNewConfiguration}) RvnSimplifyEnable(this, id, enable);
  if (m_pSheet->IsAssembly()) RvnSimplifyEnable(this, kIdPerComponent, enable);
  MyTreeCtrl* results = m_pSheet->GetResultTree();
  const int items = results->GetSafeHwnd() ? int(results->GetCount()) : 0;
  // Acting without a selection makes sense when several rows are listed and the all-found box is
  // ticked.
  const bool treeRule = items > 1 && RvnSimplifyChecked(this, kIdAllFound);
  bool b = enable;
  // After a cancel, with exactly one feature found, or with no row selected, the two buttons
  // follow the tree rule and not the argument. With 4 rows, none selected and the box clear, they
  // are disabled even when enable is true.
  if (g_nRVNCancelled || m_pSheet->GetFoundCount() == 1)
    b = treeRule;
  else if (results->GetSafeHwnd() && results->GetSelectedCount() == 0)
    b = treeRule;
  for (UINT id : {kIdApply, kIdUnsuppressChildren}) RvnSimplifyEnable(this, id, b);
  for (UINT id : {kIdBySize, kIdByVolume}) RvnSimplifyEnable(this, id, enable);
}

void CSimplifyPage::RestoreControls() {
  MyTreeCtrl* results = m_pSheet->GetResultTree();
  if (!results->GetSafeHwnd() || results->GetCount() == 0) return;
  RvnSimplifyEnable(this, kIdNewConfiguration, true);
  if (m_pSheet->IsAssembly()) RvnSimplifyEnable(this, kIdPerComponent, true);
  // Recomputes the name field and the tree from the check box, so the two cannot both be left
  // enabled.
  OnNewConfiguration();
}

// ---- Run, Stop, apply ----------------------------------------------------------------------------

void CSimplifyPage::OnRun() {
  m_pSheet->RunFeatureCommand();
  // The window may have been destroyed while the command ran, so it is tested before the tree is
  // touched.
  if (!GetSafeHwnd()) return;
  MyTreeCtrl* results = m_pSheet->GetResultTree();
  if (results->GetSafeHwnd()) {
    if (HTREEITEM root = results->GetRootItem()) results->SelectItem(root);
    results->SetFocus();
  }
}

void CSimplifyPage::OnStop() {
  m_pSheet->GetStopButton()->EnableWindow(FALSE);
  // Nothing is stopped here directly: a running loop has to notice the request at its next check.
  // The second flag outlives the run and is read by UpdateApplyButton and EnableControls.
  g_nRVNCancelRequested = 1;
  g_nRVNCancelled = 1;
}

void CSimplifyPage::OnApply() {
  UpdateData(TRUE);
  g_nRVNCancelled = 0;
  Apply(m_pSheet->IsAssembly(), !m_bApplyState, m_nAllFound != 0);
  if (!GetSafeHwnd()) return;
  if (qmFeatureList* list = List()) list->RebindFound();
  m_pSheet->GetResultTree()->Invalidate();
  m_pSheet->UpdateTreeDependentButtons(2);
}

// Reverses the locking done at the start of Apply. Apply calls it only after success, so a refused
// name or a cancelled question calls it before returning false.
void CSimplifyPage::AfterApply() {
  m_pSheet->GetStopButton()->EnableWindow(FALSE);
  m_pSheet->GetRunButton()->EnableWindow(TRUE);
  UpdateApplyButton();
  MyTreeCtrl* results = m_pSheet->GetResultTree();
  if (results->GetSafeHwnd()) {
    results->EnableWindow(TRUE);
    results->SetFocus();
  }
}

bool CSimplifyPage::Apply(bool isAssembly, bool unsuppress, bool allFound) {
  CMyPropertySheet::BusyScope guard(m_pSheet);
  // The plain handle is kept in a local because it can still be tested with IsWindow when the page
  // itself is gone.
  const HWND self = m_hWnd;
  const bool enable = RvnSimplifyChecked(this, kIdAllFound);
  for (UINT id : {kIdApply, kIdUnsuppressChildren}) RvnSimplifyEnable(this, id, enable);
  MyTreeCtrl* results = m_pSheet->GetResultTree();
  if (results->GetSafeHwnd()) results->EnableWindow(FALSE);
  m_pSheet->GetStopButton()->EnableWindow(TRUE);
  m_pSheet->GetRunButton()->EnableWindow(FALSE);
  if (qmFeatureList* list = List()) list->ClearFoundMarks(0);
  m_pSheet->Invalidate();
  UpdateData(TRUE);
  g_nRVNCancelled = 0;
  // Captured before the run so that the steps after it follow the choice the run started with.
  const bool fresh = m_nNewConfiguration != 0;
  const bool done = isAssembly ? AssemblyApply(unsuppress, allFound) : PartApply(unsuppress, allFound);
  // The run pumped messages: the page may be gone.
  if (!::IsWindow(self) || g_pRVNSheet != m_pSheet) return done;
  if (!done) return false;
  AfterApply();
  if (fresh) {
    CheckDlgButton(kIdNewConfiguration, BST_UNCHECKED);
    m_nNewConfiguration = 0;
    HTREEITEM parent = m_hConfigurationItem ? m_hConfigurationItem : TVI_ROOT;
    // Copied before m_strNewName is replaced by the next default name.
    CString made = m_strNewName;
    made.Trim();
    HTREEITEM item = m_tree.InsertItem(made.GetString(), parent);
    if (m_hConfigurationItem) m_tree.Expand(m_hConfigurationItem, TVE_EXPAND);
    // The remembered row moves along with the selection; otherwise OnNewConfiguration below would
    // select the parent row again.
    m_hConfigurationItem = item;
    m_tree.SelectItem(item);
    m_strNewName = NextDefaultName(Document());
    // The cleared check box and the next name must reach the controls before OnNewConfiguration,
    // which begins by reading them back.
    UpdateData(FALSE);
    OnNewConfiguration();
  }
  return true;
}

void CSimplifyPage::ShowCaretConfiguration() {
  CCvModelDoc* doc = Document();
  const CString caret = CaretName();
  // Activation is skipped when the selected row is already the active configuration, compared
  // without case, or when no row is selected.
  if (doc && !caret.IsEmpty() && caret.CompareNoCase(doc->GetActiveConfigurationName()) != 0)
    doc->ActivateConfiguration(caret);
  if (m_tree.GetSafeHwnd() && m_tree.GetSelectedItem()) m_hConfigurationItem = m_tree.GetSelectedItem();
}

bool CSimplifyPage::CreateConfiguration() {
  CCvModelDoc* doc = Document();
  const CString name = UsableConfigurationName(doc, m_strNewName);
  if (name.IsEmpty() || !doc) {
    RvnSimplifyMessage(kRvnSimplifyMsgBadName, MB_OK | MB_ICONINFORMATION);
    return false;
  }
  IConfiguration* made = nullptr;
  const int added =
      doc->AddConfiguration(name, CString(), CString(), kRvnSimplifyConfigurationOptions, &made, doc->GetActiveConfigurationName(), CString());
  if (made) made->Release();
  // Stores the trimmed name, so the row that Apply adds to the tree matches the name given to the
  // document. Results other than 1 count as failure and leave the typed text alone.
  if (added == 1) m_strNewName = name;
  return added == 1;
}

bool CSimplifyPage::PartApply(bool unsuppress, bool allFound) {
  qmFeatureList* list = List();
  // A count of zero means nothing would change, which is reported as success without touching the
  // document.
  if (!list || list->CountSuppressed(allFound ? 2 : 1, unsuppress) == 0) return true;
  const bool fresh = m_nNewConfiguration != 0;
  if (!fresh) {
    // The answer does not stop the apply.
    if (qmrvnCvPartDoc* part = m_pSheet->GetPartDocument())
      part->ConfirmDocumentOption(RvnText(kRvnSimplifyMsgConfirmDisplayData));
  } else if (!CreateConfiguration()) {
    AfterApply();
    if (CWnd* name = GetDlgItem(kIdConfigurationName)) name->SetFocus();
    return false;
  }
  // The target configuration has to be active before the suppression below. For a new one,
  // CreateConfiguration has already run at this point.
  if (!fresh) ShowCaretConfiguration();
  list->SelectFeatures(allFound, !unsuppress);
  list->SetSuppression(!unsuppress, allFound);
  if (GetSafeHwnd()) UpdateData(FALSE);
  return true;
}

bool CSimplifyPage::AssemblyApply(bool unsuppress, bool allFound) {
  auto* doc = dynamic_cast<qmrvnCvAssemblyDoc*>(m_pSheet->GetAssemblyDocument());
  qmFeatureList* list = List();
  // A missing document or list leaves nothing to do and counts as success.
  if (!doc || !list) return true;
  IAssemblyDoc* assembly = nullptr;
  if (IModelDoc* plain = doc->GetModelDoc())
    plain->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(&assembly));
  if (assembly && !unsuppress) {
    // The host is asked once about the assembly's lightweight components before a suppression.
    long lightweight = 0;
    assembly->GetLightWeightComponentCount(&lightweight);
  }
  if (assembly) assembly->Release();
  const bool fresh = m_nNewConfiguration != 0;
  const HWND self = m_hWnd;
  if (fresh) {
    const int concerned = allFound ? list->found.GetSize() : list->selected.GetSize();
    bool prepare = true;
    if (AsksBeforeLargeChange(concerned)) {
      // Cancel gives up the whole apply, No skips preparing the components but still adds the
      // configuration, and Yes does both.
      const int answer = RvnSimplifyMessage(kRvnSimplifyMsgLargeChange, MB_ICONINFORMATION | MB_YESNOCANCEL, "Check");
      if (answer == IDCANCEL) {
        AfterApply();
        return false;
      }
      prepare = answer != IDNO;
    }
    if (prepare) {
      const CString warning = RvnText(kRvnSimplifyMsgComponentConfiguration);
      for (const CString& name : doc->CandidateComponents()) {
        IComponent2* component = doc->FindComponentByName(name);
        if (component) {
          BSTR referenced = nullptr;
          component->GetReferencedConfiguration(&referenced);
          doc->ApplyComponentConfiguration(component, RvnSimplifyBstr(referenced), warning);
          component->Release();
        }
        m_pSheet->Invalidate();
        // Messages are pumped after each component so that Stop and repainting work. Either a
        // cancel or a destroyed page ends the run before the configuration is added.
        if (PumpMessagesAndCheckCancel() == 1 || !::IsWindow(self)) return false;
      }
    }
    // AddSimplifiedConfiguration takes no name, so the sheet is given the current one first.
    m_pSheet->SetConfigurationName(m_strNewName);
    if (!doc->AddSimplifiedConfiguration()) {
      AfterApply();
      if (CWnd* name = GetDlgItem(kIdConfigurationName)) name->SetFocus();
      return false;
    }
    CString made = m_strNewName;
    made.Trim();
    m_strNewName = made;
    doc->ComponentInfo().clear();
    list->PrepareComponentConfigurations(!unsuppress, allFound);
  } else {
    // Activated first, because the configuration a component refers to can differ between assembly
    // configurations; the names are then read afresh.
    ShowCaretConfiguration();
    const CString caret = CaretName();
    IConfiguration* configuration = nullptr;
    if (IModelDoc* plain = doc->GetModelDoc()) plain->GetConfigurationByName(BstrArg(caret), &configuration);
    std::vector<CString>& configurations = doc->ConfigurationNames();
    const std::vector<CString>& components = doc->ComponentNames();
    // Stops at the shorter of the two parallel arrays: with 5 components and 4 configuration
    // names, indexes 0 to 3 are refreshed.
    for (std::size_t i = 0; i < components.size() && i < configurations.size(); ++i) {
      CString used = caret;
      if (IComponent2* component = doc->FindComponentByName(components[i])) {
        BSTR referenced = nullptr;
        component->GetReferencedConfiguration(&referenced);
        const CString text = RvnSimplifyBstr(referenced);
        if (!text.IsEmpty()) used = text;
        component->Release();
      }
      configurations[i] = used;
    }
    if (configuration) configuration->Release();
  }
  // The rows shown suppressed before the change.
  MyTreeCtrl* results = m_pSheet->GetResultTree();
  // Counted before the suppression changes, since afterwards the ticks may no longer show the
  // earlier state.
  int kept = 0;
  for (int n = 0; n < list->found.GetSize() && results->GetSafeHwnd(); ++n)
    if (results->IsCheckedAt(n)) ++kept;
  // The accessor returns a reference, so this stores the count in the document.
  doc->SuppressionKeptCount() = kept;
  list->SelectFeatures(allFound, !unsuppress);
  list->SetSuppression(!unsuppress, allFound);
  // The page may have been closed during the suppression, so the handle is tested before the
  // members are used again.
  if (!::IsWindow(self)) return false;
  doc->UpdateActiveViewDisplay();
  UpdateData(FALSE);
  return true;
}

void CSimplifyPage::OnDestroy() {
  // The child controls still exist at this point, so the last input can be read and then saved
  // before the base class finishes the teardown.
  UpdateData(TRUE);
  SaveSettings();
  CResizeDialog::OnDestroy();
}
