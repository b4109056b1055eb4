// The result tree of a geometry comparison on real parts and assemblies: the tree's texts byte
// for byte against golden files (golden/tree-*.txt, where "{+k}" stands for the comparison's
// first face number plus k), the title texts of the statuses, failed volume operations and a
// document without faces of its own; then the nodes clicked: face colours by category and
// their removal, the outer loops selected with their labels, the pair's details in a list, the
// volume results shown per node type in an assembly comparison, and the context menus.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CFaceColorInfo.h"
#include "compare/geometry/CNuvantaDriver.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "compare/geometry/qmnvtFaceNode.h"
#include "compare/geometry/qmnvtNodeAdder.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IBody2.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/app/HostCallout.h"
#include "platform/host/app/HostObjects.h"
#include "platform/mfc/CListCtrl.h"
#include "platform/mfc/CTreeCtrl.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

enum class NaPair { Plates, Copies, Assemblies };

host::HostDocument* HostOf(CAddInDoc* doc) {
  return doc ? static_cast<host::HostDocument*>(doc->GetModelDoc()) : nullptr;
}

// Exposes the title texts.
class NaTitles : public qmnvtNodeAdder {
 public:
  using qmnvtNodeAdder::qmnvtNodeAdder;
  using qmnvtNodeAdder::MakeTitleStr;
};

// Receives the commands the nodes' menus hand to the result dialog.
class NaDialog : public CWnd {
 public:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(UINT(LOWORD(wParam)));
    return CWnd::OnCommand(wParam, lParam);
  }
  std::vector<UINT> commands;
};

