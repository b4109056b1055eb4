#include "platform/gl/OffscreenRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace halvory::test {
namespace {

using platform::Image;
using platform::Rgba;
using platform::gl::FitFraming;
using platform::gl::MeshGroup;
using platform::gl::ProjectToPixel;
using platform::gl::RenderShaded;
using platform::gl::ViewSpec;

// The six sides of an axis-aligned box, outward and counter-clockwise; side order -x, +x, -y,
// +y, -z, +z.
std::vector<MeshGroup> Box(const double lo[3], const double hi[3]) {
  std::vector<MeshGroup> sides(6);
  auto corner = [&](int bits) {
    return std::array<float, 3>{float(bits & 1 ? hi[0] : lo[0]), float(bits & 2 ? hi[1] : lo[1]),
                                float(bits & 4 ? hi[2] : lo[2])};
  };
  auto quad = [&](MeshGroup& g, int a, int b, int c, int d) {
    for (int k : {a, b, c, a, c, d})
      for (float v : corner(k)) g.corners.push_back(v);
  };
  quad(sides[0], 0, 4, 6, 2);
  quad(sides[1], 1, 3, 7, 5);
  quad(sides[2], 0, 1, 5, 4);
  quad(sides[3], 2, 6, 7, 3);
  quad(sides[4], 0, 2, 3, 1);
  quad(sides[5], 4, 5, 7, 6);
  return sides;
}

struct Extent {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  long count = 0;
};

Extent Silhouette(const Image& image, Rgba background) {
  Extent e;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (!(image.GetPixel(x, y) == background)) {
        e.left = std::min(e.left, x);
        e.right = std::max(e.right, x);
        e.top = std::min(e.top, y);
        e.bottom = std::max(e.bottom, y);
        ++e.count;
      }
  return e;
}

std::array<double, 9> Rotation(double ax, double ay) {
  // Turn about x by ax, then about y by ay (row-vector convention: v = p Rx Ry).
  const double cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay);
  const double rx[9] = {1, 0, 0, 0, cx, sx, 0, -sx, cx};
  const double ry[9] = {cy, 0, -sy, 0, 1, 0, sy, 0, cy};
  std::array<double, 9> r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i * 3 + j] += rx[i * 3 + k] * ry[k * 3 + j];
  return r;
}

// A view of the size, turned about x by ax and then about y by ay.
ViewSpec TurnedView(int width, int height, double ax, double ay) {
  ViewSpec view;
  view.width = width;
  view.height = height;
  view.rotation = Rotation(ax, ay);
  return view;
}

// The corners of a box longer in x than across, off the origin.
constexpr double kLongLo[3] = {-10, 0, 5}, kLongHi[3] = {30, 12, 9};

struct Turn {
  const char* name;
  double ax, ay;
};

class Silhouettes : public ::testing::TestWithParam<Turn> {};

