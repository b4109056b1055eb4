// The host modeller and the geometry factories that bodies offer.
#include "platform/host/IModeler.h"

#include <cmath>

#include <BRepProj_Projection.hxx>
#include <Precision.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <Geom_Plane.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <gp_Ax3.hxx>
#include <ShapeFix_Face.hxx>

#include "platform/host/geometry/HostGeometry.h"
#include "platform/host/geometry/ModelerOperations.h"
#include "platform/host/geometry/Packing.h"

namespace halvory::platform::geometry {

// Answers the modeller's requests by unwrapping COM objects into OpenCASCADE geometry, building a
// shape or curve from it, and wrapping the result as a new body, curve or surface. Arguments are
// mostly checked first, then the modelling runs inside Guarded, whose false result becomes an
// error code or a status value. EdgeOfObject serves the methods that take edges or curves alike
// and returns a null shape when it can make no edge. Modeler keeps state between calls:
// IGetTwoListResults hands out what the last ITwoListOperation stored. The factories on BodyObj at
// the end share the helpers used by Modeler.
TopoDS_Shape EdgeOfObject(IUnknown* item) {
  if (EdgeObj* e = AsEdge(item)) return e->edge;
  ICurve* curve = nullptr;
  if (item && SUCCEEDED(item->QueryInterface(IID_OF(ICurve), reinterpret_cast<void**>(&curve)))) {
    Handle(Geom_Curve) c;
    double t0, t1;
    bool ok = CurveGeometry(curve, c, t0, t1);
    curve->Release();
    if (ok) {
      BRepBuilderAPI_MakeEdge me(c, t0, t1);
      if (me.IsDone()) return me.Edge();
    }
  }
  return TopoDS_Shape();
}

namespace {

// Passed for all four bounds of a plane that has no limits. NaN equals nothing, itself included,
// so it can only be recognised with a test such as std::isnan.
constexpr double kNoRange = std::numeric_limits<double>::quiet_NaN();

// Whether the edges of a loop close: every edge ends (in its sense) where one of them starts,
// within the 1e-4 the host joins ends by. An open curve alone bounds nothing.
bool LoopCloses(const std::vector<TopoDS_Edge>& edges) {
  // A loop without edges counts as closed, so it does not make the face fail.
  if (edges.empty()) return true;
  std::vector<gp_Pnt> starts;
  // The true argument makes the edge's orientation count: a reversed edge starts at the vertex
  // where its curve ends. Without it, reversed edges would be compared by the wrong ends.
  for (const TopoDS_Edge& e : edges) starts.push_back(BRep_Tool::Pnt(TopExp::FirstVertex(e, true)));
  for (const TopoDS_Edge& e : edges) {
    const gp_Pnt end = BRep_Tool::Pnt(TopExp::LastVertex(e, true));
    // A vertex whose own tolerance is wider than 1e-4 may bridge a gap of that size. The edges may
    // come in any order, since each end is compared with every start. A single edge from (0, 0, 0)
    // to (1, 0, 0) fails, its end being 1 away from the only start.
    const double reach = std::max(1e-4, BRep_Tool::Tolerance(TopExp::LastVertex(e, true)));
    if (std::none_of(starts.begin(), starts.end(), [&](const gp_Pnt& p) { return p.Distance(end) <= reach; }))
      return false;
  }
  return true;
}

// Whether the outer loop of a planar face runs clockwise about its plane's normal (the
// material would lie outside it). Signed area of the loop's polygon through sampled points.
bool WindsBackwards(const TopoDS_Face& face, const Handle(Geom_Surface)& surface) {
  Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface);
  if (plane.IsNull()) return false;
  // The face is taken as forward so that its own orientation does not turn the wire, and the sense
  // found is the one against the plane. Only the first wire is looked at.
  TopExp_Explorer wires(face.Oriented(TopAbs_FORWARD), TopAbs_WIRE);
  if (!wires.More()) return false;
  gp_Vec twice(0, 0, 0);
  gp_Pnt previous, first;
  bool started = false;
  for (BRepTools_WireExplorer ex(TopoDS::Wire(wires.Current())); ex.More(); ex.Next()) {
    double t0, t1;
    Handle(Geom_Curve) c = BRep_Tool::Curve(ex.Current(), t0, t1);
    if (c.IsNull()) continue;
    const bool reversed = ex.Current().Orientation() == TopAbs_REVERSED;
    for (int k = 0; k < 32; ++k) {
      // Sampling follows the edge's sense and stops one step short of its end, because the next
      // edge begins there. On a reversed full circle from 0 to 2 pi, k = 8 gives 1.5 pi.
      const double u = reversed ? t1 - (t1 - t0) * k / 32.0 : t0 + (t1 - t0) * k / 32.0;
      const gp_Pnt p = c->Value(u);
      // The cross products of successive points add up to twice the area as a vector. The unit
      // square taken anticlockwise about z gives (0, 0, 2), and taken clockwise (0, 0, -2).
      if (started) twice += gp_Vec(previous.XYZ()).Crossed(gp_Vec(p.XYZ()));
      else first = p;
      previous = p;
      started = true;
    }
  }
  if (!started) return false;
  // The step from the last sample back to the first closes the polygon. Without it the sum would
  // depend on where the loop lies relative to the origin.
  twice += gp_Vec(previous.XYZ()).Crossed(gp_Vec(first.XYZ()));
  return twice.Dot(gp_Vec(plane->Position().Direction())) < 0;
}

// Widens a vertex's tolerance to its distance from the curve when that stays within the
// modeller's linear tolerance; false when the vertex lies farther off.
bool WidenToCurve(const Handle(Geom_Curve)& curve, const TopoDS_Vertex& vertex) {
  GeomAPI_ProjectPointOnCurve nearest(BRep_Tool::Pnt(vertex), curve);
  // There may be no perpendicular foot on the curve at all, and LowerDistance would then have
  // nothing to return.
  if (nearest.NbPoints() == 0) return false;
  const double gap = nearest.LowerDistance();
  if (gap > 1e-4) return false;
  // One per cent is added so that the curve lies clearly inside the vertex's tolerance: a gap of
  // 5e-5 gives 5.05e-5. The vertex's underlying shape is shared, so edges already built on it see
  // the wider tolerance too.
  if (gap > BRep_Tool::Tolerance(vertex)) BRep_Builder().UpdateVertex(vertex, gap * 1.01);
  return true;
}

// The B-spline curve of a packed header, knots and control values (the modeller's and the
// bodies' factory alike).
HRESULT BsplineCurveOfPacked(const std::int32_t* header, const double* knots,
                             const double* values, ICurve** curve) {
  if (!header || !knots || !values || !curve) return E_POINTER;
  Handle(Geom_BSplineCurve) b;
  // A packed curve that cannot be unpacked is reported as a bad argument, and the caller's pointer
  // is left alone.
  if (!Guarded([&] {
        b = UnpackCurve(header, knots, values);
        return !b.IsNull();
      }))
    return E_INVALIDARG;
  *curve = NewCurve(b, b->FirstParameter(), b->LastParameter(), false);
  return S_OK;
}

bool ToDir(const double* v, gp_Dir& d) {
  gp_Vec vec(v[0], v[1], v[2]);
  // Written as a negated comparison so that NaN components are refused along with vectors too
  // short to have a direction. The caller's direction is set only on success.
  if (!(vec.Magnitude() > 1e-12)) return false;
  d = gp_Dir(vec);
  return true;
}

// The direction's length is also the length of the line: (3, 4, 0) gives a curve from parameter 0
// to 5. A direction too short to use gives null, which ICreateLine turns into E_INVALIDARG.
ICurve* LineCurve(const double* root, const double* direction) {
  gp_Vec d(direction[0], direction[1], direction[2]);
  double len = d.Magnitude();
  if (!(len > 1e-12)) return nullptr;
  Handle(Geom_Line) line = new Geom_Line(gp_Pnt(root[0], root[1], root[2]), gp_Dir(d));
  return NewCurve(line, 0.0, len, false);
}

// Splits a shape into separate pieces without taking any part twice: solids first, then shells
// outside a solid, then faces outside a shell. With makeSolids, closed shells become solids, while
// open ones stay shells.
std::vector<TopoDS_Shape> SolidsOrShells(const TopoDS_Shape& shape, bool makeSolids) {
  std::vector<TopoDS_Shape> out;
  if (shape.IsNull()) return out;
  for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) out.push_back(ex.Current());
  for (TopExp_Explorer ex(shape, TopAbs_SHELL, TopAbs_SOLID); ex.More(); ex.Next()) {
    TopoDS_Shape s = ex.Current();
    if (makeSolids && BRep_Tool::IsClosed(s)) {
      BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(s));
      if (solid.IsDone()) {
        TopoDS_Shape made = solid.Shape();
        BRepClass3d_SolidClassifier classifier(made);
        // A point at infinity must lie outside a bounded solid. If it is classified as inside, the
        // shell's faces point inwards, and the solid is reversed to put the material on the right
        // side.
        classifier.PerformInfinitePoint(1e-7);
        if (classifier.State() == TopAbs_IN) made.Reverse();
        s = made;
      }
    }
    out.push_back(s);
  }
  for (TopExp_Explorer ex(shape, TopAbs_FACE, TopAbs_SHELL); ex.More(); ex.Next())
    out.push_back(ex.Current());
  return out;
}

