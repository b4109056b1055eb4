// Sheet metal of the parametric modeller: the sheet-metal feature's values (thickness, bend
// radius, allowance), a base flange made from an open profile as a bent sheet (flats and
// cylindrical bends of the inner radius, extruded to its depth) or from a closed profile as a
// plate, edge flanges bent off an end face of the sheet, and the flat pattern that unrolls
// every bend by the allowance it records.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <gp_Ax3.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec.hxx>

#include <cmath>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {
// Named (not anonymous): this file shares a unity batch with the rest of the modeller.
namespace sheetmetal {

// Feature-local tags of a sheet's end faces (beside kTagOther, kTagStartCap and kTagEndCap).
constexpr std::uint32_t kTagFirstEnd = 4;
constexpr std::uint32_t kTagLastEnd = 5;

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
  if (!(s.thickness > 0) || !(s.radius >= 0)) throw StepFailure{kRebuildFailed};
  if (s.allowanceType == 1 || s.allowanceType < 1 || s.allowanceType > 4) throw StepFailure{kRebuildUnsupported};
  if (s.allowanceType == 2 && !(s.kFactor >= 0 && s.kFactor <= 1)) throw StepFailure{kRebuildFailed};
}

// A base flange from an open chain of sketch lines: the sketch lines are one face of the sheet,
// the material lies to their left (to their right with "ReverseThickness"); each corner is a
// bend whose inner face has the bend radius. A closed profile makes a plate of the thickness.
void BaseFlange(State& st, const RebuildStep& step) {
  if (!st.shape.IsNull()) throw StepFailure{kRebuildUnsupported};  // one sheet per part
  const SketchData& sketch = FirstSketch(step);
  Frame f = FrameOf(sketch);
  const double t = step.Number("Thickness", st.sheet.thickness), r = step.Number("BendRadius", st.sheet.radius);
  const double depth = step.Number("Depth");
  if (!(t > 0) || !(r >= 0) || !(depth > 0)) throw StepFailure{kRebuildFailed};
  // Blind in one direction only.
  if (step.Number("DirectionCount", 1) != 1 || step.Number("EndCondition", 1) != 1) throw StepFailure{kRebuildUnsupported};
  const gp_Vec extrusion = gp_Vec(f.normal) * (step.Number("ReverseDirection") != 0 ? -depth : depth);
  std::vector<const SketchSegmentData*> lines;
  for (const auto& s : sketch.segments)
    if (!s.construction && s.kind != kSegmentText) lines.push_back(&s);
  if (lines.empty()) throw StepFailure{kRebuildProfile};
  const bool closed = ClosedProfileCount(sketch) > 0;
  SheetState& sheet = st.sheet;
  sheet.thickness = t;
  sheet.radius = r;
  sheet.width = depth;
  if (closed) {
    // A flat plate: the profile extruded by the thickness.
    TopoDS_Shape profile = BRepBuilderAPI_MakeFace(SketchWire(sketch), Standard_True).Shape();
    BRepPrimAPI_MakePrism prism(profile, gp_Vec(f.normal) * t);
    prism.Build();
    if (!prism.IsDone()) throw StepFailure{kRebuildFailed};
    TagMap tags;
    AddTags(tags, prism.FirstShape(), FeatureFaceTag(step.id, kTagStartCap));
    AddTags(tags, prism.LastShape(), FeatureFaceTag(step.id, kTagEndCap));
    Combine(st, prism.Shape(), tags, false, step.id);
    sheet.made = true;
    sheet.branched = true;  // a plate has no chain to unroll
    return;
  }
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
  auto P = [&](Vec2 p) { return At(f, p.x, p.y); };
  struct Piece {
    TopoDS_Edge edge;
    std::uint32_t tag;
  };
  std::vector<Piece> face, across;
  sheet.chain.clear();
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
    sheet.chain.push_back({(len - startCut - endCut) * f.scale, 0, 0});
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
  BRepBuilderAPI_MakeFace section(gp_Pln(gp_Ax3(f.origin, f.normal, f.x)), wire.Wire(), Standard_True);
  if (!section.IsDone()) throw StepFailure{kRebuildFailed};
  BRepPrimAPI_MakePrism prism(section.Face(), extrusion);
  prism.Build();
  if (!prism.IsDone()) throw StepFailure{kRebuildFailed};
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
  sheet.origin = P(pts[0]);
  sheet.along = gp_Dir(gp_Vec(P(pts[0]), P(pts[0] + dir[0])));
  sheet.across = gp_Dir(extrusion);
  sheet.thick = gp_Dir(gp_Vec(P(pts[0]), P(pts[0] + offset0)));
  sheet.firstEnd = FeatureFaceTag(step.id, kTagFirstEnd);
  sheet.lastEnd = FeatureFaceTag(step.id, kTagLastEnd);
  sheet.branched = false;
}

