// The result dialog of a document comparison on the control's own templates and texts: its
// tabs by the kinds that ran with a window (all sixteen combinations, images and tips), the
// toolbars' hidden buttons, the closing protocol stopped by a refusing window, the report handed
// to the other tools' windows, the tab switch and the layout; the properties page's headings and
// the rules of the grouped set, its close work in the journal and the volume run's question, its
// feature branch (nested modified pairs, features not compared) on small revisions of a part and
// the highlights a selection takes back by the kind of node left.
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>

#include <array>
#include <bitset>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "compare/documents/modProperty.h"
#include "compare/documents/modPropertySet.h"
#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/documents/qmprxResultDlg.h"
#include "compare/documents/qmprxResultDlgPage.h"
#include "compare/documents/qmprxcvCmdParolex.h"
#include "compare/documents/tests/DocumentCompareFixture.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmTreeNode.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "featuremodel/qmCompareInfo.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CFaceColorInfo.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "compare/geometry/qmnvtEntitySelectionMgr.h"
#include "compare/geometry/qmnvtFaceNode.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/DocumentModel.h"
#include "platform/host/app/HostObjects.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/RequestLog.h"
#include "ui/ResourceStrings.h"

namespace halvory::test {
namespace {

// A window of another tool as a tab page: it answers 32771 as told and notes the commands it
// hears (the report's list as its four values).
class TabWindow : public CDialog {
 public:
  TabWindow(std::vector<std::string>& heard, std::string name) : m_heard(heard), m_name(std::move(name)) {}
  ~TabWindow() override { m_heard.push_back(m_name + " deleted"); }
  bool Make(CWnd* parent) {
    platform::DialogTemplate empty;
    empty.styles = {"child"};
    return CreateFromTemplate(empty, parent, true);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    const UINT id = LOWORD(wParam);
    if (id == 32771) {
      m_heard.push_back(m_name + " may close");
      return m_answer;
    }
    if (id == 16) m_heard.push_back(m_name + " close");
    if (id == 32773) m_heard.push_back(m_name + " options");
    if (id == 32772) {
      auto* list = reinterpret_cast<CPtrArray*>(lParam);
      std::string text = m_name + " report";
      if (list && list->GetSize() == 4)
        text += " " + static_cast<CString*>(list->GetAt(0))->str() + " " + static_cast<CString*>(list->GetAt(1))->str() +
                " " + std::to_string(*static_cast<int*>(list->GetAt(2))) + " " +
                std::to_string(*static_cast<int*>(list->GetAt(3)));
      m_heard.push_back(text);
    }
    return CDialog::OnCommand(wParam, lParam);
  }
  BOOL m_answer = TRUE;

