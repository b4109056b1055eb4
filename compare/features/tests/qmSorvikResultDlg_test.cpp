// The result window on revision pairs made by the stand-in host: the paired rows of both trees,
// the captions, selection, expansion and scrolling mirrored between the trees, the details list
// with its swatches, the highlights taken back and given again, the report through the name
// dialog, the journal record and the window's end.
#include <filesystem>
#include <fstream>
#include <tuple>

#include "compare/features/qmSorvikResultDlg.h"
#include "compare/features/qmTreeNode.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvReportNameDlg.h"
#include "compare/features/qmsrvSettings.h"
#include "compare/features/qmsrvcvCmdSorvik.h"
#include "compare/features/tests/SorvikFixture.h"
#include "featuremodel/qmCompareInfo.h"
#include "framework/CResHandleScope.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/host/ICallout.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/mfc/CPropertySheet.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/UserAgent.h"
#include "framework/CPathSplitter.h"
#include "ui/CAddViewInRep.h"
#include "ui/qmRepWriter.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using platform::DialogScript;

PartFeature ResultFeature(const char* type, const char* name) {
  PartFeature f;
  f.type = type;
  f.name = name;
  return f;
}

PartFeature ResultWith(PartFeature f, const char* value, double number) {
  f.values[value] = host::ParameterValue{host::kParamDouble, number, ""};
  return f;
}

// A hem of the given length whose bend has its own place in the bend order.
PartFeature ResultHem(const char* name, double length, const char* bend, long order) {
  PartFeature hem = ResultWith(ResultFeature("Hem", name), "Length", length);
  PartFeature sub = ResultFeature("OneBend", bend);
  sub.values["BendOrder"] = host::ParameterValue{host::kParamLong, double(order), ""};
  hem.subs = {sub};
  return hem;
}

// The window's parent, as the control's window is; it counts the control's done command and
// may destroy the window while it handles it.
class ResultPane : public CWnd {
 public:
  int done = 0;
  qmSorvikResultDlg* destroyOnDone = nullptr;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    if (wParam != qmSorvikResultDlg::kToolDoneCommand) return FALSE;
    ++done;
    if (destroyOnDone) destroyOnDone->DestroyWindow();
    return TRUE;
  }
};

class SorvikResultTest : public SorvikStartedTest {
 protected:
  void SetUp() override {
    SorvikStartedTest::SetUp();
    ASSERT_TRUE(m_pane.Create(nullptr, "pane", WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 1));
  }
  void TearDown() override {
    m_window.reset();
    if (qmsrvApp* app = GetSRVApp()) app->DeleteAllDiffSets();
    DeleteReportWriter();
    m_pane.DestroyWindow();
    SorvikStartedTest::TearDown();
  }
  // Revisions 1 and 2 compared, colours saved, the comparison the application's current one.
  qmsrvDiffSet* Compare(const std::string& file, const std::vector<PartFeature>& rev1,
                        const std::vector<PartFeature>& rev2) {
    std::tie(m_part1, m_part2) = OpenRevisions(file, rev1, rev2);
    if (!m_part1 || !m_part2) return nullptr;
    return CompareDocuments(Wrapper(m_part1), Wrapper(m_part2));
  }
  qmsrvDiffSet* CompareDocuments(qmsrvDoc* doc1, qmsrvDoc* doc2) {
    auto* set = new qmsrvDiffSet(doc1, doc2);
    EXPECT_TRUE(set->PerformFeatureDiff());
    set->SaveOrigColors();
    GetSRVApp()->AddDiffSet(set);
    return set;
  }
  // The pair of the tree test: a changed boss, a cut only in each revision, a hem changed with
  // its bend, a hem the same with a changed bend, a thicken only in revision 2.
  qmsrvDiffSet* CompareRevisions(const std::string& file = "result.crvprt") {
    return Compare(file,
                   {ResultFeature("Extrusion", "Base"), BossFeature("Boss1", 0.01), CutFeature("Slot"),
                    ResultHem("Hem1", 0.01, "Bend1", 1), ResultHem("Hem2", 0.01, "Bend2", 2)},
                   {ResultFeature("Extrusion", "Base"), BossFeature("Boss1", 0.02), ResultHem("Hem1", 0.02, "Bend1", 3),
                    ResultHem("Hem2", 0.01, "Bend2", 4), CutFeature("Slot2"), ResultFeature("Thicken", "Thick1")});
  }
  qmSorvikResultDlg* OpenWindow(qmsrvDiffSet* set) {
    // As its creator does, under the tool's resources.
    CResHandleScope resources;
    m_window = std::make_unique<qmSorvikResultDlg>(set, &m_pane);
    EXPECT_TRUE(m_window->Create(qmSorvikResultDlg::IDD, &m_pane)) << platform::LastResourceError();
    return m_window.get();
  }
  // The rows of a tree in display order, two blanks of indent per level.
  static std::vector<std::string> Rows(CTreeCtrl& tree) {
    std::vector<std::string> rows;
    for (HTREEITEM item : tree.AllItems()) {
      int depth = 0;
      for (HTREEITEM p = tree.GetParentItem(item); p; p = tree.GetParentItem(p)) ++depth;
      rows.push_back(std::string(std::size_t(2 * depth), ' ') + tree.GetItemText(item).str());
    }
    return rows;
  }
  static qmTreeNode* Node(CTreeCtrl& tree, HTREEITEM item) {
    return reinterpret_cast<qmTreeNode*>(tree.GetItemData(item));
  }
  static HTREEITEM Find(CTreeCtrl& tree, const std::string& text) {
    for (HTREEITEM item : tree.AllItems())
      if (tree.GetItemText(item).str() == text) return item;
    return nullptr;
  }
  // The colour the host shows for a feature's own appearance; nullopt without one.
  static std::optional<COLORREF> Painted(modFeature* feature) {
    std::array<double, 9> v{};
    if (!feature || !feature->hostFeature || feature->hostFeature->GetMaterialPropertyValues(v.data()) != S_OK)
      return std::nullopt;
    return RGB(int(v[0] * 255 + 0.5), int(v[1] * 255 + 0.5), int(v[2] * 255 + 0.5));
  }
  static modFeature* Named(qmsrvDoc* doc, const char* name) {
    for (modFeature* f : doc->GetAllFeatures())
      if (f->GetName() == name) return f;
    return nullptr;
  }
  std::vector<std::string> DetailRows() {
    std::vector<std::string> rows;
    qmsorvikListCtrl* list = m_window->GetDetailsList();
    for (int i = 0; i < list->GetItemCount(); ++i)
      rows.push_back(list->GetItemText(i, 0).str() + "|" + list->GetItemText(i, 1).str() + "|" +
                     list->GetItemText(i, 2).str());
    return rows;
  }
  COLORREF SettingColour(const char* name) {
    COLORREF colour = 0;
    GetSRVApp()->GetSettingsKey()->GetValue(name, colour);
    return colour;
  }

