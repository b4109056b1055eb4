// The host's standard sheet formats: the ISO, national and US sheets a drawing is set up from,
// each written as a sheet-format file of its name. The border's inner edges and the title
// block's top edge are the host's measures of each format; the border's lower edge keeps the
// margin of its upper edge, and the title block runs along the lower border, at most 180 mm
// wide from the right.
#include <cmath>

#include "platform/host/app/DocumentFile.h"

namespace halvory::host {

namespace {

struct StandardFormat {
  const char* name;
  double width, height;              // paper, millimetres
  double left, titleTop, right, top;  // inner edges of the border, top edge of the title block
};

constexpr StandardFormat kStandardFormats[] = {
    {"a0 - landscape", 1189, 841, 10, 60.25, 1179, 831},
    {"a1 - landscape", 841, 594, 10, 60.25, 831, 584},
    {"a1 - bsi", 841, 594, 25.08, 65.46, 831.08, 584.21},
    {"a1 - din", 841, 594, 25.08, 65.46, 831.08, 584.21},
    {"a1 - gost", 841, 594, 22.21, 60.8, 836.22, 582.93},
    {"a1 - iso", 841, 594, 25.08, 65.46, 831.08, 584.21},
    {"a1 - jis", 841, 594, 25.08, 65.46, 831.08, 584.21},
    {"a1 - gb", 841, 594, 25.08, 66.21, 831.08, 569.21},
    {"a2 - landscape", 594, 420, 10, 60.25, 584, 410},
    {"a2 - bsi", 594, 420, 25.08, 65.46, 584.08, 410.21},
    {"a2 - din", 594, 420, 25.08, 65.46, 584.08, 410.21},
    {"a2 - iso", 594, 420, 25.08, 65.46, 584.08, 410.21},
    {"a2 - jis", 594, 420, 25.08, 65.46, 584.08, 410.21},
    {"a2 - gb", 594, 420, 25.08, 66.21, 584.08, 395.21},
    {"a2 - gost", 594, 420, 25.08, 66.21, 584.08, 395.21},
    {"a3 - landscape", 420, 297, 10, 60.25, 410, 287},
    {"a3 - bsi", 420, 297, 25.08, 65.46, 410.08, 287.21},
    {"a3 - din", 420, 297, 25.08, 65.46, 410.08, 287.21},
    {"a3 - iso", 420, 297, 25.08, 65.46, 410.08, 287.21},
    {"a3 - jis", 420, 297, 25.08, 65.46, 410.08, 287.21},
    {"a3 - gost", 420, 297, 22.21, 60.8, 414.88, 285.8},
    {"a3 - gb", 420, 297, 25.08, 66.21, 410.08, 272.21},
    {"a4 - landscape", 297, 210, 10, 60.25, 287, 200},
    {"a4 - portrait", 210, 297, 17.8, 60.25, 205, 292},
    {"a4 - bsi", 210, 297, 10.11, 60.37, 205.08, 292.21},
    {"a4 - din", 210, 297, 10.11, 60.37, 205.08, 292.21},
    {"a4 - iso", 210, 297, 10.11, 60.37, 205.08, 292.21},
    {"a4 - jis", 210, 297, 10.11, 60.37, 205.08, 292.21},
    {"a4 - gost", 210, 297, 19.55, 60.79, 204.55, 285.79},
    {"a4 - gb", 210, 297, 10.08, 61.21, 205.08, 277.21},
    {"a - landscape", 279.4, 215.9, 8.38, 59.85, 270, 208.08},
    {"a - portrait", 215.9, 279.4, 9.53, 44.45, 206.38, 273.05},
    {"b - landscape", 431.8, 279.4, 15.91, 59.85, 415.96, 270.31},
    {"c - landscape", 558.8, 431.8, 13.28, 60.32, 546.68, 423.18},
    {"d - landscape", 863.6, 558.8, 13.28, 60.32, 851.48, 543.83},
    {"e - landscape", 1117.6, 863.6, 13.28, 60.32, 1105.48, 848.63},
};

}  // namespace

std::vector<SheetFormatRecord> StandardSheetFormats() {
  std::vector<SheetFormatRecord> formats;
  for (const StandardFormat& s : kStandardFormats) {
    SheetFormatRecord f;
    f.name = s.name;
    f.width = s.width / 1000;
    f.height = s.height / 1000;
    const double bottom = (s.height - s.top) / 1000;
    f.border = {s.left / 1000, bottom, s.right / 1000, s.top / 1000};
    f.titleBlock = std::array<double, 4>{std::max(s.left, s.right - 180) / 1000, bottom, s.right / 1000, s.titleTop / 1000};
    formats.push_back(f);
  }
  return formats;
}

}  // namespace halvory::host
