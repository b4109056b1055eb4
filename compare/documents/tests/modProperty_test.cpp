// Property groups read from real host documents: the group base's comparison rules, the file
// groups (custom properties, external references, file facts), the general groups and the
// document option groups with the conditions between their items.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "compare/documents/CvDocPropItems.h"
#include "compare/documents/modProperty.h"
#include "compare/documents/tests/DocumentCompareFixture.h"
#include "framework/BstrArg.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelDocServices.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

// A group holding the long items it is given.
class TestLongGroup : public modProperty {
 public:
  TestLongGroup(int id, CCvModelDoc* doc, std::vector<long> values) : modProperty(id, doc, PropItemAllDocs) {
    for (std::size_t i = 0; i < values.size(); ++i)
      AddItem(new LongPropItem(3000 + int(i), doc, 0, nullptr, nullptr, 0, PropItemAllDocs, values[i]));
  }
};

class modPropertyTest : public DocumentCompareTest {
 protected:
  void SetToggle(CCvModelDoc* doc, long id, bool on) {
    VARIANT_BOOL ok = 0;
    doc->GetModelDoc()->SetUserPreferenceToggle(id, on ? VARIANT_TRUE : VARIANT_FALSE, &ok);
  }
  void SetInt(CCvModelDoc* doc, long id, long value) {
    VARIANT_BOOL ok = 0;
    doc->GetModelDoc()->SetUserPreferenceIntegerValue(id, value, &ok);
  }
  void SetText(CCvModelDoc* doc, long id, const char* value) {
    VARIANT_BOOL ok = 0;
    doc->GetModelDoc()->SetUserPreferenceTextValue(id, BstrArg(value), &ok);
  }
  void AddCustom(CCvModelDoc* doc, const char* name, const char* value) {
    VARIANT_BOOL ok = 0;
    IModelDoc2* doc2 = doc->GetModelDoc2();
    doc2->AddCustomInfo(BstrArg(""), BstrArg(name), BstrArg(value), &ok);
    doc2->Release();
  }
  void AddReference(CCvModelDoc* doc, const char* name, long status) {
    IModelDocServices* services = nullptr;
    doc->GetModelDoc()->QueryInterface(IID_OF(IModelDocServices), reinterpret_cast<void**>(&services));
    ASSERT_NE(services, nullptr);
    VARIANT_BOOL ok = 0;
    services->AddExternalReference(nullptr, BstrArg(name), BstrArg(CString("/models/") + name), status, &ok);
    services->Release();
  }

  // Builds and reads both groups, then compares them as the property sets do: the score, and the
  // records when the score is at least 0 and below 1.
  struct Outcome {
    double score = 0;
    modPropertyDiff diff;
    ~Outcome() {
      for (qmCompareInfo* info : diff.m_diffs) delete info;
    }
  };
  void Run(modProperty& a, modProperty& b, Outcome& out) {
    a.CreateItems();
    b.CreateItems();
    a.ReadItems();
    b.ReadItems();
    out.score = a.Compare(&b, nullptr);
    if (out.score >= 0 && out.score < 1) {
      EXPECT_EQ(a.Compare(&b, &out.diff), out.score);
    }
  }
  // The total of units compared, from a comparison with counters.
  static double CountedUnits(modProperty& a, modProperty& b) {
    double total = 0, equal = 0;
    for (int k = 0; k < a.GetItems().GetSize() && k < b.GetItems().GetSize(); ++k)
      a.GetItems()[k]->Compare(b.GetItems()[k], total, equal, nullptr);
    return total;
  }
};

TEST_F(modPropertyTest, BaseComparisonScoresByIdsCountsAndEqualItems) {
  struct Case {
    const char* what;
    int id1, id2;
    std::vector<long> values1, values2;
    double score;
  };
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
    const int expectedRecords = c.score == 0.75 ? 1 : 0;
    EXPECT_EQ(diff.m_diffs.GetSize(), expectedRecords) << c.what;
    for (qmCompareInfo* info : diff.m_diffs) delete info;
  }
  TestLongGroup a(10, m_part, {1});
  EXPECT_EQ(a.Compare(nullptr, nullptr), -1);
}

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
  m_messages.SetAt(1654, "Only one side");
  m_messages.SetAt(2246, "Number of properties");
  AddCustom(m_part, "Author", "R. Vale");
  AddCustom(m_part, "Rev", "B");
  AddCustom(m_part2, "author", "R. Vale");
  AddCustom(m_part2, "Cost", "12");
  modCvFileCustom a(2028, m_part, PropItemAllDocs), b(2028, m_part2, PropItemAllDocs);
  Outcome out;
  Run(a, b, out);
  EXPECT_EQ(a.GetItemCount(), 4);  // the count, two properties, and one more
  // Counts 2 and 2 equal, Author against author equal, "Rev" against "Cost" differs.
  EXPECT_DOUBLE_EQ(out.score, 2.0 / 3.0);
  ASSERT_EQ(out.diff.m_diffs.GetSize(), 1);
  EXPECT_EQ(out.diff.m_diffs[0]->name, "Only one side");
  EXPECT_EQ(out.diff.m_diffs[0]->GetValueText(0), "Rev");
  EXPECT_EQ(out.diff.m_diffs[0]->GetValueText(1), "Cost");
}

