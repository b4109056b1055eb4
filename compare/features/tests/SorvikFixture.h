// The feature compare control's tests: an install folder of the test's own (a stand-in loader
// and the control's language file), a registry of the test's own, the stand-in host, and the
// control's application object made and started as the control makes it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include <map>
#include <utility>
#include <string>
#include <vector>

#include "platform/host/IModelDoc2.h"
#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/testing/TestFolder.h"
#include "platform/testing/TestRegistry.h"

class qmsrvApp;
class qmsrvCvDoc;

namespace halvory::test {

// A feature of a test part: its host type and name, whether it made a box body of its own (all
// of whose faces are its faces), its sub-features (bends), whether it is suppressed, its own
// appearance and values in place of its type's defaults.
struct PartFeature {
  std::string type;
  std::string name;
  bool madeBody = false;
  std::vector<PartFeature> subs;
  bool suppressed = false;
  std::optional<std::array<double, 9>> display;
  std::map<std::string, host::ParameterValue> values;
};

class SorvikTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the application object and starts it with the host; answers Init's result.
  bool StartApp();
  // Ends the application as the control's destruction does (nothing when there is none).
  void EndApp();
  // A part of one box (or an assembly/drawing sample) opened in the host.
  host::HostDocument* OpenPart(const std::string& name);
  host::HostDocument* Open(const std::string& path);
  // A part of the listed features (after the host's default ones), written as `name` and opened;
  // each body a feature made is a box 40 x 30 x 20 mm, 100 mm from the last.
  host::HostDocument* OpenFeaturePart(const std::string& name, const std::vector<PartFeature>& features);
  // Revisions 1 and 2 of a part under one file name, in the folders rev.1 and rev.2.
  std::pair<host::HostDocument*, host::HostDocument*> OpenRevisions(const std::string& file,
                                                                    const std::vector<PartFeature>& rev1,
                                                                    const std::vector<PartFeature>& rev2);
  // A new part made in the host (it has no path), held by `created`; its wrapper.
  qmsrvCvDoc* NewPart(com::ComPtr<IModelDoc2>& created);
  // The application's wrapper of an open document.
  static qmsrvCvDoc* Wrapper(host::HostDocument* doc);
  // Replaces the installed language file with `json`.
  void InstallLanguageFile(const std::string& json);
  // Removes the installed language file.
  void RemoveLanguageFile();
  std::string InstallFolder() const { return m_dir.Path() + "/crvHalvory"; }
  std::string LanguageFile() const { return InstallFolder() + "/lang/english/SorvikCvResu.json"; }

  TestFolder m_dir;
  ScopedTestRegistry m_registry{m_dir / "registry.sqlite"};
  com::ComPtr<host::HostApplication> m_host;
  void* m_loader = nullptr;
  platform::DefaultUserAgent m_agent;
  platform::ScopedUserAgent* m_agentScope = nullptr;
};

// The application started, the progress window switched off and its counters reset afterwards:
// the ground of the tests that collect and compare features.
class SorvikStartedTest : public SorvikTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// A boss of the given depth (metres) and a cut, as test features.
PartFeature BossFeature(const char* name, double depth = 0.01);
PartFeature CutFeature(const char* name);

// A feature of a type's default values; the same suppressed; the same with its own colour (red
// at `red`, the rest of its appearance fixed).
PartFeature PlainFeature(const char* type, const char* name);
PartFeature SuppressedFeature(PartFeature f);
PartFeature PaintedFeature(PartFeature f, double red);

// Two revisions of a part, written under one file name.
struct RevisionPair {
  std::string file;
  std::vector<PartFeature> rev1, rev2;
};
// The sample revision pairs: features.crvprt (a deeper boss, a fillet renamed in case only, a
// suppressed chamfer, a cut renamed, a thicken), patterns.crvprt (a mirror pattern removed, a
// circular pattern recoloured, a sketch pattern added) and sheetmetal.crvprt (a hem suppressed,
// a jog removed, an edge flange added).
const std::vector<RevisionPair>& SampleRevisionPairs();

// The text of a string of the shipped language file; empty when it has none.
std::string ShippedString(int id);

// Registry access of the tests, below HKEY_CURRENT_USER.
bool ReadRegDword(const std::string& key, const char* name, unsigned& value);
bool ReadRegString(const std::string& key, const char* name, std::string& value);
void WriteRegDword(const std::string& key, const char* name, unsigned value);
void WriteRegString(const std::string& key, const char* name, const std::string& value);
bool RegKeyExists(const std::string& key);

}  // namespace halvory::test
