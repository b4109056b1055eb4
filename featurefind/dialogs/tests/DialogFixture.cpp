/*
 * Builds the part documents that dialog tests open, sets up and tears down the fixture around a
 * test, and reads the state of a dialog's controls. A part builder fills a DocumentModel with
 * feature records and writes it to a path; DialogTest::OpenPart takes such a builder as a function
 * pointer, runs it, opens the file in the host and makes it the app's current document. Run queues
 * a script and then shows a dialog, and the dialog_state helpers turn its controls into plain
 * values. Records refer to earlier ones by feature id or by name, so both the order and the names
 * inside a builder matter.
 */
#include "featurefind/dialogs/tests/DialogFixture.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <map>

#include "controls/qmCvRVNEdit.h"
#include "controls/qmRVNEdit.h"
#include "featurefind/qmrvnApp.h"
#include "framework/BstrArg.h"
#include "framework/CHelpDispatcher.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/mfc/Controls.h"
#include "platform/win/Shell.h"

namespace halvory::test {

namespace dialog_parts {
namespace {

using host::DocumentModel;
using host::FeatureRecord;
using platform::EntityReference;
using platform::FeatureFaceTag;
using Values = std::vector<std::pair<const char*, double>>;

// Angles in the records are radians, so degrees are written as 3 * kPi / 180; lengths are metres,
// so 0.02 is 20 mm.
constexpr double kPi = 3.14159265358979323846;

using Texts = std::vector<std::pair<const char*, std::string>>;

// A feature of the type with its table's defaults and the given values, added to `list`.
FeatureRecord& Add(DocumentModel& model, std::vector<FeatureRecord>& list, const char* type, const std::string& name,
                   Values values = {}, const Texts& texts = {}) {
  list.push_back(DefaultRecord(model.NextFeatureId(), type, name.c_str(), std::move(values)));
  // A text only replaces that of a parameter the record already has; a key that matches none is
  // passed over without a failure.
  for (const auto& [key, text] : texts)
    for (auto& [parameter, value] : list.back().parameters)
      if (parameter == key) value.text = text;
  // The reference points into the vector, so the next Add to the same list can invalidate it.
  // Callers use it in the same statement or copy the id out.
  return list.back();
}

// Adds a feature with its sketch as a sub-feature. The sketch goes into the feature's own
// subFeatures list, so model.features does not grow between the two calls and its last element is
// still the new feature at the return.
FeatureRecord& WithSketch(DocumentModel& model, const char* type, const std::string& name,
                          const platform::SketchData& sketch, Values values) {
  Add(model, model.features, type, name, std::move(values));
  FeatureRecord& s = Add(model, model.features.back().subFeatures, "ProfileFeature", "Sketch of " + name);
  s.sketch = sketch;
  return model.features.back();
}

platform::SketchSegmentData Line(long id, double x0, double y0, double x1, double y1) {
  return {id, platform::kSegmentLine, {x0, y0, x1, y1}, false, ""};
}

// A closed rectangle on a plane at height z. The placement is an identity rotation in nine
// numbers, then the offset 0, 0, z, then 1. Segment ids fix the side faces used later: 1 is the
// side at y0, 2 at x1, 3 at y1 and 4 at x0, so reordering them would move every reference made
// with Side.
platform::SketchData Flat(double x0, double y0, double x1, double y1, double z) {
  platform::SketchData s;
  s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
  s.segments = {Line(1, x0, y0, x1, y0), Line(2, x1, y0, x1, y1), Line(3, x1, y1, x0, y1), Line(4, x0, y1, x0, y0)};
  return s;
}

platform::SketchData Circle(double x, double y, double r, double z) {
  platform::SketchData s;
  s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
  // Centre, start and end: start and end are both (x + r, y), which makes the arc a full circle.
  s.segments = {{1, platform::kSegmentArc, {x, y, x + r, y, x + r, y}, false, ""}};
  return s;
}

// A sketch with one point and no segments, for hole features, whose size comes from their values
// and not from a profile.
platform::SketchData Point(double x, double y, double z) {
  platform::SketchData s;
  s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
  s.points = {{1, x, y}};
  return s;
}

// k is the id of the sketch segment that sweeps out the face, so Side(block, 2) is the face from
// segment 2 of the block's sketch.
std::uint64_t Side(long feature, int k) { return FeatureFaceTag(feature, platform::kTagSegment + std::uint32_t(k)); }
std::uint64_t Top(long feature) { return FeatureFaceTag(feature, platform::kTagEndCap); }
std::uint64_t Bottom(long feature) { return FeatureFaceTag(feature, platform::kTagStartCap); }
// An edge is named by the two faces that meet in it. The leading number tells the kind of
// reference: 1 here for an edge, 2 below for a face, and 3 in ChamferPart for a corner where three
// faces meet.
EntityReference EdgeOf(std::uint64_t a, std::uint64_t b) { return {1, {a, b}, 0}; }
EntityReference FaceOf(std::uint64_t a) { return {2, {a}, 0}; }

// A failed write is reported but does not stop the builder or the test, which then goes on to open
// the path.
void Write(DocumentModel& model, const std::string& path) {
  host::FileResult written = host::WriteDocumentFile(path, model);
  EXPECT_TRUE(written.ok) << written.message;
}

}  // namespace

void BlockPart(const std::string& path) {
  DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
  WithSketch(model, "Boss", "Block", Flat(0, 0, 0.08, 0.06, 0), {{"Depth", 0.02}});
  Write(model, path);
}

// The base is 80 by 60 by 20 mm, and the later sketches lie on its top at z = 0.02. Their outlines
// are kept apart, so that no feature cuts into or merges with another; a new one needs a free spot
// on the plate.
void ExtrudePart(const std::string& path) {
  DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
  WithSketch(model, "Boss", "Base", Flat(0, 0, 0.08, 0.06, 0), {{"Depth", 0.02}});
  // The two directions differ in depth (5 and 4 mm) and in draft angle (3 and 2 degrees), so that
  // swapped directions show up in a test.
  WithSketch(model, "Boss", "Both", Flat(0.005, 0.005, 0.02, 0.02, 0.02),
             {{"BothDirections", 1},
              {"Depth", 0.005},
              {"Depth2", 0.004},
              {"Draft", 1},
              {"DraftAngle", 3 * kPi / 180},
              {"DraftOutward", 1},
              {"Draft2", 1},
              {"DraftAngle2", 2 * kPi / 180}});
  WithSketch(model, "Cut", "Through", Circle(0.04, 0.015, 0.004, 0.02),
             {{"BothDirections", 1}, {"Depth", 0.006}, {"EndCondition2", 1}});
  WithSketch(model, "Boss", "Mid", Circle(0.06, 0.04, 0.005, 0.02), {{"Depth", 0.01}, {"EndCondition", 6}});
  // Two different thicknesses, 1 and 2 mm, go with this thin type; the next feature has another
  // type and gives one thickness only.
  WithSketch(model, "BossThin", "Wall", Flat(0.05, 0.005, 0.07, 0.02, 0.02),
             {{"Depth", 0.008}, {"ThinType", 3}, {"Thickness", 0.001}, {"Thickness2", 0.002}});
  WithSketch(model, "BossThin", "Side", Circle(0.015, 0.045, 0.005, 0.02),
             {{"Depth", 0.006}, {"ThinType", 2}, {"Thickness", 0.0015}});
  WithSketch(model, "Boss", "Raised", Flat(0.03, 0.035, 0.04, 0.05, 0.02),
             {{"Depth", 0.005}, {"StartCondition", 3}, {"StartOffset", 0.002}, {"StartOffsetReversed", 1}});
  WithSketch(model, "Cut", "Pocket", Circle(0.07, 0.05, 0.003, 0.02), {{"EndCondition", 1}});
  Write(model, path);
}

// Six chamfers on one block, each on an edge or corner of its own, so none takes away the
// reference of another. With Flat's numbering, sides 1 and 2 meet in the upright edge at x = 0.08,
// y = 0, and sides 3 and 4 meet the top in the corner at (0, 0.06, 0.02).
void ChamferPart(const std::string& path) {
  DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
  const long block = WithSketch(model, "Boss", "Block", Flat(0, 0, 0.08, 0.06, 0), {{"Depth", 0.02}}).id;
  Add(model, model.features, "Chamfer", "Slant",
      {{"ChamferType", 1}, {"Distance", 0.001}, {"Angle", kPi / 4}, {"KeepFeatures", 1}})
      .references = {EdgeOf(Side(block, 1), Side(block, 2))};
  Add(model, model.features, "Chamfer", "Even",
      {{"ChamferType", 2}, {"Distance", 0.001}, {"Distance2", 0.001}, {"EqualDistance", 1}})
      .references = {EdgeOf(Side(block, 2), Side(block, 3))};
  Add(model, model.features, "Chamfer", "Uneven",
      {{"ChamferType", 2}, {"Distance", 0.001}, {"Distance2", 0.002}, {"PropagateToTangentFaces", 0}})
      .references = {EdgeOf(Side(block, 3), Bottom(block))};
  // Three different distances, one for each face at the corner, so that a mix-up in their order
  // can be seen.
  Add(model, model.features, "Chamfer", "Corner",
      {{"ChamferType", 3}, {"VertexDistance", 0.002}, {"VertexDistance2", 0.003}, {"VertexDistance3", 0.004}})
      .references = {{3, {Side(block, 3), Side(block, 4), Top(block)}, 0}};
  Add(model, model.features, "Chamfer", "Single", {{"ChamferType", 18}, {"Distance", 0.0015}}).references = {
      EdgeOf(Side(block, 1), Top(block))};
  Add(model, model.features, "Chamfer", "Point", {{"ChamferType", 19}, {"Distance", 0.001}, {"VertexDistance", 0.001}})
      .references = {{3, {Side(block, 4), Side(block, 1), Bottom(block)}, 0}};
  Write(model, path);
}

// Lower and Upper have the same outline and are stacked, z = 0 to 0.02 and 0.02 to 0.03. Their
// side faces are flush but carry the tags of different features, which gives the draft named edges
// at z = 0.02 to part along. Tower and the two posts stand on top at z = 0.03.
void DraftDomePart(const std::string& path) {
  DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
  const long lower = WithSketch(model, "Boss", "Lower", Flat(0, 0, 0.08, 0.06, 0), {{"Depth", 0.02}}).id;
  const long upper = WithSketch(model, "Boss", "Upper", Flat(0, 0, 0.08, 0.06, 0.02), {{"Depth", 0.01}}).id;
  const long tower = WithSketch(model, "Boss", "Tower", Flat(0.01, 0.01, 0.03, 0.03, 0.03), {{"Depth", 0.01}}).id;
  const long post1 = WithSketch(model, "Boss", "Post1", Circle(0.05, 0.02, 0.004, 0.03), {{"Depth", 0.005}}).id;
  const long post2 = WithSketch(model, "Boss", "Post2", Circle(0.065, 0.045, 0.004, 0.03), {{"Depth", 0.005}}).id;
  // FaceCount is 1 although there are two references: the tower's top comes first, then the one
  // side.
  Add(model, model.features, "Draft", "Taper", {{"Angle", 3 * kPi / 180}, {"DraftType", 0}, {"FaceCount", 1}})
      .references = {FaceOf(Top(tower)), FaceOf(Side(tower, 1))};
  // After the top of Upper come the two edges at z = 0.02 where a side of Lower meets the same
  // side of Upper. The angle is given directly in radians and is about 2.86 degrees.
  Add(model, model.features, "Draft", "Parting", {{"Angle", 0.05}, {"DraftType", 1}, {"OtherFaces", 0}}).references = {
      FaceOf(Top(upper)), EdgeOf(Side(lower, 2), Side(upper, 2)), EdgeOf(Side(lower, 1), Side(upper, 1))};
  // Each dome has a post of its own, because a dome changes the top face it is built on.
  Add(model, model.features, "Dome", "Cap", {{"Height", 0.005}}).references = {FaceOf(Top(post1))};
  Add(model, model.features, "Dome", "Caps", {{"Height", 0.004}}).references = {FaceOf(Top(post2))};
  Write(model, path);
}

void HolePart(const std::string& path) {
  DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
  const long plate = WithSketch(model, "Boss", "Plate", Flat(0, 0, 0.1, 0.06, 0), {{"Depth", 0.02}}).id;
  WithSketch(model, "SketchHole", "Blind", Point(0.02, 0.02, 0.02),
             {{"Diameter", 0.005}, {"Depth", 0.008}, {"EndCondition", 0}});
  WithSketch(model, "SketchHole", "Drafted", Point(0.05, 0.02, 0.02),
             {{"Diameter", 0.006}, {"Depth", 0.008}, {"Draft", 1}, {"DraftAngle", 2 * kPi / 180}, {"DraftOutward", 1}});
  // This hole refers to the plate's bottom face, which is why the plate's id is kept above.
  WithSketch(model, "SketchHole", "Offset", Point(0.08, 0.02, 0.02),
             {{"Diameter", 0.005}, {"Depth", 0.005}, {"EndCondition", 5}, {"OffsetFlagA", 1}})
      .references = {FaceOf(Bottom(plate))};
  // The depth of 5e-5 is a mere 0.05 mm, far less than the plate's 20 mm, and stands beside an end
  // condition other than Blind's 0.
  WithSketch(model, "SketchHole", "Shallow", Point(0.05, 0.045, 0.02),
             {{"Diameter", 0.004}, {"Depth", 5e-5}, {"EndCondition", 1}});
  Write(model, path);
}

// One hole for each wizard hole type the tests need; the digits in a name are its HoleType. Tests
// find the holes by name and compare the numbers below, so a changed value also changes what they
// must expect. Types 21, 25 and 44 give their size under the ThruHole names, the tapped ones under
// the TapDrill names.
void WizardHolePart(const std::string& path) {
  DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
  WithSketch(model, "Boss", "Plate", Flat(0, 0, 0.2, 0.1, 0), {{"Depth", 0.02}});
  const double right = kPi / 2, point = 118 * kPi / 180;
  struct Hole {
    const char* name;
    Values values;
  };
  // Values that could be confused are kept apart. In CBore11 the counterdrill depth is 0.0025 and
  // the counterbore depth 0.003, so a test can tell which of them was read. CSink44 gives no drill
  // angle and so keeps the one from the type's defaults.
  const Hole holes[] = {
      {"CBore13", {{"HoleType", 13}, {"HoleDiameter", 0.005}, {"HoleDepth", 0.012}, {"CounterboreDiameter", 0.009},
                   {"CounterboreDepth", 0.003}, {"NearCountersinkDiameter", 0.011}, {"NearCountersinkAngle", right},
                   {"MidCountersinkDiameter", 0.007}, {"MidCountersinkAngle", right}, {"DrillAngle", point}}},
      {"CBore11", {{"HoleType", 11}, {"HoleDiameter", 0.005}, {"HoleDepth", 0.012}, {"CounterboreDiameter", 0.009},
                   {"CounterboreDepth", 0.003}, {"MidCountersinkDiameter", 0.007}, {"MidCountersinkAngle", right},
                   {"CounterdrillDepth", 0.0025}, {"DrillAngle", point}}},
      {"CBore21", {{"HoleType", 21}, {"EndCondition", 1}, {"ThruHoleDiameter", 0.005}, {"ThruHoleDepth", 0.02},
                   {"CounterboreDiameter", 0.009}, {"CounterboreDepth", 0.003}, {"NearCountersinkDiameter", 0.011},
                   {"NearCountersinkAngle", right}, {"MidCountersinkDiameter", 0.007}, {"MidCountersinkAngle", right},
                   {"FarCountersinkDiameter", 0.007}, {"FarCountersinkAngle", right}}},
      {"CSink24", {{"HoleType", 24}, {"HoleDiameter", 0.004}, {"HoleDepth", 0.01}, {"CountersinkDiameter", 0.008},
                   {"CountersinkAngle", right}, {"HeadClearance", 0.0005}, {"DrillAngle", point}}},
      {"CSink23", {{"HoleType", 23}, {"HoleDiameter", 0.004}, {"HoleDepth", 0.01}, {"NearCountersinkDiameter", 0.008},
                   {"NearCountersinkAngle", right}, {"DrillAngle", point}}},
      {"CSink43", {{"HoleType", 43}, {"HoleDiameter", 0.004}, {"HoleDepth", 0.01}, {"CountersinkDiameter", 0.008},
                   {"CountersinkAngle", right}, {"DrillAngle", point}}},
      {"CSink44", {{"HoleType", 44}, {"EndCondition", 1}, {"ThruHoleDiameter", 0.0045}, {"ThruHoleDepth", 0.02},
                   {"CountersinkDiameter", 0.009}, {"CountersinkAngle", right}}},
      {"Hole22", {{"HoleType", 22}, {"HoleDiameter", 0.006}, {"HoleDepth", 0.009}, {"DrillAngle", point}}},
      {"Hole25", {{"HoleType", 25}, {"EndCondition", 1}, {"ThruHoleDiameter", 0.006}, {"ThruHoleDepth", 0.02}}},
      {"Tap32", {{"HoleType", 32}, {"TapDrillDiameter", 0.0042}, {"TapDrillDepth", 0.012}, {"ThreadDiameter", 0.005},
                 {"ThreadDepth", 0.01}, {"NearCountersinkDiameter", 0.007}, {"NearCountersinkAngle", right},
                 {"DrillAngle", point}}},
      {"PTap38", {{"HoleType", 38}, {"TapDrillDiameter", 0.0085}, {"TapDrillDepth", 0.014}, {"ThreadDiameter", 0.01},
                  {"ThreadAngle", 1.79 * kPi / 180}, {"ThreadDepth", 0.012}, {"CountersinkDiameter", 0.012},
                  {"CountersinkAngle", right}, {"DrillAngle", point}}},
      {"Legacy8", {{"HoleType", 8}, {"Diameter", 0.005}, {"Depth", 0.01}, {"CountersinkDiameter", 0.009},
                   {"CountersinkAngle", right}, {"DrillAngle", point}}},
      {"Legacy12", {{"HoleType", 12}, {"EndCondition", 1}, {"HoleDiameter", 0.005},
                    {"HoleDepth", 0.012}, {"CounterboreDiameter", 0.009}, {"CounterboreDepth", 0.003},
                    {"NearCountersinkDiameter", 0.011}, {"NearCountersinkAngle", right}, {"DrillAngle", point}}},
  };
  int k = 0;
  for (const Hole& h : holes) {
    // Rows of six at a pitch of 30 mm; k / 6 is an integer division. The last of the 13 holes has
    // k = 12 and lands at x = 0.02, y = 0.08. The plate is 0.1 deep, so a fourth row at y = 0.11
    // would miss it: 18 holes fit.
    const double x = 0.02 + 0.03 * (k % 6), y = 0.02 + 0.03 * (k / 6);
    WithSketch(model, "HoleWzd", h.name, Point(x, y, 0.02), h.values);
    ++k;
  }
  Write(model, path);
}

void CornerPlate(const std::string& path) {
  DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
  Add(model, model.features, "SheetMetal", "Sheet-Metal1", {{"Thickness", 0.002}, {"BendRadius", 0.001}});
  // Built by hand and not with Flat, so the placement keeps its default. The segments have Flat's
  // order.
  platform::SketchData rectangle;
  rectangle.segments = {Line(1, 0, 0, 0.06, 0), Line(2, 0.06, 0, 0.06, 0.04), Line(3, 0.06, 0.04, 0, 0.04),
                        Line(4, 0, 0.04, 0, 0)};
  // Thickness and bend radius repeat those of the sheet-metal feature above; change them together.
  const long plate =
      WithSketch(model, "SMBaseFlange", "Base-Flange1", rectangle, {{"Thickness", 0.002}, {"BendRadius", 0.001}}).id;
  Add(model, model.features, "BreakCornerFeat", "Break-Corner1", {{"BreakType", 1}, {"Size", 0.003}}).references = {
      FaceOf(Top(plate))};
  Write(model, path);
}

// Linear, circular and curve-driven patterns on one plate. Each seed comes before its pattern and
// is tied to it only by the name in SeedFeatures; axes and curves are tied by name as well, so
// renaming a feature means changing those texts too.
void PatternPart(const std::string& path) {
  DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
  const long plate = WithSketch(model, "Boss", "Plate", Flat(0, 0, 0.2, 0.1, 0), {{"Depth", 0.01}}).id;
  Add(model, model.features, "RefAxis", "AxisY", {}, {{"Origin", "0 0 0"}, {"Direction", "0 1 0"}});
  Add(model, model.features, "RefAxis", "Axis1", {}, {{"Origin", "0.1 0.05 0"}, {"Direction", "0 0 1"}});
  // Side 1 lies at y = 0, so its edge with the top runs along x and can serve as a direction for
  // both linear patterns.
  const EntityReference alongX = EdgeOf(Side(plate, 1), Top(plate));
  WithSketch(model, "Boss", "Stud", Circle(0.02, 0.02, 0.002, 0.01), {{"Depth", 0.004}});
  Add(model, model.features, "LPattern", "Studs",
      {{"Count", 3},
       {"Spacing", 0.01},
       {"TwoDirections", 1},
       {"Count2", 2},
       {"Spacing2", 0.02},
       {"PatternSeedOnly", 1}},
      {{"SeedFeatures", "Stud"}, {"Direction2", "AxisY"}})
      .references = {alongX};
  WithSketch(model, "Boss", "Nub", Circle(0.15, 0.08, 0.002, 0.01), {{"Depth", 0.003}});
  Add(model, model.features, "LPattern", "Row", {{"Count", 2}, {"Spacing", 0.012}}, {{"SeedFeatures", "Nub"}})
      .references = {alongX};
  // The sketch lies halfway through the 10 mm plate, so a 5 mm cut reaches a face of the plate
  // whichever way it goes.
  WithSketch(model, "Cut", "Hole", Circle(0.13, 0.05, 0.004, 0.005), {{"Depth", 0.005}});
  // Without equal spacing the angle is the step: six times 60 degrees makes a full turn. Ring
  // below has equal spacing and gives the whole turn, which leaves 90 degrees between its four
  // instances.
  Add(model, model.features, "CirPattern", "Holes", {{"Count", 6}, {"Angle", kPi / 3}, {"EqualSpacing", 0}},
      {{"SeedFeatures", "Hole"}, {"Axis", "Axis1"}});
  WithSketch(model, "Boss", "Knob", Circle(0.1, 0.09, 0.003, 0.01), {{"Depth", 0.003}});
  Add(model, model.features, "CirPattern", "Ring", {{"Count", 4}, {"Angle", 2 * kPi}, {"EqualSpacing", 1}},
      {{"SeedFeatures", "Knob"}, {"Axis", "Axis1"}});
  // Adds a sketch of one line at the top level of the tree, not under a feature as WithSketch
  // does, so that a curve pattern can name it.
  auto sketch = [&](const char* name, double x0, double y0, double x1, double y1) {
    platform::SketchData s;
    s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.01, 1};
    s.segments = {Line(1, x0, y0, x1, y1)};
    Add(model, model.features, "ProfileFeature", name).sketch = s;
  };
  WithSketch(model, "Boss", "Peg", Circle(0.02, 0.07, 0.002, 0.01), {{"Depth", 0.005}});
  // The track starts at the centre of the seed and is 60 mm long. Three instances at 20 mm stand
  // at x = 0.02, 0.04 and 0.06, all on the line.
  sketch("Track", 0.02, 0.07, 0.08, 0.07);
  Add(model, model.features, "CurvePattern", "Pegs", {{"Count", 3}, {"Spacing", 0.02}, {"CurveMethod", 1}},
      {{"SeedFeatures", "Peg"}, {"Curve", "Track"}});
  WithSketch(model, "Boss", "Pin", Circle(0.1, 0.095, 0.002, 0.01), {{"Depth", 0.005}});
  sketch("Track2", 0.1, 0.095, 0.16, 0.095);
  sketch("Across", 0.1, 0.095, 0.1, 0.075);
  Add(model, model.features, "CurvePattern", "Pins",
      {{"Count", 3},
       {"Spacing", 0.02},
       {"EqualSpacing", 1},
       {"TwoDirections", 1},
       {"Count2", 2},
       {"Spacing2", 0.0},
       {"EqualSpacing2", 1},
       {"Alignment", 1}},
      {{"SeedFeatures", "Pin"}, {"Curve", "Track2"}, {"Curve2", "Across"}});
  Write(model, path);
}

}  // namespace dialog_parts

