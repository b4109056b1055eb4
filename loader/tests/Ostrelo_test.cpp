// Start-up, command group, lazy tool loading, shut-down and the report manager, through the
// stand-in host loading the real loader.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "loader/tests/LoaderFixture.h"
#include "platform/com/ClassRegistry.h"
#include "platform/host/ICorvane.h"
#include "platform/win/RequestLog.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Registry.h"
#include "platform/win/Shell.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string RegistryText(HKEY root, const char* key, const char* value) {
  HKEY h = nullptr;
  if (RegOpenKeyEx(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return "<no key>";
  char buffer[1024] = {};
  DWORD size = sizeof(buffer) - 1, type = 0;
  LONG rc = RegQueryValueEx(h, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(h);
  return rc == ERROR_SUCCESS ? buffer : "<no value>";
}

using LoaderStart = LoaderFixture;

TEST_F(LoaderStart, TheHostLoadsTheAddInByItsClassAndShowsTheCommandGroup) {
  // Left from an earlier start: the set-up writes its images again.
  fs::create_directories(TempFolder() + "CVHalvory2016");
  std::ofstream(TempFolder() + "CVHalvory2016/Dabrino_tab.bmp") << "stale";
  ASSERT_TRUE(StartAddIn()) << Host().LastError();
  host::HostCommandGroup* group = Group();
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->Active());
  EXPECT_EQ(group->Title(), "Halvory");
  EXPECT_EQ(group->Position(), 3);
  EXPECT_EQ(group->DocumentTypes(), 15);
  EXPECT_EQ(group->Options(), (std::map<long, long>{{1, 3}, {2, 5}, {4, 5}, {8, 5}}));
  EXPECT_FALSE(group->HideInMenus());
  EXPECT_FALSE(group->HideInToolbar());

  // Fourteen items in the table's order, separators after the seventh and the twelfth.
  const std::vector<long> order = {1, 15, 2, 3, 4, 5, 6, -1, 7, 8, 11, 12, 13, -1, 14, 16};
  ASSERT_EQ(group->Items().size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const auto& item = group->Items()[i];
    if (order[i] < 0) {
      EXPECT_TRUE(item.separator) << i;
      continue;
    }
    EXPECT_EQ(item.userId, order[i]) << i;
    EXPECT_EQ(item.option, 3);
    EXPECT_FALSE(item.name.empty());
  }
  EXPECT_EQ(group->FindItem(1)->callback, "OnParolex");
  EXPECT_EQ(group->FindItem(15)->enableCallback, "OnUpdateTabrino");
  EXPECT_EQ(group->FindItem(16)->imageIndex, 15);
  EXPECT_EQ(group->FindItem(14)->callback, "OnPellumo");
  EXPECT_EQ(group->FindItem(14)->enableCallback, "");

  // The images lie in the data folder, where the host reads them.
  fs::path data = TempFolder() + "CVHalvory2016";
  EXPECT_EQ(group->SmallIconList(), (data / "toolbar_part_small.bmp").string());
  for (const char* f : {"toolbar_part_small.bmp", "toolbar_part_big.bmp", "halvory-flyout-small.bmp",
                        "halvory-flyout-big.bmp", "Dabrino_tab.bmp", "Selvora_tab.bmp", "Parolex_tab.bmp",
                        "Sorvik_tab.bmp", "Nuvanta_tab.bmp", "Ravinta_tab.bmp", "Tabrino_tab.bmp", "Folquin_tab.bmp"})
    EXPECT_GT(fs::file_size(data / f), 54u) << f;

  // The exports that tools bind to.
  auto corvane = reinterpret_cast<ICorvane* (*)()>(LoaderExport("GetCorvanePtr"));
  auto cookie = reinterpret_cast<int (*)()>(LoaderExport("GetHVRAddinCookie"));
  ASSERT_TRUE(corvane && cookie);
  EXPECT_EQ(corvane(), static_cast<ICorvane*>(m_host.Get()));
  EXPECT_EQ(cookie(), Cookie());
  EXPECT_GT(cookie(), 0);
}

// The requests of `names` that are among `wanted`, in their order.
std::vector<std::string> Among(const std::vector<std::string>& names, std::initializer_list<const char*> wanted) {
  std::vector<std::string> out;
  for (const auto& n : names)
    for (const char* w : wanted)
      if (n == w) out.push_back(n);
  return out;
}

TEST_F(LoaderStart, StartUpAndShutDownAskTheHostInTheirOrder) {
  Install({"Folquin"});
  platform::requestlog::Scope requests;
  ASSERT_TRUE(StartAddIn());
  EXPECT_EQ(Among(platform::requestlog::Names(),
                  {"ICorvane::SetAddInCallbackInfo", "ICorvane::GetCommandManager", "ICommandManager::CreateCommandGroup",
                   "ICommandGroup::Activate", "ICorvane::AddTypeLibraries"}),
            (std::vector<std::string>{"ICorvane::SetAddInCallbackInfo", "ICorvane::GetCommandManager",
                                      "ICommandManager::CreateCommandGroup", "ICommandGroup::Activate",
                                      "ICorvane::AddTypeLibraries"}));
  ASSERT_TRUE(Press(16));
  ASSERT_TRUE(Press(12));  // a pane without its control (not installed)
  platform::requestlog::Clear();
  m_host->Shutdown();
  // The group goes first, then the pane, then the tools loaded through the host.
  EXPECT_EQ(Among(platform::requestlog::Names(),
                  {"ICommandManager::RemoveCommandGroup", "ITaskpaneView::DeleteView", "ICorvane::UnloadAddIn"}),
            (std::vector<std::string>{"ICommandManager::RemoveCommandGroup", "ITaskpaneView::DeleteView",
                                      "ICorvane::UnloadAddIn"}));
  EXPECT_FALSE(fs::exists(TempFolder() + "CVHalvory2016"));
  // The loader has given back its reference on the command manager.
  ASSERT_EQ(Ui().Managers().size(), 1u);
  EXPECT_EQ(Ui().Managers()[0]->RefCount(), 1u);
}

TEST_F(LoaderStart, HelpAndAboutShowTheLoadersOwnHelpTopicAndDialog) {
  ASSERT_TRUE(StartAddIn());
  platform::DefaultUserAgent agent;
  platform::ScopedUserAgent scope(agent);
  auto about = reinterpret_cast<void (*)()>(LoaderExport("TarvelonHelpAbout"));
  auto help = reinterpret_cast<void (*)()>(LoaderExport("QMHelp"));
  ASSERT_TRUE(about && help);
  about();
  ASSERT_EQ(agent.Events().size(), 1u);
  EXPECT_EQ(agent.Events()[0].kind, platform::UserAgentEvent::Kind::Dialog);
  EXPECT_EQ(agent.Events()[0].type, 8010u);
  platform::ClearHelpRequests();
  help();
  auto requests = platform::HelpRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].context, 1043u);
  // The help file lies in the language folder beside the install folder.
  EXPECT_EQ(requests[0].file, LanguageFolder("english") + "Halvory.chm");
}

