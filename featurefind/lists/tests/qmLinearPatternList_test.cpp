// The linear pattern list on the generated sample of patterns and on a small grid part: the
// search's layouts as a table of criteria, a pattern both layouts find listed once, the
// similar-volume search by its reference, criteria taken from a picked pattern, the exact type
// name, when a replace is needed, the skipped instances renumbered, and replaces rebuilt by the
// host against the plate and studs Open CASCADE makes.
#include <climits>
#include <memory>

#include "controls/MyTreeCtrl.h"
#include "featurefind/dialogs/CLinPatternDlg.h"
#include "featurefind/lists/qmLinearPatternList.h"
#include "featurefind/lists/tests/PatternListFixture.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modCvLinearPattern.h"
#include "featuremodel/modFeatureKinds.h"
#include "featuremodel/qmsrvServices.h"
#include "platform/host/IFeature.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace linear_pattern_list_test {

namespace requestlog = platform::requestlog;
using platform::DialogScript;
using NameList = std::vector<std::string>;

constexpr double kPi = 3.14159265358979323846;

// The texts of the result tree's rows, in order.
NameList RowTexts(MyTreeCtrl* tree) {
  NameList out;
  // Follows only the root's direct children, sibling by sibling, so a row nested deeper would not
  // appear in the result.
  for (HTREEITEM item = tree->GetChildItem(tree->GetRootItem()); item; item = tree->GetNextSiblingItem(item))
    out.push_back(tree->GetItemText(item).str());
  return out;
}

// The list's type test, open to the tests.
class TypeProbe : public qmLinearPatternList {
 public:
  using qmLinearPatternList::IsListType;
};

// Criteria as a user leaves them in the find dialog; states 1 less than, 2 greater than, 3 equal.
struct Criteria {
  int two = 0;
  // The defaults ask for more than 0 on each number, which real spacings, counts and seed numbers
  // meet. A default Criteria therefore filters nothing by number, and a test has to name only the
  // values it cares about.
  double spacing1 = 0, spacing2 = 0, count1 = 0, count2 = 0, seed = 0;
  int spacing1State = 2, spacing2State = 2, count1State = 2, count2State = 2, seedState = 2;
  // Index 0 leaves the choice open. For flag and option, 1 asks for off and 2 for on; kind is one
  // higher than the value the find model stores, so kind 4 becomes 3 there.
  int flag = 0, option = 0, kind = 0;
};

// Overwrites each of these dialog members, also with defaults, so nothing from an earlier set of
// criteria remains. No dialog is shown; the values are put where a user's input would end up.
void Apply(CFindLinPatternDlg& d, const Criteria& c) {
  d.m_nTwoDirections = c.two;
  d.m_dSpacing1 = c.spacing1;
  d.m_dSpacing2 = c.spacing2;
  d.m_dCount1 = c.count1;
  d.m_dCount2 = c.count2;
  d.m_dSeedValue = c.seed;
  d.m_nSpacing1State = c.spacing1State;
  d.m_nSpacing2State = c.spacing2State;
  d.m_nCount1State = c.count1State;
  d.m_nCount2State = c.count2State;
  d.m_nSeedState = c.seedState;
  d.m_nFlagIndex = c.flag;
  d.m_nOptionIndex = c.option;
  d.m_nKindIndex = c.kind;
}

class LinearSampleTest : public PatternListTest {
 protected:
  void SetUp() override {
    PatternListTest::SetUp();
    // A failed assertion here ends SetUp before the list is made. GoogleTest then skips the test
    // body but still runs TearDown, which is why TearDown tests m_list for null.
    ASSERT_TRUE(Open(pattern_parts::PatternSample, "patterns.crvprt"));
    m_list = std::make_unique<qmLinearPatternList>();
  }
  void TearDown() override {
    // The found patterns and then the list are released first, while the base fixture with its
    // open document is still in place.
    if (m_list) m_list->DeleteFound();
    m_list.reset();
    PatternListTest::TearDown();
  }
  // Runs one search from a clean state and returns the names in the order found. Callers compare
  // whole vectors, so both the set of patterns and the order in which the layouts deliver them are
  // checked.
  NameList Find(const Criteria& c, bool suppressed = true, bool unsuppressed = true) {
    m_list->DeleteFound();
    // The reset has to come before Apply; the other way round it would wipe the criteria just set.
    m_list->ResetFindValues();
    Apply(*m_list->GetFindDialog(), c);
    m_list->FindAll(suppressed, unsuppressed);
    return Names(m_list->found);
  }
  std::unique_ptr<qmLinearPatternList> m_list;
};

