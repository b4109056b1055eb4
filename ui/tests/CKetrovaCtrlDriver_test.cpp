/*
 * Checks the tree driver and its event sink against a real control hosted in a property page, then
 * the driver of the colour controls in the same way. Clicks are sent as mouse messages to the
 * control's inner window; the control fires events, the sink finds the node of the selected item
 * and decides whether to activate it, and the node sets the document's selection. The fixture
 * registers the control library before it makes the page, and connects the sink last. Nodes, sink
 * and driver refer to each other by plain pointers and references, so they are taken down in a
 * fixed order.
 */
#include "ui/CKetrovaCtrlDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/CvToolApp.h"
#include "platform/com/ClassRegistry.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/Image.h"
#include "platform/testing/TestFolder.h"
#include "treecontrol/CxTreeCtrl.h"
#include "treecontrol/KetrovaIds.h"
#include "ui/CSpectrolCtrlDriver.h"
#include "ui/tests/PageTestSupport.h"

namespace halvory::test {
namespace {

// A page with one ActiveX holder, as the tools' result pages have.
class HolderPage : public qmPMPropPage {
 public:
  HolderPage(ICorvane* app, const char* progId)
      : qmPMPropPage(app, progId, 4108), m_holder(kTree, "Results"), m_progId(progId) {
    // Called in the constructor body, when the class id and licence members, declared after the
    // holder, are ready. A virtual call made here reaches this class's Create and no further
    // override.
    Create(app);
  }
  void Create(ICorvane*) override {
    if (!m_pPage) return;
    m_holder.AddToPage(m_pPage);
    m_holder.SetClassID(m_progId, m_licence);
    m_holder.SetHeight(150);
  }
  void OnSliderChanged(int, double) override {}
  // The hosted control's dispatch interface (one reference for the caller).
  IDispatch* Control() {
    // Attach takes over the reference that GetControl hands out instead of adding one. The query
    // adds a second for IDispatch, which Detach passes to the caller, while the first is released
    // on return.
    com::ComPtr<IUnknown> control = com::ComPtr<IUnknown>::Attach(m_holder.GetControl());
    com::ComPtr<IDispatch> dispatch = control.As<IDispatch>();
    return dispatch.Detach();
  }
  qmPMPageActiveXCtrl m_holder;

 private:
  Bstr m_progId, m_licence{""};
};

// A result node that selects its entity (or its subtree's) in the document, counting its
// activations.
class TestNode : public CKetrovaResultNode {
 public:
  TestNode(CKetrovaCtrlDriver& tree, ISelectionMgr* selection, IEntity* entity)
      : m_tree(tree), m_selection(selection) {
    m_pEntity = entity;
  }
  void Activate() override {
    ++m_activations;
    // The selection is replaced, not extended, so that after an activation it matches the entities
    // of this node's subtree; the sink later compares against just that.
    m_selection->ClearSelection();
    std::vector<IEntity*> entities;
    WalkTreeItems(entities);
    VARIANT_BOOL ok = VARIANT_FALSE;
    for (IEntity* e : entities) m_selection->AddSelection(e, 0, &ok);
  }
  CKetrovaCtrlDriver* GetTreeDriver() override { return &m_tree; }
  int m_activations = 0;