 private:
  std::vector<std::string>& m_heard;
  std::string m_name;
};

class PrxResultTest : public DocumentCompareAppTest {
 protected:
  void SetUp() override {
    m_bControlLanguage = true;
    DocumentCompareAppTest::SetUp();
    m_scope = std::make_unique<platform::ScopedUserAgent>(m_agent);
    StartApp();
    StartCompareTools();
    ASSERT_TRUE(m_control.Create(nullptr, "control", WS_VISIBLE, CRect(0, 0, 400, 700), nullptr, 0));
    m_prx->SetCtrlWnd(&m_control);
    m_comparison = CreateComparison(DocOf(m_part->GetModelDoc()), DocOf(m_part2->GetModelDoc()));
    // The other tools' current comparisons, whose result windows the dialog adopts.
    GetSRVApp()->AddDiffSet(new qmsrvDiffSet(nullptr, nullptr));
    qmnvtCvAPI::CreateDiffSet(m_geometrySet, m_part->GetModelDoc(), m_part2->GetModelDoc());
    ASSERT_NE(m_geometrySet, nullptr);
  }
  void TearDown() override {
    EndComparison(false);
    if (qmsrvApp* sorvik = GetSRVApp()) {
      const qmsrvApp::DiffSetList sets = sorvik->GetDiffSets();
      for (qmsrvDiffSet* set : sets) sorvik->DeleteDiffSet(set);
    }
    m_control.DestroyWindow();
    m_scope.reset();
    DocumentCompareAppTest::TearDown();
  }
  // The kinds of `mask` (bit 0 properties ... bit 3 bill of materials) marked as run, each of the
  // other three with a window of its own; the dialog made as the comparison makes it.
  qmprxResultDlg* Show(unsigned mask, std::vector<TabWindow*>* windows = nullptr) {
    m_comparison->m_bPropertiesOutcome = mask & 1;
    m_comparison->m_bFeaturesOutcome = mask & 2;
    m_comparison->m_bGeometryOutcome = mask & 4;
    m_comparison->m_bBomOutcome = mask & 8;
    auto make = [&](const char* name) {
      auto* window = new TabWindow(m_heard, name);
      EXPECT_TRUE(window->Make(&m_control));
      if (windows) windows->push_back(window);
      return window;
    };
    GetSRVApp()->GetCurrentDiffSet()->SetResultWindow(make("features"));
    m_geometrySet->SetResultDialog(make("geometry"));
    m_comparison->SetBomWindow(make("bom"));
    m_comparison->CreateResultDialog();
    auto* dialog = dynamic_cast<qmprxResultDlg*>(m_comparison->GetResultDialog());
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
  // Windows the dialog did not adopt are the test's to free.
  void FreeUnadopted(qmprxResultDlg* dialog, const std::vector<TabWindow*>& windows) {
    for (TabWindow* window : windows) {
      bool adopted = false;
      for (CDialog* page : dialog->GetPages()) adopted = adopted || page == window;
      if (adopted) continue;
      if (GetSRVApp()->GetCurrentDiffSet()->GetResultWindow() == window) GetSRVApp()->GetCurrentDiffSet()->SetResultWindow(nullptr);
      if (m_geometrySet->GetResultDialog() == window) m_geometrySet->SetResultDialog(nullptr);
      if (m_comparison->GetBomWindow() == window) m_comparison->SetBomWindow(nullptr);
      window->DestroyWindow();
      delete window;
    }
  }
  // Shown by its own style (the dialog itself is not shown here).
  static bool Shown(CWnd* window) { return (window->GetStyle() & WS_VISIBLE) != 0; }
  static std::string Text(int id) {
    CResHandleScope resources;
    return LoadResString(id).str();
  }

  platform::ScriptedUserAgent m_agent;
  std::unique_ptr<platform::ScopedUserAgent> m_scope;
  CWnd m_control;
  qmprxComparison* m_comparison = nullptr;
  CDiffSet* m_geometrySet = nullptr;
  std::vector<std::string> m_heard;
};

// Every combination of the four kinds: one tab per kind that ran, in the fixed order, image =
// kind, the tip of the kind over its tab with tool id = tab + 1; the left options button only
// when a property, feature or geometry comparison ran; the right bar's options and report
// buttons always hidden, the launcher button too without a launcher.
TEST_F(PrxResultTest, TabsFollowTheKindsThatRanInAllSixteenCombinations) {
  for (unsigned mask = 0; mask < 16; ++mask) {
    SCOPED_TRACE(std::bitset<4>(mask).to_string());
    std::vector<TabWindow*> windows;
    qmprxResultDlg* dialog = Show(mask, &windows);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->GetSafeHwnd());
    std::vector<qmprxResultDlg::Kind> expected;
    for (int kind = 0; kind < 4; ++kind)
      if (mask & (1u << kind)) expected.push_back(qmprxResultDlg::Kind(kind));
    EXPECT_EQ(dialog->GetPageKinds(), expected);
    ASSERT_EQ(dialog->GetTabs().GetItemCount(), int(expected.size()));
    EXPECT_EQ(dialog->GetTabTips().GetToolCount(), int(expected.size()));
    for (int tab = 0; tab < int(expected.size()); ++tab) {
      TCITEM item{};
      item.mask = TCIF_IMAGE;
      dialog->GetTabs().GetItem(tab, &item);
      EXPECT_EQ(item.iImage, int(expected[std::size_t(tab)]));
      CString tip;
      dialog->GetTabTips().GetText(tip, &dialog->GetTabs(), UINT_PTR(tab + 1));
      EXPECT_EQ(tip.str(), Text(2990 + int(expected[std::size_t(tab)])));
      EXPECT_EQ(dialog->GetPages()[std::size_t(tab)]->GetParent(), &dialog->GetTabs());
    }
    EXPECT_EQ(dialog->GetTabImages().GetImageCount(), 4);
    EXPECT_EQ(dialog->GetLeftToolBar().GetToolBarCtrl().IsButtonHidden(qmprxResultDlg::kCommandOptions) != FALSE,
              (mask & 7) == 0);
    for (UINT id : {qmprxResultDlg::kCommandOptions, qmprxResultDlg::kCommandSaveReport, qmprxResultDlg::kCommandLauncher})
      EXPECT_TRUE(dialog->GetRightToolBar().GetToolBarCtrl().IsButtonHidden(id)) << id;
    if (!expected.empty()) {
      EXPECT_TRUE(Shown(dialog->GetPages()[0]));
    }
    EXPECT_TRUE(qmprxResultDlg::HasMessageHook());
    FreeUnadopted(dialog, windows);
    EXPECT_TRUE(dialog->ClosePages());
    EXPECT_FALSE(qmprxResultDlg::HasMessageHook());
    m_comparison->SetResultDialog(nullptr);
    dialog->DestroyWindow();
    delete dialog;
  }
}

// The geometry window refuses: properties and features were asked first, nothing is deleted and
// every tab stays; when it agrees, each window hears 16 and is deleted, in order.
TEST_F(PrxResultTest, ARefusingWindowKeepsTheWholeDialog) {
  std::vector<TabWindow*> windows;
  qmprxResultDlg* dialog = Show(15, &windows);
  ASSERT_NE(dialog, nullptr);
  windows[1]->m_answer = FALSE;  // geometry
  m_heard.clear();
  EXPECT_FALSE(dialog->SendMessage(WM_COMMAND, qmprxResultDlg::kCommandMayClose, 0));
  EXPECT_EQ(m_heard, (std::vector<std::string>{"features may close", "geometry may close"}));
  EXPECT_EQ(dialog->GetTabs().GetItemCount(), 4);
  EXPECT_NE(dialog->GetPropertiesPage(), nullptr);
  windows[1]->m_answer = TRUE;
  m_heard.clear();
  EXPECT_TRUE(dialog->SendMessage(WM_COMMAND, qmprxResultDlg::kCommandMayClose, 0));
  EXPECT_EQ(m_heard, (std::vector<std::string>{"features may close", "geometry may close", "bom may close",
                                               "features close", "features deleted", "geometry close",
                                               "geometry deleted", "bom close", "bom deleted"}));
  EXPECT_EQ(dialog->GetTabs().GetItemCount(), 0);
  EXPECT_EQ(dialog->GetPropertiesPage(), nullptr);
  EXPECT_EQ(m_geometrySet->GetResultDialog(), nullptr) << "the tool no longer knows the deleted window";
  EXPECT_EQ(m_comparison->GetBomWindow(), nullptr);
}

// A saved report goes to the features, geometry and bill-of-materials windows in order with its
// name, folder and options; with only the properties page nothing is sent, and a cancelled
// report sends nothing either. The attach option is what the journal line records.
TEST_F(PrxResultTest, ASavedReportGoesToTheOtherWindowsInOrder) {
  struct Case {
    unsigned mask;
    bool save;
    std::vector<std::string> heard;
  } cases[] = {
      {15, true, {"features report plates", "geometry report plates", "bom report plates"}},
      {1, true, {}},
      {15, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    std::vector<TabWindow*> windows;
    qmprxResultDlg* dialog = Show(c.mask, &windows);
    ASSERT_NE(dialog, nullptr);
    platform::DialogScript script(326);
    // The second option attaches the report's archive: the comparison keeps it for the journal.
    if (c.save) script.SetText(400, "plates").Check(405).Click(IDOK);
    else script.Click(IDCANCEL);
    m_agent.ExpectDialog(script);
    m_heard.clear();
    dialog->SendMessage(WM_COMMAND, qmprxResultDlg::kCommandSaveReport, 0);
    std::vector<std::string> reports;
    for (const std::string& line : m_heard)
      if (line.find(" report") != std::string::npos) reports.push_back(line.substr(0, line.find(" plates") + 7));
    EXPECT_EQ(reports, c.heard);
    if (c.save) {
      EXPECT_EQ(m_comparison->m_nReportOption, 1);
      if (c.mask & 1) {
        EXPECT_TRUE(dialog->GetJournal()->compare->secondBool);
      }
    }
    FreeUnadopted(dialog, windows);
    EXPECT_TRUE(dialog->ClosePages());
    m_comparison->SetResultDialog(nullptr);
    dialog->DestroyWindow();
    delete dialog;
  }
}

// Switching tabs: the same tab does nothing, another shows its page and hides the old one, an
// index past the pages is an invalid argument; the layout puts the tab control under the row
// and each page inside it, the right toolbar against the right edge.
TEST_F(PrxResultTest, TabsSwitchAndLayOutTheirPages) {
  std::vector<TabWindow*> windows;
  qmprxResultDlg* dialog = Show(1 | 4, &windows);
  ASSERT_NE(dialog, nullptr);
  CDialog* first = dialog->GetPages()[0];
  CDialog* second = dialog->GetPages()[1];
  EXPECT_TRUE(dialog->GetTabs().UserSelect(0));
  EXPECT_TRUE(Shown(first));
  EXPECT_TRUE(dialog->GetTabs().UserSelect(1));
  EXPECT_EQ(dialog->GetCurrentTab(), 1);
  EXPECT_TRUE(Shown(second));
  EXPECT_FALSE(Shown(first));
  EXPECT_FALSE(first->IsWindowEnabled());
  dialog->MoveWindow(0, 0, 400, 600, TRUE);
  dialog->Layout(0, 400, 600);
  CRect client, tabs;
  dialog->GetClientRect(&client);
  dialog->GetTabs().GetWindowRect(&tabs);
  dialog->ScreenToClient(&tabs);
  CRect expected = client;
  dialog->GetTabs().AdjustRect(FALSE, &expected);
  expected.top += 4;
  EXPECT_EQ(tabs, expected);
  CRect tabClient, item, page;
  dialog->GetTabs().GetClientRect(&tabClient);
  dialog->GetTabs().GetItemRect(1, &item);
  second->GetWindowRect(&page);
  dialog->GetTabs().ScreenToClient(&page);
  const int top = tabClient.top + item.Height() + 3;
  EXPECT_EQ(page, CRect(tabClient.left + 1, top, tabClient.left + 1 + tabClient.Width() - 3, top + tabClient.bottom - top - 2));
  CRect bar;
  dialog->GetRightToolBar().GetWindowRect(&bar);
  dialog->ScreenToClient(&bar);
  EXPECT_EQ(bar.right, client.Width());
  EXPECT_EQ(bar.top, 0);
  // The tab control's own number past the pages: the invalid-argument exception ends the
  // message, and nothing changed.
  dialog->GetTabs().InsertItem(2, "stray");
  dialog->GetTabs().SetCurSel(2);
  NMHDR header{dialog->GetTabs().GetSafeHwnd(), qmprxResultDlg::IDC_TABS, TCN_SELCHANGE};
  EXPECT_EQ(dialog->SendMessage(WM_NOTIFY, qmprxResultDlg::IDC_TABS, reinterpret_cast<LPARAM>(&header)), 0);
  EXPECT_EQ(dialog->GetCurrentTab(), 1);
  EXPECT_TRUE(Shown(second));
  dialog->GetTabs().DeleteItem(2);
  FreeUnadopted(dialog, windows);
  EXPECT_TRUE(dialog->ClosePages());
}

// The toolbar tips: 2 takes string 8, the commands their own strings, others none.
TEST_F(PrxResultTest, ToolbarTipsComeFromTheirStrings) {
  std::vector<TabWindow*> windows;
  qmprxResultDlg* dialog = Show(1, &windows);
  ASSERT_NE(dialog, nullptr);
  const std::pair<UINT, int> cases[] = {{2, 8}, {9, 9}, {424, 424}, {446, 446}, {1091, 1091}, {7, 0}};
  for (auto [id, string] : cases) {
    NMTTDISPINFO info{};
    info.hdr.code = TTN_NEEDTEXTW;
    info.hdr.idFrom = id;
    LRESULT result = 0;
    const BOOL handled = dialog->SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&info)) != 0 || info.lpszText;
    (void)result;
    EXPECT_EQ(handled != FALSE, string != 0) << id;
    if (string) {
      EXPECT_EQ(std::string(info.lpszText), Text(string)) << id;
    }
  }
  FreeUnadopted(dialog, windows);
  EXPECT_TRUE(dialog->ClosePages());
}

class GroupOfTest : public modProperty {
 public:
  explicit GroupOfTest(int id) : modProperty(id, nullptr, 7) {}
};

// The property headings: " set - group" under a set, the grouped set's heading item of string
// 2024 made for the groups that come before the group 2024, which then heads the rest.
TEST_F(PrxResultTest, PropertyHeadingsNameTheirPlaceInTheTree) {
  for (auto [id, text] : std::vector<std::pair<int, const char*>>{
           {2002, "Document"}, {2003, "File"}, {2024, "Standards"}, {2017, "Dimensions"}, {2025, "Notes"},
           {2010, "Summary"}, {2011, "Units"}})
    m_messages.SetAt(id, text);
  std::vector<TabWindow*> windows;
  qmprxResultDlg* dialog = Show(1, &windows);
  ASSERT_NE(dialog, nullptr);
  FreeUnadopted(dialog, windows);
  qmprxResultDlgPage* page = dialog->GetPropertiesPage();
  ASSERT_NE(page, nullptr);
  std::vector<std::unique_ptr<GroupOfTest>> groups;
  auto record = [&](modPropertySetDiff& set, int group, bool withDetail) {
    groups.push_back(std::make_unique<GroupOfTest>(group));
    auto* diff = new modPropertyDiff(groups.back().get(), groups.back().get());
    if (withDetail) {
      auto* detail = new qmTplCompareStringInfo(CString("a"), CString("b"));
      detail->name = "Value";
      detail->kind = 0;
      diff->m_diffs.Add(detail);
    }
    set.m_groupDiffs.Add(diff);
  };
  modPropertySet fileSet(2003, nullptr, 7), documentSet(2002, nullptr, 7);
  modPropertySetDiff file(&fileSet, &fileSet), document(&documentSet, &documentSet), empty(&fileSet, &fileSet);
  record(file, 2010, true);
  record(document, 2017, false);  // before the group 2024: a heading item from string 2024
  record(document, 2024, false);
  record(document, 2025, true);   // under the group 2024 now
  record(document, 2011, false);  // not grouped: under the root
  page->AddPropertySetNodes(&empty);
  EXPECT_EQ(page->GetDetailsList().GetItemCount(), 0) << "a set without group records adds nothing";
  page->AddPropertySetNodes(&file);
  page->AddGroupedPropertySetNodes(qmprxResultDlgPage::kGroupedIds, 7, &document);
  std::vector<std::string> rows;
  for (int row = 0; row < page->GetDetailsList().GetItemCount(); ++row)
    rows.push_back(page->GetDetailsList().GetItemText(row, 0).str() +
                   (page->GetDetailsList().GetItemData(row) == DWORD_PTR(-1) ? " [heading]" : ""));
  const std::string heading = Text(2024);
  EXPECT_EQ(rows, (std::vector<std::string>{" File - Summary [heading]", "Value", " Document - " + heading + " - Dimensions [heading]",
                                            " Document - Standards [heading]", " Document - Standards - Notes [heading]",
                                            "Value", " Document - Units [heading]"}));
  // The first changed group only, of a general set.
  page->GetDetailsList().ClearItems();
  modPropertySetDiff general(&fileSet, &fileSet);
  record(general, 2011, false);
  record(general, 2010, true);
  page->AddFirstChangedPropertyNode(&general);
  ASSERT_EQ(page->GetDetailsList().GetItemCount(), 2);
  EXPECT_EQ(page->GetDetailsList().GetItemText(0, 0).str(), " Summary");
  // Closing: the page agrees at once, and its close work writes the dialog's lines and its own
  // close call to the journal.
  const std::size_t start = m_host->Journal().size();
  EXPECT_TRUE(dialog->ClosePages());
  const std::vector<std::string> lines(m_host->Journal().begin() + std::ptrdiff_t(start), m_host->Journal().end());
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "'--------------------Parolex--------------------");
  EXPECT_EQ(lines[3].rfind("longstatus = cvHalvoryParolex.Parolex2(", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4], "longstatus = cvHalvoryParolex.Close()");
  for (auto& pair : {&file, &document, &general}) pair->Clear();
}

