/*
 * Keeps the tool's one application object and the free functions that reach it. The constructor
 * publishes the object, and Init then loads the language library and the settings, takes in the
 * open documents and builds the view names and the journal manager. GetTlvApp hands the object out
 * only after that, while GetTlvAppObject does so from construction on. The tool settings last from
 * Init until SaveAndDeleteSettings, which Terminate and the destroy notification both go through.
 * The check selection exists from construction and reaches the settings only through
 * SaveCheckSelection.
 */
#include "tools/geometrycheck/qmtlvCvApp.h"

#include "framework/BstrArg.h"
#include "framework/CCvModulePaths.h"
#include "framework/CResHandleScope.h"
#include "framework/CvToolApp.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/UserAgent.h"
#include "tools/geometrycheck/TolvaneIds.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvCvJournalManager.h"
#include "tools/geometrycheck/qmtlvCvSettings.h"
#include "tools/geometrycheck/qmtlvcvInterface.h"
#include "ui/ResourceStrings.h"

namespace {

// A plain pointer that owns nothing: the constructor sets it and the destructor clears it.
qmtlvCvApp* g_pTlvApp = nullptr;

}  // namespace

qmtlvCvApp* GetTlvAppObject() { return g_pTlvApp; }

// Null until Init has succeeded, and null again while a repeated Init is under way, so callers
// need one null test and no separate check of the flag.
qmtlvCvApp* GetTlvApp() { return g_pTlvApp && g_pTlvApp->IsInitialised() ? g_pTlvApp : nullptr; }

// ---- qmtlvApp ------------------------------------------------------------------------------------

qmtlvApp::qmtlvApp() : m_pCheckSelection(new TlvCheckSelection) {}

// Nothing is saved here. After SaveAndDeleteSettings the tool settings pointer is already null and
// its delete does nothing.
qmtlvApp::~qmtlvApp() {
  delete m_pCheckSelection;
  m_pCheckSelection = nullptr;
  delete m_pSettings;
  delete m_pReportSettings;
}

void qmtlvApp::ActivateDocument(CString name) {
  if (!m_pCorvaneApp) return;
  long errors = 0;
  IModelDoc2* doc = nullptr;
  // The host returns a reference in doc, which has to be released even though only the activation
  // is wanted.
  m_pCorvaneApp->ActivateDoc3(BstrArg(name), VARIANT_FALSE, &errors, &doc);
  if (doc) doc->Release();
}

CString qmtlvApp::GetHelpFilePath(int id) {
  CResHandleScope scope;
  CString result = LoadResString(kTlvStrDefaultHelp);
  CString text;
  // Only a text found under id gets the loader and language folders in front; the default text is
  // returned as it was loaded.
  if (text.LoadString(UINT(id))) result = CCvModulePaths(this).GetLoaderFolder() + "lang/English/" + text;
  return result;
}

// Reads the live selection at each call, so a changed switch or threshold shows at once. In the
// getters that return double the fallback 0 becomes 0.0.
#define TLV_SELECTION_VALUE(field) (m_pCheckSelection ? m_pCheckSelection->field : 0)
int qmtlvApp::IsShortEdgeOn() { return TLV_SELECTION_VALUE(shortEdgeOn); }
int qmtlvApp::IsSmallFaceOn() { return TLV_SELECTION_VALUE(smallFaceOn); }
int qmtlvApp::IsSliverFaceOn() { return TLV_SELECTION_VALUE(sliverFaceOn); }
int qmtlvApp::IsKnifeEdgeOn() { return TLV_SELECTION_VALUE(knifeEdgeOn); }
int qmtlvApp::IsKnifeVertexOn() { return TLV_SELECTION_VALUE(knifeVertexOn); }
int qmtlvApp::IsDiscontinuousEdgeOn() { return TLV_SELECTION_VALUE(discontinuousEdgeOn); }
int qmtlvApp::IsDiscontinuousFaceOn() { return TLV_SELECTION_VALUE(discontinuousFaceOn); }
double qmtlvApp::GetShortEdgeThreshold() { return TLV_SELECTION_VALUE(shortEdgeThreshold); }
double qmtlvApp::GetSmallFaceThreshold() { return TLV_SELECTION_VALUE(smallFaceThreshold); }
double qmtlvApp::GetSliverFaceThreshold() { return TLV_SELECTION_VALUE(sliverFaceThreshold); }
double qmtlvApp::GetKnifeEdgeAngle() { return TLV_SELECTION_VALUE(knifeEdgeAngle); }
double qmtlvApp::GetKnifeVertexAngle() { return TLV_SELECTION_VALUE(knifeVertexAngle); }
#undef TLV_SELECTION_VALUE
// A stored angle of 5 gives 180 - 5 = 175. Without a selection the answer is 0, not 180.
double qmtlvApp::GetKnifeEdgeBound() { return m_pCheckSelection ? 180.0 - m_pCheckSelection->knifeEdgeAngle : 0.0; }
double qmtlvApp::GetKnifeVertexBound() { return m_pCheckSelection ? 180.0 - m_pCheckSelection->knifeVertexAngle : 0.0; }

