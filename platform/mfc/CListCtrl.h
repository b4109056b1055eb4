// List-view control as state: columns, items with sub-item texts, images, states and item
// data, and the selection. State changes notify the parent with LVN_ITEMCHANGED.
#pragma once

#include <vector>

#include "platform/mfc/CWnd.h"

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
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;

constexpr UINT LVNI_ALL = 0x0;
constexpr UINT LVNI_FOCUSED = 0x1;
constexpr UINT LVNI_SELECTED = 0x2;

constexpr DWORD LVS_REPORT = 0x1;
constexpr DWORD LVS_SINGLESEL = 0x4;
constexpr DWORD LVS_SHOWSELALWAYS = 0x8;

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
  BOOL GetItem(LVITEM* item) const;
  BOOL SetItem(const LVITEM* item);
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
  BOOL EnsureVisible(int index, BOOL partialOK) { return index >= 0 && index < GetItemCount(); }

  DWORD GetExtendedStyle() const { return m_exStyle; }
  DWORD SetExtendedStyle(DWORD style);
  CImageList* SetImageList(CImageList* images, int type);
  CImageList* GetImageList(int type) const;
  // Sorts by item data with the caller's comparison.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);

  // A user's click on a row: it becomes the only selected and the focused item.
  bool UserSelect(int index) override;

 protected:
  void ResetControlState() override {
    m_columns.clear();
    m_items.clear();
    m_mark = -1;
  }

 private:
  struct Column {
    CString heading;
    int format = LVCFMT_LEFT;
    int width = 0;
  };
  struct Item {
    std::vector<CString> texts;  // one per column (at least one)
    int image = -1;
    UINT state = 0;
    DWORD_PTR data = 0;
  };
  bool Valid(int index) const { return index >= 0 && index < int(m_items.size()); }
  void ChangeState(int index, UINT state, UINT mask);

  std::vector<Column> m_columns;
  std::vector<Item> m_items;
  int m_mark = -1;
  DWORD m_exStyle = 0;
  CImageList* m_images[3] = {nullptr, nullptr, nullptr};
};
