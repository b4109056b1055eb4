/*
 * Drives CTreeCtrl under small parent windows that record its notifications and answer them as the
 * test tells them to. Fixtures create the parent first, then the tree, then a few items whose
 * handles the tests share. Calls named User... play the mouse and keyboard, and their effect is
 * read back from the tree and from what the parent recorded. The layout tests compare exact
 * pixels, so they depend on the window size, the item texts and the image sizes set up before
 * them. Within a test the steps build on each other, as selection, scroll position and open items
 * carry over.
 */
#include "platform/mfc/CTreeCtrl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/MessageQueue.h"

namespace {

// CTreeHost's message map matches on this id, so a tree created with another id never reaches its
// handlers.
constexpr int IDC_TREE = 300;

class CTreeHost : public CWnd {
 public:
  int selChanged = 0;
  // Copied into the result of TVN_SELCHANGING, where a nonzero value stops the selection from
  // changing.
  int refuseSelection = 0;
  HTREEITEM lastNew = nullptr;
  UINT lastAction = 0;

 protected:
  void OnSelChanging(NMHDR*, LRESULT* result) { *result = refuseSelection; }
  // Runs only after a change that went through, so selChanged counts completed changes and not
  // attempts.
  void OnSelChanged(NMHDR* hdr, LRESULT*) {
    ++selChanged;
    // The notification structure starts with its NMHDR, which is what makes this cast work.
    auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
    lastNew = nm->itemNew.hItem;
    lastAction = nm->action;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTreeHost, CWnd)
  ON_NOTIFY(TVN_SELCHANGING, IDC_TREE, &CTreeHost::OnSelChanging)
  ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, &CTreeHost::OnSelChanged)
END_MESSAGE_MAP()

}  // namespace

namespace halvory::test {
namespace {

// The tree is Part (Bodies (Body 1, Body 2), Faces), with nothing expanded or selected. host is
// declared before tree, so the tree is destroyed before its parent window object.
class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 1));
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &host, IDC_TREE));
    root = tree.InsertItem("Part");
    // 1 and 2 are the normal and the selected image, read back with GetItemImage.
    bodies = tree.InsertItem("Bodies", 1, 2, root);
    b1 = tree.InsertItem("Body 1", bodies);
    b2 = tree.InsertItem("Body 2", bodies);
    faces = tree.InsertItem("Faces", root);
  }
  CTreeHost host;
  CTreeCtrl tree;
  HTREEITEM root{}, bodies{}, b1{}, b2{}, faces{};
};

TEST_F(TreeTest, NavigationTextsImagesStatesAndData) {
  EXPECT_EQ(tree.GetCount(), 5u);
  EXPECT_EQ(tree.GetRootItem(), root);
  EXPECT_EQ(tree.GetChildItem(root), bodies);
  EXPECT_EQ(tree.GetNextSiblingItem(bodies), faces);
  EXPECT_EQ(tree.GetPrevSiblingItem(faces), bodies);
  EXPECT_EQ(tree.GetNextSiblingItem(faces), nullptr);
  EXPECT_EQ(tree.GetParentItem(b2), bodies);
  EXPECT_EQ(tree.GetParentItem(root), nullptr);
  EXPECT_EQ(tree.GetNextItem(b1, TVGN_NEXT), b2);
  EXPECT_EQ(tree.GetNextItem(nullptr, TVGN_ROOT), root);
  EXPECT_TRUE(tree.ItemHasChildren(bodies));
  EXPECT_FALSE(tree.ItemHasChildren(b1));

  // The children of Bodies become Body 0, Body 1, Body 1b, Body 2. A handle as the last argument
  // means "insert after this item".
  HTREEITEM first = tree.InsertItem("Body 0", bodies, TVI_FIRST);
  HTREEITEM mid = tree.InsertItem("Body 1b", bodies, b1);
  EXPECT_EQ(tree.GetChildItem(bodies), first);
  EXPECT_EQ(tree.GetNextSiblingItem(b1), mid);
  // Sorting by text puts Body 1a between Body 1 and Body 1b, so it takes over as the next sibling
  // of b1.
  HTREEITEM sorted = tree.InsertItem("Body 1a", bodies, TVI_SORT);
  EXPECT_EQ(tree.GetNextSiblingItem(b1), sorted);

  int image = -1, selected = -1;
  ASSERT_TRUE(tree.GetItemImage(bodies, image, selected));
  EXPECT_EQ(image, 1);
  EXPECT_EQ(selected, 2);
  EXPECT_TRUE(tree.SetItemText(b1, "Solid"));
  EXPECT_EQ(tree.GetItemText(b1), "Solid");
  EXPECT_TRUE(tree.SetItemData(b1, 0xBEEF));
  EXPECT_EQ(tree.GetItemData(b1), DWORD_PTR(0xBEEF));
  EXPECT_TRUE(tree.SetItemState(b1, TVIS_BOLD, TVIS_BOLD));
  // The answer holds only the bits asked for. Both are asked for, and b1 is bold but not selected.
  EXPECT_EQ(tree.GetItemState(b1, TVIS_BOLD | TVIS_SELECTED), TVIS_BOLD);
  EXPECT_TRUE(tree.SetCheck(b2));
  EXPECT_TRUE(tree.GetCheck(b2));
  EXPECT_TRUE(tree.Expand(root, TVE_EXPAND));
  EXPECT_EQ(tree.GetItemState(root, TVIS_EXPANDED), TVIS_EXPANDED);
  EXPECT_EQ(tree.GetNextItem(root, TVGN_NEXTVISIBLE), bodies);
  EXPECT_EQ(tree.GetNextItem(bodies, TVGN_NEXTVISIBLE), faces);  // bodies is collapsed
}

