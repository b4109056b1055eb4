// The result tree's selection as a user makes it: clicks with and without Ctrl and Shift,
// Shift+arrow keys, selection rectangles (with Escape), the context menu's state. Written for
// any bench that holds a MyTreeCtrl working with its host; the controls' own recording host
// runs them here, and a window implementing the host reruns them on itself:
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(MyWindow, ResultTreeCases, ::testing::Types<MyBench>);
//
// A bench is a ::testing::Test with SetUp and TearDown and:
//   MyTreeCtrl& Tree();            the tree, visible, in a visible top-level window
//   void Fill(int results);        ResetTree and `results` unchecked results (item data = position),
//                                  the results' feature list holding as many entries, the
//                                  results' document active
//   int ChangeReports();           how many selection changes the host was told of (status 4)
// Include this header in one source file of a test program.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "controls/MyTreeCtrl.h"
#include "platform/mfc/Afx.h"

namespace halvory::test {

template <class Bench>
class ResultTreeCases : public Bench {
 protected:
  HTREEITEM Result(int n) {
    HTREEITEM item = this->Tree().GetChildItem(this->Tree().GetRootItem());
    for (int i = 0; item && i < n; ++i) item = this->Tree().GetNextSiblingItem(item);
    return item;
  }
  // The middle of a result's label, in the tree's client coordinates.
  CPoint LabelPoint(int n) {
    CRect r;
    EXPECT_TRUE(this->Tree().GetItemRect(Result(n), &r, TRUE));
    return r.CenterPoint();
  }
  // A point of a result's row right of its label (on the row, not on the item).
  CPoint RightOfLabel(int n) {
    CRect r;
    EXPECT_TRUE(this->Tree().GetItemRect(Result(n), &r, TRUE));
    return CPoint(r.right + 20, r.CenterPoint().y);
  }
  CPoint Screen(CPoint client) {
    CPoint p = client;
    CRect r(p, CSize(0, 0));
    this->Tree().ClientToScreen(&r);
    return r.TopLeft();
  }
  void Press(UINT message, CPoint client, WPARAM flags = 0) {
    this->Tree().SendMessage(message, flags, MAKELPARAM(WORD(client.x), WORD(client.y)));
  }
  void Click(int n, WPARAM flags = 0) { Press(WM_LBUTTONDOWN, LabelPoint(n), flags | MK_LBUTTON); }
  void Key(UINT vk, LPARAM flags) { this->Tree().SendMessage(WM_KEYDOWN, vk, flags); }
  // Positions of the selected results.
  std::vector<int> Selected() {
    std::vector<int> positions;
    int n = 0;
    for (HTREEITEM item = Result(0); item; item = this->Tree().GetNextSiblingItem(item), ++n)
      if (this->Tree().IsItemSelected(item)) positions.push_back(n);
    return positions;
  }
  void Drain() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  void TearDown() override {
    Drain();
    platform::ResetSystemSettings();
    Bench::TearDown();
  }
};

TYPED_TEST_SUITE_P(ResultTreeCases);

TYPED_TEST_P(ResultTreeCases, CtrlClickTogglesOneResultAndKeepsTheOthers) {
  this->Fill(5);
  this->Click(1);
  this->Click(3, MK_CONTROL);
  this->Click(4, MK_CONTROL);
  EXPECT_EQ(this->Selected(), (std::vector<int>{1, 3, 4}));
  // Result 3 is selected but not the caret: Ctrl-click unselects it alone.
  ASSERT_NE(this->Tree().GetSelectedItem(), this->Result(3));
  this->Click(3, MK_CONTROL);
  EXPECT_EQ(this->Selected(), (std::vector<int>{1, 4}));
  // Ctrl-click on the caret unselects it too.
  this->Click(3, MK_CONTROL);
  EXPECT_EQ(this->Tree().GetSelectedItem(), this->Result(3));
  this->Click(3, MK_CONTROL);
  EXPECT_EQ(this->Selected(), (std::vector<int>{1, 4}));
  EXPECT_EQ(this->Tree().GetAnchor(), nullptr);
}

TYPED_TEST_P(ResultTreeCases, ShiftClickSelectsFromTheAnchor) {
  this->Fill(8);
  struct Case {
    int first, second;
    std::vector<int> selected;
  };
  const Case cases[] = {{2, 5, {2, 3, 4, 5}}, {5, 2, {2, 3, 4, 5}}, {3, 4, {3, 4}}, {0, 7, {0, 1, 2, 3, 4, 5, 6, 7}}};
  for (const Case& c : cases) {
    this->Click(6);  // something outside the range is selected before
    this->Click(c.first);
    this->Click(c.second, MK_SHIFT);
    EXPECT_EQ(this->Selected(), c.selected) << c.first << "->" << c.second;
    EXPECT_EQ(this->Tree().GetAnchor(), this->Result(c.first));
    EXPECT_FALSE(this->Tree().IsItemSelected(this->Tree().GetRootItem()));
    // A second Shift-click keeps the anchor.
    this->Click(c.first == 0 ? 1 : 0, MK_SHIFT);
    EXPECT_EQ(this->Tree().GetAnchor(), this->Result(c.first));
  }
}

TYPED_TEST_P(ResultTreeCases, ShiftClickWithoutCaretSelectsTheItemAlone) {
  this->Fill(6);
  ASSERT_EQ(this->Tree().GetSelectedItem(), nullptr);
  this->Click(2, MK_SHIFT);
  EXPECT_EQ(this->Selected(), (std::vector<int>{2}));
  this->Click(4, MK_SHIFT);
  EXPECT_EQ(this->Selected(), (std::vector<int>{2, 3, 4}));
}

TYPED_TEST_P(ResultTreeCases, ShiftArrowsExtendAndShrinkTheRange) {
  this->Fill(8);
  this->Click(2);
  {
    platform::ScopedKeyDown shift(VK_SHIFT);
    for (int i = 0; i < 3; ++i) this->Key(VK_DOWN, platform::KeyStrokeFlags(VK_DOWN, true));
    EXPECT_EQ(this->Selected(), (std::vector<int>{2, 3, 4, 5}));
    this->Key(VK_UP, platform::KeyStrokeFlags(VK_UP, true));
    EXPECT_EQ(this->Selected(), (std::vector<int>{2, 3, 4}));
  }
  // A plain caret move ends the range: the new caret alone stays selected.
  this->Key(VK_DOWN, platform::KeyStrokeFlags(VK_DOWN, true));
  EXPECT_EQ(this->Selected(), (std::vector<int>{5}));
  EXPECT_EQ(this->Tree().GetAnchor(), nullptr);
}

TYPED_TEST_P(ResultTreeCases, KeysWithScanCodeBitsAndNavigationKeys) {
  this->Fill(6);
  this->Click(3);
  const int before = this->ChangeReports();
  // A key that is no navigation key, whose scan code carries the bits, goes to the tree alone.
  this->Key('A', LPARAM(1) | (LPARAM(0x1E) << 16));
  EXPECT_EQ(this->ChangeReports(), before);
  // Page Up's scan code (0x49) carries one of them; as a navigation key it still selects.
  this->Key(VK_PRIOR, LPARAM(1) | (LPARAM(0x49) << 16));
  EXPECT_NE(this->Tree().GetSelectedItem(), this->Result(3));
  EXPECT_GT(this->ChangeReports(), before);
  EXPECT_EQ(this->Selected().size(), this->Tree().GetSelectedItem() == this->Tree().GetRootItem() ? 0u : 1u);
}

TYPED_TEST_P(ResultTreeCases, ClickingTheOnlySelectedResultReportsNothing) {
  this->Fill(4);
  this->Click(2);
  const int reports = this->ChangeReports();
  EXPECT_GT(reports, 0);
  this->Click(2);
  EXPECT_EQ(this->ChangeReports(), reports);
  EXPECT_EQ(this->Selected(), (std::vector<int>{2}));
  this->Click(1);
  EXPECT_GT(this->ChangeReports(), reports);
}

TYPED_TEST_P(ResultTreeCases, RightClickSelectsOnlyTheResultAndGreysMixedChecks) {
  this->Fill(5);
  this->Tree().SetCheckAt(1, true);
  this->Click(0);
  this->Click(1, MK_CONTROL);
  // On an unselected result the menu first makes it the only selection.
  this->Tree().ShowContextMenu(this->Screen(this->LabelPoint(3)));
  EXPECT_EQ(this->Selected(), (std::vector<int>{3}));
  EXPECT_EQ(this->Tree().GetContextMenu().GetMenuState(MyTreeCtrl::kCheckCommand, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_TRUE(this->Tree().GetMarkFlag());
  // Checked and unchecked results selected together: the command is grey.
  this->Click(0);
  this->Click(1, MK_CONTROL);
  this->Tree().ShowContextMenu(this->Screen(this->LabelPoint(1)));
  EXPECT_EQ(this->Selected(), (std::vector<int>{0, 1}));
  EXPECT_NE(this->Tree().GetContextMenu().GetMenuState(MyTreeCtrl::kCheckCommand, MF_BYCOMMAND) & MF_GRAYED, 0u);
  // Only checked ones: the command unchecks.
  this->Click(1);
  this->Tree().ShowContextMenu(this->Screen(this->LabelPoint(1)));
  EXPECT_EQ(this->Tree().GetContextMenu().GetMenuState(MyTreeCtrl::kCheckCommand, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_FALSE(this->Tree().GetMarkFlag());
}

TYPED_TEST_P(ResultTreeCases, DraggingSelectsTheRowsTheRectangleMeets) {
  this->Fill(8);
  this->Click(7);
  platform::QueueMouse(WM_MOUSEMOVE, this->Screen(this->LabelPoint(1)), MK_LBUTTON);
  platform::QueueMouse(WM_LBUTTONUP, this->Screen(this->LabelPoint(1)));
  this->Press(WM_LBUTTONDOWN, this->RightOfLabel(4), MK_LBUTTON);
  EXPECT_EQ(this->Selected(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(this->Tree().IsInNotify());

  // With Shift the rectangle adds to what was selected.
  this->Click(7);
  platform::QueueMouse(WM_MOUSEMOVE, this->Screen(this->LabelPoint(1)), MK_LBUTTON);
  platform::QueueMouse(WM_LBUTTONUP, this->Screen(this->LabelPoint(1)));
  this->Press(WM_LBUTTONDOWN, this->RightOfLabel(2), MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(this->Selected(), (std::vector<int>{1, 2, 7}));

  // A press in empty space without a drag selects nothing.
  platform::QueueMouse(WM_LBUTTONUP, this->Screen(this->RightOfLabel(5)));
  this->Press(WM_LBUTTONDOWN, this->RightOfLabel(5), MK_LBUTTON);
  EXPECT_TRUE(this->Selected().empty());
}

TYPED_TEST_P(ResultTreeCases, EscapeWhileDraggingLeavesNothingSelected) {
  this->Fill(6);
  this->Click(0);
  this->Click(5, MK_CONTROL);
  platform::QueueMouse(WM_MOUSEMOVE, this->Screen(this->LabelPoint(1)), MK_LBUTTON);
  platform::QueueKey(VK_ESCAPE, this->Tree().GetSafeHwnd());
  platform::QueueMouse(WM_MOUSEMOVE, this->Screen(this->LabelPoint(4)), MK_LBUTTON);
  this->Press(WM_LBUTTONDOWN, this->RightOfLabel(3), MK_LBUTTON);
  EXPECT_TRUE(this->Selected().empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

REGISTER_TYPED_TEST_SUITE_P(ResultTreeCases, CtrlClickTogglesOneResultAndKeepsTheOthers,
                            ShiftClickSelectsFromTheAnchor, ShiftClickWithoutCaretSelectsTheItemAlone,
                            ShiftArrowsExtendAndShrinkTheRange,
                            KeysWithScanCodeBitsAndNavigationKeys, ClickingTheOnlySelectedResultReportsNothing,
                            RightClickSelectsOnlyTheResultAndGreysMixedChecks,
                            DraggingSelectsTheRowsTheRectangleMeets, EscapeWhileDraggingLeavesNothingSelected);

}  // namespace halvory::test