// The build lays the suite out as an installation does: the loader with its language resource
// files in "crvHalvory", and the language folders for help files beside it, where the loader
// looks for them.
TEST(InstallLayout, TheBuildsInstallFolderHoldsTheLoaderAndItsLanguageFolders) {
  const fs::path loader(LOADER_LIBRARY);
  const fs::path install = loader.parent_path();
  EXPECT_EQ(install.filename(), "crvHalvory");
  EXPECT_EQ(install, fs::path(HALVORY_INSTALL_DIR));
  EXPECT_TRUE(fs::exists(install / "lang/english/OstreloCvResu.json"));
  EXPECT_TRUE(fs::is_directory(fs::path(HALVORY_LANGUAGE_DIR) / "english"));
  EXPECT_EQ(fs::path(HALVORY_LANGUAGE_DIR), install.parent_path() / "lang");
}

TEST_F(LoaderStart, ResourceLibraryAndHelpFileResolveInTheInstallLayout) {
  // The install folder's name in another case: the cut still finds it and keeps the folders
  // above it as they are spelled.
  const std::string root = *m_root / "Install Folder/CRVHALVORY";
  fs::create_directories(root);
  fs::rename(Folder() + "libOstrelo.so", root + "/libOstrelo.so");
  m_install = root;
  ASSERT_TRUE(StartAddIn());
  ASSERT_NE(Group(), nullptr) << "the resource library was not found in " << root << "/lang/english";
  auto help = reinterpret_cast<void (*)()>(LoaderExport("QMHelp"));
  ASSERT_TRUE(help);
  platform::ClearHelpRequests();
  help();
  auto requests = platform::HelpRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].file, *m_root / "Install Folder/lang/english/Halvory.chm");
}

