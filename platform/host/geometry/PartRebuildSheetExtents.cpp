// How far a sheet-metal extent runs: a base flange's depth in each direction, an edge flange's
// length, a jog's offset, from their end conditions and the references those name.
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <gp_Pln.hxx>

#include <cmath>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {

double ExtentLength(const State& st, long condition, const EntityReference* ref, const gp_Pnt& from, const gp_Dir& dir,
                    double blind, bool offsetReversed) {
  if (condition == 1) return blind;
  if (condition < 2 || condition > 4) throw StepFailure{kRebuildUnsupported};
  if (!ref) throw StepFailure{kRebuildReferenceMissing};
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  if (condition == 2) {
    if (ref->kind != 3) throw StepFailure{kRebuildReferenceMissing};
    return gp_Vec(from, BRep_Tool::Pnt(ResolveVertex(st, *ref))).Dot(gp_Vec(dir));
  }
  if (ref->kind != 2) throw StepFailure{kRebuildReferenceMissing};
  BRepAdaptor_Surface surface(ResolveFace(st, *ref));
  // The end runs square to the extent: a plane facing along it.
  if (surface.GetType() != GeomAbs_Plane) throw StepFailure{kRebuildUnsupported};
  const gp_Pln plane = surface.Plane();
  if (std::abs(std::abs(gp_Vec(plane.Axis().Direction()).Dot(gp_Vec(dir))) - 1.0) > 1e-9) throw StepFailure{kRebuildUnsupported};
  const double reach = gp_Vec(from, plane.Location()).Dot(gp_Vec(dir));
  // An offset ends short of the face, towards where the extent starts (reversed: beyond it).
  return condition == 4 ? reach + (offsetReversed ? blind : -blind) : reach;
}

void BaseFlangeExtent(const State& st, const RebuildStep& step, const gp_Pnt& origin, const gp_Dir& normal, gp_Vec& shift,
                      gp_Vec& extrusion) {
  const gp_Dir dir = step.Number("ReverseDirection") != 0 ? normal.Reversed() : normal;
  const long first = long(step.Number("EndCondition", 1));
  const long count = long(step.Number("DirectionCount", 1));
  if (first == 5) {
    // Mid plane: the depth split evenly about the sketch plane.
    const double depth = step.Number("Depth");
    if (!(depth > 0)) throw StepFailure{kRebuildFailed};
    shift = -gp_Vec(dir) * (depth / 2);
    extrusion = gp_Vec(dir) * depth;
    return;
  }
  if (count != 1 && count != 2) throw StepFailure{kRebuildFailed};
  // The references in order: that of direction 1's end condition, then direction 2's.
  size_t next = 0;
  auto reference = [&](long condition) -> const EntityReference* {
    if (condition < 2 || condition > 4) return nullptr;
    return next < step.references.size() ? &step.references[next++] : nullptr;
  };
  const EntityReference* ref1 = reference(first);
  const double forward = ExtentLength(st, first, ref1, origin, dir, step.Number("Depth"), step.Number("OffsetReversed") != 0);
  double backward = 0.0;
  if (count == 2) {
    const long second = long(step.Number("EndCondition2", 1));
    if (second == 5) throw StepFailure{kRebuildFailed};  // mid plane is a condition of direction 1 only
    const EntityReference* ref2 = reference(second);
    backward = ExtentLength(st, second, ref2, origin, dir.Reversed(), step.Number("Depth2"), step.Number("OffsetReversed2") != 0);
    if (!(backward > kPointTolerance)) throw StepFailure{kRebuildFailed};
  }
  if (!(forward > kPointTolerance)) throw StepFailure{kRebuildFailed};
  shift = -gp_Vec(dir) * backward;
  extrusion = gp_Vec(dir) * (forward + backward);
}

}  // namespace partrebuild
}  // namespace halvory::platform
