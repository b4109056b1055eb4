/*
 * Carries a loft's values between the host's definition and typed parameters, and scores two lofts
 * by those values and by the entities they are built on. ReadDefinition comes first, from the
 * constructor: the section and guide counts, the end types and the guide kinds it stores steer the
 * later calls, from which values are written to how many entities are fetched. CompareParams uses
 * the fields, while CompareReferences opens selection access to both definitions and passes T,
 * what was compared, and E, what agreed, through one helper after another. CompareTypedReference
 * is a free function for two references of mixed kinds.
 */
#include "featuremodel/modCvLoft.h"

#include <functional>
#include <string>
#include <vector>

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityCompare.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modEntityRef.h"
#include "featuremodel/modPatternSeeds.h"
#include "featuremodel/modSketchSegmentRef.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISketch.h"
#include "platform/host/ISweepLoftDefinitions.h"
#include "platform/host/IVertex.h"

using halvory::com::ComPtr;

namespace loft_reader {

const qmValueTextMap& kEndTypes = qmsrvValueTable(1);
const qmValueTextMap& kOnOff = qmsrvValueTable(16);
const qmValueTextMap& kInfluence = qmsrvValueTable(95);

// Runs one getter with the result set to 0 beforehand, so a call that writes nothing gives false;
// a nonzero answer is true.
bool Flag(const std::function<void(VARIANT_BOOL*)>& get)
{
    VARIANT_BOOL v = 0;
    get(&v);
    return v != 0;
}

VARIANT_BOOL HostFlag(bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; }

// End types 1 to 4 carry a length and an apply-to-all flag. Of these, 1 and 2 carry an angle too;
// type 0 has none of them.
bool Valued(short type) { return type >= 1 && type <= 4; }
bool Angled(short type) { return type == 1 || type == 2; }

// The entities of a 16-bit count (below 1: none asked for), as plain pointers the holder keeps.
struct EntityArray {
    // held owns the references and raw only points to the same objects, so raw is good just as
    // long as this struct lives.
    std::vector<ComPtr<IUnknown>> held;
    std::vector<IUnknown*> raw;
    EntityArray(short count, const std::function<void(long, IUnknown**)>& fill)
    {
        if (count > 0)
            qmhost::TakeObjects<IUnknown>(count, held, fill);
        for (auto& e : held)
            raw.push_back(e.Get());
    }
};

// One end's constraint with its values.
void ReadEnd(ILoftFeatureData* d, VARIANT_BOOL start, modParam<short>& type, modParam<double>& value,
             modParam<bool>& flag)
{
    short t = 0;
    d->GetEndConstraint(start, &t);
    type.value = t;
    if (Valued(t)) {
        double v = 0.0;
        d->GetTangentLength(start, &v);
        value.value = v;
        short all = 1;
        d->GetApplyToAll(start, &all);
        flag.value = all != 0;
    } else {
        // Neutral values for a type without any, so that a second read does not keep those of an
        // earlier type.
        value.value = 0.0;
        flag.value = true;
    }
}

// A reference's display text and what it is: a typed entity, a sketch segment or neither.
struct TypedText {
    // A dash stands for no reference, and for one that is neither kind, so two missing references
    // have equal texts.
    CString text = "-";
    bool typed = false;
    ComPtr<ISketchSegment> segment;
    long kind = -1;
    explicit TypedText(IUnknown* e)
    {
        if (!e)
            return;
        if (qmhost::Query<IEntity>(e)) {
            typed = true;
            text = modEntityRef(e).GetTypeName();
        } else if ((segment = qmhost::Query<ISketchSegment>(e))) {
            segment->GetType(&kind);
            text = modSketchSegmentRef(kind, segment.Get()).GetText();
        }
    }
};

// Cuts a text such as Line1@Sketch2 to Line1. Without an at sign find gives npos and the text
// comes back whole.
std::string BeforeAt(const CString& text)
{
    std::string s = text.GetString();
    return s.substr(0, s.find('@'));
}

}  // namespace loft_reader

