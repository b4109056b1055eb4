/*
 * Checks the finders for points and edges where separate bodies touch, on boxes and cylinders
 * built by OCCT. A shape and a shifted copy become two host bodies; the first is named with
 * DrtNameBody and the second joins it through DrtVisitFurtherBody. The finders are then handed an
 * empty MILBody, so what they walk is set by those two calls and not by the argument. For the
 * boxes the expected points come from two sources, a count by hand and a comparison of OCCT's own
 * vertices, and each record is matched against the latter.
 */
#include <gtest/gtest.h>

#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>

#include <vector>

#include "MIL/Common/KMIL/MILVertex.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "tools/geometrycheck/checks/DrtManifoldChecks.h"
#include "tools/geometrycheck/checks/tests/CheckBodies.h"
#include "tools/geometrycheck/checks/tests/CheckTest.h"

namespace manifold_tests {

using namespace halvory::test;

// The last argument makes OCCT copy the geometry, so the moved shape has its own curves and
// surfaces and shares none with the shape passed in.
TopoDS_Shape Moved(const TopoDS_Shape& shape, double dx, double dy, double dz)
{
    gp_Trsf move;
    move.SetTranslation(gp_Vec(dx, dy, dz));
    return BRepBuilderAPI_Transform(shape, move, true).Shape();
}

// OCCT's points where a vertex of one shape meets a vertex of the other.
std::vector<gp_Pnt> CommonVertices(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    // An indexed map keeps a vertex once however many edges and faces use it, so a box gives 8
    // entries. Indices run from 1 to Extent().
    TopTools_IndexedMapOfShape va, vb;
    TopExp::MapShapes(a, TopAbs_VERTEX, va);
    TopExp::MapShapes(b, TopAbs_VERTEX, vb);
    std::vector<gp_Pnt> common;
    for (int i = 1; i <= va.Extent(); ++i) {
        const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(va(i)));
        for (int j = 1; j <= vb.Extent(); ++j) {
            const gp_Pnt q = BRep_Tool::Pnt(TopoDS::Vertex(vb(j)));
            // Each coordinate is compared on its own within 1e-4. With boxes of side 10 and the
            // offset (10, 10, 0), the two ends of the shared upright edge match, so two points
            // come back.
            if (std::fabs(p.X() - q.X()) < 1e-4 && std::fabs(p.Y() - q.Y()) < 1e-4 && std::fabs(p.Z() - q.Z()) < 1e-4)
                common.push_back(p);
        }
    }
    return common;
}

// The offset shifts the second box of side 10 from the place of the first: 10 along an axis makes
// them touch there, 0 keeps them level, and 11 leaves a gap of 1.
struct TouchCase {
    const char* name;
    double dx, dy, dz;
    int points;  // counted by hand
};

void PrintTo(const TouchCase& c, std::ostream* os) { *os << c.name; }

class DrtNonManifoldTable : public CheckTest, public ::testing::WithParamInterface<TouchCase> {};

