// The result tree with a recording host: result access, the selection cases of
// ResultTreeCases.h, and what a change of the selection does to the host (assembly and part
// results, results of another document, the context command).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/MyTreeCtrl.h"
#include "controls/tests/ControlsFixture.h"
#include "controls/tests/ResultTreeCases.h"
#include "platform/com/ComBase.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/mfc/Afx.h"

namespace halvory::test {
namespace {

// One entry of a recording feature list: the tree hands entries on without looking into them.
struct Entry {
  CString name;
};

// Keeps the selection as two vectors filled in step, so selectedEntries[i] belongs to
// selectedIndices[i]. Entry pointers point into entries and go stale when Fill rebuilds it.
class RecordingList : public qmResultTreeList {
 public:
  std::vector<Entry> entries;
  std::vector<modFeature*> selectedEntries;
  std::vector<int> selectedIndices;
  int clears = 0;
  modFeature* GetEntry(int index) override {
    if (index < 0 || index >= int(entries.size())) return nullptr;
    // The address of an Entry travels through the tree as a modFeature pointer; GetEntryName casts
    // it back, and nothing may dereference it in between.
    return reinterpret_cast<modFeature*>(&entries[std::size_t(index)]);
  }
  void ClearSelection() override {
    ++clears;
    selectedEntries.clear();
    selectedIndices.clear();
  }
  void AddSelection(modFeature* entry, int index) override {
    selectedEntries.push_back(entry);
    selectedIndices.push_back(index);
  }
  std::vector<int> GetSelectedIndices() override { return selectedIndices; }
};

// A host that records what the tree asks of it; its features are the part document's own.
class RecordingHost : public qmResultTreeHost {
 public:
  // The flags are the answers the tree gets when it asks. By default this is a part session with
  // active results, a part list and a Find page; tests flip them between clicks.
  bool assemblyApp = false, busy = false, fromAssembly = false, active = true, findPage = true;
  bool hasAssembly = false, hasPart = true;
  RecordingList assembly, part;
  std::vector<std::pair<int, int>> statuses;
  int commandUpdates = 0, resets = 0, assemblyClears = 0;
  std::vector<CString> selectedInAssembly;
  std::vector<std::pair<bool, modFeature*>> partSelections;
  std::vector<CString> applied;
  CWnd running, status;
  CBitmap bitmaps[2];
  IModelDoc* doc = nullptr;
  bool runningEnabledWhileSelecting = false;

  bool IsAssemblyApp() override { return assemblyApp; }
  bool IsBusy() override { return busy; }
  bool IsResultFromAssembly() override { return fromAssembly; }
  bool IsResultDocumentActive() override { return active; }
  void ResetResults() override { ++resets; }
  void UpdateCommandStates() override { ++commandUpdates; }
  void ReportStatus(int code, int value) override { statuses.emplace_back(code, value); }
  CWnd* GetRunningControl() override { return &running; }
  CWnd* GetStatusText() override { return &status; }
  const CBitmap* GetMenuBitmap(int which) override { return &bitmaps[which]; }
  bool HasFindPage() override { return findPage; }
  void FindPageApplyCheck(bool check) override { applied.push_back(check ? "find check" : "find uncheck"); }
  void SimplifyPageApplyCheck(bool fromAssemblyFlag, bool uncheck, int extra) override {
    CString s;
    s.Format("simplify %d %d %d", int(fromAssemblyFlag), int(uncheck), extra);
    applied.push_back(s);
  }
  qmResultTreeList* GetAssemblyList() override { return hasAssembly ? &assembly : nullptr; }
  qmResultTreeList* GetPartList() override { return hasPart ? &part : nullptr; }
  void ClearAssemblySelection() override { ++assemblyClears; }
  // The state of the running control is sampled during the call, because it is disabled again by
  // the time a test can look.
  bool SelectInAssembly(IFeature* feature) override {
    runningEnabledWhileSelecting = running.IsWindowEnabled() != FALSE;
    BSTR name = nullptr;
    feature->GetName(&name);
    selectedInAssembly.push_back(CString(com::ToString(name).c_str()));
    SysFreeString(name);
    return true;
  }
  void SelectInPart(bool selected, modFeature* entry) override { partSelections.emplace_back(selected, entry); }
  CString GetEntryName(modFeature* entry) override { return reinterpret_cast<Entry*>(entry)->name; }
  // Walks the part's features from the first and compares names exactly. A match is returned with
  // its reference still held, so the caller has to release it; features passed on the way are
  // released here, and null means no match.
  IFeature* FindHostFeature(modFeature*, const CString& name) override {
    IFeature* feature = nullptr;
    doc->FirstFeature(&feature);
    while (feature) {
      BSTR text = nullptr;
      feature->GetName(&text);
      const bool same = com::ToString(text) == name.GetString();
      SysFreeString(text);
      if (same) return feature;
      IFeature* next = nullptr;
      // The next feature is asked from the current one, so the current one can be released only
      // afterwards.
      feature->GetNextFeature(&next);
      feature->Release();
      feature = next;
    }
    return nullptr;
  }
  int Reports(int code) const {
    int n = 0;
    for (const auto& s : statuses) n += s.first == code;
    return n;
  }
};

class RecordingBench : public ControlsTest {
 public:
  MyTreeCtrl& Tree() { return *m_tree; }
  // Rebuilds the tree and both lists to the same length, so that item i, its item data i and
  // entries[i] describe the same result. Names start empty; a test that looks up host features by
  // name sets them.
  void Fill(int results) {
    m_tree->ResetTree();
    HTREEITEM root = m_tree->GetRootItem();
    for (int i = 0; i < results; ++i) {
      CString text;
      text.Format("Result %d", i);
      HTREEITEM item = m_tree->InsertItem(text.GetString(), 0, 0, root);
      m_tree->SetItemData(item, DWORD_PTR(i));
    }
    m_tree->Expand(root, TVE_EXPAND);
    for (RecordingList* list : {&m_host.assembly, &m_host.part}) {
      list->entries.clear();
      for (int i = 0; i < results; ++i) list->entries.push_back(Entry{CString()});
    }
  }
  // Code 4 is the report that closes a selection change, with the number handled as its value.
  int ChangeReports() { return m_host.Reports(4); }