  ResultPane m_pane;
  std::unique_ptr<qmSorvikResultDlg> m_window;
  host::HostDocument* m_part1 = nullptr;
  host::HostDocument* m_part2 = nullptr;
};

// Both trees pair their rows: the walk of document 1's features (modified, then unique with an
// empty row opposite, then same parents of modified bends), then the features of document 2
// only, then the uncompared roots, each tree's with its own count.
TEST_F(SorvikResultTest, TheTreesPairTheRowsOfBothRevisions) {
  qmsrvDiffSet* set = CompareRevisions();
  ASSERT_NE(set, nullptr);
  qmSorvikResultDlg* window = OpenWindow(set);
  const std::string root1 = "Features: 1 in this part only, 4 modified";
  const std::string root2 = "Features: 1 in this part only, 4 modified";
  EXPECT_EQ(Rows(window->GetTree1()), (std::vector<std::string>{root1, "  Boss1", "  Slot", "  Hem1", "    Bend1",
                                                                 "  Hem2", "    Bend2", "  ", "Not compared (0)"}));
  EXPECT_EQ(Rows(window->GetTree2()), (std::vector<std::string>{root2, "  Boss1", "  ", "  Hem1", "    Bend1", "  Hem2",
                                                                 "    Bend2", "  Slot2", "Not compared (1)", "  Thick1"}));
  // Partners: every row of tree 1 but the uncompared features stands at the height of its
  // partner.
  const std::vector<HTREEITEM> items1 = window->GetTree1().AllItems();
  const std::vector<HTREEITEM> items2 = window->GetTree2().AllItems();
  for (std::size_t i = 0; i + 1 < items1.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(Node(window->GetTree1(), items1[i]), nullptr);
    EXPECT_EQ(Node(window->GetTree1(), items1[i])->partner, items2[i]);
    EXPECT_EQ(Node(window->GetTree2(), items2[i])->partner, items1[i]);
  }
  struct Row {
    const char* text;
    int type;
    bool feature;
  } rows1[] = {{"Boss1", qmNodeModified, true}, {"Slot", qmNodeUnique, true}, {"Bend1", qmNodeModified, true},
               {"Hem2", qmNodeGroup, false}, {"Not compared (0)", qmNodeGroup, false}};
  for (const Row& r : rows1) {
    SCOPED_TRACE(r.text);
    qmTreeNode* node = Node(window->GetTree1(), Find(window->GetTree1(), r.text));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->type, r.type);
    EXPECT_EQ(node->feature != nullptr, r.feature);
    EXPECT_EQ(node->kind, 2);
  }
  // The empty rows and the group rows carry the root images; feature rows their kind's image.
  int image = -1, selected = -1;
  window->GetTree2().GetItemImage(items2[2], image, selected);
  EXPECT_EQ(image, window->GetRootImages().uniqueRoot);
  window->GetTree1().GetItemImage(Find(window->GetTree1(), "Hem2"), image, selected);
  EXPECT_EQ(image, window->GetRootImages().modifiedRoot);
  window->GetTree1().GetItemImage(Find(window->GetTree1(), "Hem1"), image, selected);
  EXPECT_EQ(image, GetKindImage(qmsrvFeatHem));
  EXPECT_EQ(window->GetCurrentNode1(), Node(window->GetTree1(), items1[0]));
  EXPECT_EQ(window->GetCurrentNode2(), Node(window->GetTree2(), items2[0]));
}

// The trees of the sample revision pairs: rows of the walk, the features of revision 2 only at
// the end, the uncompared thickens under their roots.
TEST_F(SorvikResultTest, TheTreesOfTheSampleRevisionPairs) {
  struct Case {
    std::vector<std::string> tree1, tree2;
  } cases[] = {
      {{"Features: 1 in this part only, 2 modified", "  Boss1", "  Chamfer1", "  Slot", "  ", "Not compared (1)",
        "  Thick1"},
       {"Features: 1 in this part only, 2 modified", "  Boss1", "  Chamfer1", "  ", "  Slot2", "Not compared (1)",
        "  Thick1"}},
      {{"Features: 1 in this part only, 1 modified", "  Mirror1", "  CirPattern1", "  "},
       {"Features: 1 in this part only, 1 modified", "  ", "  CirPattern1", "  SkPattern1"}},
      {{"Features: 1 in this part only, 1 modified", "  Hem1", "  Jog1", "  "},
       {"Features: 1 in this part only, 1 modified", "  Hem1", "  ", "  EdgeFlange1"}},
  };
  ASSERT_EQ(SampleRevisionPairs().size(), std::size(cases));
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    const RevisionPair& pair = SampleRevisionPairs()[n];
    SCOPED_TRACE(pair.file);
    qmsrvDiffSet* set = Compare(pair.file, pair.rev1, pair.rev2);
    ASSERT_NE(set, nullptr);
    qmSorvikResultDlg* window = OpenWindow(set);
    EXPECT_EQ(Rows(window->GetTree1()), cases[n].tree1);
    EXPECT_EQ(Rows(window->GetTree2()), cases[n].tree2);
    m_window.reset();
    GetSRVApp()->DeleteDiffSet(set);
  }
}

