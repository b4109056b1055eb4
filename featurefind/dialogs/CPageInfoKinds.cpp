/*
 * Builds and serves the hole-wizard parameter pages from constant tables: each kind of hole
 * supplies a Layout, and one shared class does the work. BuildRows has to run first, because the
 * other methods find their cells in the rows it makes. Criteria and replacement values travel
 * between cells and a hole's reader by parameter name, so Relabel must switch the names to the
 * blind or through form before they are looked up. FillFromHole takes the opposite way, from a
 * host hole into the cells, and goes by row and column instead of by name.
 */
#include "featurefind/dialogs/CPageInfoKinds.h"

#include "controls/CompareButton.h"
#include "featuremodel/HoleWizardTables.h"
#include "featuremodel/modCvWzdHole.h"
#include "featuremodel/modFeature.h"
#include "featurefind/qmrvnApp.h"
#include "framework/CResHandleScope.h"
#include "platform/com/ComBase.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "ui/qmStrtok.h"

using Layout = cvUIHolePageLayout;
using namespace cvUIHolePages;

CString cvUIHolePages::ToolString(int id) { return RvnText(UINT(id)); }

// A null hole and a failed call both give value 0.0 and status 0, whatever the call may have
// written. The status tells such a 0.0 from a real one, and a caller that does not need it passes
// null.
double cvUIHolePages::ReadHoleValue(IWizardHoleFeatureData2* hole, const char* name, long* status) {
  double value = 0.0;
  long answered = 0;
  BSTR text = SysAllocStringFrom(name);
  if (!hole || FAILED(hole->GetValueNamed(text, &value, &answered))) {
    value = 0.0;
    answered = 0;
  }
  SysFreeString(text);
  if (status) *status = answered;
  return value;
}

int cvUIHolePages::StateOperator(int state) {
  const int op = CompareStateOperator(state);
  // A state for which CompareStateOperator gives 0 is compared for equality.
  return op ? op : modParamOpEqual;
}

