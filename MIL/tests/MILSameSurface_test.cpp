// Coincident surfaces of two faces on OCCT bodies: split planes, reversed planes, planes apart,
// cylinders apart or of nearly equal radius, cones on one axis, B-spline faces against planes,
// extrusions, and parameter boxes that give no samples.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/Common/KMIL/MILSameSurface.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"

namespace milsamesurface_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

class MILSameSurfaceTest : public MilWrapperTest {
protected:
    // Keeps the host body alive and answers its face nearest to the point.
    MILFace Face(const TopoDS_Shape& shape, double x, double y, double z)
    {
        m_bodies.push_back(BodyOfShape(shape));
        EXPECT_TRUE(m_bodies.back());
        for (const ComPtr<IFace2>& face : FacesOf(m_bodies.back().Get())) {
            const MILFace candidate(face.Get());
            mil_position p(x, y, z);
            if (distance(candidate.GetClosestPointOn(p).value, p) < 1e-7) return candidate;
        }
        ADD_FAILURE() << "no face at " << x << " " << y << " " << z;
        return MILFace();
    }
    std::vector<ComPtr<IBody2>> m_bodies;
};

TopoDS_Shape Moved(const TopoDS_Shape& s, double dx, double dy, double dz)
{
    gp_Trsf t;
    t.SetTranslation(gp_Vec(dx, dy, dz));
    return BRepBuilderAPI_Transform(s, t, true).Shape();
}

TopoDS_Shape BoxAt(double x, double y, double z, double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

TopoDS_Shape Cylinder(double x, double r, double h = 4)
{
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 0, 0), gp_Dir(0, 0, 1)), r, h).Shape();
}

// A cone on the z axis from radius r1 at z to radius r2 at z + h.
TopoDS_Shape Cone(double z, double r1, double r2, double h)
{
    return BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)), r1, r2, h).Shape();
}