// An edge flange off an end face of the sheet (the face its first reference names): the face
// turned by the angle about an axis along its long side, at the bend radius beyond the side
// it bends to ("FlipDirection": the other side), then carried on by the length.
void EdgeFlange(State& st, const RebuildStep& step) {
  if (st.shape.IsNull() || !st.sheet.made) throw StepFailure{kRebuildNoBody};
  if (step.references.empty()) throw StepFailure{kRebuildReferenceMissing};
  const std::uint64_t endTag = step.references[0].faces.empty() ? 0 : step.references[0].faces[0];
  TopoDS_Face end = ResolveFace(st, step.references[0]);
  BRepAdaptor_Surface surf(end);
  if (surf.GetType() != GeomAbs_Plane) throw StepFailure{kRebuildFailed};
  gp_Dir n = surf.Plane().Axis().Direction();
  if (end.Orientation() == TopAbs_REVERSED) n.Reverse();
  const double t = st.sheet.thickness, angle = step.Number("Angle"), length = step.Number("Length");
  const double r = step.Number("UseDefaultRadius", 1) != 0 ? st.sheet.radius : step.Number("BendRadius", st.sheet.radius);
  if (step.Number("EndCondition", 1) != 1) throw StepFailure{kRebuildUnsupported};
  if (!(angle > 1e-9 && angle < M_PI - 1e-6) || !(length > 0) || !(r >= 0)) throw StepFailure{kRebuildFailed};
  // The face's extent along the sheet's width and across its thickness.
  gp_Dir u = st.sheet.across;
  if (std::abs(gp_Vec(u).Dot(gp_Vec(n))) > 1e-6) throw StepFailure{kRebuildFailed};
  gp_Dir v = n.Crossed(u);  // across the thickness
  double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
  gp_Pnt o = surf.Plane().Location();
  for (TopExp_Explorer ex(end, TopAbs_VERTEX); ex.More(); ex.Next()) {
    gp_Vec p(o, BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())));
    umin = std::min(umin, p.Dot(gp_Vec(u)));
    umax = std::max(umax, p.Dot(gp_Vec(u)));
    vmin = std::min(vmin, p.Dot(gp_Vec(v)));
    vmax = std::max(vmax, p.Dot(gp_Vec(v)));
  }
  if (std::abs((vmax - vmin) - t) > 1e-6 * std::max(1.0, t * 1e3)) throw StepFailure{kRebuildFailed};  // not an end face
  gp_Dir b = step.Number("FlipDirection") != 0 ? v.Reversed() : v;
  // The inner side is the one the flange bends to; the axis lies the radius beyond it.
  const double inner = b.IsEqual(v, 1e-9) ? vmax : vmin;
  gp_Pnt axisPoint = o.Translated(gp_Vec(v) * inner + gp_Vec(b) * r + gp_Vec(u) * umin);
  gp_Ax1 axis(axisPoint, n.Crossed(b));
  BRepPrimAPI_MakeRevol bend(end, axis, angle);
  bend.Build();
  if (!bend.IsDone()) throw StepFailure{kRebuildFailed};
  gp_Trsf turn;
  turn.SetRotation(axis, angle);
  gp_Vec out = gp_Vec(n).Transformed(turn);
  BRepPrimAPI_MakePrism flange(bend.LastShape(), out * length);
  flange.Build();
  if (!flange.IsDone()) throw StepFailure{kRebuildFailed};
  TagMap tags;
  // The bend's faces: the cylinder nearer the axis is its inner face.
  for (TopExp_Explorer ex(bend.Shape(), TopAbs_FACE); ex.More(); ex.Next()) {
    BRepAdaptor_Surface s(TopoDS::Face(ex.Current()));
    if (s.GetType() != GeomAbs_Cylinder) continue;
    bool innerFace = std::abs(s.Cylinder().Radius() - r) < 1e-9;
    AddTags(tags, ex.Current(), FeatureFaceTag(step.id, kTagBend + (innerFace ? 0u : 1u)));
  }
  AddTags(tags, flange.LastShape(), FeatureFaceTag(step.id, kTagLastEnd));
  Combine(st, bend.Shape(), tags, false, step.id);
  Combine(st, flange.Shape(), tags, false, step.id);
  SheetPiece piece{0, angle, r};
  AllowanceOf(st, step, piece);
  SheetState& sheet = st.sheet;
  const std::uint64_t newEnd = FeatureFaceTag(step.id, kTagLastEnd);
  if (endTag == sheet.lastEnd) {
    sheet.chain.push_back(piece);
    sheet.chain.push_back({length, 0, 0});
    sheet.lastEnd = newEnd;
  } else if (endTag == sheet.firstEnd) {
    sheet.chain.insert(sheet.chain.begin(), {{length, 0, 0}, piece});
    sheet.firstEnd = newEnd;
  } else {
    sheet.branched = true;
  }
}

