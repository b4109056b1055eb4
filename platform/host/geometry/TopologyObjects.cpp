// Host vertices, edges, co-edges and loops.
#include "platform/host/geometry/HostGeometry.h"

#include <algorithm>
#include <cmath>

#include <BRepPrimAPI_MakePrism.hxx>
#include <Geom2d_Curve.hxx>

namespace halvory::platform::geometry {
namespace {


// Tolerance of "point on edge" questions.
double OnEdgeTolerance(const TopoDS_Edge& e) {
  // The edge's own tolerance counts, but never less than 1e-6: an edge of tolerance 1e-7 is asked
  // at 1e-6, a loose one of 1e-3 at 1e-3.
  return std::max(BRep_Tool::Tolerance(e), 1e-6);
}

}  // namespace

// The result is borrowed. The reference that QueryInterface took is given back before returning,
// so the pointer lives only as long as the caller's own hold on the object. An IEdge that is not
// an EdgeObj fails the cast and gives null, as does an object without that interface.
EdgeObj* AsEdge(IUnknown* unknown) {
  if (!unknown) return nullptr;
  IEdge* edge = nullptr;
  if (FAILED(unknown->QueryInterface(IID_OF(IEdge), reinterpret_cast<void**>(&edge))) || !edge)
    return nullptr;
  auto* obj = dynamic_cast<EdgeObj*>(edge);
  edge->Release();
  return obj;
}

// ---- vertex -----------------------------------------------------------------------------

HRESULT VertexObj::IGetPoint(double* xyz) {
  HOST_REQUEST("IVertex::IGetPoint");
  if (!xyz) return E_POINTER;
  gp_Pnt p = BRep_Tool::Pnt(vertex);
  xyz[0] = p.X();
  xyz[1] = p.Y();
  xyz[2] = p.Z();
  return S_OK;
}

HRESULT VertexObj::EnumEdges(IEnumEdges** out) {
  HOST_REQUEST("IVertex::EnumEdges");
  if (!out) return E_POINTER;
  *out = NewEnumerator<IEnumEdges, IEdge>("IEnumEdges::Next", edges);
  return S_OK;
}

// Zero for the vertex of an apex that no host edge ends at. Closed edges are not counted either,
// since BuildGeneration gives them no vertices.
HRESULT VertexObj::GetEdgeCount(long* count) {
  HOST_REQUEST("IVertex::GetEdgeCount");
  if (!count) return E_POINTER;
  HOST_ANSWER(count, long);
  *count = static_cast<long>(edges.size());
  return S_OK;
}

// ---- edge -------------------------------------------------------------------------------

bool EdgeObj::Curve(Handle(Geom_Curve)& curve, double& t0, double& t1) const {
  // The curve and its range are read once, with the edge's location applied, and kept until
  // ForgetCurve. A failed read leaves placedCurve_ null, so the next call tries again. Callers get
  // a handle to the kept curve itself, not a copy, and must not modify it.
  if (placedCurve_.IsNull() && !Guarded([&] {
        placedCurve_ = BRep_Tool::Curve(edge, placedStart_, placedEnd_);
        return !placedCurve_.IsNull();
      }))
    return false;
  curve = placedCurve_;
  t0 = placedStart_;
  t1 = placedEnd_;
  return true;
}

// Drops what was derived from the edge's shape, here and in its co-edges; anything kept past a
// change of that shape would answer for the old one. The placed range needs no reset, because a
// null placedCurve_ makes Curve() read it anew.
void EdgeObj::ForgetCurve() {
  placedCurve_.Nullify();
  endsKnown_ = false;
  for (KeptEvaluation& kept : keptEvaluations_) kept.known = false;
  for (CoEdgeObj* coedge : coedges) coedge->ForgetSurfaceCurve();
  curveCache.Reset();
  lengthCache.reset();
}

HRESULT EdgeObj::IGetCurveParams(double* v) {
  HOST_REQUEST("IEdge::IGetCurveParams");
  if (!v) return E_POINTER;
  Handle(Geom_Curve) c;
  double t0, t1;
  if (!Curve(c, t0, t1)) return E_FAIL;
  if (!endsKnown_) {
    startPoint_ = c->Value(t0);
    endPoint_ = c->Value(t1);
    endsKnown_ = true;
  }
  const gp_Pnt& a = startPoint_;
  const gp_Pnt& b = endPoint_;
  // Twelve values: start point, end point, the two parameters, 1.0 in slot 8 for an edge without a
  // start vertex (a closed one), then zeros. A line from the origin to (10,0,0) over 0..10 gives
  // 0,0,0, 10,0,0, 0,10, 0, 0,0,0. They are copied out only here, so a failure leaves the caller's
  // array untouched.
  double out[12] = {a.X(), a.Y(), a.Z(), b.X(), b.Y(), b.Z(), t0, t1, start ? 0.0 : 1.0, 0, 0, 0};
  std::copy(out, out + 12, v);
  return S_OK;
}

HRESULT EdgeObj::IEvaluate(double t, double* v) {
  HOST_REQUEST("IEdge::IEvaluate");
  if (!v) return E_POINTER;
  Handle(Geom_Curve) c;
  double t0, t1;
  if (!Curve(c, t0, t1)) return E_FAIL;
  // Start, end and middle are kept, matched by exact comparison. On a range of 0..10 the
  // parameters 0, 10 and 5 are kept, while 5.0001 is worked out afresh in the local below on each
  // call.
  KeptEvaluation* kept = t == t0                ? &keptEvaluations_[0]
                         : t == t1              ? &keptEvaluations_[1]
                         : t == 0.5 * (t0 + t1) ? &keptEvaluations_[2]
                                                : nullptr;
  KeptEvaluation here;
  KeptEvaluation& e = kept ? *kept : here;
  if (!e.known) {
    if (!Guarded([&] {
          c->D1(t, e.point, e.slope);
          return true;
        }))
      return E_FAIL;
    // Set only once D1 has succeeded, so a failed evaluation is not taken for a kept one.
    e.known = true;
  }
  const gp_Pnt& p = e.point;
  const gp_Vec& d = e.slope;
  // The slope is the plain first derivative, not a unit vector: its length depends on how the
  // curve is parametrised.
  double out[7] = {p.X(), p.Y(), p.Z(), d.X(), d.Y(), d.Z(), t};
  std::copy(out, out + 7, v);
  return S_OK;
}

// Takes a point at any distance from the edge, unlike IGetParameterAtPoint. The caller's array
// needs room for four values: the point and its parameter.
HRESULT EdgeObj::IGetClosestPointOn(double x, double y, double z, double* v) {
  HOST_REQUEST("IEdge::IGetClosestPointOn");
  if (!v) return E_POINTER;
  Handle(Geom_Curve) c;
  double t0, t1;
  if (!Curve(c, t0, t1)) return E_FAIL;
  gp_Pnt best;
  double t = t0;
  ClosestOnCurve(c, t0, t1, gp_Pnt(x, y, z), best, t);
  v[0] = best.X();
  v[1] = best.Y();
  v[2] = best.Z();
  v[3] = t;
  return S_OK;
}

HRESULT EdgeObj::IGetParameterAtPoint(double x, double y, double z, double* parameter,
                                      double* distance) {
  HOST_REQUEST("IEdge::IGetParameterAtPoint");
  Handle(Geom_Curve) c;
  double t0, t1;
  if (!Curve(c, t0, t1)) return E_FAIL;
  gp_Pnt p(x, y, z), best;
  double t = t0;
  ClosestOnCurve(c, t0, t1, p, best, t);
  double d = best.Distance(p);
  // A point off the edge is a failure, and neither output is written. With an edge tolerance of
  // 1e-7, a point 5e-7 away is accepted and one 2e-6 away is refused.
  if (d > OnEdgeTolerance(edge)) return E_FAIL;
  if (parameter) *parameter = t;
  if (distance) *distance = d;
  return S_OK;
}

HRESULT EdgeObj::IEdgeInFaceSense(IFace2* face, VARIANT_BOOL* along) {
  HOST_REQUEST("IEdge::IEdgeInFaceSense");
  if (!along) return E_POINTER;
  HOST_ANSWER(along, VARIANT_BOOL);
  FaceObj* f = AsFace(face);
  // Faces are compared by object, so a face of another generation does not match even where it has
  // the same shape. Where one face uses the edge twice, the first co-edge decides.
  for (CoEdgeObj* ce : coedges)
    if (ce->loop->face == f) {
      *along = ce->along ? 1 : 0;
      return S_OK;
    }
  return E_INVALIDARG;
}

HRESULT EdgeObj::IGetCurve(ICurve** curve) {
  HOST_REQUEST("IEdge::IGetCurve");
  if (!curve) return E_POINTER;
  if (!curveCache) {
    Handle(Geom_Curve) c;
    double t0, t1;
    if (!Curve(c, t0, t1)) return E_FAIL;
    // Attach takes over the reference that comes with the new curve without adding one; plain
    // assignment from the raw pointer would leak it.
    curveCache = ComPtr<ICurve>::Attach(NewEdgeCurve(c, t0, t1));
  }
  return HandOut(curveCache.Get(), curve);
}

HRESULT EdgeObj::EnumCoEdges(IEnumCoEdges** out) {
  HOST_REQUEST("IEdge::EnumCoEdges");
  if (!out) return E_POINTER;
  *out = NewEnumerator<IEnumCoEdges, ICoEdge>("IEnumCoEdges::Next", coedges);
  return S_OK;
}

HRESULT EdgeObj::IGetTwoAdjacentFaces2(IFace2** first, IFace2** second) {
  HOST_REQUEST("IEdge::IGetTwoAdjacentFaces2");
  if (!first || !second) return E_POINTER;
  // Co-edges stand in face order. A boundary edge has one, so b stays null; an edge of a wire body
  // has none, so both do, and the answer is still S_OK. Where three or more uses meet, only the
  // first two are seen, and both may lie on one face.
  FaceObj* a = coedges.size() > 0 ? coedges[0]->loop->face : nullptr;
  FaceObj* b = coedges.size() > 1 ? coedges[1]->loop->face : nullptr;
  HandOut<IFace2>(a, first);
  HandOut<IFace2>(b, second);
  return S_OK;
}

HRESULT EdgeObj::IGetStartVertex(IVertex** vertex) {
  HOST_REQUEST("IEdge::IGetStartVertex");
  if (!vertex) return E_POINTER;
  // Null for a closed edge: BuildGeneration sets start and end only where the two end vertices
  // differ.
  return HandOut<IVertex>(start, vertex);
}

HRESULT EdgeObj::IGetEndVertex(IVertex** vertex) {
  HOST_REQUEST("IEdge::IGetEndVertex");
  if (!vertex) return E_POINTER;
  return HandOut<IVertex>(end, vertex);
}

HRESULT EdgeObj::SetDisplayColour(long item, double red, double green, double blue,
                                  VARIANT_BOOL show) {
  HOST_REQUEST("IEdge::SetDisplayColour");
  if (!body_->owner) return S_FALSE;
  return body_->owner->ShowEdgeColour(this, item, red, green, blue, show != 0);
}

HRESULT EdgeObj::GetLength(double* length) {
  HOST_REQUEST("IEdge::GetLength");
  if (!length) return E_POINTER;
  HOST_ANSWER(length, double);
  // Measured once: every check of a body asks for the lengths of all its edges.
  if (!lengthCache) {
    double l = 0;
    if (!Guarded([&] {
          BRepAdaptor_Curve a(edge);
          l = CurveLength(a, a.FirstParameter(), a.LastParameter());
          return true;
        }))
      return E_FAIL;
    // Kept only after a successful measurement, so a failure is tried again; ForgetCurve empties
    // it.
    lengthCache = l;
  }
  *length = *lengthCache;
  return S_OK;
}

// ---- co-edge ----------------------------------------------------------------------------

HRESULT EdgeObj::IsParamReversed(VARIANT_BOOL* reversed) {
  HOST_REQUEST("IEdge::IsParamReversed");
  if (!reversed) return E_POINTER;
  HOST_ANSWER(reversed, VARIANT_BOOL);
  // Host edges keep the modeller edge in its forward sense, so the edge runs with its curve.
  *reversed = edge.Orientation() == TopAbs_REVERSED ? 1 : 0;
  return S_OK;
}

HRESULT CoEdgeObj::IGetCurveParams(double* v) {
  HOST_REQUEST("ICoEdge::IGetCurveParams");
  if (!v) return E_POINTER;
  double e[12];
  HRESULT hr = edge->IGetCurveParams(e);
  if (FAILED(hr)) return hr;
  // Against the edge, points and parameters swap together, so the first parameter still belongs to
  // the first point. The line over 0..10 then reads 10,0,0, 0,0,0, 10,0: the range runs downwards.
  if (!along) {
    for (int k = 0; k < 3; ++k) std::swap(e[k], e[3 + k]);
    std::swap(e[6], e[7]);
  }
  std::copy(e, e + 12, v);
  return S_OK;
}

HRESULT CoEdgeObj::IEvaluate(double t, double* v) {
  HOST_REQUEST("ICoEdge::IEvaluate");
  if (!v) return E_POINTER;
  double e[7];
  HRESULT hr = edge->IEvaluate(t, e);
  if (FAILED(hr)) return hr;
  // The parameter remains the edge's own, so t = 3 gives the same point in both senses and only
  // the derivative turns round.
  if (!along)
    for (int k = 3; k < 6; ++k) e[k] = -e[k];
  std::copy(e, e + 7, v);
  return S_OK;
}

HRESULT CoEdgeObj::IGetSurfaceParams(double t, double* uv) {
  HOST_REQUEST("ICoEdge::IGetSurfaceParams");
  if (!uv) return E_POINTER;
  if (!edge || !loop || !loop->face) return E_FAIL;
  gp_Pnt2d at;
  if (!Guarded([&] {
        double f = 0, l = 0;
        Handle(Geom2d_Curve) c;
        if (!SurfaceCurve(c, f, l)) return false;
        // Room for rounding at the ends of the range: 1e-9 up to a length of 1, in proportion
        // beyond it, so 1e-6 on a range of 0..1000. A parameter within the slack is evaluated as
        // it is, not clamped.
        const double slack = 1e-9 * std::max(1.0, std::abs(l - f));
        if (t < std::min(f, l) - slack || t > std::max(f, l) + slack) return false;
        at = c->Value(t);
        return true;
      }))
    return E_FAIL;
  uv[0] = at.X();
  uv[1] = at.Y();
  return S_OK;
}

bool CoEdgeObj::SurfaceCurve(Handle(Geom2d_Curve)& curve, double& f, double& l) {
  if (!surfaceCurveKnown_) {
    surfaceCurve_.Nullify();
    // Only a curve that shares the edge's parameters answers for an edge parameter.
    if (BRep_Tool::SameParameter(edge->edge)) {
      // An edge on the seam line of a closed surface has two curves there, and the modeller picks
      // one by the edge's orientation. The stored edge is always forward, so this use's sense has
      // to be put on it first.
      const TopoDS_Edge use = TopoDS::Edge(edge->edge.Oriented(along ? TopAbs_FORWARD : TopAbs_REVERSED));
      surfaceCurve_ = BRep_Tool::CurveOnSurface(use, loop->face->face, surfaceCurveStart_, surfaceCurveEnd_);
    }
    // Set even when no curve was found, so a missing curve is not looked up again on each call.
    surfaceCurveKnown_ = true;
  }
  // The range means something only when the result is true.
  curve = surfaceCurve_;
  f = surfaceCurveStart_;
  l = surfaceCurveEnd_;
  return !curve.IsNull();
}

HRESULT CoEdgeObj::GetSense(VARIANT_BOOL* out) {
  HOST_REQUEST("ICoEdge::GetSense");
  if (!out) return E_POINTER;
  HOST_ANSWER(out, VARIANT_BOOL);
  *out = along ? 1 : 0;
  return S_OK;
}

HRESULT CoEdgeObj::IGetNext(ICoEdge** out) {
  HOST_REQUEST("ICoEdge::IGetNext");
  if (!out) return E_POINTER;
  // Co-edges form a ring: the last leads back to the first, and a lone one to itself. A walk must
  // stop on meeting its first co-edge again, not on null.
  return HandOut<ICoEdge>(next, out);
}

HRESULT CoEdgeObj::IGetPartner(ICoEdge** out) {
  HOST_REQUEST("ICoEdge::IGetPartner");
  if (!out) return E_POINTER;
  // Null where the edge has a single use. With three uses A, B and C the partners run A to B to C
  // and back to A, so the partner of a partner is the co-edge itself only where there are two.
  return HandOut<ICoEdge>(partner, out);
}

HRESULT CoEdgeObj::IGetLoop(ILoop2** out) {
  HOST_REQUEST("ICoEdge::IGetLoop");
  if (!out) return E_POINTER;
  return HandOut<ILoop2>(loop, out);
}

HRESULT CoEdgeObj::IGetEdge(IEdge** out) {
  HOST_REQUEST("ICoEdge::IGetEdge");
  if (!out) return E_POINTER;
  return HandOut<IEdge>(edge, out);
}

// ---- loop -------------------------------------------------------------------------------

std::vector<VertexObj*> LoopObj::Vertices() const {
  std::vector<VertexObj*> out;
  if (apex) out.push_back(apex);
  for (CoEdgeObj* ce : coedges) {
    // Each use gives the vertex it starts from; its end is the start of the next use. A closed
    // edge has no vertices, so a loop of one circle yields an empty list, and an apex loop yields
    // just its apex.
    VertexObj* v = ce->along ? ce->edge->start : ce->edge->end;
    if (v && std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  }
  return out;
}

HRESULT LoopObj::IsOuter(VARIANT_BOOL* out) {
  HOST_REQUEST("ILoop2::IsOuter");
  if (!out) return E_POINTER;
  HOST_ANSWER(out, VARIANT_BOOL);
  *out = outer ? 1 : 0;
  return S_OK;
}

// Counts uses, not distinct edges: an edge the loop runs both ways counts twice, and an apex loop
// has none.
HRESULT LoopObj::GetEdgeCount(long* count) {
  HOST_REQUEST("ILoop2::GetEdgeCount");
  if (!count) return E_POINTER;
  HOST_ANSWER(count, long);
  *count = static_cast<long>(coedges.size());
  return S_OK;
}

HRESULT LoopObj::IGetFace(IFace2** out) {
  HOST_REQUEST("ILoop2::IGetFace");
  if (!out) return E_POINTER;
  return HandOut<IFace2>(face, out);
}

HRESULT LoopObj::IGetFirstCoEdge(ICoEdge** out) {
  HOST_REQUEST("ILoop2::IGetFirstCoEdge");
  if (!out) return E_POINTER;
  return HandOut<ICoEdge>(coedges.empty() ? nullptr : coedges[0], out);
}

HRESULT LoopObj::EnumCoEdges(IEnumCoEdges** out) {
  HOST_REQUEST("ILoop2::EnumCoEdges");
  if (!out) return E_POINTER;
  *out = NewEnumerator<IEnumCoEdges, ICoEdge>("IEnumCoEdges::Next", coedges);
  return S_OK;
}

HRESULT LoopObj::IGetNext(ILoop2** out) {
  HOST_REQUEST("ILoop2::IGetNext");
  if (!out) return E_POINTER;
  // Unlike co-edges, loops form a plain list: the face's last loop has a null next.
  return HandOut<ILoop2>(next, out);
}

HRESULT LoopObj::GetVertexCount(long* count) {
  HOST_REQUEST("ILoop2::GetVertexCount");
  if (!count) return E_POINTER;
  HOST_ANSWER(count, long);
  *count = static_cast<long>(Vertices().size());
  return S_OK;
}

HRESULT LoopObj::IGetVertices(long count, IVertex** out) {
  HOST_REQUEST("ILoop2::IGetVertices");
  if (!out) return E_POINTER;
  std::vector<VertexObj*> vs = Vertices();
  return HandOutList(vs, count, out);
}

HRESULT LoopObj::IRevolvePlanarLoop(double px, double py, double pz, double ax, double ay,
                                    double az, double angle, IUnknown** extra2, IBody2** body) {
  HOST_REQUEST("ILoop2::IRevolvePlanarLoop");
  if (!body) return E_POINTER;
  // Cleared before the argument checks, so both entries are null on failure too. The array must
  // hold two.
  if (extra2) extra2[0] = extra2[1] = nullptr;
  gp_Vec axis(ax, ay, az);
  // The axis is checked here because gp_Dir throws on a vector of no length.
  if (axis.Magnitude() < 1e-12 || std::abs(angle) < 1e-12 || coedges.empty())
    return E_INVALIDARG;
  TopoDS_Shape result;
  if (!Guarded([&] {
        // The flag asks for a plane only: a wire that does not lie in one gives no face, and the
        // call ends in E_FAIL.
        BRepBuilderAPI_MakeFace mf(TopoDS::Wire(wire.Oriented(TopAbs_FORWARD)), true);
        if (!mf.IsDone()) return false;
        gp_Ax1 ax1(gp_Pnt(px, py, pz), gp_Dir(axis));
        // More than a full turn is cut to one with the sign kept: -7 becomes -2π, while 1.5 stays.
        double a = std::min(std::abs(angle), 2 * M_PI) * (angle < 0 ? -1 : 1);
        BRepPrimAPI_MakeRevol revol(mf.Face(), ax1, a);
        if (!revol.IsDone()) return false;
        result = revol.Shape();
        return !result.IsNull();
      }))
    return E_FAIL;
  *body = BodyObj::Create(result, true);
  return S_OK;
}

HRESULT LoopObj::IExtrude(double dx, double dy, double dz, double distance, IFace2** caps2,
                          IBody2** body) {
  HOST_REQUEST("ILoop2::IExtrude");
  if (!body) return E_POINTER;
  if (caps2) caps2[0] = caps2[1] = nullptr;
  gp_Vec sweep(dx, dy, dz);
  if (sweep.Magnitude() < 1e-12 || coedges.empty() || !std::isfinite(distance))
    return E_INVALIDARG;
  // A distance sets the length and a negative one turns the sweep round; zero leaves the vector's
  // own length. For (0,0,2), a distance of 5 gives (0,0,5), -5 gives (0,0,-5) and 0 gives (0,0,2).
  // The length check above must come first, as a null vector cannot be normalized.
  if (distance != 0) sweep = sweep.Normalized() * distance;
  if (sweep.Magnitude() < kLinearTolerance) return E_INVALIDARG;
  TopoDS_Shape result, first, last;
  if (!Guarded([&] {
        BRepBuilderAPI_MakeFace mf(TopoDS::Wire(wire.Oriented(TopAbs_FORWARD)), true);
        if (!mf.IsDone()) return false;
        BRepPrimAPI_MakePrism prism(mf.Face(), sweep);
        if (!prism.IsDone()) return false;
        result = prism.Shape();
        first = prism.FirstShape();
        last = prism.LastShape();
        // A sweep against the region's normal comes out inside out.
        GProp_GProps props;
        BRepGProp::VolumeProperties(result, props);
        // The volume is signed by the faces' orientation, so a negative one marks a solid turned
        // inside out.
        if (props.Mass() < 0) result.Reverse();
        return !result.IsNull();
      }))
    return E_FAIL;
  BodyObj* made = BodyObj::Create(result, true);
  if (caps2) {
    // The base comes first, the swept end second. The face map ignores orientation, so the caps
    // are matched even after the result was reversed.
    FaceObj* ends[2] = {made->gen().FaceOf(first), made->gen().FaceOf(last)};
    for (int i = 0; i < 2; ++i) HandOut<IFace2>(ends[i], &caps2[i]);
  }
  *body = made;
  return S_OK;
}

}  // namespace halvory::platform::geometry