 private:
  // Neither the tree nor the selection is owned here. The fixture has to clear its nodes before it
  // destroys the driver.
  CKetrovaCtrlDriver& m_tree;
  ISelectionMgr* m_selection;
};

class TreeDriverTest : public PageHostTest {
 protected:
  void SetUp() override {
    PageHostTest::SetUp();
    m_countStrings = false;
    // Registration has to come before the page, which creates the control from its program id.
    ASSERT_EQ(RegisterControlLibrary(UI_KETROVA_LIBRARY), S_OK);
    m_tool = std::make_unique<ResourceApp>("{}", m_app.Get());
    m_doc->AddRef();
    ASSERT_NE(m_tool->SetCurrentDoc(m_doc->AsModelDoc()), nullptr);
    SetToolApp(m_tool.get());
    m_page = std::make_unique<HolderPage>(m_app.Get(), kKetrovaProgId);
    m_page->Show();
    IDispatch* control = m_page->Control();
    ASSERT_NE(control, nullptr);
    m_tree = std::make_unique<CKetrovaCtrlDriver>(control);
    com::ComPtr<IUnknown> unknown;
    // The raw pointer is still usable after the driver was made from it, because the page keeps
    // the control alive.
    control->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(unknown.Put()));
    m_sink = new CKetrovaEventSink(m_tree.get(), unknown.Get(), DIID_IKetrovaEvents);
    // Advise answers 1 when the connection is made and 0 when it is not.
    ASSERT_EQ(m_sink->Advise(), 1);
    m_selection = Selection();
  }
  void TearDown() override {
    // The sink goes first: its destructor disconnects it from the control and it holds a plain
    // pointer to the driver. The nodes follow, as they refer to the driver, then the driver, and
    // last the page that hosts the control. Deleting a null sink is harmless, which the test that
    // removes it early relies on.
    delete m_sink;
    m_nodes.clear();
    m_tree.reset();
    m_page.reset();
    SetToolApp(nullptr);
    m_tool.reset();
    PageHostTest::TearDown();
  }
  TestNode* Node(LONGLONG item, IEntity* entity) {
    m_nodes.push_back(std::make_unique<TestNode>(*m_tree, m_selection.Get(), entity));
    // The link is made both ways: the node knows its item, and the item leads to the node. The
    // vector holds pointers to the nodes, so the returned address stays good as the vector grows.
    m_nodes.back()->m_hItem = item;
    m_tree->SetNode(item, m_nodes.back().get());
    return m_nodes.back().get();
  }
  // Clicks the label of the row'th visible row at the given depth, as a user would.
  void Click(int row, int depth, UINT down = WM_LBUTTONDOWN) {
    // GetHWnd answers an integer, which is turned back into a window handle. That window is the
    // control's outer one; the tree that takes the mouse is its first child.
    CWnd* control = CWnd::FromHandle(reinterpret_cast<HWND>(static_cast<std::intptr_t>(m_tree->GetHWnd())));
    ASSERT_NE(control, nullptr);
    ASSERT_FALSE(control->GetChildren().empty());
    CWnd* tree = control->GetChildren().front();
    // Rows count from 0 over the visible rows and depth from 0 for top items. The point lies two
    // pixels past the item's indent and half way down its row: row 4 at depth 0 gives x = kIndent
    // + 2 and y = 4.5 row heights.
    const int x = (depth + 1) * CxTreeCtrl::kIndent + 2;
    const int y = row * CxTreeCtrl::kRowHeight + CxTreeCtrl::kRowHeight / 2;
    tree->SendMessage(down, 1, MAKELPARAM(WORD(x), WORD(y)));
    tree->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(WORD(x), WORD(y)));
  }
  // A double click on a row opens or closes its children.
  void Toggle(int row, int depth) { Click(row, depth, WM_LBUTTONDBLCLK); }

  std::unique_ptr<ResourceApp> m_tool;
  std::unique_ptr<HolderPage> m_page;
  std::unique_ptr<CKetrovaCtrlDriver> m_tree;
  // Owned by the fixture. A test that deletes it early must set it to null, or TearDown would
  // delete it again.
  CKetrovaEventSink* m_sink = nullptr;
  com::ComPtr<ISelectionMgr> m_selection;
  std::vector<std::unique_ptr<TestNode>> m_nodes;
};

