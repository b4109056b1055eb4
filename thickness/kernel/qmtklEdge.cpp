#include "thickness/kernel/qmtklEdge.h"

#include "thickness/kernel/qmtklFacetDetails.h"
#include "thickness/kernel/qmtklRectangle.h"

#include <algorithm>
#include <cmath>

qmtklEdge::qmtklEdge(const qmtklVector& p1, const qmtklVector& p2, int id) : m_nId(id)
{
    p1.CopyTo(m_start);
    p2.CopyTo(m_end);
    SetLineThrough(p1.x, p1.y, p2.x, p2.y);
}

qmtklEdge::qmtklEdge(double a, double b, double c, int id) : m_a(a), m_b(b), m_c(c), m_nId(id) {}

qmtklEdge::qmtklEdge(double x1, double y1, double z1, double x2, double y2, double z2, int id)
    : m_start{x1, y1, z1}, m_end{x2, y2, z2}, m_nId(id)
{
    if (z1 == 0.0 && z2 == 0.0)
        SetLineThrough(x1, y1, x2, y2);
}

qmtklEdge::qmtklEdge() = default;

void qmtklEdge::SetLineThrough(double x1, double y1, double x2, double y2)
{
    if (x2 == x1)
        SetLine(1.0, 0.0, -x2);
    else if (y2 == y1)
        SetLine(0.0, 1.0, -y2);
    else
        SetLine(y2 - y1, x1 - x2, (x2 - x1) * y1 - (y2 - y1) * x1);
}

double qmtklEdge::GetValueUnscaled() const
{
    if (m_dValue < 0.0)
        return -1.0;
    return m_dValue / qmtklGetScaleFactor();
}

qmtklPoint qmtklEdge::GetMidpoint() const
{
    return {(m_start[0] + m_end[0]) / 2, (m_start[1] + m_end[1]) / 2, (m_start[2] + m_end[2]) / 2};
}

void qmtklEdge::GetMidpoint(double out[3]) const
{
    GetMidpoint().CopyTo(out);
}

qmtklVector qmtklEdge::GetDirection() const
{
    qmtklVector d = GetEnd() - GetStart();
    return d.Normalise();
}

qmtklRectangle qmtklEdge::GetRectangle() const
{
    const qmtklPoint lo(std::min(m_start[0], m_end[0]), std::min(m_start[1], m_end[1]), 0.0);
    const qmtklPoint hi(std::max(m_start[0], m_end[0]), std::max(m_start[1], m_end[1]), 0.0);
    return qmtklRectangle(lo, hi);
}

int qmtklEdge::Intersect(const qmtklEdge& l1, const qmtklEdge& l2, double& x, double& y)
{
    const double d = l1.m_b * l2.m_a - l2.m_b * l1.m_a;
    if (d > -1e-5 && d < 1e-5)
        return 0;
    x = (l2.m_b * l1.m_c - l1.m_b * l2.m_c) / d;
    y = -(l1.m_c * l2.m_a - l2.m_c * l1.m_a) / d;
    return 1;
}

int qmtklEdge::Intersect(const qmtklEdge& l1, const qmtklEdge& l2, qmtklVector& out)
{
    double x = 0.0, y = 0.0;
    const int found = Intersect(l1, l2, x, y);
    out.x = x;
    out.y = y;
    return found;
}

void qmtklEdge::Foot(const qmtklVector& p, qmtklVector& out) const
{
    const double t = m_b * p.x - m_a * p.y;
    const double q = m_a * m_a + m_b * m_b;
    if (q == 0.0) {
        // No line: the point is its own foot.
        out = qmtklVector(p.x, p.y, 0.0);
        return;
    }
    out = qmtklVector((m_b * t - m_c * m_a) / q, -(m_c * m_b + m_a * t) / q, 0.0);
}

void qmtklEdge::Perpendicular(qmtklEdge& out, const qmtklVector& p) const
{
    out = qmtklEdge();
    out.SetLine(-m_b, m_a, m_b * p.x - m_a * p.y);
}

double qmtklEdge::DistanceToLine(const qmtklVector& p) const
{
    const qmtklVector d = GetDirection();
    const qmtklVector s(m_start[0], m_start[1], 0.0);
    return d.Cross(s - p).Length();
}

int qmtklEdge::IsOnLine(const qmtklVector& p) const
{
    return DistanceToLine(p) < double(1e-7f);
}

int qmtklEdge::IsOnSegment(const qmtklVector& p) const
{
    const qmtklVector s(m_start[0], m_start[1], 0.0);
    const qmtklVector e(m_end[0], m_end[1], 0.0);
    const double sum = (p - s).Length() + (p - e).Length();
    return std::fabs(sum - (s - e).Length()) < 1e-5;
}

qmtklVector qmtklEdge::InPlaneNormal(const double n[3]) const
{
    qmtklVector unit(n);
    unit.Normalise();
    return GetDirection().Cross(unit);
}

void qmtklEdge::InPlaneNormal(const double n[3], double out[3]) const
{
    InPlaneNormal(n).CopyTo(out);
}

int qmtklEdge::Bisectors(const qmtklEdge& other, qmtklEdge& out1, qmtklEdge& out2) const
{
    double px = 0.0, py = 0.0;
    if (Intersect(*this, other, px, py)) {
        const double l1 = 2.0 * std::hypot(m_a, m_b);
        const double l2 = 2.0 * std::hypot(other.m_a, other.m_b);
        const double n1[2] = {m_a / l1, m_b / l1};
        const double n2[2] = {other.m_a / l2, other.m_b / l2};
        const double c1[2] = {n1[0] + n2[0], n1[1] + n2[1]};
        const double c2[2] = {n2[0] - n1[0], n2[1] - n1[1]};
        out1 = qmtklEdge();
        out1.SetLine(c1[0], c1[1], -(c1[0] * px + c1[1] * py));
        out1.m_start[0] = px;
        out1.m_start[1] = py;
        out2 = qmtklEdge();
        out2.SetLine(c2[0], c2[1], -(c2[0] * px + c2[1] * py));
        out2.m_start[0] = px;
        out2.m_start[1] = py;
        return 2;
    }
    const qmtklVector s(other.m_start);
    qmtklVector f;
    Foot(s, f);
    const double mx = (f.x + s.x) / 2, my = (f.y + s.y) / 2;
    out1 = qmtklEdge();
    out1.SetLine(m_a, m_b, -(m_a * mx + m_b * my));
    out1.m_start[0] = mx;
    out1.m_start[1] = my;
    return 1;
}
