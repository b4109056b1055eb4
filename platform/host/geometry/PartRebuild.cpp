// The parametric modeller of the stand-in host (PartRebuild.h): profiles from sketch segments,
// prisms, revolutions, pipes and lofts, holes, fillets, chamfers, drafts and shells on OCCT,
// with face tags carried through every operation by OCCT's history.
#include "platform/host/geometry/PartRebuild.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <TopLoc_Location.hxx>
#include <Geom_OffsetSurface.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BOPTools_AlgoTools.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Domain.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepGProp_Vinert.hxx>
#include <TopTools_OrientedShapeMapHasher.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BRepLib.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <NCollection_DataMap.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Shape.hxx>
#include <ShapeFix_ShapeTolerance.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Mat.hxx>
#include <gp_Parab.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "platform/host/geometry/HostGeometry.h"
#include "platform/host/geometry/PartRebuildSteps.h"

namespace halvory::platform {
// A named namespace (not an anonymous one): this file shares a unity batch with others.
namespace partrebuild {

using geometry::AsBody;
using geometry::AsEdge;
using geometry::AsFace;
using geometry::BodyObj;

Frame FrameOf(const SketchData& s) {
  const auto& p = s.placement;
  Frame f;
  gp_Vec x(p[0], p[1], p[2]), y(p[3], p[4], p[5]), n(p[6], p[7], p[8]);
  if (x.Magnitude() < 1e-12 || y.Magnitude() < 1e-12 || n.Magnitude() < 1e-12 || !(p[12] > 0))
    throw StepFailure{kRebuildProfile};
  f.x = gp_Dir(x);
  f.y = gp_Dir(y);
  f.normal = gp_Dir(n);
  f.origin = gp_Pnt(p[9], p[10], p[11]);
  f.scale = p[12];
  return f;
}

gp_Pnt At(const Frame& f, double u, double v) {
  return f.origin.Translated(gp_Vec(f.x) * (u * f.scale) + gp_Vec(f.y) * (v * f.scale));
}

gp_Pnt PointOf(const Frame& f, const SketchSegmentData& s, size_t i) {
  if (2 * i + 1 >= s.points.size()) throw StepFailure{kRebuildProfile};
  return At(f, s.points[2 * i], s.points[2 * i + 1]);
}

// The model edge of a segment; null for text and for degenerate input.
TopoDS_Edge SegmentEdge(const Frame& f, const SketchSegmentData& s) {
  switch (s.kind) {
    case kSegmentLine: {
      gp_Pnt a = PointOf(f, s, 0), b = PointOf(f, s, 1);
      if (a.Distance(b) < kPointTolerance) return {};
      return BRepBuilderAPI_MakeEdge(a, b).Edge();
    }
    case kSegmentArc: {
      gp_Pnt c = PointOf(f, s, 0), a = PointOf(f, s, 1), b = PointOf(f, s, 2);
      double r = c.Distance(a);
      if (r < kPointTolerance) return {};
      gp_Circ circ(gp_Ax2(c, f.normal, gp_Dir(gp_Vec(c, a))), r);
      if (a.Distance(b) < kPointTolerance) return BRepBuilderAPI_MakeEdge(circ).Edge();
      // The end point is put on the circle (a sketch's end may be off by rounding).
      gp_Vec cb(c, b);
      if (cb.Magnitude() < kPointTolerance) return {};
      b = c.Translated(cb.Normalized() * r);
      BRepBuilderAPI_MakeEdge me(circ, a, b);
      return me.IsDone() ? me.Edge() : TopoDS_Edge();
    }
    case kSegmentEllipse: {
      gp_Pnt c = PointOf(f, s, 0), major = PointOf(f, s, 1), minor = PointOf(f, s, 2);
      double big = c.Distance(major), small = c.Distance(minor);
      if (small < kPointTolerance || big < small) return {};
      gp_Elips el(gp_Ax2(c, f.normal, gp_Dir(gp_Vec(c, major))), big, small);
      if (s.points.size() < 10) return BRepBuilderAPI_MakeEdge(el).Edge();
      gp_Pnt a = PointOf(f, s, 3), b = PointOf(f, s, 4);
      if (a.Distance(b) < kPointTolerance) return BRepBuilderAPI_MakeEdge(el).Edge();
      BRepBuilderAPI_MakeEdge me(el, a, b);
      return me.IsDone() ? me.Edge() : TopoDS_Edge();
    }
    case kSegmentSpline: {
      size_t n = s.points.size() / 2;
      if (n < 2) return {};
      bool closed = n > 3 && PointOf(f, s, 0).Distance(PointOf(f, s, n - 1)) < kPointTolerance;
      size_t count = closed ? n - 1 : n;
      Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, int(count));
      for (size_t i = 0; i < count; ++i) pts->SetValue(int(i + 1), PointOf(f, s, i));
      GeomAPI_Interpolate interp(pts, closed, kPointTolerance);
      interp.Perform();
      if (!interp.IsDone()) return {};
      return BRepBuilderAPI_MakeEdge(interp.Curve()).Edge();
    }
    case kSegmentParabola: {
      gp_Pnt focus = PointOf(f, s, 0), vertex = PointOf(f, s, 1), a = PointOf(f, s, 2), b = PointOf(f, s, 3);
      double focal = vertex.Distance(focus);
      if (focal < kPointTolerance) return {};
      // The parabola's axis runs from the vertex through the focus (gp_Parab's x direction).
      gp_Dir axis(gp_Vec(vertex, focus));
      gp_Parab par(gp_Ax2(vertex, f.normal, axis), focal);
      BRepBuilderAPI_MakeEdge me(par, a, b);
      return me.IsDone() ? me.Edge() : TopoDS_Edge();
    }
    default:
      return {};
  }
}

struct ProfileEdge {
  long segment;
  TopoDS_Edge edge;
};

std::vector<ProfileEdge> ProfileEdges(const SketchData& sketch, const Frame& f, long skipSegment) {
  std::vector<ProfileEdge> out;
  for (const SketchSegmentData& s : sketch.segments) {
    if (s.construction || s.kind == kSegmentText || s.id == skipSegment) continue;
    TopoDS_Edge e = SegmentEdge(f, s);
    if (e.IsNull()) throw StepFailure{kRebuildProfile};
    out.push_back({s.id, e});
  }
  return out;
}

double FaceArea(const TopoDS_Face& face) {
  GProp_GProps g;
  BRepGProp::SurfaceProperties(face, g);
  return std::abs(g.Mass());
}

// A point in the middle of an edge.
gp_Pnt EdgeMid(const TopoDS_Edge& e) {
  BRepAdaptor_Curve c(e);
  return c.Value((c.FirstParameter() + c.LastParameter()) / 2);
}

// The closed profiles of a sketch as planar faces facing along the sketch normal: loops inside
// an even number of others are outer boundaries, the loops directly inside them their holes.
TopoDS_Shape ProfileFaces(const SketchData& sketch, long skipSegment = -1) {
  Frame f = FrameOf(sketch);
  std::vector<ProfileEdge> edges = ProfileEdges(sketch, f, skipSegment);
  if (edges.empty()) throw StepFailure{kRebuildProfile};
  Handle(TopTools_HSequenceOfShape) in = new TopTools_HSequenceOfShape, wires;
  for (auto& e : edges) in->Append(e.edge);
  ShapeAnalysis_FreeBounds::ConnectEdgesToWires(in, kPointTolerance * 10, Standard_False, wires);
  gp_Pln plane(gp_Ax3(f.origin, f.normal, f.x));
  struct Loop {
    TopoDS_Wire wire;
    TopoDS_Face face;  // the loop alone, facing along the normal
    double area;
    int depth = 0;
    int parent = -1;
  };
  std::vector<Loop> loops;
  for (int i = 1; i <= wires->Length(); ++i) {
    TopoDS_Wire w = TopoDS::Wire(wires->Value(i));
    if (!BRep_Tool::IsClosed(w)) throw StepFailure{kRebuildProfile};
    BRepBuilderAPI_MakeFace mf(plane, w, Standard_True);
    if (!mf.IsDone()) throw StepFailure{kRebuildProfile};
    ShapeFix_Face fix(mf.Face());
    fix.FixOrientation();
    fix.Perform();
    TopoDS_Face face = fix.Face();
    double area = FaceArea(face);
    if (area < 1e-14) throw StepFailure{kRebuildProfile};
    loops.push_back({w, face, area});
  }
  std::sort(loops.begin(), loops.end(), [](const Loop& a, const Loop& b) { return a.area > b.area; });
  for (size_t i = 0; i < loops.size(); ++i) {
    gp_Pnt probe = EdgeMid(TopoDS::Edge(TopExp_Explorer(loops[i].wire, TopAbs_EDGE).Current()));
    for (size_t j = 0; j < i; ++j) {
      BRepClass_FaceClassifier cls(loops[j].face, probe, kPointTolerance);
      if (cls.State() == TopAbs_IN) {
        ++loops[i].depth;
        if (loops[i].parent < 0 || loops[size_t(loops[i].parent)].area > loops[j].area) loops[i].parent = int(j);
      }
    }
  }
  BRep_Builder builder;
  TopoDS_Compound all;
  builder.MakeCompound(all);
  int count = 0;
  TopoDS_Shape single;
  for (size_t i = 0; i < loops.size(); ++i) {
    if (loops[i].depth % 2) continue;
    BRepBuilderAPI_MakeFace mf(loops[i].face);
    for (size_t j = 0; j < loops.size(); ++j)
      if (loops[j].parent == int(i) && loops[j].depth == loops[i].depth + 1) mf.Add(loops[j].wire);
    ShapeFix_Face fix(mf.Face());
    fix.FixOrientation();
    fix.Perform();
    TopoDS_Face face = fix.Face();
    BRepAdaptor_Surface surf(face);
    gp_Dir n = surf.Plane().Axis().Direction();
    if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
    if (n.Dot(f.normal) < 0) face.Reverse();
    builder.Add(all, face);
    single = face;
    ++count;
  }
  if (count == 0) throw StepFailure{kRebuildProfile};
  return count == 1 ? single : TopoDS_Shape(all);
}

// Which segment each edge of the profile came from, by position.
long SegmentOfEdge(const TopoDS_Edge& e, const std::vector<ProfileEdge>& segments) {
  gp_Pnt mid = EdgeMid(e);
  for (const ProfileEdge& s : segments) {
    double a, b;
    Handle(Geom_Curve) c = BRep_Tool::Curve(s.edge, a, b);
    if (c.IsNull()) continue;
    GeomAPI_ProjectPointOnCurve proj(mid, c, a, b);
    if (proj.NbPoints() > 0 && proj.LowerDistance() < 1e-6) return s.segment;
  }
  return -1;
}

void AddTags(TagMap& into, const TopoDS_Shape& shape, std::uint64_t tag) {
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next())
    if (!into.IsBound(ex.Current())) into.Bind(ex.Current(), tag);
}

// The new shape of an operation and the tags of its faces: a face that is one of the old faces
// keeps its tag; a face an old face became (trimmed, split, moved) takes that face's tag; faces
// in `made` take the tags given there; the rest the feature's kTagOther.
void Advance(State& st, const TopoDS_Shape& result, BRepBuilderAPI_MakeShape& op,
             const std::vector<const TagMap*>& olds, const TagMap& made, long featureId) {
  TagMap inResult;
  for (TopExp_Explorer ex(result, TopAbs_FACE); ex.More(); ex.Next()) inResult.Bind(ex.Current(), 0);
  TagMap next;
  for (const TagMap* old : olds)
    for (TagMap::Iterator it(*old); it.More(); it.Next()) {
      if (inResult.IsBound(it.Key())) {
        if (!next.IsBound(it.Key())) next.Bind(it.Key(), it.Value());
        continue;
      }
      TopTools_ListOfShape modified;
      try {
        modified = op.Modified(it.Key());
      } catch (...) {
      }
      for (TopTools_ListIteratorOfListOfShape m(modified); m.More(); m.Next())
        if (!next.IsBound(m.Value())) next.Bind(m.Value(), it.Value());
    }
  for (TagMap::Iterator it(made); it.More(); it.Next()) {
    if (inResult.IsBound(it.Key()) && !next.IsBound(it.Key())) next.Bind(it.Key(), it.Value());
    TopTools_ListOfShape modified;
    try {
      modified = op.Modified(it.Key());
    } catch (...) {
    }
    for (TopTools_ListIteratorOfListOfShape m(modified); m.More(); m.Next())
      if (!next.IsBound(m.Value())) next.Bind(m.Value(), it.Value());
  }
  TagMap tags;
  for (TopExp_Explorer ex(result, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Shape& face = ex.Current();
    if (tags.IsBound(face)) continue;
    tags.Bind(face, next.IsBound(face) ? next.Find(face) : FeatureFaceTag(featureId, kTagOther));
  }
  st.shape = result;
  st.tags = std::move(tags);
}

bool HasSolid(const TopoDS_Shape& s) {
  return !s.IsNull() && TopExp_Explorer(s, TopAbs_SOLID).More();
}

double Volume(const TopoDS_Shape& s) {
  GProp_GProps g;
  BRepGProp::VolumeProperties(s, g);
  return g.Mass();
}

bool SolidsInverted(const TopoDS_Shape& s) {
  for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next())
    if (BOPTools_AlgoTools::IsInvertedSolid(TopoDS::Solid(ex.Current()))) return true;
  return false;
}

bool NoneInverted(const State& st, const std::vector<const TopoDS_Shape*>& tools) {
  for (const TopoDS_Shape* tool : tools)
    if (SolidsInverted(*tool)) return false;
  return (!st.outward.IsNull() && st.outward.IsEqual(st.shape)) || !SolidsInverted(st.shape);
}

// Adds (fuse) or removes (cut) a tool whose faces carry `toolTags`.
void Combine(State& st, const TopoDS_Shape& tool, const TagMap& toolTags, bool cut, long featureId) {
  st.tools[featureId].push_back({tool, cut});
  if (st.shape.IsNull()) {
    if (cut) throw StepFailure{kRebuildNoBody};
    TagMap none;
    st.shape = tool;
    st.tags.Clear();
    for (TopExp_Explorer ex(tool, TopAbs_FACE); ex.More(); ex.Next())
      st.tags.Bind(ex.Current(), toolTags.IsBound(ex.Current()) ? toolTags.Find(ex.Current()) : FeatureFaceTag(featureId, kTagOther));
    return;
  }
  // A solid kept beside the body is not looked at: no Boolean follows here.
  const bool noneInverted = (cut || st.merge) && NoneInverted(st, {&tool});
  if (cut) {
    BRepAlgoAPI_Cut op;
    BuildWithTool(op, st.shape, tool, noneInverted);
    if (!op.IsDone() || op.HasErrors()) throw StepFailure{kRebuildFailed};
    TopoDS_Shape result = op.Shape();
    if (!HasSolid(result)) throw StepFailure{kRebuildFailed};
    TagMap before = st.tags;
    Advance(st, result, op, {&before}, toolTags, featureId);
  } else if (!st.merge) {
    BRep_Builder builder;
    TopoDS_Compound both;
    builder.MakeCompound(both);
    for (const TopoDS_Shape* part : {static_cast<const TopoDS_Shape*>(&st.shape), &tool})
      for (TopExp_Explorer ex(*part, TopAbs_SOLID); ex.More(); ex.Next()) builder.Add(both, ex.Current());
    TagMap tags = st.tags;
    for (TopExp_Explorer ex(tool, TopAbs_FACE); ex.More(); ex.Next())
      if (!tags.IsBound(ex.Current()))
        tags.Bind(ex.Current(), toolTags.IsBound(ex.Current()) ? toolTags.Find(ex.Current()) : FeatureFaceTag(featureId, kTagOther));
    st.shape = both;
    st.tags = std::move(tags);
  } else {
    BRepAlgoAPI_Fuse op;
    BuildWithTool(op, st.shape, tool, noneInverted);
    if (!op.IsDone() || op.HasErrors()) throw StepFailure{kRebuildFailed};
    TagMap before = st.tags;
    Advance(st, op.Shape(), op, {&before, &toolTags}, {}, featureId);
  }
  if (noneInverted) st.outward = st.shape;
}

