/*
 * Moves a jog's values between the host's definition and typed parameters, and scores how alike
 * two jogs are. ReadDefinition fills the parameters at construction, and the write and
 * CompareParams then work from them, so extentKind has to be right before extentLength or
 * kind4Flag means anything. Both comparisons collect T, what was compared, and E, what agreed, and
 * SheetMetalScore makes the result of them. CompareReferences needs selection access to both
 * definitions for its live entities, while its last test, the side found by JogSide, runs after
 * that access has been given back.
 */
#include "featuremodel/modCvJog.h"

#include "featuremodel/FeatureCompareHelpers.h"
#include "featuremodel/modEntityRef.h"
#include "framework/CCvApp.h"
#include "platform/com/Variant.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFace2.h"
#include "platform/host/IMathUtility.h"

using halvory::com::ComPtr;
using JogData = IJogFeatureData;

namespace jog_reader {

const qmValueTextMap& kExtentTexts = qmsrvValueTable(26);
const qmValueTextMap& kOffsetTexts = qmsrvValueTable(28);
const qmValueTextMap& kPositionTexts = qmsrvValueTable(27);

// Kinds 1 and 4 are the ones with an offset of their own. Reading, writing and comparing ask here,
// so the three stay in step when a kind with a length is added.
bool TakesLength(long kind)
{
    return kind == 1 || kind == 4;
}

// The three numbers of an array variant of reals (missing ones 0); false for anything else.
bool PointOfVariant(const VARIANT& v, double xyz[3])
{
    // The type must match exactly, so a by-reference variant or an array of another element type
    // is refused.
    if (v.vt != (VT_ARRAY | VT_R8) || !v.parray)
        return false;
    LONG lo = 0;
    LONG hi = -1;
    SafeArrayGetLBound(v.parray, 1, &lo);
    SafeArrayGetUBound(v.parray, 1, &hi);
    if (hi < lo)
        return false;
    for (LONG i = 0; i < 3; ++i) {
        // The array may start at any lower bound: with bounds 1 to 3 the elements 1, 2 and 3 are
        // read, with 0 to 1 the third number stays 0.
        LONG at = lo + i;
        xyz[i] = 0.0;
        if (at <= hi)
            SafeArrayGetElement(v.parray, &at, &xyz[i]);
    }
    return true;
}

void AppendSideRecord(qmCompareInfoList* list, int nameId)
{
    if (list)
        qmAppendRecord(list, new qmTplCompareStringInfo("-", "-"), GetMessageText(nameId), GetMessageText(754), 0);
}

}  // namespace jog_reader

modCvJog::modCvJog(modFeature* owner) : modCvSheetMetalReader(owner)
{
    // Done in this constructor's body, where the parameters have their defaults and a virtual
    // ReadDefinition reaches this class; in the base constructor neither would hold.
    FetchAndRead();
}

bool modCvJog::ReadDefinition()
{
    using namespace jog_reader;
    if (!definition)
        return false;
    CollectSubFeatures("OneBend");
    TakeProfileSketch();
    ReadFlag(&JogData::GetUseDefaultRadius, flag1);
    Read(&JogData::GetBendRadius, length1);
    Read(&JogData::GetEndCondition, extentKind);
    ReadFlag(&JogData::GetReverseDirection, flag2);
    // Relies on extentKind having just been read; for another kind extentLength and kind4Flag keep
    // their former values.
    if (TakesLength(extentKind.value)) {
        Read(&JogData::GetOffset, extentLength);
        if (extentKind.value == 4)
            ReadFlag(&JogData::GetOffsetReversed, kind4Flag);
    }
    Read(&JogData::GetOffsetDimension, kind2);
    ReadFlag(&JogData::GetFixedProjectedLength, flag3);
    Read(&JogData::GetPosition, kind3);
    Read(&JogData::GetAngle, angle);
    ReadOwnAllowance();
    return true;
}

bool modCvJog::WriteDefinition()
{
    using namespace jog_reader;
    JogData* d = definition;
    if (!d)
        return false;
    WriteFlag(&JogData::SetUseDefaultRadius, flag1);
    if (!flag1.value)
        d->SetBendRadius(length1.value);
    d->SetEndCondition(extentKind.value);
    if (extentKind.value == 1 || extentKind.value == 2)
        WriteFlag(&JogData::SetReverseDirection, flag2);
    if (TakesLength(extentKind.value)) {
        d->SetOffset(extentLength.value);
        if (extentKind.value == 4)
            WriteFlag(&JogData::SetOffsetReversed, kind4Flag);
    }
    d->SetOffsetDimension(kind2.value);
    WriteFlag(&JogData::SetFixedProjectedLength, flag3);
    d->SetPosition(kind3.value);
    d->SetAngle(angle.value);
    WriteOwnAllowance();
    return ApplyDefinition();
}

double modCvJog::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    using namespace jog_reader;
    modCvJog* o = ReaderAs<modCvJog>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    int length = 1;
    int angular = 3;
    CompareSketches(o, 702, 557, list, &T, &E);
    CompareSubFeatures(o, 752, 753, list, &T, &E);
    CompareParam(501, flag1, o->flag1, list, &T, &E);
    CompareParam(502, length1, o->length1, list, &T, &E, 0, &length);
    CompareMappedParam(503, extentKind, o->extentKind, list, &T, &E, &kExtentTexts);
    CompareParam(504, flag2, o->flag2, list, &T, &E);
    // Offsets are comparable only under the same kind. Kinds 1 and 4 both have one, but such a
    // pair is a difference under 503 and its offsets are left out.
    if (extentKind.value == o->extentKind.value && TakesLength(extentKind.value)) {
        CompareParam(505, extentLength, o->extentLength, list, &T, &E, 0, &length);
        if (extentKind.value == 4)
            CompareParam(552, kind4Flag, o->kind4Flag, list, &T, &E);
    }
    CompareMappedParam(506, kind2, o->kind2, list, &T, &E, &kOffsetTexts);
    CompareParam(507, flag3, o->flag3, list, &T, &E);
    CompareMappedParam(508, kind3, o->kind3, list, &T, &E, &kPositionTexts);
    CompareParam(509, angle, o->angle, list, &T, &E, 0, &angular);
    CompareOwnAllowances(o, list, &T, &E);
    return SheetMetalScore(T, E);
}

