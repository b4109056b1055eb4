// Sketches handed out as a ProfileFeature's specific feature (ISketch.h): views of the
// feature's sketch record through the feature object, so that they answer E_UNEXPECTED once
// the document is closed or the feature gone.
#include <cmath>

#include "platform/host/ISketch.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {
namespace sketches {

using platform::SketchData;

class SketchView final : public com::ComObject<ISketch> {
 public:
  explicit SketchView(HostFeature* feature) : m_feature(feature) {}

  // The sketch record, or null when it is gone.
  const SketchData* Data(const FeatureRecord** owner = nullptr) const {
    const FeatureRecord* f = m_feature->Record();
    if (owner) *owner = f;
    return f && f->sketch ? &*f->sketch : nullptr;
  }
  HostFeature* Feature() const { return m_feature.Get(); }

  HRESULT GetName(BSTR* name) override;
  HRESULT GetPlacement(double* values) override;
  HRESULT GetSketchSegmentCount(long* count) override;
  HRESULT GetSketchSegments(long count, ISketchSegment** segments) override;
  HRESULT GetSketchPointCount(long* count) override;
  HRESULT GetSketchPoints(long count, ISketchPoint** points) override;
  HRESULT GetProfileCount(long* count) override;

 private:
  com::ComPtr<HostFeature> m_feature;
};

class SegmentView final : public com::ComObject<ISketchSegment> {
 public:
  SegmentView(SketchView* sketch, long id) : m_sketch(sketch), m_id(id) {}

  HRESULT GetType(long* kind) override {
    HOST_REQUEST("ISketchSegment::GetType");
    if (!kind) return E_POINTER;
    const auto* s = Segment();
    if (!s) return E_UNEXPECTED;
    *kind = s->kind;
    return S_OK;
  }
  HRESULT GetID(long* sketchId, long* segmentId) override {
    HOST_REQUEST("ISketchSegment::GetID");
    if (!sketchId || !segmentId) return E_POINTER;
    if (!Segment()) return E_UNEXPECTED;
    *sketchId = m_sketch->Feature()->Id();
    *segmentId = m_id;
    return S_OK;
  }
  HRESULT GetSketchName(BSTR* name) override { return m_sketch->GetName(name); }
  HRESULT GetSketch(ISketch** sketch) override {
    if (!sketch) return E_POINTER;
    if (!Segment()) return E_UNEXPECTED;
    return HandOut<ISketch>(m_sketch.Get(), sketch);
  }
  HRESULT IsConstruction(VARIANT_BOOL* construction) override {
    if (!construction) return E_POINTER;
    const auto* s = Segment();
    if (!s) return E_UNEXPECTED;
    *construction = s->construction ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT GetPointCount(long* count) override {
    HOST_REQUEST("ISketchSegment::GetPointCount");
    if (!count) return E_POINTER;
    const auto* s = Segment();
    if (!s) return E_UNEXPECTED;
    HOST_ANSWER(count);
    *count = long(s->points.size() / 2);
    return S_OK;
  }
  HRESULT GetPoints(long count, double* xyz) override { return Points(count, xyz, false); }
  HRESULT GetModelPoints(long count, double* xyz) override { return Points(count, xyz, true); }
  HRESULT GetRadius(double* radius) override {
    if (!radius) return E_POINTER;
    const auto* s = Segment();
    if (!s) return E_UNEXPECTED;
    if (s->kind != platform::kSegmentArc || s->points.size() < 4) return E_NOTIMPL;
    const SketchData* d = m_sketch->Data();
    *radius = std::hypot(s->points[2] - s->points[0], s->points[3] - s->points[1]) * d->placement[12];
    return S_OK;
  }
  HRESULT GetText(BSTR* text) override {
    if (!text) return E_POINTER;
    const auto* s = Segment();
    if (!s) return E_UNEXPECTED;
    if (s->kind != platform::kSegmentText) return S_FALSE;
    *text = SysAllocStringFrom(s->text);
    return S_OK;
  }

 private:
  const platform::SketchSegmentData* Segment() const {
    const SketchData* d = m_sketch->Data();
    if (!d) return nullptr;
    for (const auto& s : d->segments)
      if (s.id == m_id) return &s;
    return nullptr;
  }
  HRESULT Points(long count, double* xyz, bool model) {
    if (!xyz) return E_POINTER;
    const auto* s = Segment();
    if (!s) return E_UNEXPECTED;
    const SketchData* d = m_sketch->Data();
    for (long i = 0; i < count && size_t(2 * i + 1) < s->points.size(); ++i) {
      double x = s->points[2 * size_t(i)], y = s->points[2 * size_t(i) + 1];
      if (model) {
        auto p = platform::SketchToModel(*d, x, y);
        std::copy(p.begin(), p.end(), xyz + 3 * i);
      } else {
        xyz[3 * i] = x;
        xyz[3 * i + 1] = y;
        xyz[3 * i + 2] = 0;
      }
    }
    return S_OK;
  }

  com::ComPtr<SketchView> m_sketch;
  long m_id;
};

class PointView final : public com::ComObject<ISketchPoint> {
 public:
  PointView(SketchView* sketch, long id) : m_sketch(sketch), m_id(id) {}
  HRESULT GetID(long* sketchId, long* pointId) override {
    if (!sketchId || !pointId) return E_POINTER;
    if (!Point()) return E_UNEXPECTED;
    *sketchId = m_sketch->Feature()->Id();
    *pointId = m_id;
    return S_OK;
  }
  HRESULT GetSketchName(BSTR* name) override { return m_sketch->GetName(name); }
  HRESULT GetCoordinates(double* xyz) override {
    HOST_REQUEST("ISketchPoint::GetCoordinates");
    if (!xyz) return E_POINTER;
    const auto* p = Point();
    if (!p) return E_UNEXPECTED;
    xyz[0] = p->x;
    xyz[1] = p->y;
    xyz[2] = 0;
    return S_OK;
  }
  HRESULT GetModelPosition(double* xyz) override {
    HOST_REQUEST("ISketchPoint::GetModelPosition");
    if (!xyz) return E_POINTER;
    const auto* p = Point();
    if (!p) return E_UNEXPECTED;
    auto m = platform::SketchToModel(*m_sketch->Data(), p->x, p->y);
    std::copy(m.begin(), m.end(), xyz);
    return S_OK;
  }

