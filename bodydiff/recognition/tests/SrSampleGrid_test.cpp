// Sample grids over host surfaces: the host's derivatives as the grid receives them against
// OCCT's own, the derived normal, iso-curve curvatures and Gaussian curvature of every sample
// against OCCT's local properties, the extraction operations, failed samples and ranges, and
// the Greville layout.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <BSplCLib.hxx>
#include <GeomLProp_CLProps.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gp_Ax3.hxx>

#include "bodydiff/recognition/SrSampleGrid.h"
#include "bodydiff/recognition/tests/RecognitionState.h"
#include "bodydiff/recognition/tests/SrGridFaces.h"
#include "platform/win/RequestLog.h"

namespace sr_sample_grid_tests {

using namespace halvory::test;

// Builds sample grids over analytic and B-spline surfaces and compares them with OCCT's own
// evaluation or with values worked out by hand. A test wraps a surface in a GridFace, hands the
// face's trait to BuildSampleGrid and reads the result through At, the extraction calls and the
// line queries. Row i follows u and column j follows v, and a uniform grid has 10 of each with
// both ends of the range included. The grid mode, the Greville permission and the injected request
// failures live outside the grid, so each has to be set before the build it is meant for.
constexpr double kPiGrid = 3.14159265358979323846;
// gp_Dir normalises (0, 1, 1), so the axis is (0, 0.7071, 0.7071). The plane test expects exactly
// this direction as its normal, so a change of frame must be carried over there.
const gp_Ax3 kTilted(gp_Pnt(1, -2, 0.5), gp_Dir(0, 1, 1), gp_Dir(1, 0, 0));

// Trimming gives planes, cylinders and cones the finite bounds a grid needs and keeps the
// parameters of the basis surface, so expected u and v can be read off the arguments.
Handle(Geom_Surface) Trimmed(const Handle(Geom_Surface)& s, double u0, double u1, double v0, double v1)
{
    return new Geom_RectangularTrimmedSurface(s, u0, u1, v0, v1);
}

mil_vector V(const gp_Vec& v) { return {v.X(), v.Y(), v.Z()}; }

// |a - b| within 1e-9 of the larger of 1 and |b|.
void ExpectVector(const mil_vector& a, const gp_Vec& b, const std::string& what)
{
    EXPECT_LE(len(a - V(b)), 1e-9 * std::max(1.0, b.Magnitude())) << what;
}

void ExpectValue(double a, double b, const std::string& what)
{
    EXPECT_NEAR(a, b, 1e-9 * std::max(1.0, std::fabs(b))) << what;
}

// The curvature of an iso-curve, signed against the surface normal n; undefined when the
// curve's tangent vanishes (a pole).
double IsoCurvature(const Handle(Geom_Curve)& curve, double t, const gp_Vec& tangent, const gp_Dir& n)
{
    if (tangent.Magnitude() <= 1e-11)
        return kSrUndefined;
    // Curvature needs the second derivative, hence order 2; 1e-12 is the length below which OCCT
    // takes a derivative as null.
    GeomLProp_CLProps props(curve, t, 2, 1e-12);
    const double k = props.Curvature();
    // A straight curve has no principal normal and OCCT raises an exception when asked for one, so
    // this return has to come before props.Normal.
    if (k < 1e-12)
        return 0.0;
    gp_Dir towards;
    props.Normal(towards);
    // The principal normal points to the centre of curvature. On a cylinder of radius 2 with an
    // outward n it is opposite to n, so k = 0.5 is returned as -0.5.
    return gp_Vec(towards).Dot(gp_Vec(n)) < 0 ? -k : k;
}

// make is a plain function pointer, so a case's surface is built when its test runs, not when the
// table is initialised. The lambdas in the table must therefore capture nothing.
struct AppCase {
    const char* name;
    Handle(Geom_Surface) (*make)();
    int poleSamples;  // samples whose normal vanishes
};

// Only the trimmed sphere reaches a point where the normal vanishes. The cone's radius is 1 + v
// sin(30°), at least 1 for v in [0, 3], and the rational sphere stops at latitudes -1.2 and 1.0,
// short of both poles.
const AppCase kAppCases[] = {
    {"plane", [] { return Trimmed(new Geom_Plane(kTilted), -1, 2, 0, 3); }, 0},
    {"cylinder", [] { return Trimmed(new Geom_CylindricalSurface(kTilted, 2.0), 0, 1.5 * kPiGrid, -1, 4); }, 0},
    {"cylinder, parameters exchanged",
     [] {
         Handle(Geom_BSplineSurface) s = Handle(Geom_BSplineSurface)::DownCast(
             AsBSpline(new Geom_CylindricalSurface(kTilted, 2.0), 0, 1.5 * kPiGrid, -1, 4));
         // Exchanging u and v in place also reverses Su x Sv, so this case has the opposite normal
         // to the plain cylinder.
         s->ExchangeUV();
         return Handle(Geom_Surface)(s);
     },
     0},
    {"cone", [] { return Trimmed(new Geom_ConicalSurface(kTilted, kPiGrid / 6, 1.0), 0, 1.5 * kPiGrid, 0, 3); }, 0},
    {"sphere",
     [] {
         // The v range ends on both poles, so columns 0 and 9 collapse: 2 columns of 10 samples
         // give the 20 below.
         return Trimmed(new Geom_SphericalSurface(kTilted, 3.0), 0, 1.5 * kPiGrid, -kPiGrid / 2, kPiGrid / 2);
     },
     20},
    {"torus", [] { return Trimmed(new Geom_ToroidalSurface(kTilted, 5.0, 1.0), 0, 1.5 * kPiGrid, 0.1, 6); }, 0},
    {"bicubic bump", [] { return BicubicBump(); }, 0},
    {"rational sphere",
     [] { return AsBSpline(new Geom_SphericalSurface(kTilted, 3.0), 0, 1.5 * kPiGrid, -1.2, 1.0); }, 0},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure instead
// of the raw bytes of the struct.
void PrintTo(const AppCase& c, std::ostream* os) { *os << c.name; }

class SrAppSurfaceTable : public RecognitionStateTest, public ::testing::WithParamInterface<AppCase> {};

TEST_P(SrAppSurfaceTable, SamplesAgreeWithOcctLocalProperties)
{
    const AppCase& c = GetParam();
    GridFace face(c.make());
    ASSERT_TRUE(face.ok());
    const Handle(Geom_Surface)& s = face.geometry;
    std::unique_ptr<SrSampleGrid> grid = BuildSampleGrid(face.trait.get());
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->Rows(), 10);
    ASSERT_EQ(grid->Cols(), 10);
    EXPECT_EQ(grid->Order(), 2);
    double u0, u1, v0, v1;
    s->Bounds(u0, u1, v0, v1);
    int poles = 0;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            const SrGridPoint& g = grid->At(i, j);
            const std::string at = std::string(c.name) + " (" + std::to_string(i) + ", " + std::to_string(j) + ")";
            // Ten samples make nine steps. For the plane's u range [-1, 2], row 3 is at -1 + 3 * 3
            // / 9 = 0 and row 9 at exactly the upper end.
            ExpectValue(g.u, u0 + (u1 - u0) * i / 9, at + " u");
            ExpectValue(g.v, v0 + (v1 - v0) * j / 9, at + " v");
            ASSERT_EQ(g.order, 2);
            gp_Pnt p;
            gp_Vec su, sv, suu, svv, suv;
            s->D2(g.u, g.v, p, su, sv, suu, svv, suv);
            ExpectVector(mil_vector(g.P.x, g.P.y, g.P.z), gp_Vec(p.XYZ()), at + " point");
            ExpectVector(g.Su, su, at + " Su");
            ExpectVector(g.Sv, sv, at + " Sv");
            ExpectVector(g.Suu, suu, at + " Suu");
            ExpectVector(g.Suv, suv, at + " Suv");
            ExpectVector(g.Svv, svv, at + " Svv");

            GeomLProp_SLProps props(s, g.u, g.v, 2, 1e-12);
            // A threshold is needed because cos(π/2) is not exactly 0 in floating point: at the
            // sphere's poles |Su| is about 2e-16, not 0.
            if (su.Crossed(sv).Magnitude() < 1e-9) {
                ++poles;
                EXPECT_EQ(len(g.N), 0.0) << at;
                EXPECT_EQ(g.K, kSrUndefined) << at;
                // One undefined curvature is enough, since only one family collapses at a pole:
                // the parallels shrink to a point while the meridians pass through.
                EXPECT_TRUE(g.kU == kSrUndefined || g.kV == kSrUndefined) << at;
                continue;
            }
            ASSERT_TRUE(props.IsNormalDefined()) << at;
            const gp_Dir n = props.Normal();
            ExpectVector(g.N, gp_Vec(n), at + " N");
            ExpectValue(g.K, props.GaussianCurvature(), at + " K");
            // VIso fixes v and runs along u, so it takes g.u as its parameter and Su as its
            // tangent; the kV check below is the mirror image.
            ExpectValue(g.kU, IsoCurvature(s->VIso(g.v), g.u, su, n), at + " kU");
            ExpectValue(g.kV, IsoCurvature(s->UIso(g.u), g.v, sv, n), at + " kV");
        }
    EXPECT_EQ(poles, c.poleSamples);
    // A vanished normal is left out of the extraction, not returned as a zero vector, so the
    // list's positions do not map directly to (i, j) once a pole is present.
    EXPECT_EQ(grid->AllNormals().Count(), 100 - c.poleSamples);
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique, so two case names must not differ in punctuation alone. "cylinder, parameters exchanged"
// becomes "cylinderparametersexchanged".
INSTANTIATE_TEST_SUITE_P(HostSurfaces, SrAppSurfaceTable, ::testing::ValuesIn(kAppCases),
                         [](const ::testing::TestParamInfo<AppCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

TEST(SrSampleGrid, PlaneSamplesAndFlatCurvatures)
{
    GridFace face(Trimmed(new Geom_Plane(kTilted), 0, 1, 0, 2));
    std::unique_ptr<SrSampleGrid> grid = BuildSampleGrid(face.trait.get());
    ASSERT_TRUE(grid);
    EXPECT_DOUBLE_EQ(grid->At(1, 0).u, 1.0 / 9);
    EXPECT_DOUBLE_EQ(grid->At(0, 1).v, 2.0 / 9);
    EXPECT_DOUBLE_EQ(grid->At(9, 9).u, 1.0);
    EXPECT_DOUBLE_EQ(grid->At(9, 9).v, 2.0);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            const SrGridPoint& g = grid->At(i, j);
            // Exact comparison holds here because a plane's second derivatives are zero, not
            // merely small.
            EXPECT_EQ(g.kU, 0.0);
            EXPECT_EQ(g.kV, 0.0);
            EXPECT_EQ(g.K, 0.0);
            EXPECT_LT(distance(mil_position(g.N.x, g.N.y, g.N.z), mil_position(0, 1 / std::sqrt(2), 1 / std::sqrt(2))),
                      1e-15);
        }
    EXPECT_EQ(grid->MeanCurvature(0), 0.0);
    EXPECT_EQ(grid->StraighterFamily(), 1) << "a tie goes to the u-curves";
}

// The radius 2 gives curvature 1/2. Exchanging the parameters moves it from kU to kV and, as the
// normal turns over, changes its sign from -0.5 to 0.5.
TEST(SrSampleGrid, CylinderCurvaturesFollowTheNormal)
{
    struct Case {
        bool exchanged;
        int straighter;
    } cases[] = {{false, 0}, {true, 1}};
    for (const Case& c : cases) {
        Handle(Geom_BSplineSurface) s = Handle(Geom_BSplineSurface)::DownCast(
            AsBSpline(new Geom_CylindricalSurface(kTilted, 2.0), 0, kPiGrid, -1, 4));
        if (c.exchanged)
            s->ExchangeUV();
        GridFace face(s);
        std::unique_ptr<SrSampleGrid> grid = BuildSampleGrid(face.trait.get());
        ASSERT_TRUE(grid);
        // OCCT's Su x Sv points out of the cylinder (exchanged: into it), its circles curve in.
        const double circle = c.exchanged ? 0.5 : -0.5;
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                const SrGridPoint& g = grid->At(i, j);
                EXPECT_NEAR(c.exchanged ? g.kV : g.kU, circle, 1e-12);
                EXPECT_NEAR(c.exchanged ? g.kU : g.kV, 0.0, 1e-12);
                EXPECT_NEAR(g.K, 0.0, 1e-12);
            }
        // StraighterFamily answers 0 when the v-curves are the straighter ones and 1 for the
        // u-curves, the reverse of AllCurvatures and MeanCurvature, where 0 selects kU.
        EXPECT_EQ(grid->StraighterFamily(), c.straighter);
        EXPECT_NEAR(grid->MeanCurvature(c.exchanged ? 1 : 0), circle, 1e-12);
    }
}

TEST(SrSampleGrid, PoleSamplesStayOutOfEveryExtraction)
{
    GridFace face(Trimmed(new Geom_SphericalSurface(kTilted, 3.0), 0, 2 * kPiGrid, -kPiGrid / 2, kPiGrid / 2));
    std::unique_ptr<SrSampleGrid> grid = BuildSampleGrid(face.trait.get());
    ASSERT_TRUE(grid);
    // Columns 0 and 9 lie on the poles, where Su vanishes.
    for (int i = 0; i < 10; ++i)
        for (int j : {0, 9}) {
            EXPECT_EQ(grid->At(i, j).kU, kSrUndefined);
            EXPECT_EQ(len(grid->At(i, j).N), 0.0);
            // The radius is 3, so each meridian has curvature 1/3. Only the size is compared, as
            // there is no normal at a pole to give it a sign.
            EXPECT_NEAR(std::fabs(grid->At(i, j).kV), 1.0 / 3, 1e-12) << "the meridians go on";
        }
    EXPECT_EQ(grid->AllNormals().Count(), 80);
    EXPECT_EQ(grid->AllCurvatures(0).Count(), 80);
    EXPECT_EQ(grid->AllCurvatures(1).Count(), 100);
    EXPECT_EQ(grid->AllGaussianCurvatures().Count(), 80);
    // Reads the scratch list as the AllGaussianCurvatures call just above left it, so the two
    // belong together. The expected value is 1/3 * 1/3 = 1/9.
    for (int k = 0; k < 80; ++k)
        EXPECT_NEAR(grid->ScratchValues().At(k), 1.0 / 9, 1e-12);
    SrGridLine row = grid->MakeLine(1, 0);
    // A row runs from pole to pole and its cross curvature is kU, undefined at both ends: 10 - 2 =
    // 8. The cross tangents below keep all 10, because a zero Su is still a vector.
    EXPECT_EQ(grid->LineCrossCurvatures(row).Count(), 8);
    EXPECT_EQ(grid->LineCrossTangents(row).Count(), 10);
    EXPECT_EQ(grid->LinePoints(row).Count(), 10);
    EXPECT_EQ(grid->LineCurvatureAt(1, 0, 4), kSrUndefined);
    // Here 1 stands for the columns, whereas MakeLine(1, ...) makes a row. Columns 0 and 9 fail,
    // and the search goes on inwards with column 1.
    EXPECT_EQ(grid->ReferenceLine(1), 1) << "both pole columns are passed over";
    EXPECT_EQ(grid->ReferenceLine(0), 0);
    // Column 1 lies at latitude -70°, where the parallel's radius is 3 cos 70° = 1.03 and its
    // curvature about 0.97, against 1/3 for a meridian.
    EXPECT_EQ(grid->StraighterFamily(), 0) << "the parallels curve more than the meridians";
}

TEST(SrSampleGrid, LinesAndTheirOrientation)
{
    // A cone from v = 0 (radius 1) to v = 3 (radius 2.5) over u in [2, 5].
    GridFace face(Trimmed(new Geom_ConicalSurface(kTilted, kPiGrid / 6, 1.0), 2, 5, 0, 3));
    std::unique_ptr<SrSampleGrid> grid = BuildSampleGrid(face.trait.get());
    ASSERT_TRUE(grid);
    const SrGridLine last = grid->MakeLine(1, 1);
    EXPECT_EQ(last.parameter, 5.0);
    EXPECT_EQ(last.index, 9);
    EXPECT_EQ(last.end, 1);
    const SrGridLine firstColumn = grid->MakeLine(0, 0);
    EXPECT_EQ(firstColumn.parameter, 0.0);
    EXPECT_EQ(firstColumn.index, 0);
    EXPECT_EQ(grid->MakeLine(0, 1).parameter, 3.0);
    EXPECT_EQ(grid->MakeLine(0, 1).index, 9);
    // An end other than 0 or 1 leaves index at 0, which also denotes a real first line; end = -1
    // is what tells the two apart.
    const SrGridLine neither = grid->MakeLine(1, 4);
    EXPECT_EQ(neither.parameter, 0.0);
    EXPECT_EQ(neither.index, 0);
    EXPECT_EQ(neither.end, -1);
    // Row 3 is the v-curve at u_3, column 2 the u-curve at v_2.
    const SrPointList& row = grid->LinePoints(SrGridLine{1, -1, -1, 3});
    ASSERT_EQ(row.Count(), 10);
    EXPECT_EQ(row.At(7).x, grid->At(3, 7).P.x);
    const SrPointList& column = grid->LineCrossTangents(SrGridLine{0, -1, -1, 2});
    ASSERT_EQ(column.Count(), 10);
    EXPECT_EQ(column.At(4).y, grid->At(4, 2).Sv.y);
    EXPECT_EQ(grid->LinePoints(SrGridLine{1, -1, -1, 10}).Count(), 0) << "outside the grid";

    // The circles of the wide end take the longer first step: towards the last column.
    mil_vector out(7, 7, 7);
    EXPECT_EQ(grid->StraighterFamily(), 0);
    // One step in u is 3 / 9 = 1/3, so the first chord is 2 sin(1/6) = 0.33 on the circle of
    // radius 1 and 0.83 on that of radius 2.5. The result 1 names the last column, and out runs
    // from the first column to it.
    EXPECT_EQ(grid->OrientAcrossLines(0, out), 1);
    const mil_vector expected = grid->At(0, 9).P - grid->At(0, 0).P;
    EXPECT_EQ(len(out - expected), 0.0);
    // Across the rows both first steps are equal: a tie points to the first row.
    EXPECT_EQ(grid->OrientAcrossLines(1, out), 0);
    // Both rows are generators with a first step of 3 / 9 = 1/3, so out runs from the last row
    // back to the first.
    EXPECT_EQ(len(out - (grid->At(0, 0).P - grid->At(9, 0).P)), 0.0);
}

TEST(SrSampleGrid, ReferenceLineTriesTheFirstThenTheLast)
{
    // The cone's u-curve at its apex (v = -2) has no curvature: the last column is next.
    GridFace apex(Trimmed(new Geom_ConicalSurface(kTilted, kPiGrid / 6, 1.0), 0, kPiGrid, -2, 3));
    std::unique_ptr<SrSampleGrid> grid = BuildSampleGrid(apex.trait.get());
    ASSERT_TRUE(grid);
    // At v = -2 the radius is 1 - 2 * 0.5 = 0, so the whole of column 0 is one point.
    EXPECT_EQ(grid->At(0, 0).kU, kSrUndefined);
    EXPECT_EQ(grid->ReferenceLine(1), 9);
    // Row 0 starts at the apex too but remains usable, since the generator still has a tangent
    // there.
    EXPECT_EQ(grid->ReferenceLine(0), 0);
}

TEST(SrSampleGrid, FailedSamplesKeepTheirDefaultsAndUndefinedCurvatures)
{
    GridFace face(Trimmed(new Geom_SphericalSurface(kTilted, 3.0), 0, 2, -1, 1));
    halvory::platform::requestlog::Scope scope;
    // The face already exists and the count is 1, so the single failure hits the grid's first
    // evaluation, sample (0, 0).
    halvory::platform::requestlog::InjectFailure("ISurface::IEvaluate", E_FAIL, 1);
    std::unique_ptr<SrSampleGrid> grid = BuildSampleGrid(face.trait.get());
    ASSERT_TRUE(grid);
    const SrGridPoint& failed = grid->At(0, 0);
    EXPECT_EQ(failed.order, -1);
    EXPECT_EQ(failed.kU, kSrUndefined);
    EXPECT_EQ(failed.kV, kSrUndefined);
    // K keeps -1 and not kSrUndefined, so it can't be told from a real Gaussian curvature of -1;
    // order = -1 is the sign of a failed sample.
    EXPECT_EQ(failed.K, -1.0);
    EXPECT_EQ(len(failed.N), 0.0);
    EXPECT_EQ(failed.P.x, 0.0);
    EXPECT_EQ(grid->Order(), -1) << "the grid's order is that of its first sample";
    EXPECT_EQ(grid->At(0, 1).order, 2);
    EXPECT_EQ(grid->AllCurvatures(0).Count(), 99);
    EXPECT_EQ(grid->AllNormals().Count(), 99);
    EXPECT_EQ(grid->ReferenceLine(1), 9) << "the first column's first sample failed";

    // Every sample failed: no line of either family has a curvature.
    halvory::platform::requestlog::InjectFailure("ISurface::IEvaluate");
    // With no count given, every evaluation fails. A grid is still returned, so a non-null result
    // does not mean that it holds usable samples.
    grid = BuildSampleGrid(face.trait.get());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->ReferenceLine(0), -1);
    EXPECT_EQ(grid->ReferenceLine(1), -1);
    EXPECT_EQ(grid->AllCurvatures(1).Count(), 0);
    // The mean of no curvatures is 0, the same answer as for a flat surface; the count tells them
    // apart.
    EXPECT_EQ(grid->MeanCurvature(1), 0.0);
}

