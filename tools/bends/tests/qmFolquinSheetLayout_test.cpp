// Where the views of a bend drawing go: the table of the standard sheet formats (by name, by
// paper, the order of the rows), the drawing area with a title block, the quadrants, the fit of
// a view and the common scale of a sheet, cut down to hundredths.
#include "tools/bends/qmFolquinSheetLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/host/app/DocumentFile.h"

namespace {

struct FlqSheetCase {
  const char* name;
  double width, height;  // millimetres
  int row;               // 0: no row
  qmFolquinBox area;
};

TEST(FlqSheetLayout, TheStandardFormatsByNameAndPaper) {
  const FlqSheetCase cases[] = {
      // Every row by each of its names, on a paper of no row.
      {"a0 - landscape", 1, 1, 1, {10, 60.25, 1179, 831}},
      {"a1 - landscape", 1, 1, 2, {10, 60.25, 831, 584}},
      {"a1 - bsi", 1, 1, 3, {25.08, 65.46, 831.08, 584.21}},
      {"a1 - din", 1, 1, 3, {25.08, 65.46, 831.08, 584.21}},
      {"a1 - gost", 1, 1, 4, {22.21, 60.8, 836.22, 582.93}},
      {"a1 - iso", 1, 1, 5, {25.08, 65.46, 831.08, 584.21}},
      {"a1 - jis", 1, 1, 5, {25.08, 65.46, 831.08, 584.21}},
      {"a1 - gb", 1, 1, 6, {25.08, 66.21, 831.08, 569.21}},
      {"a2 - landscape", 1, 1, 7, {10, 60.25, 584, 410}},
      {"a2 - bsi", 1, 1, 8, {25.08, 65.46, 584.08, 410.21}},
      {"a2 - din", 1, 1, 8, {25.08, 65.46, 584.08, 410.21}},
      {"a2 - iso", 1, 1, 9, {25.08, 65.46, 584.08, 410.21}},
      {"a2 - jis", 1, 1, 9, {25.08, 65.46, 584.08, 410.21}},
      {"a2 - gb", 1, 1, 10, {25.08, 66.21, 584.08, 395.21}},
      {"a2 - gost", 1, 1, 10, {25.08, 66.21, 584.08, 395.21}},
      {"a3 - landscape", 1, 1, 11, {10, 60.25, 410, 287}},
      {"a3 - bsi", 1, 1, 12, {25.08, 65.46, 410.08, 287.21}},
      {"a3 - din", 1, 1, 13, {25.08, 65.46, 410.08, 287.21}},
      {"a3 - iso", 1, 1, 14, {25.08, 65.46, 410.08, 287.21}},
      {"a3 - jis", 1, 1, 15, {25.08, 65.46, 410.08, 287.21}},
      {"a3 - gost", 1, 1, 16, {22.21, 60.8, 414.88, 285.8}},
      {"a3 - gb", 1, 1, 17, {25.08, 66.21, 410.08, 272.21}},
      {"a4 - landscape", 1, 1, 18, {10, 60.25, 287, 200}},
      {"a4 - portrait", 1, 1, 19, {17.8, 60.25, 205, 292}},
      {"a4 - bsi", 1, 1, 20, {10.11, 60.37, 205.08, 292.21}},
      {"a4 - din", 1, 1, 20, {10.11, 60.37, 205.08, 292.21}},
      {"a4 - iso", 1, 1, 20, {10.11, 60.37, 205.08, 292.21}},
      {"a4 - jis", 1, 1, 20, {10.11, 60.37, 205.08, 292.21}},
      {"a4 - gost", 1, 1, 21, {19.55, 60.79, 204.55, 285.79}},
      {"a4 - gb", 1, 1, 22, {10.08, 61.21, 205.08, 277.21}},
      {"a - landscape", 1, 1, 23, {8.38, 59.85, 270, 208.08}},
      {"a - portrait", 1, 1, 24, {9.53, 44.45, 206.38, 273.05}},
      {"b - landscape", 1, 1, 25, {15.91, 59.85, 415.96, 270.31}},
      {"c - landscape", 1, 1, 26, {13.28, 60.32, 546.68, 423.18}},
      {"d - landscape", 1, 1, 27, {13.28, 60.32, 851.48, 543.83}},
      {"e - landscape", 1, 1, 28, {13.28, 60.32, 1105.48, 848.63}},
      // By paper: the rows that carry one.
      {"mine", 1189, 841, 1, {10, 60.25, 1179, 831}},
      {"mine", 841, 594, 6, {25.08, 66.21, 831.08, 569.21}},
      {"mine", 594, 420, 10, {25.08, 66.21, 584.08, 395.21}},
      {"mine", 420, 297, 17, {25.08, 66.21, 410.08, 272.21}},
      {"mine", 297, 210, 18, {10, 60.25, 287, 200}},
      {"mine", 210, 297, 22, {10.08, 61.21, 205.08, 277.21}},
      {"mine", 279.4, 215.9, 23, {8.38, 59.85, 270, 208.08}},
      {"mine", 215.9, 279.4, 24, {9.53, 44.45, 206.38, 273.05}},
      {"mine", 431.8, 279.4, 25, {15.91, 59.85, 415.96, 270.31}},
      {"mine", 558.8, 431.8, 26, {13.28, 60.32, 546.68, 423.18}},
      {"mine", 863.6, 558.8, 27, {13.28, 60.32, 851.48, 543.83}},
      {"mine", 1117.6, 863.6, 28, {13.28, 60.32, 1105.48, 848.63}},
      // Names compare with their case; an earlier row's paper wins over a later row's name.
      {"A3 - ISO", 420, 297, 17, {25.08, 66.21, 410.08, 272.21}},
      {"a1 - landscape", 1189, 841, 1, {10, 60.25, 1179, 831}},
      {"a3 - iso", 420, 297, 14, {25.08, 65.46, 410.08, 287.21}},
      // Papers compare exactly.
      {"mine", 420.0000001, 297, 0, {}},
      {"mine", 500, 300, 0, {}},
  };
  for (const FlqSheetCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.width) + " x " + std::to_string(c.height));
    qmFolquinBox area{-1, -1, -1, -1};
    int row = 0;
    EXPECT_EQ(FolquinStandardSheetArea(c.name, c.width, c.height, area, &row), c.row != 0);
    EXPECT_EQ(row, c.row);
    if (c.row == 0) {
      EXPECT_EQ(area.left, -1) << "no row leaves the area alone";
      continue;
    }
    EXPECT_EQ(area.left, c.area.left);
    EXPECT_EQ(area.bottom, c.area.bottom);
    EXPECT_EQ(area.right, c.area.right);
    EXPECT_EQ(area.top, c.area.top);
  }
}

