// Host bodies on modeller shapes: counts, measures, the check, transforms, copies, Booleans
// and face deletion. Operations that change a body replace its shape and hand each face's
// tag, id and attributes on to the faces it became (the modeller's history).
#include "platform/host/geometry/HostGeometry.h"
#include "platform/host/geometry/ValidityCheck.h"

#include <BRepAlgoAPI_Splitter.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/host/IFeature.h"
#include "platform/host/ITessellation.h"

namespace halvory::platform::geometry {

History SameShapes() {
  return [](const TopoDS_Shape& s) {
    TopTools_ListOfShape out;
    out.Append(s);
    return out;
  };
}

// Hands the marks of `from`'s faces, edges and vertices to what they became in `to`. A
// sub-shape that already received marks keeps the first ones.
void AdoptMarks(const Generation& from, Generation& to, const History& history) {
  std::vector<bool> done(to.faces.size(), false);
  for (const auto& f : from.faces) {
    for (const TopoDS_Shape& s : history(f->face)) {
      FaceObj* nf = to.FaceOf(s);
      if (!nf || done[nf->index]) continue;
      done[nf->index] = true;
      nf->tag = f->tag;
      nf->id = f->id;
      nf->display = f->display;
      nf->attrs() = f->attrs();
    }
  }
  for (const auto& e : from.edges)
    for (const TopoDS_Shape& s : history(e->edge))
      if (EdgeObj* ne = to.EdgeOf(s); ne && ne->attrs().empty()) ne->attrs() = e->attrs();
  for (const auto& v : from.vertices)
    for (const TopoDS_Shape& s : history(v->vertex))
      if (VertexObj* nv = to.VertexOf(s); nv && nv->attrs().empty()) nv->attrs() = v->attrs();
}

// Splits a result into bodies: its solids, else its shells and free faces, else its edges.
std::vector<TopoDS_Shape> Pieces(const TopoDS_Shape& shape) {
  std::vector<TopoDS_Shape> out;
  if (shape.IsNull()) return out;
  for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) out.push_back(ex.Current());
  if (!out.empty()) return out;
  for (TopExp_Explorer ex(shape, TopAbs_SHELL); ex.More(); ex.Next()) out.push_back(ex.Current());
  TopoDS_Compound loose;
  BRep_Builder builder;
  builder.MakeCompound(loose);
  bool any = false;
  for (TopExp_Explorer ex(shape, TopAbs_FACE, TopAbs_SHELL); ex.More(); ex.Next()) {
    builder.Add(loose, ex.Current());
    any = true;
  }
  if (any) out.push_back(loose);
  if (!out.empty()) return out;
  for (TopExp_Explorer ex(shape, TopAbs_EDGE, TopAbs_FACE); ex.More(); ex.Next()) {
    builder.Add(loose, ex.Current());
    any = true;
  }
  if (any) out.push_back(loose);
  return out;
}

bool IsValidShape(const TopoDS_Shape& shape) {
  return Guarded([&] { return CheckShapeValidity(shape); });
}

namespace {

// Whether the process may run on more than one processor.
bool MayRunOnSeveralProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return true;
  return CPU_COUNT(&set) > 1;
}

class FaultList final : public com::ComObject<IFaultList> {
 public:
  struct Fault {
    long code;
    ComPtr<IUnknown> entity;
  };
  std::vector<Fault> faults;

  HRESULT GetCount(long* count) override {
    HOST_REQUEST("IFaultList::GetCount");
    if (!count) return E_POINTER;
    HOST_ANSWER(count, long);
    *count = static_cast<long>(faults.size());
    return S_OK;
  }
  HRESULT GetErrorCode(long index, long* code) override {
    HOST_REQUEST("IFaultList::GetErrorCode");
    if (!code) return E_POINTER;
    HOST_ANSWER(code, long);
    if (index < 0 || index >= static_cast<long>(faults.size())) return E_INVALIDARG;
    *code = faults[index].code;
    return S_OK;
  }
  HRESULT IGetEntity(long index, IUnknown** entity) override {
    HOST_REQUEST("IFaultList::IGetEntity");
    if (!entity) return E_POINTER;
    if (index < 0 || index >= static_cast<long>(faults.size())) return E_INVALIDARG;
    *entity = faults[index].entity.Get();
    if (!*entity) return S_FALSE;
    (*entity)->AddRef();
    return S_OK;
  }
};

}  // namespace

// ---- lifetime -------------------------------------------------------------------------

BodyObj* BodyObj::Create(const TopoDS_Shape& shape, bool temporary) {
  auto* body = new BodyObj();
  body->temporary = temporary;
  body->gen_ = BuildGeneration(body, shape);
  return body;
}

BodyObj* BodyObj::CreateDeferred(const TopoDS_Shape& shape, bool temporary, std::vector<std::uint64_t> tags) {
  auto* body = new BodyObj();
  body->temporary = temporary;
  body->deferredShape_ = shape;
  body->deferredTags_ = std::move(tags);
  return body;
}

BodyObj* BodyObj::CreateDeferred(const TopoDS_Shape& shape, bool temporary, size_t faceCount,
                                 std::function<std::vector<std::uint64_t>()> tags) {
  auto* body = new BodyObj();
  body->temporary = temporary;
  body->deferredShape_ = shape;
  body->deferredFaces_ = faceCount;
  body->deferredTagSource_ = std::move(tags);
  return body;
}

const std::vector<std::uint64_t>& BodyObj::DeferredTags() const {
  if (deferredTagSource_) {
    auto* self = const_cast<BodyObj*>(this);
    self->deferredTags_ = deferredTagSource_();
    self->deferredTagSource_ = nullptr;
  }
  return deferredTags_;
}

