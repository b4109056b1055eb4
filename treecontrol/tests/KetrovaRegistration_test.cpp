/*
 * Registers the control's library in a private registry and checks the keys written, their
 * removal, creation of the control through COM, and the error codes when the registry refuses
 * writes. A global environment points the registry at a temporary folder before any test runs, and
 * the fixture registers before and unregisters after each of its tests. The failure test stands
 * outside the fixture because it swaps the registry file, and it must put the good one back for
 * whatever follows.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/com/ClassFactory.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "treecontrol/KetrovaIds.h"
#include "treecontrol/KetrovaRegistry.h"

namespace fs = std::filesystem;

namespace halvory::test {
namespace {

using com::Variant;

// The registry of this test process lives in a folder of its own, chosen before the control's
// library is first loaded (the library keeps its own connection to the database).
class RegistryEnvironment : public ::testing::Environment {
 public:
  // Uses HALVORY_TEST_TMP as the base folder when it is set and the system's temporary folder
  // otherwise.
  void SetUp() override {
    const char* tmp = std::getenv("HALVORY_TEST_TMP");
    fs::path base = tmp ? fs::path(tmp) : fs::temp_directory_path();
    fs::create_directories(base);
    // mkdtemp replaces the six X characters in place, so it needs a writable string that ends in
    // them, and the same string then holds the real folder name.
    std::string pattern = (base / "ketrova-registry-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    // The variable is set before the reset, so that the new path is already in place when the
    // registry is next opened.
    setenv("HALVORY_REGISTRY", (m_dir / "registry.sqlite").c_str(), 1);
    platform::ResetRegistryForTests();
  }
  // The reset comes before the folder is deleted, so the database is let go first. The error_code
  // form keeps a failed deletion from throwing out of the teardown.
  void TearDown() override {
    platform::ResetRegistryForTests();
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }

 private:
  fs::path m_dir;
};
// Runs during static initialisation, so the environment is known before the tests start.
// GoogleTest takes ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment* const g_registry = ::testing::AddGlobalTestEnvironment(new RegistryEnvironment);

// Reads a key's unnamed value below HKEY_CLASSES_ROOT. The two markers tell an absent key from a
// key whose value could not be read, so a failed comparison shows which step went wrong.
std::string ReadDefault(const std::string& key) {
  HKEY h = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return "<missing>";
  char buffer[1024] = {};
  DWORD size = sizeof buffer;
  DWORD type = 0;
  LSTATUS s = RegQueryValueEx(h, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(h);
  return s == ERROR_SUCCESS ? std::string(buffer) : "<no value>";
}

// Each test starts with the library registered and must leave it registered, because TearDown
// expects unregistering to succeed.
class KetrovaRegistration : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(com::RegisterServer(KETROVA_LIBRARY), S_OK); }
  void TearDown() override {
    EXPECT_EQ(com::UnregisterServer(KETROVA_LIBRARY), S_OK);
    // Gives COM the chance to unload the library between tests, once no object from it is alive.
    CoFreeUnusedLibraries();
  }
};

TEST_F(KetrovaRegistration, WritesTheClassesAndTheTypeLibrary) {
  const std::string cls = "CLSID\\" + com::GuidToString(CLSID_Ketrova);
  const std::string page = "CLSID\\" + com::GuidToString(CLSID_KetrovaPropPage);
  const std::string lib = "TypeLib\\" + com::GuidToString(LIBID_KETROVALib) + "\\1.0";
  // The registered paths are compared with the canonical form, free of symbolic links and relative
  // parts.
  const std::string path = fs::canonical(KETROVA_LIBRARY).string();
  const std::pair<std::string, std::string> expected[] = {
      {cls, "Ketrova Control"},
      {cls + "\\ProgID", "KETROVA.KetrovaCtrl.28"},
      {cls + "\\MiscStatus\\1", "131473"},
      {cls + "\\TypeLib", com::GuidToString(LIBID_KETROVALib)},
      {cls + "\\Version", "1.0"},
      {cls + "\\ToolboxBitmap32", path + ", 1"},
      {cls + "\\Control", ""},
      {"KETROVA.KetrovaCtrl.28\\CLSID", com::GuidToString(CLSID_Ketrova)},
      {page, "Ketrova Property Page"},
      {"KETROVA.KetrovaPropPage.1\\CLSID", com::GuidToString(CLSID_KetrovaPropPage)},
      {lib, "Ketrova ActiveX Control module"},
      {lib + "\\0\\linux64", path},
      {"Interface\\" + com::GuidToString(DIID_IKetrova), "IKetrova"},
      {"Interface\\" + com::GuidToString(DIID_IKetrovaEvents), "IKetrovaEvents"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(ReadDefault(key), value) << key;
  // Both sides are canonical here, so this checks which file the class resolves to and not how its
  // path is spelled.
  EXPECT_EQ(fs::canonical(com::InprocServerPath(CLSID_Ketrova)).string(), path);
}

TEST_F(KetrovaRegistration, UnregisteringRemovesEverything) {
  ASSERT_EQ(com::UnregisterServer(KETROVA_LIBRARY), S_OK);
  for (const std::string& key : {"CLSID\\" + com::GuidToString(CLSID_Ketrova), std::string("KETROVA.KetrovaCtrl.28"),
                                 "CLSID\\" + com::GuidToString(CLSID_KetrovaPropPage),
                                 "TypeLib\\" + com::GuidToString(LIBID_KETROVALib)})
    EXPECT_EQ(ReadDefault(key), "<missing>") << key;
  // The ProgID lookup must fail as well, since a container would otherwise still resolve the name
  // to a class that is gone.
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID("KETROVA.KetrovaCtrl.28", &clsid), CO_E_CLASSSTRING);
  // Registered again for TearDown.
  ASSERT_EQ(com::RegisterServer(KETROVA_LIBRARY), S_OK);
}

// Follows the path of a container: ProgID to class id, class id to object, then calls through
// IDispatch alone. Add is called once by dispatch id and once by name, so both routes are covered.
TEST_F(KetrovaRegistration, ContainerCreatesTheControlByProgIdAndDrivesIt) {
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(kKetrovaProgId, &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_Ketrova);
  com::ComPtr<IDispatch> control;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_OF(IDispatch),
                             reinterpret_cast<void**>(control.Put())),
            S_OK);
  ASSERT_TRUE(control);

  Variant root, child, text, count;
  ASSERT_EQ(com::InvokeMember(control.Get(), dispidAdd, DISPATCH_METHOD,
                              {Variant::Text("Faces"), Variant::Long64(0), Variant::Short(1), Variant::Short(1)}, &root),
            S_OK);
  // Item handles travel as 64-bit integers. The root's handle is passed back as the parent of the
  // second item, which makes the count 2.
  EXPECT_EQ(root.vt, VT_I8);
  ASSERT_NE(root.llVal, 0);
  ASSERT_EQ(com::InvokeByName(control.Get(), "Add",  DISPATCH_METHOD,
                              {Variant::Text("Face 1"), Variant::Long64(root.llVal), Variant::Short(2), Variant::Short(2)},
                              &child),
            S_OK);
  ASSERT_EQ(com::InvokeMember(control.Get(), dispidGetCount, DISPATCH_METHOD, {}, &count), S_OK);
  EXPECT_EQ(count.lVal, 2);
  ASSERT_EQ(com::InvokeMember(control.Get(), dispidItemText, DISPATCH_PROPERTYGET, {Variant::Long64(child.llVal)}, &text),
            S_OK);
  EXPECT_EQ(text.ToText(), "Face 1");
  // A handle of nothing in this tree answers nothing.
  ASSERT_EQ(com::InvokeMember(control.Get(), dispidItemText, DISPATCH_PROPERTYGET, {Variant::Long64(42)}, &text), S_OK);
  EXPECT_EQ(text.ToText(), "");

  // The container's sink connects through the control's connection point.
  auto sink = com::ComPtr<com::EventSink>::Attach(
      new com::EventSink(DIID_IKetrovaEvents, [](com::DispatchCall&) { return S_OK; }));
  com::ComPtr<IConnectionPoint> point;
  DWORD cookie = 0;
  // Fills in the connection point and the cookie, which Unadvise needs to end this very
  // connection.
  ASSERT_EQ(com::ConnectSink(control.Get(), DIID_IKetrovaEvents, sink.Get(), point, cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(point->Unadvise(cookie), S_OK);

  // The library stays while a control lives.
  using CanUnload = HRESULT (*)();
  // GetModuleHandle adds no reference to the library, so asking for it does not itself influence
  // the unload answer.
  HMODULE library = GetModuleHandle(KETROVA_LIBRARY);
  ASSERT_NE(library, nullptr);
  auto canUnload = reinterpret_cast<CanUnload>(GetProcAddress(library, "DllCanUnloadNow"));
  ASSERT_NE(canUnload, nullptr);
  EXPECT_EQ(canUnload(), S_FALSE);
  // Both pointers into the library must be dropped before it can agree to unload. Calling
  // canUnload afterwards still works because CoFreeUnusedLibraries runs no earlier than TearDown.
  point.Reset();
  control.Reset();
  EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(KetrovaRegistration, ClassObjectsOfBothClasses) {
  com::ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_KetrovaPropPage, CLSCTX_INPROC_SERVER, nullptr, IID_OF(IClassFactory),
                             reinterpret_cast<void**>(factory.Put())),
            S_OK);
  com::ComPtr<IUnknown> page;
  // A null outer object asks for a standalone page. The next call passes the page as the outer
  // object and must be refused; it asks for IUnknown, as COM demands when aggregating, so the
  // interface cannot be the reason for the refusal.
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_OF(IUnknown), reinterpret_cast<void**>(page.Put())), S_OK);
  com::ComPtr<IUnknown> aggregated;
  EXPECT_EQ(factory->CreateInstance(page.Get(), IID_OF(IUnknown), reinterpret_cast<void**>(aggregated.Put())),
            CLASS_E_NOAGGREGATION);

  com::ComPtr<IUnknown> nothing;
  const GUID unknownClass = com::Guid("{00000000-1111-2222-3333-444444444444}");
  EXPECT_NE(CoCreateInstance(unknownClass, nullptr, CLSCTX_INPROC_SERVER, IID_OF(IUnknown),
                             reinterpret_cast<void**>(nothing.Put())),
            S_OK);
}

// A registry that refuses every write: the self-registration codes tell the type library
// from the classes, and nothing claims success.
TEST(KetrovaRegistrationFailure, RefusedWritesAnswerTheSelfRegistrationCodes) {
  // Copied into a string before setenv replaces the variable, since the pointer from getenv may
  // not survive that.
  const std::string saved = std::getenv("HALVORY_REGISTRY") ? std::getenv("HALVORY_REGISTRY") : "";
  ASSERT_FALSE(saved.empty());
  // Lies in the environment's own folder and so is deleted along with it.
  const fs::path bad = fs::path(saved).parent_path() / "not-a-registry.sqlite";
  {
    // The inner scope closes the stream, so the text is on disk before the registry tries to open
    // the file.
    std::ofstream out(bad, std::ios::binary);
    out << "this is no database, and it stays as it is";
  }
  setenv("HALVORY_REGISTRY", bad.c_str(), 1);
  platform::ResetRegistryForTests();

  const std::string library = "/opt/halvory/libKetrova.so";
  EXPECT_EQ(ketrova::RegisterTypeLibrary(library), SELFREG_E_TYPELIB);
  EXPECT_EQ(ketrova::RegisterControlClass(library), SELFREG_E_CLASS);
  EXPECT_EQ(ketrova::RegisterPropPageClass(library), SELFREG_E_CLASS);

  setenv("HALVORY_REGISTRY", saved.c_str(), 1);
  platform::ResetRegistryForTests();
  // The refused registrations must not have overwritten or recreated the foreign file.
  std::ifstream in(bad, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "this is no database, and it stays as it is");
  // Runs with the good registry back in place, so these codes answer the argument and not a
  // refused write.
  EXPECT_EQ(ketrova::RegisterTypeLibrary(""), SELFREG_E_TYPELIB);
  EXPECT_EQ(ketrova::RegisterControlClass(""), SELFREG_E_CLASS);
}

}  // namespace
}  // namespace halvory::test
