// Device-independent sections and the free-standing bitmaps known by handle alone.
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>

#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/CBitmap.h"

using halvory::platform::Image;

namespace {

// Bitmaps made by the free functions; only these are deleted by ::DeleteObject.
struct FreeStanding {
  // Held for the length of one table operation only. Two calls in a row, such as IsFreeStanding
  // and then Unregister, are not one atomic step.
  std::mutex mutex;
  std::set<CBitmap*> bitmaps;
};

FreeStanding& FreeStandingBitmaps() {
  // Allocated once and never deleted, so the table still exists while other static objects are
  // being destroyed at exit.
  static FreeStanding* table = new FreeStanding;
  return *table;
}

// Takes ownership: from here the table's raw pointer is what keeps track of the bitmap, until
// Unregister wraps it in a unique_ptr again.
HBITMAP Register(std::unique_ptr<CBitmap> bitmap) {
  auto& table = FreeStandingBitmaps();
  std::lock_guard lock(table.mutex);
  CBitmap* raw = bitmap.release();
  table.bitmaps.insert(raw);
  return *raw;
}

// Removes a free-standing bitmap from the table; null for any other handle.
std::unique_ptr<CBitmap> Unregister(HBITMAP handle) {
  auto& table = FreeStandingBitmaps();
  std::lock_guard lock(table.mutex);
  // The pointer serves only as a search key here, so a handle that is not in the table is simply
  // not found.
  auto it = table.bitmaps.find(CBitmap::FromHandle(handle));
  if (it == table.bitmaps.end()) return nullptr;
  std::unique_ptr<CBitmap> owned(*it);
  table.bitmaps.erase(it);
  return owned;
}

bool IsFreeStanding(HBITMAP handle) {
  auto& table = FreeStandingBitmaps();
  std::lock_guard lock(table.mutex);
  return table.bitmaps.count(CBitmap::FromHandle(handle)) != 0;
}

// A negative height marks a top-down picture, so the limits apply to its absolute value. Only
// uncompressed 24-bit and 32-bit pixels pass, which lets the copy loops below assume 3 or 4 bytes
// a pixel.
bool ValidDibHeader(const BITMAPINFOHEADER& h) {
  const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  return h.biSize >= sizeof(BITMAPINFOHEADER) && h.biWidth > 0 && height > 0 && h.biWidth <= Image::kMaxSide &&
         height <= Image::kMaxSide && h.biPlanes == 1 && (h.biBitCount == 24 || h.biBitCount == 32) &&
         h.biCompression == BI_RGB;
}

// The depth of a picture file: 32 for one with an alpha channel (32-bit BMP, PNG of colour
// type 4 or 6), else 24.
WORD FileDepth(const std::filesystem::path& file) {
  std::uint8_t head[32] = {};
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(head), sizeof(head));
  // A BMP keeps its bit count in bytes 28 and 29, hence the minimum of 30 bytes read; a PNG has
  // its colour type in byte 25. Shorter or other files fall through to 24.
  if (in.gcount() >= 30 && head[0] == 'B' && head[1] == 'M') return head[28] == 32 ? 32 : 24;
  if (in.gcount() >= 26 && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G')
    return head[25] == 4 || head[25] == 6 ? 32 : 24;
  return 24;
}

}  // namespace

std::size_t DibRowSize(LONG width, WORD bitCount) {
  if (width <= 0 || (bitCount != 24 && bitCount != 32)) return 0;
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, so 12 bytes of which 9 hold pixels.
  return ((std::size_t(width) * bitCount + 31) / 32) * 4;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
  // Cleared first, so a caller never keeps a stale pointer when the call fails.
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || !ValidDibHeader(info->bmiHeader)) return nullptr;
  auto dib = std::make_unique<CBitmap::DibBits>();
  dib->header = info->bmiHeader;
  // Only the basic header is copied, so a larger size accepted by the check must not be kept.
  dib->header.biSize = sizeof(BITMAPINFOHEADER);
  // The stored header keeps the sign of the height, and with it the row order; only the size
  // calculation uses the absolute value.
  const LONG height = dib->header.biHeight < 0 ? -dib->header.biHeight : dib->header.biHeight;
  dib->header.biSizeImage = DWORD(DibRowSize(dib->header.biWidth, dib->header.biBitCount) * std::size_t(height));
  dib->bits.assign(dib->header.biSizeImage, 0);
  auto bitmap = std::make_unique<CBitmap>();
  // Taken before the move below empties `dib`; the move hands over the same object, so the buffer
  // keeps its address.
  if (bits) *bits = dib->bits.data();
  bitmap->SetDib(std::move(dib));
  return Register(std::move(bitmap));
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  auto bitmap = std::make_unique<CBitmap>();
  if (!bitmap->CreateCompatibleBitmap(nullptr, width, height)) return nullptr;
  return Register(std::move(bitmap));
}

HBITMAP LoadImage(HINSTANCE module, UINT id, UINT type, int, int, UINT flags) {
  std::filesystem::path file;
  if (type != IMAGE_BITMAP || !halvory::platform::FindResourceBitmap(module, id, file)) return nullptr;
  auto bitmap = std::make_unique<CBitmap>();
  std::string error;
  if (!bitmap->LoadFromFile(file, error)) {
    halvory::platform::SetLastResourceError(error);
    return nullptr;
  }
  if (flags & LR_CREATEDIBSECTION) {
    // A copy, because the loaded bitmap is never registered on this path and is destroyed on
    // return.
    const Image image = *bitmap->GetImage();
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), image.Width(), image.Height(), 1, FileDepth(file), BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section) return nullptr;
    CBitmap::FromHandle(section)->SetImage(image);
    return section;
  }
  return Register(std::move(bitmap));
}

