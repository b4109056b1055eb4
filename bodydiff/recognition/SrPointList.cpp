/*
 * Collects sampled points and values in lists of fixed capacity and tests them for a common value,
 * line, plane or circle. Each fit first picks defining points by the farthest-point rule, builds
 * the shape from them and then checks every point of the list against it. The plane and circle
 * fits share the same three defining points, and the circle fit finds its centre with the line
 * helpers at the end. The result of a fit depends on the order of the points, since the first one
 * is its anchor.
 */
#include "bodydiff/recognition/SrPointList.h"

#include <algorithm>
#include <cmath>

#include "MIL/mil_tolerance.h"

// ---- values ---------------------------------------------------------------------------------

SrValueList::SrValueList(int capacity) : m_values(static_cast<size_t>(std::max(capacity, 0)), 0.0) {}

// Only the count and the flag are reset; the storage stays, so a list can be refilled for each
// grid row without a new allocation.
void SrValueList::Clear()
{
    m_count = 0;
    m_short = false;
}

// The storage never grows. With capacity 2, a third value is refused, the first two stay, and the
// short flag makes the tests below answer false until Clear.
bool SrValueList::Append(double x)
{
    if (m_count >= Capacity()) {
        m_short = true;
        return false;
    }
    m_values[static_cast<size_t>(m_count++)] = x;
    return true;
}

double SrValueList::Mean() const
{
    if (m_count == 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < m_count; ++i)
        sum += m_values[static_cast<size_t>(i)];
    return sum / m_count;
}

bool SrValueList::AllNearMean(double factor, double* mean) const
{
    if (m_count == 0 || m_short)
        return false;
    const double m = Mean();
    // The tolerance scales with the mean but has a floor: a mean of 200 with factor 0.001 allows
    // 0.2, while a mean near 0 would allow almost nothing without the 1e-6.
    const double tol = std::max(kSrDistanceMargin, std::fabs(m * factor));
    // Written as a negated comparison so that a NaN, for which every comparison is false, fails
    // the test instead of passing it.
    for (int i = 0; i < m_count; ++i)
        if (!(std::fabs(m_values[static_cast<size_t>(i)] - m) <= tol))
            return false;
    if (mean)
        *mean = m;
    return true;
}

// The bound is the negative of x, so AllAtLeast and AllAtMost with the same small x test for one
// sign with some slack: for 0.01, a value of -0.005 passes here and -0.02 does not.
bool SrValueList::AllAtLeast(double x) const
{
    if (m_count == 0 || m_short)
        return false;
    for (int i = 0; i < m_count; ++i)
        if (m_values[static_cast<size_t>(i)] < -x)
            return false;
    return true;
}

bool SrValueList::AllAtMost(double x) const
{
    if (m_count == 0 || m_short)
        return false;
    for (int i = 0; i < m_count; ++i)
        if (m_values[static_cast<size_t>(i)] > x)
            return false;
    return true;
}

// ---- points ---------------------------------------------------------------------------------

SrPointList::SrPointList(int capacity) : m_points(static_cast<size_t>(std::max(capacity, 0))) {}

void SrPointList::Clear()
{
    m_count = 0;
    m_short = false;
}

bool SrPointList::Append(const mil_position& p)
{
    if (m_count >= Capacity()) {
        m_short = true;
        return false;
    }
    m_points[static_cast<size_t>(m_count++)] = p;
    return true;
}

bool SrPointList::AllNear(double tol, mil_position* mean) const
{
    if (m_count == 0 || m_short)
        return false;
    // Distances are taken from the first point, not from the mean, so two later points may lie up
    // to twice tol apart.
    const mil_position& first = m_points[0];
    for (int i = 1; i < m_count; ++i)
        if (!(distance(m_points[static_cast<size_t>(i)], first) <= tol))
            return false;
    if (mean) {
        mil_vector sum;
        for (int i = 0; i < m_count; ++i) {
            const mil_position& p = m_points[static_cast<size_t>(i)];
            sum += mil_vector(p.x, p.y, p.z);
        }
        sum /= m_count;
        *mean = mil_position(sum.x, sum.y, sum.z);
    }
    return true;
}

