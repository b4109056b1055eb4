// The operations on found features in a part of domes: the replace summary, suppression in the
// host with the count of changed features, the volume a feature adds measured with the
// roll-back bar (against the volume the part loses when the feature is suppressed), and the
// bar and switches given back on every way out.
#include <cmath>

#include "controls/MyTreeCtrl.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/tests/RavintaFixture.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featuremodel/modFeature.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/BstrArg.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelView.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace ops_test {

namespace requestlog = platform::requestlog;

// The count a run's end shows: the string's integer field filled.
std::string CountText(int id, long n) { return qmsrvFormatText(CString(RavintaString(id)), {n}).str(); }

class OpsTest : public RavintaTest {
 protected:
  void SetUp() override {
    RavintaTest::SetUp();
    ASSERT_TRUE(StartApp());
    m_doc = OpenDomePart(4);
    ASSERT_TRUE(m_doc);
    m_part = PartOf(m_doc);
    ASSERT_TRUE(m_part);
  }
  void TearDown() override {
    m_list.DeleteFound();
    RavintaTest::TearDown();
  }
  IFeature* Feature(const char* name) { return FeatureOf(m_doc, name); }
  bool Suppressed(const char* name) { return IsFeatureSuppressed(m_doc, name); }
  bool AnyRolledBack() {
    for (const char* name : {"Block", "Post1", "Dome1", "Post4", "Dome4"}) {
      VARIANT_BOOL r = VARIANT_FALSE;
      Feature(name)->IsRolledBack(&r);
      if (r) return true;
    }
    return false;
  }
  bool GraphicsUpdating() {
    com::ComPtr<IModelView> view;
    m_doc->GetActiveView(view.Put());
    VARIANT_BOOL on = VARIANT_FALSE;
    view->GetEnableGraphicsUpdate(&on);
    return on != VARIANT_FALSE;
  }
  bool TreeUpdating() {
    com::ComPtr<IFeatureManager> fm;
    m_doc->GetFeatureManager(fm.Put());
    VARIANT_BOOL on = VARIANT_FALSE;
    fm->GetTreeUpdating(&on);
    return on != VARIANT_FALSE;
  }

  host::HostDocument* m_doc = nullptr;
  qmrvnCvPartDoc* m_part = nullptr;
  DomeTestList m_list;
};

TEST_F(OpsTest, TheReplaceSummaryNamesWhatStaysUnchanged) {
  const auto f = [](int id, std::initializer_list<long> values) {
    CString text = qmsrvFormatText(CString(RavintaString(id)), {values.begin()[0], values.size() > 1 ? values.begin()[1] : 0L});
    return text.str();
  };
  struct Case {
    int suppressed, flagged;
    std::string message;  // empty: none
  } const cases[] = {
      {2, 0, f(2704, {2})}, {3, 1, f(114, {3, 1})}, {0, 4, f(112, {4})}, {0, 0, ""}, {-1, -1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.suppressed << " " << c.flagged);
    const size_t before = m_agent.MessageBoxTexts().size();
    m_list.ShowReplaceSummary(c.suppressed, c.flagged);
    const auto texts = m_agent.MessageBoxTexts();
    if (c.message.empty()) {
      EXPECT_EQ(texts.size(), before);
    } else {
      ASSERT_EQ(texts.size(), before + 1);
      EXPECT_EQ(texts.back(), c.message);
      EXPECT_EQ(texts.back().find('%'), std::string::npos);
    }
  }
}