namespace {

// Message 0 means no text. The empty name and the null name come to the same thing, because
// BuildRows turns null into an empty name.
constexpr Layout::Cell Label(int message, int image) { return {Layout::Cell::kLabel, message, image, ""}; }
constexpr Layout::Cell Empty(int image) { return {Layout::Cell::kLabel, 0, image, ""}; }
constexpr Layout::Cell Number(const char* name) { return {Layout::Cell::kNumber, 0, 0, name}; }
constexpr Layout::Cell Choice() { return {Layout::Cell::kChoice, 0, -1, "EndCondition"}; }
constexpr Layout::Cell None() { return {Layout::Cell::kLabel, 0, -1, nullptr}; }

// The fills map ranges of hole type codes to the values to read and the {row, column} each goes
// to: for type 10, "C'Bore Dia." goes to row 3, column 1. Moving a cell means changing its places
// in every fill, and the drill angle's own place {2, 1} if that is the cell moved.
const Layout kCounterBore{
    2758,
    355,
    4,
    {{Label(2811, -1), Choice(), Number("Hole Depth")},
     {Label(2814, -1), Number("Hole Dia."), Empty(-1)},
     {Label(2815, -1), Number("Drill Angle"), Empty(-1)},
     {Label(2816, -1), Number("C'Bore Dia."), Number("C'Bore Depth")}},
    {2, 1},
    kSmallestAngle,
    {{10, 10, {{"Hole Dia.", {1, 1}}, {"Hole Depth", {0, 2}}, {"C'Bore Dia.", {3, 1}}, {"C'Bore Depth", {3, 2}}}, Layout::kDrillRead, false, false},
     {12, 13, {{"Hole Dia.", {1, 1}}, {"Hole Depth", {0, 2}}, {"C'Bore Dia.", {3, 1}}, {"C'Bore Depth", {3, 2}}}, Layout::kDrillRead, false, false},
     // Its counterbore depth is the counterdrill's.
     {11, 11, {{"Hole Dia.", {1, 1}}, {"Hole Depth", {0, 2}}, {"C'Bore Dia.", {3, 1}}, {"C-Drill Depth", {3, 2}}}, Layout::kDrillRead, false, false},
     {14, 21, {{"Thru Hole Dia.", {1, 1}}, {"Thru Hole Depth", {0, 2}}, {"C'Bore Dia.", {3, 1}}, {"C'Bore Depth", {3, 2}}}, Layout::kDrillZero, false, false}}};

// The values "C'Sink Dia." and "C'Sink Angle" land in cells with other names, "Near C'Sink Dia."
// and "Near C'Sink Angle". That works because a fill goes by place.
const Layout kCounterSink{
    2759,
    356,
    4,
    {{Label(2811, -1), Choice(), Number("Hole Depth")},
     {Label(2814, 0), Number("Hole Dia."), Empty(0)},
     {Label(2815, -1), Number("Drill Angle"), Empty(0)},
     {Label(2817, 0), Number("Near C'Sink Dia."), Number("Near C'Sink Angle")}},
    {2, 1},
    kSmallestAngle,
    {{23, 23, {{"Hole Dia.", {1, 1}}, {"Hole Depth", {0, 2}}}, Layout::kDrillRead, true, false},
     {24, 24, {{"Hole Dia.", {1, 1}}, {"Hole Depth", {0, 2}}, {"C'Sink Dia.", {3, 1}}, {"C'Sink Angle", {3, 2}}}, Layout::kDrillRead, false, false},
     {26, 28, {{"Thru Hole Dia.", {1, 1}}, {"Thru Hole Depth", {0, 2}}}, Layout::kDrillZero, true, false},
     {29, 30, {{"Thru Hole Dia.", {1, 1}}, {"Thru Hole Depth", {0, 2}}, {"C'Sink Dia.", {3, 1}}, {"C'Sink Angle", {3, 2}}}, Layout::kDrillZero, false, false},
     {43, 45, {{"Hole Dia.", {1, 1}}, {"Hole Depth", {0, 2}}, {"C'Sink Dia.", {3, 1}}, {"C'Sink Angle", {3, 2}}}, Layout::kDrillLoose, false, true}}};

// The table has space for four rows; with a row count of 3 the last one is padding and is never
// built.
const Layout kHole{
    2760,
    357,
    3,
    {{Label(2818, 0), Choice(), Number("Hole Depth")},
     {Label(2814, 0), Number("Hole Dia."), Empty(0)},
     {Label(2815, 0), Number("Drill Angle"), Empty(0)},
     {None(), None(), None()}},
    {2, 1},
    kSmallestLength,
    {{22, 22, {{"Hole Dia.", {1, 1}}, {"Hole Depth", {0, 2}}}, Layout::kDrillRead, false, false},
     {25, 25, {{"Thru Hole Dia.", {1, 1}}, {"Thru Hole Depth", {0, 2}}}, Layout::kDrillZero, false, false}}};

// The drill angle shares row 1 with the tap drill diameter here, so its place is {1, 2} and not
// {2, 1} as on the pages above.
const Layout kTap{
    2761,
    359,
    3,
    {{Label(2819, 0), Choice(), Number("Tap Drill Depth")},
     {Label(2820, 0), Number("Tap Drill Dia."), Number("Drill Angle")},
     {Label(2731, 0), Empty(-1), Number("Thread Depth")},
     {None(), None(), None()}},
    {1, 2},
    kSmallestAngle,
    {{31, 32, {{"Tap Drill Dia.", {1, 1}}, {"Tap Drill Depth", {0, 2}}, {"Thread Depth", {2, 2}}}, Layout::kDrillRead, false, false},
     {33, 36, {{"Thru Tap Drill Dia.", {1, 1}}, {"Thru Tap Drill Depth", {0, 2}}, {"Thread Depth", {2, 2}}}, Layout::kDrillZero, false, false}}};

// Differs from the tap page in the place of "Thread Depth", which is column 1 of row 2, so both
// fills name {2, 1}.
const Layout kPTap{
    2763,
    358,
    3,
    {{Label(2819, 0), Choice(), Number("Tap Drill Depth")},
     {Label(2820, 0), Number("Tap Drill Dia."), Number("Drill Angle")},
     {Label(2731, 0), Number("Thread Depth"), Empty(0)},
     {None(), None(), None()}},
    {1, 2},
    kSmallestAngle,
    {{37, 38, {{"Tap Drill Dia.", {1, 1}}, {"Tap Drill Depth", {0, 2}}, {"Thread Depth", {2, 1}}}, Layout::kDrillRead, false, false},
     {39, 42, {{"Thru Tap Drill Dia.", {1, 1}}, {"Thru Tap Drill Depth", {0, 2}}, {"Thread Depth", {2, 1}}}, Layout::kDrillZero, false, false}}};

// The criteria's hole-type code of each page: for a through end condition, and otherwise.
constexpr int kFindCodes[5][2] = {{21, 13}, {30, 24}, {28, 23}, {36, 32}, {42, 38}};

// The names the end condition switches between: the blind one, then the through one.
constexpr const char* kRelabelled[][2] = {{"Hole Dia.", "Thru Hole Dia."},
                                          {"Hole Depth", "Thru Hole Depth"},
                                          {"Tap Drill Dia.", "Thru Tap Drill Dia."},
                                          {"Tap Drill Depth", "Thru Tap Drill Depth"}};

// Covers the depth of the hole itself under its four names. "C'Bore Depth" and "Thread Depth" are
// left out on purpose of the test in ApplyReplaceValues, which writes those into through holes
// too.
bool IsDepthName(const CString& name) {
  return name == "Hole Depth" || name == "Thru Hole Depth" || name == "Tap Drill Depth" || name == "Thru Tap Drill Depth";
}

modCvWzdHole* WizardReader(modFeature* hole) { return hole ? dynamic_cast<modCvWzdHole*>(hole->reader) : nullptr; }

// The reader's value of a name of the hole-type code's entry; null when the entry has none.
modParam<double>* ValueOf(modCvWzdHole& reader, int code, const CString& name) {
  return reader.Dimension(GetHoleParamIndex(code, name));
}

double Read(IWizardHoleFeatureData2* hole, const char* name, long* status = nullptr) {
  return ReadHoleValue(hole, name, status);
}

// A value taken from a hole into a find cell: compared for equality unless its state says
// otherwise.
void Put(CEditDoubleCell* cell, double value, int state) {
  // Callers pass the result of a lookup by place, which may be null. The button's state is what
  // counts later: GetFindCriteria takes the operator from it and not from the one set here.
  if (!cell) return;
  cell->m_value.value = value;
  cell->m_value.op = modParamOpEqual;
  if (CCmpBtn* button = cell->m_pCompareButton.get()) {
    button->m_nState = state;
    ShowCompareButton(button, &button->m_nState);
  }
}

}  // namespace

