// Private to the host geometry: the objects behind the host's body, topology, surface and
// curve interfaces. A body and every face, loop, co-edge, edge and vertex object of it share
// one reference count (the body's): asking twice gives the same pointer, and all of them live
// until the last reference to any of them goes. Topology objects of a shape that a Boolean
// replaced stay alive (retired) with the body, answering for the old shape.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/host/geometry/OcctHeaders.h"
#include <BRepTopAdaptor_FClass2d.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include "platform/com/ComBase.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICoEdge.h"
#include "platform/host/ICurve.h"
#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/ILoop2.h"
#include "platform/host/ISurface.h"
#include "platform/host/IVertex.h"
#include "platform/win/RequestLog.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::platform::geometry {

using com::ComPtr;

// Starts a host request: logs it and applies an injected failure. Use as
//   HOST_REQUEST("IBody2::GetFaceCount");
// which returns the injected HRESULT, and leaves `hostDecision` for an injected answer.
#define HOST_REQUEST(name)                                               \
  const ::halvory::platform::requestlog::Decision hostDecision =        \
      ::halvory::platform::requestlog::Enter(name);                      \
  if (FAILED(hostDecision.hr)) return hostDecision.hr

// Sets *out from an injected answer and returns from the request.
#define HOST_ANSWER(out, type)                                \
  if (hostDecision.answer) {                                   \
    *(out) = static_cast<type>(*hostDecision.answer);          \
    return S_OK;                                               \
  }

// Linear tolerance below which two points count as one (model units, metres).
constexpr double kLinearTolerance = 1e-7;

class BodyObj;
struct Generation;
class FaceObj;
class EdgeObj;
class LoopObj;
class CoEdgeObj;
class VertexObj;

// String attributes of one entity, by definition id. An entity carries few, so they are kept in
// a short array; a removed text leaves its slot, and the slot's storage, to the next text set on
// the entity (the check tools set and remove a text on every edge and face once per check).
class AttributeMap {
 public:
  // The text of the definition, or null.
  const std::string* Find(long id) const;
  void Set(long id, std::string_view text);
  // False when the entity carries no text of the definition.
  bool Remove(long id);
  bool empty() const { return live_ == 0; }

 private:
  struct Slot {
    long id = 0;  // 0: free (definitions are numbered from 1)
    std::string text;
  };
  std::vector<Slot> slots_;
  std::size_t live_ = 0;
};

// Process-wide attribute definitions: 0 when the name is already defined.
long DefineAttribute(const std::string& name);
bool IsAttributeDefined(long id);

// IEntity behaviour shared by bodies and topology objects.
HRESULT EntitySetAttribute(AttributeMap& attrs, long id, BSTR text);
HRESULT EntityGetAttribute(const AttributeMap& attrs, long id, BSTR* text);
HRESULT EntityRemoveAttribute(AttributeMap& attrs, long id, VARIANT_BOOL* removed);
HRESULT EntityOwner(BodyObj* body, IEntityOwner** owner);
HRESULT EntitySelect(BodyObj* body, IUnknown* entity, bool append, IUnknown* note,
                     VARIANT_BOOL* done, long mark = 0);

// Request name of the entity query of a topology object ("IFace2::QueryInterface"): the query
// for IEntity goes through the request log like any request (so its failure can be injected);
// the interface queries the host makes itself do not.
template <class I>
constexpr const char* EntityQueryName() {
  if constexpr (std::is_same_v<I, IFace2>) return "IFace2::QueryInterface";
  else if constexpr (std::is_same_v<I, IEdge>) return "IEdge::QueryInterface";
  else if constexpr (std::is_same_v<I, ICoEdge>) return "ICoEdge::QueryInterface";
  else if constexpr (std::is_same_v<I, ILoop2>) return "ILoop2::QueryInterface";
  else return "IVertex::QueryInterface";
}

