// The modeller's operations on several bodies or faces at once: the two-list split, surface
// replacement, outlines (silhouettes), offset bodies, bodies from a document's selection and the
// visible edges of a drawing view.
#include "platform/host/geometry/ModelerOperations.h"

#include <cmath>

#include <BOPTools_AlgoTools3D.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepTools_ReShape.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <Geom2d_Curve.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <IntTools_Context.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <ShapeFix_Edge.hxx>
#include <TopTools_HSequenceOfShape.hxx>

#include "platform/host/IDocumentConstruction.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISelectionMgr.h"

namespace halvory::platform::geometry {
namespace {

// The bodies of a list of host objects; false when an entry is not a body of this library.
bool BodiesOf(long count, IUnknown* const* items, std::vector<BodyObj*>& bodies) {
  if (count < 1 || !items) return false;
  for (long i = 0; i < count; ++i) {
    BodyObj* b = AsBody(items[i]);
    if (!b) return false;
    bodies.push_back(b);
  }
  return true;
}

TopoDS_Shape CompoundOf(const std::vector<BodyObj*>& bodies) {
  TopoDS_Compound compound;
  BRep_Builder builder;
  builder.MakeCompound(compound);
  for (BodyObj* b : bodies) builder.Add(compound, b->shape());
  return compound;
}

// New temporary bodies of a result's pieces, with the marks of every argument body.
void BodiesOfResult(const TopoDS_Shape& result, const History& history,
                    const std::vector<BodyObj*>& sources, std::vector<ComPtr<IBody2>>& out) {
  for (const TopoDS_Shape& piece : Pieces(result)) {
    BodyObj* body = BodyObj::Create(piece, true);
    for (BodyObj* source : sources) AdoptMarks(source->gen(), body->gen(), history);
    out.push_back(ComPtr<IBody2>::Attach(body));
  }
}

template <class Op>
bool RunBoolean(Op& op, const TopoDS_Shape& a, const TopoDS_Shape& b) {
  TopTools_ListOfShape args, tools;
  args.Append(a);
  tools.Append(b);
  op.SetArguments(args);
  op.SetTools(tools);
  op.SetNonDestructive(true);
  op.SetRunParallel(false);
  op.Build();
  return op.IsDone() && !op.HasErrors();
}

// ---- surface replacement --------------------------------------------------------------

// Every edge of the face lies on the surface within tolerance (checked at nine points each).
bool EdgesLieOn(const TopoDS_Face& face, const Handle(Geom_Surface)& surface, double tolerance) {
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    if (BRep_Tool::Degenerated(edge)) continue;
    BRepAdaptor_Curve curve(edge);
    const double allowed = tolerance + BRep_Tool::Tolerance(edge);
    for (int k = 0; k <= 8; ++k) {
      const double t =
          curve.FirstParameter() + (curve.LastParameter() - curve.FirstParameter()) * k / 8.0;
      GeomAPI_ProjectPointOnSurf projection(curve.Value(t), surface);
      if (projection.NbPoints() == 0 || projection.LowerDistance() > allowed) return false;
    }
  }
  return true;
}

// The face's normal (as it lies in its body) and the new surface's normal at a point inside it.
bool NormalsAgree(const TopoDS_Face& face, const Handle(Geom_Surface)& surface, bool& agree) {
  double u0, u1, v0, v1;
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  Handle(IntTools_Context) context = new IntTools_Context;
  gp_Pnt inside;
  gp_Pnt2d uv;
  if (BOPTools_AlgoTools3D::PointInFace(face, inside, uv, context) != 0) {
    uv.SetCoord(0.5 * (u0 + u1), 0.5 * (v0 + v1));
  }
  BRepAdaptor_Surface own(face, false);
  gp_Pnt p;
  gp_Vec du, dv;
  own.D1(uv.X(), uv.Y(), p, du, dv);
  gp_Vec n = du.Crossed(dv);
  if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
  GeomAPI_ProjectPointOnSurf projection(p, surface);
  if (projection.NbPoints() == 0) return false;
  double u, v;
  projection.LowerDistanceParameters(u, v);
  gp_Vec su, sv;
  gp_Pnt q;
  surface->D1(u, v, q, su, sv);
  const gp_Vec m = su.Crossed(sv);
  if (n.Magnitude() < 1e-14 || m.Magnitude() < 1e-14) return false;
  agree = n.Dot(m) > 0;
  return true;
}

// The two surfaces give the same points for the same parameters over the face's box.
bool SameParameters(const Handle(Geom_Surface)& a, const Handle(Geom_Surface)& b,
                    const TopoDS_Face& face) {
  double u0, u1, v0, v1;
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) {
      const double u = u0 + (u1 - u0) * i / 4, v = v0 + (v1 - v0) * j / 4;
      if (a->Value(u, v).Distance(b->Value(u, v)) > Precision::Confusion()) return false;
    }
  return true;
}

