#pragma once

// Axis-aligned boxes made of three intervals: the bounding boxes of bodies and faces and the
// clash boxes of the body comparison.

#include "MIL/mil_interval.h"
#include "MIL/mil_vector.h"

struct mil_matrix;

struct mil_box {
    mil_interval x;
    mil_interval y;
    mil_interval z;

    // Empty on all three axes.
    constexpr mil_box() = default;
    constexpr mil_box(const mil_interval& x_, const mil_interval& y_, const mil_interval& z_) : x(x_), y(y_), z(z_) {}
    explicit mil_box(const mil_position& p) : x(p.x, p.x), y(p.y, p.y), z(p.z, p.z) {}
    mil_box(const mil_position& a, const mil_position& b) : x(a.x, b.x), y(a.y, b.y), z(a.z, b.z) {}
    // The bounding box of n points; no points give [0, 0] on each axis.
    mil_box(int n, const mil_position* points);

    const mil_interval& x_range() const { return x; }
    const mil_interval& y_range() const { return y; }
    const mil_interval& z_range() const { return z; }
    void set_y_range(const mil_interval& i) { y = i; }
    void set_z_range(const mil_interval& i) { z = i; }

    mil_position low_corner() const { return {x.low, y.low, z.low}; }
    mil_position high_corner() const { return {x.high, y.high, z.high}; }
    mil_position centre() const { return {x.mid(), y.mid(), z.mid()}; }

    bool is_empty() const { return x.is_empty() || y.is_empty() || z.is_empty(); }

    void hull_with(const mil_box& b);
    void intersect_with(const mil_box* b);  // nothing when b is null
    void transform(const mil_matrix* m);    // nothing when m is null

    void inflate(double d)
    {
        x.inflate(d);
        y.inflate(d);
        z.inflate(d);
    }
    void inflate_y(double d) { y.inflate(d); }
    void inflate_z(double d) { z.inflate(d); }

    mil_box& operator+=(const mil_vector& v);
    mil_box& operator-=(const mil_vector& v);
    mil_box& operator*=(double s);
    mil_box& operator/=(double s);
};

// Null boxes: a null box is not empty, overlaps everything and contains everything.
bool is_empty(const mil_box* b);
void inflate(mil_box* b, double d);

mil_box hull(const mil_box& a, const mil_box& b);
// At least one box must be given; a missing one yields a copy of the other.
mil_box intersect(const mil_box* a, const mil_box* b);

inline bool boxes_overlap(const mil_box* a, const mil_box* b)
{
    if (!a || !b)
        return true;
    return overlaps(a->x, b->x) && overlaps(a->y, b->y) && overlaps(a->z, b->z);
}

inline bool contains(const mil_box* box, const mil_position& p)
{
    if (!box)
        return true;
    return contains(&box->x, p.x) && contains(&box->y, p.y) && contains(&box->z, p.z);
}

inline bool contains(const mil_box* container, const mil_box* other)
{
    if (!container)
        return true;
    if (!other)
        return false;
    return contains(&container->x, &other->x) && contains(&container->y, &other->y) &&
           contains(&container->z, &other->z);
}
inline bool box_contains(const mil_box* container, const mil_box* other) { return contains(container, other); }

// Both corners the same point under the linear tolerance; kinds are not compared.
bool operator==(const mil_box& a, const mil_box& b);
inline bool boxes_equal(const mil_box& a, const mil_box& b) { return a == b; }

mil_box operator+(const mil_box& b, const mil_vector& v);
mil_box operator+(const mil_vector& v, const mil_box& b);
mil_box operator-(const mil_box& b, const mil_vector& v);
mil_box operator*(const mil_box& b, double s);
mil_box operator/(const mil_box& b, double s);

// Each new axis interval is the interval sum of the three axes scaled by that axis's column.
mil_box transform(const mil_box& b, const mil_matrix* m);

// The interval of v . p over the box.
mil_interval dot_range(const mil_vector& v, const mil_box& b);
// The corner farthest along the direction; on a tie the earlier corner in the fixed order wins.
mil_position extreme_corner(const mil_box& b, const mil_vector& direction);
// The bounding box of the eight corners projected onto the plane.
mil_box projected_box(const mil_box& b, const mil_position& root, const mil_vector& normal);
