/*
 * Answers questions about hole types and their dimension names from constant text tables. A type
 * number selects an entry, which is split at its commas on each call; token 0 is the type and the
 * names follow. Two entries are compared name by name, by equal text or through the groups of
 * equivalent names. A name then leads through the bindings to its message number and to the host's
 * get and put functions. The exact spelling of a name is thus the key that joins all tables, and a
 * change in one must be made in the others.
 */
#include "featuremodel/HoleWizardTables.h"

#include <cstdio>

#include "platform/host/ISolidFeatureDefinitions.h"
#include "ui/qmStrtok.h"

namespace hole_tables {

// The order of names within an entry fixes the positions `GetHoleParamIndex` returns, so moving a
// name shifts the meaning of lists stored by position. Names must hold no digits, because
// `GetHoleTypeEntry` finds an entry by searching its whole text for the type's two digits. Long
// entries are split into adjacent literals; only the comma after the closing quote ends an entry.
const char* const kEntries[kHoleTypeCount] = {
    "00,Diameter,Depth,",
    "01,Minor Diameter,Depth,Major Diameter,",
    "02,Diameter,Depth,C-Bore Diameter,C-Bore Depth,",
    "03,Diameter,Depth,C-Sink Angle,C-Sink Diameter,",
    "04,Diameter,Depth,C-Drill Diameter,C-Drill Depth,C-Drill Angle,",
    "05,Diameter,Depth,Drill Angle,",
    "06,Minor Diameter,Depth,Major Diameter,Drill Angle,",
    "07,Diameter,Depth,C-Bore Diameter,C-Bore Depth,Drill Angle,",
    "08,Diameter,Depth,C-Sink Diameter,C-Sink Angle,Drill Angle,",
    "09,Diameter,Depth,C-Drill Diameter,C-Drill Depth,Drill Angle,C-Drill Angle,",
    "10,Hole Dia.,Hole Depth,C'Bore Dia.,C'Bore Depth,Drill Angle,Head Clearance,",
    "11,Hole Dia.,Hole Depth,C'Bore Dia.,C'Bore Depth,Mid C'Sink Dia.,Mid C'Sink Angle,Drill Angle,Head Clearance,",
    "12,Hole Dia.,Hole Depth,C'Bore Dia.,C'Bore Depth,Near C'Sink Dia.,Near C'Sink Angle,Drill Angle,Head Clearance,",
    "13,Hole Dia.,Hole Depth,C'Bore Dia.,C'Bore Depth,Near C'Sink Dia.,Near C'Sink Angle,Mid C'Sink Dia.,Mid C'Sink "
    "Angle,Drill Angle,Head Clearance,",
    "14,Thru Hole Dia.,Thru Hole Depth,C'Bore Dia.,C'Bore Depth,Head Clearance,",
    "15,Thru Hole Dia.,Thru Hole Depth,C'Bore Dia.,C'Bore Depth,Far C'Sink Dia.,Far C'Sink Angle,Head Clearance,",
    "16,Thru Hole Dia.,Thru Hole Depth,C'Bore Dia.,C'Bore Depth,Mid C'Sink Dia.,Mid C'Sink Angle,Head Clearance,",
    "17,Thru Hole Dia.,Thru Hole Depth,C'Bore Dia.,C'Bore Depth,Mid C'Sink Dia.,Mid C'Sink Angle,Far C'Sink Dia.,Far "
    "C'Sink Angle,Head Clearance,",
    "18,Thru Hole Dia.,Thru Hole Depth,C'Bore Dia.,C'Bore Depth,Near C'Sink Dia.,Near C'Sink Angle,Head Clearance,",
    "19,Thru Hole Dia.,Thru Hole Depth,C'Bore Dia.,C'Bore Depth,Near C'Sink Dia.,Near C'Sink Angle,Far C'Sink Dia.,"
    "Far C'Sink Angle,Head Clearance,",
    "20,Thru Hole Dia.,Thru Hole Depth,C'Bore Dia.,C'Bore Depth,Near C'Sink Dia.,Near C'Sink Angle,Mid C'Sink Dia.,"
    "Mid C'Sink Angle,Head Clearance,",
    "21,Thru Hole Dia.,Thru Hole Depth,C'Bore Dia.,C'Bore Depth,Near C'Sink Dia.,Near C'Sink Angle,Mid C'Sink Dia.,"
    "Mid C'Sink Angle,Far C'Sink Dia.,Far C'Sink Angle,Head Clearance,",
    "22,Hole Dia.,Hole Depth,Drill Angle,",
    "23,Hole Dia.,Hole Depth,Near C'Sink Dia.,Near C'Sink Angle,Drill Angle,",
    "24,Hole Dia.,Hole Depth,C'Sink Dia.,C'Sink Angle,Drill Angle,Head Clearance,",
    "25,Thru Hole Dia.,Thru Hole Depth,",
    "26,Thru Hole Dia.,Thru Hole Depth,Far C'Sink Dia.,Far C'Sink Angle,",
    "27,Thru Hole Dia.,Thru Hole Depth,Near C'Sink Dia.,Near C'Sink Angle,",
    "28,Thru Hole Dia.,Thru Hole Depth,Near C'Sink Dia.,Near C'Sink Angle,Far C'Sink Dia.,Far C'Sink Angle,",
    "29,Thru Hole Dia.,Thru Hole Depth,C'Sink Dia.,C'Sink Angle,Head Clearance,",
    "30,Thru Hole Dia.,Thru Hole Depth,C'Sink Dia.,C'Sink Angle,Far C'Sink Dia.,Far C'Sink Angle,Head Clearance,",
    "31,Tap Drill Dia.,Tap Drill Depth,Thread Dia.,Thread Depth,Drill Angle,",
    "32,Tap Drill Dia.,Tap Drill Depth,Thread Dia.,Thread Depth,Near C'Sink Dia.,Near C'Sink Angle,Drill Angle,",
    "33,Thru Tap Drill Dia.,Thru Tap Drill Depth,Thread Dia.,Thread Depth,",
    "34,Thru Tap Drill Dia.,Thru Tap Drill Depth,Thread Dia.,Thread Depth,Far C'Sink Dia.,Far C'Sink Angle,",
    "35,Thru Tap Drill Dia.,Thru Tap Drill Depth,Thread Dia.,Thread Depth,Near C'Sink Dia.,Near C'Sink Angle,",
    "36,Thru Tap Drill Dia.,Thru Tap Drill Depth,Thread Dia.,Thread Depth,Near C'Sink Dia.,Near C'Sink Angle,Far "
    "C'Sink Dia.,Far C'Sink Angle,",
    "37,Tap Drill Dia.,Tap Drill Depth,Thread Dia.,Thread Angle,Thread Depth,Drill Angle,",
    "38,Tap Drill Dia.,Tap Drill Depth,Thread Dia.,Thread Angle,Thread Depth,C'Sink Dia.,C'Sink Angle,Drill Angle,",
    "39,Thru Tap Drill Dia.,Thru Tap Drill Depth,Thread Dia.,Thread Angle,Thread Depth,",
    "40,Thru Tap Drill Dia.,Thru Tap Drill Depth,Thread Dia.,Thread Angle,Thread Depth,Far C'Sink Dia.,Far C'Sink "
    "Angle,",
    "41,Thru Tap Drill Dia.,Thru Tap Drill Depth,Thread Dia.,Thread Angle,Thread Depth,Near C'Sink Dia.,Near C'Sink "
    "Angle,",
    "42,Thru Tap Drill Dia.,Thru Tap Drill Depth,Thread Dia.,Thread Angle,Thread Depth,Near C'Sink Dia.,Near C'Sink "
    "Angle,Far C'Sink Dia.,Far C'Sink Angle,",
    "43,Hole Dia.,Hole Depth,C'Sink Dia.,C'Sink Angle,Drill Angle,Head Clearance,",
    "44,Thru Hole Dia.,Thru Hole Depth,C'Sink Dia.,C'Sink Angle,Head Clearance,",
    "45,Thru Hole Dia.,Thru Hole Depth,C'Sink Dia.,C'Sink Angle,Far C'Sink Dia.,Far C'Sink Angle,Head Clearance,",
    "46,Tap Drill Dia.,Tap Drill Depth,Thread Dia.,Thread Depth,Drill Angle,",
    "47,Tap Drill Dia.,Tap Drill Depth,Thread Dia.,Thread Depth,Near C'Sink Dia.,Near C'Sink Angle,Drill Angle,",
    "48,Thru Tap Drill Dia.,Thru Tap Drill Depth,Thread Dia.,Thread Depth",
    "49,Thru Tap Drill Dia.,Thru Tap Drill Depth,Thread Dia.,Thread Depth,Near C'Sink Dia.,Near C'Sink Angle,",
    "50,Thru Tap Drill Dia.,Thru Tap Drill Depth,Thread Dia.,Thread Depth,Far C'Sink Dia.,Far C'Sink Angle,",
    "51,Thru Tap Drill Dia.,Thru Tap Drill Depth,Thread Dia.,Thread Depth,Near C'Sink Dia.,Near C'Sink Angle,Far "
    "C'Sink Dia.,Far C'Sink Angle,",
    "52,Thru Tap Drill Dia.,Thru Tap Drill Depth,Thread Dia.,Thread Depth",
    "53,Thru Tap Drill Dia.,Thru Tap Drill Depth,Thread Dia.,Thread Depth,Near C'Sink Dia.,Near C'Sink Angle,",
    "54,Thru Tap Drill Dia.,Thru Tap Drill Depth,Thread Dia.,Thread Depth,Far C'Sink Dia.,Far C'Sink Angle,",
    "55,Thru Tap Drill Dia.,Thru Tap Drill Depth,Thread Dia.,Thread Depth,Near C'Sink Dia.,Near C'Sink Angle,Far "
    "C'Sink Dia.,Far C'Sink Angle,",
};

// One group for the main diameter and one for the main depth. Other names match by equal text
// only: "C-Bore Depth" of type 2 and "C'Bore Depth" of type 10 are no counterparts, though both
// are bound to the same host value. No entry holds two names of one group, which
// `CountUnmatchedHoleParams` relies on.
const char* const kGroups[2] = {
    "Diameter,Hole Dia.,Thru Hole Dia.,Tap Drill Dia.,Thru Tap Drill Dia.",
    "Depth,Hole Depth,Thru Hole Depth,Tap Drill Depth,Thru Tap Drill Depth",
};

// Ties a name to its message number and to a pair of member function pointers, which a caller
// applies to a hole definition object of its own.
struct NameBinding {
    const char* name;
    int id;
    qmHoleParamGetter get;
    qmHoleParamSetter put;
};

// Pastes the value's name after Get and Set, so both functions of a row belong to the same host
// value.
#define HALVORY_HOLE_BINDING(text, id, value) \
    {text, id, &IWizardHoleFeatureData::Get##value, &IWizardHoleFeatureData::Set##value}

// Rows stand in the order of their numbers, 153 to 186 without a gap, and `HoleParamNameList`
// takes its order from here; a new row belongs at the end. Several names may share a host value:
// "C-Bore Diameter" (157) and "C'Bore Dia." (167) both reach CounterboreDiameter. A name used in
// an entry but absent here would get -1 and null from the lookups.
const NameBinding kBindings[] = {
    HALVORY_HOLE_BINDING("Diameter", 153, Diameter),
    HALVORY_HOLE_BINDING("Depth", 154, Depth),
    HALVORY_HOLE_BINDING("Minor Diameter", 155, MinorDiameter),
    HALVORY_HOLE_BINDING("Major Diameter", 156, MajorDiameter),
    HALVORY_HOLE_BINDING("C-Bore Diameter", 157, CounterboreDiameter),
    HALVORY_HOLE_BINDING("C-Bore Depth", 158, CounterboreDepth),
    HALVORY_HOLE_BINDING("C-Sink Angle", 159, CountersinkAngle),
    HALVORY_HOLE_BINDING("C-Sink Diameter", 160, CountersinkDiameter),
    HALVORY_HOLE_BINDING("C-Drill Diameter", 161, CounterdrillDiameter),
    HALVORY_HOLE_BINDING("C-Drill Depth", 162, CounterdrillDepth),
    HALVORY_HOLE_BINDING("C-Drill Angle", 163, CounterdrillAngle),
    HALVORY_HOLE_BINDING("Drill Angle", 164, DrillAngle),
    HALVORY_HOLE_BINDING("Hole Dia.", 165, HoleDiameter),
    HALVORY_HOLE_BINDING("Hole Depth", 166, HoleDepth),
    HALVORY_HOLE_BINDING("C'Bore Dia.", 167, CounterboreDiameter),
    HALVORY_HOLE_BINDING("C'Bore Depth", 168, CounterboreDepth),
    HALVORY_HOLE_BINDING("Mid C'Sink Dia.", 169, MidCountersinkDiameter),
    HALVORY_HOLE_BINDING("Mid C'Sink Angle", 170, MidCountersinkAngle),
    HALVORY_HOLE_BINDING("Near C'Sink Dia.", 171, NearCountersinkDiameter),
    HALVORY_HOLE_BINDING("Near C'Sink Angle", 172, NearCountersinkAngle),
    HALVORY_HOLE_BINDING("Thru Hole Dia.", 173, ThruHoleDiameter),
    HALVORY_HOLE_BINDING("Thru Hole Depth", 174, ThruHoleDepth),
    HALVORY_HOLE_BINDING("Far C'Sink Dia.", 175, FarCountersinkDiameter),
    HALVORY_HOLE_BINDING("Far C'Sink Angle", 176, FarCountersinkAngle),
    HALVORY_HOLE_BINDING("C'Sink Dia.", 177, CountersinkDiameter),
    HALVORY_HOLE_BINDING("C'Sink Angle", 178, CountersinkAngle),
    HALVORY_HOLE_BINDING("Head Clearance", 179, HeadClearance),
    HALVORY_HOLE_BINDING("Tap Drill Dia.", 180, TapDrillDiameter),
    HALVORY_HOLE_BINDING("Tap Drill Depth", 181, TapDrillDepth),
    HALVORY_HOLE_BINDING("Thread Dia.", 182, ThreadDiameter),
    HALVORY_HOLE_BINDING("Thread Depth", 183, ThreadDepth),
    HALVORY_HOLE_BINDING("Thru Tap Drill Dia.", 184, ThruTapDrillDiameter),
    HALVORY_HOLE_BINDING("Thru Tap Drill Depth", 185, ThruTapDrillDepth),
    HALVORY_HOLE_BINDING("Thread Angle", 186, ThreadAngle),
};

#undef HALVORY_HOLE_BINDING

// Puts a comma after each name, the last one included, so the text begins "Diameter,Depth,Minor
// Diameter,".
CString JoinBindingNames()
{
    CString list;
    for (const NameBinding& b : kBindings) {
        list += b.name;
        list += ",";
    }
    return list;
}

// The result points into the constant table: it stays valid throughout and is not to be deleted.
const NameBinding* FindBinding(const CString& name)
{
    for (const NameBinding& b : kBindings)
        if (name == b.name)
            return &b;
    return nullptr;
}

// Whether a name has a counterpart, equal or equivalent, among the names of an entry (its
// leading token skipped).
bool HasCounterpart(const CString& name, qmStrtok& names)
{
    for (int j = 1; j < names.GetCount(); ++j) {
        const CString other = names.GetToken(j);
        // Both tests are needed, since a name outside the groups, such as "Drill Angle", is not
        // equivalent even to itself.
        if (other == name || IsEquivalentHoleParamName(name, other))
            return true;
    }
    return false;
}

}  // namespace hole_tables

CString GetHoleTypeEntry(int type)
{
    char digits[16];
    // Padding to two digits makes type 7 search for "07", which occurs only at the head of its own
    // entry. Type 56 gives "56", which no entry holds, so the result is empty.
    std::snprintf(digits, sizeof digits, "%02d", type);
    for (const char* entry : hole_tables::kEntries)
        if (CString(entry).Find(digits) >= 0)
            return CString(entry);
    return CString();
}

bool IsEquivalentHoleParamName(const CString& a, const CString& b)
{
    for (const char* group : hole_tables::kGroups) {
        qmStrtok names(group, ",");
        // The flags start afresh for each group, so a name from the diameter group and one from
        // the depth group never combine: "Diameter" with "Hole Depth" is false.
        bool hasA = false;
        bool hasB = false;
        for (int i = 0; i < names.GetCount(); ++i) {
            const CString name = names.GetToken(i);
            hasA = hasA || name == a;
            hasB = hasB || name == b;
        }
        if (hasA && hasB)
            return true;
    }
    return false;
}

int GetHoleParamIndex(int type, const CString& name)
{
    qmStrtok tokens(GetHoleTypeEntry(type), ",");
    for (int i = 0; i < tokens.GetCount(); ++i) {
        const CString token = tokens.GetToken(i);
        // The type token sits at 0, hence the 1 taken off. For type 10, "Thru Hole Dia." meets the
        // equivalent "Hole Dia." at token 1 and gives 0, while "Head Clearance" at token 6 gives
        // 5.
        if (token == name || IsEquivalentHoleParamName(token, name))
            return i - 1;
    }
    return -1;
}

int CountMatchedHoleParamNames(const CString& listA, const CString& listB)
{
    qmStrtok a(listA, ",");
    qmStrtok b(listB, ",");
    int matched = 0;
    // Starts at 1 to leave out the type token, which is not a dimension.
    for (int i = 1; i < a.GetCount(); ++i)
        if (hole_tables::HasCounterpart(a.GetToken(i), b))
            ++matched;
    return matched;
}

int CountUnmatchedHoleParams(int typeA, int typeB)
{
    const CString entryA = GetHoleTypeEntry(typeA);
    const CString entryB = GetHoleTypeEntry(typeB);
    qmStrtok a(entryA, ",");
    qmStrtok b(entryB, ",");
    // Each match removes one name from both sides, hence the doubling, and the final 2 stands for
    // the two type tokens. Types 0 and 22 have 3 and 4 tokens and two matches through the groups:
    // 3 + 4 - 4 - 2 = 1, the "Drill Angle" of type 22.
    return a.GetCount() + b.GetCount() - 2 * CountMatchedHoleParamNames(entryA, entryB) - 2;
}

void GetCommonHoleParamNames(int typeA, int typeB, QMFpArray<CString*>* out)
{
    if (!out)
        return;
    qmStrtok a(GetHoleTypeEntry(typeA), ",");
    qmStrtok b(GetHoleTypeEntry(typeB), ",");
    for (int i = 1; i < a.GetCount(); ++i) {
        const CString name = a.GetToken(i);
        // The copy keeps the spelling of type A: types 0 and 22 give "Diameter" and "Depth", not
        // "Hole Dia." and "Hole Depth". `GetHoleParamIndex` still finds them in either type
        // through the groups. Names already in `out` are left in place.
        if (hole_tables::HasCounterpart(name, b))
            out->Add(new CString(name));
    }
}

// The bindings are constant data and so are ready before this runs. Initializers of globals in
// other source files must not read the list, as the order between files is not fixed.
const CString HoleParamNameList = hole_tables::JoinBindingNames();

// No equivalence is applied: "Diameter" gives 153 and "Hole Dia." gives 165, so each spelling
// keeps its own message.
int GetHoleParamNameId(const CString& name)
{
    const hole_tables::NameBinding* b = hole_tables::FindBinding(name);
    return b ? b->id : -1;
}

// A caller must test for null before applying the result to a definition object.
qmHoleParamGetter GetHoleParamGetter(const CString& name)
{
    const hole_tables::NameBinding* b = hole_tables::FindBinding(name);
    return b ? b->get : nullptr;
}

// Comes from the same row as the getter, so a value read under a name is written back to the same
// host value.
qmHoleParamSetter GetHoleParamSetter(const CString& name)
{
    const hole_tables::NameBinding* b = hole_tables::FindBinding(name);
    return b ? b->put : nullptr;
}

// The ranges and cases do not overlap, so the order of the tests does not affect the result. Type
// 12 gives 1, type 33 gives 4, type 39 gives 5, and types 5 and 60 both fall through to 0.
int GetHoleCategoryOfType(int type)
{
    if (type >= 10 && type <= 21)
        return 1;
    // Types 22 to 30 mix two categories, so they are listed one by one; 43 to 45 join the
    // countersunk ones.
    switch (type) {
    case 24: case 29: case 30: case 43: case 44: case 45: return 2;
    case 22: case 23: case 25: case 26: case 27: case 28: return 3;
    default: break;
    }
    if ((type >= 31 && type <= 36) || (type >= 46 && type <= 55))
        return 4;
    if (type >= 37 && type <= 42)
        return 5;
    return 0;
}
