// The hole-wizard list on the generated part of hole-wizard holes (every family blind and
// through, the ten legacy types): the criteria kinds and the types they keep, the criteria of
// the sheet's pages and of picked holes, and replaces through the host whose rebuilt plate has
// the volume of Open CASCADE's drilling.
#include "featurefind/lists/qmHoleWzdList.h"

#include <map>

#include "featurefind/dialogs/CPageAllWzd.h"
#include "featurefind/dialogs/CPageInfoKinds.h"
#include "featurefind/dialogs/CPageLegacy.h"
#include "featurefind/dialogs/cvUIHoleWzdSheet.h"
#include "featurefind/lists/tests/ListFixture.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "controls/MyTreeCtrl.h"
#include "featuremodel/HoleWizardTables.h"
#include "featuremodel/modCvWzdHole.h"

namespace halvory::test {
namespace hole_wzd_list_test {

using platform::DialogScript;
using L = qmHoleWzdList;

constexpr int kHoleWzdSlot = 1;
constexpr double mm = 0.001;

size_t IndexOf(const std::string& name) { return SampleIndex(fr::WizardHoles(), name); }

modCvWzdHole* Reader(modFeature* model) { return model ? dynamic_cast<modCvWzdHole*>(model->reader) : nullptr; }

// The focus leaves the edits, as a click on a button of the sheet takes it: the typed text is
// checked and taken.
void LeaveEdits(CDialog& sheet) { sheet.GetDlgItem(IDCANCEL)->UserFocus(); }

CEditDoubleCell* NumberCell(CPageInfo* page, int row, int column) {
  return dynamic_cast<CEditDoubleCell*>(page->GetCell(row, column));
}

class HoleWzdListTest : public ListTest {
 protected:
  const char* SampleFile() const override { return "findreplace-holes.crvprt"; }
  void SetUp() override {
    ListTest::SetUp();
    m_list = List<L>(kHoleWzdSlot);
    ASSERT_TRUE(m_list);
  }
  void Find(bool suppressed = true) { RunFind(m_list, suppressed, true); }
  // The criteria sheet left with OK on page `kind`.
  void TakeSheet(int kind) {
    m_script.ExpectDialog(DialogScript().SelectPage(kind).Click(IDOK));
    ASSERT_TRUE(m_list->EditFindValues());
    ExpectScriptDone();
  }
  std::vector<std::string> Names(const std::function<bool(const fr::WizardHoleSample&)>& keep) {
    return SampleNames(fr::WizardHoles(), keep);
  }
  // The host's hole as a sample record.
  fr::WizardHoleSample Hosted(const std::string& name) {
    fr::WizardHoleSample h = fr::WizardHoles()[IndexOf(name)];
    const auto [diameter, depth] = fr::WizardBoreNames(h.type);
    h.diameter = Parameter(name, diameter);
    h.depth = Parameter(name, depth);
    h.endCondition = long(Parameter(name, "EndCondition"));
    h.counterboreDiameter = h.counterboreDiameter > 0 ? Parameter(name, "CounterboreDiameter") : 0.0;
    h.counterboreDepth = Parameter(name, "CounterboreDepth");
    h.majorDiameter = Parameter(name, "MajorDiameter");
    return h;
  }
  double Piece(const std::string& name) { return occt_pieces::DrilledWizardPiece(IndexOf(name), Hosted(name)); }
  L* m_list = nullptr;
};

TEST_F(HoleWzdListTest, KindsKeepTheirFamiliesAndAPickedTypeOpensItsPage) {
  // The kept types of the five family kinds; the legacy and all-types kinds keep every type.
  std::map<int, int> family;
  for (int t = 10; t <= 21; ++t) family[t] = L::kCounterBore;
  for (int t : {24, 29, 30, 43, 44, 45}) family[t] = L::kCounterSink;
  for (int t : {22, 23, 25, 26, 27, 28}) family[t] = L::kHole;
  for (int t = 31; t <= 36; ++t) family[t] = L::kTap;
  for (int t = 46; t <= 55; ++t) family[t] = L::kTap;
  for (int t = 37; t <= 42; ++t) family[t] = L::kPipeTap;
  for (int type = -1; type <= 56; ++type) {
    SCOPED_TRACE(type);
    const auto it = family.find(type);
    for (int kind = 0; kind < L::kKinds; ++kind)
      EXPECT_EQ(L::KindKeepsType(kind, type), kind >= L::kLegacy || (it != family.end() && it->second == kind)) << kind;
    // A pick: the legacy page for 0-9, the family's page, the all-types page for 46-55 and
    // types outside the table.
    const int picked = type >= 0 && type <= 9 ? L::kLegacy
                       : it != family.end() && type < 46 ? it->second
                                                          : L::kAllWizard;
    EXPECT_EQ(L::KindOfPickedType(type), picked);
    EXPECT_EQ(GetHoleCategoryOfType(type) == 0 || type < 10 || type > 55, it == family.end());
  }
  // The legacy type choices.
  const int codes[] = {7, 9, 2, 4, 3, 8, 0, 5, 1, 6};
  for (int choice = -1; choice <= 10; ++choice)
    EXPECT_EQ(CPageLegacy::LegacyHoleTypeCode(choice), choice >= 0 && choice < 10 ? codes[choice] : -1) << choice;
  // The class name of the counterbore and countersink pages.
  for (int kind = 0; kind < L::kKinds; ++kind) {
    m_list->SetActiveKind(kind);
    CString name;
    EXPECT_EQ(m_list->GetClassName(name).str(), kind <= L::kCounterSink ? "qmHoleWzdListCBCS" : "qmHoleWzdList") << kind;
  }
}

TEST_F(HoleWzdListTest, TheDefaultCriteriaFindEveryHoleAndEachFamilyPageItsOwn) {
  // Type 23 not compared; its diameter and depth at least 0, nothing else compared.
  EXPECT_EQ(m_list->ActiveKind(), L::kAllWizard);
  EXPECT_EQ(m_list->SearchedKind(), L::kAllWizard);
  EXPECT_EQ(m_list->findModel, m_list->KindModel(L::kAllWizard));
  modCvWzdHole* d = Reader(m_list->OwnFindModel());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->holeType.value, 23);
  EXPECT_EQ(d->holeType.op, modParamOpNone);
  EXPECT_EQ(d->endCondition.op, modParamOpNone);
  for (const char* name : {"Hole Dia.", "Hole Depth", "Near C'Sink Dia.", "Near C'Sink Angle", "Drill Angle"}) {
    const bool main = std::string(name).find("Hole") == 0;
    EXPECT_EQ(d->GetParamByName(name)->op, main ? modParamOpLessEqual : modParamOpNone) << name;
    EXPECT_EQ(d->GetParamByName(name)->value, 0.0) << name;
  }
  const auto all = Names([](const fr::WizardHoleSample&) { return true; });
  Find();
  EXPECT_EQ(NamesOf(m_list->found), all);
  EXPECT_EQ(Rows(), all);
  Find(false);
  EXPECT_EQ(NamesOf(m_list->found), Names([](const fr::WizardHoleSample& h) { return !h.suppressed; }));
  // A fresh family page: every hole of the family (with its values above 0), none other.
  for (int kind = L::kCounterBore; kind <= L::kPipeTap; ++kind) {
    SCOPED_TRACE(kind);
    TakeSheet(kind);
    EXPECT_EQ(m_list->ActiveKind(), kind);
    EXPECT_EQ(m_list->OwnFindModel(), m_list->KindModel(kind));
    Find();
    EXPECT_EQ(m_list->SearchedKind(), kind);
    EXPECT_EQ(NamesOf(m_list->found), Names([&](const fr::WizardHoleSample& h) { return L::KindKeepsType(kind, int(h.type)); }));
  }
  // The fresh legacy page compares its first type, 7, with every value above 0.
  TakeSheet(L::kLegacy);
  Find();
  EXPECT_EQ(NamesOf(m_list->found), std::vector<std::string>{"Legacy7"});
}

TEST_F(HoleWzdListTest, TheAllTypesCriteriaByEndChoice) {
  struct Case {
    const char* what;
    int end;
    double diameter, depth;
    int diameterState, depthState;
    int type;
    std::vector<std::string> found;
  } const cases[] = {
      // Any end: "Hole Dia." of type 23, which a tapped legacy hole meets by its major diameter.
      {"5 mm across, any end", 0, 5 * mm, 0, 3, 2, 23,
       {"CBoreBlind1", "CBoreBlind2", "CBoreThru", "SuppressedCBore", "Legacy0", "Legacy1", "Legacy2", "Legacy3",
        "Legacy4", "Legacy5", "Legacy6", "Legacy7", "Legacy8", "Legacy9"}},
      {"blind, 7 mm deep", 1, 0, 7 * mm, 2, 3, 23, {"CSink43", "DrillBlind", "TapBlind", "PipeTapBlind"}},
      {"through, 4 mm across", 2, 4 * mm, 0, 3, 2, 28, {"CSinkThru", "NearSinkThru"}},
      {"through, wider than 5 mm", 2, 5 * mm, 0, 2, 2, 28, {"DrillThru", "PipeTapThru"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPageAllWzd* page = m_list->FindAllWizardPage();
    page->m_nEndCondition = c.end;
    page->m_dDiameter = c.diameter;
    page->m_dDepth = c.depth;
    page->m_nDiameterCompare = c.diameterState;
    page->m_nDepthCompare = c.depthState;
    TakeSheet(L::kAllWizard);
    const modCvWzdHole* m = Reader(m_list->OwnFindModel());
    EXPECT_EQ(m->holeType.value, c.type);
    EXPECT_EQ(m->endCondition.op, c.end == 0 ? modParamOpNone : modParamOpEqual);
    if (c.end) {
      EXPECT_EQ(m->endCondition.value, c.end - 1);
    }
    const char* diameter = c.end == 2 ? "Thru Hole Dia." : "Hole Dia.";
    EXPECT_EQ(m->GetParamByName(diameter)->op, cvUIHolePages::StateOperator(c.diameterState));
    EXPECT_EQ(m->GetParamByName("Near C'Sink Dia.")->op, modParamOpNone);
    Find();
    EXPECT_EQ(NamesOf(m_list->found), c.found);
  }
}

TEST_F(HoleWzdListTest, APickedHoleOpensThePageOfItsFamilyAndFindsItsEquals) {
  struct Case {
    const char* picked;
    int kind;
    std::vector<std::string> found;
  } const cases[] = {
      {"CBoreBlind2", L::kCounterBore, {"CBoreBlind1", "CBoreBlind2", "SuppressedCBore"}},
      {"CBoreThru", L::kCounterBore, {"CBoreThru"}},
      {"CSinkBlind", L::kCounterSink, {"CSinkBlind"}},
      {"CSinkThru", L::kCounterSink, {"CSinkThru"}},
      {"DrillBlind", L::kHole, {"DrillBlind"}},
      // Plain holes with a near countersink open the plain holes' page, which finds them.
      {"NearSinkBlind", L::kHole, {"NearSinkBlind"}},
      {"NearSinkThru", L::kHole, {"NearSinkThru"}},
      {"TapBlind", L::kTap, {"TapBlind"}},
      {"PipeTapThru", L::kPipeTap, {"PipeTapThru"}},
      {"Legacy8", L::kLegacy, {"Legacy8"}},
      {"Legacy1", L::kLegacy, {"Legacy1"}},
      {"Legacy9", L::kLegacy, {"Legacy9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    m_list->ResetFindValues();
    ASSERT_TRUE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, c.picked).Get()));
    EXPECT_EQ(m_list->ActiveKind(), c.kind);
    EXPECT_EQ(m_list->OwnFindModel(), m_list->KindModel(c.kind));
    EXPECT_EQ(m_list->findModel, m_list->OwnFindModel());
    Find();
    EXPECT_EQ(NamesOf(m_list->found), c.found);
  }
  // A tapped hole of 46-55 takes the all-types page as it stands.
  m_list->ResetFindValues();
  m_list->FindAllWizardPage()->m_dDiameter = 3.3 * mm;
  m_list->FindAllWizardPage()->m_nDiameterCompare = 3;
  ASSERT_TRUE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, "Tap46").Get()));
  EXPECT_EQ(m_list->ActiveKind(), L::kAllWizard);
  Find();
  EXPECT_EQ(NamesOf(m_list->found), std::vector<std::string>{"Tap46"});
  // Not a hole-wizard hole: nothing changes.
  modFeature* before = m_list->OwnFindModel();
  EXPECT_FALSE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, "HolePlate").Get()));
  EXPECT_EQ(m_list->OwnFindModel(), before);
  EXPECT_EQ(m_list->ActiveKind(), L::kAllWizard);
}

