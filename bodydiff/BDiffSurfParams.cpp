/*
 * Reads the defining geometry of analytic faces into heap records and compares two such records by
 * direction, size and position. BDiffFaceKind classifies a face first; its kind and recognised
 * flag then go to BDiffMakeSurfParams, so that the record is read from the source that gave the
 * kind. The comparisons cast the base pointer by the kind they are passed, with no runtime check,
 * so both records must have been made for that kind. Tolerances come from the body comparison
 * options, except for axis lines, which use mil_linear_tolerance.
 */
#include "bodydiff/BDiffSurfParams.h"

#include <cmath>

#include "MIL/MILConstructions.h"
#include "MIL/mil_tolerance.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "bodydiff/BodyDiffOptions.h"

namespace {

// Strictly within tol of each other.
bool WithinOf(double a, double b, double tol) { return std::fabs(a - b) < tol; }

BDiffSurfParams* PlaneRecord(const MILFace& face, bool recognised)
{
    mil_position root;
    mil_unit_vector normal;
    if (recognised)
        face.GetPlane(root, normal);
    else
        face.GetSurface().GetPlaneParams(root, normal);
    auto* p = new BDiffPlaneParams;
    p->root = root;
    p->normal = normal;
    return p;
}

BDiffSurfParams* ConeRecord(const MILFace& face, bool recognised)
{
    mil_position root;
    double radius = 0.0, halfAngle = 0.0;
    mil_vector axis;
    if (recognised)
        face.GetConeParams(root, radius, halfAngle, axis);
    else
        face.GetSurface().GetConeParams(root, radius, halfAngle, axis);
    auto* p = new BDiffConeParams;
    p->root = root;
    // The axis is read as a plain vector and kept as a unit vector, so only its direction reaches
    // the comparisons.
    p->axis = mil_unit_vector(axis);
    p->radius = radius;
    p->halfAngle = halfAngle;
    return p;
}

BDiffSurfParams* SphereRecord(const MILFace& face, bool recognised)
{
    mil_position centre;
    double radius = 0.0;
    if (recognised)
        face.GetSphereParams(centre, radius);
    else
        face.GetSurface().GetSphereParams(centre, radius);
    auto* p = new BDiffSphParams;
    p->centre = centre;
    p->radius = radius;
    return p;
}

BDiffSurfParams* TorusRecord(const MILFace& face, bool recognised)
{
    mil_position centre;
    double firstRadius = 0.0, secondRadius = 0.0;
    mil_vector axis;
    if (recognised)
        face.GetTorusParams(centre, firstRadius, secondRadius, axis);
    else
        face.GetSurface().GetTorusParams(centre, firstRadius, secondRadius, axis);
    auto* p = new BDiffTorParams;
    p->centre = centre;
    p->firstRadius = firstRadius;
    p->secondRadius = secondRadius;
    p->axis = mil_unit_vector(axis);
    return p;
}

// The root or centre of a record of kind 0 to 3.
const mil_position* RootOf(int kind, const BDiffSurfParams* p)
{
    // The casts are unchecked, so kind must be the one the record was made with. Other kinds give
    // null, which a caller must rule out before dereferencing, as BDiffSameRoot does with its
    // range check.
    switch (kind) {
    case 0: return &static_cast<const BDiffPlaneParams*>(p)->root;
    case 1: return &static_cast<const BDiffConeParams*>(p)->root;
    case 2: return &static_cast<const BDiffSphParams*>(p)->centre;
    case 3: return &static_cast<const BDiffTorParams*>(p)->centre;
    default: return nullptr;
    }
}

}  // namespace

int BDiffFaceKind(const MILFace& face, bool& recognised)
{
    recognised = false;
    const int hostKind = face.GetSurface().SurfaceType();
    if (hostKind != 4) return hostKind;
    // Set before the face is asked, so the flag stays true even when the face's own answer is
    // again 4.
    recognised = true;
    return face.SurfaceType();
}

bool BDiffMakeSurfParams(const MILFace& face, int kind, BDiffSurfParams*& out, bool recognised)
{
    switch (kind) {
    case 0: out = PlaneRecord(face, recognised); break;
    case 1: out = ConeRecord(face, recognised); break;
    case 2: out = SphereRecord(face, recognised); break;
    case 3: out = TorusRecord(face, recognised); break;
    // Nothing is written to out here, so a caller that relies on a missing record being null must
    // set it to null beforehand.
    default: break;
    }
    return true;
}