// The constructors just bind a layout; a page has no cells until BuildRows is called.
CPageInfoCounterBore::CPageInfoCounterBore() : CPageInfoHoleKind(kCounterBore) {}
CPageInfoCounterSink::CPageInfoCounterSink() : CPageInfoHoleKind(kCounterSink) {}
CPageInfoHole::CPageInfoHole() : CPageInfoHoleKind(kHole) {}
CPageInfoTap::CPageInfoTap() : CPageInfoHoleKind(kTap) {}
CPageInfoPTap::CPageInfoPTap() : CPageInfoHoleKind(kPTap) {}

// Rows --------------------------------------------------------------------------------------

void CPageInfoHoleKind::BuildRows(int mode) {
  CResHandleScope scope;
  // Deletes the old cells, so cell pointers obtained before this call must not be used again.
  DeleteRows();
  m_nMode = mode;
  m_strTitle = ToolString(m_layout.title);
  m_nPictureId = m_layout.picture;
  m_nImageStripId = kImageStrip;
  NewImageList();
  // These flags are reset on each build, so PrepareReplace has to be called after BuildRows or its
  // settings are lost.
  m_bDepthEditable = true;
  m_bDrillAngleEditable = true;
  m_bSeveral = false;
  const bool replace = mode == kReplace;
  for (int r = 0; r < m_layout.rows; ++r) {
    CCellInfo* cells[3] = {};
    for (int c = 0; c < 3; ++c) {
      const Layout::Cell& spec = m_layout.cells[r][c];
      if (spec.kind == Layout::Cell::kLabel) {
        auto* label = new CStaticCell;
        label->SetStaticInfo(r, c, spec.image, spec.message ? ToolString(spec.message) : CString());
        cells[c] = label;
      } else if (spec.kind == Layout::Cell::kChoice) {
        auto* items = new CStringList;
        // Item 0 stands for any end condition or for no change, and item k for the end-condition
        // code k - 1: item 1, blind, is code 0.
        items->AddTail(ToolString(replace ? kNoChange : kAnyEndCondition));
        for (int k = 0; k < 6; ++k) items->AddTail(ToolString(kBlind + k));
        auto* choice = new CComboCell;
        choice->SetComboInfo(items, r, c, -1, 0, 0);
        if (replace) choice->m_nEditable = 0;
        cells[c] = choice;
      } else {
        // The name decides the kind of quantity: a name containing "Angle" gets the upper limit
        // kPi, any other kLargestLength. Renaming a cell in a layout can therefore change its
        // range.
        const bool angle = CString(spec.name).Find("Angle") >= 0;
        const bool drill = r == m_layout.drillAngle.row && c == m_layout.drillAngle.column;
        // A search accepts 0 for every number. In a replacement the counterbore's "Hole Dia."
        // starts at kSmallestLength and its "C'Bore Depth" does too, while the cell at the drill
        // angle's place takes the minimum of the layout.
        const double minimum =
            !replace ? 0.0 : angle ? (drill ? m_layout.drillAngleMinimum : kSmallestAngle) : kSmallestLength;
        auto* number = new CEditDoubleCell;
        number->SetEditInfo(r, c, 0, angle ? kPi : kLargestLength, minimum, modParam<double>(0.0), 1);
        cells[c] = number;
      }
      cells[c]->SetName(spec.name ? spec.name : "");
      cells[c]->m_nMode = mode;
    }
    // The row takes over the three cells created above, so nothing is deleted here.
    AddRow(cells[0], cells[1], cells[2]);
  }
}

