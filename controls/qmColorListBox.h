// Owner-drawn list boxes on a light blue background. qmColorListBox lists entries normally;
// qmrvnColorListBox shows a single reference entry, colouring it by the list box's focus and
// selection, and hands its context command (32822) to its parent.
#pragma once

#include "platform/mfc/Controls.h"

class qmColorListBox : public CListBox {
  DECLARE_DYNAMIC(qmColorListBox)

 public:
  // The background of the list and of its entries.
  static constexpr COLORREF kListColour = RGB(207, 228, 247);

  qmColorListBox();
  ~qmColorListBox() override;

  COLORREF GetListColour() const { return m_crList; }
  HBRUSH CtlColor(CDC* dc, UINT ctlColor);
  void DrawItem(LPDRAWITEMSTRUCT item) override;

  DECLARE_MESSAGE_MAP()

 protected:
  // The entry's text in the colour, without prefixes, tabs expanded when the list box has tab
  // stops; the device context's text colour and background mode are restored.
  void DrawEntryText(CDC* dc, const DRAWITEMSTRUCT& item, COLORREF colour);
  // The horizontal scrolling extent: 0.8 of the widest entry text.
  void UpdateHorizontalExtent();

  CBrush m_brBackground;
  COLORREF m_crList;
};

class qmrvnColorListBox : public qmColorListBox {
  DECLARE_DYNAMIC(qmrvnColorListBox)

 public:
  // The context command that clears the reference; the parent page maps it.
  static constexpr UINT kClearReferenceCommand = 32822;

  // Selects the entry and redraws the whole control.
  virtual void SelectAndRedraw(int index);

  HBRUSH CtlColor(CDC* dc, UINT ctlColor);
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnSetFocus(CWnd* oldWnd);
  void OnKillFocus(CWnd* newWnd);
  void OnClearReference();
  void DrawItem(LPDRAWITEMSTRUCT item) override;

  DECLARE_MESSAGE_MAP()
};
