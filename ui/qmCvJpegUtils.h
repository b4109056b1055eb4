// Pictures for reports and for the host: the model view saved as the report's JPEG image,
// bitmaps written as .bmp files that the host and the pages can load by name, and icons.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Icon.h"

struct IModelDoc;

class qmCvJpegUtils {
 public:
  virtual ~qmCvJpegUtils() = default;

  // Has the host save the document's current view as the current report's image of `name`
  // (its Jpeg folder, "<name>.jpg"). 1 with `path` set to the file on success; 0 with `path`
  // untouched for an empty name, else 0 with `path` empty.
  static int SaveModelImage(CString& path, const CString& name, IModelDoc* document);

  // Icon `id` from the resource module that holds it; null when none does or its picture
  // cannot be read, with the reason in halvory::platform::LastResourceError().
  static HICON LoadIconFromResources(UINT id);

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
