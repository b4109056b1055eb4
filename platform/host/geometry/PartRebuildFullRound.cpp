// Full-round fillets (fillet type 3) of the parametric modeller: the round that replaces a centre
// face by an arc tangent to it and to the two side faces beside it, as on the top of a rib.
// Made where the three faces are planes that run along one direction: the section square to it
// is the same everywhere, so the round is an arc of a circle tangent to three lines, and the
// material outside it is cut off along the centre face's length.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Mat.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {

namespace fullround {

// A planar face's plane with its normal pointing out of the material.
struct Side {
  TopoDS_Face face;
  gp_Pnt origin;
  gp_Dir out;
};

Side SideOf(const TopoDS_Face& face) {
  BRepAdaptor_Surface surface(face);
  if (surface.GetType() != GeomAbs_Plane) throw StepFailure{kRebuildUnsupported};
  gp_Dir n = surface.Plane().Axis().Direction();
  if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
  return {face, surface.Plane().Location(), n};
}

// The point x with a.x = u, b.x = v, c.x = w; false when the rows are (nearly) dependent.
bool Solve(const gp_XYZ& a, const gp_XYZ& b, const gp_XYZ& c, double u, double v, double w, gp_XYZ& x) {
  gp_Mat m(a, b, c);
  m.Transpose();  // the rows a, b, c
  const double det = m.Determinant();
  if (std::abs(det) < 1e-12) return false;
  m.Invert();
  x = gp_XYZ(u, v, w).Multiplied(m);
  return true;
}

// Whether a point lies on the face (inside it or on its boundary).
bool OnFace(const TopoDS_Face& face, const gp_Pnt& p) {
  BRepClass_FaceClassifier classify(face, p, 1e-7);
  return classify.State() == TopAbs_IN || classify.State() == TopAbs_ON;
}

}  // namespace fullround

