// The inner tree window of the Ketrova control. It turns mouse clicks, double-clicks, key
// presses and the tree's notifications (reflected to it by the control) into the control's
// events, moves items with their subtrees (the tree view cannot move an item), and lays its
// visible items out in rows so that a point can be hit-tested.
#pragma once

#include "platform/mfc/CTreeCtrl.h"

class CKetrovaCtrl;

class CxTreeCtrl : public CTreeCtrl {
  DECLARE_DYNAMIC(CxTreeCtrl)

 public:
  // Tree-view window styles.
  static constexpr DWORD kStyleHasButtons = 0x0001;
  static constexpr DWORD kStyleHasLines = 0x0002;
  static constexpr DWORD kStyleLinesAtRoot = 0x0004;
  static constexpr DWORD kStyleEditLabels = 0x0008;
  static constexpr DWORD kStyleDisableDragDrop = 0x0010;
  static constexpr DWORD kStyleNoToolTips = 0x0080;
  // The inner window's style: child, visible, border, tab stop, buttons, lines, lines at the
  // root, no drag and drop.
  static constexpr DWORD kInnerStyle = 0x50810017;

  // Hit-test answers.
  static constexpr UINT kHitNowhere = 0x0001;
  static constexpr UINT kHitOnItemIcon = 0x0002;
  static constexpr UINT kHitOnItemLabel = 0x0004;
  static constexpr UINT kHitOnItemIndent = 0x0008;
  static constexpr UINT kHitOnItemButton = 0x0010;
  static constexpr UINT kHitOnItemRight = 0x0020;
  static constexpr UINT kHitOnItemStateIcon = 0x0040;
  static constexpr UINT kHitOnItem = kHitOnItemIcon | kHitOnItemLabel | kHitOnItemStateIcon;

  // Label-edit notifications and their payload.
  static constexpr UINT kBeginLabelEdit = UINT(-459);
  static constexpr UINT kEndLabelEdit = UINT(-460);
  struct LabelEditInfo {
    NMHDR hdr;
    TVITEM item;
  };

  // Row layout, in pixels.
  static constexpr int kRowHeight = 16;
  static constexpr int kIndent = 19;
  static constexpr int kIconWidth = 16;
  static constexpr int kCharWidth = 6;
  static constexpr int kLabelPadding = 4;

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

  // Layout of the visible items (every ancestor expanded), one row each from the top.
  HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;
  // The item's row, or with textOnly its label; FALSE for an item that is not shown.
  BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const;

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
  struct Row {
    HTREEITEM item;
    int depth;
  };
  std::vector<Row> VisibleRows() const;
  struct ItemLayout {
    CRect row, button, stateIcon, icon, label;
  };
  ItemLayout Layout(const Row& row, int index) const;

  HTREEITEM MoveAfter(HTREEITEM item, HTREEITEM after);
  HTREEITEM InsertCopy(HTREEITEM source, HTREEITEM parent, HTREEITEM after);
  void CopySubtree(HTREEITEM source, HTREEITEM parent);
  void SelectByKeyboard(HTREEITEM item);

  CKetrovaCtrl* m_pControl;
  DWORD m_exStyle = 0;
  COLORREF m_textColor = 0xFFFFFFFFu;
  bool m_keyboardSelection = false;
};
