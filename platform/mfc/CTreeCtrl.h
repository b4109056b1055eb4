// Tree-view control as state. Item handles are tokens this control issued; a handle that is
// not an item of this tree (deleted, from another tree, made up) is refused by every call,
// never followed.
#pragma once

#include <map>
#include <vector>

#include "platform/mfc/CWnd.h"

class CImageList;

struct _TREEITEM;
using HTREEITEM = _TREEITEM*;

inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFD));

constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;

constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_CUT = 0x0004;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }

constexpr UINT TVGN_ROOT = 0x0;
constexpr UINT TVGN_NEXT = 0x1;
constexpr UINT TVGN_PREVIOUS = 0x2;
constexpr UINT TVGN_PARENT = 0x3;
constexpr UINT TVGN_CHILD = 0x4;
constexpr UINT TVGN_FIRSTVISIBLE = 0x5;
constexpr UINT TVGN_NEXTVISIBLE = 0x6;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x7;
constexpr UINT TVGN_DROPHILITE = 0x8;
constexpr UINT TVGN_CARET = 0x9;

constexpr UINT TVE_COLLAPSE = 0x1;
constexpr UINT TVE_EXPAND = 0x2;
constexpr UINT TVE_TOGGLE = 0x3;

// Messages a tree-view window answers for whoever drives it from outside (an automation
// host): the rectangle of an item (lParam points at a RECT whose first bytes hold the item on
// entry; wParam TRUE asks for the label only), and the parents of an item expanded.
constexpr UINT TVM_GETITEMRECT = 0x1104;
constexpr UINT TVM_ENSUREVISIBLE = 0x1114;

constexpr UINT TVC_UNKNOWN = 0x0;
constexpr UINT TVC_BYMOUSE = 0x1;
constexpr UINT TVC_BYKEYBOARD = 0x2;

constexpr int TVSIL_NORMAL = 0;
constexpr int TVSIL_STATE = 2;

struct TVITEM {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPTSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};

struct TVINSERTSTRUCT {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEM item;
};

struct NMTREEVIEW {
  NMHDR hdr;
  UINT action;
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag;
};
using LPNMTREEVIEW = NMTREEVIEW*;

class CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)

 public:
  const char* DefaultClassName() const override { return "SysTreeView32"; }
  CTreeCtrl();
  ~CTreeCtrl() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Insertion: parent TVI_ROOT or an item; after TVI_FIRST, TVI_LAST, TVI_SORT or a child of
  // parent. Null when parent or after is not valid here.
  HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state,
                       UINT stateMask, LPARAM param, HTREEITEM parent, HTREEITEM after);
  HTREEITEM InsertItem(const TVINSERTSTRUCT* insert);
  // Deletes the item and its subtree (TVI_ROOT: everything).
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }

  // Navigation; null at the ends and for handles that are not items here.
  HTREEITEM GetRootItem() const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
  HTREEITEM GetSelectedItem() const { return m_selected; }
  HTREEITEM GetDropHilightItem() const { return m_dropHilite; }
  BOOL ItemHasChildren(HTREEITEM item) const;
  UINT GetCount() const { return UINT(m_items.size()); }
  bool IsItem(HTREEITEM item) const { return m_items.count(item) != 0; }
  // The items in display order (depth first).
  std::vector<HTREEITEM> AllItems() const;

  // Item data.
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, LPCTSTR text);
  BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
  UINT GetItemState(HTREEITEM item, UINT stateMask) const;
  BOOL SetItemState(HTREEITEM item, UINT state, UINT stateMask);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  BOOL GetItem(TVITEM* item) const;
  BOOL SetItem(const TVITEM* item);
  BOOL GetCheck(HTREEITEM item) const;
  BOOL SetCheck(HTREEITEM item, BOOL check = TRUE);

  // Selection sends TVN_SELCHANGING (a non-zero answer keeps the old one) and TVN_SELCHANGED.
  BOOL SelectItem(HTREEITEM item);
  BOOL Select(HTREEITEM item, UINT code);
  BOOL SelectDropTarget(HTREEITEM item);
  // Expansion sends TVN_ITEMEXPANDING (non-zero refuses) and TVN_ITEMEXPANDED.
  BOOL Expand(HTREEITEM item, UINT code);
  BOOL EnsureVisible(HTREEITEM item) { return IsItem(item) ? TRUE : FALSE; }
  BOOL SortChildren(HTREEITEM item);

  CImageList* SetImageList(CImageList* images, int type);
  CImageList* GetImageList(int type) const;

  // A user's click on an item.
  bool UserSelectItem(HTREEITEM item);
  bool UserExpand(HTREEITEM item, UINT code) { return IsItem(item) && Expand(item, code); }

 protected:
  void ResetControlState() override;

 private:
  struct Node {
    CString text;
    int image = 0;
    int selectedImage = 0;
    UINT state = 0;
    DWORD_PTR data = 0;
    HTREEITEM parent = nullptr;  // null: top level
    std::vector<HTREEITEM> children;
  };
  const Node* Find(HTREEITEM item) const;
  Node* Find(HTREEITEM item);
  std::vector<HTREEITEM>* ChildList(HTREEITEM parent);
  const std::vector<HTREEITEM>* ChildList(HTREEITEM parent) const;
  void Erase(HTREEITEM item);
  BOOL ChangeSelection(HTREEITEM item, UINT action);
  TVITEM Describe(HTREEITEM item) const;

  std::map<HTREEITEM, Node> m_items;
  std::vector<HTREEITEM> m_roots;
  HTREEITEM m_selected = nullptr;
  HTREEITEM m_dropHilite = nullptr;
  CImageList* m_normalImages = nullptr;
  CImageList* m_stateImages = nullptr;
};
