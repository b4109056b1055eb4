// Where an extrusion starts and which way it runs, from its start condition and the references
// that name its start and its direction.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS.hxx>
#include <gp_Vec.hxx>

#include <cmath>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {

ExtrudeReferenceRoles ExtrudeRoles(size_t count, long startCondition, long directionReferences) {
  ExtrudeReferenceRoles roles;
  const size_t start = startCondition == 1 || startCondition == 2 ? 1 : 0;
  roles.directionCount = directionReferences == 1 || directionReferences == 2 ? size_t(directionReferences) : 0;
  if (count < start + roles.directionCount) {
    roles.complete = false;
    roles.directionCount = 0;
    return roles;
  }
  roles.directionFirst = count - start - roles.directionCount;
  if (start) roles.start = long(count - 1);
  return roles;
}

namespace partrebuild {

namespace {

constexpr double kParallel = 1e-9;

// The direction one reference or a pair of them names: a straight edge, a planar face's normal,
// or from the first vertex to the second.
gp_Vec DirectionOf(const State& st, const RebuildStep& step, const ExtrudeReferenceRoles& roles) {
  const EntityReference& first = step.references[roles.directionFirst];
  if (roles.directionCount == 2) {
    if (first.kind != 3 || step.references[roles.directionFirst + 1].kind != 3) throw StepFailure{kRebuildReferenceMissing};
    const gp_Pnt a = BRep_Tool::Pnt(ResolveVertex(st, first));
    const gp_Pnt b = BRep_Tool::Pnt(ResolveVertex(st, step.references[roles.directionFirst + 1]));
    if (a.Distance(b) < kPointTolerance) throw StepFailure{kRebuildFailed};
    return gp_Vec(a, b);
  }
  if (first.kind == 1) {
    BRepAdaptor_Curve curve(ResolveEdge(st, first));
    if (curve.GetType() != GeomAbs_Line) throw StepFailure{kRebuildFailed};
    return gp_Vec(curve.Line().Direction());
  }
  if (first.kind == 2) {
    BRepAdaptor_Surface surface(ResolveFace(st, first));
    if (surface.GetType() != GeomAbs_Plane) throw StepFailure{kRebuildFailed};
    return gp_Vec(surface.Plane().Axis().Direction());
  }
  throw StepFailure{kRebuildReferenceMissing};
}

}  // namespace

void ExtrusionPlacement(const State& st, const RebuildStep& step, const Frame& f, gp_Vec& dir, gp_Vec& lift) {
  const long startCondition = long(step.Number("StartCondition"));
  const ExtrudeReferenceRoles roles =
      ExtrudeRoles(step.references.size(), startCondition, long(step.Number("DirectionReferences")));
  if (!roles.complete) throw StepFailure{kRebuildReferenceMissing};
  const gp_Vec normal(f.normal);
  dir = normal;
  if (roles.directionCount > 0) {
    if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
    dir = DirectionOf(st, step, roles);
    const double along = dir.Normalized().Dot(normal);
    // A direction in the sketch plane sweeps nothing.
    if (std::abs(along) < 1e-6) throw StepFailure{kRebuildFailed};
    dir.Normalize();
    // Towards the sketch's side of the plane, as the normal runs.
    if (along < 0) dir.Reverse();
  }
  if (step.Number("ReverseDirection") != 0) dir.Reverse();
  // The start plane lies parallel to the sketch plane, `height` off it: the profile moves
  // there along the normal, as the sketch plane would.
  double height = 0.0;
  if (startCondition == 3) {
    height = step.Number("StartOffset") * (step.Number("StartOffsetReversed") != 0 ? -1 : 1);
  } else if (startCondition == 1 || startCondition == 2) {
    if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
    const EntityReference& ref = step.references[size_t(roles.start)];
    gp_Pnt through;
    if (startCondition == 2) {
      if (ref.kind != 3) throw StepFailure{kRebuildReferenceMissing};
      through = BRep_Tool::Pnt(ResolveVertex(st, ref));
    } else {
      if (ref.kind != 2) throw StepFailure{kRebuildReferenceMissing};
      BRepAdaptor_Surface surface(ResolveFace(st, ref));
      // The profile moves to the surface as a whole: a plane square to the sketch normal.
      if (surface.GetType() != GeomAbs_Plane) throw StepFailure{kRebuildUnsupported};
      const gp_Pln plane = surface.Plane();
      if (std::abs(std::abs(gp_Vec(plane.Axis().Direction()).Dot(normal)) - 1.0) > kParallel)
        throw StepFailure{kRebuildUnsupported};
      through = plane.Location();
    }
    height = gp_Vec(f.origin, through).Dot(normal);
  }
  lift = normal * height;
}

}  // namespace partrebuild
}  // namespace halvory::platform
