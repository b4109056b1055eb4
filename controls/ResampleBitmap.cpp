/*
 * Scales bitmaps by area weighting and repaints black pixels. ResampleBitmap reads the source into
 * 24-bit rows, lets Shrink or Enlarge fill a second buffer and copies that into a new
 * screen-compatible bitmap. Both scalers walk two weight tables, one per axis, which tell how a
 * cell of the finer grid is shared between cells of the coarser one and when to step on. The
 * tables need the same grid to be the finer one on both axes, so mixed directions are refused
 * first. RecolorBlack stands apart and edits its bitmap in place.
 */
#include "controls/ResampleBitmap.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Weights below this are not applied; a second weight above it ends a target cell.
constexpr float kNegligibleWeight = 1e-4f;

// How cell i of n cells spreads over m cells: w0 goes to the current cell of the other axis,
// w1 (when positive) to the next one; w1 of -1 marks a cell that ends exactly with cell i.
struct AxisWeight {
  float w0 = 0;
  float w1 = 0;
};

// Needs 0 < m <= n, so that a cell touches at most two cells of the other axis. acc is how far the
// current coarse cell is filled, a coarse cell measuring n and a fine one m. Normalised, n = 3 and
// m = 2 give 2/3, then 1/3 and 1/3, then 2/3 with the marker -1: each coarse cell sums to 1.
// Otherwise they give 1, then 1/2 and 1/2, then 1: each fine cell sums to 1.
std::vector<AxisWeight> WeightTable(int n, int m, bool normalise) {
  const float base = normalise ? float(m) / float(n) : 1.0f;
  const float divisor = float(normalise ? n : m);
  std::vector<AxisWeight> table(static_cast<std::size_t>(n));
  long long acc = 0;
  for (AxisWeight& w : table) {
    const long long prev = acc;
    acc += m;
    if (acc > n) {
      w.w0 = float(n - prev) / divisor;
      acc -= n;
      w.w1 = float(acc) / divisor;
    } else {
      w.w0 = base;
      if (acc == n) {
        w.w1 = -1.0f;
        acc = 0;
      }
    }
  }
  return table;
}

bool Applies(float w) { return w > kNegligibleWeight; }
// Takes the magnitude, so that the marker -1 ends a cell too, although Applies keeps it from
// adding any colour.
bool EndsCell(float w) { return std::fabs(w) > kNegligibleWeight; }

// Negative values and NaN give 0; fractions are cut off, so 254.9 becomes 254.
std::uint8_t ToByte(float v) {
  if (!(v > 0.0f)) return 0;
  return v >= 255.0f ? 255 : std::uint8_t(v);
}

BITMAPINFO Header24(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB,
                    DWORD(DibRowSize(width, 24) * std::size_t(height)), 0, 0, 0, 0};
  return info;
}

// 24-bit rows, bottom first, each of `row` bytes; every access is checked against its row.
struct Rows {
  int width = 0, height = 0;
  std::size_t row = 0;
  std::vector<std::uint8_t> bytes;
  Rows(int w, int h) : width(w), height(h), row(DibRowSize(w, 24)), bytes(row * std::size_t(h)) {}
  // at() tests the pixel's third byte and the pointer then steps back to the first, so one test
  // covers all three; past the end of the buffer it throws std::out_of_range.
  const std::uint8_t* Pixel(int x, int y) const { return &bytes.at(row * std::size_t(y) + 3 * std::size_t(x) + 2) - 2; }
  std::uint8_t* Pixel(int x, int y) { return &bytes.at(row * std::size_t(y) + 3 * std::size_t(x) + 2) - 2; }
};

void Shrink(const Rows& src, Rows& dst) {
  const std::vector<AxisWeight> cols = WeightTable(src.width, dst.width, true);
  const std::vector<AxisWeight> rows = WeightTable(src.height, dst.height, true);
  const std::size_t accWidth = 3 * std::size_t(dst.width);
  std::vector<float> current(accWidth, 0.0f), next(accWidth, 0.0f);
  auto add = [accWidth](std::vector<float>& acc, int col, const std::uint8_t* p, float wx, float wy) {
    if (col < 0 || 3 * std::size_t(col) + 2 >= accWidth) return;
    for (int k = 0; k < 3; ++k) acc[3 * std::size_t(col) + std::size_t(k)] += float(p[k]) * wx * wy;
  };
  int target = 0;
  for (int r = 0; r < src.height && target < dst.height; ++r) {
    const AxisWeight y = rows[std::size_t(r)];
    int col = 0;
    for (int c = 0; c < src.width; ++c) {
      const AxisWeight x = cols[std::size_t(c)];
      const std::uint8_t* p = src.Pixel(c, r);
      add(current, col, p, x.w0, y.w0);
      if (Applies(x.w1)) add(current, col + 1, p, x.w1, y.w0);
      if (Applies(y.w1)) {
        add(next, col, p, x.w0, y.w1);
        if (Applies(x.w1)) add(next, col + 1, p, x.w1, y.w1);
      }
      if (EndsCell(x.w1)) ++col;
    }
    if (EndsCell(y.w1)) {
      for (int c = 0; c < dst.width; ++c)
        for (int k = 0; k < 3; ++k) dst.Pixel(c, target)[k] = ToByte(current[3 * std::size_t(c) + std::size_t(k)]);
      ++target;
      // The shares already gathered for the following target row become its starting sums. The
      // finished row's sums are then cleared, or they would be added to the row after that.
      current.swap(next);
      std::fill(next.begin(), next.end(), 0.0f);
    }
  }
}

