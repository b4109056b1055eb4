#include <gtest/gtest.h>

#include "coordination/qmcvAdminInterface.h"
#include "journal/tests/JournalTestSupport.h"

namespace halvory::test {
namespace {

// A tool writes its run between the coordination library's skip markers, so that playback of
// the recorded macro skips the lines its own run produced.
TEST(JournalSkipBracket, ToolRunSitsInsideTheBracket) {
  RecordedLines recorded;
  host::HostApplication* host = &SharedHost();
  TestApp app{host};
  ToolJournal journal(&app);
  journal.BuildRun();

  qmcvAdminInterface* admin = GetAdmin();
  ASSERT_NE(admin, nullptr);
  admin->SkipPlayBack(3, host);
  EXPECT_TRUE(journal.GetFile()->WriteToJournal());
  admin->UnSkipPlayBack(3, host);

  EXPECT_EQ(recorded.Lines(), GoldenLines("tool_run_bracketed.txt"));
}

}  // namespace
}  // namespace halvory::test