TEST_F(TreeDriverTest, TheDriverFillsAndReadsTheRealTree) {
  // A parent of 0 puts the item at the top level. Likewise 0 is the answer for "no such item" in
  // the calls below.
  LONGLONG root = m_tree->Add("Short edges", 0, 1, 2);
  LONGLONG first = m_tree->Add("Edge <1>", root, 3, 3);
  LONGLONG second = m_tree->Add("Edge <2>", root, 3, 3);
  EXPECT_EQ(m_tree->GetCount(), 3);
  EXPECT_EQ(m_tree->GetRootItem(), root);
  EXPECT_NE(m_tree->GetChildren(root), 0);
  EXPECT_EQ(m_tree->GetChildren(first), 0);
  EXPECT_EQ(m_tree->GetChild(root), first);
  EXPECT_EQ(m_tree->GetNext(first), second);
  EXPECT_EQ(m_tree->GetNext(second), 0);
  EXPECT_EQ(m_tree->GetItemText(second), "Edge <2>");
  m_tree->SetItemText(second, "Edge 2");
  EXPECT_EQ(m_tree->GetItemText(second), "Edge 2");
  m_tree->SetBold(root, TRUE);
  EXPECT_TRUE(m_tree->GetBold(root));
  m_tree->SelectItem(second);
  EXPECT_EQ(m_tree->GetSelectedItem(), second);
  // Tags carry the 8-byte value whatever its type, and come back with an empty type.
  VARIANT tag;
  VariantInit(&tag);
  tag.vt = VT_I4;
  tag.llVal = 0x1122334455667788LL;
  m_tree->SetTag(first, tag);
  VARIANT back = m_tree->GetTag(first);
  EXPECT_EQ(back.vt, VT_EMPTY);
  EXPECT_EQ(back.llVal, 0x1122334455667788LL);
  m_tree->SetTextColor(0x0000FF);
  EXPECT_EQ(m_tree->GetTextColor(), 0x0000FFu);
  m_tree->Clear();
  EXPECT_EQ(m_tree->GetCount(), 0);
  EXPECT_EQ(m_tree->GetRootItem(), 0);
  // A dispatch id the control does not know surfaces as an exception, not as an empty result.
  EXPECT_THROW(m_tree->InvokeHelper(99, DISPATCH_METHOD), COleDispatchException);
}

