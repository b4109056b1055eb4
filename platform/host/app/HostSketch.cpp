// Sketches handed out as a ProfileFeature's specific feature (ISketch.h): views of the
// feature's sketch record through the feature object, so that they answer E_UNEXPECTED once
// the document is closed or the feature gone.
#include <algorithm>
#include <cmath>

#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IEdge.h"
#include "platform/host/IRefGeometry.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/ISketch.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {
namespace sketches {

using platform::SketchData;

// Holds only a counted reference to the feature and fetches the record again on each call, so a
// view kept by a client never reads through a stale pointer. Segment and point views hang on this
// one, which keeps the chain down to the feature alive as long as any of them is held.
class SketchView final : public com::ComObject<ISketch> {
 public:
  explicit SketchView(HostFeature* feature) : m_feature(feature) {}

  // The sketch record, or null when it is gone.
  const SketchData* Data(const FeatureRecord** owner = nullptr) const {
    // The owner is written even when the feature has no sketch, so a caller must test the returned
    // pointer and not the owner. The result points into the record itself and should be used
    // within the call, not stored.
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
  HRESULT Is3D(VARIANT_BOOL* is3D) override;
  HRESULT GetValueGroupCount(long group, long* count) override;
  HRESULT GetValueGroup(long group, long count, double* values) override;
  HRESULT GetSketchFeature(IUnknown** feature) override;
  HRESULT GetJointCounts(long sort, long* corners, long* smooth, long* openEnds) override;
  HRESULT GetChainCounts(long* openChains, long* closedProfiles) override;
  HRESULT GetLineRecord(double* values7) override;
  HRESULT ModelToSketchTransform(IMathTransform** transform) override;

  // The sketch answers its sketch feature's IFeature (by either of its ids).
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    // The feature's own pointer is handed out, so the reference goes on the feature and not on
    // this view; the caller's Release then lands on the object that was counted. The record is not
    // consulted here, so the answer does not depend on the sketch still being there.
    if (ppv && (riid == IID_OF(IFeature) || riid == kHostFeatureId)) {
      *ppv = static_cast<IFeature*>(m_feature.Get());
      m_feature->AddRef();
      return S_OK;
    }
    return ComObject::QueryInterface(riid, ppv);
  }

 private:
  com::ComPtr<HostFeature> m_feature;
};

// The values of one group of a sketch (ISketch.h), width by width.
std::vector<double> GroupValues(const SketchData& d, long group);

// Identifies its segment by id and searches the record afresh in each call, so edits that move or
// remove segments are noticed. The interfaces particular to a kind live in SegmentShape, which
// calls back into this object for its data.
class SegmentView final : public com::ComObject<ISketchSegment> {
 public:
  SegmentView(SketchView* sketch, long id) : m_sketch(sketch), m_id(id) {}

  // The interface of the segment's kind, as an object of its own.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  SketchView* Sketch() const { return m_sketch.Get(); }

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
  // Coordinates are stored flat as x, y pairs, so six stored values count as three points.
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
    // The radius needs the centre and one rim point, which is four values; other kinds and
    // incomplete arcs are refused before the indexing below.
    if (s->kind != platform::kSegmentArc || s->points.size() < 4) return E_NOTIMPL;
    // Stored coordinates are in sketch units and placement[12] is the scale to the model. Centre
    // (0, 0), start (3, 4) and scale 2 give 5 * 2 = 10.
    const SketchData* d = m_sketch->Data();
    *radius = std::hypot(s->points[2] - s->points[0], s->points[3] - s->points[1]) * d->placement[12];
    return S_OK;
  }
  HRESULT GetText(BSTR* text) override {
    if (!text) return E_POINTER;
    const auto* s = Segment();
    if (!s) return E_UNEXPECTED;
    // A segment that is not a text is no error: the caller gets S_FALSE and its string pointer is
    // left as it was.
    if (s->kind != platform::kSegmentText) return S_FALSE;
    *text = SysAllocStringFrom(s->text);
    return S_OK;
  }