double Diagonal(const TopoDS_Shape& s) {
  if (s.IsNull()) return 0.0;
  Bnd_Box box;
  BRepBndLib::Add(s, box, false);
  if (box.IsVoid()) return 0.0;
  return std::sqrt(box.SquareExtent());
}

bool IsCutType(const std::string& t) {
  return t == "Cut" || t == "CutThin" || t == "RevCut" || t == "RevCutThin" || t == "SweepCut" || t == "BlendCut";
}

// The loop of a planar face of one loop moved out by `by` (in when negative; sharp corners).
// A loop of one full circle is moved by its radius: OCCT's planar offset finds no bisectors
// for it and fails inside its own code.
TopoDS_Wire OffsetLoop(const TopoDS_Face& face, double by) {
  TopoDS_Wire outer = BRepTools::OuterWire(face);
  std::vector<TopoDS_Edge> edges;
  for (TopExp_Explorer ex(outer, TopAbs_EDGE); ex.More(); ex.Next()) edges.push_back(TopoDS::Edge(ex.Current()));
  if (edges.size() == 1) {
    BRepAdaptor_Curve curve(edges[0]);
    if (curve.GetType() == GeomAbs_Circle) {
      gp_Circ circle = curve.Circle();
      const double radius = circle.Radius() + by;
      if (!(radius > 1e-9)) throw StepFailure{kRebuildFailed};
      circle.SetRadius(radius);
      return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
    }
  }
  BRepOffsetAPI_MakeOffset offset(face, GeomAbs_Intersection);
  offset.Perform(by);
  if (!offset.IsDone()) throw StepFailure{kRebuildFailed};
  std::vector<TopoDS_Wire> wires;
  for (TopExp_Explorer ex(offset.Shape(), TopAbs_WIRE); ex.More(); ex.Next()) wires.push_back(TopoDS::Wire(ex.Current()));
  if (wires.size() != 1) throw StepFailure{kRebuildFailed};
  return wires[0];
}

// The planar face of a closed profile (one loop) grown out by `out` and shrunk in by `in`
// (sharp corners), as one face.
TopoDS_Face OffsetFace(const TopoDS_Face& face, double by) {
  if (std::abs(by) < 1e-15) return face;
  BRepBuilderAPI_MakeFace mf(BRepAdaptor_Surface(face).Plane(), OffsetLoop(face, by), Standard_True);
  if (!mf.IsDone()) throw StepFailure{kRebuildFailed};
  ShapeFix_Face fix(mf.Face());
  fix.FixOrientation();
  fix.Perform();
  return fix.Face();
}

// The wall of a thin extrusion: the band between the profile's loop moved out and in. Thin
// types: 0 the wall outside the loop ("Thickness"), 1 inside it, 2 centred on it, 3 both
// ("Thickness" outside, "Thickness2" inside). Closed profiles of one loop, without caps.
TopoDS_Shape ThinWall(const TopoDS_Shape& profile, const RebuildStep& step) {
  if (profile.ShapeType() != TopAbs_FACE || step.Number("CapEnds") != 0) throw StepFailure{kRebuildUnsupported};
  const TopoDS_Face& face = TopoDS::Face(profile);
  int wires = 0;
  for (TopExp_Explorer ex(face, TopAbs_WIRE); ex.More(); ex.Next()) ++wires;
  if (wires != 1) throw StepFailure{kRebuildUnsupported};
  const double t = step.Number("Thickness"), t2 = step.Number("Thickness2");
  double out = 0, in = 0;
  switch (long(step.Number("ThinType"))) {
    case 0: out = t; break;
    case 1: in = t; break;
    case 2: out = in = t / 2; break;
    case 3: out = t; in = t2; break;
    default: throw StepFailure{kRebuildUnsupported};
  }
  if (!(out + in > 0)) throw StepFailure{kRebuildFailed};
  BRepAlgoAPI_Cut band(OffsetFace(face, out), OffsetFace(face, -in));
  if (!band.IsDone() || band.HasErrors()) throw StepFailure{kRebuildFailed};
  std::vector<TopoDS_Face> faces;
  for (TopExp_Explorer ex(band.Shape(), TopAbs_FACE); ex.More(); ex.Next()) faces.push_back(TopoDS::Face(ex.Current()));
  if (faces.size() != 1) throw StepFailure{kRebuildFailed};
  return faces[0];
}

// An open chain of lines and arcs in the sketch plane offset by `by` to its left (about the
// sketch normal, walking the chain from its first end; right for a negative `by`): the edges
// of the offset chain, lines meeting at their mitres, other joints bridged by a line.
std::vector<TopoDS_Edge> OffsetChain(const TopoDS_Wire& chain, const Frame& f, double by) {
  struct Piece {
    bool line = true;
    gp_Pnt start, end;
    gp_Circ circle;
    bool forward = true;  // along the circle's own sense
  };
  std::vector<Piece> pieces;
  for (BRepTools_WireExplorer ex(chain); ex.More(); ex.Next()) {
    const TopoDS_Edge& e = ex.Current();
    BRepAdaptor_Curve c(e);
    const bool reversed = e.Orientation() == TopAbs_REVERSED;
    const double t0 = reversed ? c.LastParameter() : c.FirstParameter(), t1 = reversed ? c.FirstParameter() : c.LastParameter();
    Piece pc;
    const gp_Pnt p = c.Value(t0), q = c.Value(t1);
    if (c.GetType() == GeomAbs_Line) {
      const gp_Vec side = gp_Vec(f.normal).Crossed(gp_Vec(p, q).Normalized()) * by;
      pc.start = p.Translated(side);
      pc.end = q.Translated(side);
    } else if (c.GetType() == GeomAbs_Circle) {
      gp_Circ circ = c.Circle();
      gp_Pnt mid;
      gp_Vec tangent;
      c.D1(t0, mid, tangent);
      if (reversed) tangent.Reverse();
      // Left of the walk is towards the centre when the walk turns left.
      const gp_Vec left = gp_Vec(f.normal).Crossed(tangent.Normalized());
      const bool inward = left.Dot(gp_Vec(p, circ.Location())) > 0;
      const double radius = circ.Radius() + (inward ? -by : by);
      if (!(radius > kPointTolerance)) throw StepFailure{kRebuildFailed};
      auto moved = [&](const gp_Pnt& x) { return circ.Location().Translated(gp_Vec(circ.Location(), x).Normalized() * radius); };
      pc.line = false;
      pc.start = moved(p);
      pc.end = moved(q);
      circ.SetRadius(radius);
      pc.circle = circ;
      pc.forward = !reversed;
    } else {
      throw StepFailure{kRebuildUnsupported};
    }
    pieces.push_back(pc);
  }
  if (pieces.empty()) throw StepFailure{kRebuildProfile};
  auto uv = [&](const gp_Pnt& x) { return gp_XY(gp_Vec(f.origin, x).Dot(gp_Vec(f.x)), gp_Vec(f.origin, x).Dot(gp_Vec(f.y))); };
  std::vector<TopoDS_Edge> out;
  for (size_t k = 0; k + 1 < pieces.size(); ++k) {
    Piece &a = pieces[k], &b = pieces[k + 1];
    if (a.end.Distance(b.start) < kPointTolerance) continue;
    if (a.line && b.line) {
      const gp_XY p = uv(a.start), r = uv(a.end) - p, q = uv(b.start), t = uv(b.end) - q;
      const double cross = r ^ t;
      if (std::abs(cross) > 1e-12 * r.Modulus() * t.Modulus()) {
        const double along = ((q - p) ^ t) / cross;
        const gp_Pnt x = a.start.Translated(gp_Vec(a.start, a.end) * along);
        a.end = x;
        b.start = x;
        continue;
      }
    }
    out.push_back(BRepBuilderAPI_MakeEdge(a.end, b.start).Edge());
  }
  for (const Piece& pc : pieces) {
    if (pc.start.Distance(pc.end) < kPointTolerance) throw StepFailure{kRebuildFailed};
    if (pc.line) {
      out.push_back(BRepBuilderAPI_MakeEdge(pc.start, pc.end).Edge());
    } else {
      BRepBuilderAPI_MakeEdge me(pc.circle, pc.forward ? pc.start : pc.end, pc.forward ? pc.end : pc.start);
      if (!me.IsDone()) throw StepFailure{kRebuildFailed};
      out.push_back(me.Edge());
    }
  }
  return out;
}

// The wall of a thin feature over an open chain of lines and arcs: the band between the chain
// moved to one side and to the other, closed across its ends. Thin types: 0 "Thickness" to the
// left of the chain (walking it from its first end about the sketch normal), 1 to its right,
// 2 centred, 3 "Thickness" to the left and "Thickness2" to the right.
TopoDS_Face OpenThinWall(const SketchData& sketch, long skipSegment, const RebuildStep& step) {
  Frame f = FrameOf(sketch);
  std::vector<ProfileEdge> edges = ProfileEdges(sketch, f, skipSegment);
  if (edges.empty()) throw StepFailure{kRebuildProfile};
  Handle(TopTools_HSequenceOfShape) in = new TopTools_HSequenceOfShape, wires;
  for (auto& e : edges) in->Append(e.edge);
  ShapeAnalysis_FreeBounds::ConnectEdgesToWires(in, kPointTolerance * 10, Standard_False, wires);
  if (wires->Length() != 1) throw StepFailure{kRebuildProfile};
  const TopoDS_Wire chain = TopoDS::Wire(wires->Value(1));
  const double t = step.Number("Thickness"), t2 = step.Number("Thickness2");
  double one = 0, other = 0;
  switch (long(step.Number("ThinType"))) {
    case 0: one = t; break;
    case 1: other = t; break;
    case 2: one = other = t / 2; break;
    case 3: one = t; other = t2; break;
    default: throw StepFailure{kRebuildUnsupported};
  }
  if (!(one >= 0 && other >= 0 && one + other > 0)) throw StepFailure{kRebuildFailed};
  const gp_Pln plane(gp_Ax3(f.origin, f.normal, f.x));
  // The two sides (the chain itself for a side of 0) and the lines across the ends, as one loop.
  auto side = [&](double by) {
    if (by > 0 || by < 0) return OffsetChain(chain, f, by);
    std::vector<TopoDS_Edge> edges;
    for (TopExp_Explorer ex(chain, TopAbs_EDGE); ex.More(); ex.Next()) edges.push_back(TopoDS::Edge(ex.Current()));
    return edges;
  };
  const std::vector<TopoDS_Edge> left = side(one), right = side(-other);
  auto ends = [](const std::vector<TopoDS_Edge>& edges) {
    Handle(TopTools_HSequenceOfShape) in = new TopTools_HSequenceOfShape, wires;
    for (const auto& e : edges) in->Append(e);
    ShapeAnalysis_FreeBounds::ConnectEdgesToWires(in, kPointTolerance * 10, Standard_False, wires);
    if (wires->Length() != 1) throw StepFailure{kRebuildFailed};
    TopoDS_Vertex v0, v1;
    TopExp::Vertices(TopoDS::Wire(wires->Value(1)), v0, v1);
    if (v0.IsNull() || v1.IsNull()) throw StepFailure{kRebuildFailed};
    return std::pair{BRep_Tool::Pnt(v0), BRep_Tool::Pnt(v1)};
  };
  auto [pa0, pa1] = ends(left);
  auto [pb0, pb1] = ends(right);
  if (pa0.Distance(pb0) + pa1.Distance(pb1) > pa0.Distance(pb1) + pa1.Distance(pb0)) std::swap(pb0, pb1);
  Handle(TopTools_HSequenceOfShape) loop = new TopTools_HSequenceOfShape, joined;
  for (const auto* list : {&left, &right})
    for (const TopoDS_Edge& e : *list) loop->Append(e);
  for (auto [p, q] : {std::pair{pa0, pb0}, std::pair{pa1, pb1}})
    if (p.Distance(q) > kPointTolerance) loop->Append(BRepBuilderAPI_MakeEdge(p, q).Edge());
  ShapeAnalysis_FreeBounds::ConnectEdgesToWires(loop, kPointTolerance * 10, Standard_False, joined);
  if (joined->Length() != 1) throw StepFailure{kRebuildFailed};
  BRepBuilderAPI_MakeFace mf(plane, TopoDS::Wire(joined->Value(1)), Standard_True);
  if (!mf.IsDone()) throw StepFailure{kRebuildFailed};
  ShapeFix_Face fix(mf.Face());
  fix.FixOrientation();
  fix.Perform();
  TopoDS_Face face = fix.Face();
  if (FaceArea(face) < 1e-14) throw StepFailure{kRebuildFailed};
  gp_Dir n = BRepAdaptor_Surface(face).Plane().Axis().Direction();
  if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
  if (n.Dot(f.normal) < 0) face.Reverse();
  return face;
}

// The profile of a thin feature: the wall about its closed loop, or about its open chain.
TopoDS_Shape ThinProfile(const SketchData& sketch, long skipSegment, const RebuildStep& step) {
  TopoDS_Shape closed;
  try {
    closed = ProfileFaces(sketch, skipSegment);
  } catch (const StepFailure& failure) {
    if (failure.code != kRebuildProfile) throw;
  }
  return closed.IsNull() ? TopoDS_Shape(OpenThinWall(sketch, skipSegment, step)) : ThinWall(closed, step);
}

// Tags of a swept tool: caps and the sides made by each profile edge.
void SweepTags(TagMap& tags, BRepPrimAPI_MakeSweep& op, const TopoDS_Shape& profile,
               const std::vector<ProfileEdge>& segments, long featureId) {
  for (TopExp_Explorer ex(profile, TopAbs_EDGE); ex.More(); ex.Next()) {
    long seg = SegmentOfEdge(TopoDS::Edge(ex.Current()), segments);
    std::uint64_t tag = FeatureFaceTag(featureId, seg >= 0 ? kTagSegment + std::uint32_t(seg) : kTagOther);
    for (TopTools_ListIteratorOfListOfShape g(op.Generated(ex.Current())); g.More(); g.Next())
      AddTags(tags, g.Value(), tag);
  }
  AddTags(tags, op.FirstShape(), FeatureFaceTag(featureId, kTagStartCap));
  AddTags(tags, op.LastShape(), FeatureFaceTag(featureId, kTagEndCap));
}

const SketchData& FirstSketch(const RebuildStep& step) {
  if (step.sketches.empty() || !step.sketches[0]) throw StepFailure{kRebuildProfile};
  return *step.sketches[0];
}