TEST_F(LoaderStart, RegistrationWritesTheEntriesAndUnregistrationKeepsTheProgId) {
  ASSERT_TRUE(StartAddIn());
  const char* server = "CLSID\\{F80FA0F1-B13D-11d4-944A-000629992CFE}\\InProcServer32";
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Applications\\Corvane Halvory", "CLSID"),
            "{F80FA0F1-B13D-11d4-944A-000629992CFE}");
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, "CLSID\\{F80FA0F1-B13D-11d4-944A-000629992CFE}", ""), "Corvane Halvory.");
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, server, ""), Folder() + "libOstrelo.so");
  auto unregister = reinterpret_cast<HRESULT (*)()>(LoaderExport("DllUnregisterServer"));
  ASSERT_TRUE(unregister);
  EXPECT_EQ(unregister(), S_OK);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Applications\\Corvane Halvory", "CLSID"), "<no key>");
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, server, ""), "<no key>");
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\Halvory.HalvoryApp\\CLSID", ""),
            "{F80FA0F1-B13D-11d4-944A-000629992CFE}");
}

// Registration into a registry that refuses every write fails, and the host then says why it
// finds no add-in.
TEST_F(LoaderStart, RegistrationIntoADamagedRegistryFailsAndTheHostSaysWhy) {
  const std::string registry = platform::RegistryPath();
  {
    std::ofstream out(registry, std::ios::binary | std::ios::trunc);
    out << std::string(4096, '\x7f');
  }
  platform::ResetRegistryForTests();
  EXPECT_EQ(com::RegisterServer(Folder() + "Ostrelo.dll"), SELFREG_E_CLASS);
  EXPECT_FALSE(Host().LoadAddInByClass("Halvory.HalvoryApp"));
  EXPECT_NE(Host().LastError().find("registry database '" + registry), std::string::npos) << Host().LastError();
  EXPECT_TRUE(Host().AddIns().empty());
}

TEST_F(LoaderStart, TheHostFindsTheRegisteredAddInUnderItsAddInKey) {
  fs::copy(LOADER_LANG_DIR, Folder() + "lang", fs::copy_options::recursive);
  ASSERT_EQ(com::RegisterServer(Folder() + "Ostrelo.dll"), S_OK);
  EXPECT_EQ(Host().LoadRegisteredAddIns(), 1) << Host().LastError();
  ASSERT_NE(Group(), nullptr);
  std::vector<std::string> addIns = Host().AddIns();
  EXPECT_EQ(addIns, std::vector<std::string>{Folder() + "libOstrelo.so"});
}

