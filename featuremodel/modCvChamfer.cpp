/*
 * Reads, writes, compares and copies chamfers whose type decides which values count: an angle and
 * a distance, one or two distances, or one or three vertex distances. Basic values come from the
 * definition, while the equal-distance flag, two further flags and the selected entities come from
 * an extension interface that may be absent. There are two parameter comparisons: one can report
 * into a list and looks at the values of matching types, the other only scores and treats
 * one-distance types like their equal-distance counterparts. Comparing references opens selection
 * access on both features and closes it again. Copying changes this reader's fields, and writing
 * sends them to the host.
 */
#include "featuremodel/modCvChamfer.h"

#include <vector>

#include "featuremodel/CompareParam.h"
#include "featuremodel/FeatureCompareHelpers.h"
#include "featuremodel/HostQueries.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "platform/host/IVertex.h"

using halvory::com::ComPtr;

namespace chamfer_reader {

const qmValueTextMap& kTypeTexts = qmsrvValueTable(6);
const qmValueTextMap& kFlagTexts = qmsrvValueTable(83);

// One distance counts as two equal ones, one vertex distance as three.
int NormalisedType(int type)
{
    // For example, 18 against 2 becomes 2 against 2 and scores as the same type. Other types pass
    // through unchanged.
    return type == 18 ? 2 : type == 19 ? 3 : type;
}

void Score(int result, double* T, double* E)
{
    // A negative result leaves the pair out of both sums. Otherwise the total grows by one and the
    // result itself is added to the equal sum, so 0 counts as a full difference.
    if (result < 0)
        return;
    *T += 1.0;
    *E += result;
}

template <class T>
void ScoreValues(const modParam<T>& a, const modParam<T>& b, double* total, double* equal)
{
    // Takes no list, so scoring this way leaves no record for the user.
    Score(modParam<T>::Compare(a, b), total, equal);
}

// One of the three entity lists of the extension interface.
struct EntityList {
    // Pointers to the getters let one routine handle edges, faces and loops; the message numbers
    // label the count and the single items.
    HRESULT (IChamferFeatureData2::*count)(long*);
    HRESULT (IChamferFeatureData2::*items)(long, IUnknown**);
    int countMessage;
    int itemFormat;
};

const EntityList kListA = {&IChamferFeatureData2::GetEdgeCount, &IChamferFeatureData2::GetEdges, 48, 1107};
const EntityList kListB = {&IChamferFeatureData2::GetFaceCount, &IChamferFeatureData2::GetFaces, 782, 1106};
const EntityList kListC = {&IChamferFeatureData2::GetLoopCount, &IChamferFeatureData2::GetLoops, 783, 1105};

// Compares list X of both extension interfaces; true when it matches. *countsEqual tells the
// caller whether the two counts agreed.
bool CompareEntityList(const EntityList& x, IChamferFeatureData2* a, IChamferFeatureData2* b, bool perEntityFlags,
                       qmCompareInfoList* list, bool* countsEqual)
{
    // These sums are local to one list. The caller gets a yes or no for the list and not its
    // partial score.
    double t = 0.0;
    double e = 0.0;
    long na = 0;
    long nb = 0;
    (a->*x.count)(&na);
    (b->*x.count)(&nb);
    // A count below 0 is no entity.
    na = long(qmhost::Count(na));
    // Both counts are brought into range before they are compared and before they set how many
    // entities are requested.
    nb = long(qmhost::Count(nb));
    CompareParam(x.countMessage, modParam<long>(na), modParam<long>(nb), list, &t, &e);
    *countsEqual = na == nb;
    // Flip directions are looked at only on request and when both lists have entities. The count
    // verdict is already stored, so the early return below leaves it valid.
    if (perEntityFlags && na != 0 && nb != 0) {
        std::vector<ComPtr<IUnknown>> ea;
        std::vector<ComPtr<IUnknown>> eb;
        const bool readA = qmhost::TakeObjects<IUnknown>(na, ea, [&](long n, IUnknown** out) { (a->*x.items)(n, out); });
        const bool readB = qmhost::TakeObjects<IUnknown>(nb, eb, [&](long n, IUnknown** out) { (b->*x.items)(n, out); });
        // If either side's entities cannot be taken, the list counts as not matching even when the
        // counts agree.
        if (!readA || !readB)
            return false;
        // Entities are paired by index up to the shorter list; a pair with a missing entity on
        // either side is skipped.
        const long n = na < nb ? na : nb;
        for (long i = 0; i < n; ++i) {
            if (!ea[size_t(i)] || !eb[size_t(i)])
                continue;
            VARIANT_BOOL fa = 0;
            VARIANT_BOOL fb = 0;
            a->GetFlipDirection(ea[size_t(i)].Get(), &fa);
            b->GetFlipDirection(eb[size_t(i)].Get(), &fb);
            // Texts are fetched only when there is a list to fill. Items are numbered from 1 in
            // the record.
            CompareMappedParamValues(list ? GetMessageText(780) : CString(), modParam<short>(short(fa)),
                                     modParam<short>(short(fb)), list, &t, &e, &kFlagTexts,
                                     list ? FormatMessageInt(x.itemFormat, i + 1) : CString());
        }
    }
    // The tolerance absorbs rounding in the division. With t 3 and e 2 the ratio is about 0.667
    // and the list fails; with nothing counted it passes.
    return t == 0.0 || (e / t > 1.0 - 1e-9 && e / t < 1.0 + 1e-9);
}

}  // namespace chamfer_reader

