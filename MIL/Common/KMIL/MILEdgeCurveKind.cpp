// The curve kind of an edge with recognition of free-form edge curves, its cache on the edge,
// and the line, circle and ellipse parameters that rest on it; the co-edge members that ask
// the recognition directly.

#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/Common/KMIL/MILCurve.h"
#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/MDLAttribDef.h"
#include "bodydiff/recognition/CurveRecognition.h"
#include "bodydiff/recognition/RecognitionTolerance.h"
#include "bodydiff/recognition/SimGeom.h"

namespace {

// The tolerance every recognition of the layer starts from.
constexpr double kEdgeRecognitionTolerance = 0.001;

// The layer's curve kind of a recognised kind: 1 linear 0, 2 circular 1, 3 elliptical 2; -1
// for a kind that does not map.
int LayerKindOfRecognised(int recognised)
{
    switch (recognised) {
    case SIM_CURVE_LINEAR: return 0;
    case SIM_CURVE_CIRCULAR: return 1;
    case SIM_CURVE_ELLIPTICAL: return 2;
    default: return -1;
    }
}

// A fresh recognition of the edge's curve: its kind, and its text (or the none text) in a new
// array the caller deletes.
int RecogniseEdgeText(const MILEdge& edge, char** text)
{
    SetRecognitionTolerance(kEdgeRecognitionTolerance);
    CSimGeomCurve* curve = nullptr;
    const int kind = RecogniseCurve(edge, 1, &curve);
    *text = nullptr;
    if (!curve) {
        WriteNoCurveText(text);
        return SIM_CURVE_NONE;
    }
    curve->ToText(text);
    delete curve;
    return kind;
}

// The kind of a cached text; -1 when there is none or it does not parse whole as a text of its
// kind (a parabola's text is its kind alone).
int CachedCurveKind(const char* text)
{
    const int kind = text ? ReadCurveKind(text) : -1;
    mil_position p;
    mil_vector u, v;
    double a = 0.0;
    switch (kind) {
    case SIM_CURVE_NONE:
    case SIM_CURVE_PARABOLIC: return kind;
    case SIM_CURVE_LINEAR: return ReadLinearText(text, p, u) ? kind : -1;
    case SIM_CURVE_CIRCULAR: return ReadCircularText(text, p, u, a) ? kind : -1;
    case SIM_CURVE_ELLIPTICAL: return ReadEllipticalText(text, p, u, v, a) ? kind : -1;
    default: return -1;
    }
}

// Reads the edge's recognised curve with read: from its cached text, or, when the cache holds
// none that read accepts, from a fresh recognition. False when neither can be read.
template <class Read>
bool ReadRecognisedCurve(const MILEdge& edge, Read read)
{
    char* text = MILGetCurveAttribText(edge.Entity());
    bool done = text && read(text);
    delete[] text;
    if (done) return true;
    RecogniseEdgeText(edge, &text);
    done = text && read(text);
    delete[] text;
    return done;
}

}  // namespace

MILResult<bool> MILEdge::GetCurveType(int& kind, bool acceptEllipse) const
{
    MILResult<bool> result;
    kind = 8;
    const MILCurve curve = Curve();
    int host = 8;
    const MILResult<bool> type = curve.GetType(host);
    if (type.status != MIL_STATUS_OK) {
        result.status = type.status;
        return result;
    }
    if (host == 7) {
        const MILResult<bool> base = curve.GetTrimmedBaseType(host);
        if (base.status != MIL_STATUS_OK) {
            result.status = base.status;
            return result;
        }
    }
    kind = host;
    if (host == 0 || host == 1 || (host == 2 && acceptEllipse)) return result;

    const MILResult<MDLEntity> entity = GetEntity();
    if (entity.status != MIL_STATUS_OK) {
        result.status = entity.status;
        return result;
    }
    char* text = MILGetCurveAttribText(entity.value);
    int recognised = CachedCurveKind(text);
    delete[] text;
    if (recognised < 0) {
        recognised = RecogniseEdgeText(*this, &text);
        MILSetCurveAttribText(text, entity.value);
        delete[] text;
    }
    const int mapped = LayerKindOfRecognised(recognised);
    result.value = mapped >= 0;
    if (mapped >= 0) kind = mapped;
    return result;
}

