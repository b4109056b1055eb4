// Sheet metal of the parametric modeller: the sheet-metal feature's values (thickness, bend
// radius, allowance), a base flange made from an open profile as a bent sheet (flats and
// cylindrical bends of the inner radius, extruded to its depth) or from a closed profile as a
// plate, edge flanges bent off an end face of the sheet, and the flat pattern that unrolls
// every bend by the allowance it records.
#include <BRep_Builder.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <gp_Ax3.hxx>
#include <gp_Lin.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/host/geometry/PartRebuildCorner.h"
#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {
// Named (not anonymous): this file shares a unity batch with the rest of the modeller.
namespace sheetmetal {

// Feature-local tags of a sheet's end faces (beside kTagOther, kTagStartCap and kTagEndCap).
constexpr std::uint32_t kTagFirstEnd = 4;
constexpr std::uint32_t kTagLastEnd = 5;
// The two broad faces of a flange's flat after its bend: on the side it bends to, the other.
constexpr std::uint32_t kTagFlatInner = 6;
constexpr std::uint32_t kTagFlatOuter = 7;
// The far ends of hems made off faces not at an end of the chain: + the hem's place.
constexpr std::uint32_t kTagHemEnd = 0x80;

struct Vec2 {
  double x, y;
};
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator*(Vec2 a, double k) { return {a.x * k, a.y * k}; }
double Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
double Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double Norm(Vec2 a) { return std::sqrt(Dot(a, a)); }
Vec2 Left(Vec2 d) { return {-d.y, d.x}; }

// The allowance a feature bends by: its own when it says so, else the part's.
void AllowanceOf(const State& st, const RebuildStep& step, SheetPiece& bend) {
  if (step.Number("UseDefaultAllowance", 1) != 0) {
    bend.allowanceType = st.sheet.allowanceType;
    bend.allowanceValue = bend.allowanceType == 2 ? st.sheet.kFactor : bend.allowanceType == 3 ? st.sheet.allowance : st.sheet.deduction;
    return;
  }
  bend.allowanceType = long(step.Number("BendAllowanceType", 2));
  bend.allowanceValue = bend.allowanceType == 2 ? step.Number("KFactor", 0.5)
                        : bend.allowanceType == 3 ? step.Number("BendAllowance")
                                                  : step.Number("BendDeduction");
}

// The sheet-metal feature: the part's thickness, bend radius and allowance.
void Defaults(State& st, const RebuildStep& step) {
  SheetState& s = st.sheet;
  s.defaults = true;
  s.thickness = step.Number("Thickness");
  s.radius = step.Number("BendRadius");
  s.allowanceType = long(step.Number("BendAllowanceType", 2));
  s.kFactor = step.Number("KFactor", 0.5);
  s.allowance = step.Number("BendAllowance");
  s.deduction = step.Number("BendDeduction");
  s.reliefType = step.Number("AutoRelief", 1) != 0 ? long(step.Number("ReliefType")) : 4;
  s.reliefRatio = step.Number("ReliefRatio", 0.5);
  if (!(s.thickness > 0) || !(s.radius >= 0)) throw StepFailure{kRebuildFailed};
  if (s.allowanceType == 1 || s.allowanceType < 1 || s.allowanceType > 4) throw StepFailure{kRebuildUnsupported};
  if (s.allowanceType == 2 && !(s.kFactor >= 0 && s.kFactor <= 1)) throw StepFailure{kRebuildFailed};
}

// A base flange from an open chain of sketch lines: the sketch lines are one face of the sheet,
// the material lies to their left (to their right with "ReverseThickness"); each corner is a
// bend whose inner face has the bend radius. A closed profile makes a plate of the thickness.
// Solids made before it stay; a sheet apart from them is a body of its own.
void BaseFlange(State& st, const RebuildStep& step) {
  if (st.sheet.made) throw StepFailure{kRebuildUnsupported};  // the sheet before is kept aside first
  const SketchData& sketch = FirstSketch(step);
  Frame f = FrameOf(sketch);
  // One thickness makes the part: the sheet-metal feature's, when the part has one; a base
  // flange's own thickness stands only without it.
  const double t = st.sheet.defaults ? st.sheet.thickness : step.Number("Thickness", st.sheet.thickness);
  const double r = step.Number("BendRadius", st.sheet.radius);
  if (!(t > 0) || !(r >= 0)) throw StepFailure{kRebuildFailed};
  std::vector<const SketchSegmentData*> lines;
  for (const auto& s : sketch.segments)
    if (!s.construction && s.kind != kSegmentText) lines.push_back(&s);
  if (lines.empty()) throw StepFailure{kRebuildProfile};
  const bool closed = ClosedProfileCount(sketch) > 0;
  SheetState& sheet = st.sheet;
  sheet.thickness = t;
  // The sheet-metal feature's radius stays the default of the bends after; without that
  // feature the base flange's own radius is.
  if (!sheet.defaults) sheet.radius = r;
  if (closed) {
    // A flat plate: the profile extruded by the thickness.
    TopoDS_Shape profile = BRepBuilderAPI_MakeFace(SketchWire(sketch), Standard_True).Shape();
    BRepPrimAPI_MakePrism prism(profile, gp_Vec(f.normal) * t);
    prism.Build();
    if (!prism.IsDone()) throw StepFailure{kRebuildFailed};
    RequireApart(st, prism.Shape());
    TagMap tags;
    AddTags(tags, prism.FirstShape(), FeatureFaceTag(step.id, kTagStartCap));
    AddTags(tags, prism.LastShape(), FeatureFaceTag(step.id, kTagEndCap));
    // The plate's sides carry the tags of the profile segments they were made from.
    for (TopExp_Explorer ex(profile, TopAbs_EDGE); ex.More(); ex.Next()) {
      const gp_Pnt mid = EdgeMid(TopoDS::Edge(ex.Current()));
      for (const SketchSegmentData* seg : lines)
        if (EdgeMid(SegmentEdge(f, *seg)).Distance(mid) < kPointTolerance)
          for (TopTools_ListIteratorOfListOfShape g(prism.Generated(ex.Current())); g.More(); g.Next())
            AddTags(tags, g.Value(), FeatureFaceTag(step.id, kTagSegment + std::uint32_t(seg->id)));
    }
    // The plate as made, for a flat pattern with flanges along its edges.
    sheet.flatBranches = true;
    sheet.flatBase = prism.Shape();
    sheet.branches.clear();
    for (TopExp_Explorer ex(prism.Shape(), TopAbs_FACE); ex.More(); ex.Next())
      if (!tags.IsBound(ex.Current())) tags.Bind(ex.Current(), FeatureFaceTag(step.id, kTagOther));
    sheet.flatBaseTags = tags;
    Combine(st, prism.Shape(), tags, false, step.id);
    sheet.made = true;
    sheet.baseId = step.id;
    sheet.branched = true;  // a plate has no chain to unroll
    return;
  }
  // The profile moves off its sketch plane by `shift` where the sheet runs to both sides of it.
  gp_Vec shift, extrusion;
  BaseFlangeExtent(st, step, f.origin, f.normal, shift, extrusion);
  sheet.width = extrusion.Magnitude();
  // The chain of lines in order (each must start where the one before ends).
  std::vector<Vec2> pts;
  std::vector<long> ids;
  for (const SketchSegmentData* s : lines) {
    if (s->kind != kSegmentLine || s->points.size() < 4) throw StepFailure{kRebuildProfile};
    Vec2 a{s->points[0], s->points[1]}, b{s->points[2], s->points[3]};
    if (pts.empty()) pts.push_back(a);
    else if (Norm(a - pts.back()) > 1e-9) throw StepFailure{kRebuildProfile};
    if (Norm(b - a) < 1e-9) throw StepFailure{kRebuildProfile};
    pts.push_back(b);
    ids.push_back(s->id);
  }
  const double side = step.Number("ReverseThickness") != 0 ? -1.0 : 1.0;
  const size_t n = pts.size() - 1;  // segments
  std::vector<Vec2> dir(n);
  for (size_t i = 0; i < n; ++i) dir[i] = (pts[i + 1] - pts[i]) * (1.0 / Norm(pts[i + 1] - pts[i]));
  struct Corner {
    double angle = 0, rho = 0, tangent = 0;
    Vec2 centre{0, 0};
    bool toward = false;
  };
  std::vector<Corner> corners(n + 1);  // at points 1..n-1
  for (size_t i = 1; i < n; ++i) {
    Corner& c = corners[i];
    c.angle = std::atan2(Cross(dir[i - 1], dir[i]), Dot(dir[i - 1], dir[i]));
    if (std::abs(c.angle) < 1e-9 || std::abs(c.angle) > M_PI - 1e-6) throw StepFailure{kRebuildProfile};
    c.toward = (c.angle > 0) == (side > 0);
    // Model lengths: sketch points scale by the placement's scale.
    c.rho = (c.toward ? r + t : r) / f.scale;
    c.tangent = c.rho * std::tan(std::abs(c.angle) / 2);
    Vec2 inward = c.angle > 0 ? Left(dir[i - 1]) : Left(dir[i - 1]) * -1.0;
    c.centre = pts[i] - dir[i - 1] * c.tangent + inward * c.rho;
  }
  // The sketch face and the face across the thickness, each from the first end to the last.
  const Vec2 offset0 = Left(dir[0]) * (side * t / f.scale), offsetN = Left(dir[n - 1]) * (side * t / f.scale);
  auto P = [&](Vec2 p) { return At(f, p.x, p.y).Translated(shift); };
  struct Piece {
    TopoDS_Edge edge;
    std::uint32_t tag;
  };
  std::vector<Piece> face, across;
  sheet.chain.clear();
  sheet.bendsMade = 0;
  long bendIndex = 0;
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = pts[i], b = pts[i + 1];
    double startCut = corners[i].tangent, endCut = i + 1 < n ? corners[i + 1].tangent : 0.0;
    double len = Norm(b - a);
    if (len - startCut - endCut < 1e-9) throw StepFailure{kRebuildFailed};  // the bends overlap
    Vec2 s = a + dir[i] * startCut, e = b - dir[i] * endCut;
    Vec2 off = Left(dir[i]) * (side * t / f.scale);
    const std::uint32_t flatTag = kTagSegment + std::uint32_t(ids[i]);
    face.push_back({BRepBuilderAPI_MakeEdge(P(s), P(e)).Edge(), flatTag});
    across.push_back({BRepBuilderAPI_MakeEdge(P(s + off), P(e + off)).Edge(), flatTag});
    SheetPiece flat{(len - startCut - endCut) * f.scale, 0, 0};
    flat.tagA = flat.tagB = FeatureFaceTag(step.id, flatTag);
    sheet.chain.push_back(flat);
    if (i + 1 < n) {
      const Corner& c = corners[i + 1];
      Vec2 q = e, qo = e + off, rEnd = b + dir[i + 1] * c.tangent, ro = rEnd + Left(dir[i + 1]) * (side * t / f.scale);
      auto arc = [&](Vec2 from, Vec2 to) {
        Vec2 mid = (from - c.centre) + (to - c.centre);
        double rad = Norm(from - c.centre);
        Vec2 m = c.centre + mid * (rad / Norm(mid));
        return BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(P(from), P(m), P(to)).Value()).Edge();
      };
      // The face nearer the centre is the bend's inner face (kTagBend + 16 k), the other its
      // outer face (+ 1).
      face.push_back({arc(q, rEnd), kTagBend + 16 * std::uint32_t(bendIndex) + (c.toward ? 1u : 0u)});
      across.push_back({arc(qo, ro), kTagBend + 16 * std::uint32_t(bendIndex) + (c.toward ? 0u : 1u)});
      SheetPiece bend{0, std::abs(c.angle), r};
      AllowanceOf(st, step, bend);
      bend.turn = c.toward ? 1 : -1;
      bend.place = sheet.bendsMade++;
      bend.tagA = FeatureFaceTag(step.id, kTagBend + 16 * std::uint32_t(bendIndex) + (c.toward ? 1u : 0u));
      bend.tagB = FeatureFaceTag(step.id, kTagBend + 16 * std::uint32_t(bendIndex) + (c.toward ? 0u : 1u));
      sheet.chain.push_back(bend);
      ++bendIndex;
    }
  }
  BRepBuilderAPI_MakeWire wire;
  for (auto& p : face) wire.Add(p.edge);
  TopoDS_Edge lastEnd = BRepBuilderAPI_MakeEdge(P(pts[n]), P(pts[n] + offsetN)).Edge();
  wire.Add(lastEnd);
  for (auto it = across.rbegin(); it != across.rend(); ++it) wire.Add(it->edge);
  TopoDS_Edge firstEnd = BRepBuilderAPI_MakeEdge(P(pts[0] + offset0), P(pts[0])).Edge();
  wire.Add(firstEnd);
  if (!wire.IsDone()) throw StepFailure{kRebuildFailed};
  BRepBuilderAPI_MakeFace section(gp_Pln(gp_Ax3(f.origin.Translated(shift), f.normal, f.x)), wire.Wire(), Standard_True);
  if (!section.IsDone()) throw StepFailure{kRebuildFailed};
  BRepPrimAPI_MakePrism prism(section.Face(), extrusion);
  prism.Build();
  if (!prism.IsDone()) throw StepFailure{kRebuildFailed};
  RequireApart(st, prism.Shape());
  TagMap tags;
  // The wire holds copies of the edges: find each by position.
  auto tagOfEdge = [&](const TopoDS_Edge& e) -> std::uint32_t {
    BRepAdaptor_Curve c(e);
    gp_Pnt mid = c.Value((c.FirstParameter() + c.LastParameter()) / 2);
    auto near = [&](const TopoDS_Edge& x) {
      BRepAdaptor_Curve xc(x);
      return xc.Value((xc.FirstParameter() + xc.LastParameter()) / 2).Distance(mid) < 1e-9;
    };
    for (auto* list : {&face, &across})
      for (auto& p : *list)
        if (near(p.edge)) return p.tag;
    if (near(firstEnd)) return kTagFirstEnd;
    if (near(lastEnd)) return kTagLastEnd;
    return kTagOther;
  };
  for (TopExp_Explorer ex(section.Face(), TopAbs_EDGE); ex.More(); ex.Next())
    for (TopTools_ListIteratorOfListOfShape g(prism.Generated(ex.Current())); g.More(); g.Next())
      AddTags(tags, g.Value(), FeatureFaceTag(step.id, tagOfEdge(TopoDS::Edge(ex.Current()))));
  AddTags(tags, prism.FirstShape(), FeatureFaceTag(step.id, kTagStartCap));
  AddTags(tags, prism.LastShape(), FeatureFaceTag(step.id, kTagEndCap));
  Combine(st, prism.Shape(), tags, false, step.id);
  sheet.made = true;
  sheet.baseId = step.id;
  sheet.origin = P(pts[0]);
  sheet.along = gp_Dir(gp_Vec(P(pts[0]), P(pts[0] + dir[0])));
  sheet.across = gp_Dir(extrusion);
  sheet.thick = gp_Dir(gp_Vec(P(pts[0]), P(pts[0] + offset0)));
  sheet.firstThick = sheet.thick;
  sheet.lastThick = gp_Dir(gp_Vec(P(pts[n]), P(pts[n] + offsetN)));
  sheet.fixedPiece = 0;
  sheet.fixedShift = 0.0;
  sheet.firstEnd = FeatureFaceTag(step.id, kTagFirstEnd);
  sheet.lastEnd = FeatureFaceTag(step.id, kTagLastEnd);
  sheet.branched = false;
  sheet.flatBranches = false;
  sheet.branches.clear();
}

