// Corner treatments of a sheet: break corners (the corner edges across its thickness chamfered
// or rounded) and closed corners (the end of a wall carried on across an open corner).
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GProp_GProps.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Lin.hxx>

#include <cmath>
#include <vector>

#include "platform/host/geometry/PartRebuildCorner.h"
#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {

bool OutwardNormal(const TopoDS_Face& face, gp_Dir& normal) {
  BRepAdaptor_Surface s(face);
  if (s.GetType() != GeomAbs_Plane) return false;
  normal = s.Plane().Axis().Direction();
  if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
  return true;
}

// Named (not anonymous): this file shares a unity batch with the rest of the modeller.
namespace cornertreatment {

// A corner edge: straight, as long as the sheet is thick, between two planar faces that make a
// convex corner. Answers one of its faces (the chamfer measures from it), null otherwise.
TopoDS_Face CornerEdgeFace(const TopTools_IndexedDataMapOfShapeListOfShape& edgeFaces, const TopoDS_Edge& edge, double thickness) {
  BRepAdaptor_Curve c(edge);
  if (c.GetType() != GeomAbs_Line) return {};
  const gp_Pnt a = c.Value(c.FirstParameter()), b = c.Value(c.LastParameter());
  if (std::abs(a.Distance(b) - thickness) > 1e-7) return {};
  const int i = edgeFaces.FindIndex(edge);
  if (i == 0 || edgeFaces(i).Extent() != 2) return {};
  TopoDS_Face faces[2];
  gp_Dir normals[2];
  int k = 0;
  for (TopTools_ListIteratorOfListOfShape it(edgeFaces(i)); it.More(); it.Next(), ++k) {
    faces[k] = TopoDS::Face(it.Value());
    if (!OutwardNormal(faces[k], normals[k])) return {};
  }
  if (normals[0].IsParallel(normals[1], 1e-9)) return {};
  // Convex: the first face runs away from the edge against the second's normal.
  GProp_GProps props;
  BRepGProp::SurfaceProperties(faces[0], props);
  if (gp_Vec(a, props.CentreOfMass()).Dot(gp_Vec(normals[1])) >= 0) return {};
  return faces[0];
}

}  // namespace cornertreatment

