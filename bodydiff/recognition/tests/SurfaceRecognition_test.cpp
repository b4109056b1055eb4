// The surface recognisers on real faces: OCCT analytic surfaces made B-spline faces, surfaces of
// revolution, approximations deviating from their shape within and beyond the tolerance, and
// shapes that must not be recognised. Parameters are checked against the construction.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <GC_MakeArcOfCircle.hxx>
#include <GeomConvert.hxx>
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
#include <gp_Cone.hxx>

#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "MIL/MILOption.h"
#include "platform/win/RequestLog.h"
#include "bodydiff/recognition/FittingNumerics.h"
#include "bodydiff/recognition/SimGeom.h"
#include "bodydiff/recognition/SurfaceRecognition.h"
#include "bodydiff/recognition/tests/RecognitionChecks.h"
#include "bodydiff/recognition/tests/RecognitionFaces.h"
#include "bodydiff/recognition/tests/RecognitionState.h"

namespace {

using namespace halvory::test;

// The unit directions agree up to sign (sign 0) or exactly in the given sense.
void ExpectAxis(const mil_vector& actual, const gp_Dir& expected, int sign, const std::string& what)
{
    const double c = dot(normalise(actual), Vec(expected));
    if (sign == 0)
        EXPECT_NEAR(std::fabs(c), 1.0, 1e-9) << what;
    else
        EXPECT_NEAR(c, static_cast<double>(sign), 1e-9) << what;
}

double DistanceFromLine(const mil_position& p, const gp_Ax1& line)
{
    return PointLineDistance(p, Pos(line.Location()), Vec(line.Direction()));
}

class SurfaceRecognitionTest : public RecognitionStateTest {
protected:
    // Recognises the single face of the surface's body.
    int Recognise(const Handle(Geom_Surface)& surface, std::unique_ptr<CSimGeomSurface>& out)
    {
        body = FaceBody(surface);
        EXPECT_TRUE(body);
        face = MILFace(FirstFace(body.Get()).Get());
        EXPECT_FALSE(face.IsNull());
        SetRecognitionTolerance(0.001);
        CSimGeomSurface* raw = reinterpret_cast<CSimGeomSurface*>(1);
        const int kind = RecogniseSurface(face, 1, &raw);
        out.reset(raw);
        return kind;
    }
    std::string Text(const CSimGeomSurface& s)
    {
        char* raw = nullptr;
        s.ToText(&raw);
        std::unique_ptr<char[]> owned(raw);
        return raw ? raw : "";
    }
    halvory::com::ComPtr<IBody2> body;
    MILFace face;
};

const gp_Ax3 kFrame(gp_Pnt(1, -2, 0.5), gp_Dir(0, 1, 1), gp_Dir(1, 0, 0));

TEST_F(SurfaceRecognitionTest, PlaneFromBSplineFace)
{
    Handle(Geom_Plane) plane = new Geom_Plane(gp_Ax3(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 1)));
    std::unique_ptr<CSimGeomSurface> s;
    ASSERT_EQ(Recognise(AsBSpline(plane, -3, 4, -2, 5), s), SIM_SURFACE_PLANAR);
    ASSERT_TRUE(s && s->IsKind(SIM_SURFACE_PLANAR));
    mil_position root;
    mil_vector normal;
    static_cast<CSimGeomPlanarSurface&>(*s).GetData(root, normal);
    // The recognised plane is the point and normal at the middle of the parameter box.
    const gp_Pnt mid = plane->Value(0.5, 1.5);
    ExpectClose(root.x, mid.X(), "root x");
    ExpectClose(root.y, mid.Y(), "root y");
    ExpectClose(root.z, mid.Z(), "root z");
    ExpectAxis(normal, gp_Dir(1, 1, 1), 1, "normal");
    mil_position r;
    mil_vector n;
    ASSERT_EQ(ReadPlanarText(Text(*s).c_str(), r, n), 1);
    ExpectClose(n.z, normal.z, "text normal");
}