// A B-spline face over [0, 4] x [0, 3]: flat in z = 0, or with a bump.
TopoDS_Shape BSplineFace(bool bump)
{
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            poles(i, j) = gp_Pnt((i - 1) * 4.0 / 3, (j - 1) * 1.0, bump && i == 2 && j == 3 ? 1.0 : 0.0);
    TColStd_Array1OfReal knots(1, 2);
    TColStd_Array1OfInteger mults(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    mults(1) = mults(2) = 4;
    Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
    return BRepBuilderAPI_MakeFace(s, 1e-7).Face();
}

TEST_F(MILSameSurfaceTest, AnalyticFacesAsTheirParametersSay)
{
    const TopoDS_Shape halves = BRepAlgoAPI_Fuse(BoxAt(0, 0, 0, 5, 10, 10), BoxAt(5, 0, 0, 5, 10, 10)).Shape();
    const double h = 2.0 / std::tan(M_PI / 8);  // radius 10 to 8 along a cone of half-angle 22.5 degrees
    struct Case {
        const char* what;
        MILFace p, q;
        bool same;
    };
    const std::vector<Case> cases = {
        {"two halves of a split top", Face(halves, 2, 5, 10), Face(halves, 8, 5, 10), true},
        {"a top against the bottom of a box on it", Face(BoxAt(0, 0, 0, 4, 4, 10), 2, 2, 10),
         Face(BoxAt(1, 1, 10, 2, 2, 3), 2, 2, 10), true},
        {"parallel planes 1e-5 apart", Face(BoxAt(0, 0, 0, 4, 4, 10), 2, 2, 10),
         Face(BoxAt(0, 0, 0, 4, 4, 10.00001), 2, 2, 10.00001), false},
        {"a top against a side", Face(BoxAt(0, 0, 0, 4, 4, 10), 2, 2, 10), Face(BoxAt(0, 0, 0, 4, 4, 10), 4, 2, 5),
         false},
        {"cylinders of radius 5, axes 1 apart", Face(Cylinder(0, 5), 5, 0, 2), Face(Cylinder(1, 5), 6, 0, 2), false},
        {"coaxial cylinders of radius 5 and 5.00005", Face(Cylinder(0, 5), 5, 0, 2),
         Face(Moved(Cylinder(0, 5.00005), 0, 0, 7), 5.00005, 0, 9), true},
        {"coaxial cylinders of radius 5 and 5.0002", Face(Cylinder(0, 5), 5, 0, 2),
         Face(Cylinder(0, 5.0002), 5.0002, 0, 2), false},
        {"cones with root circles 10 and 8 on one cone", Face(Cone(0, 12, 10, h), 11, 0, h / 2),
         Face(Cone(2 * h, 8, 6, h), 7, 0, 2.5 * h), true},
        {"a cone the other way round through the same circle", Face(Cone(0, 12, 10, h), 11, 0, h / 2),
         Face(Cone(h, 10, 12, h), 11, 0, 1.5 * h), false},
        {"a cone and a cylinder", Face(Cone(0, 12, 10, h), 11, 0, h / 2), Face(Cylinder(0, 11), 11, 0, 2), false},
        {"spheres of one centre and radius", Face(OcctSphere(2), 0, 0, 2), Face(OcctSphere(2), 0, 0, -2), true},
        {"spheres of different radius", Face(OcctSphere(2), 0, 0, 2), Face(OcctSphere(2.001), 0, 0, 2.001), false},
        {"tori alike", Face(OcctTorus(5, 1), 6, 0, 0), Face(OcctTorus(5, 1), 0, 6, 0), true},
        {"tori of another tube", Face(OcctTorus(5, 1), 6, 0, 0), Face(OcctTorus(5, 1.01), 6.01, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.p.IsNull() || c.q.IsNull());
        EXPECT_EQ(SameSurface(c.p, c.q), c.same);
        EXPECT_EQ(SameSurface(c.q, c.p), c.same);
        EXPECT_EQ(SameSurfaceExtended(c.p, c.q), c.same);
    }
    EXPECT_FALSE(SameSurface(MILFace(), Face(halves, 2, 5, 10)));
    EXPECT_FALSE(SameSurfaceExtended(Face(halves, 2, 5, 10), MILFace()));
}

TEST_F(MILSameSurfaceTest, ExtendedPlanesNeedRootsWithinThePlane)
{
    // Planes of one normal whose roots lie apart within the plane, or apart along the normal.
    const MILFace a = Face(BoxAt(0, 0, 0, 4, 4, 10), 2, 2, 10), b = Face(BoxAt(20, 30, 0, 4, 4, 10), 22, 32, 10);
    EXPECT_TRUE(SameSurfaceExtended(a, b));
    const MILFace c = Face(BoxAt(20, 30, 0, 4, 4, 10.00001), 22, 32, 10.00001);
    EXPECT_FALSE(SameSurfaceExtended(a, c));
}

TEST_F(MILSameSurfaceTest, FreeFormFacesAreSampled)
{
    const MILFace plane = Face(BoxAt(-1, -1, -5, 10, 10, 5), 2, 2, 0);
    const MILFace flat = Face(BSplineFace(false), 2, 1.5, 0), bumped = Face(BSplineFace(true), 0, 0, 0);
    const MILFace lifted = Face(BoxAt(-1, -1, -5, 10, 10, 5.5), 2, 2, 0.5);
    EXPECT_TRUE(SameSurface(flat, plane)) << "every sample of the flat B-spline lies on the plane";
    EXPECT_TRUE(SameSurface(plane, flat));
    EXPECT_FALSE(SameSurface(bumped, plane));
    EXPECT_FALSE(SameSurface(flat, lifted));
    EXPECT_TRUE(SurfaceSamplesAccepted(flat, plane));
    EXPECT_FALSE(SurfaceSamplesAccepted(bumped, plane));

    // 4 x 4 samples, the high ends of the box left out; a plane face within the B-spline's
    // bounds has every sample on it.
    const MILFace inner = Face(BoxAt(0.5, 0.5, -5, 3, 2, 5), 2, 1.5, 0);
    requestlog::Clear();
    ASSERT_TRUE(SurfaceSamplesAccepted(inner, flat));
    int asked = 0;
    for (const std::string& n : requestlog::Names()) asked += n == "ISurface::IReverseEvaluate";
    EXPECT_EQ(asked, 16);

    // Extrusions of one ellipse, of different heights; and one moved aside.
    const MILFace prism = Face(OcctEllipticPrism(), 4, 0, 1.5);
    const MILFace taller = Face(Moved(OcctEllipticPrism(), 0, 0, 2), 4, 0, 4);
    const MILFace aside = Face(Moved(OcctEllipticPrism(), 0.5, 0, 0), 4.5, 0, 1.5);
    EXPECT_TRUE(SameSurface(prism, taller));
    EXPECT_TRUE(SameSurfaceExtended(prism, taller));
    EXPECT_FALSE(SameSurface(prism, aside));
    EXPECT_FALSE(SameSurfaceExtended(prism, aside));
}

TEST_F(MILSameSurfaceTest, ABoxWithoutExtentGivesNoSamplesAndIsNotAccepted)
{
    // A face of the plane z = 0 whose parameter box has no width in u.
    Handle(Geom_Plane) surface = new Geom_Plane(gp_Pln());
    BRepBuilderAPI_MakeFace maker(surface, 0.0, 0.0, 0.0, 1.0, 1e-7);
    ASSERT_TRUE(maker.IsDone());
    ComPtr<IBody2> thin = BodyOfShape(maker.Face());
    ASSERT_TRUE(thin);
    const MILFace p(FacesOf(thin.Get()).at(0).Get());
    double box[4] = {};
    ASSERT_EQ(p.GetUVBounds(box).status, MIL_STATUS_OK);
    ASSERT_EQ(box[1] - box[0], 0.0);
    const MILFace plane = Face(BoxAt(-1, -1, -5, 10, 10, 5), 2, 2, 0);
    EXPECT_FALSE(SurfaceSamplesAccepted(p, plane));
    EXPECT_FALSE(SurfaceSamplesAccepted(MILFace(), plane));
}

}  // namespace
}  // namespace milsamesurface_test_file
