/*
 * Mirrors an extrusion's definition in arrays indexed by direction, 0 for the first and 1 for the
 * second, plus one array of flags. Start condition, end conditions and thin type decide which
 * dependent values are read, written and compared. CompareParams scores the plain values, while
 * CompareReferences opens selection access on both definitions and passes one pair of totals
 * through a helper for each group of entities. The reader also holds a counted reference to its
 * profile sketch, which is replaced on each read and dropped on destruction.
 */
#include "featuremodel/modCvExtrude.h"

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityCompare.h"
#include "featuremodel/EntityParamCompare.h"
#include "featuremodel/FeatureCompareHelpers.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modEntityRef.h"
#include "featuremodel/modSketchSegmentRef.h"
#include "framework/CCvPartDoc.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISketch.h"
#include "platform/host/IVertex.h"

using halvory::com::ComPtr;

namespace {

// The host's boolean for a direction as the getters take it (true is -1) and as the setters
// take it (true is 1).
constexpr VARIANT_BOOL kReadForward = -1;
constexpr VARIANT_BOOL kWriteForward = 1;
constexpr VARIANT_BOOL kBackward = 0;

// Message ids that name the direction in a record: index 0 gives 22, index 1 gives 28.
constexpr int kDirectionQualifier[2] = {22, 28};

// Gives 1 for true, as the setters expect, and not the -1 that the getters are passed for the
// first direction.
VARIANT_BOOL Flag(const modParam<bool>& p)
{
    return p.value ? 1 : 0;
}

// A vertex of a reference entity, or null.
ComPtr<IVertex> VertexOf(IUnknown* entity)
{
    // The host's own vertex id is tried first and the interface's default id second, so an object
    // that answers to just one of them is still found.
    ComPtr<IVertex> v = qmhost::Query<IVertex>(entity, halvory::host::kHostVertexId);
    return v ? v : qmhost::Query<IVertex>(entity);
}

// Takes over an entity the host handed out.
ComPtr<IUnknown> Take(IDispatch* entity)
{
    // Attach adds no reference, so the one that came with the getter is released exactly once. The
    // cast works because an IDispatch starts with the methods of IUnknown at the same address.
    return ComPtr<IUnknown>::Attach(reinterpret_cast<IUnknown*>(entity));
}

}  // namespace

modCvExtrude::modCvExtrude(modFeature* owner) : modCvDefinitionReader(owner), profileSketch(nullptr)
{
    FetchAndRead();
}

modCvExtrude::~modCvExtrude()
{
    // The sketch sits in a modParam as a raw pointer, so nothing else would give its reference
    // back.
    if (profileSketch.value)
        profileSketch.value->Release();
    profileSketch.value = nullptr;
}