// Base of the topology objects: the body's reference count and IEntity.
template <class I>
class TopoObject : public I, public IEntity {
 public:
  TopoObject(BodyObj* body, Generation* gen) : body_(body), gen_(gen) {}
  virtual ~TopoObject() = default;
  TopoObject(const TopoObject&) = delete;
  TopoObject& operator=(const TopoObject&) = delete;

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The entity query comes first: every attribute request of the tools starts with it.
    if (riid == IID_OF(IEntity)) {
      HOST_REQUEST(EntityQueryName<I>());
      *ppv = static_cast<IEntity*>(this);
    } else if (riid == IID_OF(IUnknown) || riid == IID_OF(I) || IsBaseIid(riid) || IsHostAlias(riid)) {
      *ppv = static_cast<I*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

  HRESULT IDefineStringAttribute(BSTR name, long* id) override;
  HRESULT ISetStringAttribute(long id, BSTR text) override {
    return EntitySetAttribute(attrs_, id, text);
  }
  HRESULT IGetStringAttribute(long id, BSTR* text) override {
    return EntityGetAttribute(attrs_, id, text);
  }
  HRESULT IRemoveAttribute(long id, VARIANT_BOOL* removed) override {
    return EntityRemoveAttribute(attrs_, id, removed);
  }
  HRESULT IGetOwner(IEntityOwner** owner) override { return EntityOwner(body_, owner); }
  HRESULT Select(VARIANT_BOOL append, VARIANT_BOOL* done) override {
    return EntitySelect(body_, static_cast<I*>(this), append != 0, nullptr, done);
  }
  HRESULT SelectWithNote(long, long, IUnknown* note, VARIANT_BOOL* done) override {
    return EntitySelect(body_, static_cast<I*>(this), false, note, done);
  }
  HRESULT Select4(VARIANT_BOOL append, long mark, VARIANT_BOOL* done) override {
    return EntitySelect(body_, static_cast<I*>(this), append != 0, nullptr, done, mark);
  }
  HRESULT GetSelectionType(long* type) override {
    if (!type) return E_POINTER;
    if constexpr (std::is_same_v<I, IFace2>) *type = 2;
    else if constexpr (std::is_same_v<I, IEdge>) *type = 1;
    else if constexpr (std::is_same_v<I, IVertex>) *type = 3;
    else *type = 0;
    return S_OK;
  }

  // The suite's ids of faces, edges and vertices (HostInterfaceIds.h).
  static bool IsHostAlias(REFIID riid) {
    if constexpr (std::is_same_v<I, IFace2>) return riid == host::kHostFaceId;
    else if constexpr (std::is_same_v<I, IEdge>) return riid == host::kHostEdgeId;
    else if constexpr (std::is_same_v<I, IVertex>) return riid == host::kHostVertexId;
    else return false;
  }

  BodyObj* body() const { return body_; }
  Generation* gen() const { return gen_; }
  AttributeMap& attrs() { return attrs_; }
  const AttributeMap& attrs() const { return attrs_; }

 protected:
  virtual bool IsBaseIid(REFIID) const { return false; }

  BodyObj* body_;
  Generation* gen_;
  AttributeMap attrs_;
};

class VertexObj final : public TopoObject<IVertex> {
 public:
  VertexObj(BodyObj* b, Generation* g, const TopoDS_Vertex& v) : TopoObject(b, g), vertex(v) {}
  HRESULT IGetPoint(double* xyz) override;
  HRESULT EnumEdges(IEnumEdges** edges) override;
  HRESULT GetEdgeCount(long* count) override;

  TopoDS_Vertex vertex;
  std::vector<EdgeObj*> edges;
};

class EdgeObj final : public TopoObject<IEdge> {
 public:
  EdgeObj(BodyObj* b, Generation* g, const TopoDS_Edge& e) : TopoObject(b, g), edge(e) {}
  HRESULT IGetCurveParams(double* values12) override;
  HRESULT IEvaluate(double parameter, double* values7) override;
  HRESULT IGetClosestPointOn(double x, double y, double z, double* values4) override;
  HRESULT IGetParameterAtPoint(double x, double y, double z, double* parameter,
                               double* distance) override;
  HRESULT IEdgeInFaceSense(IFace2* face, VARIANT_BOOL* along) override;
  HRESULT IGetCurve(ICurve** curve) override;
  HRESULT EnumCoEdges(IEnumCoEdges** coedges) override;
  HRESULT IGetTwoAdjacentFaces2(IFace2** first, IFace2** second) override;
  HRESULT IGetStartVertex(IVertex** vertex) override;
  HRESULT IGetEndVertex(IVertex** vertex) override;
  HRESULT SetDisplayColour(long item, double red, double green, double blue,
                           VARIANT_BOOL show) override;
  HRESULT GetLength(double* length) override;
  HRESULT IsParamReversed(VARIANT_BOOL* reversed) override;

  // Curve (location applied) and parameter range of the edge, FORWARD sense. The curve of a
  // placed edge is a transformed copy: made once, kept until the edge's shape changes.
  bool Curve(Handle(Geom_Curve)& curve, double& t0, double& t1) const;
  void ForgetCurve();

  TopoDS_Edge edge;  // FORWARD
  VertexObj* start = nullptr;  // both null for a closed edge
  VertexObj* end = nullptr;
  std::vector<CoEdgeObj*> coedges;
  ComPtr<ICurve> curveCache;
  std::optional<double> lengthCache;  // measured since the edge's shape was set

