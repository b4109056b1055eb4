/*
 * Builds seven families of test parts as in-memory document models and writes each to a file, in
 * revision 1 or 2, so the readers can be tested on a known set of differences. Each part writer
 * appends features in build order, picks the changed values with `rev2`, points later features at
 * faces and edges through tags made from earlier feature ids, and returns the path of the written
 * file. Lengths are in metres and angles in radians. The fixture then opens both revisions in the
 * host and attaches one tool application to them, which its teardown ends before the host goes.
 */
#include "featuremodel/tests/SolidReaderFixture.h"

#include <cmath>
#include <map>

#include "featuremodel/qmsrvServices.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::test {

namespace solid_parts {

using host::DocumentModel;
using host::FeatureRecord;
using host::ParameterValue;
using platform::EntityReference;
using platform::FeatureFaceTag;

constexpr double kPi = 3.14159265358979323846;

// The numeric kinds share one double in the record, so a long or a bool is converted here and the
// kind tells how to read it back.
ParameterValue Num(double v) { return {host::kParamDouble, v, ""}; }
ParameterValue Long(long v) { return {host::kParamLong, double(v), ""}; }
ParameterValue Bool(bool v) { return {host::kParamBool, v ? 1.0 : 0.0, ""}; }
ParameterValue Text(const std::string& v) { return {host::kParamText, 0.0, v}; }

// Fills a record from its type's parameter specs, not from `values`: a name the spec does not list
// is dropped without notice, and an unknown type gets no parameters at all. The returned reference
// points into `list`, so the next Add to the same list can invalidate it. Callers set references
// at once or keep only the id.
FeatureRecord& Add(DocumentModel& model, std::vector<FeatureRecord>& list, const std::string& type,
                   const std::string& name, const std::map<std::string, ParameterValue>& values)
{
    FeatureRecord f;
    f.id = model.NextFeatureId();
    f.typeName = type;
    f.name = name;
    if (const host::FeatureTypeSpec* typeInfo = host::FindFeatureType(type))
        for (const host::ParameterSpec& p : *typeInfo->parameters) {
            // A parameter that is not given still gets an entry, with the kind and default of its
            // spec.
            auto it = values.find(p.name);
            f.parameters.emplace_back(p.name, it != values.end() ? it->second : ParameterValue{p.kind, p.defaultNumber, p.defaultText});
        }
    list.push_back(std::move(f));
    return list.back();
}

platform::SketchSegmentData Line(long id, double x0, double y0, double x1, double y1, bool construction)
{
    return {id, platform::kSegmentLine, {x0, y0, x1, y1}, construction, ""};
}

// A rectangle in the plane z (sketch x and y are the model's).
platform::SketchData Flat(double x0, double y0, double x1, double y1, double z)
{
    platform::SketchData s;
    // The placement holds the sketch's x axis, y axis and normal as three triples, then its origin
    // (0, 0, z), then 1.
    s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
    // The segment numbers matter to callers, which build side face tags from them: 1 is the side
    // at y0, 2 at x1, 3 at y1 and 4 at x0.
    s.segments = {Line(1, x0, y0, x1, y0), Line(2, x1, y0, x1, y1), Line(3, x1, y1, x0, y1), Line(4, x0, y1, x0, y0)};
    return s;
}

// A rectangle u0..u1 by v0..v1 in the upright plane y (sketch x the model's x, sketch y the
// model's z), with the construction line u = axis as segment 5 when asked.
platform::SketchData Upright(double u0, double v0, double u1, double v1, double y, double axis, bool withAxis)
{
    platform::SketchData s;
    // Sketch y becomes model z and the normal is (0, -1, 0), which keeps the axes right-handed. A
    // sketch point (u, v) lands at (u, y, v).
    s.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, y, 0, 1};
    s.segments = {Line(1, u0, v0, u1, v0), Line(2, u1, v0, u1, v1), Line(3, u1, v1, u0, v1), Line(4, u0, v1, u0, v0)};
    if (withAxis)
        s.segments.push_back(Line(5, axis, v0, axis, v1, true));
    return s;
}

// The sketch goes into the sub-features of the record just added, not into the model's own list,
// so `model.features.back()` is still the parent when it is returned.
FeatureRecord& WithSketch(DocumentModel& model, const std::string& type, const std::string& name,
                          const platform::SketchData& sketch, const std::map<std::string, ParameterValue>& values)
{
    Add(model, model.features, type, name, values);
    FeatureRecord& s = Add(model, model.features.back().subFeatures, "ProfileFeature", "Sketch of " + name);
    s.sketch = sketch;
    return model.features.back();
}