TEST_F(LoaderStart, WithoutItsLanguageFilesTheLoaderSaysSoAndShowsNoGroup) {
  platform::ScriptedUserAgent agent;
  platform::ScopedUserAgent scope(agent);
  Install({"Tolvane", "Nuvanta"});
  WithoutLanguageFiles();
  {
    platform::requestlog::Scope requests;
    ASSERT_TRUE(StartAddIn());  // InitUserDLL3 still answers 0
    std::vector<std::string> names = platform::requestlog::Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "ICorvane::AddTypeLibraries"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "ICorvane::SetAddInCallbackInfo"), 0);
  }
  EXPECT_EQ(Group(), nullptr);
  std::vector<std::string> texts = agent.MessageBoxTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], Folder() + "lang/english/OstreloCvResu.dll : Resource DLL could not be found.");
  EXPECT_FALSE(fs::exists(TempFolder() + "CVHalvory2016/toolbar_part_small.bmp"));

  // The application object is there, but the set-up never ran: no cookie, no tool-module map.
  auto corvane = reinterpret_cast<ICorvane* (*)()>(LoaderExport("GetCorvanePtr"));
  auto cookie = reinterpret_cast<int (*)()>(LoaderExport("GetHVRAddinCookie"));
  auto compare = reinterpret_cast<int (*)()>(LoaderExport("OnUpdateButtonState_Parolex"));
  auto getObject = reinterpret_cast<int (*)(IDispatch**)>(LoaderExport("GetAddInObject"));
  ASSERT_TRUE(corvane && cookie && compare && getObject);
  EXPECT_EQ(corvane(), static_cast<ICorvane*>(m_host.Get()));
  EXPECT_EQ(cookie(), 0);
  EXPECT_EQ(compare(), 1);  // the enable entries keep working
  IDispatch* addIn = nullptr;
  ASSERT_EQ(getObject(&addIn), 0);
  ASSERT_NE(addIn, nullptr);
  com::ComPtr<IDispatch> hold(addIn);  // the export adds no reference: take one for the test
  addIn->AddRef();
  LONG error = -99;
  com::Variant errorArg;
  errorArg.vt = VT_BYREF | VT_I4;
  errorArg.plVal = &error;
  com::Variant tool;
  ASSERT_EQ(com::InvokeByName(addIn, "GetToolInterface", DISPATCH_METHOD, {com::Variant::Int(3), errorArg}, &tool),
            S_OK);
  EXPECT_EQ(error, 21);
  EXPECT_FALSE(IsLoaded("Tolvane"));
  com::Variant options;
  ASSERT_EQ(com::InvokeByName(addIn, "GetOptions", DISPATCH_METHOD, {}, &options), S_OK);
  ASSERT_EQ(options.vt, VT_DISPATCH);
  com::Variant answer;
  ASSERT_EQ(com::InvokeByName(options.pdispVal, "SetPositionTolerance", DISPATCH_METHOD,
                              {com::Variant::Double(0.001)}, &answer),
            S_OK);
  EXPECT_EQ(answer.lVal, -1);
  EXPECT_FALSE(IsLoaded("Nuvanta"));
}

TEST_F(LoaderStart, WithoutACommandManagerNoGroupIsMadeAndTheDataFolderStillGoesAtShutDown) {
  fs::path data = TempFolder() + "CVHalvory2016";
  fs::create_directories(data);
  std::ofstream(data / "left-over.txt") << "x";
  {
    platform::requestlog::Scope requests;
    platform::requestlog::InjectFailure("ICorvane::GetCommandManager");
    ASSERT_TRUE(StartAddIn());
  }
  EXPECT_EQ(Group(), nullptr);
  EXPECT_FALSE(fs::exists(data / "toolbar_part_small.bmp"));
  EXPECT_FALSE(fs::exists(data / "Parolex_tab.bmp"));
  m_host->Shutdown();
  EXPECT_FALSE(fs::exists(data));
}