 private:
  mutable Handle(Geom_Curve) placedCurve_;
  mutable double placedStart_ = 0, placedEnd_ = 0;
  // The curve's points at the two ends of the range, worked out at the first request for them:
  // every check asks every edge for its ends, most of them several times.
  mutable bool endsKnown_ = false;
  mutable gp_Pnt startPoint_, endPoint_;
  // The curve's point and first derivative at the start, end and middle of the range, from the
  // first evaluation there: the checks ask each co-edge of an edge for its points, tangents and
  // normals at the edge's ends and middle.
  struct KeptEvaluation {
    bool known = false;
    gp_Pnt point;
    gp_Vec slope;
  };
  mutable KeptEvaluation keptEvaluations_[3];
};

class CoEdgeObj final : public TopoObject<ICoEdge> {
 public:
  CoEdgeObj(BodyObj* b, Generation* g) : TopoObject(b, g) {}
  HRESULT IGetCurveParams(double* values12) override;
  HRESULT IEvaluate(double parameter, double* values7) override;
  HRESULT IGetSurfaceParams(double parameter, double* uv2) override;
  HRESULT GetSense(VARIANT_BOOL* along) override;
  HRESULT IGetNext(ICoEdge** next) override;
  HRESULT IGetPartner(ICoEdge** partner) override;
  HRESULT IGetLoop(ILoop2** loop) override;
  HRESULT IGetEdge(IEdge** edge) override;

  LoopObj* loop = nullptr;
  EdgeObj* edge = nullptr;
  bool along = true;
  CoEdgeObj* next = nullptr;
  CoEdgeObj* partner = nullptr;

  // The edge's curve on the loop's face in this co-edge's sense, with its range, looked up at
  // the first request for surface parameters (null where the edge has none that shares its
  // parameters); forgotten with the edge's curve.
  void ForgetSurfaceCurve() { surfaceCurveKnown_ = false; }

 private:
  bool SurfaceCurve(Handle(Geom2d_Curve)& curve, double& f, double& l);
  bool surfaceCurveKnown_ = false;
  Handle(Geom2d_Curve) surfaceCurve_;
  double surfaceCurveStart_ = 0, surfaceCurveEnd_ = 0;
};

class LoopObj final : public TopoObject<ILoop2> {
 public:
  LoopObj(BodyObj* b, Generation* g) : TopoObject(b, g) {}
  HRESULT IsOuter(VARIANT_BOOL* outer) override;
  HRESULT GetEdgeCount(long* count) override;
  HRESULT IGetFace(IFace2** face) override;
  HRESULT IGetFirstCoEdge(ICoEdge** coedge) override;
  HRESULT EnumCoEdges(IEnumCoEdges** coedges) override;
  HRESULT IGetNext(ILoop2** next) override;
  HRESULT GetVertexCount(long* count) override;
  HRESULT IGetVertices(long count, IVertex** vertices) override;
  HRESULT IRevolvePlanarLoop(double px, double py, double pz, double ax, double ay, double az,
                             double angle, IUnknown** extra2, IBody2** body) override;
  HRESULT IExtrude(double dx, double dy, double dz, double distance, IFace2** caps2,
                   IBody2** body) override;

  std::vector<VertexObj*> Vertices() const;

  FaceObj* face = nullptr;
  std::vector<CoEdgeObj*> coedges;
  VertexObj* apex = nullptr;  // degenerate loop
  bool outer = false;
  LoopObj* next = nullptr;
  TopoDS_Wire wire;  // the modeller wire the loop came from (for revolving)

 protected:
  bool IsBaseIid(REFIID riid) const override { return riid == IID_OF(ILoop); }
};

class FaceObj final : public TopoObject<IFace2> {
 public:
  FaceObj(BodyObj* b, Generation* g, const TopoDS_Face& f) : TopoObject(b, g), face(f) {
    display.fill(0.0);
  }
  HRESULT FaceInSurfaceSense(VARIANT_BOOL* opposite) override;
  HRESULT IGetBox(double* box6) override;
  HRESULT IGetUVBounds(double* uv4) override;
  HRESULT IGetClosestPointOn(double x, double y, double z, double* out5) override;
  HRESULT GetArea(double* area) override;
  HRESULT IGetSurface(ISurface** surface) override;
  HRESULT IGetNextFace(IFace2** next) override;
  HRESULT IGetBody(IBody2** body) override;
  HRESULT IGetFirstLoop(ILoop2** loop) override;
  HRESULT GetLoopCount(long* count) override;
  HRESULT EnumLoops(IEnumLoops2** loops) override;
  HRESULT GetEdgeCount(long* count) override;
  HRESULT GetEdges(long count, IEdge** edges) override;
  HRESULT EnumEdges(IEnumEdges** edges) override;
  HRESULT RemoveRedundantTopology(VARIANT_BOOL* done) override;
  HRESULT ICreateSheetBody(IBody2** sheet) override;
  HRESULT GetTessTriangleCount(long* count) override;
  HRESULT IGetTessTriangles(VARIANT_BOOL flag, float* corners) override;
  HRESULT IGetFeature(IFeature** feature) override;
  HRESULT IsSame(IFace2* other, VARIANT_BOOL* same) override;
  HRESULT GetFaceId(long* id) override;
  HRESULT SetFaceId(long id) override;
  HRESULT IGetDisplayValues(double* values9) override;
  HRESULT ISetDisplayValues(const double* values9) override;
  HRESULT IGetTrimCurves(VARIANT_BOOL withSurface, VARIANT* curves) override;
  HRESULT IGetMaterialPropertyValues2(double* values9) override;
  HRESULT ISetMaterialPropertyValues2(const double* values9) override;
  HRESULT IRemoveMaterialProperty2() override;

