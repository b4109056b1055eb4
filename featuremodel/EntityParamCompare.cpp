/*
 * Compares parameters and entity references that point into the model, keeping a running score in
 * total and equal and appending a record for a difference when a list is given.
 * CompareEntityRefsNamed first scores the type match, then CompareAsType resolves both entities to
 * the interface for that type and passes them to the matching comparison. Sketches are compared by
 * content in SameSketches and by placement in CompareSketchTransforms, which are separate calls.
 * The counters are added to and not reset, so the caller must initialise them and pass valid
 * pointers.
 */
#include "featuremodel/EntityParamCompare.h"

#include <vector>

#include "featuremodel/EntityCompare.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modEntityRef.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IRefGeometry.h"
#include "platform/host/ISketch.h"

using halvory::com::ComPtr;

namespace {

// Ids for GetMessageText. The texts serve only the records, so each lookup here is made only when
// a list is given.
constexpr int kMsgShapeQualifier = 39;
constexpr int kMsgCoordSystem = 213;
constexpr int kMsgTransform = 422;
constexpr int kMsgRotation = 423;
constexpr int kMsgTranslation = 424;
constexpr int kMsgScale = 425;

// A count of 0 gives true, which is how two empty value groups match in SameSketches.
bool SameValues(const double* a, const double* b, int count)
{
    for (int i = 0; i < count; ++i)
        if (!qmSameReal(a[i], b[i]))
            return false;
    return true;
}

// Counts one comparison of two entities and records a difference.
template <class T>
int CountEntityPair(bool same, const CString& name, const modParam<T>& a, const modParam<T>& b,
                    qmCompareInfoList* list, double* total, double* equal, const CString& qualifier)
{
    // Each call raises total by 1 and equal by 1 or 0, so the gap between the counters is the
    // number of differences. A null list changes only the recording, not the score.
    const int r = same ? 1 : 0;
    *total += 1;
    *equal += r;
    if (!r && list)
        qmAppendRecord(list, new qmTplCompareInfo<T>(a, b), name, qualifier, 0);
    return r;
}

// ---- sketches ----

// One value group of a sketch: its values, or false when the host's count is not believable.
bool ReadValueGroup(ISketch* sketch, long group, std::vector<double>& values)
{
    long reported = 0;
    sketch->GetValueGroupCount(group, &reported);
    const long long count = qmhost::Count(reported);
    // The number of doubles per item in this group. The index is not checked here, so group must
    // stay below kSketchValueGroupCount, as the loop in SameSketches ensures.
    const long long width = kSketchValueGroupWidths[group];
    values.clear();
    // Tested before the buffer is sized, so an absurd count cannot turn into a huge allocation. A
    // count of 5 with a width of 8 passes on to reserve 40 values.
    if (!qmhost::Readable(count, width))
        return false;
    // Preset: whatever the host leaves unfilled reads as zero.
    values.assign(std::size_t(count * width), 0.0);
    // A count of zero is still a success: the group is empty and the host is not asked for data.
    if (count > 0)
        sketch->GetValueGroup(group, long(count), values.data());
    return true;
}

// A missing point is a mismatch even when both are missing; otherwise only a Compare result of 1
// is taken as equal.
bool SameSketchPoint(ISketchPoint* a, ISketchPoint* b)
{
    if (!a || !b)
        return false;
    return modParam<ISketchPoint*>::Compare(modParam<ISketchPoint*>(a), modParam<ISketchPoint*>(b)) == 1;
}

bool SketchSegments(ISketch* sketch, std::vector<ComPtr<ISketchSegment>>& segments)
{
    long reported = 0;
    sketch->GetSketchSegmentCount(&reported);
    // SplinePoints and TextCurves follow the same pattern: the reported count goes through
    // qmhost::Count, and the callback fetches the objects. When TakeObjects refuses, SameSketches
    // answers that the sketches differ.
    return qmhost::TakeObjects<ISketchSegment>(qmhost::Count(reported), segments,
                                               [&](long n, ISketchSegment** out) { sketch->GetSketchSegments(n, out); });
}

long SegmentKind(ISketchSegment* segment)
{
    // The preset stays for a null segment. Being neither 3 nor 4, it keeps that segment out of the
    // spline and text passes.
    long kind = -1;
    if (segment)
        segment->GetType(&kind);
    return kind;
}

bool SplinePoints(ISketchSpline* spline, std::vector<ComPtr<ISketchPoint>>& points)
{
    long reported = 0;
    spline->GetPointCount(&reported);
    return qmhost::TakeObjects<ISketchPoint>(qmhost::Count(reported), points,
                                             [&](long n, ISketchPoint** out) { spline->GetPoints(n, out); });
}

bool TextCurves(ISketchText* text, std::vector<ComPtr<IEdge>>& curves)
{
    long reported = 0;
    text->GetCurveCount(&reported);
    return qmhost::TakeObjects<IEdge>(qmhost::Count(reported), curves,
                                      [&](long n, IEdge** out) { text->GetCurves(n, out); });
}

// Stops at the first difference, going from the 3D flag through the value groups and splines to
// the segment list. Both pointers are dereferenced at once, so the caller must rule out null.
bool SameSketches(ISketch* a, ISketch* b)
{
    VARIANT_BOOL flagA = 0, flagB = 0;
    a->Is3D(&flagA);
    b->Is3D(&flagB);
    if (flagA != flagB)
        return false;

    for (long group = 0; group < kSketchValueGroupCount; ++group) {
        std::vector<double> va, vb;
        // Both sides use the same width for a group, so unequal sizes mean unequal item counts.
        // The test must come before SameValues, which reads as many values from vb as va holds.
        if (!ReadValueGroup(a, group, va) || !ReadValueGroup(b, group, vb) || va.size() != vb.size())
            return false;
        if (!SameValues(va.data(), vb.data(), int(va.size())))
            return false;
    }

    std::vector<ComPtr<ISketchSegment>> sa, sb;
    if (!SketchSegments(a, sa) || !SketchSegments(b, sb))
        return false;

    // Splines paired in their order in each sketch; surplus splines and points are not tested.
    std::vector<ComPtr<ISketchSegment>> splinesA, splinesB;
    for (auto& s : sa)
        if (SegmentKind(s.Get()) == 3)
            splinesA.push_back(s);
    for (auto& s : sb)
        if (SegmentKind(s.Get()) == 3)
            splinesB.push_back(s);
    // With three splines against two, only two pairs are examined here. The surplus one still
    // shows up below, because either the segment counts differ or some position holds two
    // different kinds.
    for (size_t i = 0; i < splinesA.size() && i < splinesB.size(); ++i) {
        ComPtr<ISketchSpline> x = qmhost::Query<ISketchSpline>(splinesA[i].Get());
        ComPtr<ISketchSpline> y = qmhost::Query<ISketchSpline>(splinesB[i].Get());
        if (!x || !y)
            continue;
        std::vector<ComPtr<ISketchPoint>> px, py;
        if (!SplinePoints(x.Get(), px) || !SplinePoints(y.Get(), py))
            return false;
        for (size_t k = 0; k < px.size() && k < py.size(); ++k)
            if (!SameSketchPoint(px[k].Get(), py[k].Get()))
                return false;
    }

    // Must precede the loop, which uses the same index for both lists.
    if (sa.size() != sb.size())
        return false;
    for (size_t i = 0; i < sa.size(); ++i) {
        const long kind = SegmentKind(sa[i].Get());
        if (kind != SegmentKind(sb[i].Get()))
            return false;
        // Kinds other than 4 need no more than the kind match in this pass; kind 4 goes on to have
        // its text curves compared.
        if (kind != 4)
            continue;
        ComPtr<ISketchText> x = qmhost::Query<ISketchText>(sa[i].Get());
        ComPtr<ISketchText> y = qmhost::Query<ISketchText>(sb[i].Get());
        if (!x || !y)
            continue;
        std::vector<ComPtr<IEdge>> cx, cy;
        // Unlike the spline points above, the curve counts must agree, so the loop can index cy by
        // the size of cx.
        if (!TextCurves(x.Get(), cx) || !TextCurves(y.Get(), cy) || cx.size() != cy.size())
            return false;
        for (size_t k = 0; k < cx.size(); ++k)
            if (!IsSameEdgeCurve(cx[k].Get(), cy[k].Get()))
                return false;
    }
    return true;
}

}  // namespace