// An end face of the sheet in its own frame: u along the sheet's width, v across its
// thickness, with the extents of its vertices.
struct EndFace {
  TopoDS_Face face;
  gp_Pnt o;
  gp_Dir n, u, v;
  double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
};

EndFace EndFaceOf(const State& st, const TopoDS_Face& end) {
  BRepAdaptor_Surface surf(end);
  if (surf.GetType() != GeomAbs_Plane) throw StepFailure{kRebuildFailed};
  EndFace e;
  e.face = end;
  e.n = surf.Plane().Axis().Direction();
  if (end.Orientation() == TopAbs_REVERSED) e.n.Reverse();
  e.u = st.sheet.across;
  if (std::abs(gp_Vec(e.u).Dot(gp_Vec(e.n))) > 1e-6) throw StepFailure{kRebuildFailed};
  e.v = e.n.Crossed(e.u);
  e.o = surf.Plane().Location();
  for (TopExp_Explorer ex(end, TopAbs_VERTEX); ex.More(); ex.Next()) {
    gp_Vec p(e.o, BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())));
    e.umin = std::min(e.umin, p.Dot(gp_Vec(e.u)));
    e.umax = std::max(e.umax, p.Dot(gp_Vec(e.u)));
    e.vmin = std::min(e.vmin, p.Dot(gp_Vec(e.v)));
    e.vmax = std::max(e.vmax, p.Dot(gp_Vec(e.v)));
  }
  const double t = st.sheet.thickness;
  if (std::abs((e.vmax - e.vmin) - t) > 1e-6 * std::max(1.0, t * 1e3)) throw StepFailure{kRebuildFailed};  // not an end face
  return e;
}

