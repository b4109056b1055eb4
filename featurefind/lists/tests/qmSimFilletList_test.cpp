// The simple fillet list on the generated sample of fillets: the criteria of the find dialog as a
// table of searches (type 3 never on its radius, a face fillet with hold lines not on its radius,
// any item radius counting), a picked fillet's criteria, replaces that change only the item radii
// meeting the criterion and the options of the loaded type, the freeze-bar bracket of a search,
// and rebuilt bodies against the posts Open CASCADE rounds.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "featurefind/dialogs/cvUISimpleFillet.h"
#include "featurefind/lists/qmSimFilletList.h"
#include "featurefind/lists/tests/FilletListFixture.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modCvFillet.h"
#include "framework/BstrArg.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace sim_fillet_list_test {

using namespace dialog_state;
using platform::DialogScript;
using Names = std::vector<std::string>;
using D = cvUISimpleFillet;

const Names kEvery = {"Round2", "Round3", "Round2Off", "Items", "FaceRound", "FullRound"};

class SimFilletListTest : public FilletListTest {
 protected:
  qmSimFilletList* List() { return ListTest::List<qmSimFilletList>(kSimFilletSlot); }
  // A search of the list's criteria dialog as `set` leaves it.
  template <class Set>
  Names Find(Set set, bool suppressed = true, bool unsuppressed = true) {
    return ListTest::Find(List(), set, suppressed, unsuppressed);
  }
  const modCvFillet* Found(const std::string& name) {
    return RvnReaderOf<modFillet, modCvFillet>(FoundNamed(List(), name));
  }
  // The host's item radii of a fillet.
  std::vector<double> ItemRadii(const std::string& name) {
    com::ComPtr<IFeatureData> data;
    HostFeature(m_doc, name.c_str())->GetDefinition(data.Put());
    BSTR text = nullptr;
    data->GetText(BstrArg(CString("ItemRadii")), &text);
    std::vector<double> radii;
    std::istringstream in(com::ToString(text));
    SysFreeString(text);
    for (double r; in >> r;) radii.push_back(r);
    return radii;
  }
  static void ExpectRadii(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
  }
};

TEST_F(SimFilletListTest, TheSampleIsTheFilletsOcctRounds) {
  EXPECT_NEAR(Volume(), SampleVolume(), 1e-7 * Volume());
  ExpectBodiesValid();
  RunFind(List());
  EXPECT_EQ(NamesOf(List()->found), kEvery);
  EXPECT_EQ(Rows(), kEvery);
  const modCvFillet* items = Found("Items");
  ASSERT_TRUE(items);
  EXPECT_EQ(items->itemCount.value, 3);
  ASSERT_EQ(items->itemRadii.value.GetSize(), 3);
  EXPECT_NEAR(items->itemRadii.value[2], 0.005, 1e-12);
  EXPECT_EQ(Found("FaceRound")->overflowType.value, -1);
  EXPECT_EQ(Found("FullRound")->filletType.value, 3);
}

