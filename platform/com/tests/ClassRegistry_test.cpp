/*
 * Runs the class registry runtime end to end: a server library registers itself, ProgIDs resolve
 * to CLSIDs, and objects are created either through the registry or through class objects
 * registered in process. The registry tests share a fixture that points HALVORY_REGISTRY at a
 * fresh temporary database and then resets the registry both here and inside the server library.
 * That library is reached by path, so its count of live widgets is read through an exported
 * function. Tests that register the server also unregister it; the GUID test at the end runs
 * without the fixture.
 */
#include "platform/com/ClassRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/com/ClassFactory.h"
#include "platform/com/Dispatch.h"
#include "platform/com/tests/TestObjects.h"
#include "platform/com/tests/TestServer.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"

namespace {

namespace fs = std::filesystem;
using halvory::com::ComPtr;
using halvory::com::GuidToString;
using halvory::com::InvokeByName;
using halvory::com::Variant;
using namespace halvory::test;

constexpr const char* kServer = COM_TEST_SERVER_PATH;

// Reads the key's default value when name is null. Failures come back as marker texts, so a
// comparison shows which step failed and a test can assert that a key is gone.
std::string ReadValue(HKEY root, const std::string& subKey, const char* name = nullptr) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  char buffer[1024] = {};
  // The buffer starts zeroed and its last byte is never offered to the call, so a value stored
  // without a terminator still ends in a zero: at most 1023 of the 1024 bytes are written.
  DWORD size = sizeof buffer - 1;
  DWORD type = 0;
  LSTATUS st = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  return st == ERROR_SUCCESS ? std::string(buffer) : "<no value>";
}

template <class F>
F ServerExport(const char* name) {
  // GetModuleHandle finds only a library that is already loaded and takes no reference, so asking
  // for an export neither loads the server nor keeps it in memory.
  HMODULE module = GetModuleHandle(kServer);
  return module ? reinterpret_cast<F>(GetProcAddress(module, name)) : nullptr;
}

// A server that is not loaded counts as zero widgets, so the checks after a release hold whether
// or not the library has been unloaded.
long LiveWidgets() {
  auto live = ServerExport<LiveWidgetsFunc>("ComTestServerLiveWidgets");
  return live ? live() : 0;
}

// Every test gets a registry database of its own.
class ClassRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("HALVORY_TEST_TMP");
    fs::path base = tmp ? fs::path(tmp) : fs::temp_directory_path();
    fs::create_directories(base);
    std::string pattern = (base / "com-registry-XXXXXX").string();
    // mkdtemp replaces the six X's in place, which is why it gets the string's own writable
    // buffer; afterwards pattern holds the real directory name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    // The variable is set before either reset, so whatever opens the registry next already sees
    // the new path.
    setenv("HALVORY_REGISTRY", (m_dir / "registry.sqlite").c_str(), 1);
    halvory::platform::ResetRegistryForTests();
    // The server library, when still loaded from an earlier test, has its own connection.
    if (HMODULE server = LoadLibrary(kServer)) {
      if (auto reset = reinterpret_cast<ResetRegistryFunc>(GetProcAddress(server, "ComTestServerResetRegistry")))
        reset();
      // Pairs with the LoadLibrary above, so the fixture leaves the library's load count as it
      // found it.
      FreeLibrary(server);
    }
  }
  // The registry is reset before its directory is deleted, so that the database is no longer in
  // use when its file goes.
  void TearDown() override {
    CoFreeUnusedLibraries();
    halvory::platform::ResetRegistryForTests();
    // With an error_code, remove_all reports a failed removal here instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  fs::path m_dir;
};

