// Resampling and recolouring of small bitmaps (the main window's menu check-mark images).
#pragma once

#include "platform/mfc/CBitmap.h"

// A new bitmap of width x height holding the source scaled with an area-averaging filter (each
// target pixel the area-weighted mean of the source pixels it covers, in single precision,
// truncated). Null when one axis grows while the other shrinks, or for an empty source or
// target. The source is neither changed nor freed; the caller owns the result.
HBITMAP ResampleBitmap(HBITMAP source, WORD width, WORD height);

// Paints every pure black pixel (RGB 0, 0, 0) of the bitmap in `colour`.
void RecolorBlack(CBitmap& bitmap, COLORREF colour);