// EditLanguage runs before the app starts, so a test class can change the language file first. If
// StartApp fails, the assertion leaves here and the resources and script scope are not created;
// TearDown runs all the same, and its resets do nothing on empty members.
void DialogTest::SetUp() {
  RavintaTest::SetUp();
  EditLanguage();
  ASSERT_TRUE(StartApp());
  m_resources.emplace();
  m_scriptScope = std::make_unique<platform::ScopedUserAgent>(m_script);
  // The help dispatcher and the recorded help requests outlive a single test, so they are cleared
  // here and again in TearDown; otherwise a test could see the requests of the one before.
  CHelpDispatcher::ReleaseInstance();
  platform::ClearHelpRequests();
}

// Undoes SetUp in reverse. The features and other held objects go first, while the app and host
// they came from are still up; the base class goes last.
void DialogTest::TearDown() {
  m_features.clear();
  m_held.clear();
  m_scriptScope.reset();
  m_resources.reset();
  CHelpDispatcher::ReleaseInstance();
  platform::ClearHelpRequests();
  RavintaTest::TearDown();
}

std::string DialogTest::LanguageFile() const { return InstallFolder() + "/lang/english/RavintaCvResu.json"; }

// Reads the whole file, changes one string and writes everything back. The reading stream is a
// temporary, closed at the end of its statement, before the file is opened again for writing. A
// file that is absent or not valid JSON makes the parser throw.
void DialogTest::SetLanguageString(int id, const std::string& text) {
  nlohmann::json file;
  std::ifstream(LanguageFile()) >> file;
  file["strings"][std::to_string(id)] = text;
  std::ofstream(LanguageFile()) << file.dump();
}

