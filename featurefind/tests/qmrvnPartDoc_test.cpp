// The tool's part document on a part of domes: its 24 list slots, the host selection it makes
// and ignores, the feature a user picks, and the count of suppressed body features.
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/tests/RavintaFixture.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featuremodel/modCvDome.h"
#include "featuremodel/modFeatureKinds.h"
#include "framework/BstrArg.h"
#include "platform/host/IFeature.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace partdoc_test {

namespace requestlog = platform::requestlog;

// The tests run against a started application with a part of three domes open, seen from both
// sides: m_doc is the host's document and m_part the tool's document for it. The helpers read the
// host's selection and the log of requests, so a test can compare what the tool reports with what
// the host was asked and now holds.
class PartDocTest : public RavintaTest {
 protected:
  void SetUp() override {
    RavintaTest::SetUp();
    // GoogleTest skips the test body after a fatal failure in SetUp, so the tests use m_doc and
    // m_part without checking them again.
    ASSERT_TRUE(StartApp());
    m_doc = OpenDomePart(3);
    ASSERT_TRUE(m_doc);
    m_part = PartOf(m_doc);
    ASSERT_TRUE(m_part);
  }
  // A dome's model as the lists make it.
  std::unique_ptr<modFeature> Dome(const char* name) {
    // A new model is built on every call, so two models of the same dome carry separate selection
    // marks.
    com::ComPtr<IFeature> f;
    m_doc->FeatureByName(BstrArg(CString(name)), f.Put());
    return std::make_unique<modDome>(f.Get(), m_doc->AsModelDoc());
  }
  long Selected() {
    com::ComPtr<ISelectionMgr> s;
    // The number comes from the host and not from a model's mark, which lets a test hold one
    // against the other.
    m_doc->GetSelectionManager(s.Put());
    long n = 0;
    s->GetSelectedObjectCount2(-1, &n);
    return n;
  }
  long Count(const std::vector<std::string>& names, const char* request) {
    long n = 0;
    // Compares the text, as name is a std::string; a match adds 1, so repeated requests are
    // counted one by one.
    for (const auto& name : names) n += name == request;
    return n;
  }

  host::HostDocument* m_doc = nullptr;
  qmrvnCvPartDoc* m_part = nullptr;
};

// Holds the slot table against a second list of text ids in the same order, so moving a row or
// changing its text fails here. A slot number is the index in both: slot 15 stands beside 2808,
// the text used further down to find the dome list.
TEST_F(PartDocTest, TheTwentyFourSlotsFollowTheTableAndStayEmptyUntilTheirListsExist) {
  const auto& slots = PartListSlots();
  ASSERT_EQ(slots.size(), 24u);
  const std::vector<unsigned> typeTexts = {2797, 2798, 2799, 2800, 2801, 2802, 2803, 2804, 2805, 2806, 2807, 2921,
                                           2922, 2923, 2924, 2808, 2900, 2903, 2885, 2884, 2974, 2870, 2873, 2879};
  for (size_t i = 0; i < slots.size(); ++i) {
    SCOPED_TRACE(slots[i].className);
    EXPECT_EQ(slots[i].typeTextId, typeTexts[i]);
    EXPECT_FALSE(RavintaString(int(typeTexts[i])).empty());
    // A slot whose list is built holds one of its class; the others are empty.
    qmFeatureList* list = m_part->GetList(int(i));
    EXPECT_EQ(list != nullptr, slots[i].create != nullptr);
    CString name;
    if (list) {
      EXPECT_EQ(list->GetClassName(name).str(), slots[i].className);
    }
    // Looks the type up the other way round. A host type entered in two rows would fail for one of
    // them, because the lookup gives back a single slot.
    for (const char* type : slots[i].hostTypes) EXPECT_EQ(PartListSlotOfHostType(type), int(i));
  }
  // 7 is the index of text 2804 in the list above; a host type that no slot names gives -1.
  EXPECT_EQ(PartListSlotOfHostType("Extrusion"), 7);
  EXPECT_EQ(PartListSlotOfHostType("ProfileFeature"), -1);
  // A list put into a slot is the document's; choosing by the type text finds it.
  auto* domes = new DomeTestList;
  m_part->SetList(15, domes);
  qmFeatureList* current = nullptr;
  SelectListByTypeText(CString(RavintaString(2808)), m_part->GetLists(), current);
  EXPECT_EQ(current, domes);
  SelectListByTypeText("dome", m_part->GetLists(), current);  // exact text only
  EXPECT_EQ(current, domes);
}

