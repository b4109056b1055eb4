/*
 * Reads a rib's flags, angle, thickness and choices from the host, writes them back, copies part
 * of them and scores two ribs against each other. The first interface supplies the basic values; a
 * second one, queried from the same definition, supplies the two choices and may be absent. The
 * two side flags are folded into one value at each read, which the comparison uses in their place.
 */
#include "featuremodel/modCvRib.h"

#include "featuremodel/CompareParam.h"
#include "featuremodel/HostQueries.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/ISolidFeatureDefinitions.h"

using halvory::com::ComPtr;

namespace rib_reader {

const qmValueTextMap& kSideTexts = qmsrvValueTable(91);
const qmValueTextMap& kDirectionTexts = qmsrvValueTable(89);
const qmValueTextMap& kExtensionTexts = qmsrvValueTable(90);

}  // namespace rib_reader

// Reading here leaves the parameters filled before the first comparison or copy.
modCvRib::modCvRib(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

bool modCvRib::ReadDefinition()
{
    IRibFeatureData* d = definition;
    if (!d)
        return false;
    auto flag = [](modParam<bool>& to, auto getter) {
        VARIANT_BOOL v = 0;
        getter(&v);
        to.value = v != 0;
    };
    flag(flag1, [&](VARIANT_BOOL* v) { d->GetDraft(v); });
    flag(flag2, [&](VARIANT_BOOL* v) { d->GetDraftOutward(v); });
    flag(flag3, [&](VARIANT_BOOL* v) { d->GetFlipMaterial(v); });
    flag(flag4, [&](VARIANT_BOOL* v) { d->GetBothSides(v); });
    flag(flag5, [&](VARIANT_BOOL* v) { d->GetSecondSide(v); });
    double angle = 0.0;
    d->GetDraftAngle(&angle);
    value1.value = angle;
    double thickness = 0.0;
    d->GetThickness(&thickness);
    value2.value = thickness;
    // Without the second interface both choices keep the values they had. The extension type is
    // also left alone for a direction other than 1.
    if (ComPtr<IRibFeatureData2> x = qmhost::Query<IRibFeatureData2>(d)) {
        long direction = 0;
        x->GetExtrusionDirection(&direction);
        choice1.value = direction;
        if (direction == 1) {
            long extension = 0;
            x->GetExtensionType(&extension);
            choice2.value = extension;
        }
    }
    // Both sides takes precedence: flag4 and flag5 both set give 2, flag5 alone gives 1, neither
    // gives 0.
    side.value = flag4.value ? 2 : flag5.value ? 1 : 0;
    return true;
}

bool modCvRib::WriteDefinition()
{
    IRibFeatureData* d = definition;
    if (!d)
        return false;
    d->SetDraft(flag1.value ? 1 : 0);
    d->SetDraftOutward(flag2.value ? 1 : 0);
    d->SetFlipMaterial(flag3.value ? 1 : 0);
    d->SetBothSides(flag4.value ? 1 : 0);
    d->SetSecondSide(flag5.value ? 1 : 0);
    d->SetDraftAngle(value1.value);
    d->SetThickness(value2.value);
    // The choices are sent only where the second interface exists; the values above are set either
    // way.
    if (ComPtr<IRibFeatureData2> x = qmhost::Query<IRibFeatureData2>(d)) {
        x->SetExtrusionDirection(choice1.value);
        x->SetExtensionType(choice2.value);
    }
    return ApplyDefinition();
}

// The draft test comes last because it depends on the angle that results from the copy: a copied
// flag with an angle of 1e-10 is switched off, with 1e-8 it stays. side follows the copied flags
// only at the next read.
void modCvRib::CopyValues(modFeature* other)
{
    modCvRib* o = ReaderAs<modCvRib>(other);
    if (!o)
        return;
    CopyUnlessExcluded(flag1, o->flag1);
    CopyUnlessExcluded(flag2, o->flag2);
    CopyUnlessExcluded(flag3, o->flag3);
    CopyUnlessExcluded(flag4, o->flag4);
    CopyUnlessExcluded(flag5, o->flag5);
    CopyUnlessExcluded(value1, o->value1);
    CopyUnlessExcluded(value2, o->value2);
    // No draft without an angle.
    if (value1.value > -1e-9 && value1.value < 1e-9)
        flag1.value = false;
}

double modCvRib::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvRib* o = ReaderAs<modCvRib>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    CompareParam(79, flag1, o->flag1, list, &T, &E);
    // Angle and outward flag count only between two drafted ribs; a drafted rib against an
    // undrafted one differs by flag1 alone.
    if (flag1.value && o->flag1.value) {
        int angular = 3;
        CompareParam(84, value1, o->value1, list, &T, &E, 0, &angular);
        CompareParam(80, flag2, o->flag2, list, &T, &E);
    }
    CompareParam(81, flag3, o->flag3, list, &T, &E);
    CompareMappedParam(1112, side, o->side, list, &T, &E, &rib_reader::kSideTexts);
    CompareMappedParam(799, choice1, o->choice1, list, &T, &E, &rib_reader::kDirectionTexts);
    // The extension type is read only for direction 1, so for another direction choice2 may hold
    // an older value and must not be scored.
    if (choice1.value == 1 && o->choice1.value == 1)
        CompareMappedParam(800, choice2, o->choice2, list, &T, &E, &rib_reader::kExtensionTexts);
    int length = 1;
    CompareParam(85, value2, o->value2, list, &T, &E, 0, &length);
    return T > 0.0 ? E / T : 1.0;
}