int CompareParamValues(const CString& name, modParam<IEdge*> a, modParam<IEdge*> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier, int*)
{
    // Another operator is scored as a difference, so this overload and those for vertices and
    // faces return 1 or 0 and always raise total. The plane, axis and sketch overloads return -1
    // instead and leave the counters alone.
    const bool same = a.op == modParamOpEqual && IsSameEdgeCurve(a.value, b.value);
    return CountEntityPair(same, name, a, b, list, total, equal, qualifier);
}

int CompareParamValues(const CString& name, modParam<IVertex*> a, modParam<IVertex*> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier, int*)
{
    const bool same = a.op == modParamOpEqual && IsSameVertex(a.value, b.value);
    return CountEntityPair(same, name, a, b, list, total, equal, qualifier);
}

int CompareParamValues(const CString& name, modParam<IFace*> a, modParam<IFace*> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier, int*)
{
    // The null tests come first, so IsSameFace is only reached with two faces; a null on either
    // side counts as a difference.
    const bool same = a.op == modParamOpEqual && a.value && b.value && IsSameFace(a.value, b.value);
    return CountEntityPair(same, name, a, b, list, total, equal, qualifier);
}

int CompareParamValues(const CString& name, modParam<IRefPlane*> a, modParam<IRefPlane*> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier, int*)
{
    if (a.op != modParamOpEqual)
        return -1;
    // A null plane keeps its nine zeros, so two null planes count as equal.
    double va[9] = {}, vb[9] = {};
    if (a.value)
        a.value->GetPlaneValues(va);
    if (b.value)
        b.value->GetPlaneValues(vb);
    return CountEntityPair(SameValues(va, vb, 9), name, a, b, list, total, equal, qualifier);
}

