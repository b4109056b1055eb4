/*
 * Keeps a draft's settings in typed fields that are filled from the host's definition, pushed back
 * into it, scored against another draft or copied from one. The draft type steers most paths:
 * which extra value is read, which reference comparison runs and where the draft's own faces come
 * from. Scores are matched items over counted items, gathered in two running totals that the
 * comparison helpers add to. The reference comparisons need selection access open on both
 * definitions, which CompareReferences arranges before it calls them and ends afterwards.
 */
#include "featuremodel/modCvDraft.h"

#include <vector>

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityCompare.h"
#include "featuremodel/FeatureCompareHelpers.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modEntityRef.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISolidFeatureDefinitions.h"

using halvory::com::ComPtr;

namespace draft_reader {

// These references are bound during static initialization, so qmsrvValueTable has to be able to
// answer before main has set anything up.
const qmValueTextMap& kTypeTexts = qmsrvValueTable(8);
const qmValueTextMap& kStepTexts = qmsrvValueTable(9);
const qmValueTextMap& kPropagationTexts = qmsrvValueTable(82);

// A 16-bit count as the host reported it: the host presets -1 and may leave it so; below 0 is
// no entry.
long ListCount(short reported)
{
    return reported < 0 ? 0 : long(reported);
}

void AppendUnknownPair(qmCompareInfoList* list, const CString& name, int qualifierId)
{
    if (list)
        qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), name, GetMessageText(qualifierId), 0);
}

// Two reference entities under one record name: references whose type names differ go to the
// entity comparison; equal names count one item, matched when the types agree.
void CompareNamedReferences(modEntityRef& a, modEntityRef& b, int nameId, const CString& name,
                            qmCompareInfoList* list, double* t, double* e)
{
    // The names choose the route before the types are looked at: a pair with different names is
    // left to CompareEntityRefs and adds nothing to the totals here.
    const CString typeA = a.GetTypeName();
    const CString typeB = b.GetTypeName();
    if (typeA != typeB) {
        CompareEntityRefs(a, b, nameId, list, t, e);
        return;
    }
    *t += 1.0;
    // The agreement in type is credited before CompareAsType runs, and that call gets the same
    // totals, so whatever it counts comes on top of this item.
    if (a.type == b.type) {
        *e += 1.0;
        a.CompareAsType(b, name, list, t, e);
    } else if (list) {
        qmAppendRecord(list, new qmTplCompareStringInfo(typeA, typeB), name, CString(), 0);
    }
}

}  // namespace draft_reader

modCvDraft::modCvDraft(modFeature* owner) : modCvDefinitionReader(owner)
{
    // Called from this constructor's body rather than left to the base's: by now the fields have
    // their initial values, which would otherwise overwrite what was read, and virtual calls reach
    // this class's ReadDefinition.
    FetchAndRead();
}

bool modCvDraft::ReadDefinition()
{
    IDraftFeatureData* d = definition;
    if (!d)
        return false;
    // The type is read first because the two conditional reads below depend on it. A field whose
    // read is skipped keeps what it held, so a newly built neutral-plane draft has stepKind 0 and
    // partingFlag true.
    long type = 0;
    d->GetType(&type);
    draftType.value = int(type);
    if (type == 3) {
        // With the preset of -1, a step kind the host leaves unset ends up as -1 and can be told
        // from a reported 0.
        short kind = -1;
        d->GetStepKind(&kind);
        stepKind.value = kind;
    }
    if (type == 1) {
        VARIANT_BOOL other = 0;
        d->GetOtherFaces(&other);
        partingFlag.value = other != 0;
    }
    short spread = 0;
    d->GetPropagation(&spread);
    propagation.value = spread;
    VARIANT_BOOL flag = 0;
    d->GetReverseDirection(&flag);
    reversed.value = flag != 0;
    double value = 0.0;
    d->GetAngle(&value);
    angle.value = value;
    return true;
}