// "Through next": of the prism run through everything, the stretch from the profile to the
// next face of the body: for a cut the material it meets first (the pieces of the body inside
// the prism that touch the profile), for a boss the space up to the body (the piece outside
// the body that touches the profile, which must end at the body).
void ThroughNext(State& st, const RebuildStep& step, const TopoDS_Shape& prism, const TagMap& prismTags, const TopoDS_Shape& profile) {
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  const bool cut = IsCutType(step.type);
  std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
  if (cut) op = std::make_unique<BRepAlgoAPI_Common>(st.shape, prism);
  else op = std::make_unique<BRepAlgoAPI_Cut>(prism, st.shape);
  if (!op->IsDone() || op->HasErrors()) throw StepFailure{kRebuildFailed};
  auto touches = [](const TopoDS_Shape& a, const TopoDS_Shape& b) {
    BRepExtrema_DistShapeShape d(a, b);
    return d.IsDone() && d.Value() < 1e-6;
  };
  BRep_Builder builder;
  TopoDS_Compound kept;
  builder.MakeCompound(kept);
  int count = 0;
  for (TopExp_Explorer ex(op->Shape(), TopAbs_SOLID); ex.More(); ex.Next())
    if (touches(ex.Current(), profile)) {
      builder.Add(kept, ex.Current());
      ++count;
    }
  if (count == 0) throw StepFailure{kRebuildFailed};
  // A boss that meets nothing runs to the end of the prism: there is no next face.
  if (!cut) {
    TopoDS_Shape far;
    for (TagMap::Iterator it(prismTags); it.More(); it.Next())
      if (it.Value() == FeatureFaceTag(step.id, kTagEndCap)) far = it.Key();
    if (!far.IsNull() && touches(kept, far)) throw StepFailure{kRebuildFailed};
  }
  // The pieces' faces keep the tags of the prism faces they came from.
  TagMap tags;
  for (TagMap::Iterator it(prismTags); it.More(); it.Next()) {
    for (TopTools_ListIteratorOfListOfShape m(op->Modified(it.Key())); m.More(); m.Next()) AddTags(tags, m.Value(), it.Value());
    AddTags(tags, it.Key(), it.Value());
  }
  Combine(st, kept, tags, cut, step.id);
}

TopoDS_Face ResolveFace(const State& st, const EntityReference& ref);

// Up to a face that is not planar (or offset from it): the prism split by the face's whole
// surface (its periodic directions whole, the others widened by the prism's size), moved by
// "Depth" towards the sketch for 5 (past the face with "OffsetFlagA"); the pieces that touch
// the profile are kept.
void UpToCurvedSurface(State& st, const RebuildStep& step, const TopoDS_Face& end, const TopoDS_Shape& prism, const TagMap& prismTags,
                       const TopoDS_Shape& profile) {
  TopLoc_Location where;
  Handle(Geom_Surface) surface = BRep_Tool::Surface(end, where);
  if (surface.IsNull()) throw StepFailure{kRebuildFailed};
  surface = Handle(Geom_Surface)::DownCast(surface->Transformed(where.Transformation()));
  GProp_GProps g;
  BRepGProp::SurfaceProperties(profile, g);
  const gp_Pnt inside = g.CentreOfMass();
  if (long(step.Number("EndCondition")) == 5) {
    // The offset's sign: the surface's normal at the point nearest the profile points to it or away.
    GeomAPI_ProjectPointOnSurf near(inside, surface);
    if (near.NbPoints() == 0) throw StepFailure{kRebuildFailed};
    double u = 0, v = 0;
    near.LowerDistanceParameters(u, v);
    gp_Pnt at;
    gp_Vec du, dv;
    surface->D1(u, v, at, du, dv);
    const gp_Vec normal = du.Crossed(dv);
    if (normal.Magnitude() < 1e-12) throw StepFailure{kRebuildFailed};
    const double sign = normal.Dot(gp_Vec(at, inside)) > 0 ? 1 : -1;
    const double offset = step.Number("Depth") * (step.Number("OffsetFlagA") != 0 ? -1 : 1) * sign;
    surface = new Geom_OffsetSurface(surface, offset);
  }
  double u0, u1, v0, v1;
  BRepTools::UVBounds(end, u0, u1, v0, v1);
  const double grow = 2 * Diagonal(prism) + 1.0;
  double su0, su1, sv0, sv1;
  surface->Bounds(su0, su1, sv0, sv1);
  if (surface->IsUPeriodic()) {
    u0 = su0;
    u1 = su0 + surface->UPeriod();
  } else {
    u0 = std::max(su0, u0 - grow);
    u1 = std::min(su1, u1 + grow);
  }
  if (surface->IsVPeriodic()) {
    v0 = sv0;
    v1 = sv0 + surface->VPeriod();
  } else {
    v0 = std::max(sv0, v0 - grow);
    v1 = std::min(sv1, v1 + grow);
  }
  BRepBuilderAPI_MakeFace wide(surface, u0, u1, v0, v1, 1e-7);
  if (!wide.IsDone()) throw StepFailure{kRebuildFailed};
  BRepAlgoAPI_Splitter split;
  TopTools_ListOfShape arguments, tools;
  arguments.Append(prism);
  tools.Append(wide.Face());
  split.SetArguments(arguments);
  split.SetTools(tools);
  split.Build();
  if (!split.IsDone() || split.HasErrors()) throw StepFailure{kRebuildFailed};
  BRep_Builder builder;
  TopoDS_Compound kept;
  builder.MakeCompound(kept);
  int count = 0, pieces = 0;
  for (TopExp_Explorer ex(split.Shape(), TopAbs_SOLID); ex.More(); ex.Next()) {
    ++pieces;
    BRepExtrema_DistShapeShape d(ex.Current(), profile);
    if (d.IsDone() && d.Value() < 1e-6) {
      builder.Add(kept, ex.Current());
      ++count;
    }
  }
  // The surface must cross the prism: the piece at the profile ends there.
  if (count == 0 || pieces < 2) throw StepFailure{kRebuildFailed};
  TagMap tags;
  for (TagMap::Iterator it(prismTags); it.More(); it.Next()) {
    for (TopTools_ListIteratorOfListOfShape m(split.Modified(it.Key())); m.More(); m.Next()) AddTags(tags, m.Value(), it.Value());
    AddTags(tags, it.Key(), it.Value());
  }
  for (TopExp_Explorer ex(kept, TopAbs_FACE); ex.More(); ex.Next())
    if (!tags.IsBound(ex.Current())) tags.Bind(ex.Current(), FeatureFaceTag(step.id, kTagEndCap));
  Combine(st, kept, tags, IsCutType(step.type), step.id);
}

// "Up to surface" (4) and "offset from surface" (5): the prism run through everything, cut at
// the planar face the first reference names (for 5 moved by "Depth" back towards the sketch,
// past the face with "OffsetFlagA").
void UpToSurface(State& st, const RebuildStep& step, const TopoDS_Shape& prism, const TagMap& prismTags, const TopoDS_Shape& profile) {
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  if (step.references.empty() || step.references[0].kind != 2) throw StepFailure{kRebuildReferenceMissing};
  TopoDS_Face end = ResolveFace(st, step.references[0]);
  BRepAdaptor_Surface surface(end);
  if (surface.GetType() != GeomAbs_Plane) {
    UpToCurvedSurface(st, step, end, prism, prismTags, profile);
    return;
  }
  gp_Pln plane = surface.Plane();
  GProp_GProps g;
  BRepGProp::SurfaceProperties(profile, g);
  const gp_Pnt inside = g.CentreOfMass();
  // The plane's normal towards the sketch side.
  gp_Dir towards = plane.Axis().Direction();
  if (gp_Vec(plane.Location(), inside).Dot(gp_Vec(towards)) < 0) towards.Reverse();
  if (long(step.Number("EndCondition")) == 5) {
    double offset = step.Number("Depth") * (step.Number("OffsetFlagA") != 0 ? -1 : 1);
    plane.Translate(gp_Vec(towards) * offset);
  }
  if (plane.Distance(inside) < 1e-9 || gp_Vec(plane.Location(), inside).Dot(gp_Vec(towards)) <= 0) throw StepFailure{kRebuildFailed};
  BRepPrimAPI_MakeHalfSpace half(BRepBuilderAPI_MakeFace(plane).Face(), inside);
  BRepAlgoAPI_Common op(prism, half.Solid());
  if (!op.IsDone() || op.HasErrors() || !HasSolid(op.Shape())) throw StepFailure{kRebuildFailed};
  TagMap tags;
  for (TagMap::Iterator it(prismTags); it.More(); it.Next()) {
    for (TopTools_ListIteratorOfListOfShape m(op.Modified(it.Key())); m.More(); m.Next()) AddTags(tags, m.Value(), it.Value());
    AddTags(tags, it.Key(), it.Value());
  }
  // The face at the surface is the extrusion's end cap.
  for (TopExp_Explorer ex(op.Shape(), TopAbs_FACE); ex.More(); ex.Next())
    if (!tags.IsBound(ex.Current())) tags.Bind(ex.Current(), FeatureFaceTag(step.id, kTagEndCap));
  Combine(st, op.Shape(), tags, IsCutType(step.type), step.id);
}

// A blind extrusion with drafted sides: the profile (one face without holes) narrows by
// depth x tan(angle) on every side over the depth ("DraftOutward": widens), its sides ruled
// between the profile and its offset.
void DraftedExtrude(State& st, const RebuildStep& step, const Frame& f, const TopoDS_Shape& profile,
                    const std::vector<ProfileEdge>& segments) {
  if (profile.ShapeType() != TopAbs_FACE) throw StepFailure{kRebuildUnsupported};
  const TopoDS_Face& face = TopoDS::Face(profile);
  TopoDS_Wire outer = BRepTools::OuterWire(face);
  int wires = 0;
  for (TopExp_Explorer ex(face, TopAbs_WIRE); ex.More(); ex.Next()) ++wires;
  if (wires != 1 || outer.IsNull()) throw StepFailure{kRebuildUnsupported};
  const double depth = step.Number("Depth");
  const double angle = step.Number("DraftAngle");
  if (!(depth > 0) || !(std::abs(angle) < M_PI / 2)) throw StepFailure{kRebuildFailed};
  gp_Vec dir(f.normal);
  if (step.Number("ReverseDirection") != 0) dir.Reverse();
  const double grow = depth * std::tan(angle) * (step.Number("DraftOutward") != 0 ? 1 : -1);
  gp_Trsf lift;
  lift.SetTranslation(dir * depth);
  TopoDS_Wire top = TopoDS::Wire(BRepBuilderAPI_Transform(OffsetLoop(face, grow), lift, true).Shape());
  BRepOffsetAPI_ThruSections loft(Standard_True, Standard_True);
  loft.AddWire(outer);
  loft.AddWire(top);
  loft.Build();
  if (!loft.IsDone() || !HasSolid(loft.Shape())) throw StepFailure{kRebuildFailed};
  TagMap tags;
  for (TopExp_Explorer ex(outer, TopAbs_EDGE); ex.More(); ex.Next()) {
    long seg = SegmentOfEdge(TopoDS::Edge(ex.Current()), segments);
    TopoDS_Shape side;
    try {
      side = loft.GeneratedFace(ex.Current());
    } catch (...) {
    }
    if (!side.IsNull()) AddTags(tags, side, FeatureFaceTag(step.id, seg >= 0 ? kTagSegment + std::uint32_t(seg) : kTagOther));
  }
  AddTags(tags, loft.FirstShape(), FeatureFaceTag(step.id, kTagStartCap));
  AddTags(tags, loft.LastShape(), FeatureFaceTag(step.id, kTagEndCap));
  Combine(st, loft.Shape(), tags, IsCutType(step.type), step.id);
}

// A thin extrusion with caps ("CapEnds"): the wall about the profile's one closed loop, closed
// at both ends by caps "CapThickness" thick; blind, in one direction from the sketch plane.
void CappedThin(State& st, const RebuildStep& step, const Frame& f, const SketchData& sketch) {
  TopoDS_Shape closed = ProfileFaces(sketch);
  if (closed.ShapeType() != TopAbs_FACE || long(step.Number("EndCondition")) != 0 || step.Number("BothDirections") != 0 ||
      long(step.Number("StartCondition")) != 0)
    throw StepFailure{kRebuildUnsupported};
  const TopoDS_Face& face = TopoDS::Face(closed);
  int wires = 0;
  for (TopExp_Explorer ex(face, TopAbs_WIRE); ex.More(); ex.Next()) ++wires;
  if (wires != 1) throw StepFailure{kRebuildUnsupported};
  const double t = step.Number("Thickness"), t2 = step.Number("Thickness2"), cap = step.Number("CapThickness");
  const double depth = step.Number("Depth");
  double out = 0, in = 0;
  switch (long(step.Number("ThinType"))) {
    case 0: out = t; break;
    case 1: in = t; break;
    case 2: out = in = t / 2; break;
    case 3: out = t; in = t2; break;
    default: throw StepFailure{kRebuildUnsupported};
  }
  if (!(out + in > 0) || !(cap > 0) || !(depth > 2 * cap)) throw StepFailure{kRebuildFailed};
  gp_Vec dir(f.normal);
  if (step.Number("ReverseDirection") != 0) dir.Reverse();
  BRepPrimAPI_MakePrism outer(OffsetFace(face, out), dir * depth);
  outer.Build();
  gp_Trsf lift;
  lift.SetTranslation(dir * cap);
  BRepPrimAPI_MakePrism hollow(BRepBuilderAPI_Transform(OffsetFace(face, -in), lift, true).Shape(), dir * (depth - 2 * cap));
  hollow.Build();
  if (!outer.IsDone() || !hollow.IsDone()) throw StepFailure{kRebuildFailed};
  BRepAlgoAPI_Cut shell(outer.Shape(), hollow.Shape());
  if (!shell.IsDone() || shell.HasErrors() || !HasSolid(shell.Shape())) throw StepFailure{kRebuildFailed};
  TagMap tags;
  auto keep = [&](const TopoDS_Shape& from, std::uint64_t tag) {
    for (TopTools_ListIteratorOfListOfShape m(shell.Modified(from)); m.More(); m.Next()) AddTags(tags, m.Value(), tag);
    AddTags(tags, from, tag);
  };
  keep(outer.FirstShape(), FeatureFaceTag(step.id, kTagStartCap));
  keep(outer.LastShape(), FeatureFaceTag(step.id, kTagEndCap));
  Combine(st, shell.Shape(), tags, IsCutType(step.type), step.id);
}

// The part of a slab the extrusion's prism leaves: what a cut of the profile's outside
// ("SideFlag") removes. The slab is the prism of a square far around the profile.
TopoDS_Shape OutsideOf(const TopoDS_Shape& prism, const TopoDS_Shape& start, const gp_Vec& along, TagMap& tags, double size) {
  GProp_GProps g;
  BRepGProp::SurfaceProperties(start, g);
  const gp_Pnt c = g.CentreOfMass();
  TopExp_Explorer first(start, TopAbs_FACE);
  if (!first.More()) throw StepFailure{kRebuildProfile};
  const gp_Pln plane = BRepAdaptor_Surface(TopoDS::Face(first.Current())).Plane();
  const gp_Dir x = plane.Position().XDirection(), y = plane.Position().YDirection();
  BRepBuilderAPI_MakePolygon square(c.Translated(gp_Vec(x) * -size + gp_Vec(y) * -size), c.Translated(gp_Vec(x) * size + gp_Vec(y) * -size),
                                    c.Translated(gp_Vec(x) * size + gp_Vec(y) * size), c.Translated(gp_Vec(x) * -size + gp_Vec(y) * size), Standard_True);
  BRepPrimAPI_MakePrism slab(BRepBuilderAPI_MakeFace(square.Wire(), Standard_True).Face(), along);
  slab.Build();
  if (!slab.IsDone()) throw StepFailure{kRebuildFailed};
  BRepAlgoAPI_Cut rest(slab.Shape(), prism);
  if (!rest.IsDone() || rest.HasErrors() || !HasSolid(rest.Shape())) throw StepFailure{kRebuildFailed};
  // The prism's sides become the walls of what is left; they keep the prism's tags.
  TagMap kept;
  for (TagMap::Iterator it(tags); it.More(); it.Next()) {
    for (TopTools_ListIteratorOfListOfShape m(rest.Modified(it.Key())); m.More(); m.Next()) AddTags(kept, m.Value(), it.Value());
    AddTags(kept, it.Key(), it.Value());
  }
  tags = kept;
  return rest.Shape();
}