int CompareParamValues(const CString& name, modParam<IRefAxis*> a, modParam<IRefAxis*> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier, int*)
{
    if (a.op != modParamOpEqual)
        return -1;
    // Null axes are treated as null planes are: each stands as zeros, here six of them.
    double va[6] = {}, vb[6] = {};
    if (a.value)
        a.value->GetAxisValues(va);
    if (b.value)
        b.value->GetAxisValues(vb);
    return CountEntityPair(SameValues(va, vb, 6), name, a, b, list, total, equal, qualifier);
}

int CompareParamValues(const CString& name, modParam<ISketch*> a, modParam<ISketch*> b, qmCompareInfoList* list,
                       double* total, double* equal, const CString& qualifier, int*)
{
    if (a.op != modParamOpEqual)
        return -1;
    // The null tests also guard SameSketches, which uses both pointers without checking them.
    const bool same = !a.value || !b.value || SameSketches(a.value, b.value);
    return CountEntityPair(same, name, a, b, list, total, equal, qualifier);
}

int CompareParam(int nameId, modParam<ISketch*> a, modParam<ISketch*> b, qmCompareInfoList* list, double* total,
                 double* equal, int qualifierId)
{
    // Name and qualifier are needed only for a record, so without a list empty strings do.
    const CString name = list ? GetMessageText(nameId) : CString();
    const CString qualifier = list ? GetMessageText(qualifierId) : CString();
    return CompareParamValues(name, a, b, list, total, equal, qualifier);
}