// The captions name document and configuration without a blank, the tooltips path and
// configuration with one; a temporary copy is named by the file it was copied from, and then
// the colours cannot be kept.
TEST_F(SorvikResultTest, CaptionsTooltipsAndTemporaryCopies) {
  qmsrvDiffSet* set = Compare("Block.crvprt", {BossFeature("Boss1", 0.01)}, {BossFeature("Boss1", 0.02)});
  ASSERT_NE(set, nullptr);
  struct Case {
    const char* what;
    bool copy;
    std::string caption1, tooltip1;
    bool keepColours;
  } cases[] = {
      {"saved parts", false, "Block.crvprt(Default)", m_dir / "rev.1/Block.crvprt (Default)", true},
      {"a temporary copy", true, "Original.crvprt(Default)", "/data/parts/Original.crvprt (Default)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set->GetDocument1()->SetOriginalPath(c.copy ? CString("/data/parts/Original.crvprt") : CString());
    qmSorvikResultDlg* window = OpenWindow(set);
    EXPECT_EQ(window->GetCaption1().str(), c.caption1);
    CString shown;
    window->GetDlgItem(qmSorvikResultDlg::IDC_CAPTION1)->GetWindowText(shown);
    EXPECT_EQ(shown.str(), c.caption1);
    EXPECT_EQ(window->GetCaption2().str(), "Block.crvprt(Default)");
    CString tip;
    window->GetToolTip().GetText(tip, window->GetDlgItem(qmSorvikResultDlg::IDC_CAPTION1));
    EXPECT_EQ(tip.str(), c.tooltip1);
    window->GetToolTip().GetText(tip, window->GetDlgItem(qmSorvikResultDlg::IDC_CAPTION2));
    EXPECT_EQ(tip.str(), m_dir / "rev.2/Block.crvprt (Default)");
    EXPECT_EQ(window->GetDlgItem(qmSorvikResultDlg::IDC_SAVE_COLOURS)->IsWindowEnabled() != FALSE, c.keepColours);
    m_window.reset();
  }
  set->GetDocument1()->SetOriginalPath(CString());
}

// A host name that differs from the display name only in letter case finds no row.
TEST_F(SorvikResultTest, HostNamesAreMatchedWithCase) {
  qmsrvDiffSet* set =
      Compare("case.crvprt", {BossFeature("Boss1", 0.01), BossFeature("Boss2", 0.01)}, {BossFeature("Boss1", 0.02), BossFeature("Boss2", 0.02)});
  ASSERT_NE(set, nullptr);
  IFeature* host = Named(set->GetDocument1(), "Boss2")->hostFeature;
  VARIANT_BOOL renamed = VARIANT_FALSE;
  BSTR name = SysAllocStringFrom("BOSS2");
  host->SetName(name, &renamed);
  SysFreeString(name);
  ASSERT_NE(renamed, VARIANT_FALSE);
  qmSorvikResultDlg* window = OpenWindow(set);
  EXPECT_EQ(Rows(window->GetTree1()), (std::vector<std::string>{"Features: 0 in this part only, 2 modified", "  Boss1"}));
}

// A row the user selects in tree 1 selects its partner in tree 2, whose details the list then
// shows; both documents' features of the row are painted, and a sibling's selection takes the
// paint back from the first. The list has three columns.
TEST_F(SorvikResultTest, SelectionIsMirroredAndPaintsTheSubtree) {
  qmsrvDiffSet* set = CompareRevisions("selected.crvprt");
  ASSERT_NE(set, nullptr);
  qmSorvikResultDlg* window = OpenWindow(set);
  qmsrvDoc* doc1 = set->GetDocument1();
  qmsrvDoc* doc2 = set->GetDocument2();
  const COLORREF changed = SettingColour(kSrvChangedFeatureColor);
  const COLORREF added = SettingColour(kSrvNewFeatureColor);
  const std::optional<COLORREF> before = Painted(Named(doc1, "Boss1"));

  CTreeCtrl& tree1 = window->GetTree1();
  CTreeCtrl& tree2 = window->GetTree2();
  ASSERT_TRUE(tree1.UserSelectItem(Find(tree1, "Boss1")));
  EXPECT_EQ(tree2.GetSelectedItem(), Node(tree1, tree1.GetSelectedItem())->partner);
  EXPECT_EQ(window->GetCurrentNode2(), Node(tree2, tree2.GetSelectedItem()));
  EXPECT_EQ(DetailRows(), (std::vector<std::string>{"Extrude: depths|10mm|20mm"}));
  EXPECT_EQ(window->GetDetailsList()->GetColumnCount(), 3);
  EXPECT_EQ(window->GetDetailsList()->GetColumnText(0).str(), ShippedString(405));
  EXPECT_EQ(Painted(Named(doc1, "Boss1")), changed);
  EXPECT_EQ(Painted(Named(doc2, "Boss1")), changed);

  ASSERT_TRUE(tree1.UserSelectItem(Find(tree1, "Slot")));
  EXPECT_EQ(Painted(Named(doc1, "Boss1")), before) << "a sibling's selection takes the paint back";
  EXPECT_EQ(Painted(Named(doc1, "Slot")), added);
  EXPECT_TRUE(DetailRows().empty());
  // The root paints every leaf of both trees.
  ASSERT_TRUE(tree1.UserSelectItem(tree1.GetRootItem()));
  EXPECT_EQ(Painted(Named(doc1, "Bend2@Hem2")), changed);
  EXPECT_EQ(Painted(Named(doc2, "Slot2")), added);
}

// With "ChangedFeatureColor" 0 a modified row paints nothing but still marks its feature in its
// document: the callout names it and one object is selected with it.
TEST_F(SorvikResultTest, AChangedColourOfZeroStillMarks) {
  qmsrvDiffSet* set = Compare("marked.crvprt", {BossFeature("Boss1", 0.01)}, {BossFeature("Boss1", 0.02)});
  ASSERT_NE(set, nullptr);
  GetSRVApp()->GetSettingsKey()->SetValue(kSrvChangedFeatureColor, COLORREF(0));
  qmSorvikResultDlg* window = OpenWindow(set);
  modFeature* boss1 = Named(set->GetDocument1(), "Boss1");
  const std::optional<COLORREF> before = Painted(boss1);
  ASSERT_TRUE(window->GetTree1().UserSelectItem(Find(window->GetTree1(), "Boss1")));
  EXPECT_EQ(Painted(boss1), before);
  auto* cv = dynamic_cast<qmsrvCvDoc*>(set->GetDocument1());
  ASSERT_TRUE(cv && cv->GetSelectionData());
  BSTR label = nullptr;
  cv->GetSelectionData()->GetLabel(&label);
  EXPECT_EQ(com::ToString(label), "Boss1");
  SysFreeString(label);
  IModelDoc2* model = cv->GetModelDoc2();
  com::ComPtr<ISelectionMgr> selection;
  model->GetSelectionManager(selection.Put());
  model->Release();
  long count = 0;
  selection->GetSelectedObjectCount2(-1, &count);
  EXPECT_EQ(count, 1);
}

// A scroll of tree 2 gives tree 1 its positions. Expanding a row mirrors the expansion once; the
// next expansion in that tree is not mirrored until a collapse in it has been.
TEST_F(SorvikResultTest, ExpansionAlternatesAndScrollingIsMirrored) {
  std::vector<PartFeature> rev1, rev2;
  for (int i = 0; i < 30; ++i) {
    const std::string name = "Hem" + std::to_string(i);
    rev1.push_back(ResultHem(name.c_str(), 0.01, ("Bend" + std::to_string(i)).c_str(), 1));
    rev2.push_back(ResultHem(name.c_str(), 0.02, ("Bend" + std::to_string(i)).c_str(), 2));
  }
  qmsrvDiffSet* set = Compare("many.crvprt", rev1, rev2);
  ASSERT_NE(set, nullptr);
  qmSorvikResultDlg* window = OpenWindow(set);
  CTreeCtrl& tree1 = window->GetTree1();
  CTreeCtrl& tree2 = window->GetTree2();
  // Scrolling, on trees whose rows are alike.
  ASSERT_GT(tree2.GetCount(), tree2.GetVisibleCount());
  for (int i = 0; i < 3; ++i) tree2.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  ASSERT_GT(tree2.GetScrollPos(SB_VERT), 0);
  EXPECT_EQ(tree1.GetScrollPos(SB_VERT), tree2.GetScrollPos(SB_VERT));
  EXPECT_EQ(tree1.GetScrollPos(SB_HORZ), tree2.GetScrollPos(SB_HORZ));
  EXPECT_EQ(tree1.GetItemText(tree1.GetFirstVisibleItem()), tree2.GetItemText(tree2.GetFirstVisibleItem()));
  auto expanded = [](CTreeCtrl& tree, const char* text) {
    return (tree.GetItemState(Find(tree, text), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  };
  struct Step {
    const char* row;
    UINT code;
    bool partnerExpanded;
  } steps[] = {{"Hem0", TVE_EXPAND, true}, {"Hem1", TVE_EXPAND, false}, {"Hem0", TVE_COLLAPSE, false},
               {"Hem2", TVE_EXPAND, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.row) + (s.code == TVE_EXPAND ? " expanded" : " collapsed"));
    ASSERT_TRUE(tree1.UserExpand(Find(tree1, s.row), s.code));
    EXPECT_EQ(expanded(tree2, s.row), s.partnerExpanded);
  }
  EXPECT_FALSE(expanded(tree2, "Hem1"));
}

template <class T>
qmCompareInfo* ResultRecord(int tag, T a, T b, const char* name) {
  auto* record = new qmTplCompareInfo<T>(modParam<T>(a), modParam<T>(b));
  record->name = name;
  record->qualifier = "Note";
  record->kind = tag;
  return record;
}

qmCompareInfo* ResultTextRecord(int tag, const char* a, const char* b, const char* name) {
  auto* record = new qmTplCompareStringInfo(CString(a), CString(b));
  record->name = name;
  record->kind = tag;
  return record;
}

// The details of a record list by tag: lengths and angles in the tool's units, no row for tag 4,
// "-" as zero for tag 11 only, colours as framed swatches in their document colours, selected
// or not; rows stand one after the other and the qualifier has no column.
TEST_F(SorvikResultTest, DetailsByTagWithFramedSwatches) {
  qmsrvDiffSet* set = Compare("details.crvprt", {BossFeature("Boss1", 0.01)}, {BossFeature("Boss1", 0.02)});
  ASSERT_NE(set, nullptr);
  qmSorvikResultDlg* window = OpenWindow(set);
  qmsorvikListCtrl* list = window->GetDetailsList();
  ASSERT_NE(list->GetSafeHwnd(), nullptr);
  qmCompareInfoList records;
  records.Add(ResultRecord(1, 0.0123, 0.0254, "Depth"));
  records.Add(ResultRecord(4, 1.0, 2.0, "Hidden"));
  records.Add(ResultRecord(3, 0.5 * 3.141592653589793, 3.141592653589793, "Angle"));
  records.Add(nullptr);
  records.Add(ResultTextRecord(11, "-", "0.300000", "Ambient"));
  records.Add(ResultTextRecord(2, "-", "x", "Type"));
  records.Add(ResultRecord(7, long(0x0000FF), long(0x00FF00), "Colour"));
  qmModifiedFeatNode node(nullptr, nullptr);
  list->DeleteAllRows();
  node.InsertDiffDetails(list, &records);
  EXPECT_EQ(DetailRows(), (std::vector<std::string>{"Depth|12.30mm|25.40mm", "Angle|90.00\u00b0|180.00\u00b0",
                                                    "Ambient|0.000000|0.300000", "Type|-|x", "Colour||"}));
  EXPECT_EQ(list->GetColumnCount(), 3);
  EXPECT_EQ(list->GetItemText(0, 3).str(), "");
  const int colourRow = list->GetItemCount() - 1;
  ASSERT_NE(list->GetItemData(colourRow), 0u);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(nullptr, 1200, 400);
  CDC dc;
  dc.SelectObject(&bitmap);
  for (bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "selected" : "not selected");
    list->SetItemState(colourRow, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
    ASSERT_TRUE(list->PaintItem(&dc, colourRow));
    for (int column = 1; column <= 2; ++column) {
      CRect cell;
      ASSERT_TRUE(list->GetSubItemRect(colourRow, column, LVIR_BOUNDS, cell));
      const COLORREF inside = dc.GetPixel(cell.CenterPoint().x, cell.CenterPoint().y);
      EXPECT_EQ(inside, column == 1 ? RGB(255, 0, 0) : RGB(0, 255, 0)) << column;
      EXPECT_EQ(dc.GetPixel(cell.left, cell.CenterPoint().y), RGB(0, 0, 0)) << "framed " << column;
    }
    // A row of texts has no swatch.
    ASSERT_TRUE(list->PaintItem(&dc, 0));
    CRect text;
    ASSERT_TRUE(list->GetSubItemRect(0, 2, LVIR_BOUNDS, text));
    EXPECT_NE(dc.GetPixel(text.right - 2, text.CenterPoint().y), RGB(0, 255, 0));
  }
  for (qmCompareInfo* record : records) delete record;
}

// Hiding the window takes every highlight back and showing it paints them again; a hide that
// comes with the parent (status not 0) changes nothing. With modified lists of different
// lengths only the unique features are restored.
TEST_F(SorvikResultTest, HideAndShowTakeBackAndReapply) {
  qmsrvDiffSet* set = CompareRevisions("shown.crvprt");
  ASSERT_NE(set, nullptr);
  qmsrvDoc* doc1 = set->GetDocument1();
  const std::optional<COLORREF> boss = Painted(Named(doc1, "Boss1"));
  const std::optional<COLORREF> slot = Painted(Named(doc1, "Slot"));
  qmSorvikResultDlg* window = OpenWindow(set);
  window->ShowWindow(SW_SHOW);
  // Shown, the main roots are selected: every leaf is painted.
  EXPECT_EQ(Painted(Named(doc1, "Boss1")), SettingColour(kSrvChangedFeatureColor));
  EXPECT_TRUE(set->GetDoViewSynch());
  window->SendMessage(WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
  EXPECT_EQ(Painted(Named(doc1, "Boss1")), SettingColour(kSrvChangedFeatureColor));
  window->ShowWindow(SW_HIDE);
  EXPECT_EQ(Painted(Named(doc1, "Boss1")), boss);
  EXPECT_EQ(Painted(Named(doc1, "Slot")), slot);
  EXPECT_FALSE(set->GetDoViewSynch());
  window->ShowWindow(SW_SHOW);
  EXPECT_EQ(Painted(Named(doc1, "Boss1")), SettingColour(kSrvChangedFeatureColor));
  EXPECT_EQ(Painted(Named(doc1, "Slot")), SettingColour(kSrvNewFeatureColor));

  set->GetDocument2()->ModifiedList().RemoveAt(0);
  qmTreeNode::RemoveHighlightColorForAllFeat(set);
  EXPECT_EQ(Painted(Named(doc1, "Slot")), slot);
  EXPECT_EQ(Painted(Named(doc1, "Boss1")), SettingColour(kSrvChangedFeatureColor)) << "lists of different lengths";
}

// Closing with "keep the colours" leaves the highlights in both parts; closing without restores
// them. Either way the comparison ends, the window forgets it and the control is told, last.
TEST_F(SorvikResultTest, ClosingEndsTheComparisonAndTellsTheControl) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "colours kept" : "colours restored");
    qmsrvDiffSet* set = Compare(keep ? "kept.crvprt" : "restored.crvprt", {BossFeature("Boss1", 0.01)},
                                {BossFeature("Boss1", 0.02)});
    ASSERT_NE(set, nullptr);
    modFeature* boss = Named(set->GetDocument1(), "Boss1");
    IFeature* host = boss->hostFeature;
    host->AddRef();
    const std::optional<COLORREF> before = Painted(boss);
    qmSorvikResultDlg* window = OpenWindow(set);
    window->ShowWindow(SW_SHOW);
    static_cast<CButton*>(window->GetDlgItem(qmSorvikResultDlg::IDC_SAVE_COLOURS))->SetCheck(keep ? 1 : 0);
    GetSRVApp()->SetCtrlWnd(reinterpret_cast<CSorvikCtrl*>(&m_pane));
    m_pane.done = 0;
    m_pane.destroyOnDone = window;
    window->SendMessage(WM_CLOSE);
    GetSRVApp()->SetCtrlWnd(nullptr);
    EXPECT_EQ(m_pane.done, 1);
    EXPECT_EQ(window->GetSafeHwnd(), nullptr) << "the control destroyed it";
    EXPECT_EQ(window->GetComparison(), nullptr);
    EXPECT_EQ(GetSRVApp()->GetCurrentDiffSet(), nullptr);
    std::array<double, 9> v{};
    const bool painted = host->GetMaterialPropertyValues(v.data()) == S_OK &&
                         RGB(int(v[0] * 255 + 0.5), int(v[1] * 255 + 0.5), int(v[2] * 255 + 0.5)) ==
                             SettingColour(kSrvChangedFeatureColor);
    EXPECT_EQ(painted, keep);
    if (!keep) {
      EXPECT_FALSE(before.has_value() && painted);
    }
    host->Release();
    m_window.reset();
  }
}

