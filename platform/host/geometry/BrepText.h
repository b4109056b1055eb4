// Checks on BREP text and on the shapes read from it, so that a damaged or hostile body is
// refused before the modeller spends minutes or gigabytes on it, and a shape that is no sound
// body (nothing in it, points that are not numbers, tolerances far beyond its size, faces
// without bounds) never becomes one. Internal to the geometry side: OCCT types appear here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <Bnd_Box.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

namespace halvory::platform::geometry {

// The instructions the walks over a text's words and over a B-spline's poles are made of: plain
// loops, SSE2 (all x86-64 processors have it) or AVX2 with POPCNT and BMI. The checks take the
// best this processor has, decided once.
enum class VectorPath { kPlain, kSse2, kAvx2 };
// Whether this build and processor can take `path`.
bool HasVectorPath(VectorPath path);
// While it lives, the checks on this thread take `path` (the plain loops where this build or
// processor has it not): for tests that try each path.
class ScopedVectorPath {
 public:
  explicit ScopedVectorPath(VectorPath path);
  ~ScopedVectorPath();
  ScopedVectorPath(const ScopedVectorPath&) = delete;
  ScopedVectorPath& operator=(const ScopedVectorPath&) = delete;

 private:
  int m_before;
};

// Walks the sections of BREP text (locations, 2D and 3D curves, polygons, surfaces,
// triangulations) as the modeller's reader will, checking every count against the text that is
// left to hold its items, degrees against the modeller's maximum and the nesting of curves and
// surfaces built on others. Answers "" when the text may be given to the reader, else the fault.
std::string CheckBrepCounts(std::string_view text);

// Checks a shape that is to be a body: it holds a face or an edge, no empty solid or shell,
// finite points and bounds, tolerances finite and at most 5% of its size (or 0.1 mm) and, with
// `modellerCheck`, passes the modeller's check. Answers "" or the fault.
std::string CheckBodyShape(const TopoDS_Shape& shape, bool modellerCheck);

// A face's parameter box (u0, u1, v0, v1) as a caller that keeps them already gives it; false
// where it has none for the face.
using FaceUVBox = std::function<bool(const TopoDS_Face& face, double box[4])>;
// The same check, with the faces' parameter boxes from `uvBox` where it gives them.
std::string CheckBodyShape(const TopoDS_Shape& shape, bool modellerCheck, const FaceUVBox& uvBox);

// The edges and vertices of the shape as a caller has them mapped already (each once, as the
// modeller's mapping of that kind makes them).
struct KnownSubShapes {
  const TopTools_IndexedMapOfShape& edges;
  const TopTools_IndexedMapOfShape& vertices;
};
// The same check, the points and tolerances taken over `known` once each rather than at every
// use of a shared vertex or edge; the answer is the same, a fault named as the check above
// names it.
std::string CheckBodyShape(const TopoDS_Shape& shape, bool modellerCheck, const FaceUVBox& uvBox,
                           const KnownSubShapes& known);

// Adds the shape to `box` as the modeller bounds it from its geometry (no triangulation), a
// curved face's parameter box taken from `uvBox` where it answers: the modeller's own bounding
// works out each curved face's parameter box again and bounds a B-spline face through a fresh
// copy of its surface or of its poles. A B-spline face over its surface's whole range is bounded
// by its poles where the surface keeps them, to the same box. A face whose surface sits at a
// location of its own goes through the modeller's adaptor as the modeller's bounding does (the
// copy included), over the kept box; planes (bounded by their edges) and faces without a surface
// are bounded by the modeller itself.
void AddShapeBox(const TopoDS_Shape& shape, const FaceUVBox* uvBox, Bnd_Box& box);

}  // namespace halvory::platform::geometry
