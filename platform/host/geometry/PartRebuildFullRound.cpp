// Full-round fillets (fillet type 3) of the parametric modeller: the round that replaces a centre
// face by an arc tangent to it and to the two side faces beside it, as on the top of a rib.
// Made piece by piece: each piece is a side face of the first set, a side face of the other set
// and a centre face whose section is the same all along them, either along a direction (planes
// running along it and cylinders about it: a straight rib, also with a curved top or walls) or
// about an axis (cylinders and cones about it and planes square to it: a rib bent round the
// axis). In the section the round is the circle tangent to the three curves (lines and circles),
// and the material outside it is cut off along the piece. A rib that runs straight and then
// bends gives one piece for each stretch of its side sets; the pieces meet at the sections
// where the stretches join.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dGcc_Circ2d3Tan.hxx>
#include <Geom2dGcc_QualifiedCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {

namespace fullround {

constexpr double kTwoPi = 2 * M_PI;
constexpr double kAngleTolerance = 1e-9;

// How a piece's section runs: along a direction (`axis` gives it, its location unused) or
// about an axis.
struct Sweep {
  bool about = false;
  gp_Ax1 axis;
};

// Whether a face's section is the same all along the sweep.
bool Fits(const BRepAdaptor_Surface& s, const Sweep& sw) {
  const gp_Dir& d = sw.axis.Direction();
  switch (s.GetType()) {
    case GeomAbs_Plane:
      return sw.about ? s.Plane().Axis().Direction().IsParallel(d, kAngleTolerance)
                      : s.Plane().Axis().Direction().IsNormal(d, kAngleTolerance);
    case GeomAbs_Cylinder:
      if (!s.Cylinder().Axis().Direction().IsParallel(d, kAngleTolerance)) return false;
      return !sw.about || gp_Lin(s.Cylinder().Axis()).Distance(sw.axis.Location()) < kPointTolerance;
    case GeomAbs_Cone:
      return sw.about && s.Cone().Axis().Direction().IsParallel(d, kAngleTolerance) &&
             gp_Lin(s.Cone().Axis()).Distance(sw.axis.Location()) < kPointTolerance;
    default:
      break;
  }
  return false;
}

// The sweep three faces share: along a cylinder's axis or the direction two planes share, else
// about the axis of a cylinder or cone among them. None when they share neither.
std::optional<Sweep> Shared(const TopoDS_Face* faces[3]) {
  std::vector<BRepAdaptor_Surface> s;
  for (int i = 0; i < 3; ++i) s.emplace_back(*faces[i]);
  std::vector<Sweep> tries;
  for (const auto& a : s) {
    if (a.GetType() == GeomAbs_Cylinder) {
      tries.push_back({false, a.Cylinder().Axis()});
      tries.push_back({true, a.Cylinder().Axis()});
    } else if (a.GetType() == GeomAbs_Cone) {
      tries.push_back({true, a.Cone().Axis()});
    }
  }
  for (size_t i = 0; i < s.size(); ++i)
    for (size_t j = i + 1; j < s.size(); ++j)
      if (s[i].GetType() == GeomAbs_Plane && s[j].GetType() == GeomAbs_Plane) {
        const gp_Vec along = gp_Vec(s[i].Plane().Axis().Direction()).Crossed(gp_Vec(s[j].Plane().Axis().Direction()));
        if (along.Magnitude() > 1e-9) tries.push_back({false, gp_Ax1(gp::Origin(), gp_Dir(along))});
      }
  for (const Sweep& sw : tries)
    if (std::all_of(s.begin(), s.end(), [&](const BRepAdaptor_Surface& a) { return Fits(a, sw); })) return sw;
  return std::nullopt;
}

// Points along a face's edges, each edge sampled.
std::vector<gp_Pnt> Samples(const TopoDS_Face& face) {
  std::vector<gp_Pnt> out;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    BRepAdaptor_Curve curve(TopoDS::Edge(ex.Current()));
    const int n = curve.GetType() == GeomAbs_Line ? 1 : 64;
    for (int i = 0; i <= n; ++i) out.push_back(curve.Value(curve.FirstParameter() + (curve.LastParameter() - curve.FirstParameter()) * i / n));
  }
  return out;
}