void FullRound(State& st, const RebuildStep& step) {
  using namespace fullround;
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  std::vector<TopoDS_Face> faces;
  for (const auto& ref : step.references)
    if (ref.kind == 2) faces.push_back(ResolveFace(st, ref));
  const long first = long(step.Number("FirstFaceSetCount"));
  const long centre = long(step.Number("CentreFaceSetCount"));
  if (first < 1 || centre < 1 || size_t(first + centre) >= faces.size()) throw StepFailure{kRebuildReferenceMissing};
  // A set of several faces (a round running over a chain of faces) is not made here.
  if (first != 1 || centre != 1 || faces.size() != 3) throw StepFailure{kRebuildUnsupported};
  const Side s1 = SideOf(faces[0]), c = SideOf(faces[1]), s2 = SideOf(faces[2]);
  // The direction the three planes share.
  gp_Vec along = gp_Vec(s1.out).Crossed(gp_Vec(c.out));
  const gp_Vec along2 = gp_Vec(s2.out).Crossed(gp_Vec(c.out));
  if (along.Magnitude() < 1e-9 || along2.Magnitude() < 1e-9) throw StepFailure{kRebuildUnsupported};
  const gp_Dir d(along);
  if (!d.IsParallel(gp_Dir(along2), 1e-9)) throw StepFailure{kRebuildUnsupported};

  // The centre face's reach along that direction, from its boundary.
  double from = std::numeric_limits<double>::max(), to = -from;
  for (TopExp_Explorer ex(c.face, TopAbs_EDGE); ex.More(); ex.Next()) {
    BRepAdaptor_Curve curve(TopoDS::Edge(ex.Current()));
    for (int i = 0; i <= 16; ++i) {
      const double t = gp_Vec(curve.Value(curve.FirstParameter() + (curve.LastParameter() - curve.FirstParameter()) * i / 16).XYZ()).Dot(gp_Vec(d));
      from = std::min(from, t);
      to = std::max(to, t);
    }
  }
  if (!(to - from > kPointTolerance)) throw StepFailure{kRebuildFailed};

  // In the section at `from`, the circle's centre p and radius r: r from each line, inside the
  // material. n.p + r = n.origin for the three faces, with d.p = from.
  const gp_XYZ dd = d.XYZ();
  auto eq = [&](const Side& s) { return s.out.XYZ().Dot(s.origin.XYZ()); };
  // Eliminate r: (n1 - nc).p = e1 - ec, (n2 - nc).p = e2 - ec.
  gp_XYZ p;
  if (!Solve(s1.out.XYZ() - c.out.XYZ(), s2.out.XYZ() - c.out.XYZ(), dd, eq(s1) - eq(c), eq(s2) - eq(c), from, p))
    throw StepFailure{kRebuildFailed};
  const double r = eq(c) - c.out.XYZ().Dot(p);
  if (!(r > kPointTolerance)) throw StepFailure{kRebuildFailed};
  const gp_Pnt centreAt(p);
  const gp_Pnt t1(p + s1.out.XYZ() * r), t2(p + s2.out.XYZ() * r), tc(p + c.out.XYZ() * r);
  // The sides must reach down to where the round meets them, and the centre face must hold its
  // touching line (a round wider than the faces it replaces is not made).
  const gp_XYZ mid = dd * (0.5 * (to - from));
  if (!OnFace(s1.face, gp_Pnt(t1.XYZ() + mid)) || !OnFace(s2.face, gp_Pnt(t2.XYZ() + mid)) || !OnFace(c.face, gp_Pnt(tc.XYZ() + mid)))
    throw StepFailure{kRebuildFailed};
  // Where each side meets the centre plane, in the section.
  gp_XYZ k1, k2;
  if (!Solve(s1.out.XYZ(), c.out.XYZ(), dd, eq(s1), eq(c), from, k1) || !Solve(s2.out.XYZ(), c.out.XYZ(), dd, eq(s2), eq(c), from, k2))
    throw StepFailure{kRebuildFailed};
  // The tool: what lies outside the circle between the touching lines and a little beyond the
  // faces, so that its boundary crosses the sides square at the touching lines.
  const double m = 0.25 * r;
  const gp_Pnt a1(t1.XYZ() + s1.out.XYZ() * m), a2(t2.XYZ() + s2.out.XYZ() * m);
  const gp_Pnt b1(k1 + (s1.out.XYZ() + c.out.XYZ()) * m), b2(k2 + (s2.out.XYZ() + c.out.XYZ()) * m);
  Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(t2, tc, t1).Value();
  if (arc.IsNull()) throw StepFailure{kRebuildFailed};
  const TopoDS_Edge arcEdge = BRepBuilderAPI_MakeEdge(arc);
  BRepBuilderAPI_MakeWire wire;
  wire.Add(BRepBuilderAPI_MakeEdge(t1, a1));
  wire.Add(BRepBuilderAPI_MakeEdge(a1, b1));
  wire.Add(BRepBuilderAPI_MakeEdge(b1, b2));
  wire.Add(BRepBuilderAPI_MakeEdge(b2, a2));
  wire.Add(BRepBuilderAPI_MakeEdge(a2, t2));
  wire.Add(arcEdge);
  if (!wire.IsDone()) throw StepFailure{kRebuildFailed};
  BRepBuilderAPI_MakeFace section(gp_Pln(centreAt, d), wire.Wire(), true);
  if (!section.IsDone()) throw StepFailure{kRebuildFailed};
  BRepPrimAPI_MakePrism prism(section.Face(), gp_Vec(d) * (to - from));
  if (!prism.IsDone()) throw StepFailure{kRebuildFailed};
  // The round (the tool's one face that is not a plane) is tagged as the face a fillet makes on
  // its centre face reference.
  size_t centrePlace = 0;
  for (long seen = 0; centrePlace < step.references.size(); ++centrePlace)
    if (step.references[centrePlace].kind == 2 && ++seen == first + 1) break;
  TagMap made;
  for (TopExp_Explorer ex(prism.Shape(), TopAbs_FACE); ex.More(); ex.Next())
    if (BRepAdaptor_Surface(TopoDS::Face(ex.Current())).GetType() != GeomAbs_Plane)
      AddTags(made, ex.Current(), FeatureFaceTag(step.id, kTagReference + std::uint32_t(centrePlace)));
  BRepAlgoAPI_Cut cut(st.shape, prism.Shape());
  if (!cut.IsDone() || cut.HasErrors() || !HasSolid(cut.Shape())) throw StepFailure{kRebuildFailed};
  if (!(Volume(cut.Shape()) < Volume(st.shape) - 1e-15)) throw StepFailure{kRebuildFailed};
  TagMap before = st.tags;
  Advance(st, cut.Shape(), cut, {&before}, made, step.id);
}

}  // namespace partrebuild
}  // namespace halvory::platform
