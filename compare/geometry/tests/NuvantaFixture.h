// The geometry compare tool's tests: an install folder of the test's own (a stand-in loader
// and the tool's language file), a registry and a temporary folder of the test's own, the
// stand-in host, and the tool's application made and started as the controls start it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/testing/TestFolder.h"
#include "platform/testing/TestRegistry.h"

class CAddInDoc;
class TopoDS_Shape;
struct IBody2;
struct IFace2;

namespace halvory::test {

class NuvantaTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the application, sets m_pTheApp and starts it; Start's answer.
  bool StartTool();
  // Ends the application as the document compare control does (OnAppExitNotify).
  void EndTool();
  host::HostDocument* Open(const std::string& path);
  // Copies a sample into the test's folder (or a sub-folder of it); answers the copy's path.
  std::string CopySample(const std::string& name, const std::string& folder = "");
  // The bracket-and-pin assembly with its two parts beside it, opened.
  host::HostDocument* OpenAssemblySample();
  // A part of one box body (metres) written into the test's folder.
  std::string WriteBoxPart(const std::string& name, double x, double y, double z);
  // A part of one body of the shape (an OCCT TopoDS_Shape) written into the test's folder.
  std::string WriteShapePart(const std::string& name, const void* shape);
  // The tool's wrapper of a host document; null when it has none.
  CAddInDoc* WrapperOf(host::HostDocument* doc);
  // A copy of a sample under another name in the test's folder; answers its path.
  std::string CopySampleAs(const std::string& name, const std::string& copyName);
  // Opens both files (the second in the configuration given), starts the tool and answers the
  // tool's wrappers of both documents.
  void OpenTwoAndStart(const std::string& first, const std::string& second, CAddInDoc*& doc1, CAddInDoc*& doc2,
                       const std::string& secondConfiguration = "");
  // The bracket-and-pin assemblies A and B with their parts copied, opened, the tool started and
  // each assembly saved as the part the volume comparison uses.
  void OpenAssembliesAsParts(CAddInDoc*& doc1, CAddInDoc*& doc2);
  // The temporary folder the test's process uses (with its trailing separator).
  std::string TempFolder() const { return m_dir.Path() + "/tmp/"; }
  std::string InstallFolder() const { return m_dir.Path() + "/crvHalvory"; }

  TestFolder m_dir;
  ScopedTestRegistry m_registry{m_dir / "registry.sqlite"};
  com::ComPtr<host::HostApplication> m_host;
  void* m_loader = nullptr;
  platform::DefaultUserAgent m_agent;
  platform::ScopedUserAgent* m_agentScope = nullptr;
  std::optional<TempFolderSetting> m_tempSetting;
};

// Every face of the document's solid and sheet bodies, each with one reference the caller
// releases.
std::vector<IFace2*> FacesOf(CAddInDoc* doc);
// The volume of a host body (its BREP read by OCCT).
double BodyVolume(IBody2* body);
// What a cubic B-spline profile of four poles (x, y, z in metres, in the XZ plane) sweeps turned
// once about the Z axis: a face of revolution, closed at the axis where the profile reaches it.
TopoDS_Shape RevolvedProfile(const double poles[4][3]);
// Values of the registry under HKEY_CURRENT_USER: false when missing. type receives REG_*.
bool ReadRegistryValue(const std::string& key, const char* name, unsigned long& type, std::string& bytes);
int RegistryValueCount(const std::string& key, bool& keyExists);
std::string TakeText(BSTR text);

}  // namespace halvory::test
