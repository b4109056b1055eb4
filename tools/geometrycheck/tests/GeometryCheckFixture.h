// The geometry check's tests: the stand-in host with a registry and a temporary folder of the
// test's own, the suite's install folder (whose loader library is mapped, so that the tool
// finds its language files beside it), and real parts: the generated samples, and bodies built
// here with Open CASCADE and opened from BREP files.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/testing/TestFolder.h"
#include "platform/testing/TestRegistry.h"

class qmtlvCvApp;
class qmtlvCvDoc;
class qmcvAdminInterface;

namespace halvory::test {

class GeometryCheckTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the tool as the loader does (InitUserDLL3); the working application or null.
  qmtlvCvApp* StartTool();
  // Opens a generated sample ("bracket.crvprt") and makes it active.
  host::HostDocument* OpenSample(const std::string& name);
  // Opens a BREP file written from a shape made by `kind`: "box", "disc" (one planar face
  // bounded by one circle), "two-boxes" (two separate solids).
  host::HostDocument* OpenShape(const std::string& kind);
  host::HostDocument* NewPart();
  // The wrapper of the host's active document, made when missing.
  qmtlvCvDoc* ActiveWrapper();
  // Message boxes shown so far, in order.
  std::vector<std::string> Messages() const;

  TestFolder m_folder;
  ScopedTestRegistry m_registry{m_folder / "registry.sqlite"};
  com::ComPtr<host::HostApplication> m_app;
  platform::ScriptedUserAgent m_agent;
  std::unique_ptr<platform::ScopedUserAgent> m_agentScope;

 private:
};

// The coordination object of the process (the one every deliverable shares).
qmcvAdminInterface* Admin();

}  // namespace halvory::test