 private:
  const platform::SketchPointData* Point() const {
    const SketchData* d = m_sketch->Data();
    if (!d) return nullptr;
    for (const auto& p : d->points)
      if (p.id == m_id) return &p;
    return nullptr;
  }
  com::ComPtr<SketchView> m_sketch;
  long m_id;
};

HRESULT SketchView::GetName(BSTR* name) {
  HOST_REQUEST("ISketch::GetName");
  if (!name) return E_POINTER;
  const FeatureRecord* f = nullptr;
  if (!Data(&f)) return E_UNEXPECTED;
  *name = SysAllocStringFrom(f->name);
  return S_OK;
}

HRESULT SketchView::GetPlacement(double* values) {
  HOST_REQUEST("ISketch::GetPlacement");
  if (!values) return E_POINTER;
  const SketchData* d = Data();
  if (!d) return E_UNEXPECTED;
  std::copy(d->placement.begin(), d->placement.end(), values);
  return S_OK;
}

HRESULT SketchView::GetSketchSegmentCount(long* count) {
  HOST_REQUEST("ISketch::GetSketchSegmentCount");
  if (!count) return E_POINTER;
  const SketchData* d = Data();
  if (!d) return E_UNEXPECTED;
  HOST_ANSWER(count);
  *count = long(d->segments.size());
  return S_OK;
}

HRESULT SketchView::GetSketchSegments(long count, ISketchSegment** segments) {
  HOST_REQUEST("ISketch::GetSketchSegments");
  if (!segments) return E_POINTER;
  const SketchData* d = Data();
  if (!d) return E_UNEXPECTED;
  for (long i = 0; i < count && size_t(i) < d->segments.size(); ++i)
    segments[i] = new SegmentView(this, d->segments[size_t(i)].id);
  return S_OK;
}

HRESULT SketchView::GetSketchPointCount(long* count) {
  HOST_REQUEST("ISketch::GetSketchPointCount");
  if (!count) return E_POINTER;
  const SketchData* d = Data();
  if (!d) return E_UNEXPECTED;
  HOST_ANSWER(count);
  *count = long(d->points.size());
  return S_OK;
}

HRESULT SketchView::GetSketchPoints(long count, ISketchPoint** points) {
  HOST_REQUEST("ISketch::GetSketchPoints");
  if (!points) return E_POINTER;
  const SketchData* d = Data();
  if (!d) return E_UNEXPECTED;
  for (long i = 0; i < count && size_t(i) < d->points.size(); ++i) points[i] = new PointView(this, d->points[size_t(i)].id);
  return S_OK;
}

HRESULT SketchView::GetProfileCount(long* count) {
  HOST_REQUEST("ISketch::GetProfileCount");
  if (!count) return E_POINTER;
  const SketchData* d = Data();
  if (!d) return E_UNEXPECTED;
  HOST_ANSWER(count);
  *count = platform::ClosedProfileCount(*d);
  return S_OK;
}

}  // namespace sketches

com::ComPtr<IUnknown> HostFeature::SketchSegment(long segmentId) {
  FeatureRecord* f = Record();
  if (!f || !f->sketch) return {};
  for (const auto& s : f->sketch->segments)
    if (s.id == segmentId) {
      com::ComPtr<sketches::SketchView> view = com::ComPtr<sketches::SketchView>::Attach(new sketches::SketchView(this));
      return com::ComPtr<IUnknown>::Attach(static_cast<ISketchSegment*>(new sketches::SegmentView(view.Get(), segmentId)));
    }
  return {};
}

HRESULT HostFeature::GetSpecificFeature2(IUnknown** specific) {
  HOST_REQUEST("IFeature::GetSpecificFeature2");
  if (!specific) return E_POINTER;
  FeatureRecord* f = Record();
  if (!f) return E_UNEXPECTED;
  if (!f->sketch) {
    // Reference planes and points hand out their geometry.
    ComPtr<IUnknown> reference = m_doc->ReferenceGeometryObject(this);
    if (!reference) return S_FALSE;
    *specific = reference.Detach();
    return S_OK;
  }
  *specific = static_cast<ISketch*>(new sketches::SketchView(this));
  return S_OK;
}

}  // namespace halvory::host
