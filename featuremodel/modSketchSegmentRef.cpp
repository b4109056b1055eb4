/*
 * Holds a counted reference to one sketch segment, gives it a display text and compares it with
 * another. Compare weighs the stored kinds, then picks one of the Same functions by kind. That
 * function asks both segments for the kind's interface through KindPair and checks defining points
 * with SamePoints, or lists of points or curves pair by pair. The outcome goes into the caller's
 * running totals and, when the geometry fails, into the record list.
 */
#include "featuremodel/modSketchSegmentRef.h"

#include <vector>

#include "featuremodel/EntityCompare.h"
#include "featuremodel/HostQueries.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFeature.h"
#include "platform/host/ISketch.h"

using halvory::com::ComPtr;

namespace {

// Two defining points the segments hand out agree in x, y and z; a missing point fails.
template <class I>
bool SamePoints(I* a, I* b, HRESULT (I::*get)(ISketchPoint**))
{
    ComPtr<ISketchPoint> pa, pb;
    (a->*get)(pa.Put());
    (b->*get)(pb.Put());
    // The getters' result codes are not looked at; a pointer still null after the call is what
    // marks a failure.
    if (!pa || !pb)
        return false;
    return modParam<ISketchPoint*>::Compare(modParam<ISketchPoint*>(pa.Get()), modParam<ISketchPoint*>(pb.Get())) == 1;
}

// Fills both pointers for the caller and fails when either segment lacks the interface. Callers
// must test the result before they use a or b, which is why it stands first in their && chains.
template <class I>
bool KindPair(ISketchSegment* x, ISketchSegment* y, ComPtr<I>& a, ComPtr<I>& b)
{
    a = qmhost::Query<I>(x);
    b = qmhost::Query<I>(y);
    return a && b;
}

// Start is compared with start and end with end, so the same line drawn from the other end counts
// as different.
bool SameLines(ISketchSegment* x, ISketchSegment* y)
{
    ComPtr<ISketchLine> a, b;
    return KindPair(x, y, a, b) && SamePoints(a.Get(), b.Get(), &ISketchLine::GetStartPoint) &&
           SamePoints(a.Get(), b.Get(), &ISketchLine::GetEndPoint);
}

bool SameArcs(ISketchSegment* x, ISketchSegment* y)
{
    ComPtr<ISketchArc> a, b;
    if (!KindPair(x, y, a, b))
        return false;
    if (!SamePoints(a.Get(), b.Get(), &ISketchArc::GetCenterPoint) || !SamePoints(a.Get(), b.Get(), &ISketchArc::GetStartPoint) ||
        !SamePoints(a.Get(), b.Get(), &ISketchArc::GetEndPoint))
        return false;
    double ra = 0, rb = 0;
    a->GetRadius(&ra);
    b->GetRadius(&rb);
    long da = 0, db = 0, ca = 0, cb = 0;
    a->GetRotationDir(&da);
    b->GetRotationDir(&db);
    a->IsCircle(&ca);
    b->IsCircle(&cb);
    double na[3] = {}, nb[3] = {};
    a->GetNormalVector(na);
    b->GetNormalVector(nb);
    // The reals agree within the shared tolerance, the direction and circle flags must match
    // exactly. The normal's sign counts: (0, 0, 1) and (0, 0, -1) differ.
    return qmSameReal(ra, rb) && da == db && ca == cb && qmSameReal(na[0], nb[0]) && qmSameReal(na[1], nb[1]) &&
           qmSameReal(na[2], nb[2]);
}

bool SameEllipses(ISketchSegment* x, ISketchSegment* y)
{
    ComPtr<ISketchEllipse> a, b;
    return KindPair(x, y, a, b) && SamePoints(a.Get(), b.Get(), &ISketchEllipse::GetCenterPoint) &&
           SamePoints(a.Get(), b.Get(), &ISketchEllipse::GetMajorPoint) &&
           SamePoints(a.Get(), b.Get(), &ISketchEllipse::GetMinorPoint) &&
           SamePoints(a.Get(), b.Get(), &ISketchEllipse::GetStartPoint) &&
           SamePoints(a.Get(), b.Get(), &ISketchEllipse::GetEndPoint);
}

bool SameParabolas(ISketchSegment* x, ISketchSegment* y)
{
    ComPtr<ISketchParabola> a, b;
    return KindPair(x, y, a, b) && SamePoints(a.Get(), b.Get(), &ISketchParabola::GetFocalPoint) &&
           SamePoints(a.Get(), b.Get(), &ISketchParabola::GetApexPoint) &&
           SamePoints(a.Get(), b.Get(), &ISketchParabola::GetStartPoint) &&
           SamePoints(a.Get(), b.Get(), &ISketchParabola::GetEndPoint);
}

bool SameSplines(ISketchSegment* x, ISketchSegment* y)
{
    ComPtr<ISketchSpline> a, b;
    if (!KindPair(x, y, a, b))
        return false;
    std::vector<ComPtr<ISketchPoint>> pa, pb;
    long na = 0, nb = 0;
    a->GetPointCount(&na);
    b->GetPointCount(&nb);
    // The size test comes before the loop, so one index fits both lists. The vectors hold the
    // points until the function returns.
    if (!qmhost::TakeObjects<ISketchPoint>(qmhost::Count(na), pa, [&](long n, ISketchPoint** out) { a->GetPoints(n, out); }) ||
        !qmhost::TakeObjects<ISketchPoint>(qmhost::Count(nb), pb, [&](long n, ISketchPoint** out) { b->GetPoints(n, out); }) ||
        pa.size() != pb.size())
        return false;
    // Points are paired by position, so the same points in reverse order make a different spline.
    for (size_t i = 0; i < pa.size(); ++i)
        if (!pa[i] || !pb[i] ||
            modParam<ISketchPoint*>::Compare(modParam<ISketchPoint*>(pa[i].Get()), modParam<ISketchPoint*>(pb[i].Get())) != 1)
            return false;
    return true;
}

// Texts are compared by the curves of their outlines, in order; the characters themselves are not
// read.
bool SameTexts(ISketchSegment* x, ISketchSegment* y)
{
    ComPtr<ISketchText> a, b;
    if (!KindPair(x, y, a, b))
        return false;
    std::vector<ComPtr<IEdge>> ca, cb;
    long na = 0, nb = 0;
    a->GetCurveCount(&na);
    b->GetCurveCount(&nb);
    if (!qmhost::TakeObjects<IEdge>(qmhost::Count(na), ca, [&](long n, IEdge** out) { a->GetCurves(n, out); }) ||
        !qmhost::TakeObjects<IEdge>(qmhost::Count(nb), cb, [&](long n, IEdge** out) { b->GetCurves(n, out); }) ||
        ca.size() != cb.size())
        return false;
    for (size_t i = 0; i < ca.size(); ++i)
        if (!IsSameEdgeCurve(ca[i].Get(), cb[i].Get()))
            return false;
    return true;
}

}  // namespace

