// Property groups read from real host documents: the group base's comparison rules, the file
// groups (custom properties, external references, file facts), the general groups and the
// document option groups with the conditions between their items.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "compare/documents/CvDocPropItems.h"
#include "compare/documents/modProperty.h"
#include "compare/documents/tests/DocumentCompareFixture.h"
#include "framework/BstrArg.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelDocServices.h"
#include "platform/win/Files.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

// A group holding the long items it is given.
class TestLongGroup : public modProperty {
 public:
  // Items are built here, not in CreateItems, so a test can call Compare straight after
  // construction. Ids count up from 3000 by position: values {1, 2} give item 3000 holding 1 and
  // item 3001 holding 2, so two groups agree on the ids of the positions they share and only the
  // values decide.
  TestLongGroup(int id, CCvModelDoc* doc, std::vector<long> values) : modProperty(id, doc, PropItemAllDocs) {
    for (std::size_t i = 0; i < values.size(); ++i)
      AddItem(new LongPropItem(3000 + int(i), doc, 0, nullptr, nullptr, 0, PropItemAllDocs, values[i]));
  }
};

// Fixture helpers that write straight into the host document behind a CCvModelDoc. A property
// group holds its own copy of what it read, so a value set here reaches an existing group only at
// its next ReadItems. The id arguments are host option ids, the third column of the group tables
// below, not item ids.
class modPropertyTest : public DocumentCompareTest {
 protected:
  void SetToggle(CCvModelDoc* doc, long id, bool on) {
    VARIANT_BOOL ok = 0;
    // VARIANT_TRUE is -1 and not 1, so the bool is mapped explicitly instead of being cast.
    doc->GetModelDoc()->SetUserPreferenceToggle(id, on ? VARIANT_TRUE : VARIANT_FALSE, &ok);
  }
  void SetInt(CCvModelDoc* doc, long id, long value) {
    VARIANT_BOOL ok = 0;
    doc->GetModelDoc()->SetUserPreferenceIntegerValue(id, value, &ok);
  }
  void SetText(CCvModelDoc* doc, long id, const char* value) {
    VARIANT_BOOL ok = 0;
    // The BstrArg temporary lives until the end of this statement, so its string is valid for the
    // whole call.
    doc->GetModelDoc()->SetUserPreferenceTextValue(id, BstrArg(value), &ok);
  }
  void AddCustom(CCvModelDoc* doc, const char* name, const char* value) {
    VARIANT_BOOL ok = 0;
    IModelDoc2* doc2 = doc->GetModelDoc2();
    doc2->AddCustomInfo(BstrArg(""), BstrArg(name), BstrArg(value), &ok);
    // Gives back the reference that GetModelDoc2 handed out. The pointer from GetModelDoc is used
    // in the setters above without a Release, so the two getters must not be swapped without
    // changing the release too.
    doc2->Release();
  }
  void AddReference(CCvModelDoc* doc, const char* name, long status) {
    IModelDocServices* services = nullptr;
    // QueryInterface adds a reference on success, which the Release at the end of this helper
    // balances.
    doc->GetModelDoc()->QueryInterface(IID_OF(IModelDocServices), reinterpret_cast<void**>(&services));
    // A fatal assertion returns only from the function it stands in, so on failure this helper
    // ends and the calling test runs on. It also requires the helper to return void.
    ASSERT_NE(services, nullptr);
    VARIANT_BOOL ok = 0;
    // The reference gets a name and a path made from it: "a.crvprt" is stored with
    // "/models/a.crvprt". The file need not exist for these tests, which look only at counts by
    // status.
    services->AddExternalReference(nullptr, BstrArg(name), BstrArg(CString("/models/") + name), status, &ok);
    services->Release();
  }
  // The total of units compared, from a comparison with counters.
  static double CountedUnits(modProperty& a, modProperty& b) {
    // Items add to total only when they take part in the comparison, so the sum shows how many
    // counted and not how many were equal. The null last argument means no difference records are
    // collected.
    double total = 0, equal = 0;
    for (int k = 0; k < a.GetItems().GetSize() && k < b.GetItems().GetSize(); ++k)
      a.GetItems()[k]->Compare(b.GetItems()[k], total, equal, nullptr);
    return total;
  }
};

// Compare answers on three levels. -1 means the groups cannot be compared at all (another group
// id, or no group), 0 means the item counts differ, and otherwise the score is the equal share of
// the compared units.
TEST_F(modPropertyTest, BaseComparisonScoresByIdsCountsAndEqualItems) {
  struct Case {
    const char* what;
    int id1, id2;
    std::vector<long> values1, values2;
    double score;
  };
  // In the last case three of the four pairs are equal, 3 / 4 = 0.75. Two empty groups have
  // nothing to divide by and still score 1, so an empty group never lowers a result.
  const Case cases[] = {
      {"other group id", 10, 11, {1}, {1}, -1},
      {"other item count", 10, 10, {1, 2}, {1}, 0},
      {"two empty groups", 10, 10, {}, {}, 1},
      {"all equal", 10, 10, {1, 2}, {1, 2}, 1},
      {"one of four differs", 10, 10, {1, 2, 3, 4}, {1, 2, 3, 5}, 0.75},
  };
  for (const Case& c : cases) {
    TestLongGroup a(c.id1, m_part, c.values1), b(c.id2, m_part2, c.values2);
    modPropertyDiff diff;
    EXPECT_DOUBLE_EQ(a.Compare(&b, &diff), c.score) << c.what;
    // Only a differing item leaves a record. Groups that fail on id or item count score -1 or 0
    // and leave the difference list empty, so a low score does not imply that there is something
    // to list.
    const int expectedRecords = c.score == 0.75 ? 1 : 0;
    EXPECT_EQ(diff.m_diffs.GetSize(), expectedRecords) << c.what;
  }
  TestLongGroup a(10, m_part, {1});
  // Both arguments may be null: a missing partner group gives -1, and a missing diff just means
  // nothing is recorded.
  EXPECT_EQ(a.Compare(nullptr, nullptr), -1);
}