TEST_F(TreeTest, SelectionNotifiesAndCanBeRefused) {
  EXPECT_TRUE(tree.SelectItem(b1));
  EXPECT_EQ(tree.GetSelectedItem(), b1);
  EXPECT_EQ(host.selChanged, 1);
  EXPECT_EQ(host.lastNew, b1);
  EXPECT_TRUE(tree.UserSelectItem(b2));
  EXPECT_EQ(host.lastAction, TVC_BYMOUSE);
  EXPECT_EQ(tree.GetItemState(b1, TVIS_SELECTED), 0u);
  // A refused change returns FALSE and leaves b2 selected. No changed notice follows, so the count
  // stays at 2.
  host.refuseSelection = 1;
  EXPECT_FALSE(tree.SelectItem(faces));
  EXPECT_EQ(tree.GetSelectedItem(), b2);
  EXPECT_EQ(host.selChanged, 2);
}

// The arrow keys walk the shown items, open and close them; each move is a keyboard selection.
TEST_F(TreeTest, ArrowKeysMoveTheSelectionAndOpenAndCloseItems) {
  // Without this the children of Part are not shown and the second VK_DOWN could not reach Bodies.
  tree.Expand(root, TVE_EXPAND);
  struct Step {
    UINT key;
    HTREEITEM selected;  // after the key
    bool bodiesOpen;
  };
  const Step steps[] = {
      {VK_DOWN, root, false},    // nothing selected: the first item
      {VK_DOWN, bodies, false},  //
      {VK_RIGHT, bodies, true},  // opens the closed item
      {VK_RIGHT, b1, true},      // then goes to its first child
      {VK_DOWN, b2, true},       //
      {VK_DOWN, faces, true},    // past the last child
      {VK_DOWN, faces, true},    // the last shown item stays
      {VK_UP, b2, true},         //
      {VK_LEFT, bodies, true},   // a leaf: to its parent
      {VK_LEFT, bodies, false},  // an open item closes
      {VK_DOWN, faces, false},   // its children are no longer shown
      {VK_UP, bodies, false},    //
      {VK_UP, root, false},      //
      {VK_UP, root, false},      // the first item stays
  };
  int changes = 0;
  // Null stands for no selection, so the first key, which selects Part, counts as a change.
  HTREEITEM before = nullptr;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_TRUE(tree.UserPressKey(steps[i].key));
    HTREEITEM expected = steps[i].selected;
    EXPECT_EQ(tree.GetSelectedItem(), expected);
    EXPECT_EQ((tree.GetItemState(bodies, TVIS_EXPANDED) & TVIS_EXPANDED) != 0, steps[i].bodiesOpen);
    // Ten of the fourteen keys move the selection. The other four open or close Bodies or stop at
    // an end, and must leave the count alone.
    if (expected != before) {
      ++changes;
      EXPECT_EQ(host.lastAction, TVC_BYKEYBOARD);
    }
    EXPECT_EQ(host.selChanged, changes);  // staying put notifies nothing
    before = expected;
  }
  // A parent that refuses the change keeps the selection.
  host.refuseSelection = 1;
  // The key still counts as handled although the parent refused the move from Part to Bodies.
  EXPECT_TRUE(tree.UserPressKey(VK_DOWN));
  EXPECT_EQ(tree.GetSelectedItem(), root);
}

