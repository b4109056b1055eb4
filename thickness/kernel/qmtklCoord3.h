#pragma once
// Plain coordinate triples and boxes of the kernel's mesh and section code, with the angle
// functions and small constructions that code uses. No state, no allocation.

#include <cmath>
#include <iosfwd>

struct qmtklCoord3 {
    double x = 0.0, y = 0.0, z = 0.0;

    qmtklCoord3() = default;
    qmtklCoord3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

    void Set(double ax, double ay, double az) { x = ax, y = ay, z = az; }
    void SetAll(double v) { x = y = z = v; }
    void Clear() { x = y = z = 0.0; }
    double Get(int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : 0.0)); }

    qmtklCoord3 Scaled(double s) const { return {x * s, y * s, z * s}; }
    qmtklCoord3 Minus(const qmtklCoord3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    qmtklCoord3 Plus(const qmtklCoord3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    qmtklCoord3 Negated() const { return {-x, -y, -z}; }
    // (0, 0, 0) when s is exactly 0.
    qmtklCoord3 Divided(double s) const { return s == 0.0 ? qmtklCoord3() : qmtklCoord3(x / s, y / s, z / s); }

    void Scale(double s) { x *= s, y *= s, z *= s; }
    void Add(const qmtklCoord3& b) { x += b.x, y += b.y, z += b.z; }
    void Subtract(const qmtklCoord3& b) { x -= b.x, y -= b.y, z -= b.z; }
    // Unchanged when |s| < 1e-20.
    void Divide(double s)
    {
        if (std::fabs(s) < 1e-20)
            return;
        x /= s, y /= s, z /= s;
    }

    double Dot(const qmtklCoord3& b) const { return x * b.x + y * b.y + z * b.z; }
    qmtklCoord3 Cross(const qmtklCoord3& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
    double Length() const { return std::sqrt(Dot(*this)); }
    double DistanceSquared(const qmtklCoord3& b) const { return Minus(b).Dot(Minus(b)); }
    double Distance(const qmtklCoord3& b) const { return std::sqrt(DistanceSquared(b)); }
    bool Equals(const qmtklCoord3& b) const { return x == b.x && y == b.y && z == b.z; }

    qmtklCoord3 ClosestOnSegment(const qmtklCoord3& a, const qmtklCoord3& b) const;
    bool OnSegment(const qmtklCoord3& a, const qmtklCoord3& b) const;
    void Print(std::ostream& out) const;

    static double Max(double a, double b) { return a > b ? a : b; }
    static double Min(double a, double b) { return a < b ? a : b; }
};

struct qmtklBox3 {
    qmtklCoord3 minimum, maximum;

    qmtklBox3() = default;
    explicit qmtklBox3(const qmtklCoord3& p) : minimum(p), maximum(p) {}
    qmtklBox3(const qmtklCoord3& p, const qmtklCoord3& q) : minimum(p), maximum(p) { AddPoint(q); }
    qmtklBox3(const qmtklCoord3& p, const qmtklCoord3& q, const qmtklCoord3& r) : minimum(p), maximum(p)
    {
        AddPoint(q);
        AddPoint(r);
    }
    // n < 1 gives the empty box at the origin.
    qmtklBox3(const qmtklCoord3* points, int n);

    void SetTo(const qmtklCoord3& p) { minimum = maximum = p; }
    void AddPoint(const qmtklCoord3& p);
    void AddBox(const qmtklBox3& b)
    {
        AddPoint(b.minimum);
        AddPoint(b.maximum);
    }
    void Inflate(double d) { Inflate(d, d, d); }
    void Inflate(double dx, double dy, double dz);
    void Translate(double dx, double dy, double dz);
    void ScaleAboutCentre(double f) { ScaleAboutCentre(f, f, f); }
    void ScaleAboutCentre(double fx, double fy, double fz);
    void Print(std::ostream& out) const;
};

inline constexpr double qmtklDegreesPerRadian = 57.29577951308232;
inline constexpr double qmtklRadiansPerDegree = 0.017453292519943;
inline constexpr double qmtklHalfRootThree = 0.866025403784439;

// Angle at o between a - o and b - o, radians in [0, pi].
double AngleAt(const qmtklCoord3& a, const qmtklCoord3& o, const qmtklCoord3& b);
// As AngleAt, measured round n: [0, 2 pi).
double SignedAngleAt(const qmtklCoord3& a, const qmtklCoord3& o, const qmtklCoord3& b, const qmtklCoord3& n);
double SignedAngle(const qmtklCoord3& u, const qmtklCoord3& v, const qmtklCoord3& n);

qmtklCoord3 EquilateralApex(const qmtklCoord3& a, const qmtklCoord3& b, const qmtklCoord3& n, double s);
qmtklCoord3 BisectorPoint(const qmtklCoord3& a, const qmtklCoord3& o, const qmtklCoord3& b, double s);
void StripPoints(const qmtklCoord3& a, const qmtklCoord3& b, const qmtklCoord3& n, double s, qmtklCoord3& p1,
                 qmtklCoord3& p2);
bool SegmentsCross(const qmtklCoord3& p, const qmtklCoord3& a, const qmtklCoord3& b, const qmtklCoord3& c);
bool PointInPolygon(const qmtklCoord3& p, const qmtklCoord3* vertices, int n);
void LineIntersection2D(const qmtklCoord3& a, const qmtklCoord3& b, const qmtklCoord3& q, const double p[2],
                        qmtklCoord3& out, double& t, double& s);
bool SegmentIntersection2D(const qmtklCoord3& a, const qmtklCoord3& b, const qmtklCoord3& p0, const qmtklCoord3& p1,
                           qmtklCoord3& out);
double CurvedCentroid(const qmtklCoord3 P[3], const qmtklCoord3 N[3], qmtklCoord3& c, qmtklCoord3& n);
