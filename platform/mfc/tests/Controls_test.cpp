/*
 * Drives each kind of control through a real parent window and compares what the control stores
 * with what the parent hears. User actions go in through UserClick, UserSelect and UserSetText;
 * the resulting commands, notifications and scroll messages arrive at the panel, which records
 * them for the test to read back. The panel can also answer a notification with a refusal, which
 * is how vetoed spin steps and tab changes are tested. The later tests cover tooltip texts taken
 * from string resources and the application object's nested wait cursor count.
 */
#include "platform/mfc/Controls.h"

#include <gtest/gtest.h>

#include "platform/mfc/CListCtrl.h"

namespace {

// A parent window recording the notifications its controls send.
class CPanel : public CWnd {
 public:
  std::vector<std::pair<int, UINT>> commands;  // (id, code)
  std::vector<UINT> notifies;
  int lastScrollPos = -1;
  UINT lastScrollCode = 0;
  CWnd* lastScrollBar = nullptr;
  // Answer given to UDN_DELTAPOS and TCN_SELCHANGING; nonzero vetoes the change. A test that sets
  // it must put it back to 0, or later spin steps and tab changes are refused too.
  LRESULT refuse = 0;
  int listChanges = 0;

  BOOL OnCommand(WPARAM w, LPARAM l) override {
    // WM_COMMAND packs the control id into the low word of w and the notification code into the
    // high word.
    commands.emplace_back(LOWORD(w), HIWORD(w));
    return CWnd::OnCommand(w, l);
  }
  BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* result) override {
    // Notification structures begin with an NMHDR, so the code can be read whichever control sent
    // the message.
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    notifies.push_back(hdr->code);
    if (hdr->code == LVN_ITEMCHANGED) ++listChanges;
    *result = (hdr->code == UDN_DELTAPOS || hdr->code == TCN_SELCHANGING) ? refuse : 0;
    return TRUE;
  }
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    // An ending TB_ENDTRACK keeps the code before it, so it cannot hide the TB_THUMBPOSITION a
    // test looks for.
    lastScrollCode = code == TB_ENDTRACK ? lastScrollCode : code;
    if (code == TB_THUMBPOSITION) lastScrollPos = int(pos);
    lastScrollBar = bar;
  }
  DECLARE_MESSAGE_MAP()
};

// OnHScroll is no override like the other two handlers; this map entry is what routes WM_HSCROLL
// to it.
BEGIN_MESSAGE_MAP(CPanel, CWnd)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

}  // namespace

