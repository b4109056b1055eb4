/*
 * Drives the control through its dispatch interface, as a container does, and checks the answers
 * against the inner tree and the events recorded by KetrovaDriver. The first tests cover the
 * members: items, tags, styles, colours and the refusal of bad handles. Those on the KetrovaEvents
 * fixture act as a user on a small tree and compare the recorded events in their order. Each test
 * builds its own driver, so no items, selection or events carry over.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/mfc/UserAgent.h"
#include "treecontrol/tests/KetrovaTestSupport.h"

namespace halvory::test {
namespace {

constexpr UINT kVkDown = 0x28;
constexpr UINT kVkUp = 0x26;

TEST(KetrovaCtrl, AddCreatesItemsInCallOrder) {
  KetrovaDriver k;
  // Parent 0 puts the item at root level; 1 and 2 are its image and selected image, read back
  // below.
  const LONGLONG first = k.Add("first", 0, 1, 2);
  const LONGLONG second = k.Add("second");
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  EXPECT_EQ(k.Call(dispidGetRootItem).llVal, first);
  EXPECT_EQ(k.Item(dispidGetNext, first), second);
  EXPECT_EQ(k.Item(dispidGetPrevious, second), first);
  EXPECT_EQ(k.Item(dispidGetNext, second), 0);
  EXPECT_EQ(k.Item(dispidGetPrevious, first), 0);

  const LONGLONG child = k.Add("child", first);
  const LONGLONG grandchild = k.Add("grandchild", child);
  EXPECT_EQ(k.Item(dispidGetChild, first), child);
  EXPECT_EQ(k.Item(dispidGetChild, child), grandchild);
  EXPECT_EQ(k.Item(dispidGetChild, second), 0);
  // A flag, not a count.
  k.Add("child 2", first);
  // `first` has two children by now and still answers 1.
  EXPECT_EQ(k.Call(dispidGetChildren, {Variant::Long64(first)}).lVal, 1);
  EXPECT_EQ(k.Call(dispidGetChildren, {Variant::Long64(second)}).lVal, 0);
  // Items of all levels count: two roots, two children and one grandchild.
  EXPECT_EQ(k.Count(), 5);
  EXPECT_EQ(k.Text(child), "child");

  int image = -1, selected = -1;
  ASSERT_TRUE(k.Tree()->GetItemImage(KetrovaDriver::H(first), image, selected));
  EXPECT_EQ(image, 1);
  EXPECT_EQ(selected, 2);

  k.Call(dispidClear);
  EXPECT_EQ(k.Count(), 0);
  EXPECT_EQ(k.Call(dispidGetRootItem).llVal, 0);
  // The handle is stale after Clear and must read as an empty text, not fail.
  EXPECT_EQ(k.Text(first), "");
}

// Containers may bind by name or by number. The ids are written out as numbers here, so
// renumbering an enumerator in KetrovaIds.h makes the test fail instead of changing both sides
// together.
TEST(KetrovaCtrl, MembersAnswerByNameAsByDispatchId) {
  KetrovaDriver k;
  const std::vector<std::pair<const char*, DISPID>> names = {
      {"TextColor", 1}, {"Add", 2},      {"Clear", 3},        {"GetCount", 4},     {"GetChildren", 5},
      {"GetChild", 6},  {"GetNext", 7},  {"GetSelectedItem", 8}, {"GetRootItem", 9}, {"SetLabelEdit", 10},
      {"ShowToolTips", 11}, {"SetStyle", 12}, {"RemoveStyle", 13}, {"ItemText", 14}, {"Bold", 15},
      {"Tag", 16},     {"GetPrevious", 17}, {"MoveUp", 18},    {"MoveDown", 19},    {"SelectItem", 20},
      {"ActivateTreeControl", 21}, {"SetStyleNonEx", 22}, {"Refresh", -550}, {"BackColor", -501},
      {"ForeColor", -513}, {"Enabled", -514}, {"Font", -512}, {"hWnd", -515}, {"Appearance", -520},
      {"BorderStyle", -504}, {"AboutBox", -552}};
  for (auto [name, id] : names) {
    std::string text = name;
    LPOLESTR n = text.data();
    DISPID got = 0;
    EXPECT_EQ(k.Dispatch()->GetIDsOfNames(IID_NULL, &n, 1, 0, &got), S_OK) << name;
    EXPECT_EQ(got, id) << name;
  }
}

TEST(KetrovaCtrl, BoldSetsAndClears) {
  KetrovaDriver k;
  const LONGLONG item = k.Add("item");
  EXPECT_FALSE(k.Get(dispidBold, item).ToBool());
  k.Put(dispidBold, item, Variant::Bool(true));
  EXPECT_TRUE(k.Get(dispidBold, item).ToBool());
  EXPECT_EQ(k.Get(dispidBold, item).vt, VT_BOOL);
  EXPECT_TRUE(k.Control()->IsModified());
  // False takes the bold away again (a setter that ignored false left items bold for good).
  k.Put(dispidBold, item, Variant::Bool(false));
  EXPECT_FALSE(k.Get(dispidBold, item).ToBool());
}

// The control stores the eight bytes of the value field and forgets the type: a tag put as a
// 64-bit integer comes back as VT_EMPTY with the same llVal. Readers must therefore take llVal
// without looking at vt.
TEST(KetrovaCtrl, TagKeepsTheRawValueFieldWhateverItsType) {
  KetrovaDriver k;
  const LONGLONG item = k.Add("item");
  Variant initial = k.Get(dispidTag, item);
  EXPECT_EQ(initial.vt, VT_EMPTY);
  EXPECT_EQ(initial.llVal, 0);

  int record = 0;
  const LONGLONG pointer = LONGLONG(reinterpret_cast<std::intptr_t>(&record));
  // The 32-bit value is compared over all eight bytes too, not just the four it sets.
  const std::vector<Variant> puts = {Variant::Long64(pointer), Variant::ULong64(ULONGLONG(pointer)),
                                     Variant::Int(LONG(0x12345678))};
  for (const Variant& v : puts) {
    k.Put(dispidTag, item, v);
    Variant back = k.Get(dispidTag, item);
    EXPECT_EQ(back.vt, VT_EMPTY);
    EXPECT_EQ(back.llVal, v.llVal);
  }
}

TEST(KetrovaCtrl, ItemTextReadsAndWrites) {
  KetrovaDriver k;
  const LONGLONG item = k.Add("before");
  // Adding an item does not mark the control as modified; writing a text does.
  EXPECT_FALSE(k.Control()->IsModified());
  k.Put(dispidItemText, item, Variant::Text("after – ünïcode"));
  EXPECT_EQ(k.Text(item), "after – ünïcode");
  EXPECT_TRUE(k.Control()->IsModified());
}

// Every member that takes an item refuses a handle that is not an item of this tree.
TEST(KetrovaCtrl, ForeignHandlesAreRefused) {
  KetrovaDriver k, other;
  const LONGLONG mine = k.Add("mine");
  k.Add("child", mine);
  const LONGLONG theirs = other.Add("theirs");
  const LONGLONG gone = k.Add("gone");
  // Bold is set before the deletion, so a read through the stale handle would show up as True
  // below.
  k.Put(dispidBold, gone, Variant::Bool(true));
  k.Call(dispidSelectItem, {Variant::Long64(mine)});
  ASSERT_TRUE(k.Tree()->DeleteItem(KetrovaDriver::H(gone)));
  // The bold write above marked the control; cleared here, the flag proves at the end that no
  // refused write set it.
  k.Control()->SetModifiedFlag(false);

  // Another tree's item, a deleted one, three plain numbers, and a value one past a valid handle,
  // which must not be taken for it.
  const LONGLONG handles[] = {theirs, gone, 0x1234, -1, LONGLONG(0x7FFFFFFFFFFFFFF0), mine + 1};
  for (LONGLONG h : handles) {
    SCOPED_TRACE(h);
    EXPECT_EQ(k.Add("x", h), 0);
    EXPECT_EQ(k.Call(dispidGetChildren, {Variant::Long64(h)}).lVal, 0);
    EXPECT_EQ(k.Item(dispidGetChild, h), 0);
    EXPECT_EQ(k.Item(dispidGetNext, h), 0);
    EXPECT_EQ(k.Item(dispidGetPrevious, h), 0);
    EXPECT_EQ(k.Text(h), "");
    k.Put(dispidItemText, h, Variant::Text("changed"));
    EXPECT_FALSE(k.Get(dispidBold, h).ToBool());
    k.Put(dispidBold, h, Variant::Bool(true));
    EXPECT_EQ(k.Get(dispidTag, h).llVal, 0);
    k.Put(dispidTag, h, Variant::Long64(99));
    k.Select(h);
    EXPECT_EQ(k.Selected(), mine);
  }
  // Just `mine` and its child are left, so no Add under a refused parent fell back to root level.
  EXPECT_EQ(k.Count(), 2);
  EXPECT_EQ(k.Text(mine), "mine");
  EXPECT_FALSE(k.Control()->IsModified());
  // Writes through the wrong control must not reach the other one's item.
  EXPECT_EQ(other.Text(theirs), "theirs");
  EXPECT_FALSE(other.Get(dispidBold, theirs).ToBool());
  EXPECT_EQ(other.Get(dispidTag, theirs).llVal, 0);
}

TEST(KetrovaCtrl, WithoutWindowMembersAnswerNothing) {
  // False builds the control without its window, so there is no tree to ask.
  KetrovaDriver k(false);
  EXPECT_EQ(k.Add("x"), 0);
  EXPECT_EQ(k.Count(), 0);
  EXPECT_EQ(k.Call(dispidGetRootItem).llVal, 0);
  EXPECT_EQ(k.Selected(), 0);
  EXPECT_EQ(k.Call(dispidMoveUp).llVal, 0);
  EXPECT_EQ(k.Call(dispidMoveDown).llVal, 0);
  EXPECT_EQ(k.Text(1), "");
  Variant color;
  ASSERT_EQ(com::InvokeMember(k.Dispatch(), dispidTextColor, DISPATCH_PROPERTYGET, {}, &color), S_OK);
  // Without a tree the colour reads 0; with one and no colour set it reads -1.
  EXPECT_EQ(color.lVal, 0);
  k.Call(dispidClear);
  k.Call(dispidSetStyle, {Variant::Short(4)});
  k.Call(dispidActivateTreeControl);
}

TEST(KetrovaCtrl, SelectionMembers) {
  KetrovaDriver k;
  const LONGLONG a = k.Add("a");
  const LONGLONG b = k.Add("b");
  EXPECT_EQ(k.Selected(), 0);
  k.Select(b);
  EXPECT_EQ(k.Selected(), b);
  k.Select(a);
  EXPECT_EQ(k.Selected(), a);
  k.Select(0);
  EXPECT_EQ(k.Selected(), 0);
  // Selecting from code is no click: no event.
  EXPECT_TRUE(k.Events().empty());

  k.Call(dispidActivateTreeControl);
  // The focus goes to the inner tree, not to the control's own window.
  EXPECT_EQ(CWnd::GetFocus(), k.Tree());
}

TEST(KetrovaCtrl, StyleMembers) {
  KetrovaDriver k;
  CxTreeCtrl& tree = *k.Tree();
  EXPECT_EQ(tree.GetStyle(), CxTreeCtrl::kInnerStyle);
  EXPECT_EQ(tree.GetDlgCtrlID(), 1);

  // SetStyle and RemoveStyle work on the extended style, SetStyleNonEx on the ordinary one. Bits
  // add up: 0x0200 and 0x0004 give 0x0204.
  k.Call(dispidSetStyle, {Variant::Short(0x0200)});
  EXPECT_EQ(tree.GetExStyle(), 0x0200u);
  EXPECT_EQ(tree.GetStyle(), CxTreeCtrl::kInnerStyle);
  k.Call(dispidSetStyle, {Variant::Short(0x0004)});
  EXPECT_EQ(tree.GetExStyle(), 0x0204u);
  k.Call(dispidRemoveStyle, {Variant::Short(0x0200)});
  EXPECT_EQ(tree.GetExStyle(), 0x0004u);
  // A negative 16-bit style widens with its sign.
  k.Call(dispidSetStyle, {Variant::Short(SHORT(-0x8000))});
  // -0x8000 widens to 0xFFFF8000 and joins the 0x0004 still set.
  EXPECT_EQ(tree.GetExStyle(), 0xFFFF8004u);
  // -1 widens to all ones and so removes every bit.
  k.Call(dispidRemoveStyle, {Variant::Short(SHORT(-1))});
  EXPECT_EQ(tree.GetExStyle(), 0u);

  k.Call(dispidSetStyleNonEx, {Variant::Short(0x0020)});
  EXPECT_EQ(tree.GetStyle(), CxTreeCtrl::kInnerStyle | 0x20u);

  k.Call(dispidSetLabelEdit, {Variant::Bool(true)});
  EXPECT_TRUE(tree.GetStyle() & CxTreeCtrl::kStyleEditLabels);
  k.Call(dispidSetLabelEdit, {Variant::Bool(false)});
  EXPECT_FALSE(tree.GetStyle() & CxTreeCtrl::kStyleEditLabels);
  // The tree's bit says no tool tips, so the argument is inverted: False sets it.
  k.Call(dispidShowToolTips, {Variant::Bool(false)});
  EXPECT_TRUE(tree.GetStyle() & CxTreeCtrl::kStyleNoToolTips);
  k.Call(dispidShowToolTips, {Variant::Bool(true)});
  EXPECT_FALSE(tree.GetStyle() & CxTreeCtrl::kStyleNoToolTips);
}

TEST(KetrovaCtrl, TextColorTranslatesOleColours) {
  struct Case {
    OLE_COLOR put;
    LONG read;
  };
  // A set top bit marks a system colour index: 8, window text, reads as black and 5, window
  // background, as white. In 0x01ABCDEF the top byte is dropped.
  const Case cases[] = {{0x000000FF, 0x0000FF}, {0x00123456, 0x123456}, {0x80000008, 0x000000},
                        {0x80000005, 0xFFFFFF}, {0x01ABCDEF, 0xABCDEF}};
  KetrovaDriver k;
  Variant color;
  ASSERT_EQ(com::InvokeMember(k.Dispatch(), dispidTextColor, DISPATCH_PROPERTYGET, {}, &color), S_OK);
  EXPECT_EQ(color.lVal, -1);  // the system's until set
  for (const Case& c : cases) {
    ASSERT_EQ(com::PutProperty(k.Dispatch(), dispidTextColor, Variant::Int(LONG(c.put))), S_OK);
    ASSERT_EQ(com::InvokeMember(k.Dispatch(), dispidTextColor, DISPATCH_PROPERTYGET, {}, &color), S_OK);
    EXPECT_EQ(color.lVal, c.read) << std::hex << c.put;
  }
}

TEST(KetrovaCtrl, StockProperties) {
  KetrovaDriver k;
  Variant v;
  ASSERT_EQ(com::PutProperty(k.Dispatch(), dispidBackColor, Variant::Int(0x00FF00)), S_OK);
  ASSERT_EQ(com::InvokeMember(k.Dispatch(), dispidBackColor, DISPATCH_PROPERTYGET, {}, &v), S_OK);
  EXPECT_EQ(v.lVal, 0x00FF00);
  ASSERT_EQ(com::PutProperty(k.Dispatch(), dispidEnabled, Variant::Bool(false)), S_OK);
  EXPECT_FALSE(k.Control()->IsWindowEnabled());
  ASSERT_EQ(com::InvokeMember(k.Dispatch(), dispidHWnd, DISPATCH_PROPERTYGET, {}, &v), S_OK);
  // hWnd names the control's outer window, not the tree inside it.
  EXPECT_EQ(CWnd::FromHandle(reinterpret_cast<HWND>(std::intptr_t(v.lVal))), k.Control());
  // hWnd is read only.
  EXPECT_NE(com::PutProperty(k.Dispatch(), dispidHWnd, Variant::Int(5)), S_OK);
  ASSERT_EQ(com::PutProperty(k.Dispatch(), dispidBorderStyle, Variant::Short(1)), S_OK);
  ASSERT_EQ(com::InvokeMember(k.Dispatch(), dispidBorderStyle, DISPATCH_PROPERTYGET, {}, &v), S_OK);
  EXPECT_EQ(v.iVal, 1);
  k.Call(dispidRefresh);
}

TEST(KetrovaCtrl, AboutBoxRunsModally) {
  // The agent answers the dialog in the user's place, so it is installed before the box opens.
  platform::DefaultUserAgent agent;
  platform::ScopedUserAgent scope(agent);
  KetrovaDriver k;
  k.Call(dispidAboutBox);
  ASSERT_EQ(agent.Events().size(), 1u);
  EXPECT_EQ(agent.Events()[0].text, "About Ketrova Control");
  EXPECT_EQ(agent.Events()[0].answer, IDOK);
}

TEST(KetrovaCtrl, ControlAnswersItsInterfaces) {
  KetrovaDriver k;
  IUnknown* unknown = k.Dispatch();
  for (const IID& iid : {DIID_IKetrova, IID_OF(IDispatch), IID_OF(IConnectionPointContainer), IID_OF(IProvideClassInfo2)}) {
    void* p = nullptr;
    ASSERT_EQ(unknown->QueryInterface(iid, &p), S_OK);
    static_cast<IUnknown*>(p)->Release();
  }
  com::ComPtr<IProvideClassInfo2> info = com::ComPtr<IUnknown>(unknown).As<IProvideClassInfo2>();
  GUID events{};
  ASSERT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
  EXPECT_EQ(events, DIID_IKetrovaEvents);
}

// Events --------------------------------------------------------------------------------------

class KetrovaEvents : public ::testing::Test {
 protected:
  // The root starts collapsed, so `root` and `sibling` are shown and `child` is hidden. Adding
  // fires nothing: the record is empty when a test begins.
  void SetUp() override {
    root = k.Add("root item");
    child = k.Add("child", root);
    sibling = k.Add("sibling");
  }
  // Gives a point just inside the label's rectangle; TRUE asks for the text alone, not the whole
  // row. The item must be shown, as a hidden one has no rectangle.
  CPoint OnLabel(LONGLONG item) {
    CRect r;
    EXPECT_TRUE(k.Tree()->GetItemRect(KetrovaDriver::H(item), &r, TRUE));
    return CPoint(r.left + 2, r.top + 3);
  }
  KetrovaDriver k;
  LONGLONG root = 0, child = 0, sibling = 0;
};

TEST_F(KetrovaEvents, ClickOnLabelSelectsAndFiresNodeClickOnce) {
  k.Tree()->UserClick(OnLabel(sibling));
  // The selection also sends a change notification; one event shows that it does not fire
  // NodeClick a second time.
  EXPECT_EQ(k.EventIds(), std::vector<DISPID>{eventidNodeClick});
  EXPECT_EQ(k.Selected(), sibling);
}

TEST_F(KetrovaEvents, ClickRightOfLabelOrOutsideItemsFiresNothing) {
  CRect label;
  ASSERT_TRUE(k.Tree()->GetItemRect(KetrovaDriver::H(sibling), &label, TRUE));
  // Right of the label, below the two shown rows, and in the indent, where `sibling` has no button
  // because it has no child.
  const CPoint misses[] = {CPoint(label.right + 5, label.top + 3), CPoint(5, 150), CPoint(1, label.top + 3)};
  for (CPoint p : misses) k.Tree()->UserClick(p);
  EXPECT_TRUE(k.Events().empty());
  EXPECT_EQ(k.Selected(), 0);
}

TEST_F(KetrovaEvents, ButtonClickExpandsAndCollapses) {
  CRect row;
  ASSERT_TRUE(k.Tree()->GetItemRect(KetrovaDriver::H(root), &row, FALSE));
  // Half an indent from the left is the middle of the root level's button column.
  const CPoint button(CxTreeCtrl::kIndent / 2, row.top + 3);
  UINT hit = 0;
  EXPECT_EQ(k.Tree()->HitTest(button, &hit), KetrovaDriver::H(root));
  EXPECT_EQ(hit, CxTreeCtrl::kHitOnItemButton);
  k.Tree()->UserClick(button);
  k.Tree()->UserClick(button);
  ASSERT_EQ(k.Events().size(), 2u);
  EXPECT_EQ(k.Events()[0].id, eventidExpand);
  EXPECT_EQ(k.Events()[0].items, std::vector<LONGLONG>{root});
  EXPECT_EQ(k.Events()[1].id, eventidCollapse);
  EXPECT_EQ(k.Events()[1].items, std::vector<LONGLONG>{root});
}

TEST_F(KetrovaEvents, DoubleClickOnItemFiresDblClickAndExpands) {
  k.Tree()->UserDoubleClick(OnLabel(root));
  // NodeClick belongs to the first press. The second arrives as WM_LBUTTONDBLCLK and fires
  // DblClick before the tree expands the item.
  EXPECT_EQ(k.EventIds(), (std::vector<DISPID>{eventidNodeClick, eventidDblClick, eventidExpand}));
  // The child is shown now and can be clicked.
  k.Events().clear();
  k.Tree()->UserClick(OnLabel(child));
  EXPECT_EQ(k.EventIds(), std::vector<DISPID>{eventidNodeClick});
  EXPECT_EQ(k.Selected(), child);
}

// A host drives the tree by its window: the child is made visible and its label's rectangle
// read with messages, and a click there is the user's.
TEST_F(KetrovaEvents, ItemRectAndEnsureVisibleAnswerByMessage) {
  const HWND tree = k.Tree()->GetSafeHwnd();
  RECT rect{};
  auto ask = [&](LONGLONG item, BOOL label) {
    HTREEITEM h = KetrovaDriver::H(item);
    // TVM_GETITEMRECT takes the item's handle in the first bytes of the rectangle it then fills;
    // memcpy puts it there without treating the RECT as a pointer.
    std::memcpy(&rect, &h, sizeof h);
    return ::SendMessage(tree, TVM_GETITEMRECT, WPARAM(label), LPARAM(&rect));
  };
  EXPECT_EQ(ask(child, TRUE), FALSE) << "a collapsed parent hides its child";
  EXPECT_EQ(ask(12345, TRUE), FALSE) << "not an item";
  EXPECT_EQ(::SendMessage(tree, TVM_ENSUREVISIBLE, 0, LPARAM(12345)), FALSE);
  // Making the child visible expands its parent, with the same Expand event a click on the button
  // brings.
  EXPECT_EQ(::SendMessage(tree, TVM_ENSUREVISIBLE, 0, LPARAM(KetrovaDriver::H(child))), TRUE);
  EXPECT_EQ(k.EventIds(), std::vector<DISPID>{eventidExpand});
  k.Events().clear();
  ASSERT_EQ(ask(child, TRUE), TRUE);
  EXPECT_EQ(CRect(rect), [&] {
    CRect expected;
    k.Tree()->GetItemRect(KetrovaDriver::H(child), &expected, TRUE);
    return expected;
  }());
  k.Tree()->UserClick(CPoint(rect.left + 1, rect.top + 1));
  EXPECT_EQ(k.EventIds(), std::vector<DISPID>{eventidNodeClick});
  EXPECT_EQ(k.Selected(), child);
  // Already visible: nothing expands again.
  k.Events().clear();
  EXPECT_EQ(::SendMessage(tree, TVM_ENSUREVISIBLE, 0, LPARAM(KetrovaDriver::H(child))), TRUE);
  EXPECT_TRUE(k.Events().empty());
}

TEST_F(KetrovaEvents, KeyboardMovesFireNodeClickOnce) {
  k.Select(root);
  k.Tree()->UserKey(kVkDown);
  EXPECT_EQ(k.EventIds(), std::vector<DISPID>{eventidNodeClick});
  EXPECT_EQ(k.Selected(), sibling);  // the child is hidden under the collapsed root
  k.Events().clear();
  k.Tree()->UserKey(kVkUp);
  EXPECT_EQ(k.EventIds(), std::vector<DISPID>{eventidNodeClick});
  EXPECT_EQ(k.Selected(), root);
  // At the top nothing moves and nothing fires.
  k.Events().clear();
  k.Tree()->UserKey(kVkUp);
  EXPECT_TRUE(k.Events().empty());
}

TEST_F(KetrovaEvents, LabelEditEndsWithTheOldText) {
  // The inner style starts without the edit-labels bit, so the edit is refused.
  EXPECT_FALSE(k.Tree()->UserEditLabel(KetrovaDriver::H(child), "edited"));
  k.Call(dispidSetLabelEdit, {Variant::Bool(true)});
  // True means the edit ran; OnReflectedNotify answers 0 at its end, so the text is dropped.
  EXPECT_TRUE(k.Tree()->UserEditLabel(KetrovaDriver::H(child), "edited"));
  EXPECT_EQ(k.Text(child), "child");
}

TEST_F(KetrovaEvents, EveryAdvisedSinkHearsTheEvent) {
  int second = 0;
  auto sink = com::ComPtr<com::EventSink>::Attach(new com::EventSink(DIID_IKetrovaEvents, [&](com::DispatchCall& c) {
    if (c.Id() == eventidNodeClick) ++second;
    return S_OK;
  }));
  com::ComPtr<IConnectionPoint> point;
  DWORD cookie = 0;
  ASSERT_EQ(com::ConnectSink(k.Dispatch(), DIID_IKetrovaEvents, sink.Get(), point, cookie), S_OK);
  k.Tree()->UserClick(OnLabel(root));
  EXPECT_EQ(second, 1);
  EXPECT_EQ(k.EventIds(), std::vector<DISPID>{eventidNodeClick});
  // The sink's handler refers to the local `second`, so it is disconnected before that goes out of
  // scope.
  point->Unadvise(cookie);
}

TEST_F(KetrovaEvents, SinkMayReleaseTheControlFromItsHandler) {
  k.onEvent = [this](const FiredEvent&) {
    // Forget comes before the release, so that the driver lets go of the control before it can be
    // destroyed and a later event finds none here.
    if (CKetrovaCtrl* c = k.Control()) {
      k.Forget();
      c->ExternalRelease();
    }
  };
  const long before = CKetrovaCtrl::LiveCount();
  CxTreeCtrl* tree = k.Tree();
  tree->UserClick(OnLabel(root));
  // ControlHold kept the control alive until the press was handled; its release was the last and
  // destroyed it. UserClick then finds no window and sends no button-up.
  EXPECT_EQ(CKetrovaCtrl::LiveCount(), before - 1);
  EXPECT_EQ(k.EventIds(), std::vector<DISPID>{eventidNodeClick});
}

}  // namespace
}  // namespace halvory::test
