// The small-feature search on the generated sample of small features: the size scale against
// GProp's body volumes (the island's hole measured by the island), the size search as a table of
// factors and of limits met exactly, just missed and just passed, the errors and the factors that
// leave every category out, and the volume-change search against what Open CASCADE's primitives
// add and take off, with its roll-backs counted, a stop, and the bar and tree given back when
// host requests fail.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnSettings.h"
#include "featurefind/tests/SimplifyFixture.h"
#include "featurefind/windows/ReportStatus.h"
#include "framework/BstrArg.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace small_feature_search_test {

using Names = std::vector<std::string>;
constexpr double kEps = 1e-9;

class SmallFeatureSearchTest : public SimplifyTest {
 protected:
  void ExpectOutcome(const SearchOutcome& got, const std::vector<Expected>& want, double factor,
                     const std::string& what) {
    Names names;
    for (const Expected& e : want) names.push_back(e.name);
    EXPECT_EQ(got.found, names) << what;
    EXPECT_EQ(got.count, int(names.size())) << what;
    EXPECT_EQ(got.error, 0) << what;
    for (const Expected& e : want) {
      auto it = got.records.find(e.name);
      if (e.criterion == 0) {
        EXPECT_TRUE(it == got.records.end()) << what << " " << e.name << " has a record";
        continue;
      }
      ASSERT_TRUE(it != got.records.end()) << what << " " << e.name;
      EXPECT_NEAR(it->second.value, e.value, 1e-12) << what << " " << e.name;
      EXPECT_NEAR(it->second.limit, ScaleOf(e.name) * factor, 1e-12) << what << " " << e.name;
      EXPECT_EQ(it->second.criterion, RavintaString(e.criterion)) << what << " " << e.name;
    }
    EXPECT_EQ(got.records.size(), size_t(std::count_if(want.begin(), want.end(), [](const Expected& e) {
                return e.criterion != 0;
              }))) << what;
  }
};

TEST_F(SmallFeatureSearchTest, TheScaleIsATenthOfTheCubeRootOfTheBodyAFeatureLiesOn) {
  EXPECT_EQ(GetFeatureSizeScale(nullptr), 0.0);
  IFeature* hole = FeatureOf(m_doc, "SmallHole");
  IFeature* island = FeatureOf(m_doc, "IslandHole");
  // No map before a search builds one.
  EXPECT_EQ(GetFeatureSizeScale(hole), 0.0);
  m_part->BuildVolumeMaps();
  EXPECT_NEAR(GetFeatureSizeScale(hole), ScaleOf("SmallHole"), 1e-12);
  EXPECT_NEAR(GetFeatureSizeScale(hole), 0.1 * std::cbrt(m_baseVolume), 1e-12);
  // The island's hole lies on the island, the smaller body of the two.
  EXPECT_NEAR(GetFeatureSizeScale(island), 0.1 * std::cbrt(m_islandVolume), 1e-12);
  EXPECT_LT(m_islandVolume, m_baseVolume / 10);
  m_part->FreeVolumeMaps();
  EXPECT_EQ(GetFeatureSizeScale(hole), 0.0);
}

TEST_F(SmallFeatureSearchTest, SizeSearchFindsWhatTheRulesGiveForEachFactor) {
  for (double f : {0.15, 0.3, 0.6, 1.4, 3.0}) {
    const std::string what = "factor " + std::to_string(f);
    ExpectOutcome(SizeSearch(f, f, f, f), ExpectedFor(f, f, f, f), f, what);
  }
  // One category at a time keeps to its kinds.
  ExpectOutcome(SizeSearch(0.6, 0, 0, 0), ExpectedFor(0.6, 0, 0, 0), 0.6, "fillets");
  ExpectOutcome(SizeSearch(0, 0.6, 0, 0), ExpectedFor(0, 0.6, 0, 0), 0.6, "chamfers");
  ExpectOutcome(SizeSearch(0, 0, 3.0, 0), ExpectedFor(0, 0, 3.0, 0), 3.0, "holes");
  ExpectOutcome(SizeSearch(0, 0, 0, 1.4), ExpectedFor(0, 0, 0, 1.4), 1.4, "extrudes");
}