// A parent that records the label-edit notices and the keys, answers them as told and may start
// a new edit of the same item from the end notice (once).
class EditHost : public CWnd {
 public:
  // A copy of one notice, as the text it points to need not outlive the call. hasText tells a
  // cancelled edit, which has no text pointer, from an edit that ended with an empty text.
  struct Notice {
    UINT code;
    HTREEITEM item;
    bool hasText;
    std::string text;
    bool editBoxThere;
  };
  std::vector<Notice> notices;
  std::vector<WORD> keys;
  // Nonzero refuses the start of an edit. keepEnd works the other way round: nonzero accepts the
  // new text and zero keeps the old label.
  LRESULT refuseBegin = 0;
  LRESULT keepEnd = 1;
  bool editAgain = false;
  // Set by the test once the tree exists. While it is null, editBoxThere is recorded as false.
  CTreeCtrl* tree = nullptr;

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->code == TVN_KEYDOWN) {
      keys.push_back(reinterpret_cast<NMTVKEYDOWN*>(lParam)->wVKey);
      return TRUE;
    }
    if (header->code == TVN_BEGINLABELEDITW || header->code == TVN_ENDLABELEDITW) {
      auto* info = reinterpret_cast<NMTVDISPINFO*>(lParam);
      notices.push_back({header->code, info->item.hItem, info->item.pszText != nullptr,
                         info->item.pszText ? info->item.pszText : "", tree && tree->GetEditControl() != nullptr});
      *result = header->code == TVN_BEGINLABELEDITW ? refuseBegin : keepEnd;
      if (header->code == TVN_ENDLABELEDITW && editAgain) {
        // Cleared before EditLabel, which calls back into this handler with the begin notice
        // before it returns. Left set, the end of the next edit would start yet another one.
        editAgain = false;
        tree->EditLabel(info->item.hItem);
      }
      return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, result);
  }
};

TEST(TreeLabelEdit, TheEditEndsWithItsTextCancelledOrStartsAgain) {
  EditHost host;
  CTreeCtrl tree;
  ASSERT_TRUE(host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 1));
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, CRect(0, 0, 150, 150), &host, IDC_TREE));
  host.tree = &tree;
  HTREEITEM top = tree.InsertItem("Default");
  HTREEITEM child = tree.InsertItem("Light", top);
  tree.Expand(top, TVE_EXPAND);

  // how names the way the edit ends, keep is the parent's answer, hasText tells whether the end
  // notice carries a text, and label is the item's text afterwards.
  struct Case {
    const char* how;
    LRESULT keep;
    bool hasText;
    const char* label;
  };
  const Case cases[] = {
      {"return", 1, true, "Heavy"}, {"return", 0, true, "Light"}, {"focus", 1, true, "Heavy"},
      {"escape", 1, false, "Light"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // An accepted edit leaves "Heavy" behind, so the label is put back. Clearing the notices makes
    // entries 0 and 1 belong to this edit.
    tree.SetItemText(child, "Light");
    host.notices.clear();
    host.keepEnd = c.keep;
    CEdit* edit = tree.EditLabel(child);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(tree.GetEditItem(), child);
    EXPECT_EQ(CWnd::GetFocus(), edit);
    CString shown;
    edit->GetWindowText(shown);
    EXPECT_EQ(shown, CString("Light"));
    // Kept because the edit box is gone by the end of the case. A handle can still be given to
    // IsWindow then, while the pointer should not be used.
    const HWND handle = edit->GetSafeHwnd();
    ASSERT_TRUE(edit->UserSetText("Heavy"));
    if (std::string(c.how) == "return") edit->UserPressKey(VK_RETURN);
    if (std::string(c.how) == "escape") edit->UserPressKey(VK_ESCAPE);
    // Losing the focus ends the edit like the return key does, with the text kept if the parent
    // agrees.
    if (std::string(c.how) == "focus") host.SetFocus();
    ASSERT_EQ(host.notices.size(), 2u);
    EXPECT_EQ(host.notices[0].code, UINT(TVN_BEGINLABELEDITW));
    EXPECT_EQ(host.notices[0].text, "Light");
    EXPECT_EQ(host.notices[1].code, UINT(TVN_ENDLABELEDITW));
    EXPECT_EQ(host.notices[1].item, child);
    EXPECT_EQ(host.notices[1].hasText, c.hasText);
    if (c.hasText) {
      EXPECT_EQ(host.notices[1].text, "Heavy");
    }
    EXPECT_TRUE(host.notices[1].editBoxThere) << "the parent can read the edit box while it hears the end";
    // The parent's answer counts only when there is a text: "return" with keep 0 and "escape" with
    // keep 1 both leave "Light".
    EXPECT_EQ(tree.GetItemText(child), CString(c.label));
    EXPECT_EQ(tree.GetEditControl(), nullptr);
    // The tree forgets the edit box at once, but its window is only required to be gone after the
    // queue has been pumped.
    platform::PumpMessages();
    EXPECT_FALSE(::IsWindow(handle)) << "the edit closed";
  }

  // The parent starts the edit again from the end: the new edit runs, with the focus.
  host.notices.clear();
  // Return ends the first edit, and the parent starts the second from inside that end notice. The
  // three notices are therefore begin, end, begin, and the closing of the first box must not take
  // the focus or the edit control from the second.
  host.editAgain = true;
  CEdit* first = tree.EditLabel(child);
  ASSERT_NE(first, nullptr);
  first->UserPressKey(VK_RETURN);
  CEdit* again = tree.GetEditControl();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, first);
  EXPECT_EQ(CWnd::GetFocus(), again);
  EXPECT_EQ(host.notices.size(), 3u);
  // TRUE cancels the second edit. editAgain is already false, so this end starts nothing new.
  tree.EndEditLabelNow(TRUE);
  platform::PumpMessages();

  // F2 reaches the parent as TVN_KEYDOWN before the tree acts on keys; a refused start, a tree
  // without TVS_EDITLABELS and an item that goes with its edit leave no edit.
  host.keys.clear();
  tree.SelectItem(child);
  EXPECT_TRUE(tree.UserPressKey(VK_F2));
  EXPECT_TRUE(tree.UserPressKey(VK_UP));
  EXPECT_EQ(host.keys, (std::vector<WORD>{WORD(VK_F2), WORD(VK_UP)}));
  EXPECT_EQ(tree.GetSelectedItem(), top) << "the tree still moves the caret";
  host.notices.clear();
  host.refuseBegin = 1;
  EXPECT_EQ(tree.EditLabel(child), nullptr);
  // Only the begin notice arrives: an edit that never started has no end notice.
  EXPECT_EQ(host.notices.size(), 1u);
  host.refuseBegin = 0;
  ASSERT_NE(tree.EditLabel(child), nullptr);
  // The item goes while its edit box is open. child is no longer a valid handle from here on, so
  // the last check uses top.
  tree.DeleteItem(child);
  EXPECT_EQ(tree.GetEditControl(), nullptr);
  platform::PumpMessages();
  // The first argument is the style to remove. top is still a valid item, so the null below comes
  // from the missing style.
  tree.ModifyStyle(TVS_EDITLABELS, 0);
  EXPECT_EQ(tree.EditLabel(top), nullptr);
}