TEST_F(TreeDriverTest, MovesCarryTheSubtreeAndAnswerTheMovedHandle) {
  // Under a root: three children "A", "B", "C" ("B" has a grandchild "b"), and a second root
  // with one child "Only". Each case moves one item and expects the root's children after it.
  struct Case {
    const char* item;
    bool up;
    const char* order;  // children of the first root, then "|" and the second root's
    bool stays;         // no sibling that way: the same handle comes back
  };
  const Case cases[] = {
      {"A", true, "A B C|Only", true},   {"A", false, "B A C|Only", false},
      {"B", true, "B A C|Only", false},  {"B", false, "A C B|Only", false},
      {"C", true, "A C B|Only", false},  {"C", false, "A B C|Only", true},
      {"Only", true, "A B C|Only", true}, {"Only", false, "A B C|Only", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + (c.up ? " up" : " down"));
    // The tree is built anew for each case, so one move does not affect the next and the handles
    // are fresh.
    m_tree->Clear();
    LONGLONG root = m_tree->Add("Root", 0, 0, 0);
    std::map<std::string, LONGLONG> items;
    for (const char* name : {"A", "B", "C"}) items[name] = m_tree->Add(name, root, 1, 2);
    LONGLONG grandchild = m_tree->Add("b", items["B"], 3, 3);
    (void)grandchild;
    LONGLONG second = m_tree->Add("Second", 0, 0, 0);
    items["Only"] = m_tree->Add("Only", second, 0, 0);
    VARIANT tag;
    VariantInit(&tag);
    // All eight bytes are filled with a pattern, so a tag cut to four bytes on the move would
    // show.
    tag.llVal = 0x55AA00FF12345678LL;
    m_tree->SetTag(items["B"], tag);

    // MoveUp and MoveDown take no argument; they act on the selected item.
    m_tree->SelectItem(items[c.item]);
    // A move may answer a new handle, after which the one in the map must no longer be used. That
    // is why the result is read by walking the tree from its root and comparing texts.
    LONGLONG moved = c.up ? m_tree->MoveUp() : m_tree->MoveDown();
    ASSERT_NE(moved, 0);
    EXPECT_EQ(m_tree->GetItemText(moved), c.item);
    if (c.stays) {
      EXPECT_EQ(moved, items[c.item]);
    }
    std::string order;
    // Builds the same form as the expected text: children parted by blanks, top items by a bar.
    // Moving "A" down gives "B A C|Only"; the second root's row shows that nothing crossed over to
    // another parent.
    for (LONGLONG top = m_tree->GetRootItem(); top; top = m_tree->GetNext(top)) {
      if (!order.empty()) order += "|";
      std::string row;
      for (LONGLONG child = m_tree->GetChild(top); child; child = m_tree->GetNext(child)) {
        if (!row.empty()) row += " ";
        row += m_tree->GetItemText(child).GetString();
        // The previous sibling walks the same row backwards.
        LONGLONG before = m_tree->GetPrevious(child);
        if (before) {
          EXPECT_EQ(m_tree->GetNext(before), child);
        } else {
          // No previous sibling is a right answer for the first child alone.
          EXPECT_EQ(m_tree->GetChild(top), child);
        }
        if (m_tree->GetItemText(child) == "B") {
          EXPECT_EQ(m_tree->GetTag(child).llVal, 0x55AA00FF12345678LL) << "the tag moves along";
          LONGLONG sub = m_tree->GetChild(child);
          ASSERT_NE(sub, 0) << "the subtree moves along";
          EXPECT_EQ(m_tree->GetItemText(sub), "b");
        }
      }
      order += row;
    }
    EXPECT_EQ(order, c.order);
  }
  EXPECT_EQ(m_tree->GetPrevious(0), 0);
}

TEST_F(TreeDriverTest, StyleBitsAndFocusReachTheTreeWindow) {
  CWnd* control = CWnd::FromHandle(reinterpret_cast<HWND>(static_cast<std::intptr_t>(m_tree->GetHWnd())));
  ASSERT_NE(control, nullptr);
  ASSERT_FALSE(control->GetChildren().empty());
  CWnd* tree = control->GetChildren().front();
  const DWORD before = tree->GetStyle();
  m_tree->SetStyleNonEx(0x20);
  EXPECT_EQ(tree->GetStyle(), before | 0x20u) << "the bit is added, nothing else changes";
  m_tree->ActivateTreeControl();
  // The focus lands on the inner tree window, not on the control's outer window that GetHWnd
  // names.
  EXPECT_EQ(CWnd::GetFocus(), tree);
}

