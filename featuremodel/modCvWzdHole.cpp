/*
 * Moves a hole-wizard definition into parameters and back, and scores two holes against each
 * other. The hole type drives the rest: its comma-separated entry names the dimensions, and a name
 * gives the host's getter or setter as well as the position in the dimension list, so the type has
 * to be set before a dimension is looked up by name. CompareParams and the scores like it sum the
 * comparisons made and the equal ones, and return the quotient. Two holes are matched by dimension
 * name, because one position can mean different things in different types.
 */
#include "featuremodel/modCvWzdHole.h"

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityParamCompare.h"
#include "featuremodel/FeatureCompareHelpers.h"
#include "featuremodel/HolePlacement.h"
#include "featuremodel/HoleWizardTables.h"
#include "featuremodel/HostQueries.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/ISketch.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "ui/qmStrtok.h"

using halvory::com::ComPtr;

namespace wzd_hole_reader {

// Hole type -> message number of its name.
const qmValueTextMap& HoleTypeTexts()
{
    // Looked up on each call, while the two tables below are bound once, during static
    // initialisation.
    return qmsrvValueTable(10);
}

const qmValueTextMap& kCountersinkTexts = qmsrvValueTable(87);
const qmValueTextMap& kTapTexts = qmsrvValueTable(88);

// The names of dimensions whose lower-cased text holds "angle" are angles (display kind 3); the
// others lengths (kind 1).
int DimensionKind(const CString& name)
{
    // Lowered in a copy, because MakeLower changes the string in place; "Drill Angle" gives 3 and
    // "Depth" gives 1.
    CString lower(name);
    lower.MakeLower();
    return lower.Find("angle") >= 0 ? 3 : 1;
}

bool IsDepthName(const CString& name)
{
    return name == "Depth" || IsEquivalentHoleParamName(name, "Depth");
}

// Whether the type is one of the tapped through holes whose thread depth is not theirs to set.
bool HasNoThreadDepth(int type)
{
    return type >= 48 && type <= 55;
}

bool IsThreadHoleType(int type)
{
    // The types whose main diameter is "Minor Diameter" in GetDiameterParamName; GetParamScore
    // sends a hole of another type to a separate comparison against them.
    return type == 1 || type == 6;
}

// Reads a text of the definition; a null text leaves the parameter as it was.
void ReadText(modParam<CString>& to, IWizardHoleFeatureData* d, HRESULT (IWizardHoleFeatureData::*get)(BSTR*))
{
    // By the COM rule for returned strings the caller owns the text, so it is freed here once
    // copied.
    BSTR text = nullptr;
    (d->*get)(&text);
    if (!text)
        return;
    to.value = CString(halvory::com::ToString(text));
    SysFreeString(text);
}

void WriteText(const modParam<CString>& from, IWizardHoleFeatureData* d, HRESULT (IWizardHoleFeatureData::*put)(BSTR))
{
    // The string stays this function's own, so it is freed after the setter returns.
    BSTR text = SysAllocStringFrom(from.value.view());
    (d->*put)(text);
    SysFreeString(text);
}

// Counts one comparison made without a record.
void Score(int result, double* total, double* equal)
{
    // A negative result means that the pair does not count, so neither sum moves; 0 raises the
    // total alone and 1 raises both.
    if (result < 0)
        return;
    *total += 1.0;
    *equal += result;
}

}  // namespace wzd_hole_reader

modCvWzdHole::modCvWzdHole(modFeature* owner) : modCvDefinitionReader(owner)
{
    // The entries have to exist before the read: ReadDefinition stores through GetParamByName,
    // which gives null for a position the list does not have, and the value would be dropped.
    for (int i = 0; i < kDimensionCount; ++i)
        dimensions.Add(new modParam<double>(0.0));
    FetchAndRead();
}

modCvWzdHole::~modCvWzdHole()
{
    for (modParam<double>* p : dimensions)
        delete p;
    dimensions.RemoveAll();
}

modParam<double>* modCvWzdHole::Dimension(int index) const
{
    return index >= 0 && index < dimensions.GetSize() ? dimensions[index] : nullptr;
}