  // Display triangles (9 floats each), built on first use.
  const std::vector<float>& Triangles();
  // Drops what was made from the face's shape (surface, triangles, classifier): the shape
  // changed in place.
  void ForgetShape();
  // The face's surface object, made on first use (no request of its own).
  ISurface* Surface();
  // The face's box in its surface's parameters, found on first use; false when it cannot be.
  bool UVBox(double& u0, double& u1, double& v0, double& v1);
  // The face's nearest point to p, on its surface, and the point's surface parameters.
  bool NearestPoint(const gp_Pnt& p, gp_Pnt& q, double& u, double& v);

  TopoDS_Face face;  // oriented as in the body
  int index = 0;     // position in the body's face order
  std::vector<LoopObj*> loops;
  std::vector<EdgeObj*> edges;
  std::uint64_t tag = 0;
  long id = 0;
  std::array<double, 9> display;
  ComPtr<ISurface> surfaceCache;
  std::optional<double> areaCache;  // measured since the face's shape was set
  std::optional<std::array<double, 4>> uvBoxCache;  // u0, u1, v0, v1, as areaCache
  std::vector<float> triangles;
  bool trianglesBuilt = false;
  // Tells whether surface parameters lie on the face; made on first use with the face's
  // largest tolerance (of the face, its edges and its vertices).
  std::unique_ptr<BRepTopAdaptor_FClass2d> classifier;
  double nearTolerance = 0.0;

 protected:
  bool IsBaseIid(REFIID riid) const override { return riid == IID_OF(IFace); }
};

// One topology of a body's shape.
struct Generation {
  TopoDS_Shape shape;
  TopTools_IndexedMapOfShape faceMap, edgeMap, vertexMap;  // every modeller sub-shape
  std::vector<std::unique_ptr<FaceObj>> faces;             // faceMap order
  std::vector<std::unique_ptr<EdgeObj>> edges;             // host edges, edgeMap order
  std::vector<std::unique_ptr<VertexObj>> vertices;        // host vertices, vertexMap order
  std::vector<std::unique_ptr<LoopObj>> loops;
  std::vector<std::unique_ptr<CoEdgeObj>> coedges;
  std::vector<int> hostEdgeOfMap;    // edgeMap index (1-based) -> host edge index or -1
  std::vector<int> hostVertexOfMap;  // vertexMap index -> host vertex index or -1

  // The mesh of this topology (Mesh.h). It lives on a private copy of the shape: bodies share
  // the modeller's shape data (copies, moved instances, the faces a Boolean left alone), and a
  // mesh stored there would silently become every sharer's.
  struct Mesh {
    double tolerance = -1.0;  // < 0: not meshed
    double angle = 0.0;
    double minSize = 0.0;  // least side of a triangle; 0: the mesher's own (a tessellation's)
    TopoDS_Shape shape;              // the meshed copy
    std::vector<TopoDS_Face> faces;  // the copy of each face, faceMap order
    std::vector<TopoDS_Edge> edges;  // the copy of each edge, edgeMap order (index 0 unused)
  } mesh;