CEditDoubleCell* CPageInfoHoleKind::Number(int row, int column) const {
  // Null for a label or choice cell as well as for a place outside the rows.
  return dynamic_cast<CEditDoubleCell*>(GetCell(row, column));
}

CComboCell* CPageInfoHoleKind::EndConditionCell() const { return dynamic_cast<CComboCell*>(FindCell("EndCondition")); }

std::vector<CEditDoubleCell*> CPageInfoHoleKind::Numbers() const {
  std::vector<CEditDoubleCell*> out;
  for (int r = 0; r < GetRowCount(); ++r)
    for (int c = 0; c < CRowInfo::kCellCount; ++c)
      if (CEditDoubleCell* cell = Number(r, c)) out.push_back(cell);
  return out;
}

void CPageInfoHoleKind::UpdateRows() {
  CEditDoubleCell* depth = DepthCell();
  CEditDoubleCell* drill = DrillAngleCell();
  // A replacement goes by what was found in the holes, not by the end condition, whose cell is
  // fixed at no change.
  if (m_nMode == kReplace) {
    if (depth) depth->m_nEditable = m_bDepthEditable ? 1 : 0;
    if (drill) drill->m_nEditable = m_bDrillAngleEditable ? 1 : 0;
    return;
  }
  CComboCell* end = EndConditionCell();
  // The decision rests on the text shown and not on the index. Blind makes both cells editable;
  // kBlind + 1 and kBlind + 2 lock both; kBlind + 3 locks the depth but leaves the drill angle
  // editable. The entry for any end condition locks both.
  const CString text = end ? end->GetText() : CString();
  auto is = [&text](int id) { return text == ToolString(id); };
  if (depth) depth->m_nEditable = is(kBlind) || is(kNoChange) ? 1 : 0;
  if (drill) drill->m_nEditable = is(kBlind + 1) || is(kBlind + 2) || is(kAnyEndCondition) ? 0 : 1;
}