Generation& BodyObj::Gen() const {
  if (!gen_) {
    auto* self = const_cast<BodyObj*>(this);
    const std::vector<std::uint64_t>& tags = DeferredTags();
    self->gen_ = BuildGeneration(self, deferredShape_);
    // The generation's faces follow the shape's face map, as the tags do.
    for (size_t i = 0; i < gen_->faces.size() && i < tags.size(); ++i) gen_->faces[i]->tag = tags[i];
    self->deferredTags_ = {};
    self->deferredShape_.Nullify();
  }
  return *gen_;
}

size_t BodyObj::FaceCount() const {
  return gen_ ? gen_->faces.size() : deferredTagSource_ ? deferredFaces_ : deferredTags_.size();
}

std::vector<std::uint64_t> BodyObj::FaceTags() const {
  if (!gen_) return DeferredTags();
  std::vector<std::uint64_t> tags;
  for (auto& face : gen_->faces) tags.push_back(face->tag);
  return tags;
}

std::atomic<long> g_liveBodies{0};

struct BodyObj::Measured {
  TopoDS_Shape shape;
  // Centre, volume, area, then the mass and the six inertia terms as GProp gives them.
  double values[12] = {};
};

BodyObj::BodyObj() { ++g_liveBodies; }
static void ForgetShown(BodyObj* body);

BodyObj::~BodyObj() {
  --g_liveBodies;
  if (shownIn) ForgetShown(this);
}

HRESULT BodyObj::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_OF(IUnknown) || riid == IID_OF(IBody2)) {
    *ppv = static_cast<IBody2*>(this);
  } else if (riid == IID_OF(IBody2Ex)) {
    *ppv = static_cast<IBody2Ex*>(this);
  } else if (riid == IID_OF(IEntity)) {
    HOST_REQUEST("IBody2::QueryInterface");
    *ppv = static_cast<IEntity*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

BodyObj* AsBody(IUnknown* unknown) {
  if (!unknown) return nullptr;
  // Only objects of this library answer IBody2Ex; its pointer leads back to the body.
  IBody2Ex* ex = nullptr;
  if (FAILED(unknown->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(&ex))) || !ex)
    return nullptr;
  auto* body = static_cast<BodyObj*>(ex);
  ex->Release();
  return body;
}

long BodyObj::Kind() const {
  const TopoDS_Shape& s = shape();
  if (s.IsNull()) return HOST_BODY_EMPTY;
  if (TopExp_Explorer(s, TopAbs_SOLID).More()) return HOST_BODY_SOLID;
  if (TopExp_Explorer(s, TopAbs_FACE).More()) return HOST_BODY_SHEET;
  if (TopExp_Explorer(s, TopAbs_EDGE).More()) return HOST_BODY_WIRE;
  return HOST_BODY_EMPTY;
}

template <class H>
void BodyObj::ReplaceShape(const TopoDS_Shape& shape, H&& history) {
  auto next = BuildGeneration(this, shape);
  AdoptMarks(Gen(), *next, history);
  retired_.push_back(std::move(gen_));
  gen_ = std::move(next);
}

void BodyObj::ReplaceShapeBy(const TopoDS_Shape& shape, const History& history) {
  ReplaceShape(shape, history);
}

bool BodyObj::ReshapeInPlace(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape faces, edges, vertices;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
  Generation& g = Gen();
  if (faces.Extent() != g.faceMap.Extent() || edges.Extent() != g.edgeMap.Extent() ||
      vertices.Extent() != g.vertexMap.Extent())
    return false;
  for (int i = 1; i <= faces.Extent(); ++i)
    if (faces(i).Orientation() != g.faceMap(i).Orientation()) return false;
  for (auto& f : g.faces) {
    f->face = TopoDS::Face(faces(f->index + 1));
    f->ForgetShape();
    for (LoopObj* l : f->loops) {
      TopTools_IndexedMapOfShape oldWires, newWires;
      TopExp::MapShapes(g.faceMap(f->index + 1), TopAbs_WIRE, oldWires);
      TopExp::MapShapes(f->face, TopAbs_WIRE, newWires);
      int wi = oldWires.FindIndex(l->wire);
      if (wi > 0 && wi <= newWires.Extent()) l->wire = TopoDS::Wire(newWires(wi));
    }
  }
  for (int i = 1; i <= edges.Extent(); ++i) {
    int h = g.hostEdgeOfMap[i];
    if (h < 0) continue;
    g.edges[h]->edge = TopoDS::Edge(edges(i).Oriented(TopAbs_FORWARD));
    g.edges[h]->ForgetCurve();
  }
  for (int i = 1; i <= vertices.Extent(); ++i) {
    int h = g.hostVertexOfMap[i];
    if (h >= 0) g.vertices[h]->vertex = TopoDS::Vertex(vertices(i));
  }
  g.faceMap = faces;
  g.edgeMap = edges;
  g.vertexMap = vertices;
  g.shape = shape;
  g.mesh = Generation::Mesh();
  return true;
}

void BodyObj::CopyMarksTo(BodyObj& target) const {
  AdoptMarks(Gen(), target.Gen(), SameShapes());
  target.display = display;
  target.attrs_ = attrs_;
}

std::vector<FaceObj*> BodyObj::OwnFaces(long count, IFace2* const* faces) const {
  std::vector<FaceObj*> out;
  for (long i = 0; faces && i < count; ++i) {
    FaceObj* f = AsFace(faces[i]);
    if (f && f->body() == this && f->gen() == &Gen()) out.push_back(f);
  }
  return out;
}

// ---- queries ----------------------------------------------------------------------------

HRESULT BodyObj::GetType(long* type) {
  HOST_REQUEST("IBody2::GetType");
  if (!type) return E_POINTER;
  HOST_ANSWER(type, long);
  *type = Kind();
  return S_OK;
}

HRESULT BodyObj::GetFaceCount(long* count) {
  HOST_REQUEST("IBody2::GetFaceCount");
  if (!count) return E_POINTER;
  HOST_ANSWER(count, long);
  *count = static_cast<long>(FaceCount());
  return S_OK;
}