modParam<double>* modCvWzdHole::GetParamByName(const CString& name) const
{
    // The index goes on unchecked, because Dimension turns one outside the list into null; callers
    // test the pointer.
    return Dimension(GetHoleParamIndex(holeType.value, name));
}

void modCvWzdHole::SetParamByName(const CString& name, const modParam<double>& value)
{
    if (modParam<double>* p = GetParamByName(name))
        *p = value;
}

CString modCvWzdHole::GetDiameterParamName(int type)
{
    if (type < 0 || type > 55)
        return CString();
    // Types without a case here are decided by the ranges below: 34 lies in 33 to 36 and gives
    // "Thru Tap Drill Dia.", while 44 is in no case and no range and gives "Thru Hole Dia.".
    switch (type) {
    case 0: case 2: case 3: case 4: case 5: case 7: case 8: case 9:
        return "Diameter";
    case 1: case 6:
        return "Minor Diameter";
    case 10: case 11: case 12: case 13: case 22: case 23: case 24: case 43:
        return "Hole Dia.";
    case 31: case 32: case 37: case 38: case 46: case 47:
        return "Tap Drill Dia.";
    default:
        break;
    }
    // The last range needs no upper bound, as types above 55 have already returned.
    if ((type >= 33 && type <= 36) || (type >= 39 && type <= 42) || type >= 48)
        return "Thru Tap Drill Dia.";
    return "Thru Hole Dia.";
}

double modCvWzdHole::GetMainDiameter() const
{
    const CString name = GetDiameterParamName(holeType.value);
    const modParam<double>* p = name.IsEmpty() ? nullptr : GetParamByName(name);
    return p ? p->value : -1.0;
}

int modCvWzdHole::GetHoleCategory() const
{
    return GetHoleCategoryOfType(holeType.value);
}

IWizardHoleFeatureData2* modCvWzdHole::Extension() const
{
    IWizardHoleFeatureData2* extension = nullptr;
    // A successful query adds a reference, which passes to the caller; ReadDefinition takes it
    // over with Attach, which adds none.
    if (definition)
        definition->QueryInterface(IID_OF(IWizardHoleFeatureData2), reinterpret_cast<void**>(&extension));
    return extension;
}

bool modCvWzdHole::ReadDefinition()
{
    IWizardHoleFeatureData* d = definition;
    if (!d)
        return false;
    // The type is read first, since the category, the names and the list positions below all
    // follow from it. It starts at -1, so a getter that sets nothing leaves a value outside the
    // valid types.
    long type = -1;
    d->GetType(&type);
    holeType.value = int(type);
    const int category = GetHoleCategory();
    if (category != 0) {
        wzd_hole_reader::ReadText(holeText[0], d, &IWizardHoleFeatureData::GetStandard);
        wzd_hole_reader::ReadText(holeText[1], d, &IWizardHoleFeatureData::GetFastenerType);
        wzd_hole_reader::ReadText(holeText[2], d, &IWizardHoleFeatureData::GetFastenerSize);
    }
    long end = -1;
    d->GetEndCondition(&end);
    endCondition.value = int(end);
    ComPtr<IWizardHoleFeatureData2> x = ComPtr<IWizardHoleFeatureData2>::Attach(Extension());
    // Only the choice that fits the category is read; the other one, or both when there is no
    // extension interface, keeps its earlier value.
    if (x && category == 2) {
        long choice = 0;
        x->GetCountersinkChoice(&choice);
        countersinkChoice.value = choice;
    } else if (x && (category == 4 || category == 5)) {
        long choice = 0;
        x->GetTapChoice(&choice);
        tapChoice.value = choice;
    }
    qmStrtok names(GetHoleTypeEntry(holeType.value), ",");
    for (int i = 0; i < names.GetCount(); ++i) {
        const CString name = names.GetToken(i);
        // A token without a getter is passed over, and a value whose name has no position in this
        // type's list is dropped.
        const qmHoleParamGetter get = GetHoleParamGetter(name);
        if (!get)
            continue;
        double value = 0.0;
        (d->*get)(&value);
        if (modParam<double>* p = GetParamByName(name))
            p->value = value;
    }
    return true;
}