TEST_F(LoaderStart, ExitIsRefusedWhileAMacroHoldsTheAddInObject) {
  ASSERT_TRUE(StartAddIn());
  auto exitDll = reinterpret_cast<int (*)()>(LoaderExport("ExitUserDLL"));
  ASSERT_TRUE(exitDll);
  com::ComPtr<IDispatch> macroHold;
  Bstr progId("Halvory.HalvoryApp");
  ASSERT_EQ(m_host->GetAddInObject(progId.b, macroHold.Put()), S_OK);
  EXPECT_EQ(exitDll(), 0);
  macroHold.Reset();
  EXPECT_EQ(exitDll(), 1);
}

TEST_F(LoaderStart, ExitIsRefusedWhileAMacroHoldsAToolsAutomationObject) {
  Install({"Parolex", "Sorvik", "Nuvanta", "Tabrino", "Tolvane", "Weltham", "Lumetra", "Dabrino", "Selvora"});
  ASSERT_TRUE(StartAddIn());
  auto exitDll = reinterpret_cast<int (*)()>(LoaderExport("ExitUserDLL"));
  ASSERT_TRUE(exitDll);
  // Tool id of GetToolInterface, and the library whose HasAutomationObject answers.
  const std::pair<long, const char*> cases[] = {
      {0, "Parolex"}, {3, "Tolvane"}, {7, "Weltham"}, {10, "Lumetra"}, {6, "Dabrino"}, {4, "Selvora"}};
  for (const auto& [toolId, library] : cases) {
    SCOPED_TRACE(library);
    com::Variant object = Call("GetToolInterface", {com::Variant::Int(toolId)});
    ASSERT_EQ(object.vt, VT_DISPATCH);
    ASSERT_NE(object.pdispVal, nullptr);
    EXPECT_EQ(exitDll(), 0);
    object.Clear();
    EXPECT_EQ(exitDll(), 1);
  }
}

TEST_F(LoaderStart, ExitIsRefusedWhileAMacroHoldsTheObjectOfARealToolLibrary) {
  // The built tool libraries themselves, not the stand-ins: their own HasAutomationObject decides.
  const std::pair<long, const char*> cases[] = {{3, GEOMETRYCHECK_LIBRARY}, {7, WALLTHICKNESS_LIBRARY}};
  for (const auto& [toolId, built] : cases)
    fs::copy_file(built, Folder() + fs::path(built).filename().string(), fs::copy_options::overwrite_existing);
  ASSERT_TRUE(StartAddIn());
  auto exitDll = reinterpret_cast<int (*)()>(LoaderExport("ExitUserDLL"));
  ASSERT_TRUE(exitDll);
  for (const auto& [toolId, built] : cases) {
    SCOPED_TRACE(built);
    com::Variant object = Call("GetToolInterface", {com::Variant::Int(toolId)});
    ASSERT_EQ(object.vt, VT_DISPATCH);
    ASSERT_NE(object.pdispVal, nullptr);
    EXPECT_TRUE(IsLoaded(fs::path(built).stem().string().substr(3)));
    EXPECT_EQ(exitDll(), 0);
    // A second reference of the macro's keeps it refused until the last one goes.
    IDispatch* second = object.pdispVal;
    second->AddRef();
    object.Clear();
    EXPECT_EQ(exitDll(), 0);
    second->Release();
    EXPECT_EQ(exitDll(), 1);
  }
}

using ToolLoading = LoaderFixture;

TEST_F(ToolLoading, AToolLibraryLoadsOnItsFirstCommandAndStartsOnce) {
  Install({"Tolvane", "Weltham"});
  ASSERT_TRUE(StartAddIn());
  EXPECT_FALSE(IsLoaded("Tolvane"));
  EXPECT_EQ(Enable(4), 0);  // no document: the loader's own rule
  ASSERT_TRUE(Press(4));
  EXPECT_EQ(FakeLog("Tolvane"), "InitUserDLL3;g_OnTolvane;");
  ASSERT_TRUE(Press(4));
  EXPECT_EQ(FakeLog("Tolvane"), "InitUserDLL3;g_OnTolvane;g_OnTolvane;");
  // Loaded, the tool answers for its own command, whatever the loader's rule would say.
  EXPECT_EQ(Enable(4), 1);
  FakeSet("Tolvane", "update", 0);
  EXPECT_EQ(Enable(4), 0);
  EXPECT_EQ(FakeLog("Tolvane"), "InitUserDLL3;g_OnTolvane;g_OnTolvane;update;update;");
  EXPECT_FALSE(IsLoaded("Weltham"));
  // A tool that is not installed: the command does nothing and says nothing.
  EXPECT_TRUE(Press(6));
  EXPECT_FALSE(IsLoaded("Mirelle"));
  EXPECT_EQ(Enable(6), 0);
}

