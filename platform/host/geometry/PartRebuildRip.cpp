// Rips: a gap cut along straight edges where two walls of a closed sheet meet square (a shelled
// box's corners), so that the walls come apart and the part can be unfolded.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>

#include "platform/host/geometry/PartRebuildCorner.h"
#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {

// Named (not anonymous): this file shares a unity batch with the rest of the modeller.
namespace ripping {

// The gap of a rip that takes the default (-1).
constexpr double kDefaultRipGap = 1e-4;

// The tool that cuts the gap: a polygon of the corner's section (x, y) carried along the edge.
TopoDS_Shape SectionPrism(const WallCorner& c, const std::vector<std::pair<double, double>>& section) {
  BRepBuilderAPI_MakePolygon polygon;
  for (const auto& [x, y] : section) polygon.Add(c.At(x, y));
  polygon.Close();
  if (!polygon.IsDone()) throw StepFailure{kRebuildFailed};
  BRepBuilderAPI_MakeFace face(polygon.Wire(), Standard_True);
  if (!face.IsDone()) throw StepFailure{kRebuildFailed};
  BRepPrimAPI_MakePrism prism(face.Face(), gp_Vec(c.along) * c.length);
  prism.Build();
  if (!prism.IsDone()) throw StepFailure{kRebuildFailed};
  return prism.Shape();
}

}  // namespace ripping