TEST_F(TreeDriverTest, ClicksActivateNodesAsTheSelectionRequires) {
  auto faces = Faces(3);
  ASSERT_EQ(faces.size(), 3u);
  LONGLONG root = m_tree->Add("Small faces", 0, 0, 0);
  LONGLONG a = m_tree->Add("Face one", root, 0, 0);
  LONGLONG b = m_tree->Add("Face two", root, 0, 0);
  // Two leaves share a face, so the subtree lists three entities but just two different ones;
  // comparing plain counts of leaves and selected objects would go wrong here.
  LONGLONG same = m_tree->Add("Face one again", root, 0, 0);
  LONGLONG bare = m_tree->Add("No node here", 0, 0, 0);
  TestNode* parent = Node(root, nullptr);
  TestNode* leafA = Node(a, faces[0].Get());
  Node(b, faces[1].Get());
  Node(same, faces[0].Get());
  (void)bare;
  // Rows once the root is open: 0 root, 1 a, 2 b, 3 same, 4 bare.
  Toggle(0, 0);
  // The root is made the selected item, so the click on the first leaf below is a change of item
  // and the one after it a repeated click.
  m_tree->SelectItem(root);

  Click(1, 1);
  // Checked before the activations, so that a wrong click position is reported as such. Each mouse
  // click must then count once, although the sink acts on two different events.
  ASSERT_EQ(m_tree->GetSelectedItem(), a) << "the click must land on the first leaf";
  EXPECT_EQ(leafA->m_activations, 1) << "first click on a leaf";
  Click(1, 1);
  EXPECT_EQ(leafA->m_activations, 2) << "a second click on the same leaf activates again";

  Click(0, 0);
  EXPECT_EQ(parent->m_activations, 1);
  long count = 0;
  m_selection->GetSelectedObjectCount2(-1, &count);
  EXPECT_EQ(count, 2) << "two leaves with the same face count once";
  // The selection still holds the two faces of the subtree, so the sink leaves the node alone.
  // This differs from a leaf, which is activated on each click.
  Click(0, 0);
  EXPECT_EQ(parent->m_activations, 1) << "nothing changed in the host: nothing to do";
  VARIANT_BOOL ok = VARIANT_FALSE;
  // A third face makes the selection differ from the subtree's two, so the next click on the
  // parent must restore it.
  m_selection->AddSelection(faces[2].Get(), 0, &ok);
  Click(0, 0);
  EXPECT_EQ(parent->m_activations, 2) << "the user changed the selection";

  Click(4, 0);
  EXPECT_EQ(m_tree->GetSelectedItem(), bare);
  // The last node stays the parent, since the clicked item has none to take its place.
  EXPECT_EQ(m_tree->m_pLastNode, parent) << "an item without a node changes nothing";
}

TEST_F(TreeDriverTest, SelectionDiffersCountsObjectsThatAreNotEntities) {
  auto faces = Faces(2);
  LONGLONG root = m_tree->Add("Faces", 0, 0, 0);
  // The subtree holds one face, and the cases below hold it against three selections: the same
  // face, that face plus a feature, and another face alone.
  Node(m_tree->Add("Face one", root, 0, 0), faces[0].Get());
  TestNode* parent = Node(root, nullptr);
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_selection->AddSelection(faces[0].Get(), 0, &ok);
  EXPECT_FALSE(m_sink->SelectionDiffers(parent));
  // A selected feature has no entity interface: skipped by the comparison, but counted.
  com::ComPtr<IFeature> feature;
  m_doc->FeatureById(1, feature.Put());
  // The skip ends the test here, so the check with another face is not reached either.
  if (!feature) {
    GTEST_SKIP() << "the imported part has no feature 1";
  }
  m_selection->AddSelection(feature.Get(), 0, &ok);
  // Makes sure the feature really was selected; otherwise the next check would fail for a reason
  // that has nothing to do with the comparison.
  ASSERT_EQ(ok, VARIANT_TRUE);
  EXPECT_TRUE(m_sink->SelectionDiffers(parent));
  m_selection->ClearSelection();
  m_selection->AddSelection(faces[1].Get(), 0, &ok);
  EXPECT_TRUE(m_sink->SelectionDiffers(parent)) << "same count, another face";
}

// The events of the control's event interface as the control sends them to the sink, with
// their argument lists, and whether the sink treats them as a click on the selected item.
struct SinkEventCase {
  const char* name;
  DISPID id;
  // A function rather than a ready list, so the arguments are built when the event is sent.
  std::function<std::vector<com::Variant>()> args;
  bool click;
};

com::Variant ShortByRef(SHORT* place) {
  com::Variant v;
  // A by-reference variant carries just the address and owns nothing, so the SHORT must outlive
  // the call. The key events use a global for that reason.
  v.vt = VT_I2 | VT_BYREF;
  v.piVal = place;
  return v;
}

SHORT g_key = 65;