bool CompareTransforms(const double a[13], const double b[13], const CString& name, qmCompareInfoList* list,
                       double* total, double* equal)
{
    *total += 1;
    // The three groups make one comparison and at most one record, whose qualifier lists what
    // differs. If rotation and scale differ, it reads text 422, a space, text 423, a comma and
    // space, then text 425; total rises by 1 and equal stays.
    CString qualifier = list ? GetMessageText(kMsgTransform) : CString();
    bool differs = false;
    auto group = [&](int first, int count, int messageId) {
        if (SameValues(a + first, b + first, count))
            return;
        if (list)
            qualifier += (differs ? ", " : " ") + GetMessageText(messageId);
        // Set only after the separator is chosen, so the first differing group gets a space and
        // later ones a comma.
        differs = true;
    };
    // The three ranges cover indices 0 to 12 without gaps, so 13 values are read even when the
    // caller passes a 16-value array.
    group(0, 9, kMsgRotation);
    group(9, 3, kMsgTranslation);
    group(12, 1, kMsgScale);
    if (!differs) {
        *equal += 1;
        return true;
    }
    if (list)
        qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), name, qualifier, 0);
    return false;
}

namespace {

// The transform of the coordinate system the entity's feature names, in the document.
bool CoordSystemTransform(IUnknown* entity, IModelDoc2* doc, double values[16])
{
    if (!doc)
        return false;
    ComPtr<IFeature> feature = qmhost::Query<IFeature>(entity, halvory::host::kHostFeatureId);
    if (!feature)
        return false;
    BSTR name = nullptr;
    feature->GetName(&name);
    // Cleared so that anything the host does not write reads as zero. On the earlier returns the
    // array is left untouched, so values may be read only after a true result.
    for (int i = 0; i < 16; ++i)
        values[i] = 0.0;
    const bool ok = name && SUCCEEDED(doc->GetCoordinateSystemTransformByName(name, values));
    // SysFreeString accepts null, so this also covers a feature that gave no name.
    SysFreeString(name);
    return ok;
}

}  // namespace

int CompareCoordSystems(modParam<IUnknown*> a, modParam<IUnknown*> b, qmCompareInfoList* list, double* total,
                        double* equal, IModelDoc2* doc1, IModelDoc2* doc2)
{
    if (a.op != modParamOpEqual)
        return -1;
    // Left unset on purpose of cost only in effect: both arrays are read solely when both lookups
    // succeed.
    double ta[16], tb[16];
    // Separate counters keep the caller's earlier score out of the result. Agreeing transforms
    // give 1 of 1 and return 1, differing ones 0 of 1 and return 0, and a missing transform 0 of
    // 0, which also returns 1.
    double ownTotal = 0, ownEqual = 0;
    // Each side whose document is given is asked, the first side first.
    const bool haveA = CoordSystemTransform(a.value, doc1, ta);
    const bool haveB = CoordSystemTransform(b.value, doc2, tb);
    if (haveA && haveB)
        CompareTransforms(ta, tb, list ? GetMessageText(kMsgCoordSystem) : CString(), list, &ownTotal, &ownEqual);
    *total += ownTotal;
    *equal += ownEqual;
    return ownTotal == ownEqual ? 1 : 0;
}

// ---- entity references ----

