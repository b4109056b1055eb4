/*
 * Checks that moving the selected tree item up or down among its siblings keeps its whole subtree,
 * by comparing text snapshots of the tree taken before and after. The parameterised fixture builds
 * one fixed tree through the driver, finds an item by its path of texts, selects it and calls the
 * move. A move gives back the handle of the moved item, which later steps must use because the old
 * handles stop working. Two plain tests cover a missing selection and repeated moves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "treecontrol/tests/KetrovaTestSupport.h"

namespace halvory::test {
namespace {

// What a user sees of an item and its subtree, without handles:
// text[image/selected image, tag, B for bold, E for expanded](children).
std::string Describe(KetrovaDriver& k, LONGLONG item) {
  // Images, expansion and item state are read straight from the tree window; text, tag, bold and
  // navigation go through dispatch.
  CxTreeCtrl& tree = *k.Tree();
  HTREEITEM h = KetrovaDriver::H(item);
  int image = 0, selected = 0;
  tree.GetItemImage(h, image, selected);
  std::string s = k.Text(item) + "[" + std::to_string(image) + "/" + std::to_string(selected) + " t" +
                  std::to_string(k.Get(dispidTag, item).llVal);
  if (k.Get(dispidBold, item).ToBool()) s += " B";
  if (tree.GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED) s += " E";
  s += "]";
  std::string children;
  for (LONGLONG c = k.Item(dispidGetChild, item); c; c = k.Item(dispidGetNext, c))
    children += (children.empty() ? "" : " ") + Describe(k, c);
  if (!children.empty()) s += "(" + children + ")";
  return s;
}

// Walks the root items in sibling order, so a change of order at any level changes the string.
std::string DescribeTree(KetrovaDriver& k) {
  std::string s;
  for (LONGLONG r = k.Call(dispidGetRootItem).llVal; r; r = k.Item(dispidGetNext, r))
    s += (s.empty() ? "" : " ") + Describe(k, r);
  return s;
}

// Collects the handles of the item and all its descendants, so that old and new subtrees can be
// compared handle by handle.
std::set<LONGLONG> Handles(KetrovaDriver& k, LONGLONG item) {
  std::set<LONGLONG> out{item};
  for (LONGLONG c = k.Item(dispidGetChild, item); c; c = k.Item(dispidGetNext, c)) {
    std::set<LONGLONG> sub = Handles(k, c);
    out.insert(sub.begin(), sub.end());
  }
  return out;
}

const std::string kLongText = "C" + std::string(59, 'c');  // longer than the 48 a copy once kept
const std::string sA1 = "A1[3/4 t11]";
const std::string sA2 = "A2[5/6 t12 B](A2a[0/0 t13] A2b[0/0 t14])";
const std::string sA2Swapped = "A2[5/6 t12 B](A2b[0/0 t14] A2a[0/0 t13])";
const std::string sB = "B[0/0 t20]";
// Reads kLongText while statics are initialised, so it must stay below it.
const std::string sC = kLongText + "[7/7 t30]";
// Only the order of A's children varies between cases, so they are passed in while A's own state
// stays fixed.
std::string A(const std::string& children) { return "A[1/2 t10 B E](" + children + ")"; }

struct MoveCase {
  const char* name;
  std::vector<std::string> path;  // texts from a root down to the item to select
  DISPID move;
  bool stays;  // the item is already at the end it moves towards
  std::string expected;
};

// Starts each case from seven items: roots A, B and kLongText, with A1 and A2 under A, and A2a and
// A2b under A2. The distinct tags and images reveal an attribute that gets lost or swapped.
class KetrovaMove : public ::testing::TestWithParam<MoveCase> {
 protected:
  void SetUp() override {
    a = Add("A", 0, 1, 2, 10);
    Add("A1", a, 3, 4, 11);
    const LONGLONG a2 = Add("A2", a, 5, 6, 12);
    Add("A2a", a2, 0, 0, 13);
    Add("A2b", a2, 0, 0, 14);
    Add("B", 0, 0, 0, 20);
    Add(kLongText, 0, 7, 7, 30);
    k.Put(dispidBold, a, Variant::Bool(true));
    k.Put(dispidBold, a2, Variant::Bool(true));
    k.Tree()->SetItemState(KetrovaDriver::H(a), TVIS_EXPANDED, TVIS_EXPANDED);
  }
  LONGLONG Add(const std::string& text, LONGLONG parent, SHORT image, SHORT selected, LONGLONG tag) {
    LONGLONG item = k.Add(text, parent, image, selected);
    k.Put(dispidTag, item, Variant::Long64(tag));
    return item;
  }
  // Descends one sibling level per text and answers 0 as soon as a text is not found, or when the
  // path is empty. For {"A", "A2"} it searches the roots for A, then A's children for A2.
  LONGLONG Find(const std::vector<std::string>& path) {
    LONGLONG level = k.Call(dispidGetRootItem).llVal;
    LONGLONG found = 0;
    for (const std::string& text : path) {
      found = 0;
      for (LONGLONG i = level; i; i = k.Item(dispidGetNext, i))
        if (k.Text(i) == text) found = i;
      if (!found) return 0;
      level = k.Item(dispidGetChild, found);
    }
    return found;
  }
  KetrovaDriver k;
  LONGLONG a = 0;
};

TEST_P(KetrovaMove, MovesTheSelectedItemWithItsSubtree) {
  const MoveCase& c = GetParam();
  // Guards the starting point, so a later mismatch comes from the move and not from the setup.
  ASSERT_EQ(DescribeTree(k), A(sA1 + " " + sA2) + " " + sB + " " + sC);
  const LONGLONG item = Find(c.path);
  ASSERT_NE(item, 0);
  const std::string before = Describe(k, item);
  const std::set<LONGLONG> oldHandles = Handles(k, item);
  const LONG count = k.Count();
  k.Select(item);

  const LONGLONG moved = k.Call(c.move).llVal;
  EXPECT_EQ(DescribeTree(k), c.expected);
  EXPECT_EQ(k.Count(), count);
  // The event list is not cleared after setup, so this also covers the adds, property changes and
  // selection.
  EXPECT_TRUE(k.Events().empty());
  if (c.stays) {
    EXPECT_EQ(moved, item);
    EXPECT_EQ(k.Selected(), item);
    return;
  }
  ASSERT_NE(moved, 0);
  // Same text, images, tags, bold and expanded states as before, at every depth.
  EXPECT_EQ(Describe(k, moved), before);
  // Every moved item is a new item; the old handles are refused from now on.
  for (LONGLONG h : Handles(k, moved)) EXPECT_EQ(oldHandles.count(h), 0u);
  for (LONGLONG h : oldHandles) EXPECT_EQ(k.Text(h), "");
  // The control leaves the selection to its caller, who selects the returned item.
  EXPECT_EQ(k.Selected(), 0);
  k.Select(moved);
  EXPECT_EQ(k.Selected(), moved);
}

// The first field becomes the test name suffix, which GoogleTest requires to be unique and made of
// plain name characters.
INSTANTIATE_TEST_SUITE_P(
    Moves, KetrovaMove,
    ::testing::Values(
        MoveCase{"UpOnFirstStays", {"A"}, dispidMoveUp, true, A(sA1 + " " + sA2) + " " + sB + " " + sC},
        MoveCase{"DownOnLastStays", {kLongText}, dispidMoveDown, true, A(sA1 + " " + sA2) + " " + sB + " " + sC},
        MoveCase{"DownFirstWithSubtree", {"A"}, dispidMoveDown, false, sB + " " + A(sA1 + " " + sA2) + " " + sC},
        MoveCase{"UpSecondGoesFirst", {"B"}, dispidMoveUp, false, sB + " " + A(sA1 + " " + sA2) + " " + sC},
        MoveCase{"UpThird", {kLongText}, dispidMoveUp, false, A(sA1 + " " + sA2) + " " + sC + " " + sB},
        MoveCase{"DownSecond", {"B"}, dispidMoveDown, false, A(sA1 + " " + sA2) + " " + sC + " " + sB},
        MoveCase{"DownNested", {"A", "A1"}, dispidMoveDown, false, A(sA2 + " " + sA1) + " " + sB + " " + sC},
        MoveCase{"UpNestedToFirst", {"A", "A2"}, dispidMoveUp, false, A(sA2 + " " + sA1) + " " + sB + " " + sC},
        MoveCase{"UpDeepestLast", {"A", "A2", "A2b"}, dispidMoveUp, false, A(sA1 + " " + sA2Swapped) + " " + sB + " " + sC},
        MoveCase{"DownOnNestedLastStays", {"A", "A2", "A2b"}, dispidMoveDown, true,
                 A(sA1 + " " + sA2) + " " + sB + " " + sC}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(KetrovaMoveWithoutSelection, AnswersNothingAndChangesNothing) {
  KetrovaDriver k;
  k.Add("a");
  k.Add("b");
  EXPECT_EQ(k.Call(dispidMoveUp).llVal, 0);
  EXPECT_EQ(k.Call(dispidMoveDown).llVal, 0);
  EXPECT_EQ(k.Text(k.Call(dispidGetRootItem).llVal), "a");
}

// Three moves take r0 from first to last of four; the remaining two of the five hit the end and
// must return the same item, or the next Select would lose it.
TEST(KetrovaMoveRepeated, AnItemWalksToTheEndAndBack) {
  KetrovaDriver k;
  for (const char* t : {"r0", "r1", "r2", "r3"}) k.Add(t);
  LONGLONG item = k.Call(dispidGetRootItem).llVal;
  for (int i = 0; i < 5; ++i) {
    k.Select(item);
    item = k.Call(dispidMoveDown).llVal;
  }
  EXPECT_EQ(DescribeTree(k), "r1[0/0 t0] r2[0/0 t0] r3[0/0 t0] r0[0/0 t0]");
  for (int i = 0; i < 5; ++i) {
    k.Select(item);
    item = k.Call(dispidMoveUp).llVal;
  }
  EXPECT_EQ(DescribeTree(k), "r0[0/0 t0] r1[0/0 t0] r2[0/0 t0] r3[0/0 t0]");
}

}  // namespace
}  // namespace halvory::test