// Works in both directions and may be repeated: a through condition turns "Hole Depth" into "Thru
// Hole Depth", and a later blind one turns it back. Names outside the four pairs, such as "Thread
// Depth", are untouched.
void CPageInfoHoleKind::Relabel(int endCondition) {
  const int through = IsThrough(endCondition) ? 1 : 0;
  for (CEditDoubleCell* cell : Numbers())
    for (const auto& pair : kRelabelled)
      if (cell->m_strName == pair[0] || cell->m_strName == pair[1]) cell->m_strName = pair[through];
}

// Find, replace and fill -----------------------------------------------------------------------

void CPageInfoHoleKind::GetFindCriteria(modFeature* findModel, int pageIndex) {
  modCvWzdHole* reader = WizardReader(findModel);
  if (!reader || pageIndex < 0 || pageIndex > 4) return;
  CComboCell* end = EndConditionCell();
  // Selection 0 becomes -1, which is not compared; selection 1 becomes code 0, blind, and is
  // compared for equality.
  const int e = (end ? end->m_nSelection : 0) - 1;
  reader->endCondition.value = e;
  reader->endCondition.op = e == -1 ? modParamOpNone : modParamOpEqual;
  // A blind condition on page 0 gives code 13 and a through one gives 21. The code selects the set
  // of parameter names to use; with the operator none it is not itself a criterion.
  const int code = kFindCodes[pageIndex][IsThrough(e) ? 0 : 1];
  reader->holeType.value = code;
  reader->holeType.op = modParamOpNone;
  qmStrtok names(GetHoleTypeEntry(code), ",");
  // Clears every parameter of the entry first, so that one without a cell on this page cannot keep
  // a comparison from an earlier search. Token 0 is skipped because it is not a parameter name.
  for (int i = 1; i < names.GetCount(); ++i)
    if (modParam<double>* p = ValueOf(*reader, code, names.GetToken(i))) {
      p->value = 0.0;
      p->op = modParamOpNone;
    }
  // Has to precede the lookups below, which find a parameter by the cell's current name.
  Relabel(e);
  for (CEditDoubleCell* cell : Numbers()) {
    if (cell->m_strName.IsEmpty()) continue;
    int op = cell->m_pCompareButton ? StateOperator(cell->m_pCompareButton->m_nState) : modParamOpNone;
    // With any end condition the drill angle cell is locked, so its value is stored but not
    // compared.
    if (cell->m_strName == "Drill Angle" && e == -1) op = modParamOpNone;
    if (modParam<double>* p = ValueOf(*reader, code, cell->m_strName)) {
      p->value = cell->m_value.value;
      p->op = op;
    }
  }
}

void CPageInfoHoleKind::PrepareReplace(modFeature* firstHole, bool several, bool anyBlind, bool anyNotThrough) {
  m_bDepthEditable = anyBlind;
  m_bDrillAngleEditable = anyNotThrough;
  m_bSeveral = several;
  modCvWzdHole* reader = WizardReader(firstHole);
  // Without a reader the page takes the blind names and the values 0.0.
  const int e = reader ? reader->endCondition.value : 0;
  if (CComboCell* end = EndConditionCell()) end->m_nSelection = 0;
  Relabel(e);
  for (CEditDoubleCell* cell : Numbers()) {
    if (cell->m_strName.IsEmpty()) continue;
    const modParam<double>* p = reader ? ValueOf(*reader, reader->holeType.value, cell->m_strName) : nullptr;
    cell->m_value.value = p ? p->value : 0.0;
    cell->m_value.op = p ? p->op : modParamOpEqual;
    // An excluded operator marks a value that is not to be taken as given: the drill angle when
    // all the holes found are through, and every number when there are several holes. The cell
    // still holds the first hole's value.
    if (cell->m_strName == "Drill Angle" && !anyNotThrough) cell->m_value.op = modParamOpExcluded;
    if (several) cell->m_value.op = modParamOpExcluded;
  }
}