// The face rebuilt on the surface with its own edges, oriented as asked.
bool FaceOnSurface(const TopoDS_Face& face, const Handle(Geom_Surface)& surface, bool turnOver,
                   double tolerance, TopoDS_Face& made) {
  // outward: the face's outward normal agrees with the new surface's; sameWay: its own
  // surface's normal does. The wires describe the face against its surface's normal, so they
  // turn round when the new surface points the other way.
  const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
  bool outward = true, sameWay = true;
  if (!NormalsAgree(face, surface, outward) || !NormalsAgree(forward, surface, sameWay))
    return false;
  BRep_Builder builder;
  TopoDS_Face rebuilt;
  builder.MakeFace(rebuilt, surface, Precision::Confusion());
  for (TopoDS_Iterator it(forward); it.More(); it.Next()) {
    TopoDS_Shape wire = it.Value();
    if (!sameWay) wire.Reverse();
    builder.Add(rebuilt, wire);
  }
  // Where the new surface has the old one's parameters the edges keep their curves on it
  // (seams included, in their order); elsewhere they are projected.
  const bool sameParameters = SameParameters(BRep_Tool::Surface(forward), surface, forward);
  ShapeAnalysis_Edge analysis;
  ShapeFix_Edge fix;
  for (TopExp_Explorer ex(rebuilt, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    if (analysis.HasPCurve(edge, rebuilt)) continue;
    const bool seam = BRep_Tool::IsClosed(edge, forward);
    if (sameParameters) {
      double f, l;
      const TopoDS_Edge along = TopoDS::Edge(edge.Oriented(TopAbs_FORWARD));
      const TopoDS_Edge against = TopoDS::Edge(edge.Oriented(TopAbs_REVERSED));
      Handle(Geom2d_Curve) c1 = BRep_Tool::CurveOnSurface(along, forward, f, l);
      if (!c1.IsNull()) {
        if (seam) {
          Handle(Geom2d_Curve) c2 = BRep_Tool::CurveOnSurface(against, forward, f, l);
          builder.UpdateEdge(along, c1, c2, surface, TopLoc_Location(), BRep_Tool::Tolerance(edge));
        } else {
          builder.UpdateEdge(along, c1, surface, TopLoc_Location(), BRep_Tool::Tolerance(edge));
        }
        continue;
      }
    }
    fix.FixAddPCurve(edge, rebuilt, seam, tolerance);
    if (!analysis.HasPCurve(edge, rebuilt)) return false;
  }
  BRepLib::SameParameter(rebuilt, tolerance);
  TopAbs_Orientation o = outward ? TopAbs_FORWARD : TopAbs_REVERSED;
  if (turnOver) o = TopAbs::Reverse(o);
  made = TopoDS::Face(rebuilt.Oriented(o));
  return true;
}

// ---- outlines -------------------------------------------------------------------------

struct OutlineCurve {
  Handle(Geom_Curve) curve;
  double t0 = 0, t1 = 0;
  int loop = 0;
};

// The shadow of a shape seen along d, as oriented loops in world space on the plane through
// the origin perpendicular to d.
bool ShadowLoops(const TopoDS_Shape& shape, const gp_Dir& d, double tolerance, int firstLoop,
                 std::vector<OutlineCurve>& out) {
  const gp_Ax2 view(gp::Origin(), d);
  // Coordinates in the view frame to model coordinates.
  gp_Trsf toWorld;
  toWorld.SetTransformation(gp_Ax3(view), gp_Ax3());

  Handle(HLRBRep_Algo) hlr = new HLRBRep_Algo();
  hlr->Add(shape);
  hlr->Projector(HLRAlgo_Projector(view));
  hlr->Update();
  hlr->Hide();
  HLRBRep_HLRToShape extract(hlr);
  TopTools_ListOfShape edges;
  Bnd_Box bounds;
  for (const TopoDS_Shape& part : {extract.VCompound(), extract.OutLineVCompound()}) {
    if (part.IsNull()) continue;
    // HLR's edges come with curves in the view plane only: their 3D curves are built here.
    BRepLib::BuildCurves3d(part);
    for (TopExp_Explorer ex(part, TopAbs_EDGE); ex.More(); ex.Next()) {
      // HLR's edges carry only what drawing needs: each is rebuilt as a plain edge of its
      // curve, which the splitter below can work with.
      double f = 0, l = 0;
      Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(ex.Current()), f, l);
      if (c.IsNull() || !(l > f)) continue;
      BRepBuilderAPI_MakeEdge made(c, f, l);
      if (!made.IsDone()) continue;
      const TopoDS_Edge e = made.Edge();
      GProp_GProps props;
      BRepGProp::LinearProperties(e, props);
      if (props.Mass() <= tolerance) continue;
      edges.Append(e);
      BRepBndLib::Add(e, bounds);
    }
  }
  if (edges.IsEmpty()) return true;  // nothing to see: no outline
  // HLR answers in view coordinates (the view plane is z = 0). A plane face covering every
  // edge is split by them; the pieces a ray along d meets the shape through form the shadow.
  double x0, y0, z0, x1, y1, z1;
  bounds.Get(x0, y0, z0, x1, y1, z1);
  const double margin = 0.1 * std::max(x1 - x0, y1 - y0) + 1.0;
  TopoDS_Face plane = BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), x0 - margin, x1 + margin,
                                              y0 - margin, y1 + margin);
  BRepAlgoAPI_Splitter splitter;
  TopTools_ListOfShape args;
  args.Append(plane);
  splitter.SetArguments(args);
  splitter.SetTools(edges);
  splitter.SetFuzzyValue(tolerance);
  splitter.SetRunParallel(false);
  splitter.Build();
  if (!splitter.IsDone() || splitter.HasErrors()) return false;

  Handle(IntTools_Context) context = new IntTools_Context;
  IntCurvesFace_ShapeIntersector rays;
  rays.Load(shape, tolerance);
  TopoDS_Compound shadow;
  BRep_Builder builder;
  builder.MakeCompound(shadow);
  int inside = 0;
  for (TopExp_Explorer ex(splitter.Shape(), TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face& piece = TopoDS::Face(ex.Current());
    gp_Pnt p;
    gp_Pnt2d uv;
    if (BOPTools_AlgoTools3D::PointInFace(piece, p, uv, context) != 0) continue;
    rays.Perform(gp_Lin(p.Transformed(toWorld), d), -Precision::Infinite(), Precision::Infinite());
    if (rays.IsDone() && rays.NbPnt() > 0) {
      builder.Add(shadow, piece);
      ++inside;
    }
  }
  if (inside == 0) return true;
  ShapeUpgrade_UnifySameDomain unify(shadow, true, true, true);
  unify.Build();
  int loop = firstLoop;
  for (TopExp_Explorer fx(unify.Shape(), TopAbs_FACE); fx.More(); fx.Next()) {
    const TopoDS_Face face = TopoDS::Face(fx.Current().Oriented(TopAbs_FORWARD));
    // The pieces lie on the view plane; a face whose normal came out as -z runs the other way.
    BRepAdaptor_Surface s(face, false);
    const bool flip = s.Plane().Axis().Direction().Z() < 0;
    std::vector<TopoDS_Wire> wires;
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    if (!outer.IsNull()) wires.push_back(outer);
    for (TopExp_Explorer wx(face, TopAbs_WIRE); wx.More(); wx.Next())
      if (!wx.Current().IsSame(outer)) wires.push_back(TopoDS::Wire(wx.Current()));
    for (const TopoDS_Wire& wire : wires) {
      std::vector<OutlineCurve> curves;
      for (BRepTools_WireExplorer we(wire, face); we.More(); we.Next()) {
        const TopoDS_Edge& e = we.Current();
        double f, l;
        Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
        if (c.IsNull()) continue;
        c = Handle(Geom_Curve)::DownCast(c->Transformed(toWorld));
        OutlineCurve oc;
        const bool reversed = (e.Orientation() == TopAbs_REVERSED) != flip;
        if (reversed) {
          oc.curve = c->Reversed();
          oc.t0 = c->ReversedParameter(l);
          oc.t1 = c->ReversedParameter(f);
        } else {
          oc.curve = c;
          oc.t0 = f;
          oc.t1 = l;
        }
        oc.loop = loop;
        curves.push_back(oc);
      }
      if (flip) std::reverse(curves.begin(), curves.end());
      if (curves.empty()) continue;
      out.insert(out.end(), curves.begin(), curves.end());
      ++loop;
    }
  }
  return true;
}