modSketchSegmentRef::modSketchSegmentRef(long segmentKind, ISketchSegment* sketchSegment)
    : kind(segmentKind), segment(sketchSegment)
{
    if (segment)
        segment->AddRef();
}

modSketchSegmentRef::modSketchSegmentRef(const modSketchSegmentRef& other) : kind(other.kind), segment(other.segment)
{
    if (segment)
        segment->AddRef();
}

modSketchSegmentRef& modSketchSegmentRef::operator=(const modSketchSegmentRef& other)
{
    // The new reference is taken before the old one is released. On self-assignment a count of 1
    // goes to 2 and back to 1; the other order would let it reach 0 and destroy the segment.
    if (other.segment)
        other.segment->AddRef();
    if (segment)
        segment->Release();
    segment = other.segment;
    kind = other.kind;
    return *this;
}

modSketchSegmentRef::~modSketchSegmentRef()
{
    if (segment)
        segment->Release();
}

CString modSketchSegmentRef::GetText()
{
    // The text uses the type the segment reports now, not the stored kind; -1 stands until it
    // answers.
    long reported = -1;
    if (segment)
        segment->GetType(&reported);
    // Type 0 gives message 591 and type 5 gives 596; anything else gives "-". Without a segment
    // the whole text is "-@".
    CString text = reported >= 0 && reported <= 5 ? GetMessageText(591 + int(reported)) : CString("-");
    text += "@";
    if (!segment)
        return text;
    ComPtr<ISketch> sketch;
    segment->GetSketch(sketch.Put());
    ComPtr<IFeature> feature = qmhost::Query<IFeature>(sketch.Get(), halvory::host::kHostFeatureId);
    if (feature) {
        BSTR name = nullptr;
        feature->GetName(&name);
        text += halvory::com::ToString(name).c_str();
        // The name string belongs to the caller once handed out, so it is freed after it is
        // copied; SysFreeString accepts null.
        SysFreeString(name);
    }
    return text;
}

void modSketchSegmentRef::Compare(modSketchSegmentRef& other, const CString& name, qmCompareInfoList* list,
                                  double* total, double* equal)
{
    *total += 1;
    // Different kinds add 1 to total and nothing to equal, and leave no record here.
    if (kind != other.kind)
        return;
    *equal += 1;
    // Stays false when either segment is null, so even two missing segments do not count as the
    // same geometry.
    bool same = false;
    if (segment && other.segment) {
        switch (kind) {
        case 0: same = SameLines(segment, other.segment); break;
        case 1: same = SameArcs(segment, other.segment); break;
        case 2: same = SameEllipses(segment, other.segment); break;
        case 3: same = SameSplines(segment, other.segment); break;
        case 4: same = SameTexts(segment, other.segment); break;
        case 5: same = SameParabolas(segment, other.segment); break;
        default: break;
        }
    }
    // Matching kind and geometry add 2 to total and 2 to equal; matching kind with failed geometry
    // adds 2 and 1. A kind outside 0 to 5 has no geometry step and adds 1 and 1, but still reaches
    // the record below.
    if (kind >= 0 && kind <= 5 && same) {
        *total += 1;
        *equal += 1;
        return;
    }
    if (kind >= 0 && kind <= 5)
        *total += 1;
    if (list)
        qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), name, GetMessageText(39), 0);
}