TEST_F(SurfaceRecognitionTest, CylinderFromBSplineFace)
{
    Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(kFrame, 2.0);
    std::unique_ptr<CSimGeomSurface> s;
    ASSERT_EQ(Recognise(AsBSpline(cylinder, 0, 1.5 * kPi, -1, 4), s), SIM_SURFACE_CYLINDRICAL);
    mil_position root;
    mil_vector radial, axis;
    unsigned char sense = 9;
    static_cast<CSimGeomCylindricalSurface&>(*s).GetData(root, radial, axis, sense);
    ExpectClose(len(radial), 2.0, "radius");
    ExpectAxis(axis, kFrame.Direction(), 0, "axis");
    EXPECT_NEAR(DistanceFromLine(root, kFrame.Axis()), 0.0, 1e-9);
    EXPECT_EQ(sense, 1);  // outward normals
    mil_position r;
    mil_vector a;
    double radius = 0, angle = 9;
    bool outward = false;
    ASSERT_EQ(ReadConicalText(Text(*s).c_str(), r, a, radius, angle, outward), 1);
    ExpectClose(radius, 2.0, "text radius");
    EXPECT_EQ(angle, 0.0);
    EXPECT_TRUE(outward);
}

TEST_F(SurfaceRecognitionTest, ConeFromBSplineFace)
{
    const double half = kPi / 6;
    Handle(Geom_ConicalSurface) cone = new Geom_ConicalSurface(kFrame, half, 1.0);
    std::unique_ptr<CSimGeomSurface> s;
    ASSERT_EQ(Recognise(AsBSpline(cone, 0, 1.5 * kPi, 0.5, 4), s), SIM_SURFACE_CONICAL);
    mil_position root;
    mil_vector radial, axis;
    double sine = 0, cosine = 0;
    unsigned char sense = 9;
    static_cast<CSimGeomConicalSurface&>(*s).GetData(root, radial, axis, sine, cosine, sense);
    ExpectClose(sine, 0.5, "sine");
    ExpectClose(cosine, std::sqrt(0.75), "cosine");
    EXPECT_NEAR(DistanceFromLine(root, kFrame.Axis()), 0.0, 1e-9);
    ExpectAxis(axis, kFrame.Direction(), 0, "axis");
    // The axis points from the apex towards the root; the radial reaches the surface.
    const gp_Pnt apex = cone->Cone().Apex();
    EXPECT_GT(dot(root - Pos(apex), axis), 0.0);
    ExpectClose(len(radial), len(root - Pos(apex)) * std::tan(half), "radius at the root");
    EXPECT_EQ(sense, 1);
    mil_position r;
    mil_vector a;
    double radius = 0, angle = 0;
    bool outward = false;
    ASSERT_EQ(ReadConicalText(Text(*s).c_str(), r, a, radius, angle, outward), 1);
    ExpectClose(angle, half, "text half-angle");
}

TEST_F(SurfaceRecognitionTest, SphereWithPolesOnTheParameterBounds)
{
    Handle(Geom_SphericalSurface) sphere = new Geom_SphericalSurface(kFrame, 3.0);
    std::unique_ptr<CSimGeomSurface> s;
    ASSERT_EQ(Recognise(AsBSpline(sphere, 0, 1.5 * kPi, -kPi / 2, kPi / 2), s), SIM_SURFACE_SPHERICAL);
    mil_position centre;
    double radius = 0;
    unsigned char sense = 9;
    static_cast<CSimGeomSphericalSurface&>(*s).GetData(centre, radius, sense);
    ExpectClose(radius, 3.0, "radius");
    ExpectClose(centre.x, 1, "centre x");
    ExpectClose(centre.y, -2, "centre y");
    ExpectClose(centre.z, 0.5, "centre z");
    EXPECT_EQ(sense, 1);
}

TEST_F(SurfaceRecognitionTest, TorusFromBSplineFace)
{
    Handle(Geom_ToroidalSurface) torus = new Geom_ToroidalSurface(kFrame, 5.0, 1.0);
    std::unique_ptr<CSimGeomSurface> s;
    ASSERT_EQ(Recognise(AsBSpline(torus, 0, 1.5 * kPi, 0.1, 1.8 * kPi), s), SIM_SURFACE_TOROIDAL);
    mil_position centre;
    mil_vector axis;
    double major = 0, minor = 0;
    unsigned char sense = 9;
    static_cast<CSimGeomToroidalSurface&>(*s).GetData(centre, axis, major, minor, sense);
    ExpectClose(major, 5.0, "major radius");
    ExpectClose(minor, 1.0, "minor radius");
    ExpectClose(centre.x, 1, "centre x");
    ExpectClose(centre.y, -2, "centre y");
    ExpectClose(centre.z, 0.5, "centre z");
    ExpectAxis(axis, kFrame.Direction(), 0, "axis");
    EXPECT_EQ(sense, 1);
}