// Extrusions: blind (0), through all (1), through next (2), up to a vertex (3: to the plane
// through the vertex reference square to the direction), up to a surface (4) or offset from it
// (5), mid plane (6) and up to the body (7: a boss up to the body, a cut through it), in
// either direction, optionally in two directions.
void Extrude(State& st, const RebuildStep& step) {
  const SketchData& sketch = FirstSketch(step);
  Frame f = FrameOf(sketch);
  const bool thin = step.type == "BossThin" || step.type == "CutThin";
  if (thin && step.Number("CapEnds") != 0) {
    CappedThin(st, step, f, sketch);
    return;
  }
  TopoDS_Shape profile = thin ? ThinProfile(sketch, -1, step) : ProfileFaces(sketch);
  std::vector<ProfileEdge> segments = ProfileEdges(sketch, f, -1);
  const bool cut = IsCutType(step.type);
  // Drafts only on a blind extrusion in one direction from the sketch plane along its normal;
  // the outside of the profile only by cuts.
  const bool draft1 = step.Number("Draft") != 0 && std::abs(step.Number("DraftAngle")) > 1e-12;
  const bool draft2 = step.Number("Draft2") != 0 && std::abs(step.Number("DraftAngle2")) > 1e-12;
  const bool outside = step.Number("SideFlag") != 0;
  const long startCondition = long(step.Number("StartCondition"));
  const bool directed = step.Number("DirectionReferences") != 0;
  if (draft2 || (outside && !cut) || startCondition < 0 || startCondition > 3) throw StepFailure{kRebuildUnsupported};
  if (draft1) {
    if (long(step.Number("EndCondition")) != 0 || step.Number("BothDirections") != 0 || startCondition != 0 || outside ||
        directed)
      throw StepFailure{kRebuildUnsupported};
    DraftedExtrude(st, step, f, profile, segments);
    return;
  }
  // Where the extrusion starts and which way it runs.
  gp_Vec dir, lift;
  ExtrusionPlacement(st, step, f, dir, lift);
  const double through = 2 * Diagonal(st.shape) + 2 * Diagonal(profile) + 1.0;
  // Vertex references in order: the first ends direction 1, the next direction 2.
  size_t vertexRefs = 0;
  auto length = [&](long condition, double depth, const gp_Vec& towards) {
    switch (condition) {
      case 0: return depth;
      case 1: return through;
      case 2: return through;  // then trimmed to the first stretch (below)
      case 3: {
        size_t seen = 0;
        for (const EntityReference& ref : step.references)
          if (ref.kind == 3 && seen++ == vertexRefs) {
            ++vertexRefs;
            const gp_Pnt v = BRep_Tool::Pnt(ResolveVertex(st, ref));
            const double reach = gp_Vec(f.origin.Translated(lift), v).Dot(towards);
            if (!(reach > kPointTolerance)) throw StepFailure{kRebuildFailed};
            return reach;
          }
        throw StepFailure{kRebuildReferenceMissing};
      }
      case 4: return through;  // then trimmed at the surface (below)
      case 5: return through;
      case 6: return depth;
      case 7: return through;  // a boss trimmed like through next (below)
      default: throw StepFailure{kRebuildUnsupported};
    }
  };
  long end1 = long(step.Number("EndCondition"));
  double forward = length(end1, step.Number("Depth"), dir);
  double backward = 0.0;
  if (end1 == 6) {
    forward /= 2;
    backward = forward;
  } else if (step.Number("BothDirections") != 0) {
    const long end2 = long(step.Number("EndCondition2"));
    if (end2 == 2 || end2 == 4 || end2 == 5 || end2 == 7) throw StepFailure{kRebuildUnsupported};
    backward = length(end2, step.Number("Depth2"), -dir);
  }
  const bool trimmed = end1 == 2 || end1 == 4 || end1 == 5 || (end1 == 7 && !cut);
  if (trimmed && (backward > 0 || startCondition != 0 || outside)) throw StepFailure{kRebuildUnsupported};
  if (!(forward > 0) && !(backward > 0)) throw StepFailure{kRebuildFailed};
  TopoDS_Shape start = profile;
  if (backward > 0 || lift.Magnitude() > 0) {
    gp_Trsf move;
    move.SetTranslation(lift - dir * backward);
    start = BRepBuilderAPI_Transform(profile, move, true).Shape();
  }
  BRepPrimAPI_MakePrism prism(start, dir * (forward + backward));
  prism.Build();
  if (!prism.IsDone()) throw StepFailure{kRebuildFailed};
  // Segments are matched by position, so those of a moved profile are moved along.
  std::vector<ProfileEdge> moved = segments;
  if (backward > 0 || lift.Magnitude() > 0) {
    gp_Trsf move;
    move.SetTranslation(lift - dir * backward);
    for (auto& s : moved) s.edge = TopoDS::Edge(BRepBuilderAPI_Transform(s.edge, move, true).Shape());
  }
  TagMap tags;
  SweepTags(tags, prism, start, moved, step.id);
  if (end1 == 2 || (end1 == 7 && !cut)) {
    ThroughNext(st, step, prism.Shape(), tags, start);
    return;
  }
  if (end1 == 4 || end1 == 5) {
    UpToSurface(st, step, prism.Shape(), tags, start);
    return;
  }
  if (outside) {
    TopoDS_Shape rest = OutsideOf(prism.Shape(), start, dir * (forward + backward), tags, through);
    Combine(st, rest, tags, true, step.id);
    return;
  }
  Combine(st, prism.Shape(), tags, cut, step.id);
}

long SegmentIdOf(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  if (digits.empty() || digits.size() > 9) return -1;
  return std::stol(digits);
}

// Revolutions about a line of the sketch: the segment named by "Axis" (its id, "Line3" or
// "3"), else the first construction line.
void Revolve(State& st, const RebuildStep& step) {
  const SketchData& sketch = FirstSketch(step);
  Frame f = FrameOf(sketch);
  // A reference axis the step was given (point and direction), else the sketch's line.
  gp_Ax1 axis;
  long axisSegment = -1;
  const std::vector<double>* reference = nullptr;
  for (const auto& [name, values] : step.geometry)
    if (name == "Axis") reference = &values;
  if (reference) {
    const std::vector<double>& g = *reference;
    if (g.size() != 6) throw StepFailure{kRebuildReferenceMissing};
    gp_Vec d(g[3], g[4], g[5]);
    if (d.Magnitude() < 1e-12) throw StepFailure{kRebuildReferenceMissing};
    axis = gp_Ax1(gp_Pnt(g[0], g[1], g[2]), gp_Dir(d));
  } else {
    const long axisId = AxisSegmentId(sketch, step.Text("Axis"));
    const SketchSegmentData* axisSeg = nullptr;
    for (const auto& s : sketch.segments)
      if (s.id == axisId) axisSeg = &s;
    if (!axisSeg) throw StepFailure{kRebuildProfile};
    gp_Pnt a = PointOf(f, *axisSeg, 0), b = PointOf(f, *axisSeg, 1);
    if (a.Distance(b) < kPointTolerance) throw StepFailure{kRebuildProfile};
    axis = gp_Ax1(a, gp_Dir(gp_Vec(a, b)));
    axisSegment = axisSeg->id;
  }
  if (step.Number("ReverseDirection") != 0) axis.Reverse();
  const bool thin = step.type == "RevolutionThin" || step.type == "RevCutThin";
  TopoDS_Shape profile = thin ? ThinProfile(sketch, axisSegment, step) : ProfileFaces(sketch, axisSegment);
  std::vector<ProfileEdge> segments = ProfileEdges(sketch, f, axisSegment);
  double angle = step.Number("Angle"), back = 0.0;
  long type = long(step.Number("RevolveType"));
  if (type == 1) {
    back = angle / 2;
    angle /= 2;
  } else if (type == 2) {
    back = step.Number("Angle2");
  } else if (type != 0) {
    throw StepFailure{kRebuildUnsupported};
  }
  double total = std::min(angle + back, 2 * M_PI);
  if (!(total > 0)) throw StepFailure{kRebuildFailed};
  TopoDS_Shape start = profile;
  std::vector<ProfileEdge> moved = segments;
  if (back > 0 && total < 2 * M_PI) {
    gp_Trsf turn;
    turn.SetRotation(axis, -back);
    start = BRepBuilderAPI_Transform(profile, turn, true).Shape();
    for (auto& s : moved) s.edge = TopoDS::Edge(BRepBuilderAPI_Transform(s.edge, turn, true).Shape());
  }
  BRepPrimAPI_MakeRevol revol(start, axis, total);
  revol.Build();
  if (!revol.IsDone()) throw StepFailure{kRebuildFailed};
  TagMap tags;
  SweepTags(tags, revol, start, moved, step.id);
  if (total >= 2 * M_PI) {
    // A whole turn: OCCT's history names no face for an edge square to the axis; the face it
    // swept is the one of the result through the edge's middle.
    for (TopExp_Explorer ex(start, TopAbs_EDGE); ex.More(); ex.Next()) {
      if (!revol.Generated(ex.Current()).IsEmpty()) continue;
      const long seg = SegmentOfEdge(TopoDS::Edge(ex.Current()), moved);
      if (seg < 0) continue;
      const TopoDS_Vertex mid = BRepBuilderAPI_MakeVertex(EdgeMid(TopoDS::Edge(ex.Current())));
      for (TopExp_Explorer f(revol.Shape(), TopAbs_FACE); f.More(); f.Next()) {
        if (tags.IsBound(f.Current())) continue;
        BRepExtrema_DistShapeShape d(mid, f.Current());
        if (d.IsDone() && d.Value() < kPointTolerance) AddTags(tags, f.Current(), FeatureFaceTag(step.id, kTagSegment + std::uint32_t(seg)));
      }
    }
  }
  Combine(st, revol.Shape(), tags, IsCutType(step.type), step.id);
}

// The sections of a loft and the path of a sweep: the sketch's segments joined into one wire.
TopoDS_Wire SketchWire(const SketchData& sketch) {
  Frame f = FrameOf(sketch);
  std::vector<ProfileEdge> edges = ProfileEdges(sketch, f, -1);
  if (edges.empty()) throw StepFailure{kRebuildProfile};
  Handle(TopTools_HSequenceOfShape) in = new TopTools_HSequenceOfShape, wires;
  for (auto& e : edges) in->Append(e.edge);
  ShapeAnalysis_FreeBounds::ConnectEdgesToWires(in, kPointTolerance * 10, Standard_False, wires);
  if (wires->Length() != 1) throw StepFailure{kRebuildProfile};
  return TopoDS::Wire(wires->Value(1));
}

void Sweep(State& st, const RebuildStep& step) {
  if (step.sketches.size() < 2 || !step.sketches[1]) throw StepFailure{kRebuildProfile};
  const SketchData& sketch = FirstSketch(step);
  Frame f = FrameOf(sketch);
  // Thin sweeps carry the wall about the profile along the path.
  const bool thin = step.Number("Thin") != 0;
  TopoDS_Shape profile = thin ? ThinProfile(sketch, -1, step) : ProfileFaces(sketch);
  std::vector<ProfileEdge> segments = ProfileEdges(sketch, f, -1);
  TopoDS_Wire path = SketchWire(*step.sketches[1]);
  if (IsShapedSweep(step)) {
    TagMap tags;
    auto sideTag = [&](const TopoDS_Edge& e) {
      long seg = SegmentOfEdge(e, segments);
      return FeatureFaceTag(step.id, seg >= 0 ? kTagSegment + std::uint32_t(seg) : kTagOther);
    };
    TopoDS_Shape tool = ShapedSweep(step, profile, path, sideTag, tags);
    Combine(st, tool, tags, IsCutType(step.type), step.id);
    return;
  }
  BRepOffsetAPI_MakePipe pipe(path, profile);
  pipe.Build();
  if (!pipe.IsDone() || !HasSolid(pipe.Shape())) throw StepFailure{kRebuildFailed};
  TagMap tags;
  SweepTags(tags, pipe, profile, segments, step.id);
  Combine(st, pipe.Shape(), tags, IsCutType(step.type), step.id);
}

// Lofts through the sections in order. A closed loft ("Closed", three sections or more) runs
// from the last section back to the first: a ring without caps. Two sections cannot close; the
// option is kept and the loft made open.
void Loft(State& st, const RebuildStep& step) {
  if (step.sketches.size() < 2) throw StepFailure{kRebuildProfile};
  if (step.Number("Thin") != 0) {
    ThinLoft(st, step);
    return;
  }
  if (GuidedLoft(st, step)) return;
  if (IsSpineLoft(step)) {
    Combine(st, SpineLoft(step), TagMap(), IsCutType(step.type), step.id);
    return;
  }
  const bool closed = step.Number("Closed") != 0 && step.sketches.size() >= 3;
  BRepOffsetAPI_ThruSections loft(Standard_True, Standard_False);
  // Sections of different shapes are matched by OCCT's own vertex pairing.
  loft.CheckCompatibility(Standard_False);
  std::vector<TopoDS_Wire> wires;
  for (const SketchData* s : step.sketches) {
    if (!s) throw StepFailure{kRebuildProfile};
    TopoDS_Wire w = SketchWire(*s);
    if (!BRep_Tool::IsClosed(w)) throw StepFailure{kRebuildProfile};
    wires.push_back(w);
    loft.AddWire(w);
  }
  if (closed) {
    // Straight-sided sections close evenly; others through OCCT's loft back to the first
    // section, whose curves are not periodic and lean towards that section.
    TopoDS_Shape ring = ClosedPolygonLoft(wires);
    if (!ring.IsNull()) {
      Combine(st, ring, TagMap(), IsCutType(step.type), step.id);
      return;
    }
    loft.AddWire(wires.front());
  }
  loft.Build();
  if (!loft.IsDone() || !HasSolid(loft.Shape())) throw StepFailure{kRebuildFailed};
  TagMap tags;
  if (!closed) {
    AddTags(tags, loft.FirstShape(), FeatureFaceTag(step.id, kTagStartCap));
    AddTags(tags, loft.LastShape(), FeatureFaceTag(step.id, kTagEndCap));
  }
  Combine(st, loft.Shape(), tags, IsCutType(step.type), step.id);
}

bool PointLess(const gp_Pnt& a, const gp_Pnt& b) {
  const double t = 1e-9;
  if (std::abs(a.X() - b.X()) > t) return a.X() < b.X();
  if (std::abs(a.Y() - b.Y()) > t) return a.Y() < b.Y();
  if (std::abs(a.Z() - b.Z()) > t) return a.Z() < b.Z();
  return false;
}

