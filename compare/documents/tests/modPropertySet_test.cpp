// Property sets: the groups each set builds, in order, for every document kind; the similarity
// of two sets and the group records it keeps; and the property comparison of real sample pairs
// (two plate revisions, two assembly revisions, two drawings of the bracket) through the
// control's document objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compare/documents/modPropertySet.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/documents/tests/DocumentCompareFixture.h"
#include "featuremodel/qmCompareInfo.h"

namespace halvory::test {
namespace {

struct SetGroupRow {
  int id;
  int mask;
};

const std::vector<SetGroupRow> kFileRows = {{2027, 7}, {2026, 7}, {2028, 7}, {2032, 1}, {2033, 2}};
const std::vector<SetGroupRow> kGeneralRows = {{2010, 1}, {2029, 2}, {2030, 4}};
const std::vector<SetGroupRow> kDocumentRows = {{2024, 7}, {2025, 7}, {2017, 7}, {2018, 7}, {2023, 7},
                                                {2020, 7}, {2021, 7}, {2019, 7}, {2016, 7}, {2015, 7},
                                                {2014, 3}, {2022, 4}, {2013, 1}, {2012, 7}, {2011, 3}};

using PropertySetTest = DocumentCompareTest;

TEST_F(PropertySetTest, EverySetBuildsItsGroupsInTableOrderForEveryKind) {
  for (CCvModelDoc* doc : {m_part, m_assembly, m_drawing}) {
    SCOPED_TRACE(doc->GetDocKind());
    modCvFilePropSet file(doc);
    modCvGeneralPropSet general(doc);
    modCvDocumentPropSet options(doc);
    const struct {
      modPropertySet* set;
      int name;
      const std::vector<SetGroupRow>* rows;
    } sets[] = {{&file, 2003, &kFileRows}, {&general, 2001, &kGeneralRows}, {&options, 2002, &kDocumentRows}};
    for (const auto& s : sets) {
      EXPECT_EQ(s.set->GetNameId(), s.name);
      EXPECT_EQ(s.set->GetDocTypes(), 7);
      // Built twice: the second build replaces the groups.
      s.set->Build();
      s.set->Build();
      QMFpArray<modProperty*>& groups = s.set->GetGroups();
      ASSERT_EQ(groups.GetSize(), int(s.rows->size())) << s.name;
      for (int i = 0; i < groups.GetSize(); ++i) {
        EXPECT_EQ(groups[i]->GetGroupId(), (*s.rows)[i].id) << s.name << " at " << i;
        EXPECT_EQ(groups[i]->GetDocTypes(), (*s.rows)[i].mask) << (*s.rows)[i].id;
        EXPECT_EQ(groups[i]->GetDocument(), doc);
      }
    }
    // The option groups made their items whatever the kind; the units always have some.
    EXPECT_GT(options.GetGroups()[9]->GetItems().GetSize(), 0);
  }
}

// A group of a fixed score: with a record it adds one detail.
class FixedGroup : public modProperty {
 public:
  FixedGroup(int id, CCvModelDoc* doc, double score) : modProperty(id, doc, 7), m_score(score) {}
  double Compare(modProperty* other, modPropertyDiff* record) override {
    if (!other) return -1;
    if (record) qmAppendRecord(&record->m_diffs, new qmTplCompareStringInfo(CString("a"), CString("b")), "x", "", 0);
    return m_score;
  }

 private:
  double m_score;
};

// A set of fixed groups (a score below 0 stands for a missing group).
class FixedSet : public modPropertySet {
 public:
  FixedSet(int name, CCvModelDoc* doc, int mask, std::vector<double> scores)
      : modPropertySet(name, doc, mask), m_scores(std::move(scores)) {}

 protected:
  void CreateGroups() override {
    int id = 1;
    for (double score : m_scores) AddGroup(score < 0 ? nullptr : new FixedGroup(id++, m_pDoc, score));
  }

