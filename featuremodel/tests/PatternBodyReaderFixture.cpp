/*
 * Builds two test parts as host feature records and writes each revision to a file of its own. One
 * part is made of sketched features that patterns, mirrors and a scale work on; the other carries
 * ready-made bodies stored as shape text. Set-up opens only the first part, and the static helpers
 * reach into its records or work out its expected volume. Lengths are in metres.
 */
#include "featuremodel/tests/PatternBodyReaderFixture.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <gp_Ax2.hxx>

#include <map>
#include <sstream>

#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::test {

// The part writers' helpers (SolidReaderFixture.cpp).
namespace solid_parts {
platform::SketchData Flat(double x0, double y0, double x1, double y1, double z);
platform::EntityReference Face(std::uint64_t a);
}  // namespace solid_parts

namespace marked_parts {

using namespace solid_parts;
using platform::FeatureFaceTag;

constexpr double kPi = 3.14159265358979323846;

// The arc holds centre, start and end; with start and end both at (cx + r, cy) it closes into a
// full circle.
platform::SketchData Disc(double cx, double cy, double r, double z)
{
    platform::SketchData s;
    s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
    s.segments = {{1, platform::kSegmentArc, {cx, cy, cx + r, cy, cx + r, cy}, false, ""}};
    return s;
}

// Ids count up from 1 in list order, so the order of `at` decides which point is the first.
platform::SketchData Points(const std::vector<std::pair<double, double>>& at, double z)
{
    platform::SketchData s;
    s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
    long id = 1;
    for (const auto& [x, y] : at)
        s.points.push_back({id++, x, y});
    return s;
}

std::string MarkedPart(const TempDir& dir, int revision)
{
    const bool rev2 = revision == 2;
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
    const long plate = WithSketch(model, "Boss", "Plate", Flat(0, 0, 0.1, 0.06, 0), {{"Depth", Num(0.01)}}).id;
    WithSketch(model, "Boss", "Peg", Disc(0.01, 0.01, 0.003, 0.01), {{"Depth", Num(0.005)}});
    WithSketch(model, "Cut", "Pin", Disc(0.09, 0.05, 0.002, 0.006), {{"Depth", Num(0.004)}});
    Add(model, model.features, "ProfileFeature", "Spots").sketch = Points({{0.01, 0.01}, {0.03, 0.01}, {0.05, 0.01}}, 0.01);
    // Spots stays in revision 2; only the sketch that Grid names changes. Both lists begin at
    // Peg's centre, so offsets from the centroid or from the first point agree in the sketch
    // plane: (0.03, 0.03) lies 0.02 away along x and y.
    if (rev2)
        Add(model, model.features, "ProfileFeature", "Spots2").sketch =
            Points({{0.01, 0.01}, {0.03, 0.03}, {0.05, 0.03}, {0.07, 0.01}}, 0.01);
    Add(model, model.features, "SketchPattern", "Grid",
        {{"SeedFeatures", Text("Peg")}, {"Sketch", Text(rev2 ? "Spots2" : "Spots")}, {"UseCentroid", Bool(!rev2)}});
    Add(model, model.features, "TablePattern", "Table",
        {{"SeedFeatures", Text("Pin")}, {"ReferencePoint", Text("0.09 0.05 0.01")},
         {"Points", Text(rev2 ? "0.09 0.03 0.01 0.07 0.05 0.01 0.07 0.03 0.01" : "0.09 0.03 0.01 0.07 0.05 0.01")}});
    Add(model, model.features, "RefPlane", "MidPlane", {{"Origin", Text("0.05 0 0")}, {"Normal", Text("1 0 0")}});
    Add(model, model.features, "RefPlane", "RightPlane", {{"Origin", Text("0.1 0 0")}, {"Normal", Text("1 0 0")}});
    host::FeatureRecord& mirrored = Add(model, model.features, "MirrorPattern", "Mirrored",
                                        {{"SeedFeatures", Text("Peg")}, {"MirrorPlane", Text(rev2 ? "" : "MidPlane")}});
    // The plane name is empty in this revision, so the picked end cap stands in for it. Mirrored
    // about the top at 0.01, Peg's span 0.01 to 0.015 becomes 0.005 to 0.01, inside the plate,
    // where it adds no volume.
    if (rev2)
        mirrored.references = {Face(FeatureFaceTag(plate, platform::kTagEndCap))};
    Add(model, model.features, "MirrorSolid", "Doubled", {{"MirrorPlane", Text("RightPlane")}});
    Add(model, model.features, "CoordSys", "Frame", {{"Origin", Text(rev2 ? "0.01 0 0" : "0 0 0")}});
    // A uniform factor multiplies volumes by its cube: 8 in revision 1, 27 in revision 2.
    Add(model, model.features, "Scale", "Grown",
        {{"ScaleType", Long(1)}, {"Uniform", Bool(true)}, {"Factor", Num(rev2 ? 3.0 : 2.0)}});
    return Write(dir, model, "marked" + std::to_string(revision) + ".crvprt");
}

// A body record of a shape whose faces all carry the tag.
host::BodyRecord BodyOf(const TopoDS_Shape& shape, const std::string& name, std::uint64_t tag)
{
    host::BodyRecord b;
    b.name = name;
    std::ostringstream text;
    BRepTools::Write(shape, text);
    b.brep = text.str();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    // The map holds each distinct face once, so this gives one tag per face: 6 for the plain box,
    // 7 with the hole's wall.
    b.faceTags.assign(size_t(faces.Extent()), tag);
    return b;
}

std::string BodyPart(const TempDir& dir, int revision)
{
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
    host::FeatureRecord& base = Add(model, model.features, "BaseBody", "Base", {{"BodyIndex", Long(0)}});
    host::FeatureRecord& block = Add(model, model.features, "Imported", "Block", {{"BodyIndex", Long(1)}});
    Add(model, model.features, "Stock", "Stocky");
    Add(model, model.features, "MirrorStock", "Flipped");
    const std::uint64_t baseTag = FeatureFaceTag(base.id, 1);
    const std::uint64_t blockTag = FeatureFaceTag(block.id, 1);
    base.bodyIndex = 0;
    base.faceTags = {baseTag};
    block.bodyIndex = 1;
    block.faceTags = {blockTag};
    TopoDS_Shape blockShape = BRepPrimAPI_MakeBox(gp_Pnt(0.1, 0, 0), 0.02, 0.02, 0.02).Shape();
    // The cylinder spans z -0.01 to 0.03 against the block's 0 to 0.02, which keeps its caps off
    // the block's faces and takes the hole right through.
    if (revision == 2)
        blockShape = BRepAlgoAPI_Cut(blockShape,
                                     BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.11, 0.01, -0.01), gp::DZ()), 0.004, 0.04).Shape())
                         .Shape();
    // The order must match the body indices 0 and 1 set on the two features above.
    model.bodies = {BodyOf(BRepPrimAPI_MakeBox(0.04, 0.03, 0.02).Shape(), "Base", baseTag),
                    BodyOf(blockShape, "Block", blockTag)};
    return Write(dir, model, "bodies" + std::to_string(revision) + ".crvprt");
}

}  // namespace marked_parts