TEST_F(ToolLoading, ALibraryThatDoesNotLoadLeavesItsCommandDoingNothing) {
  std::ofstream(Folder() + "libTolvane.so") << "not a library";
  ASSERT_TRUE(StartAddIn());
  EXPECT_TRUE(Press(4));
  EXPECT_FALSE(IsLoaded("Tolvane"));
  EXPECT_EQ(Enable(4), 0);  // the loader's own rule: no document
  com::Variant object = Call("GetToolInterface", {com::Variant::Int(3)});
  EXPECT_TRUE(object.vt == VT_EMPTY || (object.vt == VT_DISPATCH && !object.pdispVal));
}

TEST_F(ToolLoading, TheBendSequenceToolIsLoadedByTheHostAsAnAddIn) {
  Install({"Folquin"});
  ASSERT_TRUE(StartAddIn());
  ASSERT_TRUE(Press(16));
  std::vector<std::string> addIns = Host().AddIns();
  EXPECT_NE(std::find(addIns.begin(), addIns.end(), Folder() + "libFolquin.so"), addIns.end());
  EXPECT_EQ(FakeLog("Folquin"), "InitUserDLL3;OnFolquin;");
  // The host has it already: no second start.
  ASSERT_TRUE(Press(16));
  EXPECT_EQ(FakeLog("Folquin"), "InitUserDLL3;OnFolquin;OnFolquin;");
  // At shut-down the loader asks the host to unload it again.
  m_host->Shutdown();
  EXPECT_EQ(FakeLog("Folquin"), "InitUserDLL3;OnFolquin;OnFolquin;ExitUserDLL;");
}

TEST_F(ToolLoading, ControlsRegisterThemselvesAtStartUp) {
  Install({"Ravinta", "Parolex", "Tabrino", "Nuvanta", "Sorvik", "Dabrino", "Selvora", "Ketrova"});
  ASSERT_TRUE(StartAddIn());
  for (const char* name : {"Ketrova", "Selvora", "Dabrino", "Sorvik", "Nuvanta", "Tabrino", "Parolex", "Ravinta"})
    EXPECT_EQ(FakeLog(name), "DllRegisterServer;") << name;
  // In the order of the registration list; missing files are passed over.
  EXPECT_EQ(ReadFile(Folder() + "loads.txt"),
            "libKetrova.ocx.so\nlibSelvora.ocx.so\nlibDabrino.ocx.so\nlibSorvik.ocx.so\nlibNuvanta.ocx.so\n"
            "libTabrino.ocx.so\nlibParolex.ocx.so\nlibRavinta.ocx.so\n");
}

TEST_F(ToolLoading, EnableStatesFollowTheActiveDocument) {
  ASSERT_TRUE(StartAddIn());
  // No document: the compare commands and the report manager only.
  for (long id : {1, 15, 2, 3, 14}) EXPECT_EQ(Enable(id), 1) << id;
  for (long id : {4, 5, 6, 7, 8, 11, 12, 13, 16}) EXPECT_EQ(Enable(id), 0) << id;
  long errors = 0, warnings = 0;
  std::string reason;
  ASSERT_TRUE(Host().Open(std::string(HALVORY_SAMPLES_DIR) + "/bracket.crvprt", 0, host::kOpenSilent, "", errors,
                          warnings, reason))
      << reason;
  for (long id : {1, 15, 2, 3, 4, 5, 6, 8, 11, 12, 13, 16}) EXPECT_EQ(Enable(id), 1) << id;
  EXPECT_EQ(Enable(7), 0);  // a part without annotations
}

