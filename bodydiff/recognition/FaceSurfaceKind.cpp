// Surface kind of a face with its recognition cache, and the analytic parameters of a face:
// from the host surface for the host's analytic kinds, from the cached text of the recognised
// surface for faces whose kind was recognised.

#include <cmath>

#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "MIL/MDLAttribDef.h"
#include "bodydiff/recognition/RecognitionTolerance.h"
#include "bodydiff/recognition/SimGeom.h"
#include "bodydiff/recognition/SrAppSurface.h"
#include "bodydiff/recognition/SrRecognitionHandle.h"
#include "bodydiff/recognition/SurfaceRecognition.h"

namespace {

// The tolerance every recognition of a face starts from.
constexpr double kFaceRecognitionTolerance = 0.001;

// The face kind of a fitted kind (1 planar 0, 2 cylindrical and 3 conical 1, 4 toroidal 3,
// 5 spherical 2); -1 for any other.
int FaceKindOfFitted(int recognised)
{
    switch (recognised) {
    case SIM_SURFACE_PLANAR: return 0;
    case SIM_SURFACE_CYLINDRICAL:
    case SIM_SURFACE_CONICAL: return 1;
    case SIM_SURFACE_TOROIDAL: return 3;
    case SIM_SURFACE_SPHERICAL: return 2;
    default: return -1;
    }
}

// The face kind of a classified or cached kind, extrusions and revolutions included; -1 for
// any other.
int FaceKindOfClassified(int recognised)
{
    switch (recognised) {
    case SIM_SURFACE_EXTRUDE: return 5;
    case SIM_SURFACE_REVOLVED: return 6;
    default: return FaceKindOfFitted(recognised);
    }
}

// A vector across the unit axis: axis × x, or axis × y when the axis is x either way round.
mil_vector ConeRadialDirection(const mil_vector& axis)
{
    const bool alongX = axis == mil_vector(mil_x_axis) || axis == -mil_vector(mil_x_axis);
    return normalise(cross(axis, alongX ? mil_vector(mil_y_axis) : mil_vector(mil_x_axis)));
}

// A fresh classification of the face's surface on a sample grid, asked plane, cone (cylinders
// included), sphere, torus, revolution, extrusion in that order: the face kind of the first
// that holds with its surface built, or -1 with none. A grid that cannot be built holds
// nothing.
int ClassifyFaceSurface(const MILFace& face, CSimGeomSurface*& built)
{
    built = nullptr;
    const MILSurface surface = face.GetSurface();
    SrAppSurface trait(surface.GetHostPtr());
    SrRecognitionHandle classifier(&trait);
    classifier.Create();
    mil_position root;
    mil_vector axis;
    double radius = 0.0, angle = 0.0, minor = 0.0;
    int kind = -1;
    if (classifier.GetPlane(&root, &axis) == 0) {
        built = new CSimGeomPlanarSurface(root, axis);
        kind = 0;
    } else if (classifier.GetCone(&root, &axis, &radius, &angle, nullptr) == 0) {
        const mil_vector unit = normalise(axis);
        built = new CSimGeomConicalSurface(root, ConeRadialDirection(unit) * radius, unit, std::sin(angle),
                                           std::cos(angle), 1);
        kind = 1;
    } else if (classifier.GetSphere(&root, &radius) == 0) {
        built = new CSimGeomSphericalSurface(root, radius, 1);
        kind = 2;
    } else if (classifier.GetTorus(&root, &axis, &radius, &minor) == 0) {
        built = new CSimGeomToroidalSurface(root, normalise(axis), radius, minor, 1);
        kind = 3;
    } else if (classifier.GetRevolution(&root, &axis, nullptr, nullptr, nullptr) == 0) {
        built = new CSimGeomRevolvedSurface(normalise(axis), root);
        kind = 6;
    } else if (classifier.GetExtrusion(&axis, &angle, nullptr, nullptr, nullptr, nullptr) == 0) {
        built = new CSimGeomExtrudeSurface(normalise(axis), angle);
        kind = 5;
    }
    classifier.Destroy();
    return kind;
}

// A fresh fitting of the face: its kind, and the built surface (null when nothing fits).
int FitFaceSurface(const MILFace& face, CSimGeomSurface*& built)
{
    SetRecognitionTolerance(kFaceRecognitionTolerance);
    built = nullptr;
    return RecogniseSurface(face, 1, &built);
}

// The text of a surface, or the none text for none, in a new array the caller deletes.
char* SurfaceTextOf(const CSimGeomSurface* surface)
{
    char* text = nullptr;
    if (surface)
        surface->ToText(&text);
    else
        WriteNoSurfaceText(&text);
    return text;
}

// The kind of a cached text; -1 when there is none or it does not parse whole as a text of
// its kind.
int CachedSurfaceKind(const char* text)
{
    const int kind = text ? ReadSurfaceKind(text) : -1;
    mil_position p;
    mil_vector v;
    double a = 0.0, b = 0.0;
    bool sense = false;
    switch (kind) {
    case SIM_SURFACE_NONE: return kind;
    case SIM_SURFACE_PLANAR: return ReadPlanarText(text, p, v) ? kind : -1;
    case SIM_SURFACE_CYLINDRICAL:
    case SIM_SURFACE_CONICAL: return ReadConicalText(text, p, v, a, b, sense) ? kind : -1;
    case SIM_SURFACE_TOROIDAL: return ReadToroidalText(text, p, v, a, b, sense) ? kind : -1;
    case SIM_SURFACE_SPHERICAL: return ReadSphericalText(text, p, a, sense) ? kind : -1;
    case SIM_SURFACE_EXTRUDE: return ReadExtrudeText(text, v, a) ? kind : -1;
    case SIM_SURFACE_REVOLVED: return ReadRevolvedText(text, v, p) ? kind : -1;
    default: return -1;
    }
}

// Reads the face's recognised surface with read: from its cached text, or, when the cache
// holds none that read accepts, from the text of a fresh fitting (a fresh classification when
// classified). False when neither reads.
template <class Read>
bool ReadRecognisedSurface(const MILFace& face, const MDLEntity& entity, Read read, bool classified = false)
{
    char* text = MILGetSurfaceAttribText(entity);
    bool done = text && read(text);
    delete[] text;
    if (done) return true;
    CSimGeomSurface* built = nullptr;
    if (classified)
        ClassifyFaceSurface(face, built);
    else
        FitFaceSurface(face, built);
    text = SurfaceTextOf(built);
    delete built;
    done = read(text);
    delete[] text;
    return done;
}

// The first steps of both kind queries: the host kind, and for host kinds 4 to 6 the recognised
// flag, the face's entity and its cached text's kind (-1 for none). False when the query ends
// here, with result and kind as they stand.
struct CachedKindStep {
    int host = 7;
    MDLEntity entity;
    int cached = -1;
};

bool ReadHostKindAndCache(const MILFace& face, int& kind, bool& recognised, MILResult<bool>& result,
                          CachedKindStep& step)
{
    kind = 7;
    recognised = false;
    const MILResult<bool> type = face.GetSurface().GetType(step.host);
    if (type.status != MIL_STATUS_OK) {
        result = {type.status, false};
        return false;
    }
    result = {MIL_STATUS_OK, true};
    kind = step.host;
    if (step.host >= 0 && step.host <= 3) return false;
    recognised = true;
    const MILResult<MDLEntity> entity = face.GetMDLFace().GetEntity();
    if (entity.status != MIL_STATUS_OK) {
        result = {entity.status, false};
        return false;
    }
    step.entity = entity.value;
    char* text = MILGetSurfaceAttribText(step.entity);
    step.cached = CachedSurfaceKind(text);
    delete[] text;
    return true;
}

// The kind check of the single-kind queries: the surface kind, the recognised flag and the
// face's entity when it was recognised. A non-zero status ends the query.
struct FaceKindCheck {
    int status = MIL_STATUS_OK;
    bool recognised = false;
    MDLEntity entity;
};

FaceKindCheck CheckFaceKind(const MILFace& face, int wanted, bool extended = false)
{
    FaceKindCheck check;
    int kind = 7;
    const MILResult<bool> found = extended ? face.GetExtendedSurfaceKind(kind, check.recognised)
                                           : face.GetSurfaceKind(kind, check.recognised);
    if (found.status != MIL_STATUS_OK) {
        check.status = found.status;
        return check;
    }
    if (kind != wanted) {
        check.status = MIL_STATUS_WRONG_KIND;
        return check;
    }
    if (check.recognised) {
        const MILResult<MDLEntity> entity = face.GetMDLFace().GetEntity();
        check.status = entity.status;
        check.entity = entity.value;
    }
    return check;
}

// The result of a single-kind query that read a recognised surface.
MILResult<bool> RecognisedReadResult(bool read) { return {read ? MIL_STATUS_OK : MIL_STATUS_WRONG_KIND, read}; }

}  // namespace

