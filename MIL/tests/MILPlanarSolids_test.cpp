// Solids and sheets built from planar faces, on OCCT faces and sheets: a face with holes swept
// into a solid (holes through it), a hole that would split the solid, and coplanar sheets united
// into one sheet.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"

namespace milplanarsolids_test_file {
namespace {

using namespace halvory::test;

// Needs nothing beyond the base fixture. The tests make their input with OCCT, hand it to the host
// through BodyOfShape, and judge the results by volume, area, box and face count, which can be
// worked out by hand.
class MILPlanarSolidsTest : public MilWrapperTest {};

double OcctArea(const TopoDS_Shape& s)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(s, props);
    return props.Mass();
}

// The shape must hold at least one face, as there is no test for an exhausted explorer.
TopoDS_Face FirstFaceOf(const TopoDS_Shape& s) { return TopoDS::Face(TopExp_Explorer(s, TopAbs_FACE).Current()); }

TopoDS_Wire RectangleWire(double x0, double y0, double x1, double y1, double z = 0)
{
    return BRepBuilderAPI_MakePolygon(gp_Pnt(x0, y0, z), gp_Pnt(x1, y0, z), gp_Pnt(x1, y1, z), gp_Pnt(x0, y1, z),
                                      true)
        .Wire();
}

TopoDS_Face Rectangle(double x0, double y0, double x1, double y1, double z = 0)
{
    return BRepBuilderAPI_MakeFace(RectangleWire(x0, y0, x1, y1, z), true).Face();
}

TopoDS_Face Disc(double x, double y, double r, double z = 0)
{
    // One closed edge bounds the whole disc, so the face has a single boundary edge.
    const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(x, y, z), gp_Dir(0, 0, 1)), r)).Edge();
    return BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(circle).Wire(), true).Face();
}

// A plate [0, 10] x [0, 6] at z = 0 with a round hole (radius 1 at (3, 3)) and a square hole
// [6, 8] x [2, 4]: the holes cut by OCCT.
TopoDS_Face PlateWithTwoHoles()
{
    TopoDS_Shape plate = Rectangle(0, 0, 10, 6);
    // The cylinder runs from z = -1 to z = 1 and so passes right through the plate; a tool ending
    // in the plate's own plane would make the cut depend on touching faces. The box below spans
    // the same heights.
    plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(3, 3, -1), gp_Dir(0, 0, 1)), 1, 2).Shape())
                .Shape();
    plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeBox(gp_Pnt(6, 2, -1), 2, 2, 2).Shape()).Shape();
    // The cut answers with a compound, so the face has to be taken out of it.
    return FirstFaceOf(plate);
}

// Two faces sewn into one sheet, the first face first.
TopoDS_Shape TwoFaceSheet(const TopoDS_Face& first, const TopoDS_Face& second)
{
    // The faces used here lie apart, so sewing only gathers them into one shape. Their order
    // matters, because the calls under test work on the first face.
    BRepBuilderAPI_Sewing sewing(1e-6);
    sewing.Add(first);
    sewing.Add(second);
    sewing.Perform();
    return sewing.SewedShape();
}

