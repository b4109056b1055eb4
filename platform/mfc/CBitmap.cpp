/*
 * Keeps bitmaps, drawing and image lists in memory, with an Image as the common pixel store. A
 * bitmap may also own section bits (m_dib); these are then the master copy, GetImage() rebuilds
 * the image from them and CommitImage() writes it back. A device context draws through Target()
 * and then calls Drawn(), which commits the selected bitmap, so changes not committed are lost at
 * the next GetImage(). Image lists cut cell-sized copies out of bitmaps and icons and do not refer
 * to the source afterwards.
 */
#include "platform/mfc/CBitmap.h"

#include <algorithm>
#include <map>

#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/Icon.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CImageList, CObject)

using halvory::platform::Image;
using halvory::platform::Rgba;
using halvory::platform::ToColorRef;
using halvory::platform::ToRgba;

// CBitmap ----------------------------------------------------------------------------------

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) {
  // A bitmap that already has an image refuses to be created again; DeleteObject() has to come
  // first. The device context is not consulted.
  if (m_image || width <= 0 || height <= 0 || width > Image::kMaxSide || height > Image::kMaxSide) return FALSE;
  m_image = std::make_unique<Image>(width, height);
  return TRUE;
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (m_image || width <= 0 || height <= 0 || planes != 1 || width > Image::kMaxSide || height > Image::kMaxSide)
    return FALSE;
  // Only whole-byte colour formats are read, as the loop below takes three or four bytes per pixel
  // and knows no palette.
  if (bitsPerPixel != 24 && bitsPerPixel != 32) return FALSE;
  auto image = std::make_unique<Image>(width, height);
  if (bits) {
    const auto* src = static_cast<const std::uint8_t*>(bits);
    std::size_t bytesPerPixel = bitsPerPixel / 8;
    // Rows are padded to an even number of bytes. A 24-bit row of 3 pixels has 9 bytes and takes
    // (9 + 1) / 2 * 2 = 10.
    std::size_t row = ((std::size_t(width) * bytesPerPixel + 1) / 2) * 2;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = src + std::size_t(y) * row + std::size_t(x) * bytesPerPixel;
        // Source pixels are stored blue, green, red and, at 32 bits, alpha; 24-bit pixels become
        // opaque. Rows are read top first.
        image->SetPixel(x, y, {p[2], p[1], p[0], bytesPerPixel == 4 ? p[3] : std::uint8_t(255)});
      }
  }
  m_image = std::move(image);
  return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT id) {
  std::filesystem::path file;
  if (!halvory::platform::FindResourceBitmap(AfxGetResourceHandle(), id, file)) return FALSE;
  std::string error;
  if (!LoadFromFile(file, error)) {
    // FindResourceBitmap records its own reason, but LoadFromFile only hands one back in a string,
    // so it is passed on here to let callers look in one place.
    halvory::platform::SetLastResourceError(error);
    return FALSE;
  }
  return TRUE;
}

// The size grip: three diagonal ridges of shadow and light in the lower right corner of a
// 13 x 13 square of the face colour.
BOOL CBitmap::LoadOEMBitmap(UINT id) {
  if (id != OBM_SIZE || m_image) return FALSE;
  constexpr int kSide = 13;
  auto image = std::make_unique<Image>(kSide, kSide, ToRgba(GetSysColor(COLOR_BTNFACE)));
  for (int ridge = 0; ridge < 3; ++ridge) {
    // The offsets are 3, 7 and 11. The ridge at offset 3 starts at (10, 12) and climbs to (12,
    // 10); from i = 3 on its points have x = 13 or more, so the loop relies on Image::SetPixel
    // ignoring points outside the image.
    int offset = 3 + 4 * ridge;  // distance of the ridge from the corner
    for (int i = 0; i < kSide; ++i) {
      int x = kSide - offset + i, y = kSide - 1 - i;
      image->SetPixel(x, y, ToRgba(GetSysColor(COLOR_BTNHIGHLIGHT)));
      image->SetPixel(x + 1, y, ToRgba(GetSysColor(COLOR_BTNSHADOW)));
      image->SetPixel(x + 2, y, ToRgba(GetSysColor(COLOR_BTNSHADOW)));
    }
  }
  m_image = std::move(image);
  return TRUE;
}

