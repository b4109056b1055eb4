#include "tools/annotations/tests/AnnotationsFixture.h"

#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "platform/host/IAnnotation.h"
#include "platform/win/Module.h"
#include "tools/annotations/LumetraExports.h"
#include "tools/annotations/qmlmtCvApp.h"
#include "tools/annotations/qmlmtCvDoc.h"

namespace halvory::test {

void AnnotationsTest::SetUp() {
  // The tool looks for its language files beside the loader library, as installed.
  ASSERT_NE(LoadLibrary(HALVORY_INSTALL_DIR "/Ostrelo.dll"), nullptr);
  m_agentScope = std::make_unique<platform::ScopedUserAgent>(m_agent);
  m_app = host::CreateHostApplication();
}

void AnnotationsTest::TearDown() {
  // The host's shut-down reaches the tool's application as it would at the end of a session.
  if (m_app) m_app->Shutdown();
  EXPECT_EQ(GetLmtAppObject(), nullptr) << "the application outlived the host";
  m_app = nullptr;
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
  EXPECT_NE(doc, nullptr) << reason;
  return doc;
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
