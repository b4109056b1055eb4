// The ellipse and parabola fits called directly on points of OCCT ellipses and parabolas in
// planes facing +z, -z and tilted: centre, semi-axes, vertex and axis against the construction,
// noise off the plane, too few points, and point sets that are no ellipse or parabola.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Parabola.hxx>
#include <gp_Ax2.hxx>

#include "bodydiff/recognition/ConicFits.h"
#include "bodydiff/recognition/tests/RecognitionChecks.h"
#include "bodydiff/recognition/tests/RecognitionState.h"

namespace {

using namespace halvory::test;

// n points at equal parameter steps over [t0, t1].
std::vector<mil_position> CurvePoints(const Handle(Geom_Curve)& curve, double t0, double t1, int n = 20)
{
    std::vector<mil_position> points;
    for (int i = 0; i < n; ++i) points.push_back(Pos(curve->Value(n == 1 ? t0 : t0 + (t1 - t0) * i / (n - 1))));
    return points;
}

// The frames the conics lie in: facing +z, facing -z and tilted, each with its x direction
// turned about the normal so that the conic's axes take every slant in the plane.
std::vector<gp_Ax2> ConicFrames()
{
    const gp_Ax2 bases[] = {gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)),
                            gp_Ax2(gp_Pnt(-2, 0.5, 1), gp_Dir(0, 0, -1), gp_Dir(1, 1, 0)),
                            gp_Ax2(gp_Pnt(1, -2, 3), gp_Dir(1, 1, 2), gp_Dir(1, -1, 0))};
    std::vector<gp_Ax2> frames;
    for (const gp_Ax2& base : bases)
        for (double degrees : {0.0, 35.0, 100.0, 200.0}) frames.push_back(base.Rotated(base.Axis(), degrees * kPi / 180));
    return frames;
}

double Parallelism(const mil_vector& a, const gp_Dir& b) { return len(cross(normalise(a), Vec(b))); }

bool SamePoints(const std::vector<mil_position>& a, const std::vector<mil_position>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
    return a.size() == b.size();
}

struct EllipseFit {
    bool ok = false;
    mil_position centre;
    mil_vector semiAxis, normal;
    double ratio = -1;

    explicit EllipseFit(const std::vector<mil_position>& points)
    {
        const std::vector<mil_position> before = points;
        ok = FitEllipseToPoints(points.data(), static_cast<int>(points.size()), centre, semiAxis, normal, ratio);
        // The fit works on its own copy.
        EXPECT_TRUE(SamePoints(points, before));
    }
};

struct ParabolaFit {
    bool ok = false;
    mil_position axisPoint, vertex;
    mil_vector normal;

    explicit ParabolaFit(const std::vector<mil_position>& points)
    {
        const std::vector<mil_position> before = points;
        ok = FitParabolaToPoints(points.data(), static_cast<int>(points.size()), axisPoint, vertex, normal);
        EXPECT_TRUE(SamePoints(points, before));
    }
};

class ConicFitTest : public RecognitionStateTest {};

// Among the frames, an ellipse whose axes lie on the diagonals of the turned plane has equal
// x^2 and y^2 terms: its axes are read from the xy term alone.
TEST_F(ConicFitTest, EllipsesGiveTheirCentreAndSemiAxes)
{
    const double major = 5.0;
    for (double ratio : {1.0, 0.5, 0.01}) {
        for (const gp_Ax2& frame : ConicFrames()) {
            const Handle(Geom_Curve) curve = ratio == 1.0 ? Handle(Geom_Curve)(new Geom_Circle(frame, major))
                                                          : Handle(Geom_Curve)(new Geom_Ellipse(frame, major, major * ratio));
            // An open arc and the whole closed curve, whose last sample repeats the first.
            for (double end : {5.5, 2 * kPi}) {
                SCOPED_TRACE("ratio " + std::to_string(ratio) + " end " + std::to_string(end) + " normal " +
                             std::to_string(frame.Direction().Z()) + " x " + std::to_string(frame.XDirection().X()));
                const EllipseFit fit(CurvePoints(curve, 0.2, end));
                ASSERT_TRUE(fit.ok);
                const double tol = 1e-9 * major / ratio;
                EXPECT_LT(distance(fit.centre, Pos(frame.Location())), tol);
                EXPECT_LT(Parallelism(fit.normal, frame.Direction()), 1e-9 / ratio);
                EXPECT_NEAR(len(fit.normal), 1.0, 1e-12);
                // semiAxis may be either semi-axis; ratio is the other over it.
                const double a = len(fit.semiAxis), b = a * fit.ratio;
                const bool alongMajor = std::fabs(a - major) < std::fabs(a - major * ratio);
                EXPECT_NEAR(alongMajor ? a : b, major, tol);
                EXPECT_NEAR(alongMajor ? b : a, major * ratio, tol);
                if (ratio != 1.0) {
                    EXPECT_LT(Parallelism(fit.semiAxis, alongMajor ? frame.XDirection() : frame.YDirection()),
                              1e-8 / ratio);
                }
            }
        }
    }
}

TEST_F(ConicFitTest, ParabolasGiveTheirVertexAndAxis)
{
    for (const gp_Ax2& frame : ConicFrames()) {
        const Handle(Geom_Curve) curve = new Geom_Parabola(frame, 1.5);
        // The vertex away from the middle sample and at one end.
        for (const auto& [t0, t1] : {std::pair{-1.0, 4.0}, std::pair{-3.0, 3.0}, std::pair{0.0, 5.0}}) {
            SCOPED_TRACE(std::to_string(t0) + " normal " + std::to_string(frame.Direction().Z()) + " x " +
                         std::to_string(frame.XDirection().X()));
            const ParabolaFit fit(CurvePoints(curve, t0, t1));
            ASSERT_TRUE(fit.ok);
            EXPECT_LT(distance(fit.vertex, Pos(frame.Location())), 1e-9);
            EXPECT_GT(distance(fit.axisPoint, fit.vertex), 1e-6);
            EXPECT_LT(Parallelism(fit.axisPoint - fit.vertex, frame.XDirection()), 1e-9);
            EXPECT_LT(Parallelism(fit.normal, frame.Direction()), 1e-9);
        }
    }
}

