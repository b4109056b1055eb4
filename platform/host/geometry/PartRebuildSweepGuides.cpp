// Sweeps that a plain pipe does not make: the profile twisted along the path by an angle, kept at
// a constant normal, held at a fixed binormal, or sized and turned by a guide curve. All of them
// run OCCT's pipe shell with a location law of their own: an auxiliary spine that turns about the
// path for a twist, a fixed trihedron or binormal, or the guide itself, with a scaling law that
// keeps the profile on the guide.
#include <BRepAdaptor_CompCurve.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Extrema_ExtPC.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_UniformAbscissa.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <Law_Interpol.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {

namespace {

// Samples along the path, evenly by length: more than enough for the smooth laws below.
constexpr int kPathSamples = 65;
// The pipe shell's approximation tolerance: tight enough that twisted sides keep a section's
// area to about 1e-8 of it.
constexpr double kShellTolerance = 1e-8;

struct PathSample {
  double along = 0.0;  // 0 at the start, 1 at the end, by length
  gp_Pnt point;
  gp_Dir tangent;
};

std::vector<PathSample> SamplePath(const TopoDS_Wire& path, double& length) {
  BRepAdaptor_CompCurve curve(path);
  length = GCPnts_AbscissaPoint::Length(curve);
  if (!(length > kPointTolerance)) throw StepFailure{kRebuildProfile};
  GCPnts_UniformAbscissa even(curve, kPathSamples);
  if (!even.IsDone() || even.NbPoints() < 2) throw StepFailure{kRebuildFailed};
  std::vector<PathSample> out;
  for (int i = 1; i <= even.NbPoints(); ++i) {
    gp_Pnt p;
    gp_Vec d;
    curve.D1(even.Parameter(i), p, d);
    if (d.Magnitude() < 1e-12) throw StepFailure{kRebuildFailed};
    out.push_back({double(i - 1) / double(even.NbPoints() - 1), p, gp_Dir(d)});
  }
  return out;
}

TopoDS_Wire InterpolatedWire(const std::vector<gp_Pnt>& points) {
  Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, int(points.size()));
  for (size_t i = 0; i < points.size(); ++i) pts->SetValue(int(i) + 1, points[i]);
  GeomAPI_Interpolate fit(pts, Standard_False, 1e-12);
  fit.Perform();
  if (!fit.IsDone()) throw StepFailure{kRebuildFailed};
  return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(fit.Curve()));
}

// An auxiliary spine that turns `angle` (radians) about the path, evenly by length: at each
// sample the point a little way off the path along the path's least-turning normal, turned by
// its share of the angle. The distance stays well inside the path's bends, so that each normal
// plane meets the spine once.
TopoDS_Wire TwistSpine(const TopoDS_Wire& path, double angle) {
  double length = 0.0;
  std::vector<PathSample> s = SamplePath(path, length);
  double reach = 0.1 * length;
  for (size_t i = 1; i < s.size(); ++i) {
    const double turn = s[i - 1].tangent.Angle(s[i].tangent);
    const double step = s[i - 1].point.Distance(s[i].point);
    if (turn > 1e-9) reach = std::min(reach, 0.25 * step / turn);
  }
  // The normal carried along by double reflection (no turn about the tangent of its own).
  gp_Vec normal = gp_Vec(s[0].tangent).Crossed(gp::DX());
  if (normal.Magnitude() < 0.1) normal = gp_Vec(s[0].tangent).Crossed(gp::DY());
  normal.Normalize();
  std::vector<gp_Pnt> points;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i > 0) {
      gp_Vec v1(s[i - 1].point, s[i].point);
      const double c1 = v1.SquareMagnitude();
      if (c1 > 0) {
        gp_Vec rl = normal - v1 * (2.0 / c1 * v1.Dot(normal));
        gp_Vec tl = gp_Vec(s[i - 1].tangent) - v1 * (2.0 / c1 * v1.Dot(gp_Vec(s[i - 1].tangent)));
        gp_Vec v2 = gp_Vec(s[i].tangent) - tl;
        const double c2 = v2.SquareMagnitude();
        normal = c2 > 0 ? rl - v2 * (2.0 / c2 * v2.Dot(rl)) : rl;
      }
      normal -= gp_Vec(s[i].tangent) * normal.Dot(gp_Vec(s[i].tangent));
      normal.Normalize();
    }
    const gp_Vec binormal = gp_Vec(s[i].tangent).Crossed(normal);
    const double a = angle * s[i].along;
    points.push_back(s[i].point.Translated((normal * std::cos(a) + binormal * std::sin(a)) * reach));
  }
  return InterpolatedWire(points);
}

