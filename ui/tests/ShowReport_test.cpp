// The shell's request for a report. The shell header and the class-library headers cannot
// meet in one file, so the report is prepared in qmRepWriter_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "platform/win/Path.h"
#include "platform/win/Shell.h"

void ShowReport();

namespace halvory::test {

std::string PrepareShownReport();
void ForgetReportLocation();

namespace {

TEST(ShowReport, OpensTheIndexPageOnlyForAValidLocation) {
  halvory::platform::ClearShellRequests();
  ShowReport();  // no report location yet
  EXPECT_TRUE(halvory::platform::ShellRequests().empty());

  const std::string index = PrepareShownReport();
  ASSERT_FALSE(index.empty());
  ShowReport();
  const auto requests = halvory::platform::ShellRequests();
  ForgetReportLocation();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].verb, "open");
  EXPECT_EQ(halvory::platform::NativePath(requests[0].file), index);
  EXPECT_EQ(requests[0].show, SW_SHOWNORMAL);
  EXPECT_EQ(requests[0].parameters, "");
}

}  // namespace
}  // namespace halvory::test
