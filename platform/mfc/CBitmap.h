// Bitmaps, device contexts, brushes, pens and image lists over the in-memory image. A CDC
// here is a memory device context: it draws into the bitmap selected into it.
#pragma once

#include <utility>

#include <memory>
#include <vector>

#include "platform/mfc/CObject.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/Image.h"

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;
};

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int PS_SOLID = 0;

class CDC;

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

  // The pixels; null while nothing was created.
  halvory::platform::Image* GetImage() { return m_image.get(); }
  const halvory::platform::Image* GetImage() const { return m_image.get(); }
  void SetImage(halvory::platform::Image image);

  // The handle is the object's token (null while nothing was created).
  operator HBITMAP() const { return m_image ? reinterpret_cast<HBITMAP>(const_cast<CBitmap*>(this)) : nullptr; }
  static CBitmap* FromHandle(HBITMAP h) { return reinterpret_cast<CBitmap*>(h); }

 private:
  std::unique_ptr<halvory::platform::Image> m_image;
};

// System bitmaps and colours.
constexpr UINT OBM_SIZE = 32766;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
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

class CDC : public CObject {
  DECLARE_DYNAMIC(CDC)

 public:
  CDC() = default;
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
  CPoint m_point;
  int m_stretchMode = 1;
};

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