  EdgeObj* EdgeOf(const TopoDS_Shape& e) const;
  VertexObj* VertexOf(const TopoDS_Shape& v) const;
  FaceObj* FaceOf(const TopoDS_Shape& f) const;
};

// The mass measures of a shape at density 1: the centre (0..2), volume (3, solids only), area
// (4), mass (5) and the inertia terms (6..11) as GProp gives them, the volume's for a solid, the
// area's otherwise. With shares, face by face through them (faceCount: the shape's faces, to tell
// when the shares have outgrown it); without, the shape integrated whole.
bool MeasureMass(const TopoDS_Shape& shape, bool solid, MassShares* shares, size_t faceCount, double* out);

// Tells the shares that `shape` is `from` with some faces added (a positive count: the times
// the face is in `shape` more than in `from`) and others taken away (negative), each face as a
// walk over the shape meets it (its orientation and place composed): a measure of `shape` after
// one of `from` then takes off and puts on the shares of those faces only.
void NoteShapeChange(MassShares* shares, const TopoDS_Shape& shape, const TopoDS_Shape& from,
                     std::vector<std::pair<TopoDS_Shape, int>> faces);

// Tells the shares which planar faces of a change (faces as NoteShapeChange takes them) are
// others on the same plane with a few loops added or taken away, so that such a face's share
// is the other's and those loops'.
void NoteFaceChanges(MassShares* shares, const std::vector<std::pair<TopoDS_Shape, int>>& faces);

// A wire's edges in the order the modeller's wire explorer gives them on any face of the wire,
// found without the explorer where its walk has no choice to make: every edge of the wire
// (FORWARD or REVERSED) has both vertices, no vertex starts two edges, and from the first edge
// the edge each end starts leads round all of them back to the first; the largest vertex
// tolerance is at least the modeller's confusion. False otherwise (`edges` then unspecified):
// only the explorer, which chooses by the face where a vertex starts several edges, knows.
bool ExplorerOrderWithoutChoice(const TopoDS_Wire& wire, std::vector<TopoDS_Edge>& edges);

// A face's area in closed form where its surface and boundary allow one: a plane, cylinder,
// cone, sphere or torus (J(v) = a + b v + c cos v, the area per unit of u and v), its p-curves
// lines, circles or ellipses on a plane, or non-rational B-splines on a plane, cylinder or cone.
// Green's theorem makes the area the boundary integral of (u - uShift) J(v) dv, which is a
// polynomial or a sine along such curves (Gauss points enough for a B-spline span's degree are
// exact). `uShift` is the face's least u: it changes nothing on closed loops and keeps what gaps
// between co-edges add as small as the modeller's own integration keeps it. False, with `area`
// untouched, for every other face, and wherever the surface's element could turn negative (a
// cone past its apex, a torus whose tube crosses the axis), where an edge lies inside the face
// (INTERNAL or EXTERNAL), or where the sum is not positive.
bool ClosedFormArea(const TopoDS_Face& face, double uShift, double& area);

// The area of a face on a non-periodic B-spline surface whose boundary is a rectangle of the
// surface's iso-lines (every p-curve a line or B-spline of constant u or v, a B-spline's
// poles spread by no more than 1e-11 of the rectangle across it, the loops winding once round
// the rectangle they make): the double integral of |Su x Sv| over that rectangle,
// by Gauss–Legendre on each cell of the surface's knots, each cell's order raised until two
// orders agree to 1e-11. False, with `area` untouched, for every other face, where an edge lies
// inside the face (INTERNAL or EXTERNAL), where the face is placed with a scale, or where a
// cell does not settle.
bool IsoRectangleArea(const TopoDS_Face& face, double& area);

// The area of a face whose parameter box [u0, u1] x [v0, v1] lies inside one knot cell of its
// non-periodic B-spline surface, whatever its boundary: Green's theorem makes it the boundary
// integral of F(u, v) dv, F the integral of |Su x Sv| in u from u0, both by Gauss–Legendre of
// one order on each knot span of each curve on the surface, raised until two orders agree to
// 1e-11. False, with `area` untouched, for every other face, where the loops do not close on
// the surface, where an edge lies inside the face, where the face is placed with a scale, or
// where the orders do not settle.
bool SplineCellArea(const TopoDS_Face& face, double u0, double u1, double v0, double v1, double& area);

// The shape's faces, edges and vertices, each map as the modeller's own mapping of that kind
// makes it (the same shapes in the same order, each as first met), in one walk of the shape.
void MapFacesEdgesVertices(const TopoDS_Shape& shape, TopTools_IndexedMapOfShape& faces,
                           TopTools_IndexedMapOfShape& edges, TopTools_IndexedMapOfShape& vertices);

// Builds the host topology of a shape for a body.
std::unique_ptr<Generation> BuildGeneration(BodyObj* body, const TopoDS_Shape& shape);

class BodyObj final : public IBody2, public IBody2Ex, public IEntity {
 public:
  // A new body with one reference. temporary: made by copying or by the modeller.
  static BodyObj* Create(const TopoDS_Shape& shape, bool temporary);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // IBody2
  HRESULT GetType(long* type) override;
  HRESULT GetFaceCount(long* count) override;
  HRESULT IGetFirstFace(IFace2** face) override;
  HRESULT EnumFaces(IEnumFaces2** faces) override;
  HRESULT IGetMassProperties(double density, double* values12) override;
  HRESULT IGetBodyBox(double* box6) override;
  HRESULT IGetIntersectionEdgeCount(IBody2* tool, long* count) override;
  HRESULT IGetIntersectionEdges(IBody2* tool, long capacity, IEdge** pairs) override;
  HRESULT RemoveRedundantTopology(VARIANT_BOOL* done) override;
  HRESULT ISetXform(const double* xform16, VARIANT_BOOL* done) override;
  HRESULT ICopy(IBody2** copy) override;
  HRESULT Check(long* valid) override;
  HRESULT ICheckFaults(IFaultList** faults) override;
  HRESULT GetExtremePoint(double dx, double dy, double dz, double* x, double* y, double* z,
                          long* flag) override;
  HRESULT IOperations(long operation, IBody2* tool, long maxResults, IBody2** results,
                      long* count, long* error) override;
  HRESULT IOperations(long operation, long toolCount, IBody2* const* tools, long maxResults,
                      IBody2** results, long* count, long* error) override;
  HRESULT IDeleteFaces2(long count, IFace2* const* faces, long option, long localCheck,
                        VARIANT_BOOL* done) override;
  HRESULT IDeleteBlends(long count, IFace2* const* faces, VARIANT_BOOL* done) override;
  HRESULT ICreateBodyFromFaces(long count, IFace2* const* faces, IBody2** body) override;
  HRESULT IGetCompanionBody(IBody2** companion) override;
  HRESULT IGetTessellation(long faceCount, IFace2* const* faces, ITessellation** tess) override;
  HRESULT IGetDisplayValues(double* values9) override;
  HRESULT ISetDisplayValues(const double* values9) override;
  HRESULT ICreatePlanarSurface(const double* root3, const double* normal3,
                               ISurface** surface) override;
  HRESULT ICreateLine(const double* root3, const double* direction3, ICurve** curve) override;
  HRESULT ICreateArc(const double* centre3, const double* axis3, double radius,
                     const double* start3, const double* end3, ICurve** curve) override;
  HRESULT ICreateBsplineCurve(const std::int32_t* header4, const double* knots, const double* values,
                              ICurve** curve) override;
  HRESULT ICreateOffsetSurface(ISurface* surface, double distance, ISurface** offset) override;
  HRESULT ICreateCurveThroughPoints(long count, const double* points, ICurve** curve) override;
  HRESULT IRemoveFacesFromSheet(long count, IFace2* const* faces) override;
  HRESULT IDisplay(IUnknown* document, long option) override;
  HRESULT IHide(IUnknown* document) override;
  HRESULT IDisplay3(IUnknown* document, long colour, long option) override;