// Turns an end face by `angle` about an axis along its long side, `r` beyond the side it bends
// to (b, across the thickness), and carries it on by `length`; the bend's faces get the tags
// kTagBend + bendSlot (inner face) and + 1 (outer), the flange's far end `endTag`. Answers the
// turn that took the end face to the bend's far side.
// The axis an end face bends about towards b with inner radius r.
gp_Ax1 BendAxis(const EndFace& e, gp_Dir b, double r) {
  const double inner = b.IsEqual(e.v, 1e-9) ? e.vmax : e.vmin;
  gp_Pnt axisPoint = e.o.Translated(gp_Vec(e.v) * inner + gp_Vec(b) * r + gp_Vec(e.u) * e.umin);
  return gp_Ax1(axisPoint, e.n.Crossed(b));
}

gp_Trsf BendOff(State& st, long featureId, const EndFace& e, gp_Dir b, double angle, double r, double length,
             std::uint32_t bendSlot, std::uint32_t endTag) {
  const gp_Ax1 axis = BendAxis(e, b, r);
  BRepPrimAPI_MakeRevol bend(e.face, axis, angle);
  bend.Build();
  if (!bend.IsDone()) throw StepFailure{kRebuildFailed};
  gp_Trsf turn;
  turn.SetRotation(axis, angle);
  TagMap tags;
  // The bend's faces: the cylinder nearer the axis is its inner face (none when r is 0).
  for (TopExp_Explorer ex(bend.Shape(), TopAbs_FACE); ex.More(); ex.Next()) {
    BRepAdaptor_Surface s(TopoDS::Face(ex.Current()));
    if (s.GetType() != GeomAbs_Cylinder) continue;
    bool innerFace = std::abs(s.Cylinder().Radius() - r) < 1e-9;
    AddTags(tags, ex.Current(), FeatureFaceTag(featureId, kTagBend + bendSlot + (innerFace ? 0u : 1u)));
  }
  if (length == 0) {
    // A bend without a flat (a rolled hem): its far side is the end.
    AddTags(tags, bend.LastShape(), FeatureFaceTag(featureId, endTag));
    Combine(st, bend.Shape(), tags, false, featureId);
    return turn;
  }
  gp_Vec out = gp_Vec(e.n).Transformed(turn);
  BRepPrimAPI_MakePrism flange(bend.LastShape(), out * length);
  flange.Build();
  if (!flange.IsDone()) throw StepFailure{kRebuildFailed};
  AddTags(tags, flange.LastShape(), FeatureFaceTag(featureId, endTag));
  // The flat's broad faces, from the turned end face's long edges: the one nearer the axis
  // lies on the side the flange bends to.
  for (TopExp_Explorer ex(bend.LastShape(), TopAbs_EDGE); ex.More(); ex.Next()) {
    BRepAdaptor_Curve c(TopoDS::Edge(ex.Current()));
    if (c.GetType() != GeomAbs_Line || std::abs(c.Line().Direction().Dot(e.u)) < 1 - 1e-9) continue;
    const double d = axis.Direction().IsParallel(e.u, 1e-9) ? gp_Lin(axis).Distance(c.Value(c.FirstParameter())) : -1;
    const std::uint32_t side = d >= 0 && d < r + st.sheet.thickness / 2 ? kTagFlatInner : kTagFlatOuter;
    for (TopTools_ListIteratorOfListOfShape g(flange.Generated(ex.Current())); g.More(); g.Next())
      AddTags(tags, g.Value(), FeatureFaceTag(featureId, side));
  }
  Combine(st, bend.Shape(), tags, false, featureId);
  Combine(st, flange.Shape(), tags, false, featureId);
  return turn;
}

// Records a bend (towards b, its faces in `bendSlot`) and the flat after it at the end of the
// chain it was made at: the sheet's last end or first end; anywhere else the sheet branches.
// `turn` took the end there to the flat's far end.
void ExtendChain(SheetState& sheet, long featureId, std::uint64_t endTag, SheetPiece bend, const gp_Dir& b,
                 std::uint32_t bendSlot, double length, std::uint64_t newEnd, const gp_Trsf& turn) {
  const bool last = endTag == sheet.lastEnd, first = !last && endTag == sheet.firstEnd;
  bend.place = sheet.bendsMade++;
  if (!last && !first) {
    sheet.branched = true;
    return;
  }
  gp_Dir& thick = last ? sheet.lastThick : sheet.firstThick;
  const bool toward = gp_Vec(b).Dot(gp_Vec(thick)) > 0;
  bend.turn = toward ? 1 : -1;
  bend.tagA = FeatureFaceTag(featureId, kTagBend + bendSlot + (toward ? 1u : 0u));
  bend.tagB = FeatureFaceTag(featureId, kTagBend + bendSlot + (toward ? 0u : 1u));
  SheetPiece flat{length, 0, 0};
  flat.tagA = FeatureFaceTag(featureId, toward ? kTagFlatOuter : kTagFlatInner);
  flat.tagB = FeatureFaceTag(featureId, toward ? kTagFlatInner : kTagFlatOuter);
  thick = thick.Transformed(turn);
  // A bend without a flat ends the chain itself.
  std::vector<SheetPiece> pieces{bend};
  if (length > 0) pieces.push_back(flat);
  if (last) {
    sheet.chain.insert(sheet.chain.end(), pieces.begin(), pieces.end());
    sheet.lastEnd = newEnd;
  } else {
    sheet.chain.insert(sheet.chain.begin(), pieces.rbegin(), pieces.rend());
    sheet.firstEnd = newEnd;
    sheet.fixedPiece += pieces.size();
  }
}

