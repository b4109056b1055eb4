/*
 * Runs the annotation tool's life inside the host: the constructor publishes the object through a
 * global pointer, Init loads the language library, the settings and the journal manager and then
 * wraps the open documents, and Terminate writes the filter and options back. Each wrapper made
 * here carries a tool document, which is found again through the wrapper and deleted when the host
 * reports that document destroyed. Between openings of the page, the search settings rest in the
 * application object, stored and handed back as one set.
 */
#include "tools/annotations/qmlmtCvApp.h"

#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "framework/CCvModulePaths.h"
#include "framework/CResHandleScope.h"
#include "framework/CvToolApp.h"
#include "journal/qmDualInterface.h"
#include "platform/host/ICorvane.h"
#include "platform/mfc/UserAgent.h"
#include "tools/annotations/LumetraIds.h"
#include "tools/annotations/qmLmtcvInterface.h"
#include "tools/annotations/qmlmtCvDoc.h"
#include "tools/annotations/qmlmtCvJournalManager.h"
#include "tools/annotations/qmlmtCvSettings.h"
#include "tools/annotations/qmPMPropPageFindRplAnnot.h"
#include "ui/ResourceStrings.h"

namespace {

qmlmtCvApp* g_pLmtApp = nullptr;

// The typed wrapper of a new tool document; the tool document goes with the wrapper.
CCvModelDoc* WrapperOfNewToolDoc(IModelDoc* doc) {
  auto* toolDoc = new qmlmtCvDoc(doc);
  CCvModelDoc* wrapper = toolDoc->GetWrapper();
  // Later cleanup finds the tool document through its wrapper, so without one nothing could delete
  // it; it has to go here.
  if (!wrapper) delete toolDoc;
  return wrapper;
}

}  // namespace

qmlmtCvApp* GetLmtAppObject() { return g_pLmtApp; }

// Stays null while Init is still running, because the flag is set as Init's last step;
// GetLmtAppObject already answers then.
qmlmtCvApp* GetLmtApp() { return g_pLmtApp && g_pLmtApp->IsInitialised() ? g_pLmtApp : nullptr; }

qmlmtCvDoc* GetLmtToolDoc(CCvModelDoc* wrapper) {
  auto* link = dynamic_cast<qmlmtToolDocLink*>(wrapper);
  return link ? link->GetToolDoc() : nullptr;
}

// ---- qmlmtApp ------------------------------------------------------------------------------------

CString qmlmtApp::GetLanguageFilePath(int id) {
  CResHandleScope scope;
  // Loaded first so that it stands when the id has no text; it is returned as it is, without the
  // language folder in front.
  CString result = LoadResString(kLmtStrDefaultLanguageFile);
  CString text;
  if (text.LoadString(UINT(id))) result = CCvModulePaths(this).GetLanguageFolder() + text;
  return result;
}

// ---- qmlmtCvApp ----------------------------------------------------------------------------------

qmlmtCvApp::qmlmtCvApp() {
  g_pLmtApp = this;
  SetToolApp(this);
}

qmlmtCvApp::~qmlmtCvApp() {
  // The global follows the latest object constructed, so an older one must not clear it when it
  // dies.
  if (g_pLmtApp == this) g_pLmtApp = nullptr;
  if (GetToolApp() == this) SetToolApp(nullptr);
  delete m_pSettings;
  m_pSettings = nullptr;
  delete m_pJournalManager;
  m_pJournalManager = nullptr;
  m_strLastFind.Empty();
  for (int i = 0; i < kHistorySize; ++i) {
    m_findHistory[i].Empty();
    m_replaceHistory[i].Empty();
  }
}

