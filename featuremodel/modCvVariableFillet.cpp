/*
 * Reads a variable fillet's options, counts and radii from the host definition, writes options and
 * radii back, copies them from another reader and scores two fillets by value. Options and counts
 * are read directly, while radii are read and set between AccessSelections and
 * ReleaseSelectionAccess. Each fillet item can give a first and a second radius, kept in two
 * parallel lists that the writer and the unordered match use by index. The lists own their
 * entries, so every reload and the destructor free them.
 */
#include "featuremodel/modCvVariableFillet.h"

#include "featuremodel/CompareParam.h"
#include "featuremodel/FeatureCompareHelpers.h"
#include "featuremodel/HostQueries.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISolidFeatureDefinitions.h"

using halvory::com::ComPtr;

namespace variable_fillet_reader {

const qmValueTextMap& kOverflowTexts = qmsrvValueTable(4);
const qmValueTextMap& kTransitionTexts = qmsrvValueTable(5);

void DeleteEntries(QMFpArray<modParam<double>*>& entries)
{
    for (modParam<double>* p : entries)
        delete p;
    entries.RemoveAll();
}

// An empty list takes a copy of every source entry; otherwise the set source entries overwrite
// the positions both lists have.
void CopyList(QMFpArray<modParam<double>*>& to, const QMFpArray<modParam<double>*>& from)
{
    // Entries copied into an empty list keep their comparison operator, even an excluded one. A
    // filled list never changes length: with 2 entries here and 3 in the source, the first two may
    // be overwritten and the third is ignored.
    if (to.GetSize() == 0) {
        for (const modParam<double>* p : from)
            if (p && to.Add(new modParam<double>(*p)) < 0)
                return;
        return;
    }
    const int n = to.GetSize() < from.GetSize() ? to.GetSize() : from.GetSize();
    for (int i = 0; i < n; ++i)
        if (to[i] && from[i] && from[i]->op != modParamOpExcluded)
            *to[i] = *from[i];
}

void Append(QMFpArray<modParam<double>*>& to, double value)
{
    // The list owns the entry once it is added; if the add is refused, nobody else holds it and it
    // is deleted here.
    auto* p = new modParam<double>(value, modParamOpEqual);
    if (to.Add(p) < 0)
        delete p;
}

}  // namespace variable_fillet_reader