HRESULT BodyObj::IGetFirstFace(IFace2** face) {
  HOST_REQUEST("IBody2::IGetFirstFace");
  if (!face) return E_POINTER;
  return HandOut<IFace2>(Gen().faces.empty() ? nullptr : Gen().faces[0].get(), face);
}

HRESULT BodyObj::EnumFaces(IEnumFaces2** faces) {
  HOST_REQUEST("IBody2::EnumFaces");
  if (!faces) return E_POINTER;
  std::vector<FaceObj*> items;
  for (auto& f : Gen().faces) items.push_back(f.get());
  *faces = NewEnumerator<IEnumFaces2, IFace2>("IEnumFaces2::Next", items);
  return S_OK;
}

HRESULT BodyObj::GetEdgeCount(long* count) {
  HOST_REQUEST("IBody2Ex::GetEdgeCount");
  if (!count) return E_POINTER;
  HOST_ANSWER(count, long);
  *count = static_cast<long>(Gen().edges.size());
  return S_OK;
}

HRESULT BodyObj::IGetEdges(long count, IEdge** edges) {
  HOST_REQUEST("IBody2Ex::IGetEdges");
  if (!edges) return E_POINTER;
  return HandOutList(Gen().edges, count, edges);
}

HRESULT BodyObj::GetVertexCount(long* count) {
  HOST_REQUEST("IBody2Ex::GetVertexCount");
  if (!count) return E_POINTER;
  HOST_ANSWER(count, long);
  *count = static_cast<long>(Gen().vertices.size());
  return S_OK;
}

HRESULT BodyObj::IGetVertices(long count, IVertex** vertices) {
  HOST_REQUEST("IBody2Ex::IGetVertices");
  if (!vertices) return E_POINTER;
  return HandOutList(Gen().vertices, count, vertices);
}

HRESULT BodyObj::IsTemporaryBody(VARIANT_BOOL* answer) {
  HOST_REQUEST("IBody2Ex::IsTemporaryBody");
  if (!answer) return E_POINTER;
  HOST_ANSWER(answer, VARIANT_BOOL);
  *answer = temporary ? 1 : 0;
  return S_OK;
}

HRESULT BodyObj::GetName(BSTR* name) {
  HOST_REQUEST("IBody2Ex::GetName");
  if (!name) return E_POINTER;
  std::string text;
  if (owner && FAILED(owner->BodyName(this, &text))) text.clear();
  *name = SysAllocStringFrom(text);
  return S_OK;
}

namespace {
// The features that made a body, as its owner answers them (none without an owner).
std::vector<ComPtr<IFeature>> FeaturesOfBody(BodyObj* body, bool* sheetMetal) {
  std::vector<ComPtr<IFeature>> features;
  bool sheet = false;
  if (body->owner && FAILED(body->owner->BodyFeatures(body, &features, &sheet))) {
    features.clear();
    sheet = false;
  }
  if (sheetMetal) *sheetMetal = sheet;
  return features;
}
}  // namespace

HRESULT BodyObj::IsSheetMetal(VARIANT_BOOL* answer) {
  HOST_REQUEST("IBody2Ex::IsSheetMetal");
  if (!answer) return E_POINTER;
  HOST_ANSWER(answer, VARIANT_BOOL);
  bool sheet = false;
  FeaturesOfBody(this, &sheet);
  *answer = sheet ? 1 : 0;
  return S_OK;
}

HRESULT BodyObj::GetFeatureCount(long* count) {
  HOST_REQUEST("IBody2Ex::GetFeatureCount");
  if (!count) return E_POINTER;
  HOST_ANSWER(count, long);
  *count = long(FeaturesOfBody(this, nullptr).size());
  return S_OK;
}

HRESULT BodyObj::IGetFeatures(long count, IFeature** features) {
  HOST_REQUEST("IBody2Ex::IGetFeatures");
  if (!features) return E_POINTER;
  if (count < 0) return E_INVALIDARG;
  return HandOutList(FeaturesOfBody(this, nullptr), count, features);
}

HRESULT BodyObj::IGetMassProperties(double density, double* values) {
  HOST_REQUEST("IBody2::IGetMassProperties");
  if (!values) return E_POINTER;
  HOST_ANSWER(values, double);
  const TopoDS_Shape& s = shape();
  if (s.IsNull() || FaceCount() == 0) return E_FAIL;
  if (!measured_ || !measured_->shape.IsEqual(s)) {
    auto measured = std::make_unique<Measured>();
    double* out = measured->values;
    MassShares* shares = owner ? owner->MassShareStore() : nullptr;
    bool ok = Guarded([&] { return MeasureMass(s, Kind() == HOST_BODY_SOLID, shares, FaceCount(), out); });
    if (!ok) return E_FAIL;
    measured->shape = s;
    measured_ = std::move(measured);
  }
  const double* raw = measured_->values;
  double out[12] = {};
  for (int i = 0; i < 5; ++i) out[i] = raw[i];
  for (int i = 5; i < 9; ++i) out[i] = density * raw[i];
  for (int i = 9; i < 12; ++i) out[i] = -density * raw[i];
  std::memcpy(values, out, sizeof out);
  return S_OK;
}

HRESULT BodyObj::IGetBodyBox(double* box) {
  HOST_REQUEST("IBody2::IGetBodyBox");
  if (!box) return E_POINTER;
  Bnd_Box b;
  if (!Guarded([&] {
        BRepBndLib::AddOptimal(shape(), b, false, false);
        return !b.IsVoid();
      }))
    return E_FAIL;
  b.Get(box[0], box[1], box[2], box[3], box[4], box[5]);
  return S_OK;
}

