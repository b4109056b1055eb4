// Holes of the parametric modeller (PartRebuildSteps.h): simple holes and hole-wizard holes of
// every hole type, each made as the solid of its half section turned about the hole's axis and
// cut from the body at every point of the placement sketch.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Tool.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax1.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {

// What a hole-wizard type is made of. The bore is drilled at the diameter and to the depth of
// its pair of parameters; the other parts are made where the type has them.
enum HoleBore { kBorePlain, kBoreMinor, kBoreHole, kBoreThru, kBoreTap, kBoreThruTap };
enum HolePart : unsigned {
  kCounterbore = 1,   // "CounterboreDiameter", "CounterboreDepth"
  kCountersink = 2,   // "CountersinkDiameter", "CountersinkAngle" at the mouth
  kCounterdrill = 4,  // "CounterdrillDiameter", "CounterdrillDepth", "CounterdrillAngle"
  kDrillPoint = 8,    // "DrillAngle": the point of a blind hole
  kHeadClearance = 16,  // "HeadClearance": a countersink starts this far below the mouth
  kNear = 32,         // "NearCountersink…": at the mouth (of the counterbore, when there is one)
  kMid = 64,          // "MidCountersink…": at the counterbore's floor
  kFar = 128,         // "FarCountersink…": where the hole leaves the body
};

struct HoleKind {
  HoleBore bore;
  unsigned parts;
};

// Hole types 0 to 55 in order.
constexpr HoleKind kHoleKinds[56] = {
    {kBorePlain, 0}, {kBoreMinor, 0}, {kBorePlain, kCounterbore}, {kBorePlain, kCountersink},
    {kBorePlain, kCounterdrill}, {kBorePlain, kDrillPoint}, {kBoreMinor, kDrillPoint},
    {kBorePlain, kCounterbore | kDrillPoint}, {kBorePlain, kCountersink | kDrillPoint},
    {kBorePlain, kCounterdrill | kDrillPoint},
    // 10-13: counterbored holes
    {kBoreHole, kCounterbore | kDrillPoint | kHeadClearance}, {kBoreHole, kCounterbore | kMid | kDrillPoint | kHeadClearance},
    {kBoreHole, kCounterbore | kNear | kDrillPoint | kHeadClearance},
    {kBoreHole, kCounterbore | kNear | kMid | kDrillPoint | kHeadClearance},
    // 14-21: counterbored through holes
    {kBoreThru, kCounterbore | kHeadClearance}, {kBoreThru, kCounterbore | kFar | kHeadClearance},
    {kBoreThru, kCounterbore | kMid | kHeadClearance}, {kBoreThru, kCounterbore | kMid | kFar | kHeadClearance},
    {kBoreThru, kCounterbore | kNear | kHeadClearance}, {kBoreThru, kCounterbore | kNear | kFar | kHeadClearance},
    {kBoreThru, kCounterbore | kNear | kMid | kHeadClearance}, {kBoreThru, kCounterbore | kNear | kMid | kFar | kHeadClearance},
    // 22-30: holes and countersunk holes
    {kBoreHole, kDrillPoint}, {kBoreHole, kNear | kDrillPoint}, {kBoreHole, kCountersink | kDrillPoint | kHeadClearance},
    {kBoreThru, 0}, {kBoreThru, kFar}, {kBoreThru, kNear}, {kBoreThru, kNear | kFar},
    {kBoreThru, kCountersink | kHeadClearance}, {kBoreThru, kCountersink | kFar | kHeadClearance},
    // 31-36: tapped holes
    {kBoreTap, kDrillPoint}, {kBoreTap, kNear | kDrillPoint}, {kBoreThruTap, 0}, {kBoreThruTap, kFar},
    {kBoreThruTap, kNear}, {kBoreThruTap, kNear | kFar},
    // 37-42: tapped holes with a thread angle
    {kBoreTap, kDrillPoint}, {kBoreTap, kCountersink | kDrillPoint}, {kBoreThruTap, 0}, {kBoreThruTap, kFar},
    {kBoreThruTap, kNear}, {kBoreThruTap, kNear | kFar},
    // 43-45: countersunk holes
    {kBoreHole, kCountersink | kDrillPoint | kHeadClearance}, {kBoreThru, kCountersink | kHeadClearance},
    {kBoreThru, kCountersink | kFar | kHeadClearance},
    // 46-55: tapped holes
    {kBoreTap, kDrillPoint}, {kBoreTap, kNear | kDrillPoint}, {kBoreThruTap, 0}, {kBoreThruTap, kNear},
    {kBoreThruTap, kFar}, {kBoreThruTap, kNear | kFar}, {kBoreThruTap, 0}, {kBoreThruTap, kNear},
    {kBoreThruTap, kFar}, {kBoreThruTap, kNear | kFar},
};