modCvChamfer::modCvChamfer(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

IChamferFeatureData2* modCvChamfer::Extension() const
{
    IChamferFeatureData2* extension = nullptr;
    // QueryInterface adds a reference that the caller must release, which is why callers attach
    // the result to a ComPtr. A definition without this interface gives null.
    if (definition)
        definition->QueryInterface(IID_OF(IChamferFeatureData2), reinterpret_cast<void**>(&extension));
    return extension;
}

bool modCvChamfer::ReadDefinition()
{
    IChamferFeatureData* d = definition;
    if (!d)
        return false;
    ComPtr<IChamferFeatureData2> x = ComPtr<IChamferFeatureData2>::Attach(Extension());
    // Angle and distances are cleared first because each type fills only some of them, and values
    // from an earlier type must not remain.
    angle.value = 0.0;
    for (auto& p : distance)
        p.value = 0.0;
    for (auto& p : vertexDistance)
        p.value = 0.0;
    // Type 1 stands in if the host gives no answer, and the angle and first distance are then
    // read.
    long type = 1;
    d->GetType(&type);
    chamferType.value = int(type);
    auto get = [](modParam<double>& to, auto getter) {
        double v = 0.0;
        getter(&v);
        to.value = v;
    };
    auto readEqual = [&] {
        // Without the extension the flag keeps the value it had, and the branches that follow act
        // on that value.
        if (!x)
            return;
        VARIANT_BOOL v = 0;
        x->GetEqualDistance(&v);
        equalDistances.value = v != 0;
    };
    switch (type) {
    case 1:
        get(angle, [&](double* v) { d->GetAngle(v); });
        get(distance[0], [&](double* v) { d->GetDistance(0, v); });
        break;
    case 18: get(distance[0], [&](double* v) { d->GetDistance(0, v); }); break;
    case 2:
        get(distance[0], [&](double* v) { d->GetDistance(0, v); });
        // The flag must be known before the second distance. If the first is 2.0 and the flag is
        // on, the second becomes 2.0 without another question to the host.
        readEqual();
        if (equalDistances.value)
            distance[1].value = distance[0].value;
        else
            get(distance[1], [&](double* v) { d->GetDistance(1, v); });
        break;
    case 3:
        get(vertexDistance[0], [&](double* v) { d->GetVertexDistance(0, v); });
        readEqual();
        if (equalDistances.value) {
            // All three vertex distances are filled from the first, so later comparisons and
            // writes can use each index without testing the flag.
            vertexDistance[1].value = vertexDistance[2].value = vertexDistance[0].value;
        } else {
            get(vertexDistance[1], [&](double* v) { d->GetVertexDistance(1, v); });
            get(vertexDistance[2], [&](double* v) { d->GetVertexDistance(2, v); });
        }
        break;
    // Only the first vertex distance is filled here. The other two stay 0.0, and GetParamScore
    // makes up for that.
    case 19: get(vertexDistance[0], [&](double* v) { d->GetVertexDistance(0, v); }); break;
    default: break;
    }
    if (x) {
        VARIANT_BOOL v = 0;
        x->GetKeepFeatures(&v);
        flagA.value = v != 0;
        // Reset so that an unanswered second question gives false and not the answer to the first.
        v = 0;
        x->GetPropagateToTangentFaces(&v);
        flagB.value = v != 0;
    }
    return true;
}

bool modCvChamfer::WriteDefinition()
{
    IChamferFeatureData* d = definition;
    if (!d)
        return false;
    // The type is set before the equal-distance flag is asked for, so the flag read below is the
    // one the definition reports under the new type.
    d->SetType(chamferType.value);
    ComPtr<IChamferFeatureData2> x = ComPtr<IChamferFeatureData2>::Attach(Extension());
    VARIANT_BOOL hostEqual = 0;
    if (x)
        x->GetEqualDistance(&hostEqual);
    auto putEqual = [&] {
        // The flag is sent only when it differs from the host's. Comparing hostEqual with 0 first
        // turns it into a bool, since a true VARIANT_BOOL is -1.
        if (x && (hostEqual != 0) != equalDistances.value)
            x->SetEqualDistance(equalDistances.value ? 1 : 0);
    };
    switch (chamferType.value) {
    case 1:
        d->SetAngle(angle.value);
        d->SetDistance(0, distance[0].value);
        break;
    case 2:
        // The order is first distance, equal-distance flag, remaining distance; type 3 follows the
        // same order with its vertex distances.
        d->SetDistance(0, distance[0].value);
        putEqual();
        d->SetDistance(1, distance[1].value);
        break;
    case 3:
        d->SetVertexDistance(0, vertexDistance[0].value);
        putEqual();
        d->SetVertexDistance(1, vertexDistance[1].value);
        d->SetVertexDistance(2, vertexDistance[2].value);
        break;
    case 18: d->SetDistance(0, distance[0].value); break;
    case 19: d->SetVertexDistance(0, vertexDistance[0].value); break;
    default: break;
    }
    if (x) {
        x->SetKeepFeatures(flagA.value ? 1 : 0);
        x->SetPropagateToTangentFaces(flagB.value ? 1 : 0);
    }
    // Applied last, once both the definition and its extension have received their values.
    return ApplyDefinition();
}

double modCvChamfer::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvChamfer* o = ReaderAs<modCvChamfer>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    CompareMappedParamByText(list ? GetMessageText(8) : CString(), chamferType, o->chamferType, list, &T, &E,
                             &chamfer_reader::kTypeTexts);
    int length = 1;
    int angular = 3;
    // Each type fills different fields, so with unequal types only the type and the two general
    // flags below are compared.
    if (chamferType.value == o->chamferType.value) {
        switch (chamferType.value) {
        case 1:
            CompareParam(9, angle, o->angle, list, &T, &E, 0, &angular);
            CompareParam(10, distance[0], o->distance[0], list, &T, &E, 0, &length);
            break;
        case 2:
            CompareMappedParam(775, equalDistances, o->equalDistances, list, &T, &E, &chamfer_reader::kFlagTexts);
            CompareParam(10, distance[0], o->distance[0], list, &T, &E, 0, &length);
            CompareParam(11, distance[1], o->distance[1], list, &T, &E, 0, &length);
            break;
        case 3:
            CompareMappedParam(775, equalDistances, o->equalDistances, list, &T, &E, &chamfer_reader::kFlagTexts);
            CompareParam(10, vertexDistance[0], o->vertexDistance[0], list, &T, &E, 0, &length);
            CompareParam(11, vertexDistance[1], o->vertexDistance[1], list, &T, &E, 0, &length);
            CompareParam(12, vertexDistance[2], o->vertexDistance[2], list, &T, &E, 0, &length);
            break;
        default: break;
        }
    }
    CompareMappedParam(774, flagA, o->flagA, list, &T, &E, &chamfer_reader::kFlagTexts);
    CompareParam(88, flagB, o->flagB, list, &T, &E);
    return T > 0.0 ? E / T : 1.0;
}

