/*
 * Reads a fillet's parameters from its host definition into values that carry compare operators,
 * writes them back, and scores the fillet against another one. Construction fetches the definition
 * and fills the values; the parameter comparison and the copying work on those values alone, while
 * writing and the reference comparison go to the host definitions again. The fillet type selects
 * what is read, written and compared, with separate branches for types 0, 2 and 3. Item, hold line
 * and face access is bracketed by AccessSelections and ReleaseSelectionAccess, which have to stay
 * paired. Scores are the equal share of what was compared, and 1.0 when nothing was.
 */
#include "featuremodel/modCvFillet.h"

#include <vector>

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityCompare.h"
#include "featuremodel/FeatureCompareHelpers.h"
#include "featuremodel/HostQueries.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "platform/host/IVertex.h"

using halvory::com::ComPtr;

namespace fillet_reader {

// Both tables are looked up once, at static initialisation, and CompareParams passes their
// addresses to the mapped comparisons.
const qmValueTextMap& kTypeTexts = qmsrvValueTable(12);
const qmValueTextMap& kOverflowTexts = qmsrvValueTable(4);

// Turns a score into yes or no. A score is a quotient of doubles, so 0.9999999995 still counts as
// full agreement while 0.999 does not; NaN fails both tests.
bool NearOne(double v)
{
    return v > 1.0 - 1e-9 && v < 1.0 + 1e-9;
}

// The index picks one of the definition's face sets: CompareReferences asks for set 0 on type 0,
// sets 1 and 2 on type 2, and sets 3 to 5 on type 3. A call that leaves n untouched counts as an
// empty set.
long FaceSetCount(IFilletFeatureData2* x, long index)
{
    long n = 0;
    x->GetFaceSetCount(index, &n);
    return long(qmhost::Count(n));
}

// Whether `single`, under the operator `op`, matches one of the radii.
bool AnyRadiusMatches(const QMFpArray<double>& radii, double single, int op)
{
    // The operator sits on the left operand, and only a result of 1 is a match. The first match
    // ends the search; an empty list matches nothing.
    for (double r : radii)
        if (modParam<double>::Compare(modParam<double>(single, op), modParam<double>(r)) == 1)
            return true;
    return false;
}

}  // namespace fillet_reader

modCvFillet::modCvFillet(modFeature* owner) : modCvDefinitionReader(owner)
{
    // This runs here and not in the base constructor because ReadDefinition is virtual and fills
    // members of this class, which do not exist yet while a base is being built. Without a host
    // feature nothing is read and the members keep their initial values.
    FetchAndRead();
}

// Each call asks the definition anew and hands out one reference that the caller must release; the
// callers here do so by attaching it to a ComPtr. Null means there is no definition or it lacks
// the extended interface.
IFilletFeatureData2* modCvFillet::Extension() const
{
    IFilletFeatureData2* extension = nullptr;
    if (definition)
        definition->QueryInterface(IID_OF(IFilletFeatureData2), reinterpret_cast<void**>(&extension));
    return extension;
}