// Faces of a hole, the part in its tag (kTagHole + 16 i + part).
enum HoleFace : int {
  kFaceNone = -1,
  kFaceWall = 0,
  kFaceFloor = 1,
  kFaceCounterboreWall = 2,
  kFaceCounterboreFloor = 3,
  kFaceNearCountersink = 4,
  kFaceDrillPoint = 5,
  kFaceCounterdrillWall = 6,
  kFaceCounterdrillCone = 7,
  kFaceMidCountersink = 8,
  kFaceFarCountersink = 9,
  kFaceHeadClearance = 10,
};

// The parameters of a bore: its diameter and depth, a tapped hole's drill diameter.
std::pair<const char*, const char*> BoreParameters(HoleBore bore) {
  switch (bore) {
    case kBoreMinor: return {"MinorDiameter", "Depth"};
    case kBoreHole: return {"HoleDiameter", "HoleDepth"};
    case kBoreThru: return {"ThruHoleDiameter", "ThruHoleDepth"};
    case kBoreTap: return {"TapDrillDiameter", "TapDrillDepth"};
    case kBoreThruTap: return {"ThruTapDrillDiameter", "ThruTapDrillDepth"};
    default: return {"Diameter", "Depth"};
  }
}

// Where the line through p along dir meets the shape's faces, as distances along dir, in order.
std::vector<double> AxisHits(const TopoDS_Shape& shape, const gp_Pnt& p, const gp_Dir& dir) {
  IntCurvesFace_ShapeIntersector inter;
  inter.Load(shape, 1e-7);
  const double far = std::numeric_limits<double>::max() / 4;
  inter.Perform(gp_Lin(p, dir), -far, far);
  std::vector<double> out;
  if (!inter.IsDone()) return out;
  for (int i = 1; i <= inter.NbPnt(); ++i) out.push_back(inter.WParameter(i));
  std::sort(out.begin(), out.end());
  return out;
}

// The half section of a hole as a chain of (radius, height) points from the axis at the mouth
// (on the sketch plane: the depth is measured from there, and material above the plane stays)
// down to the axis at the bottom, each stretch with the face it makes.
struct Section {
  std::vector<std::pair<double, double>> points{{0.0, 0.0}};
  std::vector<int> faces;
  void To(double r, double z, int face) {
    points.emplace_back(r, z);
    faces.push_back(face);
  }
  double R() const { return points.back().first; }
  double Z() const { return points.back().second; }
};

// A cone of `angle` (its full opening) from radius `from` at height z down to radius `to`:
// the height it takes.
double ConeDrop(double from, double to, double angle) {
  if (!(angle > 0 && angle < M_PI) || !(from > to)) throw StepFailure{kRebuildFailed};
  return (from - to) / std::tan(angle / 2);
}

