// The mirror list on the generated sample of patterns: the two passes and their row numbers,
// the suppression switches, the volume filter, a stop in the first pass, and a search without
// a document.
#include <memory>

#include "controls/MyTreeCtrl.h"
#include "featurefind/lists/qmMirrorList.h"
#include "featurefind/lists/tests/PatternListFixture.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/qmsrvServices.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace mirror_list_test {

namespace requestlog = platform::requestlog;
using NameList = std::vector<std::string>;

// The list is a fixture member, so gtest gives each test a fresh one. It holds no criteria, which
// is why the tests call its search methods directly and script no dialogs.
class MirrorListTest : public PatternListTest {
 protected:
  void SetUp() override {
    PatternListTest::SetUp();
    // A fatal failure here keeps gtest from running the test body, so the tests can use the
    // document without checking it again.
    ASSERT_TRUE(Open(pattern_parts::PatternSample, "patterns.crvprt"));
  }
  void TearDown() override {
    // The observer may hold a pointer to m_list, so it goes before the list is emptied and
    // destroyed.
    requestlog::SetObserver(nullptr, nullptr);
    // The found entries are released before the base class takes down what its SetUp built.
    m_list.DeleteFound();
    PatternListTest::TearDown();
  }
  qmMirrorList m_list;
};

TEST_F(MirrorListTest, MirroredFeaturesComeFirstThenTheMirroredBodyOnRowsZeroToTwo) {
  CMyPropertySheet* sheet = OpenSheet(0);
  ASSERT_TRUE(sheet->CreateWindowFor(nullptr));
  m_list.FindAll(true, true);
  ASSERT_EQ(Names(m_list.found), (NameList{"MirrorA", "MirrorB", "MirrorBody"}));
  MyTreeCtrl* tree = sheet->GetResultTree();
  for (int k = 0; k < 3; ++k) {
    // The size was asserted above, so indexing up to 2 is in range. Row numbers run on across the
    // passes: the body from the second pass gets row 2, not 0 again, and its item data leads back
    // to found[2].
    EXPECT_EQ(tree->GetItemTextAt(k).str(), Names(m_list.found)[size_t(k)]);
    EXPECT_EQ(tree->GetItemDataAt(k), k);
  }
  EXPECT_TRUE(tree->IsCheckedAt(1));  // the suppressed one
  EXPECT_EQ(sheet->GetStatusLineText().str(), qmsrvFormatText(CString(RavintaString(2842)), {3L}).str());
  // Nothing to criteria or replace.
  EXPECT_FALSE(m_list.EditFindValues());
  EXPECT_FALSE(m_list.TakeFindValuesFromFeature(HostFeature(m_doc, "MirrorA").Get()));
  EXPECT_FALSE(m_list.EditReplaceValues(1, &m_list));
  EXPECT_EQ(m_list.NeedsReplace(m_list.found[0], nullptr), 1);
}

TEST_F(MirrorListTest, TheSwitchesAndTheVolumeFilterChooseWhatIsListed) {
  double lug = 0.0;
  // The reference volume for the filter cases. They pass a tolerance of 0, so only a mirror with
  // this same volume is kept.
  ASSERT_TRUE(qmFeatureList::MeasureFeatureVolume("MirrorA", lug));
  struct Case {
    const char* what;
    bool suppressed, unsuppressed;
    // -1 marks a row that calls FindAll; the other values go to the search as its filter switch.
    int filter;
    NameList found;
  } const cases[] = {
      // The suppressed mirror is walked and left out.
      {"unsuppressed", false, true, -1, {"MirrorA", "MirrorBody"}},
      {"suppressed", true, false, -1, {"MirrorB"}},
      {"switch 0 lists as the plain search", true, true, 0, {"MirrorA", "MirrorB", "MirrorBody"}},
      {"switch 1: the volume of one stud", true, true, 1, {"MirrorA"}},
      {"another switch lists nothing", true, true, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_list.DeleteFound();
    RvnStatus() = RvnStatusState();
    if (c.filter < 0)
      m_list.FindAll(c.suppressed, c.unsuppressed);
    else
      m_list.FindBySimilarVolume(c.suppressed, c.unsuppressed, c.filter, nullptr, 0.0, lug);
    EXPECT_EQ(Names(m_list.found), c.found);
    // Both passes walked the whole tree.
    EXPECT_EQ(RvnStatus().processed % 2, 0);
    // Zero would pass the parity check too, so this bound proves that a walk took place, even
    // where nothing is listed.
    EXPECT_GT(RvnStatus().processed, 60);
  }
}

TEST_F(MirrorListTest, AStopInTheFirstPassEndsTheWholeSearchWithOneEnd) {
  OpenSheet(0);
  struct Stopper {
    // A static function, because the observer is a plain function pointer; the list reaches it
    // through the data argument.
    static void Observe(std::string_view name, void* data) {
      auto* list = static_cast<qmMirrorList*>(data);
      // The request comes at the first type query after MirrorA was listed, before MirrorB can be
      // added.
      if (name == "IFeature::GetTypeName2" && list->found.GetSize() == 1) g_nRVNCancelRequested = 1;
    }
  };
  requestlog::SetObserver(&Stopper::Observe, &m_list);
  m_list.FindAll(true, true);
  requestlog::SetObserver(nullptr, nullptr);
  EXPECT_EQ(Names(m_list.found), (NameList{"MirrorA"}));
  EXPECT_EQ(g_nRVNCancelled, 1);
  // The stop's own end (string 3046) stays: no second pass and no second end followed.
  EXPECT_EQ(g_pRVNSheet->GetStatusLineText().str(), RavintaString(3046));
  EXPECT_EQ(RvnStatus().phase, kRvnPhaseFinished);
}

TEST_F(MirrorListTest, WithoutADocumentASearchOnlyStarts) {
  GetRVNApp()->SetCurrentDoc(nullptr);
  RvnStatus() = RvnStatusState();
  m_list.FindAll(true, true);
  EXPECT_EQ(m_list.found.GetSize(), 0);
  // The phase never reaches kRvnPhaseFinished, unlike after a stop, where the run is ended
  // properly.
  EXPECT_EQ(RvnStatus().phase, kRvnPhaseFind);
}

}  // namespace mirror_list_test
}  // namespace halvory::test
