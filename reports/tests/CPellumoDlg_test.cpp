/*
 * Drives the report manager through its dialog with scripted user answers and checks rows,
 * messages, stored settings and requests to the shell. Expected message boxes, folder choices and
 * menus are queued on the agent before the action that opens them. Run hands a test the open
 * dialog, and ExpectNoProblems afterwards reports where script and program disagreed. The first
 * group covers the start of the program and its language argument, the second the work inside the
 * dialog.
 */
#include "reports/CPellumoDlg.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/testing/TestFolder.h"
#include "platform/win/Process.h"
#include "reports/tests/PellumoTestSupport.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

using ReportManagerStart = PellumoTest;

// The language names one folder below "lang": texts that lead out of it are refused with the
// start-up message, though a language file lies where they lead.
TEST_F(ReportManagerStart, LanguageMustNameOneFolderOfItsOwn) {
  const std::string program = folder / "prog";
  const std::string real = std::string(HALVORY_INSTALL_DIR) + "/lang/english/PellumoRes.json";
  // From "lang", "../evil" leads to "/evil", "a/b" to "/lang/a/b", and both "." and the empty text
  // to "/lang" itself. With a language file in each of these, a refusal cannot come from a missing
  // file.
  for (const char* place : {"/lang/english", "/evil", "/lang/a", "/lang/a/b", "/lang"}) {
    fs::create_directories(program + place);
    fs::copy_file(real, program + place + "/PellumoRes.json");
  }
  // The copied language files lie below "prog", so the program must appear to be there before the
  // first start.
  halvory::reports::SetProgramFileForTests(CString(program + "/Pellumo"));
  struct Case {
    const char* language;
    bool starts;
  } cases[] = {{"english", true},    {"../evil", false}, {"..", false}, {".", false}, {"", false},
               {"a/b", false},       {"a\\b", false},    {"english/../english", false}};
  // "english/../english" leads back to the good folder and is still refused, so it is the form of
  // the text that counts, not only the place it reaches.
  for (const Case& c : cases) {
    // A fresh agent for each case keeps a leftover answer or problem from being counted against
    // the next language.
    ScriptedUserAgent cased;
    ScopedUserAgent scope(cased);
    PellumoLanguage() = c.language;
    if (c.starts) cased.ExpectDialog(DialogScript(IDD_PELLUMO_DIALOG).Click(IDCANCEL));
    else cased.ExpectMessageBox(IDOK, " : Resource dll could not be loaded");
    // The result is false for a good language too, so it cannot tell the cases apart; the queued
    // dialog or message does that.
    EXPECT_FALSE(app.InitInstance());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(cased.Problems().empty()) << c.language << ": " << cased.Problems().front();
    EXPECT_EQ(cased.Pending(), 0u) << c.language;
  }
}

// The arguments after the program name are joined with one space and not trimmed: "a" and "b" give
// "a b", and the blank at the end of "british english " stays.
TEST_F(ReportManagerStart, CommandLineTailIsTheLanguageWhole) {
  EXPECT_EQ(PellumoLanguageFromArguments({"/x/Pellumo"}), "");
  EXPECT_EQ(PellumoLanguageFromArguments({"/x/Pellumo", "english"}), "english");
  EXPECT_EQ(PellumoLanguageFromArguments({"/x/Pellumo", "british english "}), "british english ");
  EXPECT_EQ(PellumoLanguageFromArguments({"/x/Pellumo", "a", "b"}), "a b");
}

TEST_F(ReportManagerStart, FirstStartListsTheTemporaryFolderAndStoresIt) {
  const std::string temp = folder / "tmp";
  WriteSuiteReport(temp, "Thickness", "InTemp", "t", ReportTime(2021, 1, 1, 1, 1, 1));
  {
    // The setting lives only for this block, so it must enclose the whole run of the dialog.
    const TempFolderSetting setting(temp);
    Run([&](CPellumoDlg& d) { EXPECT_EQ(Column(d, 0), std::vector<std::string>{"InTemp"}); });
  }
  // The temporary folder is stored with a closing "/", unlike a folder chosen with the repository
  // button, which loses it.
  EXPECT_EQ(StoredRepository(), temp + "/");
  ExpectNoProblems();
}

// The program as the loader starts it: it shows its dialog (the default agent closes it) and
// ends; with an unknown language it ends after its message.
TEST_F(ReportManagerStart, ProgramRunsAndEnds) {
  // The child inherits this test's registry: it lists the test's repository.
  MakeRepository();
  StoreRepository(Root());
  for (const char* language : {"english", "klingon"}) {
    int pid = halvory::platform::StartProcess({REPORTS_PELLUMO_PROGRAM, language});
    ASSERT_NE(pid, 0);
    int code = -1;
    ASSERT_TRUE(halvory::platform::WaitForStartedProcess(pid, 60000, &code)) << language;
    // main returns 0 whatever InitInstance does, so the unknown language ends with 0 as well.
    EXPECT_EQ(code, 0) << language;
  }
}

using ReportFolderDialog = PellumoTest;

