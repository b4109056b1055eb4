// Face fillets (fillet type 2) of the parametric modeller: the round between two sets of faces
// where they meet, made on the edges the two sets share; and the radii of variable fillets
// (type 1).
#include <BRepAdaptor_Surface.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopoDS.hxx>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {

std::vector<TopoDS_Edge> FaceFilletEdges(const State& st, const RebuildStep& step) {
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  std::vector<TopoDS_Face> faces;
  for (const auto& ref : step.references)
    if (ref.kind == 2) faces.push_back(ResolveFace(st, ref));
  const long first = long(step.Number("FirstFaceSetCount"));
  if (first < 1 || size_t(first) >= faces.size()) throw StepFailure{kRebuildReferenceMissing};
  // A section that is not a circle's arc is not made here.
  if (step.Number("CurvatureContinuous") != 0) throw StepFailure{kRebuildUnsupported};
  if (step.Number("ConstantWidth") != 0)
    for (const TopoDS_Face& f : faces)
      if (BRepAdaptor_Surface(f).GetType() != GeomAbs_Plane) throw StepFailure{kRebuildUnsupported};
  auto inSet = [&](const TopoDS_Shape& face, size_t from, size_t to) {
    for (size_t k = from; k < to; ++k)
      if (faces[k].IsSame(face)) return true;
    return false;
  };
  TopTools_IndexedDataMapOfShapeListOfShape around;
  TopExp::MapShapesAndUniqueAncestors(st.shape, TopAbs_EDGE, TopAbs_FACE, around);
  std::vector<TopoDS_Edge> edges;
  for (int i = 1; i <= around.Extent(); ++i) {
    bool one = false, two = false;
    for (TopTools_ListIteratorOfListOfShape it(around(i)); it.More(); it.Next()) {
      one = one || inSet(it.Value(), 0, size_t(first));
      two = two || inSet(it.Value(), size_t(first), faces.size());
    }
    if (one && two) edges.push_back(TopoDS::Edge(around.FindKey(i)));
  }
  // Sets that do not meet would need a round bridging a gap, which this modeller does not make.
  if (edges.empty()) throw StepFailure{kRebuildUnsupported};
  return edges;
}

std::vector<double> VariableFilletRadii(const RebuildStep& step, size_t edges) {
  std::vector<double> ends(2 * edges, step.Number("Radius"));
  // A variable-radius feature's ends default to its start and end radii.
  if (step.type == "VarFillet")
    for (size_t k = 0; k < ends.size(); ++k) ends[k] = step.Number(k % 2 == 0 ? "StartRadius" : "EndRadius");
  const std::vector<double> own = NumberList(step.Text("ItemRadii"));
  for (size_t k = 0; k < own.size() && k < ends.size(); ++k) ends[k] = own[k];
  for (double r : ends)
    if (!(r > 0)) throw StepFailure{kRebuildFailed};
  return ends;
}

}  // namespace partrebuild
}  // namespace halvory::platform
