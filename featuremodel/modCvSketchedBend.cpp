/*
 * Reads, compares and writes back two kinds of sheet metal bend through their host definitions. In
 * both classes ReadDefinition copies the definition into parameters, CompareParams scores those
 * parameters, and CompareReferences asks the definitions for live entities, which it does only
 * while selection access is granted on both sides. WriteDefinition pushes the parameters into the
 * definition and applies it last. The lofted bend also remembers its chord tolerance in two forms,
 * as given and as shown, so that a write can tell an edited number from an untouched one.
 */
#include "featuremodel/modCvSketchedBend.h"

#include <cwchar>

#include "controls/qmCvLengthUnit.h"
#include "featuremodel/modEntityRef.h"
#include "featuremodel/qmsrvServices.h"

using halvory::com::ComPtr;
using BendData = ISketchedBendFeatureData;
using LoftData = ILoftedBendFeatureData;

namespace sketched_bend_reader {

// Bound once during static initialisation and used through the reference afterwards, so the table
// must live as long as comparisons can run.
const qmValueTextMap& kPositionTexts = qmsrvValueTable(19);

}  // namespace sketched_bend_reader

modCvSketchedBend::modCvSketchedBend(modFeature* owner) : modCvSheetMetalReader(owner)
{
    FetchAndRead();
}

bool modCvSketchedBend::ReadDefinition()
{
    // Without a definition the fields go back to their defaults, so a repeated read that fails
    // does not leave the values of an earlier one.
    if (!definition) {
        position.value = 4;
        reversed.value = false;
        angle.value = 0.0;
        defaultRadius.value = true;
        radius.value = 0.0;
        return false;
    }
    // The sub-features gathered here are what CompareSubFeatures works on later in CompareParams.
    CollectSubFeatures("OneBend");
    Read(&BendData::GetPosition, position);
    ReadFlag(&BendData::GetReverseDirection, reversed);
    Read(&BendData::GetAngle, angle);
    ReadFlag(&BendData::GetUseDefaultRadius, defaultRadius);
    Read(&BendData::GetBendRadius, radius);
    ReadOwnAllowance();
    return true;
}

bool modCvSketchedBend::WriteDefinition()
{
    BendData* d = definition;
    if (!d)
        return false;
    d->SetPosition(position.value);
    WriteFlag(&BendData::SetReverseDirection, reversed);
    d->SetAngle(angle.value);
    WriteFlag(&BendData::SetUseDefaultRadius, defaultRadius);
    // The default-radius switch is set first and the own radius follows only when the switch is
    // off; otherwise the definition keeps the radius it has.
    if (!defaultRadius.value)
        d->SetBendRadius(radius.value);
    WriteOwnAllowance();
    return ApplyDefinition();
}

double modCvSketchedBend::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvSketchedBend* o = ReaderAs<modCvSketchedBend>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    int lengthKind = 1;
    int angleKind = 3;
    // Positions are compared as values, with the table supplying the texts that go with them.
    CompareMappedParam(801, position, o->position, list, &T, &E, &sketched_bend_reader::kPositionTexts);
    CompareParam(806, reversed, o->reversed, list, &T, &E);
    CompareParam(807, angle, o->angle, list, &T, &E, 0, &angleKind);
    CompareParam(808, defaultRadius, o->defaultRadius, list, &T, &E);
    // The own radius is written only while the default radius is off, so it is compared only
    // then: a bend on the default radius holds a stale or initial value.
    if (!defaultRadius.value && !o->defaultRadius.value)
        CompareParam(809, radius, o->radius, list, &T, &E, 0, &lengthKind);
    CompareOwnAllowances(o, list, &T, &E);
    CompareSubFeatures(o, 897, 898, list, &T, &E);
    return SheetMetalScore(T, E);
}