TEST_F(SmallFeatureSearchTest, ALimitMetExactlyJustMissedAndJustPassed) {
  struct Case {
    const char* name;
    int category;
    double value;
    bool smallAtTheLimit;  // "at most L" rules; the rules of several radii need L above r
    int criterion;
  };
  const Case cases[] = {
      {"SmallRound", 0, 1e-3, true, 3017},       {"FaceRound", 0, 2e-3, true, 3017},
      {"ItemsRound", 0, 1.5e-3, false, 3017},    {"VarRound", 0, 2.5e-3, false, 3004},
      {"AngleChamfer", 1, 1e-3, true, 3018},     {"TwoDistanceChamfer", 1, 1.8e-3, true, 3009},
      {"VertexChamfer", 1, 2.2e-3, true, 3010},  {"SmallHole", 2, 2e-3, true, 2724},
      {"IslandHole", 2, 2e-3, true, 2724},       {"SmallDrill", 2, 2.5e-3, true, 2724},
      {"Nub", 3, 1e-3, true, 3011},              {"Dimple", 3, 0.5e-3, true, 3011},
  };
  for (const Case& c : cases)
    for (int side : {-1, 0, 1}) {
      // 1e-5 of a millimetre length is ten times the search's margin.
      const double factor = c.value / ScaleOf(c.name) * (1 + side * 1e-5);
      double factors[4] = {0, 0, 0, 0};
      factors[c.category] = factor;
      const SearchOutcome got = SizeSearch(factors[0], factors[1], factors[2], factors[3]);
      const bool small = side > 0 || (side == 0 && c.smallAtTheLimit);
      const bool found = std::find(got.found.begin(), got.found.end(), c.name) != got.found.end();
      EXPECT_EQ(found, small) << c.name << " side " << side;
      auto it = got.records.find(c.name);
      EXPECT_EQ(it != got.records.end(), small) << c.name << " side " << side;
      if (small && it != got.records.end()) {
        EXPECT_NEAR(it->second.value, c.value, 1e-15) << c.name;
        EXPECT_EQ(it->second.criterion, RavintaString(c.criterion)) << c.name;
      }
    }
}

TEST_F(SmallFeatureSearchTest, AnExtrudeIsMeasuredOnlyWithABlindOrMidPlaneEnd) {
  struct Case {
    long end;
    bool small;
  };
  // The dimple (0.5 mm) against a limit of several millimetres: blind and mid plane measure its
  // depth, through all (1) and up to the next face (2) are never small.
  for (const Case c : {Case{6, true}, Case{1, false}, Case{2, false}, Case{0, true}}) {
    SetParameter("Dimple", "EndCondition", double(c.end));
    const SearchOutcome got = SizeSearch(0, 0, 0, 3.0);
    const bool found = std::find(got.found.begin(), got.found.end(), "Dimple") != got.found.end();
    EXPECT_EQ(found, c.small) << "end " << c.end;
    if (c.small) {
      EXPECT_NEAR(got.records.at("Dimple").value, 0.5e-3, 1e-15) << "end " << c.end;
    }
  }
}

TEST_F(SmallFeatureSearchTest, LabelsNameTheKindOfEachSmallFeature) {
  const SearchOutcome got = SizeSearch(3.0, 3.0, 3.0, 3.0);
  const std::pair<const char*, std::string> labels[] = {
      {"SmallRound", RavintaString(3020)},
      {"ItemsRound", RavintaString(3019)},
      {"FaceRound", RavintaString(2769)},
      {"VarRound", RavintaString(3021)},
      {"AngleChamfer", RavintaString(2735) + " " + RavintaString(2927)},
      {"TwoDistanceChamfer", RavintaString(2736) + " " + RavintaString(2927)},
      {"VertexChamfer", RavintaString(2737)},
      {"SmallHole", RavintaString(3013)},
      {"SmallDrill", qmsrvFormatText(CString(RavintaString(3014)), {qmsrvFormatArg(CString(RavintaString(632)))}).str()},
      {"BigCBore", qmsrvFormatText(CString(RavintaString(3014)), {qmsrvFormatArg(CString(RavintaString(664)))}).str()},
      {"Nub", RavintaString(3022)},
      {"Dimple", RavintaString(3024)},
  };
  for (const auto& [name, label] : labels) {
    auto it = got.records.find(name);
    ASSERT_TRUE(it != got.records.end()) << name;
    EXPECT_EQ(it->second.label, label) << name;
    EXPECT_FALSE(label.empty()) << name;
  }
}

