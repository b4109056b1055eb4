/*
 * Gives a planar point its equality, box, angle and nearness tests, and removes triangles from the
 * list kept at the point. Positions enter the three-dimensional box and angle helpers with z = 0.
 * That list has one cursor, shared by the removal walk and AddTriangle.
 */
#include "thickness/kernel/qmmshPoint2d.h"

#include "thickness/kernel/qmmshTriangle2d.h"
#include "thickness/kernel/qmtklGeometry.h"

#include <algorithm>
#include <cmath>

int qmmshPoint2d::IsSame(const qmtklEntity* other) const
{
    const auto* p = dynamic_cast<const qmmshPoint2d*>(other);
    return p && IsSame(*p);
}

int qmmshPoint2d::OverlapsBox(const double box[6]) const
{
    const double p[3] = {x, y, 0.0};
    return qmtklPointInBoxTol(p, box, 1e-5);
}

void qmmshPoint2d::GetBox(double box[6]) const
{
    box[0] = box[3] = x;
    box[1] = box[4] = y;
    box[2] = box[5] = 0.0;
}

double qmmshPoint2d::MaxAngle(const qmmshPoint2d& a, const qmmshPoint2d& b) const
{
    const double ta[3] = {a.x - x, a.y - y, 0.0}, tb[3] = {b.x - x, b.y - y, 0.0};
    const double at[3] = {x - a.x, y - a.y, 0.0}, ab[3] = {b.x - a.x, b.y - a.y, 0.0};
    const double bt[3] = {x - b.x, y - b.y, 0.0}, ba[3] = {a.x - b.x, a.y - b.y, 0.0};
    return std::max({qmtklAngleBetween(ta, tb), qmtklAngleBetween(at, ab), qmtklAngleBetween(bt, ba)});
}

int qmmshPoint2d::IsNear(const qmmshPoint2d& p) const
{
    // The limit is about 0.0032, so points 0.003 apart are near without being the same under the
    // 1e-5 of IsSame.
    const double dx = x - p.x, dy = y - p.y;
    return std::sqrt(dx * dx + dy * dy) < std::sqrt(1e-5);
}

void qmmshPoint2d::RemoveTriangle(const qmmshTriangle2d* t)
{
    if (triangles.Count() == 0)
        return;
    triangles.Rewind();
    for (;;) {
        // Matches by vertices, so t may be a different object from the listed one; only the first
        // match is removed.
        if (triangles.Current()->HasVerticesOf(*t)) {
            triangles.RemoveCurrent();
            return;
        }
        if (triangles.AtEnd())
            break;
        triangles.Next();
    }
    triangles.Rewind();
}
