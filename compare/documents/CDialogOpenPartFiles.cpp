/*
 * Runs the launcher dialog of the comparison tools. The user picks two open documents, browses for
 * files or takes two vault versions of one file, and ticks what to compare. Choosing a document or
 * an option ends in UpdateComparisonOptions, which turns the codes per comparison and side, the
 * check boxes and the chosen documents into enabled controls and open sections. OK fetches the
 * versions if asked, then RunDocumentComparison runs the ticked comparisons one after the other
 * and collects their outcomes in one qmprxComparison. Open documents are blocked while the
 * launcher waits and unblocked for the run.
 */
#include "compare/documents/CDialogOpenPartFiles.h"

#include "compare/documents/CParolexCtrl.h"
#include "compare/documents/CompOptionsDlg.h"
#include "compare/documents/TextLookup.h"
#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/documents/qmprxVaultClient.h"
#include "compare/features/CSRVOpenPartFilesDlg.h"
#include "compare/features/qmsrvApp.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CNVTDialogOpenPartFiles.h"
#include "coordination/qmcvAdminInterface.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/BstrArg.h"
#include "framework/CCvModelDoc.h"
#include "framework/CCvPreferenceToggle.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "framework/CvToolApp.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/win/Files.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/UserAgent.h"
#include "platform/outside/tabrino/Tabrino.h"
#include "ui/ResourceStrings.h"

namespace {

// The one launcher whose hooks are installed.
CDialogOpenPartFiles* g_pLauncher = nullptr;
// Both handles belong to g_pLauncher and are cleared together with it in RemoveHooks. The hook
// procedures are static, so the keyboard hook reaches the dialog through that pointer.
HHOOK g_getMessageHook = nullptr;
HHOOK g_keyboardHook = nullptr;

constexpr long kToggleOpenOption = 25;
// UpdateComparisonOptions also reads the two ids after this one, 13 for geometry and 14 for the
// BOM, so the three texts must stay consecutive and in this order.
constexpr int kStringFeatures = 12;
constexpr int kStringNotApplying = 183;
constexpr int kStringAssemblyConfigurations = 4;
constexpr int kStringActiveConfiguration = 5;
constexpr int kStringFilter = 348;
constexpr int kStringSameConfiguration = 665;
constexpr int kStringNoDifferences = 1036;
constexpr int kStringPropertiesCaption = 438;
constexpr int kStringFeaturesCaption = 2989;
constexpr int kStringFewVersions = 2984;
constexpr int kStringFewToCompare = 2985;
constexpr int kStringSameVersions = 2986;
constexpr int kStringNotInVault = 2987;
constexpr int kStringFetchFailed = 2994;

const char* const kVersion1Label = "Version 1:";
const char* const kVersion2Label = "Version 2:";

// Copies the text and frees the BSTR, so the caller must neither use nor free it afterwards.
CString Take(BSTR text) {
  CString out(halvory::com::ToString(text).c_str());
  SysFreeString(text);
  return out;
}

// Each open host document, in the host's order (one reference each, the caller's).
std::vector<IModelDoc*> HostDocuments() {
  std::vector<IModelDoc*> docs;
  ICorvane* host = g_pPRXApp ? g_pPRXApp->GetCorvaneApp() : nullptr;
  IEnumDocuments2* documents = nullptr;
  // Without an application, a host or an enumerator the list stays empty, so the blocking loops
  // simply do nothing.
  if (!host || FAILED(host->EnumDocuments2(&documents)) || !documents) return docs;
  IModelDoc* doc = nullptr;
  ULONG fetched = 0;
  while (documents->Next(1, &doc, &fetched) == S_OK && fetched == 1 && doc) docs.push_back(doc);
  documents->Release();
  return docs;
}

// Null counts as no assembly, so a side without a document can be passed as it is.
bool IsAssembly(qmprxDoc* doc) { return doc && doc->GetKind() == qmprxDoc::kAssembly; }

}  // namespace

// The text and the icon of an option share one handler, which flips the option's check box. The
// tool bar commands have update handlers as well, which the bars call from OnUpdateCmdUI to enable
// or grey their buttons.
BEGIN_MESSAGE_MAP(CDialogOpenPartFiles, CResizeDialog)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_BROWSE_PART1, &CDialogOpenPartFiles::OnBrowsePart1)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_BROWSE_PART2, &CDialogOpenPartFiles::OnBrowsePart2)
  ON_CBN_SELCHANGE(CDialogOpenPartFiles::IDC_PART1, &CDialogOpenPartFiles::OnSelchangeComboPart1)
  ON_CBN_SELCHANGE(CDialogOpenPartFiles::IDC_PART2, &CDialogOpenPartFiles::OnSelchangeComboPart2)
  ON_CBN_EDITCHANGE(CDialogOpenPartFiles::IDC_PART1, &CDialogOpenPartFiles::OnEditchangeComboPart1)
  ON_CBN_EDITCHANGE(CDialogOpenPartFiles::IDC_PART2, &CDialogOpenPartFiles::OnEditchangeComboPart2)
  ON_CBN_SELCHANGE(CDialogOpenPartFiles::IDC_VERSION1, &CDialogOpenPartFiles::OnSelchangeVersion1)
  ON_CBN_SELCHANGE(CDialogOpenPartFiles::IDC_VERSION2, &CDialogOpenPartFiles::OnSelchangeVersion2)
  ON_CBN_SELCHANGE(CDialogOpenPartFiles::IDC_CONFIG1, &CDialogOpenPartFiles::OnSelchangeConfig1)
  ON_CBN_SELCHANGE(CDialogOpenPartFiles::IDC_CONFIG2, &CDialogOpenPartFiles::OnSelchangeConfig2)
  ON_CBN_SELCHANGE(CDialogOpenPartFiles::IDC_BOM1, &CDialogOpenPartFiles::OnSelchangeBom1)
  ON_CBN_SELCHANGE(CDialogOpenPartFiles::IDC_BOM2, &CDialogOpenPartFiles::OnSelchangeBom2)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_COMPARE_VERSIONS, &CDialogOpenPartFiles::OnCompareVersions)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_MODE_LABELS, &CDialogOpenPartFiles::OnModeLabels)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_MODE_VERSIONS, &CDialogOpenPartFiles::OnModeVersions)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_PROPERTIES, &CDialogOpenPartFiles::OnProperties)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_FEATURES, &CDialogOpenPartFiles::OnFeatures)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_GEOMETRY, &CDialogOpenPartFiles::OnGeometry)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_BOM, &CDialogOpenPartFiles::OnBom)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_PROPERTIES_TEXT, &CDialogOpenPartFiles::OnToggleProperties)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_PROPERTIES_ICON, &CDialogOpenPartFiles::OnToggleProperties)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_FEATURES_TEXT, &CDialogOpenPartFiles::OnToggleFeatures)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_FEATURES_ICON, &CDialogOpenPartFiles::OnToggleFeatures)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_GEOMETRY_TEXT, &CDialogOpenPartFiles::OnToggleGeometry)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_GEOMETRY_ICON, &CDialogOpenPartFiles::OnToggleGeometry)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_BOM_TEXT, &CDialogOpenPartFiles::OnToggleBom)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_BOM_ICON, &CDialogOpenPartFiles::OnToggleBom)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_USE_CONFIGURATIONS, &CDialogOpenPartFiles::OnUseConfigurations)
  ON_COMMAND(CDialogOpenPartFiles::IDC_OPTIONS, &CDialogOpenPartFiles::OnButtonOptionInfiledlg)
  ON_COMMAND(CDialogOpenPartFiles::IDC_SHOW_RESULTS, &CDialogOpenPartFiles::OnShowResults)
  ON_BN_CLICKED(CDialogOpenPartFiles::IDC_HELP_BUTTON, &CDialogOpenPartFiles::OnHelp)
  ON_UPDATE_COMMAND_UI(CDialogOpenPartFiles::IDC_SHOW_RESULTS, &CDialogOpenPartFiles::OnUpdateShowResults)
  ON_UPDATE_COMMAND_UI(CDialogOpenPartFiles::IDC_OPTIONS, &CDialogOpenPartFiles::OnUpdateOptions)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CDialogOpenPartFiles::CDialogOpenPartFiles(CWnd* parent, long toolType)
    : CResizeDialog(IDD, parent, 1), m_nToolType(toolType) {
  // Tool types 0, 1, 2 and 8 tick a single comparison, other values tick all four. The flags reach
  // the check boxes with UpdateData(FALSE) in OnInitDialog, which also closes the sections of
  // options that are not ticked.
  switch (toolType) {
    case 0: m_bProperties = 1; break;
    case 1: m_bFeatures = 1; break;
    case 2: m_bGeometry = 1; break;
    case 8: m_bBom = 1; break;
    default: m_bProperties = m_bFeatures = m_bGeometry = m_bBom = 1; break;
  }
  MakeToolApplications();
}

// OnCancel may have removed the hooks and dropped the vault already; both steps then find nothing
// to do. The tool applications, however, last until here.
CDialogOpenPartFiles::~CDialogOpenPartFiles() {
  RemoveHooks();
  EndToolApplications();
  if (m_pVault) {
    m_pVault->Disconnect();
    delete m_pVault;
    m_pVault = nullptr;
  }
}

// ---- The other tools' applications -------------------------------------------------------------