modCvVariableFillet::modCvVariableFillet(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

modCvVariableFillet::~modCvVariableFillet()
{
    ClearLists();
}

void modCvVariableFillet::ClearLists()
{
    variable_fillet_reader::DeleteEntries(firstRadii);
    variable_fillet_reader::DeleteEntries(secondRadii);
    variable_fillet_reader::DeleteEntries(controlRadii);
}

bool modCvVariableFillet::ReadDefinition()
{
    IVariableFilletFeatureData* d = definition;
    // A read replaces the entries of an earlier one.
    ClearLists();
    if (!d) {
        itemCount.value = 0;
        overflowType.value = 0;
        transitionType.value = 0;
        propagate.value = false;
        return false;
    }
    long overflow = 0;
    long transition = 0;
    long controls = 0;
    VARIANT_BOOL flag = 0;
    long items = 0;
    d->GetOverflowType(&overflow);
    d->GetTransitionType(&transition);
    d->GetControlPointCount(&controls);
    d->GetPropagateToTangentFaces(&flag);
    d->GetFilletItemsCount(&items);
    overflowType.value = int(overflow);
    transitionType.value = int(transition);
    controlPointCount.value = controls;
    propagate.value = flag != 0;
    itemCount.value = int(items);
    // The options and counts are already stored, so this still counts as a successful read. The
    // radius lists just stay empty, as they do when access is refused below; a true result
    // therefore does not promise any radii.
    if (itemCount.value < 1 || HasFlaggedLinkedFeature() != 0)
        return true;
    VARIANT_BOOL granted = VARIANT_FALSE;
    ComPtr<IModelDoc2> doc = qmhost::Query<IModelDoc2>(owner->document);
    d->AccessSelections(doc.Get(), nullptr, &granted);
    if (granted == 0)
        return true;
    for (long i = 0; i < itemCount.value; ++i) {
        ComPtr<IUnknown> first;
        ComPtr<IUnknown> second;
        // An item that cannot be fetched adds no entry, and one with a single end adds to one list
        // only. The lists can thus be shorter than itemCount, and WriteDefinition checks their
        // sizes before it trusts an index.
        if (FAILED(d->GetFilletItemAtIndex(i, first.Put(), second.Put())))
            continue;
        if (first) {
            double r = 0.0;
            d->GetRadius(first.Get(), &r);
            variable_fillet_reader::Append(firstRadii, r);
        }
        if (second) {
            double r = 0.0;
            d->GetRadius(second.Get(), &r);
            variable_fillet_reader::Append(secondRadii, r);
        }
    }
    // The host's count is checked before it drives the loop; one that is not readable gives no
    // control radii at all.
    const long n = qmhost::Readable(qmhost::Count(controls)) ? long(qmhost::Count(controls)) : 0;
    for (long i = 0; i < n; ++i) {
        double place = 0.0;
        double r = 0.0;
        ComPtr<IUnknown> edge;
        // Only the radius is kept; the place and the edge are fetched because the call returns all
        // three.
        d->GetControlPoint(i, &place, edge.Put(), &r);
        variable_fillet_reader::Append(controlRadii, r);
    }
    // Reached only after access was granted. A new early return between the grant and this line
    // would leave the access open.
    d->ReleaseSelectionAccess();
    return true;
}

bool modCvVariableFillet::WriteDefinition()
{
    IVariableFilletFeatureData* d = definition;
    // A fillet with a flagged linked feature is refused outright, before any setter has touched
    // the definition.
    if (!d || HasFlaggedLinkedFeature() != 0)
        return false;
    d->SetOverflowType(overflowType.value);
    d->SetTransitionType(transitionType.value);
    long n = 0;
    d->GetFilletItemsCount(&n);
    // The host is asked for its count again, since CopyValues may have changed itemCount. Radii
    // are written only when both lists have one entry per item: with 3 items and lists of 3 and 2,
    // index i might name different items, so all radii are left alone while the options are still
    // written.
    if (n > 0 && n == firstRadii.GetSize() && n == secondRadii.GetSize()) {
        VARIANT_BOOL granted = VARIANT_FALSE;
        ComPtr<IModelDoc2> doc = qmhost::Query<IModelDoc2>(owner->document);
        d->AccessSelections(doc.Get(), nullptr, &granted);
        if (granted != 0) {
            for (long i = 0; i < n; ++i) {
                ComPtr<IUnknown> first;
                ComPtr<IUnknown> second;
                if (FAILED(d->GetFilletItemAtIndex(i, first.Put(), second.Put())))
                    continue;
                if (first && firstRadii[int(i)])
                    d->SetRadius(first.Get(), firstRadii[int(i)]->value);
                if (second && secondRadii[int(i)])
                    d->SetRadius(second.Get(), secondRadii[int(i)]->value);
            }
            // The document counts open accesses: this one is closed as the read closes its.
            d->ReleaseSelectionAccess();
        }
    }
    d->SetPropagateToTangentFaces(propagate.value ? 1 : 0);
    // Comes after every setter and after the access is closed, and its answer is the result of the
    // whole write.
    return ApplyDefinition();
}

double modCvVariableFillet::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvVariableFillet* o = ReaderAs<modCvVariableFillet>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    CompareParam(86, itemCount, o->itemCount, list, &T, &E);
    CompareMappedParamByText(list ? GetMessageText(87) : CString(), overflowType, o->overflowType, list, &T, &E,
                             &variable_fillet_reader::kOverflowTexts);
    CompareMappedParamByText(list ? GetMessageText(204) : CString(), transitionType, o->transitionType, list, &T, &E,
                             &variable_fillet_reader::kTransitionTexts);
    CompareParam(88, propagate, o->propagate, list, &T, &E);
    CompareParam(1124, controlPointCount, o->controlPointCount, list, &T, &E);
    // The operator on this reader's own item count picks the mode: with one set, the radius lists
    // are compared as lists; with none, a single matching item is enough.
    if (itemCount.op != modParamOpNone) {
        int length = 1;
        CompareParam(90, firstRadii, o->firstRadii, list, &T, &E, &length);
        CompareParam(91, secondRadii, o->secondRadii, list, &T, &E, &length);
    } else if (itemCount.value > 0 && o->firstRadii.GetSize() > 0 && o->secondRadii.GetSize() > 0) {
        // No count wanted: one match of an item's two radii among the other's items, whichever
        // end of its edge each radius sits at: the larger against the larger, the smaller
        // against the smaller.
        T += 1.0;
        bool matched = false;
        // Lists of unequal length cannot be paired by index, so the point already added to T stays
        // unearned and counts as a miss.
        if (firstRadii.GetSize() == secondRadii.GetSize() && o->firstRadii.GetSize() == o->secondRadii.GetSize()) {
            for (int i = 0; i < firstRadii.GetSize() && !matched; ++i) {
                const modParam<double>* a1 = firstRadii[i];
                const modParam<double>* a2 = secondRadii[i];
                if (!a1 || !a2)
                    continue;
                for (int j = 0; j < o->firstRadii.GetSize() && !matched; ++j) {
                    const modParam<double>* b1 = o->firstRadii[j];
                    const modParam<double>* b2 = o->secondRadii[j];
                    if (!b1 || !b2)
                        continue;
                    // Two equal-comparisons pair by size, whichever end each radius is at; other
                    // comparisons (a find's criteria) keep the first for the larger radius.
                    const bool bothEqual = a1->op == modParamOpEqual && a2->op == modParamOpEqual;
                    // Radii 2 and 5 here against 5 and 2 there: the swap makes the own pair 5 and
                    // 2, the other side is sorted to 5 and 2, and both match. The operators stay
                    // in place, which is harmless because a swap happens only when both are
                    // equal-comparisons.
                    const bool swapA = bothEqual && a1->value < a2->value;
                    const modParam<double> ownLarger(swapA ? a2->value : a1->value, a1->op);
                    const modParam<double> ownSmaller(swapA ? a1->value : a2->value, a2->op);
                    const double larger = b1->value < b2->value ? b2->value : b1->value;
                    const double smaller = b1->value < b2->value ? b1->value : b2->value;
                    // Both radii must match within the same item; a larger radius from one item
                    // and a smaller from another do not add up to a match.
                    matched = modParam<double>::Compare(ownLarger, modParam<double>(larger)) == 1 &&
                              modParam<double>::Compare(ownSmaller, modParam<double>(smaller)) == 1;
                }
            }
        }
        if (matched)
            E += 1.0;
    }
    // When nothing was counted the answer is 0, not 1, so an empty comparison does not pass as
    // equal.
    return T > 0.0 ? E / T : 0.0;
}

void modCvVariableFillet::CopyValues(modFeature* other)
{
    modCvVariableFillet* o = ReaderAs<modCvVariableFillet>(other);
    if (!o)
        return;
    CopyUnlessExcluded(itemCount, o->itemCount);
    CopyUnlessExcluded(overflowType, o->overflowType);
    CopyUnlessExcluded(transitionType, o->transitionType);
    // When this reader already has radii, its list lengths stay as read, which keeps the size
    // check in WriteDefinition valid. The control point radii are neither copied here nor written
    // there.
    variable_fillet_reader::CopyList(firstRadii, o->firstRadii);
    variable_fillet_reader::CopyList(secondRadii, o->secondRadii);
    CopyUnlessExcluded(propagate, o->propagate);
}
