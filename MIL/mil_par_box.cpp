/*
 * Works on the u and v sides of a parameter box independently, and tests a point against a closed
 * polygon by counting edge crossings. The free operators copy their box and leave the work to the
 * compound ones, so the operands stay unchanged.
 */
#include "MIL/mil_par_box.h"

#include <algorithm>

namespace {

// An unused bound of an open interval moves too, which is harmless because the kind decides what
// counts.
void shift(mil_interval& i, double d)
{
    i.low += d;
    i.high += d;
}

}  // namespace

mil_par_box& mil_par_box::operator+=(const mil_par_vector& d)
{
    shift(u, d.u);
    shift(v, d.v);
    return *this;
}

mil_par_box& mil_par_box::operator-=(const mil_par_vector& d)
{
    shift(u, -d.u);
    shift(v, -d.v);
    return *this;
}

mil_par_box& mil_par_box::operator|=(const mil_par_box& other)
{
    u |= other.u;
    v |= other.v;
    return *this;
}

mil_par_box& mil_par_box::operator&=(const mil_par_box& other)
{
    u &= other.u;
    v &= other.v;
    return *this;
}

mil_par_box& mil_par_box::operator&=(const mil_par_box* other)
{
    return other ? *this &= *other : *this;
}

mil_par_box operator+(const mil_par_box& b, const mil_par_vector& d) { mil_par_box r = b; return r += d; }
mil_par_box operator+(const mil_par_vector& d, const mil_par_box& b) { mil_par_box r = b; return r += d; }
mil_par_box operator-(const mil_par_box& b, const mil_par_vector& d) { mil_par_box r = b; return r -= d; }

mil_par_box hull(const mil_par_box& a, const mil_par_box& b)
{
    mil_par_box r = a;
    return r |= b;
}

mil_par_box intersection(const mil_par_box* a, const mil_par_box* b)
{
    // The default box would be empty, so the unbounded kind has to be asked for.
    if (!a && !b) {
        const mil_interval all(4, nullptr, nullptr);
        return {all, all};
    }
    if (!a)
        return *b;
    if (!b)
        return *a;
    mil_par_box r = *a;
    return r &= *b;
}

// u and v vary independently, so the two ranges simply add: u 0..1 and v 0..2 with d = (1, 3) give
// 0..7.
mil_interval dot(const mil_par_box& b, const mil_par_vector& d) { return b.u * d.u + b.v * d.v; }
mil_interval dot(const mil_par_vector& d, const mil_par_box& b) { return b.u * d.u + b.v * d.v; }

// Follows a ray from the point towards +u; an odd number of crossed edges means inside.
bool PointInPolygon2D(double u, double v, const double* xs, const double* ys, const int* count)
{
    if (!xs || !ys || !count || *count <= 1)
        return true;
    const double t = mil_linear_tolerance;
    const double e = mil_tiny_tolerance;
    int crossings = 0;
    for (int j = 1; j < *count; ++j) {
        const double x0 = xs[j - 1], y0 = ys[j - 1];
        const double x1 = xs[j], y1 = ys[j];
        // Both ends of the v window move up by t, so a ray through a vertex joining two rising
        // edges counts once: at v = 1, edge 0..1 passes and edge 1..2 does not.
        if (!(v > std::min(y0, y1) + t && v < std::max(y0, y1) + t))
            continue;
        if (!(u < std::max(x0, x1) + t))
            continue;
        if (y0 > y1 - t && y0 < y1 + t)
            continue;  // horizontal
        // The test on u above has already placed the point left of the edge, within t, so no
        // intersection is computed.
        if (x0 > x1 - t && x0 < x1 + t) {
            ++crossings;  // vertical
        } else {
            const double x = (x1 - x0) / (y1 - y0) * (v - y0) + x0;
            if (u < x + e)
                ++crossings;
        }
    }
    return (crossings & 1) != 0;
}
