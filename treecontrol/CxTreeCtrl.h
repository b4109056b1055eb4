// The inner tree window of the Ketrova control. It turns mouse clicks, double-clicks, key
// presses and the tree's notifications (reflected to it by the control) into the control's
// events and moves items with their subtrees (the tree view cannot move an item). Its rows
// are the tree view's own (CTreeCtrl::HitTest, GetItemRect).
#pragma once

#include "platform/mfc/CTreeCtrl.h"

class CKetrovaCtrl;

class CxTreeCtrl : public CTreeCtrl {
  DECLARE_DYNAMIC(CxTreeCtrl)

 public:
  // Tree-view window styles.
  static constexpr DWORD kStyleHasButtons = TVS_HASBUTTONS;
  static constexpr DWORD kStyleHasLines = TVS_HASLINES;
  static constexpr DWORD kStyleLinesAtRoot = TVS_LINESATROOT;
  static constexpr DWORD kStyleEditLabels = TVS_EDITLABELS;
  static constexpr DWORD kStyleDisableDragDrop = TVS_DISABLEDRAGDROP;
  static constexpr DWORD kStyleNoToolTips = TVS_NOTOOLTIPS;
  // The inner window's style: child, visible, border, tab stop, buttons, lines, lines at the
  // root, no drag and drop.
  static constexpr DWORD kInnerStyle = 0x50810017;

  // Hit-test answers.
  static constexpr UINT kHitNowhere = TVHT_NOWHERE;
  static constexpr UINT kHitOnItemIcon = TVHT_ONITEMICON;
  static constexpr UINT kHitOnItemLabel = TVHT_ONITEMLABEL;
  static constexpr UINT kHitOnItemIndent = TVHT_ONITEMINDENT;
  static constexpr UINT kHitOnItemButton = TVHT_ONITEMBUTTON;
  static constexpr UINT kHitOnItemRight = TVHT_ONITEMRIGHT;
  static constexpr UINT kHitOnItemStateIcon = TVHT_ONITEMSTATEICON;
  static constexpr UINT kHitOnItem = TVHT_ONITEM;

  // Label-edit notifications and their payload.
  static constexpr UINT kBeginLabelEdit = UINT(-459);
  static constexpr UINT kEndLabelEdit = UINT(-460);
  struct LabelEditInfo {
    NMHDR hdr;
    TVITEM item;
  };

  // Row layout, in pixels: the tree view's defaults, which the control keeps.
  static constexpr int kRowHeight = kDefaultItemHeight;
  static constexpr int kIndent = kDefaultIndent;

  explicit CxTreeCtrl(CKetrovaCtrl* control);
  ~CxTreeCtrl() override;

  // Moves the selected item one place among its siblings, with its whole subtree, and answers
  // the moved item's new handle; the selected item itself when it is already first (last);
  // null without a selection. The moved items keep text, images, tag, bold, expanded and check
  // states and their children in order; every moved handle changes.
  HTREEITEM MoveUp();
  HTREEITEM MoveDown();

  // The extended window style, which the window layer does not keep.
  DWORD GetExStyle() const { return m_exStyle; }
  void ModifyStyleEx(DWORD remove, DWORD add) { m_exStyle = (m_exStyle & ~remove) | add; }

  // The colour of item texts; 0xFFFFFFFF (the system's) until set.
  COLORREF GetTextColor() const { return m_textColor; }
  COLORREF SetTextColor(COLORREF color);

  // What a user does to the tree: each sends the messages a real tree would receive.
  void UserClick(CPoint point);
  void UserDoubleClick(CPoint point);
  void UserKey(UINT virtualKey);
  // Edits the item's label to `text` as a user would; false when the tree does not allow
  // label editing or the edit is refused at its start.
  bool UserEditLabel(HTREEITEM item, const CString& text);

  // Notifications the tree sent to its control, handed back here (reflected).
  BOOL OnReflectedNotify(NMHDR* header, LRESULT* result);

  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);

 protected:
  // The tree's own handling of mouse and keyboard (selection, expansion, caret moves).
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  DECLARE_MESSAGE_MAP()

 private:
  HTREEITEM MoveAfter(HTREEITEM item, HTREEITEM after);
  HTREEITEM InsertCopy(HTREEITEM source, HTREEITEM parent, HTREEITEM after);
  void CopySubtree(HTREEITEM source, HTREEITEM parent);
  void SelectByKeyboard(HTREEITEM item);

  CKetrovaCtrl* m_pControl;
  DWORD m_exStyle = 0;
  COLORREF m_textColor = 0xFFFFFFFFu;
  bool m_keyboardSelection = false;
};
