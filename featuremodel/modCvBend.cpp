/*
 * Reads bend settings from the host's feature definitions into plain fields and scores them
 * against another feature's reader. Construction fetches the definition and reads it, so the
 * comparisons work on stored values and do not ask the host for the settings again. A whole-part
 * bend gathers its "OneBend" sub-features, and each single bend reads more or fewer fields
 * depending on its bend type. The comparison applies similar conditions, so fields that were not
 * read for a type mostly stay out of the score. An own allowance is a separate heap object that
 * exists only when the default-allowance flag is off.
 */
#include "featuremodel/modCvBend.h"

using halvory::com::ComPtr;

namespace bend_reader {

// Value-to-text tables for the mapped comparisons of bend type and relief type. They are fetched
// during static initialisation, so qmsrvValueTable has to work before main starts.
const qmValueTextMap& kOneBendTypeTexts = qmsrvValueTable(76);
const qmValueTextMap& kReliefTypeTexts = qmsrvValueTable(22);

// A new allowance on the host's object read at once, or null when the host gives none.
modCvBendAllowance* TakeAllowance(IBendAllowance* host)
{
    if (!host)
        return nullptr;
    // The new object takes over the caller's reference on host and releases it in its destructor,
    // so callers must not release the pointer they passed in.
    auto* a = new modCvBendAllowance(host);
    a->Read();
    return a;
}

}  // namespace bend_reader

modCvBend::modCvBend(modFeature* owner) : modCvSheetMetalReader(owner)
{
    // Runs in the constructor body, when the fields hold their defaults and a virtual call already
    // reaches this class's ReadDefinition.
    FetchAndRead();
}

bool modCvBend::ReadDefinition()
{
    if (!definition)
        return false;
    Read(&IBendsFeatureData::GetReliefLength, length);
    ReadFlag(&IBendsFeatureData::GetUseAutoRelief, flag);
    ReadFlag(&IBendsFeatureData::GetUseDefaultAllowance, defaultAllowance);
    // A repeated read must not keep the earlier allowance. The pointer is cleared at once because
    // the branch below may not set a new one.
    delete bendAllowance.value;
    bendAllowance.value = nullptr;
    // With the flag on, the pointer stays null, which is why CompareParams looks at the flag on
    // both sides before it compares allowance objects.
    if (!defaultAllowance.value) {
        IBendAllowance* host = nullptr;
        definition->GetBendAllowance(&host);
        bendAllowance.value = bend_reader::TakeAllowance(host);
    }
    CollectSubFeatures("OneBend");
    return true;
}

double modCvBend::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvBend* o = ReaderAs<modCvBend>(other);
    if (!o)
        return 0.0;
    // T gathers the total and E the equal part over all comparisons below; SheetMetalScore turns
    // the two sums into the result.
    double T = 0.0;
    double E = 0.0;
    int lengthKind = 1;
    CompareParam(473, flag, o->flag, list, &T, &E);
    CompareParam(604, length, o->length, list, &T, &E, 0, &lengthKind);
    CompareMappedParam(610, defaultAllowance, o->defaultAllowance, list, &T, &E, &SheetMetalOwnFlagTexts());
    // When only one side has its own allowance, the flag comparison above already covers the
    // difference and there is no second object to compare with.
    if (!defaultAllowance.value && !o->defaultAllowance.value)
        CompareOwnAllowanceObjects(bendAllowance.value, o->bendAllowance.value, list, &T, &E);
    CompareSubFeatures(o, 623, 624, list, &T, &E);
    return SheetMetalScore(T, E);
}

double modCvProcessBend::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    if (!other)
        return 0.0;
    // The sketches are looked up on the host features at call time, not taken from the values read
    // at construction. A feature without a host object counts as having no sketch.
    IFeature* mine = HostFeature();
    ISketch* a = mine ? FindProfileSketch(mine) : nullptr;
    ISketch* b = other->hostFeature ? FindProfileSketch(other->hostFeature) : nullptr;
    double score = 0.0;
    if (a && b) {
        double T = 0.0;
        double E = 0.0;
        CompareParam(625, modParam<ISketch*>(a), modParam<ISketch*>(b), list, &T, &E, 39);
        score = SheetMetalScore(T, E);
    }
    // FindProfileSketch hands over a reference with each sketch. Each is released on its own,
    // since one side may have a sketch while the other has none, and only after the comparison has
    // used the pointers.
    if (a)
        a->Release();
    if (b)
        b->Release();
    return score;
}

