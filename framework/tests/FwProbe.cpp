// A stand-in for a deliverable: links the framework statically, keeps one application object
// in a process-wide pointer of its own, and answers what the sharing test asks of it.
#include "framework/CCvApp.h"
#include "framework/CCvDrawingDoc.h"
#include "framework/CCvModelDoc.h"
#include "framework/CCvPartDoc.h"
#include "framework/CCvAssemblyDoc.h"
#include "framework/CvToolApp.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class ProbeApp : public CCvApp {
 public:
  CCvModelDoc* CreateNewDoc(IModelDoc* doc) const override { return new CCvPartDoc(doc); }
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc* doc) const override { return new CCvAssemblyDoc(doc, false); }
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc* doc) const override { return new CCvDrawingDoc(doc); }
  CString GetModuleBaseName() override { return FW_PROBE_NAME; }
  int OnAppDestroyNotify() override {
    g_app = nullptr;  // the object is gone when the base returns
    SetToolApp(nullptr);
    return CCvApp::OnAppDestroyNotify();
  }
  static ProbeApp* g_app;
};

ProbeApp* ProbeApp::g_app = nullptr;

}  // namespace

PROBE_EXPORT int ProbeStart(ICorvane* host) {
  if (ProbeApp::g_app) return 0;
  ProbeApp::g_app = new ProbeApp;
  SetToolApp(ProbeApp::g_app);
  if (!ProbeApp::g_app->Init(host)) return 0;
  ProbeApp::g_app->AddOpenDocs();
  return 1;
}

PROBE_EXPORT void* ProbeApplication() { return ProbeApp::g_app; }
// The application object as this library's copy of the framework helpers reach it.
PROBE_EXPORT void* ProbeToolApp() { return GetToolApp(); }
PROBE_EXPORT void* ProbeAdmin() { return ProbeApp::g_app ? ProbeApp::g_app->GetQMAdmin() : nullptr; }
PROBE_EXPORT int ProbeDocumentCount() { return ProbeApp::g_app ? int(ProbeApp::g_app->GetDocList().size()) : -1; }
PROBE_EXPORT const char* ProbeModuleName() { return FW_PROBE_NAME; }

PROBE_EXPORT void ProbeStop() {
  if (!ProbeApp::g_app) return;
  CCvApp* app = ProbeApp::g_app;
  ProbeApp::g_app = nullptr;
  SetToolApp(nullptr);
  app->Terminate();
}