TEST_F(ReportFolderDialog, ListsTheRepositoryWithDecodedFieldsAndCount) {
  MakeRepository();
  StoreRepository(Root());
  Run([&](CPellumoDlg& d) {
    // The literal is split before "e" because a hex escape takes in every hex digit that follows;
    // unsplit, 9F and "e" would be read as one number.
    EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"Bracket", "Gr\xC3\xB6\xC3\x9F" "e & Ma\xC3\x9F", "Deep one",
                                                       "Below plain", "R&D #1"}));
    EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"Thickness", "Symmetry", "Thickness", "Geometry Check",
                                                       "Geometry Check"}));
    // Row 4 is "R&D #1". Its user name shows the angle brackets as plain characters, since the
    // stored references are decoded for display.
    EXPECT_EQ(Column(d, 2)[4], "<b>o'neil</b>");
    EXPECT_EQ(Column(d, 4)[0], Page("Bracket"));
    CString count;
    d.GetDlgItemText(IDC_PELLUMO_COUNT, count);
    EXPECT_EQ(count, "Reports: 5");
    EXPECT_TRUE(d.GetDlgItem(IDC_PELLUMO_COUNT)->IsWindowVisible());
    EXPECT_FALSE(d.GetDlgItem(IDC_PELLUMO_PROGRESS)->IsWindowVisible());
    EXPECT_EQ(d.m_lstReports.GetColumnCount(), 5);
    EXPECT_EQ(d.m_lstReports.GetColumnText(3), "Date");
    EXPECT_TRUE(d.m_lstReports.GetExtendedStyle() & LVS_EX_FULLROWSELECT);
    // A typed folder is listed only on refresh; a missing one keeps the rows.
    d.GetDlgItem(IDC_PELLUMO_FOLDER)->UserSetText(CString(Root() + "/nested"));
    EXPECT_EQ(d.m_lstReports.GetItemCount(), 5);
    Click(d, IDC_PELLUMO_REFRESH);
    EXPECT_EQ(Column(d, 0), std::vector<std::string>{"Deep one"});
    d.GetDlgItem(IDC_PELLUMO_FOLDER)->UserSetText(CString(Root() + "/gone"));
    agent.ExpectMessageBox(IDOK, "folder does not exist");
    Click(d, IDC_PELLUMO_REFRESH);
    EXPECT_EQ(Column(d, 0), std::vector<std::string>{"Deep one"});
  });
  ExpectNoProblems();
}

// One toggle for all columns: clicks on A, B, A sort A ascending, B descending, A ascending;
// code-unit order puts capitals first; the selected reports stay selected.
TEST_F(ReportFolderDialog, HeaderClicksToggleTheDirectionAndKeepTheSelection) {
  const std::string root = Root();
  // The tool follows from the first letter: g gives "Zeta tool", a or A "Tool B", b or B "Tool A".
  // Sorting by tool therefore gives another order than sorting by name.
  for (const char* name : {"beta", "Alpha", "alpha", "Beta", "gamma"})
    WriteSuiteReport(root, name[0] == 'g' ? "Zeta tool" : (name[0] == 'a' || name[0] == 'A' ? "Tool B" : "Tool A"),
                     name, "u", ReportTime(2020, 1, 1, 0, 0, 0));
  StoreRepository(root);
  Run([&](CPellumoDlg& d) {
    // Paths are matched again without regard to case: "Beta" is found before "beta".
    Select(d, {RowOf(d, "Beta"), RowOf(d, "gamma")});
    Notify(d, LVN_COLUMNCLICK, 0);
    EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"Alpha", "Beta", "alpha", "beta", "gamma"}));
    Notify(d, LVN_COLUMNCLICK, 1);
    EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"Zeta tool", "Tool B", "Tool B", "Tool A", "Tool A"}));
    Notify(d, LVN_COLUMNCLICK, 0);
    // With a separate toggle for each column, this second click on column 0 would sort descending
    // and put "gamma" first.
    EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"Alpha", "Beta", "alpha", "beta", "gamma"}));
    // "Beta" and "gamma" now stand in rows 1 and 4; the selection has followed the reports through
    // three sorts, not the row numbers.
    EXPECT_EQ(Selected(d), (std::vector<int>{1, 4}));
    EXPECT_EQ(d.m_nSortToggle, 1);
  });
  ExpectNoProblems();
}

// The pair U+1D11E starts with the unit D834, which is below FF21, so it sorts first. Comparing
// the UTF-8 bytes would give the opposite, as F0 is above EF.
TEST_F(ReportFolderDialog, SortsTextsByUtf16CodeUnits) {
  // U+FF21 (a full-width letter) is one unit above every surrogate; U+1D11E is a pair.
  EXPECT_LT(halvory::reports::CompareUtf16("\xF0\x9D\x84\x9E", "\xEF\xBC\xA1"), 0);
  EXPECT_LT(halvory::reports::CompareUtf16("B", "a"), 0);
  EXPECT_LT(halvory::reports::CompareUtf16("a", "ab"), 0);
  EXPECT_EQ(halvory::reports::CompareUtf16("x", "x"), 0);
}