TEST_F(TreeTest, HandlesNotInTheTreeAreRefused) {
  CTreeCtrl other;
  ASSERT_TRUE(other.Create(WS_CHILD, CRect(), &host, 301));
  HTREEITEM foreign = other.InsertItem("elsewhere");
  // An address the tree never gave out. Reading through it would most likely crash, so a handle
  // has to be looked up among the tree's own items before it is used.
  HTREEITEM forged = reinterpret_cast<HTREEITEM>(std::uintptr_t(0xDEADBEE0));
  ASSERT_TRUE(tree.DeleteItem(b2));
  HTREEITEM deleted = b2;

  for (HTREEITEM bad : {foreign, forged, deleted}) {
    EXPECT_FALSE(tree.IsItem(bad));
    EXPECT_EQ(tree.GetItemText(bad), "");
    EXPECT_FALSE(tree.SetItemText(bad, "x"));
    EXPECT_EQ(tree.GetParentItem(bad), nullptr);
    EXPECT_EQ(tree.GetChildItem(bad), nullptr);
    EXPECT_EQ(tree.GetNextSiblingItem(bad), nullptr);
    EXPECT_EQ(tree.InsertItem("child", bad), nullptr);
    // The parent is valid here and only the item to insert after is bad. The insertion is refused,
    // not turned into an append.
    EXPECT_EQ(tree.InsertItem("after", root, bad), nullptr);
    EXPECT_FALSE(tree.SelectItem(bad));
    EXPECT_FALSE(tree.Expand(bad, TVE_EXPAND));
    EXPECT_FALSE(tree.DeleteItem(bad));
    EXPECT_FALSE(tree.SetItemData(bad, 1));
    TVITEM item{};
    item.hItem = bad;
    item.mask = TVIF_TEXT;
    EXPECT_FALSE(tree.GetItem(&item));
  }
  // The other tree's item came through the deletions and changes tried on it above.
  EXPECT_EQ(other.GetItemText(foreign), "elsewhere");
  // Deleting a subtree takes the selection with it.
  ASSERT_TRUE(tree.SelectItem(b1));
  ASSERT_TRUE(tree.DeleteItem(bodies));
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
  EXPECT_FALSE(tree.IsItem(b1));
  // Five items less Body 2, then less Bodies and Body 1, leaves Part and Faces. It also shows that
  // none of the refused insertions added an item.
  EXPECT_EQ(tree.GetCount(), 2u);
  EXPECT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(tree.GetRootItem(), nullptr);
}


