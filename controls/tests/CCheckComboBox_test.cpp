// The check combo box driven as a user drives it: dropping the list down, clicking entries
// and the select-all entry, the space key, the joined window text with the user's list
// separator, drawing and measuring.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "controls/CCheckComboBox.h"
#include "platform/mfc/Afx.h"

namespace halvory::test {
namespace {

// Plays the parent window and records the CBN_SELCHANGE notifications of control 42.
class Owner : public CWnd {
 public:
  std::vector<UINT> selChanges;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The low word is the control id and the high word the notification code. The value pushed
    // says whether lParam carried a window handle; the tests use the count.
    if (HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == 42) selChanges.push_back(UINT(lParam != 0));
    return CWnd::OnCommand(wParam, lParam);
  }
};

// Gives each test a combo box with three unchecked entries, of which entry 0 is the select-all
// entry.
class CheckComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner.Create(nullptr, "owner", WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
    // The size is in tenths of a point, so 80 is 8 points; the row height of 17 and the check box
    // width of 21 below depend on this font.
    ASSERT_TRUE(font.CreatePointFont(80, "Segoe UI"));
    // CreatedAsOwnerDrawnDropDownList expects Create to drop the style bits 0x4 and 0x8 passed
    // here.
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | 0x4 | 0x8, CRect(10, 10, 160, 30), &owner, 42));
    combo.SetFont(&font);
    for (const char* text : {"All", "Holes", "Fillets"}) combo.SetItemData(combo.AddString(text), 0);
    combo.m_nAllIndex = 0;
  }
  // The list separator is a setting shared by the whole process, so it is put back before the next
  // test runs.
  void TearDown() override { platform::ResetSystemSettings(); }
  CComboListBox* DropDown() {
    // A function that returns a value cannot use ASSERT_TRUE, so a failed drop-down is recorded
    // and the list is still returned.
    EXPECT_TRUE(combo.UserDropDown());
    return combo.GetDropList();
  }
  std::vector<bool> Checks() {
    std::vector<bool> checks;
    for (int i = 0; i < combo.GetCount(); ++i) checks.push_back(combo.GetCheck(i));
    return checks;
  }
  CString WindowText() {
    char buffer[64] = {};
    // 64 bytes hold the longest joined text here, the 19 characters of "All, Holes, Fillets" and
    // the terminator.
    combo.SendMessage(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
  Owner owner;
  CFont font;
  CCheckComboBox combo;
};

TEST_F(CheckComboTest, CreatedAsOwnerDrawnDropDownList) {
  const DWORD style = combo.GetStyle();
  // The two lowest bits hold one value, not two flags, so they are compared as a whole.
  EXPECT_EQ(style & 0x3, CBS_DROPDOWNLIST);
  EXPECT_NE(style & CBS_OWNERDRAWVARIABLE, 0u);
  EXPECT_NE(style & CBS_HASSTRINGS, 0u);
  EXPECT_EQ(style & 0xC & ~CBS_DROPDOWNLIST, 0u);
}

TEST_F(CheckComboTest, SelectAllEntryChecksEveryEntryAndFollowsThem) {
  CComboListBox* list = DropDown();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(CCheckComboBox::GetCurrent(), &combo);
  EXPECT_EQ(combo.GetListHandle(), list->GetSafeHwnd());
  struct Click {
    int entry;
    std::vector<bool> checks;
    const char* text;
  };
  // The rows build on one another. From all checked, clicking entry 2 clears it and entry 0, which
  // leaves Holes; clicking 2 again completes the set, so entry 0 is checked with it.
  const Click clicks[] = {
      {0, {true, true, true}, "All, Holes, Fillets"},
      {2, {false, true, false}, "Holes"},
      {2, {true, true, true}, "All, Holes, Fillets"},  // the last unchecked entry checks "All" too
      {1, {false, false, true}, "Fillets"},
      {0, {true, true, true}, "All, Holes, Fillets"},
      {0, {false, false, false}, ""},
  };
  int n = 0;
  for (const Click& c : clicks) {
    ASSERT_TRUE(list->UserSelect(c.entry)) << n;
    EXPECT_EQ(Checks(), c.checks) << n;
    EXPECT_EQ(WindowText(), CString(c.text)) << n;
    ++n;
  }
  // Every click told the owner; the list stayed open and the combo box selected nothing.
  EXPECT_EQ(owner.selChanges.size(), std::size(clicks));
  EXPECT_TRUE(combo.GetDroppedState());
  EXPECT_EQ(combo.GetCurSel(), -1);
  EXPECT_EQ(list->SendMessage(LB_GETCURSEL), -1);
}

TEST_F(CheckComboTest, SpaceTogglesTheListsCurrentEntry) {
  CComboListBox* list = DropDown();
  // Hovering makes entry 2 the list's current one, which is the entry the space key then acts on.
  ASSERT_TRUE(list->UserHover(2));
  ASSERT_TRUE(list->UserChar(' '));
  EXPECT_EQ(Checks(), (std::vector<bool>{false, false, true}));
  ASSERT_TRUE(list->UserChar(' '));
  EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
  // Another character is answered as handled but toggles nothing, so the owner has heard of two
  // changes, not three.
  ASSERT_TRUE(list->UserChar('x'));
  EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(owner.selChanges.size(), 2u);
}

TEST_F(CheckComboTest, WindowTextJoinsWithTheListSeparator) {
  struct Case {
    const char* separator;
    const char* text;
  };
  // The separator loses its trailing spaces and gets one space back: ";  " gives "; ", while " | "
  // keeps its leading space.
  const Case cases[] = {{",", "Holes, Fillets"}, {"", "Holes; Fillets"}, {";  ", "Holes; Fillets"},
                        {" | ", "Holes | Fillets"}};
  combo.SetCheck(1, true);
  combo.SetCheck(2, true);
  for (const Case& c : cases) {
    platform::SetListSeparator(c.separator);
    combo.SetCheck(1, true);  // marks the text stale
    EXPECT_EQ(WindowText(), CString(c.text)) << '"' << c.separator << '"';
  }
  platform::SetListSeparator(",");
  combo.SetCheck(1, true);
  EXPECT_EQ(combo.SendMessage(WM_GETTEXTLENGTH), LRESULT(std::strlen("Holes, Fillets")));
  // A short buffer takes what fits with its terminator; the answer is what was copied.
  char small[4] = {'?', '?', '?', '?'};
  EXPECT_EQ(combo.SendMessage(WM_GETTEXT, 4, reinterpret_cast<LPARAM>(small)), 3);
  EXPECT_STREQ(small, "Hol");
  // Room for zero characters, or a null buffer, copies nothing and answers 0.
  EXPECT_EQ(combo.SendMessage(WM_GETTEXT, 0, reinterpret_cast<LPARAM>(small)), 0);
  EXPECT_EQ(combo.SendMessage(WM_GETTEXT, 10, 0), 0);
  EXPECT_EQ(combo.SetCheck(7, true), CB_ERR);
}

TEST_F(CheckComboTest, DestroyedComboBoxIsForgotten) {
  DropDown();
  EXPECT_EQ(CCheckComboBox::GetCurrent(), &combo);
  combo.DestroyWindow();
  EXPECT_EQ(CCheckComboBox::GetCurrent(), nullptr);
  {
    // This one goes out of scope while still current and without a DestroyWindow call, so its
    // destruction alone has to clear what GetCurrent returns.
    CCheckComboBox other;
    ASSERT_TRUE(other.Create(WS_CHILD, CRect(0, 40, 100, 60), &owner, 43));
    other.AddString("x");
    ASSERT_TRUE(other.UserDropDown());
    EXPECT_EQ(CCheckComboBox::GetCurrent(), &other);
  }
  EXPECT_EQ(CCheckComboBox::GetCurrent(), nullptr);
}

TEST_F(CheckComboTest, MeasuresOneLineOfItsFontPlusTwo) {
  // The 8-point font is 15 pixels high, without external leading.
  EXPECT_EQ(combo.GetItemHeight(0), 17);
  EXPECT_EQ(combo.GetItemHeight(2), 17);
  // Index -1 asks for the closed field, which is as high as a list row.
  EXPECT_EQ(combo.GetItemHeight(-1), 17);
}

TEST_F(CheckComboTest, DrawsCheckBoxesAndTheJoinedTextInTheField) {
  combo.SetCheck(1, true);
  combo.SetCheck(2, true);
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(200, 20, 1, 32, nullptr));
  CDC dc;
  dc.SelectObject(&bitmap);
  dc.SelectObject(&font);
  std::vector<platform::DrawCall> calls;
  dc.RecordInto(&calls);
  DRAWITEMSTRUCT item{ODT_COMBOBOX, 42, 1, ODA_DRAWENTIRE, ODS_SELECTED | ODS_FOCUS, combo.GetSafeHwnd(),
                      dc.GetSafeHdc(), CRect(0, 0, 150, 17), 1};
  combo.DrawItem(&item);
  // The check box runs from 0 to the font height + 6, a pixel inside the row at top and bottom.
  const CRect box(0, 1, 15 + 6, 16);
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0].what, "FillSolidRect");
  EXPECT_EQ(calls[0].rect, box);
  EXPECT_EQ(calls[0].color, GetSysColor(COLOR_WINDOW));
  // Returns the first recorded call of that name, or null. The pointer goes into calls, so it is
  // no longer valid after clear() below and text has to be looked up again.
  auto find = [&](const char* what) {
    for (const auto& c : calls)
      if (c.what == what) return &c;
    return static_cast<const platform::DrawCall*>(nullptr);
  };
  const platform::DrawCall* text = find("DrawText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, CString(" Holes"));
  EXPECT_EQ(text->rect, CRect(box.right, 0, 150, 17));
  EXPECT_EQ(text->color, GetSysColor(COLOR_HIGHLIGHTTEXT));
  EXPECT_NE(find("DrawFocusRect"), nullptr);

  // The closed control's field: the joined text, no check box, not selected.
  calls.clear();
  // Item -1 stands for the field. It has no check box, so the fill runs from 0 to 150 instead of
  // stopping at 21.
  DRAWITEMSTRUCT field{ODT_COMBOBOX, 42, UINT(-1), ODA_DRAWENTIRE, 0, combo.GetSafeHwnd(),
                       dc.GetSafeHdc(), CRect(0, 0, 150, 17), 0};
  combo.DrawItem(&field);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].what, "FillSolidRect");
  EXPECT_EQ(calls[0].rect, CRect(0, 0, 150, 17));
  text = find("DrawText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, CString(" Holes, Fillets"));
  EXPECT_EQ(text->color, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(find("FrameRect"), nullptr);
  EXPECT_EQ(find("DrawFocusRect"), nullptr);
}

}  // namespace
}  // namespace halvory::test
