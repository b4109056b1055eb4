// The loft lists on the generated sample of sweeps and lofts (squares of 16 mm lofted 15 mm up
// from the block's top: Duct thin 1 mm inside, Duct2 thin 2 mm outside, Prism keeping tangency,
// Prism2; cuts of 6 mm squares, Pocket and ThinPocket centred 0.5 mm): the dialogs' boxes as the
// models' codes, searches, a picked loft's criteria, the shared thin wall fitting, the length
// the replace dialog asks for, and rebuilt bodies against Open CASCADE's lofts.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Wire.hxx>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "featurefind/dialogs/cvUILoft.h"
#include "featurefind/lists/qmLoftList.h"
#include "featurefind/lists/tests/ListFixture.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featuremodel/modCvLoft.h"

namespace halvory::test {
namespace loft_list_test {

using namespace dialog_state;
using namespace cvUILoftIds;
using platform::DialogScript;
using Names = std::vector<std::string>;
using F = cvUIFindLoft;
using M = cvUIModifyLoft;
constexpr int kKeep = modParamOpExcluded;
constexpr int kSet = modParamOpEqual;
constexpr int kBossLoftSlot = 13, kCutLoftSlot = 14;

// A square of half size `h` about (x, 0) at height z.
TopoDS_Wire Square(double x, double h, double z) {
  BRepBuilderAPI_MakePolygon p(gp_Pnt(x - h, -h, z), gp_Pnt(x + h, -h, z), gp_Pnt(x + h, h, z), gp_Pnt(x - h, h, z),
                               Standard_True);
  return p.Wire();
}

TopoDS_Shape Lofted(double x, double h) {
  BRepOffsetAPI_ThruSections loft(Standard_True, Standard_True);
  loft.AddWire(Square(x, h, 0.01));
  loft.AddWire(Square(x, h, 0.025));
  loft.Build();
  EXPECT_TRUE(loft.IsDone());
  return loft.Shape();
}

// The sample's 16 mm boss loft at x walled `out` outside and `in` inside: Open CASCADE's loft of
// the outer sections less that of the inner ones.
double OcctThinLoftVolume(double x, double out, double in) {
  const double h = 0.008;
  BRepAlgoAPI_Cut wall(Lofted(x, h + out), Lofted(x, h - in));
  EXPECT_TRUE(wall.IsDone());
  return CheckedShapeVolume(wall.Shape());
}

constexpr double kDuctX = 0.12, kDuct2X = 0.145;

class LoftListTest : public ListTest {
 protected:
  const char* SampleFile() const override { return "paint-sweeps.crvprt"; }
  qmLoftList* Boss() { return List<qmBossLoftList>(kBossLoftSlot); }
  qmLoftList* Cut() { return List<qmCutLoftList>(kCutLoftSlot); }
  // The thin boss lofts found, `names` selected, the replace dialog run by `script`.
  void EditThinReplace(const Names& names, DialogScript script) {
    Find(Boss(), [](F& d) { d.m_nThin = 1; });
    Select(Boss(), names);
    m_script.ExpectDialog(std::move(script.Click(IDOK)));
    ASSERT_TRUE(Boss()->EditReplaceValues(1, Boss()));
  }
  // Duct2 made a two-sided wall of 1 mm outside and 3 mm inside.
  void TwoSidedDuct2() {
    SetParameter("Duct2", "ThinType", 3);
    SetParameter("Duct2", "Thickness", 0.001);
    SetParameter("Duct2", "Thickness2", 0.003);
  }
};

TEST_F(LoftListTest, TheBoxesBecomeTheCodesOfTheFindAndReplaceModels) {
  auto num = [](auto member) { return NumberOf<modCvLoft>(member); };
  const BoxCode<F, modCvLoft> finds[] = {
      {"start any", &F::m_nStartIndex, 0, num(&modCvLoft::endType1), 0, 0},
      {"start 0", &F::m_nStartIndex, 1, num(&modCvLoft::endType1), 0, 3},
      {"start 4", &F::m_nStartIndex, 5, num(&modCvLoft::endType1), 4, 3},
      {"start beyond", &F::m_nStartIndex, 6, num(&modCvLoft::endType1), 0, 3},
      {"no start length", &F::m_nStartIndex, 1, num(&modCvLoft::endValue1), 0, 0},
      {"a start length", &F::m_nStartIndex, 3, num(&modCvLoft::endValue1), 0, 1},
      {"end 2", &F::m_nEndIndex, 3, num(&modCvLoft::endType2), 2, 3},
      {"tangency yes", &F::m_nOptionAIndex, 1, num(&modCvLoft::valueA), 1, 3},
      {"closed no", &F::m_nOptionBIndex, 2, num(&modCvLoft::closing), 0, 3},
      {"merge any", &F::m_nOptionCIndex, 0, num(&modCvLoft::valueC), 0, 0},
      // The boss answer never decides a search.
      {"boss", &F::m_nOptionCIndex, 0, num(&modCvLoft::boss), 1, 0},
  };
  qmLoftList* boss = Boss();
  ExpectFindCodes(boss, finds);
  const BoxCode<M, modCvLoft> replaces[] = {
      // Start and end: 0 keeps, 1 type 0, 2 type 1, any other type 0.
      {"start keep", &M::m_nStartIndex, 0, num(&modCvLoft::endType1), 0, kKeep},
      {"start 0", &M::m_nStartIndex, 1, num(&modCvLoft::endType1), 0, kSet},
      {"start 1", &M::m_nStartIndex, 2, num(&modCvLoft::endType1), 1, kSet},
      {"start beyond", &M::m_nStartIndex, 3, num(&modCvLoft::endType1), 0, kSet},
      {"no length for type 0", &M::m_nStartIndex, 1, num(&modCvLoft::endValue1), 0, kKeep},
      {"a length for type 1", &M::m_nStartIndex, 2, num(&modCvLoft::endValue1), 1, kSet},
      {"start flag never", &M::m_nStartIndex, 2, num(&modCvLoft::endFlag1), 0, kKeep},
      {"end 1", &M::m_nEndIndex, 2, num(&modCvLoft::endType2), 1, kSet},
      {"tangency keep", &M::m_nOptionAIndex, 0, num(&modCvLoft::valueA), 0, kKeep},
      {"closed yes", &M::m_nOptionBIndex, 1, num(&modCvLoft::closing), 1, kSet},
      {"merge no", &M::m_nOptionCIndex, 2, num(&modCvLoft::valueC), 0, kSet},
      {"scope never", &M::m_nOptionCIndex, 0, num(&modCvLoft::valueD), 0, kKeep},
  };
  for (const BoxCode<M, modCvLoft>& c : replaces) {
    SCOPED_TRACE(c.what);
    M& d = *boss->replaceDialog;
    d.m_nStartIndex = d.m_nEndIndex = d.m_nOptionAIndex = d.m_nOptionBIndex = d.m_nOptionCIndex = 0;
    d.*c.box = c.index;
    m_script.ExpectDialog(DialogScript(M::IDD).Click(IDOK));
    ASSERT_TRUE(boss->EditReplaceValues(1, boss));
    ExpectBoxCode(c, *boss->ReplaceReader());
  }
  ExpectScriptDone();
}

TEST_F(LoftListTest, TheThinBoxAndTheCriteriaChooseTheLoftsFound) {
  TwoSidedDuct2();
  struct Case {
    const char* what;
    bool cut;
    int thin, type, side;
    double thickness;
    int state;
    int tangency;
    Names found;
  } const cases[] = {
      {"every solid boss", false, 0, 0, 0, 0, 2, 0, {"Prism", "Prism2"}},
      {"every thin boss", false, 1, 0, 0, 0, 2, 0, {"Duct", "Duct2"}},
      // Walls of 1 and 3 mm make 4 mm.
      {"a 4 mm wall", false, 1, 0, 0, 0.004, 3, 0, {"Duct2"}},
      {"a wall below 2 mm", false, 1, 0, 0, 0.002, 1, 0, {"Duct"}},
      {"one side, inside", false, 1, 1, 2, 0, 2, 0, {"Duct"}},
      {"one side, outside", false, 1, 1, 1, 0, 2, 0, {}},
      {"two sides", false, 1, 3, 0, 0, 2, 0, {"Duct2"}},
      {"keeping tangency", false, 0, 0, 0, 0, 2, 1, {"Prism"}},
      {"every solid cut", true, 0, 0, 0, 0, 2, 0, {"Pocket"}},
      {"every thin cut", true, 1, 0, 0, 0, 2, 0, {"ThinPocket"}},
      {"a centred cut wall", true, 1, 2, 0, 0.0005, 3, 0, {"ThinPocket"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qmLoftList* list = c.cut ? Cut() : Boss();
    EXPECT_EQ(Find(list,
                   [&](F& d) {
                     d.m_nThin = c.thin;
                     d.m_nThinTypeIndex = c.type;
                     d.m_nSideIndex = c.side;
                     d.m_thickness.SetValue(c.thickness);
                     d.m_thickness.SetComparisonState(c.state);
                     d.m_nOptionAIndex = c.tangency;
                   }),
              c.found);
    EXPECT_EQ(Rows(), c.found);
  }
  // Without the dialog: every solid loft of the kind, no thin one.
  for (qmLoftList* list : {Boss(), Cut()}) {
    list->ResetFindValues();
    RunFind(list);
    EXPECT_EQ(NamesOf(list->found), list == Boss() ? (Names{"Prism", "Prism2"}) : (Names{"Pocket"}));
  }
  ExpectScriptDone();
}

TEST_F(LoftListTest, APickedLoftBecomesTheCriteriaAndFindsItself) {
  TwoSidedDuct2();
  struct Case {
    const char* picked;
    bool cut;
    int thin, type, side;
    double thickness;
    Names found;
  } const cases[] = {
      {"Duct", false, 1, 1, 2, 0.001, {"Duct"}},
      // A two-sided wall's criterion is its total.
      {"Duct2", false, 1, 3, 0, 0.004, {"Duct2"}},
      {"Prism", false, 0, 0, 0, 0.0, {"Prism"}},
      {"ThinPocket", true, 1, 2, 0, 0.0005, {"ThinPocket"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    qmLoftList* list = c.cut ? Cut() : Boss();
    list->ResetFindValues();
    ASSERT_TRUE(list->TakeFindValuesFromFeature(HostFeature(m_doc, c.picked).Get()));
    const F& d = *list->findDialog;
    EXPECT_EQ(d.m_nThin, c.thin);
    EXPECT_EQ(d.m_nThinTypeIndex, c.type);
    EXPECT_EQ(d.m_nSideIndex, c.side);
    EXPECT_NEAR(d.m_thickness.GetValue(), c.thickness, 1e-12);
    EXPECT_EQ(d.m_nStartIndex, 1);
    EXPECT_EQ(d.m_nEndIndex, 1);
    RunFind(list);
    EXPECT_EQ(NamesOf(list->found), c.found);
  }
  EXPECT_FALSE(Boss()->TakeFindValuesFromFeature(HostFeature(m_doc, "Block").Get()));
}

TEST_F(LoftListTest, ANewWallIsFittedToEachLoftAndTheBodiesAreOcctsLofts) {
  // Two chosen: the second starts from the dialog's 1.5 mm, not from the first's.
  EditThinReplace({"Duct", "Duct2"}, DialogScript(M::IDD)
                                         .Do([](CDialog& d) {
                                           EXPECT_TRUE(Text(d, kThicknessEdit).empty());
                                           EXPECT_EQ(Selected(d, kThinTypeBox), 0);
                                           EXPECT_EQ(Title(d), RavintaString(2956));
                                         })
                                         .SetText(kThicknessEdit, "1.5"));
  const double before = Volume();
  Boss()->ReplaceInSelected();
  ExpectScriptDone();
  ExpectChanged(2);
  EXPECT_NEAR(Parameter("Duct", "Thickness"), 0.0015, 1e-12);
  EXPECT_NEAR(Parameter("Duct2", "Thickness"), 0.0015, 1e-12);
  EXPECT_EQ(Parameter("Duct", "ThinType"), 1);
  const double expected = before - OcctThinLoftVolume(kDuctX, 0, 0.001) + OcctThinLoftVolume(kDuctX, 0, 0.0015) -
                          OcctThinLoftVolume(kDuct2X, 0.002, 0) + OcctThinLoftVolume(kDuct2X, 0.0015, 0);
  EXPECT_NEAR(Volume(), expected, expected * 1e-6);
  ExpectBodiesValid();
}

TEST_F(LoftListTest, ATwoSidedWallSharesANewTotalAndBecomesOneWallOfItsTotal) {
  TwoSidedDuct2();
  // 1 and 3 mm with 6 mm: 1.5 and 4.5 mm (the type kept).
  EditThinReplace({"Duct2"}, DialogScript(M::IDD)
                                 .Do([](CDialog& d) {
                                   EXPECT_NEAR(Value(d, kThicknessEdit), 0.004, 1e-12);
                                   EXPECT_EQ(Selected(d, kThinTypeBox), 3);
                                 })
                                 .Select(kThinTypeBox, 0)
                                 .SetText(kThicknessEdit, "6"));
  double before = Volume();
  Boss()->ReplaceInSelected();
  EXPECT_NEAR(Parameter("Duct2", "Thickness"), 0.0015, 1e-12);
  EXPECT_NEAR(Parameter("Duct2", "Thickness2"), 0.0045, 1e-12);
  double expected = before - OcctThinLoftVolume(kDuct2X, 0.001, 0.003) + OcctThinLoftVolume(kDuct2X, 0.0015, 0.0045);
  EXPECT_NEAR(Volume(), expected, expected * 1e-6);
  // The one-sided type without a thickness: one wall of the total, 6 mm, outside.
  Select(Boss(), {"Duct2"});
  m_script.ExpectDialog(DialogScript(M::IDD).Select(kThinTypeBox, 1).SetText(kThicknessEdit, "").Click(IDOK));
  ASSERT_TRUE(Boss()->EditReplaceValues(1, Boss()));
  before = Volume();
  Boss()->ReplaceInSelected();
  ExpectScriptDone();
  EXPECT_EQ(Parameter("Duct2", "ThinType"), 0);
  EXPECT_NEAR(Parameter("Duct2", "Thickness"), 0.006, 1e-12);
  expected = before - OcctThinLoftVolume(kDuct2X, 0.0015, 0.0045) + OcctThinLoftVolume(kDuct2X, 0.006, 0);
  EXPECT_NEAR(Volume(), expected, expected * 1e-6);
  ExpectBodiesValid();
}

TEST_F(LoftListTest, OkAsksForALengthWhereAFoundLoftHasNone) {
  struct Case {
    const char* what;
    int start, end;
    bool emptyStart, emptyEnd;
    bool refused;
  } const cases[] = {
      {"start kept without a length", 0, 1, true, false, true},
      {"start type 1 without a length", 2, 1, true, false, true},
      {"start type 0 needs none", 1, 1, true, true, false},
      {"end kept without a length", 1, 0, false, true, true},
      {"end type 1 without a length", 1, 2, false, true, true},
      {"lengths given", 2, 2, false, false, false},
  };
  qmLoftList* boss = Boss();
  Find(boss, [](F&) {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Select(boss, {"Prism"});
    DialogScript script(M::IDD);
    script.Do([](CDialog& d) {
      // A loft of constraint 0 shows the length 1.
      EXPECT_NEAR(Value(d, kStartEdit), 1.0, 1e-12);
      EXPECT_EQ(Selected(d, kStartBox), 1);
    });
    // The edits are emptied while their boxes keep the constraint, which enables them.
    script.Select(kStartBox, 0).Select(kEndBox, 0);
    if (c.emptyStart) script.SetText(kStartEdit, "");
    if (c.emptyEnd) script.SetText(kEndEdit, "");
    script.Select(kStartBox, c.start).Select(kEndBox, c.end);
    if (c.refused) {
      script.Do([&](CDialog&) { m_script.ExpectMessageBox(IDOK, RavintaString(2981)); });
      script.Click(IDOK).Do([](CDialog& d) { EXPECT_TRUE(d.GetSafeHwnd()); }).Click(IDCANCEL);
    } else {
      script.Click(IDOK);
    }
    m_script.ExpectDialog(std::move(script));
    EXPECT_EQ(boss->EditReplaceValues(1, boss), !c.refused);
    ExpectScriptDone();
  }
}

TEST_F(LoftListTest, TheDialogsEnableTheirRowsByTheThinBoxTheKindAndTheEnds) {
  for (bool boss : {true, false}) {
    SCOPED_TRACE(boss);
    F dialog;
    dialog.m_bBoss = boss;
    dialog.m_nThinTypeIndex = 1;
    ASSERT_EQ(Run(dialog, DialogScript(F::IDD)
                              .Do([&](CDialog& d) {
                                EXPECT_EQ(Title(d), RavintaString(boss ? 2952 : 2954));
                                // Cut lofts are not searched by the merge option.
                                EXPECT_EQ(Enabled(d, kFindOptionCBox), boss);
                                EXPECT_EQ(Selected(d, kFindOptionCBox), 0);
                                EXPECT_EQ(EnabledOf(d, {kFindThicknessEdit, kFindThinTypeBox, kSideBox}),
                                          std::vector<int>{});
                                d.GetDlgItem(kThinCheck)->UserClick();
                                EXPECT_EQ(EnabledOf(d, {kFindThicknessEdit, kFindThinTypeBox, kSideBox}),
                                          (std::vector<int>{kFindThicknessEdit, kFindThinTypeBox, kSideBox}));
                                EXPECT_TRUE(Enabled(d, kFindStartEdit));
                              })
                              .Select(kFindStartBox, 1)
                              .Do([](CDialog& d) { EXPECT_FALSE(Enabled(d, kFindStartEdit)); })
                              .Select(kFindStartBox, 3)
                              .Do([](CDialog& d) { EXPECT_TRUE(Enabled(d, kFindStartEdit)); })
                              .Click(IDOK)),
              IDOK);
    EXPECT_EQ(dialog.m_nThin, 1);
    EXPECT_EQ(dialog.m_nStartIndex, 3);
  }
  // The replace dialog of a cut list without thin criteria.
  M dialog;
  dialog.m_bBoss = false;
  ASSERT_EQ(Run(dialog, DialogScript(M::IDD)
                            .Do([](CDialog& d) {
                              EXPECT_EQ(Title(d), RavintaString(2957));
                              EXPECT_EQ(EnabledOf(d, {kOptionCBox, kOptionCLabel, kThicknessEdit, kThinTypeBox,
                                                      kSideBox}),
                                        std::vector<int>{});
                              EXPECT_NEAR(Value(d, kEndEdit), 1.0, 1e-12);
                            })
                            .Click(IDOK)),
            IDOK);
}

}  // namespace loft_list_test
}  // namespace halvory::test