TEST_F(HoleWzdListTest, ASearchBySimilarVolumeIsOfTheAllTypesKind) {
  ASSERT_TRUE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, "CBoreBlind1").Get()));
  m_sheet->GetResultTree()->ResetTree();
  m_list->DeleteFound();
  m_list->FindBySimilarVolume(true, true, 0, nullptr, 0.0, 0.0);
  EXPECT_EQ(m_list->SearchedKind(), L::kAllWizard);
  // The active page's filter still applies.
  EXPECT_EQ(NamesOf(m_list->found), (std::vector<std::string>{"CBoreBlind1", "CBoreBlind2", "SuppressedCBore"}));
  // The replace sheet then shows the all-types page alone.
  Select(m_list, {"CBoreBlind1"});
  m_script.ExpectDialog(DialogScript().Click(IDCANCEL));
  EXPECT_FALSE(m_list->EditReplaceValues(1, m_list));
  ExpectScriptDone();
  ASSERT_EQ(m_list->ReplaceSheet()->GetPageCount(), 1);
  EXPECT_EQ(m_list->ReplaceSheet()->GetPage(0), m_list->ReplaceAllWizardPage());
  EXPECT_EQ(m_list->ActiveKind(), L::kAllWizard);
}

TEST_F(HoleWzdListTest, AFamilyPageWritesDepthsIntoBlindHolesOnly) {
  // Both counterbored holes: a new bore and depth, the depth for the blind one alone.
  const std::vector<std::string> names = {"CBoreBlind1", "CBoreThru"};
  const double start = Volume();
  std::map<std::string, double> oldPieces;
  for (const std::string& n : names) oldPieces[n] = Piece(n);
  RunReplace(m_list, names,
             DialogScript().Do([&](CDialog&) {
               CPageInfoHoleKind* page = m_list->ReplaceInfo(L::kCounterBore);
               // Several holes: nothing is set until the user gives it.
               EXPECT_EQ(NumberCell(page, 1, 1)->m_value.op, modParamOpExcluded);
               NumberCell(page, 1, 1)->m_value = modParam<double>(5.5 * mm, modParamOpEqual);
               page->DepthCell()->m_value = modParam<double>(8 * mm, modParamOpEqual);
             }),
             {}, false, [&] { TakeSheet(L::kCounterBore); });
  EXPECT_EQ(m_list->ReplaceSheet()->GetPageCount(), 1);
  EXPECT_EQ(m_list->ReplaceSheet()->GetPage(0), m_list->ReplaceSheet()->GetCategoryPage(L::kCounterBore));
  EXPECT_NEAR(Parameter("CBoreBlind1", "HoleDiameter"), 5.5 * mm, 1e-12);
  EXPECT_NEAR(Parameter("CBoreBlind1", "HoleDepth"), 8 * mm, 1e-12);
  EXPECT_NEAR(Parameter("CBoreThru", "ThruHoleDiameter"), 5.5 * mm, 1e-12);
  EXPECT_NEAR(Parameter("CBoreThru", "ThruHoleDepth"), fr::kHolePlateThickness, 1e-12);
  EXPECT_NEAR(Parameter("CBoreThru", "EndCondition"), 1, 0);
  double change = 0;
  for (const std::string& n : names) change += Piece(n) - oldPieces[n];
  EXPECT_GT(std::abs(change), 1e-9);
  EXPECT_NEAR(Volume(), start + change, 1e-6 * start);
  ExpectChanged(2);
  ExpectBodiesValid();
}

