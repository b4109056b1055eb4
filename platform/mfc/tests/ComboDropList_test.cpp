// The drop-down part of combo boxes (its own list window, its width, its mouse), the user's
// language and list separator, and window timers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/Afx.h"
#include "platform/mfc/WindowSubclass.h"

namespace halvory::test {
namespace {

// A panel that records the combo box notifications it gets.
class NotePanel : public CWnd {
 public:
  // Notification codes in order of arrival. The sender's id is not kept, so a test that needs an
  // exact list clears it just before the step.
  std::vector<UINT> codes;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    codes.push_back(HIWORD(wParam));
    return CWnd::OnCommand(wParam, lParam);
  }
};

// A combo box that records the colour requests it gets.
class ColourCombo : public CComboBox {
 public:
  // For WM_CTLCOLORLISTBOX lParam is the list's window handle, so each entry tells which window
  // asked. The message then goes to the base class, which supplies the brush.
  std::vector<HWND> colourFrom;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CTLCOLORLISTBOX) colourFrom.push_back(reinterpret_cast<HWND>(lParam));
    return CComboBox::WindowProc(message, wParam, lParam);
  }
};

// Gives each test a panel with a drop-down combo box 100 wide and three rows. The box has no
// sorting style, so the rows keep the order added: Fillets 0, Chamfers 1, Holes 2. The panel
// records the notifications and the combo box the colour requests.
class DropDown : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(panel.Create(nullptr, "panel", WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 110, 30), &panel, 77));
    for (const char* text : {"Fillets", "Chamfers", "Holes"}) combo.AddString(text);
  }
  NotePanel panel;
  ColourCombo combo;
};

TEST_F(DropDown, ListIsItsOwnWindowAskingForColoursAndChoosingOnRelease) {
  // No list exists until the first drop-down makes one.
  EXPECT_EQ(combo.GetDropList(), nullptr);
  ASSERT_TRUE(combo.UserDropDown());
  CComboListBox* list = combo.GetDropList();
  ASSERT_NE(list, nullptr);
  EXPECT_NE(list->GetSafeHwnd(), combo.GetSafeHwnd());
  EXPECT_EQ(list->GetClassName(), CString("ComboLBox"));
  EXPECT_TRUE(combo.GetDroppedState());
  ASSERT_EQ(combo.colourFrom.size(), 1u);
  EXPECT_EQ(combo.colourFrom[0], list->GetSafeHwnd());
  ASSERT_FALSE(panel.codes.empty());
  EXPECT_EQ(panel.codes.front(), CBN_DROPDOWN);

  // Rows follow the combo box's item heights; a point below the last row is no item.
  const int h = combo.GetItemHeight(0);
  // Rows are h high and start at 0: row 2 has its top at 2 * h, and h + 1 lies in row 1. The three
  // rows end at 3 * h, so that point is already outside.
  CRect r;
  ASSERT_TRUE(list->GetItemRect(2, &r));
  EXPECT_EQ(r.top, 2 * h);
  EXPECT_EQ(list->ItemFromPoint(CPoint(5, h + 1)), 1);
  EXPECT_EQ(list->ItemFromPoint(CPoint(5, 3 * h)), -1);

  // Hovering moves the list's own highlight; the combo box takes a choice when the button is
  // released.
  ASSERT_TRUE(list->UserHover(1));
  EXPECT_EQ(list->SendMessage(LB_GETCURSEL), 1);
  panel.codes.clear();
  ASSERT_TRUE(list->UserSelect(2));
  EXPECT_EQ(combo.GetCurSel(), 2);
  EXPECT_FALSE(combo.GetDroppedState());
  EXPECT_FALSE(list->IsWindowVisible());
  // The choice is announced before the list closes, so a handler of CBN_SELCHANGE runs ahead of
  // the one for CBN_CLOSEUP.
  EXPECT_EQ(panel.codes, (std::vector<UINT>{CBN_SELENDOK, CBN_SELCHANGE, CBN_CLOSEUP}));
  // A hidden list takes no clicks.
  EXPECT_FALSE(list->UserSelect(0));

  // The second drop-down reuses the list and asks for the colours again.
  ASSERT_TRUE(combo.UserDropDown());
  EXPECT_EQ(combo.GetDropList(), list);
  EXPECT_EQ(combo.colourFrom.size(), 2u);
  // The reopened list highlights the combo box's current choice, not the row hovered before.
  EXPECT_EQ(list->SendMessage(LB_GETCURSEL), 2);
}