// The last two-list result and one settable value are all that lasts between calls. The other
// methods work from their arguments alone.
class Modeler final : public com::ComObject<IModeler> {
 public:
  HRESULT ITwoListOperation(long countA, IUnknown* const* listA, long countB,
                            IUnknown* const* listB, long option, long* counts4,
                            VARIANT_BOOL* done) override {
    HOST_REQUEST("IModeler::ITwoListOperation");
    if (!counts4 || !done) return E_POINTER;
    HOST_ANSWER(done, VARIANT_BOOL);
    // The groups stay in the object because the caller must learn their sizes before it can
    // provide arrays for them. The next operation works on the same member, so results have to be
    // fetched before it.
    HRESULT hr = TwoListOperation(countA, listA, countB, listB, option, groups_);
    if (FAILED(hr)) return hr;
    // The counts are written for S_FALSE as well, in which case done is 0 although the request
    // itself returns S_OK.
    for (int k = 0; k < 4; ++k) counts4[k] = static_cast<long>(groups_[k].size());
    *done = hr == S_OK ? 1 : 0;
    return S_OK;
  }
  HRESULT IGetTwoListResults(const long* capacities, IUnknown** g0, IUnknown** g1, IUnknown** g2,
                             IUnknown** g3) override {
    HOST_REQUEST("IModeler::IGetTwoListResults");
    if (!capacities) return E_POINTER;
    IUnknown** out[4] = {g0, g1, g2, g3};
    long counts[4];
    // Every array is checked before any reference is handed out: a refused call hands out none.
    for (int k = 0; k < 4; ++k) {
      // Each count is held between 0 and the group's size: for a group of 3, a capacity of -1
      // gives 0 and a capacity of 5 gives 3. An array may be null when nothing would go into it.
      counts[k] = std::min<long>(std::max<long>(capacities[k], 0), static_cast<long>(groups_[k].size()));
      if (counts[k] > 0 && !out[k]) return E_POINTER;
    }
    bool all = true;
    for (int k = 0; k < 4; ++k) {
      const long n = counts[k];
      for (long i = 0; i < n; ++i) {
        out[k][i] = groups_[k][i].Get();
        // The caller gets a reference of its own to release, while the group keeps its entry, so
        // the same results can be fetched again.
        out[k][i]->AddRef();
      }
      all = all && n == static_cast<long>(groups_[k].size());
    }
    // S_FALSE tells the caller that at least one array was too small and received only the first
    // part of its group.
    return all ? S_OK : S_FALSE;
  }
  HRESULT IReplaceFaceSurfaces(long count, IFace2* const* faces, ISurface* const* surfaces,
                               const long* flags, double tolerance, VARIANT_BOOL* done) override {
    HOST_REQUEST("IModeler::IReplaceFaceSurfaces");
    if (!done) return E_POINTER;
    HOST_ANSWER(done, VARIANT_BOOL);
    bool replaced = false;
    HRESULT hr = ReplaceFaceSurfaces(count, faces, surfaces, flags, tolerance, replaced);
    if (FAILED(hr)) return hr;
    *done = replaced ? 1 : 0;
    return S_OK;
  }
  HRESULT IGetSilhouetteCurves(VARIANT bodies, IUnknown* direction, double tolerance,
                               VARIANT* curves, VARIANT* owners, VARIANT* loops,
                               long* count) override {
    HOST_REQUEST("IModeler::IGetSilhouetteCurves");
    if (!curves || !owners || !loops || !count) return E_POINTER;
    HOST_ANSWER(count, long);
    return SilhouetteCurves(bodies, direction, tolerance, curves, owners, loops, count);
  }
  HRESULT ICreateOffsetBody(IBody2* body, double distance, long option,
                            IBody2** offset) override {
    HOST_REQUEST("IModeler::ICreateOffsetBody");
    if (!offset) return E_POINTER;
    // Option 0 is the only one accepted; the others are refused before any modelling starts.
    if (option != 0) return E_INVALIDARG;
    return OffsetBody(body, distance, offset);
  }
  // The unnamed arguments, which are both longs, the double and the last flag, have no effect on
  // the result.
  HRESULT ICreateBodyFromDocument(IUnknown* document, long, long, VARIANT_BOOL closed,
                                  VARIANT_BOOL solid, double, VARIANT_BOOL ruled, VARIANT_BOOL,
                                  IBody2** body) override {
    HOST_REQUEST("IModeler::ICreateBodyFromDocument");
    if (!body) return E_POINTER;
    return BodyFromDocument(document, closed != 0, solid != 0, ruled != 0, body);
  }

