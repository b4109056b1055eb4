// The comparison launcher in the control's pane on the stand-in host: the options by tab type,
// the codes and warnings by document kind, the OK rule, the refusals of documents and
// configurations, the sections, the other tools' applications it makes and ends, the run's
// checks, usage line, messages and outcome, and the versions of the stand-in vault.
#include "compare/documents/CDialogOpenPartFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "compare/documents/CParolexCtrl.h"
#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/documents/qmprxVaultClient.h"
#include "compare/documents/tests/LauncherFixture.h"
#include "compare/features/qmsrvApp.h"
#include "compare/geometry/CAddInApp.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/CCvModelDoc.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "framework/tests/ToolCtrlDriver.h"
#include "platform/com/ClassRegistry.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/app/HostObjects.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/UserAgent.h"
#include "platform/outside/tabrino/Tabrino.h"
#include "ui/ResourceStrings.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using com::Variant;
using L = CDialogOpenPartFiles;

std::string Warning183(std::initializer_list<int> kinds) {
  std::string list;
  for (int k : kinds) list += "\n\t" + PrxText(k);
  CString text;
  text.Format(PrxText(183).c_str(), list.c_str());
  return text.str();
}

TEST_F(LauncherTest, TabTypesTurnOnTheirOptions) {
  struct Case {
    long type;
    bool properties, features, geometry, bom;
  } cases[] = {{0, 1, 0, 0, 0}, {1, 0, 1, 0, 0}, {2, 0, 0, 1, 0}, {8, 0, 0, 0, 1},
               {3, 1, 1, 1, 1}, {-1, 1, 1, 1, 1}, {9, 1, 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    L* launcher = Launch(c.type);
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->GetOption(L::IDC_PROPERTIES), c.properties);
    EXPECT_EQ(launcher->GetOption(L::IDC_FEATURES), c.features);
    EXPECT_EQ(launcher->GetOption(L::IDC_GEOMETRY), c.geometry);
    EXPECT_EQ(launcher->GetOption(L::IDC_BOM), c.bom);
    auto* check = dynamic_cast<CButton*>(launcher->GetDlgItem(L::IDC_GEOMETRY));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->GetCheck() == BST_CHECKED, c.geometry);
    // The geometry and bill-of-materials sections open by their options.
    EXPECT_EQ(launcher->GetSections().IsOpen(L::IDC_GEOMETRY), c.geometry);
    EXPECT_EQ(launcher->GetSections().IsOpen(L::IDC_BOM), c.bom);
    // Without a vault the version controls are hidden and OK waits for documents.
    EXPECT_FALSE(Visible(launcher, L::IDC_COMPARE_VERSIONS));
    EXPECT_EQ(launcher->GetVaultClient(), nullptr);
    EXPECT_FALSE(Enabled(launcher, IDOK));
    m_control->SendMessage(WM_COMMAND, 32769, 0);
  }
}

