// The curve-driven pattern list on the generated part whose studs are repeated along lines in
// one and two directions: the two find models (directions exchanged, or one direction looked
// for as the second), whether a replacement changes a pattern, the skipped instances kept at
// their places in the new grid, and replaces through the host whose rebuilt part has the volume
// of Open CASCADE's copies of the seed placed along the lines.
#include "featurefind/lists/qmCurveDrivenPatternList.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>

#include <functional>
#include <set>
#include <sstream>

#include "controls/CompareButton.h"
#include "framework/BstrArg.h"
#include "platform/host/IFeature.h"
#include "featurefind/lists/tests/ListFixture.h"

namespace halvory::test {
namespace curve_list_test {

using platform::DialogScript;
using L = qmCurveDrivenPatternList;
using D = cvUIFindCurveDrivenPattern;

// Position of the curve-driven list among the lists. SetUp hands it to List together with the type
// L, so the number and the type have to belong to the same list.
constexpr int kCurveSlot = 20;

// Looks up the generator's own description of a pattern by feature name, so expected places come
// from the data the part was made from and not from the list under test.
const fr::CurvePatternSample& Sample(const std::string& name) {
  return fr::CurvePatterns()[SampleIndex(fr::CurvePatterns(), name)];
}

// Gives null both for a null feature and for one whose reader is of another type, because the
// pointer form of dynamic_cast does not throw.
modCvCurveDrivenPattern* R(modFeature* f) { return f ? dynamic_cast<modCvCurveDrivenPattern*>(f->reader) : nullptr; }

// The places along a line from (x, y) to (x1, y1) at the plate's top: n of them `spacing` apart
// (equally spaced over the line when 0), measured on Open CASCADE's edge.
std::vector<gp_Pnt> Places(double x, double y, double x1, double y1, long n, double spacing) {
  const double z = fr::kHolePlateThickness;
  BRepAdaptor_Curve line(BRepBuilderAPI_MakeEdge(gp_Pnt(x, y, z), gp_Pnt(x1, y1, z)).Edge());
  const double length = GCPnts_AbscissaPoint::Length(line);
  // Equal spacing puts the last copy on the line's end: 4 places over a length of 0.06 are 0.02
  // apart. A single place gets step 0, which also avoids dividing by n - 1 = 0.
  if (spacing <= 0) spacing = n > 1 ? length / double(n - 1) : 0.0;
  std::vector<gp_Pnt> out;
  for (long k = 0; k < n; ++k) {
    // The distance is measured along the edge from its first parameter, so k = 0 gives the start
    // point, which is where the seed stands.
    GCPnts_AbscissaPoint at(line, spacing * double(k), line.FirstParameter());
    out.push_back(line.Value(at.Parameter()));
  }
  return out;
}

// Open CASCADE's volume of a slab under the pattern with the seed stud and its copies fused on:
// n1 places along the first line, n2 along the second, the host's skipped numbers left out.
double OcctPatternVolume(const fr::CurvePatternSample& c, long n1, long n2, const std::set<long>& skipped) {
  // The slab is the same for a given sample whatever the counts, so it cancels when two results
  // are subtracted and only the studs remain. n1 must be at least 1, since a pattern of one
  // direction takes the front of the first row as its only column.
  const double t = fr::kHolePlateThickness;
  TopoDS_Shape shape = BRepPrimAPI_MakeBox(gp_Pnt(c.x - 0.01, c.y - 0.01, 0), 0.13, 0.05, t).Shape();
  const std::vector<gp_Pnt> first = Places(c.x, c.y, c.x1, c.y1, n1, c.spacing);
  const std::vector<gp_Pnt> second =
      c.twoDirections ? Places(c.x, c.y, c.x2, c.y2, n2, c.spacing2) : std::vector<gp_Pnt>{first.front()};
  // The second direction runs fastest in the numbering, so the number of columns is needed to turn
  // a row and column into the host's number.
  const long columns = long(second.size());
  for (long i = 0; i < n1; ++i)
    for (long j = 0; j < columns; ++j) {
      // The host's numbers start at 0 and go row by row: with 2 columns, row 1 and column 1 is 1 *
      // 2 + 1 = 3. Number 0 is the seed, which is fused even if the set contains it.
      if (skipped.count(i * columns + j) && (i || j)) continue;
      // Both lines start at the seed, so adding their points counts its position twice;
      // subtracting c.x and c.y once puts the copy at the seed plus both offsets.
      const gp_Pnt at(first[size_t(i)].X() + second[size_t(j)].X() - c.x, first[size_t(i)].Y() + second[size_t(j)].Y() - c.y, t);
      // Fusing instead of adding up cylinder volumes counts material shared by overlapping copies
      // once, as in the rebuilt part.
      shape = BRepAlgoAPI_Fuse(shape, BRepPrimAPI_MakeCylinder(gp_Ax2(at, gp_Dir(0, 0, 1)), fr::kCurveStudRadius,
                                                               fr::kCurveStudHeight)
                                           .Shape())
                  .Shape();
    }
  return ShapeVolume(shape);
}

// Fixture for the tests on the hole plate. Some tests fill the find dialog and run a search,
// others write the find and replace models directly, and the last ones replace through the host
// and read the result back by parameter, text and volume.
class CurveListTest : public ListTest {
 protected:
  const char* SampleFile() const override { return "findreplace-holes.crvprt"; }
  void SetUp() override {
    // The base set-up goes first because the list is fetched from what it prepares.
    ListTest::SetUp();
    m_list = List<L>(kCurveSlot);
    ASSERT_TRUE(m_list);
  }
  void Find() { RunFind(m_list, true, true); }
  // The criteria dialog's counts (states: 0 not compared, 3 equal); spacings not compared.
  void Criteria(long count1, int state1, long count2, int state2, bool twoDirections) {
    D* d = m_list->findDialog;
    d->m_count1.SetValue(double(count1));
    d->m_count1.SetComparisonState(state1);
    d->m_count2.SetValue(double(count2));
    d->m_count2.SetComparisonState(state2);
    // State 0 takes the spacings out of the comparison, so values left in the same dialog by an
    // earlier step cannot narrow the search.
    d->m_spacing1.SetComparisonState(0);
    d->m_spacing2.SetComparisonState(0);
    d->m_nDirection2 = twoDirections ? 1 : 0;
  }
  // Reads whole numbers separated by white space up to the first thing that is not one; an empty
  // text gives an empty set. These are the 0-based numbers OcctPatternVolume expects, unlike the
  // 1-based ones in a reader's skipped list.
  std::set<long> HostSkipped(const std::string& name) {
    std::set<long> out;
    std::istringstream in(HostText(name, "SkippedInstances"));
    for (long n; in >> n;) out.insert(n);
    return out;
  }
  std::string HostText(const std::string& feature, const std::string& name) {
    com::ComPtr<IFeature> f = HostFeature(m_doc, feature.c_str());
    com::ComPtr<IFeatureData> data;
    if (f) f->GetDefinition(data.Put());
    // Stays null when the feature or its definition cannot be had. SysFreeString accepts null, so
    // one release at the end serves each path.
    BSTR text = nullptr;
    if (data) data->GetText(BstrArg(CString(name)), &text);
    std::string out = com::ToString(text);
    SysFreeString(text);
    return out;
  }
  L* m_list = nullptr;
};

TEST_F(CurveListTest, TheSecondModelExchangesTheDirectionsOrLooksForTheSecond) {
  // The two directions differ in count, spacing, comparison and spacing choice, so a field that is
  // not exchanged, or is exchanged with the wrong partner, shows up below.
  D* d = m_list->findDialog;
  d->m_count1.SetValue(3);
  d->m_count1.SetComparisonState(3);
  d->m_spacing1.SetValue(0.02);
  d->m_spacing1.SetComparisonState(1);
  // Choice 1 asks for a pattern that is not equally spaced and choice 2 for one that is, as the
  // equalSpacing values expected below show.
  d->m_nSpacing1Index = 1;
  d->m_count2.SetValue(2);
  d->m_count2.SetComparisonState(3);
  d->m_spacing2.SetValue(0.015);
  d->m_spacing2.SetComparisonState(2);
  d->m_nSpacing2Index = 2;
  const int less = CompareStateOperator(1), greater = CompareStateOperator(2);
  // With a second direction: model 1 has the directions exchanged.
  m_list->SetUpFindModels(true);
  // Both pointers are used again after the second SetUpFindModels, so the test relies on the
  // models being refilled in place and not replaced.
  const modCvCurveDrivenPattern *a = R(m_list->FindModel(0)), *b = R(m_list->FindModel(1));
  EXPECT_EQ(std::make_pair(a->count1.value, a->count1.op), std::make_pair(3L, int(modParamOpEqual)));
  EXPECT_EQ(std::make_pair(a->spacing1.value, a->spacing1.op), std::make_pair(0.02, less));
  EXPECT_EQ(std::make_pair(a->equalSpacing1.value, a->equalSpacing1.op), std::make_pair(false, int(modParamOpEqual)));
  EXPECT_EQ(a->twoDirections.op, modParamOpEqual);
  EXPECT_EQ(std::make_pair(b->count1.value, b->count2.value), std::make_pair(2L, 3L));
  EXPECT_EQ(std::make_pair(b->spacing1.value, b->spacing1.op), std::make_pair(0.015, greater));
  EXPECT_EQ(std::make_pair(b->spacing2.value, b->spacing2.op), std::make_pair(0.02, less));
  EXPECT_EQ(std::make_pair(b->equalSpacing1.value, b->equalSpacing2.value), std::make_pair(true, false));
  // Without: model 0 leaves the second direction uncompared, model 1 looks for the entered
  // direction as the second one of a pattern of two.
  m_list->SetUpFindModels(false);
  EXPECT_EQ(a->twoDirections.op, modParamOpNone);
  EXPECT_EQ(a->count1.value, 3);
  EXPECT_EQ(std::make_pair(b->twoDirections.value, b->twoDirections.op), std::make_pair(true, int(modParamOpEqual)));
  EXPECT_EQ(std::make_pair(b->count2.value, b->count2.op), std::make_pair(3L, int(modParamOpEqual)));
  EXPECT_EQ(std::make_pair(b->spacing2.value, b->spacing2.op), std::make_pair(0.02, less));
  EXPECT_EQ(std::make_pair(b->equalSpacing2.value, b->equalSpacing2.op), std::make_pair(false, int(modParamOpEqual)));
  // The first direction of model 1 must be emptied as well as uncompared; otherwise the exchanged
  // values of the call before, count 2 and spacing 0.015, would remain.
  EXPECT_EQ(std::make_pair(b->count1.value, b->count1.op), std::make_pair(-1L, int(modParamOpNone)));
  EXPECT_EQ(b->equalSpacing1.op, modParamOpNone);
  EXPECT_EQ(std::make_pair(b->spacing1.value, b->spacing1.op), std::make_pair(0.0, int(modParamOpNone)));
}

TEST_F(CurveListTest, PatternsAreFoundWhateverTheOrderOfTheirDirections) {
  // CurveGrid is 3 by 2, so "two by three" can match only through the exchanged model, and "two in
  // one direction" only through the model that looks at the second direction. In the last case
  // both its counts exceed 1, so both models fit, yet it is listed once.
  struct Case {
    const char* what;
    long count1;
    int state1;
    long count2;
    int state2;
    bool two;
    std::vector<std::string> found;
  } const cases[] = {
      {"three by two", 3, 3, 2, 3, true, {"CurveGrid"}},
      {"two by three: the directions the other way", 2, 3, 3, 3, true, {"CurveGrid"}},
      {"two by two", 2, 3, 2, 3, true, {}},
      {"four in one direction", 4, 3, 0, 0, false, {"CurveRow"}},
      {"three in one direction: also the grid's first", 3, 3, 0, 0, false, {"CurveEqual", "CurveGrid"}},
      {"two in one direction: the grid's second", 2, 3, 0, 0, false, {"CurveGrid"}},
      {"more than one instance", 1, 2, 0, 0, false, {"CurveRow", "CurveEqual", "CurveGrid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Criteria(c.count1, c.state1, c.count2, c.state2, c.two);
    Find();
    EXPECT_EQ(NamesOf(m_list->found), c.found);
    EXPECT_EQ(Rows(), c.found);
  }
  // A picked pattern's values find it.
  for (const char* name : {"CurveRow", "CurveEqual", "CurveGrid"}) {
    SCOPED_TRACE(name);
    // Resetting first keeps the values of the previous pattern from helping or hindering this one.
    // The dialog is then read from the list again, not through a pointer kept from before the
    // reset.
    m_list->ResetFindValues();
    ASSERT_TRUE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, name).Get()));
    EXPECT_EQ(m_list->findDialog->m_nDirection2, Sample(name).twoDirections ? 1 : 0);
    Find();
    EXPECT_EQ(NamesOf(m_list->found), std::vector<std::string>{name});
  }
  EXPECT_FALSE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, "CBoreBlind1").Get()));
  // The refused feature leaves model 0 without a first count to compare, although the search just
  // before was for the grid's values.
  EXPECT_EQ(R(m_list->FindModel(0))->count1.op, modParamOpNone);
}

