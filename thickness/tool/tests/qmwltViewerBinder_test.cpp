// The viewer binder in a loader folder of the test's own: which libraries it loads, and what
// its calls answer with and without the connector and its functions.
#include "thickness/tool/qmwltViewerBinder.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "platform/win/Module.h"
#include "thickness/tool/tests/WelthamFixture.h"

namespace fs = std::filesystem;

namespace halvory::test {
namespace {

// The binder follows whichever loader the process has: a test that ran the built suite before
// (in the same process) leaves the install folder's loader loaded, and these tests then do not
// hold.
class WltBinder : public WelthamTest {
 protected:
  void SetUp() override {
    WelthamTest::SetUp();
    HMODULE loader = GetModuleHandle("Ostrelo.dll");
    if (loader && platform::ModuleFileName(loader) != InstallFolder() + "/libOstrelo.so") {
      GTEST_SKIP() << "another loader is loaded in this process: " << platform::ModuleFileName(loader);
    }
  }
};

// The connector file of a folder when the process has loaded that very file; null otherwise.
void* LoadedConnector(const std::string& folder) {
  void* handle = dlopen((folder + "/libBridlan.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);  // the binder's load keeps it
  return handle;
}

std::string ConnectorLog(void* connector) {
  using LogFn = const char* (*)();
  auto log = reinterpret_cast<LogFn>(dlsym(connector, "TestConnectorLog"));
  return log ? log() : "(no log)";
}

// Every call that reaches no connector function answers null or 0; hole properties answer 1.
void ExpectEveryCallAnswersNothing(qmwltViewerBinder& binder) {
  const double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
  float points[6] = {};
  int* indices = nullptr;
  float* floats = nullptr;
  std::uint32_t* colours = nullptr;
  EXPECT_EQ(binder.CreateZVConfiguration("c"), nullptr);
  EXPECT_EQ(binder.CreateZVPartFromZVConfiguration("p", nullptr), nullptr);
  EXPECT_EQ(binder.CreateZVPart("p", nullptr), nullptr);
  EXPECT_EQ(binder.CreateZVBody("b"), nullptr);
  EXPECT_EQ(binder.CreateZVFace(nullptr), nullptr);
  EXPECT_EQ(binder.CreateZVEdge(nullptr), nullptr);
  EXPECT_EQ(binder.SetZVFacets(nullptr, 3, &floats, &floats, 3, &indices), 0);
  EXPECT_EQ(binder.SetZVVertexColor(nullptr, 3, &colours), 0);
  EXPECT_EQ(binder.SetZVEdgeColor(nullptr, 255), 0);
  EXPECT_EQ(binder.SetZVEdgePattern(nullptr, 1), 0);
  EXPECT_EQ(binder.SetTransformToZVPart(nullptr, nullptr), 0);
  EXPECT_EQ(binder.AddBodyToZVPart(nullptr, nullptr), 0);
  EXPECT_EQ(binder.AddBodyToZVAssembly(nullptr, nullptr), 0);
  EXPECT_EQ(binder.AddBodyToAnalysis(nullptr, nullptr), 0);
  EXPECT_EQ(binder.CreateZVAssemblyFromZVAssembly("a", nullptr), nullptr);
  EXPECT_EQ(binder.CreateZVAssemblyFromZVConfiguration("a", nullptr), nullptr);
  EXPECT_EQ(binder.CreateZVMotionFromZVConfiguration("m", nullptr), nullptr);
  EXPECT_EQ(binder.CreateZVTrajectory(nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(binder.CreateZVAnalysis("k", "n", "d"), nullptr);
  EXPECT_EQ(binder.CreateZVBillBoard(nullptr), nullptr);
  EXPECT_EQ(binder.DrawZVText(nullptr, "t", a, nullptr, 10.0f), 0);
  EXPECT_EQ(binder.DrawZVLine(nullptr, a, b), 0);
  EXPECT_EQ(binder.DrawZVPolygon(nullptr, 2, points, 1, nullptr), 0);
  EXPECT_EQ(binder.DrawZVPolyline(nullptr, 2, points), 0);
  EXPECT_EQ(binder.SetZVBillBoardPen(nullptr, nullptr), 0);
  EXPECT_EQ(binder.SetZVLine(nullptr, a, b), 0);
  EXPECT_EQ(binder.SetZVPolyline(nullptr, 2, points), 0);
  EXPECT_EQ(binder.SetZVCircle(nullptr, a, b, 1.0f), 0);
  EXPECT_EQ(binder.SetZVCircularArc(nullptr, a, b, a), 0);
  EXPECT_EQ(binder.IsPlativoInstalled(), 0);
  EXPECT_EQ(binder.PublishPlativoFile("x", 0, 0), 0);
  EXPECT_EQ(binder.SerializePlativoFile("x", 0, 0), 0);
}

TEST_F(WltBinder, WithoutTheViewerLibraryTheConnectorIsNotLoaded) {
  const std::string folder = InstallFolder();
  fs::copy_file(WELTHAM_TEST_CONNECTOR, fs::path(folder) / "libBridlan.so");
  qmwltViewerBinder binder;
  EXPECT_FALSE(binder.IsConnected());
  EXPECT_EQ(LoadedConnector(folder), nullptr);
  binder.CreateZVScene();
  EXPECT_EQ(binder.GetScene(), nullptr);
  binder.DestroyZVScene();
  const double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
  EXPECT_EQ(binder.AddHoleProperties(a, b, 1.0f), 1);
  EXPECT_EQ(binder.SetZVFaceColor(nullptr, 255), 0);
  ExpectEveryCallAnswersNothing(binder);
}

// With the viewer library the connector loads; a call reaches its function when the connector
// has one, and answers nothing otherwise.
TEST_F(WltBinder, CallsReachTheConnectorsFunctionsOnly) {
  const std::string folder = InstallFolder();
  fs::copy_file(WELTHAM_VEXLOR, fs::path(folder) / "libVexlor.so");
  fs::copy_file(WELTHAM_TEST_CONNECTOR, fs::path(folder) / "libBridlan.so");
  qmwltViewerBinder binder;
  ASSERT_TRUE(binder.IsConnected());
  void* connector = LoadedConnector(folder);
  ASSERT_NE(connector, nullptr);
  ASSERT_EQ(ConnectorLog(connector), "");

  binder.DestroyZVScene();  // no scene yet: nothing is called
  EXPECT_EQ(ConnectorLog(connector), "");
  ExpectEveryCallAnswersNothing(binder);
  EXPECT_EQ(ConnectorLog(connector), "");

  const double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
  EXPECT_EQ(binder.SetZVFaceColor(nullptr, 255), 1);
  EXPECT_EQ(binder.AddHoleProperties(a, b, 0.5f), 7);
  binder.CreateZVScene();
  EXPECT_NE(binder.GetScene(), nullptr);
  binder.DestroyZVScene();
  EXPECT_EQ(binder.GetScene(), nullptr);
  binder.DestroyZVScene();  // gone: nothing more is called
  EXPECT_EQ(ConnectorLog(connector),
            "SetZVFaceColor(255);AddHoleProperties(21.500000);CreateZVScene;DestroyZVScene(scene);");
}

TEST_F(WltBinder, WithoutTheLoaderNothingIsLoaded) {
  FreeLibrary(static_cast<HMODULE>(m_loader));
  m_loader = nullptr;
  const std::string folder = InstallFolder();
  fs::copy_file(WELTHAM_VEXLOR, fs::path(folder) / "libVexlor.so");
  fs::copy_file(WELTHAM_TEST_CONNECTOR, fs::path(folder) / "libBridlan.so");
  qmwltViewerBinder binder;
  EXPECT_FALSE(binder.IsConnected());
  binder.CreateZVScene();
  EXPECT_EQ(binder.GetScene(), nullptr);
}

// The built connector over the built viewer library: a scene with one coloured triangle is
// written to a file; the two functions the connector does not export answer nothing.
TEST_F(WltBinder, TheSuitesConnectorWritesAViewerFile) {
  const std::string folder = InstallFolder();
  fs::copy_file(WELTHAM_VEXLOR, fs::path(folder) / "libVexlor.so");
  fs::copy_file(WELTHAM_BRIDLAN, fs::path(folder) / "libBridlan.so");
  qmwltViewerBinder binder;
  ASSERT_TRUE(binder.IsConnected());
  binder.CreateZVScene();
  ASSERT_NE(binder.GetScene(), nullptr);
  ZVConfiguration* configuration = binder.CreateZVConfiguration("Default");
  ASSERT_NE(configuration, nullptr);
  ZVPart* part = binder.CreateZVPartFromZVConfiguration("part", configuration);
  ZVBody* body = binder.CreateZVBody("body");
  ZVFace* face = binder.CreateZVFace(body);
  ASSERT_NE(part, nullptr);
  ASSERT_NE(face, nullptr);
  float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  float normals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  int indices[4] = {3, 0, 1, 2};  // each polygon: its corner count, then its corners
  std::uint32_t colours[3] = {0xFF, 0xFF00, 0xFF0000};
  float* p = positions;
  float* n = normals;
  int* i = indices;
  std::uint32_t* c = colours;
  EXPECT_EQ(binder.SetZVFacets(face, 3, &p, &n, 4, &i), 1);
  EXPECT_EQ(binder.SetZVVertexColor(face, 3, &c), 1);
  EXPECT_EQ(binder.AddBodyToZVPart(part, body), 1);
  EXPECT_EQ(binder.SetTransformToZVPart(part, nullptr), 0);
  EXPECT_EQ(binder.CreateZVTrajectory(part, part, part, part, part), nullptr);
  const std::string file = m_dir / "part.zvprt";
  EXPECT_EQ(binder.SerializePlativoFile(file.c_str(), 0, 0), 1);
  binder.DestroyZVScene();
  EXPECT_EQ(binder.GetScene(), nullptr);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_GT(fs::file_size(file), 0u);
}

}  // namespace
}  // namespace halvory::test
