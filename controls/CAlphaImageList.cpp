/*
 * Turns one bitmap strip into three parallel image lists: the pictures as drawn, a darker form and
 * a grey form. Create picks the colour depth the lists share and has to succeed before a bitmap is
 * added. AddBitmap then reads the strip into a plain pixel buffer, derives a section per form from
 * that buffer and appends each to its list, so one index means the same picture in the three
 * lists. At 32 bits transparency travels in the alpha channel; at 24 bits it rests on a mask
 * colour.
 */
#include "controls/CAlphaImageList.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "framework/CCvApp.h"
#include "framework/CvToolApp.h"
#include "platform/win/Module.h"
#include "platform/win/SystemModules.h"

IMPLEMENT_DYNAMIC(CAlphaImageList, CImageList)

namespace {

constexpr COLORREF kMaskColour = RGB(192, 192, 192);

// The major version of the system's common controls; 0 when it cannot be asked.
DWORD CommonControlsMajor() {
  HMODULE comctl = LoadLibrary("comctl32.dll");
  if (!comctl) return 0;
  DWORD major = 0;
  if (auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(comctl, "DllGetVersion"))) {
    DLLVERSIONINFO info{};
    // DllGetVersion reads the size to tell which form of the structure it was given, so it is set
    // before the call.
    info.cbSize = sizeof(info);
    if (getVersion(&info) >= 0) major = info.dwMajorVersion;
  }
  FreeLibrary(comctl);
  return major;
}

std::uint8_t Grey(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // The square root lifts the middle tones, so the grey looks washed out: a luma of 64 becomes
  // 127, while black stays 0.
  const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
  return std::uint8_t(255.0 * std::sqrt(luma / 255.0));
}

// The power curve keeps 0 and 255 in place and pulls the tones between them down: 128 becomes 97.
std::uint8_t Darker(std::uint8_t c) { return std::uint8_t(255.0 * std::pow(c / 255.0, 1.4)); }

// A section of the header's format holding `bits`, changed pixel by pixel by `form`; null
// when it cannot be made.
template <class Form>
HBITMAP MakeForm(const BITMAPINFO& info, const std::vector<std::uint8_t>& bits, Form form) {
  void* out = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &out, nullptr, 0);
  if (!section || !out) return nullptr;
  std::memcpy(out, bits.data(), bits.size());
  const int bytes = info.bmiHeader.biBitCount / 8;
  // DIB rows are padded to four bytes, so pixels are reached by row size: 5 pixels at 24 bits fill
  // 15 bytes of a 16-byte row.
  const std::size_t row = DibRowSize(info.bmiHeader.biWidth, info.bmiHeader.biBitCount);
  auto* p = static_cast<std::uint8_t*>(out);
  for (LONG y = 0; y < info.bmiHeader.biHeight; ++y)
    for (LONG x = 0; x < info.bmiHeader.biWidth; ++x) form(p + row * std::size_t(y) + std::size_t(bytes) * std::size_t(x));
  return section;
}

// Adds a section to a list (with the mask colour on the 24-bit road) and frees it.
bool AddTo(CImageList& list, HBITMAP section, bool masked) {
  if (!section) return false;
  CBitmap bitmap;
  bitmap.Attach(section);
  return (masked ? list.Add(&bitmap, kMaskColour) : list.Add(&bitmap, static_cast<CBitmap*>(nullptr))) >= 0;
}

}  // namespace

bool CAlphaImageList::Create(int width, int height, int initialCount) {
  // Cleared first, so that after a failed Create the size stays negative and AddBitmap refuses.
  m_cx = m_cy = -1;
  m_normal.DeleteImageList();
  m_hot.DeleteImageList();
  m_disabled.DeleteImageList();
  m_nColorDepth = CommonControlsMajor() >= 6 ? 32 : 24;
  const UINT flags = UINT(m_nColorDepth == 32 ? ILC_COLOR32 : ILC_COLOR24) | ILC_MASK;
  if (!m_normal.Create(width, height, flags, initialCount, 1) || !m_hot.Create(width, height, flags, initialCount, 1) ||
      !m_disabled.Create(width, height, flags, initialCount, 1))
    return false;
  m_cx = width;
  m_cy = height;
  return true;
}

bool CAlphaImageList::AddBitmap(UINT bitmapId) {
  CCvApp* app = GetToolApp();
  return AddBitmap(bitmapId, app ? app->GetResourceHandle() : nullptr);
}

bool CAlphaImageList::AddBitmap(UINT bitmapId, HINSTANCE module) {
  if (m_cx < 0 || !module) return false;
  // Loading as a DIB section keeps the bitmap's own depth, which GetObject reports below.
  HBITMAP loaded = LoadImage(module, bitmapId, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  if (!loaded) return false;
  DIBSECTION ds{};
  const bool known = GetObject(loaded, int(sizeof(ds)), &ds) == int(sizeof(ds));
  // The alpha channel is kept only when both the lists and the bitmap have one.
  const WORD bitCount = known && m_nColorDepth == 32 && ds.dsBmih.biBitCount == 32 ? 32 : 24;
  const LONG width = ds.dsBm.bmWidth, height = ds.dsBm.bmHeight;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, bitCount, BI_RGB,
                    DWORD(DibRowSize(width, bitCount) * std::size_t(height > 0 ? height : 0)), 0, 0, 0, 0};
  std::vector<std::uint8_t> bits(info.bmiHeader.biSizeImage);
  const bool read = known && height > 0 &&
                    GetDIBits(nullptr, loaded, 0, UINT(height), bits.data(), &info, DIB_RGB_COLORS) == height;
  DeleteObject(loaded);
  if (!read) return false;

  const bool masked = bitCount == 24;
  // Pixels are stored blue, green, red. Mask pixels must stay unchanged, or Add would no longer
  // match them: 192 would turn into 221 in the grey form and 171 in the darker one.
  auto isMask = [masked](const std::uint8_t* p) { return masked && RGB(p[2], p[1], p[0]) == kMaskColour; };
  HBITMAP normal = MakeForm(info, bits, [](std::uint8_t*) {});
  HBITMAP disabled = MakeForm(info, bits, [&](std::uint8_t* p) {
    if (isMask(p)) return;
    p[0] = p[1] = p[2] = Grey(p[2], p[1], p[0]);
  });
  HBITMAP hot = MakeForm(info, bits, [&](std::uint8_t* p) {
    if (isMask(p)) return;
    for (int k = 0; k < 3; ++k) p[k] = Darker(p[k]);
  });
  // The three calls run before their results are combined, because AddTo also frees its section; a
  // short-circuit would leak the rest.
  const bool addedNormal = AddTo(m_normal, normal, masked);
  const bool addedDisabled = AddTo(m_disabled, disabled, masked);
  const bool addedHot = AddTo(m_hot, hot, masked);
  return addedNormal && addedDisabled && addedHot;
}

// The pointer refers to a member, so the caller must not delete it or keep it beyond this object.
CImageList* CAlphaImageList::GetImageList(int kind) {
  switch (kind) {
    case kNormal:
      return &m_normal;
    case kHot:
      return &m_hot;
    case kDisabled:
      return &m_disabled;
    default:
      return nullptr;
  }
}