// Rows of a tree 80 wide and 48 high (three rows): Part (Bodies (B1, B2), Faces), Sketch, with
// 16-pixel icons, state icons and Faces checked.
class TreeRows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 1));
    // At the default height of 16 pixels, 48 make exactly three rows, which the scroll limits and
    // pages in these tests rely on.
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 80, 48), &host, IDC_TREE));
    images.Create(16, 16, ILC_COLOR32, 2, 1);
    states.Create(16, 16, ILC_COLOR32, 2, 1);
    tree.SetImageList(&images, TVSIL_NORMAL);
    tree.SetImageList(&states, TVSIL_STATE);
    part = tree.InsertItem("Part");
    bodies = tree.InsertItem("Bodies", part);
    b1 = tree.InsertItem("B1", bodies);
    b2 = tree.InsertItem("B2", bodies);
    faces = tree.InsertItem("Faces", part);
    sketch = tree.InsertItem("Sketch");
    // The check gives Faces a state icon, so its icon and label start 16 pixels further right than
    // those of Bodies at the same depth.
    tree.SetCheck(faces);
    tree.Expand(part, TVE_EXPAND);
  }
  // Lets the tables name items by text, since handles exist only at run time. The texts must stay
  // unique, as the first match is returned.
  HTREEITEM Named(const char* name) const {
    for (HTREEITEM h : tree.AllItems())
      if (tree.GetItemText(h) == name) return h;
    return nullptr;
  }
  CTreeHost host;
  CTreeCtrl tree;
  CImageList images, states;
  HTREEITEM part{}, bodies{}, b1{}, b2{}, faces{}, sketch{};
};