bool qmlmtCvApp::Init(ICorvane* host) {
  // Cleared first, so an Init that fails on a repeated call leaves the application uninitialised.
  m_bInitialised = false;
  if (!CCvApp::Init(host)) return false;
  const CString path = CCvModulePaths(this).GetResourceDllPath();
  if (!LoadToolResourceLibrary(path, path)) return false;
  // The automation object's calls run with the language library current.
  halvory::journal::ThisModuleState().resources = m_hResource;

  // Terminate keeps the settings object, so a second Init would leak it without this delete.
  delete m_pSettings;
  m_pSettings = new qmlmtCvSettings;
  m_pSettings->LoadFromRegistry();
  m_pSettings->GetValue("Filter", m_nFilter);
  m_pSettings->GetValue("Search Options", m_nOptions);

  delete m_pJournalManager;
  m_pJournalManager = new qmlmtCvJournalManager(this);

  AddOpenDocs();
  m_bInitialised = true;
  return true;
}

void qmlmtCvApp::Terminate() {
  // Null when Init failed before reaching the settings; there is then nothing to save.
  if (m_pSettings) {
    m_pSettings->SetValue("Filter", m_nFilter);
    m_pSettings->SetValue("Search Options", m_nOptions);
    m_pSettings->SaveToRegistry();
  }
  qmLmtcvInterface::DropEngine();
  // A page still open leaves the host's recording skipped: the skip the tool began ends here.
  if (qmcvAdminInterface* admin = GetQMAdmin()) admin->UnSkipPlayBack(kLmtSkipId, GetCorvaneApp());
  delete m_pJournalManager;
  m_pJournalManager = nullptr;
  m_bInitialised = false;
  CCvApp::Terminate();
}

CCvModelDoc* qmlmtCvApp::CreateNewDoc(IModelDoc* doc) const { return WrapperOfNewToolDoc(doc); }
CCvModelDoc* qmlmtCvApp::CreateNewAssemblyDoc(IModelDoc* doc) const { return WrapperOfNewToolDoc(doc); }
CCvModelDoc* qmlmtCvApp::CreateNewDrawingDoc(IModelDoc* doc) const { return WrapperOfNewToolDoc(doc); }

int qmlmtCvApp::OnAppDestroyNotify() {
  // Dropped before the library is freed, so the module state keeps no handle to it; a handle set
  // by someone else is left alone.
  if (halvory::journal::ThisModuleState().resources == m_hResource) halvory::journal::ThisModuleState().resources = nullptr;
  FreeResourceDll();
  return CCvApp::OnAppDestroyNotify();
}

int qmlmtCvApp::OnDocDestroyNotify(CCvModelDoc* doc) {
  if (!doc) return 0;
  // Looked up before the base class handles the notification, since the wrapper is not touched
  // after that call.
  qmlmtCvDoc* toolDoc = GetLmtToolDoc(doc);
  const int result = CCvApp::OnDocDestroyNotify(doc);
  if (!toolDoc) return 0;
  delete toolDoc;
  return result;
}

void qmlmtCvApp::StoreSearchSettings(const CString& findText, int options, int filter,
                                     const CString findHistory[kHistorySize], const CString replaceHistory[kHistorySize]) {
  m_strLastFind = findText;
  m_nOptions = options;
  m_nFilter = filter;
  // The array parameters are plain pointers, so the compiler does not check their size: callers
  // must supply five entries, indexes 0 to 4.
  for (int i = 0; i < kHistorySize; ++i) {
    m_findHistory[i] = findHistory[i];
    m_replaceHistory[i] = replaceHistory[i];
  }
}

void qmlmtCvApp::ApplySearchSettings(qmPMPropPageFindRplAnnot* page) {
  if (page) page->ApplySettings(m_strLastFind, m_nOptions, m_nFilter, m_findHistory, m_replaceHistory);
}

int qmlmtCvApp::IsSameSearch(const CString& findText, int options, int filter) const {
  // With "Bolt" stored, "bolt" gives 0 even when options and filter match; the histories play no
  // part.
  return findText == m_strLastFind && options == m_nOptions && filter == m_nFilter ? 1 : 0;
}

void qmlmtCvApp::ResetAllDocuments() {
  for (CCvModelDoc* wrapper : GetDocList()) {
    qmlmtCvDoc* toolDoc = GetLmtToolDoc(wrapper);
    if (!toolDoc) break;
    toolDoc->Reset();
  }
}
