// Flat patterns of sheets that branch: a plate with flanges along its edges. Each flange is
// unrolled into the plate's plane beyond its edge, as far out as its bend's developed length
// and its flat; where a flange was mitred, the cut plane is carried over along the sheet's
// neutral fibre (the fibre at K x thickness from the bend's inner face, whose length the
// allowance keeps), so the unrolled end follows the bend's sine and then runs straight.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {
// Named (not anonymous): this file shares a unity batch with the rest of the modeller.
namespace flatbranches {

// Chords per mitred end across the bend's developed length.
constexpr int kBendSamples = 48;

// How far out of the edge's side face the neutral fibre lies at `s` along the unrolled flange.
double OutAt(const FlangeLayout& f, double s) {
  const double rho = f.developed / f.angle;
  if (s <= f.developed) return rho * std::sin(f.angle * s / f.developed);
  return rho * std::sin(f.angle) + (s - f.developed) * std::cos(f.angle);
}

// The flange's extent along its edge at `s` out of it: from its start end to its end end.
double StartAt(const FlangeLayout& f, double s) {
  if (!f.start.mitred) return f.start.trim;
  const double a = gp_Vec(f.along).Dot(gp_Vec(f.start.normal)), o = gp_Vec(f.out).Dot(gp_Vec(f.start.normal));
  return (f.start.gap / 2 - OutAt(f, s) * o) / a;
}
double EndAt(const FlangeLayout& f, double s) {
  if (!f.end.mitred) return f.length - f.end.trim;
  const double a = gp_Vec(f.along).Dot(gp_Vec(f.end.normal)), o = gp_Vec(f.out).Dot(gp_Vec(f.end.normal));
  return f.length + (f.end.gap / 2 - OutAt(f, s) * o) / a;
}

// Carries each tagged face through a Boolean onto what it became.
TagMap Carried(const TagMap& tags, BRepAlgoAPI_BooleanOperation& op, const TopoDS_Shape& result) {
  TagMap out;
  for (TagMap::Iterator it(tags); it.More(); it.Next()) {
    for (TopTools_ListIteratorOfListOfShape m(op.Modified(it.Key())); m.More(); m.Next()) AddTags(out, m.Value(), it.Value());
    if (!op.IsDeleted(it.Key())) AddTags(out, it.Key(), it.Value());
  }
  TagMap kept;
  for (TopExp_Explorer ex(result, TopAbs_FACE); ex.More(); ex.Next())
    if (out.IsBound(ex.Current())) kept.Bind(ex.Current(), out.Find(ex.Current()));
  return kept;
}

}  // namespace flatbranches

TopoDS_Shape UnrolledFlange(const FlangeLayout& f) {
  using namespace flatbranches;
  if (!(f.angle > 0) || !(f.developed > 0) || !(f.flat >= 0) || !(f.thickness > 0)) throw StepFailure{kRebuildFailed};
  // The outline in the plate's face: out along each end from the edge, sampled across the bend
  // where the end is mitred; a straight run over the flat.
  std::vector<double> outs{0.0};
  const int samples = f.start.mitred || f.end.mitred ? kBendSamples : 1;
  for (int k = 1; k <= samples; ++k) outs.push_back(f.developed * k / samples);
  if (f.flat > 0) outs.push_back(f.developed + f.flat);
  auto at = [&](double x, double s) { return f.a.Translated(gp_Vec(f.along) * x + gp_Vec(f.out) * s); };
  BRepBuilderAPI_MakePolygon outline;
  for (double s : outs) {
    if (f.start.mitred || s == outs.front() || s == outs.back()) outline.Add(at(StartAt(f, s), s));
    // The flange must keep some width all the way out.
    if (!(EndAt(f, s) - StartAt(f, s) > kPointTolerance)) throw StepFailure{kRebuildFailed};
  }
  for (auto s = outs.rbegin(); s != outs.rend(); ++s)
    if (f.end.mitred || *s == outs.front() || *s == outs.back()) outline.Add(at(EndAt(f, *s), *s));
  outline.Close();
  if (!outline.IsDone()) throw StepFailure{kRebuildFailed};
  BRepBuilderAPI_MakeFace face(outline.Wire(), Standard_True);
  if (!face.IsDone()) throw StepFailure{kRebuildFailed};
  BRepPrimAPI_MakePrism slab(face.Face(), -gp_Vec(f.up) * f.thickness);
  slab.Build();
  if (!slab.IsDone()) throw StepFailure{kRebuildFailed};
  return slab.Shape();
}

void CutFlatBase(SheetState& sheet, const TopoDS_Shape& tool) {
  if (!sheet.flatBranches) return;
  BRepAlgoAPI_Cut cut(sheet.flatBase, tool);
  if (!cut.IsDone() || cut.HasErrors() || !HasSolid(cut.Shape())) throw StepFailure{kRebuildFailed};
  sheet.flatBaseTags = flatbranches::Carried(sheet.flatBaseTags, cut, cut.Shape());
  sheet.flatBase = cut.Shape();
}

TopoDS_Shape FlatWithBranches(const SheetState& sheet, const std::vector<double>& folded, std::uint64_t tag, TagMap& tags) {
  using namespace flatbranches;
  if (!sheet.flatBranches || sheet.flatBase.IsNull()) throw StepFailure{kRebuildUnsupported};
  TagMap all = sheet.flatBaseTags;
  TopTools_ListOfShape tools;
  for (const SheetBranch& b : sheet.branches) {
    const bool keep = std::find(folded.begin(), folded.end(), double(b.place)) != folded.end();
    const TopoDS_Shape& part = keep ? b.folded : b.unrolled;
    tools.Append(part);
    for (TopExp_Explorer ex(part, TopAbs_FACE); ex.More(); ex.Next())
      if (!all.IsBound(ex.Current())) all.Bind(ex.Current(), keep && b.foldedTags.IsBound(ex.Current()) ? b.foldedTags.Find(ex.Current()) : tag);
  }
  if (tools.IsEmpty()) {
    tags = all;
    return sheet.flatBase;
  }
  TopTools_ListOfShape arguments;
  arguments.Append(sheet.flatBase);
  BRepAlgoAPI_Fuse fuse;
  fuse.SetArguments(arguments);
  fuse.SetTools(tools);
  fuse.Build();
  if (!fuse.IsDone() || fuse.HasErrors() || !HasSolid(fuse.Shape())) throw StepFailure{kRebuildFailed};
  tags = Carried(all, fuse, fuse.Shape());
  for (TopExp_Explorer ex(fuse.Shape(), TopAbs_FACE); ex.More(); ex.Next())
    if (!tags.IsBound(ex.Current())) tags.Bind(ex.Current(), tag);
  return fuse.Shape();
}

}  // namespace partrebuild
}  // namespace halvory::platform