// Moves an end face of the sheet along its outward normal before a flange bends off it: the
// sheet runs on by the offset ("OffsetEndCondition" 1 "OffsetDistance", "OffsetReversed" back
// into the sheet; 2-4 to the vertex or planar face the reference after the end condition's
// names, 4 "OffsetDistance" short of it) or, for an offset that points back, is cut back. The
// flat at that end of the chain grows or shrinks with it.
void OffsetEnd(State& st, const RebuildStep& step, std::uint64_t endTag, EndFace& e) {
  const long condition = long(step.Number("OffsetEndCondition", 1));
  const long endCondition = long(step.Number("EndCondition", 1));
  // The end condition's own reference comes first (conditions 2-4), the offset's after it.
  const size_t at = 1 + (endCondition >= 2 && endCondition <= 4 ? 1 : 0);
  const EntityReference* ref = step.references.size() > at ? &step.references[at] : nullptr;
  const bool reversed = step.Number("OffsetReversed") != 0;
  double d = condition == 1 ? (reversed ? -1.0 : 1.0) * step.Number("OffsetDistance")
                            : ExtentLength(st, condition, ref, e.o, e.n, step.Number("OffsetDistance"), reversed);
  if (!std::isfinite(d)) throw StepFailure{kRebuildFailed};
  if (std::abs(d) < 1e-12) return;
  SheetState& sheet = st.sheet;
  const bool last = endTag == sheet.lastEnd, first = !last && endTag == sheet.firstEnd;
  SheetPiece* flat = last ? &sheet.chain.back() : first ? &sheet.chain.front() : nullptr;
  if (flat && flat->angle != 0) flat = nullptr;
  if ((last || first) && !flat && d < 0) throw StepFailure{kRebuildFailed};  // nothing flat to cut back
  if (flat && !(flat->length + d > 1e-9)) throw StepFailure{kRebuildFailed};  // the cut takes the whole flat
  const double t = sheet.thickness;
  if (d > 0) {
    BRepPrimAPI_MakePrism run(e.face, gp_Vec(e.n) * d);
    run.Build();
    if (!run.IsDone()) throw StepFailure{kRebuildFailed};
    TagMap tags;
    AddTags(tags, run.LastShape(), endTag);
    Combine(st, run.Shape(), tags, false, step.id);
  } else {
    // The box runs along u (x), across v (y) and along the outward normal (z), from the new end
    // out past the old one.
    const gp_Pnt corner = e.o.Translated(gp_Vec(e.u) * (e.umin - t) + gp_Vec(e.v) * (e.vmin - t) + gp_Vec(e.n) * d);
    BRepPrimAPI_MakeBox slab(gp_Ax2(corner, e.u.Crossed(e.v), e.u), e.umax - e.umin + 2 * t, e.vmax - e.vmin + 2 * t, -d + t);
    slab.Build();
    if (!slab.IsDone()) throw StepFailure{kRebuildFailed};
    TagMap none;
    Combine(st, slab.Shape(), none, true, step.id);
  }
  gp_Trsf shift;
  shift.SetTranslation(gp_Vec(e.n) * d);
  e.face = TopoDS::Face(BRepBuilderAPI_Transform(e.face, shift, Standard_True).Shape());
  e.o.Translate(gp_Vec(e.n) * d);
  if (flat) {
    flat->length += d;
    // At the first end of the fixed flat, its start moves along.
    if (first && sheet.fixedPiece == 0) sheet.fixedShift -= d;
  } else if (last || first) {
    // A chain that ends in a bend gets a flat of the offset.
    SheetPiece piece{d, 0, 0};
    piece.tagA = piece.tagB = FeatureFaceTag(step.id, kTagOther);
    if (last) sheet.chain.push_back(piece);
    else {
      sheet.chain.insert(sheet.chain.begin(), piece);
      ++sheet.fixedPiece;
    }
  }
}

// An edge flange off an end face of the sheet (the face its first reference names): the face
// turned by the angle about an axis along its long side, at the bend radius beyond the side
// it bends to ("FlipDirection": the other side), then carried on by the length or to the end
// its end condition names. With "UseOffset" the sheet first runs on past the face (or is cut
// back from it) by the offset, and the flange bends off the moved end.
void EdgeFlange(State& st, const RebuildStep& step) {
  if (st.shape.IsNull() || !st.sheet.made) throw StepFailure{kRebuildNoBody};
  if (step.references.empty()) throw StepFailure{kRebuildReferenceMissing};
  const std::uint64_t endTag = step.references[0].faces.empty() ? 0 : step.references[0].faces[0];
  EndFace e = EndFaceOf(st, ResolveFace(st, step.references[0]));
  const double angle = step.Number("Angle");
  const double r = step.Number("UseDefaultRadius", 1) != 0 ? st.sheet.radius : step.Number("BendRadius", st.sheet.radius);
  if (!(angle > 1e-9 && angle < M_PI - 1e-6) || !(r >= 0)) throw StepFailure{kRebuildFailed};
  if (step.Number("UseOffset") != 0) OffsetEnd(st, step, endTag, e);
  gp_Dir b = step.Number("FlipDirection") != 0 ? e.v.Reversed() : e.v;
  // The flat runs from the bent end face along its turned normal: blind by the length, or to
  // the end reference (the second reference), measured from there.
  gp_Trsf bent;
  bent.SetRotation(BendAxis(e, b, r), angle);
  const double length = ExtentLength(st, long(step.Number("EndCondition", 1)), step.references.size() > 1 ? &step.references[1] : nullptr,
                                     e.o.Transformed(bent), e.n.Transformed(bent), step.Number("Length"), step.Number("EndReversed") != 0);
  if (!(length > kPointTolerance)) throw StepFailure{kRebuildFailed};
  gp_Trsf turn = BendOff(st, step.id, e, b, angle, r, length, 0, kTagLastEnd);
  SheetPiece piece{0, angle, r};
  AllowanceOf(st, step, piece);
  ExtendChain(st.sheet, step.id, endTag, piece, b, 0, length, FeatureFaceTag(step.id, kTagLastEnd), turn);
}

