/*
 * Decides from sampled points and normals whether a face is a cone or a torus, and derives its
 * parameters. Both recognisers open the surface with its parameter box, evaluate the same skewed
 * samples, solve for a candidate shape from those few, and accept it only when a walk over a grid
 * of the box agrees. The cone follows from the normals' common angle to the axis and the point
 * where its generators meet, the torus from the offset distance that brings the samples onto one
 * circle. The output parameters have meaning only when the answer is true.
 */
#include <cmath>

#include "MIL/MILConstructions.h"
#include "MIL/mil_tolerance.h"
#include "bodydiff/recognition/FittingNumerics.h"
#include "bodydiff/recognition/RecognitionSampling.h"
#include "bodydiff/recognition/RecognitionTolerance.h"
#include "bodydiff/recognition/SurfaceRecognition.h"

namespace {

// The skewed samples shared by the cone and torus recognisers: irrational fractions of the box
// keep them off any regular structure of the surface's parametrisation.
struct SkewedSamples {
    double u[6];
    double v[6];
    explicit SkewedSamples(const mil_par_box& box)
    {
        // On a box from 0 to 1, a is 1/7 and u[1] is 1/7 + (6/7)/sqrt(7), about 0.467. The
        // divisors are all above 1, so the samples stay strictly inside a box of positive size.
        // The cone uses the first four, the torus all six.
        const double a = box.u.low + (box.u.high - box.u.low) / 7.0;
        const double b = box.v.low + (box.v.high - box.v.low) / 7.0;
        const auto uf = [&](double f) { return a + (box.u.high - a) / f; };
        const auto vf = [&](double f) { return b + (box.v.high - b) / f; };
        u[0] = a;
        v[0] = vf(std::sqrt(5.0));
        u[1] = uf(std::sqrt(7.0));
        v[1] = vf(std::sqrt(2.0));
        u[2] = uf(std::sqrt(5.0));
        v[2] = (b + vf(std::sqrt(5.0))) / 2.0;
        u[3] = uf(std::sqrt(2.0));
        v[3] = (vf(std::sqrt(7.0)) + vf(std::sqrt(2.0))) / 2.0;
        u[4] = uf(std::sqrt(3.0));
        v[4] = vf(std::sqrt(3.0));
        u[5] = uf(std::sqrt(6.0));
        v[5] = vf(std::sqrt(6.0));
    }
};

// Stops at the first sample that cannot be evaluated and leaves the later entries unset, so p and
// n may be read only after true.
bool EvalSkewed(const MILSurface& surface, const SkewedSamples& s, int count, mil_position* p, mil_unit_vector* n)
{
    for (int k = 0; k < count; ++k)
        if (!EvalRecognitionSample(surface, s.u[k], s.v[k], p[k], n[k]))
            return false;
    return true;
}

// The rows of a 3 x 3 matrix whose column c comes from the second matrix when pick[c] is set.
double MixedDet3(const mil_vector rowsA[3], const mil_vector rowsB[3], const bool pick[3])
{
    double m[9];
    for (int r = 0; r < 3; ++r) {
        const double a[3] = {rowsA[r].x, rowsA[r].y, rowsA[r].z};
        const double b[3] = {rowsB[r].x, rowsB[r].y, rowsB[r].z};
        for (int c = 0; c < 3; ++c) m[3 * r + c] = pick[c] ? b[c] : a[c];
    }
    return Det3(m);
}

// Lies outside the -1 to 1 range of the real answers, so a failed evaluation cannot be taken for a
// side.
constexpr int kNoSample = 2;

// +1 or -1 for the side the normal at (u, v) faces, seen from the axis; 0 when the normal runs
// along the axis line; kNoSample when the surface cannot be evaluated there.
int FacingSide(const MILSurface& surface, double u, double v, const mil_position& centre, const mil_vector& axis,
               mil_position& p, mil_unit_vector& n)
{
    if (!EvalRecognitionSample(surface, u, v, p, n))
        return kNoSample;
    mil_vector direction = axis;
    // p - foot points straight out from the axis, so the cosine is positive when the normal leads
    // away from the axis and negative when it leads towards it.
    const mil_position foot = project_to_line(p, centre, direction);
    const double c = dot_clamped(n, normalise(p - foot));
    return c < -1e-8 ? -1 : (c > 1e-8 ? 1 : 0);
}

// -1 when the samples lie on the inner part of a spindle torus (their tube centre lies across
// the axis), +1 on the outer part, 0 when it cannot be told.
int SpindleSide(const MILSurface& surface, const mil_par_box& box, const mil_position& centre, const mil_vector& axis,
                double minorRadius)
{
    const double um = (box.u.low + box.u.high) / 2.0;
    const double vm = (box.v.low + box.v.high) / 2.0;
    mil_position p;
    mil_unit_vector n;
    int e = FacingSide(surface, um, vm, centre, axis, p, n);
    if (e == kNoSample)
        return 0;
    // A normal along the axis never crosses it, so a second point is tried, a ninth of the box
    // beyond the middle and still inside the box. A failed evaluation is not retried.
    if (e == 0)
        e = FacingSide(surface, um + (box.u.high - box.u.low) / 9.0, vm + (box.v.high - box.v.low) / 9.0, centre,
                       axis, p, n);
    if (e == 0 || e == kNoSample)
        return 0;
    const mil_position y = p + (e * minorRadius) * n;
    mil_position x;
    if (!IntersectLines(y, centre, normalise(p - y), axis, x))
        return 0;
    // The distance from the sample to the axis, measured along the normal. With tube radius 5 and
    // spine radius 3, a sample on the outer equator gives 8, more than 5, hence 1; one on the
    // inner equator gives 2, hence -1.
    const double dist = len(p - x);
    if (dist < 1e-8)
        return 0;
    if (dist < minorRadius - 1e-8)
        return -1;
    if (dist > minorRadius + 1e-8)
        return 1;
    return 0;
}

}  // namespace