bool modCvDraft::WriteDefinition()
{
    IDraftFeatureData* d = definition;
    if (!d)
        return false;
    // The step kind and the propagation go through this second, counted pointer. If the query
    // yields nothing, those two are skipped while direction and angle are still written. The type
    // picks the step branch but is not itself written.
    ComPtr<IDraftFeatureData> own = qmhost::Query<IDraftFeatureData>(d);
    if (own) {
        if (draftType.value == 3)
            own->SetStepKind(stepKind.value);
        own->SetPropagation(propagation.value);
    }
    d->SetReverseDirection(reversed.value ? 1 : 0);
    d->SetAngle(angle.value);
    return ApplyDefinition();
}

// A difference in type is counted once, and values that depend on the type are then compared only
// where both sides have them. For type 1 against type 3 that leaves the type, the angle and the
// propagation; the step kind, the direction and the parting flag are passed over.
double modCvDraft::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvDraft* o = ReaderAs<modCvDraft>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    CompareMappedParamByText(list ? GetMessageText(18) : CString(), draftType, o->draftType, list, &T, &E,
                             &draft_reader::kTypeTexts);
    if (draftType.value == 3 && o->draftType.value == 3)
        CompareMappedParam(427, stepKind, o->stepKind, list, &T, &E, &draft_reader::kStepTexts);
    if (draftType.value == o->draftType.value) {
        CompareParam(19, reversed, o->reversed, list, &T, &E, draftType.value == 0 ? 922 : 921);
        CompareParam(923, partingFlag, o->partingFlag, list, &T, &E);
    }
    int angular = 3;
    CompareParamValues(list ? GetMessageText(20) : CString(), angle, o->angle, list, &T, &E, CString(), &angular);
    CompareMappedParam(769, propagation, o->propagation, list, &T, &E, &draft_reader::kPropagationTexts);
    // Five items counted and four matched give 0.8. With nothing counted the drafts are taken as
    // equal, which also avoids dividing by zero.
    return T > 0.0 ? E / T : 1.0;
}

// Expects selection access to be open on both definitions. It weighs the neutral plane, then the
// number of faces, then the faces as one single item, however many there are.
void modCvDraft::CompareNeutralPlanes(modCvDraft* o, qmCompareInfoList* list, double* t, double* e)
{
    ComPtr<IUnknown> plane1;
    ComPtr<IUnknown> plane2;
    long type1 = -1;
    long type2 = -1;
    definition->GetNeutralPlane(plane1.Put(), &type1);
    o->definition->GetNeutralPlane(plane2.Put(), &type2);
    modEntityRef a(plane1.Get());
    modEntityRef b(plane2.Get());
    const CString name = list ? GetMessageText(913) + " (" + b.GetTypeName() + ")" : CString();
    draft_reader::CompareNamedReferences(a, b, 913, name, list, t, e);

    short reported1 = -1;
    short reported2 = -1;
    definition->GetFaceCount(&reported1);
    o->definition->GetFaceCount(&reported2);
    // Counts the host left unset are no faces: two of them must not ask for arrays of -1.
    const long n1 = draft_reader::ListCount(reported1);
    const long n2 = draft_reader::ListCount(reported2);
    CompareParam(914, modParam<short>(short(n1)), modParam<short>(short(n2)), list, t, e);
    // The unequal counts are already in the totals, so the faces are not fetched. Two empty lists
    // do go on and are compared as sets of size zero.
    if (n1 != n2)
        return;
    std::vector<ComPtr<IUnknown>> listed1;
    std::vector<ComPtr<IUnknown>> listed2;
    qmhost::TakeObjects<IUnknown>(n1, listed1, [&](long n, IUnknown** out) { definition->GetFaces(n, out); });
    qmhost::TakeObjects<IUnknown>(n2, listed2, [&](long n, IUnknown** out) { o->definition->GetFaces(n, out); });
    std::vector<ComPtr<IFace2>> faces1;
    std::vector<ComPtr<IFace2>> faces2;
    bool missing = false;
    for (auto& f : listed1) {
        faces1.push_back(qmhost::Query<IFace2>(f.Get(), halvory::host::kHostFaceId));
        missing = missing || !faces1.back();
    }
    for (auto& f : listed2) {
        faces2.push_back(qmhost::Query<IFace2>(f.Get(), halvory::host::kHostFaceId));
        missing = missing || !faces2.back();
    }
    // A list with a gap in it differs without asking the body comparison.
    *t += 1.0;
    // The face comparison takes plain pointer arrays. These borrow from faces1 and faces2, which
    // must therefore outlive the call.
    std::vector<IFace2*> raw1;
    std::vector<IFace2*> raw2;
    for (auto& f : faces1)
        raw1.push_back(f.Get());
    for (auto& f : faces2)
        raw2.push_back(f.Get());
    if (!missing && IsSameFaceSet(int(raw1.size()), raw1.data(), int(raw2.size()), raw2.data()))
        *e += 1.0;
    else
        draft_reader::AppendUnknownPair(list, GetMessageText(915), 754);
}