// SelectFeature sends one request, a second one if the first is refused, and no third. The mark on
// the model records an accepted selection, and a marked model is turned down with 0 before the
// host is asked.
TEST_F(PartDocTest, SelectingAsksTheHostOnceMoreWhenRefusedAndNeverForAMarkedFeature) {
  OpenSheet(0);
  std::unique_ptr<modFeature> dome = Dome("Dome1");
  requestlog::Scope log;
  struct Case {
    const char* what;
    int refusals;
    short result;
    long requests;
  } const cases[] = {
      {"accepted at once", 0, 1, 1},
      {"refused once, accepted on the retry", 1, 1, 2},
      {"refused twice", 2, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A mark left from the case before would make SelectFeature answer 0 without a request, so the
    // host's selection and the mark both start empty.
    m_doc->AsModelDoc()->ClearSelection2(VARIANT_TRUE);
    dome->hostSelectionMark = 0;
    requestlog::Clear();
    requestlog::ClearInjections();
    // Has the host answer that many requests with 0, a refusal. With 2, the first try and the
    // retry both fail, which gives two requests and the result 0.
    if (c.refusals) requestlog::InjectAnswer("IModelDocExtension::SelectByID2", 0, c.refusals);
    EXPECT_EQ(m_part->SelectFeature(true, dome.get()), c.result);
    EXPECT_EQ(Count(requestlog::Names(), "IModelDocExtension::SelectByID2"), c.requests);
    EXPECT_EQ(dome->hostSelectionMark, c.result);
  }
  // Marked: nothing is asked, the answer is false.
  requestlog::ClearInjections();
  // The last case ended refused with the mark at 0, so this call does reach the host and sets the
  // mark that the next call runs into.
  ASSERT_EQ(m_part->SelectFeature(true, dome.get()), 1);
  requestlog::Clear();
  EXPECT_EQ(m_part->SelectFeature(true, dome.get()), 0);
  EXPECT_EQ(Count(requestlog::Names(), "IModelDocExtension::SelectByID2"), 0);
  // Deselecting takes it out of the host's selection and clears the mark.
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(m_part->SelectFeature(false, dome.get()), 1);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(dome->hostSelectionMark, 0);
}

TEST_F(PartDocTest, APickedFaceOrFeatureBecomesTheTemplateOnlyInTheFindModes) {
  struct Case {
    const char* what;
    int mode;
    std::vector<std::pair<const char*, const char*>> picks;  // name, type
    std::string picked;
  } const cases[] = {
      {"a face in find mode gives its feature", 0, {{"Dome2:1", "FACE"}}, "Dome2"},
      {"the last of two body features", 1, {{"Dome1", "BODYFEATURE"}, {"Dome3", "BODYFEATURE"}}, "Dome3"},
      {"suppress mode", 2, {{"Dome1", "BODYFEATURE"}}, "Dome1"},
      {"simplify mode changes nothing", 3, {{"Dome1", "BODYFEATURE"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The page looks for a selected body feature when it opens, so the selection of the case
    // before has to be gone before the next sheet is made.
    m_doc->AsModelDoc()->ClearSelection2(VARIANT_TRUE);
    CMyPropertySheet* sheet = OpenSheet(c.mode);
    ASSERT_TRUE(sheet->CreateWindowFor(nullptr));
    for (size_t i = 0; i < c.picks.size(); ++i) {
      VARIANT_BOOL ok = VARIANT_FALSE;
      // The first pick starts a new selection and later ones join it, so in the second case Dome1
      // is still selected when Dome3 replaces it as the template.
      m_doc->AsModelDoc2()->SelectByID2(BstrArg(CString(c.picks[i].first)), BstrArg(CString(c.picks[i].second)), 0, 0,
                                         0, i > 0 ? VARIANT_TRUE : VARIANT_FALSE, 0, &ok);
      ASSERT_EQ(ok, VARIANT_TRUE);
    }
    EXPECT_EQ(sheet->GetPickedName().str(), c.picked);
    if (!c.picked.empty()) {
      // The page's tables place a dome in category 2 at position 7, the row with text 2808.
      EXPECT_EQ(sheet->GetCategoryIndex(), 2);
      EXPECT_EQ(sheet->GetFeatureIndex(), 7);
    }
  }
  // The face's feature joined the host's selection.
  m_doc->AsModelDoc()->ClearSelection2(VARIANT_TRUE);
  ASSERT_TRUE(OpenSheet(0)->CreateWindowFor(nullptr));
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_doc->AsModelDoc2()->SelectByID2(BstrArg(CString("Dome2:1")), BstrArg(CString("FACE")), 0, 0, 0, VARIANT_FALSE, 0,
                                     &ok);
  // Two objects: the face that was picked and Dome2, which the tool selected in answer.
  EXPECT_EQ(Selected(), 2);
}

TEST_F(PartDocTest, ASelectionTheDocumentMakesItselfDoesNotComeBackAsAPick) {
  CMyPropertySheet* sheet = OpenSheet(0);
  ASSERT_TRUE(sheet->CreateWindowFor(nullptr));
  std::unique_ptr<modFeature> dome = Dome("Dome2");
  ASSERT_EQ(m_part->SelectFeature(true, dome.get()), 1);
  EXPECT_EQ(sheet->GetPickedName().str(), "");
  // While an operation runs, neither picks nor marks change.
  sheet->SetBusy(true);
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_doc->AsModelDoc2()->SelectByID2(BstrArg(CString("Dome1")), BstrArg(CString("BODYFEATURE")), 0, 0, 0, VARIANT_TRUE,
                                     0, &ok);
  EXPECT_EQ(sheet->GetPickedName().str(), "");
  std::unique_ptr<modFeature> other = Dome("Dome3");
  // During an operation the call still answers 1 while the mark stays 0, so the answer alone does
  // not tell whether the model is marked.
  EXPECT_EQ(m_part->SelectFeature(true, other.get()), 1);
  EXPECT_EQ(other->hostSelectionMark, 0);
  sheet->SetBusy(false);
}

TEST_F(PartDocTest, OnlyBodyFeaturesCountAsSuppressed) {
  EXPECT_EQ(m_part->CountSuppressedBodyFeatures(), 0);
  for (const char* name : {"Dome2", "Post3", "Top Plane"}) {
    com::ComPtr<IFeature> f;
    m_doc->FeatureByName(BstrArg(CString(name)), f.Put());
    ASSERT_TRUE(f) << name;
    VARIANT_BOOL ok = VARIANT_FALSE;
    f->SetSuppression(0, nullptr, &ok);
  }
  // The plane and the post's sketch (suppressed with the post) are no body features.
  EXPECT_EQ(m_part->CountSuppressedBodyFeatures(), 2);
  com::ComPtr<IFeature> plane;
  m_doc->FeatureByName(BstrArg(CString("Top Plane")), plane.Put());
  EXPECT_FALSE(IsSolidFeatureType(plane.Get()));
  EXPECT_FALSE(IsSolidFeatureType(nullptr));
}

}  // namespace partdoc_test
}  // namespace halvory::test
