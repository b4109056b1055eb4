// The host's topology of a modeller shape. The host differs from the modeller in a few places
// (docs/host.md, "Geometry"): seam edges (used twice by one face) are not edges, a face's wire
// is cut at its seams into loops, degenerated edges vanish except at an apex that no edge
// reaches (a loop of one vertex), and a closed edge has no vertices.
#include "platform/host/geometry/HostGeometry.h"

#include <algorithm>
#include <cmath>

#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>
#include <Geom2d_Curve.hxx>

namespace halvory::platform::geometry {
namespace {

struct Use {
  int edge;    // host edge index
  bool along;  // the use runs along the edge
};

struct Run {
  std::vector<Use> uses;
};

// The vertex where a use starts and where it ends (modeller vertices).
TopoDS_Vertex UseStart(const Generation& g, const Use& u) {
  const TopoDS_Edge& e = g.edges[u.edge]->edge;
  return u.along ? TopExp::FirstVertex(e) : TopExp::LastVertex(e);
}
TopoDS_Vertex UseEnd(const Generation& g, const Use& u) {
  const TopoDS_Edge& e = g.edges[u.edge]->edge;
  return u.along ? TopExp::LastVertex(e) : TopExp::FirstVertex(e);
}

// Joins runs whose ends meet so each becomes a closed chain where the wire allows it.
std::vector<Run> MergeRuns(const Generation& g, std::vector<Run> runs) {
  std::vector<Run> out;
  std::vector<bool> used(runs.size(), false);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (used[i] || runs[i].uses.empty()) continue;
    used[i] = true;
    Run chain = std::move(runs[i]);
    bool grown = true;
    while (grown) {
      grown = false;
      TopoDS_Vertex first = UseStart(g, chain.uses.front());
      TopoDS_Vertex last = UseEnd(g, chain.uses.back());
      if (first.IsSame(last)) break;
      for (std::size_t j = 0; j < runs.size(); ++j) {
        if (used[j] || runs[j].uses.empty()) continue;
        if (UseStart(g, runs[j].uses.front()).IsSame(last)) {
          chain.uses.insert(chain.uses.end(), runs[j].uses.begin(), runs[j].uses.end());
          used[j] = true;
          grown = true;
          break;
        }
      }
    }
    out.push_back(std::move(chain));
  }
  return out;
}

// Whether the surface comes to a point at a degenerated edge of a face: an apex, where the
// normals around the point keep pointing different ways however close to it (a cone's tip, a
// pointed B-spline or revolved surface as exchange files bring them), rather than a pole,
// where the surface closes smoothly (a sphere's pole, a dome).
bool IsApex(const TopoDS_Face& f, const TopoDS_Edge& e) {
  try {
    BRepAdaptor_Surface surface(f, false);
    if (surface.GetType() == GeomAbs_Cone) return true;
    if (surface.GetType() == GeomAbs_Sphere) return false;
    double t0 = 0, t1 = 0;
    Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(e, f, t0, t1);
    if (pcurve.IsNull()) return false;
    const gp_Pnt2d a = pcurve->Value(t0), b = pcurve->Value(t1);
    gp_Vec2d along(a, b);
    if (along.Magnitude() < 1e-12) return false;
    // Step off the edge a little into the face, then sample normals along it.
    double u0, u1, v0, v1;
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    gp_Vec2d across(-along.Y(), along.X());
    across.Normalize();
    if (across.Dot(gp_Vec2d(a, gp_Pnt2d(0.5 * (u0 + u1), 0.5 * (v0 + v1)))) < 0) across.Reverse();
    const double step =
        1e-5 * (std::abs(across.X()) * (u1 - u0) + std::abs(across.Y()) * (v1 - v0));
    std::vector<gp_Dir> normals;
    constexpr int kSamples = 8;
    for (int k = 0; k < kSamples; ++k) {
      const gp_Pnt2d uv = pcurve->Value(t0 + (t1 - t0) * (k + 0.5) / kSamples)
                              .Translated(across * step);
      gp_Pnt p;
      gp_Vec du, dv;
      surface.D1(uv.X(), uv.Y(), p, du, dv);
      const gp_Vec n = du.Crossed(dv);
      if (n.Magnitude() > 1e-300) normals.emplace_back(n);
    }
    constexpr double kSpread = 1e-2;  // radians
    for (std::size_t i = 0; i < normals.size(); ++i)
      for (std::size_t j = i + 1; j < normals.size(); ++j)
        if (normals[i].Angle(normals[j]) > kSpread) return true;
  } catch (...) {
  }
  return false;
}

}  // namespace

