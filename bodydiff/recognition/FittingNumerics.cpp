/*
 * Fits planes, lines and circles to point arrays, samples and thins out such arrays, and solves
 * determinants and quadratic and cubic equations. Each fit builds a candidate from a few chosen
 * points, then holds every point to it and writes its outputs only once all have passed. The
 * circle fit and its averaging refinement share one bisector construction. Both cubic solvers go
 * through a depressed form and, like the two quadratic ones, differ in how they treat a
 * discriminant near zero. Functions that allocate an array hand it over to the caller.
 */
#include "bodydiff/recognition/FittingNumerics.h"

#include <cmath>
#include <new>
#include <vector>

#include "MIL/mil_tolerance.h"
#include "bodydiff/recognition/RecognitionSampling.h"
#include "bodydiff/recognition/RecognitionTolerance.h"

namespace {

bool IsZeroVector(const mil_vector& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }

bool Finite(const mil_vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const mil_position& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Index of the point (from the second on) farthest from the reference by measure; among points
// within the margin of each other the earlier one wins.
template <class Measure>
int FarthestPoint(const mil_position* points, int n, double margin, Measure&& measure)
{
    // Starting below zero lets the second point be chosen even at distance 0. With a margin of 0.1
    // and distances 5.0, 5.05 and 5.2, the first is taken, 5.05 does not beat 5.1, and 5.2 does.
    double best = -1.0;
    int chosen = 0;
    for (int i = 1; i < n; ++i) {
        const double d = measure(points[i]);
        if (d > best + margin) {
            best = d;
            chosen = i;
        }
    }
    return chosen;
}

// Centre of the circle through a, b and c from the bisectors of ab and bc in the plane of the
// normal; false when the bisectors run parallel.
bool BisectorCentre(const mil_position& a, const mil_position& b, const mil_position& c, const mil_vector& u1,
                    const mil_vector& u2, const mil_vector& normal, mil_position& centre)
{
    const mil_position m1 = a + (b - a) / 2.0;
    const mil_position m2 = b + (c - b) / 2.0;
    const mil_vector b1 = normalise(cross(u1, normal));
    const mil_vector b2 = normalise(cross(u2, normal));
    const mil_vector w = cross(b1, b2);
    if (len(w) < mil_zero_tolerance)
        return false;
    // Solves m1 + t * b1 = m2 + s * b2 for s by crossing both sides with b1. For a (0,0), b (2,0)
    // and c (2,2) with the normal along z, m2 is (2,1), b2 is (1,0) and s is -1, so the centre is
    // (1,1).
    centre = m2 + (dot(cross(b1, m1 - m2), w) / dot(w, w)) * b2;
    return true;
}

}  // namespace

// Takes away the part of p - r that runs along d, which leaves the perpendicular offset. d must
// have unit length, or the part removed has the wrong size.
double PointLineDistance(const mil_position& p, const mil_position& r, const mil_vector& d)
{
    mil_vector v = p - r;
    v = v - dot(v, d) * d;
    return len(v);
}

// Spans the plane by the first point, the point farthest from it and the point farthest from the
// line through those two, which keeps the normal steady against small errors in the points.
bool FitPlaneToPoints(const mil_position* points, int n, mil_position& root, mil_vector& normal)
{
    if (!points || n <= 2)
        return false;
    const mil_position& r = points[0];
    const int s = FarthestPoint(points, n, mil_linear_tolerance, [&](const mil_position& p) { return len(p - r); });
    const mil_vector u = normalise(points[s] - r);
    const int t = FarthestPoint(points, n, mil_linear_tolerance,
                                [&](const mil_position& p) { return PointLineDistance(p, r, u); });
    const mil_vector fitted = normalise(cross(u, normalise(points[t] - r)));
    // Coincident or collinear points span no plane: every test against a zero normal would pass.
    if (IsZeroVector(fitted) || !Finite(fitted))
        return false;
    // The dot product is the sine of the angle by which a point, seen from the root, leaves the
    // plane. The test is therefore angular: 0.01 off at a distance of 10 counts as 0.001.
    for (int i = 0; i < n; ++i)
        if (!WithinFineTolerance(std::fabs(dot_clamped(fitted, normalise(points[i] - r)))))
            return false;
    root = r;
    normal = fitted;
    return true;
}

bool FitLineToPoints(const mil_position* points, int n, mil_position& root, mil_vector& direction)
{
    if (!points || n <= 1)
        return false;
    mil_position a = points[0];
    mil_position b;
    // For a closed run the last point falls on the first, so the first point that is clearly apart
    // takes its place. If there is none, all points coincide and no line exists.
    if (len(points[n - 1] - a) > mil_linear_tolerance) {
        b = points[n - 1];
    } else {
        int found = -1;
        for (int i = 1; i < n && found < 0; ++i)
            if (len(points[i] - a) > mil_linear_tolerance)
                found = i;
        if (found < 0)
            return false;
        b = points[found];
    }
    // With more than three points the line is drawn through those at one and two thirds, so stray
    // end points do not set its direction: 9 points use indices 3 and 6.
    if (n > 3) {
        a = points[n / 3];
        b = points[2 * n / 3];
    }
    const mil_vector d = normalise(b - a);
    // The redefining points can coincide; a line needs a direction.
    if (IsZeroVector(d) || !Finite(d) || !Finite(a))
        return false;
    for (int i = 0; i < n; ++i)
        if (!WithinFineTolerance(len(cross(d, normalise(points[i] - a)))))
            return false;
    root = a;
    direction = d;
    return true;
}

// Builds the circle from the first point, the one farthest from it and the one farthest from the
// line through both. The radial output runs from the centre to the first point, so its length is
// the radius.
bool FitCircleToPoints(const mil_position* points, int n, mil_position& centre, mil_vector& radial,
                       mil_vector& normal)
{
    if (!points || n <= 2)
        return false;
    const mil_position& r = points[0];
    const mil_position& s = points[FarthestPoint(points, n, 1e-8, [&](const mil_position& p) { return len(p - r); })];
    const mil_vector rs = normalise(s - r);
    const mil_position& b =
        points[FarthestPoint(points, n, 1e-8, [&](const mil_position& p) { return PointLineDistance(p, r, rs); })];
    const mil_vector e = normalise(s - r);
    const mil_vector g = normalise(b - s);
    if (len(cross(e, g)) < mil_zero_tolerance)
        return false;
    const mil_vector axis = normalise(cross(e, g));
    mil_position c;
    if (!BisectorCentre(r, s, b, e, g, axis, c))
        return false;
    const mil_vector rad = r - c;
    const double radius = len(rad);
    // Nearly straight points give a huge radius and are refused here. The negated comparison also
    // refuses a radius that is NaN.
    if (!(radius <= 1000000.0) || !Finite(c))
        return false;
    for (int i = 0; i < n; ++i) {
        if (!WithinRelative(len(points[i] - c), radius))
            return false;
        if (!WithinFineTolerance(dot_clamped(normalise(points[i] - c), normalise(axis))))
            return false;
    }
    centre = c;
    radial = rad;
    normal = normalise(axis);
    return true;
}

// The first line runs through p along d1, the second through q along d2. For skew lines the result
// is the point of the second closest to the first: p at the origin with d1 along x, and q (3,-2,5)
// with d2 along y, give (3,0,5). Parallel lines return false and leave out untouched.
bool NearestPointOnSecondLine(const mil_position& p, const mil_position& q, const mil_vector& d1,
                              const mil_vector& d2, mil_position& out)
{
    const mil_vector n = cross(d1, d2);
    if (len(n) < mil_zero_tolerance)
        return false;
    const mil_position x = q + (dot(cross(d1, p - q), n) / dot(n, n)) * d2;
    if (!Finite(x))
        return false;
    out = x;
    return true;
}

// The outputs also serve as the fallback: if a triple has no centre, or the averages are not
// finite, the caller's values remain. The points should run one way round the circle, since
// triples turning in opposite senses have normals that cancel in the sum.
void RefineCircleFromTriples(const mil_position* points, int n, mil_position& centre, mil_vector& radial,
                             mil_vector& normal)
{
    const int m = points ? n / 3 : 0;
    // Without a triple there is nothing to average.
    if (m <= 0)
        return;
    mil_vector normalSum;
    mil_vector centreSum;
    // The members of a triple lie a third of the array apart, for a well-spread circle. With 10
    // points m is 3, the triples are (0,3,6), (1,4,7) and (2,5,8), and point 9 is not used.
    for (int i = 0; i < m; ++i) {
        const mil_position& a = points[i];
        const mil_position& b = points[i + m];
        const mil_position& c = points[i + 2 * m];
        const mil_vector u1 = normalise(b - a);
        const mil_vector u2 = normalise(c - b);
        const mil_vector ni = normalise(cross(u1, u2));
        mil_position ci;
        if (!BisectorCentre(a, b, c, u1, u2, ni, ci))
            return;
        normalSum += ni;
        centreSum += ci - mil_position();
    }
    const mil_vector nn = normalise(normalSum);
    const mil_position cc = mil_position() + centreSum / static_cast<double>(m);
    const mil_vector toFirst = points[0] - cc;
    const double radius = len(toFirst);
    // The double cross product keeps the part of toFirst that is perpendicular to the averaged
    // normal. Scaling it to the radius makes the radial vector lie exactly in the circle's plane.
    const mil_vector rr = radius * normalise(cross(cross(nn, toFirst), nn));
    if (!Finite(nn) || !Finite(cc) || !Finite(rr))
        return;
    centre = cc;
    radial = rr;
    normal = nn;
}

// Shifts each sample along its surface normal by lambda, a negative value going to the other side.
// The caller owns points and must delete[] it even after false, when a failed sample has ended the
// walk and count tells how many were stored. kOffsetGridCapacity has to cover every sample the
// walk visits.
bool SampleOffsetGrid(const MILSurface& surface, const mil_par_box& box, double lambda, mil_position*& points,
                      int& count)
{
    count = 0;
    points = new (std::nothrow) mil_position[kOffsetGridCapacity]();
    if (!points)
        return false;
    mil_position* out = points;
    return WalkRecognitionGrid(box, [&](int, int, double u, double v) {
        mil_position p;
        mil_unit_vector nrm;
        if (!EvalRecognitionSample(surface, u, v, p, nrm))
            return false;
        out[count++] = p + lambda * nrm;
        return true;
    });
}

// Needs at least two points; below that it returns false with out null. On success the caller owns
// out and must delete[] it.
bool RemoveDuplicatePoints(const mil_position* points, int n, double tol, mil_position*& out, int& count)
{
    count = 0;
    out = nullptr;
    if (!points || n <= 1)
        return false;
    out = new (std::nothrow) mil_position[static_cast<size_t>(n)];
    if (!out)
        return false;
    std::vector<bool> marked(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        if (marked[static_cast<size_t>(i)])
            continue;
        // Only kept points mark others, so closeness does not chain. On a line with tol 1, the
        // points 0, 0.8 and 1.6 leave 0 and 1.6, because 0.8 was already dropped and marks
        // nothing.
        out[count++] = points[i];
        for (int j = i + 1; j < n; ++j)
            if (distance(points[i], points[j]) <= tol)
                marked[static_cast<size_t>(j)] = true;
    }
    return true;
}

bool RemoveConsecutiveDuplicates(const mil_position* points, int n, double tol, mil_position*& out, int& count)
{
    count = 0;
    out = nullptr;
    if (!points || n <= 1)
        return false;
    out = new (std::nothrow) mil_position[static_cast<size_t>(n)];
    if (!out)
        return false;
    out[count++] = points[0];
    // Each point is compared with its predecessor in the input, not with the last one kept, so a
    // slow drift collapses: 0, 0.6 and 1.2 with tol 1 leave only 0.
    for (int i = 1; i < n; ++i)
        if (distance(points[i], points[i - 1]) > tol)
            out[count++] = points[i];
    if (distance(points[n - 1], points[0]) < tol)
        --count;
    return true;
}

double Det2(double a, double b, double c, double d) { return a * d - b * c; }

// The nine values are read row by row, and the determinant is expanded along the first row.
double Det3(const double m[9])
{
    return m[0] * Det2(m[4], m[5], m[7], m[8]) - m[1] * Det2(m[3], m[5], m[6], m[8]) +
           m[2] * Det2(m[3], m[4], m[6], m[7]);
}

// Eliminates below the diagonal on a copy, so the caller's rows stay unchanged, and multiplies the
// diagonal. Rows (0,2) and (3,4) are swapped once, the product is 6 and the result -6. A null row
// gives 0, and the empty matrix gives 1.
double DeterminantN(const double* const* rows, int n)
{
    if (!rows || n < 0)
        return 0.0;
    if (n == 0)
        return 1.0;
    std::vector<std::vector<double>> a(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (!rows[i])
            return 0.0;
        a[static_cast<size_t>(i)].assign(rows[i], rows[i] + n);
    }
    int swaps = 0;
    for (int j = 0; j + 1 < n; ++j) {
        if (a[j][j] == 0.0) {
            for (int k = j; k < n; ++k)
                if (a[k][j] != 0.0) {
                    std::swap(a[k], a[j]);
                    break;
                }
            // Counted even when the column held no other pivot. That does no harm, as the zero
            // then stays on the diagonal and makes the whole product zero.
            ++swaps;
        }
        if (a[j][j] == 0.0)
            continue;
        for (int k = j + 1; k < n; ++k) {
            if (a[k][j] == 0.0)
                continue;
            const double f = -a[k][j] / a[j][j];
            for (int c = j; c < n; ++c) a[k][c] += f * a[j][c];
            a[k][j] = 0.0;
        }
    }
    double det = 1.0;
    for (int i = 0; i < n; ++i) det *= a[i][i];
    return (swaps % 2) ? -det : det;
}

namespace {

// Keeps the finite roots, in order.
int KeepFinite(double* roots, int count)
{
    // Compacts in place, which works because kept never runs ahead of i.
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (std::isfinite(roots[i]))
            roots[kept++] = roots[i];
    return kept;
}

}  // namespace

// Solves c0 + c1 x + c2 x^2 = 0, the larger root first: 2, -3, 1 give a = -1.5 and b = 0.25, hence
// 2 and 1. A zero c2 makes a infinite or NaN and returns 0, so linear equations are not solved
// here. roots needs room for two.
int SolveQuadratic(double c0, double c1, double c2, double* roots)
{
    const double a = c1 / (2.0 * c2);
    const double b = a * a - c0 / c2;
    if (!std::isfinite(a) || !std::isfinite(b))
        return 0;
    // A discriminant of exactly zero is the double root, as are the slightly negative ones.
    if (-0.001 < b && b <= 0.0) {
        roots[0] = -a;
        return 1;
    }
    if (b > 0.0) {
        roots[0] = std::sqrt(b) - a;
        roots[1] = -std::sqrt(b) - a;
        return 2;
    }
    return 0;
}

// Here the double root is a narrow band on both sides of zero. b = 5e-7 gives one root where
// SolveQuadratic gives two, and b = -0.0005 gives none where that one still gives one.
int SolveQuadraticStrict(double c0, double c1, double c2, double* roots)
{
    const double a = c1 / (2.0 * c2);
    const double b = a * a - c0 / c2;
    if (!std::isfinite(a) || !std::isfinite(b))
        return 0;
    if (std::fabs(b) < 1e-6) {
        roots[0] = -a;
        return 1;
    }
    if (b < 0.0)
        return 0;
    roots[0] = std::sqrt(b) - a;
    roots[1] = -std::sqrt(b) - a;
    return 2;
}

// std::pow yields NaN for a negative base with a fractional exponent, so the sign is taken out
// first and put back.
double CubeRoot(double x)
{
    if (x > 0.0)
        return std::pow(x, 1.0 / 3.0);
    if (x < 0.0)
        return -std::pow(-x, 1.0 / 3.0);
    return 0.0;
}

namespace {

// Holds t^3 + 3pt + 2q = 0 with t = x + shift, e being p cubed and d = q^2 + p^3. A negative d
// means three real roots, a positive one a single real root.
struct DepressedCubic {
    double shift, q, p, e, d;
};

// For x^3 - 6x^2 + 11x - 6 the shift is -2, q is 0, p is -1/3 and d is -1/27, so there are three
// real roots.
DepressedCubic Depress(double c0, double c1, double c2, double c3)
{
    const double a2 = c2 / c3, a1 = c1 / c3, a0 = c0 / c3;
    DepressedCubic c;
    c.shift = a2 / 3.0;
    c.q = (a2 * (2.0 / 27.0) * a2 * a2 - c.shift * a1 + a0) / 2.0;
    c.p = (a1 - a2 * a2 / 3.0) / 3.0;
    c.e = c.p * c.p * c.p;
    c.d = c.q * c.q + c.e;
    return c;
}

// The three real roots of a depressed cubic with a negative discriminant.
int TrigonometricRoots(const DepressedCubic& c, double* roots)
{
    // A negative d implies a negative e and p, so both square roots here are real. Rounding can
    // still push the quotient just past 1 or -1, where acos would be NaN, hence the clamp.
    double arg = -c.q / std::sqrt(-c.e);
    arg = arg > 1.0 ? 1.0 : (arg < -1.0 ? -1.0 : arg);
    const double theta = std::acos(arg) / 3.0;
    const double m = 2.0 * std::sqrt(-c.p);
    roots[0] = m * std::cos(theta);
    roots[1] = -m * std::cos(theta + 1.0471975511966);
    roots[2] = -m * std::cos(theta - 1.0471975511966);
    return 3;
}

// Needs d to be zero or positive. For t^3 - 8, q is -4, p is 0 and s is 4, so the root is
// CubeRoot(8) - CubeRoot(0) = 2.
int CardanoRoot(const DepressedCubic& c, double* roots)
{
    const double s = std::sqrt(c.d);
    roots[0] = CubeRoot(s - c.q) - CubeRoot(s + c.q);
    return 1;
}

}  // namespace

// roots needs room for five values: near a double root two are stored first, and the general
// formula then appends one or three more. Callers must accept repeats: x^3 - 3x + 2 gives -2, 1
// and -2 again.
int SolveCubic(double c0, double c1, double c2, double c3, double* roots)
{
    const DepressedCubic c = Depress(c0, c1, c2, c3);
    int count = 0;
    if (-0.001 < c.d && c.d < 0.001 && !IsTiny(c.q)) {
        const double f = CubeRoot(-c.q);
        roots[count++] = 2.0 * f;
        roots[count++] = -f;
    }
    count += c.d < 0.0 ? TrigonometricRoots(c, roots + count) : CardanoRoot(c, roots + count);
    for (int i = 0; i < count; ++i) roots[i] -= c.shift;
    // A zero c3 makes the shift infinite or NaN and spoils every root, so the filter returns 0 for
    // an equation that is not cubic.
    return KeepFinite(roots, count);
}

// Takes exactly one branch, so there are at most three roots and a double root is not repeated:
// x^3 - 3x + 2 gives -2 and 1. When q is also near zero the root is triple and is given once, as 1
// for (x - 1)^3, whose shift is -1.
int SolveCubicStrict(double c0, double c1, double c2, double c3, double* roots)
{
    const DepressedCubic c = Depress(c0, c1, c2, c3);
    int count = 0;
    if (std::fabs(c.d) < 1e-6) {
        if (std::fabs(c.q) < 1e-6) {
            roots[count++] = 0.0;
        } else {
            const double f = CubeRoot(-c.q);
            roots[count++] = 2.0 * f;
            roots[count++] = -f;
        }
    } else if (c.d < 0.0) {
        count = TrigonometricRoots(c, roots);
    } else {
        count = CardanoRoot(c, roots);
    }
    for (int i = 0; i < count; ++i) roots[i] -= c.shift;
    return KeepFinite(roots, count);
}