// Two boxes touching: as one visited body (a compound) nothing is found; as two visited bodies
// one record per common point, at a vertex there, however many edge pairs meet at it and
// however often the check runs into the same list.
TEST_P(DrtNonManifoldTable, BoxesTouching)
{
    const TouchCase& c = GetParam();
    const TopoDS_Shape first = OcctBox(10, 10, 10);
    const TopoDS_Shape second = Moved(first, c.dx, c.dy, c.dz);
    const std::vector<gp_Pnt> common = CommonVertices(first, second);
    // The hand count must agree with OCCT's before either one is used to judge the finder.
    ASSERT_EQ(static_cast<int>(common.size()), c.points);

    DrtParameters none;
    DrtResultList<DrtNonManifoldVertex> vertices;
    DrtResultList<DrtNonManifoldEdge> edges;
    auto compound = BodyOfShape(TwoBoxes(c.dx, c.dy, c.dz));
    ASSERT_TRUE(compound);
    DrtNameBody(MILBody(compound.Get()));
    EXPECT_EQ(DrtFindNonManifoldVertices(MILBody(), none, vertices).code, 0);
    EXPECT_EQ(DrtFindNonManifoldEdges(MILBody(), none, edges).code, 0);
    EXPECT_EQ(vertices.GetCount(), 0);
    EXPECT_EQ(edges.GetCount(), 0);
    DrtUnnameBody(MILBody());

    auto a = BodyOfShape(first);
    auto b = BodyOfShape(second);
    ASSERT_TRUE(a && b);
    DrtNameBody(MILBody(a.Get()));
    // Has to follow DrtNameBody, which starts a new set of visited bodies.
    DrtVisitFurtherBody(MILBody(b.Get()));
    ASSERT_EQ(DrtVisitedBodyCount(), 2);
    // The second run meets its own records from the first, and the count must not grow: the face
    // case stays at 4 and does not become 8.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(DrtFindNonManifoldVertices(MILBody(), none, vertices).code, 0);
        ASSERT_EQ(vertices.GetCount(), c.points) << "run " << run;
    }
    for (int i = 0; i < vertices.GetCount(); ++i) {
        IVertex* vertex = nullptr;
        IEdge* edge = nullptr;
        mil_position at;
        vertices.GetAt(i)->GetVertex(vertex);
        vertices.GetAt(i)->GetEdge(edge);
        vertices.GetAt(i)->GetX(at.x);
        vertices.GetAt(i)->GetY(at.y);
        vertices.GetAt(i)->GetZ(at.z);
        EXPECT_EQ(edge, nullptr);
        ASSERT_NE(vertex, nullptr);
        const MILResult<mil_position> point = MILVertex(vertex).GetPoint();
        ASSERT_TRUE(point.ok());
        EXPECT_TRUE(same_point(point.value, at));
        int matches = 0;
        // same_point gives 0 or 1, so the sum counts the OCCT points at the record's place.
        // Corners of a box lie 10 apart, so one record can match just one of them.
        for (const gp_Pnt& p : common) matches += same_point(at, mil_position(p.X(), p.Y(), p.Z()));
        EXPECT_EQ(matches, 1);
    }
    // The edge check walks the same pairs and records nothing.
    EXPECT_EQ(DrtFindNonManifoldEdges(MILBody(), none, edges).code, 0);
    EXPECT_EQ(edges.GetCount(), 0);
    // The forms without a list must finish with code 0 as well.
    EXPECT_EQ(DrtFindNonManifoldVertices(MILBody(), none).code, 0);
    EXPECT_EQ(DrtFindNonManifoldEdges(MILBody(), none).code, 0);
    DrtClearResults(vertices);
    DrtClearResults(edges);
}

INSTANTIATE_TEST_SUITE_P(Boxes, DrtNonManifoldTable,
                         ::testing::Values(TouchCase{"a corner", 10, 10, 10, 1}, TouchCase{"an edge", 10, 10, 0, 2},
                                           TouchCase{"a face", 10, 0, 0, 4}, TouchCase{"apart", 11, 0, 0, 0}));

// Circles have no vertex: two cylinders stacked meet at one point of their common circle,
// recorded once with no vertex.
TEST_F(CheckTest, NonManifoldPointOfClosedEdges)
{
    // The upper cylinder starts at z = 5, where the lower one ends, so the end circles coincide.
    auto lower = BodyOfShape(OcctCylinder(2, 5));
    auto upper = BodyOfShape(Moved(OcctCylinder(2, 5), 0, 0, 5));
    ASSERT_TRUE(lower && upper);
    DrtNameBody(MILBody(lower.Get()));
    DrtVisitFurtherBody(MILBody(upper.Get()));
    DrtResultList<DrtNonManifoldVertex> vertices;
    for (int run = 0; run < 2; ++run) ASSERT_EQ(DrtFindNonManifoldVertices(MILBody(), DrtParameters(), vertices).code, 0);
    ASSERT_EQ(vertices.GetCount(), 1);
    // Starts as a non-null marker that is never dereferenced, so a null afterwards proves that
    // GetVertex wrote it.
    IVertex* vertex = reinterpret_cast<IVertex*>(1);
    double z = 0;
    vertices.GetAt(0)->GetVertex(vertex);
    vertices.GetAt(0)->GetZ(z);
    EXPECT_EQ(vertex, nullptr);
    EXPECT_NEAR(z, 5, 1e-9);
    DrtClearResults(vertices);
}

}  // namespace manifold_tests
