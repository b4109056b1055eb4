// Tessellation of bodies into facets, fins and vertices. Vertices on an edge are shared by the
// faces on both sides through the modeller's edge discretisation, so closed bodies give
// watertight meshes.
#include "platform/host/ITessellation.h"

#include <functional>
#include <map>
#include <numeric>
#include <optional>

#include "platform/host/geometry/HostGeometry.h"
#include "platform/host/geometry/Mesh.h"

namespace halvory::platform::geometry {

// The tolerance is a thousandth of the bounding box diagonal, so a box of 3 by 4 by 12 gives about
// 0.013. An empty box, whether from an empty shape or from a failed bounding, and a zero diagonal
// both fall back to 1e-3. The result is therefore positive, which the division by the tolerance in
// EnsureMesh needs.
double DefaultMeshTolerance(const TopoDS_Shape& shape) {
  Bnd_Box b;
  try {
    BRepBndLib::Add(shape, b);
  } catch (...) {
  }
  if (b.IsVoid()) return 1e-3;
  double x0, y0, z0, x1, y1, z1;
  b.Get(x0, y0, z0, x1, y1, z1);
  double d = gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1));
  return d > 0 ? d / 1000.0 : 1e-3;
}

namespace {

// The mesher works to fixed precisions in space (1e-7): a display mesh whose chord tolerance
// comes near them (a model of a fraction of a millimetre in metres) takes it tens of
// milliseconds a face for a handful of triangles. Such a body is meshed enlarged so that its
// tolerance is at least this, and its nodes are brought back.
constexpr double kLeastDisplayTolerance = 1e-4;

// The triangulations of `faces`, meshed on a copy enlarged `factor` times about the origin,
// brought back to the body's size. Their parameter nodes are those of the enlarged surfaces
// and are dropped: only the display's points are read from such a mesh.
void ShrinkTriangulations(const std::vector<TopoDS_Face>& faces, double factor) {
  for (const TopoDS_Face& face : faces) {
    TopLoc_Location loc;
    const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, loc);
    if (tri.IsNull()) continue;
    const gp_Trsf place = loc.Transformation();
    const gp_Trsf back = place.Inverted();
    // Nodes are stored in the triangulation's own frame, while the enlargement was about the
    // model's origin, so each node is placed, scaled and taken back. With a factor of 10 and a
    // placement of +5 in x, a node at 15 is placed at 20, shrinks to 2 and is stored as -3;
    // reading it through the placement gives 2 again.
    for (int i = 1; i <= tri->NbNodes(); ++i) {
      gp_Pnt p = tri->Node(i).Transformed(place);
      p.Scale(gp::Origin(), 1.0 / factor);
      tri->SetNode(i, p.Transformed(back));
    }
    tri->RemoveUVNodes();
  }
}

}  // namespace

