/*
 * Finds where lines, planes and circles meet by vector algebra, and tells whether two lines
 * coincide. The circle cut first reduces its problem to a line through IntersectPlanes; the other
 * functions stand alone. Tolerance tests turn degenerate input away before the divisions, and a
 * call that fails may leave its outputs unwritten.
 */
#include "MIL/MILConstructions.h"

#include <cmath>

namespace {

bool within_tol_of_zero(double x)
{
    return x > -mil_linear_tolerance && x < mil_linear_tolerance;
}

}  // namespace

int IntersectLinePlane(const mil_position& p, const mil_vector& d, const mil_position& q, const mil_vector& n,
                       mil_position& out)
{
    // Without a line direction or a plane normal the cross product below vanishes and would
    // pass for a line along the normal.
    if (d == mil_null_vector || n == mil_null_vector)
        return 0;
    if (within_tol_of_zero(len(cross(n, d)))) {
        out = project_to_plane(p, q, n);
        return 1;
    }
    const double c = dot_clamped(n, d);
    if (within_tol_of_zero(c))
        return 0;
    // With p (0,0,5), q the origin, n (0,0,1) and d (0.6,0,-0.8), c is -0.8, so p moves 6.25 along
    // d to (3.75,0,0).
    out = p - (dot(n, p - q) / c) * d;
    return 1;
}

int IntersectPlanes(const mil_position& p1, const mil_position& p2, const mil_vector& nA, const mil_vector& nB,
                    mil_position& point, mil_vector& direction)
{
    if (nA == mil_null_vector || nB == mil_null_vector)
        return 0;
    const mil_vector n = cross(nA, nB);
    if (within_tol_of_zero(len(n)))
        return 0;
    const mil_unit_vector a = normalise(n);
    if (a == mil_null_vector)
        return 0;
    direction = a;
    const mil_vector m = cross(nA, a);
    const double k = dot(m, nB);
    if (within_tol_of_zero(k))
        return 0;
    // m lies in the first plane at right angles to the common line, so p1 moved along it stays in
    // that plane until it meets the second.
    point = p1 + (dot(p2 - p1, nB) / k) * m;
    return 1;
}

int IntersectCirclePlane(const mil_position& c, const double* r, const mil_vector& nc, const mil_position& q,
                         const mil_vector& n, mil_position& out1, mil_position& out2)
{
    out1 = mil_position();
    out2 = mil_position();
    if (!r || nc == mil_null_vector || n == mil_null_vector)
        return 0;
    if (within_tol_of_zero(len(cross(nc, n))))
        return 0;
    mil_position linePoint;
    mil_unit_vector a;
    if (!IntersectPlanes(c, q, nc, n, linePoint, a))
        return 0;
    mil_vector dir = a;
    const mil_position f = project_to_line(c, linePoint, dir);
    const double b = distance(f, c);
    // Tested before b > *r so that a line just outside the circle still counts as touching. Past
    // both tests b / *r lies below 1, within the range of asin.
    if (within_tol_of_zero(b - *r)) {
        out1 = out2 = f;
        return 1;
    }
    if (b > *r)
        return 0;
    // Half the chord: radius 5 and distance 3 give 4.
    const double h = *r * std::cos(std::asin(b / *r));
    out1 = f + h * a;
    out2 = f - h * a;
    return 2;
}

bool LinesCoincide(const mil_position& p1, const mil_vector& d1, const mil_position& p2, const mil_vector& d2,
                   double tol)
{
    // Opposite directions count as parallel too; tol applies to the distances alone.
    if (!within_tol_of_zero(std::fabs(dot_clamped(d2, d1)) - 1.0))
        return false;
    mil_vector dir2 = d2;
    const double e = distance(p1, project_to_line(p1, p2, dir2));
    mil_vector dir1 = d1;
    const double g = distance(p2, project_to_line(p2, p1, dir1));
    return e < tol || g < tol;
}

bool IntersectLines(const mil_position& p1, const mil_position& p2, const mil_vector& d1, const mil_vector& d2,
                    mil_position& out)
{
    const mil_vector n = cross(d1, d2);
    if (len(n) < mil_zero_tolerance)
        return false;
    if (!point_on_plane(p2, p1, normalise(n)))
        return false;
    // Follows from crossing p1 + r * d1 = p2 + s * d2 with d1, so the directions need not have
    // unit length.
    const double s = dot(cross(d1, p1 - p2), n) / dot(n, n);
    out = p2 + s * d2;
    return true;
}

bool LineIntersectionParams(const mil_vector& w, const mil_vector& d1, const mil_vector& d2, double& s, double& t)
{
    const double c = dot_clamped(d1, d2);
    if (c >= 1.0 - mil_linear_tolerance)
        return true;
    if (std::fabs(dot(cross(d1, d2), w)) > mil_linear_tolerance)
        return false;
    const double u = 1.0 - c * c;
    if (within_tol_of_zero(u))
        return false;
    // Solves w = s * d1 + t * d2 for unit directions: (1,0,0), (0.6,0.8,0) and w (1.6,0.8,0) give
    // c 0.6, u 0.64 and s = t = 1.
    s = (dot(d1, w) - c * dot(d2, w)) / u;
    t = (dot(d2, w) - c * dot(d1, w)) / u;
    return true;
}