bool modCvExtrude::ReadDefinition()
{
    IExtrudeFeatureData2* d = definition;
    if (!d)
        return false;
    long start = 0;
    d->GetStartCondition(&start);
    startCondition.value = start;
    // Start condition 3 is the one with an offset. For the others the two offset fields keep what
    // they held.
    if (start == 3) {
        double offset = 0.0;
        VARIANT_BOOL reversed = 0;
        d->GetStartOffset(&offset);
        d->GetStartOffsetReversed(&reversed);
        startOffset.value = offset;
        startOffsetReversed.value = reversed != 0;
    }
    // Starting from 0 makes a flag the host leaves alone read as false, and the test against 0
    // accepts both 1 and -1 as true.
    auto readFlag = [](modParam<bool>& to, auto getter) {
        VARIANT_BOOL v = 0;
        getter(&v);
        to.value = v != 0;
    };
    readFlag(flags[kTwoDirections], [&](VARIANT_BOOL* v) { d->GetBothDirections(v); });
    readFlag(flags[kReversed], [&](VARIANT_BOOL* v) { d->GetReverseDirection(v); });
    readFlag(flags[kBase], [&](VARIANT_BOOL* v) { d->IsBaseExtrusion(v); });
    readFlag(flags[kBoss], [&](VARIANT_BOOL* v) { d->IsBoss(v); });
    readFlag(flags[kThin], [&](VARIANT_BOOL* v) { d->IsThin(v); });
    // Cap ends are requested just for a thin base extrusion, and the cap thickness only if they
    // are on. WriteDefinition applies the same two conditions.
    if (flags[kBase].value && flags[kThin].value) {
        readFlag(flags[kCapEnds], [&](VARIANT_BOOL* v) { d->GetCapEnds(v); });
        if (flags[kCapEnds].value) {
            double cap = 0.0;
            d->GetCapThickness(&cap);
            capThickness.value = cap;
        }
    }
    readFlag(flags[kSide], [&](VARIANT_BOOL* v) { d->GetSideFlag(v); });
    readFlag(flags[kDraft1], [&](VARIANT_BOOL* v) { d->GetDraft(kReadForward, v); });
    readFlag(flags[kDraft2], [&](VARIANT_BOOL* v) { d->GetDraft(kBackward, v); });
    readFlag(flags[kDraftOutward1], [&](VARIANT_BOOL* v) { d->GetDraftOutward(kReadForward, v); });
    readFlag(flags[kDraftOutward2], [&](VARIANT_BOOL* v) { d->GetDraftOutward(kBackward, v); });
    long end1 = 0;
    long end2 = 0;
    d->GetEndCondition(kReadForward, &end1);
    d->GetEndCondition(kBackward, &end2);
    endCondition[0].value = int(end1);
    endCondition[1].value = int(end2);
    // End condition 5 is the one with offset flags; each direction is tested by its own condition.
    // The offset's distance has no field of its own and travels in depth.
    if (end1 == 5) {
        readFlag(flags[kOffsetA1], [&](VARIANT_BOOL* v) { d->GetOffsetFlagA(kReadForward, v); });
        readFlag(flags[kOffsetB1], [&](VARIANT_BOOL* v) { d->GetOffsetFlagB(kReadForward, v); });
    }
    if (end2 == 5) {
        readFlag(flags[kOffsetA2], [&](VARIANT_BOOL* v) { d->GetOffsetFlagA(kBackward, v); });
        readFlag(flags[kOffsetB2], [&](VARIANT_BOOL* v) { d->GetOffsetFlagB(kBackward, v); });
    }
    // The shared variable is cleared before each getter. If the second depth were left unset after
    // a first one of 0.02, it would read as 0.0 and not as a copy of the first.
    double value = 0.0;
    d->GetDepth(kReadForward, &value);
    depth[0].value = value;
    value = 0.0;
    d->GetDepth(kBackward, &value);
    depth[1].value = value;
    value = 0.0;
    d->GetDraftAngle(kReadForward, &value);
    draftAngle[0].value = value;
    value = 0.0;
    d->GetDraftAngle(kBackward, &value);
    draftAngle[1].value = value;
    long thin = 0;
    d->GetThinType(&thin);
    thinType.value = int(thin);
    thinType.op = modParamOpEqual;
    value = 0.0;
    d->GetWallThickness(kReadForward, &value);
    wallThickness[0].value = value;
    // Cleared first because only thin type 3 has a second thickness. After a change from type 3 to
    // another type, a new read must not leave the old second value behind.
    wallThickness[1].value = 0.0;
    if (thin == 3) {
        value = 0.0;
        d->GetWallThickness(kBackward, &value);
        wallThickness[1].value = value;
    }
    readFlag(flags[kMerge], [&](VARIANT_BOOL* v) { d->GetMerge(v); });

    if (IFeature* feature = HostFeature()) {
        // The new sketch is fetched before the old reference is dropped, so a sketch that comes
        // back unchanged is not destroyed in between. A null result is stored too and means there
        // is no profile.
        ISketch* sketch = GetFeatureProfileSketch(feature);
        if (profileSketch.value)
            profileSketch.value->Release();
        profileSketch.value = sketch;
        if (sketch) {
            ComPtr<IUnknown> object;
            const HRESULT hr = sketch->GetSketchFeature(object.Put());
            profileCheck.value = SUCCEEDED(hr) && object;
            long corners = 0;
            long smooth = 0;
            long open = 0;
            sketch->GetJointCounts(2, &corners, &smooth, &open);
            // The corner flag is requested only if the sketch reports corners, and the radius only
            // if the flag is on.
            if (corners != 0) {
                readFlag(flags[kCorner], [&](VARIANT_BOOL* v) { d->GetCornerFlag(v); });
                if (flags[kCorner].value) {
                    double radius = 0.0;
                    d->GetCornerRadius(&radius);
                    cornerRadius.value = radius;
                }
            }
        }
    }
    for (void*& word : reserved)
        word = nullptr;
    return true;
}