  // IBody2Ex
  HRESULT GetEdgeCount(long* count) override;
  HRESULT IGetEdges(long count, IEdge** edges) override;
  HRESULT GetVertexCount(long* count) override;
  HRESULT IGetVertices(long count, IVertex** vertices) override;
  HRESULT IsTemporaryBody(VARIANT_BOOL* temporary) override;
  HRESULT GetName(BSTR* name) override;
  HRESULT IsSheetMetal(VARIANT_BOOL* sheetMetal) override;
  HRESULT GetFeatureCount(long* count) override;
  HRESULT IGetFeatures(long count, IFeature** features) override;
  HRESULT Select2(VARIANT_BOOL append, long mark, VARIANT_BOOL* done) override {
    return EntitySelect(this, static_cast<IBody2*>(this), append != 0, nullptr, done, mark);
  }

  // IEntity
  HRESULT IDefineStringAttribute(BSTR name, long* id) override;
  HRESULT ISetStringAttribute(long id, BSTR text) override {
    return EntitySetAttribute(attrs_, id, text);
  }
  HRESULT IGetStringAttribute(long id, BSTR* text) override {
    return EntityGetAttribute(attrs_, id, text);
  }
  HRESULT IRemoveAttribute(long id, VARIANT_BOOL* removed) override {
    return EntityRemoveAttribute(attrs_, id, removed);
  }
  HRESULT IGetOwner(IEntityOwner** owner) override { return EntityOwner(this, owner); }
  HRESULT Select(VARIANT_BOOL append, VARIANT_BOOL* done) override {
    return EntitySelect(this, static_cast<IBody2*>(this), append != 0, nullptr, done);
  }
  HRESULT SelectWithNote(long, long, IUnknown* note, VARIANT_BOOL* done) override {
    return EntitySelect(this, static_cast<IBody2*>(this), false, note, done);
  }
  HRESULT Select4(VARIANT_BOOL append, long mark, VARIANT_BOOL* done) override {
    return EntitySelect(this, static_cast<IBody2*>(this), append != 0, nullptr, done, mark);
  }
  HRESULT GetSelectionType(long* type) override {
    if (!type) return E_POINTER;
    *type = 76;
    return S_OK;
  }

  // A body whose topology objects are made when they are first asked for (a rebuild makes many
  // bodies that only their shape, face count, tags and mass are asked of). `tags` holds a tag
  // for each face of the shape in the order of its face map (TopExp::MapShapes).
  static BodyObj* CreateDeferred(const TopoDS_Shape& shape, bool temporary, std::vector<std::uint64_t> tags);
  // The same with `faceCount` faces whose tags in face-map order `tags` gives when they are
  // first asked for (a body that is only measured never walks its faces for them).
  static BodyObj* CreateDeferred(const TopoDS_Shape& shape, bool temporary, size_t faceCount,
                                 std::function<std::vector<std::uint64_t>()> tags);