// Fails only when there is no definition. Type and propagation are read for every fillet, the rest
// only for types 0 and 2, so a value that does not belong to the type keeps what it held before.
bool modCvFillet::ReadDefinition()
{
    IFilletFeatureData* d = definition;
    if (!d) {
        filletType.value = 0;
        radius.value = 10.0;
        itemCount.value = 0;
        overflowType.value = 0;
        multipleRadius.value = false;
        propagate.value = false;
        roundCorners.value = false;
        return false;
    }
    long type = 0;
    d->GetType(&type);
    filletType.value = int(type);
    VARIANT_BOOL flag = 0;
    d->GetPropagateToTangentFaces(&flag);
    propagate.value = flag != 0;
    // Attach takes over the reference without adding another. The pointer may be null, which is
    // why each use below is guarded.
    ComPtr<IFilletFeatureData2> x = ComPtr<IFilletFeatureData2>::Attach(Extension());
    if (type == 0) {
        long overflow = 0;
        d->GetOverflowType(&overflow);
        overflowType.value = int(overflow);
        // The flag is cleared before each getter so that a call which writes nothing reads as
        // false and not as the previous answer.
        flag = 0;
        d->GetRoundCorners(&flag);
        roundCorners.value = flag != 0;
        flag = 0;
        d->GetMultipleRadius(&flag);
        multipleRadius.value = flag != 0;
        // 10.0 stays as the radius when the host writes none, the same default as in the branch
        // without a definition.
        double r = 10.0;
        d->GetDefaultRadius(&r);
        radius.value = r;
        itemCount.value = 0;
        // A read replaces the radii of an earlier one.
        itemRadii.value.RemoveAll();
        if (multipleRadius.value) {
            long n = 0;
            d->GetFilletItemsCount(&n);
            itemCount.value = int(qmhost::Count(n));
            // The count is kept even when a flagged linked feature or a refused access prevents
            // reading the items, so itemRadii can be shorter than itemCount.
            if (itemCount.value > 0 && HasFlaggedLinkedFeature() == 0) {
                VARIANT_BOOL granted = VARIANT_FALSE;
                ComPtr<IModelDoc2> doc = qmhost::Query<IModelDoc2>(owner->document);
                d->AccessSelections(doc.Get(), nullptr, &granted);
                if (granted != 0) {
                    for (long i = 0; i < itemCount.value; ++i) {
                        ComPtr<IUnknown> item;
                        d->GetFilletItemAtIndex(i, item.Put());
                        // A missing item leaves no gap: with items 0, 1 and 2 and no item 1, the
                        // list has two entries and the second belongs to item 2. WriteDefinition
                        // therefore checks the list's size before writing by position.
                        if (!item)
                            continue;
                        // An item whose radius the host does not write is still recorded, as -1.0,
                        // so the entries after it keep their places.
                        double own = -1.0;
                        d->GetRadius(item.Get(), &own);
                        itemRadii.value.Add(own);
                    }
                    d->ReleaseSelectionAccess();
                }
            }
        }
        if (x) {
            flag = 0;
            x->GetKeepFeatures(&flag);
            keepFeatures.value = flag != 0;
        }
    } else if (type == 2) {
        double r = 10.0;
        d->GetDefaultRadius(&r);
        radius.value = r;
        if (x) {
            VARIANT_BOOL granted = VARIANT_FALSE;
            ComPtr<IModelDoc2> doc = qmhost::Query<IModelDoc2>(owner->document);
            x->AccessSelections(doc.Get(), nullptr, &granted);
            flag = 0;
            x->GetCurvatureContinuous(&flag);
            curvatureContinuous.value = flag != 0;
            flag = 0;
            x->GetConstantWidth(&flag);
            constantWidth.value = flag != 0;
            // This count also decides later whether the radius matters: WriteDefinition and
            // CompareParams leave the radius of a type 2 fillet alone once it has hold lines.
            long n = 0;
            x->GetHoldLineCount(&n);
            holdLineCount.value = long(qmhost::Count(n));
            x->ReleaseSelectionAccess();
        }
    }
    return true;
}

