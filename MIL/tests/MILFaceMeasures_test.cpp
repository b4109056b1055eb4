// Axial ends and radial measures of faces on OCCT bodies: cylinders, cones reaching their apex,
// spheres whole and cut, tori and a revolved B-spline profile, held against the exact values of
// the shapes built (and against dense OCCT sampling where there is no closed form).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Surface.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>

#include "MIL/CV/MIL_MODELER.h"
#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/MILEntityList.h"
#include "MIL/tests/MilRefusingFace.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"
#include "platform/host/IFace2.h"
#include "platform/host/ISurface.h"

namespace milfacemeasures_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

class MILFaceMeasuresTest : public MilWrapperTest {
protected:
    void TearDown() override
    {
        // Injected host failures stay in force until they are cleared. Doing it here keeps a test
        // that stopped at a failed ASSERT from passing them on to the next one.
        requestlog::ClearInjections();
        MilWrapperTest::TearDown();
    }
};

// A measure refined from a grid lies at or above the exact value and at most the refinement
// value (1e-4) and the linear tolerance above it.
constexpr double kRefined = 1e-4 + 1e-4;

// Picks the face closest to a point that the caller knows to lie on the wanted face. When even the
// best is 1e-7 or more away the result is a null face, so callers check it before measuring.
MILFace FaceNear(IBody2* body, const mil_position& p)
{
    MILFace best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const ComPtr<IFace2>& f : FacesOf(body)) {
        const MILFace face(f.Get());
        const double d = distance(face.GetClosestPointOn(p).value, p);
        if (d < bestDistance) {
            bestDistance = d;
            best = face;
        }
    }
    return bestDistance < 1e-7 ? best : MILFace();
}

// Only the axis is kept of the surface parameters. Its sense is up to the surface, so a test must
// not assume that it points towards positive z.
mil_unit_vector AxisOf(const MILFace& face)
{
    int kind = 0;
    bool recognised = false;
    mil_position root;
    mil_vector axis;
    double r = 0, s = 0;
    face.GetSurfaceParams(kind, recognised, root, axis, r, s);
    return normalise(axis);
}

// A sphere of radius 2 at the origin cut to the slab lo <= z <= hi.
TopoDS_Shape CutSphere(double lo, double hi)
{
    // The box reaches 3 in x and y, beyond the radius of 2, so only its planes at lo and hi cut
    // the sphere.
    return BRepAlgoAPI_Common(OcctSphere(2), BRepPrimAPI_MakeBox(gp_Pnt(-3, -3, lo), gp_Pnt(3, 3, hi)).Shape()).Shape();
}

// A B-spline profile x = r(z) for z from 0 to 6 turned about the z axis: a vase whose widest
// point lies inside the profile.
Handle(Geom_BSplineCurve) VaseProfile()
{
    TColgp_Array1OfPnt points(1, 7);
    const double radii[7] = {2.0, 2.6, 3.1, 2.9, 2.2, 1.6, 1.8};
    // The array counts from 1, so radius i goes to element i + 1, at height z = i.
    for (int i = 0; i < 7; ++i) points(i + 1) = gp_Pnt(radii[i], 0, i);
    return GeomAPI_PointsToBSpline(points).Curve();
}

// Turning a bare edge gives only the wall, without discs at top and bottom. With no angle given
// the turn is a full one.
TopoDS_Shape Vase()
{
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(VaseProfile()).Edge();
    return BRepPrimAPI_MakeRevol(edge, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))).Shape();
}

// The least and largest radius of the vase profile, sampled densely.
void VaseRadii(double& least, double& largest)
{
    // The curve approximates its points, so its extreme radii need not equal the 3.1 and 1.6 of
    // the table and are looked for along the curve. The profile lies in the plane y = 0, where x
    // is the radius.
    const Handle(Geom_BSplineCurve) c = VaseProfile();
    least = std::numeric_limits<double>::infinity();
    largest = 0;
    const int n = 200000;
    for (int i = 0; i <= n; ++i) {
        const double t = c->FirstParameter() + (c->LastParameter() - c->FirstParameter()) * i / n;
        const double x = c->Value(t).X();
        least = std::min(least, x);
        largest = std::max(largest, x);
    }
}

