/*
 * Runs the surface handle MDLSurface over host bodies built from OCCT shapes and holds its answers
 * against OCCT's own values, known geometry or scripted host replies. Each test takes a path from
 * shape to host body to face to surface handle, then calls the handle and checks value, status and
 * outputs. The request log is shared state: it records host requests and can swap in a failure or
 * an answer for a named one. The list of reported texts is shared too, and reading it empties it,
 * so a test drains it before checking what the next call reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <BRepAdaptor_Surface.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Lin.hxx>

#include "MIL/CV/MDL/MDLSurface.h"
#include "MIL/MILOption.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"
#include "platform/host/IFace2.h"

namespace mdlsurface_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

// Bound for points, radii and the cosine between unit directions. First derivatives are held to
// 1e-6 and second derivatives to 1e-5 instead.
constexpr double kTol = 1e-7;

// The handle is built before the local reference is released, so the surface keeps an owner
// throughout; this relies on the handle holding a reference of its own. With no surface from the
// host the handle is built from null and there is nothing to release, which callers catch with
// IsNull.
MDLSurface SurfaceOf(IFace2* face)
{
    ISurface* surface = nullptr;
    face->IGetSurface(&surface);
    MDLSurface handle(surface);
    if (surface) surface->Release();
    return handle;
}

// Cylinder and cone share kind 1, so the kind alone cannot tell them apart; the tests look at the
// second value of GetConeParams for that. Bezier, B-spline and offset surfaces all end in the
// default, 4.
int KindOf(const BRepAdaptor_Surface& s)
{
    switch (s.GetType()) {
    case GeomAbs_Plane: return 0;
    case GeomAbs_Cylinder:
    case GeomAbs_Cone: return 1;
    case GeomAbs_Sphere: return 2;
    case GeomAbs_Torus: return 3;
    case GeomAbs_SurfaceOfRevolution: return 6;
    case GeomAbs_SurfaceOfExtrusion: return 5;
    default: return 4;
    }
}

// The tolerance bounds each coordinate on its own, not the length of the difference, so vectors
// off by tol on all three axes still pass.
void ExpectNear(const mil_vector& a, const gp_Vec& b, double tol, const char* what)
{
    EXPECT_NEAR(a.x, b.X(), tol) << what;
    EXPECT_NEAR(a.y, b.Y(), tol) << what;
    EXPECT_NEAR(a.z, b.Z(), tol) << what;
}

// Holds a function and not a finished shape, so the shape is built inside the running test and not
// while the program's static data is set up.
struct ShapeCase {
    const char* name;
    TopoDS_Shape (*make)();
};

// These wrappers give the shape makers a signature without parameters. A function whose parameters
// have defaults still does not convert to the plain pointer that ShapeCase::make needs, whereas
// OcctFilletedBlock and OcctBSplineSheet go into the table directly.
TopoDS_Shape Box() { return OcctBox(); }
TopoDS_Shape Cylinder() { return OcctCylinder(); }
TopoDS_Shape Cone() { return OcctCone(); }
TopoDS_Shape Sphere() { return OcctSphere(); }
TopoDS_Shape Torus() { return OcctTorus(); }
TopoDS_Shape Bottle() { return OcctModel("occ/bottle.brep"); }

// The names become test name suffixes, so GoogleTest needs them unique and made of letters, digits
// and underscores only.
const ShapeCase kShapes[] = {
    {"box", Box},         {"cylinder", Cylinder},       {"cone", Cone},
    {"sphere", Sphere},   {"torus", Torus},             {"filleted_block", OcctFilletedBlock},
    {"bspline_sheet", OcctBSplineSheet}, {"bottle", Bottle},
};

class MDLSurfaceShapes : public MilWrapperTest, public ::testing::WithParamInterface<ShapeCase> {};

// Every face's surface, held against the OCCT face under the middle of its parameter range.
TEST_P(MDLSurfaceShapes, ValuesMatchOcct)
{
    const TopoDS_Shape shape = GetParam().make();
    ASSERT_FALSE(shape.IsNull());
    ComPtr<IBody2> body = BodyOfShape(shape);
    ASSERT_TRUE(body);
    const auto faces = FacesOf(body.Get());
    ASSERT_FALSE(faces.empty());
    size_t compared = 0;
    for (const auto& face : faces) {
        const MDLSurface surface = SurfaceOf(face.Get());
        ASSERT_FALSE(surface.IsNull());
        mil_par_box range;
        ASSERT_TRUE(surface.GetUVRange(range).value);
        // Two unequal fractions away from the centre: at a symmetric point a swap of u and v, or a
        // wrong sign, could go unseen.
        const mil_par_pos mid(range.u.at(0.37), range.v.at(0.61));
        mil_position point;
        // Orders 2 and 2 fill (2+1)*(2+1) = 9 entries with the u order running fastest, so the
        // entry for orders i and j is d[i + 3*j]. That puts du at 1, duu at 2, dv at 3, duv at 4
        // and dvv at 6.
        mil_vector d[9];
        mil_unit_vector normal;
        ASSERT_TRUE(surface.Evaluate(mid.u, mid.v, 2, 2, point, d, &normal).value);

        // Starts above the 1e-6 limit below, so a search that finds nothing and leaves it alone
        // leads to a skipped face and not to a comparison with a null one.
        double distance = 1;
        // The OCCT face is found by position, so this test does not depend on the host listing its
        // faces in OCCT's order.
        const TopoDS_Face occtFace = NearestFace(shape, point.x, point.y, point.z, &distance);
        // A trimmed face need not cover the middle of its surface's range.
        if (distance > 1e-6) continue;
        ++compared;
        // The false keeps the adaptor on the whole surface, not cut to the face's bounds, so the
        // parameters taken from the surface's range stay usable.
        BRepAdaptor_Surface occt(occtFace, false);
        gp_Pnt q;
        gp_Vec du, dv, duu, dvv, duv;
        occt.D2(mid.u, mid.v, q, du, dv, duu, dvv, duv);
        ExpectNear(point - mil_position(), gp_Vec(q.XYZ()), kTol, "point");
        ExpectNear(d[1], du, 1e-6, "du");
        ExpectNear(d[3], dv, 1e-6, "dv");
        ExpectNear(d[2], duu, 1e-5, "duu");
        ExpectNear(d[6], dvv, 1e-5, "dvv");
        ExpectNear(d[4], duv, 1e-5, "duv");
        // Where du and dv vanish or run parallel, as at the pole of a sphere, their cross product
        // has no direction to normalise, so the normal is left out there.
        const gp_Vec n = du.Crossed(dv);
        if (n.Magnitude() > 1e-9) ExpectNear(normal, n.Normalized(), 1e-6, "normal");

        mil_vector u1, v1;
        mil_position p1;
        mil_unit_vector n1;
        ASSERT_TRUE(surface.EvalAtUVParam(mid.u, mid.v, u1, v1, p1, n1).value);
        ExpectNear(u1, du, 1e-6, "EvalAtUVParam du");
        ExpectNear(v1, dv, 1e-6, "EvalAtUVParam dv");
        ASSERT_TRUE(surface.EvalUDerivative(mid.u, mid.v, u1, p1, n1).value);
        ExpectNear(u1, du, 1e-6, "EvalUDerivative");
        ASSERT_TRUE(surface.EvalVDerivative(mid.u, mid.v, v1, p1, n1).value);
        ExpectNear(v1, dv, 1e-6, "EvalVDerivative");

        // Curvatures: the host signs them against its normal.
        GeomLProp_SLProps props(occt.Surface().Surface(), mid.u, mid.v, 2, 1e-9);
        // The properties are taken from the bare geometry, without the placement of the face. That
        // is enough for curvatures, which a rigid move does not change.
        if (props.IsCurvatureDefined()) {
            mil_unit_vector dir1, dir2, nAt;
            double k1 = 0, k2 = 0;
            ASSERT_TRUE(surface.EvalCurvaturesAtUV(mid.u, mid.v, dir1, k1, dir2, k2, nAt).value);
            // Positive where the surface bends away from the host's normal (du x dv, OCCT's
            // normal too), where OCCT answers negative.
            EXPECT_NEAR(k1, -props.MinCurvature(), 1e-6);
            // The order swaps along with the sign. On a cylinder of radius 3 with an outward
            // normal OCCT's minimum is -1/3 and its maximum 0, so k1 is 1/3 and k2 is 0.
            EXPECT_NEAR(k2, -props.MaxCurvature(), 1e-6);
        }

        // The round trip compares points and not parameters, because one point can have several
        // parameter pairs: on a cylinder u and u + 2*pi meet.
        double uv[2] = {};
        ASSERT_TRUE(surface.GetParam(point, uv).value);
        mil_position back;
        ASSERT_TRUE(surface.Evaluate(uv[0], uv[1], 0, 0, back, nullptr, nullptr).value);
        EXPECT_LT(len(back - point), 1e-6);
        mil_position closest;
        // A point lifted 0.01 along the normal has to drop back to its foot. This holds only while
        // the lift is smaller than the local radius of curvature; further out another point could
        // be nearer.
        ASSERT_TRUE(surface.GetClosestPoint(point + normal * 0.01, closest).value);
        EXPECT_LT(len(closest - point), 1e-5);

        int kind = -1;
        EXPECT_TRUE(surface.GetType(kind).value);
        EXPECT_EQ(kind, KindOf(occt)) << GetParam().name;
        mil_position origin;
        mil_vector axis;
        mil_unit_vector unit;
        double r1 = 0, r2 = 0;
        switch (occt.GetType()) {
        case GeomAbs_Plane: {
            ASSERT_TRUE(surface.GetPlaneParams(origin, unit).value);
            const gp_Pln pln = occt.Plane();
            // The origin may be any point of the plane, so only its distance from the plane is
            // checked. The normal may point either way, hence the absolute value of the dot
            // product below.
            EXPECT_LT(pln.Distance(gp_Pnt(origin.x, origin.y, origin.z)), kTol);
            EXPECT_NEAR(std::fabs(dot(unit, mil_vector(pln.Axis().Direction().X(), pln.Axis().Direction().Y(),
                                                      pln.Axis().Direction().Z()))),
                        1.0, kTol);
            break;
        }
        case GeomAbs_Cylinder: {
            ASSERT_TRUE(surface.GetConeParams(origin, r1, r2, axis).value);
            EXPECT_NEAR(r1, occt.Cylinder().Radius(), kTol);
            // GetConeParams serves cylinders as well: the second value is the half angle, and
            // exactly 0 marks a cylinder. The exact comparison is intended, since 0 is not a
            // measured result here.
            EXPECT_EQ(r2, 0.0);
            const gp_Dir a = occt.Cylinder().Axis().Direction();
            EXPECT_NEAR(std::fabs(dot(normalise(axis), mil_vector(a.X(), a.Y(), a.Z()))), 1.0, kTol);
            EXPECT_LT(gp_Lin(occt.Cylinder().Axis()).Distance(gp_Pnt(origin.x, origin.y, origin.z)), kTol);
            break;
        }
        case GeomAbs_Cone: {
            ASSERT_TRUE(surface.GetConeParams(origin, r1, r2, axis).value);
            const gp_Cone cone = occt.Cone();
            // Only the size of the half angle is compared, because OCCT gives it a sign that
            // depends on which way its own axis runs. The layer's direction is checked separately
            // through the apex.
            EXPECT_NEAR(std::fabs(r2), std::fabs(cone.SemiAngle()), kTol);
            // The layer's axis points the way the radius shrinks.
            mil_position wider = origin - axis * 0.1;
            EXPECT_LT(gp_Lin(occt.Cone().Axis()).Distance(gp_Pnt(origin.x, origin.y, origin.z)), kTol);
            const gp_Pnt apex = cone.Apex();
            // Stepping back against the axis has to lead away from the apex. With a unit axis and
            // the apex 2 ahead of the origin, the step of 0.1 gives 2.1 against 2; an axis
            // pointing the other way would give 1.9 and fail.
            EXPECT_GT(len(wider - mil_position(apex.X(), apex.Y(), apex.Z())),
                      len(origin - mil_position(apex.X(), apex.Y(), apex.Z())));
            break;
        }
        case GeomAbs_Sphere:
            ASSERT_TRUE(surface.GetSphereParams(origin, r1).value);
            EXPECT_NEAR(r1, occt.Sphere().Radius(), kTol);
            EXPECT_LT(occt.Sphere().Location().Distance(gp_Pnt(origin.x, origin.y, origin.z)), kTol);
            break;
        case GeomAbs_Torus:
            ASSERT_TRUE(surface.GetTorusParams(origin, r1, r2, axis).value);
            EXPECT_NEAR(r1, occt.Torus().MajorRadius(), kTol);
            EXPECT_NEAR(r2, occt.Torus().MinorRadius(), kTol);
            break;
        default: break;
        }
    }
    // Keeps the test from passing on skipped faces alone: at least half must have been compared,
    // so a body of 7 faces needs 4.
    EXPECT_GE(compared * 2, faces.size());
    EXPECT_EQ(Reported(), Texts{});
}

INSTANTIATE_TEST_SUITE_P(Bodies, MDLSurfaceShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

class MDLSurfaceTest : public MilWrapperTest {
protected:
    // Gives the surface of the first face with the wanted kind, or a null handle if there is none,
    // so callers check IsNull before using it. The kind starts at -1, which no caller asks for, so
    // a GetType that writes nothing cannot match.
    MDLSurface FirstOfKind(const TopoDS_Shape& shape, int wanted)
    {
        bodies.push_back(BodyOfShape(shape));
        for (const auto& face : FacesOf(bodies.back().Get())) {
            MDLSurface s = SurfaceOf(face.Get());
            int kind = -1;
            s.GetType(kind);
            if (kind == wanted) return s;
        }
        return {};
    }
    // Holds the built bodies until the fixture is destroyed. That comes after the locals of the
    // test, so a surface from FirstOfKind does not outlive its body.
    std::vector<ComPtr<IBody2>> bodies;
};

// Asking for the parameters of another kind is an ordinary answer and not a failure: it has its
// own status, writes no output and reports no text. A host request that fails is different, as it
// gives MIL_STATUS_API_FAILURE.
TEST_F(MDLSurfaceTest, WrongKindIsStatusThreeUnreportedAndUntouched)
{
    const MDLSurface cylinder = FirstOfKind(OcctCylinder(), 1);
    ASSERT_FALSE(cylinder.IsNull());
    // The four calls share these outputs, so a write by any of them to a value checked at the end
    // shows up there.
    mil_position p(7, 7, 7);
    mil_unit_vector n = mil_z_axis;
    double r = 5, s = 6;
    mil_vector axis(1, 2, 3);
    EXPECT_EQ(cylinder.GetPlaneParams(p, n).status, MIL_STATUS_WRONG_KIND);
    EXPECT_EQ(cylinder.GetSphereParams(p, r).status, MIL_STATUS_WRONG_KIND);
    EXPECT_EQ(cylinder.GetTorusParams(p, r, s, axis).status, MIL_STATUS_WRONG_KIND);
    EXPECT_EQ(FirstOfKind(OcctBox(), 0).GetConeParams(p, r, s, axis).status, MIL_STATUS_WRONG_KIND);
    EXPECT_EQ(p.x, 7.0);
    EXPECT_EQ(n.z, 1.0);
    EXPECT_EQ(r, 5.0);
    EXPECT_EQ(axis.y, 2.0);
    EXPECT_EQ(Reported(), Texts{});
}

// The two methods read the host's yes or no differently. GetType takes only 1 as a yes, while
// GetPlaneParams goes on with any answer other than 0.
TEST_F(MDLSurfaceTest, AnyNonZeroKindAnswerReadsTheArrayButGetTypeWantsOne)
{
    const MDLSurface plane = FirstOfKind(OcctBox(), 0);
    ASSERT_FALSE(plane.IsNull());
    // The answer -1 stands for two requests: GetType uses up the first and GetPlaneParams the
    // second.
    requestlog::InjectAnswer("ISurface::IsPlane", -1, 2);
    int kind = -1;
    plane.GetType(kind);
    EXPECT_NE(kind, 0);
    mil_position root;
    mil_unit_vector normal;
    EXPECT_TRUE(plane.GetPlaneParams(root, normal).value);
    EXPECT_EQ(Reported(), Texts{});
}

// With option 3 at 0 Evaluate turns the normal and the first derivatives round, and with 1 it
// leaves them as the host gives them. Second and mixed derivatives keep their sign in both
// settings.
TEST_F(MDLSurfaceTest, OrientationSwitchNegatesNormalsAndFirstDerivatives)
{
    const MDLSurface sphere = FirstOfKind(OcctSphere(2), 2);
    ASSERT_FALSE(sphere.IsNull());
    struct Case {
        int nu, nv;
        int second;  // position of the second negated entry, -1 for none
    };
    const Case cases[] = {{1, 1, 2}, {2, 2, 3}, {1, 0, -1}, {2, 0, -1}, {0, 2, -1}, {0, 0, -1}};
    for (const Case& c : cases) {
        const int count = (c.nu + 1) * (c.nv + 1);
        // Exactly as many entries as asked for: the sanitizer catches a write past them.
        std::vector<mil_vector> kept(static_cast<size_t>(count)), flipped(static_cast<size_t>(count));
        mil_position p;
        mil_unit_vector n1, n2;
        ASSERT_TRUE(sphere.Evaluate(0.3, 0.2, c.nu, c.nv, p, kept.data(), &n1).value);
        // The unflipped values must be taken before this switch, since both runs use the same
        // parameters and differ only in the option.
        ASSERT_TRUE(MILSetOption(3, 0));
        ASSERT_TRUE(sphere.Evaluate(0.3, 0.2, c.nu, c.nv, p, flipped.data(), &n2).value);
        // Set back before the checks, so that the next case again starts from unflipped values.
        // The comparisons can be exact because a change of sign does not round.
        ASSERT_TRUE(MILSetOption(3, 1));
        EXPECT_EQ(n2.x, -n1.x);
        for (int i = 0; i < count; ++i) {
            // The second negated position follows the larger order, not the number of entries.
            // Orders 1,1 turn entries 1 and 2 (du, dv), and orders 2,2 turn 1 and 3. With 2,0
            // there are only three entries, so entry 1 alone turns; with 0,2 that entry is dv.
            // With 0,0 only the point is there and nothing turns.
            const bool negated = std::max(c.nu, c.nv) > 0 && std::max(c.nu, c.nv) <= 2 &&
                                 (i == 1 || i == (std::max(c.nu, c.nv) == 1 ? 2 : 3));
            EXPECT_EQ(flipped[i].x, negated ? -kept[i].x : kept[i].x) << c.nu << c.nv << " entry " << i;
        }
    }
    mil_position p;
    mil_unit_vector n1, n2;
    sphere.EvalAtUVParam(0.3, 0.2, p, n1);
    ASSERT_TRUE(MILSetOption(3, 0));
    sphere.EvalAtUVParam(0.3, 0.2, p, n2);
    EXPECT_EQ(n2.z, -n1.z);
    mil_vector du;
    // The option is still 0 here, yet this method gives the host's normal, unlike the
    // EvalAtUVParam call just above.
    sphere.EvalUDerivative(0.3, 0.2, du, p, n2);
    EXPECT_EQ(n2.z, n1.z);  // not consulted
}

// Evaluate takes at most nine entries, counted as (nu+1)*(nv+1), and no negative order. A refusal
// comes before the host is asked, leaves the outputs alone and is still reported as a failed
// IEvaluate.
TEST_F(MDLSurfaceTest, EvaluationBeyondTheBufferIsRefusedWithoutAskingTheHost)
{
    const MDLSurface sphere = FirstOfKind(OcctSphere(2), 2);
    ASSERT_FALSE(sphere.IsNull());
    Reported();
    // These ask for 16, 12, 10 and 10 entries, then come the negative orders. The last pair needs
    // more than 2^40 entries, a count that does not fit in 32 bits and so must not be judged by a
    // wrapped product.
    const int orders[][2] = {{3, 3}, {2, 3}, {9, 0}, {0, 9}, {-1, 0}, {0, -1}, {1 << 20, 1 << 20}};
    for (const auto& o : orders) {
        // Cleared for each pair, so that the check for IEvaluate sees only the requests of this
        // one call.
        requestlog::Clear();
        mil_position p(4, 4, 4);
        mil_vector d[1] = {mil_vector(5, 5, 5)};
        MILResult<bool> r = sphere.Evaluate(0.1, 0.1, o[0], o[1], p, d, nullptr);
        EXPECT_EQ(r.status, MIL_STATUS_API_FAILURE);
        EXPECT_FALSE(r.value);
        EXPECT_EQ(p.x, 4.0);
        EXPECT_EQ(d[0].x, 5.0);
        EXPECT_FALSE(Logged("ISurface::IEvaluate"));
        EXPECT_EQ(Reported(), Texts{"CV API Failure: [ ISurface::IEvaluate in MDLSurface::Evaluate() ]"});
    }
    mil_position p;
    // Both calls need exactly nine entries, (2+1)*(2+1) and (8+1)*(0+1), so the limit is on the
    // product and not on either order.
    std::vector<mil_vector> nine(9);
    EXPECT_TRUE(sphere.Evaluate(0.1, 0.1, 2, 2, p, nine.data(), nullptr).value);
    EXPECT_TRUE(sphere.Evaluate(0.1, 0.1, 8, 0, p, nine.data(), nullptr).value);
}

TEST_F(MDLSurfaceTest, CurvaturesAndRangeAgainstKnownShapes)
{
    const MDLSurface sphere = FirstOfKind(OcctSphere(2), 2);
    const MDLSurface cylinder = FirstOfKind(OcctCylinder(3, 5), 1);
    ASSERT_FALSE(sphere.IsNull());
    ASSERT_FALSE(cylinder.IsNull());
    double k1 = 0, k2 = 0;
    ASSERT_TRUE(sphere.GetCurvatures(k1, k2).value);
    // Positive where the surface bends away from its (outward) normal.
    EXPECT_NEAR(k1, 0.5, 1e-9);
    EXPECT_NEAR(k2, 0.5, 1e-9);
    ASSERT_TRUE(cylinder.GetCurvatures(k1, k2).value);
    // The smaller and the larger value are picked out because the order of the two is not what is
    // tested here: along the axis the cylinder is flat, around it the curvature is 1/3.
    EXPECT_NEAR(std::min(k1, k2), 0.0, 1e-9);
    EXPECT_NEAR(std::max(k1, k2), 1.0 / 3, 1e-9);
    mil_par_box range;
    ASSERT_TRUE(cylinder.GetUVRange(range).value);
    EXPECT_NEAR(range.u.low, 0.0, 1e-12);
    EXPECT_NEAR(range.u.high, 2 * M_PI, 1e-12);
    EXPECT_NEAR(range.v.high - range.v.low, 5.0, 1e-9);
    EXPECT_EQ(range.u.kind, 1);

    // When the host fails, both curvatures are set to -1 and not left at their last values. The
    // null surface afterwards adds its own text, and k1 still reads -1.
    requestlog::InjectFailure("ISurface::IEvaluateAtPoint", E_FAIL, 1);
    EXPECT_EQ(sphere.GetCurvatures(k1, k2).status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(k1, -1.0);
    EXPECT_EQ(k2, -1.0);
    EXPECT_EQ(MDLSurface().GetCurvatures(k1, k2).status, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(k1, -1.0);
    EXPECT_EQ(Reported(), (Texts{"CV\tAPI Failure: [ ISurface::IEvaluateAtPoint MDLSurface::GetCurvatures() ]",
                                 "Accessing Null Entity"}));

    MDLCurve iso;
    // The returned value is false here even though a curve is handed back, so a caller has to go
    // by the curve and not by the value.
    EXPECT_FALSE(cylinder.GetParamCurve(0, 1.0, iso).value);
    ASSERT_FALSE(iso.IsNull());
    int kind = -1;
    iso.GetType(kind);
    EXPECT_EQ(kind, 0);  // a ruling of the cylinder
    // Direction 2 is not accepted, and the curve left from the call before is cleared, so a caller
    // cannot go on with a stale one.
    EXPECT_FALSE(cylinder.GetParamCurve(2, 1.0, iso).value);
    EXPECT_TRUE(iso.IsNull());
    // The copy is a host object of its own, and handles compare by the object they hold, so equal
    // geometry does not make them equal.
    MDLSurface copy = cylinder.Copy().value;
    EXPECT_FALSE(copy.IsNull());
    EXPECT_NE(copy, cylinder);
}

// GetBSurfParams gives orders (degree + 1), full knot arrays with repeated knots written out, and
// the poles in one flat array. This sheet has no weights, so that pointer comes back null.
TEST_F(MDLSurfaceTest, BSplineDataMatchesOcct)
{
    const TopoDS_Shape sheet = OcctBSplineSheet();
    const MDLSurface surface = FirstOfKind(sheet, 4);
    ASSERT_FALSE(surface.IsNull());
    int uo, vo, nu, nv, up, vp, dim, ku, kv, n;
    double *uk = nullptr, *vk = nullptr, *w = nullptr;
    mil_position* pts = nullptr;
    ASSERT_TRUE(surface.GetBSurfParams(uo, vo, nu, nv, up, vp, dim, ku, uk, kv, vk, n, pts, w).value);
    BRepAdaptor_Surface occt(NearestFace(sheet, 1, 1, 0.5), false);
    Handle(Geom_BSplineSurface) bs = occt.BSpline();
    EXPECT_EQ(uo, bs->UDegree() + 1);
    EXPECT_EQ(vo, bs->VDegree() + 1);
    EXPECT_EQ(nu, bs->NbUPoles());
    EXPECT_EQ(nv, bs->NbVPoles());
    EXPECT_EQ(up, 0);
    EXPECT_EQ(dim, 3);
    // A full knot array has one knot per pole plus the order: 4 poles of order 4 would need 8
    // knots.
    EXPECT_EQ(ku, nu + uo);
    EXPECT_EQ(kv, nv + vo);
    EXPECT_EQ(n, nu * nv);
    EXPECT_EQ(w, nullptr);
    const gp_Pnt pole = bs->Pole(3, 2);
    // OCCT counts poles from 1 and the layer from 0, with v running fastest. Pole (3, 2) is
    // therefore at 2*nv + 1, which would be 9 with 4 poles in v.
    const mil_position& hostPole = pts[(3 - 1) * nv + (2 - 1)];
    EXPECT_NEAR(hostPole.x, pole.X(), 1e-9);
    EXPECT_NEAR(hostPole.z, pole.Z(), 1e-9);
    EXPECT_EQ(uk[0], 0.0);
    EXPECT_EQ(uk[ku - 1], 1.0);
    // The arrays belong to the caller and come from new[], so they are freed with delete[]. There
    // is no weight array to free here.
    delete[] uk;
    delete[] vk;
    delete[] pts;

    requestlog::InjectFailure("ISurface::IGetBSurfParams", E_FAIL, 1);
    // The pointers still hold the addresses freed above, so a null afterwards shows that the call
    // clears them itself and a caller may free them again. This failure gives a status but no
    // text, unlike a failed range or size request.
    EXPECT_EQ(surface.GetBSurfParams(uo, vo, nu, nv, up, vp, dim, ku, uk, kv, vk, n, pts, w).status,
              MIL_STATUS_API_FAILURE);
    EXPECT_EQ(uk, nullptr);
    EXPECT_EQ(Reported(), Texts{});
}

// A size answer that disagrees with the data: the host fills only the array it is given, and
// counts in the header that do not fit that array are refused, never read past.
TEST_F(MDLSurfaceTest, BSplineHeaderLargerThanTheAnsweredSizeIsRefused)
{
    const MDLSurface surface = FirstOfKind(OcctBSplineSheet(), 4);
    ASSERT_FALSE(surface.IsNull());
    // The first four values are the u and v bounds, which the size request takes as arguments.
    // Asking the host directly gives the true size from which the cases below are derived.
    double range[12] = {};
    ASSERT_EQ(surface.GetHostPtr()->IParameterization(range), S_OK);
    long size = 0;
    ASSERT_EQ(surface.GetHostPtr()->IGetBSurfParamsSize(1, range[0], range[1], range[2], range[3], &size), S_OK);
    struct Case {
        double size;
        bool ok;
    };
    // In turn: one value short, room for the four header values alone, not even that, nothing at
    // all, and seven values to spare. Surplus room is fine; only a header that asks for more than
    // the array holds is refused.
    const Case cases[] = {{double(size - 1), false}, {4, false}, {3, false}, {0, false}, {double(size + 7), true}};
    for (const Case& c : cases) {
        requestlog::InjectAnswer("ISurface::IGetBSurfParamsSize", c.size, 1);
        int uo = 0, vo = 0, nu = 0, nv = 0, up = 0, vp = 0, dim = 0, ku = 0, kv = 0, n = 0;
        double *uk = nullptr, *vk = nullptr, *w = nullptr;
        mil_position* pts = nullptr;
        MILResult<bool> r = surface.GetBSurfParams(uo, vo, nu, nv, up, vp, dim, ku, uk, kv, vk, n, pts, w);
        EXPECT_EQ(r.value, c.ok) << c.size;
        EXPECT_EQ(r.status, c.ok ? MIL_STATUS_OK : MIL_STATUS_API_FAILURE) << c.size;
        EXPECT_EQ(uk == nullptr, !c.ok) << c.size;
        EXPECT_EQ(pts == nullptr, !c.ok) << c.size;
        if (!c.ok) {
            EXPECT_EQ(nu, 0) << c.size;
        }
        // Refused calls leave these pointers null, and delete[] on null does nothing, so both
        // outcomes share this cleanup.
        delete[] uk;
        delete[] vk;
        delete[] pts;
        delete[] w;
    }
    EXPECT_EQ(Reported(), Texts{});
}

// A surface whose B-spline answer is scripted: the parameter range is zero, the size is the one
// given and the data array starts with the given header (orders, counts, periodic flags,
// dimension, each pair packed into one double) followed by 0, 1, 2, ... Everything else is
// refused.
class ScriptedBSplineSurface : public halvory::com::ComObject<ISurface> {
public:
    // Header and size are stored separately and never checked against each other, which lets a
    // test set up a surface whose two answers disagree.
    ScriptedBSplineSurface(const int header[8], long size) : m_size(size) { std::copy(header, header + 8, m_header); }

    HRESULT IParameterization(double* values12) override
    {
        std::fill(values12, values12 + 12, 0.0);
        return S_OK;
    }
    HRESULT IGetBSurfParamsSize(long, double, double, double, double, long* size) override
    {
        *size = m_size;
        return S_OK;
    }
    HRESULT IGetBSurfParams(long size, double* values) override
    {
        // The loop stops at the size the caller passes, so it never writes past the caller's
        // array. With size 24 the entries 0 to 3 are the packed header, entry 4 is 0.0 and entry
        // 23 is 19.0, so a value read later tells which entry it came from.
        for (long i = 0; i < size; ++i) values[i] = i < 4 ? Pack(m_header[2 * i], m_header[2 * i + 1]) : double(i - 4);
        return S_OK;
    }

// The class can only be instantiated once the interface's remaining methods are overridden too,
// and these answer E_NOTIMPL. A successful read therefore rests on the three requests answered
// above alone.
#define MDL_REFUSE(name, ...) \
    HRESULT name(__VA_ARGS__) override { return E_NOTIMPL; }
    MDL_REFUSE(IsPlane, VARIANT_BOOL*)
    MDL_REFUSE(IsCylinder, VARIANT_BOOL*)
    MDL_REFUSE(IsCone, VARIANT_BOOL*)
    MDL_REFUSE(IsSphere, VARIANT_BOOL*)
    MDL_REFUSE(IsTorus, VARIANT_BOOL*)
    MDL_REFUSE(IsRevolved, VARIANT_BOOL*)
    MDL_REFUSE(IsSwept, VARIANT_BOOL*)
    MDL_REFUSE(IsBspline, VARIANT_BOOL*)
    MDL_REFUSE(IsOffset, VARIANT_BOOL*)
    MDL_REFUSE(get_IPlaneParams, double*)
    MDL_REFUSE(get_ICylinderParams, double*)
    MDL_REFUSE(get_IConeParams, double*)
    MDL_REFUSE(get_ISphereParams, double*)
    MDL_REFUSE(get_ITorusParams, double*)
    MDL_REFUSE(get_IExtrusionParams, double*)
    MDL_REFUSE(get_IRevolutionParams, double*)
    MDL_REFUSE(IGetProfileCurve, ICurve**)
    MDL_REFUSE(IGetOffsetParams, double*, ISurface**)
    MDL_REFUSE(IEvaluate, double, double, long, long, double*)
    MDL_REFUSE(IEvaluateAtPoint, double, double, double, double*)
    MDL_REFUSE(IReverseEvaluate, double, double, double, double*)
    MDL_REFUSE(IGetClosestPointOn, double, double, double, double*)
    MDL_REFUSE(ICopy, ISurface**)
    MDL_REFUSE(IMakeIsoCurve, long, double, ICurve**)
    MDL_REFUSE(ICreateTrimmedSheet, long, ICurve* const*, IBody2**)
    MDL_REFUSE(ICreateTrimmedSheet2, long, ICurve* const*, long, IUnknown**)
    MDL_REFUSE(Identity, long*)
#undef MDL_REFUSE

private:
    // Puts two 32-bit integers into the bits of one double, low in the lower half. The result is a
    // carrier for bits, not a number to calculate with.
    static double Pack(int low, int high)
    {
        // Going through the unsigned 32-bit type first keeps a negative low value from spreading
        // its sign into the upper half. The bytes are then copied, since a cast to double would
        // convert the value and lose the bit pattern.
        const std::uint64_t bits = std::uint64_t(std::uint32_t(low)) | (std::uint64_t(std::uint32_t(high)) << 32);
        double packed;
        std::memcpy(&packed, &bits, sizeof packed);
        return packed;
    }

    int m_header[8];
    long m_size;
};

// Control point counts whose product, times the dimension, overflows the size sum: refused
// like any other header that does not fit, never allocated; a consistent header of the same
// surface is read.
TEST_F(MDLSurfaceTest, BSplineHeaderWithHugeCountsIsRefused)
{
    struct Case {
        int header[8]; // u order, v order, u count, v count, u periodic, v periodic, dimension, unused
        long size;
        bool ok;
    };
    // The counts are chosen so that a wrapped product looks small. 2147483647 squared times 4 is
    // 2^64 - 2^34 + 4, which in signed 64 bits reads as a negative number and would pass a plain
    // "not larger than 64" test. 65536 times 65536 is 2^32, which is 0 in 32 bits.
    const Case cases[] = {
        {{2, 2, 2147483647, 2147483647, 0, 0, 4, 0}, 64, false},
        {{2, 2, 2147483647, 2147483647, 0, 0, 3, 0}, 64, false},
        {{2, 2, 65536, 65536, 0, 0, 4, 0}, 64, false},
        {{2, 2, 2, 2, 0, 0, 3, 0}, 24, true}, // 4 + 4 + 4 knots and values, 4 points of 3
    };
    for (const Case& c : cases) {
        auto host = ComPtr<ScriptedBSplineSurface>::Attach(new ScriptedBSplineSurface(c.header, c.size));
        // The scripted object is held by host, declared before the handle, so it is still there
        // when the handle goes at the end of the pass.
        const MDLSurface surface(static_cast<ISurface*>(host.Get()));
        int uo = 0, vo = 0, nu = 0, nv = 0, up = 0, vp = 0, dim = 0, ku = 0, kv = 0, n = 0;
        double *uk = nullptr, *vk = nullptr, *w = nullptr;
        mil_position* pts = nullptr;
        MILResult<bool> r = surface.GetBSurfParams(uo, vo, nu, nv, up, vp, dim, ku, uk, kv, vk, n, pts, w);
        EXPECT_EQ(r.value, c.ok) << c.header[2];
        EXPECT_EQ(r.status, c.ok ? MIL_STATUS_OK : MIL_STATUS_API_FAILURE) << c.header[2];
        EXPECT_EQ(pts == nullptr, !c.ok) << c.header[2];
        if (c.ok) {
            EXPECT_EQ(n, 4);
            EXPECT_EQ(ku, 4);
            EXPECT_EQ(uk[0], 0.0);
            // The u knots take the values 0 to 3 and the v knots 4 to 7. The poles follow from 8,
            // three values each, so the last one starts at 8 + 3*3 = 17 and its z is 19.
            EXPECT_EQ(vk[3], 7.0);
            EXPECT_EQ(pts[3].z, 19.0); // values 8 .. 19 after the eight knots
            EXPECT_EQ(w, nullptr);
        } else {
            EXPECT_EQ(nu, 0) << c.header[2];
        }
        delete[] uk;
        delete[] vk;
        delete[] pts;
        delete[] w;
    }
    EXPECT_EQ(Reported(), Texts{});
}

// IsDegenerate answers a plain false with an OK status whatever it is called on. Even a null
// handle gives no null-entity status and no text, unlike the other methods tried on a null surface
// here.
TEST_F(MDLSurfaceTest, UnnamedDegeneracyTestIsAlwaysFalseWithoutAHostRequest)
{
    const MDLSurface surface = FirstOfKind(OcctCylinder(), 1);
    ASSERT_FALSE(surface.IsNull());
    // Building the body and searching for the cylinder send requests of their own, so the log is
    // emptied just before the calls that must send none.
    requestlog::Clear();
    for (const MDLSurface& s : {surface, MDLSurface()}) {
        MILResult<bool> r = s.IsDegenerate();
        EXPECT_EQ(r.status, MIL_STATUS_OK);
        EXPECT_FALSE(r.value);
    }
    EXPECT_TRUE(requestlog::Names().empty());
    EXPECT_EQ(Reported(), Texts{});
}

// Fails one host request at a time and checks that the method gives the API failure status and
// exactly one text. The texts are compared character by character, including the tab or space
// after CV and the "in" that some of them lack.
TEST_F(MDLSurfaceTest, FailingRequestsReportTheirTexts)
{
    const MDLSurface cylinder = FirstOfKind(OcctCylinder(), 1);
    const MDLSurface cone = FirstOfKind(OcctCone(), 1);
    const MDLSurface torus = FirstOfKind(OcctTorus(), 3);
    const MDLSurface sphere = FirstOfKind(OcctSphere(), 2);
    const MDLSurface plane = FirstOfKind(OcctBox(), 0);
    ASSERT_FALSE(cone.IsNull() || torus.IsNull() || sphere.IsNull() || cylinder.IsNull() || plane.IsNull());
    Reported();
    // One row names the request to fail, the surface to call, the expected text and the call. The
    // lambdas capture nothing, so they convert to the plain function pointer, and their outputs
    // are local because only the status counts.
    struct Case {
        const char* request;
        const MDLSurface* on;
        const char* text;
        int (*call)(const MDLSurface&);
    };
    mil_position p;
    // Each surface has to be one whose call gets as far as the named request: IsCone needs the
    // cone, since a cylinder is settled by IsCylinder. The derivative and curvature methods report
    // under the name EvalAtUVParam, so the text alone does not tell which of them was called.
    const Case cases[] = {
        {"ISurface::IsPlane", &cylinder, "CV API Failure: [ ISurface::IsPlane in MDLSurface::GetPlaneParams() ]",
         [](const MDLSurface& s) { mil_position p; mil_unit_vector n; return s.GetPlaneParams(p, n).status; }},
        {"ISurface::get_IPlaneParams", &plane, "CV API Failure: [ ISurface::get_IPlaneParams in MDLSurface::GetPlaneParams() ]",
         [](const MDLSurface& s) { mil_position p; mil_unit_vector n; return s.GetPlaneParams(p, n).status; }},
        {"ISurface::IsCylinder", &cylinder, "CV API Failure: [ ISurface::IsCylinder in MDLSurface::GetConeParams() ]",
         [](const MDLSurface& s) { mil_position p; mil_vector a; double r, h; return s.GetConeParams(p, r, h, a).status; }},
        {"ISurface::IsCone", &cone, "CV API Failure: [ ISurface::IsCone in MDLSurface::GetConeParams() ]",
         [](const MDLSurface& s) { mil_position p; mil_vector a; double r, h; return s.GetConeParams(p, r, h, a).status; }},
        {"ISurface::get_ICylinderParams", &cylinder, "CV\tAPI Failure: [ ISurface::get_ICylinderParams in MDLSurface::GetConeParams() ]",
         [](const MDLSurface& s) { mil_position p; mil_vector a; double r, h; return s.GetConeParams(p, r, h, a).status; }},
        {"ISurface::get_IConeParams", &cone, "CV\tAPI Failure: [ ISurface::get_IConeParams in MDLSurface::GetConeParams() ]",
         [](const MDLSurface& s) { mil_position p; mil_vector a; double r, h; return s.GetConeParams(p, r, h, a).status; }},
        {"ISurface::IsTorus", &torus, "CV API Failure: [ ISurface::IsTorus in MDLSurface::GetTorusParams() ]",
         [](const MDLSurface& s) { mil_position p; mil_vector a; double r, h; return s.GetTorusParams(p, r, h, a).status; }},
        {"ISurface::get_ITorusParams", &torus, "CV\tAPI Failure: [ ISurface::get_ITorusParams in MDLSurface::GetTorusParams() ]",
         [](const MDLSurface& s) { mil_position p; mil_vector a; double r, h; return s.GetTorusParams(p, r, h, a).status; }},
        {"ISurface::IsSphere", &sphere, "CV API Failure: [ ISurface::IsSphere in MDLSurface::GetSphereParams() ]",
         [](const MDLSurface& s) { mil_position p; double r; return s.GetSphereParams(p, r).status; }},
        {"ISurface::get_ISphereParams", &sphere, "CV\tAPI Failure: [ ISurface::get_ISphereParams in MDLSurface::GetSphereParams() ]",
         [](const MDLSurface& s) { mil_position p; double r; return s.GetSphereParams(p, r).status; }},
        {"ISurface::IParameterization", &sphere, "CV\tAPI Failure: [ ISurface::IParameterization in MDLSurface::GetBSurfParams() ]",
         [](const MDLSurface& s) { int i[10]; double *a, *b, *w; mil_position* q;
                                   // A sphere will do here: GetBSurfParams does not turn away a
                                   // surface of another kind before it asks for range and size.
                                   return s.GetBSurfParams(i[0], i[1], i[2], i[3], i[4], i[5], i[6], i[7], a, i[8], b, i[9], q, w).status; }},
        {"ISurface::IGetBSurfParamsSize", &sphere, "CV\tAPI Failure: [ ISurface::IGetBSurfParamsSize in MDLSurface::GetBSurfParams() ]",
         [](const MDLSurface& s) { int i[10]; double *a, *b, *w; mil_position* q;
                                   return s.GetBSurfParams(i[0], i[1], i[2], i[3], i[4], i[5], i[6], i[7], a, i[8], b, i[9], q, w).status; }},
        {"ISurface::IEvaluate", &sphere, "CV API Failure: [ ISurface::IEvaluate in MDLSurface::Evaluate() ]",
         [](const MDLSurface& s) { mil_position p; return s.Evaluate(0, 0, 1, 1, p, nullptr, nullptr).status; }},
        {"ISurface::IEvaluate", &sphere, "CV\tAPI Failure: [ ISurface::IEvaluate MDLSurface::EvalAtUVParam() ]",
         [](const MDLSurface& s) { mil_position p; mil_unit_vector n; return s.EvalAtUVParam(0, 0, p, n).status; }},
        {"ISurface::IEvaluate", &sphere, "CV\tAPI Failure: [ ISurface::IEvaluate MDLSurface::EvalAtUVParam() ]",
         [](const MDLSurface& s) { mil_position p; mil_vector a, b; mil_unit_vector n; return s.EvalAtUVParam(0, 0, a, b, p, n).status; }},
        {"ISurface::IEvaluate", &sphere, "CV\tAPI Failure: [ ISurface::IEvaluate MDLSurface::EvalAtUVParam() ]",
         [](const MDLSurface& s) { mil_position p; mil_vector a; mil_unit_vector n; return s.EvalUDerivative(0, 0, a, p, n).status; }},
        {"ISurface::IEvaluate", &sphere, "CV\tAPI Failure: [ ISurface::IEvaluate MDLSurface::EvalAtUVParam() ]",
         [](const MDLSurface& s) { mil_position p; mil_vector a; mil_unit_vector n; return s.EvalVDerivative(0, 0, a, p, n).status; }},
        {"ISurface::IEvaluate", &sphere, "CV\tAPI Failure: [ ISurface::IEvaluate MDLSurface::EvalAtUVParam() ]",
         [](const MDLSurface& s) { mil_unit_vector a, b, n; double k, l; return s.EvalCurvaturesAtUV(0, 0, a, k, b, l, n).status; }},
        {"ISurface::IEvaluateAtPoint", &sphere, "CV API Failure: [ ISurface::IEvaluateAtPoint in MDLSurface::EvalAtPos() ]",
         [](const MDLSurface& s) { mil_unit_vector a, b, n; double k, l; return s.EvalAtPos(mil_position(), a, k, b, l, n).status; }},
        {"ISurface::IReverseEvaluate", &sphere, "CV API Failure: [ ISurface::IReverseEvaluate in MDLSurface::GetParam() ]",
         [](const MDLSurface& s) { double uv[2]; return s.GetParam(mil_position(0, 0, 1), uv).status; }},
        {"ISurface::IParameterization", &sphere, "CV\tAPI Failure: [ ISurface::IParameterization MDLSurface::GetUVRange() ]",
         [](const MDLSurface& s) { mil_par_box b; return s.GetUVRange(b).status; }},
        {"ISurface::IEvaluate", &sphere, "CV\tAPI Failure: [ ISurface::IEvaluate MDLSurface::GetCurvatures() ]",
         [](const MDLSurface& s) { double a, b; return s.GetCurvatures(a, b).status; }},
        {"ISurface::IGetClosestPointOn", &sphere, "CV API Failure: [ ISurface::IGetClosestPointOn in MDLSurface::GetClosestPoint() ]",
         [](const MDLSurface& s) { mil_position q; return s.GetClosestPoint(mil_position(), q).status; }},
        {"ISurface::ICopy", &sphere, "CV API Failure: [ ISurface::ICopy in MDLSurface::Copy() ]",
         [](const MDLSurface& s) { return s.Copy().status; }},
    };
    (void)p;
    for (const Case& c : cases) {
        requestlog::InjectFailure(c.request, E_FAIL, 1);
        EXPECT_EQ(c.call(*c.on), MIL_STATUS_API_FAILURE) << c.text;
        EXPECT_EQ(Reported(), Texts{c.text});
        // Drops an injection the call did not use up, so it cannot strike in the next row and give
        // a misleading result there.
        requestlog::ClearInjections();
    }
    // Needs no injected failure: the surface does not offer the interface asked for, so
    // QueryInterface fails by itself.
    EXPECT_EQ(sphere.GetEntity().status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ ISurface::QueryInterface in MDLSurface::GetEntity() ]"});

    // A null surface reports once per call and answers status 2.
    const MDLSurface null;
    // No kind has the number 9, so finding it unchanged below shows that GetType leaves its output
    // alone on a null surface.
    int kind = 9;
    MDLCurve iso;
    mil_par_box box;
    EXPECT_EQ(null.GetType(kind).status, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(null.GetParamCurve(0, 0, iso).status, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(null.GetUVRange(box).status, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(null.Copy().status, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(kind, 9);
    // Four copies of the text, one for each of the four calls above.
    EXPECT_EQ(Reported(), Texts(4, "Accessing Null Entity"));
}

}  // namespace
}  // namespace mdlsurface_test_file