double modCvJog::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    using namespace jog_reader;
    modCvJog* o = nullptr;
    const double start = StartEntities(other, &o);
    if (start >= 0.0)
        return start;
    double T = 0.0;
    double E = 0.0;
    const bool granted1 = GrantAccess(definition, owner);
    const bool granted2 = GrantAccess(o->definition, o->owner);
    if (granted1 && granted2) {
        // The entity pointers live inside this block, so they are let go before the access is
        // released.
        ComPtr<IUnknown> f1;
        ComPtr<IUnknown> f2;
        definition->GetFace(f1.Put());
        o->definition->GetFace(f2.Put());
        if (f1 && f2) {
            ComPtr<IFace> a = qmhost::Query<IFace>(f1.Get(), halvory::host::kHostFaceId);
            ComPtr<IFace> b = qmhost::Query<IFace>(f2.Get(), halvory::host::kHostFaceId);
            T += 1.0;
            if (CompareFacePair(a.Get(), b.Get()))
                E += 1.0;
            else
                AppendSideRecord(list, 556);
        }
        ComPtr<IUnknown> r1;
        ComPtr<IUnknown> r2;
        definition->GetEndReference(r1.Put());
        o->definition->GetEndReference(r2.Put());
        CompareExtentReference(r1.Get(), r2.Get(), extentKind.value, o->extentKind.value, 736, 560,
                               [&](long* t1, long* t2) {
                                   definition->GetEndReferenceType(t1);
                                   o->definition->GetEndReferenceType(t2);
                               },
                               list, &T, &E);
    }
    if (granted1)
        definition->ReleaseSelectionAccess();
    if (granted2)
        o->definition->ReleaseSelectionAccess();
    // The side that stays in place, granted or not. A jog whose side cannot be had matches only
    // another such jog.
    T += 1.0;
    ComPtr<IMathVector> side1 = ComPtr<IMathVector>::Attach(JogSide());
    ComPtr<IMathVector> side2 = ComPtr<IMathVector>::Attach(o->JogSide());
    bool same = !side1 && !side2;
    if (side1 && side2) {
        // Both vectors are of unit length, so a dot product of 0 or more means they are at most 90
        // degrees apart. Opposite sides of one line give -1.
        double dot = -1.0;
        same = SUCCEEDED(side1->Dot(side2.Get(), &dot)) && dot >= 0.0;
    }
    if (same)
        E += 1.0;
    else
        AppendSideRecord(list, 755);
    return SheetMetalScore(T, E);
}

// Crosses the line's direction with the vector from its first end to the jog point, so the sign of
// the normal tells the side. For a line from (0,0,0) to (1,0,0), taken in that order, a point at
// (0.5,1,0) gives (0,0,1) and one at (0.5,-1,0) gives (0,0,-1).
IMathVector* modCvJog::JogSide()
{
    ICorvane* app = g_pSRVApp ? g_pSRVApp->GetCorvaneApp() : nullptr;
    ComPtr<IMathUtility> math;
    if (app)
        app->GetMathUtility(math.Put());
    ISketch* sketch = profileSketch.value;
    if (!math || !sketch || !definition)
        return nullptr;
    double line[7] = {0, 0, 0, 0, 0, 0, 0};
    if (sketch->GetLineRecord(line) != S_OK)
        return nullptr;
    VARIANT at;
    VariantInit(&at);
    definition->GetJogPoint(&at);
    double local[3] = {0.0, 0.0, 0.0};
    const bool hasPoint = jog_reader::PointOfVariant(at, local);
    VariantClear(&at);
    if (!hasPoint)
        return nullptr;
    ComPtr<IMathPoint> point;
    math->CreatePoint(local, point.Put());
    ComPtr<IMathPoint> moved = ComPtr<IMathPoint>::Attach(TransformPointBySketch(sketch, point.Get(), math.Get()));
    if (!moved)
        return nullptr;
    double q[3] = {0.0, 0.0, 0.0};
    moved->GetArrayData(q);
    double x1 = line[1], y1 = line[2], z1 = line[3], x2 = line[4], y2 = line[5], z2 = line[6];
    // The ends need an order that does not hang on how the line was drawn: swapping them reverses
    // d, and with it the normal, and equal jogs would seem to differ.
    OrderPointPair(x1, y1, z1, x2, y2, z2);
    ComPtr<IMathVector> d = ComPtr<IMathVector>::Attach(MakeVectorBetween(x1, y1, z1, x2, y2, z2, math.Get()));
    ComPtr<IMathVector> v = ComPtr<IMathVector>::Attach(MakeVectorBetween(x1, y1, z1, q[0], q[1], q[2], math.Get()));
    if (!d || !v)
        return nullptr;
    ComPtr<IMathVector> normal;
    d->Cross(v.Get(), normal.Put());
    if (!normal)
        return nullptr;
    ComPtr<IMathVector> unit;
    normal->Normalise(unit.Put());
    // Detach passes the one reference on to the caller, who takes it over with Attach in
    // CompareReferences.
    return unit.Detach();
}