TEST_F(DropDown, TypedCharactersAndSubclassesReachTheList) {
  ASSERT_TRUE(combo.UserDropDown());
  CComboListBox* list = combo.GetDropList();
  struct Seen {
    std::vector<UINT> messages;
  } seen;
  // Captures nothing, as it must to turn into the plain function pointer SetWindowSubclass takes;
  // the record travels through the reference data instead.
  auto proc = [](HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) -> LRESULT {
    reinterpret_cast<Seen*>(data)->messages.push_back(m);
    // Not calling DefSubclassProc withholds the release from the list. The press did get through,
    // so the list highlights row 1 while the combo box still has no choice (-1) and stays open.
    if (m == WM_LBUTTONUP) return 0;  // kept: the list stays open
    return DefSubclassProc(h, m, w, l);
  };
  ASSERT_TRUE(SetWindowSubclass(list->GetSafeHwnd(), proc, 1, reinterpret_cast<DWORD_PTR>(&seen)));
  ASSERT_TRUE(list->UserChar(' '));
  ASSERT_TRUE(list->UserSelect(1));
  EXPECT_EQ(seen.messages, (std::vector<UINT>{WM_CHAR, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_TRUE(combo.GetDroppedState());
  EXPECT_EQ(combo.GetCurSel(), -1);
  EXPECT_EQ(list->SendMessage(LB_GETCURSEL), 1);
  // The procedure and the id 1 together name the subclass. It has to go here: seen ends with this
  // function, while the list lives on with the fixture and would still call the procedure with a
  // dead pointer.
  RemoveWindowSubclass(list->GetSafeHwnd(), proc, 1);
}

TEST_F(DropDown, DroppedWidthIsAtLeastTheComboWidth) {
  struct Case {
    UINT set;
    int answer;
  };
  // The combo box is 100 wide, so 40 and 0 both answer 100, while 250 is kept. 0 comes after 250
  // to show that a smaller value replaces a larger one.
  for (const Case& c : {Case{40, 100}, Case{100, 100}, Case{250, 250}, Case{0, 100}}) {
    EXPECT_EQ(combo.SetDroppedWidth(c.set), c.answer) << c.set;
    EXPECT_EQ(combo.GetDroppedWidth(), c.answer) << c.set;
    EXPECT_EQ(combo.SendMessage(CB_GETDROPPEDWIDTH), c.answer) << c.set;
  }
  // Set by message this time and checked on the real list window, not just on the stored value.
  combo.SendMessage(CB_SETDROPPEDWIDTH, 180);
  ASSERT_TRUE(combo.UserDropDown());
  CRect r;
  combo.GetDropList()->GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 180);
}

TEST_F(DropDown, DisabledOrListlessComboBoxesDoNotDrop) {
  combo.EnableWindow(FALSE);
  EXPECT_FALSE(combo.UserDropDown());
  CComboBox simple;
  // Enabled, yet refused: a simple combo box has no drop-down part, so no list window is made
  // either.
  ASSERT_TRUE(simple.Create(WS_CHILD | 0x1 /* CBS_SIMPLE */, CRect(0, 40, 100, 60), &panel, 78));
  EXPECT_FALSE(simple.UserDropDown());
  EXPECT_EQ(simple.GetDropList(), nullptr);
}

TEST_F(DropDown, ListGoesWithTheComboBox) {
  ASSERT_TRUE(combo.UserDropDown());
  // The handle is copied while the combo box lives, because the pointer from GetDropList must not
  // be used once the box is destroyed.
  const HWND list = combo.GetDropList()->GetSafeHwnd();
  combo.DestroyWindow();
  EXPECT_FALSE(::IsWindow(list));
}

TEST(Locale, LanguageAndListSeparatorAsSet) {
  EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()), LANG_ENGLISH);
  char buffer[16] = {};
  // The length returned counts the terminator, so "," gives 2.
  EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SLIST, buffer, 16), 2);
  EXPECT_STREQ(buffer, ",");

  platform::SetUserDefaultLangID(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
  platform::SetListSeparator("; ");
  EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()), LANG_JAPANESE);
  // A size of 0 asks for the room needed: "; " takes two characters and a terminator, 3. A buffer
  // of 2 is therefore too small and gives 0, not a cut text.
  EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SLIST, nullptr, 0), 3);
  EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SLIST, buffer, 2), 0);  // does not fit
  EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SLIST, buffer, 16), 3);
  EXPECT_STREQ(buffer, "; ");
  platform::SetListSeparator("");
  EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SLIST, buffer, 16), 1);
  EXPECT_STREQ(buffer, "");
  // 0x0411 is Japanese with the default sublanguage, the very language set above, but naming a
  // locale outright is not the same as LOCALE_USER_DEFAULT and gives 0.
  EXPECT_EQ(GetLocaleInfo(0x0411, LOCALE_SLIST, buffer, 16), 0);

  // Language and separator belong to the whole process, so they are put back for the tests that
  // follow.
  platform::ResetSystemSettings();
  EXPECT_EQ(GetUserDefaultLangID(), MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT));
  EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SLIST, buffer, 16), 2);
}