TEST_F(SmallFeatureSearchTest, FactorsAtOrBelowZeroLeaveTheirCategoriesOut) {
  for (double f : {0.0, -1.0}) {
    const SearchOutcome got = SizeSearch(f, f, f, f);
    EXPECT_EQ(got.count, 0);
    EXPECT_EQ(got.error, 0);
    EXPECT_TRUE(got.found.empty());
    EXPECT_TRUE(got.records.empty());
  }
}

TEST_F(SmallFeatureSearchTest, TheMarkedExtrudesFlagFindsTheMarkedOnesUnmeasured) {
  // Every extrusion of the sample has its profile sketch: with the flag and no factor they are all
  // found, none measured.
  const SearchOutcome got = SizeSearch(0, 0, 0, 0, 1);
  Names want = {"Base"};
  for (int k = 0; k < frsm::kPostCount; ++k) want.push_back(frsm::PostName(k));
  want.push_back("Island");
  for (const char* kind : {"Boss", "Cut"})
    for (const frsm::ExtrudeSample& e : frsm::Extrusions())
      if (std::string(e.type) == kind) want.push_back(e.name);
  EXPECT_EQ(got.found, want);
  EXPECT_TRUE(got.records.empty());
  EXPECT_EQ(got.error, 0);
}

TEST_F(SmallFeatureSearchTest, WithoutAPartTheSearchesAnswerError25) {
  qmrvnApp* app = GetRVNApp();
  // Assembly mode without a component being searched: no work document.
  app->SetAssemblyMode(1);
  const SearchOutcome size = SizeSearch(1, 1, 1, 1);
  const SearchOutcome volume = VolumeSearch(1, true, "");
  QMFpArray<modFeature*> models;
  QMFpArray<qmAPSFeature*> records;
  const int finder = FindSmallFillets(1, models, records, nullptr);
  app->SetAssemblyMode(0);
  EXPECT_EQ(size.count, -1);
  EXPECT_EQ(size.error, kRvnSimplifyNoPart);
  EXPECT_EQ(volume.count, -1);
  EXPECT_EQ(volume.error, kRvnSimplifyNoPart);
  EXPECT_EQ(finder, kRvnSimplifyNoPart);
  EXPECT_EQ(models.GetSize(), 0);
}

// The sample of fillets: a full round (type 3) is never small, whatever the factor; suppressed
// fillets are not collected; the face fillet is judged by its radius.
class FilletSampleSearchTest : public ListTest {
 protected:
  const char* SampleFile() const override { return "findreplace-fillets.crvprt"; }
};

TEST_F(FilletSampleSearchTest, AFullRoundIsNeverSmallAndSuppressedFilletsAreLeftOut) {
  QMFpArray<IFeature*> found;
  QMFpArray<qmAPSFeature*> records;
  int error = -1;
  const int count = FindSimplifiableFeatures(100.0, 0, 0, 0, 0, &error, found, records);
  const SearchOutcome got = SimplifyTest::Take(count, error, found, records);
  EXPECT_EQ(got.error, 0);
  EXPECT_EQ(got.found, (Names{"Round2", "Round3", "Items", "FaceRound", "VarPair", "VarEven"}));
  EXPECT_EQ(got.records.size(), got.found.size());
  EXPECT_EQ(got.records.at("FaceRound").label, RavintaString(2769));
  // The first item radius below the limit counts: 2 mm of "Items".
  EXPECT_NEAR(got.records.at("Items").value, 0.002, 1e-15);
}

// ---- the volume-change search -------------------------------------------------------------------