 private:
  std::vector<double> m_scores;
};

TEST_F(PropertySetTest, SetPairSimilarityAndItsGroupRecords) {
  struct Case {
    const char* what;
    CCvModelDoc* doc1;
    CCvModelDoc* doc2;
    int name1, name2, mask1, mask2;
    std::vector<double> scores1, scores2;
    bool second;  // false: no second set
    double similarity;
    int records;
  };
  const Case cases[] = {
      {"no second set", m_part, m_part2, 1, 1, 7, 7, {0.5}, {0.5}, false, 0, 0},
      {"names differ", m_part, m_part2, 1, 2, 7, 7, {0.5}, {0.5}, true, 0, 0},
      {"first kind outside the mask", m_part, m_part2, 1, 1, 6, 7, {0.5}, {0.5}, true, 0, 0},
      {"second kind outside the mask", m_part, m_assembly, 1, 1, 7, 1, {0.5}, {0.5}, true, 0, 0},
      {"a document of no kind", m_part, nullptr, 1, 1, 7, 7, {0.5}, {0.5}, true, 0, 0},
      {"group counts differ", m_part, m_part2, 1, 1, 7, 7, {1, 1}, {1}, true, 0, 0},
      {"no groups", m_drawing, m_drawing, 1, 1, 4, 4, {}, {}, true, 1.0, 0},
      {"all equal, no record", m_part, m_part2, 1, 1, 7, 7, {1, 1}, {1, 1}, true, 1.0, 0},
      {"exactly 0 gives a record", m_part, m_part2, 1, 1, 7, 7, {0, 1}, {0, 1}, true, 0.5, 1},
      {"the mean of the groups", m_part, m_assembly, 1, 1, 7, 7, {0.5, 1, 0.25}, {0.5, 1, 0.25}, true, 1.75 / 3, 2},
      {"a missing group counts in the divisor", m_part, m_part2, 1, 1, 7, 7, {1, -1}, {1, 1}, true, 0.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixedSet first(c.name1, c.doc1, c.mask1, c.scores1);
    FixedSet second(c.name2, c.doc2, c.mask2, c.scores2);
    first.Build();
    second.Build();
    modPropertySetDiff record(&first, &second);
    EXPECT_DOUBLE_EQ(CompareSetPair(&first, c.second ? &second : nullptr, &record), c.similarity);
    ASSERT_EQ(record.m_groupDiffs.GetSize(), c.records);
    for (modPropertyDiff* diff : record.m_groupDiffs) {
      ASSERT_NE(diff->m_pGroup1, nullptr);
      EXPECT_EQ(diff->m_pGroup1->GetDocument(), c.doc1);
      EXPECT_EQ(diff->m_pGroup2->GetDocument(), c.doc2);
      EXPECT_EQ(diff->m_diffs.GetSize(), 1) << "the details come with the second comparison";
    }
    // Without a record the similarity is the same.
    EXPECT_DOUBLE_EQ(CompareSetPair(&first, c.second ? &second : nullptr, nullptr), c.similarity);
  }
  EXPECT_EQ(CompareSetPair(nullptr, nullptr, nullptr), 0);
}

TEST_F(PropertySetTest, ClearingRecordsFreesThemAndResetsTheirLists) {
  FixedSet first(1, m_part, 7, std::vector<double>(14, 0.5));
  FixedSet second(1, m_part2, 7, std::vector<double>(14, 0.5));
  first.Build();
  second.Build();
  modPropertySetDiff record(&first, &second);
  EXPECT_DOUBLE_EQ(CompareSetPair(&first, &second, &record), 0.5);
  ASSERT_EQ(record.m_groupDiffs.GetSize(), 14);
  EXPECT_GT(record.m_groupDiffs.GetCapacity(), 10);
  modPropertyDiff* group = record.m_groupDiffs[0];
  group->Clear();
  EXPECT_EQ(group->m_diffs.GetSize(), 0);
  EXPECT_EQ(group->m_diffs.GetCapacity(), 10);
  EXPECT_EQ(group->m_diffs.GetGrowStep(), 1);
  record.Clear();
  EXPECT_EQ(record.m_groupDiffs.GetSize(), 0);
  EXPECT_EQ(record.m_groupDiffs.GetCapacity(), 10);
  EXPECT_EQ(record.m_groupDiffs.GetGrowStep(), 1);
}

// The comparison of two opened samples through the control's document objects.
class PropertyComparisonTest : public DocumentCompareAppTest {
 protected:
  // A sample opened where it lies, beside the files it refers to.
  host::HostDocument* OpenGenerated(const std::string& name) {
    long errors = 0, warnings = 0;
    std::string reason;
    host::HostDocument* doc = m_host->Open(std::string(HALVORY_SAMPLES_DIR) + "/" + name, 0, host::kOpenSilent, "",
                                           errors, warnings, reason);
    EXPECT_NE(doc, nullptr) << name << ": " << reason;
    return doc;
  }
  // A copy of a sample under another name in the test's folder, opened.
  host::HostDocument* OpenCopy(const std::string& name, const std::string& as) {
    const std::string copy = m_folder / as;
    std::filesystem::copy_file(CopySample(name), copy, std::filesystem::copy_options::overwrite_existing);
    long errors = 0, warnings = 0;
    std::string reason;
    host::HostDocument* doc = m_host->Open(copy, 0, host::kOpenSilent, "", errors, warnings, reason);
    EXPECT_NE(doc, nullptr) << as << ": " << reason;
    return doc;
  }
  // Compares the properties of the two samples as generated.
  double Compare(const std::string& first, const std::string& second) {
    host::HostDocument* a = OpenGenerated(first);
    host::HostDocument* b = OpenGenerated(second);
    StartApp();
    m_comparison = std::make_unique<qmprxComparison>(DocOf(a), DocOf(b));
    return m_comparison->CompareProperties();
  }
  // The ids of the groups with a record in the set of that name.
  std::vector<int> GroupsWithRecords(int setName) {
    std::vector<int> ids;
    for (modPropertySetDiff* pair : m_comparison->GetPropertyPairs())
      if (pair->m_pSet1->GetNameId() == setName)
        for (modPropertyDiff* diff : pair->m_groupDiffs) ids.push_back(diff->m_pGroup1->GetGroupId());
    return ids;
  }
  // The mean of the three sets compared anew.
  double MeanOfSets() {
    double sum = 0;
    QMFpArray<modPropertySet*>& sets1 = m_comparison->GetDocument1()->GetPropertySets();
    QMFpArray<modPropertySet*>& sets2 = m_comparison->GetDocument2()->GetPropertySets();
    for (int i = 0; i < 3; ++i) sum += CompareSetPair(sets1[i], sets2[i], nullptr);
    return sum / 3;
  }
  void TearDown() override {
    m_comparison.reset();
    DocumentCompareAppTest::TearDown();
  }

  std::unique_ptr<qmprxComparison> m_comparison;
};

TEST_F(PropertyComparisonTest, PlateRevisionsDifferInTheirFileAndOptionGroups) {
  const double fraction = Compare("plate-a.crvprt", "plate-b.crvprt");
  EXPECT_GT(fraction, 0);
  EXPECT_LT(fraction, 1);
  EXPECT_DOUBLE_EQ(fraction, MeanOfSets());
  EXPECT_TRUE(m_comparison->m_bPropertiesOutcome);
  ASSERT_EQ(m_comparison->GetPropertyPairs().GetSize(), 3);
  // The summary and the custom properties (the files are as large and lie in one folder); the
  // mass and the bodies; the units, the fonts, the annotation display and the plane colours.
  EXPECT_EQ(GroupsWithRecords(kPrxSetFile), (std::vector<int>{2026, 2028}));
  EXPECT_EQ(GroupsWithRecords(kPrxSetGeneral), (std::vector<int>{2010}));
  const std::vector<int> options = GroupsWithRecords(kPrxSetDocument);
  for (int id : {2021, 2019, 2015, 2011})
    EXPECT_NE(std::find(options.begin(), options.end(), id), options.end()) << id;
}

TEST_F(PropertyComparisonTest, TwoCopiesOfOnePartAreEqualAndNoOutcome) {
  host::HostDocument* a = OpenCopy("plate-a.crvprt", "plate-a-1.crvprt");
  host::HostDocument* b = OpenCopy("plate-a.crvprt", "plate-a-copy.crvprt");
  StartApp();
  m_comparison = std::make_unique<qmprxComparison>(DocOf(a), DocOf(b));
  EXPECT_EQ(m_comparison->CompareProperties(), 1.0);
  EXPECT_FALSE(m_comparison->m_bPropertiesOutcome);
  ASSERT_EQ(m_comparison->GetPropertyPairs().GetSize(), 3);
  for (modPropertySetDiff* pair : m_comparison->GetPropertyPairs()) EXPECT_EQ(pair->m_groupDiffs.GetSize(), 0);
}

TEST_F(PropertyComparisonTest, AssemblyRevisionsAverageTheirThreeSets) {
  const double fraction = Compare("bracket-pin.crvasm", "bracket-pin-b.crvasm");
  EXPECT_GT(fraction, 0);
  EXPECT_LT(fraction, 1);
  EXPECT_DOUBLE_EQ(fraction, MeanOfSets());
  EXPECT_TRUE(m_comparison->m_bPropertiesOutcome);
  // The longer pin: the assemblies' masses differ.
  EXPECT_EQ(GroupsWithRecords(kPrxSetGeneral), (std::vector<int>{2029}));
  bool mass = false;
  for (modPropertySetDiff* pair : m_comparison->GetPropertyPairs())
    for (modPropertyDiff* diff : pair->m_groupDiffs)
      for (qmCompareInfo* detail : diff->m_diffs) mass = mass || detail->kind == 4;
  EXPECT_TRUE(mass) << "the mass is computed for assemblies too";
}

TEST_F(PropertyComparisonTest, DrawingRevisionsDifferInSheetsLayersAndOptions) {
  const double fraction = Compare("bracket.crvdrw", "bracket-b.crvdrw");
  EXPECT_GT(fraction, 0);
  EXPECT_LT(fraction, 1);
  EXPECT_DOUBLE_EQ(fraction, MeanOfSets());
  EXPECT_TRUE(m_comparison->m_bPropertiesOutcome);
  EXPECT_EQ(GroupsWithRecords(kPrxSetGeneral), (std::vector<int>{2030}));
  const std::vector<int> options = GroupsWithRecords(kPrxSetDocument);
  for (int id : {2024, 2022}) EXPECT_NE(std::find(options.begin(), options.end(), id), options.end()) << id;
}

TEST_F(PropertyComparisonTest, AMissingDocumentComparesNothing) {
  host::HostDocument* a = OpenGenerated("plate-a.crvprt");
  StartApp();
  qmprxComparison comparison(DocOf(a), nullptr);
  comparison.m_bPropertiesOutcome = true;
  EXPECT_EQ(comparison.CompareProperties(), 0.0);
  EXPECT_FALSE(comparison.m_bPropertiesOutcome);
  EXPECT_EQ(comparison.GetPropertyPairs().GetSize(), 0);
  QMFpArray<modPropertySetDiff*> pairs;
  EXPECT_EQ(ComparePropertySets(DocOf(a), nullptr, pairs), 0.0);
  // Documents without sets are equal; a document with sets against one without is not.
  qmprxDoc* doc = DocOf(a);
  EXPECT_EQ(ComparePropertySets(doc, doc, pairs), 1.0);
  doc->BuildPropertySets();
  qmprxDoc* other = DocOf(m_part->GetModelDoc());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(ComparePropertySets(doc, other, pairs), 0.0);
  EXPECT_EQ(pairs.GetSize(), 0);
}

}  // namespace
}  // namespace halvory::test
