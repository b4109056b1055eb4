/*
 * Sets up and takes down the surroundings the geometry compare tests run in, and supplies helpers
 * that write, copy and open models and read results back. Each test gets its own install folder,
 * loader module and host application. The tool itself starts only when a test calls StartTool,
 * usually after the documents are open. From then on the global m_pTheApp links the tests to the
 * tool, and WrapperOf leads from a host document to the tool's object for it.
 */
#include "compare/geometry/tests/NuvantaFixture.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Builder.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp.hxx>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/win/RequestLog.h"

namespace fs = std::filesystem;

namespace halvory::test {

// Takes ownership of the string: the text is copied before the BSTR is freed, so the caller must
// not use or free it afterwards.
std::string TakeText(BSTR text) {
  std::string s = com::ToString(text);
  SysFreeString(text);
  return s;
}

// Answers -1.0 when the body gives no BREP text, which keeps a failure apart from a volume of
// zero.
double BodyVolume(IBody2* body) {
  std::string text;
  if (FAILED(platform::BodyToBrepText(body, &text))) return -1.0;
  std::istringstream in(text);
  TopoDS_Shape shape;
  BRep_Builder builder;
  BRepTools::Read(shape, in, builder);
  return OcctVolume(shape);
}

// Both knots have multiplicity 4, the degree plus one, so the curve is a single span that starts
// exactly at the first pole and ends at the last. The counts must agree: 4 + 4 knots = 4 poles +
// degree 3 + 1. OCCT's arrays start at 1, hence the shifted index.
TopoDS_Shape RevolvedProfile(const double poles[4][3]) {
  TColgp_Array1OfPnt points(1, 4);
  for (int i = 0; i < 4; ++i) points(i + 1) = gp_Pnt(poles[i][0], poles[i][1], poles[i][2]);
  TColStd_Array1OfReal knots(1, 2);
  TColStd_Array1OfInteger mults(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  mults(1) = mults(2) = 4;
  Handle(Geom_BSplineCurve) profile = new Geom_BSplineCurve(points, knots, mults, 3);
  return BRepPrimAPI_MakeRevol(BRepBuilderAPI_MakeEdge(profile).Edge(), gp::OZ()).Shape();
}

// A value longer than the 1024 byte buffer answers false, just as a missing one does. On false,
// type and bytes keep what the caller put in them. For string types, bytes includes the
// terminating null if it was stored.
bool ReadRegistryValue(const std::string& key, const char* name, unsigned long& type, std::string& bytes) {
  HKEY handle = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  char data[1024] = {};
  DWORD t = 0, size = sizeof(data);
  const bool ok = RegQueryValueEx(handle, name, nullptr, &t, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS;
  RegCloseKey(handle);
  if (ok) {
    type = t;
    bytes.assign(data, size);
  }
  return ok;
}

// A count of 0 has two meanings, a missing key or a key without values; keyExists tells them
// apart.
int RegistryValueCount(const std::string& key, bool& keyExists) {
  HKEY handle = nullptr;
  keyExists = RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) == ERROR_SUCCESS;
  if (!keyExists) return 0;
  DWORD values = 0;
  RegQueryInfoKey(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                  nullptr);
  RegCloseKey(handle);
  return int(values);
}

void NuvantaTest::SetUp() {
  const fs::path install = InstallFolder();
  fs::create_directories(install / "lang" / "english");
  fs::copy_file(HALVORY_TEST_LOADER, install / "libOstrelo.so", fs::copy_options::overwrite_existing);
  // Unlike the loader's copy, this one and the images' below don't overwrite, so they throw if the
  // files are already there.
  fs::copy_file(fs::path(HALVORY_SOURCE_DIR) / "lang" / "english" / "NuvantaCvResu.json",
                install / "lang" / "english" / "NuvantaCvResu.json");
  fs::create_directories(install / "lang" / "english" / "images");
  fs::copy(fs::path(HALVORY_SOURCE_DIR) / "lang" / "english" / "images" / "nuvanta",
           install / "lang" / "english" / "images" / "nuvanta", fs::copy_options::recursive);
  // Loading the copy rather than the built file places the module's own path inside this test's
  // install folder.
  m_loader = LoadLibrary((install / "libOstrelo.so").c_str());
  ASSERT_NE(m_loader, nullptr) << platform::ModuleLastError();
  // Temporary copies and parts land in a folder of the test's own.
  fs::create_directories(TempFolder());
  m_tempSetting.emplace(TempFolder());
  // Held by pointer so that TearDown can end the scope at a chosen point, after the host is gone
  // and before the loader is freed.
  m_agentScope = new platform::ScopedUserAgent(m_agent);
  m_host = host::CreateHostApplication();
}

// The order matters: the tool ends while the host it was given still lives, and the host is shut
// down before its last reference here goes. The loader is freed only after both.
void NuvantaTest::TearDown() {
  platform::requestlog::ClearInjections();
  EndTool();
  m_host->Shutdown();
  m_host.Reset();
  delete m_agentScope;
  if (m_loader) FreeLibrary(static_cast<HMODULE>(m_loader));
  m_tempSetting.reset();
}

// Expects that no application exists yet. m_pTheApp is set before Start runs, so code called
// during the start can already reach it.
bool NuvantaTest::StartTool() {
  EXPECT_EQ(m_pTheApp, nullptr);
  m_pTheApp = new CAddInApp(m_host.Get());
  const bool started = m_pTheApp->Start();
  if (!started) {
    // The caller of a failed start deletes the object.
    delete m_pTheApp;
    // Without this, EndTool in TearDown would call into the deleted object.
    m_pTheApp = nullptr;
  }
  return started;
}

// Does nothing when no tool was started, so TearDown can call it for every test.
void NuvantaTest::EndTool() {
  if (m_pTheApp) m_pTheApp->OnAppExitNotify();
}

// A failed open is recorded but doesn't stop the test; the caller gets null, which WrapperOf
// passes on as null.
host::HostDocument* NuvantaTest::Open(const std::string& path) {
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc = m_host->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
  EXPECT_NE(doc, nullptr) << path << ": " << reason;
  return doc;
}

std::string NuvantaTest::CopySample(const std::string& name, const std::string& folder) {
  const fs::path dir = folder.empty() ? fs::path(m_dir.Path()) : fs::path(m_dir.Path()) / folder;
  fs::create_directories(dir);
  const fs::path copy = dir / name;
  fs::copy_file(fs::path(HALVORY_BINARY_DIR) / "samples" / name, copy, fs::copy_options::overwrite_existing);
  return copy.string();
}

// The parts are copied first so that they already lie beside the assembly when the host opens it.
host::HostDocument* NuvantaTest::OpenAssemblySample() {
  CopySample("bracket.crvprt");
  CopySample("pin.crvprt");
  return Open(CopySample("bracket-pin.crvasm"));
}

// The box has one corner at the origin; sides of 0.02, 0.02 and 0.03 give a volume of 1.2e-5 cubic
// metres.
std::string NuvantaTest::WriteBoxPart(const std::string& name, double x, double y, double z) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(x, y, z).Shape();
  return WriteShapePart(name, &box);
}

// The compiler can't check the untyped pointer: it must point to a TopoDS_Shape, as WriteBoxPart
// passes.
std::string NuvantaTest::WriteShapePart(const std::string& name, const void* shape) {
  PartFile part;
  const int b = part.AddBody(*static_cast<const TopoDS_Shape*>(shape), "Box");
  part.AddBodyFeature("Boss", "Boss1", b);
  const std::string path = m_dir / name;
  part.Write(path);
  return path;
}

// Only the array is freed here; the faces' references pass to the caller. A null document gives an
// empty list.
std::vector<IFace2*> FacesOf(CAddInDoc* doc) {
  int count = 0;
  IFace2** faces = doc ? doc->GetAllFaces(count) : nullptr;
  std::vector<IFace2*> out(faces, faces + count);
  delete[] faces;
  return out;
}

// The sample also stays in the folder under its own name, since it is copied there first.
std::string NuvantaTest::CopySampleAs(const std::string& name, const std::string& copyName) {
  const std::string copy = (fs::path(m_dir.Path()) / copyName).string();
  fs::copy_file(CopySample(name), copy, fs::copy_options::overwrite_existing);
  return copy;
}

void NuvantaTest::OpenTwoAndStart(const std::string& first, const std::string& second, CAddInDoc*& doc1,
                                  CAddInDoc*& doc2, const std::string& secondConfiguration) {
  host::HostDocument* a = Open(first);
  long errors = 0, warnings = 0;
  std::string reason;
  // Goes to the host directly because Open always passes an empty configuration name.
  host::HostDocument* b = m_host->Open(second, 0, host::kOpenSilent, secondConfiguration, errors, warnings, reason);
  ASSERT_NE(b, nullptr) << second << ": " << reason;
  ASSERT_TRUE(StartTool());
  doc1 = WrapperOf(a);
  doc2 = WrapperOf(b);
  ASSERT_NE(doc1, nullptr);
  ASSERT_NE(doc2, nullptr);
}

void NuvantaTest::OpenAssembliesAsParts(CAddInDoc*& doc1, CAddInDoc*& doc2) {
  for (const char* part : {"bracket.crvprt", "pin.crvprt", "pin-30.crvprt"}) CopySample(part);
  OpenTwoAndStart(CopySample("bracket-pin.crvasm"), CopySample("bracket-pin-b.crvasm"), doc1, doc2);
  // A failed assertion in OpenTwoAndStart leaves only that function, so without this check the
  // calls below could run on null documents.
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(doc1->SaveAssemblyAsPart());
  ASSERT_TRUE(doc2->SaveAssemblyAsPart());
}

// Answers null until StartTool has succeeded, so fetch wrappers only after it.
CAddInDoc* NuvantaTest::WrapperOf(host::HostDocument* doc) {
  if (!m_pTheApp || !doc) return nullptr;
  return m_pTheApp->FindDoc(doc->AsModelDoc());
}

}  // namespace halvory::test