bool modCvWzdHole::WriteDefinition()
{
    IWizardHoleFeatureData* d = definition;
    if (!d)
        return false;
    d->SetType(holeType.value);
    if (holeType.value < 0 || holeType.value > 9) {
        wzd_hole_reader::WriteText(holeText[0], d, &IWizardHoleFeatureData::SetStandard);
        wzd_hole_reader::WriteText(holeText[1], d, &IWizardHoleFeatureData::SetFastenerType);
        wzd_hole_reader::WriteText(holeText[2], d, &IWizardHoleFeatureData::SetFastenerSize);
    }
    d->SetEndCondition(endCondition.value);
    qmStrtok names(GetHoleTypeEntry(holeType.value), ",");
    for (int i = 0; i < names.GetCount(); ++i) {
        const CString name = names.GetToken(i);
        // The read's loop turned round: a token is written only when it has both a setter and a
        // dimension.
        const qmHoleParamSetter put = GetHoleParamSetter(name);
        modParam<double>* p = GetParamByName(name);
        if (put && p)
            (d->*put)(p->value);
    }
    // The method's result is that of ApplyDefinition alone.
    return ApplyDefinition();
}

double modCvWzdHole::CompareParams(modFeature* other, qmCompareInfoList* list)
{
    modCvWzdHole* o = ReaderAs<modCvWzdHole>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    const int typeA = holeType.value;
    const int typeB = o->holeType.value;
    // The unmatched names enter the final divisor but not the equal count, so they lower the
    // score: 7 equal of 8 compared, with 2 unmatched, gives 7 / 10 = 0.7.
    const int extra = CountUnmatchedHoleParams(typeA, typeB);
    QMFpArray<CString*> common;
    GetCommonHoleParamNames(typeA, typeB, &common);

    CompareMappedParamByText(list ? GetMessageText(187) : CString(), holeType, o->holeType, list, &T, &E,
                             &wzd_hole_reader::HoleTypeTexts());
    // Compared without a list, so that a difference gets its record below, with the texts of the
    // two conditions in place of bare numbers.
    double ends = 0.0;
    const int endResult = CompareParamValues(CString(), endCondition, o->endCondition, nullptr, &T, &ends);
    E += ends;
    if (list && endResult == 0)
        qmAppendRecord(list,
                       new qmTplCompareStringInfo(GetEndConditionText(endCondition.value),
                                                  GetEndConditionText(o->endCondition.value)),
                       GetMessageText(188), CString(), 0);
    const int categoryA = GetHoleCategory();
    const int categoryB = o->GetHoleCategory();
    // ReadDefinition fills the texts only outside category 0, so both holes have to be outside it
    // for a comparison to mean anything.
    if (categoryA != 0 && categoryB != 0)
        for (int k = 0; k < 3; ++k)
            CompareParam(784 + k, holeText[k], o->holeText[k], list, &T, &E);

    const bool anyEndNotBlind = endCondition.value != 0 || o->endCondition.value != 0;
    const bool noThreadDepth = wzd_hole_reader::HasNoThreadDepth(typeA) || wzd_hole_reader::HasNoThreadDepth(typeB);
    for (CString* name : common) {
        // An end condition other than 0 on either side is enough to leave the depths out; a
        // skipped name counts in neither sum.
        if (anyEndNotBlind && wzd_hole_reader::IsDepthName(*name))
            continue;
        if (noThreadDepth && *name == "Thread Depth")
            continue;
        // Each side is looked up with its own type, since the same name may stand at position 2 in
        // one type and at 4 in the other.
        modParam<double>* pA = Dimension(GetHoleParamIndex(typeA, *name));
        modParam<double>* pB = o->Dimension(GetHoleParamIndex(typeB, *name));
        if (!pA || !pB)
            continue;
        int kind = wzd_hole_reader::DimensionKind(*name);
        CompareParam(GetHoleParamNameId(*name), *pA, *pB, list, &T, &E, 0, &kind);
    }

    // A choice is read only for its own category, so both holes have to belong to it; 4 and 5
    // share the tap choice and may be mixed.
    if (categoryA == 2 && categoryB == 2)
        CompareMappedParam(794, countersinkChoice, o->countersinkChoice, list, &T, &E, &wzd_hole_reader::kCountersinkTexts);
    else if ((categoryA == 4 || categoryA == 5) && (categoryB == 4 || categoryB == 5))
        CompareMappedParam(793, tapChoice, o->tapChoice, list, &T, &E, &wzd_hole_reader::kTapTexts);

    // The name strings are this method's to delete, and the loop above was their last use.
    for (CString* name : common)
        delete name;
    // With nothing compared and nothing unmatched the holes count as equal, which also avoids a
    // division by zero.
    return extra + T > 0.0 ? E / (extra + T) : 1.0;
}