// Writes the part into the test's folder and opens it. Returns null, with a failure recorded, if
// the host does not open it, so callers must check. The later checks only record a failure and
// still return the document.
host::HostDocument* DialogTest::OpenPart(void (*writer)(const std::string&), const std::string& file) {
  const std::string path = m_dir / file;
  writer(path);
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc = m_host->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
  EXPECT_NE(doc, nullptr) << reason;
  if (!doc) return nullptr;
  qmrvnApp* app = GetRVNApp();
  // The app is told of the document before PartOf is checked and before the document becomes
  // current.
  app->OnDocOpenNotify(CString(path));
  EXPECT_NE(PartOf(doc), nullptr);
  doc->AsModelDoc()->AddRef();  // the current-document slot takes one reference
  app->SetCurrentDoc(doc->AsModelDoc());
  EXPECT_NE(app->GetActiveDoc(), nullptr) << "the opened part is the host's active document";
  return doc;
}

// For tests that drive the script themselves: reports each problem as a failure of its own, then
// checks that no expected request is left over.
void DialogTest::ExpectScriptDone() {
  for (const std::string& p : m_script.Problems()) ADD_FAILURE() << p;
  EXPECT_EQ(m_script.Pending(), 0u) << "a scripted request did not come";
}

// Empty for a null document. The result of the lookup is not checked here, so callers test the
// pointer.
com::ComPtr<IFeature> DialogTest::HostFeature(host::HostDocument* doc, const char* name) {
  com::ComPtr<IFeature> f;
  if (doc) doc->FeatureByName(BstrArg(CString(name)), f.Put());
  return f;
}