gp_Pnt FaceMid(const TopoDS_Face& face) {
  Bnd_Box box;
  BRepBndLib::Add(face, box, false);
  if (box.IsVoid()) return gp_Pnt();
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  return gp_Pnt((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
}

template <class TagOf>
std::vector<TopoDS_Edge> EdgesBetween(const TopoDS_Shape& shape, std::uint64_t a, std::uint64_t b, TagOf&& tagOf) {
  TopTools_IndexedDataMapOfShapeListOfShape map;
  TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, map);
  std::vector<TopoDS_Edge> out;
  for (int i = 1; i <= map.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(map.FindKey(i));
    if (BRep_Tool::Degenerated(e)) continue;
    int na = 0, nb = 0;
    for (TopTools_ListIteratorOfListOfShape it(map(i)); it.More(); it.Next()) {
      std::uint64_t t = tagOf(it.Value());
      na += t == a;
      nb += t == b;
    }
    if (a == b ? na >= 2 : (na >= 1 && nb >= 1)) out.push_back(e);
  }
  std::sort(out.begin(), out.end(), [](const TopoDS_Edge& x, const TopoDS_Edge& y) { return PointLess(EdgeMid(x), EdgeMid(y)); });
  return out;
}

template <class TagOf>
std::vector<TopoDS_Face> FacesOf(const TopoDS_Shape& shape, std::uint64_t tag, TagOf&& tagOf) {
  std::vector<TopoDS_Face> out;
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  for (int i = 1; i <= faces.Extent(); ++i)
    if (tagOf(faces(i)) == tag) out.push_back(TopoDS::Face(faces(i)));
  std::sort(out.begin(), out.end(), [](const TopoDS_Face& x, const TopoDS_Face& y) { return PointLess(FaceMid(x), FaceMid(y)); });
  return out;
}

std::uint64_t TagIn(const State& st, const TopoDS_Shape& face) {
  return st.tags.IsBound(face) ? st.tags.Find(face) : 0;
}

TopoDS_Edge ResolveEdge(const State& st, const EntityReference& ref) {
  if (ref.kind != 1 || ref.faces.empty() || ref.faces.size() > 2 || ref.index < 0) throw StepFailure{kRebuildReferenceMissing};
  std::uint64_t a = ref.faces[0], b = ref.faces.size() > 1 ? ref.faces[1] : ref.faces[0];
  auto edges = EdgesBetween(st.shape, a, b, [&](const TopoDS_Shape& f) { return TagIn(st, f); });
  if (size_t(ref.index) >= edges.size()) throw StepFailure{kRebuildReferenceMissing};
  return edges[size_t(ref.index)];
}

TopoDS_Face ResolveFace(const State& st, const EntityReference& ref) {
  if (ref.kind != 2 || ref.faces.size() != 1 || ref.index < 0) throw StepFailure{kRebuildReferenceMissing};
  auto faces = FacesOf(st.shape, ref.faces[0], [&](const TopoDS_Shape& f) { return TagIn(st, f); });
  if (size_t(ref.index) >= faces.size()) throw StepFailure{kRebuildReferenceMissing};
  return faces[size_t(ref.index)];
}

// The vertices where faces of exactly the given tags meet (each tag at least once), in the order
// of their positions.
std::vector<TopoDS_Vertex> VerticesAmong(const State& st, const std::vector<std::uint64_t>& faces) {
  TopTools_IndexedDataMapOfShapeListOfShape map;
  TopExp::MapShapesAndUniqueAncestors(st.shape, TopAbs_VERTEX, TopAbs_FACE, map);
  const std::set<std::uint64_t> wanted(faces.begin(), faces.end());
  std::vector<TopoDS_Vertex> out;
  for (int i = 1; i <= map.Extent(); ++i) {
    std::set<std::uint64_t> around;
    for (TopTools_ListIteratorOfListOfShape it(map(i)); it.More(); it.Next()) around.insert(TagIn(st, it.Value()));
    if (around == wanted) out.push_back(TopoDS::Vertex(map.FindKey(i)));
  }
  std::sort(out.begin(), out.end(), [](const TopoDS_Vertex& x, const TopoDS_Vertex& y) { return PointLess(BRep_Tool::Pnt(x), BRep_Tool::Pnt(y)); });
  return out;
}

TopoDS_Vertex ResolveVertex(const State& st, const EntityReference& ref) {
  if (ref.kind != 3 || ref.faces.empty() || ref.index < 0) throw StepFailure{kRebuildReferenceMissing};
  auto vertices = VerticesAmong(st, ref.faces);
  if (size_t(ref.index) >= vertices.size()) throw StepFailure{kRebuildReferenceMissing};
  return vertices[size_t(ref.index)];
}

// A vertex chamfer: the corner where three edges meet cut off by the plane through the points
// at the three distances along them (the edges in the order of their midpoints).
void VertexChamfer(State& st, const RebuildStep& step, const TopoDS_Vertex& vertex, const double (&distances)[3]) {
  TopTools_IndexedDataMapOfShapeListOfShape map;
  TopExp::MapShapesAndUniqueAncestors(st.shape, TopAbs_VERTEX, TopAbs_EDGE, map);
  const int at = map.FindIndex(vertex);
  if (at == 0) throw StepFailure{kRebuildReferenceMissing};
  std::vector<TopoDS_Edge> edges;
  for (TopTools_ListIteratorOfListOfShape it(map(at)); it.More(); it.Next())
    if (!BRep_Tool::Degenerated(TopoDS::Edge(it.Value()))) edges.push_back(TopoDS::Edge(it.Value()));
  if (edges.size() != 3) throw StepFailure{kRebuildUnsupported};
  std::sort(edges.begin(), edges.end(), [](const TopoDS_Edge& x, const TopoDS_Edge& y) { return PointLess(EdgeMid(x), EdgeMid(y)); });
  const gp_Pnt v = BRep_Tool::Pnt(vertex);
  gp_Pnt corner[3];
  double reach = 0;
  for (int k = 0; k < 3; ++k) {
    const double d = distances[k];
    if (!(d > 0)) throw StepFailure{kRebuildFailed};
    BRepAdaptor_Curve c(edges[size_t(k)]);
    const bool fromStart = c.Value(c.FirstParameter()).Distance(v) < c.Value(c.LastParameter()).Distance(v);
    const double length = GCPnts_AbscissaPoint::Length(c);
    if (!(d < length)) throw StepFailure{kRebuildFailed};
    GCPnts_AbscissaPoint walk(c, fromStart ? d : -d, fromStart ? c.FirstParameter() : c.LastParameter());
    if (!walk.IsDone()) throw StepFailure{kRebuildFailed};
    corner[k] = c.Value(walk.Parameter());
    reach = std::max(reach, corner[k].Distance(v));
  }
  gp_Vec n = gp_Vec(corner[0], corner[1]).Crossed(gp_Vec(corner[0], corner[2]));
  if (n.Magnitude() < 1e-14) throw StepFailure{kRebuildFailed};
  const gp_Pln plane(corner[0], gp_Dir(n));
  if (plane.Distance(v) < kPointTolerance) throw StepFailure{kRebuildFailed};
  // The side of the plane the vertex is on, within the distance of the farthest corner point:
  // near a corner of three faces that is the tetrahedron cut off.
  TopoDS_Face cap = BRepBuilderAPI_MakeFace(plane).Face();
  BRepPrimAPI_MakeHalfSpace half(cap, v);
  BRepPrimAPI_MakeSphere ball(v, reach * (1 + 1e-6) + kPointTolerance);
  BRepAlgoAPI_Common tool(half.Solid(), ball.Shape());
  if (!tool.IsDone() || tool.HasErrors() || !HasSolid(tool.Shape())) throw StepFailure{kRebuildFailed};
  TagMap tags;
  for (TopExp_Explorer ex(tool.Shape(), TopAbs_FACE); ex.More(); ex.Next())
    if (BRepAdaptor_Surface(TopoDS::Face(ex.Current())).GetType() == GeomAbs_Plane)
      AddTags(tags, ex.Current(), FeatureFaceTag(step.id, kTagReference));
  Combine(st, tool.Shape(), tags, true, step.id);
}

// The face of the first tag an edge reference names that lies at the edge.
TopoDS_Face FaceAtEdge(const State& st, const TopoDS_Edge& edge, std::uint64_t tag) {
  TopTools_IndexedDataMapOfShapeListOfShape map;
  TopExp::MapShapesAndUniqueAncestors(st.shape, TopAbs_EDGE, TopAbs_FACE, map);
  int i = map.FindIndex(edge);
  if (i == 0) throw StepFailure{kRebuildReferenceMissing};
  for (TopTools_ListIteratorOfListOfShape it(map(i)); it.More(); it.Next())
    if (TagIn(st, it.Value()) == tag) return TopoDS::Face(it.Value());
  throw StepFailure{kRebuildReferenceMissing};
}

void Blend(State& st, const RebuildStep& step) {
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  if (step.references.empty()) throw StepFailure{kRebuildReferenceMissing};
  if (step.type == "Chamfer") {
    // Vertex chamfers: three distances (type 3, all the first with "EqualDistance") or one (19).
    const long kind = long(step.Number("ChamferType", 1));
    if (kind == 3 || kind == 19) {
      if (step.references.size() != 1) throw StepFailure{kRebuildReferenceMissing};
      const TopoDS_Vertex vertex = ResolveVertex(st, step.references[0]);
      const double d = step.Number("VertexDistance");
      const bool one = kind == 19 || step.Number("EqualDistance") != 0;
      const double distances[3] = {d, one ? d : step.Number("VertexDistance2"), one ? d : step.Number("VertexDistance3")};
      VertexChamfer(st, step, vertex, distances);
      return;
    }
  }
  if (step.type == "Fillet" && step.Number("FilletType") == 3) {
    FullRound(st, step);
    return;
  }
  std::vector<TopoDS_Edge> edges;
  const bool faceFillet = step.type == "Fillet" && step.Number("FilletType") == 2;
  if (faceFillet) edges = FaceFilletEdges(st, step);
  else
    for (const auto& ref : step.references) edges.push_back(ResolveEdge(st, ref));
  auto finish = [&](BRepBuilderAPI_MakeShape& shape) {
    shape.Build();
    if (!shape.IsDone() || !HasSolid(shape.Shape())) throw StepFailure{kRebuildFailed};
    TagMap made;
    for (size_t k = 0; k < edges.size(); ++k)
      for (TopTools_ListIteratorOfListOfShape g(shape.Generated(edges[k])); g.More(); g.Next())
        AddTags(made, g.Value(), FeatureFaceTag(step.id, kTagReference + std::uint32_t(k)));
    TagMap before = st.tags;
    Advance(st, shape.Shape(), shape, {&before}, made, step.id);
  };
  if (step.type == "Chamfer") {
    // 1 angle and distance, 2 two distances, 18 one distance.
    BRepFilletAPI_MakeChamfer mc(st.shape);
    long kind = long(step.Number("ChamferType", 1));
    double d = step.Number("Distance");
    double d2 = step.Number("EqualDistance") != 0 || !(step.Number("Distance2") > 0) ? d : step.Number("Distance2");
    // An edge whose entry in "FlippedEdges" is not 0 measures its first distance on its other
    // face.
    const std::vector<double> flips = NumberList(step.Text("FlippedEdges"));
    for (size_t k = 0; k < edges.size(); ++k) {
      const auto& named = step.references[k].faces;
      const bool flipped = k < flips.size() && flips[k] != 0 && named.size() > 1;
      TopoDS_Face face = FaceAtEdge(st, edges[k], flipped ? named[1] : named[0]);
      if (kind == 1) mc.AddDA(d, step.Number("Angle"), edges[k], face);
      else if (kind == 2) mc.Add(d, d2, edges[k], face);
      else if (kind == 18) mc.Add(d, d, edges[k], face);
      else throw StepFailure{kRebuildUnsupported};
    }
    finish(mc);
  } else {
    // Constant-radius fillets, each edge with its own radius when "MultipleRadius" is set.
    // A face fillet rounds the edges its two face sets share with its one radius. A variable
    // fillet (type 1) runs along each edge from one radius at its start to another at its end.
    const long filletType = step.type == "Fillet" ? long(step.Number("FilletType")) : 0;
    if (step.type == "Fillet" && !faceFillet && filletType != 0 && filletType != 1) throw StepFailure{kRebuildUnsupported};
    std::vector<double> radii(edges.size(), step.Number("Radius"));
    if (step.type == "Fillet" && filletType == 0 && !faceFillet && step.Number("MultipleRadius") != 0) {
      std::vector<double> own = NumberList(step.Text("ItemRadii"));
      for (size_t k = 0; k < own.size() && k < radii.size(); ++k) radii[k] = own[k];
    }
    std::vector<double> ends;
    if (filletType == 1 || step.type == "VarFillet") ends = VariableFilletRadii(step, edges.size());
    BRepFilletAPI_MakeFillet mf(st.shape);
    for (size_t k = 0; k < edges.size(); ++k) {
      if (!ends.empty()) mf.Add(ends[2 * k], ends[2 * k + 1], edges[k]);
      else if (radii[k] > 0) mf.Add(radii[k], edges[k]);
      else throw StepFailure{kRebuildFailed};
    }
    finish(mf);
  }
}

// Shells: the referenced faces are removed and the walls made of the thickness, inward unless
// "Outward".
// Domes on planar faces bounded by one circle: a spherical cap of "Height" over the face, or
// with "Elliptical" half an ellipsoid (the circle's radius across, the height along the
// normal); "ReverseDirection" sinks it into the body. An edge among the references gives the
// direction, which must be the normal's. Its surface is tagged as the face a
// fillet makes on its k-th edge, k the face's place among the face references.
void Dome(State& st, const RebuildStep& step) {
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  if (step.references.empty()) throw StepFailure{kRebuildReferenceMissing};
  const double h = step.Number("Height");
  const bool dent = step.Number("ReverseDirection") != 0;
  std::vector<TopoDS_Face> faces;
  // An edge reference is the direction the dome rises along; it must run along the faces'
  // normals (a slanted dome is not made here).
  std::vector<TopoDS_Edge> direction;
  for (const auto& ref : step.references)
    if (ref.kind == 1) direction.push_back(ResolveEdge(st, ref));
    else faces.push_back(ResolveFace(st, ref));
  if (faces.empty() || direction.size() > 1) throw StepFailure{kRebuildReferenceMissing};
  for (size_t k = 0; k < faces.size(); ++k) {
    BRepAdaptor_Surface surface(faces[k]);
    if (surface.GetType() != GeomAbs_Plane) throw StepFailure{kRebuildUnsupported};
    if (!direction.empty()) {
      BRepAdaptor_Curve along(direction[0]);
      if (along.GetType() != GeomAbs_Line || !along.Line().Direction().IsParallel(surface.Plane().Axis().Direction(), 1e-9))
        throw StepFailure{kRebuildUnsupported};
    }
    std::vector<TopoDS_Edge> rim;
    for (TopExp_Explorer ex(BRepTools::OuterWire(faces[k]), TopAbs_EDGE); ex.More(); ex.Next()) rim.push_back(TopoDS::Edge(ex.Current()));
    int wires = 0;
    for (TopExp_Explorer ex(faces[k], TopAbs_WIRE); ex.More(); ex.Next()) ++wires;
    if (rim.size() != 1 || wires != 1 || BRepAdaptor_Curve(rim[0]).GetType() != GeomAbs_Circle) throw StepFailure{kRebuildUnsupported};
    gp_Circ circle = BRepAdaptor_Curve(rim[0]).Circle();
    const double r = circle.Radius();
    if (!(h > 0) || !(r > 0)) throw StepFailure{kRebuildFailed};
    gp_Dir n = surface.Plane().Axis().Direction();
    if (faces[k].Orientation() == TopAbs_REVERSED) n.Reverse();
    if (dent) n.Reverse();
    const gp_Pnt c = circle.Location();
    const gp_Dir across = circle.Position().XDirection();
    // The half section (radius across, height up) turned about the normal through the centre.
    const bool elliptical = step.Number("Elliptical") != 0;
    const double sphere = elliptical ? r : (r * r + h * h) / (2 * h);
    const double top = elliptical ? r : h;
    gp_Pnt rimPoint = c.Translated(gp_Vec(across) * r), apex = c.Translated(gp_Vec(n) * top);
    gp_Pnt centre = c.Translated(gp_Vec(n) * (top - sphere));
    gp_Circ arc(gp_Ax2(centre, gp_Dir(gp_Vec(across).Crossed(gp_Vec(n))), across), sphere);
    BRepBuilderAPI_MakeEdge curved(arc, rimPoint, apex);
    if (!curved.IsDone()) throw StepFailure{kRebuildFailed};
    BRepBuilderAPI_MakeWire wire(BRepBuilderAPI_MakeEdge(c, rimPoint).Edge(), curved.Edge(), BRepBuilderAPI_MakeEdge(apex, c).Edge());
    TopoDS_Face section = BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face();
    BRepPrimAPI_MakeRevol revol(section, gp_Ax1(c, n), 2 * M_PI);
    revol.Build();
    if (!revol.IsDone()) throw StepFailure{kRebuildFailed};
    // The wire holds its own copies of the edges: the arc is its circular one.
    TagMap tags;
    for (TopExp_Explorer ex(section, TopAbs_EDGE); ex.More(); ex.Next())
      if (BRepAdaptor_Curve(TopoDS::Edge(ex.Current())).GetType() == GeomAbs_Circle)
        for (TopTools_ListIteratorOfListOfShape g(revol.Generated(ex.Current())); g.More(); g.Next())
          AddTags(tags, g.Value(), FeatureFaceTag(step.id, kTagReference + std::uint32_t(k)));
    TopoDS_Shape tool = revol.Shape();
    if (elliptical) {
      // Squeezed along the normal from the hemisphere's radius to the height.
      gp_GTrsf squeeze;
      squeeze.SetAffinity(gp_Ax2(c, n), h / r);
      BRepBuilderAPI_GTransform g(tool, squeeze, true);
      if (!g.IsDone()) throw StepFailure{kRebuildFailed};
      TagMap moved;
      for (TagMap::Iterator it(tags); it.More(); it.Next())
        for (TopTools_ListIteratorOfListOfShape m(g.Modified(it.Key())); m.More(); m.Next()) AddTags(moved, m.Value(), it.Value());
      tool = g.Shape();
      tags = moved;
    }
    Combine(st, tool, tags, dent, step.id);
  }
}

// Scales of the body: about its centroid (type 0), the origin (1) or the coordinate system
// (2) whose origin and axes the texts "CoordinateSystemOrigin", "CoordinateSystemXAxis" and
// "CoordinateSystemYAxis" give, by "Factor" in every direction ("Uniform") or by "Factor",
// "FactorY" and "FactorZ" along the axes. Every face keeps its tag.
void Scale(State& st, const RebuildStep& step) {
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  const long type = long(step.Number("ScaleType"));
  const bool uniform = step.Number("Uniform", 1) != 0;
  const double k[3] = {step.Number("Factor", 1), uniform ? step.Number("Factor", 1) : step.Number("FactorY", 1),
                       uniform ? step.Number("Factor", 1) : step.Number("FactorZ", 1)};
  for (double v : k)
    if (!(v > 0) || !std::isfinite(v)) throw StepFailure{kRebuildFailed};
  gp_Pnt centre(0, 0, 0);
  gp_Dir axes[3] = {gp::DX(), gp::DY(), gp::DZ()};
  if (type == 0) {
    GProp_GProps g;
    BRepGProp::VolumeProperties(st.shape, g);
    centre = g.CentreOfMass();
  } else if (type == 2) {
    std::vector<double> o = NumberList(step.Text("CoordinateSystemOrigin")), x = NumberList(step.Text("CoordinateSystemXAxis")),
                        y = NumberList(step.Text("CoordinateSystemYAxis"));
    if (o.size() != 3 || x.size() != 3 || y.size() != 3) throw StepFailure{kRebuildReferenceMissing};
    gp_Vec vx(x[0], x[1], x[2]), vy(y[0], y[1], y[2]);
    if (vx.Magnitude() < 1e-12 || vy.Magnitude() < 1e-12 || vx.IsParallel(vy, 1e-9)) throw StepFailure{kRebuildFailed};
    gp_Ax3 frame(gp_Pnt(o[0], o[1], o[2]), gp_Dir(vx.Crossed(vy)), gp_Dir(vx));
    centre = frame.Location();
    axes[0] = frame.XDirection();
    axes[1] = frame.YDirection();
    axes[2] = frame.Direction();
  } else if (type != 1) {
    throw StepFailure{kRebuildUnsupported};
  }
  TagMap before = st.tags;
  if (uniform) {
    gp_Trsf t;
    t.SetScale(centre, k[0]);
    BRepBuilderAPI_Transform op(st.shape, t, true);
    if (!op.IsDone()) throw StepFailure{kRebuildFailed};
    Advance(st, op.Shape(), op, {&before}, {}, step.id);
    return;
  }
  // A = sum of k_i a_i a_i^T along the axes; p' = A (p - c) + c.
  gp_Mat a(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    const gp_XYZ d = axes[i].XYZ();
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) a.SetValue(r, c, a.Value(r, c) + k[i] * d.Coord(r) * d.Coord(c));
  }
  gp_GTrsf g;
  g.SetVectorialPart(a);
  gp_XYZ moved = centre.XYZ();
  moved.Multiply(a);
  g.SetTranslationPart(centre.XYZ() - moved);
  BRepBuilderAPI_GTransform op(st.shape, g, true);
  if (!op.IsDone()) throw StepFailure{kRebuildFailed};
  Advance(st, op.Shape(), op, {&before}, {}, step.id);
}