TEST_F(TreeRows, PointsOverExpandedAndCollapsedTreesScrolledAndNot) {
  struct Case {
    bool expanded;
    // The tree limits what is asked for: four shown rows on a page of three allow position 0 or 1,
    // and a collapsed tree allows only 0.
    int v, h;  // scroll positions asked for
    CPoint point;
    const char* item;  // null: no item
    UINT flags;
  };
  const Case cases[] = {
      // Expanded, not scrolled: Part (button 0-19, icon 19-35, label 35-67), Bodies (button
      // 19-38, icon 38-54, label 54-100), Faces (state 38-54, icon 54-70, label 70-109).
      {true, 0, 0, {5, 8}, "Part", TVHT_ONITEMBUTTON},
      {true, 0, 0, {20, 8}, "Part", TVHT_ONITEMICON},
      {true, 0, 0, {40, 8}, "Part", TVHT_ONITEMLABEL},
      {true, 0, 0, {70, 8}, "Part", TVHT_ONITEMRIGHT},
      {true, 0, 0, {10, 24}, "Bodies", TVHT_ONITEMINDENT},
      {true, 0, 0, {25, 24}, "Bodies", TVHT_ONITEMBUTTON},
      {true, 0, 0, {60, 24}, "Bodies", TVHT_ONITEMLABEL},
      {true, 0, 0, {30, 40}, "Faces", TVHT_ONITEMINDENT},
      {true, 0, 0, {40, 40}, "Faces", TVHT_ONITEMSTATEICON},
      {true, 0, 0, {60, 40}, "Faces", TVHT_ONITEMICON},
      {true, 0, 0, {75, 40}, "Faces", TVHT_ONITEMLABEL},
      {true, 0, 0, {85, 8}, nullptr, TVHT_NOWHERE},
      // One row down: Bodies, Faces, Sketch.
      {true, 1, 0, {25, 8}, "Bodies", TVHT_ONITEMBUTTON},
      {true, 1, 0, {45, 24}, "Faces", TVHT_ONITEMSTATEICON},
      {true, 1, 0, {40, 40}, "Sketch", TVHT_ONITEMLABEL},
      {true, 1, 0, {5, 40}, "Sketch", TVHT_ONITEMINDENT},
      // The last page cannot be passed: two rows down stops at one.
      {true, 2, 0, {25, 8}, "Bodies", TVHT_ONITEMBUTTON},
      // And 10 pixels to the right.
      {true, 1, 10, {5, 8}, "Bodies", TVHT_ONITEMINDENT},
      {true, 1, 10, {10, 8}, "Bodies", TVHT_ONITEMBUTTON},
      {true, 1, 10, {30, 8}, "Bodies", TVHT_ONITEMICON},
      {true, 1, 10, {30, 24}, "Faces", TVHT_ONITEMSTATEICON},
      {true, 1, 10, {50, 24}, "Faces", TVHT_ONITEMICON},
      {true, 1, 10, {65, 24}, "Faces", TVHT_ONITEMLABEL},
      {true, 1, 10, {20, 40}, "Sketch", TVHT_ONITEMICON},
      {true, 1, 10, {75, 40}, "Sketch", TVHT_ONITEMRIGHT},
      // Collapsed: Part and Sketch fit, nothing scrolls, below them is nowhere.
      {false, 0, 0, {5, 8}, "Part", TVHT_ONITEMBUTTON},
      {false, 0, 0, {40, 24}, "Sketch", TVHT_ONITEMLABEL},
      {false, 0, 0, {40, 40}, nullptr, TVHT_NOWHERE},
      {false, 1, 10, {40, 8}, "Part", TVHT_ONITEMLABEL},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.expanded ? "expanded" : "collapsed") + " v" + std::to_string(c.v) + " h" +
                             std::to_string(c.h) + " at " + std::to_string(c.point.x) + "," + std::to_string(c.point.y);
    // Expanding comes before scrolling because the number of shown rows sets the scroll range.
    // Both positions are set for each case, so none is inherited from the case before.
    tree.Expand(part, c.expanded ? TVE_EXPAND : TVE_COLLAPSE);
    tree.SetScrollPos(SB_VERT, c.v);
    tree.SetScrollPos(SB_HORZ, c.h);
    UINT flags = 0;
    // A point is matched after adding the scroll offset. With v 1 and h 10, (30, 24) lies in shown
    // row 1 + 1 = 2, Faces, at x 40, inside its state icon from 38 to 54.
    HTREEITEM hit = tree.HitTest(c.point, &flags);
    EXPECT_EQ(hit, c.item ? Named(c.item) : nullptr) << what;
    EXPECT_EQ(flags, c.flags) << what;
    // The overload taking a structure must give the same item and flags as the one taking a point.
    TVHITTESTINFO info{c.point, 0, nullptr};
    EXPECT_EQ(tree.HitTest(&info), hit) << what;
    EXPECT_EQ(info.flags, flags) << what;
    if (hit) {
      // The row GetItemRect answers holds the point; the label only when the point is on it.
      CRect row, label;
      ASSERT_TRUE(tree.GetItemRect(hit, &row, FALSE)) << what;
      ASSERT_TRUE(tree.GetItemRect(hit, &label, TRUE)) << what;
      EXPECT_TRUE(row.PtInRect(c.point)) << what;
      // Checked in both directions: the label rectangle holds the point exactly when the hit test
      // reports the label.
      EXPECT_EQ(label.PtInRect(c.point), c.flags == TVHT_ONITEMLABEL) << what;
      // Position 2 is cut to 1, so any v from 1 up puts Bodies first while Part is expanded.
      EXPECT_EQ(tree.GetFirstVisibleItem(), Named(c.v >= 1 && c.expanded ? "Bodies" : "Part")) << what;
    }
  }
}