 protected:
  // The base runs first because Doc1 needs the part document, and the panel comes before the
  // windows it is parent to. The host pointer is published last, when the windows it hands out
  // exist.
  void SetUp() override {
    ControlsTest::SetUp();
    m_host.doc = Doc1();
    ASSERT_TRUE(m_panel.Create(nullptr, "results", WS_VISIBLE, CRect(100, 100, 400, 500), nullptr, 0));
    ASSERT_TRUE(m_host.running.Create(nullptr, "running", WS_CHILD | WS_DISABLED, CRect(0, 0, 1, 1), &m_panel, 2));
    ASSERT_TRUE(m_host.status.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), &m_panel, 3));
    // Disabled from the start, so a true runningEnabledWhileSelecting shows that the tree enabled
    // it for the selection.
    m_host.running.EnableWindow(FALSE);
    m_tree = std::make_unique<MyTreeCtrl>();
    ASSERT_TRUE(m_tree->Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 300, 380), &m_panel, 1));
    g_pResultTreeHost = &m_host;
  }
  // The host pointer is cleared first so that destroying the tree cannot call into it; the tree
  // goes before its parent panel, and the document goes last, in the base.
  void TearDown() override {
    g_pResultTreeHost = nullptr;
    m_tree.reset();
    m_panel.DestroyWindow();
    ControlsTest::TearDown();
  }
  // Hides ControlsTest::m_host, the host application; the base SetUp and TearDown keep using their
  // own member.
  RecordingHost m_host;
  CWnd m_panel;
  std::unique_ptr<MyTreeCtrl> m_tree;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Controls, ResultTreeCases, ::testing::Types<RecordingBench>);

// Derives from the shared cases to reuse their helpers, such as Click and Selected, on the same
// bench.
class TreeTest : public ResultTreeCases<RecordingBench> {
 protected:
  // The names of the part document's first features.
  std::vector<CString> FeatureNames(int count) {
    std::vector<CString> names;
    IFeature* feature = nullptr;
    Doc1()->FirstFeature(&feature);
    while (feature && int(names.size()) < count) {
      BSTR text = nullptr;
      feature->GetName(&text);
      names.push_back(CString(com::ToString(text).c_str()));
      SysFreeString(text);
      IFeature* next = nullptr;
      feature->GetNextFeature(&next);
      feature->Release();
      feature = next;
    }
    // When count is reached, the loop ends with the next feature still held: for count 3 that is
    // the fourth one.
    if (feature) feature->Release();
    return names;
  }
};

