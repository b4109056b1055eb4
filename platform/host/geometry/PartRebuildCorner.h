// Private to the parametric modeller: rips and corner treatments of sheets (PartRebuildRip.cpp,
// PartRebuildCorners.cpp). OCCT types appear here, so only the modeller's own .cpp files
// include it.
#pragma once

#include <TopoDS_Face.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {

// Two walls meeting square along a straight edge, in the corner's section: x runs along the
// first wall (the edge's first face) away from the corner, y along the second; the first wall
// fills 0 <= y <= t1, the second 0 <= x <= t2; the origin is the corner's outer line at the
// edge's start, `along` the edge over `length`. `outer`: the edge is the outer one.
struct WallCorner {
  gp_Pnt origin;
  gp_Dir x, y, along;
  double t1 = 0, t2 = 0, length = 0;
  bool outer = true;
  gp_Pnt At(double u, double v, double s = 0) const {
    return origin.Translated(gp_Vec(x) * u + gp_Vec(y) * v + gp_Vec(along) * s);
  }
};

// The outward normal of a planar face; false for other faces (PartRebuildCorners.cpp).
bool OutwardNormal(const TopoDS_Face& face, gp_Dir& normal);

// The corner at the edge a reference names (error 7 for edges other than straight ones
// between square planar faces) (PartRebuildRip.cpp).
WallCorner CornerAtEdge(const State& st, const EntityReference& ref);

// A rip along each edge its references name, "Gap" wide ("EdgeOptions": per edge 0 out of the
// first face's wall, 1 the second's, 2 on the diagonal) (PartRebuildRip.cpp).
void Rip(State& st, const RebuildStep& step);
// The flat pattern of a ripped closed sheet that no base flange made: the walls standing on the
// fixed face's wall turned down into its plane (PartRebuildRip.cpp).
void FlattenWalls(State& st, const RebuildStep& step);
// Break corners: the corner edges across the sheet's thickness, named or at the corners of the
// faces named, chamfered ("BreakType" 1, "Size" the distance) or rounded (2, the radius)
// (PartRebuildCorners.cpp).
void BreakCorner(State& st, const RebuildStep& step);
// Closed corners: each face named (the end of a wall at an open corner) carried on to the
// face across the gap, "Gap" short of it (PartRebuildCorners.cpp).
void ClosedCorner(State& st, const RebuildStep& step);

}  // namespace partrebuild
}  // namespace halvory::platform
