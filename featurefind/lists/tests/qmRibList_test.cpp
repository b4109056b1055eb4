// The rib list on the generated rib part: thicknesses and, with the draft box, draft angles as
// criteria from the dialog and from picked ribs; replaced thicknesses whose rebuilt bodies have
// the volume of Open CASCADE's rib prisms and tapered ribs; the draft settings written only with the change box,
// no draft kept without an angle, and a refused write taken back.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GProp_GProps.hxx>

#include <cmath>

#include "featurefind/lists/qmRibList.h"
#include "featurefind/lists/tests/ListFixture.h"
#include "platform/win/RequestLog.h"
#include "samples/FindReplaceRibs.h"

namespace halvory::test {
namespace rib_list_test {

using platform::DialogScript;
using R = cvUIRib;
namespace ribs = samples::findreplace::ribs;

const std::vector<std::string> kAll = {"Rib1", "Rib2", "Rib3", "Rib4", "Rib5"};

// Open CASCADE's rib of that thickness without draft: the triangle between the rib's line, the
// wall and the plate, in the rib's plane, made as thick as the thickness across it.
double RibPrism(const std::string& name, double thickness) {
  const ribs::RibSample& r = ribs::Ribs()[SampleIndex(ribs::Ribs(), name)];
  const double y = r.y - thickness / 2;
  BRepBuilderAPI_MakePolygon triangle(gp_Pnt(ribs::kLineX0, y, ribs::kLineZ0), gp_Pnt(ribs::kLineX1, y, ribs::kLineZ1),
                                      gp_Pnt(ribs::kLineX0, y, ribs::kLineZ1), Standard_True);
  BRepPrimAPI_MakePrism prism(BRepBuilderAPI_MakeFace(triangle.Wire()).Face(), gp_Vec(0, thickness, 0));
  GProp_GProps props;
  BRepGProp::VolumeProperties(prism.Shape(), props);
  return props.Mass();
}

// Open CASCADE's drafted rib (draft inward, the host's default side): the same triangle, as thick
// as the thickness at the rib's line and narrower by twice the draft's slope per unit of distance
// from the line, ruled between its two tilted sides.
double TaperedRib(const std::string& name, double thickness, double angle) {
  const ribs::RibSample& r = ribs::Ribs()[SampleIndex(ribs::Ribs(), name)];
  const double lx = ribs::kLineX1 - ribs::kLineX0, lz = ribs::kLineZ0 - ribs::kLineZ1;
  // The corner between the wall and the plate lies this far from the line.
  const double h = lx * lz / std::hypot(lx, lz);
  const double corner = thickness - 2 * std::tan(angle) * h;
  BRepOffsetAPI_ThruSections ruled(Standard_True, Standard_True);
  for (double side : {-0.5, 0.5}) {
    BRepBuilderAPI_MakePolygon triangle(gp_Pnt(ribs::kLineX0, r.y + side * thickness, ribs::kLineZ0),
                                        gp_Pnt(ribs::kLineX1, r.y + side * thickness, ribs::kLineZ1),
                                        gp_Pnt(ribs::kLineX0, r.y + side * corner, ribs::kLineZ1), Standard_True);
    ruled.AddWire(triangle.Wire());
  }
  ruled.Build();
  EXPECT_TRUE(ruled.IsDone());
  return CheckedShapeVolume(ruled.Shape());
}

class RibListTest : public ListTest {
 protected:
  const char* SampleFile() const override { return "findreplace-ribs.crvprt"; }
  void SetUp() override {
    ListTest::SetUp();
    m_list = List<qmRibList>(kRibSlot);
    ASSERT_TRUE(m_list);
  }
  void Find(bool suppressed = true) { RunFind(m_list, suppressed, true); }
  qmRibList* m_list = nullptr;
};

TEST_F(RibListTest, TheDraftIsJudgedOnlyWithTheDraftBoxAndAPickFindsItsEquals) {
  Find();
  EXPECT_EQ(NamesOf(m_list->found), kAll);
  EXPECT_EQ(RowsShownSuppressed(), (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(m_list->FindReader()->value2.op, modParamOpLessEqual);
  struct Case {
    int draft;
    double angle;
    int angleState;
    double thickness;
    int thicknessState;
    std::vector<std::string> found;
  } const cases[] = {
      // Without the draft box every rib of the thickness, with or without draft.
      {0, 0, 2, 0, 2, kAll},
      {0, 5 * fr::kDegree, 3, 0.003, 3, {"Rib1", "Rib2"}},
      {0, 0, 2, 0.0025, 1, {"Rib3", "Rib4"}},
      {0, 0, 2, 0.0035, 2, {"Rib5"}},
      // With it only ribs with draft, their angle compared.
      {1, 0, 2, 0, 2, {"Rib2"}},
      {1, 0, 3, 0, 2, {"Rib4"}},
      {1, 2 * fr::kDegree, 3, 0.003, 3, {"Rib2"}},
      {1, 3 * fr::kDegree, 1, 0, 2, {"Rib2", "Rib4"}},
      {1, 0, 2, 0.0025, 1, {}},
      {1, 3 * fr::kDegree, 2, 0, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.draft) + " " + std::to_string(c.angle) + " " + std::to_string(c.thickness));
    m_list->findDialog->m_nDraft = c.draft;
    m_list->findDialog->m_dDraftAngle = c.angle;
    m_list->findDialog->m_nDraftAngleState = c.angleState;
    m_list->findDialog->m_dThickness = c.thickness;
    m_list->findDialog->m_nThicknessState = c.thicknessState;
    m_script.ExpectDialog(DialogScript(R::IDD)
                              .Do([&](CDialog& d) {
                                EXPECT_EQ(dialog_state::Title(d), RavintaString(2787));
                                EXPECT_EQ(dialog_state::ShownOf(d, {R::kDraftOptionCheck, R::kChangeCheck}),
                                          std::vector<int>{});
                                EXPECT_EQ(dialog_state::EnabledOf(d, {395, 393, 430, 392}).size(), c.draft ? 4u : 0u);
                              })
                              .Click(IDOK));
    ASSERT_TRUE(m_list->EditFindValues());
    EXPECT_EQ(m_list->FindReader()->value1.op, c.draft ? RvnCompareOperator(c.angleState) : modParamOpNone);
    Find();
    EXPECT_EQ(NamesOf(m_list->found), c.found);
  }
  m_list->ResetFindValues();
  Find(false);
  EXPECT_EQ(NamesOf(m_list->found), (std::vector<std::string>{"Rib1", "Rib2", "Rib3", "Rib4"})) << "the suppressed switch";
  // A pick compares the thickness and, for a rib with draft, the draft and its angle.
  struct Pick {
    const char* name;
    int draft;
    std::vector<std::string> found;
  } const picks[] = {
      {"Rib1", 0, {"Rib1", "Rib2"}},
      {"Rib2", 1, {"Rib2"}},
      {"Rib3", 0, {"Rib3", "Rib4"}},
      {"Rib4", 1, {"Rib4"}},
  };
  for (const Pick& p : picks) {
    SCOPED_TRACE(p.name);
    ASSERT_TRUE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, p.name).Get()));
    EXPECT_EQ(m_list->findDialog->m_nDraft, p.draft);
    EXPECT_EQ(m_list->findDialog->m_nThicknessState, 3);
    EXPECT_EQ(m_list->findDialog->m_nDraftAngleState, 3);
    Find();
    EXPECT_EQ(NamesOf(m_list->found), p.found);
  }
  EXPECT_FALSE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, "Wall").Get()));
  Find();
  EXPECT_EQ(NamesOf(m_list->found), (std::vector<std::string>{"Rib4"})) << "a failed pick changes nothing";
  m_list->ResetFindValues();
  EXPECT_EQ(m_list->findDialog->m_nDraft, 0);
  Find();
  EXPECT_EQ(NamesOf(m_list->found), kAll);
  ExpectScriptDone();
}

