#include "thickness/kernel/qmtklCoord3.h"
#include "thickness/kernel/qmtklConstants.h"

#include <ostream>

namespace {

using qmtklConstants::kPi;

// Scaled to unit length, or left as it is when shorter than 1e-20.
qmtklCoord3 UnitOrSame(const qmtklCoord3& v)
{
    const double length = v.Length();
    return length > 1e-20 ? v.Scaled(1.0 / length) : v;
}

double AcosClamped(double c)
{
    if (c < -1.0)
        return kPi;
    if (c > 1.0)
        return 0.0;
    return std::acos(c);
}

} // namespace

qmtklCoord3 qmtklCoord3::ClosestOnSegment(const qmtklCoord3& a, const qmtklCoord3& b) const
{
    const qmtklCoord3 ab = b.Minus(a);
    const double len2 = ab.Dot(ab);
    if (len2 <= 1e-20)
        return a;
    double t = Minus(a).Dot(ab) / len2;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return a.Plus(ab.Scaled(t));
}

bool qmtklCoord3::OnSegment(const qmtklCoord3& a, const qmtklCoord3& b) const
{
    if (Equals(a) || Equals(b))
        return true;
    return DistanceSquared(ClosestOnSegment(a, b)) < 1e-12;
}

void qmtklCoord3::Print(std::ostream& out) const
{
    out << x << " " << y << " " << z;
}

qmtklBox3::qmtklBox3(const qmtklCoord3* points, int n)
{
    if (!points || n < 1)
        return;
    SetTo(points[0]);
    for (int i = 1; i < n; ++i)
        AddPoint(points[i]);
}

void qmtklBox3::AddPoint(const qmtklCoord3& p)
{
    minimum.x = qmtklCoord3::Min(minimum.x, p.x);
    minimum.y = qmtklCoord3::Min(minimum.y, p.y);
    minimum.z = qmtklCoord3::Min(minimum.z, p.z);
    maximum.x = qmtklCoord3::Max(maximum.x, p.x);
    maximum.y = qmtklCoord3::Max(maximum.y, p.y);
    maximum.z = qmtklCoord3::Max(maximum.z, p.z);
}

void qmtklBox3::Inflate(double dx, double dy, double dz)
{
    minimum.Subtract({dx, dy, dz});
    maximum.Add({dx, dy, dz});
}

void qmtklBox3::Translate(double dx, double dy, double dz)
{
    minimum.Add({dx, dy, dz});
    maximum.Add({dx, dy, dz});
}

void qmtklBox3::ScaleAboutCentre(double fx, double fy, double fz)
{
    const qmtklCoord3 c = minimum.Plus(maximum).Scaled(0.5);
    const qmtklCoord3 d = maximum.Minus(minimum);
    const qmtklCoord3 h(d.x * fx / 2, d.y * fy / 2, d.z * fz / 2);
    minimum = c.Minus(h);
    maximum = c.Plus(h);
}

void qmtklBox3::Print(std::ostream& out) const
{
    out << "Minimum: " << minimum.x << " " << minimum.y << " " << minimum.z << "\n";
    out << "Maximum: " << maximum.x << " " << maximum.y << " " << maximum.z << "\n";
}

double AngleAt(const qmtklCoord3& a, const qmtklCoord3& o, const qmtklCoord3& b)
{
    const qmtklCoord3 u = UnitOrSame(a.Minus(o));
    const qmtklCoord3 v = UnitOrSame(b.Minus(o));
    return AcosClamped(u.Dot(v));
}

double SignedAngleAt(const qmtklCoord3& a, const qmtklCoord3& o, const qmtklCoord3& b, const qmtklCoord3& n)
{
    const qmtklCoord3 u = UnitOrSame(a.Minus(o));
    const qmtklCoord3 v = UnitOrSame(b.Minus(o));
    double angle = AcosClamped(u.Dot(v));
    if (std::fabs(angle - kPi) < 1e-6)
        angle = kPi;
    if (v.Cross(u).Dot(n) > 0)
        angle = 2 * kPi - angle;
    return angle;
}

double SignedAngle(const qmtklCoord3& u, const qmtklCoord3& v, const qmtklCoord3& n)
{
    double angle = AcosClamped(u.Dot(v));
    if (u.Cross(v).Dot(n) < 0)
        angle = 2 * kPi - angle;
    return angle;
}

qmtklCoord3 EquilateralApex(const qmtklCoord3& a, const qmtklCoord3& b, const qmtklCoord3& n, double s)
{
    const qmtklCoord3 w = UnitOrSame(n.Cross(b.Minus(a)));
    return a.Plus(b).Scaled(0.5).Plus(w.Scaled(s * qmtklHalfRootThree));
}

qmtklCoord3 BisectorPoint(const qmtklCoord3& a, const qmtklCoord3& o, const qmtklCoord3& b, double s)
{
    const qmtklCoord3 ua = UnitOrSame(a.Minus(o));
    const qmtklCoord3 ub = UnitOrSame(b.Minus(o));
    return a.Plus(b).Plus(ua.Plus(ub).Scaled(s)).Scaled(0.5);
}