// A circle of radius 2 about (1, 0, 0) in the xz plane crosses the z axis; revolving its part
// beyond the axis gives the inner (lemon) part of a spindle torus, its other part the outer.
Handle(Geom_Surface) RevolvedArc(double s0, double s1)
{
    Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(gp_Pnt(1, 0, 0), gp_Dir(0, -1, 0), gp_Dir(1, 0, 0)), 2.0);
    Handle(Geom_TrimmedCurve) arc = new Geom_TrimmedCurve(circle, s0, s1);
    Handle(Geom_SurfaceOfRevolution) revolved = new Geom_SurfaceOfRevolution(arc, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
    return new Geom_RectangularTrimmedSurface(revolved, 0.0, 1.5 * kPi, Standard_True);
}

TEST_F(SurfaceRecognitionTest, SpindleTorusFromRevolvedCircle)
{
    const double crossing = std::acos(-0.5);  // where the circle meets the axis
    struct Case {
        double s0, s1, major;
    };
    for (const Case& c : {Case{crossing + 0.1, 2 * kPi - crossing - 0.1, -1.0}, Case{-crossing + 0.1, crossing - 0.1, 1.0}}) {
        std::unique_ptr<CSimGeomSurface> s;
        ASSERT_EQ(Recognise(RevolvedArc(c.s0, c.s1), s), SIM_SURFACE_TOROIDAL) << c.major;
        mil_position centre;
        mil_vector axis;
        double major = 0, minor = 0;
        unsigned char sense = 9;
        static_cast<CSimGeomToroidalSurface&>(*s).GetData(centre, axis, major, minor, sense);
        ExpectClose(major, c.major, "major radius");
        ExpectClose(minor, 2.0, "minor radius");
        EXPECT_NEAR(len(centre - mil_position()), 0.0, 1e-9);
        ExpectAxis(axis, gp_Dir(0, 0, 1), 0, "axis");
        // The negative major radius travels in the text.
        mil_position tc;
        mil_vector ta;
        double tmajor = 0, tminor = 0;
        bool tsense = false;
        ASSERT_EQ(ReadToroidalText(Text(*s).c_str(), tc, ta, tmajor, tminor, tsense), 1);
        EXPECT_EQ(tmajor < 0, c.major < 0);
    }
}

TEST_F(SurfaceRecognitionTest, RefusesWhatTheLimitsExclude)
{
    std::unique_ptr<CSimGeomSurface> s;
    // A cylinder of radius above 100 fails the curvature screen; nothing else takes it (a short
    // one would pass for a sphere of its radius: the sampled points lie within its tolerance).
    EXPECT_EQ(Recognise(AsBSpline(new Geom_CylindricalSurface(kFrame, 150.0), 0, 0.5, 0, 40), s), SIM_SURFACE_NONE);
    EXPECT_FALSE(s);
    EXPECT_EQ(Recognise(AsBSpline(new Geom_CylindricalSurface(kFrame, 90.0), 0, 0.5, 0, 40), s),
              SIM_SURFACE_CYLINDRICAL);
    // Spheres up to 1000 + the linear tolerance.
    EXPECT_EQ(Recognise(AsBSpline(new Geom_SphericalSurface(kFrame, 1000.001), 0, 0.1, -0.05, 0.05), s),
              SIM_SURFACE_NONE);
    EXPECT_EQ(Recognise(AsBSpline(new Geom_SphericalSurface(kFrame, 999.99), 0, 0.1, -0.05, 0.05), s),
              SIM_SURFACE_SPHERICAL);
    // A torus whose first sample lies on the tube's top circle (v = pi / 2, where the curvature
    // along the circle is 0) fails the curvature screen; nothing else takes it. The sample's v
    // is v_low + (v_high - v_low) (1 / 7 + 6 / (7 sqrt 5)) of the face's range.
    Handle(Geom_ToroidalSurface) torus = new Geom_ToroidalSurface(kFrame, 5.0, 1.0);
    const double onTopCircle = (kPi / 2) / (1.0 / 7 + 6.0 / (7 * std::sqrt(5.0)));
    EXPECT_EQ(Recognise(new Geom_RectangularTrimmedSurface(torus, 0, 1.5 * kPi, 0, onTopCircle), s), SIM_SURFACE_NONE);
    EXPECT_FALSE(s);
    EXPECT_EQ(Recognise(new Geom_RectangularTrimmedSurface(torus, 0, 1.5 * kPi, 0, 2.5), s), SIM_SURFACE_TOROIDAL);
}

