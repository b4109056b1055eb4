// List-view control as state: columns, items with sub-item texts, images, states and item
// data, and the selection. State changes notify the parent with LVN_ITEMCHANGED. Report lists
// lay their rows out (GetItemRect, GetSubItemRect) under a column header (CHeaderCtrl) and,
// with LVS_OWNERDRAWFIXED, have their owner measure and draw them; other report lists draw
// their texts themselves. A click selects and focuses a row (NM_CLICK); with LVS_EDITLABELS a
// click on the label of the row already selected edits it in place (LVN_BEGINLABELEDITW,
// LVN_ENDLABELEDITW with the display-info record NMLVDISPINFO).
#pragma once

#include <vector>

#include "platform/mfc/CWnd.h"
#include "platform/mfc/Controls.h"

class CImageList;

struct __POSITION;
using POSITION = __POSITION*;

constexpr int LVCFMT_LEFT = 0x0;
constexpr int LVCFMT_RIGHT = 0x1;
constexpr int LVCFMT_CENTER = 0x2;

constexpr UINT LVIF_TEXT = 0x1;
constexpr UINT LVIF_IMAGE = 0x2;
constexpr UINT LVIF_PARAM = 0x4;
constexpr UINT LVIF_STATE = 0x8;

constexpr UINT LVIS_FOCUSED = 0x1;
constexpr UINT LVIS_SELECTED = 0x2;
constexpr UINT LVIS_DROPHILITED = 0x8;
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;

constexpr UINT LVNI_ALL = 0x0;
constexpr UINT LVNI_FOCUSED = 0x1;
constexpr UINT LVNI_SELECTED = 0x2;

constexpr DWORD LVS_ICON = 0x0;
constexpr DWORD LVS_REPORT = 0x1;
constexpr DWORD LVS_SMALLICON = 0x2;
constexpr DWORD LVS_LIST = 0x3;
constexpr DWORD LVS_TYPEMASK = 0x3;
constexpr DWORD LVS_SINGLESEL = 0x4;
constexpr DWORD LVS_SHOWSELALWAYS = 0x8;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;

// Where a point lies (HitTest): the row's icons, its label (column 0 after the icons) or
// elsewhere in the row; LVHT_NOWHERE outside every row.
constexpr UINT LVHT_NOWHERE = 0x1;
constexpr UINT LVHT_ONITEMICON = 0x2;
constexpr UINT LVHT_ONITEMLABEL = 0x4;
constexpr UINT LVHT_ONITEMSTATEICON = 0x8;
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;

// Parts of a row (GetItemRect, GetSubItemRect).
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;
constexpr int LVIR_SELECTBOUNDS = 3;

// Column description (GetColumn, SetColumn).
constexpr UINT LVCF_FMT = 0x1;
constexpr UINT LVCF_WIDTH = 0x2;
constexpr UINT LVCF_TEXT = 0x4;
constexpr UINT LVCF_SUBITEM = 0x8;
struct LVCOLUMN {
  UINT mask;
  int fmt;
  int cx;
  LPTSTR pszText;
  int cchTextMax;
  int iSubItem;
};

constexpr DWORD LVS_EX_GRIDLINES = 0x1;
constexpr DWORD LVS_EX_CHECKBOXES = 0x4;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;
constexpr DWORD LVS_EX_SUBITEMIMAGES = 0x2;

constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr int LVSIL_STATE = 2;

struct LVITEM {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPTSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;

// The click notifications (NM_CLICK) of a list: the row and column under the point.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};

// Label editing (LVN_BEGINLABELEDITW, LVN_ENDLABELEDITW): the item being edited and, at its
// end, the text typed (null when the edit was cancelled).
struct NMLVDISPINFO {
  NMHDR hdr;
  LVITEM item;
};
using LPNMLVDISPINFO = NMLVDISPINFO*;
constexpr UINT LVN_BEGINLABELEDITA = UINT(-105);
constexpr UINT LVN_ENDLABELEDITA = UINT(-106);
constexpr UINT LVN_BEGINLABELEDITW = UINT(-175);

// The column header of a report list.
constexpr UINT HDI_WIDTH = 0x1;
constexpr UINT HDI_TEXT = 0x2;
struct HDITEM {
  UINT mask;
  int cxy;
  LPTSTR pszText;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
};
struct NMHEADER {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEM* pitem;
};
using LPNMHEADER = NMHEADER*;
// The header tells its list (its parent) of a divider being dragged (a non-zero answer keeps
// the width) and of a divider double-clicked (unanswered, the list fits the column to its
// texts); each in its two character sets.
constexpr UINT HDN_ITEMCHANGEDW = UINT(-321);
constexpr UINT HDN_DIVIDERDBLCLICKA = UINT(-305);
constexpr UINT HDN_BEGINTRACKA = UINT(-306);
constexpr UINT HDN_ENDTRACKA = UINT(-307);
constexpr UINT HDN_DIVIDERDBLCLICKW = UINT(-325);
constexpr UINT HDN_BEGINTRACKW = UINT(-326);
constexpr UINT HDN_ENDTRACKW = UINT(-327);

class CListCtrl;

// The header of a report list: a child window of the list across its top, kHeaderHeight high
// (0 with LVS_NOCOLUMNHEADER), whose items are the list's columns in their display order.
class CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)

 public:
  const char* DefaultClassName() const override { return "SysHeader32"; }
  int GetItemCount() const;
  // The column indexes in display order; FALSE when `count` is not the number of columns.
  BOOL GetOrderArray(LPINT order, int count = -1) const;
  // An item's rectangle in the header's client area (its column, across the scrolled list).
  BOOL GetItemRect(int index, LPRECT rect) const;
  BOOL GetItem(int index, HDITEM* item) const;

  // A user dragging the divider at the right of item `index` to make it `width` wide:
  // HDN_BEGINTRACKW to the list (a non-zero answer keeps the width), then the width changes
  // and HDN_ENDTRACKW and HDN_ITEMCHANGEDW follow. False when the width was kept.
  bool UserDragDivider(int index, int width);
  // A user double-clicking that divider: HDN_DIVIDERDBLCLICKW to the list.
  bool UserDoubleClickDivider(int index);

 private:
  CListCtrl* List() const;
  LRESULT Notify(UINT code, int index, HDITEM* item);
};

