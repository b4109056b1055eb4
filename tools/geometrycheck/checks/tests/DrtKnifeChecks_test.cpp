#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILVertex.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "tools/geometrycheck/checks/DrtCodes.h"
#include "tools/geometrycheck/checks/DrtKnifeChecks.h"
#include "tools/geometrycheck/checks/tests/CheckBodies.h"
#include "tools/geometrycheck/checks/tests/CheckTest.h"

namespace knife_tests {

using namespace halvory::test;

DrtParameters KnifeParameters(double angle, double limit = 181, double tolerance = 1e-11)
{
    DrtParameters p;
    p.SetAngle(angle);
    p.SetAngleLimit(limit);
    p.SetAngleTolerance(tolerance);
    return p;
}

struct KnifeEdgeCase {
    const char* name;
    std::function<TopoDS_Shape()> make;
    double angle;
    int records;  // counted by hand
    double about; // the angle of the records, roughly
};

void PrintTo(const KnifeEdgeCase& c, std::ostream* os) { *os << c.name << " above " << c.angle; }

class DrtKnifeEdgeTable : public CheckTest, public ::testing::WithParamInterface<KnifeEdgeCase> {};

// Each record's angle against the angle of OCCT's normals at the edge's middle, and the edges
// reported against those whose OCCT angle lies in the interval.
TEST_P(DrtKnifeEdgeTable, AnglesBetweenNormalsMatchOcct)
{
    const KnifeEdgeCase& c = GetParam();
    const TopoDS_Shape shape = c.make();
    auto body = BodyOfShape(shape);
    ASSERT_TRUE(body);
    const OcctMeasures occt(shape);
    const ULONG base = RefCount(body.Get());
    DrtNameBody(MILBody(body.Get()));
    DrtResultList<DrtSkewEdgeAngle> results;
    ASSERT_EQ(DrtFindKnifeEdges(MILBody(), KnifeParameters(c.angle), results).code, 0);
    EXPECT_EQ(results.GetCount(), c.records);

    std::set<int> found, expected;
    for (int i = 0; i < results.GetCount(); ++i) {
        IEdge* edge = nullptr;
        IFace2 *face = nullptr, *other = nullptr;
        double angle = 0;
        results.GetAt(i)->GetEdge(edge);
        results.GetAt(i)->GetFace(face);
        results.GetAt(i)->GetOtherFace(other);
        results.GetAt(i)->GetAngle(angle);
        const int e = occt.EdgeOf(edge);
        ASSERT_NE(e, 0);
        found.insert(e);
        EXPECT_NEAR(angle, occt.NormalAngle(e), 1e-6) << "edge " << e;
        EXPECT_NEAR(angle, c.about, 0.5);
        MILFace first, second;
        MILEdge(edge).AdjFaces(first, second);
        EXPECT_EQ(face, first.GetHostPtr());
        EXPECT_EQ(other, second.GetHostPtr());
    }
    for (const auto& edge : EdgesOf(body.Get())) {
        const int e = occt.EdgeOf(edge.Get());
        const double angle = occt.NormalAngle(e);
        if (c.angle < angle && angle < 181) expected.insert(e);
    }
    EXPECT_EQ(found, expected);

    DrtClearResults(results);
    DrtUnnameBody(MILBody());
    EXPECT_EQ(RefCount(body.Get()), base);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, DrtKnifeEdgeTable,
    ::testing::Values(KnifeEdgeCase{"blade 3 degrees", [] { return WedgePrism(3); }, 170, 1, 177},
                      KnifeEdgeCase{"spike 2 degrees", [] { return WedgePrism(2); }, 170, 1, 178},
                      KnifeEdgeCase{"grazing cylinder cut", [] { return GrazingCylinderCut(1); }, 170, 2, 179},
                      KnifeEdgeCase{"cube", [] { return OcctBox(10, 10, 10); }, 80, 12, 90},
                      KnifeEdgeCase{"cube", [] { return OcctBox(10, 10, 10); }, 89, 12, 90},
                      KnifeEdgeCase{"cube", [] { return OcctBox(10, 10, 10); }, 170, 0, 0},
                      KnifeEdgeCase{"sheets at 3 degrees", [] { return FoldedSheet(3); }, 170, 1, 177}));

// An edge with one face has angle 0: reported only below a negative bound, with the missing
// face left empty. The face-list form passes such an edge over and narrows the interval.
TEST_F(CheckTest, KnifeEdgesOfOneFace)
{
    auto body = BodyOfShape(FoldedSheet(3));
    ASSERT_TRUE(body);
    const auto edges = EdgesOf(body.Get());
    ASSERT_EQ(edges.size(), 7u);
    DrtNameBody(MILBody(body.Get()));
    DrtResultList<DrtSkewEdgeAngle> results;
    ASSERT_EQ(DrtFindKnifeEdges(MILBody(), KnifeParameters(0), results).code, 0);
    EXPECT_EQ(results.GetCount(), 1);
    DrtClearResults(results);
    ASSERT_EQ(DrtFindKnifeEdges(MILBody(), KnifeParameters(-1), results).code, 0);
    ASSERT_EQ(results.GetCount(), 7);
    int boundary = 0;
    for (int i = 0; i < results.GetCount(); ++i) {
        IFace2 *face = nullptr, *other = nullptr;
        double angle = -1;
        results.GetAt(i)->GetFace(face);
        results.GetAt(i)->GetOtherFace(other);
        results.GetAt(i)->GetAngle(angle);
        if (!face || !other) {
            ++boundary;
            EXPECT_EQ(angle, 0.0);
        }
    }
    EXPECT_EQ(boundary, 6);
    DrtClearResults(results);

    DrtFaceList faces;
    for (const auto& face : FacesOf(body.Get())) faces.AddCounted(face.Get());
    ASSERT_EQ(DrtFindKnifeEdgesInFaces(faces, KnifeParameters(-1), results).code, 0);
    ASSERT_EQ(results.GetCount(), 1);
    double angle = 0;
    results.GetAt(0)->GetAngle(angle);
    DrtClearResults(results);
    // The tolerance narrows both ends: an upper bound just above the angle keeps it out.
    ASSERT_EQ(DrtFindKnifeEdgesInFaces(faces, KnifeParameters(-1, angle + 0.5e-6, 1e-6), results).code, 0);
    EXPECT_EQ(results.GetCount(), 0);
    ASSERT_EQ(DrtFindKnifeEdges(MILBody(), KnifeParameters(-1, angle + 0.5e-6, 1e-6), results).code, 0);
    EXPECT_EQ(results.GetCount(), 7);
    DrtClearResults(results);
}

struct KnifeVertexCase {
    const char* name;
    std::function<TopoDS_Shape()> make;
    double angle;
    int records;  // counted by hand; -1: as many as OCCT's corners
};

void PrintTo(const KnifeVertexCase& c, std::ostream* os) { *os << c.name << " above " << c.angle; }

class DrtKnifeVertexTable : public CheckTest, public ::testing::WithParamInterface<KnifeVertexCase> {};

// Per face, the angles of the records against OCCT's corner angles above the bound, in wire
// order.
TEST_P(DrtKnifeVertexTable, CornerAnglesMatchOcct)
{
    const KnifeVertexCase& c = GetParam();
    const TopoDS_Shape shape = c.make();
    auto body = BodyOfShape(shape);
    ASSERT_TRUE(body);
    const OcctMeasures occt(shape);
    DrtNameBody(MILBody(body.Get()));
    DrtResultList<DrtSkewVertexAngle> results;
    ASSERT_EQ(DrtFindKnifeVertices(MILBody(), KnifeParameters(c.angle), results).code, 0);
    if (c.records >= 0) {
        EXPECT_EQ(results.GetCount(), c.records);
    }

    std::map<int, std::vector<double>> found, expected;
    for (int i = 0; i < results.GetCount(); ++i) {
        IFace2* face = nullptr;
        IVertex* vertex = nullptr;
        double angle = 0;
        results.GetAt(i)->GetFace(face);
        results.GetAt(i)->GetVertex(vertex);
        results.GetAt(i)->GetAngle(angle);
        const int f = occt.FaceOf(face);
        ASSERT_NE(f, 0);
        found[f].push_back(angle);
        EXPECT_NE(vertex, nullptr);
    }
    for (int f = 1; f <= occt.FaceCount(); ++f)
        for (double angle : occt.CornerAngles(f))
            if (angle > c.angle + 1e-11) expected[f].push_back(angle);
    ASSERT_EQ(found.size(), expected.size());
    for (auto& [f, angles] : found) {
        auto& want = expected[f];
        std::sort(angles.begin(), angles.end());
        std::sort(want.begin(), want.end());
        ASSERT_EQ(angles.size(), want.size()) << "face " << f;
        for (size_t k = 0; k < angles.size(); ++k) EXPECT_NEAR(angles[k], want[k], 1e-6) << "face " << f;
    }
    DrtClearResults(results);
}

INSTANTIATE_TEST_SUITE_P(Bodies, DrtKnifeVertexTable,
                         ::testing::Values(KnifeVertexCase{"cube", [] { return OcctBox(10, 10, 10); }, 89, 24},
                                           KnifeVertexCase{"cube", [] { return OcctBox(10, 10, 10); }, 90.5, 0},
                                           KnifeVertexCase{"spike 2 degrees", [] { return WedgePrism(2); }, 175, 2},
                                           KnifeVertexCase{"blade 3 degrees", [] { return WedgePrism(3); }, 170, 2},
                                           KnifeVertexCase{"disc", [] { return PlanarDisc(1); }, 0, 0},
                                           KnifeVertexCase{"square with a hole", [] { return SquareWithHole(10, 3); }, 89, 4},
                                           // The fillets join the flat faces smoothly: only square corners.
                                           KnifeVertexCase{"filleted block", [] { return OcctFilletedBlock(); }, 90.5, 0},
                                           KnifeVertexCase{"filleted block", [] { return OcctFilletedBlock(); }, 1, -1}));

int g_vertexPosts = 0;
void* g_lastVertexPost = nullptr;

unsigned char NoteVertexPost(int phase, void* pointer)
{
    if (phase == DrtPhaseCode(DRT_POST_SKEW_VERTEX_ANGLE_ANALYSIS)) {
        ++g_vertexPosts;
        g_lastVertexPost = pointer;
    }
    return 1;
}

// A square's four corners give four records; the face's POST carries the fourth. Each
// co-edge's ends are asked of the host once, the first co-edge's again when the walk comes
// round to it; the face's loops are listed once. The spike's sharp corner is the vertex at its tip.
TEST_F(CheckTest, KnifeVertexRecordsAndTheirPost)
{
    auto square = BodyOfShape(RectangleSheet(1, 1));
    ASSERT_TRUE(square);
    g_vertexPosts = 0;
    g_lastVertexPost = nullptr;
    DrtSetProgressCallback(NoteVertexPost, nullptr);
    DrtNameBody(MILBody(square.Get()));
    DrtResultList<DrtSkewVertexAngle> results;
    {
        halvory::platform::requestlog::Scope log;
        ASSERT_EQ(DrtFindKnifeVertices(MILBody(), KnifeParameters(89), results).code, 0);
        EXPECT_EQ(halvory::platform::requestlog::Count("ICoEdge::IGetCurveParams"), 5);
        // The face's loops are listed once, and not walked again for their count.
        EXPECT_EQ(halvory::platform::requestlog::Count("IFace2::GetLoopCount"), 1);
        EXPECT_EQ(halvory::platform::requestlog::Count("IFace2::EnumLoops"), 1);
    }
    ASSERT_EQ(results.GetCount(), 4);
    EXPECT_EQ(g_vertexPosts, 1);
    EXPECT_EQ(g_lastVertexPost, results.GetAt(3));
    std::set<IVertex*> corners;
    for (int i = 0; i < 4; ++i) {
        IVertex* vertex = nullptr;
        results.GetAt(i)->GetVertex(vertex);
        corners.insert(vertex);
    }
    EXPECT_EQ(corners.size(), 4u);
    DrtClearResults(results);

    auto spike = BodyOfShape(WedgePrism(2));
    ASSERT_TRUE(spike);
    DrtNameBody(MILBody(spike.Get()));
    ASSERT_EQ(DrtFindKnifeVertices(MILBody(), KnifeParameters(175), results).code, 0);
    ASSERT_EQ(results.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        IVertex* vertex = nullptr;
        results.GetAt(i)->GetVertex(vertex);
        const MILResult<mil_position> tip = MILVertex(vertex).GetPoint();
        ASSERT_TRUE(tip.ok());
        EXPECT_NEAR(tip.value.x, 0, 1e-9);
        EXPECT_NEAR(tip.value.y, 0, 1e-9);
    }
    DrtClearResults(results);
}

unsigned char StopKnife(int, void*) { return 0; }

// A stop at the first announcement of either check leaves the lists as they were.
TEST_F(CheckTest, KnifeChecksStopAtOnce)
{
    auto body = BodyOfShape(OcctBox(10, 10, 10));
    ASSERT_TRUE(body);
    DrtNameBody(MILBody(body.Get()));
    DrtSetProgressCallback(StopKnife, nullptr);
    DrtResultList<DrtSkewEdgeAngle> edges;
    DrtResultList<DrtSkewVertexAngle> vertices;
    EXPECT_EQ(DrtFindKnifeEdges(MILBody(), KnifeParameters(0), edges).code, DrtErrorCode(Drt_ERROR_user_abort));
    EXPECT_EQ(DrtFindKnifeVertices(MILBody(), KnifeParameters(0), vertices).code, DrtErrorCode(Drt_ERROR_user_abort));
    EXPECT_EQ(edges.GetCount(), 0);
    EXPECT_EQ(vertices.GetCount(), 0);
}

}  // namespace knife_tests

