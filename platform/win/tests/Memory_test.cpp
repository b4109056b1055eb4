// The system's memory status: the machine's own numbers, the record's length check, and the
// answers a test injects for the available memory.
#include "platform/win/Memory.h"

#include <gtest/gtest.h>
#include <sys/sysinfo.h>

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

}  // namespace