// The options (1091): after OK the properties page shows its selected item's details again (the
// units may have changed); after Cancel it leaves the list as it is.
TEST_F(PrxResultTest, OptionsRefreshTheShownDetailsAfterOK) {
  std::vector<TabWindow*> windows;
  qmprxResultDlg* dialog = Show(1, &windows);
  ASSERT_NE(dialog, nullptr);
  FreeUnadopted(dialog, windows);
  qmprxResultDlgPage* page = dialog->GetPropertiesPage();
  ASSERT_NE(page, nullptr);
  GroupOfTest group(2010);
  modPropertySet fileSet(2003, nullptr, 7);
  modPropertySetDiff file(&fileSet, &fileSet);
  auto* diff = new modPropertyDiff(&group, &group);
  auto* detail = new qmTplCompareStringInfo(CString("a"), CString("b"));
  detail->name = "Value";
  diff->m_diffs.Add(detail);
  file.m_groupDiffs.Add(diff);
  page->AddPropertySetNodes(&file);
  ASSERT_NE(page->GetTree().GetRootItem(), nullptr);
  page->GetTree().SelectItem(page->GetTree().GetRootItem());
  for (const int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button);
    page->GetDetailsList().ClearItems();
    m_agent.ExpectDialog(platform::DialogScript().Click(button));
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(qmprxResultDlg::kCommandOptions, 0), 0);
    EXPECT_EQ(m_agent.Pending(), 0u);
    EXPECT_EQ(page->GetDetailsList().GetItemCount() > 0, button == IDOK);
  }
  EXPECT_TRUE(dialog->ClosePages());
  file.Clear();
}