// The setters change only the held definition; the host feature changes when ApplyDefinition hands
// it over at the end. Without a definition, or with a flagged linked feature, it returns false
// before touching anything.
bool modCvFillet::WriteDefinition()
{
    IFilletFeatureData* d = definition;
    if (!d || HasFlaggedLinkedFeature() != 0)
        return false;
    // Only what was read goes back: the overflow type of a constant-radius fillet, the radius of
    // it and of a face fillet. A variable fillet or a full round written with the reader's
    // initial values would lose its own (the host refuses a radius of 0).
    if (holdLineCount.value == 0) {
        // For example, type 2 without hold lines gets its radius but no overflow type, type 2 with
        // one hold line gets neither, and type 3 gets neither.
        if (filletType.value == 0)
            d->SetOverflowType(overflowType.value);
        if (filletType.value == 0 || filletType.value == 2)
            d->SetDefaultRadius(radius.value);
    }
    ComPtr<IModelDoc2> doc = qmhost::Query<IModelDoc2>(owner->document);
    if (multipleRadius.value) {
        long n = 0;
        d->GetFilletItemsCount(&n);
        // Radii go back by position, so the definition's present item count must equal the list's
        // size. With 3 items and 2 recorded radii none is written, since a radius could land on
        // the wrong item.
        if (n > 0 && n == itemRadii.value.GetSize()) {
            VARIANT_BOOL granted = VARIANT_FALSE;
            d->AccessSelections(doc.Get(), nullptr, &granted);
            // A refused access skips the item radii only; the flags below are still written.
            if (granted != 0) {
                for (long i = 0; i < n; ++i) {
                    ComPtr<IUnknown> item;
                    d->GetFilletItemAtIndex(i, item.Put());
                    if (item)
                        d->SetRadius(item.Get(), itemRadii.value[int(i)]);
                }
                // The document counts open accesses: this one is closed as the read closes its.
                d->ReleaseSelectionAccess();
            }
        }
    }
    d->SetMultipleRadius(multipleRadius.value ? 1 : 0);
    d->SetPropagateToTangentFaces(propagate.value ? 1 : 0);
    d->SetRoundCorners(roundCorners.value ? 1 : 0);
    if (ComPtr<IFilletFeatureData2> x = ComPtr<IFilletFeatureData2>::Attach(Extension())) {
        x->SetKeepFeatures(keepFeatures.value ? 1 : 0);
        x->SetCurvatureContinuous(curvatureContinuous.value ? 1 : 0);
        VARIANT_BOOL granted = VARIANT_FALSE;
        x->AccessSelections(doc.Get(), nullptr, &granted);
        // Unlike the two flags before it, the constant width is set only while selection access is
        // open, and is left as it was when access is refused.
        if (granted != 0) {
            x->SetConstantWidth(constantWidth.value ? 1 : 0);
            x->ReleaseSelectionAccess();
        }
    }
    // This has to come last: after a refusal the held definition has been released and fetched
    // again, so `d` must not be used any more.
    return ApplyDefinition();
}

// Compares the radii pair by pair up to the shorter length and adds the result to the caller's
// sums. With any operator but equality on the first list it returns false and leaves the sums
// alone.
bool modCvFillet::CompareRadiusLists(const modParam<QMFpArray<double>>& a, const modParam<QMFpArray<double>>& b,
                                     qmCompareInfoList* list, double* total, double* equal, int* kind)
{
    if (a.op != modParamOpEqual)
        return false;
    const int na = a.value.GetSize();
    const int nb = b.value.GetSize();
    const int m = na < nb ? na : nb;
    const CString name = list ? GetMessageText(54) : CString();
    // Local sums are needed because the total is not the number of pairs: it is all radii of both
    // lists less the equal pairs. For lists of 3 and 2 with e at 2.0 it is 5 - 2 = 3, so the
    // unpaired radius lowers the score to 2/3.
    double t = 0.0;
    double e = 0.0;
    for (int i = 0; i < m; ++i) {
        CString itemName;
        if (list)
            itemName = name + FormatTextInt(" [%d]", i + 1);
        CompareParamValues(itemName, modParam<double>(a.value[i]), modParam<double>(b.value[i]), list, &t, &e,
                           CString(), kind);
    }
    *equal += e;
    *total += double(na + nb) - e;
    return true;
}

