// A drop-down list whose entries carry check boxes. The closed control shows the texts of the
// checked entries joined with the user's list separator; one entry may be the select-all entry,
// which checks or unchecks every entry and follows their state. An entry is checked when its
// item data is non-zero.
//
// The drop-down list is subclassed the first time it asks the control for its colours: clicks
// toggle entries and keep the list open, a space toggles the list's current entry, and the list
// never reports a selection. The list works on the check combo box dropped down last.
#pragma once

#include "platform/mfc/Controls.h"

class CCheckComboBox : public CComboBox {
  DECLARE_DYNAMIC(CCheckComboBox)

 public:
  CCheckComboBox() = default;
  ~CCheckComboBox() override;

  // Creates the control as an owner-drawn (variable) drop-down list with strings.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The result of setting the item data (negative on failure); on success the joined text is
  // rebuilt when next asked and the control is redrawn.
  int SetCheck(int index, bool checked);
  bool GetCheck(int index) const { return GetItemData(index) != 0 && GetItemData(index) != DWORD_PTR(CB_ERR); }
  void CheckAll(bool checked);
  CString GetJoinedText();
  // The select-all entry, -1 for none (set by the owner).
  int m_nAllIndex = -1;
  HWND GetListHandle() const { return m_hListBox; }

  // The check combo box whose list was dropped down last; null when none (or it is gone).
  static CCheckComboBox* GetCurrent();

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  DECLARE_MESSAGE_MAP()

 protected:
  void OnDropDown();
  void RecalcText();
  // A click at point (list client coordinates) in the drop-down list.
  void ToggleAtPoint(HWND list, CPoint point);
  // The space key in the drop-down list.
  void ToggleCurrent(HWND list);
  void NotifySelChange();
  static LRESULT CheckListProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data);

  CString m_strText;
  HWND m_hListBox = nullptr;
  bool m_bTextValid = false;
  bool m_bItemHeightSet = false;
};
