#pragma once

// Parameter boxes of surfaces and faces, and the point-in-polygon test in parameter space.

#include "MIL/mil_interval.h"
#include "MIL/mil_par_vector.h"

struct mil_par_box {
    mil_interval u;
    mil_interval v;

    // Empty: both intervals {1, 0, kind 1}.
    constexpr mil_par_box() = default;
    constexpr mil_par_box(const mil_interval& u_, const mil_interval& v_) : u(u_), v(v_) {}
    explicit mil_par_box(const mil_par_pos& p) : u(p.u, p.u), v(p.v, p.v) {}
    mil_par_box(const mil_par_pos& a, const mil_par_pos& b) : u(a.u, b.u), v(a.v, b.v) {}

    void set_u(const mil_interval& i) { u = i; }
    void set_v(const mil_interval& i) { v = i; }

    mil_par_pos low() const { return {u.low, v.low}; }
    mil_par_pos high() const { return {u.high, v.high}; }
    mil_par_pos mid() const { return {(u.low + u.high) * 0.5, (v.low + v.high) * 0.5}; }

    mil_par_box& operator+=(const mil_par_vector& d);
    mil_par_box& operator-=(const mil_par_vector& d);
    mil_par_box& operator|=(const mil_par_box& other);
    mil_par_box& operator&=(const mil_par_box& other);
    // Nothing when other is null.
    mil_par_box& operator&=(const mil_par_box* other);
};

mil_par_box operator+(const mil_par_box& b, const mil_par_vector& d);
mil_par_box operator+(const mil_par_vector& d, const mil_par_box& b);
mil_par_box operator-(const mil_par_box& b, const mil_par_vector& d);

// The union of two parameter boxes, axis by axis.
mil_par_box hull(const mil_par_box& a, const mil_par_box& b);
// A null box stands for the whole parameter plane: the other box is the answer.
mil_par_box intersection(const mil_par_box* a, const mil_par_box* b);
inline bool overlap(const mil_par_box* a, const mil_par_box* b)
{
    if (!a || !b)
        return true;
    return overlaps(a->u, b->u) && overlaps(a->v, b->v);
}

inline bool contains(const mil_par_box* box, const mil_par_pos& p)
{
    if (!box)
        return true;
    return contains(&box->u, p.u) && contains(&box->v, p.v);
}

inline bool contains(const mil_par_box* box, const mil_par_box* other)
{
    if (!box)
        return true;
    if (!other)
        return false;
    return contains(&box->u, &other->u) && contains(&box->v, &other->v);
}

// The interval of p . d over the box.
mil_interval dot(const mil_par_box& b, const mil_par_vector& d);
mil_interval dot(const mil_par_vector& d, const mil_par_box& b);

// Inside test against a polygon given as count points whose last point repeats the first. No
// polygon (null arrays, or fewer than two points) excludes nothing: every point is inside.
bool PointInPolygon2D(double u, double v, const double* xs, const double* ys, const int* count);