TEST_F(SurfaceRecognitionTest, FreeFormAndEllipticSurfacesAreNotRecognised)
{
    TColgp_Array2OfPnt poles(1, 5, 1, 4);
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 4; ++j) poles(i, j) = gp_Pnt(i, j, (i == 3 && j == 2) ? 1.5 : 0.1 * i * j);
    TColStd_Array1OfReal uKnots(1, 3), vKnots(1, 2);
    TColStd_Array1OfInteger uMults(1, 3), vMults(1, 2);
    uKnots(1) = 0, uKnots(2) = 0.5, uKnots(3) = 1;
    uMults(1) = 4, uMults(2) = 1, uMults(3) = 4;
    vKnots(1) = 0, vKnots(2) = 1;
    vMults(1) = vMults(2) = 4;
    Handle(Geom_BSplineSurface) bump = new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, 3, 3);
    Handle(Geom_Ellipse) ellipse = new Geom_Ellipse(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 4, 2);
    Handle(Geom_SurfaceOfLinearExtrusion) prism = new Geom_SurfaceOfLinearExtrusion(ellipse, gp_Dir(0, 0, 1));
    std::unique_ptr<CSimGeomSurface> s;
    EXPECT_EQ(Recognise(bump, s), SIM_SURFACE_NONE);
    EXPECT_FALSE(s);
    EXPECT_EQ(Recognise(AsBSpline(prism, 0, 1.5 * kPi, 0, 3), s), SIM_SURFACE_NONE);
    EXPECT_FALSE(s);
}

// Profiles deviating from a circle or a line by delta r sin^2(4 pi s') (s' the profile parameter
// scaled to [0, 1]): exact at the middle and three-quarter samples with their normals, off by up
// to delta r at the grid samples.
double Bump(double s, const double* d) { return std::pow(std::sin(4 * kPi * (s - d[2]) / (d[3] - d[2])), 2); }
double RoundX(double s, const double* d) { return d[0] * (1 + d[1] * Bump(s, d)) * std::cos(s); }
double RoundZ(double s, const double* d) { return d[0] * (1 + d[1] * Bump(s, d)) * std::sin(s); }
double WallX(double s, const double* d) { return d[0] * (1 + d[1] * Bump(s, d)); }
double WallZ(double s, const double*) { return s; }

TEST_F(SurfaceRecognitionTest, DeviationsWithinHalfTheToleranceAreAcceptedTwiceItAreNot)
{
    struct Case {
        double deviation;
        int kind;
    };
    for (const Case& c : {Case{0.5e-3, SIM_SURFACE_SPHERICAL}, Case{2e-3, SIM_SURFACE_NONE}}) {
        const double data[4] = {3.0, c.deviation, -1.2, 1.2};
        std::unique_ptr<CSimGeomSurface> s;
        EXPECT_EQ(Recognise(RevolvedProfile(RoundX, RoundZ, data, -1.2, 1.2, 1.5 * kPi), s), c.kind) << c.deviation;
        if (c.kind == SIM_SURFACE_SPHERICAL && s) {
            mil_position centre;
            double radius = 0;
            unsigned char sense = 0;
            static_cast<CSimGeomSphericalSurface&>(*s).GetData(centre, radius, sense);
            EXPECT_NEAR(radius, 3.0, 1e-6);
        }
    }
    for (const Case& c : {Case{0.5e-3, SIM_SURFACE_CYLINDRICAL}, Case{2e-3, SIM_SURFACE_NONE}}) {
        const double data[4] = {2.0, c.deviation, 0.0, 5.0};
        std::unique_ptr<CSimGeomSurface> s;
        EXPECT_EQ(Recognise(RevolvedProfile(WallX, WallZ, data, 0.0, 5.0, 1.5 * kPi), s), c.kind) << c.deviation;
    }
}

