// The hole-wizard tables: entries by type, equivalent names, indices, matched and unmatched
// names, message numbers, host bindings and categories.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>
#include <string>

#include "featuremodel/HoleWizardTables.h"
#include "featuremodel/modCvWzdHole.h"
#include "featuremodel/modFeatureKinds.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "ui/qmStrtok.h"

namespace halvory::test {
namespace hole_tables_test {

// Splits a type's entry at the commas and skips token 0, the type number: "00,Diameter,Depth,"
// gives Diameter and Depth. The position in the result is the index that GetHoleParamIndex
// returns. A type outside the table has an empty entry and so gives no names.
std::vector<std::string> Names(int type)
{
    qmStrtok tokens(GetHoleTypeEntry(type), ",");
    std::vector<std::string> out;
    for (int i = 1; i < tokens.GetCount(); ++i)
        out.push_back(tokens.GetToken(i).GetString());
    return out;
}

TEST(HoleWizardTables, EntriesByType)
{
    EXPECT_EQ(std::string(GetHoleTypeEntry(0).GetString()), "00,Diameter,Depth,");
    EXPECT_EQ(std::string(GetHoleTypeEntry(13).GetString()),
              "13,Hole Dia.,Hole Depth,C'Bore Dia.,C'Bore Depth,Near C'Sink Dia.,Near C'Sink Angle,Mid C'Sink Dia.,"
              "Mid C'Sink Angle,Drill Angle,Head Clearance,");
    EXPECT_EQ(std::string(GetHoleTypeEntry(37).GetString()),
              "37,Tap Drill Dia.,Tap Drill Depth,Thread Dia.,Thread Angle,Thread Depth,Drill Angle,");
    EXPECT_EQ(std::string(GetHoleTypeEntry(48).GetString()),
              "48,Thru Tap Drill Dia.,Thru Tap Drill Depth,Thread Dia.,Thread Depth");
    // Every type finds its own entry; the longest have 10 and 11 names, within the reader's 15.
    size_t longest = 0;
    for (int type = 0; type < kHoleTypeCount; ++type) {
        const std::string entry = GetHoleTypeEntry(type).GetString();
        // The length is asserted first because the two checks below read the two digits and the
        // comma at position 2.
        ASSERT_GE(entry.size(), 3u) << type;
        EXPECT_EQ(std::stoi(entry.substr(0, 2)), type);
        EXPECT_EQ(entry[2], ',');
        for (const std::string& name : Names(type))
            EXPECT_NE(GetHoleParamNameId(name.c_str()), -1) << type << " " << name;
        longest = std::max(longest, Names(type).size());
    }
    EXPECT_EQ(Names(13).size(), 10u);
    EXPECT_EQ(Names(21).size(), 11u);
    EXPECT_EQ(longest, 11u);
    // Types 48 and 52 split like 33 although their entries end without a comma.
    EXPECT_EQ(Names(48), Names(33));
    EXPECT_EQ(Names(52), Names(33));
    EXPECT_EQ(Names(33).size(), 4u);
    // Numbers on both sides of the table, 56 being the first one past its end, give an empty entry
    // rather than a neighbour's.
    for (int type : {-1, 56, 100, -12})
        EXPECT_TRUE(GetHoleTypeEntry(type).IsEmpty()) << type;
}

TEST(HoleWizardTables, IndicesAndEquivalentNames)
{
    struct Case {
        int type;
        const char* name;
        int index;
    };
    // Indices count from 0 after the type number. Type 5 begins with "Diameter", and "Hole Dia."
    // finds it as an equivalent name. In type 1 "Diameter" finds nothing, since "Minor Diameter"
    // is not an equivalent. The type number "00" is no name, and case matters, so "diameter"
    // fails.
    const Case cases[] = {
        {5, "Drill Angle", 2}, {5, "Hole Dia.", 0},  {1, "Diameter", -1},     {1, "Minor Diameter", 0},
        {10, "Diameter", 0},   {33, "Depth", 1},     {21, "Head Clearance", 10}, {56, "Diameter", -1},
        {0, "00", -1},         {2, "C'Bore Dia.", -1}, {2, "C-Bore Diameter", 2}, {0, "diameter", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetHoleParamIndex(c.type, c.name), c.index) << c.type << " " << c.name;
    EXPECT_TRUE(IsEquivalentHoleParamName("Diameter", "Thru Tap Drill Dia."));
    EXPECT_TRUE(IsEquivalentHoleParamName("Tap Drill Depth", "Depth"));
    EXPECT_FALSE(IsEquivalentHoleParamName("Diameter", "Depth"));
    // Outside the groups of main diameters and depths a name is not equivalent even to itself, so
    // a caller must also test for identical names.
    EXPECT_FALSE(IsEquivalentHoleParamName("Thread Dia.", "Thread Dia."));
    EXPECT_FALSE(IsEquivalentHoleParamName("Minor Diameter", "Diameter"));
    // The two spellings are separate names here, although both lead to the same host value.
    EXPECT_FALSE(IsEquivalentHoleParamName("C-Bore Diameter", "C'Bore Dia."));
}

TEST(HoleWizardTables, MatchedAndUnmatchedNames)
{
    // Names left without a partner are counted on both sides, and equivalent names are partners.
    // Types 33 and 48 have the same four names, so nothing is left over.
    EXPECT_EQ(CountUnmatchedHoleParams(0, 25), 0);
    EXPECT_EQ(CountUnmatchedHoleParams(0, 2), 2);
    EXPECT_EQ(CountUnmatchedHoleParams(10, 24), 4);
    EXPECT_EQ(CountUnmatchedHoleParams(33, 48), 0);
    // 33 keeps its drill diameter, thread diameter and depth; 1 its minor and major diameter.
    EXPECT_EQ(CountUnmatchedHoleParams(33, 1), 5);
    // "Hole Dia." and "Hole Depth" pair with "Diameter" and "Depth" by equivalence, not by
    // spelling.
    EXPECT_EQ(CountMatchedHoleParamNames(GetHoleTypeEntry(10), GetHoleTypeEntry(0)), 2);
    QMFpArray<CString*> common;
    GetCommonHoleParamNames(33, 1, &common);
    ASSERT_EQ(common.GetSize(), 1);
    // The common name is spelled as in the first type given, 33.
    EXPECT_EQ(std::string(common[0]->GetString()), "Thru Tap Drill Depth");
    // The strings are allocated for the caller, who has to delete them; the array holds only
    // pointers.
    for (int i = 0; i < common.GetSize(); ++i)
        delete common[i];
    QMFpArray<CString*> none;
    GetCommonHoleParamNames(0, 56, &none);
    EXPECT_EQ(none.GetSize(), 0);
}

TEST(HoleWizardTables, MessagesAndHostBindings)
{
    EXPECT_EQ(GetHoleParamNameId("Diameter"), 153);
    EXPECT_EQ(GetHoleParamNameId("Far C'Sink Angle"), 176);
    EXPECT_EQ(GetHoleParamNameId("Thread Angle"), 186);
    EXPECT_EQ(GetHoleParamNameId("00"), -1);
    EXPECT_EQ(GetHoleParamNameId("Thread dia."), -1);
    // Four pairs of names share a host value: 34 names, 30 values.
    EXPECT_EQ(GetHoleParamGetter("C-Bore Diameter"), GetHoleParamGetter("C'Bore Dia."));
    EXPECT_EQ(GetHoleParamSetter("C-Sink Angle"), GetHoleParamSetter("C'Sink Angle"));
    EXPECT_EQ(GetHoleParamGetter("C-Sink Diameter"), &IWizardHoleFeatureData::GetCountersinkDiameter);
    EXPECT_EQ(GetHoleParamSetter("Thru Tap Drill Depth"), &IWizardHoleFeatureData::SetThruTapDrillDepth);
    EXPECT_EQ(GetHoleParamGetter("Head"), nullptr);
    EXPECT_EQ(GetHoleParamSetter(""), nullptr);
    // The set merges names that several types share, so each is counted once.
    std::set<std::string> names;
    for (int type = 0; type < kHoleTypeCount; ++type)
        for (const std::string& name : Names(type))
            names.insert(name);
    EXPECT_EQ(names.size(), 34u);
    int distinct = 0;
    // Pointers to member functions can be compared for equality but have no order, so a vector
    // with a linear search stands in for a set.
    std::vector<qmHoleParamGetter> seen;
    for (const std::string& name : names) {
        qmHoleParamGetter g = GetHoleParamGetter(name.c_str());
        ASSERT_NE(g, nullptr) << name;
        if (std::find(seen.begin(), seen.end(), g) == seen.end()) {
            seen.push_back(g);
            ++distinct;
        }
    }
    EXPECT_EQ(distinct, 30);
}

TEST(HoleWizardTables, Categories)
{
    // Each pair is a type and its category. The categories do not follow the numbers in one run:
    // 22 and 23 are in 3, 24 in 2 and 28 in 3 again, so neighbours on both sides of a change are
    // checked. Category 0 is given for types 0 and 9 as well as for numbers outside the table, so
    // it does not tell the two apart.
    const std::pair<int, int> cases[] = {{37, 5}, {46, 4}, {24, 2}, {23, 3}, {56, 0}, {-1, 0}, {0, 0},  {9, 0},
                                         {10, 1}, {21, 1}, {22, 3}, {28, 3}, {31, 4}, {36, 4}, {42, 5}, {43, 2},
                                         {45, 2}, {55, 4}};
    for (const auto& [type, category] : cases)
        EXPECT_EQ(GetHoleCategoryOfType(type), category) << type;
}

// A hole model without a host feature, of one type, its dimensions numbered 1, 2, 3 ... by position.
struct TypedHole {
    explicit TypedHole(int type) : model(nullptr, nullptr)
    {
        // The reader gets the address of the model and is stored in it, while the second pointer
        // keeps its full type for the tests.
        model.reader = reader = new modCvWzdHole(&model);
        // The type must be set before any lookup by name, because names are resolved against it.
        reader->holeType.value = type;
        for (int i = 0; i < reader->dimensions.GetSize(); ++i)
            *reader->dimensions[i] = modParam<double>(i + 1.0, modParamOpNone);
    }
    modWzdHole model;
    modCvWzdHole* reader;
};

// The names of the main diameter and depth stand for each other across types; a name a type
// lacks resolves to nothing, and so does every name of a type outside the table.
TEST(HoleWizardTables, NamesResolveInTheModelsOwnType)
{
    struct Case {
        int type;
        const char* name;
        int position;
    };
    // The position is the index within the type, and the same name can stand elsewhere in another
    // type: "C-Sink Diameter" is at 3 in type 3 and at 2 in type 8. Type 1 accepts "Hole Depth" as
    // an equivalent of its depth but has no partner for "Hole Dia.".
    const Case cases[] = {
        {0, "Hole Dia.", 0},         {14, "Hole Dia.", 0},          {33, "Hole Dia.", 0},
        {1, "Hole Dia.", -1},        {6, "Hole Dia.", -1},          {1, "Hole Depth", 1},
        {6, "Hole Depth", 1},        {1, "Major Diameter", 2},      {6, "Major Diameter", 2},
        {3, "C'Sink Dia.", -1},      {8, "C'Sink Dia.", -1},        {3, "C-Sink Angle", 2},
        {3, "C-Sink Diameter", 3},   {8, "C-Sink Diameter", 2},     {8, "C-Sink Angle", 3},
        {31, "Thru Hole Depth", 1},  {56, "Hole Dia.", -1},         {-1, "Diameter", -1},
        {100, "Depth", -1},          {48, "Thread Depth", 3},       {52, "Thread Dia.", 2},
        {23, "Diameter", 0},         {28, "Depth", 1},              {13, "Drill Angle", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.name);
        EXPECT_EQ(GetHoleParamIndex(c.type, c.name), c.position);
        // A new hole for each case, since the set below changes its dimensions.
        TypedHole hole(c.type);
        modParam<double>* p = hole.reader->GetParamByName(c.name);
        if (c.position < 0) {
            EXPECT_EQ(p, nullptr);
        } else {
            ASSERT_NE(p, nullptr);
            // For type 13, "Drill Angle" is at position 8 and must read 9.
            EXPECT_EQ(p->value, c.position + 1.0);
        }
        // A set value lands at the position, with its operator, or nowhere.
        hole.reader->SetParamByName(c.name, modParam<double>(-7.5, modParamOpGreaterEqual));
        // With position -1 no i matches, so all dimensions must keep their value and operator: a
        // set under an unknown name changes nothing.
        for (int i = 0; i < hole.reader->dimensions.GetSize(); ++i) {
            const modParam<double>& d = *hole.reader->dimensions[i];
            EXPECT_EQ(d.value, i == c.position ? -7.5 : i + 1.0) << i;
            EXPECT_EQ(d.op, i == c.position ? modParamOpGreaterEqual : modParamOpNone) << i;
        }
    }
    // "Major Diameter" stands only in types 1 and 6.
    for (int type = 0; type < kHoleTypeCount; ++type)
        EXPECT_EQ(GetHoleParamIndex(type, "Major Diameter"), type == 1 || type == 6 ? 2 : -1) << type;
}

TEST(HoleWizardTables, TheMainDiameterOfEveryType)
{
    std::map<int, std::string> expected;
    // All types start with the commonest case of this table, and the loops below overwrite the
    // exceptions, so this one has to run first. Types 14 to 21, 25 to 30, 44 and 45 keep "Thru
    // Hole Dia.".
    for (int type = 0; type < kHoleTypeCount; ++type)
        expected[type] = "Thru Hole Dia.";
    for (int type : {0, 2, 3, 4, 5, 7, 8, 9})
        expected[type] = "Diameter";
    for (int type : {1, 6})
        expected[type] = "Minor Diameter";
    for (int type : {10, 11, 12, 13, 22, 23, 24, 43})
        expected[type] = "Hole Dia.";
    for (int type : {31, 32, 37, 38, 46, 47})
        expected[type] = "Tap Drill Dia.";
    for (int type : {33, 34, 35, 36, 39, 40, 41, 42, 48, 49, 50, 51, 52, 53, 54, 55})
        expected[type] = "Thru Tap Drill Dia.";
    // Numbers outside the table have no main diameter, and their name is empty.
    expected[56] = expected[-1] = expected[200] = "";
    for (const auto& [type, name] : expected) {
        SCOPED_TRACE(type);
        EXPECT_EQ(std::string(modCvWzdHole::GetDiameterParamName(type).GetString()), name);
        // The main diameter is each type's first name: position 0, which holds 1 here.
        TypedHole hole(type);
        // The value -1 reports that there is no main diameter; it cannot be mistaken for a stored
        // one, as the dimensions here start at 1.
        EXPECT_EQ(hole.reader->GetMainDiameter(), name.empty() ? -1.0 : 1.0);
        if (!name.empty()) {
            // Ties the separate list of main diameter names to the table: each must be the first
            // name of its type.
            EXPECT_EQ(GetHoleParamIndex(type, name.c_str()), 0);
        }
    }
}

}  // namespace hole_tables_test
}  // namespace halvory::test
