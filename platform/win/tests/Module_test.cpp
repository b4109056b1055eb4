/*
 * Loads shared libraries under their Windows names and checks what the handles then answer. The
 * name mapping is tested on its own first; then a real library, found through kDir, is loaded
 * under several spellings, looked up by name and by address, called through its exports and
 * released. Failing loads and false handles must give a null or false result and, where checked, a
 * matching last error, so SetLastError(0) comes before several of those calls. The last test
 * covers comctl32, whose reported version the program sets itself.
 */
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win/Path.h"
#include "platform/win/SystemModules.h"

namespace {

const std::string kDir = WIN_TEST_MODULE_DIR;

using AnswerFn = int (*)();
using SelfFn = const void* (*)();

// The folder stays and the file name gains "lib" in front and ".so" behind: a .dll ending is
// dropped, an .ocx ending is kept in lower case, and a name without an ending counts as a library.
// Names that already have the shared library form, such as libGL.so.1, and other endings, such as
// .txt, pass through unchanged.
TEST(ModuleName, MapsWindowsNamesToSharedLibraries) {
  struct Case {
    const char* name;
    const char* library;
  } cases[] = {
      {"Tolvane.dll", "libTolvane.so"},
      // A control and a library of the same name are two files.
      {"Ketrova.ocx", "libKetrova.ocx.so"},
      {"Ketrova.OCX", "libKetrova.ocx.so"},
      {"Ketrova.dll", "libKetrova.so"},
      {"/opt/halvory/Sorvik.ocx", "/opt/halvory/libSorvik.ocx.so"},
      {"/opt/halvory/libSorvik.ocx.so", "/opt/halvory/libSorvik.ocx.so"},
      {"Tolvane", "libTolvane.so"},
      {"/opt/halvory/Bridlan.dll", "/opt/halvory/libBridlan.so"},
      {"lang\\english\\Vexlor.dll", "lang/english/libVexlor.so"},
      {"/opt/halvory/libZembrol.so", "/opt/halvory/libZembrol.so"},
      {"libGL.so.1", "libGL.so.1"},
      {"notes.txt", "notes.txt"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(halvory::platform::SharedLibraryName(c.name), c.library) << c.name;
}

TEST(Module, LoadsRealLibraryUnderEveryName) {
  const std::string dll = kDir + "/WinTestModule.dll";
  HMODULE a = LoadLibrary(dll.c_str());
  ASSERT_NE(a, nullptr) << halvory::platform::ModuleLastError();
  // The same library under its other spellings is the same module, counted once more each.
  HMODULE b = LoadLibraryW((halvory::platform::WindowsPath(kDir) + "\\WinTestModule.DLL").c_str());
  HMODULE c = LoadLibrary((kDir + "/libWinTestModule.so").c_str());
  HMODULE bare = LoadLibrary("WinTestModule.dll");  // found beside the program
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(a, bare);
  EXPECT_EQ(GetModuleHandle("WinTestModule.dll"), a);
  EXPECT_EQ(GetModuleHandleW(dll.c_str()), a);

  auto answer = reinterpret_cast<AnswerFn>(GetProcAddress(a, "WinTestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // Clears the code left by earlier calls, so that ERROR_PROC_NOT_FOUND can come from this lookup
  // alone.
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(a, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

  // A deliverable finds its own module from one of its addresses.
  auto self = reinterpret_cast<SelfFn>(GetProcAddress(a, "WinTestModuleSelf"));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(halvory::platform::ModuleOfAddress(self()), a);

  char path[1000];
  DWORD n = GetModuleFileName(a, path, sizeof path);
  // The name comes back in normal form with the library's file name on disk, so the expected path
  // is normalised too in case kDir holds "." or ".." parts.
  const std::string expected =
      std::filesystem::path(kDir + "/libWinTestModule.so").lexically_normal().string();
  EXPECT_EQ(std::string(path, n), expected);
  EXPECT_EQ(halvory::platform::ModuleFolder(a), std::filesystem::path(expected).parent_path().string() + "/");

  // Every load is undone by one FreeLibrary. (Whether the library then leaves memory is the
  // dynamic linker's choice: C++ libraries with unique symbols stay.)
  for (HMODULE h : {a, b, c, bare}) EXPECT_TRUE(FreeLibrary(h));
}

TEST(Module, AControlIsNotTheLibraryOfItsName) {
  // Only the library "WinTestModule.dll" exists: the control of that name is another file.
  SetLastError(0);
  EXPECT_EQ(LoadLibrary((kDir + "/WinTestModule.ocx").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(GetModuleHandle((kDir + "/WinTestModule.ocx").c_str()), nullptr);
}

TEST(Module, FailuresAreReportedNotFatal) {
  SetLastError(0);
  EXPECT_EQ(LoadLibrary((kDir + "/NoSuchTool.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibrary(""), nullptr);
  EXPECT_EQ(LoadLibrary(nullptr), nullptr);

  // A library whose import cannot be bound fails at load, naming the import.
  EXPECT_EQ(LoadLibrary((kDir + "/WinBrokenModule.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  EXPECT_NE(halvory::platform::ModuleLastError().find("halvory_win_missing_import"),
            std::string::npos)
      << halvory::platform::ModuleLastError();

  // The address of a local variable is not null yet names no module, so the calls below must
  // recognise it as foreign.
  int notAModule = 0;
  auto bogus = reinterpret_cast<HMODULE>(&notAModule);
  EXPECT_FALSE(FreeLibrary(bogus));
  EXPECT_EQ(GetProcAddress(bogus, "x"), nullptr);
  EXPECT_EQ(halvory::platform::ModuleFileName(bogus), "");
  EXPECT_EQ(halvory::platform::ModuleOfAddress(nullptr), nullptr);
}

TEST(Module, MainProgramIsTheNullModule) {
  HMODULE main = GetModuleHandle(nullptr);
  ASSERT_NE(main, nullptr);
  // Static, so that it lies in the program's own image; a variable on the stack would belong to no
  // module.
  static int marker;
  EXPECT_EQ(halvory::platform::ModuleOfAddress(&marker), main);

  char path[1000];
  DWORD n = GetModuleFileName(nullptr, path, sizeof path);
  EXPECT_EQ(std::string(path, n), std::filesystem::read_symlink("/proc/self/exe").string());

  // A buffer too small keeps a terminated prefix and says so.
  char small[8];
  SetLastError(0);
  // The result is the full buffer size, 8, while the text is the first 7 characters and a
  // terminating zero.
  EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), sizeof small);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(small), std::string(path, 7));
}

}  // namespace

namespace {

TEST(SystemModule, CommonControlsAnswerTheVersionSetForThem) {
  HMODULE comctl = LoadLibrary("comctl32.dll");
  ASSERT_NE(comctl, nullptr);
  EXPECT_EQ(LoadLibrary("COMCTL32"), comctl);
  EXPECT_EQ(GetModuleHandle("ComCtl32.dll"), comctl);
  auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(comctl, "DllGetVersion"));
  ASSERT_NE(getVersion, nullptr);
  EXPECT_EQ(GetProcAddress(comctl, "InitCommonControlsEx"), nullptr);

  DLLVERSIONINFO info{};
  EXPECT_EQ(getVersion(&info), E_INVALIDARG) << "the size field must be set";
  info.cbSize = sizeof(info);
  ASSERT_EQ(getVersion(&info), S_OK);
  EXPECT_EQ(info.dwMajorVersion, 6u);
  // The pointer fetched before the change must report the new version, so the version is read at
  // each call.
  halvory::platform::SetCommonControlsVersion(5, 82);
  ASSERT_EQ(getVersion(&info), S_OK);
  EXPECT_EQ(info.dwMajorVersion, 5u);
  EXPECT_EQ(info.dwMinorVersion, 82u);
  // The setting outlives this test, so major version 6 is put back for others in the same process.
  halvory::platform::SetCommonControlsVersion(6, 10);
  EXPECT_TRUE(FreeLibrary(comctl));
  EXPECT_EQ(LoadLibrary("comctl32x.dll"), nullptr);
}

}  // namespace