// Asks each kind of turned surface for its two ends along the axis and for its smallest and
// largest radius. Plus names the end further along the axis, so the checks have to find out first
// which way the axis points.
TEST_F(MILFaceMeasuresTest, EndsOfConesSpheresToriAndRevolutions)
{
    // Cylinder and cones: the axis points one face length apart, the apex radius exactly 0.
    struct ConeCase {
        const char* name;
        TopoDS_Shape shape;
        mil_position on;
        double lowRadius, highRadius, height;
    };
    const ConeCase cones[] = {
        {"cylinder", OcctCylinder(2, 5), {2, 0, 2}, 2, 2, 5},
        {"cone to apex", BRepPrimAPI_MakeCone(3, 0, 4).Shape(), {1.5, 0, 2}, 3, 0, 4},
        {"truncated cone", OcctCone(3, 1, 4), {2, 0, 2}, 3, 1, 4},
    };
    for (const ConeCase& c : cones) {
        ComPtr<IBody2> body = BodyOfShape(c.shape);
        const MILFace face = FaceNear(body.Get(), c.on);
        ASSERT_FALSE(face.IsNull()) << c.name;
        mil_position plus, minus;
        double rPlus = -1, rMinus = -1;
        const MILResult<bool> r = face.GetConeEnds(plus, rPlus, minus, rMinus);
        ASSERT_EQ(r.status, MIL_STATUS_OK) << c.name;
        ASSERT_TRUE(r.value) << c.name;
        const mil_unit_vector a = AxisOf(face);
        EXPECT_NEAR(dot(plus - minus, a), c.height, 1e-7) << c.name << ": the plus end lies along the axis";
        // When the axis points down, the plus end is the one at z = 0 and its radius is the low
        // one, so expected values are swapped accordingly.
        const bool up = a.z > 0;
        EXPECT_NEAR(up ? plus.z : minus.z, c.height, 1e-7) << c.name;
        EXPECT_NEAR(up ? rPlus : rMinus, c.highRadius, 1e-7) << c.name;
        EXPECT_NEAR(up ? rMinus : rPlus, c.lowRadius, 1e-7) << c.name;
        EXPECT_NEAR(plus.x, 0, 1e-9) << c.name;
        EXPECT_NEAR(minus.y, 0, 1e-9) << c.name;
        if (c.highRadius == 0) {
            // Exactly 0 is required at the apex, not merely a value within the tolerance, so a
            // caller may compare with zero to recognise a pointed cone.
            EXPECT_EQ(up ? rPlus : rMinus, 0.0) << c.name << ": the apex";
        }
        mil_position sp, sm;
        double a1 = 0, a2 = 0;
        // The form that answers a plain bool must give the very same radius as the one with a
        // status.
        EXPECT_TRUE(face.ConeEnds(sp, a1, sm, a2)) << c.name;
        EXPECT_EQ(a1, rPlus) << c.name;

        // The larger and smaller end, with points on the face at those radii.
        mil_position large, small;
        double rl = -1, rs = -1;
        // This call takes the larger end first, while the sphere's range below takes the smaller
        // one first. The order of the arguments matters since all of them have the same types.
        ASSERT_TRUE(face.GetConeRadiusRange(large, rl, small, rs).value) << c.name;
        EXPECT_NEAR(rl, std::max(c.lowRadius, c.highRadius), 1e-7) << c.name;
        EXPECT_NEAR(rs, std::min(c.lowRadius, c.highRadius), 1e-7) << c.name;
        EXPECT_NEAR(std::hypot(large.x, large.y), rl, 1e-6) << c.name;
        EXPECT_LT(face.GetDistanceTo(large).value, 1e-6) << c.name;
        EXPECT_LT(face.GetDistanceTo(small).value, 1e-6) << c.name;
    }

    // Spheres: the poles of a whole sphere are radius 0; a cut sphere ends at its cut circles.
    struct SphereCase {
        const char* name;
        TopoDS_Shape shape;
        mil_position on;
        double zPlus, rPlus, zMinus, rMinus, smallest, largest;
    };
    // At height z the circle has radius sqrt(4 - z * z), which gives sqrt(1.75) at 1.5, sqrt(3) at
    // -1 and sqrt(3.75) at 0.5. The largest radius is 2 only where the slab contains the equator;
    // otherwise it is the wider of the two cuts.
    const SphereCase spheres[] = {
        {"whole sphere", OcctSphere(2), {2, 0, 0}, 2, 0, -2, 0, 0, 2},
        {"sphere cut across the equator", CutSphere(-1, 1.5), {2, 0, 0}, 1.5, std::sqrt(1.75), -1, std::sqrt(3.0),
         std::sqrt(1.75), 2},
        {"sphere cut above the equator", CutSphere(0.5, 1.5), {std::sqrt(3.0), 0, 1}, 1.5, std::sqrt(1.75), 0.5,
         std::sqrt(3.75), std::sqrt(1.75), std::sqrt(3.75)},
    };
    for (const SphereCase& c : spheres) {
        ComPtr<IBody2> body = BodyOfShape(c.shape);
        const MILFace face = FaceNear(body.Get(), c.on);
        ASSERT_FALSE(face.IsNull()) << c.name;
        mil_position plus, minus;
        double rPlus = -1, rMinus = -1;
        ASSERT_TRUE(face.SphereCaps(mil_vector(0, 0, 1), plus, rPlus, minus, rMinus)) << c.name;
        EXPECT_NEAR(plus.z, c.zPlus, 1e-7) << c.name;
        EXPECT_NEAR(rPlus, c.rPlus, 1e-7) << c.name;
        EXPECT_NEAR(minus.z, c.zMinus, 1e-7) << c.name;
        EXPECT_NEAR(rMinus, c.rMinus, 1e-7) << c.name;
        mil_position small, large;
        double rs = -1, rl = -1;
        // The direction has length 2 here and 1 in the call above, and the measures must not
        // depend on it.
        ASSERT_TRUE(face.GetSphereRadiusRange(mil_vector(0, 0, 2), small, rs, large, rl).value) << c.name;
        EXPECT_NEAR(rs, c.smallest, 1e-7) << c.name;
        EXPECT_NEAR(rl, c.largest, 1e-7) << c.name;
        EXPECT_NEAR(std::hypot(large.x, large.y), rl, 1e-6) << c.name;
        EXPECT_LT(face.GetDistanceTo(large).value, 1e-6) << c.name;
    }

    // Torus: the top and bottom circles of the tube.
    ComPtr<IBody2> torus = BodyOfShape(OcctTorus(5, 1));
    const MILFace ring = FaceNear(torus.Get(), {6, 0, 0});
    ASSERT_FALSE(ring.IsNull());
    mil_position plus, minus;
    double rPlus = -1, rMinus = -1;
    ASSERT_TRUE(ring.TorusEnds(plus, rPlus, minus, rMinus));
    // The torus axis may point either way, so only the height without its sign and the symmetry of
    // both ends are checked. The tube of radius 1 has its top and bottom circles at the ring
    // radius 5.
    EXPECT_NEAR(std::fabs(plus.z), 1, 1e-7);
    EXPECT_NEAR(plus.z + minus.z, 0, 1e-7);
    EXPECT_NEAR(rPlus, 5, 1e-7);
    EXPECT_NEAR(rMinus, 5, 1e-7);
    mil_position near, far;
    double least = 1e9, largest = 0;
    // Thirty-three samples make 32 equal steps, so one of them falls halfway round the tube. Inner
    // and outer circle, 5 - 1 and 5 + 1, are thus met directly and the tolerance can be tight.
    ASSERT_TRUE(ring.GetTorusRadiusRange(33, 33, near, least, far, largest).value);
    EXPECT_NEAR(least, 4, 1e-9);
    EXPECT_NEAR(largest, 6, 1e-9);

    // Revolved B-spline profile: its ends at z = 0 and 6, and its radius range sampled.
    ComPtr<IBody2> vase = BodyOfShape(Vase());
    const MILFace wall = FaceNear(vase.Get(), {2, 0, 0});
    ASSERT_FALSE(wall.IsNull());
    // The axis may run either way here too, so the higher of the two ends is taken as the one at z
    // = 6, with the radius 1.8 of the last profile point.
    ASSERT_TRUE(wall.GetRevolutionEnds(plus, rPlus, minus, rMinus).value);
    EXPECT_NEAR(std::max(plus.z, minus.z), 6, 1e-6);
    EXPECT_NEAR(std::min(plus.z, minus.z), 0, 1e-6);
    EXPECT_NEAR(plus.z > minus.z ? rPlus : rMinus, 1.8, 1e-6);
    EXPECT_NEAR(plus.z > minus.z ? rMinus : rPlus, 2.0, 1e-6);
    double exactLeast = 0, exactLargest = 0;
    VaseRadii(exactLeast, exactLargest);
    least = 1e9;
    largest = 0;
    ASSERT_TRUE(wall.GetRevolutionRadiusRange(201, 201, near, least, far, largest).value);
    // Samples on the surface cannot lie outside its true range, so the limits towards the outside
    // are tight. Towards the inside a grid of 201 may miss the extreme point by a little, which
    // the 1e-3 allows for.
    EXPECT_LE(largest, exactLargest + 1e-9);
    EXPECT_GT(largest, exactLargest - 1e-3);
    EXPECT_GE(least, exactLeast - 1e-9);
    EXPECT_LT(least, exactLeast + 1e-3);
    EXPECT_NEAR(std::hypot(far.x, far.y), largest, 1e-9);
    // Seeds are only improved.
    least = 0.5;
    // No radius of the vase is below 0.5 or above 10, so neither seed can be improved. The call
    // still answers true, and the points given along with the seeds stay as they were.
    largest = 10;
    mil_position keptNear(7, 7, 7), keptFar(8, 8, 8);
    ASSERT_TRUE(wall.GetRevolutionRadiusRange(201, 201, keptNear, least, keptFar, largest).value);
    EXPECT_EQ(least, 0.5);
    EXPECT_EQ(largest, 10);
    EXPECT_EQ(keptFar.x, 8);
}

