// Patterns and mirrors of the parametric modeller: transformed copies of the seed features'
// tools (the solids they added or removed) fused into or cut from the body, skipped instances
// left out; a mirrored body fused with the body. Linear and circular patterns may repeat the
// whole body instead of seed features.
//
// Instance numbers (the face tags' kTagInstance + n): linear patterns i * kRowStride + j for
// the i-th place along direction 1 and the j-th along direction 2, circular and curve-driven
// patterns the place k along the pattern, sketch patterns the sketch point's id, table patterns
// the table row (from 1), mirrors 1. A grown pattern keeps the numbers of the instances it had.
#include <BRepAdaptor_CompCurve.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <Bnd_Box.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <Precision.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>

#include "platform/host/geometry/HostGeometry.h"
#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {
// Named (not anonymous): this file shares a unity batch with the rest of the modeller.
namespace patterns {

constexpr std::uint32_t kRowStride = 4096;
constexpr long kMostInstances = 4000;

struct Instance {
  std::uint32_t number;
  gp_Trsf place;
};

const std::vector<double>* NamedGeometry(const RebuildStep& step, const char* name) {
  for (const auto& [k, v] : step.geometry)
    if (k == name) return &v;
  return nullptr;
}

// Numbers of a text ("1 4 7"); anything that is not a number refuses the step.
std::vector<double> NumbersOf(const std::string& text) {
  std::vector<double> out;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    double v = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || !std::isfinite(v)) throw StepFailure{kRebuildFailed};
    out.push_back(v);
  }
  return out;
}

// Skipped instances: 0-based instance indices of the pattern's numbering.
std::set<long> Skipped(const RebuildStep& step) {
  std::set<long> out;
  for (double v : NumbersOf(step.Text("SkippedInstances"))) out.insert(long(v));
  return out;
}

std::vector<FeatureTool> SeedTools(const State& st, const RebuildStep& step) {
  if (step.seeds.empty()) throw StepFailure{kRebuildReferenceMissing};
  std::vector<FeatureTool> out;
  for (long id : step.seeds) {
    auto it = st.tools.find(id);
    if (it == st.tools.end()) throw StepFailure{kRebuildReferenceMissing};
    out.insert(out.end(), it->second.begin(), it->second.end());
  }
  return out;
}

// A direction: the named axis (its direction), else the line edge the reference at `slot`
// names, the way its curve runs (from the host edge's start vertex to its end vertex).
gp_Dir DirectionOf(const State& st, const RebuildStep& step, const char* name, size_t slot) {
  if (const auto* g = NamedGeometry(step, name)) {
    if (g->size() < 6) throw StepFailure{kRebuildReferenceMissing};
    gp_Vec v((*g)[3], (*g)[4], (*g)[5]);
    if (v.Magnitude() < 1e-12) throw StepFailure{kRebuildFailed};
    return gp_Dir(v);
  }
  if (slot >= step.references.size()) throw StepFailure{kRebuildReferenceMissing};
  TopoDS_Edge e = ResolveEdge(st, step.references[slot]);
  BRepAdaptor_Curve c(e);
  if (c.GetType() != GeomAbs_Line) throw StepFailure{kRebuildFailed};
  gp_Vec v(c.Value(c.FirstParameter()), c.Value(c.LastParameter()));
  if (v.Magnitude() < 1e-12) throw StepFailure{kRebuildFailed};
  return gp_Dir(v);
}

// An axis: the named axis, else the edge the first reference names (a line, or a circle's
// axis).
gp_Ax1 AxisOf(const State& st, const RebuildStep& step) {
  if (const auto* g = NamedGeometry(step, "Axis")) {
    if (g->size() < 6) throw StepFailure{kRebuildReferenceMissing};
    gp_Vec v((*g)[3], (*g)[4], (*g)[5]);
    if (v.Magnitude() < 1e-12) throw StepFailure{kRebuildFailed};
    return gp_Ax1(gp_Pnt((*g)[0], (*g)[1], (*g)[2]), gp_Dir(v));
  }
  if (step.references.empty()) throw StepFailure{kRebuildReferenceMissing};
  BRepAdaptor_Curve c(ResolveEdge(st, step.references[0]));
  if (c.GetType() == GeomAbs_Circle) return c.Circle().Axis();
  if (c.GetType() == GeomAbs_Line) return c.Line().Position();
  throw StepFailure{kRebuildFailed};
}