// The first direction is always written, the second one's values only while kTwoDirections is on.
// The start condition, its offset and the corner values are read and compared but not written
// here.
bool modCvExtrude::WriteDefinition()
{
    IExtrudeFeatureData2* d = definition;
    if (!d)
        return false;
    d->SetEndCondition(kWriteForward, endCondition[0].value);
    d->SetDepth(kWriteForward, depth[0].value);
    d->SetDraftAngle(kWriteForward, draftAngle[0].value);
    d->SetDraft(kWriteForward, Flag(flags[kDraft1]));
    d->SetDraftOutward(kWriteForward, Flag(flags[kDraftOutward1]));
    d->SetMerge(Flag(flags[kMerge]));
    d->SetReverseDirection(Flag(flags[kReversed]));
    if (endCondition[0].value == 5) {
        d->SetOffsetFlagA(kWriteForward, Flag(flags[kOffsetA1]));
        d->SetOffsetFlagB(kWriteForward, Flag(flags[kOffsetB1]));
    }
    d->SetBothDirections(Flag(flags[kTwoDirections]));
    if (flags[kTwoDirections].value) {
        d->SetEndCondition(kBackward, endCondition[1].value);
        d->SetDepth(kBackward, depth[1].value);
        d->SetDraftAngle(kBackward, draftAngle[1].value);
        d->SetDraft(kBackward, Flag(flags[kDraft2]));
        d->SetDraftOutward(kBackward, Flag(flags[kDraftOutward2]));
    }
    if (endCondition[1].value == 5) {
        d->SetOffsetFlagA(kBackward, Flag(flags[kOffsetA2]));
        d->SetOffsetFlagB(kBackward, Flag(flags[kOffsetB2]));
    }
    d->SetThinType(thinType.value);
    d->SetSideFlag(Flag(flags[kSide]));
    d->SetWallThickness(kWriteForward, wallThickness[0].value);
    // As in the read, the second thickness belongs to thin type 3 alone.
    if (thinType.value == 3)
        d->SetWallThickness(kBackward, wallThickness[1].value);
    if (flags[kThin].value && flags[kBase].value) {
        d->SetCapEnds(Flag(flags[kCapEnds]));
        if (flags[kCapEnds].value)
            d->SetCapThickness(capThickness.value);
    }
    return ApplyDefinition();
}