// How deep a hole at p runs into the material along dir, by its end condition: 0 blind
// ("Depth" or the bore's depth), 1 through all (to where the axis last leaves the body), 2 up
// to the next face, 4 up to the face the first reference names, 5 offset from it by "Depth"
// (past it with "OffsetFlagA").
double HoleDepth(const State& st, const RebuildStep& step, const gp_Pnt& p, const gp_Dir& dir, double blind) {
  const long end = long(step.Number("EndCondition"));
  switch (end) {
    case 0: return blind;
    case 1:
    case 2: {
      std::vector<double> hits = AxisHits(st.shape, p, dir);
      double depth = -1;
      for (double w : hits)
        if (w > 1e-7) {
          depth = w;
          if (end == 2) break;
        }
      if (depth > 0) return depth;
      if (end == 1) return 2 * Diagonal(st.shape) + 1.0;
      throw StepFailure{kRebuildFailed};
    }
    case 4:
    case 5: {
      if (step.references.empty() || step.references[0].kind != 2) throw StepFailure{kRebuildReferenceMissing};
      TopoDS_Face face = ResolveFace(st, step.references[0]);
      double depth = -1;
      for (double w : AxisHits(face, p, dir))
        if (w > 1e-7) {
          depth = w;
          break;
        }
      if (depth < 0) throw StepFailure{kRebuildFailed};
      if (end == 5) depth += step.Number("Depth") * (step.Number("OffsetFlagA") != 0 ? 1 : -1);
      if (!(depth > 0)) throw StepFailure{kRebuildFailed};
      return depth;
    }
    default:
      throw StepFailure{kRebuildUnsupported};
  }
}

// The section of one hole of depth `depth` (to the shoulder of a drill point); a hole that runs
// out of the body (`through`) ends `beyond` past it.
Section HoleSection(const RebuildStep& step, const HoleKind& kind, double r, double depth, bool blind, bool through,
                    double beyond) {
  Section s;
  const unsigned parts = kind.parts;
  const double cbR = step.Number("CounterboreDiameter") / 2, cbDepth = step.Number("CounterboreDepth");
  const double hc = parts & kHeadClearance ? step.Number("HeadClearance") : 0.0;
  if (!(hc >= 0)) throw StepFailure{kRebuildFailed};
  // The radius the mouth narrows to: the counterbore's, else the bore's.
  const double inner = parts & kCounterbore ? cbR : r;
  if (parts & kCounterbore && !(cbR > r && cbDepth > 0 && cbDepth < depth)) throw StepFailure{kRebuildFailed};
  // At the mouth: a countersink (after the head clearance) or a near countersink.
  double sinkR = 0, sinkAngle = 0;
  if (parts & kCountersink) {
    sinkR = step.Number("CountersinkDiameter") / 2;
    sinkAngle = step.Number("CountersinkAngle");
  } else if (parts & kNear) {
    sinkR = step.Number("NearCountersinkDiameter") / 2;
    sinkAngle = step.Number("NearCountersinkAngle");
  }
  if (sinkR > 0) {
    const double drop = ConeDrop(sinkR, inner, sinkAngle);
    s.To(sinkR, 0.0, kFaceNone);
    if (hc > 0) s.To(sinkR, -hc, kFaceHeadClearance);
    s.To(inner, -hc - drop, kFaceNearCountersink);
    if (-s.Z() >= depth) throw StepFailure{kRebuildFailed};
  } else if (parts & kCountersink || parts & kNear) {
    throw StepFailure{kRebuildFailed};
  } else {
    s.To(inner, 0.0, kFaceNone);
  }
  if (parts & kCounterbore) {
    if (-s.Z() >= cbDepth) throw StepFailure{kRebuildFailed};
    s.To(cbR, -cbDepth, kFaceCounterboreWall);
    const double midR = step.Number("MidCountersinkDiameter") / 2;
    if (parts & kMid && midR > 0) {
      if (!(midR <= cbR)) throw StepFailure{kRebuildFailed};
      if (midR < cbR) s.To(midR, -cbDepth, kFaceCounterboreFloor);
      s.To(r, -cbDepth - ConeDrop(midR, r, step.Number("MidCountersinkAngle")), kFaceMidCountersink);
    } else {
      s.To(r, -cbDepth, kFaceCounterboreFloor);
    }
  } else if (parts & kCounterdrill) {
    const double cdR = step.Number("CounterdrillDiameter") / 2, cdDepth = step.Number("CounterdrillDepth");
    if (!(cdR > r && cdDepth > 0 && cdDepth < depth) || -s.Z() >= cdDepth) throw StepFailure{kRebuildFailed};
    s.points.back().first = cdR;
    s.To(cdR, -cdDepth, kFaceCounterdrillWall);
    const double angle = step.Number("CounterdrillAngle");
    if (angle > 0 && angle < M_PI) s.To(r, -cdDepth - ConeDrop(cdR, r, angle), kFaceCounterdrillCone);
    else s.To(r, -cdDepth, kFaceCounterdrillCone);
  }
  if (-s.Z() >= depth) throw StepFailure{kRebuildFailed};
  // A simple hole's draft narrows it towards its floor (or widens it): its wall runs through
  // the bore's radius at the mouth.
  double bottomR = r;
  const bool drafted = step.type == "SketchHole" && step.Number("Draft") != 0 && std::abs(step.Number("DraftAngle")) > 1e-12;
  if (drafted) {
    const double angle = step.Number("DraftAngle");
    if (!(std::abs(angle) < M_PI / 2)) throw StepFailure{kRebuildFailed};
    const double slope = std::tan(angle) * (step.Number("DraftOutward") != 0 ? 1 : -1);
    bottomR = r + (depth + (through ? kClearance : 0.0)) * slope;
    if (!(bottomR > 0)) throw StepFailure{kRebuildFailed};
  }
  const double farR = parts & kFar ? step.Number("FarCountersinkDiameter") / 2 : 0.0;
  if (farR > 0) {
    const double drop = ConeDrop(farR, r, step.Number("FarCountersinkAngle"));
    if (depth - drop <= -s.Z()) throw StepFailure{kRebuildFailed};
    s.To(r, -(depth - drop), kFaceWall);
    s.To(farR, -depth, kFaceFarCountersink);
    s.To(farR + kClearance * std::tan(step.Number("FarCountersinkAngle") / 2), -depth - kClearance, kFaceNone);
    s.To(0, -depth - kClearance, kFaceNone);
    return s;
  }
  if (through) {
    // A drafted wall keeps its taper only as far as the body reaches.
    const double past = drafted ? kClearance : beyond;
    s.To(bottomR, -depth - past, kFaceWall);
    s.To(0, -depth - past, kFaceFloor);
    return s;
  }
  s.To(bottomR, -depth, kFaceWall);
  const double point = step.Number("DrillAngle");
  if (blind && parts & kDrillPoint && point > 0 && point < M_PI) s.To(0, -depth - bottomR / std::tan(point / 2), kFaceDrillPoint);
  else s.To(0, -depth, kFaceFloor);
  return s;
}

