// Surface kinds and analytic parameters of faces: host analytic faces answered by the host,
// B-spline, extruded and revolved faces recognised once with the result cached on the face, the
// cache's rules, and the parameter queries on both roads.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax3.hxx>

#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "MIL/MDLAttribDef.h"
#include "MIL/MILError.h"
#include "bodydiff/recognition/SimGeom.h"
#include "bodydiff/recognition/tests/RecognitionChecks.h"
#include "bodydiff/recognition/tests/RecognitionFaces.h"
#include "bodydiff/recognition/tests/RecognitionState.h"
#include "platform/win/RequestLog.h"

namespace facesurfacekind_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

// Within the recognition's first tolerance, relative to the value's size.
void ExpectWithin(double actual, double expected, const std::string& what)
{
    // The tolerance is absolute up to a size of 1 and relative above it: an expected 0 allows
    // 0.001 either way, an expected 5 allows 0.005.
    EXPECT_NEAR(actual, expected, 1e-3 * std::max(1.0, std::fabs(expected))) << what;
}

// The distance of p from the line through q along d.
double OffLine(const mil_position& p, const mil_position& q, const mil_vector& d)
{
    // With d scaled to length 1, the length of the cross product is the part of p - q at right
    // angles to d. A fitted root may lie anywhere along its axis, so tests measure this and not
    // the distance between two points. d must not be zero.
    return len(cross(p - q, normalise(d)));
}

// Only the origin and main direction are given, and OCCT picks the x direction itself. The
// position where an angular parameter starts is therefore not set here, and expected values must
// not depend on it.
gp_Ax3 Frame(double x, double y, double z, double dx, double dy, double dz)
{
    return gp_Ax3(gp_Pnt(x, y, z), gp_Dir(dx, dy, dz));
}

// Planes, cylinders and cones have no end of their own, so a face needs these bounds. They are in
// the surface's own parameters: a length for a plane, radians around an axis, so 0 to 4 is about
// 229 degrees and leaves the turn open.
Handle(Geom_Surface) Trim(const Handle(Geom_Surface)& surface, double u1, double u2, double v1, double v2)
{
    return new Geom_RectangularTrimmedSurface(surface, u1, u2, v1, v2);
}

// A B-spline sheet with a bump: fits no analytic shape.
Handle(Geom_Surface) BumpySheet()
{
    // With x = i - 1 and z = 0.1 * i, the poles would all lie on the plane z = 0.1x + 0.1. The two
    // at i = 3, j = 2 and 3 are raised by 1.5, to z = 1.8, and that alone makes the sheet curved.
    TColgp_Array2OfPnt poles(1, 5, 1, 4);
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 4; ++j)
            poles(i, j) = gp_Pnt(i - 1.0, (j - 1.0) * 1.2, ((i == 3 && (j == 2 || j == 3)) ? 1.5 : 0.0) + 0.1 * i);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    TColStd_Array1OfInteger uMults(1, 2), vMults(1, 2);
    // One span with full end knots: multiplicity is degree + 1, which is 5 in u and 4 in v. The
    // sums must equal poles + degree + 1, here 10 = 5 + 4 + 1 and 8 = 4 + 3 + 1, or OCCT refuses
    // to construct the surface.
    uMults(1) = uMults(2) = 5;
    vMults(1) = vMults(2) = 4;
    return new Geom_BSplineSurface(poles, knots, knots, uMults, vMults, 4, 3);
}

// Gives each test its own attribute prefix, a count of error reports starting at 0, and a request
// log that shows which host calls a query made. Tests clear the log just before the query they
// watch, then ask it whether the surface was sampled or an attribute touched.
class FaceKindTest : public RecognitionStateTest {
protected:
    void SetUp() override
    {
        RecognitionStateTest::SetUp();
        // The counter outlives the single test, so prefixes run FaceKind1_, FaceKind2_ and so on.
        // A text stored under one test's prefix is not taken for a cached result in the next.
        static int n = 0;
        prefix = "FaceKind" + std::to_string(++n) + "_";
        MILSetAttribPrefix(prefix.c_str());
        MILSetErrorCallback(&FaceKindTest::Count, nullptr);
        s_reports = 0;
    }
    void TearDown() override
    {
        // TearDown undoes SetUp in reverse order. The callback goes first, so whatever the
        // clean-up calls might report does not reach the counter.
        MILSetErrorCallback(nullptr, nullptr);
        MILFreeCacheAttribs();
        MILFreeAttribPrefix();
        RecognitionStateTest::TearDown();
    }
    MILFace Face(const Handle(Geom_Surface)& surface)
    {
        // The body is held by the fixture until the test object is destroyed, because the returned
        // face belongs to it. Growing the vector moves the pointers and not the bodies, so faces
        // made earlier stay usable.
        bodies.push_back(FaceBody(surface));
        // An ASSERT cannot stand here, since gtest allows it just in functions returning void.
        // Callers that need a usable face check it themselves.
        EXPECT_TRUE(bodies.back());
        return MILFace(FirstFace(bodies.back().Get()).Get());
    }
    static std::string CachedText(const MILFace& face)
    {
        // The caller owns the returned array and frees it with delete[]. A null result, meaning no
        // text, becomes a marker that differs from all texts the tests plant, so a missing text
        // and a stored one can be told apart.
        char* text = MILGetSurfaceAttribText(face.GetEntity());
        const std::string s = text ? text : "<none>";
        delete[] text;
        return s;
    }
    // Whether a request of the log since the last clear starts with the text.
    static bool Asked(const std::string& start)
    {
        // rfind with position 0 tests the beginning of the name alone. A short start therefore
        // covers a family: IEntity:: matches any request of that interface.
        for (const std::string& name : requestlog::Names())
            if (name.rfind(start, 0) == 0) return true;
        return false;
    }
    // The callback is a plain function pointer with no object behind it, so this and its counter
    // are static. Reports of other levels than 0 pass uncounted.
    static int Count(int level, const void*)
    {
        if (level == 0) ++s_reports;
        return 1;
    }

