// Report lists: the layout of rows and cells, and owner-drawn lists measured and drawn by
// their owner.
#include "platform/mfc/CListCtrl.h"

#include <gtest/gtest.h>

#include "platform/mfc/CDialog.h"
#include "platform/mfc/tests/TestResources.h"

namespace {

constexpr int IDC_DETAILS = 77;

// What DrawItem was told, and the cells the owner drew.
struct DrawnRow {
  UINT itemID;
  UINT action;
  UINT state;
  CRect bounds;
  DWORD_PTR data;
};

// An owner-drawn details list as the tools write them: the row is filled, each cell's text
// is drawn into the cell GetSubItemRect answers, right-aligned where the column says so.
class CDetailsList : public CListCtrl {
 public:
  std::vector<DrawnRow> rows;
  int measured = 0;
  UINT measureHeight = 0;  // the answer; 0 keeps the proposal

  void DrawItem(LPDRAWITEMSTRUCT item) override {
    rows.push_back({item->itemID, item->itemAction, item->itemState, item->rcItem, item->itemData});
    CDC* dc = CDC::FromHandle(item->hDC);
    const int index = int(item->itemID);
    dc->FillSolidRect(item->rcItem, (item->itemState & ODS_SELECTED) ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW));
    LVCOLUMN column{};
    column.mask = LVCF_FMT;
    for (int c = 0; GetColumn(c, &column); ++c) {
      CRect cell;
      GetSubItemRect(index, c, LVIR_LABEL, cell);
      const CString text = GetItemText(index, c);
      if (column.fmt & LVCFMT_RIGHT) cell.left = cell.right - dc->GetTextExtent(text).cx;
      dc->DrawText(text, &cell, DT_SINGLELINE | DT_NOPREFIX);
    }
    if (item->itemState & ODS_FOCUS) dc->DrawFocusRect(&item->rcItem);
  }

 protected:
  void MeasureItem(LPMEASUREITEMSTRUCT item) {
    ++measured;
    EXPECT_EQ(item->CtlType, ODT_LISTVIEW);
    EXPECT_EQ(item->itemHeight, 16u) << "the default height is proposed";
    if (measureHeight) item->itemHeight = measureHeight;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDetailsList, CListCtrl)
  ON_WM_MEASUREITEM_REFLECT()
END_MESSAGE_MAP()

// A parent that answers the measuring itself (for lists that leave it to their owner).
class CListHost : public CWnd {
 public:
  int measured = 0;
  UINT lastCtlId = 0;

 protected:
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item) {
    ++measured;
    lastCtlId = UINT(id);
    item->itemHeight = 24;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListHost, CWnd)
  ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

// A dialog whose template asks for an owner-drawn list, subclassed in OnInitDialog.
class CDetailsDlg : public CDialog {
 public:
  CDetailsDlg() : CDialog(310) {}
  CDetailsList m_list;
  void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_DETAILS, m_list); }
};

}  // namespace

namespace halvory::test {
namespace {

using halvory::platform::DrawCall;

class OwnerDrawnList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 1));
    // 240 wide (the columns take 270), 100 high: a header of 20, then four rows of 20.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 240, 100), &host, IDC_DETAILS));
    list.measureHeight = 20;
    list.InsertColumn(0, "Parameter", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "Document 1", LVCFMT_RIGHT, 80);
    list.InsertColumn(2, "Document 2", LVCFMT_LEFT, 90);
    const char* const texts[][3] = {{"Depth", "10 mm", "12 mm"}, {"Angle", "90", "45"}, {"Colour", "", ""}};
    for (int i = 0; i < 3; ++i) {
      list.InsertItem(i, texts[i][0]);
      list.SetItemText(i, 1, texts[i][1]);
      list.SetItemText(i, 2, texts[i][2]);
      list.SetItemData(i, DWORD_PTR(100 + i));
    }
    bitmap.CreateCompatibleBitmap(nullptr, 300, 100);
    dc.SelectObject(&bitmap);
    dc.RecordInto(&calls);
  }
  // The cells of row `index`, left to right, as the columns place them.
  static std::vector<CRect> Cells(int index) {
    const int top = 20 + 20 * index;
    return {CRect(0, top, 100, top + 20), CRect(100, top, 180, top + 20), CRect(180, top, 270, top + 20)};
  }
  std::vector<DrawCall> TextCalls() const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls)
      if (c.what == "DrawText") out.push_back(c);
    return out;
  }
  CListHost host;
  CDetailsList list;
  CBitmap bitmap;
  CDC dc;
  std::vector<DrawCall> calls;
};

