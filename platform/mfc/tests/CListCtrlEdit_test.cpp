// What a report list does for its user: the header and its dividers, the column order, clicks
// with their notices and the label edit, scrolling and its own texts painted; window regions; a
// parent's children in order; a combo box's horizontal extent and a user's close-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/Afx.h"

namespace halvory::test {
namespace {

using platform::DrawCall;

constexpr int kListId = 41;

// A parent that records the list's notices and answers the label-edit ones as told.
class ListHost : public CWnd {
 public:
  struct Notice {
    UINT code;
    int item;
    int subItem;
    bool hasText;
    std::string text;
  };
  std::vector<Notice> notices;
  LRESULT refuseBegin = 0;
  LRESULT keepEnd = 1;

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->code == LVN_BEGINLABELEDITW || header->code == LVN_ENDLABELEDITW) {
      auto* info = reinterpret_cast<NMLVDISPINFO*>(lParam);
      notices.push_back({header->code, info->item.iItem, info->item.iSubItem, info->item.pszText != nullptr,
                         info->item.pszText ? info->item.pszText : ""});
      *result = header->code == LVN_BEGINLABELEDITW ? refuseBegin : keepEnd;
      return TRUE;
    }
    if (header->code == NM_CLICK) {
      auto* click = reinterpret_cast<NMITEMACTIVATE*>(lParam);
      notices.push_back({header->code, click->iItem, click->iSubItem, false, ""});
      return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, result);
  }
  std::vector<UINT> Codes() const {
    std::vector<UINT> out;
    for (const Notice& n : notices) out.push_back(n.code);
    return out;
  }
};

// A list that takes the double-click on a divider itself, and records the header's notices.
class DividerList : public CListCtrl {
 public:
  std::vector<UINT> headerCodes;
  bool takeDoubleClick = false;
  LRESULT refuseTrack = 0;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const UINT code = reinterpret_cast<NMHDR*>(lParam)->code;
    headerCodes.push_back(code);
    if (code == HDN_BEGINTRACKW) {
      *result = refuseTrack;
      return TRUE;
    }
    if (code == HDN_DIVIDERDBLCLICKW && takeDoubleClick) return TRUE;
    return CListCtrl::OnNotify(wParam, lParam, result);
  }
};

class ReportList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 1));
    // 200 wide: the three columns (270) run past the client's right edge. A header of 20, then
    // five rows of 16.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(10, 20, 210, 120), &host, kListId));
    list.InsertColumn(0, "Parameter", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "Value", LVCFMT_LEFT, 80);
    list.InsertColumn(2, "Other", LVCFMT_LEFT, 90);
    const char* const texts[][3] = {{"Depth", "10 mm", "12 mm"}, {"Angle", "90", "45"}, {"Colour", "red", "blue"},
                                    {"Mass", "2 kg", "3 kg"},    {"Area", "4", "5"},    {"Count", "6", "7"},
                                    {"Width", "8", "9"}};
    for (int i = 0; i < 7; ++i) {
      list.InsertItem(i, texts[i][0]);
      list.SetItemText(i, 1, texts[i][1]);
      list.SetItemText(i, 2, texts[i][2]);
    }
  }
  ListHost host;
  DividerList list;
};

