/*
 * Decides whether a face's surface is a plane, cylinder or sphere from samples taken over its
 * parameter box, and runs these tests together with those for cone and torus. The plane test fits
 * all grid samples at once. The cylinder and sphere tests build a candidate from two or three
 * samples and their normals, then walk the whole grid to confirm it. RecogniseSurface stops at the
 * first kind that succeeds and can build the matching surface object.
 */
#include "bodydiff/recognition/SurfaceRecognition.h"

#include <cmath>
#include <new>

#include "MIL/MILConstructions.h"
#include "MIL/mil_tolerance.h"
#include "bodydiff/recognition/FittingNumerics.h"
#include "bodydiff/recognition/RecognitionSampling.h"
#include "bodydiff/recognition/RecognitionTolerance.h"
#include "bodydiff/recognition/SimGeom.h"

namespace {

// Mid and three-quarter parameters of a box.
struct BoxParameters {
    // The order of these members matters: they are initialised as declared, and uq and vq are
    // computed from um and vm. A u range of 0 to 4 gives um = 2 and uq = 3.
    double um, vm, uq, vq;
    explicit BoxParameters(const mil_par_box& box)
        : um((box.u.low + box.u.high) / 2.0), vm((box.v.low + box.v.high) / 2.0),
          uq(um + 0.5 * (box.u.high - um)), vq(vm + 0.5 * (box.v.high - vm))
    {
    }
};

// Both principal curvatures of a cylinder candidate close to zero: the sample is flat.
bool FlatAt(const MILSurface& surface, const mil_position& point, bool& flat)
{
    // A false return means the curvatures could not be computed, which is separate from flat. A
    // cylinder of radius 50 has curvature 0.02 and is not flat; one of radius 200 has 0.005 and
    // is.
    double k1 = 0.0, k2 = 0.0;
    if (!PrincipalCurvaturesAt(surface, point, k1, k2))
        return false;
    flat = -0.01 < k1 && k1 < 0.01 && -0.01 < k2 && k2 < 0.01;
    return true;
}

}  // namespace

bool RecognisePlane(const MILFace& face, mil_position& root, mil_vector& normal)
{
    MILSurface surface;
    mil_par_box box;
    if (!OpenRecognitionSurface(face, surface, box))
        return false;
    // The walk must not visit more than 100 samples, since count indexes this array directly.
    mil_position points[100];
    int count = 0;
    const bool sampled = WalkRecognitionGrid(box, [&](int, int, double u, double v) {
        mil_unit_vector n;
        return EvalRecognitionSample(surface, u, v, points[count++], n);
    });
    mil_position fittedRoot;
    mil_vector fittedNormal;
    if (!sampled || !FitPlaneToPoints(points, count, fittedRoot, fittedNormal))
        return false;
    // The fitted plane only decides the answer. The root and normal handed back are the surface's
    // own at the middle of the box.
    const BoxParameters at(box);
    mil_unit_vector n;
    if (!EvalRecognitionSample(surface, at.um, at.vm, root, n))
        return false;
    normal = n;
    return true;
}

bool RecogniseCylinder(const MILFace& face, mil_position& root, mil_vector& radial, mil_vector& axis,
                       unsigned char& sense)
{
    MILSurface surface;
    mil_par_box box;
    if (!OpenRecognitionSurface(face, surface, box))
        return false;
    const BoxParameters at(box);
    mil_position p0, p1, p2;
    mil_unit_vector n0, n1, n2;
    if (!EvalRecognitionSample(surface, at.um, at.vm, p0, n0) || !EvalRecognitionSample(surface, at.uq, at.vm, p1, n1) ||
        !EvalRecognitionSample(surface, at.um, at.vq, p2, n2))
        return false;
    for (const mil_position* p : {&p0, &p1, &p2}) {
        bool flat = false;
        if (!FlatAt(surface, *p, flat) || flat)
            return false;
    }
    // Of the two side samples, the one whose normal turns more from n0 is kept. A sample displaced
    // along the axis has a parallel normal and could not fix the axis direction.
    if (std::fabs(dot_clamped(n1, n0)) > std::fabs(dot_clamped(n2, n0))) {
        p1 = p2;
        n1 = n2;
    }
    const mil_vector a = cross(n0, n1);
    if (len(a) < mil_zero_tolerance)
        return false;
    // Solves for where the normal lines meet when seen along the axis; the dot product with a
    // drops any axial offset. For p0 = (2,0,0), n0 = (1,0,0), p1 = (0,2,5), n1 = (0,1,0), a is
    // (0,0,1) and t is -2, so c is the origin.
    const double t = dot(cross(p1 - p0, n1), a) / dot(a, a);
    const mil_position c = p0 + t * n0;
    root = c;
    axis = normalise(a);
    radial = p0 - c;
    // A negative t puts the axis behind the normal, so sense 1 means the normal points away from
    // the axis.
    sense = t < 0.0 ? 1 : 0;
    const double r = len(radial);
    if (!(r <= kRecognitionRadiusLimit))
        return false;
    // Checking the samples already at hand rejects a bad candidate before the grid is evaluated.
    if (!WithinRelative(PointLineDistance(p0, c, axis), r) || !WithinRelative(PointLineDistance(p1, c, axis), r))
        return false;
    // Every sample of the grid is tested, the boundary lines included.
    return WalkRecognitionGrid(box, [&](int, int, double u, double v) {
        mil_position p;
        mil_unit_vector n;
        return EvalRecognitionSample(surface, u, v, p, n) && WithinRelative(PointLineDistance(p, c, axis), r);
    });
}