namespace halvory::test {
namespace {

// googletest builds a new fixture for each test, so the recordings start empty. Controls are
// locals of the test body and are therefore destroyed before the panel.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(panel.Create(nullptr, "panel", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0)); }
  CPanel panel;
};

TEST_F(ControlsTest, RadioGroupsAndCheckBoxes) {
  CButton a, b, c, other, check;
  // WS_GROUP opens a group that runs up to the next control carrying it: 11, 12 and 13 form one
  // group, 14 begins another and 15 a third.
  a.Create("A", WS_CHILD | WS_GROUP | BS_AUTORADIOBUTTON, CRect(), &panel, 11);
  b.Create("B", WS_CHILD | BS_AUTORADIOBUTTON, CRect(), &panel, 12);
  c.Create("C", WS_CHILD | BS_AUTORADIOBUTTON, CRect(), &panel, 13);
  other.Create("X", WS_CHILD | WS_GROUP | BS_AUTORADIOBUTTON, CRect(), &panel, 14);
  check.Create("Check", WS_CHILD | WS_GROUP | BS_AUTOCHECKBOX, CRect(), &panel, 15);
  // Checking by program sends no command: id 14 is missing from the list compared at the end.
  other.SetCheck(BST_CHECKED);
  ASSERT_TRUE(a.UserClick());
  ASSERT_TRUE(c.UserClick());
  EXPECT_EQ(a.GetCheck(), 0);
  EXPECT_EQ(c.GetCheck(), 1);
  EXPECT_EQ(other.GetCheck(), 1);  // another group
  EXPECT_EQ(panel.GetCheckedRadioButton(11, 13), 13);
  EXPECT_TRUE(check.UserClick());
  EXPECT_EQ(panel.IsDlgButtonChecked(15), 1u);
  EXPECT_TRUE(check.UserClick());
  EXPECT_EQ(panel.IsDlgButtonChecked(15), 0u);
  // A disabled button refuses the click and stays silent, which is why 15 appears twice in the
  // list below and not three times.
  check.EnableWindow(FALSE);
  EXPECT_FALSE(check.UserClick());
  EXPECT_EQ(panel.commands, (std::vector<std::pair<int, UINT>>{{11, BN_CLICKED}, {13, BN_CLICKED}, {15, BN_CLICKED}, {15, BN_CLICKED}}));
}

TEST_F(ControlsTest, EditLimitsReadOnlyAndDialogItemNumbers) {
  CEdit edit;
  edit.Create(WS_CHILD, CRect(), &panel, 20);
  edit.SetLimitText(4);
  // Text over the limit is cut, not rejected: six characters go in, four stay, and the call still
  // succeeds.
  EXPECT_TRUE(edit.UserSetText("abcdef"));
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(text, "abcd");
  edit.SetReadOnly(TRUE);
  EXPECT_FALSE(edit.UserSetText("zz"));
  EXPECT_EQ(panel.commands.back(), (std::pair<int, UINT>{20, EN_CHANGE}));

  struct Case {
    const char* text;
    BOOL isSigned;
    UINT value;
    BOOL ok;
  };
  // Blanks around a number are accepted, but a trailing letter, an empty text, a minus sign in an
  // unsigned read or a value beyond 32 bits gives 0 and a failed flag. 4294967295 is the largest
  // value that still fits unsigned.
  const Case cases[] = {
      {"42", TRUE, 42, TRUE},        {" -7 ", TRUE, UINT(-7), TRUE}, {"-7", FALSE, 0, FALSE}, {"12x", TRUE, 0, FALSE},
      {"", TRUE, 0, FALSE},          {"99999999999", TRUE, 0, FALSE}, {"4294967295", FALSE, 4294967295u, TRUE},
  };
  for (const auto& c : cases) {
    // The edit is still read-only with a limit of 4, yet "4294967295" must come back with its ten
    // digits: both restrictions bind the user's input, not text set by the program.
    panel.SetDlgItemText(20, c.text);
    // -1 is neither TRUE nor FALSE, so a match proves that the call wrote the flag.
    BOOL ok = -1;
    EXPECT_EQ(panel.GetDlgItemInt(20, &ok, c.isSigned), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  BOOL ok = TRUE;
  EXPECT_EQ(panel.GetDlgItemInt(999, &ok), 0u);
  EXPECT_FALSE(ok);
}

TEST_F(ControlsTest, ComboAndListBoxes) {
  CComboBox combo;
  // CBS_SORT makes the indexes follow the sorted order, not the order of adding: Apple 0, banana
  // 1, pear 2.
  combo.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_SORT, CRect(), &panel, 30);
  combo.AddString("pear");
  combo.AddString("Apple");
  combo.AddString("banana");
  CString item;
  combo.GetLBText(0, item);
  EXPECT_EQ(item, "Apple");
  // The exact search ignores case; FindString below matches a prefix. A start of -1 searches from
  // the first item.
  EXPECT_EQ(combo.FindStringExact(-1, "BANANA"), 1);
  EXPECT_EQ(combo.FindString(-1, "pe"), 2);
  // An index past the end fails and leaves nothing selected.
  EXPECT_EQ(combo.SetCurSel(5), CB_ERR);
  EXPECT_EQ(combo.GetCurSel(), -1);
  EXPECT_EQ(combo.SelectString(-1, "ban"), 1);
  combo.SetItemData(1, 77);
  EXPECT_EQ(combo.GetItemData(1), DWORD_PTR(77));
  // CB_ERR doubles as the failure value here, so item data of -1 could not be told from an error.
  EXPECT_EQ(combo.GetItemData(9), DWORD_PTR(CB_ERR));
  combo.DeleteString(0);
  EXPECT_EQ(combo.GetCurSel(), 0);  // the selection moved with its item
  // After the deletion banana is 0 and pear 1, so 1 is the last valid index.
  EXPECT_TRUE(combo.UserSelect(1));
  EXPECT_FALSE(combo.UserSelect(7));
  EXPECT_EQ(panel.commands.back(), (std::pair<int, UINT>{30, CBN_SELCHANGE}));

  CListBox list;
  list.Create(WS_CHILD | LBS_MULTIPLESEL, CRect(), &panel, 31);
  for (const char* s : {"a", "b", "c", "d"}) list.AddString(s);
  list.SetSel(1);
  list.SetSel(3);
  int selected[4] = {};
  EXPECT_EQ(list.GetSelCount(), 2);
  // Returns how many indexes were written, in ascending order; the 4 is the room in the array.
  ASSERT_EQ(list.GetSelItems(4, selected), 2);
  EXPECT_EQ(selected[0], 1);
  EXPECT_EQ(selected[1], 3);
  EXPECT_EQ(list.SetSel(9), LB_ERR);
}

TEST_F(ControlsTest, SliderSpinProgressAndTabs) {
  CSliderCtrl slider;
  slider.Create(WS_CHILD, CRect(), &panel, 40);
  slider.SetRange(0, 50);
  slider.SetPos(80);
  EXPECT_EQ(slider.GetPos(), 50);
  EXPECT_TRUE(slider.UserSelect(20));
  EXPECT_EQ(panel.lastScrollPos, 20);
  EXPECT_EQ(panel.lastScrollCode, TB_THUMBPOSITION);
  // The handler receives the slider through a CScrollBar pointer, so the addresses are compared as
  // CWnd.
  EXPECT_EQ(panel.lastScrollBar, static_cast<CWnd*>(&slider));

  CEdit buddy;
  buddy.Create(WS_CHILD, CRect(), &panel, 41);
  CSpinButtonCtrl spin;
  spin.Create(WS_CHILD, CRect(), &panel, 42);
  // From here the spin button writes its position into the edit, which is where the "3" below
  // comes from.
  spin.SetBuddy(&buddy);
  spin.SetRange32(0, 3);
  spin.SetPos(2);
  EXPECT_TRUE(spin.UserSelect(1));
  EXPECT_TRUE(spin.UserSelect(1));  // clamped at the top
  EXPECT_EQ(spin.GetPos(), 3);
  CString text;
  buddy.GetWindowText(text);
  EXPECT_EQ(text, "3");
  panel.refuse = 1;
  // The user's step counts as made even when the parent vetoes it; what shows the veto is the
  // unchanged position.
  EXPECT_TRUE(spin.UserSelect(-1));
  EXPECT_EQ(spin.GetPos(), 3);  // the parent refused the step
  panel.refuse = 0;

  CProgressCtrl progress;
  progress.Create(WS_CHILD, CRect(), &panel, 43);
  progress.SetRange32(0, 20);
  progress.SetStep(8);
  // StepIt returns the position before the step: 0, then 8, leaving 16. The third step would reach
  // 24, beyond 20, and wraps to 0.
  EXPECT_EQ(progress.StepIt(), 0);
  EXPECT_EQ(progress.StepIt(), 8);
  EXPECT_EQ(progress.GetPos(), 16);
  progress.StepIt();
  EXPECT_EQ(progress.GetPos(), 0);  // past the end starts over
  // SetPos also returns the old position, but clamps 99 to 20 where StepIt would wrap.
  EXPECT_EQ(progress.SetPos(99), 0);
  EXPECT_EQ(progress.GetPos(), 20);

  CTabCtrl tabs;
  tabs.Create(WS_CHILD, CRect(), &panel, 44);
  tabs.InsertItem(0, "Faces");
  tabs.InsertItem(1, "Edges");
  // The first tab inserted becomes the current one without being selected.
  EXPECT_EQ(tabs.GetCurSel(), 0);
  panel.refuse = 1;
  EXPECT_TRUE(tabs.UserSelect(1));
  EXPECT_EQ(tabs.GetCurSel(), 0);
  panel.refuse = 0;
  EXPECT_TRUE(tabs.UserSelect(1));
  EXPECT_EQ(tabs.GetCurSel(), 1);
  EXPECT_EQ(tabs.GetItemText(1), "Edges");
  EXPECT_EQ(panel.notifies.back(), TCN_SELCHANGE);
}

TEST_F(ControlsTest, ListControlItemsSubItemsAndSelection) {
  CListCtrl list;
  list.Create(WS_CHILD | LVS_REPORT, CRect(), &panel, 50);
  list.InsertColumn(0, "Name", LVCFMT_LEFT, 80);
  list.InsertColumn(1, "Area");
  EXPECT_EQ(list.GetColumnCount(), 2);
  for (int i = 0; i < 4; ++i) {
    CString name;
    name.Format("Face%d", i);
    // The row index returned by InsertItem is the one to use for the texts and data that follow.
    int at = list.InsertItem(i, name);
    list.SetItemText(at, 1, "1.0");
    list.SetItemData(at, DWORD_PTR(100 + i));
  }
  EXPECT_FALSE(list.SetItemText(0, 2, "no column"));
  EXPECT_FALSE(list.SetItemText(9, 0, "no row"));
  EXPECT_EQ(list.GetItemText(2, 1), "1.0");
  EXPECT_EQ(list.GetItemText(2, 5), "");
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
  // Counted since the panel was created, so inserting rows and setting texts and data added no
  // item change; the two selections did.
  EXPECT_EQ(panel.listChanges, 2);
  std::vector<int> seen;
  // The loop has no step of its own: GetNextSelectedItem moves pos on and clears it after the last
  // selected row.
  for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;) seen.push_back(list.GetNextSelectedItem(pos));
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
  // A user's selection replaces the earlier one, so rows 1 and 3 are dropped.
  EXPECT_TRUE(list.UserSelect(0));
  EXPECT_EQ(list.GetSelectedCount(), 1u);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
  // The comparison receives the item data, not row numbers. With data 100 to 103, b - a sorts
  // descending and brings 103, "Face3", to the top.
  list.SortItems([](LPARAM a, LPARAM b, LPARAM) { return int(b - a); }, 0);
  EXPECT_EQ(list.GetItemText(0, 0), "Face3");
  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_EQ(list.GetItemCount(), 3);
}

}  // namespace
}  // namespace halvory::test

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/UserAgent.h"
#include "platform/mfc/tests/TestResources.h"