// The mask is a sum of bits: 1 for parts, 2 for assemblies, 4 for drawings. Mask 6 is 2 + 4 and so
// leaves a part out, 5 is 1 + 4 and leaves an assembly out. Without a document no kind can match,
// so even the full mask 7 does not apply.
TEST_F(modPropertyTest, GroupAppliesOnlyToTheKindsOfItsMask) {
  struct Case {
    CCvModelDoc* doc;
    int mask;
    bool applies;
  };
  const Case cases[] = {{m_part, 1, true},     {m_part, 6, false},    {m_assembly, 2, true},
                        {m_assembly, 5, false}, {m_drawing, 4, true}, {m_drawing, 3, false},
                        {nullptr, 7, false}};
  for (const Case& c : cases) EXPECT_EQ(modProperty(1, c.doc, c.mask).AppliesToDocType(), c.applies) << c.mask;
}

TEST_F(modPropertyTest, CustomPropertiesPairByNameIgnoringCase) {
  // Text 1654 becomes the name of the record for properties without a partner, which is how the
  // check at the end recognises it.
  m_messages.SetAt(1654, "Only one side");
  m_messages.SetAt(2246, "Number of properties");
  AddCustom(m_part, "Author", "R. Vale");
  AddCustom(m_part, "Rev", "B");
  AddCustom(m_part2, "author", "R. Vale");
  AddCustom(m_part2, "Cost", "12");
  // Both sides need the same group id, since Compare returns -1 for different ones.
  modCvFileCustom a(2028, m_part, PropItemAllDocs), b(2028, m_part2, PropItemAllDocs);
  Outcome out;
  // Run also creates and reads the items of both groups, so the custom properties have to be in
  // the documents before this call.
  Run(a, b, out);
  EXPECT_EQ(a.GetItemCount(), 4);  // the count, two properties, and one more
  // Counts 2 and 2 equal, Author against author equal, "Rev" against "Cost" differs.
  EXPECT_DOUBLE_EQ(out.score, 2.0 / 3.0);
  // The two properties without a partner share one record, the first side's name as value 0 and
  // the second side's as value 1, instead of giving one record each.
  ASSERT_EQ(out.diff.m_diffs.GetSize(), 1);
  EXPECT_EQ(out.diff.m_diffs[0]->name, "Only one side");
  EXPECT_EQ(out.diff.m_diffs[0]->GetValueText(0), "Rev");
  EXPECT_EQ(out.diff.m_diffs[0]->GetValueText(1), "Cost");
}

TEST_F(modPropertyTest, CustomPropertyNamesAreNeverFormats) {
  m_messages.SetAt(1654, "Only one side");
  // The name is made of printf conversions. Used as a format it would lose these characters, and
  // %n would even store through an argument that was not passed, so the name has to travel as
  // plain data.
  AddCustom(m_part, "%s%n%d", "x");
  modCvFileCustom a(2028, m_part, PropItemAllDocs), b(2028, m_part2, PropItemAllDocs);
  Outcome out;
  Run(a, b, out);
  // The record is searched for and not taken by index, because the documents also differ in their
  // number of properties, 1 against 0, and that may be recorded as well.
  bool shown = false;
  for (qmCompareInfo* info : out.diff.m_diffs)
    if (info->GetValueText(0) == "%s%n%d") shown = true;
  EXPECT_TRUE(shown);
}

TEST_F(modPropertyTest, HostCountsBelowZeroMakeNoProperties) {
  // The host is made to answer -5. The wrapper must turn that into 0 before anything uses it as a
  // size or loop bound, and must return no name array at all instead of an empty one.
  platform::requestlog::InjectAnswer("IModelDoc2::GetCustomInfoCount", -5, 2);
  EXPECT_EQ(m_part->GetCustomPropertyCount(CString()), 0);
  EXPECT_EQ(m_part->GetCustomPropertyNames(CString()), nullptr);
  // Injected answers are dropped before the next part, which checks the wrapper's own results.
  platform::requestlog::ClearInjections();
  // A wrapper without a host document answers -1 for the two counts below, which keeps "no
  // document" apart from a document with none. The dependency count makes no such distinction and
  // gives 0.
  CCvModelDoc none(nullptr);
  EXPECT_EQ(none.GetCustomPropertyCount(CString()), -1);
  EXPECT_EQ(none.GetNameListCount(), -1);
  EXPECT_EQ(none.GetDependencyCount(), 0);
}

TEST_F(modPropertyTest, PartReferencesCountByStatusWithoutStatusTwo) {
  struct Case {
    const char* what;
    std::vector<long> statuses1, statuses2;
    // A negative value is a marker and not an expected score: the test then checks only that the
    // score is below 1 and that two records were made.
    double score;
  };
  const Case cases[] = {
      // Dependencies, the reference list and the six status counts: the lists compare by
      // position only, so references in status 2 against none leave every count equal.
      {"status 2 against none", {2, 2}, {}, 1},
      {"status 0 against status 3", {0}, {3}, -2},
  };
  for (const Case& c : cases) {
    // New documents for each case, because references added to a document would pile up and change
    // the next case's counts.
    CCvModelDoc* p1 = NewDoc(1);
    CCvModelDoc* p2 = NewDoc(1);
    int n = 0;
    // The first reference is named a.crvprt and later ones b.crvprt, so a list of up to two
    // statuses gets distinct names.
    for (long s : c.statuses1) AddReference(p1, n++ ? "b.crvprt" : "a.crvprt", s);
    // Restarted so that the second document also begins with a.crvprt and the two sides differ
    // only in their statuses.
    n = 0;
    for (long s : c.statuses2) AddReference(p2, n++ ? "b.crvprt" : "a.crvprt", s);
    modCvFilePartExternalRef a(2032, p1, PropItemPart), b(2032, p2, PropItemPart);
    Outcome out;
    Run(a, b, out);
    if (c.score >= 0) {
      EXPECT_DOUBLE_EQ(out.score, c.score) << c.what;
    } else {
      // Status 0: 1 against 0, status 3: 0 against 1; the sums agree.
      EXPECT_LT(out.score, 1) << c.what;
      // One reference on each side keeps the total counts equal at 1, so just two counts differ:
      // the one for status 0 and the one for status 3. Each gives its own record, hence two names.
      std::vector<CString> names;
      for (qmCompareInfo* info : out.diff.m_diffs) names.push_back(info->name);
      EXPECT_EQ(names.size(), 2u) << c.what;
    }
    delete p1;
    delete p2;
  }
}