TEST_F(TreeRows, ScrollingFirstVisibleItemAndTheVisibleWalk) {
  EXPECT_EQ(tree.GetVisibleCount(), 3u);
  EXPECT_EQ(tree.GetItemHeight(), 16);
  EXPECT_EQ(tree.GetIndent(), 19u);
  // Part, Bodies, Faces, Sketch: one position past the first page.
  EXPECT_EQ(tree.GetScrollLimit(SB_VERT), 1);
  // The widest shown row sets the range: 109 less the window width of 80.
  EXPECT_EQ(tree.GetScrollLimit(SB_HORZ), 29) << "Faces' label ends at 109";
  EXPECT_EQ(tree.GetNextVisibleItem(part), bodies);
  EXPECT_EQ(tree.GetNextVisibleItem(bodies), faces) << "Bodies is collapsed";
  EXPECT_EQ(tree.GetPrevVisibleItem(sketch), faces);
  EXPECT_EQ(tree.GetLastVisibleItem(), sketch);
  EXPECT_EQ(tree.GetNextVisibleItem(b1), nullptr) << "a hidden item has no visible neighbours";

  // With this code Select scrolls and does not select. The caret is still null at the end of the
  // test.
  EXPECT_TRUE(tree.Select(bodies, TVGN_FIRSTVISIBLE));
  EXPECT_EQ(tree.GetFirstVisibleItem(), bodies);
  EXPECT_EQ(tree.GetScrollPos(SB_VERT), 1);
  CRect row;
  ASSERT_TRUE(tree.GetItemRect(part, &row, FALSE));
  EXPECT_EQ(row, CRect(0, -16, 80, 0)) << "scrolled out above";
  EXPECT_FALSE(tree.Select(b1, TVGN_FIRSTVISIBLE)) << "hidden under a collapsed item";
  // An item under a collapsed parent has no rectangle, unlike one that is merely scrolled out of
  // sight.
  EXPECT_FALSE(tree.GetItemRect(b1, &row, FALSE));

  // The scroll bar moves the rows as a user moves it.
  EXPECT_TRUE(tree.UserScroll(SB_VERT, SB_LINEUP));
  EXPECT_EQ(tree.GetFirstVisibleItem(), part);
  EXPECT_TRUE(tree.UserScroll(SB_VERT, SB_BOTTOM));
  EXPECT_EQ(tree.GetFirstVisibleItem(), bodies);
  EXPECT_TRUE(tree.UserScroll(SB_HORZ, SB_LINERIGHT));
  // One step to the right moves 7 pixels.
  EXPECT_EQ(tree.GetScrollPos(SB_HORZ), 7);

  // EnsureVisible opens Bodies and scrolls B2 (row 3 of Part, Bodies, B1, B2, Faces, Sketch)
  // to the last row of the page.
  tree.SetScrollPos(SB_VERT, 0);
  // With Bodies open, B2 is row 3. Making it the last of three rows puts row 3 - 2 = 1, Bodies,
  // first and the top of B2 at 2 * 16 = 32.
  EXPECT_TRUE(tree.EnsureVisible(b2));
  EXPECT_TRUE(tree.GetItemState(bodies, TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_EQ(tree.GetFirstVisibleItem(), bodies);
  ASSERT_TRUE(tree.GetItemRect(b2, &row, FALSE));
  EXPECT_EQ(row.top, 32);
  EXPECT_TRUE(tree.EnsureVisible(part));
  EXPECT_EQ(tree.GetFirstVisibleItem(), part);

  // Item height and indent move every row.
  tree.SetScrollPos(SB_HORZ, 0);
  // Returns the height it replaces. The horizontal position was reset just before, as the 7 pixels
  // scrolled earlier would shift the label checked below.
  EXPECT_EQ(tree.SetItemHeight(20), 16);
  tree.SetIndent(10);
  CRect label;
  ASSERT_TRUE(tree.GetItemRect(faces, &label, TRUE));
  // At depth 1 two indents of 10 come before the state icon, then 16 + 16 for the two icons and 39
  // for the label. Four rows of 20 above put the top at 80.
  EXPECT_EQ(label, CRect(20 + 32, 80, 20 + 32 + 39, 100)) << "row 4 at depth 1, after state icon and icon";
  // Only whole rows count: 48 / 20 gives 2.
  EXPECT_EQ(tree.GetVisibleCount(), 2u);
  // -1 brings back the default height and again returns the one before, 20.
  EXPECT_EQ(tree.SetItemHeight(-1), 20);
  EXPECT_EQ(tree.GetItemHeight(), CTreeCtrl::kDefaultItemHeight);

  // TVIS_SELECTED stands on several items; the caret is the tree's own selection.
  EXPECT_TRUE(tree.SetItemState(b1, TVIS_SELECTED, TVIS_SELECTED));
  EXPECT_TRUE(tree.SetItemState(faces, TVIS_SELECTED, TVIS_SELECTED));
  EXPECT_EQ(tree.GetItemState(b1, TVIS_SELECTED), TVIS_SELECTED);
  EXPECT_EQ(tree.GetItemState(faces, TVIS_SELECTED), TVIS_SELECTED);
  // Setting the state bit on two items never moved the caret, and nothing else in this test
  // selected an item.
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
}

TEST_F(TreeRows, LayoutMessagesAnswerAsTheCalls) {
  const HWND h = tree.GetSafeHwnd();
  RECT rect{};
  // TVM_GETITEMRECT reads the item handle from the start of the same rectangle it then fills with
  // the answer. The handle must be written before each such call.
  std::memcpy(&rect, &faces, sizeof faces);
  ASSERT_EQ(::SendMessage(h, TVM_GETITEMRECT, TRUE, LPARAM(&rect)), TRUE);
  CRect label;
  tree.GetItemRect(faces, &label, TRUE);
  EXPECT_EQ(CRect(rect), label);
  // One pixel inside the label's corner, so the hit test has to find the label just measured.
  TVHITTESTINFO info{{label.left + 1, label.top + 1}, 0, nullptr};
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(::SendMessage(h, TVM_HITTEST, 0, LPARAM(&info))), faces);
  EXPECT_EQ(info.flags, TVHT_ONITEMLABEL);
  // B1 is hidden under the collapsed Bodies until this message, which has to open the parent as
  // the direct call does.
  EXPECT_EQ(::SendMessage(h, TVM_ENSUREVISIBLE, 0, LPARAM(b1)), TRUE);
  EXPECT_EQ(tree.GetParentItem(b1), bodies);
  EXPECT_TRUE(tree.GetItemState(bodies, TVIS_EXPANDED) & TVIS_EXPANDED);
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

// A parent that draws odd-numbered images grey and asks for item notifications only when told.
class DrawingHost : public CWnd {
 public:
  // Decides the answer to the prepaint stage. Without CDRF_NOTIFYITEMDRAW the tree sends no item
  // stage, and itemPaints stands still.
  bool askItems = true;
  int prePaints = 0, itemPaints = 0;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(lParam);
    // Only the common header may be read before this check, since other notifications have a
    // different structure behind it.
    if (draw->nmcd.hdr.code != NM_CUSTOMDRAW) return CWnd::OnNotify(wParam, lParam, result);
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
      ++prePaints;
      *result = askItems ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
    } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      ++itemPaints;
      // Writing clrText in the structure hands the colour back to the tree. Items with data 7 turn
      // grey unless they are selected, so the highlight colours survive.
      if (draw->nmcd.lItemlParam == 7 && !(draw->nmcd.uItemState & CDIS_SELECTED)) draw->clrText = RGB(128, 128, 128);
      *result = CDRF_DODEFAULT;
    }
    return TRUE;
  }
};