// A hem along each edge its references name (an edge between an end face of the sheet and a
// face of the sheet): the end face folded back by 180 degrees over that face ("ReverseDirection":
// over the other face) and carried back along the sheet by the length. Types: 0 open (inner
// radius half the gap, so the return lies the gap from the sheet), 1 closed (flat against the
// sheet), 2 tear drop (turned by "Angle" about "Radius", then the length), 3 rolled (turned
// by "Angle" about "Radius", no flat), 4 double (folded back as an open hem, then forward again
// over its return the same way: three layers the gap apart, two bends per edge). Position 1:
// the hem is added beyond the edge; 0: the sheet is first shortened by the hem's outer radius
// so the hem ends where the edge was.
void Hem(State& st, const RebuildStep& step) {
  if (st.shape.IsNull() || !st.sheet.made) throw StepFailure{kRebuildNoBody};
  if (step.references.empty()) throw StepFailure{kRebuildReferenceMissing};
  const long type = long(step.Number("HemType", 1));
  if (type < 0 || type > 4) throw StepFailure{kRebuildUnsupported};
  const bool twice = type == 4;
  // Open and closed hems fold by half a turn; tear-drop and rolled hems turn by their angle
  // about their radius, a rolled hem without a flat after.
  const double t = st.sheet.thickness, length = type == 3 ? 0.0 : step.Number("Length");
  const double r = type == 0 || twice ? step.Number("Gap") / 2 : type == 1 ? 0.0 : step.Number("Radius");
  const double angle = type <= 1 || twice ? M_PI : step.Number("Angle");
  if (!(length > 0 || type == 3) || !(r >= 0)) throw StepFailure{kRebuildFailed};
  // Without a gap a double hem's second fold would touch the sheet along a line.
  if (twice && !(r > 0)) throw StepFailure{kRebuildFailed};
  if (type >= 2 && !twice && (!(r > 0) || !(angle > 1e-9 && angle < 2 * M_PI - 1e-6))) throw StepFailure{kRebuildFailed};
  const bool inside = step.Number("Position", 1) == 0;
  // Resolve every edge on the body before any hem changes it.
  struct Target {
    EndFace end;
    std::uint64_t endTag;
    gp_Dir over;
  };
  std::vector<Target> targets;
  for (const EntityReference& ref : step.references) {
    TopoDS_Edge edge = ResolveEdge(st, ref);
    if (ref.faces.size() != 2) throw StepFailure{kRebuildReferenceMissing};
    // Of the edge's two faces, the end face is the one as thick as the sheet.
    std::optional<Target> found;
    for (int k = 0; k < 2 && !found; ++k) {
      TopoDS_Face face = FaceAtEdge(st, edge, ref.faces[size_t(k)]);
      try {
        EndFace e = EndFaceOf(st, face);
        BRepAdaptor_Curve c(edge);
        gp_Vec at(e.o, c.Value((c.FirstParameter() + c.LastParameter()) / 2));
        const double v = at.Dot(gp_Vec(e.v));
        // A long edge of the end face, along the sheet's width on one of its faces.
        if (c.GetType() != GeomAbs_Line || std::abs(c.Line().Direction().Dot(e.u)) < 1 - 1e-9 ||
            std::min(std::abs(v - e.vmax), std::abs(v - e.vmin)) > 1e-7)
          throw StepFailure{kRebuildFailed};
        // The hem folds over the face on the edge's side of the end face.
        gp_Dir over = std::abs(v - e.vmax) < std::abs(v - e.vmin) ? e.v : e.v.Reversed();
        found = Target{e, ref.faces[size_t(k)], over};
      } catch (const StepFailure&) {
      }
    }
    if (!found) throw StepFailure{kRebuildFailed};
    if (step.Number("ReverseDirection") != 0) found->over.Reverse();
    targets.push_back(*found);
  }
  for (size_t k = 0; k < targets.size(); ++k) {
    Target& target = targets[k];
    if (inside) {
      // Cut the sheet back by the hem's outer radius; the hem turns off the new end.
      const double back = r + t;
      EndFace& e = target.end;
      gp_Pnt corner = e.o.Translated(gp_Vec(e.u) * e.umin + gp_Vec(e.v) * (e.vmin - t) - gp_Vec(e.n) * back);
      BRepPrimAPI_MakeBox slab(gp_Ax2(corner, e.u.Crossed(e.v), e.u), e.umax - e.umin, 3 * t, back + t);
      // The box runs along u (x), across v (y) and along the outward normal (z).
      slab.Build();
      if (!slab.IsDone()) throw StepFailure{kRebuildFailed};
      TagMap none;
      Combine(st, slab.Shape(), none, true, step.id);
      gp_Trsf shift;
      shift.SetTranslation(-gp_Vec(e.n) * back);
      e.face = TopoDS::Face(BRepBuilderAPI_Transform(e.face, shift, Standard_True).Shape());
      e.o.Translate(-gp_Vec(e.n) * back);
      SheetState& sheet = st.sheet;
      SheetPiece* flat = target.endTag == sheet.lastEnd ? &sheet.chain.back() : target.endTag == sheet.firstEnd ? &sheet.chain.front() : nullptr;
      if (flat) {
        flat->length -= back;
        if (!(flat->length > 1e-9)) throw StepFailure{kRebuildFailed};  // the hem needs more sheet than there is
        // Cut at the first end, the fixed flat starts further along.
        if (flat == &sheet.chain.front() && target.endTag == sheet.firstEnd && sheet.fixedPiece == 0) sheet.fixedShift += back;
      }
    }
    const std::uint32_t newEnd = target.endTag == st.sheet.lastEnd ? kTagLastEnd : target.endTag == st.sheet.firstEnd ? kTagFirstEnd : kTagHemEnd + std::uint32_t(k);
    // A double hem's edges take two bend slots each, so that its k-th bend has slot 16 k.
    const std::uint32_t slot = 16 * std::uint32_t(twice ? 2 * k : k);
    gp_Trsf turn = BendOff(st, step.id, target.end, target.over, angle, r, length, slot, newEnd);
    SheetPiece piece{0, angle, r};
    AllowanceOf(st, step, piece);
    ExtendChain(st.sheet, step.id, target.endTag, piece, target.over, slot, length, FeatureFaceTag(step.id, newEnd), turn);
    if (twice) {
      // The return's far end, folded forward over the return towards the same side.
      const EndFace& e = target.end;
      gp_Trsf along;
      along.SetTranslation(gp_Vec(e.n).Transformed(turn) * length);
      const TopoDS_Face far = TopoDS::Face(BRepBuilderAPI_Transform(e.face, along * turn, Standard_True).Shape());
      const EndFace back = EndFaceOf(st, far);
      gp_Trsf again = BendOff(st, step.id, back, target.over, angle, r, length, slot + 16, newEnd);
      ExtendChain(st.sheet, step.id, FeatureFaceTag(step.id, newEnd), piece, target.over, slot + 16, length, FeatureFaceTag(step.id, newEnd), again);
    }
  }
}

// Where each piece of the chain lies in the sheet's section, in coordinates along the base
// flange's first flat (x) and across the thickness from side A to side B (y): the start of its
// side A and its direction, both in chain order. The first flat starts at the origin (moved by
// a hem that cut it back) and keeps its place; the material lies to the left of every piece.
// An unrolled bend lies as a flat of its developed length.
struct Placed {
  Vec2 start, dir;
};
Vec2 Turned(Vec2 v, double a) { return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)}; }
double PieceLength(const SheetState& s, const SheetPiece& piece) {
  if (piece.angle == 0) return piece.length;
  const double d = DevelopedBendLength(piece.angle, piece.radius, s.thickness, piece.allowanceType, piece.allowanceValue);
  if (!(d > 0)) throw StepFailure{kRebuildUnsupported};
  return d;
}
// The centre offset of a bend along the left normal at its start, and its turn (anticlockwise).
double BendCentre(const SheetState& s, const SheetPiece& piece) { return piece.turn > 0 ? piece.radius + s.thickness : -piece.radius; }
double BendTurn(const SheetPiece& piece) { return (piece.turn > 0 ? 1.0 : -1.0) * piece.angle; }

