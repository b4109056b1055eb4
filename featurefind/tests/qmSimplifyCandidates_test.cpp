// The feature lists' simplification on the sample of small features: the simplify page's
// categories and the main window's factor as the searches get them (all, one category, category
// 5 alone giving four zeros, mode 0 counting the factor in tenths), every candidate's feature in
// the found features with its row and configuration, the volume-change search in mode 1, and the
// texts of a candidate's row as lengths and as volumes.
#include <string>
#include <vector>

#include "controls/MyTreeCtrl.h"
#include "controls/qmCvLengthUnit.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnSettings.h"
#include "featurefind/tests/SimplifyFixture.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featuremodel/modFeature.h"
#include "platform/host/IModelDoc2.h"

namespace halvory::test {
namespace simplify_candidates_test {

using Names = std::vector<std::string>;

class SimplifyCandidatesTest : public SimplifyTest {
 protected:
  void TearDown() override {
    if (m_part)
      for (int slot = 0; slot < kRvnListCount; ++slot)
        if (qmFeatureList* list = m_part->GetList(slot)) {
          list->ResetSelected();
          list->DeleteFound();
          list->DeleteCandidates();
        }
    SimplifyTest::TearDown();
  }
  // The main window with this factor in the settings and the categories chosen (item 0 for all);
  // its result tree comes with the find page (the simplify page is not built).
  void Open(double factor, const std::vector<int>& chosen) {
    CloseSheet();
    GetRVNApp()->GetSettings()->SetValue(kRvnSimplificationFactor, factor);
    m_sheet = OpenSheet(1);
    ASSERT_TRUE(m_sheet->CreateWindowFor(nullptr));
    for (int item = 0; item < 6; ++item) m_sheet->SetSimplifyCategoryData(item, 0);
    for (int item : chosen) m_sheet->SetSimplifyCategoryData(item, 1);
  }
  qmFeatureList* List() { return m_part->GetCurrentList(); }
  // A run as the main window's run handler makes it (a closed window left a stop asked).
  void Run(int mode) {
    g_nRVNCancelRequested = 0;
    g_nRVNCancelled = 0;
    qmFeatureList* list = List();
    m_sheet->GetResultTree()->ResetTree();
    list->ResetSelected();
    list->DeleteFound();
    list->DeleteCandidates();
    list->FindCandidates(0, 0, mode);
  }
  static Names RecordNames(const std::vector<Expected>& expected) {
    Names out;
    for (const Expected& e : expected)
      if (e.criterion != 0) out.push_back(e.name);
    return out;
  }
};

TEST_F(SimplifyCandidatesTest, CategoriesAndFactorAsTheSearchGetsThem) {
  struct Case {
    const char* what;
    std::vector<int> chosen;
    int mode;
    double setting;
    double fillet, chamfer, hole, extrude;  // what the size search must have been given
  };
  const Case cases[] = {
      {"all, mode 0: 0.1 counts as 1.0", {0}, 0, 0.1, 1.0, 1.0, 1.0, 1.0},
      {"chamfers alone", {2}, 0, 0.06, 0, 0.6, 0, 0},
      {"revolves alone: four zeros", {5}, 0, 0.1, 0, 0, 0, 0},
      {"fillets and holes, mode 2 as it is", {1, 3}, 2, 0.6, 0.6, 0, 0.6, 0},
      {"extrudes (boss and cut)", {4}, 0, 0.14, 0, 0, 0, 1.4},
      {"all items chosen but item 0: every factor", {1, 2, 3, 4, 5}, 2, 0.3, 0.3, 0.3, 0.3, 0.3},
  };
  for (const Case& c : cases) {
    Open(c.setting, c.chosen);
    Run(c.mode);
    const Names want = RecordNames(ExpectedFor(c.fillet, c.chamfer, c.hole, c.extrude));
    EXPECT_EQ(NamesOf(List()->found), want) << c.what;
    EXPECT_EQ(Rows(), want) << c.what;
    ASSERT_EQ(List()->candidates.GetSize(), int(want.size())) << c.what;
    for (int i = 0; i < List()->found.GetSize(); ++i) {
      modFeature* feature = List()->found[i];
      qmAPSFeature* candidate = List()->candidates[i];
      EXPECT_EQ(candidate->feature, feature) << c.what;
      EXPECT_EQ(feature->configurationName, m_part->GetActiveConfigurationName()) << c.what;
      EXPECT_EQ(feature->toolText3, m_part->GetActiveConfigurationName()) << c.what;
      EXPECT_FALSE(feature->configurationName.IsEmpty());
      const double factors[] = {c.fillet, c.chamfer, c.hole, c.extrude};
      const double used = *std::max_element(std::begin(factors), std::end(factors));
      EXPECT_NEAR(candidate->limit, ScaleOf(feature->GetName().str()) * used, 1e-12) << c.what;
    }
  }
}

TEST_F(SimplifyCandidatesTest, ModeOneRunsTheVolumeChangeSearchByTypeNames) {
  struct Case {
    std::vector<int> chosen;
    bool allTypes;
    const char* typeNames;
  };
  const Case cases[] = {{{0}, true, ""}, {{2}, false, "Chamfer,"}, {{1, 3}, false, "Fillet,VarFillet,SketchHole,HoleWzd,"}};
  for (const Case& c : cases) {
    Open(2e-4, c.chosen);
    Run(1);
    ASSERT_FALSE(g_nRVNCancelled);
    const SearchOutcome search = VolumeSearch(2e-4, c.allTypes, c.typeNames);
    EXPECT_EQ(NamesOf(List()->found), search.recordOrder) << c.typeNames;
    EXPECT_EQ(Rows(), search.recordOrder) << c.typeNames;
    EXPECT_FALSE(search.recordOrder.empty());
  }
}

TEST_F(SimplifyCandidatesTest, TheRowsTextsAreLengthsOrVolumes) {
  Open(0.06, {0});
  Run(0);
  ASSERT_GT(List()->candidates.GetSize(), 0);
  com::ComPtr<IModelDoc2> model = com::ComPtr<IModelDoc2>::Attach(m_part->GetModelDoc2());
  qmCvLengthUnit units(model.Get());
  for (qmAPSFeature* candidate : List()->candidates) {
    const std::vector<CString> lengths = qmFeatureList::CandidateRowTexts(candidate, false);
    ASSERT_EQ(lengths.size(), 6u);
    EXPECT_EQ(lengths[0], candidate->displayName);
    EXPECT_EQ(lengths[1], candidate->label);
    EXPECT_EQ(lengths[2], candidate->criterionText);
    EXPECT_EQ(lengths[3], units.FormatValue(candidate->value, true, false));
    EXPECT_EQ(lengths[4], units.FormatValue(candidate->limit, true, false));
    EXPECT_FALSE(lengths[3].IsEmpty());
    EXPECT_EQ(lengths[5].str(), RavintaString(3035));
    // As volumes the second is the limit times the factor.
    const std::vector<CString> volumes = qmFeatureList::CandidateRowTexts(candidate, true);
    EXPECT_EQ(volumes[3], units.FormatVolume(candidate->value));
    EXPECT_EQ(volumes[4], units.FormatVolume(candidate->limit * 0.06));
    EXPECT_NE(volumes[4], units.FormatVolume(candidate->limit));
  }
  // With a leading text the tree shows that text; in a part the rows of one name are one row.
  m_sheet->GetResultTree()->ResetTree();
  List()->AddCandidateRowWithText("Lead", List()->candidates[0], 0, 0, false);
  EXPECT_EQ(Rows(), Names{"Lead"});
}

}  // namespace simplify_candidates_test
}  // namespace halvory::test