TEST(SrSampleGrid, GrevilleAbscissaeOfKnotVectors)
{
    const double knots[] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    // 9 knots of degree 3 give 9 - 3 - 1 = 5 values, each the mean of three consecutive knots
    // starting one past its own index. Value 1 is (0 + 0 + 1) / 3 and value 3 is (1 + 2 + 2) / 3.
    const SrValueList cubic = GrevilleAbscissae(knots, 9, 3);
    ASSERT_EQ(cubic.Count(), 5);
    const double expected[] = {0, 1.0 / 3, 1, 5.0 / 3, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(cubic.At(i), expected[i]);
    // Degree 0 would average no knots, and 3 knots are too few for degree 3; both give an empty
    // list.
    EXPECT_EQ(GrevilleAbscissae(knots, 9, 0).Count(), 0);
    EXPECT_EQ(GrevilleAbscissae(knots, 3, 3).Count(), 0);
}

class SrGrevilleGrid : public RecognitionStateTest {
protected:
    // The mode and the permission outlast a test, so they are put back here, where it also happens
    // after an ASSERT has left the test early.
    void TearDown() override
    {
        SrSetGridMode(0);
        SrSetGrevillePermitted(true);
        RecognitionStateTest::TearDown();
    }
};

TEST_F(SrGrevilleGrid, OneSamplePerControlPointAtTheGrevilleAbscissae)
{
    GridFace face(BicubicBump());
    ASSERT_TRUE(face.ok());
    EXPECT_EQ(SrGridMode(), 0);
    std::unique_ptr<SrSampleGrid> uniform = BuildSampleGrid(face.trait.get());
    ASSERT_TRUE(uniform);
    EXPECT_EQ(uniform->BSplineData(), nullptr);

    SrSetGridMode(1);
    std::unique_ptr<SrSampleGrid> grid = BuildSampleGrid(face.trait.get());
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->Rows(), 6);
    ASSERT_EQ(grid->Cols(), 5);
    const SrBSplineData* data = grid->BSplineData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->uOrder, 4);
    EXPECT_EQ(data->nU, 6);
    EXPECT_EQ(data->nV, 5);
    EXPECT_EQ(data->nCtrl, 30);
    EXPECT_EQ(data->dimension, 3);
    // The bump has dimension 3, that is, no weight coordinate, yet the weights can be read and are
    // 1.
    EXPECT_EQ(data->weights[7], 1.0);
    // OCCT's own Greville points of the flat knots.
    Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(face.geometry);
    // A flat knot sequence has poles + degree + 1 entries: 6 + 4 = 10 in u and 5 + 4 = 9 in v.
    // OCCT's arrays start at 1, hence the i + 1 and j + 1 below.
    TColStd_Array1OfReal uFlat(1, b->NbUPoles() + 4), vFlat(1, b->NbVPoles() + 4);
    b->UKnotSequence(uFlat);
    b->VKnotSequence(vFlat);
    TColStd_Array1OfReal uGreville(1, 6), vGreville(1, 5);
    BSplCLib::BuildSchoenbergPoints(3, uFlat, uGreville);
    BSplCLib::BuildSchoenbergPoints(3, vFlat, vGreville);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 5; ++j) {
            const SrGridPoint& g = grid->At(i, j);
            EXPECT_NEAR(g.u, uGreville(i + 1), 1e-15);
            EXPECT_NEAR(g.v, vGreville(j + 1), 1e-15);
            const gp_Pnt p = b->Value(g.u, g.v);
            EXPECT_NEAR(distance(g.P, mil_position(p.X(), p.Y(), p.Z())), 0.0, 1e-14);
        }
    // One point per sample, 6 * 5 = 30, not the 100 of a uniform grid.
    EXPECT_EQ(grid->ScratchPoints().Capacity(), 30);
    EXPECT_EQ(grid->URange().low, 0.0);
    EXPECT_EQ(grid->URange().high, 4.0);

    // Without the permission, or without B-spline data, the grid is uniform.
    SrSetGrevillePermitted(false);
    grid = BuildSampleGrid(face.trait.get());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->Rows(), 10);
    // B-spline data on a grid therefore doesn't prove a Greville layout; the row and column counts
    // have to be looked at.
    EXPECT_NE(grid->BSplineData(), nullptr) << "the data read stays with the grid";
    SrSetGrevillePermitted(true);
    halvory::platform::requestlog::Scope scope;
    // The permission is back on, so the failed size request alone causes the fallback to 10 rows.
    halvory::platform::requestlog::InjectFailure("ISurface::IGetBSurfParamsSize");
    grid = BuildSampleGrid(face.trait.get());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->Rows(), 10);
    EXPECT_EQ(grid->BSplineData(), nullptr);
}

}  // namespace sr_sample_grid_tests