TEST_F(CurveListTest, AReplacementThatChangesNothingIsNotWritten) {
  Find();
  modFeature* row = FoundNamed(m_list, "CurveRow");
  modFeature* grid = FoundNamed(m_list, "CurveGrid");
  ASSERT_TRUE(row && grid);
  modFeature* model = m_list->ReplaceModel(1);
  modCvCurveDrivenPattern* r = R(model);
  // The last two numbers are the expected answers for CurveRow and CurveGrid. A change to the
  // second count or to seedOnly matters to the grid alone, since the row has no second direction.
  struct Case {
    const char* what;
    std::function<void(modCvCurveDrivenPattern&, const modCvCurveDrivenPattern&)> set;
    int row, grid;
  } const cases[] = {
      {"nothing written", [](auto&, auto&) {}, 0, 0},
      {"the same first count", [](auto& m, auto& p) { m.count1 = modParam<long>(p.count1.value, modParamOpEqual); }, 0, 0},
      {"a first spacing 1e-12 longer",
       [](auto& m, auto& p) { m.spacing1 = modParam<double>(p.spacing1.value + 1e-12, modParamOpEqual); }, 1, 1},
      {"another second count", [](auto& m, auto& p) { m.count2 = modParam<long>(p.count2.value + 1, modParamOpEqual); }, 0, 1},
      {"the seed only", [](auto& m, auto&) { m.seedOnly = modParam<bool>(true, modParamOpEqual); }, 0, 1},
      {"the pattern flag", [](auto& m, auto& p) { m.valueA = modParam<bool>(!p.valueA.value, modParamOpEqual); }, 1, 1},
      {"another setting kept", [](auto& m, auto&) { m.longB = modParam<long>(1, modParamOpExcluded); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Excluded marks a setting as kept, so each case starts from a model that writes nothing and
    // then sets its own field. The model is cleared again before the grid, because values derived
    // from the row would otherwise be compared with it.
    L::ClearModel(r, modParamOpExcluded);
    r->twoDirections = modParam<bool>(true, modParamOpExcluded);
    c.set(*r, *R(row));
    EXPECT_EQ(m_list->NeedsReplace(row, model), c.row);
    L::ClearModel(r, modParamOpExcluded);
    r->twoDirections = modParam<bool>(true, modParamOpExcluded);
    c.set(*r, *R(grid));
    EXPECT_EQ(m_list->NeedsReplace(grid, model), c.grid);
  }
  // A run with a model that changes nothing writes no pattern and changes no row.
  const double start = Volume();
  Select(m_list, {"CurveRow"});
  // The dialog is confirmed without typing anything, so the run goes through the whole replace
  // path with nothing to write.
  m_script.ExpectDialog(DialogScript(cvUIModifyCurveDrivenPattern::IDD).Click(IDOK));
  ASSERT_TRUE(m_list->EditReplaceValues(1, m_list));
  m_list->ReplaceInSelected();
  ExpectScriptDone();
  ExpectChanged(0);
  EXPECT_EQ(Rows()[0], "CurveRow");
  EXPECT_NEAR(Volume(), start, 1e-12);
}

TEST_F(CurveListTest, SkippedInstancesKeepTheirPlacesInTheNewGrid) {
  // Numbers here start at 1. With 3 columns, 5 is (5 - 1) / 3 = row 1 and remainder 1 = column 1;
  // in 2 columns that place is 1 * 2 + 1 + 1 = 4. A place whose row or column lies outside the new
  // counts is dropped, and an own second count of 0 is treated as one column.
  struct Case {
    const char* what;
    std::vector<long> skipped;
    long ownCount1, ownCount2;
    long newCount1, newCount2;  // -1: kept
    std::vector<long> kept;
  } const cases[] = {
      {"row 1, column 1 of three columns into two", {5}, 3, 3, 2, 2, {4}},
      {"a first count of 1 drops it", {5}, 3, 3, 1, 2, {}},
      {"counts kept", {2, 5, 9}, 3, 3, -1, -1, {2, 5, 9}},
      {"beyond the new columns", {3, 4}, 2, 3, -1, 2, {3}},
      // One column (no second count): the instances within the new first count stay.
      {"no second count", {2, 3, 6}, 6, 0, 4, -1, {2, 3}},
      {"one column", {2, 4}, 4, 1, 3, -1, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two of the list's models serve as plain containers for the old pattern and the replacement,
    // so the renumbering is tested without the host.
    modCvCurveDrivenPattern* pattern = R(m_list->FindModel(1));
    modCvCurveDrivenPattern* r = R(m_list->ReplaceModel(0));
    L::ClearModel(r, modParamOpExcluded);
    QMFpArray<long> numbers;
    for (long n : c.skipped) numbers.Add(n);
    pattern->skipped.items = modParam<QMFpArray<long>>(numbers, modParamOpEqual);
    pattern->count1.value = c.ownCount1;
    pattern->count2.value = c.ownCount2;
    if (c.newCount1 >= 0) r->count1 = modParam<long>(c.newCount1, modParamOpEqual);
    if (c.newCount2 >= 0) r->count2 = modParam<long>(c.newCount2, modParamOpEqual);
    L::RemapSkippedInstances(r, pattern);
    std::vector<long> kept;
    for (long n : r->skipped.items.value) kept.push_back(n);
    EXPECT_EQ(kept, c.kept);
    // The list is marked as written even when it comes out empty or unchanged; an empty list left
    // as kept would not clear the old skipped numbers.
    EXPECT_EQ(r->skipped.items.op, modParamOpEqual);
  }
}

TEST_F(CurveListTest, ReplacedPatternsHaveTheVolumeOfTheSeedsCopiesAlongTheirLines) {
  // The cases build on each other in one document: the grid goes from 3 by 2 to 2 by 2 and then to
  // 2 by 1, so the third case expects the first count left by the second. Their order matters.
  struct Case {
    const char* name;
    const char *count1, *count2;  // typed; null: left empty (kept)
    long newCount1, newCount2;
  } const cases[] = {
      {"CurveRow", "5", nullptr, 5, 1},
      {"CurveGrid", "2", nullptr, 2, 2},
      {"CurveGrid", nullptr, "1", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + (c.count1 ? c.count1 : "-") + " " + (c.count2 ? c.count2 : "-"));
    const fr::CurvePatternSample& s = Sample(c.name);
    const long own1 = long(Parameter(c.name, "Count")), own2 = s.twoDirections ? long(Parameter(c.name, "Count2")) : 1;
    // The old volume needs the counts and skipped numbers from before the replace, so all of them
    // are read here. The skipped numbers are read again afterwards because a new grid renumbers
    // them.
    const double start = Volume(), before = OcctPatternVolume(s, own1, own2, HostSkipped(c.name));
    DialogScript script(cvUIModifyCurveDrivenPattern::IDD);
    if (c.count1) script.SetText(621, c.count1);
    if (c.count2) script.SetText(1002, c.count2);
    ReplaceSelected(m_list, {c.name}, std::move(script));
    EXPECT_EQ(long(Parameter(c.name, "Count")), c.newCount1);
    if (s.twoDirections) {
      EXPECT_EQ(long(Parameter(c.name, "Count2")), c.newCount2);
    }
    const double after = OcctPatternVolume(s, c.newCount1, c.newCount2, HostSkipped(c.name));
    // Makes sure the case really alters the shape; with equal volumes the next check would also
    // pass for a replace that did nothing.
    EXPECT_GT(std::abs(after - before), 1e-9);
    // The part holds other features too, so only the change is compared: the measured start volume
    // plus the difference between the two Open CASCADE models, in which the slab cancels.
    EXPECT_NEAR(Volume(), start + after - before, 1e-6 * start);
    ExpectChanged(1);
  }
  ExpectBodiesValid();
}

}  // namespace curve_list_test
}  // namespace halvory::test
