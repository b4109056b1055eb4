// Bitmaps, device contexts, brushes, pens and image lists over the in-memory image. A CDC
// here is a memory device context: it draws into the bitmap selected into it; a window's or
// the screen's device context draws nothing but measures text.
//
// The headless font: every character (UTF-8 code point) is a cell kHeadlessCharWidth pixels
// wide and kHeadlessCharHeight high; drawn, a character is a solid block of the text colour
// inside its cell (margins of one pixel left and right, three above and below), a space
// leaves its cell empty.
#pragma once

#include <utility>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CObject.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Image.h"

namespace halvory::platform {
inline constexpr int kHeadlessCharWidth = 7;
inline constexpr int kHeadlessCharHeight = 16;
}  // namespace halvory::platform

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;
};

// Device-independent bitmaps: rows bottom first (a negative height: top first), blue, green,
// red (and alpha at 32 bits) bytes, each row padded to a multiple of 4 bytes.
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr int PS_SOLID = 0;

class CDC;
class CFont;
struct HICON__;
using HICON = HICON__*;
struct TEXTMETRIC;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

class CGdiObject : public CObject {
  DECLARE_DYNAMIC(CGdiObject)

 public:
  virtual BOOL DeleteObject() { return FALSE; }
};

class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)

 public:
  CBitmap() = default;
  // A bitmap of the given size; pixels start black (opaque).
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  // bits: rows top first, `bitsPerPixel` 24 (b, g, r) or 32 (b, g, r, a), each row padded to
  // 2 bytes as CreateBitmap expects; null leaves the pixels black.
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  // Loads bitmap `id` of the current resource source. FALSE (with the reason in
  // halvory::platform::LastResourceError()) when it is missing or unreadable.
  BOOL LoadBitmap(UINT id);
  // One of the system's own bitmaps (OBM_SIZE: the size grip); FALSE for others.
  BOOL LoadOEMBitmap(UINT id);
  BOOL LoadFromFile(const std::filesystem::path& path, std::string& error);
  BOOL DeleteObject() override;
  bool IsEmpty() const { return !m_image; }
  int GetBitmap(BITMAP* info) const;
  CSize GetBitmapDimension() const;

  // The pixels; null while nothing was created. For a device-independent section the bits
  // are the pixels: the image is made from them on every call, and changes to it are kept only
  // through CommitImage (device contexts drawing into the section do that).
  halvory::platform::Image* GetImage();
  const halvory::platform::Image* GetImage() const;
  void SetImage(halvory::platform::Image image);
  void CommitImage();

  // Device-independent sections (CreateDIBSection, LoadImage with LR_CREATEDIBSECTION).
  bool IsDibSection() const { return m_dib != nullptr; }
  // 24 or 32 for a section, 32 for other bitmaps.
  int GetBitsPerPixel() const;
  // Takes over the bitmap of a handle made by CreateDIBSection, CreateCompatibleBitmap, LoadImage
  // or ResampleBitmap-like calls (the handle is gone afterwards; this object's handle stands
  // for the bitmap); FALSE when this object already holds one or the handle owns nothing.
  BOOL Attach(HBITMAP bitmap);
  // Hands the bitmap out as a free-standing handle (freed with ::DeleteObject).
  HBITMAP Detach();

  // The handle is the object's token (null while nothing was created).
  operator HBITMAP() const {
    return m_image || m_dib ? reinterpret_cast<HBITMAP>(const_cast<CBitmap*>(this)) : nullptr;
  }
  static CBitmap* FromHandle(HBITMAP h) { return reinterpret_cast<CBitmap*>(h); }

  struct DibBits {
    BITMAPINFOHEADER header{};
    std::vector<std::uint8_t> bits;
  };
  DibBits* GetDib() { return m_dib.get(); }
  const DibBits* GetDib() const { return m_dib.get(); }
  void SetDib(std::unique_ptr<DibBits> dib);

 private:
  void RefreshFromDib() const;
  mutable std::unique_ptr<halvory::platform::Image> m_image;
  std::unique_ptr<DibBits> m_dib;
};

