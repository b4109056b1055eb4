// The delete and copy commands of the report folder dialog, and the overwrite question.
#include <gtest/gtest.h>

#include <filesystem>

#include "reports/COverWriteDlg.h"
#include "reports/tests/PellumoTestSupport.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

using DeleteCommand = PellumoTest;

TEST_F(DeleteCommand, CancelInTheConfirmationChangesNothing) {
  MakeRepository();
  StoreRepository(Root());
  Run([&](CPellumoDlg& d) {
    agent.ExpectMessageBox(IDOK, "select a report");
    Click(d, IDC_PELLUMO_DELETE);
    d.m_lstReports.UserSelect(0);
    agent.ExpectMessageBox(IDCANCEL, "will be deleted");
    Click(d, IDC_PELLUMO_DELETE);
    EXPECT_EQ(d.m_lstReports.GetItemCount(), 5);
  });
  ExpectNoProblems();
  EXPECT_TRUE(fs::exists(Page("Bracket")));
  EXPECT_FALSE(fs::exists(Root() + "/Index.html"));
}

// Two reports of two folders: both packages go, both folders get a new index page; the folder
// whose only report went keeps an index page with an empty table.
TEST_F(DeleteCommand, DeletesPackagesAndRewritesTheIndexOfEachFolder) {
  MakeRepository();
  StoreRepository(Root());
  WriteBytes(Root() + "/Index.html", "old index");
  Run([&](CPellumoDlg& d) {
    Select(d, {RowOf(d, "Bracket"), RowOf(d, "Deep one")});
    agent.ExpectMenu(ID_PELLUMO_DELETE);
    agent.ExpectMessageBox(IDOK, "will be deleted");
    d.SendMessage(WM_CONTEXTMENU, WPARAM(d.GetSafeHwnd()), MAKELPARAM(20, 20));
    halvory::platform::PumpMessages();
    EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"Gr\xC3\xB6\xC3\x9F" "e & Ma\xC3\x9F", "Below plain", "R&D #1"}));
    CString count;
    d.GetDlgItemText(IDC_PELLUMO_COUNT, count);
    EXPECT_EQ(count, "Reports: 3");
  });
  ExpectNoProblems();
  EXPECT_FALSE(fs::exists(Root() + "/Bracket"));
  EXPECT_FALSE(fs::exists(Root() + "/nested/deeper/Deep one"));
  const std::string index = ReadBytes(Root() + "/Index.html");
  EXPECT_EQ(index.find("old index"), std::string::npos);
  EXPECT_EQ(index.find("Bracket"), std::string::npos);
  EXPECT_NE(index.find("Legacy\\qmReportIndex.htm"), std::string::npos);
  const std::string deeper = ReadBytes(Root() + "/nested/deeper/Index.html");
  EXPECT_TRUE(deeper.ends_with("<td><b>FileLocation</b></td></tr>\r\n</table>\r\n</body>\r\n</html>"));
}

// Only what was listed as a package is deleted: a page that is no longer a report's page (or
// has become a link) is left alone with message 149, and a link inside a package goes as a link.
TEST_F(DeleteCommand, DeletesOnlyWhatWasFoundAsAPackage) {
  MakeRepository();
  StoreRepository(Root());
  const std::string outside = folder / "outside";
  WriteBytes(outside + "/precious.txt", "precious");
  fs::create_directory_symlink(outside, Root() + "/Legacy/qmReport/link");
  Run([&](CPellumoDlg& d) {
    WriteBytes(Page("Bracket"), "<html>not a report any more</html>");
    Select(d, {RowOf(d, "Bracket"), RowOf(d, "Gr\xC3\xB6\xC3\x9F" "e & Ma\xC3\x9F")});
    agent.ExpectMessageBox(IDOK, "will be deleted");
    agent.ExpectMessageBox(IDOK, "could not be deleted");
    Click(d, IDC_PELLUMO_DELETE);
    EXPECT_EQ(Selected(d), std::vector<int>{RowOf(d, "Bracket")});
  });
  ExpectNoProblems();
  EXPECT_TRUE(fs::exists(Root() + "/Bracket/qmReport/details.htm"));
  EXPECT_FALSE(fs::exists(Root() + "/Legacy"));
  EXPECT_EQ(ReadBytes(outside + "/precious.txt"), "precious");
}

TEST_F(DeleteCommand, ReadOnlyPageStaysListed) {
  MakeRepository();
  StoreRepository(Root());
  fs::permissions(Page("Bracket"), fs::perms::owner_read);
  Run([&](CPellumoDlg& d) {
    d.m_lstReports.UserSelect(RowOf(d, "Bracket"));
    agent.ExpectMessageBox(IDOK, "will be deleted");
    agent.ExpectMessageBox(IDOK, "read-only");
    Click(d, IDC_PELLUMO_DELETE);
    EXPECT_NE(RowOf(d, "Bracket"), -1);
  });
  ExpectNoProblems();
  EXPECT_TRUE(fs::exists(Page("Bracket")));
}

using CopyCommand = PellumoTest;