bool RecogniseCone(const MILFace& face, mil_position& root, mil_vector& radial, mil_vector& axis,
                   double& sinHalfAngle, double& cosHalfAngle, unsigned char& sense)
{
    MILSurface surface;
    mil_par_box box;
    if (!OpenRecognitionSurface(face, surface, box))
        return false;
    mil_position p[4];
    mil_unit_vector n[4];
    if (!EvalSkewed(surface, SkewedSamples(box), 4, p, n))
        return false;
    const mil_vector e1 = n[0] - n[1];
    const mil_vector e2 = n[1] - n[2];
    const mil_vector e3 = n[2] - n[3];
    const double rows[9] = {e1.x, e1.y, e1.z, e2.x, e2.y, e2.z, e3.x, e3.y, e3.z};
    // A cone's normals make one angle with its axis, so their tips lie in a plane across the axis
    // and the three differences are coplanar, which makes this determinant vanish.
    if (!IsSmall(Det3(rows)))
        return false;
    // mx, -my and mz are the components of e1 x e2, which is parallel to the axis. Dividing by the
    // largest below sets that component to 1 and avoids small divisors. If all three are tiny, the
    // differences are parallel or zero and fix no axis.
    const double mx = e1.y * e2.z - e1.z * e2.y;
    const double my = e1.x * e2.z - e1.z * e2.x;
    const double mz = e1.x * e2.y - e1.y * e2.x;
    if (IsTiny(mx) && IsTiny(my) && IsTiny(mz))
        return false;
    mil_vector a;
    if (std::fabs(mx) > std::fabs(my) && std::fabs(mx) > std::fabs(mz))
        a = {1.0, (e1.z * e2.x - e1.x * e2.z) / mx, (e1.x * e2.y - e1.y * e2.x) / mx};
    else if (std::fabs(my) > std::fabs(mz))
        a = {-mx / my, 1.0, -mz / my};
    else
        a = {mx / mz, -my / mz, 1.0};
    const mil_vector ax = normalise(a);
    // The mean cosine between normals and axis; on a cone its size is the sine of the half angle.
    // The lower limit of 0.01 below therefore refuses half angles under about 0.57 degrees.
    double cMean = 0.0;
    for (int k = 0; k < 4; ++k) cMean += dot_clamped(n[k], ax);
    cMean /= 4.0;
    // Normals across the axis (a cylinder) or along it (a plane) make no cone.
    if (std::fabs(cMean) < 0.01 || WithinFineTolerance(1.0 - std::fabs(cMean)))
        return false;
    mil_vector d[4];
    // The part of the axis direction at right angles to the normal: the direction of the cone's
    // generator through this sample.
    for (int k = 0; k < 4; ++k) d[k] = normalise(cross(cross(n[k], ax), n[k]));
    static const int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    mil_vector apexSum;
    // The generators of a cone meet at its apex. Sampled ones meet only nearly, so the apex is the
    // average over the six pairs, and a pair that yields no point refuses the face.
    for (const auto& pair : kPairs) {
        mil_position x;
        if (!NearestPointOnSecondLine(p[pair[0]], p[pair[1]], d[pair[0]], d[pair[1]], x))
            return false;
        apexSum += x - mil_position();
    }
    const mil_position apex = mil_position() + apexSum / 6.0;
    // The double cross product keeps the part of apex - p[0] across the axis, so foot is the axis
    // point level with the first sample and the length of radial is the cone's radius there.
    const mil_position foot = p[0] + cross(cross(ax, apex - p[0]), ax);
    root = foot;
    radial = p[0] - foot;
    axis = ax;
    // 1 when the first normal points away from the axis.
    sense = dot(foot - p[0], n[0]) < 0.0 ? 1 : 0;
    sinHalfAngle = std::fabs(cMean);
    cosHalfAngle = std::fabs(std::sqrt(1.0 - cMean * cMean));
    const bool fits = WalkRecognitionGrid(box, [&](int i, int j, double u, double v) {
        // The border of the grid passes unchecked. An apex lying there would leave q - apex
        // without a direction to test. Inside, the normal must keep its angle to the axis and
        // stand across the line from the apex.
        if (i == 0 || j == 0 || i == 9 || j == 9)
            return true;
        mil_position q;
        mil_unit_vector m;
        return EvalRecognitionSample(surface, u, v, q, m) &&
               WithinFineTolerance(std::fabs(dot_clamped(ax, m) - cMean)) &&
               WithinFineTolerance(dot_clamped(normalise(q - apex), m));
    });
    if (!fits)
        return false;
    // The axis points from the apex side towards the root.
    if (dot(normalise(apex - foot), ax) > mil_linear_tolerance)
        axis = -ax;
    return true;
}