TEST(FlqSheetLayout, TheHostsStandardFormatFilesAgreeWithTheTable) {
  // The host's own files of its formats: their border and title block are the table's edges.
  const auto formats = halvory::host::StandardSheetFormats();
  ASSERT_EQ(formats.size(), 36u);
  for (const auto& f : formats) {
    SCOPED_TRACE(f.name);
    qmFolquinBox area;
    ASSERT_TRUE(FolquinStandardSheetArea(f.name.c_str(), 1, 1, area));
    ASSERT_TRUE(f.titleBlock.has_value());
    const double titleTop = (*f.titleBlock)[3] * 1000;
    const qmFolquinBox got = FolquinSheetArea(f.name.c_str(), f.width * 1000, f.height * 1000, &titleTop);
    EXPECT_NEAR(got.left, f.border[0] * 1000, 1e-9);
    EXPECT_NEAR(got.right, f.border[2] * 1000, 1e-9);
    EXPECT_NEAR(got.top, f.border[3] * 1000, 1e-9);
    EXPECT_NEAR(got.bottom, area.bottom, 1e-9);
  }
}

TEST(FlqSheetLayout, AreaWithoutARowAndWithATitleBlock) {
  // No row: the whole paper, bottom 0 unless a title block says where it ends.
  qmFolquinBox a = FolquinSheetArea("mine", 500, 300, nullptr);
  EXPECT_EQ(a.left, 0);
  EXPECT_EQ(a.bottom, 0);
  EXPECT_EQ(a.right, 500);
  EXPECT_EQ(a.top, 300);
  const double top = 42.5;
  a = FolquinSheetArea("mine", 500, 300, &top);
  EXPECT_EQ(a.bottom, 42.5);
  // A row's bottom gives way to the title block's top edge too.
  a = FolquinSheetArea("a3 - iso", 420, 297, &top);
  EXPECT_EQ(a.left, 25.08);
  EXPECT_EQ(a.bottom, 42.5);
}