// Pairs the edges by their position in the two lists, so the order in which the host lists them
// matters. Like the neutral-plane comparison, it expects access to be open on both sides.
void modCvDraft::ComparePartingLines(modCvDraft* o, qmCompareInfoList* list, double* t, double* e)
{
    ComPtr<IUnknown> pull1;
    ComPtr<IUnknown> pull2;
    long type1 = -1;
    long type2 = -1;
    definition->GetPartingLineReference(pull1.Put(), &type1);
    o->definition->GetPartingLineReference(pull2.Put(), &type2);
    modEntityRef a(pull1.Get());
    modEntityRef b(pull2.Get());
    const CString name = list ? GetMessageText(916) + " (" + a.GetTypeName() + ")" : CString();
    draft_reader::CompareNamedReferences(a, b, 916, name, list, t, e);

    short reported1 = -1;
    short reported2 = -1;
    definition->GetPartingLineCount(&reported1);
    o->definition->GetPartingLineCount(&reported2);
    const long n1 = draft_reader::ListCount(reported1);
    const long n2 = draft_reader::ListCount(reported2);
    CompareParam(917, modParam<short>(short(n1)), modParam<short>(short(n2)), list, t, e);
    if (n1 != n2 || n1 == 0)
        return;
    std::vector<ComPtr<IUnknown>> edges1;
    std::vector<ComPtr<IUnknown>> edges2;
    qmhost::TakeObjects<IUnknown>(n1, edges1, [&](long n, IUnknown** out) { definition->GetPartingLines(n, out); });
    qmhost::TakeObjects<IUnknown>(n2, edges2, [&](long n, IUnknown** out) { o->definition->GetPartingLines(n, out); });
    for (long i = 1; i <= n1; ++i) {
        *t += 1.0;
        ComPtr<IEdge> x = qmhost::Query<IEdge>(edges1[size_t(i - 1)].Get(), halvory::host::kHostEdgeId);
        ComPtr<IEdge> y = qmhost::Query<IEdge>(edges2[size_t(i - 1)].Get(), halvory::host::kHostEdgeId);
        if (x && y && IsSameEdgeCurve(x.Get(), y.Get())) {
            *e += 1.0;
            // The flip is asked for only once the curves agree, so a matching edge counts two
            // items and a differing one counts one. Three edges, of which one differs in its curve
            // and one in its flip, add 5 to t and 3 to e.
            short v1 = 0;
            short v2 = 0;
            // The host numbers the flips from 0, while the loop and the record texts number the
            // edges from 1.
            definition->GetPartingLineFlip(i - 1, &v1);
            o->definition->GetPartingLineFlip(i - 1, &v2);
            *t += 1.0;
            if (v1 == v2)
                *e += 1.0;
            else
                draft_reader::AppendUnknownPair(list, list ? FormatMessageInt(919, i) : CString(), 920);
        } else {
            draft_reader::AppendUnknownPair(list, list ? FormatMessageInt(918, i) : CString(), 754);
        }
    }
}

