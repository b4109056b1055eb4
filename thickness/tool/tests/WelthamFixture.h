// The wall-thickness tool's tests: an install folder of the test's own (a stand-in loader and
// the tool's language file), an empty settings key, the stand-in host and real parts.
#pragma once

#include <gtest/gtest.h>

#include <TopoDS_Shape.hxx>

#include <string>
#include <vector>

#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/testing/TestFolder.h"
#include "platform/testing/TestRegistry.h"

class qmwltAnalysisParams;
class qmwltCvApp;
class qmwltCvDoc;
struct IBody2;

namespace halvory::test {

class WelthamTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the tool as the loader does (InitUserDLL3); the application object.
  qmwltCvApp* StartTool();
  host::HostDocument* OpenSample(const std::string& name);
  // A part file of `solids` boxes (none: a part with one sheet body).
  host::HostDocument* OpenPart(int solids);
  // The tool's document of the host's active part; null when there is none.
  qmwltCvDoc* ActiveToolDoc();
  int ToolDocCount();
  std::vector<std::string> Messages() const;
  std::string InstallFolder() const { return m_dir.Path() + "/crvHalvory"; }
  // Removes the language file, so that the tool's Init fails.
  void RemoveLanguageFile();

  TestFolder m_dir;
  ScopedTestRegistry m_registry{m_dir / "registry.sqlite"};
  com::ComPtr<host::HostApplication> m_host;
  void* m_loader = nullptr;
  platform::ScriptedUserAgent m_agent;
  platform::ScopedUserAgent* m_agentScope = nullptr;
};

class PartFile;

// Runs of the tool's document on parts made in the test.
class WelthamRunTest : public WelthamTest {
 protected:
  // Writes the part, opens it and starts the tool on it; the tool's document.
  qmwltCvDoc* StartOnPart(PartFile& part, const std::string& name);
  // The started tool on the document the file at `path` opens as (a part, or an import); the
  // host's document in `opened` when asked for.
  qmwltCvDoc* StartOnFile(const std::string& path, host::HostDocument** opened = nullptr);
  // A part of one body (feature "Boss1").
  qmwltCvDoc* StartOn(const TopoDS_Shape& shape, const std::string& name);
  // The page's values for a thin analysis at target metres.
  qmwltAnalysisParams& Live(double target, double resolution);
  // The part's solid bodies (held until the test ends or ReleaseBodies).
  std::vector<IBody2*> Bodies(qmwltCvDoc* doc);
  void ReleaseBodies();
  void TearDown() override;

  std::vector<IBody2*> m_bodies;
};

// Four steps of 10 x 20 mm side by side along x, 1, 2, 3 and 4 mm high, fused into one solid;
// each step keeps its own top and bottom face.
TopoDS_Shape SteppedPlate();
// The surface area of the shape as OCCT measures it (m²).
double OcctArea(const TopoDS_Shape& shape);

// Registers the built colour controls (the page's colour samples and colour bar) in the
// test's registry.
void RegisterSpectrol();

// The tool's key: reads one stored value's type and bytes; false when missing.
bool ReadToolValue(const char* name, DWORD& type, std::vector<unsigned char>& bytes);
void DeleteToolKey();

}  // namespace halvory::test