// Noise along the normal on every point but the five that define the conic: half the
// tolerance passes, twice the tolerance does not.
TEST_F(ConicFitTest, NoiseOffThePlane)
{
    const gp_Ax2 frame(gp_Pnt(1, -2, 3), gp_Dir(1, 1, 2), gp_Dir(1, -1, 0));
    const mil_vector n = Vec(frame.Direction());
    const Handle(Geom_Curve) ellipse = new Geom_Ellipse(frame, 100.0, 50.0);
    const Handle(Geom_Curve) parabola = new Geom_Parabola(frame, 20.0);
    for (double scale : {0.5, 2.0}) {
        const double amount = scale * RecognitionTolerance();
        auto noisy = [&](std::vector<mil_position> points) {
            for (int i = 0; i < 20; ++i)
                if (i != 0 && i != 6 && i != 10 && i != 13 && i != 19) points[i] += (i % 2 ? amount : -amount) * n;
            return points;
        };
        EXPECT_EQ(EllipseFit(noisy(CurvePoints(ellipse, 0.2, 5.5))).ok, scale < 1) << scale;
        EXPECT_EQ(ParabolaFit(noisy(CurvePoints(parabola, -60, 80))).ok, scale < 1) << scale;
    }
}

TEST_F(ConicFitTest, TooFewPointsOrTooFewSeparatedPoints)
{
    const gp_Ax2 frame(gp_Pnt(1, -2, 3), gp_Dir(1, 1, 2), gp_Dir(1, -1, 0));
    const Handle(Geom_Curve) ellipse = new Geom_Ellipse(frame, 5.0, 2.0);
    const Handle(Geom_Curve) parabola = new Geom_Parabola(frame, 1.5);
    for (int n : {0, 1, 5}) {
        EXPECT_FALSE(EllipseFit(CurvePoints(ellipse, 0.2, 5.5, n)).ok) << n;
        EXPECT_FALSE(ParabolaFit(CurvePoints(parabola, -3, 3, n)).ok) << n;
    }
    EXPECT_TRUE(EllipseFit(CurvePoints(ellipse, 0.2, 5.5, 6)).ok);
    EXPECT_TRUE(ParabolaFit(CurvePoints(parabola, -3, 3, 6)).ok);
    // Twenty points on four places of the curve.
    for (const Handle(Geom_Curve)& curve : {ellipse, parabola}) {
        const std::vector<mil_position> four = CurvePoints(curve, 0.2, 2.5, 4);
        std::vector<mil_position> points;
        for (int i = 0; i < 20; ++i) points.push_back(four[static_cast<size_t>(i % 4)]);
        EXPECT_FALSE(EllipseFit(points).ok);
        EXPECT_FALSE(ParabolaFit(points).ok);
    }
    const mil_position* none = nullptr;
    mil_position c, v;
    mil_vector a, nrm;
    double r = 0;
    EXPECT_FALSE(FitEllipseToPoints(none, 20, c, a, nrm, r));
    EXPECT_FALSE(FitParabolaToPoints(none, 20, c, v, nrm));
}

TEST_F(ConicFitTest, OtherPointSetsAreNeither)
{
    const gp_Ax2 frame(gp_Pnt(1, -2, 3), gp_Dir(1, 1, 2), gp_Dir(1, -1, 0));
    // A parabola is no ellipse, an ellipse no parabola, and a circle with one point moved out
    // by a hundredth of its radius is neither.
    EXPECT_FALSE(EllipseFit(CurvePoints(new Geom_Parabola(frame, 1.5), -3, 3)).ok);
    EXPECT_FALSE(ParabolaFit(CurvePoints(new Geom_Ellipse(frame, 5.0, 2.0), 0.2, 5.5)).ok);
    std::vector<mil_position> dented = CurvePoints(new Geom_Circle(frame, 5.0), 0.2, 5.5);
    dented[8] += 0.01 * (dented[8] - Pos(frame.Location()));
    EXPECT_FALSE(EllipseFit(dented).ok);
    // Points leaving the plane.
    std::vector<mil_position> bent = CurvePoints(new Geom_Ellipse(frame, 5.0, 2.0), 0.2, 5.5);
    bent[15] += 0.05 * Vec(frame.Direction());
    EXPECT_FALSE(EllipseFit(bent).ok);
}

// Sets on which the parabola's formulas would divide by zero: two parallel lines (the conic
// through the five points is the pair, and every point lies on it) and a parabola so flat that
// its quadratic terms fall below the tolerance. Neither yields a parabola.
TEST_F(ConicFitTest, DegenerateParabolasAreRefused)
{
    std::vector<mil_position> lines;
    for (int i = 0; i < 20; ++i) lines.emplace_back(i, (i < 6 || (i >= 11 && i < 17)) ? -1.0 : 1.0, 0.0);
    EXPECT_FALSE(ParabolaFit(lines).ok);
    std::vector<mil_position> flat;
    for (int i = 0; i < 20; ++i) {
        const double x = -1.0 + 2.0 * i / 19;
        flat.emplace_back(x, 1e-4 * x * x, 0.0);
    }
    EXPECT_FALSE(ParabolaFit(flat).ok);
}

}  // namespace