std::string WriteMarkedPart(const TempDir& dir, int revision) { return marked_parts::MarkedPart(dir, revision); }
std::string WriteBodyPart(const TempDir& dir, int revision) { return marked_parts::BodyPart(dir, revision); }

void PatternBodyReaderTest::SetUp()
{
    SolidReaderTest::SetUp();
    OpenRevisions(WriteMarkedPart);
}

host::FeatureRecord* PatternBodyReaderTest::Record(host::HostDocument* doc, const char* feature)
{
    return doc->FindFeatureByName(feature);
}

// Null when the feature or the parameter is missing. The loop binds by reference, so the pointer
// leads to the stored value and a write through it changes the record.
host::ParameterValue* PatternBodyReaderTest::Parameter(host::HostDocument* doc, const char* feature, const char* name)
{
    host::FeatureRecord* f = doc->FindFeatureByName(feature);
    if (!f)
        return nullptr;
    for (auto& [k, v] : f->parameters)
        if (k == name)
            return &v;
    return nullptr;
}

// Counts include the seeds, and pegs or pins that coincide must be counted once. With 4 pegs and 3
// pins: 6e-5 + 4 x 1.414e-7 - 3 x 5.027e-8, about 6.041e-5 cubic metres.
double PatternBodyReaderTest::MarkedVolume(int pegs, int pins)
{
    const double kPi = marked_parts::kPi;
    return 0.1 * 0.06 * 0.01 + pegs * kPi * 0.003 * 0.003 * 0.005 - pins * kPi * 0.002 * 0.002 * 0.004;
}

}  // namespace halvory::test
