// The variable fillet list on the generated sample of fillets: the two radius criteria applied to
// the larger and the smaller end radius of each entry, a picked fillet's range of radii, the
// replace that gives the matching entries the new pair (the first radius to the larger end) and
// the choices to every fillet written, the freeze-bar bracket of a search, and rebuilt bodies
// against the posts Open CASCADE rounds from one radius to another.
#include <algorithm>
#include <string>
#include <vector>

#include "featurefind/dialogs/cvUIVariableFillet.h"
#include "featurefind/lists/qmVarFilletList.h"
#include "featurefind/lists/tests/FilletListFixture.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featuremodel/modCvVariableFillet.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace var_fillet_list_test {

using namespace dialog_state;
using platform::DialogScript;
using Names = std::vector<std::string>;
using D = cvUIVariableFillet;
using EntryList = std::vector<std::pair<double, double>>;

class VarFilletListTest : public FilletListTest {
 protected:
  qmVarFilletList* List() { return ListTest::List<qmVarFilletList>(kVarFilletSlot); }
  // A search of the list's criteria dialog as `set` leaves it.
  template <class Set>
  Names Find(Set set, bool suppressed = true, bool unsuppressed = true) {
    return ListTest::Find(List(), set, suppressed, unsuppressed);
  }
  // The end radii of each entry as the host answers them now.
  EntryList HostEntries(const std::string& name) {
    modFeature* f = Feature<modVariableFillet, modCvVariableFillet>(m_doc, name.c_str());
    const auto* v = RvnReaderOf<modVariableFillet, modCvVariableFillet>(f);
    EntryList out;
    for (int i = 0; v && i < v->firstRadii.GetSize() && i < v->secondRadii.GetSize(); ++i)
      out.emplace_back(v->firstRadii[i]->value, v->secondRadii[i]->value);
    return out;
  }
  static void ExpectEntries(const EntryList& got, const EntryList& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, want[i].first, 1e-12) << i;
      EXPECT_NEAR(got[i].second, want[i].second, 1e-12) << i;
    }
  }
};

TEST_F(VarFilletListTest, TheSampleHoldsARadiusPerEndOfEachEntry) {
  EXPECT_NEAR(Volume(), SampleVolume(), 1e-7 * Volume());
  ExpectEntries(HostEntries("VarPair"), {{0.002, 0.005}, {0.003, 0.003}});
  ExpectEntries(HostEntries("VarEven"), {{0.0015, 0.0015}});
  // The suppressed fillet's edges are not on the body: it gives no radii, and a search by radii
  // alone does not find it.
  EXPECT_TRUE(HostEntries("VarOff").empty());
  RunFind(List());
  EXPECT_EQ(NamesOf(List()->found), (Names{"VarPair", "VarEven"}));
  // The scan the small-feature search uses walks the same fillets, suppressed ones included.
  Names scanned;
  for (modFeature* f = m_part->SeekVarFillet(true); f; f = m_part->SeekVarFillet(false)) {
    scanned.push_back(f->GetName().str());
    delete f;
  }
  EXPECT_EQ(scanned, (Names{"VarPair", "VarEven", "VarOff"}));
  Names simple;
  for (modFeature* f = m_part->SeekFillet(true); f; f = m_part->SeekFillet(false)) {
    simple.push_back(f->GetName().str());
    delete f;
  }
  EXPECT_EQ(simple, (Names{"Round2", "Round3", "Round2Off", "Items", "FaceRound", "FullRound"}));
}

