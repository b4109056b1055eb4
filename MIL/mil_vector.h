#pragma once

// Three-dimensional vectors, unit vectors and points of the modelling layer, with the tolerant
// comparisons every geometric tool relies on. Plain values: no allocation, no virtual calls.

#include <cmath>

#include "MIL/mil_tolerance.h"

struct mil_vector {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr mil_vector() = default;
    constexpr mil_vector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    mil_vector& operator+=(const mil_vector& b) { x += b.x; y += b.y; z += b.z; return *this; }
    mil_vector& operator-=(const mil_vector& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    mil_vector& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    mil_vector& operator/=(double s) { x /= s; y /= s; z /= s; return *this; }
};

// Length 1, or all three components exactly 0. Only normalising makes one, so the in-place
// arithmetic of mil_vector is closed off here.
struct mil_unit_vector : mil_vector {
    constexpr mil_unit_vector() = default;
    mil_unit_vector(double x_, double y_, double z_) : mil_vector(x_, y_, z_) { normalise_in_place(); }
    explicit mil_unit_vector(const mil_vector& v) : mil_vector(v) { normalise_in_place(); }

    // Components already of unit length (the axes, a negated unit vector) are kept bit for bit.
    static constexpr mil_unit_vector already_unit(double x_, double y_, double z_)
    {
        mil_unit_vector u;
        u.x = x_;
        u.y = y_;
        u.z = z_;
        return u;
    }

