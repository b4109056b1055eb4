/*
 * Gives each wall-thickness test a private install folder, an emptied settings key and a host
 * application of its own, and takes them down again afterwards. SetUp loads the copied library
 * before it creates the host. A test then starts the tool through InitUserDLL3, either directly or
 * by way of StartOn and StartOnPart, which write a part, open it in the host and call g_OnWeltham.
 * The tool's application and the admin object are reached through global functions, so TearDown
 * has to detach the one and clear the flags of the other.
 */
#include "thickness/tool/tests/WelthamFixture.h"

#include "platform/com/ClassRegistry.h"
#include "platform/win/Module.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pln.hxx>

#include <filesystem>

#include "coordination/qmcvAdminInterface.h"
#include "framework/CSettingsKey.h"
#include "framework/tests/ModelDocFixture.h"
#include "framework/QMFpArray.h"
#include "platform/host/IBody2.h"
#include "platform/host/IModelDoc.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "thickness/tool/WelthamExports.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"

namespace fs = std::filesystem;

namespace halvory::test {

namespace {

const std::string kToolKey = std::string(kHalvorySettingsRoot) + "\\Weltham";

}  // namespace

// The value has to fit the 256-byte buffer. The vector is assigned only after a successful query,
// so a false result leaves the caller's bytes as they were.
bool ReadToolValue(const char* name, DWORD& type, std::vector<unsigned char>& bytes) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kToolKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  unsigned char data[256] = {};
  DWORD size = sizeof(data);
  const bool ok = RegQueryValueEx(key, name, nullptr, &type, data, &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (ok) bytes.assign(data, data + size);
  return ok;
}

TopoDS_Shape SteppedPlate() {
  TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 0.01, 0.02, 0.001).Shape();
  // Each box starts where the one before ends, so neighbours share a wall and the fuse joins them:
  // for i = 3 the box starts at x = 0.03 and is 0.004 high.
  for (int i = 1; i < 4; ++i)
    plate = BRepAlgoAPI_Fuse(plate, BRepPrimAPI_MakeBox(gp_Pnt(0.01 * i, 0, 0), 0.01, 0.02, 0.001 * (i + 1)).Shape())
                .Shape();
  // The fuse can wrap its solid in a compound, and the tests want the solid itself; the whole
  // shape is returned only if it holds none.
  TopExp_Explorer solid(plate, TopAbs_SOLID);
  return solid.More() ? solid.Current() : plate;
}

// For surface properties the mass that OCCT adds up is the area, so a face of 0.01 by 0.02 counts
// as 0.0002.
double OcctArea(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::SurfaceProperties(shape, props);
  return props.Mass();
}

// The result is ignored because the key may not exist, as when SetUp clears it before the first
// write.
void DeleteToolKey() { RegDeleteKey(HKEY_CURRENT_USER, kToolKey.c_str()); }

// The files are copied first because the library is loaded from the copy. A failed load leaves
// SetUp early with no host and no agent scope; TearDown still runs then and copes with the null
// members.
void WelthamTest::SetUp() {
  const fs::path install = InstallFolder();
  fs::create_directories(install / "lang" / "english");
  fs::copy_file(HALVORY_TEST_LOADER, install / "libOstrelo.so", fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(HALVORY_SOURCE_DIR) / "lang" / "english" / "WelthamCvResu.json",
                install / "lang" / "english" / "WelthamCvResu.json");
  fs::create_directories(install / "lang" / "english" / "images");
  fs::copy(fs::path(HALVORY_SOURCE_DIR) / "lang" / "english" / "images" / "weltham",
           install / "lang" / "english" / "images" / "weltham");
  m_loader = LoadLibrary((install / "libOstrelo.so").c_str());
  ASSERT_NE(m_loader, nullptr) << platform::ModuleLastError();
  DeleteToolKey();
  m_agentScope = new platform::ScopedUserAgent(m_agent);
  m_host = host::CreateHostApplication();
}

// The tool is detached while the host still exists, then the host goes, and the library is freed
// only after both.
void WelthamTest::TearDown() {
  WelthamDetach();
  EXPECT_EQ(GetWltApp(), nullptr);
  if (m_host) m_host->Shutdown();
  m_host.Reset();
  // Running flags live in the admin object, not in the fixture, so ids 0 to 9 are cleared lest one
  // test's tool count as running in the next.
  if (qmcvAdminInterface* admin = GetAdmin())
    for (long id = 0; id < 10; ++id) admin->ReSetToolRunning(id);
  delete m_agentScope;
  if (m_loader) FreeLibrary(static_cast<HMODULE>(m_loader));
  DeleteToolKey();
}

// A start that returns anything but 0 is recorded as a failure here, so a test that expects Init
// to fail must call InitUserDLL3 itself.
qmwltCvApp* WelthamTest::StartTool() {
  EXPECT_EQ(InitUserDLL3(m_host.Get()), 0);
  return GetWltApp();
}