// Works in two stages. Segments whose texts agree up to the at sign are compared as segments,
// other pairs by their texts. Entities with the same type name are then compared once more as
// entities. An edge against an edge thus goes through both stages, while an edge against a face,
// or two missing references, stop after the text.
void CompareTypedReference(IUnknown* a, IUnknown* b, int nameId, int textId, int qualifierId, qmCompareInfoList* list,
                           double* total, double* equal)
{
    loft_reader::TypedText x(a);
    loft_reader::TypedText y(b);
    if (x.segment && y.segment && loft_reader::BeforeAt(x.text) == loft_reader::BeforeAt(y.text)) {
        modSketchSegmentRef first(x.kind, x.segment.Get());
        modSketchSegmentRef second(y.kind, y.segment.Get());
        first.Compare(second, list ? GetMessageText(nameId) : CString(), list, total, equal);
    } else {
        CompareParam(textId, modParam<CString>(x.text), modParam<CString>(y.text), list, total, equal, qualifierId);
    }
    if (x.text == y.text && x.typed && y.typed) {
        modEntityRef p(a);
        modEntityRef q(b);
        CompareEntityRefs(p, q, nameId, list, total, equal);
    }
}

modCvLoft::modCvLoft(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

bool modCvLoft::ReadDefinition()
{
    using loft_reader::Flag;
    ILoftFeatureData* d = definition;
    if (!d)
        return false;
    boss.value = Flag([d](VARIANT_BOOL* v) { d->IsBoss(v); });
    valueC.value = Flag([d](VARIANT_BOOL* v) { d->GetMerge(v); });
    thin.value = Flag([d](VARIANT_BOOL* v) { d->GetThinFeature(v); });
    valueA.value = Flag([d](VARIANT_BOOL* v) { d->GetMaintainTangency(v); });
    closing.value = Flag([d](VARIANT_BOOL* v) { d->GetClose(v); });
    valueD.value = Flag([d](VARIANT_BOOL* v) { d->GetFeatureScope(v); });
    if (thin.value)
        wall.Read(d);
    // Both ends come before the reversal and angle queries below, which ask endType1 and endType2
    // whether they apply.
    loft_reader::ReadEnd(d, VARIANT_TRUE, endType1, endValue1, endFlag1);
    loft_reader::ReadEnd(d, VARIANT_FALSE, endType2, endValue2, endFlag2);
    short sections = 0;
    d->GetSectionCount(&sections);
    sectionCount.value = sections;
    short guides = 0;
    d->GetGuideCurveCount(&guides);
    indexedCount.value = guides;
    // A second read replaces the lists of the first.
    indexedTypes.value.RemoveAll();
    indexedKinds.value.RemoveAll();
    // The host is asked for guides from 1 while the list counts from 0, so the type of guide i is
    // stored at i - 1.
    for (short i = 1; i <= indexedCount.value; ++i) {
        short type = 0;
        d->GetGuideTangencyType(i, &type);
        indexedTypes.value.Add(type);
    }
    if (indexedCount.value > 0) {
        std::vector<int> kinds(size_t(indexedCount.value), 0);
        d->GetGuideCurveKinds(long(kinds.size()), kinds.data());
        for (int k : kinds)
            indexedKinds.value.Add(k);
    }
    IFeature* host = HostFeature();
    featureFlag.value = host && Flag([host](VARIANT_BOOL* v) { host->IsFrozen(v); });
    long k = 0;
    d->GetGuideInfluence(&k);
    valueK.value = k;
    // The reversal is not read for type 0, and the field then keeps its former value;
    // CompareParams leaves it out under the same test.
    if (endType1.value != 0)
        extraFlag1.value = Flag([d](VARIANT_BOOL* v) { d->GetEndReversed(VARIANT_TRUE, v); });
    if (endType2.value != 0)
        extraFlag2.value = Flag([d](VARIANT_BOOL* v) { d->GetEndReversed(VARIANT_FALSE, v); });
    if (loft_reader::Angled(endType1.value)) {
        double a = 0.0;
        d->GetDirectionAngle(VARIANT_TRUE, &a);
        angle1.value = a;
        angleFlag1.value = Flag([d](VARIANT_BOOL* v) { d->GetDirectionAngleReversed(VARIANT_TRUE, v); });
    }
    if (loft_reader::Angled(endType2.value)) {
        double a = 0.0;
        d->GetDirectionAngle(VARIANT_FALSE, &a);
        angle2.value = a;
        angleFlag2.value = Flag([d](VARIANT_BOOL* v) { d->GetDirectionAngleReversed(VARIANT_FALSE, v); });
    }
    return true;
}

// Tells WriteDefinition whether the guides allow the loft to be closed. It answers true when it
// cannot look, with no definition or no access, so that only a guide actually examined can hold
// the closing back.
bool modCvLoft::IndexedEntitiesClosed()
{
    ILoftFeatureData* d = definition;
    if (!d)
        return true;
    ComPtr<IModelDoc2> doc = GetPatternDocument(owner);
    VARIANT_BOOL granted = VARIANT_FALSE;
    d->AccessSelections(doc.Get(), nullptr, &granted);
    if (!granted)
        return true;
    loft_reader::EntityArray guides(indexedCount.value, [d](long n, IUnknown** out) { d->GetGuideCurves(n, out); });
    bool closed = true;
    for (size_t i = 0; i < guides.raw.size() && closed; ++i) {
        // A guide beyond the kinds read gets 0 and falls through to the last branch, which counts
        // it as not closed.
        const long kind = int(i) < indexedKinds.value.GetSize() ? indexedKinds.value[int(i)] : 0;
        IUnknown* e = guides.raw[i];
        if (kind == 1) {
            ComPtr<IEdge> edge = qmhost::Query<IEdge>(e, halvory::host::kHostEdgeId);
            ComPtr<IVertex> start;
            ComPtr<IVertex> end;
            if (edge) {
                edge->IGetStartVertex(start.Put());
                edge->IGetEndVertex(end.Put());
            }
            closed = start && end && SameVertexPosition(start.Get(), end.Get());
        } else if (kind == 9) {
            // Kind 9 is a feature: its sketch is reached through the specific object, and it
            // passes if at least one profile is reported.
            ComPtr<IFeature> feature = qmhost::Query<IFeature>(e, halvory::host::kHostFeatureId);
            ComPtr<IUnknown> specific;
            if (feature)
                feature->GetSpecificFeature2(specific.Put());
            ComPtr<ISketch> sketch = qmhost::Query<ISketch>(specific.Get());
            long open = 0;
            long profiles = 0;
            if (sketch)
                sketch->GetChainCounts(&open, &profiles);
            closed = sketch && profiles != 0;
        } else if (kind == 23 || kind == 26) {
            // Curve features: their closedness is not reported by this host; they pass.
        } else {
            closed = false;
        }
    }
    // The loop ends by its condition and not by a return, so this release is reached after each
    // grant.
    d->ReleaseSelectionAccess();
    return closed;
}

bool modCvLoft::WriteDefinition()
{
    using loft_reader::HostFlag;
    ILoftFeatureData* d = definition;
    if (!d)
        return false;
    d->SetMaintainTangency(HostFlag(valueA.value));
    d->SetMerge(HostFlag(valueC.value));
    // Closing is written only for more than two sections. With closing on, a guide that is not
    // closed means SetClose is not called and the definition keeps its own setting: 3 sections
    // with one open edge as guide skip the call, 3 sections without guides make it. With closing
    // off the guides are not looked at and the off is written.
    if (sectionCount.value > 2 && !(closing.value && indexedCount.value > 0 && !IndexedEntitiesClosed()))
        d->SetClose(HostFlag(closing.value));
    d->SetFeatureScope(HostFlag(valueD.value));
    if (thin.value)
        wall.Write(d);
    d->SetEndConstraint(VARIANT_TRUE, endType1.value);
    if (loft_reader::Valued(endType1.value)) {
        d->SetApplyToAll(VARIANT_TRUE, short(endFlag1.value ? 1 : 0));
        d->SetTangentLength(VARIANT_TRUE, endValue1.value);
    }
    d->SetEndConstraint(VARIANT_FALSE, endType2.value);
    if (loft_reader::Valued(endType2.value)) {
        d->SetApplyToAll(VARIANT_FALSE, short(endFlag2.value ? 1 : 0));
        d->SetTangentLength(VARIANT_FALSE, endValue2.value);
    }
    return ApplyDefinition();
}

void modCvLoft::CopyValues(modFeature* other)
{
    modCvLoft* o = ReaderAs<modCvLoft>(other);
    if (!o)
        return;
    CopyUnlessExcluded(valueC, o->valueC);
    CopyUnlessExcluded(thin, o->thin);
    CopyUnlessExcluded(valueA, o->valueA);
    if (sectionCount.value > 2)
        CopyUnlessExcluded(closing, o->closing);
    CopyUnlessExcluded(valueD, o->valueD);
    if (o->thin.value)
        wall.Copy(o->wall);
    // The type goes first, and the test then sees the new one. Taking over type 2 brings flag and
    // value along, taking over type 0 does not. With the other's type excluded the present type
    // stays and decides alone, while flag and value still follow their own operators.
    auto end = [](modParam<short>& type, modParam<bool>& flag, modParam<double>& value, const modParam<short>& ft,
                  const modParam<bool>& ff, const modParam<double>& fv) {
        CopyUnlessExcluded(type, ft);
        if (loft_reader::Valued(type.value) && (loft_reader::Valued(ft.value) || ft.op == modParamOpExcluded)) {
            CopyUnlessExcluded(flag, ff);
            CopyUnlessExcluded(value, fv);
        }
    };
    end(endType1, endFlag1, endValue1, o->endType1, o->endFlag1, o->endValue1);
    end(endType2, endFlag2, endValue2, o->endType2, o->endFlag2, o->endValue2);
}

double modCvLoft::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvLoft* o = ReaderAs<modCvLoft>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    CompareParam(250, valueC, o->valueC, list, &T, &E);
    CompareParam(251, thin, o->thin, list, &T, &E);
    CompareParam(248, sectionCount, o->sectionCount, list, &T, &E);
    int angular = 3;
    // Angles are compared only when both ends are of the same type, 1 or 2. For 1 against 2 the
    // difference shows in the type further down, and not again here.
    if (endType1.value == o->endType1.value && loft_reader::Angled(endType1.value)) {
        CompareParamValues(list ? GetMessageText(1221) : CString(), angle1, o->angle1, list, &T, &E, CString(), &angular);
        CompareMappedParam(1223, angleFlag1, o->angleFlag1, list, &T, &E, &loft_reader::kOnOff);
    }
    if (endType2.value == o->endType2.value && loft_reader::Angled(endType2.value)) {
        CompareParamValues(list ? GetMessageText(1222) : CString(), angle2, o->angle2, list, &T, &E, CString(), &angular);
        CompareMappedParam(1224, angleFlag2, o->angleFlag2, list, &T, &E, &loft_reader::kOnOff);
    }
    if (endType1.value == o->endType1.value && endType1.value != 0)
        CompareParam(1219, extraFlag1, o->extraFlag1, list, &T, &E);
    if (endType2.value == o->endType2.value && endType2.value != 0)
        CompareParam(1220, extraFlag2, o->extraFlag2, list, &T, &E);
    // How guides influence the loft matters only when both have some; a count of 0 against 2 shows
    // under 249.
    if (indexedCount.value > 0 && o->indexedCount.value > 0)
        CompareMappedParam(1214, valueK, o->valueK, list, &T, &E, &loft_reader::kInfluence);
    CompareParam(249, indexedCount, o->indexedCount, list, &T, &E);
    CompareParam(253, valueA, o->valueA, list, &T, &E);
    CompareParam(254, closing, o->closing, list, &T, &E);
    CompareParam(859, valueD, o->valueD, list, &T, &E);
    if (thin.value && o->thin.value)
        wall.Compare(o->wall, 268, 255, list, &T, &E);
    // Looser than the test for angles: lengths are compared between unlike types too, such as 1
    // against 3, as long as both carry one. If this side's type has the operator modParamOpNone,
    // the other side's type decides alone.
    auto end = [&](int typeId, int valueId, int flagId, const modParam<short>& t, const modParam<short>& ot,
                   const modParam<double>& v, const modParam<double>& ov, const modParam<bool>& f,
                   const modParam<bool>& of) {
        CompareMappedParam(typeId, t, ot, list, &T, &E, &loft_reader::kEndTypes);
        if (loft_reader::Valued(ot.value) && (loft_reader::Valued(t.value) || t.op == modParamOpNone)) {
            CompareParam(valueId, v, ov, list, &T, &E);
            CompareMappedParam(flagId, f, of, list, &T, &E, &loft_reader::kOnOff);
        }
    };
    end(261, 256, 257, endType1, o->endType1, endValue1, o->endValue1, endFlag1, o->endFlag1);
    end(262, 258, 259, endType2, o->endType2, endValue2, o->endValue2, endFlag2, o->endFlag2);
    // Only guides present in both lists are paired; with 3 against 2 the first two are compared
    // and the third shows in the count under 249.
    const int n = indexedTypes.value.GetSize() < o->indexedTypes.value.GetSize() ? indexedTypes.value.GetSize()
                                                                                  : o->indexedTypes.value.GetSize();
    for (int i = 0; i < n && i < indexedCount.value && i < o->indexedCount.value; ++i) {
        const CString name = list ? FormatMessageInt(260, i + 1) : CString();
        // The operator belongs to the whole list, so each element takes it along into a parameter
        // of its own.
        CompareMappedParamValues(name, modParam<int>(indexedTypes.value[i], indexedTypes.op),
                                 modParam<int>(o->indexedTypes.value[i], o->indexedTypes.op), list, &T, &E,
                                 &loft_reader::kEndTypes);
    }
    return T > 0.0 ? E / T : 1.0;
}