  Generation& gen() { return Gen(); }
  const TopoDS_Shape& shape() const { return gen_ ? gen_->shape : deferredShape_; }
  // The number of faces and their tags in face order, without making the topology objects.
  size_t FaceCount() const;
  std::vector<std::uint64_t> FaceTags() const;
  long Kind() const;
  // Replaces the shape; faces, edges and vertices pass their tags, ids and attributes to the
  // sub-shapes that `history` says they became. history(old) lists the new sub-shapes; an
  // empty list with `keepSame` looks the old sub-shape up in the new shape.
  template <class History>
  void ReplaceShape(const TopoDS_Shape& shape, History&& history);
  // ReplaceShape for callers outside Body.cpp.
  void ReplaceShapeBy(const TopoDS_Shape& shape,
                      const std::function<TopTools_ListOfShape(const TopoDS_Shape&)>& history);
  // Replaces the shape by a structurally identical one (same sub-shape order), keeping every
  // topology object.
  bool ReshapeInPlace(const TopoDS_Shape& shape);
  // Copies tags, ids, display values and attributes to `target`, whose shape has the same
  // sub-shape order as this body's.
  void CopyMarksTo(BodyObj& target) const;
  // The face objects of `faces` that belong to this body's current shape (others skipped).
  std::vector<FaceObj*> OwnFaces(long count, IFace2* const* faces) const;

  BodyOwner* owner = nullptr;
  ComPtr<IBody2> companion;
  std::array<double, 9> display{};
  bool temporary = false;
  ComPtr<IUnknown> shownIn;  // the document (its IUnknown identity) the body is shown in
  long shownOption = 0;
  long shownColour = -1;

 private:
  BodyObj();
  ~BodyObj();

  // Both forms of IOperations: the tools are checked already (none null, none this body).
  HRESULT Operate(long operation, const std::vector<BodyObj*>& tools, long maxResults, IBody2** results,
                  long* count, long* error, const ::halvory::platform::requestlog::Decision& decision);

  // The current topology, made from deferredShape_ on first use when the body was made deferred.
  Generation& Gen() const;