// A face's reach along a direction.
void Reach(const TopoDS_Face& face, const gp_Dir& d, double& from, double& to) {
  from = std::numeric_limits<double>::max();
  to = -from;
  for (const gp_Pnt& p : Samples(face)) {
    const double t = gp_Vec(p.XYZ()).Dot(gp_Vec(d));
    from = std::min(from, t);
    to = std::max(to, t);
  }
}

// The angle of a point about an axis, from a reference direction square to it, in [0, 2 pi).
double AngleOf(const gp_Ax1& axis, const gp_Dir& ref, const gp_Pnt& p) {
  const gp_Vec v(axis.Location(), p);
  const gp_Vec radial = v - gp_Vec(axis.Direction()) * v.Dot(gp_Vec(axis.Direction()));
  double a = gp_Vec(ref).AngleWithRef(radial, gp_Vec(axis.Direction()));
  if (a < 0) a += kTwoPi;
  return a;
}

// A face's reach about an axis: the start angle and the span (2 pi for a face all round it),
// from the largest gap between the angles of its boundary.
void Turn(const TopoDS_Face& face, const gp_Ax1& axis, const gp_Dir& ref, double& start, double& span) {
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    BRepAdaptor_Curve curve(TopoDS::Edge(ex.Current()));
    if (curve.GetType() == GeomAbs_Circle && curve.Circle().Axis().IsParallel(axis, kAngleTolerance) &&
        gp_Lin(axis).Distance(curve.Circle().Location()) < kPointTolerance &&
        curve.LastParameter() - curve.FirstParameter() > kTwoPi - 1e-9) {
      start = 0;
      span = kTwoPi;
      return;
    }
  }
  std::vector<double> angles;
  for (const gp_Pnt& p : Samples(face)) angles.push_back(AngleOf(axis, ref, p));
  std::sort(angles.begin(), angles.end());
  double gap = angles.front() + kTwoPi - angles.back();
  start = angles.front();
  for (size_t i = 1; i < angles.size(); ++i)
    if (angles[i] - angles[i - 1] > gap) {
      gap = angles[i] - angles[i - 1];
      start = angles[i];
    }
  span = kTwoPi - gap;
}

// The section plane of a piece: its origin and the two directions of its coordinates.
struct Section {
  gp_Pnt origin;
  gp_Dir u, v;
  gp_Pnt2d Of(const gp_Pnt& p) const {
    const gp_Vec w(origin, p);
    return {w.Dot(gp_Vec(u)), w.Dot(gp_Vec(v))};
  }
  gp_Pnt At(const gp_Pnt2d& q) const { return gp_Pnt(origin.XYZ() + u.XYZ() * q.X() + v.XYZ() * q.Y()); }
};

// A face's curve in the section: a line or a circle.
Handle(Geom2d_Curve) CurveOf(const BRepAdaptor_Surface& s, const Sweep& sw, const Section& sec) {
  const gp_Dir& d = sw.axis.Direction();
  switch (s.GetType()) {
    case GeomAbs_Plane: {
      const gp_Pln pl = s.Plane();
      // The line where the plane meets the section, through the plane's point nearest the origin.
      const gp_Pnt on(sec.origin.XYZ() - pl.Axis().Direction().XYZ() * gp_Vec(pl.Location(), sec.origin).Dot(gp_Vec(pl.Axis().Direction())));
      const gp_Dir runs = sw.about ? sec.u : gp_Dir(gp_Vec(d).Crossed(gp_Vec(pl.Axis().Direction())));
      return new Geom2d_Line(sec.Of(on), gp_Dir2d(gp_Vec(runs).Dot(gp_Vec(sec.u)), gp_Vec(runs).Dot(gp_Vec(sec.v))));
    }
    case GeomAbs_Cylinder: {
      const gp_Cylinder c = s.Cylinder();
      if (sw.about) return new Geom2d_Line(gp_Pnt2d(c.Radius(), 0), gp_Dir2d(0, 1));
      return new Geom2d_Circle(gp_Circ2d(gp_Ax2d(sec.Of(c.Location()), gp_Dir2d(1, 0)), c.Radius()));
    }
    case GeomAbs_Cone: {
      const gp_Cone c = s.Cone();
      const double a = c.SemiAngle();
      const double h = gp_Vec(sec.origin, c.Location()).Dot(gp_Vec(sec.v));
      const double up = c.Axis().Direction().IsOpposite(d, kAngleTolerance) ? -1 : 1;
      return new Geom2d_Line(gp_Pnt2d(c.RefRadius(), h), gp_Dir2d(std::sin(a), up * std::cos(a)));
    }
    default:
      return {};
  }
}