// The runs while the results are shown, on the plate revisions: each run disables its button,
// marks its flag on the dialog's compare line and adds its branch; the feature branch has both
// documents' unique lists (with their counts) and the modified pairs numbered from 1, each with
// the two documents' entries "name@title".
TEST_F(PrxResultTest, RunsWhileShownAddTheirBranchesAndFlags) {
  EndComparison(false);
  host::HostDocument* plateA = OpenSample("plate-a.crvprt");
  host::HostDocument* plateB = OpenSample("plate-b.crvprt");
  ASSERT_TRUE(plateA && plateB);
  m_prx->OnActiveDocChangeNotify();
  m_comparison = CreateComparison(DocOf(plateA), DocOf(plateB));
  ASSERT_TRUE(m_comparison->GetDocument1() && m_comparison->GetDocument2());
  m_comparison->m_bPropertiesOutcome = true;
  m_comparison->CreateResultDialog();
  auto* dialog = dynamic_cast<qmprxResultDlg*>(m_comparison->GetResultDialog());
  ASSERT_NE(dialog, nullptr);
  qmprxResultDlgPage* page = dialog->GetPropertiesPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->RunComparisons(true, true, true));
  EXPECT_EQ(dialog->GetJournal()->compare->flags, 7);
  EXPECT_EQ(page->GetJournal()->compare->flags, 7);
  for (int id : {qmprxResultDlgPage::IDC_RUN_FACES, qmprxResultDlgPage::IDC_RUN_VOLUMES, qmprxResultDlgPage::IDC_RUN_FEATURES})
    EXPECT_FALSE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
  EXPECT_TRUE(page->GetDlgItem(qmprxResultDlgPage::IDC_REPORT)->IsWindowEnabled());
  EXPECT_TRUE(m_comparison->m_bFacesRan && m_comparison->m_bVolumesRan && m_comparison->m_bFeaturesOutcome);
  CTreeCtrl& tree = page->GetTree();
  HTREEITEM features = nullptr;
  int roots = 0;
  for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item), ++roots)
    if (tree.GetItemText(item).str() == Text(1055)) features = item;
  EXPECT_EQ(roots, 3) << "faces, volumes and features";
  ASSERT_NE(features, nullptr);
  HTREEITEM unique = tree.GetChildItem(features);
  ASSERT_NE(unique, nullptr);
  EXPECT_EQ(tree.GetItemText(unique).str(), Text(1056));
  qmsrvDiffSet* set = m_comparison->GetFeatureResults();
  ASSERT_NE(set, nullptr);
  std::vector<std::string> counted;
  for (HTREEITEM child = tree.GetChildItem(unique); child; child = tree.GetNextSiblingItem(child))
    counted.push_back(tree.GetItemText(child).str());
  EXPECT_EQ(counted, (std::vector<std::string>{"plate-a: (" + std::to_string(set->GetDocument1()->GetUniqueCount()) + ")",
                                               "plate-b: (" + std::to_string(set->GetDocument2()->GetUniqueCount()) + ")"}));
  HTREEITEM modified = tree.GetNextSiblingItem(unique);
  ASSERT_NE(modified, nullptr);
  EXPECT_EQ(tree.GetItemText(modified).str(), Text(1057));
  HTREEITEM pair = tree.GetChildItem(modified);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(tree.GetItemText(pair).str(), "Modified pair 1");
  HTREEITEM first = tree.GetChildItem(pair);
  ASSERT_NE(first, nullptr);
  const qmsrvFeatureList modified1 = set->GetDocument1()->GetModifiedFeatures();
  ASSERT_GT(modified1.GetSize(), 0);
  EXPECT_EQ(tree.GetItemText(first).str(), modified1[0]->GetName().str() + "@plate-a");
  auto* node = dynamic_cast<qmTreeNode*>(reinterpret_cast<qmBaseNode*>(tree.GetItemData(first)));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->type, 1);
  EXPECT_EQ(node->feature, modified1[0]);
  EXPECT_TRUE(dialog->ClosePages());
}