// T gathers what was compared and E what was equal. A feature whose reader is no fillet reader
// scores 0.0 at once.
double modCvFillet::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvFillet* o = ReaderAs<modCvFillet>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    CompareMappedParamByText(list ? GetMessageText(421) : CString(), filletType, o->filletType, list, &T, &E,
                             &fillet_reader::kTypeTexts);
    CompareParam(51, propagate, o->propagate, list, &T, &E);
    const bool bothType0 = filletType.value == 0 && o->filletType.value == 0;
    if (bothType0) {
        CompareParam(50, multipleRadius, o->multipleRadius, list, &T, &E);
        CompareParam(774, keepFeatures, o->keepFeatures, list, &T, &E);
        CompareParam(52, roundCorners, o->roundCorners, list, &T, &E);
        CompareMappedParam(49, overflowType, o->overflowType, list, &T, &E, &fillet_reader::kOverflowTexts);
    }
    int length = 1;
    if (itemCount.op == modParamOpNone) {
        // No count wanted: the radius is looked for among the other's radii instead.
        const bool ownItems = itemRadii.value.GetSize() > 0;
        const bool otherItems = o->itemRadii.value.GetSize() > 0;
        // Stays true unless neither side has item radii and the other's type rules out a radius
        // comparison; then T is not raised and the radius cannot lower the score. With own radii 2
        // and 5 and a single radius of 5 on the other side, equality finds a match and both sums
        // grow by 1.
        bool counted = true;
        bool matched = false;
        if (ownItems && otherItems)
            matched = false;  // per-item radii on both sides are not matched one by one here
        else if (ownItems)
            matched = fillet_reader::AnyRadiusMatches(itemRadii.value, o->radius.value, radius.op);
        else if (otherItems)
            matched = fillet_reader::AnyRadiusMatches(o->itemRadii.value, radius.value, radius.op);
        else if (o->filletType.value == 0 || (o->filletType.value == 2 && filletType.value == -1))
            matched = modParam<double>::Compare(radius, o->radius) == 1;
        else
            counted = false;
        if (counted) {
            T += 1.0;
            E += matched ? 1.0 : 0.0;
        }
        CompareMappedParam(49, overflowType, o->overflowType, list, &T, &E, &fillet_reader::kOverflowTexts);
    } else if (bothType0) {
        // When only one side has multiple radii neither branch runs: a list and a single radius
        // are not comparable here, and the difference was already passed to the comparison of
        // multipleRadius above.
        if (!multipleRadius.value && !o->multipleRadius.value)
            CompareParam(54, radius, o->radius, list, &T, &E, 0, &length);
        else if (multipleRadius.value && o->multipleRadius.value)
            CompareRadiusLists(itemRadii, o->itemRadii, list, &T, &E, &length);
    }
    if (filletType.value == 2 && o->filletType.value == 2) {
        if (holdLineCount.value == 0 && o->holdLineCount.value == 0)
            CompareParam(54, radius, o->radius, list, &T, &E, 0, &length);
        CompareParam(1115, curvatureContinuous, o->curvatureContinuous, list, &T, &E);
        CompareParam(1155, constantWidth, o->constantWidth, list, &T, &E);
    }
    return T > 0.0 ? E / T : 1.0;
}

