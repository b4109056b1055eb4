/*
 * Keeps the process-wide application object and the settings that outlive a single document. The
 * live parameters are made by the constructor, while the settings objects exist only after Init
 * has loaded the language library and until SaveAndDeleteSettings drops them. SaveSettings carries
 * values from the live parameters through the settings to the registry. At the end the session is
 * closed first, then the settings are written, and the framework's own Terminate comes last.
 */
#include "thickness/tool/qmwltCvApp.h"

#include "framework/BstrArg.h"
#include "framework/CCvModulePaths.h"
#include "framework/CResHandleScope.h"
#include "framework/CvToolApp.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/UserAgent.h"
#include "thickness/tool/WelthamIds.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltCvJournalManager.h"
#include "thickness/tool/qmwltSettings.h"
#include "thickness/tool/qmwltcvInterface.h"
#include "ui/ResourceStrings.h"

namespace {

qmwltCvApp* g_pWltApp = nullptr;

}  // namespace

qmwltCvApp* GetWltApp() { return g_pWltApp; }

void SetWltApp(qmwltCvApp* app) {
  g_pWltApp = app;
  SetToolApp(app);
}

// ---- qmwltApp ----------------------------------------------------------------------------------

qmwltApp::qmwltApp() : m_pAnalysisParams(new qmwltAnalysisParams) {}

qmwltApp::~qmwltApp() {
  delete m_pAnalysisParams;
  m_pAnalysisParams = nullptr;
  delete m_pSettings;
  m_pSettings = nullptr;
  delete m_pReportSettings;
  m_pReportSettings = nullptr;
}

// The fallback text is loaded first and replaced only when string id exists, so an unknown id
// still gives a usable answer.
CString qmwltApp::GetHelpFilePath(int id) {
  CResHandleScope scope;
  CString result = LoadResString(kWltStrDefaultHelp);
  CString text;
  if (text.LoadString(UINT(id))) result = CCvModulePaths(this).GetLoaderFolder() + "lang/English/" + text;
  return result;
}

int qmwltApp::SaveSettings() {
  if (!m_pAnalysisParams || !m_pSettings) return 0;
  m_pSettings->CopyFrom(*m_pAnalysisParams);
  return m_pSettings->SaveToRegistry();
}

// ---- qmwltCvApp --------------------------------------------------------------------------------

qmwltCvApp::qmwltCvApp() = default;

qmwltCvApp::~qmwltCvApp() {
  delete m_pJournalManager;
  m_pJournalManager = nullptr;
  // Unregisters only itself: destroying an object that is no longer the registered one must not
  // clear its successor.
  if (g_pWltApp == this) SetWltApp(nullptr);
}

CString qmwltCvApp::GetResourceLibraryPath() { return CCvModulePaths(this).GetResourceDllPath(); }

bool qmwltCvApp::Init(ICorvane* host) {
  m_bInitialised = false;
  if (!CCvApp::Init(host)) return false;
  // The message names the library, not its path.
  if (!LoadToolResourceLibrary(GetResourceLibraryPath(), CCvModulePaths(this).GetResourceDllName())) return false;

  // A second Init replaces both settings objects with fresh registry values but keeps the journal
  // manager, whose pointer others may hold.
  delete m_pSettings;
  m_pSettings = new qmwltSettings;
  m_pSettings->LoadFromRegistry();
  delete m_pReportSettings;
  m_pReportSettings = new qmwltCvReportSettings;
  m_pReportSettings->LoadFromRegistry();
  m_viewNames.Build();
  if (!m_pJournalManager) m_pJournalManager = new qmwltCvJournalManager(this);
  m_bInitialised = true;
  return true;
}

void qmwltCvApp::SaveAndDeleteSettings() {
  if (m_pSettings) {
    m_pSettings->SaveToRegistry();
    delete m_pSettings;
    m_pSettings = nullptr;
  }
  delete m_pReportSettings;
  m_pReportSettings = nullptr;
}

// The base call must stay last: it ends with this object's deletion, so no member may be used
// after it.
void qmwltCvApp::Terminate() {
  qmwltcvInterface::EndSession();
  SaveAndDeleteSettings();
  CCvApp::Terminate();
}

// Terminate calls SaveAndDeleteSettings again; that second call finds null pointers and writes
// nothing. The answer is a constant because the object is gone by then.
int qmwltCvApp::OnAppDestroyNotify() {
  FreeResourceDll();
  SaveAndDeleteSettings();
  Terminate();
  return 1;
}

CCvModelDoc* qmwltCvApp::CreateNewDoc(IModelDoc* doc) const { return new qmwltCvDoc(doc); }

int qmwltCvApp::OnActiveDocChangeNotify() {
  IModelDoc* active = nullptr;
  if (m_pCorvaneApp) m_pCorvaneApp->GetActiveDoc(&active);
  m_pCurrentDoc = active ? FindDoc(active) : nullptr;
  if (active) active->Release();
  return 1;
}

void qmwltCvApp::ActivateDocByTitle(CString title) {
  if (!m_pCorvaneApp) return;
  long errors = 0;
  IModelDoc2* doc = nullptr;
  m_pCorvaneApp->ActivateDoc3(BstrArg(title), VARIANT_TRUE, &errors, &doc);
  if (doc) doc->Release();
}