void CDialogOpenPartFiles::MakeToolApplications() {
  ICorvane* host = g_pPRXApp ? g_pPRXApp->GetCorvaneApp() : nullptr;
  CWnd* control = g_pPRXApp ? g_pPRXApp->GetCtrlWnd() : nullptr;
  // A tool's start takes the framework's application and the message map for its own: both
  // are this control's again afterwards.
  CCvApp* toolApp = GetToolApp();
  qmMessageMap* messages = g_pSRVMsgMap;
  // An application that is already running is only given this control's window as its parent. One
  // made here also sets its m_bMade flag, and that flag is what lets EndToolApplications end it.
  if (!GetSRVApp() && host) {
    auto* app = new qmsrvApp;
    if (app->Init(host)) {
      m_bMadeFeatureApp = true;
      app->SetParentWnd(control);
      if (qmcvAdminInterface* admin = app->GetQMAdmin()) admin->SkipPlayBack(kFeatureToolId, host);
    } else {
      // A failed start is ended on the spot and its flag stays false, so EndToolApplications does
      // not end it a second time.
      app->Terminate();
    }
  } else if (qmsrvApp* app = GetSRVApp()) {
    app->SetParentWnd(control);
  }
  if (!m_pTheApp && host) {
    // The tool's start finds its application through its global.
    m_pTheApp = new CAddInApp(host);
    CAddInApp* app = m_pTheApp;
    if (app->Start()) {
      m_bMadeGeometryApp = true;
      app->SetParentWnd(control);
      if (qmcvAdminInterface* admin = app->GetQMAdmin()) admin->SkipPlayBack(kGeometryToolId, host);
    } else {
      app->OnAppExitNotify();
    }
  } else if (m_pTheApp) {
    m_pTheApp->SetParentWnd(control);
  }
  if (!g_pBOMApp && host) {
    auto* app = new CqmTabrinoApp(nullptr);
    // The global is set before Init runs and cleared again when Init fails, so the tests of
    // g_pBOMApp further down do not meet an application that never started.
    g_pBOMApp = app;
    if (app->Init(host)) {
      m_bMadeBomApp = true;
      app->SetParentWnd(control);
      if (qmcvAdminInterface* admin = app->GetQMAdmin()) admin->SkipPlayBack(kBomToolId, host);
    } else {
      app->OnAppDestroyNotify();
      g_pBOMApp = nullptr;
    }
  } else if (g_pBOMApp) {
    g_pBOMApp->SetParentWnd(control);
  }
  // Restored once, after all three starts, because each of them may have replaced the application
  // and the message map.
  SetToolApp(toolApp);
  g_pSRVMsgMap = messages;
  if (g_pBOMApp) {
    // The launcher owns this dialog and the application only gets a pointer to it. Without a BOM
    // application m_pSelections is not made here, which is why the BOM handlers test it first.
    m_pSelections = new CSelectionsDlg(nullptr);
    g_pBOMApp->SetSelectionsDlg(m_pSelections);
  }
}

void CDialogOpenPartFiles::EndToolApplications() {
  // Only the applications this launcher made end here: one another holder made is that
  // holder's to end.
  CCvApp* toolApp = GetToolApp();
  qmMessageMap* messages = g_pSRVMsgMap;
  if (m_bMadeFeatureApp) {
    if (qmsrvApp* app = GetSRVApp()) app->OnAppDestroyNotify();
    m_bMadeFeatureApp = false;
  }
  if (m_bMadeGeometryApp) {
    if (m_pTheApp) m_pTheApp->OnAppExitNotify();
    m_bMadeGeometryApp = false;
  }
  // Has to happen before the BOM application ends below, while g_pBOMApp can still be asked. The
  // application's pointer is cleared only if it is still this launcher's dialog, so another
  // holder's dialog stays in place.
  if (m_pSelections) {
    if (g_pBOMApp && g_pBOMApp->GetSelectionsDlg() == m_pSelections) g_pBOMApp->SetSelectionsDlg(nullptr);
    delete m_pSelections;
    m_pSelections = nullptr;
  }
  if (m_bMadeBomApp) {
    if (g_pBOMApp) g_pBOMApp->OnAppDestroyNotify();
    g_pBOMApp = nullptr;
    m_bMadeBomApp = false;
  }
  // The current application is replaced only when ending the tools has changed it and this
  // control's own application still exists.
  if (toolApp != GetToolApp() && g_pPRXApp) SetToolApp(g_pPRXApp);
  // The control's own message map is preferred; the one saved on entry serves when there is none.
  if (g_pPRXMsgMap) g_pSRVMsgMap = g_pPRXMsgMap;
  else g_pSRVMsgMap = messages;
}

// ---- Initialisation --------------------------------------------------------------------------

BOOL CDialogOpenPartFiles::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  for (int id : {IDC_PART1, IDC_PART2, IDC_VERSION1, IDC_VERSION2, IDC_CONFIG1, IDC_CONFIG2, IDC_BOM1, IDC_BOM2,
                 IDC_BOM_CHOICE})
    Add(id, 0, 0, 1, 0);
  Add(IDC_BROWSE_PART1, 1, 0, 1, 0);
  Add(IDC_BROWSE_PART2, 1, 0, 1, 0);
  Add(IDOK, 0.5f, 0, 0.5f, 0);

  // If this launcher has hooks installed already, they are removed before the two handles are
  // overwritten, since a lost handle could not be unhooked any more.
  RemoveHooks();
  g_pLauncher = this;
  // With a null module and the current thread's id, both hooks see the messages of this thread
  // alone.
  g_getMessageHook = SetWindowsHookEx(WH_GETMESSAGE, &CDialogOpenPartFiles::GetMessageHook, nullptr, GetCurrentThreadId());
  g_keyboardHook = SetWindowsHookEx(WH_KEYBOARD, &CDialogOpenPartFiles::KeyboardHook, nullptr, GetCurrentThreadId());
  // Lets keyboard navigation in an enclosing window step into this dialog's controls.
  ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  {
    CResHandleScope resources;
    for (int i = 0; i < 4; ++i) {
      // Four consecutive icon ids go to four consecutive controls from IDC_PROPERTIES_ICON on, so
      // both runs of ids must keep the same order.
      const UINT id = kFirstIcon + UINT(i);
      m_icons[i] = LoadIcon(AfxFindResourceHandle(id, ResourceKind::Icon), id);
      if (auto* icon = dynamic_cast<CStatic*>(GetDlgItem(IDC_PROPERTIES_ICON + i))) icon->SetIcon(m_icons[i]);
    }
    if (!m_leftBar.CreateEx(this) || !m_leftBar.LoadAlphaToolBar(kLeftToolBar)) return TRUE;
    m_leftBar.GetToolBarCtrl().HideButton(IDC_SAVE_REPORT);
    if (!m_rightBar.CreateEx(this) || !m_rightBar.LoadAlphaToolBar(kRightToolBar)) return TRUE;
    m_rightBar.GetToolBarCtrl().HideButton(IDC_OPTIONS);
    m_rightBar.GetToolBarCtrl().HideButton(IDC_SAVE_REPORT);
    m_bResultsShown = false;
  }

  // IDC_COMPARE_VERSIONS ends the properties section and is also the header of a section of its
  // own that follows. Closing the properties therefore does not hide the version controls;
  // OnProperties closes that second section first.
  m_sections.m_sectionEnds = {{IDC_PROPERTIES, IDC_COMPARE_VERSIONS},
                              {IDC_COMPARE_VERSIONS, IDC_VERSION2},
                              {IDC_GEOMETRY, IDC_CONFIG2},
                              {IDC_BOM, IDC_BOM_CHOICE}};
  m_sections.m_keptControls = {
      {IDC_PROPERTIES, IDC_PROPERTIES_TEXT}, {IDC_GEOMETRY, IDC_GEOMETRY_TEXT}, {IDC_BOM, IDC_BOM_TEXT}};
  // These states must match what is on screen now, because ShowSection does nothing when a section
  // already has the wanted state. The calls that follow close what is not needed.
  m_sections.m_openStates = {
      {IDC_PROPERTIES, true}, {IDC_COMPARE_VERSIONS, true}, {IDC_GEOMETRY, true}, {IDC_BOM, true}};
  m_sections.ShowSection(IDC_COMPARE_VERSIONS, false);

  m_pVault = new qmprxVaultClient;
  // The client is kept only when the connection succeeds. From then on a null m_pVault means that
  // there is no vault: the version controls are hidden here and the properties section stays
  // closed.
  const bool vault = m_pVault->Connect() == 1;
  // Stays disabled until EnoughVersionsRead has found at least two versions of the first document.
  EnableCommand(IDC_COMPARE_VERSIONS, false);
  if (!vault) {
    for (int id : {int(IDC_MODE_LABELS), int(IDC_MODE_VERSIONS), int(IDC_COMPARE_VERSIONS), -1})
      if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
    m_pVault->Disconnect();
    delete m_pVault;
    m_pVault = nullptr;
    m_sections.ShowSection(IDC_PROPERTIES, false);
  } else if (!m_bProperties) {
    m_sections.ShowSection(IDC_PROPERTIES, false);
  }
  m_sections.ShowSection(IDC_GEOMETRY, m_bGeometry != 0);
  m_sections.ShowSection(IDC_BOM, m_bBom != 0);

  EnableCommand(IDOK, false);
  RefreshDocumentCombos();
  for (int id : {IDC_PART1, IDC_PART2, IDC_CONFIG1, IDC_CONFIG2}) CSRVOpenPartFilesDlg::ResizeComboDropDown(this, id);
  ClearConfigurationControls();

  BlockAllOpenDocuments();
  if (m_toolTips.Create(this)) {
    for (int id : {IDCANCEL, int(IDC_HELP_BUTTON), int(IDC_PART1), int(IDC_PART2)})
      if (CWnd* control = GetDlgItem(id)) m_toolTips.AddTool(control, GetToolTipText(id));
    m_toolTips.Activate(TRUE);
  }
  // Brings the flags chosen in the constructor to the check boxes. Handlers start with
  // UpdateData(TRUE), so without this the first click would read the template's ticks over them.
  UpdateData(FALSE);
  UpdateComparisonOptions();
  if (CWnd* first = GetDlgItem(IDC_PART1)) first->SetFocus();
  // FALSE tells the dialog manager that the focus has been set here and must not be moved to the
  // first control.
  return FALSE;
}