namespace {

// The farthest-point rule shared by FarthestFrom and FarthestFromLine.
template <class Distance>
int SrFarthestBy(const std::vector<mil_position>& points, int count, Distance&& distanceOf)
{
    // The start value -1 lies below every distance, so the first point beyond the margin is always
    // taken.
    int best = -1;
    double bestDistance = -1.0;
    for (int i = 0; i < count; ++i) {
        const double d = distanceOf(points[static_cast<size_t>(i)]);
        // The second condition keeps the choice stable under noise: after a distance of 5, a later
        // 5.0000005 does not take over but 5.00001 does.
        if (d > kSrDistanceMargin && d - bestDistance > kSrDistanceMargin) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace

int SrPointList::FarthestFrom(const mil_position& q) const
{
    return SrFarthestBy(m_points, m_count, [&](const mil_position& p) { return distance(q, p); });
}

int SrPointList::FarthestFromLine(const SrLine& line) const
{
    return SrFarthestBy(m_points, m_count,
                        [&](const mil_position& p) { return distance(ProjectToLine(line, p), p); });
}

// Needs at least two points, one of them more than 1e-6 from the first, as otherwise there is no
// direction to take.
bool SrPointList::FitLine(SrLine* out) const
{
    if (m_count <= 1 || m_short)
        return false;
    const mil_position& p0 = m_points[0];
    const int k = FarthestFrom(p0);
    if (k < 0)
        return false;
    const mil_unit_vector d = normalise(m_points[static_cast<size_t>(k)] - p0);
    for (int i = 0; i < m_count; ++i) {
        // The cross product of two unit vectors has the sine of their angle as its length. It
        // ignores the sign, so points on both sides of the first one pass, and it limits the
        // angle, not the distance from the line.
        const double s = len(cross(d, normalise(m_points[static_cast<size_t>(i)] - p0)));
        if (!(s <= mil_fine_tolerance))
            return false;
    }
    if (out)
        *out = SrLine{p0, d};
    return true;
}

namespace {

// The first point, the point farthest from it and the point farthest from their line, with the
// directions first -> second and second -> third; false when the points span no plane.
bool SrDefiningPoints(const SrPointList& list, int& k, int& m, mil_unit_vector& d1, mil_unit_vector& d2)
{
    // Needs a list that is not empty; both callers have already required three points.
    const mil_position& a = list.At(0);
    k = list.FarthestFrom(a);
    if (k < 0)
        return false;
    d1 = normalise(list.At(k) - a);
    // Fails when all points lie within 1e-6 of the line. Otherwise the third point is off the
    // line, so d1 and d2 are not parallel and their cross product gives a normal.
    m = list.FarthestFromLine(SrLine{a, d1});
    if (m < 0)
        return false;
    d2 = normalise(list.At(m) - list.At(k));
    return true;
}

}  // namespace

bool SrPointList::FitPlane(SrPlane* out) const
{
    if (m_count <= 2 || m_short)
        return false;
    int k = 0, m = 0;
    mil_unit_vector d1, d2;
    if (!SrDefiningPoints(*this, k, m, d1, d2))
        return false;
    const mil_position& p0 = m_points[0];
    const mil_unit_vector n = normalise(cross(d1, d2));
    // The dot product with the unit normal is the sine of the angle by which a direction leaves
    // the plane, so this too is an angular limit.
    for (int i = 0; i < m_count; ++i)
        if (!IsZeroFine(std::fabs(dot(n, normalise(m_points[static_cast<size_t>(i)] - p0)))))
            return false;
    if (out)
        *out = SrPlane{p0, n};
    return true;
}

bool SrPointList::FitCircle(SrCircle* out) const
{
    if (m_count <= 2 || m_short)
        return false;
    int k = 0, m = 0;
    mil_unit_vector d1, d2;
    if (!SrDefiningPoints(*this, k, m, d1, d2))
        return false;
    const mil_position& a = m_points[0];
    const mil_position& b = m_points[static_cast<size_t>(k)];
    const mil_position& c = m_points[static_cast<size_t>(m)];
    const mil_unit_vector n = normalise(cross(d1, d2));
    // The centre is where the perpendicular bisectors of a-b and b-c meet. For a (1,0), b (-1,0)
    // and c (0,1), one passes through (0,0) along y and the other through (-0.5,0.5) along (-1,1);
    // they meet at (0,0), giving radius 1.
    const SrLine bisector1{a + (b - a) / 2.0, normalise(cross(d1, n))};
    const SrLine bisector2{b + (c - b) / 2.0, normalise(cross(d2, n))};
    const mil_position o = IntersectLines(bisector1, bisector2);
    const double r = distance(a, o);
    // Nearly straight rows of points give a very distant centre, and this limit turns them away; a
    // NaN radius fails here as well.
    if (!(r <= kSrLargestRadius))
        return false;
    for (int i = 0; i < m_count; ++i) {
        const mil_position& p = m_points[static_cast<size_t>(i)];
        if (!WithinCoarse(distance(p, o), r))
            return false;
        // The radius test alone would accept points anywhere on a sphere around the centre, so
        // each direction from the centre must also be at right angles to the normal.
        if (!IsZeroFine(std::fabs(dot_clamped(n, normalise(p - o)))))
            return false;
    }
    if (out)
        *out = SrCircle{o, n, r};
    return true;
}

// A target with less capacity than this list has points ends up short, so its tests then answer
// false. Any c other than 0 or 1 reads z.
void SrPointList::CopyComponent(SrValueList& values, int c) const
{
    values.Clear();
    for (int i = 0; i < m_count; ++i) {
        const mil_position& p = m_points[static_cast<size_t>(i)];
        values.Append(c == 0 ? p.x : c == 1 ? p.y : p.z);
    }
}

// ---- lines ----------------------------------------------------------------------------------

mil_position IntersectLines(const SrLine& a, const SrLine& b)
{
    const mil_vector w = cross(a.direction, b.direction);
    // Near parallel, w is almost zero and the division by its square below would give a
    // meaningless result.
    if (len(w) < kSrParallelMargin)
        return mil_position();
    // For a through the origin along x and b through (3,-2,0) along y, w is (0,0,1) and t is 2,
    // giving (3,0,0). The arguments are not interchangeable for skew lines, as the result lies on
    // b.
    const double t = dot(cross(a.direction, a.root - b.root), w) / dot(w, w);
    return b.root + t * b.direction;
}

mil_position ProjectToLine(const SrLine& line, const mil_position& p)
{
    // The direction enters twice, so its length counts squared: one of length 2 would move the
    // result four times too far from the root.
    return line.root + dot(p - line.root, line.direction) * line.direction;
}

// The comparison is strict, unlike the one in AllNear, so a tol of 0 rejects even a point exactly
// on the line.
bool NearLine(const SrLine& line, const mil_position& p, double tol)
{
    return distance(ProjectToLine(line, p), p) < tol;
}
