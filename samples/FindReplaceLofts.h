// The find/replace control's sample of lofts ("findreplace-lofts.crvprt"): a base plate that the
// lofted cuts go into, and lofted bosses standing apart from it and from one another, so that
// each loft's volume adds to or takes from the part's on its own. Every loft runs between two
// squares, one above the other (a frustum), solid or walled as the host's thin types say, with
// its own start and end constraints and tangent lengths. The table gives each loft's values
// (which the tests read to know what a search must find and what a replace must make); Model()
// writes the part, not yet regenerated. Shared by the sample generator and the control's tests.
#pragma once

#include <string>
#include <vector>

#include "samples/FindReplacePart.h"

namespace halvory::samples::findreplace::lofts {

// The base plate: x from 0 to 200 mm, y from 0 to 100 mm, z from 0 to 20 mm.
inline constexpr double kPlateLength = 0.2, kPlateWidth = 0.1, kPlateThickness = 0.02;

// The sections. A boss runs from a square of 16 mm on the plane z = 0 up to one of 10 mm 15 mm
// above, beside the plate (its centre at y = -30 mm); a cut from a square of 10 mm on the plate's
// top down to one of 6 mm 10 mm deep (its centre at y = 50 mm).
inline constexpr double kBossY = -0.03, kBossBottomHalf = 0.008, kBossTopHalf = 0.005, kBossHeight = 0.015;
inline constexpr double kCutY = 0.05, kCutTopHalf = 0.005, kCutBottomHalf = 0.003, kCutDepth = 0.01;

struct LoftSection {
  double half;  // half the square's side
  double z;
};

// Each loft's values as the host keeps them. Constraints: 0 none, 1 a direction, 2 normal to the
// profile, 3 tangent to a face, 4 curvature to a face; types 1 to 4 have a tangent length.
struct LoftSample {
  const char* name;
  const char* type;  // Blend, BlendCut
  bool thin;
  long thinType;  // the host's wall type: 0 outside, 1 inside, 2 centred, 3 both (the first outside)
  double thickness, thickness2;
  long startConstraint;
  double startLength;
  long endConstraint;
  double endLength;
  bool tangency;  // the host's "MaintainTangency"
  bool suppressed;
  double x;  // the sections' centre (y: kBossY or kCutY)
};

inline const std::vector<LoftSample>& Lofts() {
  static const std::vector<LoftSample> samples = {
      {"Frustum", "Blend", false, 0, 0, 0, 0, 1.0, 0, 1.0, false, false, 0.02},
      {"Directed", "Blend", false, 0, 0, 0, 1, 1.5, 0, 0.7, false, false, 0.045},
      {"Upright", "Blend", false, 0, 0, 0, 2, 2.0, 2, 0.5, false, false, 0.07},
      {"Tangent", "Blend", false, 0, 0, 0, 3, 1.2, 4, 0.8, true, false, 0.095},
      {"Curved", "Blend", false, 0, 0, 0, 4, 2.5, 3, 1.0, false, false, 0.12},
      {"FrustumOff", "Blend", false, 0, 0, 0, 0, 1.0, 0, 1.0, false, true, 0.145},
      {"WallOut", "Blend", true, 0, 0.001, 0, 0, 1.0, 0, 1.0, false, false, 0.17},
      {"WallIn", "Blend", true, 1, 0.001, 0, 1, 1.5, 0, 1.0, false, false, 0.195},
      {"WallMid", "Blend", true, 2, 0.001, 0, 0, 1.0, 2, 1.0, false, false, 0.22},
      {"WallTwo", "Blend", true, 3, 0.001, 0.003, 0, 1.0, 0, 1.0, false, false, 0.245},
      {"Pocket", "BlendCut", false, 0, 0, 0, 0, 1.0, 0, 1.0, false, false, 0.02},
      {"UprightPocket", "BlendCut", false, 0, 0, 0, 2, 1.0, 1, 1.5, false, false, 0.05},
      {"ThinPocket", "BlendCut", true, 2, 0.0005, 0, 0, 1.0, 0, 1.0, false, false, 0.08},
      {"RimPocket", "BlendCut", true, 3, 0.0005, 0.001, 3, 2.0, 4, 1.0, false, false, 0.11},
      {"PocketOff", "BlendCut", false, 0, 0, 0, 0, 1.0, 0, 1.0, false, true, 0.14},
  };
  return samples;
}

inline bool IsCut(const LoftSample& l) { return std::string(l.type) == "BlendCut"; }
inline double CentreY(const LoftSample& l) { return IsCut(l) ? kCutY : kBossY; }
// The loft's first and second section.
inline LoftSection FirstSection(const LoftSample& l) {
  return IsCut(l) ? LoftSection{kCutTopHalf, kPlateThickness} : LoftSection{kBossBottomHalf, 0.0};
}
inline LoftSection SecondSection(const LoftSample& l) {
  return IsCut(l) ? LoftSection{kCutBottomHalf, kPlateThickness - kCutDepth} : LoftSection{kBossTopHalf, kBossHeight};
}

// The part, not yet regenerated: the plate, then the lofts with their two sections each.
inline host::DocumentModel Model() {
  Builder b;
  b.BoxBoss("Plate", {0, 0, 0, kPlateLength, kPlateWidth, kPlateThickness});
  for (const LoftSample& l : Lofts()) {
    Builder::Values values = {{"StartConstraint", double(l.startConstraint)},
                              {"StartTangentLength", l.startLength},
                              {"EndConstraint", double(l.endConstraint)},
                              {"EndTangentLength", l.endLength},
                              {"MaintainTangency", l.tangency ? 1.0 : 0.0}};
    if (l.thin) {
      values["Thin"] = 1;
      values["ThinType"] = double(l.thinType);
      values["Thickness"] = l.thickness;
      values["Thickness2"] = l.thickness2;
    }
    std::vector<platform::SketchData> sections;
    for (const LoftSection& s : {FirstSection(l), SecondSection(l)})
      sections.push_back(Builder::Rectangle(l.x - s.half, CentreY(l) - s.half, l.x + s.half, CentreY(l) + s.half, s.z));
    host::FeatureRecord& f = b.Sketched(l.type, l.name, std::move(sections), values);
    if (l.suppressed) b.Suppress(f);
  }
  b.Model().properties = {{"PartNo", "FR-LFT"}, {"Description", "Lofts to find and replace"}};
  return b.Model();
}

}  // namespace halvory::samples::findreplace::lofts