void CDialogOpenPartFiles::DoDataExchange(CDataExchange* pDX) {
  CResizeDialog::DoDataExchange(pDX);
  DDX_CBString(pDX, IDC_PART1, m_strTitle1);
  DDX_CBString(pDX, IDC_PART2, m_strTitle2);
  DDX_Check(pDX, IDC_COMPARE_VERSIONS, m_bCompareVersions);
  DDX_CBString(pDX, IDC_VERSION1, m_strVersion1);
  DDX_CBString(pDX, IDC_VERSION2, m_strVersion2);
  DDX_Check(pDX, IDC_PROPERTIES, m_bProperties);
  DDX_Check(pDX, IDC_GEOMETRY, m_bGeometry);
  DDX_Check(pDX, IDC_FEATURES, m_bFeatures);
  DDX_Check(pDX, IDC_BOM, m_bBom);
  DDX_Check(pDX, IDC_USE_CONFIGURATIONS, m_bUseConfigurations);
  // DDX_CBString has just selected by the beginning of the title, which may be another document's
  // entry, so on the way to the controls both combos are set again by document.
  if (!pDX->m_bSaveAndValidate) {
    ShowDocumentChoice(0);
    ShowDocumentChoice(1);
  }
}

CString CDialogOpenPartFiles::GetToolTipText(int id) {
  CResHandleScope resources;
  switch (id) {
    case IDCANCEL: return LoadResString(8);
    case IDC_HELP_BUTTON:
    case IDC_SHOW_RESULTS:
    case IDC_SAVE_REPORT:
    // The ids of these commands are also the ids of their tip texts.
    case IDC_OPTIONS: return LoadResString(id);
    case IDC_PART1: return LoadResString(419);
    case IDC_PART2: return LoadResString(420);
    default: return CString();
  }
}

// ---- Small helpers --------------------------------------------------------------------------

CComboBox* CDialogOpenPartFiles::Combo(int id) { return dynamic_cast<CComboBox*>(GetDlgItem(id)); }

void CDialogOpenPartFiles::EnableCommand(int id, bool enable) {
  if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable ? TRUE : FALSE);
}

void CDialogOpenPartFiles::Expand(int header, bool open) { m_sections.ShowSection(header, open); }

// Answers a reference, so a caller can write the flag as well as read it. An id other than the
// three named here gives the properties flag.
int& CDialogOpenPartFiles::OptionFlag(int checkId) {
  switch (checkId) {
    case IDC_FEATURES: return m_bFeatures;
    case IDC_GEOMETRY: return m_bGeometry;
    case IDC_BOM: return m_bBom;
    default: return m_bProperties;
  }
}

// The cast only lets this const reader share OptionFlag; nothing is written through it.
bool CDialogOpenPartFiles::GetOption(int checkId) const {
  return const_cast<CDialogOpenPartFiles*>(this)->OptionFlag(checkId) != 0;
}

void CDialogOpenPartFiles::ShowWarning(const CString& text) {
  // Callers may pass a text that turned out empty, and no box appears for it.
  if (text.IsEmpty()) return;
  CResHandleScope resources;
  MessageBox(text, LoadResString(kCaption), MB_OK | MB_ICONWARNING);
}

// OnBrowse switches these off while the file dialog and the opening run, so that neither side can
// be changed in the meantime.
void CDialogOpenPartFiles::EnableControls(bool enable) {
  for (int id : {int(IDC_BROWSE_PART1), int(IDC_BROWSE_PART2), int(IDC_PART1), int(IDC_PART2), int(IDC_LABEL_PART1),
                 int(IDC_LABEL_PART2)})
    EnableCommand(id, enable);
}

// ---- Blocking --------------------------------------------------------------------------------

void CDialogOpenPartFiles::UnBlockAllOpenDocuments() {
  for (IModelDoc* doc : HostDocuments()) {
    // Starts at 0, which means nothing to reset, so a document whose state cannot be read is left
    // alone.
    long state = 0;
    doc->GetBlockingState(&state);
    if (state != 0) doc->ResetBlockingState();
    doc->Release();
  }
}

void CDialogOpenPartFiles::BlockAllOpenDocuments() {
  for (IModelDoc* doc : HostDocuments()) {
    // Starts at 1 for the opposite test: a document whose state cannot be read is not blocked, and
    // one that already has a blocking state keeps it.
    long state = 1;
    doc->GetBlockingState(&state);
    if (state == 0) doc->SetBlockingState(3);
    doc->Release();
  }
}

// ---- Documents ---------------------------------------------------------------------------------

// Every open document has its entry, shown by its title; documents of one title (in different
// folders) are told apart by their folders.
CString CDialogOpenPartFiles::DocumentLabel(CCvModelDoc* wrapper) const {
  if (!wrapper) return CString();
  const CString title = wrapper->GetTitle();
  const CString path = wrapper->GetPathName();
  // A document without a path has no folder to show, so it keeps its bare title even when another
  // document shares it.
  if (path.IsEmpty()) return title;
  // The label depends on which other documents are listed: it gains the folder when a second
  // document of the same title appears and loses it when that one goes. Labels are therefore no
  // lasting key to a document.
  for (CCvModelDoc* other : m_documents)
    if (other != wrapper && other->GetTitle().CompareNoCase(title) == 0)
      return title + " (" + CPathSplitter(path).GetFolderWithoutSeparator() + ")";
  return title;
}

// RunDocumentComparison passes the title it already has as the fallback, so that title survives
// when there is no document to ask.
CString CDialogOpenPartFiles::ChosenLabel(const qmprxDoc* doc, const CString& otherwise) const {
  return doc && doc->GetWrapper() ? DocumentLabel(doc->GetWrapper()) : otherwise;
}

void CDialogOpenPartFiles::PopulateDocumentCombo(int id) {
  CComboBox* box = Combo(id);
  if (!box) return;
  box->ResetContent();
  for (CCvModelDoc* wrapper : m_documents) {
    // AddString answers the place the entry really got, which in a sorted box need not be the
    // last, so the wrapper is attached at that index. The wrapper pointer is the entry's identity,
    // and it is good only as long as its document is open.
    const int index = box->AddString(DocumentLabel(wrapper));
    box->SetItemData(index, reinterpret_cast<DWORD_PTR>(wrapper));
  }
}

// Selects the entry of that document (none when it is not listed); answers the entry's text.
CString CDialogOpenPartFiles::SelectDocumentEntry(int id, CCvModelDoc* wrapper) {
  CComboBox* box = Combo(id);
  if (!box) return CString();
  int found = CB_ERR;
  for (int i = 0; i < box->GetCount() && found == CB_ERR && wrapper; ++i)
    if (reinterpret_cast<CCvModelDoc*>(box->GetItemData(i)) == wrapper) found = i;
  // CB_ERR is -1, which clears the selection when no entry holds the document.
  box->SetCurSel(found);
  CString text;
  if (found != CB_ERR) box->GetLBText(found, text);
  return text;
}

// A title pushed to its combo selects the first entry that begins with it (any entry, for no
// title): the combo shows the chosen document's own entry instead, or no entry with the title's
// text (a name the user typed).
void CDialogOpenPartFiles::ShowDocumentChoice(int side) {
  const int id = side == 0 ? IDC_PART1 : IDC_PART2;
  CComboBox* box = Combo(id);
  if (!box) return;
  qmprxDoc* doc = side == 0 ? m_pDoc1 : m_pDoc2;
  if (doc && !SelectDocumentEntry(id, doc->GetWrapper()).IsEmpty()) return;
  // Clearing the selection also empties the edit field, so a typed title has to be written after
  // it.
  box->SetCurSel(CB_ERR);
  if (const CString& title = side == 0 ? m_strTitle1 : m_strTitle2; !title.IsEmpty()) box->SetWindowText(title);
}

qmprxDoc* CDialogOpenPartFiles::SelectedDocument(int id) {
  CComboBox* box = Combo(id);
  // A name typed without choosing an entry leaves no selection and gives null, even if it equals
  // the title of an open document.
  if (!box || box->GetCurSel() == CB_ERR) return nullptr;
  return qmprxDoc::FromWrapper(reinterpret_cast<CCvModelDoc*>(box->GetItemData(box->GetCurSel())));
}

void CDialogOpenPartFiles::RefreshDocumentCombos() {
  // The selections are read first, because refilling the combos throws their entries and item data
  // away. They are only pointers until the fresh list confirms them.
  CCvModelDoc* chosen[2] = {nullptr, nullptr};
  for (int side = 0; side < 2; ++side)
    if (CComboBox* box = Combo(side == 0 ? IDC_PART1 : IDC_PART2); box && box->GetCurSel() != CB_ERR)
      chosen[side] = reinterpret_cast<CCvModelDoc*>(box->GetItemData(box->GetCurSel()));
  m_documents.clear();
  if (g_pPRXApp) g_pPRXApp->GetDocumentWrappers(m_documents);
  // A chosen document that the host closed is gone with its wrapper: it is chosen no more, and
  // its combo is left without a choice rather than showing another document of that title.
  bool lost = false;
  for (int side = 0; side < 2; ++side) {
    qmprxDoc*& doc = side == 0 ? m_pDoc1 : m_pDoc2;
    if (!doc || IsListed(doc)) continue;
    doc = nullptr;
    chosen[side] = nullptr;
    lost = true;
  }
  // The choices are kept by document, not by text: a label may have gained or lost its folder.
  for (int side = 0; side < 2; ++side) {
    const int id = side == 0 ? IDC_PART1 : IDC_PART2;
    PopulateDocumentCombo(id);
    // A document no longer open has no entry, so nothing is selected for it.
    (side == 0 ? m_strTitle1 : m_strTitle2) = SelectDocumentEntry(id, chosen[side]);
  }
  // Losing a document changes whether OK is possible, so the options are worked out again. Without
  // a loss this is left to the caller.
  if (lost) UpdateComparisonOptions();
}