// Where the guide crosses the plane square to the path at a sample: the crossing nearest the
// path's point.
bool GuideCrossing(const TopoDS_Wire& guide, const PathSample& at, gp_Pnt& out) {
  Handle(Geom_Plane) plane = new Geom_Plane(gp_Pln(at.point, at.tangent));
  bool found = false;
  double best = 0.0;
  for (TopExp_Explorer ex(guide, TopAbs_EDGE); ex.More(); ex.Next()) {
    double first = 0, last = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(ex.Current()), first, last);
    if (c.IsNull()) continue;
    GeomAPI_IntCS cross(new Geom_TrimmedCurve(c, first, last), plane);
    if (!cross.IsDone()) continue;
    for (int i = 1; i <= cross.NbPoints(); ++i) {
      const double d = cross.Point(i).Distance(at.point);
      if (!found || d < best) {
        found = true;
        best = d;
        out = cross.Point(i);
      }
    }
  }
  return found;
}

// The scale that keeps the profile on the guide: at each sample, the guide's distance from the
// path in the plane square to it over that distance at the start.
Handle(Law_Interpol) GuideScale(const TopoDS_Wire& path, const TopoDS_Wire& guide) {
  double length = 0.0;
  std::vector<PathSample> s = SamplePath(path, length);
  TColgp_Array1OfPnt2d values(1, int(s.size()));
  double start = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    gp_Pnt q;
    // A guide that leaves the path's span does not guide it.
    if (!GuideCrossing(guide, s[i], q)) throw StepFailure{kRebuildFailed};
    const double d = q.Distance(s[i].point);
    if (i == 0) {
      // The guide must start on the profile's edge, off the path.
      if (!(d > kPointTolerance)) throw StepFailure{kRebuildFailed};
      start = d;
    }
    if (!(d > kPointTolerance)) throw StepFailure{kRebuildFailed};
    values(int(i) + 1) = gp_Pnt2d(s[i].along, d / start);
  }
  Handle(Law_Interpol) law = new Law_Interpol();
  law->Set(values);
  return law;
}

// The guide must start on the profile: its first or last point on one of the profile's edges.
void RequireGuideOnProfile(const TopoDS_Wire& guide, const TopoDS_Wire& profile) {
  TopoDS_Vertex a, b;
  TopExp::Vertices(guide, a, b);
  for (const TopoDS_Vertex& v : {a, b}) {
    if (v.IsNull()) continue;
    const gp_Pnt p = BRep_Tool::Pnt(v);
    for (TopExp_Explorer ex(profile, TopAbs_EDGE); ex.More(); ex.Next()) {
      BRepAdaptor_Curve c(TopoDS::Edge(ex.Current()));
      Extrema_ExtPC near(p, c);
      if (!near.IsDone()) continue;
      for (int i = 1; i <= near.NbExt(); ++i)
        if (near.SquareDistance(i) < 1e-12) return;
      if (c.Value(c.FirstParameter()).Distance(p) < 1e-6 || c.Value(c.LastParameter()).Distance(p) < 1e-6) return;
    }
  }
  throw StepFailure{kRebuildFailed};
}

// How the sections are carried along the path.
struct CarryLaw {
  enum Kind { kPathFrame, kFixed, kBinormal, kSpine } kind = kPathFrame;
  gp_Ax2 fixed;
  gp_Dir binormal;
  TopoDS_Wire spine;
  Handle(Law_Interpol) scale;  // null: the profile keeps its size
};