// Scores one direction into the totals it is given, which need not be those of the whole
// comparison. Adding d to the first direction's flag index must land on the second's: kDraft1 + 1
// has to be kDraft2, and likewise for the outward and the two offset flags.
void modCvExtrude::CompareDirection(modCvExtrude* o, int d, qmCompareInfoList* list, double* t, double* e)
{
    const int q = kDirectionQualifier[d];
    CompareParam(23, flags[kDraft1 + d], o->flags[kDraft1 + d], list, t, e, q);
    CompareParam(24, flags[kDraftOutward1 + d], o->flags[kDraftOutward1 + d], list, t, e, q);
    const int c1 = endCondition[d].value;
    const int c2 = o->endCondition[d].value;
    int lengthKind = 1;
    // A depth means something only under certain end conditions, so it is compared when both sides
    // have 0, when both have 6 (first direction only) or, further down, when both have 5. With 0
    // against 6 the depths are ignored and the condition itself counts as different.
    if (c1 == 0 && c2 == 0)
        CompareParam(25, depth[d], o->depth[d], list, t, e, q, &lengthKind);
    if (d == 0 && c1 == 6 && c2 == 6)
        CompareParam(25, depth[d], o->depth[d], list, t, e, 0, &lengthKind);
    int angleKind = 3;
    CompareParam(26, draftAngle[d], o->draftAngle[d], list, t, e, q, &angleKind);
    // The end condition is compared without a list and into its own total. That shows whether it
    // matched, so the record can be written here with the conditions' texts in place of bare
    // numbers.
    double matched = 0.0;
    CompareParamValues(CString(), endCondition[d], o->endCondition[d], nullptr, t, &matched);
    *e += matched;
    if (list && matched == 0.0) {
        auto* record = new qmTplCompareStringInfo(GetEndConditionText(c1), GetEndConditionText(c2));
        qmAppendRecord(list, record, GetMessageText(27), GetMessageText(q), 0);
    }
    if (c1 == 5 && c2 == 5) {
        CompareParam(789, flags[kOffsetA1 + d], o->flags[kOffsetA1 + d], list, t, e, q);
        CompareParam(463, flags[kOffsetB1 + d], o->flags[kOffsetB1 + d], list, t, e, q);
        CompareParam(455, depth[d], o->depth[d], list, t, e, q, &lengthKind);
    }
}

double modCvExtrude::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvExtrude* o = ReaderAs<modCvExtrude>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    const qmValueTextMap* onOffA = qmsrvGetValueTable(qmsrvTableOnOffA);
    CompareMappedParam(1162, startCondition, o->startCondition, list, &T, &E,
                       qmsrvGetValueTable(qmsrvTableStartCondition));
    if (startCondition.value == 3 && o->startCondition.value == 3) {
        int kind = 1;
        CompareParam(1164, startOffset, o->startOffset, list, &T, &E, 0, &kind);
        CompareMappedParam(1163, startOffsetReversed, o->startOffsetReversed, list, &T, &E, onOffA);
    }
    // Each row pairs a flag's index with the message that names it in a record.
    static const int kFlagMessages[6][2] = {{kReversed, 29}, {kBase, 30},          {kBoss, 31},
                                            {kThin, 32},     {kTwoDirections, 33}, {kMerge, 857}};
    for (const auto& [index, message] : kFlagMessages)
        CompareParam(message, flags[index], o->flags[index], list, &T, &E);
    CompareMappedParam(788, flags[kSide], o->flags[kSide], list, &T, &E, onOffA);

    // Wall, corner and cap values are weighed only if both extrusions are thin; otherwise kThin in
    // the table above has already counted the difference.
    if (flags[kThin].value && o->flags[kThin].value) {
        CompareMappedParam(207, thinType, o->thinType, list, &T, &E, qmsrvGetValueTable(qmsrvTableThinType));
        int kind = 1;
        CompareParam(35, wallThickness[0], o->wallThickness[0], list, &T, &E, 0, &kind);
        // For thin types other than 3 the read left this at 0.0, so two such walls agree on it.
        CompareParam(35, wallThickness[1], o->wallThickness[1], list, &T, &E, 37, &kind);
        CompareParam(1156, flags[kCorner], o->flags[kCorner], list, &T, &E);
        if (flags[kCorner].value && o->flags[kCorner].value)
            CompareParam(1157, cornerRadius, o->cornerRadius, list, &T, &E, 0, &kind);
        if (flags[kBase].value && o->flags[kBase].value) {
            CompareParam(205, flags[kCapEnds], o->flags[kCapEnds], list, &T, &E);
            if (flags[kCapEnds].value && o->flags[kCapEnds].value)
                CompareParam(206, capThickness, o->capThickness, list, &T, &E, 0, &kind);
        }
    }

    // The first direction gets totals of its own because, depending on the operator of
    // kTwoDirections, they are either added as they stand or reduced to a single item.
    double t1 = 0.0;
    double e1 = 0.0;
    CompareDirection(o, 0, list, &t1, &e1);
    if (flags[kTwoDirections].op != modParamOpNone) {
        T += t1;
        E += e1;
        if (flags[kTwoDirections].value && o->flags[kTwoDirections].value) {
            double t2 = 0.0;
            double e2 = 0.0;
            CompareDirection(o, 1, list, &t2, &e2);
            T += t2;
            E += e2;
        }
    } else {
        // Either direction may match: the pair counts as one item.
        T += 1.0;
        // Equal totals mean that everything counted in the direction matched. If the first gives 5
        // counted and 4 matched but the other's second direction gives 5 and 5, the pair still
        // adds 1 to both T and E.
        if (t1 == e1) {
            E += 1.0;
        } else if (o->flags[kTwoDirections].value) {
            double t2 = 0.0;
            double e2 = 0.0;
            CompareDirection(o, 1, list, &t2, &e2);
            if (t2 == e2)
                E += 1.0;
        }
    }
    // The score is the matched share, for example 18 of 20 giving 0.9, and 1.0 when nothing was
    // counted.
    return T > 0.0 ? E / T : 1.0;
}