std::vector<Placed> LayOut(const SheetState& s, const std::vector<bool>& unroll, Placed* end) {
  std::vector<Placed> placed(s.chain.size());
  const long n = long(s.chain.size()), k = long(s.fixedPiece);
  Vec2 p{0, 0}, d{1, 0};
  for (long i = k; i < n; ++i) {
    const SheetPiece& piece = s.chain[size_t(i)];
    placed[size_t(i)] = {p, d};
    if (piece.angle == 0 || piece.flat || unroll[size_t(i)]) {
      p = p + d * PieceLength(s, piece);
      continue;
    }
    const Vec2 c = p + Left(d) * BendCentre(s, piece);
    p = c + Turned(p - c, BendTurn(piece));
    d = Turned(d, BendTurn(piece));
  }
  if (end) *end = {p, d};
  // Back from the first flat's start: each earlier piece ends where the next one starts.
  p = {0, 0};
  d = {1, 0};
  for (long i = k - 1; i >= 0; --i) {
    const SheetPiece& piece = s.chain[size_t(i)];
    if (piece.angle == 0 || piece.flat || unroll[size_t(i)]) {
      p = p - d * PieceLength(s, piece);
    } else {
      const double k2 = BendCentre(s, piece);
      const Vec2 c = p + Left(d) * k2;
      d = Turned(d, -BendTurn(piece));
      p = c - Left(d) * k2;
    }
    placed[size_t(i)] = {p, d};
  }
  return placed;
}

// The sheet's section rebuilt from its chain with some bends unrolled, extruded across the
// sheet's width. An unrolled bend becomes a flat of its developed length, its faces tagged as
// the k-th bend of `unrolledFeature` (k its place among the part's bends: inner side
// kTagBend + 16 k, outer side + 1); a kept bend turns by its angle. Flats and kept bends keep
// their faces' tags, the ends theirs; the two sides of the section get `capFeature`'s cap tags.
TopoDS_Shape ChainSolid(const SheetState& s, const std::vector<bool>& unroll, long unrolledFeature,
                        long capFeature, TagMap& tags) {
  const double t = s.thickness;
  struct Side {
    TopoDS_Edge a, b;  // on side A and side B; null where a radius is 0
    std::uint64_t tagA = 0, tagB = 0;
  };
  std::vector<Side> sides(s.chain.size());
  const gp_Pnt origin = s.origin.Translated(gp_Vec(s.along) * s.fixedShift);
  auto P = [&](Vec2 p) { return origin.Translated(gp_Vec(s.along) * p.x + gp_Vec(s.thick) * p.y); };
  auto arc = [&](Vec2 c, Vec2 from, double a) -> TopoDS_Edge {
    if (Norm(from - c) < 1e-12) return {};
    Vec2 mid = c + Turned(from - c, a / 2), to = c + Turned(from - c, a);
    return BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(P(from), P(mid), P(to)).Value()).Edge();
  };
  Placed last;
  const std::vector<Placed> placed = LayOut(s, unroll, &last);
  for (size_t i = 0; i < s.chain.size(); ++i) {
    const SheetPiece& piece = s.chain[i];
    const Vec2 p = placed[i].start, d = placed[i].dir, n = Left(d);
    Side& side = sides[i];
    if (piece.angle == 0 || piece.flat || unroll[i]) {
      const Vec2 q = p + d * PieceLength(s, piece);
      side.a = BRepBuilderAPI_MakeEdge(P(p), P(q)).Edge();
      side.b = BRepBuilderAPI_MakeEdge(P(p + n * t), P(q + n * t)).Edge();
      // An unrolled bend zone is the unrolling feature's k-th bend (inner side, outer side).
      const std::uint32_t zone = kTagBend + 16 * std::uint32_t(piece.place);
      side.tagA = piece.angle == 0 ? piece.tagA : unroll[i] ? FeatureFaceTag(unrolledFeature, zone) : piece.flatTag;
      side.tagB = piece.angle == 0 ? piece.tagB : unroll[i] ? FeatureFaceTag(unrolledFeature, zone + 1) : piece.flatTag;
      continue;
    }
    const Vec2 c = p + n * BendCentre(s, piece);
    side.a = arc(c, p, BendTurn(piece));
    side.b = arc(c, p + n * t, BendTurn(piece));
    side.tagA = piece.tagA;
    side.tagB = piece.tagB;
  }
  const Vec2 first = placed.front().start, firstNormal = Left(placed.front().dir), lastNormal = Left(last.dir);
  TopoDS_Edge firstEnd = BRepBuilderAPI_MakeEdge(P(first + firstNormal * t), P(first)).Edge();
  TopoDS_Edge lastEnd = BRepBuilderAPI_MakeEdge(P(last.start), P(last.start + lastNormal * t)).Edge();
  BRepBuilderAPI_MakeWire wire;
  for (const Side& side : sides)
    if (!side.a.IsNull()) wire.Add(side.a);
  wire.Add(lastEnd);
  for (auto it = sides.rbegin(); it != sides.rend(); ++it)
    if (!it->b.IsNull()) wire.Add(it->b);
  wire.Add(firstEnd);
  if (!wire.IsDone()) throw StepFailure{kRebuildFailed};
  BRepBuilderAPI_MakeFace section(gp_Pln(gp_Ax3(origin, s.along.Crossed(s.thick), s.along)), wire.Wire(), Standard_True);
  if (!section.IsDone()) throw StepFailure{kRebuildFailed};
  BRepPrimAPI_MakePrism prism(section.Face(), gp_Vec(s.across) * s.width);
  prism.Build();
  if (!prism.IsDone()) throw StepFailure{kRebuildFailed};
  // The wire holds copies of the edges: find each by its middle.
  auto middle = [](const TopoDS_Edge& e) {
    BRepAdaptor_Curve c(e);
    return c.Value((c.FirstParameter() + c.LastParameter()) / 2);
  };
  auto tagOf = [&](const TopoDS_Edge& e) -> std::uint64_t {
    gp_Pnt m = middle(e);
    for (const Side& side : sides) {
      if (!side.a.IsNull() && middle(side.a).Distance(m) < 1e-9) return side.tagA;
      if (!side.b.IsNull() && middle(side.b).Distance(m) < 1e-9) return side.tagB;
    }
    if (middle(firstEnd).Distance(m) < 1e-9) return s.firstEnd;
    if (middle(lastEnd).Distance(m) < 1e-9) return s.lastEnd;
    return FeatureFaceTag(capFeature, kTagOther);
  };
  for (TopExp_Explorer ex(section.Face(), TopAbs_EDGE); ex.More(); ex.Next())
    for (TopTools_ListIteratorOfListOfShape g(prism.Generated(ex.Current())); g.More(); g.Next())
      AddTags(tags, g.Value(), tagOf(TopoDS::Edge(ex.Current())));
  AddTags(tags, prism.FirstShape(), FeatureFaceTag(capFeature, kTagStartCap));
  AddTags(tags, prism.LastShape(), FeatureFaceTag(capFeature, kTagEndCap));
  return prism.Shape();
}

// Replaces the sheet's solid by `shape`; the part's other solids (those without a face of the
// base flange) stay as they are.
void ReplaceSheet(State& st, const TopoDS_Shape& shape, TagMap tags) {
  TopoDS_Compound all;
  BRep_Builder builder;
  builder.MakeCompound(all);
  builder.Add(all, shape);
  size_t others = 0;
  for (TopExp_Explorer solid(st.shape, TopAbs_SOLID); solid.More(); solid.Next()) {
    bool sheet = false;
    for (TopExp_Explorer f(solid.Current(), TopAbs_FACE); f.More() && !sheet; f.Next())
      sheet = long(TagIn(st, f.Current()) >> 32) == st.sheet.baseId;
    if (sheet) continue;
    builder.Add(all, solid.Current());
    for (TopExp_Explorer f(solid.Current(), TopAbs_FACE); f.More(); f.Next())
      if (std::uint64_t tag = TagIn(st, f.Current())) tags.Bind(f.Current(), tag);
    ++others;
  }
  st.shape = others ? TopoDS_Shape(all) : shape;
  st.tags = tags;
}

