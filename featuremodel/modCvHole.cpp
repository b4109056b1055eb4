/*
 * Reads simple holes from the host's definition, writes them back, copies them and scores them by
 * parameters and by placement. The end condition decides what counts: depth is compared for
 * conditions 0 and 5, and the two offset flags are compared and written for 5 alone. The first
 * flag lives on the definition itself and the second on an extension interface that may be absent.
 * Placement is not kept in the reader: each CompareReferences call looks up the sketch and its
 * hole point again from the host features.
 */
#include "featuremodel/modCvHole.h"

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityCompare.h"
#include "featuremodel/FeatureCompareHelpers.h"
#include "featuremodel/HolePlacement.h"
#include "featuremodel/HostQueries.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/CCvApp.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/ISketch.h"
#include "platform/host/ISolidFeatureDefinitions.h"

using halvory::com::ComPtr;

namespace simple_hole_reader {

// Where a hole is placed: its placement sketch and the sketch's first hole point.
struct Placement {
    ComPtr<ISketch> sketch;
    ComPtr<ISketchHole> point;
};

// The point is found through the sketch, so the sketch is fetched first. Either member may end up
// null, which callers must test; the Attach calls take over the returned references, and the
// struct releases them.
Placement PlacementOf(IFeature* feature)
{
    Placement p;
    p.sketch = ComPtr<ISketch>::Attach(GetLinkedSketch(feature, "ProfileFeature"));
    p.point = ComPtr<ISketchHole>::Attach(GetSketchHolePoint(p.sketch.Get()));
    return p;
}

// The hole point's position through its sketch point.
qmposition SketchPosition(ISketchHole* hole)
{
    // Without a sketch point the position reads as the origin, (0, 0, 0).
    double xyz[3] = {0.0, 0.0, 0.0};
    ComPtr<ISketchPoint> point;
    hole->GetSketchPoint(point.Put());
    if (point)
        point->GetCoordinates(xyz);
    return qmposition{xyz[0], xyz[1], xyz[2]};
}

// The hole point's own position as a maths point taken through the inverse of the sketch's
// transform; null when there is no point, sketch or maths object.
ComPtr<IMathPoint> PlacedPoint(const Placement& p, IMathUtility* math)
{
    if (!p.point || !p.sketch || !math)
        return {};
    double xyz[3] = {0.0, 0.0, 0.0};
    p.point->GetPosition(xyz);
    ComPtr<IMathPoint> point;
    math->CreatePoint(xyz, point.Put());
    if (!point)
        return {};
    return ComPtr<IMathPoint>::Attach(TransformBySketchInverse(p.sketch.Get(), point.Get(), math));
}

}  // namespace simple_hole_reader

modCvHole::modCvHole(modFeature* owner) : modCvDefinitionReader(owner)
{
    FetchAndRead();
}

modCvHole::~modCvHole() = default;

// The caller owns the returned reference, which is why the calls below wrap it in Attach at once.
// It is null when there is no definition or the definition lacks the interface.
ISimpleHoleFeatureData2* modCvHole::Extension() const
{
    ISimpleHoleFeatureData2* extension = nullptr;
    if (definition)
        definition->QueryInterface(IID_OF(ISimpleHoleFeatureData2), reinterpret_cast<void**>(&extension));
    return extension;
}

bool modCvHole::ReadDefinition()
{
    ISimpleHoleFeatureData* d = definition;
    if (!d) {
        depth.value = 0.0;
        diameter.value = 0.0;
        draftAngle.value = 0.0;
        draftOutward.value = false;
        draft.value = false;
        endCondition.value = 0;
        return false;
    }
    // Both helpers start from zero, so a getter that writes nothing gives 0.0 or false instead of
    // an undefined value.
    auto real = [](modParam<double>& to, auto get) {
        double v = 0.0;
        get(&v);
        to.value = v;
    };
    auto flag = [](modParam<bool>& to, auto get) {
        VARIANT_BOOL v = 0;
        get(&v);
        // A host true is -1, not 1, so the test is against zero.
        to.value = v != 0;
    };
    real(depth, [&](double* v) { d->GetDepth(v); });
    real(diameter, [&](double* v) { d->GetDiameter(v); });
    real(draftAngle, [&](double* v) { d->GetDraftAngle(v); });
    flag(draftOutward, [&](VARIANT_BOOL* v) { d->GetDraftOutward(v); });
    flag(draft, [&](VARIANT_BOOL* v) { d->GetDraft(v); });
    long end = 0;
    d->GetEndCondition(&end);
    endCondition.value = int(end);
    flag(endFlag1, [&](VARIANT_BOOL* v) { d->GetOffsetFlagA(v); });
    ComPtr<ISimpleHoleFeatureData2> x = ComPtr<ISimpleHoleFeatureData2>::Attach(Extension());
    // Without the extension endFlag2 keeps the value it had.
    if (x)
        flag(endFlag2, [&](VARIANT_BOOL* v) { x->GetOffsetFlagB(v); });
    return true;
}