TEST_F(SurfaceRecognitionTest, ExtrudedCircleAndRevolvedLine)
{
    // A circle of radius 2 swept along its axis is a cylinder; a line revolved about an axis it
    // crosses is a cone, here with half-angle atan(1/2).
    Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(gp_Pnt(0, 1, 0), gp_Dir(0, 0, 1)), 2.0);
    Handle(Geom_TrimmedCurve) arc = new Geom_TrimmedCurve(circle, 0.0, 1.5 * kPi);
    Handle(Geom_SurfaceOfLinearExtrusion) sweep = new Geom_SurfaceOfLinearExtrusion(arc, gp_Dir(0, 0, 1));
    std::unique_ptr<CSimGeomSurface> s;
    ASSERT_EQ(Recognise(new Geom_RectangularTrimmedSurface(sweep, 0.0, 1.5 * kPi, 0.0, 3.0), s),
              SIM_SURFACE_CYLINDRICAL);
    mil_position root;
    mil_vector radial, axis;
    unsigned char sense = 9;
    static_cast<CSimGeomCylindricalSurface&>(*s).GetData(root, radial, axis, sense);
    ExpectClose(len(radial), 2.0, "radius");
    ExpectAxis(axis, gp_Dir(0, 0, 1), 0, "axis");
    EXPECT_NEAR(DistanceFromLine(root, gp_Ax1(gp_Pnt(0, 1, 0), gp_Dir(0, 0, 1))), 0.0, 1e-9);

    Handle(Geom_Line) line = new Geom_Line(gp_Pnt(0, 0, 4), gp_Dir(1, 0, -2));
    Handle(Geom_TrimmedCurve) segment = new Geom_TrimmedCurve(line, 0.5, 3.5);
    Handle(Geom_SurfaceOfRevolution) turned = new Geom_SurfaceOfRevolution(segment, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
    ASSERT_EQ(Recognise(new Geom_RectangularTrimmedSurface(turned, 0.0, 1.5 * kPi, Standard_True), s),
              SIM_SURFACE_CONICAL);
    double sine = 0, cosine = 0;
    static_cast<CSimGeomConicalSurface&>(*s).GetData(root, radial, axis, sine, cosine, sense);
    ExpectClose(sine, 1.0 / std::sqrt(5.0), "sine");
    ExpectClose(cosine, 2.0 / std::sqrt(5.0), "cosine");
    // The apex (0, 0, 4) lies above: the axis points down towards the root.
    ExpectAxis(axis, gp_Dir(0, 0, -1), 1, "axis");
    EXPECT_NEAR(root.x, 0.0, 1e-9);
    EXPECT_NEAR(root.y, 0.0, 1e-9);
}

TEST_F(SurfaceRecognitionTest, SenseFollowsTheSurfaceNormal)
{
    // The same shapes with the u direction reversed have their normals towards the axis or centre.
    struct Case {
        Handle(Geom_Surface) surface;
        int kind;
    };
    const Case cases[] = {
        {AsBSpline(new Geom_CylindricalSurface(kFrame, 2.0), 0, 1.5 * kPi, -1, 4), SIM_SURFACE_CYLINDRICAL},
        {AsBSpline(new Geom_ConicalSurface(kFrame, kPi / 6, 1.0), 0, 1.5 * kPi, 0.5, 4), SIM_SURFACE_CONICAL},
        {AsBSpline(new Geom_ToroidalSurface(kFrame, 5.0, 1.0), 0, 1.5 * kPi, 0.1, 1.8 * kPi), SIM_SURFACE_TOROIDAL},
        {AsBSpline(new Geom_SphericalSurface(kFrame, 3.0), 0, 1.5 * kPi, -1.2, 1.2), SIM_SURFACE_SPHERICAL},
    };
    for (const Case& c : cases) {
        for (bool reversed : {false, true}) {
            std::unique_ptr<CSimGeomSurface> s;
            ASSERT_EQ(Recognise(reversed ? c.surface->UReversed() : c.surface, s), c.kind) << reversed;
            const std::string text = Text(*s);
            // The sense is the text's last field.
            EXPECT_EQ(text.back(), reversed ? '0' : '1') << text;
        }
    }
}

TEST_F(SurfaceRecognitionTest, CylinderDeviationOnTheLowerBoundaryIsCaught)
{
    // The first column of poles moved out by 2.5 % of the radius, after a knot close to the lower
    // u bound confines the change to a thin strip along that boundary.
    Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(
        AsBSpline(new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2.0), 0, 1.5 * kPi, 0, 3));
    ASSERT_FALSE(bs.IsNull());
    std::unique_ptr<CSimGeomSurface> s;
    ASSERT_EQ(Recognise(bs, s), SIM_SURFACE_CYLINDRICAL);
    bs->InsertUKnot(bs->FirstUKnotIndex() == 1 ? bs->UKnot(1) + 1e-3 : 1e-3, 1, 1e-12);
    for (int j = 1; j <= bs->NbVPoles(); ++j) {
        const gp_Pnt p = bs->Pole(1, j);
        bs->SetPole(1, j, gp_Pnt(p.X() * 1.025, p.Y() * 1.025, p.Z()));
    }
    EXPECT_EQ(Recognise(bs, s), SIM_SURFACE_NONE);
}

