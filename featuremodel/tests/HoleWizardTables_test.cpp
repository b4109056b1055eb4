// The hole-wizard tables: entries by type, equivalent names, indices, matched and unmatched
// names, message numbers, host bindings and categories.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>
#include <string>

#include "featuremodel/HoleWizardTables.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "ui/qmStrtok.h"

namespace halvory::test {
namespace hole_tables_test {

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
    EXPECT_FALSE(IsEquivalentHoleParamName("Thread Dia.", "Thread Dia."));
    EXPECT_FALSE(IsEquivalentHoleParamName("Minor Diameter", "Diameter"));
    EXPECT_FALSE(IsEquivalentHoleParamName("C-Bore Diameter", "C'Bore Dia."));
}

TEST(HoleWizardTables, MatchedAndUnmatchedNames)
{
    EXPECT_EQ(CountUnmatchedHoleParams(0, 25), 0);
    EXPECT_EQ(CountUnmatchedHoleParams(0, 2), 2);
    EXPECT_EQ(CountUnmatchedHoleParams(10, 24), 4);
    EXPECT_EQ(CountUnmatchedHoleParams(33, 48), 0);
    // 33 keeps its drill diameter, thread diameter and depth; 1 its minor and major diameter.
    EXPECT_EQ(CountUnmatchedHoleParams(33, 1), 5);
    EXPECT_EQ(CountMatchedHoleParamNames(GetHoleTypeEntry(10), GetHoleTypeEntry(0)), 2);
    QMFpArray<CString*> common;
    GetCommonHoleParamNames(33, 1, &common);
    ASSERT_EQ(common.GetSize(), 1);
    EXPECT_EQ(std::string(common[0]->GetString()), "Thru Tap Drill Depth");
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
    std::set<std::string> names;
    for (int type = 0; type < kHoleTypeCount; ++type)
        for (const std::string& name : Names(type))
            names.insert(name);
    EXPECT_EQ(names.size(), 34u);
    int distinct = 0;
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
    const std::pair<int, int> cases[] = {{37, 5}, {46, 4}, {24, 2}, {23, 3}, {56, 0}, {-1, 0}, {0, 0},  {9, 0},
                                         {10, 1}, {21, 1}, {22, 3}, {28, 3}, {31, 4}, {36, 4}, {42, 5}, {43, 2},
                                         {45, 2}, {55, 4}};
    for (const auto& [type, category] : cases)
        EXPECT_EQ(GetHoleCategoryOfType(type), category) << type;
}

}  // namespace hole_tables_test
}  // namespace halvory::test
