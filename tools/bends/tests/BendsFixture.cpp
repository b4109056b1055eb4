#include "tools/bends/tests/BendsFixture.h"

#include <fstream>

#include "coordination/qmcvAdminInterface.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/DocumentModel.h"
#include "platform/host/IModelDoc2.h"
#include "platform/win/Module.h"
#include "platform/win/RequestLog.h"
#include "tools/bends/FolquinExports.h"
#include "tools/bends/qmFolquinApp.h"
#include "tools/bends/qmFolquinCvDoc.h"

namespace halvory::test {

using com::ComPtr;

void BendsTest::SetUp() {
  // The tool looks for its language file beside the loader library, as installed.
  ASSERT_NE(LoadLibrary(HALVORY_INSTALL_DIR "/Ostrelo.dll"), nullptr);
  m_agentScope = std::make_unique<platform::ScopedUserAgent>(m_agent);
  m_app = host::CreateHostApplication();
  // The drawing builder checks the free memory before each step: the tests choose it rather
  // than take what the machine has while other jobs load it (the low-memory tests inject less).
  platform::requestlog::InjectAnswer("GlobalMemoryStatusEx", kAllMemory);
}

void BendsTest::TearDown() {
  // The host's shut-down reaches the tool's application as at the end of a session.
  if (m_app) m_app->Shutdown();
  if (GetFlqApp()) {
    ADD_FAILURE() << "the application outlived the host";
    GetFlqApp()->OnAppDestroyNotify();
  }
  m_app = nullptr;
  if (qmcvAdminInterface* admin = GetAdmin())
    for (long id = 0; id < 10; ++id) admin->ReSetToolRunning(id);
  m_agentScope.reset();
  platform::requestlog::ClearInjections();
}

qmFolquinApp* BendsTest::StartTool() {
  EXPECT_EQ(InitUserDLL3(m_app.Get()), 0);
  return GetFlqApp();
}

host::HostDocument* BendsTest::OpenSample(const std::string& name) {
  return OpenFile(std::string(HALVORY_BINARY_DIR) + "/samples/" + name);
}

host::HostDocument* BendsTest::OpenFile(const std::string& path) {
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc = m_app->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
  EXPECT_NE(doc, nullptr) << reason;
  return doc;
}

host::HostDocument* BendsTest::OpenChanged(const std::string& sample, const std::string& name,
                                           const std::function<void(host::DocumentModel&)>& change) {
  host::DocumentModel model;
  const host::FileResult read = host::ReadDocumentFile(std::string(HALVORY_BINARY_DIR) + "/samples/" + sample, model);
  EXPECT_TRUE(read.ok) << read.message;
  change(model);
  const std::string path = m_folder / name;
  std::ofstream(path) << host::FormatDocumentText(model);
  return OpenFile(path);
}

qmFolquinCvDoc* BendsTest::WrapActive() {
  qmFolquinApp* app = GetFlqApp();
  IModelDoc* active = nullptr;
  m_app->GetActiveDoc(&active);
  if (!app || !active) return nullptr;
  return dynamic_cast<qmFolquinCvDoc*>(app->SetCurrentDoc(active));
}

CQMBendPart BendsTest::CollectActive(long* others) {
  EXPECT_NE(WrapActive(), nullptr);
  ComPtr<IModelDoc2> doc;
  m_app->GetActiveDoc2(doc.Put());
  CQMBendPart part(doc.Get());
  long other = 0;
  part.CollectBodies(other);
  if (others) *others = other;
  return part;
}

std::vector<std::string> BendsTest::Messages() const {
  std::vector<std::string> texts;
  for (const auto& e : m_agent.Events())
    if (e.kind == platform::UserAgentEvent::Kind::MessageBox) texts.push_back(e.text);
  return texts;
}

}  // namespace halvory::test