TEST_F(SimFilletListTest, TheCriteriaOfTheDialogChooseTheFilletsFound) {
  struct Case {
    const char* what;
    int type;
    double radius;
    int radiusState, mode;
    int flags[5];
    bool suppressed, unsuppressed;
    Names found;
  } const cases[] = {
      // The defaults: every fillet with a radius above 0, and the full round, which has none.
      {"the defaults", 0, 0.0, 2, 0, {0, 0, 0, 0, 0}, true, true, kEvery},
      {"unsuppressed only", 0, 0.0, 2, 0, {0, 0, 0, 0, 0}, false, true,
       {"Round2", "Round3", "Items", "FaceRound", "FullRound"}},
      {"suppressed only", 0, 0.0, 2, 0, {0, 0, 0, 0, 0}, true, false, {"Round2Off"}},
      // Any item radius counts; the full round is never compared on its radius.
      {"a radius of 3 mm", 0, 0.003, 3, 0, {0, 0, 0, 0, 0}, true, true, {"Round3", "Items", "FullRound"}},
      {"more than 4 mm", 0, 0.004, 2, 0, {0, 0, 0, 0, 0}, true, true, {"Items", "FullRound"}},
      {"less than 2.5 mm", 0, 0.0025, 1, 0, {0, 0, 0, 0, 0}, true, true, {"Round2", "Round2Off", "Items", "FullRound"}},
      {"constant radius of 3 mm", 1, 0.003, 3, 0, {0, 0, 0, 0, 0}, true, true, {"Round3", "Items"}},
      {"face fillets of 4 mm", 2, 0.004, 3, 0, {0, 0, 0, 0, 0}, true, true, {"FaceRound"}},
      {"full rounds, radius ignored", 3, 0.01, 3, 0, {0, 0, 0, 0, 0}, true, true, {"FullRound"}},
      // An overflow type without a type: face fillets and full rounds have none.
      {"keep edge", 0, 0.0, 2, 2, {0, 0, 0, 0, 0}, true, true, {"Round3"}},
      {"default overflow", 0, 0.0, 2, 1, {0, 0, 0, 0, 0}, true, true, {"Round2", "Round2Off", "Items"}},
      {"no tangent propagation", 0, 0.0, 2, 0, {2, 0, 0, 0, 0}, true, true, {"FaceRound"}},
      {"kept features", 1, 0.0, 2, 0, {0, 1, 0, 0, 0}, true, true, {"Round3"}},
      {"round corners", 1, 0.0, 2, 0, {0, 0, 1, 0, 0}, true, true, {"Items"}},
      // The options of a type count only with that type chosen.
      {"kept features, any type", 0, 0.0, 2, 0, {0, 1, 0, 0, 0}, true, true, kEvery},
      {"constant width of face fillets", 2, 0.0, 2, 0, {0, 0, 0, 0, 1}, true, true, {}},
      {"neither switch", 0, 0.0, 2, 0, {0, 0, 0, 0, 0}, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Find(
                  [&](D& d) {
                    d.m_nTypeSelection = c.type;
                    d.m_dRadius = c.radius;
                    d.m_nRadiusState = c.radiusState;
                    d.m_nModeIndex = c.mode;
                    for (int k = 0; k < 5; ++k) d.m_nFlagIndex[k] = c.flags[k];
                  },
                  c.suppressed, c.unsuppressed),
              c.found);
    EXPECT_EQ(Rows(), c.found);
  }
  ExpectScriptDone();
}

TEST_F(SimFilletListTest, AFaceFilletWithHoldLinesIsNotComparedOnItsRadius) {
  Find([](D& d) { d.m_nTypeSelection = 2, d.m_dRadius = 0.001, d.m_nRadiusState = 3; });
  EXPECT_TRUE(List()->found.GetSize() == 0);
  modFeature* round = Feature<modFillet, modCvFillet>(m_doc, "FaceRound");
  ASSERT_TRUE(round);
  EXPECT_LT(List()->findModel->GetParamScore(round), 1.0);
  // The same face fillet with a hold line: its radius is not its own, only its kind counts.
  RvnReaderOf<modFillet, modCvFillet>(round)->holdLineCount.value = 1;
  EXPECT_NEAR(List()->findModel->GetParamScore(round), 1.0, 1e-12);
  // Without a type the radius of a face fillet is compared whatever its hold lines.
  Find([](D& d) { d.m_dRadius = 0.001, d.m_nRadiusState = 3; });
  EXPECT_LT(List()->findModel->GetParamScore(round), 1.0);
}

