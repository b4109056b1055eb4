// Lofted bends: a sheet of the given thickness lofted between two open profiles of lines and
// arcs on parallel planes. Formed, the sheet follows the profiles' curves (a ruled surface
// between them); faceted, each arc is replaced by flat facets first: "BendCount" bends
// between facets (FacetType 0), or as few equal facets as keep every chord within
// "ChordTolerance" of its arc (FacetType 1). The material lies to the left of the first
// profile seen along its sketch normal ("ReverseThickness": to its right).
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <cmath>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {
// Named (not anonymous): this file shares a unity batch with the rest of the modeller.
namespace loftedbend {

struct Facets {
  bool faceted = false;
  long type = 0;
  long bends = 1;
  double tolerance = 0.0;
};

// The number of flat facets an arc of `angle` (radians) and model radius `radius` becomes.
long FacetCount(const Facets& how, double angle, double radius) {
  if (!how.faceted) return 0;
  if (how.type == 0) return how.bends + 1;
  // The sagitta of a chord spanning a over the arc: radius (1 - cos(a / 2)).
  if (how.tolerance >= radius) return 1;
  const double span = 2 * std::acos(1 - how.tolerance / radius);
  return std::max(1L, long(std::ceil(angle / span - 1e-9)));
}

// A profile's points in sketch coordinates along an arc (centre, start, end; counter-clockwise).
struct ArcData {
  double cx, cy, r, a0, sweep;
};
ArcData ArcOf(const SketchSegmentData& s) {
  const double cx = s.points[0], cy = s.points[1];
  const double a0 = std::atan2(s.points[3] - cy, s.points[2] - cx), a1 = std::atan2(s.points[5] - cy, s.points[4] - cx);
  double sweep = a1 - a0;
  while (sweep <= 1e-12) sweep += 2 * M_PI;
  return {cx, cy, std::hypot(s.points[2] - cx, s.points[3] - cy), a0, sweep};
}

// The open profile of a sketch as one wire: its lines and arcs joined end to end (a segment
// may run either way); arcs faceted as `how` says. Also answers its first point and the
// direction the profile leaves it in, in the model.
TopoDS_Wire ProfileWire(const SketchData& sketch, const Facets& how, gp_Pnt& firstPoint, gp_Vec& firstDirection) {
  const Frame f = FrameOf(sketch);
  struct Piece {
    std::vector<std::array<double, 2>> points;  // a polyline, or an arc's start, middle, end
    bool arc;
  };
  std::vector<Piece> pieces;
  for (const SketchSegmentData& s : sketch.segments) {
    if (s.construction || s.kind == kSegmentText) continue;
    if (s.kind == kSegmentLine && s.points.size() >= 4) {
      pieces.push_back({{{s.points[0], s.points[1]}, {s.points[2], s.points[3]}}, false});
    } else if (s.kind == kSegmentArc && s.points.size() >= 6) {
      const ArcData a = ArcOf(s);
      if (!(a.r > 1e-12) || std::abs(s.points[2] - s.points[4]) + std::abs(s.points[3] - s.points[5]) < 1e-12)
        throw StepFailure{kRebuildProfile};  // a full circle is no open profile
      const long n = FacetCount(how, a.sweep, a.r * f.scale);
      Piece p{{}, n == 0};
      const long steps = n == 0 ? 2 : n;
      for (long k = 0; k <= steps; ++k) {
        const double u = a.a0 + a.sweep * double(k) / double(steps);
        p.points.push_back({a.cx + a.r * std::cos(u), a.cy + a.r * std::sin(u)});
      }
      pieces.push_back(p);
    } else {
      throw StepFailure{kRebuildProfile};
    }
  }
  if (pieces.empty()) throw StepFailure{kRebuildProfile};
  auto same = [](std::array<double, 2> a, std::array<double, 2> b) { return std::hypot(a[0] - b[0], a[1] - b[1]) < 1e-9; };
  // Chain the pieces: each starts where the one before ends (turned round when it ends there).
  if (pieces.size() > 1 && !same(pieces[0].points.back(), pieces[1].points.front()) &&
      !same(pieces[0].points.back(), pieces[1].points.back()))
    std::reverse(pieces[0].points.begin(), pieces[0].points.end());
  for (size_t i = 1; i < pieces.size(); ++i) {
    if (same(pieces[i - 1].points.back(), pieces[i].points.back()))
      std::reverse(pieces[i].points.begin(), pieces[i].points.end());
    if (!same(pieces[i - 1].points.back(), pieces[i].points.front())) throw StepFailure{kRebuildProfile};
  }
  if (same(pieces.front().points.front(), pieces.back().points.back())) throw StepFailure{kRebuildProfile};  // closed
  BRepBuilderAPI_MakeWire wire;
  auto P = [&](std::array<double, 2> p) { return At(f, p[0], p[1]); };
  for (const Piece& p : pieces) {
    if (p.arc) {
      wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(P(p.points[0]), P(p.points[1]), P(p.points[2])).Value()).Edge());
      continue;
    }
    for (size_t k = 1; k < p.points.size(); ++k) wire.Add(BRepBuilderAPI_MakeEdge(P(p.points[k - 1]), P(p.points[k])).Edge());
  }
  if (!wire.IsDone()) throw StepFailure{kRebuildProfile};
  firstPoint = P(pieces[0].points[0]);
  firstDirection = gp_Vec(firstPoint, P(pieces[0].points[1]));
  return wire.Wire();
}

}  // namespace loftedbend