// The objects of an array value (VT_ARRAY of VT_DISPATCH or VT_UNKNOWN, also by reference).
bool ObjectsOfValue(const VARIANT& value, std::vector<IUnknown*>& objects) {
  SAFEARRAY* array = nullptr;
  const VARTYPE base = value.vt & ~VT_BYREF;
  if (base != (VT_ARRAY | VT_DISPATCH) && base != (VT_ARRAY | VT_UNKNOWN)) return false;
  array = (value.vt & VT_BYREF) ? (value.pparray ? *value.pparray : nullptr) : value.parray;
  if (!array || SafeArrayGetDim(array) != 1) return false;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) return false;
  auto* items = static_cast<IUnknown**>(data);
  for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) objects.push_back(items[i]);
  SafeArrayUnaccessData(array);
  return true;
}

bool DirectionOf(IUnknown* object, gp_Dir& d) {
  if (!object) return false;
  double xyz[3] = {0, 0, 0};
  bool got = false;
  if (ComPtr<IMathVector> v = ComPtr<IUnknown>(object).As<IMathVector>()) {
    got = SUCCEEDED(v->GetArrayData(xyz));
  } else if (ComPtr<IMathPoint> p = ComPtr<IUnknown>(object).As<IMathPoint>()) {
    got = SUCCEEDED(p->GetArrayData(xyz));
  }
  const gp_Vec vec(xyz[0], xyz[1], xyz[2]);
  if (!got || !(vec.Magnitude() > 1e-12)) return false;
  d = gp_Dir(vec);
  return true;
}