HRESULT BodyObj::IGetIntersectionEdgeCount(IBody2* tool, long* count) {
  HOST_REQUEST("IBody2::IGetIntersectionEdgeCount");
  if (!count) return E_POINTER;
  BodyObj* other = AsBody(tool);
  if (!other) return E_INVALIDARG;
  long n = 0;
  if (!Guarded([&] {
        BRepAlgoAPI_Section section(shape(), other->shape(), false);
        section.Build();
        if (!section.IsDone()) return false;
        for (TopExp_Explorer ex(section.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) ++n;
        return true;
      }))
    return E_FAIL;
  *count = n;
  return S_OK;
}

HRESULT BodyObj::IGetIntersectionEdges(IBody2* tool, long capacity, IEdge** pairs) {
  HOST_REQUEST("IBody2::IGetIntersectionEdges");
  if (!pairs) return E_POINTER;
  BodyObj* other = AsBody(tool);
  if (!other) return E_INVALIDARG;
  TopoDS_Shape sectionShape;
  if (!Guarded([&] {
        BRepAlgoAPI_Section section(shape(), other->shape(), false);
        section.Build();
        if (!section.IsDone()) return false;
        sectionShape = section.Shape();
        return true;
      }))
    return E_FAIL;
  // The curves become a wire body; each pair names the same curve twice.
  ComPtr<IBody2> wire = ComPtr<IBody2>::Attach(BodyObj::Create(sectionShape, true));
  BodyObj* w = AsBody(wire.Get());
  long k = 0;
  for (auto& e : w->gen().edges) {
    if (k + 2 > capacity) break;
    pairs[k] = e.get();
    pairs[k]->AddRef();
    pairs[k + 1] = e.get();
    pairs[k + 1]->AddRef();
    k += 2;
  }
  return S_OK;
}

HRESULT BodyObj::RemoveRedundantTopology(VARIANT_BOOL* done) {
  HOST_REQUEST("IBody2::RemoveRedundantTopology");
  if (!done) return E_POINTER;
  HOST_ANSWER(done, VARIANT_BOOL);
  TopoDS_Shape result;
  bool ok = Guarded([&] {
    ShapeUpgrade_UnifySameDomain unify(shape(), true, true, true);
    unify.Build();
    result = unify.Shape();
    if (result.IsNull()) return false;
    Handle(BRepTools_History) h = unify.History();
    ReplaceShape(result, [&h](const TopoDS_Shape& s) {
      TopTools_ListOfShape out = h->Modified(s);
      if (out.IsEmpty() && !h->IsRemoved(s)) out.Append(s);
      return out;
    });
    return true;
  });
  *done = ok ? 1 : 0;
  return S_OK;
}

HRESULT BodyObj::ISetXform(const double* xform, VARIANT_BOOL* done) {
  HOST_REQUEST("IBody2::ISetXform");
  if (!xform || !done) return E_POINTER;
  HOST_ANSWER(done, VARIANT_BOOL);
  gp_Trsf trsf;
  double scale = 1.0;
  if (!TrsfFromValues(xform, 16, trsf, scale)) {
    *done = 0;
    return S_OK;
  }
  bool ok = Guarded([&] {
    bool rigid = !trsf.IsNegative() && std::abs(trsf.ScaleFactor() - 1.0) < 1e-12;
    BRepBuilderAPI_Transform move(shape(), trsf, !rigid);
    if (!move.IsDone()) return false;
    TopoDS_Shape result = move.Shape();
    if (!trsf.IsNegative() && ReshapeInPlace(result)) return true;
    ReplaceShape(result, AlgoHistory(move));
    return true;
  });
  *done = ok ? 1 : 0;
  return S_OK;
}

HRESULT BodyObj::ICopy(IBody2** copy) {
  HOST_REQUEST("IBody2::ICopy");
  if (!copy) return E_POINTER;
  BodyObj* c = BodyObj::Create(shape(), true);
  CopyMarksTo(*c);
  *copy = c;
  return S_OK;
}

HRESULT BodyObj::Check(long* valid) {
  HOST_REQUEST("IBody2::Check");
  if (!valid) return E_POINTER;
  HOST_ANSWER(valid, long);
  *valid = (!Gen().faces.empty() || Kind() == HOST_BODY_WIRE) && IsValidShape(shape()) ? 1 : 0;
  return S_OK;
}

HRESULT BodyObj::ICheckFaults(IFaultList** faults) {
  HOST_REQUEST("IBody2::ICheckFaults");
  if (!faults) return E_POINTER;
  auto* list = new FaultList();
  Guarded([&] {
    if (ValidInParts(shape())) return true;
    // The analyzer's checks of the sub-shapes run side by side where more than one processor
    // may take them: the statuses are those of one run after another. On one processor the
    // parallel mode gains nothing and costs a lock for every sub-shape's result.
    BRepCheck_Analyzer analyzer(shape(), Standard_True, MayRunOnSeveralProcessors() ? Standard_True : Standard_False);
    auto add = [&](const TopoDS_Shape& s, IUnknown* entity) {
      const Handle(BRepCheck_Result)& r = analyzer.Result(s);
      if (r.IsNull()) return;
      for (BRepCheck_ListIteratorOfListOfStatus it(r->Status()); it.More(); it.Next())
        if (it.Value() != BRepCheck_NoError)
          list->faults.push_back({static_cast<long>(it.Value()), ComPtr<IUnknown>(entity)});
    };
    add(shape(), static_cast<IBody2*>(this));
    for (TopExp_Explorer ex(shape(), TopAbs_SOLID); ex.More(); ex.Next()) add(ex.Current(), nullptr);
    for (TopExp_Explorer ex(shape(), TopAbs_SHELL); ex.More(); ex.Next()) add(ex.Current(), nullptr);
    for (auto& f : Gen().faces) add(f->face, static_cast<IFace2*>(f.get()));
    for (int i = 1; i <= Gen().edgeMap.Extent(); ++i) {
      int h = Gen().hostEdgeOfMap[i];
      add(Gen().edgeMap(i), h >= 0 ? static_cast<IEdge*>(Gen().edges[h].get()) : nullptr);
    }
    for (int i = 1; i <= Gen().vertexMap.Extent(); ++i) {
      int h = Gen().hostVertexOfMap[i];
      add(Gen().vertexMap(i), h >= 0 ? static_cast<IVertex*>(Gen().vertices[h].get()) : nullptr);
    }
    return true;
  });
  *faults = list;
  return S_OK;
}

HRESULT BodyObj::GetExtremePoint(double dx, double dy, double dz, double* x, double* y, double* z,
                                 long* flag) {
  HOST_REQUEST("IBody2::GetExtremePoint");
  if (!x || !y || !z) return E_POINTER;
  gp_Vec d(dx, dy, dz);
  if (d.Magnitude() < 1e-12 || shape().IsNull()) return E_INVALIDARG;
  d.Normalize();
  gp_Pnt best;
  bool vertex = false;
  bool ok = Guarded([&] {
    Bnd_Box b;
    BRepBndLib::Add(shape(), b);
    if (b.IsVoid()) return false;
    double x0, y0, z0, x1, y1, z1;
    b.Get(x0, y0, z0, x1, y1, z1);
    gp_Pnt c((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
    double r = gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1)) + 1.0;
    gp_Pnt planeRoot = c.Translated(gp_Vec(d) * (2 * r));
    TopoDS_Face plane =
        BRepBuilderAPI_MakeFace(gp_Pln(planeRoot, gp_Dir(d)), -4 * r, 4 * r, -4 * r, 4 * r);
    BRepExtrema_DistShapeShape dist(shape(), plane);
    if (!dist.IsDone() || dist.NbSolution() < 1) return false;
    // Where a flat or straight part of the body lies farthest, every point of it is: the lowest
    // in x, then y, then z is answered, so that a body and its copy, wherever their topology
    // starts, answer the same point.
    auto before = [](const gp_Pnt& a, const gp_Pnt& b) {
      constexpr double kTie = 1e-9;
      if (std::fabs(a.X() - b.X()) > kTie) return a.X() < b.X();
      if (std::fabs(a.Y() - b.Y()) > kTie) return a.Y() < b.Y();
      return a.Z() < b.Z() - kTie;
    };
    best = dist.PointOnShape1(1);
    vertex = dist.SupportTypeShape1(1) == BRepExtrema_IsVertex;
    for (int i = 2; i <= dist.NbSolution(); ++i) {
      const gp_Pnt p = dist.PointOnShape1(i);
      if (before(p, best)) {
        best = p;
        vertex = dist.SupportTypeShape1(i) == BRepExtrema_IsVertex;
      }
    }
    return true;
  });
  if (!ok) return E_FAIL;
  *x = best.X();
  *y = best.Y();
  *z = best.Z();
  if (flag) *flag = vertex ? 1 : 0;
  return S_OK;
}

// ---- changes ----------------------------------------------------------------------------

namespace {

// Booleans are worked out on copies scaled so that the body's box diagonal is this many units:
// the modeller's fixed tolerances (1e-7 and the like) then stand to the body as they stand to
// the parts it is made for, whatever the model's size. In metres a part of a few millimetres
// measures 0.003, where those tolerances are as large as its details and a split keeps one
// piece, or half of the body.
constexpr double kBooleanWorkSize = 100.0;
// What the splitter takes as coincident, at that size.
constexpr double kSplitFuzzy = 1e-5;
// A split whose pieces together differ in volume from the body by more than this part of it
// has lost some of it.
constexpr double kSplitVolumeSlack = 1e-4;

History Then(History first, History second) {
  return [first = std::move(first), second = std::move(second)](const TopoDS_Shape& s) {
    TopTools_ListOfShape out;
    for (const TopoDS_Shape& x : first(s)) {
      TopTools_ListOfShape next = second(x);
      out.Append(next);
    }
    return out;
  };
}

// A shape scaled about the origin and what each of its sub-shapes became in the copy; the
// shape itself when the factor is 1.
struct ScaledShape {
  TopoDS_Shape shape;
  std::shared_ptr<BRepBuilderAPI_Transform> op;
  // The copy of a sub-shape of the scaled shape; nothing for another shape.
  History history() const {
    if (!op) return SameShapes();
    return [op = op](const TopoDS_Shape& s) {
      TopTools_ListOfShape out;
      try {
        out = op->Modified(s);
      } catch (...) {
      }
      return out;
    };
  }
};

ScaledShape Scale(const TopoDS_Shape& shape, double factor) {
  if (factor == 1.0) return {shape, nullptr};
  gp_Trsf scale;
  scale.SetScale(gp_Pnt(0, 0, 0), factor);
  auto op = std::make_shared<BRepBuilderAPI_Transform>(shape, scale, true);
  if (!op->IsDone()) Standard_Failure::Raise("the shape cannot be scaled");
  return {op->Shape(), op};
}

double WorkScale(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  if (box.IsVoid()) return 1.0;
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  const double diagonal = gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1));
  return diagonal > 0 && std::isfinite(diagonal) ? kBooleanWorkSize / diagonal : 1.0;
}