// Before a volume run while shown, assemblies of more than 30 components together ask string
// 2960 (Yes/No); No ends the run with nothing marked, 30 components ask nothing.
TEST_F(PrxResultTest, AVolumeRunOfLargeAssembliesAsksFirst) {
  EndComparison(false);
  // Components of an empty part: the run that follows a declined question has nothing to
  // compare, and the one without a question stops at once.
  const std::string part = m_folder / "empty.crvprt";
  ASSERT_TRUE(host::WriteDocumentFile(part, host::DocumentModel::MakeNew(host::kDocPart)).ok);
  auto write = [this, &part](const std::string& name, int count) {
    host::DocumentModel m = host::DocumentModel::MakeNew(host::kDocAssembly);
    for (int i = 0; i < count; ++i) {
      host::ComponentRecord c;
      c.name = "part-" + std::to_string(i + 1);
      c.path = part;
      c.configuration = "Default";
      c.states["Default"] = host::kComponentResolved;
      m.components.push_back(c);
    }
    const std::string path = m_folder / name;
    EXPECT_TRUE(host::WriteDocumentFile(path, m).ok);
    return OpenInHost(path);
  };
  struct Case {
    int first, second;
    bool asks;
  } cases[] = {{16, 15, true}, {15, 15, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + c.second);
    host::HostDocument* a = write("a" + std::to_string(c.first) + ".crvasm", c.first);
    host::HostDocument* b = write("b" + std::to_string(c.second) + ".crvasm", c.second);
    ASSERT_TRUE(a && b);
    m_prx->OnActiveDocChangeNotify();
    m_comparison = CreateComparison(DocOf(a), DocOf(b));
    ASSERT_TRUE(m_comparison->GetDocument1() && m_comparison->GetDocument2());
    m_comparison->m_bPropertiesOutcome = true;
    m_comparison->CreateResultDialog();
    auto* dialog = dynamic_cast<qmprxResultDlg*>(m_comparison->GetResultDialog());
    ASSERT_NE(dialog, nullptr);
    m_agent.ClearEvents();
    if (c.asks) m_agent.ExpectMessageBox(IDNO);
    EXPECT_EQ(dialog->GetPropertiesPage()->RunComparisons(false, true, false), !c.asks);
    const std::vector<std::string> shown = m_agent.MessageBoxTexts();
    EXPECT_EQ(shown, c.asks ? std::vector<std::string>{Text(2960)} : std::vector<std::string>{});
    if (c.asks) {
      EXPECT_EQ(dialog->GetJournal()->compare->flags, 0);
    }
    EXPECT_TRUE(dialog->ClosePages());
    EndComparison(false);
  }
}


// A feature of a revision part: its type with the table's defaults, the given numbers, its bends.
struct RevisionFeature {
  const char* type;
  const char* name;
  std::vector<std::pair<const char*, double>> values;
  std::vector<RevisionFeature> subs;
};

RevisionFeature Hem(const char* name, double length, const char* bend, double order) {
  return {"Hem", name, {{"Length", length}}, {{"OneBend", bend, {{"BendOrder", order}}, {}}}};
}

