/*
 * Builds transforms, composes and inverts them. Builders that work about a point move it to the
 * origin, apply the plain turn or mirror there and move it back, chaining the steps with
 * compose_with. The matrix and the uniform scale are kept apart, so a matrix that only turns or
 * mirrors can be inverted by transposing it; the shear flag marks those that cannot.
 */
#include "MIL/mil_transform.h"

#include <cmath>

mil_matrix mil_matrix::rotation(double angle, const mil_vector& axis)
{
    const mil_unit_vector u = normalise(axis);
    // Without a direction the formula below would leave c times the identity, shrinking vectors
    // instead of keeping them.
    if (u.x == 0.0 && u.y == 0.0 && u.z == 0.0)
        return identity();
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double k = 1.0 - c;
    mil_matrix r;
    r.m[0][0] = k * u.x * u.x + c;
    r.m[1][1] = k * u.y * u.y + c;
    r.m[2][2] = k * u.z * u.z + c;
    // The signs of the s terms suit row vectors: a quarter turn about z has 1 here, taking (1, 0,
    // 0) to (0, 1, 0).
    r.m[0][1] = k * u.x * u.y + s * u.z;
    r.m[1][0] = k * u.x * u.y - s * u.z;
    r.m[0][2] = k * u.x * u.z - s * u.y;
    r.m[2][0] = k * u.x * u.z + s * u.y;
    r.m[1][2] = k * u.y * u.z + s * u.x;
    r.m[2][1] = k * u.y * u.z - s * u.x;
    return r;
}

mil_matrix mil_matrix::reflection(const mil_vector& normal)
{
    const mil_unit_vector n = normalise(normal);
    const double c[3] = {n.x, n.y, n.z};
    // A zero normal subtracts nothing, so the identity remains without a special case.
    mil_matrix r = identity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] -= 2.0 * c[i] * c[j];
    return r;
}

mil_matrix& mil_matrix::operator*=(const mil_matrix& b)
{
    // The product is complete before it is assigned, so b may be this same matrix.
    return *this = *this * b;
}