bool qmtlvApp::SaveCheckSelection() {
  const TlvCheckSelection* s = m_pCheckSelection;
  if (!s || !m_pSettings) return false;
  // Tested before the first SetValue, so a selection with everything off leaves the stored
  // switches untouched.
  if (!s->shortEdgeOn && !s->smallFaceOn && !s->sliverFaceOn && !s->knifeEdgeOn && !s->knifeVertexOn &&
      !s->discontinuousEdgeOn && !s->discontinuousFaceOn)
    return false;
  qmtlvCvSettings& settings = *m_pSettings;
  // A threshold of a check that is off keeps what was stored.
  auto pair = [&settings](const char* check, const char* param, int on, double value) {
    settings.SetValue(check, on);
    if (on) settings.SetValue(param, value);
  };
  pair("CheckSmallEdge", "ParamSmallEdge", s->shortEdgeOn, s->shortEdgeThreshold);
  pair("CheckSmallFace", "ParamSmallFace", s->smallFaceOn, s->smallFaceThreshold);
  pair("CheckSliverFace", "ParamSliverFace", s->sliverFaceOn, s->sliverFaceThreshold);
  pair("CheckKnifeEdge", "ParamKnifeEdge", s->knifeEdgeOn, s->knifeEdgeAngle);
  pair("CheckKnifeVertex", "ParamKnifeVertex", s->knifeVertexOn, s->knifeVertexAngle);
  settings.SetValue("CheckDiscontFace", s->discontinuousFaceOn);
  settings.SetValue("CheckDiscontEdge", s->discontinuousEdgeOn);
  // The three group switches are derived from the single checks. With only the short edge check
  // on, CheckInsignificantGeometry becomes 1 and the two other groups become 0.
  settings.SetValue("CheckInsignificantGeometry", (s->shortEdgeOn || s->smallFaceOn || s->sliverFaceOn) ? 1 : 0);
  settings.SetValue("CheckSharpAngles", (s->knifeEdgeOn || s->knifeVertexOn) ? 1 : 0);
  settings.SetValue("CheckDiscontinuousGeometry", (s->discontinuousFaceOn || s->discontinuousEdgeOn) ? 1 : 0);
  // The answer reflects the registry write alone; the settings in memory hold the new values
  // either way.
  return settings.SaveToRegistry() != 0;
}

void qmtlvApp::AddViewName(const CString& id, const CString& name) { m_viewNames.Add(name, id); }

CString qmtlvApp::GetViewNameById(const CString& id) {
  CString name;
  m_viewNames.GetNameById(id, name);
  return name;
}

CString qmtlvApp::GetViewIdByName(const CString& name) {
  CString id;
  m_viewNames.GetIdByName(name, id);
  return id;
}

// ---- qmtlvCvApp ----------------------------------------------------------------------------------

qmtlvCvApp::qmtlvCvApp() {
  g_pTlvApp = this;
  SetToolApp(this);
}

qmtlvCvApp::~qmtlvCvApp() {
  // Both globals are cleared only if they still name this object, so destroying it cannot
  // unregister another one that has registered since.
  if (g_pTlvApp == this) g_pTlvApp = nullptr;
  if (GetToolApp() == this) SetToolApp(nullptr);
  delete m_pJournalManager;
  m_pJournalManager = nullptr;
}

bool qmtlvCvApp::Init(ICorvane* host) {
  // Cleared first, so an early return leaves GetTlvApp answering null even if an earlier Init had
  // succeeded.
  m_bInitialised = false;
  if (!CCvApp::Init(host)) return false;
  const CString path = CCvModulePaths(this).GetResourceDllPath();
  if (!LoadToolResourceLibrary(path, path)) return false;

  // Deleting the previous objects lets Init run more than once without leaking; on the first run
  // the pointers are null.
  delete m_pSettings;
  m_pSettings = new qmtlvCvSettings;
  m_pSettings->Load();
  delete m_pReportSettings;
  m_pReportSettings = new qmtlvCvReportSettings;
  m_pReportSettings->LoadFromRegistry();

  // The flag is still false here, so code that runs while the open documents are taken in gets
  // null from GetTlvApp.
  AddOpenDocs();

  m_viewNames.Build();
  delete m_pJournalManager;
  m_pJournalManager = new qmtlvCvJournalManager(this);
  m_bInitialised = true;
  return true;
}

void qmtlvCvApp::SaveAndDeleteSettings() {
  // OnAppDestroyNotify comes here directly and again through Terminate; the second time the
  // pointer is null and nothing is saved twice.
  if (!m_pSettings) return;
  m_pSettings->SaveToRegistry();
  delete m_pSettings;
  m_pSettings = nullptr;
}

void qmtlvCvApp::Terminate() {
  SaveAndDeleteSettings();
  CCvApp::Terminate();
}

CCvModelDoc* qmtlvCvApp::CreateNewDoc(IModelDoc* doc) const { return new qmtlvCvDoc(doc); }

int qmtlvCvApp::OnAppDestroyNotify() {
  ReleaseTlvAutomationObject();
  FreeResourceDll();
  SaveAndDeleteSettings();
  Terminate();
  return 1;
}

qmcvAdminInterface* GetTlvAdmin() {
  qmtlvCvApp* app = GetTlvApp();
  return app ? app->GetQMAdmin() : nullptr;
}

qmtlvCvDoc* GetTlvActiveDoc() {
  qmtlvCvApp* app = GetTlvApp();
  if (!app) return nullptr;
  // The cast gives null for a missing wrapper or one of another kind, and then the host is asked
  // for its active document.
  if (auto* doc = dynamic_cast<qmtlvCvDoc*>(app->GetActiveDoc())) return doc;
  IModelDoc* active = nullptr;
  if (ICorvane* host = app->GetCorvaneApp()) host->GetActiveDoc(&active);
  // The reference from the host goes along to SetCurrentDoc; it is released here only when the
  // document is not handed on.
  if (active && app->GetActiveDocType() == 1) return dynamic_cast<qmtlvCvDoc*>(app->SetCurrentDoc(active));
  if (active) active->Release();
  return nullptr;
}