TEST_F(RibListTest, ThicknessesAreWrittenWithOcctsVolumeAndTheDraftStaysWithoutTheChangeBox) {
  const double before = Volume();
  // A rib without draft: its thickness and one degree loaded, the draft settings locked.
  ReplaceSelected(m_list, {"Rib1"},
                  DialogScript(R::IDD)
                      .Do([](CDialog& d) {
                        using namespace dialog_state;
                        EXPECT_EQ(Title(d), RavintaString(2788));
                        EXPECT_EQ(Text(d, R::kDraftCheck), RavintaString(2856));
                        EXPECT_NEAR(Value(d, R::kThicknessEdit), 0.003, 1e-12);
                        EXPECT_NEAR(Value(d, R::kAngleEdit), fr::kDegree, 1e-12);
                        EXPECT_EQ(ShownOf(d, {R::kThicknessButton, R::kAngleButton}), std::vector<int>{});
                        EXPECT_EQ(ShownOf(d, {R::kDraftOptionCheck, R::kChangeCheck}),
                                  (std::vector<int>{R::kDraftOptionCheck, R::kChangeCheck}));
                        EXPECT_EQ(EnabledOf(d, {181, 180, 395, 430, 392}), std::vector<int>{});
                      })
                      .SetText(R::kThicknessEdit, "5"));
  EXPECT_NEAR(Parameter("Rib1", "Thickness"), 0.005, 1e-12);
  EXPECT_EQ(Parameter("Rib1", "Draft"), 0);
  EXPECT_EQ(Parameter("Rib1", "DraftAngle"), 0);
  EXPECT_NEAR(Volume(), before - RibPrism("Rib1", 0.003) + RibPrism("Rib1", 0.005), 1e-6 * before);
  ExpectChanged(1);
  ExpectBodiesValid();

  // A rib with draft keeps its draft and angle when the change box is cleared again after an
  // angle was typed; only the thickness changes, as Open CASCADE's tapered ribs do.
  const double drafted = Volume();
  ReplaceSelected(m_list, {"Rib2"},
                  DialogScript(R::IDD)
                      .Do([](CDialog& d) {
                        EXPECT_NEAR(dialog_state::Value(d, R::kAngleEdit), 2 * fr::kDegree, 1e-12);
                        EXPECT_EQ(dialog_state::EnabledOf(d, {181, 180, 395, 430, 392}), std::vector<int>{});
                      })
                      .SetText(R::kThicknessEdit, "4")
                      .Check(R::kChangeCheck)
                      .SetText(R::kAngleEdit, "7")
                      .Check(R::kChangeCheck, 0));
  EXPECT_NEAR(Parameter("Rib2", "Thickness"), 0.004, 1e-12);
  EXPECT_EQ(Parameter("Rib2", "Draft"), 1);
  EXPECT_NEAR(Parameter("Rib2", "DraftAngle"), 2 * fr::kDegree, 1e-12);
  ExpectBodiesValid();
  EXPECT_NEAR(Volume(), drafted - TaperedRib("Rib2", 0.003, 2 * fr::kDegree) + TaperedRib("Rib2", 0.004, 2 * fr::kDegree),
              1e-6 * before);
  // The draft made a difference: an undrafted rib of 4 mm would be larger.
  EXPECT_LT(TaperedRib("Rib2", 0.004, 2 * fr::kDegree), RibPrism("Rib2", 0.004) - 1e-9);

  // The host refuses: message 2703, the rib as it was.
  const double now = Volume();
  platform::requestlog::InjectFailure("IFeature::ModifyDefinition", E_FAIL, 1);
  ReplaceSelected(m_list, {"Rib3"}, DialogScript(R::IDD).SetText(R::kThicknessEdit, "6"), {RavintaString(2703)});
  platform::requestlog::ClearInjections();
  EXPECT_NEAR(Parameter("Rib3", "Thickness"), 0.002, 1e-12);
  EXPECT_NEAR(Volume(), now, 1e-9 * before);
  ExpectChanged(0);
}