// The document is saved first, since size, folder and save times have no source before a file
// exists. The second half shows the same group on a document that was never saved.
TEST_F(modPropertyTest, FileGeneralReadsSizeFolderAndDependencies) {
  // TempDir ends in a path separator, so the file name can be appended directly, and the folder
  // item is expected to keep that separator too.
  const CString folder = CString(testing::TempDir().c_str());
  const CString path = folder + "prx_general_block.crvprt";
  IModelDoc2* doc2 = m_part->GetModelDoc2();
  ASSERT_NE(doc2, nullptr);
  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = 0;
  doc2->SaveAs4(BstrArg(path), 0, &errors, &warnings, &ok);
  doc2->Release();
  ASSERT_TRUE(ok);
  modCvFileGeneral g(2027, m_part, PropItemAllDocs);
  g.CreateItems();
  g.ReadItems();
  ASSERT_EQ(g.GetItemCount(), 6);
  // The size is shown in whole kilobytes, rounded down by the integer division: a file of 2047
  // bytes would read as 1.
  EXPECT_EQ(dynamic_cast<LongPropItem*>(g.FindItem(2260))->GetValue(), long(m_part->GetFileSize() / 1024));
  EXPECT_EQ(dynamic_cast<StringPropItem*>(g.FindItem(2244))->GetValue(), folder);
  // Summary fields 6, 7 and 5: the first save's moment, the last one's and the user's name.
  const CString created = dynamic_cast<StringPropItem*>(g.FindItem(2241))->GetValue();
  EXPECT_EQ(created.GetLength(), 19) << created.GetString();
  // The document was saved exactly once, so the moment of the first save and that of the last one
  // are the same text.
  EXPECT_EQ(dynamic_cast<StringPropItem*>(g.FindItem(2242))->GetValue(), created);
  char user[256] = {};
  // GetUserName takes the size as input and output: it goes in as the buffer's capacity and comes
  // back as the length written.
  DWORD size = sizeof user;
  ASSERT_TRUE(GetUserName(user, &size));
  EXPECT_EQ(dynamic_cast<StringPropItem*>(g.FindItem(2243))->GetValue(), user);
  // A temporary copy reports the folder of the file it was copied from.
  m_part->SetOriginalPath("/vault/released/block.crvprt");
  // Reading again refreshes the items already built. A second CreateItems is not needed.
  g.ReadItems();
  // The original path wins over the path the document was saved under, and only its folder part is
  // shown: "/vault/released/block.crvprt" gives "/vault/released/".
  EXPECT_EQ(dynamic_cast<StringPropItem*>(g.FindItem(2244))->GetValue(), "/vault/released/");
  m_part->SetOriginalPath(CString());
  // An unsaved document has no file: size 0, no folder.
  modCvFileGeneral u(2027, m_part2, PropItemAllDocs);
  u.CreateItems();
  u.ReadItems();
  EXPECT_EQ(dynamic_cast<LongPropItem*>(u.FindItem(2260))->GetValue(), 0);
  EXPECT_TRUE(dynamic_cast<StringPropItem*>(u.FindItem(2244))->GetValue().IsEmpty());
  std::remove(path);
}

