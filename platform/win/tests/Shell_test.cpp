/*
 * Checks that shell-open and help calls are recorded in request lists the tests can read back, and
 * that an open reaches the desktop opener only when the environment permits it. The fixture
 * empties both lists and puts a fake opener first on PATH, so a hand-off shows up as a file
 * holding the opened path. Each test makes its calls, takes a copy of a list and compares the
 * entries by position, so the order of the calls matters.
 */
#include "platform/win/Shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/win/Module.h"
#include "platform/win/tests/WinTestSupport.h"

using halvory::test::ReadFileBytes;
using halvory::test::TempDir;
using halvory::test::WriteFileBytes;

namespace {

// Sets environment variables for one test and restores them afterwards.
class ScopedEnv {
 public:
  // The old value is copied before setenv, which may invalidate the pointer from getenv. An unset
  // variable is saved as nullopt, which keeps it distinct from one set to an empty string.
  void Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    setenv(name, value.c_str(), 1);
  }
  void Unset(const char* name) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    unsetenv(name);
  }
  ~ScopedEnv() {
    // Undone newest first, because a name may be saved more than once. If DISPLAY is set, unset
    // and set again, the last entry applied is the one holding its value from before the test.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
      else unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Polls for up to 200 x 20 ms, about 4 seconds, since the opener may still be running after the
// call returns. The size check matters because the script's redirection creates the file empty
// before printf fills it.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 200; ++i) {
    if (std::filesystem::exists(path) && std::filesystem::file_size(path) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    halvory::platform::ClearShellRequests();
    halvory::platform::ClearHelpRequests();
    // A stand-in xdg-open on PATH that notes what it was asked to open.
    fakeOpen_ = dir_ / "xdg-open";
    opened_ = dir_ / "opened.txt";
    WriteFileBytes(fakeOpen_, "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened_ + "'\n");
    chmod(fakeOpen_.c_str(), 0755);
    // The temporary folder goes in front so that the fake is found before an installed xdg-open.
    env_.Set("PATH", dir_.path().string() + ":" + std::getenv("PATH"));
  }

  // Members are destroyed in reverse order, so PATH is restored before the folder it points to is
  // deleted.
  TempDir dir_;
  ScopedEnv env_;
  std::string fakeOpen_, opened_;
};

TEST_F(ShellTest, OpenIsRecordedAndHandedOnOnlyWhenAllowed) {
  std::string page = dir_ / "R1/qmReportIndex.htm";
  std::filesystem::create_directories(dir_.path() / "R1");
  WriteFileBytes(page, "<html/>");

  // First case: a display but no permission. The call still returns a value above 32, which is how
  // ShellExecute signals success.
  env_.Unset("HALVORY_SHELL_OPEN");
  env_.Set("DISPLAY", ":0");
  HINSTANCE r = ShellExecuteW(nullptr, "open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_GT(reinterpret_cast<std::uintptr_t>(r), 32u);

  // Second case: permission but no display.
  env_.Set("HALVORY_SHELL_OPEN", "1");
  env_.Unset("DISPLAY");
  ShellExecute(nullptr, "open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // Absence can't be polled for, so a fixed pause gives a wrongly started opener time to write.
  // The check covers both calls above.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(opened_)) << "handed on without permission or display";

  env_.Set("DISPLAY", ":0");
  ShellExecute(nullptr, nullptr, page.c_str(), nullptr, nullptr, SW_SHOW);
  ASSERT_TRUE(WaitForFile(opened_));
  EXPECT_EQ(ReadFileBytes(opened_), page);

  // A missing file is still recorded, and reported as not found.
  r = ShellExecute(nullptr, "open", (dir_ / "none.htm").c_str(), "-x", "/tmp", SW_SHOW);
  // Values up to 32 are errors; 2 means file not found.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r), 2u);

  auto requests = halvory::platform::ShellRequests();
  // All four calls count, including the two that were not handed on and the one that failed.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].verb, "open");
  EXPECT_EQ(requests[0].file, page);
  EXPECT_EQ(requests[0].show, SW_SHOWNORMAL);
  EXPECT_EQ(requests[2].verb, "open");  // the default verb
  EXPECT_EQ(requests[3].parameters, "-x");
  EXPECT_EQ(requests[3].directory, "/tmp");
  halvory::platform::ClearShellRequests();
  EXPECT_TRUE(halvory::platform::ShellRequests().empty());
}

TEST_F(ShellTest, HelpRequestsAreRecorded) {
  EXPECT_EQ(HtmlHelpW(nullptr, "/opt/halvory/lang/english/Tolvane.chm", HH_HELP_CONTEXT, 1042),
            nullptr);
  HtmlHelp(nullptr, "help.chm::/topics/intro.htm", HH_DISPLAY_TOPIC, 0);
  // For this command the last argument carries a pointer to the topic text, while HH_HELP_CONTEXT
  // takes a plain number there.
  HtmlHelp(nullptr, "help.chm", HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>("start.htm"));
  EXPECT_TRUE(WinHelpW(nullptr, "old.hlp", HELP_KEY, reinterpret_cast<DWORD_PTR>("Options")));
  WinHelp(nullptr, "old.hlp", HELP_CONTEXT, 12);
  auto requests = halvory::platform::HelpRequests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].engine, "HtmlHelp");
  EXPECT_EQ(requests[0].file, "/opt/halvory/lang/english/Tolvane.chm");
  EXPECT_EQ(requests[0].command, HH_HELP_CONTEXT);
  EXPECT_EQ(requests[0].context, 1042u);
  // The name is split at the double colon, which stays with the topic.
  EXPECT_EQ(requests[1].file, "help.chm");
  EXPECT_EQ(requests[1].topic, "::/topics/intro.htm");
  EXPECT_EQ(requests[2].topic, "start.htm");
  EXPECT_EQ(requests[3].engine, "WinHelp");
  EXPECT_EQ(requests[3].topic, "Options");
  EXPECT_EQ(requests[4].context, 12u);
  EXPECT_EQ(requests[4].topic, "");
}

// A library with its own copy of this layer records into the same lists.
TEST_F(ShellTest, RequestsOfLoadedLibrariesShareOneList) {
  HMODULE lib = LoadLibrary(WIN_TEST_MODULE_DIR "/WinTestModule.dll");
  ASSERT_NE(lib, nullptr) << halvory::platform::ModuleLastError();
  // GetProcAddress carries no type information, so these casts must match the signatures the
  // library exports.
  auto open = reinterpret_cast<void (*)(const char*)>(GetProcAddress(lib, "WinTestModuleOpen"));
  auto help =
      reinterpret_cast<void (*)(const char*, unsigned long)>(GetProcAddress(lib, "WinTestModuleHelp"));
  ASSERT_NE(open, nullptr);
  ASSERT_NE(help, nullptr);
  open("/nowhere/page.htm");
  help("tool.chm", 7);
  ShellExecute(nullptr, "open", "/nowhere/second.htm", nullptr, nullptr, SW_SHOW);
  auto shell = halvory::platform::ShellRequests();
  // Two entries in call order: the library's own call first, then the one made from this program.
  ASSERT_EQ(shell.size(), 2u);
  EXPECT_EQ(shell[0].file, "/nowhere/page.htm");
  EXPECT_EQ(shell[1].file, "/nowhere/second.htm");
  auto helpRequests = halvory::platform::HelpRequests();
  ASSERT_EQ(helpRequests.size(), 1u);
  EXPECT_EQ(helpRequests[0].context, 7u);
  // Unloaded last, because open and help point into the library's code.
  FreeLibrary(lib);
}

}  // namespace
