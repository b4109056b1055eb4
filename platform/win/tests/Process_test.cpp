/*
 * Starts an echo program and compares the bytes it writes with the arguments it was given.
 * StartProcess answers a positive process id, or 0 with an error text; WaitForStartedProcess then
 * collects the exit code. The output file is read after that wait, since earlier it could be
 * incomplete.
 */
#include "platform/win/Process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/Path.h"
#include "platform/win/tests/WinTestSupport.h"

using halvory::test::ReadFileBytes;
using halvory::test::TempDir;

namespace {

const std::string kEcho = WIN_ECHO_ARGS;

// What the echo program wrote: its inherited-file line, then its arguments.
std::string Expected(const std::vector<std::string>& args) {
  // Each argument ends in a zero byte, so empty ones and those with spaces stay distinct; fds=0
  // means no inherited files.
  std::string s = "fds=0\n";
  for (const auto& a : args) s += a + '\0';
  return s;
}

TEST(StartProcess, ArgumentsReachTheProgramVerbatim) {
  TempDir dir;
  const std::vector<std::string> args = {
      "C:\\Program Files\\Corvane\\lang",
      "English",
      "with  two spaces",
      "quote\"inside",
      "\"fully quoted\"",
      "'single'",
      "",
      "trailing backslash\\",
      "$HOME `id` ; rm -rf x | y && z",
      "*",
      "Bj\xC3\xB6rk",
  };
  // A file open without close-on-exec must not reach the child.
  int leaked = open((dir / "leak").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(leaked, 0);

  std::string out = dir / "out with space.bin";
  // The output path comes first and is not echoed, so Expected gets the remaining arguments.
  std::vector<std::string> argv = {kEcho, out};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string error;
  int pid = halvory::platform::StartProcess(argv, &error);
  // Closed after the start, because the descriptor must be open when the child is created.
  close(leaked);
  ASSERT_GT(pid, 0) << error;
  // Starts at -1 so that the 0 below must have been written by the wait.
  int code = -1;
  ASSERT_TRUE(halvory::platform::WaitForStartedProcess(pid, 10000, &code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFileBytes(out), Expected(args));
}

TEST(StartProcess, ProgramNamesInWindowsForm) {
  TempDir dir;
  std::string out = dir / "out.bin";
  // "…\win_echo_args.exe" stands for the program without the extension.
  std::string windowsName = halvory::platform::WindowsPath(kEcho) + ".exe";
  int pid = halvory::platform::StartProcess({windowsName, out, "English"});
  ASSERT_GT(pid, 0);
  int code = -1;
  ASSERT_TRUE(halvory::platform::WaitForStartedProcess(pid, 10000, &code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFileBytes(out), Expected({"English"}));
}

TEST(StartProcess, FailuresAreReported) {
  TempDir dir;
  std::string error;
  EXPECT_EQ(halvory::platform::StartProcess({dir / "Pellumo.exe", "English"}, &error), 0);
  EXPECT_NE(error.find("Pellumo"), std::string::npos) << error;
  EXPECT_EQ(halvory::platform::StartProcess({}, &error), 0);

  // A program that fails still starts; its exit code is seen by whoever waits.
  int pid = halvory::platform::StartProcess({kEcho});
  ASSERT_GT(pid, 0);
  int code = -1;
  ASSERT_TRUE(halvory::platform::WaitForStartedProcess(pid, 10000, &code));
  // The echo program was given no output path, and 2 is its exit code for that.
  EXPECT_EQ(code, 2);
  EXPECT_FALSE(halvory::platform::WaitForStartedProcess(pid, 50, &code));  // reported once
}

}  // namespace