TEST_F(HoleWzdListTest, TheAllTypesReplacementByEndCondition) {
  const std::vector<std::string> names = {"DrillBlind", "DrillThru", "CSinkBlind"};
  const double start = Volume();
  std::map<std::string, double> oldPieces;
  for (const std::string& n : names) oldPieces[n] = Piece(n);
  RunReplace(m_list, names,
             DialogScript()
                 .SetText(CPageAllWzd::kDiameterEdit, "6.5")
                 .SetText(CPageAllWzd::kDepthEdit, "8")
                 .Do(LeaveEdits),
             {}, false, {});
  EXPECT_NEAR(Parameter("DrillBlind", "HoleDiameter"), 6.5 * mm, 1e-12);
  EXPECT_NEAR(Parameter("DrillBlind", "HoleDepth"), 8 * mm, 1e-12);
  EXPECT_NEAR(Parameter("CSinkBlind", "HoleDiameter"), 6.5 * mm, 1e-12);
  EXPECT_NEAR(Parameter("CSinkBlind", "HoleDepth"), 8 * mm, 1e-12);
  // Through: the diameter only.
  EXPECT_NEAR(Parameter("DrillThru", "ThruHoleDiameter"), 6.5 * mm, 1e-12);
  EXPECT_NEAR(Parameter("DrillThru", "ThruHoleDepth"), fr::kHolePlateThickness, 1e-12);
  double change = 0;
  for (const std::string& n : names) change += Piece(n) - oldPieces[n];
  EXPECT_NEAR(Volume(), start + change, 1e-6 * start);
  ExpectChanged(3);
  // A depth left blank keeps each hole's own.
  RunReplace(m_list, {"DrillBlind"},
             DialogScript().SetText(CPageAllWzd::kDiameterEdit, "5").SetText(CPageAllWzd::kDepthEdit, "").Do(LeaveEdits),
             {}, false,
             {});
  EXPECT_NEAR(Parameter("DrillBlind", "HoleDiameter"), 5 * mm, 1e-12);
  EXPECT_NEAR(Parameter("DrillBlind", "HoleDepth"), 8 * mm, 1e-12);
  ExpectBodiesValid();
}

