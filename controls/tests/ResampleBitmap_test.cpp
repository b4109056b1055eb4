// Bitmap resampling against area means computed here, pixel by pixel, and the recolouring of
// black pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "controls/ResampleBitmap.h"

namespace halvory::test {
namespace {

using platform::Image;
using platform::Rgba;

// A bitmap object holding `image` (24-bit pixels: alpha opaque).
struct Source {
  explicit Source(const Image& image) { bitmap.SetImage(image); }
  HBITMAP Handle() const { return bitmap; }
  CBitmap bitmap;
};

// The result of ResampleBitmap as an image, freeing the bitmap; empty for null.
Image Resampled(const Image& image, int width, int height, bool* isNull = nullptr) {
  Source source(image);
  HBITMAP result = ResampleBitmap(source.Handle(), WORD(width), WORD(height));
  if (isNull) *isNull = result == nullptr;
  if (!result) return Image();
  Image out = *CBitmap::FromHandle(result)->GetImage();
  EXPECT_TRUE(DeleteObject(result));
  EXPECT_EQ(*source.bitmap.GetImage(), image) << "the source is left as it was";
  return out;
}

Image Grey(const std::vector<std::vector<int>>& rows) {
  Image image(int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const auto v = std::uint8_t(rows[std::size_t(y)][std::size_t(x)]);
      image.SetPixel(x, y, {v, v, v, 255});
    }
  return image;
}

int Channel(const Rgba& p, int k) { return k == 0 ? p.r : k == 1 ? p.g : p.b; }

// The mean of the source pixels a target pixel covers, each weighted by the covered area.
double AreaMean(const Image& src, int W, int H, int X, int Y, int k) {
  const double x0 = double(X) * src.Width() / W, x1 = double(X + 1) * src.Width() / W;
  const double y0 = double(Y) * src.Height() / H, y1 = double(Y + 1) * src.Height() / H;
  double sum = 0, area = 0;
  for (int y = int(std::floor(y0)); y < int(std::ceil(y1)) && y < src.Height(); ++y)
    for (int x = int(std::floor(x0)); x < int(std::ceil(x1)) && x < src.Width(); ++x) {
      const double a = (std::min(x1, x + 1.0) - std::max(x0, double(x))) * (std::min(y1, y + 1.0) - std::max(y0, double(y)));
      sum += a * Channel(src.GetPixel(x, y), k);
      area += a;
    }
  return sum / area;
}

TEST(ResampleBitmap, EdgeCasesOfTheFilter) {
  // Same size: an identical copy.
  Image gradient(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) gradient.SetPixel(x, y, {std::uint8_t(50 * x), std::uint8_t(80 * y), std::uint8_t(7 + x * y), 255});
  EXPECT_EQ(Resampled(gradient, 5, 3), gradient);

  // Halving 2 x 2: the truncated mean of the four, per channel.
  Image four(2, 2);
  four.SetPixel(0, 0, {10, 0, 255, 255});
  four.SetPixel(1, 0, {20, 1, 255, 255});
  four.SetPixel(0, 1, {30, 1, 254, 255});
  four.SetPixel(1, 1, {41, 1, 254, 255});
  Image one = Resampled(four, 1, 1);
  ASSERT_EQ(one.Width(), 1);
  EXPECT_EQ(one.GetPixel(0, 0), (Rgba{25, 0, 254, 255})) << "(10+20+30+41)/4 = 25.25, 3/4 and 254.5 truncated";

  // Doubling 1 x 1 repeats the pixel.
  Image single(1, 1, {12, 200, 99, 255});
  EXPECT_EQ(Resampled(single, 2, 2), Image(2, 2, {12, 200, 99, 255}));

  // Two columns of 0 and 255 become three: the middle covers half of each.
  Image three = Resampled(Grey({{0, 255}}), 3, 1);
  ASSERT_EQ(three.Width(), 3);
  EXPECT_EQ(three.GetPixel(0, 0).r, 0);
  EXPECT_EQ(three.GetPixel(1, 0).r, 127);
  EXPECT_EQ(three.GetPixel(2, 0).r, 255);

  // One axis growing while the other shrinks, or an empty target: no bitmap.
  bool isNull = false;
  Resampled(Image(16, 16), 20, 12, &isNull);
  EXPECT_TRUE(isNull);
  Resampled(Image(16, 16), 12, 20, &isNull);
  EXPECT_TRUE(isNull);
  Resampled(Image(16, 16), 0, 16, &isNull);
  EXPECT_TRUE(isNull);
  Resampled(Image(16, 16), 8, 0, &isNull);
  EXPECT_TRUE(isNull);
  EXPECT_EQ(ResampleBitmap(nullptr, 4, 4), nullptr);
  CBitmap empty;
  EXPECT_EQ(ResampleBitmap(empty, 4, 4), nullptr);
}

// Every pair of sizes from 1 to 5 (rows of 3 to 15 bytes: every padding) and a few larger
// ones, on random pixels: each target pixel within one of the area mean.
TEST(ResampleBitmap, RandomBitmapsMatchTheAreaMean) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> byte(0, 255);
  struct Size {
    int w, h;
  };
  std::vector<std::pair<Size, Size>> pairs;
  for (int w = 1; w <= 5; ++w)
    for (int h = 1; h <= 5; ++h)
      for (int W = 1; W <= 5; ++W)
        for (int H = 1; H <= 5; ++H) pairs.push_back({{w, h}, {W, H}});
  pairs.push_back({{17, 9}, {5, 4}});
  pairs.push_back({{3, 2}, {16, 16}});
  pairs.push_back({{13, 13}, {13, 7}});
  int compared = 0;
  for (const auto& [from, to] : pairs) {
    Image src(from.w, from.h);
    for (int y = 0; y < from.h; ++y)
      for (int x = 0; x < from.w; ++x)
        src.SetPixel(x, y, {std::uint8_t(byte(random)), std::uint8_t(byte(random)), std::uint8_t(byte(random)), 255});
    bool isNull = false;
    Image out = Resampled(src, to.w, to.h, &isNull);
    const bool mixed = (from.w > to.w && from.h < to.h) || (from.w < to.w && from.h > to.h);
    ASSERT_EQ(isNull, mixed) << from.w << "x" << from.h << " to " << to.w << "x" << to.h;
    if (mixed) continue;
    ASSERT_EQ(out.Width(), to.w);
    ASSERT_EQ(out.Height(), to.h);
    for (int Y = 0; Y < to.h; ++Y)
      for (int X = 0; X < to.w; ++X)
        for (int k = 0; k < 3; ++k) {
          const double mean = AreaMean(src, to.w, to.h, X, Y, k);
          ASSERT_NEAR(Channel(out.GetPixel(X, Y), k), mean, 1.0)
              << from.w << "x" << from.h << " to " << to.w << "x" << to.h << " at " << X << "," << Y << " channel " << k;
          ++compared;
        }
  }
  EXPECT_GT(compared, 3000);
}

TEST(ResampleBitmap, KnownGradientShrinksToItsColumnMeans) {
  // A horizontal ramp 0, 10, ..., 150 of 16 columns halved to 8: each pair's mean (5, 25, ...).
  Image ramp(16, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) ramp.SetPixel(x, y, {std::uint8_t(10 * x), std::uint8_t(10 * x), 0, 255});
  Image half = Resampled(ramp, 8, 2);
  ASSERT_EQ(half.Width(), 8);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(half.GetPixel(x, y).r, 20 * x + 5) << x << "," << y;

  // A 2 x 2 checkerboard of 0 and 255 squares of 4 pixels, scaled to 3 x 3: corners keep
  // their squares, edges mix two halves, the centre four quarters.
  Image board(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t v = ((x / 4) + (y / 4)) % 2 ? 255 : 0;
      board.SetPixel(x, y, {v, v, v, 255});
    }
  Image small = Resampled(board, 3, 3);
  ASSERT_EQ(small.Width(), 3);
  const int expected[3][3] = {{0, 127, 255}, {127, 127, 127}, {255, 127, 0}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_NEAR(small.GetPixel(x, y).g, expected[y][x], 1) << x << "," << y;
}

TEST(RecolorBlack, PaintsOnlyPureBlack) {
  Image image(3, 2, {0, 0, 0, 255});
  image.SetPixel(1, 0, {0, 0, 1, 255});  // RGB(0, 0, 1): not black
  image.SetPixel(2, 1, {200, 10, 10, 255});
  CBitmap bitmap;
  bitmap.SetImage(image);
  RecolorBlack(bitmap, RGB(240, 240, 240));
  const Image& out = *bitmap.GetImage();
  EXPECT_EQ(out.GetPixel(0, 0), (Rgba{240, 240, 240, 255}));
  EXPECT_EQ(out.GetPixel(2, 0), (Rgba{240, 240, 240, 255}));
  EXPECT_EQ(out.GetPixel(0, 1), (Rgba{240, 240, 240, 255}));
  EXPECT_EQ(out.GetPixel(1, 0), (Rgba{0, 0, 1, 255}));
  EXPECT_EQ(out.GetPixel(2, 1), (Rgba{200, 10, 10, 255}));
}

}  // namespace
}  // namespace halvory::test