// A thick solid whose offset may differ per face (the faces with a thickness of their own).
class MultiThickSolid : public BRepOffsetAPI_MakeThickSolid {
 public:
  void Make(const TopoDS_Shape& shape, const TopTools_ListOfShape& open, double offset,
            const std::vector<std::pair<TopoDS_Face, double>>& own) {
    NotDone();
    myLastUsedAlgo = OffsetAlgo_JOIN;
    myOffsetShape.Initialize(shape, offset, 1e-6, BRepOffset_Skin, Standard_False, Standard_False, GeomAbs_Arc);
    for (TopTools_ListIteratorOfListOfShape it(open); it.More(); it.Next()) myOffsetShape.AddFace(TopoDS::Face(it.Value()));
    for (const auto& [face, off] : own) myOffsetShape.SetOffsetOnFace(face, off);
    myOffsetShape.MakeThickSolid();
    if (!myOffsetShape.IsDone()) return;
    myShape = myOffsetShape.Shape();
    Done();
  }
};

// Shells: the references are the faces removed, then (the last as many as "FaceThicknesses"
// holds values) the faces whose wall has a thickness of its own.
void Shell(State& st, const RebuildStep& step) {
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  const std::vector<double> own = NumberList(step.Text("FaceThicknesses"));
  if (own.size() > step.references.size()) throw StepFailure{kRebuildReferenceMissing};
  const double sign = step.Number("Outward") != 0 ? 1.0 : -1.0;
  const size_t removed = step.references.size() - own.size();
  TopTools_ListOfShape open;
  std::vector<std::pair<TopoDS_Face, double>> thicker;
  for (size_t i = 0; i < step.references.size(); ++i) {
    TopoDS_Face face = ResolveFace(st, step.references[i]);
    if (i < removed) {
      open.Append(face);
    } else {
      const double t = own[i - removed];
      if (!(t > 0)) throw StepFailure{kRebuildFailed};
      thicker.emplace_back(face, sign * t);
    }
  }
  double t = step.Number("Thickness");
  MultiThickSolid thick;
  thick.Make(st.shape, open, sign * t, thicker);
  if (!thick.IsDone() || !HasSolid(thick.Shape())) throw StepFailure{kRebuildFailed};
  // The offset leaves edges and vertices far looser than the walls are made (a box's corners
  // at millimetres), which throws every later Boolean on the body off: bring them back to
  // what the geometry needs.
  TopoDS_Shape walls = thick.Shape();
  ShapeFix_ShapeTolerance().LimitTolerance(walls, Precision::Confusion(), Precision::Confusion());
  BRepLib::UpdateTolerances(walls, Standard_False);
  TagMap before = st.tags;
  Advance(st, thick.Shape(), thick, {&before}, {}, step.id);
}

// The faces a neutral-plane draft's propagation adds to the named ones: 1 the faces joined to
// them across smooth edges (again and again), 2 every face along the neutral plane's edges,
// 3 those along its inner loops, 4 those along its outer loop.
std::vector<TopoDS_Face> Propagated(const State& st, const TopoDS_Face& neutral, std::vector<TopoDS_Face> faces, long propagation) {
  TopTools_IndexedDataMapOfShapeListOfShape map;
  TopExp::MapShapesAndUniqueAncestors(st.shape, TopAbs_EDGE, TopAbs_FACE, map);
  auto has = [&](const TopoDS_Face& f) {
    return std::any_of(faces.begin(), faces.end(), [&](const TopoDS_Face& g) { return g.IsSame(f); });
  };
  auto across = [&](const TopoDS_Edge& e, const TopoDS_Face& from) {
    TopoDS_Face other;
    const int i = map.FindIndex(e);
    if (i == 0) return other;
    for (TopTools_ListIteratorOfListOfShape it(map(i)); it.More(); it.Next())
      if (!it.Value().IsSame(from)) other = TopoDS::Face(it.Value());
    return other;
  };
  if (propagation == 1) {
    for (size_t k = 0; k < faces.size(); ++k) {
      const TopoDS_Face from = faces[k];
      for (TopExp_Explorer ex(from, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
        TopoDS_Face next = across(e, from);
        if (next.IsNull() || next.IsSame(neutral) || has(next)) continue;
        if (BRep_Tool::Continuity(e, from, next) >= GeomAbs_G1) faces.push_back(next);
      }
    }
    return faces;
  }
  if (propagation < 2 || propagation > 4) throw StepFailure{kRebuildUnsupported};
  const TopoDS_Wire outer = BRepTools::OuterWire(neutral);
  for (TopExp_Explorer w(neutral, TopAbs_WIRE); w.More(); w.Next()) {
    const bool isOuter = w.Current().IsSame(outer);
    if ((propagation == 3 && isOuter) || (propagation == 4 && !isOuter)) continue;
    for (TopExp_Explorer ex(w.Current(), TopAbs_EDGE); ex.More(); ex.Next()) {
      TopoDS_Face next = across(TopoDS::Edge(ex.Current()), neutral);
      if (!next.IsNull() && !has(next)) faces.push_back(next);
    }
  }
  return faces;
}

// A direction of pull: a planar face's normal (as the face faces) or a straight edge's direction.
gp_Dir PullOf(const State& st, const EntityReference& ref) {
  if (ref.kind == 2) {
    TopoDS_Face face = ResolveFace(st, ref);
    BRepAdaptor_Surface surface(face);
    if (surface.GetType() != GeomAbs_Plane) throw StepFailure{kRebuildFailed};
    gp_Dir n = surface.Plane().Axis().Direction();
    if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
    return n;
  }
  BRepAdaptor_Curve curve(ResolveEdge(st, ref));
  if (curve.GetType() != GeomAbs_Line) throw StepFailure{kRebuildFailed};
  return curve.Line().Direction();
}

// Drafts. Neutral plane (type 0): the first reference is the neutral plane (a planar face), the
// others the faces to turn by the angle about their line on it, with the faces "Propagation"
// adds. Parting line (1) and step (3): the first reference gives the direction of pull, the
// others are the parting-line edges; at each the face its reference names second is turned
// about the edge away from the pull (the first where "EdgeFlips" holds a value not 0 for it;
// both with "OtherFaces", the first the other way), each about the plane through its edge
// square to the pull, so that edges at different heights make steps. The turned faces keep
// their tags; the draft lists them as its own.
void Draft(State& st, const RebuildStep& step) {
  if (st.shape.IsNull()) throw StepFailure{kRebuildNoBody};
  const long type = long(step.Number("DraftType"));
  if (type != 0 && type != 1 && type != 3) throw StepFailure{kRebuildUnsupported};
  if (step.references.size() < 2) throw StepFailure{kRebuildReferenceMissing};
  const double angle = step.Number("Angle");
  BRepOffsetAPI_DraftAngle draft(st.shape);
  std::vector<TopoDS_Face> turned;
  auto add = [&](const TopoDS_Face& face, const gp_Dir& dir, const gp_Pln& plane) {
    for (const TopoDS_Face& f : turned)
      if (f.IsSame(face)) return;
    draft.Add(face, dir, angle, plane);
    if (!draft.AddDone()) throw StepFailure{kRebuildFailed};
    turned.push_back(face);
  };
  if (type == 0) {
    TopoDS_Face neutral = ResolveFace(st, step.references[0]);
    BRepAdaptor_Surface ns(neutral);
    if (ns.GetType() != GeomAbs_Plane) throw StepFailure{kRebuildFailed};
    gp_Pln plane = ns.Plane();
    gp_Dir dir = plane.Axis().Direction();
    if (neutral.Orientation() == TopAbs_REVERSED) dir.Reverse();
    if (step.Number("ReverseDirection") != 0) dir.Reverse();
    std::vector<TopoDS_Face> faces;
    for (size_t k = 1; k < step.references.size(); ++k) faces.push_back(ResolveFace(st, step.references[k]));
    const long propagation = long(step.Number("Propagation"));
    if (propagation != 0) faces = Propagated(st, neutral, faces, propagation);
    for (const TopoDS_Face& face : faces) add(face, dir, plane);
  } else {
    gp_Dir pull = PullOf(st, step.references[0]);
    if (step.Number("ReverseDirection") != 0) pull.Reverse();
    if (type == 3) {
      size_t slanted = 0;
      for (size_t k = 1; k < step.references.size(); ++k)
        if (step.references[k].kind == 1 && !SquareToPull(ResolveEdge(st, step.references[k]), pull)) ++slanted;
      if (slanted > 0 && slanted + 1 == step.references.size()) {
        LedgeStepDraft(st, step, pull);
        return;
      }
      // Square and slanted parting lines in one step draft are not made here.
      if (slanted > 0) throw StepFailure{kRebuildUnsupported};
    }
    const std::vector<double> flips = NumberList(step.Text("EdgeFlips"));
    const bool both = step.Number("OtherFaces") != 0;
    for (size_t k = 1; k < step.references.size(); ++k) {
      const EntityReference& ref = step.references[k];
      if (ref.kind != 1 || ref.faces.size() != 2) throw StepFailure{kRebuildReferenceMissing};
      const TopoDS_Edge edge = ResolveEdge(st, ref);
      // The edge must lie in a plane square to the pull.
      if (!SquareToPull(edge, pull)) throw StepFailure{kRebuildFailed};
      BRepAdaptor_Curve curve(edge);
      const gp_Pnt start = curve.Value(curve.FirstParameter());
      const gp_Pln plane(start, pull);
      const bool flipped = k - 1 < flips.size() && flips[k - 1] != 0;
      const TopoDS_Face main = FaceAtEdge(st, edge, ref.faces[flipped ? 0 : 1]);
      const TopoDS_Face other = FaceAtEdge(st, edge, ref.faces[flipped ? 1 : 0]);
      // Which way a face lies from the parting line: along the pull or against it.
      auto side = [&](const TopoDS_Face& face) {
        GProp_GProps g;
        BRepGProp::SurfaceProperties(face, g);
        return gp_Vec(start, g.CentreOfMass()).Dot(gp_Vec(pull)) >= 0 ? 1 : -1;
      };
      gp_Dir dir = pull;
      if (side(main) > 0) dir.Reverse();
      add(main, dir, plane);
      if (both) {
        gp_Dir away = pull;
        if (side(other) > 0) away.Reverse();
        add(other, away, plane);
      }
    }
  }
  draft.Build();
  if (!draft.IsDone() || !HasSolid(draft.Shape())) throw StepFailure{kRebuildFailed};
  std::vector<std::uint64_t>& own = st.turned[step.id];
  for (const TopoDS_Face& f : turned)
    if (std::uint64_t t = TagIn(st, f)) own.push_back(t);
  // The draft's history lists what each face became through its modified shape (the turned
  // faces and the neighbours it trimmed).
  TagMap moved;
  for (TagMap::Iterator it(st.tags); it.More(); it.Next()) {
    TopoDS_Shape now;
    try {
      now = draft.ModifiedShape(it.Key());
    } catch (...) {
    }
    if (!now.IsNull()) AddTags(moved, now, it.Value());
  }
  TagMap before = st.tags;
  Advance(st, draft.Shape(), draft, {&before}, moved, step.id);
}

const std::set<std::string>& RebuiltTypes() {
  static const std::set<std::string> types = {
      "Boss", "BossThin", "Cut", "CutThin", "Extrusion", "Revolution", "RevCut", "RevolutionThin", "RevCutThin", "Sweep", "SweepCut", "Blend", "BlendCut",
      "SketchHole", "HoleWzd", "Fillet", "VarFillet", "Chamfer", "Shell", "Draft", "Dome", "Scale", "Rib",
      "LPattern", "CirPattern", "MirrorPattern", "MirrorSolid", "TablePattern", "SketchPattern", "CurvePattern",
      "SheetMetal", "SMBaseFlange", "EdgeFlange", "Hem", "FlatPattern"};
  return types;
}

void RunStep(State& st, const RebuildStep& step) {
  const std::string& t = step.type;
  st.merge = step.Number("MergeResult", 1) != 0;
  if (t == "Boss" || t == "BossThin" || t == "Cut" || t == "CutThin" || t == "Extrusion") Extrude(st, step);
  else if (t == "Revolution" || t == "RevCut" || t == "RevolutionThin" || t == "RevCutThin") Revolve(st, step);
  else if (t == "Sweep" || t == "SweepCut") Sweep(st, step);
  else if (t == "Blend" || t == "BlendCut") Loft(st, step);
  else if (t == "SketchHole" || t == "HoleWzd") Hole(st, step);
  else if (t == "Fillet" || t == "VarFillet" || t == "Chamfer") Blend(st, step);
  else if (t == "Shell") Shell(st, step);
  else if (t == "Draft") Draft(st, step);
  else if (IsPatternType(t)) Pattern(st, step);
  else if (IsSheetMetalType(t)) SheetMetal(st, step);
  else if (t == "Dome") Dome(st, step);
  else if (t == "Rib") Rib(st, step);
  else if (t == "Scale") Scale(st, step);
}

template <class TagOf>
HRESULT ReferenceIn(const TopoDS_Shape& shape, const TopoDS_Shape& target, bool edge, TagOf&& tagOf, EntityReference* ref) {
  if (edge) {
    TopTools_IndexedDataMapOfShapeListOfShape map;
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, map);
    int i = map.FindIndex(target);
    if (i == 0) return E_INVALIDARG;
    std::vector<std::uint64_t> tags;
    for (TopTools_ListIteratorOfListOfShape it(map(i)); it.More(); it.Next()) tags.push_back(tagOf(it.Value()));
    if (tags.size() < 2 || tags[0] == 0 || tags[1] == 0) return E_INVALIDARG;
    auto edges = EdgesBetween(shape, tags[0], tags[1], tagOf);
    for (size_t k = 0; k < edges.size(); ++k)
      if (edges[k].IsSame(target)) {
        ref->kind = 1;
        ref->faces = {tags[0], tags[1]};
        if (tags[0] == tags[1]) ref->faces.pop_back();
        ref->index = long(k);
        return S_OK;
      }
    return E_INVALIDARG;
  }
  std::uint64_t tag = tagOf(target);
  if (tag == 0) return E_INVALIDARG;
  auto faces = FacesOf(shape, tag, tagOf);
  for (size_t k = 0; k < faces.size(); ++k)
    if (faces[k].IsSame(target)) {
      ref->kind = 2;
      ref->faces = {tag};
      ref->index = long(k);
      return S_OK;
    }
  return E_INVALIDARG;
}