// Needs both definitions non-null with access open; the caller ensures this by requiring both
// grants. Conditions 1 and 2 refer to an entity, and unequal conditions were already counted by
// CompareParams.
void modCvExtrude::CompareStartReferences(modCvExtrude* o, qmCompareInfoList* list, double* T, double* E)
{
    const long s1 = startCondition.value;
    const long s2 = o->startCondition.value;
    if (s1 != s2 || (s1 != 1 && s1 != 2))
        return;
    IDispatch* raw1 = nullptr;
    IDispatch* raw2 = nullptr;
    long type1 = -1;
    long type2 = -1;
    definition->GetStartReference(&raw1, &type1);
    o->definition->GetStartReference(&raw2, &type2);
    // Both pointers are taken over straight after the getters, before any further branch, so they
    // are released on every way out.
    ComPtr<IUnknown> e1 = Take(raw1);
    ComPtr<IUnknown> e2 = Take(raw2);
    if (s1 == 1) {
        const int matched = CompareMappedParam(1165, modParam<long>(type1), modParam<long>(type2), list, T, E,
                                               qmsrvGetValueTable(qmsrvTableSelectionType));
        // The entities are compared only if their types matched; with different types, that one
        // difference is all that counts.
        if (matched == 1) {
            modEntityRef a(e1.Get());
            modEntityRef b(e2.Get());
            CompareEntityRefs(a, b, 1166, list, T, E);
        }
    } else if (e1 && e2) {
        // Condition 2 is compared by the vertices' positions. If either side yields no vertex, the
        // pair adds nothing to the totals.
        ComPtr<IVertex> v1 = VertexOf(e1.Get());
        ComPtr<IVertex> v2 = VertexOf(e2.Get());
        if (v1 && v2)
            CompareVertexPositions(v1.Get(), v2.Get(), 1160, list, T, E);
    }
}

