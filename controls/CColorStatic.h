// A static text and a group box painted in given colours: the text colour and the background
// go into the device context, the background brush paints the rest.
#pragma once

#include "platform/mfc/Controls.h"

class CColorStatic : public CStatic {
  DECLARE_DYNAMIC(CColorStatic)

 public:
  CColorStatic();
  ~CColorStatic() override;
  void SetColors(COLORREF text, COLORREF background);
  HBRUSH CtlColor(CDC* dc, UINT ctlColor);

  DECLARE_MESSAGE_MAP()

 protected:
  COLORREF m_crText;
  COLORREF m_crBackground;
  CBrush m_brBackground;
};

class CColorGroup : public CButton {
  DECLARE_DYNAMIC(CColorGroup)

 public:
  CColorGroup();
  ~CColorGroup() override;
  void SetColors(COLORREF text, COLORREF background);
  HBRUSH CtlColor(CDC* dc, UINT ctlColor);

  DECLARE_MESSAGE_MAP()

 protected:
  COLORREF m_crText;
  COLORREF m_crBackground;
  CBrush m_brBackground;
};