// The flat pattern: when "Flattened", the sheet unrolled into a plate of its width and
// thickness whose length is the flats' plus each bend's developed length.
void Flatten(State& st, const RebuildStep& step) {
  if (step.Number("Flattened") == 0) return;
  if (!st.sheet.made) throw StepFailure{kRebuildNoBody};
  if (st.sheet.branched || st.sheet.chain.empty()) throw StepFailure{kRebuildUnsupported};
  double total = 0;
  for (const SheetPiece& p : st.sheet.chain) {
    if (p.angle == 0) {
      total += p.length;
      continue;
    }
    double d = DevelopedBendLength(p.angle, p.radius, st.sheet.thickness, p.allowanceType, p.allowanceValue);
    if (d < 0) throw StepFailure{kRebuildUnsupported};
    total += d;
  }
  if (!(total > 0)) throw StepFailure{kRebuildFailed};
  const SheetState& s = st.sheet;
  // The plate lies along the first flat, across the width and towards the material.
  gp_Ax2 frame(s.origin, s.thick, s.along);
  gp_Pnt corner = s.origin;
  if (frame.YDirection().Dot(s.across) < 0) corner.Translate(gp_Vec(s.across) * s.width);
  BRepPrimAPI_MakeBox box(gp_Ax2(corner, s.thick, s.along), total, s.width, s.thickness);
  box.Build();
  if (!box.IsDone()) throw StepFailure{kRebuildFailed};
  st.shape = box.Shape();
  st.tags.Clear();
  AddTags(st.tags, st.shape, FeatureFaceTag(step.id, kTagOther));
}

}  // namespace sheetmetal

bool IsSheetMetalType(const std::string& t) {
  return t == "SheetMetal" || t == "SMBaseFlange" || t == "EdgeFlange" || t == "FlatPattern";
}

void SheetMetal(State& st, const RebuildStep& step) {
  using namespace sheetmetal;
  if (step.type == "SheetMetal") Defaults(st, step);
  else if (step.type == "SMBaseFlange") BaseFlange(st, step);
  else if (step.type == "EdgeFlange") EdgeFlange(st, step);
  else if (step.type == "FlatPattern") Flatten(st, step);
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