void Enlarge(const Rows& src, Rows& dst) {
  const std::vector<AxisWeight> cols = WeightTable(dst.width, src.width, false);
  const std::vector<AxisWeight> rows = WeightTable(dst.height, src.height, false);
  int sr = 0;
  for (int tr = 0; tr < dst.height && sr < src.height; ++tr) {
    const AxisWeight y = rows[std::size_t(tr)];
    // On the last source row the neighbour is the row itself: the pixel pointers below are formed
    // before the weights are tested, and at() would throw for a row past the end.
    const int sr1 = std::min(sr + 1, src.height - 1);
    int sc = 0;
    for (int tc = 0; tc < dst.width && sc < src.width; ++tc) {
      const AxisWeight x = cols[std::size_t(tc)];
      const int sc1 = std::min(sc + 1, src.width - 1);
      const std::uint8_t* p00 = src.Pixel(sc, sr);
      const std::uint8_t* p01 = src.Pixel(sc1, sr);
      const std::uint8_t* p10 = src.Pixel(sc, sr1);
      const std::uint8_t* p11 = src.Pixel(sc1, sr1);
      std::uint8_t* out = dst.Pixel(tc, tr);
      for (int k = 0; k < 3; ++k) {
        float v = float(p00[k]) * x.w0 * y.w0;
        if (Applies(x.w1)) v += float(p01[k]) * x.w1 * y.w0;
        if (Applies(y.w1)) v += float(p10[k]) * x.w0 * y.w1;
        if (Applies(x.w1) && Applies(y.w1)) v += float(p11[k]) * x.w1 * y.w1;
        out[k] = ToByte(v);
      }
      if (EndsCell(x.w1)) ++sc;
    }
    if (EndsCell(y.w1)) ++sr;
  }
}

}  // namespace

HBITMAP ResampleBitmap(HBITMAP source, WORD width, WORD height) {
  BITMAP bm{};
  if (!source || !GetObject(source, int(sizeof(bm)), &bm)) return nullptr;
  const int w = bm.bmWidth, h = bm.bmHeight, W = width, H = height;
  // The weight tables divide by the sizes: an empty source or target has no picture.
  if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return nullptr;
  if ((w > W && h < H) || (w < W && h > H)) return nullptr;

  HDC screen = GetDC(nullptr);
  Rows src(w, h), dst(W, H);
  BITMAPINFO srcInfo = Header24(w, h);
  const bool read = GetDIBits(screen, source, 0, UINT(h), src.bytes.data(), &srcInfo, DIB_RGB_COLORS) == h;
  HBITMAP result = nullptr;
  if (read) {
    // Equal sizes go to Shrink, where each weight is 1 and the pixels come through unchanged.
    if (w < W || h < H) Enlarge(src, dst);
    else Shrink(src, dst);
    result = CreateCompatibleBitmap(screen, W, H);
    BITMAPINFO dstInfo = Header24(W, H);
    if (result && SetDIBits(screen, result, 0, UINT(H), dst.bytes.data(), &dstInfo, DIB_RGB_COLORS) != H) {
      DeleteObject(result);
      result = nullptr;
    }
  }
  ReleaseDC(nullptr, screen);
  return result;
}

void RecolorBlack(CBitmap& bitmap, COLORREF colour) {
  BITMAP bm{};
  if (!bitmap.GetBitmap(&bm)) return;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(&bitmap);
  for (int x = 0; x < bm.bmWidth; ++x)
    for (int y = 0; y < bm.bmHeight; ++y)
      if (dc.GetPixel(x, y) == RGB(0, 0, 0)) dc.SetPixel(x, y, colour);
  // Takes the bitmap out of the DC again, since GDI selects a bitmap into only one DC at a time.
  dc.SelectObject(old);
  dc.DeleteDC();
}
