// The find/replace control's sample of ribs ("findreplace-ribs.crvprt"): a base plate with a
// wall along its left edge, braced by ribs in upright planes across the wall, each running from
// the wall's face down to the plate's top. Without draft a rib fills the triangle between its
// line, the wall and the plate, as thick as its thickness. The table gives each rib's values
// (which the tests read to know what a search must find and what a replace must make); the
// model function writes the part, not yet regenerated. Shared by the sample generator and the
// control's tests.
#pragma once

#include <string>
#include <vector>

#include "samples/FindReplacePart.h"

namespace halvory::samples::findreplace::ribs {

// The plate: x from 0 to 60 mm, y from 0 to 100 mm, z from 0 to 10 mm; the wall on it: x from 0
// to 5 mm, the plate's width, 40 mm high.
inline constexpr Box kPlate{0.0, 0.0, 0.0, 0.06, 0.1, 0.01};
inline constexpr Box kWall{0.0, 0.0, 0.01, 0.005, 0.1, 0.04};
// A rib's line in its plane (x, z): from the wall's face at 45 mm down to the plate's top.
inline constexpr double kLineX0 = 0.005, kLineZ0 = 0.045, kLineX1 = 0.035, kLineZ1 = 0.01;

struct RibSample {
  const char* name;
  double y;  // the rib's plane
  double thickness;
  bool draft;
  double draftAngle;
  bool suppressed;
};

// Rib4 has its host's draft flag set but no angle.
inline const std::vector<RibSample>& Ribs() {
  static const std::vector<RibSample> samples = {
      {"Rib1", 0.01, 0.003, false, 0.0, false},
      {"Rib2", 0.03, 0.003, true, 2 * kDegree, false},
      {"Rib3", 0.05, 0.002, false, 0.0, false},
      {"Rib4", 0.07, 0.002, true, 0.0, false},
      {"Rib5", 0.09, 0.004, false, 0.0, true},
  };
  return samples;
}

// The area of the triangle an undrafted rib fills in its plane.
inline double RibArea() { return 0.5 * (kLineX1 - kLineX0) * (kLineZ0 - kLineZ1); }

// The part, not yet regenerated: the plate, the wall, then the ribs, each on a sketch of its own.
inline host::DocumentModel Model() {
  Builder b;
  b.BoxBoss("Plate", kPlate);
  b.BoxBoss("Wall", kWall);
  for (const RibSample& r : Ribs()) {
    platform::SketchData s;
    // The upright plane y: sketch x along x, sketch y along z.
    s.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, r.y, 0, 1};
    s.segments = {{1, platform::kSegmentLine, {kLineX0, kLineZ0, kLineX1, kLineZ1}, false, ""}};
    const std::string sketch = std::string("Sketch of ") + r.name;
    b.Sketch(sketch, std::move(s));
    host::FeatureRecord& f = b.Feature("Rib", r.name,
                                       {{"Thickness", r.thickness},
                                        {"BothSides", 1},
                                        {"Draft", r.draft ? 1.0 : 0.0},
                                        {"DraftAngle", r.draftAngle}},
                                       {}, {{"Sketch", sketch}});
    if (r.suppressed) b.Suppress(f);
  }
  b.Model().properties = {{"PartNo", "FR-270"}, {"Description", "Ribs for the find/replace control"}};
  return b.Model();
}

}  // namespace halvory::samples::findreplace::ribs
