// The list of a combo box with a drop-down part: a window of its own (class "ComboLBox", a
// child of the combo box made on the first drop-down), so that a combo box may subclass it.
// When it is shown it asks the combo box for its colours (WM_CTLCOLORLISTBOX, lParam the
// list's handle). Its rows are the combo box's items, from the top index down, each as high as
// the combo box says. The list follows the mouse: a move or a press over an item makes it the
// list's current item (LB_GETCURSEL); releasing the button chooses it (the combo box selects it,
// sends CBN_SELENDOK and CBN_SELCHANGE) and closes the list (CBN_CLOSEUP). Typed characters
// (WM_CHAR) do nothing by default.
#pragma once

#include "platform/mfc/Controls.h"

constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;

class CComboListBox : public CWnd {
  DECLARE_DYNAMIC(CComboListBox)

 public:
  const char* DefaultClassName() const override { return "ComboLBox"; }
  // The combo box of the list; null once it is gone.
  CComboBox* GetComboBox() const;
  int GetTopIndex() const { return m_top; }
  // LB_ERR for an index outside the items.
  int SetTopIndex(int index);
  // The item under a point of the client area; -1 below the last row or above the first.
  int ItemFromPoint(CPoint point) const;
  // The item's row in client coordinates (rows above the top index lie above 0).
  BOOL GetItemRect(int index, LPRECT rect) const;

  // A user's press and release over item `index` (mouse messages, through the subclasses).
  bool UserSelect(int index) override;
  // The mouse moving over item `index`.
  bool UserHover(int index);
  // A typed character.
  bool UserChar(char c);
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class CComboBox;
  CPoint ItemMiddle(int index) const;
  int m_cur = -1;
  int m_top = 0;
};
