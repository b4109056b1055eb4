/*
 * Tests a planar edge against a circle, first through the edge's infinite line and then through
 * its end points. Intersections finds where the line crosses; EdgeStaysOutside asks which
 * crossings lie on the segment itself and falls back on EdgeInside when none does. Without a
 * centre there are no crossings and nothing is inside, so each edge stays outside.
 */
#include "thickness/kernel/qmtklCircle.h"

#include "thickness/kernel/qmtklEdge.h"

#include <cmath>

bool qmtklCircle::EdgeInside(const qmtklEdge& edge) const
{
    if (!centre)
        return false;
    const qmtklPoint c(*centre);
    return edge.GetStart().Distance(c) < radius && edge.GetEnd().Distance(c) < radius;
}

int qmtklCircle::Intersections(const qmtklEdge& edge, qmtklVector& p1, qmtklVector& p2) const
{
    if (!centre)
        return 0;
    qmtklVector f;
    edge.Foot(*centre, f);
    const double d = (*centre - f).Length();
    const double r = radius;
    if (d < r - 1e-5) {
        // Half the chord: radius 5 and a foot at distance 3 give h = 4, so the crossings lie 4
        // either way along the line.
        const double h = std::sqrt(r * r - d * d);
        const double a = edge.A(), b = edge.B();
        qmtklVector u(0.0, 1.0, 0.0);
        if (b != 0.0) {
            const double l = std::sqrt(a * a + b * b);
            u = qmtklVector(b / l, -a / l, 0.0);
        }
        p1 = f + u * h;
        p2 = f - u * h;
        return 2;
    }
    if (d > r - 1e-5 && d < r + 1e-5) {
        p1 = qmtklVector(f.x, f.y, 0.0);
        return 1;
    }
    return 0;
}

bool qmtklCircle::EdgeStaysOutside(const qmtklEdge& edge) const
{
    qmtklVector p1, p2;
    if (Intersections(edge, p1, p2) < 2)
        return !EdgeInside(edge);
    const bool on1 = edge.IsOnSegment(p1), on2 = edge.IsOnSegment(p2);
    if (!on1 && !on2)
        return !EdgeInside(edge);
    if (on1 && on2)
        return false;
    const qmtklPoint q(on1 ? p1 : p2);
    const qmtklPoint s = edge.GetStart(), e = edge.GetEnd();
    const qmtklPoint c(*centre);
    // The one crossing at an end of the edge: outside when the other end is not inside.
    if (q.IsEqual(s))
        return e.Distance(c) >= radius - 1e-5;
    if (q.IsEqual(e))
        return s.Distance(c) >= radius - 1e-5;
    return false;
}