void BreakCorner(State& st, const RebuildStep& step) {
  using namespace cornertreatment;
  if (st.shape.IsNull() || !(st.sheet.thickness > 0)) throw StepFailure{kRebuildNoBody};
  if (step.references.empty()) throw StepFailure{kRebuildReferenceMissing};
  const long type = long(step.Number("BreakType", 1));
  const double size = step.Number("Size");
  if (type != 1 && type != 2) throw StepFailure{kRebuildUnsupported};
  if (!(size > 0)) throw StepFailure{kRebuildFailed};
  const double t = st.sheet.thickness;
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces, vertexEdges;
  TopExp::MapShapesAndUniqueAncestors(st.shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  TopExp::MapShapesAndUniqueAncestors(st.shape, TopAbs_VERTEX, TopAbs_EDGE, vertexEdges);
  std::vector<TopoDS_Edge> edges;
  std::vector<TopoDS_Face> from;
  std::vector<size_t> owner;  // the reference each edge came from
  auto add = [&](const TopoDS_Edge& e, size_t k) {
    for (const TopoDS_Edge& had : edges)
      if (had.IsSame(e)) return true;
    const TopoDS_Face f = CornerEdgeFace(edgeFaces, e, t);
    if (f.IsNull()) return false;
    edges.push_back(e);
    from.push_back(f);
    owner.push_back(k);
    return true;
  };
  for (size_t k = 0; k < step.references.size(); ++k) {
    const EntityReference& ref = step.references[k];
    if (ref.kind == 1) {
      // A named edge must be a corner edge; others are not broken here.
      if (!add(ResolveEdge(st, ref), k)) throw StepFailure{kRebuildUnsupported};
      continue;
    }
    if (ref.kind != 2) throw StepFailure{kRebuildReferenceMissing};
    // A face: the corner edges at its corners, square to it.
    const TopoDS_Face face = ResolveFace(st, ref);
    gp_Dir normal;
    if (!OutwardNormal(face, normal)) throw StepFailure{kRebuildUnsupported};
    for (TopExp_Explorer v(face, TopAbs_VERTEX); v.More(); v.Next()) {
      const int i = vertexEdges.FindIndex(v.Current());
      if (i == 0) continue;
      for (TopTools_ListIteratorOfListOfShape it(vertexEdges(i)); it.More(); it.Next()) {
        const TopoDS_Edge e = TopoDS::Edge(it.Value());
        BRepAdaptor_Curve c(e);
        if (c.GetType() != GeomAbs_Line || !c.Line().Direction().IsParallel(normal, 1e-9)) continue;
        add(e, k);
      }
    }
  }
  // Nothing to break: the references name no corner of the sheet.
  if (edges.empty()) throw StepFailure{kRebuildUnsupported};
  auto finish = [&](BRepBuilderAPI_MakeShape& shape) {
    shape.Build();
    if (!shape.IsDone() || !HasSolid(shape.Shape())) throw StepFailure{kRebuildFailed};
    TagMap made;
    for (size_t k = 0; k < edges.size(); ++k)
      for (TopTools_ListIteratorOfListOfShape g(shape.Generated(edges[k])); g.More(); g.Next())
        AddTags(made, g.Value(), FeatureFaceTag(step.id, kTagReference + std::uint32_t(owner[k])));
    TagMap before = st.tags;
    Advance(st, shape.Shape(), shape, {&before}, made, step.id);
  };
  if (type == 1) {
    BRepFilletAPI_MakeChamfer chamfer(st.shape);
    for (size_t k = 0; k < edges.size(); ++k) chamfer.Add(size, size, edges[k], from[k]);
    finish(chamfer);
  } else {
    BRepFilletAPI_MakeFillet fillet(st.shape);
    for (const TopoDS_Edge& e : edges) fillet.Add(size, e);
    finish(fillet);
  }
}

void ClosedCorner(State& st, const RebuildStep& step) {
  using namespace cornertreatment;
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  if (step.references.empty()) throw StepFailure{kRebuildReferenceMissing};
  // Butt corners are made; overlapping and underlapping ones (2, 3) would trim the wall across
  // the corner as well and are kept, not made.
  const long type = long(step.Number("CornerType", 1));
  if (type != 1) throw StepFailure{kRebuildUnsupported};
  const double gap = step.Number("Gap");
  if (!(gap >= 0)) throw StepFailure{kRebuildFailed};
  struct Extension {
    TopoDS_Face face;
    gp_Dir normal;
    double length;
  };
  std::vector<Extension> extensions;
  // Every face measured on the body before any is carried on.
  for (const EntityReference& ref : step.references) {
    if (ref.kind != 2) throw StepFailure{kRebuildReferenceMissing};
    const TopoDS_Face face = ResolveFace(st, ref);
    gp_Dir normal;
    if (!OutwardNormal(face, normal)) throw StepFailure{kRebuildUnsupported};
    // The face across the corner: the first the line from the face's middle along its normal
    // meets, square to that line and facing back.
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    const gp_Pnt mid = props.CentreOfMass();
    IntCurvesFace_ShapeIntersector hits;
    hits.Load(st.shape, kPointTolerance);
    hits.Perform(gp_Lin(mid, normal), kPointTolerance, 1e300);
    double nearest = 1e300;
    TopoDS_Face across;
    for (int i = 1; hits.IsDone() && i <= hits.NbPnt(); ++i)
      if (hits.WParameter(i) > kPointTolerance && hits.WParameter(i) < nearest) {
        nearest = hits.WParameter(i);
        across = hits.Face(i);
      }
    gp_Dir back;
    if (across.IsNull() || !OutwardNormal(across, back) || !back.IsOpposite(normal, 1e-9)) throw StepFailure{kRebuildFailed};
    const double length = nearest - gap;
    if (!(length > kPointTolerance)) throw StepFailure{kRebuildFailed};  // already closer than the gap
    extensions.push_back({face, normal, length});
  }
  for (size_t k = 0; k < extensions.size(); ++k) {
    const Extension& e = extensions[k];
    BRepPrimAPI_MakePrism prism(e.face, gp_Vec(e.normal) * e.length);
    prism.Build();
    if (!prism.IsDone()) throw StepFailure{kRebuildFailed};
    TagMap tags;
    AddTags(tags, prism.Shape(), FeatureFaceTag(step.id, kTagReference + std::uint32_t(k)));
    Combine(st, prism.Shape(), tags, false, step.id);
  }
}

}  // namespace partrebuild
}  // namespace halvory::platform
