// Combo box heights: the selection field and the list's items, set, read and measured by the
// owner of an owner-drawn combo box.
#include <gtest/gtest.h>

#include "platform/mfc/Controls.h"

namespace {

// An owner-drawn combo box that measures its items as a check combo box does: the field and
// every item one line of its font plus 2, item 1 taller.
class CMeasuredCombo : public CComboBox {
 public:
  std::vector<MEASUREITEMSTRUCT> asked;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override {
    asked.push_back(*item);
    item->itemHeight = item->itemID == 1 ? 30 : 18;
  }
};

}  // namespace

namespace halvory::test {
namespace {

class ComboHeights : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(panel.Create(nullptr, "panel", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0)); }
  CWnd panel;
};

TEST_F(ComboHeights, HeightsSetAndReadByCallAndByMessage) {
  struct Case {
    DWORD style;
    int index;
    int set;       // 0: read only
    int answer;    // of the set
    int read;      // GetItemHeight(index) afterwards
    int fieldRead; // GetItemHeight(-1) afterwards
  };
  const Case cases[] = {
      {CBS_DROPDOWNLIST, -1, 0, 0, CComboBox::kDefaultFieldHeight, CComboBox::kDefaultFieldHeight},
      {CBS_DROPDOWNLIST, 0, 0, 0, CComboBox::kDefaultItemHeight, CComboBox::kDefaultFieldHeight},
      {CBS_DROPDOWNLIST, -1, 24, 0, 24, 24},
      {CBS_DROPDOWNLIST, 0, 20, 0, 20, CComboBox::kDefaultFieldHeight},
      // Without variable heights every index names the list's one height.
      {CBS_DROPDOWNLIST, 2, 21, 0, 21, CComboBox::kDefaultFieldHeight},
      {CBS_DROPDOWNLIST, 0, 256, CB_ERR, CComboBox::kDefaultItemHeight, CComboBox::kDefaultFieldHeight},
      {CBS_DROPDOWNLIST, 0, -1, CB_ERR, CComboBox::kDefaultItemHeight, CComboBox::kDefaultFieldHeight},
      {CBS_DROPDOWNLIST, -2, 20, CB_ERR, CB_ERR, CComboBox::kDefaultFieldHeight},
      // Variable heights: each existing item its own; others are refused.
      {CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE, 1, 25, 0, 25, 18},
      {CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE, 3, 25, CB_ERR, CB_ERR, 18},
      {CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE, -1, 12, 0, 12, 12},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string what = "case " + std::to_string(n++);
    CMeasuredCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | c.style, CRect(0, 0, 100, 20), &panel, UINT(100 + n)));
    for (const char* text : {"Fillets", "Chamfers", "Holes"}) combo.AddString(text);
    if (c.set) {
      EXPECT_EQ(combo.SetItemHeight(c.index, UINT(c.set)), c.answer) << what;
      // The message answers the same and changes nothing more.
      EXPECT_EQ(combo.SendMessage(CB_SETITEMHEIGHT, WPARAM(c.index), LPARAM(c.set)), c.answer) << what;
    }
    EXPECT_EQ(combo.GetItemHeight(c.index), c.read) << what;
    EXPECT_EQ(int(combo.SendMessage(CB_GETITEMHEIGHT, WPARAM(c.index))), c.read) << what;
    EXPECT_EQ(combo.GetItemHeight(-1), c.fieldRead) << what;
  }
}

TEST_F(ComboHeights, OwnerDrawnComboBoxesMeasureTheirItems) {
  // Variable: the field and each item when a height is first needed, later items when added.
  CMeasuredCombo variable;
  ASSERT_TRUE(variable.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE, CRect(0, 0, 120, 20), &panel, 1087));
  EXPECT_EQ(variable.AddString("All"), 0);
  ASSERT_EQ(variable.asked.size(), 2u) << "the field, then item 0";
  EXPECT_EQ(variable.asked[0].itemID, UINT(-1));
  EXPECT_EQ(variable.asked[0].CtlType, ODT_COMBOBOX);
  EXPECT_EQ(variable.asked[0].CtlID, 1087u);
  EXPECT_EQ(variable.asked[0].itemWidth, 120u);
  EXPECT_EQ(variable.asked[0].itemHeight, UINT(CComboBox::kDefaultFieldHeight)) << "the proposal";
  EXPECT_EQ(variable.asked[1].itemID, 0u);
  variable.AddString("Fillets");
  variable.InsertString(0, "None");
  ASSERT_EQ(variable.asked.size(), 4u);
  EXPECT_EQ(variable.asked[2].itemID, 1u);
  EXPECT_EQ(variable.asked[3].itemID, 0u);
  // "None" (18) went in before "All" (18) and "Fillets" (30 as item 1 when it was added).
  EXPECT_EQ(variable.GetItemHeight(0), 18);
  EXPECT_EQ(variable.GetItemHeight(1), 18);
  EXPECT_EQ(variable.GetItemHeight(2), 30);
  EXPECT_EQ(variable.GetItemHeight(-1), 18);
  variable.DeleteString(1);
  EXPECT_EQ(variable.GetItemHeight(1), 30);
  EXPECT_EQ(variable.GetItemHeight(2), CB_ERR);
  EXPECT_EQ(variable.asked.size(), 4u);

  // Fixed: the field and the items once.
  CMeasuredCombo fixed;
  ASSERT_TRUE(fixed.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CRect(0, 0, 80, 20), &panel, 1088));
  EXPECT_EQ(fixed.GetItemHeight(5), 18);
  fixed.AddString("a");
  fixed.AddString("b");
  ASSERT_EQ(fixed.asked.size(), 2u);
  EXPECT_EQ(fixed.asked[0].itemID, UINT(-1));
  EXPECT_EQ(fixed.asked[1].itemID, 0u);

  // A plain combo box asks nobody.
  CMeasuredCombo plain;
  ASSERT_TRUE(plain.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 80, 20), &panel, 1089));
  plain.AddString("a");
  EXPECT_EQ(plain.GetItemHeight(0), CComboBox::kDefaultItemHeight);
  EXPECT_TRUE(plain.asked.empty());
}

}  // namespace
}  // namespace halvory::test
