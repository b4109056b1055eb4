// The extrusion and revolution tests on the iso-parameter curves of real faces: cylinders with
// their circles as rows and as columns, a cone, a sphere with a pole row, a plane, extrusions of
// a B-spline profile and a ruled surface whose lines lean differently. Axes, points and angles
// are checked against the construction.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <GeomAPI_Interpolate.hxx>
#include <GeomFill.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <gp_Ax3.hxx>

#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "bodydiff/recognition/FittingNumerics.h"
#include "bodydiff/recognition/IsoCurveTests.h"
#include "bodydiff/recognition/SimGeom.h"
#include "bodydiff/recognition/tests/RecognitionChecks.h"
#include "bodydiff/recognition/tests/RecognitionFaces.h"
#include "bodydiff/recognition/tests/RecognitionState.h"
#include "platform/win/RequestLog.h"

namespace {

using namespace halvory::test;

// Origin off zero and axis tilted in the yz plane: gp_Dir scales (0, 1, 1) to (0, 0.7071, 0.7071).
// A result taken from the global origin or axes would therefore fail the comparisons below. The x
// direction is already perpendicular to the axis, so gp_Ax3 keeps it as given.
const gp_Ax3 kIsoFrame(gp_Pnt(1, -2, 0.5), gp_Dir(0, 1, 1), gp_Dir(1, 0, 0));

// A wavy profile in the plane z = 0, interpolated.
Handle(Geom_Curve) WavyProfile()
{
    Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, 7);
    for (int i = 1; i <= 7; ++i) points->SetValue(i, gp_Pnt(i, std::sin(1.3 * i), 0));
    GeomAPI_Interpolate interpolate(points, Standard_False, 1e-9);
    interpolate.Perform();
    return Handle(Geom_Curve)(interpolate.Curve());
}

// The argument must already be a B-spline surface, since DownCast gives a null handle for another
// type and the next call would use it. ExchangeUV changes the surface in place, so it works on a
// copy and the caller can go on using the original.
Handle(Geom_Surface) Exchanged(const Handle(Geom_Surface)& surface)
{
    Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(surface->Copy());
    bs->ExchangeUV();
    return bs;
}

// A ruled surface between a circle and a larger circle moved sideways and up: its rows are
// circles in parallel planes, its columns straight lines each at its own angle to them.
Handle(Geom_Surface) LeaningRuled()
{
    // The line at the start angle runs from (1, 0, 0) to (3.5, 0, 2) and leans atan(2.5 / 2),
    // about 51 degrees, from the z axis. The line on the opposite side runs from (-1, 0, 0) to
    // (-0.5, 0, 2) and leans atan(0.5 / 2), about 14 degrees.
    const Handle(Geom_Curve) low = new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 1.0);
    const Handle(Geom_Curve) high = new Geom_Circle(gp_Ax2(gp_Pnt(1.5, 0, 2), gp_Dir(0, 0, 1)), 2.0);
    return new Geom_RectangularTrimmedSurface(GeomFill::Surface(low, high), 0.0, 1.5 * kPi, 0.0, 1.0);
}

class IsoCurveTest : public RecognitionStateTest {
protected:
    // Replaces the body held by the fixture, so a face from an earlier call no longer has its body
    // kept here. The check is an EXPECT because ASSERT needs a void function; with no body,
    // FirstFace returns an empty pointer and the test runs on with that.
    MILFace Face(const Handle(Geom_Surface)& surface)
    {
        body = FaceBody(surface);
        EXPECT_TRUE(body);
        return MILFace(FirstFace(body.Get()).Get());
    }

    // The face's 10 x 10 grid.
    std::vector<mil_position> Grid(const MILFace& face, std::vector<mil_position*>& rows)
    {
        // The row pointers point into this vector's buffer. Returning the vector moves or elides
        // it, which keeps the buffer in place, but the caller must hold the result for as long as
        // it uses the rows. A point is addressed as rows[j][i], with j along v and i along u.
        std::vector<mil_position> points(100);
        rows.clear();
        for (int j = 0; j < 10; ++j) rows.push_back(points.data() + 10 * j);
        EXPECT_TRUE(SampleSurfaceGrid(face.GetSurface(), 10, 10, rows.data()));
        return points;
    }

    halvory::com::ComPtr<IBody2> body;
};