TEST(FlqSheetLayout, Quadrants) {
  qmFolquinBox q[4];
  FolquinQuadrants({25.08, 65.46, 410.08, 287.21}, q);
  const double mx = 0.02508 + (0.41008 - 0.02508) / 2, my = 0.06546 + (0.28721 - 0.06546) / 2;
  const double expected[4][4] = {{0.02508, my, mx, 0.28721},
                                 {mx, my, 0.41008, 0.28721},
                                 {0.02508, 0.06546, mx, my},
                                 {mx, 0.06546, 0.41008, my}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_NEAR(q[i].left, expected[i][0], 1e-12);
    EXPECT_NEAR(q[i].bottom, expected[i][1], 1e-12);
    EXPECT_NEAR(q[i].right, expected[i][2], 1e-12);
    EXPECT_NEAR(q[i].top, expected[i][3], 1e-12);
  }
}

TEST(FlqSheetLayout, FitsAndTheCommonScale) {
  double fit = 0;
  // A view as wide as its quadrant at its scale c fits horizontally at c; the tighter direction
  // wins.
  ASSERT_TRUE(FolquinFitScale(0.1, 0.05, 0.5, 0.1, 0.2, fit));
  EXPECT_DOUBLE_EQ(fit, 0.5);
  ASSERT_TRUE(FolquinFitScale(0.2, 0.1, 1.0, 0.1, 0.1, fit));
  EXPECT_DOUBLE_EQ(fit, 0.5);
  ASSERT_TRUE(FolquinFitScale(-0.2, -0.1, 1.0, -0.1, 0.1, fit)) << "extents are lengths";
  EXPECT_DOUBLE_EQ(fit, 0.5);
  // A view without width or height, or with an outline that is no number, gives no fit.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (auto [w, h] : {std::pair{0.0, 0.1}, {0.1, 0.0}, {nan, 0.1}, {0.1, inf}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    EXPECT_FALSE(FolquinFitScale(w, h, 1.0, 0.1, 0.1, fit));
  }

  struct ScaleCase {
    double f1, f2, f3, f4;  // < 0: the view is missing
    double scale;
  } cases[] = {
      {0.4567, 0.52, 0.61, 0.8, 0.45},
      {0.5, 0.7, 0.9, 0.6, 0.5},
      {0.999, 1.2, 3, 4, 0.99},
      {0.29, 1, 1, 1, 0.28},  // the double nearest to 0.29, times 100, lies just below 29
      {2, -1, 3, 4, 1.0},     // a missing view of quadrants 1 to 3 counts as 1.0
      {2, 3, 4, -1, 2.0},     // a missing view of quadrant 4 does not count
      {0.7, 0.9, 0.8, -1, 0.7},
      {0.004, 1, 1, 1, 0.004},  // under 0.01: as it is, not a scale of 0
      {0.0123, 1, 1, 1, 0.01},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.f1) + " " + std::to_string(c.f2) + " " + std::to_string(c.f3) + " " + std::to_string(c.f4));
    const double values[4] = {c.f1, c.f2, c.f3, c.f4};
    const double* fits[4];
    for (int i = 0; i < 4; ++i) fits[i] = values[i] < 0 ? nullptr : &values[i];
    EXPECT_DOUBLE_EQ(FolquinCommonScale(fits), c.scale);
  }
}

}  // namespace