double modCvFillet::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvFillet* o = ReaderAs<modCvFillet>(other);
    if (!o)
        return 0.0;
    // Fillets of different types have no common entities to compare, so they score 1.0 here; the
    // type itself is compared in CompareParams.
    if (HasFlaggedLinkedFeature() != 0 || o->HasFlaggedLinkedFeature() != 0 || filletType.value != o->filletType.value)
        return 1.0;
    ComPtr<IFilletFeatureData2> x1 = ComPtr<IFilletFeatureData2>::Attach(Extension());
    ComPtr<IFilletFeatureData2> x2 = ComPtr<IFilletFeatureData2>::Attach(o->Extension());
    double T = 0.0;
    double E = 0.0;
    // This return comes before any access is opened, so there is nothing to close.
    if (!x1 || !x2)
        return 1.0;
    VARIANT_BOOL granted1 = VARIANT_FALSE;
    VARIANT_BOOL granted2 = VARIANT_FALSE;
    ComPtr<IModelDoc2> doc1 = qmhost::Query<IModelDoc2>(owner->document);
    ComPtr<IModelDoc2> doc2 = qmhost::Query<IModelDoc2>(other->document);
    x1->AccessSelections(doc1.Get(), nullptr, &granted1);
    x2->AccessSelections(doc2.Get(), nullptr, &granted2);
    // One more comparison: the faces the two fillets made, through their recorded copies.
    auto compareFaces = [&] {
        T += 1.0;
        // The qualified name calls the base version directly. An unqualified call would dispatch
        // back to this override and recurse without end.
        if (fillet_reader::NearOne(modCvFeature::CompareReferences(other, list)))
            E += 1.0;
    };
    // Both accesses are needed. If only one is granted nothing is compared and the result is 1.0,
    // yet that one is still closed below; a return from inside these branches would skip the
    // closing.
    if (granted1 != 0 && granted2 != 0) {
        const int type = filletType.value;
        if (type == 0) {
            // The four slots are edges, faces, face set 0 and features, and the message numbers
            // below follow the same order.
            long a[4] = {0, 0, 0, 0};
            long b[4] = {0, 0, 0, 0};
            x1->GetEdgeCount(&a[0]);
            x2->GetEdgeCount(&b[0]);
            x1->GetFaceCount(&a[1]);
            x2->GetFaceCount(&b[1]);
            a[2] = fillet_reader::FaceSetCount(x1.Get(), 0);
            b[2] = fillet_reader::FaceSetCount(x2.Get(), 0);
            x1->GetFeatureCount(&a[3]);
            x2->GetFeatureCount(&b[3]);
            const int messages[4] = {48, 782, 783, 1100};
            bool allEqual = true;
            for (int i = 0; i < 4; ++i) {
                a[i] = long(qmhost::Count(a[i]));
                b[i] = long(qmhost::Count(b[i]));
                CompareParam(messages[i], modParam<long>(a[i]), modParam<long>(b[i]), list, &T, &E);
                allEqual = allEqual && a[i] == b[i];
            }
            if (a[3] > 0 && b[3] > 0) {
                VARIANT_BOOL w1 = 0;
                VARIANT_BOOL w2 = 0;
                x1->GetFeaturesWhole(&w1);
                x2->GetFeaturesWhole(&w2);
                CompareParam(1212, modParam<bool>(w1 != 0), modParam<bool>(w2 != 0), list, &T, &E);
            }
            // The made faces are compared only when all four counts agree. The flag about whole
            // features does not take part in that decision.
            if (allEqual)
                compareFaces();
        } else if (type == 2) {
            const long s1[2] = {fillet_reader::FaceSetCount(x1.Get(), 1), fillet_reader::FaceSetCount(x1.Get(), 2)};
            const long s2[2] = {fillet_reader::FaceSetCount(x2.Get(), 1), fillet_reader::FaceSetCount(x2.Get(), 2)};
            // Both face sets use message 783; the last argument, 1122 or 1123, tells them apart.
            CompareParam(783, modParam<long>(s1[0]), modParam<long>(s2[0]), list, &T, &E, 1122);
            CompareParam(783, modParam<long>(s1[1]), modParam<long>(s2[1]), list, &T, &E, 1123);
            CompareParam(1118, holdLineCount, o->holdLineCount, list, &T, &E);
            const long n = holdLineCount.value;
            if (n > 0 && n == o->holdLineCount.value) {
                std::vector<ComPtr<IUnknown>> e1;
                std::vector<ComPtr<IUnknown>> e2;
                qmhost::TakeObjects<IUnknown>(n, e1, [&](long k, IUnknown** out) { x1->GetHoldLines(k, out); });
                qmhost::TakeObjects<IUnknown>(n, e2, [&](long k, IUnknown** out) { x2->GetHoldLines(k, out); });
                // Hold lines are paired by position, so the same edges in another order count as
                // different. Each position adds to T even when an entry is missing or is no edge:
                // with n at 2 and only one entry taken on a side, the second can add nothing to E.
                for (long i = 0; i < n; ++i) {
                    T += 1.0;
                    ComPtr<IEdge> a = size_t(i) < e1.size() ? qmhost::Query<IEdge>(e1[size_t(i)].Get(), halvory::host::kHostEdgeId) : ComPtr<IEdge>();
                    ComPtr<IEdge> b = size_t(i) < e2.size() ? qmhost::Query<IEdge>(e2[size_t(i)].Get(), halvory::host::kHostEdgeId) : ComPtr<IEdge>();
                    if (a && b && IsSameEdgeCurve(a.Get(), b.Get())) {
                        E += 1.0;
                    } else if (list) {
                        CString name;
                        name.Format("%s<%d>", GetMessageText(1117).GetString(), int(i + 1));
                        qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), name, GetMessageText(247), 0);
                    }
                }
            }
            VARIANT_BOOL w1 = 0;
            VARIANT_BOOL w2 = 0;
            // The width is asked from the host again, while the operator comes from the stored
            // value.
            x1->GetConstantWidth(&w1);
            x2->GetConstantWidth(&w2);
            CompareParam(1155, modParam<bool>(w1 != 0, constantWidth.op), modParam<bool>(w2 != 0), list, &T, &E);
            ComPtr<IUnknown> p1;
            ComPtr<IUnknown> p2;
            x1->GetHelpPoint(p1.Put());
            x2->GetHelpPoint(p2.Put());
            ComPtr<IVertex> v1 = qmhost::Query<IVertex>(p1.Get(), halvory::host::kHostVertexId);
            ComPtr<IVertex> v2 = qmhost::Query<IVertex>(p2.Get(), halvory::host::kHostVertexId);
            // Help points that are both vertices are compared by position. A vertex on one side
            // only is a difference, and none on either side adds nothing to the sums.
            if (v1 && v2)
                CompareVertexPositions(v1.Get(), v2.Get(), 1116, list, &T, &E);
            else if (v1 || v2)
                CompareParam(1116, modParam<bool>(bool(v1)), modParam<bool>(bool(v2)), list, &T, &E);
            if (s1[0] == s2[0] && s1[1] == s2[1])
                compareFaces();
        } else if (type == 3) {
            // The order pairs each number with its face set: 3 with 1119, 4 with 1121 and 5 with
            // 1120.
            const int qualifiers[3] = {1119, 1121, 1120};
            bool allEqual = true;
            for (int i = 0; i < 3; ++i) {
                const long a = fillet_reader::FaceSetCount(x1.Get(), 3 + i);
                const long b = fillet_reader::FaceSetCount(x2.Get(), 3 + i);
                CompareParam(783, modParam<long>(a), modParam<long>(b), list, &T, &E, qualifiers[i]);
                allEqual = allEqual && a == b;
            }
            if (allEqual)
                compareFaces();
        }
    }
    // Every access opened here is closed again: the document counts open ones.
    if (granted1 != 0)
        x1->ReleaseSelectionAccess();
    if (granted2 != 0)
        x2->ReleaseSelectionAccess();
    return T != 0.0 ? E / T : 1.0;
}

