/*
 * Decides whether two parameter values agree and turns values into the text of a difference
 * record. The comparisons that consult an operator take it from the left value; the right value's
 * operator is not read. Reals share one tolerance through qmCompareReal, and positions and sketch
 * points reach it through qmSameReal, coordinate by coordinate. Since -1 and -2 are also possible
 * results, a caller must test for 1 and not just for nonzero.
 */
#include "featuremodel/modParam.h"

#include <cstdio>

#include "featuremodel/EntityCompare.h"
#include "featuremodel/HostQueries.h"
#include "platform/host/IEdge.h"
#include "platform/host/IRefGeometry.h"
#include "platform/host/ISketch.h"

using halvory::com::ComPtr;

// With a tolerance of 0.01 and y = 1.0, x = 1.005 is equal, less-or-equal and greater-or-equal,
// but neither less nor greater; x = 1.02 is greater and not equal.
int qmCompareReal(double x, double y, int op)
{
    const double t = g_dCompareTolerance;
    switch (op) {
    case modParamOpNone: return -1;
    case modParamOpLess: return x < y - t;
    case modParamOpGreater: return x > y + t;
    case modParamOpEqual: return y - t < x && x < y + t;
    case modParamOpNotEqual: return x > y + t || x < y - t;
    case modParamOpLessEqual: return x < y + t;
    case modParamOpGreaterEqual: return x > y - t;
    default: return -2;
    }
}

template <>
int modParam<bool>::Compare(modParam a, modParam b)
{
    switch (a.op) {
    case modParamOpNone: return -1;
    case modParamOpEqual: return a.value == b.value;
    case modParamOpNotEqual: return a.value != b.value;
    // Ordering operators have no meaning for a bool, so less, greater and their or-equal forms end
    // here together with the excluded operator.
    default: return -2;
    }
}

template <>
int modParam<CString>::Compare(modParam a, modParam b)
{
    switch (a.op) {
    case modParamOpNone: return -1;
    // CString::Compare is case-sensitive, so "Boss" and "boss" are different values.
    case modParamOpEqual: return a.value.Compare(b.value) == 0;
    case modParamOpNotEqual: return a.value.Compare(b.value) != 0;
    default: return -2;
    }
}

template <>
int modParam<qmposition>::Compare(modParam a, modParam b)
{
    // Each axis is tested alone, so the accepted region is a cube: with a tolerance of 0.01, an
    // offset of 0.009 on all three axes passes although the distance is about 0.0156.
    return qmSameReal(a.value.x, b.value.x) && qmSameReal(a.value.y, b.value.y) && qmSameReal(a.value.z, b.value.z);
}

template <>
int modParam<ISketchPoint*>::Compare(modParam a, modParam b)
{
    if (a.op != modParamOpEqual)
        return -1;
    // The zeros remain for a null point, so two null points compare as equal.
    double pa[3] = {}, pb[3] = {};
    if (a.value)
        a.value->GetCoordinates(pa);
    if (b.value)
        b.value->GetCoordinates(pb);
    for (int i = 0; i < 3; ++i)
        if (!qmSameReal(pa[i], pb[i]))
            return 0;
    return 1;
}

namespace {

// The segments of a reference curve; false when their count is not believable.
bool CurveSegments(IReferenceCurve* curve, std::vector<ComPtr<IEdge>>& segments)
{
    // Stays 0 for a null curve, which is then never asked for segments count or read from an
    // uninitialised number.
    long reported = 0;
    if (curve)
        curve->GetSegmentCount(&reported);
    return qmhost::TakeObjects<IEdge>(qmhost::Count(reported), segments,
                                      [&](long n, IEdge** out) { curve->GetSegments(n, out); });
}

}  // namespace

template <>
int modParam<IReferenceCurve*>::Compare(modParam a, modParam b)
{
    if (a.op != modParamOpEqual)
        return -1;
    std::vector<ComPtr<IEdge>> sa, sb;
    // A curve whose segments cannot be read counts as different, whatever the other one holds.
    if (!CurveSegments(a.value, sa) || !CurveSegments(b.value, sb))
        return 0;
    if (sa.empty() && sb.empty())
        return 1;
    if (sa.size() != sb.size())
        return 0;
    // Segments are paired by index, so the same edges in another order do not match.
    for (size_t i = 0; i < sa.size(); ++i)
        if (!IsSameEdgeCurve(sa[i].Get(), sb[i].Get()))
            return 0;
    return 1;
}

CString ParamValueText(int value)
{
    // Large enough for a 64-bit value too: 20 characters with the sign, plus the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

CString ParamValueText(long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    return text;
}

CString ParamValueText(short value)
{
    return ParamValueText(int(value));
}

CString ParamValueText(bool value)
{
    return GetMessageText(value ? 1 : 2);
}

CString ParamValueText(double value)
{
    const double t = g_dCompareTolerance;
    // A value within the tolerance of zero shows as "-". With a tolerance of 0.01, 0.004 gives "-"
    // and 0.25 gives "0.250000".
    if (value > -t && value < t)
        return "-";
    CString text;
    text.Format("%lf", value);
    return text;
}

CString ParamValueText(const CString& value)
{
    return value;
}

CString ParamValueText(const qmposition&) { return "-"; }
CString ParamValueText(IEdge*) { return "-"; }
CString ParamValueText(IFace*) { return "-"; }
CString ParamValueText(IVertex*) { return "-"; }
CString ParamValueText(IRefPlane*) { return "-"; }
CString ParamValueText(IRefAxis*) { return "-"; }
CString ParamValueText(ISketch*) { return "-"; }
CString ParamValueText(IReferenceCurve*) { return "-"; }
CString ParamValueText(ITextFormat*) { return "-"; }
