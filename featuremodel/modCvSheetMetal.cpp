/*
 * Moves the values of two host definitions, the sheet-metal feature's and the flat pattern's, into
 * parameters and back, and compares them with another feature's. Constructing a reader fetches its
 * definition and reads it; the later methods work on that held definition and on the values the
 * read left. Values that depend on a flag or a type are read, written and compared under matching
 * conditions, so a change to one of the three concerns the others. CompareParams uses values
 * already read, while CompareReferences asks the host for the fixed entities under selection
 * access.
 */
#include "featuremodel/modCvSheetMetal.h"

#include "featuremodel/modEntityRef.h"

using halvory::com::ComPtr;
using SheetData = ISheetMetalFeatureData;
using FlatData = IFlatPatternFeatureData;

namespace sheet_metal_reader {

// Bound when this file's globals are initialised, so qmsrvValueTable has to work at that stage and
// its tables must outlive the comparisons.
const qmValueTextMap& kReliefTypeTexts = qmsrvValueTable(22);
const qmValueTextMap& kTreatmentTexts = qmsrvValueTable(80);
const qmValueTextMap& kCornerReliefTexts = qmsrvValueTable(21);

}  // namespace sheet_metal_reader

modCvSheetMetal::modCvSheetMetal(modFeature* owner) : modCvSheetMetalReader(owner)
{
    // Runs in the constructor body, after the member defaults are set, so they cannot overwrite
    // what is read. From a base constructor the virtual ReadDefinition of this class would not be
    // reached yet.
    FetchAndRead();
}

bool modCvSheetMetal::ReadDefinition()
{
    // Relief type 4 is the member's default and lies outside the types 1 to 3 that have a meaning
    // here. The allowance object is left as it was.
    if (!definition) {
        bendRadius.value = 0.0;
        thickness.value = 0.0;
        reliefRatio.value = 0.0;
        referencePresent.value = false;
        autoRelief.value = false;
        reliefType.value = 4;
        return false;
    }
    double v = 0.0;
    definition->GetBendRadius(&v);
    bendRadius.value = v;
    // Cleared so that a getter that writes nothing yields thickness 0.0 and not the bend radius
    // just read.
    v = 0.0;
    definition->GetThickness(&v);
    thickness.value = v;
    IBendAllowance* host = nullptr;
    definition->GetBendAllowance(&host);
    // The reader owns the allowance object, so the one from an earlier read is deleted first;
    // without a host allowance the pointer stays null.
    delete bendAllowance.value;
    bendAllowance.value = nullptr;
    if (host) {
        bendAllowance.value = new modCvBendAllowance(host);
        bendAllowance.value->Read();
    }
    VARIANT_BOOL flag = VARIANT_FALSE;
    definition->GetUseAutoRelief(&flag);
    autoRelief.value = flag != 0;
    // With automatic relief off, type and ratio keep what they held, and for type 2 the ratio
    // does. CompareParams passes over them in the same cases.
    if (autoRelief.value) {
        long type = 4;
        definition->GetAutoReliefType(&type);
        reliefType.value = type;
        if (type == 1 || type == 3) {
            v = 0.0;
            definition->GetReliefRatio(&v);
            reliefRatio.value = v;
        }
    }
    return true;
}

bool modCvSheetMetal::WriteDefinition()
{
    SheetData* d = definition;
    if (!d)
        return false;
    d->SetBendRadius(bendRadius.value);
    modCvBendAllowance* a = bendAllowance.value;
    // The allowance goes back only while access is granted, and the access is ended at once. If it
    // is refused, the allowance is skipped but the other values are still written and applied.
    if (a && a->Host() && GrantAccess(d, owner)) {
        a->Write();
        d->SetBendAllowance(a->Host());
        d->ReleaseSelectionAccess();
    }
    WriteFlag(&SheetData::SetUseAutoRelief, autoRelief);
    if (autoRelief.value) {
        d->SetAutoReliefType(reliefType.value);
        if (reliefType.value == 1 || reliefType.value == 3)
            d->SetReliefRatio(reliefRatio.value);
    }
    return ApplyDefinition();
}