TEST_F(SurfaceRecognitionTest, RefusedCurvatureEvaluationIsANegativeAnswer)
{
    namespace requestlog = halvory::platform::requestlog;
    struct Case {
        Handle(Geom_Surface) surface;
        bool cylinder;
    };
    const Case cases[] = {
        {AsBSpline(new Geom_CylindricalSurface(kFrame, 2.0), 0, 1.5 * kPi, -1, 4), true},
        {AsBSpline(new Geom_ToroidalSurface(kFrame, 5.0, 1.0), 0, 1.5 * kPi, 0.1, 1.8 * kPi), false},
    };
    for (const Case& c : cases) {
        body = FaceBody(c.surface);
        face = MILFace(FirstFace(body.Get()).Get());
        requestlog::Scope scope;
        requestlog::InjectFailure("ISurface::IEvaluateAtPoint");
        mil_position p;
        mil_vector a, b;
        double major = 0, minor = 0;
        unsigned char sense = 0;
        if (c.cylinder)
            EXPECT_FALSE(RecogniseCylinder(face, p, a, b, sense));
        else
            EXPECT_FALSE(RecogniseTorus(face, p, a, major, minor, sense));
        requestlog::ClearInjections();
        if (c.cylinder)
            EXPECT_TRUE(RecogniseCylinder(face, p, a, b, sense));
        else
            EXPECT_TRUE(RecogniseTorus(face, p, a, major, minor, sense));
    }
}

TEST_F(SurfaceRecognitionTest, BuildFlagAndNullFace)
{
    body = FaceBody(AsBSpline(new Geom_CylindricalSurface(kFrame, 2.0), 0, kPi, 0, 3));
    face = MILFace(FirstFace(body.Get()).Get());
    for (int build : {0, 2, -1}) {
        CSimGeomSurface* out = reinterpret_cast<CSimGeomSurface*>(1);
        EXPECT_EQ(RecogniseSurface(face, build, &out), SIM_SURFACE_CYLINDRICAL);
        EXPECT_EQ(out, nullptr) << build;
    }
    EXPECT_EQ(RecogniseSurface(face, 1, nullptr), SIM_SURFACE_CYLINDRICAL);
    CSimGeomSurface* out = reinterpret_cast<CSimGeomSurface*>(1);
    EXPECT_EQ(RecogniseSurface(MILFace(), 1, &out), SIM_SURFACE_NONE);
    EXPECT_EQ(out, nullptr);
    mil_position p;
    mil_vector v;
    EXPECT_FALSE(RecognisePlane(MILFace(), p, v));
}

TEST_F(SurfaceRecognitionTest, PlanarFaceIsPlanarFirst)
{
    // A plane would also pass neither the cone nor the sphere; the answer is planar with the
    // normal of the surface at the middle.
    std::unique_ptr<CSimGeomSurface> s;
    ASSERT_EQ(Recognise(AsBSpline(new Geom_Plane(gp_Pnt(0, 0, 2), gp_Dir(0, 0, -1)), -1, 1, -1, 1), s),
              SIM_SURFACE_PLANAR);
    mil_position root;
    mil_vector normal;
    static_cast<CSimGeomPlanarSurface&>(*s).GetData(root, normal);
    EXPECT_NEAR(root.z, 2.0, 1e-12);
    EXPECT_NEAR(normal.z, -1.0, 1e-12);
}

TEST_F(SurfaceRecognitionTest, OffsetGridOfASphereMeetsAtTheCentre)
{
    body = FaceBody(AsBSpline(new Geom_SphericalSurface(kFrame, 3.0), 0, kPi, -1, 1));
    face = MILFace(FirstFace(body.Get()).Get());
    const MILSurface surface = face.GetSurface();
    mil_par_box box;
    ASSERT_TRUE(surface.GetUVRange(box).ok());
    mil_position* points = nullptr;
    int count = 0;
    ASSERT_TRUE(SampleOffsetGrid(surface, box, -3.0, points, count));
    std::unique_ptr<mil_position[]> owned(points);
    ASSERT_EQ(count, 100);
    for (int i = 0; i < count; ++i) EXPECT_NEAR(distance(points[i], {1, -2, 0.5}), 0.0, 1e-9) << i;
    for (int i = count; i < kOffsetGridCapacity; ++i) EXPECT_EQ(len(points[i] - mil_position()), 0.0);
}

}  // namespace