class VolumeChangeSearchTest : public SimplifyTest {
 protected:
  // The part's features the search measures for a category text (every type with allTypes).
  static bool Wanted(const std::string& name, bool allTypes, const std::string& categories) {
    auto kind = [&]() -> std::string {
      for (const frsm::FilletSample& f : frsm::Fillets())
        if (name == f.name) return "Fillet";
      for (const frsm::VarFilletSample& f : frsm::VarFillets())
        if (name == f.name) return "Fillet";
      for (const frsm::ChamferSample& c : frsm::Chamfers())
        if (name == c.name) return "Chamfer";
      for (const frsm::HoleSample& h : frsm::Holes())
        if (name == h.name) return "SketchHole";
      for (const frsm::WizardHoleSample& w : frsm::WizardHoles())
        if (name == w.name) return "SketchHole";
      return "Boss";
    }();
    return allTypes || categories.find(kind) != std::string::npos;
  }
  double PartVolume() const { return m_baseVolume + m_islandVolume; }
  // Whether any feature of the part stands below the roll-back bar, the tree's updating, the
  // preference the searches switch off.
  bool AnyRolledBack() {
    for (const auto& [name, change] : OcctVolumeChanges()) {
      VARIANT_BOOL back = VARIANT_FALSE;
      if (IFeature* f = FeatureOf(m_doc, name.c_str())) f->IsRolledBack(&back);
      if (back) return true;
    }
    return false;
  }
  bool TreeUpdating() {
    com::ComPtr<IModelDoc2> model = com::ComPtr<IModelDoc2>::Attach(m_part->GetModelDoc2());
    com::ComPtr<IFeatureManager> manager;
    model->GetFeatureManager(manager.Put());
    VARIANT_BOOL on = VARIANT_FALSE;
    manager->GetTreeUpdating(&on);
    return on != VARIANT_FALSE;
  }
  bool Preference77() {
    VARIANT_BOOL on = VARIANT_FALSE;
    GetRVNApp()->GetCorvaneApp()->GetUserPreferenceToggle(kRvnSimplifyPreference, &on);
    return on != VARIANT_FALSE;
  }
  void ExpectGivenBack(const std::string& what) {
    EXPECT_FALSE(AnyRolledBack()) << what;
    EXPECT_TRUE(TreeUpdating()) << what;
    EXPECT_TRUE(Preference77()) << what;
  }
  void SetUp() override {
    SimplifyTest::SetUp();
    if (HasFatalFailure()) return;
    GetRVNApp()->GetCorvaneApp()->SetUserPreferenceToggle(kRvnSimplifyPreference, VARIANT_TRUE);
  }
};

TEST_F(VolumeChangeSearchTest, EachVolumeChangeIsWhatOpenCascadeAddsOrTakesOff) {
  const std::map<std::string, double> changes = OcctVolumeChanges();
  const SearchOutcome got = VolumeSearch(1.0, true, "");
  EXPECT_EQ(got.error, 0);
  // With the whole part's volume as the limit every feature is small, the base too.
  EXPECT_EQ(got.count, int(changes.size()));
  EXPECT_EQ(got.records.size(), changes.size());
  for (const auto& [name, change] : changes) {
    auto it = got.records.find(name);
    ASSERT_TRUE(it != got.records.end()) << name;
    // GProp measures the whole part to a few 1e-8 of its volume.
    EXPECT_NEAR(it->second.value, change, change * 1e-6 + PartVolume() * 3e-8) << name;
    EXPECT_NEAR(it->second.limit, PartVolume(), PartVolume() * 1e-9) << name;
    EXPECT_EQ(it->second.criterion, RavintaString(104)) << name;
  }
  EXPECT_EQ(got.records.at("Nub").label, RavintaString(3022));
  EXPECT_EQ(got.records.at("Slot").label, RavintaString(3024));
  EXPECT_EQ(got.records.at("SmallHole").label, RavintaString(3013));
  ExpectGivenBack("full search");
}

