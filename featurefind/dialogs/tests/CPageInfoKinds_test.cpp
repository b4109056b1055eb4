// The five hole-type parameter pages: their rows, titles, pictures and ranges; the cells the end
// condition lets the user edit; the criteria they give; the values they take from a hole the
// user selected and hand to the holes found, on hole-wizard holes the host's modeller made.
#include <array>
#include <tuple>
#include <functional>
#include <map>

#include "featurefind/dialogs/CPageInfoKinds.h"
#include "featurefind/dialogs/tests/HolePagesFixture.h"
#include "featuremodel/HoleWizardTables.h"
#include "featuremodel/modFeature.h"

namespace halvory::test {
namespace hole_pages_test {

using namespace cvUIHolePages;
constexpr double kDrill = 118 * kPi / 180;

std::unique_ptr<CPageInfoHoleKind> MakePage(int index, int mode) {
  std::unique_ptr<CPageInfoHoleKind> page;
  switch (index) {
    case 0: page = std::make_unique<CPageInfoCounterBore>(); break;
    case 1: page = std::make_unique<CPageInfoCounterSink>(); break;
    case 2: page = std::make_unique<CPageInfoHole>(); break;
    case 3: page = std::make_unique<CPageInfoTap>(); break;
    default: page = std::make_unique<CPageInfoPTap>(); break;
  }
  page->BuildRows(mode);
  return page;
}

CEditDoubleCell* NumberAt(CPageInfo& page, int row, int column) {
  return dynamic_cast<CEditDoubleCell*>(page.GetCell(row, column));
}

// A cell as the pages' table writes it: "L2811 -1" a label of message 2811 and image -1, "- 0"
// an empty label of image 0, "=EndCondition" the choice, "#Hole Depth" a number.
std::string Describe(CCellInfo* cell) {
  if (auto* number = dynamic_cast<CEditDoubleCell*>(cell)) return "#" + number->m_strName.str();
  if (dynamic_cast<CComboCell*>(cell)) return "=" + cell->m_strName.str();
  auto* label = dynamic_cast<CStaticCell*>(cell);
  if (!label) return "?";
  return (label->m_strText.IsEmpty() ? std::string("-") : label->m_strText.str()) + " " + std::to_string(cell->m_nImage);
}

TEST_F(HolePagesTest, EachPageBuildsTheRowsOfItsTable) {
  struct Kind {
    int title, picture;
    std::vector<std::array<std::string, 3>> rows;
    std::pair<int, int> drill;
  };
  auto L = [](int id, int image) { return RavintaString(id) + " " + std::to_string(image); };
  const Kind kinds[] = {
      {2758, 355,
       {{L(2811, -1), "=EndCondition", "#Hole Depth"}, {L(2814, -1), "#Hole Dia.", "- -1"},
        {L(2815, -1), "#Drill Angle", "- -1"}, {L(2816, -1), "#C'Bore Dia.", "#C'Bore Depth"}},
       {2, 1}},
      {2759, 356,
       {{L(2811, -1), "=EndCondition", "#Hole Depth"}, {L(2814, 0), "#Hole Dia.", "- 0"},
        {L(2815, -1), "#Drill Angle", "- 0"}, {L(2817, 0), "#Near C'Sink Dia.", "#Near C'Sink Angle"}},
       {2, 1}},
      {2760, 357,
       {{L(2818, 0), "=EndCondition", "#Hole Depth"}, {L(2814, 0), "#Hole Dia.", "- 0"}, {L(2815, 0), "#Drill Angle", "- 0"}},
       {2, 1}},
      {2761, 359,
       {{L(2819, 0), "=EndCondition", "#Tap Drill Depth"}, {L(2820, 0), "#Tap Drill Dia.", "#Drill Angle"},
        {L(2731, 0), "- -1", "#Thread Depth"}},
       {1, 2}},
      {2763, 358,
       {{L(2819, 0), "=EndCondition", "#Tap Drill Depth"}, {L(2820, 0), "#Tap Drill Dia.", "#Drill Angle"},
        {L(2731, 0), "#Thread Depth", "- 0"}},
       {1, 2}},
  };
  for (int index = 0; index < 5; ++index)
    for (int mode : {1, 2}) {
      SCOPED_TRACE(std::to_string(index) + " mode " + std::to_string(mode));
      auto page = MakePage(index, mode);
      const Kind& k = kinds[index];
      EXPECT_EQ(page->m_strTitle.str(), RavintaString(k.title));
      EXPECT_EQ(page->m_nPictureId, k.picture);
      EXPECT_EQ(page->m_nImageStripId, 352);
      ASSERT_NE(page->GetImageList(), nullptr);
      EXPECT_EQ(page->m_nMode, mode);
      EXPECT_TRUE(page->m_bDepthEditable && page->m_bDrillAngleEditable && !page->m_bSeveral);
      ASSERT_EQ(page->GetRowCount(), int(k.rows.size()));
      for (int r = 0; r < page->GetRowCount(); ++r)
        for (int c = 0; c < 3; ++c) {
          CCellInfo* cell = page->GetCell(r, c);
          ASSERT_NE(cell, nullptr);
          EXPECT_EQ(Describe(cell), k.rows[std::size_t(r)][std::size_t(c)]) << r << " " << c;
          EXPECT_EQ(cell->m_nMode, mode);
          EXPECT_EQ(std::make_pair(cell->m_nRow, cell->m_nColumn), std::make_pair(r, c));
          auto* number = dynamic_cast<CEditDoubleCell*>(cell);
          EXPECT_EQ(cell->m_pCompareButton != nullptr, number != nullptr) << "numbers have compare buttons";
          if (!number) continue;
          EXPECT_EQ(number->m_nImage, 0);
          EXPECT_EQ(number->m_pCompareButton->m_nState, 2);
          EXPECT_EQ(number->m_value.value, 0.0);
          EXPECT_EQ(number->m_value.op, modParamOpEqual);
          // Lengths 0 (1e-6 on replace pages) to 1000 m; angles 0 (just under a degree, the
          // simple hole's drill angle 1e-6) to pi.
          const bool angle = number->IsAngle();
          const bool simpleDrill = index == 2 && number->m_strName == "Drill Angle";
          const double low = mode == 1 ? 0.0 : angle ? (simpleDrill ? 1e-6 : 0.01745329) : 1e-6;
          EXPECT_EQ(number->m_dMinimum, low) << number->m_strName.str();
          EXPECT_EQ(number->m_dMaximum, angle ? kPi : 1000.0) << number->m_strName.str();
        }
      EXPECT_EQ(page->DrillAngleCell(), NumberAt(*page, k.drill.first, k.drill.second));
      EXPECT_EQ(page->DepthCell(), NumberAt(*page, 0, 2));
      CComboCell* end = page->EndConditionCell();
      ASSERT_NE(end, nullptr);
      EXPECT_EQ(end, page->GetCell(0, 1));
      EXPECT_EQ(end->m_nSelection, 0);
      EXPECT_EQ(end->m_nEditable, mode == 1 ? 1 : 0);
      std::vector<std::string> items;
      for (POSITION at = end->m_pItems->GetHeadPosition(); at;) items.push_back(end->m_pItems->GetNext(at).str());
      std::vector<std::string> expected{RavintaString(mode == 1 ? 2812 : 2813)};
      for (int id = 2743; id <= 2748; ++id) expected.push_back(RavintaString(id));
      EXPECT_EQ(items, expected);
    }
}

TEST_F(HolePagesTest, TheEndConditionDecidesWhatFindPagesEditAndTheHolesFoundWhatReplacePagesEdit) {
  // The choice's item: 0 any, then blind, through all, up to next (both through), three more.
  const std::pair<int, int> editable[] = {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 1}};
  for (int index = 0; index < 5; ++index) {
    SCOPED_TRACE(index);
    auto page = MakePage(index, 1);
    for (int item = 0; item < 7; ++item) {
      page->EndConditionCell()->m_nSelection = item;
      page->UpdateRows();
      EXPECT_EQ(page->DepthCell()->m_nEditable, editable[item].first) << item;
      EXPECT_EQ(page->DrillAngleCell()->m_nEditable, editable[item].second) << item;
    }
    auto replace = MakePage(index, 2);
    for (const auto& [depth, drill] : std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {false, false}}) {
      replace->m_bDepthEditable = depth;
      replace->m_bDrillAngleEditable = drill;
      replace->UpdateRows();
      EXPECT_EQ(replace->DepthCell()->m_nEditable, depth ? 1 : 0);
      EXPECT_EQ(replace->DrillAngleCell()->m_nEditable, drill ? 1 : 0);
    }
  }
}