// Fixed colours instead of the host's theme, so drawings come out the same everywhere. An index
// not listed gives black, not an error.
COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW:
    case COLOR_BTNHIGHLIGHT:
    case COLOR_HIGHLIGHTTEXT:
      return RGB(255, 255, 255);
    case COLOR_MENU:
    case COLOR_BTNFACE:
      return RGB(240, 240, 240);
    case COLOR_HIGHLIGHT:
      return RGB(0, 120, 215);
    case COLOR_GRAYTEXT:
      return RGB(109, 109, 109);
    case COLOR_BTNSHADOW:
      return RGB(160, 160, 160);
    default:
      return RGB(0, 0, 0);
  }
}

HBRUSH GetSysColorBrush(int index) {
  // The map is allocated once and never deleted, so brushes remain usable while other static
  // objects are destroyed at exit. Map entries do not move when others are added, which keeps each
  // brush at its address.
  static std::map<int, CBrush>* brushes = new std::map<int, CBrush>;
  auto it = brushes->find(index);
  if (it == brushes->end()) it = brushes->try_emplace(index, GetSysColor(index)).first;
  return it->second;
}

// Loads into a separate image and takes it over only on success, so a failed load leaves the
// bitmap empty and ready for another try.
BOOL CBitmap::LoadFromFile(const std::filesystem::path& path, std::string& error) {
  if (m_image) return (error = "the bitmap already holds an image", FALSE);
  auto image = std::make_unique<Image>();
  if (!image->Load(path, error)) return FALSE;
  m_image = std::move(image);
  return TRUE;
}

// Image and section go together, since the image may be just a copy of the section's pixels and
// would make the create functions refuse if it stayed. Answers FALSE when there was nothing to
// release.
BOOL CBitmap::DeleteObject() {
  if (!m_image && !m_dib) return FALSE;
  m_image.reset();
  m_dib.reset();
  return TRUE;
}

int CBitmap::GetBitmap(BITMAP* info) const {
  const Image* image = GetImage();
  if (!info || !image) return 0;
  // A section reports its own depth and a pointer to its live bits, with the height made positive.
  // A plain image reports 32 bits, width * 4 bytes per row and no bits pointer.
  if (m_dib) {
    const auto& h = m_dib->header;
    *info = BITMAP{0, h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, LONG(DibRowSize(h.biWidth, h.biBitCount)),
                   1, h.biBitCount, m_dib->bits.data()};
  } else {
    *info = BITMAP{0, image->Width(), image->Height(), image->Width() * 4, 1, 32, nullptr};
  }
  return int(sizeof(BITMAP));
}

CSize CBitmap::GetBitmapDimension() const {
  const Image* image = GetImage();
  return image ? CSize(image->Width(), image->Height()) : CSize();
}

// On a bitmap with a section the new image must have the section's size: CommitImage() skips any
// other, and the next GetImage() then rebuilds from the old bits.
void CBitmap::SetImage(Image image) {
  m_image = std::make_unique<Image>(std::move(image));
  CommitImage();
}

int CBitmap::GetBitsPerPixel() const { return m_dib ? m_dib->header.biBitCount : 32; }

// Whoever changes pixels through this pointer must call CommitImage() before the next GetImage(),
// which overwrites the image from the section if there is one.
Image* CBitmap::GetImage() {
  RefreshFromDib();
  return m_image.get();
}

const Image* CBitmap::GetImage() const {
  RefreshFromDib();
  return m_image.get();
}

// Takes ownership of the section. The old image is dropped so that none of its pixels can pass for
// the section's; the next GetImage() builds a new one.
void CBitmap::SetDib(std::unique_ptr<DibBits> dib) {
  m_image.reset();
  m_dib = std::move(dib);
}

