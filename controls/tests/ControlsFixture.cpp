/*
 * Builds and takes down the surroundings of the controls tests: a host application with a new part
 * document, a tool application bound to that host, and two resource files written to disk and
 * loaded. The two JSON texts share several ids but word them differently (2857 is "Less" in one
 * and "dialog less" in the other), so a test can tell which source a text came from. SetUp goes
 * from host to document to tool application to dialog resources; TearDown starts with the resource
 * handle and ends with the host.
 */
#include "controls/tests/ControlsFixture.h"

#include <fstream>

#include "framework/CCvPartDoc.h"
#include "framework/CvToolApp.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/UserAgent.h"

namespace halvory::test {

namespace {

// The tool's own texts: what the length and angle edits show.
const char* kToolResources = R"({"language": "english", "strings": {
  "2810": "Tool: a length from %s to %s.",
  "2809": "Tool: an angle from %s to %s.",
  "2811": "Tool: a number from %s to %s.",
  "2901": "Tool: 100%% %d%n between %s and %s %x %s",
  "2857": "Less", "2858": "Greater", "2859": "Equal",
  "105": "The results belong to another document. Clear them?",
  "106": "Results", "3050": "Selecting features", "3068": "Check", "3069": "Uncheck",
  "2679": "tool-help.chm"}})";

// The current resource source while the dialogs run (the plain edit's texts come from it).
const char* kDialogResources = R"({"language": "english",
  "strings": {"2810": "Dialog: a length from %s to %s.", "2900": "100%% %d%n between %s and %s %x %s",
    "2857": "dialog less", "2858": "dialog greater", "2859": "dialog equal", "2679": "dialog-help.chm",
    "106": "dialog results", "3068": "dialog check"},
  "dialogs": {
    "500": {"caption": "Edits", "rect": [0, 0, 300, 200], "controls": [
      {"id": 1, "kind": "button", "caption": "OK", "style": ["default", "tabstop"]},
      {"id": 2, "kind": "button", "caption": "Cancel", "style": ["tabstop"]},
      {"id": 1001, "kind": "edit", "rect": [10, 10, 100, 20]},
      {"id": 1002, "kind": "spin", "rect": [112, 10, 12, 20]},
      {"id": 1003, "kind": "slider", "rect": [10, 40, 200, 20]},
      {"id": 1004, "kind": "edit", "rect": [10, 70, 100, 20]},
      {"id": 1005, "kind": "edit", "rect": [10, 100, 100, 20]},
      {"id": 1006, "kind": "edit", "rect": [10, 130, 100, 20]}]},
    "700": {"caption": "Groups", "rect": [0, 0, 300, 200], "controls": [
      {"id": 1, "kind": "button", "caption": "OK", "style": ["default", "tabstop"]},
      {"id": 2, "kind": "button", "caption": "Cancel", "style": ["tabstop"]},
      {"id": 1201, "kind": "edit", "rect": [60, 10, 100, 20]},
      {"id": 1202, "kind": "spin", "rect": [162, 10, 12, 20]},
      {"id": 1203, "kind": "button", "caption": "?", "rect": [10, 10, 40, 20]},
      {"id": 1204, "kind": "static", "caption": "Radius", "rect": [180, 10, 60, 20]},
      {"id": 1211, "kind": "edit", "rect": [60, 40, 100, 20]},
      {"id": 1212, "kind": "spin", "rect": [162, 40, 12, 20]},
      {"id": 1213, "kind": "button", "caption": "?", "rect": [10, 40, 40, 20]},
      {"id": 1214, "kind": "static", "caption": "Count", "rect": [180, 40, 60, 20]},
      {"id": 1221, "kind": "edit", "rect": [60, 70, 100, 20]}]},
    "600": {"caption": "Resizable", "rect": [0, 0, 400, 300], "controls": [
      {"id": 1, "kind": "button", "caption": "OK", "rect": [300, 260, 80, 25], "style": ["default", "tabstop"]},
      {"id": 1101, "kind": "edit", "rect": [10, 10, 200, 20]},
      {"id": 1102, "kind": "listbox", "rect": [10, 40, 200, 200]},
      {"id": 1103, "kind": "checkbox", "caption": "Check", "rect": [220, 10, 100, 20]},
      {"id": 1104, "kind": "groupbox", "caption": "Group", "rect": [220, 40, 160, 100]},
      {"id": 1105, "kind": "checkbox", "caption": "Tab stop", "rect": [220, 150, 100, 20], "style": ["tabstop"]},
      {"id": 1106, "kind": "static", "caption": "Label", "rect": [220, 180, 100, 20]}]}}})";

}  // namespace

