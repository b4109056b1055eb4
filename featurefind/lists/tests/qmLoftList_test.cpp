// The loft lists on the generated sample of lofts (frustums between squares, bosses beside the
// plate and cuts into it, solid and thin of every wall type, with start and end constraints 0 to
// 4 and their lengths): the sample's lofts against Open CASCADE's, the dialogs' boxes as the
// models' codes, searches, a picked loft's criteria, the shared thin wall fitting, the ends a
// replace writes, the length the replace dialog asks for, and rebuilt bodies against Open
// CASCADE's lofts.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <TopoDS_Wire.hxx>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "featurefind/dialogs/cvUILoft.h"
#include "featurefind/lists/qmLoftList.h"
#include "featurefind/lists/qmSingleKindList.h"
#include "featurefind/lists/tests/ListFixture.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modCvLoft.h"
#include "featuremodel/modFeatureKinds.h"
#include "platform/win/RequestLog.h"
#include "samples/FindReplaceLofts.h"

namespace halvory::test {
namespace loft_list_test {

namespace frl = samples::findreplace::lofts;
using namespace dialog_state;
using namespace cvUILoftIds;
using platform::DialogScript;
using Names = std::vector<std::string>;
using F = cvUIFindLoft;
using M = cvUIModifyLoft;
using Keep = std::function<bool(const frl::LoftSample&)>;
constexpr int kKeep = modParamOpExcluded;
constexpr int kSet = modParamOpEqual;
constexpr int kBossLoftSlot = 13, kCutLoftSlot = 14;

const frl::LoftSample& LoftNamed(const std::string& name) {
  for (const frl::LoftSample& l : frl::Lofts())
    if (name == l.name) return l;
  throw std::invalid_argument("no sample loft " + name);
}

// The sample's lofts that `keep` takes, in tree order.
Names LoftsWhere(const Keep& keep) { return SampleNames(frl::Lofts(), keep); }

// A thin loft's total wall.
double Total(const frl::LoftSample& l) { return l.thinType == 3 ? l.thickness + l.thickness2 : l.thickness; }

// The square about the loft's centre of half side `half` on the plane z.
TopoDS_Wire Square(const frl::LoftSample& l, double half, double z) {
  const double x = l.x, y = frl::CentreY(l);
  BRepBuilderAPI_MakePolygon p(gp_Pnt(x - half, y - half, z), gp_Pnt(x + half, y - half, z),
                               gp_Pnt(x + half, y + half, z), gp_Pnt(x - half, y + half, z), Standard_True);
  return p.Wire();
}

// Open CASCADE's loft through the sample loft's two squares, each grown by `grow` (shrunk when
// negative).
TopoDS_Shape Lofted(const frl::LoftSample& l, double grow) {
  BRepOffsetAPI_ThruSections loft(Standard_True, Standard_False);
  for (const frl::LoftSection& s : {frl::FirstSection(l), frl::SecondSection(l)}) loft.AddWire(Square(l, s.half + grow, s.z));
  loft.Build();
  EXPECT_TRUE(loft.IsDone());
  return loft.Shape();
}

// The sample loft's body, solid or walled as the host's wall types say (0 outside, 1 inside, 2
// centred, 3 the first outside and the second inside): Open CASCADE's loft of the outer squares
// less that of the inner ones.
double OcctLoftVolume(const frl::LoftSample& l, bool thin, long type, double t1, double t2) {
  if (!thin) {
    const double volume = CheckedShapeVolume(Lofted(l, 0));
    // Two squares one above the other: a frustum.
    const frl::LoftSection a = frl::FirstSection(l), b = frl::SecondSection(l);
    const double A = 4 * a.half * a.half, B = 4 * b.half * b.half;
    EXPECT_NEAR(volume, std::fabs(b.z - a.z) / 3 * (A + B + std::sqrt(A * B)), 1e-12);
    return volume;
  }
  double out = 0, in = 0;
  switch (type) {
    case 0: out = t1; break;
    case 1: in = t1; break;
    case 2: out = in = t1 / 2; break;
    default: out = t1, in = t2; break;
  }
  BRepAlgoAPI_Cut wall(Lofted(l, out), Lofted(l, -in));
  EXPECT_TRUE(wall.IsDone());
  return CheckedShapeVolume(wall.Shape());
}

double OcctLoftVolume(const frl::LoftSample& l) {
  return OcctLoftVolume(l, l.thin, l.thinType, l.thickness, l.thickness2);
}

class LoftListTest : public ListTest {
 protected:
  const char* SampleFile() const override { return "findreplace-lofts.crvprt"; }
  qmLoftList* Boss() { return List<qmBossLoftList>(kBossLoftSlot); }
  qmLoftList* Cut() { return List<qmCutLoftList>(kCutLoftSlot); }
  // The lofts of the list's kind found (thin ones when `thin`), `names` selected, the replace
  // dialog run by `script`.
  void EditReplace(qmLoftList* list, bool thin, const Names& names, DialogScript script) {
    Find(list, [thin](F& d) { d.m_nThin = thin ? 1 : 0; });
    Select(list, names);
    m_script.ExpectDialog(std::move(script.Click(IDOK)));
    ASSERT_TRUE(list->EditReplaceValues(1, list));
  }
  void EditThinReplace(const Names& names, DialogScript script) { EditReplace(Boss(), true, names, std::move(script)); }
  // The part's volume with the sample loft's wall as given instead of its own.
  static double VolumeWith(double before, const std::string& name, long type, double t1, double t2) {
    const frl::LoftSample& l = LoftNamed(name);
    const double sign = frl::IsCut(l) ? -1 : 1;
    return before + sign * (OcctLoftVolume(l, true, type, t1, t2) - OcctLoftVolume(l));
  }
  // The loft's values as the host keeps them now.
  std::unique_ptr<modFeature> Read(const frl::LoftSample& l) {
    com::ComPtr<IFeature> f = HostFeature(m_doc, l.name);
    return std::unique_ptr<modFeature>(frl::IsCut(l) ? RvnNewModel<modCutLoft, modCvLoft>(f.Get(), m_doc->AsModelDoc())
                                                     : RvnNewModel<modLoft, modCvLoft>(f.Get(), m_doc->AsModelDoc()));
  }
};

TEST_F(LoftListTest, TheSampleLoftsAreOcctsLoftsAndReadAsTheyWereMade) {
  // The part: the plate less the cuts and the bosses beside it, those suppressed left out.
  double expected = frl::kPlateLength * frl::kPlateWidth * frl::kPlateThickness;
  for (const frl::LoftSample& l : frl::Lofts()) {
    SCOPED_TRACE(l.name);
    if (!l.suppressed) expected += (frl::IsCut(l) ? -1 : 1) * OcctLoftVolume(l);
    std::unique_ptr<modFeature> model = Read(l);
    const modCvLoft* r = RvnReaderOf<modLoft, modCvLoft>(model.get());
    ASSERT_TRUE(r && r->definition);
    EXPECT_EQ(r->boss.value, !frl::IsCut(l));
    EXPECT_EQ(r->thin.value, l.thin);
    EXPECT_EQ(r->valueA.value, l.tangency);
    EXPECT_EQ(r->sectionCount.value, 2);
    // The host's inside wall is the one-sided type reversed.
    if (l.thin) {
      EXPECT_EQ(r->wall.type.value, l.thinType == 1 ? 0 : l.thinType);
      EXPECT_EQ(r->wall.reversed.value, l.thinType == 1);
      EXPECT_DOUBLE_EQ(r->wall.first.value, l.thickness);
      EXPECT_DOUBLE_EQ(r->wall.second.value, l.thinType == 3 ? l.thickness2 : 0.0);
    }
    // Constraint 0 has no length.
    EXPECT_EQ(r->endType1.value, l.startConstraint);
    EXPECT_DOUBLE_EQ(r->endValue1.value, l.startConstraint == 0 ? 0.0 : l.startLength);
    EXPECT_EQ(r->endType2.value, l.endConstraint);
    EXPECT_DOUBLE_EQ(r->endValue2.value, l.endConstraint == 0 ? 0.0 : l.endLength);
  }
  EXPECT_NEAR(Volume(), expected, expected * 1e-6);
  ExpectBodiesValid();
}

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
  auto solid = [](bool cut) { return [cut](const frl::LoftSample& l) { return frl::IsCut(l) == cut && !l.thin; }; };
  auto thin = [](bool cut) { return [cut](const frl::LoftSample& l) { return frl::IsCut(l) == cut && l.thin; }; };
  struct Case {
    const char* what;
    bool cut;
    int thin, type, side;
    double thickness;
    int state;
    int tangency;
    int start, end;
    double length;  // the start length (state 3 equal, 2 greater), with `lengthState`
    int lengthState;
    Keep expected;
  } const cases[] = {
      {"every solid boss", false, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, solid(false)},
      {"every thin boss", false, 1, 0, 0, 0, 2, 0, 0, 0, 0, 2, thin(false)},
      // Walls of 1 and 3 mm make 4 mm.
      {"a 4 mm wall", false, 1, 0, 0, 0.004, 3, 0, 0, 0, 0, 2,
       [](const frl::LoftSample& l) { return !frl::IsCut(l) && l.thin && std::fabs(Total(l) - 0.004) < 1e-12; }},
      {"a wall below 2 mm", false, 1, 0, 0, 0.002, 1, 0, 0, 0, 0, 2,
       [](const frl::LoftSample& l) { return !frl::IsCut(l) && l.thin && Total(l) < 0.002; }},
      {"one side, inside", false, 1, 1, 2, 0, 2, 0, 0, 0, 0, 2,
       [](const frl::LoftSample& l) { return !frl::IsCut(l) && l.thin && l.thinType == 1; }},
      {"one side, outside", false, 1, 1, 1, 0, 2, 0, 0, 0, 0, 2,
       [](const frl::LoftSample& l) { return !frl::IsCut(l) && l.thin && l.thinType == 0; }},
      {"centred", false, 1, 2, 0, 0, 2, 0, 0, 0, 0, 2,
       [](const frl::LoftSample& l) { return !frl::IsCut(l) && l.thin && l.thinType == 2; }},
      {"two sides", false, 1, 3, 0, 0, 2, 0, 0, 0, 0, 2,
       [](const frl::LoftSample& l) { return !frl::IsCut(l) && l.thin && l.thinType == 3; }},
      {"keeping tangency", false, 0, 0, 0, 0, 2, 1, 0, 0, 0, 2,
       [](const frl::LoftSample& l) { return !frl::IsCut(l) && !l.thin && l.tangency; }},
      {"every solid cut", true, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, solid(true)},
      {"every thin cut", true, 1, 0, 0, 0, 2, 0, 0, 0, 0, 2, thin(true)},
      {"a centred cut wall", true, 1, 2, 0, 0.0005, 3, 0, 0, 0, 0, 2,
       [](const frl::LoftSample& l) { return frl::IsCut(l) && l.thin && l.thinType == 2 && Total(l) == 0.0005; }},
      // A start length with any constraint: constraint 0 has no length to compare and passes.
      {"a start length of 1.5", false, 0, 0, 0, 0, 2, 0, 0, 0, 1.5, 3,
       [](const frl::LoftSample& l) {
         return !frl::IsCut(l) && !l.thin && (l.startConstraint == 0 || l.startLength == 1.5);
       }},
      {"a start length above 2", false, 0, 0, 0, 0, 2, 0, 0, 0, 2.0, 2,
       [](const frl::LoftSample& l) {
         return !frl::IsCut(l) && !l.thin && (l.startConstraint == 0 || l.startLength > 2.0);
       }},
      // With the constraint given: only lofts of that constraint and length.
      {"start constraint 1 of 1.5", false, 0, 0, 0, 0, 2, 0, 2, 0, 1.5, 3,
       [](const frl::LoftSample& l) {
         return !frl::IsCut(l) && !l.thin && l.startConstraint == 1 && l.startLength == 1.5;
       }},
      {"a thin boss of end constraint 2", false, 1, 0, 0, 0, 2, 0, 0, 3, 0, 2,
       [](const frl::LoftSample& l) { return !frl::IsCut(l) && l.thin && l.endConstraint == 2; }},
      {"a thin cut of end constraint 4", true, 1, 0, 0, 0, 2, 0, 0, 5, 0, 2,
       [](const frl::LoftSample& l) { return frl::IsCut(l) && l.thin && l.endConstraint == 4; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qmLoftList* list = c.cut ? Cut() : Boss();
    const Names expected = LoftsWhere(c.expected);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Find(list,
                   [&](F& d) {
                     d.m_nThin = c.thin;
                     d.m_nThinTypeIndex = c.type;
                     d.m_nSideIndex = c.side;
                     d.m_thickness.SetValue(c.thickness);
                     d.m_thickness.SetComparisonState(c.state);
                     d.m_nOptionAIndex = c.tangency;
                     d.m_nStartIndex = c.start;
                     d.m_nEndIndex = c.end;
                     d.m_startLength.SetValue(c.length);
                     d.m_startLength.SetComparisonState(c.lengthState);
                   }),
              expected);
    EXPECT_EQ(Rows(), expected);
  }
  // Each start and end constraint of the solid bosses and cuts: entry k + 1 finds constraint k.
  for (bool cut : {false, true})
    for (int k = 0; k <= 4; ++k)
      for (bool start : {true, false}) {
        SCOPED_TRACE(std::string(cut ? "cut " : "boss ") + (start ? "start " : "end ") + std::to_string(k));
        const Names expected = LoftsWhere([&](const frl::LoftSample& l) {
          return frl::IsCut(l) == cut && !l.thin && (start ? l.startConstraint : l.endConstraint) == k;
        });
        EXPECT_EQ(Find(cut ? Cut() : Boss(), [&](F& d) { (start ? d.m_nStartIndex : d.m_nEndIndex) = k + 1; }), expected);
        // Every feature of the part walked, one step each, a line per loft found and their count
        // on the status line (none for a constraint no loft of the kind has).
        EXPECT_EQ(Rows(), expected);
        EXPECT_EQ(RvnStatus().phase, kRvnPhaseFinished);
        ExpectChanged(int(expected.size()), 2842);
        EXPECT_GT(RvnStatus().total, int(frl::Lofts().size()));
        EXPECT_EQ(RvnStatus().processed, RvnStatus().total);
      }
  // Without the dialog: every solid loft of the kind, no thin one; the boss answer never
  // decides, the type name does.
  for (bool cut : {false, true}) {
    qmLoftList* list = cut ? Cut() : Boss();
    list->ResetFindValues();
    EXPECT_EQ(list->FindReader()->boss.op, modParamOpNone);
    RunFind(list);
    EXPECT_EQ(NamesOf(list->found), LoftsWhere(solid(cut)));
  }
  ExpectScriptDone();
}

TEST_F(LoftListTest, APickedLoftBecomesTheCriteriaAndFindsItself) {
  struct Case {
    const char* picked;
    int thin, type, side;
    double thickness;
    int start, end;
    double startLength, endLength;
    Names found;
  } const cases[] = {
      {"WallIn", 1, 1, 2, 0.001, 2, 1, 1.5, 0, {"WallIn"}},
      {"WallOut", 1, 1, 1, 0.001, 1, 1, 0, 0, {"WallOut"}},
      // A two-sided wall's criterion is its total.
      {"WallTwo", 1, 3, 0, 0.004, 1, 1, 0, 0, {"WallTwo"}},
      {"WallMid", 1, 2, 0, 0.001, 1, 3, 0, 1.0, {"WallMid"}},
      // Its suppressed twin has the same values.
      {"Frustum", 0, 0, 0, 0.0, 1, 1, 0, 0, {"Frustum", "FrustumOff"}},
      {"Upright", 0, 0, 0, 0.0, 3, 3, 2.0, 0.5, {"Upright"}},
      {"Tangent", 0, 0, 0, 0.0, 4, 5, 1.2, 0.8, {"Tangent"}},
      {"Curved", 0, 0, 0, 0.0, 5, 4, 2.5, 1.0, {"Curved"}},
      {"ThinPocket", 1, 2, 0, 0.0005, 1, 1, 0, 0, {"ThinPocket"}},
      {"RimPocket", 1, 3, 0, 0.0015, 4, 5, 2.0, 1.0, {"RimPocket"}},
      {"UprightPocket", 0, 0, 0, 0.0, 3, 2, 1.0, 1.5, {"UprightPocket"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    qmLoftList* list = frl::IsCut(LoftNamed(c.picked)) ? Cut() : Boss();
    list->ResetFindValues();
    ASSERT_TRUE(list->TakeFindValuesFromFeature(HostFeature(m_doc, c.picked).Get()));
    const F& d = *list->findDialog;
    EXPECT_EQ(d.m_nThin, c.thin);
    EXPECT_EQ(d.m_nThinTypeIndex, c.type);
    EXPECT_EQ(d.m_nSideIndex, c.side);
    EXPECT_NEAR(d.m_thickness.GetValue(), c.thickness, 1e-12);
    EXPECT_EQ(d.m_nStartIndex, c.start);
    EXPECT_EQ(d.m_nEndIndex, c.end);
    if (c.start != 1) {
      EXPECT_NEAR(d.m_startLength.GetValue(), c.startLength, 1e-12);
    }
    if (c.end != 1) {
      EXPECT_NEAR(d.m_endLength.GetValue(), c.endLength, 1e-12);
    }
    RunFind(list);
    EXPECT_EQ(NamesOf(list->found), c.found);
  }
  EXPECT_FALSE(Boss()->TakeFindValuesFromFeature(HostFeature(m_doc, "Plate").Get()));
}

TEST_F(LoftListTest, ANewWallIsFittedToEachLoftAndTheBodiesAreOcctsLofts) {
  // Two chosen: the second starts from the dialog's 2 mm, not from the first's share of it.
  EditThinReplace({"WallTwo", "WallOut"}, DialogScript(M::IDD)
                                              .Do([](CDialog& d) {
                                                EXPECT_TRUE(Text(d, kThicknessEdit).empty());
                                                EXPECT_EQ(Selected(d, kThinTypeBox), 0);
                                                EXPECT_EQ(Title(d), RavintaString(2956));
                                              })
                                              .SetText(kThicknessEdit, "2"));
  const double before = Volume();
  Boss()->ReplaceInSelected();
  ExpectScriptDone();
  ExpectChanged(2);
  EXPECT_NEAR(Parameter("WallTwo", "Thickness"), 0.0005, 1e-12);
  EXPECT_NEAR(Parameter("WallTwo", "Thickness2"), 0.0015, 1e-12);
  EXPECT_EQ(Parameter("WallTwo", "ThinType"), 3);
  EXPECT_NEAR(Parameter("WallOut", "Thickness"), 0.002, 1e-12);
  EXPECT_EQ(Parameter("WallOut", "ThinType"), 0);
  const double expected = VolumeWith(VolumeWith(before, "WallTwo", 3, 0.0005, 0.0015), "WallOut", 0, 0.002, 0);
  EXPECT_NEAR(Volume(), expected, expected * 1e-6);
  // The inside wall of one side keeps its side; a cut's two walls share their new total.
  EditThinReplace({"WallIn"}, DialogScript(M::IDD).SetText(kThicknessEdit, "2"));
  double now = Volume();
  Boss()->ReplaceInSelected();
  EXPECT_EQ(Parameter("WallIn", "ThinType"), 1);
  EXPECT_NEAR(Parameter("WallIn", "Thickness"), 0.002, 1e-12);
  EXPECT_NEAR(Volume(), VolumeWith(now, "WallIn", 1, 0.002, 0), now * 1e-6);
  EditReplace(Cut(), true, {"RimPocket"}, DialogScript(M::IDD)
                                              .Do([](CDialog& d) {
                                                EXPECT_NEAR(Value(d, kThicknessEdit), 0.0015, 1e-12);
                                                EXPECT_EQ(Title(d), RavintaString(2957));
                                              })
                                              .SetText(kThicknessEdit, "3"));
  now = Volume();
  Cut()->ReplaceInSelected();
  ExpectScriptDone();
  EXPECT_NEAR(Parameter("RimPocket", "Thickness"), 0.001, 1e-12);
  EXPECT_NEAR(Parameter("RimPocket", "Thickness2"), 0.002, 1e-12);
  EXPECT_NEAR(Volume(), VolumeWith(now, "RimPocket", 3, 0.001, 0.002), now * 1e-6);
  ExpectBodiesValid();
}

TEST_F(LoftListTest, ATwoSidedWallSharesANewTotalAndBecomesOneWallOfItsTotal) {
  // 1 and 3 mm with 6 mm: 1.5 and 4.5 mm (the type kept).
  EditThinReplace({"WallTwo"}, DialogScript(M::IDD)
                                   .Do([](CDialog& d) {
                                     EXPECT_NEAR(Value(d, kThicknessEdit), 0.004, 1e-12);
                                     EXPECT_EQ(Selected(d, kThinTypeBox), 3);
                                   })
                                   .Select(kThinTypeBox, 0)
                                   .SetText(kThicknessEdit, "6"));
  double before = Volume();
  Boss()->ReplaceInSelected();
  EXPECT_NEAR(Parameter("WallTwo", "Thickness"), 0.0015, 1e-12);
  EXPECT_NEAR(Parameter("WallTwo", "Thickness2"), 0.0045, 1e-12);
  const double twoSided = VolumeWith(before, "WallTwo", 3, 0.0015, 0.0045);
  EXPECT_NEAR(Volume(), twoSided, twoSided * 1e-6);
  // The one-sided type without a thickness: one wall of the total, 6 mm, outside.
  Select(Boss(), {"WallTwo"});
  m_script.ExpectDialog(DialogScript(M::IDD).Select(kThinTypeBox, 1).SetText(kThicknessEdit, "").Click(IDOK));
  ASSERT_TRUE(Boss()->EditReplaceValues(1, Boss()));
  Boss()->ReplaceInSelected();
  ExpectScriptDone();
  EXPECT_EQ(Parameter("WallTwo", "ThinType"), 0);
  EXPECT_NEAR(Parameter("WallTwo", "Thickness"), 0.006, 1e-12);
  const double oneSided = VolumeWith(before, "WallTwo", 0, 0.006, 0);
  EXPECT_NEAR(Volume(), oneSided, oneSided * 1e-6);
  ExpectBodiesValid();
}

TEST_F(LoftListTest, AReplaceGivesTheEndsTheirNewConstraintsAndLengths) {
  const double before = Volume();
  // Two chosen start at "keep": start constraint 1 of 3; the end kept, its length 1 written
  // where the end has a length (Upright's end 2) and not where it has none (Directed's end 0).
  EditReplace(Boss(), false, {"Directed", "Upright"}, DialogScript(M::IDD)
                                                          .Do([](CDialog& d) {
                                                            EXPECT_EQ(Selected(d, kStartBox), 0);
                                                            EXPECT_EQ(Selected(d, kEndBox), 0);
                                                            EXPECT_NEAR(Value(d, kEndEdit), 1.0, 1e-12);
                                                          })
                                                          .Select(kStartBox, 2)
                                                          .SetText(kStartEdit, "3"));
  Boss()->ReplaceInSelected();
  ExpectChanged(2);
  struct Expect {
    const char* name;
    double start, startLength, end, endLength;
  } const after[] = {
      {"Directed", 1, 3.0, 0, LoftNamed("Directed").endLength},
      {"Upright", 1, 3.0, 2, 1.0},
  };
  for (const Expect& e : after) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(Parameter(e.name, "StartConstraint"), e.start);
    EXPECT_NEAR(Parameter(e.name, "StartTangentLength"), e.startLength, 1e-12);
    EXPECT_EQ(Parameter(e.name, "EndConstraint"), e.end);
    EXPECT_NEAR(Parameter(e.name, "EndTangentLength"), e.endLength, 1e-12);
  }
  // Constraint 0 at the start of a loft of constraint 3: its length stays with the host, unused.
  EditReplace(Boss(), false, {"Tangent"}, DialogScript(M::IDD)
                                              .Do([](CDialog& d) {
                                                // Constraint 3 is no entry of the box: keep.
                                                EXPECT_EQ(Selected(d, kStartBox), 0);
                                                EXPECT_NEAR(Value(d, kStartEdit), 1.2, 1e-12);
                                              })
                                              .Select(kStartBox, 1));
  Boss()->ReplaceInSelected();
  ExpectScriptDone();
  EXPECT_EQ(Parameter("Tangent", "StartConstraint"), 0);
  EXPECT_NEAR(Parameter("Tangent", "StartTangentLength"), 1.2, 1e-12);
  // The end kept, its length the dialog's.
  EXPECT_EQ(Parameter("Tangent", "EndConstraint"), 4);
  EXPECT_NEAR(Parameter("Tangent", "EndTangentLength"), 1.0, 1e-12);
  // Squares one above the other: every constraint leaves the frustum.
  EXPECT_NEAR(Volume(), before, before * 1e-6);
  ExpectBodiesValid();
}

TEST_F(LoftListTest, AReplaceOfEveryFoundLoftSkipsTheSuppressedAndARefusedWriteKeepsItsWall) {
  // Every solid cut: the suppressed one is told and left alone.
  qmLoftList* cut = Cut();
  Find(cut, [](F&) {});
  const Names solidCuts = LoftsWhere([](const frl::LoftSample& l) { return frl::IsCut(l) && !l.thin; });
  ASSERT_EQ(NamesOf(cut->found), solidCuts);
  m_script.ExpectDialog(DialogScript(M::IDD).Select(kOptionABox, 1).Click(IDOK));
  ASSERT_TRUE(cut->EditReplaceValues(1, cut));
  m_script.ExpectMessageBox(IDOK, "1" + RavintaString(2704).substr(2));
  cut->ReplaceInFound();
  ExpectScriptDone();
  ExpectChanged(int(solidCuts.size()) - 1);
  for (const std::string& name : solidCuts) EXPECT_EQ(Parameter(name, "MaintainTangency"), LoftNamed(name).suppressed ? 0 : 1) << name;
  // The host refuses the first of two walls: its message once, its wall as it was, the second
  // written.
  EditThinReplace({"WallOut", "WallMid"}, DialogScript(M::IDD).SetText(kThicknessEdit, "2"));
  const double before = Volume();
  platform::requestlog::InjectFailure("IFeature::ModifyDefinition", E_FAIL, 1);
  m_script.ExpectMessageBox(IDOK, RavintaString(2703));
  Boss()->ReplaceInSelected();
  ExpectScriptDone();
  ExpectChanged(1);
  EXPECT_NEAR(Parameter("WallOut", "Thickness"), 0.001, 1e-12);
  EXPECT_NEAR(Parameter("WallMid", "Thickness"), 0.002, 1e-12);
  const double expected = VolumeWith(before, "WallMid", 2, 0.002, 0);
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
    Select(boss, {"Frustum"});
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
  // Only lofts with lengths found (both ends of constraint 2): no warning, an empty length passes.
  Find(boss, [](F& d) { d.m_nStartIndex = 3; });
  ASSERT_EQ(NamesOf(boss->found), Names{"Upright"});
  Select(boss, {"Upright"});
  m_script.ExpectDialog(DialogScript(M::IDD).Select(kStartBox, 2).SetText(kStartEdit, "").Click(IDOK));
  EXPECT_TRUE(boss->EditReplaceValues(1, boss));
  ExpectScriptDone();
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