// Each comparison adds to the total T and, when equal, to E. If four parameters are counted and
// only the thickness differs, the score is 3 / 4 = 0.75.
double modCvSheetMetal::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvSheetMetal* o = ReaderAs<modCvSheetMetal>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    int lengthKind = 1;
    CompareParam(604, bendRadius, o->bendRadius, list, &T, &E, 0, &lengthKind);
    CompareParam(842, thickness, o->thickness, list, &T, &E, 0, &lengthKind);
    CompareOwnAllowanceObjects(bendAllowance.value, o->bendAllowance.value, list, &T, &E);
    CompareParam(844, autoRelief, o->autoRelief, list, &T, &E);
    // When only one side has automatic relief, the flag has already counted as the difference, and
    // the type and ratio of the other side have nothing to be compared with.
    if (autoRelief.value && o->autoRelief.value) {
        CompareMappedParam(846, reliefType, o->reliefType, list, &T, &E, &sheet_metal_reader::kReliefTypeTexts);
        // One tear relief on either side rules the ratio out; a type 1 against a type 3 still has
        // its ratios compared.
        if (reliefType.value != 2 && o->reliefType.value != 2)
            CompareParam(845, reliefRatio, o->reliefRatio, list, &T, &E);
    }
    return SheetMetalScore(T, E);
}

double modCvSheetMetal::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    // Tested before StartEntities, which would answer 1.0 for a flagged parent on this side even
    // if the other feature had no reader.
    if (!ReaderOf(other))
        return 0.0;
    modCvSheetMetal* o = nullptr;
    const double start = StartEntities(other, &o);
    if (start >= 0.0)
        return start;
    // From here o and both definitions are non-null. Both accesses are requested even if the first
    // is refused, so each has its own flag and is ended on its own below.
    const bool granted1 = GrantAccess(definition, owner);
    const bool granted2 = GrantAccess(o->definition, o->owner);
    double T = 0.0;
    double E = 0.0;
    if (granted1 && granted2) {
        IUnknown* e1 = nullptr;
        IUnknown* e2 = nullptr;
        const HRESULT hr1 = definition->GetFixedReference(&e1);
        const HRESULT hr2 = o->definition->GetFixedReference(&e2);
        // Attach takes over the reference the getter returned without adding one. Both are given
        // back at the end of this block, before the selection access is ended.
        ComPtr<IUnknown> held1 = ComPtr<IUnknown>::Attach(e1);
        ComPtr<IUnknown> held2 = ComPtr<IUnknown>::Attach(e2);
        // Presence needs S_OK as well as a pointer, so another success code such as S_FALSE counts
        // as absent.
        referencePresent = modParam<bool>(hr1 == S_OK && e1, modParamOpEqual);
        o->referencePresent = modParam<bool>(hr2 == S_OK && e2, modParamOpEqual);
        CompareParam(843, referencePresent, o->referencePresent, list, &T, &E);
        // With one face missing, the presence flags alone carry the difference; with both missing,
        // they agree and no entities are compared.
        if (e1 && e2) {
            modEntityRef a(e1);
            modEntityRef b(e2);
            CompareEntityRefs(a, b, 843, list, &T, &E);
        }
    }
    if (granted1)
        definition->ReleaseSelectionAccess();
    if (granted2)
        o->definition->ReleaseSelectionAccess();
    // References that could not be opened are reported as equal, not as a difference.
    if (!granted1 || !granted2)
        return 1.0;
    return SheetMetalScore(T, E);
}

modCvFlatPattern::modCvFlatPattern(modFeature* owner) : modCvSheetMetalReader(owner)
{
    FetchAndRead();
}