// An edge is named by the tags of the two faces that meet in it, a face by its own tag. The
// leading number tells the kinds apart: 1 for an edge, 2 for a face, and 3 for the corner used in
// ChamferPart.
EntityReference Edge(std::uint64_t a, std::uint64_t b) { return {1, {a, b}, 0}; }
EntityReference Face(std::uint64_t a) { return {2, {a}, 0}; }

// A failed write is reported through EXPECT, because ASSERT cannot be used in a function that
// returns a value. The path is returned even then.
std::string Write(const TempDir& dir, DocumentModel& model, const std::string& file)
{
    const std::string path = dir.File(file);
    host::FileResult written = host::WriteDocumentFile(path, model);
    EXPECT_TRUE(written.ok) << written.message;
    return path;
}

std::string RevolvePart(const TempDir& dir, int revision)
{
    // Any revision other than 2 builds the first form, while the file name carries the number as
    // given.
    const bool rev2 = revision == 2;
    DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
    WithSketch(model, "Boss", "Block", Flat(0, 0, 0.08, 0.06, 0), {{"Depth", Num(0.02)}});
    // The profile runs from x 40 to 50 mm and its axis is x = 40 mm, along its own left side, so
    // it sweeps a solid disc without a hole. It stands on the block's top at z = 20 mm.
    WithSketch(model, "Revolution", "Turned", Upright(0.04, 0.02, 0.05, 0.03, 0.03, 0.04, true),
               {{"Angle", Num(rev2 ? 1.5 * kPi : 2 * kPi)}, {"Axis", Text("Line5")}});
    if (rev2)
        Add(model, model.features, "RefAxis", "Axis1", {{"Origin", Text("0.015 0.03 0")}, {"Direction", Text("0 0 1")}});
    // With the axis at x = 15 mm and the profile from 20 to 25 mm, the ring has radii of 5 and 10
    // mm and cuts from z = 15 mm up to the top at 20 mm. Revision 2 leaves the construction line
    // out of the sketch, so "Line5" would name nothing there.
    WithSketch(model, "RevCut", "Groove", Upright(0.02, 0.015, 0.025, 0.02, 0.03, 0.015, !rev2),
               {{"Axis", Text(rev2 ? "Axis1" : "Line5")}});
    // The two walls add up to 3 mm in both revisions (1 + 2 and 1.5 + 1.5), so only their split
    // changes.
    WithSketch(model, "RevolutionThin", "Sleeve", Upright(0.065, 0.021, 0.07, 0.03, 0.015, 0.06, true),
               {{"Axis", Text("Line5")}, {"ThinType", Long(3)}, {"Thickness", Num(rev2 ? 0.0015 : 0.001)},
                {"Thickness2", Num(rev2 ? 0.0015 : 0.002)}});
    // The revision in the file name keeps both files apart in one directory.
    return Write(dir, model, "revolve" + std::to_string(revision) + ".crvprt");
}

std::string ChamferPart(const TempDir& dir, int revision)
{
    const bool rev2 = revision == 2;
    DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
    FeatureRecord& block = WithSketch(model, "Boss", "Block", Flat(0, 0, 0.08, 0.06, 0), {{"Depth", Num(0.02)}});
    // The id is copied because the Add calls below can move the records and leave `block`
    // dangling.
    const long id = block.id;
    // Gives the tag of the side face swept from segment k of the block's sketch.
    auto side = [id](int k) { return FeatureFaceTag(id, platform::kTagSegment + std::uint32_t(k)); };
    const std::uint64_t top = FeatureFaceTag(id, platform::kTagEndCap);
    // The upright edge between sides 1 and 2 stands at x = 80, y = 0 mm. Only the angle changes,
    // from pi/4 to pi/6.
    FeatureRecord& slant = Add(model, model.features, "Chamfer", "Slant",
                               {{"ChamferType", Long(1)}, {"Distance", Num(0.001)}, {"Angle", Num(rev2 ? kPi / 6 : kPi / 4)}});
    slant.references = {Edge(side(1), side(2))};
    // The equal flag has to be cleared together with the change of the second distance: revision 1
    // has 1 and 1 mm with the flag on, revision 2 has 1 and 2 mm with it off.
    FeatureRecord& even = Add(model, model.features, "Chamfer", "Even",
                              {{"ChamferType", Long(2)}, {"Distance", Num(0.001)}, {"Distance2", Num(rev2 ? 0.002 : 0.001)},
                               {"EqualDistance", Bool(!rev2)}});
    even.references = {Edge(side(2), side(3))};
    FeatureRecord& corner = Add(model, model.features, "Chamfer", "Corner",
                                {{"ChamferType", Long(3)}, {"VertexDistance", Num(0.002)}, {"VertexDistance2", Num(0.003)},
                                 {"VertexDistance3", Num(rev2 ? 0.005 : 0.004)}});
    // A corner needs three faces. Sides 3 and 4 and the end cap meet at x = 0, y = 60, z = 20 mm.
    corner.references = {{3, {side(3), side(4), top}, 0}};
    FeatureRecord& single = Add(model, model.features, "Chamfer", "Single",
                                {{"ChamferType", Long(18)}, {"Distance", Num(rev2 ? 0.002 : 0.0015)}});
    single.references = {Edge(side(1), top)};
    return Write(dir, model, "chamfer" + std::to_string(revision) + ".crvprt");
}