TEST_F(TreeTest, ResultAccessByPosition) {
  Fill(3);
  // The current resource source has "dialog results" for the same id, so a match also tells the
  // two sources apart.
  EXPECT_EQ(Tree().GetItemText(Tree().GetRootItem()), CString("Results"));  // the tool's string
  Tree().SetItemDataAt(1, 42);
  Tree().SetItemTextAt(2, "Fillet7");
  Tree().SetCheckAt(0, true);
  Tree().SetCheckAt(0, true);  // already checked: the images stay
  struct Case {
    int n;
    LPARAM data;
    bool checked;
    const char* text;
  };
  // Positions 3 and -1 lie just outside the three results and must give -1, unchecked and an empty
  // text. Data and text change independently: result 1 keeps its text, result 2 its data.
  const Case cases[] = {{0, 0, true, "Result 0"}, {1, 42, false, "Result 1"}, {2, 2, false, "Fillet7"},
                        {3, -1, false, ""},        {-1, -1, false, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(Tree().GetItemDataAt(c.n), c.data) << c.n;
    EXPECT_EQ(Tree().IsCheckedAt(c.n), c.checked) << c.n;
    EXPECT_EQ(Tree().GetItemTextAt(c.n), CString(c.text)) << c.n;
  }
  // No expected image is -1, so an output left unwritten fails. Image 1 stands for checked and 0
  // for unchecked.
  int image = -1, selectedImage = -1;
  Tree().GetItemImage(Result(0), image, selectedImage);
  EXPECT_EQ(image, 1);
  EXPECT_EQ(selectedImage, 1);
  Tree().SetCheckAt(0, false);
  Tree().GetItemImage(Result(0), image, selectedImage);
  EXPECT_EQ(image, 0);
  EXPECT_EQ(Tree().FindChildByText("Fillet7"), 2);
  EXPECT_EQ(Tree().FindChildByText("fillet7"), -1);
  EXPECT_EQ(Tree().FindChildByText("Results"), -1);  // the root is no result
}

TEST_F(TreeTest, PartResultsFollowTheSelection) {
  Fill(4);
  Click(1);
  Click(3, MK_CONTROL);
  // The part list holds the selected entries and indices in step.
  EXPECT_EQ(m_host.part.selectedIndices, (std::vector<int>{1, 3}));
  ASSERT_EQ(m_host.part.selectedEntries.size(), 2u);
  EXPECT_EQ(m_host.part.selectedEntries[1], m_host.part.GetEntry(3));
  // Every result was selected or unselected in the host after the last change.
  ASSERT_GE(m_host.partSelections.size(), 4u);
  // Each change goes through all four results, so the last four calls are the state after the
  // second click: 1 and 3 selected, 0 and 2 not.
  const std::vector<std::pair<bool, modFeature*>> last(m_host.partSelections.end() - 4, m_host.partSelections.end());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(last[std::size_t(i)].first, i == 1 || i == 3) << i;
    EXPECT_EQ(last[std::size_t(i)].second, m_host.part.GetEntry(i));
  }
  EXPECT_EQ(m_host.statuses.back(), std::make_pair(4, 2));
  // Results from the assembly holder are not selected through the part holder.
  m_host.fromAssembly = true;
  const std::size_t before = m_host.partSelections.size();
  Click(2);
  EXPECT_EQ(m_host.partSelections.size(), before);
  // The list still follows the click although nothing went to SelectInPart; a plain click replaces
  // 1 and 3 by 2.
  EXPECT_EQ(m_host.part.selectedIndices, (std::vector<int>{2}));
}