TEST_F(LauncherTest, CodesByKindWarnOnceForTheKindsNewlyOutAndDecideOk) {
  NewHostDoc(1, "part.crvprt");
  NewHostDoc(2, "assembly.crvasm");
  NewHostDoc(3, "drawing.crvdrw");
  NewHostDoc(1, "other.crvprt");
  L* launcher = Launch(3);
  ASSERT_NE(launcher, nullptr);
  struct Step {
    int combo;
    const char* title;
    // Codes after the step: bill of materials, properties, features, geometry of the side.
    int codes[4];
    std::vector<std::string> messages;
    bool ok;
  };
  const std::vector<Step> steps = {
      // A drawing: no features, no geometry; both named in one warning.
      {L::IDC_PART1, "drawing", {0, 0, 6, 6}, {Warning183({12, 13})}, false},
      // A part beside it: no bill of materials, the only kind newly out.
      {L::IDC_PART2, "part", {6, 0, 0, 0}, {Warning183({14})}, true},
      // An assembly: no features; features were named already, nothing more is said.
      {L::IDC_PART1, "assembly", {0, 0, 6, 0}, {}, true},
      // The same document on both sides: error 4, OK stays off; only the bill-of-materials
      // control's answer changes the side's codes.
      {L::IDC_PART1, "part", {6, 0, 6, 0}, {PrxText(181)}, false},
      {L::IDC_PART1, "other", {6, 0, 0, 0}, {}, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.title);
    m_agent.ClearEvents();
    ASSERT_TRUE(Choose(launcher, s.combo, s.title));
    const int side = s.combo == L::IDC_PART1 ? 0 : 1;
    for (int kind = 0; kind < 4; ++kind) EXPECT_EQ(launcher->GetCode(kind, side), s.codes[kind]) << kind;
    EXPECT_EQ(Messages(), s.messages);
    EXPECT_EQ(Enabled(launcher, IDOK), s.ok);
  }
  // A part on both sides: features and geometry apply, the bill of materials is off and closed.
  EXPECT_TRUE(Enabled(launcher, L::IDC_FEATURES));
  EXPECT_FALSE(Enabled(launcher, L::IDC_BOM));
  EXPECT_FALSE(launcher->GetSections().IsOpen(L::IDC_BOM));
  EXPECT_TRUE(launcher->GetSections().IsOpen(L::IDC_GEOMETRY));
  // Every choice went to the bill-of-materials control too.
  const std::string asked = TabrinoRequests();
  EXPECT_NE(asked.find("SelChangeDoc(425,1,1,doc)"), std::string::npos) << asked;
  EXPECT_NE(asked.find("SelChangeDoc(428,0,1,doc)"), std::string::npos) << asked;
  EXPECT_NE(asked.find("SelChangeBOM(,1,444,1,doc)"), std::string::npos) << asked;
}

TEST_F(LauncherTest, OkNeedsAnOptionThatCanRunAndTwoDifferentDocuments) {
  NewHostDoc(1, "part.crvprt");
  NewHostDoc(1, "other.crvprt");
  NewHostDoc(3, "drawing.crvdrw");
  struct Case {
    long type;
    const char* first;
    const char* second;
    bool ok;
  } cases[] = {
      {2, "part", nullptr, false},        // geometry alone still needs two documents
      {2, "part", "other", true},
      {2, "drawing", "part", true},       // geometry's codes are not consulted
      {1, "drawing", "part", false},      // features cannot run with a drawing
      {0, "drawing", "part", true},
      {8, "part", "other", false},        // bill of materials is off for parts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.first << " " << (c.second ? c.second : "-"));
    L* launcher = Launch(c.type);
    ASSERT_TRUE(Choose(launcher, L::IDC_PART1, c.first));
    if (c.second) {
      ASSERT_TRUE(Choose(launcher, L::IDC_PART2, c.second));
    }
    EXPECT_EQ(Enabled(launcher, IDOK), c.ok);
    m_control->SendMessage(WM_COMMAND, 32769, 0);
  }
}