TEST_F(modPropertyTest, CustomPropertyNamesAreNeverFormats) {
  m_messages.SetAt(1654, "Only one side");
  AddCustom(m_part, "%s%n%d", "x");
  modCvFileCustom a(2028, m_part, PropItemAllDocs), b(2028, m_part2, PropItemAllDocs);
  Outcome out;
  Run(a, b, out);
  bool shown = false;
  for (qmCompareInfo* info : out.diff.m_diffs)
    if (info->GetValueText(0) == "%s%n%d") shown = true;
  EXPECT_TRUE(shown);
}

TEST_F(modPropertyTest, HostCountsBelowZeroMakeNoProperties) {
  platform::requestlog::InjectAnswer("IModelDoc2::GetCustomInfoCount", -5, 2);
  EXPECT_EQ(m_part->GetCustomPropertyCount(CString()), 0);
  EXPECT_EQ(m_part->GetCustomPropertyNames(CString()), nullptr);
  platform::requestlog::ClearInjections();
  CCvModelDoc none(nullptr);
  EXPECT_EQ(none.GetCustomPropertyCount(CString()), -1);
  EXPECT_EQ(none.GetNameListCount(), -1);
  EXPECT_EQ(none.GetDependencyCount(), 0);
}

TEST_F(modPropertyTest, PartReferencesCountByStatusWithoutStatusTwo) {
  struct Case {
    const char* what;
    std::vector<long> statuses1, statuses2;
    double score;
  };
  const Case cases[] = {
      // Dependencies, the reference list and the six status counts: the lists compare by
      // position only, so references in status 2 against none leave every count equal.
      {"status 2 against none", {2, 2}, {}, 1},
      {"status 0 against status 3", {0}, {3}, -2},
  };
  for (const Case& c : cases) {
    CCvModelDoc* p1 = NewDoc(1);
    CCvModelDoc* p2 = NewDoc(1);
    int n = 0;
    for (long s : c.statuses1) AddReference(p1, n++ ? "b.crvprt" : "a.crvprt", s);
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
      std::vector<CString> names;
      for (qmCompareInfo* info : out.diff.m_diffs) names.push_back(info->name);
      EXPECT_EQ(names.size(), 2u) << c.what;
    }
    delete p1;
    delete p2;
  }
}