MILResult<bool> MILFace::GetSurfaceKind(int& kind, bool& recognised) const
{
    MILResult<bool> result;
    CachedKindStep step;
    if (!ReadHostKindAndCache(*this, kind, recognised, result, step)) return result;
    int fitted = step.cached;
    if (fitted < 0) {
        CSimGeomSurface* built = nullptr;
        fitted = FitFaceSurface(*this, built);
        // An extrusion or revolution that fits nothing keeps no text: the classifier that also
        // finds extrusions and revolutions has yet to look at it.
        if (!built && (step.host == 5 || step.host == 6)) return result;
        char* text = SurfaceTextOf(built);
        delete built;
        MILSetSurfaceAttribText(text, step.entity);
        delete[] text;
    }
    const int mapped = FaceKindOfFitted(fitted);
    if (mapped >= 0) kind = mapped;
    return result;
}

MILResult<bool> MILFace::GetExtendedSurfaceKind(int& kind, bool& recognised) const
{
    MILResult<bool> result;
    CachedKindStep step;
    if (!ReadHostKindAndCache(*this, kind, recognised, result, step)) return result;
    if (step.cached >= 0) {
        const int mapped = FaceKindOfClassified(step.cached);
        if (mapped >= 0) kind = mapped;
        if (kind != 4) return result;
        // A text of no use: classify anew.
        MILRemoveSurfaceAttrib(step.entity);
    }
    CSimGeomSurface* built = nullptr;
    const int classified = ClassifyFaceSurface(*this, built);
    if (classified >= 0) kind = classified;
    char* text = SurfaceTextOf(built);
    delete built;
    MILSetSurfaceAttribText(text, step.entity);
    delete[] text;
    return result;
}

