// Ribs of the parametric modeller: each line of the rib's open sketch thickened across the
// sketch plane and run within the sketch plane to the body, filling the space between the line
// and the body (inside the body's box; a rib that runs out of the box meets no body and fails).
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {

namespace rib_geometry {

// The part of the rib one sketch line makes: the line's cross-section across the sketch plane
// (a band of the thickness, tapered by the draft) run away from the line over `reach`, swept
// along the line, kept where it lies between the line and the body.
TopoDS_Shape LineRib(const State& st, const Frame& frame, const SketchSegmentData& line, const RebuildStep& step,
                     const TopoDS_Shape& box, double reach) {
  const gp_Pnt a = At(frame, line.points[0], line.points[1]);
  const gp_Pnt b = At(frame, line.points[2], line.points[3]);
  const double length = a.Distance(b);
  if (!(length > kPointTolerance)) throw StepFailure{kRebuildProfile};
  const gp_Vec along(a, b);
  const gp_Vec normal(frame.normal);
  // The material lies on the right of the line seen against the sketch normal, or on its left
  // with "FlipMaterial".
  gp_Vec away = along.Normalized().Crossed(normal);
  if (step.Number("FlipMaterial") != 0) away.Reverse();
  const double t = step.Number("Thickness");
  if (!(t > 0)) throw StepFailure{kRebuildFailed};
  // Across the sketch plane: both sides share the thickness, one side takes all of it.
  double lo = 0.0, hi = t;
  if (step.Number("BothSides", 1) != 0) lo = -t / 2, hi = t / 2;
  else if (step.Number("SecondSide") != 0) lo = -t, hi = 0.0;
  // The draft widens the band away from the line (outward) or narrows it, on both faces.
  double slope = 0.0;
  if (step.Number("Draft") != 0) {
    slope = std::tan(step.Number("DraftAngle"));
    if (!std::isfinite(slope) || std::fabs(slope) >= 1.0) throw StepFailure{kRebuildFailed};
    if (step.Number("DraftOutward") == 0) slope = -slope;
  }
  // A narrowing band ends before its faces meet.
  if (slope < 0) reach = std::min(reach, 0.9 * (hi - lo) / (2 * -slope));
  const double grow = slope * reach;
  BRepBuilderAPI_MakePolygon section(a.Translated(normal * lo), a.Translated(normal * hi),
                                     a.Translated(away * reach + normal * (hi + grow)),
                                     a.Translated(away * reach + normal * (lo - grow)), Standard_True);
  if (!section.IsDone()) throw StepFailure{kRebuildFailed};
  BRepBuilderAPI_MakeFace face(section.Wire(), Standard_True);
  if (!face.IsDone()) throw StepFailure{kRebuildFailed};
  BRepPrimAPI_MakePrism band(face.Face(), along);
  band.Build();
  if (!band.IsDone()) throw StepFailure{kRebuildFailed};
  BRepAlgoAPI_Common inside(band.Shape(), box);
  if (!inside.IsDone() || inside.HasErrors()) throw StepFailure{kRebuildFailed};
  BRepAlgoAPI_Cut open;
  BuildWithTool(open, inside.Shape(), st.shape, NoneInverted(st, {&inside.Shape()}));
  if (!open.IsDone() || open.HasErrors()) throw StepFailure{kRebuildFailed};
  // Of the space the band crosses, only the pieces at the line belong to the rib, and only
  // when the body closes them: a piece that runs on to the body's box in the material's
  // direction found no body there.
  const TopoDS_Vertex middle = BRepBuilderAPI_MakeVertex(a.Translated(along * 0.5 + normal * ((lo + hi) / 2)));
  Bnd_Box limits;
  BRepBndLib::AddOptimal(box, limits, Standard_False, Standard_False);
  double lim[6];
  limits.Get(lim[0], lim[1], lim[2], lim[3], lim[4], lim[5]);
  const double dir[3] = {away.X(), away.Y(), away.Z()};
  BRep_Builder builder;
  TopoDS_Compound kept;
  builder.MakeCompound(kept);
  bool any = false;
  for (TopExp_Explorer ex(open.Shape(), TopAbs_SOLID); ex.More(); ex.Next()) {
    BRepExtrema_DistShapeShape distance(ex.Current(), middle);
    if (!distance.IsDone() || distance.Value() >= 1e-6) continue;
    Bnd_Box piece;
    BRepBndLib::AddOptimal(ex.Current(), piece, Standard_False, Standard_False);
    double p[6];
    piece.Get(p[0], p[1], p[2], p[3], p[4], p[5]);
    for (int i = 0; i < 3; ++i)
      if ((dir[i] < -1e-9 && p[i] <= lim[i] + 1e-7) || (dir[i] > 1e-9 && p[i + 3] >= lim[i + 3] - 1e-7))
        throw StepFailure{kRebuildFailed};
    builder.Add(kept, ex.Current());
    any = true;
  }
  if (!any) throw StepFailure{kRebuildFailed};
  return kept;
}

}  // namespace rib_geometry

void Rib(State& st, const RebuildStep& step) {
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  // Ribs run within the sketch plane; one run normal to it is not made here.
  if (step.Number("ExtrusionDirection") != 0) throw StepFailure{kRebuildUnsupported};
  const SketchData& sketch = FirstSketch(step);
  const Frame frame = FrameOf(sketch);
  Bnd_Box bounds;
  BRepBndLib::AddOptimal(st.shape, bounds, Standard_False, Standard_False);
  if (bounds.IsVoid()) throw StepFailure{kRebuildFailed};
  double x0, y0, z0, x1, y1, z1;
  bounds.Get(x0, y0, z0, x1, y1, z1);
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
  const double reach = Diagonal(st.shape);
  BRep_Builder builder;
  TopoDS_Compound tool;
  builder.MakeCompound(tool);
  int lines = 0;
  for (const SketchSegmentData& s : sketch.segments) {
    if (s.construction || s.kind == kSegmentText) continue;
    if (s.kind != kSegmentLine || s.points.size() < 4) throw StepFailure{kRebuildUnsupported};
    builder.Add(tool, rib_geometry::LineRib(st, frame, s, step, box, reach));
    ++lines;
  }
  if (lines == 0) throw StepFailure{kRebuildProfile};
  Combine(st, tool, TagMap(), false, step.id);
}

}  // namespace partrebuild
}  // namespace halvory::platform