    std::string prefix;
    std::vector<halvory::com::ComPtr<IBody2>> bodies;
    // Declared after bodies, so it is destroyed before them: the host objects are released when
    // the log's scope has already ended.
    requestlog::Scope log;
    static inline int s_reports = 0;
};

// The host's analytic kinds: their kind and parameters from the host, no recognition, no
// attribute asked for.
TEST_F(FaceKindTest, HostAnalyticFacesAnswerTheHostKind)
{
    // Kinds as the tests use them: 0 plane, 1 cylinder or cone, 2 sphere, 3 torus, 4 a host
    // B-spline or nothing fitted, 5 extruded, 6 revolved, 7 when the surface could not be had.
    // Cylinder and cone share kind 1 and differ in their half-angle.
    const struct {
        const char* name;
        Handle(Geom_Surface) surface;
        int kind;
    } cases[] = {
        {"plane", Trim(new Geom_Plane(Frame(0, 0, 2, 0, 0, 1)), -1, 1, -1, 1), 0},
        {"cylinder", Trim(new Geom_CylindricalSurface(Frame(1, 0, 0, 0, 0, 1), 2), 0, 4, 0, 3), 1},
        {"cone", Trim(new Geom_ConicalSurface(Frame(0, 0, 0, 0, 0, 1), kPi / 6, 1), 0, 4, 0, 3), 1},
        {"sphere", Trim(new Geom_SphericalSurface(Frame(0, 0, 1, 0, 0, 1), 3), 0, 4, -1, 1), 2},
        {"torus", Trim(new Geom_ToroidalSurface(Frame(0, 0, 0, 0, 0, 1), 5, 1), 0, 4, 0, 4), 3},
    };
    for (const auto& c : cases) {
        const MILFace face = Face(c.surface);
        // Cleared after the face is built, so the log holds the requests of the queries below and
        // none from the construction.
        requestlog::Clear();
        int kind = -1;
        // Starts at the value that is not expected, as kind does, so the checks pass only if the
        // query writes both outputs.
        bool recognised = true;
        const MILResult<bool> found = face.GetSurfaceKind(kind, recognised);
        EXPECT_EQ(found.status, MIL_STATUS_OK) << c.name;
        EXPECT_TRUE(found.value) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_FALSE(recognised) << c.name;
        EXPECT_FALSE(Asked("IEntity::")) << c.name;

        // The parameters are the host's.
        int hostKind = -1;
        mil_position hostRoot, root;
        mil_vector hostAxis, axis;
        double hostRadius = 0, hostSecond = 0, radius = 0, second = 0;
        // The direct host query serves as the reference. GetSurfaceParams has to pass the same
        // numbers on, hence 1e-12 here in place of the fitting tolerance.
        EXPECT_TRUE(face.GetHostSurfaceParams(hostKind, hostRoot, hostAxis, hostRadius, hostSecond).value);
        const MILResult<bool> params = face.GetSurfaceParams(kind, recognised, root, axis, radius, second);
        EXPECT_EQ(params.status, MIL_STATUS_OK);
        EXPECT_TRUE(params.value);
        EXPECT_EQ(hostKind, c.kind);
        EXPECT_LT(distance(root, hostRoot), 1e-12) << c.name;
        EXPECT_NEAR(radius, hostRadius, 1e-12) << c.name;
        EXPECT_NEAR(second, hostSecond, 1e-12) << c.name;
        if (c.kind != 0) {
            EXPECT_LT(len(axis - hostAxis), 1e-12) << c.name;
        }
        // The log has not been cleared since before GetSurfaceKind, so this covers the parameter
        // queries as well: a host analytic face needs no cached text on either road.
        EXPECT_FALSE(Asked("IEntity::")) << c.name;
        EXPECT_EQ(face.IsPlanar().value, c.kind == 0) << c.name;
    }
    EXPECT_EQ(s_reports, 0);
}