  HRESULT ICreateBodyFromBox(const double* v, IBody2** body) override {
    HOST_REQUEST("IModeler::ICreateBodyFromBox");
    if (!v || !body) return E_POINTER;
    gp_Dir axis;
    // The sizes are tested as not greater than zero, so NaN is refused together with zero and
    // negative values.
    if (!ToDir(v + 3, axis) || !(v[6] > 0) || !(v[7] > 0) || !(v[8] > 0)) return E_INVALIDARG;
    TopoDS_Shape box;
    if (!Guarded([&] {
          gp_Ax2 frame(gp_Pnt(v[0], v[1], v[2]), axis);
          gp_Pnt corner = frame.Location()
                              .Translated(-gp_Vec(axis) * v[8])
                              .Translated(-gp_Vec(frame.XDirection()) * (v[6] / 2))
                              .Translated(-gp_Vec(frame.YDirection()) * (v[7] / 2));
          // The frame's X direction is passed on explicitly, so that the sides of the box run
          // along the same axes the corner was measured in.
          box = BRepPrimAPI_MakeBox(gp_Ax2(corner, axis, frame.XDirection()), v[6], v[7], v[8])
                    .Shape();
          return true;
        }))
      return E_FAIL;
    *body = BodyObj::Create(box, true);
    return S_OK;
  }
  HRESULT ICreateBodyFromCyl(const double* v, IBody2** body) override {
    HOST_REQUEST("IModeler::ICreateBodyFromCyl");
    if (!v || !body) return E_POINTER;
    gp_Dir axis;
    if (!ToDir(v + 3, axis) || !(v[6] > 0) || !(v[7] > 0)) return E_INVALIDARG;
    TopoDS_Shape cyl;
    if (!Guarded([&] {
          // The point is the centre of the base, and the cylinder rises from it along the axis.
          // The values (0, 0, 0, 0, 0, 1, 2, 5) give radius 2 from z = 0 to z = 5.
          cyl = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(v[0], v[1], v[2]), axis), v[6], v[7])
                    .Shape();
          return true;
        }))
      return E_FAIL;
    *body = BodyObj::Create(cyl, true);
    return S_OK;
  }
  // Tries the object as a body, a face, a surface and finally an edge or curve, and the first
  // match decides. A body is copied, a face or surface becomes a sheet, and an edge or curve
  // becomes a body of one edge.
  HRESULT ICreateBodyFromObject(IUnknown* object, IBody2** body) override {
    HOST_REQUEST("IModeler::ICreateBodyFromObject");
    if (!object || !body) return E_POINTER;
    if (BodyObj* b = AsBody(object)) return b->ICopy(body);
    if (FaceObj* f = AsFace(object)) return f->ICreateSheetBody(body);
    ISurface* surface = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_OF(ISurface), reinterpret_cast<void**>(&surface)))) {
      // Takes over the reference that QueryInterface gave, so that each return below releases it.
      ComPtr<ISurface> hold = ComPtr<ISurface>::Attach(surface);
      double range[4];
      // Success codes other than S_OK also count as failure here, since the range is needed in
      // full to bound the sheet.
      HRESULT hr = surface->IParameterization(range) == S_OK ? S_OK : E_FAIL;
      if (FAILED(hr)) return hr;
      return ICreateSheetFromSurface(surface, range, body);
    }
    TopoDS_Shape edge = EdgeOfObject(object);
    if (edge.IsNull()) return E_INVALIDARG;
    *body = BodyObj::Create(edge, true);
    return S_OK;
  }
  HRESULT ICreatePlanarSurface(const double* root, const double* normal,
                               ISurface** surface) override {
    HOST_REQUEST("IModeler::ICreatePlanarSurface");
    if (!root || !normal || !surface) return E_POINTER;
    gp_Dir n;
    if (!ToDir(normal, n)) return E_INVALIDARG;
    Handle(Geom_Plane) plane = new Geom_Plane(gp_Pnt(root[0], root[1], root[2]), n);
    *surface = NewSurface(plane, kNoRange, kNoRange, kNoRange, kNoRange);
    return S_OK;
  }
  HRESULT ICreatePlanarSheet(const double* values, IBody2** sheet) override {
    HOST_REQUEST("IModeler::ICreatePlanarSheet");
    if (!values || !sheet) return E_POINTER;
    *sheet = nullptr;
    gp_Dir n;
    if (!ToDir(values + 3, n)) return E_INVALIDARG;
    const double du = values[6], dv = values[7];
    // Infinity would pass the test for a positive size, so finiteness is checked separately; a
    // face needs finite bounds.
    if (!(du > 0) || !(dv > 0) || !std::isfinite(du) || !std::isfinite(dv)) return E_INVALIDARG;
    // The model axis least along the normal gives the first direction.
    const double ax = std::fabs(n.X()), ay = std::fabs(n.Y()), az = std::fabs(n.Z());
    const gp_Dir axis = ax <= ay && ax <= az ? gp::DX() : ay <= az ? gp::DY() : gp::DZ();
    // The axis chosen is the one farthest from parallel with the normal, so the cross product
    // cannot vanish. For the normal (0, 0, 1) the axis is X and the first direction is (0, 1, 0).
    const gp_Dir first = n.Crossed(axis);
    const gp_Ax3 frame(gp_Pnt(values[0], values[1], values[2]), n, first);
    Handle(Geom_Plane) plane = new Geom_Plane(frame);
    TopoDS_Face face;
    if (!Guarded([&] {
          // The sizes count from the centre to each side, so du = 2 and dv = 1 give a sheet of 4
          // by 2 around the given point.
          face = BRepBuilderAPI_MakeFace(plane, -du, du, -dv, dv, Precision::Confusion()).Face();
          return !face.IsNull();
        }))
      return E_FAIL;
    *sheet = BodyObj::Create(face, true);
    return S_OK;
  }
  HRESULT ICreateBsplineCurve(const std::int32_t* header, const double* knots, const double* values,
                              ICurve** curve) override {
    HOST_REQUEST("IModeler::ICreateBsplineCurve");
    return BsplineCurveOfPacked(header, knots, values, curve);
  }
  HRESULT ICreateSheetFromSurface(ISurface* surface, const double* uv, IBody2** body) override {
    HOST_REQUEST("IModeler::ICreateSheetFromSurface");
    if (!surface || !uv || !body) return E_POINTER;
    Handle(Geom_Surface) s;
    // The surface's own range is not asked for, because the caller's uv alone bounds the sheet.
    if (!SurfaceGeometry(surface, s, nullptr)) return E_INVALIDARG;
    // The order is u from, u to, v from, v to. Empty, reversed and NaN ranges are refused.
    if (!(uv[0] < uv[1]) || !(uv[2] < uv[3])) return E_INVALIDARG;
    TopoDS_Shape face;
    if (!Guarded([&] {
          BRepBuilderAPI_MakeFace mf(s, uv[0], uv[1], uv[2], uv[3], 1e-7);
          if (!mf.IsDone()) return false;
          face = mf.Face();
          return true;
        }))
      return E_FAIL;
    *body = BodyObj::Create(face, true);
    return S_OK;
  }
  // Sews the faces of several bodies together and returns the pieces. Modelling trouble is told
  // through error, with S_OK as the result: 2 when nothing could be sewn, 1 when more than one
  // piece came out, 0 for a single piece.
  HRESULT ICreateBodiesFromSheets(long sheetCount, IUnknown* const* sheets, long option,
                                  long* count, IBody2** bodies, long* error) override {
    HOST_REQUEST("IModeler::ICreateBodiesFromSheets");
    if (!count || !error || !bodies) return E_POINTER;
    *count = 0;
    *error = 0;
    if (sheetCount < 1 || !sheets) return E_INVALIDARG;
    std::vector<TopoDS_Shape> pieces;
    bool ok = Guarded([&] {
      BRepBuilderAPI_Sewing sew(1e-6);
      int faces = 0;
      for (long i = 0; i < sheetCount; ++i) {
        BodyObj* b = AsBody(sheets[i]);
        // Items that are not bodies are passed over. The request fails with error 2 only when no
        // face at all was collected.
        if (!b) continue;
        for (auto& f : b->gen().faces) {
          sew.Add(f->face);
          ++faces;
        }
      }
      if (faces == 0) return false;
      sew.Perform();
      // Option 0 asks for closed shells to be made into solids; with other options they stay
      // shells.
      pieces = SolidsOrShells(sew.SewedShape(), option == 0);
      return !pieces.empty();
    });
    if (!ok) {
      *error = 2;
      return S_OK;
    }
    *count = static_cast<long>(pieces.size());
    if (pieces.size() > 1) *error = 1;
    // At most 100 bodies are handed out, but count keeps the full number: 120 pieces give a count
    // of 120 and 100 bodies. A caller must cap its loop, as ICombineBodies does.
    for (std::size_t i = 0; i < pieces.size() && i < 100; ++i)
      bodies[i] = BodyObj::Create(pieces[i], true);
    return S_OK;
  }
  // Kind 1 unites, 2 intersects, 3 subtracts and 4 sews. When the modelling fails or the kind is
  // unknown, the request still returns S_OK with status 0 and sets no body, so the caller has to
  // look at status.
  HRESULT ICombineBodies(long count, IBody2* const* bodies, unsigned char kind, unsigned char,
                         VARIANT_BOOL* status, IBody2** body) override {
    HOST_REQUEST("IModeler::ICombineBodies");
    if (!status || !body) return E_POINTER;
    *status = 0;
    if (count < 1 || !bodies) return E_INVALIDARG;
    std::vector<BodyObj*> in;
    for (long i = 0; i < count; ++i)
      if (BodyObj* b = AsBody(bodies[i])) in.push_back(b);
    if (in.empty()) return E_INVALIDARG;
    if (kind == 4) {
      std::vector<IUnknown*> sheets;
      for (BodyObj* b : in) sheets.push_back(static_cast<IBody2*>(b));
      long n = 0, err = 0;
      IBody2* out[100] = {};
      HRESULT hr = ICreateBodiesFromSheets(static_cast<long>(sheets.size()), sheets.data(), 0, &n,
                                           out, &err);
      // Sewing counts as combined only if it leaves exactly one piece. Otherwise the bodies
      // already made are released here, because the caller never sees them.
      if (FAILED(hr) || n != 1 || err != 0) {
        for (long i = 0; i < std::min<long>(n, 100); ++i) out[i]->Release();
        return S_OK;
      }
      *body = out[0];
      *status = 1;
      return S_OK;
    }
    if (kind < 1 || kind > 3) return S_OK;
    TopoDS_Shape result;
    bool ok = Guarded([&] {
      // A single body has nothing to be combined with, so its shape is the result and no Boolean
      // operation runs.
      if (in.size() == 1) {
        result = in[0]->shape();
        return true;
      }
      std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
      if (kind == 1)
        op = std::make_unique<BRepAlgoAPI_Fuse>();
      else if (kind == 2)
        op = std::make_unique<BRepAlgoAPI_Common>();
      else
        op = std::make_unique<BRepAlgoAPI_Cut>();
      TopTools_ListOfShape args, tools;
      // The first body is the argument and all the others are tools, so kind 3 takes every later
      // body away from the first. For that kind the order of the list matters.
      args.Append(in[0]->shape());
      for (std::size_t i = 1; i < in.size(); ++i) tools.Append(in[i]->shape());
      op->SetArguments(args);
      op->SetTools(tools);
      // The shapes belong to bodies that live on, so the operation must not alter them, not even
      // their tolerances.
      op->SetNonDestructive(true);
      op->SetRunParallel(false);
      op->Build();
      if (!op->IsDone() || op->HasErrors()) return false;
      result = op->Shape();
      // An operation can finish and yet leave nothing, as when two bodies that do not touch are
      // intersected. A result without faces is treated as a failure.
      return TopExp_Explorer(result, TopAbs_FACE).More();
    });
    if (!ok) return S_OK;
    *body = BodyObj::Create(result, true);
    *status = 1;
    return S_OK;
  }
  HRESULT ICreateWireBody(long count, IUnknown* const* items, long, IBody2** body) override {
    HOST_REQUEST("IModeler::ICreateWireBody");
    if (!items || !body) return E_POINTER;
    if (count < 1) return E_INVALIDARG;
    TopoDS_Shape result;
    if (!Guarded([&] {
          BRepBuilderAPI_MakeWire wire;
          BRep_Builder builder;
          TopoDS_Compound loose;
          builder.MakeCompound(loose);
          bool connected = true;
          for (long i = 0; i < count; ++i) {
            TopoDS_Shape e = EdgeOfObject(items[i]);
            if (e.IsNull()) return false;
            // Each edge also goes into the compound, even while the wire is still growing, so that
            // the fallback holds them all.
            builder.Add(loose, e);
            if (connected) {
              wire.Add(TopoDS::Edge(e));
              // MakeWire accepts an edge only if it joins the wire built so far. After the first
              // that does not, the wire is given up: A-B, B-C, E-F becomes a compound of three
              // loose edges. Items must therefore come in connected order to yield a wire.
              connected = wire.IsDone();
            }
          }
          result = connected ? TopoDS_Shape(wire.Wire()) : TopoDS_Shape(loose);
          return true;
        }))
      return E_INVALIDARG;
    *body = BodyObj::Create(result, true);
    return S_OK;
  }
  HRESULT ICreateSurfaceFromObject(IUnknown* object, double, double, double,
                                   ISurface** surface) override {
    HOST_REQUEST("IModeler::ICreateSurfaceFromObject");
    if (!object || !surface) return E_POINTER;
    if (FaceObj* f = AsFace(object)) {
      *surface = NewFaceSurface(f->face);
      return *surface ? S_OK : E_FAIL;
    }
    ISurface* s = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_OF(ISurface), reinterpret_cast<void**>(&s)))) {
      // The copy goes to the caller. The reference from QueryInterface is released whether or not
      // copying worked.
      HRESULT hr = s->ICopy(surface);
      s->Release();
      return hr;
    }
    return E_INVALIDARG;
  }
  // Only id 2 is known. It is applied even when another id in the list is not, so ids 2 and 5 set
  // the value but answer 0. An empty list also answers 0.
  HRESULT SetValues(long count, const long* ids, const double* values,
                    unsigned char* answer) override {
    HOST_REQUEST("IModeler::SetValues");
    if (!ids || !values || !answer) return E_POINTER;
    bool known = count > 0;
    for (long i = 0; i < count; ++i) {
      if (ids[i] == 2)
        tolerance_ = values[i];
      else
        known = false;
    }
    *answer = known ? 1 : 0;
    return S_OK;
  }
  HRESULT ResetValues(long count, const long* ids, unsigned char* answer) override {
    HOST_REQUEST("IModeler::ResetValues");
    if (!ids || !answer) return E_POINTER;
    bool known = count > 0;
    for (long i = 0; i < count; ++i) {
      // The value goes back to the one the member starts with, so the two constants must stay the
      // same.
      if (ids[i] == 2)
        tolerance_ = 1e-7;
      else
        known = false;
    }
    *answer = known ? 1 : 0;
    return S_OK;
  }
  // Builds a body from flat tables. Kind 1 is a vertex, 2 an edge, 3 a loop and 4 a face, while
  // relations link parents to children. Vertices are made first, then edges on them, then faces
  // from the loops, and finally the faces are sewn. The body comes from the faces alone, so tables
  // without any give E_FAIL.
  HRESULT ICreateBodyFromTopology(long, long count, const long* kinds, const double*,
                                  const double*, const double* points, ICurve* const* curves,
                                  ISurface* const* surfaces, long relations, const long* parents,
                                  const long* children, const long* senses,
                                  IBody2** body) override {
    HOST_REQUEST("IModeler::ICreateBodyFromTopology");
    if (!body || !kinds || (relations > 0 && (!parents || !children || !senses)))
      return E_POINTER;
    if (count < 1 || relations < 0) return E_INVALIDARG;
    // Ordinal of each topology among those of its kind: vertex i takes point i, edge i curve
    // i, face i surface i.
    std::vector<int> ordinal(count, 0);
    int perKind[6] = {};
    for (long i = 0; i < count; ++i) {
      // This check also keeps the kind within perKind, which it indexes on the next line.
      if (kinds[i] < 1 || kinds[i] > 5) return E_INVALIDARG;
      // For kinds 1, 1, 2, 1 the ordinals are 0, 1, 0, 2, so the fourth entry takes the third
      // point, which starts at points[6].
      ordinal[i] = perKind[kinds[i]]++;
    }
    std::vector<std::vector<std::pair<long, long>>> childrenOf(count);
    for (long r = 0; r < relations; ++r) {
      // Both indices are checked once here, and the building steps below then use them without
      // further tests.
      if (parents[r] < 0 || parents[r] >= count || children[r] < 0 || children[r] >= count)
        return E_INVALIDARG;
      // Children keep the order of the relations. That matters for an edge, whose first two
      // vertices are taken as its ends.
      childrenOf[parents[r]].emplace_back(children[r], senses[r]);
    }
    // An array may be null as long as no entry of its kind needs it.
    if ((perKind[1] > 0 && !points) || (perKind[2] > 0 && !curves) ||
        (perKind[4] > 0 && !surfaces))
      return E_POINTER;
    TopoDS_Shape result;
    bool ok = Guarded([&] {
      std::vector<TopoDS_Vertex> vertex(count);
      std::vector<TopoDS_Edge> edge(count);
      for (long i = 0; i < count; ++i)
        if (kinds[i] == 1) {
          const double* p = points + 3 * ordinal[i];
          vertex[i] = BRepBuilderAPI_MakeVertex(gp_Pnt(p[0], p[1], p[2]));
        }
      for (long i = 0; i < count; ++i) {
        if (kinds[i] != 2) continue;
        Handle(Geom_Curve) c;
        double t0, t1;
        if (!CurveGeometry(curves[ordinal[i]], c, t0, t1)) return false;
        std::vector<long> ends;
        for (auto& [child, sense] : childrenOf[i])
          if (kinds[child] == 1) ends.push_back(child);
        BRepBuilderAPI_MakeEdge me;
        if (ends.size() >= 2) {
          // With two vertices the curve is trimmed by them: MakeEdge finds their parameters on the
          // curve, and the curve's own range is not used.
          me = BRepBuilderAPI_MakeEdge(c, vertex[ends[0]], vertex[ends[1]]);
          // A vertex a little off its curve (the end of a neighbouring edge within the
          // modeller's linear tolerance) is widened to reach it.
          if (!me.IsDone() && WidenToCurve(c, vertex[ends[0]]) && WidenToCurve(c, vertex[ends[1]]))
            me = BRepBuilderAPI_MakeEdge(c, vertex[ends[0]], vertex[ends[1]]);
        } else if (c->Value(t0).Distance(c->Value(t1)) <= 1e-4) {
          // A closed edge: both ends on one vertex, widened when the curve closes only nearly.
          TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(c->Value(t0));
          const double gap = c->Value(t0).Distance(c->Value(t1));
          if (gap > BRep_Tool::Tolerance(v)) BRep_Builder().UpdateVertex(v, gap * 1.01);
          me = BRepBuilderAPI_MakeEdge(c, v, v, t0, t1);
        } else {
          // An open edge without two vertices of its own runs over the curve's full range and gets
          // new end vertices.
          me = BRepBuilderAPI_MakeEdge(c, t0, t1);
        }
        if (!me.IsDone()) return false;
        edge[i] = me.Edge();
      }
      BRep_Builder builder;
      TopoDS_Compound faces;
      builder.MakeCompound(faces);
      int made = 0;
      for (long i = 0; i < count; ++i) {
        if (kinds[i] != 4) continue;
        Handle(Geom_Surface) s;
        double range[4];
        if (!SurfaceGeometry(surfaces[ordinal[i]], s, range)) return false;
        // Builds the face on a given surface, so that it can be run again on the reversed one. A
        // loop that does not close gives a null face, which makes the whole request fail.
        auto build = [&](const Handle(Geom_Surface)& on) {
          TopoDS_Face face;
          builder.MakeFace(face, on, 1e-7);
          for (auto& [loop, loopSense] : childrenOf[i]) {
            if (kinds[loop] != 3) continue;
            TopoDS_Wire wire;
            builder.MakeWire(wire);
            std::vector<TopoDS_Edge> used;
            for (auto& [e, sense] : childrenOf[loop])
              if (kinds[e] == 2 && !edge[e].IsNull())
                used.push_back(TopoDS::Edge(sense < 0 ? edge[e].Reversed() : edge[e]));
            if (!LoopCloses(used)) return TopoDS_Face();
            for (const TopoDS_Edge& e : used) builder.Add(wire, e);
            builder.Add(face, wire);
          }
          return face;
        };
        TopoDS_Face face = build(s);
        if (face.IsNull()) return false;
        // A loop that winds the other way about the plane bounds the face from the plane's
        // other side: the face is built on the plane turned over rather than its loop
        // reversed, so the edges keep the sense the tables give them.
        if (WindsBackwards(face, s)) face = build(s->UReversed());
        // The builder has only put 3D edges on the surface. ShapeFix_Face completes the face,
        // adding for instance the missing edge curves in the surface's parameters.
        ShapeFix_Face fix(face);
        fix.Perform();
        builder.Add(faces, fix.Face());
        ++made;
      }
      if (made == 0) return false;
      // The faces are so far only gathered in a compound. Sewing joins them along edges that match
      // within 1e-6.
      BRepBuilderAPI_Sewing sew(1e-6);
      sew.Add(faces);
      sew.Perform();
      result = sew.SewedShape();
      return !result.IsNull();
    });
    if (!ok) return E_FAIL;
    *body = BodyObj::Create(result, true);
    return S_OK;
  }
  HRESULT IProjectCurve(ICurve* curve, ISurface* surface, const double* direction,
                        ICurve** projected) override {
    HOST_REQUEST("IModeler::IProjectCurve");
    if (!curve || !surface || !direction || !projected) return E_POINTER;
    Handle(Geom_Curve) c;
    Handle(Geom_Surface) s;
    double t0, t1, range[4];
    gp_Dir d;
    if (!CurveGeometry(curve, c, t0, t1) || !SurfaceGeometry(surface, s, range) ||
        !ToDir(direction, d))
      return E_INVALIDARG;
    Handle(Geom_Curve) result;
    double r0 = 0, r1 = 0;
    if (!Guarded([&] {
          TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(c, t0, t1).Edge();
          TopoDS_Face face =
              BRepBuilderAPI_MakeFace(s, range[0], range[1], range[2], range[3], 1e-7).Face();
          // Both shapes are limited to their ranges, so only what falls on that part of the
          // surface is found. If the projection has several pieces, the first edge of the first
          // one is returned.
          BRepProj_Projection proj(edge, face, d);
          if (!proj.IsDone() || !proj.More()) return false;
          TopExp_Explorer ex(proj.Current(), TopAbs_EDGE);
          if (!ex.More()) return false;
          result = BRep_Tool::Curve(TopoDS::Edge(ex.Current()), r0, r1);
          if (result.IsNull()) return false;
          // The projection runs the way the curve runs: its start tangent, seen across the
          // direction, points along the curve's own.
          gp_Vec along = c->DN(t0, 1), made = result->DN(r0, 1);
          // The parts along the projection direction are removed from both tangents, because
          // projecting changes only that part. What remains can be compared by the sign of the dot
          // product.
          const gp_Vec axis(d);
          along -= axis * along.Dot(axis);
          made -= axis * made.Dot(axis);
          if (along.Dot(made) < 0) {
            // Reversing a curve also mirrors its parameters, so the ends change places. On a line,
            // where u becomes -u, the range 2 to 5 turns into -5 to -2.
            const double s0 = result->ReversedParameter(r1), s1 = result->ReversedParameter(r0);
            result = result->Reversed();
            r0 = s0;
            r1 = s1;
          }
          return true;
        }))
      return E_FAIL;
    *projected = NewCurve(result, r0, r1, false);
    return S_OK;
  }

 private:
  double tolerance_ = 1e-7;
  TwoListGroups groups_;  // of the last two-list operation
};

}  // namespace