// A new array value of objects (each element one reference) or of 32-bit integers.
template <class T>
void PutObjects(const std::vector<T*>& objects, VARIANT* value) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_DISPATCH, 0, static_cast<ULONG>(objects.size()));
  for (LONG i = 0; array && i < static_cast<LONG>(objects.size()); ++i)
    SafeArrayPutElement(array, &i, static_cast<IUnknown*>(objects[i]));
  VariantClear(value);
  value->vt = VT_ARRAY | VT_DISPATCH;
  value->parray = array;
}
void PutIntegers(const std::vector<std::int32_t>& numbers, VARIANT* value) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(numbers.size()));
  for (LONG i = 0; array && i < static_cast<LONG>(numbers.size()); ++i) {
    std::int32_t n = numbers[i];
    SafeArrayPutElement(array, &i, &n);
  }
  VariantClear(value);
  value->vt = VT_ARRAY | VT_I4;
  value->parray = array;
}

// ---- bodies from a document -----------------------------------------------------------

// A profile or guide of the selection as a wire (edges, curves, wire bodies, faces' outer
// loops); null when the object is none of those (a solid or sheet body is no profile).
TopoDS_Wire WireOfObject(IUnknown* object) {
  // A document's construction item stands for the wire of its curves.
  if (ComPtr<IDocumentItem> item = ComPtr<IUnknown>(object).As<IDocumentItem>()) {
    ComPtr<IBody2> wire;
    if (item->IGetWireBody(wire.Put()) != S_OK || !wire) return TopoDS_Wire();
    return WireOfObject(wire.Get());
  }
  if (FaceObj* f = AsFace(object)) return BRepTools::OuterWire(f->face);
  if (BodyObj* b = AsBody(object)) {
    if (b->Kind() != HOST_BODY_WIRE) return TopoDS_Wire();
    TopExp_Explorer wires(b->shape(), TopAbs_WIRE);
    if (wires.More()) return TopoDS::Wire(wires.Current());
    BRepBuilderAPI_MakeWire wire;
    for (TopExp_Explorer ex(b->shape(), TopAbs_EDGE); ex.More(); ex.Next())
      wire.Add(TopoDS::Edge(ex.Current()));
    return wire.IsDone() ? wire.Wire() : TopoDS_Wire();
  }
  TopoDS_Shape edge = EdgeOfObject(object);
  if (edge.IsNull()) return TopoDS_Wire();
  BRepBuilderAPI_MakeWire wire(TopoDS::Edge(edge));
  return wire.IsDone() ? wire.Wire() : TopoDS_Wire();
}