// B-spline conversions of the analytic surfaces and OCCT's own extruded and revolved surfaces:
// the fitted kind with the recognised flag, the parameters within the recognition tolerance,
// and the text cached at the first call read by the second.
TEST_F(FaceKindTest, RecognisedFacesGiveTheFittedKindOnce)
{
    // Extruded along z, this circle gives a cylinder of radius 1.5 about the line x = 1, y = 2.
    // The axis is off the origin so that a root left at zero would be noticed.
    Handle(Geom_Curve) circle = new Geom_Circle(gp_Ax2(gp_Pnt(1, 2, 0), gp_Dir(0, 0, 1)), 1.5);
    // Semi-axes 3 and 1 make the extrusion an elliptic cylinder, which is none of the fitted
    // shapes. The fitter falls back to the host's kind for it, while the grid classifier still
    // finds an extrusion.
    Handle(Geom_Curve) ellipse = new Geom_Ellipse(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 3, 1);
    // The line rises one unit in z for each unit outward, so turning it about z gives a cone of
    // half-angle 45 degrees, the kPi / 4 in the table. It is trimmed to 0 to 3 because a line has
    // no ends.
    Handle(Geom_Curve) slanted = new Geom_Line(gp_Pnt(2, 0, 0), gp_Dir(1, 0, 1));
    Handle(Geom_Surface) extrudedCircle = new Geom_SurfaceOfLinearExtrusion(circle, gp_Dir(0, 0, 1));
    Handle(Geom_Surface) extrudedEllipse = new Geom_SurfaceOfLinearExtrusion(ellipse, gp_Dir(0, 0, 1));
    Handle(Geom_Surface) revolvedLine = new Geom_SurfaceOfRevolution(
        new Geom_TrimmedCurve(slanted, 0, 3), gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
    // A profile that is no line, circle or arc: 1 + z² / 4 about the z axis.
    static const double none = 0;
    Handle(Geom_Surface) revolvedCurve = RevolvedProfile(
        [](double s, const double*) { return 1.0 + s * s / 4.0; }, [](double s, const double*) { return s; }, &none,
        0.0, 2.0, 4.0);
    const mil_position origin(0, 0, 0);
    const mil_vector z(0, 0, 1);

    // Expected results for both recognisers on one face. A radius of -1 means it is not compared:
    // a cone's radius depends on where along the axis the root lies, and the fitter may choose
    // that point freely.
    const struct {
        const char* name;
        Handle(Geom_Surface) surface;
        // The host's type, the fitter's answer and the grid classifier's answer. They part for the
        // B-spline extruded ellipse, 4, 4 and 5: the fitter finds nothing and returns the host
        // kind, the classifier sees the extrusion.
        int hostKind, kind, extendedKind;
        // False for the extruded ellipse and the revolved curve, where the answer is the host's
        // own 5 or 6 and the fitter stores nothing. A B-spline that fits nothing does store the
        // text 0.
        bool cached;  // a text is kept
        mil_position root;
        mil_vector axis;
        double radius, second;
    } cases[] = {
        {"bspline plane", AsBSpline(new Geom_Plane(Frame(1, 2, 3, 0, 0, 1)), -2, 2, -2, 2), 4, 0, 0, true,
         mil_position(0, 0, 3), z, 0, 0},
        {"bspline cylinder", AsBSpline(new Geom_CylindricalSurface(Frame(0, 0, 0, 0, 0, 1), 2), 0, 4, 0, 5), 4, 1, 1,
         true, origin, z, 2, 0},
        {"bspline 30 degree cone", AsBSpline(new Geom_ConicalSurface(Frame(0, 0, 0, 0, 0, 1), kPi / 6, 1), 0, 4, 0, 3),
         4, 1, 1, true, origin, z, -1, kPi / 6},
        {"bspline sphere", AsBSpline(new Geom_SphericalSurface(Frame(1, 1, 1, 0, 0, 1), 3), 0, 4, -1, 1), 4, 2, 2, true,
         mil_position(1, 1, 1), z, 3, 0},
        {"bspline torus", AsBSpline(new Geom_ToroidalSurface(Frame(0, 0, 1, 0, 0, 1), 5, 1), 0, 4, 0, 4), 4, 3, 3, true,
         mil_position(0, 0, 1), z, 5, 1},
        {"extruded circle", Trim(extrudedCircle, 0, 4, 0, 2), 5, 1, 1, true,
         mil_position(1, 2, 0), z, 1.5, 0},
        {"extruded ellipse", Trim(extrudedEllipse, 0, 4, 0, 2), 5, 5, 5, false, origin, z, 0, 0},
        {"bspline extruded ellipse", AsBSpline(extrudedEllipse, 0, 4, 0, 2), 4, 4, 5, true, origin, z, 0, 0},
        {"revolved line", Trim(revolvedLine, 0, 4, 0, 3), 6, 1, 1, true, origin, z, -1,
         kPi / 4},
        {"revolved curve", revolvedCurve, 6, 6, 6, false, origin, z, 0, 0},
    };
    // The grid classifier on the same face: its kind, its text trusted by the next call, its
    // parameters; a fresh classification agrees.
    auto classified = [&](const MILFace& face, const auto& c) {
        // Runs on whatever text the fitter left. A fitted shape's text is taken as it is; with no
        // text or a 0 the classifier samples the face and stores its own result.
        int kind = -1;
        bool recognised = false;
        EXPECT_TRUE(face.GetExtendedSurfaceKind(kind, recognised).value) << c.name;
        EXPECT_EQ(kind, c.extendedKind) << c.name;
        EXPECT_TRUE(recognised) << c.name;
        // Clearing between the two queries is what shows that the parameters come from the text:
        // any sampling seen below would belong to the parameter query.
        requestlog::Clear();
        mil_position root(9, 9, 9);
        mil_vector axis(9, 9, 9);
        double radius = 9, second = 9;
        const MILResult<bool> params = face.GetExtendedSurfaceParams(kind, recognised, root, axis, radius, second);
        EXPECT_EQ(params.status, MIL_STATUS_OK) << c.name;
        EXPECT_TRUE(params.value) << c.name;
        EXPECT_EQ(kind, c.extendedKind) << c.name;
        EXPECT_FALSE(Asked("ISurface::IEvaluate")) << c.name;
        // Planes and spheres are left out of the axis check. For the others an axis may point
        // either way along its line, hence the absolute value of the dot product.
        if (kind != 0 && kind != 2) {
            EXPECT_NEAR(std::fabs(dot(normalise(axis), c.axis)), 1, 1e-6) << c.name;
        }
        if (kind == 1 || kind == 6) {
            EXPECT_LT(OffLine(root, c.root, c.axis), 1e-3) << c.name;
        }
        if (kind == 1) {
            ExpectWithin(second, c.second, c.name);
        }
        int fresh = -1;
        EXPECT_TRUE(face.ClassifySurfaceParams(fresh, root, axis, radius, second).value) << c.name;
        EXPECT_EQ(fresh, c.extendedKind) << c.name;
    };
    for (const auto& c : cases) {
        const MILFace face = Face(c.surface);
        // An ASSERT ends the whole test and not just this case, as a null face would make the
        // checks that follow meaningless.
        ASSERT_FALSE(face.IsNull()) << c.name;
        int host = -1;
        face.GetSurface().GetType(host);
        // Confirms that the builders delivered what the case is about, for example that the
        // converted plane reaches the host as a B-spline, 4, and not as a plane, 0.
        EXPECT_EQ(host, c.hostKind) << c.name;

        int kind = -1;
        bool recognised = false;
        requestlog::Clear();
        MILResult<bool> found = face.GetSurfaceKind(kind, recognised);
        EXPECT_EQ(found.status, MIL_STATUS_OK) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_TRUE(recognised) << c.name;
        EXPECT_TRUE(Asked("ISurface::IEvaluate")) << c.name;
        const std::string text = CachedText(face);
        if (!c.cached) {
            EXPECT_EQ(text, "<none>") << c.name;
            // Stronger than the missing text above: no write was even attempted, so the text was
            // not written and then lost.
            EXPECT_FALSE(Asked("IEntity::ISetStringAttribute")) << c.name;
            classified(face, c);
            continue;
        }
        // The text's leading kind is the fitted one: a cylinder's 2, a plane's 1, ...
        const int leading = ReadSurfaceKind(text.c_str());
        // Maps the leading number of a text to a face kind, since the two numberings differ: 0
        // nothing to 4, 1 plane to 0, 2 cylinder and 3 cone to 1, 4 torus to 3, 5 sphere to 2.
        const int faceKindOfText[] = {4, 0, 1, 1, 3, 2};
        // Has to stop the test, because leading is the index into the six entries above on the
        // next line.
        ASSERT_TRUE(leading >= 0 && leading <= 5) << c.name << ": " << text;
        EXPECT_EQ(faceKindOfText[leading], c.kind) << c.name << ": " << text;
        // Among the kind 1 cases a positive radius marks the cylinders, as cones carry -1. A
        // cylinder stored as a cone of almost no angle would fail here.
        if (c.radius > 0 && c.kind == 1) {
            EXPECT_EQ(leading, SIM_SURFACE_CYLINDRICAL) << c.name;
        }

        // The second call reads the text and samples nothing.
        requestlog::Clear();
        found = face.GetSurfaceKind(kind, recognised);
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_TRUE(recognised) << c.name;
        EXPECT_FALSE(Asked("ISurface::IEvaluate")) << c.name;
        EXPECT_TRUE(Asked("IEntity::IGetStringAttribute")) << c.name;

        // The nines stand for outputs nobody wrote. A query that succeeds without filling them
        // fails the checks below.
        mil_position root(9, 9, 9);
        mil_vector axis(9, 9, 9);
        double radius = 9, second = 9;
        const MILResult<bool> params = face.GetSurfaceParams(kind, recognised, root, axis, radius, second);
        EXPECT_EQ(params.status, MIL_STATUS_OK) << c.name;
        EXPECT_TRUE(params.value) << c.name;
        EXPECT_FALSE(Asked("ISurface::IEvaluate")) << c.name;
        switch (c.kind) {
        case 0:  // the plane z = 3, its normal the face's
            // Any point of the plane will do as its root, so x and y are left unchecked.
            ExpectWithin(root.z, 3, c.name);
            EXPECT_NEAR(std::fabs(dot(normalise(axis), c.axis)), 1, 1e-6) << c.name;
            break;
        case 1:  // axis, a root on it; a radius where the shape has one
            EXPECT_NEAR(std::fabs(dot(normalise(axis), c.axis)), 1, 1e-6) << c.name;
            EXPECT_LT(OffLine(root, c.root, c.axis), 1e-3) << c.name;
            if (c.radius > 0) {
                ExpectWithin(radius, c.radius, c.name);
            }
            ExpectWithin(second, c.second, c.name);
            break;
        case 2:
            EXPECT_LT(distance(root, c.root), 1e-3) << c.name;
            ExpectWithin(radius, c.radius, c.name);
            break;
        case 3:
            EXPECT_LT(distance(root, c.root), 1e-3) << c.name;
            EXPECT_NEAR(std::fabs(dot(normalise(axis), c.axis)), 1, 1e-6) << c.name;
            ExpectWithin(radius, c.radius, c.name);
            ExpectWithin(second, c.second, c.name);
            break;
        default:  // nothing fits: no parameters
            // Reached by the B-spline extruded ellipse, whose text is 0. The outputs must have
            // been set to zero and not left at 9.
            EXPECT_EQ(root.x, 0) << c.name;
            EXPECT_EQ(len(axis), 0) << c.name;
            EXPECT_EQ(radius, 0) << c.name;
            break;
        }
        // A fresh fitting agrees with the cached one.
        int fresh = -1;
        mil_position freshRoot;
        mil_vector freshAxis;
        double freshRadius = 0, freshSecond = 0;
        // The fitter's direct query returns false when nothing fits, so kind 4 is the one case
        // expected to fail here.
        EXPECT_EQ(face.RecogniseSurfaceParams(fresh, freshRoot, freshAxis, freshRadius, freshSecond).value,
                  c.kind != 4);
        EXPECT_EQ(fresh, c.kind) << c.name;
        // Much tighter than the fitting tolerance: the stored text must keep enough digits to give
        // back the radius that was fitted.
        EXPECT_NEAR(freshRadius, radius, 1e-9) << c.name;
        // No host parameters for a host kind 4 to 6.
        int hostKind = -1;
        // The host query still tells the kind when it has no parameters to give, so the false
        // value and the kind are checked separately.
        EXPECT_FALSE(face.GetHostSurfaceParams(hostKind, freshRoot, freshAxis, freshRadius, freshSecond).value);
        EXPECT_EQ(hostKind, c.hostKind);
        // Comes last because the classifier may replace the cached text: for the B-spline extruded
        // ellipse it removes the 0 and stores an extrusion, after which the fitter's checks above
        // would no longer hold.
        classified(face, c);
    }
    EXPECT_EQ(s_reports, 0);
}

// Plants texts on a face whose real shape is a cylinder of radius 2. An answer other than kind 1
// can only come from the text, and kind 1 shows that the text was rejected and the face fitted
// again.
TEST_F(FaceKindTest, CachedTextsAreTrustedWhenTheyParse)
{
    const MILFace face = Face(AsBSpline(new Geom_CylindricalSurface(Frame(0, 0, 0, 0, 0, 1), 2), 0, 4, 0, 5));
    const MDLEntity entity = face.GetEntity();
    int kind = -1;
    bool recognised = false;
    const struct {
        const char* text;
        int kind;
        bool replaced;  // recognised again, the text written anew
    } cases[] = {
        {"5 1.0 2.0 3.0 4.0 1", 2, false},          // a sphere, as the text says
        {"1 0 0 7 0 0 1", 0, false},                // a plane
        {"6 0 0 1 2.5", 4, false},                  // an extrusion: the host kind
        {"7 0 0 0 0 0 1", 4, false},                // a revolution: the host kind
        {"0", 4, false},                            // nothing fitted earlier
        {"2 0 0 0 junk", 1, true},                  // does not parse: none
        {"junk", 1, true},
        {"", 1, true},
        {"5 1 2 3", 1, true},                       // too short
    };
    for (const auto& c : cases) {
        MILSetSurfaceAttribText(c.text, entity);
        // Cleared after planting, so the request that wrote the text is not mistaken for one made
        // by the query.
        requestlog::Clear();
        EXPECT_EQ(face.GetSurfaceKind(kind, recognised).status, MIL_STATUS_OK);
        EXPECT_EQ(kind, c.kind) << c.text;
        // Compared with the flag in both directions: a text that parses must cause no sampling,
        // and a rejected one must cause it. The next check does the same for the stored text.
        EXPECT_EQ(Asked("ISurface::IEvaluate"), c.replaced) << c.text;
        EXPECT_EQ(CachedText(face) != c.text, c.replaced) << c.text;
        if (c.replaced) {
            EXPECT_EQ(ReadSurfaceKind(CachedText(face).c_str()), SIM_SURFACE_CYLINDRICAL) << c.text;
        }
    }
    // The parameters of a sphere text, read by the sphere query.
    MILSetSurfaceAttribText("5 1.0 2.0 3.0 4.0 1", entity);
    mil_position centre;
    double radius = 0;
    EXPECT_TRUE(face.GetSphereParams(centre, radius).value);
    EXPECT_EQ(centre.z, 3.0);
    EXPECT_EQ(radius, 4.0);
    mil_vector axis;
    // The sphere text decides here too: the cone query refuses, although the surface itself would
    // fit a cylinder. The refusal is a status and not an error report, as the count below shows.
    EXPECT_EQ(face.GetConeParams(centre, radius, radius, axis).status, MIL_STATUS_WRONG_KIND);
    EXPECT_EQ(s_reports, 0);
}

// The classifier trusts every text whose kind is not 4; a text that reads as kind 4 is removed
// and the face classified anew, its own result stored.
TEST_F(FaceKindTest, ClassifierTrustsTextsOfUse)
{
    // The same cylinder as in the test before, with two differences in outcome: extrusion and
    // revolution texts give their own kinds 5 and 6 where the fitter gave 4, and the text 0 is not
    // believed, as it may come from the fitter, which knows no extrusions.
    const MILFace face = Face(AsBSpline(new Geom_CylindricalSurface(Frame(0, 0, 0, 0, 0, 1), 2), 0, 4, 0, 5));
    const MDLEntity entity = face.GetEntity();
    const struct {
        const char* text;
        int kind;
        bool replaced;
    } cases[] = {
        {"6 0 0 1 2.5", 5, false},     {"7 0 0 0 0 0 1", 6, false}, {"5 1.0 2.0 3.0 4.0 1", 2, false},
        {"1 0 0 7 0 0 1", 0, false},   {"0", 1, true},              {"2 0 0 0 junk", 1, true},
    };
    for (const auto& c : cases) {
        MILSetSurfaceAttribText(c.text, entity);
        requestlog::Clear();
        int kind = -1;
        bool recognised = false;
        EXPECT_TRUE(face.GetExtendedSurfaceKind(kind, recognised).value) << c.text;
        EXPECT_EQ(kind, c.kind) << c.text;
        EXPECT_EQ(Asked("ISurface::IEvaluate"), c.replaced) << c.text;
        EXPECT_EQ(CachedText(face) != c.text, c.replaced) << c.text;
    }
    // The extrusion text's parameters, by the extrusion query only.
    MILSetSurfaceAttribText("6 0 0 1 2.5", entity);
    mil_vector direction;
    double value = 0;
    EXPECT_TRUE(face.GetExtrusionParams(direction, value).value);
    EXPECT_EQ(direction.z, 1);
    EXPECT_EQ(value, 2.5);
    mil_position point;
    EXPECT_EQ(face.GetRevolutionParams(direction, point).status, MIL_STATUS_WRONG_KIND);
    // A host plane has no text to consult; the extrusion query refuses it by its kind.
    const MILFace plane = Face(Trim(new Geom_Plane(Frame(0, 0, 0, 0, 0, 1)), -1, 1, -1, 1));
    EXPECT_EQ(plane.GetExtrusionParams(direction, value).status, MIL_STATUS_WRONG_KIND);
    EXPECT_EQ(s_reports, 0);
}

// Nothing fits a bumpy sheet: kind 4 with the none text, trusted afterwards; its parameters
// are all zero with success.
TEST_F(FaceKindTest, AFaceThatFitsNothingKeepsTheNoneText)
{
    const MILFace face = Face(BumpySheet());
    int kind = -1;
    bool recognised = false;
    // True although nothing fits: the value says that the query worked, and kind 4 is a valid
    // answer.
    EXPECT_TRUE(face.GetSurfaceKind(kind, recognised).value);
    EXPECT_EQ(kind, 4);
    EXPECT_TRUE(recognised);
    EXPECT_EQ(CachedText(face), "0");
    requestlog::Clear();
    // All eight numbers start at 1, so the sum checked below would be 8 if the query left them
    // alone.
    mil_position root(1, 1, 1);
    mil_vector axis(1, 1, 1);
    double radius = 1, second = 1;
    const MILResult<bool> params = face.GetSurfaceParams(kind, recognised, root, axis, radius, second);
    EXPECT_EQ(params.status, MIL_STATUS_OK);
    EXPECT_TRUE(params.value);
    EXPECT_EQ(kind, 4);
    EXPECT_TRUE(recognised);
    EXPECT_EQ(root.x + root.y + root.z + axis.x + axis.y + axis.z + radius + second, 0.0);
    EXPECT_FALSE(Asked("ISurface::IEvaluate"));
    // For a face that is not planar this gives a zero vector with status OK, where GetPlane
    // answers with the wrong-kind status. Callers must test the length before using the normal.
    const MILResult<mil_unit_vector> normal = face.GetPlaneNormal();
    EXPECT_EQ(normal.status, MIL_STATUS_OK);
    EXPECT_EQ(len(normal.value), 0.0);
    EXPECT_FALSE(face.IsPlanar().value);
    // The classifier removes the none text, finds nothing either and stores the none text again.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass meets the 0 stored by the fitter, the second the 0 stored by the
        // classifier itself. Both are removed, so a face that fits nothing is classified again on
        // each call.
        requestlog::Clear();
        EXPECT_TRUE(face.GetExtendedSurfaceKind(kind, recognised).value);
        EXPECT_EQ(kind, 4);
        EXPECT_TRUE(Asked("IEntity::IRemoveAttribute"));
        EXPECT_EQ(CachedText(face), "0");
    }
    int classified = -1;
    // Unlike RecogniseSurfaceParams, which returns false for kind 4, the classifier's direct query
    // returns true and leaves it to the kind to say that nothing was found.
    EXPECT_TRUE(face.ClassifySurfaceParams(classified, root, axis, radius, second).value);
    EXPECT_EQ(classified, 4);
    EXPECT_EQ(s_reports, 0);
}