namespace {

// The sketch behind a sketch entity: its feature's specific object as a sketch.
ComPtr<ISketch> EntitySketch(IUnknown* entity)
{
    // Goes from entity to feature to specific object to sketch; if any step yields nothing, the
    // result is an empty pointer, which callers take as a reason to skip the comparison.
    ComPtr<IFeature> feature = qmhost::Query<IFeature>(entity, halvory::host::kHostFeatureId);
    if (!feature)
        return {};
    ComPtr<IUnknown> specific;
    feature->GetSpecificFeature2(specific.Put());
    return qmhost::Query<ISketch>(specific.Get());
}

// The same route as EntitySketch, ending in a reference curve.
ComPtr<IReferenceCurve> EntityCurve(IUnknown* entity)
{
    ComPtr<IFeature> feature = qmhost::Query<IFeature>(entity, halvory::host::kHostFeatureId);
    if (!feature)
        return {};
    ComPtr<IUnknown> specific;
    feature->GetSpecificFeature2(specific.Put());
    return qmhost::Query<IReferenceCurve>(specific.Get());
}

// The faces a feature reports, with a reference each; none when the count is not believable.
void FeatureFaces(IFeature* feature, std::vector<ComPtr<IFace2>>& faces)
{
    long reported = 0;
    feature->GetFaceCount(&reported);
    const long long count = qmhost::Count(reported);
    if (count <= 0 || !qmhost::Readable(count))
        return;
    // Slots start as null, so those the host leaves unfilled are dropped below. Attach then takes
    // over the references the host handed out, without adding more.
    std::vector<IFace2*> raw(size_t(count), nullptr);
    feature->GetFaces(static_cast<long>(count), raw.data());
    for (IFace2* f : raw)
        if (f)
            faces.push_back(ComPtr<IFace2>::Attach(f));
}

template <class I>
void CompareAsInterface(IUnknown* x, IUnknown* y, const GUID& iid, const CString& name, qmCompareInfoList* list,
                        double* total, double* equal)
{
    ComPtr<I> a = qmhost::Query<I>(x, iid);
    ComPtr<I> b = qmhost::Query<I>(y, iid);
    if (!a || !b)
        return;
    const CString qualifier = list ? GetMessageText(kMsgShapeQualifier) : CString();
    CompareParamValues(name, modParam<I*>(a.Get()), modParam<I*>(b.Get()), list, total, equal, qualifier);
}

}  // namespace

// Only this object's type steers the switch, so the caller must first make sure that both types
// match, as CompareEntityRefsNamed does. A type without a case adds nothing to the score.
void modEntityRef::CompareAsType(modEntityRef& other, const CString& name, qmCompareInfoList* list, double* total,
                                 double* equal)
{
    switch (type) {
    case 1:
        CompareAsInterface<IEdge>(entity, other.entity, halvory::host::kHostEdgeId, name, list, total, equal);
        break;
    case 2:
        CompareAsInterface<IFace>(entity, other.entity, halvory::host::kHostFaceId, name, list, total, equal);
        break;
    case 3:
        CompareAsInterface<IVertex>(entity, other.entity, halvory::host::kHostVertexId, name, list, total, equal);
        break;
    case 4:
        CompareAsInterface<IRefPlane>(entity, other.entity, IID_OF(IRefPlane), name, list, total, equal);
        break;
    case 5:
        CompareAsInterface<IRefAxis>(entity, other.entity, IID_OF(IRefAxis), name, list, total, equal);
        break;
    case 9: {
        // Content only; where the two sketches lie is left to CompareSketchTransforms. If either
        // sketch cannot be reached, nothing is counted.
        ComPtr<ISketch> a = EntitySketch(entity), b = EntitySketch(other.entity);
        if (a && b)
            CompareParamValues(name, modParam<ISketch*>(a.Get()), modParam<ISketch*>(b.Get()), list, total, equal,
                               list ? GetMessageText(kMsgShapeQualifier) : CString());
        break;
    }
    case 23: {
        // This type is judged by the feature names as text; no geometry is read.
        const CString nameA = GetFeatureName();
        const CString nameB = other.GetFeatureName();
        CompareParamValues(name, modParam<CString>(nameA), modParam<CString>(nameB), list, total, equal);
        break;
    }
    case 26: {
        *total += 1;
        // Scored in two stages, kind and then shape. Equal kinds with equal curves add 2 to both
        // counters, while different kinds add 1 to total alone and end the case, leaving the
        // shapes uncompared.
        const int kindA = GetCurveKindId();
        const int kindB = other.GetCurveKindId();
        if (kindA != kindB) {
            // A kind id of 0 is recorded as an empty text instead of being looked up.
            if (list)
                qmAppendRecord(list, new qmTplCompareStringInfo(kindA ? GetMessageText(kindA) : CString(),
                                                                kindB ? GetMessageText(kindB) : CString()),
                               name, CString(), 0);
            break;
        }
        *equal += 1;
        ComPtr<IReferenceCurve> a = EntityCurve(entity), b = EntityCurve(other.entity);
        // The kind match already counted stands even when a curve is missing on one side.
        if (!a || !b)
            break;
        modParam<IReferenceCurve*> ca(a.Get()), cb(b.Get());
        const int r = modParam<IReferenceCurve*>::Compare(ca, cb);
        *total += 1;
        *equal += r;
        if (r == 0 && list)
            qmAppendRecord(list, new qmTplCompareInfo<IReferenceCurve*>(ca, cb), name,
                           GetMessageText(kMsgShapeQualifier), 0);
        break;
    }
    case 27: {
        ComPtr<IFeature> a = qmhost::Query<IFeature>(entity, halvory::host::kHostFeatureId);
        ComPtr<IFeature> b = qmhost::Query<IFeature>(other.entity, halvory::host::kHostFeatureId);
        if (!a || !b)
            break;
        std::vector<ComPtr<IFace2>> fa, fb;
        FeatureFaces(a.Get(), fa);
        FeatureFaces(b.Get(), fb);
        // These hold borrowed pointers; fa and fb own the references and must outlive the call to
        // IsSameFaceSet.
        std::vector<IFace*> pa, pb;
        for (auto& f : fa)
            pa.push_back(f.Get());
        for (auto& f : fb)
            pb.push_back(f.Get());
        *total += 1;
        // Two features without faces count as equal, while 2 faces against none is a difference
        // because the counts disagree.
        if (IsSameFaceSet(static_cast<int>(pa.size()), pa.data(), static_cast<int>(pb.size()), pb.data())) {
            *equal += 1;
        } else if (list) {
            qmAppendRecord(list, new qmTplCompareStringInfo(CString("-"), CString("-")), name,
                           GetMessageText(kMsgShapeQualifier), 0);
        }
        break;
    }
    default:
        break;
    }
}