host::HostDocument* WelthamTest::OpenSample(const std::string& name) {
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc = m_host->Open(std::string(HALVORY_BINARY_DIR) + "/samples/" + name, 0, host::kOpenSilent,
                                         "", errors, warnings, reason);
  EXPECT_NE(doc, nullptr) << reason;
  return doc;
}

host::HostDocument* WelthamTest::OpenPart(int solids) {
  PartFile part;
  for (int i = 0; i < solids; ++i) {
    // Boxes 40 mm wide stand 100 mm apart, so they never touch and stay separate bodies: the
    // second spans x = 0.1 to 0.14.
    const int b = part.AddBody(BRepPrimAPI_MakeBox(gp_Pnt(0.1 * i, 0, 0), 0.04, 0.03, 0.02).Shape(),
                               "Box" + std::to_string(i));
    part.AddBodyFeature("Boss", "Boss" + std::to_string(i), b);
  }
  if (solids == 0) {
    const int b = part.AddBody(BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp::DZ()), 0, 0.04, 0, 0.03).Shape(),
                               "Sheet");
    part.AddBodyFeature("Imported", "Sheet", b);
  }
  // The file is named by the count alone, so a second part with the same count in one test goes to
  // the same path.
  const std::string path = m_dir / ("part" + std::to_string(solids) + ".crvprt");
  part.Write(path);
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc = m_host->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
  EXPECT_NE(doc, nullptr) << reason;
  return doc;
}

qmwltCvDoc* WelthamTest::ActiveToolDoc() {
  qmwltCvApp* app = GetWltApp();
  return app ? dynamic_cast<qmwltCvDoc*>(app->GetActiveDoc()) : nullptr;
}

int WelthamTest::ToolDocCount() {
  qmwltCvApp* app = GetWltApp();
  return app ? int(app->GetDocList().size()) : 0;
}

std::vector<std::string> WelthamTest::Messages() const {
  std::vector<std::string> texts;
  for (const auto& e : m_agent.Events())
    if (e.kind == platform::UserAgentEvent::Kind::MessageBox) texts.push_back(e.text);
  return texts;
}

void WelthamTest::RemoveLanguageFile() {
  fs::remove(fs::path(InstallFolder()) / "lang" / "english" / "WelthamCvResu.json");
}

qmwltCvDoc* WelthamRunTest::StartOnPart(PartFile& part, const std::string& name) {
  StartTool();
  const std::string path = m_dir / (name + ".crvprt");
  part.Write(path);
  return StartOnFile(path);
}

// Expects the tool to be started already, which StartOnPart does before it comes here. g_OnWeltham
// gets no document, so the file must be opened first to be the active one.
qmwltCvDoc* WelthamRunTest::StartOnFile(const std::string& path, host::HostDocument** opened) {
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc = m_host->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
  EXPECT_NE(doc, nullptr) << reason;
  if (opened) *opened = doc;
  g_OnWeltham();
  return ActiveToolDoc();
}

qmwltCvDoc* WelthamRunTest::StartOn(const TopoDS_Shape& shape, const std::string& name) {
  PartFile part;
  part.AddBodyFeature("Boss", "Boss1", part.AddBody(shape, "Body"));
  return StartOnPart(part, name);
}

// Changes the application's own parameters, not a copy, and needs a started tool. Fields not set
// here keep their values.
qmwltAnalysisParams& WelthamRunTest::Live(double target, double resolution) {
  qmwltAnalysisParams& p = *GetWltApp()->GetAnalysisParams();
  p.TargetThickness = target;
  p.AnalysisType = 0;
  p.Resolution = resolution;
  return p;
}

// Appends to m_bodies and returns everything collected so far, so a second call without
// ReleaseBodies in between lists the bodies twice.
std::vector<IBody2*> WelthamRunTest::Bodies(qmwltCvDoc* doc) {
  QMFpArray<IBody2*> list;
  doc->GetBodies(list);
  for (int i = 0; i < list.GetSize(); ++i) m_bodies.push_back(list[i]);
  return m_bodies;
}

void WelthamRunTest::ReleaseBodies() {
  for (IBody2* b : m_bodies) b->Release();
  m_bodies.clear();
}

// The held bodies are released before the base class detaches the tool and shuts the host down.
void WelthamRunTest::TearDown() {
  ReleaseBodies();
  WelthamTest::TearDown();
}

}  // namespace halvory::test

namespace halvory::test {
// A failed assertion leaves only this function: the second class is then not registered, but the
// calling test goes on.
void RegisterSpectrol() {
  // Written into the test's own registry.
  ASSERT_EQ(com::RegisterInprocServer(com::Guid("{5B0E2F31-7A44-4C8B-9D1E-3C6A2B7F9E01}"), "SPECTROL1.Spectrol1Ctrl.28",
                                      "Spectrol colour chooser", WELTHAM_SPECTROL),
            S_OK);
  ASSERT_EQ(com::RegisterInprocServer(com::Guid("{5B0E2F32-7A44-4C8B-9D1E-3C6A2B7F9E02}"), "SPECTROL2.Spectrol2Ctrl.28",
                                      "Spectrol colour bar", WELTHAM_SPECTROL),
            S_OK);
}
}  // namespace halvory::test