// The drawn box covers exactly the hull of its projected corners: its outline lands where the
// framing says, from every side.
TEST_P(Silhouettes, CoverTheProjectedCornersOfABox) {
  const double *lo = kLongLo, *hi = kLongHi;
  const auto box = Box(lo, hi);
  const ViewSpec view = TurnedView(320, 240, GetParam().ax, GetParam().ay);
  Image image;
  std::string error;
  ASSERT_TRUE(RenderShaded(box, view, image, error)) << error;
  ASSERT_EQ(image.Width(), 320);
  ASSERT_EQ(image.Height(), 240);
  const auto framing = FitFraming(box, view);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (int bits = 0; bits < 8; ++bits) {
    const double p[3] = {bits & 1 ? hi[0] : lo[0], bits & 2 ? hi[1] : lo[1], bits & 4 ? hi[2] : lo[2]};
    double x, y;
    ProjectToPixel(view, framing, p, x, y);
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  const Extent e = Silhouette(image, view.background);
  EXPECT_NEAR(e.left, minX, 1.5);
  EXPECT_NEAR(e.right + 1, maxX, 1.5);
  EXPECT_NEAR(e.top, minY, 1.5);
  EXPECT_NEAR(e.bottom + 1, maxY, 1.5);
  // Fitted: the wider side of the outline spans the picture less its margins.
  const double border = view.margin * 240;
  EXPECT_TRUE(std::abs((maxX - minX) - (320 - 2 * border)) < 1e-6 ||
              std::abs((maxY - minY) - (240 - 2 * border)) < 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Turns, Silhouettes,
                         ::testing::Values(Turn{"Front", 0, 0}, Turn{"Tilted", 0.4, 0.9},
                                           Turn{"FromBelow", -1.1, 2.5}, Turn{"Side", 0, 1.5707963}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenderShaded, FacetsSquareToTheViewerShowTheirOwnHueNearlyWhole) {
  const double lo[3] = {0, 0, 0}, hi[3] = {10, 10, 10};
  auto box = Box(lo, hi);
  const std::array<std::array<float, 3>, 6> colours{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                                    {1, 1, 0}, {0, 1, 1}, {0.8f, 0.4f, 0.2f}}};
  for (int i = 0; i < 6; ++i) box[i].colour = colours[i];
  struct Case {
    const char* view;
    std::array<double, 9> rotation;
    int side;  // the side that faces the viewer
  };
  const Case cases[] = {
      {"front", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 5},
      {"back", {-1, 0, 0, 0, 1, 0, 0, 0, -1}, 4},
      {"from +x", {0, 0, 1, 0, 1, 0, -1, 0, 0}, 1},
      {"from +y", {1, 0, 0, 0, 0, 1, 0, -1, 0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    ViewSpec view;
    view.width = 200;
    view.height = 200;
    view.rotation = c.rotation;
    Image image;
    std::string error;
    ASSERT_TRUE(RenderShaded(box, view, image, error)) << error;
    const Rgba centre = image.GetPixel(100, 100);
    const double share = platform::gl::FacetBrightness({0, 0, 1});
    EXPECT_GT(share, 0.9);
    EXPECT_NEAR(centre.r, colours[c.side][0] * 255 * share, 2);
    EXPECT_NEAR(centre.g, colours[c.side][1] * 255 * share, 2);
    EXPECT_NEAR(centre.b, colours[c.side][2] * 255 * share, 2);
  }
}

TEST(RenderShaded, InclinedFacetsAreDarkerInTheSameHueAndNearerOnesHideFartherOnes) {
  // A grey box turned so that three sides show: each is lit less than full, and the hidden
  // far sides, coloured black, never show through.
  const double lo[3] = {0, 0, 0}, hi[3] = {10, 10, 10};
  auto box = Box(lo, hi);
  for (auto& side : box) side.colour = {0, 0, 0};
  box[1].colour = box[3].colour = box[5].colour = {0.5f, 1.0f, 0.25f};
  const ViewSpec view = TurnedView(300, 300, 0.6, -0.7);
  Image image;
  std::string error;
  ASSERT_TRUE(RenderShaded(box, view, image, error)) << error;
  long lit = 0, black = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) {
      const Rgba p = image.GetPixel(x, y);
      if (p == view.background || p == platform::gl::kEdgeColour) continue;
      if (p.r < 8 && p.g < 8 && p.b < 8) ++black;
      else {
        ++lit;
        EXPECT_LT(p.g, 255);
        EXPECT_NEAR(double(p.r) / p.g, 0.5, 0.03);
        EXPECT_NEAR(double(p.b) / p.g, 0.25, 0.03);
      }
    }
  EXPECT_GT(lit, 10000);
  EXPECT_EQ(black, 0);
}

// An isometric box as CAD viewers show it: its three visible sides in three distinct shades
// of its one colour, and its edges drawn dark between them, not one flat silhouette.
TEST(RenderShaded, AnIsometricBoxShowsThreeShadesAndItsEdges) {
  const double lo[3] = {0, 0, 0}, hi[3] = {10, 10, 10};
  const auto box = Box(lo, hi);  // every side the default grey
  const ViewSpec view = TurnedView(300, 300, std::asin(std::tan(M_PI / 6)), -M_PI / 4);
  Image image;
  std::string error;
  ASSERT_TRUE(RenderShaded(box, view, image, error)) << error;
  std::map<int, long> shades;  // grey level -> pixels
  long edges = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) {
      const Rgba p = image.GetPixel(x, y);
      if (p == view.background) continue;
      if (p == platform::gl::kEdgeColour) ++edges;
      else ++shades[p.g];
    }
  std::vector<std::pair<long, int>> largest;
  for (const auto& [grey, count] : shades) largest.push_back({count, grey});
  std::sort(largest.rbegin(), largest.rend());
  ASSERT_GE(largest.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_GT(largest[i].first, 5000) << "shade " << i;
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) EXPECT_GT(std::abs(largest[i].second - largest[j].second), 10) << i << j;
  EXPECT_GT(edges, 300);
  // Below the centre the box's near vertical edge parts its two lower sides: a row crosses
  // one shade, the edge, then another shade.
  std::vector<int> runs;  // grey levels of the runs met along the row, background left out
  for (int x = 0; x < 300; ++x) {
    const Rgba p = image.GetPixel(x, 200);
    if (p == view.background) continue;
    const int level = p == platform::gl::kEdgeColour ? -1 : p.g;
    if (runs.empty() || runs.back() != level) runs.push_back(level);
  }
  const auto edge = std::find(runs.begin() + 1, runs.end() - 1, -1);
  ASSERT_NE(edge, runs.end() - 1) << "no edge inside the row";
  EXPECT_NE(*(edge - 1), -1);
  EXPECT_NE(*(edge + 1), -1);
  EXPECT_GT(std::abs(*(edge - 1) - *(edge + 1)), 10);
}

TEST(RenderShaded, RefusesUnusableViewsAndDrawsAnEmptySceneAsBackground) {
  const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  const auto box = Box(lo, hi);
  Image untouched(3, 3, Rgba{1, 2, 3, 255});
  struct Bad {
    const char* what;
    int width, height;
    double r0;
  };
  for (const Bad& b : {Bad{"zero width", 0, 10, 1}, Bad{"negative height", 10, -1, 1},
                       Bad{"too large", 9000, 10, 1}, Bad{"not finite", 10, 10, std::nan("")}}) {
    SCOPED_TRACE(b.what);
    ViewSpec view;
    view.width = b.width;
    view.height = b.height;
    view.rotation[0] = b.r0;
    Image image = untouched;
    std::string error;
    EXPECT_FALSE(RenderShaded(box, view, image, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(image, untouched);
  }
  ViewSpec view;
  view.width = 40;
  view.height = 30;
  view.background = Rgba{10, 20, 30, 255};
  std::vector<MeshGroup> degenerate(1);
  degenerate[0].corners = {0, 0, 0, 1, 1, 1, 2, 2, 2, std::nanf(""), 0, 0, 1, 0, 0, 0, 1, 0};
  for (const auto& scene : {std::vector<MeshGroup>{}, degenerate}) {
    Image image;
    std::string error;
    ASSERT_TRUE(RenderShaded(scene, view, image, error)) << error;
    EXPECT_EQ(image, Image(40, 30, view.background));
  }
}

// A picture handed back lends its pixels to the next picture of its size only, and what they
// held never shows: each picture equals the one drawn into new pixels.
TEST(RenderShaded, APictureHandedBackShowsNothingOfWhatItHeld) {
  const auto box = Box(kLongLo, kLongHi);
  ViewSpec view = TurnedView(64, 48, 30, 20);
  view.background = Rgba{10, 20, 30, 255};
  Image fresh;
  std::string error;
  ASSERT_TRUE(RenderShaded(box, view, fresh, error)) << error;
  struct Case {
    const char* name;
    int width, height;  // of the picture handed back
    Rgba held;
  };
  for (const Case& c : {Case{"the same size, white", 64, 48, Rgba{255, 255, 255, 255}},
                        Case{"the same size, see-through red", 64, 48, Rgba{255, 0, 0, 0}},
                        Case{"another size", 48, 64, Rgba{0, 255, 0, 255}}, Case{"an empty one", 0, 0, Rgba{}}}) {
    SCOPED_TRACE(c.name);
    platform::gl::RecyclePicture(Image(c.width, c.height, c.held));
    Image again;
    ASSERT_TRUE(RenderShaded(box, view, again, error)) << error;
    EXPECT_TRUE(again == fresh);
    // An empty scene is the background alone, in handed-back pixels too.
    platform::gl::RecyclePicture(Image(c.width, c.height, c.held));
    Image empty;
    ASSERT_TRUE(RenderShaded({}, view, empty, error)) << error;
    EXPECT_TRUE(empty == Image(64, 48, view.background));
  }
}

}  // namespace
}  // namespace halvory::test