// A definition may refer to one entity, A, or to two, A and B. In the arrays index 0 is this
// extrusion and index 1 the other, so a1 and a2 are the same reference on the two sides.
void modCvExtrude::CompareReferencePair(modCvExtrude* o, qmCompareInfoList* list, double* T, double* E)
{
    IDispatch* rawA[2] = {nullptr, nullptr};
    IDispatch* rawB[2] = {nullptr, nullptr};
    long typeA[2] = {-1, -1};
    long typeB[2] = {-1, -1};
    long count[2] = {0, 0};
    definition->GetReferencePair(&rawA[0], &typeA[0], &rawB[0], &typeB[0], &count[0]);
    o->definition->GetReferencePair(&rawA[1], &typeA[1], &rawB[1], &typeB[1], &count[1]);
    ComPtr<IUnknown> a1 = Take(rawA[0]), a2 = Take(rawA[1]);
    ComPtr<IUnknown> b1 = Take(rawB[0]), b2 = Take(rawB[1]);
    // Negative counts become 0 so that they compare like an empty pair, which then ends the method
    // after a single item.
    for (long& c : count)
        if (c < 0)
            c = 0;
    CompareParam(1201, modParam<long>(count[0]), modParam<long>(count[1]), list, T, E);
    if (count[0] != count[1] || count[0] <= 0)
        return;
    const qmValueTextMap* types = qmsrvGetValueTable(qmsrvTableSelectionType);
    // A type of -1 for B means there is just one reference. That selects message 1202 for A
    // instead of 1209 and skips the whole second switch.
    const bool single = typeB[0] == -1;
    CompareMappedParam(single ? 1202 : 1209, modParam<long>(typeA[0]), modParam<long>(typeA[1]), list, T, E, types);
    if (!single)
        CompareMappedParam(1210, modParam<long>(typeB[0]), modParam<long>(typeB[1]), list, T, E, types);
    // From here on both sides have the same types, so the switches may look at index 0 alone.
    if (typeA[0] != typeA[1] || typeB[0] != typeB[1])
        return;
    int messageA = 1211;
    // Each type is compared in the way that suits it: vertices and sketch points by position,
    // sketch segments as segments of their kind, the rest as general entities. Type 10 leaves the
    // message at its initial 1211.
    switch (typeA[0]) {
    case 1:
    case 2: {
        messageA = typeA[0] == 1 ? 1205 : 1206;
        modEntityRef x(a1.Get());
        modEntityRef y(a2.Get());
        CompareEntityRefs(x, y, messageA, list, T, E);
        break;
    }
    case 3: {
        messageA = 1203;
        ComPtr<IVertex> v1 = VertexOf(a1.Get());
        ComPtr<IVertex> v2 = VertexOf(a2.Get());
        if (v1 && v2)
            CompareVertexPositions(v1.Get(), v2.Get(), messageA, list, T, E);
        break;
    }
    case 10: {
        ComPtr<ISketchSegment> s1 = qmhost::Query<ISketchSegment>(a1.Get());
        ComPtr<ISketchSegment> s2 = qmhost::Query<ISketchSegment>(a2.Get());
        // Segments are compared only when both objects answer the query, because the kinds have to
        // be asked of the segments first.
        if (s1 && s2) {
            long k1 = 0;
            long k2 = 0;
            s1->GetType(&k1);
            s2->GetType(&k2);
            modSketchSegmentRef x(k1, s1.Get());
            modSketchSegmentRef y(k2, s2.Get());
            x.Compare(y, list ? GetMessageText(messageA) : CString(), list, T, E);
        }
        break;
    }
    case 11:
        messageA = 1207;
        CompareSketchPointPositions(a1.Get(), a2.Get(), messageA, list, T, E);
        break;
    default: {
        modEntityRef x(a1.Get());
        modEntityRef y(a2.Get());
        CompareEntityRefs(x, y, messageA, list, T, E);
        break;
    }
    }
    if (single)
        return;
    switch (typeB[0]) {
    case 3: {
        ComPtr<IVertex> v1 = VertexOf(b1.Get());
        ComPtr<IVertex> v2 = VertexOf(b2.Get());
        if (v1 && v2)
            CompareVertexPositions(v1.Get(), v2.Get(), 1204, list, T, E);
        break;
    }
    case 11:
        CompareSketchPointPositions(b1.Get(), b2.Get(), 1208, list, T, E);
        break;
    default: {
        modEntityRef x(b1.Get());
        modEntityRef y(b2.Get());
        CompareEntityRefs(x, y, messageA, list, T, E);
        break;
    }
    }
}