// The option groups' tables: per group its id and item count, then per item in creation order
// its id, kind, option, documents, condition (controlling item: values, "|" before a second
// one) and value table or unit; then the value tables.
const char* const kOptionGroupTables = R"(group 2024 25
2188 choice 13 PAD - VT1
2189 toggle 43 PAD - -
2190 choice 14 PAD - VT2
2191 toggle 47 PAD - -
2280 toggle 44 PAD 2188:1 -
2332 choice 265 PAD - VT3
2192 choice 15 PAD - VT4
2193 toggle 45 PAD - -
2194 real 10 PAD - length
2195 real 12 D - length
2196 toggle 46 D - -
2197 real 13 PAD - length
2198 real 14 PAD - length
2199 text 15 PAD - -
2200 choice 149 PAD - VT5
2201 real 11 D - length
2202 real 70 PAD - length
2340 toggle 222 PAD - -
2305 toggle 308 D - -
2333 toggle 309 D - -
2306 toggle 190 D - -
2334 toggle 247 D - -
2335 toggle 248 D - -
2336 toggle 209 D - -
2337 toggle 257 D - -
group 2025 45
2203 toggle 48 PAD - -
2204 toggle 49 PAD - -
2205 toggle 50 PAD - -
2339 toggle 258 PAD - -
2338 toggle 259 PAD - -
2206 real 16 PAD - length
2207 real 15 PAD - length
2294 choice 203 PAD - VT6
2295 choice 202 PAD - VT7
2208 image 16 PAD - VT8
2209 choice 17 PAD - VT9
2211 toggle 51 PAD - -
2212 toggle 52 PAD 2209:2 -
2213 real 64 PAD - length
2214 toggle 155 PAD - -
2215 real 39 PAD - length
2216 toggle 53 PAD - -
2217 image 18 PAD 2216:1 VT10
2218 image 19 PAD 2216:1 VT11
2219 image 20 PAD 2216:1 VT12
2220 image 154 PAD 2216:1 VT13
2221 choice 155 PAD 2216:1 VT14
2222 choice 156 PAD 2216:1 VT15
2223 integer 24 PAD - -
2224 integer 25 PAD - -
2225 integer 26 PAD - -
2226 integer 27 PAD - -
2227 integer 28 PAD - -
2228 integer 29 PAD - -
2229 choice 21 PAD - VT16
2230 real 17 PAD 2229:2,3,4,8,9 length
2231 real 18 PAD 2229:0,2,3,8,9 length
2275 choice 22 PAD - VT16
2276 real 19 PAD 2275:2,3,4,8,9 angle
2277 real 20 PAD 2275:0,2,3,8,9 angle
2232 toggle 157 PAD - -
2311 choice 23 PAD 2232:0 VT17
2233 real 21 PAD 2311:1 -
2234 real 22 PAD 2311:2 length
2296 toggle2 188 PAD 2229:7,8,9|2275:7,8,9 -
2312 choice 204 PAD 2296:0 VT17
2297 real 71 PAD 2312:1 -
2298 real 72 PAD 2312:2 length
2235 toggle 156 PAD 2229:2,4,8,9 -
2293 toggle 187 PAD 2275:2,4,8,9 -
group 2017 8
2118 choice 30 PAD - VT6
2119 choice 31 PAD - VT18
2341 choice 220 PAD - VT19
2121 real 23 PAD - length
2122 choice 32 PAD - VT20
2123 choice 33 PAD 2122:1,2,3,4,5,6,7,8,9,10 VT21
2330 toggle 256 PAD - -
2331 choice 264 PAD - VT22
group 2018 9
2124 choice 34 PAD - VT20
2125 choice 35 PAD 2124:1,2,3,4,5,6,7,8,9,10 VT21
2126 choice 97 PAD - VT20
2127 choice 98 PAD 2124:1,2,3,4,5,6,7,8,9,10 VT21
2128 choice 36 PAD - VT23
2281 choice2 37 PAD 2124:7|2126:7 VT23
2120 toggle 143 PAD - -
2121 real 60 PAD - length
2317 choice 228 PAD - VT24
group 2023 10
2179 real 24 PAD - length
2180 real 25 PAD - length
2181 real 26 PAD - length
2342 toggle 310 PAD - -
2182 real 27 D - length
2183 real 28 D - length
2184 real 29 D - length
2185 image 38 PAD - VT8
2186 image 39 PAD - VT8
2187 image 40 PAD - VT8
group 2020 1
2134 image 41 PAD - VT25
group 2021 16
2135 toggle 41 PAD - -
2136 toggle 39 PAD - -
2137 toggle 40 PAD - -
2138 toggle 32 PAD - -
2139 toggle 33 PAD - -
2140 toggle 36 PAD - -
2141 toggle 35 PAD - -
2142 toggle 37 PAD - -
2143 toggle 38 PAD - -
2144 toggle 55 PA - -
2145 real 62 PA 2144:0 -
2146 real 63 PA 2144:0 -
2147 toggle 56 PAD - -
2148 toggle 31 PAD - -
2149 toggle 34 A - -
2150 toggle 154 PAD - -
group 2019 8
2343 textformat 0 PAD - -
2130 textformat 1 PAD - -
2131 textformat 3 PAD - -
2132 textformat 2 PAD - -
2133 textformat 4 PAD - -
2291 textformat 5 PAD - -
2292 textformat 6 PAD - -
2344 textformat 8 PAD - -
group 2016 10
2108 toggle 57 PAD - -
2109 toggle 58 PAD - -
2110 toggle 59 PAD - -
2111 real 30 PAD - length
2112 integer 42 PAD - -
2113 toggle 142 PAD - -
2114 toggle 60 PAD - -
2115 integer 43 PAD - -
2116 toggle 61 PAD - -
2117 real 31 PAD - angle
group 2015 18
2319 choice 263 PAD - VT26
2101 choice 47 PAD - VT27
2102 choice 48 PAD 2101:10,9,3,5 VT28
2103 integer 49 PAD - -
2104 integer 50 PAD 2102:2 -
2105 toggle 62 PAD 2102:2 -
2325 choice 254 PAD - VT27
2326 choice 255 PAD 2325:10,9,3,5 VT28
2327 integer 256 PAD - -
2328 integer 257 PAD 2326:2 -
2329 toggle 252 PAD 2326:2 -
2106 choice 51 PAD - VT29
2107 integer 52 PAD 2106:0,3 -
2323 choice 258 PAD - VT27
2324 integer 261 PAD - -
2321 choice 259 PAD - VT30
2322 choice 260 PAD - VT31
2320 choice 262 PAD - VT32
group 2014 42
2065 toggle 3 P - -
2066 colour 184 P - -
2067 colour 185 PA - -
2068 colour 186 PA - -
2299 zero 73 PA - -
2300 zero 74 PA - -
2301 zero 75 PA - -
2302 zero 76 PA - -
2303 zero 77 PA - -
2304 zero 78 PA - -
2069 colour 157 P 2065:0 -
2070 colour 158 P 2065:0 -
2071 colour 159 P 2065:0 -
2072 colour 160 P 2065:0 -
2073 colour 161 P 2065:0 -
2074 colour 162 P 2065:0 -
2075 colour 163 P 2065:0 -
2076 colour 164 P 2065:0 -
2077 colour 165 P 2065:0 -
2078 colour 166 P 2065:0 -
2079 colour 167 P 2065:0 -
2080 colour 168 P 2065:0 -
2081 colour 169 P 2065:0 -
2082 colour 170 P 2065:0 -
2083 colour 171 P 2065:0 -
2084 colour 172 P 2065:0 -
2085 colour 173 P 2065:0 -
2086 colour 174 P 2065:0 -
2087 colour 175 P 2065:0 -
2088 colour 176 P 2065:0 -
2089 colour 177 P 2065:0 -
2090 colour 178 P 2065:0 -
2091 colour 179 P 2065:0 -
2092 colour 180 P 2065:0 -
2093 colour 181 P 2065:0 -
2094 colour 182 P 2065:0 -
2095 colour 183 P 2065:0 -
2096 real 65 PA - inverse-length
2097 real 66 PA - inverse-length
2098 real 67 PA - inverse-length
2099 real 68 PA - inverse-length
2100 real 69 PA - inverse-length
group 2022 30
2151 choice 54 D - VT33
2152 choice 53 D - VT34
2153 choice 56 D - VT33
2154 choice 55 D - VT34
2155 choice 58 D - VT33
2156 choice 57 D - VT34
2157 choice 60 D - VT33
2158 choice 59 D - VT34
2159 choice 62 D - VT33
2160 choice 61 D - VT34
2161 choice 64 D - VT33
2162 choice 63 D - VT34
2163 choice 66 D - VT33
2164 choice 65 D - VT34
2165 choice 68 D - VT33
2166 choice 67 D - VT34
2167 choice 70 D - VT33
2168 choice 69 D - VT34
2169 choice 72 D - VT33
2170 choice 71 D - VT34
2171 choice 74 D - VT33
2172 choice 73 D - VT34
2173 choice 91 D - VT33
2174 choice 90 D - VT34
2175 choice 93 D - VT33
2176 choice 92 D - VT34
2177 choice 188 D - VT33
2178 choice 187 D - VT34
2278 choice 200 D - VT33
2279 choice 199 D - VT34
group 2013 5
2061 real 7 P - density
2315 hatch 13/193 P - VT35
2062 text 13 P 2315:2 -
2063 real 40 P 2315:2 -
2064 real 41 P 2315:2 angle
group 2012 6
2056 toggle 158 A - -
2057 choice 44 PAD 2056:1 VT36
2058 real 32 PAD 2057:3 length
2059 choice 45 PAD - VT37
2060 integer 46 PAD 2059:2 -
2316 toggle 210 PAD - -
group 2011 5
2054 colour 145 PA - -
2055 colour 146 PA - -
2052 integer 147 PA - -
2051 toggle 138 PA - -
2053 colour 148 PA 2051:1 -
)";
// Each line is a table number and then its pairs of option value and id, in ascending order of the
// value, which is why VT34 starts at -1. The ids do not run in step with the values: VT20 has 6:
// 1532 and 7: 1531, VT16 has 8: 1629 and 9: 1628. An id therefore cannot be computed from a value.
const char* const kOptionValueTables = R"(VT1 1: 1583, 2: 1584, 3: 1585, 4: 1586, 5: 1587, 6: 1588, 7: 1589, 8: 1720
VT2 1: 1596, 2: 1597
VT3 1: 1716, 2: 1717, 3: 1718
VT4 0: 1590, 1: 1591, 2: 1592, 3: 1719
VT5 0: 1593, 1: 1594, 2: 1595
VT6 1: 1522, 2: 1524, 3: 1523
VT7 0: 1658, 1: 1659, 2: 1660
VT8 0: 1572, 1: 1573, 2: 1574, 3: 1575, 4: 1576, 5: 1577, 6: 1578, 7: 1579, 8: 1580, 9: 1581, 10: 1582
VT9 0: 1598, 1: 1599, 2: 1600
VT10 1: 1601, 2: 1602, 3: 1603
VT11 1: 1604, 2: 1605, 3: 1606
VT12 1: 1607, 2: 1608, 3: 1609
VT13 1: 1610, 2: 1611, 3: 1612, 4: 1613
VT14 1: 1614, 2: 1615, 3: 1616, 4: 1617
VT15 1: 1618, 2: 1619
VT16 0: 1620, 1: 1621, 2: 1622, 3: 1623, 4: 1624, 5: 1625, 6: 1626, 7: 1627, 8: 1629, 9: 1628
VT17 1: 1680, 2: 1681
VT18 0: 1542, 1: 1543, 2: 1544
VT19 1: 1225, 2: 1226, 3: 1227
VT20 0: 1525, 1: 1526, 2: 1527, 3: 1528, 4: 1529, 5: 1530, 6: 1532, 7: 1531, 8: 1533, 9: 1534, 10: 1535
VT21 0: 1536, 1: 1537, 2: 1538, 3: 1539, 4: 1540, 5: 1541
VT22 0: 1713, 1: 1714, 2: 1715
VT23 0: 1545, 1: 1546, 2: 1547, 3: 1306
VT24 1: 1125, 2: 1126, 3: 1127, 4: 1128, 5: 1129, 6: 1130
VT25 0: 1549, 1: 1550, 2: 1551, 3: 1552, 4: 1553
VT26 1: 1689, 2: 1688, 3: 1691, 4: 1692, 5: 1690
VT27 0: 1504, 1: 1505, 2: 1506, 3: 1507, 4: 1508, 5: 1509, 6: 1510, 7: 1511, 8: 1512, 9: 1513, 10: 1514
VT28 0: 1519, 1: 1520, 2: 1521
VT29 0: 1515, 1: 1516, 2: 1517, 3: 1518
VT30 1: 1699, 2: 1700, 3: 1701, 4: 1702
VT31 1: 1703, 2: 1704, 3: 1705, 4: 1706, 5: 1707, 6: 1708, 7: 1709, 8: 1710, 9: 1711, 10: 1712
VT32 1: 1693, 2: 1694, 3: 1695, 4: 1696, 5: 1697, 6: 1698
VT33 0: 1554, 1: 1555, 2: 1556, 3: 1557, 4: 1558, 5: 1559, 6: 1560, 7: 1685
VT34 -1: 1561, 0: 1562, 1: 1563, 2: 1564, 3: 1565, 4: 1566, 5: 1567, 6: 1568, 7: 1569, 8: 1570, 9: 1571
VT35 0: 1682, 1: 1683, 2: 1684
VT36 1: 1500, 2: 1501, 3: 1502
VT37 1: 1503, 2: 1502
)";

