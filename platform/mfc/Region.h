// Regions: areas made of rectangles, combined as the system combines them, and a window's own
// region (SetWindowRgn), which it then keeps and frees. A region is kept as rectangles that do
// not overlap; two regions are equal when they cover the same points, however they are cut.
// Handles are looked up, never dereferenced: one that names no live region is refused.
#pragma once

#include <vector>

#include "platform/mfc/CBitmap.h"

// Region kinds answered by the region calls.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
// CombineRgn modes.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// A free-standing region (freed with ::DeleteObject unless a window took it).
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(LPCRECT rect);
// `destination` := a (mode) b (b unused for RGN_COPY); answers its kind, ERROR for a bad handle.
int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL DeleteObject(HRGN region);
int GetRgnBox(HRGN region, LPRECT box);
BOOL PtInRegion(HRGN region, int x, int y);
// The window's region: the window takes `region` (null: none) and frees the one it had; with
// `redraw` it is invalidated. Answers 0 for an unknown window or region.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);
// Copies the window's region into `region`; ERROR when the window has none.
int GetWindowRgn(HWND window, HRGN region);

namespace halvory::platform {
// The rectangles a region is kept as (tests); empty for a bad handle.
std::vector<CRect> RegionRects(HRGN region);
}  // namespace halvory::platform

class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)

 public:
  CRgn() = default;
  ~CRgn() override;
  CRgn(const CRgn&) = delete;
  CRgn& operator=(const CRgn&) = delete;

  BOOL CreateRectRgn(int left, int top, int right, int bottom);
  BOOL CreateRectRgnIndirect(LPCRECT rect);
  int CombineRgn(const CRgn* a, const CRgn* b, int mode);
  int CopyRgn(const CRgn* source) { return CombineRgn(source, nullptr, RGN_COPY); }
  BOOL EqualRgn(const CRgn* other) const;
  int GetRgnBox(LPRECT box) const;
  BOOL PtInRegion(int x, int y) const;
  BOOL DeleteObject() override;
  // Takes over a free-standing region / hands this one out (the object is empty afterwards).
  BOOL Attach(HRGN region);
  HRGN Detach();
  operator HRGN() const { return m_region; }
  HRGN GetSafeHandle() const { return m_region; }

 private:
  HRGN m_region = nullptr;
};