mil_matrix operator*(const mil_matrix& a, const mil_matrix& b)
{
    mil_matrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

mil_transform mil_transform::scaling(double a, double b, double c)
{
    // The factors are split into a matrix and the length d, whose product restores them: (1, 2, 2)
    // gives d = 3 and a diagonal of 1/3, 2/3, 2/3. The stored scale is thus none of the three
    // factors.
    const double d = std::sqrt(a * a + b * b + c * c);
    if (d == 0.0) {
        // Everything collapses onto the origin; dividing by d would fill the matrix with NaN.
        return mil_transform(mil_matrix::zero(), mil_null_vector, 0.0, false, false, true);
    }
    return mil_transform(mil_matrix::diagonal(a / d, b / d, c / d), mil_null_vector, d, false, false, true);
}

mil_transform mil_transform::rotation(double angle, const mil_vector& axis)
{
    // The flag looks at the angle as given, so a full turn still counts as a rotation.
    const bool turns = angle != 0.0 && !(normalise(axis) == mil_null_unit_vector);
    return mil_transform(mil_matrix::rotation(angle, axis), mil_null_vector, 1.0, turns, false, false);
}

mil_transform mil_transform::rotation_about_line(double angle, const mil_position& point, const mil_vector& axis)
{
    const mil_vector p(point.x, point.y, point.z);
    // The turn leaves only lines through the origin in place, hence the move there first and back
    // last.
    mil_transform t = translation(-p);
    const mil_transform r = rotation(angle, axis);
    t.compose_with(&r);
    const mil_transform back = translation(p);
    t.compose_with(&back);
    return t;
}

mil_transform mil_transform::reflection(const mil_vector& normal)
{
    if (normalise(normal) == mil_null_unit_vector)
        return mil_transform();  // no plane to mirror in
    // A normal along a coordinate axis just flips one sign and does not count as turning. (0, 0,
    // 1) has two zeros and leaves the flag off; (1, 1, 0) has one and sets it.
    const int zeros = (normal.x == 0.0) + (normal.y == 0.0) + (normal.z == 0.0);
    return mil_transform(mil_matrix::reflection(normal), mil_null_vector, 1.0, zeros < 2, true, false);
}

mil_transform mil_transform::reflection_in_plane(const mil_position& point, const mil_vector& normal)
{
    const mil_vector p(point.x, point.y, point.z);
    mil_transform t = translation(-p);
    const mil_transform r = reflection(normal);
    t.compose_with(&r);
    const mil_transform back = translation(p);
    t.compose_with(&back);
    return t;
}

mil_transform mil_transform::placement(const mil_position& origin, const mil_unit_vector& axis,
                                       const mil_unit_vector& reference)
{
    // Removes the part of reference along axis. The two must not be parallel, or q and the third
    // row become zero.
    const mil_unit_vector q = normalise(reference - dot_clamped(reference, axis) * axis);
    return mil_transform(mil_matrix::from_rows(axis, q, cross(axis, q)), mil_vector(origin.x, origin.y, origin.z), 1.0,
                         true, false, false);
}

mil_transform mil_transform::to_z_axis(const mil_vector& d, const mil_position& point)
{
    // Two turns carry z onto d: the first, about y, sets the x component, the second, about x,
    // shares r between y and z. When d lies along x, r is about 0 and the first turn is enough.
    const double r = std::sqrt(d.y * d.y + d.z * d.z);
    mil_transform t = rotation(std::atan2(d.x, r), mil_y_axis);
    if (r > 2.220446049250313e-16) {
        const mil_transform rx = rotation(-std::atan2(d.y / r, d.z / r), mil_x_axis);
        t.compose_with(&rx);
    }
    // t turns the z axis onto d; its transpose turns d onto z. The point is moved to the origin
    // before the turn, so the whole line lands on the z axis, not just its direction.
    const mil_matrix a = t.m_affine.transposed();
    // Translation is added after the matrix, so the shift has to be turned as well; point then
    // maps to exactly the opposite of shift before it is added.
    const mil_vector shift = -(mil_vector(point.x, point.y, point.z) * a);
    return mil_transform(a, shift, t.m_scale, t.m_rotate, t.m_reflect, t.m_shear);
}

void mil_transform::compose_with(const mil_transform* b)
{
    if (b)
        *this = compose(this, b);
}

// Undoes the steps in reverse: subtract the translation, then apply the transposed matrix and 1 /
// scale. Scale 2 with translation (4, 0, 0) gives scale 0.5 and translation (-2, 0, 0). The
// transpose is an inverse only for an orthogonal matrix, so whoever sets another kind must also
// set the shear flag.
mil_transform mil_transform::inverse() const
{
    if (m_shear || m_scale == 0.0 || !std::isfinite(m_scale))
        return mil_transform();
    const mil_transform r(m_affine.transposed(), mil_null_vector, 1.0 / m_scale, m_rotate, m_reflect, false);
    return compose(translation(-m_translation), r);
}

mil_transform inverse(const mil_transform* t)
{
    return t ? t->inverse() : mil_transform();
}

mil_transform compose(const mil_transform* a, const mil_transform* b)
{
    if (!a)
        return b ? *b : mil_transform();
    if (!b)
        return *a;
    // The translation of a passes through the matrix and scale of b: moving by (1, 0, 0) and then
    // scaling by 2 moves by (2, 0, 0). Two mirrorings cancel, so the reflect flags are compared,
    // while rotate and shear stay set once either has them.
    return mil_transform(a->get_matrix() * b->get_matrix(),
                         a->get_translation() * b->get_matrix() * b->get_scale() + b->get_translation(),
                         a->get_scale() * b->get_scale(), a->get_rotate() || b->get_rotate(),
                         a->get_reflect() != b->get_reflect(), a->get_shear() || b->get_shear());
}

bool operator==(const mil_transform& a, const mil_transform& b)
{
    if (!(a.get_scale() == b.get_scale()))
        return false;
    const mil_vector& ta = a.get_translation();
    const mil_vector& tb = b.get_translation();
    // Compared by component because == on mil_vector is tolerant.
    if (!(ta.x == tb.x && ta.y == tb.y && ta.z == tb.z))
        return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(a.get_matrix().m[i][j] == b.get_matrix().m[i][j]))
                return false;
    return true;
}

// Writes to six decimals and leaves the flags out; a null title is skipped.
void mil_transform::print(const char* title, FILE* file) const
{
    if (!file)
        return;
    if (title)
        std::fputs(title, file);
    std::fputs("\n Affine part : \n", file);
    for (const auto& row : m_affine.m)
        std::fprintf(file, "%15.6lf %15.6lf %15.6lf\n", row[0], row[1], row[2]);
    std::fputs("\n Translation part : \n", file);
    std::fprintf(file, "%15.6lf %15.6lf %15.6lf\n", m_translation.x, m_translation.y, m_translation.z);
    std::fputs("\n Scaling part : \n", file);
    std::fprintf(file, "%15.6lf\n\n", m_scale);
}