// Section rows are bottom first unless the height is negative; 24-bit pixels are opaque.
void CBitmap::RefreshFromDib() const {
  if (!m_dib) return;
  const auto& h = m_dib->header;
  const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const std::size_t row = DibRowSize(h.biWidth, h.biBitCount), bytes = h.biBitCount / 8;
  // The image is reused while its size fits, so pointers handed out by earlier GetImage() calls
  // survive a refresh.
  if (!m_image || m_image->Width() != width || m_image->Height() != height) m_image = std::make_unique<Image>(width, height);
  for (int y = 0; y < height; ++y) {
    // With a height of 3, image row 0 comes from stored row 2; with -3 it comes from stored row 0.
    const std::uint8_t* line = m_dib->bits.data() + row * std::size_t(h.biHeight < 0 ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = line + bytes * std::size_t(x);
      m_image->SetPixel(x, y, {p[2], p[1], p[0], bytes == 4 ? p[3] : std::uint8_t(255)});
    }
  }
}

void CBitmap::CommitImage() {
  if (!m_dib || !m_image) return;
  const auto& h = m_dib->header;
  const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // Offsets below come from the section's header, so an image of another size would not match them
  // pixel for pixel.
  if (m_image->Width() != width || m_image->Height() != height) return;
  const std::size_t row = DibRowSize(h.biWidth, h.biBitCount), bytes = h.biBitCount / 8;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* line = m_dib->bits.data() + row * std::size_t(h.biHeight < 0 ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      Rgba c = m_image->GetPixel(x, y);
      std::uint8_t* p = line + bytes * std::size_t(x);
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
      // A 24-bit section has no room for alpha; it is dropped here and reads back as 255.
      if (bytes == 4) p[3] = c.a;
    }
  }
}

// CDC --------------------------------------------------------------------------------------

BOOL CDC::DeleteDC() {
  // Only lets go of the selected objects. The context holds plain pointers and does not own them.
  m_bitmap = nullptr;
  m_brush = nullptr;
  m_pen = nullptr;
  return TRUE;
}

// The previous selection is returned so that the caller can restore it later. Whatever is selected
// must outlive its selection; null leaves the context without a bitmap. Brushes and pens work the
// same way.
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  CBitmap* old = m_bitmap;
  m_bitmap = bitmap;
  return old;
}

CBrush* CDC::SelectObject(CBrush* brush) {
  CBrush* old = m_brush;
  m_brush = brush;
  return old;
}

CPen* CDC::SelectObject(CPen* pen) {
  CPen* old = m_pen;
  m_pen = pen;
  return old;
}

// Logging is optional and independent of a target: the functions that log do so before checking
// for one, so a context without a bitmap still records what was asked. Rectangle, SetPixel and
// StretchBlt make no entry.
void CDC::Record(const char* what, const RECT& rect, COLORREF color, const CString& text, UINT format) {
  if (m_record) m_record->push_back({what, CRect(rect), color, text, format, m_bkMode});
}

// Copies the whole image back when there is a section, even after a single SetPixel, so many small
// drawing calls on a large section are costly.
void CDC::Drawn() {
  if (m_bitmap) m_bitmap->CommitImage();
}

void CDC::FillSolidRect(const RECT& r, COLORREF color) {
  Record("FillSolidRect", r, color);
  if (Image* img = Target()) {
    img->FillRect(r.left, r.top, r.right, r.bottom, ToRgba(color));
    Drawn();
  }
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) { FillSolidRect(CRect(x, y, x + cx, y + cy), color); }

void CDC::FillRect(const RECT& r, CBrush* brush) {
  if (!brush) return;
  Record("FillRect", r, brush->GetColor());
  if (Image* img = Target()) {
    img->FillRect(r.left, r.top, r.right, r.bottom, ToRgba(brush->GetColor()));
    Drawn();
  }
}