namespace halvory::test {
namespace {

TEST_F(ControlsTest, ToolTipsKeepTextsPerTool) {
  CurrentResources resources(R"({"strings": {"900": "Faces of the body"}})");
  CButton button;
  button.Create("b", WS_CHILD, CRect(), &panel, 60);
  CToolTipCtrl tips;
  ASSERT_TRUE(tips.Create(&panel));
  EXPECT_TRUE(tips.AddTool(&button, "Run the check"));
  // A number in place of a text is a string resource id. This tool is identified by its window
  // together with the id 1, the button by its window alone.
  EXPECT_TRUE(tips.AddTool(&panel, 900u, CRect(0, 0, 10, 10), 1));
  EXPECT_FALSE(tips.AddTool(&panel, 901u, nullptr, 2));  // missing string
  CString text;
  tips.GetText(text, &panel, 1);
  EXPECT_EQ(text, "Faces of the body");
  // Replaces the text of the existing tool, so the count stays at 2.
  tips.UpdateTipText("Run now", &button);
  tips.GetText(text, &button);
  EXPECT_EQ(text, "Run now");
  EXPECT_EQ(tips.GetToolCount(), 2);
  tips.DelTool(&button);
  EXPECT_EQ(tips.GetToolCount(), 1);
}

TEST(CWinApp, OneApplicationPerModuleWithAWaitCursorCount) {
  CWinApp app("Pellumo");
  EXPECT_EQ(AfxGetApp(), &app);
  EXPECT_STREQ(AfxGetAppName(), "Pellumo");
  {
    // Adds one to the count for the length of the block. The nested pair goes to 2 and back to 1,
    // and the destructor brings it to 0.
    CWaitCursor wait;
    EXPECT_TRUE(app.IsWaitCursorShown());
    app.DoWaitCursor(1);
    EXPECT_EQ(app.GetWaitCursorCount(), 2);
    app.DoWaitCursor(-1);
  }
  EXPECT_FALSE(app.IsWaitCursorShown());
  app.DoWaitCursor(-1);  // never below none
  EXPECT_EQ(app.GetWaitCursorCount(), 0);
  halvory::platform::SetAppName("");
}

}  // namespace
}  // namespace halvory::test