// Lengths are in metres. With the switch on and spacings 0.01 and 0.02, layout A matches Grid3x2
// (10 mm, then 20 mm) and layout B, with the directions exchanged, matches Grid2x4 (20 mm, then 10
// mm). Exchanging the two values turns the order round. With the switch off, a limit of 15 mm puts
// Grid2x4 last, because only its second direction, at 10 mm, meets it. BodyRow, spaced 450 mm,
// stays out.
TEST_F(LinearSampleTest, TheSearchLaysTheCriteriaOnTheDirectionsAsItsSwitchSays) {
  const NameList every = {"Grid3x2", "Grid2x4", "Row4", "FaceRow", "ColumnOff", "BodyRow"};
  struct Case {
    const char* what;
    // Fields a row does not name keep the defaults of Criteria, so each row narrows the search
    // only by what it spells out.
    Criteria criteria;
    bool suppressed, unsuppressed;
    NameList found;
  } const cases[] = {
      {"a new list's defaults admit every pattern but the refused one", {}, true, true, every},
      {"unsuppressed only", {}, false, true, {"Grid3x2", "Grid2x4", "Row4", "FaceRow", "BodyRow"}},
      {"suppressed only", {}, true, false, {"ColumnOff"}},
      // Switch off: layout C (the 4 x 1) first, then layout D (the 2 x 4 along direction 2).
      {"switch off, count 1 = 4", {.count1 = 4, .count1State = 3}, true, true, {"Row4", "Grid2x4"}},
      // Switch on: layout A finds 10 and 20, layout B 20 and 10; no one-direction pattern.
      {"switch on, spacings 10 and 20",
       {.two = 1, .spacing1 = 0.01, .spacing2 = 0.02, .spacing1State = 3, .spacing2State = 3},
       true,
       true,
       {"Grid3x2", "Grid2x4"}},
      {"switch on, spacings 20 and 10",
       {.two = 1, .spacing1 = 0.02, .spacing2 = 0.01, .spacing1State = 3, .spacing2State = 3},
       true,
       true,
       {"Grid2x4", "Grid3x2"}},
      // Both layouts find each two-direction pattern: each is listed once.
      {"switch on, defaults", {.two = 1}, true, true, {"Grid3x2", "Grid2x4"}},
      {"a spacing below 15 mm on either direction",
       {.spacing1 = 0.015, .spacing1State = 1},
       true,
       true,
       {"Grid3x2", "Row4", "FaceRow", "ColumnOff", "Grid2x4"}},
      {"kind 1, features", {.kind = 1}, true, true, {"Grid3x2", "Grid2x4", "Row4", "ColumnOff"}},
      {"kind 3, features and faces", {.kind = 3}, true, true, {"FaceRow"}},
      {"kind 4, bodies", {.kind = 4}, true, true, {"BodyRow"}},
      {"two seed items", {.seed = 2, .seedState = 3}, true, true, {"FaceRow"}},
      // A pattern of bodies is never judged on its flag.
      {"flag on", {.flag = 2}, true, true, {"Row4", "BodyRow"}},
      {"flag off", {.flag = 1}, true, true, {"Grid3x2", "Grid2x4", "FaceRow", "ColumnOff", "BodyRow"}},
      {"switch on, seed-only option on", {.two = 1, .option = 2}, true, true, {}},
      {"neither switch", {}, false, false, {}},
  };
  for (const Case& c : cases) {
    // The cases share one expectation line, so the trace is what tells a failing row from the
    // others.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Find(c.criteria, c.suppressed, c.unsuppressed), c.found);
  }
}

TEST_F(LinearSampleTest, APatternBothLayoutsFindHasOneRowAndTheRunCountsOnce) {
  CMyPropertySheet* sheet = OpenSheet(0);
  // The window is created before the search runs. The test never fills the tree or the status line
  // itself; FindAll has to do both.
  ASSERT_TRUE(sheet->CreateWindowFor(nullptr));
  m_list->GetFindDialog()->m_nTwoDirections = 1;
  m_list->FindAll(true, true);
  ASSERT_EQ(Names(m_list->found), (NameList{"Grid3x2", "Grid2x4"}));
  MyTreeCtrl* tree = sheet->GetResultTree();
  EXPECT_EQ(RowTexts(tree), Names(m_list->found));
  // A row's item data is its index in the found list: 0 for Grid3x2, 1 for Grid2x4. A pattern
  // listed twice would break this match.
  for (int k = 0; k < 2; ++k) EXPECT_EQ(tree->GetItemDataAt(k), k);
  // The count in the status text is 2, although two layouts matching two patterns each make four
  // matches. A pattern counts once, however many layouts find it.
  EXPECT_EQ(sheet->GetStatusLineText().str(), qmsrvFormatText(CString(RavintaString(2842)), {2L}).str());
}