TEST_F(ReportList, HeaderAndColumnOrderLayTheCellsOut) {
  CHeaderCtrl* header = list.GetHeaderCtrl();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetParent(), &list);
  CRect bar;
  header->GetClientRect(&bar);
  EXPECT_EQ(bar, CRect(0, 0, 200, 20));
  EXPECT_EQ(header->GetItemCount(), 3);
  EXPECT_EQ(list.GetCountPerPage(), 5);
  EXPECT_EQ(list.GetTopIndex(), 0);

  int order[3] = {};
  ASSERT_TRUE(header->GetOrderArray(order, 3));
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{0, 1, 2}));
  int shown[3] = {2, 0, 1};
  ASSERT_TRUE(list.SetColumnOrderArray(3, shown));
  ASSERT_TRUE(header->GetOrderArray(order, 3));
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{2, 0, 1}));
  struct Case {
    int column;
    CRect cell;
  };
  for (const Case& c : {Case{2, CRect(0, 36, 90, 52)}, Case{0, CRect(90, 36, 190, 52)}, Case{1, CRect(190, 36, 270, 52)}}) {
    CRect cell;
    ASSERT_TRUE(list.GetSubItemRect(1, c.column, c.column == 0 ? LVIR_LABEL : LVIR_BOUNDS, cell));
    EXPECT_EQ(cell, c.cell) << "column " << c.column;
    CRect item;
    EXPECT_TRUE(header->GetItemRect(c.column, &item));
    EXPECT_EQ(item.left, c.cell.left);
  }
  // Not a permutation, or of another length: refused, the order kept.
  int twice[3] = {0, 0, 1};
  EXPECT_FALSE(list.SetColumnOrderArray(3, twice));
  EXPECT_FALSE(list.SetColumnOrderArray(2, shown));
  ASSERT_TRUE(list.GetColumnOrderArray(order, 3));
  EXPECT_EQ(order[0], 2);
  // A new column puts the columns back in index order.
  list.InsertColumn(3, "More", LVCFMT_LEFT, 30);
  int four[4] = {};
  ASSERT_TRUE(list.GetColumnOrderArray(four, 4));
  EXPECT_EQ(std::vector<int>(four, four + 4), (std::vector<int>{0, 1, 2, 3}));

  // Without a column header the header takes no room.
  CListCtrl bare;
  ASSERT_TRUE(bare.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, CRect(0, 0, 100, 80), &host, 42));
  bare.GetHeaderCtrl()->GetClientRect(&bar);
  EXPECT_EQ(bar.Height(), 0);
}

TEST_F(ReportList, HitTestTellsTheRowAndWhereInIt) {
  struct Case {
    CPoint point;
    int row;
    UINT flags;
  };
  const Case cases[] = {
      {{5, 25}, 0, LVHT_ONITEMLABEL}, {{150, 40}, 1, LVHT_ONITEM},  {{199, 99}, 4, LVHT_ONITEM},
      {{5, 10}, -1, LVHT_NOWHERE},    {{5, 101}, -1, LVHT_NOWHERE}, {{250, 30}, -1, LVHT_NOWHERE},
  };
  for (const Case& c : cases) {
    UINT flags = 0;
    EXPECT_EQ(list.HitTest(c.point, &flags), c.row) << c.point.x << "," << c.point.y;
    EXPECT_EQ(flags, c.flags) << c.point.x << "," << c.point.y;
  }
  // Scrolled down by two rows, the same point lies over row 2.
  list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), 0);
  EXPECT_EQ(list.GetTopIndex(), 2);
  EXPECT_EQ(list.HitTest(CPoint(5, 25)), 2);
}

TEST_F(ReportList, AClickSelectsNotifiesAndASecondOnTheLabelEditsIt) {
  ASSERT_TRUE(list.UserClickCell(1, 1));
  EXPECT_EQ(CWnd::GetFocus(), &list);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 1);
  ASSERT_EQ(host.notices.size(), 1u);
  EXPECT_EQ(host.notices[0].code, NM_CLICK);
  EXPECT_EQ(host.notices[0].item, 1);
  EXPECT_EQ(host.notices[0].subItem, 1);
  EXPECT_EQ(list.GetEditControl(), nullptr) << "a click on another column edits nothing";

  // The current row's label: the list asks its parent, then edits the text in place.
  ASSERT_TRUE(list.UserClickCell(1, 0));
  ASSERT_EQ(host.Codes(), (std::vector<UINT>{NM_CLICK, NM_CLICK, LVN_BEGINLABELEDITW}));
  EXPECT_EQ(host.notices[2].item, 1);
  EXPECT_EQ(host.notices[2].text, "Angle");
  CEdit* edit = list.GetEditControl();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(CWnd::GetFocus(), edit);
  CString text;
  edit->GetWindowText(text);
  EXPECT_EQ(text, CString("Angle"));

  // A click on a row that was not current selects it and edits nothing; a click below the rows
  // tells the parent of no row.
  list.EndLabelEdit(true);
  host.notices.clear();
  list.UserClickCell(2, 0);
  EXPECT_EQ(host.Codes(), (std::vector<UINT>{NM_CLICK}));
  list.UserClickAt(CPoint(5, 5));
  ASSERT_EQ(host.notices.size(), 2u);
  EXPECT_EQ(host.notices[1].item, -1);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2) << "the selection stays";
}