namespace knife_tests {

// The sample models: with every angle inside the interval, each edge of two faces is reported
// with OCCT's angle between the normals at the edge's middle, from the edge's curve on each face.
// Every edge is judged: hammer.brep and shell1.brep have many edges that stand off their faces
// by more than the host's surfaces place a point, and the bottle's thread too.
TEST(DrtKnifeModels, EveryAngleMatchesOcct)
{
    for (const char* file : {"occ/CrankArm.brep", "occ/Pump_Nut.brep", "occ/bottle.brep", "occ/Motor-c.brep",
                             "occ/hammer.brep", "occ/shell1.brep"}) {
        const TopoDS_Shape shape = OcctModel(file);
        if (shape.IsNull()) {
            GTEST_SKIP() << file << " cannot be read";
        }
        auto body = BodyOfShape(shape);
        ASSERT_TRUE(body) << file;
        const OcctMeasures occt(shape);
        DrtNameBody(MILBody(body.Get()));
        DrtResultList<DrtSkewEdgeAngle> edges;
        ASSERT_EQ(DrtFindKnifeEdges(MILBody(), KnifeParameters(-1), edges).code, 0);
        EXPECT_EQ(edges.GetCount(), static_cast<int>(EdgesOf(body.Get()).size())) << file;
        int compared = 0, twoFaced = 0;
        for (int i = 0; i < edges.GetCount(); ++i) {
            IEdge* edge = nullptr;
            double angle = 0;
            edges.GetAt(i)->GetEdge(edge);
            edges.GetAt(i)->GetAngle(angle);
            const int e = occt.EdgeOf(edge);
            ASSERT_NE(e, 0) << file;
            if (occt.FacesOfEdge(e).size() != 2) continue;
            ++twoFaced;
            EXPECT_NEAR(angle, occt.NormalAngle(e), 1e-6) << file << " edge " << e;
            compared += std::abs(angle - occt.NormalAngle(e)) < 1e-6;
        }
        EXPECT_EQ(compared, twoFaced) << file;
        EXPECT_GT(compared, 0) << file;
        DrtClearResults(edges);
        DrtUnnameBody(MILBody());
    }
}

// hammer.brep: two faces meet at an edge whose normals stand 177.13 degrees apart; the tool's
// knife edge bound of 5 degrees (175 between the normals) reports it and the other edges whose
// OCCT angle lies above 175.
TEST(DrtKnifeModels, HammerBladeIsReported)
{
    const TopoDS_Shape shape = OcctModel("occ/hammer.brep");
    if (shape.IsNull()) {
        GTEST_SKIP() << "hammer.brep cannot be read";
    }
    auto body = BodyOfShape(shape);
    ASSERT_TRUE(body);
    const OcctMeasures occt(shape);
    DrtNameBody(MILBody(body.Get()));
    DrtResultList<DrtSkewEdgeAngle> edges;
    ASSERT_EQ(DrtFindKnifeEdges(MILBody(), KnifeParameters(175 + 1e-11), edges).code, 0);
    std::set<int> found, expected;
    bool blade = false;
    for (int i = 0; i < edges.GetCount(); ++i) {
        IEdge* edge = nullptr;
        double angle = 0;
        edges.GetAt(i)->GetEdge(edge);
        edges.GetAt(i)->GetAngle(angle);
        found.insert(occt.EdgeOf(edge));
        blade = blade || std::abs(angle - 177.13) < 0.01;
    }
    for (const auto& edge : EdgesOf(body.Get())) {
        const int e = occt.EdgeOf(edge.Get());
        if (occt.FacesOfEdge(e).size() == 2 && occt.NormalAngle(e) > 175 + 1e-11) expected.insert(e);
    }
    EXPECT_TRUE(blade);
    EXPECT_EQ(found, expected);
    DrtClearResults(edges);
    DrtUnnameBody(MILBody());
}

}  // namespace knife_tests