std::string DraftPart(const TempDir& dir, int revision)
{
    const bool rev2 = revision == 2;
    DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
    // Lower and Upper have the same outline, so side k of one meets side k of the other along an
    // edge at z = 20 mm. Those shared edges are the parting lines used below. Only the ids are
    // kept, since the records can move.
    const long lower = WithSketch(model, "Boss", "Lower", Flat(0, 0, 0.08, 0.06, 0), {{"Depth", Num(0.02)}}).id;
    const long upper = WithSketch(model, "Boss", "Upper", Flat(0, 0, 0.08, 0.06, 0.02), {{"Depth", Num(0.01)}}).id;
    const long tower = WithSketch(model, "Boss", "Tower", Flat(0.01, 0.01, 0.03, 0.03, 0.03), {{"Depth", Num(0.01)}}).id;
    auto side = [](long id, int k) { return FeatureFaceTag(id, platform::kTagSegment + std::uint32_t(k)); };
    // FaceCount counts the drafted faces without the neutral face, so the reference list is one
    // longer: 2 entries in revision 1 and 3 in revision 2. Change the count and the list together.
    FeatureRecord& taper = Add(model, model.features, "Draft", "Taper",
                               {{"Angle", Num((rev2 ? 5.0 : 3.0) * kPi / 180)}, {"DraftType", Long(0)},
                                {"FaceCount", Long(rev2 ? 2 : 1)}});
    // The neutral face comes first and the drafted faces follow it.
    taper.references = {Face(FeatureFaceTag(tower, platform::kTagEndCap)), Face(side(tower, 1))};
    if (rev2)
        taper.references.push_back(Face(side(tower, 2)));
    FeatureRecord& parting = Add(model, model.features, "Draft", "Parting",
                                 {{"Angle", Num(0.05)}, {"DraftType", Long(1)}, {"OtherFaces", Bool(false)}});
    // The upper block's top leads the list and the parting edges follow. The edge on side 2 stays,
    // while the other moves from side 1 to side 3, so the number of references does not change.
    parting.references = {Face(FeatureFaceTag(upper, platform::kTagEndCap)), Edge(side(lower, 2), side(upper, 2)),
                          rev2 ? Edge(side(lower, 3), side(upper, 3)) : Edge(side(lower, 1), side(upper, 1))};
    return Write(dir, model, "draft" + std::to_string(revision) + ".crvprt");
}

// A sketch on the plane z holding one point: where a hole is placed.
platform::SketchData HolePoint(double x, double y, double z)
{
    platform::SketchData s;
    s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
    s.points = {{1, x, y}};
    return s;
}