// Settles the simple cases before touching the host: no reader on the other feature gives 0.0, a
// flagged linked feature on either side gives 1.0. Otherwise the fixed entity and its point are
// compared under selection access, and the profile sketches after that access has ended.
double modCvSketchedBend::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    // The untyped reader is fetched first because the linked-feature test applies to a reader of
    // whatever kind; the cast to a sketched bend comes after it.
    modCvFeature* any = ReaderOf(other);
    if (!any)
        return 0.0;
    if (HasFlaggedLinkedFeature() != 0 || any->HasFlaggedLinkedFeature() != 0)
        return 1.0;
    modCvSketchedBend* o = ReaderAs<modCvSketchedBend>(other);
    double T = 0.0;
    double E = 0.0;
    if (!o || !definition || !o->definition)
        return SheetMetalScore(T, E);
    const bool granted1 = GrantSheetMetalAccess(definition, owner);
    const bool granted2 = GrantSheetMetalAccess(o->definition, o->owner);
    if (granted1 && granted2) {
        IUnknown* e1 = nullptr;
        IUnknown* e2 = nullptr;
        double p1[3] = {0.0, 0.0, 0.0};
        double p2[3] = {0.0, 0.0, 0.0};
        definition->GetFixedEntity(&e1, &p1[0], &p1[1], &p1[2]);
        o->definition->GetFixedEntity(&e2, &p2[0], &p2[1], &p2[2]);
        // Attach takes over the references that GetFixedEntity returned without adding any. The
        // holders are declared before the entity wrappers below, so the entities outlive them.
        ComPtr<IUnknown> held1 = ComPtr<IUnknown>::Attach(e1);
        ComPtr<IUnknown> held2 = ComPtr<IUnknown>::Attach(e2);
        // When either side gives no entity, only the entity comparison is left out; the point is
        // still compared.
        if (e1 && e2) {
            modEntityRef a(e1);
            modEntityRef b(e2);
            CompareEntityRefs(a, b, 810, list, &T, &E);
        }
        int lengthKind = 1;
        // The three coordinates use consecutive message numbers: i = 0, 1, 2 gives 812, 813, 814.
        for (int i = 0; i < 3; ++i)
            CompareParam(812 + i, modParam<double>(p1[i]), modParam<double>(p2[i]), list, &T, &E, 0, &lengthKind);
    }
    // Access is ended per side: if the first was granted and the second refused, only the first is
    // released.
    if (granted1)
        definition->ReleaseSelectionAccess();
    if (granted2)
        o->definition->ReleaseSelectionAccess();
    IFeature* mine = HostFeature();
    ISketch* s1 = mine ? FindProfileSketch(mine) : nullptr;
    ISketch* s2 = other->hostFeature ? FindProfileSketch(other->hostFeature) : nullptr;
    if (s1 && s2)
        CompareParam(815, modParam<ISketch*>(s1), modParam<ISketch*>(s2), list, &T, &E, 811);
    // Both lookups hand over a reference, and the parameters above only carry the raw pointers, so
    // the release has to wait until the comparison is done.
    if (s1)
        s1->Release();
    if (s2)
        s2->Release();
    return SheetMetalScore(T, E);
}

modCvLoftedBend::modCvLoftedBend(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

// The facet fields are read only for a faceted bend; for a plain one the method returns early and
// they keep their previous or initial values.
bool modCvLoftedBend::ReadDefinition()
{
    if (!definition)
        return false;
    VARIANT_BOOL flag = VARIANT_FALSE;
    definition->GetReverseThickness(&flag);
    reverseThickness.value = flag != 0;
    double length = 0.0;
    definition->GetThickness(&length);
    thickness.value = length;
    flag = VARIANT_FALSE;
    definition->GetFaceted(&flag);
    faceted.value = flag != 0;
    // Cleared before the early return, so that a bend which is no longer faceted does not leave a
    // tolerance from an earlier read marked as valid.
    m_toleranceRead = false;
    if (!faceted.value)
        return true;
    long type = 0;
    definition->GetFacetType(&type);
    facetType.value = type;
    long count = 0;
    definition->GetBendCount(&count);
    // Kept as a double and cut back to a whole number on writing: 5.9 would be written as 5.
    bendCount.value = double(count);
    double tolerance = 0.0;
    definition->GetChordTolerance(&tolerance);
    // The number the document shows for the tolerance: its text in the document's length unit,
    // read back.
    ComPtr<IModelDoc2> doc = qmhost::Query<IModelDoc2>(owner ? owner->document : nullptr);
    // Stays 0 when the owner has no document or the text comes out empty.
    double shown = 0.0;
    if (doc) {
        qmCvLengthUnit unit(doc.Get());
        const CString text = unit.FormatValue(tolerance, false, false);
        std::wstring wide;
        // The cast to unsigned char keeps bytes above 127 positive: 0xB0 becomes 176 and not a
        // sign-extended value.
        for (const char* c = text.GetString(); *c; ++c)
            wide.push_back(wchar_t(static_cast<unsigned char>(*c)));
        // The conversion stops at the first character that cannot belong to a number, so a unit
        // after it is ignored: "12.5mm" gives 12.5.
        if (!wide.empty())
            shown = std::wcstod(wide.c_str(), nullptr);
    }
    shownTolerance.value = shown;
    // The two numbers are stored as a pair from the same read; WriteDefinition relies on them
    // belonging together.
    m_readTolerance = tolerance;
    m_readShown = shown;
    m_toleranceRead = true;
    return true;
}

// Writes just the facet value that the facet type calls for: the bend count for 0, the chord
// tolerance for 1, neither for other types.
bool modCvLoftedBend::WriteDefinition()
{
    LoftData* d = definition;
    if (!d)
        return false;
    d->SetReverseThickness(reverseThickness.value ? VARIANT_TRUE : VARIANT_FALSE);
    d->SetThickness(thickness.value);
    if (faceted.value) {
        d->SetFacetType(facetType.value);
        if (facetType.value == 0) {
            d->SetBendCount(long(bendCount.value));
        } else if (facetType.value == 1) {
            // Unchanged, the definition's own value goes back exactly; a changed number is read
            // as the document reads a typed number, in its length unit.
            double value = m_readTolerance;
            // An exact comparison works because an untouched field still holds the very double
            // stored at reading. If 0.123456 was shown as 0.12, an untouched 0.12 writes 0.123456
            // back, so repeated writes do not round the tolerance away.
            bool known = m_toleranceRead && shownTolerance.value == m_readShown;
            if (!known) {
                ComPtr<IModelDoc2> doc = qmhost::Query<IModelDoc2>(owner ? owner->document : nullptr);
                if (doc) {
                    qmCvLengthUnit unit(doc.Get());
                    CString text;
                    // Seventeen significant digits are enough to carry a double through text and
                    // back unchanged.
                    text.Format("%.17g", shownTolerance.value);
                    // A text that does not parse, or a result of 0 or below, leaves the
                    // definition's tolerance alone; the other settings are still written.
                    known = unit.ParseValue(text, &value) && value > 0.0;
                }
            }
            if (known)
                d->SetChordTolerance(value);
        }
    }
    if (!owner || !HostFeature())
        return false;
    // The status is asked for only after the host has taken the definition, so it reflects the
    // outcome of this write.
    return ApplyDefinition() && GetHostStatus() == 0;
}

// Only the thickness and its direction enter the score; the facet settings do not.
double modCvLoftedBend::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvLoftedBend* o = ReaderAs<modCvLoftedBend>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    int lengthKind = 1;
    CompareParam(842, thickness, o->thickness, list, &T, &E, 0, &lengthKind);
    CompareMappedParam(449, reverseThickness, o->reverseThickness, list, &T, &E, &SheetMetalFlagTexts());
    return SheetMetalScore(T, E);
}

