// The find/replace control's sample of every kind its lists find ("findreplace-types.crvprt" and,
// with other values, "findreplace-types-b.crvprt"), and the assembly of both
// ("findreplace-types.crvasm"). One feature of each of the 24 kinds, each in a place of its own:
// the holes, the fillets and chamfers, the extrusions, the patterns, the rib and the revolutions
// on a base plate, the cuts into it; the draft's tower, the shell's box, the swept and the lofted
// bosses standing apart from it; the scale last, over the whole part (the shell first: the host
// shells every body there is). The values of a part are a
// table (what a search must find and what a replace must make); Model() writes the part, not yet
// regenerated. Shared by the sample generator and the control's tests.
#pragma once

#include <string>
#include <vector>

#include "samples/FindReplaceHoles.h"
#include "samples/FindReplacePart.h"

namespace halvory::samples::findreplace::types {

// The base plate: x from 0 to 340 mm, y from 0 to 80 mm, z from 0 to 10 mm.
inline constexpr Box kPlate{0.0, 0.0, 0.0, 0.34, 0.08, 0.01};
inline constexpr double kTop = 0.01;
// Places along x on the plate's front row (y = 20 mm) and its back row (y = 60 mm).
inline constexpr double kFrontY = 0.02, kBackY = 0.06;
inline double Place(int k) { return 0.015 + 0.03 * k; }

// The posts the edge features round or cut: 20 x 20 x 10 mm on the plate's top.
inline Box Post(int k) { return {Place(k) - 0.01, kFrontY - 0.01, kTop, 0.02, 0.02, 0.01}; }
// Beside the plate (y below 0), bodies of their own: the draft's tower, the shell's box, the
// swept tube's and the lofted wall's profiles on the plane z = 0.
inline constexpr Box kDraftTower{0.01, -0.05, 0.0, 0.02, 0.02, 0.02};
inline constexpr Box kShellBox{0.13, -0.06, 0.0, 0.04, 0.03, 0.02};
inline constexpr double kSweepX = 0.05, kSweepY = -0.04, kSweepRadius = 0.005, kSweepRun = 0.02;
inline constexpr double kLoftX = 0.09, kLoftY = -0.04, kLoftBottomHalf = 0.008, kLoftTopHalf = 0.005,
                        kLoftHeight = 0.015;
// Into the plate: the swept cut's circle and the lofted cut's squares.
inline constexpr double kSweepCutRadius = 0.003, kSweepCutRun = 0.005;
inline constexpr double kLoftCutTopHalf = 0.005, kLoftCutBottomHalf = 0.003, kLoftCutDepth = 0.006;
// The studs the patterns repeat (radius 2 mm, 4 mm high) and the round posts of the dome, the
// boss and the cut (radius 4 mm, 6 mm high; radius 3 mm).
inline constexpr double kStudRadius = 0.002, kStudHeight = 0.004;
inline constexpr double kDomePostRadius = 0.004, kDomePostHeight = 0.006, kExtrudeRadius = 0.003;
// The rib's wall on the plate (x 190 to 195 mm, y 50 to 70 mm, 30 mm high) and its line in the
// plane y = 60 mm, from the wall's face 25 mm up down to the plate's top 20 mm away.
inline constexpr Box kRibWall{0.19, 0.05, kTop, 0.005, 0.02, 0.03};
inline constexpr double kRibX0 = 0.195, kRibZ0 = 0.035, kRibX1 = 0.215, kRibZ1 = kTop;
// The revolutions turn rectangles of the upright plane through the row (u along x, v along z)
// about a vertical line: the boss a ring standing on the plate's top, the cut a groove in it.
inline constexpr double kRevolveAxis = 0.225, kGrooveAxis = 0.255;

// A part's values, one or a few per kind.
struct Values {
  const char* partNo;
  double holeDiameter, holeDepth;                                             // blind simple hole
  double wizardDiameter, wizardDepth, counterboreDiameter, counterboreDepth;  // counterbored wizard hole
  double chamferDistance, chamferAngle;                                       // angle and distance chamfer
  double filletRadius;
  double varStart, varEnd;  // variable fillet
  double draftAngle;        // neutral plane
  double domeHeight;
  double bossDepth, cutDepth;
  long linearCount;
  double linearSpacing;
  long circularCount;
  long curveCount;
  double curveSpacing;
  std::vector<double> tablePoints;   // x, y of each copy of the table pattern's knob
  std::vector<double> sketchPoints;  // x, y of each sketch point (the peg's own first)
  double ribThickness;
  double revolveAngle, grooveAngle;
  double sweepWall, sweepCutWall;  // thin sweeps: outside wall, centred wall
  double loftWall, loftCutWall;    // thin lofts: outside wall, centred wall
  double shellThickness;
  double scaleFactor;  // uniform, about the origin
};

// clang-format off
inline const Values& PartA() {
  static const Values v = {"FR-TYP-A",
                           0.004, 0.005,                 // hole
                           0.005, 0.006, 0.009, 0.002,   // wizard hole
                           0.001, 45 * kDegree,          // chamfer
                           0.002,                        // fillet
                           0.002, 0.004,                 // variable fillet
                           3 * kDegree,                  // draft
                           0.002,                        // dome
                           0.005, 0.005,                 // boss, cut
                           3, 0.008,                     // linear pattern
                           4,                            // circular pattern
                           3, 0.008,                     // curve-driven pattern
                           {0.11, kBackY},               // table pattern
                           {0.13, kBackY, 0.14, kBackY}, // sketch pattern
                           0.003,                        // rib
                           2 * kPi, 2 * kPi,             // revolution, groove
                           0.001, 0.001,                 // sweeps
                           0.001, 0.0005,                // lofts
                           0.002,                        // shell
                           1.0};                         // scale
  return v;
}

inline const Values& PartB() {
  static const Values v = {"FR-TYP-B",
                           0.005, 0.006,
                           0.004, 0.005, 0.008, 0.0015,
                           0.002, 45 * kDegree,
                           0.003,
                           0.003, 0.003,
                           5 * kDegree,
                           0.003,
                           0.008, 0.004,
                           2, 0.01,
                           6,
                           2, 0.012,
                           {0.11, kBackY, 0.11, kBackY + 0.01},
                           {0.13, kBackY, 0.14, kBackY, 0.14, kBackY + 0.01},
                           0.002,
                           kPi, kPi / 2,
                           0.0005, 0.0005,
                           0.002, 0.001,
                           0.003,
                           1.1};
  return v;
}
// clang-format on

// The feature of each kind, in the order of the part document's lists (its slots), with the
// list's class; the patterns' seeds, the plate and the posts are not among them.
struct KindFeature {
  const char* list;
  const char* name;
};

inline const std::vector<KindFeature>& KindFeatures() {
  static const std::vector<KindFeature> kinds = {
      {"qmHoleList", "TypeHole"},
      {"qmHoleWzdList", "TypeWizardHole"},
      {"qmSimFilletList", "TypeFillet"},
      {"qmVarFilletList", "TypeVarFillet"},
      {"qmChamferList", "TypeChamfer"},
      {"qmDraftList", "TypeDraft"},
      {"qmRibList", "TypeRib"},
      {"qmBossExtrudeList", "TypeBoss"},
      {"qmCutExtrudeList", "TypeCut"},
      {"qmBossRevolveList", "TypeRevolve"},
      {"qmCutRevolveList", "TypeGroove"},
      {"qmBossSweepList", "TypeSweep"},
      {"qmCutSweepList", "TypeSweepCut"},
      {"qmBossLoftList", "TypeLoft"},
      {"qmCutLoftList", "TypeLoftCut"},
      {"qmDomeList", "TypeDome"},
      {"qmShellList", "TypeShell"},
      {"qmScaleList", "TypeScale"},
      {"qmLinearPatternList", "TypeLinearPattern"},
      {"qmCircularPatternList", "TypeCircularPattern"},
      {"qmCurveDrivenPatternList", "TypeCurvePattern"},
      {"qmMirrorList", "TypeMirror"},
      {"qmTablePatternList", "TypeTablePattern"},
      {"qmSketchPatternList", "TypeSketchPattern"},
  };
  return kinds;
}

inline std::string PointList(const std::vector<double>& xy, bool withZ) {
  std::string text;
  for (size_t k = 0; k + 1 < xy.size(); k += 2)
    text += (text.empty() ? "" : " ") + std::to_string(xy[k]) + " " + std::to_string(xy[k + 1]) + (withZ ? " 0" : "");
  return text;
}

inline platform::SketchData Upright(double y, std::vector<platform::SketchSegmentData> segments) {
  platform::SketchData s;
  s.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, y, 0, 1};
  s.segments = std::move(segments);
  return s;
}