TEST_F(SimFilletListTest, APickedFilletBecomesTheCriteriaAndFindsItself) {
  struct Case {
    const char* picked;
    bool taken;
    int type, mode;
    double radius;
    int flags[5];
    Names found;
  } const cases[] = {
      {"Round3", true, 1, 2, 0.003, {1, 1, 2, 2, 2}, {"Round3"}},
      // Its own radius is 2 mm, which one of its items has.
      {"Items", true, 1, 1, 0.002, {1, 2, 1, 2, 2}, {"Items"}},
      {"FaceRound", true, 2, 0, 0.004, {2, 2, 2, 2, 2}, {"FaceRound"}},
      // A full round has no radius of its own.
      {"FullRound", true, 3, 0, 0.0, {1, 2, 2, 2, 2}, {"FullRound"}},
      {"Plate", false, 0, 0, 0.0, {0, 0, 0, 0, 0}, {}},
      {"VarPair", false, 0, 0, 0.0, {0, 0, 0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    qmSimFilletList* list = List();
    list->ResetFindValues();
    ASSERT_EQ(list->TakeFindValuesFromFeature(HostFeature(m_doc, c.picked).Get()), c.taken);
    if (!c.taken) continue;
    const D& d = *list->findDialog;
    EXPECT_EQ(d.m_nTypeSelection, c.type);
    EXPECT_EQ(d.m_nModeIndex, c.mode);
    EXPECT_NEAR(d.m_dRadius, c.radius, 1e-12);
    EXPECT_EQ(d.m_nRadiusState, 3);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(d.m_nFlagIndex[k], c.flags[k]) << k;
    RunFind(list);
    EXPECT_EQ(NamesOf(list->found), c.found);
  }
}

// Only the item radii that meet the find criterion take the new radius; the default radius
// becomes the first item's.
TEST_F(SimFilletListTest, AReplaceChangesTheItemRadiiThatMeetTheCriterionAndTheBodyIsOcctsRounding) {
  qmSimFilletList* list = List();
  Find([](D& d) { d.m_dRadius = 0.004, d.m_nRadiusState = 1; });
  ASSERT_EQ(NamesOf(list->found), (Names{"Round2", "Round3", "Round2Off", "Items", "FullRound"}));
  Select(list, {"Items"});
  m_script.ExpectDialog(DialogScript(D::IDD)
                            .Do([](CDialog& d) {
                              EXPECT_EQ(Title(d), RavintaString(2790));
                              EXPECT_NEAR(Value(d, D::kRadiusEdit), 0.002, 1e-12);
                              EXPECT_FALSE(Shown(d, D::kRadiusButton));
                              EXPECT_FALSE(Enabled(d, D::kTypeTree));
                              EXPECT_FALSE(Enabled(d, D::kSpareBox));
                              EXPECT_TRUE(Enabled(d, D::kModeBox));
                              EXPECT_EQ(Entries(d, D::kModeBox).size(), 3u);
                              EXPECT_EQ(Entries(d, D::kFlagAllBox).front(), RavintaString(2813));
                            })
                            .SetText(D::kRadiusEdit, "4.5")
                            .Click(IDOK));
  ASSERT_TRUE(list->EditReplaceValues(1, list));
  list->ReplaceInSelected();
  ExpectScriptDone();
  ExpectChanged(1);
  ExpectRadii(ItemRadii("Items"), {0.0045, 0.0045, 0.005});
  EXPECT_NEAR(Parameter("Items", "Radius"), 0.0045, 1e-12);
  const double items = occt_fillets::RoundedOff(3, 0.0045) + occt_fillets::RoundedOff(4, 0.0045) +
                       occt_fillets::RoundedOff(5, 0.005);
  EXPECT_NEAR(Volume(), SampleVolume({{"Items", items}}), 1e-7 * Volume());
  ExpectBodiesValid();
}

TEST_F(SimFilletListTest, AFilletWhoseItemsMissTheCriterionIsWrittenButNotCounted) {
  qmSimFilletList* list = List();
  Find([](D&) {});
  // The criteria changed since the search: more than 6 mm, which no item has.
  list->findDialog->m_dRadius = 0.006;
  list->findDialog->m_nRadiusState = 2;
  Select(list, {"Items", "Round2"});
  // Several: the radius edit starts empty; no tangent propagation.
  m_script.ExpectDialog(DialogScript(D::IDD)
                            .Do([](CDialog& d) {
                              EXPECT_TRUE(Text(d, D::kRadiusEdit).empty());
                              EXPECT_TRUE(MarkedEmpty(d, D::kRadiusEdit));
                            })
                            .Select(D::kFlagAllBox, 2)
                            .Click(IDOK));
  ASSERT_TRUE(list->EditReplaceValues(1, list));
  EXPECT_FALSE(list->replaceDialog->m_bApplyRadius);
  const std::vector<double> before = ItemRadii("Items");
  list->ReplaceInSelected();
  // Both written; only the single-radius fillet is counted and its radius kept.
  ExpectChanged(1);
  EXPECT_EQ(Parameter("Items", "PropagateToTangentFaces"), 0.0);
  EXPECT_EQ(Parameter("Round2", "PropagateToTangentFaces"), 0.0);
  EXPECT_EQ(ItemRadii("Items"), before);
  EXPECT_NEAR(Parameter("Round2", "Radius"), 0.002, 1e-12);
  // An empty radius keeps the item radii even where they meet the criterion; the fillet counts.
  list->findDialog->m_dRadius = 0.0;
  list->ReplaceInSelected();
  ExpectChanged(2);
  EXPECT_EQ(ItemRadii("Items"), before);
  EXPECT_NEAR(Volume(), SampleVolume(), 1e-7 * Volume());
}

TEST_F(SimFilletListTest, AReplaceWritesTheOptionsOfTheLoadedTypeOnly) {
  qmSimFilletList* list = List();
  // One constant-radius fillet loaded: its overflow type and options go to the constant-radius
  // fillets only; tangent propagation to every one; the radius to every one but the full round.
  Find([](D&) {});
  Select(list, {"Round2"});
  m_script.ExpectDialog(DialogScript(D::IDD)
                            .SetText(D::kRadiusEdit, "1.5")
                            .Select(D::kModeBox, 2)
                            .Select(D::kFlag0ABox, 1)
                            .Do([](CDialog& dialog) { EXPECT_FALSE(Enabled(dialog, D::kFlag2BBox)); })
                            .Select(D::kFlagAllBox, 2)
                            .Click(IDOK));
  ASSERT_TRUE(list->EditReplaceValues(1, list));
  m_script.ExpectMessageBox(IDOK, "1" + RavintaString(2704).substr(2));
  list->ReplaceInFound();
  ExpectScriptDone();
  ExpectChanged(5);
  struct Expected {
    const char* name;
    double overflow, keep, width, propagate, radius;
  } const expected[] = {
      {"Round2", 2, 1, 0, 0, 0.0015},    {"Round3", 2, 1, 0, 0, 0.0015},
      {"Round2Off", 0, 0, 0, 1, 0.002},  {"FaceRound", 0, 0, 0, 0, 0.0015},
      {"FullRound", 0, 0, 0, 0, 0.003},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(Parameter(e.name, "OverflowType"), e.overflow);
    EXPECT_EQ(Parameter(e.name, "KeepFeatures"), e.keep);
    EXPECT_EQ(Parameter(e.name, "ConstantWidth"), e.width);
    EXPECT_EQ(Parameter(e.name, "PropagateToTangentFaces"), e.propagate);
    EXPECT_NEAR(Parameter(e.name, "Radius"), e.radius, 1e-12);
  }
  // The items of "Items" met the criterion (more than 0): all 1.5 mm.
  ExpectRadii(ItemRadii("Items"), {0.0015, 0.0015, 0.0015});
  const double off = occt_fillets::RoundedOff(0, 0.0015);
  EXPECT_NEAR(Volume(),
              SampleVolume({{"Round2", off},
                            {"Round3", occt_fillets::RoundedOff(1, 0.0015)},
                            {"Items", occt_fillets::RoundedOff(3, 0.0015) + occt_fillets::RoundedOff(4, 0.0015) +
                                          occt_fillets::RoundedOff(5, 0.0015)},
                            {"FaceRound", occt_fillets::RoundedOff(6, 0.0015)}}),
              1e-7 * Volume());
  ExpectBodiesValid();
}

TEST_F(SimFilletListTest, AReplaceWithoutALoadedFilletLeavesEveryTypesOptions) {
  qmSimFilletList* list = List();
  Find([](D&) {});
  list->ResetSelected();
  // No fillet loaded: the type is none; the boxes carry choices, which only tangent propagation
  // may write.
  D& d = *list->replaceDialog;
  d.m_nModeIndex = 1;
  d.m_nFlagIndex[0] = 2;
  for (int k = 1; k < 5; ++k) d.m_nFlagIndex[k] = 1;
  m_script.ExpectDialog(DialogScript(D::IDD)
                            .Do([](CDialog& dialog) {
                              EXPECT_NEAR(Value(dialog, D::kRadiusEdit), 0.0, 1e-12);
                              EXPECT_TRUE(Text(dialog, D::kRadiusEdit).empty());
                            })
                            .Click(IDOK));
  ASSERT_TRUE(list->EditReplaceValues(1, list));
  EXPECT_EQ((RvnReaderOf<modFillet, modCvFillet>(list->replaceModel)->filletType.value), -1);
  m_script.ExpectMessageBox(IDOK, "1" + RavintaString(2704).substr(2));
  list->ReplaceInFound();
  ExpectScriptDone();
  for (const char* name : {"Round2", "Round3", "Items", "FaceRound", "FullRound"}) {
    SCOPED_TRACE(name);
    const frf::FilletSample& s = frf::Fillets()[SampleIndex(frf::Fillets(), name)];
    EXPECT_EQ(Parameter(name, "OverflowType"), double(s.overflow));
    EXPECT_EQ(Parameter(name, "KeepFeatures"), s.keepFeatures ? 1.0 : 0.0);
    EXPECT_EQ(Parameter(name, "RoundCorners"), s.roundCorners ? 1.0 : 0.0);
    EXPECT_EQ(Parameter(name, "ConstantWidth"), 0.0);
    EXPECT_EQ(Parameter(name, "CurvatureContinuous"), 0.0);
    EXPECT_EQ(Parameter(name, "PropagateToTangentFaces"), 0.0);
    EXPECT_NEAR(Parameter(name, "Radius"), s.radius, 1e-12);
  }
}

TEST_F(SimFilletListTest, ASearchPutsTheFreezeBarBackAlsoWhenStopped) {
  m_doc->Model().freezeBefore = "Post3";
  auto firstClear = [&] {
    for (const auto& f : m_doc->Model().features) {
      VARIANT_BOOL frozen = VARIANT_TRUE;
      HostFeature(m_doc, f.name.c_str())->IsFrozen(&frozen);
      if (!frozen) return f.name;
    }
    return std::string();
  };
  ASSERT_EQ(firstClear(), "Post3");
  // The bar moved to the top while the walk reads the fillets: it is back above Post3 after.
  struct Mover {
    static void Observe(std::string_view name, void* data) {
      if (name != "IFilletFeatureData::GetType") return;
      auto* doc = static_cast<host::HostDocument*>(data);
      doc->Model().freezeBefore.clear();
    }
  };
  platform::requestlog::SetObserver(&Mover::Observe, m_doc);
  RunFind(List());
  platform::requestlog::SetObserver(nullptr, nullptr);
  EXPECT_EQ(NamesOf(List()->found), kEvery);
  EXPECT_EQ(firstClear(), "Post3");
  // A search stopped at its start: nothing found, the bar put back all the same.
  m_doc->Model().freezeBefore.clear();
  List()->ResetFindValues();
  m_doc->Model().freezeBefore = "Post3";
  platform::requestlog::SetRecording(true);
  platform::requestlog::Clear();
  g_nRVNCancelRequested = 1;
  RunFind(List());
  const std::vector<std::string> calls = platform::requestlog::Names();
  platform::requestlog::SetRecording(false);
  EXPECT_EQ(List()->found.GetSize(), 0);
  EXPECT_EQ(g_nRVNCancelled, 1);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "IFeatureManager::EditFreeze"), calls.end());
  EXPECT_EQ(firstClear(), "Post3");
}

TEST_F(SimFilletListTest, SuppressingFoundFilletsGivesThePostsTheirEdgesBack) {
  qmSimFilletList* list = List();
  Find([](D& d) { d.m_nTypeSelection = 1; });
  ASSERT_EQ(NamesOf(list->found), (Names{"Round2", "Round3", "Round2Off", "Items"}));
  RunSuppression(list, true, true);
  ExpectChanged(3, 2844);
  EXPECT_EQ(RowsShownSuppressed(), (std::vector<bool>{true, true, true, true}));
  EXPECT_NEAR(Volume(), SampleVolume({{"Round2", 0}, {"Round3", 0}, {"Items", 0}}), 1e-7 * Volume());
  ExpectBodiesValid();
}

}  // namespace sim_fillet_list_test
}  // namespace halvory::test
