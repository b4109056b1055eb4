// The grid tests that the face recognition does not ask for: similar sections, section radius,
// circular sections, boundary lines, developable, curvature classes, and the knot lines of a
// Greville grid, on B-spline forms of ruled, conical, cylindrical, toroidal, spherical and
// extruded surfaces and on a bicubic bump.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>

#include "bodydiff/recognition/SrRecognitionHandle.h"
#include "bodydiff/recognition/SrSurfaceAnalyser.h"
#include "bodydiff/recognition/tests/RecognitionState.h"
#include "bodydiff/recognition/tests/SrGridFaces.h"

namespace sr_analyser_tests {

using namespace halvory::test;

constexpr double kPiA = 3.14159265358979323846;
const gp_Ax3 kAFrame(gp_Pnt(1, -2, 0.5), gp_Dir(0, 1, 1), gp_Dir(1, 0, 0));

// Straight lines in v between a cubic arch at z = 0 and a skew segment above it: ruled, twisted.
Handle(Geom_Surface) RuledSurface()
{
    TColgp_Array2OfPnt poles(1, 4, 1, 2);
    const gp_Pnt arch[] = {{0, 0, 0}, {1, 1.2, 0}, {2, 1.0, 0}, {3, -0.3, 0}};
    for (int i = 0; i < 4; ++i) {
        poles.SetValue(i + 1, 1, arch[i]);
        poles.SetValue(i + 1, 2, gp_Pnt(0.2 + i, 0.4 * i, 2 + 0.3 * i));
    }
    TColStd_Array1OfReal uKnots(1, 2), vKnots(1, 2);
    TColStd_Array1OfInteger uMults(1, 2), vMults(1, 2);
    uKnots(1) = vKnots(1) = 0;
    uKnots(2) = vKnots(2) = 1;
    uMults(1) = uMults(2) = 4;
    vMults(1) = vMults(2) = 2;
    return new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, 3, 1);
}

Handle(Geom_Surface) Cone()
{
    return AsBSpline(new Geom_ConicalSurface(kAFrame, kPiA / 6, 1.0), 0, 1.5 * kPiA, 0, 3);
}

Handle(Geom_Surface) ReversedCone()
{
    Handle(Geom_Surface) s = Cone();
    s->UReverse();
    return s;
}

Handle(Geom_Surface) Cylinder()
{
    return AsBSpline(new Geom_CylindricalSurface(kAFrame, 2.0), 0, 1.5 * kPiA, -1, 4);
}

Handle(Geom_Surface) Torus()
{
    return AsBSpline(new Geom_ToroidalSurface(kAFrame, 5.0, 1.0), 0, 1.5 * kPiA, 0.1, 1.8 * kPiA);
}

// Only the part of the torus facing its axis: the u-circles curve towards the normal there.
Handle(Geom_Surface) InnerTorus()
{
    return AsBSpline(new Geom_ToroidalSurface(kAFrame, 5.0, 1.0), 0, 1.5 * kPiA, kPiA / 2 + 0.1, 1.5 * kPiA - 0.1);
}

Handle(Geom_Surface) Sphere()
{
    return AsBSpline(new Geom_SphericalSurface(kAFrame, 3.0), 0, 1.5 * kPiA, -kPiA / 2, kPiA / 2);
}

Handle(Geom_Surface) ExtrudedEllipse()
{
    Handle(Geom_Ellipse) e = new Geom_Ellipse(gp_Ax2(gp_Pnt(0, 1, 2), gp_Dir(0, 0, 1)), 3.0, 1.0);
    return AsBSpline(new Geom_SurfaceOfLinearExtrusion(e, gp_Dir(0, 0, 1)), 0, 2 * kPiA, 0, 4);
}

struct Line {
    int direction;
    double parameter;
};

struct SectionCase {
    const char* name;
    Handle(Geom_Surface) (*make)();
    int sections;  // status; the result below only when 0
    Line first, cross;
    bool constantRatio, linearRatio, parallelPlanes, perpendicular;
    int sectionRadius;
    double radius;
    int circular;
    int boundary;
    Line boundaryFirst, boundaryLast;
    int developable;
    int classU, classV, combined;
};

