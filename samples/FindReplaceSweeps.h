// The find/replace control's sample of revolutions and sweeps ("findreplace-sweeps.crvprt"): a
// base plate that the cuts go into, and bosses standing apart from it and from one another, so
// that each feature's volume adds to or takes from the part's on its own. The tables give each
// feature's values (which the tests read to know what a search must find and what a replace
// must make); Model() writes the part, not yet regenerated. Shared by the sample generator and
// the control's tests.
#pragma once

#include <string>
#include <vector>

#include "samples/FindReplacePart.h"

namespace halvory::samples::findreplace::sweeps {

// The base plate: x from 0 to 200 mm, y from 0 to 100 mm, z from 0 to 20 mm.
inline constexpr double kPlateLength = 0.2, kPlateWidth = 0.1, kPlateThickness = 0.02;

// ---- Revolutions ---------------------------------------------------------------------------------

// Each revolution turns a rectangle of an upright sketch (the plane y = `y`, its u along x and
// its v along z) about the vertical line u = `axis` of that sketch. Bosses stand beside the
// plate (y above 100 mm), cuts go into the plate's top.
struct RevolveSample {
  const char* name;
  const char* type;  // Revolution, RevolutionThin, RevCut, RevCutThin
  long revolveType;  // 0 one direction, 1 mid plane, 2 two directions
  double angle, angle2;
  long thinType;  // 0 one side, 2 centred, 3 two walls
  double thickness, thickness2;
  bool suppressed;
  double y, axis, u0, v0, u1, v1;
};

inline const std::vector<RevolveSample>& Revolves() {
  static const std::vector<RevolveSample> samples = {
      {"Ring", "Revolution", 0, 2 * kPi, 0, 0, 0, 0, false, 0.13, 0.02, 0.025, 0.0, 0.03, 0.01},
      {"Quarter", "Revolution", 0, kPi / 2, 0, 0, 0, 0, false, 0.13, 0.06, 0.065, 0.0, 0.07, 0.01},
      {"Half", "Revolution", 1, kPi, 0, 0, 0, 0, false, 0.13, 0.1, 0.105, 0.0, 0.11, 0.01},
      {"TwoWay", "Revolution", 2, kPi / 6, kPi / 2, 0, 0, 0, false, 0.13, 0.14, 0.145, 0.0, 0.15, 0.01},
      {"RingOff", "Revolution", 0, kPi / 2, 0, 0, 0, 0, true, 0.13, 0.18, 0.185, 0.0, 0.19, 0.01},
      {"Sleeve", "RevolutionThin", 0, 2 * kPi, 0, 3, 0.001, 0.002, false, 0.17, 0.02, 0.026, 0.0, 0.032, 0.01},
      {"Shell3", "RevolutionThin", 0, kPi, 0, 0, 0.003, 0, false, 0.17, 0.06, 0.065, 0.0, 0.07, 0.01},
      {"ShellMid", "RevolutionThin", 1, kPi, 0, 2, 0.001, 0, false, 0.17, 0.1, 0.105, 0.0, 0.11, 0.01},
      {"Groove", "RevCut", 0, 2 * kPi, 0, 0, 0, 0, false, 0.03, 0.02, 0.025, 0.015, 0.03, 0.02},
      {"HalfGroove", "RevCut", 0, kPi, 0, 0, 0, 0, false, 0.03, 0.06, 0.065, 0.015, 0.07, 0.02},
      {"TwoWayGroove", "RevCut", 2, kPi / 4, kPi / 2, 0, 0, 0, false, 0.03, 0.1, 0.105, 0.015, 0.11, 0.02},
      {"GrooveOff", "RevCut", 0, kPi, 0, 0, 0, 0, true, 0.03, 0.14, 0.145, 0.015, 0.15, 0.02},
      {"ThinGroove", "RevCutThin", 0, 2 * kPi, 0, 0, 0.001, 0, false, 0.07, 0.03, 0.036, 0.012, 0.042, 0.018},
  };
  return samples;
}

// ---- Sweeps --------------------------------------------------------------------------------------

// Each sweep moves a circle of the plane z = `z` (centre (x, y), radius `radius`) along a vertical
// line from that plane by `run` (upwards for bosses, which stand beside the plate; downwards into
// the plate for cuts).
struct SweepSample {
  const char* name;
  const char* type;  // Sweep, SweepCut
  bool thin;
  long thinType;  // the host's wall type: 0 outside, 1 inside, 2 centred, 3 both sides
  double thickness, thickness2;
  bool suppressed;
  bool refused;  // its path is missing: the host refuses it (added after the regeneration)
  double x, y, z, radius, run;
};

inline const std::vector<SweepSample>& Sweeps() {
  static const std::vector<SweepSample> samples = {
      {"Rod", "Sweep", false, 0, 0, 0, false, false, 0.02, -0.03, 0.0, 0.004, 0.02},
      {"TubeOut", "Sweep", true, 0, 0.001, 0, false, false, 0.05, -0.03, 0.0, 0.005, 0.02},
      {"TubeMid", "Sweep", true, 2, 0.001, 0, false, false, 0.08, -0.03, 0.0, 0.005, 0.02},
      {"TubeTwo", "Sweep", true, 3, 0.001, 0.003, false, false, 0.11, -0.03, 0.0, 0.005, 0.02},
      {"RodOff", "Sweep", false, 0, 0, 0, true, false, 0.14, -0.03, 0.0, 0.004, 0.02},
      {"RodRefused", "Sweep", false, 0, 0, 0, false, true, 0.17, -0.03, 0.0, 0.004, 0.02},
      {"Bore", "SweepCut", false, 0, 0, 0, false, false, 0.03, 0.07, kPlateThickness, 0.003, 0.01},
      {"RingBore", "SweepCut", true, 2, 0.001, 0, false, false, 0.07, 0.07, kPlateThickness, 0.004, 0.01},
      {"BoreOff", "SweepCut", false, 0, 0, 0, true, false, 0.11, 0.07, kPlateThickness, 0.003, 0.01},
  };
  return samples;
}

// The part, not yet regenerated: the plate, the revolutions, then the sweeps with their profile
// and path sketches, but for the refused ones.
inline host::DocumentModel Model() {
  Builder b;
  b.BoxBoss("Plate", {0, 0, 0, kPlateLength, kPlateWidth, kPlateThickness});
  auto setText = [](host::FeatureRecord& f, const std::string& name, const std::string& text) {
    for (auto& [key, value] : f.parameters)
      if (key == name) value.text = text;
  };
  auto line = [](long id, double u0, double v0, double u1, double v1, bool construction = false) {
    return platform::SketchSegmentData{id, platform::kSegmentLine, {u0, v0, u1, v1}, construction, ""};
  };
  for (const RevolveSample& r : Revolves()) {
    platform::SketchData s;
    s.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, r.y, 0, 1};
    s.segments = {line(1, r.u0, r.v0, r.u1, r.v0), line(2, r.u1, r.v0, r.u1, r.v1), line(3, r.u1, r.v1, r.u0, r.v1),
                  line(4, r.u0, r.v1, r.u0, r.v0), line(5, r.axis, r.v0, r.axis, r.v1, true)};
    const bool thin = std::string(r.type).find("Thin") != std::string::npos;
    Builder::Values values = {{"Angle", r.angle}, {"Angle2", r.angle2}, {"RevolveType", double(r.revolveType)}};
    if (thin) {
      values["ThinType"] = double(r.thinType);
      values["Thickness"] = r.thickness;
      values["Thickness2"] = r.thickness2;
    }
    host::FeatureRecord& f = b.Sketched(r.type, r.name, s, values);
    setText(f, "Axis", "Line5");
    if (r.suppressed) b.Suppress(f);
  }
  for (const SweepSample& w : Sweeps()) {
    // The refused sweep is the generator's to add to the regenerated part.
    if (w.refused) continue;
    const bool cut = std::string(w.type) == "SweepCut";
    host::FeatureRecord& profile = b.Feature("ProfileFeature", std::string(w.name) + "Profile");
    profile.sketch = Builder::Circle(w.x, w.y, w.radius, w.z);
    host::FeatureRecord& path = b.Feature("ProfileFeature", std::string(w.name) + "Path");
    platform::SketchData p;
    p.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, w.x, w.y, 0, 1};
    p.segments = {line(1, 0, w.z, 0, cut ? w.z - w.run : w.z + w.run)};
    path.sketch = p;
    Builder::Values values;
    if (w.thin)
      values = {{"Thin", 1}, {"ThinType", double(w.thinType)}, {"Thickness", w.thickness}, {"Thickness2", w.thickness2}};
    host::FeatureRecord& f = b.Feature(w.type, w.name, values);
    setText(f, "Profile", std::string(w.name) + "Profile");
    setText(f, "Path", std::string(w.name) + "Path");
    if (w.suppressed) b.Suppress(f);
  }
  b.Model().properties = {{"PartNo", "FR-SWP"}, {"Description", "Revolutions and sweeps to find and replace"}};
  return b.Model();
}

}  // namespace halvory::samples::findreplace::sweeps