// A point lies on the face (inside it or on its boundary).
bool OnFace(const TopoDS_Face& face, const gp_Pnt& p) {
  BRepClass_FaceClassifier classify(face, p, 1e-7);
  return classify.State() == TopAbs_IN || classify.State() == TopAbs_ON;
}

// One piece: a side face of each set, the centre face, and where the centre reference stands
// among the step's references.
struct Piece {
  const TopoDS_Face* side1;
  const TopoDS_Face* centre;
  const TopoDS_Face* side2;
  size_t centrePlace;
};

// The tool that cuts one piece's round: what lies outside the circle between its touching
// lines and a little beyond the faces, along the piece. Null when the piece's faces do not
// share a sweep; a failure when no round fits.
TopoDS_Shape Tool(const State& st, const Piece& piece, TopoDS_Shape& round) {
  const TopoDS_Face* faces[3] = {piece.side1, piece.centre, piece.side2};
  const std::optional<Sweep> shared = Shared(faces);
  if (!shared) throw StepFailure{kRebuildUnsupported};
  const Sweep sw = *shared;
  const gp_Dir d = sw.axis.Direction();
  Section sec;
  double length = 0, span = 0;
  if (!sw.about) {
    // The stretch all three faces cover along the direction.
    double from = -std::numeric_limits<double>::max(), to = -from;
    for (const TopoDS_Face* f : faces) {
      double a, b;
      Reach(*f, d, a, b);
      from = std::max(from, a);
      to = std::min(to, b);
    }
    if (!(to - from > kPointTolerance)) throw StepFailure{kRebuildFailed};
    length = to - from;
    // Coordinates in the section through `from`: u square to the direction, v = d x u.
    gp_Dir u = gp_Dir(0, 0, 1).IsParallel(d, 1e-3) ? gp_Dir(gp_Vec(d).Crossed(gp_Vec(1, 0, 0))) : gp_Dir(gp_Vec(d).Crossed(gp_Vec(0, 0, 1)));
    sec.origin = gp_Pnt(d.XYZ() * from);
    sec.u = u;
    sec.v = gp_Dir(gp_Vec(d).Crossed(gp_Vec(u)));
  } else {
    // The turn both side faces cover about the axis, measured from the first side's start.
    const gp_Dir ref = gp_Dir(gp_Vec(d).Crossed(gp_Vec(1, 0, 0)).Magnitude() > 1e-3 ? gp_Vec(d).Crossed(gp_Vec(1, 0, 0)) : gp_Vec(d).Crossed(gp_Vec(0, 1, 0)));
    double start1, span1, start2, span2;
    Turn(*piece.side1, sw.axis, ref, start1, span1);
    Turn(*piece.side2, sw.axis, ref, start2, span2);
    double start = start1;
    span = span1;
    if (span2 < kTwoPi) {
      if (span1 >= kTwoPi) {
        start = start2;
        span = span2;
      } else {
        double s2 = start2 - start1;
        while (s2 < -M_PI) s2 += kTwoPi;
        while (s2 >= M_PI) s2 -= kTwoPi;
        const double lo = std::max(0.0, s2), hi = std::min(span1, s2 + span2);
        start = start1 + lo;
        span = hi - lo;
      }
    }
    if (!(span > 1e-9)) throw StepFailure{kRebuildFailed};
    // The half plane at the start: u radial, v along the axis.
    sec.origin = sw.axis.Location();
    sec.u = ref.Rotated(sw.axis, start);
    sec.v = d;
  }
  // Where a section point lies in the middle of the piece.
  auto middle = [&](const gp_Pnt2d& q) {
    const gp_Pnt p = sec.At(q);
    return sw.about ? p.Rotated(sw.axis, span / 2) : p.Translated(gp_Vec(d) * (length / 2));
  };
  Handle(Geom2d_Curve) curves[3];
  for (int i = 0; i < 3; ++i) {
    curves[i] = CurveOf(BRepAdaptor_Surface(*faces[i]), sw, sec);
    if (curves[i].IsNull()) throw StepFailure{kRebuildUnsupported};
  }
  Geom2dAdaptor_Curve g1(curves[0]), g2(curves[1]), g3(curves[2]);
  Geom2dGcc_Circ2d3Tan solve(Geom2dGcc_QualifiedCurve(g1, GccEnt_unqualified), Geom2dGcc_QualifiedCurve(g2, GccEnt_unqualified),
                             Geom2dGcc_QualifiedCurve(g3, GccEnt_unqualified), 1e-9, 0, 0, 0);
  if (!solve.IsDone()) throw StepFailure{kRebuildFailed};
  // The round: the circle inside the material touching each face on the face itself (and, about
  // an axis, clear of the axis); the smallest such.
  BRepClass3d_SolidClassifier inside(st.shape);
  int best = 0;
  double bestRadius = std::numeric_limits<double>::max();
  gp_Pnt2d touch[3];
  for (int k = 1; k <= solve.NbSolutions(); ++k) {
    const gp_Circ2d c = solve.ThisSolution(k);
    const double r = c.Radius();
    if (!(r > kPointTolerance) || r >= bestRadius) continue;
    if (sw.about && c.Location().X() - r < kPointTolerance) continue;
    inside.Perform(middle(c.Location()), 1e-7);
    if (inside.State() != TopAbs_IN) continue;
    // Each touching point: the point of the face's curve nearest the circle's centre.
    gp_Pnt2d t[3];
    bool on = true;
    for (int i = 0; i < 3 && on; ++i) {
      Geom2dAPI_ProjectPointOnCurve foot(c.Location(), curves[i]);
      on = foot.NbPoints() > 0 && std::abs(foot.LowerDistance() - r) < 1e-9 + 1e-7 * r;
      if (on) t[i] = foot.NearestPoint();
    }
    for (int i = 0; i < 3 && on; ++i) on = OnFace(*faces[i], middle(t[i]));
    if (!on) continue;
    best = k;
    bestRadius = r;
    std::copy(t, t + 3, touch);
  }
  if (best == 0) throw StepFailure{kRebuildFailed};
  const gp_Circ2d circle = solve.ThisSolution(best);
  const gp_Pnt2d c = circle.Location();
  const double r = circle.Radius();
  // At each touching point the face's outward normal points away from the circle's centre.
  gp_Vec2d out[3];
  for (int i = 0; i < 3; ++i) out[i] = gp_Vec2d(c, touch[i]) / r;
  // The tool runs out from the sides a quarter of the radius and up past the centre face.
  const double m = 0.25 * r;
  const gp_Pnt2d o1 = touch[0].Translated(out[0] * m), o2 = touch[2].Translated(out[2] * m);
  double top = r + m;
  for (const gp_Pnt& p : Samples(*piece.centre)) {
    gp_Pnt2d q;
    if (sw.about) {
      const gp_Vec w(sw.axis.Location(), p);
      const double axial = w.Dot(gp_Vec(d));
      q = gp_Pnt2d((w - gp_Vec(d) * axial).Magnitude(), axial);
    } else {
      q = sec.Of(p);
    }
    top = std::max(top, gp_Vec2d(c, q).Dot(out[1]) + m);
  }
  auto lift = [&](const gp_Pnt2d& q) { return q.Translated(out[1] * (top - gp_Vec2d(c, q).Dot(out[1]))); };
  const gp_Pnt t1 = sec.At(touch[0]), tc = sec.At(touch[1]), t2 = sec.At(touch[2]);
  const gp_Pnt a1 = sec.At(o1), a2 = sec.At(o2), b1 = sec.At(lift(o1)), b2 = sec.At(lift(o2));
  Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(t2, tc, t1).Value();
  if (arc.IsNull()) throw StepFailure{kRebuildFailed};
  BRepBuilderAPI_MakeWire wire;
  wire.Add(BRepBuilderAPI_MakeEdge(t1, a1));
  wire.Add(BRepBuilderAPI_MakeEdge(a1, b1));
  wire.Add(BRepBuilderAPI_MakeEdge(b1, b2));
  wire.Add(BRepBuilderAPI_MakeEdge(b2, a2));
  wire.Add(BRepBuilderAPI_MakeEdge(a2, t2));
  wire.Add(BRepBuilderAPI_MakeEdge(arc));
  if (!wire.IsDone()) throw StepFailure{kRebuildFailed};
  BRepBuilderAPI_MakeFace face(gp_Pln(sec.origin, gp_Dir(gp_Vec(sec.u).Crossed(gp_Vec(sec.v)))), wire.Wire(), true);
  if (!face.IsDone()) throw StepFailure{kRebuildFailed};
  // The round is the tool's face swept from the arc (the section's one edge that is not a line).
  TopoDS_Edge arcEdge;
  for (TopExp_Explorer ex(face.Face(), TopAbs_EDGE); ex.More(); ex.Next())
    if (BRepAdaptor_Curve(TopoDS::Edge(ex.Current())).GetType() != GeomAbs_Line) arcEdge = TopoDS::Edge(ex.Current());
  TopoDS_Shape tool;
  auto sweptArc = [&](BRepBuilderAPI_MakeShape& made) {
    for (TopTools_ListIteratorOfListOfShape it(made.Generated(arcEdge)); it.More(); it.Next())
      if (it.Value().ShapeType() == TopAbs_FACE) round = it.Value();
  };
  if (sw.about) {
    BRepPrimAPI_MakeRevol revol(face.Face(), sw.axis, span);
    if (!revol.IsDone()) throw StepFailure{kRebuildFailed};
    tool = revol.Shape();
    sweptArc(revol);
  } else {
    BRepPrimAPI_MakePrism prism(face.Face(), gp_Vec(d) * length);
    if (!prism.IsDone()) throw StepFailure{kRebuildFailed};
    tool = prism.Shape();
    sweptArc(prism);
  }
  return tool;
}

}  // namespace fullround