std::string HolePlate(const TempDir& dir, int revision)
{
    const bool rev2 = revision == 2;
    DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
    const long plate = WithSketch(model, "Boss", "Plate", Flat(0, 0, 0.1, 0.06, 0), {{"Depth", Num(0.02)}}).id;
    const double top = 0.02;
    // The drill point angle of 118 degrees, about 2.06 radians.
    const double drill = 118.0 * kPi / 180;
    WithSketch(model, "HoleWzd", "Plain", HolePoint(0.01, 0.01, top),
               {{"HoleType", Long(0)}, {"Diameter", Num(rev2 ? 0.0065 : 0.006)}, {"Depth", Num(0.01)}});
    WithSketch(model, "HoleWzd", "Bored", HolePoint(0.03, 0.01, top),
               {{"HoleType", Long(10)}, {"HoleDiameter", Num(0.005)}, {"HoleDepth", Num(0.012)},
                {"CounterboreDiameter", Num(0.009)}, {"CounterboreDepth", Num(rev2 ? 0.005 : 0.004)},
                {"DrillAngle", Num(drill)}, {"Standard", Text("ISO")}, {"FastenerType", Text("Socket head cap screw")},
                {"Size", Text("M5")}});
    // The two types take the hole size under different names, ThruHoleDiameter and ThruHoleDepth
    // against HoleDiameter and HoleDepth. The values stay at 4 and 10 mm, so a change of type is
    // not mixed with a change of size.
    if (rev2)
        WithSketch(model, "HoleWzd", "Sunk", HolePoint(0.05, 0.01, top),
                   {{"HoleType", Long(29)}, {"ThruHoleDiameter", Num(0.004)}, {"ThruHoleDepth", Num(0.01)},
                    {"CountersinkDiameter", Num(0.008)}, {"CountersinkAngle", Num(kPi / 2)}, {"CountersinkChoice", Long(1)},
                    {"Standard", Text("ISO")}, {"FastenerType", Text("Flat head screw")}, {"Size", Text("M4")}});
    else
        WithSketch(model, "HoleWzd", "Sunk", HolePoint(0.05, 0.01, top),
                   {{"HoleType", Long(24)}, {"HoleDiameter", Num(0.004)}, {"HoleDepth", Num(0.01)},
                    {"CountersinkDiameter", Num(0.008)}, {"CountersinkAngle", Num(kPi / 2)}, {"DrillAngle", Num(drill)},
                    {"Standard", Text("ISO")}, {"FastenerType", Text("Flat head screw")}, {"Size", Text("M4")}});
    // The thread depth grows from 8 to 10 mm but stays within the 12 mm drilled depth.
    WithSketch(model, "HoleWzd", "Tapped", HolePoint(0.07, 0.01, top),
               {{"HoleType", Long(rev2 ? 48 : 33)}, {"ThruTapDrillDiameter", Num(0.0042)}, {"ThruTapDrillDepth", Num(0.012)},
                {"ThreadDiameter", Num(0.005)}, {"ThreadDepth", Num(rev2 ? 0.01 : 0.008)}, {"TapChoice", Long(1)},
                {"Standard", Text("ISO")}, {"FastenerType", Text("Tapped hole")}, {"Size", Text("M5")}});
    // The 4.2 mm diameter is kept but moves from MinorDiameter to Diameter, and the major diameter
    // is given in revision 1 only.
    if (rev2)
        WithSketch(model, "HoleWzd", "Drilled", HolePoint(0.09, 0.01, top),
                   {{"HoleType", Long(5)}, {"Diameter", Num(0.0042)}, {"Depth", Num(0.01)}, {"DrillAngle", Num(drill)}});
    else
        WithSketch(model, "HoleWzd", "Drilled", HolePoint(0.09, 0.01, top),
                   {{"HoleType", Long(1)}, {"MinorDiameter", Num(0.0042)}, {"Depth", Num(0.01)}, {"MajorDiameter", Num(0.005)}});
    // Simple holes. Blind's offset end is measured from the plate's bottom.
    FeatureRecord& blind = WithSketch(model, "SketchHole", "Blind", HolePoint(0.02, 0.04, top),
                                      {{"Diameter", Num(0.005)}, {"Depth", Num(rev2 ? 0.005 : 0.008)},
                                       {"EndCondition", Long(rev2 ? 5 : 0)}});
    // In revision 2 the 5 mm is an offset from this face, so the hole goes 20 - 5 = 15 mm deep,
    // against 8 mm in revision 1.
    blind.references = {Face(FeatureFaceTag(plate, platform::kTagStartCap))};
    // The flag and the angle change together: off with 0 in revision 1, on with 2 degrees in
    // revision 2.
    WithSketch(model, "SketchHole", "Drafted", HolePoint(0.05, 0.04, top),
               {{"Diameter", Num(0.006)}, {"Depth", Num(0.008)}, {"Draft", Bool(rev2)},
                {"DraftAngle", Num(rev2 ? 2.0 * kPi / 180 : 0.0)}});
    // The parameters are the same in both revisions. The move from x = 80 to 82 mm exists only in
    // the sketch point.
    WithSketch(model, "SketchHole", "Moved", HolePoint(rev2 ? 0.082 : 0.08, 0.04, top),
               {{"Diameter", Num(0.005)}, {"Depth", Num(0.008)}});
    return Write(dir, model, "holes" + std::to_string(revision) + ".crvprt");
}