// One closed loop swept as a solid, with the tags of its sides.
TopoDS_Shape SweepLoop(const TopoDS_Wire& path, const TopoDS_Wire& loop, const CarryLaw& law,
                       const std::function<std::uint64_t(const TopoDS_Edge&)>& sideTag, TagMap& tags) {
  BRepOffsetAPI_MakePipeShell shell(path);
  switch (law.kind) {
    case CarryLaw::kPathFrame: break;  // the pipe shell's own trihedron, as a plain pipe's
    case CarryLaw::kFixed: shell.SetMode(law.fixed); break;
    case CarryLaw::kBinormal: shell.SetMode(law.binormal); break;
    case CarryLaw::kSpine: shell.SetMode(law.spine, Standard_False, BRepFill_NoContact); break;
  }
  shell.SetTolerance(kShellTolerance, kShellTolerance, 1e-3);
  if (law.scale.IsNull()) shell.Add(loop, Standard_False, Standard_False);
  else shell.SetLaw(loop, law.scale, Standard_False, Standard_False);
  try {
    shell.Build();
  } catch (const Standard_Failure&) {
    throw StepFailure{kRebuildFailed};
  }
  if (!shell.IsDone() || !shell.MakeSolid() || !HasSolid(shell.Shape())) throw StepFailure{kRebuildFailed};
  for (TopExp_Explorer ex(loop, TopAbs_EDGE); ex.More(); ex.Next()) {
    const std::uint64_t tag = sideTag(TopoDS::Edge(ex.Current()));
    for (TopTools_ListIteratorOfListOfShape g(shell.Generated(ex.Current())); g.More(); g.Next())
      if (g.Value().ShapeType() == TopAbs_FACE) AddTags(tags, g.Value(), tag);
  }
  return shell.Shape();
}

}  // namespace

TopoDS_Shape GuideSizedPipe(const TopoDS_Wire& path, const TopoDS_Wire& loop, const TopoDS_Wire& guide, double& endScale) {
  RequireGuideOnProfile(guide, loop);
  CarryLaw law;
  law.scale = GuideScale(path, guide);
  endScale = law.scale->Value(1.0);
  TagMap none;
  return SweepLoop(path, loop, law, [](const TopoDS_Edge&) { return std::uint64_t(0); }, none);
}

bool IsShapedSweep(const RebuildStep& step) {
  const long twist = long(step.Number("TwistType"));
  return !step.guides.empty() || (twist >= 1 && twist <= 3) || ((twist == 8 || twist == 9) && step.Number("TwistAngle") != 0) ||
         long(step.Number("PathAlignment")) == 2;
}