using ShutDown = LoaderFixture;

// Controls are no tool libraries: at shut-down the host is asked to unload only the tool
// library it loaded as an add-in, never a control.
TEST_F(ShutDown, TheHostUnloadsNoControlAsAnAddIn) {
  Install({"Ravinta", "Parolex", "Tabrino", "Nuvanta", "Sorvik", "Dabrino", "Selvora", "Ketrova", "Folquin"});
  ASSERT_TRUE(StartAddIn());
  ASSERT_TRUE(Press(16));
  ASSERT_TRUE(Press(1));  // a control in a pane
  std::vector<std::string> names;
  {
    platform::requestlog::Scope requests;
    m_host->Shutdown();
    names = platform::requestlog::Names();
  }
  EXPECT_EQ(std::count(names.begin(), names.end(), "ICorvane::UnloadAddIn"), 1);
  EXPECT_EQ(FakeLog("Folquin"), "InitUserDLL3;OnFolquin;ExitUserDLL;");
  for (const char* name : {"Ravinta", "Parolex", "Tabrino", "Nuvanta", "Sorvik", "Dabrino", "Selvora", "Ketrova"})
    EXPECT_EQ(FakeLog(name).find("ExitUserDLL"), std::string::npos) << name;
}

TEST_F(ShutDown, RemovesOnlyWhatTheSuiteMadeAndNeverFollowsLinks) {
  Install({"Tolvane"});
  ASSERT_TRUE(StartAddIn());
  ASSERT_TRUE(Press(4));
  fs::path temp = TempFolder(), data = temp / "CVHalvory2016", outside = *m_root / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "precious.txt") << "keep";
  std::ofstream(data / "written-by-a-tool.txt") << "x";
  fs::create_directory_symlink(outside, data / "link-out");
  auto touch = [](const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
  };
  touch(temp / "PKG1" / "a" / "page.htm");
  touch(temp / "PKG1" / "b" / "c" / "qmReportIndex.htm");
  touch(temp / "PKG2" / "page.htm");
  touch(temp / "PKGfile");
  std::ofstream(outside / "qmReportIndex.htm") << "x";
  fs::create_directory_symlink(outside, temp / "PKGlink");

  m_host->Shutdown();
  EXPECT_EQ(Group(), nullptr);
  EXPECT_FALSE(fs::exists(fs::symlink_status(data)));
  EXPECT_FALSE(fs::exists(temp / "PKG1"));
  EXPECT_TRUE(fs::exists(temp / "PKG2" / "page.htm"));
  EXPECT_TRUE(fs::exists(temp / "PKGfile"));
  EXPECT_TRUE(fs::is_symlink(temp / "PKGlink"));
  EXPECT_EQ(ReadFile(outside / "precious.txt"), "keep");
  EXPECT_TRUE(fs::exists(outside / "qmReportIndex.htm"));
}

TEST_F(ShutDown, ADataFolderThatIsALinkIsNotEmptied) {
  fs::path temp = TempFolder(), outside = *m_root / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "precious.txt") << "keep";
  fs::create_directory_symlink(outside, temp / "CVHalvory2016");
  ASSERT_TRUE(StartAddIn());
  m_host->Shutdown();
  EXPECT_TRUE(fs::is_symlink(temp / "CVHalvory2016"));
  EXPECT_EQ(ReadFile(outside / "precious.txt"), "keep");
}

// The module's detach, run when the process ends (the library stays mapped after the host
// lets it go, so its detach comes at exit): without the host's application-destroy event it
// tears the add-in down; after that event, or after the host unloaded the add-in, it finds
// nothing more to do or finishes what is left, and never tears down twice. Each case runs in
// a child process that ends with exit(); a report package made just before the end shows
// whether a teardown ran at exit.
using ModuleDetach = LoaderFixture;