const SectionCase kSectionCases[] = {
    // The rulings (rows) are the sections, all of curvature 0; the boundary curves (the first and
    // last columns) bound them. The rulings twist: not developable.
    {"ruled", RuledSurface, 0, {1, 0}, {0, 0}, true, true, false, true, 1, 0, 1, 0, {0, 0}, {0, 1}, 1, 1, 0, 1},
    // The circles shrink linearly towards the apex; the generators run between the end circles.
    {"cone", Cone, 0, {0, 0}, {1, 0}, false, true, true, true, 1, 0, 0, 0, {0, 0}, {0, 3}, 0, 2, 0, 1},
    // The other side of the normal changes the curvatures' signs, not the sections.
    {"reversed cone", ReversedCone, 0, {0, 0}, {1, 0}, false, true, true, true, 1, 0, 0, 0, {0, 0}, {0, 3}, 0, 1, 0, 1},
    {"cylinder", Cylinder, 0, {0, -1}, {1, 0}, true, true, true, true, 0, 2.0, 0, 0, {0, -1}, {0, 4}, 0, 2, 0, 1},
    {"extruded ellipse", ExtrudedEllipse, 0, {0, 0}, {1, 0}, true, true, true, true, 1, 0, 1, 0, {0, 0}, {0, 4}, 0, 2,
     0, 1},
    // The tube circles (rows) are equal sections in turning planes; no straight line anywhere.
    {"torus", Torus, 0, {1, 0}, {0, 0.1}, true, true, false, true, 0, 1.0, 0, 1, {}, {}, 1, -1, 2, -1},
    {"inner torus", InnerTorus, 0, {1, 0}, {0, kPiA / 2 + 0.1}, true, true, false, true, 0, 1.0, 0, 1, {}, {}, 1, 1, 2,
     3},
    // The parallels are the sections; the first of them is the pole, which has no circle.
    {"sphere", Sphere, 0, {0, -kPiA / 2}, {1, 0}, false, false, true, true, 1, 0, 1, 1, {}, {}, 1, 2, -1, -1},
    // The flat boundary column is the reference line, so every curved column's ratio is 0.
    {"bicubic bump", BicubicBump, 0, {1, 0}, {0, 0}, false, false, false, true, 1, 0, 1, 0, {0, 0}, {0, 3}, 1, -1, 2,
     -1},
};

void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

class SrSectionTable : public RecognitionStateTest, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(SrSectionTable, SectionsBoundariesDevelopabilityAndCurvatureClasses)
{
    const SectionCase& c = GetParam();
    GridFace face(c.make());
    ASSERT_TRUE(face.ok());
    SrRecognitionHandle h(face.trait.get());
    ASSERT_EQ(h.Create(), 0);

    int firstDirection = -9, crossDirection = -9;
    double firstParameter = -9, crossParameter = -9;
    bool linear = false, parallel = false, perpendicular = false, constant = false;
    ASSERT_EQ(h.GetSections(&firstDirection, &firstParameter, &crossDirection, &crossParameter, &linear, &parallel,
                            &perpendicular, &constant),
              c.sections);
    EXPECT_EQ(h.HasSections(), c.sections);
    EXPECT_EQ(firstDirection, c.first.direction);
    EXPECT_NEAR(firstParameter, c.first.parameter, 1e-12);
    EXPECT_EQ(crossDirection, c.cross.direction);
    EXPECT_NEAR(crossParameter, c.cross.parameter, 1e-12);
    EXPECT_EQ(constant, c.constantRatio);
    EXPECT_EQ(linear, c.linearRatio);
    EXPECT_EQ(parallel, c.parallelPlanes);
    EXPECT_EQ(perpendicular, c.perpendicular);

    double radius = -1;
    EXPECT_EQ(h.GetSectionRadius(&radius), c.sectionRadius);
    EXPECT_EQ(h.HasSectionRadius(), c.sectionRadius);
    if (c.sectionRadius == 0)
        EXPECT_NEAR(radius, c.radius, 1e-9 * c.radius);
    else
        EXPECT_EQ(radius, -1.0);
    EXPECT_EQ(h.HasCircularSections(), c.circular);

    int bd1 = -9, bd2 = -9;
    double bp1 = -9, bp2 = -9;
    EXPECT_EQ(h.GetBoundaryLines(&bd1, &bp1, &bd2, &bp2), c.boundary);
    EXPECT_EQ(h.HasBoundaryLines(), c.boundary);
    if (c.boundary == 0) {
        EXPECT_EQ(bd1, c.boundaryFirst.direction);
        EXPECT_NEAR(bp1, c.boundaryFirst.parameter, 1e-12);
        EXPECT_EQ(bd2, c.boundaryLast.direction);
        EXPECT_NEAR(bp2, c.boundaryLast.parameter, 1e-12);
    }
    EXPECT_EQ(h.IsDevelopable(), c.developable);