INT_PTR DialogTest::Run(CDialog& dialog, platform::DialogScript script) {
  // Must come before DoModal, which does not return until the dialog has closed.
  m_script.ExpectDialog(std::move(script));
  const INT_PTR result = dialog.DoModal();
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(m_script.Problems().empty()) << m_script.Problems().front();
  EXPECT_EQ(m_script.Pending(), 0u) << "a scripted request did not come";
  return result;
}

namespace dialog_state {

// Reads the control's own style bit. IsWindowVisible would also ask whether the parent is visible,
// and so would say no for every control while the dialog itself is hidden.
bool Shown(CDialog& d, int id) {
  CWnd* item = d.GetDlgItem(id);
  EXPECT_NE(item, nullptr) << id;
  return item && (item->GetStyle() & WS_VISIBLE) != 0;
}

bool Enabled(CDialog& d, int id) {
  CWnd* item = d.GetDlgItem(id);
  EXPECT_NE(item, nullptr) << id;
  return item && item->IsWindowEnabled();
}

// Unlike Shown and Enabled, a control that does not exist gives an empty text and no failure.
std::string Text(CDialog& d, int id) {
  CString text;
  if (CWnd* item = d.GetDlgItem(id)) item->GetWindowText(text);
  return text.str();
}

std::string Title(CDialog& d) {
  CString text;
  d.GetWindowText(text);
  return text.str();
}

// -2 means no such control or not a combo box, which keeps it apart from the -1 GetCurSel gives
// when nothing is selected.
int Selected(CDialog& d, int id) {
  CWnd* item = d.GetDlgItem(id);
  return item && item->IsKindOf(RUNTIME_CLASS(CComboBox)) ? static_cast<CComboBox*>(item)->GetCurSel() : -2;
}

// The entries in list order. An absent control gives the same empty result as an empty combo box.
std::vector<std::string> Entries(CDialog& d, int id) {
  std::vector<std::string> out;
  CWnd* item = d.GetDlgItem(id);
  if (!item || !item->IsKindOf(RUNTIME_CLASS(CComboBox))) return out;
  auto* combo = static_cast<CComboBox*>(item);
  for (int i = 0; i < combo->GetCount(); ++i) {
    CString text;
    combo->GetLBText(i, text);
    out.push_back(text.str());
  }
  return out;
}

qmEdit* Edit(CDialog& d, int id) {
  CWnd* item = d.GetDlgItem(id);
  return item && item->IsKindOf(RUNTIME_CLASS(qmEdit)) ? static_cast<qmEdit*>(item) : nullptr;
}

// The class is checked at run time before each cast, since each kind of edit is read through its
// own type. Any other control, or none, records a failure and gives 0.0, so a 0 counts as a value
// only if the test has no failure.
double Value(CDialog& d, int id) {
  CWnd* item = d.GetDlgItem(id);
  if (item && item->IsKindOf(RUNTIME_CLASS(qmCvRVNLenEdit))) return static_cast<qmCvRVNLenEdit*>(item)->GetValue();
  if (item && item->IsKindOf(RUNTIME_CLASS(qmCvRVNAngEdit))) return static_cast<qmCvRVNAngEdit*>(item)->GetValue();
  if (item && item->IsKindOf(RUNTIME_CLASS(qmRVNEdit))) return static_cast<qmRVNEdit*>(item)->GetValue();
  ADD_FAILURE() << "no value edit " << id;
  return 0.0;
}

// Tells an edit that is marked empty from one that holds 0, which Value alone cannot show. Tries
// the same classes as Value.
bool MarkedEmpty(CDialog& d, int id) {
  CWnd* item = d.GetDlgItem(id);
  if (item && item->IsKindOf(RUNTIME_CLASS(qmCvRVNLenEdit))) return static_cast<qmCvRVNLenEdit*>(item)->IsEmpty();
  if (item && item->IsKindOf(RUNTIME_CLASS(qmCvRVNAngEdit))) return static_cast<qmCvRVNAngEdit*>(item)->IsEmpty();
  if (item && item->IsKindOf(RUNTIME_CLASS(qmRVNEdit))) return static_cast<qmRVNEdit*>(item)->IsEmpty();
  ADD_FAILURE() << "no value edit " << id;
  return false;
}

// Keeps the order of the ids passed in, so a test can compare the result with a plain list. An id
// without a control is left out and also fails the test, through Shown.
std::vector<int> ShownOf(CDialog& d, std::initializer_list<int> ids) {
  std::vector<int> out;
  for (int id : ids)
    if (Shown(d, id)) out.push_back(id);
  return out;
}

std::vector<int> EnabledOf(CDialog& d, std::initializer_list<int> ids) {
  std::vector<int> out;
  for (int id : ids)
    if (Enabled(d, id)) out.push_back(id);
  return out;
}

}  // namespace dialog_state

}  // namespace halvory::test