MILResult<bool> MILEdge::GetLineParams(mil_position& root, mil_vector& direction) const
{
    int kind = 8;
    MILResult<bool> result = GetCurveType(kind, true);
    if (result.status != MIL_STATUS_OK) return result;
    if (kind != 0) return {MIL_STATUS_WRONG_KIND, false};
    if (!result.value) return Curve().GetLineParams(root, direction);
    const bool read =
        ReadRecognisedCurve(*this, [&](const char* text) { return ReadLinearText(text, root, direction); });
    return {read ? MIL_STATUS_OK : MIL_STATUS_WRONG_KIND, read};
}

MILResult<bool> MILEdge::GetCircleParams(mil_position& centre, mil_vector& axis, double& radius) const
{
    int kind = 8;
    MILResult<bool> result = GetCurveType(kind, false);
    if (result.status != MIL_STATUS_OK) return result;
    if (kind != 1) return {MIL_STATUS_WRONG_KIND, false};
    if (!result.value) return Curve().GetCircleParams(centre, axis, radius);
    const bool read =
        ReadRecognisedCurve(*this, [&](const char* text) { return ReadCircularText(text, centre, axis, radius); });
    return {read ? MIL_STATUS_OK : MIL_STATUS_WRONG_KIND, read};
}

MILResult<bool> MILEdge::GetEllipseParams(mil_position& centre, double& majorRadius, mil_vector& majorAxis,
                                          double& minorRadius, mil_vector& minorAxis) const
{
    int kind = 8;
    MILResult<bool> result = GetCurveType(kind, true);
    if (result.status != MIL_STATUS_OK) return result;
    if (kind != 2) return {MIL_STATUS_WRONG_KIND, false};
    if (!result.value) return Curve().GetEllipseParams(centre, majorRadius, majorAxis, minorRadius, minorAxis);
    const bool read = ReadRecognisedCurve(*this, [&](const char* text) {
        mil_position c;
        mil_vector semiAxis, normal;
        double ratio = 0.0;
        if (!ReadEllipticalText(text, c, semiAxis, normal, ratio)) return false;
        centre = c;
        majorRadius = len(semiAxis);
        minorRadius = majorRadius * ratio;
        majorAxis = semiAxis;
        minorAxis = cross(semiAxis, normal);
        return true;
    });
    return {read ? MIL_STATUS_OK : MIL_STATUS_WRONG_KIND, read};
}

int MILEdge::CurveType() const
{
    int kind = 8;
    if (GetCurveType(kind, true).status != MIL_STATUS_OK) return 8;
    return MILCurveKind(kind);
}

int MILCoEdge::RecognisedCurveKind(mil_position* centre, mil_vector* radial) const
{
    SetRecognitionTolerance(kEdgeRecognitionTolerance);
    CSimGeomCurve* curve = nullptr;
    const int kind = RecogniseCurve(Edge(), 1, &curve);
    int answer = 8;
    if (kind == SIM_CURVE_LINEAR) {
        answer = 0;
    } else if (kind == SIM_CURVE_CIRCULAR) {
        answer = 1;
        if (auto* circle = dynamic_cast<const CSimGeomCircularCurve*>(curve)) {
            mil_position c, start, end, mid;
            mil_vector r, axis;
            circle->GetData(c, r, axis, start, end, mid);
            if (centre) *centre = c;
            if (radial) *radial = r;
        }
    } else if (kind == SIM_CURVE_ELLIPTICAL) {
        answer = 2;
    }
    delete curve;
    return answer;
}

int MILCoEdge::CircleOfEdgeRecognised(mil_position* centre, double* radius) const
{
    const MILEdge edge = Edge();
    int kind = 8;
    if (edge.GetCurveType(kind, false).status != MIL_STATUS_OK) return 8;
    if (kind == 1) {
        mil_position c;
        mil_vector axis;
        double r = 0.0;
        if (edge.GetCircleParams(c, axis, r).status != MIL_STATUS_OK) return 8;
        if (centre) *centre = c;
        if (radius) *radius = r;
    }
    return kind;
}

bool SameLineDirection(const MILCoEdge& p, const MILCoEdge& q)
{
    if (p.RecognisedCurveKind(nullptr, nullptr) != 0 || q.RecognisedCurveKind(nullptr, nullptr) != 0) return false;
    const mil_vector a = p.GetEndPoint().value - p.GetStartPoint().value;
    const mil_vector b = q.GetEndPoint().value - q.GetStartPoint().value;
    return parallel(normalise(a), normalise(b)) != 0;
}