std::string FilletPart(const TempDir& dir, int revision)
{
    const bool rev2 = revision == 2;
    DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
    const long block = WithSketch(model, "Boss", "Block", Flat(0, 0, 0.08, 0.06, 0), {{"Depth", Num(0.02)}}).id;
    const long tower = WithSketch(model, "Boss", "Tower", Flat(0.01, 0.01, 0.05, 0.05, 0.02), {{"Depth", Num(0.02)}}).id;
    auto side = [](long id, int k) { return FeatureFaceTag(id, platform::kTagSegment + std::uint32_t(k)); };
    // The references are set in the same statement, so no record reference outlives the next Add.
    Add(model, model.features, "Fillet", "Round", {{"Radius", Num(rev2 ? 0.004 : 0.003)}}).references = {
        Edge(side(block, 1), side(block, 2))};
    // ItemRadii holds one radius per referenced edge, separated by spaces. Its length has to match
    // the list below: three radii for three edges, or two for two.
    FeatureRecord& multi = Add(model, model.features, "Fillet", "Multi",
                               {{"Radius", Num(0.001)}, {"MultipleRadius", Bool(true)},
                                {"ItemRadii", Text(rev2 ? "0.001 0.002" : "0.001 0.002 0.003")}});
    multi.references = {Edge(side(tower, 4), side(tower, 1)), Edge(side(tower, 1), side(tower, 2))};
    if (!rev2)
        multi.references.push_back(Edge(side(tower, 2), side(tower, 3)));
    // Both forms round the same corner of the tower, where sides 3 and 4 meet. Revision 1 names
    // the edge, and revision 2 names the two faces with one of them in the first set.
    FeatureRecord& face = Add(model, model.features, "Fillet", "Face",
                              {{"Radius", Num(0.002)}, {"FilletType", Long(rev2 ? 2 : 0)},
                               {"FirstFaceSetCount", Long(rev2 ? 1 : 0)}});
    if (rev2)
        face.references = {Face(side(tower, 3)), Face(side(tower, 4))};
    else
        face.references = {Edge(side(tower, 3), side(tower, 4))};
    // This edge, between sides 3 and 4 of the block, is opposite the one Round uses, so the two
    // fillets do not touch.
    Add(model, model.features, "VarFillet", "Var", {{"StartRadius", Num(0.002)}, {"EndRadius", Num(rev2 ? 0.006 : 0.005)}})
        .references = {Edge(side(block, 3), side(block, 4))};
    return Write(dir, model, "fillet" + std::to_string(revision) + ".crvprt");
}

std::string DomePart(const TempDir& dir, int revision)
{
    const bool rev2 = revision == 2;
    DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
    const long block = WithSketch(model, "Boss", "Block", Flat(0, 0, 0.08, 0.06, 0), {{"Depth", Num(0.01)}}).id;
    std::vector<long> posts;
    for (int i = 0; i < 4; ++i) {
        platform::SketchData circle;
        circle.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.01, 1};
        // The posts stand at x = 12, 30, 48 and 66 mm. With a radius of 5 mm this leaves 8 mm
        // between neighbours.
        const double x = 0.012 + 0.018 * i;
        // The points are centre, start and end. Start and end coincide 5 mm from the centre, which
        // makes the arc a full circle.
        circle.segments = {{1, platform::kSegmentArc, {x, 0.03, x + 0.005, 0.03, x + 0.005, 0.03}, false, ""}};
        posts.push_back(WithSketch(model, "Boss", "Post" + std::to_string(i + 1), circle, {{"Depth", Num(0.01)}}).id);
    }
    // The index counts from 0, so top(0) is the end cap of "Post1".
    auto top = [&](int i) { return Face(FeatureFaceTag(posts[size_t(i)], platform::kTagEndCap)); };
    FeatureRecord& cap = Add(model, model.features, "Dome", "Cap", {{"Height", Num(rev2 ? 0.006 : 0.005)}});
    cap.references = {top(0)};
    // Revision 2 adds an edge after the face, so the list mixes both kinds of reference.
    if (rev2)
        cap.references.push_back(Edge(FeatureFaceTag(block, platform::kTagSegment + 1), FeatureFaceTag(block, platform::kTagSegment + 2)));
    FeatureRecord& caps = Add(model, model.features, "Dome", "Caps", {{"Height", Num(0.004)}});
    caps.references = {top(1), top(2)};
    if (rev2)
        caps.references.push_back(top(3));
    return Write(dir, model, "dome" + std::to_string(revision) + ".crvprt");
}