double SolidVolume(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props, 1e-7);
  return props.Mass();
}

// The split with the pieces of one face of the body joined again where the sheet or the face's
// own seam divided them on one side, and the pieces of an edge likewise; faces that were apart
// in the body stay apart (coplanar neighbours keep their own faces), and the faces the sheet
// made stay apart from the body's. `history` leads from the body's sub-shapes to the split's.
struct JoinedPieces {
  TopoDS_Shape shape;
  History history;
};
JoinedPieces JoinPiecesOfOneFace(const TopoDS_Shape& split, const TopoDS_Shape& body, const History& history) {
  // Each face of the split numbered by the face of the body it came from; 0 for the sheet's.
  TopTools_IndexedMapOfShape bodyFaces;
  TopExp::MapShapes(body, TopAbs_FACE, bodyFaces);
  TopTools_DataMapOfShapeInteger origin;
  for (int i = 1; i <= bodyFaces.Extent(); ++i)
    for (const TopoDS_Shape& piece : history(bodyFaces(i)))
      if (!origin.IsBound(piece)) origin.Bind(piece, i);
  auto unify = std::make_shared<ShapeUpgrade_UnifySameDomain>(split, true, true, false);
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  TopExp::MapShapesAndAncestors(split, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  for (int i = 1; i <= edgeFaces.Extent(); ++i) {
    int first = -1;
    bool mixed = false;
    for (TopTools_ListIteratorOfListOfShape it(edgeFaces(i)); it.More(); it.Next()) {
      const int o = origin.IsBound(it.Value()) ? origin.Find(it.Value()) : 0;
      if (first < 0) first = o;
      mixed = mixed || o != first;
    }
    if (mixed) unify->KeepShape(edgeFaces.FindKey(i));
  }
  unify->Build();
  History joined = [unify](const TopoDS_Shape& s) {
    TopTools_ListOfShape out;
    const Handle(BRepTools_History)& h = unify->History();
    if (h.IsNull() || !h->IsSupportedType(s)) {
      out.Append(s);
      return out;
    }
    if (h->IsRemoved(s)) return out;
    out = h->Modified(s);
    if (out.IsEmpty()) out.Append(s);
    return out;
  };
  return {unify->Shape(), Then(history, joined)};
}

}  // namespace

