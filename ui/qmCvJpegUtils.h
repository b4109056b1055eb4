// Bitmaps written as .bmp files that the host and the pages can load by name.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CString.h"

class qmCvJpegUtils {
 public:
  virtual ~qmCvJpegUtils() = default;

  // Bitmap resource `id` of the current resource module written as .bmp. An empty path
  // receives a fresh temporary name ending in ".bmp". 1 on success, 0 on failure.
  static int CreateBitmapFile(UINT id, CString& path);
  static int CreateDibBitmapFile(UINT id, CString& path);
  static int WriteBitmapFile(CBitmap& bitmap, CString& path);

  // The packed device-independent bitmap: the 40-byte information header, the colour table
  // (none above 8 bits per pixel) and the pixel rows, bottom row first, each padded to 4
  // bytes. Empty when the bitmap is empty or the compression cannot be had (only
  // uncompressed rows are written; bit fields, code 3, are refused).
  static std::vector<std::uint8_t> BitmapToDib(CBitmap& bitmap, DWORD compression,
                                               const void* palette = nullptr);
};