void CDC::FrameRect(const RECT& r, CBrush* brush) {
  if (!brush) return;
  Record("FrameRect", r, brush->GetColor());
  if (Image* img = Target()) {
    img->FrameRect(r.left, r.top, r.right, r.bottom, ToRgba(brush->GetColor()));
    Drawn();
  }
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
  Image* img = Target();
  if (!img) return FALSE;
  // The fill goes first so that the border is drawn over its edge.
  if (m_brush) img->FillRect(left, top, right, bottom, ToRgba(m_brush->GetColor()));
  Rgba pen = ToRgba(m_pen ? m_pen->GetColor() : RGB(0, 0, 0));
  int w = m_pen ? m_pen->GetWidth() : 1;
  // The border grows inward: with a pen width of 2, the rectangle 0, 0, 10, 10 is framed there and
  // again at 1, 1, 9, 9.
  for (int i = 0; i < w; ++i) img->FrameRect(left + i, top + i, right - i, bottom - i, pen);
  Drawn();
  return TRUE;
}

CPoint CDC::MoveTo(int x, int y) {
  CPoint old = m_point;
  m_point = CPoint(x, y);
  return old;
}

BOOL CDC::LineTo(int x, int y) {
  // The rectangle carries start and end point, not a bounding box, so right may be less than left.
  Record("LineTo", CRect(m_point.x, m_point.y, x, y), m_pen ? m_pen->GetColor() : RGB(0, 0, 0));
  Image* img = Target();
  if (!img) {
    // The position moves even without a target, so the next recorded line starts where this one
    // ended.
    m_point = CPoint(x, y);
    return FALSE;
  }
  Rgba pen = ToRgba(m_pen ? m_pen->GetColor() : RGB(0, 0, 0));
  // The end point is not drawn: draw to it, then put back what was there.
  Rgba end = img->GetPixel(x, y);
  bool inside = img->Contains(x, y);
  // A line of no length draws nothing. Otherwise (0, 0) to (3, 0) colours x = 0, 1 and 2, and a
  // following LineTo from (3, 0) draws that pixel as its start.
  bool single = m_point.x == x && m_point.y == y;
  if (!single) {
    img->DrawLine(m_point.x, m_point.y, x, y, pen);
    if (inside) img->SetPixel(x, y, end);
    Drawn();
  }
  m_point = CPoint(x, y);
  return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
  Image* img = Target();
  if (!img || !img->Contains(x, y)) return COLORREF(-1);
  img->SetPixel(x, y, ToRgba(color));
  Drawn();
  return color;
}

COLORREF CDC::GetPixel(int x, int y) const {
  Image* img = Target();
  if (!img || !img->Contains(x, y)) return COLORREF(0xFFFFFFFF);  // CLR_INVALID
  return ToColorRef(img->GetPixel(x, y));
}

// The raster operation has no influence here: pixels are copied whatever its value.
BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD) {
  Image* dst = Target();
  Image* from = src ? src->Target() : nullptr;
  Record("BitBlt", CRect(x, y, x + width, y + height), 0);
  if (!dst || !from) return FALSE;
  dst->Blit(x, y, *from, srcX, srcY, width, height);
  Drawn();
  return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth, int srcHeight,
                     DWORD) {
  Image* dst = Target();
  Image* from = src ? src->Target() : nullptr;
  if (!dst || !from) return FALSE;
  dst->StretchBlit(x, y, width, height, *from, srcX, srcY, srcWidth, srcHeight);
  Drawn();
  return TRUE;
}

// CImageList -------------------------------------------------------------------------------

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int) {
  if (cx <= 0 || cy <= 0 || IsCreated()) return FALSE;
  m_cx = cx;
  m_cy = cy;
  m_flags = flags;
  m_images.clear();
  // Only reserves room; the list still starts with no images. A negative count is raised to 0
  // because the cast would turn it into a huge size.
  m_images.reserve(std::size_t(std::max(initial, 0)));
  return TRUE;
}

