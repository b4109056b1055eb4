/*
 * Keeps points and displacements in (u, v) space as separate types, so that only sensible
 * combinations compile: a point moves by a vector, two points subtract to a vector, and two points
 * cannot be added. Unit vectors derive from mil_par_vector and therefore work with the same free
 * operators, whose results are plain vectors again. The arithmetic is exact component work; the
 * one cut-off is in normalising.
 */
#pragma once

// Points and vectors in a surface's (u, v) parameter space.

#include <cmath>

#include "MIL/mil_tolerance.h"
#include "MIL/mil_vector.h"

struct mil_par_vector {
    double u = 0.0;
    double v = 0.0;

    constexpr mil_par_vector() = default;
    constexpr mil_par_vector(double u_, double v_) : u(u_), v(v_) {}

    mil_par_vector& operator+=(const mil_par_vector& b) { u += b.u; v += b.v; return *this; }
    mil_par_vector& operator-=(const mil_par_vector& b) { u -= b.u; v -= b.v; return *this; }
    mil_par_vector& operator*=(double s) { u *= s; v *= s; return *this; }
    // The divisor is not checked, so s must not be 0.
    mil_par_vector& operator/=(double s) { u /= s; v /= s; return *this; }
};

// Length 1, or both components exactly 0; made only by normalising.
struct mil_par_unit_vector : mil_par_vector {
    // Gives the zero vector, the value that stands for no direction.
    constexpr mil_par_unit_vector() = default;
    mil_par_unit_vector(double u_, double v_) : mil_par_vector(u_, v_) { normalise_in_place(); }
    explicit mil_par_unit_vector(const mil_par_vector& a) : mil_par_vector(a) { normalise_in_place(); }

    // In-place arithmetic would break the unit length, so the inherited operators are hidden. Use
    // the free ones, which return a mil_par_vector.
    mil_par_unit_vector& operator+=(const mil_par_vector&) = delete;
    mil_par_unit_vector& operator-=(const mil_par_vector&) = delete;
    mil_par_unit_vector& operator*=(double) = delete;
    mil_par_unit_vector& operator/=(double) = delete;

private:
    void normalise_in_place()
    {
        const double l = std::sqrt(u * u + v * v);
        // Dividing by a length this small would turn rounding noise into a direction. Exact zeros
        // let callers recognise the case; otherwise (3, 4) has l = 5 and becomes (0.6, 0.8).
        if (l < mil_zero_tolerance) {
            u = v = 0.0;
        } else {
            u /= l;
            v /= l;
        }
    }
};

// Has no conversion to or from mil_par_vector, so a location cannot slip into dot, cross or len.
struct mil_par_pos {
    double u = 0.0;
    double v = 0.0;

    constexpr mil_par_pos() = default;
    constexpr mil_par_pos(double u_, double v_) : u(u_), v(v_) {}

    mil_par_pos& operator+=(const mil_par_vector& a) { u += a.u; v += a.v; return *this; }
    mil_par_pos& operator-=(const mil_par_vector& a) { u -= a.u; v -= a.v; return *this; }
};

inline mil_par_pos operator+(const mil_par_pos& p, const mil_par_vector& a) { return {p.u + a.u, p.v + a.v}; }
// A 3-D vector steps in parameter space by its x and y; z has no meaning there.
inline mil_par_pos operator+(const mil_par_pos& p, const mil_vector& w) { return {p.u + w.x, p.v + w.y}; }
inline mil_par_pos operator-(const mil_par_pos& p, const mil_par_vector& a) { return {p.u - a.u, p.v - a.v}; }
// The step that leads from q to p.
inline mil_par_vector operator-(const mil_par_pos& p, const mil_par_pos& q) { return {p.u - q.u, p.v - q.v}; }

inline mil_par_vector operator+(const mil_par_vector& a, const mil_par_vector& b) { return {a.u + b.u, a.v + b.v}; }
inline mil_par_vector operator-(const mil_par_vector& a, const mil_par_vector& b) { return {a.u - b.u, a.v - b.v}; }
inline mil_par_vector operator-(const mil_par_vector& a) { return {-a.u, -a.v}; }
inline mil_par_vector operator*(double s, const mil_par_vector& a) { return {a.u * s, a.v * s}; }
inline mil_par_vector operator*(const mil_par_vector& a, double s) { return {a.u * s, a.v * s}; }
inline mil_par_vector operator/(const mil_par_vector& a, double s) { return {a.u / s, a.v / s}; }

inline double dot(const mil_par_vector& a, const mil_par_vector& b) { return a.u * b.u + a.v * b.v; }
// Signed: positive when b lies counter-clockwise from a, 0 when they are parallel. (1, 0) with (0,
// 1) gives 1, the reverse order -1.
inline double cross(const mil_par_vector& a, const mil_par_vector& b) { return a.u * b.v - a.v * b.u; }
inline double len(const mil_par_vector& a) { return std::sqrt(a.u * a.u + a.v * a.v); }
// A vector shorter than mil_zero_tolerance comes back as zero, not as a unit vector.
inline mil_par_unit_vector normalise(const mil_par_vector& a) { return mil_par_unit_vector(a); }