// Each generation holds one mesh, keyed by the exact tolerance, angle and minimum size. A request
// with other values replaces it, so callers must fetch triangulations after their own call and not
// keep counting on those of an earlier one.
bool EnsureMesh(Generation& gen, double tolerance, double angle, double minSize) {
  // Resolved before the key is compared, so a request for 0 and one for the computed default find
  // the same mesh.
  if (tolerance <= 0) tolerance = DefaultMeshTolerance(gen.shape);
  if (gen.mesh.tolerance == tolerance && gen.mesh.angle == angle && gen.mesh.minSize == minSize) return true;
  Generation::Mesh made;
  // Only a display mesh (minSize > 0) is made enlarged: a tessellation's parameter nodes and
  // edge parameters must be those of the body's own surfaces and curves.
  const double factor =
      minSize > 0 && tolerance < kLeastDisplayTolerance ? kLeastDisplayTolerance / tolerance : 1.0;
  const bool ok = !gen.shape.IsNull() && Guarded([&] {
    // Topology copied, geometry shared: the mesh goes on the copy's faces and edges only. An
    // enlarged copy has geometry of its own.
    std::function<TopoDS_Shape(const TopoDS_Shape&)> copyOf;
    // Both builders live outside the branches because copyOf captures them by reference and is
    // still called after meshing, when the faces and edges are collected.
    std::optional<BRepBuilderAPI_Copy> copier;
    std::optional<BRepBuilderAPI_Transform> enlarged;
    if (factor == 1.0) {
      // The last argument keeps triangulations already on the source from being carried over to
      // the copy.
      copier.emplace(gen.shape, false, false);
      if (!copier->IsDone()) return false;
      made.shape = copier->Shape();
      copyOf = [&](const TopoDS_Shape& s) { return copier->ModifiedShape(s); };
    } else {
      gp_Trsf scale;
      scale.SetScale(gp::Origin(), factor);
      enlarged.emplace(gen.shape, scale, true);
      if (!enlarged->IsDone()) return false;
      made.shape = enlarged->Shape();
      copyOf = [&](const TopoDS_Shape& s) { return enlarged->ModifiedShape(s); };
    }
    IMeshTools_Parameters parameters;
    // Lengths grow with the body and the angle does not. A tolerance of 2e-5 gives a factor of 5,
    // so the enlarged copy is meshed at 1e-4, which is 2e-5 again once the nodes are shrunk.
    parameters.Deflection = tolerance * factor;
    parameters.Angle = angle;
    // Deflection is taken as a plain length in model units, not as a fraction of each edge's size.
    parameters.Relative = false;
    parameters.InParallel = false;
    // Without a positive minimum size the mesher's own default stands.
    if (minSize > 0) parameters.MinSize = minSize * factor;
    BRepMesh_IncrementalMesh mesh(made.shape, parameters);
    if (!mesh.IsDone()) return false;
    for (int i = 1; i <= gen.faceMap.Extent(); ++i) made.faces.push_back(TopoDS::Face(copyOf(gen.faceMap(i))));
    // The blank entry lets edges be looked up directly by their edgeMap index, which starts at 1.
    // Faces have no such entry: face 3 of faceMap is at faces[2], while edge 3 of edgeMap is at
    // edges[3].
    made.edges.emplace_back();
    for (int i = 1; i <= gen.edgeMap.Extent(); ++i) made.edges.push_back(TopoDS::Edge(copyOf(gen.edgeMap(i))));
    if (factor != 1.0) ShrinkTriangulations(made.faces, factor);
    return true;
  });
  if (ok) {
    // The key is written only after success, so a failed attempt is not recorded under the
    // requested values.
    made.tolerance = tolerance;
    made.angle = angle;
    made.minSize = minSize;
  }
  // This also runs after a failure, so the previous mesh is gone either way and a false result
  // must not be followed by reading the old one.
  gen.mesh = std::move(made);
  return ok;
}

bool EnsureDisplayMesh(Generation& gen) {
  const double tolerance = DefaultMeshTolerance(gen.shape);
  return EnsureMesh(gen, tolerance, 0.5, 5.0 * tolerance);
}

// Reads the stored mesh and never creates one, so EnsureMesh must have succeeded first. The index
// counts from 0. Nodes come back in the triangulation's frame and need the transformation in loc.
// Null is returned for an index out of range and for a face that got no triangles.
Handle(Poly_Triangulation) MeshOfFace(const Generation& gen, int faceIndex, TopLoc_Location& loc) {
  if (gen.mesh.tolerance < 0 || faceIndex < 0 ||
      faceIndex >= static_cast<int>(gen.mesh.faces.size()))
    return nullptr;
  return BRep_Tool::Triangulation(gen.mesh.faces[faceIndex], loc);
}

