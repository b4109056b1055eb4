// The circular-pattern list on the generated part of extrusions and patterns: a pattern of the
// body, one of a post that skips an instance, one of a hole with a face of the post as a second
// seed. Criteria of the dialog and of picked patterns (bodies first, features and faces summed,
// counts truncated), and replaces that change angle, instance count and the two flags and
// nothing else, whose rebuilt part has the volume of Open CASCADE's copies of the seed turned
// about the axis and fused.
#include "featurefind/lists/qmCircularPatternList.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <gp_Trsf.hxx>

#include <set>

#include "featurefind/lists/tests/ListFixture.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modCvCircularPattern.h"
#include "framework/BstrArg.h"
#include "platform/host/IFeature.h"

namespace halvory::test {
namespace circular_list_test {

using platform::DialogScript;
using F = CFindCirPatternDlg;
using R = CRepCirPatternDlg;
using Names = std::vector<std::string>;
constexpr double deg = fr::kDegree;

// Open CASCADE's copies of the seed turned about the vertical axis through (x, y), `step` apart,
// the skipped ones (0-based) left out, fused; their volume.
double TurnedCopies(const TopoDS_Shape& seed, double x, double y, long count, double step, const std::set<long>& skipped) {
  TopoDS_Shape all;
  for (long k = 0; k < count; ++k) {
    if (skipped.count(k)) continue;
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(gp_Pnt(x, y, 0), gp_Dir(0, 0, 1)), double(k) * step);
    const TopoDS_Shape copy = BRepBuilderAPI_Transform(seed, turn, true).Shape();
    all = all.IsNull() ? copy : BRepAlgoAPI_Fuse(all, copy).Shape();
  }
  return ShapeVolume(all);
}

TopoDS_Shape Post() {
  const double top = fr::kPatternPlate.z0 + fr::kPatternPlate.dz;
  return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(fr::kPatternAxisX + 0.015, fr::kPatternAxisY, top), gp_Dir(0, 0, 1)),
                                  fr::kPatternPostRadius, fr::kPatternPostHeight)
      .Shape();
}

TopoDS_Shape Hub() {
  const fr::Box& b = fr::kHub;
  return BRepPrimAPI_MakeBox(gp_Pnt(b.x0, b.y0, b.z0), b.dx, b.dy, b.dz).Shape();
}

class CircularListTest : public ListTest {
 protected:
  const char* SampleFile() const override { return "findreplace-extrude.crvprt"; }
  void SetUp() override {
    ListTest::SetUp();
    m_list = List<qmCircularPatternList>(19);
    ASSERT_TRUE(m_list);
  }
  Names Found() {
    RunFind(m_list);
    return NamesOf(m_list->found);
  }
  std::string Text(const std::string& feature, const char* name) {
    com::ComPtr<IFeature> f = HostFeature(m_doc, feature.c_str());
    com::ComPtr<IFeatureData> data;
    if (f) f->GetDefinition(data.Put());
    BSTR text = nullptr;
    if (!data || FAILED(data->GetText(BstrArg(CString(name)), &text)) || !text) return "?";
    std::string out = com::ToString(text);
    SysFreeString(text);
    return out;
  }
  // Everything of a pattern a replace leaves alone, as the host holds it.
  std::vector<std::string> Kept(const std::string& name) {
    std::vector<std::string> kept;
    for (const char* p : {"Axis", "SeedFeatures", "SeedFaces", "SkippedInstances"}) kept.push_back(Text(name, p));
    for (const char* p : {"ReverseDirection", "VarySketch", "SeedBodies"}) kept.push_back(std::to_string(Parameter(name, p)));
    return kept;
  }
  void Replace(const Names& names, DialogScript script) {
    ReplaceSelected(m_list, names, std::move(script));
    EXPECT_EQ(RvnStatus().processed, int(names.size()));
    ExpectChanged(int(names.size()));
  }
  qmCircularPatternList* m_list = nullptr;
};