// The report command through the name dialog: the first run shows and stores the temporary
// folder; a temporary copy disables the archive option; the report goes to the folder, with or
// without its trailing separator, and the journal command takes its path.
TEST_F(SorvikResultTest, TheReportCommandAsksForTheName) {
  qmsrvDiffSet* set = Compare("asked.crvprt", {BossFeature("Boss1", 0.01)}, {BossFeature("Boss1", 0.02)});
  ASSERT_NE(set, nullptr);
  qmSorvikResultDlg* window = OpenWindow(set);
  const std::string key = GetSorvikCommonSettingsPath().str();
  std::string shownFolder;
  bool archiveEnabled = true;
  {
    platform::ScriptedUserAgent agent;
    agent.ExpectDialog(DialogScript(326).Do([&](CDialog& dialog) {
      CString folder;
      dialog.GetDlgItem(401)->GetWindowText(folder);
      shownFolder = folder.str();
      archiveEnabled = dialog.GetDlgItem(405)->IsWindowEnabled() != FALSE;
    }).Click(IDCANCEL));
    platform::ScopedUserAgent scope(agent);
    set->GetDocument1()->SetOriginalPath(CString((m_dir / "original.crvprt").c_str()));
    window->SendMessage(WM_COMMAND, qmSorvikResultDlg::IDC_REPORT, 0);
    set->GetDocument1()->SetOriginalPath(CString());
    for (const std::string& p : agent.Problems()) ADD_FAILURE() << p;
  }
  EXPECT_EQ(shownFolder, GetTempFolder().str());
  std::string stored;
  ASSERT_TRUE(ReadRegString(key, "ReportRepositoryPath", stored));
  EXPECT_EQ(stored, shownFolder);
  EXPECT_FALSE(archiveEnabled);
  EXPECT_EQ(window->GetJournalCommand()->reportPath.str(), "") << "a cancelled report leaves no path";
  EXPECT_TRUE(window->IsWindowVisible()) << "shown again";

  const std::string repository = m_dir / "reports";
  fs::create_directories(repository);
  int n = 0;
  for (const std::string& folder : {repository, repository + "/"}) {
    SCOPED_TRACE(folder);
    WriteRegString(key, "ReportRepositoryPath", folder);
    const std::string name = "Asked" + std::to_string(n++);
    platform::ScriptedUserAgent agent;
    agent.ExpectDialog(DialogScript(326).SetText(400, name).Check(405).Click(IDOK));
    platform::ScopedUserAgent scope(agent);
    window->SendMessage(WM_COMMAND, qmSorvikResultDlg::IDC_REPORT, 0);
    for (const std::string& p : agent.Problems()) ADD_FAILURE() << p;
    EXPECT_TRUE(fs::exists(fs::path(repository) / name / "qmReportIndex.htm"));
    EXPECT_EQ(window->GetJournalCommand()->reportPath.str(), repository + "/" + name);
    EXPECT_TRUE(window->GetJournalCommand()->addArchives);
    EXPECT_TRUE(set->GetDocument2()->HasAttachment(CString((name + ".hvr").c_str())));
    EXPECT_EQ(GetReportWriter(), nullptr);
  }
}