// Ids 1 to 3 are the control's own events; the negative ones are the stock event ids of OLE
// controls. Button presses and the double click are expected not to activate, or one user click
// would count several times.
const SinkEventCase kSinkEvents[] = {
    {"NodeClick", 1, [] { return std::vector<com::Variant>{}; }, true},
    {"Expand", 2, [] { return std::vector<com::Variant>{com::Variant::Long64(7)}; }, false},
    {"Collapse", 3, [] { return std::vector<com::Variant>{com::Variant::Long64(7)}; }, false},
    {"KeyDown", -602, [] { return std::vector<com::Variant>{ShortByRef(&g_key), com::Variant::Short(1)}; }, false},
    {"KeyUp", -604, [] { return std::vector<com::Variant>{ShortByRef(&g_key), com::Variant::Short(0)}; }, false},
    {"KeyPress", -603, [] { return std::vector<com::Variant>{ShortByRef(&g_key)}; }, false},
    {"MouseDown", -605,
     [] {
       return std::vector<com::Variant>{com::Variant::Short(1), com::Variant::Short(0), com::Variant::Int(4),
                                        com::Variant::Int(5)};
     },
     false},
    {"MouseMove", -606,
     [] {
       return std::vector<com::Variant>{com::Variant::Short(0), com::Variant::Short(0), com::Variant::Int(6),
                                        com::Variant::Int(7)};
     },
     false},
    {"MouseUp", -607,
     [] {
       return std::vector<com::Variant>{com::Variant::Short(1), com::Variant::Short(0), com::Variant::Int(4),
                                        com::Variant::Int(5)};
     },
     false},
    {"Click", -600, [] { return std::vector<com::Variant>{}; }, true},
    {"DblClick", -601, [] { return std::vector<com::Variant>{}; }, false},
};

TEST_F(TreeDriverTest, TheSinkTakesEveryEventAndClicksOnlyOnNodeClickAndClick) {
  auto faces = Faces(1);
  ASSERT_EQ(faces.size(), 1u);
  LONGLONG leaf = m_tree->Add("Face", 0, 0, 0);
  TestNode* node = Node(leaf, faces[0].Get());
  m_tree->SelectItem(leaf);
  ASSERT_EQ(node->m_activations, 0) << "selecting from code is no click";
  // TRUE asks for an added reference, which Attach takes over, so the sink's count is balanced
  // when the pointer goes.
  com::ComPtr<IDispatch> sink = com::ComPtr<IDispatch>::Attach(m_sink->GetIDispatch(TRUE));
  int expected = 0;
  for (const SinkEventCase& e : kSinkEvents) {
    std::vector<com::Variant> args = e.args();
    EXPECT_EQ(com::InvokeMember(sink.Get(), e.id, DISPATCH_METHOD, args.data(), UINT(args.size())), S_OK)
        << e.name;
    // A click on a leaf activates its node every time, the first one and the repeated ones.
    if (e.click) ++expected;
    EXPECT_EQ(node->m_activations, expected) << e.name;
  }
  EXPECT_EQ(expected, 2);
  EXPECT_EQ(m_tree->m_pLastNode, node);
}

