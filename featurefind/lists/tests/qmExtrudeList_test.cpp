// The boss and cut extrude lists on the generated find/replace part of extrusions: every end
// condition, two directions, drafts, an offset start and thin walls of three types. Criteria
// from the dialog and from picked features as tables, the thin box choosing the kind, the
// volume search by the reference's kind; replaces by depth mode, whose rebuilt bodies have the
// volumes of Open CASCADE's prisms of the same profile, and which never change where a feature
// starts or ends, its second direction or whether it is thin.
#include "featurefind/lists/qmExtrudeList.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <functional>

#include "controls/MyTreeCtrl.h"
#include "featurefind/lists/tests/ListFixture.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featurefind/windows/ReportStatus.h"

namespace halvory::test {
namespace extrude_list_test {

using platform::DialogScript;
using X = cvUIExtrude;
using Names = std::vector<std::string>;
constexpr double mm = 0.001;

// Open CASCADE's prism of a round profile of that radius about the origin, `height` high.
TopoDS_Shape Prism(double radius, double height) {
  const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), radius);
  const TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire).Face();
  return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, height)).Shape();
}
double PrismVolume(double radius, double height) { return ShapeVolume(Prism(radius, height)); }
// The wall from `inside` to `outside` of the radius.
double WallVolume(double inside, double outside, double height) {
  const double r = fr::kExtrudeRadius;
  return ShapeVolume(BRepAlgoAPI_Cut(Prism(r + outside, height), Prism(r - inside, height)).Shape());
}
// A drafted prism: the frustum narrowing by height x tan(angle).
double FrustumVolume(double radius, double height, double angle) {
  const gp_Ax2 axis(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  return ShapeVolume(BRepPrimAPI_MakeCone(axis, radius, radius - height * std::tan(angle), height).Shape());
}

template <class Keep>
Names ExtrusionNames(Keep keep) {
  return SampleNames(fr::Extrusions(), keep);
}

class ExtrudeListTest : public ListTest {
 protected:
  const char* SampleFile() const override { return "findreplace-extrude.crvprt"; }
  void SetUp() override {
    ListTest::SetUp();
    m_boss = List<qmBossExtrudeList>(7);
    m_cut = List<qmCutExtrudeList>(8);
    ASSERT_TRUE(m_boss && m_cut);
  }
  // The plain bosses in tree order: the hub and the blocks, the sample's bosses, the post the
  // circular patterns repeat.
  static Names PlainBosses() {
    Names all = {"Hub", "ExtrudeBase", "Ceiling", "CutBlock", "PatternPlate"};
    for (const std::string& n : ExtrusionNames([](const fr::ExtrudeSample& e) { return std::string(e.type) == "Boss"; }))
      all.push_back(n);
    all.push_back("PatternPost");
    return all;
  }
  static Names OfType(const char* type) {
    return ExtrusionNames([type](const fr::ExtrudeSample& e) { return std::string(e.type) == type; });
  }
  Names Found(qmExtrudeList* list) {
    RunFind(list);
    return NamesOf(list->found);
  }
  // The find dialog as scripted OK leaves it.
  void EditFind(qmExtrudeList* list) {
    m_script.ExpectDialog(DialogScript(X::IDD).Click(IDOK));
    ASSERT_TRUE(list->EditFindValues());
  }
  qmBossExtrudeList* m_boss = nullptr;
  qmCutExtrudeList* m_cut = nullptr;
};

TEST_F(ExtrudeListTest, ANewOrResetListFindsEveryFeatureOfItsSideAndTheThinBoxChoosesTheKind) {
  Names cuts = OfType("Cut");
  cuts.push_back("PatternHole");
  struct Case {
    const char* what;
    qmExtrudeList* list;
    int thin;
    Names found;
  } const cases[] = {
      {"plain bosses", m_boss, 0, PlainBosses()},
      {"thin bosses", m_boss, 1, OfType("BossThin")},
      {"plain cuts", m_cut, 0, cuts},
      {"thin cuts", m_cut, 1, OfType("CutThin")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.list->findDialog->m_nThin = c.thin;
    EXPECT_EQ(Found(c.list), c.found);
    // Criteria that exclude every feature, then a reset: the same features again.
    c.list->findDialog->m_nThin = c.thin;
    c.list->findDialog->m_nEnd1Index = 1;
    c.list->findDialog->m_dDepth1 = 0.5;
    c.list->findDialog->m_nDepth1State = 3;
    c.list->findDialog->m_nSecondIndex = 2;
    EditFind(c.list);
    EXPECT_EQ(c.list->findModel, c.thin ? (c.list == m_boss ? static_cast<modFeature*>(m_boss->bossThinFindModel)
                                                            : m_cut->cutThinFindModel)
                                        : (c.list == m_boss ? static_cast<modFeature*>(m_boss->bossFindModel)
                                                            : m_cut->cutFindModel));
    EXPECT_EQ(Found(c.list), Names{});
    c.list->ResetFindValues();
    EXPECT_EQ(c.list->findDialog->m_nKind, c.list == m_boss ? X::kBoss : X::kCut);
    EXPECT_EQ(c.list->findDialog->m_nThin, 0) << "the dialog is made anew";
    c.list->findDialog->m_nThin = c.thin;
    EXPECT_EQ(Found(c.list), c.found);
  }
  ExpectScriptDone();
}

TEST_F(ExtrudeListTest, DialogCriteriaSelectByEndConditionDepthDraftStartWallAndOption) {
  struct Case {
    const char* what;
    bool cut;
    int thin, start;
    double offset;
    int end1;
    double depth1;
    int draft1;
    double angle1;
    int second;  // 0 one direction, 1 two, -1 either
    int end2;
    double depth2;
    int thinType;
    double wall1, wall2;
    int option;
    Names found;
  };
  const Names all = PlainBosses();
  const Case cases[] = {
      {"blind 5 mm deep", false, 0, 0, 0, 1, 5 * mm, 0, 0, 0, 0, 0, 0, 0, 0, 0,
       {"BlindBoss1", "BlindBoss2", "DraftedBoss", "PatternPost"}},
      {"blind 5 mm deep with a draft of 3 degrees", false, 0, 0, 0, 1, 5 * mm, 1, 3 * fr::kDegree, 0, 0, 0, 0, 0, 0, 0,
       {"DraftedBoss"}},
      {"a depth without an end condition is not compared", false, 0, 0, 0, 0, 5 * mm, 0, 0, -1, 0, 0, 0, 0, 0, 0, all},
      {"blind 4 mm deep, one or two directions", false, 0, 0, 0, 1, 4 * mm, 0, 0, -1, 0, 0, 0, 0, 0, 0,
       {"TwoWayBoss", "RaisedBoss"}},
      {"through all", false, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {"ThroughBoss"}},
      {"up to the next", false, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {"NextBoss"}},
      {"up to a vertex", false, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {"VertexBoss"}},
      {"up to a surface", false, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {"SurfaceBoss"}},
      {"offset from a surface", false, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {"OffsetBoss"}},
      {"mid plane 6 mm", false, 0, 0, 0, 7, 6 * mm, 0, 0, 0, 0, 0, 0, 0, 0, 0, {"MidBoss"}},
      {"mid plane 5 mm", false, 0, 0, 0, 7, 5 * mm, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}},
      {"starting 2 mm off the sketch plane", false, 0, 2, 2 * mm, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {"RaisedBoss"}},
      {"starting 3 mm off the sketch plane", false, 0, 2, 3 * mm, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}},
      {"two directions", false, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, {"TwoWayBoss"}},
      {"two directions, the second blind 3 mm", false, 0, 0, 0, 0, 0, 0, 0, 1, 1, 3 * mm, 0, 0, 0, 0, {"TwoWayBoss"}},
      {"two directions, the second blind 4 mm", false, 0, 0, 0, 0, 0, 0, 0, 1, 1, 4 * mm, 0, 0, 0, 0, {}},
      {"not merged", false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, {}},
      {"any thin boss", false, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, OfType("BossThin")},
      {"a wall without a type is not compared", false, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2 * mm, 0, 0,
       OfType("BossThin")},
      {"one side 1 mm", false, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1 * mm, 0, 0, {"ThinBoss1", "ThinBoss2"}},
      {"one side 2 mm", false, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2 * mm, 0, 0, {}},
      {"a second wall only for two sides", false, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1 * mm, 0.7 * mm, 0,
       {"ThinBoss1", "ThinBoss2"}},
      {"mid plane walls", false, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1 * mm, 0, 0, {"MidWallBoss"}},
      {"two sides 1 and 0.5 mm", false, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1 * mm, 0.5 * mm, 0, {"TwoWallBoss"}},
      {"two sides 1 and 0.7 mm", false, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1 * mm, 0.7 * mm, 0, {}},
      {"cuts blind 6 mm with a draft", true, 0, 0, 0, 1, 6 * mm, 1, 0, 0, 0, 0, 0, 0, 0, 0, {"DraftedCut"}},
      {"cuts in two directions", true, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, {"TwoWayCut"}},
      {"cuts removing the outside", true, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, {}},
      {"thin cuts with mid plane walls", true, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1 * mm, 0, 0, {"MidWallCut"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qmExtrudeList* list = c.cut ? static_cast<qmExtrudeList*>(m_cut) : m_boss;
    list->ResetFindValues();
    X* d = list->findDialog;
    d->m_nThin = c.thin;
    d->m_nStartIndex = c.start;
    d->m_dOffset = c.offset;
    d->m_nOffsetState = 3;
    d->m_nEnd1Index = c.end1;
    d->m_dDepth1 = c.depth1;
    d->m_nDepth1State = 3;
    d->m_nDraft1 = c.draft1;
    d->m_dDraft1 = c.angle1;
    // A draft angle of 0 asked as "more than 0".
    d->m_nDraft1State = c.angle1 > 0 ? 3 : 2;
    // Criteria of direction 1 are asked of features in one direction (0), unless any (-1).
    d->m_nSecondIndex = c.second == 0 ? 2 : c.second == -1 ? 0 : c.second;
    d->m_nEnd2Index = c.end2;
    d->m_dDepth2 = c.depth2;
    d->m_nDepth2State = 3;
    d->m_nThinTypeIndex = c.thinType;
    d->m_dThickness1 = c.wall1;
    d->m_dThickness2 = c.wall2;
    d->m_nThickness1State = d->m_nThickness2State = 3;
    (c.cut ? d->m_nCutIndex : d->m_nBossIndex) = c.option;
    EditFind(list);
    EXPECT_EQ(Found(list), c.found);
  }
  ExpectScriptDone();
}

TEST_F(ExtrudeListTest, APickedFeatureFillsTheDialogAndTheModelOfItsKind) {
  // Picks in a row without a reset between them, so that what a pick leaves as it was shows.
  struct Case {
    const char* picked;
    bool cut;
    double dialogOffset;  // what the dialog's offset edit holds before the pick
    int thin, start, end1, depth1State, draft1, second, end2, thinType;
    Names found;
  };
  Names anyEndOneWay = PlainBosses();
  std::erase_if(anyEndOneWay, [](const std::string& n) { return n == "TwoWayBoss" || n == "RaisedBoss"; });
  Names cutsOneWay = OfType("Cut");
  std::erase(cutsOneWay, "TwoWayCut");
  cutsOneWay.push_back("PatternHole");
  const Case cases[] = {
      // A blind boss without a draft: the draft stays uncompared as the reset left it.
      {"BlindBoss2", false, 0, 0, 1, 1, 3, 0, 2, 1, 1, {"BlindBoss1", "BlindBoss2", "DraftedBoss", "PatternPost"}},
      {"DraftedBoss", false, 0, 0, 1, 1, 3, 1, 2, 1, 1, {"DraftedBoss"}},
      // Without a draft of its own the drafted boss's draft criteria stay.
      {"BlindBoss1", false, 0, 0, 1, 1, 3, 0, 2, 1, 1, {"DraftedBoss"}},
      // Up to a body has no entry: the end condition is not compared (nor the depth).
      {"BodyBoss", false, 0, 0, 1, 0, 3, 0, 2, 1, 1, {"DraftedBoss"}},
      {"MidBoss", false, 0, 0, 1, 7, 3, 0, 2, 1, 1, {}},
      {"TwoWayBoss", false, 0, 0, 1, 1, 3, 0, 1, 1, 1, {}},
      // The offset compared is the one the dialog holds, not the feature's.
      {"RaisedBoss", false, 2 * mm, 0, 2, 1, 3, 0, 2, 1, 1, {}},
      {"ThinBoss1", false, 0, 1, 1, 1, 3, 0, 2, 1, 1, {"ThinBoss1", "ThinBoss2"}},
      {"TwoWallBoss", false, 0, 1, 1, 1, 3, 0, 2, 1, 3, {"TwoWallBoss"}},
      // (The cut list's dialog keeps its depth comparison as made: "greater".)
      {"BodyCut", true, 0, 0, 1, 0, 2, 0, 2, 1, 1, cutsOneWay},
      {"MidWallCut", true, 0, 1, 1, 1, 3, 0, 2, 1, 2, {"MidWallCut"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    qmExtrudeList* list = c.cut ? static_cast<qmExtrudeList*>(m_cut) : m_boss;
    X* d = list->findDialog;
    d->m_dOffset = c.dialogOffset;
    d->m_nOffsetState = 3;
    ASSERT_TRUE(list->TakeFindValuesFromFeature(HostFeature(m_doc, c.picked).Get()));
    EXPECT_EQ(d->m_nThin, c.thin);
    EXPECT_EQ(d->m_nStartIndex, c.start);
    EXPECT_EQ(d->m_nEnd1Index, c.end1);
    EXPECT_EQ(d->m_nDepth1State, c.depth1State);
    EXPECT_EQ(d->m_nDraft1, c.draft1);
    EXPECT_EQ(d->m_nSecondIndex, c.second);
    EXPECT_EQ(d->m_nEnd2Index, c.end2);
    EXPECT_EQ(d->m_nThinTypeIndex, c.thinType);
    EXPECT_NEAR(d->m_dOffset, c.dialogOffset, 1e-15);
    EXPECT_EQ(list->findModel, c.thin ? (c.cut ? static_cast<modFeature*>(m_cut->cutThinFindModel) : m_boss->bossThinFindModel)
                                      : (c.cut ? static_cast<modFeature*>(m_cut->cutFindModel) : m_boss->bossFindModel));
    EXPECT_EQ(Found(list), c.found);
  }
  // The same picks after a reset find their equals.
  struct Fresh {
    const char* picked;
    double dialogOffset;
    Names found;
  } const fresh[] = {
      {"BodyBoss", 0, anyEndOneWay},
      {"MidBoss", 0, {"MidBoss"}},
      {"TwoWayBoss", 0, {"TwoWayBoss"}},
      {"RaisedBoss", 2 * mm, {"RaisedBoss"}},
      {"RaisedBoss", 3 * mm, {}},
      {"NextBoss", 0, {"NextBoss"}},
  };
  for (const Fresh& f : fresh) {
    SCOPED_TRACE(std::string("reset, then ") + f.picked);
    m_boss->ResetFindValues();
    m_boss->findDialog->m_dOffset = f.dialogOffset;
    m_boss->findDialog->m_nOffsetState = 3;
    ASSERT_TRUE(m_boss->TakeFindValuesFromFeature(HostFeature(m_doc, f.picked).Get()));
    EXPECT_EQ(Found(m_boss), f.found);
  }
  // A second direction ending at a code without an entry (6 and 7 only go in direction 1) is
  // not compared; 5 has its entry.
  for (const auto& [code, entry] : {std::pair{5, 6}, std::pair{6, 0}, std::pair{7, 0}}) {
    SCOPED_TRACE(code);
    SetParameter("BlindBoss1", "EndCondition2", code);
    ASSERT_TRUE(m_boss->TakeFindValuesFromFeature(HostFeature(m_doc, "BlindBoss1").Get()));
    EXPECT_EQ(m_boss->findDialog->m_nEnd2Index, entry);
  }
  // A feature that is no extrusion changes nothing.
  m_boss->findDialog->m_nEnd1Index = 4;
  EXPECT_FALSE(m_boss->TakeFindValuesFromFeature(HostFeature(m_doc, "PostPattern").Get()));
  EXPECT_EQ(m_boss->findDialog->m_nEnd1Index, 4);
}

TEST_F(ExtrudeListTest, AVolumeSearchTakesTheKindOfItsReference) {
  const double wall = WallVolume(0, 1 * mm, 4 * mm);
  struct Case {
    const char* reference;
    int volumeMode;
    Names found;
  } const cases[] = {
      // A thin reference searches the thin bosses though the thin box is clear.
      {"ThinBoss1", 0, OfType("BossThin")},
      {"ThinBoss1", 1, {"ThinBoss1", "ThinBoss2"}},
      {"BlindBoss1", 0, PlainBosses()},
      // No extrusion: nothing searched.
      {"PostPattern", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    m_sheet->GetResultTree()->ResetTree();
    m_boss->DeleteFound();
    m_boss->findDialog->m_nThin = 0;
    m_boss->FindBySimilarVolume(true, true, c.volumeMode, HostFeature(m_doc, c.reference).Get(), 1.0, wall);
    EXPECT_EQ(NamesOf(m_boss->found), c.found);
    EXPECT_EQ(RvnStatus().phase, kRvnPhaseFinished);
    ExpectChanged(int(c.found.size()), 2842);
  }
}

// What a replace may never change, as the host holds it.
struct Fixed {
  double start, offset, end1, end2, both;
  bool operator==(const Fixed&) const = default;
};

class ExtrudeReplaceTest : public ExtrudeListTest {
 protected:
  // A replace of the selected `names` as the main window runs it, the find dialog's thin box as
  // given: the list's features found, the selection made, the replace dialog run by the script
  // (OK added), the replace over the selection (or over every found feature).
  void Replace(qmExtrudeList* list, int thin, const Names& names, DialogScript script,
               const std::vector<std::string>& messages = {}, bool onFound = false) {
    RunReplace(list, names, std::move(script), messages, onFound, [&] { list->findDialog->m_nThin = thin; });
    // One progress step per feature of the run.
    const int n = onFound ? list->found.GetSize() : int(names.size());
    EXPECT_EQ(RvnStatus().total, n);
    EXPECT_EQ(RvnStatus().processed, n);
  }
  Fixed FixedOf(const std::string& name) {
    return {Parameter(name, "StartCondition"), Parameter(name, "StartOffset"), Parameter(name, "EndCondition"),
            Parameter(name, "EndCondition2"), Parameter(name, "BothDirections")};
  }
};

TEST_F(ExtrudeReplaceTest, RebuiltExtrusionsHaveTheVolumesOfOcctsPrismsOfTheNewValues) {
  const double r = fr::kExtrudeRadius, deg = fr::kDegree;
  struct Case {
    const char* name;
    bool cut;
    int thin;
    std::function<void(DialogScript&)> edit;
    // The host's parameters the replace sets, and the volume it adds (negative: removes).
    std::vector<std::pair<const char*, double>> values;
    double added;
    bool refused;
  };
  const Case cases[] = {
      {"BlindBoss1", false, 0, [](DialogScript& s) { s.SetText(X::kDepth1Edit, "7"); }, {{"Depth", 7 * mm}},
       PrismVolume(r, 7 * mm) - PrismVolume(r, 5 * mm), false},
      {"DraftedBoss", false, 0,
       [](DialogScript& s) { s.Check(X::kChangeDraft1Check).SetText(X::kDraft1Edit, "5"); },
       {{"DraftAngle", 5 * deg}, {"Draft", 1}},
       FrustumVolume(r, 5 * mm, 5 * deg) - FrustumVolume(r, 5 * mm, 3 * deg), false},
      // A mid-plane boss adds its upper half to the base.
      {"MidBoss", false, 0, [](DialogScript& s) { s.SetText(X::kDepth1Edit, "8"); }, {{"Depth", 8 * mm}},
       PrismVolume(r, 4 * mm) - PrismVolume(r, 3 * mm), false},
      // Both depths written; the second runs inside the base and adds nothing.
      {"TwoWayBoss", false, 0,
       [](DialogScript& s) { s.SetText(X::kDepth1Edit, "5").SetText(X::kDepth2Edit, "2"); },
       {{"Depth", 5 * mm}, {"Depth2", 2 * mm}}, PrismVolume(r, 5 * mm) - PrismVolume(r, 4 * mm), false},
      // Standing 2 mm off the base: the start stays.
      {"RaisedBoss", false, 0, [](DialogScript& s) { s.SetText(X::kDepth1Edit, "6"); }, {{"Depth", 6 * mm}},
       PrismVolume(r, 6 * mm) - PrismVolume(r, 4 * mm), false},
      {"BlindCut1", true, 0, [](DialogScript& s) { s.SetText(X::kDepth1Edit, "8"); }, {{"Depth", 8 * mm}},
       -(PrismVolume(r, 8 * mm) - PrismVolume(r, 5 * mm)), false},
      {"ThinBoss1", false, 1, [](DialogScript& s) { s.SetText(X::kThickness1Edit, "1.5"); },
       {{"Thickness", 1.5 * mm}, {"ThinType", 0}}, WallVolume(0, 1.5 * mm, 4 * mm) - WallVolume(0, 1 * mm, 4 * mm),
       false},
      // Two sides: the second wall, inside the profile.
      {"TwoWallBoss", false, 1, [](DialogScript& s) { s.SetText(X::kThickness2Edit, "1"); },
       {{"Thickness2", 1 * mm}, {"ThinType", 3}},
       WallVolume(1 * mm, 1 * mm, 4 * mm) - WallVolume(0.5 * mm, 1 * mm, 4 * mm), false},
      // Mid plane to two sides, 1 mm out and 0.5 mm in.
      {"MidWallBoss", false, 1,
       [](DialogScript& s) {
         s.Select(X::kThinTypeBox, 2).SetText(X::kThickness1Edit, "1").SetText(X::kThickness2Edit, "0.5");
       },
       {{"ThinType", 3}, {"Thickness", 1 * mm}, {"Thickness2", 0.5 * mm}},
       WallVolume(0.5 * mm, 1 * mm, 4 * mm) - WallVolume(0.5 * mm, 0.5 * mm, 4 * mm), false},
      {"ThinCut", true, 1, [](DialogScript& s) { s.SetText(X::kDepth1Edit, "6"); }, {{"Depth", 6 * mm}},
       -(WallVolume(0, 1 * mm, 6 * mm) - WallVolume(0, 1 * mm, 4 * mm)), false},
      // A draft that narrows the 3 mm profile to nothing within its depth: refused, taken back.
      {"DraftedBoss", false, 0,
       [](DialogScript& s) { s.Check(X::kChangeDraft1Check).SetText(X::kDraft1Edit, "40"); },
       {{"DraftAngle", 5 * deg}}, 0, true},
  };
  const double total = Volume();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.refused ? ", refused" : ""));
    const double before = Volume();
    const Fixed fixed = FixedOf(c.name);
    DialogScript script(X::IDD);
    c.edit(script);
    qmExtrudeList* list = c.cut ? static_cast<qmExtrudeList*>(m_cut) : m_boss;
    Replace(list, c.thin, {c.name}, std::move(script), c.refused ? std::vector<std::string>{RavintaString(2703)} : std::vector<std::string>{});
    for (const auto& [parameter, value] : c.values) EXPECT_NEAR(Parameter(c.name, parameter), value, 1e-12) << parameter;
    EXPECT_EQ(FixedOf(c.name), fixed);
    EXPECT_NEAR(Volume(), before + c.added, 1e-6 * total);
    if (!c.refused) {
      EXPECT_GT(std::abs(c.added), 1e-9);
    }
    ExpectChanged(c.refused ? 0 : 1);
  }
  ExpectBodiesValid();
}

TEST_F(ExtrudeReplaceTest, TheSelectionsDepthModeDecidesWhichDepthsAreWritten) {
  const double r = fr::kExtrudeRadius;
  struct Case {
    const char* what;
    Names selected;
    int mode;
    bool shown, empty;
    const char* depth;  // typed into the depth edit; null: left as shown
    std::vector<std::pair<const char*, double>> depths;
    double added;
  } const cases[] = {
      // None has a depth: the row is away and nothing is written, whatever the edit holds.
      {"none", {"ThroughCut", "NextCut"}, 0, false, false, nullptr, {{"ThroughCut", 5 * mm}, {"NextCut", 5 * mm}}, 0},
      {"all", {"BlindCut1", "BlindCut2"}, 1, true, true, "7", {{"BlindCut1", 7 * mm}, {"BlindCut2", 7 * mm}},
       -2 * (PrismVolume(r, 7 * mm) - PrismVolume(r, 5 * mm))},
      // Some: the depth shown empty, and what is typed goes to every selected feature.
      {"some", {"BlindCut2", "ThroughCut"}, 2, true, true, "6", {{"BlindCut2", 6 * mm}, {"ThroughCut", 6 * mm}},
       PrismVolume(r, 7 * mm) - PrismVolume(r, 6 * mm)},
      // Left empty: each keeps its own.
      {"some, left empty", {"BlindCut1", "ThroughCut"}, 2, true, true, nullptr,
       {{"BlindCut1", 7 * mm}, {"ThroughCut", 6 * mm}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double before = Volume();
    DialogScript script(X::IDD);
    script.Do([&](CDialog& d) {
      EXPECT_EQ(dialog_state::Shown(d, X::kDepth1Edit), c.shown);
      if (c.shown) {
        EXPECT_EQ(dialog_state::MarkedEmpty(d, X::kDepth1Edit), c.empty);
      }
    });
    if (c.depth) script.SetText(X::kDepth1Edit, c.depth);
    Replace(m_cut, 0, c.selected, std::move(script));
    EXPECT_EQ(m_cut->replaceDialog->m_nDepthClass, c.mode);
    for (const auto& [name, depth] : c.depths) EXPECT_NEAR(Parameter(name, "Depth"), depth, 1e-12) << name;
    EXPECT_NEAR(Volume(), before + c.added, 1e-6 * before);
    ExpectChanged(int(c.selected.size()));
  }
  // A replace in every found feature after selecting only features without a depth writes no
  // depth, also to the found features that have one (the shown edit holds the selected one's).
  SetParameter("ThinCut", "EndCondition", 1);
  Replace(m_cut, 1, {"ThinCut"}, DialogScript(X::IDD), {"suppressed"}, true);
  EXPECT_EQ(NamesOf(m_cut->found), OfType("CutThin"));
  EXPECT_EQ(m_cut->replaceDialog->m_nDepthClass, 0);
  for (const char* name : {"ThinCut", "MidWallCut", "TwoWallCut"}) EXPECT_NEAR(Parameter(name, "Depth"), 4 * mm, 1e-12);
  // The suppressed one is left.
  ExpectChanged(2);
}

TEST_F(ExtrudeReplaceTest, OnlyTheValuesAReplaceNamesChangeInEverySelectedFeature) {
  const double r = fr::kExtrudeRadius, deg = fr::kDegree;
  const Names pair = {"BlindBoss2", "DraftedBoss"};
  const double total = Volume();
  // Depths given, the draft left alone: each keeps its own draft (its change box is clear).
  double before = Volume();
  Replace(m_boss, 0, pair, std::move(DialogScript(X::IDD).SetText(X::kDepth1Edit, "6")));
  EXPECT_EQ(Parameter("BlindBoss2", "Draft"), 0);
  EXPECT_EQ(Parameter("DraftedBoss", "Draft"), 1);
  EXPECT_NEAR(Parameter("DraftedBoss", "DraftAngle"), 3 * deg, 1e-12);
  EXPECT_NEAR(Volume(),
              before + PrismVolume(r, 6 * mm) - PrismVolume(r, 5 * mm) + FrustumVolume(r, 6 * mm, 3 * deg) -
                  FrustumVolume(r, 5 * mm, 3 * deg),
              1e-6 * total);
  // The draft changed for both: on, 4 degrees; the depths left empty keep theirs.
  before = Volume();
  Replace(m_boss, 0, pair,
          std::move(DialogScript(X::IDD)
                        .Do([](CDialog& d) { EXPECT_TRUE(dialog_state::MarkedEmpty(d, X::kDepth1Edit)); })
                        .Check(X::kChangeDraft1Check)
                        .Check(X::kDraft1Check)
                        .SetText(X::kDraft1Edit, "4")));
  for (const std::string& name : pair) {
    EXPECT_EQ(Parameter(name, "Draft"), 1) << name;
    EXPECT_NEAR(Parameter(name, "DraftAngle"), 4 * deg, 1e-12) << name;
    EXPECT_NEAR(Parameter(name, "Depth"), 6 * mm, 1e-12) << name;
  }
  EXPECT_NEAR(Volume(),
              before + FrustumVolume(r, 6 * mm, 4 * deg) - PrismVolume(r, 6 * mm) + FrustumVolume(r, 6 * mm, 4 * deg) -
                  FrustumVolume(r, 6 * mm, 3 * deg),
              1e-6 * total);

  // Two directions and an offset start: the start, the second direction and the ends stay; the
  // second depth left empty keeps its own.
  const Fixed raised = FixedOf("RaisedBoss"), twoWay = FixedOf("TwoWayBoss");
  Replace(m_boss, 0, {"TwoWayBoss", "RaisedBoss"}, std::move(DialogScript(X::IDD).SetText(X::kDepth1Edit, "3")));
  EXPECT_EQ(FixedOf("RaisedBoss"), raised);
  EXPECT_EQ(FixedOf("TwoWayBoss"), twoWay);
  EXPECT_NEAR(Parameter("TwoWayBoss", "Depth2"), 3 * mm, 1e-12);
  for (const char* name : {"TwoWayBoss", "RaisedBoss"}) EXPECT_NEAR(Parameter(name, "Depth"), 3 * mm, 1e-12);

  // The offset options of an offset end: the first one set, the second left at no change.
  const double flagB = Parameter("OffsetCut", "OffsetFlagB");
  Replace(m_cut, 0, {"OffsetCut"},
          std::move(DialogScript(X::IDD)
                        .Do([](CDialog& d) { EXPECT_TRUE(dialog_state::Shown(d, X::kOffset1ABox)); })
                        .Select(X::kOffset1ABox, 1)
                        .Select(X::kOffset1BBox, 0)));
  EXPECT_EQ(Parameter("OffsetCut", "OffsetFlagA"), 1);
  EXPECT_EQ(Parameter("OffsetCut", "OffsetFlagB"), flagB);
  EXPECT_EQ(Parameter("OffsetCut", "EndCondition"), 5);
  // A cut's option: the outside of the profile is what it removes.
  Replace(m_cut, 0, {"BlindCut2"}, std::move(DialogScript(X::IDD).Select(X::kCutBox, 1)));
  EXPECT_EQ(Parameter("BlindCut2", "SideFlag"), 1);
  EXPECT_EQ(Parameter("BlindCut2", "ReverseDirection"), 1);
  ExpectBodiesValid();
}

}  // namespace extrude_list_test
}  // namespace halvory::test