TEST_F(HoleWzdListTest, ATappedLegacyHoleTakesTheDiameterWhereItMeetsTheCriterion) {
  // The all-types diameter criterion as it stands when the holes are written.
  struct Case {
    const char* hole;
    double criterion;
    int state;
    const char* typed;
    double minor, major;  // after the replace
  } const cases[] = {
      {"Legacy1", 5 * mm, 3, "5.5", 4.2 * mm, 5.5 * mm},  // the major diameter meets it
      {"Legacy6", 4.2 * mm, 3, "3.8", 3.8 * mm, 5 * mm},  // the minor one
      {"Legacy6", 9 * mm, 3, "2", 3.8 * mm, 5 * mm},      // neither: nothing is written
      {"Legacy1", 3 * mm, 2, "4.6", 4.6 * mm, 4.6 * mm},  // both are wider than 3 mm
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hole) + " " + c.typed);
    const double start = Volume(), oldPiece = Piece(c.hole);
    RunReplace(m_list, {c.hole}, DialogScript().SetText(CPageAllWzd::kDiameterEdit, c.typed).Do([&](CDialog& d) {
      LeaveEdits(d);
      m_list->FindAllWizardPage()->m_dDiameter = c.criterion;
      m_list->FindAllWizardPage()->m_nDiameterCompare = c.state;
    }),
               {}, false, {});
    EXPECT_NEAR(Parameter(c.hole, "MinorDiameter"), c.minor, 1e-12);
    EXPECT_NEAR(Parameter(c.hole, "MajorDiameter"), c.major, 1e-12);
    EXPECT_NEAR(Parameter(c.hole, "Depth"), 6 * mm, 1e-12);
    EXPECT_NEAR(Volume(), start - oldPiece + Piece(c.hole), 1e-6 * start);
  }
  ExpectBodiesValid();
}

