// The list base on a list of domes in parts the host's modeller made: the find walk with its
// include flags, skipped features and stop, the replace write and its rollback when the host
// refuses, how often a replace makes the part, the features a replace leaves alone, and the
// arrays' bookkeeping.
#include <set>

#include "controls/MyTreeCtrl.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/tests/RavintaFixture.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featuremodel/modCvDome.h"
#include "featuremodel/modFeatureKinds.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/BstrArg.h"
#include "platform/host/IFeature.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace featurelist_test {

namespace requestlog = platform::requestlog;

std::vector<std::string> NamesOf(const QMFpArray<modFeature*>& features) {
  std::vector<std::string> out;
  for (modFeature* f : features) out.push_back(f->GetName().str());
  return out;
}

void Suppress(host::HostDocument* doc, const char* name) {
  com::ComPtr<IFeature> f;
  doc->FeatureByName(BstrArg(CString(name)), f.Put());
  ASSERT_TRUE(f) << name;
  VARIANT_BOOL ok = VARIANT_FALSE;
  f->SetSuppression(0, nullptr, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
}

class FeatureListTest : public RavintaTest {
 protected:
  void SetUp() override {
    RavintaTest::SetUp();
    ASSERT_TRUE(StartApp());
    m_doc = OpenDomePart(4);
    ASSERT_TRUE(m_doc);
    m_part = PartOf(m_doc);
    ASSERT_TRUE(m_part);
    GetRVNApp()->SetCurrentDoc([this] {
      m_doc->AsModelDoc()->AddRef();
      return m_doc->AsModelDoc();
    }());
  }
  void TearDown() override {
    m_list.DeleteFound();
    RavintaTest::TearDown();
  }

  host::HostDocument* m_doc = nullptr;
  qmrvnCvPartDoc* m_part = nullptr;
  DomeTestList m_list;
};

TEST_F(FeatureListTest, TheFindWalkKeepsWhatTheFlagsAndTheModelAdmit) {
  Suppress(m_doc, "Dome2");
  struct Case {
    const char* what;
    bool suppressed, unsuppressed;
    int heightOp;  // 0: every parameter left out
    double height;
    std::vector<std::string> found;
  } const cases[] = {
      {"all operators 0 match every dome", true, true, 0, 0, {"Dome1", "Dome2", "Dome3", "Dome4"}},
      {"unsuppressed only", false, true, 0, 0, {"Dome1", "Dome3", "Dome4"}},
      {"suppressed only", true, false, 0, 0, {"Dome2"}},
      {"neither flag finds nothing", false, false, 0, 0, {}},
      {"equal height", true, true, 3, DomePartHeight(3), {"Dome3"}},
      {"heights greater than 1.3 mm", true, true, 1, 0.0013, {"Dome3", "Dome4"}},
      {"heights at least 1.2 mm", true, true, 5, 0.0012, {"Dome2", "Dome3", "Dome4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_list.DeleteFound();
    m_list.ResetFindValues();
    if (c.heightOp) SetDomeHeight(m_list.findModel, c.height, c.heightOp);
    m_list.FindAll(c.suppressed, c.unsuppressed);
    EXPECT_EQ(NamesOf(m_list.found), c.found);
  }
}

TEST_F(FeatureListTest, FeaturesWithAnErrorOrWithoutDefinitionArePassedOver) {
  struct Case {
    const char* request;
    bool answer;  // an answer (error code 4) rather than a failure
    std::vector<std::string> found;
  } const cases[] = {
      {"IFeature::GetErrorCode", true, {"Dome2", "Dome3", "Dome4"}},
      {"IFeature::GetDefinition", false, {"Dome2", "Dome3", "Dome4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    m_list.DeleteFound();
    requestlog::ClearInjections();
    // The first dome the walk asks about answers badly once.
    if (c.answer)
      requestlog::InjectAnswer(c.request, 4, 1);
    else
      requestlog::InjectFailure(c.request, E_FAIL, 1);
    m_list.FindAll(true, true);
    EXPECT_EQ(NamesOf(m_list.found), c.found);
  }
  requestlog::ClearInjections();
}

TEST_F(FeatureListTest, AStopDuringTheWalkKeepsWhatWasFound) {
  OpenSheet(0);
  // The user presses Stop while the second dome is being shown.
  struct Stopper {
    static void Observe(std::string_view name, void* data) {
      auto* list = static_cast<DomeTestList*>(data);
      if (name == "IFeature::GetTypeName2" && list->found.GetSize() == 2) g_nRVNCancelRequested = 1;
    }
  };
  requestlog::SetObserver(&Stopper::Observe, &m_list);
  m_list.FindAll(true, true);
  requestlog::SetObserver(nullptr, nullptr);
  EXPECT_EQ(NamesOf(m_list.found), (std::vector<std::string>{"Dome1", "Dome2"}));
  EXPECT_EQ(g_nRVNCancelled, 1);
  EXPECT_EQ(g_nRVNCancelRequested, 0);
  EXPECT_EQ(g_pRVNSheet->GetStatusLineText().str(), RavintaString(3046));
}

TEST_F(FeatureListTest, AReplaceWritesTheNewHeightAndARefusedWriteIsTakenBack) {
  m_list.FindAll(true, true);
  ASSERT_EQ(m_list.found.GetSize(), 4);
  const double before = VolumeOf(m_doc);
  modFeature* dome1 = m_list.found[0];
  modFeature* dome2 = m_list.found[1];

  // Accepted: the body grows with the higher dome.
  std::unique_ptr<modFeature> work(new modDome(nullptr, nullptr));
  SetDomeHeight(work.get(), 0.0025, 3);
  ASSERT_TRUE(m_list.ApplyReplace(work.get(), dome1));
  const double grown = VolumeOf(m_doc);
  EXPECT_GT(grown, before + 1e-10);
  EXPECT_NEAR(DomeHeight(dome1), 0.0025, 1e-12);

  // Refused by the host: the message, and the earlier values written back.
  requestlog::InjectFailure("IFeature::ModifyDefinition", E_FAIL, 1);
  const size_t boxes = m_agent.MessageBoxTexts().size();
  EXPECT_FALSE(m_list.ApplyReplace(work.get(), dome2));
  ASSERT_EQ(m_agent.MessageBoxTexts().size(), boxes + 1);
  EXPECT_EQ(m_agent.MessageBoxTexts().back(), RavintaString(2703));
  EXPECT_NEAR(DomeHeight(dome2), DomePartHeight(2), 1e-12);
  EXPECT_NEAR(VolumeOf(m_doc), grown, 1e-12);
  com::ComPtr<IFeature> host;
  m_doc->FeatureByName(BstrArg(CString("Dome2")), host.Put());
  modDome fresh(host.Get(), m_doc->AsModelDoc());
  EXPECT_NEAR(DomeHeight(&fresh), DomePartHeight(2), 1e-12);
}

// Each body of the part as its text: equal texts, the same bodies.
std::vector<std::string> BodyTexts(host::HostDocument* doc) {
  std::vector<std::string> texts;
  for (const auto& body : doc->Bodies()) {
    std::string text, why;
    EXPECT_EQ(platform::BodyToBrepText(body.Get(), &text, &why), S_OK) << why;
    texts.push_back(std::move(text));
  }
  return texts;
}

// A replace makes the part from its definitions once when the host takes the write or refuses
// the part it made, and not at all for a write refused before or one that changes nothing; the
// refused one's write-back makes nothing more and leaves the bodies as they were.
TEST_F(FeatureListTest, AReplaceMakesThePartOnceAndItsWriteBackNotAgain) {
  m_list.FindAll(true, true);
  ASSERT_EQ(m_list.found.GetSize(), 4);
  struct Case {
    const char* what;
    int dome;              // its place in the found
    double height;
    const char* refusing;  // the request made to fail, or none
    bool done;
    long regenerations;
  } const cases[] = {
      {"taken", 0, 0.0025, nullptr, true, 1},
      {"the same height again", 0, 0.0025, nullptr, true, 0},
      {"the part made with it fails the body check", 1, 0.0024, "HostDocument::CheckBodies", false, 1},
      {"the write refused before anything is made", 2, 0.0024, "IFeature::ModifyDefinition", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    modFeature* dome = m_list.found[c.dome];
    const double height = DomeHeight(dome);
    const std::vector<std::string> bodies = BodyTexts(m_doc);
    ASSERT_FALSE(bodies.empty());
    std::unique_ptr<modFeature> work(new modDome(nullptr, nullptr));
    SetDomeHeight(work.get(), c.height, 3);
    if (c.refusing) requestlog::InjectFailure(c.refusing, E_FAIL, 1);
    const long before = m_doc->Regenerations();
    EXPECT_EQ(m_list.ApplyReplace(work.get(), dome), c.done);
    EXPECT_EQ(m_doc->Regenerations() - before, c.regenerations);
    if (c.done) {
      EXPECT_NEAR(DomeHeight(dome), c.height, 1e-12);
      continue;
    }
    EXPECT_NEAR(DomeHeight(dome), height, 1e-12);
    // The host's own feature, read afresh, holds the old height too.
    com::ComPtr<IFeature> host;
    m_doc->FeatureByName(BstrArg(CString(dome->GetName().str().c_str())), host.Put());
    ASSERT_TRUE(host);
    modDome fresh(host.Get(), m_doc->AsModelDoc());
    EXPECT_NEAR(DomeHeight(&fresh), height, 1e-12);
    EXPECT_EQ(BodyTexts(m_doc), bodies);
  }
}

TEST_F(FeatureListTest, AReplaceLeavesSuppressedAndFlaggedFeaturesAlone) {
  Suppress(m_doc, "Dome3");
  m_list.FindAll(true, true);
  ASSERT_EQ(m_list.found.GetSize(), 4);
  std::unique_ptr<modFeature> work(new modDome(nullptr, nullptr));
  SetDomeHeight(work.get(), 0.002, 3);
  EXPECT_FALSE(m_list.ApplyReplace(work.get(), m_list.found[2]));
  EXPECT_NEAR(DomeHeight(m_list.found[2]), DomePartHeight(3), 1e-12);
  // A feature whose host status is not 0.
  requestlog::InjectAnswer("IFeature::GetErrorCode", 2, 1);
  EXPECT_FALSE(m_list.ApplyReplace(work.get(), m_list.found[3]));
  EXPECT_NEAR(DomeHeight(m_list.found[3]), DomePartHeight(4), 1e-12);
}

TEST_F(FeatureListTest, AReplaceRunOverTheFoundChangesEachAndMarksItsRow) {
  CMyPropertySheet* sheet = OpenSheet(1);
  ASSERT_TRUE(sheet->CreateWindowFor(nullptr));
  Suppress(m_doc, "Dome4");
  m_list.FindAll(true, true);
  ASSERT_EQ(m_list.found.GetSize(), 4);
  SetDomeHeight(m_list.replaceModel, 0.0022, 3);
  m_list.rows.clear();
  m_list.ReplaceInFound();
  // The summary named the suppressed one; three rows changed, the fourth kept its name.
  ASSERT_FALSE(m_agent.MessageBoxTexts().empty());
  EXPECT_EQ(m_agent.MessageBoxTexts().back(), "1" + RavintaString(2704).substr(2));
  const std::string replaced = RavintaString(2739);
  EXPECT_EQ(m_list.rows, (std::vector<std::string>{"1:" + replaced, "1:" + replaced, "1:" + replaced}));
  MyTreeCtrl* tree = sheet->GetResultTree();
  EXPECT_EQ(tree->GetItemTextAt(3).str(), "Dome4");
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(DomeHeight(m_list.found[i]), 0.0022, 1e-12);
  EXPECT_EQ(sheet->GetStatusLineText().str(), qmsrvFormatText(CString(RavintaString(2843)), {3L}).str());
}

TEST_F(FeatureListTest, DeleteFoundDeletesARepeatedPointerOnceAndTheArraysStartAgainAtTen) {
  m_list.FindAll(true, true);
  ASSERT_EQ(m_list.found.GetSize(), 4);
  m_list.found.Add(m_list.found[1]);
  m_list.found.Add(m_list.found[0]);
  m_list.DeleteFound();  // the sanitizer sees a second delete
  EXPECT_EQ(m_list.found.GetSize(), 0);
  EXPECT_EQ(m_list.found.GetCapacity(), 10);

  // Growth: capacity by the step, then the step by 3 while it is below 10, by a fifth after.
  struct Step {
    int count, capacity, step;
  } const steps[] = {{10, 10, 1}, {11, 11, 4}, {12, 15, 7}, {16, 22, 10}, {23, 32, 12}, {33, 44, 14}};
  int added = 0;
  for (const Step& s : steps) {
    while (added < s.count) m_list.selectedIndex.Add(added++);
    EXPECT_EQ(m_list.selectedIndex.GetCapacity(), s.capacity) << s.count;
    EXPECT_EQ(m_list.selectedIndex.GetGrowStep(), s.step) << s.count;
  }
  m_list.ResetSelected();
  EXPECT_EQ(m_list.selectedIndex.GetSize(), 0);
  EXPECT_EQ(m_list.selectedIndex.GetCapacity(), 10);
  EXPECT_EQ(m_list.selectedIndex.GetGrowStep(), 1);
  EXPECT_EQ(m_list.selectedIndex[0], 0);
}

}  // namespace featurelist_test
}  // namespace halvory::test