bool SelectedWires(ISelectionMgr* selection, long mark, std::vector<TopoDS_Wire>& wires) {
  long count = 0;
  if (FAILED(selection->GetSelectedObjectCount2(mark, &count))) return false;
  for (long i = 1; i <= count; ++i) {
    ComPtr<IUnknown> object;
    if (FAILED(selection->GetSelectedObject6(i, mark, object.Put())) || !object) return false;
    TopoDS_Wire wire = WireOfObject(object.Get());
    if (wire.IsNull()) return false;
    wires.push_back(wire);
  }
  return true;
}

}  // namespace

HRESULT TwoListOperation(long countA, IUnknown* const* listA, long countB, IUnknown* const* listB,
                         long option, TwoListGroups& groups) {
  for (auto& g : groups) g.clear();
  std::vector<BodyObj*> a, b;
  if (!BodiesOf(countA, listA, a) || !BodiesOf(countB, listB, b)) return E_INVALIDARG;
  if ((option & (HOST_TWO_LIST_REGIONS | HOST_TWO_LIST_CURVES)) == 0) return E_INVALIDARG;
  std::vector<BodyObj*> all(a);
  all.insert(all.end(), b.begin(), b.end());
  const TopoDS_Shape sa = CompoundOf(a), sb = CompoundOf(b);
  TwoListGroups made;
  const bool ok = Guarded([&] {
    if (option & HOST_TWO_LIST_REGIONS) {
      BRepAlgoAPI_Cut onlyA, onlyB;
      BRepAlgoAPI_Common both;
      if (!RunBoolean(onlyA, sa, sb) || !RunBoolean(both, sa, sb) || !RunBoolean(onlyB, sb, sa))
        return false;
      BodiesOfResult(onlyA.Shape(), AlgoHistory(onlyA), a, made[0]);
      BodiesOfResult(both.Shape(), AlgoHistory(both), all, made[1]);
      BodiesOfResult(onlyB.Shape(), AlgoHistory(onlyB), b, made[2]);
    }
    if (option & HOST_TWO_LIST_CURVES) {
      BRepAlgoAPI_Section section;
      if (!RunBoolean(section, sa, sb)) return false;
      Handle(TopTools_HSequenceOfShape) loose = new TopTools_HSequenceOfShape;
      for (TopExp_Explorer ex(section.Shape(), TopAbs_EDGE); ex.More(); ex.Next())
        loose->Append(ex.Current());
      Handle(TopTools_HSequenceOfShape) wires;
      ShapeAnalysis_FreeBounds::ConnectEdgesToWires(loose, kLinearTolerance, false, wires);
      for (int i = 1; !wires.IsNull() && i <= wires->Length(); ++i)
        made[3].push_back(ComPtr<IBody2>::Attach(BodyObj::Create(wires->Value(i), true)));
    }
    return true;
  });
  if (!ok) return S_FALSE;
  groups = std::move(made);
  return S_OK;
}