TEST_F(VolumeChangeSearchTest, SmallWhenTheChangeStaysBelowTheFactorTimesThePartsVolume) {
  const std::map<std::string, double> changes = OcctVolumeChanges();
  struct Case {
    double factor;
    bool allTypes;
    const char* categories;
  };
  const Case cases[] = {
      {2e-5, true, ""},        {1e-4, true, ""},         {2e-3, true, ""},
      {1e-4, false, "Chamfer,"}, {1e-3, false, "Fillet,VarFillet,"},
      {1e-3, false, "SketchHole,HoleWzd,"}, {1e-2, false, "Boss,Cut,"},
      {1e-2, false, "Revolution,RevCut,"},
  };
  for (const Case& c : cases) {
    std::set<std::string> want;
    for (const auto& [name, change] : changes)
      if (Wanted(name, c.allTypes, c.categories) && PartVolume() * c.factor > change + kEps) want.insert(name);
    const SearchOutcome got = VolumeSearch(c.factor, c.allTypes, c.categories);
    const std::set<std::string> names(got.recordOrder.begin(), got.recordOrder.end());
    EXPECT_EQ(names, want) << c.factor << " " << c.categories;
    EXPECT_EQ(got.count, int(want.size())) << c.factor << " " << c.categories;
    ExpectGivenBack(c.categories);
  }
}

TEST_F(VolumeChangeSearchTest, WantedFeaturesInARowShareTheirRollBacks) {
  platform::requestlog::Scope log;
  const SearchOutcome got = VolumeSearch(1.0, false, "Chamfer,");
  // Three chamfers in a row: before the first and after each (4); the fourth apart: before and
  // after (2); then the bar to the end.
  EXPECT_EQ(platform::requestlog::Count("IFeatureManager::EditRollback"), 4 + 2 + 1);
  // The part's volume, then one for each roll-back to a feature.
  EXPECT_EQ(platform::requestlog::Count("IModelDocExtension::GetMassProperties"), 1 + 4 + 2);
  EXPECT_EQ(got.count, 4);
  ExpectGivenBack("chamfers");
}

TEST_F(VolumeChangeSearchTest, AStopGivesMinusOneAndNoCandidates) {
  struct Stopper {
    int rollbacks = 0;
    static void Observe(std::string_view name, void* data) {
      auto* self = static_cast<Stopper*>(data);
      if (name == "IFeatureManager::EditRollback" && ++self->rollbacks == 3) g_nRVNCancelRequested = 1;
    }
  } stopper;
  platform::requestlog::SetObserver(&Stopper::Observe, &stopper);
  const SearchOutcome got = VolumeSearch(1.0, true, "");
  platform::requestlog::SetObserver(nullptr, nullptr);
  const bool cancelled = g_nRVNCancelled != 0;
  g_nRVNCancelled = 0;
  g_nRVNCancelRequested = 0;
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(got.count, -1);
  EXPECT_TRUE(got.records.empty());
  ExpectGivenBack("stopped");
}

TEST_F(VolumeChangeSearchTest, TheBarAndTheTreeComeBackWhenHostRequestsFail) {
  struct Case {
    const char* request;
    int times;
    int count;  // -1: the search fails
  };
  const Case cases[] = {
      {"IModelDocExtension::GetMassProperties", 1, -1},  // the part's volume
      {"IFeatureManager::EditRollback", 3, 0},
      {"IFeature::GetNextFeature", 2, 0},
      {"IFeature::GetTypeName2", 5, 0},
  };
  for (const Case& c : cases) {
    platform::requestlog::Scope log;
    platform::requestlog::InjectFailure(c.request, E_FAIL, c.times);
    const SearchOutcome got = VolumeSearch(1.0, true, "");
    if (c.count == -1) {
      EXPECT_EQ(got.count, -1) << c.request;
      EXPECT_EQ(got.error, 0) << c.request;
    } else {
      EXPECT_GE(got.count, 0) << c.request;
    }
    ExpectGivenBack(c.request);
  }
}

TEST_F(VolumeChangeSearchTest, APartWithoutSolidsHasNoSizeError19) {
  com::ComPtr<IModelDoc2> model = com::ComPtr<IModelDoc2>::Attach(m_part->GetModelDoc2());
  com::ComPtr<IFeatureManager> manager;
  model->GetFeatureManager(manager.Put());
  VARIANT_BOOL done = VARIANT_FALSE;
  // The bar above the first body: nothing to measure.
  manager->EditRollback(3, BstrArg(CString("Base")), &done);
  ASSERT_TRUE(done);
  const SearchOutcome got = VolumeSearch(1.0, true, "");
  manager->EditRollback(1, nullptr, &done);
  EXPECT_EQ(got.count, -1);
  EXPECT_EQ(got.error, kRvnSimplifyNoSize);
}

}  // namespace small_feature_search_test
}  // namespace halvory::test