    mil_unit_vector& operator+=(const mil_vector&) = delete;
    mil_unit_vector& operator-=(const mil_vector&) = delete;
    mil_unit_vector& operator*=(double) = delete;
    mil_unit_vector& operator/=(double) = delete;

private:
    void normalise_in_place()
    {
        const double l = std::sqrt(x * x + y * y + z * z);
        if (l < mil_zero_tolerance) {
            x = y = z = 0.0;
        } else {
            x /= l;
            y /= l;
            z /= l;
        }
    }
};

struct mil_position {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr mil_position() = default;
    constexpr mil_position(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    mil_position& operator+=(const mil_vector& v) { x += v.x; y += v.y; z += v.z; return *this; }
    mil_position& operator-=(const mil_vector& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
};

inline constexpr mil_vector mil_null_vector{0.0, 0.0, 0.0};
inline constexpr mil_unit_vector mil_null_unit_vector{};
inline constexpr mil_unit_vector mil_x_axis = mil_unit_vector::already_unit(1.0, 0.0, 0.0);
inline constexpr mil_unit_vector mil_y_axis = mil_unit_vector::already_unit(0.0, 1.0, 0.0);
inline constexpr mil_unit_vector mil_z_axis = mil_unit_vector::already_unit(0.0, 0.0, 1.0);

// ---- arithmetic -----------------------------------------------------------------------------

inline mil_vector operator+(const mil_vector& a, const mil_vector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline mil_vector operator-(const mil_vector& a, const mil_vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline mil_vector operator-(const mil_vector& a) { return {-a.x, -a.y, -a.z}; }
inline mil_unit_vector operator-(const mil_unit_vector& a) { return mil_unit_vector::already_unit(-a.x, -a.y, -a.z); }
inline mil_vector operator*(const mil_vector& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline mil_vector operator*(double s, const mil_vector& a) { return {a.x * s, a.y * s, a.z * s}; }
inline mil_vector operator/(const mil_vector& a, double s) { return {a.x / s, a.y / s, a.z / s}; }

inline double dot(const mil_vector& a, const mil_vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline mil_vector cross(const mil_vector& a, const mil_vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double len(const mil_vector& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

inline mil_unit_vector normalise(const mil_vector& a) { return mil_unit_vector(a); }

// Unlike normalise, the cut-off is the linear tolerance: shorter vectors have no direction.
inline mil_vector direction_or_zero(const mil_vector& a)
{
    const double l = len(a);
    if (l >= -mil_linear_tolerance && l <= mil_linear_tolerance)
        return mil_null_vector;
    return a / l;
}

// Rounding can push the dot product of two unit vectors past 1, which acos and asin refuse.
inline double dot_clamped(const mil_vector& a, const mil_vector& b)
{
    const double c = dot(a, b);
    return c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
}

inline mil_position operator+(const mil_position& p, const mil_vector& v) { return {p.x + v.x, p.y + v.y, p.z + v.z}; }
inline mil_position operator-(const mil_position& p, const mil_vector& v) { return {p.x - v.x, p.y - v.y, p.z - v.z}; }
inline mil_vector operator-(const mil_position& p, const mil_position& q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }

inline double distance(const mil_position& p, const mil_position& q) { return len(p - q); }

inline mil_position interpolate(double t, const mil_position& p, const mil_position& q)
{
    return {(1.0 - t) * p.x + t * q.x, (1.0 - t) * p.y + t * q.y, (1.0 - t) * p.z + t * q.z};
}

// ---- tolerant comparisons -------------------------------------------------------------------

inline bool within_linear_tolerance(double a, double b)
{
    const double d = a - b;
    return d < mil_linear_tolerance && d > -mil_linear_tolerance;
}

inline bool operator==(const mil_vector& a, const mil_vector& b)
{
    return within_linear_tolerance(a.x, b.x) && within_linear_tolerance(a.y, b.y) &&
           within_linear_tolerance(a.z, b.z);
}

inline bool same_point(const mil_position& a, const mil_position& b)
{
    return within_linear_tolerance(a.x, b.x) && within_linear_tolerance(a.y, b.y) &&
           within_linear_tolerance(a.z, b.z);
}

inline bool operator==(const mil_position& a, const mil_position& b) { return same_point(a, b); }

inline bool within_distance(const mil_position& p, const mil_position& q, double d)
{
    const mil_vector v = p - q;
    if (std::fabs(v.x) > d || std::fabs(v.y) > d || std::fabs(v.z) > d)
        return false;
    return dot(v, v) < d * d;
}

inline bool near_point(const mil_position& p, const mil_position& q, double d) { return within_distance(p, q, d); }

// 0 not parallel (or either vector without direction), 1 same direction, -1 opposite.
// Parallel within tol means the unit cross product is shorter than tol. Which way they point
// follows from the sign of the cosine, so a wide tol cannot call two vectors that point the
// same way opposite.
inline int parallel(const mil_vector& a, const mil_vector& b, double tol = mil_linear_tolerance)
{
    const mil_unit_vector ua = normalise(a);
    const mil_unit_vector ub = normalise(b);
    if (ua == mil_null_unit_vector || ub == mil_null_unit_vector)
        return 0;
    const double n = len(cross(ua, ub));
    if (!(n > -tol && n < tol))
        return 0;
    return dot_clamped(ua, ub) > 0.0 ? 1 : -1;
}

inline bool perpendicular(const mil_vector& a, const mil_vector& b, double tol = mil_linear_tolerance)
{
    if (a == mil_null_vector || b == mil_null_vector)
        return false;
    const double c = std::fabs(dot_clamped(normalise(a), normalise(b)));
    return c < tol;
}

// The unsigned angle in [0, pi]. A vector too short to have a direction under the linear
// tolerance gives no angle: the answer is false and angle keeps its value.
inline bool angle_between(const mil_vector& a, const mil_vector& b, double& angle)
{
    if (a == mil_null_vector || b == mil_null_vector)
        return false;
    const mil_vector ua = direction_or_zero(a);
    const mil_vector ub = direction_or_zero(b);
    if (ua.x == 0.0 && ua.y == 0.0 && ua.z == 0.0)
        return false;
    if (ub.x == 0.0 && ub.y == 0.0 && ub.z == 0.0)
        return false;
    double t = std::atan2(len(cross(ua, ub)), dot_clamped(ua, ub));
    if (std::fabs(t) < mil_zero_tolerance)
        t = 0.0;
    angle = t;
    return true;
}

// direction is normalised in place, as callers reuse the unit direction afterwards.
inline mil_position project_to_line(const mil_position& point, const mil_position& root, mil_vector& direction)
{
    direction = normalise(direction);
    return root + dot(point - root, direction) * direction;
}

inline mil_position project_to_plane(const mil_position& point, const mil_position& root, const mil_vector& normal)
{
    const mil_unit_vector n = normalise(normal);
    const double g = (point.x * n.x + point.y * n.y + point.z * n.z) - (n.x * root.x + n.y * root.y + n.z * root.z);
    return point - g * n;
}

inline bool point_on_plane(const mil_position& point, const mil_position& root, const mil_vector& normal)
{
    if (normal == mil_null_vector)
        return false;
    return same_point(project_to_plane(point, root, normal), point);
}

inline bool point_on_line(const mil_position& point, const mil_vector& direction, const mil_position& root)
{
    if (direction == mil_null_vector)
        return false;
    mil_vector d = direction;
    return same_point(project_to_line(point, root, d), point);
}

inline bool point_near_line(const mil_position& point, const mil_vector& direction, const mil_position& root, double d)
{
    if (direction == mil_null_vector)
        return false;
    mil_vector dir = direction;
    const double l = len(point - project_to_line(point, root, dir));
    return l > -d && l < d;
}