bool ExplorerOrderWithoutChoice(const TopoDS_Wire& wire, std::vector<TopoDS_Edge>& edges) {
  edges.clear();
  // Each stored edge with the vertices it starts and ends at, in one allocation.
  struct Stored {
    TopoDS_Edge edge;
    TopoDS_Vertex start, end;
    bool taken = false;
  };
  std::vector<Stored> stored;
  stored.reserve(static_cast<size_t>(wire.NbChildren()));
  double tolerance = 0;
  for (TopoDS_Iterator it(wire); it.More(); it.Next()) {
    if (it.Value().ShapeType() != TopAbs_EDGE) return false;
    const TopoDS_Edge& e = TopoDS::Edge(it.Value());
    const TopAbs_Orientation o = e.Orientation();
    if (o != TopAbs_FORWARD && o != TopAbs_REVERSED) return false;
    Stored& s = stored.emplace_back();
    TopExp::Vertices(e, s.start, s.end, true);
    if (s.start.IsNull() || s.end.IsNull()) return false;
    tolerance = std::max(tolerance, BRep_Tool::Tolerance(s.start));
    s.edge = e;
  }
  // Below the modeller's confusion the explorer measures its tolerances from the edges.
  if (stored.empty() || tolerance < Precision::Confusion()) return false;
  // The edge each vertex starts: a scan for short wires, a map for long ones.
  const size_t n = stored.size();
  constexpr size_t kScanned = 16;
  TopTools_DataMapOfShapeInteger startOf;
  if (n > kScanned)
    for (size_t i = 0; i < n; ++i)
      if (!startOf.Bind(stored[i].start, static_cast<int>(i))) return false;
  auto edgeStartingAt = [&](const TopoDS_Vertex& v, size_t& found) {
    if (n > kScanned) {
      const int* i = startOf.Seek(v);
      if (!i) return false;
      found = static_cast<size_t>(*i);
      return true;
    }
    bool any = false;
    for (size_t i = 0; i < n; ++i)
      if (stored[i].start.IsSame(v)) {
        if (any) return false;  // two edges start here: the explorer chooses by the face
        found = i;
        any = true;
      }
    return any;
  };
  // From the first stored edge along the edge each end starts, round to the first again.
  edges.reserve(n);
  size_t k = 0;
  for (size_t count = 0; count < n; ++count) {
    if (stored[k].taken) return false;
    stored[k].taken = true;
    edges.push_back(stored[k].edge);
    if (!edgeStartingAt(stored[k].end, k)) return false;
  }
  // Round all of them, every start was looked up (each is the end of the edge before it).
  return k == 0;
}

namespace {

// The walk below from one shape: a face or an edge met again (the same shape at the same place)
// holds nothing that is not in the maps already, so it is not walked again.
void MapFrom(const TopoDS_Shape& shape, TopTools_IndexedMapOfShape& faces, TopTools_IndexedMapOfShape& edges,
             TopTools_IndexedMapOfShape& vertices) {
  switch (shape.ShapeType()) {
    case TopAbs_FACE: {
      const int known = faces.Extent();
      if (faces.Add(shape) <= known) return;
      break;
    }
    case TopAbs_EDGE: {
      const int known = edges.Extent();
      if (edges.Add(shape) <= known) return;
      break;
    }
    case TopAbs_VERTEX:
      vertices.Add(shape);
      return;
    default:
      break;
  }
  for (TopoDS_Iterator it(shape); it.More(); it.Next()) MapFrom(it.Value(), faces, edges, vertices);
}

}  // namespace

void MapFacesEdgesVertices(const TopoDS_Shape& shape, TopTools_IndexedMapOfShape& faces,
                           TopTools_IndexedMapOfShape& edges, TopTools_IndexedMapOfShape& vertices) {
  faces.Clear();
  edges.Clear();
  vertices.Clear();
  if (!shape.IsNull()) MapFrom(shape, faces, edges, vertices);
}

EdgeObj* Generation::EdgeOf(const TopoDS_Shape& e) const {
  int i = edgeMap.FindIndex(e);
  if (i <= 0) return nullptr;
  int h = hostEdgeOfMap[i];
  return h < 0 ? nullptr : edges[h].get();
}

