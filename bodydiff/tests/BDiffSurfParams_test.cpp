/*
 * Tests the surface parameter records of faces and the comparisons of their orientation, size and
 * root. One group builds records by hand and varies a single quantity around the tolerances. The
 * other reads records from real faces, each surface once as an analytic face and once as a
 * B-spline that has to be recognised first, and compares them with the values used to construct
 * it. The kind number ties the calls together: BDiffFaceKind gives it, BDiffMakeSurfParams picks
 * the record type by it, and the comparisons need it to interpret the two base pointers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <gp_Ax3.hxx>
#include <gp_Elips.hxx>

#include "MIL/Common/KMIL/MILFace.h"
#include "bodydiff/BDiffSurfParams.h"
#include "bodydiff/BodyDiffOptions.h"
#include "bodydiff/recognition/tests/RecognitionFaces.h"

namespace {

using halvory::test::AsBSpline;
using halvory::test::FaceBody;
using halvory::test::FirstFace;

// The options are one global object and some tests overwrite its tolerances. The copy is put back
// after each test, also when an assertion ended it early, so no tolerance leaks into the next
// test.
class BDiffSurfParamsTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = GetBodyDiffOptions(); }
    void TearDown() override { GetBodyDiffOptions() = m_saved; }

private:
    BodyDiffOptions m_saved;
};

// The builders return the base type because the comparisons take base pointers together with a
// kind; the caller must pass the number that fits the record, here 0.
std::unique_ptr<BDiffSurfParams> Plane(mil_position root, mil_vector normal)
{
    auto p = std::make_unique<BDiffPlaneParams>();
    p->root = root;
    p->normal = mil_unit_vector(normal);
    return p;
}

// Serves cylinders too: they are kind 1 with a half-angle of 0. The radius is the one at root, so
// for a real cone the two belong together.
std::unique_ptr<BDiffSurfParams> Cone(mil_position root, mil_vector axis, double radius, double halfAngle)
{
    auto p = std::make_unique<BDiffConeParams>();
    p->root = root;
    p->axis = mil_unit_vector(axis);
    p->radius = radius;
    p->halfAngle = halfAngle;
    return p;
}

// A sphere record has no direction, so only its centre and radius can differ.
std::unique_ptr<BDiffSurfParams> Sphere(mil_position centre, double radius)
{
    auto p = std::make_unique<BDiffSphParams>();
    p->centre = centre;
    p->radius = radius;
    return p;
}

// The first radius is the major one, from the centre to the middle of the tube, and the second is
// that of the tube.
std::unique_ptr<BDiffSurfParams> Torus(mil_position centre, mil_vector axis, double first, double second)
{
    auto p = std::make_unique<BDiffTorParams>();
    p->centre = centre;
    p->axis = mil_unit_vector(axis);
    p->firstRadius = first;
    p->secondRadius = second;
    return p;
}

TEST_F(BDiffSurfParamsTest, PlaneOrientationAgainstTheAngularTolerance)
{
    for (double tol : {1e-9, 1e-6, 0.01}) {
        GetBodyDiffOptions().angularTolerance = tol;
        const mil_position o(0, 0, 0);
        struct Case {
            double angle;
            bool same;
        };
        // The second normal is turned by the angle in the xz plane. Angles near pi count like
        // angles near 0, so opposite normals are the same orientation. At a tolerance of 1e-9 the
        // cosine of 2e-9 rounds to exactly 1, so only the sine still shows the tilt; a comparison
        // by dot product alone would miss it.
        const Case cases[] = {{0.0, true},       {0.5 * tol, true}, {2 * tol, false},
                              {mil_pi, true},    {mil_pi - 2 * tol, false}, {0.5 * mil_pi, false}};
        for (const Case& c : cases) {
            const auto a = Plane(o, mil_vector(0, 0, 1));
            const auto b = Plane(mil_position(5, 5, 5), mil_vector(std::sin(c.angle), 0, std::cos(c.angle)));
            EXPECT_EQ(BDiffSameOrientation(0, a.get(), b.get()), c.same) << tol << " " << c.angle;
            // Planes have no size; their roots are far apart.
            EXPECT_TRUE(BDiffSameSize(0, a.get(), b.get()));
            // The roots (0, 0, 0) and (5, 5, 5) are about 8.7 apart, so the root comparison fails
            // even where orientation and size agree.
            EXPECT_FALSE(BDiffSameRoot(0, a.get(), b.get()));
        }
    }
    // A plane record without a normal (a failed read) has no angle to anything.
    const auto zero = Plane(mil_position(), mil_vector(0, 0, 0));
    const auto z = Plane(mil_position(), mil_vector(0, 0, 1));
    // A zero normal is not treated like a missing record: a null record counts as the same
    // orientation, a record with a zero normal does not.
    EXPECT_FALSE(BDiffSameOrientation(0, zero.get(), z.get()));
}

TEST_F(BDiffSurfParamsTest, SizeAndOrientationOfCylindersConesAndTori)
{
    // The roots are chosen relative to the axis through (1, 2): moving a root along that line or
    // reversing the axis keeps the orientation, while moving it sideways by 0.001 or tilting the
    // axis changes it. The radii differ by 0.5e-4 and by 2e-4, so these cases need a default
    // linear tolerance between the two.
    const mil_position o(1, 2, 3);
    const mil_vector z(0, 0, 1);
    const auto cylinder = Cone(o, z, 10, 0.0);
    const auto cone = Cone(mil_position(1, 2, 8), z, 10, 0.1);
    const auto cylinderNear = Cone(mil_position(1, 2, -4), mil_vector(0, 0, -1), 10 + 0.5e-4, 0.0);
    const auto cylinderFar = Cone(o, z, 10 + 2e-4, 0.0);
    const auto shifted = Cone(mil_position(1.001, 2, 3), z, 10, 0.0);
    const auto tilted = Cone(o, mil_vector(0, 0.1, 1), 10, 0.0);
    // Both radii are 10; the half-angles 0 and 0.1 alone make the size differ.
    EXPECT_FALSE(BDiffSameSize(1, cylinder.get(), cone.get()));
    EXPECT_TRUE(BDiffSameOrientation(1, cylinder.get(), cone.get()));
    EXPECT_TRUE(BDiffSameSize(1, cylinder.get(), cylinderNear.get()));
    EXPECT_TRUE(BDiffSameOrientation(1, cylinder.get(), cylinderNear.get()));
    EXPECT_FALSE(BDiffSameSize(1, cylinder.get(), cylinderFar.get()));
    EXPECT_FALSE(BDiffSameOrientation(1, cylinder.get(), shifted.get()));
    EXPECT_FALSE(BDiffSameOrientation(1, cylinder.get(), tilted.get()));

    const auto torus = Torus(o, z, 20, 3);
    const auto otherSecond = Torus(o, z, 20, 4);
    const auto otherFirst = Torus(o, z, 21, 3);
    // The centre moves from z = 3 to z = 9 along the axis and the axis is reversed. Size and
    // orientation ignore both, so the root comparison is the one that notices the move.
    const auto flipped = Torus(mil_position(1, 2, 9), mil_vector(0, 0, -1), 20, 3);
    EXPECT_FALSE(BDiffSameSize(3, torus.get(), otherSecond.get()));
    EXPECT_FALSE(BDiffSameSize(3, torus.get(), otherFirst.get()));
    EXPECT_TRUE(BDiffSameSize(3, torus.get(), flipped.get()));
    EXPECT_TRUE(BDiffSameOrientation(3, torus.get(), flipped.get()));
    EXPECT_FALSE(BDiffSameRoot(3, torus.get(), flipped.get()));

    const auto sphere = Sphere(o, 4);
    const auto bigger = Sphere(mil_position(9, 9, 9), 4.001);
    EXPECT_FALSE(BDiffSameSize(2, sphere.get(), bigger.get()));
    // Spheres have no axis, so the orientation agrees however far apart the centres are.
    EXPECT_TRUE(BDiffSameOrientation(2, sphere.get(), bigger.get()));
}

TEST_F(BDiffSurfParamsTest, NullRecordsAndKindsWithoutRecords)
{
    const auto plane = Plane(mil_position(), mil_vector(0, 0, 1));
    const auto cone = Cone(mil_position(), mil_vector(0, 0, 1), 1, 0);
    const auto sphere = Sphere(mil_position(), 1);
    const auto torus = Torus(mil_position(), mil_vector(0, 0, 1), 2, 1);
    // The array index is the kind number: plane 0, cone or cylinder 1, sphere 2, torus 3. The
    // order must not change, since the loop passes the index as the kind.
    const BDiffSurfParams* records[4] = {plane.get(), cone.get(), sphere.get(), torus.get()};
    for (int kind = 0; kind < 4; ++kind) {
        for (bool nullFirst : {false, true}) {
            const BDiffSurfParams* a = nullFirst ? nullptr : records[kind];
            const BDiffSurfParams* b = nullFirst ? records[kind] : nullptr;
            // A missing record on either side does not count as a difference in orientation or
            // size, but it can never confirm a common root. A caller that needs proof of
            // coincidence therefore has to ask for the root.
            EXPECT_TRUE(BDiffSameOrientation(kind, a, b)) << kind;
            EXPECT_TRUE(BDiffSameSize(kind, a, b)) << kind;
            EXPECT_FALSE(BDiffSameRoot(kind, a, b)) << kind;
        }
        EXPECT_TRUE(BDiffSameRoot(kind, records[kind], records[kind])) << kind;
    }
    // For kinds that have no record even the root comparison answers true, unlike a null record of
    // kinds 0 to 3.
    for (int kind : {4, 5, -1}) {
        EXPECT_TRUE(BDiffSameOrientation(kind, nullptr, nullptr));
        EXPECT_TRUE(BDiffSameSize(kind, nullptr, nullptr));
        EXPECT_TRUE(BDiffSameRoot(kind, nullptr, nullptr));
    }
}

TEST_F(BDiffSurfParamsTest, RootsCoincideWithinTheLinearTolerance)
{
    // With 0.5 the sum 3 + 0.5 is exact, so the case at the tolerance really tests the strict
    // comparison. With 1e-4 the same sum is rounded and may land just beside the limit.
    for (double tol : {1e-4, 0.5}) {
        GetBodyDiffOptions().linearTolerance = tol;
        struct Case {
            mil_vector offset;
            bool same;
        };
        // The diagonal cases tell a distance from a comparison per coordinate: 0.8 tol in two
        // coordinates gives about 1.13 tol, outside, while 0.5 tol in all three gives about 0.87
        // tol, inside.
        const Case cases[] = {
            {mil_vector(0, 0, 0), true},
            {mil_vector(0.5 * tol, 0, 0), true},
            {mil_vector(0, -0.9 * tol, 0), true},
            {mil_vector(tol, 0, 0), false},           // at the tolerance: not strictly inside
            {mil_vector(0, 0, 2 * tol), false},
            {mil_vector(0.8 * tol, 0.8 * tol, 0), false},  // each coordinate close, the distance not
            {mil_vector(0.5 * tol, 0.5 * tol, 0.5 * tol), true},
        };
        const mil_position p(3, -4, 5);
        for (const Case& c : cases) {
            mil_position q = p;
            q += c.offset;
            for (int kind = 0; kind < 4; ++kind) {
                std::unique_ptr<BDiffSurfParams> a, b;
                // The partners also differ in direction, and the curved ones in size, so a match
                // can only come from the roots.
                switch (kind) {
                case 0: a = Plane(p, mil_vector(0, 0, 1)); b = Plane(q, mil_vector(0, 1, 0)); break;
                case 1: a = Cone(p, mil_vector(0, 0, 1), 1, 0); b = Cone(q, mil_vector(1, 0, 0), 7, 0.2); break;
                case 2: a = Sphere(p, 1); b = Sphere(q, 3); break;
                default: a = Torus(p, mil_vector(0, 0, 1), 5, 1); b = Torus(q, mil_vector(0, 1, 0), 6, 2); break;
                }
                EXPECT_EQ(BDiffSameRoot(kind, a.get(), b.get()), c.same)
                    << tol << " kind " << kind << " offset " << c.offset.x << "," << c.offset.y << "," << c.offset.z;
            }
        }
    }
}

// Faces of the stand-in host made from OCCT surfaces, as single-face bodies.
struct TestFace {
    // When no body could be made, face stays null and the tests stop at their null check. The body
    // is declared first, so it is destroyed after the face that lies on it.
    explicit TestFace(const Handle(Geom_Surface)& surface) : body(FaceBody(surface))
    {
        if (body) face = MILFace(FirstFace(body.Get()).Get());
    }
    halvory::com::ComPtr<IBody2> body;
    MILFace face;
};

// Planes, cylinders and cones are unbounded, and a face needs finite limits.
Handle(Geom_Surface) Trim(const Handle(Geom_Surface)& s, double u1, double u2, double v1, double v2)
{
    return new Geom_RectangularTrimmedSurface(s, u1, u2, v1, v2);
}

// The length of the cross product with a unit direction is the distance from the line through q.
// It does not change when p slides along the line.
double OffLine(const mil_position& p, const gp_Pnt& q, const gp_Dir& d)
{
    const mil_vector w(p.x - q.X(), p.y - q.Y(), p.z - q.Z());
    const mil_vector u(d.X(), d.Y(), d.Z());
    return len(cross(w, u));
}

// The signed distance from q along d, negative behind q. For a plane through q with normal d, 0
// means that p lies in it.
double Along(const mil_position& p, const gp_Pnt& q, const gp_Dir& d)
{
    return (p.x - q.X()) * d.X() + (p.y - q.Y()) * d.Y() + (p.z - q.Z()) * d.Z();
}

// The absolute value accepts both senses of a direction. A deviation of t radians lowers the
// result by only about t * t / 2, so a tolerance on it allows a clearly larger angle.
double Parallel(const mil_vector& v, const gp_Dir& d) { return std::fabs(v.x * d.X() + v.y * d.Y() + v.z * d.Z()); }

double Distance(const mil_position& p, const gp_Pnt& q)
{
    return std::sqrt((p.x - q.X()) * (p.x - q.X()) + (p.y - q.Y()) * (p.y - q.Y()) + (p.z - q.Z()) * (p.z - q.Z()));
}

// Records of host analytic faces, read from the host surface, and of the same surfaces made
// B-spline, read from what recognition found: both give the construction's parameters.
TEST_F(BDiffSurfParamsTest, RecordsHoldTheConstructionsParameters)
{
    // The direction normalises to (1/3, 2/3, 2/3) and the origin is not at zero, so swapped
    // coordinates or a dropped offset would show in the results.
    const gp_Pnt origin(1, -2, 3);
    const gp_Dir dir(1, 2, 2);
    const gp_Ax3 frame(origin, dir);
    const double kSemi = 0.35;
    struct Case {
        const char* name;
        Handle(Geom_Surface) surface;
        int kind;
        double radius, second;  // cylinder/cone: radius at the reference, half-angle; torus: both radii
    };
    // The u ranges stay below a full turn, the sphere's v range stops short of the poles, and the
    // cone starts at radius 1.5 and widens, so no patch contains a seam to close or a degenerate
    // point.
    const Case analytic[] = {
        {"plane", Trim(new Geom_Plane(frame), -2, 2, -2, 2), 0, 0, 0},
        {"cylinder", Trim(new Geom_CylindricalSurface(frame, 2.5), 0, 4, -1, 3), 1, 2.5, 0},
        {"cone", Trim(new Geom_ConicalSurface(frame, kSemi, 1.5), 0, 4, 0, 3), 1, 1.5, kSemi},
        {"sphere", Trim(new Geom_SphericalSurface(frame, 3), 0, 4, -1, 1), 2, 3, 0},
        {"torus", Trim(new Geom_ToroidalSurface(frame, 6, 1.5), 0, 4, 0, 4), 3, 6, 1.5},
    };
    for (bool asBSpline : {false, true}) {
        // Analytic records should repeat the input almost to rounding, while recognition works
        // from an approximating surface. The factors below loosen this further for positions and
        // radii, up to 1e-2 for the distance of a recognised cone's root from its axis.
        const double tol = asBSpline ? 1e-5 : 1e-9;
        for (const Case& c : analytic) {
            Handle(Geom_Surface) surface = c.surface;
            if (asBSpline) {
                // The trimmed surface is taken apart so that the B-spline is made from the basis
                // surface over the same range as the analytic face.
                Handle(Geom_RectangularTrimmedSurface) t = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface);
                double u1, u2, v1, v2;
                t->Bounds(u1, u2, v1, v2);
                surface = AsBSpline(t->BasisSurface(), u1, u2, v1, v2);
            }
            const std::string name = std::string(c.name) + (asBSpline ? " (B-spline)" : "");
            TestFace f(surface);
            ASSERT_FALSE(f.face.IsNull()) << name;
            // Starts as the opposite of the expected answer, so a BDiffFaceKind that never wrote
            // the flag would fail the check below.
            bool recognised = !asBSpline;
            const int kind = BDiffFaceKind(f.face, recognised);
            ASSERT_EQ(kind, c.kind) << name;
            EXPECT_EQ(recognised, asBSpline) << name;
            // The record comes back as a plain pointer that the caller has to delete, so it goes
            // into a unique_ptr before the first assertion that can leave the test.
            BDiffSurfParams* made = nullptr;
            EXPECT_TRUE(BDiffMakeSurfParams(f.face, kind, made, recognised));
            std::unique_ptr<BDiffSurfParams> record(made);
            ASSERT_NE(record, nullptr) << name;
            switch (kind) {
            case 0: {
                const auto* p = dynamic_cast<const BDiffPlaneParams*>(record.get());
                ASSERT_NE(p, nullptr) << name;
                // Any point of the plane may serve as its root, so the test asks only for zero
                // height above the construction origin, not for the origin itself.
                EXPECT_NEAR(Along(p->root, origin, dir), 0.0, tol) << name;
                EXPECT_NEAR(Parallel(p->normal, dir), 1.0, tol) << name;
                break;
            }
            case 1: {
                const auto* p = dynamic_cast<const BDiffConeParams*>(record.get());
                ASSERT_NE(p, nullptr) << name;
                // Cylinder and cone roots may lie anywhere on the axis, so only the distance from
                // the axis is limited.
                EXPECT_LT(OffLine(p->root, origin, dir), 1e3 * tol) << name;
                EXPECT_NEAR(Parallel(p->axis, dir), 1.0, tol) << name;
                // The sign of the half-angle depends on which way the axis points, and both senses
                // are accepted here.
                EXPECT_NEAR(std::fabs(p->halfAngle), c.second, tol) << name;
                // The radius belongs to the root: the cone's radius at that height.
                const double expected = c.radius + Along(p->root, origin, dir) * std::tan(c.second);
                // For the cylinder the tangent is 0 and 2.5 is expected at any root. A cone root 1
                // further along the axis must come with 1.5 + tan(0.35), about 1.865.
                EXPECT_NEAR(p->radius, expected, 1e2 * tol) << name;
                break;
            }
            case 2: {
                const auto* p = dynamic_cast<const BDiffSphParams*>(record.get());
                ASSERT_NE(p, nullptr) << name;
                // Unlike a plane or a cone, a sphere has a single possible root, so the centre
                // itself is compared; the same holds for the torus.
                EXPECT_LT(Distance(p->centre, origin), 1e2 * tol) << name;
                EXPECT_NEAR(p->radius, c.radius, tol) << name;
                break;
            }
            default: {
                const auto* p = dynamic_cast<const BDiffTorParams*>(record.get());
                ASSERT_NE(p, nullptr) << name;
                EXPECT_LT(Distance(p->centre, origin), 1e2 * tol) << name;
                EXPECT_NEAR(Parallel(p->axis, dir), 1.0, tol) << name;
                EXPECT_NEAR(p->firstRadius, c.radius, 1e2 * tol) << name;
                EXPECT_NEAR(p->secondRadius, c.second, 1e2 * tol) << name;
                break;
            }
            }
        }
    }
}

TEST_F(BDiffSurfParamsTest, FacesWithoutRecordsAndSurfaceKindsOfTwoFaces)
{
    gp_Elips ellipse(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 3, 1);
    // An extruded ellipse is curved but none of the four kinds with a record, so recognition has
    // to give it up instead of forcing it into a cylinder.
    Handle(Geom_Surface) extruded = new Geom_SurfaceOfLinearExtrusion(new Geom_Ellipse(ellipse), gp_Dir(0, 0, 1));
    TestFace other(AsBSpline(extruded, 0, 4, 0, 2));
    ASSERT_FALSE(other.face.IsNull());
    bool recognised = false;
    EXPECT_EQ(BDiffFaceKind(other.face, recognised), 4);
    // The flag turns true although the kind is 4, so it does not say that an analytic surface was
    // found.
    EXPECT_TRUE(recognised);

    // Lives on the stack and only marks the output pointer; it must never be deleted as if it were
    // a made record.
    BDiffPlaneParams sentinel;
    for (int kind : {4, 5, 7, -1}) {
        BDiffSurfParams* out = &sentinel;
        // The call reports success even when it makes nothing, so its return value does not show
        // whether a record exists. Callers have to set the pointer to null beforehand and test it
        // afterwards.
        EXPECT_TRUE(BDiffMakeSurfParams(other.face, kind, out, true));
        EXPECT_EQ(out, &sentinel) << kind;
    }
    BDiffSurfParams* none = nullptr;
    BDiffMakeSurfParams(other.face, 4, none, true);
    const auto cone = Cone(mil_position(), mil_vector(0, 0, 1), 1, 0);
    // One side is null and the other a cone, yet both comparisons answer true, because kind 4 has
    // no parameters to compare.
    EXPECT_TRUE(BDiffSameOrientation(4, none, cone.get()));
    EXPECT_TRUE(BDiffSameSize(4, none, cone.get()));

    const gp_Ax3 frame(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    TestFace hostCylinder(Trim(new Geom_CylindricalSurface(frame, 2), 0, 4, 0, 5));
    TestFace splineCylinder(AsBSpline(new Geom_CylindricalSurface(frame, 2), 0, 4, 0, 5));
    TestFace plane(Trim(new Geom_Plane(frame), -1, 1, -1, 1));
    int kind1 = -1;
    // An analytic cylinder and a B-spline cylinder count as the same surface kind, so two bodies
    // can match even if one stores the surface as a spline.
    EXPECT_TRUE(BDiffSameSurfaceKind(hostCylinder.face, splineCylinder.face, kind1));
    EXPECT_EQ(kind1, 1);
    EXPECT_FALSE(BDiffSameSurfaceKind(plane.face, hostCylinder.face, kind1));
    // The output is the first face's kind, written also when the kinds differ: 0 for the plane
    // here, 4 for the extrusion below.
    EXPECT_EQ(kind1, 0);
    EXPECT_FALSE(BDiffSameSurfaceKind(other.face, splineCylinder.face, kind1));
    EXPECT_EQ(kind1, 4);
    // A null face has its own answer, 5, distinct from the 4 of a face whose surface is not one of
    // the known kinds.
    EXPECT_EQ(BDiffFaceKind(MILFace(), recognised), 5);
}

TEST(BDiffBoxVolumeTest, ProductOfTheThreeLengths)
{
    EXPECT_DOUBLE_EQ(BDiffBoxVolume(mil_box(mil_position(-1, 0, 2), mil_position(1, 3, 7))), 2.0 * 3.0 * 5.0);
    // A box that is flat in x has volume 0, so a caller that divides by the volume must expect
    // zero for planar faces.
    EXPECT_DOUBLE_EQ(BDiffBoxVolume(mil_box(mil_position(1, 1, 1), mil_position(1, 4, 5))), 0.0);
}

}  // namespace