// The page's feature and geometry branches on two small revisions of a part: a box body (its
// height given), a base, a deeper boss, a hem changed with its bend, a hem the same with a
// changed bend, then the features of the case (cuts found in one revision only, thickens that
// are not compared).
class PrxPageTest : public PrxResultTest {
 protected:
  static std::vector<RevisionFeature> Common(bool second) {
    return {{"Extrusion", "Base", {}, {}}, {"Boss", "Boss1", {{"Depth", second ? 0.02 : 0.01}}, {}},
            Hem("Hem1", second ? 0.02 : 0.01, "Bend1", second ? 3 : 1), Hem("Hem2", 0.01, "Bend2", second ? 4 : 2)};
  }
  host::HostDocument* WriteRevision(const std::string& name, double height, std::vector<RevisionFeature> features) {
    PartFile part;
    part.AddBody(BRepPrimAPI_MakeBox(0.04, 0.03, height).Shape(), "Box");
    long id = part.Model().NextFeatureId();
    std::function<host::FeatureRecord(const RevisionFeature&)> record = [&](const RevisionFeature& f) {
      host::FeatureRecord r = DefaultRecord(id++, f.type, f.name, f.values);
      for (const RevisionFeature& sub : f.subs) r.subFeatures.push_back(record(sub));
      return r;
    };
    for (const RevisionFeature& f : features) part.Model().features.push_back(record(f));
    const std::string path = m_folder / name;
    part.Write(path);
    return OpenInHost(path);
  }
  // The two revisions compared with their result dialog shown, as the control shows it.
  qmprxResultDlgPage* ShowPage(host::HostDocument* a, host::HostDocument* b) {
    EndComparison(false);
    m_prx->OnActiveDocChangeNotify();
    m_comparison = CreateComparison(DocOf(a), DocOf(b));
    if (!m_comparison->GetDocument1() || !m_comparison->GetDocument2()) return nullptr;
    m_comparison->m_bPropertiesOutcome = true;
    m_comparison->CreateResultDialog();
    m_dialog = dynamic_cast<qmprxResultDlg*>(m_comparison->GetResultDialog());
    return m_dialog ? m_dialog->GetPropertiesPage() : nullptr;
  }
  static qmBaseNode* NodeOf(CTreeCtrl& tree, HTREEITEM item) {
    return item ? reinterpret_cast<qmBaseNode*>(tree.GetItemData(item)) : nullptr;
  }
  // The rows of a branch in display order, two blanks of indent per level, each with its node's
  // class (t a plain feature node, m a modified one, x one not compared) and, for a feature
  // entry, its second int. A pair's entry "name@title" shows that feature of that document,
  // another entry its feature's name.
  std::vector<std::string> Rows(CTreeCtrl& tree, HTREEITEM item, int depth = 0) {
    std::vector<std::string> rows;
    auto* node = dynamic_cast<qmTreeNode*>(NodeOf(tree, item));
    const std::string text = tree.GetItemText(item).str();
    std::string row = std::string(std::size_t(2 * depth), ' ') + text + " <";
    row += dynamic_cast<qmUnCmpFeatNode*>(node) ? "x" : dynamic_cast<qmModifiedFeatNode*>(node) ? "m" : node ? "t" : "?";
    if (node && node->feature) {
      row += std::to_string(node->type);
      const bool pairEntry = dynamic_cast<qmModifiedFeatNode*>(node) != nullptr;
      const std::size_t at = pairEntry ? text.rfind('@') : std::string::npos;
      EXPECT_EQ(node->feature->GetName().str(), text.substr(0, at));
      if (pairEntry) {
        qmsrvDoc* doc = qmTreeNode::GetDoc(node->feature, m_comparison->GetFeatureResults());
        EXPECT_EQ(doc ? CPathSplitter(doc->GetTitle()).GetFileTitle().str() : "", text.substr(at + 1)) << text;
      }
    }
    rows.push_back(row + ">");
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
      std::vector<std::string> more = Rows(tree, child, depth + 1);
      rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
  }
  static HTREEITEM LastRoot(CTreeCtrl& tree) {
    HTREEITEM last = nullptr;
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) last = item;
    return last;
  }
  static std::string Pair(int number) {
    CString text;
    text.Format(Text(1058).c_str(), number);
    return text.str();
  }
  // A click on an item of the page's hidden tree as the tree reports it: the cursor over the
  // item's label, then NM_CLICK to the page.
  static void ClickItem(qmprxResultDlgPage* page, HTREEITEM item) {
    CTreeCtrl& tree = page->GetTree();
    tree.EnsureVisible(item);
    CRect label;
    ASSERT_TRUE(tree.GetItemRect(item, &label, TRUE));
    tree.ClientToScreen(&label);
    const POINT at = label.CenterPoint();
    // The input goes to the tree that holds the capture, which puts the cursor there.
    tree.SetCapture();
    ASSERT_TRUE(platform::QueueMouse(WM_MOUSEMOVE, at));
    MSG taken{};
    while (PeekMessage(&taken, nullptr, 0, 0, PM_REMOVE)) {
    }
    ::ReleaseCapture();
    NMHDR header{tree.GetSafeHwnd(), UINT_PTR(tree.GetDlgCtrlID()), NM_CLICK};
    EXPECT_EQ(page->SendMessage(WM_NOTIFY, WPARAM(tree.GetDlgCtrlID()), reinterpret_cast<LPARAM>(&header)), 0);
  }
  void ClosePage() {
    if (m_dialog) {
      EXPECT_TRUE(m_dialog->ClosePages());
    }
    m_dialog = nullptr;
    EndComparison(false);
  }

  qmprxResultDlg* m_dialog = nullptr;
};