// The pointer is compared and never followed, so it may belong to a document that no longer
// exists.
bool CDialogOpenPartFiles::IsListed(const qmprxDoc* doc) const {
  for (CCvModelDoc* wrapper : m_documents)
    if (qmprxDoc::FromWrapper(wrapper) == doc) return true;
  return false;
}

// Kinds are 0 for a part, 1 for an assembly and 2 for a drawing. Features apply to parts, geometry
// to all but drawings, the BOM to all but parts, and properties to all. An assembly thus gets
// kCodeNotForKind for features alone. Without a wrapper the kind is 3, which is treated the same
// way.
void CDialogOpenPartFiles::SetCodesFromKind(int side, CCvModelDoc* wrapper) {
  const int kind = wrapper ? wrapper->GetDocKind() : 3;
  m_codes[kFeatures][side] = kind != 0 ? kCodeNotForKind : kCodeApplies;
  m_codes[kGeometry][side] = kind == 2 ? kCodeNotForKind : kCodeApplies;
  m_codes[kBom][side] = kind == 0 ? kCodeNotForKind : kCodeApplies;
  m_codes[kProperties][side] = kCodeApplies;
}

// Makes the combos' selections the chosen documents again. This is needed after a version run,
// which has put the fetched copies in m_pDoc1 and m_pDoc2. A side without a selection ends with a
// null document, an empty path and an empty title.
void CDialogOpenPartFiles::ReadDocumentsFromCombos() {
  m_pDoc1 = SelectedDocument(IDC_PART1);
  m_pDoc2 = SelectedDocument(IDC_PART2);
  m_strPath1 = m_pDoc1 && m_pDoc1->GetWrapper() ? m_pDoc1->GetWrapper()->GetPathName() : CString();
  m_strTitle1 = ChosenLabel(m_pDoc1);
  m_strPath2 = m_pDoc2 && m_pDoc2->GetWrapper() ? m_pDoc2->GetWrapper()->GetPathName() : CString();
  m_strTitle2 = ChosenLabel(m_pDoc2);
}

void CDialogOpenPartFiles::OnSelchange(int side) {
  qmprxDoc* doc = SelectedDocument(side == 0 ? IDC_PART1 : IDC_PART2);
  if (!doc) return;
  (side == 0 ? m_pDoc1 : m_pDoc2) = doc;
  // Locked as soon as it is chosen; OnCancel and RunDocumentComparison undo this with
  // UnlockDocument.
  doc->LockDocument();
  CCvModelDoc* wrapper = doc->GetWrapper();
  const int bomCombo = side == 0 ? IDC_BOM1 : IDC_BOM2;
  // The selections dialog counts the other way round: the launcher's first document is its side 1,
  // the second its side 0.
  const int bomSide = side == 0 ? 1 : 0;
  // SelChangeDoc is handed the BOM combo before its selection is read, so the text passed on is
  // the one the combo holds afterwards. An empty text is passed when nothing is selected.
  auto passToBom = [&] {
    if (!m_pSelections) return;
    m_codes[kBom][side] = m_pSelections->SelChangeDoc(Combo(bomCombo), bomSide, m_bBom, wrapper);
    CString text;
    if (CComboBox* box = Combo(bomCombo); box && box->GetCurSel() != CB_ERR) box->GetLBText(box->GetCurSel(), text);
    m_pSelections->SelChangeBOM(text, bomSide, Combo(IDC_BOM_CHOICE), m_bBom, wrapper);
  };
  // The same document on both sides gives message 4 and skips the title, path and configuration
  // steps. UpdateComparisonOptions then keeps OK disabled, unless two versions are being compared.
  if (m_pDoc1 && m_pDoc2 && m_pDoc1 == m_pDoc2) {
    AfxMessageBox(FormatErrorMessage(4), MB_OK);
    passToBom();
    UpdateComparisonOptions();
    return;
  }
  // Must run before passToBom, which replaces the BOM code set here with the selections dialog's
  // own answer.
  SetCodesFromKind(side, wrapper);
  (side == 0 ? m_strTitle1 : m_strTitle2) = DocumentLabel(wrapper);
  (side == 0 ? m_strPath1 : m_strPath2) = wrapper ? wrapper->GetPathName() : CString();
  // Versions are looked up for the first document alone, since both versions compared come from
  // its file. The path has to be set by now, because the check reads m_strPath1.
  if (side == 0) VersionCheckAfterChoosing();
  ConfigurationStepsOfChoosing(side);
  passToBom();
  UpdateComparisonOptions();
}

void CDialogOpenPartFiles::ConfigurationStepsOfChoosing(int side) {
  qmprxDoc* doc = side == 0 ? m_pDoc1 : m_pDoc2;
  if (!doc) return;
  // An assembly on either side rules out comparing by configuration, so the box is cleared for
  // both. The message appears only when the option was on, not each time an assembly is chosen.
  if (IsAssembly(doc)) {
    if (auto* check = dynamic_cast<CButton*>(GetDlgItem(IDC_USE_CONFIGURATIONS))) check->SetCheck(BST_UNCHECKED);
    if (m_bUseConfigurations) {
      m_bUseConfigurations = 0;
      CResHandleScope resources;
      AfxMessageBox(LoadResString(kStringAssemblyConfigurations), MB_OK);
      ClearConfigurationControls();
    }
    return;
  }
  doc->LockDocument();
  FillConfigurationCombo(side == 0 ? IDC_CONFIG1 : IDC_CONFIG2, doc);
}

void CDialogOpenPartFiles::FillConfigurationCombo(int id, qmprxDoc* doc) {
  std::list<CString>& names = id == IDC_CONFIG1 ? m_configurations1 : m_configurations2;
  names.clear();
  if (doc && doc->GetWrapper()) doc->GetWrapper()->GetConfigurationNames(names);
  if (CComboBox* box = Combo(id)) {
    box->ResetContent();
    CResHandleScope resources;
    box->AddString(LoadResString(kStringActiveConfiguration));
    for (const CString& name : names) box->AddString(name);
    // Selects the last entry. With the names A and B after the active entry an unsorted box ends
    // up on B, at index 2; with no names the active entry itself is selected, at index 0.
    box->SetCurSel(box->GetCount() - 1);
    CString chosen;
    box->GetLBText(box->GetCurSel(), chosen);
    (id == IDC_CONFIG1 ? m_strChosenConfig1 : m_strChosenConfig2) = chosen;
  }
  // The member list only served to fill the box; the choice lives on in m_strChosenConfig1 or
  // m_strChosenConfig2.
  names.clear();
  // Comparing by configuration needs a document on both sides, so the check box stays disabled
  // until the second one is set.
  EnableCommand(IDC_USE_CONFIGURATIONS, m_pDoc1 && m_pDoc2);
}

// The stored names of the chosen configurations are not cleared here. GeometryConfiguration
// ignores them while the check box is off.
void CDialogOpenPartFiles::ClearConfigurationControls() {
  for (int id : {IDC_CONFIG1, IDC_CONFIG2})
    if (CComboBox* box = Combo(id)) box->ResetContent();
  for (int id : {IDC_CONFIG1, IDC_CONFIG2, IDC_LABEL_CONFIG1, IDC_LABEL_CONFIG2}) EnableCommand(id, false);
}

// RunDocumentComparison calls this as well, to take in the current selection before the geometry
// comparison. With nothing selected the stored name stays as it is.
void CDialogOpenPartFiles::OnSelchangeConfig1() {
  if (CComboBox* box = Combo(IDC_CONFIG1); box && box->GetCurSel() != CB_ERR)
    box->GetLBText(box->GetCurSel(), m_strChosenConfig1);
}

void CDialogOpenPartFiles::OnSelchangeConfig2() {
  if (CComboBox* box = Combo(IDC_CONFIG2); box && box->GetCurSel() != CB_ERR)
    box->GetLBText(box->GetCurSel(), m_strChosenConfig2);
}

CString CDialogOpenPartFiles::GeometryConfiguration(int side) const {
  const CString& chosen = side == 0 ? m_strChosenConfig1 : m_strChosenConfig2;
  const CString& opened = side == 0 ? m_strConfig1 : m_strConfig2;
  // Without the tick, or without a chosen name, the comparison uses the configuration the file was
  // opened with, which is empty for a document picked from the list and never browsed for.
  if (!m_bUseConfigurations || chosen.IsEmpty()) return opened;
  // The entry of the active configuration leaves the document as it is.
  CResHandleScope resources;
  return chosen == LoadResString(kStringActiveConfiguration) ? opened : chosen;
}

void CDialogOpenPartFiles::OnUseConfigurations() {
  UpdateData(TRUE);
  // UpdateData(TRUE) has just read the new tick. With an assembly chosen it is taken back in the
  // member and, through UpdateData(FALSE), in the box too.
  if (IsAssembly(m_pDoc1) || IsAssembly(m_pDoc2)) {
    m_bUseConfigurations = 0;
    UpdateData(FALSE);
    CResHandleScope resources;
    AfxMessageBox(LoadResString(kStringAssemblyConfigurations), MB_OK);
    return;
  }
  if (m_bUseConfigurations && m_pDoc1 && m_pDoc2) {
    for (int id : {IDC_CONFIG1, IDC_CONFIG2, IDC_LABEL_CONFIG1, IDC_LABEL_CONFIG2}) EnableCommand(id, true);
    FillConfigurationCombo(IDC_CONFIG1, m_pDoc1);
    FillConfigurationCombo(IDC_CONFIG2, m_pDoc2);
  } else {
    m_configurations1.clear();
    m_configurations2.clear();
    ClearConfigurationControls();
  }
}