// GetPlane: the normal reversed exactly when the face runs against its surface, for a host
// plane and a recognised one; another kind gives status 3 with the outputs untouched.
TEST_F(FaceKindTest, PlaneNormalFollowsTheFaceSense)
{
    const Handle(Geom_Plane) plane = new Geom_Plane(Frame(1, 2, 3, 0, 0, 1));
    const MILFace faces[] = {Face(Trim(plane, -2, 2, -2, 2)),
                             Face(AsBSpline(plane, -2, 2, -2, 2))};
    for (const MILFace& face : faces) {
        mil_unit_vector surfaceNormal;
        mil_position p;
        // The reference normal, free of the face's sense. One point is enough, since a plane's
        // normal is the same everywhere; 0.1, 0.2 lies inside both trimmed ranges.
        ASSERT_TRUE(face.GetSurface().EvalAtUVParam(0.1, 0.2, p, surfaceNormal).value);
        // The host answers whether the face runs against its surface.
        for (double opposite : {0.0, 1.0}) {
            mil_position root;
            mil_unit_vector normal;
            // Fixes the host's answer so that both senses are tested on the same geometry: 0
            // expects the surface normal itself, dot product 1, and 1 expects it reversed, dot
            // product -1.
            requestlog::InjectAnswer("IFace2::FaceInSurfaceSense", opposite, 1);
            const MILResult<bool> got = face.GetPlane(root, normal);
            ASSERT_EQ(got.status, MIL_STATUS_OK);
            EXPECT_TRUE(got.value);
            EXPECT_NEAR(dot(normal, surfaceNormal), opposite == 0.0 ? 1.0 : -1.0, 1e-9);
            EXPECT_NEAR(root.z, 3, 1e-6);
            // Injected again for the second query, so that GetPlaneNormal sees the same sense as
            // GetPlane and the two normals can be compared.
            requestlog::InjectAnswer("IFace2::FaceInSurfaceSense", opposite, 1);
            EXPECT_NEAR(dot(face.GetPlaneNormal().value, normal), 1.0, 1e-12);
        }
    }
    const MILFace cylinder =
        Face(Trim(new Geom_CylindricalSurface(Frame(0, 0, 0, 0, 0, 1), 2), 0, 4, 0, 3));
    // Values no query would produce for this cylinder, so the checks after the refused call show
    // that it wrote nothing.
    mil_position root(7, 7, 7);
    mil_unit_vector normal = mil_unit_vector(0, 1, 0);
    EXPECT_EQ(cylinder.GetPlane(root, normal).status, MIL_STATUS_WRONG_KIND);
    EXPECT_EQ(root.x, 7);
    EXPECT_EQ(normal.y, 1);
    const MILResult<mil_unit_vector> none = cylinder.GetPlaneNormal();
    EXPECT_EQ(none.status, MIL_STATUS_OK);
    EXPECT_EQ(len(none.value), 0.0);
    EXPECT_EQ(s_reports, 0);
}