TEST_F(HolePagesTest, CriteriaTakeTheCodeOfThePageAndTheEndConditionAndTheButtons) {
  struct Case {
    int page;
    int item;  // of the end-condition choice
    int code;
    int endOp;
    // cell (row, column) -> the name its criterion lands under
    std::vector<std::pair<std::pair<int, int>, const char*>> criteria;
    std::vector<const char*> absent;  // names of cells the code's entry does not hold
    std::vector<const char*> reset;   // names of the entry no cell stands for
  };
  // The countersink page's "Near C'Sink" cells set no criterion for codes 24 and 30, whose
  // entries name "C'Sink" values: those stay reset.
  const Case cases[] = {
      {0, 0, 13, 0, {{{1, 1}, "Hole Dia."}, {{0, 2}, "Hole Depth"}, {{3, 1}, "C'Bore Dia."}, {{3, 2}, "C'Bore Depth"}, {{2, 1}, "Drill Angle"}},
       {}, {"Near C'Sink Dia.", "Head Clearance"}},
      {0, 2, 21, 3, {{{1, 1}, "Thru Hole Dia."}, {{0, 2}, "Thru Hole Depth"}, {{3, 2}, "C'Bore Depth"}}, {"Drill Angle"},
       {"Far C'Sink Dia.", "Head Clearance"}},
      {1, 1, 24, 3, {{{1, 1}, "Hole Dia."}, {{2, 1}, "Drill Angle"}}, {"Near C'Sink Dia.", "Near C'Sink Angle"},
       {"C'Sink Dia.", "C'Sink Angle", "Head Clearance"}},
      {1, 3, 30, 3, {{{1, 1}, "Thru Hole Dia."}, {{0, 2}, "Thru Hole Depth"}}, {"Near C'Sink Dia.", "Drill Angle"},
       {"C'Sink Dia.", "Far C'Sink Dia."}},
      {2, 4, 23, 3, {{{1, 1}, "Hole Dia."}, {{0, 2}, "Hole Depth"}, {{2, 1}, "Drill Angle"}}, {}, {"Near C'Sink Dia."}},
      {2, 2, 28, 3, {{{1, 1}, "Thru Hole Dia."}, {{0, 2}, "Thru Hole Depth"}}, {"Drill Angle"},
       {"Near C'Sink Dia.", "Far C'Sink Angle"}},
      {3, 6, 32, 3, {{{1, 1}, "Tap Drill Dia."}, {{0, 2}, "Tap Drill Depth"}, {{2, 2}, "Thread Depth"}, {{1, 2}, "Drill Angle"}},
       {}, {"Thread Dia.", "Near C'Sink Angle"}},
      {4, 3, 42, 3, {{{1, 1}, "Thru Tap Drill Dia."}, {{0, 2}, "Thru Tap Drill Depth"}, {{2, 1}, "Thread Depth"}}, {"Drill Angle"},
       {"Thread Angle", "Far C'Sink Dia."}},
      {3, 2, 36, 3, {{{1, 1}, "Thru Tap Drill Dia."}, {{0, 2}, "Thru Tap Drill Depth"}, {{2, 2}, "Thread Depth"}}, {"Drill Angle"},
       {"Thread Dia.", "Near C'Sink Dia."}},
      {4, 0, 38, 0, {{{1, 1}, "Tap Drill Dia."}, {{2, 1}, "Thread Depth"}, {{1, 2}, "Drill Angle"}}, {},
       {"Thread Dia.", "Thread Angle", "C'Sink Dia."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " item " + std::to_string(c.item));
    auto page = MakePage(c.page, 1);
    page->EndConditionCell()->m_nSelection = c.item;
    // Distinct values, and the buttons' states 1, 2, 3 in turn.
    std::map<std::pair<int, int>, std::pair<double, int>> set;
    int n = 0;
    for (int r = 0; r < page->GetRowCount(); ++r)
      for (int col = 0; col < 3; ++col)
        if (CEditDoubleCell* cell = NumberAt(*page, r, col)) {
          cell->m_value.value = 0.001 * ++n;
          cell->m_pCompareButton->m_nState = 1 + n % 3;
          set[{r, col}] = {cell->m_value.value, cell->m_pCompareButton->m_nState};
        }
    modFeature* model = Model();
    // What the model held before does not survive: every name of the entry is reset first.
    for (int i = 0; i < modCvWzdHole::kDimensionCount; ++i) *Reader(model).Dimension(i) = modParam<double>(9.0, 3);
    page->GetFindCriteria(model, c.page);
    EXPECT_EQ(Reader(model).holeType.value, c.code);
    EXPECT_EQ(Reader(model).holeType.op, 0);
    EXPECT_EQ(Reader(model).endCondition.value, c.item - 1);
    EXPECT_EQ(Reader(model).endCondition.op, c.endOp);
    for (const auto& [at, name] : c.criteria) {
      const modParam<double>* p = Value(model, name);
      ASSERT_NE(p, nullptr) << name;
      const auto [value, state] = set[at];
      EXPECT_EQ(p->value, value) << name;
      const int op = std::string(name) == "Drill Angle" && c.item == 0 ? 0 : state == 1 ? 2 : state == 2 ? 1 : 3;
      EXPECT_EQ(p->op, op) << name;
    }
    for (const char* name : c.absent) EXPECT_EQ(GetHoleParamIndex(c.code, name), -1) << name;
    for (const char* name : c.reset) {
      const modParam<double>* p = Value(model, name);
      ASSERT_NE(p, nullptr) << name;
      EXPECT_EQ(p->value, 0.0) << name;
      EXPECT_EQ(p->op, 0) << name;
    }
  }
}

TEST_F(HolePagesTest, AFreshFindPageMatchesEveryHoleOfItsKindWithPositiveValues) {
  const std::vector<std::vector<const char*>> families = {{"CBore13", "CBore11", "CBore21"},
                                                          {"CSink24", "CSink43", "CSink44", "CSink23"},
                                                          {"Hole22", "Hole25", "CSink23"},
                                                          {"Tap32"},
                                                          {"PTap38", "Tap32"}};
  for (int index = 0; index < 5; ++index) {
    SCOPED_TRACE(index);
    auto page = MakePage(index, 1);
    modFeature* criteria = Model();
    page->GetFindCriteria(criteria, index);
    // 0 with operator 1 (less): each found value must lie above the criterion.
    for (CEditDoubleCell* cell : {NumberAt(*page, 1, 1), page->DepthCell()}) {
      const modParam<double>* p = Value(criteria, cell->m_strName.GetString());
      ASSERT_NE(p, nullptr) << cell->m_strName.str();
      EXPECT_EQ(p->value, 0.0);
      EXPECT_EQ(p->op, 1);
    }
    if (const modParam<double>* drill = Value(criteria, "Drill Angle")) {
      EXPECT_EQ(drill->op, 0);
    }
    for (const char* name : families[std::size_t(index)]) {
      modFeature* hole = Hole(name);
      ASSERT_NE(hole, nullptr);
      EXPECT_DOUBLE_EQ(criteria->GetParamScore(hole), 1.0) << name;
    }
  }
  // A value of 0 in the hole does not lie above the criterion.
  auto page = MakePage(0, 1);
  modFeature* criteria = Model();
  page->GetFindCriteria(criteria, 0);
  modFeature* flat = Model();
  Reader(flat).CopyValues(Hole("CBore13"));
  Value(flat, "C'Bore Depth")->value = 0.0;
  EXPECT_LT(criteria->GetParamScore(flat), 1.0);
}

TEST_F(HolePagesTest, AFindPageTakesTheValuesOfASelectedHole) {
  struct Cell {
    int row, column;
    double value;
    int state;
  };
  struct Case {
    const char* hole;
    int page;
    int item;
    std::vector<Cell> cells;
  };
  const double right = kPi / 2, kept = 0.0777;
  const Case cases[] = {
      {"CBore13", 0, 1, {{1, 1, 0.005, 3}, {0, 2, 0.012, 3}, {3, 1, 0.009, 3}, {3, 2, 0.003, 3}, {2, 1, kDrill, 3}}},
      // The counterbore depth of code 11 is the host's counterdrill depth.
      {"CBore11", 0, 1, {{1, 1, 0.005, 3}, {3, 2, 0.0025, 3}, {2, 1, kDrill, 3}}},
      // Through: the depth stays as it was, the drill angle shows 0.
      {"CBore21", 0, 2, {{1, 1, 0.005, 3}, {0, 2, kept, 2}, {3, 1, 0.009, 3}, {2, 1, 0.0, 2}}},
      {"CSink24", 1, 1, {{1, 1, 0.004, 3}, {0, 2, 0.01, 3}, {3, 1, 0.008, 3}, {3, 2, right, 3}, {2, 1, kDrill, 3}}},
      {"CSink23", 1, 1, {{1, 1, 0.004, 3}, {3, 1, 0.0, 2}, {3, 2, 0.0, 2}, {2, 1, kDrill, 3}}},
      // 43 reads its own hole values; the drill angle is not compared by default.
      {"CSink43", 1, 1, {{1, 1, 0.004, 3}, {0, 2, 0.01, 3}, {3, 1, 0.008, 3}, {3, 2, right, 3}, {2, 1, kDrill, 2}}},
      // 44 answers status 1 for "Hole Dia.": the value is read under "Thru Hole Dia.", which
      // answers 1 too, and so for the depth: the countersink cells take state 2. The drill angle
      // is read (the host's default of 118 degrees) with state 2.
      {"CSink44", 1, 2, {{1, 1, 0.0045, 3}, {0, 2, kept, 2}, {3, 1, 0.009, 2}, {3, 2, right, 2}, {2, 1, kDrill, 2}}},
      {"Hole22", 2, 1, {{1, 1, 0.006, 3}, {0, 2, 0.009, 3}, {2, 1, kDrill, 3}}},
      {"Hole25", 2, 2, {{1, 1, 0.006, 3}, {0, 2, kept, 2}, {2, 1, 0.0, 2}}},
      {"Tap32", 3, 1, {{1, 1, 0.0042, 3}, {0, 2, 0.012, 3}, {2, 2, 0.01, 3}, {1, 2, kDrill, 3}}},
      {"PTap38", 4, 1, {{1, 1, 0.0085, 3}, {0, 2, 0.014, 3}, {2, 1, 0.012, 3}, {1, 2, kDrill, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hole);
    auto page = MakePage(c.page, 1);
    page->DepthCell()->m_value.value = kept;
    com::ComPtr<IWizardHoleFeatureData2> data = Data(c.hole);
    ASSERT_TRUE(data);
    page->FillFromHole(data.Get());
    EXPECT_EQ(page->EndConditionCell()->m_nSelection, c.item);
    for (const Cell& cell : c.cells) {
      CEditDoubleCell* at = NumberAt(*page, cell.row, cell.column);
      ASSERT_NE(at, nullptr);
      EXPECT_NEAR(at->m_value.value, cell.value, 1e-12) << cell.row << " " << cell.column;
      EXPECT_EQ(at->m_pCompareButton->m_nState, cell.state) << cell.row << " " << cell.column;
      EXPECT_EQ(at->m_value.op, modParamOpEqual);
    }
  }
  // A hole of another page's codes leaves a page as it was.
  auto page = MakePage(0, 1);
  page->FillFromHole(Data("Hole22").Get());
  EXPECT_EQ(page->EndConditionCell()->m_nSelection, 0);
  EXPECT_EQ(NumberAt(*page, 1, 1)->m_value.value, 0.0);
  EXPECT_EQ(NumberAt(*page, 1, 1)->m_pCompareButton->m_nState, 2);
}

TEST_F(HolePagesTest, EveryOtherRowOfTheFillTableOnTheHostsDataOfAnotherType) {
  // The host's data of a hole made another type in the definition's copy (nothing rebuilt).
  struct Case {
    const char* hole;
    long type;
    std::vector<std::pair<const char*, double>> set;  // further values of the copy
    int page;
    std::vector<std::tuple<int, int, double, int>> cells;  // row, column, value, state
  };
  const double right = kPi / 2;
  const Case cases[] = {
      {"CBore13", 10, {}, 0, {{1, 1, 0.005, 3}, {3, 2, 0.003, 3}, {2, 1, kDrill, 3}}},
      {"CBore13", 12, {}, 0, {{1, 1, 0.005, 3}, {0, 2, 0.012, 3}, {3, 1, 0.009, 3}}},
      {"CBore21", 17, {}, 0, {{1, 1, 0.005, 3}, {3, 1, 0.009, 3}, {2, 1, 0.0, 2}}},
      {"CSink44", 27, {}, 1, {{1, 1, 0.0045, 3}, {3, 1, 0.0, 2}, {3, 2, 0.0, 2}, {2, 1, 0.0, 2}}},
      {"CSink44", 30, {}, 1, {{1, 1, 0.0045, 3}, {3, 1, 0.009, 3}, {3, 2, right, 3}, {2, 1, 0.0, 2}}},
      {"CSink44", 45, {}, 1, {{1, 1, 0.0045, 3}, {3, 1, 0.009, 2}, {3, 2, right, 2}, {2, 1, kDrill, 2}}},
      {"Tap32", 31, {}, 3, {{1, 1, 0.0042, 3}, {2, 2, 0.01, 3}, {1, 2, kDrill, 3}}},
      {"Tap32", 34, {{"ThruTapDrillDiameter", 0.0043}}, 3, {{1, 1, 0.0043, 3}, {2, 2, 0.01, 3}, {1, 2, 0.0, 2}}},
      {"PTap38", 37, {}, 4, {{1, 1, 0.0085, 3}, {2, 1, 0.012, 3}, {1, 2, kDrill, 3}}},
      {"PTap38", 40, {{"ThruTapDrillDiameter", 0.0086}}, 4, {{1, 1, 0.0086, 3}, {2, 1, 0.012, 3}, {1, 2, 0.0, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hole) + " as " + std::to_string(c.type));
    com::ComPtr<IWizardHoleFeatureData2> data = Data(c.hole);
    ASSERT_TRUE(data);
    com::ComPtr<IWizardHoleFeatureData> values = data.As<IWizardHoleFeatureData>();
    ASSERT_TRUE(values);
    ASSERT_EQ(values->SetType(c.type), S_OK);
    for (const auto& [name, value] : c.set)
      if (std::string(name) == "ThruTapDrillDiameter") values->SetThruTapDrillDiameter(value);
    auto page = MakePage(c.page, 1);
    page->FillFromHole(data.Get());
    for (const auto& [row, column, value, state] : c.cells) {
      CEditDoubleCell* at = NumberAt(*page, row, column);
      ASSERT_NE(at, nullptr);
      EXPECT_NEAR(at->m_value.value, value, 1e-12) << row << " " << column;
      EXPECT_EQ(at->m_pCompareButton->m_nState, state) << row << " " << column;
    }
  }
}

TEST_F(HolePagesTest, TheNearCountersinkCellsReachOnlyHolesWhoseEntryNamesThem) {
  // Of the countersink page's codes, 23, 27 and 28 name "Near C'Sink" values; 24 and 30 name
  // "C'Sink" ones, which these cells leave alone.
  auto page = MakePage(1, 2);
  page->PrepareReplace(Hole("CSink23"), false, true, true);
  EXPECT_NEAR(NumberAt(*page, 3, 1)->m_value.value, 0.008, 1e-12) << "the near countersink of 23";
  NumberAt(*page, 3, 1)->m_value = modParam<double>(0.0095, modParamOpEqual);
  for (const char* name : {"CSink23", "CSink24"}) {
    SCOPED_TRACE(name);
    modFeature* found = Hole(name);
    modFeature* model = Model();
    Reader(model).CopyValues(found);
    page->ApplyReplaceValues(model);
    const bool near = std::string(name) == "CSink23";
    if (near) {
      EXPECT_NEAR(Value(model, "Near C'Sink Dia.")->value, 0.0095, 1e-12);
    } else {
      EXPECT_EQ(Value(model, "Near C'Sink Dia."), nullptr);
      EXPECT_NEAR(Value(model, "C'Sink Dia.")->value, 0.008, 1e-12) << "the countersink stays";
    }
  }
  // Prepared from a hole whose entry names no near countersink, the cells show 0.
  page->PrepareReplace(Hole("CSink24"), false, true, true);
  EXPECT_EQ(NumberAt(*page, 3, 1)->m_value.value, 0.0);
  EXPECT_EQ(NumberAt(*page, 3, 1)->m_value.op, modParamOpEqual);
}

TEST_F(HolePagesTest, AReplacePageTakesTheFirstHoleAndWritesDepthsIntoBlindHolesOnly) {
  auto page = MakePage(0, 2);
  modFeature* blind = Hole("CBore13");
  // One hole, not every hole found through: its values and operators.
  page->PrepareReplace(blind, false, true, true);
  EXPECT_NEAR(NumberAt(*page, 1, 1)->m_value.value, 0.005, 1e-12);
  EXPECT_NEAR(page->DepthCell()->m_value.value, 0.012, 1e-12);
  EXPECT_NEAR(page->DrillAngleCell()->m_value.value, kDrill, 1e-12);
  for (CEditDoubleCell* cell : {NumberAt(*page, 1, 1), page->DepthCell(), page->DrillAngleCell()})
    EXPECT_EQ(cell->m_value.op, modParamOpEqual);
  // Every hole found through: the drill angle is not written; several holes: nothing is, unless
  // the user enters it. Neither changes the end condition.
  page->PrepareReplace(blind, false, false, false);
  EXPECT_EQ(page->DrillAngleCell()->m_value.op, modParamOpExcluded);
  EXPECT_EQ(NumberAt(*page, 1, 1)->m_value.op, modParamOpEqual);
  page->UpdateRows();
  EXPECT_EQ(page->DepthCell()->m_nEditable, 0) << "no blind hole found";
  EXPECT_EQ(page->DrillAngleCell()->m_nEditable, 0);
  page->PrepareReplace(blind, true, true, true);
  EXPECT_TRUE(page->m_bSeveral);
  for (int r = 0; r < page->GetRowCount(); ++r)
    for (int c = 0; c < 3; ++c)
      if (CEditDoubleCell* cell = NumberAt(*page, r, c)) {
        EXPECT_EQ(cell->m_value.op, modParamOpExcluded) << r << " " << c;
      }
  EXPECT_EQ(page->EndConditionCell()->m_nSelection, 0);

  // The user enters a diameter and a depth; the counterbore depth stays blank.
  NumberAt(*page, 1, 1)->m_value = modParam<double>(0.006, modParamOpEqual);
  page->DepthCell()->m_value = modParam<double>(0.015, modParamOpEqual);
  NumberAt(*page, 3, 2)->m_value.value = 0.0099;
  struct Case {
    const char* hole;
    double diameter;
    double depth;
  };
  for (const Case& c : {Case{"CBore13", 0.006, 0.015}, Case{"CBore21", 0.006, 0.02}}) {
    SCOPED_TRACE(c.hole);
    modFeature* found = Hole(c.hole);
    // As the list does: the found hole's values into a fresh model, the page's into that, the
    // model back into the hole (values not set skipped).
    modFeature* model = Model();
    Reader(model).CopyValues(found);
    page->ApplyReplaceValues(model);
    Reader(found).CopyValues(model);
    const bool through = Reader(found).endCondition.value != 0;
    EXPECT_NEAR(Value(found, through ? "Thru Hole Dia." : "Hole Dia.")->value, c.diameter, 1e-12);
    EXPECT_NEAR(Value(found, through ? "Thru Hole Depth" : "Hole Depth")->value, c.depth, 1e-12);
    EXPECT_NEAR(Value(found, "C'Bore Depth")->value, 0.003, 1e-12) << "left blank: kept";
  }
}

}  // namespace hole_pages_test
}  // namespace halvory::test