TEST_F(VarFilletListTest, TheRadiusCriteriaApplyToTheLargerAndTheSmallerEndOfAnEntry) {
  struct Case {
    const char* what;
    double first;
    int firstState;
    double second;
    int secondState;
    int overflow, propagate, transition;
    Names found;
  } const cases[] = {
      // The reset criteria: an entry with both ends above 0.
      {"the defaults", 0, 2, 0, 2, 0, 0, 0, {"VarPair", "VarEven"}},
      // (2, 5) and (3, 3): more than 4 at the larger end and less than 2.5 at the smaller is the
      // first entry only.
      {"larger above 4, smaller below 2.5", 0.004, 2, 0.0025, 1, 0, 0, 0, {"VarPair"}},
      {"larger 3, smaller 3", 0.003, 3, 0.003, 3, 0, 0, 0, {"VarPair"}},
      {"larger 5, smaller 3", 0.005, 3, 0.003, 3, 0, 0, 0, {}},
      {"larger 1.5, smaller 1.5", 0.0015, 3, 0.0015, 3, 0, 0, 0, {"VarEven"}},
      // The first criterion is the larger end's even when it is the smaller value.
      {"larger above 1, smaller below 3", 0.001, 2, 0.003, 1, 0, 0, 0, {"VarPair", "VarEven"}},
      {"larger below 2, smaller above 1", 0.002, 1, 0.001, 2, 0, 0, 0, {"VarEven"}},
      {"keep edge", 0, 2, 0, 2, 2, 0, 0, {"VarEven"}},
      {"no propagation", 0, 2, 0, 2, 0, 2, 0, {"VarEven"}},
      {"smooth", 0, 2, 0, 2, 0, 0, 1, {"VarPair", "VarOff"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Find([&](D& d) {
                d.m_dFirstRadius = c.first;
                d.m_nFirstState = c.firstState;
                d.m_dSecondRadius = c.second;
                d.m_nSecondState = c.secondState;
                d.m_nOverflowIndex = c.overflow;
                d.m_nPropagateIndex = c.propagate;
                d.m_nTransitionIndex = c.transition;
              }),
              c.found);
    EXPECT_EQ(Rows(), c.found);
  }
  EXPECT_EQ(Find([](D&) {}, false, true), (Names{"VarPair", "VarEven"}));
  ExpectScriptDone();
}

TEST_F(VarFilletListTest, APickedFilletGivesItsRangeOfRadii) {
  qmVarFilletList* list = List();
  ASSERT_TRUE(list->TakeFindValuesFromFeature(HostFeature(m_doc, "VarPair").Get()));
  const D& d = *list->findDialog;
  EXPECT_NEAR(d.m_dFirstRadius, 0.005, 1e-12);
  EXPECT_NEAR(d.m_dSecondRadius, 0.002, 1e-12);
  EXPECT_EQ(d.m_nFirstState, 3);
  EXPECT_EQ(d.m_nSecondState, 3);
  EXPECT_EQ(d.m_nOverflowIndex, 1);
  EXPECT_EQ(d.m_nPropagateIndex, 1);
  EXPECT_EQ(d.m_nTransitionIndex, 1);
  // Its (2, 5) entry meets 5 and 2; the suppressed fillet of its choices gives no radii to compare.
  RunFind(list);
  EXPECT_EQ(NamesOf(list->found), (Names{"VarPair", "VarOff"}));
  ASSERT_TRUE(list->TakeFindValuesFromFeature(HostFeature(m_doc, "VarEven").Get()));
  EXPECT_EQ(d.m_nOverflowIndex, 2);
  EXPECT_EQ(d.m_nTransitionIndex, 2);
  RunFind(list);
  EXPECT_EQ(NamesOf(list->found), Names{"VarEven"});
  EXPECT_FALSE(list->TakeFindValuesFromFeature(HostFeature(m_doc, "Round2").Get()));
  EXPECT_FALSE(list->TakeFindValuesFromFeature(HostFeature(m_doc, "Plate").Get()));
}

TEST_F(VarFilletListTest, ANewPairGoesToTheMatchingEntryTheFirstRadiusToItsLargerEnd) {
  qmVarFilletList* list = List();
  ASSERT_EQ(Find([](D& d) { d.m_dFirstRadius = 0.004, d.m_nFirstState = 2, d.m_dSecondRadius = 0.0025, d.m_nSecondState = 1; }),
            Names{"VarPair"});
  Select(list, {"VarPair"});
  // The dialog loads the largest and the smallest end radius: 5 and 2.
  m_script.ExpectDialog(DialogScript(D::IDD)
                            .Do([](CDialog& dialog) {
                              EXPECT_EQ(Title(dialog), RavintaString(2794));
                              EXPECT_NEAR(Value(dialog, D::kFirstEdit), 0.005, 1e-12);
                              EXPECT_NEAR(Value(dialog, D::kSecondEdit), 0.002, 1e-12);
                              EXPECT_FALSE(Shown(dialog, D::kFirstButton));
                              EXPECT_FALSE(Shown(dialog, D::kSecondButton));
                              EXPECT_EQ(Entries(dialog, D::kOverflowBox).size(), 3u);
                            })
                            .SetText(D::kFirstEdit, "6")
                            .SetText(D::kSecondEdit, "1")
                            .Click(IDOK));
  ASSERT_TRUE(list->EditReplaceValues(1, list));
  list->ReplaceInSelected();
  ExpectScriptDone();
  ExpectChanged(1);
  // (2, 5) had its larger radius at its second end: (1, 6); (3, 3) did not match.
  ExpectEntries(HostEntries("VarPair"), {{0.001, 0.006}, {0.003, 0.003}});
  const double off = occt_fillets::RoundedOff(8, 0.001, 0.006) + occt_fillets::RoundedOff(9, 0.003);
  EXPECT_NEAR(Volume(), SampleVolume({{"VarPair", off}}), 1e-7 * Volume());
  ExpectBodiesValid();
}

TEST_F(VarFilletListTest, TheChoicesGoToEveryFilletWrittenTheRadiiOnlyToMatchingEntries) {
  qmVarFilletList* list = List();
  // The default criteria: every entry matches; propagation off for all; several: empty radii.
  Find([](D&) {});
  Select(list, {"VarPair", "VarEven"});
  m_script.ExpectDialog(DialogScript(D::IDD)
                            .Do([](CDialog& dialog) {
                              EXPECT_TRUE(Text(dialog, D::kFirstEdit).empty());
                              EXPECT_TRUE(MarkedEmpty(dialog, D::kSecondEdit));
                            })
                            .Select(D::kPropagateBox, 2)
                            .Click(IDOK));
  ASSERT_TRUE(list->EditReplaceValues(1, list));
  EXPECT_FALSE(list->replaceDialog->m_bHasFirst);
  list->ReplaceInSelected();
  ExpectChanged(2);
  EXPECT_EQ(Parameter("VarPair", "PropagateToTangentFaces"), 0.0);
  ExpectEntries(HostEntries("VarPair"), {{0.002, 0.005}, {0.003, 0.003}});
  // Criteria no entry meets: the switch is still written, the line not refreshed, nothing counted.
  list->findDialog->m_dFirstRadius = 0.01;
  list->findDialog->m_nFirstState = 2;
  list->replaceDialog->m_nPropagateIndex = 1;
  m_script.ExpectDialog(DialogScript(D::IDD).Select(D::kPropagateBox, 1).Click(IDOK));
  ASSERT_TRUE(list->EditReplaceValues(1, list));
  list->ReplaceInSelected();
  ExpectChanged(0);
  EXPECT_EQ(Parameter("VarPair", "PropagateToTangentFaces"), 1.0);
  EXPECT_EQ(Parameter("VarEven", "PropagateToTangentFaces"), 1.0);
  EXPECT_NEAR(Volume(), SampleVolume(), 1e-7 * Volume());
  // The overflow type and the transition are written where the dialog names them.
  m_script.ExpectDialog(DialogScript(D::IDD).Select(D::kOverflowBox, 2).Select(D::kTransitionBox, 2).Click(IDOK));
  ASSERT_TRUE(list->EditReplaceValues(1, list));
  list->ReplaceInSelected();
  ExpectScriptDone();
  EXPECT_EQ(Parameter("VarPair", "OverflowType"), 2.0);
  EXPECT_EQ(Parameter("VarPair", "TransitionType"), 1.0);
  EXPECT_EQ(Parameter("VarEven", "TransitionType"), 1.0);
}

TEST_F(VarFilletListTest, TheFreezeBarBracketHoldsAlsoWhenTheSearchIsStopped) {
  m_doc->Model().freezeBefore = "Post5";
  platform::requestlog::SetRecording(true);
  platform::requestlog::Clear();
  g_nRVNCancelRequested = 1;
  RunFind(List());
  const std::vector<std::string> calls = platform::requestlog::Names();
  platform::requestlog::SetRecording(false);
  EXPECT_EQ(List()->found.GetSize(), 0);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "IFeature::IsFrozen"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "IFeatureManager::EditFreeze"), calls.end());
  EXPECT_EQ(m_doc->Model().freezeBefore, "Post5");
}

TEST_F(VarFilletListTest, SuppressingTheFoundFilletsGivesThePostsTheirEdgesBack) {
  qmVarFilletList* list = List();
  Find([](D&) {}, false, true);
  RunSuppression(list, true, true);
  ExpectChanged(2, 2844);
  EXPECT_NEAR(Volume(), SampleVolume({{"VarPair", 0}, {"VarEven", 0}}), 1e-7 * Volume());
  ExpectBodiesValid();
}

}  // namespace var_fillet_list_test
}  // namespace halvory::test