// Separates the ways a query can come to nothing: the wrong kind of surface gives an OK status
// with the value false, and a host call that fails gives its status. In both, the caller's points
// and radii are not to be relied on as results.
TEST_F(MILFaceMeasuresTest, EndQueriesOnTheWrongKindOrFailingHost)
{
    ComPtr<IBody2> box = BodyOfShape(OcctBox(4, 3, 2));
    const MILFace top = FaceNear(box.Get(), {2, 1.5, 2});
    ComPtr<IBody2> cylinder = BodyOfShape(OcctCylinder(2, 5));
    const MILFace side = FaceNear(cylinder.Get(), {2, 0, 2});
    mil_position p(9, 9, 9), q(9, 9, 9);
    double r1 = 9, r2 = 9;
    // Another kind: status 0, value false, outputs untouched.
    for (const MILResult<bool>& r :
         {top.GetConeEnds(p, r1, q, r2), top.GetSphereCaps(mil_vector(0, 0, 1), p, r1, q, r2),
          top.GetTorusEnds(p, r1, q, r2), side.GetSphereCaps(mil_vector(0, 0, 1), p, r1, q, r2),
          side.GetTorusRadiusRange(5, 5, p, r1, q, r2), top.GetConeRadiusRange(p, r1, q, r2)}) {
        // The braced list runs all six calls before the first check, and they share the same
        // outputs. One look at those outputs after the loop therefore covers all of them.
        EXPECT_EQ(r.status, MIL_STATUS_OK);
        EXPECT_FALSE(r.value);
    }
    EXPECT_EQ(p.x, 9);
    EXPECT_EQ(r1, 9);
    EXPECT_FALSE(top.ConeEnds(p, r1, q, r2));
    EXPECT_FALSE(top.TorusEnds(p, r1, q, r2));

    // Grids of fewer than two samples a direction leave the seeds.
    ComPtr<IBody2> torus = BodyOfShape(OcctTorus(5, 1));
    const MILFace ring = FaceNear(torus.Get(), {6, 0, 0});
    // A grid needs two samples in each direction. Zero and negative numbers are refused in the
    // same way as one.
    for (const auto& [nu, nv] : {std::pair{1, 5}, std::pair{5, 1}, std::pair{0, 0}, std::pair{-3, 4}}) {
        double least = 1e9, largest = 0;
        const MILResult<bool> r = ring.GetTorusRadiusRange(nu, nv, p, least, q, largest);
        EXPECT_FALSE(r.value) << nu << " " << nv;
        EXPECT_EQ(least, 1e9);
        EXPECT_EQ(largest, 0);
    }

    // A failing host query passes its status on.
    ComPtr<IBody2> sphere = BodyOfShape(OcctSphere(2));
    const MILFace ball = FaceNear(sphere.Get(), {2, 0, 0});
    // The failure applies to every later call of that host method until it is cleared. The faces
    // are looked up beforehand, because FaceNear itself depends on the host's answers.
    requestlog::InjectFailure("IFace2::IGetSurface");
    const MILResult<bool> noSurface = side.GetConeEnds(p, r1, q, r2);
    EXPECT_NE(noSurface.status, MIL_STATUS_OK);
    EXPECT_FALSE(noSurface.value);
    requestlog::ClearInjections();
    requestlog::InjectFailure("IFace2::IGetClosestPointOn");
    EXPECT_EQ(ball.GetSphereCaps(mil_vector(0, 0, 1), p, r1, q, r2).status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(ball.GetDistanceTo(mil_position(5, 0, 0)).status, MIL_STATUS_API_FAILURE);
    requestlog::ClearInjections();
    // With the failure cleared the same face answers again, so nothing of the failed call was
    // kept. The point at 5 is 3 away from the sphere of radius 2.
    EXPECT_NEAR(ball.GetDistanceTo(mil_position(5, 0, 0)).value, 3, 1e-9);

    // The extreme point: found, or (when the host cannot find it) false with the point kept.
    mil_position extreme(9, 9, 9);
    const mil_vector none;
    EXPECT_TRUE(side.FaceExtreme(mil_vector(0, 0, 1), none, none, extreme));
    EXPECT_NEAR(extreme.z, 5, 1e-9);
    extreme = mil_position(9, 9, 9);
    requestlog::InjectFailure("IBody2::GetExtremePoint");
    // A host that cannot find an extreme point is not an error here: the status stays OK and only
    // the value is false. Callers have to look at the value as well as the status.
    const MILResult<bool> failed = side.GetFaceExtreme(mil_vector(0, 0, 1), none, none, extreme);
    EXPECT_EQ(failed.status, MIL_STATUS_OK);
    EXPECT_FALSE(failed.value);
    EXPECT_FALSE(side.FaceExtreme(mil_vector(0, 0, 1), none, none, extreme));
    EXPECT_EQ(extreme.x, 9);
    EXPECT_FALSE(side.ConeEnds(p, r1, q, r2)) << "ends of extreme points that cannot be found";
    requestlog::ClearInjections();
    Reported();
}

// Compares the largest distance from an axis with exact values, and requires the face's own method
// and the modeller's to agree to the last bit.
TEST_F(MILFaceMeasuresTest, LargestDistanceFromAnAxisAgreesWithTheShapes)
{
    MIL_MODELER modeller(nullptr);
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        mil_position on, root;
        mil_vector direction;
        double exact, zLow, zHigh;
    };
    // For the parallel axis through x = 1 the farthest point of the cylinder is at x = -2, so the
    // distance is 3. Its direction has length 3 and points down, yet the same distance and the
    // same z bounds from 0 to 5 are expected.
    const Case cases[] = {
        {"cylinder about its axis", OcctCylinder(2, 5), {2, 0, 2}, {0, 0, 0}, {0, 0, 1}, 2, 0, 5},
        {"cylinder about a parallel axis", OcctCylinder(2, 5), {2, 0, 2}, {1, 0, 0}, {0, 0, -3}, 3, 0, 5},
        {"cone about its axis", BRepPrimAPI_MakeCone(3, 0, 4).Shape(), {1.5, 0, 2}, {0, 0, 0}, {0, 0, 1}, 3, 0, 4},
        {"sphere about a diameter", OcctSphere(2), {2, 0, 0}, {0, 0, 0}, {1, 0, 0}, 2, 0, 0},
        {"torus about its axis", OcctTorus(5, 1), {6, 0, 0}, {0, 0, 0}, {0, 0, 1}, 6, -1, 1},
    };
    for (const Case& c : cases) {
        ComPtr<IBody2> body = BodyOfShape(c.shape);
        const MILFace face = FaceNear(body.Get(), c.on);
        ASSERT_FALSE(face.IsNull()) << c.name;
        double d = -1, range[2] = {-9, -9};
        ASSERT_TRUE(face.GetMaxDistanceFromAxis(c.root, c.direction, d, range)) << c.name;
        EXPECT_GE(d, c.exact - 1e-9) << c.name;
        EXPECT_LE(d, c.exact + kRefined) << c.name;
        // The sphere's axis lies along x, so the zeros in its row are no expected range and are
        // not compared.
        if (std::fabs(c.direction.z) > 0) {
            EXPECT_NEAR(range[0], c.zLow, 1e-6) << c.name;
            EXPECT_NEAR(range[1], c.zHigh, 1e-6) << c.name;
        }
        double m = -1, mrange[2] = {0, 0};
        ASSERT_TRUE(modeller.GetMaxDistanceFromAxis(face, c.root, c.direction, m, mrange)) << c.name;
        EXPECT_EQ(m, d) << c.name << ": one body of code";
        EXPECT_EQ(mrange[1], range[1]) << c.name;
    }

    // The revolved profile about its axis, and a free-form sheet about a skew axis against a
    // dense OCCT sampling of its surface.
    ComPtr<IBody2> vase = BodyOfShape(Vase());
    double least = 0, largest = 0;
    VaseRadii(least, largest);
    double d = -1, range[2];
    ASSERT_TRUE(FaceNear(vase.Get(), {2, 0, 0}).GetMaxDistanceFromAxis({0, 0, 0}, {0, 0, 1}, d, range));
    EXPECT_GE(d, largest - 1e-9);
    EXPECT_LE(d, largest + kRefined);

    const TopoDS_Shape sheet = OcctBSplineSheet();
    const TopoDS_Face occtSheet = NearestFace(sheet, 1, 1, 0.5);
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(occtSheet);
    // The point comes from the middle of the surface's parameters, so it lies on the sheet and
    // FaceNear is sure to be given a point of the face.
    const gp_Pnt mid = surface->Value(0.5, 0.5);
    ComPtr<IBody2> sheetBody = BodyOfShape(sheet);
    const MILFace free = FaceNear(sheetBody.Get(), {mid.X(), mid.Y(), mid.Z()});
    ASSERT_FALSE(free.IsNull());
    const gp_Pnt root(1.5, 2, -1);
    const gp_Dir dir(0.3, -0.2, 1);
    double exact = 0;
    const int n = 1000;
    for (int i = 0; i <= n; ++i)
        for (int k = 0; k <= n; ++k) {
            // A gp_Dir has unit length, so the length of the cross product is the distance from
            // the axis itself and needs no division.
            const gp_Vec w(root, surface->Value(double(i) / n, double(k) / n));
            exact = std::max(exact, w.Crossed(gp_Vec(dir)).Magnitude());
        }
    ASSERT_TRUE(free.GetMaxDistanceFromAxis({root.X(), root.Y(), root.Z()}, {dir.X(), dir.Y(), dir.Z()}, d, range));
    // The sampled maximum can only fall short of the true one, so the measure must reach it. A
    // million samples make the shortfall small enough for the upper limit.
    EXPECT_GE(d, exact - 1e-9);
    EXPECT_LE(d, exact + kRefined);

    // No axis, no face.
    EXPECT_FALSE(free.GetMaxDistanceFromAxis({0, 0, 0}, {0, 0, 0}, d, range));
    EXPECT_FALSE(MILFace().GetMaxDistanceFromAxis({0, 0, 0}, {0, 0, 1}, d, range));
    EXPECT_FALSE(modeller.GetMaxDistanceFromAxis(MILFace(), {0, 0, 0}, {0, 0, 1}, d, range));
}