// Ten samples span nine intervals with both ends included, hence the division by 9 in the expected
// point. With v from -1 to 3 the rows lie 4/9 apart, row 0 at -1 and row 9 at 3.
TEST_F(IsoCurveTest, GridHoldsTheSurfacePointsRowByRow)
{
    const Handle(Geom_Surface) surface = AsBSpline(new Geom_CylindricalSurface(kIsoFrame, 2.0), 0.2, 4.0, -1, 3);
    const MILFace face = Face(surface);
    std::vector<mil_position*> rows;
    const std::vector<mil_position> points = Grid(face, rows);
    double u0, u1, v0, v1;
    surface->Bounds(u0, u1, v0, v1);
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) {
            const gp_Pnt p = surface->Value(u0 + (u1 - u0) * i / 9, v0 + (v1 - v0) * j / 9);
            EXPECT_LT(distance(rows[j][i], Pos(p)), 1e-9) << i << " " << j;
        }
    EXPECT_FALSE(SampleSurfaceGrid(face.GetSurface(), 10, 10, nullptr));
    EXPECT_FALSE(SampleSurfaceGrid(MILSurface(), 10, 10, rows.data()));
    namespace requestlog = halvory::platform::requestlog;
    // One injected failure must fail the whole grid, and through it the revolution test. Each
    // injection is used up by the call after it: the last TestRevolvedGrid has no new injection
    // before it and passes on the same face.
    requestlog::Scope scope;
    requestlog::InjectFailure("ISurface::IEvaluate", E_FAIL, 1);
    EXPECT_FALSE(SampleSurfaceGrid(face.GetSurface(), 10, 10, rows.data()));
    mil_vector axis;
    mil_position point;
    requestlog::InjectFailure("ISurface::IEvaluate", E_FAIL, 1);
    EXPECT_FALSE(TestRevolvedGrid(face, 10, 10, axis, point));
    EXPECT_TRUE(TestRevolvedGrid(face, 10, 10, axis, point));
}

