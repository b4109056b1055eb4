// The surface coincidence tests per kind at and around the options' tolerances (every test is
// strict: a difference equal to the tolerance fails), the orientation rule and the spline data.

#include <gtest/gtest.h>

#include <cmath>

#include <BRepAdaptor_Surface.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <TopoDS.hxx>
#include <TopExp_Explorer.hxx>

#include "bodydiff/facediff/tests/FaceDiffBodies.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

namespace requestlog = platform::requestlog;

// 2^-13: sums of it with small whole numbers are exact, so a difference equal to the tolerance
// is exactly that.
constexpr double kExactTolerance = 1.0 / 8192.0;

TopoDS_Shape FirstFaceReversed(const TopoDS_Shape& shape)
{
    TopExp_Explorer e(shape, TopAbs_FACE);
    return TopoDS::Face(e.Current()).Reversed();
}

class FaceDiffSurfacesTest : public FaceDiffTest {
protected:
    // A pair of the two faces with records the test fills in.
    template <class P>
    std::unique_ptr<FaceDiff> PairOf(const MILFace& f1, const MILFace& f2, int kind, const P& p1, const P& p2)
    {
        auto pair = std::make_unique<FaceDiff>(f1, f2);
        pair->kind = kind;
        pair->params1 = &p1;
        pair->params2 = &p2;
        return pair;
    }
};

BDiffPlaneParams Plane(mil_position root, mil_vector normal)
{
    BDiffPlaneParams p;
    p.root = root;
    p.normal = mil_unit_vector(normal);
    return p;
}

TEST_F(FaceDiffSurfacesTest, PlanesParallelWithinTheAngleAndOnEachOther)
{
    const double at = 1e-6;
    const double lt = kExactTolerance;
    GetBodyDiffOptions().angularTolerance = at;
    GetBodyDiffOptions().linearTolerance = lt;
    const MILFace a = Track(RectangleSheet()).GetFirstFace();
    const MILFace b = Track(RectangleSheet()).GetFirstFace();
    struct Case {
        double angle;   // between the normals, about x
        double offset;  // of the second root along the first normal
        double slide;   // of the second root within the plane
        bool match;
    };
    const Case cases[] = {
        {0, 0, 0, true},           {0.5 * at, 0, 0, true},    {2 * at, 0, 0, false},
        {mil_pi, 0, 0, true},      {mil_pi - 2 * at, 0, 0, false},
        {0, 0.5 * lt, 0, true},    {0, lt, 0, false},         {0, -lt, 0, false},
        {0, 2 * lt, 0, false},     {0, 0, 50, true},          {0, 1e-3, 50, false},
    };
    for (const Case& c : cases) {
        const BDiffPlaneParams p1 = Plane({0, 0, 0}, {0, 0, 1});
        const BDiffPlaneParams p2 = Plane({c.slide, 0, c.offset}, {0, -std::sin(c.angle), std::cos(c.angle)});
        auto pair = PairOf(a, b, 0, p1, p2);
        EXPECT_EQ(pair->SurfacesMatch(false), c.match) << c.angle << " " << c.offset << " " << c.slide;
    }
}

TEST_F(FaceDiffSurfacesTest, PlaneOrientationFollowsTheFaceSenses)
{
    const MILFace a = Track(RectangleSheet()).GetFirstFace();
    const MILFace same = Track(RectangleSheet()).GetFirstFace();
    const MILFace reversed = Track(FirstFaceReversed(RectangleSheet())).GetFirstFace();
    ASSERT_NE(a.GetSense().value, reversed.GetSense().value);
    const BDiffPlaneParams up = Plane({0, 0, 0}, {0, 0, 1});
    const BDiffPlaneParams down = Plane({0, 0, 0}, {0, 0, -1});
    struct Case {
        const MILFace* second;
        const BDiffPlaneParams* params2;
        bool oriented;
        bool unoriented;
    };
    const Case cases[] = {
        {&same, &up, true, true},
        {&same, &down, false, true},
        // Opposite surface normals on faces of opposite senses: the faces point the same way.
        {&reversed, &down, true, true},
        {&reversed, &up, false, true},
    };
    for (const Case& c : cases) {
        auto pair = PairOf(a, *c.second, 0, up, *c.params2);
        EXPECT_EQ(pair->SurfacesMatch(true), c.oriented);
        EXPECT_EQ(pair->SurfacesMatch(false), c.unoriented);
    }
    // Without records the planes are read from the faces: the real faces point opposite ways.
    FaceDiff fromFaces(a, reversed);
    fromFaces.kind = 0;
    EXPECT_FALSE(fromFaces.SurfacesMatch(true));
    EXPECT_TRUE(fromFaces.SurfacesMatch(false));
}