HRESULT BodyObj::IOperations(long operation, IBody2* tool, long maxResults, IBody2** results,
                             long* count, long* error) {
  return IOperations(operation, 1, &tool, maxResults, results, count, error);
}

HRESULT BodyObj::IOperations(long operation, long toolCount, IBody2* const* tools, long maxResults,
                             IBody2** results, long* count, long* error) {
  HOST_REQUEST("IBody2::IOperations");
  if (!count || !error) return E_POINTER;
  *count = 0;
  std::vector<BodyObj*> others;
  bool toolsGood = toolCount > 0 && tools;
  for (long i = 0; toolsGood && i < toolCount; ++i) {
    BodyObj* other = AsBody(tools[i]);
    toolsGood = other && other != this;
    others.push_back(other);
  }
  if ((operation != HOST_BOOLEAN_INTERSECT && operation != HOST_BOOLEAN_SUBTRACT &&
       operation != HOST_BOOLEAN_UNITE) ||
      !toolsGood || maxResults < 0 || (maxResults > 0 && !results)) {
    *error = HOST_BOOLEAN_BAD_ARGUMENT;
    return E_INVALIDARG;
  }
  return Operate(operation, others, maxResults, results, count, error, hostDecision);
}

HRESULT BodyObj::Operate(long operation, const std::vector<BodyObj*>& others, long maxResults, IBody2** results,
                         long* count, long* error, const ::halvory::platform::requestlog::Decision& hostDecision) {
  // A solid cut by sheets is split along them: the pieces on either side are the results, and
  // the faces the cut makes carry no marks (the sheets' stay with the sheets).
  long ownType = HOST_BODY_EMPTY;
  GetType(&ownType);
  bool sheets = true;
  for (BodyObj* other : others) {
    long toolType = HOST_BODY_EMPTY;
    other->GetType(&toolType);
    sheets = sheets && toolType == HOST_BODY_SHEET;
  }
  const bool split = operation == HOST_BOOLEAN_SUBTRACT && ownType == HOST_BODY_SOLID && sheets;
  std::unique_ptr<BRepAlgoAPI_BuilderAlgo> op;
  TopoDS_Shape result;
  History history;
  bool built = Guarded([&] {
    // Worked out at the size the modeller's tolerances suit, and scaled back.
    const double factor = WorkScale(shape());
    const ScaledShape body = Scale(shape(), factor);
    std::vector<ScaledShape> cutters;
    TopTools_ListOfShape args, tools;
    args.Append(body.shape);
    for (BodyObj* other : others) {
      cutters.push_back(Scale(other->shape(), factor));
      tools.Append(cutters.back().shape);
    }
    // Sub-shapes of the body or of any tool, as the scaled copies hold them.
    std::vector<History> copies{body.history()};
    for (const ScaledShape& c : cutters) copies.push_back(c.history());
    History scaled = [copies](const TopoDS_Shape& s) {
      TopTools_ListOfShape out;
      for (std::size_t i = 0; out.IsEmpty() && i < copies.size(); ++i) out = copies[i](s);
      return out;
    };
    if (!body.op && std::none_of(cutters.begin(), cutters.end(), [](const ScaledShape& c) { return bool(c.op); }))
      scaled = SameShapes();
    // The modeller's own shapes must come out of the operation unchanged; scaled copies are the
    // operation's alone and may take the tolerances it gives their edges and vertices, which
    // spares it copying them (on faces of many loops that copying costs more than the rest).
    const bool ownShapes =
        !body.op || std::any_of(cutters.begin(), cutters.end(), [](const ScaledShape& c) { return !c.op; });
    if (split) {
      auto splitter = std::make_unique<BRepAlgoAPI_Splitter>();
      splitter->SetTools(tools);
      splitter->SetFuzzyValue(kSplitFuzzy);
      op = std::move(splitter);
    } else {
      std::unique_ptr<BRepAlgoAPI_BooleanOperation> boolean;
      if (operation == HOST_BOOLEAN_UNITE)
        boolean = std::make_unique<BRepAlgoAPI_Fuse>();
      else if (operation == HOST_BOOLEAN_SUBTRACT)
        boolean = std::make_unique<BRepAlgoAPI_Cut>();
      else
        boolean = std::make_unique<BRepAlgoAPI_Common>();
      boolean->SetTools(tools);
      op = std::move(boolean);
    }
    op->SetArguments(args);
    op->SetNonDestructive(ownShapes);
    op->SetRunParallel(false);
    op->Build();
    if (!op->IsDone() || op->HasErrors()) return false;
    TopoDS_Shape made = op->Shape();
    History steps = Then(scaled, AlgoHistory(*op));
    // The split leaves no face divided where the modeller's surface closes (a hole's seam)
    // and no edge divided where the faces around it run on: pieces of one face on one surface
    // stay one face, as they are in the body, and faces that were apart stay apart.
    if (split) {
      JoinedPieces joined = JoinPiecesOfOneFace(made, body.shape, AlgoHistory(*op));
      made = joined.shape;
      steps = Then(scaled, std::move(joined.history));
    }
    const ScaledShape back = Scale(made, 1.0 / factor);
    result = back.shape;
    history = Then(std::move(steps), back.history());
    // The pieces of a split fill the body: one that lost some of it is no answer.
    if (split) {
      const double whole = SolidVolume(shape());
      double sum = 0;
      for (const TopoDS_Shape& piece : Pieces(result)) sum += SolidVolume(piece);
      if (whole > 0 && std::fabs(sum - whole) > kSplitVolumeSlack * whole) return false;
    }
    return true;
  });
  if (!built) {
    *error = HOST_BOOLEAN_FAILED;
    return S_OK;
  }
  std::vector<TopoDS_Shape> pieces = Pieces(result);
  if (pieces.empty()) {
    *error = HOST_BOOLEAN_EMPTY;
    return S_OK;
  }
  std::vector<BodyObj*> made;
  bool allValid = true;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    BodyObj* piece = BodyObj::Create(pieces[i], true);
    AdoptMarks(Gen(), piece->Gen(), history);
    if (!split)
      for (BodyObj* other : others) AdoptMarks(other->Gen(), piece->Gen(), history);
    allValid = allValid && IsValidShape(pieces[i]);
    made.push_back(piece);
  }
  {
    auto next = BuildGeneration(this, pieces[0]);
    AdoptMarks(Gen(), *next, history);
    if (!split)
      for (BodyObj* other : others) AdoptMarks(other->Gen(), *next, history);
    retired_.push_back(std::move(gen_));
    gen_ = std::move(next);
  }
  allValid = allValid && IsValidShape(pieces[0]);
  *count = static_cast<long>(pieces.size());
  *error = allValid ? HOST_BOOLEAN_OK : HOST_BOOLEAN_INVALID;
  // An injected answer stands for the modeller's verdict on a result it did compute.
  if (hostDecision.answer) *error = static_cast<long>(*hostDecision.answer);
  long k = 0;
  if (k < maxResults) {
    results[k++] = this;
    AddRef();
  }
  for (BodyObj* piece : made) {
    if (k < maxResults)
      results[k++] = piece;  // the creation reference goes to the caller
    else
      piece->Release();
  }
  return S_OK;
}