TopoDS_Shape ShapedSweep(const RebuildStep& step, const TopoDS_Shape& profile, const TopoDS_Wire& path,
                         const std::function<std::uint64_t(const TopoDS_Edge&)>& sideTag, TagMap& tags) {
  const long twist = long(step.Number("TwistType"));
  CarryLaw law;
  TopoDS_Wire guide;
  if (!step.guides.empty()) {
    if (!step.guides[0]) throw StepFailure{kRebuildProfile};
    guide = SketchWire(*step.guides[0]);
  }
  if (twist == 1) {
    // Sections stay parallel to the profile.
    law.kind = CarryLaw::kFixed;
  } else if (twist == 2 || twist == 3) {
    // The profile turns to keep facing the (first) guide.
    if (guide.IsNull()) throw StepFailure{kRebuildProfile};
    law.kind = CarryLaw::kSpine;
    law.spine = guide;
  } else if (twist == 8 || twist == 9) {
    const double angle = step.Number("TwistAngle") * (twist == 9 ? 2 * M_PI : 1.0);
    if (angle != 0) {
      law.kind = CarryLaw::kSpine;
      law.spine = TwistSpine(path, angle);
    }
  } else if (twist != 0) {
    throw StepFailure{kRebuildUnsupported};
  }
  if (law.kind == CarryLaw::kPathFrame && long(step.Number("PathAlignment")) == 2) {
    // Aligned to the direction reference: its direction is the sections' fixed binormal.
    const std::vector<double>* g = nullptr;
    for (const auto& [name, values] : step.geometry)
      if (name == "AlignmentDirection" && values.size() == 6) g = &values;
    if (!g) throw StepFailure{kRebuildReferenceMissing};
    const gp_Vec d((*g)[3], (*g)[4], (*g)[5]);
    if (d.Magnitude() < 1e-12) throw StepFailure{kRebuildReferenceMissing};
    law.kind = CarryLaw::kBinormal;
    law.binormal = gp_Dir(d);
  }

  std::vector<TopoDS_Face> faces;
  for (TopExp_Explorer ex(profile, TopAbs_FACE); ex.More(); ex.Next()) faces.push_back(TopoDS::Face(ex.Current()));
  if (faces.empty()) throw StepFailure{kRebuildProfile};
  if (law.kind == CarryLaw::kFixed) {
    BRepAdaptor_CompCurve c(path);
    gp_Pnt p;
    gp_Vec d;
    c.D1(c.FirstParameter(), p, d);
    law.fixed = gp_Ax2(p, gp_Dir(d));
  }
  if (!guide.IsNull()) {
    // The guide sizes the profile: one loop only, the guide starting on it.
    if (faces.size() != 1) throw StepFailure{kRebuildUnsupported};
    int loops = 0;
    for (TopExp_Explorer ex(faces[0], TopAbs_WIRE); ex.More(); ex.Next()) ++loops;
    if (loops != 1) throw StepFailure{kRebuildUnsupported};
    RequireGuideOnProfile(guide, BRepTools::OuterWire(faces[0]));
    law.scale = GuideScale(path, guide);
  }

  BRep_Builder builder;
  TopoDS_Compound all;
  builder.MakeCompound(all);
  int solids = 0;
  TopoDS_Shape single;
  for (const TopoDS_Face& face : faces) {
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    TagMap made;
    TopoDS_Shape body = SweepLoop(path, outer, law, sideTag, made);
    for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next()) {
      if (w.Current().IsSame(outer)) continue;
      TagMap holeTags;
      TopoDS_Shape hole = SweepLoop(path, TopoDS::Wire(w.Current()), law, sideTag, holeTags);
      BRepAlgoAPI_Cut cut(body, hole);
      if (!cut.IsDone() || cut.HasErrors() || !HasSolid(cut.Shape())) throw StepFailure{kRebuildFailed};
      TagMap next;
      for (const TagMap* from : {&made, &holeTags})
        for (TagMap::Iterator it(*from); it.More(); it.Next()) {
          const TopTools_ListOfShape& now = cut.Modified(it.Key());
          if (now.IsEmpty()) {
            if (!cut.IsDeleted(it.Key())) AddTags(next, it.Key(), it.Value());
          } else {
            for (TopTools_ListIteratorOfListOfShape n(now); n.More(); n.Next()) AddTags(next, n.Value(), it.Value());
          }
        }
      body = cut.Shape();
      made = std::move(next);
    }
    for (TagMap::Iterator it(made); it.More(); it.Next()) tags.Bind(it.Key(), it.Value());
    for (TopExp_Explorer s(body, TopAbs_SOLID); s.More(); s.Next()) {
      builder.Add(all, s.Current());
      single = s.Current();
      ++solids;
    }
  }
  // The caps: the faces no side made, at the start or the end of the path.
  BRepAdaptor_CompCurve c(path);
  const gp_Pnt start = c.Value(c.FirstParameter()), end = c.Value(c.LastParameter());
  const TopoDS_Shape result = solids == 1 ? single : TopoDS_Shape(all);
  for (TopExp_Explorer ex(result, TopAbs_FACE); ex.More(); ex.Next()) {
    if (tags.IsBound(ex.Current())) continue;
    const TopoDS_Face& f = TopoDS::Face(ex.Current());
    BRepAdaptor_Surface s(f);
    if (s.GetType() != GeomAbs_Plane) continue;
    const gp_Pln pl = s.Plane();
    if (pl.Distance(start) < 1e-6) AddTags(tags, f, FeatureFaceTag(step.id, kTagStartCap));
    else if (pl.Distance(end) < 1e-6) AddTags(tags, f, FeatureFaceTag(step.id, kTagEndCap));
  }
  return result;
}

}  // namespace partrebuild
}  // namespace halvory::platform
