#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklConstants.h"

#include "thickness/kernel/qmtklEntity.h"

#include <algorithm>
#include <vector>

namespace {

constexpr double e = qmtklTolerance;
using qmtklConstants::kPi;
constexpr double kDegrees = 180.0 / kPi;

inline double ClampCosine(double c)
{
    return c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
}

inline bool Within(double a, double b, double margin)
{
    return b - margin < a && a < b + margin;
}

} // namespace

int qmtklNormalise(double v[3])
{
    const double length = qmtklLength(v);
    if (length == 0.0)
        return 0;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
    return 1;
}

int qmtklUnitCross(const double a[3], const double b[3], double out[3])
{
    double c[3];
    qmtklCross(a, b, c);
    for (double& ci : c)
        if (std::fabs(ci) < e)
            ci = 0.0;
    const double length = qmtklLength(c);
    if (length == 0.0)
        return 0;
    out[0] = c[0] / length;
    out[1] = c[1] / length;
    out[2] = c[2] / length;
    return 1;
}

double qmtklDot(const double* a, const double* b)
{
    return a && b ? qmtklDot3(a, b) : 0.0;
}

double qmtklDistance(const double* a, const double* b)
{
    return a && b ? std::sqrt(qmtklDistanceSquared(a, b)) : 0.0;
}

int qmtklWithinDistance(const double a[3], const double b[3], double s)
{
    return s + e > qmtklDistanceSquared(a, b);
}

double qmtklAngleBetween(const double a[3], const double b[3])
{
    const double la = qmtklLength(a);
    const double lb = qmtklLength(b);
    if (std::fabs(la) < e && std::fabs(lb) < e)
        return -kDegrees;
    if (Within(a[0], b[0], 5e-5) && Within(a[1], b[1], 1e-4) && Within(a[2], b[2], 1e-4))
        return 0.0;
    if (Within(a[0], -b[0], 5e-5) && Within(a[1], -b[1], 1e-4) && Within(a[2], -b[2], 1e-4))
        return 180.0;
    // The direction of a zero vector is undefined: answer the "no angle" value instead of
    // not-a-number also when only one of them is zero.
    if (la == 0.0 || lb == 0.0)
        return -kDegrees;
    return std::acos(ClampCosine(qmtklDot3(a, b) / (la * lb))) * kDegrees;
}

