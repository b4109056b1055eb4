/*
 * Runs the report name dialog and the folder chooser against scripted answers, so no user is
 * needed. The fixture loads a small dialog template, points the temporary folder setting at a
 * scratch folder and supplies a settings key. A test queues its script in an agent, puts the agent
 * in force with a scope object and calls DoModal, which plays the script. The script must
 * therefore be queued before DoModal. Afterwards the result, the dialog's getters and the folder
 * left in the key are compared.
 */
#include "ui/CReportNameDlg.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/UserAgent.h"
#include "ui/CFolderPathDialog.h"
#include "ui/tests/ReportTestSupport.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using halvory::platform::DialogScript;
using halvory::platform::ScopedUserAgent;
using halvory::platform::ScriptedUserAgent;

// Controls 1 and 2 are IDOK and IDCANCEL. In the scripts 400 takes the report name, 402 shows the
// folder and 403 opens the chooser. The template has no icon, which the test for the missing icon
// depends on.
const char* kTemplate = R"({"language": "english", "dialogs": {"317": {"caption": "Report name",
  "controls": [
    {"id": 1, "kind": "button", "caption": "OK", "style": ["default"]},
    {"id": 2, "kind": "button", "caption": "Cancel"},
    {"id": 400, "kind": "edit"}, {"id": 402, "kind": "edit"},
    {"id": 403, "kind": "button", "caption": "Browse"},
    {"id": 404, "kind": "checkbox", "caption": "First"},
    {"id": 405, "kind": "checkbox", "caption": "Second"},
    {"id": 5, "kind": "button", "caption": "Options"}]}}})";

// Keeps what the folder chooser was asked.
class FolderAgent : public ScriptedUserAgent {
 public:
  std::optional<std::string> ChooseFolder(const halvory::platform::FolderDialogRequest& r) override {
    // The request is noted before the base class answers it, so a folder queued with ExpectFolder
    // is still returned as usual.
    requests.push_back(r);
    return ScriptedUserAgent::ChooseFolder(r);
  }
  std::vector<halvory::platform::FolderDialogRequest> requests;
};

class CReportNameDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folder / "res.json") << kTemplate;
    resources = halvory::platform::LoadResourceLibrary(folder / "res.json");
    ASSERT_NE(resources, nullptr) << halvory::platform::LastResourceError();
    previous = AfxGetResourceHandle();
    AfxSetResourceHandle(resources);
    fs::create_directories(folder / "tmp");
    // The setting is held in an optional because the folder it names is created only just above.
    // TearDown resets it while the scratch folder still exists.
    temp.emplace(folder / "tmp");
  }
  void TearDown() override {
    AfxSetResourceHandle(previous);
    halvory::platform::FreeResourceLibrary(resources);
    temp.reset();
  }
  ReportStateGuard guard;
  TestFolder folder;
  TestSettingsKey key;
  HINSTANCE resources = nullptr;
  HINSTANCE previous = nullptr;
  std::optional<TempFolderSetting> temp;
};

TEST_F(CReportNameDlgTest, StoresTheTemporaryFolderEvenWhenCancelled) {
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  agent.ExpectDialog(DialogScript(317).Click(IDCANCEL));
  CReportNameDlg dlg(key.Key(), 0);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // The key held no folder, so the dialog fell back to the temporary one and stored it. Cancel
  // does not take that back, and the stored value ends with a separator.
  EXPECT_EQ(key.Folder(), folder / "tmp/");
  EXPECT_EQ(dlg.m_strReportFolder.str(), folder / "tmp/");
}

TEST_F(CReportNameDlgTest, NameOptionsAndPathAfterOk) {
  for (const char* stored : {"", "/"}) {  // no value, or a root nobody can report into
    // The first pass leaves the temporary folder in the key, so the second has to overwrite it
    // with the root. Both passes must end in the temporary folder.
    if (*stored) key.SetFolder(stored);
    ScriptedUserAgent agent;
    ScopedUserAgent scope(agent);
    // Starts as true, so the check below fails if the script step that reads the control does not
    // run.
    bool folderEditable = true;
    agent.ExpectDialog(DialogScript(317)
                           .Do([&](CDialog& d) { folderEditable = d.GetDlgItem(402)->IsWindowEnabled(); })
                           .SetText(400, "R1")
                           .Check(404)
                           .Check(405)  // disabled: the second option is not allowed
                           .Click(IDOK));
    CReportNameDlg dlg(key.Key(), 0);
    ASSERT_EQ(dlg.DoModal(), IDOK) << stored;
    EXPECT_FALSE(folderEditable);
    EXPECT_EQ(dlg.GetReportName(), "R1");
    EXPECT_EQ(dlg.GetFirstOption(), 1);
    EXPECT_EQ(dlg.GetSecondOption(), 0);
    EXPECT_EQ(dlg.GetReportPath().str(), folder / "tmp/R1");
    // The agent notes a step it cannot carry out and goes on with the script. Exactly one problem
    // means the other steps were accepted.
    EXPECT_EQ(agent.Problems().size(), 1u);  // the disabled check box
  }
}

