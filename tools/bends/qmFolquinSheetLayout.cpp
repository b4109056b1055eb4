/*
 * Finds the drawing area of a sheet, splits it into four quadrants and works out the scale for the
 * views in them. A sheet's title or paper size picks a table row in millimetres, a title block may
 * raise the lower edge, and the quadrants come out in metres. Each view's fit in its quadrant is
 * then reduced to one common scale. The functions share no state apart from the constant table.
 */
#include "tools/bends/qmFolquinSheetLayout.h"

#include <algorithm>
#include <cmath>

namespace {

struct FolquinSheetRow {
  const char* names[4];
  double width, height;  // 0: the row is chosen by name only
  qmFolquinBox area;
};

// The host's standard sheet formats in their fixed order: a paper-size match of an earlier row
// wins over a name match of a later one.
const FolquinSheetRow kFolquinSheetRows[28] = {
    {{"a0 - landscape"}, 1189, 841, {10, 60.25, 1179, 831}},
    {{"a1 - landscape"}, 0, 0, {10, 60.25, 831, 584}},
    {{"a1 - bsi", "a1 - din"}, 0, 0, {25.08, 65.46, 831.08, 584.21}},
    {{"a1 - gost"}, 0, 0, {22.21, 60.8, 836.22, 582.93}},
    {{"a1 - iso", "a1 - jis"}, 0, 0, {25.08, 65.46, 831.08, 584.21}},
    {{"a1 - gb"}, 841, 594, {25.08, 66.21, 831.08, 569.21}},
    {{"a2 - landscape"}, 0, 0, {10, 60.25, 584, 410}},
    {{"a2 - bsi", "a2 - din"}, 0, 0, {25.08, 65.46, 584.08, 410.21}},
    {{"a2 - iso", "a2 - jis"}, 0, 0, {25.08, 65.46, 584.08, 410.21}},
    {{"a2 - gb", "a2 - gost"}, 594, 420, {25.08, 66.21, 584.08, 395.21}},
    {{"a3 - landscape"}, 0, 0, {10, 60.25, 410, 287}},
    {{"a3 - bsi"}, 0, 0, {25.08, 65.46, 410.08, 287.21}},
    {{"a3 - din"}, 0, 0, {25.08, 65.46, 410.08, 287.21}},
    {{"a3 - iso"}, 0, 0, {25.08, 65.46, 410.08, 287.21}},
    {{"a3 - jis"}, 0, 0, {25.08, 65.46, 410.08, 287.21}},
    {{"a3 - gost"}, 0, 0, {22.21, 60.8, 414.88, 285.8}},
    {{"a3 - gb"}, 420, 297, {25.08, 66.21, 410.08, 272.21}},
    {{"a4 - landscape"}, 297, 210, {10, 60.25, 287, 200}},
    {{"a4 - portrait"}, 0, 0, {17.8, 60.25, 205, 292}},
    {{"a4 - bsi", "a4 - din", "a4 - iso", "a4 - jis"}, 0, 0, {10.11, 60.37, 205.08, 292.21}},
    {{"a4 - gost"}, 0, 0, {19.55, 60.79, 204.55, 285.79}},
    {{"a4 - gb"}, 210, 297, {10.08, 61.21, 205.08, 277.21}},
    {{"a - landscape"}, 279.4, 215.9, {8.38, 59.85, 270, 208.08}},
    {{"a - portrait"}, 215.9, 279.4, {9.53, 44.45, 206.38, 273.05}},
    {{"b - landscape"}, 431.8, 279.4, {15.91, 59.85, 415.96, 270.31}},
    {{"c - landscape"}, 558.8, 431.8, {13.28, 60.32, 546.68, 423.18}},
    {{"d - landscape"}, 863.6, 558.8, {13.28, 60.32, 851.48, 543.83}},
    {{"e - landscape"}, 1117.6, 863.6, {13.28, 60.32, 1105.48, 848.63}},
};

}  // namespace

bool FolquinStandardSheetArea(const CString& name, double widthMm, double heightMm, qmFolquinBox& area, int* row) {
  for (int i = 0; i < 28; ++i) {
    const FolquinSheetRow& r = kFolquinSheetRows[i];
    // The test on the row's width keeps a paper of 0 x 0 from matching the rows chosen by name
    // only. Rows are tried in order: a 297 x 210 paper titled "a4 - din" takes row 18 by its size,
    // before row 20 could match by name.
    bool match = r.width > 0 && widthMm == r.width && heightMm == r.height;
    // Name slots a row does not fill are null, so they are skipped before the comparison.
    for (const char* n : r.names) match = match || (n && name == n);
    if (!match) continue;
    area = r.area;
    if (row) *row = i + 1;
    return true;
  }
  return false;
}

qmFolquinBox FolquinSheetArea(const CString& formatTitle, double widthMm, double heightMm, const double* titleBlockTopMm) {
  qmFolquinBox area;
  if (!FolquinStandardSheetArea(formatTitle, widthMm, heightMm, area)) {
    // No row: the whole paper; the border's lower edge, 0, unless a title block says more.
    area.left = 0;
    area.right = widthMm;
    area.top = heightMm;
    area.bottom = 0;
  }
  if (titleBlockTopMm) area.bottom = *titleBlockTopMm;
  return area;
}

void FolquinQuadrants(const qmFolquinBox& areaMm, qmFolquinBox quadrants[4]) {
  // Millimetres become metres here: for {10, 60.25, 287, 200} the middle lies at x = 0.1485 and y
  // = 0.130125.
  const double left = areaMm.left / 1000, bottom = areaMm.bottom / 1000, right = areaMm.right / 1000, top = areaMm.top / 1000;
  const double mx = left + (right - left) / 2, my = bottom + (top - bottom) / 2;
  quadrants[0] = {left, my, mx, top};
  quadrants[1] = {mx, my, right, top};
  quadrants[2] = {left, bottom, mx, my};
  quadrants[3] = {mx, bottom, right, my};
}

bool FolquinFitScale(double vw, double vh, double c, double qw, double qh, double& fit) {
  vw = std::fabs(vw);
  vh = std::fabs(vh);
  qw = std::fabs(qw);
  qh = std::fabs(qh);
  if (!(vw > 0) || !(vh > 0) || !std::isfinite(vw) || !std::isfinite(vh) || !std::isfinite(c)) return false;
  // For an outline of 0.2 x 0.1 at scale 0.5 in a quadrant of 0.3 x 0.12, sx is 0.75 and sy is
  // 0.6, so the fit is 0.6.
  const double sx = c * (1 + (qw - vw) / vw);
  const double sy = c * (1 + (qh - vh) / vh);
  fit = sy > sx ? sx : sy;
  return std::isfinite(fit);
}

double FolquinCommonScale(const double* fits[4]) {
  double s = 0;
  for (int i = 0; i < 4; ++i) {
    if (i == 3 && !fits[3]) continue;
    const double f = fits[i] ? *fits[i] : 1.0;
    s = i == 0 ? f : std::min(s, f);
  }
  // Fits of 0.756 and 0.9 with the others missing give 0.75; a smallest fit of 0.004 is returned
  // unchanged.
  if (s < 0.01) return s;
  return std::floor(s * 100) / 100;
}