double modCvLoft::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvLoft* o = ReaderAs<modCvLoft>(other);
    if (!o || !definition || !o->definition)
        return 0.0;
    // Decided before access is asked for: a flagged linked feature on either side settles the
    // result as a full match.
    if (HasFlaggedLinkedFeature() != 0 || o->HasFlaggedLinkedFeature() != 0)
        return 1.0;
    ComPtr<IModelDoc2> doc1 = GetPatternDocument(owner);
    ComPtr<IModelDoc2> doc2 = GetPatternDocument(other);
    VARIANT_BOOL g1 = VARIANT_FALSE;
    VARIANT_BOOL g2 = VARIANT_FALSE;
    definition->AccessSelections(doc1.Get(), nullptr, &g1);
    o->definition->AccessSelections(doc2.Get(), nullptr, &g2);
    double T = 0.0;
    double E = 0.0;
    if (g1 && g2) {
        // The helpers add to the same T and E and append to one list, so their order here sets the
        // order of the records.
        CompareSectionEntities(o, list, &T, &E);
        CompareIndexedEntities(o, list, &T, &E);
        CompareEndReference(o, list, &T, &E, true);
        CompareEndReference(o, list, &T, &E, false);
        CompareValuedReference(o, list, &T, &E);
        // Each of the three demands the same state on both sides. With valueC on in one loft and
        // off in the other, mergedScoped and unmerged are both false.
        const bool flagsOff = !featureFlag.value && !o->featureFlag.value;
        const bool mergedScoped = valueC.value && o->valueC.value && valueD.value && o->valueD.value;
        const bool unmerged = !valueC.value && !o->valueC.value;
        CompareSweepLoftScope(owner, other, definition, o->definition, flagsOff, mergedScoped, unmerged, list, &T, &E);
    }
    // Every access that answered on is ended again.
    if (g1)
        definition->ReleaseSelectionAccess();
    if (g2)
        o->definition->ReleaseSelectionAccess();
    return T > 0.0 ? E / T : 1.0;
}