BOOL DeleteObject(HBITMAP bitmap) {
  if (!bitmap) return FALSE;
  // A free-standing bitmap is destroyed right here, with the temporary that Unregister returns.
  // Any other handle belongs to a CBitmap object that lives on, so only its contents are deleted
  // below.
  if (Unregister(bitmap)) return TRUE;
  return CBitmap::FromHandle(bitmap)->DeleteObject();
}

int GetObject(HBITMAP handle, int size, void* out) {
  if (!handle || !out) return 0;
  const CBitmap* bitmap = CBitmap::FromHandle(handle);
  BITMAP bm{};
  if (!bitmap->GetBitmap(&bm)) return 0;
  // A section asked for with a buffer too small for DIBSECTION still gets the plain BITMAP part.
  if (bitmap->IsDibSection() && size >= int(sizeof(DIBSECTION))) {
    DIBSECTION ds{};
    ds.dsBm = bm;
    ds.dsBmih = bitmap->GetDib()->header;
    std::memcpy(out, &ds, sizeof(ds));
    return int(sizeof(DIBSECTION));
  }
  if (size < int(sizeof(BITMAP))) return 0;
  std::memcpy(out, &bm, sizeof(bm));
  return int(sizeof(BITMAP));
}

int GetDIBits(HDC, HBITMAP handle, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
  if (!handle || !info || usage != DIB_RGB_COLORS) return 0;
  const Image* image = CBitmap::FromHandle(handle)->GetImage();
  if (!image) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  // Without a buffer this is a query: the header is overwritten before any check, so it may come
  // in unfilled. A 10 by 4 picture reports 32 bits and 40 * 4 = 160 bytes.
  if (!bits) {
    h = {sizeof(BITMAPINFOHEADER), image->Width(), image->Height(), 1, 32, BI_RGB,
         DWORD(DibRowSize(image->Width(), 32) * std::size_t(image->Height())), 0, 0, 0, 0};
    return image->Height();
  }
  // The width must match the picture; of the height only the sign matters later, as the line count
  // comes from the picture itself.
  if (!ValidDibHeader(h) || h.biWidth != image->Width()) return 0;
  const UINT height = UINT(image->Height());
  if (start >= height) return 0;
  lines = std::min(lines, height - start);
  const std::size_t row = DibRowSize(h.biWidth, h.biBitCount), bytes = h.biBitCount / 8;
  auto* out = static_cast<std::uint8_t*>(bits);
  for (UINT line = 0; line < lines; ++line) {
    // Scan line s counts from the bottom of the picture; top-down rows count from the top.
    const int scan = int(start + line);
    const int y = h.biHeight < 0 ? scan : int(height) - 1 - scan;
    // Counted from `line`, not `scan`: the buffer begins with the first line asked for.
    std::uint8_t* dst = out + row * line;
    for (int x = 0; x < h.biWidth; ++x) {
      const auto c = image->GetPixel(x, y);
      std::uint8_t* p = dst + bytes * std::size_t(x);
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
      if (bytes == 4) p[3] = c.a;
    }
    // Clears the padding at the end of the row, which may be 0 bytes long.
    std::memset(dst + bytes * std::size_t(h.biWidth), 0, row - bytes * std::size_t(h.biWidth));
  }
  return int(lines);
}

int SetDIBits(HDC, HBITMAP handle, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  if (!handle || !info || !bits || usage != DIB_RGB_COLORS) return 0;
  CBitmap* bitmap = CBitmap::FromHandle(handle);
  Image* image = bitmap->GetImage();
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (!image || !ValidDibHeader(h) || h.biWidth != image->Width()) return 0;
  const UINT height = UINT(image->Height());
  if (start >= height) return 0;
  lines = std::min(lines, height - start);
  const std::size_t row = DibRowSize(h.biWidth, h.biBitCount), bytes = h.biBitCount / 8;
  const auto* in = static_cast<const std::uint8_t*>(bits);
  for (UINT line = 0; line < lines; ++line) {
    const int scan = int(start + line);
    // With height 10, scan 0 is y = 9 for bottom-up rows and y = 0 for top-down ones.
    const int y = h.biHeight < 0 ? scan : int(height) - 1 - scan;
    const std::uint8_t* src = in + row * line;
    for (int x = 0; x < h.biWidth; ++x) {
      const std::uint8_t* p = src + bytes * std::size_t(x);
      // Bytes are stored blue, green, red; 24-bit pixels carry no alpha and become opaque.
      image->SetPixel(x, y, {p[2], p[1], p[0], bytes == 4 ? p[3] : std::uint8_t(255)});
    }
  }
  bitmap->CommitImage();
  return int(lines);
}

BOOL CBitmap::Attach(HBITMAP handle) {
  // Refuses a bitmap that already has contents, and handles owned by other CBitmap objects. These
  // checks come before Unregister, so a refused handle stays in the table.
  if (m_image || m_dib || !handle || !IsFreeStanding(handle)) return FALSE;
  std::unique_ptr<CBitmap> from = Unregister(handle);
  // Another thread may have taken the handle since the check above.
  if (!from) return FALSE;
  // Only the contents move; the emptied source object is destroyed on return, so the old handle
  // must not be used afterwards.
  m_dib = std::move(from->m_dib);
  m_image = std::move(from->m_image);
  return TRUE;
}

HBITMAP CBitmap::Detach() {
  if (!m_image && !m_dib) return nullptr;
  // The contents go into a new object, so the handle returned differs from the one this bitmap
  // had. The caller must pass it to ::DeleteObject or Attach to release it.
  auto out = std::make_unique<CBitmap>();
  out->m_dib = std::move(m_dib);
  out->m_image = std::move(m_image);
  return Register(std::move(out));
}
