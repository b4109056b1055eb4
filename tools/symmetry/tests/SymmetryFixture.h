// The symmetry tool's tests: an install folder of the test's own (a stand-in loader and the
// tool's language file), an empty settings key, the stand-in host, and the tool's application
// started as the loader starts it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/testing/TestFolder.h"
#include "platform/testing/TestRegistry.h"

class qmmrlApp;
class qmmrlDoc;

namespace halvory::test {

class SymmetryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the tool (0 as InitUserDLL3 answers) with the host's language.
  int StartTool();
  // Ends the tool as the host's destroy event does.
  void EndTool();
  host::HostDocument* Open(const std::string& path);
  host::HostDocument* OpenSample(const std::string& name);
  // Copies a sample into the test's folder without opening it; answers the copy's path.
  std::string CopySample(const std::string& name);
  // The bracket-and-pin assembly with the two parts it places beside it.
  host::HostDocument* OpenAssemblySample();
  // The generated mirror assembly, written with its parts into the test's folder and opened.
  host::HostDocument* OpenMirrorAssemblySample();
  // A part file with the bodies given (solid boxes, sheet faces); hidden ones marked so.
  std::string WritePart(const std::string& name, int solids, int sheets, int hiddenSolids = 0);
  // Registers the tree control and the colour chooser the page's results use.
  void RegisterPageControls();
  // The tool's wrapper of the host's active document (made when missing).
  qmmrlDoc* ActiveToolDoc();
  std::string InstallFolder() const { return m_dir.Path() + "/crvHalvory"; }

  TestFolder m_dir;
  ScopedTestRegistry m_registry{m_dir / "registry.sqlite"};
  com::ComPtr<host::HostApplication> m_host;
  void* m_loader = nullptr;
  platform::DefaultUserAgent m_agent;
  platform::ScopedUserAgent* m_agentScope = nullptr;
};

// Reads one value of the tool's key from the registry itself; false when it is missing.
bool ReadRegistryInt(const char* name, int& value);
bool ReadRegistryString(const char* name, std::string& value);
int RegistryValueCount(bool& keyExists);
void DeleteToolKey();
// The rows of the tables of a report page (UTF-16LE with its byte-order mark), each as its
// cells' texts without markup joined with "|"; empty when the page cannot be read.
std::vector<std::string> ReportTableRows(const std::string& pagePath);
// Frees a BSTR the host handed out and answers its text.
std::string TakeText(BSTR text);

}  // namespace halvory::test