inline platform::SketchSegmentData UprightLine(long id, double u0, double v0, double u1, double v1,
                                               bool construction = false) {
  return {id, platform::kSegmentLine, {u0, v0, u1, v1}, construction, ""};
}

// A rectangle of the upright plane y from u0 to u1 and v0 to v1 with the vertical line u = axis
// (its fifth segment) to turn it about.
inline platform::SketchData RevolveProfile(double y, double axis, double u0, double v0, double u1, double v1) {
  return Upright(y, {UprightLine(1, u0, v0, u1, v0), UprightLine(2, u1, v0, u1, v1), UprightLine(3, u1, v1, u0, v1),
                     UprightLine(4, u0, v1, u0, v0), UprightLine(5, axis, v0, axis, v1, true)});
}

inline void SetText(host::FeatureRecord& f, const std::string& name, const std::string& text) {
  for (auto& [key, value] : f.parameters)
    if (key == name) value.text = text;
}

// The seeds the back row's patterns and mirror repeat: studs on the plate's top.
inline void BackRowSeeds(Builder& b) {
  auto stud = [&](const std::string& name, double x, double y) {
    b.Sketched("Boss", name, Builder::Circle(x, y, kStudRadius, kTop), {{"Depth", kStudHeight}});
  };
  stud("LinearStud", Place(0), kBackY);
  stud("CircularStud", Place(1) + 0.006, kBackY);
  stud("CurveStud", Place(2) - 0.005, kBackY);
  stud("TableKnob", 0.1, kBackY);
  stud("SketchPeg", 0.13, kBackY);
  stud("MirrorLug", 0.16, kBackY);
}