using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);

class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)

 public:
  const char* DefaultClassName() const override { return "SysListView32"; }
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Columns.
  int InsertColumn(int col, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  BOOL DeleteColumn(int col);
  int GetColumnCount() const { return int(m_columns.size()); }
  CString GetColumnText(int col) const;
  BOOL SetColumnWidth(int col, int width);
  int GetColumnWidth(int col) const;
  // FALSE for a column that does not exist (so callers walk the columns until FALSE).
  BOOL GetColumn(int col, LVCOLUMN* column) const;
  BOOL SetColumn(int col, const LVCOLUMN* column);

  // The display order of the columns (LVM_SETCOLUMNORDERARRAY): `order` holds each column
  // index once; FALSE otherwise. Rows lay their columns out in this order.
  BOOL SetColumnOrderArray(int count, LPINT order);
  BOOL GetColumnOrderArray(LPINT order, int count = -1) const;
  // The list's header, made when first asked for (null before the list's window exists).
  CHeaderCtrl* GetHeaderCtrl();

  // Items; indexes out of range are refused (-1 / FALSE / empty).
  int InsertItem(int index, LPCTSTR text);
  int InsertItem(int index, LPCTSTR text, int image);
  int InsertItem(const LVITEM* item);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  int GetItemCount() const { return int(m_items.size()); }
  BOOL SetItemText(int index, int subItem, LPCTSTR text);
  CString GetItemText(int index, int subItem) const;
  BOOL SetItemData(int index, DWORD_PTR data);
  DWORD_PTR GetItemData(int index) const;
  BOOL SetItemImage(int index, int image);  // own helper of the image of column 0
  int GetItemImage(int index) const;
  // With LVIF_IMAGE and a sub-item above 0 the image is that sub-item's (-1 while none was
  // set), kept apart from the item's own.
  BOOL GetItem(LVITEM* item) const;
  BOOL SetItem(const LVITEM* item);
  // The same from its fields, as the class library's overload takes them.
  BOOL SetItem(int index, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask, LPARAM param);
  UINT GetItemState(int index, UINT mask) const;
  BOOL SetItemState(int index, UINT state, UINT mask);
  BOOL GetCheck(int index) const;
  BOOL SetCheck(int index, BOOL check = TRUE);

  // Selection.
  UINT GetSelectedCount() const;
  int GetSelectionMark() const { return m_mark; }
  int SetSelectionMark(int index);
  POSITION GetFirstSelectedItemPosition() const;
  int GetNextSelectedItem(POSITION& pos) const;
  int GetNextItem(int start, int flags) const;

  // Layout of a report list. Below the column header (kHeaderHeight high; none with
  // LVS_NOCOLUMNHEADER) stand the rows, from the top index (the vertical scroll position, in
  // rows) down, each GetRowHeight() high; x runs from minus the horizontal scroll position,
  // the columns side by side in index order. A row's bounds run over all columns; in column 0
  // come the state icon (a state image list), the icon (as wide as the small image list's
  // images; 0 wide without one) and the label up to the column's right edge. A sub-item's
  // cell is its column; with LVS_EX_SUBITEMIMAGES and a small image list its icon starts the
  // cell. FALSE for rows or columns that do not exist; sub-item 0 with LVIR_BOUNDS answers the
  // whole row, as the system does.
  static constexpr int kHeaderHeight = 20;
  BOOL GetItemRect(int index, LPRECT rect, UINT code) const;
  BOOL GetSubItemRect(int index, int subItem, int area, CRect& rect) const;
  // The row height: measured once by the owner for LVS_OWNERDRAWFIXED (WM_MEASUREITEM, when it
  // is first needed), else the headless font's line or the small images, whichever is higher.
  int GetRowHeight() const;
  int GetTopIndex() const;
  // Rows that fit whole below the header.
  int GetCountPerPage() const;
  // Scrolls the row into view (a partly visible row is enough with partialOK).
  BOOL EnsureVisible(int index, BOOL partialOK);
  // Scrolls by pixels: sideways as given, vertically by whole rows.
  BOOL Scroll(CSize size);
  // The row under a point of the client area, -1 for none; `flags` tells where in the row.
  int HitTest(CPoint point, UINT* flags = nullptr) const;

  // Editing a row's label in place (LVS_EDITLABELS): LVN_BEGINLABELEDITW goes to the parent (a
  // non-zero answer refuses, and null is answered); else an edit over the label takes the row's
  // text and the focus. Return or the edit losing the focus ends it with LVN_ENDLABELEDITW and
  // the typed text (a non-zero answer sets the row's label to it), Escape with a null text.
  CEdit* EditLabel(int index);
  // The edit of the label being edited; null when none is.
  CEdit* GetEditControl() const;
  // Ends the label edit, cancelled or not (nothing when none is open).
  void EndLabelEdit(bool cancel);

  // Owner drawing (LVS_OWNERDRAWFIXED | LVS_REPORT): each row is drawn by DrawItem through the
  // parent's WM_DRAWITEM with its index, item data, bounds (LVIR_BOUNDS) and state
  // (ODS_SELECTED for a selected row, ODS_FOCUS for the focused row while the list has the
  // focus, ODS_DISABLED). The list draws the rows in view on WM_PAINT, the focused row again
  // when the list gains or loses the focus (ODA_FOCUS) and the rows RedrawItems names, at
  // once, into the device context given to PaintInto (null: the window's, which keeps no
  // pixels). PaintItem and PaintItems draw into a given one.
  virtual void DrawItem(LPDRAWITEMSTRUCT item) {}
  bool PaintItem(CDC* dc, int index, UINT action = ODA_DRAWENTIRE);
  void PaintItems(CDC* dc);
  BOOL RedrawItems(int first, int last);
  void PaintInto(CDC* dc) { m_paintDC = dc; }
  bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  DWORD GetExtendedStyle() const { return m_exStyle; }
  DWORD SetExtendedStyle(DWORD style);
  CImageList* SetImageList(CImageList* images, int type);
  CImageList* GetImageList(int type) const;
  // Sorts by item data with the caller's comparison.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);

  // A user's click on a row: it becomes the only selected and the focused item.
  bool UserSelect(int index) override;
  // A user's click in the middle of a cell (sub-item 0: the row's label), as WM_LBUTTONDOWN and
  // WM_LBUTTONUP; false for a cell that does not exist.
  bool UserClickCell(int index, int subItem);

 protected:
  void ResetControlState() override {
    m_columns.clear();
    m_items.clear();
    m_order.clear();
    m_mark = -1;
    m_rowHeight = -1;
  }
  void SyncScrollBars() override;

 private:
  struct Column {
    CString heading;
    int format = LVCFMT_LEFT;
    int width = 0;
  };
  struct Item {
    std::vector<CString> texts;  // one per column (at least one)
    int image = -1;
    // The images of sub-items 1, 2, ... (entry 0 unused); -1 or missing: none.
    std::vector<int> subImages;
    UINT state = 0;
    DWORD_PTR data = 0;
  };
  bool Valid(int index) const { return index >= 0 && index < int(m_items.size()); }
  void ChangeState(int index, UINT state, UINT mask);
  bool IsOwnerDrawnReport() const {
    return (m_style & (LVS_OWNERDRAWFIXED | LVS_REPORT)) == (LVS_OWNERDRAWFIXED | LVS_REPORT);
  }
  int HeaderBottom() const { return (m_style & LVS_NOCOLUMNHEADER) ? 0 : kHeaderHeight; }
  friend class CHeaderCtrl;
  int ColumnLeft(int col) const;  // before the horizontal scroll, in display order
  // The display order, every column once (identity unless set).
  std::vector<int> DisplayOrder() const;
  // The default handling of clicks, scrolling, the label edit and the header's notices.
  bool DefaultClick(CPoint point);
  void DefaultScroll(int bar, UINT code, int thumb);
  void PaintTexts(CDC* dc);
  void FitColumn(int col);
  int ImageWidth(int type) const;
  // The rows whose rectangles reach into the client area below the header.
  int LastRowInView() const;
  // Paints the row into the list's own paint target.
  void Repaint(int index, UINT action);

  std::vector<Column> m_columns;
  std::vector<Item> m_items;
  int m_mark = -1;
  DWORD m_exStyle = 0;
  CImageList* m_images[3] = {nullptr, nullptr, nullptr};
  mutable int m_rowHeight = -1;  // -1: not yet known
  CDC* m_paintDC = nullptr;
  bool m_syncingScrollBars = false;
  std::vector<int> m_order;  // empty: index order
  CHeaderCtrl m_header;
  HWND m_labelEdit = nullptr;
  int m_labelItem = -1;
  bool m_endingLabelEdit = false;
};