// A mirror plane: the named plane, else the planar face the first reference names.
gp_Ax2 PlaneOf(const State& st, const RebuildStep& step) {
  if (const auto* g = NamedGeometry(step, "MirrorPlane")) {
    if (g->size() < 6) throw StepFailure{kRebuildReferenceMissing};
    gp_Vec n((*g)[3], (*g)[4], (*g)[5]);
    if (n.Magnitude() < 1e-12) throw StepFailure{kRebuildFailed};
    return gp_Ax2(gp_Pnt((*g)[0], (*g)[1], (*g)[2]), gp_Dir(n));
  }
  if (step.references.empty()) throw StepFailure{kRebuildReferenceMissing};
  BRepAdaptor_Surface s(ResolveFace(st, step.references[0]));
  if (s.GetType() != GeomAbs_Plane) throw StepFailure{kRebuildFailed};
  return s.Plane().Position().Ax2();
}

long CountOf(const RebuildStep& step, const char* name) {
  double n = step.Number(name, 1);
  if (!(n >= 1) || n > kMostInstances) throw StepFailure{kRebuildFailed};
  return long(n);
}

std::vector<Instance> Linear(const State& st, const RebuildStep& step) {
  const long n1 = CountOf(step, "Count");
  const bool two = step.Number("TwoDirections") != 0;
  const long n2 = two ? CountOf(step, "Count2") : 1;
  if (n2 > long(kRowStride)) throw StepFailure{kRebuildFailed};
  gp_Vec d1(DirectionOf(st, step, "Direction", 0));
  if (step.Number("ReverseDirection") != 0) d1.Reverse();
  gp_Vec d2(0, 0, 0);
  if (two && n2 > 1) {
    d2 = gp_Vec(DirectionOf(st, step, "Direction2", 1));
    if (step.Number("ReverseDirection2") != 0) d2.Reverse();
  }
  const double s1 = step.Number("Spacing"), s2 = step.Number("Spacing2");
  const std::set<long> skipped = Skipped(step);
  const bool seedRowOnly = two && step.Number("PatternSeedOnly") != 0;
  std::vector<Instance> out;
  for (long i = 0; i < n1; ++i)
    for (long j = 0; j < n2; ++j) {
      if ((i == 0 && j == 0) || skipped.count(i * n2 + j)) continue;
      // "Seed only": direction 2 repeats the seed alone, not the instances of direction 1.
      if (seedRowOnly && i > 0 && j > 0) continue;
      gp_Trsf t;
      t.SetTranslation(d1 * (s1 * double(i)) + d2 * (s2 * double(j)));
      out.push_back({std::uint32_t(i) * kRowStride + std::uint32_t(j), t});
    }
  return out;
}

std::vector<Instance> Circular(const State& st, const RebuildStep& step) {
  const long n = CountOf(step, "Count");
  gp_Ax1 axis = AxisOf(st, step);
  if (step.Number("ReverseDirection") != 0) axis.Reverse();
  const double angle = step.Number("Angle");
  double stepAngle = angle;
  // Equal spacing spreads the instances over the angle: a full turn into n equal steps, a part
  // of a turn from its start to its end.
  if (step.Number("EqualSpacing", 1) != 0) {
    bool full = angle >= 2 * M_PI - 1e-9;
    stepAngle = full ? angle / double(n) : n > 1 ? angle / double(n - 1) : 0.0;
  }
  const std::set<long> skipped = Skipped(step);
  std::vector<Instance> out;
  for (long k = 1; k < n; ++k) {
    if (skipped.count(k)) continue;
    gp_Trsf t;
    t.SetRotation(axis, stepAngle * double(k));
    out.push_back({std::uint32_t(k), t});
  }
  return out;
}

