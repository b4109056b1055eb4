// Tree-view control as state. Item handles are tokens this control issued; a handle that is
// not an item of this tree (deleted, from another tree, made up) is refused by every call,
// never followed.
#pragma once

#include <map>
#include <vector>

#include "platform/mfc/CWnd.h"

class CEdit;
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
constexpr UINT TVGN_LASTVISIBLE = 0xA;

constexpr UINT TVE_COLLAPSE = 0x1;
constexpr UINT TVE_EXPAND = 0x2;
constexpr UINT TVE_TOGGLE = 0x3;

// Messages a tree-view window answers for whoever drives it from outside (an automation
// host): the rectangle of an item (lParam points at a RECT whose first bytes hold the item on
// entry; wParam TRUE asks for the label only), and the parents of an item expanded.
constexpr UINT TVM_GETITEMRECT = 0x1104;
constexpr UINT TVM_HITTEST = 0x1111;
constexpr UINT TVM_ENSUREVISIBLE = 0x1114;

// Tree-view window styles.
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_NOTOOLTIPS = 0x0080;

// Where a point lies on a row (HitTest).
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;

struct TVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};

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

// Custom drawing (NM_CUSTOMDRAW to the parent). Stages and answers.
constexpr DWORD CDDS_PREPAINT = 0x00000001;
constexpr DWORD CDDS_ITEM = 0x00010000;
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr LRESULT CDRF_DODEFAULT = 0x0;
constexpr LRESULT CDRF_NEWFONT = 0x2;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x4;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
constexpr UINT CDIS_SELECTED = 0x0001;
constexpr UINT CDIS_FOCUS = 0x0010;
struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  DWORD_PTR dwItemSpec;
  UINT uItemState;
  LPARAM lItemlParam;
};
struct NMTVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iLevel;
};

struct NMTREEVIEW {
  NMHDR hdr;
  UINT action;
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag;
};
using LPNMTREEVIEW = NMTREEVIEW*;

// Label editing (TVN_BEGINLABELEDITW, TVN_ENDLABELEDITW): the item being edited and, at its end,
// the text typed (null when the edit was cancelled).
struct NMTVDISPINFO {
  NMHDR hdr;
  TVITEM item;
};
using LPNMTVDISPINFO = NMTVDISPINFO*;