// Three reports, the second already at the destination: the answers 0 to 3 of the question
// and the summary each gives.
TEST_F(CopyCommand, OverwriteAnswersDecideWhatIsCopied) {
  struct Case {
    int answer;  // to the question about the second report (Esc for stop when -1)
    std::vector<const char*> copied;
    const char* summary;
  } cases[] = {
      {COverWriteDlg::kOverwrite, {"A", "B", "C"}, "All selected reports were copied."},
      {COverWriteDlg::kOverwriteAll, {"A", "B", "C"}, "All selected reports were copied."},
      {COverWriteDlg::kSkip, {"A", "C"}, "2 of 3 reports were copied."},
      {COverWriteDlg::kStop, {"A"}, "1 of 3 reports were copied."},
      {-1, {"A"}, "1 of 3 reports were copied."},
  };
  const int buttons[] = {IDC_OVERWRITE_THIS, IDC_OVERWRITE_ALL, IDC_OVERWRITE_SKIP, IDC_OVERWRITE_STOP};
  for (const Case& c : cases) {
    const std::string root = folder / ("src" + std::to_string(c.answer + 1));
    const std::string destination = folder / ("dst" + std::to_string(c.answer + 1));
    for (const char* name : {"A", "B", "C"})
      WriteSuiteReport(root, "Thickness", name, "u", ReportTime(2020, 1, 1, 0, 0, 0));
    WriteBytes(destination + "/B/qmReportIndex.htm", "old B");
    StoreRepository(root);
    Run([&](CPellumoDlg& d) {
      Select(d, {0, 1, 2});
      agent.ExpectFolder(destination);
      DialogScript question(IDD_PELLUMO_OVERWRITE);
      if (c.answer >= 0) question.Click(buttons[c.answer]);
      else question.Click(IDCANCEL);
      agent.ExpectDialog(question);
      agent.ExpectMessageBox(IDOK, c.summary);
      Click(d, IDC_PELLUMO_COPY);
      // The list shows the folder of the edit again, not the destination.
      EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"A", "B", "C"}));
    });
    ExpectNoProblems();
    for (const char* name : {"A", "B", "C"}) {
      const bool expected = std::find_if(c.copied.begin(), c.copied.end(), [&](const char* n) {
                              return std::string(n) == name;
                            }) != c.copied.end();
      const std::string copy = destination + "/" + name + "/qmReportIndex.htm";
      if (std::string(name) == "B")
        EXPECT_EQ(ReadBytes(copy) != "old B", expected) << c.answer;
      else
        EXPECT_EQ(fs::exists(copy), expected) << name << " " << c.answer;
    }
    EXPECT_TRUE(fs::exists(destination + "/Index.html"));
  }
}

// Overwrite all holds for the rest of the loop; overwrite (0) is asked again for the next one.
TEST_F(CopyCommand, OverwriteAllAsksOnceAndOverwriteAsksAgain) {
  for (int answer : {COverWriteDlg::kOverwriteAll, COverWriteDlg::kOverwrite}) {
    const std::string root = folder / ("src" + std::to_string(answer));
    const std::string destination = folder / ("dst" + std::to_string(answer));
    for (const char* name : {"A", "B"}) {
      WriteSuiteReport(root, "Thickness", name, "u", ReportTime(2020, 1, 1, 0, 0, 0));
      WriteBytes(destination + "/" + name + "/qmReportIndex.htm", "old");
    }
    StoreRepository(root);
    Run([&](CPellumoDlg& d) {
      Select(d, {0, 1});
      agent.ExpectFolder(destination);
      const int button = answer == COverWriteDlg::kOverwriteAll ? IDC_OVERWRITE_ALL : IDC_OVERWRITE_THIS;
      agent.ExpectDialog(DialogScript(IDD_PELLUMO_OVERWRITE).Click(button));
      if (answer == COverWriteDlg::kOverwrite)
        agent.ExpectDialog(DialogScript(IDD_PELLUMO_OVERWRITE).Click(IDC_OVERWRITE_THIS));
      agent.ExpectMessageBox(IDOK, "All selected reports were copied.");
      Click(d, IDC_PELLUMO_COPY);
    });
    ExpectNoProblems();
    EXPECT_EQ(agent.Pending(), 0u);
    EXPECT_NE(ReadBytes(destination + "/B/qmReportIndex.htm"), "old");
  }
}

TEST_F(CopyCommand, CopiesIntoANewNestedFolderAndNothingCopiedShowsNothing) {
  MakeRepository();
  StoreRepository(Root());
  const std::string destination = folder / "new/deeper/still";
  Run([&](CPellumoDlg& d) {
    agent.ExpectMessageBox(IDOK, "select a report");
    Click(d, IDC_PELLUMO_COPY);
    d.m_lstReports.UserSelect(RowOf(d, "R&D #1"));
    agent.ExpectFolder(std::nullopt);
    Click(d, IDC_PELLUMO_COPY);
    agent.ExpectFolder(destination);
    agent.ExpectMessageBox(IDOK, "All selected reports were copied.");
    Click(d, IDC_PELLUMO_COPY);
    EXPECT_EQ(d.m_strCopyDestination, destination.c_str());
    // The page went away after the listing: nothing is copied, no summary, no index page.
    fs::remove_all(Root() + "/Bracket");
    d.m_lstReports.UserSelect(RowOf(d, "Bracket"));
    agent.ExpectFolder(folder / "none");
    agent.ExpectMessageBox(IDOK);  // the system's reason, caption "Error"
    agent.ExpectMessageBox(IDOK, "could not be copied into the new folder");
    Click(d, IDC_PELLUMO_COPY);
  });
  ExpectNoProblems();
  EXPECT_TRUE(fs::exists(destination + "/R&D #1/qmReport/details.htm"));
  EXPECT_NE(ReadBytes(destination + "/Index.html").find("R&amp;D #1"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder / "none/Index.html"));
}

TEST(OverwriteQuestion, NeverShownLeavesTheAnswerNotAsked) {
  COverWriteDlg question;
  EXPECT_EQ(question.m_nChoice, COverWriteDlg::kNotAsked);
}

}  // namespace
}  // namespace halvory::test
