// Reference planes, axes and composite curves as their features' specific objects
// (IRefGeometry.h), and the
// generic entity (IEntity) every feature answers for its selection type.
#include <cmath>
#include <sstream>

#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IRefGeometry.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {
namespace refgeometry {

// Three numbers of a text parameter ("x y z"); false when it is missing or not three numbers.
bool TextTriple(const FeatureRecord& f, const char* name, double out[3]) {
  for (const auto& [n, v] : f.parameters)
    if (n == name) {
      std::istringstream in(v.text);
      return bool(in >> out[0] >> out[1] >> out[2]) && std::isfinite(out[0]) && std::isfinite(out[1]) &&
             std::isfinite(out[2]);
    }
  return false;
}

bool Unit(double v[3]) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(n > 0)) return false;
  for (int i = 0; i < 3; ++i) v[i] /= n;
  return true;
}

class RefPlaneView final : public com::ComObject<IRefPlane> {
 public:
  explicit RefPlaneView(HostFeature* feature) : m_feature(feature) {}
  HRESULT GetPlaneValues(double* values) override {
    HOST_REQUEST("IRefPlane::GetPlaneValues");
    if (!values) return E_POINTER;
    const FeatureRecord* f = m_feature->Record();
    if (!f) return E_UNEXPECTED;
    double origin[3], normal[3];
    if (!TextTriple(*f, "Origin", origin) || !TextTriple(*f, "Normal", normal) || !Unit(normal)) return E_FAIL;
    // The model's x axis projected into the plane; its y axis when the plane is square to x.
    double axis[3] = {1, 0, 0};
    if (std::fabs(normal[0]) > 0.999) axis[0] = 0, axis[1] = 1;
    const double d = axis[0] * normal[0] + axis[1] * normal[1] + axis[2] * normal[2];
    double x[3] = {axis[0] - d * normal[0], axis[1] - d * normal[1], axis[2] - d * normal[2]};
    Unit(x);
    for (int i = 0; i < 3; ++i) {
      values[i] = origin[i];
      values[3 + i] = normal[i];
      values[6 + i] = x[i];
    }
    return S_OK;
  }

 private:
  com::ComPtr<HostFeature> m_feature;
};

class RefAxisView final : public com::ComObject<IRefAxis> {
 public:
  explicit RefAxisView(HostFeature* feature) : m_feature(feature) {}
  HRESULT GetAxisValues(double* values) override {
    HOST_REQUEST("IRefAxis::GetAxisValues");
    if (!values) return E_POINTER;
    const FeatureRecord* f = m_feature->Record();
    if (!f) return E_UNEXPECTED;
    double origin[3], direction[3];
    if (!TextTriple(*f, "Origin", origin) || !TextTriple(*f, "Direction", direction) || !Unit(direction)) return E_FAIL;
    for (int i = 0; i < 3; ++i) {
      values[i] = origin[i];
      values[3 + i] = direction[i];
    }
    return S_OK;
  }

 private:
  com::ComPtr<HostFeature> m_feature;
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
    for (long i = 0; i < count && size_t(i) < edges.size(); ++i) segments[i] = edges[size_t(i)].Detach();
    return S_OK;
  }

 private:
  bool Edges(std::vector<com::ComPtr<IEdge>>& edges) const {
    const FeatureRecord* f = m_feature->Record();
    if (!f) return false;
    HostDocument* doc = m_feature->Document();
    IBody2* body = doc->BodyBefore(f->id);
    if (!body && !doc->Bodies().empty()) body = doc->Bodies().front().Get();
    if (!body) return true;
    for (const platform::EntityReference& r : f->references) {
      if (r.kind != 1) continue;
      com::ComPtr<IUnknown> entity;
      if (platform::EntityOfReference(body, r, entity.Put()) != S_OK || !entity) continue;
      if (com::ComPtr<IEdge> edge = entity.As<IEdge>()) edges.push_back(edge);
    }
    return true;
  }
  com::ComPtr<HostFeature> m_feature;
};

// The selection type a feature answers as an entity.
long EntitySelectType(const FeatureRecord& f) {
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
    if (riid == IID_OF(IEntity) || riid == IID_OF(IUnknown)) return ComObject::QueryInterface(riid, ppv);
    return m_feature->QueryInterface(riid, ppv);
  }
  HRESULT IDefineStringAttribute(BSTR, long*) override { return E_NOTIMPL; }
  HRESULT ISetStringAttribute(long, BSTR) override { return E_NOTIMPL; }
  HRESULT IGetStringAttribute(long, BSTR*) override { return E_NOTIMPL; }
  HRESULT IRemoveAttribute(long, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IGetOwner(IEntityOwner**) override { return E_NOTIMPL; }
  HRESULT Select(VARIANT_BOOL append, VARIANT_BOOL* done) override { return Select4(append, 0, done); }
  HRESULT SelectWithNote(long mark, long, IUnknown*, VARIANT_BOOL* done) override { return Select4(VARIANT_FALSE, mark, done); }
  HRESULT Select4(VARIANT_BOOL append, long mark, VARIANT_BOOL* done) override {
    HOST_REQUEST("IEntity::Select4");
    if (!done) return E_POINTER;
    const FeatureRecord* f = m_feature->Record();
    if (!f) return E_UNEXPECTED;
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
  com::ComPtr<HostFeature> m_feature;
};

}  // namespace refgeometry

com::ComPtr<IUnknown> HostFeature::ReferenceGeometry() {
  const FeatureRecord* f = Record();
  if (!f) return {};
  if (f->typeName == "RefPlane")
    return com::ComPtr<IUnknown>::Attach(static_cast<IRefPlane*>(new refgeometry::RefPlaneView(this)));
  if (f->typeName == "RefAxis")
    return com::ComPtr<IUnknown>::Attach(static_cast<IRefAxis*>(new refgeometry::RefAxisView(this)));
  if (f->typeName == "CompositeCurve")
    return com::ComPtr<IUnknown>::Attach(static_cast<IReferenceCurve*>(new refgeometry::CompositeCurveView(this)));
  return {};
}

HRESULT HostFeature::QueryInterface(REFIID riid, void** ppv) {
  // A reference plane or axis selected as an entity answers the interface of its geometry.
  if (ppv && (riid == IID_OF(IRefPlane) || riid == IID_OF(IRefAxis))) {
    *ppv = nullptr;
    com::ComPtr<IUnknown> geometry = ReferenceGeometry();
    return geometry ? geometry->QueryInterface(riid, ppv) : E_NOINTERFACE;
  }
  if (ppv && riid == IID_OF(IEntity)) {
    if (!Record()) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = static_cast<IEntity*>(new refgeometry::FeatureEntity(this));
    return S_OK;
  }
  return ComObject::QueryInterface(riid, ppv);
}

}  // namespace halvory::host