BDiffConeParams Cone(mil_position root, mil_vector axis, double radius, double halfAngle)
{
    BDiffConeParams p;
    p.root = root;
    p.axis = mil_unit_vector(axis);
    p.radius = radius;
    p.halfAngle = halfAngle;
    return p;
}

TEST_F(FaceDiffSurfacesTest, CylindersAndConesOnOneAxis)
{
    const double at = 1e-6;
    const double lt = kExactTolerance;
    GetBodyDiffOptions().angularTolerance = at;
    GetBodyDiffOptions().linearTolerance = lt;
    const MILFace a = FaceNear(Track(PlateWithHole()), 13, 10, 1);
    const MILFace b = FaceNear(Track(PlateWithHole()), 13, 10, 1);
    struct Case {
        BDiffConeParams second;
        bool match;
    };
    const BDiffConeParams first = Cone({10, 10, 0}, {0, 0, 1}, 3, 0);
    const Case cases[] = {
        {Cone({10, 10, 0}, {0, 0, 1}, 3, 0), true},
        {Cone({10, 10, 7}, {0, 0, -1}, 3, 0), true},  // another root on the axis, the axis reversed
        {Cone({10, 10, 0}, {0, 0, 1}, 3 + 0.5 * lt, 0), true},
        {Cone({10, 10, 0}, {0, 0, 1}, 3 + lt, 0), false},
        {Cone({10, 10, 0}, {0, 0, 1}, 3, 0.5 * at), true},
        {Cone({10, 10, 0}, {0, 0, 1}, 3, 2 * at), false},
        {Cone({10, 10.001, 0}, {0, 0, 1}, 3, 0), false},
    };
    for (const Case& c : cases) {
        auto pair = PairOf(a, b, 1, first, c.second);
        EXPECT_EQ(pair->SurfacesMatch(true), c.match) << c.second.root.y << " " << c.second.radius;
    }
    // Cones of one axis and half-angle match whatever their radii at the roots.
    const BDiffConeParams cone1 = Cone({10, 10, 0}, {0, 0, 1}, 3, 0.3);
    const BDiffConeParams cone2 = Cone({10, 10, 0}, {0, 0, 1}, 5, 0.3);
    EXPECT_TRUE(PairOf(a, b, 1, cone1, cone2)->SurfacesMatch(false));
}

// A cylinder narrower than the linear tolerance (the 0.1 mm bend of a lead, in metres) is
// oriented like any other: the same face matches itself and its reversed copy does not.
TEST_F(FaceDiffSurfacesTest, CylindersBelowTheLinearToleranceKeepTheirOrientation)
{
    for (const double radius : {5e-5, 1e-4, 3.0}) {
        SCOPED_TRACE(radius);
        const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(radius, 10 * radius).Shape();
        TopoDS_Shape side;
        for (TopExp_Explorer e(cylinder, TopAbs_FACE); e.More() && side.IsNull(); e.Next())
            if (BRepAdaptor_Surface(TopoDS::Face(e.Current())).GetType() == GeomAbs_Cylinder) side = e.Current();
        ASSERT_FALSE(side.IsNull());
        const MILFace a = Track(side).GetFirstFace();
        const MILFace b = Track(side).GetFirstFace();
        const MILFace reversed = Track(side.Reversed()).GetFirstFace();
        const BDiffConeParams p = Cone({0, 0, 0}, {0, 0, 1}, radius, 0);
        EXPECT_TRUE(PairOf(a, b, 1, p, p)->SurfacesMatch(true));
        EXPECT_FALSE(PairOf(a, reversed, 1, p, p)->SurfacesMatch(true));
    }
}