bool RecogniseSphere(const MILFace& face, mil_position& centre, double& radius, unsigned char& sense)
{
    MILSurface surface;
    mil_par_box box;
    if (!OpenRecognitionSurface(face, surface, box))
        return false;
    const BoxParameters at(box);
    mil_position p0, p1;
    mil_unit_vector n0, n1;
    if (!EvalRecognitionSample(surface, at.um, at.vm, p0, n0) || !EvalRecognitionSample(surface, at.uq, at.vm, p1, n1))
        return false;
    // The normals of a sphere meet at its centre, so the chord and both normals must lie in one
    // plane. Normalising the chord keeps the test independent of size.
    if (!WithinFineTolerance(dot(cross(normalise(p0 - p1), n0), n1)))
        return false;
    mil_position c;
    if (!IntersectLines(p0, p1, n0, n1, c))
        return false;
    const double r0 = len(c - p0);
    const double r1 = len(c - p1);
    // The meeting point is a centre only if both samples are equally far from it.
    if (!WithinTolerance(std::fabs(r0 - r1)))
        return false;
    centre = c;
    radius = r1;
    // As for the cylinder, sense 1 means the normal points outwards.
    sense = dot(p0 - c, n0) > 0.0 ? 1 : 0;
    if (!(radius <= kRecognitionRadiusLimit + mil_linear_tolerance))
        return false;
    return WalkRecognitionGrid(box, [&](int, int, double u, double v) {
        mil_position p;
        mil_unit_vector n;
        return EvalRecognitionSample(surface, u, v, p, n) && WithinRelative(len(c - p), radius);
    });
}

int RecogniseSurface(const MILFace& face, int build, CSimGeomSurface** out)
{
    if (out)
        *out = nullptr;
    // The kind is returned whether or not an object is wanted. If the allocation fails, *out is
    // null although the kind is reported, so callers must test the pointer too.
    const bool make = build == 1 && out;
    mil_position point;
    mil_vector first, second;
    double a = 0.0, b = 0.0;
    unsigned char sense = 0;
    // These variables are shared by all the attempts and may hold leftovers from a failed one, so
    // each is read only after the recogniser that fills it succeeds.
    if (RecognisePlane(face, point, first)) {
        if (make)
            *out = new (std::nothrow) CSimGeomPlanarSurface(point, first);
        return SIM_SURFACE_PLANAR;
    }
    if (RecogniseCone(face, point, first, second, a, b, sense)) {
        if (make)
            *out = new (std::nothrow) CSimGeomConicalSurface(point, first, second, a, b, sense);
        return SIM_SURFACE_CONICAL;
    }
    if (RecogniseCylinder(face, point, first, second, sense)) {
        if (make)
            *out = new (std::nothrow) CSimGeomCylindricalSurface(point, first, second, sense);
        return SIM_SURFACE_CYLINDRICAL;
    }
    if (RecogniseTorus(face, point, first, a, b, sense)) {
        if (make)
            *out = new (std::nothrow) CSimGeomToroidalSurface(point, first, a, b, sense);
        return SIM_SURFACE_TOROIDAL;
    }
    if (RecogniseSphere(face, point, a, sense)) {
        if (make)
            *out = new (std::nothrow) CSimGeomSphericalSurface(point, a, sense);
        return SIM_SURFACE_SPHERICAL;
    }
    return SIM_SURFACE_NONE;
}