double modCvDraft::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvDraft* o = ReaderAs<modCvDraft>(other);
    // The order of these exits matters: a flagged linked feature on either side gives 1.0 even if
    // a definition is missing, and when both definitions are missing the other's check comes first
    // and gives 0.0.
    if (HasFlaggedLinkedFeature() != 0 || (o && o->HasFlaggedLinkedFeature() != 0))
        return 1.0;
    if (!o || !o->definition)
        return 0.0;
    if (!definition)
        return 1.0;
    VARIANT_BOOL granted1 = VARIANT_FALSE;
    VARIANT_BOOL granted2 = VARIANT_FALSE;
    ComPtr<IModelDoc2> doc1 = qmhost::Query<IModelDoc2>(owner->document);
    ComPtr<IModelDoc2> doc2 = qmhost::Query<IModelDoc2>(other->document);
    definition->AccessSelections(doc1.Get(), nullptr, &granted1);
    o->definition->AccessSelections(doc2.Get(), nullptr, &granted2);
    double t = 0.0;
    double e = 0.0;
    if (granted1 != 0 && granted2 != 0) {
        const int a = draftType.value;
        const int b = o->draftType.value;
        // Types 1 and 3 both work from a parting line and may be compared with each other. A
        // neutral-plane draft against either of them counts nothing here; CompareParams has
        // already counted the difference in type.
        if (a == 0 && b == 0)
            CompareNeutralPlanes(o, list, &t, &e);
        else if ((a == 1 || a == 3) && (b == 1 || b == 3))
            ComparePartingLines(o, list, &t, &e);
    }
    // Every access opened here is closed again: the document counts open ones.
    if (granted1 != 0)
        definition->ReleaseSelectionAccess();
    if (granted2 != 0)
        o->definition->ReleaseSelectionAccess();
    return t > 0.0 ? e / t : 1.0;
}

void modCvDraft::CopyValues(modFeature* other)
{
    modCvDraft* o = ReaderAs<modCvDraft>(other);
    if (!o)
        return;
    // The type goes first so that the step test below sees the type this draft ends up with. Just
    // the fields change here; WriteDefinition is what carries them to the host.
    CopyUnlessExcluded(draftType, o->draftType);
    if (draftType.value == 3 && o->draftType.value == 3)
        CopyUnlessExcluded(stepKind, o->stepKind);
    CopyUnlessExcluded(reversed, o->reversed);
    CopyUnlessExcluded(angle, o->angle);
    CopyUnlessExcluded(propagation, o->propagation);
}

// On success the caller owns the array, allocated with new[], and one reference on each non-null
// face in it. No faces is still success, with a count of 0 and a null array; false means a missing
// definition, feature or output pointer.
bool modCvDraft::GetOwnFaces(int* count, IFace2*** faces)
{
    if (count)
        *count = 0;
    if (faces)
        *faces = nullptr;
    IFeature* feature = HostFeature();
    if (!definition || !feature || !count || !faces)
        return false;
    // The type is asked of the host again instead of taken from draftType, which may have been
    // changed or copied without being written.
    long type = -1;
    definition->GetType(&type);
    std::vector<ComPtr<IUnknown>> listed;
    if (type == 1 || type == 3) {
        long n = 0;
        feature->GetFaceCount(&n);
        std::vector<ComPtr<IFace2>> all;
        if (qmhost::Count(n) < 1 ||
            !qmhost::TakeObjects<IFace2>(qmhost::Count(n), all, [&](long k, IFace2** out) { feature->GetFaces(k, out); }))
            return true;
        *faces = new IFace2*[all.size()];
        // Detach hands each reference over to the caller's array; otherwise the vector would
        // release the faces on return.
        for (size_t i = 0; i < all.size(); ++i)
            (*faces)[i] = all[i].Detach();
        *count = int(all.size());
        return true;
    }
    short reported = -1;
    definition->GetFaceCount(&reported);
    const long n = draft_reader::ListCount(reported);
    if (n < 1 || !qmhost::TakeObjects<IUnknown>(n, listed, [&](long k, IUnknown** out) { definition->GetFaces(k, out); }))
        return true;
    // A null first entry is treated as no list at all. Later entries that give no face stay in the
    // array as null, so positions and count still follow the host's list.
    if (!listed[0])
        return true;
    *faces = new IFace2*[listed.size()];
    for (size_t i = 0; i < listed.size(); ++i)
        (*faces)[i] = qmhost::Query<IFace2>(listed[i].Get(), halvory::host::kHostFaceId).Detach();
    *count = int(listed.size());
    return true;
}