bool modCvFlatPattern::ReadDefinition()
{
    // Without a definition the values stay as they are, which after construction means the
    // defaults of the class.
    if (!definition)
        return false;
    CollectSubFeatures("UiBend");
    // The preset is what p receives if the host writes nothing. Testing against 0 matters because
    // VARIANT_TRUE is -1, not 1.
    auto flagOf = [&](HRESULT (FlatData::*get)(VARIANT_BOOL*), modParam<bool>& p, bool preset) {
        VARIANT_BOOL v = preset ? VARIANT_TRUE : VARIANT_FALSE;
        std::invoke(get, definition, &v);
        p.value = v != 0;
    };
    // C and D come with an object of their owner, which is not kept.
    auto ownedFlag = [&](HRESULT (FlatData::*get)(IUnknown**, VARIANT_BOOL*), modParam<bool>& p) {
        IUnknown* object = nullptr;
        VARIANT_BOOL v = VARIANT_FALSE;
        std::invoke(get, definition, &object, &v);
        if (object)
            object->Release();
        p.value = v != 0;
    };
    auto numberOf = [&](HRESULT (FlatData::*get)(double*), modParam<double>& p) {
        double v = 1.0;
        std::invoke(get, definition, &v);
        p.value = v;
    };
    auto longOf = [&](HRESULT (FlatData::*get)(long*), modParam<long>& p) {
        long v = 0;
        std::invoke(get, definition, &v);
        p.value = v;
    };
    flagOf(&FlatData::GetMergeFaces, mergeFaces, true);
    flagOf(&FlatData::GetFlattened, flattened, true);
    flagOf(&FlatData::GetSimplifyBends, simplifyBends, true);
    ownedFlag(&FlatData::GetCornerTreatment, cornerTreatment);
    // The values below depend on the corner treatment. With it off they keep their earlier
    // contents, which WriteDefinition and CompareParams then leave out too.
    if (!cornerTreatment.value)
        return true;
    longOf(&FlatData::GetTreatmentType, treatmentType);
    flagOf(&FlatData::GetUseTreatmentRatio, treatmentByRatio, false);
    if (treatmentByRatio.value)
        numberOf(&FlatData::GetTreatmentRatio, treatmentRatio);
    else
        numberOf(&FlatData::GetTreatmentSize, treatmentSize);
    ownedFlag(&FlatData::GetCornerRelief, cornerRelief);
    if (!cornerRelief.value)
        return true;
    longOf(&FlatData::GetReliefType, reliefType);
    // The host has one relief size, kept in a different field for each type: type 1 with size 0.5
    // sets reliefRatioSize to 0.5 and leaves reliefSize alone. Other types keep no size.
    double size = 1.0;
    definition->GetReliefSize(&size);
    if (reliefType.value == 0)
        reliefSize.value = size;
    else if (reliefType.value == 1)
        reliefRatioSize.value = size;
    return true;
}

bool modCvFlatPattern::WriteDefinition()
{
    FlatData* d = definition;
    if (!d)
        return false;
    auto flag = [](const modParam<bool>& p) { return p.value ? VARIANT_TRUE : VARIANT_FALSE; };
    d->SetMergeFaces(flag(mergeFaces));
    d->SetFlattened(flag(flattened));
    d->SetSimplifyBends(flag(simplifyBends));
    d->SetCornerTreatment(flag(cornerTreatment));
    // Nested as in the read, so a value that was not read, and may be only a default, does not
    // reach the host.
    if (cornerTreatment.value) {
        d->SetTreatmentType(treatmentType.value);
        d->SetUseTreatmentRatio(flag(treatmentByRatio));
        if (treatmentByRatio.value)
            d->SetTreatmentRatio(treatmentRatio.value);
        else
            d->SetTreatmentSize(treatmentSize.value);
        d->SetCornerRelief(flag(cornerRelief));
        if (cornerRelief.value) {
            d->SetReliefType(reliefType.value);
            if (reliefType.value == 0)
                d->SetReliefSize(reliefSize.value);
            else if (reliefType.value == 1)
                d->SetReliefSize(reliefRatioSize.value);
        }
    }
    return ApplyDefinition();
}