bool RecogniseTorus(const MILFace& face, mil_position& centre, mil_vector& axis, double& majorRadius,
                    double& minorRadius, unsigned char& sense)
{
    MILSurface surface;
    mil_par_box box;
    if (!OpenRecognitionSurface(face, surface, box))
        return false;
    mil_position p[6];
    mil_unit_vector n[6];
    if (!EvalSkewed(surface, SkewedSamples(box), 6, p, n))
        return false;
    // Both principal curvatures of a torus are away from zero everywhere but on its top and
    // bottom circles; an evaluation the host refuses counts as a failed screen.
    for (int k = 0; k < 4; ++k) {
        double k1 = 0.0, k2 = 0.0;
        if (!PrincipalCurvaturesAt(surface, p[k], k1, k2))
            return false;
        if ((-mil_linear_tolerance < k1 && k1 < mil_linear_tolerance) ||
            (-mil_linear_tolerance < k2 && k2 < mil_linear_tolerance))
            return false;
    }
    // Offsetting the samples along their normals by the tube radius puts them on the spine
    // circle, so the offset differences become coplanar: det(D + lambda E) = 0.
    mil_vector dRows[3], eRows[3];
    for (int k = 1; k <= 3; ++k) {
        dRows[k - 1] = p[k - 1] - p[k];
        eRows[k - 1] = n[k - 1] - n[k];
    }
    const bool none[3] = {false, false, false};
    const bool all[3] = {true, true, true};
    const double c0 = MixedDet3(dRows, eRows, none);
    const double c3 = MixedDet3(dRows, eRows, all);
    double c1 = 0.0, c2 = 0.0;
    for (int c = 0; c < 3; ++c) {
        bool one[3] = {false, false, false};
        one[c] = true;
        c1 += MixedDet3(dRows, eRows, one);
        bool allButOne[3] = {true, true, true};
        allButOne[c] = false;
        c2 += MixedDet3(dRows, eRows, allButOne);
    }
    double roots[5];
    int rootCount = 0;
    if (IsTiny(c3)) {
        if (IsTiny(c2))
            return false;
        rootCount = SolveQuadratic(c0, c1, c2, roots);
    } else {
        rootCount = SolveCubic(c0, c1, c2, c3, roots);
    }
    double lambda = 0.0;
    mil_position spineCentre;
    mil_vector spineRadial, spineAxis;
    bool accepted = false;
    // A root only makes the first four offset points coplanar. The circle fit over all six picks
    // out a root that is a tube radius. The first accepted root is final: later ones are not tried
    // even if the grid walk refuses it.
    for (int k = 0; k < rootCount && !accepted; ++k) {
        lambda = roots[k];
        if (std::fabs(lambda) > kRecognitionRadiusLimit)
            continue;
        mil_position spine[6];
        for (int s = 0; s < 6; ++s) spine[s] = p[s] + lambda * n[s];
        if (!FitCircleToPoints(spine, 6, spineCentre, spineRadial, spineAxis))
            continue;
        if (len(spineRadial) > kRecognitionRadiusLimit)
            continue;
        // The grid array belongs to this function. Without one the six-point circle stands; with
        // one the radius may change, hence the second limit check.
        mil_position* offset = nullptr;
        int offsetCount = 0;
        SampleOffsetGrid(surface, box, lambda, offset, offsetCount);
        if (offset)
            RefineCircleFromTriples(offset, offsetCount, spineCentre, spineRadial, spineAxis);
        delete[] offset;
        if (len(spineRadial) > kRecognitionRadiusLimit)
            continue;
        accepted = true;
    }
    if (!accepted)
        return false;
    double major = len(spineRadial);
    const double minor = std::fabs(lambda);
    // lambda leads from the surface to the tube's centre, so a negative value means the normals
    // point out of the tube.
    sense = lambda < 0.0 ? 1 : 0;
    const int side = minor > major + 1e-8 ? SpindleSide(surface, box, spineCentre, spineAxis, minor) : 0;
    const bool fits = WalkRecognitionGrid(box, [&](int, int, double u, double v) {
        mil_position q;
        mil_unit_vector m;
        if (!EvalRecognitionSample(surface, u, v, q, m))
            return false;
        const mil_position onSpine = q + lambda * m;
        return WithinMax(std::fabs(major - len(spineCentre - onSpine)), kRecognitionRelativeFactor * major);
    });
    if (!fits)
        return false;
    // A negative major radius marks the inner part of a spindle torus. The sign is set only now
    // because the grid walk compares lengths with the positive value.
    if (side == -1)
        major = -major;
    centre = spineCentre;
    axis = spineAxis;
    majorRadius = major;
    minorRadius = minor;
    return true;
}
