// The grid analysis through its handle on B-spline faces of known surfaces: every status answer
// in the face recognition's order and the data of the first that passes, agreement with
// RecogniseSurface, a handle without an analysis, and a sampling interface that fails or
// throws.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <ostream>
#include <string>

#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Plane.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>

#include "bodydiff/recognition/SimGeom.h"
#include "bodydiff/recognition/SrRecognitionHandle.h"
#include "bodydiff/recognition/SrSurfaceAnalyser.h"
#include "bodydiff/recognition/SurfaceRecognition.h"
#include "bodydiff/recognition/tests/RecognitionState.h"
#include "bodydiff/recognition/tests/SrGridFaces.h"
#include "platform/win/RequestLog.h"

namespace sr_handle_tests {

using namespace halvory::test;

constexpr double kPiHere = 3.14159265358979323846;
// The axis is tilted between y and z and the origin is displaced, so an answer that lost the
// frame's position or direction would not match by chance.
const gp_Ax3 kGridFrame(gp_Pnt(1, -2, 0.5), gp_Dir(0, 1, 1), gp_Dir(1, 0, 0));

mil_vector AsVec(const gp_Dir& d) { return {d.X(), d.Y(), d.Z()}; }
mil_position AsPos(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }
// The frame's direction has unit length, so t is a distance.
gp_Pnt Along(const gp_Ax3& frame, double t) { return frame.Location().Translated(t * gp_Vec(frame.Direction())); }

void ExpectPoint(const mil_position& actual, const gp_Pnt& expected, double tol, const std::string& what)
{
    EXPECT_NEAR(distance(actual, AsPos(expected)), 0.0, tol) << what;
}

// The unit directions agree: in the given sense (1, -1) or either (0).
void ExpectDirection(const mil_vector& actual, const gp_Dir& expected, int sign, const std::string& what)
{
    EXPECT_NEAR(len(actual), 1.0, 1e-9) << what;
    // The vector is normalised again so that a wrong length is reported by the check above and
    // does not disturb the angle. A cosine within 1e-9 of 1 allows about 4.5e-5 rad.
    const double c = dot(normalise(actual), AsVec(expected));
    EXPECT_NEAR(sign == 0 ? std::fabs(c) : c, sign == 0 ? 1.0 : sign, 1e-9) << what;
}

// The answers of the status operations in the face recognition's order, then the others.
struct Answers {
    // 0 means the test passes and 1 that it does not. The cases fill these by position, so
    // reordering the fields would silently shift every row: {1, 0, 1, 1, 0, 0, 0} is a cylinder,
    // which passes as conical, revolution, extrusion and cylindrical.
    int planar, conical, spherical, toroidal, revolution, extrusion, cylindrical;
};

// One known surface with its expected answers. The surface comes from a function, so it is built
// when its test runs and not while the static table is initialised.
struct HandleCase {
    const char* name;
    std::function<Handle(Geom_Surface)()> make;
    Answers answers;
    int recognised;  // RecogniseSurface's kind on the same face
    // Runs while host requests are being logged, so it may question the handle and the OCCT
    // surface but must not call the host.
    std::function<void(SrRecognitionHandle&, const Handle(Geom_Surface)&)> check;
};

const HandleCase kHandleCases[] = {
    {"plane",
     [] { return AsBSpline(new Geom_Plane(gp_Ax3(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 1))), -3, 4, -2, 5); },
     {0, 1, 1, 1, 1, 1, 1},
     SIM_SURFACE_PLANAR,
     [](SrRecognitionHandle& h, const Handle(Geom_Surface)& s) {
         mil_position root;
         mil_vector normal;
         ASSERT_EQ(h.GetPlane(&root, &normal), 0);
         // The root is sample (5, 5): u = -3 + 7 x 5 / 9, v = -2 + 7 x 5 / 9.
         ExpectPoint(root, s->Value(-3 + 7.0 * 5 / 9, -2 + 7.0 * 5 / 9), 1e-9, "root");
         // A plane's normal has a definite sense here, that of the surface, hence the sign of 1.
         ExpectDirection(normal, gp_Dir(1, 1, 1), 1, "normal");
         EXPECT_EQ(h.HasSections(), 1) << "a plane is no sectioned surface";
     }},
    {"cylinder",
     [] { return AsBSpline(new Geom_CylindricalSurface(kGridFrame, 2.0), 0, 1.5 * kPiHere, -1, 4); },
     {1, 0, 1, 1, 0, 0, 0},
     SIM_SURFACE_CYLINDRICAL,
     [](SrRecognitionHandle& h, const Handle(Geom_Surface)&) {
         // First a cone of half-angle 0 whose axis is the section circle's normal.
         mil_position centre;
         mil_vector axis;
         // The outputs start at values that are not the expected answers, so a getter that returns
         // 0 without writing them is caught.
         double radius = 0, half = 9;
         int reserved = 7;
         ASSERT_EQ(h.GetCone(&centre, &axis, &radius, &half, &reserved), 0);
         EXPECT_NEAR(half, 0.0, 1e-12);
         EXPECT_NEAR(radius, 2.0, 2e-9);
         EXPECT_EQ(reserved, 0);
         ExpectDirection(axis, kGridFrame.Direction(), 0, "cone axis");
         // All sections of a cylinder have the same radius; the one reported is at v = -1, the low
         // end of the patch, one unit back along the axis.
         ExpectPoint(centre, Along(kGridFrame, -1), 1e-9, "section centre");
         mil_vector cylinderAxis;
         ASSERT_EQ(h.GetCylinder(&centre, &cylinderAxis, &radius), 0);
         EXPECT_NEAR(dot(cylinderAxis, axis), 1.0, 1e-12) << "the same circle normal";
         double extrusionHalf = 9;
         int direction = -1;
         double parameter = 0;
         bool perpendicular = false;
         ASSERT_EQ(h.GetExtrusion(&axis, &extrusionHalf, &direction, &parameter, nullptr, &perpendicular), 0);
         EXPECT_NEAR(extrusionHalf, 0.0, 1e-12);
         EXPECT_TRUE(perpendicular);
         EXPECT_EQ(direction, 0) << "the section is a u-curve";
     }},
    {"cylinder, parameters exchanged",
     [] {
         Handle(Geom_BSplineSurface) s = Handle(Geom_BSplineSurface)::DownCast(
             AsBSpline(new Geom_CylindricalSurface(kGridFrame, 2.0), 0, 1.5 * kPiHere, -1, 4));
         // Swaps the roles of u and v without moving a point of the surface. The circles become
         // v-curves, so the analysis has to find them in the other direction.
         s->ExchangeUV();
         return Handle(Geom_Surface)(s);
     },
     {1, 0, 1, 1, 0, 0, 0},
     SIM_SURFACE_CYLINDRICAL,
     [](SrRecognitionHandle& h, const Handle(Geom_Surface)&) {
         mil_position centre;
         mil_vector axis;
         double radius = 0, half = 9;
         ASSERT_EQ(h.GetCone(&centre, &axis, &radius, &half, nullptr), 0);
         EXPECT_NEAR(half, 0.0, 1e-12);
         EXPECT_NEAR(radius, 2.0, 2e-9);
         ExpectDirection(axis, kGridFrame.Direction(), 0, "axis");
         int direction = -1;
         // Outputs that are not wanted may be null; the answer is still 0.
         ASSERT_EQ(h.GetExtrusion(nullptr, nullptr, &direction, nullptr, nullptr, nullptr), 0);
         EXPECT_EQ(direction, 1) << "the section is a v-curve";
     }},
    {"cone of 30 degrees",
     [] { return AsBSpline(new Geom_ConicalSurface(kGridFrame, kPiHere / 6, 1.0), 0, 1.5 * kPiHere, 0, 3); },
     {1, 0, 1, 1, 0, 0, 1},
     SIM_SURFACE_CONICAL,
     [](SrRecognitionHandle& h, const Handle(Geom_Surface)&) {
         mil_position centre;
         mil_vector axis;
         double radius = 0, half = 0;
         ASSERT_EQ(h.GetCone(&centre, &axis, &radius, &half, nullptr), 0);
         // The rounded pi / 6; the next check holds the same value to 1e-9.
         EXPECT_NEAR(half, 0.5236, 5e-5);
         EXPECT_NEAR(half, kPiHere / 6, 1e-9);
         // The section is the circle at the wide end (v = 3); the axis runs from the narrow end.
         EXPECT_NEAR(radius, 1.0 + 3 * 0.5, 1e-9);
         // OCCT measures v along the slanted generator, so v = 3 advances 3 cos 30 = 2.598 along
         // the axis while the radius grows by 3 sin 30 = 1.5 to 2.5.
         ExpectPoint(centre, Along(kGridFrame, 3 * std::cos(kPiHere / 6)), 1e-9, "centre");
         ExpectDirection(axis, kGridFrame.Direction(), 1, "axis");
         mil_vector extrusionAxis;
         // A cone also passes as an extrusion, one whose section shrinks along the axis. That axis
         // points opposite to the one GetCone gives, so the two must not be interchanged.
         ASSERT_EQ(h.GetExtrusion(&extrusionAxis, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
         ExpectDirection(extrusionAxis, kGridFrame.Direction(), -1, "extrusion axis, towards the narrow end");
     }},
    {"sphere",
     [] {
         // The v range reaches both poles, where a whole u-curve shrinks to a point.
         return AsBSpline(new Geom_SphericalSurface(kGridFrame, 3.0), 0, 1.5 * kPiHere, -kPiHere / 2, kPiHere / 2);
     },
     {1, 1, 0, 0, 0, 1, 1},
     SIM_SURFACE_SPHERICAL,
     [](SrRecognitionHandle& h, const Handle(Geom_Surface)&) {
         mil_position centre;
         double radius = 0;
         ASSERT_EQ(h.GetSphere(&centre, &radius), 0);
         EXPECT_NEAR(radius, 3.0, 3e-9);
         ExpectPoint(centre, kGridFrame.Location(), 1e-9, "centre");
         // Also a torus of major radius 0.
         double major = 9, minor = 0;
         mil_vector axis;
         // Both tests pass on a sphere, so asking for the sphere first is what gives the face its
         // proper kind.
         ASSERT_EQ(h.GetTorus(&centre, &axis, &major, &minor), 0);
         EXPECT_NEAR(major, 0.0, 1e-9);
         EXPECT_NEAR(minor, 3.0, 3e-9);
         ExpectDirection(axis, kGridFrame.Direction(), 0, "axis");
     }},
    {"torus 5 and 1",
     [] { return AsBSpline(new Geom_ToroidalSurface(kGridFrame, 5.0, 1.0), 0, 1.5 * kPiHere, 0.1, 1.8 * kPiHere); },
     {1, 1, 1, 0, 0, 1, 1},
     SIM_SURFACE_TOROIDAL,
     [](SrRecognitionHandle& h, const Handle(Geom_Surface)&) {
         mil_position centre;
         mil_vector axis;
         double major = 0, minor = 0;
         ASSERT_EQ(h.GetTorus(&centre, &axis, &major, &minor), 0);
         EXPECT_NEAR(major, 5.0, 5e-9);
         EXPECT_NEAR(minor, 1.0, 1e-9);
         ExpectPoint(centre, kGridFrame.Location(), 1e-9, "centre");
         ExpectDirection(axis, kGridFrame.Direction(), 0, "axis");
         bool meridianPlanar = false;
         // The torus is a surface of revolution too; its meridian is the tube's circle, which lies
         // in a plane through the axis.
         ASSERT_EQ(h.GetRevolution(nullptr, nullptr, nullptr, nullptr, &meridianPlanar), 0);
         EXPECT_TRUE(meridianPlanar);
     }},
    {"extruded ellipse",
     [] {
         // Unequal radii of 3 and 1 keep the section from being a circle, so extrusion is the one
         // test that passes, and RecogniseSurface has no kind for it.
         Handle(Geom_Ellipse) e = new Geom_Ellipse(gp_Ax2(gp_Pnt(0, 1, 2), gp_Dir(0, 0, 1)), 3.0, 1.0);
         return AsBSpline(new Geom_SurfaceOfLinearExtrusion(e, gp_Dir(0, 0, 1)), 0, 2 * kPiHere, 0, 4);
     },
     {1, 1, 1, 1, 1, 0, 1},
     SIM_SURFACE_NONE,
     [](SrRecognitionHandle& h, const Handle(Geom_Surface)&) {
         mil_vector axis;
         double half = 9;
         // Each flag starts at the opposite of its expected value, so both have to be written.
         bool perpendicular = false, reserved = true;
         ASSERT_EQ(h.GetExtrusion(&axis, &half, nullptr, nullptr, &reserved, &perpendicular), 0);
         EXPECT_NEAR(half, 0.0, 1e-12);
         ExpectDirection(axis, gp_Dir(0, 0, 1), 0, "axis");
         EXPECT_TRUE(perpendicular);
         EXPECT_FALSE(reserved);
     }},
};

// GoogleTest finds this by argument type and prints the case's name in messages in place of the
// raw bytes of the struct.
void PrintTo(const HandleCase& c, std::ostream* os) { *os << c.name; }

// The state fixture already brings the GoogleTest base class, so the parameter interface is added
// alone; TestWithParam would bring that base a second time.
class SrHandleTable : public RecognitionStateTest, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(SrHandleTable, AnswersDataAndAgreementWithRecogniseSurface)
{
    const HandleCase& c = GetParam();
    GridFace face(c.make());
    ASSERT_TRUE(face.ok());
    // The handle is given a raw pointer to the trait that face owns, so face is declared first and
    // outlives it.
    SrRecognitionHandle h(face.trait.get());
    // The surface is sampled here, before the request log scope opens, so the host calls this
    // needs are not counted below.
    ASSERT_EQ(h.Create(), 0);
    {
        // Every test answers from the stored samples: the host is asked nothing more.
        halvory::platform::requestlog::Scope scope;
        EXPECT_EQ(h.IsPlanar(), c.answers.planar);
        EXPECT_EQ(h.IsConical(), c.answers.conical);
        EXPECT_EQ(h.IsSpherical(), c.answers.spherical);
        EXPECT_EQ(h.IsToroidal(), c.answers.toroidal);
        EXPECT_EQ(h.IsRevolution(), c.answers.revolution);
        EXPECT_EQ(h.IsExtrusion(), c.answers.extrusion);
        EXPECT_EQ(h.IsCylindrical(), c.answers.cylindrical);
        // Asking again answers from the cached results.
        EXPECT_EQ(h.IsPlanar(), c.answers.planar);
        EXPECT_EQ(h.IsRevolution(), c.answers.revolution);
        c.check(h, face.geometry);
        // Covers the repeated questions and the case's own check as well as the first round of
        // tests.
        EXPECT_TRUE(halvory::platform::requestlog::Names().empty());
    }

    // The first test of the face recognition's order that passes names the same kind as
    // RecogniseSurface (a cone of half-angle 0 is its cylinder; revolutions and extrusions are
    // none of its kinds).
    int kind = SIM_SURFACE_NONE;
    // Separates a cylinder from a cone, since both pass GetCone: the cone of the table has 0.5236,
    // far above the limit of 1e-9, and the cylinders are within 1e-12 of 0.
    double half = 0;
    if (h.IsPlanar() == 0)
        kind = SIM_SURFACE_PLANAR;
    else if (h.GetCone(nullptr, nullptr, nullptr, &half, nullptr) == 0)
        kind = half < 1e-9 ? SIM_SURFACE_CYLINDRICAL : SIM_SURFACE_CONICAL;
    else if (h.IsSpherical() == 0)
        kind = SIM_SURFACE_SPHERICAL;
    else if (h.IsToroidal() == 0)
        kind = SIM_SURFACE_TOROIDAL;
    EXPECT_EQ(kind, c.recognised);
    // RecogniseSurface does not take the tolerance as an argument, so it has to be set before the
    // call.
    SetRecognitionTolerance(0.001);
    EXPECT_EQ(RecogniseSurface(face.face, 0, nullptr), c.recognised);

    // Destroying drops the cached answers with the analysis: even the plane, which answered 0
    // before, now answers 1.
    h.Destroy();
    EXPECT_EQ(h.IsPlanar(), 1);
    EXPECT_EQ(h.GetCurvatureClasses(nullptr, nullptr, nullptr), 1);
}

INSTANTIATE_TEST_SUITE_P(KnownSurfaces, SrHandleTable, ::testing::ValuesIn(kHandleCases),
                         [](const ::testing::TestParamInfo<HandleCase>& info) {
                             // GoogleTest accepts letters, digits and underscores in a parameter
                             // name, so spaces and commas are dropped: "torus 5 and 1" becomes
                             // "torus5and1". Names must stay unique after that, so two cases may
                             // not differ in punctuation alone.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// Every operation of a handle without an analysis answers 1 and writes nothing.
void ExpectNoAnalysis(SrRecognitionHandle& h)
{
    EXPECT_EQ(h.Analyser(), nullptr);
    // Every output starts at 7, or null for the pointer, and is compared at the end. One variable
    // can serve several outputs because a write through any of them would show.
    mil_position p(7, 7, 7);
    mil_vector v(7, 7, 7);
    double x = 7;
    int n = 7;
    double* values = nullptr;
    EXPECT_EQ(h.IsPlanar(), 1);
    EXPECT_EQ(h.GetPlane(&p, &v), 1);
    EXPECT_EQ(h.IsExtrusion(), 1);
    EXPECT_EQ(h.IsRevolution(), 1);
    EXPECT_EQ(h.IsConical(), 1);
    EXPECT_EQ(h.GetCone(&p, &v, &x, &x, &n), 1);
    EXPECT_EQ(h.IsCylindrical(), 1);
    EXPECT_EQ(h.IsToroidal(), 1);
    EXPECT_EQ(h.IsSpherical(), 1);
    EXPECT_EQ(h.GetSphere(&p, &x), 1);
    EXPECT_EQ(h.HasSections(), 1);
    EXPECT_EQ(h.HasSectionRadius(), 1);
    EXPECT_EQ(h.HasCircularSections(), 1);
    EXPECT_EQ(h.HasBoundaryLines(), 1);
    EXPECT_EQ(h.IsDevelopable(), 1);
    EXPECT_EQ(h.HasKnotLines(), 1);
    EXPECT_EQ(h.GetKnotLines(&n, &n, &n, &n, &values), 1);
    EXPECT_EQ(h.GetCurvatureClasses(&n, &n, &n), 1);
    EXPECT_EQ(p.x, 7.0);
    EXPECT_EQ(v.x, 7.0);
    EXPECT_EQ(x, 7.0);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(values, nullptr);
}

TEST(SrRecognitionHandle, WithoutAnAnalysisEveryOperationAnswersOne)
{
    GridFace face(new Geom_Plane(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))));
    // A usable trait is not enough: until Create has run there is nothing to answer from.
    SrRecognitionHandle notCreated(face.trait.get());
    ExpectNoAnalysis(notCreated);
    SrRecognitionHandle noTrait(nullptr);
    EXPECT_EQ(noTrait.Create(), 1);
    ExpectNoAnalysis(noTrait);
}

// A parameter range that cannot be read would put every sample at (0, 0), whose normals all
// agree, so any face would pass as planar: no grid is built instead.
TEST(SrRecognitionHandle, AnUnreadableParameterRangeBuildsNoGrid)
{
    // A sphere makes a false planar answer visible, which a real plane would hide.
    GridFace face(AsBSpline(new Geom_SphericalSurface(kGridFrame, 3.0), 0, 1.5 * kPiHere, -1, 1));
    ASSERT_TRUE(face.ok());
    halvory::platform::requestlog::Scope scope;
    // Makes this host request fail until the injections are cleared, so both the direct grid
    // building and Create below meet the failure.
    halvory::platform::requestlog::InjectFailure("ISurface::IParameterization");
    EXPECT_EQ(BuildSampleGrid(face.trait.get()), nullptr);
    SrRecognitionHandle h(face.trait.get());
    EXPECT_EQ(h.Create(), 1);
    ExpectNoAnalysis(h);
    halvory::platform::requestlog::ClearInjections();
    // The same handle is used again: a failed Create does not spoil it, and with the range
    // readable the face is seen as a sphere and not as a plane.
    ASSERT_EQ(h.Create(), 0);
    EXPECT_EQ(h.IsPlanar(), 1);
    EXPECT_EQ(h.IsSpherical(), 0);
}

// A sampling interface that throws: the exception ends the building and stays in the handle.
class ThrowingTrait final : public SrSurfaceTrait {
public:
    // The flag picks the stage that throws: true for reading the parameter range, false for the
    // first evaluation after a valid range of [0, 1] x [0, 1].
    explicit ThrowingTrait(bool inRange) : m_inRange(inRange) {}
    int Evaluate(double, double, mil_position&, int&, mil_vector&, mil_vector&, mil_vector&, mil_vector&,
                 mil_vector&) override
    {
        throw std::runtime_error("evaluation");
    }
    int GetParameterRange(mil_par_pos& low, mil_par_pos& high) override
    {
        if (m_inRange)
            throw std::bad_alloc();
        low = {0, 0};
        high = {1, 1};
        return 0;
    }
    // The B-spline data is refused with a status and not by throwing, so the exceptions come from
    // the range and the evaluation.
    int GetBSplineSizes(int&, int&, int&, int&, int&) override { return 1; }
    int GetBSplineData(int&, int&, int&, int&, int&, int&, int&, int&, double*, int&, double*, int&, mil_position*,
                       double*) override
    {
        return 1;
    }

private:
    bool m_inRange;
};

TEST(SrRecognitionHandle, NoExceptionLeavesTheHandle)
{
    // The two rounds throw different types, std::bad_alloc and std::runtime_error, so a handler
    // for one of them alone would not do.
    for (bool inRange : {true, false}) {
        ThrowingTrait trait(inRange);
        SrRecognitionHandle h(&trait);
        // Starts at the success value, so the check for 1 proves that Create returned a failure.
        int created = 0;
        EXPECT_NO_THROW(created = h.Create());
        EXPECT_EQ(created, 1);
        // An exception halfway through must leave no partly built analysis behind; the handle
        // answers as if Create had not been called.
        ExpectNoAnalysis(h);
    }
}

}  // namespace sr_handle_tests