TEST_F(OwnerDrawnList, EachRowIsDrawnIntoTheCellsItsLayoutAnswers) {
  list.PaintItems(&dc);
  list.PaintItems(&dc);
  EXPECT_EQ(list.measured, 1) << "the row height is asked once";
  EXPECT_EQ(host.measured, 0) << "the list answered it itself";
  EXPECT_EQ(list.GetRowHeight(), 20);
  ASSERT_EQ(list.rows.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    const DrawnRow& row = list.rows[std::size_t(i)];
    EXPECT_EQ(row.itemID, UINT(i));
    EXPECT_EQ(row.action, ODA_DRAWENTIRE);
    EXPECT_EQ(row.data, DWORD_PTR(100 + i));
    EXPECT_EQ(row.state, 0u);
    CRect bounds;
    ASSERT_TRUE(list.GetItemRect(i, &bounds, LVIR_BOUNDS));
    EXPECT_EQ(row.bounds, bounds);
    EXPECT_EQ(bounds, CRect(0, 20 + 20 * i, 270, 40 + 20 * i));
    for (int c = 0; c < 3; ++c) {
      CRect cell;
      ASSERT_TRUE(list.GetSubItemRect(i, c, c == 0 ? LVIR_LABEL : LVIR_BOUNDS, cell));
      EXPECT_EQ(cell, Cells(i)[std::size_t(c)]) << "row " << i << " column " << c;
    }
  }
  // Three texts per row, each in its cell; the right-aligned column ends at the cell's edge.
  const std::vector<DrawCall> texts = TextCalls();
  ASSERT_EQ(texts.size(), 18u);
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) {
      const DrawCall& t = texts[std::size_t(3 * i + c)];
      const CRect cell = Cells(i)[std::size_t(c)];
      EXPECT_EQ(t.text, list.GetItemText(i, c));
      EXPECT_EQ(t.rect.right, cell.right);
      EXPECT_EQ(t.rect.left, c == 1 ? cell.right - 7 * t.text.GetLength() : cell.left) << t.text.str();
      EXPECT_EQ(t.rect.top, cell.top);
    }
}

TEST_F(OwnerDrawnList, SelectedAndFocusedRowsAndAFocusChange) {
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  list.SetItemState(2, LVIS_FOCUSED, LVIS_FOCUSED);
  list.PaintInto(&dc);
  list.SendMessage(WM_PAINT);
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(list.rows[1].state, UINT(ODS_SELECTED));
  EXPECT_EQ(list.rows[2].state, 0u) << "the focused row shows no focus while the list lacks it";
  // Row 0 is a fill and three texts; row 1's fill follows.
  ASSERT_GT(calls.size(), 4u);
  EXPECT_EQ(calls[4].what, "FillSolidRect");
  EXPECT_EQ(calls[4].color, GetSysColor(COLOR_HIGHLIGHT)) << "the selected row's fill";

  // Gaining the focus draws the focused row again, with its focus.
  list.rows.clear();
  list.SetFocus();
  ASSERT_EQ(list.rows.size(), 1u);
  EXPECT_EQ(list.rows[0].itemID, 2u);
  EXPECT_EQ(list.rows[0].action, ODA_FOCUS);
  EXPECT_EQ(list.rows[0].state, UINT(ODS_FOCUS));
  // Losing it draws the row once more, without.
  list.rows.clear();
  host.SetFocus();
  ASSERT_EQ(list.rows.size(), 1u);
  EXPECT_EQ(list.rows[0].itemID, 2u);
  EXPECT_EQ(list.rows[0].state, 0u);
  // RedrawItems draws the rows it names at once; rows out of range are left out.
  list.rows.clear();
  EXPECT_TRUE(list.RedrawItems(1, 9));
  ASSERT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(list.rows[0].itemID, 1u);
  EXPECT_EQ(list.rows[0].state, UINT(ODS_SELECTED));
  list.PaintInto(nullptr);
}