// One item as the table lists it.
std::string OptionRow(PropItem* item) {
  // A kind name with its type test. The lambdas capture nothing, so they convert to plain function
  // pointers and the list can be a static array.
  struct Kind {
    const char* name;
    bool (*is)(PropItem*);
  };
  // The derived classes first.
  static const Kind kKinds[] = {
      {"toggle2", [](PropItem* i) { return dynamic_cast<CvDocTogglePropItem2*>(i) != nullptr; }},
      {"toggle", [](PropItem* i) { return dynamic_cast<CvDocTogglePropItem*>(i) != nullptr; }},
      {"integer", [](PropItem* i) { return dynamic_cast<CvDocLongPropItem*>(i) != nullptr; }},
      {"colour", [](PropItem* i) { return dynamic_cast<CvDocColorPropItem*>(i) != nullptr; }},
      {"zero", [](PropItem* i) { return dynamic_cast<CvDocZeroDoublePropItem*>(i) != nullptr; }},
      {"real", [](PropItem* i) { return dynamic_cast<CvDocDoublePropItem*>(i) != nullptr; }},
      {"hatch", [](PropItem* i) { return dynamic_cast<CvDocHatchPatternPropItem*>(i) != nullptr; }},
      {"choice2", [](PropItem* i) { return dynamic_cast<CvDocEnumPropItem2*>(i) != nullptr; }},
      {"choice", [](PropItem* i) { return dynamic_cast<CvDocEnumPropItem*>(i) != nullptr; }},
      {"image", [](PropItem* i) { return dynamic_cast<CvDocBitMapPropItem*>(i) != nullptr; }},
      {"text", [](PropItem* i) { return dynamic_cast<CvDocStringPropItem*>(i) != nullptr; }},
      {"textformat", [](PropItem* i) { return dynamic_cast<CvDocTextFPropItem*>(i) != nullptr; }},
  };
  // Builds the row from what the item reports about itself, in the column order of the tables.
  // Item 2280 comes out as "2280 toggle 44 PAD 2188:1 -": a toggle on option 44 for all three
  // kinds, applying while item 2188 is 1, with neither value table nor unit.
  std::ostringstream row;
  row << item->GetId() << " ";
  // Stays "?" if no kind matches, so an item of a new class shows up as a difference in the built
  // text. Such a class needs its own entry in the list above.
  const char* kind = "?";
  // The first match wins, so the order of the list decides the name of an item that passes more
  // than one test.
  for (const Kind& k : kKinds)
    if (k.is(item)) {
      kind = k.name;
      break;
    }
  row << kind << " ";
  // A hatch item draws on two host options, the pattern text and a toggle, and its row names both,
  // as in "13/193".
  if (std::string(kind) == "hatch")
    row << kPrxPrefHatchPattern << "/" << kPrxPrefHatchToggle;
  else if (auto* option = dynamic_cast<CvDocOption*>(item))
    row << option->GetOptionId();
  else
    row << "?";
  row << " ";
  const int docs = item->GetDocTypes();
  row << ((docs & PropItemPart) ? "P" : "") << ((docs & PropItemAssembly) ? "A" : "")
      << ((docs & PropItemDrawing) ? "D" : "") << " ";
  // Writes one condition as controller id, colon and accepted values, for example
  // "2229:2,3,4,8,9". A missing controller is written as -1, which no table row contains.
  auto condition = [&row](PropItem* controller, const std::vector<int>& values) {
    row << (controller ? controller->GetId() : -1) << ":";
    for (std::size_t k = 0; k < values.size(); ++k) row << (k ? "," : "") << values[k];
  };
  // Controller and condition kind must be set together. Either one without the other puts words
  // into the row that the expected tables do not have, so the mismatch is caught by the text
  // comparison.
  if (!item->GetController()) {
    row << (item->GetConditionKind() == 0 ? "-" : "kind without controller");
  } else {
    if (item->GetConditionKind() == 0) row << "kind 0 with ";
    condition(item->GetController(), item->GetConditionValues());
    // Items with two controllers add the second condition after a bar: 2296 gives
    // "2229:7,8,9|2275:7,8,9".
    if (auto* two = dynamic_cast<CvDocTogglePropItem2*>(item)) {
      row << "|";
      condition(two->GetSecondController(), two->GetSecondValues());
    } else if (auto* two = dynamic_cast<CvDocEnumPropItem2*>(item)) {
      row << "|";
      condition(two->GetSecondController(), two->GetSecondValues());
    }
  }
  row << " ";
  // Remains null for items without a table, and the last column is then "-". For reals the unit
  // takes the column instead.
  const qmValueTextMap* table = nullptr;
  if (auto* choice = dynamic_cast<EnumPropItem*>(item)) table = choice->GetValueTexts();
  if (auto* image = dynamic_cast<BitMapPropItem*>(item)) table = image->GetValueImages();
  if (auto* real = dynamic_cast<DoublePropItem*>(item)) {
    // Indexed by the item's unit kind, so the order of these names has to follow those numbers: 0
    // is no unit, 1 a length, 6 a density. Numbers outside 0 to 6 print "?" and do not index the
    // array.
    static const char* const kUnits[] = {"-", "length", "inverse-length", "angle", "mass", "volume", "density"};
    const int unit = real->GetUnitKind();
    row << (unit >= 0 && unit <= 6 ? kUnits[unit] : "?");
  } else if (table) {
    // The table is recognised by address and not by content, so an item has to point at the shared
    // table itself; an equal copy would print VT0, which no row expects.
    int number = 0;
    for (int n = 1; n <= 37 && !number; ++n)
      if (GetPrxOptionValueTable(n) == table) number = n;
    row << "VT" << number;
  } else {
    row << "-";
  }
  return row.str();
}

