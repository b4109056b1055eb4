// Standard control parts drawn by the system: the check box of an owner-drawn list
// (DrawFrameControl with DFC_BUTTON and DFCS_BUTTONCHECK). A check box is the rectangle filled
// with the window colour inside a one-pixel frame of the button shadow colour; a checked one
// carries a tick in the window-text colour. Every part is drawn with the device context's own
// calls, so a recording device context lists them. Also the DrawText formats the owner-drawn
// lists use (the headless DrawText lays text from the top and cuts it at the rectangle).
#pragma once

#include "platform/mfc/CBitmap.h"

constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFCS_BUTTONCHECK = 0x0000;
constexpr UINT DFCS_CHECKED = 0x0400;
constexpr UINT DFCS_FLAT = 0x4000;

// FALSE for a null device context or rectangle, a type other than DFC_BUTTON or a state other
// than a check box.
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state);