// The feature branch after a feature run: both documents' unique features with their counts
// (also 0), the modified pairs numbered from 1 with the bend of a modified hem numbered under
// its hem's pair and the bend of an unchanged hem under a new pair of the two hems' entries, and
// the features not compared only for the documents that have some (no branch when neither has).
// Modified lists of different lengths add no modified branch.
TEST_F(PrxPageTest, TheFeatureBranchNestsPairsAndListsOnlyWhatWasNotCompared) {
  const std::vector<std::string> modified = {
      "  " + Text(1057) + " <m>", "    " + Pair(1) + " <m>", "      Boss1@a <m1>", "      Boss1@b <m1>",
      "    " + Pair(2) + " <m>", "      Hem1@a <m1>", "      Hem1@b <m1>", "      " + Pair(1) + " <m>",
      "        Bend1@Hem1@a <m1>", "        Bend1@Hem1@b <m1>", "    " + Pair(3) + " <m>", "      Hem2@a <m0>",
      "      Hem2@b <m0>", "      " + Pair(1) + " <m>", "        Bend2@Hem2@a <m1>", "        Bend2@Hem2@b <m1>"};
  struct Case {
    const char* name;
    std::vector<RevisionFeature> extra1, extra2;
    std::vector<std::string> unique, uncompared;
  } cases[] = {
      {"a cut in each, a thicken in the second",
       {{"Cut", "Slot", {}, {}}},
       {{"Cut", "Slot2", {}, {}}, {"Thicken", "Thick1", {}, {}}},
       {"    a: (1) <t>", "      Slot <t2>", "    b: (1) <t>", "      Slot2 <t2>"},
       {"  " + Text(1059) + " <x>", "    b: (1) <x>", "      Thick1 <x4>"}},
      {"a cut in the first only, nothing not compared", {{"Cut", "Slot", {}, {}}}, {}, {"    a: (1) <t>", "      Slot <t2>", "    b: (0) <t>"}, {}},
      {"thickens in both",
       {{"Thicken", "Thick1", {}, {}}},
       {{"Thicken", "Thick1", {}, {}}, {"Thicken", "Thick2", {}, {}}},
       {"    a: (0) <t>", "    b: (0) <t>"},
       {"  " + Text(1059) + " <x>", "    a: (1) <x>", "      Thick1 <x4>", "    b: (2) <x>", "      Thick1 <x4>",
        "      Thick2 <x4>"}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = "case" + std::to_string(++index);
    std::filesystem::create_directories(m_folder / folder);
    std::vector<RevisionFeature> rev1 = Common(false), rev2 = Common(true);
    rev1.insert(rev1.end(), c.extra1.begin(), c.extra1.end());
    rev2.insert(rev2.end(), c.extra2.begin(), c.extra2.end());
    host::HostDocument* a = WriteRevision(folder + "/a.crvprt", 0.02, rev1);
    host::HostDocument* b = WriteRevision(folder + "/b.crvprt", 0.02, rev2);
    ASSERT_TRUE(a && b);
    qmprxResultDlgPage* page = ShowPage(a, b);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->RunComparisons(false, false, true));
    CTreeCtrl& tree = page->GetTree();
    HTREEITEM root = LastRoot(tree);
    ASSERT_NE(root, nullptr);
    std::vector<std::string> expected = {Text(1055) + " <t>", "  " + Text(1056) + " <t>"};
    expected.insert(expected.end(), c.unique.begin(), c.unique.end());
    expected.insert(expected.end(), modified.begin(), modified.end());
    expected.insert(expected.end(), c.uncompared.begin(), c.uncompared.end());
    EXPECT_EQ(Rows(tree, root), expected);
    if (index == 1) {
      // One modified feature fewer in the second document: the branch is built again without
      // the modified pairs.
      m_comparison->GetFeatureResults()->GetDocument2()->ModifiedList().RemoveAt(0);
      page->AddFeatureResults();
      HTREEITEM again = LastRoot(tree);
      ASSERT_NE(again, root);
      std::vector<std::string> unpaired = {Text(1055) + " <t>", "  " + Text(1056) + " <t>"};
      unpaired.insert(unpaired.end(), c.unique.begin(), c.unique.end());
      unpaired.insert(unpaired.end(), c.uncompared.begin(), c.uncompared.end());
      EXPECT_EQ(Rows(tree, again), unpaired);
    }
    ClosePage();
  }
}