// An edge carries one polygon for each triangulation it borders, so the triangles and loc passed
// in must be those MeshOfFace gave for the face being walked.
Handle(Poly_PolygonOnTriangulation) MeshOfEdge(const Generation& gen, const TopoDS_Edge& edge,
                                               const Handle(Poly_Triangulation)& triangles,
                                               const TopLoc_Location& loc) {
  // The caller passes an edge of the body, not of the meshed copy; its index leads to the copy
  // that holds the polygon. FindIndex gives 0 for an unknown edge.
  const int i = gen.edgeMap.FindIndex(edge);
  if (i <= 0 || i >= static_cast<int>(gen.mesh.edges.size())) return nullptr;
  // The orientation picks the side of a seam.
  const TopoDS_Edge copy = TopoDS::Edge(gen.mesh.edges[i].Oriented(edge.Orientation()));
  return BRep_Tool::PolygonOnTriangulation(copy, triangles, loc);
}

namespace {

// Tessellate fills flat tables and the getters only read them, so a changed tolerance or match
// type has no effect until the next Tessellate. Facets, fins and vertices are numbered from 0 and
// the numbers hold until that call. A fin is one directed side of a triangle, and fin f belongs to
// facet f / 3.
class Tessellation final : public com::ComObject<ITessellation> {
 public:
  Tessellation(BodyObj* body, std::vector<FaceObj*> faces)
      : body_(static_cast<IBody2*>(body)), faces_(std::move(faces)) {
    tolerance_ = DefaultMeshTolerance(body->shape());
  }

  HRESULT get_Tolerance(double* t) override {
    HOST_REQUEST("ITessellation::get_Tolerance");
    if (!t) return E_POINTER;
    HOST_ANSWER(t, double);
    *t = tolerance_;
    return S_OK;
  }
  HRESULT put_Tolerance(double t) override {
    HOST_REQUEST("ITessellation::put_Tolerance");
    // Written as a negated comparison so that NaN is refused too; t <= 0 would let it through.
    if (!(t > 0)) return E_INVALIDARG;
    tolerance_ = t;
    return S_OK;
  }
  HRESULT put_AngleTolerance(double a) override {
    HOST_REQUEST("ITessellation::put_AngleTolerance");
    if (!(a > 0)) return E_INVALIDARG;
    angle_ = a;
    return S_OK;
  }
  // These five switches are accepted but not stored, so Tessellate builds the same tables whatever
  // they are set to.
  HRESULT put_NeedFaceFacetMap(VARIANT_BOOL) override { return Option("put_NeedFaceFacetMap"); }
  HRESULT put_NeedVertexNormal(VARIANT_BOOL) override { return Option("put_NeedVertexNormal"); }
  HRESULT put_NeedVertexParams(VARIANT_BOOL) override { return Option("put_NeedVertexParams"); }
  HRESULT put_NeedEdgeFinMap(VARIANT_BOOL) override { return Option("put_NeedEdgeFinMap"); }
  HRESULT put_ImprovedQuality(VARIANT_BOOL) override { return Option("put_ImprovedQuality"); }
  HRESULT put_MatchType(long type) override {
    HOST_REQUEST("ITessellation::put_MatchType");
    // With 1, nodes on common edges and vertices are joined across faces. With 0 each face keeps
    // its own vertices and no edge steps are recorded, so IGetFinEdge finds no edge and co-fins
    // are found only within a face.
    if (type != 0 && type != 1) return E_INVALIDARG;
    match_ = type;
    return S_OK;
  }

  HRESULT Tessellate(VARIANT_BOOL* done) override;