TEST_F(CircularListTest, CriteriaSelectBySeedsCountsAngleAndFlags) {
  const Names all = {"HubPattern", "PostPattern", "HolePattern"};
  EXPECT_EQ(Found(), all) << "a new list";
  struct Case {
    const char* what;
    int kind;
    double seeds;
    int seedState;
    double instances;
    int instancesState;
    double angle;
    int angleState, spacing, geometry;
    Names found;
  } const cases[] = {
      {"any", 0, 0, 2, 0, 2, 0, 2, 0, 0, all},
      {"seed features", 1, 0, 2, 0, 2, 0, 2, 0, 0, {"PostPattern"}},
      {"seed faces", 2, 0, 2, 0, 2, 0, 2, 0, 0, {}},
      {"seed features and faces", 3, 0, 2, 0, 2, 0, 2, 0, 0, {"HolePattern"}},
      {"seed bodies", 4, 0, 2, 0, 2, 0, 2, 0, 0, {"HubPattern"}},
      {"two seeds", 0, 2, 3, 0, 2, 0, 2, 0, 0, {"HolePattern"}},
      // Counts are truncated: 1.99 seeds is one, 4.9 instances four.
      {"1.99 seeds", 0, 1.99, 3, 0, 2, 0, 2, 0, 0, {"HubPattern", "PostPattern"}},
      {"4.9 instances", 0, 0, 2, 4.9, 3, 0, 2, 0, 0, {"HolePattern"}},
      {"more than 3 instances", 0, 0, 2, 3, 2, 0, 2, 0, 0, {"PostPattern", "HolePattern"}},
      {"fewer than 4 instances", 0, 0, 2, 4, 1, 0, 2, 0, 0, {"HubPattern"}},
      {"90 degrees", 0, 0, 2, 0, 2, 90 * deg, 3, 0, 0, {"HolePattern"}},
      {"more than 100 degrees", 0, 0, 2, 0, 2, 100 * deg, 2, 0, 0, {"HubPattern", "PostPattern"}},
      {"spread equally", 0, 0, 2, 0, 2, 0, 2, 2, 0, {"PostPattern"}},
      {"not spread equally", 0, 0, 2, 0, 2, 0, 2, 1, 0, {"HubPattern", "HolePattern"}},
      // The geometry-only choice does not apply to a pattern of bodies.
      {"geometry only", 0, 0, 2, 0, 2, 0, 2, 0, 2, {"HubPattern"}},
      {"not geometry only", 0, 0, 2, 0, 2, 0, 2, 0, 1, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    F* d = m_list->findDialog;
    d->m_nKindIndex = c.kind;
    d->m_dSeedValue = c.seeds;
    d->m_nSeedState = c.seedState;
    d->m_dInstances = c.instances;
    d->m_nInstancesState = c.instancesState;
    d->m_dAngle = c.angle;
    d->m_nAngleState = c.angleState;
    d->m_nOption1Index = c.spacing;
    d->m_nOption2Index = c.geometry;
    m_script.ExpectDialog(DialogScript(F::IDD).Click(IDOK));
    ASSERT_TRUE(m_list->EditFindValues());
    EXPECT_EQ(Found(), c.found);
  }
  m_list->ResetFindValues();
  EXPECT_EQ(m_list->findDialog->m_nKindIndex, 0) << "the dialog is made anew";
  EXPECT_EQ(Found(), all);
  ExpectScriptDone();
}

TEST_F(CircularListTest, APickedPatternsSeedsAnglesAndCountsFillTheDialog) {
  struct Case {
    const char* picked;
    int kind;
    double seeds, instances, angle;
    int spacing;
    Names found;
  } const cases[] = {
      {"HubPattern", 4, 1, 3, 120 * deg, 1, {"HubPattern"}},
      {"PostPattern", 1, 1, 6, 360 * deg, 2, {"PostPattern"}},
      // A face and a feature: both, two seeds.
      {"HolePattern", 3, 2, 4, 90 * deg, 1, {"HolePattern"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    ASSERT_TRUE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, c.picked).Get()));
    const F* d = m_list->findDialog;
    EXPECT_EQ(d->m_nKindIndex, c.kind);
    EXPECT_EQ(d->m_dSeedValue, c.seeds);
    EXPECT_EQ(d->m_dInstances, c.instances);
    EXPECT_NEAR(d->m_dAngle, c.angle, 1e-12);
    EXPECT_EQ(d->m_nOption1Index, c.spacing);
    EXPECT_EQ(d->m_nOption2Index, 1);
    EXPECT_EQ(d->m_nSeedState * 100 + d->m_nInstancesState * 10 + d->m_nAngleState, 333);
    EXPECT_EQ(Found(), c.found);
  }
  // No pattern: nothing changes.
  EXPECT_FALSE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, "BlindBoss1").Get()));
  EXPECT_EQ(m_list->findDialog->m_dInstances, 4);
  EXPECT_EQ(m_list->findDialog->m_nKindIndex, 3);
}

