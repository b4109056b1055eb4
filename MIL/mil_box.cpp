/*
 * Does box arithmetic axis by axis, leaving open and empty ranges to the interval operators. The
 * compound members change a box in place, and the free functions copy a box and call them. Work
 * that needs real points, such as the farthest corner or a projection, goes through the eight
 * corners instead.
 */
#include "MIL/mil_box.h"

#include <algorithm>

#include "MIL/mil_transform.h"

namespace {

// The corner order callers rely on for ties.
void corners(const mil_box& b, mil_position out[8])
{
    const double lx = b.x.low, hx = b.x.high, ly = b.y.low, hy = b.y.high, lz = b.z.low, hz = b.z.high;
    out[0] = {lx, ly, lz};
    out[1] = {hx, ly, lz};
    out[2] = {hx, hy, lz};
    out[3] = {lx, hy, lz};
    // The high-z corners start above corner 3: 4, 5, 6 and 7 lie over 3, 0, 1 and 2.
    out[4] = {lx, hy, hz};
    out[5] = {lx, ly, hz};
    out[6] = {hx, ly, hz};
    out[7] = {hx, hy, hz};
}

// Both ends shift by the same amount, so the width and the kind stay as they were.
void move(mil_interval& i, double d)
{
    i.low += d;
    i.high += d;
}

}  // namespace

mil_box::mil_box(int n, const mil_position* points)
{
    // No points give a box of zero size at the origin, not the empty box of the default
    // constructor.
    if (n <= 0 || !points) {
        x = y = z = mil_interval(0.0, 0.0);
        return;
    }
    mil_position lo = points[0], hi = points[0];
    for (int i = 1; i < n; ++i) {
        const mil_position& p = points[i];
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        lo.z = std::min(lo.z, p.z);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
        hi.z = std::max(hi.z, p.z);
    }
    *this = mil_box(lo, hi);
}

void mil_box::hull_with(const mil_box& b)
{
    x |= b.x;
    y |= b.y;
    z |= b.z;
}

void mil_box::intersect_with(const mil_box* b)
{
    if (!b)
        return;
    // Boxes that are apart on one axis leave only that axis empty, which is enough for is_empty().
    x &= b->x;
    y &= b->y;
    z &= b->z;
}

void mil_box::transform(const mil_matrix* m)
{
    if (!m)
        return;
    // The old ranges are kept because each new axis reads all three. Points act as row vectors:
    // with m[0][1] = 1, m[1][0] = -1 and the other x and y terms 0, x [0, 2] and y [0, 1] become x
    // [-1, 0] and y [0, 2].
    const mil_interval ox = x, oy = y, oz = z;
    x = ox * m->m[0][0] + oy * m->m[1][0] + oz * m->m[2][0];
    y = ox * m->m[0][1] + oy * m->m[1][1] + oz * m->m[2][1];
    z = ox * m->m[0][2] + oy * m->m[1][2] + oz * m->m[2][2];
}

mil_box& mil_box::operator+=(const mil_vector& v)
{
    move(x, v.x);
    move(y, v.y);
    move(z, v.z);
    return *this;
}

mil_box& mil_box::operator-=(const mil_vector& v)
{
    move(x, -v.x);
    move(y, -v.y);
    move(z, -v.z);
    return *this;
}

// Scales about the origin, not the centre: [1, 2] times 2 is [2, 4].
mil_box& mil_box::operator*=(double s)
{
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

mil_box& mil_box::operator/=(double s)
{
    x /= s;
    y /= s;
    z /= s;
    return *this;
}

bool is_empty(const mil_box* b) { return b && b->is_empty(); }

void inflate(mil_box* b, double d)
{
    if (b)
        b->inflate(d);
}

mil_box hull(const mil_box& a, const mil_box& b)
{
    mil_box r = a;
    r.hull_with(b);
    return r;
}

mil_box intersect(const mil_box* a, const mil_box* b)
{
    // A null box sets no limit: a null a returns b, and intersect_with ignores a null b. Two nulls
    // give the empty default box.
    if (!a)
        return b ? *b : mil_box();
    mil_box r = *a;
    r.intersect_with(b);
    return r;
}

bool operator==(const mil_box& a, const mil_box& b)
{
    // As kinds are ignored, an open side is compared by the filler stored in it.
    return same_point(a.high_corner(), b.high_corner()) && same_point(a.low_corner(), b.low_corner());
}

mil_box operator+(const mil_box& b, const mil_vector& v) { mil_box r = b; return r += v; }
mil_box operator+(const mil_vector& v, const mil_box& b) { mil_box r = b; return r += v; }
mil_box operator-(const mil_box& b, const mil_vector& v) { mil_box r = b; return r -= v; }
mil_box operator*(const mil_box& b, double s) { mil_box r = b; return r *= s; }
mil_box operator/(const mil_box& b, double s) { mil_box r = b; return r /= s; }

mil_box transform(const mil_box& b, const mil_matrix* m)
{
    mil_box r = b;
    r.transform(m);
    return r;
}

mil_interval dot_range(const mil_vector& v, const mil_box& b)
{
    // Each coordinate varies on its own, so the sum of the scaled ranges is exact. For v = (1, -1,
    // 0), x [0, 2] and y [0, 3] give [0, 2] + [-3, 0], that is [-3, 2].
    return b.x * v.x + b.y * v.y + b.z * v.z;
}

mil_position extreme_corner(const mil_box& b, const mil_vector& direction)
{
    mil_position c[8];
    corners(b, c);
    int best = 0;
    double bestDot = c[0].x * direction.x + c[0].y * direction.y + c[0].z * direction.z;
    for (int i = 1; i < 8; ++i) {
        const double d = c[i].x * direction.x + c[i].y * direction.y + c[i].z * direction.z;
        // The strict test keeps the earlier corner on a tie. Straight up z, corners 4 to 7 tie and
        // 4 is returned; a zero direction returns corner 0.
        if (d > bestDot) {
            bestDot = d;
            best = i;
        }
    }
    return c[best];
}

mil_box projected_box(const mil_box& b, const mil_position& root, const mil_vector& normal)
{
    mil_position c[8];
    corners(b, c);
    // Projection keeps straight lines straight, so the projected corners bound the image of the
    // whole box.
    for (mil_position& p : c)
        p = project_to_plane(p, root, normal);
    return mil_box(8, c);
}
