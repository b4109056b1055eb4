/*
 * Keeps each region as a list of rectangles that do not overlap and computes unions, differences
 * and intersections on those lists. A handle is the address of a heap record, and Find looks it up
 * in a set of live records before anything reads it, so deleted or foreign handles are answered
 * with failure. The free functions do the work; CRgn and CWnd each hold one handle, forward to
 * them and free it when done. The mutex covers the set of live records, not the rectangles in
 * them.
 */
#include "platform/mfc/Region.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

#include "platform/mfc/CWnd.h"

IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {

using Rects = std::vector<CRect>;

struct RegionData {
  Rects rects;
};

// The live regions of this copy of the class library.
std::set<RegionData*>& Live() {
  static std::set<RegionData*> live;
  return live;
}
std::mutex& LiveMutex() {
  static std::mutex m;
  return m;
}

// The pointer is only compared with the set's entries, not followed, so any handle value may be
// passed, null included.
RegionData* Find(HRGN h) {
  auto* data = reinterpret_cast<RegionData*>(h);
  std::lock_guard<std::mutex> lock(LiveMutex());
  return h && Live().count(data) ? data : nullptr;
}

// The new region belongs to the caller until DeleteObject frees it or a CRgn or a window takes it
// over.
HRGN Make(Rects rects) {
  auto* data = new RegionData{std::move(rects)};
  std::lock_guard<std::mutex> lock(LiveMutex());
  Live().insert(data);
  return reinterpret_cast<HRGN>(data);
}

// The parts of `a` outside `cut`: up to four rectangles.
void Subtract(const CRect& a, const CRect& cut, Rects& out) {
  CRect common;
  if (!common.IntersectRect(a, cut)) {
    out.push_back(a);
    return;
  }
  // The strips above and below take the full width, those at the sides only the height of the
  // overlap, so no two parts overlap. Cutting (3,3,6,6) from (0,0,10,10) leaves (0,0,10,3),
  // (0,6,10,10), (0,3,3,6) and (6,3,10,6).
  if (a.top < common.top) out.emplace_back(a.left, a.top, a.right, common.top);
  if (common.bottom < a.bottom) out.emplace_back(a.left, common.bottom, a.right, a.bottom);
  if (a.left < common.left) out.emplace_back(a.left, common.top, common.left, common.bottom);
  if (common.right < a.right) out.emplace_back(common.right, common.top, a.right, common.bottom);
}

Rects Minus(const Rects& a, const Rects& b) {
  Rects current = a;
  // Each cut is applied to what the earlier cuts left, so a rectangle may be split again and
  // again.
  for (const CRect& cut : b) {
    Rects next;
    for (const CRect& r : current) Subtract(r, cut, next);
    current = std::move(next);
  }
  return current;
}

Rects Intersection(const Rects& a, const Rects& b) {
  Rects out;
  for (const CRect& x : a)
    for (const CRect& y : b) {
      CRect common;
      if (common.IntersectRect(x, y)) out.push_back(common);
    }
  return out;
}

Rects Union(const Rects& a, const Rects& b) {
  Rects out = a;
  // Only the parts of `b` outside `a` are added, which keeps the list free of overlaps.
  for (const CRect& r : Minus(b, a)) out.push_back(r);
  return out;
}

Rects Combine(const Rects& a, const Rects& b, int mode) {
  switch (mode) {
    case RGN_AND: return Intersection(a, b);
    case RGN_OR: return Union(a, b);
    case RGN_XOR: return Union(Minus(a, b), Minus(b, a));
    case RGN_DIFF: return Minus(a, b);
    default: return a;  // RGN_COPY
  }
}

int Kind(const Rects& r) { return r.empty() ? NULLREGION : r.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }

// Swapped corners are put in order first: (10,10,0,0) becomes (0,0,10,10). A rectangle without
// area gives an empty list, so stored lists hold no empty rectangles; Kind and GetRgnBox depend on
// that.
Rects Proper(CRect r) {
  r.NormalizeRect();
  return r.IsRectEmpty() ? Rects{} : Rects{r};
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) { return Make(Proper(CRect(left, top, right, bottom))); }

HRGN CreateRectRgnIndirect(LPCRECT rect) { return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr; }

int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode) {
  RegionData* d = Find(destination);
  RegionData* x = Find(a);
  // RGN_COPY does not use `b`, which may then be null; the first source stands in to pass the
  // check below.
  RegionData* y = mode == RGN_COPY ? x : Find(b);
  if (!d || !x || !y || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // The result is built in full before it is assigned, so the destination may also be one of the
  // sources.
  d->rects = Combine(x->rects, y->rects, mode);
  return Kind(d->rects);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  RegionData* x = Find(a);
  RegionData* y = Find(b);
  if (!x || !y) return FALSE;
  // Compares areas, not lists, because the same area can be split into different rectangles: both
  // differences must be empty.
  return Minus(x->rects, y->rects).empty() && Minus(y->rects, x->rects).empty() ? TRUE : FALSE;
}

BOOL DeleteObject(HRGN region) {
  RegionData* data = Find(region);
  if (!data) return FALSE;
  {
    std::lock_guard<std::mutex> lock(LiveMutex());
    // Taken out of the set before the memory is freed, so a later Find on this handle fails and a
    // second delete answers FALSE.
    Live().erase(data);
  }
  delete data;
  return TRUE;
}

int GetRgnBox(HRGN region, LPRECT box) {
  RegionData* data = Find(region);
  if (!data || !box) return ERROR;
  // An empty box means no rectangle seen yet: the first one replaces it instead of being joined
  // with (0, 0).
  CRect out;
  for (const CRect& r : data->rects)
    out = out.IsRectEmpty() ? r
                            : CRect(std::min(out.left, r.left), std::min(out.top, r.top), std::max(out.right, r.right),
                                    std::max(out.bottom, r.bottom));
  *box = out;
  return Kind(data->rects);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  RegionData* data = Find(region);
  if (!data) return FALSE;
  for (const CRect& r : data->rects)
    if (r.PtInRect(CPoint(x, y))) return TRUE;
  return FALSE;
}

int SetWindowRgn(HWND window, HRGN region, BOOL redraw) {
  CWnd* wnd = CWnd::FromHandle(window);
  if (!wnd || (region && !Find(region))) return 0;
  return wnd->SetWindowRgn(region, redraw);
}

int GetWindowRgn(HWND window, HRGN region) {
  CWnd* wnd = CWnd::FromHandle(window);
  return wnd ? wnd->GetWindowRgn(region) : ERROR;
}

std::vector<CRect> halvory::platform::RegionRects(HRGN region) {
  RegionData* data = Find(region);
  return data ? data->rects : std::vector<CRect>{};
}

// CWnd's region ------------------------------------------------------------------------------

int CWnd::SetWindowRgn(HRGN region, BOOL redraw) {
  if (!m_hWnd || (region && !Find(region))) return 0;
  // The window takes ownership of the region, and the caller must not delete it afterwards. The
  // old region is freed unless the same handle is set again; null just removes it.
  HRGN previous = std::exchange(m_windowRegion, region);
  if (previous && previous != region) ::DeleteObject(previous);
  if (redraw) Invalidate(TRUE);
  return 1;
}

int CWnd::GetWindowRgn(HRGN region) const {
  RegionData* own = Find(m_windowRegion);
  RegionData* out = Find(region);
  if (!own || !out) return ERROR;
  // Copies into a region the caller has already created, so the window keeps its own handle.
  out->rects = own->rects;
  return Kind(out->rects);
}

void CWnd::FreeWindowRegion() {
  if (m_windowRegion) ::DeleteObject(m_windowRegion);
  m_windowRegion = nullptr;
}

// CRgn ------------------------------------------------------------------------------------

CRgn::~CRgn() { DeleteObject(); }

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
  // Refused while a region is held, as overwriting the handle would leak it.
  if (m_region) return FALSE;
  m_region = ::CreateRectRgn(left, top, right, bottom);
  return m_region ? TRUE : FALSE;
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  return ::CombineRgn(m_region, a ? a->m_region : nullptr, b ? b->m_region : nullptr, mode);
}

BOOL CRgn::EqualRgn(const CRgn* other) const { return other ? ::EqualRgn(m_region, other->m_region) : FALSE; }

int CRgn::GetRgnBox(LPRECT box) const { return ::GetRgnBox(m_region, box); }

BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(m_region, x, y); }

BOOL CRgn::DeleteObject() {
  if (!m_region) return FALSE;
  ::DeleteObject(m_region);
  m_region = nullptr;
  return TRUE;
}

// Takes ownership of a live region made elsewhere; the destructor will delete it unless Detach
// gives it back first.
BOOL CRgn::Attach(HRGN region) {
  if (m_region || !Find(region)) return FALSE;
  m_region = region;
  return TRUE;
}

HRGN CRgn::Detach() { return std::exchange(m_region, nullptr); }
