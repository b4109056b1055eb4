/*
 * Compares, flips and measures planes held as a root and a normal, and intersects them with
 * unbounded lines; the results are true distances only for unit normals.
 */
#include "MIL/Common/KMIL/mil_plane.h"

#include <cmath>

#include "MIL/MILOption.h"

bool PlanesCoincide(const mil_plane& a, const mil_plane& b)
{
    if (a.normal == mil_null_vector || b.normal == mil_null_vector)
        return false;
    bool coarse = false;
    MILGetOption(1, coarse);
    if (len(a.normal - b.normal) > (coarse ? 1e-8 : 1e-9))
        return false;
    // Only the offset along the normal counts: roots (0,0,0) and (5,0,0) with normal (0,0,1) give
    // 0 and coincide.
    return std::fabs(dot(a.root - b.root, a.normal)) < 1e-6;
}

mil_plane Reversed(const mil_plane& p)
{
    return mil_plane(p.root, -p.normal);
}

double SignedDistance(const mil_plane& p, const mil_position& q)
{
    const mil_vector& n = p.normal;
    return (n.x * q.x + n.y * q.y + n.z * q.z) - (n.x * p.root.x + n.y * p.root.y + n.z * p.root.z);
}

bool IntersectLine(const mil_plane& p, const mil_vector& direction, const mil_position& point, mil_position& out)
{
    if (direction == mil_null_vector)
        return false;
    const mil_unit_vector d = normalise(direction);
    const double a = dot_clamped(d, p.normal);
    if (a > -mil_linear_tolerance && a < mil_linear_tolerance) {
        // A parallel line meets the plane only when it lies in it.
        const double off = SignedDistance(p, point);
        if (!(off > -mil_linear_tolerance && off < mil_linear_tolerance))
            return false;
        out = point;
        return true;
    }
    // Dividing by the cosine turns the gap along the normal into a step along d: from z = 5
    // straight down to z = 0 it is -5 / -1 = 5.
    out = point + d * (dot(p.root - point, p.normal) / a);
    return true;
}
