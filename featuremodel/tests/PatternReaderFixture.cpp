/*
 * Writes a plate with circular and linear patterns in two revisions and opens both for the pattern
 * reader tests. The seeds and axes come first, and each pattern then finds its seed by name and
 * its direction either by name or by a picked edge. Between the revisions Holes goes from a named
 * axis to an edge, while Studs goes from an edge to a named sketch, so both ways are covered in
 * both orders of change.
 */
#include "featuremodel/tests/PatternReaderFixture.h"

#include <cmath>
#include <map>

#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::test {

// The part writers' helpers (SolidReaderFixture.cpp).
namespace solid_parts {
host::ParameterValue Num(double v);
host::ParameterValue Long(long v);
host::ParameterValue Bool(bool v);
host::ParameterValue Text(const std::string& v);
host::FeatureRecord& Add(host::DocumentModel& model, std::vector<host::FeatureRecord>& list, const std::string& type,
                         const std::string& name, const std::map<std::string, host::ParameterValue>& values);
host::FeatureRecord& WithSketch(host::DocumentModel& model, const std::string& type, const std::string& name,
                                const platform::SketchData& sketch,
                                const std::map<std::string, host::ParameterValue>& values);
platform::SketchData Flat(double x0, double y0, double x1, double y1, double z);
platform::EntityReference Edge(std::uint64_t a, std::uint64_t b);
std::string Write(const TempDir& dir, host::DocumentModel& model, const std::string& file);
}  // namespace solid_parts