TEST_F(ReportList, TheLabelEditEndsWithItsTextOrCancelled) {
  struct Case {
    const char* how;
    LRESULT keep;
    bool hasText;
    const char* label;
  };
  const Case cases[] = {
      {"return", 1, true, "Slope"},  {"return", 0, true, "Angle"}, {"focus", 1, true, "Slope"},
      {"escape", 1, false, "Angle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    list.SetItemText(1, 0, "Angle");
    host.notices.clear();
    host.keepEnd = c.keep;
    CEdit* edit = list.EditLabel(1);
    ASSERT_NE(edit, nullptr);
    const HWND handle = edit->GetSafeHwnd();
    ASSERT_TRUE(edit->UserSetText("Slope"));
    if (std::string(c.how) == "return") edit->UserPressKey(VK_RETURN);
    if (std::string(c.how) == "escape") edit->UserPressKey(VK_ESCAPE);
    if (std::string(c.how) == "focus") host.SetFocus();
    ASSERT_EQ(host.Codes(), (std::vector<UINT>{LVN_BEGINLABELEDITW, LVN_ENDLABELEDITW}));
    EXPECT_EQ(host.notices[1].hasText, c.hasText);
    if (c.hasText) {
      EXPECT_EQ(host.notices[1].text, "Slope");
    }
    EXPECT_EQ(host.notices[1].item, 1);
    EXPECT_EQ(list.GetItemText(1, 0), CString(c.label));
    EXPECT_EQ(list.GetEditControl(), nullptr);
    platform::PumpMessages();
    EXPECT_FALSE(::IsWindow(handle)) << "the edit closed";
  }
  // A parent refusing the edit, and a list without LVS_EDITLABELS, edit nothing.
  host.notices.clear();
  host.refuseBegin = 1;
  EXPECT_EQ(list.EditLabel(0), nullptr);
  EXPECT_EQ(host.Codes(), (std::vector<UINT>{LVN_BEGINLABELEDITW}));
  list.ModifyStyle(LVS_EDITLABELS, 0);
  host.refuseBegin = 0;
  EXPECT_EQ(list.EditLabel(0), nullptr);
  EXPECT_EQ(host.notices.size(), 1u);
}

TEST_F(ReportList, HeaderDividersAskTheListFirst) {
  CHeaderCtrl* header = list.GetHeaderCtrl();
  ASSERT_TRUE(header->UserDragDivider(1, 60));
  EXPECT_EQ(list.GetColumnWidth(1), 60);
  EXPECT_EQ(list.headerCodes, (std::vector<UINT>{HDN_BEGINTRACKW, HDN_ENDTRACKW, HDN_ITEMCHANGEDW}));
  list.headerCodes.clear();
  list.refuseTrack = 1;
  EXPECT_FALSE(header->UserDragDivider(1, 120));
  EXPECT_EQ(list.GetColumnWidth(1), 60);
  EXPECT_EQ(list.headerCodes, (std::vector<UINT>{HDN_BEGINTRACKW}));

  // A double-click left to the list fits the column to its widest text ("10 mm", 5 cells).
  ASSERT_TRUE(header->UserDoubleClickDivider(1));
  EXPECT_EQ(list.GetColumnWidth(1), 5 * 7 + 12);
  list.takeDoubleClick = true;
  list.SetColumnWidth(1, 80);
  header->UserDoubleClickDivider(1);
  EXPECT_EQ(list.GetColumnWidth(1), 80);
  EXPECT_FALSE(header->UserDragDivider(3, 10)) << "no such column";
}

TEST_F(ReportList, ScrollingAndTheTextsItPaints) {
  struct Case {
    int bar;
    UINT code;
    int thumb;
    int position;
  };
  // Sideways by a character cell or a page (the client's width), within the columns' 270
  // pixels less the 200 shown; down by rows, at most to the last page.
  const Case cases[] = {{SB_HORZ, SB_LINERIGHT, 0, 7},   {SB_HORZ, SB_PAGERIGHT, 0, 70}, {SB_HORZ, SB_LINELEFT, 0, 63},
                        {SB_HORZ, SB_TOP, 0, 0},         {SB_VERT, SB_LINEDOWN, 0, 1},   {SB_VERT, SB_PAGEDOWN, 0, 2},
                        {SB_VERT, SB_THUMBTRACK, 1, 1},  {SB_VERT, SB_BOTTOM, 0, 2}};
  for (const Case& c : cases) {
    list.SendMessage(c.bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(WORD(c.code), WORD(c.thumb)), 0);
    EXPECT_EQ(list.GetScrollPos(c.bar), c.position) << c.bar << " " << c.code;
  }
  list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);

  // Painted, a plain report list writes each text into its cell, rows in view only; a line
  // drawn on its window's context is recorded from its start to its end.
  std::vector<DrawCall> calls;
  list.RecordPaintingInto(&calls);
  list.SendMessage(WM_PAINT);
  std::vector<std::string> texts;
  for (const DrawCall& c : calls)
    if (c.what == "DrawText") texts.push_back(c.text.str());
  ASSERT_EQ(texts.size(), 15u) << "five rows fill the 80 pixels below the header";
  EXPECT_EQ(texts[0], "Depth");
  EXPECT_EQ(texts[4], "90");
  EXPECT_EQ(calls[4].rect, CRect(100, 36, 180, 52));
  calls.clear();
  CClientDC dc(&list);
  dc.MoveTo(3, 4);
  dc.LineTo(30, 4);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].what, "LineTo");
  EXPECT_EQ(calls[0].rect, CRect(3, 4, 30, 4));
  list.RecordPaintingInto(nullptr);
}