// A slab is given by a point below and a point above along the axis, and only samples between them
// count. The checks cover the largest and smallest distance and the profile of radii, with the
// inputs that must be refused.
TEST_F(MILFaceMeasuresTest, SlabMeasuresAndRadiusProfiles)
{
    MIL_MODELER modeller(nullptr);
    // A cylinder of radius 5 whose whole height lies in the slab.
    ComPtr<IBody2> drum = BodyOfShape(OcctCylinder(5, 10));
    const MILFace wall = FaceNear(drum.Get(), {5, 0, 5});
    ASSERT_FALSE(wall.IsNull());
    double most = -1, least = -1;
    // The slab reaches from -1 to 11 and the drum from 0 to 10, so no sample is lost at the ends.
    ASSERT_TRUE(modeller.GetMaxDistanceInSlab(wall, {0, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 0, 11}, false, 32, most));
    ASSERT_TRUE(modeller.GetMinDistanceInSlab(wall, {0, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 0, 11}, false, 32, least));
    EXPECT_GE(most, 5 - 1e-9);
    EXPECT_LE(most, 5 + kRefined);
    // Even on a constant radius the smallest distance comes back at least 1e-4 above the exact 5,
    // and at most 2e-4 above it. It must not be read as a lower bound of the face.
    EXPECT_GE(least, 5 + 1e-4 - 1e-9);
    EXPECT_LE(least, 5 + kRefined);

    // A cone of radius 3 - z / 2 cut by the slab 1 <= z <= 2: largest 2.5, smallest 2.
    ComPtr<IBody2> cone = BodyOfShape(OcctCone(3, 1, 4));
    const MILFace mantle = FaceNear(cone.Get(), {2, 0, 2});
    // A step count of 0 is accepted like the others and has to give results within the same
    // limits.
    for (int n : {0, 32, 100}) {
        ASSERT_TRUE(mantle.GetMaxDistanceInSlab({0, 0, 0}, {0, 0, 2}, {0, 0, 1}, {0, 0, 2}, false, n, most)) << n;
        EXPECT_GE(most, 2.5 - 1e-9) << n;
        EXPECT_LE(most, 2.5 + kRefined) << n;
        ASSERT_TRUE(mantle.GetMinDistanceInSlab({0, 0, 0}, {0, 0, 2}, {0, 0, 1}, {0, 0, 2}, false, n, least)) << n;
        EXPECT_GE(least, 2 - 1e-9) << n;
        // The smallest radius lies on the slab's upper edge at z = 2, where no row of the grid
        // need fall. The 0.1 allows for the nearest row below it, which is up to 0.2 lower in z.
        EXPECT_LE(least, 2 + 0.1) << n;
        double same = -1;
        ASSERT_TRUE(modeller.GetMaxDistanceInSlab(mantle, {0, 0, 0}, {0, 0, 2}, {0, 0, 1}, {0, 0, 2}, false, n, same));
        EXPECT_EQ(same, most) << n;
    }

    // No sample in the slab, a grid beyond the limit, no axis: false and the output untouched.
    double untouched = -7;
    // The cone ends at z = 4, so the slab from 5 to 6 holds none of it.
    EXPECT_FALSE(mantle.GetMaxDistanceInSlab({0, 0, 0}, {0, 0, 1}, {0, 0, 5}, {0, 0, 6}, false, 32, untouched));
    EXPECT_FALSE(mantle.GetMinDistanceInSlab({0, 0, 0}, {0, 0, 1}, {0, 0, 5}, {0, 0, 6}, false, 32, untouched));
    EXPECT_FALSE(mantle.GetMaxDistanceInSlab({0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 4}, false,
                                             MIL_MEASURE_MAX_STEPS + 1, untouched));
    EXPECT_FALSE(mantle.GetMaxDistanceInSlab({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 4}, false, 32, untouched));
    EXPECT_FALSE(MILFace().GetMaxDistanceInSlab({0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 4}, false, 32, untouched));
    // Every ordered comparison with a NaN is false, so such a bound or root would not be caught by
    // an ordinary range check and is tried on its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(mantle.GetMaxDistanceInSlab({0, 0, 0}, {0, 0, 1}, {0, 0, nan}, {0, 0, 4}, false, 32, untouched));
    EXPECT_FALSE(mantle.GetMaxDistanceInSlab({nan, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 4}, false, 32, untouched));
    EXPECT_EQ(untouched, -7);

    // The radius profile of the cone in four bins along z from 0 to 4: the largest radius of
    // each bin is at its low end.
    double radii[4], positions[4];
    ASSERT_TRUE(mantle.GetRadiusProfile({0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 4}, false, 64, 4, radii, positions));
    // Bin i covers z from i to i + 1, and the cone narrows upwards, so its largest radius is 3 - i
    // / 2 at the low end. For bin 2 that is 2, and the grid may fall short of it by less than 0.1.
    // The position has to lie within the bin.
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(radii[i], 3 - i * 0.5 + 1e-9) << i;
        EXPECT_GT(radii[i], 3 - i * 0.5 - 0.1) << i;
        EXPECT_GE(positions[i], i - 1e-9) << i;
        EXPECT_LE(positions[i], i + 1 + 1e-9) << i;
    }
    double same[4], samePositions[4];
    ASSERT_TRUE(
        modeller.GetRadiusProfile(mantle, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 4}, false, 64, 4, same, samePositions));
    EXPECT_TRUE(std::equal(radii, radii + 4, same));

    // More bins than the grid fills: false, and the empty bins keep -1; nothing is written past
    // the bins asked for.
    std::vector<double> many(2001, 5.0), manyPositions(2001, 5.0);
    EXPECT_FALSE(
        mantle.GetRadiusProfile({0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 4}, false, 32, 2000, many.data(), manyPositions.data()));
    // The guard element is left out of the count, so the -1 values found belong to bins that
    // received no sample.
    EXPECT_NE(std::count(many.begin(), many.end() - 1, -1.0), 0);
    EXPECT_EQ(many.back(), 5.0);
    EXPECT_EQ(manyPositions.back(), 5.0);

    // A slab of no length, one bin, missing arrays, a grid beyond the limit: false.
    EXPECT_FALSE(mantle.GetRadiusProfile({0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 2}, false, 32, 4, radii, positions));
    EXPECT_FALSE(mantle.GetRadiusProfile({0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 4}, false, 32, 1, radii, positions));
    EXPECT_FALSE(mantle.GetRadiusProfile({0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 4}, false, 32, 4, nullptr, positions));
    EXPECT_FALSE(mantle.GetRadiusProfile({0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 4}, false, MIL_MEASURE_MAX_STEPS + 1,
                                         4, radii, positions));
    EXPECT_FALSE(mantle.GetRadiusProfile({0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, nan}, false, 32, 4, radii, positions));
}