// Changes only the stored values; the host sees them when WriteDefinition runs. The fillet type
// and the hold line count are not copied, so this fillet stays of its own kind.
void modCvFillet::CopyValues(modFeature* other)
{
    modCvFillet* o = ReaderAs<modCvFillet>(other);
    if (!o)
        return;
    CopyUnlessExcluded(itemCount, o->itemCount);
    CopyUnlessExcluded(overflowType, o->overflowType);
    CopyUnlessExcluded(radius, o->radius);
    // A list that is not set is not copied, like every other value.
    if (o->itemRadii.op != modParamOpExcluded) {
        // An empty list takes over all the other's radii. Otherwise only the shared positions are
        // overwritten and the length stays, so it can still match this fillet's own items: 1, 2, 3
        // with 5, 6 copied in becomes 5, 6, 3.
        if (itemRadii.value.GetSize() == 0) {
            for (double r : o->itemRadii.value)
                itemRadii.value.Add(r);
        } else {
            const int n = itemRadii.value.GetSize() < o->itemRadii.value.GetSize() ? itemRadii.value.GetSize()
                                                                                   : o->itemRadii.value.GetSize();
            for (int i = 0; i < n; ++i)
                itemRadii.value[i] = o->itemRadii.value[i];
        }
    }
    CopyUnlessExcluded(multipleRadius, o->multipleRadius);
    CopyUnlessExcluded(propagate, o->propagate);
    CopyUnlessExcluded(roundCorners, o->roundCorners);
    CopyUnlessExcluded(keepFeatures, o->keepFeatures);
    CopyUnlessExcluded(curvatureContinuous, o->curvatureContinuous);
    CopyUnlessExcluded(constantWidth, o->constantWidth);
}