std::string RibPart(const TempDir& dir, int revision)
{
    const bool rev2 = revision == 2;
    DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
    WithSketch(model, "Boss", "Floor", Flat(0, 0, 0.06, 0.04, 0), {{"Depth", Num(0.005)}});
    // The wall starts on the floor's top at z = 5 mm, so its 40 mm of depth bring it to 45 mm.
    WithSketch(model, "Boss", "Wall", Flat(0, 0, 0.005, 0.04, 0.005), {{"Depth", Num(0.04)}});
    // The line runs in the upright plane y = 20 mm from the wall to the floor.
    platform::SketchData line = Upright(0, 0, 0, 0, 0.02, 0, false);
    // Upright is called only for its placement, and its zero-sized rectangle is replaced here. The
    // line falls at 45 degrees from the wall's inner face (x = 5, z = 35 mm) to the floor's top (x
    // = 35, z = 5 mm).
    line.segments = {Line(1, 0.005, 0.035, 0.035, 0.005)};
    WithSketch(model, "Rib", "Gusset", line,
               {{"Thickness", Num(rev2 ? 0.004 : 0.003)}, {"BothSides", Bool(true)}, {"SecondSide", Bool(true)},
                {"Draft", Bool(true)}, {"DraftAngle", Num((rev2 ? 3.0 : 2.0) * kPi / 180)}});
    return Write(dir, model, "rib" + std::to_string(revision) + ".crvprt");
}

}  // namespace solid_parts

// These wrappers have the signature OpenRevisions takes, so a test can pass any of them as a
// function pointer.
std::string WriteRevolvePart(const TempDir& dir, int revision) { return solid_parts::RevolvePart(dir, revision); }
std::string WriteChamferPart(const TempDir& dir, int revision) { return solid_parts::ChamferPart(dir, revision); }
std::string WriteDraftPart(const TempDir& dir, int revision) { return solid_parts::DraftPart(dir, revision); }
std::string WriteHolePlate(const TempDir& dir, int revision) { return solid_parts::HolePlate(dir, revision); }
std::string WriteFilletPart(const TempDir& dir, int revision) { return solid_parts::FilletPart(dir, revision); }
std::string WriteDomePart(const TempDir& dir, int revision) { return solid_parts::DomePart(dir, revision); }
std::string WriteRibPart(const TempDir& dir, int revision) { return solid_parts::RibPart(dir, revision); }

// The tool is not made here but on the first OpenRevisions, so a test that opens nothing runs
// without one.
void SolidReaderTest::SetUp()
{
    HostTest::SetUp();
}

// Both files are written and opened before the tool is told of open documents. A failed ASSERT
// leaves only this function, and the calling test goes on.
void SolidReaderTest::OpenRevisions(std::string (*writer)(const TempDir&, int))
{
    m_rev1 = Open(writer(m_dir, 1));
    m_rev2 = Open(writer(m_dir, 2));
    ASSERT_TRUE(m_rev1 && m_rev2);
    // A second call in the same test keeps the existing tool and only adds the newly opened
    // documents.
    if (!m_tool) {
        m_tool = new ReaderApp();
        ASSERT_TRUE(m_tool->Init(m_app.Get()));
        // The global is set only after Init has succeeded.
        g_pSRVApp = m_tool;
    }
    m_tool->AddOpenDocs();
}

void SolidReaderTest::TearDown()
{
    // The order matters: the held feature pointers go first, then the global and the tool, and the
    // host they depend on last.
    m_held.clear();
    g_pSRVApp = nullptr;
    // The tool is null when the test never called OpenRevisions.
    if (m_tool)
        m_tool->Terminate();
    m_tool = nullptr;
    HostTest::TearDown();
}

// The texts keep the order of the list, so a test can compare the whole vector at once.
std::vector<std::string> RecordTexts(RecordList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Size(); ++i)
        out.push_back(Describe(list.At(i)));
    return out;
}

}  // namespace halvory::test