// The views dialog offers the standard views by the tool's names; choosing Top (7) and Left
// (9), Top a second time, gives "7,9,".
TEST_F(SorvikResultTest, TheViewsDialogGivesTheChosenIds) {
  qmsrvReportViews views;
  platform::ScriptedUserAgent agent;
  agent.ExpectDialog(DialogScript(145).Do([](CDialog& dialog) {
    auto& d = static_cast<CAddViewInRep&>(dialog);
    for (int i : {6, 8}) d.m_availableList.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    d.SendMessage(WM_COMMAND, CAddViewInRep::IDC_ADD, 0);
    for (int i : {6, 8}) d.m_availableList.SetItemState(i, 0, LVIS_SELECTED);
    d.m_availableList.SetItemState(6, LVIS_SELECTED, LVIS_SELECTED);
    d.SendMessage(WM_COMMAND, CAddViewInRep::IDC_ADD, 0);
    EXPECT_EQ(d.m_chosenList.GetItemCount(), 2);
  }).Click(IDOK));
  platform::ScopedUserAgent scope(agent);
  CResHandleScope resources;
  CAddViewInRep dialog(CString(), &views, kSorvikViewsHelpTopic);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  for (const std::string& p : agent.Problems()) ADD_FAILURE() << p;
  EXPECT_EQ(dialog.GetViewIds().str(), "7,9,");
  EXPECT_EQ(views.GetViewNameById(7).str(), ShippedString(172));
}