void CDialogOpenPartFiles::OnSelchangeBom(int side) {
  if (!m_pSelections) return;
  CString text;
  const int id = side == 0 ? IDC_BOM1 : IDC_BOM2;
  if (CComboBox* box = Combo(id); box && box->GetCurSel() != CB_ERR) box->GetLBText(box->GetCurSel(), text);
  qmprxDoc* doc = side == 0 ? m_pDoc1 : m_pDoc2;
  // Side numbers are swapped here as in OnSelchange. A side without a document passes a null
  // wrapper.
  m_pSelections->SelChangeBOM(text, side == 0 ? 1 : 0, Combo(IDC_BOM_CHOICE), m_bBom, doc ? doc->GetWrapper() : nullptr);
}

qmprxDoc* CDialogOpenPartFiles::OpenDocumentByPath(const CString& path, const CString& configuration, qmprxDoc* current,
                                                   int& error, long openOptions) {
  // A document already at hand is answered without opening anything, and error keeps the value the
  // caller gave it.
  if (current) return current;
  if (!g_pPRXApp) return nullptr;
  CWaitCursor wait;
  int errors = 0, warning = 0;
  CCvModelDoc* wrapper = nullptr;
  if (openOptions == 1) {
    // The host preference is on for this one opening and is put back straight after it.
    CCvPreferenceToggle toggle(g_pPRXApp->GetCorvaneApp(), kToggleOpenOption, true);
    wrapper = g_pPRXApp->OpenDoc(path, &errors, &warning, configuration);
    toggle.Restore();
  } else {
    wrapper = g_pPRXApp->OpenDoc(path, &errors, &warning, configuration);
  }
  error = warning;
  // The side is recognised by its path, so callers have to store the path in m_strPath1 or
  // m_strPath2 before they call. For a path of neither side no codes change.
  const int side = path == m_strPath1 ? 0 : path == m_strPath2 ? 1 : -1;
  if (!wrapper && error == kCodeImported) {
    if (side >= 0) m_codes[kProperties][side] = m_codes[kFeatures][side] = m_codes[kBom][side] = kCodeImported;
    // An imported file is opened again as a part, without a configuration. The code is cleared
    // first, so that OnBrowse shows no warning for it.
    error = 0;
    wrapper = g_pPRXApp->OpenPartDoc(path, &errors, &warning, CString(), false);
  } else if (side >= 0) {
    m_codes[kProperties][side] = m_codes[kFeatures][side] = m_codes[kBom][side] = kCodeApplies;
  }
  // Done after the opening as well, for a document that opened in another configuration. An empty
  // name leaves the active one alone.
  if (wrapper && !configuration.IsEmpty()) wrapper->ActivateConfiguration(configuration);
  return wrapper ? qmprxDoc::FromWrapper(wrapper) : nullptr;
}

void CDialogOpenPartFiles::OnBrowse(int side) {
  CWaitCursor wait;
  EnableControls(false);
  // The references bind to the members of the browsed side, so what is written to them below
  // changes the launcher's state at once, and one routine serves both sides.
  CString& path = side == 0 ? m_strPath1 : m_strPath2;
  CString& configuration = side == 0 ? m_strConfig1 : m_strConfig2;
  long& options = side == 0 ? m_lOpenOptions1 : m_lOpenOptions2;
  qmprxDoc*& doc = side == 0 ? m_pDoc1 : m_pDoc2;
  int& copied = side == 0 ? m_bCopied1 : m_bCopied2;
  const CString& otherPath = side == 0 ? m_strPath2 : m_strPath1;
  // Gives the side its earlier document back when the chosen file is refused or cannot be opened.
  qmprxDoc* const previous = doc;
  ICorvane* host = g_pPRXApp ? g_pPRXApp->GetCorvaneApp() : nullptr;
  CString chosen;
  if (host) {
    CResHandleScope resources;
    BSTR config = nullptr, display = nullptr, file = nullptr;
    host->GetOpenFileName2(BstrArg(CString()), BstrArg(path), BstrArg(LoadResString(kStringFilter)), &options, &config,
                           &display, &file);
    // The strings the host returned have to be freed here: Take frees the file and configuration
    // names, and the display name is freed unread.
    chosen = Take(file);
    configuration = Take(config);
    SysFreeString(display);
  }
  int error = 0;
  if (!chosen.IsEmpty()) {
    g_pPRXApp->SetCurrentWorkingDirectory(chosen);
    const CString extension = CPathSplitter(chosen).GetExtension();
    // For these drawing extensions the configuration is dropped, so OpenDocumentByPath does not
    // try to activate one.
    if (extension.CompareNoCase(".drw") == 0 || extension.CompareNoCase(".crvdrw") == 0) configuration.Empty();
    path = chosen;
    doc = nullptr;
    // The answer decides what is opened. 28 warns about the configuration and keeps the earlier
    // document, 4 and 7 open a copy under another name, and any other value opens the chosen file
    // itself.
    const int open = g_pPRXApp->CheckIfDocWithSameNameExists(path, configuration);
    bool proceed = true;
    CString source;
    if (open == 28) {
      CResHandleScope resources;
      CString text;
      text.Format(LoadResString(kStringSameConfiguration).GetString(), CPathSplitter(path).GetFileName().GetString(),
                  configuration.GetString());
      ShowWarning(text);
      doc = previous;
      proceed = false;
    } else {
      // Compared before path may become the name of a working copy, after which two choices of one
      // file would look different. The geometry comparison is given this flag.
      if (!otherPath.IsEmpty() && otherPath == path) m_bSameFile = true;
      if (open == 4 || open == 7) {
        // The framework's working copy: a file of its own under a free name.
        source = path;
        CString suffix = configuration;
        // On success path holds the name of the copy, while source still holds the file the user
        // chose. On failure path is set back to it and nothing is opened.
        if (g_pPRXApp->MakeUniqueFileName(path, suffix)) {
          copied = 1;
        } else {
          path = source;
          proceed = false;
        }
      } else {
        copied = 0;
      }
    }
    if (proceed) {
      doc = OpenDocumentByPath(path, configuration, nullptr, error, options);
      if (doc && doc->GetWrapper()) {
        if (copied) {
          // The feature and geometry comparisons read this path back with GetOriginalPath. The
          // working directory also returns to the folder of the user's file.
          doc->GetWrapper()->SetOriginalPath(source);
          g_pPRXApp->SetCurrentWorkingDirectory(source);
        }
        SetCodesFromKind(side, doc->GetWrapper());
        // The new document needs its entry before it can be selected in the next step. The refresh
        // keeps m_pDoc1 and m_pDoc2 only if they are listed, so doc has to be set by now.
        RefreshDocumentCombos();
        (side == 0 ? m_strTitle1 : m_strTitle2) = SelectDocumentEntry(side == 0 ? IDC_PART1 : IDC_PART2, doc->GetWrapper());
        for (int id : {IDC_PART1, IDC_PART2}) CSRVOpenPartFilesDlg::ResizeComboDropDown(this, id);
      }
    }
  }
  UpdateData(FALSE);
  wait.Restore();
  EnableControls(true);
  // The code comes from the host's warning value, so a message can appear even though the document
  // was opened.
  if (error != 0) ShowWarning(FormatErrorMessage(error, CPathSplitter(path).GetFileName().GetString(), configuration.GetString()));
  // This also runs after a cancelled file dialog, when doc is still the earlier document; its
  // versions and lists are then simply read again.
  if (doc) {
    doc->LockDocument();
    if (side == 0 && m_bProperties) VersionCheckAfterBrowsing();
    if (side == 1 || m_bGeometry) ConfigurationStepsOfChoosing(side);
    // The BOM code was set from the document's kind, so a part never gets here. The selections
    // dialog's answer replaces it, and the BOM then selected is passed on.
    if (m_codes[kBom][side] == kCodeApplies && m_pSelections) {
      const int bomCombo = side == 0 ? IDC_BOM1 : IDC_BOM2;
      m_codes[kBom][side] = side == 0 ? m_pSelections->BrowsePart1(path, configuration, options, Combo(bomCombo), m_bBom)
                                      : m_pSelections->BrowsePart2(path, configuration, options, Combo(bomCombo), m_bBom);
      OnSelchangeBom(side);
    }
  } else {
    doc = previous;
  }
  UpdateComparisonOptions();
}

// ---- Options -----------------------------------------------------------------------------------