// Free-standing bitmaps, known by handle alone; each is freed with ::DeleteObject.
// CreateDIBSection: 24 or 32 bits, BI_RGB; *bits points at the section's pixels.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Bitmap `id` of a resource module (LR_CREATEDIBSECTION: as a section of the file's depth, 32
// bits for pictures with an alpha channel, else 24); null when missing or unreadable.
HBITMAP LoadImage(HINSTANCE module, UINT id, UINT type, int cx, int cy, UINT flags);
// Frees a free-standing bitmap; for a bitmap owned by a CBitmap object, frees its pixels.
BOOL DeleteObject(HBITMAP bitmap);
// BITMAP (or DIBSECTION for a section, when `size` holds one) of a bitmap; bytes written.
int GetObject(HBITMAP bitmap, int size, void* out);
// Rows [start, start + lines) (bottom-up numbering) as 24- or 32-bit BI_RGB rows. With bits
// null, fills the header from the bitmap (32 bits) and answers its height. 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// Row size of a device-independent bitmap; 0 for widths and depths no section takes.
std::size_t DibRowSize(LONG width, WORD bitCount);

// System bitmaps and colours.
constexpr UINT OBM_SIZE = 32766;
// The system colours of the headless screen, a fixed table:
//   COLOR_MENU, COLOR_BTNFACE      RGB(240, 240, 240)
//   COLOR_WINDOW, COLOR_BTNHIGHLIGHT, COLOR_HIGHLIGHTTEXT   RGB(255, 255, 255)
//   COLOR_HIGHLIGHT                RGB(0, 120, 215)
//   COLOR_GRAYTEXT                 RGB(109, 109, 109)
//   COLOR_BTNSHADOW                RGB(160, 160, 160)
//   COLOR_WINDOWTEXT and all others RGB(0, 0, 0)
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
COLORREF GetSysColor(int index);
// One brush per system colour, owned by the system (never deleted by the caller).
HBRUSH GetSysColorBrush(int index);

class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)

 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  BOOL CreateSolidBrush(COLORREF color) {
    m_color = color;
    m_created = true;
    return TRUE;
  }
  BOOL DeleteObject() override {
    bool was = m_created;
    m_created = false;
    return was ? TRUE : FALSE;
  }
  COLORREF GetColor() const { return m_color; }
  bool IsCreated() const { return m_created; }
  operator HBRUSH() const { return m_created ? reinterpret_cast<HBRUSH>(const_cast<CBrush*>(this)) : nullptr; }
  static CBrush* FromHandle(HBRUSH h) { return reinterpret_cast<CBrush*>(h); }

 private:
  COLORREF m_color = 0;
  bool m_created = false;
};

class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)

 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color) {
    m_style = style;
    m_width = width < 1 ? 1 : width;
    m_color = color;
    return TRUE;
  }
  COLORREF GetColor() const { return m_color; }
  int GetWidth() const { return m_width; }

 private:
  int m_style = PS_SOLID;
  int m_width = 1;
  COLORREF m_color = 0;
};

// DrawText formats.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

namespace halvory::platform {
// One drawing call a device context made, as tests read them back.
struct DrawCall {
  // "FillSolidRect", "FillRect", "FrameRect", "DrawFocusRect", "DrawText", "BitBlt",
  // "TransparentBlt", "LineTo" (its rect runs from the current point, left and top, to the
  // line's end, right and bottom; the colour is the pen's)
  std::string what;
  CRect rect;
  COLORREF color = 0;  // fill, frame, text or transparent colour
  CString text;
  UINT format = 0;
  int bkMode = 0;
};
}  // namespace halvory::platform

class CDC : public CObject {
  DECLARE_DYNAMIC(CDC)

 public:
  CDC() = default;
  // Appends every drawing call from now on to `calls` (null stops).
  void RecordInto(std::vector<halvory::platform::DrawCall>* calls) { m_record = calls; }
  BOOL CreateCompatibleDC(CDC* dc) { return TRUE; }
  BOOL DeleteDC();
  // Selecting answers the object selected before (null the first time).
  CBitmap* SelectObject(CBitmap* bitmap);
  CBrush* SelectObject(CBrush* brush);
  CPen* SelectObject(CPen* pen);
  CBitmap* GetCurrentBitmap() const { return m_bitmap; }