bool BDiffSameOrientation(int kind, const BDiffSurfParams* a, const BDiffSurfParams* b)
{
    if (!a || !b) return true;
    switch (kind) {
    case 0: {
        const auto* pa = static_cast<const BDiffPlaneParams*>(a);
        const auto* pb = static_cast<const BDiffPlaneParams*>(b);
        const double tol = GetBodyDiffOptions().angularTolerance;
        double angle = 0.0;
        // Without a direction on either side there is no angle to lie within the tolerance.
        if (!angle_between(pa->normal, pb->normal, angle)) return false;
        // Opposite normals count as the same orientation: with a tolerance of 0.001, an angle of
        // 3.1415 is about 0.00009 from pi and passes.
        return std::fabs(angle) < tol || std::fabs(angle - mil_pi) < tol;
    }
    case 1: {
        const auto* ca = static_cast<const BDiffConeParams*>(a);
        const auto* cb = static_cast<const BDiffConeParams*>(b);
        // Only the axis lines are compared, so roots at different heights on one axis still pass;
        // BDiffSameRoot tells those apart.
        return LinesCoincide(ca->root, ca->axis, cb->root, cb->axis, mil_linear_tolerance);
    }
    case 3: {
        const auto* ta = static_cast<const BDiffTorParams*>(a);
        const auto* tb = static_cast<const BDiffTorParams*>(b);
        return LinesCoincide(ta->centre, ta->axis, tb->centre, tb->axis, mil_linear_tolerance);
    }
    default: return true;
    }
}

bool BDiffSameSize(int kind, const BDiffSurfParams* a, const BDiffSurfParams* b)
{
    if (!a || !b) return true;
    const BodyDiffOptions& o = GetBodyDiffOptions();
    switch (kind) {
    case 1: {
        const auto* ca = static_cast<const BDiffConeParams*>(a);
        const auto* cb = static_cast<const BDiffConeParams*>(b);
        // Cylinders and cones share kind 1, so the half-angle is what separates a cylinder (0)
        // from a cone of equal radius.
        return WithinOf(ca->radius, cb->radius, o.linearTolerance) &&
               WithinOf(ca->halfAngle, cb->halfAngle, o.angularTolerance);
    }
    case 2:
        return WithinOf(static_cast<const BDiffSphParams*>(a)->radius, static_cast<const BDiffSphParams*>(b)->radius,
                        o.linearTolerance);
    case 3: {
        const auto* ta = static_cast<const BDiffTorParams*>(a);
        const auto* tb = static_cast<const BDiffTorParams*>(b);
        return WithinOf(ta->secondRadius, tb->secondRadius, o.linearTolerance) &&
               WithinOf(ta->firstRadius, tb->firstRadius, o.linearTolerance);
    }
    default: return true;
    }
}

bool BDiffSameRoot(int kind, const BDiffSurfParams* a, const BDiffSurfParams* b)
{
    // Tested before the null check because other kinds have no record and must pass, while a
    // missing record of kind 0 to 3 counts as a mismatch here, unlike in the two comparisons
    // above.
    if (kind < 0 || kind > 3) return true;
    if (!a || !b) return false;
    const mil_position& p = *RootOf(kind, a);
    const mil_position& q = *RootOf(kind, b);
    const double tol = GetBodyDiffOptions().linearTolerance;
    const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    // A quick rejection by coordinate; the distance below decides. With a tolerance of 0.001,
    // offsets of 0.0008 in x and y pass here, but 1.28e-6 is not below 1e-6, so the roots differ.
    if (std::fabs(dx) > tol || std::fabs(dy) > tol || std::fabs(dz) > tol) return false;
    return dx * dx + dy * dy + dz * dz < tol * tol;
}

bool BDiffSameSurfaceKind(const MILFace& face1, const MILFace& face2, int& kind1)
{
    bool recognised = false;
    kind1 = BDiffFaceKind(face1, recognised);
    // The flag is overwritten and dropped, so a host plane matches a recognised one; making
    // records needs BDiffFaceKind called for each face.
    return kind1 == BDiffFaceKind(face2, recognised);
}

double BDiffBoxVolume(const mil_box& box) { return box.x.length() * box.y.length() * box.z.length(); }