void CDialogOpenPartFiles::UpdateComparisonOptions() {
  const int warnable[3] = {kFeatures, kGeometry, kBom};
  const int names[3] = {kStringFeatures, kStringFeatures + 1, kStringFeatures + 2};
  const int* options[3] = {&m_bFeatures, &m_bGeometry, &m_bBom};
  CString newly;
  {
    CResHandleScope resources;
    for (int i = 0; i < 3; ++i) {
      const int kind = warnable[i];
      // A kind that was named in a warning before is skipped, so changing documents back and forth
      // does not repeat the message. A kind that is not ticked is not marked, and can still be
      // warned of later.
      if (m_bWarned[kind] || !*options[i]) continue;
      if (m_codes[kind][0] != kCodeNotForKind && m_codes[kind][1] != kCodeNotForKind) continue;
      m_bWarned[kind] = true;
      // The names are gathered, one to a line, so that several kinds that do not apply share a
      // single message.
      newly += "\n\t" + LoadResString(names[i]);
    }
    if (!newly.IsEmpty()) {
      CString text;
      text.Format(LoadResString(kStringNotApplying).GetString(), newly.GetString());
      ShowWarning(text);
    }
  }
  // A comparison is possible when its code is 0 on both sides; one document of the wrong kind is
  // enough to disable it.
  auto both = [this](int kind) { return m_codes[kind][0] == 0 && m_codes[kind][1] == 0; };
  auto setKind = [this](int check, int text, int icon, bool enable) {
    for (int id : {check, text, icon}) EnableCommand(id, enable);
  };
  setKind(IDC_BOM, IDC_BOM_TEXT, IDC_BOM_ICON, both(kBom));
  Expand(IDC_BOM, both(kBom) && m_bBom);
  setKind(IDC_PROPERTIES, IDC_PROPERTIES_TEXT, IDC_PROPERTIES_ICON, both(kProperties));
  // Without a vault the section may be closed here but never opened, since its version controls
  // were hidden in OnInitDialog.
  if (!both(kProperties) || m_pVault) Expand(IDC_PROPERTIES, both(kProperties) && m_bProperties);
  setKind(IDC_FEATURES, IDC_FEATURES_TEXT, IDC_FEATURES_ICON, both(kFeatures));
  setKind(IDC_GEOMETRY, IDC_GEOMETRY_TEXT, IDC_GEOMETRY_ICON, both(kGeometry));
  Expand(IDC_GEOMETRY, both(kGeometry) && m_bGeometry);

  const CWnd* bomCheck = GetDlgItem(IDC_BOM);
  // Geometry counts as soon as it is ticked, whatever its codes, which agrees with
  // RunDocumentComparison: there too it runs on the flag alone. The BOM goes by its check box,
  // which was enabled or disabled just above.
  const bool anyOption = (m_bProperties && both(kProperties)) || m_bGeometry || (m_bFeatures && both(kFeatures)) ||
                         (m_bBom && bomCheck && bomCheck->IsWindowEnabled());
  // When versions are compared no second document is needed yet: OpenSelectedVersions sets both
  // after OK is pressed.
  const bool documents = m_bCompareVersions || (m_pDoc1 && m_pDoc2 && m_pDoc1 != m_pDoc2);
  EnableCommand(IDOK, anyOption && documents);
  // A BOM comparison alone leaves the options command greyed. The flag must be set before the bar
  // is updated, because OnUpdateOptions reads it.
  m_bOptionsEnabled = m_bProperties || m_bFeatures || m_bGeometry;
  if (m_leftBar.GetSafeHwnd()) m_leftBar.OnUpdateCmdUI(this, FALSE);
  LayoutToolBars();
}

void CDialogOpenPartFiles::OnProperties() {
  UpdateData(TRUE);
  if (m_bProperties && m_pVault) {
    Expand(IDC_PROPERTIES, true);
    if (m_bCompareVersions) Expand(IDC_COMPARE_VERSIONS, true);
  } else {
    if (m_bCompareVersions) {
      m_bCompareVersions = 0;
      // The box must be cleared along with the member, because OnCompareVersions begins with
      // UpdateData(TRUE) and would read the tick back. It also has to be called by hand, since
      // SetCheck sends no click.
      if (auto* check = dynamic_cast<CButton*>(GetDlgItem(IDC_COMPARE_VERSIONS))) check->SetCheck(BST_UNCHECKED);
      OnCompareVersions();
    }
    Expand(IDC_PROPERTIES, false);
  }
  UpdateComparisonOptions();
}

void CDialogOpenPartFiles::OnFeatures() {
  UpdateData(TRUE);
  UpdateComparisonOptions();
}

void CDialogOpenPartFiles::OnGeometry() {
  UpdateData(TRUE);
  Expand(IDC_GEOMETRY, m_bGeometry != 0);
  UpdateComparisonOptions();
}

void CDialogOpenPartFiles::OnBom() {
  UpdateData(TRUE);
  Expand(IDC_BOM, m_bBom != 0);
  UpdateComparisonOptions();
}

// A section's text or icon stands for its check box: the box takes the focus (when it has one),
// flips, and its own handler runs as after a click on it.
void CDialogOpenPartFiles::ToggleSection(int checkId, int& checked, void (CDialogOpenPartFiles::*onChecked)()) {
  if (checkId != 0)
    if (CWnd* check = GetDlgItem(checkId)) check->SetFocus();
  checked = !checked;
  // The handler reads the boxes again with UpdateData(TRUE), so the flipped flag has to reach its
  // box first or it would be lost.
  UpdateData(FALSE);
  (this->*onChecked)();
}

void CDialogOpenPartFiles::OnToggleProperties() {
  ToggleSection(IDC_PROPERTIES, m_bProperties, &CDialogOpenPartFiles::OnProperties);
}

void CDialogOpenPartFiles::OnToggleFeatures() {
  ToggleSection(IDC_FEATURES, m_bFeatures, &CDialogOpenPartFiles::OnFeatures);
}

void CDialogOpenPartFiles::OnToggleGeometry() {
  ToggleSection(IDC_GEOMETRY, m_bGeometry, &CDialogOpenPartFiles::OnGeometry);
}

void CDialogOpenPartFiles::OnToggleBom() { ToggleSection(0, m_bBom, &CDialogOpenPartFiles::OnBom); }

void CDialogOpenPartFiles::OnButtonOptionInfiledlg() {
  CompOptionsDlg options(this);
  options.DoModal();
}

void CDialogOpenPartFiles::OnShowResults() {
  // Switching to the results is left to the parent window; without one nothing happens.
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(CParolexCtrl::kCommandSwitch, CParolexCtrl::kSwitchToggle), 0);
}

void CDialogOpenPartFiles::OnHelp() { ShowPrxHelp(kHelpTopic); }

// The flag is set when a run has made a result dialog and cleared when CanCloseResults has closed
// it.
void CDialogOpenPartFiles::OnUpdateShowResults(CCmdUI* ui) { ui->Enable(m_bResultsShown ? TRUE : FALSE); }

void CDialogOpenPartFiles::OnUpdateOptions(CCmdUI* ui) { ui->Enable(m_bOptionsEnabled ? TRUE : FALSE); }

// ---- OK, Cancel, hooks, layout ---------------------------------------------------------------

bool CDialogOpenPartFiles::CanCloseResults() {
  qmprxComparison* comparison = g_pPRXApp ? g_pPRXApp->GetComparison() : nullptr;
  CDialog* results = comparison ? comparison->GetResultDialog() : nullptr;
  if (!results || !results->GetSafeHwnd()) return true;
  // Sent rather than posted, because the answer is needed at once: 0 counts as a refusal, and OnOK
  // and OnCancel then stop without changing anything.
  if (results->SendMessage(WM_COMMAND, 32771, 0) == 0) return false;
  m_bResultsShown = false;
  if (m_rightBar.GetSafeHwnd()) m_rightBar.OnUpdateCmdUI(this, FALSE);
  return true;
}

void CDialogOpenPartFiles::OnOK() {
  // While this is set KeyboardHook does not treat the launcher as shown, so Escape cannot cancel
  // it in the middle of a run. Each way out of this function has to clear it.
  m_bInOK = true;
  if (!CanCloseResults()) {
    m_bInOK = false;
    return;
  }
  EnableCommand(IDOK, false);
  // The previous comparison is ended before its documents are replaced and a new one is created.
  if (g_pPRXApp && g_pPRXApp->GetComparison()) EndComparison(false);
  bool fetched = true;
  if (m_bCompareVersions) fetched = OpenSelectedVersions();
  if (fetched) {
    RunDocumentComparison();
  } else {
    // Comparing whatever documents happen to be set would not be the versions asked for.
    CResHandleScope resources;
    ShowWarning(LoadResString(kStringFetchFailed));
  }
  m_bInOK = false;
  EnableCommand(IDOK, true);
}

void CDialogOpenPartFiles::OnCancel() {
  // KeyboardHook calls this too. A hidden launcher has nothing to cancel, and results that refuse
  // to close keep it open.
  if (!IsWindowVisible() || !CanCloseResults()) return;
  if (m_pDoc1) m_pDoc1->UnlockDocument();
  if (m_pDoc2) m_pDoc2->UnlockDocument();
  UnBlockAllOpenDocuments();
  EndComparison(true);
  RemoveHooks();
  if (m_pVault) {
    m_pVault->Disconnect();
    delete m_pVault;
    m_pVault = nullptr;
  }
  m_font.DeleteObject();
  // The base class's OnCancel is not called; the parent is told to switch instead. It comes last,
  // when the locks, the blocking, the hooks and the vault have been given up.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, MAKEWPARAM(CParolexCtrl::kCommandSwitch, 2), 0);
}

void CDialogOpenPartFiles::RemoveHooks() {
  // A launcher that did not install the hooks must not remove those of the one that did.
  if (g_pLauncher != this) return;
  if (g_getMessageHook) UnhookWindowsHookEx(g_getMessageHook);
  if (g_keyboardHook) UnhookWindowsHookEx(g_keyboardHook);
  g_getMessageHook = g_keyboardHook = nullptr;
  g_pLauncher = nullptr;
}

LRESULT CDialogOpenPartFiles::GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  // The host runs the message loop, so MFC's PreTranslateMessage gets its turn from this hook, for
  // key messages and for the mouse moves that tool tips need. Testing PM_REMOVE avoids handling a
  // message twice that was only peeked at before.
  if (code == HC_ACTION && wParam == PM_REMOVE && msg &&
      (msg->message == WM_MOUSEMOVE || (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)))
    if (CWinApp* app = AfxGetApp(); app && app->PreTranslateMessage(msg) &&
                                    msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
      // A key that has been used up is turned into WM_NULL, so the host does not act on it as
      // well. A mouse move goes on unchanged.
      msg->message = WM_NULL;
      msg->wParam = 0;
      msg->lParam = 0;
    }
  return CallNextHookEx(g_getMessageHook, code, wParam, lParam);
}