TEST_F(TreeTest, AssemblyResultsSelectTheirFeaturesByNameThenByText) {
  const std::vector<CString> names = FeatureNames(3);
  ASSERT_EQ(names.size(), 3u);
  m_host.assemblyApp = true;
  m_host.hasAssembly = true;
  m_host.fromAssembly = true;
  Fill(4);
  m_host.assembly.entries[0].name = names[0];
  m_host.assembly.entries[1].name = "no such feature";  // found by the item's text instead
  Tree().SetItemTextAt(1, names[1]);
  m_host.assembly.entries[2].name = "missing";  // neither: skipped
  m_host.assembly.entries[3].name = names[2];
  Click(0);
  for (int n : {1, 2}) Click(n, MK_CONTROL);
  // Each change selects every selected result's feature again: the last one tells.
  m_host.statuses.clear();
  m_host.selectedInAssembly.clear();
  Click(3, MK_CONTROL);
  // Result 2 leaves no trace here: neither "missing" nor its text "Result 2" is the name of a
  // feature.
  EXPECT_EQ(m_host.selectedInAssembly, (std::vector<CString>{names[0], names[1], names[2]}));
  EXPECT_TRUE(m_host.runningEnabledWhileSelecting);
  EXPECT_FALSE(m_host.running.IsWindowEnabled());
  CString status;
  m_host.status.GetWindowText(status);
  EXPECT_EQ(status, CString("Selecting features"));
  // The last pass: begin, total, finished, done with the features handled.
  const std::vector<std::pair<int, int>> last(m_host.statuses.end() - 4, m_host.statuses.end());
  // Four results are selected, hence {3, 4}, but three features were found, hence {4, 3}.
  EXPECT_EQ(last, (std::vector<std::pair<int, int>>{{11, -1}, {3, 4}, {7, -1}, {4, 3}}));
  EXPECT_EQ(m_host.assembly.selectedIndices, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(m_host.partSelections.empty());

  // While the main window is busy nothing is selected in the host.
  m_host.busy = true;
  m_host.selectedInAssembly.clear();
  Click(0);
  EXPECT_TRUE(m_host.selectedInAssembly.empty());
}

TEST_F(TreeTest, ResultsOfAnotherDocumentAskFirst) {
  Fill(3);
  Click(1);
  m_host.active = false;
  // Taken after the first click, which ran while the results were active; neither answer below may
  // raise it.
  const int updates = m_host.commandUpdates;
  {
    platform::ScriptedUserAgent agent;
    platform::ScopedUserAgent scope(agent);
    // The text is a piece of the tool's string 105, and the id is the button the agent answers
    // with.
    agent.ExpectMessageBox(IDCANCEL, "another document");
    Click(2);
    EXPECT_TRUE(agent.Problems().empty());
    EXPECT_TRUE(Selected().empty());  // Cancel clears the selection
    EXPECT_EQ(m_host.resets, 0);
    agent.ExpectMessageBox(IDOK, "another document");
    Click(0);
    EXPECT_EQ(m_host.resets, 1);
    EXPECT_TRUE(agent.Problems().empty());
  }
  EXPECT_EQ(m_host.commandUpdates, updates);
}

TEST_F(TreeTest, CheckCommandGoesToThePageThatExists) {
  Fill(3);
  Click(1);
  // The menu offers the opposite of the item's state: "Check" for the unchecked result 1,
  // "Uncheck" once it is checked.
  Tree().ShowContextMenu(Screen(LabelPoint(1)));
  ASSERT_TRUE(Tree().GetMarkFlag());
  CString text;
  Tree().GetContextMenu().GetMenuString(MyTreeCtrl::kCheckCommand, text, MF_BYCOMMAND);
  EXPECT_EQ(text, CString("Check"));
  Tree().SendMessage(WM_COMMAND, MyTreeCtrl::kCheckCommand);
  m_host.findPage = false;
  Tree().SetCheckAt(1, true);
  Tree().ShowContextMenu(Screen(LabelPoint(1)));
  Tree().GetContextMenu().GetMenuString(MyTreeCtrl::kCheckCommand, text, MF_BYCOMMAND);
  EXPECT_EQ(text, CString("Uncheck"));
  Tree().SendMessage(WM_COMMAND, MyTreeCtrl::kCheckCommand);
  // In "simplify 0 1 0" the numbers are fromAssembly false, uncheck true and extra 0; the first
  // command went to the Find page because findPage was still true.
  EXPECT_EQ(m_host.applied, (std::vector<CString>{"find check", "simplify 0 1 0"}));
}

TEST_F(TreeTest, LosingTheFocusUpdatesTheCommandsOfTheActiveResults) {
  Fill(2);
  for (bool active : {true, false}) {
    m_host.active = active;
    const int before = m_host.commandUpdates;
    NMHDR hdr{Tree().GetSafeHwnd(), UINT_PTR(Tree().GetDlgCtrlID()), NM_KILLFOCUS};
    // The notification goes to the parent panel, as a common control would send it, and not to the
    // tree itself.
    m_panel.SendMessage(WM_NOTIFY, WPARAM(hdr.idFrom), reinterpret_cast<LPARAM>(&hdr));
    EXPECT_EQ(m_host.commandUpdates - before, active ? 1 : 0);
  }
}

TEST_F(TreeTest, WithoutMainWindowTheSelectionStillWorks) {
  Fill(3);
  // Cleared after Fill, so the clicks and the menu run with no host at all; Shift extends the
  // selection from 0 to 2 and no status is recorded.
  g_pResultTreeHost = nullptr;
  Click(0);
  Click(2, MK_SHIFT);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
  Tree().ShowContextMenu(Screen(LabelPoint(0)));
  EXPECT_TRUE(m_host.statuses.empty());
}

}  // namespace
}  // namespace halvory::test