// The volume of the body after each step, for the test that a step left a body with some: the
// boundary integral of each face about one fixed point, kept per face from step to step. A step
// changes few of the body's faces; those it leaves alone keep their shapes and their shares.
class StepVolumes {
 public:
  // `added` (optional) counts the faces whose shares were not known yet.
  double Of(const TopoDS_Shape& body, size_t* added = nullptr) {
    double sum = 0;
    for (TopExp_Explorer ex(body, TopAbs_FACE); ex.More(); ex.Next()) {
      const TopoDS_Face& face = TopoDS::Face(ex.Current());
      if (const Share* known = m_shares.Seek(face)) {
        sum += known->orientation == face.Orientation() ? known->volume : -known->volume;
        continue;
      }
      BRepGProp_Face surface(face);
      BRepGProp_Domain domain(face);
      const double volume = BRepGProp_Vinert(surface, domain, gp_Pnt(0, 0, 0)).Mass();
      m_shares.Bind(face, {volume, face.Orientation()});
      if (added) ++*added;
      sum += volume;
    }
    return sum;
  }

 private:
  struct Share {
    double volume;
    TopAbs_Orientation orientation;
  };
  NCollection_DataMap<TopoDS_Shape, Share, TopTools_ShapeMapHasher> m_shares;
};

}  // namespace partrebuild

using namespace partrebuild;

double RebuildStep::Number(const std::string& name, double fallback) const {
  for (const auto& [k, v] : numbers)
    if (k == name) return v;
  return fallback;
}

std::string RebuildStep::Text(const std::string& name) const {
  for (const auto& [k, v] : texts)
    if (k == name) return v;
  return {};
}

std::array<double, 3> SketchToModel(const SketchData& sketch, double x, double y) {
  const auto& p = sketch.placement;
  double s = p[12];
  return {p[9] + s * (x * p[0] + y * p[3]), p[10] + s * (x * p[1] + y * p[4]), p[11] + s * (x * p[2] + y * p[5])};
}

bool IsRebuiltType(const std::string& type) { return RebuiltTypes().count(type) != 0 || partrebuild::IsSheetMetalType(type); }

std::vector<double> NumberList(const std::string& text) {
  std::vector<double> out;
  std::istringstream in(text);
  double v = 0;
  while (in >> v) {
    if (!std::isfinite(v)) break;
    out.push_back(v);
  }
  return out;
}

long AxisSegmentId(const SketchData& sketch, const std::string& axis) {
  long named = SegmentIdOf(axis);
  for (const auto& s : sketch.segments)
    if (s.kind == kSegmentLine && (named >= 0 ? s.id == named : s.construction)) return s.id;
  return -1;
}

long ClosedProfileCount(const SketchData& sketch) {
  try {
    TopoDS_Shape faces = ProfileFaces(sketch);
    long n = 0;
    for (TopExp_Explorer ex(faces, TopAbs_FACE); ex.More(); ex.Next()) ++n;
    return n;
  } catch (...) {
    return 0;
  }
}

namespace partrebuild {

// A step as text: every value that shapes what it makes, sketches by their content. Numbers go in
// by their bits, so that a change in the last digit is a change.
std::string StepKey(const RebuildStep& step) {
  std::string key;
  key.reserve(1024);
  auto word = [&](const std::string& text) {
    key += std::to_string(text.size());
    key += ':';
    key += text;
  };
  auto number = [&](double v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
  auto whole = [&](long long v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
  auto sketch = [&](const SketchData* s) {
    if (!s) {
      key += 'n';
      return;
    }
    key += 's';
    for (double v : s->placement) number(v);
    whole(static_cast<long long>(s->segments.size()));
    for (const SketchSegmentData& seg : s->segments) {
      whole(seg.id);
      whole(seg.kind);
      whole(seg.construction ? 1 : 0);
      whole(static_cast<long long>(seg.points.size()));
      for (double v : seg.points) number(v);
      word(seg.text);
    }
    whole(static_cast<long long>(s->points.size()));
    for (const SketchPointData& p : s->points) {
      whole(p.id);
      number(p.x);
      number(p.y);
    }
  };
  whole(step.id);
  word(step.type);
  whole(step.suppressed ? 1 : 0);
  whole(static_cast<long long>(step.numbers.size()));
  for (const auto& [name, v] : step.numbers) {
    word(name);
    number(v);
  }
  whole(static_cast<long long>(step.texts.size()));
  for (const auto& [name, v] : step.texts) {
    word(name);
    word(v);
  }
  for (const auto* list : {&step.sketches, &step.guides}) {
    whole(static_cast<long long>(list->size()));
    for (const SketchData* s : *list) sketch(s);
  }
  sketch(step.centreLine);
  whole(static_cast<long long>(step.references.size()));
  for (const EntityReference& r : step.references) {
    whole(r.kind);
    whole(r.index);
    whole(static_cast<long long>(r.faces.size()));
    for (std::uint64_t f : r.faces) whole(static_cast<long long>(f));
  }
  whole(static_cast<long long>(step.seeds.size()));
  for (long id : step.seeds) whole(id);
  whole(static_cast<long long>(step.geometry.size()));
  for (const auto& [name, values] : step.geometry) {
    word(name);
    whole(static_cast<long long>(values.size()));
    for (double v : values) number(v);
  }
  return key;
}

// Raised when the modeller makes a kind of feature differently, so that bodies a file keeps
// from an earlier modeller are made again.
constexpr const char* kModellerRevision = "halvory-modeller-2";

// FNV-1a over the keys of the steps made, then where the rebuild ended: the hash after each key
// is kept with the step, so that a fingerprint of steps the memory holds costs nothing.
constexpr std::uint64_t kFingerprintPrime = 1099511628211ull;

std::uint64_t FingerprintAdd(std::uint64_t h, const std::string& text) {
  for (unsigned char c : text) {
    h ^= c;
    h *= kFingerprintPrime;
  }
  h ^= 0xff;
  return h * kFingerprintPrime;
}

std::uint64_t FingerprintStart() { return FingerprintAdd(1469598103934665603ull, kModellerRevision); }

std::string FingerprintEnd(std::uint64_t h, size_t end) {
  h = FingerprintAdd(h, std::to_string(end));
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

}  // namespace partrebuild

namespace partrebuild {

// The faces of a shape as a walk over it meets them (orientation and place composed), each with
// the times it is met.
using FaceCounts = NCollection_DataMap<TopoDS_Shape, int, TopTools_OrientedShapeMapHasher>;
using FaceChange = std::vector<std::pair<TopoDS_Shape, int>>;

void Count(FaceCounts& into, const TopoDS_Shape& face, int times) {
  if (int* n = into.ChangeSeek(face)) *n += times;
  else into.Bind(face, times);
}

FaceCounts FacesOf(const TopoDS_Shape& shape) {
  FaceCounts counts;
  if (!shape.IsNull())
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) Count(counts, ex.Current(), 1);
  return counts;
}

// What `after` holds more (positive) or less (negative) of each face than `before`.
FaceChange Difference(const FaceCounts& before, const FaceCounts& after) {
  FaceChange change;
  for (FaceCounts::Iterator it(after); it.More(); it.Next()) {
    const int* was = before.Seek(it.Key());
    if (const int by = it.Value() - (was ? *was : 0)) change.emplace_back(it.Key(), by);
  }
  for (FaceCounts::Iterator it(before); it.More(); it.Next())
    if (!after.IsBound(it.Key())) change.emplace_back(it.Key(), -it.Value());
  return change;
}

// How many faces of each tag a state holds (times met by a walk over its shape; only tags met).
using TagCounts = std::map<std::uint64_t, int>;
using TagChange = std::vector<std::pair<std::uint64_t, int>>;

void Count(TagCounts& into, std::uint64_t tag, int times) {
  if (times == 0) return;
  auto [it, added] = into.try_emplace(tag, times);
  if (!added && (it->second += times) == 0) into.erase(it);
}

// The faces of a state by tag, walked whole.
TagCounts TagsOf(const State& st, const FaceCounts& faces) {
  TagCounts tags;
  for (FaceCounts::Iterator it(faces); it.More(); it.Next()) Count(tags, TagIn(st, it.Key()), it.Value());
  return tags;
}

// What the faces `after` of state `st` hold more or less of each tag than the faces `before` of
// state `was`; a face in both that the later state gives another tag counts too.
TagChange TagDifference(const State& was, const FaceCounts& before, const State& st, const FaceCounts& after) {
  TagCounts net;
  for (FaceCounts::Iterator it(after); it.More(); it.Next()) {
    const std::uint64_t tag = TagIn(st, it.Key());
    if (const int* wasTimes = before.Seek(it.Key())) {
      const std::uint64_t old = TagIn(was, it.Key());
      if (old == tag && *wasTimes == it.Value()) continue;
      Count(net, old, -*wasTimes);
    }
    Count(net, tag, it.Value());
  }
  for (FaceCounts::Iterator it(before); it.More(); it.Next())
    if (!after.IsBound(it.Key())) Count(net, TagIn(was, it.Key()), -it.Value());
  return TagChange(net.begin(), net.end());
}

// The tags of a state's faces in the order of its shape's face map.
std::vector<std::uint64_t> TagsInFaceOrder(const State& st) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(st.shape, TopAbs_FACE, faces);
  std::vector<std::uint64_t> inOrder(size_t(faces.Extent()));
  for (int f = 1; f <= faces.Extent(); ++f) inOrder[size_t(f - 1)] = TagIn(st, faces(f));
  return inOrder;
}

// The number of distinct faces of a shape (as its face map holds them) from its faces as met.
size_t DistinctFaces(const FaceCounts& faces) {
  TopTools_MapOfShape distinct;
  for (FaceCounts::Iterator it(faces); it.More(); it.Next()) distinct.Add(it.Key());
  return size_t(distinct.Extent());
}

}  // namespace partrebuild

struct RebuildMemory::Impl {
  struct Entry {
    std::string key;
    std::uint64_t hash = 0;  // the fingerprint's hash after this step's key
    std::shared_ptr<const State> after;  // the state after the step (bodies handed out share it)
    long error = kRebuildOk;
    com::ComPtr<IBody2> bodyBefore;
    // The faces the state after the step holds more or less of than the state before it, the
    // faces it holds more or less of per tag, and its number of faces (known only while a store
    // measures the bodies).
    partrebuild::FaceChange change;
    partrebuild::TagChange tagChange;
    size_t faceCount = 0;
    bool changeKnown = false;
  };
  std::vector<Entry> entries;
  // The generation before the last rebuild, from `otherFrom` on (the steps before it are the
  // entries'): a rebuild whose steps are again those takes them back without making them, and
  // TakeBack returns to it.
  std::vector<Entry> other;
  size_t otherFrom = SIZE_MAX;
  bool takeBack = false;  // the last rebuild replaced entries: `other` is what it replaced
  // The entries before `knownCount` have the keys of the caller's steps of stamp `known`.
  std::uint64_t known = 0;
  size_t knownCount = 0;
  size_t firstMade = 0;
  size_t end = 0;  // where the last rebuild ended
  StepVolumes volumes;
  size_t volumesOfFaces = 0;
  // Where the bodies handed out are measured, and the state the last rebuild handed out (its
  // shape and its place, the steps before it).
  MassShares* shares = nullptr;
  TopoDS_Shape handed;
  size_t handedAt = SIZE_MAX;
  // The faces of the state handed out by tag, and their number; carried from hand-out to
  // hand-out by the steps' changes as the store's measure is.
  partrebuild::TagCounts handedTags;
  size_t handedFaces = 0;
  // The tags in face-map order when the hand-out walked them (empty else).
  std::vector<std::uint64_t> handedInOrder;
  // Per step, the faces the last hand-out listed for it (RebuildOutcome::faceTags; valid with
  // `listsKnown`), the features that made tags the last carried hand-out gained or lost, and
  // those that turned faces made by others in the state handed out.
  std::vector<std::vector<std::uint64_t>> handedLists;
  std::map<long, std::vector<size_t>> stepsOfId;  // the steps of each feature id, with the lists
  bool listsKnown = false;
  std::set<std::uint32_t> flipped;
  std::set<long> handedTurned;

