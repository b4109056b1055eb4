// Thin lofts: each section walled as a thin extrusion's profile ("ThinType", "Thickness",
// "Thickness2"), the walls joined section to section. A closed section's wall is a band with an
// outer and an inner loop: the loft of the outer loops less the loft of the inner ones, a tube
// open at both ends. An open section's wall is one loop: the loft of those loops.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepTools.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <vector>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {

namespace {

TopoDS_Shape LoftThrough(const std::vector<TopoDS_Wire>& wires) {
  BRepOffsetAPI_ThruSections loft(Standard_True, Standard_False);
  loft.CheckCompatibility(Standard_False);
  for (const TopoDS_Wire& w : wires) loft.AddWire(w);
  try {
    loft.Build();
  } catch (const Standard_Failure&) {
    throw StepFailure{kRebuildFailed};
  }
  if (!loft.IsDone() || !HasSolid(loft.Shape())) throw StepFailure{kRebuildFailed};
  return loft.Shape();
}

}  // namespace

void ThinLoft(State& st, const RebuildStep& step) {
  // A closed thin loft would need its walls joined back to the first section: not made.
  if (step.Number("Closed") != 0 && step.sketches.size() >= 3) throw StepFailure{kRebuildUnsupported};
  std::vector<TopoDS_Wire> outer, inner;
  for (const SketchData* s : step.sketches) {
    if (!s) throw StepFailure{kRebuildProfile};
    TopoDS_Shape wall = ThinProfile(*s, -1, step);
    if (wall.ShapeType() != TopAbs_FACE) throw StepFailure{kRebuildUnsupported};
    const TopoDS_Face& face = TopoDS::Face(wall);
    const TopoDS_Wire out = BRepTools::OuterWire(face);
    outer.push_back(out);
    for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next())
      if (!w.Current().IsSame(out)) inner.push_back(TopoDS::Wire(w.Current()));
  }
  // Every section closed (one inner loop each) or every section open (none).
  if (!inner.empty() && inner.size() != outer.size()) throw StepFailure{kRebuildProfile};
  TopoDS_Shape tool = LoftThrough(outer);
  if (!inner.empty()) {
    BRepAlgoAPI_Cut tube(tool, LoftThrough(inner));
    if (!tube.IsDone() || tube.HasErrors() || !HasSolid(tube.Shape())) throw StepFailure{kRebuildFailed};
    tool = tube.Shape();
  }
  Combine(st, tool, TagMap(), IsCutType(step.type), step.id);
}

}  // namespace partrebuild
}  // namespace halvory::platform