// The six lines a closing window records, as the host receives them, then the skip markers
// that block the host's own recording again. The paths are text literals of the macro
// language: a quotation mark in one is doubled.
TEST_F(SorvikResultTest, ClosingRecordsTheSixJournalLines) {
  fs::create_directories(m_dir / "say \"hi\"");
  qmsrvDiffSet* set = Compare("journal.crvprt", {BossFeature("Boss1", 0.01)}, {BossFeature("Boss1", 0.02)});
  ASSERT_NE(set, nullptr);
  // Document 2 comes from a temporary copy of a file whose folder holds quotation marks.
  const std::string original = m_dir / "say \"hi\"/Original.crvprt";
  set->GetDocument2()->SetOriginalPath(CString(original.c_str()));
  qmSorvikResultDlg* window = OpenWindow(set);
  const std::string quoted = "\"" + (m_dir / "say \"\"hi\"\"/Original.crvprt") + "\"";
  const std::string doc1 = "\"" + (m_dir / "rev.1/journal.crvprt") + "\"";
  const std::string sorvik = "longstatus = cvHalvorySorvik.Sorvik2(" + doc1 + ", \"Default\", " + quoted +
                             ", \"Default\",  2, \"" + (m_dir / "rev.1/journal") + "\", False , True )";
  EXPECT_EQ(window->GetJournalCommand()->GetText().str(), sorvik);
  const std::size_t start = m_host->Journal().size();
  window->SendMessage(WM_COMMAND, qmSorvikResultDlg::IDC_CLOSE, 0);
  const std::vector<std::string> lines(m_host->Journal().begin() + std::ptrdiff_t(start), m_host->Journal().end());
  const std::vector<std::string> expected{"'--------------------Sorvik--------------------",
                                          "Set cvHalvory = cvApp.GetAddInObject(\"Halvory.HalvoryApp\")",
                                          "Set cvHalvorySorvik = cvHalvory.Sorvik",
                                          sorvik,
                                          "longstatus = cvHalvorySorvik.Close()",
                                          "'--------------------Sorvik--------------------",
                                          "'--------------------Block Recording--------------------",
                                          "#IF 0 THEN",
                                          "#END IF",
                                          "'--------------------UnBlock Recording------------------"};
  EXPECT_EQ(lines, expected);
}