TEST_F(CircularListTest, AReplaceChangesAngleCountAndTheTwoFlagsAndTheRebuiltCopiesHaveOcctsVolume) {
  const double total = Volume();
  const double x = fr::kPatternAxisX, y = fr::kPatternAxisY;
  struct Case {
    const char* name;
    std::function<void(DialogScript&)> edit;
    double count, angle, spacing, geometry;
    double added;
  };
  const Case cases[] = {
      // 4.7 instances are 4, spread over the full turn; the skipped third stays skipped.
      {"PostPattern", [](DialogScript& s) { s.SetText(R::kInstancesEdit, "4.7"); }, 4, 2 * fr::kPi, 1, 0,
       TurnedCopies(Post(), x, y, 4, 90 * deg, {2}) - TurnedCopies(Post(), x, y, 6, 60 * deg, {2})},
      // The body as it stands repeated once more, 90 degrees apart.
      {"HubPattern",
       [](DialogScript& s) { s.SetText(R::kInstancesEdit, "4").SetText(R::kAngleEdit, "90"); }, 4, 90 * deg, 0, 0,
       TurnedCopies(Hub(), fr::kHubAxisX, fr::kHubAxisY, 4, 90 * deg, {}) -
           TurnedCopies(Hub(), fr::kHubAxisX, fr::kHubAxisY, 3, 120 * deg, {})},
      {"HolePattern", [](DialogScript& s) { s.SetText(R::kAngleEdit, "60").Check(R::kOption2Check); }, 4, 60 * deg, 0,
       1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double before = Volume();
    const std::vector<std::string> kept = Kept(c.name);
    DialogScript script(R::IDD);
    c.edit(script);
    Replace({c.name}, std::move(script));
    EXPECT_EQ(Parameter(c.name, "Count"), c.count);
    EXPECT_NEAR(Parameter(c.name, "Angle"), c.angle, 1e-9);
    EXPECT_EQ(Parameter(c.name, "EqualSpacing"), c.spacing);
    EXPECT_EQ(Parameter(c.name, "GeometryPattern"), c.geometry);
    EXPECT_EQ(Kept(c.name), kept);
    EXPECT_NEAR(Volume(), before + c.added, 1e-6 * total);
  }
  // The skipped instance read back: host index 2 is instance 3.
  modFeature* post = FoundNamed(m_list, "PostPattern");
  ASSERT_TRUE(post);
  const auto* reader = dynamic_cast<modCvCircularPattern*>(post->reader);
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->skipped.items.value.GetSize(), 1);
  EXPECT_EQ(reader->skipped.items.value[0], 3);

  // Several selected, angle and count left empty: neither they nor the equal spacing change; the
  // geometry-only flag is written to both.
  const double angles[2] = {Parameter("PostPattern", "Angle"), Parameter("HolePattern", "Angle")};
  Replace({"PostPattern", "HolePattern"},
          std::move(DialogScript(R::IDD)
                        .Do([](CDialog& d) {
                          EXPECT_TRUE(dialog_state::Text(d, R::kAngleEdit).empty());
                          EXPECT_TRUE(dialog_state::Text(d, R::kInstancesEdit).empty());
                        })
                        .Check(R::kOption2Check, 0)));
  EXPECT_NEAR(Parameter("PostPattern", "Angle"), angles[0], 1e-12);
  EXPECT_NEAR(Parameter("HolePattern", "Angle"), angles[1], 1e-12);
  EXPECT_EQ(Parameter("PostPattern", "EqualSpacing"), 1);
  EXPECT_EQ(Parameter("HolePattern", "EqualSpacing"), 0);
  EXPECT_EQ(Parameter("PostPattern", "Count"), 4);
  for (const char* name : {"PostPattern", "HolePattern"}) EXPECT_EQ(Parameter(name, "GeometryPattern"), 0) << name;
  ExpectBodiesValid();
}

}  // namespace circular_list_test
}  // namespace halvory::test