BOOL CImageList::DeleteImageList() {
  if (!IsCreated()) return FALSE;
  m_images.clear();
  m_cx = m_cy = 0;
  return TRUE;
}

// Cuts the strip into cells from left to right and answers the index of the first one added. A
// strip 50 wide with 16-wide cells gives pieces at x = 0, 16 and 32; the last 2 columns are
// dropped. Pixels that match the mask colour exactly become fully transparent.
int CImageList::AddPieces(const Image& strip, bool useMaskColor, COLORREF maskColor) {
  if (!IsCreated() || strip.Width() < m_cx) return -1;
  int first = int(m_images.size());
  for (int x = 0; x + m_cx <= strip.Width(); x += m_cx) {
    Image piece(m_cx, m_cy, {0, 0, 0, 0});
    piece.Blit(0, 0, strip, x, 0, m_cx, m_cy);
    if (useMaskColor)
      for (int py = 0; py < m_cy; ++py)
        for (int px = 0; px < m_cx; ++px)
          if (ToColorRef(piece.GetPixel(px, py)) == maskColor) piece.SetPixel(px, py, {0, 0, 0, 0});
    m_images.push_back(std::move(piece));
  }
  return first;
}

int CImageList::Add(CBitmap* bitmap, CBitmap*) {
  if (!bitmap || !bitmap->GetImage()) return -1;
  return AddPieces(*bitmap->GetImage(), false, 0);
}

int CImageList::Add(CBitmap* bitmap, COLORREF maskColor) {
  if (!bitmap || !bitmap->GetImage()) return -1;
  // The mask colour counts only for a list created with ILC_MASK; otherwise pixels of that colour
  // stay visible.
  return AddPieces(*bitmap->GetImage(), (m_flags & ILC_MASK) != 0, maskColor);
}

int CImageList::Add(HICON icon) {
  const Image* picture = icon ? GetIconImage(icon) : nullptr;
  if (!IsCreated() || !picture || picture->Empty()) return -1;
  Image piece(m_cx, m_cy, {0, 0, 0, 0});
  // No scaling: a larger icon is cropped to the cell, a smaller one sits in the top left corner
  // with transparent pixels around it.
  piece.Blit(0, 0, *picture, 0, 0, std::min(m_cx, picture->Width()), std::min(m_cy, picture->Height()));
  m_images.push_back(std::move(piece));
  return int(m_images.size()) - 1;
}

BOOL CImageList::Replace(int index, CBitmap* bitmap, CBitmap*) {
  if (index < 0 || index >= int(m_images.size()) || !bitmap || !bitmap->GetImage()) return FALSE;
  Image piece(m_cx, m_cy, {0, 0, 0, 0});
  // Takes the top left cell of the bitmap only, and applies no mask colour.
  piece.Blit(0, 0, *bitmap->GetImage(), 0, 0, m_cx, m_cy);
  m_images[std::size_t(index)] = std::move(piece);
  return TRUE;
}

BOOL CImageList::Remove(int index) {
  // Index -1 empties the list but keeps its cell size, so images can be added again without
  // Create().
  if (index == -1) {
    m_images.clear();
    return TRUE;
  }
  if (index < 0 || index >= int(m_images.size())) return FALSE;
  // Later images move down by one: after removing 1, the former image 2 answers to index 1.
  m_images.erase(m_images.begin() + index);
  return TRUE;
}

BOOL CImageList::SetImageCount(UINT count) {
  if (!IsCreated()) return FALSE;
  // Growing appends fully transparent cells, shrinking drops images from the end.
  m_images.resize(count, Image(m_cx, m_cy, {0, 0, 0, 0}));
  return TRUE;
}

// The pointer leads into the vector, so it must not be kept across calls that add or remove
// images.
const Image* CImageList::GetImage(int index) const {
  return (index < 0 || index >= int(m_images.size())) ? nullptr : &m_images[std::size_t(index)];
}