TEST_F(ClassRegistryTest, ServerRegistersItselfAndIsCreatedByProgId) {
  ASSERT_EQ(halvory::com::RegisterServer(kServer), S_OK);
  std::string clsidText = GuidToString(kWidgetClsid);
  std::string classKey = "CLSID\\" + clsidText;
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, classKey), kWidgetDescription);
  // The stored path is expected in canonical form, with links and relative parts of kServer
  // resolved.
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, classKey + "\\InprocServer32"), fs::canonical(kServer).string());
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, classKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, classKey + "\\ProgID"), kWidgetProgId);
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, std::string(kWidgetProgId) + "\\CLSID"), clsidText);

  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(kWidgetProgId, &clsid), S_OK);
  EXPECT_EQ(clsid, kWidgetClsid);
  // CLSIDFromString takes a ProgID as well as a braced GUID. The clsid it fills in is the one used
  // for the creation below.
  ASSERT_EQ(CLSIDFromString("halvory.comtestwidget.1", &clsid), S_OK) << "ProgIDs are names without case";
  LPOLESTR progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(kWidgetClsid, &progId), S_OK);
  EXPECT_STREQ(progId, kWidgetProgId);
  // The text comes from the COM task allocator and belongs to the caller.
  CoTaskMemFree(progId);

  {
    // The inner scope releases the widget before the leak check that follows it.
    ComPtr<IDispatch> widget;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_OF(IDispatch),
                               reinterpret_cast<void**>(widget.Put())),
              S_OK);
    ASSERT_TRUE(widget);
    EXPECT_EQ(LiveWidgets(), 1);
    Variant r;
    ASSERT_EQ(InvokeByName(widget.Get(), "add", DISPATCH_METHOD, {Variant::Int(3), Variant::Int(4)}, &r), S_OK);
    EXPECT_EQ(r.lVal, 7);
    // The arguments are listed first to last and the integer is joined as text, hence "x|y|3".
    ASSERT_EQ(InvokeByName(widget.Get(), "Join", DISPATCH_METHOD,
                           {Variant::Text("x"), Variant::Text("y"), Variant::Int(3)}, &r), S_OK);
    EXPECT_EQ(r.ToText(), "x|y|3");
    ASSERT_EQ(halvory::com::PutProperty(widget.Get(), kWidgetName, Variant::Text("w1")), S_OK);
    ASSERT_EQ(halvory::com::InvokeMember(widget.Get(), kWidgetName, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.ToText(), "w1");

    CoFreeUnusedLibraries();
    EXPECT_NE(GetModuleHandle(kServer), nullptr) << "a server with live objects stays loaded";
  }
  EXPECT_EQ(LiveWidgets(), 0) << "the widget leaked";
  // Whether an idle server really leaves memory is the dynamic linker's choice (libraries
  // with unique symbols never do), so only the call is exercised here.
  CoFreeUnusedLibraries();

  // Unregistering has to remove both the CLSID key and the ProgID key: afterwards the name no
  // longer resolves, and creation by the CLSID itself finds no class.
  ASSERT_EQ(halvory::com::UnregisterServer(kServer), S_OK);
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, classKey), "<no key>");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, kWidgetProgId), "<no key>");
  EXPECT_EQ(CLSIDFromProgID(kWidgetProgId, &clsid), CO_E_CLASSSTRING);
  IUnknown* none = nullptr;
  EXPECT_EQ(CoCreateInstance(kWidgetClsid, nullptr, CLSCTX_INPROC_SERVER, IID_OF(IUnknown),
                             reinterpret_cast<void**>(&none)),
            REGDB_E_CLASSNOTREG);
}

