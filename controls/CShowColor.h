// A window filled with one colour: the colour swatch beside the colour lists of the options
// pages and result windows.
#pragma once

#include "platform/mfc/CWnd.h"

class CDC;

class CShowColor : public CWnd {
 public:
  COLORREF colour = 0;
  // Fills the client area with the colour.
  void Paint(CDC* dc);
  DECLARE_MESSAGE_MAP()

 protected:
  void OnPaint();
};