// The corner two planar faces of the body make along a straight edge, seen from its outside.
WallCorner CornerAtEdge(const State& st, const EntityReference& ref) {
  if (ref.kind != 1 || ref.faces.size() != 2) throw StepFailure{kRebuildReferenceMissing};
  const TopoDS_Edge edge = ResolveEdge(st, ref);
  BRepAdaptor_Curve curve(edge);
  if (curve.GetType() != GeomAbs_Line) throw StepFailure{kRebuildUnsupported};
  TopoDS_Face faces[2];
  gp_Dir normals[2];
  // The first face by the first tag, the second the other face at the edge (both may carry
  // one tag, as the faces a shell made do).
  faces[0] = FaceAtEdge(st, edge, ref.faces[0]);
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  TopExp::MapShapesAndUniqueAncestors(st.shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  for (TopTools_ListIteratorOfListOfShape it(edgeFaces.FindFromKey(edge)); it.More(); it.Next())
    if (!it.Value().IsSame(faces[0]) && TagIn(st, it.Value()) == ref.faces[1]) faces[1] = TopoDS::Face(it.Value());
  if (faces[1].IsNull()) throw StepFailure{kRebuildReferenceMissing};
  for (int k = 0; k < 2; ++k)
    if (!OutwardNormal(faces[k], normals[k])) throw StepFailure{kRebuildUnsupported};
  // Walls that meet square only.
  if (std::abs(normals[0].Dot(normals[1])) > 1e-9) throw StepFailure{kRebuildUnsupported};
  const gp_Pnt start = curve.Value(curve.FirstParameter()), end = curve.Value(curve.LastParameter());
  WallCorner c;
  c.length = start.Distance(end);
  if (!(c.length > kPointTolerance)) throw StepFailure{kRebuildFailed};
  c.along = gp_Dir(gp_Vec(start, end));
  // An outer edge: the first face runs from the edge against the second's normal; an inner
  // edge: along it (the faces look into the part's hollow).
  GProp_GProps props;
  BRepGProp::SurfaceProperties(faces[0], props);
  const bool outer = gp_Vec(start, props.CentreOfMass()).Dot(gp_Vec(normals[1])) < 0;
  c.outer = outer;
  // Each wall's thickness: the nearest face behind it that looks the other way.
  double thickness[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const gp_Dir into = normals[k].Reversed();
    double best = 1e300;
    for (TopExp_Explorer ex(st.shape, TopAbs_FACE); ex.More(); ex.Next()) {
      const TopoDS_Face f = TopoDS::Face(ex.Current());
      gp_Dir n;
      if (!OutwardNormal(f, n) || n.Dot(normals[k]) > -1 + 1e-9) continue;
      const double d = gp_Vec(start, BRepAdaptor_Surface(f).Plane().Location()).Dot(gp_Vec(into));
      if (d > kPointTolerance && d < best) best = d;
    }
    if (best > 1e299) throw StepFailure{kRebuildUnsupported};
    thickness[k] = best;
  }
  c.t1 = thickness[0];
  c.t2 = thickness[1];
  // Section axes from the corner's outer line: x along the first wall away from the corner,
  // y along the second.
  if (outer) {
    c.x = normals[1].Reversed();
    c.y = normals[0].Reversed();
    c.origin = start;
  } else {
    c.x = normals[1];
    c.y = normals[0];
    c.origin = start.Translated(-gp_Vec(normals[0]) * c.t1 - gp_Vec(normals[1]) * c.t2);
  }
  return c;
}

// Each edge: option 0 cuts the gap out of the first face's wall where it meets the other's
// inside (the second wall keeps the corner), 1 the same out of the second wall, 2 a gap
// centred on the corner's diagonal (walls of one thickness). The default gap (-1) is 0.1 mm.
void Rip(State& st, const RebuildStep& step) {
  using namespace ripping;
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  if (step.references.empty()) throw StepFailure{kRebuildReferenceMissing};
  double gap = step.Number("Gap", -1.0);
  if (gap == -1.0) gap = kDefaultRipGap;
  if (!(gap > kPointTolerance)) throw StepFailure{kRebuildFailed};
  const std::vector<double> options = NumberList(step.Text("EdgeOptions"));
  // Every corner on the body before any cut.
  std::vector<WallCorner> corners;
  for (const EntityReference& ref : step.references) corners.push_back(CornerAtEdge(st, ref));
  for (size_t k = 0; k < corners.size(); ++k) {
    const WallCorner& c = corners[k];
    const long option = k < options.size() ? long(options[k]) : 2;
    std::vector<std::pair<double, double>> section;
    double area = 0;
    if (option == 0) {
      section = {{c.t2, -c.t1}, {c.t2 + gap, -c.t1}, {c.t2 + gap, c.t1}, {c.t2, c.t1}};
      area = gap * c.t1;
    } else if (option == 1) {
      section = {{-c.t2, c.t1}, {c.t2, c.t1}, {c.t2, c.t1 + gap}, {-c.t2, c.t1 + gap}};
      area = gap * c.t2;
    } else if (option == 2) {
      if (std::abs(c.t1 - c.t2) > kPointTolerance) throw StepFailure{kRebuildUnsupported};
      // The strip within half the gap of the diagonal, from outside the corner to the inner
      // corner, where it opens onto both walls' insides.
      const double t = c.t1, h = gap / std::sqrt(2.0);
      section = {{-t, -t + h}, {t, t + h}, {t, t}, {t + h, t}, {-t + h, -t}};
      area = gap * t * std::sqrt(2.0);
    } else {
      throw StepFailure{kRebuildUnsupported};
    }
    const TopoDS_Shape tool = SectionPrism(c, section);
    const double before = Volume(st.shape);
    TagMap tags;
    AddTags(tags, tool, FeatureFaceTag(step.id, kTagReference + std::uint32_t(k)));
    Combine(st, tool, tags, true, step.id);
    // The gap must run through wall material only: anything else is no corner of two walls.
    const double removed = before - Volume(st.shape), expected = area * c.length;
    if (std::abs(removed - expected) > 1e-6 * expected) throw StepFailure{kRebuildUnsupported};
  }
}

// The flat pattern of a closed sheet whose corners were ripped apart (no base flange made it):
// the wall behind the fixed face (the flat pattern's first reference) stays in place; every
// other wall, standing square on it along one of its edges, is turned down about the inner
// corner line into the fixed wall's plane and moved out by the developed length of a square
// bend of radius 0, the bend zone between them filled flat. Walls that stand on no such edge,
// or on more than one, leave the part unflattened (error 7).
void FlattenWalls(State& st, const RebuildStep& step) {
  using namespace ripping;
  if (st.shape.IsNull() || !st.sheet.defaults) throw StepFailure{kRebuildNoBody};
  if (step.references.empty() || step.references[0].kind != 2) throw StepFailure{kRebuildUnsupported};
  const double t = st.sheet.thickness;
  const long type = st.sheet.allowanceType;
  const double value = type == 2 ? st.sheet.kFactor : type == 3 ? st.sheet.allowance : st.sheet.deduction;
  const double developed = DevelopedBendLength(M_PI / 2, 0.0, t, type, value);
  if (!(developed > 0)) throw StepFailure{kRebuildUnsupported};
  const TopoDS_Face fixed = ResolveFace(st, step.references[0]);
  gp_Dir n0;
  if (!OutwardNormal(fixed, n0)) throw StepFailure{kRebuildUnsupported};
  const double span = 2 * Diagonal(st.shape);
  std::vector<gp_Pnt> corners;
  for (TopExp_Explorer v(st.shape, TopAbs_VERTEX); v.More(); v.Next()) corners.push_back(BRep_Tool::Pnt(TopoDS::Vertex(v.Current())));
  // The hinges: faces square to the fixed one along its straight edges that bound the part
  // (outer faces of the walls standing on it).
  struct Hinge {
    gp_Pnt edgePoint;
    gp_Dir normal;
  };
  std::vector<Hinge> hinges;
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  TopExp::MapShapesAndUniqueAncestors(st.shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  for (TopExp_Explorer ex(fixed, TopAbs_EDGE); ex.More(); ex.Next()) {
    BRepAdaptor_Curve c(TopoDS::Edge(ex.Current()));
    if (c.GetType() != GeomAbs_Line) continue;
    for (TopTools_ListIteratorOfListOfShape it(edgeFaces.FindFromKey(ex.Current())); it.More(); it.Next()) {
      if (it.Value().IsSame(fixed)) continue;
      gp_Dir n;
      if (!OutwardNormal(TopoDS::Face(it.Value()), n) || std::abs(n.Dot(n0)) > 1e-9) continue;
      const gp_Pnt at = c.Value(c.FirstParameter());
      bool bounds = true;
      for (const gp_Pnt& p : corners) bounds = bounds && gp_Vec(at, p).Dot(gp_Vec(n)) < kPointTolerance;
      bool known = false;
      for (const Hinge& h : hinges) known = known || (h.normal.IsEqual(n, 1e-9) && std::abs(gp_Vec(h.edgePoint, at).Dot(gp_Vec(n))) < kPointTolerance);
      if (bounds && !known) hinges.push_back({at, n});
    }
  }
  // The fixed wall: the part within the thickness of the fixed face's plane; the rest falls
  // apart into the walls standing on it.
  auto box = [&](const gp_Pnt& corner, const gp_Dir& z, const gp_Dir& x, double dx, double dy, double dz) {
    return BRepPrimAPI_MakeBox(gp_Ax2(corner, z, x), dx, dy, dz).Shape();
  };
  GProp_GProps fixedProps;
  BRepGProp::SurfaceProperties(fixed, fixedProps);
  const gp_Pnt f0 = fixedProps.CentreOfMass();
  const gp_Dir u0 = gp_Ax2(f0, n0).XDirection(), v0 = n0.Crossed(u0);
  const TopoDS_Shape slab = box(f0.Translated(-gp_Vec(n0) * t - gp_Vec(u0) * span - gp_Vec(v0) * span), n0, u0, 2 * span, 2 * span, t + span);
  BRepAlgoAPI_Common baseOp(st.shape, slab);
  BRepAlgoAPI_Cut wallsOp(st.shape, slab);
  if (!baseOp.IsDone() || !wallsOp.IsDone() || baseOp.HasErrors() || wallsOp.HasErrors()) throw StepFailure{kRebuildFailed};
  TopoDS_Shape base = baseOp.Shape();
  TopTools_ListOfShape pieces;
  std::vector<bool> used(hinges.size(), false);
  for (TopExp_Explorer w(wallsOp.Shape(), TopAbs_SOLID); w.More(); w.Next()) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(w.Current(), props);
    const gp_Pnt centre = props.CentreOfMass();
    long on = -1;
    for (size_t k = 0; k < hinges.size(); ++k) {
      const double depth = gp_Vec(hinges[k].edgePoint, centre).Dot(gp_Vec(hinges[k].normal));
      if (depth > -t - kPointTolerance && depth < kPointTolerance) {
        if (on >= 0) throw StepFailure{kRebuildUnsupported};
        on = long(k);
      }
    }
    if (on < 0) throw StepFailure{kRebuildUnsupported};
    const Hinge& h = hinges[size_t(on)];
    used[size_t(on)] = true;
    // The inner corner line, and the turn that lays the wall into the fixed wall's plane.
    const gp_Pnt inner = h.edgePoint.Translated(-gp_Vec(h.normal) * t - gp_Vec(n0) * t);
    const gp_Dir axis = n0.Reversed().Crossed(h.normal);
    gp_Trsf turn, out;
    turn.SetRotation(gp_Ax1(inner, axis), M_PI / 2);
    out.SetTranslation(gp_Vec(h.normal) * developed);
    pieces.Append(BRepBuilderAPI_Transform(w.Current(), out * turn, Standard_True).Shape());
    // The bend zone over the wall's length along the corner.
    double from = 1e300, to = -1e300;
    for (TopExp_Explorer v(w.Current(), TopAbs_VERTEX); v.More(); v.Next()) {
      const double s = gp_Vec(inner, BRep_Tool::Pnt(TopoDS::Vertex(v.Current()))).Dot(gp_Vec(axis));
      from = std::min(from, s);
      to = std::max(to, s);
    }
    pieces.Append(box(inner.Translated(gp_Vec(n0) * t + gp_Vec(axis) * from), h.normal, axis, to - from, t, developed));
  }
  if (pieces.IsEmpty()) throw StepFailure{kRebuildUnsupported};
  // The fixed wall ends at the inner corner lines of the walls turned down.
  for (size_t k = 0; k < hinges.size(); ++k) {
    if (!used[k]) continue;
    const gp_Dir along = hinges[k].normal.Crossed(n0);
    const gp_Dir y = hinges[k].normal.Crossed(along);
    const gp_Pnt corner = hinges[k].edgePoint.Translated(-gp_Vec(hinges[k].normal) * t - gp_Vec(along) * span - gp_Vec(y) * span);
    BRepAlgoAPI_Cut trim(base, box(corner, hinges[k].normal, along, 2 * span, 2 * span, t + span));
    if (!trim.IsDone() || trim.HasErrors()) throw StepFailure{kRebuildFailed};
    base = trim.Shape();
  }
  TopTools_ListOfShape arguments;
  arguments.Append(base);
  BRepAlgoAPI_Fuse flat;
  flat.SetArguments(arguments);
  flat.SetTools(pieces);
  flat.Build();
  if (!flat.IsDone() || flat.HasErrors() || !HasSolid(flat.Shape())) throw StepFailure{kRebuildFailed};
  TopoDS_Shape result = flat.Shape();
  long solids = 0;
  for (TopExp_Explorer s(result, TopAbs_SOLID); s.More(); s.Next()) ++solids;
  if (solids != 1) throw StepFailure{kRebuildFailed};
  st.shape = result;
  st.tags.Clear();
  AddTags(st.tags, result, FeatureFaceTag(step.id, kTagOther));
}

}  // namespace partrebuild
}  // namespace halvory::platform