HRESULT ReplaceFaceSurfaces(long count, IFace2* const* faces, ISurface* const* surfaces,
                            const long* flags, double tolerance, bool& done) {
  done = false;
  if (count < 1 || !faces || !surfaces || !flags) return E_INVALIDARG;
  if (!(tolerance >= 0)) return E_INVALIDARG;
  struct Request {
    FaceObj* face;
    Handle(Geom_Surface) surface;
    bool turnOver;
  };
  std::map<BodyObj*, std::vector<Request>> byBody;
  for (long i = 0; i < count; ++i) {
    FaceObj* f = AsFace(faces[i]);
    Handle(Geom_Surface) s;
    if (!f || f->gen() != &f->body()->gen() || !SurfaceGeometry(surfaces[i], s, nullptr))
      return E_INVALIDARG;
    byBody[f->body()].push_back({f, s, flags[i] != 0});
  }
  // Each body is rebuilt on a copy of its shape (geometry included): putting a face on a new
  // surface adds curves to its edges and may raise tolerances, and the body's shape data is
  // shared with its copies. Nothing is touched before every body has passed.
  struct Rebuilt {
    BodyObj* body;
    TopoDS_Shape shape;
    History history;
  };
  std::vector<Rebuilt> results;
  for (auto& [body, requests] : byBody) {
    auto copier = std::make_shared<BRepBuilderAPI_Copy>();
    Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
    TopoDS_Shape result;
    const bool built = Guarded([&] {
      copier->Perform(body->shape(), true, false);
      if (!copier->IsDone()) return false;
      for (const Request& r : requests) {
        const TopoDS_Face own =
            TopoDS::Face(copier->ModifiedShape(r.face->face).Oriented(r.face->face.Orientation()));
        TopoDS_Face made;
        if (!EdgesLieOn(own, r.surface, tolerance) ||
            !FaceOnSurface(own, r.surface, r.turnOver, std::max(tolerance, 1e-7), made))
          return false;
        reshape->Replace(own, made);
      }
      result = reshape->Apply(copier->Shape());
      return !result.IsNull() && IsValidShape(result);
    });
    if (!built) return S_OK;
    results.push_back({body, result, [copier, reshape](const TopoDS_Shape& s) {
                         TopTools_ListOfShape out;
                         try {
                           out.Append(reshape->Value(copier->ModifiedShape(s)));
                         } catch (...) {
                         }
                         return out;
                       }});
  }
  for (Rebuilt& r : results) r.body->ReplaceShapeBy(r.shape, r.history);
  done = true;
  return S_OK;
}

HRESULT SilhouetteCurves(const VARIANT& bodies, IUnknown* direction, double tolerance,
                         VARIANT* curves, VARIANT* owners, VARIANT* loops, long* count) {
  std::vector<IUnknown*> objects;
  gp_Dir d;
  if (!ObjectsOfValue(bodies, objects) || objects.empty() || !DirectionOf(direction, d))
    return E_INVALIDARG;
  for (IUnknown* object : objects)
    if (!AsBody(object)) return E_INVALIDARG;
  if (!(tolerance > 0)) tolerance = 1e-5;
  std::vector<ICurve*> outCurves;
  std::vector<IBody2*> outOwners;
  std::vector<std::int32_t> outLoops;
  bool ok = true;
  int nextLoop = 0;
  for (IUnknown* object : objects) {
    BodyObj* body = AsBody(object);
    std::vector<OutlineCurve> found;
    if (!Guarded([&] { return ShadowLoops(body->shape(), d, tolerance, nextLoop, found); })) {
      ok = false;
      break;
    }
    for (const OutlineCurve& c : found) {
      outCurves.push_back(NewCurve(c.curve, c.t0, c.t1, false));
      outOwners.push_back(body);
      outLoops.push_back(c.loop);
      nextLoop = c.loop + 1;
    }
  }
  if (ok) {
    PutObjects(outCurves, curves);
    PutObjects(outOwners, owners);
    PutIntegers(outLoops, loops);
    *count = static_cast<long>(outCurves.size());
  }
  for (ICurve* c : outCurves) c->Release();
  return ok ? S_OK : E_FAIL;
}

