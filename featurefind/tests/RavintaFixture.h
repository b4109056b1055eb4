// The find/replace control's tests: an install folder of the test's own (a stand-in loader and
// the control's language file), a registry of the test's own, the stand-in host, the tool's
// application made as the control makes it, and parts of domes made by the host's modeller.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "featurefind/qmFeatureList.h"
#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/testing/TestFolder.h"
#include "platform/testing/TestRegistry.h"

class CMyPropertySheet;
class qmrvnApp;
class qmrvnCvPartDoc;

namespace halvory::test {

// A list of domes: the find and replace models are domes, the rows their names.
class DomeTestList : public qmFeatureList {
 public:
  DomeTestList();
  ~DomeTestList() override;
  bool EditReplaceValues(int, qmFeatureList*) override { return false; }
  bool EditFindValues() override { return false; }
  bool TakeFindValuesFromFeature(IFeature*) override { return false; }
  void ResetFindValues() override;
  void AddResultRow(modFeature* feature, int index, int state) override;
  CString& GetClassName(CString& out) override { return out = "DomeTestList"; }
  // The rows as AddResultRow made them (state 0) or changed them (other states).
  std::vector<std::string> rows;

 protected:
  bool IsListType(const CString& typeName) const override { return typeName == "Dome"; }
  modFeature* CreateModel(IFeature* feature, IModelDoc* document, const CString&) override;
};

// The height operator and value of a dome model.
void SetDomeHeight(modFeature* model, double height, int op);
double DomeHeight(modFeature* model);

class RavintaTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the application as the control's connect does; answers Init's result.
  bool StartApp();
  // Ends the application as the control's destruction does (nothing when there is none).
  void EndApp();
  // A part of `posts` posts on a block, each capped by a dome "Dome<k>" (DomePartHeight),
  // made by the host's modeller and opened; the application follows it.
  host::HostDocument* OpenDomePart(int posts, const std::string& file = "domes.crvprt");
  // The tool's wrapper of a host document (made when missing).
  qmrvnCvPartDoc* PartOf(host::HostDocument* doc);
  // A main window (not made a window) in `mode` on the active document, as g_pRVNSheet.
  CMyPropertySheet* OpenSheet(int mode);
  void CloseSheet();
  std::string InstallFolder() const { return m_dir.Path() + "/crvHalvory"; }

  TestFolder m_dir;
  ScopedTestRegistry m_registry{m_dir / "registry.sqlite"};
  com::ComPtr<host::HostApplication> m_host;
  void* m_loader = nullptr;
  platform::DefaultUserAgent m_agent;
  platform::ScopedUserAgent* m_agentScope = nullptr;
};

// The text of a string of the shipped language file; empty when it has none.
std::string RavintaString(int id);
// The height of dome k (from 1) of OpenDomePart: 1 mm, then 0.2 mm more for each of the next nine.
double DomePartHeight(int k);
// The part's volume by the host's mass properties (OCCT).
double VolumeOf(host::HostDocument* doc);
// A feature of the document by name (the document keeps it; no reference for the caller).
IFeature* FeatureOf(host::HostDocument* doc, const char* name);
bool IsFeatureSuppressed(host::HostDocument* doc, const char* name);

}  // namespace halvory::test