TEST_F(LinearSampleTest, TheSimilarSearchFollowsItsReferencesDirectionsAndVolume) {
  // Row4 and Grid3x2 each add three studs.
  double row4 = 0.0;
  ASSERT_TRUE(qmFeatureList::MeasureFeatureVolume("Row4", row4));
  // The count of 4 includes the seed stud, which belongs to another feature, so the pattern itself
  // adds three cylinders of pi * r * r * h. The tolerance of 1e-12 cubic metres is a thousandth of
  // a cubic millimetre.
  EXPECT_NEAR(row4, 3 * kPi * kStudRadius * kStudRadius * kStudHeight, 1e-12);
  struct Case {
    const char* reference;
    // As the table shows, mode 0 lets every volume through and mode 1 at 0 percent keeps only
    // patterns of the given volume. Mode 2 at 0 percent keeps none, not even the reference itself.
    int mode;
    double percent;
    NameList found;
  } const cases[] = {
      // One direction: layouts C and D over every pattern, then the volume.
      {"Row4", 1, 0.0, {"Grid3x2", "Row4"}},
      {"Row4", 0, 0.0, {"Grid3x2", "Grid2x4", "Row4", "FaceRow", "ColumnOff", "BodyRow"}},
      {"Row4", 2, 0.0, {}},
      // Two directions: layouts A and B, so no one-direction pattern.
      {"Grid3x2", 0, 0.0, {"Grid3x2", "Grid2x4"}},
      // Not a linear pattern: no pass.
      {"Plate", 0, 0.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reference) + " mode " + std::to_string(c.mode));
    m_list->DeleteFound();
    // The status is global, so it is cleared for each case; otherwise the finished phase of the
    // case before would satisfy the check below.
    RvnStatus() = RvnStatusState();
    // The volume to compare with is an argument of its own: Row4's volume is passed in each case,
    // whichever feature is the reference. The reference decides which layouts run.
    m_list->FindBySimilarVolume(true, true, c.mode, HostFeature(m_doc, c.reference).Get(), c.percent, row4);
    EXPECT_EQ(Names(m_list->found), c.found);
    // The run has to end as finished even when nothing is found, as for Plate, which starts no
    // pass.
    EXPECT_EQ(RvnStatus().phase, kRvnPhaseFinished);
  }
}

TEST_F(LinearSampleTest, APickedPatternBecomesTheCriteriaAndFindsItself) {
  struct Case {
    const char* picked;
    bool taken;
    int two;
    double spacing1, count1, spacing2, count2, seed;
    int flag, option, kind;
    NameList found;
  } const cases[] = {
      {"Grid2x4", true, 1, 0.02, 2, 0.01, 4, 1, 1, 1, 1, {"Grid2x4"}},
      // One direction: the second direction's criteria stay as they were (the defaults).
      {"Row4", true, 0, 0.01, 4, 0, 0, 1, 2, 0, 1, {"Row4"}},
      {"FaceRow", true, 0, 0.012, 2, 0, 0, 2, 1, 0, 3, {"FaceRow"}},
      {"BodyRow", true, 0, 0.45, 2, 0, 0, 1, 1, 0, 4, {"BodyRow"}},
      {"StudA", false, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    // Back to the defaults before each pick, because a one-direction pattern leaves the second
    // direction's criteria alone and values of Grid2x4 would otherwise show up in the checks for
    // Row4.
    m_list->ResetFindValues();
    ASSERT_EQ(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, c.picked).Get()), c.taken);
    // StudA is no linear pattern and is refused, so the zeros in its row are never compared.
    if (!c.taken) continue;
    const CFindLinPatternDlg& d = *m_list->GetFindDialog();
    EXPECT_EQ(d.m_nTwoDirections, c.two);
    EXPECT_NEAR(d.m_dSpacing1, c.spacing1, 1e-12);
    EXPECT_EQ(d.m_dCount1, c.count1);
    EXPECT_NEAR(d.m_dSpacing2, c.spacing2, 1e-12);
    EXPECT_EQ(d.m_dCount2, c.count2);
    EXPECT_EQ(d.m_dSeedValue, c.seed);
    EXPECT_EQ(d.m_nFlagIndex, c.flag);
    EXPECT_EQ(d.m_nOptionIndex, c.option);
    EXPECT_EQ(d.m_nKindIndex, c.kind);
    EXPECT_EQ(d.m_nSpacing1State, 3);
    EXPECT_EQ(d.m_nCount1State, 3);
    EXPECT_EQ(d.m_nSeedState, 3);
    // Only a two-direction pattern sets this state to 3 (equal); for the others it is still the
    // default 2 (greater than).
    EXPECT_EQ(d.m_nSpacing2State, c.two ? 3 : 2);
    // The find model holds layout A of those criteria: equal spacings and counts.
    modCvLinearPattern* f = m_list->FindReader();
    EXPECT_EQ(f->spacing1.op, modParamOpEqual);
    // The dialog's first entry leaves the kind open, so the model's value is one lower: FaceRow's
    // entry 3 is stored as 2.
    EXPECT_EQ(f->seeds.kind.value, c.kind - 1);
    m_list->DeleteFound();
    m_list->FindAll(true, true);
    // Row4 is found alone although Grid2x4 also has four instances at 10 mm, along its second
    // direction. The flag keeps them apart: it is on for Row4 and off for Grid2x4, and picking
    // takes it over as a criterion.
    EXPECT_EQ(Names(m_list->found), c.found);
  }
}