// Compares what one direction runs up to. End conditions 3, 4, 5 and 7 are the ones taken to have
// such an entity; under the others, or if the conditions differ, nothing is added.
void modCvExtrude::CompareEndReference(modCvExtrude* o, int d, qmCompareInfoList* list, double* T, double* E)
{
    const int c = endCondition[d].value;
    if (c != o->endCondition[d].value || (c != 3 && c != 4 && c != 5 && c != 7))
        return;
    // Unlike d, the host's argument is 1 for the first direction and 0 for the second.
    const long forward = d == 0 ? 1 : 0;
    long kind1 = -1;
    long kind2 = -1;
    IDispatch* raw1 = nullptr;
    IDispatch* raw2 = nullptr;
    definition->GetEndReference(forward, &kind1, &raw1);
    o->definition->GetEndReference(forward, &kind2, &raw2);
    ComPtr<IUnknown> e1 = Take(raw1);
    ComPtr<IUnknown> e2 = Take(raw2);
    const int matched = CompareMappedParam(588, modParam<long>(kind1), modParam<long>(kind2), list, T, E,
                                           qmsrvGetValueTable(qmsrvTableEndReferenceKind), kDirectionQualifier[d]);
    // A match lets kind1 stand for both sides in the switch below. Otherwise the kinds have been
    // counted as different and the entities are not looked at.
    if (matched != 1)
        return;
    auto entities = [&](int message) {
        modEntityRef x(e1.Get());
        modEntityRef y(e2.Get());
        CompareEntityRefs(x, y, message, list, T, E);
    };
    switch (kind1) {
    case 1: {
        ComPtr<IVertex> v1 = VertexOf(e1.Get());
        ComPtr<IVertex> v2 = VertexOf(e2.Get());
        if (v1 && v2)
            CompareVertexPositions(v1.Get(), v2.Get(), d == 0 ? 733 : 734, list, T, E);
        break;
    }
    case 2: entities(d == 0 ? 765 : 767); break;
    case 3: entities(d == 0 ? 727 : 728); break;
    case 4: entities(d == 0 ? 729 : 730); break;
    case 5: entities(d == 0 ? 731 : 732); break;
    case 6: CompareSketchPointPositions(e1.Get(), e2.Get(), d == 0 ? 764 : 766, list, T, E); break;
    // A body always counts as one item, so a missing one lowers the score. A missing vertex, in
    // contrast, is passed over without being counted.
    case 7: {
        ComPtr<IBody2> b1 = qmhost::Query<IBody2>(e1.Get());
        ComPtr<IBody2> b2 = qmhost::Query<IBody2>(e2.Get());
        *T += 1.0;
        if (b1 && b2 && IsSameBody(b1.Get(), b2.Get()))
            *E += 1.0;
        else if (list)
            qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), GetMessageText(d == 0 ? 1113 : 1114),
                           GetMessageText(39), 0);
        break;
    }
    default: break;
    }
}

// The feature scope is weighed only where it can matter: neither side is a base, both are merged
// bosses or both are cuts, and both parts have more than one solid body. A boss against a cut, or
// a part with one body on either side, adds nothing.
void modCvExtrude::CompareScope(modFeature* other, modCvExtrude* o, qmCompareInfoList* list, double* T, double* E)
{
    if (flags[kBase].value || o->flags[kBase].value)
        return;
    const bool bossMerged =
        flags[kBoss].value && o->flags[kBoss].value && flags[kMerge].value && o->flags[kMerge].value;
    const bool cuts = !flags[kBoss].value && !o->flags[kBoss].value;
    if (!bossMerged && !cuts)
        return;
    if (!owner->document || !other->document)
        return;
    // Each document gets an extra reference before it is wrapped, so the wrapper has one of its
    // own and the owner's pointer stays valid.
    owner->document->AddRef();
    CCvPartDoc part1(owner->document);
    other->document->AddRef();
    CCvPartDoc part2(other->document);
    if (part1.GetSolidBodyCount() <= 1 || part2.GetSolidBodyCount() <= 1)
        return;
    VARIANT_BOOL scope1 = 0;
    VARIANT_BOOL scope2 = 0;
    long count1 = 0;
    long count2 = 0;
    definition->GetScopeFlag(&scope1);
    o->definition->GetScopeFlag(&scope2);
    definition->GetScopeBodyCount(&count1);
    o->definition->GetScopeBodyCount(&count2);
    CompareFlagWithCount(scope1 != 0, scope2 != 0, count1, count2, list, T, E);
}