  // Tells the store how the state at `end` differs from the one handed out before: back along
  // the generation that was replaced to where it parted from this one, then along this one.
  // `replaced`: the entries from otherFrom on are new, the old ones are in `other`. The tags of
  // the state's faces and their number follow the same way (walked whole when the steps between
  // do not know their changes).
  // Answers whether the tags were carried (not walked).
  bool Hand(size_t end, const State& state, bool replaced) {
    const TopoDS_Shape& shape = state.shape;
    bool tagsKnown = false;
    flipped.clear();
    if (handedAt != SIZE_MAX) {
      partrebuild::FaceCounts net;
      std::map<std::uint64_t, int> netTags;
      bool known = true;
      const auto apply = [&](const Entry& e, int sign) {
        known = known && e.changeKnown;
        for (const auto& [face, times] : e.change) partrebuild::Count(net, face, sign * times);
        for (const auto& [tag, times] : e.tagChange) partrebuild::Count(netTags, tag, sign * times);
      };
      size_t at = handedAt;
      if (replaced && at > otherFrom) {
        for (; at > otherFrom && known; --at) {
          if (at - 1 - otherFrom >= other.size()) known = false;
          else apply(other[at - 1 - otherFrom], -1);
        }
      }
      for (; at < end && known; ++at) apply(entries[at], 1);
      for (; at > end && known; --at) apply(entries[at - 1], -1);
      if (known && !handed.IsNull() && !shape.IsNull() && !shape.IsEqual(handed)) {
        partrebuild::FaceChange faces;
        for (partrebuild::FaceCounts::Iterator it(net); it.More(); it.Next())
          if (it.Value() != 0) faces.emplace_back(it.Key(), it.Value());
        if (shares) geometry::NoteShapeChange(shares, shape, handed, std::move(faces));
      }
      tagsKnown = shares && known && (end == 0 || entries[end - 1].changeKnown);
      if (tagsKnown) {
        for (const auto& [tag, times] : netTags) {
          const bool was = handedTags.count(tag) != 0;
          partrebuild::Count(handedTags, tag, times);
          if (was != (handedTags.count(tag) != 0)) flipped.insert(std::uint32_t(tag >> 32));
        }
        handedFaces = end == 0 ? 0 : entries[end - 1].faceCount;
      }
    }
    handedInOrder.clear();
    if (!tagsKnown && shares) {
      const partrebuild::FaceCounts faces = partrebuild::FacesOf(shape);
      handedTags = partrebuild::TagsOf(state, faces);
      handedFaces = partrebuild::DistinctFaces(faces);
    } else if (!tagsKnown) {
      // Nothing is carried without a store: the faces are walked once, in face-map order.
      handedInOrder = partrebuild::TagsInFaceOrder(state);
      handedTags.clear();
      for (std::uint64_t tag : handedInOrder) partrebuild::Count(handedTags, tag, 1);
      handedFaces = handedInOrder.size();
    }
    handed = shape;
    handedAt = end;
    return tagsKnown;
  }

  // Puts the entries from `from` on aside as the other generation and takes that one's in their
  // place (or none when it starts later).
  void SwapFrom(size_t from) {
    std::vector<Entry> tail;
    for (size_t i = from; i < entries.size(); ++i) tail.push_back(std::move(entries[i]));
    entries.resize(std::min(entries.size(), from));
    if (otherFrom == from)
      for (auto& e : other) entries.push_back(std::move(e));
    other = std::move(tail);
    otherFrom = from;
  }
};

RebuildMemory::RebuildMemory() : m_impl(std::make_unique<Impl>()) {}
RebuildMemory::~RebuildMemory() = default;

void RebuildMemory::Clear() {
  MassShares* shares = m_impl->shares;
  m_impl = std::make_unique<Impl>();
  m_impl->shares = shares;
}

void RebuildMemory::MeasureIn(MassShares* shares) { m_impl->shares = shares; }

void RebuildMemory::TakeBack() {
  Impl& m = *m_impl;
  if (!m.takeBack) return;
  m.takeBack = false;
  // The bodies shown again are those of before the rebuild taken back.
  m.handed.Nullify();
  m.handedAt = SIZE_MAX;
  m.listsKnown = false;
  m.SwapFrom(m.otherFrom);
  m.known = 0;
  m.knownCount = 0;
}

size_t RebuildMemory::FirstMade() const { return m_impl->firstMade; }

std::string RebuildMemory::Fingerprint() const {
  const Impl& m = *m_impl;
  const size_t end = std::min(m.end, m.entries.size());
  return FingerprintEnd(end == 0 ? FingerprintStart() : m.entries[end - 1].hash, m.end);
}

std::string RebuildFingerprint(const std::vector<RebuildStep>& steps, size_t end) {
  end = std::min(end, steps.size());
  std::uint64_t h = FingerprintStart();
  for (size_t i = 0; i < end; ++i) h = FingerprintAdd(h, StepKey(steps[i]));
  return FingerprintEnd(h, end);
}

std::vector<std::string> RebuildStepKeys(const std::vector<RebuildStep>& steps) {
  std::vector<std::string> keys;
  keys.reserve(steps.size());
  for (const RebuildStep& step : steps) keys.push_back(StepKey(step));
  return keys;
}

namespace partrebuild {


// A body of a state's shape whose faces carry the state's tags; its topology objects are made
// when something asks for them (most bodies a rebuild hands out are only measured).
BodyObj* TaggedBody(const State& st, bool temporary) { return BodyObj::CreateDeferred(st.shape, temporary, TagsInFaceOrder(st)); }

}  // namespace partrebuild

HRESULT RebuildPart(const std::vector<RebuildStep>& steps, RebuildOutcome* outcome, RebuildMemory* memory, size_t end,
                    const KnownSteps* known) {
  if (!outcome) return E_POINTER;
  RebuildMemory local;
  RebuildMemory::Impl& m = (memory ? memory : &local)->Data();
  end = std::min(end, steps.size());
  std::vector<std::string> ownKeys;
  const bool givenKeys = known && known->keys && known->keys->size() == steps.size();
  if (!givenKeys) {
    ownKeys.reserve(end);
    for (size_t i = 0; i < end; ++i) ownKeys.push_back(StepKey(steps[i]));
  }
  const std::vector<std::string>& keys = givenKeys ? *known->keys : ownKeys;
  const std::uint64_t stamp = givenKeys ? known->stamp : 0;
  // The steps the memory holds as they are now come from it (those it holds under the caller's
  // stamp without comparing them); what follows the first that changed is made again.
  const bool sameStamp = stamp != 0 && stamp == m.known;
  size_t first = sameStamp ? std::min({m.knownCount, end, m.entries.size()}) : 0;
  while (first < end && first < m.entries.size() && m.entries[first].key == keys[first]) ++first;
  bool replaced = false;
  if (first < end && m.otherFrom <= first) {
    // The generation before the last rebuild may hold these steps (a change undone): it takes
    // the place of the one that holds fewer of them.
    size_t j = m.otherFrom;
    while (j < end && j - m.otherFrom < m.other.size() && m.other[j - m.otherFrom].key == keys[j]) ++j;
    if (j > first) {
      // Up to the end it holds the steps; what it holds after the end stays for a later rebuild
      // (compared then), what follows a step that differs is made again.
      m.SwapFrom(m.otherFrom);
      if (j < end) m.entries.resize(j);
      first = j;
      replaced = true;
    }
  }
  if (!replaced && first < end && first < m.entries.size()) {
    // What is made again replaces the rest; that becomes the other generation.
    m.other.clear();
    m.otherFrom = SIZE_MAX;
    m.SwapFrom(first);
    replaced = true;
  }
  m.takeBack = replaced;
  m.knownCount = stamp == 0 ? 0 : sameStamp && !replaced && first == end ? std::max(m.knownCount, end) : end;
  m.known = stamp;
  m.firstMade = first;
  m.end = end;
  // Each face's share of the volume is kept from rebuild to rebuild; the faces of bodies long
  // gone are let go now and then.
  if (m.volumesOfFaces > 200000) {
    m.volumes = StepVolumes();
    m.volumesOfFaces = 0;
  }
  // The state steps are made on: a copy only when there are steps to make.
  const State none;
  const auto stateAfter = [&](size_t i) -> const State& { return i == 0 ? none : *m.entries[i - 1].after; };
  State st = first == 0 || first == end ? State() : stateAfter(first);
  // The faces of the state each step is made on and their number, for what the step changes.
  FaceCounts facesBefore;
  TopoDS_Shape shapeBefore;
  size_t facesBeforeCount = 0;
  if (m.shares && first < end) {
    shapeBefore = st.shape;
    facesBefore = FacesOf(st.shape);
    facesBeforeCount = first == 0 ? 0 : m.entries[first - 1].changeKnown ? m.entries[first - 1].faceCount : DistinctFaces(facesBefore);
  }
  for (size_t i = first; i < end; ++i) {
    const RebuildStep& step = steps[i];
    RebuildMemory::Impl::Entry entry;
    entry.key = keys[i];
    entry.hash = FingerprintAdd(i == 0 ? FingerprintStart() : m.entries[i - 1].hash, entry.key);
    bool ran = false;
    if (!step.suppressed && IsRebuiltType(step.type)) {
      ran = true;
      if (!step.references.empty() && !st.shape.IsNull())
        entry.bodyBefore = com::ComPtr<IBody2>::Attach(TaggedBody(st, true));
      const bool hadShape = !st.shape.IsNull();
      try {
        RunStep(st, step);
        // A step that had no body and made none (the sheet-metal feature's values) is made.
        if ((!st.shape.IsNull() || hadShape) && (!HasSolid(st.shape) || !(m.volumes.Of(st.shape, &m.volumesOfFaces) > 0)))
          throw StepFailure{kRebuildFailed};
      } catch (const StepFailure& f) {
        st = stateAfter(i);
        entry.error = f.code;
        ran = false;
      } catch (...) {
        st = stateAfter(i);
        entry.error = kRebuildFailed;
        ran = false;
      }
    }
    if (m.shares) {
      entry.changeKnown = true;
      if (!st.shape.IsEqual(shapeBefore)) {
        FaceCounts now = FacesOf(st.shape);
        entry.change = Difference(facesBefore, now);
        geometry::NoteFaceChanges(m.shares, entry.change);
        entry.tagChange = TagDifference(stateAfter(i), facesBefore, st, now);
        facesBefore.Exchange(now);
        shapeBefore = st.shape;
        facesBeforeCount = DistinctFaces(facesBefore);
      } else if (ran) {
        // The same faces may carry other tags.
        entry.tagChange = TagDifference(stateAfter(i), facesBefore, st, facesBefore);
      }
      entry.faceCount = facesBeforeCount;
    }
    // The last step's state is not needed here after it.
    if (i + 1 == end) entry.after = std::make_shared<const State>(std::move(st));
    else entry.after = std::make_shared<const State>(st);
    m.entries.push_back(std::move(entry));
  }
  const std::shared_ptr<const State> lastState = end > 0 ? m.entries[end - 1].after : std::make_shared<const State>();
  const State& last = *lastState;
  const size_t handedBefore = m.handedAt;
  const bool carried = m.Hand(end, last, replaced);

  RebuildOutcome out;
  out.errors.assign(steps.size(), kRebuildOk);
  out.faceTags.resize(steps.size());
  out.bodyBefore.resize(steps.size());
  for (size_t i = 0; i < end; ++i) {
    out.errors[i] = m.entries[i].error;
    out.bodyBefore[i] = m.entries[i].bodyBefore;
  }
  if (!last.shape.IsNull()) {
    // The body's tags in face-map order are walked for only when something asks for them.
    out.body = com::ComPtr<IBody2>::Attach(
        !m.handedInOrder.empty()
            ? BodyObj::CreateDeferred(last.shape, false, std::move(m.handedInOrder))
            : BodyObj::CreateDeferred(last.shape, false, m.handedFaces, [lastState] { return TagsInFaceOrder(*lastState); }));
  }
  // Each feature lists the tags of the body's faces it made (those of its id), and features
  // that turned faces made by others list those too. Under the stamp of the last hand-out only
  // the lists its change can touch are made: those of the features whose tags came or went,
  // of the steps between the two ends and of features that turn faces.
  const TagCounts& present = m.handedTags;
  const auto listOf = [&](size_t i) {
    std::vector<std::uint64_t> list;
    if (i >= end || last.shape.IsNull()) return list;
    const std::uint64_t id = std::uint32_t(steps[i].id);
    for (auto it = present.lower_bound(std::max<std::uint64_t>(id << 32, 1)); it != present.end() && (it->first >> 32) == id; ++it)
      list.push_back(it->first);
    auto turned = last.turned.find(long(id));
    if (turned == last.turned.end()) return list;
    for (std::uint64_t t : turned->second)
      if (present.count(t)) list.push_back(t);
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
  };
  std::set<long> turning;
  for (const auto& [id, tags] : last.turned) turning.insert(id);
  if (carried && sameStamp && m.listsKnown && m.handedLists.size() == steps.size() && handedBefore != SIZE_MAX) {
    out.onlyChangedLists = true;
    std::vector<size_t> touched;
    for (size_t i = std::min(handedBefore, end); i < std::max(handedBefore, end); ++i) touched.push_back(i);
    const auto touch = [&](long id) {
      auto it = m.stepsOfId.find(id);
      if (it != m.stepsOfId.end()) touched.insert(touched.end(), it->second.begin(), it->second.end());
    };
    for (std::uint32_t id : m.flipped) touch(long(id));
    for (long id : turning) touch(id);
    for (long id : m.handedTurned) touch(id);
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (size_t i : touched) {
      if (i >= steps.size()) continue;
      std::vector<std::uint64_t> list = listOf(i);
      if (list == m.handedLists[i]) continue;
      m.handedLists[i] = list;
      out.faceTags[i] = std::move(list);
      out.changedLists.push_back(i);
    }
  } else {
    m.handedLists.assign(steps.size(), {});
    m.stepsOfId.clear();
    for (size_t i = 0; i < steps.size(); ++i) m.stepsOfId[long(std::uint32_t(steps[i].id))].push_back(i);
    for (size_t i = 0; i < end; ++i) {
      m.handedLists[i] = listOf(i);
      out.faceTags[i] = m.handedLists[i];
    }
  }
  m.listsKnown = true;
  m.handedTurned = std::move(turning);
  *outcome = std::move(out);
  return S_OK;
}

HRESULT ReferenceOfEdge(IBody2* body, IEdge* edge, EntityReference* reference) {
  if (!reference) return E_POINTER;
  BodyObj* b = AsBody(body);
  auto* e = AsEdge(edge);
  if (!b || !e || e->body() != b) return E_INVALIDARG;
  TagMap tags;
  for (auto& f : b->gen().faces) tags.Bind(f->face, f->tag);
  return ReferenceIn(b->shape(), e->edge, true, [&](const TopoDS_Shape& f) { return tags.IsBound(f) ? tags.Find(f) : 0; }, reference);
}

HRESULT ReferenceOfFace(IBody2* body, IFace2* face, EntityReference* reference) {
  if (!reference) return E_POINTER;
  BodyObj* b = AsBody(body);
  auto* f = AsFace(face);
  if (!b || !f || f->body() != b) return E_INVALIDARG;
  TagMap tags;
  for (auto& x : b->gen().faces) tags.Bind(x->face, x->tag);
  return ReferenceIn(b->shape(), f->face, false, [&](const TopoDS_Shape& s) { return tags.IsBound(s) ? tags.Find(s) : 0; }, reference);
}

HRESULT EntityOfReference(IBody2* body, const EntityReference& reference, IUnknown** entity) {
  if (!entity) return E_POINTER;
  *entity = nullptr;
  BodyObj* b = AsBody(body);
  if (!b) return E_INVALIDARG;
  State st;
  st.shape = b->shape();
  for (auto& f : b->gen().faces) st.tags.Bind(f->face, f->tag);
  try {
    if (reference.kind == 1) {
      geometry::EdgeObj* e = b->gen().EdgeOf(ResolveEdge(st, reference));
      if (!e) return S_FALSE;
      *entity = static_cast<IEdge*>(e);
    } else if (reference.kind == 3) {
      geometry::VertexObj* v = b->gen().VertexOf(ResolveVertex(st, reference));
      if (!v) return S_FALSE;
      *entity = static_cast<IVertex*>(v);
    } else {
      geometry::FaceObj* f = b->gen().FaceOf(ResolveFace(st, reference));
      if (!f) return S_FALSE;
      *entity = static_cast<IFace2*>(f);
    }
  } catch (const StepFailure&) {
    return S_FALSE;
  }
  (*entity)->AddRef();
  return S_OK;
}

}  // namespace halvory::platform