VertexObj* Generation::VertexOf(const TopoDS_Shape& v) const {
  int i = vertexMap.FindIndex(v);
  if (i <= 0) return nullptr;
  int h = hostVertexOfMap[i];
  return h < 0 ? nullptr : vertices[h].get();
}

FaceObj* Generation::FaceOf(const TopoDS_Shape& f) const {
  int i = faceMap.FindIndex(f);
  return i <= 0 ? nullptr : faces[i - 1].get();
}

std::unique_ptr<Generation> BuildGeneration(BodyObj* body, const TopoDS_Shape& shape) {
  auto g = std::make_unique<Generation>();
  Generation* gp = g.get();
  g->shape = shape;
  if (shape.IsNull()) return g;
  MapFacesEdgesVertices(shape, g->faceMap, g->edgeMap, g->vertexMap);

  // Host edges: edges used by some face other than as a seam or a degenerated edge; plus the
  // edges of wire bodies (no faces).
  const int nEdges = g->edgeMap.Extent();
  std::vector<bool> isHostEdge(nEdges + 1, false), inFace(nEdges + 1, false);
  // The seams of each face (edge map indices): edges on its closed surface that the face uses
  // twice, once each way. An edge on the seam line between two faces of one surface (a Boolean
  // splits a periodic face there) has both curves on the surface too, yet it is a real edge of
  // each face. One pass over the face's edges; the modeller's closed-edge test (slow where
  // locations nest deeply) only for the edges used both ways.
  std::vector<std::vector<int>> seams(g->faceMap.Extent() + 1);
  auto isSeam = [&seams](int fi, int index) {
    return std::find(seams[fi].begin(), seams[fi].end(), index) != seams[fi].end();
  };
  constexpr int kAlong = 1, kAgainst = 2, kMet = 4;
  std::vector<int> uses(nEdges + 1, 0);  // the face's uses of each edge: kAlong | kAgainst | kMet
  std::vector<int> met;                  // the face's edges, each once, as first met
  for (int fi = 1; fi <= g->faceMap.Extent(); ++fi) {
    const TopoDS_Face& f = TopoDS::Face(g->faceMap(fi));
    met.clear();
    for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
      const int index = g->edgeMap.FindIndex(ex.Current());
      const TopAbs_Orientation o = ex.Current().Orientation();
      if (!uses[index]) met.push_back(index);
      uses[index] |= kMet | (o == TopAbs_FORWARD ? kAlong : o == TopAbs_REVERSED ? kAgainst : 0);
    }
    for (int index : met) {
      inFace[index] = true;
      const TopoDS_Edge& e = TopoDS::Edge(g->edgeMap(index));
      if ((uses[index] & (kAlong | kAgainst)) == (kAlong | kAgainst) && BRep_Tool::IsClosed(e, f))
        seams[fi].push_back(index);
      else if (!BRep_Tool::Degenerated(e))
        isHostEdge[index] = true;
      uses[index] = 0;
    }
  }
  for (int i = 1; i <= nEdges; ++i)
    if (!inFace[i] && !BRep_Tool::Degenerated(TopoDS::Edge(g->edgeMap(i)))) isHostEdge[i] = true;
  g->hostEdgeOfMap.assign(nEdges + 1, -1);
  for (int i = 1; i <= nEdges; ++i) {
    if (!isHostEdge[i]) continue;
    g->hostEdgeOfMap[i] = static_cast<int>(g->edges.size());
    g->edges.push_back(std::make_unique<EdgeObj>(
        body, gp, TopoDS::Edge(g->edgeMap(i).Oriented(TopAbs_FORWARD))));
  }

  // Faces, loops and co-edges.
  std::vector<bool> isApex(g->vertexMap.Extent() + 1, false);
  std::vector<std::pair<LoopObj*, int>> apexLoops;
  std::vector<int> faceOfEdge(g->edges.size(), 0);  // the last face (1-based) that took the edge
  for (int fi = 1; fi <= g->faceMap.Extent(); ++fi) {
    const TopoDS_Face& f = TopoDS::Face(g->faceMap(fi));
    auto face = std::make_unique<FaceObj>(body, gp, f);
    face->index = fi - 1;
    TopoDS_Wire outerWire = BRepTools::OuterWire(f);
    std::vector<TopoDS_Wire> wires;
    if (!outerWire.IsNull()) wires.push_back(outerWire);
    // The wire as the face uses it (its last use where it comes twice): a scan of the face's
    // wires where they are few, else looked up by the wire in a map, so that a face of
    // thousands of loops is read in time linear in them.
    std::vector<TopoDS_Shape> faceWires;
    faceWires.reserve(static_cast<size_t>(f.NbChildren()));
    for (TopoDS_Iterator it(f); it.More(); it.Next()) {
      if (it.Value().ShapeType() != TopAbs_WIRE) continue;
      faceWires.push_back(it.Value());
      if (!outerWire.IsNull() && it.Value().IsSame(outerWire)) continue;
      wires.push_back(TopoDS::Wire(it.Value()));
    }
    constexpr size_t kScannedWires = 16;
    TopTools_DataMapOfShapeShape used;
    if (faceWires.size() > kScannedWires)
      for (const TopoDS_Shape& w : faceWires) used.Bind(w, w);
    auto usedWire = [&](const TopoDS_Wire& wire) -> const TopoDS_Shape* {
      if (faceWires.size() > kScannedWires) return used.Seek(wire);
      for (size_t i = faceWires.size(); i-- > 0;)
        if (faceWires[i].IsSame(wire)) return &faceWires[i];
      return nullptr;
    };
    // The face's parameter box, which the wire explorer takes on cones and B-spline and Bezier
    // surfaces for its tolerances in the parameter plane: made once for all the face's wires
    // that need the explorer (it would make it again for each).
    bool boxMade = false;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    std::vector<LoopObj*> faceLoops;
    std::vector<TopoDS_Edge> ordered;
    for (const TopoDS_Wire& wire : wires) {
      // The wire as the face uses it: outer wire first, edges in the face's sense.
      const TopoDS_Shape* inFace = usedWire(wire);
      TopoDS_Wire w = inFace ? TopoDS::Wire(*inFace) : wire;
      std::vector<Run> runs(1);
      std::vector<TopoDS_Vertex> apexes;
      // The explorer's order, walked without the explorer where no vertex starts two edges (it
      // needs the face and its tolerances only to choose between such edges).
      if (!ExplorerOrderWithoutChoice(w, ordered)) {
        if (!boxMade) {
          const GeomAbs_SurfaceType type = BRepAdaptor_Surface(f, false).GetType();
          if (type == GeomAbs_Cone || type == GeomAbs_BSplineSurface || type == GeomAbs_BezierSurface)
            if (!face->UVBox(u0, u1, v0, v1)) BRepTools::UVBounds(f, u0, u1, v0, v1);
        }
        boxMade = true;
        ordered.clear();
        BRepTools_WireExplorer wex;
        wex.Init(w, f, u0, u1, v0, v1);
        if (!wex.More()) {
          // An explorer that cannot order the wire: take its edges as stored.
          for (TopExp_Explorer ex(w, TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
            if (BRep_Tool::Degenerated(e)) continue;
            const int index = g->edgeMap.FindIndex(e);
            if (isSeam(fi, index)) continue;
            int h = g->hostEdgeOfMap[index];
            if (h >= 0) runs.back().uses.push_back({h, e.Orientation() == TopAbs_FORWARD});
          }
        }
        for (; wex.More(); wex.Next()) ordered.push_back(wex.Current());
      }
      for (const TopoDS_Edge& e : ordered) {
        if (BRep_Tool::Degenerated(e)) {
          // Inside a chain the neighbours meet again at its vertex (the runs are joined by
          // vertex below); alone it may be an apex.
          if (IsApex(f, e)) apexes.push_back(TopExp::FirstVertex(e));
          runs.emplace_back();
          continue;
        }
        const int index = g->edgeMap.FindIndex(e);
        if (isSeam(fi, index)) {
          runs.emplace_back();
          continue;
        }
        int h = g->hostEdgeOfMap[index];
        if (h < 0) continue;
        runs.back().uses.push_back({h, e.Orientation() == TopAbs_FORWARD});
      }
      for (Run& chain : MergeRuns(*g, std::move(runs))) {
        auto loop = std::make_unique<LoopObj>(body, gp);
        loop->face = face.get();
        loop->wire = w;
        std::vector<CoEdgeObj*> ces;
        for (const Use& u : chain.uses) {
          // The face's edges in the order their first co-edges come.
          if (faceOfEdge[u.edge] != fi) {
            faceOfEdge[u.edge] = fi;
            face->edges.push_back(g->edges[u.edge].get());
          }
          auto ce = std::make_unique<CoEdgeObj>(body, gp);
          ce->loop = loop.get();
          ce->edge = g->edges[u.edge].get();
          ce->along = u.along;
          ces.push_back(ce.get());
          g->edges[u.edge]->coedges.push_back(ce.get());
          g->coedges.push_back(std::move(ce));
        }
        for (std::size_t k = 0; k < ces.size(); ++k) ces[k]->next = ces[(k + 1) % ces.size()];
        loop->coedges = std::move(ces);
        faceLoops.push_back(loop.get());
        g->loops.push_back(std::move(loop));
      }
      for (const TopoDS_Vertex& v : apexes) {
        bool onChain = false;
        for (LoopObj* l : faceLoops)
          for (CoEdgeObj* ce : l->coedges) {
            TopoDS_Vertex a, b;
            TopExp::Vertices(ce->edge->edge, a, b);
            onChain = onChain || a.IsSame(v) || b.IsSame(v);
          }
        if (onChain) continue;
        auto loop = std::make_unique<LoopObj>(body, gp);
        loop->face = face.get();
        loop->wire = w;
        int mapIndex = g->vertexMap.FindIndex(v);
        isApex[mapIndex] = true;
        apexLoops.emplace_back(loop.get(), mapIndex);  // vertex objects come later
        faceLoops.push_back(loop.get());
        g->loops.push_back(std::move(loop));
      }
    }
    for (std::size_t k = 0; k < faceLoops.size(); ++k) {
      faceLoops[k]->outer = (k == 0);
      faceLoops[k]->next = k + 1 < faceLoops.size() ? faceLoops[k + 1] : nullptr;
    }
    face->loops = std::move(faceLoops);
    g->faces.push_back(std::move(face));
  }

  // Partners: the other uses of the same edge, in face order.
  for (auto& e : g->edges) {
    auto& ces = e->coedges;
    for (std::size_t k = 0; k < ces.size(); ++k)
      ces[k]->partner = ces.size() > 1 ? ces[(k + 1) % ces.size()] : nullptr;
  }

  // Host vertices: ends of edges that are not closed, and apexes.
  const int nVerts = g->vertexMap.Extent();
  std::vector<bool> isHostVertex(nVerts + 1, false);
  // Each host edge's end vertices by vertex map index; none (0) for a closed edge.
  std::vector<std::pair<int, int>> ends(g->edges.size(), {0, 0});
  for (size_t k = 0; k < g->edges.size(); ++k) {
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(g->edges[k]->edge, v1, v2);
    if (v1.IsNull() || v2.IsNull() || v1.IsSame(v2)) continue;
    ends[k] = {g->vertexMap.FindIndex(v1), g->vertexMap.FindIndex(v2)};
    isHostVertex[ends[k].first] = true;
    isHostVertex[ends[k].second] = true;
  }
  for (int i = 1; i <= nVerts; ++i)
    if (isApex[i]) isHostVertex[i] = true;
  g->hostVertexOfMap.assign(nVerts + 1, -1);
  for (int i = 1; i <= nVerts; ++i) {
    if (!isHostVertex[i]) continue;
    g->hostVertexOfMap[i] = static_cast<int>(g->vertices.size());
    g->vertices.push_back(std::make_unique<VertexObj>(body, gp, TopoDS::Vertex(g->vertexMap(i))));
  }
  for (auto& [loop, mapIndex] : apexLoops)
    loop->apex = g->vertices[g->hostVertexOfMap[mapIndex]].get();
  auto vertexAt = [gp](int mapIndex) {
    const int h = mapIndex > 0 ? gp->hostVertexOfMap[mapIndex] : -1;
    return h < 0 ? nullptr : gp->vertices[h].get();
  };
  for (size_t k = 0; k < g->edges.size(); ++k) {
    EdgeObj* e = g->edges[k].get();
    const auto [v1, v2] = ends[k];
    if (v1 == 0 && v2 == 0) continue;
    e->start = vertexAt(v1);
    e->end = vertexAt(v2);
    e->start->edges.push_back(e);
    if (e->end != e->start) e->end->edges.push_back(e);
  }
  return g;
}

}  // namespace halvory::platform::geometry
