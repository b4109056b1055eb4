// A button drawn from a strip of three images side by side (normal, pressed, hover), black
// being transparent. The hover image shows while the mouse is over the button.
#pragma once

#include "platform/mfc/Controls.h"

class CHoverButton : public CBitmapButton {
  DECLARE_DYNAMIC(CHoverButton)

 public:
  CHoverButton();
  ~CHoverButton() override;

  // Loads the image strip (bitmap resource of the current resource source); each image is a
  // third of its width. FALSE when it is missing.
  BOOL LoadBitmap(UINT stripId);
  bool IsHovering() const { return m_bHover != FALSE; }
  int GetImageWidth() const { return m_nImageWidth; }
  int GetImageHeight() const { return m_nImageHeight; }
  CToolTipCtrl& GetToolTip() { return m_toolTip; }

  HBRUSH CtlColor(CDC* dc, UINT ctlColor);
  void OnMouseMove(UINT flags, CPoint point);
  LRESULT OnMouseHover(WPARAM wParam, LPARAM lParam);
  LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
  BOOL PreTranslateMessage(MSG* msg) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;

  DECLARE_MESSAGE_MAP()

 protected:
  BOOL m_bHover = FALSE;
  int m_nImageWidth = 0;
  int m_nImageHeight = 0;
  CBitmap m_bmpStrip;
  BOOL m_bTracking = FALSE;
  CBrush m_brBackground;
  COLORREF m_crBackground;
  CToolTipCtrl m_toolTip;
};