void CPageInfoHoleKind::ApplyReplaceValues(modFeature* hole) {
  modCvWzdHole* reader = WizardReader(hole);
  if (!reader) return;
  const int e = reader->endCondition.value;
  // Done anew for each hole, because blind and through holes may be mixed and each stores its
  // values under its own names.
  Relabel(e);
  for (CEditDoubleCell* cell : Numbers()) {
    if (cell->m_strName.IsEmpty()) continue;
    // Depths are written into blind holes only.
    if (IsDepthName(cell->m_strName) && e != 0) continue;
    if (modParam<double>* p = ValueOf(*reader, reader->holeType.value, cell->m_strName)) {
      p->value = cell->m_value.value;
      // The operator goes along with the value, so an excluded cell is passed to the reader as
      // excluded and not skipped here.
      p->op = cell->m_value.op;
    }
  }
}

void CPageInfoHoleKind::FillFromHole(IWizardHoleFeatureData2* hole) {
  // If the type cannot be read, the page keeps what it shows.
  long type = -1;
  if (!hole || FAILED(hole->GetHoleType(&type))) return;
  FillFromHole(hole, int(type));
}

void CPageInfoHoleKind::FillFromHole(IWizardHoleFeatureData2* hole, int type) {
  if (!hole) return;
  const Layout::Fill* fill = nullptr;
  // The type ranges within a layout do not overlap, so at most one fill matches. A type without a
  // fill leaves the page as it is.
  for (const Layout::Fill& f : m_layout.fills)
    if (type >= f.first && type <= f.last) fill = &f;
  if (!fill) return;
  // Starts at -1, so a call that writes nothing selects entry 0. End condition 0 selects entry 1,
  // and 5 selects entry 6; a code outside 0 to 5 selects entry 0.
  long end = -1;
  hole->GetHoleEndCondition(&end);
  if (CComboCell* choice = EndConditionCell()) choice->m_nSelection = end >= 0 && end <= 5 ? int(end) + 1 : 0;
  // A depth is taken from blind holes only; the others keep the depth the page shows.
  auto place = [&](const Layout::Place& at, double value, int state) {
    // Row 0, column 2 holds the hole's depth in all five layouts, so testing the place covers each
    // of its names.
    if (at.row == 0 && at.column == 2 && end != 0) return;
    Put(Number(at.row, at.column), value, state);
  };
  bool diameterBoth = false, depthBoth = false;
  // The order of the values matters: the countersink states below depend on flags set by "Hole
  // Dia." and "Hole Depth", which must therefore come first in the fill.
  for (const Layout::Value& v : fill->values) {
    const CString name(v.name);
    long status = 0;
    double value = Read(hole, v.name, &status);
    if (fill->byStatus && (name == "Hole Dia." || name == "Hole Depth")) {
      // Status 1: the hole keeps the value under its through name.
      bool both = false;
      if (status == 1) {
        long again = 0;
        value = Read(hole, name == "Hole Dia." ? "Thru Hole Dia." : "Thru Hole Depth", &again);
        // True when the value was answered with status 1 under both names. If "Hole Dia." and
        // "Thru Hole Dia." both give 1, "C'Sink Dia." gets state 2; in the other cases it keeps 3.
        both = again == 1;
      }
      (name == "Hole Dia." ? diameterBoth : depthBoth) = both;
    }
    int state = 3;
    if (fill->byStatus && name == "C'Sink Dia.") state = diameterBoth ? 2 : 3;
    if (fill->byStatus && name == "C'Sink Angle") state = depthBoth ? 2 : 3;
    place(v.at, value, state);
  }
  if (fill->zeroCountersink) {
    // Overwrites both countersink cells, so numbers from a hole shown earlier do not remain.
    Put(Number(3, 1), 0.0, 2);
    Put(Number(3, 2), 0.0, 2);
  }
  CEditDoubleCell* drill = DrillAngleCell();
  // kDrillZero does not ask the hole and puts 0.0 with state 2. The other two read the angle and
  // differ in the state alone: 3 for kDrillRead, 2 otherwise.
  if (fill->drill == Layout::kDrillZero)
    Put(drill, 0.0, 2);
  else
    Put(drill, Read(hole, "Drill Angle"), fill->drill == Layout::kDrillRead ? 3 : 2);
}
