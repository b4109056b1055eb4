#include "platform/host/geometry/StlShell.h"

#include <BRep_Builder.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Poly_Triangulation.hxx>
#include <Precision.hxx>
#include <RWStl.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace halvory::platform::geometry {

namespace stlshell {

// Coordinates beyond this many tolerances from the origin have no grid cell of their own.
constexpr double kLargestCell = 1e15;

struct Cell {
  std::int64_t x, y, z;
  bool operator==(const Cell&) const = default;
};

struct CellHash {
  std::size_t operator()(const Cell& c) const noexcept {
    std::uint64_t h = std::uint64_t(c.x) * 0x9E3779B97F4A7C15ull;
    h ^= std::uint64_t(c.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= std::uint64_t(c.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return std::size_t(h);
  }
};

// Joins points closer than the tolerance: each point is looked for among the kept points of its
// grid cell and the 26 around it, so the work stays linear in the points.
class PointMerger {
 public:
  explicit PointMerger(double tolerance) : tol_(tolerance), cell_(tolerance > 0 ? tolerance : 1.0) {}

  // The index of the kept point standing for `p`, or -1 for a point that is not a finite number.
  int Add(const gp_Pnt& p) {
    const double c[3] = {p.X() / cell_, p.Y() / cell_, p.Z() / cell_};
    for (double v : c)
      if (!std::isfinite(v) || std::abs(v) > kLargestCell) return -1;
    const Cell home{std::int64_t(std::floor(c[0])), std::int64_t(std::floor(c[1])), std::int64_t(std::floor(c[2]))};
    int found = -1;
    double nearest = tol_;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const auto it = cells_.find(Cell{home.x + dx, home.y + dy, home.z + dz});
          if (it == cells_.end()) continue;
          for (int k : it->second) {
            const double d = points[std::size_t(k)].Distance(p);
            if (d < nearest || (d == 0 && found < 0)) {
              nearest = d;
              found = k;
            }
          }
        }
    if (found >= 0) {
      if (nearest > gaps[std::size_t(found)]) gaps[std::size_t(found)] = nearest;
      return found;
    }
    points.push_back(p);
    gaps.push_back(0.0);
    cells_[home].push_back(int(points.size()) - 1);
    return int(points.size()) - 1;
  }

  std::vector<gp_Pnt> points;
  // The farthest a joined point lies from the kept one: the vertex's tolerance covers it.
  std::vector<double> gaps;

 private:
  double tol_, cell_;
  std::unordered_map<Cell, std::vector<int>, CellHash> cells_;
};

struct Triangle {
  std::array<int, 3> corner;  // kept points, in the order that turns about the face's normal
  std::array<int, 3> side;    // edges: side k runs from corner k to corner k + 1
};

struct Side {
  int from, to;               // the edge runs from the lower kept point to the higher
  std::array<int, 2> faces{-1, -1};
};

std::uint64_t SideKey(int a, int b) {
  if (a > b) std::swap(a, b);
  return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}

// Whether triangle `t` runs along side `s` from its lower point to its higher.
bool RunsForward(const Triangle& t, int k, const Side& s) { return t.corner[std::size_t(k)] == s.from; }

}  // namespace stlshell

TopoDS_Shape ReadStlShape(const std::string& path, double tolerance) {
  using namespace stlshell;
  const Handle(Poly_Triangulation) mesh = RWStl::ReadFile(path.c_str());
  if (mesh.IsNull() || mesh->NbTriangles() == 0) return TopoDS_Shape();

  PointMerger merger(tolerance);
  std::vector<int> keptOf(std::size_t(mesh->NbNodes()) + 1, -1);
  for (int i = 1; i <= mesh->NbNodes(); ++i) {
    keptOf[std::size_t(i)] = merger.Add(mesh->Node(i));
    if (keptOf[std::size_t(i)] < 0) return TopoDS_Shape();
  }

  std::vector<Triangle> triangles;
  triangles.reserve(std::size_t(mesh->NbTriangles()));
  std::vector<Side> sides;
  std::unordered_map<std::uint64_t, int> sideOf;
  sideOf.reserve(std::size_t(mesh->NbTriangles()) * 2);
  for (int i = 1; i <= mesh->NbTriangles(); ++i) {
    int n[3];
    mesh->Triangle(i).Get(n[0], n[1], n[2]);
    Triangle t;
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
      inside = inside && n[k] >= 1 && n[k] <= mesh->NbNodes();
      t.corner[std::size_t(k)] = inside ? keptOf[std::size_t(n[k])] : -1;
    }
    if (!inside || t.corner[0] == t.corner[1] || t.corner[1] == t.corner[2] || t.corner[2] == t.corner[0]) continue;
    const gp_Pnt& a = merger.points[std::size_t(t.corner[0])];
    const gp_Vec normal = gp_Vec(a, merger.points[std::size_t(t.corner[1])]) ^ gp_Vec(a, merger.points[std::size_t(t.corner[2])]);
    if (normal.Magnitude() <= gp::Resolution()) continue;
    const int index = int(triangles.size());
    for (int k = 0; k < 3; ++k) {
      const int p = t.corner[std::size_t(k)], q = t.corner[std::size_t((k + 1) % 3)];
      // A side shared by two triangles is one edge; a third triangle on it gets an edge of its own.
      auto [it, added] = sideOf.try_emplace(SideKey(p, q), int(sides.size()));
      if (!added && sides[std::size_t(it->second)].faces[1] >= 0) {
        it->second = int(sides.size());
        added = true;
      }
      if (added) sides.push_back(Side{std::min(p, q), std::max(p, q)});
      Side& s = sides[std::size_t(it->second)];
      s.faces[s.faces[0] < 0 ? 0 : 1] = index;
      t.side[std::size_t(k)] = it->second;
    }
    triangles.push_back(t);
  }
  if (triangles.empty()) return TopoDS_Shape();