TEST_F(OpsTest, SuppressingInAPartChangesTheFeaturesAndLeavesTheVolumeOfTheRest) {
  CMyPropertySheet* sheet = OpenSheet(2);
  ASSERT_TRUE(sheet->CreateWindowFor(nullptr));
  m_list.FindAll(true, true);
  ASSERT_EQ(m_list.found.GetSize(), 4);
  const double full = VolumeOf(m_doc);
  // Dome3 is suppressed already: it is not selected, and not counted as changed.
  VARIANT_BOOL ok = VARIANT_FALSE;
  Feature("Dome3")->SetSuppression(0, nullptr, &ok);
  double dome[5] = {};
  for (int k : {1, 2, 4}) ASSERT_TRUE(m_list.MeasureFeatureVolume(CString("Dome" + std::to_string(k)), dome[k]));
  const double whole = VolumeOf(m_doc);
  EXPECT_EQ(m_list.CountSuppressed(2, false), 3);

  // Dome1 and Dome3 (twice: the second is passed over) selected in the tree.
  for (int i : {0, 2}) {
    m_list.selected.Add(m_list.found[i]);
    m_list.selectedIndex.Add(i);
  }
  m_list.SelectFeatures(false, true);
  m_list.SetSuppression(true, false);
  EXPECT_TRUE(Suppressed("Dome1"));
  EXPECT_FALSE(Suppressed("Dome2"));
  EXPECT_EQ(sheet->GetStatusLineText().str(), CountText(2844, 1));  // d - c
  EXPECT_NEAR(VolumeOf(m_doc), whole - dome[1], 1e-12);
  EXPECT_TRUE(sheet->GetResultTree()->IsCheckedAt(0));
  EXPECT_FALSE(sheet->GetResultTree()->IsCheckedAt(1));

  // Every found feature: the two left are suppressed.
  m_list.ClearFoundMarks(0);
  m_list.SelectFeatures(true, true);
  m_list.SetSuppression(true, true);
  EXPECT_EQ(sheet->GetStatusLineText().str(), CountText(2844, 2));
  EXPECT_TRUE(Suppressed("Dome2") && Suppressed("Dome4"));
  EXPECT_NEAR(VolumeOf(m_doc), whole - dome[1] - dome[2] - dome[4], 1e-12);
  EXPECT_EQ(m_list.CountSuppressed(2, false), 0);
  EXPECT_TRUE(m_list.suppressOnFound);

  // Unsuppressing all four gives the whole part back.
  m_list.ClearFoundMarks(0);
  m_list.SelectFeatures(true, false);
  m_list.SetSuppression(false, true);
  EXPECT_EQ(sheet->GetStatusLineText().str(), CountText(2863, 4));
  EXPECT_NEAR(VolumeOf(m_doc), full, 1e-12);
}

TEST_F(OpsTest, TheMeasuredVolumeIsWhatThePartLosesWithoutTheFeatureAndRebuildsNothing) {
  const double whole = VolumeOf(m_doc);
  // The bodies the last regeneration kept before each feature.
  std::vector<IBody2*> kept;
  for (const char* name : {"Dome1", "Dome2", "Dome3", "Dome4"}) {
    long id = 0;
    Feature(name)->GetID(&id);
    kept.push_back(m_doc->BodyBefore(id));
    ASSERT_TRUE(kept.back()) << name;
  }
  double measured[5] = {};
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(m_list.MeasureFeatureVolume(CString("Dome" + std::to_string(k)), measured[k]));
    EXPECT_GT(measured[k], 0.0);
    EXPECT_FALSE(AnyRolledBack());
  }
  // The bar moved over bodies the last regeneration kept: none was made again.
  size_t i = 0;
  for (const char* name : {"Dome1", "Dome2", "Dome3", "Dome4"}) {
    long id = 0;
    Feature(name)->GetID(&id);
    EXPECT_EQ(m_doc->BodyBefore(id), kept[i++]) << name;
  }
  EXPECT_NEAR(VolumeOf(m_doc), whole, 1e-15);
  EXPECT_GT(measured[4], measured[1]);  // the higher dome adds more
  // Suppressing a dome removes exactly what was measured for it.
  VARIANT_BOOL ok = VARIANT_FALSE;
  Feature("Dome3")->SetSuppression(0, nullptr, &ok);
  EXPECT_NEAR(whole - VolumeOf(m_doc), measured[3], 1e-12);
}