// The constructor reports no error itself: a language file that does not load shows up as a null
// resource handle, which SetUp checks right after construction.
ControlsToolApp::ControlsToolApp(ICorvane* host, const std::string& json) {
  const std::string path = m_folder.Path() + "/ToolCvResu.json";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the next line loads it.
  std::ofstream(path) << json;
  m_hResource = platform::LoadResourceLibrary(path);
  m_pCorvaneApp = host;
  if (host) host->AddRef();
}

ControlsToolApp::~ControlsToolApp() = default;

CCvModelDoc* ControlsToolApp::CreateNewDoc(IModelDoc* doc) const { return new CCvPartDoc(doc); }

// A failed ASSERT leaves SetUp at once; GoogleTest then skips the test body but still runs
// TearDown, which may find later members still null.
void ControlsTest::SetUp() {
  m_host = host::CreateHostApplication();
  IModelDoc2* raw = nullptr;
  ASSERT_EQ(m_host->NewDocument(host::kDocPart, &raw), S_OK);
  m_doc = com::ComPtr<IModelDoc2>::Attach(raw);
  m_app = std::make_unique<ControlsToolApp>(static_cast<ICorvane*>(m_host.Get()), kToolResources);
  ASSERT_NE(m_app->GetResourceHandle(), nullptr) << platform::LastResourceError();
  SetToolApp(m_app.get());
  const std::string path = m_folder.Path() + "/dialogs.json";
  std::ofstream(path) << kDialogResources;
  m_dialogResources = platform::LoadResourceLibrary(path);
  ASSERT_NE(m_dialogResources, nullptr) << platform::LastResourceError();
  m_previousResources = AfxGetResourceHandle();
  AfxSetResourceHandle(m_dialogResources);
}

// The resource handle is switched back before its library is freed, the tool application is
// unregistered before it is destroyed, and the document is released before the host shuts down.
void ControlsTest::TearDown() {
  AfxSetResourceHandle(m_previousResources);
  if (m_dialogResources) platform::FreeResourceLibrary(m_dialogResources);
  SetToolApp(nullptr);
  m_app.reset();
  m_doc.Reset();
  if (m_host) m_host->Shutdown();
  m_host.Reset();
}

// QueryInterface adds a reference that is dropped again here, so the caller gets a borrowed
// pointer: it must not release it or use it after m_doc is reset.
IModelDoc* ControlsTest::Doc1() const {
  IModelDoc* doc = nullptr;
  m_doc->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&doc));
  if (doc) doc->Release();  // the document keeps it alive
  return doc;
}

// A test sees -99 if the call fails without writing a value, since the returned status is not
// looked at.
long ControlsTest::Pref(long id) const {
  long value = -99;
  Doc1()->GetUserPreferenceIntegerValue(id, &value);
  return value;
}

// Because ok starts as VARIANT_FALSE, a call that does not write it fails the assertion too. The
// assertion leaves just this function; the calling test runs on.
void ControlsTest::SetPref(long id, long value) const {
  VARIANT_BOOL ok = VARIANT_FALSE;
  Doc1()->SetUserPreferenceIntegerValue(id, value, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE) << id;
}

}  // namespace halvory::test