modCvOneBend::modCvOneBend(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

modCvOneBend::~modCvOneBend()
{
    // This reader owns its allowance; deleting it also releases the host object the allowance
    // holds.
    delete bendAllowance.value;
    bendAllowance.value = nullptr;
}

bool modCvOneBend::ReadDefinition()
{
    using D = IOneBendFeatureData;
    if (!definition)
        return false;
    // Every answer starts from the same default whatever the member held: on for the radius,
    // flip, relief and ratio flags, off or 0 for the rest.
    auto flagOf = [&](HRESULT (D::*get)(VARIANT_BOOL*), modParam<bool>& p, bool preset) {
        // The getter's result code is not examined: a host that leaves v untouched yields the
        // preset. VARIANT_TRUE is -1, so the test is for non-zero and not for 1.
        VARIANT_BOOL v = preset ? VARIANT_TRUE : VARIANT_FALSE;
        std::invoke(get, definition, &v);
        p.value = v != 0;
    };
    auto numberOf = [&](HRESULT (D::*get)(double*), modParam<double>& p) {
        double v = 0.0;
        std::invoke(get, definition, &v);
        p.value = v;
    };
    auto longOf = [&](HRESULT (D::*get)(long*), modParam<long>& p) {
        long v = 0;
        std::invoke(get, definition, &v);
        p.value = v;
    };
    // The type has to be read first because it decides which of the later getters are called.
    longOf(&D::GetBendType, bendType);
    const long a = bendType.value;
    if (a == 2)
        flagOf(&D::GetReverseDirection, reversed, false);
    numberOf(&D::GetBendAngle, angle);
    // Type 1 is not asked for this flag, so the field keeps the value it had, which is true after
    // construction.
    if (a == 0 || a == 2)
        flagOf(&D::GetUseDefaultRadius, defaultRadius, true);
    numberOf(&D::GetBendRadius, radius);
    longOf(&D::GetBendOrder, order);
    flagOf(&D::GetFlipped, flipped, true);
    flagOf(&D::GetUseDefaultAllowance, defaultAllowance, false);
    if (!defaultAllowance.value) {
        IBendAllowance* host = nullptr;
        definition->GetBendAllowance(&host);
        // The old allowance goes only once the host has been asked for the new one; TakeAllowance
        // may return null, and the field then holds null.
        delete bendAllowance.value;
        bendAllowance.value = bend_reader::TakeAllowance(host);
    }
    // Only types 0 and 1 go on to relief. A type 2 bend ends here with its relief fields
    // unchanged.
    if (a != 0 && a != 1)
        return true;
    flagOf(&D::GetUseDefaultRelief, defaultRelief, true);
    if (defaultRelief.value)
        return true;
    // The remaining reads narrow step by step. For example, type 0 with default relief off, relief
    // type 1 and the ratio flag off reads width and depth, while the ratio keeps its earlier
    // value.
    longOf(&D::GetReliefType, reliefType);
    if (reliefType.value != 1 && reliefType.value != 3)
        return true;
    flagOf(&D::GetUseReliefRatio, reliefByRatio, true);
    if (reliefByRatio.value) {
        numberOf(&D::GetReliefRatio, reliefRatio);
    } else {
        numberOf(&D::GetReliefWidth, reliefWidth);
        numberOf(&D::GetReliefDepth, reliefDepth);
    }
    return true;
}

double modCvOneBend::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    using namespace bend_reader;
    // The sums are members and outlive the call, so they are reset before the early return; a
    // feature without a matching reader leaves both at 0.
    total = 0.0;
    equal = 0.0;
    modCvOneBend* o = ReaderAs<modCvOneBend>(other);
    if (!o)
        return 0.0;
    int lengthKind = 1;
    int angleKind = 3;
    const long a1 = bendType.value;
    const long a2 = o->bendType.value;
    CompareMappedParam(892, bendType, o->bendType, list, &total, &equal, &kOneBendTypeTexts);
    // The reversed flag is read for type 2 alone, so it means something only when both bends have
    // that type.
    if (a1 == 2 && a2 == 2)
        CompareMappedParam(601, reversed, o->reversed, list, &total, &equal, &SheetMetalFlagTexts());
    CompareParam(602, angle, o->angle, list, &total, &equal, 0, &angleKind);
    // The default-radius flag needs equal types as well: 0 against 2 skips it, although both sides
    // have read it.
    if ((a1 == 0 && a2 == 0) || (a1 == 2 && a2 == 2))
        CompareParam(893, defaultRadius, o->defaultRadius, list, &total, &equal);
    CompareParam(604, radius, o->radius, list, &total, &equal, 0, &lengthKind);
    CompareParam(605, order, o->order, list, &total, &equal);
    CompareParam(894, flipped, o->flipped, list, &total, &equal);
    CompareMappedParam(610, defaultAllowance, o->defaultAllowance, list, &total, &equal, &SheetMetalOwnFlagTexts());
    if (!defaultAllowance.value && !o->defaultAllowance.value)
        CompareOwnAllowanceObjects(bendAllowance.value, o->bendAllowance.value, list, &total, &equal);
    // Relief is compared only between two bends of type 0 or two of type 1. A pair of 0 and 1 is
    // told apart by the type comparison and adds nothing here.
    if ((a1 == 0 && a2 == 0) || (a1 == 1 && a2 == 1)) {
        CompareMappedParam(742, defaultRelief, o->defaultRelief, list, &total, &equal, &SheetMetalOwnFlagTexts());
        if (!defaultRelief.value && !o->defaultRelief.value) {
            CompareMappedParam(613, reliefType, o->reliefType, list, &total, &equal, &kReliefTypeTexts);
            if (reliefType.value != 2 && o->reliefType.value != 2) {
                CompareParam(895, reliefByRatio, o->reliefByRatio, list, &total, &equal);
                // If one side uses a ratio and the other a width and depth, there are no like
                // values to compare, and the flag comparison above records the difference.
                if (reliefByRatio.value == o->reliefByRatio.value) {
                    if (reliefByRatio.value) {
                        CompareParam(896, reliefRatio, o->reliefRatio, list, &total, &equal);
                    } else {
                        CompareParam(614, reliefWidth, o->reliefWidth, list, &total, &equal, 0, &lengthKind);
                        CompareParam(615, reliefDepth, o->reliefDepth, list, &total, &equal, 0, &lengthKind);
                    }
                }
            }
        }
    }
    return SheetMetalScore(total, equal);
}
