/*
 * Gives the control's tests an install folder, a host and an application object, and turns short
 * feature descriptions into part files. SetUp lays out the folder, loads the loader, installs the
 * user agent and creates the host; StartApp hands that host to the application, and TearDown ends
 * these in reverse order. OpenPart and OpenFeaturePart write a part below the test's folder and
 * pass its path to Open, which asks the host for the document. Wrapper and NewPart lead from the
 * host's side to the application's own document objects.
 */
#include "compare/features/tests/SorvikFixture.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "MIL/MDLAttribDef.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvProgress.h"
#include "platform/host/app/FeatureTypes.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/win/RequestLog.h"
#include "ui/qmMultiProgressDlg.h"

namespace fs = std::filesystem;

namespace halvory::test {

// The source tree's file is parsed on the first call and kept for the process, so replacing or
// removing the installed copy does not change the answers. An unknown id gives an empty string,
// but a missing file makes the parse throw.
std::string ShippedString(int id) {
  static const nlohmann::json strings = [] {
    std::ifstream in(fs::path(HALVORY_SOURCE_DIR) / "lang" / "english" / "SorvikCvResu.json");
    return nlohmann::json::parse(in).at("strings");
  }();
  auto it = strings.find(std::to_string(id));
  return it == strings.end() ? std::string() : it->get<std::string>();
}

// On false, value keeps what the caller put in it, so a preset such as 99 shows that nothing was
// read.
bool ReadRegDword(const std::string& key, const char* name, unsigned& value) {
  HKEY h = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  DWORD type = 0, data = 0, size = sizeof(data);
  const bool ok = RegQueryValueEx(h, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) == ERROR_SUCCESS;
  RegCloseKey(h);
  if (ok) value = unsigned(data);
  return ok;
}

bool ReadRegString(const std::string& key, const char* name, std::string& value) {
  HKEY h = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  char data[2048] = {};
  // One byte of the zeroed buffer is held back: at most 2047 bytes are filled and data[2047] stays
  // 0, so the text is terminated even if the stored value is not.
  DWORD type = 0, size = sizeof(data) - 1;
  const bool ok = RegQueryValueEx(h, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS;
  RegCloseKey(h);
  if (ok) value = data;
  return ok;
}

// A failed ASSERT_EQ returns from this helper only, which is why it must be void; the calling test
// runs on.
void WriteRegDword(const std::string& key, const char* name, unsigned value) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  const DWORD data = value;
  RegSetValueEx(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
  RegCloseKey(h);
}

void WriteRegString(const std::string& key, const char* name, const std::string& value) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  // The size includes the terminating zero: "abc" is stored as 4 bytes.
  RegSetValueEx(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
  RegCloseKey(h);
}

bool RegKeyExists(const std::string& key) {
  HKEY h = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

void SorvikTest::SetUp() {
  const fs::path install = InstallFolder();
  fs::create_directories(install / "lang" / "english");
  fs::copy_file(HALVORY_TEST_LOADER, install / "libOstrelo.so", fs::copy_options::overwrite_existing);
  // Without an overwrite option this copy throws if the target exists, so it relies on a folder
  // that has no language file yet.
  fs::copy_file(fs::path(HALVORY_SOURCE_DIR) / "lang" / "english" / "SorvikCvResu.json", LanguageFile());
  // The pictures the language file names, beside it.
  fs::create_directories(install / "lang" / "english" / "images");
  fs::copy(fs::path(HALVORY_SOURCE_DIR) / "lang" / "english" / "images" / "sorvik", install / "lang" / "english" / "images" / "sorvik",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  m_loader = LoadLibrary((install / "libOstrelo.so").c_str());
  ASSERT_NE(m_loader, nullptr) << platform::ModuleLastError();
  // Held by pointer so that TearDown can end the scope after the host's shutdown and before the
  // loader is freed, rather than when the members are destroyed.
  m_agentScope = new platform::ScopedUserAgent(m_agent);
  m_host = host::CreateHostApplication();
}

void SorvikTest::TearDown() {
  platform::requestlog::SetObserver(nullptr, nullptr);
  platform::requestlog::ClearInjections();
  // The application was started with m_host, so it has to end while the host is still alive.
  EndApp();
  // The application leaves the prefix set, as the modelling layer keeps it for the process.
  MILFreeAttribPrefix();
  m_host->Shutdown();
  m_host.Reset();
  delete m_agentScope;
  if (m_loader) FreeLibrary(static_cast<HMODULE>(m_loader));
}

// The pointer is not kept here; the other methods reach the application through GetSRVApp.
bool SorvikTest::StartApp() {
  auto* app = new qmsrvApp;
  return app->Init(m_host.Get());
}

void SorvikTest::EndApp() {
  // The object is not touched after this call. The checks below also hold when no application
  // exists, so a test may call EndApp itself before TearDown does.
  if (qmsrvApp* app = GetSRVApp()) app->OnAppDestroyNotify();
  EXPECT_EQ(g_pSRVApp, nullptr);
  EXPECT_EQ(g_pSRVMsgMap, nullptr);
}

host::HostDocument* SorvikTest::OpenPart(const std::string& name) {
  PartFile part;
  const int b = part.AddBody(BRepPrimAPI_MakeBox(0.04, 0.03, 0.02).Shape(), "Box");
  part.AddBodyFeature("Boss", "Boss1", b);
  const std::string path = m_dir / name;
  part.Write(path);
  return Open(path);
}

namespace {

// boxes and nextId are shared by reference through the recursion, so ids and box places stay
// distinct across the whole part. A feature takes its id before its sub-features: starting at 10,
// a hem gets 10, its bend 11 and the next feature 12.
host::FeatureRecord MakeTestFeature(PartFile& part, const PartFeature& spec, int& boxes, long& nextId) {
  host::FeatureRecord f;
  f.id = nextId++;
  f.typeName = spec.type;
  f.name = spec.name;
  // Parameters follow the type's own order, each with the given value or else the default. An
  // unknown type contributes none.
  if (const host::FeatureTypeSpec* type = host::FindFeatureType(spec.type))
    for (const host::ParameterSpec& p : *type->parameters) {
      auto it = spec.values.find(p.name);
      f.parameters.emplace_back(p.name, it != spec.values.end() ? it->second
                                                                 : host::ParameterValue{p.kind, p.defaultNumber, p.defaultText});
    }
  // Values the type does not declare are appended afterwards, in the map's name order.
  for (const auto& [name, value] : spec.values)
    if (std::none_of(f.parameters.begin(), f.parameters.end(), [&](const auto& p) { return p.first == name; }))
      f.parameters.emplace_back(name, value);
  if (spec.madeBody) {
    // Boxes start at x = 0, 0.1, 0.2 and are 0.04 wide, so 0.06 stays free between neighbours and
    // no two bodies touch.
    const double x = 0.1 * boxes++;
    const int body = part.AddBody(BRepPrimAPI_MakeBox(gp_Pnt(x, 0, 0), 0.04, 0.03, 0.02).Shape(), "Body-" + spec.name);
    for (int i = 0; i < part.FaceCount(body); ++i) f.faceTags.push_back(FaceTag(body, i));
    f.bodyIndex = body;
  }
  if (spec.suppressed) f.SetSuppressedIn("Default", true);
  f.display = spec.display;
  for (const PartFeature& sub : spec.subs) f.subFeatures.push_back(MakeTestFeature(part, sub, boxes, nextId));
  return f;
}

}  // namespace

host::HostDocument* SorvikTest::OpenFeaturePart(const std::string& name, const std::vector<PartFeature>& features) {
  PartFile part;
  int boxes = 0;
  // Numbering continues from the model's next id, which keeps the new features apart from those
  // already in it.
  long nextId = part.Model().NextFeatureId();
  for (const PartFeature& spec : features) {
    host::FeatureRecord f = MakeTestFeature(part, spec, boxes, nextId);
    part.Model().features.push_back(std::move(f));
  }
  const std::string path = m_dir / name;
  part.Write(path);
  return Open(path);
}

std::pair<host::HostDocument*, host::HostDocument*> SorvikTest::OpenRevisions(const std::string& file,
                                                                              const std::vector<PartFeature>& rev1,
                                                                              const std::vector<PartFeature>& rev2) {
  fs::create_directories(m_dir / "rev.1");
  fs::create_directories(m_dir / "rev.2");
  // A braced list is evaluated left to right, so revision 1 is written and opened before revision
  // 2.
  return {OpenFeaturePart("rev.1/" + file, rev1), OpenFeaturePart("rev.2/" + file, rev2)};
}

// The wrapper is recognised by having a model but no path, so with several unsaved parts open the
// first in the list is returned.
qmsrvCvDoc* SorvikTest::NewPart(com::ComPtr<IModelDoc2>& created) {
  if (m_host->NewDocument(1, created.Put()) != S_OK) return nullptr;
  qmsrvApp* app = GetSRVApp();
  if (!app) return nullptr;
  for (CCvModelDoc* doc : app->GetDocList())
    if (doc->GetModelDoc() && doc->GetPathName().IsEmpty()) return dynamic_cast<qmsrvCvDoc*>(doc);
  return nullptr;
}

qmsrvCvDoc* SorvikTest::Wrapper(host::HostDocument* doc) {
  qmsrvApp* app = GetSRVApp();
  if (!app || !doc) return nullptr;
  return dynamic_cast<qmsrvCvDoc*>(app->FindDoc(doc->AsModelDoc()));
}

host::HostDocument* SorvikTest::Open(const std::string& path) {
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc = m_host->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
  // The failure is recorded without stopping, and callers still receive the null pointer.
  EXPECT_NE(doc, nullptr) << path << ": " << reason;
  return doc;
}

// The temporary stream closes at the end of the statement, so the text is on disk when the method
// returns.
void SorvikTest::InstallLanguageFile(const std::string& json) { std::ofstream(LanguageFile()) << json; }

void SorvikTest::RemoveLanguageFile() { fs::remove(LanguageFile()); }

void SorvikStartedTest::SetUp() {
  SorvikTest::SetUp();
  ASSERT_TRUE(StartApp());
  qmMultiProgressIndicator::EnableWindow(false);
}

void SorvikStartedTest::TearDown() {
  // The switch is static and would otherwise stay off for later tests.
  qmMultiProgressIndicator::EnableWindow(true);
  ResetProgressCounters();
  SorvikTest::TearDown();
}

PartFeature BossFeature(const char* name, double depth) {
  PartFeature f;
  f.type = "Boss";
  f.name = name;
  f.values["Depth"] = host::ParameterValue{host::kParamDouble, depth, ""};
  return f;
}

PartFeature CutFeature(const char* name) {
  PartFeature f;
  f.type = "Cut";
  f.name = name;
  return f;
}

PartFeature PlainFeature(const char* type, const char* name) {
  PartFeature f;
  f.type = type;
  f.name = name;
  return f;
}

PartFeature SuppressedFeature(PartFeature f) {
  f.suppressed = true;
  return f;
}

PartFeature PaintedFeature(PartFeature f, double red) {
  // The first three numbers are the colour: red 0.5 reads back as 128 of 255, and 1.0 as 255.
  f.display = std::array<double, 9>{red, 0.2, 0.2, 0.5, 0.5, 0.5, 0.3, 0.0, 0.0};
  return f;
}

// Tests match their expected rows to these pairs by index, so adding or reordering pairs means
// changing those tables too.
const std::vector<RevisionPair>& SampleRevisionPairs() {
  static const std::vector<RevisionPair> pairs = [] {
    const PartFeature base = PlainFeature("Extrusion", "Base");
    return std::vector<RevisionPair>{
        {"features.crvprt",
         {base, BossFeature("Boss1"), PlainFeature("Fillet", "Fillet1"), PlainFeature("Chamfer", "Chamfer1"),
          CutFeature("Slot"), PlainFeature("Thicken", "Thick1")},
         {base, BossFeature("Boss1", 0.02), PlainFeature("Fillet", "FILLET1"),
          SuppressedFeature(PlainFeature("Chamfer", "Chamfer1")), CutFeature("Slot2"), PlainFeature("Thicken", "Thick1")}},
        {"patterns.crvprt",
         {base, PlainFeature("MirrorPattern", "Mirror1"), PaintedFeature(PlainFeature("CirPattern", "CirPattern1"), 0.5),
          PlainFeature("LPattern", "LPattern1")},
         {base, PaintedFeature(PlainFeature("CirPattern", "CirPattern1"), 1.0), PlainFeature("LPattern", "LPattern1"),
          PlainFeature("SketchPattern", "SkPattern1")}},
        {"sheetmetal.crvprt",
         {PlainFeature("SMBaseFlange", "BaseFlange1"), PlainFeature("Hem", "Hem1"), PlainFeature("Jog", "Jog1"),
          PlainFeature("SheetMetal", "SheetMetal1")},
         {PlainFeature("SMBaseFlange", "BaseFlange1"), SuppressedFeature(PlainFeature("Hem", "Hem1")),
          PlainFeature("EdgeFlange", "EdgeFlange1"), PlainFeature("SheetMetal", "SheetMetal1")}},
    };
  }();
  return pairs;
}

}  // namespace halvory::test
