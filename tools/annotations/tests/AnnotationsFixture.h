// The annotation tool's tests: the stand-in host with a registry and a temporary folder of the
// test's own, the suite's install folder (whose loader library is mapped, so that the tool finds
// its language files beside it) and the generated samples.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/testing/TestFolder.h"
#include "platform/testing/TestRegistry.h"

class qmlmtCvApp;
class qmlmtCvDoc;
struct IAnnotation;

namespace halvory::test {

class AnnotationsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the tool as the loader does (InitUserDLL3); the working application or null.
  qmlmtCvApp* StartTool();
  // Opens a generated sample ("annotated.crvprt") and makes it active.
  host::HostDocument* OpenSample(const std::string& name);
  // Opens a file by its full path and makes it active.
  host::HostDocument* OpenFile(const std::string& path);
  // A copy of a sample (and the part its views show) in the test's folder, opened and active.
  host::HostDocument* OpenCopy(const std::string& sample);
  // A new drawing with notes of these texts on a view, saved in the test's folder as `name`.
  host::HostDocument* DrawingOfNotes(const std::vector<std::string>& notes, const std::string& name = "notes.crvdrw");
  // The tool document of the host's active document, its wrapper made when missing.
  qmlmtCvDoc* ActiveToolDoc();
  // Message boxes shown so far, in order.
  std::vector<std::string> Messages() const;

  TestFolder m_folder;
  ScopedTestRegistry m_registry{m_folder / "registry.sqlite"};
  com::ComPtr<host::HostApplication> m_app;
  platform::ScriptedUserAgent m_agent;
  std::unique_ptr<platform::ScopedUserAgent> m_agentScope;
};

// The text of an annotation.
std::string TextOf(IAnnotation* annotation);
// The texts the tool document's walk hands out, to its end (at most `limit`, so that a walk
// that never ends fails instead of hanging).
std::vector<std::string> WalkTexts(qmlmtCvDoc* doc, size_t limit = 1000);

}  // namespace halvory::test