double modCvWzdHole::CompareSubType(modFeature* other, qmCompareInfoList* list)
{
    modCvWzdHole* o = ReaderAs<modCvWzdHole>(other);
    if (!o)
        return 0.0;
    double T = 0.0;
    double E = 0.0;
    CompareParam(187, holeType, o->holeType, list, &T, &E);
    // Here -1 tells that nothing was compared, where CompareParams would answer 1.
    return T > 0.0 ? E / T : -1.0;
}

double modCvWzdHole::GetSubTypeScore(modFeature* other)
{
    modCvWzdHole* o = ReaderAs<modCvWzdHole>(other);
    if (!o)
        return 0.0;
    // The bare result of one comparison, without sums; a negative one passes through as it is.
    return double(modParam<int>::Compare(holeType, o->holeType));
}

double modCvWzdHole::CompareReferences(modFeature* other, qmCompareInfoList* list)
{
    if (!other)
        return 0.0;
    // Attach takes over the reference that GetLinkedSketch hands out, and the ComPtr releases it
    // on return.
    ComPtr<ISketch> sA = ComPtr<ISketch>::Attach(GetLinkedSketch(HostFeature()));
    ComPtr<ISketch> sB = ComPtr<ISketch>::Attach(GetLinkedSketch(other->hostFeature));
    // A hole without a sketch keeps the count 0, so two such holes agree in it and go on to
    // compare two null pointers.
    long nA = 0;
    long nB = 0;
    if (sA)
        sA->GetSketchPointCount(&nA);
    if (sB)
        sB->GetSketchPointCount(&nB);
    double T = 0.0;
    double E = 0.0;
    CompareParam(431, modParam<long>(nA), modParam<long>(nB), list, &T, &E);
    if (nA == nB)
        CompareParam(189, modParam<ISketch*>(sA.Get()), modParam<ISketch*>(sB.Get()), list, &T, &E, 190);
    return T > 0.0 ? E / T : 1.0;
}

void modCvWzdHole::CopyValues(modFeature* other)
{
    modCvWzdHole* o = ReaderAs<modCvWzdHole>(other);
    if (!o)
        return;
    // Values and operators are copied into this hole's own entries, not the pointers, so each
    // reader still deletes only its own list. An entry excluded in the other hole leaves this
    // one's untouched.
    for (int i = 0; i < dimensions.GetSize(); ++i) {
        const modParam<double>* from = o->Dimension(i);
        if (from && from->op != modParamOpExcluded)
            *dimensions[i] = *from;
    }
    holeType = o->holeType;
    endCondition = o->endCondition;
    face = o->face;
    vertex = o->vertex;
}