// The counts stored by ReadDefinition say how many sections to fetch. Both arrays must last until
// the comparison returns, since it gets plain pointers into them, and their lengths are passed
// separately because the lofts may differ in sections.
void modCvLoft::CompareSectionEntities(modCvLoft* o, qmCompareInfoList* list, double* total, double* equal)
{
    ILoftFeatureData* d1 = definition;
    ILoftFeatureData* d2 = o->definition;
    loft_reader::EntityArray a(sectionCount.value, [d1](long n, IUnknown** out) { d1->GetSections(n, out); });
    loft_reader::EntityArray b(o->sectionCount.value, [d2](long n, IUnknown** out) { d2->GetSections(n, out); });
    CompareIndexedEntityArrays(a.raw.data(), b.raw.data(), int(a.raw.size()), int(b.raw.size()), 263, 22, list, total,
                               equal);
}

void modCvLoft::CompareIndexedEntities(modCvLoft* o, qmCompareInfoList* list, double* total, double* equal)
{
    ILoftFeatureData* d1 = definition;
    ILoftFeatureData* d2 = o->definition;
    loft_reader::EntityArray a(indexedCount.value, [d1](long n, IUnknown** out) { d1->GetGuideCurves(n, out); });
    loft_reader::EntityArray b(o->indexedCount.value, [d2](long n, IUnknown** out) { d2->GetGuideCurves(n, out); });
    CompareIndexedEntityArrays(a.raw.data(), b.raw.data(), int(a.raw.size()), int(b.raw.size()), 264, 0, list, total,
                               equal);
}

