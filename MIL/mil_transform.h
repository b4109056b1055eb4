#pragma once

// The layer's own affine transforms. Vectors and points are row vectors multiplied from the
// left (v' = v m), so in a product a b the left factor acts first. A point p maps to
// (p m) x scale + translation, a vector v to (v m) x scale.

#include <cstdio>

#include "MIL/mil_vector.h"

struct mil_matrix {
    double m[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};

    constexpr mil_matrix() = default;

    static constexpr mil_matrix zero() { return mil_matrix(); }
    static constexpr mil_matrix scalar(double s) { return diagonal(s, s, s); }
    static constexpr mil_matrix identity() { return diagonal(1.0, 1.0, 1.0); }
    static constexpr mil_matrix diagonal(double a, double b, double c)
    {
        mil_matrix r;
        r.m[0][0] = a;
        r.m[1][1] = b;
        r.m[2][2] = c;
        return r;
    }
    // v m = v.x a + v.y b + v.z c.
    static constexpr mil_matrix from_rows(const mil_vector& a, const mil_vector& b, const mil_vector& c)
    {
        mil_matrix r;
        r.m[0][0] = a.x; r.m[0][1] = a.y; r.m[0][2] = a.z;
        r.m[1][0] = b.x; r.m[1][1] = b.y; r.m[1][2] = b.z;
        r.m[2][0] = c.x; r.m[2][1] = c.y; r.m[2][2] = c.z;
        return r;
    }
    // Turns row vectors by the angle about the axis, right-hand rule. An axis without direction
    // turns nothing (identity).
    static mil_matrix rotation(double angle, const mil_vector& axis);
    // I - 2 n^T n with n the unit normal; identity for a normal without direction.
    static mil_matrix reflection(const mil_vector& normal);

    mil_matrix transposed() const
    {
        mil_matrix r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[j][i];
        return r;
    }

    mil_matrix& operator*=(const mil_matrix& b);
};

mil_matrix operator*(const mil_matrix& a, const mil_matrix& b);

// Row vector times matrix.
inline mil_vector operator*(const mil_vector& v, const mil_matrix& a)
{
    return {v.x * a.m[0][0] + v.y * a.m[1][0] + v.z * a.m[2][0],
            v.x * a.m[0][1] + v.y * a.m[1][1] + v.z * a.m[2][1],
            v.x * a.m[0][2] + v.y * a.m[1][2] + v.z * a.m[2][2]};
}
inline mil_vector& operator*=(mil_vector& v, const mil_matrix& a) { return v = v * a; }

// Matrix times column vector: the transposed map, the inverse of a rotation.
inline mil_vector operator*(const mil_matrix& a, const mil_vector& v)
{
    return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z,
            a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
            a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}

class mil_transform {
public:
    // The identity.
    constexpr mil_transform() = default;
    constexpr mil_transform(const mil_matrix& affine, const mil_vector& translation, double scale, bool rotate,
                            bool reflect, bool shear)
        : m_affine(affine), m_translation(translation), m_scale(scale), m_rotate(rotate), m_reflect(reflect),
          m_shear(shear)
    {
    }

    static constexpr mil_transform identity() { return mil_transform(); }
    static constexpr mil_transform scaling(double s)
    {
        return mil_transform(mil_matrix::identity(), mil_null_vector, s, false, false, false);
    }
    // Non-uniform scaling: marked as shear, so it has no inverse here.
    static mil_transform scaling(double a, double b, double c);
    static mil_transform rotation(double angle, const mil_vector& axis);
    static mil_transform rotation_about_line(double angle, const mil_position& point, const mil_vector& axis);
    static mil_transform reflection(const mil_vector& normal);
    static mil_transform reflection_in_plane(const mil_position& point, const mil_vector& normal);
    static constexpr mil_transform translation(const mil_vector& v)
    {
        return mil_transform(mil_matrix::identity(), v, 1.0, false, false, false);
    }
    // Rows axis, q and axis x q, q being the part of reference perpendicular to axis.
    static mil_transform placement(const mil_position& origin, const mil_unit_vector& axis,
                                   const mil_unit_vector& reference);
    // Takes the line through point along direction onto the z axis: point goes to the origin
    // and direction to +z.
    static mil_transform to_z_axis(const mil_vector& direction, const mil_position& point);
    // A null source gives the identity.
    static mil_transform copy(const mil_transform* source) { return source ? *source : mil_transform(); }

    // Applies this, then b; nothing when b is null.
    void compose_with(const mil_transform* b);
    // The identity when there is no inverse (shear, or a scale of 0 or not finite).
    mil_transform inverse() const;

    const mil_matrix& get_matrix() const { return m_affine; }
    const mil_vector& get_translation() const { return m_translation; }
    double get_scale() const { return m_scale; }
    bool get_rotate() const { return m_rotate; }
    bool get_reflect() const { return m_reflect; }
    bool get_shear() const { return m_shear; }

    // A null matrix gives I.
    void set_matrix(const mil_matrix* affine) { m_affine = affine ? *affine : mil_matrix::identity(); }
    void set_translation(const mil_vector& t) { m_translation = t; }
    void set_scale(double s) { m_scale = s; }
    void set_rotate(bool on) { m_rotate = on; }
    void set_reflect(bool on) { m_reflect = on; }
    void set_shear(bool on) { m_shear = on; }

    void print(const char* title, FILE* file) const;

private:
    mil_matrix m_affine = mil_matrix::identity();
    mil_vector m_translation;
    double m_scale = 1.0;
    bool m_rotate = false;
    bool m_reflect = false;
    bool m_shear = false;
};

// Exact comparison of scale, translation and matrix entries; the flags are not compared.
bool operator==(const mil_transform& a, const mil_transform& b);

// The transform applying a, then b. A null transform stands for the identity.
mil_transform compose(const mil_transform* a, const mil_transform* b);
inline mil_transform compose(const mil_transform& a, const mil_transform& b) { return compose(&a, &b); }
mil_transform inverse(const mil_transform* t);

// Each returns its input unchanged when t is null.
inline mil_position apply_to_position(const mil_position& p, const mil_transform* t)
{
    if (!t)
        return p;
    const mil_vector v = mil_vector(p.x, p.y, p.z) * t->get_matrix() * t->get_scale() + t->get_translation();
    return {v.x, v.y, v.z};
}
inline mil_vector apply_to_vector(const mil_vector& v, const mil_transform* t)
{
    return t ? v * t->get_matrix() * t->get_scale() : v;
}
inline mil_vector apply_affine(const mil_vector& v, const mil_transform* t) { return t ? v * t->get_matrix() : v; }

inline void transform_in_place(mil_position& p, const mil_transform* t) { p = apply_to_position(p, t); }
inline void transform_in_place(mil_vector& v, const mil_transform* t) { v = apply_to_vector(v, t); }
inline void affine_in_place(mil_vector& v, const mil_transform* t) { v = apply_affine(v, t); }