TEST_F(ReportFolderDialog, OpensOneExistingReportAndShowsHelp) {
  MakeRepository();
  StoreRepository(Root());
  Run([&](CPellumoDlg& d) {
    agent.ExpectMessageBox(IDOK, "select a report");
    Click(d, IDC_PELLUMO_OPEN);
    Select(d, {0, 1});
    agent.ExpectMessageBox(IDOK, "only one report");
    Click(d, IDC_PELLUMO_OPEN);
    // Neither the empty nor the double selection may reach the shell.
    EXPECT_TRUE(halvory::platform::ShellRequests().empty());
    d.m_lstReports.UserSelect(0);
    Notify(d, NM_DBLCLK, 0);
    // Asserted rather than expected, because the next lines read element 0.
    ASSERT_EQ(halvory::platform::ShellRequests().size(), 1u);
    EXPECT_EQ(halvory::platform::ShellRequests()[0].file, Page("Bracket"));
    EXPECT_EQ(halvory::platform::ShellRequests()[0].verb, "open");
    // The context menu offers the commands only with a selection.
    agent.ExpectMenu(ID_PELLUMO_OPEN);
    // The position -1, -1 is what Windows sends when the menu is called up from the keyboard.
    // Messages are pumped before counting so that the chosen command can arrive.
    d.SendMessage(WM_CONTEXTMENU, WPARAM(d.GetSafeHwnd()), MAKELPARAM(-1, -1));
    halvory::platform::PumpMessages();
    EXPECT_EQ(halvory::platform::ShellRequests().size(), 2u);
    // The row stays in the list although its page is gone, so opening has to look for the file
    // again.
    fs::remove(Page("Bracket"));
    agent.ExpectMessageBox(IDOK, "no longer exists");
    Click(d, IDC_PELLUMO_OPEN);
    Select(d, {});
    d.SendMessage(WM_CONTEXTMENU, WPARAM(d.GetSafeHwnd()), MAKELPARAM(10, 10));
    d.SendMessage(WM_COMMAND, IDC_PELLUMO_HELP);
  });
  ExpectNoProblems();
  int menus = 0;
  for (const UserAgentEvent& e : agent.Events()) menus += e.kind == UserAgentEvent::Kind::Menu;
  // Two context menu messages were sent, but the second came with nothing selected and must not
  // show a menu.
  EXPECT_EQ(menus, 1);
  ASSERT_EQ(halvory::platform::HelpRequests().size(), 1u);
  EXPECT_EQ(halvory::platform::HelpRequests()[0].file,
            std::string(HALVORY_INSTALL_DIR) + "/../lang/english/Pellumo.chm");
  EXPECT_EQ(halvory::platform::HelpRequests()[0].context, 1042u);
}

TEST_F(ReportFolderDialog, BrowsingListsAFolderAndOnlyTheRepositoryButtonStoresIt) {
  MakeRepository();
  StoreRepository(Root());
  const std::string other = Root() + "/nested";
  Run([&](CPellumoDlg& d) {
    agent.ExpectFolder(other);
    Click(d, IDC_PELLUMO_BROWSE);
    EXPECT_EQ(Column(d, 0), std::vector<std::string>{"Deep one"});
    EXPECT_EQ(StoredRepository(), Root());
    // No folder stands for a cancelled choice, which must leave the stored repository as it was.
    agent.ExpectFolder(std::nullopt);
    Click(d, IDC_PELLUMO_REPOSITORY);
    EXPECT_EQ(StoredRepository(), Root());
    // The closing "/" is given on purpose: the stored text must come without it.
    agent.ExpectFolder(Root() + "/plain/");
    Click(d, IDC_PELLUMO_REPOSITORY);
    EXPECT_EQ(StoredRepository(), Root() + "/plain");
    EXPECT_EQ(Column(d, 0), std::vector<std::string>{"Below plain"});
  });
  ExpectNoProblems();
}

TEST_F(ReportFolderDialog, ListFollowsTheSizeAndTheDialogKeepsItsMinimum) {
  MakeRepository();
  StoreRepository(Root());
  Run([&](CPellumoDlg& d) {
    CRect start, list, after;
    d.GetWindowRect(&start);
    d.m_lstReports.GetWindowRect(&list);
    ASSERT_TRUE(d.UserResize(start.Width() + 100, start.Height() + 40));
    d.m_lstReports.GetWindowRect(&after);
    // The list takes up the whole growth of the dialog, 100 across and 40 down.
    EXPECT_EQ(after.Width(), list.Width() + 100);
    EXPECT_EQ(after.Height(), list.Height() + 40);
    // The dialog is larger than at the start here, so a request for 10 by 10 must shrink it and
    // stop exactly at the starting size.
    d.UserResize(10, 10);
    CRect small;
    d.GetWindowRect(&small);
    EXPECT_EQ(small.Width(), start.Width());
    EXPECT_EQ(small.Height(), start.Height());
  });
  ExpectNoProblems();
}

}  // namespace
}  // namespace halvory::test