TEST(LinearPatternListType, OnlyTheExactTypeNameCounts) {
  TypeProbe probe;
  EXPECT_TRUE(probe.IsListType("LPattern"));
  // Near misses that a looser test would let through: other case, a trailing space, the name as
  // the end of a longer one, another pattern type and the empty string.
  for (const char* other : {"lpattern", "LPATTERN", "Lpattern", "LPattern ", "CirPattern", "DerivedLPattern", ""})
    EXPECT_FALSE(probe.IsListType(other)) << other;
}

TEST_F(LinearSampleTest, TheFindDialogsOkWritesLayoutAAndCancelChangesNothing) {
  CFindLinPatternDlg& d = *m_list->GetFindDialog();
  modCvLinearPattern* f = m_list->FindReader();
  // The answer is scripted before the call that opens the dialog, as EditFindValues returns only
  // once the dialog has closed.
  m_script.ExpectDialog(DialogScript(CFindLinPatternDlg::IDD).Click(IDCANCEL));
  EXPECT_FALSE(m_list->EditFindValues());
  EXPECT_EQ(f->count1.op, modParamOpNone);
  // Values go into the dialog's members before it opens; OK with no further input must carry them
  // into the find model. Spacing states are not named here and stay at 2.
  Apply(d, {.two = 1, .spacing1 = 0.01, .spacing2 = 0.02, .count1 = 3, .count2 = 2, .count1State = 1, .count2State = 3,
            .flag = 2, .option = 1, .kind = 1});
  m_script.ExpectDialog(DialogScript(CFindLinPatternDlg::IDD).Click(IDOK));
  ASSERT_TRUE(m_list->EditFindValues());
  EXPECT_TRUE(m_script.Problems().empty());
  // Less than 3 along direction 1: a feature's count below the criterion (code 2).
  EXPECT_EQ(f->count1.value, 3);
  EXPECT_EQ(f->count1.op, 2);
  EXPECT_EQ(f->count2.op, 3);
  EXPECT_NEAR(f->spacing2.value, 0.02, 1e-12);
  // Codes 1 and 2 change places between dialog and model: the dialog's 2 (greater than) is stored
  // as 1, and its 1 (less than) as 2. Equal is 3 on both sides.
  EXPECT_EQ(f->spacing2.op, 1);
  EXPECT_TRUE(f->geometryPattern.value);
  EXPECT_EQ(f->geometryPattern.op, 3);
  EXPECT_FALSE(f->seedOnly.value);
  EXPECT_EQ(f->seedOnly.op, 3);
  EXPECT_EQ(f->seeds.kind.value, 0);
  EXPECT_EQ(f->seeds.kind.op, 3);
  // The second direction's switch is the search's to set.
  EXPECT_EQ(f->twoDirections.op, modParamOpNone);
}

// ---- Replace -----------------------------------------------------------------------------------