class NodeAdderTest : public NuvantaTest {
 protected:
  void TearDown() override {
    DeleteNodes();
    m_tree.reset();
    m_list.reset();
    m_window.reset();
    NuvantaTest::TearDown();
  }
  // Compares the pair as the compare dialog does and builds the tree as the result dialog does.
  CDiffSet* Compare(NaPair pair) {
    std::string first, second;
    std::vector<std::pair<int, int>> boxes;
    switch (pair) {
      case NaPair::Plates:
        first = CopySample("plate-a.crvprt");
        second = CopySample("plate-b.crvprt");
        break;
      case NaPair::Copies:
        first = CopySample("bracket.crvprt");
        second = CopySampleAs("bracket.crvprt", "bracket-copy.crvprt");
        break;
      case NaPair::Assemblies:
        CopySample("bracket.crvprt");
        CopySample("pin.crvprt");
        CopySample("pin-30.crvprt");
        first = CopySample("bracket-pin.crvasm");
        second = CopySample("bracket-pin-b.crvasm");
        boxes.push_back({2892, IDOK});
        break;
    }
    CAddInDoc* doc1 = nullptr;
    CAddInDoc* doc2 = nullptr;
    OpenTwoAndStart(first, second, doc1, doc2);
    if (HasFatalFailure()) return nullptr;
    if (pair == NaPair::Assemblies) {
      EXPECT_TRUE(doc1->SaveAssemblyAsPart());
      EXPECT_TRUE(doc2->SaveAssemblyAsPart());
    }
    qmMultiProgressIndicator::EnableWindow(false);
    platform::ScriptedUserAgent agent;
    for (auto [id, answer] : boxes) agent.ExpectMessageBox(answer);
    platform::ScopedUserAgent scope(agent);
    m_pTheApp->GetQMAdmin()->SetToolRunning(2);
    m_firstFace = qmnvtCvFace::PeekFaceNumber();
    CDiffSet* set = NuvantaDriver(doc1, doc2, mil_transform::identity(), pair != NaPair::Assemblies);
    EXPECT_EQ(agent.Pending(), 0u);
    return set;
  }
  void MakeWindows() {
    if (m_window) return;
    m_window = std::make_unique<NaDialog>();
    ASSERT_TRUE(m_window->Create(nullptr, "result", WS_VISIBLE, CRect(0, 0, 400, 600), nullptr, 1));
    m_tree = std::make_unique<CTreeCtrl>();
    ASSERT_TRUE(m_tree->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 400), m_window.get(), 1099));
    m_list = std::make_unique<CListCtrl>();
    ASSERT_TRUE(m_list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 400, 300, 600), m_window.get(), 1100));
    for (int c = 0; c < 4; ++c) m_list->InsertColumn(c, "", LVCFMT_LEFT, 60);
  }
  // The tree of the comparison, built in the result dialog's order.
  void Build(CDiffSet* set) {
    MakeWindows();
    DeleteNodes();
    m_tree->DeleteAllItems();
    qmnvtFaceNode::SetTreeCtrl(m_tree.get());
    qmnvtNodeAdder adder(m_tree.get(), set);
    qmBaseNode* faces = adder.AddFaceComparisonNode();
    if (set->m_FaceDiffStatus == DiffStatusDone) {
      adder.AddUniqueFaces(faces);
      adder.AddModifiedFaces(faces);
    }
    qmBaseNode* volume = adder.AddVolComparisonHeaderNode();
    if (set->m_VolDiffStatus == DiffStatusDone) adder.AddVolComparisonNodes(volume);
    m_volumeHeader = dynamic_cast<qmnvtVolDiffNode*>(volume);
    qmnvtFaceNode::SetTreeCtrl(m_tree.get());
  }
  void DeleteNodes() {
    if (!m_tree) return;
    std::vector<HTREEITEM> items;
    Walk(TVI_ROOT, [&](HTREEITEM item, int) { items.push_back(item); });
    for (HTREEITEM item : items) {
      delete Node(item);
      m_tree->SetItemData(item, 0);
    }
  }
  template <class F>
  void Walk(HTREEITEM parent, F f, int depth = 0) {
    for (HTREEITEM i = m_tree->GetChildItem(parent); i; i = m_tree->GetNextSiblingItem(i)) {
      f(i, depth);
      Walk(i, f, depth + 1);
    }
  }
  qmBaseNode* Node(HTREEITEM item) { return reinterpret_cast<qmBaseNode*>(m_tree->GetItemData(item)); }
  // Each item on a line, two blanks a level, with its node: f<number>/<category> or v<type>.
  std::string Print() {
    std::ostringstream out;
    Walk(TVI_ROOT, [&](HTREEITEM item, int depth) {
      out << std::string(size_t(2 * depth), ' ') << m_tree->GetItemText(item).str() << "  [";
      if (auto* f = dynamic_cast<qmnvtFaceNode*>(Node(item)))
        out << "f" << f->GetID() << "/" << int(f->GetFaceType());
      else if (auto* v = dynamic_cast<qmnvtVolDiffNode*>(Node(item)))
        out << "v" << int(v->GetType());
      out << "]\n";
    });
    return out.str();
  }
  // The golden tree with the face numbers of this run.
  std::string Golden(const std::string& name) {
    std::ifstream in(fs::path(HALVORY_SOURCE_DIR) / "compare/geometry/tests/golden" / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string golden = text.str(), out;
    const std::regex number("\\{\\+([0-9]+)\\}");
    std::sregex_iterator it(golden.begin(), golden.end(), number), end;
    std::size_t last = 0;
    for (; it != end; ++it) {
      out += golden.substr(last, size_t(it->position()) - last);
      out += std::to_string(m_firstFace + std::stol((*it)[1]));
      last = size_t(it->position() + it->length());
    }
    return out + golden.substr(last);
  }
  HTREEITEM Find(const std::string& prefix) {
    HTREEITEM found = nullptr;
    Walk(TVI_ROOT, [&](HTREEITEM item, int) {
      if (!found && m_tree->GetItemText(item).str().rfind(prefix, 0) == 0) found = item;
    });
    return found;
  }
  static std::string Text(int id) {
    CResHandleScope scope(m_pTheApp->GetResourceHandle());
    return LoadResString(id).str();
  }
  // The colour the tool gave the face, when it keeps a record of it.
  static std::optional<COLORREF> Painted(qmnvtCvFace* face) {
    CFaceColorInfo* record = face->GetDoc()->GetFaceColorStore().Find(face);
    if (!record) return std::nullopt;
    const double* v = record->GetAppliedAppearance();
    return RGB(int(v[0] * 255 + 0.5), int(v[1] * 255 + 0.5), int(v[2] * 255 + 0.5));
  }

  std::unique_ptr<NaDialog> m_window;
  std::unique_ptr<CTreeCtrl> m_tree;
  std::unique_ptr<CListCtrl> m_list;
  qmnvtVolDiffNode* m_volumeHeader = nullptr;
  long m_firstFace = 0;
};

