#include "loader/tests/LoaderFixture.h"

#include <cstdlib>
#include <filesystem>

#include "loader/qmoslToolModules.h"
#include "platform/com/ClassRegistry.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"

namespace halvory::test {
namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Env gives "" for an unset variable, so an empty value is restored by removing the variable.
void Restore(const char* name, const std::string& value) {
  if (value.empty())
    unsetenv(name);
  else
    setenv(name, value.c_str(), 1);
}

// The file of a stand-in: "lib<name>.so" for a tool library, "lib<name>.ocx.so" for a control.
std::string FakeFile(const std::string& name) {
  const std::string control = "lib" + name + ".ocx.so";
  return fs::exists(std::string(LOADER_FAKES_DIR) + "/" + control) ? control : "lib" + name + ".so";
}

}  // namespace

void LoaderFixture::SetUp() {
  m_root = std::make_unique<TestFolder>();
  // The installation's own layout: the loader and its libraries in "crvHalvory" (in the case an
  // installer may give it), help and language files in "lang" beside it.
  m_install = *m_root / "install folder/crvHalvory";
  m_temp = *m_root / "tmp";
  fs::create_directories(m_install);
  fs::create_directories(m_temp);
  // Has to be read before the setenv calls below replace the values.
  m_savedTmp = Env("TMPDIR");
  m_savedRegistry = Env("HALVORY_REGISTRY");
  // The temporary folder (data folder, report packages) and the registry are the test's own.
  setenv("TMPDIR", m_temp.c_str(), 1);
  setenv("HALVORY_REGISTRY", (*m_root / "registry.sqlite").c_str(), 1);
  platform::ResetRegistryForTests();
  unsetenv("HALVORY_HOST_LANGUAGE");
  // A copy, not a link: each test's loader is a library of its own with its own globals.
  fs::copy_file(LOADER_LIBRARY, m_install + "/libOstrelo.so");
  // Created last, so that the host starts with the test's own registry and temporary folder in
  // place.
  m_host = host::CreateHostApplication();
}

// The host goes first, while its environment and files still exist; the folder goes last. The null
// check covers a SetUp that failed before it created the host, since GoogleTest runs TearDown even
// then.
void LoaderFixture::TearDown() {
  if (m_host) m_host->Shutdown();
  m_host.Reset();
  Restore("TMPDIR", m_savedTmp);
  Restore("HALVORY_REGISTRY", m_savedRegistry);
  platform::ResetRegistryForTests();
  m_root.reset();
}

void LoaderFixture::Install(std::initializer_list<const char*> names) {
  for (const char* name : names)
    fs::copy_file(fs::path(LOADER_FAKES_DIR) / FakeFile(name), fs::path(m_install) / FakeFile(name),
                  fs::copy_options::overwrite_existing);
}

bool LoaderFixture::StartAddIn() {
  if (m_withLanguage)
    fs::copy(LOADER_LANG_DIR, m_install + "/lang", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // Registration comes first because the host finds the add-in by its class name. The path says
  // Ostrelo.dll although the file on disk is libOstrelo.so.
  if (FAILED(com::RegisterServer(m_install + "/Ostrelo.dll"))) return false;
  return m_host->LoadAddInByClass("Halvory.HalvoryApp");
}

long LoaderFixture::Cookie() {
  for (const auto& m : Ui().Managers())
    if (m->FindGroup(kGroupId)) return m->Cookie();
  // Without the group the callers still get a cookie to ask the host with.
  return 1;
}

host::HostCommandGroup* LoaderFixture::Group() {
  for (const auto& m : Ui().Managers())
    if (auto* g = m->FindGroup(kGroupId)) return g;
  return nullptr;
}

long LoaderFixture::Enable(long itemId) {
  host::HostCommandGroup* g = Group();
  const host::CommandItemRecord* item = g ? g->FindItem(itemId) : nullptr;
  // -2 reports a missing group or item; the host is not asked then.
  return item ? Ui().EnableState(Cookie(), *item) : -2;
}

bool LoaderFixture::Press(long itemId) {
  std::string error;
  return Ui().Press(Cookie(), kGroupId, itemId, error);
}

IDispatch* LoaderFixture::AddInObject() { return m_host->AddInObjectOf(Cookie()); }

com::Variant LoaderFixture::Call(const std::string& method, std::initializer_list<com::Variant> args) {
  com::Variant result;
  IDispatch* object = AddInObject();
  EXPECT_NE(object, nullptr);
  if (!object) return result;
  std::string name = method;
  LPOLESTR names[1] = {name.data()};
  DISPID id = DISPID_UNKNOWN;
  // EXPECT does not stop the function: after a failed lookup the invocation below still runs and
  // normally reports a second failure.
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << method;
  EXPECT_EQ(com::InvokeMember(object, id, DISPATCH_METHOD, args, &result), S_OK) << method;
  return result;
}

std::string LoaderFixture::FakeLog(const std::string& name) {
  // Finds only a library that is already loaded. An empty log can also mean that nothing was
  // recorded; IsLoaded tells the two apart.
  HMODULE module = loader::LoadedModuleFile(CString(m_install + "/" + FakeFile(name)));
  if (!module) return "";
  auto calls = reinterpret_cast<const char* (*)()>(GetProcAddress(module, "FakeCalls"));
  return calls ? calls() : "";
}

void LoaderFixture::FakeSet(const std::string& name, const char* key, int value) {
  HMODULE module = loader::LoadedModuleFile(CString(m_install + "/" + FakeFile(name)));
  auto set = module ? reinterpret_cast<void (*)(const char*, int)>(GetProcAddress(module, "FakeSet")) : nullptr;
  // Ends only this function, not the test. The answer can be chosen only once the tool is loaded,
  // because it lives in the library's own globals.
  ASSERT_TRUE(set) << name << " is not loaded";
  set(key, value);
}

bool LoaderFixture::IsLoaded(const std::string& name) {
  return loader::LoadedModuleFile(CString(m_install + "/" + FakeFile(name))) != nullptr;
}

void* LoaderFixture::LoaderExport(const char* name) {
  HMODULE library = loader::LoadedModuleFile(CString(m_install + "/libOstrelo.so"));
  return library ? reinterpret_cast<void*>(GetProcAddress(library, name)) : nullptr;
}

void LoaderFixture::FireClose(host::HostTaskpaneView* pane) {
  com::ComPtr<IDispatch> control;
  ASSERT_TRUE(pane->Control());
  pane->Control()->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(control.Put()));
  ASSERT_TRUE(control);
  EXPECT_EQ(com::InvokeMember(control.Get(), 99, DISPATCH_METHOD, {}), S_OK);
}

std::string LoaderFixture::ControlLog(host::HostTaskpaneView* pane) {
  static const std::map<std::string, std::string> kLibraries = {
      {"PAROLEX.ParolexCtrl.28", "Parolex"}, {"RAVINTA.RavintaCtrl.28", "Ravinta"},
      {"DABRINO.DabrinoCtrl.28", "Dabrino"}, {"SELVORA.SelvoraCtrl.28", "Selvora"}};
  // The whole ProgID must match, version suffix included; an unlisted control gives an empty log.
  auto it = kLibraries.find(pane->ProgId());
  return it == kLibraries.end() ? "" : FakeLog(it->second);
}

}  // namespace halvory::test