double modCvExtrude::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvExtrude* o = ReaderAs<modCvExtrude>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    // The profile sketches are compared before any access is requested, so they count even if the
    // selections cannot be opened.
    CompareParam(38, profileSketch, o->profileSketch, list, &T, &E, 39);

    VARIANT_BOOL granted1 = VARIANT_FALSE;
    VARIANT_BOOL granted2 = VARIANT_FALSE;
    // Without a definition the grant stays false. The test for both grants below therefore also
    // guards the helpers, which use both definitions unchecked.
    if (definition) {
        ComPtr<IModelDoc2> doc = qmhost::Query<IModelDoc2>(owner->document);
        definition->AccessSelections(doc.Get(), nullptr, &granted1);
    }
    if (o->definition) {
        ComPtr<IModelDoc2> doc = qmhost::Query<IModelDoc2>(other->document);
        o->definition->AccessSelections(doc.Get(), nullptr, &granted2);
    }
    if (granted1 != 0 && granted2 != 0) {
        CompareStartReferences(o, list, &T, &E);
        CompareReferencePair(o, list, &T, &E);
        CompareEndReference(o, 0, list, &T, &E);
        CompareEndReference(o, 1, list, &T, &E);
        CompareScope(other, o, list, &T, &E);
        long contours1 = 0;
        long contours2 = 0;
        definition->GetContourCount(&contours1);
        o->definition->GetContourCount(&contours2);
        // Contours are compared by their number alone, not by their shape.
        CompareParam(1213, modParam<long>(contours1), modParam<long>(contours2), list, &T, &E);
    }
    // Every access opened here is closed again: the document counts open ones.
    if (granted1 != 0)
        definition->ReleaseSelectionAccess();
    if (granted2 != 0)
        o->definition->ReleaseSelectionAccess();
    return T > 0.0 ? E / T : 1.0;
}

// Copies values field by field into this reader; the profile sketch keeps its own reference and is
// not taken over. An outward draft is switched off afterwards when the resulting angle is
// practically zero: 1e-10 counts as zero, 0.01 does not.
void modCvExtrude::CopyValues(modFeature* other)
{
    modCvExtrude* o = ReaderAs<modCvExtrude>(other);
    if (!o)
        return;
    // These are bare positions in the flags array, as in the second list below, so renumbering the
    // flag constants would silently change what is copied.
    for (int index : {0, 1, 2, 3, 4, 5, 8, 9, 10, 11})
        CopyUnlessExcluded(flags[index], o->flags[index]);
    for (int d = 0; d < 2; ++d)
        CopyUnlessExcluded(endCondition[d], o->endCondition[d]);
    for (int d = 0; d < 2; ++d)
        CopyUnlessExcluded(depth[d], o->depth[d]);
    for (int d = 0; d < 2; ++d)
        CopyUnlessExcluded(draftAngle[d], o->draftAngle[d]);
    CopyUnlessExcluded(thinType, o->thinType);
    for (int d = 0; d < 2; ++d)
        CopyUnlessExcluded(wallThickness[d], o->wallThickness[d]);
    CopyUnlessExcluded(flags[kCapEnds], o->flags[kCapEnds]);
    CopyUnlessExcluded(capThickness, o->capThickness);
    for (int index : {14, 15, 16, 17})
        CopyUnlessExcluded(flags[index], o->flags[index]);
    // Copied as plain pointers, with no exclusion test and no added reference. ReadDefinition sets
    // all of them to null.
    for (int i = 0; i < 4; ++i)
        reserved[i] = o->reserved[i];
    // No draft angle, no outward draft.
    for (int d = 0; d < 2; ++d)
        if (draftAngle[d].value > -1e-9 && draftAngle[d].value < 1e-9)
            flags[kDraftOutward1 + d].value = false;
    CopyUnlessExcluded(flags[kMerge], o->flags[kMerge]);
}