// The journal command's documents and report path: a part never saved reports into the
// repository under its title (one separator, whether the folder ends with one or not); after
// two reports the command carries the second's path and archive flag; without a comparison
// every text is empty.
TEST_F(SorvikResultTest, TheJournalCommandFollowsTheComparisonAndTheLastReport) {
  {
    qmsrvcvCmdSorvik none(nullptr, nullptr);
    EXPECT_EQ(none.GetArguments().str(), "(\"\", \"\", \"\", \"\",  2, \"\", False , True )");
  }
  com::ComPtr<IModelDoc2> created;
  qmsrvDoc* fresh = NewPart(created);
  ASSERT_NE(fresh, nullptr);
  m_part2 = OpenFeaturePart("other.crvprt", {BossFeature("Boss1", 0.01)});
  qmsrvDiffSet* set = CompareDocuments(fresh, Wrapper(m_part2));
  CSettingsKey* common = GetSRVApp()->GetCommonSettingsKey();
  const std::string repository = m_dir / "reports";
  for (const std::string& folder : {repository, repository + "/"}) {
    SCOPED_TRACE(folder);
    common->SetValue(kSrvReportRepositoryPath, CString(folder.c_str()));
    qmsrvcvCmdSorvik command(nullptr, nullptr);
    EXPECT_EQ(command.document1Path, fresh->GetTitle());
    EXPECT_EQ(command.reportPath.str(), repository + "/" + fresh->GetTitle().str());
  }
  common->SetValue(kSrvReportRepositoryPath, CString("C:\\Temp\\"));
  EXPECT_EQ(qmsrvcvCmdSorvik(nullptr, nullptr).reportPath.str(), "C:\\Temp\\" + fresh->GetTitle().str());
  common->SetValue(kSrvReportRepositoryPath, CString("C:\\Temp"));
  EXPECT_EQ(qmsrvcvCmdSorvik(nullptr, nullptr).reportPath.str(), "C:\\Temp\\" + fresh->GetTitle().str());

  fs::create_directories(repository);
  WriteRegString(GetSorvikCommonSettingsPath().str(), "ReportRepositoryPath", repository);
  common->SetValue(kSrvReportRepositoryPath, CString(repository.c_str()));
  qmSorvikResultDlg* window = OpenWindow(set);
  EXPECT_EQ(window->GetJournalCommand()->reportPath.str(), repository + "/" + fresh->GetTitle().str());
  EXPECT_EQ(window->RunReport(true, "First", (fs::path(repository) / "First").string().c_str(), 0, 0), 1);
  EXPECT_EQ(window->GetJournalCommand()->reportPath.str(), repository + "/First -Feature Compare");
  EXPECT_FALSE(window->GetJournalCommand()->addArchives);
  EXPECT_EQ(window->RunReport(true, "Second", (fs::path(repository) / "Second").string().c_str(), 1, 0), 1);
  EXPECT_EQ(window->GetJournalCommand()->reportPath.str(), repository + "/Second -Feature Compare");
  EXPECT_TRUE(window->GetJournalCommand()->addArchives);
  EXPECT_NE(window->GetJournalCommand()->GetArguments().str().find(", True , True )"), std::string::npos);
}

// The hosting window's commands: 32771 is answered TRUE; a silent report request with fewer
// than four elements writes nothing and no exception reaches the sender; four elements write
// the report. Refilling the trees while rows are selected leaves the roots current.
TEST_F(SorvikResultTest, TheHostsCommandsAndARefill) {
  qmsrvDiffSet* set = CompareRevisions("hosted.crvprt");
  ASSERT_NE(set, nullptr);
  const std::string repository = m_dir / "reports";
  fs::create_directories(repository);
  WriteRegString(GetSorvikCommonSettingsPath().str(), "ReportRepositoryPath", repository);
  qmSorvikResultDlg* window = OpenWindow(set);
  EXPECT_EQ(window->SendMessage(WM_COMMAND, qmSorvikResultDlg::kMayCloseCommand, 0), 1);

  CString name("Hosted"), path((fs::path(repository) / "Hosted").string().c_str());
  int quorlin = 0, show = 0;
  CPtrArray three;
  three.Add(&name);
  three.Add(&path);
  three.Add(&quorlin);
  EXPECT_EQ(window->SendMessage(WM_COMMAND, qmSorvikResultDlg::kSilentReportCommand, LPARAM(&three)), 0);
  EXPECT_FALSE(fs::exists(fs::path(repository) / "Hosted -Feature Compare"));
  EXPECT_EQ(GetReportWriter(), nullptr);
  EXPECT_EQ(window->SendMessage(WM_COMMAND, qmSorvikResultDlg::kSilentReportCommand, 0), 0);
  CPtrArray four;
  for (void* element : {static_cast<void*>(&name), static_cast<void*>(&path), static_cast<void*>(&quorlin),
                        static_cast<void*>(&show)})
    four.Add(element);
  EXPECT_EQ(window->SendMessage(WM_COMMAND, qmSorvikResultDlg::kSilentReportCommand, LPARAM(&four)), 1);
  EXPECT_TRUE(fs::exists(fs::path(repository) / "Hosted -Feature Compare" / "qmReportIndex.htm"));
  EXPECT_EQ(window->GetJournalCommand()->reportPath.str(), repository + "/Hosted -Feature Compare");

  CTreeCtrl& tree1 = window->GetTree1();
  ASSERT_TRUE(tree1.UserSelectItem(Find(tree1, "Hem1")));
  window->FillTrees();
  EXPECT_EQ(window->GetCurrentNode1(), Node(tree1, tree1.GetRootItem()));
  EXPECT_EQ(window->GetCurrentNode2(), Node(window->GetTree2(), window->GetTree2().GetRootItem()));
  ASSERT_TRUE(tree1.UserSelectItem(Find(tree1, "Boss1")));
  EXPECT_EQ(DetailRows(), (std::vector<std::string>{"Extrude: depths|10mm|20mm"}));
}