TEST_F(CReportNameDlgTest, OkFollowsTheNameAndAnEmptyNameKeepsTheDialogOpen) {
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  std::vector<bool> okEnabled;
  // The state of OK is sampled three times: with the name still empty, after "x", and after the
  // name is cleared again.
  auto look = [&](CDialog& d) { okEnabled.push_back(d.GetDlgItem(IDOK)->IsWindowEnabled()); };
  bool endedOnEmpty = true;
  agent.ExpectDialog(DialogScript(317)
                         .Do(look)
                         .SetText(400, "x")
                         .Do(look)
                         .SetText(400, "")
                         .Do(look)
                         .Do([&](CDialog& d) {
                           // A disabled button cannot be clicked, so OnOK is called directly. It
                           // has to refuse an empty name by itself, without relying on the
                           // button's state.
                           d.OnOK();
                           endedOnEmpty = d.HasEnded();
                         })
                         .Click(IDCANCEL));
  CReportNameDlg dlg(key.Key(), 1);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(okEnabled, (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(endedOnEmpty);
}

TEST_F(CReportNameDlgTest, BrowseStoresTheChosenFolderAtOnce) {
  key.SetFolder(folder / "vanished/");
  fs::create_directories(folder / "chosen");
  FolderAgent agent;
  ScopedUserAgent scope(agent);
  // Browse is followed by Cancel, which shows that the chosen folder is written to the key when it
  // is chosen and not when the dialog is accepted.
  agent.ExpectDialog(DialogScript(317).Click(403).Click(IDCANCEL));
  agent.ExpectFolder(folder / "chosen/");
  CReportNameDlg dlg(key.Key(), 1);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ASSERT_EQ(agent.requests.size(), 1u);
  EXPECT_EQ(agent.requests[0].title, "Select Folder");
  EXPECT_EQ(agent.requests[0].startFolder, "");  // the stored folder no longer exists
  EXPECT_EQ(key.Folder(), folder / "chosen");     // without its trailing separator
}

// A language library without the dialog's icon still gives a working dialog, with no small
// icon; the resource error names the icon that is missing.
TEST_F(CReportNameDlgTest, WithoutItsIconTheDialogRunsWithoutOne) {
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  // A made-up handle that is not null, so a null result can only have come from GetIcon.
  HICON small = reinterpret_cast<HICON>(std::uintptr_t(1));
  agent.ExpectDialog(DialogScript(317)
                         .Do([&](CDialog& d) { small = d.GetIcon(FALSE); })
                         .SetText(400, "R1")
                         .Click(IDOK));
  CReportNameDlg dlg(key.Key(), 0);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(small, nullptr);
  EXPECT_EQ(dlg.GetReportName(), "R1");
  EXPECT_NE(halvory::platform::LastResourceError().find("icon 319 not found"), std::string::npos)
      << halvory::platform::LastResourceError();
}

TEST_F(CReportNameDlgTest, ReportPathIsTheFolderTheWriterCreates) {
  // One folder ends with a separator and the other does not. Joining the name must give a single
  // separator in both cases, as in "plain" and "R1" to "plain/R1".
  for (const std::string& stored : {folder / "tmp/", folder / "plain"}) {
    key.SetFolder(stored);
    ScriptedUserAgent agent;
    ScopedUserAgent scope(agent);
    agent.ExpectDialog(DialogScript(317).SetText(400, "R1").Click(IDOK));
    CReportNameDlg dlg(key.Key(), 0);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    CreateReportWriter(key.Key(), "Tool");
    // The writer works out its path from the key and the name, apart from the dialog. The
    // comparison below fails if the two join them differently.
    InitReportLocation(key.Key(), dlg.GetReportName());
    ASSERT_TRUE(CreateReportFolders("fail %s"));
    EXPECT_EQ(GetReportPath(), dlg.GetReportPath()) << stored;
    EXPECT_TRUE(fs::is_directory(dlg.GetReportPath().str()));
    // The writer is shared state outside the dialog, so it is removed before the next pass creates
    // another.
    DeleteReportWriter();
  }
}

TEST(CFolderPathDialog, AnswersTheChosenFolderOrAbort) {
  // No choice gives E_ABORT and an empty path. A trailing separator is removed, so "/srv/reports/"
  // becomes "/srv/reports", but the root stays "/" because removing its separator would leave
  // nothing.
  const struct {
    std::optional<std::string> chosen;
    HRESULT result;
    const char* path;
  } cases[] = {{std::nullopt, E_ABORT, ""}, {"/srv/reports/", S_OK, "/srv/reports"},
               {"/srv/x", S_OK, "/srv/x"}, {"/", S_OK, "/"}};
  for (const auto& c : cases) {
    ScriptedUserAgent agent;
    ScopedUserAgent scope(agent);
    agent.ExpectFolder(c.chosen);
    CFolderPathDialog dlg(0, "ignored", "/", nullptr);
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(dlg.GetFolderPath(), c.path);
  }
}

}  // namespace
}  // namespace halvory::test
