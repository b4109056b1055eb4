// Heights of neighbouring faces and step distances of loops on OCCT bodies: walls standing on a
// floor, a wall going down from its top, a half-disc, walls with an arc for a top, pockets,
// bosses and a step whose side faces are not four-sided.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GC_MakeArcOfCircle.hxx>

#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/MILEntityList.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"

namespace milstepheight_test_file {
namespace {

using namespace halvory::test;

// The last three arguments are lengths measured from the corner, not an opposite corner: Box(3, 3,
// 2, 4, 4, 4) spans 3 to 7 in x and y and 2 to 6 in z.
TopoDS_Shape Box(double x, double y, double z, double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

// A floor [-5, 10] x [-5, 10] x [0, 1] with a wall 0 < x < 4, 0 < y < 1 standing on it, straight
// up to z = 3 at its ends and topped by an arc through (2, 0, topMiddle).
TopoDS_Shape ArcTopWall(double topMiddle)
{
    // a to d go round the wall's outline in the plane y = 0, starting on the floor's top at z = 1.
    // m only fixes the arc: topMiddle above 3 bows it up, below 3 bows it down, and exactly 3
    // would put c, m and d on one line, which no circle passes through.
    const gp_Pnt a(0, 0, 1), b(4, 0, 1), c(4, 0, 3), d(0, 0, 3), m(2, 0, topMiddle);
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(b, c).Edge());
    // The arc runs from c through m to d, so each edge added starts where the wire so far ends.
    wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(c, m, d).Value()).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(d, a).Edge());
    // The sweep goes towards +y, so the outline itself stays at y = 0 as the wall side the tests
    // pick at (2, 0, 2).
    const TopoDS_Shape wall =
        BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(wire.Wire(), true).Face(), gp_Vec(0, 1, 0)).Shape();
    return BRepAlgoAPI_Fuse(Box(-5, -5, 0, 15, 15, 1), wall).Shape();
}

class MILStepHeightTest : public MilWrapperTest {
protected:
    // The face of the body through the point (keeps the body alive).
    MILFace FaceAt(const TopoDS_Shape& shape, double x, double y, double z)
    {
        // IsSame compares the shared topology and placement, not the geometry. Copies of one shape
        // in the case rows therefore reuse the body, and both faces of a row come from the same
        // one. The null test forces an import on the first call.
        if (m_shape.IsNull() || !m_shape.IsSame(shape)) {
            m_shape = shape;
            m_host = BodyOfShape(shape);
        }
        const mil_position p(x, y, z);
        for (const ComPtr<IFace2>& f : FacesOf(m_host.Get())) {
            const MILFace face(f.Get());
            // The first face that passes both tests wins, so a point must lie inside one face and
            // not on an edge shared by two.
            if (distance(face.GetClosestPointOn(p).value, p) < 1e-7 && face.IsOnFace(p, true).value) return face;
        }
        // ADD_FAILURE records the failure and carries on, since the fatal assertions cannot be
        // used in a function that returns a value. The null face returned next is the caller's
        // sign to stop.
        ADD_FAILURE() << "no face at " << x << " " << y << " " << z;
        return MILFace();
    }
    // The shape m_host was made from; the two must change together, or FaceAt would search the
    // wrong body.
    TopoDS_Shape m_shape;
    ComPtr<IBody2> m_host;
};