MILResult<bool> MILFace::IsPlanar() const
{
    int kind = 7;
    bool recognised = false;
    const MILResult<bool> found = GetSurfaceKind(kind, recognised);
    return {found.status, found.status == MIL_STATUS_OK && kind == 0};
}

MILResult<bool> MILFace::RecogniseSurfaceParams(int& kind, mil_position& root, mil_vector& axis, double& radius,
                                                double& second) const
{
    MILResult<bool> result;
    result.value = true;
    CSimGeomSurface* built = nullptr;
    kind = FaceKindOfFitted(FitFaceSurface(*this, built));
    if (kind < 0) {
        kind = 4;
        result.value = false;
    }
    GetParamsFromSimGeom(built, kind, root, axis, radius, second);
    delete built;
    return result;
}

MILResult<bool> MILFace::ClassifySurfaceParams(int& kind, mil_position& root, mil_vector& axis, double& radius,
                                               double& second) const
{
    CSimGeomSurface* built = nullptr;
    kind = ClassifyFaceSurface(*this, built);
    if (kind < 0) kind = 4;
    GetParamsFromSimGeom(built, kind, root, axis, radius, second);
    delete built;
    return {MIL_STATUS_OK, true};
}

MILResult<bool> MILFace::GetHostSurfaceParams(int& kind, mil_position& root, mil_vector& axis, double& radius,
                                              double& second) const
{
    MILResult<bool> result;
    kind = 7;
    const MILSurface surface = GetSurface();
    const MILResult<bool> type = surface.GetType(kind);
    if (type.status != MIL_STATUS_OK) return {type.status, false};
    switch (kind) {
    case 0: {
        mil_unit_vector normal;
        result = surface.GetPlaneParams(root, normal);
        if (result.status == MIL_STATUS_OK) axis = normal;
        return result;
    }
    case 1: return surface.GetConeParams(root, radius, second, axis);
    case 2: return surface.GetSphereParams(root, radius);
    case 3: return surface.GetTorusParams(root, radius, second, axis);
    default: result.value = false; return result;
    }
}

MILResult<bool> MILFace::GetPlane(mil_position& root, mil_unit_vector& normal) const
{
    const FaceKindCheck check = CheckFaceKind(*this, 0);
    if (check.status != MIL_STATUS_OK) return {check.status, false};
    mil_position r;
    mil_vector n;
    if (check.recognised) {
        if (!ReadRecognisedSurface(*this, check.entity, [&](const char* t) { return ReadPlanarText(t, r, n) != 0; }))
            return RecognisedReadResult(false);
    } else {
        mil_unit_vector unit;
        const MILResult<bool> host = GetSurface().GetPlaneParams(r, unit);
        if (host.status != MIL_STATUS_OK) return host;
        n = unit;
    }
    const MILResult<bool> sense = GetSense();
    if (sense.status != MIL_STATUS_OK) return {sense.status, false};
    root = r;
    normal = sense.value ? normalise(n) : -normalise(n);
    return {MIL_STATUS_OK, true};
}

MILResult<bool> MILFace::GetConeParams(mil_position& root, double& radius, double& halfAngle, mil_vector& axis) const
{
    const FaceKindCheck check = CheckFaceKind(*this, 1);
    if (check.status != MIL_STATUS_OK) return {check.status, false};
    if (!check.recognised) return GetSurface().GetConeParams(root, radius, halfAngle, axis);
    bool sense = false;
    return RecognisedReadResult(ReadRecognisedSurface(*this, check.entity, [&](const char* t) {
        return ReadConicalText(t, root, axis, radius, halfAngle, sense) != 0;
    }));
}