// Checks the polygon through the outer loop in parameter space and the flag that drops samples
// outside it. Without the flag the whole parameter box is sampled, including parts the face does
// not cover.
TEST_F(MILFaceMeasuresTest, BoundaryPolygonKeepsSamplesOnTheFace)
{
    // The top disc of a cylinder: its parameter box reaches the corners of the square about
    // it, the boundary does not.
    ComPtr<IBody2> cylinder = BodyOfShape(OcctCylinder(2, 5));
    const MILFace disc = FaceNear(cylinder.Get(), {0.5, 0.5, 5});
    ASSERT_FALSE(disc.IsNull());
    double *us = nullptr, *vs = nullptr;
    int count = 0;
    disc.FaceBoundaryPolygon(us, vs, count);
    EXPECT_EQ(count, 11) << "ten points of the circle and the closing point";
    ASSERT_NE(us, nullptr);
    EXPECT_EQ(us[count - 1], us[0]);
    // The arrays hold one value more than count says, again the first point, so the closing point
    // appears twice.
    EXPECT_EQ(us[count], us[0]);
    // Both arrays are allocated by the call and belong to the caller, who frees them with
    // delete[].
    delete[] us;
    delete[] vs;
    double inside = -1, everywhere = -1;
    ASSERT_TRUE(disc.GetMaxDistanceInSlab({0, 0, 0}, {0, 0, 1}, {0, 0, 4}, {0, 0, 6}, true, 64, inside));
    ASSERT_TRUE(disc.GetMaxDistanceInSlab({0, 0, 0}, {0, 0, 1}, {0, 0, 4}, {0, 0, 6}, false, 64, everywhere));
    EXPECT_LE(inside, 2 + kRefined);
    // Ten points make a decagon in a circle of radius 2, whose sides come as close as 2 * cos(pi /
    // 10), about 1.902, to the centre. The filtered measure may lose the rim between two points
    // but no more than that.
    EXPECT_GT(inside, 2 * std::cos(M_PI / 10) - 1e-9) << "at least the decagon's inner radius";
    // The corners of the square about the circle are at 2 * sqrt(2), about 2.83, so samples off
    // the face do count when the flag is not set.
    EXPECT_NEAR(everywhere, 2 * std::sqrt(2.0), kRefined);

    // A box face: four line edges walked in loop order, whichever way each edge runs.
    ComPtr<IBody2> box = BodyOfShape(OcctBox(4, 3, 2));
    const MILFace top = FaceNear(box.Get(), {2, 1.5, 2});
    top.FaceBoundaryPolygon(us, vs, count);
    ASSERT_EQ(count, 5);
    double area = 0;
    // This is the shoelace sum. It needs the closing point as its last partner, and its sign
    // depends on the sense of the loop, so the absolute value is compared: 4 * 3 = 12.
    for (int i = 0; i + 1 < count; ++i) area += us[i] * vs[i + 1] - us[i + 1] * vs[i];
    EXPECT_NEAR(std::fabs(area) / 2, 12, 1e-9) << "the polygon is the face's rectangle";
    delete[] us;
    delete[] vs;
    double most = -1;
    // The slab from 1 to 3 contains the top at z = 2. Its corner at (4, 3) is sqrt(16 + 9) = 5
    // from the z axis.
    ASSERT_TRUE(top.GetMaxDistanceInSlab({0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 3}, true, 32, most));
    EXPECT_GE(most, 5 - 1e-9);
    EXPECT_LE(most, 5 + kRefined);

    // A face with no outer loop has no polygon.
    ComPtr<IBody2> sphere = BodyOfShape(OcctSphere(2));
    FaceNear(sphere.Get(), {2, 0, 0}).FaceBoundaryPolygon(us, vs, count);
    EXPECT_EQ(count, 0);
    // The pointer still held the address freed above, so finding null shows that the call resets
    // its outputs even when there is no polygon.
    EXPECT_EQ(us, nullptr);
}

