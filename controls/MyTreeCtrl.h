// The result tree of the find/replace main window: under one root item, one child per found
// feature, its item data the index of its entry in the results' feature list, its check mark
// shown by its image (odd images are checked). Several results may be selected (the
// TVIS_SELECTED state, apart from the tree's caret): Ctrl-click toggles, Shift-click and
// Shift+Up/Down select ranges, dragging in empty space draws a selection rectangle. A context
// menu checks or unchecks the selected results. After every change of the selection the same
// features are selected in the host and the main window is brought up to date
// (qmResultTreeHost.h).
#pragma once

#include <optional>
#include <vector>

#include "controls/qmResultTreeHost.h"
#include "framework/CCvPreferenceToggle.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CTreeCtrl.h"

class MyTreeCtrl : public CTreeCtrl {
  DECLARE_DYNAMIC(MyTreeCtrl)

 public:
  static constexpr UINT kCheckCommand = 740;
  static constexpr UINT kDragTimer = 1;
  static constexpr UINT kDragTimerElapse = 75;

  // Builds the context menu and switches the host's preference toggle 64 on.
  MyTreeCtrl();
  // Restores the toggle and destroys the menu and the window.
  ~MyTreeCtrl() override;

  // Results by position n among the root's children (from 0); missing ones answer -1, false or
  // an empty text.
  LPARAM GetItemDataAt(int n) const;
  void SetItemDataAt(int n, DWORD_PTR data);
  bool IsCheckedAt(int n) const;
  bool IsChecked(HTREEITEM item) const;
  // Changes the image pair only when the state differs.
  void SetCheckAt(int n, bool checked);
  void SetCheck(HTREEITEM item, bool checked);
  CString GetItemTextAt(int n) const;
  void SetItemTextAt(int n, const CString& text);
  int FindChildByText(const CString& text) const;

  // Deletes every item and inserts the root (resource string 106), unselected.
  void ResetTree();
  int GetSelectedCount() const;
  HTREEITEM GetFirstSelectedResult() const;
  HTREEITEM GetNextSelectedResult(HTREEITEM item) const;
  bool IsItemSelected(HTREEITEM item) const;
  // Unselects the root and every selected child but `except`.
  void ClearSelection(HTREEITEM except = nullptr);
  // Empties the list's selection, then appends the entry and index of every selected result;
  // false when nothing is selected.
  bool CopySelectionToList(qmResultTreeList& list);
  // Selects the visible items from the anchor to the item (either way round) and unselects
  // every other visible item.
  void SelectRange(HTREEITEM anchor, HTREEITEM item);
  // The selected visible items, in order.
  void CollectSelected(std::vector<HTREEITEM>& items) const;
  void ClearVisibleSelection();
  // An unselected item under the cursor becomes the only selection and the caret.
  void SelectItemAtCursor();
  // Selects the selected results' features in the host and updates the main window (see the
  // source); `report` sends the status reports.
  void OnSelectionChanged(bool report);
  void ShowContextMenu(CPoint screen);

  HTREEITEM GetAnchor() const { return m_hAnchor; }
  bool GetMarkFlag() const { return m_bMark; }
  bool IsInNotify() const { return m_bInNotify; }
  CMenu& GetContextMenu() { return m_menu; }
  // The selection rectangle in client coordinates while one is drawn (empty otherwise).
  const CRect& GetDragRect() const { return m_dragRect; }

  DECLARE_MESSAGE_MAP()

 protected:
  void OnLButtonDown(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnKeyDown(UINT key, LPARAM keyFlags);
  void OnKillFocusNotify(NMHDR* hdr, LRESULT* result);
  void OnCheckCommand();

 private:
  HTREEITEM Root() const { return GetRootItem(); }
  HTREEITEM ChildAt(int n) const;
  bool IsResult(HTREEITEM item) const;
  void SetSelected(HTREEITEM item, bool selected);
  bool OnItem(CPoint point, HTREEITEM* item) const;
  void SelectItemAtPoint(CPoint screen);
  qmResultTreeList* ResultList() const;
  // The selection rectangle of the left or right button, until the button is released, Escape
  // is pressed or the tree loses the capture.
  void TrackSelectionRectangle(bool left, UINT flags, CPoint start);
  void DrawDragRect(const CRect& rect);
  void SetMenuText(UINT stringId);

  HTREEITEM m_hAnchor = nullptr;
  bool m_bMark = true;
  std::optional<CCvPreferenceToggle> m_toggle;
  CMenu m_menu;
  bool m_bTextOnly = true;
  bool m_bInNotify = false;
  CRect m_dragRect;
};