void LoftedBend(State& st, const RebuildStep& step) {
  using namespace loftedbend;
  if (step.sketches.size() < 2) throw StepFailure{kRebuildProfile};
  const double t = step.Number("Thickness", st.sheet.thickness);
  if (!(t > 0)) throw StepFailure{kRebuildFailed};
  Facets how;
  how.faceted = step.Number("Faceted") != 0;
  how.type = long(step.Number("FacetType"));
  how.bends = long(step.Number("BendCount", 1));
  how.tolerance = step.Number("ChordTolerance");
  if (how.faceted && (how.type < 0 || how.type > 1)) throw StepFailure{kRebuildUnsupported};
  if (how.faceted && ((how.type == 0 && how.bends < 1) || (how.type == 1 && !(how.tolerance > 0)))) throw StepFailure{kRebuildFailed};
  const Frame f1 = FrameOf(*step.sketches[0]), f2 = FrameOf(*step.sketches[1]);
  // The profiles lie on parallel planes apart from each other.
  if (!f1.normal.IsParallel(f2.normal, 1e-9) || std::abs(gp_Vec(f1.origin, f2.origin).Dot(gp_Vec(f1.normal))) < kPointTolerance)
    throw StepFailure{kRebuildProfile};
  gp_Pnt start, otherStart;
  gp_Vec first, otherFirst;
  const TopoDS_Wire w1 = ProfileWire(*step.sketches[0], how, start, first);
  const TopoDS_Wire w2 = ProfileWire(*step.sketches[1], how, otherStart, otherFirst);
  BRepOffsetAPI_ThruSections loft(Standard_False, Standard_True);
  loft.AddWire(w1);
  loft.AddWire(w2);
  loft.Build();
  if (!loft.IsDone()) throw StepFailure{kRebuildFailed};
  const TopoDS_Shape surface = loft.Shape();
  // The side the material goes to: the left of the first profile's start, about its normal.
  gp_Vec left = gp_Vec(f1.normal).Crossed(first);
  if (step.Number("ReverseThickness") != 0) left.Reverse();
  const gp_Pnt probe = start.Translated(first.Normalized() * std::min(first.Magnitude() / 2, 1e-4)).Translated(
      gp_Vec(f1.normal) * (gp_Vec(f1.origin, f2.origin).Dot(gp_Vec(f1.normal)) > 0 ? 1e-6 : -1e-6));
  // The face nearest a point just inside the first profile's start gives the sheet's normal.
  double sign = 0, nearest = 1e300;
  for (TopExp_Explorer ex(surface, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face face = TopoDS::Face(ex.Current());
    GeomAPI_ProjectPointOnSurf on(probe, BRep_Tool::Surface(face));
    if (!on.NbPoints() || on.LowerDistance() >= nearest) continue;
    double u = 0, v = 0;
    on.LowerDistanceParameters(u, v);
    BRepAdaptor_Surface s(face);
    BRepLProp_SLProps props(s, u, v, 1, 1e-9);
    if (!props.IsNormalDefined()) continue;
    gp_Dir n = props.Normal();
    if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
    nearest = on.LowerDistance();
    sign = gp_Vec(n).Dot(left) >= 0 ? 1 : -1;
  }
  if (sign == 0) throw StepFailure{kRebuildFailed};
  BRepOffset_MakeOffset thick;
  thick.Initialize(surface, sign * t, 1e-7, BRepOffset_Skin, Standard_True, Standard_False, GeomAbs_Intersection, Standard_True);
  thick.MakeOffsetShape();
  if (!thick.IsDone() || !HasSolid(thick.Shape())) throw StepFailure{kRebuildFailed};
  const TopoDS_Shape solid = thick.Shape();
  RequireApart(st, solid);
  // The faces in the profiles' planes are the sheet's two ends; the others its sides.
  TagMap tags;
  for (TopExp_Explorer ex(solid, TopAbs_FACE); ex.More(); ex.Next()) {
    BRepAdaptor_Surface s(TopoDS::Face(ex.Current()));
    std::uint32_t local = kTagOther;
    if (s.GetType() == GeomAbs_Plane && s.Plane().Axis().Direction().IsParallel(f1.normal, 1e-9)) {
      const gp_Pnt at = s.Plane().Location();
      if (std::abs(gp_Vec(f1.origin, at).Dot(gp_Vec(f1.normal))) < kPointTolerance) local = kTagStartCap;
      else if (std::abs(gp_Vec(f2.origin, at).Dot(gp_Vec(f1.normal))) < kPointTolerance) local = kTagEndCap;
    }
    AddTags(tags, ex.Current(), FeatureFaceTag(step.id, local));
  }
  Combine(st, solid, tags, false, step.id);
  // The first sheet of a part: its thickness is the part's; it has no chain of flats and bends
  // to unroll.
  if (!st.sheet.made) {
    st.sheet.made = true;
    st.sheet.thickness = t;
    st.sheet.baseId = step.id;
    st.sheet.branched = true;
    st.sheetOf[step.id] = step.id;
  }
}

}  // namespace partrebuild
}  // namespace halvory::platform