// The host's open and close events while the launcher shows: an opened document comes into
// both lists, a closed one leaves them; a choice stays where its document is still open, a
// closed document is chosen no more and OK waits for a second document again. A list shows
// what is chosen, and nothing where nothing is: from the start, and when the launcher pushes
// its members to the controls.
TEST_F(LauncherTest, DocumentsOpenedAndClosedInTheHostRefreshTheLists) {
  for (const char* name : {"first.crvprt", "second.crvprt", "third.crvprt"}) NewHostDoc(1, name);
  const std::string third = m_folder / "third.crvprt";
  m_host->CloseDocument(m_host->FindDocument(third));
  L* launcher = Launch(0);
  auto shown = [&](int id) {
    CComboBox* box = Combo(launcher, id);
    CString text;
    if (box && box->GetCurSel() != CB_ERR) box->GetLBText(box->GetCurSel(), text);
    return text.str();
  };
  EXPECT_EQ(shown(L::IDC_PART1), "");
  EXPECT_EQ(shown(L::IDC_PART2), "");
  // The fixture's own documents come first.
  std::vector<std::string> before = Items(launcher, L::IDC_PART1);
  ASSERT_GE(before.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(before.end() - 2, before.end()),
            (std::vector<std::string>{"first.crvprt", "second.crvprt"}));
  before.resize(before.size() - 2);
  auto listed = [&](std::vector<std::string> names) {
    names.insert(names.begin(), before.begin(), before.end());
    return names;
  };
  ASSERT_TRUE(Choose(launcher, L::IDC_PART1, "first"));
  ASSERT_TRUE(Choose(launcher, L::IDC_PART2, "second"));
  ASSERT_TRUE(Enabled(launcher, IDOK));
  auto close = [&](const char* name) { m_host->CloseDocument(m_host->FindDocument(m_folder / name)); };
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> items;
    // The entries the two combos show chosen ("" none) and whether the launcher holds a
    // document on each side.
    std::string first, second;
    bool firstHeld, secondHeld, ok;
  };
  const std::vector<Step> steps = {
      {"third opened", [&] { OpenInHost(third); }, {"first.crvprt", "second.crvprt", "third.crvprt"},
       "first.crvprt", "second.crvprt", true, true, true},
      {"first closed", [&] { close("first.crvprt"); }, {"second.crvprt", "third.crvprt"}, "", "second.crvprt",
       false, true, false},
      {"the members pushed to the controls", [&] { launcher->UpdateData(FALSE); }, {"second.crvprt", "third.crvprt"},
       "", "second.crvprt", false, true, false},
      {"first opened again", [&] { OpenInHost(m_folder / "first.crvprt"); },
       {"second.crvprt", "third.crvprt", "first.crvprt"}, "", "second.crvprt", false, true, false},
      {"second closed", [&] { close("second.crvprt"); }, {"third.crvprt", "first.crvprt"}, "", "", false, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(Items(launcher, L::IDC_PART1), listed(s.items));
    EXPECT_EQ(Items(launcher, L::IDC_PART2), listed(s.items));
    EXPECT_EQ(shown(L::IDC_PART1), s.first);
    EXPECT_EQ(shown(L::IDC_PART2), s.second);
    EXPECT_EQ(launcher->GetDocument1() != nullptr, s.firstHeld);
    EXPECT_EQ(launcher->GetDocument2() != nullptr, s.secondHeld);
    EXPECT_EQ(Enabled(launcher, IDOK), s.ok);
  }
  // A document chosen again after the refresh is the one now open.
  ASSERT_TRUE(Choose(launcher, L::IDC_PART1, "first"));
  EXPECT_EQ(launcher->GetDocument1(), DocOf(m_host->FindDocument(m_folder / "first.crvprt")));
  EXPECT_TRUE(Messages().empty());
}