TEST_F(MILStepHeightTest, HeightOfANeighbouringFace)
{
    // A floor [0, 10]^2 x [0, 1] and a wall 0 < x < 1 up to z = 5.
    const TopoDS_Shape wall = BRepAlgoAPI_Fuse(Box(0, 0, 0, 10, 10, 1), Box(0, 0, 1, 1, 10, 4)).Shape();
    // A half cylinder of radius 2 lying on the floor along y, from y = 2 to 8.
    const TopoDS_Shape halfCylinder = BRepAlgoAPI_Fuse(
        Box(-5, 0, 0, 10, 10, 1),
        BRepAlgoAPI_Cut(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 2, 1), gp_Dir(0, 1, 0)), 2, 6).Shape(),
                        Box(-3, 0, -3, 6, 10, 4))
            .Shape())
                                         .Shape();
    const TopoDS_Shape arcUp = ArcTopWall(4), arcDown = ArcTopWall(2.5);
    struct Case {
        const char* what;
        TopoDS_Shape shape;
        mil_position a, b;  // points on face A and on its neighbour B
        // The rows expect mode 0 to answer across a concave edge between A and B and mode 1 across
        // a convex one; the other kind gives 0.
        int mode;
        bool nearest;
        // Measured from A and positive in both directions: from the floor at z = 1 up to 5, and
        // from the top at z = 5 down to 1, are both 4.
        double height;
    };
    // The arc rows measure from z = 1. With arcUp the ends at z = 3 give 2 for either choice, so
    // the crest at z = 4 does not count even as the largest. With arcDown the middle at 2.5 gives
    // 1.5 and the ends give 2.
    const std::vector<Case> cases = {
        {"a wall on a floor", wall, {5, 5, 1}, {1, 5, 3}, 0, true, 4},
        {"a wall on a floor, the largest", wall, {5, 5, 1}, {1, 5, 3}, 0, false, 4},
        {"a wall on a floor needs a convex edge in mode 1", wall, {5, 5, 1}, {1, 5, 3}, 1, true, 0},
        {"down from the wall's top", wall, {0.5, 5, 5}, {1, 5, 3}, 1, true, 4},
        {"down from the wall's top needs a concave edge in mode 0", wall, {0.5, 5, 5}, {1, 5, 3}, 0, true, 0},
        {"a half-disc has two edges", halfCylinder, {4, 1, 1}, {0, 2, 2}, 0, false, 0},
        {"an arc bowing up: its lowest point is at its ends", arcUp, {8, 8, 1}, {2, 0, 2}, 0, true, 2},
        {"an arc bowing up, the largest", arcUp, {8, 8, 1}, {2, 0, 2}, 0, false, 2},
        {"an arc bowing down: its lowest point", arcDown, {8, 8, 1}, {2, 0, 2}, 0, true, 1.5},
        {"an arc bowing down, the largest: the straight ends", arcDown, {8, 8, 1}, {2, 0, 2}, 0, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MILFace a = FaceAt(c.shape, c.a.x, c.a.y, c.a.z), b = FaceAt(c.shape, c.b.x, c.b.y, c.b.z);
        ASSERT_FALSE(a.IsNull() || b.IsNull());
        EXPECT_NEAR(a.HeightOfNeighbour(b, c.mode, c.nearest), c.height, 1e-7);
    }
    // The slab's top and bottom are parallel and share no edge, so there is nothing to measure a
    // height across.
    const MILFace floor = FaceAt(wall, 5, 5, 1), bottom = FaceAt(wall, 5, 5, 0);
    EXPECT_EQ(floor.HeightOfNeighbour(bottom, 0, true), 0.0) << "not neighbours";
    EXPECT_EQ(floor.HeightOfNeighbour(MILFace(), 0, true), 0.0);
    EXPECT_EQ(MILFace().HeightOfNeighbour(floor, 0, true), 0.0);
}

TEST_F(MILStepHeightTest, StepDistanceAcrossTheSideFacesOfALoop)
{
    // The cutter reaches z = 6, one above the block's top, so the pocket is open at z = 5 and its
    // floor at z = 2 lies 3 below.
    const TopoDS_Shape pocket = BRepAlgoAPI_Cut(Box(0, 0, 0, 10, 10, 5), Box(3, 3, 2, 4, 4, 4)).Shape();
    const TopoDS_Shape boss = BRepAlgoAPI_Fuse(Box(0, 0, 0, 10, 10, 5), Box(3, 3, 5, 4, 4, 1.5)).Shape();
    // The sides at y = 0 and y = 10 next to the tread have a corner at x = 4, where the upper
    // block begins, which gives them more than four edges.
    const TopoDS_Shape step = BRepAlgoAPI_Fuse(Box(0, 0, 0, 10, 10, 2), Box(0, 0, 2, 4, 10, 3)).Shape();
    enum Which { kFirst, kInner };
    struct Case {
        const char* what;
        TopoDS_Shape shape;
        mil_position onFace;
        Which loop;
        bool answer;
        double distance;
    };
    // The two rows at (1, 1, 5) use the same face with different loops: the inner one leads down
    // the pocket, 5 - 2 = 3, the first one down the block's sides, 5 - 0 = 5.
    const std::vector<Case> cases = {
        {"a pocket's floor", pocket, {5, 5, 2}, kFirst, true, 3},
        {"a pocket's rim on the top face", pocket, {1, 1, 5}, kInner, true, 3},
        {"the block's top across its sides", pocket, {1, 1, 5}, kFirst, true, 5},
        {"a boss's top", boss, {5, 5, 6.5}, kFirst, true, 1.5},
        {"a step: side faces that are not four-sided", step, {8, 5, 2}, kFirst, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MILFace face = FaceAt(c.shape, c.onFace.x, c.onFace.y, c.onFace.z);
        ASSERT_FALSE(face.IsNull());
        MILLoop loop = face.GetFirstValidLoop();
        if (c.loop == kInner) {
            MILEntityList inner;
            face.GetOuterAndInnerLoops(nullptr, &inner);
            ASSERT_EQ(inner.GetCount(), 1);
            // The cast is unchecked and relies on the list holding loops; the count asserted above
            // makes index 0 valid.
            loop = MILLoop(static_cast<ILoop2*>(inner.GetAt(0)));
        }
        // Starts at the distance the refused row expects, so that row also checks that a false
        // answer leaves the argument untouched.
        double d = -1;
        EXPECT_EQ(loop.StepDistance(d), c.answer);
        EXPECT_NEAR(d, c.distance, 1e-9);
    }
    double d = -1;
    EXPECT_FALSE(MILLoop().StepDistance(d));
    EXPECT_EQ(d, -1);
}

}  // namespace
}  // namespace milstepheight_test_file
