/*
 * Writes part files through the host's document model, opens two revisions of one part and sets a
 * tool application over them. The writers add features one by one, branching on the revision, and
 * hand back the path of the written file. SetUp opens both documents before the tool collects the
 * open ones, and publishes the tool in g_pSRVApp last; TearDown withdraws that pointer before it
 * ends the tool. WriteStartPart is not part of SetUp, so a test that needs those parts has to
 * write and open them itself.
 */
#include "featuremodel/tests/FeatureReaderFixture.h"

#include "featuremodel/qmsrvServices.h"
#include "featuremodel/tests/SolidReaderFixture.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"

namespace halvory::test {

namespace {

using host::DocumentModel;
using host::FeatureRecord;
using host::ParameterValue;

// The value, sketch and feature builders the part writers share.
using solid_parts::Add;
using solid_parts::Bool;
using solid_parts::Flat;
using solid_parts::Line;
using solid_parts::Long;
using solid_parts::Num;
using solid_parts::WithSketch;

platform::SketchData Circle(double cx, double cy, double r, double z)
{
    platform::SketchData s;
    // The first nine numbers are the identity rotation and the next three the shift, which lifts
    // the sketch to height z.
    s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
    // Centre, start and end: the last two are the same point (cx + r, cy), so the arc closes to a
    // full circle.
    s.segments = {{1, platform::kSegmentArc, {cx, cy, cx + r, cy, cx + r, cy}, false, ""}};
    return s;
}

}  // namespace

std::string FeatureReaderTest::WritePart(const TempDir& dir, int revision, const std::string& file)
{
    const bool rev2 = revision == 2;
    DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
    host::ConfigurationRecord plain;
    plain.name = "Plain";
    model.configurations.push_back(plain);
    model.preferences.integers[185] = 0x0000FF;
    for (int i = 0; i < 6; ++i)
        model.preferences.doubles[73 + i] = 0.1 * (i + 1);

    // Lengths are in metres: 0.02 is a depth of 20 mm.
    WithSketch(model, "Boss", "Base", Flat(0, 0, 0.08, 0.06, 0), {{"Depth", Num(rev2 ? 0.025 : 0.02)}});
    WithSketch(model, "Cut", "Pocket", Circle(0.02, 0.02, 0.005, 0),
            {{"Depth", Num(0.005)}, {"EndCondition", Long(rev2 ? 1 : 0)}});
    WithSketch(model, "Boss", "Tapered", Flat(0.05, 0.04, 0.07, 0.055, 0.02),
            {{"Depth", Num(0.01)}, {"Draft", Bool(rev2)}, {"DraftAngle", Num(rev2 ? 0.05 : 0.0)}});
    WithSketch(model, "Boss", "Mid", Circle(0.065, 0.015, 0.006, 0.02),
            {{"Depth", Num(0.01)}, {"EndCondition", Long(rev2 ? 6 : 0)}});
    WithSketch(model, "BossThin", "Wall", Flat(0.015, 0.04, 0.025, 0.05, 0.02),
            {{"Depth", Num(0.008)}, {"Thickness", Num(0.001)}, {"ThinType", Long(rev2 ? 3 : 0)},
             {"Thickness2", Num(rev2 ? 0.0005 : 0.0)}});
    FeatureRecord& post = WithSketch(model, "Boss", rev2 ? "POST" : "Post", Flat(0.035, 0.005, 0.045, 0.015, 0.02),
                                  {{"Depth", Num(0.004)}});
    // The record is changed through the returned reference before the next feature is added, so
    // nothing depends on the reference staying valid after the model grows.
    if (rev2) {
        post.display = std::array<double, 9>{1.0, 0.5, 0.0, 0.3, 0.4, 0.5, 0.6, 0.7, 0.0};
        post.textures[""] = {"wood", "wood.png", 2.0, 90.0, true};
    }
    FeatureRecord& rim = WithSketch(model, "Boss", "Rim", Circle(0.04, 0.045, 0.004, 0.02), {{"Depth", Num(0.003)}});
    if (rev2)
        rim.SetSuppressedIn("Plain", true);
    WithSketch(model, "Boss", "Island", Flat(0.1, 0, 0.12, 0.02, 0), {{"Depth", Num(0.01)}});
    // The slot runs from x = 0.07 to 0.11, while Base ends at 0.08 and Island starts at 0.1, so it
    // meets both bodies. The scope flag and the body count change together.
    WithSketch(model, "Cut", "Slot", Flat(0.07, 0.005, 0.11, 0.01, 0),
            {{"Depth", Num(0.002)}, {"ScopeFlag", Bool(!rev2)}, {"ScopeBodyCount", Long(rev2 ? 0 : 1)}});

    const std::string path = dir.File(file);
    host::FileResult written = host::WriteDocumentFile(path, model);
    EXPECT_TRUE(written.ok) << written.message;
    return path;
}

std::string FeatureReaderTest::WriteStartPart(const TempDir& dir, int revision)
{
    const bool rev2 = revision == 2;
    DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
    // The id is copied out as a number, since the face tags below are built from it while more
    // features are added.
    const long base = WithSketch(model, "Boss", "Base", Flat(0, 0, 0.08, 0.06, 0), {{"Depth", Num(0.02)}}).id;
    auto tag = [&](std::uint32_t face) { return platform::FeatureFaceTag(base, face); };
    const std::uint64_t top = tag(platform::kTagEndCap), bottom = tag(platform::kTagStartCap);
    const std::uint64_t front = tag(platform::kTagSegment + 1), right = tag(platform::kTagSegment + 2),
                        back = tag(platform::kTagSegment + 3), left = tag(platform::kTagSegment + 4);
    // A reference names its entity by the faces that meet there: kind 3 is a corner of three
    // faces, kind 1 an edge between two, kind 2 a single face.
    const platform::EntityReference lowFrontLeft{3, {bottom, front, left}, 0}, topFrontRight{3, {top, front, right}, 0},
        topBackLeft{3, {top, back, left}, 0}, frontRight{1, {front, right}, 0}, backLeft{1, {back, left}, 0};
    FeatureRecord& riser = WithSketch(model, "Boss", "Riser", Flat(0.01, 0.01, 0.02, 0.02, 0),
                                   {{"Depth", Num(0.005)}, {"StartCondition", Long(1)}});
    riser.references = {{2, {rev2 ? bottom : top}, 0}};
    // DirectionReferences tells how many leading references give the direction; the one after them
    // is the start. Lean lists two corners, then the top face, in revision 1, and one edge, then
    // the top face, in revision 2. The order in the list therefore matters.
    FeatureRecord& lean = WithSketch(model, "Boss", "Lean", Flat(0.05, 0.02, 0.06, 0.03, 0),
                                  {{"Depth", Num(0.005)}, {"StartCondition", Long(1)},
                                   {"DirectionReferences", Long(rev2 ? 1 : 2)}});
    lean.references = rev2 ? std::vector<platform::EntityReference>{frontRight, {2, {top}, 0}}
                           : std::vector<platform::EntityReference>{lowFrontLeft, topFrontRight, {2, {top}, 0}};
    FeatureRecord& post = WithSketch(model, "Boss", "Post", Flat(0.03, 0.04, 0.035, 0.045, 0),
                                  {{"Depth", Num(0.004)}, {"StartCondition", Long(2)}, {"DirectionReferences", Long(1)}});
    post.references = {rev2 ? backLeft : frontRight, topBackLeft};
    const std::string path = dir.File("start" + std::to_string(revision) + ".crvprt");
    host::FileResult written = host::WriteDocumentFile(path, model);
    EXPECT_TRUE(written.ok) << written.message;
    return path;
}

void FeatureReaderTest::SetUp()
{
    HostTest::SetUp();
    m_rev1 = Open(WritePart(m_dir, 1, "rev1.crvprt"));
    m_rev2 = Open(WritePart(m_dir, 2, "rev2.crvprt"));
    ASSERT_TRUE(m_rev1 && m_rev2);
    m_tool = new ReaderApp();
    ASSERT_TRUE(m_tool->Init(m_app.Get()));
    m_tool->AddOpenDocs();
    g_pSRVApp = m_tool;
}

void FeatureReaderTest::TearDown()
{
    // The held features are released first, while the tool and the host are still up.
    m_held.clear();
    g_pSRVApp = nullptr;
    // The tool is null when SetUp stopped at an earlier assertion.
    if (m_tool)
        m_tool->Terminate();
    m_tool = nullptr;
    HostTest::TearDown();
}

CCvPartDoc* FeatureReaderTest::Wrapper(host::HostDocument* doc)
{
    // Gives null without a tool, for a document the tool does not know, and for a wrapper that is
    // not a part's.
    return dynamic_cast<CCvPartDoc*>(m_tool ? m_tool->FindDoc(doc->AsModelDoc()) : nullptr);
}

}  // namespace halvory::test
