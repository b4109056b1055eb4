// Rips: a gap cut along straight edges where two walls of a closed sheet meet square (a shelled
// box's corners), so that the walls come apart and the part can be unfolded.
#include <BRepAdaptor_Curve.hxx>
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
#include <gp_Pln.hxx>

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
  for (int k = 0; k < 2; ++k) {
    BRepAdaptor_Surface s(faces[k]);
    if (s.GetType() != GeomAbs_Plane) throw StepFailure{kRebuildUnsupported};
    normals[k] = s.Plane().Axis().Direction();
    if (faces[k].Orientation() == TopAbs_REVERSED) normals[k].Reverse();
  }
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
      BRepAdaptor_Surface s(f);
      if (s.GetType() != GeomAbs_Plane) continue;
      gp_Dir n = s.Plane().Axis().Direction();
      if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
      if (n.Dot(normals[k]) > -1 + 1e-9) continue;
      const double d = gp_Vec(start, s.Plane().Location()).Dot(gp_Vec(into));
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

}  // namespace partrebuild
}  // namespace halvory::platform
