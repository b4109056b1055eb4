// The find/replace control's sample part of hole-wizard holes and curve-driven patterns
// ("findreplace-holes.crvprt"): a plate drilled with holes of every family the wizard makes
// (counterbored, countersunk, plain, tapped, pipe-tapped), blind and through, and with the ten
// legacy hole types; behind them studs repeated along lines on the plate's top in one and two
// directions, some instances skipped. The tables of the holes' and patterns' values are what the
// tests read to know what a search must find and what a replace must make. Shared by the sample
// generator and the control's tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "samples/FindReplacePart.h"

namespace halvory::samples::findreplace {

// The plate: x from 0 to 300 mm, y from 0 to 100 mm, z from 0 to 12 mm; the holes enter its top
// (y up to 40 mm), the patterns' studs stand on it (y from 60 mm).
inline constexpr double kHolePlateLength = 0.3, kHolePlateWidth = 0.1, kHolePlateThickness = 0.012;
inline constexpr double kDrillPoint = 118 * kDegree;

// One hole-wizard hole. The bore is drilled at `diameter` to `depth` (through holes run through
// the plate; their depth is the plate's thickness); a counterbore, a countersink at the mouth
// (the wizard's own or its near one, by type), a counterdrill and a tapped hole's major diameter
// where the type has them; a drill point of `drillAngle` at the floor of blind holes (0: flat).
struct WizardHoleSample {
  const char* name;
  long type;
  long endCondition;  // 0 blind, 1 through all
  double diameter, depth;
  double counterboreDiameter, counterboreDepth;
  double countersinkDiameter, countersinkAngle;
  double counterdrillDiameter, counterdrillDepth;
  double majorDiameter;
  double drillAngle;
  bool suppressed;
};

inline const std::vector<WizardHoleSample>& WizardHoles() {
  constexpr double mm = 0.001, t = kHolePlateThickness, sink = 90 * kDegree, p = kDrillPoint;
  static const std::vector<WizardHoleSample> samples = {
      // Counterbored.
      {"CBoreBlind1", 10, 0, 5 * mm, 6 * mm, 9 * mm, 2 * mm, 0, 0, 0, 0, 0, p, false},
      {"CBoreBlind2", 10, 0, 5 * mm, 6 * mm, 9 * mm, 2 * mm, 0, 0, 0, 0, 0, p, false},
      {"CBoreThru", 14, 1, 5 * mm, t, 9 * mm, 2 * mm, 0, 0, 0, 0, 0, 0, false},
      {"SuppressedCBore", 10, 0, 5 * mm, 6 * mm, 9 * mm, 2 * mm, 0, 0, 0, 0, 0, p, true},
      // Countersunk.
      {"CSinkBlind", 24, 0, 4 * mm, 6 * mm, 0, 0, 8 * mm, sink, 0, 0, 0, p, false},
      {"CSinkThru", 29, 1, 4 * mm, t, 0, 0, 8 * mm, sink, 0, 0, 0, 0, false},
      {"CSink43", 43, 0, 4 * mm, 7 * mm, 0, 0, 8 * mm, sink, 0, 0, 0, p, false},
      {"CSink44", 44, 1, 4.5 * mm, t, 0, 0, 8 * mm, sink, 0, 0, 0, 0, false},
      // Plain, with and without a near countersink.
      {"DrillBlind", 22, 0, 6 * mm, 7 * mm, 0, 0, 0, 0, 0, 0, 0, p, false},
      {"DrillThru", 25, 1, 6 * mm, t, 0, 0, 0, 0, 0, 0, 0, 0, false},
      {"NearSinkBlind", 23, 0, 4 * mm, 6 * mm, 0, 0, 7 * mm, sink, 0, 0, 0, p, false},
      {"NearSinkThru", 27, 1, 4 * mm, t, 0, 0, 7 * mm, sink, 0, 0, 0, 0, false},
      // Tapped (at the drill diameter) and pipe-tapped.
      {"TapBlind", 31, 0, 4.2 * mm, 7 * mm, 0, 0, 0, 0, 0, 0, 0, p, false},
      {"TapThru", 33, 1, 4.2 * mm, t, 0, 0, 0, 0, 0, 0, 0, 0, false},
      {"Tap46", 46, 0, 3.3 * mm, 6 * mm, 0, 0, 0, 0, 0, 0, 0, p, false},
      {"PipeTapBlind", 37, 0, 8.5 * mm, 7 * mm, 0, 0, 0, 0, 0, 0, 0, p, false},
      {"PipeTapThru", 39, 1, 8.5 * mm, t, 0, 0, 0, 0, 0, 0, 0, 0, false},
      // The legacy types 0 to 9.
      {"Legacy0", 0, 0, 5 * mm, 6 * mm, 0, 0, 0, 0, 0, 0, 0, 0, false},
      {"Legacy1", 1, 0, 4.2 * mm, 6 * mm, 0, 0, 0, 0, 0, 0, 5 * mm, 0, false},
      {"Legacy2", 2, 1, 5 * mm, t, 9 * mm, 2 * mm, 0, 0, 0, 0, 0, 0, false},
      {"Legacy3", 3, 0, 5 * mm, 6 * mm, 0, 0, 9 * mm, sink, 0, 0, 0, 0, false},
      {"Legacy4", 4, 0, 5 * mm, 6 * mm, 0, 0, 0, 0, 7 * mm, 2 * mm, 0, 0, false},
      {"Legacy5", 5, 0, 5 * mm, 6 * mm, 0, 0, 0, 0, 0, 0, 0, p, false},
      {"Legacy6", 6, 0, 4.2 * mm, 6 * mm, 0, 0, 0, 0, 0, 0, 5 * mm, p, false},
      {"Legacy7", 7, 0, 5 * mm, 6 * mm, 9 * mm, 2 * mm, 0, 0, 0, 0, 0, p, false},
      {"Legacy8", 8, 0, 5 * mm, 6 * mm, 0, 0, 9 * mm, sink, 0, 0, 0, p, false},
      {"Legacy9", 9, 1, 5 * mm, t, 0, 0, 0, 0, 7 * mm, 2 * mm, 0, 0, false},
  };
  return samples;
}

// Where hole k (from 0) enters the plate's top: two rows of 14, 20 mm apart.
inline std::pair<double, double> WizardHoleCentre(size_t k) {
  return {0.02 + 0.02 * double(k % 14), k < 14 ? 0.02 : 0.04};
}

// The host's names of a type's bore diameter and depth.
inline std::pair<const char*, const char*> WizardBoreNames(long type) {
  if (type == 1 || type == 6) return {"MinorDiameter", "Depth"};
  if (type < 10) return {"Diameter", "Depth"};
  switch (type) {
    case 10: case 11: case 12: case 13: case 22: case 23: case 24: case 43: return {"HoleDiameter", "HoleDepth"};
    case 31: case 32: case 37: case 38: case 46: case 47: return {"TapDrillDiameter", "TapDrillDepth"};
    default: break;
  }
  if ((type >= 33 && type <= 36) || (type >= 39 && type <= 42) || type >= 48)
    return {"ThruTapDrillDiameter", "ThruTapDrillDepth"};
  return {"ThruHoleDiameter", "ThruHoleDepth"};
}

// Whether the type's countersink at the mouth is its near one (the plain and tapped families).
inline bool WizardSinkIsNear(long type) { return type == 23 || type == 27 || type == 28 || type == 32 || type == 35; }

inline void AddWizardHoles(Builder& b) {
  for (size_t k = 0; k < WizardHoles().size(); ++k) {
    const WizardHoleSample& h = WizardHoles()[k];
    const auto [x, y] = WizardHoleCentre(k);
    const auto [diameter, depth] = WizardBoreNames(h.type);
    Builder::Values values = {{"HoleType", double(h.type)}, {"EndCondition", double(h.endCondition)},
                              {diameter, h.diameter},       {depth, h.depth},
                              {"DrillAngle", h.drillAngle}, {"HeadClearance", 0.0}};
    if (h.counterboreDiameter > 0) {
      values["CounterboreDiameter"] = h.counterboreDiameter;
      values["CounterboreDepth"] = h.counterboreDepth;
    }
    if (h.countersinkDiameter > 0) {
      const bool near = WizardSinkIsNear(h.type);
      values[near ? "NearCountersinkDiameter" : "CountersinkDiameter"] = h.countersinkDiameter;
      values[near ? "NearCountersinkAngle" : "CountersinkAngle"] = h.countersinkAngle;
    }
    if (h.counterdrillDiameter > 0) {
      values["CounterdrillDiameter"] = h.counterdrillDiameter;
      values["CounterdrillDepth"] = h.counterdrillDepth;
      values["CounterdrillAngle"] = 0.0;
    }
    if (h.majorDiameter > 0) values["MajorDiameter"] = h.majorDiameter;
    // The thread of the tapped families is the part's cosmetic: values without geometry.
    if ((h.type >= 31 && h.type <= 42) || h.type >= 46) {
      values["ThreadDiameter"] = 1.2 * h.diameter;
      values["ThreadDepth"] = 0.8 * h.depth;
      if (h.type <= 42 && h.type >= 37) values["ThreadAngle"] = 1.7899 * kDegree;
    }
    host::FeatureRecord& f = b.Sketched("HoleWzd", h.name, Builder::Point(x, y, kHolePlateThickness), values);
    if (h.suppressed) b.Suppress(f);
  }
}

// ---- Curve-driven patterns ----------------------------------------------------------------------

// Each pattern repeats its own stud (2 mm in radius, 4 mm high, at the start of its first line)
// along a line on the plate's top, aligned with the seed (the copies are moved, not turned); a
// second direction along a second line from the same point. The skipped instances are the host's
// numbers (0-based: i * count2 + j for the i-th place along the first line, j-th along the second).
struct CurvePatternSample {
  const char* name;
  double x, y;    // the seed's centre, where the lines start
  double x1, y1;  // the first line's end
  long count;
  double spacing;  // 0: equally spaced along the line
  bool twoDirections;
  double x2, y2;  // the second line's end
  long count2;
  double spacing2;
  const char* skipped;
};

inline constexpr double kCurveStudRadius = 0.002, kCurveStudHeight = 0.004;

inline const std::vector<CurvePatternSample>& CurvePatterns() {
  static const std::vector<CurvePatternSample> samples = {
      {"CurveRow", 0.02, 0.07, 0.12, 0.07, 4, 0.02, false, 0, 0, 1, 0.0, "2"},
      {"CurveEqual", 0.02, 0.09, 0.1, 0.09, 3, 0.0, false, 0, 0, 1, 0.0, ""},
      {"CurveGrid", 0.16, 0.06, 0.26, 0.06, 3, 0.02, true, 0.16, 0.095, 2, 0.02, "4"},
  };
  return samples;
}

inline void AddCurvePatterns(Builder& b) {
  const double top = kHolePlateThickness;
  for (const CurvePatternSample& c : CurvePatterns()) {
    const std::string seed = std::string(c.name) + "Stud";
    b.Sketched("Boss", seed, Builder::Circle(c.x, c.y, kCurveStudRadius, top), {{"Depth", kCurveStudHeight}});
    const std::string line = std::string(c.name) + "Line";
    b.Sketch(line, Builder::Segment(c.x, c.y, c.x1, c.y1, top));
    Builder::Values values = {{"Count", double(c.count)}, {"Alignment", 1}};
    if (c.spacing > 0) values["Spacing"] = c.spacing;
    else values["EqualSpacing"] = 1;
    Builder::Texts texts = {{"SeedFeatures", seed}, {"Curve", line}, {"SkippedInstances", c.skipped}};
    if (c.twoDirections) {
      const std::string second = std::string(c.name) + "Line2";
      b.Sketch(second, Builder::Segment(c.x, c.y, c.x2, c.y2, top));
      values["TwoDirections"] = 1;
      values["Count2"] = double(c.count2);
      values["Spacing2"] = c.spacing2;
      texts["Curve2"] = second;
    }
    b.Feature("CurvePattern", c.name, values, {}, texts);
  }
}

// The part, not yet regenerated: the plate, the holes, then the patterns.
inline host::DocumentModel HolesModel() {
  Builder b;
  b.BoxBoss("HolePlate", {0, 0, 0, kHolePlateLength, kHolePlateWidth, kHolePlateThickness});
  AddWizardHoles(b);
  AddCurvePatterns(b);
  b.Model().properties = {{"PartNo", "FR-270"},
                          {"Description", "Hole-wizard holes and curve-driven patterns for the find/replace control"}};
  return b.Model();
}

}  // namespace halvory::samples::findreplace