double modCvWzdHole::GetParamScore(modFeature* other)
{
    modCvWzdHole* o = ReaderAs<modCvWzdHole>(other);
    if (!o)
        return 0.0;
    const int typeA = holeType.value;
    const int typeB = o->holeType.value;
    // The test is one-sided: when this hole is itself of type 1 or 6, the ordinary comparison
    // below is used.
    if (!wzd_hole_reader::IsThreadHoleType(typeA) && wzd_hole_reader::IsThreadHoleType(typeB))
        return GetParamScoreWithThreadHole(other);
    double T = 0.0;
    double E = 0.0;
    // Starts with a lead token, as a type's entry does, whose names begin at token 1.
    CString activeA = "01,";
    int active = 0;
    qmStrtok names(GetHoleTypeEntry(typeA), ",");
    for (int i = 1; i < names.GetCount(); ++i) {
        // Token i names position i - 1, so token 1 goes with the first dimension. Only dimensions
        // with an operator count as active.
        const modParam<double>* p = Dimension(i - 1);
        if (p && p->op != modParamOpNone) {
            activeA += names.GetToken(i) + ",";
            ++active;
        }
    }
    QMFpArray<CString*> common;
    GetCommonHoleParamNames(typeA, typeB, &common);
    CString commonList = "02,";
    for (CString* name : common) {
        modParam<double>* pA = Dimension(GetHoleParamIndex(typeA, *name));
        modParam<double>* pB = o->Dimension(GetHoleParamIndex(typeB, *name));
        if (pA && pB)
            CompareParamValues(CString(), *pA, *pB, nullptr, &T, &E);
        commonList += *name + ",";
    }
    for (CString* name : common)
        delete name;
    const int matched = CountMatchedHoleParamNames(activeA, commonList);
    CompareMappedParamByText(CString(), holeType, o->holeType, nullptr, &T, &E, &wzd_hole_reader::HoleTypeTexts());
    CompareParamValues(CString(), endCondition, o->endCondition, nullptr, &T, &E);
    // Active dimensions without a match lower the score: 5 active and 3 matched give a penalty of
    // 2, and with 4 equal of 5 compared the score is 4 / 7, about 0.57. More matches than active
    // ones bring no bonus.
    const int penalty = matched < active ? active - matched : 0;
    return penalty + T > 0.0 ? E / (penalty + T) : 1.0;
}

double modCvWzdHole::GetParamScoreWithThreadHole(modFeature* other)
{
    modCvWzdHole* o = ReaderAs<modCvWzdHole>(other);
    if (!o)
        return 0.0;
    const int typeA = holeType.value;
    const int typeB = o->holeType.value;
    double T = 0.0;
    double E = 0.0;
    const modParam<double>* major = o->GetParamByName("Major Diameter");
    const modParam<double>* minor = o->GetParamByName("Minor Diameter");
    qmStrtok names(GetHoleTypeEntry(typeA), ",");
    for (int i = 1; i < names.GetCount(); ++i) {
        const modParam<double>* p = Dimension(i - 1);
        // The search is case-sensitive and finds both "Diameter" and "Tap Drill Dia.".
        if (!p || p->op == modParamOpNone || names.GetToken(i).Find("Dia") < 0)
            continue;
        // A diameter of this hole is the other's major or its minor one: when the major one
        // does not match, that comparison alone is taken back and the minor one is tried. The
        // names compared before keep their counts.
        double t = 0.0;
        double e = 0.0;
        if (major)
            wzd_hole_reader::Score(modParam<double>::Compare(*p, *major), &t, &e);
        // Unequal sums mean that the major diameter was counted and missed. For 5 against a major
        // of 6 and a minor of 5, t = 1 and e = 0 give way to t = 1 and e = 1.
        if (t != e) {
            t = 0.0;
            e = 0.0;
            if (minor)
                wzd_hole_reader::Score(modParam<double>::Compare(*p, *minor), &t, &e);
        }
        // A diameter adds at most one comparison, so missing both costs one and not two.
        T += t;
        E += e;
    }
    QMFpArray<CString*> common;
    GetCommonHoleParamNames(typeA, typeB, &common);
    for (CString* name : common) {
        modParam<double>* pA = Dimension(GetHoleParamIndex(typeA, *name));
        modParam<double>* pB = o->Dimension(GetHoleParamIndex(typeB, *name));
        if (pA && pB)
            CompareParamValues(CString(), *pA, *pB, nullptr, &T, &E);
        delete name;
    }
    CompareMappedParamByText(CString(), holeType, o->holeType, nullptr, &T, &E, &wzd_hole_reader::HoleTypeTexts());
    CompareParamValues(CString(), endCondition, o->endCondition, nullptr, &T, &E);
    // Unlike GetParamScore, this takes no penalty for active dimensions without a counterpart.
    return T > 0.0 ? E / T : 1.0;
}