TEST_F(RibListTest, TheChangeBoxWritesTheDraftAndNoDraftIsKeptWithoutAnAngle) {
  const double before = Volume();
  // The change box opens the draft box; the draft row follows the draft box.
  ReplaceSelected(m_list, {"Rib2"},
                  DialogScript(R::IDD)
                      .Check(R::kChangeCheck)
                      .Do([](CDialog& d) {
                        EXPECT_EQ(dialog_state::EnabledOf(d, {181, 180, 395, 430, 392}),
                                  (std::vector<int>{181, 180, 395, 430, 392}));
                      })
                      .Check(R::kDraftCheck, 0)
                      .Do([](CDialog& d) {
                        EXPECT_EQ(dialog_state::EnabledOf(d, {181, 180, 395, 430, 392}), std::vector<int>{181});
                      }));
  EXPECT_EQ(Parameter("Rib2", "Draft"), 0);
  EXPECT_NEAR(Parameter("Rib2", "Thickness"), 0.003, 1e-12);
  ExpectBodiesValid();
  // Undrafted now, its thickness changes the volume as Open CASCADE's prisms do.
  double start = Volume();
  ReplaceSelected(m_list, {"Rib2"}, DialogScript(R::IDD).SetText(R::kThicknessEdit, "1.5"));
  EXPECT_NEAR(Volume(), start - RibPrism("Rib2", 0.003) + RibPrism("Rib2", 0.0015), 1e-6 * before);

  // The host's draft flag without an angle: the written rib has no draft; its angle edit starts
  // empty, as no angle of the replacement range is given.
  start = Volume();
  ReplaceSelected(m_list, {"Rib4"},
                  DialogScript(R::IDD)
                      .Do([](CDialog& d) {
                        EXPECT_TRUE(dialog_state::Text(d, R::kAngleEdit).empty());
                        EXPECT_EQ(static_cast<R&>(d).m_nDraft, 1);
                      })
                      .SetText(R::kThicknessEdit, "3"));
  EXPECT_EQ(Parameter("Rib4", "Draft"), 0);
  EXPECT_NEAR(Parameter("Rib4", "Thickness"), 0.003, 1e-12);
  EXPECT_NEAR(Volume(), start - RibPrism("Rib4", 0.002) + RibPrism("Rib4", 0.003), 1e-6 * before);

  // Several ribs, the edits left empty: only the draft settings chosen with the change box are
  // written (the outward flag; no draft without an angle), each keeps its thickness.
  start = Volume();
  ReplaceSelected(m_list, {"Rib1", "Rib3"},
                  DialogScript(R::IDD)
                      .Do([](CDialog& d) {
                        for (int edit : {R::kThicknessEdit, R::kAngleEdit}) {
                          EXPECT_TRUE(dialog_state::Text(d, edit).empty()) << edit;
                          EXPECT_TRUE(dialog_state::MarkedEmpty(d, edit)) << edit;
                        }
                      })
                      .Check(R::kChangeCheck)
                      .Check(R::kDraftCheck)
                      .Check(R::kDraftOptionCheck));
  EXPECT_EQ(m_list->ReplaceReader()->value2.op, modParamOpExcluded);
  EXPECT_EQ(m_list->ReplaceReader()->value1.op, modParamOpExcluded);
  EXPECT_EQ(m_list->ReplaceReader()->flag1.op, modParamOpEqual);
  for (const char* name : {"Rib1", "Rib3"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Parameter(name, "Draft"), 0);
    EXPECT_EQ(Parameter(name, "DraftOutward"), 1);
  }
  EXPECT_NEAR(Parameter("Rib1", "Thickness"), 0.003, 1e-12);
  EXPECT_NEAR(Parameter("Rib3", "Thickness"), 0.002, 1e-12);
  EXPECT_NEAR(Volume(), start, 1e-9 * before);
  ExpectChanged(2);
  ExpectBodiesValid();
}

}  // namespace rib_list_test
}  // namespace halvory::test