TEST_F(TreeDriverTest, AdviseAnswersZeroWithoutAControlOrItsEventPoint) {
  // Made by dynamic creation: no control, no driver.
  CObject* created = CRuntimeClass::CreateObject("CKetrovaEventSink");
  auto* lonely = DYNAMIC_DOWNCAST(CKetrovaEventSink, created);
  ASSERT_NE(lonely, nullptr);
  // Without a control both calls answer 0 instead of reaching through a null pointer.
  EXPECT_EQ(lonely->Advise(), 0);
  EXPECT_EQ(lonely->Unadvise(), 0);
  lonely->OnNodeClick();  // nothing to ask: nothing happens
  delete lonely;

  com::ComPtr<IUnknown> control = com::ComPtr<IUnknown>::Attach(m_page->m_holder.GetControl());
  ASSERT_TRUE(control);
  // The control has no event point for another interface.
  CKetrovaEventSink wrongEvents(m_tree.get(), control.Get(), IID_OF(IPropertyManagerPage2Handler3));
  EXPECT_EQ(wrongEvents.Advise(), 0);
  // A cookie of 0 marks a sink without a connection.
  EXPECT_EQ(wrongEvents.GetCookie(), 0u);
  // An object that is no control has no event points at all.
  com::ComPtr<IUnknown> notAControl(static_cast<IPropertyManagerPage2*>(HostPage()));
  CKetrovaEventSink noPoints(m_tree.get(), notAControl.Get(), DIID_IKetrovaEvents);
  EXPECT_EQ(noPoints.Advise(), 0);
  // The connected sink connects once; a second Advise keeps the first connection.
  const DWORD cookie = m_sink->GetCookie();
  EXPECT_NE(cookie, 0u);
  // Answers 0 although the sink is connected: the result tells whether this call made a
  // connection. The unchanged cookie shows that the first one was neither replaced nor doubled,
  // which would deliver each event twice.
  EXPECT_EQ(m_sink->Advise(), 0);
  EXPECT_EQ(m_sink->GetCookie(), cookie);
}

TEST_F(TreeDriverTest, ASinkGoneBeforeItsControlLeavesTheControlQuiet) {
  LONGLONG item = m_tree->Add("Face", 0, 0, 0);
  TestNode* node = Node(item, nullptr);
  delete m_sink;  // unadvises
  m_sink = nullptr;
  // The control still handles the click. Had the connection survived the sink, the event would be
  // sent to a deleted object.
  Click(0, 0);
  EXPECT_EQ(node->m_activations, 0);
}

class SpectrolTest : public PageHostTest {
 protected:
  void SetUp() override {
    PageHostTest::SetUp();
    m_countStrings = false;
    ASSERT_EQ(RegisterControlLibrary(UI_SPECTROL_LIBRARY), S_OK);
  }
};

TEST_F(SpectrolTest, TheChooserKeepsAColourSetByteByByte) {
  HolderPage page(m_app.Get(), kSpectrolChooserProgId);
  CSpectrolCtrlDriver chooser(page.Control());
  ASSERT_NE(chooser.m_lpDispatch, nullptr);
  // In 0x123456 the three bytes differ, so a swapped order would show; 0x0000FF fills the lowest
  // byte alone.
  for (long color : {0x000000L, 0xFFFFFFL, 0x123456L, 0x0000FFL}) {
    chooser.SetColorValue(color);
    EXPECT_EQ(chooser.GetColor(), color);
  }
  chooser.SetBackColor(0xFFFF);
  EXPECT_EQ(chooser.GetBackColor(), 0xFFFF);
}

TEST_F(SpectrolTest, TheBarHearsEveryOperationWithItsArguments) {
  HolderPage page(m_app.Get(), kSpectrolBarProgId);
  CSpectrolCtrlDriver bar(page.Control());
  bar.SetBarHueRange(10, 20);
  bar.SetBarLabels(com::Variant::Double(0.5));
  bar.SetBarMarks(3, 4);
  bar.SetBarHslEnds(1, 2, 3, 4, 5, 6);
  bar.SetBarRgbEnds(0.5, 1, 1.5, 2, 2.5, 3);
  bar.SetBarBandCount(2);
  bar.AboutBox();
  // Id 1000 returns the calls the bar has received, one line each: the dispatch id followed by the
  // arguments in the order the caller gave them. Whole numbers passed as doubles appear without a
  // decimal point.
  const std::string requests = bar.InvokeHelper(1000, DISPATCH_METHOD).ToText();
  EXPECT_EQ(requests, "1(10,20)\n2(0.5)\n3(3,4)\n4(1,2,3,4,5,6)\n5(0.5,1,1.5,2,2.5,3)\n7(2)\n-552()\n");
  EXPECT_THROW(bar.InvokeHelper(8, DISPATCH_METHOD), COleDispatchException);
}