gp_Pnt CentroidOf(const std::vector<FeatureTool>& tools) {
  GProp_GProps all;
  for (const FeatureTool& t : tools) {
    GProp_GProps g;
    BRepGProp::VolumeProperties(t.shape, g);
    all.Add(g);
  }
  return all.CentreOfMass();
}

// The point a sketch pattern's first reference names on the body before it: a vertex, or the
// middle of an edge; `fallback` without such a reference.
gp_Pnt ReferencePointOf(const State& st, const RebuildStep& step, const gp_Pnt& fallback) {
  if (step.references.empty()) return fallback;
  const EntityReference& ref = step.references[0];
  if (ref.kind == 3) return BRep_Tool::Pnt(ResolveVertex(st, ref));
  if (ref.kind != 1) return fallback;
  BRepAdaptor_Curve c(ResolveEdge(st, ref));
  return c.Value(0.5 * (c.FirstParameter() + c.LastParameter()));
}

std::vector<Instance> AtSketchPoints(const State& st, const RebuildStep& step, const std::vector<FeatureTool>& seeds) {
  const SketchData& sketch = FirstSketch(step);
  Frame f = FrameOf(sketch);
  if (sketch.points.empty()) throw StepFailure{kRebuildProfile};
  // The point of the seed that goes to each sketch point: its centroid, or its reference (a
  // vertex, an edge's middle, else the sketch's first point).
  gp_Pnt reference = step.Number("UseCentroid", 1) != 0 ? CentroidOf(seeds)
                                                       : ReferencePointOf(st, step, At(f, sketch.points[0].x, sketch.points[0].y));
  std::vector<Instance> out;
  for (const SketchPointData& p : sketch.points) {
    gp_Vec v(reference, At(f, p.x, p.y));
    // Instances move in the sketch plane only.
    v -= gp_Vec(f.normal) * v.Dot(gp_Vec(f.normal));
    if (v.Magnitude() < 1e-9) continue;  // the seed's own place
    gp_Trsf t;
    t.SetTranslation(v);
    out.push_back({std::uint32_t(p.id), t});
  }
  return out;
}

std::vector<Instance> FromTable(const RebuildStep& step) {
  gp_Vec x(1, 0, 0), y(0, 1, 0);
  if (const auto* g = NamedGeometry(step, "CoordinateSystem")) {
    if (g->size() < 9) throw StepFailure{kRebuildReferenceMissing};
    x = gp_Vec((*g)[3], (*g)[4], (*g)[5]);
    y = gp_Vec((*g)[6], (*g)[7], (*g)[8]);
    if (x.Magnitude() < 1e-12 || y.Magnitude() < 1e-12 || x.CrossMagnitude(y) < 1e-12) throw StepFailure{kRebuildFailed};
    x.Normalize();
    y = y - x * y.Dot(x);
    y.Normalize();
  }
  gp_Vec z = x.Crossed(y);
  std::vector<double> ref = NumbersOf(step.Text("ReferencePoint"));
  std::vector<double> pts = NumbersOf(step.Text("Points"));
  if (ref.empty()) ref = {0, 0, 0};
  if (ref.size() != 3 || pts.size() % 3 != 0 || long(pts.size() / 3) > kMostInstances) throw StepFailure{kRebuildFailed};
  std::vector<Instance> out;
  for (size_t k = 0; k < pts.size() / 3; ++k) {
    gp_Vec v = x * (pts[3 * k] - ref[0]) + y * (pts[3 * k + 1] - ref[1]) + z * (pts[3 * k + 2] - ref[2]);
    gp_Trsf t;
    t.SetTranslation(v);
    out.push_back({std::uint32_t(k + 1), t});
  }
  return out;
}

