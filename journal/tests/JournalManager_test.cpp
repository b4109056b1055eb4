/*
 * Drives journal managers against one host shared by the whole test process and compares the lines
 * that reach the host's journal with expected text. The journal keeps growing from test to test,
 * so the fixture marks its size when it is built and reads only what came later. Files point to
 * line objects without owning them, so the tests keep each object alive while it may still be
 * written.
 */
#include <gtest/gtest.h>

#include "journal/tests/JournalTestSupport.h"

namespace halvory::test {
namespace {

class JournalManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { m_app.host = &SharedHost(); }
  std::vector<std::string> Recorded() const { return m_recorded.Lines(); }
  TestApp m_app;
  RecordedLines m_recorded;
};

TEST_F(JournalManagerTest, ToolRunReachesTheHostJournalAsGolden) {
  ToolJournal journal(&m_app);
  journal.BuildRun();
  ASSERT_TRUE(journal.GetFile()->WriteToJournal());
  EXPECT_EQ(Recorded(), GoldenLines("tool_run.txt"));
  // The run can be written again: rendering changes nothing.
  ASSERT_TRUE(journal.GetFile()->WriteToJournal());
  // One run is four lines (banner, add-in line, tool line, Init), and writing does not empty the
  // list, so two writes leave 8.
  EXPECT_EQ(Recorded().size(), 8u);
}

TEST_F(JournalManagerTest, SharedObjectsRenderTheirLinesAndAreModuleWide) {
  {
    // The inner block ends the manager's life, so that the checks after it can see the pointers
    // cleared.
    JournalManager journal(&m_app);
    EXPECT_EQ(g_pMacroFile, journal.GetFile());
    ASSERT_NE(g_pMacroAppVariable, nullptr);
    EXPECT_EQ(g_pMacroAppVariable->GetText().str(), "Dim cvApp As Object");
    EXPECT_EQ(g_pMacroStatusVariable->GetText().str(), "Dim longstatus As Long");
    EXPECT_EQ(g_pMacroAddinVariable->GetText().str(), "Dim cvHalvory As Object");
    EXPECT_EQ(g_pMacroAddinLine->GetText().str(), "Set cvHalvory = cvApp.GetAddInObject(\"Halvory.HalvoryApp\")");
    // Nothing is added to the file by the base.
    EXPECT_EQ(journal.GetFile()->GetCount(), 0);
  }
  EXPECT_EQ(g_pMacroFile, nullptr);
  EXPECT_EQ(g_pMacroAppVariable, nullptr);
  EXPECT_EQ(g_pMacroStatusVariable, nullptr);
  EXPECT_EQ(g_pMacroAddinVariable, nullptr);
  EXPECT_EQ(g_pMacroAddinLine, nullptr);
}

TEST_F(JournalManagerTest, FileListCases) {
  JournalManager journal(&m_app);
  qmMacrocvFile& file = *journal.GetFile();
  qmMacrocvCommentObject a("a", 1), b("b", 1);

  // Empty file: nothing written, success.
  EXPECT_TRUE(file.WriteToJournal());
  EXPECT_TRUE(Recorded().empty());

  // Null objects are ignored.
  file.AddObject(nullptr);
  EXPECT_EQ(file.GetCount(), 0);

  // Eleven objects all kept in order; the same object twice is written twice.
  std::vector<std::unique_ptr<qmMacrocvCommentObject>> many;
  for (int i = 0; i < 11; ++i) {
    many.push_back(std::make_unique<qmMacrocvCommentObject>(CString(std::to_string(i)), 1));
    file.AddObject(many.back().get());
  }
  EXPECT_EQ(file.GetCount(), 11);
  // An emptied list has ten places, so the eleventh object shows that growing keeps count and
  // order.
  EXPECT_GT(file.GetCapacity(), 10);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(file.GetAt(i), many[std::size_t(i)].get());

  file.Reset();
  EXPECT_EQ(file.GetCount(), 0);
  EXPECT_EQ(file.GetCapacity(), 10);
  // GetAt goes by the count, not the capacity: ten places exist, but index 0 is already out of
  // range.
  EXPECT_EQ(file.GetAt(0), nullptr);

  file.AddObject(&a);
  file.AddObject(&b);
  file.AddObject(&a);
  EXPECT_TRUE(file.WriteToJournal());
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"'a", "'b", "'a"}));
}

TEST_F(JournalManagerTest, FileWithoutOwnerWritesNothing) {
  qmMacrocvFile orphan(nullptr);
  qmMacrocvCommentObject a("a", 1);
  orphan.AddObject(&a);
  EXPECT_FALSE(orphan.WriteToJournal());
  EXPECT_TRUE(Recorded().empty());
}

TEST_F(JournalManagerTest, WriteLineAnswersTheHostAndRefusesWithoutHost) {
  JournalManager journal(&m_app);
  EXPECT_EQ(journal.WriteLine("x = 1"), VARIANT_TRUE);
  EXPECT_EQ(Recorded(), std::vector<std::string>{"x = 1"});

  // The host pointer of a fresh TestApp is null, so the manager built on it has nowhere to write.
  TestApp noHost;
  JournalManager lost(&noHost);
  EXPECT_EQ(lost.WriteLine("y = 2"), VARIANT_FALSE);
  EXPECT_EQ(Recorded().size(), 1u);
  // No BSTR is left behind by the lines handed over.
  const long before = SysLiveStringCount();
  journal.WriteLine("z = 3");
  EXPECT_EQ(SysLiveStringCount(), before);
}

TEST_F(JournalManagerTest, SecondManagerDoesNotFreeTheFirstOnesObjects) {
  auto first = std::make_unique<ToolJournal>(&m_app);
  auto second = std::make_unique<ToolJournal>(&m_app, 7, "cvHalvoryWeltham");
  EXPECT_EQ(g_pMacroFile, second->GetFile());
  // Destroying the older manager must leave the pointers alone, since they already name the newer
  // one's objects.
  first.reset();
  // The newest manager's objects are still the module's and still work.
  EXPECT_EQ(g_pMacroFile, second->GetFile());
  ASSERT_NE(g_pMacroAddinLine, nullptr);
  second->BuildRun();
  EXPECT_TRUE(second->GetFile()->WriteToJournal());
  // Id 7 names the tool in both lines; index 1, between them, is the shared add-in line.
  EXPECT_EQ(Recorded().at(0), "'--------------------Weltham--------------------");
  EXPECT_EQ(Recorded().at(2), "Set cvHalvoryWeltham = cvHalvory.Weltham");
  second.reset();
  EXPECT_EQ(g_pMacroFile, nullptr);
}

}  // namespace
}  // namespace halvory::test
