// The system's memory status: the machine's own numbers, the record's length check, and the
// answers a test injects for the available memory.
#include "platform/win/Memory.h"

#include <gtest/gtest.h>
#include <sys/sysinfo.h>

#include <cstdlib>

#include "platform/win/RequestLog.h"

namespace {

TEST(Memory, StatusAnswersTheMachinesMemoryAndHonoursInjections) {
  halvory::platform::requestlog::Scope log;
  struct sysinfo info {};
  ASSERT_EQ(sysinfo(&info), 0);
  MEMORYSTATUSEX s{};
  EXPECT_FALSE(GlobalMemoryStatusEx(&s)) << "the length must be set";
  s.dwLength = sizeof s;
  ASSERT_TRUE(GlobalMemoryStatusEx(&s));
  EXPECT_EQ(s.ullTotalPhys, ULONGLONG(info.totalram) * info.mem_unit);
  EXPECT_GT(s.ullAvailPhys, 0u);
  EXPECT_LE(s.ullAvailPhys, s.ullTotalPhys);
  EXPECT_LE(s.dwMemoryLoad, 100u);

  // An injected answer is the available memory, once; a failure answers FALSE.
  halvory::platform::requestlog::InjectAnswer("GlobalMemoryStatusEx", 12345, 1);
  MEMORYSTATUSEX low{};
  low.dwLength = sizeof low;
  ASSERT_TRUE(GlobalMemoryStatusEx(&low));
  EXPECT_EQ(low.ullAvailPhys, 12345u);
  EXPECT_EQ(low.ullTotalPhys, s.ullTotalPhys);
  ASSERT_TRUE(GlobalMemoryStatusEx(&low));
  EXPECT_NE(low.ullAvailPhys, 12345u) << "the injection answered once";
  halvory::platform::requestlog::InjectFailure("GlobalMemoryStatusEx", E_FAIL, 1);
  MEMORYSTATUSEX failed{};
  failed.dwLength = sizeof failed;
  EXPECT_FALSE(GlobalMemoryStatusEx(&failed));
  EXPECT_EQ(failed.ullTotalPhys, 0u) << "nothing written";
  EXPECT_EQ(halvory::platform::requestlog::Names(),
            (std::vector<std::string>{"GlobalMemoryStatusEx", "GlobalMemoryStatusEx", "GlobalMemoryStatusEx",
                                      "GlobalMemoryStatusEx", "GlobalMemoryStatusEx"}));
}

// The environment's pin: a share of the total in range replaces the machine's answer; anything
// else leaves the machine's own; an injected answer still wins.
TEST(Memory, TheEnvironmentPinsTheAvailableShare) {
  halvory::platform::requestlog::Scope log;
  struct Case {
    const char* value;
    double share;  // < 0: the machine's own answer
  };
  const Case cases[] = {{"100", 1.0}, {"25", 0.25}, {"0", 0.0},  {"-1", -1}, {"150", -1},
                        {"50%", -1},  {"x", -1},    {"", -1},    {"nan", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_EQ(setenv("HALVORY_AVAILABLE_MEMORY_PERCENT", c.value, 1), 0);
    MEMORYSTATUSEX s{};
    s.dwLength = sizeof s;
    ASSERT_TRUE(GlobalMemoryStatusEx(&s));
    if (c.share >= 0) {
      EXPECT_EQ(s.ullAvailPhys, ULONGLONG(double(s.ullTotalPhys) * c.share));
    } else {
      EXPECT_GT(s.ullAvailPhys, 0u);
      EXPECT_LT(s.ullAvailPhys, s.ullTotalPhys) << "a running machine never has all of it free";
    }
  }
  ASSERT_EQ(setenv("HALVORY_AVAILABLE_MEMORY_PERCENT", "100", 1), 0);
  halvory::platform::requestlog::InjectAnswer("GlobalMemoryStatusEx", 4096, 1);
  MEMORYSTATUSEX s{};
  s.dwLength = sizeof s;
  ASSERT_TRUE(GlobalMemoryStatusEx(&s));
  EXPECT_EQ(s.ullAvailPhys, 4096u);
  unsetenv("HALVORY_AVAILABLE_MEMORY_PERCENT");
}

}  // namespace