// Up and down move the one selected, focused row; the ends stay; other keys move nothing.
TEST_F(OwnerDrawnList, UpAndDownMoveTheSelectedRow) {
  struct Step {
    UINT key;
    int selected;
  };
  const Step steps[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {VK_DOWN, 2}, {VK_DOWN, 2}, {VK_UP, 1},
                        {VK_LEFT, 1}, {VK_UP, 0},   {VK_UP, 0}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_TRUE(list.UserPressKey(steps[i].key));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), steps[i].selected);
    EXPECT_EQ(list.GetNextItem(steps[i].selected, LVNI_SELECTED), -1);  // one row only
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), steps[i].selected);
  }
}

TEST_F(OwnerDrawnList, PaintingCoversTheRowsInViewAndFollowsTheScrollBars) {
  for (int i = 3; i < 8; ++i) list.InsertItem(i, "More");
  EXPECT_EQ(list.GetCountPerPage(), 4);
  list.PaintItems(&dc);
  EXPECT_EQ(list.rows.size(), 4u) << "rows 0 to 3 fill the client below the header";

  // Two rows down, 30 pixels to the right.
  EXPECT_TRUE(list.Scroll(CSize(30, 40)));
  EXPECT_EQ(list.GetTopIndex(), 2);
  EXPECT_EQ(list.GetScrollPos(SB_HORZ), 30);
  CRect bounds, cell;
  ASSERT_TRUE(list.GetItemRect(2, &bounds, LVIR_BOUNDS));
  EXPECT_EQ(bounds, CRect(-30, 20, 240, 40));
  ASSERT_TRUE(list.GetSubItemRect(3, 2, LVIR_BOUNDS, cell));
  EXPECT_EQ(cell, CRect(150, 40, 240, 60));
  ASSERT_TRUE(list.GetItemRect(0, &bounds, LVIR_BOUNDS));
  EXPECT_EQ(bounds.top, -20) << "rows above the top index lie above the header";
  list.rows.clear();
  list.PaintItems(&dc);
  ASSERT_EQ(list.rows.size(), 4u);
  EXPECT_EQ(list.rows.front().itemID, 2u);
  EXPECT_EQ(list.rows.back().itemID, 5u);

  // The scroll range ends with the last page: 8 rows, 4 per page.
  list.SetScrollPos(SB_VERT, 99);
  EXPECT_EQ(list.GetTopIndex(), 4);
  EXPECT_TRUE(list.EnsureVisible(0, FALSE));
  EXPECT_EQ(list.GetTopIndex(), 0);
  EXPECT_TRUE(list.EnsureVisible(6, FALSE));
  EXPECT_EQ(list.GetTopIndex(), 3);
  EXPECT_FALSE(list.EnsureVisible(8, FALSE));
}

TEST_F(OwnerDrawnList, RowPartsWithImagesAndTheirRefusals) {
  CImageList small, state;
  small.Create(16, 16, ILC_COLOR32, 1, 1);
  state.Create(12, 16, ILC_COLOR32, 1, 1);
  list.SetImageList(&small, LVSIL_SMALL);
  list.SetExtendedStyle(LVS_EX_SUBITEMIMAGES);
  struct Case {
    int item, sub, area;
    CRect expected;
  };
  const Case cases[] = {
      {1, 0, LVIR_BOUNDS, CRect(0, 40, 270, 60)},   // sub-item 0: the whole row, as the system answers
      {1, 0, LVIR_ICON, CRect(0, 40, 16, 60)},
      {1, 0, LVIR_LABEL, CRect(16, 40, 100, 60)},
      {1, 1, LVIR_BOUNDS, CRect(100, 40, 180, 60)},
      {1, 1, LVIR_ICON, CRect(100, 40, 116, 60)},
      {1, 2, LVIR_LABEL, CRect(196, 40, 270, 60)},
  };
  for (const Case& c : cases) {
    CRect r;
    ASSERT_TRUE(list.GetSubItemRect(c.item, c.sub, c.area, r)) << c.sub << "/" << c.area;
    EXPECT_EQ(r, c.expected) << c.sub << "/" << c.area;
  }
  // A state image list puts the state icon before the icon.
  list.SetImageList(&state, LVSIL_STATE);
  CRect icon, selectBounds;
  ASSERT_TRUE(list.GetItemRect(0, &icon, LVIR_ICON));
  EXPECT_EQ(icon, CRect(12, 20, 28, 40));
  ASSERT_TRUE(list.GetItemRect(0, &selectBounds, LVIR_SELECTBOUNDS));
  EXPECT_EQ(selectBounds, CRect(12, 20, 100, 40));
  CRect r;
  EXPECT_FALSE(list.GetItemRect(3, &r, LVIR_BOUNDS));
  EXPECT_FALSE(list.GetSubItemRect(0, 3, LVIR_BOUNDS, r));
  EXPECT_FALSE(list.GetSubItemRect(-1, 1, LVIR_BOUNDS, r));
  LVCOLUMN column{};
  column.mask = LVCF_FMT | LVCF_WIDTH;
  ASSERT_TRUE(list.GetColumn(1, &column));
  EXPECT_EQ(column.fmt, LVCFMT_RIGHT);
  EXPECT_EQ(column.cx, 80);
  EXPECT_FALSE(list.GetColumn(3, &column));
  list.SetImageList(nullptr, LVSIL_SMALL);
  list.SetImageList(nullptr, LVSIL_STATE);
}