TEST_F(FaceDiffSurfacesTest, SpheresByCentreAndRadius)
{
    const double lt = kExactTolerance;
    GetBodyDiffOptions().linearTolerance = lt;
    const MILFace a = Track(BRepPrimAPI_MakeSphere(gp_Pnt(1, 2, 3), 4).Shape()).GetFirstFace();
    const MILFace b = Track(BRepPrimAPI_MakeSphere(gp_Pnt(1, 2, 3), 4).Shape()).GetFirstFace();
    const MILFace inside = Track(FirstFaceReversed(BRepPrimAPI_MakeSphere(gp_Pnt(1, 2, 3), 4).Shape())).GetFirstFace();
    auto sphere = [](mil_position c, double r) {
        BDiffSphParams p;
        p.centre = c;
        p.radius = r;
        return p;
    };
    const BDiffSphParams first = sphere({1, 2, 3}, 4);
    struct Case {
        BDiffSphParams second;
        bool match;
    };
    const Case cases[] = {
        {sphere({1, 2, 3}, 4), true},
        {sphere({1 + 0.5 * lt, 2, 3}, 4), true},
        {sphere({1 + lt, 2, 3}, 4), false},
        {sphere({1 + 0.6 * lt, 2 + 0.6 * lt, 3 + 0.6 * lt}, 4), false},  // each coordinate near, the distance not
        {sphere({1, 2, 3}, 4 + 0.5 * lt), true},
        {sphere({1, 2, 3}, 4 - lt), false},
    };
    for (const Case& c : cases) EXPECT_EQ(PairOf(a, b, 2, first, c.second)->SurfacesMatch(true), c.match);
    // The orientation rule: an inside-out sphere faces the other way.
    EXPECT_FALSE(PairOf(a, inside, 2, first, first)->SurfacesMatch(true));
    EXPECT_TRUE(PairOf(a, inside, 2, first, first)->SurfacesMatch(false));
    // Without records there is nothing to orient by.
    FaceDiff bare(a, b);
    bare.kind = 2;
    EXPECT_FALSE(bare.SurfacesMatch(true));
    EXPECT_TRUE(bare.SurfacesMatch(false));
}

TEST_F(FaceDiffSurfacesTest, ToriByAxisRadiiAndCentre)
{
    const double lt = kExactTolerance;
    GetBodyDiffOptions().linearTolerance = lt;
    const MILFace a = Track(BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 1), gp::DZ()), 5, 1).Shape()).GetFirstFace();
    const MILFace b = Track(BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 1), gp::DZ()), 5, 1).Shape()).GetFirstFace();
    const MILFace inside =
        Track(FirstFaceReversed(BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 1), gp::DZ()), 5, 1).Shape())).GetFirstFace();
    auto torus = [](mil_position c, double major, double minor) {
        BDiffTorParams p;
        p.centre = c;
        p.axis = mil_unit_vector(0, 0, 1);
        p.firstRadius = major;
        p.secondRadius = minor;
        return p;
    };
    const BDiffTorParams first = torus({0, 0, 1}, 5, 1);
    struct Case {
        BDiffTorParams second;
        bool match;
    };
    const Case cases[] = {
        {torus({0, 0, 1}, 5, 1), true},
        {torus({0, 0, 1}, 5 + 0.5 * lt, 1), true},
        {torus({0, 0, 1}, 5, 1 - 0.5 * lt), true},
        {torus({0, 0, 1}, 5 + lt, 1), false},
        {torus({0, 0, 1}, 5, 1 + lt), false},
        {torus({0, 0, 1.5}, 5, 1), false},  // on the same axis, another centre
    };
    for (const Case& c : cases) EXPECT_EQ(PairOf(a, b, 3, first, c.second)->SurfacesMatch(true), c.match);
    EXPECT_FALSE(PairOf(a, inside, 3, first, first)->SurfacesMatch(true));
    EXPECT_TRUE(PairOf(a, inside, 3, first, first)->SurfacesMatch(false));
}