  HRESULT GetFacetCount(long* n) override { return Count("GetFacetCount", facetFace_.size(), n); }
  HRESULT GetFinCount(long* n) override { return Count("GetFinCount", finVertex_.size() / 2, n); }
  HRESULT GetVertexCount(long* n) override { return Count("GetVertexCount", points_.size(), n); }
  HRESULT GetFaceFacetCount(IFace2* face, long* n) override {
    HOST_REQUEST("ITessellation::GetFaceFacetCount");
    if (!n) return E_POINTER;
    HOST_ANSWER(n, long);
    int f = FaceSlot(face);
    if (f < 0) return E_INVALIDARG;
    *n = faceFacetCount_[f];
    return S_OK;
  }
  HRESULT IGetFaceFacets(IFace2* face, long count, long* facets) override {
    HOST_REQUEST("ITessellation::IGetFaceFacets");
    if (!facets) return E_POINTER;
    int f = FaceSlot(face);
    if (f < 0) return E_INVALIDARG;
    // Tessellate emits facets face by face, so a face's facets are one unbroken run. For a face
    // with 12 facets starting at 30, a count of 20 writes 30 to 41 and returns S_FALSE, while a
    // count of 5 writes 30 to 34 and returns S_OK.
    long n = std::min<long>(count, faceFacetCount_[f]);
    for (long i = 0; i < n; ++i) facets[i] = faceFirstFacet_[f] + i;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT GetFacetFinCount(long facet, long* n) override {
    HOST_REQUEST("ITessellation::GetFacetFinCount");
    if (!n) return E_POINTER;
    HOST_ANSWER(n, long);
    if (!ValidFacet(facet)) return E_INVALIDARG;
    *n = 3;
    return S_OK;
  }
  HRESULT IGetFacetFins(long facet, long count, long* fins) override {
    HOST_REQUEST("ITessellation::IGetFacetFins");
    if (!fins) return E_POINTER;
    if (!ValidFacet(facet)) return E_INVALIDARG;
    long n = std::min<long>(count, 3);
    for (long i = 0; i < n; ++i) fins[i] = 3 * facet + i;
    return n == count ? S_OK : S_FALSE;
  }
  // The face is handed out with a reference added, which the caller must release.
  HRESULT IGetFacetFace(long facet, IFace2** face) override {
    HOST_REQUEST("ITessellation::IGetFacetFace");
    if (!face) return E_POINTER;
    if (!ValidFacet(facet)) return E_INVALIDARG;
    *face = faces_[facetFace_[facet]];
    (*face)->AddRef();
    return S_OK;
  }
  HRESULT IGetFinVertices(long fin, long* v) override {
    HOST_REQUEST("ITessellation::IGetFinVertices");
    if (!v) return E_POINTER;
    if (!ValidFin(fin)) return E_INVALIDARG;
    v[0] = finVertex_[2 * fin];
    v[1] = finVertex_[2 * fin + 1];
    return S_OK;
  }
  HRESULT IGetFinCoFin(long fin, long* cofin) override {
    HOST_REQUEST("ITessellation::IGetFinCoFin");
    if (!cofin) return E_POINTER;
    if (!ValidFin(fin)) return E_INVALIDARG;
    // Neighbouring facets with matching winding run along their common side in opposite
    // directions, so the co-fin of 2 to 5 is stored under 5 to 2. An open border gives -1 and
    // still S_OK.
    auto it = finsByPair_.find({finVertex_[2 * fin + 1], finVertex_[2 * fin]});
    *cofin = it == finsByPair_.end() ? -1 : it->second;
    return S_OK;
  }
  HRESULT IGetFinEdge(long fin, IEdge** edge) override {
    HOST_REQUEST("ITessellation::IGetFinEdge");
    if (!edge) return E_POINTER;
    if (!ValidFin(fin)) return E_INVALIDARG;
    long a = finVertex_[2 * fin], b = finVertex_[2 * fin + 1];
    // Edge pairs are stored with the smaller vertex first, since both fins along an edge must find
    // it whatever their direction. A fin inside a face has no entry and gives null with S_FALSE.
    auto it = edgeOfPair_.find({std::min(a, b), std::max(a, b)});
    *edge = it == edgeOfPair_.end() ? nullptr : it->second;
    if (!*edge) return S_FALSE;
    (*edge)->AddRef();
    return S_OK;
  }
  HRESULT IGetVertexPoint(long vertex, double* xyz) override {
    HOST_REQUEST("ITessellation::IGetVertexPoint");
    if (!xyz) return E_POINTER;
    if (vertex < 0 || vertex >= static_cast<long>(points_.size())) return E_INVALIDARG;
    xyz[0] = points_[vertex].X();
    xyz[1] = points_[vertex].Y();
    xyz[2] = points_[vertex].Z();
    return S_OK;
  }
  HRESULT IGetVertexNormal(long vertex, double* xyz) override {
    HOST_REQUEST("ITessellation::IGetVertexNormal");
    if (!xyz) return E_POINTER;
    if (vertex < 0 || vertex >= static_cast<long>(normals_.size())) return E_INVALIDARG;
    xyz[0] = normals_[vertex].X();
    xyz[1] = normals_[vertex].Y();
    xyz[2] = normals_[vertex].Z();
    return S_OK;
  }

 private:
  HRESULT Option(const char* name) {
    HOST_REQUEST(std::string("ITessellation::").append(name));
    return S_OK;
  }
  HRESULT Count(const char* name, std::size_t value, long* out) {
    HOST_REQUEST(std::string("ITessellation::").append(name));
    if (!out) return E_POINTER;
    HOST_ANSWER(out, long);
    *out = static_cast<long>(value);
    return S_OK;
  }
  // The slot is the position in the chosen faces, not the face's index in the body. Matching is by
  // object identity, and -1 means the face is not part of this tessellation.
  int FaceSlot(IFace2* face) const {
    FaceObj* f = AsFace(face);
    for (std::size_t i = 0; i < faces_.size(); ++i)
      if (faces_[i] == f) return static_cast<int>(i);
    return -1;
  }
  bool ValidFacet(long facet) const {
    return facet >= 0 && facet < static_cast<long>(facetFace_.size());
  }
  bool ValidFin(long fin) const {
    // Checks the second vertex entry of the fin as well: with 6 entries fin 2 ends at entry 5 and
    // passes, while fin 3 would need entry 7.
    return fin >= 0 && 2 * fin + 1 < static_cast<long>(finVertex_.size());
  }

  ComPtr<IBody2> body_;
  std::vector<FaceObj*> faces_;  // kept alive by body_
  double tolerance_;
  double angle_ = 0.5;
  long match_ = 1;
  // One entry per facet, holding a slot in faces_.
  std::vector<int> facetFace_;
  std::vector<long> faceFirstFacet_, faceFacetCount_;
  std::vector<long> finVertex_;  // two per fin
  std::vector<gp_Pnt> points_;
  std::vector<gp_Vec> normals_;
  // Keyed by start and end vertex in the fin's own direction; edgeOfPair_ ignores direction.
  std::map<std::pair<long, long>, long> finsByPair_;
  std::map<std::pair<long, long>, EdgeObj*> edgeOfPair_;
};

// Union-find over mesh nodes.
struct Groups {
  std::vector<int> parent;
  // Must be called once for each node pushed to nodePoint, because the number it gives is used as
  // the node's index there.
  int Add() {
    parent.push_back(static_cast<int>(parent.size()));
    return parent.back();
  }
  // Each step points a node at its grandparent, which shortens the chain for later calls. The root
  // may be any node of the group, not necessarily the lowest.
  int Find(int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  }
  void Join(int a, int b) { parent[Find(a)] = Find(b); }
};

// Runs in three passes: collect every face's nodes and join those that coincide by topology,
// number the joined groups as vertices, then write facets and fins with those numbers. The order
// matters, since a later face can still join nodes of earlier ones. A meshing failure is reported
// through done with S_OK and leaves the tables empty.
HRESULT Tessellation::Tessellate(VARIANT_BOOL* done) {
  HOST_REQUEST("ITessellation::Tessellate");
  if (!done) return E_POINTER;
  HOST_ANSWER(done, VARIANT_BOOL);
  facetFace_.clear();
  faceFirstFacet_.assign(faces_.size(), 0);
  faceFacetCount_.assign(faces_.size(), 0);
  finVertex_.clear();
  points_.clear();
  normals_.clear();
  finsByPair_.clear();
  edgeOfPair_.clear();
  // The faces' own topology: a Boolean since the request leaves them answering for the old
  // shape.
  Generation& g = *faces_.front()->gen();
  if (!EnsureMesh(g, tolerance_, angle_)) {
    *done = 0;
    return S_OK;
  }
  Groups groups;
  std::vector<gp_Pnt> nodePoint;
  std::vector<gp_Vec> nodeNormal;
  // Vertices use negated indices so they cannot meet edge keys: vertex 4 is (-4, 0), and the third
  // node along edge 4 is (4, 2).
  std::map<std::pair<int, int>, int> keyed;  // (kind-tagged shape index, position) -> node
  struct FaceMesh {
    int firstNode = 0;
    Handle(Poly_Triangulation) tri;
    TopLoc_Location loc;
  };
  std::vector<FaceMesh> meshes(faces_.size());
  std::vector<std::tuple<int, int, EdgeObj*>> edgeSteps;  // consecutive nodes on an edge
  for (std::size_t fi = 0; fi < faces_.size(); ++fi) {
    FaceObj* f = faces_[fi];
    FaceMesh& m = meshes[fi];
    m.tri = MeshOfFace(g, f->index, m.loc);
    m.firstNode = static_cast<int>(nodePoint.size());
    if (m.tri.IsNull()) continue;
    const gp_Trsf& t = m.loc.Transformation();
    Handle(Geom_Surface) surface = BRep_Tool::Surface(f->face);
    bool reversed = f->face.Orientation() == TopAbs_REVERSED;
    for (int i = 1; i <= m.tri->NbNodes(); ++i) {
      groups.Add();
      nodePoint.push_back(m.tri->Node(i).Transformed(t));
      gp_Vec n(0, 0, 0);
      if (m.tri->HasUVNodes()) {
        // The parameters are evaluated on the body's own surface, which holds only for a mesh that
        // was not made enlarged. Nodes without a defined normal keep a zero vector.
        gp_Pnt2d uv = m.tri->UVNode(i);
        GeomLProp_SLProps props(surface, uv.X(), uv.Y(), 1, 1e-9);
        if (props.IsNormalDefined()) n = gp_Vec(props.Normal());
        if (reversed) n.Reverse();
      }
      nodeNormal.push_back(n);
    }
    if (match_ != 1) continue;
    for (TopExp_Explorer ex(f->face, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
      Handle(Poly_PolygonOnTriangulation) poly = MeshOfEdge(g, e, m.tri, m.loc);
      if (poly.IsNull()) continue;
      const TColStd_Array1OfInteger& nodes = poly->Nodes();
      int edgeIndex = g.edgeMap.FindIndex(e);
      TopoDS_Vertex v1, v2;
      // Ends are taken from the edge turned forward, so that v1 goes with the polygon's first node
      // whichever way this face uses the edge. Swapped ends would join the wrong corners.
      TopExp::Vertices(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), v1, v2);
      bool degenerated = BRep_Tool::Degenerated(e);
      EdgeObj* host = g.EdgeOf(e);
      int prev = -1;
      for (int k = nodes.Lower(); k <= nodes.Upper(); ++k) {
        // Polygon entries count from 1 within the face's triangulation. If the face's first node
        // is 100, entry 1 is node 100.
        int node = m.firstNode + nodes(k) - 1;
        std::pair<int, int> key;
        // A degenerated edge is a single point in space, so all its nodes take the key of one
        // vertex and become one.
        if (k == nodes.Lower() || degenerated)
          key = {-g.vertexMap.FindIndex(v1), 0};
        else if (k == nodes.Upper())
          key = {-g.vertexMap.FindIndex(v2), 0};
        else
          key = {edgeIndex, k - nodes.Lower()};
        // The first node seen under a key stands for it and later ones are joined to it. A closed
        // edge has the same vertex at both ends, so its two end nodes meet here as well.
        auto [it, fresh] = keyed.emplace(key, node);
        if (!fresh) groups.Join(node, it->second);
        // Steps are kept as node numbers because vertex ids exist only after all faces have been
        // joined.
        if (prev >= 0 && host) edgeSteps.emplace_back(prev, node, host);
        prev = node;
      }
    }
  }
  // Vertex ids in node order of first appearance.
  std::vector<long> idOfRoot(nodePoint.size(), -1);
  std::vector<long> idOfNode(nodePoint.size());
  for (std::size_t n = 0; n < nodePoint.size(); ++n) {
    int r = groups.Find(static_cast<int>(n));
    if (idOfRoot[r] < 0) {
      idOfRoot[r] = static_cast<long>(points_.size());
      points_.push_back(nodePoint[n]);
      // A joined vertex takes the point and normal of its first node, so at a sharp edge the
      // normal is that of the earliest face, not an average.
      normals_.push_back(nodeNormal[n]);
    }
    idOfNode[n] = idOfRoot[r];
  }
  for (std::size_t fi = 0; fi < faces_.size(); ++fi) {
    const FaceMesh& m = meshes[fi];
    // Set before the null check, so a face without triangles still has a valid start and a count
    // of 0.
    faceFirstFacet_[fi] = static_cast<long>(facetFace_.size());
    if (m.tri.IsNull()) continue;
    bool reversed = faces_[fi]->face.Orientation() == TopAbs_REVERSED;
    for (int i = 1; i <= m.tri->NbTriangles(); ++i) {
      int n[3];
      m.tri->Triangle(i).Get(n[0], n[1], n[2]);
      // Triangles follow the surface's natural side. On a reversed face 1, 2, 3 becomes 1, 3, 2,
      // which agrees with the flipped normals and lets co-fins run in opposite directions.
      if (reversed) std::swap(n[1], n[2]);
      long v[3];
      for (int k = 0; k < 3; ++k) v[k] = idOfNode[m.firstNode + n[k] - 1];
      if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) continue;  // collapsed at a pole
      // Numbered after collapsed triangles are skipped, so ids have no gaps and 3 * facet + k
      // matches the position in finVertex_.
      long facet = static_cast<long>(facetFace_.size());
      facetFace_.push_back(static_cast<int>(fi));
      for (int k = 0; k < 3; ++k) {
        long fin = 3 * facet + k;
        finVertex_.push_back(v[k]);
        finVertex_.push_back(v[(k + 1) % 3]);
        // If the same directed pair turns up again, the first fin keeps the entry.
        finsByPair_.emplace(std::make_pair(v[k], v[(k + 1) % 3]), fin);
      }
    }
    faceFacetCount_[fi] = static_cast<long>(facetFace_.size()) - faceFirstFacet_[fi];
  }
  for (auto& [a, b, e] : edgeSteps) {
    long va = idOfNode[a], vb = idOfNode[b];
    // Steps within one vertex, as on a degenerated edge, are dropped. The second face along an
    // edge offers the same pairs again and emplace leaves the first entry in place.
    if (va != vb) edgeOfPair_.emplace(std::make_pair(std::min(va, vb), std::max(va, vb)), e);
  }
  *done = 1;
  return S_OK;
}

}  // namespace

// A count of zero or less chooses all faces of the body. Nothing is meshed here; that waits for
// Tessellate, so the caller can set tolerances first.
HRESULT BodyObj::IGetTessellation(long faceCount, IFace2* const* faces, ITessellation** tess) {
  HOST_REQUEST("IBody2::IGetTessellation");
  if (!tess) return E_POINTER;
  std::vector<FaceObj*> chosen;
  if (faceCount <= 0) {
    for (auto& f : Gen().faces) chosen.push_back(f.get());
  } else {
    chosen = OwnFaces(faceCount, faces);
    if (chosen.empty()) return E_INVALIDARG;
  }
  // Reached with no faces only when the body itself has none.
  if (chosen.empty()) return E_FAIL;
  *tess = new Tessellation(this, std::move(chosen));
  return S_OK;
}

}  // namespace halvory::platform::geometry