TEST(TreeDrawing, TheParentsCustomDrawingChoosesTheColours) {
  DrawingHost host;
  ASSERT_TRUE(host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 1));
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 150), &host, 2));
  HTREEITEM root = tree.InsertItem("Results");
  HTREEITEM a = tree.InsertItem("A", root);
  HTREEITEM b = tree.InsertItem("B", root);
  HTREEITEM hidden = tree.InsertItem("C", b);  // below a collapsed item: not painted
  // Both items carry 7, which leaves the selected state as the one reason for them to be drawn
  // differently.
  tree.SetItemData(a, 7);
  tree.SetItemData(b, 7);
  tree.Expand(root, TVE_EXPAND);
  tree.SetItemState(b, TVIS_SELECTED, TVIS_SELECTED);
  // The colour before is returned, and -1 means that none had been set.
  EXPECT_EQ(tree.SetBkColor(RGB(227, 230, 234)), COLORREF(-1));
  struct Want {
    HTREEITEM item;
    COLORREF text, back;
    bool changed;
  };
  // In drawing order. b expects changed to be false because the parent leaves a selected item's
  // colours alone.
  const Want wants[] = {{root, GetSysColor(COLOR_WINDOWTEXT), RGB(227, 230, 234), false},
                        {a, RGB(128, 128, 128), RGB(227, 230, 234), true},
                        {b, GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT), false}};
  auto drawn = tree.PaintColours();
  // Stops the test on a wrong count, as the loop uses the same index for both lists. Three rows
  // are painted, as C lies under a collapsed item.
  ASSERT_EQ(drawn.size(), std::size(wants));
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].item, wants[i].item) << i;
    EXPECT_EQ(drawn[i].text, wants[i].text) << i;
    EXPECT_EQ(drawn[i].background, wants[i].back) << i;
    EXPECT_EQ(drawn[i].changed, wants[i].changed) << i;
    EXPECT_NE(drawn[i].item, hidden);
  }
  EXPECT_EQ(host.prePaints, 1);
  EXPECT_EQ(host.itemPaints, 3);
  // Without CDRF_NOTIFYITEMDRAW no item is asked; a disabled tree asks nothing and draws grey.
  host.askItems = false;
  // The parent is still asked once for the whole tree, bringing prePaints to 2, but not for items.
  // A therefore falls back to the window text colour.
  drawn = tree.PaintColours();
  EXPECT_EQ(host.itemPaints, 3);
  EXPECT_EQ(drawn[1].text, GetSysColor(COLOR_WINDOWTEXT));
  tree.EnableWindow(FALSE);
  drawn = tree.PaintColours();
  // Still 2, so the disabled tree did not ask the parent at all. The grey text covers the selected
  // item as well.
  EXPECT_EQ(host.prePaints, 2);
  for (const auto& d : drawn) EXPECT_EQ(d.text, GetSysColor(COLOR_GRAYTEXT));
  host.DestroyWindow();
}

}  // namespace
}  // namespace halvory::test