 public:
  // Linear search by id, giving null both when the sketch is gone and when just this segment is.
  // Callers turn either case into E_UNEXPECTED.
  const platform::SketchSegmentData* Segment() const {
    const SketchData* d = m_sketch->Data();
    if (!d) return nullptr;
    for (const auto& s : d->segments)
      if (s.id == m_id) return &s;
    return nullptr;
  }
  // Shared by GetPoints and GetModelPoints. The buffer must hold three doubles for each requested
  // point. Writing stops at the smaller of count and the stored points, so a count that is too
  // large leaves the tail untouched and still returns S_OK; a zero or negative count writes
  // nothing.
  HRESULT Points(long count, double* xyz, bool model) {
    if (!xyz) return E_POINTER;
    const auto* s = Segment();
    if (!s) return E_UNEXPECTED;
    // Needs no null test, because Segment() has just found the segment through this same lookup.
    const SketchData* d = m_sketch->Data();
    for (long i = 0; i < count && size_t(2 * i + 1) < s->points.size(); ++i) {
      double x = s->points[2 * size_t(i)], y = s->points[2 * size_t(i) + 1];
      if (model) {
        auto p = platform::SketchToModel(*d, x, y);
        std::copy(p.begin(), p.end(), xyz + 3 * i);
      } else {
        // Sketch coordinates are planar, so z is filled with zero to keep the stride of three that
        // the model branch has.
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

// One object serves a sketch point under two interfaces, as a plain point and as a hole position.
// Both read the same point record, found by id, and both obtain model coordinates through
// ModelPosition.
class PointView final : public com::ComObject<ISketchPoint, ISketchHole> {
 public:
  PointView(SketchView* sketch, long id) : m_sketch(sketch), m_id(id) {}
  HRESULT GetSketchPoint(ISketchPoint** point) override {
    HOST_REQUEST("ISketchHole::GetSketchPoint");
    if (!point) return E_POINTER;
    *point = nullptr;
    // The output is already null at this point, so a caller that ignores the failure does not hold
    // a leftover pointer.
    if (!Point()) return E_UNEXPECTED;
    return HandOut<ISketchPoint>(this, point);
  }
  HRESULT GetPosition(double* xyz) override {
    HOST_REQUEST("ISketchHole::GetPosition");
    return ModelPosition(xyz);
  }
  HRESULT GetID(long* sketchId, long* pointId) override {
    if (!sketchId || !pointId) return E_POINTER;
    if (!Point()) return E_UNEXPECTED;
    *sketchId = m_sketch->Feature()->Id();
    *pointId = m_id;
    return S_OK;
  }
  HRESULT GetSketchName(BSTR* name) override { return m_sketch->GetName(name); }
  HRESULT GetSketch(ISketch** sketch) override {
    if (!sketch) return E_POINTER;
    if (!Point()) return E_UNEXPECTED;
    return HandOut<ISketch>(m_sketch.Get(), sketch);
  }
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
    return ModelPosition(xyz);
  }

 private:
  HRESULT ModelPosition(double* xyz) const {
    if (!xyz) return E_POINTER;
    const auto* p = Point();
    if (!p) return E_UNEXPECTED;
    // Data() can be dereferenced directly since Point() returned a record from it just before.
    auto m = platform::SketchToModel(*m_sketch->Data(), p->x, p->y);
    std::copy(m.begin(), m.end(), xyz);
    return S_OK;
  }
  // Searches by id at each call, like SegmentView::Segment; the pointer is good only for the
  // running call.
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

// A defining point of a segment (its index among the segment's points), or a point a spline
// passes through.
class SegmentPointView final : public com::ComObject<ISketchPoint> {
 public:
  SegmentPointView(SegmentView* segment, size_t index) : m_segment(segment), m_index(index) {}
  // These points are known only by their position within a segment and carry no id of their own to
  // report.
  HRESULT GetID(long*, long*) override { return E_NOTIMPL; }
  HRESULT GetSketchName(BSTR* name) override { return m_segment->Sketch()->GetName(name); }
  HRESULT GetSketch(ISketch** sketch) override {
    if (!sketch) return E_POINTER;
    if (!m_segment->Segment()) return E_UNEXPECTED;
    return HandOut<ISketch>(m_segment->Sketch(), sketch);
  }
  HRESULT GetCoordinates(double* xyz) override {
    HOST_REQUEST("ISketchPoint::GetCoordinates");
    if (!xyz) return E_POINTER;
    double x = 0, y = 0;
    if (!Point(x, y)) return E_UNEXPECTED;
    xyz[0] = x;
    xyz[1] = y;
    xyz[2] = 0;
    return S_OK;
  }
  HRESULT GetModelPosition(double* xyz) override {
    HOST_REQUEST("ISketchPoint::GetModelPosition");
    if (!xyz) return E_POINTER;
    double x = 0, y = 0;
    if (!Point(x, y)) return E_UNEXPECTED;
    auto m = platform::SketchToModel(*m_segment->Sketch()->Data(), x, y);
    std::copy(m.begin(), m.end(), xyz);
    return S_OK;
  }

 private:
  // The index is checked at each read and not just at creation, since the segment may have fewer
  // points by then. Index 1 reads values 2 and 3, so at least four must be stored.
  bool Point(double& x, double& y) const {
    const auto* s = m_segment->Segment();
    if (!s || 2 * m_index + 1 >= s->points.size()) return false;
    x = s->points[2 * m_index];
    y = s->points[2 * m_index + 1];
    return true;
  }
  com::ComPtr<SegmentView> m_segment;
  size_t m_index;
};

// The kind interfaces of one segment. Made only for a segment of that kind; a point the
// segment does not have is answered as a failure (E_UNEXPECTED) with no object.
class SegmentShape final
    : public com::ComObject<ISketchLine, ISketchArc, ISketchEllipse, ISketchSpline, ISketchText, ISketchParabola> {
 public:
  explicit SegmentShape(SegmentView* segment) : m_segment(segment) {}

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    // The class inherits all six kind interfaces, so without this filter the base would hand out
    // an arc interface for a line. Only IUnknown and the interface of the segment's present kind
    // pass; even ISketchSegment is refused here. Once the segment is gone, only IUnknown is left.
    if (ppv && riid != IID_OF(IUnknown) && riid != KindId(Kind())) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    return ComObject::QueryInterface(riid, ppv);
  }
  // Maps a segment kind to its one interface. A kind without an interface maps to IUnknown, which
  // both QueryInterface methods treat separately.
  static GUID KindId(long kind) {
    switch (kind) {
      case platform::kSegmentLine: return IID_OF(ISketchLine);
      case platform::kSegmentArc: return IID_OF(ISketchArc);
      case platform::kSegmentEllipse: return IID_OF(ISketchEllipse);
      case platform::kSegmentSpline: return IID_OF(ISketchSpline);
      case platform::kSegmentText: return IID_OF(ISketchText);
      case platform::kSegmentParabola: return IID_OF(ISketchParabola);
      default: return IID_OF(IUnknown);
    }
  }

  // Line: start, end. Arc: centre, start, end. Ellipse: centre, major, minor, start, end.
  // Parabola: focus, vertex, start, end.
  HRESULT GetStartPoint(ISketchPoint** p) override { return PointAt(Kind() == platform::kSegmentLine ? 0 : Kind() == platform::kSegmentEllipse ? 3 : Kind() == platform::kSegmentParabola ? 2 : 1, p); }
  // The last branch is the arc: its end is point 2, stored in values 4 and 5. An ellipse end is
  // point 4 and so needs ten stored values, which PointAt checks.
  HRESULT GetEndPoint(ISketchPoint** p) override { return PointAt(Kind() == platform::kSegmentLine ? 1 : Kind() == platform::kSegmentEllipse ? 4 : Kind() == platform::kSegmentParabola ? 3 : 2, p); }
  HRESULT GetCenterPoint(ISketchPoint** p) override { return PointAt(0, p); }
  HRESULT GetMajorPoint(ISketchPoint** p) override { return PointAt(1, p); }
  HRESULT GetMinorPoint(ISketchPoint** p) override { return PointAt(2, p); }
  // Focus and vertex of a parabola occupy the same two slots as centre and major point of an
  // ellipse; the kind filter in QueryInterface decides which reading applies.
  HRESULT GetFocalPoint(ISketchPoint** p) override { return PointAt(0, p); }
  HRESULT GetApexPoint(ISketchPoint** p) override { return PointAt(1, p); }

  HRESULT GetRadius(double* radius) override {
    HOST_REQUEST("ISketchArc::GetRadius");
    return m_segment->GetRadius(radius);
  }
  // A constant, in keeping with SegmentEnds, which takes arcs to run counter-clockwise from start
  // to end.
  HRESULT GetRotationDir(long* direction) override {
    HOST_REQUEST("ISketchArc::GetRotationDir");
    if (!direction) return E_POINTER;
    if (!m_segment->Segment()) return E_UNEXPECTED;
    HOST_ANSWER(direction);
    *direction = 1;
    return S_OK;
  }
  HRESULT IsCircle(long* circle) override {
    HOST_REQUEST("ISketchArc::IsCircle");
    if (!circle) return E_POINTER;
    const auto* s = m_segment->Segment();
    // Start and end are points 1 and 2, so six values must be present before they can be compared.
    // A full circle is an arc whose start and end coordinates are exactly equal.
    if (!s || s->points.size() < 6) return E_UNEXPECTED;
    HOST_ANSWER(circle);
    *circle = s->points[2] == s->points[4] && s->points[3] == s->points[5] ? 1 : 0;
    return S_OK;
  }
  HRESULT GetNormalVector(double* xyz) override {
    HOST_REQUEST("ISketchArc::GetNormalVector");
    if (!xyz) return E_POINTER;
    const SketchData* d = m_segment->Sketch()->Data();
    if (!d || !m_segment->Segment()) return E_UNEXPECTED;
    // Placement values 0 to 8 are the sketch axes in model space, three per row; the third row, 6
    // to 8, is the sketch normal. All arcs of a sketch therefore share it.
    std::copy(d->placement.begin() + 6, d->placement.begin() + 9, xyz);
    return S_OK;
  }

  HRESULT GetPointCount(long* count) override {
    HOST_REQUEST("ISketchSpline::GetPointCount");
    if (!count) return E_POINTER;
    const auto* s = m_segment->Segment();
    if (!s) return E_UNEXPECTED;
    HOST_ANSWER(count);
    *count = long(s->points.size() / 2);
    return S_OK;
  }
  HRESULT GetPoints(long count, ISketchPoint** points) override {
    HOST_REQUEST("ISketchSpline::GetPoints");
    if (!points) return E_POINTER;
    const auto* s = m_segment->Segment();
    if (!s) return E_UNEXPECTED;
    // Each slot receives a new object whose first reference belongs to the caller. Slots beyond
    // the stored points are not written, so the count should come from GetPointCount.
    for (long i = 0; i < count && size_t(i) < s->points.size() / 2; ++i)
      points[i] = new SegmentPointView(m_segment.Get(), size_t(i));
    return S_OK;
  }

  HRESULT GetCurveCount(long* count) override {
    HOST_REQUEST("ISketchText::GetCurveCount");
    if (!count) return E_POINTER;
    if (!m_segment->Segment()) return E_UNEXPECTED;
    HOST_ANSWER(count);
    *count = 0;
    return S_OK;
  }
  // Agrees with GetCurveCount, which reports zero: the array is left untouched and only the
  // segment's existence is tested.
  HRESULT GetCurves(long, IEdge** curves) override {
    HOST_REQUEST("ISketchText::GetCurves");
    if (!curves) return E_POINTER;
    return m_segment->Segment() ? S_OK : E_UNEXPECTED;
  }

 private:
  long Kind() const {
    const auto* s = m_segment->Segment();
    return s ? s->kind : -1;
  }
  // All defining point getters end here. The index is a point index, not a value index, and on
  // failure the caller's pointer is not written.
  HRESULT PointAt(size_t index, ISketchPoint** point) {
    HOST_REQUEST("ISketchSegment::GetDefiningPoint");
    if (!point) return E_POINTER;
    const auto* s = m_segment->Segment();
    if (!s || 2 * index + 1 >= s->points.size()) return E_UNEXPECTED;
    *point = new SegmentPointView(m_segment.Get(), index);
    return S_OK;
  }
  com::ComPtr<SegmentView> m_segment;
};

HRESULT SegmentView::QueryInterface(REFIID riid, void** ppv) {
  const auto* s = Segment();
  // The IUnknown test matters for kinds that KindId maps to IUnknown: without it, asking for the
  // segment's identity would return a fresh shape instead of this object.
  if (ppv && s && riid != IID_OF(IUnknown) && riid == SegmentShape::KindId(s->kind)) {
    // The new shape starts with one reference, QueryInterface adds the caller's, and Release drops
    // the first. If the query fails, that Release destroys the shape. The shape holds this
    // segment, so it stays usable after the caller releases the segment; each query makes a
    // separate shape.
    auto* shape = new SegmentShape(this);
    HRESULT hr = shape->QueryInterface(riid, ppv);
    shape->Release();
    return hr;
  }
  return ComObject::QueryInterface(riid, ppv);
}

HRESULT SketchView::GetName(BSTR* name) {
  HOST_REQUEST("ISketch::GetName");
  if (!name) return E_POINTER;
  const FeatureRecord* f = nullptr;
  // A non-null result implies that the owner is set as well, so f can be used below without its
  // own test.
  if (!Data(&f)) return E_UNEXPECTED;
  *name = SysAllocStringFrom(f->name);
  return S_OK;
}

HRESULT SketchView::GetPlacement(double* values) {
  HOST_REQUEST("ISketch::GetPlacement");
  if (!values) return E_POINTER;
  const SketchData* d = Data();
  if (!d) return E_UNEXPECTED;
  // Copies the whole placement: nine rotation values by rows, the origin in 9 to 11, the scale in
  // 12 and whatever follows. The caller's buffer must be large enough for all of it.
  std::copy(d->placement.begin(), d->placement.end(), values);
  return S_OK;
}

// The inverse of the placement: a model point p lies at (p - origin) R^T / scale in the sketch.
HRESULT SketchView::ModelToSketchTransform(IMathTransform** transform) {
  HOST_REQUEST("ISketch::ModelToSketchTransform");
  if (!transform) return E_POINTER;
  *transform = nullptr;
  const SketchData* d = Data();
  if (!d) return E_UNEXPECTED;
  const auto& p = d->placement;
  const double scale = p[12];
  // Written as a negated comparison so that NaN is refused along with zero and negative scales;
  // the code below divides by this value.
  if (!(scale > 0.0) || !std::isfinite(scale)) return E_FAIL;
  double values[16] = {};
  // The inverse of a rotation is its transpose, so rows and columns swap: values[1] takes p[3].
  // This must come before the translation, which is computed from the transposed values.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) values[3 * r + c] = p[size_t(3 * c + r)];
  // The translation is minus the origin, turned by the transpose and divided by the scale. With no
  // rotation, origin (10, 0, 0) and scale 2, values[9] becomes -5; the model point (10, 0, 0) then
  // maps to 10 / 2 - 5 = 0, the sketch origin.
  for (int c = 0; c < 3; ++c) {
    double t = 0.0;
    for (int k = 0; k < 3; ++k) t -= p[size_t(9 + k)] * values[3 * k + c];
    values[9 + c] = t / scale;
  }
  values[12] = 1.0 / scale;
  ComPtr<IMathUtility> maths;
  if (FAILED(platform::CreateMathUtility(maths.Put())) || !maths) return E_FAIL;
  return maths->CreateTransform(values, transform);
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
  // Views are made in record order and carry the segment's id, not its index, so they still find
  // their segment if the order changes. The caller owns one reference on each; slots past the last
  // segment stay as they were.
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
  // Follows the same contract as GetSketchSegments: record order, one reference per slot for the
  // caller, no writing past the stored points.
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

HRESULT SketchView::Is3D(VARIANT_BOOL* is3D) {
  HOST_REQUEST("ISketch::Is3D");
  if (!is3D) return E_POINTER;
  // An existing sketch is reported as planar; the record stores only x and y for its points.
  if (!Data()) return E_UNEXPECTED;
  *is3D = VARIANT_FALSE;
  return S_OK;
}

// Builds the flat records behind both value group calls. Group 0 writes 3 values per point; lines
// take 7, arcs 11, ellipses 20 and parabolas 16. These lengths must agree with
// kSketchValueGroupWidths, or the counts and copies derived from it go wrong. Coordinates stay in
// sketch units, while radii and other lengths are multiplied by the scale. Any other group gives
// an empty result.
std::vector<double> GroupValues(const SketchData& d, long group) {
  std::vector<double> out;
  // A missing point is written as zeros instead of being skipped, so that a record keeps its full
  // width and the ones after it stay aligned.
  auto point = [&](const platform::SketchSegmentData& s, size_t i) {
    bool has = 2 * i + 1 < s.points.size();
    out.push_back(has ? s.points[2 * i] : 0.0);
    out.push_back(has ? s.points[2 * i + 1] : 0.0);
    out.push_back(0.0);
  };
  // Reads with the same zero fallback as above, so derived values match the coordinates that were
  // written.
  auto at = [](const platform::SketchSegmentData& s, size_t i, double& x, double& y) {
    x = 2 * i + 1 < s.points.size() ? s.points[2 * i] : 0.0;
    y = 2 * i + 1 < s.points.size() ? s.points[2 * i + 1] : 0.0;
  };
  const double scale = d.placement[12];
  if (group == 0) {
    for (const auto& p : d.points) out.insert(out.end(), {p.x, p.y, 0.0});
    return out;
  }
  for (const auto& s : d.segments) {
    if (group == 1 && s.kind == platform::kSegmentLine) {
      point(s, 0);
      point(s, 1);
      out.push_back(s.construction ? 1 : 0);
    } else if (group == 2 && s.kind == platform::kSegmentArc) {
      for (size_t i = 0; i < 3; ++i) point(s, i);
      double cx, cy, x, y;
      at(s, 0, cx, cy);
      at(s, 1, x, y);
      out.push_back(std::hypot(x - cx, y - cy) * scale);
      out.push_back(s.construction ? 1 : 0);
    } else if (group == 3 && s.kind == platform::kSegmentEllipse) {
      for (size_t i = 0; i < 5; ++i) point(s, i);
      double cx, cy, mx, my, nx, ny;
      at(s, 0, cx, cy);
      at(s, 1, mx, my);
      at(s, 2, nx, ny);
      // A major axis of zero length would cause a division by zero below, so the direction then
      // falls back to (1, 0).
      const double major = std::hypot(mx - cx, my - cy), minor = std::hypot(nx - cx, ny - cy);
      out.push_back(major * scale);
      out.push_back(minor * scale);
      // Angles of start and end about the centre, measured from the major axis.
      const double ux = major > 0 ? (mx - cx) / major : 1, uy = major > 0 ? (my - cy) / major : 0;
      // The offset from the centre is split into parts along and across the major axis, and atan2
      // gives radians from -pi to pi. With centre (0, 0), major point (2, 0) and start (0, 1), the
      // parts are 0 and 1 and the angle is pi / 2. This is the true angle, not the ellipse
      // parameter.
      for (size_t i = 3; i < 5; ++i) {
        double x, y;
        at(s, i, x, y);
        out.push_back(std::atan2(-(x - cx) * uy + (y - cy) * ux, (x - cx) * ux + (y - cy) * uy));
      }
      out.push_back(s.construction ? 1 : 0);
    } else if (group == 4 && s.kind == platform::kSegmentParabola) {
      for (size_t i = 0; i < 4; ++i) point(s, i);
      double fx, fy, vx, vy;
      at(s, 0, fx, fy);
      at(s, 1, vx, vy);
      const double focal = std::hypot(fx - vx, fy - vy);
      out.push_back(focal * scale);
      // Offsets of start and end from the axis (vertex towards focus), to its left positive.
      const double ux = focal > 0 ? (fx - vx) / focal : 1, uy = focal > 0 ? (fy - vy) / focal : 0;
      // With vertex (0, 0) and focus (0, 1) the axis points up, so an end at (2, 1) gives -2 times
      // the scale: it lies to the right of the axis.
      for (size_t i = 2; i < 4; ++i) {
        double x, y;
        at(s, i, x, y);
        out.push_back((-(x - vx) * uy + (y - vy) * ux) * scale);
      }
      out.push_back(s.construction ? 1 : 0);
    }
  }
  return out;
}

HRESULT SketchView::GetValueGroupCount(long group, long* count) {
  HOST_REQUEST("ISketch::GetValueGroupCount");
  if (!count) return E_POINTER;
  if (group < 0 || group >= kSketchValueGroupCount) return E_INVALIDARG;
  const SketchData* d = Data();
  if (!d) return E_UNEXPECTED;
  // The full value list is built and divided by the group's width. Two lines yield 14 values and,
  // at a width of 7, a count of 2.
  HOST_ANSWER(count);
  *count = long(GroupValues(*d, group).size() / size_t(kSketchValueGroupWidths[group]));
  return S_OK;
}

HRESULT SketchView::GetValueGroup(long group, long count, double* values) {
  HOST_REQUEST("ISketch::GetValueGroup");
  if (!values) return E_POINTER;
  if (group < 0 || group >= kSketchValueGroupCount) return E_INVALIDARG;
  const SketchData* d = Data();
  if (!d) return E_UNEXPECTED;
  std::vector<double> all = GroupValues(*d, group);
  // A negative count is raised to zero before the conversion to size_t, where it would otherwise
  // become huge. The copy then stops at the smaller of the request and what exists.
  const size_t n = std::min(all.size(), size_t(std::max(0L, count)) * size_t(kSketchValueGroupWidths[group]));
  std::copy(all.begin(), all.begin() + std::ptrdiff_t(n), values);
  return S_OK;
}

HRESULT SketchView::GetSketchFeature(IUnknown** feature) {
  HOST_REQUEST("ISketch::GetSketchFeature");
  if (!feature) return E_POINTER;
  *feature = nullptr;
  // A vanished sketch is answered with S_FALSE and a null pointer here, where the other calls
  // return E_UNEXPECTED.
  if (!Data()) return S_FALSE;
  *feature = static_cast<IFeature*>(m_feature.Get());
  m_feature->AddRef();
  return S_OK;
}

namespace {

// One end of an open segment: where it lies and the unit direction in which the segment leaves
// it.
struct SegmentEnd {
  double x = 0.0, y = 0.0;
  // Each direction points into its own segment, so two segments that continue each other smoothly
  // have opposite directions at their joint.
  double dx = 0.0, dy = 0.0;
};

// Normalises in place. Lengths up to 1e-15 and NaN fail and leave the values unchanged, which lets
// SegmentEnds drop degenerate segments.
bool Unit(double& dx, double& dy) {
  const double n = std::hypot(dx, dy);
  if (!(n > 1e-15)) return false;
  dx /= n;
  dy /= n;
  return true;
}

// The two ends of a segment; false for closed segments (full circles and ellipses, closed
// splines), texts and segments whose values are incomplete.
bool SegmentEnds(const platform::SketchSegmentData& s, SegmentEnd ends[2]) {
  const std::vector<double>& p = s.points;
  // The tolerance equals the one GetJointCounts uses to pair ends, in sketch units. A segment
  // found closed here contributes no ends at all.
  auto same = [](double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by) <= 1e-9; };
  switch (s.kind) {
    case platform::kSegmentLine: {
      if (p.size() < 4) return false;
      double dx = p[2] - p[0], dy = p[3] - p[1];
      if (!Unit(dx, dy)) return false;
      ends[0] = {p[0], p[1], dx, dy};
      ends[1] = {p[2], p[3], -dx, -dy};
      return true;
    }
    case platform::kSegmentArc: {
      if (p.size() < 6 || same(p[2], p[3], p[4], p[5])) return false;
      // Counter-clockwise: the tangent is the radius turned a quarter to the left.
      double sx = -(p[3] - p[1]), sy = p[2] - p[0];
      // The end must leave backwards along the arc, so the radius is turned to the right instead.
      // For centre (0, 0), start (1, 0) and end (0, 1), the start direction is (0, 1) and the end
      // direction (1, 0).
      double ex = p[5] - p[1], ey = -(p[4] - p[0]);
      if (!Unit(sx, sy) || !Unit(ex, ey)) return false;
      ends[0] = {p[2], p[3], sx, sy};
      ends[1] = {p[4], p[5], ex, ey};
      return true;
    }
    case platform::kSegmentEllipse: {
      if (p.size() < 10 || same(p[6], p[7], p[8], p[9])) return false;
      double ux = p[2] - p[0], uy = p[3] - p[1];
      // The half-length has to be taken before Unit overwrites ux and uy with the unit axis.
      const double a = std::hypot(ux, uy);
      const double b = std::hypot(p[4] - p[0], p[5] - p[1]);
      if (!Unit(ux, uy) || !(b > 0)) return false;
      const double vx = -uy, vy = ux;
      // Dividing the two offsets by the half-lengths gives the ellipse parameter t, whose
      // derivative is the tangent. With a = 2, b = 1 and the point (2, 0), t is 0 and the
      // direction (0, 1). The sign is negative for the end, which runs back towards the start.
      auto tangent = [&](double x, double y, double sign, SegmentEnd& e) {
        const double t = std::atan2(((x - p[0]) * vx + (y - p[1]) * vy) / b, ((x - p[0]) * ux + (y - p[1]) * uy) / a);
        double dx = sign * (-a * std::sin(t) * ux + b * std::cos(t) * vx);
        double dy = sign * (-a * std::sin(t) * uy + b * std::cos(t) * vy);
        e = {x, y, dx, dy};
        return Unit(e.dx, e.dy);
      };
      return tangent(p[6], p[7], 1.0, ends[0]) && tangent(p[8], p[9], -1.0, ends[1]);
    }
    case platform::kSegmentSpline: {
      const size_t n = p.size() / 2;
      if (n < 2 || same(p[0], p[1], p[2 * n - 2], p[2 * n - 1])) return false;
      // The direction of the first and the last span.
      double sx = p[2] - p[0], sy = p[3] - p[1];
      // For three points this is point 1 minus point 2, so the end direction looks back into the
      // spline. Chords between stored points stand for the tangents.
      double ex = p[2 * n - 4] - p[2 * n - 2], ey = p[2 * n - 3] - p[2 * n - 1];
      if (!Unit(sx, sy) || !Unit(ex, ey)) return false;
      ends[0] = {p[0], p[1], sx, sy};
      ends[1] = {p[2 * n - 2], p[2 * n - 1], ex, ey};
      return true;
    }
    case platform::kSegmentParabola: {
      if (p.size() < 8) return false;
      double ax = p[0] - p[2], ay = p[1] - p[3];  // from the vertex towards the focus
      const double f = std::hypot(ax, ay);
      if (!Unit(ax, ay)) return false;
      const double px = -ay, py = ax;
      auto tangent = [&](double x, double y, double sign, SegmentEnd& e) {
        // In the parabola's own axes the curve is s * s / (4f), so its slope is s / (2f). With f =
        // 1 and s = 2 the slope is 1, and the direction lies at 45 degrees between the across axis
        // and the focus axis.
        const double s2 = (x - p[2]) * px + (y - p[3]) * py;
        e = {x, y, sign * (px + s2 / (2 * f) * ax), sign * (py + s2 / (2 * f) * ay)};
        return Unit(e.dx, e.dy);
      };
      // The start lies on the side the tangent of growing s leaves towards the end.
      const double s0 = (p[4] - p[2]) * px + (p[5] - p[3]) * py;
      const double s1 = (p[6] - p[2]) * px + (p[7] - p[3]) * py;
      // The offsets across the axis tell which way the curve is travelled: from -2 to 3 the start
      // follows growing s, from 3 to -2 it follows falling s. The end gets the opposite sign.
      const double sign = s1 >= s0 ? 1.0 : -1.0;
      return tangent(p[4], p[5], sign, ends[0]) && tangent(p[6], p[7], -sign, ends[1]);
    }
    default:
      return false;
  }
}

}  // namespace

// Collects the ends of the chosen segments and pairs them by position. Each pair counts once, as a
// corner or as smooth, and an end without a partner is open. The outputs are written only on
// success.
HRESULT SketchView::GetJointCounts(long sort, long* corners, long* smooth, long* openEnds) {
  HOST_REQUEST("ISketch::GetJointCounts");
  if (!corners || !smooth || !openEnds) return E_POINTER;
  if (sort < 0 || sort > 2) return E_INVALIDARG;
  const SketchData* d = Data();
  if (!d) return E_UNEXPECTED;
  std::vector<SegmentEnd> ends;
  for (const auto& s : d->segments) {
    // Sort 0 takes every segment, 1 only construction geometry and 2 only the rest.
    if ((sort == 1 && !s.construction) || (sort == 2 && s.construction)) continue;
    SegmentEnd two[2];
    if (!SegmentEnds(s, two)) continue;
    ends.push_back(two[0]);
    ends.push_back(two[1]);
  }
  // Each end pairs with the first free end at the same place; two directions that leave the
  // joint opposite to each other make a smooth joint.
  std::vector<bool> used(ends.size(), false);
  long c = 0, t = 0, open = 0;
  for (size_t i = 0; i < ends.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    size_t partner = ends.size();
    // The search begins after i because earlier ends are already used, and it stops at the first
    // match. Three ends at one place therefore make one joint and one open end.
    for (size_t k = i + 1; k < ends.size() && partner == ends.size(); ++k)
      if (!used[k] && std::hypot(ends[i].x - ends[k].x, ends[i].y - ends[k].y) <= 1e-9) partner = k;
    if (partner == ends.size()) {
      ++open;
      continue;
    }
    used[partner] = true;
    const double dot = ends[i].dx * ends[partner].dx + ends[i].dy * ends[partner].dy;
    // Collinear lines that continue each other give a dot product of -1, a right angle gives 0.
    // The margin of 1e-9 allows a deviation of about 4.5e-5 radians; a segment that doubles back
    // gives +1 and counts as a corner.
    if (dot <= -1.0 + 1e-9) ++t;
    else ++c;
  }
  *corners = c;
  *smooth = t;
  *openEnds = open;
  return S_OK;
}

HRESULT SketchView::GetChainCounts(long* openChains, long* closedProfiles) {
  HOST_REQUEST("ISketch::GetChainCounts");
  if (!openChains || !closedProfiles) return E_POINTER;
  const SketchData* d = Data();
  if (!d) return E_UNEXPECTED;
  long corners = 0, smooth = 0, open = 0;
  // Sort 2 leaves construction geometry out of the chains. Segments add two ends and joints remove
  // two, so the open count is even: three sides of a rectangle have six ends and two joints, which
  // leaves two open ends and one chain.
  HRESULT hr = GetJointCounts(2, &corners, &smooth, &open);
  if (FAILED(hr)) return hr;
  // Every open chain ends twice.
  *openChains = open / 2;
  *closedProfiles = long(platform::ClosedProfileCount(*d));
  return S_OK;
}

HRESULT SketchView::GetLineRecord(double* values7) {
  HOST_REQUEST("ISketch::GetLineRecord");
  if (!values7) return E_POINTER;
  // Zeroed before the lookup, so the record is defined even when the call returns E_UNEXPECTED or
  // S_FALSE.
  std::fill(values7, values7 + 7, 0.0);
  const SketchData* d = Data();
  if (!d) return E_UNEXPECTED;
  const platform::SketchSegmentData* first = nullptr;
  long lines = 0;
  for (const auto& s : d->segments) {
    // Incomplete lines are left out of the count too, so the first line kept has both of its
    // points for the conversion below.
    if (s.construction || s.kind != platform::kSegmentLine || s.points.size() < 4) continue;
    ++lines;
    if (!first) first = &s;
  }
  // Slot 0 carries the number of lines; slots 1 to 3 and 4 to 6 hold start and end of the first
  // one in model coordinates. S_FALSE means there was none.
  values7[0] = double(lines);
  if (!first) return S_FALSE;
  auto a = platform::SketchToModel(*d, first->points[0], first->points[1]);
  auto b = platform::SketchToModel(*d, first->points[2], first->points[3]);
  std::copy(a.begin(), a.end(), values7 + 1);
  std::copy(b.begin(), b.end(), values7 + 4);
  return S_OK;
}

}  // namespace sketches

// Checks that the id exists before building anything, so an empty pointer means no sketch or no
// such segment. The view returned looks the id up again at each use.
com::ComPtr<IUnknown> HostFeature::SketchSegment(long segmentId) {
  FeatureRecord* f = Record();
  if (!f || !f->sketch) return {};
  for (const auto& s : f->sketch->segments)
    if (s.id == segmentId) {
      // Attach takes over the reference the new object starts with. The local view drops its own
      // on return, and the segment view keeps the sketch view alive from then on.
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
  // Mates are tried first, and the sketch test comes after them; a feature that is neither falls
  // back to reference geometry.
  if (AssemblyMateObject(m_doc, *f, specific)) return S_OK;
  if (!f->sketch) {
    // Reference planes, axes, points and composite curves hand out their geometry.
    com::ComPtr<IUnknown> geometry = ReferenceGeometry();
    // A live feature with nothing specific to offer is no error, hence S_FALSE.
    if (!geometry) return S_FALSE;
    *specific = geometry.Detach();
    return S_OK;
  }
  *specific = static_cast<ISketch*>(new sketches::SketchView(this));
  return S_OK;
}

}  // namespace halvory::host