TEST(WindowRegions, CombineCompareByAreaAndBelongToTheirWindow) {
  struct Case {
    int mode;
    CRect second;
    int kind;
    double area;
  };
  const CRect first(0, 0, 100, 50);
  const Case cases[] = {
      {RGN_DIFF, CRect(40, 10, 60, 30), COMPLEXREGION, 5000 - 400}, {RGN_DIFF, CRect(-10, -10, 200, 200), NULLREGION, 0},
      {RGN_AND, CRect(50, 25, 150, 75), SIMPLEREGION, 1250},        {RGN_OR, CRect(50, 25, 150, 75), COMPLEXREGION, 8750},
      {RGN_XOR, CRect(50, 25, 150, 75), COMPLEXREGION, 7500},       {RGN_COPY, CRect(), SIMPLEREGION, 5000},
  };
  for (const Case& c : cases) {
    CRgn a, b, out;
    a.CreateRectRgnIndirect(&first);
    b.CreateRectRgnIndirect(&c.second);
    out.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(out.CombineRgn(&a, &b, c.mode), c.kind) << c.mode;
    double area = 0;
    for (const CRect& r : platform::RegionRects(out)) area += double(r.Width()) * r.Height();
    EXPECT_EQ(area, c.area) << c.mode;
  }
  // Equal when they cover the same points, however they were cut.
  CRgn whole, left, right, halves;
  whole.CreateRectRgn(0, 0, 100, 50);
  left.CreateRectRgn(0, 0, 40, 50);
  right.CreateRectRgn(40, 0, 100, 50);
  halves.CreateRectRgn(0, 0, 0, 0);
  halves.CombineRgn(&left, &right, RGN_OR);
  EXPECT_TRUE(halves.EqualRgn(&whole));
  EXPECT_FALSE(left.EqualRgn(&whole));
  EXPECT_TRUE(whole.PtInRegion(99, 49));
  EXPECT_FALSE(whole.PtInRegion(100, 49));
  // Handles that name no live region are refused.
  HRGN gone = ::CreateRectRgn(0, 0, 5, 5);
  EXPECT_TRUE(::DeleteObject(gone));
  EXPECT_FALSE(::DeleteObject(gone));
  EXPECT_EQ(::CombineRgn(gone, whole, whole, RGN_OR), ERROR);

  // A window takes the region it is given and frees the one it had, and its own when it goes.
  CWnd window;
  ASSERT_TRUE(window.Create(nullptr, "w", WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
  CRgn copy;
  copy.CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(window.GetWindowRgn(copy), ERROR) << "none yet";
  HRGN firstRegion = left.Detach();
  EXPECT_EQ(window.SetWindowRgn(firstRegion, TRUE), 1);
  EXPECT_EQ(window.GetWindowRgn(copy), SIMPLEREGION);
  CRgn expected;
  expected.CreateRectRgn(0, 0, 40, 50);
  EXPECT_TRUE(copy.EqualRgn(&expected));
  HRGN second = right.Detach();
  window.SetWindowRgn(second, FALSE);
  EXPECT_FALSE(::DeleteObject(firstRegion)) << "freed by the window";
  window.DestroyWindow();
  EXPECT_FALSE(::DeleteObject(second)) << "freed with the window";
}

TEST(WindowOrder, GetWindowWalksAParentsChildrenInOrder) {
  CWnd parent, a, b, c;
  ASSERT_TRUE(parent.Create(nullptr, "p", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
  a.Create(nullptr, "a", WS_CHILD, CRect(), &parent, 1);
  b.Create(nullptr, "b", WS_CHILD, CRect(), &parent, 2);
  c.Create(nullptr, "c", WS_CHILD, CRect(), &parent, 3);
  b.DestroyWindow();
  std::vector<CWnd*> walked;
  for (CWnd* w = parent.GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT)) walked.push_back(w);
  EXPECT_EQ(walked, (std::vector<CWnd*>{&a, &c})) << "windows that are gone are passed over";
  EXPECT_EQ(c.GetWindow(GW_HWNDPREV), &a);
  EXPECT_EQ(c.GetWindow(GW_HWNDFIRST), &a);
  EXPECT_EQ(a.GetWindow(GW_HWNDLAST), &c);
  EXPECT_EQ(a.GetWindow(GW_CHILD), nullptr);
  EXPECT_EQ(parent.GetWindow(GW_HWNDNEXT), nullptr) << "a top-level window has no siblings here";
}

// A panel that records the combo box's notices.
class ComboPanel : public CWnd {
 public:
  std::vector<UINT> codes;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    codes.push_back(HIWORD(wParam));
    return CWnd::OnCommand(wParam, lParam);
  }
};

TEST(ComboBoxDropDown, HorizontalExtentAndAUsersCloseUp) {
  ComboPanel panel;
  ASSERT_TRUE(panel.Create(nullptr, "panel", WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 110, 30), &panel, 5));
  combo.AddString("Blind");
  combo.SendMessage(CB_SETHORIZONTALEXTENT, 300, 0);
  EXPECT_EQ(combo.GetHorizontalExtent(), 300u);
  EXPECT_EQ(combo.SendMessage(CB_GETHORIZONTALEXTENT), 300);
  EXPECT_FALSE(combo.UserCloseUp()) << "nothing is dropped down";
  ASSERT_TRUE(combo.UserDropDown());
  panel.codes.clear();
  EXPECT_TRUE(combo.UserCloseUp());
  EXPECT_EQ(panel.codes, (std::vector<UINT>{CBN_CLOSEUP}));
  EXPECT_FALSE(combo.GetDroppedState());
  EXPECT_EQ(combo.GetCurSel(), -1) << "closing chose nothing";
}

}  // namespace
}  // namespace halvory::test