void FullRound(State& st, const RebuildStep& step) {
  using namespace fullround;
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  std::vector<TopoDS_Face> faces;
  std::vector<size_t> places;
  for (size_t k = 0; k < step.references.size(); ++k)
    if (step.references[k].kind == 2) {
      faces.push_back(ResolveFace(st, step.references[k]));
      places.push_back(k);
    }
  const long first = long(step.Number("FirstFaceSetCount"));
  const long centre = long(step.Number("CentreFaceSetCount"));
  if (first < 1 || centre < 1 || size_t(first + centre) >= faces.size()) throw StepFailure{kRebuildReferenceMissing};
  // Each face of the first side set with the face of the other side set and the centre face it
  // shares a sweep with; a side face that pairs with none is not made here.
  std::vector<Piece> pieces;
  std::vector<bool> used(faces.size(), false);
  for (long i = 0; i < first; ++i) {
    bool paired = false;
    for (size_t j = size_t(first + centre); j < faces.size() && !paired; ++j)
      for (long k = first; k < first + centre && !paired; ++k) {
        const TopoDS_Face* three[3] = {&faces[i], &faces[k], &faces[j]};
        if (!Shared(three)) continue;
        pieces.push_back({&faces[i], &faces[k], &faces[j], places[k]});
        used[i] = used[j] = used[k] = true;
        paired = true;
      }
    if (!paired) throw StepFailure{kRebuildUnsupported};
  }
  if (std::find(used.begin(), used.end(), false) != used.end()) throw StepFailure{kRebuildUnsupported};
  TopTools_ListOfShape tools;
  TagMap made;
  for (const Piece& piece : pieces) {
    TopoDS_Shape round;
    tools.Append(Tool(st, piece, round));
    // The round is tagged as the face a fillet makes on its centre face reference.
    if (!round.IsNull()) AddTags(made, round, FeatureFaceTag(step.id, kTagReference + std::uint32_t(piece.centrePlace)));
  }
  TopTools_ListOfShape arguments;
  arguments.Append(st.shape);
  BRepAlgoAPI_Cut cut;
  cut.SetArguments(arguments);
  cut.SetTools(tools);
  cut.Build();
  if (!cut.IsDone() || cut.HasErrors() || !HasSolid(cut.Shape())) throw StepFailure{kRebuildFailed};
  if (!(Volume(cut.Shape()) < Volume(st.shape) - 1e-15)) throw StepFailure{kRebuildFailed};
  TagMap before = st.tags;
  Advance(st, cut.Shape(), cut, {&before}, made, step.id);
}

}  // namespace partrebuild
}  // namespace halvory::platform