double modCvChamfer::GetParamScore(modFeature* other)
{
    modCvChamfer* o = ReaderAs<modCvChamfer>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    // This side keeps its operator code when the type is normalised; the other side gets the
    // default one.
    chamfer_reader::ScoreValues(modParam<int>(chamfer_reader::NormalisedType(chamferType.value), chamferType.op),
                modParam<int>(chamfer_reader::NormalisedType(o->chamferType.value)), &T, &E);
    chamfer_reader::ScoreValues(angle, o->angle, &T, &E);
    chamfer_reader::ScoreValues(distance[0], o->distance[0], &T, &E);
    chamfer_reader::ScoreValues(equalDistances, o->equalDistances, &T, &E);
    // A one-distance chamfer holds no second distance of its own: on either side it is its
    // first one, so two equal one-distance chamfers score alike.
    modParam<double> ownDistance2 = distance[1];
    // ReadDefinition leaves the second distance of type 18 at 0.0. With a first distance of 3.0,
    // this makes it 3.0, to match a type 2 chamfer with two distances of 3.0.
    if (chamferType.value == 18)
        ownDistance2.value = distance[0].value;
    // The other side is treated as one-distance also when its equal-distance flag is on, so its
    // first distance stands for the second.
    const bool otherOneDistance = o->chamferType.value == 18 || o->equalDistances.value;
    chamfer_reader::ScoreValues(ownDistance2, otherOneDistance ? o->distance[0] : o->distance[1], &T, &E);
    chamfer_reader::ScoreValues(vertexDistance[0], o->vertexDistance[0], &T, &E);
    const bool otherOneVertexDistance = o->chamferType.value == 19 || o->equalDistances.value;
    // The same substitution for the second and third vertex distances: type 19 with a first value
    // of 1.5 is scored as 1.5 in both places.
    for (int i = 1; i < 3; ++i) {
        modParam<double> own = vertexDistance[i];
        if (chamferType.value == 19)
            own.value = vertexDistance[0].value;
        chamfer_reader::ScoreValues(own, otherOneVertexDistance ? o->vertexDistance[0] : o->vertexDistance[i], &T, &E);
    }
    chamfer_reader::ScoreValues(flagA, o->flagA, &T, &E);
    chamfer_reader::ScoreValues(flagB, o->flagB, &T, &E);
    return T > 0.0 ? E / T : 1.0;
}