  std::atomic<ULONG> refs_{1};
  mutable std::unique_ptr<Generation> gen_;
  TopoDS_Shape deferredShape_;
  std::vector<std::uint64_t> deferredTags_;
  // Gives deferredTags_ when first asked (then dropped); deferredFaces_ counts them before.
  std::function<std::vector<std::uint64_t>()> deferredTagSource_;
  size_t deferredFaces_ = 0;
  const std::vector<std::uint64_t>& DeferredTags() const;
  std::vector<std::unique_ptr<Generation>> retired_;
  AttributeMap attrs_;
  // The mass properties last measured (for density 1) and the shape they are of: asked again
  // of the same shape, they are not integrated again.
  struct Measured;
  std::unique_ptr<Measured> measured_;
};

// What a modeller operation made of a sub-shape (empty when it deleted it).
using History = std::function<TopTools_ListOfShape(const TopoDS_Shape&)>;

// History of a modeller algorithm: what a sub-shape became (itself when untouched). The
// algorithm must outlive the history.
template <class Algo>
History AlgoHistory(Algo& algo) {
  return [&algo](const TopoDS_Shape& s) {
    TopTools_ListOfShape out;
    try {
      out = algo.Modified(s);
      if (out.IsEmpty() && !algo.IsDeleted(s)) out.Append(s);
    } catch (...) {
    }
    return out;
  };
}
// Every sub-shape stays itself.
History SameShapes();
// Hands the marks of `from`'s faces, edges and vertices to what they became in `to`. A
// sub-shape that already received marks keeps the first ones.
void AdoptMarks(const Generation& from, Generation& to, const History& history);
// Splits a result into bodies: its solids, else its shells and free faces, else its edges.
std::vector<TopoDS_Shape> Pieces(const TopoDS_Shape& shape);
// The modeller's check.
bool IsValidShape(const TopoDS_Shape& shape);

// Hands out an object with one reference. "None" (no start vertex on a closed edge, no loop
// on a sphere, no next face) is a successful answer with null, as the host's callers treat
// any other code as a failed request.
template <class T>
HRESULT HandOut(T* object, T** out) {
  *out = object;
  if (object) object->AddRef();
  return S_OK;
}

// Hands out the first `count` objects of a list (owning or plain pointers), one reference
// each; S_FALSE when the list holds fewer.
template <class I, class List>
HRESULT HandOutList(const List& list, long count, I** out) {
  long n = std::min<long>(count, static_cast<long>(list.size()));
  for (long i = 0; i < n; ++i) {
    out[i] = &*list[i];
    out[i]->AddRef();
  }
  return n == count ? S_OK : S_FALSE;
}

template <class I>
ULONG TopoObject<I>::AddRef() {
  return body_->AddRef();
}
template <class I>
ULONG TopoObject<I>::Release() {
  return body_->Release();
}
template <class I>
HRESULT TopoObject<I>::IDefineStringAttribute(BSTR name, long* id) {
  return body_->IDefineStringAttribute(name, id);
}

// The body object behind a host body pointer of this library, or null.
BodyObj* AsBody(IUnknown* body);
// The face object behind a host face pointer of this library, or null.
FaceObj* AsFace(IUnknown* face);
EdgeObj* AsEdge(IUnknown* edge);

// New surface and curve objects (one reference each).
ISurface* NewSurface(const Handle(Geom_Surface)& surface, double u0, double u1, double v0,
                     double v1);
// A face's surface: bounded to the face's parameter box where it is unbounded.
ISurface* NewFaceSurface(const TopoDS_Face& face);
ICurve* NewCurve(const Handle(Geom_Curve)& curve, double t0, double t1, bool trimmed);
// The curve an edge hands out: like NewCurve, but it refuses ApplyTransform (S_FALSE).
ICurve* NewEdgeCurve(const Handle(Geom_Curve)& curve, double t0, double t1);
// The edge of an edge or curve object (a new edge for a curve), or null.
TopoDS_Shape EdgeOfObject(IUnknown* object);
// An arc about the axis (counter-clockwise) from start to end, the full circle when they
// coincide; null for a zero axis or radius, or a start on the axis.
ICurve* ArcOfCircle(const double* centre3, const double* axis3, double radius,
                    const double* start3, const double* end3);
// A new identity transform object of the math factory (one reference).
IMathTransform* NewMathTransform();
// The geometry behind host surface and curve pointers of this library.
bool SurfaceGeometry(ISurface* surface, Handle(Geom_Surface)& geom, double range[4]);
// The nearest point of the whole surface behind a host surface pointer of this library, with
// its parameters (a periodic one in the period nearest the surface's box); false when there is
// none. Every call on one surface object shares one projector.
bool ProjectOnSurface(ISurface* surface, const gp_Pnt& p, double& u, double& v, gp_Pnt& q);
bool CurveGeometry(ICurve* curve, Handle(Geom_Curve)& geom, double& t0, double& t1);

// Enumerator of counted host objects: a snapshot holding one reference per item.
template <class E, class T>
class Enumerator final : public com::ComObject<E> {
 public:
  Enumerator(const char* name, std::vector<T*> items) : name_(name), items_(std::move(items)) {
    for (T* item : items_) item->AddRef();
  }
  ~Enumerator() override {
    for (T* item : items_) item->Release();
  }
  HRESULT Next(long count, T** out, long* fetched) override {
    HOST_REQUEST(name_);
    if (!out && count > 0) return E_POINTER;
    long n = 0;
    while (n < count && pos_ < items_.size()) {
      out[n] = items_[pos_++];
      out[n]->AddRef();
      ++n;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(long count) override {
    if (count < 0) return E_INVALIDARG;
    std::size_t left = items_.size() - pos_;
    if (static_cast<std::size_t>(count) > left) {
      pos_ = items_.size();
      return S_FALSE;
    }
    pos_ += static_cast<std::size_t>(count);
    return S_OK;
  }
  HRESULT Reset() override {
    pos_ = 0;
    return S_OK;
  }
  HRESULT Clone(E** copy) override {
    if (!copy) return E_POINTER;
    auto* clone = new Enumerator(name_, items_);
    clone->pos_ = pos_;
    *copy = clone;
    return S_OK;
  }

 private:
  const char* name_;
  std::vector<T*> items_;
  std::size_t pos_ = 0;
};

template <class E, class T, class U>
E* NewEnumerator(const char* name, const std::vector<U*>& items) {
  std::vector<T*> list(items.begin(), items.end());
  return new Enumerator<E, T>(name, std::move(list));
}

// Transform helpers: 16 (or 12) host values to an OCCT transform; false when degenerate.
bool TrsfFromValues(const double* values, int count, gp_Trsf& trsf, double& scale);
void ValuesFromTrsf(const gp_Trsf& trsf, double* values16);

// Nearest point of a curve between two parameters.
void ClosestOnCurve(const Handle(Geom_Curve)& curve, double t0, double t1, const gp_Pnt& p,
                    gp_Pnt& best, double& bestT);

// The length of a curve between two parameters (in either order), to a relative precision of
// 1e-12 on each of its smooth pieces.
double CurveLength(const Adaptor3d_Curve& curve, double first, double last);

// Runs a modeller call, turning OCCT exceptions into false.
template <class F>
bool Guarded(F&& f) noexcept {
  try {
    return f();
  } catch (...) {
    return false;
  }
}

}  // namespace halvory::platform::geometry
