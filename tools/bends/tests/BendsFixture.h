// The bend sequence tool's tests: the stand-in host with a registry and a temporary folder of
// the test's own, the suite's install folder (whose loader library is mapped, so that the tool
// finds its language file beside it) and the generated samples.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/testing/TestFolder.h"
#include "platform/testing/TestRegistry.h"
#include "tools/bends/CQMBendPart.h"

class qmFolquinApp;
class qmFolquinCvDoc;

namespace halvory::host {
struct DocumentModel;
}

namespace halvory::test {

// The sample models the build writes.
inline const std::string kSamples = HALVORY_BINARY_DIR "/samples";

class BendsTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // Starts the tool as the host does (InitUserDLL3); the application or null.
  qmFolquinApp* StartTool();
  // Opens a generated sample and makes it active.
  host::HostDocument* OpenSample(const std::string& name);
  host::HostDocument* OpenFile(const std::string& path);
  // A sample changed by `change` and written into the test's folder as `name`, opened (the
  // host makes it again from its definitions).
  host::HostDocument* OpenChanged(const std::string& sample, const std::string& name,
                                  const std::function<void(host::DocumentModel&)>& change);
  // The tool's wrapper of the active document, made (and listed) when missing; not run.
  qmFolquinCvDoc* WrapActive();
  qmFolquinCvDoc* WrapActiveForTests() { return WrapActive(); }
  // The part record of the active document, collected with the tool's wrapper of it current
  // (the walk finds the fixed face through it); `others` gets the flag of other bodies.
  CQMBendPart CollectActive(long* others = nullptr);
  // Message boxes and host messages shown so far, in order.
  std::vector<std::string> Messages() const;

  // An answer of the memory request that the platform clamps to the machine's total: all free.
  static constexpr double kAllMemory = 1e18;

  TestFolder m_folder;
  ScopedTestRegistry m_registry{m_folder / "registry.sqlite"};
  com::ComPtr<host::HostApplication> m_app;
  platform::ScriptedUserAgent m_agent;
  std::unique_ptr<platform::ScopedUserAgent> m_agentScope;
};

// The names of a list of bends, in order.
template <class List>
std::vector<std::string> BendNames(const List& bends) {
  std::vector<std::string> names;
  for (const auto& b : bends) names.push_back(b.GetName().str());
  return names;
}

}  // namespace halvory::test