class TickCounter : public CWnd {
 public:
  std::vector<UINT_PTR> ticks;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // wParam carries the timer's id, so the list shows which timer ticked and how often.
    if (message == WM_TIMER) ticks.push_back(UINT_PTR(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(Timers, TicksArePostedForLiveTimersOnly) {
  TickCounter a, b;
  ASSERT_TRUE(a.Create(nullptr, "a", WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
  ASSERT_TRUE(b.Create(nullptr, "b", WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
  EXPECT_EQ(SetTimer(a.GetSafeHwnd(), 7, 75, nullptr), 7u);
  EXPECT_EQ(SetTimer(b.GetSafeHwnd(), 3, 10, nullptr), 3u);
  // Neither an id of 0 nor a missing window gets a timer, and these two calls must not add to the
  // count of ticks below.
  EXPECT_EQ(SetTimer(a.GetSafeHwnd(), 0, 10, nullptr), 0u);
  EXPECT_EQ(SetTimer(nullptr, 1, 10, nullptr), 0u);
  EXPECT_EQ(platform::TimerElapse(a.GetSafeHwnd(), 7), 75u);

  // Each live timer gets one tick whatever its interval, so 75 and 10 both count. Ticks are
  // posted, not sent: the windows see nothing until the loop below takes them from the queue.
  EXPECT_EQ(platform::TickTimers(), 2);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  EXPECT_EQ(a.ticks, (std::vector<UINT_PTR>{7}));
  EXPECT_EQ(b.ticks, (std::vector<UINT_PTR>{3}));

  EXPECT_TRUE(KillTimer(a.GetSafeHwnd(), 7));
  EXPECT_FALSE(KillTimer(a.GetSafeHwnd(), 7));
  const HWND gone = b.GetSafeHwnd();
  EXPECT_TRUE(platform::IsTimerSet(gone, 3));
  b.DestroyWindow();
  // One timer was stopped by KillTimer, the other went with its window, so nothing is left to
  // tick.
  EXPECT_EQ(platform::TickTimers(), 0);
  EXPECT_FALSE(platform::IsTimerSet(gone, 3));
}

TEST(Keyboard, HeldKeysReadNegative) {
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
  {
    platform::ScopedKeyDown shift(VK_SHIFT);
    // GetKeyState sets the top bit of a signed 16-bit value for a held key, so it reads as less
    // than 0. The key is let go at the end of the block.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
  }
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
  // No scope releases this key; the reset has to.
  platform::SetKeyDown(VK_CONTROL, true);
  platform::ResetSystemSettings();
  EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
}

TEST(TreeKeys, CaretKeysMoveAmongVisibleItems) {
  CWnd panel;
  ASSERT_TRUE(panel.Create(nullptr, "panel", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 64), &panel, 5));
  HTREEITEM root = tree.InsertItem("root");
  std::vector<HTREEITEM> kids;
  for (const char* t : {"a", "b", "c", "d", "e", "f"}) kids.push_back(tree.InsertItem(t, root));
  // The caret keys skip children of a closed item, so the root must be open.
  tree.Expand(root, TVE_EXPAND);
  struct Case {
    UINT key;
    HTREEITEM expected;
  };
  // Four rows fit: a page moves three rows.
  const Case cases[] = {{VK_DOWN, root}, {VK_DOWN, kids[0]}, {VK_NEXT, kids[3]}, {VK_END, kids[5]},
                        {VK_DOWN, kids[5]}, {VK_UP, kids[4]}, {VK_PRIOR, kids[1]}, {VK_HOME, root},
                        {'A', root}};
  // Each key starts from the item the one before selected, so the order of the cases matters. Page
  // down goes from kids[0] to kids[3], page up from kids[4] to kids[1]; Down on the last item
  // stays there, and a letter key moves nothing.
  for (const Case& c : cases) {
    tree.SendMessage(WM_KEYDOWN, c.key, platform::KeyStrokeFlags(c.key, true));
    EXPECT_EQ(tree.GetSelectedItem(), c.expected) << c.key;
  }
  tree.SendMessage(WM_KEYDOWN, VK_END, 0);
  const HTREEITEM first = tree.GetFirstVisibleItem();
  // Root and children make rows 0 to 6. To show kids[5] in row 6 with four rows in view, the first
  // must be row 3, which is kids[2].
  EXPECT_EQ(first, kids[2]);  // scrolled into view
}

TEST(FrameControl, CheckBoxesFrameAndTick) {
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(20, 20, 1, 32, nullptr));
  CDC dc;
  dc.SelectObject(&bitmap);
  // A colour the control does not use, so a pixel that still has it was not drawn on.
  dc.FillSolidRect(CRect(0, 0, 20, 20), RGB(1, 2, 3));
  // Right and bottom are outside the box, so it covers 2 to 14. (2, 2) lies on the frame, (8, 8)
  // in the field and (16, 16) beyond the box.
  CRect box(2, 2, 15, 15);
  ASSERT_TRUE(DrawFrameControl(dc.GetSafeHdc(), &box, DFC_BUTTON, DFCS_BUTTONCHECK));
  EXPECT_EQ(dc.GetPixel(2, 2), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(dc.GetPixel(8, 8), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(dc.GetPixel(16, 16), RGB(1, 2, 3));
  ASSERT_TRUE(DrawFrameControl(dc.GetSafeHdc(), &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
  // Counts text-coloured pixels inside the frame, 3 to 13 each way. Asking for more than 4 proves
  // a mark without fixing its shape.
  int ticked = 0;
  for (int y = 3; y < 14; ++y)
    for (int x = 3; x < 14; ++x) ticked += dc.GetPixel(x, y) == GetSysColor(COLOR_WINDOWTEXT);
  EXPECT_GT(ticked, 4);
  // A type other than DFC_BUTTON and a null device context are both refused with FALSE.
  EXPECT_FALSE(DrawFrameControl(dc.GetSafeHdc(), &box, 3, DFCS_BUTTONCHECK));
  EXPECT_FALSE(DrawFrameControl(nullptr, &box, DFC_BUTTON, DFCS_BUTTONCHECK));
}

}  // namespace
}  // namespace halvory::test