TEST_F(FaceDiffSurfacesTest, AFailedCentreEvaluationOrientsNothing)
{
    const MILFace a = FaceNear(Track(PlateWithHole()), 13, 10, 1);
    const MILFace b = FaceNear(Track(PlateWithHole()), 13, 10, 1);
    const BDiffConeParams axis = Cone({10, 10, 0}, {0, 0, 1}, 3, 0);
    auto pair = PairOf(a, b, 1, axis, axis);
    EXPECT_TRUE(pair->SurfacesMatch(true));
    requestlog::InjectFailure("ISurface::IEvaluate");
    EXPECT_FALSE(pair->ConeOrientationAgrees(true));
    EXPECT_TRUE(pair->ConeOrientationAgrees(false));
    requestlog::ClearInjections();
    // Zero points and normals would make two spheres agree: a failed evaluation must not.
    const MILFace s1 = Track(BRepPrimAPI_MakeSphere(gp_Pnt(1, 2, 3), 4).Shape()).GetFirstFace();
    const MILFace s2 = Track(BRepPrimAPI_MakeSphere(gp_Pnt(1, 2, 3), 4).Shape()).GetFirstFace();
    BDiffSphParams centre;
    centre.centre = mil_position(1, 2, 3);
    centre.radius = 4;
    auto spheres = PairOf(s1, s2, 2, centre, centre);
    EXPECT_TRUE(spheres->SphereOrientationAgrees(true));
    requestlog::InjectFailure("ISurface::IEvaluate");
    EXPECT_FALSE(spheres->SphereOrientationAgrees(true));
    EXPECT_FALSE(spheres->SurfacesMatch(true));
    EXPECT_TRUE(spheres->SurfacesMatch(false));
}

TEST_F(FaceDiffSurfacesTest, SplineDataAndSampledSurfaces)
{
    const MILFace a = Track(BSplineSheet()).GetFirstFace();
    const MILFace copy = Track(BSplineSheet()).GetFirstFace();
    const MILFace refined = Track(BSplineSheetRefined()).GetFirstFace();
    const MILFace lifted = Track(Moved(BSplineSheet(), 0, 0, 1e-3)).GetFirstFace();
    const MILFace nudged = Track(Moved(BSplineSheet(), 0, 0, 5e-5)).GetFirstFace();
    struct Case {
        const MILFace* second;
        bool splineEqual;
        bool match;
    };
    const Case cases[] = {
        {&copy, true, true},
        {&nudged, true, true},    // control points within the linear tolerance
        {&refined, false, true},  // other data, the same surface: sampled
        {&lifted, false, false},
    };
    for (const Case& c : cases) {
        FaceDiff pair(a, *c.second);
        pair.kind = 4;
        EXPECT_EQ(pair.SplineDataEqual(), c.splineEqual);
        EXPECT_EQ(pair.SurfacesMatch(true), c.match);
    }
    // A face of no parameter extent gives no sample, and no sample is no match.
    FaceDiff pair(a, refined);
    pair.kind = 4;
    requestlog::InjectFailure("IFace2::IGetUVBounds");
    EXPECT_FALSE(pair.SurfacesMatch(true));
    requestlog::ClearInjections();
    EXPECT_TRUE(pair.SurfacesMatch(true));
    // Equal spline data still matches without sampling.
    FaceDiff equal(a, copy);
    equal.kind = 4;
    requestlog::InjectFailure("IFace2::IGetUVBounds");
    EXPECT_TRUE(equal.SurfacesMatch(true));
}

TEST_F(FaceDiffSurfacesTest, KindsOutsideTheTestsNeverMatch)
{
    const MILFace a = Track(RectangleSheet()).GetFirstFace();
    for (int kind : {5, -1, 6}) {
        FaceDiff pair(a, a);
        pair.kind = kind;
        EXPECT_FALSE(pair.SurfacesMatch(false));
    }
}

}  // namespace
}  // namespace halvory::test