// The patterns of the back row's seeds and the mirror of its lug.
inline void BackRowPatterns(Builder& b, const Values& v) {
  b.Feature("RefAxis", "TypeAxisX", {}, {}, {{"Origin", "0 0 0"}, {"Direction", "1 0 0"}});
  b.Feature("LPattern", "TypeLinearPattern", {{"Count", double(v.linearCount)}, {"Spacing", v.linearSpacing}}, {},
            {{"SeedFeatures", "LinearStud"}, {"Direction", "TypeAxisX"}});
  b.Feature("RefAxis", "TypeCircularAxis", {}, {},
            {{"Origin", std::to_string(Place(1)) + " " + std::to_string(kBackY) + " 0"}, {"Direction", "0 0 1"}});
  b.Feature("CirPattern", "TypeCircularPattern",
            {{"Count", double(v.circularCount)}, {"Angle", 2 * kPi}, {"EqualSpacing", 1}}, {},
            {{"SeedFeatures", "CircularStud"}, {"Axis", "TypeCircularAxis"}});
  b.Sketch("TypeCurveLine", Builder::Segment(Place(2) - 0.005, kBackY, Place(2) + 0.015, kBackY, kTop));
  b.Feature("CurvePattern", "TypeCurvePattern",
            {{"Count", double(v.curveCount)}, {"Spacing", v.curveSpacing}, {"Alignment", 1}}, {},
            {{"SeedFeatures", "CurveStud"}, {"Curve", "TypeCurveLine"}});
  b.Feature("TablePattern", "TypeTablePattern", {}, {},
            {{"SeedFeatures", "TableKnob"},
             {"ReferencePoint", PointList({0.1, kBackY}, true)},
             {"Points", PointList(v.tablePoints, true)}});
  {
    platform::SketchData points = Builder::Point(0, 0, kTop);
    points.points.clear();
    for (size_t k = 0; k + 1 < v.sketchPoints.size(); k += 2)
      points.points.push_back({long(k / 2 + 1), v.sketchPoints[k], v.sketchPoints[k + 1]});
    b.Sketch("TypePatternPoints", std::move(points));
  }
  b.Feature("SketchPattern", "TypeSketchPattern", {{"UseCentroid", 0}}, {},
            {{"SeedFeatures", "SketchPeg"}, {"Sketch", "TypePatternPoints"}});
  b.Feature("RefPlane", "TypeMirrorPlane", {}, {}, {{"Origin", "0.167 0 0"}, {"Normal", "1 0 0"}});
  b.Feature("MirrorPattern", "TypeMirror", {}, {}, {{"SeedFeatures", "MirrorLug"}, {"MirrorPlane", "TypeMirrorPlane"}});
}