// Two open documents of one title in two folders: each has its entry, told apart by its
// folder while both are open; a choice stays with its document through the refreshes and the
// launcher's own pushes of its members, and a run reads back the documents that were chosen.
TEST_F(LauncherTest, DocumentsOfOneTitleInTwoFoldersKeepAnEntryEach) {
  for (const char* folder : {"left", "right"}) std::filesystem::create_directories(m_folder / folder);
  NewHostDoc(1, "left/twin.crvprt");
  NewHostDoc(1, "right/twin.crvprt");
  const std::string left = m_folder / "left", right = m_folder / "right";
  const std::string leftEntry = "twin.crvprt (" + left + ")", rightEntry = "twin.crvprt (" + right + ")";
  L* launcher = Launch(0);
  auto tail = [&](int id, std::size_t n) {
    std::vector<std::string> items = Items(launcher, id);
    if (items.size() > n) items.erase(items.begin(), items.end() - n);
    return items;
  };
  auto shown = [&](int id) {
    CComboBox* box = Combo(launcher, id);
    CString text;
    if (box && box->GetCurSel() != CB_ERR) box->GetLBText(box->GetCurSel(), text);
    return text.str();
  };
  host::HostDocument* leftDoc = m_host->FindDocument(m_folder / "left/twin.crvprt");
  host::HostDocument* rightDoc = m_host->FindDocument(m_folder / "right/twin.crvprt");
  for (int id : {L::IDC_PART1, L::IDC_PART2})
    EXPECT_EQ(tail(id, 2), (std::vector<std::string>{leftEntry, rightEntry}));
  ASSERT_TRUE(Choose(launcher, L::IDC_PART1, rightEntry));
  ASSERT_TRUE(Choose(launcher, L::IDC_PART2, leftEntry));
  EXPECT_EQ(launcher->GetDocument1(), DocOf(rightDoc));
  EXPECT_EQ(launcher->GetDocument2(), DocOf(leftDoc));
  EXPECT_TRUE(Enabled(launcher, IDOK));
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string first, second;
  };
  const std::vector<Step> steps = {
      {"another document opened", [&] { NewHostDoc(1, "other.crvprt"); }, rightEntry, leftEntry},
      {"the members pushed to the controls", [&] { launcher->UpdateData(FALSE); }, rightEntry, leftEntry},
      // The title is no longer shared: the entry left shows the title alone.
      {"the left one closed", [&] { m_host->CloseDocument(leftDoc); }, "twin.crvprt", ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(shown(L::IDC_PART1), s.first);
    EXPECT_EQ(shown(L::IDC_PART2), s.second);
    EXPECT_EQ(launcher->GetDocument1(), DocOf(rightDoc));
  }
  EXPECT_EQ(launcher->GetDocument2(), nullptr);
  // Opened again, it is an entry of its own once more; the run compares the two chosen.
  OpenInHost(m_folder / "left/twin.crvprt");
  leftDoc = m_host->FindDocument(m_folder / "left/twin.crvprt");
  EXPECT_EQ(shown(L::IDC_PART1), rightEntry);
  ASSERT_TRUE(Choose(launcher, L::IDC_PART2, leftEntry));
  m_agent.ClearEvents();
  launcher->RunDocumentComparison();
  EXPECT_EQ(launcher->GetDocument1(), DocOf(rightDoc));
  EXPECT_EQ(launcher->GetDocument2(), DocOf(leftDoc));
  EXPECT_EQ(shown(L::IDC_PART1), rightEntry);
  EXPECT_EQ(shown(L::IDC_PART2), leftEntry);
  // The two documents' properties differ: their results show; closing them ends the comparison.
  qmprxComparison* comparison = g_pPRXApp->GetComparison();
  ASSERT_NE(comparison, nullptr);
  EXPECT_EQ(comparison->GetDocument1(), DocOf(rightDoc));
  EXPECT_EQ(comparison->GetDocument2(), DocOf(leftDoc));
  ASSERT_NE(comparison->GetResultDialog(), nullptr);
  comparison->GetResultDialog()->SendMessage(WM_CLOSE, 0, 0);
}

TEST_F(LauncherTest, BrowsingSameFileOpenFilesWorkingCopiesAndConfigurations) {
  const std::string plate = CopySample("plate-a.crvprt");
  const std::string drawing = CopySample("bracket.crvdrw");
  NewHostDoc(2, "assembly.crvasm");
  L* launcher = Launch(2);
  // The first browse opens the plate; the second side browses the same path: same-file flag,
  // and the file open in that very configuration keeps the previous document (665).
  m_agent.ExpectFile(plate, "");
  ASSERT_TRUE(Click(launcher, L::IDC_BROWSE_PART1));
  qmprxDoc* first = launcher->GetDocument1();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetWrapper()->GetPathName(), plate.c_str());
  EXPECT_FALSE(launcher->IsSameFile());
  m_agent.ClearEvents();
  m_agent.ExpectFile(plate, "");
  ASSERT_TRUE(Click(launcher, L::IDC_BROWSE_PART1));
  EXPECT_EQ(launcher->GetDocument1(), first);
  ASSERT_EQ(Messages().size(), 1u);
  CString expected;
  expected.Format(PrxText(665).c_str(), "plate-a.crvprt", "");
  EXPECT_EQ(Messages()[0], expected.str());
  EXPECT_EQ(Boxes()[0], PrxText(492) + ": " + expected.str());

  // Open in another configuration: the framework's working copy, its source kept.
  m_agent.ClearEvents();
  m_agent.ExpectFile(plate, "Other");
  ASSERT_TRUE(Click(launcher, L::IDC_BROWSE_PART2));
  EXPECT_TRUE(launcher->IsSameFile());
  qmprxDoc* second = launcher->GetDocument2();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_TRUE(launcher->IsOpenedAsCopy(1));
  EXPECT_EQ(second->GetWrapper()->GetOriginalPath(), plate.c_str());
  EXPECT_NE(second->GetWrapper()->GetPathName(), plate.c_str());

  // A drawing never takes a configuration.
  m_agent.ExpectFile(drawing, "Default");
  ASSERT_TRUE(Click(launcher, L::IDC_BROWSE_PART2));
  EXPECT_EQ(launcher->GetConfiguration(1), "");
  EXPECT_EQ(launcher->GetCode(L::kGeometry, 1), 6);

  // Assemblies cannot use configurations: message 4, the check cleared.
  ASSERT_TRUE(Choose(launcher, L::IDC_PART2, "assembly"));
  m_agent.ClearEvents();
  auto* use = dynamic_cast<CButton*>(launcher->GetDlgItem(L::IDC_USE_CONFIGURATIONS));
  ASSERT_NE(use, nullptr);
  use->EnableWindow(TRUE);
  ASSERT_TRUE(use->UserClick());
  EXPECT_EQ(Messages(), std::vector<std::string>{PrxText(4)});
  EXPECT_EQ(use->GetCheck(), BST_UNCHECKED);
  const std::string asked = TabrinoRequests();
  // A part has no bill of materials: the control is not asked to browse it.
  EXPECT_EQ(asked.find("BrowsePart1"), std::string::npos) << asked;
}