TEST_F(MILFaceMeasuresTest, FarthestTessellationCorner)
{
    MIL_MODELER modeller(nullptr);
    // A plane: a corner of the face's tessellation exactly.
    ComPtr<IBody2> box = BodyOfShape(OcctBox(4, 3, 2));
    const MILFace top = FaceNear(box.Get(), {2, 1.5, 2});
    mil_position out(9, 9, 9);
    // The small y part decides between the corners (4, 0) and (4, 3), which are equally far along
    // x: they reach 4.0 and 4.3 before the direction's length is taken out.
    ASSERT_TRUE(modeller.FarthestFacePoint(top, mil_vector(1, 0.1, 0), out));
    EXPECT_EQ(out.x, 4);
    EXPECT_EQ(out.y, 3);
    EXPECT_EQ(out.z, 2);

    // A curved face: the farthest corner moved outward along the direction by a thousandth of
    // the tolerance.
    ComPtr<IBody2> cylinder = BodyOfShape(OcctCylinder(2, 5));
    const MILFace side = FaceNear(cylinder.Get(), {2, 0, 2});
    ASSERT_TRUE(modeller.FarthestFacePoint(side, mil_vector(0, 0, 1), out));
    // The tolerance is 0.02, so the outward shift is 0.00002 and the point lies just beyond the
    // rim at z = 5.
    EXPECT_NEAR(out.z, 5 + 0.02 / 1000, 1e-12);
    EXPECT_NEAR(std::hypot(out.x, out.y), 2, 1e-9);
    ASSERT_TRUE(modeller.FarthestFacePoint(side, mil_vector(1, 0, 0), out));
    // Corners of the tessellation lie on the cylinder but need not hit its farthest line, so the
    // point may fall short by less than the tolerance and exceed the radius only by the shift.
    EXPECT_GT(out.x, 2 - 0.02);
    EXPECT_LE(out.x, 2 + 0.02 / 1000 + 1e-12);

    mil_position kept(9, 9, 9);
    EXPECT_FALSE(modeller.FarthestFacePoint(side, mil_vector(0, 0, 0), kept));
    EXPECT_FALSE(modeller.FarthestFacePoint(MILFace(), mil_vector(0, 0, 1), kept));
    requestlog::InjectFailure("IBody2::IGetTessellation");
    EXPECT_FALSE(modeller.FarthestFacePoint(side, mil_vector(0, 0, 1), kept));
    requestlog::ClearInjections();
    // Here the tessellation object is obtained and the tessellating call answers 0 in place of
    // failing, which has to lead to the same refusal and an untouched point.
    requestlog::InjectAnswer("ITessellation::Tessellate", 0);
    EXPECT_FALSE(modeller.FarthestFacePoint(side, mil_vector(0, 0, 1), kept));
    requestlog::ClearInjections();
    EXPECT_EQ(kept.x, 9);
    Reported();
}