TEST_F(modPropertyTest, OptionGroupsBuildTheirTables) {
  // The order must be that of the expected text, because all groups are written into one string.
  const std::vector<std::function<modProperty*(CCvModelDoc*)>> groups = {
      [](CCvModelDoc* d) { return new modCvDocDetailing(d); },
      [](CCvModelDoc* d) { return new modCvDocDimension(d); },
      [](CCvModelDoc* d) { return new modCvDocNotes(d); },
      [](CCvModelDoc* d) { return new modCvDocBalloons(d); },
      [](CCvModelDoc* d) { return new modCvDocArrows(d); },
      [](CCvModelDoc* d) { return new modCvDocVirtualSharps(d); },
      [](CCvModelDoc* d) { return new modCvDocAnnotDisplay(d); },
      [](CCvModelDoc* d) { return new modCvDocAnnotationsFont(d); },
      [](CCvModelDoc* d) { return new modCvDocGridSnap(d); },
      [](CCvModelDoc* d) { return new modCvDocUnits(d); },
      [](CCvModelDoc* d) { return new modCvDocColors(d); },
      [](CCvModelDoc* d) { return new modCvDocLineFont(d); },
      [](CCvModelDoc* d) { return new modCvDocMaterialProps(d); },
      [](CCvModelDoc* d) { return new modCvDocImageQuality(d); },
      [](CCvModelDoc* d) { return new modCvDocPlaneDisplay(d); },
  };
  std::ostringstream built;
  for (const auto& make : groups) {
    // Every group is built on the part, including those whose items are for drawings only: group
    // 2022 still has its 30 items. CreateItems builds the full list, and the document kind matters
    // only later, when items are read or compared.
    std::unique_ptr<modProperty> g(make(m_part));
    g->CreateItems();
    built << "group " << g->GetGroupId() << " " << g->GetItemCount() << "\n";
    for (PropItem* item : g->GetItems()) {
      built << OptionRow(item) << "\n";
      // A controlling item is one built before, in the same group.
      if (PropItem* controller = item->GetController()) {
        // The search stops at the item itself, so a controller that is built later or belongs to
        // another group leaves this false.
        bool earlier = false;
        for (PropItem* other : g->GetItems()) {
          if (other == item) break;
          earlier = earlier || other == controller;
        }
        EXPECT_TRUE(earlier) << item->GetId();
      }
      // Initial values: toggles off but 2056 and 2316, choices 1, the hatch state 0.
      if (auto* toggle = dynamic_cast<CvDocTogglePropItem*>(item)) {
        // No ReadItems has run, so these are the values the items are created with. They matter
        // later, because an item that is not read keeps them.
        EXPECT_EQ(toggle->GetValue(), item->GetId() == 2056 || item->GetId() == 2316) << item->GetId();
      } else if (auto* hatch = dynamic_cast<CvDocHatchPatternPropItem*>(item)) {
        EXPECT_EQ(hatch->GetValue(), 0);
      } else if (auto* choice = dynamic_cast<CvDocEnumPropItem*>(item)) {
        // Each of the 37 value tables has an entry for 1, so a choice that was never read still
        // has a text or image to show.
        EXPECT_EQ(choice->GetValue(), 1) << item->GetId();
      }
    }
  }
  EXPECT_EQ(built.str(), kOptionGroupTables);

  std::ostringstream tables;
  for (int n = 1; n <= 37; ++n) {
    tables << "VT" << n << " ";
    bool first = true;
    // Walks the map in key order, which makes the output independent of the order in which a table
    // was filled.
    for (const auto& [value, id] : *GetPrxOptionValueTable(n)) {
      tables << (first ? "" : ", ") << value << ": " << id;
      first = false;
    }
    tables << "\n";
  }
  EXPECT_EQ(tables.str(), kOptionValueTables);
  // Numbers just outside 1 to 37 give an empty table and not a null pointer, so callers can look
  // values up without a check.
  EXPECT_TRUE(GetPrxOptionValueTable(0)->empty());
  EXPECT_TRUE(GetPrxOptionValueTable(38)->empty());
}