struct NaTreeCase {
  const char* name;
  NaPair pair;
  const char* golden;
};

class NodeAdderTrees : public NodeAdderTest, public ::testing::WithParamInterface<NaTreeCase> {};

TEST_P(NodeAdderTrees, PrintsAsTheGoldenFile) {
  CDiffSet* set = Compare(GetParam().pair);
  ASSERT_NE(set, nullptr);
  Build(set);
  EXPECT_EQ(Print(), Golden(GetParam().golden));
}

INSTANTIATE_TEST_SUITE_P(Pairs, NodeAdderTrees,
                         ::testing::Values(NaTreeCase{"plates", NaPair::Plates, "tree-plates.txt"},
                                           NaTreeCase{"identical", NaPair::Copies, "tree-identical.txt"},
                                           NaTreeCase{"assemblies", NaPair::Assemblies, "tree-assemblies.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The title of a header: its string, then the status's text after a blank (none for 0 and for
// statuses without a text); string 0 is an empty title.
TEST_F(NodeAdderTest, TitlesByStatus) {
  ASSERT_TRUE(StartTool());
  CResHandleScope scope(m_pTheApp->GetResourceHandle());
  NaTitles titles(nullptr, nullptr);
  const std::string head = Text(73);
  const struct {
    int status;
    int text;
  } cases[] = {{0, 0}, {1, 213}, {2, 215}, {3, 214}, {4, 2873}, {5, 2874}, {6, 2885}, {7, 0}, {-1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(titles.MakeTitleStr(73, c.status).str(), c.text ? head + " " + Text(c.text) : head);
  }
  EXPECT_EQ(titles.MakeTitleStr(0, 4).str(), " " + Text(2873));
  EXPECT_EQ(titles.AddFaceComparisonNode(), nullptr) << "no tree, no comparison";
}

// An operation that failed shows " " and string 214 in place of its count (6 counts as done);
// a document without faces of its own keeps its branch, with (0) and no children.
TEST_F(NodeAdderTest, FailedOperationsAndEmptyBranches) {
  CDiffSet* set = Compare(NaPair::Plates);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->m_VolDiffStatus, DiffStatusDone);
  set->m_AmBResult = 6;
  set->m_BmAResult = 1;
  set->m_CommonResult = -1;
  QMFpArray<qmnvtCvFace*>& own2 = set->GetDoc2()->GetNewFaces();
  QMFpArray<qmnvtCvFace*> kept = own2;
  own2.RemoveAll();
  Build(set);
  const std::string failed = " " + Text(214);
  CString count;
  count.Format(" (%d)", int(set->GetAmBBodies().size()));
  EXPECT_NE(Find(Text(81) + count.str()), nullptr) << Print();
  EXPECT_NE(Find(Text(82) + failed), nullptr) << Print();
  EXPECT_NE(Find(Text(84) + failed), nullptr) << Print();
  HTREEITEM branch = Find(NvtDocumentFileName(set->GetDoc2()).str() + " (0)");
  ASSERT_NE(branch, nullptr) << Print();
  EXPECT_EQ(m_tree->GetChildItem(branch), nullptr);
  for (qmnvtCvFace* face : kept) own2.Add(face);
}

// A face found in one document only: selected, it gets "NewFacesColor" in its own document and
// is selected there with label 29; its removal takes the colour back. A changed pair: both
// faces in "ChangedFacesColor", each selected with label 30, the pair's details in the list.
// A wrapper document other than the face's own changes no colour and still answers true.
TEST_F(NodeAdderTest, ClickedFacesAreColouredSelectedAndDetailed) {
  CDiffSet* set = Compare(NaPair::Plates);
  ASSERT_NE(set, nullptr);
  Build(set);
  CSettingsKey* settings = m_pTheApp->GetAppSettings();
  settings->SetValue(kNvtNewFacesColor, COLORREF(0x00AA00));
  settings->SetValue(kNvtChangedFacesColor, COLORREF(0x0000BB));
  CAddInDoc* doc1 = set->GetDoc1();
  CAddInDoc* doc2 = set->GetDoc2();
  ASSERT_GT(doc1->GetNewFaces().GetSize(), 0);
  ASSERT_GT(doc1->GetChangedFaces().GetSize(), 0);

  qmnvtCvFace* own = doc1->GetNewFaces()[0];
  CString text;
  text.Format(Text(273).c_str(), own->GetFaceNumber());
  HTREEITEM ownItem = Find(text.str());
  ASSERT_NE(ownItem, nullptr);
  qmBaseNode* ownNode = Node(ownItem);
  EXPECT_TRUE(ownNode->Highlight(qmnvtWrap(set), true, qmnvtWrap(set, doc2)));
  EXPECT_FALSE(Painted(own)) << "another document's face keeps its colour";
  EXPECT_FALSE(ownNode->Highlight(qmnvtWrap(nullptr), true, qmnvtWrap(nullptr)));
  ownNode->OnSelected(qmnvtWrap(set), nullptr);
  EXPECT_EQ(Painted(own), std::optional<COLORREF>(0x00AA00));
  host::HostDocument* host1 = HostOf(doc1);
  ASSERT_NE(host1, nullptr);
  ASSERT_EQ(host1->Selection().size(), 1u);
  ASSERT_TRUE(host1->Selection()[0].callout);
  EXPECT_EQ(static_cast<host::HostCallout*>(host1->Selection()[0].callout.Get())->Label(), Text(29));
  qmnvtFaceNode::RemoveHighlightColorForAllFaces(set, ownNode);
  EXPECT_FALSE(Painted(own));

  HTREEITEM pairItem = Find(Text(77) + " 1");
  ASSERT_NE(pairItem, nullptr);
  qmnvtCvFace* f1 = doc1->GetChangedFaces()[0];
  qmnvtCvFace* f2 = doc2->GetChangedFaces()[0];
  m_list->DeleteAllItems();
  Node(pairItem)->OnSelected(qmnvtWrap(set), m_list.get());
  EXPECT_EQ(Painted(f1), std::optional<COLORREF>(0x0000BB));
  EXPECT_EQ(Painted(f2), std::optional<COLORREF>(0x0000BB));
  host::HostDocument* host2 = HostOf(doc2);
  for (host::HostDocument* h : {host1, host2}) {
    ASSERT_EQ(h->Selection().size(), 1u);
    EXPECT_EQ(static_cast<host::HostCallout*>(h->Selection()[0].callout.Get())->Label(), Text(30));
  }
  ASSERT_GE(m_list->GetItemCount(), 6);
  CString ids1, ids2;
  ids1.Format(Text(257).c_str(), int(f1->GetFaceNumber()));
  ids2.Format(Text(258).c_str(), int(f2->GetFaceNumber()));
  EXPECT_EQ(m_list->GetItemText(0, 0).str(), Text(2856));
  EXPECT_EQ(m_list->GetItemText(0, 1), ids1);
  EXPECT_EQ(m_list->GetItemText(0, 2), ids2);
  EXPECT_EQ(m_list->GetItemText(5, 0).str(), Text(2861));
  // A face of the pair finds its pair through its parent.
  qmnvtCvFace* a = nullptr;
  qmnvtCvFace* b = nullptr;
  auto* child = dynamic_cast<qmnvtModifiedFaceNode*>(Node(m_tree->GetChildItem(pairItem)));
  ASSERT_NE(child, nullptr);
  child->GetModifiedFacePair(a, b, set);
  EXPECT_EQ(a, f1);
  EXPECT_EQ(b, f2);
  // A branch of four faces is no pair: the outputs stay.
  a = b = reinterpret_cast<qmnvtCvFace*>(0x1);
  HTREEITEM branch = Find(NvtDocumentFileName(doc1).str() + " (");
  ASSERT_NE(branch, nullptr);
  ASSERT_EQ(Node(branch)->GetChildCount(), 4);
  qmnvtModifiedFaceNode::GetModifiedFaceFromPairNode(a, b, set, Node(branch));
  EXPECT_EQ(a, reinterpret_cast<qmnvtCvFace*>(0x1));
  EXPECT_EQ(b, reinterpret_cast<qmnvtCvFace*>(0x1));
  qmnvtFaceNode::RemoveHighlightColorForAllFaces(set, Node(pairItem));
  EXPECT_FALSE(Painted(f1));
  EXPECT_FALSE(Painted(f2));
}

// In an assembly comparison each volume node shows its kinds of result bodies in the result
// document: the header all three, the common node only the common volume, the subtraction
// group both subtractions, each result only its own.
TEST_F(NodeAdderTest, VolumeNodesShowTheirResults) {
  CDiffSet* set = Compare(NaPair::Assemblies);
  ASSERT_NE(set, nullptr);
  ASSERT_NE(set->GetResultDoc(), nullptr);
  Build(set);
  set->ShowVolumeResults();
  host::HostDocument* result = HostOf(set->GetResultDoc());
  ASSERT_NE(result, nullptr);
  const std::vector<IBody2*> aMinusB = set->GetAmBBodies();
  const std::vector<IBody2*> bMinusA = set->GetDoc2()->GetSubtractBodies();
  const std::vector<IBody2*> common = set->GetCommonBodies();
  ASSERT_FALSE(aMinusB.empty() && bMinusA.empty());
  ASSERT_FALSE(common.empty());
  // Which kinds the result document shows: A - B, B - A, common.
  auto shown = [&]() {
    const std::vector<IBody2*> bodies = platform::ShownBodies(result->AsModelDoc());
    auto any = [&](const std::vector<IBody2*>& kind) {
      for (IBody2* body : bodies)
        for (IBody2* k : kind)
          if (body == k) return true;
      return false;
    };
    return std::array<bool, 3>{any(aMinusB), any(bMinusA), any(common)};
  };
  const struct {
    qmVolDiffNodeType_e type;
    std::array<bool, 3> on;
  } cases[] = {
      {qmVolHeader, {true, true, true}},        {qmVolCommon, {false, false, true}},
      {qmVolSubtractGroup, {true, true, false}}, {qmVolAminusB, {true, false, false}},
      {qmVolBminusA, {false, true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.type));
    qmnvtVolDiffNode node(c.type, nullptr);
    node.HighLightVolumeSel(set, true);
    std::array<bool, 3> want = c.on;
    if (aMinusB.empty()) want[0] = false;
    if (bMinusA.empty()) want[1] = false;
    EXPECT_EQ(shown(), want);
  }
  // A type of no volume node changes nothing.
  qmnvtVolDiffNode(qmVolDiffNodeType_e(9), nullptr).HighLightVolumeSel(set, false);
  EXPECT_EQ(shown()[2], false);
}

// Right-clicking: a changed pair offers menu 130, whose command reaches the result dialog; a
// volume node offers menu 158 only while the volume comparison failed in part.
TEST_F(NodeAdderTest, ContextMenus) {
  CDiffSet* set = Compare(NaPair::Plates);
  ASSERT_NE(set, nullptr);
  Build(set);
  set->SetResultDialog(m_window.get());
  HTREEITEM pairItem = Find(Text(77) + " 1");
  ASSERT_NE(pairItem, nullptr);
  {
    platform::ScriptedUserAgent agent;
    agent.ExpectMenu(kNvtMenuFaceDetails);
    platform::ScopedUserAgent scope(agent);
    Node(pairItem)->OnRMB(qmnvtWrap(set));
    EXPECT_EQ(agent.Pending(), 0u);
  }
  EXPECT_EQ(m_tree->GetSelectedItem(), pairItem);
  EXPECT_EQ(m_window->commands, std::vector<UINT>{kNvtMenuFaceDetails});
  m_window->commands.clear();
  {
    platform::ScriptedUserAgent agent;
    platform::ScopedUserAgent scope(agent);
    m_volumeHeader->OnRMB(qmnvtWrap(set));
    EXPECT_TRUE(agent.Events().empty()) << "no menu after a successful volume comparison";
  }
  set->m_AmBResult = 1;
  {
    platform::ScriptedUserAgent agent;
    agent.ExpectMenu(kNvtMenuVolumeFailure);
    platform::ScopedUserAgent scope(agent);
    m_volumeHeader->OnRMB(qmnvtWrap(set));
    EXPECT_EQ(agent.Pending(), 0u);
  }
  EXPECT_EQ(m_window->commands, std::vector<UINT>{kNvtMenuVolumeFailure});
  set->m_AmBResult = 0;
  set->SetResultDialog(nullptr);
}

}  // namespace
}  // namespace halvory::test