TEST(LinearSkippedInstances, KeepTheirRowAndColumnUnderTheNewCounts) {
  // 2147483648, one above the largest int, so long has to be wider than int here.
  const long big = long(INT_MAX) + 1;
  struct Case {
    const char* what;
    std::vector<long> numbers;
    // The old count along direction 2, then the new counts along directions 1 and 2. The old
    // number of rows is not needed, since a number and the old columns already give its row.
    long long columns, rows, newColumns;
    std::vector<long> kept;
  } const cases[] = {
      {"3 x 2 to 2 x 2: number 6 lies in row 2", {4, 6}, 2, 2, 2, {4}},
      {"3 x 2 to 3 x 3", {4, 6}, 2, 3, 3, {5, 8}},
      {"the same counts keep the numbers", {4, 6}, 2, 3, 2, {4, 6}},
      {"one direction: the rows are the instances", {2, 3}, 1, 2, 1, {2}},
      {"columns of 0 keep nothing", {4, 6}, 0, 3, 2, {}},
      {"columns below 0 keep nothing", {4, 6}, -2, 3, 2, {}},
      {"new counts of 0 keep nothing", {1, 2}, 1, 0, 1, {}},
      {"numbers below 1 are dropped", {0, -3, 2}, 2, 3, 2, {2}},
      {"past the host's range: dropped", {2, 1}, 1, 10, big, {1}},
      {"the host's largest number stays", {big}, big, 1, big, {big}},
      {"no overflow on the largest counts", {2}, 1, LLONG_MAX, LLONG_MAX, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QMFpArray<long> numbers;
    for (long n : c.numbers) numbers.Add(n);
    // Numbers start at 1 and run row by row. With 2 columns, number 6 is row 2, column 1, counted
    // from 0; with 3 columns it becomes 2 * 3 + 1 + 1 = 8. In the same way 4 becomes 5. For the
    // range case, number 2 in one column is row 1, column 0, and would become big + 1, so it is
    // dropped. With LLONG_MAX columns that same sum would not even fit a long long.
    const QMFpArray<long> kept = qmReindexSkippedInstances(numbers, c.columns, c.rows, c.newColumns);
    EXPECT_EQ(std::vector<long>(kept.begin(), kept.end()), c.kept);
  }
}

class LinearReplaceTest : public PatternListTest {
 protected:
  void SetUp() override {
    PatternListTest::SetUp();
    ASSERT_TRUE(Open(pattern_parts::GridPart, "grid.crvprt"));
    m_list = std::make_unique<qmLinearPatternList>();
    m_list->FindAll(true, true);
    // The tests below address the patterns by these positions: 0 is Grid with two directions, 1 is
    // Row with one, 2 is the suppressed RowOff.
    ASSERT_EQ(Names(m_list->found), (NameList{"Grid", "Row", "RowOff"}));
  }
  void TearDown() override {
    if (m_list) {
      // The selection points at entries of the found list, so it is emptied before those entries
      // are deleted.
      m_list->ResetSelected();
      m_list->DeleteFound();
    }
    m_list.reset();
    PatternListTest::TearDown();
  }
  // The values the list itself holds, as opposed to Fresh, which asks the host again. Tests check
  // both to see that the list and the part agree after a replace.
  modCvLinearPattern* Reader(int k) { return dynamic_cast<modCvLinearPattern*>(m_list->found[k]->reader); }
  // The pattern as the host has it now.
  std::unique_ptr<modFeature> Fresh(const char* name) {
    com::ComPtr<IFeature> f = HostFeature(m_doc, name);
    auto* model = new modLinearPattern(f.Get(), m_doc->AsModelDoc());
    model->reader = new modCvLinearPattern(model);
    // The model is built from a raw pointer, so the fixture keeps a reference to the feature that
    // outlasts this function.
    m_held.push_back(f);
    return std::unique_ptr<modFeature>(model);
  }
  // Sets the replace model's value with code 3 (written).
  modCvLinearPattern* Replace() { return m_list->ReplaceReader(); }
  static std::vector<long> Skipped(modCvLinearPattern* r) {
    return std::vector<long>(r->skipped.items.value.begin(), r->skipped.items.value.end());
  }
  // The studs a grid at (10, 10) mm makes, spacings and counts given, numbers left out.
  static std::vector<std::array<double, 2>> GridStuds(int rows, double spacing1, int columns, double spacing2,
                                                      std::vector<long> skipped) {
    // Uses the host's numbering, from 1 and row by row, with rows along the first coordinate. For
    // 3 x 2 at 10 and 20 mm without 4 and 6, the studs at (20, 30) and (30, 30) mm are left out
    // and four remain.
    std::vector<std::array<double, 2>> out;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        if (std::find(skipped.begin(), skipped.end(), long(r * columns + c + 1)) == skipped.end())
          out.push_back({0.01 + r * spacing1, 0.01 + c * spacing2});
    return out;
  }
  static std::vector<std::array<double, 2>> RowStuds(int count) {
    std::vector<std::array<double, 2>> out;
    // The seed at 60 mm is included: a count of 3 gives studs at 60, 70 and 80 mm.
    for (int k = 0; k < count; ++k) out.push_back({0.06 + 0.01 * k, 0.01});
    return out;
  }
  // The part's body against the plate and every stud fused by Open CASCADE (the seed of the
  // suppressed row too).
  void ExpectBody(std::vector<std::array<double, 2>> studs) {
    // The list is a copy, so the added stud does not reach the caller. The suppressed row makes no
    // instances, which leaves only its seed at (60, 50) mm.
    studs.push_back({0.06, 0.05});
    const BodyFacts facts = FactsOf(m_part);
    EXPECT_TRUE(facts.valid);
    EXPECT_EQ(facts.bodies, 1);
    EXPECT_EQ(facts.studs, Millimetres(studs));
    const double expected = OcctStudPlateVolume(0.1, 0.08, studs);
    // The tolerance is relative, one part in ten million, for the body's own volume and for the
    // document's alike.
    EXPECT_NEAR(facts.volume, expected, expected * 1e-7);
    EXPECT_NEAR(VolumeOf(m_doc), expected, expected * 1e-7);
  }
  std::unique_ptr<qmLinearPatternList> m_list;
};

TEST_F(LinearReplaceTest, AReplaceIsNeededOnlyForAValueItWritesThatDiffers) {
  struct Case {
    const char* what;
    std::function<void(modCvLinearPattern&)> set;
    // Expected results of NeedsReplace for Grid (3 x 2 at 10 and 20 mm) and for Row (3 at 10 mm):
    // 1 when a write is needed, 0 when not.
    int grid, row;
  } const cases[] = {
      {"nothing written", [](modCvLinearPattern&) {}, 0, 0},
      {"spacing 1 as it is", [](modCvLinearPattern& m) { m.spacing1 = modParam<double>(0.01, 3); }, 0, 0},
      {"spacing 1 new", [](modCvLinearPattern& m) { m.spacing1 = modParam<double>(0.015, 3); }, 1, 1},
      {"count 1 as the grid has it", [](modCvLinearPattern& m) { m.count1 = modParam<long>(3, 3); }, 0, 0},
      {"count 1 new", [](modCvLinearPattern& m) { m.count1 = modParam<long>(4, 3); }, 1, 1},
      {"the flag on", [](modCvLinearPattern& m) { m.geometryPattern = modParam<bool>(true, 3); }, 1, 1},
      {"the flag off, as it is", [](modCvLinearPattern& m) { m.geometryPattern = modParam<bool>(false, 3); }, 0, 0},
      // Direction 2 counts only on patterns that have it.
      {"spacing 2 new", [](modCvLinearPattern& m) { m.spacing2 = modParam<double>(0.03, 3); }, 1, 0},
      {"count 2 as the grid has it", [](modCvLinearPattern& m) { m.count2 = modParam<long>(2, 3); }, 0, 0},
      {"count 2 new", [](modCvLinearPattern& m) { m.count2 = modParam<long>(3, 3); }, 1, 0},
      {"the option on", [](modCvLinearPattern& m) { m.seedOnly = modParam<bool>(true, 3); }, 1, 0},
      {"a new value left unwritten", [](modCvLinearPattern& m) { m.spacing1 = modParam<double>(0.02, 7); }, 0, 0},
      // Reversals, the second flag and the skipped instances are not looked at.
      {"reversed", [](modCvLinearPattern& m) { m.reverse1 = modParam<bool>(true, 3); }, 0, 0},
      {"second flag", [](modCvLinearPattern& m) { m.varySketch = modParam<bool>(true, 3); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new list for each case, so that a value written by one case cannot make the next one need
    // a replace.
    qmLinearPatternList fresh;
    c.set(*fresh.ReplaceReader());
    EXPECT_EQ(fresh.NeedsReplace(m_list->found[0], fresh.replaceModel), c.grid);
    EXPECT_EQ(fresh.NeedsReplace(m_list->found[1], fresh.replaceModel), c.row);
  }
}

TEST_F(LinearReplaceTest, ANewCountKeepsTheSkippedInstancesThatStillFitAndTheHostRebuildsTheStuds) {
  // Checks the body before anything is replaced, so that a difference found later comes from the
  // replace.
  ExpectBody([] {
    auto studs = GridStuds(3, 0.01, 2, 0.02, {4, 6});
    for (auto s : RowStuds(3)) studs.push_back(s);
    return studs;
  }());
  // Count 1 = 2 on every found pattern: the 3 x 2 keeps number 4, drops 6 (row 2); the row of
  // 3 becomes 2; the suppressed one is left alone.
  Replace()->count1 = modParam<long>(2, 3);
  RvnStatus() = RvnStatusState();
  m_list->ReplaceInFound();
  EXPECT_EQ(Reader(0)->count1.value, 2);
  EXPECT_EQ(Skipped(Reader(0)), (std::vector<long>{4}));
  auto grid = Fresh("Grid");
  EXPECT_EQ(dynamic_cast<modCvLinearPattern*>(grid->reader)->count1.value, 2);
  EXPECT_EQ(Skipped(dynamic_cast<modCvLinearPattern*>(grid->reader)), (std::vector<long>{4}));
  EXPECT_EQ(dynamic_cast<modCvLinearPattern*>(Fresh("RowOff")->reader)->count1.value, 2);  // had 2
  // Grid and Row count as processed; the suppressed RowOff does not.
  EXPECT_EQ(RvnStatus().processed, 2);
  // The 2 x 2 grid without number 4 has studs at (10, 10), (10, 30) and (20, 10) mm, and the row
  // has them at 60 and 70 mm.
  ExpectBody([] {
    auto studs = GridStuds(2, 0.01, 2, 0.02, {4});
    for (auto s : RowStuds(2)) studs.push_back(s);
    return studs;
  }());
}

TEST_F(LinearReplaceTest, ASpacingAloneMovesTheStudsAndKeepsTheNumbers) {
  Replace()->spacing1 = modParam<double>(0.015, 3);
  m_list->ReplaceInFound();
  // Skipped numbers depend on the counts alone, so a new spacing leaves 4 and 6 as they are. The
  // grid's rows move to 10, 25 and 40 mm.
  EXPECT_EQ(Skipped(Reader(0)), (std::vector<long>{4, 6}));
  EXPECT_NEAR(Reader(1)->spacing1.value, 0.015, 1e-12);
  ExpectBody([] {
    auto studs = GridStuds(3, 0.015, 2, 0.02, {4, 6});
    for (int k = 0; k < 3; ++k) studs.push_back({0.06 + 0.015 * k, 0.01});
    return studs;
  }());
}

TEST_F(LinearReplaceTest, ASecondCountAloneLeavesOneDirectionPatternsUnwritten) {
  Replace()->count2 = modParam<long>(3, 3);
  RvnStatus() = RvnStatusState();
  // The log opens just before the replace, so requests made by the fixture's set-up and search are
  // not counted.
  requestlog::Scope log;
  m_list->ReplaceInFound();
  // Only the grid was written: it renumbers 4 and 6 into rows of three.
  int writes = 0;
  for (const std::string& name : requestlog::Names()) writes += name == "IFeature::ModifyDefinition";
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(Reader(0)->count2.value, 3);
  EXPECT_EQ(Skipped(Reader(0)), (std::vector<long>{5, 8}));
  EXPECT_EQ(RvnStatus().processed, 1);
  ExpectBody([] {
    auto studs = GridStuds(3, 0.01, 3, 0.02, {5, 8});
    for (auto s : RowStuds(3)) studs.push_back(s);
    return studs;
  }());
}

TEST_F(LinearReplaceTest, ARefusedWriteShowsItsMessageOnceAndTheOldValuesStay) {
  const double before = VolumeOf(m_doc);
  // Message boxes are compared with the number shown so far, so any earlier ones do not matter.
  const size_t boxes = m_script.MessageBoxTexts().size();
  Replace()->count1 = modParam<long>(4, 3);
  // The host refuses the first pattern's write; the row after it is written.
  requestlog::InjectFailure("IFeature::ModifyDefinition", E_FAIL, 1);
  m_list->ReplaceInFound();
  const auto texts = m_script.MessageBoxTexts();
  ASSERT_EQ(texts.size(), boxes + 2);  // the summary of the suppressed one, then 2703
  EXPECT_EQ(texts.back(), RavintaString(2703));
  EXPECT_EQ(Reader(0)->count1.value, 3);
  EXPECT_EQ(Skipped(Reader(0)), (std::vector<long>{4, 6}));
  EXPECT_EQ(dynamic_cast<modCvLinearPattern*>(Fresh("Grid")->reader)->count1.value, 3);
  EXPECT_EQ(Reader(1)->count1.value, 4);
  // Row gains a fourth stud at 90 mm while Grid keeps its four, so the volume grows even though
  // one write failed.
  EXPECT_GT(VolumeOf(m_doc), before);
  ExpectBody([] {
    auto studs = GridStuds(3, 0.01, 2, 0.02, {4, 6});
    for (auto s : RowStuds(4)) studs.push_back(s);
    return studs;
  }());
}

TEST_F(LinearReplaceTest, ASuppressedSelectedPatternIsCountedInTheSummaryAndNotWritten) {
  m_list->selected.Add(m_list->found[2]);
  // The selected entries and their indexes are two parallel arrays; each addition to one needs its
  // partner in the other.
  m_list->selectedIndex.Add(2);
  m_list->selected.Add(m_list->found[1]);
  m_list->selectedIndex.Add(1);
  Replace()->count1 = modParam<long>(5, 3);
  const size_t boxes = m_script.MessageBoxTexts().size();
  m_list->ReplaceInSelected();
  const auto texts = m_script.MessageBoxTexts();
  ASSERT_EQ(texts.size(), boxes + 1);
  // The count 1 takes the place of the first two characters of the string resource; the rest of
  // the text is unchanged.
  EXPECT_EQ(texts.back(), "1" + RavintaString(2704).substr(2));
  EXPECT_EQ(dynamic_cast<modCvLinearPattern*>(Fresh("RowOff")->reader)->count1.value, 2);
  EXPECT_EQ(dynamic_cast<modCvLinearPattern*>(Fresh("Row")->reader)->count1.value, 5);
  // Grid was found but not selected, so a replace in the selection must not touch it.
  EXPECT_EQ(dynamic_cast<modCvLinearPattern*>(Fresh("Grid")->reader)->count1.value, 3);
}

TEST_F(LinearReplaceTest, TheReplaceDialogStartsFromOnePatternEmptyForSeveralAndLeavesBlanksUnwritten) {
  // One selected pattern: its values; OK writes them all (code 3).
  m_list->selected.Add(m_list->found[0]);
  m_list->selectedIndex.Add(0);
  m_script.ExpectDialog(DialogScript(CRepLinPatternDlg::IDD).Click(IDOK));
  ASSERT_TRUE(m_list->EditReplaceValues(1, m_list.get()));
  EXPECT_EQ(Replace()->count1.value, 3);
  EXPECT_EQ(Replace()->count1.op, 3);
  EXPECT_NEAR(Replace()->spacing2.value, 0.02, 1e-12);
  EXPECT_EQ(Replace()->spacing2.op, 3);
  EXPECT_EQ(Replace()->geometryPattern.op, 3);
  // Every value is marked as written, yet each equals what Grid already has, so no replace is
  // needed.
  EXPECT_EQ(m_list->NeedsReplace(m_list->found[0], m_list->replaceModel), 0);
  // Several: every edit empty and both choices unchanged, so nothing is written but what the
  // user types.
  m_list->selected.Add(m_list->found[1]);
  m_list->selectedIndex.Add(1);
  m_script.ExpectDialog(DialogScript(CRepLinPatternDlg::IDD).SetText(CRepLinPatternDlg::kCount1Edit, "5").Click(IDOK));
  ASSERT_TRUE(m_list->EditReplaceValues(1, m_list.get()));
  EXPECT_TRUE(m_script.Problems().empty());
  EXPECT_EQ(Replace()->count1.value, 5);
  EXPECT_EQ(Replace()->count1.op, 3);
  for (int op : {Replace()->count2.op, Replace()->spacing1.op, Replace()->spacing2.op, Replace()->geometryPattern.op,
                 Replace()->seedOnly.op})
    EXPECT_EQ(op, modParamOpExcluded);
  // Cancel keeps the model.
  m_script.ExpectDialog(DialogScript(CRepLinPatternDlg::IDD).Click(IDCANCEL));
  EXPECT_FALSE(m_list->EditReplaceValues(1, m_list.get()));
  EXPECT_EQ(Replace()->count1.value, 5);
}

}  // namespace linear_pattern_list_test
}  // namespace halvory::test