void modEntityRef::CompareSketchTransforms(modEntityRef& other, const CString& name, qmCompareInfoList* list,
                                           double* total, double* equal)
{
    // Both types are tested here, so unlike CompareAsType this can be called on any pair; others
    // are passed over without counting.
    if (type != 9 || other.type != 9)
        return;
    ComPtr<ISketch> a = EntitySketch(entity), b = EntitySketch(other.entity);
    if (!a || !b)
        return;
    // Preset so that values the host leaves unwritten compare as zero.
    double ta[13] = {}, tb[13] = {};
    a->GetPlacement(ta);
    b->GetPlacement(tb);
    CompareTransforms(ta, tb, name, list, total, equal);
}

void CompareEntityRefs(modEntityRef& a, modEntityRef& b, int nameId, qmCompareInfoList* list, double* total,
                       double* equal)
{
    // Resolves the name once and leaves all counting to CompareEntityRefsNamed.
    CompareEntityRefsNamed(a, b, list ? GetMessageText(nameId) : CString(), list, total, equal);
}

void CompareEntityRefsNamed(modEntityRef& a, modEntityRef& b, const CString& name, qmCompareInfoList* list,
                            double* total, double* equal)
{
    *total += 1;
    // The type match is a comparison of its own, and the details come on top. Two edges of
    // different shape end at total 2 and equal 1 with one record; an edge against a plane gives
    // total 1, equal 0 and a record of the type names, with no attempt at geometry.
    if (a.type == b.type) {
        *equal += 1;
        a.CompareAsType(b, name, list, total, equal);
    } else if (list) {
        const CString typeA = a.GetTypeName();
        const CString typeB = b.GetTypeName();
        qmAppendRecord(list, new qmTplCompareStringInfo(typeA, typeB), name, CString(), 0);
    }
}