// The child processes end with exit() while the stand-in host and the registry connection
// they made are still held on the stack: the leak check at that exit would report them.
bool g_childEndsWithoutLeakCheck = false;

[[noreturn]] void EndChild() {
  g_childEndsWithoutLeakCheck = true;
  std::exit(0);
}

void MakeReportPackage(const fs::path& package) {
  fs::create_directories(package / "inner");
  std::ofstream(package / "inner" / "qmReportIndex.htm") << "x";
}

TEST_F(ModuleDetach, AtProcessExitWithoutTheDestroyEventTheAddInIsTornDown) {
  const fs::path temp = TempFolder(), data = temp / "CVHalvory2016", package = temp / "PKGexit";
  EXPECT_EXIT(
      {
        if (!StartAddIn() || !fs::exists(data / "toolbar_part_small.bmp")) std::_Exit(3);
        MakeReportPackage(package);
        EndChild();
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(fs::exists(package)) << "no teardown at exit";
  EXPECT_FALSE(fs::exists(data));
}

TEST_F(ModuleDetach, AtProcessExitAfterTheDestroyEventNothingIsTornDownTwice) {
  const fs::path package = fs::path(TempFolder()) / "PKGafter";
  EXPECT_EXIT(
      {
        if (!StartAddIn()) std::_Exit(3);
        m_host->Shutdown();
        if (Group() != nullptr) std::_Exit(4);
        MakeReportPackage(package);
        EndChild();
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(fs::exists(package / "inner" / "qmReportIndex.htm")) << "a second teardown ran at exit";
}

TEST_F(ModuleDetach, AfterTheHostUnloadedTheAddInTheDetachAtExitTearsDownWhatIsLeft) {
  const fs::path temp = TempFolder(), data = temp / "CVHalvory2016", package = temp / "PKGunload";
  EXPECT_EXIT(
      {
        if (!StartAddIn()) std::_Exit(3);
        long result = -1;
        BSTR path = SysAllocStringFrom(Folder() + "libOstrelo.so");
        m_host->UnloadAddIn(path, &result);
        SysFreeString(path);
        if (result != 0 || !Host().AddIns().empty()) std::_Exit(4);
        MakeReportPackage(package);
        EndChild();
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(fs::exists(package)) << "no teardown at exit";
  EXPECT_FALSE(fs::exists(data));
}

using ReportManager = LoaderFixture;

TEST_F(ReportManager, StartsWithItsPathAndTheLanguageAsArguments) {
  ASSERT_TRUE(StartAddIn());
  fs::path program = Folder() + "Pellumo";
  {
    std::ofstream script(program);
    script << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$(dirname \"$0\")/pellumo-args.txt\"\n";
  }
  fs::permissions(program, fs::perms::owner_all);
  // A language text that a shell would take apart; it must arrive as one argument.
  setenv("HALVORY_HOST_LANGUAGE", "english; touch pwned", 1);
  ASSERT_TRUE(Press(14));
  unsetenv("HALVORY_HOST_LANGUAGE");
  fs::path args = Folder() + "pellumo-args.txt";
  for (int i = 0; i < 200 && !fs::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::string text;
  for (int i = 0; i < 50 && (text = ReadFile(args)).find('\n', text.find('\n') + 1) == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(text, program.string() + "\nenglish; touch pwned\n");
  EXPECT_FALSE(fs::exists(Folder() + "pwned"));
}

}  // namespace
}  // namespace halvory::test

// Asked by the leak checker when the process ends; only the detach tests' children skip it.
extern "C" __attribute__((visibility("default"))) int __lsan_is_turned_off() { return halvory::test::g_childEndsWithoutLeakCheck ? 1 : 0; }