TEST_F(ClassRegistryTest, CreationFailuresAreReportedAndLeaveNothingBehind) {
  const CLSID missingLibrary = halvory::com::Guid("{11111111-2222-3333-4444-555555555555}");
  const CLSID noExport = halvory::com::Guid("{11111111-2222-3333-4444-666666666666}");
  const CLSID unknown = halvory::com::Guid("{11111111-2222-3333-4444-777777777777}");
  // Registration does not check that the file exists, so the missing library shows up only when an
  // object is created.
  ASSERT_EQ(halvory::com::RegisterInprocServer(missingLibrary, "Halvory.Missing", "missing",
                                               (m_dir / "libNoSuchServer.so").string()),
            S_OK);
  // An empty ProgID is accepted. The C math library serves as a file that loads but has no
  // DllGetClassObject.
  ASSERT_EQ(halvory::com::RegisterInprocServer(noExport, "", "no export", "libm.so.6"), S_OK);
  ASSERT_EQ(halvory::com::RegisterServer(kServer), S_OK);

  // Each row pairs a request with the one error it must give. The last row asks for a local server
  // while the widget is registered only in process, so the class counts as unregistered for that
  // context.
  struct Case {
    const char* what;
    CLSID clsid;
    bool aggregate;
    DWORD context;
    HRESULT hr;
  } cases[] = {
      {"unregistered class", unknown, false, CLSCTX_ALL, REGDB_E_CLASSNOTREG},
      {"library missing", missingLibrary, false, CLSCTX_INPROC_SERVER, CO_E_DLLNOTFOUND},
      {"library without DllGetClassObject", noExport, false, CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL},
      {"aggregation", kWidgetClsid, true, CLSCTX_INPROC_SERVER, CLASS_E_NOAGGREGATION},
      {"out-of-process only", kWidgetClsid, false, CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},
  };
  auto outer = ComPtr<IDispatch>::Attach(new Probe);
  for (const Case& c : cases) {
    // Starts as a non-null junk pointer, so the null check below proves that the failing call
    // cleared the output.
    void* object = reinterpret_cast<void*>(1);
    HRESULT hr = CoCreateInstance(c.clsid, c.aggregate ? outer.Get() : nullptr, c.context, IID_OF(IUnknown), &object);
    EXPECT_EQ(hr, c.hr) << c.what << std::hex << " got " << hr;
    EXPECT_EQ(object, nullptr) << c.what;
  }
  EXPECT_EQ(LiveWidgets(), 0);
  // RegisterServer reports an unusable library at once, whereas RegisterInprocServer above
  // accepted the same two names.
  EXPECT_EQ(halvory::com::RegisterServer((m_dir / "libNoSuchServer.so").string()), CO_E_DLLNOTFOUND);
  EXPECT_EQ(halvory::com::RegisterServer("libm.so.6"), CO_E_ERRORINDLL);
  EXPECT_EQ(halvory::com::UnregisterServer(kServer), S_OK);
}