// ---- factories on bodies -----------------------------------------------------------------

HRESULT BodyObj::ICreatePlanarSurface(const double* root, const double* normal,
                                      ISurface** surface) {
  HOST_REQUEST("IBody2::ICreatePlanarSurface");
  if (!root || !normal || !surface) return E_POINTER;
  gp_Dir n;
  if (!ToDir(normal, n)) return E_INVALIDARG;
  Handle(Geom_Plane) plane = new Geom_Plane(gp_Pnt(root[0], root[1], root[2]), n);
  *surface = NewSurface(plane, kNoRange, kNoRange, kNoRange, kNoRange);
  return S_OK;
}

HRESULT BodyObj::ICreateLine(const double* root, const double* direction, ICurve** curve) {
  HOST_REQUEST("IBody2::ICreateLine");
  if (!root || !direction || !curve) return E_POINTER;
  *curve = LineCurve(root, direction);
  return *curve ? S_OK : E_INVALIDARG;
}

HRESULT BodyObj::ICreateArc(const double* centre, const double* axis, double radius,
                            const double* start, const double* end, ICurve** curve) {
  HOST_REQUEST("IBody2::ICreateArc");
  if (!centre || !axis || !start || !end || !curve) return E_POINTER;
  *curve = ArcOfCircle(centre, axis, radius, start, end);
  return *curve ? S_OK : E_INVALIDARG;
}