HRESULT BodyObj::IDeleteFaces2(long count, IFace2* const* faces, long option, long localCheck,
                               VARIANT_BOOL* done) {
  HOST_REQUEST("IBody2::IDeleteFaces2");
  if (!done) return E_POINTER;
  HOST_ANSWER(done, VARIANT_BOOL);
  *done = 0;
  std::vector<FaceObj*> own = OwnFaces(count, faces);
  if (own.empty()) return count > 0 ? S_OK : S_OK;
  bool ok = Guarded([&] {
    if (option == 0) {
      BRepAlgoAPI_Defeaturing defeat;
      defeat.SetShape(shape());
      for (FaceObj* f : own) defeat.AddFaceToRemove(f->face);
      defeat.SetRunParallel(false);
      defeat.Build();
      if (!defeat.IsDone() || defeat.HasErrors()) return false;
      TopoDS_Shape result = defeat.Shape();
      if (localCheck && !IsValidShape(result)) return false;
      ReplaceShape(result, AlgoHistory(defeat));
      return true;
    }
    // Option 1: the gap stays open; what is left is a sheet of the other faces.
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    int kept = 0;
    for (auto& f : Gen().faces) {
      bool removed = false;
      for (FaceObj* r : own) removed = removed || r == f.get();
      if (!removed) {
        builder.Add(shell, f->face);
        ++kept;
      }
    }
    if (kept == 0) return false;
    if (localCheck && !IsValidShape(shell)) return false;
    ReplaceShape(shell, SameShapes());
    return true;
  });
  *done = ok ? 1 : 0;
  return S_OK;
}

HRESULT BodyObj::IDeleteBlends(long count, IFace2* const* faces, VARIANT_BOOL* done) {
  HOST_REQUEST("IBody2::IDeleteBlends");
  if (!done) return E_POINTER;
  HOST_ANSWER(done, VARIANT_BOOL);
  *done = 0;
  std::vector<FaceObj*> own = OwnFaces(count, faces);
  if (own.empty()) return S_OK;
  bool ok = Guarded([&] {
    BRepAlgoAPI_Defeaturing defeat;
    defeat.SetShape(shape());
    for (FaceObj* f : own) defeat.AddFaceToRemove(f->face);
    defeat.SetRunParallel(false);
    defeat.Build();
    if (!defeat.IsDone() || defeat.HasErrors()) return false;
    TopoDS_Shape result = defeat.Shape();
    if (!IsValidShape(result)) return false;
    ReplaceShape(result, AlgoHistory(defeat));
    return true;
  });
  *done = ok ? 1 : 0;
  return S_OK;
}

