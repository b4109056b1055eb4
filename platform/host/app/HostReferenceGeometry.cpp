// Reference geometry of a document: planes inserted from a selection (coincident with a planar
// face or plane, or halfway between two parallel ones) or fixed through three points; the
// objects reference planes, axes, points and composite curves hand out as their features'
// specific objects; the entity (IEntity) every feature answers for its selection type; the
// measure of the selection, multi-selection and deselection, deleting selected reference
// features, and resolving lightweight components.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeatureBodies.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/IRefGeometry.h"
#include "platform/host/ISurface.h"
#include "platform/host/app/HostFeatureBodies.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::host {
namespace {

// Parallel within this angle (radians) and coincident points within this length (metres).
constexpr double kRefAngularTolerance = 1e-9;
constexpr double kRefLinearTolerance = 1e-9;

// A point or direction in model space. It has no constructor, so that {{x, y, z}} fills the array
// directly, as the code below does throughout.
struct RefVec {
  double v[3] = {0, 0, 0};
  RefVec operator-(const RefVec& o) const { return {{v[0] - o.v[0], v[1] - o.v[1], v[2] - o.v[2]}}; }
  RefVec operator+(const RefVec& o) const { return {{v[0] + o.v[0], v[1] + o.v[1], v[2] + o.v[2]}}; }
  RefVec operator*(double s) const { return {{v[0] * s, v[1] * s, v[2] * s}}; }
  double Dot(const RefVec& o) const { return v[0] * o.v[0] + v[1] * o.v[1] + v[2] * o.v[2]; }
  RefVec Cross(const RefVec& o) const {
    return {{v[1] * o.v[2] - v[2] * o.v[1], v[2] * o.v[0] - v[0] * o.v[2], v[0] * o.v[1] - v[1] * o.v[0]}};
  }
  double Length() const { return std::sqrt(Dot(*this)); }
};

// Seventeen significant digits bring a finite double back exactly when RefParse reads the text. A
// number takes at most 24 characters, so three with their spaces fit well within the buffer.
std::string RefTriple(const RefVec& p) {
  char text[128];
  std::snprintf(text, sizeof text, "%.17g %.17g %.17g", p.v[0], p.v[1], p.v[2]);
  return text;
}

// Reads the triple RefTriple writes. Only the first parameter of that name is looked at, and a
// text with fewer than three numbers or one that is not finite fails. On failure `out` may be
// partly overwritten, so callers must not use it then.
bool RefParse(const FeatureRecord& f, const char* name, RefVec& out) {
  for (const auto& [n, value] : f.parameters)
    if (n == name) {
      std::istringstream in(value.text);
      return bool(in >> out.v[0] >> out.v[1] >> out.v[2]) && std::isfinite(out.v[0]) && std::isfinite(out.v[1]) &&
             std::isfinite(out.v[2]);
    }
  return false;
}

// A plane: a point on it and its unit normal.
struct RefPlaneGeometry {
  RefVec origin;
  RefVec normal;
};

// The plane of a planar face (origin: the middle of the face's box, brought onto the plane; the
// normal points out of the material) or of a reference plane feature.
bool PlaneOfEntity(HostDocument* doc, IUnknown* object, RefPlaneGeometry& plane) {
  ComPtr<IFace2> face;
  // A face is tried first. An object that is no face goes on to the feature branch below, while a
  // face that is not planar fails at once.
  object->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(face.Put()));
  if (face) {
    ComPtr<ISurface> surface;
    VARIANT_BOOL planar = VARIANT_FALSE;
    if (FAILED(face->IGetSurface(surface.Put())) || !surface || FAILED(surface->IsPlane(&planar)) || !planar)
      return false;
    double params[6], box[6];
    if (FAILED(surface->get_IPlaneParams(params)) || FAILED(face->IGetBox(box))) return false;
    // The surface's parameters hold the normal in the first three numbers and a point on the plane
    // in the last three.
    RefVec normal{{params[0], params[1], params[2]}};
    const double length = normal.Length();
    if (length <= 0) return false;
    normal = normal * (1.0 / length);
    VARIANT_BOOL opposite = VARIANT_FALSE;
    face->FaceInSurfaceSense(&opposite);
    if (opposite) normal = normal * -1.0;
    const RefVec root{{params[3], params[4], params[5]}};
    // The middle of the box may lie off the plane, so its distance along the normal is taken away.
    // With normal (0,0,1), root (0,0,5) and middle (1,2,5.5), the distance is 0.5 and the origin
    // becomes (1,2,5).
    const RefVec middle{{(box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2}};
    plane.normal = normal;
    plane.origin = middle - normal * (middle - root).Dot(normal);
    return true;
  }
  ComPtr<IFeature> feature;
  object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(feature.Put()));
  if (!feature) return false;
  auto* host = static_cast<HostFeature*>(feature.Get());
  // An id means something only within its own document, so a feature of another document is
  // refused instead of being looked up here.
  FeatureRecord* f = host->Document() == doc ? doc->FindFeature(host->Id()) : nullptr;
  if (!f || f->typeName != "RefPlane" || !RefParse(*f, "Origin", plane.origin) || !RefParse(*f, "Normal", plane.normal))
    return false;
  // The stored normal need not have length one. It is scaled here because AreParallel and the
  // planes built from this one count on a unit normal.
  const double length = plane.normal.Length();
  if (length <= 0) return false;
  plane.normal = plane.normal * (1.0 / length);
  return true;
}