// Each kind reads its option by the table's option id: a value set in the host arrives.
TEST_F(modPropertyTest, OptionItemsReadTheirHostOptions) {
  SetInt(m_part, 47, 3);         // 2101 length unit
  SetInt(m_part, 17, 2);         // 2209, which 2212 follows
  SetToggle(m_part, 52, true);   // 2212
  SetToggle(m_part, 53, false);  // 2216 off: 2217 to 2222 keep their first values
  // Set to 3 although 2216 is off, so that a read by mistake would be visible: the item has to
  // stay at its initial 1.
  SetInt(m_part, 18, 3);         // 2217
  SetInt(m_part, 24, 7);         // 2223
  modCvDocUnits units(m_part);
  units.CreateItems();
  units.ReadItems();
  EXPECT_EQ(units.FindItem(2101)->GetIntValue(), 3);
  modCvDocDimension dims(m_part);
  dims.CreateItems();
  dims.ReadItems();
  EXPECT_EQ(dims.FindItem(2209)->GetIntValue(), 2);
  // 2212 follows 2209 with the accepted value 2, which the host option 17 was set to above, so its
  // toggle is read as well.
  EXPECT_TRUE(dims.FindItem(2212)->IsApplicable());
  EXPECT_EQ(dims.FindItem(2212)->GetIntValue(), 1);
  EXPECT_EQ(dims.FindItem(2223)->GetIntValue(), 7);
  EXPECT_FALSE(dims.FindItem(2217)->IsApplicable());
  EXPECT_EQ(dims.FindItem(2217)->GetIntValue(), 1) << "not read while 2216 is off";
  SetToggle(m_part, 53, true);
  // The same items are read again after the controller was switched on. Whether an item applies is
  // worked out anew in each pass, so 2217 now takes the 3 that was waiting in the host.
  dims.ReadItems();
  EXPECT_EQ(dims.FindItem(2217)->GetIntValue(), 3);
}

TEST_F(modPropertyTest, ColoursOfTwoAssembliesCompareThirteenItems) {
  CCvModelDoc* other = NewDoc(2);
  modCvDocColors a(m_assembly), b(other);
  a.CreateItems();
  b.CreateItems();
  a.ReadItems();
  b.ReadItems();
  int compared = 0;
  for (int k = 0; k < a.GetItemCount(); ++k) {
    // Fresh sums for each item: a total above 0 then says that this very item was counted. An item
    // that does not apply to the document leaves both at 0.
    double total = 0, equal = 0;
    a.GetItems()[k]->Compare(b.GetItems()[k], total, equal, nullptr);
    if (total > 0) {
      ++compared;
      const int id = a.GetItems()[k]->GetId();
      EXPECT_FALSE(id == 2065 || id == 2066 || (id >= 2069 && id <= 2095)) << id;
    }
  }
  // Of the 42 items, 29 are for parts only: 2065, 2066 and the 27 from 2069 to 2095. The rest are
  // 2067, 2068, the six from 2299 to 2304 and the five from 2096 to 2100, which makes 13.
  EXPECT_EQ(compared, 13);
  EXPECT_DOUBLE_EQ(a.Compare(&b, nullptr), 1);
  delete other;
}