void StripPoints(const qmtklCoord3& a, const qmtklCoord3& b, const qmtklCoord3& n, double s, qmtklCoord3& p1,
                 qmtklCoord3& p2)
{
    const double d = a.Distance(b);
    const qmtklCoord3 u = UnitOrSame(b.Minus(a));
    double e = s;
    if (e < 0.7 * d)
        e = 0.7 * d;
    if (e > 1.4 * d)
        e = 1.4 * d;
    qmtklCoord3 w = UnitOrSame(n.Cross(u));
    // (3e - d)(e + d) is positive for every e in [0.7 d, 1.4 d].
    w = w.Scaled(0.5 * std::sqrt((3 * e - d) * (e + d)));
    const qmtklCoord3 apex = a.Plus(b).Scaled(0.5).Plus(w);
    p1 = apex.Plus(u.Scaled(e / 2));
    p2 = p1.Minus(u.Scaled(e));
}

bool SegmentsCross(const qmtklCoord3& p, const qmtklCoord3& a, const qmtklCoord3& b, const qmtklCoord3& c)
{
    const qmtklCoord3 A = a.Minus(p), B = b.Minus(p), C = c.Minus(p);
    if (A.Cross(B).Dot(A.Cross(C)) > 0)
        return false;
    const qmtklCoord3 cb = c.Minus(b);
    return !(cb.Cross(b.Minus(p)).Dot(cb.Cross(b.Minus(a))) > 0);
}

bool PointInPolygon(const qmtklCoord3& p, const qmtklCoord3* v, int n)
{
    bool inside = false;
    if (!v || n < 1)
        return false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const bool spans = (v[i].y <= p.y && p.y < v[j].y) || (v[j].y <= p.y && p.y < v[i].y);
        if (spans && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside;
}

void LineIntersection2D(const qmtklCoord3& a, const qmtklCoord3& b, const qmtklCoord3& q, const double p[2],
                        qmtklCoord3& out, double& t, double& s)
{
    const double D = (b.x - a.x) * (p[1] - q.y) - (b.y - a.y) * (p[0] - q.x);
    if (std::fabs(D) < 1e-20) {
        out.Clear();
        t = s = -1;
        return;
    }
    t = ((p[0] - a.x) * (p[1] - q.y) - (p[1] - a.y) * (p[0] - q.x)) / D;
    out = a.Plus(b.Minus(a).Scaled(t));
    s = -1;
    if (q.x != 0)
        s = out.x / q.x;
    else if (q.y != 0)
        s = out.y / q.y;
    else if (q.z != 0)
        s = out.z / q.z;
}

bool SegmentIntersection2D(const qmtklCoord3& a, const qmtklCoord3& b, const qmtklCoord3& p0, const qmtklCoord3& p1,
                           qmtklCoord3& out)
{
    const double E = (a.x - b.x) * (p1.y - p0.y) - (a.y - b.y) * (p1.x - p0.x);
    if (std::fabs(E) < 1e-20)
        return false;
    const double t = ((p1.x - b.x) * (p1.y - p0.y) - (p1.y - b.y) * (p1.x - p0.x)) / E;
    out = b.Plus(a.Minus(b).Scaled(t));
    double s = -1;
    if (p1.x - p0.x != 0)
        s = (out.x - p0.x) / (p1.x - p0.x);
    else if (p1.y - p0.y != 0)
        s = (out.y - p0.y) / (p1.y - p0.y);
    return t >= 0 && t <= 1 && s >= 0 && s <= 1;
}

double CurvedCentroid(const qmtklCoord3 P[3], const qmtklCoord3 N[3], qmtklCoord3& c, qmtklCoord3& n)
{
    c = P[0].Plus(P[1]).Plus(P[2]).Scaled(1.0 / 3.0);
    n = UnitOrSame(N[0].Plus(N[1]).Plus(N[2]));
    qmtklCoord3 shift;
    int counted = 0;
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        const qmtklCoord3 d = c.Minus(P[i]);
        const double m = d.Length();
        if (m < 1e-10)
            continue;
        const double o = d.Scaled(1.0 / m).Dot(N[i]);
        // A corner normal square to the chord (o near 0) would divide by zero, and one that
        // is not of unit length could give |o| > 1: neither says anything about the bulge.
        if (std::fabs(1 - o) < 1e-5 || std::fabs(o) < 1e-10 || std::fabs(o) > 1.0)
            continue;
        const qmtklCoord3 step = n.Scaled((1 - std::sqrt(1 - o * o)) * m / o);
        if (o > 0)
            shift.Add(step);
        else
            shift.Subtract(step);
        ++counted;
        sum += std::fabs(m / o);
    }
    if (counted == 0)
        return 0.0;
    c.Add(shift.Scaled(1.0 / counted));
    return sum / counted;
}
