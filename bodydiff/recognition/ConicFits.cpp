#include "bodydiff/recognition/ConicFits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/mil_tolerance.h"
#include "MIL/mil_transform.h"
#include "bodydiff/recognition/FittingNumerics.h"
#include "bodydiff/recognition/RecognitionTolerance.h"

namespace {

// The largest semi-axis, and the farthest vertex from the points, a fit hands out.
constexpr double kConicSizeLimit = 1000000.0;

bool FiniteVector(const mil_vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool FinitePoint(const mil_position& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// a x + b y + c = 0 in the horizontal plane of the turned points.
struct ConicSide {
    double a = 0.0, b = 0.0, c = 0.0;
    double At(const mil_position& p) const { return a * p.x + b * p.y + c; }
};

ConicSide SideThrough(const mil_position& p, const mil_position& q)
{
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    ConicSide s;
    if (std::fabs(dx) > mil_linear_tolerance) {
        s.b = 1.0;
        s.a = -dy / dx;
    } else {
        s.a = 1.0;
        s.b = dy == 0.0 ? 0.0 : -dx / dy;
    }
    s.c = -(s.a * p.x + s.b * p.y);
    return s;
}

// S x^2 + 2Q x y + R y^2 + 2V x + 2U y + K = 0.
struct Conic {
    double S = 0.0, Q = 0.0, R = 0.0, V = 0.0, U = 0.0, K = 0.0;

    double At(double x, double y) const
    {
        return R * y * y + S * x * x + K + 2.0 * Q * x * y + 2.0 * V * x + 2.0 * U * y;
    }
    void Negate()
    {
        S = -S, Q = -Q, R = -R, V = -V, U = -U, K = -K;
    }
};

// mu (l2 l4) - (l1 l3), expanded.
Conic Pencil(const ConicSide& l1, const ConicSide& l2, const ConicSide& l3, const ConicSide& l4, double mu)
{
    Conic k;
    k.S = mu * l2.a * l4.a - l1.a * l3.a;
    k.Q = (mu * (l2.a * l4.b + l4.a * l2.b) - (l1.a * l3.b + l3.a * l1.b)) / 2.0;
    k.R = mu * l2.b * l4.b - l1.b * l3.b;
    k.V = (mu * (l2.a * l4.c + l4.a * l2.c) - (l1.a * l3.c + l3.a * l1.c)) / 2.0;
    k.U = (mu * (l2.b * l4.c + l4.b * l2.c) - (l1.b * l3.c + l3.b * l1.c)) / 2.0;
    k.K = mu * l2.c * l4.c - l1.c * l3.c;
    return k;
}

bool FarFromChosen(const mil_position* points, const int* chosen, int count, int i)
{
    for (int k = 0; k < count; ++k)
        if (!(distance(points[i], points[chosen[k]]) > mil_linear_tolerance))
            return false;
    return true;
}

// Indices of the five defining points: the first, then those near a third, a half, two thirds
// and the end of the set, each apart from every one chosen before it.
bool ChooseDefiningPoints(const mil_position* points, int n, int chosen[5])
{
    chosen[0] = 0;
    int i = n / 3;
    if (!FarFromChosen(points, chosen, 1, i)) {
        for (i = 1; i < n && !FarFromChosen(points, chosen, 1, i); ++i) {
        }
        if (i >= n)
            return false;
    }
    chosen[1] = i;
    const int preferred[3] = {n / 2, 2 * n / 3, n - 1};
    for (int k = 2; k < 5; ++k) {
        i = preferred[k - 2];
        if (!FarFromChosen(points, chosen, k, i)) {
            for (i = chosen[k - 1] + 1; i < n && !FarFromChosen(points, chosen, k, i); ++i) {
            }
            if (i >= n)
                return false;
        }
        chosen[k] = i;
    }
    return true;
}

enum class ConicShape { Ellipse, Parabola };

// The points turned so that their plane is horizontal (z = z0), the plane's normal, the turn,
// and the conic through the five defining points.
struct ConicSetup {
    std::vector<mil_position> turned;
    mil_vector normal;
    mil_transform turn;
    mil_transform back;
    double z0 = 0.0;
    Conic conic;

    bool Build(const mil_position* points, int n, ConicShape shape)
    {
        if (!points || n <= 5)
            return false;
        mil_position root;
        mil_vector planeNormal;
        if (!FitPlaneToPoints(points, n, root, planeNormal))
            return false;
        int chosen[5];
        if (!ChooseDefiningPoints(points, n, chosen))
            return false;
        mil_position q[5];
        for (int k = 0; k < 5; ++k) q[k] = points[chosen[k]];
        normal = shape == ConicShape::Ellipse ? normalise(cross(q[1] - q[0], q[3] - q[1]))
                                              : normalise(cross(q[1] - q[0], q[2] - q[1]));
        // Three collinear defining points give no plane to turn.
        if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 0.0)
            return false;
        const mil_vector axis = cross(normal, mil_z_axis);
        const double x = len(axis);
        double angle = x >= 1.0 ? mil_pi / 2.0 : std::asin(x);
        if (!(dot_clamped(normal, mil_z_axis) > 0.0))
            angle = -angle;
        turn = mil_transform::rotation(angle, axis);
        back = inverse(&turn);
        turned.assign(points, points + n);
        for (mil_position& p : turned) transform_in_place(p, &turn);
        for (mil_position& p : q) transform_in_place(p, &turn);
        z0 = q[0].z;

        // The quadrilateral's sides and the fifth point.
        ConicSide l1, l2, l3, l4;
        mil_position f;
        if (shape == ConicShape::Ellipse) {
            l1 = SideThrough(q[0], q[1]);
            l2 = SideThrough(q[1], q[3]);
            l3 = SideThrough(q[3], q[4]);
            l4 = SideThrough(q[4], q[0]);
            f = q[2];
        } else {
            l1 = SideThrough(q[0], q[1]);
            l2 = SideThrough(q[1], q[2]);
            l3 = SideThrough(q[2], q[4]);
            l4 = SideThrough(q[4], q[0]);
            f = q[3];
        }
        const double pf = l1.At(f) * l3.At(f);
        const double qf = l2.At(f) * l4.At(f);
        if (std::fabs(qf) > std::fabs(pf) / mil_linear_tolerance)
            return false;
        const double mu = qf == 0.0 ? 0.0 : pf / qf;
        conic = Pencil(l1, l2, l3, l4, mu);
        return true;
    }

    mil_position Back(double x, double y) const { return apply_to_position(mil_position(x, y, z0), &back); }
};

}  // namespace

bool FitEllipseToPoints(const mil_position* points, int n, mil_position& centre, mil_vector& semiAxis,
                        mil_vector& normal, double& ratio)
{
    ConicSetup setup;
    if (!setup.Build(points, n, ConicShape::Ellipse))
        return false;
    Conic k = setup.conic;
    if (k.Q * k.Q > k.R * k.S - mil_linear_tolerance)
        return false;

    // Principal axes: turned by theta, the conic is Y X^2 + Z Y'^2 + 2 aw X + 2 ay Y' + K. Equal
    // x^2 and y^2 terms with an xy term put the axes on the diagonals.
    double theta = 0.0;
    if (k.S != k.R)
        theta = std::atan(2.0 * k.Q / (k.S - k.R)) / 2.0;
    else if (k.Q != 0.0)
        theta = k.Q > 0.0 ? mil_pi / 4.0 : -mil_pi / 4.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double Y = c * c * k.S + 2.0 * k.Q * c * s + s * s * k.R;
    const double Z = c * c * k.R - 2.0 * k.Q * c * s + s * s * k.S;
    const double aw = s * k.U + c * k.V;
    const double ay = c * k.U - s * k.V;
    if (Y == 0.0 || Z == 0.0)
        return false;
    const double px = -aw / Y;
    const double py = -ay / Z;
    const mil_position fittedCentre = setup.Back(c * px - s * py, s * px + c * py);
    const double h = ay * ay / Z + aw * aw / Y - k.K;
    const double a2 = h / Y;
    const double b2 = h / Z;
    if (!(a2 > 0.0) || !(b2 > 0.0))
        return false;
    const double fittedRatio = std::sqrt(b2) / std::sqrt(a2);
    const mil_vector fittedAxis =
        apply_to_vector(std::sqrt(a2) * normalise(mil_vector(1.0, std::tan(theta), 0.0)), &setup.back);
    if (!(len(fittedAxis) <= kConicSizeLimit))
        return false;
    if (!FinitePoint(fittedCentre) || !FiniteVector(fittedAxis) || !std::isfinite(fittedRatio))
        return false;

    const double largest = std::max({std::fabs(k.S), std::fabs(k.R), std::fabs(k.K), std::fabs(k.Q),
                                     std::fabs(k.V), std::fabs(k.U)});
    if (largest != 0.0) {
        k.S /= largest, k.R /= largest, k.K /= largest;
        k.Q /= largest, k.V /= largest, k.U /= largest;
    }
    const bool relative = RecognitionToleranceRelative();
    const double bound = (0.001 * std::sqrt(b2)) * (0.001 * std::sqrt(b2));
    for (const mil_position& p : setup.turned) {
        if (!WithinTolerance(p.z - setup.z0))
            return false;
        const double r = std::fabs(k.At(p.x, p.y));
        if (relative ? !(r <= bound) : !WithinTolerance(r))
            return false;
    }
    centre = fittedCentre;
    semiAxis = fittedAxis;
    normal = setup.normal;
    ratio = fittedRatio;
    return true;
}

bool FitParabolaToPoints(const mil_position* points, int n, mil_position& axisPoint, mil_position& vertex,
                         mil_vector& normal)
{
    ConicSetup setup;
    if (!setup.Build(points, n, ConicShape::Parabola))
        return false;
    Conic k = setup.conic;
    const double t = RecognitionTolerance();
    if (std::fabs(k.S) < t)
        k.S = 0.0;
    if (std::fabs(k.R) < t)
        k.R = 0.0;
    if (std::fabs(k.Q) < t)
        k.Q = 0.0;
    if ((k.S == 0.0 && k.R < 0.0) || (k.S < 0.0 && k.R == 0.0))
        k.Negate();
    if (!(std::fabs(k.Q * k.Q - k.R * k.S) < 1e-6))
        return false;
    if (k.S < 0.0 && k.R < 0.0)
        k.Negate();
    if ((k.S < 0.0 && k.R > 0.0) || (k.S > 0.0 && k.R < 0.0))
        return false;

    // The quadratic part is (e x + g y)^2, g taking the sign of the xy term; the axis runs
    // across (e, g) through the points where e x + g y = -j / h.
    const double e = std::sqrt(k.S);
    const double g = k.Q < 0.0 ? -std::sqrt(k.R) : std::sqrt(k.R);
    const double h = k.S + k.R;
    const double v = 2.0 * k.U * e - 2.0 * g * k.V;
    // No quadratic part, or two parallel lines: no parabola.
    if (h == 0.0 || v == 0.0)
        return false;
    const double j = g * k.U + e * k.V;
    const double kk = -(j * j / (h * h) + k.K);
    const double vx = (-(j / h) * 2.0 * k.U - kk * g) / v;
    const double vy = (kk * e + (j / h) * 2.0 * k.V) / v;
    const double angle = g == 0.0 ? mil_pi / 2.0 : std::atan(-e / g);
    const double step = (e * k.U - g * k.V) / (2.0 * h * h);
    const mil_position fittedVertex = setup.Back(vx, vy);
    const mil_position fittedAxisPoint = setup.Back(vx + step * std::cos(angle), vy + step * std::sin(angle));
    // Two parallel lines leave v at 0 only up to rounding: their vertex runs off to a distance
    // no parabola of the fits has.
    if (!FinitePoint(fittedVertex) || !FinitePoint(fittedAxisPoint) ||
        !(distance(fittedVertex, points[0]) <= kConicSizeLimit))
        return false;
    for (const mil_position& p : setup.turned)
        if (!WithinTolerance(p.z - setup.z0) || !WithinTolerance(k.At(p.x, p.y)))
            return false;
    axisPoint = fittedAxisPoint;
    vertex = fittedVertex;
    normal = setup.normal;
    return true;
}