// For unit normals the length of the cross product is the sine of the angle between them, which
// for small angles equals the angle. Opposite normals pass too: (0,0,1) and (0,0,-1) give a cross
// product of zero.
bool AreParallel(const RefPlaneGeometry& a, const RefPlaneGeometry& b) {
  return a.normal.Cross(b.normal).Length() <= kRefAngularTolerance;
}

// The objects of the selection with a mark, oldest first.
std::vector<IUnknown*> SelectedWithRefMark(HostDocument* doc, long mark) {
  // The pointers are borrowed from the selection's entries and hold no reference of their own, so
  // they must not be used once the selection changes.
  std::vector<IUnknown*> out;
  for (const SelectionEntry& e : doc->Selection())
    if (e.mark == mark) out.push_back(e.object.Get());
  return out;
}

// A reference plane's values: root, unit normal and the model's x axis projected into the
// plane (its y axis when the plane is square to x).
bool RefPlaneValues(const FeatureRecord& f, double values[9]) {
  // The nine numbers are written only at the end, so a record that cannot be read leaves the
  // caller's array as it was.
  RefVec origin, normal;
  if (!RefParse(f, "Origin", origin) || !RefParse(f, "Normal", normal)) return false;
  const double length = normal.Length();
  if (!(length > 0)) return false;
  normal = normal * (1.0 / length);
  RefVec axis{{1, 0, 0}};
  // Near the x axis the projection of x into the plane shrinks towards zero and could not be
  // scaled to length one. At the limit of 0.999 it is still about 0.045 long; beyond it the y axis
  // is projected instead.
  if (std::fabs(normal.v[0]) > 0.999) axis = RefVec{{0, 1, 0}};
  // Taking away the part along the normal leaves the part in the plane. For normal (0.6,0,0.8)
  // that is (0.64,0,-0.48), of length 0.8, which scales to (0.8,0,-0.6).
  RefVec x = axis - normal * axis.Dot(normal);
  x = x * (1.0 / x.Length());
  for (int i = 0; i < 3; ++i) {
    values[i] = origin.v[i];
    values[3 + i] = normal.v[i];
    values[6 + i] = x.v[i];
  }
  return true;
}

// The plane of a RefPlane feature.
class HostRefPlaneObject final : public com::ComObject<IRefPlane> {
 public:
  // The object keeps the feature, not its values: each call reads the record again, so later
  // changes to the plane show and a feature whose record is gone is noticed.
  explicit HostRefPlaneObject(HostFeature* feature) : m_feature(feature) {}
  HRESULT GetPlaneValues(double* values) override {
    HOST_REQUEST("IRefPlane::GetPlaneValues");
    if (!values) return E_POINTER;
    const FeatureRecord* f = m_feature->Record();
    if (!f) return E_UNEXPECTED;
    return RefPlaneValues(*f, values) ? S_OK : E_FAIL;
  }
  HRESULT GetPlaneGeometry(double* origin3, double* normal3) override {
    HOST_REQUEST("IRefPlane::GetPlaneGeometry");
    if (!origin3 || !normal3) return E_POINTER;
    const FeatureRecord* f = m_feature->Record();
    // The values are gathered locally, so neither of the caller's arrays is touched when the
    // record is gone or cannot be read.
    double values[9];
    if (!f || !RefPlaneValues(*f, values)) return E_UNEXPECTED;
    std::copy(values, values + 3, origin3);
    std::copy(values + 3, values + 6, normal3);
    return S_OK;
  }
  HRESULT GetFeature(IFeature** feature) override {
    HOST_REQUEST("IRefPlane::GetFeature");
    if (!feature) return E_POINTER;
    *feature = nullptr;
    // With no record behind the feature, the caller gets a null pointer and S_FALSE, not an error.
    if (!m_feature->Record()) return S_FALSE;
    return HandOut<IFeature>(m_feature.Get(), feature);
  }

 private:
  ComPtr<HostFeature> m_feature;
};