TEST_F(SpectrolTest, TheBarWritesAPictureOfItselfAsSet) {
  HolderPage page(m_app.Get(), kSpectrolBarProgId);
  CSpectrolCtrlDriver bar(page.Control());
  TestFolder folder;
  struct Case {
    const char* what;
    bool hsl;
    // The two setters read these six numbers differently. For RGB the first three are the top
    // colour and the last three the bottom one. For HSL they are pairs of top and bottom: hue 135
    // to 0, saturation 255 to 255, lightness 127.5 to 127.5. Hue 135 of 255 is about 191 degrees,
    // which gives the expected top colour 0, 210, 255.
    double ends[6];
    // 0 gives a continuous bar. With 2 bands from blue to red, the upper band shows the colour a
    // quarter of the way down: red 255 / 4 = 64 and blue 191. The lower band shows the reverse.
    short bands;
    platform::Rgba top, middle, bottom;
  } cases[] = {
      // Two chosen colours, continuous: blue at the top, red at the bottom, half way between.
      {"rgb", false, {0, 0, 255, 255, 0, 0}, 0, {0, 0, 255, 255}, {128, 0, 127, 255}, {255, 0, 0, 255}},
      // Two bands: each band shows the colour of its middle.
      {"bands", false, {0, 0, 255, 255, 0, 0}, 2, {64, 0, 191, 255}, {191, 0, 64, 255}, {191, 0, 64, 255}},
      // The full range: hue 135 of 255 at the top, red at the bottom.
      {"hsl", true, {135, 0, 255, 255, 127.5, 127.5}, 0, {0, 210, 255, 255}, {110, 255, 0, 255}, {255, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.hsl)
      bar.SetBarHslEnds(c.ends[0], c.ends[1], c.ends[2], c.ends[3], c.ends[4], c.ends[5]);
    else
      bar.SetBarRgbEnds(c.ends[0], c.ends[1], c.ends[2], c.ends[3], c.ends[4], c.ends[5]);
    // Set in every case because the same bar is used throughout; the two bands would otherwise
    // carry over into the HSL case.
    bar.SetBarBandCount(c.bands);
    const std::string path = folder / (std::string(c.what) + ".png");
    BSTR file = SysAllocStringFrom(path);
    long width = 0, height = 0;
    bar.SaveBarImage(TRUE, &file, &width, &height);
    // The path is passed by address, but the string still belongs to the caller, who frees it
    // after the call.
    SysFreeString(file);
    platform::Image picture;
    std::string error;
    ASSERT_TRUE(picture.Load(path, error)) << error;
    EXPECT_EQ(picture.Width(), width);
    EXPECT_EQ(picture.Height(), height);
    // Allows each channel to be off by 2, which takes up rounding; alpha is not compared.
    auto near = [](platform::Rgba a, platform::Rgba b) {
      return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    };
    // One pixel below the middle, so that with two bands the sample falls clearly in the lower
    // one, as the expected colours assume.
    const platform::Rgba top = picture.GetPixel(5, 0), middle = picture.GetPixel(5, int(height) / 2 + 1),
                         bottom = picture.GetPixel(5, int(height) - 1);
    EXPECT_TRUE(near(top, c.top)) << int(top.r) << "," << int(top.g) << "," << int(top.b);
    EXPECT_TRUE(near(middle, c.middle)) << int(middle.r) << "," << int(middle.g) << "," << int(middle.b);
    EXPECT_TRUE(near(bottom, c.bottom)) << int(bottom.r) << "," << int(bottom.g) << "," << int(bottom.b);
  }
  // No path: nothing is written and the call fails.
  BSTR empty = nullptr;
  long width = 0, height = 0;
  EXPECT_THROW(bar.SaveBarImage(TRUE, &empty, &width, &height), COleDispatchException);
  // The failed call leaves the caller's width at its starting value.
  EXPECT_EQ(width, 0);
}

}  // namespace
}  // namespace halvory::test