// Holes at the points of the placement sketch, into the material against the sketch normal.
// Simple holes are plain (drafted with "Draft"); hole-wizard holes are made by their type (a
// tapped hole at its drill diameter, the thread being the part's cosmetic).
void Hole(State& st, const RebuildStep& step) {
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  const SketchData& sketch = FirstSketch(step);
  Frame f = FrameOf(sketch);
  if (sketch.points.empty()) throw StepFailure{kRebuildProfile};
  const bool wizard = step.type == "HoleWzd";
  const long type = wizard ? long(step.Number("HoleType")) : 0;
  if (type < 0 || type > 55) throw StepFailure{kRebuildUnsupported};
  const HoleKind kind = wizard ? kHoleKinds[type] : HoleKind{kBorePlain, 0};
  // A bore parameter the definition leaves at 0 falls back on the plain diameter and depth.
  const auto [diameterName, depthName] = BoreParameters(kind.bore);
  double diameter = step.Number(diameterName), blindDepth = step.Number(depthName);
  if (!(diameter > 0)) diameter = step.Number("Diameter");
  if (!(blindDepth > 0)) blindDepth = step.Number("Depth");
  const double r = diameter / 2;
  if (!(r > 0)) throw StepFailure{kRebuildFailed};
  const long end = long(step.Number("EndCondition"));
  const bool blind = end == 0, through = end == 1 || end == 2;
  gp_Dir down(f.normal);
  down.Reverse();
  TagMap tags;
  for (size_t i = 0; i < sketch.points.size(); ++i) {
    const gp_Pnt p = At(f, sketch.points[i].x, sketch.points[i].y);
    const double depth = HoleDepth(st, step, p, down, blindDepth);
    if (!(depth > 0)) throw StepFailure{kRebuildFailed};
    // Through all: the bore runs on far past the body, so that what repeats the hole (a pattern,
    // a mirror) runs through all where the body is thicker.
    const double beyond = end == 1 ? 2 * Diagonal(st.shape) + 1.0 : kClearance;
    Section section = HoleSection(step, kind, r, depth, blind, through, beyond);
    // The section in the plane of the axis and the sketch's x axis, closed along the axis.
    gp_Vec up(f.normal), out(f.x);
    auto P = [&](double rr, double z) { return p.Translated(out * rr + up * z); };
    BRepBuilderAPI_MakeWire mw;
    std::vector<std::pair<TopoDS_Edge, int>> edges;
    auto add = [&](const gp_Pnt& a, const gp_Pnt& b, int face) {
      if (a.Distance(b) < kPointTolerance) return;
      mw.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
      edges.emplace_back(mw.Edge(), face);
    };
    for (size_t k = 0; k + 1 < section.points.size(); ++k)
      add(P(section.points[k].first, section.points[k].second), P(section.points[k + 1].first, section.points[k + 1].second), section.faces[k]);
    add(P(0, section.Z()), P(0, section.points.front().second), kFaceNone);
    if (!mw.IsDone()) throw StepFailure{kRebuildFailed};
    BRepBuilderAPI_MakeFace mf(mw.Wire(), Standard_True);
    if (!mf.IsDone()) throw StepFailure{kRebuildFailed};
    TopoDS_Face face = mf.Face();
    BRepPrimAPI_MakeRevol revol(face, gp_Ax1(p, f.normal), 2 * M_PI);
    revol.Build();
    if (!revol.IsDone()) throw StepFailure{kRebuildFailed};
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
      const gp_Pnt mid = EdgeMid(TopoDS::Edge(ex.Current()));
      int part = kFaceNone;
      for (auto& [e, pp] : edges)
        if (EdgeMid(e).Distance(mid) < kPointTolerance) part = pp;
      const std::uint32_t local = part >= 0 ? kTagHole + 16 * std::uint32_t(i) + std::uint32_t(part) : kTagOther;
      for (TopTools_ListIteratorOfListOfShape g(revol.Generated(ex.Current())); g.More(); g.Next())
        AddTags(tags, g.Value(), FeatureFaceTag(step.id, local));
    }
    // The revolution lists no faces for stretches across the axis (flat floors and shoulders):
    // such a face is the stretch at its height whose outer radius is the face's.
    for (TopExp_Explorer ex(revol.Shape(), TopAbs_FACE); ex.More(); ex.Next()) {
      if (tags.IsBound(ex.Current())) continue;
      double height = 0, outer = 0;
      bool flat = true, first = true;
      for (TopExp_Explorer ed(ex.Current(), TopAbs_VERTEX); ed.More(); ed.Next()) {
        const gp_Vec v(p, BRep_Tool::Pnt(TopoDS::Vertex(ed.Current())));
        const double z = v.Dot(up), radial = (v - up * z).Magnitude();
        if (!first && std::abs(z - height) > kPointTolerance) flat = false;
        height = z;
        outer = std::max(outer, radial);
        first = false;
      }
      if (first || !flat) continue;
      for (size_t k = 0; k + 1 < section.points.size(); ++k) {
        const auto [r1, z1] = section.points[k];
        const auto [r2, z2] = section.points[k + 1];
        if (section.faces[k] >= 0 && std::abs(z1 - height) < kPointTolerance && std::abs(z2 - height) < kPointTolerance &&
            std::abs(std::max(r1, r2) - outer) < kPointTolerance)
          AddTags(tags, ex.Current(), FeatureFaceTag(step.id, kTagHole + 16 * std::uint32_t(i) + std::uint32_t(section.faces[k])));
      }
    }
    // One hole after the other: each cut keeps the tags of the earlier ones.
    Combine(st, revol.Shape(), tags, true, step.id);
    tags.Clear();
  }
}

}  // namespace partrebuild
}  // namespace halvory::platform