// A face whose parameter box is scripted and whose surface is that of a real face: every other
// request is refused.
class ScriptedBoxFace : public MilRefusingFace {
public:
    // The box is copied, so the caller's array may go away. The real face is held for as long as
    // this one lives, because surface requests are passed on to it.
    ScriptedBoxFace(IFace2* real, const double box[4]) : m_real(real) { std::copy(box, box + 4, m_box); }

    HRESULT IGetUVBounds(double* uv4) override
    {
        // The four values are u low, u high, v low and v high, and the caller's array must have
        // room for them all.
        std::copy(m_box, m_box + 4, uv4);
        return S_OK;
    }
    HRESULT IGetSurface(ISurface** surface) override { return m_real->IGetSurface(surface); }

private:
    ComPtr<IFace2> m_real;
    double m_box[4];
};

// Grids are counted by index: a box of zero width is sampled along its one line and ends; a
// box with a bound that is not a number (or infinite) is refused before any sampling.
TEST_F(MILFaceMeasuresTest, DegenerateParameterBoxesEndAndAreRefused)
{
    ComPtr<IBody2> drum = BodyOfShape(OcctCylinder(5, 10));
    const MILFace wall = FaceNear(drum.Get(), {5, 0, 5});
    ASSERT_FALSE(wall.IsNull());
    double real[4];
    ASSERT_TRUE(wall.UVBounds(real));
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double box[4];
        bool answers;
    };
    // One pair of equal bounds leaves a line and two pairs leave a single point. Both still lie on
    // the drum of radius 5, so the measures are the same as for the whole wall.
    const Case cases[] = {
        {"zero width in u", {real[0] + 1, real[0] + 1, real[2], real[3]}, true},
        {"zero width in both", {real[0], real[0], real[2] + 2, real[2] + 2}, true},
        {"u low not a number", {nan, real[1], real[2], real[3]}, false},
        {"v high not a number", {real[0], real[1], real[2], nan}, false},
        {"infinite", {real[0], inf, real[2], real[3]}, false},
    };
    for (const Case& c : cases) {
        // Attach takes over the reference the new object starts with and adds none, so the object
        // goes away with this pointer and the wrapper.
        auto host = ComPtr<ScriptedBoxFace>::Attach(new ScriptedBoxFace(static_cast<IFace2*>(wall.GetHostPtr()), c.box));
        const MILFace face(static_cast<IFace2*>(host.Get()));
        double most = -7, least = -7;
        EXPECT_EQ(face.GetMaxDistanceInSlab({0, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 0, 11}, false, 32, most), c.answers)
            << c.name;
        EXPECT_EQ(face.GetMinDistanceInSlab({0, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 0, 11}, false, 32, least), c.answers)
            << c.name;
        if (c.answers) {
            EXPECT_GE(most, 5 - 1e-9) << c.name;
            EXPECT_LE(most, 5 + kRefined) << c.name;
            EXPECT_LE(least, 5 + kRefined) << c.name;
        } else {
            EXPECT_EQ(most, -7) << c.name;
        }
        double radii[2] = {-7, -7}, positions[2] = {-7, -7};
        // A box shrunk to one point can fill only one of the two bins, so for accepted boxes the
        // answer is left open and only the refusals are checked.
        const bool profile =
            face.GetRadiusProfile({0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 10}, false, 32, 2, radii, positions);
        if (!c.answers) {
            EXPECT_FALSE(profile) << c.name;
            EXPECT_EQ(radii[0], -7) << c.name;
        }
        double range[2];
        if (!c.answers) {
            EXPECT_FALSE(face.GetMaxDistanceFromAxis({0, 0, 0}, {0, 0, 1}, most, range)) << c.name;
        }
    }

    // The torus's sampled radius range on the same boxes: zero widths sample one line or point,
    // a box that is not finite leaves the seeds.
    ComPtr<IBody2> torus = BodyOfShape(OcctTorus(5, 1));
    const MILFace ring = FaceNear(torus.Get(), {6, 0, 0});
    ASSERT_TRUE(ring.UVBounds(real));
    struct RingCase {
        double box[4];
        bool answers;
        double least, largest;
    };
    // The second parameter runs round the tube and starts on the outer circle. A box without width
    // in u still meets radii 4 and 6, while one without width in v stays on the outer circle at 6.
    // Refused boxes keep the seeds 1e9 and 0.
    const RingCase rings[] = {
        {{real[0], real[1], real[2], real[3]}, true, 4, 6},
        {{real[0], real[0], real[2], real[3]}, true, 4, 6},
        {{real[0], real[1], real[2], real[2]}, true, 6, 6},
        {{real[0], real[1], nan, real[3]}, false, 1e9, 0},
        {{-inf, real[1], real[2], real[3]}, false, 1e9, 0},
    };
    for (const RingCase& c : rings) {
        auto host = ComPtr<ScriptedBoxFace>::Attach(new ScriptedBoxFace(static_cast<IFace2*>(ring.GetHostPtr()), c.box));
        const MILFace face(static_cast<IFace2*>(host.Get()));
        double least = 1e9, largest = 0;
        mil_position p, q;
        EXPECT_EQ(face.GetTorusRadiusRange(33, 33, p, least, q, largest).value, c.answers) << c.box[0] << " " << c.box[2];
        EXPECT_NEAR(least, c.least, 1e-9) << c.box[0] << " " << c.box[2];
        EXPECT_NEAR(largest, c.largest, 1e-9) << c.box[0] << " " << c.box[2];
    }
    Reported();
}