// The cylinder with its circles as rows, then as columns: both tests pass either way, the
// straight lines parallel to the circles' normal.
TEST_F(IsoCurveTest, CylinderCirclesAsRowsAndAsColumns)
{
    // A row holds v and varies u, so on this surface the rows are circles and the columns lines,
    // and the expected answer is 1. After the exchange the circles are the columns and the answer
    // is 2.
    const Handle(Geom_Surface) rowsCircles = AsBSpline(new Geom_CylindricalSurface(kIsoFrame, 2.0), 0.0, 1.5 * kPi, -1, 3);
    const struct {
        Handle(Geom_Surface) surface;
        int which;
    } cases[] = {{rowsCircles, 1}, {Exchanged(rowsCircles), 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        const MILFace face = Face(c.surface);
        std::vector<mil_position*> rows;
        const std::vector<mil_position> points = Grid(face, rows);
        mil_vector normal;
        int which = 0;
        ASSERT_TRUE(FitIsoPlanes(rows.data(), 10, 10, normal, which));
        EXPECT_EQ(which, c.which);

        mil_vector direction;
        double angle = -1;
        ASSERT_TRUE(TestExtrudedGrid(face, direction, angle));
        // The normal may come out pointing either way, so the length of the cross product is
        // compared and not the vectors. For the same reason an angle near 0 and one near pi both
        // mean parallel, and the minimum folds the two together.
        EXPECT_LT(len(cross(direction, Vec(kIsoFrame.Direction()))), 1e-9);
        EXPECT_NEAR(std::min(angle, kPi - angle), 0.0, 1e-9);

        mil_vector axis;
        mil_position point;
        ASSERT_TRUE(TestRevolvedGrid(face, 10, 10, axis, point));
        EXPECT_NEAR(len(axis), 1.0, 1e-12);
        EXPECT_LT(len(cross(axis, Vec(kIsoFrame.Direction()))), 1e-9);
        // This bounds only the distance from the axis line; the position along the axis is checked
        // separately by the dot product after it.
        EXPECT_LT(PointLineDistance(point, Pos(kIsoFrame.Location()), Vec(kIsoFrame.Direction())), 1e-9);
        // The first circle is the one at v = -1.
        EXPECT_NEAR(dot(point - Pos(kIsoFrame.Location()), Vec(kIsoFrame.Direction())), -1.0, 1e-9);

        CSimGeomSurface* out = nullptr;
        // With the second argument 1 a found surface is handed out as a new object that the caller
        // must delete. The cast below relies on the kind having been asserted first.
        ASSERT_EQ(RecogniseRevolvedSurface(face, 1, &out), SIM_SURFACE_REVOLVED);
        std::unique_ptr<CSimGeomSurface> owned(out);
        ASSERT_TRUE(owned);
        const auto& revolved = static_cast<const CSimGeomRevolvedSurface&>(*owned);
        EXPECT_LT(distance(revolved.Point(), point), 1e-12);
        EXPECT_LT(len(revolved.Axis() - axis), 1e-12);
        // With 0 the kind is still reported but no object is handed out. The pointer value 1 is a
        // marker that is compared and not dereferenced, so a write to it, even of null, would
        // show.
        CSimGeomSurface* untouched = reinterpret_cast<CSimGeomSurface*>(1);
        EXPECT_EQ(RecogniseRevolvedSurface(face, 0, &untouched), SIM_SURFACE_REVOLVED);
        EXPECT_EQ(untouched, reinterpret_cast<CSimGeomSurface*>(1));
    }
}

// The circles grow from radius 2 at v = 0 to 2 + 3 sin(0.3), about 2.89, at v = 3, while their
// centres stay on one line. The first circle is centred on the frame's origin, so the point is
// compared with it directly. The extrusion test passes here too, because the lines share one lean;
// only the angle tells the cone from the cylinder.
TEST_F(IsoCurveTest, ConeCirclesHaveParallelNormals)
{
    const double halfAngle = 0.3;
    const MILFace face = Face(AsBSpline(new Geom_ConicalSurface(kIsoFrame, halfAngle, 2.0), 0, 1.5 * kPi, 0, 3));
    mil_vector axis;
    mil_position point;
    ASSERT_TRUE(TestRevolvedGrid(face, 10, 10, axis, point));
    EXPECT_LT(len(cross(axis, Vec(kIsoFrame.Direction()))), 1e-9);
    EXPECT_LT(distance(point, Pos(kIsoFrame.Location())), 1e-9);
    // The straight columns lean at the half angle to the circles' normal.
    mil_vector direction;
    double angle = -1;
    ASSERT_TRUE(TestExtrudedGrid(face, direction, angle));
    EXPECT_NEAR(std::min(angle, kPi - angle), halfAngle, 1e-9);
}

// The v range ends at pi / 2, where the ten points of the last row coincide and define neither a
// plane nor a circle. The axis has to come from the other nine rows.
TEST_F(IsoCurveTest, SpherePoleRowIsPassedOver)
{
    const Handle(Geom_Surface) sphere =
        new Geom_RectangularTrimmedSurface(new Geom_SphericalSurface(kIsoFrame, 3.0), 0, 1.5 * kPi, -0.5, kPi / 2);
    const MILFace face = Face(sphere);
    std::vector<mil_position*> rows;
    const std::vector<mil_position> points = Grid(face, rows);
    // Confirms the premise before the fit: if the pole were not in the last row, the fit could
    // pass without meeting a degenerate row.
    for (int i = 1; i < 10; ++i) ASSERT_LT(distance(rows[9][i], rows[9][0]), 1e-9) << "the last row is the pole";
    mil_vector axis;
    mil_position point;
    ASSERT_TRUE(FitRevolvedGrid(rows.data(), 10, 10, 0.001, axis, point));
    EXPECT_LT(len(cross(axis, Vec(kIsoFrame.Direction()))), 1e-9);
    EXPECT_LT(PointLineDistance(point, Pos(kIsoFrame.Location()), Vec(kIsoFrame.Direction())), 1e-9);
    // Its meridians are arcs, not lines.
    mil_vector direction;
    double angle = 0;
    EXPECT_FALSE(TestExtrudedGrid(face, direction, angle));
}

// Rows and columns are straight lines here. A line lies in infinitely many planes, so it fixes no
// normal to measure a lean against, and it has no centre to put an axis through.
TEST_F(IsoCurveTest, PlaneIsNeitherExtrudedNorRevolvedByItsLines)
{
    const MILFace face = Face(AsBSpline(new Geom_Plane(kIsoFrame), -1, 2, -1, 3));
    mil_vector v;
    mil_position p;
    double angle = 0;
    EXPECT_FALSE(TestRevolvedGrid(face, 10, 10, v, p));
    EXPECT_FALSE(TestExtrudedGrid(face, v, angle));
    // A refused face leaves the pointer alone even when an object is asked for, so a caller must
    // look at the returned kind before using it.
    CSimGeomSurface* out = reinterpret_cast<CSimGeomSurface*>(1);
    EXPECT_EQ(RecogniseRevolvedSurface(face, 1, &out), SIM_SURFACE_NONE);
    EXPECT_EQ(out, reinterpret_cast<CSimGeomSurface*>(1)) << "left as it was";
}

// A wavy B-spline profile extruded along an oblique direction, as the host's extrusion and
// made B-spline: the profiles are planar, the lines lean at the extrusion's angle.
TEST_F(IsoCurveTest, ExtrudedProfile)
{
    // The profile lies in z = 0, so the planes' normal is z. The direction leans from it by
    // atan(0.3 / 1), about 0.2915, whatever length it had before gp_Dir scaled it.
    const gp_Dir along(0.3, 0, 1);
    const Handle(Geom_Curve) profile = WavyProfile();
    const Handle(Geom_Surface) extrusion = new Geom_RectangularTrimmedSurface(
        new Geom_SurfaceOfLinearExtrusion(profile, along), profile->FirstParameter(), profile->LastParameter(), 0.0, 2.0);
    double u0, u1, v0, v1;
    extrusion->Bounds(u0, u1, v0, v1);
    // The same shape is tested in both forms, and the bounds read above make the B-spline cover
    // the same patch. The wavy rows are planar but not circular, so the revolution test must
    // refuse what the extrusion test accepts.
    for (const Handle(Geom_Surface)& surface : {extrusion, AsBSpline(extrusion, u0, u1, v0, v1)}) {
        const MILFace face = Face(surface);
        mil_vector direction;
        double angle = -1;
        ASSERT_TRUE(TestExtrudedGrid(face, direction, angle));
        EXPECT_LT(len(cross(direction, mil_vector(0, 0, 1))), 1e-9);
        EXPECT_NEAR(std::min(angle, kPi - angle), std::atan(0.3), 1e-9);
        mil_vector axis;
        mil_position point;
        EXPECT_FALSE(TestRevolvedGrid(face, 10, 10, axis, point));
    }
}

// The circles lie in parallel planes, so the plane fit succeeds with the rows as its answer. The
// refusal has to come from the second step, which compares the leans of the columns.
TEST_F(IsoCurveTest, LinesLeaningDifferentlyAreNoExtrusion)
{
    const MILFace face = Face(LeaningRuled());
    std::vector<mil_position*> rows;
    const std::vector<mil_position> points = Grid(face, rows);
    mil_vector normal;
    int which = 0;
    ASSERT_TRUE(FitIsoPlanes(rows.data(), 10, 10, normal, which));
    EXPECT_EQ(which, 1);
    double angle = 0;
    EXPECT_FALSE(FitIsoLineAngle(rows.data(), 10, 10, 1, normal, angle, 0.001));
    // A wide enough tolerance takes every lean.
    EXPECT_TRUE(FitIsoLineAngle(rows.data(), 10, 10, 1, normal, angle, 1.0));
    mil_vector direction;
    EXPECT_FALSE(TestExtrudedGrid(face, direction, angle));
    // The tolerance of 1.0 was just accepted with which = 1, so the refusal here comes from the
    // value of which alone. The calls after it refuse a grid with a single point in one direction
    // and a null row array.
    for (int bad : {0, 3})
        EXPECT_FALSE(FitIsoLineAngle(rows.data(), 10, 10, bad, normal, angle, 1.0)) << bad;
    EXPECT_FALSE(FitIsoPlanes(rows.data(), 1, 10, normal, which));
    mil_position p;
    EXPECT_FALSE(FitRevolvedGrid(rows.data(), 10, 1, 0.001, normal, p));
    EXPECT_FALSE(FitRevolvedGrid(nullptr, 10, 10, 0.001, normal, p));
}

// An empty face is answered with false or SIM_SURFACE_NONE, and the null out pointer stays null.
TEST_F(IsoCurveTest, NullFace)
{
    mil_vector v;
    mil_position p;
    double angle = 0;
    EXPECT_FALSE(TestExtrudedGrid(MILFace(), v, angle));
    EXPECT_FALSE(TestRevolvedGrid(MILFace(), 10, 10, v, p));
    CSimGeomSurface* out = nullptr;
    EXPECT_EQ(RecogniseRevolvedSurface(MILFace(), 1, &out), SIM_SURFACE_NONE);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