    int classU = -9, classV = -9, combined = -9;
    EXPECT_EQ(h.GetCurvatureClasses(&classU, &classV, &combined), 0);
    EXPECT_EQ(classU, c.classU);
    EXPECT_EQ(classV, c.classV);
    EXPECT_EQ(combined, c.combined);
    EXPECT_EQ(h.HasKnotLines(), 1) << "a uniform grid keeps no B-spline data";
}

INSTANTIATE_TEST_SUITE_P(BSplineForms, SrSectionTable, ::testing::ValuesIn(kSectionCases),
                         [](const ::testing::TestParamInfo<SectionCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

class SrKnotLines : public RecognitionStateTest {
protected:
    void TearDown() override
    {
        SrSetGridMode(0);
        RecognitionStateTest::TearDown();
    }
};

TEST_F(SrKnotLines, SpanBoundariesOfTheStraighterFamilyOnGrevilleGrids)
{
    struct Case {
        const char* name;
        Handle(Geom_Surface) (*make)();
        int status;
        int family, firstCode, lastCode;
        std::vector<double> values;
    } cases[] = {
        // Flat across both boundary curves, whose cross tangents (the rulings) turn: code 1.
        {"ruled", RuledSurface, 0, 0, 1, 1, {0, 1}},
        {"cone", Cone, 0, 0, 1, 1, {0, 3}},
        // The generators of a cylinder or an extrusion are flat and parallel: code 3.
        {"cylinder", Cylinder, 0, 0, 3, 3, {-1, 4}},
        {"extruded ellipse", ExtrudedEllipse, 0, 0, 3, 3, {0, 4}},
        // The bump's boundary rows are straight in v, so Su across them agrees, but the u-curves
        // leave them curved: code 2.
        {"bicubic bump", BicubicBump, 0, 1, 2, 2, {0, 1, 2.5, 4}},
        // The rational circles have double interior knots.
        {"torus", Torus, 1, 0, 0, 0, {}},
        {"sphere", Sphere, 1, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        GridFace face(c.make());
        ASSERT_TRUE(face.ok()) << c.name;
        SrSetGridMode(0);
        SrRecognitionHandle uniform(face.trait.get());
        ASSERT_EQ(uniform.Create(), 0);
        EXPECT_EQ(uniform.HasKnotLines(), 1) << c.name;

        SrSetGridMode(1);
        SrRecognitionHandle h(face.trait.get());
        ASSERT_EQ(h.Create(), 0) << c.name;
        ASSERT_NE(h.Analyser()->Grid()->BSplineData(), nullptr) << c.name;
        int family = -9, firstCode = -9, lastCode = -9, count = -9;
        double* values = nullptr;
        ASSERT_EQ(h.GetKnotLines(&family, &firstCode, &lastCode, &count, &values), c.status) << c.name;
        EXPECT_EQ(h.HasKnotLines(), c.status) << c.name;
        if (c.status != 0) {
            EXPECT_EQ(values, nullptr);
            EXPECT_EQ(count, -9);
            continue;
        }
        std::unique_ptr<double[]> owned(values);
        EXPECT_EQ(family, c.family) << c.name;
        EXPECT_EQ(family, h.Analyser()->Grid()->StraighterFamily()) << c.name;
        EXPECT_EQ(firstCode, c.firstCode) << c.name;
        EXPECT_EQ(lastCode, c.lastCode) << c.name;
        ASSERT_EQ(count, static_cast<int>(c.values.size())) << c.name;
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(values[i], c.values[static_cast<size_t>(i)], 1e-12) << c.name << " knot " << i;
        SrKnotLineResult r;
        ASSERT_TRUE(h.Analyser()->KnotLines(&r));
        EXPECT_EQ(r.first.direction, family);
        EXPECT_EQ(r.first.parameter, -1.0);
        EXPECT_EQ(r.first.end, -1);
        EXPECT_EQ(r.last.index, family == 1 ? h.Analyser()->Grid()->Rows() - 1 : h.Analyser()->Grid()->Cols() - 1);
    }
}

// The pseudosphere, revolving the tractrix (sech t, t - tanh t) about z, evaluated exactly:
// Gaussian curvature -1 everywhere.
class PseudosphereTrait final : public SrSurfaceTrait {
public:
    int Evaluate(double u, double t, mil_position& p, int& order, mil_vector& su, mil_vector& st, mil_vector& suu,
                 mil_vector& stt, mil_vector& sut) override
    {
        const double sech = 1.0 / std::cosh(t), tanh = std::tanh(t);
        const double r = sech, r1 = -sech * tanh, r2 = sech * tanh * tanh - sech * sech * sech;
        const double z = t - tanh, z1 = tanh * tanh, z2 = 2.0 * tanh * sech * sech;
        const double c = std::cos(u), s = std::sin(u);
        p = {r * c, r * s, z};
        su = {-r * s, r * c, 0};
        suu = {-r * c, -r * s, 0};
        st = {r1 * c, r1 * s, z1};
        stt = {r2 * c, r2 * s, z2};
        sut = {-r1 * s, r1 * c, 0};
        order = 2;
        return 0;
    }
    int GetParameterRange(mil_par_pos& low, mil_par_pos& high) override
    {
        low = {0.0, 0.3};
        high = {1.5 * kPiA, 2.0};
        return 0;
    }
    int GetBSplineSizes(int&, int&, int&, int&, int&) override { return 1; }
    int GetBSplineData(int&, int&, int&, int&, int&, int&, int&, int&, double*, int&, double*, int&, mil_position*,
                       double*) override
    {
        return 1;
    }
};

TEST(SrDevelopable, ConstantNegativeCurvatureIsNotDevelopable)
{
    PseudosphereTrait pseudosphere;
    SrRecognitionHandle h(&pseudosphere);
    ASSERT_EQ(h.Create(), 0);
    const SrValueList& k = h.Analyser()->Grid()->AllGaussianCurvatures();
    ASSERT_EQ(k.Count(), 100);
    double mean = 0;
    ASSERT_TRUE(k.AllNearMean(1e-12, &mean)) << "constant";
    EXPECT_NEAR(mean, -1.0, 1e-12);
    EXPECT_EQ(h.IsDevelopable(), 1);
    EXPECT_EQ(h.IsRevolution(), 0);
}

// A surface collapsed onto one circle: S(u, v) = (cos v, sin v, 0) whatever u, so every u-curve
// (every column) is a single point and no sample has a normal.
class CollapsedTrait final : public SrSurfaceTrait {
public:
    int Evaluate(double, double v, mil_position& p, int& order, mil_vector& su, mil_vector& sv, mil_vector& suu,
                 mil_vector& svv, mil_vector& suv) override
    {
        p = {std::cos(v), std::sin(v), 0};
        su = suu = suv = {};
        sv = {-std::sin(v), std::cos(v), 0};
        svv = {-std::cos(v), -std::sin(v), 0};
        order = 2;
        return 0;
    }
    int GetParameterRange(mil_par_pos& low, mil_par_pos& high) override
    {
        low = {0.0, 0.0};
        high = {1.0, 2.0};
        return 0;
    }
    int GetBSplineSizes(int&, int&, int&, int&, int&) override { return 1; }
    int GetBSplineData(int&, int&, int&, int&, int&, int&, int&, int&, double*, int&, double*, int&, mil_position*,
                       double*) override
    {
        return 1;
    }
};

TEST(SrDegenerate, EveryLineOfAFamilyCollapsed)
{
    CollapsedTrait collapsed;
    SrRecognitionHandle h(&collapsed);
    ASSERT_EQ(h.Create(), 0);
    SrSampleGrid& grid = *h.Analyser()->Grid();
    EXPECT_EQ(grid.AllNormals().Count(), 0);
    EXPECT_EQ(grid.ReferenceLine(1), -1);
    EXPECT_EQ(h.IsPlanar(), 1) << "no normal to agree on";
    // The collapsed columns are skipped as poles, and the rows are one and the same circle,
    // whose centres give no axis line.
    EXPECT_EQ(h.IsRevolution(), 1);
    EXPECT_EQ(h.IsExtrusion(), 1);
    EXPECT_EQ(h.IsSpherical(), 1);
    EXPECT_EQ(h.IsDevelopable(), 1) << "no Gaussian curvature at all";
    int classU = -9, classV = -9, combined = -9;
    ASSERT_EQ(h.GetCurvatureClasses(&classU, &classV, &combined), 0);
    EXPECT_EQ(classU, -1);
    EXPECT_EQ(classV, 1);
    EXPECT_EQ(combined, -1);
}

}  // namespace sr_analyser_tests