TEST_F(modPropertyTest, ConditionalItemsCompareOnlyWhenBothSidesApply) {
  struct Case {
    const char* what;
    std::function<modProperty*(CCvModelDoc*)> make;
    std::function<void(CCvModelDoc*, int)> set;  // side 0 or 1
    int item;
    bool compared;
  };
  // Sets the two host options behind the hatch state. The cases rely on a named pattern giving
  // state 2 with the toggle off and state 1 with it on, while "none" does not give 2. Item 2062
  // applies only in state 2. The returned lambda runs after this call has ended, so it captures
  // the arguments by value.
  auto hatch = [this](const char* pattern1, const char* pattern2, bool toggle) {
    return [=, this](CCvModelDoc* d, int k) {
      SetText(d, 13, k == 0 ? pattern1 : pattern2);
      SetToggle(d, 193, toggle);
    };
  };
  // Option 32 feeds item 2122 and option 33 item 2123, which follows it. The second always differs
  // between the sides, 1 against 2, so only the condition can keep it out.
  auto notes = [this](long v1, long v2) {
    return [=, this](CCvModelDoc* d, int k) {
      SetInt(d, 32, k == 0 ? v1 : v2);
      SetInt(d, 33, k == 0 ? 1 : 2);
    };
  };
  auto material = [](CCvModelDoc* d) -> modProperty* { return new modCvDocMaterialProps(d); };
  auto notesGroup = [](CCvModelDoc* d) -> modProperty* { return new modCvDocNotes(d); };
  // Item 2123 accepts 1 to 10 from its controller, so 1 and 10 test both ends of the range and 0
  // and 11 the values just beyond. In the cases with one unsuitable side the other side does
  // apply, which shows that one is not enough.
  const Case cases[] = {
      {"hatch state 2 on both", material, hatch("ANSI31", "ANSI32", false), 2062, true},
      {"hatch None on one side", material, hatch("none", "ANSI32", false), 2062, false},
      {"hatch state 1 on both", material, hatch("ANSI31", "ANSI32", true), 2062, false},
      {"2122 in 1-10 on both", notesGroup, notes(1, 10), 2123, true},
      {"2122 0 on one side", notesGroup, notes(0, 4), 2123, false},
      {"2122 11 on one side", notesGroup, notes(11, 4), 2123, false},
  };
  for (const Case& c : cases) {
    CCvModelDoc* d1 = NewDoc(1);
    CCvModelDoc* d2 = NewDoc(1);
    // The options have to be set before ReadItems below, which takes the controller's value from
    // the host.
    c.set(d1, 0);
    c.set(d2, 1);
    std::unique_ptr<modProperty> a(c.make(d1)), b(c.make(d2));
    a->CreateItems();
    b->CreateItems();
    a->ReadItems();
    b->ReadItems();
    double total = 0, equal = 0;
    a->FindItem(c.item)->Compare(b->FindItem(c.item), total, equal, nullptr);
    // Only whether the item was counted matters here, not whether the two values were equal.
    EXPECT_EQ(total > 0, c.compared) << c.what;
    delete d1;
    delete d2;
  }
}

// With 2122 at 0 on one side, 2122 records the difference and 2123 (different on the two sides)
// adds nothing.
TEST_F(modPropertyTest, NoteLeaderRecordsAloneWhenItsDependantDoesNotApply) {
  // Records take their names from these texts, so an entry "Leader size" in the list would reveal
  // that 2123 was compared.
  m_messages.SetAt(2122, "Leader");
  m_messages.SetAt(2123, "Leader size");
  CCvModelDoc* d1 = NewDoc(1);
  CCvModelDoc* d2 = NewDoc(1);
  SetInt(d1, 32, 0);
  SetInt(d2, 32, 4);
  SetInt(d1, 33, 1);
  SetInt(d2, 33, 2);
  {
    // The inner block destroys the groups and the outcome before the documents they were made from
    // are deleted.
    modCvDocNotes a(d1), b(d2);
    Outcome out;
    Run(a, b, out);
    std::vector<std::string> names;
    for (qmCompareInfo* info : out.diff.m_diffs) names.push_back(info->name.GetString());
    // The whole list is compared, so an additional record fails the test just as a missing one
    // does.
    EXPECT_EQ(names, std::vector<std::string>{"Leader"});
  }
  delete d1;
  delete d2;
}

TEST_F(modPropertyTest, LineFontsCompareForDrawingsOnly) {
  CCvModelDoc* drawing2 = NewDoc(3);
  // The groups are never read. Both sides keep their initial values, and the counts depend on the
  // document kind alone: all 30 items are for drawings.
  modCvDocLineFont d1(m_drawing), d2(drawing2), p1(m_part), p2(m_part2);
  d1.CreateItems();
  d2.CreateItems();
  p1.CreateItems();
  p2.CreateItems();
  EXPECT_DOUBLE_EQ(CountedUnits(d1, d2), 30);
  EXPECT_DOUBLE_EQ(CountedUnits(p1, p2), 0);
  // With no unit counted the group scores 1, the same as two empty groups, so line fonts cannot
  // lower the result for parts.
  EXPECT_DOUBLE_EQ(p1.Compare(&p2, nullptr), 1);
  delete drawing2;
}

TEST_F(modPropertyTest, ImageQualityToggleIsReadForAssembliesOnly) {
  // Off in the host: an assembly reads it and drops 2057, a part keeps it on and compares 2057.
  SetToggle(m_part, 158, false);
  SetToggle(m_part2, 158, false);
  SetToggle(m_assembly, 158, false);
  CCvModelDoc* assembly2 = NewDoc(2);
  SetToggle(assembly2, 158, false);
  struct Case {
    CCvModelDoc *a, *b;
    bool compares2057;
  };
  // 2056 starts on and is meant for assemblies only, while 2057 applies to all kinds but follows
  // 2056 being on. For the parts the host's "off" never arrives, so 2057 is counted; for the
  // assemblies it does arrive and 2057 drops out.
  const Case cases[] = {{m_part, m_part2, true}, {m_assembly, assembly2, false}};
  for (const Case& c : cases) {
    modCvDocImageQuality a(c.a), b(c.b);
    a.CreateItems();
    b.CreateItems();
    a.ReadItems();
    b.ReadItems();
    double total = 0, equal = 0;
    a.FindItem(2057)->Compare(b.FindItem(2057), total, equal, nullptr);
    EXPECT_EQ(total > 0, c.compares2057);
  }
  delete assembly2;
}

TEST_F(modPropertyTest, GeneralPartGroupOfNewPartsIsEqual) {
  // Two untouched parts must come out fully equal, so an item that picked up something specific to
  // one document would push the score below 1.
  modCvGenPart a(2010, m_part, PropItemPart), b(2010, m_part2, PropItemPart);
  Outcome out;
  Run(a, b, out);
  EXPECT_EQ(a.GetItemCount(), 12);
  EXPECT_EQ(dynamic_cast<LongPropItem*>(a.FindItem(2257))->GetValue(), 0);  // planes and origin only
  // The expected number is asked from the document and not written down, so the check holds
  // whatever names the host gives a new part. The next line makes sure that it is not comparing
  // two zeros.
  EXPECT_EQ(dynamic_cast<LongPropItem*>(a.FindItem(2249))->GetValue(), m_part->GetNameListCount());
  EXPECT_GE(m_part->GetNameListCount(), 1);
  EXPECT_DOUBLE_EQ(out.score, 1);
  // The assembly group is only built and read, without a comparison: the check is that reading a
  // new assembly works and leaves the full list of 26 items.
  modCvGenAssem g(2029, m_assembly, PropItemAssembly);
  g.CreateItems();
  g.ReadItems();
  EXPECT_EQ(g.GetItemCount(), 26);
}

}  // namespace
}  // namespace halvory::test
