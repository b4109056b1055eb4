/*
 * Handles the gap of a rip and compares the edges it runs along. The gap is read in the
 * constructor, with -1 standing for the sheet's default, and that marker is turned into a flag and
 * back again on writing. Edges are not stored: the reference comparison opens access to both
 * definitions, takes the two lists, walks them in step and releases what it opened.
 */
#include "featuremodel/modCvRip.h"

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityCompare.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modCvSheetMetalReader.h"
#include "featuremodel/qmsrvServices.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFeature.h"
#include "platform/host/ISheetMetalDefinitions.h"

using halvory::com::ComPtr;

namespace rip_reader {

// The text of an option where the two sides differ by more than one side against the other.
CString OptionText(long option)
{
    // Options 0 and 1 share a text because the caller asks for texts only when the options add up
    // to more than 1: 0 against 2 shows texts 584 and 585.
    if (option == 0 || option == 1)
        return GetMessageText(584);
    if (option == 2)
        return GetMessageText(585);
    return CString("-");
}

}  // namespace rip_reader

modCvRip::modCvRip(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

// The exact comparison works because -1.0 is a marker, not a measured length. distance holds the
// -1 too, so test distanceUnset before using it.
bool modCvRip::ReadDefinition()
{
    if (!definition)
        return false;
    double gap = 0.0;
    definition->GetGap(&gap);
    distance.value = gap;
    distanceUnset.value = gap == -1.0;
    return true;
}

bool modCvRip::WriteDefinition()
{
    if (!definition)
        return false;
    // The flag wins over a stored distance: with the flag set and a distance of 0.5, the host
    // receives -1 and distance itself becomes -1.
    if (distanceUnset.value)
        distance.value = -1.0;
    definition->SetGap(distance.value);
    return ApplyDefinition() && GetHostStatus() == 0;
}

double modCvRip::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvRip* o = ReaderAs<modCvRip>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    int lengthKind = 1;
    CompareParam(499, distanceUnset, o->distanceUnset, list, &T, &E);
    // While either rip takes the default, its distance is only the marker, so the flag comparison
    // has to be enough.
    if (!distanceUnset.value && !o->distanceUnset.value)
        CompareParam(500, distance, o->distance, list, &T, &E, 0, &lengthKind);
    return SheetMetalScore(T, E);
}

double modCvRip::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    // The order of the tests decides the result: no reader gives 0, a flagged linked feature on
    // either side gives 1 even for another kind of feature, and only then does a feature that is
    // no rip give 0.
    modCvFeature* any = ReaderOf(other);
    if (!any)
        return 0.0;
    if (HasFlaggedLinkedFeature() != 0 || any->HasFlaggedLinkedFeature() != 0)
        return 1.0;
    modCvRip* o = ReaderAs<modCvRip>(other);
    if (!o || !definition || !o->definition)
        return 0.0;
    const bool granted1 = GrantSheetMetalAccess(definition, owner);
    const bool granted2 = GrantSheetMetalAccess(o->definition, o->owner);
    double T = 0.0;
    double E = 0.0;
    if (granted1 && granted2) {
        long n1 = 0;
        long n2 = 0;
        definition->GetEdgeCount(&n1);
        o->definition->GetEdgeCount(&n2);
        // The counts are stored in both readers, so the comparison changes the other rip's reader
        // as well.
        reservedValue.value = long(qmhost::Count(n1));
        o->reservedValue.value = long(qmhost::Count(n2));
        CompareParam(554, reservedValue, o->reservedValue, list, &T, &E);
        std::vector<ComPtr<IUnknown>> a;
        std::vector<ComPtr<IUnknown>> b;
        const bool readA = qmhost::TakeObjects<IUnknown>(reservedValue.value, a, [&](long n, IUnknown** raw) { definition->GetEdges(n, raw); });
        const bool readB = qmhost::TakeObjects<IUnknown>(o->reservedValue.value, b, [&](long n, IUnknown** raw) { o->definition->GetEdges(n, raw); });
        // Pairs go by position up to the shorter list: 3 edges against 5 give 3 pairs, and the
        // surplus shows only in the count. If either list cannot be read, no pair is compared.
        const size_t common = readA && readB ? std::min(a.size(), b.size()) : 0;
        for (size_t k = 0; k < common; ++k) {
            const long i = long(k + 1);
            ComPtr<IEdge> e1 = qmhost::Query<IEdge>(a[k].Get());
            ComPtr<IEdge> e2 = qmhost::Query<IEdge>(b[k].Get());
            if (!e1 || !e2)
                continue;
            long x = 0;
            long y = 0;
            definition->GetEdgeOption(a[k].Get(), &x);
            o->definition->GetEdgeOption(b[k].Get(), &y);
            const bool same = CompareEdgePair(e1.Get(), e2.Get());
            // Each pair weighs two points, one for the option and one for the edge. The same edge
            // with options 0 and 2 adds 2 to T and 1 to E.
            T += 2.0;
            E += (x == y ? 1.0 : 0.0) + (same ? 1.0 : 0.0);
            if (x != y && list) {
                auto* record = new qmTplCompareStringInfo(CString("-"), CString("-"));
                CString name = GetMessageText(758);
                CString qualifier = FormatMessageInt(1107, i);
                // A sum of 1 is option 0 against 1, which gets its own name and keeps the dashes
                // as texts.
                if (x + y == 1) {
                    name = GetMessageText(757);
                    qualifier = GetMessageText(583) + FormatMessageInt(1107, i);
                } else if (x + y > 1) {
                    record->text1 = rip_reader::OptionText(x);
                    record->text2 = rip_reader::OptionText(y);
                }
                qmAppendRecord(list, record, name, qualifier, 0);
            }
            if (!same && list) {
                CString name;
                name.Format("%s<%d>", GetMessageText(578).GetString(), int(i));
                qmAppendRecord(list, new qmTplCompareStringInfo(CString("-"), CString("-")), name, GetMessageText(582), 0);
            }
        }
    }
    if (granted1)
        definition->ReleaseSelectionAccess();
    if (granted2)
        o->definition->ReleaseSelectionAccess();
    // Refused access says nothing about the edges, so it counts as a match; the test follows the
    // releases so that a single granted access is still closed.
    if (!granted1 || !granted2)
        return 1.0;
    return SheetMetalScore(T, E);
}