HRESULT OffsetBody(IBody2* body, double distance, IBody2** offset) {
  BodyObj* b = AsBody(body);
  if (!b || !(std::abs(distance) > kLinearTolerance) || !std::isfinite(distance))
    return E_INVALIDARG;
  BRepOffsetAPI_MakeOffsetShape maker;
  TopoDS_Shape result;
  if (!Guarded([&] {
        maker.PerformByJoin(b->shape(), distance, 1e-7, BRepOffset_Skin, false, false,
                            GeomAbs_Arc);
        if (!maker.IsDone()) return false;
        result = maker.Shape();
        return !result.IsNull() && IsValidShape(result);
      }))
    return E_FAIL;
  BodyObj* made = BodyObj::Create(result, true);
  AdoptMarks(b->gen(), made->gen(), AlgoHistory(maker));
  *offset = made;
  return S_OK;
}

HRESULT BodyFromDocument(IUnknown* document, bool closed, bool solid, bool ruled, IBody2** body) {
  if (!document) return E_INVALIDARG;
  ComPtr<IModelDoc2> model = ComPtr<IUnknown>(document).As<IModelDoc2>();
  if (!model) return E_INVALIDARG;
  ComPtr<ISelectionMgr> selection;
  if (FAILED(model->GetSelectionManager(selection.Put())) || !selection) return E_FAIL;
  std::vector<TopoDS_Wire> profiles, guides;
  if (!SelectedWires(selection.Get(), 1, profiles) || !SelectedWires(selection.Get(), 2, guides))
    return E_INVALIDARG;
  if (profiles.empty() || guides.size() > 1 || (profiles.size() == 1 && guides.empty()))
    return E_INVALIDARG;
  TopoDS_Shape result;
  const bool built = Guarded([&] {
    if (!guides.empty()) {
      if (profiles.size() > 1) {
        // Several sections swept along the guide, each placed where it lies on it.
        BRepOffsetAPI_MakePipeShell shell(guides[0]);
        for (const TopoDS_Wire& w : profiles) shell.Add(w);
        shell.Build();
        if (!shell.IsDone()) return false;
        if (solid && !shell.MakeSolid()) return false;
        result = shell.Shape();
        return !result.IsNull() && IsValidShape(result);
      }
      TopoDS_Shape profile = profiles[0];
      if (solid && profiles[0].Closed()) {
        BRepBuilderAPI_MakeFace face(profiles[0], true);
        if (!face.IsDone()) return false;
        profile = face.Face();
      }
      BRepOffsetAPI_MakePipe pipe(guides[0], profile);
      pipe.Build();
      if (!pipe.IsDone()) return false;
      result = pipe.Shape();
    } else {
      BRepOffsetAPI_ThruSections loft(solid, ruled);
      for (const TopoDS_Wire& w : profiles) loft.AddWire(w);
      if (closed) loft.AddWire(profiles.front());
      loft.CheckCompatibility(false);
      loft.Build();
      if (!loft.IsDone()) return false;
      result = loft.Shape();
    }
    return !result.IsNull() && IsValidShape(result);
  });
  if (!built) return E_FAIL;
  *body = BodyObj::Create(result, true);
  return S_OK;
}

}  // namespace halvory::platform::geometry

namespace halvory::platform {

namespace {

// A view's axes in model space (the columns of its rotation, which must be orthonormal) and the
// modeller's bodies of the list; false for a rotation that is not one or a foreign body.
bool ViewInputs(const std::vector<IBody2*>& bodies, const double rotation9[9], gp_XYZ axes[3],
                std::vector<geometry::BodyObj*>& objects) {
  for (int j = 0; j < 3; ++j) axes[j] = gp_XYZ(rotation9[j], rotation9[3 + j], rotation9[6 + j]);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      const double dot = axes[a].Dot(axes[b]);
      if (!std::isfinite(dot) || std::abs(dot - (a == b ? 1.0 : 0.0)) > 1e-6) return false;
    }
  for (IBody2* b : bodies) {
    geometry::BodyObj* o = geometry::AsBody(b);
    if (!o) return false;
    objects.push_back(o);
  }
  return true;
}

}  // namespace