  void FillSolidRect(const RECT& rect, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  void FillRect(const RECT& rect, CBrush* brush);
  void FrameRect(const RECT& rect, CBrush* brush);
  // Outline with the current pen, inside with the current brush (if any).
  BOOL Rectangle(int left, int top, int right, int bottom);
  BOOL Rectangle(const RECT& rect) { return Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
  CPoint MoveTo(int x, int y);
  // Draws with the current pen from the current point up to, not including, (x, y).
  BOOL LineTo(int x, int y);
  COLORREF SetPixel(int x, int y, COLORREF color);
  COLORREF GetPixel(int x, int y) const;
  BOOL BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop = SRCCOPY);
  BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                  int srcHeight, DWORD rop = SRCCOPY);
  int SetStretchBltMode(int mode) {
    int old = m_stretchMode;
    m_stretchMode = mode;
    return old;
  }
  // Text colours and background mode (TRANSPARENT, OPAQUE), kept for whoever draws text.
  COLORREF SetBkColor(COLORREF color) { return std::exchange(m_bkColor, color); }
  COLORREF GetBkColor() const { return m_bkColor; }
  int SetBkMode(int mode) { return std::exchange(m_bkMode, mode); }
  int GetBkMode() const { return m_bkMode; }
  COLORREF SetTextColor(COLORREF color) { return std::exchange(m_textColor, color); }
  COLORREF GetTextColor() const { return m_textColor; }
  // Text in the headless font. DrawText answers the height drawn; without DT_NOPREFIX a single
  // '&' is not drawn ("&&" draws one); without DT_SINGLELINE '\n' starts a line; DT_EXPANDTABS
  // moves a tab to the next multiple of eight cells, else a tab is one cell. Clipped to the
  // rectangle; DT_CALCRECT only sets its right and bottom.
  CSize GetTextExtent(const CString& text) const;
  int DrawText(const CString& text, LPRECT rect, UINT format);
  // Fonts (CFont.h): text is measured and drawn in the selected font's cell (none selected: the
  // headless cell). DT_WORDBREAK breaks lines between words so that each fits the rectangle's
  // width (a longer word stands alone); with DT_CALCRECT the rectangle then takes the widest
  // line's width. DT_NOCLIP draws beyond the rectangle.
  CFont* SelectObject(CFont* font);
  CFont* GetCurrentFont() const;
  CSize GetTextExtent(LPCTSTR text, int count) const;
  BOOL GetTextMetrics(TEXTMETRIC* metrics) const;
  // The drawing area: the selected bitmap's rectangle (empty without one); answers SIMPLEREGION
  // (2), or NULLREGION (1) when empty.
  int GetClipBox(LPRECT rect) const;
  // PATCOPY fills with the selected brush (FALSE without one).
  BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
  // The dotted focus frame, drawn by inverting every other pixel of the border: drawing it
  // twice restores the pixels.
  void DrawFocusRect(LPCRECT rect);
  // Copies a block, leaving out the source pixels of the transparent colour (scaled by nearest
  // pixel when the sizes differ).
  BOOL TransparentBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                      int srcHeight, UINT transparent);
  HDC GetSafeHdc() const { return reinterpret_cast<HDC>(const_cast<CDC*>(this)); }
  static CDC* FromHandle(HDC h) { return reinterpret_cast<CDC*>(h); }

 private:
  COLORREF m_bkColor = 0x00FFFFFF;
  COLORREF m_textColor = 0;
  int m_bkMode = 2;
  halvory::platform::Image* Target() const { return m_bitmap ? m_bitmap->GetImage() : nullptr; }
  CBitmap* m_bitmap = nullptr;
  CBrush* m_brush = nullptr;
  CPen* m_pen = nullptr;
  HFONT m_font = nullptr;
  CPoint m_point;
  int m_stretchMode = 1;
  std::vector<halvory::platform::DrawCall>* m_record = nullptr;
  void Record(const char* what, const RECT& rect, COLORREF color, const CString& text = CString(), UINT format = 0);
  void Drawn();
};

// Device contexts of a window (null: the screen): no pixels, the headless font. Each GetDC is
// freed by one ReleaseDC.
HDC GetDC(HWND wnd);
int ReleaseDC(HWND wnd, HDC dc);

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

// A list of equally sized images.
class CImageList : public CObject {
  DECLARE_DYNAMIC(CImageList)

 public:
  CImageList() = default;
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  BOOL DeleteImageList();
  bool IsCreated() const { return m_cx > 0; }
  // Adds each cx-wide piece of the bitmap; answers the index of the first, -1 on failure.
  int Add(CBitmap* bitmap, CBitmap* mask = nullptr);
  int Add(CBitmap* bitmap, COLORREF maskColor);
  // The icon's picture as one image (cut or padded to the list's size); -1 for no icon.
  int Add(HICON icon);
  BOOL Replace(int index, CBitmap* bitmap, CBitmap* mask = nullptr);
  BOOL Remove(int index);
  int GetImageCount() const { return int(m_images.size()); }
  BOOL SetImageCount(UINT count);
  CSize GetImageSize() const { return CSize(m_cx, m_cy); }
  UINT GetFlags() const { return m_flags; }
  const halvory::platform::Image* GetImage(int index) const;

 private:
  int AddPieces(const halvory::platform::Image& strip, bool useMaskColor, COLORREF maskColor);
  int m_cx = 0;
  int m_cy = 0;
  UINT m_flags = 0;
  std::vector<halvory::platform::Image> m_images;
};