double modCvFlatPattern::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    using namespace sheet_metal_reader;
    modCvFlatPattern* o = ReaderAs<modCvFlatPattern>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    int lengthKind = 1;
    CompareParam(851, mergeFaces, o->mergeFaces, list, &T, &E);
    CompareParam(910, flattened, o->flattened, list, &T, &E);
    CompareParam(852, simplifyBends, o->simplifyBends, list, &T, &E);
    CompareParam(902, cornerTreatment, o->cornerTreatment, list, &T, &E);
    if (cornerTreatment.value && o->cornerTreatment.value) {
        CompareMappedParam(903, treatmentType, o->treatmentType, list, &T, &E, &kTreatmentTexts);
        CompareParam(904, treatmentByRatio, o->treatmentByRatio, list, &T, &E);
        // Ratio is compared with ratio, and size with size when the treatment types agree too. A
        // ratio of 0.5 against a size of 0.5 is not compared, since the flag above already
        // differs.
        if (treatmentByRatio.value && o->treatmentByRatio.value) {
            CompareParam(905, treatmentRatio, o->treatmentRatio, list, &T, &E);
        } else if (!treatmentByRatio.value && !o->treatmentByRatio.value && treatmentType.value == o->treatmentType.value) {
            // Types 0 and 2 share one message for the size and type 1 has its own; for other types
            // no size is compared.
            const long e = treatmentType.value;
            if (e == 1)
                CompareParam(906, treatmentSize, o->treatmentSize, list, &T, &E, 0, &lengthKind);
            else if (e == 0 || e == 2)
                CompareParam(907, treatmentSize, o->treatmentSize, list, &T, &E, 0, &lengthKind);
        }
        CompareParam(853, cornerRelief, o->cornerRelief, list, &T, &E);
        if (cornerRelief.value && o->cornerRelief.value) {
            CompareMappedParam(908, reliefType, o->reliefType, list, &T, &E, &kCornerReliefTexts);
            // Types 0 and 1 hold their sizes in different fields, so the sizes are comparable only
            // under the same type.
            if (reliefType.value == o->reliefType.value) {
                if (reliefType.value == 0)
                    CompareParam(837, reliefSize, o->reliefSize, list, &T, &E, 0, &lengthKind);
                else if (reliefType.value == 1)
                    CompareParam(834, reliefRatioSize, o->reliefRatioSize, list, &T, &E, 0, &lengthKind);
            }
        }
    }
    // The bend sub-features count whatever the corner treatment says.
    CompareSubFeatures(o, 911, 912, list, &T, &E);
    return SheetMetalScore(T, E);
}

double modCvFlatPattern::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    if (!ReaderOf(other))
        return 0.0;
    modCvFlatPattern* o = nullptr;
    const double start = StartEntities(other, &o);
    if (start >= 0.0)
        return start;
    const bool granted1 = GrantAccess(definition, owner);
    const bool granted2 = GrantAccess(o->definition, o->owner);
    double T = 0.0;
    double E = 0.0;
    if (granted1 && granted2) {
        // The pointers start null and the results of the calls are not looked at: a pattern
        // without a fixed face goes into the comparison as null.
        IUnknown* e1 = nullptr;
        IUnknown* e2 = nullptr;
        definition->GetFixedFace(&e1);
        o->definition->GetFixedFace(&e2);
        ComPtr<IUnknown> held1 = ComPtr<IUnknown>::Attach(e1);
        ComPtr<IUnknown> held2 = ComPtr<IUnknown>::Attach(e2);
        modEntityRef a(e1);
        modEntityRef b(e2);
        CompareEntityRefs(a, b, 854, list, &T, &E);
    }
    if (granted1)
        definition->ReleaseSelectionAccess();
    if (granted2)
        o->definition->ReleaseSelectionAccess();
    if (!granted1 || !granted2)
        return 1.0;
    return SheetMetalScore(T, E);
}