double modCvChamfer::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvChamfer* o = ReaderAs<modCvChamfer>(other);
    if (!o)
        return 0.0;
    const int a = chamferType.value;
    const int b = o->chamferType.value;
    // Types 1 and 2 may be mixed, since both work on the entity lists, but type 3 pairs only with
    // itself. Any other pairing, including one with 18 or 19, has no references compared here and
    // gives 1.0.
    const bool vertexMode = a == 3 && b == 3;
    const bool itemsMode = (a == 1 || a == 2) && (b == 1 || b == 2);
    if (!vertexMode && !itemsMode)
        return 1.0;
    // Flip directions are compared only between two chamfers of type 1.
    const bool perEntityFlags = a == 1 && b == 1;
    ComPtr<IChamferFeatureData2> x1 = ComPtr<IChamferFeatureData2>::Attach(Extension());
    ComPtr<IChamferFeatureData2> x2 = ComPtr<IChamferFeatureData2>::Attach(o->Extension());
    // Entities can be reached only through the extension, so without it on both sides there is
    // nothing to compare.
    if (!x1 || !x2)
        return 1.0;
    VARIANT_BOOL granted1 = VARIANT_FALSE;
    VARIANT_BOOL granted2 = VARIANT_FALSE;
    ComPtr<IModelDoc2> doc1 = qmhost::Query<IModelDoc2>(owner->document);
    ComPtr<IModelDoc2> doc2 = qmhost::Query<IModelDoc2>(other->document);
    x1->AccessSelections(doc1.Get(), nullptr, &granted1);
    x2->AccessSelections(doc2.Get(), nullptr, &granted2);
    double result = 1.0;
    // Both accesses are needed. If one is refused, the result stays 1.0 and the granted side is
    // still released below.
    if (granted1 != 0 && granted2 != 0) {
        if (vertexMode) {
            double T = 0.0;
            double E = 0.0;
            ComPtr<IUnknown> v1;
            ComPtr<IUnknown> v2;
            x1->GetVertex(v1.Put());
            x2->GetVertex(v2.Put());
            ComPtr<IVertex> p1 = qmhost::Query<IVertex>(v1.Get());
            ComPtr<IVertex> p2 = qmhost::Query<IVertex>(v2.Get());
            // Each side has one vertex, compared by position; a selection that is not a vertex is
            // passed on as null.
            CompareVertexPositions(p1.Get(), p2.Get(), 201, list, &T, &E);
            result = T > 0.0 ? E / T : 1.0;
        } else {
            // Each of the three lists is worth one point, whatever number of entities it has. If
            // two lists match and the counts of the third differ, the score is 2 / 3.
            double T = 3.0;
            double E = 0.0;
            bool allCountsEqual = true;
            for (const chamfer_reader::EntityList* x : {&chamfer_reader::kListA, &chamfer_reader::kListB, &chamfer_reader::kListC}) {
                bool countsEqual = false;
                if (chamfer_reader::CompareEntityList(*x, x1.Get(), x2.Get(), perEntityFlags, list, &countsEqual))
                    E += 1.0;
                allCountsEqual = allCountsEqual && countsEqual;
            }
            // The fourth point is at stake only when all counts agree. Three matching lists with a
            // base result other than 1 then give 3 / 4, or 0.75.
            if (allCountsEqual) {
                T = 4.0;
                // The qualified name calls the base version directly; an unqualified call would
                // enter this method again without end.
                const double faces = modCvFeature::CompareReferences(other, list);
                if (faces > 1.0 - 1e-9 && faces < 1.0 + 1e-9)
                    E += 1.0;
            }
            result = E / T;
        }
    }
    // Every access opened here is closed again: the document counts open ones.
    if (granted1 != 0)
        x1->ReleaseSelectionAccess();
    if (granted2 != 0)
        x2->ReleaseSelectionAccess();
    return result;
}

void modCvChamfer::CopyValues(modFeature* other)
{
    modCvChamfer* o = ReaderAs<modCvChamfer>(other);
    if (!o)
        return;
    // Fields excluded by their operator code keep this reader's own value. Type, distances and
    // flags are copied one by one, so an exclusion can leave values from both features side by
    // side.
    CopyUnlessExcluded(chamferType, o->chamferType);
    CopyUnlessExcluded(angle, o->angle);
    for (int i = 0; i < 2; ++i)
        CopyUnlessExcluded(distance[i], o->distance[i]);
    for (int i = 0; i < 3; ++i)
        CopyUnlessExcluded(vertexDistance[i], o->vertexDistance[i]);
    CopyUnlessExcluded(equalDistances, o->equalDistances);
    CopyUnlessExcluded(flagA, o->flagA);
    CopyUnlessExcluded(flagB, o->flagB);
}