// The axis of a RefAxis feature, read afresh from its "Origin" and "Direction" texts on each call:
// three numbers for the point, then three for the unit direction.
class RefAxisView final : public com::ComObject<IRefAxis> {
 public:
  explicit RefAxisView(HostFeature* feature) : m_feature(feature) {}
  HRESULT GetAxisValues(double* values) override {
    HOST_REQUEST("IRefAxis::GetAxisValues");
    if (!values) return E_POINTER;
    const FeatureRecord* f = m_feature->Record();
    if (!f) return E_UNEXPECTED;
    RefVec origin, direction;
    // The length is tested before the division below, so a direction of "0 0 0" fails instead of
    // giving values that are not numbers. One of "0 0 2" comes out as (0,0,1).
    if (!RefParse(*f, "Origin", origin) || !RefParse(*f, "Direction", direction) || !(direction.Length() > 0)) return E_FAIL;
    direction = direction * (1.0 / direction.Length());
    for (int i = 0; i < 3; ++i) {
      values[i] = origin.v[i];
      values[3 + i] = direction.v[i];
    }
    return S_OK;
  }

 private:
  ComPtr<HostFeature> m_feature;
};

// A composite curve: the edges its edge references name on the part's body (the body its
// references were made on), in the order of the references; a reference that names nothing
// there is left out.
class CompositeCurveView final : public com::ComObject<IReferenceCurve> {
 public:
  explicit CompositeCurveView(HostFeature* feature) : m_feature(feature) {}
  HRESULT GetSegmentCount(long* count) override {
    HOST_REQUEST("IReferenceCurve::GetSegmentCount");
    if (!count) return E_POINTER;
    // The count comes from resolving the references in full, as GetSegments does, so references
    // that name nothing are not counted and the two calls agree while the record and the body stay
    // the same.
    std::vector<com::ComPtr<IEdge>> edges;
    if (!Edges(edges)) return E_UNEXPECTED;
    HOST_ANSWER(count);
    *count = long(edges.size());
    return S_OK;
  }
  HRESULT GetSegments(long count, IEdge** segments) override {
    HOST_REQUEST("IReferenceCurve::GetSegments");
    if (!segments) return E_POINTER;
    std::vector<com::ComPtr<IEdge>> edges;
    if (!Edges(edges)) return E_UNEXPECTED;
    // Detach passes the edge's reference to the caller. Edges beyond `count` are released with the
    // vector, and entries beyond the last edge are not written.
    for (long i = 0; i < count && size_t(i) < edges.size(); ++i) segments[i] = edges[size_t(i)].Detach();
    return S_OK;
  }

 private:
  // False means only that the feature has no record. A document without a body gives true and an
  // empty list, so callers then answer zero segments.
  bool Edges(std::vector<com::ComPtr<IEdge>>& edges) const {
    const FeatureRecord* f = m_feature->Record();
    if (!f) return false;
    HostDocument* doc = m_feature->Document();
    // Later features may change or remove the edges the references name, so the body from before
    // this feature is preferred. The document's first body stands in when none was kept.
    IBody2* body = doc->BodyBefore(f->id);
    if (!body && !doc->Bodies().empty()) body = doc->Bodies().front().Get();
    if (!body) return true;
    for (const platform::EntityReference& r : f->references) {
      if (r.kind != 1) continue;
      com::ComPtr<IUnknown> entity;
      // Only S_OK counts as found; another success code is treated like a failure. What was found
      // must also answer IEdge before it joins the list.
      if (platform::EntityOfReference(body, r, entity.Put()) != S_OK || !entity) continue;
      if (com::ComPtr<IEdge> edge = entity.As<IEdge>()) edges.push_back(edge);
    }
    return true;
  }
  ComPtr<HostFeature> m_feature;
};

// The selection type a feature answers as an entity.
long EntitySelectType(const FeatureRecord& f) {
  // This is what GetSelectionType answers. The type stored in a selection entry comes from
  // HostDocument::FeatureSelectType instead, so a new kind of feature may need adding in both.
  const std::string& t = f.typeName;
  if (t == "RefPlane") return kSelRefPlane;
  if (t == "RefAxis") return kSelRefAxis;
  if (t == "ProfileFeature") return kSelSketch;
  if (t == "CompositeCurve" || t == "3DSplineCurve" || t == "Helix" || t == "CurveInFile") return kSelCurveFeature;
  return kSelFeature;
}

