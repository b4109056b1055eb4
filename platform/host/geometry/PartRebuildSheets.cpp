// The sheets of a sheet-metal part: each base flange makes one; features work on the sheet
// their references lie on.
#include <BRepExtrema_DistShapeShape.hxx>

#include <algorithm>
#include <iterator>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {

bool KeepSheetAside(State& st) {
  if (!st.sheet.made) return false;
  SheetState fresh;
  // The part's values stay; so does the count of its bends.
  const SheetState& old = st.sheet;
  fresh.defaults = old.defaults;
  fresh.thickness = old.thickness;
  fresh.radius = old.radius;
  fresh.allowanceType = old.allowanceType;
  fresh.kFactor = old.kFactor;
  fresh.allowance = old.allowance;
  fresh.deduction = old.deduction;
  fresh.bendsMade = old.bendsMade;
  st.otherSheets[old.baseId] = old;
  st.sheet = fresh;
  return true;
}

void TakeSheetBack(State& st) {
  if (st.otherSheets.empty()) return;
  // The sheet kept aside last is the one of the latest base flange (ids grow in feature order).
  auto last = std::prev(st.otherSheets.end());
  const long made = st.sheet.bendsMade;
  st.sheet = last->second;
  st.sheet.bendsMade = std::max(st.sheet.bendsMade, made);
  st.otherSheets.erase(last);
}

void RequireApart(const State& st, const TopoDS_Shape& sheet) {
  if (st.otherSheets.empty() || st.shape.IsNull()) return;
  BRepExtrema_DistShapeShape distance(st.shape, sheet);
  if (!distance.IsDone() || distance.Value() < kPointTolerance) throw StepFailure{kRebuildUnsupported};
}

namespace {

// Makes the sheet of base flange `base` the current one.
void SwitchTo(State& st, long base) {
  if (base == st.sheet.baseId && st.sheet.made) return;
  auto it = st.otherSheets.find(base);
  if (it == st.otherSheets.end()) return;
  const long made = st.sheet.bendsMade;
  SheetState next = it->second;
  st.otherSheets.erase(it);
  if (st.sheet.made) st.otherSheets[st.sheet.baseId] = st.sheet;
  st.sheet = next;
  st.sheet.bendsMade = made;
}

}  // namespace

void UseSheetOf(State& st, const RebuildStep& step) {
  if (st.otherSheets.empty() || step.references.empty() || step.references[0].faces.empty()) return;
  const long owner = long(step.references[0].faces[0] >> 32);
  auto it = st.sheetOf.find(owner);
  if (it != st.sheetOf.end()) SwitchTo(st, it->second);
}

void EverySheet(State& st, void (*run)(State&, const RebuildStep&), const RebuildStep& step) {
  std::vector<long> others;
  for (const auto& [base, sheet] : st.otherSheets) others.push_back(base);
  run(st, step);
  const long current = st.sheet.baseId;
  for (long base : others) {
    SwitchTo(st, base);
    run(st, step);
  }
  SwitchTo(st, current);
}

}  // namespace partrebuild
}  // namespace halvory::platform