  // Each connected piece is walked from its first triangle: a neighbour that runs along the
  // shared side the same way is turned over, so that the piece's faces agree where they can.
  std::vector<int> piece(triangles.size(), -1);
  int pieces = 0;
  std::vector<int> queue;
  for (std::size_t start = 0; start < triangles.size(); ++start) {
    if (piece[start] >= 0) continue;
    piece[start] = pieces;
    queue.assign(1, int(start));
    for (std::size_t q = 0; q < queue.size(); ++q) {
      const Triangle& t = triangles[std::size_t(queue[q])];
      for (int k = 0; k < 3; ++k) {
        const Side& s = sides[std::size_t(t.side[std::size_t(k)])];
        const int other = s.faces[0] == queue[q] ? s.faces[1] : s.faces[0];
        if (other < 0 || piece[std::size_t(other)] >= 0) continue;
        Triangle& u = triangles[std::size_t(other)];
        int j = 0;
        while (u.side[std::size_t(j)] != t.side[std::size_t(k)]) ++j;
        if (RunsForward(u, j, s) == RunsForward(t, k, s)) {
          std::swap(u.corner[1], u.corner[2]);
          std::swap(u.side[0], u.side[2]);
        }
        piece[std::size_t(other)] = pieces;
        queue.push_back(other);
      }
    }
    ++pieces;
  }

  BRep_Builder builder;
  std::vector<TopoDS_Vertex> vertices(merger.points.size());
  auto vertex = [&](int p) -> const TopoDS_Vertex& {
    TopoDS_Vertex& v = vertices[std::size_t(p)];
    if (v.IsNull())
      builder.MakeVertex(v, merger.points[std::size_t(p)],
                         std::max(Precision::Confusion(), 1.001 * merger.gaps[std::size_t(p)]));
    return v;
  };
  std::vector<TopoDS_Edge> edges(sides.size());
  for (std::size_t i = 0; i < sides.size(); ++i) {
    // Kept points are apart, so every side has a length and a direction.
    const gp_Pnt& p = merger.points[std::size_t(sides[i].from)];
    const gp_Pnt& q = merger.points[std::size_t(sides[i].to)];
    const double length = p.Distance(q);
    TopoDS_Edge& e = edges[i];
    builder.MakeEdge(e, new Geom_Line(p, gp_Dir(gp_Vec(p, q))), Precision::Confusion());
    const TopoDS_Vertex first = TopoDS::Vertex(vertex(sides[i].from).Oriented(TopAbs_FORWARD));
    const TopoDS_Vertex last = TopoDS::Vertex(vertex(sides[i].to).Oriented(TopAbs_REVERSED));
    builder.Add(e, first);
    builder.Add(e, last);
    builder.Range(e, 0.0, length);
    builder.UpdateVertex(first, 0.0, e, Precision::Confusion());
    builder.UpdateVertex(last, length, e, Precision::Confusion());
  }

  std::vector<TopoDS_Shell> shells(static_cast<std::size_t>(pieces));
  std::vector<int> faceCount(std::size_t(pieces), 0);
  std::vector<bool> closed(std::size_t(pieces), true);
  std::vector<TopoDS_Face> lone(static_cast<std::size_t>(pieces));
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const Triangle& t = triangles[i];
    const gp_Pnt& a = merger.points[std::size_t(t.corner[0])];
    const gp_Pnt& b = merger.points[std::size_t(t.corner[1])];
    const gp_Pnt& c = merger.points[std::size_t(t.corner[2])];
    const gp_Dir normal(gp_Vec(a, b) ^ gp_Vec(a, c));
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    for (int k = 0; k < 3; ++k) {
      const Side& s = sides[std::size_t(t.side[std::size_t(k)])];
      const TopoDS_Edge& e = edges[std::size_t(t.side[std::size_t(k)])];
      builder.Add(wire, RunsForward(t, k, s) ? e : TopoDS::Edge(e.Reversed()));
      if (s.faces[1] < 0) closed[std::size_t(piece[i])] = false;
    }
    wire.Closed(true);
    TopoDS_Face face;
    builder.MakeFace(face, new Geom_Plane(gp_Ax3(a, normal, gp_Dir(gp_Vec(a, b)))), Precision::Confusion());
    builder.Add(face, wire);
    TopoDS_Shell& shell = shells[std::size_t(piece[i])];
    if (shell.IsNull()) {
      builder.MakeShell(shell);
      lone[std::size_t(piece[i])] = face;
    }
    builder.Add(shell, face);
    ++faceCount[std::size_t(piece[i])];
  }

  std::vector<TopoDS_Shape> parts;
  for (int p = 0; p < pieces; ++p) {
    if (faceCount[std::size_t(p)] == 1) {
      parts.push_back(lone[std::size_t(p)]);
      continue;
    }
    shells[std::size_t(p)].Closed(closed[std::size_t(p)]);
    parts.push_back(shells[std::size_t(p)]);
  }
  if (parts.size() == 1) return parts.front();
  TopoDS_Compound all;
  builder.MakeCompound(all);
  for (const TopoDS_Shape& s : parts) builder.Add(all, s);
  return all;
}

}  // namespace halvory::platform::geometry
