// Miter flanges: the first line of a profile sketch swept along a chain of straight edges of
// the sheet, each edge between a face of the sheet and a side face as thick as the sheet. Each
// edge's flange is bent off its side face (inner radius the bend radius; the sheet cut back
// first when the bend lies within the edges) and carried on as a flat; where two edges of the
// chain meet, the two flanges run on into the corner and are cut at the plane halving the
// corner, each the half gap short of it. Where the sheet is cut back, a free end trimmed by an
// offset keeps the sheet beyond it with a relief beside the flange. On a plate, each flange is
// also kept unrolled for the flat pattern (PartRebuildFlatBranches.cpp).
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <vector>

#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
namespace partrebuild {
// Named (not anonymous): this file shares a unity batch with the rest of the modeller.
namespace miterflange {

// Feature-local tags: the flats' faces on the side they bend to and the other, the far ends
// (+ the edge's place in the chain), the faces at the cuts.
constexpr std::uint32_t kMiterFlatInner = 6;
constexpr std::uint32_t kMiterFlatOuter = 7;
constexpr std::uint32_t kMiterFarEnd = 0x80;

// One edge of the chain: its ends, the face the flange rises from (its normal `up`), and the
// side face's outward normal.
struct MiterEdge {
  gp_Pnt a, b;
  gp_Dir along, up, out;
};

// The edge a reference names with its two faces: the side face is the planar one whose width
// across the edge is the sheet's thickness, the other the face the flange rises from.
MiterEdge EdgeOf(const State& st, const EntityReference& ref) {
  const TopoDS_Edge edge = ResolveEdge(st, ref);
  if (ref.faces.size() != 2) throw StepFailure{kRebuildReferenceMissing};
  BRepAdaptor_Curve curve(edge);
  if (curve.GetType() != GeomAbs_Line) throw StepFailure{kRebuildUnsupported};
  MiterEdge e;
  e.a = curve.Value(curve.FirstParameter());
  e.b = curve.Value(curve.LastParameter());
  if (e.a.Distance(e.b) < kPointTolerance) throw StepFailure{kRebuildFailed};
  e.along = gp_Dir(gp_Vec(e.a, e.b));
  const double t = st.sheet.thickness;
  int sides = 0;
  gp_Dir sideNormal, faceNormal;
  for (int k = 0; k < 2; ++k) {
    const TopoDS_Face face = FaceAtEdge(st, edge, ref.faces[size_t(k)]);
    BRepAdaptor_Surface surface(face);
    if (surface.GetType() != GeomAbs_Plane) throw StepFailure{kRebuildUnsupported};
    gp_Dir n = surface.Plane().Axis().Direction();
    if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
    // The face's width across the edge, within its plane.
    const gp_Dir across = n.Crossed(e.along);
    double low = 1e300, high = -1e300;
    for (TopExp_Explorer v(face, TopAbs_VERTEX); v.More(); v.Next()) {
      const double d = gp_Vec(e.a, BRep_Tool::Pnt(TopoDS::Vertex(v.Current()))).Dot(gp_Vec(across));
      low = std::min(low, d);
      high = std::max(high, d);
    }
    if (std::abs((high - low) - t) < 1e-7 && sides == 0) {
      sideNormal = n;
      ++sides;
    } else {
      faceNormal = n;
    }
  }
  if (sides != 1 || std::abs(gp_Vec(sideNormal).Dot(gp_Vec(faceNormal))) > 1e-9) throw StepFailure{kRebuildFailed};
  e.up = faceNormal;
  e.out = sideNormal;
  return e;
}

// The half of space on the side of `keep` of the plane through `p` with normal `n`.
TopoDS_Shape HalfSpace(const gp_Pnt& p, gp_Dir n, const gp_Pnt& keep) {
  BRepPrimAPI_MakeHalfSpace half(BRepBuilderAPI_MakeFace(gp_Pln(p, n)).Face(), keep);
  return half.Solid();
}

// The relief cut beside a flange end that an offset trimmed, when the sheet is cut back for the
// bend: the feature's own ("UseCustomRelief": "ReliefType", and "ReliefRatio" x thickness as
// width and depth, else "ReliefWidth" and "ReliefDepth"), else the sheet-metal feature's
// automatic relief (its ratio x thickness). Types: 1 rectangular, 2 tear (the cut-back stops at
// the flange), 3 obround (a rectangle with a rounded inner end), others none. The depth runs on
// past the cut-back.
struct MiterRelief {
  long type = 4;
  double width = 0.0, depth = 0.0;
};

MiterRelief ReliefOf(const State& st, const RebuildStep& step) {
  MiterRelief relief;
  const double t = st.sheet.thickness;
  if (step.Number("UseCustomRelief") != 0) {
    relief.type = long(step.Number("ReliefType", 1));
    if (step.Number("UseReliefRatio", 1) != 0) {
      relief.width = relief.depth = step.Number("ReliefRatio", 0.5) * t;
    } else {
      relief.width = step.Number("ReliefWidth");
      relief.depth = step.Number("ReliefDepth");
    }
  } else {
    relief.type = st.sheet.reliefType;
    relief.width = relief.depth = st.sheet.reliefRatio * t;
  }
  if ((relief.type == 1 || relief.type == 3) && (!(relief.width > kPointTolerance) || !(relief.depth >= 0)))
    throw StepFailure{kRebuildFailed};
  return relief;
}

}  // namespace miterflange

void MiterFlange(State& st, const RebuildStep& step) {
  using namespace miterflange;
  if (st.shape.IsNull() || !st.sheet.made) throw StepFailure{kRebuildNoBody};
  if (step.references.empty()) throw StepFailure{kRebuildReferenceMissing};
  // On the side of the edges' face the profile rises to; the bend outside the edges (3), or
  // within them with the flat's outer face (1, material inside) or inner face (2, material
  // outside) where the side face was.
  const long position = long(step.Number("Position", 1));
  if (position < 1 || position > 5 || step.Number("ReverseDirection") != 0) throw StepFailure{kRebuildUnsupported};
  const double t = st.sheet.thickness;
  const double r = step.Number("UseDefaultRadius", 1) != 0 ? st.sheet.radius : step.Number("BendRadius", st.sheet.radius);
  const double gap = step.Number("GapDistance"), startOffset = step.Number("StartOffset"), endOffset = step.Number("EndOffset");
  if (!(r >= 0) || !(gap >= 0) || !(startOffset >= 0) || !(endOffset >= 0)) throw StepFailure{kRebuildFailed};
  // Resolve every edge on the body before the flange changes it.
  std::vector<MiterEdge> edges;
  for (const EntityReference& ref : step.references) edges.push_back(EdgeOf(st, ref));
  // The chain runs from the first edge on: each edge must start where the one before ends
  // (an edge named the other way round is turned).
  for (size_t i = 0; i < edges.size(); ++i) {
    MiterEdge& e = edges[i];
    if (i == 0 && edges.size() > 1 && (e.a.Distance(edges[1].a) < kPointTolerance || e.a.Distance(edges[1].b) < kPointTolerance)) {
      std::swap(e.a, e.b);
      e.along.Reverse();
    } else if (i > 0 && e.b.Distance(edges[i - 1].b) < kPointTolerance) {
      std::swap(e.a, e.b);
      e.along.Reverse();
    }
    if (i > 0 && e.a.Distance(edges[i - 1].b) > kPointTolerance) throw StepFailure{kRebuildFailed};
    if (i > 0 && !e.up.IsEqual(edges[0].up, 1e-9)) throw StepFailure{kRebuildUnsupported};  // one face
  }
  const bool closed = edges.size() > 2 && edges.back().b.Distance(edges.front().a) < kPointTolerance;
  // The profile: the sketch's first line, from its end nearer the first edge, in the plane
  // square to that edge. Its angle off the side face's normal, towards the face's normal,
  // is the bend angle; its length the flat's.
  const SketchData& sketch = FirstSketch(step);
  const Frame f = FrameOf(sketch);
  const SketchSegmentData* line = nullptr;
  for (const auto& seg : sketch.segments)
    if (!seg.construction && seg.kind == kSegmentLine && seg.points.size() >= 4 && !line) line = &seg;
  if (!line) throw StepFailure{kRebuildProfile};
  gp_Pnt p0 = At(f, line->points[0], line->points[1]), p1 = At(f, line->points[2], line->points[3]);
  const gp_Lin first(edges[0].a, edges[0].along);
  if (first.Distance(p1) < first.Distance(p0)) std::swap(p0, p1);
  const gp_Vec d(p0, p1);
  const double length = d.Magnitude();
  if (length < kPointTolerance || std::abs(d.Normalized().Dot(gp_Vec(edges[0].along))) > 1e-6) throw StepFailure{kRebuildFailed};
  const double rise = d.Dot(gp_Vec(edges[0].up)), outward = d.Dot(gp_Vec(edges[0].out));
  const double angle = std::atan2(std::abs(rise), outward);
  if (!(angle > 1e-9 && angle < M_PI - 1e-6)) throw StepFailure{kRebuildFailed};
  const bool down = rise < 0;
  // Within the edges the sheet is cut back first and the flanges bent off the new sides. Only
  // a square bend keeps its flat's face where the side face was (1, 2). From the virtual sharp
  // (4) the outer faces of sheet and flat, run on, meet where the side face was; tangent to the
  // bend (5) the bend's outer face touches that plane, which a bend short of a right angle
  // never does.
  double back = position == 1 ? r + t : position == 2 ? r : 0.0;
  if ((position == 1 || position == 2) && std::abs(angle - M_PI / 2) > 1e-9) throw StepFailure{kRebuildUnsupported};
  if (position == 4) back = (r + t) * std::tan(angle / 2);
  if (position == 5) {
    if (angle < M_PI / 2 - 1e-9) throw StepFailure{kRebuildFailed};
    back = r + t;
  }
  if (back > 0) {
    // The edges moved in by `back`, the corners where the moved edges meet.
    std::vector<gp_Pnt> starts, ends;
    for (const MiterEdge& e : edges) {
      starts.push_back(e.a.Translated(-gp_Vec(e.out) * back));
      ends.push_back(e.b.Translated(-gp_Vec(e.out) * back));
    }
    const size_t count = edges.size();
    for (size_t i = 0; i + 1 < count || (closed && i < count); ++i) {
      const size_t j = (i + 1) % count;
      const gp_Vec sum = gp_Vec(edges[i].out) + gp_Vec(edges[j].out);
      const double c = gp_Vec(edges[i].out).Dot(gp_Vec(edges[j].out));
      if (1 + c < 1e-9) throw StepFailure{kRebuildFailed};
      const gp_Pnt corner = edges[i].b.Translated(-sum * (back / (1 + c)));
      ends[i] = corner;
      starts[j] = corner;
    }
    const MiterRelief relief = ReliefOf(st, step);
    // Cuts away the sheet along edge i between x0 and x1 along it, from `depth` inside the side
    // face out past it (with rounded inner corners of radius `round`, an obround relief).
    auto cutAway = [&](size_t i, double x0, double x1, double depth, double round) {
      const MiterEdge& e = edges[i];
      const double wide = depth - round + t;
      // The box runs along the edge (x), across it (y = up x along) and up (z).
      const gp_Dir across = e.up.Crossed(e.along);
      const double start = gp_Vec(across).Dot(gp_Vec(e.out)) > 0 ? 0.0 : -wide;
      const gp_Pnt low =
          e.a.Translated(gp_Vec(e.along) * x0 - gp_Vec(e.out) * (depth - round) - gp_Vec(e.up) * (2 * t) + gp_Vec(across) * start);
      BRepPrimAPI_MakeBox box(gp_Ax2(low, e.up, e.along), x1 - x0, wide, 3 * t);
      box.Build();
      if (!box.IsDone()) throw StepFailure{kRebuildFailed};
      TopoDS_Shape tool = box.Shape();
      if (round > 0) {
        const gp_Pnt centre = e.a.Translated(gp_Vec(e.along) * ((x0 + x1) / 2) - gp_Vec(e.out) * (depth - round) - gp_Vec(e.up) * (2 * t));
        BRepAlgoAPI_Fuse rounded(tool, BRepPrimAPI_MakeCylinder(gp_Ax2(centre, e.up), round, 3 * t).Shape());
        if (!rounded.IsDone() || rounded.HasErrors()) throw StepFailure{kRebuildFailed};
        tool = rounded.Shape();
      }
      TagMap none;
      Combine(st, tool, none, true, step.id);
      CutFlatBase(st.sheet, tool);
    };
    // Cut away the strip along each edge, from the moved edge out past the side face; a free
    // end trimmed by its offset keeps the sheet beyond it, with a relief beside the flange.
    for (size_t i = 0; i < count; ++i) {
      const MiterEdge& e = edges[i];
      const double past = back + t, length = e.a.Distance(e.b);
      const bool trimStart = i == 0 && !closed && startOffset > 1e-9, trimEnd = i + 1 == count && !closed && endOffset > 1e-9;
      const double x0 = trimStart ? startOffset : -past, x1 = trimEnd ? length - endOffset : length + past;
      if (x1 - x0 < kPointTolerance) throw StepFailure{kRebuildFailed};
      cutAway(i, x0, x1, back, 0.0);
      if (relief.type != 1 && relief.type != 3) continue;
      const double round = relief.type == 3 ? relief.width / 2 : 0.0;
      if (back + relief.depth < round) throw StepFailure{kRebuildFailed};  // no room for the rounded end
      if (trimStart) cutAway(i, x0 - relief.width, x0, back + relief.depth, round);
      if (trimEnd) cutAway(i, x1, x1 + relief.width, back + relief.depth, round);
    }
    for (size_t i = 0; i < count; ++i) {
      edges[i].a = starts[i];
      edges[i].b = ends[i];
      if (edges[i].a.Distance(edges[i].b) < kPointTolerance || gp_Vec(edges[i].a, edges[i].b).Dot(gp_Vec(edges[i].along)) <= 0)
        throw StepFailure{kRebuildFailed};  // the flanges need more of the sheet than there is
    }
  }
  // How far a flange may reach past its edge's end, on either side of a corner.
  const double reach = 4 * (r + t + length) + 1.0e-3;
  // The plane a corner cuts edge i's flange at: square to the face, halving the corner, its
  // normal towards the edge's own side (side 0 the start corner, 1 the end corner).
  auto cutNormal = [&](size_t i, int side) {
    const MiterEdge& e = edges[i];
    const MiterEdge& other = edges[side == 0 ? (i + edges.size() - 1) % edges.size() : (i + 1) % edges.size()];
    const gp_Vec halving = gp_Vec(e.out) + gp_Vec(other.out);
    if (halving.Magnitude() < 1e-9) throw StepFailure{kRebuildFailed};  // the edges fold back on each other
    gp_Dir normal = e.up.Crossed(gp_Dir(halving));
    const gp_Vec home = side == 0 ? gp_Vec(e.along) : -gp_Vec(e.along);
    if (gp_Vec(normal).Dot(home) < 0) normal.Reverse();
    return normal;
  };
  // The bends' developed length, for the flat pattern.
  SheetPiece allowance{0, angle, r};
  sheetmetal::AllowanceOf(st, step, allowance);
  const double developed = DevelopedBendLength(angle, r, t, allowance.allowanceType, allowance.allowanceValue);
  if (!(developed > 0)) st.sheet.flatBranches = false;

  const size_t n = edges.size();
  for (size_t i = 0; i < n; ++i) {
    const MiterEdge& e = edges[i];
    const bool hasBefore = i > 0 || closed, hasAfter = i + 1 < n || closed;
    // The side face's strip along the edge, on past the corners (trimmed back from free ends by
    // the offsets), across the thickness away from the face.
    const double edgeLength = e.a.Distance(e.b);
    const double from = hasBefore ? -reach : (i == 0 ? startOffset : 0.0);
    const double to = edgeLength + (hasAfter ? reach : -(i + 1 == n ? endOffset : 0.0));
    if (to - from < kPointTolerance) throw StepFailure{kRebuildFailed};
    const gp_Dir b = down ? e.up.Reversed() : e.up;  // the side it bends to
    const gp_Vec inward = -gp_Vec(e.up) * t;
    BRepBuilderAPI_MakePolygon outline(e.a.Translated(gp_Vec(e.along) * from), e.a.Translated(gp_Vec(e.along) * to),
                                       e.a.Translated(gp_Vec(e.along) * to + inward), e.a.Translated(gp_Vec(e.along) * from + inward), Standard_True);
    const TopoDS_Face strip = BRepBuilderAPI_MakeFace(outline.Wire(), Standard_True).Face();
    // The axis lies in the side face's plane, the radius beyond the face it bends towards.
    const gp_Pnt axisPoint = down ? e.a.Translated(inward + gp_Vec(b) * r) : e.a.Translated(gp_Vec(b) * r);
    const gp_Ax1 axis(axisPoint, e.out.Crossed(b));
    BRepPrimAPI_MakeRevol bend(strip, axis, angle);
    bend.Build();
    if (!bend.IsDone()) throw StepFailure{kRebuildFailed};
    gp_Trsf turn;
    turn.SetRotation(axis, angle);
    BRepPrimAPI_MakePrism flat(bend.LastShape(), gp_Vec(e.out).Transformed(turn) * length);
    flat.Build();
    if (!flat.IsDone()) throw StepFailure{kRebuildFailed};
    TagMap tags;
    const std::uint32_t slot = 16 * std::uint32_t(i);
    for (TopExp_Explorer ex(bend.Shape(), TopAbs_FACE); ex.More(); ex.Next()) {
      BRepAdaptor_Surface s(TopoDS::Face(ex.Current()));
      if (s.GetType() != GeomAbs_Cylinder) continue;
      const bool inner = std::abs(s.Cylinder().Radius() - r) < 1e-9;
      AddTags(tags, ex.Current(), FeatureFaceTag(step.id, kTagBend + slot + (inner ? 0u : 1u)));
    }
    AddTags(tags, flat.LastShape(), FeatureFaceTag(step.id, kMiterFarEnd + std::uint32_t(i)));
    for (TopExp_Explorer ex(bend.LastShape(), TopAbs_EDGE); ex.More(); ex.Next()) {
      BRepAdaptor_Curve c(TopoDS::Edge(ex.Current()));
      if (c.GetType() != GeomAbs_Line || std::abs(c.Line().Direction().Dot(e.along)) < 1 - 1e-9) continue;
      const bool inner = gp_Lin(axis).Distance(c.Value(c.FirstParameter())) < r + t / 2;
      for (TopTools_ListIteratorOfListOfShape g(flat.Generated(ex.Current())); g.More(); g.Next())
        AddTags(tags, g.Value(), FeatureFaceTag(step.id, inner ? kMiterFlatInner : kMiterFlatOuter));
    }
    BRepAlgoAPI_Fuse joined(bend.Shape(), flat.Shape());
    if (!joined.IsDone() || joined.HasErrors()) throw StepFailure{kRebuildFailed};
    TopoDS_Shape piece = joined.Shape();
    TagMap pieceTags;
    for (TagMap::Iterator it(tags); it.More(); it.Next()) {
      for (TopTools_ListIteratorOfListOfShape m(joined.Modified(it.Key())); m.More(); m.Next()) AddTags(pieceTags, m.Value(), it.Value());
      AddTags(pieceTags, it.Key(), it.Value());
    }
    // Each corner cuts the piece at the plane halving it, the half gap short of that plane.
    for (int side = 0; side < 2; ++side) {
      if (side == 0 ? !hasBefore : !hasAfter) continue;
      const gp_Pnt corner = side == 0 ? e.a : e.b;
      const gp_Dir normal = cutNormal(i, side);
      const gp_Pnt plane = corner.Translated(gp_Vec(normal) * (gap / 2));
      BRepAlgoAPI_Common cut(piece, HalfSpace(plane, normal, plane.Translated(gp_Vec(normal) * 1.0)));
      if (!cut.IsDone() || cut.HasErrors()) throw StepFailure{kRebuildFailed};
      TagMap kept;
      for (TagMap::Iterator it(pieceTags); it.More(); it.Next()) {
        for (TopTools_ListIteratorOfListOfShape m(cut.Modified(it.Key())); m.More(); m.Next()) AddTags(kept, m.Value(), it.Value());
        AddTags(kept, it.Key(), it.Value());
      }
      for (TopExp_Explorer ex(cut.Shape(), TopAbs_FACE); ex.More(); ex.Next())
        if (!kept.IsBound(ex.Current())) kept.Bind(ex.Current(), FeatureFaceTag(step.id, kTagOther));
      piece = cut.Shape();
      pieceTags = kept;
    }
    if (!HasSolid(piece)) throw StepFailure{kRebuildFailed};
    Combine(st, piece, pieceTags, false, step.id);
    if (st.sheet.flatBranches) {
      FlangeLayout layout;
      layout.a = e.a;
      layout.along = e.along;
      layout.up = e.up;
      layout.out = e.out;
      layout.length = edgeLength;
      layout.thickness = t;
      layout.angle = angle;
      layout.developed = developed;
      layout.flat = length;
      layout.start = hasBefore ? FlangeEnd{true, cutNormal(i, 0), gap, 0.0} : FlangeEnd{false, gp_Dir(), 0.0, from};
      layout.end = hasAfter ? FlangeEnd{true, cutNormal(i, 1), gap, 0.0} : FlangeEnd{false, gp_Dir(), 0.0, edgeLength - to};
      try {
        st.sheet.branches.push_back({piece, UnrolledFlange(layout), pieceTags, st.sheet.bendsMade});
      } catch (const StepFailure&) {
        st.sheet.flatBranches = false;  // made, but with nothing to unroll it into
      }
    }
    ++st.sheet.bendsMade;
  }
  // Flanges along edges that are not the ends of the sheet's chain: nothing to unroll in one
  // length.
  st.sheet.branched = true;
}

}  // namespace partrebuild
}  // namespace halvory::platform