// A host cylinder has half-angle 0, so has a recognised one from its text; a cone its angle.
TEST_F(FaceKindTest, ConeParamsOfCylindersHaveNoHalfAngle)
{
    const Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(Frame(0, 0, 0, 0, 0, 1), 2);
    const MILFace faces[] = {Face(Trim(cylinder, 0, 4, 0, 3)),
                             Face(AsBSpline(cylinder, 0, 4, 0, 3))};
    for (const MILFace& face : faces) {
        mil_position root;
        double radius = 0, angle = 9;
        mil_vector axis;
        ASSERT_TRUE(face.GetConeParams(root, radius, angle, axis).value);
        // Compared exactly and from a start of 9: a tiny angle left over from fitting would not
        // pass for the recognised cylinder.
        EXPECT_EQ(angle, 0.0);
        ExpectWithin(radius, 2, "radius");
        mil_position centre;
        EXPECT_EQ(face.GetSphereParams(centre, radius).status, MIL_STATUS_WRONG_KIND);
        EXPECT_EQ(face.GetTorusParams(centre, radius, radius, axis).status, MIL_STATUS_WRONG_KIND);
    }
    EXPECT_EQ(s_reports, 0);
}

// Makes single host requests fail and checks what callers receive: a status other than OK, a false
// value, and outputs that cannot be taken for a result.
TEST_F(FaceKindTest, HostFailuresEndTheQueries)
{
    const MILFace face = Face(AsBSpline(new Geom_Plane(Frame(0, 0, 0, 0, 0, 1)), -1, 1, -1, 1));
    int kind = -1;
    bool recognised = true;
    requestlog::InjectFailure("IFace2::IGetSurface", E_FAIL, 1);
    MILResult<bool> found = face.GetSurfaceKind(kind, recognised);
    EXPECT_EQ(found.status, MIL_STATUS_NULL_ENTITY);
    EXPECT_FALSE(found.value);
    // Kind 7 replaces the -1 set above, and recognised goes from true to false, so a caller that
    // ignores the status does not act on an old kind.
    EXPECT_EQ(kind, 7);
    EXPECT_FALSE(recognised);

    mil_position root(5, 5, 5);
    mil_vector axis(5, 5, 5);
    double radius = 5, second = 5;
    requestlog::InjectFailure("IFace2::IGetSurface", E_FAIL, 1);
    found = face.GetSurfaceParams(kind, recognised, root, axis, radius, second);
    EXPECT_NE(found.status, MIL_STATUS_OK);
    EXPECT_FALSE(found.value);
    EXPECT_EQ(kind, 7);
    // The parameter query zeroes its outputs even when it fails; they started at 5.
    EXPECT_EQ(root.x + axis.x + radius + second, 0.0);

    // A failing sense request: its status, the outputs untouched (not a reversed normal).
    face.GetSurfaceKind(kind, recognised);
    mil_unit_vector normal;
    requestlog::InjectFailure("IFace2::FaceInSurfaceSense", E_FAIL, 1);
    const MILResult<bool> plane = face.GetPlane(root, normal);
    EXPECT_EQ(plane.status, MIL_STATUS_API_FAILURE);
    EXPECT_FALSE(plane.value);
    EXPECT_EQ(len(normal), 0.0);
    requestlog::InjectFailure("IFace2::FaceInSurfaceSense", E_FAIL, 1);
    // The failure must show in the status here, because a zero vector with status OK already means
    // that the face is not planar.
    EXPECT_EQ(face.GetPlaneNormal().status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(MILFace().IsPlanar().status, MIL_STATUS_NULL_ENTITY);
    // The one test in which error reports are expected: failed host requests are reported, while
    // wrong kinds and faces that fit nothing are not.
    EXPECT_GT(s_reports, 0);
}

// When the host keeps no attribute text, a recognised face still gives its parameters: they
// come from a fresh fitting, not from outputs left as they were.
TEST_F(FaceKindTest, WithoutCachedTextsParametersComeFromAFreshFitting)
{
    const MILFace plane = Face(AsBSpline(new Geom_Plane(Frame(1, 2, 3, 0, 0, 1)), -2, 2, -2, 2));
    const MILFace sphere = Face(AsBSpline(new Geom_SphericalSurface(Frame(1, 1, 1, 0, 0, 1), 3), 0, 4, -1, 1));
    // Given no count, unlike the failures in the test above, so it stays in force for the whole
    // test. Both faces exist before it is set.
    requestlog::InjectFailure("IEntity::IDefineStringAttribute");
    int kind = -1;
    bool recognised = false;
    ASSERT_TRUE(plane.GetSurfaceKind(kind, recognised).value);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(CachedText(plane), "<none>");
    mil_position root;
    mil_unit_vector normal;
    // No text was kept by the query above, so the plane has to be fitted again here. The root is
    // therefore held to the fitting tolerance of 1e-3.
    ASSERT_TRUE(plane.GetPlane(root, normal).value);
    EXPECT_NEAR(std::fabs(normal.z), 1, 1e-6);
    EXPECT_NEAR(root.z, 3, 1e-3);
    EXPECT_NEAR(dot(plane.GetPlaneNormal().value, normal), 1, 1e-12);

    mil_vector axis;
    double radius = 0, second = 0;
    // The first query on this face, so kind and parameters both have to come out of this one call.
    ASSERT_TRUE(sphere.GetSurfaceParams(kind, recognised, root, axis, radius, second).value);
    EXPECT_EQ(kind, 2);
    ExpectWithin(radius, 3, "sphere radius");
    EXPECT_LT(distance(root, mil_position(1, 1, 1)), 1e-3);

    // An extrusion found by the classifier: its direction from a fresh classification.
    const MILFace extruded = Face(Trim(new Geom_SurfaceOfLinearExtrusion(
                                           new Geom_Ellipse(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 3, 1),
                                           gp_Dir(0, 0, 1)),
                                       0, 4, 0, 2));
    ASSERT_TRUE(extruded.GetExtendedSurfaceKind(kind, recognised).value);
    EXPECT_EQ(kind, 5);
    mil_vector direction;
    double value = 0;
    // The kind found above left no text behind, so the direction can only come from classifying
    // the face a second time.
    ASSERT_TRUE(extruded.GetExtrusionParams(direction, value).value);
    EXPECT_NEAR(std::fabs(direction.z), 1, 1e-6);
    requestlog::ClearInjections();
}

// GetParamsFromSimGeom reads each kind's text into its outputs and leaves the others alone.
TEST_F(FaceKindTest, ParamsFromRecognisedSurfaces)
{
    // A null face is enough, as the parameters are taken from the surface object passed in and
    // nothing is asked of the host.
    const MILFace face;
    const CSimGeomPlanarSurface plane(mil_position(1, 2, 3), mil_vector(0, 0, 1));
    // The radius is the length of the second argument, 2. The half-angle comes from the sine 0.5
    // and cosine sqrt(0.75), whose squares add up to 1, giving the expected kPi / 6.
    const CSimGeomConicalSurface cone(mil_position(0, 0, 1), mil_vector(2, 0, 0), mil_vector(0, 0, 1), 0.5,
                                      std::sqrt(0.75), 1);
    const CSimGeomSphericalSurface sphere(mil_position(4, 5, 6), 7, 0);
    const CSimGeomToroidalSurface torus(mil_position(1, 1, 1), mil_vector(0, 1, 0), 5, 1, 1);
    // An extrusion has no root and no radius. Its value 2.5 arrives in the second output, so the
    // table expects 9 to remain in the radius.
    const CSimGeomExtrudeSurface extrude(mil_vector(0, 1, 0), 2.5);
    // Takes the axis first and the point second, the other way round from the plane, cone and
    // torus above.
    const CSimGeomRevolvedSurface revolved(mil_vector(1, 0, 0), mil_position(0, 3, 0));
    const struct {
        const char* name;
        const CSimGeomSurface* surface;
        int kind;
        // False for a surface of another kind, for no surface, and for kinds 4 and 7, which have
        // no parameters. The outputs then keep their nines.
        bool read;
        mil_position root;
        mil_vector axis;
        double radius, second;
    } cases[] = {
        {"plane", &plane, 0, true, mil_position(1, 2, 3), mil_vector(0, 0, 1), 9, 9},
        {"cone", &cone, 1, true, mil_position(0, 0, 1), mil_vector(0, 0, 1), 2, kPi / 6},
        {"sphere", &sphere, 2, true, mil_position(4, 5, 6), mil_vector(9, 9, 9), 7, 9},
        {"torus", &torus, 3, true, mil_position(1, 1, 1), mil_vector(0, 1, 0), 5, 1},
        {"extrude", &extrude, 5, true, mil_position(9, 9, 9), mil_vector(0, 1, 0), 9, 2.5},
        {"revolved", &revolved, 6, true, mil_position(0, 3, 0), mil_vector(1, 0, 0), 9, 9},
        {"plane as sphere", &plane, 2, false, mil_position(9, 9, 9), mil_vector(9, 9, 9), 9, 9},
        {"none", nullptr, 0, false, mil_position(9, 9, 9), mil_vector(9, 9, 9), 9, 9},
        {"kind 4", &plane, 4, false, mil_position(9, 9, 9), mil_vector(9, 9, 9), 9, 9},
        {"kind 7", &plane, 7, false, mil_position(9, 9, 9), mil_vector(9, 9, 9), 9, 9},
    };
    for (const auto& c : cases) {
        mil_position root(9, 9, 9);
        mil_vector axis(9, 9, 9);
        double radius = 9, second = 9;
        const MILResult<bool> r = face.GetParamsFromSimGeom(c.surface, c.kind, root, axis, radius, second);
        // The status is OK in the false cases too, null included; whether anything was read is
        // told by the value alone.
        EXPECT_EQ(r.status, MIL_STATUS_OK) << c.name;
        EXPECT_EQ(r.value, c.read) << c.name;
        EXPECT_LT(distance(root, c.root), 1e-12) << c.name;
        EXPECT_LT(len(axis - c.axis), 1e-12) << c.name;
        EXPECT_NEAR(radius, c.radius, 1e-12) << c.name;
        EXPECT_NEAR(second, c.second, 1e-12) << c.name;
    }
}

}  // namespace
}  // namespace facesurfacekind_test_file
