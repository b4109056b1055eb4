/*
 * Keeps the tool's process-wide state: the global application pointer, the language library and
 * the drawing options. Init loads the library first and then copies registry values into
 * m_pOptions; OnAppDestroyNotify writes them back before the base class ends the application. The
 * part-event wrapper is tied to a document instead: CreatePartEvents replaces it and
 * OnDocDestroyNotify removes it.
 */
#include "tools/bends/qmFolquinApp.h"

#include "framework/CCvModulePaths.h"
#include "framework/CvToolApp.h"
#include "journal/qmDualInterface.h"
#include "platform/host/IModelDoc.h"
#include "platform/mfc/UserAgent.h"
#include "tools/bends/qmFolquinCvDoc.h"
#include "tools/bends/qmFolquinSettings.h"

namespace {

qmFolquinApp* g_pFlqApp = nullptr;

}  // namespace

qmFolquinApp* GetFlqApp() { return g_pFlqApp; }

qmFolquinApp::qmFolquinApp() : m_pOptions(new qmFolquinOptions) {
  g_pFlqApp = this;
  SetToolApp(this);
}

qmFolquinApp::~qmFolquinApp() {
  // The identity tests here and below clear a global only while it still refers to this object, so
  // a registration made by another instance survives.
  if (g_pFlqApp == this) g_pFlqApp = nullptr;
  if (GetToolApp() == this) SetToolApp(nullptr);
  if (halvory::journal::ThisModuleState().resources == m_hResource) halvory::journal::ThisModuleState().resources = nullptr;
  delete m_pOptions;
  m_pOptions = nullptr;
  delete m_pSettings;
  m_pSettings = nullptr;
  delete m_pPartEvents;
  m_pPartEvents = nullptr;
}

bool qmFolquinApp::Init(ICorvane* host) {
  if (!CCvApp::Init(host)) return false;
  const CString path = CCvModulePaths(this).GetResourceDllPath();
  if (!LoadToolResourceLibrary(path, path)) return false;
  // The automation object's calls run with the tool's language library current.
  halvory::journal::ThisModuleState().resources = m_hResource;

  // InitUserDLL3 calls Init again on an application that already exists, so settings from an
  // earlier call are deleted first.
  delete m_pSettings;
  m_pSettings = new qmFolquinSettings;
  m_pSettings->LoadFromRegistry();
  qmFolquinOptions& o = *m_pOptions;
  m_pSettings->GetValue("Sheet format", o.sheetFormat);
  m_pSettings->GetValue("DrwFileNameOption", o.drwFileNameOption);
  m_pSettings->GetValue("Pdf", o.pdf);
  m_pSettings->GetValue("Zvdrw", o.zvdrw);
  m_pSettings->GetValue("One drawing per body", o.drawingPerBody);
  m_pSettings->GetValue("All bodies in one drawing", o.combinedDrawing);
  m_pSettings->GetValue("Memory Factor", o.memoryFactor);
  return true;
}

CCvModelDoc* qmFolquinApp::CreateNewDoc(IModelDoc* doc) const { return new qmFolquinCvDoc(doc); }

int qmFolquinApp::OnAppDestroyNotify() {
  if (m_pSettings && m_pOptions) {
    const qmFolquinOptions& o = *m_pOptions;
    m_pSettings->SetValue("Sheet format", o.sheetFormat);
    m_pSettings->SetValue("DrwFileNameOption", o.drwFileNameOption);
    m_pSettings->SetValue("Pdf", o.pdf);
    m_pSettings->SetValue("Zvdrw", o.zvdrw);
    m_pSettings->SetValue("One drawing per body", o.drawingPerBody);
    m_pSettings->SetValue("All bodies in one drawing", o.combinedDrawing);
    m_pSettings->SetValue("Memory Factor", o.memoryFactor);
    m_pSettings->SaveToRegistry();
    delete m_pSettings;
    // Nulled because the destructor, which runs later, deletes m_pSettings too.
    m_pSettings = nullptr;
  }
  // Terminate deletes this object.
  return CCvApp::OnAppDestroyNotify();
}

int qmFolquinApp::OnDocDestroyNotify(CCvModelDoc* doc) {
  if (m_pPartEvents) {
    qmFolquinCvPartDoc* events = m_pPartEvents;
    // Cleared before the delete, so anything that asks GetPartEvents while the wrapper is being
    // destroyed gets null.
    m_pPartEvents = nullptr;
    delete events;
  }
  return CCvApp::OnDocDestroyNotify(doc);
}

void qmFolquinApp::CreatePartEvents(IModelDoc* doc) {
  delete m_pPartEvents;
  m_pPartEvents = nullptr;
  if (!doc) return;
  // This reference is for the wrapper; the caller keeps its own and must still release it.
  doc->AddRef();
  m_pPartEvents = new qmFolquinCvPartDoc(doc);
  m_pPartEvents->SetApp(this);
}