// The rib across the rib wall, the ring beside it.
inline void RibAndRing(Builder& b, const Values& v) {
  b.Sketch("TypeRibLine", Upright(kBackY, {UprightLine(1, kRibX0, kRibZ0, kRibX1, kRibZ1)}));
  b.Feature("Rib", "TypeRib", {{"Thickness", v.ribThickness}, {"BothSides", 1}}, {}, {{"Sketch", "TypeRibLine"}});
  host::FeatureRecord& ring =
      b.Sketched("Revolution", "TypeRevolve",
                 RevolveProfile(kBackY, kRevolveAxis, kRevolveAxis + 0.002, kTop, kRevolveAxis + 0.005, kTop + 0.006),
                 {{"Angle", v.revolveAngle}, {"RevolveType", 0}});
  SetText(ring, "Axis", "Line5");
}

// The scale of every body there is, uniform about the origin.
inline void ScaleAll(Builder& b, const Values& v) {
  b.Feature("Scale", "TypeScale", {{"ScaleType", 1}, {"Uniform", 1}, {"Factor", v.scaleFactor}});
}

// The part, not yet regenerated: the plate, the posts, studs and blocks, then one feature of
// each kind, the scale last.
inline host::DocumentModel Model(const Values& v) {
  Builder b;
  // The host shells every body the part has so far: the box and its shell come first.
  const long box = b.BoxBoss("ShellBox", kShellBox);
  b.Feature("Shell", "TypeShell", {{"Thickness", v.shellThickness}, {"RemovedFaceCount", 1}},
            {Builder::FaceOf(Builder::Top(box))});
  b.BoxBoss("Plate", kPlate);
  const long chamferPost = b.BoxBoss("ChamferPost", Post(2));
  const long filletPost = b.BoxBoss("FilletPost", Post(3));
  const long varPost = b.BoxBoss("VarFilletPost", Post(4));
  const long domePost = b.Sketched("Boss", "DomePost", Builder::Circle(Place(5), kFrontY, kDomePostRadius, kTop),
                                   {{"Depth", kDomePostHeight}})
                            .id;
  const long tower = b.BoxBoss("DraftTower", kDraftTower);
  b.BoxBoss("RibWall", kRibWall);
  BackRowSeeds(b);

  // Holes into the plate's front row.
  b.Sketched("SketchHole", "TypeHole", Builder::Point(Place(0), kFrontY, kTop),
             {{"Diameter", v.holeDiameter}, {"Depth", v.holeDepth}, {"EndCondition", 0}});
  b.Sketched("HoleWzd", "TypeWizardHole", Builder::Point(Place(1), kFrontY, kTop),
             {{"HoleType", 10},
              {"EndCondition", 0},
              {"HoleDiameter", v.wizardDiameter},
              {"HoleDepth", v.wizardDepth},
              {"CounterboreDiameter", v.counterboreDiameter},
              {"CounterboreDepth", v.counterboreDepth},
              {"DrillAngle", kDrillPoint},
              {"HeadClearance", 0.0}});
  // The edge between a post's top and its front.
  b.Feature("Chamfer", "TypeChamfer",
            {{"ChamferType", 1}, {"Distance", v.chamferDistance}, {"Angle", v.chamferAngle}, {"EdgeCount", 1}},
            {Builder::EdgeOf(Builder::Top(chamferPost), Builder::Side(chamferPost, 1))});
  b.Feature("Fillet", "TypeFillet", {{"Radius", v.filletRadius}, {"FilletType", 0}, {"EdgeCount", 1}},
            {Builder::EdgeOf(Builder::Top(filletPost), Builder::Side(filletPost, 1))});
  b.Feature("VarFillet", "TypeVarFillet", {{"StartRadius", v.varStart}, {"EndRadius", v.varEnd}, {"EdgeCount", 1}},
            {Builder::EdgeOf(Builder::Top(varPost), Builder::Side(varPost, 1))},
            {{"ItemRadii", fillets::RadiusList({v.varStart, v.varEnd})}});
  b.Feature("Dome", "TypeDome", {{"Height", v.domeHeight}}, {Builder::FaceOf(Builder::Top(domePost))});
  // The tower's front turned about its top.
  b.Feature("Draft", "TypeDraft", {{"Angle", v.draftAngle}, {"DraftType", 0}, {"FaceCount", 1}, {"OtherFaces", 0}},
            {Builder::FaceOf(Builder::Top(tower)), Builder::FaceOf(Builder::Side(tower, 1))});
  // A boss on the plate's top and a cut into it.
  b.Sketched("Boss", "TypeBoss", Builder::Circle(Place(6), kFrontY, kExtrudeRadius, kTop), {{"Depth", v.bossDepth}});
  b.Sketched("Cut", "TypeCut", Builder::Circle(Place(7), kFrontY, kExtrudeRadius, kTop),
             {{"Depth", v.cutDepth}, {"ReverseDirection", 1}});
  // A groove around the vertical line at 255 mm, 2 to 5 mm from it and 4 mm deep.
  host::FeatureRecord& groove =
      b.Sketched("RevCut", "TypeGroove",
                 RevolveProfile(kFrontY, kGrooveAxis, kGrooveAxis + 0.002, kTop - 0.004, kGrooveAxis + 0.005, kTop),
                 {{"Angle", v.grooveAngle}, {"RevolveType", 0}});
  SetText(groove, "Axis", "Line5");
  // A swept cut (a walled ring) and a lofted cut (a walled pocket) into the front row.
  b.Feature("ProfileFeature", "TypeSweepCutProfile").sketch = Builder::Circle(Place(9), kFrontY, kSweepCutRadius, kTop);
  {
    platform::SketchData path;
    path.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, Place(9), kFrontY, 0, 1};
    path.segments = {UprightLine(1, 0, kTop, 0, kTop - kSweepCutRun)};
    b.Feature("ProfileFeature", "TypeSweepCutPath").sketch = path;
    host::FeatureRecord& f =
        b.Feature("SweepCut", "TypeSweepCut", {{"Thin", 1}, {"ThinType", 2}, {"Thickness", v.sweepCutWall}});
    SetText(f, "Profile", "TypeSweepCutProfile");
    SetText(f, "Path", "TypeSweepCutPath");
  }
  {
    const double x = Place(10);
    b.Sketched("BlendCut", "TypeLoftCut",
               {Builder::Rectangle(x - kLoftCutTopHalf, kFrontY - kLoftCutTopHalf, x + kLoftCutTopHalf,
                                   kFrontY + kLoftCutTopHalf, kTop),
                Builder::Rectangle(x - kLoftCutBottomHalf, kFrontY - kLoftCutBottomHalf, x + kLoftCutBottomHalf,
                                   kFrontY + kLoftCutBottomHalf, kTop - kLoftCutDepth)},
               {{"Thin", 1}, {"ThinType", 2}, {"Thickness", v.loftCutWall}});
  }

  BackRowPatterns(b, v);
  RibAndRing(b, v);

  // Beside the plate: a walled tube swept 20 mm up, a walled frustum lofted 15 mm up, the box
  // the box shelled from its top first of all.
  b.Feature("ProfileFeature", "TypeSweepProfile").sketch = Builder::Circle(kSweepX, kSweepY, kSweepRadius, 0);
  {
    platform::SketchData path;
    path.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, kSweepX, kSweepY, 0, 1};
    path.segments = {UprightLine(1, 0, 0, 0, kSweepRun)};
    b.Feature("ProfileFeature", "TypeSweepPath").sketch = path;
    host::FeatureRecord& f =
        b.Feature("Sweep", "TypeSweep", {{"Thin", 1}, {"ThinType", 0}, {"Thickness", v.sweepWall}});
    SetText(f, "Profile", "TypeSweepProfile");
    SetText(f, "Path", "TypeSweepPath");
  }
  b.Sketched("Blend", "TypeLoft",
             {Builder::Rectangle(kLoftX - kLoftBottomHalf, kLoftY - kLoftBottomHalf, kLoftX + kLoftBottomHalf,
                                 kLoftY + kLoftBottomHalf, 0),
              Builder::Rectangle(kLoftX - kLoftTopHalf, kLoftY - kLoftTopHalf, kLoftX + kLoftTopHalf,
                                 kLoftY + kLoftTopHalf, kLoftHeight)},
             {{"Thin", 1}, {"ThinType", 0}, {"Thickness", v.loftWall}});
  ScaleAll(b, v);
  b.Model().properties = {{"PartNo", v.partNo}, {"Description", "One feature of every kind to find and replace"}};
  return b.Model();
}

}  // namespace halvory::samples::findreplace::types
