/*
 * Gives each test its own host application and helpers to start the tool and to open or build
 * documents. SetUp loads the library, puts the recording user agent in place and then makes the
 * host; TearDown undoes the last two in reverse. ActiveToolDoc answers null until the tool's
 * application exists, which StartTool brings about. The free functions read annotation texts, of
 * one annotation or of a whole walk.
 */
#include "tools/annotations/tests/AnnotationsFixture.h"

#include <filesystem>

#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "platform/host/IAnnotation.h"
#include "platform/host/IDrawingDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IView.h"
#include "platform/win/Module.h"
#include "tools/annotations/LumetraExports.h"
#include "tools/annotations/qmlmtCvApp.h"
#include "tools/annotations/qmlmtCvDoc.h"

namespace halvory::test {

void AnnotationsTest::SetUp() {
  // The tool looks for its language files beside the loader library, as installed.
  ASSERT_NE(LoadLibrary(HALVORY_INSTALL_DIR "/Ostrelo.dll"), nullptr);
  // In place before the host is made, so that m_agent can also record what comes up during the
  // host's start.
  m_agentScope = std::make_unique<platform::ScopedUserAgent>(m_agent);
  m_app = host::CreateHostApplication();
}

void AnnotationsTest::TearDown() {
  // The host's shut-down reaches the tool's application as it would at the end of a session.
  if (m_app) m_app->Shutdown();
  // Checked before m_app lets go of the host, so that Shutdown alone must have ended the tool's
  // application.
  EXPECT_EQ(GetLmtAppObject(), nullptr) << "the application outlived the host";
  m_app = nullptr;
  // The running marks of ids 0 to 9 are cleared, so that none carries over into the next test.
  if (qmcvAdminInterface* admin = GetAdmin())
    for (long id = 0; id < 10; ++id) admin->ReSetToolRunning(id);
  m_agentScope.reset();
}

qmlmtCvApp* AnnotationsTest::StartTool() {
  EXPECT_EQ(InitUserDLL3(m_app.Get()), 0);
  return GetLmtApp();
}

host::HostDocument* AnnotationsTest::OpenSample(const std::string& name) {
  return OpenFile(std::string(HALVORY_BINARY_DIR) + "/samples/" + name);
}

host::HostDocument* AnnotationsTest::OpenFile(const std::string& path) {
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc = m_app->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
  // Not fatal: a failed open is reported with the host's reason, and the caller gets null.
  EXPECT_NE(doc, nullptr) << reason;
  return doc;
}

host::HostDocument* AnnotationsTest::OpenCopy(const std::string& sample) {
  namespace fs = std::filesystem;
  // When the sample is annotated.crvprt itself it is copied twice, which overwrite_existing
  // allows.
  for (const char* f : {"annotated.crvprt", sample.c_str()})
    fs::copy_file(std::string(HALVORY_BINARY_DIR) + "/samples/" + f, m_folder / f, fs::copy_options::overwrite_existing);
  return OpenFile(m_folder / sample);
}

host::HostDocument* AnnotationsTest::DrawingOfNotes(const std::vector<std::string>& notes, const std::string& name) {
  namespace fs = std::filesystem;
  fs::copy_file(std::string(HALVORY_BINARY_DIR) + "/samples/annotated.crvprt", m_folder / "annotated.crvprt",
                fs::copy_options::overwrite_existing);
  IModelDoc2* doc = nullptr;
  m_app->NewDocument(3, &doc);
  com::ComPtr<IDrawingDoc> drawing;
  doc->QueryInterface(IID_OF(IDrawingDoc), reinterpret_cast<void**>(drawing.Put()));
  com::ComPtr<IView> view;
  drawing->CreateDrawViewFromModelView(BstrArg(CString(m_folder / "annotated.crvprt")), BstrArg(CString("*Front")), 0.1,
                                       0.1, view.Put());
  for (const std::string& n : notes) {
    com::ComPtr<IAnnotation> a;
    view->InsertNote(BstrArg(CString(n)), 0.1, 0.1, a.Put());
  }
  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc->SaveAs4(BstrArg(CString(m_folder / name)), 0, &errors, &warnings, &ok);
  doc->Release();
  return m_app->Active();
}

qmlmtCvDoc* AnnotationsTest::ActiveToolDoc() {
  qmlmtCvApp* app = GetLmtApp();
  if (!app) return nullptr;
  IModelDoc* active = nullptr;
  m_app->GetActiveDoc(&active);
  return active ? GetLmtToolDoc(app->SetCurrentDoc(active)) : nullptr;
}

std::vector<std::string> AnnotationsTest::Messages() const {
  std::vector<std::string> texts;
  for (const auto& e : m_agent.Events())
    if (e.kind == platform::UserAgentEvent::Kind::MessageBox) texts.push_back(e.text);
  return texts;
}

std::string TextOf(IAnnotation* annotation) {
  BSTR text = nullptr;
  if (annotation) annotation->GetText(&text);
  return TakeBstr(text).str();
}

// Goes on from where the walk stands, without a reset: with three annotations and a limit of 2,
// the first call gives two texts and the next one the third.
std::vector<std::string> WalkTexts(qmlmtCvDoc* doc, size_t limit) {
  std::vector<std::string> texts;
  if (!doc) return texts;
  for (size_t i = 0; i < limit; ++i) {
    IAnnotation* a = nullptr;
    doc->NextAnnotation(&a);
    if (!a) break;
    texts.push_back(TextOf(a));
    a->Release();
  }
  return texts;
}

}  // namespace halvory::test