void modCvLoft::CompareEndReference(modCvLoft* o, qmCompareInfoList* list, double* total, double* equal, bool first)
{
    // Only type 2 on both sides leads to a comparison; type 1 has an angle as well, but its
    // reference is not compared here.
    const short mine = first ? endType1.value : endType2.value;
    const short theirs = first ? o->endType1.value : o->endType2.value;
    if (mine != 2 || theirs != 2)
        return;
    const VARIANT_BOOL which = first ? VARIANT_TRUE : VARIANT_FALSE;
    ComPtr<IUnknown> a;
    ComPtr<IUnknown> b;
    definition->GetDirectionReference(which, a.Put());
    o->definition->GetDirectionReference(which, b.Put());
    const int id = first ? 265 : 266;
    CompareTypedReference(a.Get(), b.Get(), id, id, 0, list, total, equal);
}

// Compares the centre line in two parts, the entity and its number of sections. The entities are
// compared even if one is missing; the number only if both lofts have a centre line, so a missing
// one does not count against the number too.
void modCvLoft::CompareValuedReference(modCvLoft* o, qmCompareInfoList* list, double* total, double* equal)
{
    ComPtr<IUnknown> a;
    ComPtr<IUnknown> b;
    definition->GetCenterLine(a.Put());
    modParam<double> va(0.0, modParamOpEqual);
    if (a)
        definition->GetCenterLineSections(&va.value);
    o->definition->GetCenterLine(b.Put());
    modParam<double> vb(0.0, modParamOpEqual);
    if (b)
        o->definition->GetCenterLineSections(&vb.value);
    modEntityRef x(a.Get());
    modEntityRef y(b.Get());
    CompareEntityRefs(x, y, 267, list, total, equal);
    if (!a || !b)
        return;
    *total += 1;
    // Compare gives 1 for a match. The result goes straight into the counts, and a mismatch is
    // recorded with dashes in place of the two numbers.
    if (modParam<double>::Compare(va, vb) == 1)
        *equal += 1;
    else if (list)
        qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), GetMessageText(626), GetMessageText(754), 0);
}