HRESULT BodyObj::ICreateBodyFromFaces(long count, IFace2* const* faces, IBody2** body) {
  HOST_REQUEST("IBody2::ICreateBodyFromFaces");
  if (!body) return E_POINTER;
  std::vector<FaceObj*> own = OwnFaces(count, faces);
  if (own.empty()) return E_INVALIDARG;
  TopoDS_Shape result;
  std::unique_ptr<BRepBuilderAPI_Sewing> sew;
  bool ok = Guarded([&] {
    sew = std::make_unique<BRepBuilderAPI_Sewing>(1e-6);
    for (FaceObj* f : own) sew->Add(f->face);
    sew->Perform();
    result = sew->SewedShape();
    if (result.IsNull()) return false;
    if (result.ShapeType() == TopAbs_SHELL && BRep_Tool::IsClosed(result)) {
      BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(result));
      if (solid.IsDone()) {
        TopoDS_Shape s = solid.Shape();
        BRepClass3d_SolidClassifier classifier(s);
        classifier.PerformInfinitePoint(1e-7);
        if (classifier.State() == TopAbs_IN) s.Reverse();
        result = s;
      }
    }
    return true;
  });
  if (!ok) return E_FAIL;
  BodyObj* made = BodyObj::Create(result, true);
  AdoptMarks(Gen(), made->Gen(), [&](const TopoDS_Shape& s) {
    TopTools_ListOfShape out;
    if (s.ShapeType() == TopAbs_FACE && sew->IsModified(s))
      out.Append(sew->Modified(s));
    else
      out.Append(s);
    return out;
  });
  *body = made;
  return S_OK;
}

HRESULT BodyObj::IRemoveFacesFromSheet(long count, IFace2* const* faces) {
  HOST_REQUEST("IBody2::IRemoveFacesFromSheet");
  std::vector<FaceObj*> own = OwnFaces(count, faces);
  if (own.empty()) return S_FALSE;
  BRep_Builder builder;
  TopoDS_Compound rest;
  builder.MakeCompound(rest);
  for (auto& f : Gen().faces) {
    bool removed = false;
    for (FaceObj* r : own) removed = removed || r == f.get();
    if (!removed) builder.Add(rest, f->face);
  }
  ReplaceShape(rest, SameShapes());
  return S_OK;
}

// The COM identity of an object, to compare documents reached through different interfaces.
static ComPtr<IUnknown> IdentityOf(IUnknown* object) {
  ComPtr<IUnknown> identity;
  if (object) object->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(identity.Put()));
  return identity;
}

// The bodies shown in some document, in the order they were shown.
static std::vector<BodyObj*>& ShownList() {
  static std::vector<BodyObj*> list;
  return list;
}

static void ForgetShown(BodyObj* body) {
  auto& list = ShownList();
  list.erase(std::remove(list.begin(), list.end(), body), list.end());
}

HRESULT BodyObj::IDisplay(IUnknown* document, long option) {
  HOST_REQUEST("IBody2::IDisplay");
  ComPtr<IUnknown> identity = IdentityOf(document);
  if (!identity) return E_INVALIDARG;
  if (!shownIn) ShownList().push_back(this);
  shownIn = identity;
  shownOption = option;
  shownColour = -1;
  return S_OK;
}

HRESULT BodyObj::IDisplay3(IUnknown* document, long colour, long option) {
  HOST_REQUEST("IBody2::IDisplay3");
  ComPtr<IUnknown> identity = IdentityOf(document);
  if (!identity) return E_INVALIDARG;
  if (!shownIn) ShownList().push_back(this);
  shownIn = identity;
  shownOption = option;
  shownColour = colour;
  return S_OK;
}

HRESULT BodyObj::IHide(IUnknown* document) {
  HOST_REQUEST("IBody2::IHide");
  ComPtr<IUnknown> identity = IdentityOf(document);
  if (!identity || shownIn.Get() != identity.Get()) return S_FALSE;
  ForgetShown(this);
  shownIn.Reset();
  shownOption = 0;
  shownColour = -1;
  return S_OK;
}

HRESULT BodyObj::IGetCompanionBody(IBody2** out) {
  HOST_REQUEST("IBody2::IGetCompanionBody");
  if (!out) return E_POINTER;
  // A document's solid body has a copy of itself as its companion unless the application
  // attached another: face i of the copy is face i of the body.
  if (!companion && owner && Kind() == HOST_BODY_SOLID) {
    BodyObj* copy = BodyObj::Create(shape(), true);
    CopyMarksTo(*copy);
    companion = ComPtr<IBody2>::Attach(copy);
  }
  return HandOut<IBody2>(companion.Get(), out);
}

HRESULT BodyObj::IGetDisplayValues(double* values) {
  HOST_REQUEST("IBody2::IGetDisplayValues");
  if (!values) return E_POINTER;
  std::copy(display.begin(), display.end(), values);
  return S_OK;
}

HRESULT BodyObj::ISetDisplayValues(const double* values) {
  HOST_REQUEST("IBody2::ISetDisplayValues");
  if (!values) return E_POINTER;
  std::copy(values, values + 9, display.begin());
  return S_OK;
}

HRESULT BodyObj::IDefineStringAttribute(BSTR name, long* id) {
  HOST_REQUEST("IEntity::IDefineStringAttribute");
  if (!id) return E_POINTER;
  std::string text = com::ToString(name);
  if (text.empty()) return E_INVALIDARG;
  *id = DefineAttribute(text);
  return S_OK;
}

}  // namespace halvory::platform::geometry

long halvory::platform::LiveBodyCount() { return halvory::platform::geometry::g_liveBodies.load(); }

std::vector<IBody2*> halvory::platform::ShownBodies(IUnknown* document) {
  std::vector<IBody2*> out;
  com::ComPtr<IUnknown> identity = geometry::IdentityOf(document);
  if (!identity) return out;
  for (geometry::BodyObj* body : geometry::ShownList())
    if (body->shownIn.Get() == identity.Get()) out.push_back(static_cast<IBody2*>(body));
  return out;
}

long halvory::platform::ShownBodyColour(IBody2* body) {
  geometry::BodyObj* own = geometry::AsBody(body);
  return own && own->shownIn ? own->shownColour : -1;
}