TEST_F(HoleWzdListTest, TheLegacyReplacementWritesTheChosenTypesRowsAndDepthsIntoBlindHolesOnly) {
  // The legacy search of the picked plain legacy hole, then a new diameter and depth.
  const double start = Volume(), oldPiece = Piece("Legacy0");
  RunReplace(m_list, {"Legacy0"}, DialogScript().Do([&](CDialog&) {
    CPageLegacy* page = m_list->ReplaceLegacyPage();
    EXPECT_EQ(page->m_nHoleType, m_list->FindLegacyPage()->m_nHoleType);
    EXPECT_NEAR(page->m_dValues[0], 5 * mm, 1e-12);
    page->m_dValues[0] = 4 * mm;
    page->m_dValues[1] = 7 * mm;
  }),
             {}, false, [&] { ASSERT_TRUE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, "Legacy0").Get())); });
  EXPECT_EQ(m_list->SearchedKind(), L::kLegacy);
  EXPECT_EQ(m_list->ReplaceSheet()->GetPage(0), m_list->ReplaceLegacyPage());
  EXPECT_NEAR(Parameter("Legacy0", "Diameter"), 4 * mm, 1e-12);
  EXPECT_NEAR(Parameter("Legacy0", "Depth"), 7 * mm, 1e-12);
  EXPECT_NEAR(Volume(), start - oldPiece + Piece("Legacy0"), 1e-6 * start);
  // The same rows into a through hole's work model: the diameter, never the depth.
  modFeature* through = Feature<modWzdHole, modCvWzdHole>(m_doc, "Legacy9");
  ASSERT_TRUE(through);
  modCvWzdHole* w = Reader(through);
  const double depth = w->GetParamByName("Depth")->value;
  ASSERT_TRUE(m_list->TakeLegacyReplacement(through));
  EXPECT_EQ(w->GetParamByName("Diameter")->value, 4 * mm);
  EXPECT_EQ(w->GetParamByName("Diameter")->op, modParamOpEqual);
  EXPECT_EQ(w->GetParamByName("Depth")->value, depth);
  EXPECT_EQ(w->holeType.value, 9);
  ExpectBodiesValid();
}