void qmtklRotateAboutAxis(double out[3], const double v[3], double angle, double axis[3])
{
    if (!qmtklNormalise(axis)) {
        out[0] = v[0];
        out[1] = v[1];
        out[2] = v[2];
        return;
    }
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    const double x = axis[0], y = axis[1], z = axis[2];
    const double r[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                            {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                            {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    const double vx = v[0], vy = v[1], vz = v[2];
    for (int i = 0; i < 3; ++i)
        out[i] = r[i][0] * vx + r[i][1] * vy + r[i][2] * vz;
}

void qmtklTransformRows(double v[3], const double row0[3], const double row1[3], const double row2[3])
{
    const double x = qmtklDot3(row0, v), y = qmtklDot3(row1, v), z = qmtklDot3(row2, v);
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void qmtklProjectOnLine(const double p[3], const double q[3], const double d[3], double out[3])
{
    double pq[3];
    qmtklSub(p, q, pq);
    const double k = qmtklDot3(pq, d);
    for (int i = 0; i < 3; ++i)
        out[i] = q[i] + k * d[i];
}

double qmtklLineFoot(const double c[3], const double p[3], const double d[3], double out[3])
{
    double cp[3];
    qmtklSub(c, p, cp);
    double g = qmtklDot3(d, cp);
    const double length = qmtklLength(d);
    if (!(std::fabs(length) < e))
        g /= length;
    if (out)
        for (int i = 0; i < 3; ++i)
            out[i] = c[i] - g * d[i];
    return g;
}

int qmtklFacingPoints(const double p1[3], const double n1[3], const double p2[3], const double n2[3])
{
    const double a = std::sqrt(qmtklDistanceSquared(p1, p2));
    double m1[3], m2[3];
    for (int i = 0; i < 3; ++i) {
        m1[i] = p1[i] + a / 2 * n1[i];
        m2[i] = p2[i] + a / 2 * n2[i];
    }
    return a > std::sqrt(qmtklDistanceSquared(m1, m2));
}

int qmtklAreCollinear(const double a[3], const double b[3], const double c[3])
{
    double ab[3], ac[3], out[3];
    qmtklSub(b, a, ab);
    qmtklSub(c, a, ac);
    return !qmtklUnitCross(ab, ac, out);
}

int qmtklSideOfPlane(const double p[3], const double n[3], const double q[3])
{
    const double s = qmtklDot3(n, q) - qmtklDot3(n, p);
    if (std::fabs(s) < 1e-8)
        return 0;
    return s > 0 ? 1 : -1;
}

double qmtklMinMax(int count, const double* values, double* maxOut, double* minOut)
{
    if (count < 1 || !values) {
        if (maxOut)
            *maxOut = 0.0;
        if (minOut)
            *minOut = 0.0;
        return 0.0;
    }
    double hi = values[0], lo = values[0];
    for (int i = 1; i < count; ++i) {
        hi = std::max(hi, values[i]);
        lo = std::min(lo, values[i]);
    }
    if (maxOut)
        *maxOut = hi;
    if (minOut)
        *minOut = lo;
    return values[0];
}

double qmtklMaxOf(int count, const double* values)
{
    if (count < 1 || !values)
        return 0.0;
    double hi = values[0];
    for (int i = 1; i < count; ++i)
        hi = std::max(hi, values[i]);
    return hi;
}

double qmtklMinOf(int count, const double* values)
{
    if (count < 1 || !values)
        return 0.0;
    double lo = values[0];
    for (int i = 1; i < count; ++i)
        lo = std::min(lo, values[i]);
    return lo;
}

// ---- triangles ---------------------------------------------------------------------------

void qmtklTriangleCentroid(const double a[3], const double b[3], const double c[3], double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = (a[i] + b[i] + c[i]) * 0.3333333333333333;
}

int qmtklCircumcentre(const double a[3], const double b[3], const double c[3], double out[3])
{
    double ab[3], ac[3], m[3] = {0, 0, 0}, w[3] = {0, 0, 0};
    qmtklSub(b, a, ab);
    qmtklSub(c, a, ac);
    qmtklUnitCross(ab, ac, m);
    const int result = qmtklUnitCross(ab, m, w);
    double cb[3];
    qmtklSub(c, b, cb);
    const double t = qmtklDot3(w, cb);
    if (t > e) {
        double mid[3];
        for (int i = 0; i < 3; ++i)
            mid[i] = (b[i] + c[i]) / 2 - (a[i] + b[i]) / 2;
        const double s = qmtklDot3(cb, mid) / t;
        for (int i = 0; i < 3; ++i)
            out[i] = (a[i] + b[i]) / 2 + s * w[i];
    } else {
        for (int i = 0; i < 3; ++i)
            out[i] = (b[i] + c[i]) / 2;
    }
    return result;
}

void qmtklIncentre(const double a[3], const double b[3], const double c[3], double out[3])
{
    const double lab = std::sqrt(qmtklDistanceSquared(a, b));
    const double lbc = std::sqrt(qmtklDistanceSquared(b, c));
    const double lca = std::sqrt(qmtklDistanceSquared(c, a));
    const double d = lab + lbc + lca;
    if (std::fabs(d) < e) {
        out[0] = a[0];
        out[1] = a[1];
        out[2] = a[2];
        return;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = (lbc * a[i] + lca * b[i] + lab * c[i]) / d;
}

void qmtklTriangleBox(const double a[3], const double b[3], const double c[3], double box[6])
{
    for (int i = 0; i < 3; ++i) {
        box[i] = std::min(a[i], std::min(b[i], c[i]));
        box[i + 3] = std::max(a[i], std::max(b[i], c[i]));
    }
}

int qmtklPolygonNormal(const double* points, int count, double out[3])
{
    if (count < 3 || !points)
        return 0;
    const double* p0 = points;
    const double* p1 = points + 3;
    double d0[3];
    qmtklSub(p0, p1, d0);
    for (int i = 2; i < count; ++i) {
        double di[3], n[3];
        qmtklSub(points + 3 * i, p1, di);
        const double angle = qmtklAngleBetween(di, d0);
        if (angle > e && angle < 179.99999 && qmtklUnitCross(di, d0, n)) {
            out[0] = n[0];
            out[1] = n[1];
            out[2] = n[2];
            return 1;
        }
    }
    return 0;
}

double qmtklPointTriangleDistance(const double p[3], const double a[3], const double b[3], const double c[3],
                                  double closest[3])
{
    double e0[3], e1[3], dv[3];
    qmtklSub(b, a, e0);
    qmtklSub(c, a, e1);
    qmtklSub(a, p, dv);
    const double A = qmtklDot3(e0, e0), B = qmtklDot3(e0, e1), C = qmtklDot3(e1, e1);
    const double D = qmtklDot3(e0, dv), E = qmtklDot3(e1, dv), F = qmtklDot3(dv, dv);
    const double det = A * C - B * B;
    double s = B * E - C * D;
    double t = B * D - A * E;
    // Zero-length edges make a denominator zero: the corner or segment answer is then the
    // right one, so a zero denominator falls back to the end of the parameter range.
    auto ratio = [](double num, double den) { return den > 0.0 ? num / den : 0.0; };
    const double edgeDen = A - 2 * B + C;

    if (s + t <= det) {
        if (s < 0) {
            if (t < 0) { // region 4
                // The nearest point lies on one of the two edges at a, not always at a
                // itself: taking the corner outright overstates the distance.
                if (D < 0) {
                    t = 0;
                    s = A <= -D ? 1 : ratio(-D, A);
                } else {
                    s = 0;
                    t = E >= 0 ? 0 : (C <= -E ? 1 : ratio(-E, C));
                }
            } else { // region 3
                s = 0;
                t = E >= 0 ? 0 : (C <= -E ? 1 : ratio(-E, C));
            }
        } else if (t < 0) { // region 5
            t = 0;
            s = D >= 0 ? 0 : (A <= -D ? 1 : ratio(-D, A));
        } else { // region 0
            if (det > 0) {
                s /= det;
                t /= det;
            } else {
                // Collinear corners: the nearest point of the three edges decides.
                s = 0;
                t = 0;
            }
        }
    } else if (s < 0) { // region 2
        if (C + E > B + D) {
            const double num = C + E - B - D;
            s = num >= edgeDen ? 1 : ratio(num, edgeDen);
            t = 1 - s;
        } else {
            s = 0;
            t = C + E <= 0 ? 1 : (E >= 0 ? 0 : ratio(-E, C));
        }
    } else if (t < 0) { // region 6
        if (A + D > B + E) {
            const double num = A + D - B - E;
            t = num >= edgeDen ? 1 : ratio(num, edgeDen);
            s = 1 - t;
        } else {
            t = 0;
            s = A + D <= 0 ? 1 : (D >= 0 ? 0 : ratio(-D, A));
        }
    } else { // region 1
        const double num = C + E - B - D;
        s = num <= 0 ? 0 : (num >= edgeDen ? 1 : ratio(num, edgeDen));
        t = 1 - s;
    }

    double q[3];
    for (int i = 0; i < 3; ++i)
        q[i] = a[i] + s * e0[i] + t * e1[i];
    if (det <= 0.0) {
        // Degenerate triangle: the closest point of its three sides.
        auto onSegment = [&](const double u[3], const double w[3], double out[3]) {
            double uw[3], up[3];
            qmtklSub(w, u, uw);
            qmtklSub(p, u, up);
            const double len2 = qmtklDot3(uw, uw);
            double k = len2 > 0.0 ? qmtklDot3(up, uw) / len2 : 0.0;
            k = std::clamp(k, 0.0, 1.0);
            for (int i = 0; i < 3; ++i)
                out[i] = u[i] + k * uw[i];
            return qmtklDistanceSquared(p, out);
        };
        double best[3], cand[3];
        double d2 = onSegment(a, b, best);
        double d;
        if ((d = onSegment(b, c, cand)) < d2) {
            d2 = d;
            std::copy(cand, cand + 3, best);
        }
        if ((d = onSegment(c, a, cand)) < d2) {
            d2 = d;
            std::copy(cand, cand + 3, best);
        }
        if (closest)
            std::copy(best, best + 3, closest);
        return d2;
    }
    if (closest)
        std::copy(q, q + 3, closest);
    const double d2 = A * s * s + 2 * B * s * t + C * t * t + 2 * D * s + 2 * E * t + F;
    // Rounding can leave a tiny negative value for points in the triangle's plane.
    return d2 < 0.0 ? 0.0 : d2;
}

int qmtklSphereMeetsTriangle(const double centre[3], double r, const double a[3], const double b[3],
                             const double c[3])
{
    return qmtklPointTriangleDistance(centre, a, b, c, nullptr) < r * r + e;
}

int qmtklCloserToTriangle(const double p[3], const double a[3], const double b[3], const double c[3], double& best,
                          double margin)
{
    const double d = std::sqrt(std::fabs(qmtklPointTriangleDistance(p, a, b, c, nullptr)));
    if (d < best - margin) {
        best = d;
        return 1;
    }
    return 0;
}

namespace {

// Sum of the angles the three corners subtend at p; 2 pi when p lies in the triangle.
// A corner at p itself (zero-length direction) makes p a point of the triangle.
bool AngleSumInside(const double p[3], const double a[3], const double b[3], const double c[3], double margin)
{
    double u[3][3];
    qmtklSub(a, p, u[0]);
    qmtklSub(b, p, u[1]);
    qmtklSub(c, p, u[2]);
    for (auto& v : u)
        if (!qmtklNormalise(v))
            return true;
    const double sum = std::acos(ClampCosine(qmtklDot3(u[0], u[1]))) +
                       std::acos(ClampCosine(qmtklDot3(u[1], u[2]))) +
                       std::acos(ClampCosine(qmtklDot3(u[2], u[0])));
    return std::fabs(sum - 2 * kPi) < margin;
}

// p lies so far outside the triangle, seen along its normal, that the angles its corners
// subtend at p sum to less than 2 pi - 0.01 with room to spare: a point at distance d from
// the triangle sees no two corners under more than pi - 2 atan(2 d / longest side), and the sum
// outside is twice the largest angle, so d > 0.00126 x the longest side is enough; the test asks
// 0.004 of it. The distance is at least the barycentric weight below zero times the smallest
// height. A triangle without area decides nothing.
bool FarOutsideTriangle(const double p[3], const double a[3], const double b[3], const double c[3])
{
    double ab[3], bc[3], ca[3], n[3];
    qmtklSub(b, a, ab);
    qmtklSub(c, b, bc);
    qmtklSub(a, c, ca);
    qmtklCross(ab, bc, n);
    const double n2 = qmtklDot3(n, n);
    const double longest2 = std::max({qmtklDot3(ab, ab), qmtklDot3(bc, bc), qmtklDot3(ca, ca)});
    if (!(n2 > 1e-24 * longest2 * longest2))
        return false;
    // The least weight must lie below -0.004 x longest / smallest height = -0.004 x longest^2 / |n|.
    const double bound = -0.004 * longest2 / std::sqrt(n2);
    const double* corner[3] = {a, b, c};
    const double* side[3] = {bc, ca, ab}; // the side opposite each corner, in turn
    for (int k = 0; k < 3; ++k) {
        // The weight of corner k: the side opposite it against p, over the whole.
        const double* s = corner[(k + 1) % 3];
        double sp[3], x[3];
        qmtklSub(p, s, sp);
        qmtklCross(side[k], sp, x);
        if (qmtklDot3(x, n) / n2 < bound)
            return true;
    }
    return false;
}

} // namespace

int qmtklPointInTriangle(const double p[3], const double a[3], const double b[3], const double c[3])
{
    double box[6];
    qmtklTriangleBox(a, b, c, box);
    if (!qmtklPointInBoxTol(p, box, e))
        return 0;
    for (const double* corner : {a, b, c})
        if (p[0] == corner[0] && p[1] == corner[1] && p[2] == corner[2])
            return 1;
    // The angle sum below answers 0 for such points; this costs a fraction of it.
    if (FarOutsideTriangle(p, a, b, c))
        return 0;
    return AngleSumInside(p, a, b, c, 0.01);
}

int qmtklPointInTriangleTol(const double p[3], const double a[3], const double b[3], const double c[3], double t)
{
    double box[6];
    qmtklTriangleBox(a, b, c, box);
    if (!qmtklPointInBoxTol(p, box, t))
        return 0;
    return AngleSumInside(p, a, b, c, 0.02);
}

int qmtklPointInTriangleByNormal(const double p[3], const double a[3], const double b[3], const double c[3],
                                 const double n[3])
{
    double box[6];
    qmtklTriangleBox(a, b, c, box);
    if (!qmtklPointInBoxTol(p, box, e))
        return 0;
    const double* corners[4] = {a, b, c, a};
    for (int k = 0; k < 3; ++k) {
        const double* s = corners[k];
        const double* end = corners[k + 1];
        double edge[3], toP[3], dir[3];
        for (int i = 0; i < 3; ++i) {
            edge[i] = 10 * (end[i] - s[i]);
            toP[i] = 10 * (p[i] - s[i]);
        }
        if (qmtklUnitCross(edge, toP, dir))
            for (int i = 0; i < 3; ++i)
                if (!(std::fabs(dir[i] - n[i]) < e))
                    return 0;
    }
    return 1;
}

// ---- boxes, rays, planes, spheres ----------------------------------------------------------

int qmtklBoxesOverlap(const double box1[6], const double box2[6])
{
    for (int i = 0; i < 3; ++i) {
        const double h1 = (box1[i + 3] - box1[i]) / 2, h2 = (box2[i + 3] - box2[i]) / 2;
        const double c1 = (box1[i + 3] + box1[i]) / 2, c2 = (box2[i + 3] + box2[i]) / 2;
        if (!(h1 + h2 >= std::fabs(c1 - c2)))
            return 0;
    }
    return 1;
}

void qmtklBoxUnion(const double box1[6], const double box2[6], double out[6])
{
    for (int i = 0; i < 3; ++i) {
        out[i] = std::min(box1[i], box2[i]);
        out[i + 3] = std::max(box1[i + 3], box2[i + 3]);
    }
}

double qmtklBoxSurfaceArea(const double box[6])
{
    const double dx = box[3] - box[0], dy = box[4] - box[1], dz = box[5] - box[2];
    return 2 * (dx * dy + dy * dz + dz * dx);
}

void qmtklBoxOfBodies(qmtklEntity* const* bodies, int count, double out[6])
{
    std::fill(out, out + 6, 0.0);
    if (count < 1 || !bodies || !bodies[0])
        return;
    bodies[0]->GetBox(out);
    for (int i = 1; i < count; ++i) {
        if (!bodies[i])
            continue;
        double box[6];
        bodies[i]->GetBox(box);
        qmtklBoxUnion(out, box, out);
    }
}

int qmtklRayPlane(const double p[3], const double d[3], const double n[3], double k, double& t)
{
    const double den = qmtklDot3(n, d);
    if (std::fabs(den) < e)
        return 0;
    t = -(qmtklDot3(n, p) + k) / den;
    return t > e;
}

int qmtklRayTriangle(const double p[3], const double d[3], const double a[3], const double b[3], const double c[3],
                     const double n[3], double& squaredLength)
{
    double t;
    if (!qmtklRayPlane(p, d, n, -qmtklDot3(n, a), t))
        return 0;
    const double hit[3] = {p[0] + t * d[0], p[1] + t * d[1], p[2] + t * d[2]};
    if (!qmtklPointInTriangle(hit, a, b, c))
        return 0;
    squaredLength = t * t * qmtklDot3(d, d);
    return 1;
}

int qmtklRaySphere(const double c[3], double r, const double p[3], const double d[3], double out[3])
{
    double pc[3];
    qmtklSub(p, c, pc);
    const double e1 = qmtklDot3(pc, d);
    const double disc = e1 * e1 - qmtklDot3(pc, pc) + r * r;
    if (disc < 0.0)
        return 0; // the line passes the sphere by
    const double h = std::sqrt(disc);
    double q[3];
    for (int i = 0; i < 3; ++i)
        q[i] = p[i] + (h - e1) * d[i];
    if (!qmtklWithinDistance(q, c, r * r)) {
        for (int i = 0; i < 3; ++i)
            q[i] = p[i] + (-h - e1) * d[i];
        if (!qmtklWithinDistance(q, c, r * r))
            return 0;
    }
    std::copy(q, q + 3, out);
    return 1;
}

int qmtklRayMeetsBox(const double p[3], const double d[3], const double box[6])
{
    double tmin = -1e9, tmax = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double centre = (box[i] + box[i + 3]) / 2;
        const double half = box[i + 3] - box[i];
        const double lo = centre - half, hi = centre + half;
        if (std::fabs(d[i]) > e) {
            double t1 = (lo - p[i]) / d[i], t2 = (hi - p[i]) / d[i];
            if (t1 > t2)
                std::swap(t1, t2);
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            if (tmin > tmax || tmax < 0)
                return 0;
        } else if (p[i] < lo - e || p[i] > hi + e) {
            return 0;
        }
    }
    return 1;
}

int qmtklPlaneMeetsBox(const double p[3], const double n[3], const double box[6])
{
    double c[3], h[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = (box[i] + box[i + 3]) / 2;
        h[i] = (box[i + 3] - box[i]) / 2;
    }
    const double reach = std::fabs(h[0] * n[0]) + std::fabs(h[1] * n[1]) + std::fabs(h[2] * n[2]);
    return reach + e > std::fabs(qmtklLineFoot(c, p, n, nullptr));
}

int qmtklSegmentPlane(const double s0[3], const double s1[3], const double p[3], const double n[3], double out[3],
                      double t)
{
    double seg[3];
    qmtklSub(s1, s0, seg);
    const double h = qmtklDot3(n, seg);
    if (-t < h && h < t) {
        const double d0 = std::fabs(qmtklLineFoot(s0, p, n, nullptr));
        const double d1 = std::fabs(qmtklLineFoot(s1, p, n, nullptr));
        if (d0 < t && d1 < t)
            return 4;
        if (d0 < t && d1 > t) {
            std::copy(s0, s0 + 3, out);
            return 2;
        }
        if (d0 >= t && d1 < t) {
            std::copy(s1, s1 + 3, out);
            return 3;
        }
        return 0;
    }
    double ps0[3];
    qmtklSub(p, s0, ps0);
    const double k = qmtklDot3(n, ps0) / h;
    if (!(-t < k && k < 1 + t))
        return 0;
    if (k < t) {
        std::copy(s0, s0 + 3, out);
        return 2;
    }
    if (k > 1 - t) {
        std::copy(s1, s1 + 3, out);
        return 3;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = s0[i] + k * seg[i];
    return 1;
}

int qmtklBoxSphereTest(int dimensions, const double* boxMin, const double* boxMax, const double* centre, double r,
                       int mode)
{
    if (mode < 0 || mode > 3)
        return 0;
    const double r2 = r * r;
    double dmin = 0, dmax = 0;
    bool face = false;
    for (int i = 0; i < dimensions; ++i) {
        const double a = (centre[i] - boxMin[i]) * (centre[i] - boxMin[i]);
        const double b = (centre[i] - boxMax[i]) * (centre[i] - boxMax[i]);
        const bool below = centre[i] < boxMin[i], above = centre[i] > boxMax[i];
        if (below)
            dmin += a;
        else if (above)
            dmin += b;
        dmax += std::max(a, b);
        if (below || above)
            face = true;
        else if (mode == 1 && (r >= centre[i] - boxMin[i] || r >= boxMax[i] - centre[i]))
            face = true;
        else if (mode == 0 && r2 >= std::min(a, b))
            face = true;
    }
    switch (mode) {
    case 3:
        return r2 >= dmin;
    case 2:
        return dmin < r2 + e && r2 < dmax + e;
    case 1:
        return face && r2 >= dmin;
    default:
        return face && r2 >= dmin && r2 <= dmax;
    }
}

int qmtklSolidBoxSolidSphere(double cx, double cy, double cz, double r, const double box[6])
{
    const double c[3] = {cx, cy, cz};
    return qmtklBoxSphereTest(3, box, box + 3, c, r, 3);
}

int qmtklSolidBoxHollowSphere(double cx, double cy, double cz, double r, const double box[6])
{
    const double c[3] = {cx, cy, cz};
    return qmtklBoxSphereTest(3, box, box + 3, c, r, 2);
}

namespace {

constexpr double kSat = 1e-8;

inline bool AxisSeparates(double p0, double p1, double rad)
{
    const double lo = std::min(p0, p1), hi = std::max(p0, p1);
    return lo > rad + kSat || hi < -rad - kSat;
}

// AxisSeparates of the least and greatest of three projections.
inline bool AxisSeparates3(double p0, double p1, double p2, double rad)
{
    double lo = 1e300, hi = -1e300;
    lo = std::min(lo, p0);
    hi = std::max(hi, p0);
    lo = std::min(lo, p1);
    hi = std::max(hi, p1);
    lo = std::min(lo, p2);
    hi = std::max(hi, p2);
    return AxisSeparates(lo, hi, rad);
}

} // namespace

int qmtklTriangleBoxOverlap(const double box[6], const double a[3], const double b[3], const double c[3])
{
    double centre[3], h[3];
    for (int i = 0; i < 3; ++i) {
        centre[i] = (box[i] + box[i + 3]) / 2;
        h[i] = (box[i + 3] - box[i]) / 2;
    }
    double v0[3], v1[3], v2[3];
    qmtklSub(a, centre, v0);
    qmtklSub(b, centre, v1);
    qmtklSub(c, centre, v2);
    // Every axis must fail to separate for an overlap, so the order of the tests does not
    // change the answer: the cheap ones that separate most of the cells a facet is tried
    // against come first, the three coordinate axes and then the triangle's plane.
    for (int i = 0; i < 3; ++i) {
        const double lo = std::min(v0[i], std::min(v1[i], v2[i]));
        const double hi = std::max(v0[i], std::max(v1[i], v2[i]));
        if (lo > h[i] + kSat || hi < -h[i] - kSat)
            return 0;
    }
    double e0[3], e1[3], e2[3];
    qmtklSub(v1, v0, e0);
    qmtklSub(v2, v1, e1);
    qmtklSub(v0, v2, e2);

    double normal[3];
    qmtklCross(e0, e1, normal);
    const double d = -qmtklDot3(normal, v0);
    double vmin[3], vmax[3];
    for (int i = 0; i < 3; ++i) {
        if (normal[i] > 0) {
            vmin[i] = -h[i];
            vmax[i] = h[i];
        } else {
            vmin[i] = h[i];
            vmax[i] = -h[i];
        }
    }
    if (qmtklDot3(normal, vmin) + d > kSat)
        return 0;
    if (!(qmtklDot3(normal, vmax) + d >= -kSat))
        return 0;

    // The nine axes edge x coordinate axis (two of the three projections on each are equal).
    // Each test: the three projections, their least and greatest as std::min and std::max
    // find them from 1e300 and -1e300, and AxisSeparates against the box's radius.
    const double* edges[3] = {e0, e1, e2};
    for (const double* ed : edges) {
        const double fx = std::fabs(ed[0]), fy = std::fabs(ed[1]), fz = std::fabs(ed[2]);
        // axis X x edge = (0, -ez, ey)
        if (AxisSeparates3(-ed[2] * v0[1] + ed[1] * v0[2], -ed[2] * v1[1] + ed[1] * v1[2],
                           -ed[2] * v2[1] + ed[1] * v2[2], fz * h[1] + fy * h[2]))
            return 0;
        // axis Y x edge = (ez, 0, -ex)
        if (AxisSeparates3(ed[2] * v0[0] - ed[0] * v0[2], ed[2] * v1[0] - ed[0] * v1[2], ed[2] * v2[0] - ed[0] * v2[2],
                           fz * h[0] + fx * h[2]))
            return 0;
        // axis Z x edge = (-ey, ex, 0)
        if (AxisSeparates3(-ed[1] * v0[0] + ed[0] * v0[1], -ed[1] * v1[0] + ed[0] * v1[1],
                           -ed[1] * v2[0] + ed[0] * v2[1], fy * h[0] + fx * h[1]))
            return 0;
    }
    return 1;
}

// ---- 2D ------------------------------------------------------------------------------------

namespace {

inline double Cross2(double ux, double uy, double wx, double wy)
{
    return ux * wy - uy * wx;
}

// Whether a lies between the two ends u and w: compared in x when they differ in x by more
// than 1e-5, else in y; each bound widened by 1e-5.
bool Between2D(const double a[2], const double u[2], const double w[2])
{
    const int k = std::fabs(u[0] - w[0]) > e ? 0 : 1;
    const double lo = std::min(u[k], w[k]), hi = std::max(u[k], w[k]);
    return a[k] >= lo - e && a[k] <= hi + e;
}

} // namespace

int qmtklSegmentIntersect2D(const double p[2], const double q[2], const double r[2], const double s[2],
                            double out1[2], double out2[2])
{
    const double eps = std::pow(1e-5, 2.4);
    const double qp[2] = {q[0] - p[0], q[1] - p[1]};
    const double sr[2] = {s[0] - r[0], s[1] - r[1]};
    const double rp[2] = {r[0] - p[0], r[1] - p[1]};
    const double den = Cross2(qp[0], qp[1], sr[0], sr[1]);
    if (std::fabs(den) >= eps) {
        const double k = Cross2(rp[0], rp[1], sr[0], sr[1]) / den;
        const double m = Cross2(rp[0], rp[1], qp[0], qp[1]) / den;
        if (k < -eps || k > 1 + eps || m < -eps || m > 1 + eps)
            return 0;
        out1[0] = p[0] + k * qp[0];
        out1[1] = p[1] + k * qp[1];
        return 1;
    }
    const double c1 = Cross2(rp[0], rp[1], sr[0], sr[1]);
    const double c2 = Cross2(rp[0], rp[1], qp[0], qp[1]);
    if (!(std::fabs(c1) < eps && std::fabs(c2) < eps))
        return 0;
    const bool firstDegenerate = qp[0] * qp[0] + qp[1] * qp[1] < eps;
    const bool secondDegenerate = sr[0] * sr[0] + sr[1] * sr[1] < eps;
    if (firstDegenerate) {
        if (secondDegenerate) {
            if (std::fabs(p[0] - r[0]) < e && std::fabs(p[1] - r[1]) < e) {
                out1[0] = p[0];
                out1[1] = p[1];
                return 1;
            }
            return 0;
        }
        if (Between2D(p, r, s)) {
            out1[0] = p[0];
            out1[1] = p[1];
            return 1;
        }
        return 0;
    }
    if (secondDegenerate) {
        if (Between2D(r, p, q)) {
            out1[0] = r[0];
            out1[1] = r[1];
            return 1;
        }
        return 0;
    }
    const int k = std::fabs(s[0] - r[0]) < eps ? 1 : 0;
    double t0 = (p[k] - r[k]) / (s[k] - r[k]);
    double t1 = (q[k] - r[k]) / (s[k] - r[k]);
    if (t0 > t1)
        std::swap(t0, t1);
    if (t0 > 1 + eps || t1 < -eps)
        return 0;
    t0 = std::clamp(t0, 0.0, 1.0);
    t1 = std::clamp(t1, 0.0, 1.0);
    out1[0] = r[0] + t0 * sr[0];
    out1[1] = r[1] + t0 * sr[1];
    if (t0 != t1) {
        out2[0] = r[0] + t1 * sr[0];
        out2[1] = r[1] + t1 * sr[1];
        return 2;
    }
    return 1;
}

int qmtklPointInPolygon2D(const double* xy, int count, const double point[2])
{
    if (!xy || count < 1)
        return 0;
    constexpr double band = 1e-9;
    const double px = point[0], py = point[1];
    auto side = [&](int i) {
        const double y = xy[2 * i + 1];
        if (y >= py + band)
            return 1;
        if (y <= py - band)
            return -1;
        return 0;
    };
    int start = -1;
    for (int i = 0; i < count; ++i)
        if (side(i) != 0) {
            start = i;
            break;
        }
    if (start < 0) {
        // Every vertex lies on the point's horizontal line: the polygon is flat, and the point
        // belongs to it when it lies on one of its edges.
        for (int i = 0; i < count; ++i) {
            const double x0 = xy[2 * i], x1 = xy[2 * ((i + 1) % count)];
            if (std::min(x0, x1) - band < px && px < std::max(x0, x1) + band)
                return 1;
        }
        return 0;
    }
    int h = side(start);
    int l = h;
    int crossings = 0;
    for (int k = 0; k < count; ++k) {
        const int ci = (start + k) % count;
        const int ni = (start + k + 1) % count;
        const double cx = xy[2 * ci], cy = xy[2 * ci + 1];
        const double nx = xy[2 * ni], ny = xy[2 * ni + 1];
        const int s = side(ni);
        if (s == h && h != 0)
            continue;
        if (s == 0 && px - band < nx && nx < px + band)
            return 1;
        if (h == 0) {
            if (s != 0) {
                if (s != l && cx > px)
                    ++crossings;
                h = s;
            } else if ((std::min(cx, nx) <= px - band && std::max(cx, nx) >= px + band)) {
                return 1;
            }
            continue;
        }
        if (s == 0) {
            l = h;
            h = 0;
            continue;
        }
        // s == -h: the edge crosses the point's line.
        if (cx <= px - band && nx <= px - band) {
            // entirely left: nothing
        } else if (cx >= px + band && nx >= px + band) {
            ++crossings;
        } else {
            const double x = cx + (nx - cx) * (py - cy) / (ny - cy);
            if (x <= px - band) {
            } else if (x < px + band) {
                return 1;
            } else {
                ++crossings;
            }
        }
        l = h;
        h = s;
    }
    return crossings % 2;
}

int qmtklPointInPolygon(const double* xyz, int count, const double point[3])
{
    double n[3] = {0, 0, 0};
    qmtklPolygonNormal(xyz, count, n);
    const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    int drop;
    if (az > std::max(ax, ay))
        drop = 2;
    else if (ax > ay)
        drop = 0;
    else
        drop = 1;
    const int i0 = drop == 0 ? 1 : 0;
    const int i1 = drop == 2 ? 1 : 2;
    if (count < 1 || !xyz)
        return 0;
    // Small polygons (the usual case) stay on the stack.
    double local[2 * 64];
    std::vector<double> large;
    double* flat = local;
    if (count > 64) {
        large.resize(size_t(count) * 2);
        flat = large.data();
    }
    for (int i = 0; i < count; ++i) {
        flat[2 * i] = xyz[3 * i + i0];
        flat[2 * i + 1] = xyz[3 * i + i1];
    }
    const double p2[2] = {point[i0], point[i1]};
    return qmtklPointInPolygon2D(flat, count, p2);
}

// ---- plane frame ---------------------------------------------------------------------------

void qmtklPlaneAxes::Init()
{
    *this = qmtklPlaneAxes();
}

void qmtklPlaneAxes::Set(const double normal[3], const double origin[3])
{
    std::copy(normal, normal + 3, n);
    std::copy(origin, origin + 3, o);
    v[0] = 0;
    v[1] = 1;
    v[2] = 0;
    u[0] = 1;
    u[1] = 0;
    u[2] = 0;
    const double k = n[2];
    const bool alongZ = (k > 0.99999 && k < 1.00001) || (k > -1.00001 && k < -0.99999);
    if (!alongZ) {
        double w[3] = {-k * n[0], -k * n[1], 1.0 - k * n[2]};
        if (qmtklNormalise(w))
            std::copy(w, w + 3, v);
    }
    qmtklUnitCross(v, n, u);
}

void qmtklPlaneAxes::Set(const double normal[3], double ox, double oy, double oz)
{
    const double origin[3] = {ox, oy, oz};
    Set(normal, origin);
}

void qmtklPlaneAxes::ToWorld(double x, double y, double out[3]) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = o[i] + x * u[i] + y * v[i];
}

void qmtklPlaneAxes::Project(const double p[3], double& x, double& y) const
{
    double d[3];
    qmtklSub(p, o, d);
    x = qmtklDot3(d, u);
    y = qmtklDot3(d, v);
}