// A ProgID becomes part of a registry path, so texts with separators must be refused both when
// looking up and when registering.
TEST_F(ClassRegistryTest, ProgIdsCannotReachOtherKeys) {
  CLSID clsid{};
  ASSERT_EQ(halvory::com::RegisterServer(kServer), S_OK);
  // If ".." were resolved as in a file path, this would lead back to the widget's own, existing
  // key; the lookup must fail all the same.
  std::string viaPath = std::string(kWidgetProgId) + "\\..\\" + kWidgetProgId;
  for (const std::string& bad : {std::string(""), viaPath, std::string("CLSID\\") + GuidToString(kWidgetClsid),
                                 std::string("a/b")}) {
    EXPECT_EQ(CLSIDFromProgID(bad.c_str(), &clsid), CO_E_CLASSSTRING) << bad;
    // An empty ProgID is legal when registering, so that round substitutes a name with a backslash
    // to have something to refuse.
    EXPECT_EQ(halvory::com::RegisterInprocServer(kWidgetClsid, bad.empty() ? "x\\y" : bad, "d", "libx.so"),
              E_INVALIDARG)
        << bad;
  }
  EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);
  // The last group has 11 digits instead of 12, so the text is no GUID, and no ProgID of that name
  // exists either.
  EXPECT_EQ(CLSIDFromString("{5E0B7C2A-3F41-4B7E-9D20-6A1C8E4F2B9}", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(halvory::com::UnregisterServer(kServer), S_OK);
}

TEST_F(ClassRegistryTest, ProgIdsInTheMachineClassesStoreAreFound) {
  // Some installers write the ProgID below HKEY_LOCAL_MACHINE\SOFTWARE\Classes, which
  // Windows shows through HKEY_CLASSES_ROOT.
  const CLSID addIn = halvory::com::Guid("{F80FA0F1-B13D-11d4-944A-000629992CFE}");
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\Halvory.Sample\\CLSID", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  std::string text = GuidToString(addIn);
  // The size of a REG_SZ value includes the terminating zero: 38 characters of GUID text plus one
  // make 39 bytes.
  ASSERT_EQ(RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID("Halvory.Sample", &clsid), S_OK);
  EXPECT_EQ(clsid, addIn);
}

TEST_F(ClassRegistryTest, ClassObjectsRegisteredInProcessComeFirstUntilRevoked) {
  g_liveProbes = 0;
  const CLSID local = halvory::com::Guid("{22222222-2222-3333-4444-555555555555}");
  // The test holds the factory's first reference until the Release at the end, so the factory
  // outlives both registrations.
  auto* factory = halvory::com::ClassFactory::Of<Probe>();
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(local, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  // A multiple-use class object serves repeated creations. Each probe dies at the end of its
  // round, so the live count is 1 both times and never 2.
  for (int i = 0; i < 2; ++i) {
    ComPtr<IDispatch> probe;
    ASSERT_EQ(CoCreateInstance(local, nullptr, CLSCTX_ALL, IID_OF(IDispatch), reinterpret_cast<void**>(probe.Put())),
              S_OK);
    EXPECT_EQ(g_liveProbes, 1);
  }
  EXPECT_EQ(g_liveProbes, 0);
  ComPtr<IClassFactory> got;
  ASSERT_EQ(CoGetClassObject(local, CLSCTX_INPROC_SERVER, nullptr, IID_OF(IClassFactory),
                             reinterpret_cast<void**>(got.Put())),
            S_OK);
  // The runtime hands out the registered object itself, so the lock taken through got shows in the
  // factory's own count.
  EXPECT_EQ(got.Get(), factory);
  EXPECT_EQ(got->LockServer(TRUE), S_OK);
  EXPECT_EQ(factory->LockCount(), 1);
  got->LockServer(FALSE);
  // This reference must go before the count is checked below, or RefCount would be 2 instead of 1.
  got.Reset();
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  EXPECT_EQ(factory->RefCount(), 1u) << "the runtime gave its reference back";
  void* none = nullptr;
  EXPECT_EQ(CoCreateInstance(local, nullptr, CLSCTX_ALL, IID_OF(IUnknown), &none), REGDB_E_CLASSNOTREG);

  DWORD single = 0;
  // The same factory can be registered again after a revoke; the new registration has a cookie of
  // its own.
  ASSERT_EQ(CoRegisterClassObject(local, factory, CLSCTX_INPROC_SERVER, REGCLS_SINGLEUSE, &single), S_OK);
  IUnknown* once = nullptr;
  ASSERT_EQ(CoCreateInstance(local, nullptr, CLSCTX_ALL, IID_OF(IUnknown), reinterpret_cast<void**>(&once)), S_OK);
  once->Release();
  EXPECT_EQ(CoCreateInstance(local, nullptr, CLSCTX_ALL, IID_OF(IUnknown), &none), REGDB_E_CLASSNOTREG)
      << "a single-use class object serves one creation";
  CoRevokeClassObject(single);
  factory->Release();
}

TEST(GuidText, RoundTripsThroughTheRuntimeCalls) {
  // Two braces, 32 hex digits and four dashes make 38 characters, and the terminating zero makes
  // 39.
  char buffer[39];
  EXPECT_EQ(StringFromGUID2(kWidgetClsid, buffer, 38), 0) << "no room for the terminating zero";
  ASSERT_EQ(StringFromGUID2(kWidgetClsid, buffer, 39), 39);
  EXPECT_STREQ(buffer, "{5E0B7C2A-3F41-4B7E-9D20-6A1C8E4F2B90}");
  IID iid{};
  ASSERT_EQ(IIDFromString(buffer, &iid), S_OK);
  EXPECT_EQ(iid, kWidgetClsid);
  // IIDFromString insists on the braces; the same digits without them are an invalid argument.
  EXPECT_EQ(IIDFromString("5E0B7C2A-3F41-4B7E-9D20-6A1C8E4F2B90", &iid), E_INVALIDARG);
  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(kWidgetClsid, &text), S_OK);
  EXPECT_STREQ(text, buffer);
  CoTaskMemFree(text);
  // The first call on a thread gives S_OK and a nested one S_FALSE. Both count as successes, so
  // each needs its own CoUninitialize. An earlier test that left the thread initialised would
  // break the first check.
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  CoUninitialize();
  CoUninitialize();
}

}  // namespace