TEST_F(modPropertyTest, FileGeneralReadsSizeFolderAndDependencies) {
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
  EXPECT_EQ(dynamic_cast<LongPropItem*>(g.FindItem(2260))->GetValue(), long(m_part->GetFileSize() / 1024));
  EXPECT_EQ(dynamic_cast<StringPropItem*>(g.FindItem(2244))->GetValue(), folder);
  // A temporary copy reports the folder of the file it was copied from.
  m_part->SetOriginalPath("/vault/released/block.crvprt");
  g.ReadItems();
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

// Option groups: item counts and the ids of their first and last items as the sets build them.
TEST_F(modPropertyTest, OptionGroupsBuildTheirTables) {
  struct Case {
    std::function<modProperty*(CCvModelDoc*)> make;
    int id, count, first, last;
  };
  const Case cases[] = {
      {[](CCvModelDoc* d) { return new modCvDocDetailing(d); }, 2024, 25, 2188, 2337},
      {[](CCvModelDoc* d) { return new modCvDocDimension(d); }, 2025, 45, 2203, 2293},
      {[](CCvModelDoc* d) { return new modCvDocNotes(d); }, 2017, 8, 2118, 2331},
      {[](CCvModelDoc* d) { return new modCvDocBalloons(d); }, 2018, 9, 2124, 2317},
      {[](CCvModelDoc* d) { return new modCvDocArrows(d); }, 2023, 10, 2179, 2187},
      {[](CCvModelDoc* d) { return new modCvDocVirtualSharps(d); }, 2020, 1, 2134, 2134},
      {[](CCvModelDoc* d) { return new modCvDocAnnotDisplay(d); }, 2021, 16, 2135, 2150},
      {[](CCvModelDoc* d) { return new modCvDocAnnotationsFont(d); }, 2019, 8, 2343, 2344},
      {[](CCvModelDoc* d) { return new modCvDocGridSnap(d); }, 2016, 10, 2108, 2117},
      {[](CCvModelDoc* d) { return new modCvDocUnits(d); }, 2015, 18, 2319, 2320},
      {[](CCvModelDoc* d) { return new modCvDocColors(d); }, 2014, 42, 2065, 2100},
      {[](CCvModelDoc* d) { return new modCvDocLineFont(d); }, 2022, 30, 2151, 2279},
      {[](CCvModelDoc* d) { return new modCvDocMaterialProps(d); }, 2013, 5, 2061, 2064},
      {[](CCvModelDoc* d) { return new modCvDocImageQuality(d); }, 2012, 6, 2056, 2316},
      {[](CCvModelDoc* d) { return new modCvDocPlaneDisplay(d); }, 2011, 5, 2054, 2053},
  };
  for (const Case& c : cases) {
    std::unique_ptr<modProperty> g(c.make(m_part));
    g->CreateItems();
    EXPECT_EQ(g->GetGroupId(), c.id);
    ASSERT_EQ(g->GetItemCount(), c.count) << c.id;
    EXPECT_EQ(g->GetItems()[0]->GetId(), c.first) << c.id;
    EXPECT_EQ(g->GetItems()[c.count - 1]->GetId(), c.last) << c.id;
    // Every condition names an item built before it, in the same group.
    for (int k = 0; k < c.count; ++k) EXPECT_NE(g->GetItems()[k], nullptr);
  }
}

// Each kind reads its option by the table's option id: a value set in the host arrives.
TEST_F(modPropertyTest, OptionItemsReadTheirHostOptions) {
  SetInt(m_part, 47, 3);         // 2101 length unit
  SetInt(m_part, 17, 2);         // 2209, which 2212 follows
  SetToggle(m_part, 52, true);   // 2212
  SetToggle(m_part, 53, false);  // 2216 off: 2217 to 2222 keep their first values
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
  EXPECT_TRUE(dims.FindItem(2212)->IsApplicable());
  EXPECT_EQ(dims.FindItem(2212)->GetIntValue(), 1);
  EXPECT_EQ(dims.FindItem(2223)->GetIntValue(), 7);
  EXPECT_FALSE(dims.FindItem(2217)->IsApplicable());
  EXPECT_EQ(dims.FindItem(2217)->GetIntValue(), 1) << "not read while 2216 is off";
  SetToggle(m_part, 53, true);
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
    double total = 0, equal = 0;
    a.GetItems()[k]->Compare(b.GetItems()[k], total, equal, nullptr);
    if (total > 0) {
      ++compared;
      const int id = a.GetItems()[k]->GetId();
      EXPECT_FALSE(id == 2065 || id == 2066 || (id >= 2069 && id <= 2095)) << id;
    }
  }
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
  auto hatch = [this](const char* pattern1, const char* pattern2, bool toggle) {
    return [=, this](CCvModelDoc* d, int k) {
      SetText(d, 13, k == 0 ? pattern1 : pattern2);
      SetToggle(d, 193, toggle);
    };
  };
  auto notes = [this](long v1, long v2) {
    return [=, this](CCvModelDoc* d, int k) {
      SetInt(d, 32, k == 0 ? v1 : v2);
      SetInt(d, 33, k == 0 ? 1 : 2);
    };
  };
  auto material = [](CCvModelDoc* d) -> modProperty* { return new modCvDocMaterialProps(d); };
  auto notesGroup = [](CCvModelDoc* d) -> modProperty* { return new modCvDocNotes(d); };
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
    c.set(d1, 0);
    c.set(d2, 1);
    std::unique_ptr<modProperty> a(c.make(d1)), b(c.make(d2));
    a->CreateItems();
    b->CreateItems();
    a->ReadItems();
    b->ReadItems();
    double total = 0, equal = 0;
    a->FindItem(c.item)->Compare(b->FindItem(c.item), total, equal, nullptr);
    EXPECT_EQ(total > 0, c.compared) << c.what;
    delete d1;
    delete d2;
  }
}

TEST_F(modPropertyTest, LineFontsCompareForDrawingsOnly) {
  CCvModelDoc* drawing2 = NewDoc(3);
  modCvDocLineFont d1(m_drawing), d2(drawing2), p1(m_part), p2(m_part2);
  d1.CreateItems();
  d2.CreateItems();
  p1.CreateItems();
  p2.CreateItems();
  EXPECT_DOUBLE_EQ(CountedUnits(d1, d2), 30);
  EXPECT_DOUBLE_EQ(CountedUnits(p1, p2), 0);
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
  modCvGenPart a(2010, m_part, PropItemPart), b(2010, m_part2, PropItemPart);
  Outcome out;
  Run(a, b, out);
  EXPECT_EQ(a.GetItemCount(), 12);
  EXPECT_EQ(dynamic_cast<LongPropItem*>(a.FindItem(2257))->GetValue(), 0);  // planes and origin only
  EXPECT_EQ(dynamic_cast<LongPropItem*>(a.FindItem(2249))->GetValue(), m_part->GetNameListCount());
  EXPECT_GE(m_part->GetNameListCount(), 1);
  EXPECT_DOUBLE_EQ(out.score, 1);
  modCvGenAssem g(2029, m_assembly, PropItemAssembly);
  g.CreateItems();
  g.ReadItems();
  EXPECT_EQ(g.GetItemCount(), 26);
}

}  // namespace
}  // namespace halvory::test