LRESULT CDialogOpenPartFiles::KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  CDialogOpenPartFiles* launcher = g_pLauncher;
  // Escape pressed (the key's previous state up) while the host's frame is in front.
  const bool pressed = !(lParam & (1u << 31));
  if (code == HC_ACTION && wParam == VK_ESCAPE && pressed && launcher) {
    qmprxComparison* comparison = g_pPRXApp ? g_pPRXApp->GetComparison() : nullptr;
    CDialog* results = comparison ? comparison->GetResultDialog() : nullptr;
    const bool launcherShown = launcher->IsWindowVisible() && !launcher->m_bInOK;
    const bool resultsShown = results && results->GetSafeHwnd() && results->IsWindowVisible();
    CWnd* frame = AfxGetMainWnd();
    // Escape is taken only while the host's frame is the foreground window, so a message box or
    // another program's window keeps its own Escape. Without a main window this test is passed.
    if ((launcherShown || resultsShown) && (!frame || CWnd::GetForegroundWindow() == frame)) {
      halvory::platform::PumpMessages();
      // The launcher goes first: the result dialog is closed only when the launcher is hidden or
      // in the middle of OK.
      if (launcherShown)
        launcher->OnCancel();
      else
        results->SendMessage(WM_CLOSE, 0, 0);
      // A nonzero answer keeps the key from the host.
      return 1;
    }
  }
  return CallNextHookEx(g_keyboardHook, code, wParam, lParam);
}

void CDialogOpenPartFiles::OnSize(UINT type, int cx, int cy) {
  CResizeDialog::OnSize(type, cx, cy);
  LayoutToolBars();
}

void CDialogOpenPartFiles::LayoutToolBars() {
  CRect client;
  GetClientRect(&client);
  for (CAlphaToolBar* bar : {&m_leftBar, &m_rightBar}) {
    // OnSize can arrive while the dialog is still being created, before the bars have windows.
    if (!bar->GetSafeHwnd()) continue;
    SIZE size{};
    bar->SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    // The left bar starts at 0 and the right one ends at the client edge: with a width of 300 and
    // a bar of 80 it starts at 220. The scroll position is then subtracted, so a scroll of 20 puts
    // it at 200, in step with the scrolled controls.
    const int x = bar == &m_leftBar ? 0 : client.right - size.cx;
    bar->MoveWindow(x - m_scrollPos.x, -m_scrollPos.y, size.cx, size.cy, TRUE);
  }
}

// ---- Versions ------------------------------------------------------------------------------------

bool CDialogOpenPartFiles::ReadVersions(const CString& path) {
  // Emptied first, so a failed read leaves no versions of another file behind. The list is scratch
  // space shared by the version routines: the handlers read it, use its count and empty it again.
  m_versions.RemoveAll();
  if (!m_pVault || path.IsEmpty()) return false;
  m_pVault->EnsureLoggedIn(path);
  m_pVault->ListVersions(path, m_versions);
  // A file the vault holds lists at least one version.
  return m_versions.GetCount() > 0;
}

void CDialogOpenPartFiles::SetVersionControls(bool on) {
  // Both versions come from the first document's file, so the second document cannot be chosen
  // while versions are compared.
  for (int id : {int(IDC_BROWSE_PART2), int(IDC_PART2), int(IDC_LABEL_PART2)}) EnableCommand(id, !on);
  for (int id : {int(IDC_VERSION1), int(IDC_VERSION2), int(IDC_LABEL_VERSION1), int(IDC_LABEL_VERSION2)})
    EnableCommand(id, on);
}

void CDialogOpenPartFiles::EnableModeButtons(bool enable) {
  EnableCommand(IDC_MODE_LABELS, enable);
  EnableCommand(IDC_MODE_VERSIONS, enable);
  auto* labels = dynamic_cast<CButton*>(GetDlgItem(IDC_MODE_LABELS));
  auto* versions = dynamic_cast<CButton*>(GetDlgItem(IDC_MODE_VERSIONS));
  if (enable) {
    // The mode is preset only when none has been set since the buttons were last disabled, so
    // enabling them again keeps the user's choice. Disabling sets the flag back to 0, and the next
    // enabling starts afresh.
    if (m_bVersionLabels == 0) {
      if (versions) versions->SetCheck(BST_CHECKED);
      m_bVersionLabels = 1;
      SetDlgItemText(IDC_LABEL_VERSION1, kVersion1Label);
      SetDlgItemText(IDC_LABEL_VERSION2, kVersion2Label);
    }
  } else {
    if (labels) labels->SetCheck(BST_UNCHECKED);
    if (versions) versions->SetCheck(BST_UNCHECKED);
    m_bVersionLabels = 0;
  }
}

void CDialogOpenPartFiles::FillVersionCombos() {
  CComboBox* first = Combo(IDC_VERSION1);
  CComboBox* second = Combo(IDC_VERSION2);
  if (first) first->ResetContent();
  if (second) second->ResetContent();
  // The list is left filled on return, because OnModeLabels still needs its count; emptying it is
  // up to the callers.
  ReadVersions(m_strPath1);
  for (POSITION p = m_versions.GetHeadPosition(); p;) {
    const CString& entry = m_versions.GetNext(p);
    if (first) first->AddString(entry);
    if (second) second->AddString(entry);
  }
  // Entries 0 and 1 are preselected, so the two sides start out different. With a single version
  // neither combo gets a selection.
  if (m_versions.GetCount() > 1) {
    if (first) first->SetCurSel(0);
    if (second) second->SetCurSel(1);
  }
}

void CDialogOpenPartFiles::SwitchVersionsOff(bool disableCheck) {
  m_bCompareVersions = 0;
  SetVersionControls(false);
  EnableModeButtons(false);
  // Setting the check from code sends no click, so OnCompareVersions does not run and the member,
  // the controls and the box are all set here.
  if (auto* check = dynamic_cast<CButton*>(GetDlgItem(IDC_COMPARE_VERSIONS))) check->SetCheck(BST_UNCHECKED);
  if (disableCheck) EnableCommand(IDC_COMPARE_VERSIONS, false);
}

void CDialogOpenPartFiles::OnCompareVersions() {
  UpdateData(TRUE);
  if (m_bCompareVersions) {
    Expand(IDC_COMPARE_VERSIONS, true);
    EnableModeButtons(true);
    if (!m_strPath1.IsEmpty()) {
      if (ReadVersions(m_strPath1)) {
        FillVersionCombos();
        SetVersionControls(true);
      } else if (m_pVault && m_pVault->IsConnected()) {
        // Whether the vault holds the file with no version, or not at all, it cannot compare.
        CResHandleScope resources;
        SwitchVersionsOff(true);
        AfxMessageBox(LoadResString(kStringNotInVault), MB_OK);
        UpdateData(FALSE);
      }
    } else {
      // Without a first file the version combos are enabled but empty. VersionCheckAfterChoosing
      // fills them once a file with at least two versions is chosen.
      SetVersionControls(true);
    }
  } else {
    ReadDocumentsFromCombos();
    Expand(IDC_COMPARE_VERSIONS, false);
    SetVersionControls(false);
    EnableModeButtons(false);
  }
  m_versions.RemoveAll();
  UpdateComparisonOptions();
}

void CDialogOpenPartFiles::OnModeLabels() {
  FillVersionCombos();
  // The count is that of the list FillVersionCombos has just read, so the list may be emptied only
  // after this test.
  if (m_versions.GetCount() <= 1) {
    CResHandleScope resources;
    ShowWarning(LoadResString(kStringFewToCompare));
  }
  m_versions.RemoveAll();
}

void CDialogOpenPartFiles::OnModeVersions() {
  SetDlgItemText(IDC_LABEL_VERSION1, kVersion1Label);
  SetDlgItemText(IDC_LABEL_VERSION2, kVersion2Label);
  m_bVersionLabels = 1;
  if (auto* labels = dynamic_cast<CButton*>(GetDlgItem(IDC_MODE_LABELS))) labels->SetCheck(BST_UNCHECKED);
  FillVersionCombos();
  m_versions.RemoveAll();
}

void CDialogOpenPartFiles::OnSelchangeVersion(int id) {
  CComboBox* changed = Combo(id);
  CComboBox* other = Combo(id == IDC_VERSION1 ? IDC_VERSION2 : IDC_VERSION1);
  if (!changed || !other || changed->GetCurSel() == CB_ERR || other->GetCurSel() == CB_ERR) return;
  CString mine, theirs;
  changed->GetLBText(changed->GetCurSel(), mine);
  other->GetLBText(other->GetCurSel(), theirs);
  if (mine.CompareNoCase(theirs) != 0) return;
  const int selected = changed->GetCurSel();
  // Moves the changed side to the entry before, and from the first to the last. With three
  // versions a clash at 1 moves it to 0, and a clash at 0 moves it to 2.
  changed->SetCurSel(selected > 0 ? selected - 1 : changed->GetCount() - 1);
  CResHandleScope resources;
  if (id == IDC_VERSION1)
    ShowWarning(LoadResString(kStringSameVersions));
  else
    AfxMessageBox(LoadResString(kStringSameVersions), MB_OK);
}

// Two versions read make a comparison possible: the command is enabled. Fewer warn and switch
// the version comparison off.
bool CDialogOpenPartFiles::EnoughVersionsRead() {
  if (m_versions.GetCount() >= 2) {
    EnableCommand(IDC_COMPARE_VERSIONS, true);
    return true;
  }
  CResHandleScope resources;
  ShowWarning(LoadResString(kStringFewVersions));
  SwitchVersionsOff(true);
  return false;
}

void CDialogOpenPartFiles::VersionCheckAfterChoosing() {
  // The connection is asked for again here instead of relying on the one made in OnInitDialog.
  if (!m_pVault || m_pVault->Connect() != 1) return;
  if (ReadVersions(m_strPath1)) {
    // The combos are filled only while versions are being compared; otherwise OnCompareVersions
    // fills them when its box is ticked.
    if (EnoughVersionsRead() && m_bCompareVersions) FillVersionCombos();
  } else {
    SwitchVersionsOff(true);
  }
  m_versions.RemoveAll();
}