bool modCvHole::WriteDefinition()
{
    ISimpleHoleFeatureData* d = definition;
    if (!d)
        return false;
    d->SetDiameter(diameter.value);
    d->SetDraft(draft.value ? 1 : 0);
    d->SetDraftOutward(draftOutward.value ? 1 : 0);
    d->SetDraftAngle(draftAngle.value);
    d->SetEndCondition(endCondition.value);
    d->SetDepth(depth.value);
    ComPtr<ISimpleHoleFeatureData2> x = ComPtr<ISimpleHoleFeatureData2>::Attach(Extension());
    // For any other end condition the host's offset flags are left untouched, even if the
    // parameters here differ.
    if (endCondition.value == 5) {
        d->SetOffsetFlagA(endFlag1.value ? 1 : 0);
        if (x)
            x->SetOffsetFlagB(endFlag2.value ? 1 : 0);
    }
    return ApplyDefinition();
}

double modCvHole::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvHole* o = ReaderAs<modCvHole>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    int length = 1;
    int angular = 3;
    const int endA = endCondition.value;
    const int endB = o->endCondition.value;
    // Depth is compared only between equal end conditions, as condition 0 or as condition 5. With
    // 0 against 5 it is skipped, and the difference shows up in the end condition compared below.
    if (endA == 0 && endB == 0)
        CompareParam(57, depth, o->depth, list, &T, &E, 0, &length);
    if (endA == 5 && endB == 5) {
        CompareParam(455, depth, o->depth, list, &T, &E, 0, &length);
        CompareParam(1301, endFlag1, o->endFlag1, list, &T, &E);
        CompareParam(1302, endFlag2, o->endFlag2, list, &T, &E);
    }
    // The label is fetched only when there is a list to record into.
    CompareParamValues(list ? GetMessageText(58) : CString(), diameter, o->diameter, list, &T, &E, CString(), &length);
    CompareParam(61, draft, o->draft, list, &T, &E);
    // Angle and direction matter only if both holes are drafted. A drafted hole against a plain
    // one thus differs in the draft flag alone, not in three parameters.
    if (draft.value && draft.value == o->draft.value) {
        CompareParam(59, draftAngle, o->draftAngle, list, &T, &E, 0, &angular);
        CompareParam(60, draftOutward, o->draftOutward, list, &T, &E);
    }
    double ends = 0.0;
    // A null list is passed so that the bare numbers are not recorded; when the result is 0, the
    // record added below shows the end conditions as text instead.
    const int endResult = CompareParamValues(CString(), endCondition, o->endCondition, nullptr, &T, &ends);
    E += ends;
    if (list && endResult == 0)
        qmAppendRecord(list, new qmTplCompareStringInfo(GetEndConditionText(endA), GetEndConditionText(endB)),
                       GetMessageText(62), CString(), 0);
    // With T at 4 and E at 3 the score is 0.75; if nothing was compared it is 1.0, which also
    // avoids dividing by zero.
    return T > 0.0 ? E / T : 1.0;
}

double modCvHole::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    if (!other)
        return 0.0;
    // The other feature is not cast to a hole reader here, unlike in CompareParams: its host
    // feature is enough to find the placement.
    const simple_hole_reader::Placement a = simple_hole_reader::PlacementOf(HostFeature());
    const simple_hole_reader::Placement b = simple_hole_reader::PlacementOf(other->hostFeature);
    double T = 0.0;
    double E = 0.0;
    // If either hole lacks a point, the sketch position is left out of the totals, and the
    // placement test below decides alone.
    if (a.point && b.point) {
        int kind = 10;
        CompareParam(63, modParam<qmposition>(simple_hole_reader::SketchPosition(a.point.Get())),
                     modParam<qmposition>(simple_hole_reader::SketchPosition(b.point.Get())), list, &T, &E, 0, &kind);
    }
    ComPtr<IMathUtility> math;
    ICorvane* app = g_pSRVApp ? g_pSRVApp->GetCorvaneApp() : nullptr;
    if (app)
        app->GetMathUtility(math.Put());
    // Without the application or its maths object both points come back null, and the placement
    // then counts as different.
    ComPtr<IMathPoint> pa = simple_hole_reader::PlacedPoint(a, math.Get());
    ComPtr<IMathPoint> pb = simple_hole_reader::PlacedPoint(b, math.Get());
    // Counted on every call, so T is at least 1 and the division at the end is defined. Two holes
    // without points give T = 1 and E = 0, a score of 0.0.
    T += 1.0;
    // A hole without a placement has nothing to be found at: it counts as placed elsewhere.
    double same = 0.0;
    if (pa && pb)
        pa->Compare(pb.Get(), &same);
    if (same == 1.0)
        E += 1.0;
    else if (list)
        qmAppendRecord(list, new qmTplCompareInfo<CString>(modParam<CString>(CString("-")), modParam<CString>(CString("-"))),
                       GetMessageText(65), GetMessageText(66), 0);
    return E / T;
}

// Changes only this reader's parameters; the host's definition gets them when WriteDefinition is
// called. If the other feature has no hole reader, nothing is copied.
void modCvHole::CopyValues(modFeature* other)
{
    modCvHole* o = ReaderAs<modCvHole>(other);
    if (!o)
        return;
    CopyUnlessExcluded(depth, o->depth);
    CopyUnlessExcluded(diameter, o->diameter);
    CopyUnlessExcluded(draftAngle, o->draftAngle);
    CopyUnlessExcluded(draftOutward, o->draftOutward);
    CopyUnlessExcluded(draft, o->draft);
    CopyUnlessExcluded(endFlag1, o->endFlag1);
    CopyUnlessExcluded(endFlag2, o->endFlag2);
}