// A feature as an entity: its selection type and its selection. Features carry no string
// attributes here.
class FeatureEntity final : public com::ComObject<IEntity> {
 public:
  explicit FeatureEntity(HostFeature* feature) : m_feature(feature) {}
  // Asked again, the entity answers its feature's interfaces.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    // These two are answered here because the feature would answer IEntity with yet another new
    // FeatureEntity, and IUnknown with itself.
    if (riid == IID_OF(IEntity) || riid == IID_OF(IUnknown)) return ComObject::QueryInterface(riid, ppv);
    return m_feature->QueryInterface(riid, ppv);
  }
  HRESULT IDefineStringAttribute(BSTR, long*) override { return E_NOTIMPL; }
  HRESULT ISetStringAttribute(long, BSTR) override { return E_NOTIMPL; }
  HRESULT IGetStringAttribute(long, BSTR*) override { return E_NOTIMPL; }
  HRESULT IRemoveAttribute(long, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IGetOwner(IEntityOwner**) override { return E_NOTIMPL; }
  HRESULT Select(VARIANT_BOOL append, VARIANT_BOOL* done) override { return Select4(append, 0, done); }
  // The selection is replaced, not extended, and both the number after the mark and the object are
  // ignored.
  HRESULT SelectWithNote(long mark, long, IUnknown*, VARIANT_BOOL* done) override { return Select4(VARIANT_FALSE, mark, done); }
  HRESULT Select4(VARIANT_BOOL append, long mark, VARIANT_BOOL* done) override {
    HOST_REQUEST("IEntity::Select4");
    if (!done) return E_POINTER;
    const FeatureRecord* f = m_feature->Record();
    if (!f) return E_UNEXPECTED;
    // The entry holds the feature itself, not this entity, so the entity may be released
    // afterwards and MultiSelect2 recognises the feature by its pointer. A refused selection still
    // returns S_OK; only *done tells.
    const bool ok = m_feature->Document()->AddToSelection(static_cast<IFeature*>(m_feature.Get()),
                                                          HostDocument::FeatureSelectType(*f), mark, append != 0);
    *done = ok ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT GetSelectionType(long* type) override {
    HOST_REQUEST("IEntity::GetSelectionType");
    if (!type) return E_POINTER;
    const FeatureRecord* f = m_feature->Record();
    if (!f) return E_UNEXPECTED;
    HOST_ANSWER(type);
    *type = EntitySelectType(*f);
    return S_OK;
  }

 private:
  ComPtr<HostFeature> m_feature;
};

// The point of a RefPoint feature, read from its "Point" text on each call and handed out as a new
// math point. A later change of the record does not reach points already given out.
class HostRefPointObject final : public com::ComObject<IRefPoint> {
 public:
  explicit HostRefPointObject(HostFeature* feature) : m_feature(feature) {}
  HRESULT IGetRefPoint(IMathPoint** point) override {
    HOST_REQUEST("IRefPoint::IGetRefPoint");
    if (!point) return E_POINTER;
    *point = nullptr;
    FeatureRecord* f = m_feature->Record();
    RefVec p;
    // A missing record and an unreadable "Point" text give the same error, and *point is already
    // null by then.
    if (!f || !RefParse(*f, "Point", p)) return E_UNEXPECTED;
    ComPtr<IMathUtility> maths;
    if (FAILED(platform::CreateMathUtility(maths.Put())) || !maths) return E_FAIL;
    return maths->CreatePoint(p.v, point);
  }

 private:
  ComPtr<HostFeature> m_feature;
};

// Tells whether two planar objects are parallel. Calculate does the work and keeps the result in
// m_parallel; GetIsParallel only reads it, so Calculate has to come first and its *ok has to be
// true for the answer to mean something.
class HostMeasure final : public com::ComObject<IMeasure> {
 public:
  explicit HostMeasure(HostDocument* doc) : m_doc(doc) {}
  HRESULT Calculate(long count, IUnknown** entities, VARIANT_BOOL* ok) override {
    HOST_REQUEST("IMeasure::Calculate");
    if (!ok) return E_POINTER;
    if (m_doc->Closed()) return E_UNEXPECTED;
    HOST_ANSWER(ok);
    *ok = VARIANT_FALSE;
    // Cleared before measuring, so that a call which cannot measure its objects does not leave the
    // result of an earlier one standing.
    m_parallel = false;
    std::vector<IUnknown*> objects;
    // A count of zero or less measures the current selection, whatever the marks of its entries.
    // The entity array is then not looked at and may be null.
    if (count > 0) {
      if (!entities) return E_POINTER;
      objects.assign(entities, entities + count);
    } else {
      for (const SelectionEntry& e : m_doc->Selection()) objects.push_back(e.object.Get());
    }
    RefPlaneGeometry a, b;
    // The size is tested first because the later conditions index both objects. Anything but two
    // planar faces or reference planes ends with S_OK and *ok false.
    if (objects.size() != 2 || !objects[0] || !objects[1] || !PlaneOfEntity(m_doc.Get(), objects[0], a) ||
        !PlaneOfEntity(m_doc.Get(), objects[1], b))
      return S_OK;
    m_parallel = AreParallel(a, b);
    *ok = VARIANT_TRUE;
    return S_OK;
  }
  // Before the first Calculate, and after one that could not measure, this answers false just as
  // for two planes at an angle; only Calculate's *ok tells these apart.
  HRESULT GetIsParallel(VARIANT_BOOL* parallel) override {
    HOST_REQUEST("IMeasure::GetIsParallel");
    if (!parallel) return E_POINTER;
    HOST_ANSWER(parallel);
    *parallel = m_parallel ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

 private:
  ComPtr<HostDocument> m_doc;
  bool m_parallel = false;
};

// Adds to `count` without resetting it, which is what lets the recursion sum over the tree; the
// caller must start it at zero. With `resolve` false the components are only counted.
void CountLightweight(std::vector<ComponentRecord>& list, const std::string& configuration, long& count,
                      bool resolve) {
  for (ComponentRecord& c : list) {
    const long state = c.StateIn(configuration);
    if (state == kComponentLightweight || state == kComponentFullyLightweight) {
      ++count;
      // Each lightweight state turns into the resolved state of its own level. Only the entry of
      // the given configuration is written, so the states listed for other configurations stay.
      if (resolve) c.states[configuration] = state == kComponentLightweight ? kComponentResolved : kComponentFullyResolved;
    }
    // Children are visited whatever the state of their parent, because a resolved component can
    // still hold lightweight ones.
    CountLightweight(c.children, configuration, count, resolve);
  }
}

}  // namespace

// Returns from the method that uses it, and reads m_closed, so it works only inside HostDocument's
// own methods. They use it after their pointer checks, so a null pointer is reported first even on
// a closed document.
#define REF_DOC_OPEN() \
  if (m_closed) return E_UNEXPECTED

// A new object is made on each call, so two calls give different pointers for one feature. Attach
// takes over the reference the object is born with. Types not listed here give null.
com::ComPtr<IUnknown> HostFeature::ReferenceGeometry() {
  const FeatureRecord* f = Record();
  if (!f) return {};
  if (f->typeName == "RefPlane")
    return com::ComPtr<IUnknown>::Attach(static_cast<IRefPlane*>(new HostRefPlaneObject(this)));
  if (f->typeName == "RefAxis")
    return com::ComPtr<IUnknown>::Attach(static_cast<IRefAxis*>(new RefAxisView(this)));
  if (f->typeName == "RefPoint")
    return com::ComPtr<IUnknown>::Attach(static_cast<IRefPoint*>(new HostRefPointObject(this)));
  if (f->typeName == "CompositeCurve")
    return com::ComPtr<IUnknown>::Attach(static_cast<IReferenceCurve*>(new CompositeCurveView(this)));
  return {};
}

HRESULT HostFeature::QueryInterface(REFIID riid, void** ppv) {
  // A reference plane, axis or point selected as an entity answers the interface of its geometry.
  if (ppv && (riid == IID_OF(IRefPlane) || riid == IID_OF(IRefAxis) || riid == IID_OF(IRefPoint))) {
    *ppv = nullptr;
    // The geometry object decides whether it answers the interface asked for. The local pointer
    // lets go on return, and the reference gained by the query keeps the object alive for the
    // caller.
    com::ComPtr<IUnknown> geometry = ReferenceGeometry();
    return geometry ? geometry->QueryInterface(riid, ppv) : E_NOINTERFACE;
  }
  if (ppv && riid == IID_OF(IEntity)) {
    // Only a feature that still has a record becomes an entity. Each query makes a new one whose
    // first reference belongs to the caller, which is why no AddRef follows.
    if (!Record()) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = static_cast<IEntity*>(new FeatureEntity(this));
    return S_OK;
  }
  if (ppv && riid == IID_OF(IAnnotationItem)) return QueryAnnotationItem(this, ppv);
  // The comma expression clears *ppv before the error is returned, so a failed query leaves no
  // stale pointer behind.
  if (ppv && riid == IID_OF(IFeatureBodies)) return Record() ? MakeFeatureBodies(this, ppv) : (*ppv = nullptr, E_NOINTERFACE);
  return ComObject::QueryInterface(riid, ppv);
}

// Appends a RefPlane feature and returns its plane object, null when none could be had. The values
// are stored as given: both callers pass finite points and a unit normal, and have already checked
// the document.
ComPtr<IRefPlane> HostDocument::AddRefPlane(const double* origin3, const double* normal3) {
  int number = 1;
  std::string name;
  // Takes the lowest free number. With Plane1 and Plane3 in the tree the new plane is Plane2.
  do name = "Plane" + std::to_string(number++);
  while (FindFeatureByName(name));
  FeatureRecord f;
  f.id = m_model.NextFeatureId();
  f.typeName = "RefPlane";
  f.name = name;
  f.parameters = {{"Origin", {kParamText, 0, RefTriple({{origin3[0], origin3[1], origin3[2]}})}},
                  {"Normal", {kParamText, 0, RefTriple({{normal3[0], normal3[1], normal3[2]}})}}};
  // The id is kept because the record is moved away on the next line. That line may also relocate
  // the whole list, so the feature is fetched by id afterwards and earlier pointers to records
  // must not be reused.
  const long id = f.id;
  m_model.features.push_back(std::move(f));
  MarkDirty();
  ComPtr<IRefPlane> plane;
  HostFeature* feature = FeatureObject(id);
  ComPtr<IUnknown> object = feature ? feature->ReferenceGeometry() : ComPtr<IUnknown>();
  if (object) object->QueryInterface(IID_OF(IRefPlane), reinterpret_cast<void**>(plane.Put()));
  return plane;
}

HRESULT HostDocument::CreatePlaneFixed2(const double* p1, const double* p2, const double* p3, VARIANT_BOOL,
                                        IRefPlane** plane) {
  HOST_REQUEST("IModelDoc2::CreatePlaneFixed2");
  if (!p1 || !p2 || !p3 || !plane) return E_POINTER;
  *plane = nullptr;
  REF_DOC_OPEN();
  // Other document types, points that are not finite and points in a line all answer S_FALSE with
  // a null plane, not an error.
  if (m_model.type != kDocPart && m_model.type != kDocAssembly) return S_FALSE;
  const RefVec a{{p1[0], p1[1], p1[2]}}, b{{p2[0], p2[1], p2[2]}}, c{{p3[0], p3[1], p3[2]}};
  for (const RefVec* p : {&a, &b, &c})
    for (double v : p->v)
      if (!std::isfinite(v)) return S_FALSE;
  // The plane passes through the first point, and the order of the points sets the side the normal
  // faces: (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and swapping the last two turns it round.
  const RefVec u = b - a, w = c - a;
  RefVec normal = u.Cross(w);
  // The cross product grows with the square of the size, so its limit does too. Sides of 2 and 1
  // give a scale of 2 and a limit of 4e-9; at or below it the three points count as lying in a
  // line.
  const double scale = std::max({u.Length(), w.Length(), kRefLinearTolerance});
  if (u.Length() <= kRefLinearTolerance || w.Length() <= kRefLinearTolerance ||
      normal.Length() <= kRefAngularTolerance * scale * scale)
    return S_FALSE;
  normal = normal * (1.0 / normal.Length());
  ComPtr<IRefPlane> made = AddRefPlane(a.v, normal.v);
  return made ? HandOut<IRefPlane>(made.Get(), plane) : S_FALSE;
}

// All or nothing: the whole selection is checked, dependents are gathered and the user is asked
// before anything changes. Each refusal on the way returns S_OK with *ok false.
HRESULT HostDocument::DeleteSelection2(VARIANT_BOOL confirm, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::DeleteSelection2");
  if (!ok) return E_POINTER;
  REF_DOC_OPEN();
  HOST_ANSWER(ok);
  *ok = VARIANT_FALSE;
  std::vector<long> ids;
  for (const SelectionEntry& e : m_selection) {
    ComPtr<IFeature> feature;
    e.object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(feature.Put()));
    if (!feature) return S_OK;
    auto* host = static_cast<HostFeature*>(feature.Get());
    std::vector<FeatureRecord>* list = nullptr;
    // FindFeature also reports the list that holds the record. Comparing it with the document's
    // own list is how a sub-feature is told from a top-level one.
    FeatureRecord* f = host->Document() == this ? FindFeature(host->Id(), &list) : nullptr;
    // Top-level reference features, planar surfaces and sketches are deleted here, with the
    // ones built on them; nothing goes when a feature that makes material uses one.
    if (!f || list != &m_model.features || !IsDeletableFeatureKind(f->typeName)) return S_OK;
    // One feature may be selected through several entries, for instance under different marks, but
    // its id is listed once.
    if (std::find(ids.begin(), ids.end(), f->id) == ids.end()) ids.push_back(f->id);
  }
  // This comes before the question, so the user is not asked about a deletion that would be
  // refused anyway.
  if (ids.empty() || !CloseOverDependents(ids)) return S_OK;
  if (confirm) {
    // Starting from No means that a message box which sets no answer deletes nothing.
    long answer = kAnswerNo;
    BSTR text = SysAllocStringFrom(std::string("Do you want to delete the selected items?"));
    m_app->SendMsgToUser2(text, kMsgQuestion, kMsgYesNo, &answer);
    SysFreeString(text);
    if (answer != kAnswerYes) return S_OK;
  }
  // The selection is emptied first, since its entries refer to features about to go.
  // RemoveFeatureBodies then runs while their records are still in the list.
  m_selection.clear();
  RemoveFeatureBodies(ids);
  auto& features = m_model.features;
  // Records are matched by id because remove_if shifts them within the list, which leaves pointers
  // to records taken earlier pointing at other features.
  features.erase(std::remove_if(features.begin(), features.end(),
                                [&](const FeatureRecord& f) {
                                  return std::find(ids.begin(), ids.end(), f.id) != ids.end();
                                }),
                 features.end());
  MarkDirty();
  *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostDocument::GetLightWeightComponentCount(long* count) {
  HOST_REQUEST("IAssemblyDoc::GetLightWeightComponentCount");
  if (!count) return E_POINTER;
  REF_DOC_OPEN();
  HOST_ANSWER(count);
  *count = 0;
  // The walk adds straight into the caller's number, which is why it was set to zero just before.
  CountLightweight(m_model.components, m_model.activeConfiguration, *count, false);
  return S_OK;
}

HRESULT HostDocument::ResolveAllLightWeightComponents(VARIANT_BOOL warnUser, long* status) {
  HOST_REQUEST("IAssemblyDoc::ResolveAllLightWeightComponents");
  if (!status) return E_POINTER;
  REF_DOC_OPEN();
  HOST_ANSWER(status);
  *status = 0;
  long count = 0;
  // The first walk only counts, so an assembly with nothing lightweight is neither asked about nor
  // marked as changed. The status stays 0 then, as after resolving, and is 1 only when the user
  // declines.
  CountLightweight(m_model.components, m_model.activeConfiguration, count, false);
  if (count == 0) return S_OK;
  if (warnUser) {
    long answer = kAnswerNo;
    BSTR text = SysAllocStringFrom(std::string("Resolve the lightweight components?"));
    m_app->SendMsgToUser2(text, kMsgQuestion, kMsgYesNo, &answer);
    SysFreeString(text);
    if (answer != kAnswerYes) {
      *status = 1;
      return S_OK;
    }
  }
  // Set back to zero because the second walk adds to it again while it writes the new states.
  count = 0;
  CountLightweight(m_model.components, m_model.activeConfiguration, count, true);
  // A lightweight component shows the same bodies as a resolved one: they stay as handed out.
  MarkDirty();
  return S_OK;
}

// ---- Feature manager, extension, selection --------------------------------------------------

HRESULT HostFeatureManager::InsertRefPlane(long constraint1, double distance1, long constraint2, double distance2,
                                           long constraint3, double, IRefPlane** plane) {
  HOST_REQUEST("IFeatureManager::InsertRefPlane");
  if (!plane) return E_POINTER;
  *plane = nullptr;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  // Marks tell the references apart: 0 for the first, 1 for the second. MultiSelect2 gives new
  // entries mark 0, so a second reference needs its mark set, for instance with
  // SetSelectedObjectMark.
  std::vector<IUnknown*> first = SelectedWithRefMark(m_doc, 0);
  std::vector<IUnknown*> second = SelectedWithRefMark(m_doc, 1);
  RefPlaneGeometry a, b;
  // A third constraint is not supported, and exactly one planar object must carry mark 0. Nothing
  // is created on the S_FALSE paths, and *plane stays null.
  if (constraint3 != kRefPlaneNone || first.size() != 1 || !PlaneOfEntity(m_doc, first[0], a)) return S_FALSE;
  // Used as it is for a coincident plane. For a mid plane it becomes the mean of both origins:
  // (0,0,0) and (3,1,4) on planes square to z give (1.5,0.5,2), which lies on z = 2.
  RefVec origin = a.origin;
  if (constraint1 == kRefPlaneCoincident && constraint2 == kRefPlaneNone && distance1 == 0 && second.empty()) {
    // lies on the first reference
  } else if (constraint1 == kRefPlaneMidPlane && constraint2 == kRefPlaneMidPlane && distance1 == 0 &&
             distance2 == 0 && second.size() == 1 && PlaneOfEntity(m_doc, second[0], b) && AreParallel(a, b)) {
    // Halfway between points of two parallel planes lies on the plane halfway between them.
    origin = (a.origin + b.origin) * 0.5;
  } else {
    return S_FALSE;
  }
  // The new plane takes its normal from the first reference, also when the second one faces the
  // other way.
  ComPtr<IRefPlane> made = m_doc->AddRefPlane(origin.v, a.normal.v);
  return made ? HandOut<IRefPlane>(made.Get(), plane) : S_FALSE;
}

HRESULT HostExtension::GetLastFeatureAdded(IFeature** feature) {
  HOST_REQUEST("IModelDocExtension::GetLastFeatureAdded");
  if (!feature) return E_POINTER;
  *feature = nullptr;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  auto& features = m_doc->Model().features;
  // The newest is the one with the largest id, not the last in the list. Only top-level features
  // are compared; sub-features are passed over.
  const FeatureRecord* newest = nullptr;
  for (const FeatureRecord& f : features)
    if (!newest || f.id > newest->id) newest = &f;
  if (!newest) return S_FALSE;
  return HandOut<IFeature>(m_doc->FeatureObject(newest->id), feature);
}

HRESULT HostExtension::CreateMeasure(IMeasure** measure) {
  HOST_REQUEST("IModelDocExtension::CreateMeasure");
  if (!measure) return E_POINTER;
  *measure = nullptr;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  *measure = new HostMeasure(m_doc);
  return S_OK;
}

HRESULT HostExtension::MultiSelect2(long count, IUnknown** objects, VARIANT_BOOL append, IUnknown*,
                                    long* selected) {
  HOST_REQUEST("IModelDocExtension::MultiSelect2");
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  if (count < 0 || (count > 0 && !objects)) return E_INVALIDARG;
  // The new entries are built before the old selection is cleared. They hold references, so an
  // object that only the old selection kept alive survives the change.
  std::vector<SelectionEntry> chosen;
  for (long i = 0; i < count; ++i) {
    // Null objects are skipped and do not count towards *selected.
    if (!objects[i]) continue;
    long type = kSelNothing;
    ComPtr<IFeature> feature;
    ComPtr<IEntity> entity;
    objects[i]->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(feature.Put()));
    // A feature of this document gets the type of its record, and one without a record here the
    // general feature type. Other objects are asked as entities; those that are neither keep
    // kSelNothing but are still selected.
    if (feature) {
      auto* host = static_cast<HostFeature*>(feature.Get());
      FeatureRecord* record = host->Document() == m_doc ? m_doc->FindFeature(host->Id()) : nullptr;
      type = record ? HostDocument::FeatureSelectType(*record) : kSelFeature;
    } else if (SUCCEEDED(objects[i]->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(entity.Put()))) &&
               entity) {
      entity->GetSelectionType(&type);
    }
    chosen.push_back({ComPtr<IUnknown>(objects[i]), type, 0, {}});
  }
  if (!append) m_doc->Selection().clear();
  long made = 0;
  for (SelectionEntry& e : chosen) {
    bool known = false;
    // Objects are compared by pointer, and one already in the selection is not added again but
    // still counts. Passing A, B, A to an empty selection gives two entries and *selected 3.
    for (const SelectionEntry& s : m_doc->Selection()) known = known || s.object.Get() == e.object.Get();
    if (!known) m_doc->Selection().push_back(std::move(e));
    ++made;
  }
  if (selected) *selected = made;
  // Handlers of the event may release the document, so a reference is held until the call is over.
  // The selection and the count are complete before the event fires.
  ComPtr<HostDocument> keep(m_doc);
  m_doc->Fire(kDocEventSelectionChange);
  return S_OK;
}