// The trees' icons: the 41 kind images of the three bitmaps, then the four root icons; the
// kinds' images by table, none for the kinds without one.
TEST_F(SorvikResultTest, TreeIconsAndKindImages) {
  CAlphaImageList icons;
  qmsrvTreeIcons roots;
  ASSERT_TRUE(CreateTreeIcons(icons, roots));
  EXPECT_EQ(icons.GetImageList(CAlphaImageList::kNormal)->GetImageCount(), 45);
  EXPECT_EQ(icons.GetImageList(CAlphaImageList::kDisabled)->GetImageCount(), 41);
  EXPECT_EQ((std::vector<int>{roots.modifiedRoot, roots.uniqueRoot, roots.uncomparedRoot, roots.bothRoot}),
            (std::vector<int>{41, 42, 43, 44}));
  const struct {
    int kind, image;
  } kinds[] = {{1, 0}, {3, 1}, {10, 5}, {17, 7}, {29, 17}, {43, 18}, {53, 26}, {64, 32}, {62, 34}, {65, 40},
               {21, -1}, {24, -1}, {30, -1}, {40, -1}, {42, -1}, {66, -1}};
  for (const auto& k : kinds) EXPECT_EQ(GetKindImage(k.kind), k.image) << k.kind;
}

// Help goes to the tool's help file with the window's and the name dialog's topics.
std::vector<std::pair<UINT, std::string>> g_resultHelp;
void ResultRecordHelp(UINT topic, const CString& file, UINT) { g_resultHelp.emplace_back(topic, file.str()); }

TEST_F(SorvikResultTest, HelpTopicsOfTheWindowAndTheNameDialog) {
  qmsrvDiffSet* set = Compare("help.crvprt", {BossFeature("Boss1", 0.01)}, {BossFeature("Boss1", 0.02)});
  ASSERT_NE(set, nullptr);
  qmSorvikResultDlg* window = OpenWindow(set);
  g_resultHelp.clear();
  halvory::ui::SetHelpHandOff(&ResultRecordHelp);
  window->SendMessage(WM_COMMAND, IDHELP, 0);
  platform::ScriptedUserAgent agent;
  agent.ExpectDialog(DialogScript(326).Click(IDHELP).Click(IDCANCEL));
  {
    platform::ScopedUserAgent scope(agent);
    window->SendMessage(WM_COMMAND, qmSorvikResultDlg::IDC_REPORT, 0);
  }
  halvory::ui::SetHelpHandOff(nullptr);
  ASSERT_EQ(g_resultHelp.size(), 2u);
  EXPECT_EQ(g_resultHelp[0].first, 1005u);
  EXPECT_EQ(g_resultHelp[1].first, 1007u);
  EXPECT_TRUE(g_resultHelp[0].second.ends_with("/" + ShippedString(354))) << g_resultHelp[0].second;
}

// Command 1090 opens the options on the colour page; a new colour for changed features paints
// the selected modified pair in it at once, and the window that had the focus has it again.
// The name dialog's options button opens them on the report page.
TEST_F(SorvikResultTest, TheOptionsOpenFromTheWindowAndTheNameDialog) {
  qmsrvDiffSet* set = CompareRevisions("options.crvprt");
  ASSERT_NE(set, nullptr);
  set->SetResultWindow(OpenWindow(set));
  qmSorvikResultDlg* window = m_window.get();
  window->ShowWindow(SW_SHOW);
  CTreeCtrl& tree1 = window->GetTree1();
  ASSERT_TRUE(tree1.UserSelectItem(Find(tree1, "Boss1")));
  EXPECT_EQ(Painted(Named(set->GetDocument2(), "Boss1")), SettingColour(kSrvChangedFeatureColor));
  window->GetTree2().SetFocus();
  int shownPage = -1;
  {
    platform::ScriptedUserAgent agent;
    agent.ExpectDialog(DialogScript().Do([&](CDialog& dialog) {
      auto& sheet = static_cast<CPropertySheet&>(dialog);
      shownPage = sheet.GetActiveIndex();
      CWnd* page = sheet.GetActivePage();
      ASSERT_NE(page, nullptr);
      auto* colours = static_cast<CListBox*>(page->GetDlgItem(1002));
      ASSERT_NE(colours, nullptr);
      EXPECT_TRUE(colours->UserSelect(1));
      EXPECT_TRUE(page->GetDlgItem(1005)->UserClick());
    }).Click(IDOK));
    agent.ExpectColour(COLORREF(0x00AA55));
    platform::ScopedUserAgent scope(agent);
    window->SendMessage(WM_COMMAND, qmSorvikResultDlg::IDC_OPTIONS, 0);
    for (const std::string& p : agent.Problems()) ADD_FAILURE() << p;
  }
  EXPECT_EQ(shownPage, 1);
  EXPECT_EQ(SettingColour(kSrvChangedFeatureColor), COLORREF(0x00AA55));
  EXPECT_EQ(Painted(Named(set->GetDocument1(), "Boss1")), COLORREF(0x00AA55));
  EXPECT_EQ(Painted(Named(set->GetDocument2(), "Boss1")), COLORREF(0x00AA55));
  EXPECT_EQ(CWnd::GetFocus(), &window->GetTree2());

  shownPage = -1;
  platform::ScriptedUserAgent agent;
  agent.ExpectDialog(DialogScript(326).Click(3).Click(IDCANCEL));
  agent.ExpectDialog(DialogScript().Do([&](CDialog& dialog) {
    shownPage = static_cast<CPropertySheet&>(dialog).GetActiveIndex();
  }).Click(IDCANCEL));
  {
    platform::ScopedUserAgent scope(agent);
    window->SendMessage(WM_COMMAND, qmSorvikResultDlg::IDC_REPORT, 0);
  }
  for (const std::string& p : agent.Problems()) ADD_FAILURE() << p;
  EXPECT_EQ(shownPage, 2) << "the report page";
  set->SetResultWindow(nullptr);
}

// The colour preview fills its client area with its colour.
TEST_F(SorvikResultTest, TheColourPreviewShowsItsColour) {
  CShowColor preview;
  ASSERT_TRUE(preview.Create(nullptr, "preview", WS_CHILD | WS_VISIBLE, CRect(0, 0, 30, 20), &m_pane, 5));
  preview.colour = RGB(10, 200, 30);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(nullptr, 40, 30);
  CDC dc;
  dc.SelectObject(&bitmap);
  preview.Paint(&dc);
  EXPECT_EQ(dc.GetPixel(15, 10), RGB(10, 200, 30));
  EXPECT_EQ(dc.GetPixel(35, 25), RGB(0, 0, 0));
}

}  // namespace
}  // namespace halvory::test