HRESULT BodyObj::ICreateBsplineCurve(const std::int32_t* header, const double* knots,
                                     const double* values, ICurve** curve) {
  HOST_REQUEST("IBody2::ICreateBsplineCurve");
  return BsplineCurveOfPacked(header, knots, values, curve);
}

HRESULT BodyObj::ICreateOffsetSurface(ISurface* surface, double distance, ISurface** offset) {
  HOST_REQUEST("IBody2::ICreateOffsetSurface");
  if (!surface || !offset) return E_POINTER;
  Handle(Geom_Surface) s;
  double range[4];
  // The base surface's range is read along with its geometry because the offset surface shares its
  // parameters and is given the same bounds.
  if (!SurfaceGeometry(surface, s, range)) return E_INVALIDARG;
  Handle(Geom_Surface) o;
  if (!Guarded([&] {
        o = new Geom_OffsetSurface(s, distance);
        return true;
      }))
    return E_FAIL;
  *offset = NewSurface(o, range[0], range[1], range[2], range[3]);
  return S_OK;
}

HRESULT BodyObj::ICreateCurveThroughPoints(long count, const double* points, ICurve** curve) {
  HOST_REQUEST("IBody2::ICreateCurveThroughPoints");
  if (!points || !curve) return E_POINTER;
  // One point does not define a curve, so at least two are required.
  if (count < 2) return E_INVALIDARG;
  Handle(Geom_BSplineCurve) b;
  if (!Guarded([&] {
        // The OpenCASCADE array counts from 1 while the packed points count from 0: point 0, from
        // points[0] to points[2], goes to index 1.
        Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, count);
        for (long i = 0; i < count; ++i)
          pts->SetValue(i + 1, gp_Pnt(points[3 * i], points[3 * i + 1], points[3 * i + 2]));
        // The curve passes through the points in order and is not periodic. Neighbouring points
        // closer than 1e-9 are refused by the interpolation, so repeated points have to be removed
        // beforehand.
        GeomAPI_Interpolate interp(pts, false, 1e-9);
        interp.Perform();
        if (!interp.IsDone()) return false;
        b = interp.Curve();
        return !b.IsNull();
      }))
    return E_INVALIDARG;
  *curve = NewCurve(b, b->FirstParameter(), b->LastParameter(), false);
  return S_OK;
}

}  // namespace halvory::platform::geometry

namespace halvory::platform {

HRESULT CreateModeler(IModeler** modeler) {
  if (!modeler) return E_POINTER;
  *modeler = new geometry::Modeler();
  return S_OK;
}

}  // namespace halvory::platform