TEST_F(LauncherTest, SectionsReopenedBringEveryControlBack) {
  L* launcher = Launch(3);
  auto tops = [&] {
    std::vector<int> out;
    for (CWnd* w = launcher->GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT)) {
      CRect r;
      w->GetWindowRect(&r);
      launcher->ScreenToClient(&r);
      out.push_back(r.top);
    }
    return out;
  };
  const std::vector<int> first = tops();
  CCollapsibleSections& sections = launcher->GetSections();
  for (int header : {L::IDC_GEOMETRY, L::IDC_BOM}) {
    SCOPED_TRACE(header);
    ASSERT_TRUE(Click(launcher, header));  // off: the section closes
    EXPECT_FALSE(sections.IsOpen(header));
    EXPECT_NE(tops(), first);
    ASSERT_TRUE(Click(launcher, header));
    EXPECT_TRUE(sections.IsOpen(header));
    EXPECT_EQ(tops(), first);
  }
  // The versions section (closed from the start) stays closed while the one above moves it.
  EXPECT_FALSE(sections.IsOpen(L::IDC_COMPARE_VERSIONS));
  EXPECT_FALSE(Visible(launcher, L::IDC_VERSION1));
}

TEST_F(LauncherTest, TheLauncherEndsOnlyTheApplicationsItMade) {
  StartCompareTools();
  qmsrvApp* features = GetSRVApp();
  CAddInApp* geometry = m_pTheApp;
  L* launcher = Launch(3);
  ASSERT_NE(launcher, nullptr);
  ASSERT_NE(g_pBOMApp, nullptr);
  EXPECT_EQ(GetSRVApp(), features);
  EXPECT_EQ(m_pTheApp, geometry);
  m_control->SendMessage(WM_COMMAND, 32769, 0);
  // The feature and geometry applications were another holder's: they stay; the
  // bill-of-materials application was the launcher's: it is gone.
  EXPECT_EQ(GetSRVApp(), features);
  EXPECT_EQ(m_pTheApp, geometry);
  EXPECT_EQ(g_pBOMApp, nullptr);
  EXPECT_EQ(GetToolApp(), g_pPRXApp);
  const std::string asked = TabrinoRequests();
  EXPECT_NE(asked.find("Init(host)\nSetParentWnd(window)\nCSelectionsDlg\n"), std::string::npos) << asked;
  EXPECT_NE(asked.find("~CSelectionsDlg\nOnAppDestroyNotify\n~CqmTabrinoApp"), std::string::npos) << asked;
  // Made by a launcher, ended by it.
  EndApp();
  StartApp();
  Launch(3);
  EXPECT_NE(GetSRVApp(), nullptr);
  EXPECT_NE(m_pTheApp, nullptr);
  m_control->SendMessage(WM_COMMAND, 32769, 0);
  EXPECT_EQ(GetSRVApp(), nullptr);
  EXPECT_EQ(m_pTheApp, nullptr);
}

}  // namespace
}  // namespace halvory::test
