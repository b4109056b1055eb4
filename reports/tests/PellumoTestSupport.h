// Runs the report manager in-process: the program's start-up with the install folder's
// language file, and the report folder dialog driven through a scripted user agent.
#pragma once

#include <functional>

#include "platform/mfc/UserAgent.h"
#include "platform/win/Shell.h"
#include "reports/CPellumoApp.h"
#include "reports/CPellumoDlg.h"
#include "reports/PellumoResource.h"
#include "reports/tests/RepositoryFixture.h"

namespace halvory::test {

using halvory::platform::DialogScript;
using halvory::platform::ScopedUserAgent;
using halvory::platform::ScriptedUserAgent;
using halvory::platform::UserAgentEvent;

inline constexpr const char* kPellumoKey = "SOFTWARE\\TARVEL\\Tarvelon\\Corvane2000\\QM3.1\\CommonSettings";

// Fixture that runs the whole program against the test's own registry and folder. Expectations
// queued on `agent` stand in for the user, and a test ends with ExpectNoProblems to turn
// mismatches into failures.
class PellumoTest : public Repository {
 protected:
  CPellumoApp app;
  ScriptedUserAgent agent;

  // The program file, language and request logs live outside the fixture object, so they are set
  // for each test and the first two are reset in TearDown.
  void SetUp() override {
    Repository::SetUp();
    halvory::reports::SetProgramFileForTests(CString(HALVORY_INSTALL_DIR "/Pellumo"));
    PellumoLanguage() = "english";
    halvory::platform::ClearShellRequests();
    halvory::platform::ClearHelpRequests();
  }
  void TearDown() override {
    halvory::reports::SetProgramFileForTests(CString());
    PellumoLanguage() = CString();
    Repository::TearDown();
  }

  // Call this before Run, so that the dialog finds the path when it opens.
  void StoreRepository(const std::string& path) {
    CString text(path);
    CRepositoryMgr().WriteRepositoryPath(kPellumoKey, text);
  }
  std::optional<std::string> StoredRepository() {
    CString text;
    if (!CRepositoryMgr().ReadRepositoryPath(kPellumoKey, text)) return std::nullopt;
    return text.str();
  }

  // Starts the program; `steps` act on the open dialog, which is closed afterwards.
  void Run(const std::function<void(CPellumoDlg&)>& steps) {
    // Queued before InitInstance because that call opens the dialog and returns only once it is
    // closed. `steps` therefore runs inside InitInstance, and the final IDCANCEL click ends it.
    agent.ExpectDialog(DialogScript(IDD_PELLUMO_DIALOG)
                           .Do([&](CDialog& d) { steps(static_cast<CPellumoDlg&>(d)); })
                           .Click(IDCANCEL));
    ScopedUserAgent scope(agent);
    // False is the MFC answer for a dialog-based program: no message loop follows.
    EXPECT_FALSE(app.InitInstance());
  }
  void ExpectNoProblems() {
    for (const std::string& p : agent.Problems()) ADD_FAILURE() << p;
  }

  static std::vector<std::string> Column(CPellumoDlg& d, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < d.m_lstReports.GetItemCount(); ++row)
      texts.push_back(d.m_lstReports.GetItemText(row, column).str());
    return texts;
  }
  static std::vector<int> Selected(CPellumoDlg& d) {
    std::vector<int> rows;
    // The search starts after the given row, so -1 includes row 0. With rows 0 and 2 selected it
    // yields 0, 2, then -1, which ends the loop.
    for (int row = d.m_lstReports.GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = d.m_lstReports.GetNextItem(row, LVNI_SELECTED))
      rows.push_back(row);
    return rows;
  }
  // Gives the first match in column 0, or -1. Look the row up again after a deletion, since rows
  // shift.
  static int RowOf(CPellumoDlg& d, const std::string& name) {
    for (int row = 0; row < d.m_lstReports.GetItemCount(); ++row)
      if (d.m_lstReports.GetItemText(row, 0) == name.c_str()) return row;
    return -1;
  }
  static void Select(CPellumoDlg& d, std::initializer_list<int> rows) {
    // The mask limits the change to the selection bit; earlier selections are dropped first, so
    // exactly `rows` remain selected.
    for (int row = 0; row < d.m_lstReports.GetItemCount(); ++row) d.m_lstReports.SetItemState(row, 0, LVIS_SELECTED);
    for (int row : rows) d.m_lstReports.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  static void Click(CPellumoDlg& d, int id) { d.GetDlgItem(id)->UserClick(); }
  static void Notify(CPellumoDlg& d, UINT code, int column) {
    // May live on the stack because SendMessage returns only after the message is handled.
    NMLISTVIEW info{};
    info.hdr = {d.m_lstReports.GetSafeHwnd(), UINT_PTR(IDC_PELLUMO_LIST), code};
    // No row is involved, as in a column header click; the column travels in iSubItem.
    info.iItem = -1;
    info.iSubItem = column;
    d.SendMessage(WM_NOTIFY, IDC_PELLUMO_LIST, reinterpret_cast<LPARAM>(&info));
  }
};

}  // namespace halvory::test