namespace pattern_parts {

using namespace solid_parts;
using platform::FeatureFaceTag;

// Serves both as an angle in radians, where a third of it is 60 degrees, and as pi in the volumes
// below.
constexpr double kHalfTurn = 3.14159265358979323846;

// This has external linkage, and the other pattern fixture defines a Disc with the same signature,
// so the two must stay in separate namespaces to link together.
platform::SketchData Disc(double cx, double cy, double r, double z)
{
    platform::SketchData s;
    s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
    s.segments = {{1, platform::kSegmentArc, {cx, cy, cx + r, cy, cx + r, cy}, false, ""}};
    return s;
}

std::string PatternPart(const TempDir& dir, int revision)
{
    const bool rev2 = revision == 2;
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
    const long plate = WithSketch(model, "Boss", "Plate", Flat(0, 0, 0.2, 0.1, 0), {{"Depth", Num(0.01)}}).id;
    const long hub = WithSketch(model, "Boss", "Hub", Disc(0.05, 0.05, 0.01, 0.01), {{"Depth", Num(0.005)}}).id;
    Add(model, model.features, "RefAxis", "Axis1", {{"Origin", Text("0.05 0.05 0")}, {"Direction", Text("0 0 1")}});
    Add(model, model.features, "RefAxis", "AxisY", {{"Origin", Text("0 0 0")}, {"Direction", Text("0 1 0")}});
    Add(model, model.features, "RefAxis", "AxisFar", {{"Origin", Text("0.1 0.3 0")}, {"Direction", Text("0 0 1")}});
    if (rev2) {
        platform::SketchData guide;
        guide.segments = {{1, platform::kSegmentLine, {0, 0, 1, 0}, true, ""}};
        Add(model, model.features, "ProfileFeature", "Guide", {}).sketch = guide;
    }
    // The pocket runs from its sketch up to the plate's top.
    WithSketch(model, "Cut", "Hole", Disc(0.08, 0.05, 0.004, 0.005), {{"Depth", Num(0.005)}});
    // Equal spacing is off, so Angle is the step from one instance to the next. Both revisions go
    // once round: 6 x 60 and 8 x 45 degrees. With two of the eight skipped, each revision has 6
    // holes.
    host::FeatureRecord& holes = Add(
        model, model.features, "CirPattern", "Holes",
        {{"SeedFeatures", Text("Hole")}, {"Count", Long(rev2 ? 8 : 6)}, {"Angle", Num(kHalfTurn / (rev2 ? 4 : 3))},
         {"EqualSpacing", Bool(false)}, {"Axis", Text(rev2 ? "" : "Axis1")}, {"SkippedInstances", Text(rev2 ? "1 4" : "")}});
    // An edge is named by the two faces that meet in it. The hub's circle is segment 1, so its
    // side face and its end cap meet in the top rim, which replaces the empty axis name.
    if (rev2)
        holes.references = {Edge(FeatureFaceTag(hub, platform::kTagSegment + 1), FeatureFaceTag(hub, platform::kTagEndCap))};
    WithSketch(model, "Boss", "Knob", Disc(0.05, 0.092, 0.003, 0.01), {{"Depth", Num(0.003)}});
    Add(model, model.features, "CirPattern", "Knobs",
        {{"SeedFeatures", Text("Knob")}, {"SeedFaces", Text("Knob:1")}, {"Count", Long(2)}, {"Angle", Num(kHalfTurn)},
         {"EqualSpacing", Bool(false)}, {"Axis", Text("Axis1")}});
    WithSketch(model, "Boss", "Stud", Disc(0.14, 0.02, 0.002, 0.01), {{"Depth", Num(0.004)}});
    // Revision 1 makes 3 x 2 = 6 studs, and revision 2 makes 4 x 2 less one skipped, 7. Guide runs
    // along x like the plate's front edge, so the first direction keeps its line while its source
    // changes.
    host::FeatureRecord& studs = Add(
        model, model.features, "LPattern", "Studs",
        {{"SeedFeatures", Text("Stud")}, {"Count", Long(rev2 ? 4 : 3)}, {"Spacing", Num(rev2 ? 0.012 : 0.01)},
         {"Direction", Text(rev2 ? "Guide" : "")}, {"TwoDirections", Bool(true)}, {"Count2", Long(2)},
         {"Spacing2", Num(0.02)}, {"Direction2", Text("AxisY")}, {"SkippedInstances", Text(rev2 ? "4" : "")}});
    if (!rev2)
        studs.references = {Edge(FeatureFaceTag(plate, platform::kTagSegment + 1), FeatureFaceTag(plate, platform::kTagEndCap))};
    // A half turn about (0.1, 0.3) sends y to 0.6 - y, so the plate's 0 to 0.1 lands at 0.5 to
    // 0.6, well clear of the original.
    Add(model, model.features, "CirPattern", "Copies",
        {{"SeedBodies", Bool(true)}, {"Count", Long(2)}, {"Angle", Num(kHalfTurn)}, {"EqualSpacing", Bool(false)},
         {"Axis", Text("AxisFar")}});
    return Write(dir, model, "patterns" + std::to_string(revision) + ".crvprt");
}

}  // namespace pattern_parts

std::string WritePatternPart(const TempDir& dir, int revision) { return pattern_parts::PatternPart(dir, revision); }

void PatternReaderTest::SetUp()
{
    SolidReaderTest::SetUp();
    OpenRevisions(WritePatternPart);
}

// Null when either name is not found; otherwise it points into the record itself, not at a copy.
host::ParameterValue* PatternReaderTest::Parameter(host::HostDocument* doc, const char* feature, const char* name)
{
    host::FeatureRecord* f = doc->FindFeatureByName(feature);
    if (!f)
        return nullptr;
    for (auto& [k, v] : f->parameters)
        if (k == name)
            return &v;
    return nullptr;
}

// One pocket, about 2.513e-7 cubic metres. The radius and depth repeat those of Hole in
// PatternPart and must change with them, as Stud's do in the next function.
double PatternReaderTest::HoleVolume() { return pattern_parts::kHalfTurn * 0.004 * 0.004 * 0.005; }
double PatternReaderTest::StudVolume() { return pattern_parts::kHalfTurn * 0.002 * 0.002 * 0.004; }

}  // namespace halvory::test