// Curve-driven patterns along the curve sketch's chain, the seed at its start (at its end when
// reversed): instance k at arc length k times the spacing (equal spacing: the chain's length
// shared out), turned with the curve's tangent about the sketch normal (alignment 0) or only
// moved (alignment 1). With two directions, each instance of direction 1 is moved on along the
// second curve (the second sketch) by the same rule: instance (i, j) is i * kRowStride + j and
// skipped as i * Count2 + j; "PatternSeedOnly" repeats the seed alone along direction 2.
std::vector<gp_Trsf> PlacesAlong(const SketchData& sketch, long n, double spacing, bool equal, bool reversed,
                                 bool tangent) {
  Frame f = FrameOf(sketch);
  TopoDS_Wire wire = SketchWire(sketch);
  BRepAdaptor_CompCurve curve(wire);
  const double length = GCPnts_AbscissaPoint::Length(curve);
  const bool closed = curve.IsClosed();
  if (equal) spacing = n > 1 ? length / double(closed ? n : n - 1) : 0.0;
  auto paramAt = [&](double s) {
    double arc = reversed ? length - s : s;
    GCPnts_AbscissaPoint ap(curve, arc, curve.FirstParameter());
    if (!ap.IsDone()) throw StepFailure{kRebuildFailed};
    return ap.Parameter();
  };
  gp_Pnt p0;
  gp_Vec t0;
  curve.D1(paramAt(0), p0, t0);
  std::vector<gp_Trsf> out(1);
  for (long k = 1; k < n; ++k) {
    double s = spacing * double(k);
    if (s > length + 1e-9) throw StepFailure{kRebuildFailed};  // past the curve's end
    gp_Pnt p;
    gp_Vec t;
    curve.D1(paramAt(std::min(s, length)), p, t);
    gp_Trsf place;
    place.SetTranslation(gp_Vec(p0, p));
    if (tangent && t0.Magnitude() > 1e-12 && t.Magnitude() > 1e-12) {
      double turn = t0.AngleWithRef(t, gp_Vec(f.normal));
      gp_Trsf rot;
      rot.SetRotation(gp_Ax1(p0, f.normal), turn);
      place = place * rot;
    }
    out.push_back(place);
  }
  return out;
}

std::vector<Instance> AlongCurve(const RebuildStep& step) {
  const bool two = step.Number("TwoDirections") != 0;
  const bool tangent = long(step.Number("Alignment")) == 0;
  const long n1 = CountOf(step, "Count");
  const long n2 = two ? CountOf(step, "Count2") : 1;
  if (n2 > long(kRowStride)) throw StepFailure{kRebuildFailed};
  std::vector<gp_Trsf> first = PlacesAlong(FirstSketch(step), n1, step.Number("Spacing"), step.Number("EqualSpacing") != 0,
                                           step.Number("ReverseDirection") != 0, tangent);
  std::vector<gp_Trsf> second(1);
  if (two && n2 > 1) {
    if (step.sketches.size() < 2 || !step.sketches[1]) throw StepFailure{kRebuildProfile};
    second = PlacesAlong(*step.sketches[1], n2, step.Number("Spacing2"), step.Number("EqualSpacing2") != 0,
                         step.Number("ReverseDirection2") != 0, tangent);
  }
  const std::set<long> skipped = Skipped(step);
  const bool seedRowOnly = two && step.Number("PatternSeedOnly") != 0;
  std::vector<Instance> out;
  for (long i = 0; i < n1; ++i)
    for (long j = 0; j < long(second.size()); ++j) {
      if ((i == 0 && j == 0) || skipped.count(i * n2 + j)) continue;
      if (seedRowOnly && i > 0 && j > 0) continue;
      const std::uint32_t place = two ? std::uint32_t(i) * kRowStride + std::uint32_t(j) : std::uint32_t(i);
      out.push_back({place, second[size_t(j)] * first[size_t(i)]});
    }
  return out;
}

int SolidCount(const TopoDS_Shape& s) {
  int n = 0;
  for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next()) ++n;
  return n;
}

// A pattern of the body: the body as it stands before the pattern is the one seed, added at
// every instance; its copies may lie apart from it (each solid becomes a body of its own).
bool PatternsBody(const RebuildStep& step) {
  return (step.type == "LPattern" || step.type == "CirPattern") && step.Number("SeedBodies") != 0;
}