// Bends made on a flat of the sheet along the line of a sketch lying on one of its faces (the
// sketch's first line, across the sheet's width): a sketched bend ("SM3dBend") turns the part
// beyond the line by "Angle" towards the sketch's normal ("ReverseDirection": away from it); a
// jog ("Jog") makes two opposite bends so that the part beyond the line lies "Offset" further
// along that normal, parallel to before. The side of the sheet's first flat stays in place. The
// bends take the flat's material (the flat pattern keeps its length), centred on the line
// ("BendPosition", "JogPosition" 1), beyond it (4), or so that the part beyond has its outer
// (2) or inner (3) face through the line. The sheet is rebuilt from its chain (features other than flanges and hems made on the sheet before are not kept).
void BendOnFlat(State& st, const RebuildStep& step, bool jog) {
  SheetState& sheet = st.sheet;
  if (st.shape.IsNull() || !sheet.made) throw StepFailure{kRebuildNoBody};
  if (sheet.branched || sheet.chain.empty()) throw StepFailure{kRebuildUnsupported};
  const SketchData& sketch = FirstSketch(step);
  const Frame f = FrameOf(sketch);
  const SketchSegmentData* line = nullptr;
  for (const auto& seg : sketch.segments)
    if (!seg.construction && seg.kind == kSegmentLine && seg.points.size() >= 4 && !line) line = &seg;
  if (!line) throw StepFailure{kRebuildProfile};
  const gp_Pnt a = At(f, line->points[0], line->points[1]), b = At(f, line->points[2], line->points[3]);
  if (a.Distance(b) < 1e-9 || std::abs(gp_Vec(a, b).Normalized().Dot(gp_Vec(sheet.across))) < 1 - 1e-9) throw StepFailure{kRebuildFailed};
  const gp_Pnt origin = sheet.origin.Translated(gp_Vec(sheet.along) * sheet.fixedShift);
  const gp_Vec to(origin, gp_Pnt((a.XYZ() + b.XYZ()) / 2));
  const Vec2 q{to.Dot(gp_Vec(sheet.along)), to.Dot(gp_Vec(sheet.thick))};
  const Vec2 normal{gp_Vec(f.normal).Dot(gp_Vec(sheet.along)), gp_Vec(f.normal).Dot(gp_Vec(sheet.thick))};
  const double t = sheet.thickness;
  // The flat the line lies on, on one of its faces.
  const std::vector<Placed> placed = LayOut(sheet, std::vector<bool>(sheet.chain.size(), false), nullptr);
  long on = -1;
  double s = 0, onSide = 0;
  for (size_t i = 0; i < sheet.chain.size() && on < 0; ++i) {
    if (sheet.chain[i].angle != 0) continue;
    const Vec2 v = q - placed[i].start;
    const double along = Dot(v, placed[i].dir), lateral = Dot(v, Left(placed[i].dir));
    if ((std::abs(lateral) < 1e-7 || std::abs(lateral - t) < 1e-7) && along > 1e-9 && along < sheet.chain[i].length - 1e-9) {
      on = long(i);
      s = along;
      onSide = lateral;
    }
  }
  if (on < 0) throw StepFailure{kRebuildFailed};
  const double angle = step.Number("Angle", M_PI / 2);
  const double r = step.Number("UseDefaultRadius", 1) != 0 ? sheet.radius : step.Number("BendRadius", sheet.radius);
  if (!(angle > 1e-9 && angle < M_PI - 1e-6) || !(r >= 0)) throw StepFailure{kRebuildFailed};
  int turn = Dot(normal, Left(placed[size_t(on)].dir)) > 0 ? 1 : -1;
  if (step.Number("ReverseDirection") != 0) turn = -turn;
  // The side the bends take their material from: beyond the line, seen from the first flat.
  const bool forward = on >= long(sheet.fixedPiece);
  // A jog before the first flat is met from its far side: its first bend in chain order turns
  // the other way, so that the part moved still lies towards the normal.
  const int first = jog && !forward ? -turn : turn;
  // The bends in chain order (a jog: the second turns back), and the flat between a jog's bends.
  std::vector<SheetPiece> inserted;
  auto bendPiece = [&](int direction, std::uint32_t slot) {
    SheetPiece bend{0, angle, r};
    AllowanceOf(st, step, bend);
    bend.turn = direction;
    bend.tagA = FeatureFaceTag(step.id, kTagBend + slot + (direction > 0 ? 1u : 0u));
    bend.tagB = FeatureFaceTag(step.id, kTagBend + slot + (direction > 0 ? 0u : 1u));
    return bend;
  };
  inserted.push_back(bendPiece(first, 0));
  if (jog) {
    // The offset between the same faces of the sheet before and after the jog: given between
    // them (1), between the faces that face each other (2) or over both (3).
    const long dimension = long(step.Number("OffsetDimension", 1));
    if (dimension < 1 || dimension > 3) throw StepFailure{kRebuildUnsupported};
    // Blind, or to the end reference (the reference after the jog's face) along the side the
    // part beyond moves to.
    const gp_Dir towards = step.Number("ReverseDirection") != 0 ? f.normal.Reversed() : f.normal;
    const double reach = ExtentLength(st, long(step.Number("EndCondition", 1)), step.references.size() > 1 ? &step.references[1] : nullptr,
                                      gp_Pnt((a.XYZ() + b.XYZ()) / 2), towards, step.Number("Offset"), step.Number("OffsetReversed") != 0);
    const double h = reach + (dimension == 2 ? t : dimension == 3 ? -t : 0.0);
    const double middle = (h - (2 * r + t) * (1 - std::cos(angle))) / std::sin(angle);
    if (!(h > 0) || middle < -1e-12) throw StepFailure{kRebuildFailed};
    if (middle > 1e-9) {
      SheetPiece flat{middle, 0, 0};
      flat.tagA = flat.tagB = FeatureFaceTag(step.id, kTagOther);
      inserted.push_back(flat);
    }
    inserted.push_back(bendPiece(-first, 16));
  }
  double zone = 0;
  for (const SheetPiece& p : inserted) zone += PieceLength(sheet, p);
  const long position = long(jog ? step.Number("JogPosition", 4) : step.Number("BendPosition", 1));
  double start = 0;
  if (position == 1) {
    start = s - zone / 2;
  } else if (position == 4) {
    start = forward ? s : s - zone;
  } else if (position == 2 || position == 3) {
    // The part beyond lies with its outer face (2) or its inner face (3) through the line:
    // the bend next to the fixed side starts `reach` short of the line, where a face at radius
    // rho crosses the face the line lies on (y below the inner face: 0 or -t).
    const double innerSide = turn > 0 ? t : 0.0;
    const double y = std::abs(onSide - innerSide) < 1e-7 ? 0.0 : -t;
    const double rho = position == 2 ? r + t : r;
    const double reach = (rho + std::cos(angle) * (y - r)) / std::sin(angle);
    start = forward ? s - reach : s + reach - zone;
  } else {
    throw StepFailure{kRebuildUnsupported};
  }
  const SheetPiece flat = sheet.chain[size_t(on)];
  if (start < 1e-9 || start + zone > flat.length - 1e-9) throw StepFailure{kRebuildFailed};
  SheetPiece before = flat, after = flat;
  before.length = start;
  after.length = flat.length - start - zone;
  if (jog && step.Number("FixedProjectedLength") != 0) {
    // The part beyond keeps its place along the flat: the jog takes only as much of the flat
    // as it spans along it, the part beyond gets the rest of its material back.
    Vec2 p{0, 0}, d{1, 0};
    for (const SheetPiece& piece : inserted) {
      if (piece.angle == 0) {
        p = p + d * piece.length;
        continue;
      }
      const Vec2 c = p + Left(d) * BendCentre(sheet, piece);
      p = c + Turned(p - c, BendTurn(piece));
      d = Turned(d, BendTurn(piece));
    }
    const double spanned = p.x;
    if (forward) after.length = flat.length - start - spanned;
    else before.length = start + zone - spanned;
    if (!(after.length > 1e-9) || !(before.length > 1e-9)) throw StepFailure{kRebuildFailed};
  }
  for (SheetPiece& p : inserted)
    if (p.angle != 0) p.place = sheet.bendsMade++;
  std::vector<SheetPiece> pieces{before};
  pieces.insert(pieces.end(), inserted.begin(), inserted.end());
  pieces.push_back(after);
  sheet.chain.erase(sheet.chain.begin() + on);
  sheet.chain.insert(sheet.chain.begin() + on, pieces.begin(), pieces.end());
  if (on < long(sheet.fixedPiece)) sheet.fixedPiece += pieces.size() - 1;
  // The free end beyond the bends turns with them.
  double net = 0;
  for (const SheetPiece& p : inserted)
    if (p.angle != 0) net += BendTurn(p);
  gp_Trsf rotation;
  rotation.SetRotation(gp_Ax1(origin, sheet.along.Crossed(sheet.thick)), forward ? net : -net);
  gp_Dir& thick = forward ? sheet.lastThick : sheet.firstThick;
  thick = thick.Transformed(rotation);
  TagMap tags;
  TopoDS_Shape shape = ChainSolid(sheet, std::vector<bool>(sheet.chain.size(), false), 0, sheet.baseId, tags);
  ReplaceSheet(st, shape, tags);
}