HRESULT VisibleViewEdges(const std::vector<IBody2*>& bodies, const double rotation9[9], double deflection,
                         std::vector<ViewPolyline>* lines) {
  using namespace geometry;
  if (!lines || !rotation9 || !(deflection > 0) || !std::isfinite(deflection)) return E_INVALIDARG;
  gp_XYZ axes[3];
  std::vector<BodyObj*> objects;
  if (!ViewInputs(bodies, rotation9, axes, objects)) return E_INVALIDARG;
  lines->clear();
  if (objects.empty()) return S_OK;
  // The hidden-line removal answers in the frame of its projector: x along the view's x, y
  // along z ^ x and the eye far out on +z. A reflection's y runs the other way.
  const gp_Ax2 frame(gp::Origin(), gp_Dir(axes[2]), gp_Dir(axes[0]));
  const double ySign = axes[2].Crossed(axes[0]).Dot(axes[1]) < 0 ? -1.0 : 1.0;
  std::vector<ViewPolyline> found;
  const bool done = Guarded([&] {
    Handle(HLRBRep_Algo) hlr = new HLRBRep_Algo();
    for (BodyObj* o : objects) hlr->Add(o->shape());
    hlr->Projector(HLRAlgo_Projector(frame));
    hlr->Update();
    hlr->Hide();
    HLRBRep_HLRToShape extract(hlr);
    for (const TopoDS_Shape& part : {extract.VCompound(), extract.Rg1LineVCompound(), extract.OutLineVCompound()}) {
      if (part.IsNull()) continue;
      // The edges come with curves in the view plane only: their 3D curves (z = 0) are built.
      BRepLib::BuildCurves3d(part);
      for (TopExp_Explorer ex(part, TopAbs_EDGE); ex.More(); ex.Next()) {
        double f = 0, l = 0;
        Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(ex.Current()), f, l);
        if (c.IsNull() || !(l > f)) continue;
        GeomAdaptor_Curve adaptor(c, f, l);
        GCPnts_QuasiUniformDeflection points(adaptor, deflection, f, l);
        if (!points.IsDone() || points.NbPoints() < 2) continue;
        ViewPolyline line;
        for (int i = 1; i <= points.NbPoints(); ++i) {
          const gp_Pnt p = points.Value(i);
          line.push_back({p.X(), ySign * p.Y()});
        }
        found.push_back(std::move(line));
      }
    }
    return true;
  });
  if (!done) return E_FAIL;
  *lines = std::move(found);
  return S_OK;
}

HRESULT SeenBox(const std::vector<IBody2*>& bodies, const double rotation9[9], double lo[2], double hi[2]) {
  using namespace geometry;
  if (!rotation9 || !lo || !hi) return E_INVALIDARG;
  gp_XYZ axes[3];
  std::vector<BodyObj*> objects;
  if (!ViewInputs(bodies, rotation9, axes, objects)) return E_INVALIDARG;
  if (objects.empty()) return S_FALSE;
  // Turned into the view's frame (a point p goes to p R), the bodies' own box is the box seen.
  gp_Trsf turn;
  turn.SetValues(axes[0].X(), axes[0].Y(), axes[0].Z(), 0, axes[1].X(), axes[1].Y(), axes[1].Z(), 0, axes[2].X(), axes[2].Y(),
                 axes[2].Z(), 0);
  Bnd_Box box;
  const bool done = Guarded([&] {
    for (BodyObj* o : objects) {
      const TopoDS_Shape seen = BRepBuilderAPI_Transform(o->shape(), turn, true).Shape();
      BRepBndLib::AddOptimal(seen, box, false, false);
    }
    return true;
  });
  if (!done || box.IsVoid()) return E_FAIL;
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  lo[0] = x0;
  lo[1] = y0;
  hi[0] = x1;
  hi[1] = y1;
  return S_OK;
}

}  // namespace halvory::platform