// Two places of the seeds are nearly one when no point of the seeds moves farther than this
// share of the seeds' narrowest extent between them (though it moves: a repeated table row is
// one place). Such copies are refused: the faces between them are slivers, the body they make
// fails the modeller's check, and the modeller's work grows with the square of their number
// (a thousand copies 10 um apart took it minutes).
constexpr double kLeastInstanceShift = 0.01;

void RefuseCrowdedInstances(const std::vector<FeatureTool>& seeds, const std::vector<Instance>& instances) {
  Bnd_Box box;
  for (const FeatureTool& seed : seeds) BRepBndLib::Add(seed.shape, box, false);
  if (box.IsVoid() || instances.empty()) return;
  double lo[3], hi[3];
  box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
  // The seeds' narrowest extent: a hole through all runs far past the body along its axis.
  const double least = kLeastInstanceShift * std::min({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
  // The corners of the seeds' box at every place, the seed's own first: the shift of a rigid
  // motion is largest at a corner of the box.
  std::vector<std::array<gp_Pnt, 8>> at;
  at.reserve(instances.size() + 1);
  auto corners = [&](const gp_Trsf& t) {
    std::array<gp_Pnt, 8> c;
    for (int k = 0; k < 8; ++k) c[size_t(k)] = gp_Pnt(k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]).Transformed(t);
    return c;
  };
  at.push_back(corners(gp_Trsf()));
  for (const Instance& in : instances) at.push_back(corners(in.place));
  const double least2 = least * least;
  for (size_t a = 0; a < at.size(); ++a)
    for (size_t b = a + 1; b < at.size(); ++b) {
      double most = 0;
      for (size_t k = 0; k < 8 && most < least2; ++k) most = std::max(most, at[a][k].SquareDistance(at[b][k]));
      if (most < least2 && most > Precision::SquareConfusion()) throw StepFailure{kRebuildFailed};
    }
}

// The copies of the seed tools at every instance, tagged with their instance's number, in the
// order the instances come (each instance's seeds in turn).
std::vector<std::pair<TopoDS_Shape, std::uint64_t>> Copies(const RebuildStep& step, const std::vector<FeatureTool>& seeds,
                                                           const std::vector<Instance>& instances) {
  std::vector<std::pair<TopoDS_Shape, std::uint64_t>> out;
  out.reserve(seeds.size() * instances.size());
  for (const Instance& in : instances)
    for (const FeatureTool& seed : seeds) {
      BRepBuilderAPI_Transform xf(seed.shape, in.place, true);
      if (!xf.IsDone()) throw StepFailure{kRebuildFailed};
      out.emplace_back(xf.Shape(), FeatureFaceTag(step.id, kTagInstance + in.number));
    }
  return out;
}

// All copies joined to the body in one Boolean (a fuse or a cut with every copy as a tool), so
// that many instances cost one intersection of the body with all of them rather than one
// rebuild of the growing body per instance.
void PlaceAtOnce(State& st, const RebuildStep& step, const std::vector<std::pair<TopoDS_Shape, std::uint64_t>>& copies,
                 bool cut) {
  TopTools_ListOfShape arguments, tools;
  arguments.Append(st.shape);
  TagMap toolTags;
  for (const auto& [shape, tag] : copies) {
    tools.Append(shape);
    AddTags(toolTags, shape, tag);
    st.tools[step.id].push_back({shape, cut});
  }
  std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
  if (cut) op = std::make_unique<BRepAlgoAPI_Cut>();
  else op = std::make_unique<BRepAlgoAPI_Fuse>();
  std::vector<const TopoDS_Shape*> placed;
  for (const auto& copy : copies) placed.push_back(&copy.first);
  const bool noneInverted = NoneInverted(st, placed);
  op->SetArguments(arguments);
  op->SetTools(tools);
  op->SetCheckInverted(!noneInverted);
  op->Build();
  if (!op->IsDone() || op->HasErrors()) throw StepFailure{kRebuildFailed};
  TopoDS_Shape result = op->Shape();
  if (!HasSolid(result)) throw StepFailure{kRebuildFailed};
  TagMap before = st.tags;
  if (cut) Advance(st, result, *op, {&before}, toolTags, step.id);
  else Advance(st, result, *op, {&before, &toolTags}, {}, step.id);
  if (noneInverted) st.outward = st.shape;
}

// The copies of the seed tools at each instance; the pattern's own tools are its seed's and
// every instance's. Seeds that all add or all remove are placed in one Boolean; a mix of both
// is placed instance after instance, in order, as a cut may take away what an earlier instance
// added.
void Place(State& st, const RebuildStep& step, const std::vector<FeatureTool>& seeds, const std::vector<Instance>& instances) {
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  RefuseCrowdedInstances(seeds, instances);
  const auto copies = Copies(step, seeds, instances);
  bool allCut = true, noneCut = true;
  for (const FeatureTool& seed : seeds) (seed.cut ? noneCut : allCut) = false;
  const int solids = SolidCount(st.shape);
  if (!copies.empty() && (allCut || (noneCut && st.merge))) {
    PlaceAtOnce(st, step, copies, allCut);
  } else {
    for (size_t k = 0; k < copies.size(); ++k) {
      TagMap tags;
      AddTags(tags, copies[k].first, copies[k].second);
      const int now = SolidCount(st.shape);
      const bool cut = seeds[k % seeds.size()].cut;
      Combine(st, copies[k].first, tags, cut, step.id);
      // An added instance that does not meet the body would leave it in pieces.
      if (!cut && !PatternsBody(step) && SolidCount(st.shape) > now) throw StepFailure{kRebuildFailed};
    }
  }
  // Added instances that do not meet the body (or an instance that meets it) would leave it in
  // pieces.
  if (noneCut && !PatternsBody(step) && SolidCount(st.shape) > solids) throw StepFailure{kRebuildFailed};
  auto& own = st.tools[step.id];
  own.insert(own.begin(), seeds.begin(), seeds.end());
}

// The whole body mirrored and fused with itself.
void MirrorBody(State& st, const RebuildStep& step) {
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  if (step.Number("MergeSolids", 1) == 0) throw StepFailure{kRebuildUnsupported};
  gp_Trsf mirror;
  mirror.SetMirror(PlaneOf(st, step));
  BRepBuilderAPI_Transform xf(st.shape, mirror, true);
  if (!xf.IsDone()) throw StepFailure{kRebuildFailed};
  TagMap tags;
  AddTags(tags, xf.Shape(), FeatureFaceTag(step.id, kTagInstance + 1));
  const int solids = SolidCount(st.shape);
  Combine(st, xf.Shape(), tags, false, step.id);
  // The mirror image must meet the body: merged solids are one.
  if (SolidCount(st.shape) > solids) throw StepFailure{kRebuildFailed};
}

}  // namespace patterns

bool IsPatternType(const std::string& t) {
  return t == "LPattern" || t == "CirPattern" || t == "MirrorPattern" || t == "MirrorSolid" || t == "TablePattern" ||
         t == "SketchPattern" || t == "CurvePattern";
}

void Pattern(State& st, const RebuildStep& step) {
  using namespace patterns;
  const std::string& t = step.type;
  if (t == "MirrorSolid") return MirrorBody(st, step);
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  std::vector<FeatureTool> seeds = PatternsBody(step) ? std::vector<FeatureTool>{{st.shape, false}} : SeedTools(st, step);
  std::vector<Instance> instances;
  if (t == "LPattern") instances = Linear(st, step);
  else if (t == "CirPattern") instances = Circular(st, step);
  else if (t == "SketchPattern") instances = AtSketchPoints(st, step, seeds);
  else if (t == "TablePattern") instances = FromTable(step);
  else if (t == "CurvePattern") instances = AlongCurve(step);
  else if (t == "MirrorPattern") {
    gp_Trsf mirror;
    mirror.SetMirror(PlaneOf(st, step));
    instances.push_back({1, mirror});
  }
  Place(st, step, seeds, instances);
}

}  // namespace partrebuild

}  // namespace halvory::platform