// A key pressed in the tree (TVN_KEYDOWN, before the tree acts on it).
struct NMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
using LPNMTVKEYDOWN = NMTVKEYDOWN*;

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
  // The n-th child (from 0) of an item (TVI_ROOT: of the tree); null past the last.
  HTREEITEM GetChildItemAt(HTREEITEM item, int n) const;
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
  BOOL SortChildren(HTREEITEM item);

  // Rows. Every visible item (all its ancestors expanded) is one row, GetItemHeight() high;
  // the first visible item (TVGN_FIRSTVISIBLE) is the row at the vertical scroll position,
  // shown at the top of the client area, and x runs from minus the horizontal scroll
  // position. On a row of depth d (0 for the roots) the item starts at (d, plus one with
  // TVS_LINESATROOT) times the indent; before that start the expand button fills one indent
  // (TVS_HASBUTTONS, an item with children, a root only with TVS_LINESATROOT); from the start
  // come the state icon (a state image list and a state image index), the icon (a normal
  // image list), each as wide as its image list's images, and the label, the text's width in
  // the window's font plus 4. The rest of the row is the indent on the left and the right
  // after the label. The scroll bars follow: vertically one position per row with a page of
  // GetVisibleCount() rows, horizontally one per pixel up to the widest label's right end.
  static constexpr int kDefaultItemHeight = 16;
  static constexpr int kDefaultIndent = 19;
  // The item under a point of the client area and where on its row (TVHT_*); null and
  // TVHT_NOWHERE below the last row and outside the client area.
  HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;
  HTREEITEM HitTest(TVHITTESTINFO* info) const;
  // The item's whole row (from 0 to the client's right edge) or, with textOnly, its label;
  // FALSE for an item that is not visible. Rows scrolled out of view lie outside the client.
  BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const;
  // Rows that fit whole into the client area.
  UINT GetVisibleCount() const;
  SHORT GetItemHeight() const { return SHORT(m_itemHeight); }
  // Answers the previous height; -1 brings the default back, heights below 1 become 1.
  SHORT SetItemHeight(SHORT height);
  UINT GetIndent() const { return UINT(m_indent); }
  BOOL SetIndent(UINT indent);
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
  HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
  HTREEITEM GetPrevVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUSVISIBLE); }
  HTREEITEM GetLastVisibleItem() const { return GetNextItem(nullptr, TVGN_LASTVISIBLE); }
  // Expands the collapsed ancestors (with their notifications) and scrolls the item's row
  // into view.
  BOOL EnsureVisible(HTREEITEM item);
  // Scroll bars (WM_VSCROLL by rows, WM_HSCROLL by character cells and client widths), the caret
  // keys (WM_KEYDOWN: Up, Down, Home, End, Page Up, Page Down) and the tree-view messages of the layout (TVM_GETITEMRECT, TVM_HITTEST, TVM_ENSUREVISIBLE).
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CImageList* SetImageList(CImageList* images, int type);
  // The background (-1, the default, is the window colour); answers the previous one.
  COLORREF SetBkColor(COLORREF colour);
  COLORREF GetBkColor() const { return m_bkColor; }

  // Painting with the parent's custom drawing: the parent hears NM_CUSTOMDRAW at the pre-paint
  // stage and, when it answers CDRF_NOTIFYITEMDRAW, at each visible item's pre-paint stage
  // (dwItemSpec the item, uItemState CDIS_SELECTED for an item in the selected state, iLevel its
  // depth) with the colours the tree would use (a selected item in the highlight colours, others
  // in the window text colour on the background); the parent may change them. The visible
  // items with the colours they are drawn in. A disabled tree draws every item in grey text and
  // asks nothing.
  struct ItemColours {
    HTREEITEM item;
    COLORREF text;
    COLORREF background;
    bool changed;  // the parent changed the tree's own colours
  };
  std::vector<ItemColours> PaintColours();
  CImageList* GetImageList(int type) const;

  // Editing an item's label in place (TVS_EDITLABELS): TVN_BEGINLABELEDITW goes to the parent (a
  // non-zero answer refuses), then an edit box over the label takes the item's text and the
  // focus. Return or the edit losing the focus ends it, Escape cancels it, with
  // TVN_ENDLABELEDITW: a non-zero answer to an edit not cancelled makes the typed text the
  // item's. The edit box is still there while the parent hears the end (GetEditControl), and
  // the parent may start a new edit from there. Null when no edit starts.
  CEdit* EditLabel(HTREEITEM item);
  // The edit box of the running edit; null when none runs.
  CEdit* GetEditControl() const;
  // Ends the running edit, keeping the typed text or (cancel) not.
  BOOL EndEditLabelNow(BOOL cancel);
  HTREEITEM GetEditItem() const { return m_labelItem; }

  // A user's click on an item.
  bool UserSelectItem(HTREEITEM item);
  bool UserExpand(HTREEITEM item, UINT code) { return IsItem(item) && Expand(item, code); }

 protected:
  void ResetControlState() override;
  void SyncScrollBars() override;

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
  // The caret keys: Up, Down, Home, End, Page Up and Page Down move the caret among the
  // visible items (TVC_BYKEYBOARD) and scroll it into view. False for any other key.
  bool MoveCaretByKey(UINT key);
  TVITEM Describe(HTREEITEM item) const;

  // The visible rows, rebuilt after any change of the items (LayoutChanged).
  struct Row {
    HTREEITEM item;
    int depth;
    int labelWidth;
  };
  struct RowLayout {
    CRect row, button, stateIcon, icon, label;
  };
  void LayoutChanged() { m_layoutValid = false; }
  const std::vector<Row>& Rows() const;
  int RowOf(HTREEITEM item) const;  // -1: not visible
  int ImageWidth(int type) const;
  RowLayout Layout(int index) const;
  void ScrollTo(int bar, int pos);

  std::map<HTREEITEM, Node> m_items;
  std::vector<HTREEITEM> m_roots;
  HTREEITEM m_selected = nullptr;
  HTREEITEM m_dropHilite = nullptr;
  CImageList* m_normalImages = nullptr;
  CImageList* m_stateImages = nullptr;
  COLORREF m_bkColor = COLORREF(-1);
  // Where the last sibling step ended: a walk over the children goes on from there.
  mutable const std::vector<HTREEITEM>* m_siblingList = nullptr;
  mutable std::size_t m_siblingIndex = 0;
  int m_itemHeight = kDefaultItemHeight;
  int m_indent = kDefaultIndent;
  mutable bool m_layoutValid = false;
  mutable DWORD m_layoutStyle = 0;
  mutable std::vector<Row> m_rows;
  mutable std::map<HTREEITEM, int> m_rowOf;
  mutable int m_contentWidth = 0;
  bool m_syncingScrollBars = false;
  HWND m_labelEdit = nullptr;
  HTREEITEM m_labelItem = nullptr;
  bool m_endingLabelEdit = false;
};