// The flat pattern: when "Flattened", the sheet unrolled: every bend becomes a flat of its
// developed length, except the bends whose places (among the part's bends in feature order)
// "FoldedBends" lists, which stay bent. The base flange's first flat stays in place.
void Flatten(State& st, const RebuildStep& step) {
  if (step.Number("Flattened") == 0) return;
  if (!st.sheet.made) throw StepFailure{kRebuildNoBody};
  std::vector<double> folded = NumberList(step.Text("FoldedBends"));
  if (st.sheet.branched && st.sheet.flatBranches) {
    // A plate with flanges along its edges: each flange unrolled into the plate's plane.
    TagMap tags;
    TopoDS_Shape shape = FlatWithBranches(st.sheet, folded, FeatureFaceTag(step.id, kTagOther), tags);
    ReplaceSheet(st, shape, tags);
    return;
  }
  if (st.sheet.branched || st.sheet.chain.empty()) throw StepFailure{kRebuildUnsupported};
  std::vector<bool> unroll(st.sheet.chain.size(), false);
  for (size_t i = 0; i < st.sheet.chain.size(); ++i) {
    const SheetPiece& p = st.sheet.chain[i];
    if (p.angle == 0) continue;
    unroll[i] = p.flat || std::find(folded.begin(), folded.end(), double(p.place)) == folded.end();
    if (unroll[i] && DevelopedBendLength(p.angle, p.radius, st.sheet.thickness, p.allowanceType, p.allowanceValue) < 0)
      throw StepFailure{kRebuildUnsupported};
  }
  TagMap tags;
  TopoDS_Shape shape = ChainSolid(st.sheet, unroll, step.id, step.id, tags);
  ReplaceSheet(st, shape, tags);
}

}  // namespace sheetmetal

void PiecePlacement(const SheetState& sheet, const std::vector<bool>& unroll, size_t piece, gp_Pnt& start, gp_Dir& dir,
                    gp_Dir& thick) {
  using namespace sheetmetal;
  Placed end;
  const std::vector<Placed> placed = LayOut(sheet, unroll, &end);
  const Placed& at = piece < placed.size() ? placed[piece] : end;
  const gp_Pnt origin = sheet.origin.Translated(gp_Vec(sheet.along) * sheet.fixedShift);
  auto model = [&](Vec2 v) { return gp_Vec(sheet.along) * v.x + gp_Vec(sheet.thick) * v.y; };
  start = origin.Translated(model(at.start));
  dir = gp_Dir(model(at.dir));
  thick = gp_Dir(model(Left(at.dir)));
}

void RemakeSheet(State& st, long capFeature) {
  using namespace sheetmetal;
  TagMap tags;
  TopoDS_Shape shape = ChainSolid(st.sheet, std::vector<bool>(st.sheet.chain.size(), false), 0, capFeature, tags);
  ReplaceSheet(st, shape, tags);
}

bool IsSheetMetalType(const std::string& t) {
  return t == "SheetMetal" || t == "SMBaseFlange" || t == "EdgeFlange" || t == "Hem" || t == "FlatPattern" || t == "SM3dBend" ||
         t == "Jog" || t == "SMMiteredFlange" || t == "Rip" || t == "BreakCornerFeat" || t == "CornerFeat" ||
         IsFoldType(t) || t == "LoftedBend";
}

void SheetMetal(State& st, const RebuildStep& step) {
  using namespace sheetmetal;
  if (step.type == "SheetMetal") {
    Defaults(st, step);
    return;
  }
  if (step.type == "SMBaseFlange") {
    // A second base flange makes a sheet of its own.
    const bool aside = KeepSheetAside(st);
    try {
      BaseFlange(st, step);
    } catch (const StepFailure&) {
      if (aside) TakeSheetBack(st);
      throw;
    }
    st.sheetOf[step.id] = step.id;
    return;
  }
  if (step.type == "FlatPattern") {
    // A closed sheet ripped apart (no base flange made a sheet) unfolds its walls.
    if (!st.sheet.made && step.Number("Flattened") != 0 && st.sheet.defaults) {
      FlattenWalls(st, step);
      return;
    }
    EverySheet(st, Flatten, step);
    return;
  }
  if (step.type == "LoftedBend") {
    partrebuild::LoftedBend(st, step);
    return;
  }
  if (step.type == "FlattenBends" || step.type == "ProcessBends") {
    EverySheet(st, partrebuild::Fold, step);
    return;
  }
  UseSheetOf(st, step);
  if (step.type == "EdgeFlange") EdgeFlange(st, step);
  else if (step.type == "Hem") Hem(st, step);
  else if (step.type == "SM3dBend") BendOnFlat(st, step, false);
  else if (step.type == "Jog") BendOnFlat(st, step, true);
  else if (step.type == "SMMiteredFlange") MiterFlange(st, step);
  else if (step.type == "Rip") Rip(st, step);
  else if (step.type == "BreakCornerFeat") BreakCorner(st, step);
  else if (step.type == "CornerFeat") ClosedCorner(st, step);
  else if (step.type == "Fold" || step.type == "UnFold") partrebuild::Fold(st, step);
  if (st.sheet.made) st.sheetOf[step.id] = st.sheet.baseId;
  // Only miter flanges are put together again in a branched flat pattern.
  if (step.type != "SMMiteredFlange") st.sheet.flatBranches = false;
}

}  // namespace partrebuild

double DevelopedBendLength(double angle, double radius, double thickness, long type, double value) {
  if (!(angle > 0) || !(radius >= 0) || !(thickness > 0)) return -1;
  switch (type) {
    case 2:
      return value >= 0 && value <= 1 ? angle * (radius + value * thickness) : -1;
    case 3:
      return value > 0 ? value : -1;
    case 4: {
      if (angle >= M_PI) return -1;
      double d = 2 * (radius + thickness) * std::tan(angle / 2) - value;
      return d > 0 ? d : -1;
    }
    default:
      return -1;
  }
}

}  // namespace halvory::platform