HRESULT HostSelectionMgr::SetSelectedObjectMark(long index, long mark, VARIANT_BOOL* ok) {
  HOST_REQUEST("ISelectionMgr::SetSelectedObjectMark");
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  auto& all = m_doc->Selection();
  // Indices start at 1, so index 1 is the first entry. One out of range changes nothing and still
  // returns S_OK; only *ok, which may be null, tells.
  const bool good = index >= 1 && size_t(index) <= all.size();
  if (good) all[size_t(index - 1)].mark = mark;
  if (ok) *ok = good ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostSelectionMgr::DeSelect2(long count, const long* indices, long* deselected) {
  HOST_REQUEST("ISelectionMgr::DeSelect2");
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  if (count < 0 || (count > 0 && !indices)) return E_INVALIDARG;
  auto& all = m_doc->Selection();
  // The entries are marked first and removed together, so each index refers to the selection as
  // the caller saw it. Removing them one at a time would shift the later ones.
  std::vector<bool> drop(all.size(), false);
  long n = 0;
  // Indices out of range and repeated ones are passed over: with A, B, C selected, the indices 1,
  // 2, 2, 9 leave C and report 2.
  for (long i = 0; i < count; ++i)
    if (indices[i] >= 1 && size_t(indices[i]) <= all.size() && !drop[size_t(indices[i] - 1)]) {
      drop[size_t(indices[i] - 1)] = true;
      ++n;
    }
  std::vector<SelectionEntry> kept;
  for (size_t i = 0; i < all.size(); ++i)
    if (!drop[i]) kept.push_back(std::move(all[i]));
  all = std::move(kept);
  if (deselected) *deselected = n;
  return S_OK;
}

}  // namespace halvory::host