double modCvLoftedBend::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    modCvLoftedBend* o = ReaderAs<modCvLoftedBend>(other);
    if (!definition || !o || !o->definition)
        return 0.0;
    if (HasFlaggedLinkedFeature() != 0 || o->HasFlaggedLinkedFeature() != 0)
        return 1.0;
    const bool granted1 = GrantSheetMetalAccess(definition, owner);
    const bool granted2 = GrantSheetMetalAccess(o->definition, o->owner);
    double T = 0.0;
    double E = 0.0;
    if (granted1 && granted2) {
        long n1 = 0;
        long n2 = 0;
        definition->GetReferenceCount(&n1);
        o->definition->GetReferenceCount(&n2);
        n1 = long(qmhost::Count(n1));
        n2 = long(qmhost::Count(n2));
        std::vector<ComPtr<IUnknown>> a;
        std::vector<ComPtr<IUnknown>> b;
        // The references are paired by position, which needs equal, non-zero counts and both
        // arrays fetched in full. Otherwise no pair is compared and both totals stay 0.
        if (n1 == n2 && n1 > 0 &&
            qmhost::TakeObjects<IUnknown>(n1, a, [&](long n, IUnknown** raw) { definition->GetReferences(n, raw); }) &&
            qmhost::TakeObjects<IUnknown>(n2, b, [&](long n, IUnknown** raw) { o->definition->GetReferences(n, raw); })) {
            for (size_t i = 0; i < a.size(); ++i) {
                modEntityRef x(a[i].Get());
                modEntityRef y(b[i].Get());
                CString name;
                if (list)
                    name.Format("%s [%d]", GetMessageText(263).GetString(), int(i + 1));
                // The gap between the totals is the weight found different so far. If it has not
                // grown after the entity comparison, the pair matched and its sketch transforms
                // are compared as well; a pair that already differs is not examined further.
                const double differing = T - E;
                CompareEntityRefsNamed(x, y, name, list, &T, &E);
                if (T - E == differing)
                    x.CompareSketchTransforms(y, name, list, &T, &E);
            }
        }
    }
    if (granted1)
        definition->ReleaseSelectionAccess();
    if (granted2)
        o->definition->ReleaseSelectionAccess();
    // A refusal on either side counts as equal, but only after the side that did grant access has
    // been released.
    if (!granted1 || !granted2)
        return 1.0;
    return SheetMetalScore(T, E);
}