MILResult<bool> MILFace::GetSphereParams(mil_position& centre, double& radius) const
{
    const FaceKindCheck check = CheckFaceKind(*this, 2);
    if (check.status != MIL_STATUS_OK) return {check.status, false};
    if (!check.recognised) return GetSurface().GetSphereParams(centre, radius);
    bool sense = false;
    return RecognisedReadResult(ReadRecognisedSurface(
        *this, check.entity, [&](const char* t) { return ReadSphericalText(t, centre, radius, sense) != 0; }));
}

MILResult<bool> MILFace::GetTorusParams(mil_position& centre, double& firstRadius, double& secondRadius,
                                        mil_vector& axis) const
{
    const FaceKindCheck check = CheckFaceKind(*this, 3);
    if (check.status != MIL_STATUS_OK) return {check.status, false};
    if (!check.recognised) return GetSurface().GetTorusParams(centre, firstRadius, secondRadius, axis);
    bool sense = false;
    return RecognisedReadResult(ReadRecognisedSurface(*this, check.entity, [&](const char* t) {
        return ReadToroidalText(t, centre, axis, firstRadius, secondRadius, sense) != 0;
    }));
}

MILResult<bool> MILFace::GetExtrusionParams(mil_vector& direction, double& value) const
{
    const FaceKindCheck check = CheckFaceKind(*this, 5, true);
    if (check.status != MIL_STATUS_OK) return {check.status, false};
    return RecognisedReadResult(ReadRecognisedSurface(
        *this, check.entity, [&](const char* t) { return ReadExtrudeText(t, direction, value) != 0; }, true));
}

MILResult<bool> MILFace::GetRevolutionParams(mil_vector& axis, mil_position& point) const
{
    const FaceKindCheck check = CheckFaceKind(*this, 6, true);
    if (check.status != MIL_STATUS_OK) return {check.status, false};
    return RecognisedReadResult(ReadRecognisedSurface(
        *this, check.entity, [&](const char* t) { return ReadRevolvedText(t, axis, point) != 0; }, true));
}

namespace {

// Kind, flag and parameters by the kind query of the fitting or, extended, of the classifier.
MILResult<bool> SurfaceParamsOf(const MILFace& face, bool extended, int& kind, bool& recognised, mil_position& root,
                                mil_vector& axis, double& radius, double& second)
{
    kind = 7;
    recognised = false;
    root = mil_position();
    axis = mil_null_vector;
    radius = 0.0;
    second = 0.0;
    MILResult<bool> result =
        extended ? face.GetExtendedSurfaceKind(kind, recognised) : face.GetSurfaceKind(kind, recognised);
    MILResult<bool> dispatched;
    switch (kind) {
    case 0: {
        mil_unit_vector normal;
        dispatched = face.GetPlane(root, normal);
        if (dispatched.status == MIL_STATUS_OK) axis = normal;
        break;
    }
    case 1: dispatched = face.GetConeParams(root, radius, second, axis); break;
    case 2: dispatched = face.GetSphereParams(root, radius); break;
    case 3: dispatched = face.GetTorusParams(root, radius, second, axis); break;
    case 5:
        if (extended) dispatched = face.GetExtrusionParams(axis, second);
        break;
    case 6:
        if (extended) dispatched = face.GetRevolutionParams(axis, root);
        break;
    default: break;
    }
    if (dispatched.status != MIL_STATUS_OK) return {dispatched.status, false};
    result.value = kind != 7;
    return result;
}

}  // namespace

MILResult<bool> MILFace::GetSurfaceParams(int& kind, bool& recognised, mil_position& root, mil_vector& axis,
                                          double& radius, double& second) const
{
    return SurfaceParamsOf(*this, false, kind, recognised, root, axis, radius, second);
}

MILResult<bool> MILFace::GetExtendedSurfaceParams(int& kind, bool& recognised, mil_position& root, mil_vector& axis,
                                                  double& radius, double& second) const
{
    return SurfaceParamsOf(*this, true, kind, recognised, root, axis, radius, second);
}

MILResult<mil_unit_vector> MILFace::GetPlaneNormal() const
{
    MILResult<mil_unit_vector> result;
    int kind = 7;
    bool recognised = false;
    const MILResult<bool> found = GetSurfaceKind(kind, recognised);
    if (found.status != MIL_STATUS_OK) {
        result.status = found.status;
        return result;
    }
    if (kind != 0) return result;
    mil_position root;
    mil_unit_vector normal;
    const MILResult<bool> plane = GetPlane(root, normal);
    result.status = plane.status;
    if (plane.status == MIL_STATUS_OK) result.value = normal;
    return result;
}
