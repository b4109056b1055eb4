#include <gtest/gtest.h>

#include "coordination/qmcvAdminInterface.h"
#include "journal/tests/JournalTestSupport.h"

namespace halvory::test {
namespace {

// A tool writes its run between the coordination library's skip markers, so that playback of
// the recorded macro skips the lines its own run produced.
TEST(JournalSkipBracket, ToolRunSitsInsideTheBracket) {
  auto host = host::CreateHostApplication();
  TestApp app{host.Get()};
  ToolJournal journal(&app);
  journal.BuildRun();

  qmcvAdminInterface* admin = GetAdmin();
  ASSERT_NE(admin, nullptr);
  admin->SkipPlayBack(3, host.Get());
  EXPECT_TRUE(journal.GetFile()->WriteToJournal());
  admin->UnSkipPlayBack(3, host.Get());

  EXPECT_EQ(Recorded(*host), GoldenLines("tool_run_bracketed.txt"));
}

}  // namespace
}  // namespace halvory::test