TEST_F(OpsTest, TheBarAndTheSwitchesComeBackOnEveryWayOut) {
  struct Case {
    const char* what;
    const char* request;  // failed once at its `nth` call; null: nothing fails
    int nth;
    const char* feature;
    bool result;
  } const cases[] = {
      {"measured", nullptr, 0, "Dome2", true},
      {"mass before the feature fails", "IModelDocExtension::GetMassProperties", 1, "Dome2", false},
      {"mass after the feature fails", "IModelDocExtension::GetMassProperties", 2, "Dome2", false},
      {"the bar cannot move before it", "IFeatureManager::EditRollback", 1, "Dome2", false},
      {"the bar cannot move after it", "IFeatureManager::EditRollback", 3, "Dome2", false},
      {"no such feature", nullptr, 0, "Dome9", false},
  };
  struct Counter {
    const char* request;
    int nth;
    int seen = 0;
    static void Observe(std::string_view name, void* data) {
      auto* self = static_cast<Counter*>(data);
      if (!self->request || name != self->request) return;
      if (++self->seen == self->nth) requestlog::InjectFailure(self->request, E_FAIL, 1);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Counter counter{c.request, c.nth};
    requestlog::SetObserver(&Counter::Observe, &counter);
    double volume = -1;
    EXPECT_EQ(m_list.MeasureFeatureVolume(CString(c.feature), volume), c.result);
    requestlog::SetObserver(nullptr, nullptr);
    requestlog::ClearInjections();
    EXPECT_FALSE(AnyRolledBack());
    EXPECT_TRUE(GraphicsUpdating());
    EXPECT_TRUE(TreeUpdating());
    if (!c.result) {
      EXPECT_EQ(volume, -1);
    }
  }
}

TEST_F(OpsTest, TheVolumeToleranceIsAShareOfTheReferencesMagnitude) {
  double v = 0;
  ASSERT_TRUE(m_list.MeasureFeatureVolume("Dome2", v));
  // The bounds are kept: a measured volume p % short of or over the reference passes. At 10 %
  // the bound v = 0.9 r is met by no double exactly, so it is tried a millionth either side; at
  // 50 % (r = 2v) and 100 % (r = v / 2) the tolerance and the difference are the same double, as
  // the product computes them, whatever the last bits of v.
  struct Case {
    double tolerance, reference;
    bool within;
  } const cases[] = {
      {0, v, true},
      {0, -v, true},
      {0, v + 1e-8, false},
      {10, -v * 1.1, true},
      {10, -v / 0.9 * (1 - 1e-6), true},
      {10, -v / 0.9 * (1 + 1e-6), false},
      {10, -v / 0.89, false},
      {10, -v * 0.91, true},
      {10, -v * 0.89, false},
      {50, -2 * v, true},
      {50, -2 * v * (1 + 1e-6), false},
      {100, -v / 2, true},
      {100, -v / 2 * (1 - 1e-6), false},
  };
  // The exact bounds, computed as the product computes them: the tolerance share of the
  // reference and the difference of the magnitudes are one double.
  ASSERT_GT(v, 0);
  ASSERT_EQ(50 / 100.0 * std::fabs(-2 * v), std::fabs(std::fabs(v) - std::fabs(-2 * v)));
  ASSERT_EQ(100 / 100.0 * std::fabs(-v / 2), std::fabs(std::fabs(v) - std::fabs(-v / 2)));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tolerance << " " << c.reference / v);
    EXPECT_EQ(m_list.IsVolumeWithinTolerance("Dome2", c.tolerance, c.reference), c.within);
  }
  EXPECT_FALSE(m_list.IsVolumeWithinTolerance("Dome9", 100, v));
}

TEST_F(OpsTest, ARowForANameThePartShowsAlreadyIsRefusedAndImagesFollowTheKind) {
  CMyPropertySheet* sheet = OpenSheet(0);
  ASSERT_TRUE(sheet->CreateWindowFor(nullptr));
  m_list.FindAll(true, true);
  ASSERT_EQ(m_list.found.GetSize(), 4);
  MyTreeCtrl* tree = sheet->GetResultTree();
  EXPECT_EQ(tree->FindChildByText("Dome3"), 2);
  EXPECT_FALSE(m_list.InsertResultItem("Dome3", 2, 0));
  EXPECT_EQ(tree->GetCount(), 5u);
  int image = -2, selectedImage = -2;
  tree->GetItemImage(tree->GetChildItem(tree->GetRootItem()), image, selectedImage);
  EXPECT_EQ(image, 22);
  struct Case {
    int type, image;
  } const cases[] = {{1, 2}, {3, 4}, {9, 12}, {19, 22}, {21, -1}, {37, 38}, {65, 82}, {0, -1}, {66, -1}};
  for (const Case& c : cases) EXPECT_EQ(FeatureImageIndex(c.type), c.image) << c.type;
}

}  // namespace ops_test
}  // namespace halvory::test