// Selecting another node takes back the highlights of the node left behind, by its kind: a
// feature node's feature colours; a geometry node's face colours and loop selection, but nothing
// when the new node lies below it and only the loop selection when the new node is one of its
// ancestors.
TEST_F(PrxPageTest, SelectionClearsTheHighlightsOfTheNodeLeftByItsKind) {
  std::vector<RevisionFeature> rev1 = Common(false);
  rev1.push_back({"Cut", "Slot", {}, {}});
  host::HostDocument* a = WriteRevision("a.crvprt", 0.02, rev1);
  host::HostDocument* b = WriteRevision("b.crvprt", 0.025, Common(true));
  ASSERT_TRUE(a && b);
  qmprxResultDlgPage* page = ShowPage(a, b);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->RunComparisons(true, false, true));
  CDiffSet* faces = m_comparison->GetGeometryResults();
  qmsrvDiffSet* features = m_comparison->GetFeatureResults();
  ASSERT_TRUE(faces && features);
  CTreeCtrl& tree = page->GetTree();
  std::map<std::string, HTREEITEM> items;
  for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root)) {
    qmBaseNode* node = NodeOf(tree, root);
    ASSERT_NE(node, nullptr);
    items[node->kind == 1 ? "face header" : "feature root"] = root;
  }
  ASSERT_EQ(items.size(), 2u);
  // A branch of at least two faces, its first face and the one after.
  std::function<HTREEITEM(HTREEITEM)> branchOfFaces = [&](HTREEITEM item) -> HTREEITEM {
    int leaves = 0;
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
      if (HTREEITEM found = tree.GetChildItem(child) ? branchOfFaces(child) : nullptr) return found;
      auto* face = dynamic_cast<qmnvtFaceNode*>(NodeOf(tree, child));
      if (face && face->GetID() >= 0) ++leaves;
    }
    return leaves >= 2 ? item : nullptr;
  };
  items["face branch"] = branchOfFaces(items["face header"]);
  ASSERT_NE(items["face branch"], nullptr);
  items["face"] = tree.GetChildItem(items["face branch"]);
  items["next face"] = tree.GetNextSiblingItem(items["face"]);
  for (HTREEITEM unique = tree.GetChildItem(items["feature root"]); unique && !items.count("Slot");
       unique = tree.GetNextSiblingItem(unique))
    for (HTREEITEM doc = tree.GetChildItem(unique); doc; doc = tree.GetNextSiblingItem(doc))
      for (HTREEITEM f = tree.GetChildItem(doc); f; f = tree.GetNextSiblingItem(f))
        if (tree.GetItemText(f).str() == "Slot") items["Slot"] = f;
  ASSERT_TRUE(items.count("Slot"));
  auto facePainted = [&](const char* name) {
    auto* node = dynamic_cast<qmnvtFaceNode*>(NodeOf(tree, items[name]));
    CAddInDoc* owner = nullptr;
    qmnvtCvFace* face = node ? qmnvtFaceNode::GetFaceFromID(faces, node->GetID(), owner) : nullptr;
    EXPECT_NE(face, nullptr) << name;
    return face && face->GetDoc()->GetFaceColorStore().Find(face) != nullptr;
  };
  modFeature* slot = dynamic_cast<qmTreeNode*>(NodeOf(tree, items["Slot"]))->feature;
  ASSERT_NE(slot, nullptr);
  // The feature's own appearance; none when it shows its body's.
  auto slotColour = [slot]() -> std::optional<std::array<double, 9>> {
    std::array<double, 9> v{};
    if (slot->hostFeature->GetMaterialPropertyValues(v.data()) != S_OK) return std::nullopt;
    return v;
  };
  tree.SelectItem(nullptr);
  const std::optional<std::array<double, 9>> slotBefore = slotColour();
  qmnvtEntitySelectionMgr* loops = m_pTheApp ? m_pTheApp->GetSelMgr() : nullptr;
  ASSERT_NE(loops, nullptr);
  IUnknown* entity = a->AsModelDoc();
  struct Case {
    const char* from;
    const char* to;
    bool slotRestored, loopsKept;
    std::vector<std::pair<const char*, bool>> painted;
  } cases[] = {
      {"Slot", "face header", true, true, {{"face", true}}},
      {"Slot", "face", true, true, {{"face", true}}},
      {"face branch", "face", false, true, {{"face", true}, {"next face", true}}},
      {"face", "face branch", false, false, {{"face", true}, {"next face", true}}},
      {"face", "feature root", false, false, {{"face", false}}},
      {"face branch", "Slot", false, false, {{"face", false}, {"next face", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    tree.SelectItem(nullptr);
    ASSERT_TRUE(tree.SelectItem(items[c.from]));
    EXPECT_EQ(page->GetLastSelectedNode(), NodeOf(tree, items[c.from]));
    if (c.from == std::string("Slot")) {
      EXPECT_NE(slotColour(), slotBefore) << "the selected feature is highlighted";
    }
    loops->Clear();
    loops->Add(entity, nullptr);
    ASSERT_TRUE(tree.SelectItem(items[c.to]));
    EXPECT_EQ(page->GetLastSelectedNode(), NodeOf(tree, items[c.to]));
    if (c.slotRestored) {
      EXPECT_EQ(slotColour(), slotBefore);
    }
    EXPECT_EQ(loops->GetCount(), c.loopsKept ? 1 : 0);
    for (auto [name, painted] : c.painted) EXPECT_EQ(facePainted(name), painted) << name;
  }
  // A click on the item already selected selects it again: the feature highlighted anew, a
  // face of no children painted again without a list; a click elsewhere changes nothing.
  tree.SelectItem(nullptr);
  ASSERT_TRUE(tree.SelectItem(items["Slot"]));
  qmTreeNode::RemoveHighlightColorForAllFeat(features);
  ASSERT_EQ(slotColour(), slotBefore);
  ClickItem(page, items["face"]);
  EXPECT_EQ(slotColour(), slotBefore) << "a click on another item";
  ClickItem(page, items["Slot"]);
  EXPECT_NE(slotColour(), slotBefore) << "the feature clicked again is highlighted";
  ASSERT_TRUE(tree.SelectItem(items["face"]));
  ASSERT_TRUE(facePainted("face"));
  qmnvtFaceNode::RemoveHighlightColorForAllFaces(faces, NodeOf(tree, items["face"]));
  ASSERT_FALSE(facePainted("face"));
  const int rows = page->GetDetailsList().GetItemCount();
  ClickItem(page, items["face"]);
  EXPECT_TRUE(facePainted("face")) << "the face clicked again is painted";
  EXPECT_EQ(page->GetDetailsList().GetItemCount(), rows) << "without a list";
  loops->Clear();
  tree.SelectItem(nullptr);
  ClosePage();
}

// Shown, the page zooms both documents to fit, keeps their views in step (the second takes the
// first's orientation) and arranges the compared windows; hidden, the views go their own ways.
TEST_F(PrxPageTest, ShowingThePageFitsSynchronisesAndArrangesTheComparedWindows) {
  host::HostDocument* a = WriteRevision("a.crvprt", 0.02, Common(false));
  host::HostDocument* b = WriteRevision("b.crvprt", 0.025, Common(true));
  ASSERT_TRUE(a && b);
  qmprxResultDlgPage* page = ShowPage(a, b);
  ASSERT_NE(page, nullptr);
  CCvModelDoc* first = m_comparison->GetDocument1()->GetWrapper();
  CCvModelDoc* second = m_comparison->GetDocument2()->GetWrapper();
  ASSERT_TRUE(first && second && first->GetActiveView() && second->GetActiveView());
  page->ShowWindow(SW_HIDE);
  EXPECT_FALSE(m_comparison->m_bViewSynchronisation);
  // The first document's view turned: the second follows it once the page shows.
  IModelView* view1 = nullptr;
  IModelView* view2 = nullptr;
  a->AsModelDoc()->GetActiveView(&view1);
  b->AsModelDoc()->GetActiveView(&view2);
  ASSERT_TRUE(view1 && view2);
  double turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  view1->SetOrientation(turned);
  platform::requestlog::Scope scope;
  page->ShowWindow(SW_SHOW);
  // The fits, the second view's turn, then the arranging's first activation.
  std::vector<std::string> calls;
  for (const std::string& name : platform::requestlog::Names())
    if ((name == "IModelDoc::ViewZoomtofit2" || name == "IModelView::SetOrientation" ||
         name.rfind("ICorvane::ActivateDoc", 0) == 0) &&
        (calls.empty() || calls.back().rfind("ICorvane::", 0) != 0))
      calls.push_back(name);
  EXPECT_EQ(calls, (std::vector<std::string>{"IModelDoc::ViewZoomtofit2", "IModelDoc::ViewZoomtofit2",
                                              "IModelView::SetOrientation", "ICorvane::ActivateDoc3"}));
  EXPECT_TRUE(m_comparison->m_bViewSynchronisation);
  double got[16] = {};
  view2->GetOrientation(got);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], turned[i], 1e-12) << i;
  page->ShowWindow(SW_HIDE);
  EXPECT_FALSE(m_comparison->m_bViewSynchronisation);
  view1->Release();
  view2->Release();
  ClosePage();
}

}  // namespace
}  // namespace halvory::test