// Every cylinder and cone of three occt-misc models: the ends along the axis lie as far apart as the
// face's boundary reaches along it, at the radius of the surface there, and the largest
// distance from the axis is the radius of the wider end.
TEST_F(MILFaceMeasuresTest, CylindersAndConesOfARealModel)
{
    int checked = 0;
    for (const char* model : {"occ/Pump_Nut.brep", "occ/Axis_of_bearing.brep", "occ/Motor-c.brep"}) {
        const TopoDS_Shape shape = OcctModel(model);
        if (shape.IsNull()) {
            GTEST_SKIP() << "occt-misc is not installed";
        }
        ComPtr<IBody2> body = BodyOfShape(shape);
        for (const ComPtr<IFace2>& f : FacesOf(body.Get())) {
            const MILFace face(f.Get());
            const MILResult<mil_position> inside = face.GetInteriorPoint();
            // Faces that give no interior point, or whose point cannot be matched to a face of the
            // OCCT shape, are passed over, because the expected values come from that matching
            // face.
            if (inside.status != MIL_STATUS_OK) continue;
            double gap = 1;
            const TopoDS_Face occt = NearestFace(shape, inside.value.x, inside.value.y, inside.value.z, &gap);
            if (gap > 1e-7) continue;
            const BRepAdaptor_Surface surface(occt);
            gp_Ax1 axis;
            if (surface.GetType() == GeomAbs_Cylinder)
                axis = surface.Cylinder().Axis();
            else if (surface.GetType() == GeomAbs_Cone)
                axis = surface.Cone().Axis();
            else
                continue;
            // Signed distance of a point from the axis location, measured along the OCCT axis.
            // Both ends and the radius formula below use this same scale.
            const auto along = [&](const gp_Pnt& p) { return gp_Vec(axis.Location(), p).Dot(gp_Vec(axis.Direction())); };
            const auto radiusAt = [&](double t) {
                if (surface.GetType() == GeomAbs_Cylinder) return surface.Cylinder().Radius();
                const gp_Cone cone = surface.Cone();
                // The reference radius belongs to the axis location, where t is 0, and changes by
                // the tangent of the half angle for each unit along the axis. With radius 3 and a
                // tangent of -0.5, t = 2 gives 2.
                return cone.RefRadius() + t * std::tan(cone.SemiAngle());
            };
            double low = std::numeric_limits<double>::infinity(), high = -low;
            for (TopExp_Explorer e(occt, TopAbs_EDGE); e.More(); e.Next()) {
                // A degenerated edge, such as the one at a cone's apex, has no curve in space to
                // sample.
                if (BRep_Tool::Degenerated(TopoDS::Edge(e.Current()))) continue;
                const BRepAdaptor_Curve curve(TopoDS::Edge(e.Current()));
                for (int i = 0; i <= 2000; ++i) {
                    const double t = along(curve.Value(curve.FirstParameter() +
                                                       (curve.LastParameter() - curve.FirstParameter()) * i / 2000));
                    low = std::min(low, t);
                    high = std::max(high, t);
                }
            }
            // Tolerances grow with the length of the face but never fall below those for a length
            // of 1, so short faces are not held to limits finer than the arithmetic allows.
            const double scale = std::max(1.0, high - low);
            mil_position plus, minus;
            double rPlus = -1, rMinus = -1;
            ASSERT_TRUE(face.ConeEnds(plus, rPlus, minus, rMinus)) << checked;
            const mil_unit_vector a = AxisOf(face);
            // The wrapper's axis may point against OCCT's. The plus end then lies at the low end
            // of the sampled range, and the expected radii change places.
            const bool same = gp_Dir(a.x, a.y, a.z).Dot(axis.Direction()) > 0;
            EXPECT_NEAR(std::fabs(dot(plus - minus, a)), high - low, 1e-4 * scale) << checked;
            EXPECT_NEAR(same ? rPlus : rMinus, radiusAt(high), 1e-6 * scale) << checked;
            EXPECT_NEAR(same ? rMinus : rPlus, radiusAt(low), 1e-6 * scale) << checked;
            // The radius changes linearly along the axis, so its maximum over the face is at one
            // of the two ends.
            const double widest = std::max(radiusAt(high), radiusAt(low));
            double d = -1, range[2];
            const gp_Pnt o = axis.Location();
            const gp_Dir z = axis.Direction();
            ASSERT_TRUE(face.GetMaxDistanceFromAxis({o.X(), o.Y(), o.Z()}, {z.X(), z.Y(), z.Z()}, d, range)) << checked;
            EXPECT_GE(d, widest - 1e-9) << checked;
            EXPECT_LE(d, widest + kRefined) << checked;
            ++checked;
        }
    }
    // The loop skips faces in several places, so without a minimum the test could pass having
    // compared nothing.
    EXPECT_GE(checked, 20);
    Reported();
}

}  // namespace
}  // namespace milfacemeasures_test_file
