/*
 * Reads, writes and compares a break corner: its entity count, its type and the one size the type
 * uses. The host has a single size, which is stored in one of two fields depending on the type and
 * written back from that same field. Parameters are compared from the stored fields. References
 * need the live definitions of both features, with selection access opened on each for the
 * duration of the comparison and closed afterwards.
 */
#include "featuremodel/modCvBreakCorner.h"

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityCompare.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/modCvSheetMetalReader.h"
#include "featuremodel/qmsrvServices.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/ISheetMetalDefinitions.h"

using halvory::com::ComPtr;

namespace break_corner_reader {

const qmValueTextMap& kTypeTexts = qmsrvValueTable(21);

}  // namespace break_corner_reader

modCvBreakCorner::modCvBreakCorner(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

bool modCvBreakCorner::ReadDefinition()
{
    if (!definition) {
        // Without a definition the fields return to their declared defaults, so values from an
        // earlier read do not linger.
        cornerKind.value = 0;
        cornerOption.value = 1;
        optionValue1.value = 0.0;
        optionValue2.value = 0.0;
        return false;
    }
    // These starting values stand when the host leaves a variable untouched: no entities, and type
    // 1 with size 0.0.
    long count = 0;
    long type = 1;
    double size = 0.0;
    definition->GetEntityCount(&count);
    definition->GetBreakType(&type);
    definition->GetSize(&size);
    cornerKind.value = long(qmhost::Count(count));
    cornerOption.value = type;
    // The size is a chamfer's distance or a fillet's radius; another type keeps neither.
    if (type == 1)
        optionValue1.value = size;
    else if (type == 2)
        optionValue2.value = size;
    return true;
}

bool modCvBreakCorner::WriteDefinition()
{
    if (!definition)
        return false;
    // The type is set before the size. SetSize serves both types, so the field must be picked by
    // type: with type 2 the host gets optionValue2 and optionValue1 is not sent.
    definition->SetBreakType(cornerOption.value);
    if (cornerOption.value == 1)
        definition->SetSize(optionValue1.value);
    else if (cornerOption.value == 2)
        definition->SetSize(optionValue2.value);
    // The host status is asked for only after the definition was applied successfully.
    return ApplyDefinition() && GetHostStatus() == 0;
}

double modCvBreakCorner::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvBreakCorner* o = ReaderAs<modCvBreakCorner>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    int lengthKind = 1;
    CompareParam(833, cornerKind, o->cornerKind, list, &T, &E);
    CompareMappedParam(830, cornerOption, o->cornerOption, list, &T, &E, &break_corner_reader::kTypeTexts);
    // A distance and a radius of the same length are still different shapes, so sizes count only
    // between equal types.
    if (cornerOption.value == o->cornerOption.value) {
        if (cornerOption.value == 1)
            CompareParam(837, optionValue1, o->optionValue1, list, &T, &E, 0, &lengthKind);
        else if (cornerOption.value == 2)
            CompareParam(834, optionValue2, o->optionValue2, list, &T, &E, 0, &lengthKind);
    }
    return SheetMetalScore(T, E);
}

double modCvBreakCorner::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    // Accepts a reader of any class at first, because the linked-feature test below also settles
    // the result for a feature that is not a break corner.
    modCvFeature* any = ReaderOf(other);
    if (!any)
        return 0.0;
    if (HasFlaggedLinkedFeature() != 0 || any->HasFlaggedLinkedFeature() != 0)
        return 1.0;
    modCvBreakCorner* o = ReaderAs<modCvBreakCorner>(other);
    if (!o || !definition || !o->definition)
        return 0.0;
    // Both accesses are requested even if the first is refused, and each flag later decides
    // whether its own side is released.
    const bool granted1 = GrantSheetMetalAccess(definition, owner);
    const bool granted2 = GrantSheetMetalAccess(o->definition, o->owner);
    double T = 0.0;
    double E = 0.0;
    if (granted1 && granted2) {
        // Each side's entities split in order into its edges and its faces.
        struct Split {
            std::vector<ComPtr<IEdge>> edges;
            std::vector<ComPtr<IFace>> faces;
        } sides[2];
        IBreakCornerFeatureData* defs[2] = {definition, o->definition};
        // The counts come from the last ReadDefinition and set how many entities are requested
        // from each definition.
        const long counts[2] = {cornerKind.value, o->cornerKind.value};
        for (int s = 0; s < 2; ++s) {
            std::vector<ComPtr<IUnknown>> all;
            qmhost::TakeObjects<IUnknown>(qmhost::Count(counts[s]), all, [&](long n, IUnknown** raw) { defs[s]->GetEntities(n, raw); });
            for (const auto& entity : all) {
                // An entity that is neither an edge nor a face is dropped and takes no part in the
                // counts or pairs below. Order within each group is kept because the pairs are
                // formed by position.
                if (ComPtr<IEdge> edge = qmhost::Query<IEdge>(entity.Get()))
                    sides[s].edges.push_back(edge);
                else if (ComPtr<IFace> face = qmhost::Query<IFace>(entity.Get()))
                    sides[s].faces.push_back(face);
            }
        }
        CompareParam(760, modParam<int>(int(sides[0].edges.size())), modParam<int>(int(sides[1].edges.size())), list, &T, &E);
        CompareParam(761, modParam<int>(int(sides[0].faces.size())), modParam<int>(int(sides[1].faces.size())), list, &T, &E);
        // A mismatch raises only the total, and a matching pair adds nothing. From T 2 and E 2,
        // one differing edge gives T 3 and E 2. The total grows even without a list; only the
        // record is skipped.
        auto differs = [&](int nameId, size_t k) {
            T += 1.0;
            if (!list)
                return;
            CString name;
            // Positions are shown from 1, so the first pair, k 0, ends in "<1>".
            name.Format("%s<%d>", GetMessageText(nameId).GetString(), int(k + 1));
            qmAppendRecord(list, new qmTplCompareStringInfo(CString("-"), CString("-")), name, GetMessageText(39), 0);
        };
        // Only positions present on both sides are paired: 2 edges against 3 gives pairs 0 and 1,
        // and the extra edge shows in the count comparison alone.
        for (size_t k = 0; k < std::min(sides[0].edges.size(), sides[1].edges.size()); ++k)
            if (!CompareEdgePair(sides[0].edges[k].Get(), sides[1].edges[k].Get()))
                differs(762, k);
        for (size_t k = 0; k < std::min(sides[0].faces.size(), sides[1].faces.size()); ++k) {
            // Sets of one face each keep the comparison positional; whole lists in one call would
            // not tell which face differs.
            QMFpArray<IFace*> a;
            QMFpArray<IFace*> b;
            a.Add(sides[0].faces[k].Get());
            b.Add(sides[1].faces[k].Get());
            if (!CompareFaceSets(a, b))
                differs(763, k);
        }
    }
    // The collected edges and faces were released when the block above ended, so no entity
    // reference held here outlives the access.
    if (granted1)
        definition->ReleaseSelectionAccess();
    if (granted2)
        o->definition->ReleaseSelectionAccess();
    // Checked only after the releases, so a side that was granted access is closed even when the
    // other was refused. Without both, nothing was compared and the result is 1.0.
    if (!granted1 || !granted2)
        return 1.0;
    return SheetMetalScore(T, E);
}

