// The paint wrappers of circular, linear and curve-driven patterns, shells and scales on parts
// made by the host's modeller: their lists and skipped-instance texts, the rules between
// patterns of one and two directions and between uniform and per-axis scales, what the host
// holds after a paint, and the painted bodies against OCCT's own solids (the boxes a pattern
// places, a shell's thick solid, a scaled body's volume).
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "paint/control/modCvdbrFeature.h"
#include "paint/control/moddbrParam.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrCvSet.h"
#include "paint/control/tests/DabrinoFixture.h"
#include "paint/control/tests/PaintBodies.h"
#include "paint/wrappers/modCvdbrPatterns.h"
#include "paint/wrappers/modCvdbrShellScale.h"
#include "platform/host/IModelDoc2.h"

namespace halvory::test {
namespace paint_pattern_wrappers {

using namespace paint_parts;
using namespace paint_values;
using paint_bodies::ExpectSameSolid;
using paint_bodies::PartShape;
using paint_bodies::VolumeOf;

constexpr double kPi = 3.14159265358979323846;
// The plate every part starts from: 120 x 80 x 5 mm; the posts on it are 4 x 4 x 6 mm.
constexpr double kL = 0.12, kW = 0.08, kT = 0.005, kPost = 0.004, kPostH = 0.006;

host::ParameterValue Text(const std::string& v) { return {host::kParamText, 0, v}; }

void AddPlate(host::DocumentModel& model) {
  WithSketch(model, "Boss", "Plate", Flat(0, 0, kL, kW, 0), {{"Depth", Num(kT)}});
}

void AddPost(host::DocumentModel& model, const char* name, double x, double y, double side = kPost) {
  WithSketch(model, "Boss", name, Flat(x, y, x + side, y + side, kT), {{"Depth", Num(kPostH)}});
}

void AddAxis(host::DocumentModel& model, const char* name, const std::string& origin, const std::string& direction) {
  Add(model, model.features, "RefAxis", name, {{"Origin", Text(origin)}, {"Direction", Text(direction)}});
}

TopoDS_Shape Box(double x, double y, double z, double dx, double dy, double dz) {
  return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

TopoDS_Shape Fused(const std::vector<TopoDS_Shape>& shapes) {
  TopoDS_Shape all = shapes.front();
  for (size_t i = 1; i < shapes.size(); ++i) all = BRepAlgoAPI_Fuse(all, shapes[i]).Shape();
  return all;
}

TopoDS_Shape Turned(const TopoDS_Shape& shape, double cx, double cy, double angle) {
  gp_Trsf t;
  t.SetRotation(gp_Ax1(gp_Pnt(cx, cy, 0), gp_Dir(0, 0, 1)), angle);
  return BRepBuilderAPI_Transform(shape, t, true).Shape();
}

class PatternWrapperTest : public DabrinoTest {
 protected:
  void SetUp() override {
    DabrinoTest::SetUp();
    ASSERT_TRUE(StartApp());
    BuildPaintableIdTable();
  }

  template <class W>
  std::unique_ptr<moddbrFeature> Made(host::HostDocument* doc, const char* name) {
    std::unique_ptr<moddbrFeature> w = MadeWrapper(doc, name);
    if (!dynamic_cast<W*>(w.get())) {
      ADD_FAILURE() << name << " is not wrapped as expected";
      return nullptr;
    }
    return w;
  }
};

std::vector<long> Numbers(const QMFpArray<long>& a) { return std::vector<long>(a.begin(), a.end()); }

// ---- Linear and circular patterns --------------------------------------------------------------

// Posts repeated along x (AlongX) and y (AlongY): rows in one direction (Row3: 3 at 12 mm; Row4:
// 4 at 15 mm, the second skipped), grids in two (Grid22: 2 x 2 at 10 mm, two skipped; Grid32:
// 3 x 2 at 10 and 12 mm), and tabs turned about upright axes (Ring6: 6 equally spaced, the
// second and fifth skipped; Ring3: 3).
host::DocumentModel PatternModel() {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  AddPlate(model);
  AddAxis(model, "AlongX", "0 0 0", "1 0 0");
  AddAxis(model, "AlongY", "0 0 0", "0 1 0");
  AddAxis(model, "Centre1", "0.02 0.06 0", "0 0 1");
  AddAxis(model, "Centre2", "0.07 0.06 0", "0 0 1");
  AddPost(model, "Post1", 0.004, 0.004);
  AddPost(model, "Post2", 0.004, 0.014);
  AddPost(model, "Post3", 0.06, 0.004);
  AddPost(model, "Post4", 0.06, 0.03);
  AddPost(model, "Tab1", 0.0265, 0.0585, 0.003);
  AddPost(model, "Tab2", 0.0765, 0.0585, 0.003);
  auto linear = [&](const char* name, const char* seed, std::map<std::string, host::ParameterValue> values) {
    values["SeedFeatures"] = Text(seed);
    values["Direction"] = Text("AlongX");
    values["Direction2"] = Text("AlongY");
    Add(model, model.features, "LPattern", name, values);
  };
  linear("Row3", "Post1", {{"Count", Long(3)}, {"Spacing", Num(0.012)}});
  linear("Row4", "Post2", {{"Count", Long(4)}, {"Spacing", Num(0.015)}, {"SkippedInstances", Text("1")}});
  linear("Grid22", "Post3",
         {{"Count", Long(2)}, {"Spacing", Num(0.01)}, {"TwoDirections", Bool(true)}, {"Count2", Long(2)},
          {"Spacing2", Num(0.01)}, {"SkippedInstances", Text("1 2")}});
  linear("Grid32", "Post4",
         {{"Count", Long(3)}, {"Spacing", Num(0.01)}, {"TwoDirections", Bool(true)}, {"Count2", Long(2)},
          {"Spacing2", Num(0.012)}});
  Add(model, model.features, "CirPattern", "Ring6",
      {{"SeedFeatures", Text("Tab1")}, {"Axis", Text("Centre1")}, {"Count", Long(6)}, {"SkippedInstances", Text("1 4")}});
  Add(model, model.features, "CirPattern", "Ring3",
      {{"SeedFeatures", Text("Tab2")}, {"Axis", Text("Centre2")}, {"Count", Long(3)}});
  return model;
}

TEST_F(PatternWrapperTest, PatternsListTheirCountsSpacingsAndSkippedInstancesAsText) {
  host::DocumentModel model = PatternModel();
  host::HostDocument* doc = OpenModel("patterns.crvprt", model);
  ASSERT_NE(doc, nullptr);
  for (const char* name : {"Row3", "Row4", "Grid22", "Grid32", "Ring6", "Ring3"}) EXPECT_EQ(ErrorOf(doc, name), 0) << name;
  struct Case {
    const char* feature;
    bool circular;
    std::vector<int> shown;
    std::vector<long> skipped;
    const char* text;
  };
  const Case cases[] = {
      {"Ring6", true, {350, 352, 354, 358}, {2, 5}, "(2),(5)"},
      {"Ring3", true, {350, 352, 354, 358}, {}, ""},
      {"Row4", false, {361, 363, 375}, {2}, "(2, 1)"},
      {"Grid22", false, {361, 363, 367, 369, 379, 377}, {2, 3}, "(1, 2),(2, 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feature);
    std::unique_ptr<moddbrFeature> w = c.circular ? Made<modCvdbrCircularPattern>(doc, c.feature)
                                                  : Made<modCvdbrLinearPattern>(doc, c.feature);
    ASSERT_TRUE(w);
    EXPECT_EQ(ShownOwnIdsOf(w.get()), c.shown);
    const int array = c.circular ? kDbrCircularSkipped : kDbrLinearSkipped1;
    const int text = c.circular ? kDbrCircularSkippedText : kDbrLinearSkippedText1;
    EXPECT_EQ(Numbers(ValueOf<QMFpArray<long>>(w.get(), array)), c.skipped);
    EXPECT_EQ(ValueOf<CString>(w.get(), text).str(), c.text);
    // The list of numbers is never listed; its text always is, as it stands.
    EXPECT_FALSE(ParamOf(w.get(), array)->listed);
    if (c.skipped.empty()) {
      EXPECT_EQ(ParamOf(w.get(), array)->GetValueText().str(), DabrinoString(548));
    }
  }
  // The rows' skipped instances read in both forms; the second-direction flag is never painted.
  std::unique_ptr<moddbrFeature> grid = Made<modCvdbrLinearPattern>(doc, "Grid22");
  ASSERT_TRUE(grid);
  EXPECT_EQ(Numbers(ValueOf<QMFpArray<long>>(grid.get(), kDbrLinearSkipped2)), (std::vector<long>{2, 3}));
  EXPECT_EQ(StateOf(grid.get(), kDbrLinearTwoDirections), kDbrStateExcluded);
}

// Which of a linear pattern's values go from source to target: the second direction's and the
// skipped instances only between patterns alike in their use of a second direction.
TEST_F(PatternWrapperTest, SkippedInstancesGoOnlyBetweenPatternsAlikeInTheirSecondDirection) {
  host::DocumentModel model = PatternModel();
  host::HostDocument* doc = OpenModel("patterns.crvprt", model);
  ASSERT_NE(doc, nullptr);
  struct Case {
    const char* source;
    const char* target;
    std::vector<int> painted, kept;  // active and excluded ids of the new target
    long count, count2;              // the host's counts afterwards
    std::vector<long> skipped;       // the target's skipped instances read again
  };
  const Case cases[] = {
      // One direction onto one: the counts, the spacing and the skipped instances.
      {"Row4", "Row3", {361, 363, 371, 375}, {365, 367, 369, 379, 373, 377}, 4, 1, {2}},
      // One direction onto two: the first direction only; the target keeps its second
      // direction and its own (no) skipped instances.
      // (Row3 as painted above.)
      {"Row3", "Grid32", {361, 363}, {365, 367, 369, 379, 371, 373, 375, 377}, 4, 2, {}},
      // Two onto two: both directions and the skipped instances.
      {"Grid22", "Grid32", {361, 363, 367, 369, 379, 373, 377}, {365, 371, 375}, 2, 2, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " onto " + c.target);
    RecordingView view;
    qmdbrCvSet* set = SetOf(view, doc, c.source, doc, {c.target});
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    for (int id : c.painted) EXPECT_EQ(StateOf(painted, id), kDbrStateActive) << id;
    for (int id : c.kept) EXPECT_EQ(StateOf(painted, id), kDbrStateExcluded) << id;
    EXPECT_TRUE(painted->PaintTypeParameters());
    GetDabrinoApp()->DeletePaintSet();
    EXPECT_EQ(ErrorOf(doc, c.target), 0);
    com::ComPtr<IFeature> t = Feature(doc, c.target);
    EXPECT_EQ(HostLong(t.Get(), "Count"), c.count);
    EXPECT_EQ(HostLong(t.Get(), "Count2"), c.count2);
    std::unique_ptr<moddbrFeature> again = Made<modCvdbrLinearPattern>(doc, c.target);
    ASSERT_TRUE(again);
    EXPECT_EQ(Numbers(ValueOf<QMFpArray<long>>(again.get(), kDbrLinearSkipped1)), c.skipped);
  }
  // A circular pattern onto a linear one: kinds that differ, no pattern value.
  RecordingView view;
  qmdbrCvSet* set = SetOf(view, doc, "Ring6", doc, {"Row3"});
  EXPECT_NE(set->GetWrapper(qmCvDbrNewTarget, 0)->GetKindCode(), set->GetWrapper(qmCvDbrSource, 0)->GetKindCode());
  GetDabrinoApp()->DeletePaintSet();
}

// The painted patterns place the source's instances: the part is the plate and OCCT's boxes at
// the places the counts, spacings, angles and skipped instances give.
TEST_F(PatternWrapperTest, PaintedPatternsPlaceTheSourcesInstancesAsOcctsBoxes) {
  host::DocumentModel model = PatternModel();
  host::HostDocument* doc = OpenModel("patterns.crvprt", model);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(PaintOne(doc, "Row4", doc, "Row3"));
  ASSERT_TRUE(PaintOne(doc, "Grid22", doc, "Grid32"));
  ASSERT_TRUE(PaintOne(doc, "Ring6", doc, "Ring3"));
  std::vector<TopoDS_Shape> boxes = {Box(0, 0, 0, kL, kW, kT)};
  auto post = [&](double x, double y) { boxes.push_back(Box(x, y, kT, kPost, kPost, kPostH)); };
  // Row3 as Row4: 4 at 15 mm without the second; Row4 itself.
  for (double y : {0.004, 0.014})
    for (int i : {0, 2, 3}) post(0.004 + 0.015 * i, y);
  // Grid32 as Grid22: 2 x 2 at 10 mm without (1, 2) and (2, 1); Grid22 itself.
  for (double y : {0.004, 0.03}) {
    post(0.06, y);
    post(0.07, y + 0.01);
  }
  // Ring3 as Ring6: six a turn apart without the second and fifth; Ring6 itself.
  for (double cx : {0.02, 0.07}) {
    const TopoDS_Shape tab = Box(cx + 0.0065, 0.0585, kT, 0.003, 0.003, kPostH);
    for (int k : {0, 2, 3, 5}) boxes.push_back(Turned(tab, cx, 0.06, k * kPi / 3));
  }
  const TopoDS_Shape reference = Fused(boxes);
  const double seeds = kPost * kPost * kPostH;
  EXPECT_NEAR(VolumeOf(reference), kL * kW * kT + 10 * seeds + 8 * 0.003 * 0.003 * kPostH, 1e-12);
  ExpectSameSolid(doc, reference);
}

// ---- Curve-driven patterns ---------------------------------------------------------------------

// Posts along straight sketch lines on the plate: Curve3 three 15 mm apart, the second skipped;
// Curve5 five and Curve4 four equally spaced; Curve22 in two directions (2 x 2, the instance
// (1, 2) skipped).
host::DocumentModel CurvePatternModel() {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  AddPlate(model);
  auto line = [&](const char* name, double x0, double y0, double x1, double y1) {
    platform::SketchData s;
    s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, kT, 1};
    s.segments = {{1, platform::kSegmentLine, {x0, y0, x1, y1}, false, ""}};
    Add(model, model.features, "ProfileFeature", name).sketch = s;
  };
  line("Track1", 0.006, 0.006, 0.066, 0.006);
  line("Track2", 0.006, 0.026, 0.066, 0.026);
  line("Track3", 0.08, 0.006, 0.08, 0.066);
  line("Track4", 0.08, 0.006, 0.11, 0.006);
  line("Track5", 0.006, 0.046, 0.066, 0.046);
  AddPost(model, "Post1", 0.004, 0.004);
  AddPost(model, "Post2", 0.004, 0.024);
  AddPost(model, "Post3", 0.078, 0.004);
  AddPost(model, "Post5", 0.004, 0.044);
  auto curve = [&](const char* name, const char* seed, const char* track, std::map<std::string, host::ParameterValue> values) {
    values["SeedFeatures"] = Text(seed);
    values["Curve"] = Text(track);
    values["Alignment"] = Long(1);
    Add(model, model.features, "CurvePattern", name, values);
  };
  curve("Curve3", "Post1", "Track1", {{"Count", Long(3)}, {"Spacing", Num(0.015)}, {"SkippedInstances", Text("1")}});
  curve("Curve5", "Post2", "Track2", {{"Count", Long(5)}, {"EqualSpacing", Bool(true)}});
  curve("Curve4", "Post5", "Track5", {{"Count", Long(4)}, {"EqualSpacing", Bool(true)}});
  curve("Curve22", "Post3", "Track3",
        {{"Count", Long(2)}, {"Spacing", Num(0.02)}, {"TwoDirections", Bool(true)}, {"Curve2", Text("Track4")},
         {"Count2", Long(2)}, {"Spacing2", Num(0.015)}, {"SkippedInstances", Text("1")}});
  return model;
}

TEST_F(PatternWrapperTest, CurveDrivenPatternsPaintSpacingOnlyWithoutEqualSpacingAndSkipsByDirections) {
  host::DocumentModel model = CurvePatternModel();
  host::HostDocument* doc = OpenModel("curve-patterns.crvprt", model);
  ASSERT_NE(doc, nullptr);
  for (const char* name : {"Curve3", "Curve5", "Curve4", "Curve22"}) EXPECT_EQ(ErrorOf(doc, name), 0) << name;
  {
    std::unique_ptr<moddbrFeature> two = Made<modCvdbrCurveDrivenPattern>(doc, "Curve22");
    ASSERT_TRUE(two);
    EXPECT_EQ(ValueOf<CString>(two.get(), kDbrCurveSkippedText2).str(), "(1, 2)");
    EXPECT_FALSE(ParamOf(two.get(), kDbrCurveSkippedText1)->HasValue());
    EXPECT_EQ(StateOf(two.get(), kDbrCurveTwoDirections), kDbrStateExcluded);
    EXPECT_FALSE(ParamOf(two.get(), kDbrCurveSpaced2)->listed);
    EXPECT_EQ(ValueOf<unsigned char>(two.get(), kDbrCurveSpaced2), 1);
  }
  struct Case {
    const char* source;
    const char* target;
    std::vector<int> painted, kept;
    long count;
    bool equal;
    double spacing;  // the target's own spacing stays under equal spacing
    std::vector<long> skipped;
  };
  const Case cases[] = {
      // Spaced onto equally spaced: the spacing and the skipped instances go.
      {"Curve3", "Curve5", {446, 447, 448, 449, 450, 451, 452, 461, 463}, {453, 454, 455, 456, 457, 460, 462}, 3,
       false, 0.015, {2}},
      // Equally spaced onto spaced: its spacing stays; the source's empty list clears the target's.
      {"Curve4", "Curve3", {446, 448, 449, 461, 463}, {450, 460, 462}, 4, true, 0.015, {}},
      // Two directions onto one (Curve5 as painted above): the first direction only, the target
      // keeps its skipped instances. Direction 2's spacing goes into the new values with the
      // source's flag of unequal spacing, but only a second direction would take it.
      {"Curve22", "Curve5", {446, 448, 449, 450, 456}, {453, 454, 455, 457, 460, 461, 462, 463}, 2, false, 0.02,
       {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " onto " + c.target);
    RecordingView view;
    qmdbrCvSet* set = SetOf(view, doc, c.source, doc, {c.target});
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    for (int id : c.painted) EXPECT_EQ(StateOf(painted, id), kDbrStateActive) << id;
    for (int id : c.kept) EXPECT_EQ(StateOf(painted, id), kDbrStateExcluded) << id;
    EXPECT_TRUE(painted->PaintTypeParameters());
    GetDabrinoApp()->DeletePaintSet();
    EXPECT_EQ(ErrorOf(doc, c.target), 0);
    com::ComPtr<IFeature> t = Feature(doc, c.target);
    EXPECT_EQ(HostLong(t.Get(), "Count"), c.count);
    EXPECT_EQ(HostBool(t.Get(), "EqualSpacing"), c.equal);
    EXPECT_DOUBLE_EQ(HostDouble(t.Get(), "Spacing"), c.spacing);
    std::unique_ptr<moddbrFeature> again = Made<modCvdbrCurveDrivenPattern>(doc, c.target);
    ASSERT_TRUE(again);
    EXPECT_EQ(Numbers(ValueOf<QMFpArray<long>>(again.get(), kDbrCurveSkipped1)), c.skipped);
  }
}

// ---- Shells ------------------------------------------------------------------------------------

TEST_F(PatternWrapperTest, APaintedShellIsOcctsThickSolidOfTheSourcesThickness) {
  // A block (30 x 20 x 15 mm) hollowed from its top, in a part of its own: Thick 3 mm inward,
  // Thin 1 mm outward.
  auto part = [](const char* name, double thickness, bool outward) {
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
    const long block = WithSketch(model, "Boss", "Block", Flat(0, 0, 0.03, 0.02, 0), {{"Depth", Num(0.015)}}).id;
    Add(model, model.features, "Shell", name,
        {{"Thickness", Num(thickness)}, {"Outward", Bool(outward)}, {"RemovedFaceCount", Long(1)}})
        .references = {{2, {platform::FeatureFaceTag(block, platform::kTagEndCap)}, 0}};
    return model;
  };
  host::DocumentModel thick = part("Thick", 0.003, false), thin = part("Thin", 0.001, true);
  host::HostDocument* source = OpenModel("shell-thick.crvprt", thick);
  host::HostDocument* doc = OpenModel("shell-thin.crvprt", thin);
  ASSERT_TRUE(source && doc);
  EXPECT_EQ(ErrorOf(source, "Thick"), 0);
  EXPECT_EQ(ErrorOf(doc, "Thin"), 0);
  {
    std::unique_ptr<moddbrFeature> w = Made<modCvdbrShell>(doc, "Thin");
    ASSERT_TRUE(w);
    EXPECT_EQ(ShownOwnIdsOf(w.get()), (std::vector<int>{428, 429}));
    EXPECT_EQ(ValueOf<unsigned char>(w.get(), kDbrShellOutward), 1);
    EXPECT_EQ(ParamOf(w.get(), kDbrShellOutward)->GetValueText().str(), DabrinoString(680));
  }
  RecordingView view;
  qmdbrCvSet* set = SetOf(view, source, "Thick", doc, {"Thin"});
  EXPECT_TRUE(set->GetWrapper(qmCvDbrNewTarget, 0)->PaintTypeParameters());
  GetDabrinoApp()->DeletePaintSet();
  EXPECT_EQ(ErrorOf(doc, "Thin"), 0);
  EXPECT_DOUBLE_EQ(HostDouble(Feature(doc, "Thin").Get(), "Thickness"), 0.003);
  EXPECT_FALSE(HostBool(Feature(doc, "Thin").Get(), "Outward"));
  // The block as OCCT hollows it: the top removed, the walls 3 mm inward.
  const TopoDS_Shape box = Box(0, 0, 0, 0.03, 0.02, 0.015);
  TopTools_ListOfShape removed;
  for (TopExp_Explorer ex(box, TopAbs_FACE); ex.More(); ex.Next()) {
    BRepAdaptor_Surface s(TopoDS::Face(ex.Current()));
    if (s.GetType() == GeomAbs_Plane && std::abs(s.Plane().Location().Z() - 0.015) < 1e-12 &&
        std::abs(std::abs(s.Plane().Axis().Direction().Z()) - 1) < 1e-12)
      removed.Append(ex.Current());
  }
  ASSERT_EQ(removed.Size(), 1);
  BRepOffsetAPI_MakeThickSolid hollow;
  hollow.MakeThickSolidByJoin(box, removed, -0.003, 1e-7);
  EXPECT_NEAR(VolumeOf(hollow.Shape()), 0.03 * 0.02 * 0.015 - 0.024 * 0.014 * 0.012, 1e-12);
  ExpectSameSolid(doc, hollow.Shape());
}

// ---- Scales ------------------------------------------------------------------------------------

// Scales of one block (20 x 10 x 5 mm) about its centroid, applied in turn: Twice uniform 2,
// Half uniform 0.5, Stretch 1 x 1 x 3, Squeeze 1 x 2 x 0.5, AboutSystem uniform 1 about the
// coordinate system Frame.
host::DocumentModel ScaleModel() {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  WithSketch(model, "Boss", "Block", Flat(0, 0, 0.02, 0.01, 0), {{"Depth", Num(0.005)}});
  Add(model, model.features, "CoordSys", "Frame", {{"Origin", Text("0 0 0")}});
  auto scale = [&](const char* name, long type, bool uniform, double x, double y, double z) {
    Add(model, model.features, "Scale", name,
        {{"ScaleType", Long(type)}, {"Uniform", Bool(uniform)}, {"Factor", Num(x)}, {"FactorY", Num(y)},
         {"FactorZ", Num(z)}, {"CoordinateSystem", Text(type == 2 ? "Frame" : "")}});
  };
  scale("Twice", 0, true, 2, 2, 2);
  scale("Half", 1, true, 0.5, 0.5, 0.5);
  scale("Stretch", 0, false, 1, 1, 3);
  scale("Squeeze", 1, false, 1, 2, 0.5);
  scale("AboutSystem", 2, true, 1, 1, 1);
  return model;
}

TEST_F(PatternWrapperTest, ScalesSwitchBetweenUniformAndPerAxisWithTheSourcesFactors) {
  host::DocumentModel model = ScaleModel();
  host::HostDocument* doc = OpenModel("scales.crvprt", model);
  ASSERT_NE(doc, nullptr);
  for (const char* name : {"Twice", "Half", "Stretch", "Squeeze", "AboutSystem"}) EXPECT_EQ(ErrorOf(doc, name), 0) << name;
  const double block = 0.02 * 0.01 * 0.005;
  // 2^3 * 0.5^3 * 3 * 1: each scale multiplies the volume by its factors' product.
  EXPECT_NEAR(VolumeOf(PartShape(doc)), block * 3, 1e-12);
  {
    // A scale lists only its own values, the uniform flag with its type text.
    std::unique_ptr<moddbrFeature> uniform = Made<modCvdbrScale>(doc, "Twice");
    std::unique_ptr<moddbrFeature> perAxis = Made<modCvdbrScale>(doc, "Squeeze");
    ASSERT_TRUE(uniform && perAxis);
    EXPECT_EQ(IdsOf(uniform.get()), (std::vector<int>{435, 436, 437}));
    EXPECT_EQ(IdsOf(perAxis.get()), (std::vector<int>{435, 436, 438, 439, 440}));
    EXPECT_EQ(ShownOwnIdsOf(perAxis.get()), (std::vector<int>{435, 436, 438, 439, 440}));
    EXPECT_EQ(ParamOf(uniform.get(), kDbrScaleUniform)->GetValueText().str(), DabrinoString(682));
    EXPECT_EQ(ParamOf(perAxis.get(), kDbrScaleUniform)->GetValueText().str(), DabrinoString(683));
    EXPECT_DOUBLE_EQ(ValueOf<double>(perAxis.get(), kDbrScaleFactorY), 2);
  }
  struct Case {
    const char* source;
    const char* target;
    long type;  // the target's reference type afterwards
    bool uniform;
    double x, y, z;
    std::vector<int> ids;  // the new target's own ids afterwards
  };
  const Case cases[] = {
      // Uniform onto uniform: the factor; the reference type 0 too.
      {"Twice", "Half", 0, true, 2, 2, 2, {435, 436, 437}},
      // Per axis onto uniform: the target switches and takes X, Y and Z.
      {"Squeeze", "Twice", 1, false, 1, 2, 0.5, {435, 436, 438, 439, 440}},
      // Uniform onto per axis: the target's own factors give way to the one factor.
      {"Half", "Stretch", 0, true, 2, 2, 2, {435, 436, 437}},
      // About a coordinate system: the target keeps its reference, takes the factor.
      {"AboutSystem", "Half", 0, true, 1, 1, 1, {435, 436, 437}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " onto " + c.target);
    RecordingView view;
    qmdbrCvSet* set = SetOf(view, doc, c.source, doc, {c.target});
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    EXPECT_EQ(IdsOf(painted), c.ids);
    EXPECT_TRUE(painted->PaintTypeParameters());
    GetDabrinoApp()->DeletePaintSet();
    EXPECT_EQ(ErrorOf(doc, c.target), 0);
    com::ComPtr<IFeature> t = Feature(doc, c.target);
    EXPECT_EQ(HostLong(t.Get(), "ScaleType"), c.type);
    EXPECT_EQ(HostBool(t.Get(), "Uniform"), c.uniform);
    EXPECT_DOUBLE_EQ(HostDouble(t.Get(), "Factor"), c.x);
    if (!c.uniform) {
      EXPECT_DOUBLE_EQ(HostDouble(t.Get(), "FactorY"), c.y);
      EXPECT_DOUBLE_EQ(HostDouble(t.Get(), "FactorZ"), c.z);
    }
  }
  // Twice: 1 x 2 x 0.5; Half: 1; Stretch: 8; Squeeze: 1; AboutSystem: 1.
  EXPECT_NEAR(VolumeOf(PartShape(doc)), block * 8, 1e-12);
}

}  // namespace paint_pattern_wrappers
}  // namespace halvory::test