TEST_F(HoleWzdListTest, ASheetWithoutThePageAnOperationReadsChangesNothing) {
  cvUIHoleWzdSheet* sheet = m_list->FindSheet();
  sheet->RemovePage(m_list->FindAllWizardPage());
  sheet->RemovePage(m_list->FindLegacyPage());
  modFeature* model = m_list->KindModel(L::kAllWizard);
  const int type = Reader(model)->holeType.value;
  m_list->FindAllWizardPage()->m_nEndCondition = 2;
  EXPECT_FALSE(m_list->TakeAllWizardCriteria(model));
  EXPECT_EQ(Reader(model)->holeType.value, type);
  EXPECT_FALSE(m_list->TakeLegacyCriteria(m_list->KindModel(L::kLegacy)));
  EXPECT_FALSE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, "Legacy3").Get()));
  EXPECT_EQ(m_list->OwnFindModel(), model);
  // A tapped legacy hole's replacement reads the all-types criterion, which the sheet lacks.
  modFeature* tapped = Feature<modWzdHole, modCvWzdHole>(m_doc, "Legacy1");
  ASSERT_TRUE(tapped);
  EXPECT_FALSE(m_list->TakeAllWizardReplacement(tapped));
  // The replace sheet without pages: no replacement at all.
  while (m_list->ReplaceSheet()->GetPageCount() > 0) m_list->ReplaceSheet()->RemovePage(0);
  EXPECT_FALSE(m_list->TakeAllWizardReplacement(tapped));
  EXPECT_FALSE(m_list->TakeLegacyReplacement(tapped));
  // A reset builds the whole find side again.
  m_list->ResetFindValues();
  EXPECT_EQ(m_list->FindSheet()->GetPageCount(), L::kKinds);
  EXPECT_TRUE(m_list->TakeAllWizardCriteria(m_list->KindModel(L::kAllWizard)));
}

}  // namespace hole_wzd_list_test
}  // namespace halvory::test