TEST_F(MILPlanarSolidsTest, FirstFaceSweptWithItsHolesThroughTheSolid)
{
    const TopoDS_Face face = PlateWithTwoHoles();
    const double area = OcctArea(face);
    // The plate less the round and the square hole, about 52.86. Checking it first keeps a bad
    // input from looking like a bad sweep.
    ASSERT_NEAR(area, 60 - M_PI - 4, 1e-6);
    struct Case {
        mil_vector direction;
        double distance;
        double zLow, zHigh;
    };
    // The direction's length must not count: (0, 0, -3) with distance 0.5 ends at -0.5, not at
    // -1.5. A negative distance turns the sweep round, so +z with -1.5 fills -1.5 to 0.
    const Case cases[] = {{{0, 0, 1}, 2, 0, 2}, {{0, 0, -3}, 0.5, -0.5, 0}, {{0, 0, 1}, -1.5, -1.5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        ComPtr<IBody2> sheet = BodyOfShape(face);
        const MILBody body(sheet.Get());
        MILBody solid;
        ASSERT_TRUE(body.ExtrudeFirstFace(c.direction, c.distance, solid));
        ASSERT_FALSE(solid.IsNull());
        EXPECT_NEAR(VolumeOf(solid.GetHostPtr()), area * std::fabs(c.distance), 1e-6 * area)
            << "the outer area less the holes' areas, times the thickness";
        const mil_box box = solid.GetBox().value;
        EXPECT_NEAR(box.z.low, c.zLow, 1e-6);
        EXPECT_NEAR(box.z.high, c.zHigh, 1e-6);
        // Each hole runs through: a point in the middle of each lies outside the solid.
        for (const mil_position& p : {mil_position(3, 3, (c.zLow + c.zHigh) / 2), mil_position(7, 3, (c.zLow + c.zHigh) / 2)}) {
            MILFace nearestFace;
            const mil_position q = solid.ClosestPoint(p, nearestFace);
            // The nearest wall is 1 away from the middle of either hole, so 0.9 leaves a margin.
            // Were a hole filled, the solid 0.5 thick would have a cap only 0.25 away.
            EXPECT_GT(distance(p, q), 0.9) << "hole at " << p.x;
        }
        // Two caps, four outer sides, one cylinder wall and four walls of the square hole: 11
        // faces.
        EXPECT_EQ(solid.GetNumFaces().value, 2 + 4 + 1 + 4);
    }
}

TEST_F(MILPlanarSolidsTest, FirstFaceThatCannotBeSweptFails)
{
    // A "hole" that runs across the whole plate would leave two pieces.
    BRepBuilderAPI_MakeFace maker(RectangleWire(0, 0, 10, 4), true);
    // An inner wire runs against the outer one, hence the reversal. It spans y from -1 to 5 on a
    // plate that ends at 0 and 4.
    maker.Add(TopoDS::Wire(RectangleWire(4, -1, 5, 5).Reversed()));
    ComPtr<IBody2> split = BodyOfShape(maker.Face());
    ASSERT_TRUE(split);
    // Makes sure the host really sees the strip as a hole; without it the refusal below would
    // prove nothing.
    ASSERT_EQ(MILBody(split.Get()).GetFirstFace().GetNumInnerLoops().value, 1);
    MILBody solid;
    EXPECT_FALSE(MILBody(split.Get()).ExtrudeFirstFace({0, 0, 1}, 1, solid));
    EXPECT_TRUE(solid.IsNull());

    ComPtr<IBody2> plain = BodyOfShape(Rectangle(0, 0, 10, 4));
    EXPECT_FALSE(MILBody().ExtrudeFirstFace({0, 0, 1}, 1, solid));
    EXPECT_FALSE(MILBody(plain.Get()).ExtrudeFirstFace({0, 0, 0}, 1, solid)) << "no direction";
    // The same plate is swept once the direction is usable, 10 * 4 * 1 = 40, so the refusal above
    // is due to the zero vector.
    ASSERT_TRUE(MILBody(plain.Get()).ExtrudeFirstFace({0, 0, 1}, 1, solid));
    EXPECT_NEAR(VolumeOf(solid.GetHostPtr()), 40, 1e-9);
}

TEST_F(MILPlanarSolidsTest, CoplanarSheetsUniteIntoOneSheet)
{
    const double r = 1.0, gap = 1.0;  // two discs of radius 1 whose centres are 1 apart
    // Area shared by the two discs: 2 * acos(0.5) - 0.5 * sqrt(3), about 1.228. The union is then
    // 2 * pi less that, about 5.055.
    const double lens = 2 * r * r * std::acos(gap / (2 * r)) - gap / 2 * std::sqrt(4 * r * r - gap * gap);
    struct Case {
        const char* what;
        TopoDS_Face a, b;
        bool united;
        // Not read when the sheets are not to be united, so those cases carry 0.
        double area;
    };
    const std::vector<Case> cases = {
        {"overlapping rectangles", Rectangle(0, 0, 2, 1), Rectangle(1, 0, 3, 1), true, 3.0},
        {"abutting rectangles", Rectangle(0, 0, 2, 1), Rectangle(2, 0, 3, 1), true, 3.0},
        {"one rectangle inside the other", Rectangle(0, 0, 4, 4), Rectangle(1, 1, 2, 2), true, 16.0},
        {"overlapping discs: the slabs' curved sides are no top faces", Disc(0, 0, r), Disc(gap, 0, r), true,
         2 * M_PI * r * r - lens},
        {"sheets that do not touch", Rectangle(0, 0, 1, 1), Rectangle(3, 0, 4, 1), false, 0},
        {"parallel planes", Rectangle(0, 0, 2, 1), Rectangle(1, 0, 3, 1, 0.5), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each sheet has a second face beside its first, away from the other sheet.
        ComPtr<IBody2> a = BodyOfShape(TwoFaceSheet(c.a, Rectangle(-5, 10, 5, 11)));
        ComPtr<IBody2> b = BodyOfShape(TwoFaceSheet(c.b, Rectangle(-5, -11, 5, -10)));
        ASSERT_TRUE(a && b);
        const MILBody sa(a.Get()), sb(b.Get());
        ASSERT_EQ(sa.GetNumFaces().value, 2);
        // Sewing could reorder the faces, so this confirms that the call will work on the intended
        // one.
        ASSERT_NEAR(sa.GetFirstFace().GetArea().value, OcctArea(c.a), 1e-9) << "the first face is the one given";
        const int facesBefore = sa.GetNumFaces().value;
        // The result starts out holding a body, so a refused union has to reset it and not merely
        // leave it alone.
        MILBody sheet = sa;
        EXPECT_EQ(sa.UniteCoplanarSheets(sb, sheet), c.united);
        if (!c.united) {
            EXPECT_TRUE(sheet.IsNull());
            continue;
        }
        ASSERT_FALSE(sheet.IsNull());
        EXPECT_TRUE(sheet.IsSheet());
        EXPECT_EQ(sheet.GetNumFaces().value, 1);
        EXPECT_NEAR(sheet.TotalFaceArea(), c.area, 1e-6);
        const mil_box box = sheet.GetBox().value;
        // The result must be flat in the plane of the inputs, with no thickness left in z.
        EXPECT_NEAR(box.z.low, 0, 1e-9);
        EXPECT_NEAR(box.z.high, 0, 1e-9);
        EXPECT_EQ(sa.GetNumFaces().value, facesBefore) << "the sheets given stay as they were";
    }
    ComPtr<IBody2> single = BodyOfShape(Rectangle(0, 0, 2, 1));
    ComPtr<IBody2> pair = BodyOfShape(TwoFaceSheet(Rectangle(1, 0, 3, 1), Rectangle(-5, -11, 5, -10)));
    MILBody sheet;
    // The two rectangles overlap as in the first case above, which does unite, so the missing
    // second face is the only difference.
    EXPECT_FALSE(MILBody(single.Get()).UniteCoplanarSheets(MILBody(pair.Get()), sheet)) << "one face only";
    EXPECT_FALSE(MILBody(pair.Get()).UniteCoplanarSheets(MILBody(), sheet));
    EXPECT_FALSE(MILBody().UniteCoplanarSheets(MILBody(pair.Get()), sheet));
}

}  // namespace
}  // namespace milplanarsolids_test_file