// Sub-items keep images of their own beside the item's; a sub-item without one answers -1, a
// column that does not exist takes none.
TEST_F(OwnerDrawnList, SubItemsKeepImagesOfTheirOwn) {
  list.SetItemImage(1, 4);
  LVITEM set{};
  set.mask = LVIF_IMAGE;
  set.iItem = 1;
  set.iSubItem = 2;
  set.iImage = 7;
  ASSERT_TRUE(list.SetItem(&set));
  set.iSubItem = 3;
  EXPECT_FALSE(list.SetItem(&set));
  struct Case {
    int item, sub, image;
  } cases[] = {{1, 0, 4}, {1, 1, -1}, {1, 2, 7}, {0, 2, -1}, {1, 5, -1}};
  for (const Case& c : cases) {
    LVITEM get{};
    get.mask = LVIF_IMAGE;
    get.iItem = c.item;
    get.iSubItem = c.sub;
    get.iImage = 99;
    ASSERT_TRUE(list.GetItem(&get));
    EXPECT_EQ(get.iImage, c.image) << c.item << "/" << c.sub;
  }
  EXPECT_EQ(list.GetItemImage(1), 4);
}

TEST(OwnerDrawnListOfATemplate, TheSubclassingClassMeasuresAndAPlainListAsksItsParent) {
  CurrentResources resources(R"({"dialogs": {"310": {"caption": "Details", "controls": [
      {"id": 77, "kind": "listview", "rect": [0, 0, 300, 100], "style": ["ownerdrawfixed", "showselalways"]}]}}})");
  CDetailsDlg dlg;
  ASSERT_TRUE(dlg.Create(310));
  EXPECT_TRUE(dlg.m_list.GetStyle() & LVS_OWNERDRAWFIXED);
  EXPECT_TRUE(dlg.m_list.GetStyle() & LVS_SHOWSELALWAYS);
  dlg.m_list.measureHeight = 30;
  dlg.m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 50);
  dlg.m_list.InsertItem(0, "a");
  CRect row;
  ASSERT_TRUE(dlg.m_list.GetItemRect(0, &row, LVIR_BOUNDS));
  EXPECT_EQ(row, CRect(0, 20, 50, 50));
  EXPECT_EQ(dlg.m_list.measured, 1);
  dlg.DestroyWindow();

  // A list without a measuring class of its own is measured by its parent.
  CListHost host;
  ASSERT_TRUE(host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 1));
  CListCtrl plain;
  ASSERT_TRUE(plain.Create(WS_CHILD | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER, CRect(0, 0, 100, 100), &host, 91));
  plain.InsertColumn(0, "Name", LVCFMT_LEFT, 50);
  plain.InsertItem(0, "a");
  plain.InsertItem(1, "b");
  ASSERT_TRUE(plain.GetItemRect(1, &row, LVIR_BOUNDS));
  EXPECT_EQ(row, CRect(0, 24, 50, 48));
  EXPECT_EQ(host.measured, 1);
  EXPECT_EQ(host.lastCtlId, 91u);
  // A list that is not owner-drawn asks nobody.
  CListCtrl report;
  ASSERT_TRUE(report.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 100, 100), &host, 92));
  EXPECT_EQ(report.GetRowHeight(), 16);
  EXPECT_EQ(host.measured, 1);
}

}  // namespace
}  // namespace halvory::test
