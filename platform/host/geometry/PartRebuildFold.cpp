// Unfolding and folding bends of a sheet: an unfold lays the bends of the features it names
// flat (each becomes a flat of its developed length), a fold bends them back; "FlattenBends"
// lays every bend of the part flat, "ProcessBends" bends back every bend lying flat. The face
// the first reference names stays where it is; without one the base flange's first flat does.
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {
// Named (not anonymous): this file shares a unity batch with the rest of the modeller.
namespace foldbends {

// The feature that made a piece of the chain: the owner of its faces' tags.
long OwnerOf(const SheetPiece& piece) { return long(piece.tagA >> 32); }

// The piece of the chain one of whose broad faces carries `tag` (a bend lying flat carries
// its unfold's tag); -1 when none.
long PieceWithFace(const SheetState& sheet, std::uint64_t tag) {
  for (size_t i = 0; i < sheet.chain.size(); ++i) {
    const SheetPiece& p = sheet.chain[i];
    if (p.flat ? p.flatTag == tag : p.tagA == tag || p.tagB == tag) return long(i);
  }
  return -1;
}

}  // namespace foldbends

bool IsFoldType(const std::string& t) { return t == "Fold" || t == "UnFold" || t == "FlattenBends" || t == "ProcessBends"; }

void Fold(State& st, const RebuildStep& step) {
  using namespace foldbends;
  SheetState& sheet = st.sheet;
  const bool whole = step.type == "FlattenBends" || step.type == "ProcessBends";
  const bool unfold = step.type == "UnFold" || step.type == "FlattenBends";
  if (st.shape.IsNull() || !sheet.made) throw StepFailure{kRebuildNoBody};
  // The bends to change: every bend of the part, or those of the features named.
  std::vector<size_t> bends;
  // Process bends leave flat the bends whose places "FlatBends" lists (their bend
  // sub-features are suppressed).
  const std::vector<double> keptFlat = step.type == "ProcessBends" ? NumberList(step.Text("FlatBends")) : std::vector<double>{};
  for (size_t i = 0; i < sheet.chain.size(); ++i) {
    const SheetPiece& p = sheet.chain[i];
    if (p.angle == 0) continue;
    if (!keptFlat.empty() && std::find(keptFlat.begin(), keptFlat.end(), double(p.place)) != keptFlat.end()) continue;
    if (whole ? p.flat != unfold : std::find(step.seeds.begin(), step.seeds.end(), OwnerOf(p)) != step.seeds.end())
      bends.push_back(i);
  }
  if (whole && bends.empty()) return;  // nothing lies bent (flat) to flatten (bend back)
  if (sheet.branched) throw StepFailure{kRebuildUnsupported};
  if (step.seeds.empty() && !whole) throw StepFailure{kRebuildReferenceMissing};
  // Every feature named must have a bend on this sheet.
  for (long seed : step.seeds)
    if (std::none_of(bends.begin(), bends.end(), [&](size_t i) { return OwnerOf(sheet.chain[i]) == seed; }))
      throw StepFailure{kRebuildReferenceMissing};
  // An unfold takes bends that are bent, a fold bends that lie flat.
  for (size_t i : bends)
    if (sheet.chain[i].flat == unfold) throw StepFailure{kRebuildFailed};
  // The fixed face: the piece it lies on keeps its place (not a bend that changes).
  long fixed = -1;
  if (!whole && !step.references.empty()) {
    const EntityReference& ref = step.references[0];
    if (ref.kind != 2 || ref.faces.empty()) throw StepFailure{kRebuildReferenceMissing};
    fixed = PieceWithFace(sheet, ref.faces[0]);
    if (fixed < 0) throw StepFailure{kRebuildReferenceMissing};
    if (std::find(bends.begin(), bends.end(), size_t(fixed)) != bends.end()) throw StepFailure{kRebuildFailed};
  }
  const std::vector<bool> none(sheet.chain.size(), false);
  gp_Pnt before;
  gp_Dir beforeDir, beforeThick;
  if (fixed >= 0) PiecePlacement(sheet, none, size_t(fixed), before, beforeDir, beforeThick);
  const SheetState kept = sheet;
  for (size_t i : bends) {
    SheetPiece& p = sheet.chain[i];
    p.flat = unfold;
    // A bend laid flat by the whole-part feature is its k-th bend's zone; an unfold's flat is
    // the unfold's.
    p.flatTag = !unfold ? 0 : whole ? FeatureFaceTag(step.id, kTagBend + 16 * std::uint32_t(p.place)) : FeatureFaceTag(step.id, kTagOther);
    if (unfold && !(DevelopedBendLength(p.angle, p.radius, sheet.thickness, p.allowanceType, p.allowanceValue) > 0)) {
      sheet = kept;
      throw StepFailure{kRebuildUnsupported};  // a bend table's or an impossible allowance
    }
  }
  // Move the sheet's frame so that the fixed piece lies where it lay.
  if (fixed >= 0) {
    gp_Pnt after;
    gp_Dir afterDir, afterThick;
    PiecePlacement(sheet, none, size_t(fixed), after, afterDir, afterThick);
    gp_Trsf move;
    move.SetDisplacement(gp_Ax3(after, afterDir.Crossed(afterThick), afterDir), gp_Ax3(before, beforeDir.Crossed(beforeThick), beforeDir));
    sheet.origin.Transform(move);
    sheet.along.Transform(move);
    sheet.thick.Transform(move);
  }
  // The ends face where the chain now takes them.
  gp_Pnt end;
  gp_Dir dir;
  PiecePlacement(sheet, none, 0, end, dir, sheet.firstThick);
  PiecePlacement(sheet, none, sheet.chain.size(), end, dir, sheet.lastThick);
  try {
    RemakeSheet(st, sheet.baseId);
  } catch (...) {
    sheet = kept;
    throw;
  }
}

}  // namespace partrebuild
}  // namespace halvory::platform