void CDialogOpenPartFiles::VersionCheckAfterBrowsing() {
  if (!m_pVault) {
    EnableCommand(IDC_COMPARE_VERSIONS, false);
    SetVersionControls(false);
    return;
  }
  // The opened document's own path is preferred; m_strPath1 serves only when there is no document
  // to ask.
  const CString path = m_pDoc1 && m_pDoc1->GetWrapper() ? m_pDoc1->GetWrapper()->GetPathName() : m_strPath1;
  if (!path.IsEmpty()) {
    if (ReadVersions(path)) {
      if (EnoughVersionsRead()) {
        m_strPath1 = path;
        FillVersionCombos();
      }
    } else {
      // Besides switching the mode off, the combos are emptied below, so that they do not offer
      // the versions of the file chosen before.
      SwitchVersionsOff(true);
      for (int id : {IDC_VERSION1, IDC_VERSION2})
        if (CComboBox* box = Combo(id)) box->ResetContent();
    }
  }
  if (!path.IsEmpty()) m_strPath1 = path;
  m_versions.RemoveAll();
}

bool CDialogOpenPartFiles::OpenSelectedVersions() {
  if (!m_pVault || !g_pPRXApp) return false;
  CString texts[2];
  for (int i = 0; i < 2; ++i)
    if (CComboBox* box = Combo(i == 0 ? IDC_VERSION1 : IDC_VERSION2); box && box->GetCurSel() != CB_ERR)
      box->GetLBText(box->GetCurSel(), texts[i]);
  CString fetched[2];
  for (int i = 0; i < 2; ++i) {
    if (texts[i].IsEmpty()) return false;
    long number = 0;
    // An entry that parses as a numbered version is fetched by its number; any other text is taken
    // as a label.
    const int ok = qmprxVaultClient::ParseVersionEntry(texts[i], number)
                       ? m_pVault->FetchVersionByNumber(m_strPath1, number, fetched[i])
                       : m_pVault->FetchVersionByLabel(m_strPath1, texts[i], fetched[i]);
    if (!ok) {
      // A copy already made is not left behind.
      if (i == 1) DeleteFile(fetched[0]);
      return false;
    }
  }
  // Both paths have to be set before the openings below, because OpenDocumentByPath finds the side
  // by comparing its path with them.
  m_strPath1 = fetched[0];
  m_strPath2 = fetched[1];
  std::list<CString>& temporary = g_pPRXApp->GetTempFiles();
  // The application's list is emptied first, so it names just the two copies fetched now.
  temporary.clear();
  temporary.push_back(m_strPath1);
  temporary.push_back(m_strPath2);
  if (m_pDoc1) m_pDoc1->UnlockDocument();
  m_pDoc1 = m_pDoc2 = nullptr;
  int error = 0;
  // The openings' codes are not looked at here. A copy that cannot be opened leaves its document
  // null, and RunDocumentComparison reports that before it compares anything.
  m_pDoc1 = OpenDocumentByPath(m_strPath1, CString(), nullptr, error);
  m_pDoc2 = OpenDocumentByPath(m_strPath2, CString(), nullptr, error);
  m_strTitle1 = ChosenLabel(m_pDoc1);
  m_strTitle2 = ChosenLabel(m_pDoc2);
  return true;
}

// ---- The run -------------------------------------------------------------------------------------

void CDialogOpenPartFiles::RunDocumentComparison() {
  if (!UpdateData(TRUE)) return;
  // In version mode the documents are the fetched versions, not the combos' texts.
  if (m_bCompareVersions) {
    m_strTitle1 = ChosenLabel(m_pDoc1, m_strTitle1);
    m_strTitle2 = ChosenLabel(m_pDoc2, m_strTitle2);
  }
  // The first check that fails decides the message, and the order matters: the sketch test calls
  // both wrappers, which the test for code 6 has shown to be there.
  int code = 0;
  if (m_strTitle1.IsEmpty())
    code = 2;
  else if (!m_bCompareVersions && m_strTitle2.IsEmpty())
    code = 2;
  else if (!m_pDoc1 || !m_pDoc2 || !m_pDoc1->GetWrapper() || !m_pDoc2->GetWrapper())
    code = 6;
  else if (m_pDoc1 == m_pDoc2)
    code = 4;
  else if (m_pDoc1->GetWrapper()->IsSketchActive() || m_pDoc2->GetWrapper()->IsSketchActive())
    code = 12;
  if (code != 0) {
    ShowWarning(FormatErrorMessage(code));
    SetFocus();
    return;
  }
  CCvModelDoc* first = m_pDoc1->GetWrapper();
  CCvModelDoc* second = m_pDoc2->GetWrapper();
  // From here on the documents are free for the comparisons. The last line of this function blocks
  // them again, so a return added in between would leave them unblocked.
  m_pDoc1->UnlockDocument();
  m_pDoc2->UnlockDocument();
  UnBlockAllOpenDocuments();

  static const char* const kKinds[] = {"Part", "Assembly", "Drawing"};
  const int kind = first->GetDocKind();
  // The type is that of the first document: an assembly gives "CMD:Parolex OPTION:Type=Assembly",
  // and a kind outside 0 to 2 leaves the type empty.
  m_usageLine = CString("CMD:Parolex") + " OPTION:Type=" + (kind >= 0 && kind < 3 ? kKinds[kind] : "");
  g_pPRXApp->RecordToolCommand(m_usageLine);

  CResHandleScope resources;
  qmprxComparison* comparison = CreateComparison(m_pDoc1, m_pDoc2);
  // Remembered because the property results can be added only once the result dialog exists, after
  // the other comparisons.
  bool propertiesRan = false;
  if (m_bProperties && m_codes[kProperties][0] == 0 && m_codes[kProperties][1] == 0) {
    propertiesRan = true;
    // A result of exactly 1.0 is reported as no differences.
    if (comparison->CompareProperties() == 1.0)
      MessageBox(LoadResString(kStringNoDifferences), LoadResString(kStringPropertiesCaption), MB_OK | MB_ICONINFORMATION);
  }
  if (m_bFeatures && m_codes[kFeatures][0] == 0 && m_codes[kFeatures][1] == 0) {
    CSRVOpenPartFilesDlg features(nullptr, first->GetTitle(), second->GetTitle(), first->GetPathName(), second->GetPathName(),
                                  m_strConfig1, m_strConfig2);
    // A working copy the launcher made is recorded by the file it was copied from.
    features.SetCallersCopiesOf(first->GetOriginalPath(), second->GetOriginalPath());
    qmsrvDiffStatus_e status = srvDiffNotRun;
    const qmsrvError_e error = features.RunSilent(status);
    // Equal features give a message and no outcome. Otherwise the outcome counts only when the run
    // had no error and found differences, so a failed run does not open the results by itself.
    if (status == srvDiffNoDifference)
      MessageBox(LoadResString(kStringNoDifferences), LoadResString(kStringFeaturesCaption), MB_OK | MB_ICONINFORMATION);
    else
      comparison->m_bFeaturesOutcome = error == srvOK && status == srvDiffFound;
  }
  if (m_bGeometry) {
    if (m_bUseConfigurations) {
      // Takes the names from the combos once more, since GeometryConfiguration works from the
      // stored ones.
      OnSelchangeConfig1();
      OnSelchangeConfig2();
    }
    IModelDoc2* host1 = first->GetModelDoc2();
    IModelDoc2* host2 = second->GetModelDoc2();
    {
      // The geometry compare dialog takes the configurations to compare in its configuration
      // arguments; what follows them is its alignment on coordinate systems, which the launcher
      // never asks for.
      CNVTDialogOpenPartFiles geometry(nullptr, host1, host2, first->GetTitle(), second->GetTitle(), m_strPath1, m_strPath2,
                                       GeometryConfiguration(0), GeometryConfiguration(1), 0, CString(), CString(),
                                       m_lOpenOptions1, m_lOpenOptions2, m_bSameFile);
      // A working copy the launcher made is recorded by the file it was copied from.
      geometry.SetCallersCopiesOf(first->GetOriginalPath(), second->GetOriginalPath());
      comparison->m_bGeometryOutcome = geometry.RunSilent() == qmErrNone;
    }
    // Released after the inner block has ended, and with it the dialog that was given these
    // pointers.
    if (host1) host1->Release();
    if (host2) host2->Release();
  }
  if (m_bBom && m_codes[kBom][0] == 0 && m_codes[kBom][1] == 0 && m_pSelections) {
    CString bom;
    // With no BOM selected an empty name is passed.
    if (CComboBox* box = Combo(IDC_BOM_CHOICE); box && box->GetCurSel() != CB_ERR) box->GetLBText(box->GetCurSel(), bom);
    if (m_pSelections->RunSilent(bom) == 0) {
      comparison->m_bBomOutcome = true;
      // The result window passes from the selections dialog to the comparison.
      comparison->SetBomWindow(m_pSelections->TakeResultWindow());
    }
  }
  if (comparison->m_bPropertiesOutcome || comparison->m_bFeaturesOutcome || comparison->m_bGeometryOutcome ||
      comparison->m_bBomOutcome) {
    // The order matters: the dialog has to exist before the property results are added, and be
    // filled before the control is told to show it.
    comparison->CreateResultDialog();
    if (propertiesRan) comparison->AddPropertyResults();
    if (CWnd* control = g_pPRXApp->GetCtrlWnd())
      control->SendMessage(WM_COMMAND, MAKEWPARAM(CParolexCtrl::kCommandSwitch, CParolexCtrl::kSwitchShowResults), 0);
    m_bResultsShown = true;
    if (m_rightBar.GetSafeHwnd()) m_rightBar.OnUpdateCmdUI(this, FALSE);
  } else {
    // No comparison left an outcome to show, so this one is ended and the choices are read from
    // the combos again, which also drops the copies of a version run.
    EndComparison(true);
    ReadDocumentsFromCombos();
  }
  BlockAllOpenDocuments();
}
