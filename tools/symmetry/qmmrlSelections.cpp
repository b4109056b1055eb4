/*
 * Collects the planar faces, reference planes, vertices and reference points selected in the host
 * and turns the latest of them into the check's reference plane. Refresh rebuilds the item list;
 * ResolveReference then takes the last item as the plane, or creates one from the last two, midway
 * between faces or between points. The outcome is a pair of owned references, the plane and its
 * feature. DeleteCreatedPlane later removes a created plane from the model and leaves a picked one
 * alone. Entities are selected with g_followSelection at 0, which marks the selection as the
 * tool's own.
 */
#include "tools/symmetry/qmmrlSelections.h"

#include <algorithm>
#include <cmath>

#include "framework/BstrArg.h"
#include "framework/CCvModelDoc.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IRefGeometry.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/ISurface.h"
#include "platform/host/IVertex.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"

qmmrlSelections::~qmmrlSelections() { Clear(); }

// The pointers are nulled after their release, so the destructor or another Clear cannot release
// them twice.
void qmmrlSelections::Clear() {
  if (m_pFeature) m_pFeature->Release();
  m_pFeature = nullptr;
  if (m_pPlane) m_pPlane->Release();
  m_pPlane = nullptr;
  for (qmmrlSelectionItem& item : m_items)
    if (item.object) item.object->Release();
  m_items.clear();
}

// This drops the resolved plane too, so ResolveReference has to run again after a refresh.
void qmmrlSelections::Refresh() {
  Clear();
  ReadHostSelection();
}

// The list takes its own reference and the caller keeps his. Items are numbered from 1 and a
// repeated object takes no number: A, B, A gives A number 1 and B number 2.
void qmmrlSelections::AddSelection(int type, IUnknown* object) {
  if (!object) return;
  for (const qmmrlSelectionItem& item : m_items)
    if (item.object == object) return;
  object->AddRef();
  m_items.push_back({type, object, 1, int(m_items.size()) + 1});
}

namespace {

// The object as the interface its selection type calls for; null when it does not answer it.
template <class T>
IUnknown* As(IUnknown* object) {
  T* typed = nullptr;
  object->QueryInterface(IID_OF(T), reinterpret_cast<void**>(&typed));
  return typed;
}

// The pointer must come from As<IFace2>, since the cast below does not ask the object again. A
// face whose surface cannot be had counts as not planar.
bool IsPlanarFace(IUnknown* face) {
  ISurface* surface = nullptr;
  static_cast<IFace2*>(face)->IGetSurface(&surface);
  if (!surface) return false;
  VARIANT_BOOL plane = VARIANT_FALSE;
  surface->IsPlane(&plane);
  surface->Release();
  return plane != 0;
}

}  // namespace

// Appends to the list without clearing it, so Refresh calls Clear first. Objects of other types,
// or without the expected interface, are passed over.
void qmmrlSelections::ReadHostSelection() {
  CCvModelDoc* doc = g_pToolApp ? g_pToolApp->GetActiveDoc() : nullptr;
  IModelDoc* host = doc ? doc->GetModelDoc() : nullptr;
  if (!host) return;
  long docType = 0;
  host->GetType(&docType);
  if (docType != 1 && docType != 2) return;
  IModelDoc2* doc2 = doc->GetModelDoc2();
  if (!doc2) return;
  ISelectionMgr* selection = nullptr;
  doc2->GetSelectionManager(&selection);
  doc2->Release();
  if (!selection) return;
  long count = 0;
  selection->GetSelectedObjectCount2(-1, &count);
  for (long i = 1; i <= count; ++i) {
    long type = 0;
    IUnknown* object = nullptr;
    selection->GetSelectedObjectType3(i, -1, &type);
    selection->GetSelectedObject6(i, -1, &object);
    if (!object) continue;
    IUnknown* typed = nullptr;
    switch (type) {
      case kMrlSelRefPlane:
      case kMrlSelRefPoint: typed = As<IFeature>(object); break;
      case kMrlSelFace:
        // Curved faces are dropped here, so the two-face mode meets planar ones only.
        typed = As<IFace2>(object);
        if (typed && !IsPlanarFace(typed)) {
          typed->Release();
          typed = nullptr;
        }
        break;
      case kMrlSelVertex: typed = As<IVertex>(object); break;
      default: break;
    }
    if (typed) {
      // AddSelection holds a reference of its own, so both local ones are released in each round,
      // also when the object was a duplicate.
      AddSelection(int(type), typed);
      typed->Release();
    }
    object->Release();
  }
  selection->Release();
}

// ---- The reference plane ----------------------------------------------------------------------

namespace {

// Reference plane constraints of the mid plane and of the fallback plane on the first face.
constexpr long kConstraintMidPlane = 128;
constexpr long kConstraintCoincident = 4;
// Two fixed points whose projections, with the middle, span the plane between two points.
constexpr double kAuxiliaryA[3] = {1, 2, 3};
constexpr double kAuxiliaryB[3] = {4, 5, 6};

// The tool's active document; null without one.
CCvModelDoc* SelActiveDoc() {
  // A wrapper without a host document counts as no document, so callers need a single null test.
  CCvModelDoc* doc = g_pToolApp ? g_pToolApp->GetActiveDoc() : nullptr;
  return doc && doc->GetModelDoc() ? doc : nullptr;
}

// The active document as the host's newer interface; the caller releases it.
IModelDoc2* SelActiveDoc2() {
  CCvModelDoc* doc = SelActiveDoc();
  return doc ? doc->GetModelDoc2() : nullptr;
}

// Selects an entity (a face) with a mark; the tool's own selection is not followed.
void SelSelectEntity(IUnknown* object, bool append, long mark) {
  if (!object) return;
  IEntity* entity = nullptr;
  object->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity));
  if (!entity) return;
  VARIANT_BOOL done = VARIANT_FALSE;
  // Set before the call, so that it is already in force if the host reports the selection while
  // selecting.
  g_followSelection = 0;
  entity->Select4(append ? VARIANT_TRUE : VARIANT_FALSE, mark, &done);
  entity->Release();
}

IMathUtility* SelMaths() {
  ICorvane* host = g_pToolApp ? g_pToolApp->GetCorvaneApp() : nullptr;
  IMathUtility* maths = nullptr;
  if (host) host->GetMathUtility(&maths);
  return maths;
}

// Whether the three points span a plane.
bool SelSpanPlane(const double a[3], const double b[3], const double c[3]) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const double scale = std::max(lu, lv);
  // The cross product grows with the square of the lengths, so it is measured against the longer
  // side squared. Sides (2,0,0) and (1,0,0) give 0 and fail; (2,0,0) and (0,1,0) give 2, far above
  // 4e-9, and pass. Coinciding points fail on the length tests.
  return lu > 1e-9 && lv > 1e-9 && ln > 1e-9 * scale * scale;
}

}  // namespace

void qmmrlSelections::ResolveReference() {
  // A reference that cannot be resolved now leaves none behind from an earlier resolution.
  if (m_pFeature) m_pFeature->Release();
  m_pFeature = nullptr;
  if (m_pPlane) m_pPlane->Release();
  m_pPlane = nullptr;
  switch (m_mode) {
    case kReferencePlane: {
      if (m_items.empty()) return;
      // The newest item decides. When it is not a feature, both references stay null.
      m_items.back().object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(&m_pFeature));
      if (!m_pFeature) return;
      IUnknown* specific = nullptr;
      m_pFeature->GetSpecificFeature2(&specific);
      if (!specific) return;
      // A reference point is a feature as well, so m_pFeature can be set while m_pPlane stays
      // null; test the plane to learn whether there is a reference.
      specific->QueryInterface(IID_OF(IRefPlane), reinterpret_cast<void**>(&m_pPlane));
      specific->Release();
      break;
    }
    case kReferenceTwoFaces: CreateMidPlaneOfFaces(); break;
    case kReferenceTwoPoints: CreatePlaneBetweenPoints(); break;
    default: break;
  }
}

void qmmrlSelections::CreateMidPlaneOfFaces() {
  IModelDoc2* doc = SelActiveDoc2();
  if (!doc) return;
  if (m_items.size() < 2) {
    doc->Release();
    return;
  }
  // The two newest items are used, and `first` is the newest of all.
  IUnknown* first = m_items[m_items.size() - 1].object;
  IUnknown* second = m_items[m_items.size() - 2].object;

  // Two faces that are not parallel have no plane halfway between them. When they cannot be
  // measured the test counts as passed.
  SelSelectEntity(first, false, 0);
  SelSelectEntity(second, true, 0);
  IModelDocExtension* extension = nullptr;
  doc->GetExtension(&extension);
  IMeasure* measure = nullptr;
  if (extension) extension->CreateMeasure(&measure);
  if (measure) {
    VARIANT_BOOL measured = VARIANT_FALSE;
    VARIANT_BOOL parallel = VARIANT_TRUE;
    // Calculate is given no entities, hence the selection of both faces beforehand. `parallel`
    // starts as true and is read only after a successful measurement, which is how an unmeasurable
    // pair passes.
    if (SUCCEEDED(measure->Calculate(0, nullptr, &measured)) && measured) measure->GetIsParallel(&parallel);
    measure->Release();
    SelActiveDoc()->ClearSelection();
    if (!parallel) {
      if (extension) extension->Release();
      doc->Release();
      return;
    }
  }
  if (extension) extension->Release();

  SelSelectEntity(first, false, 0);
  // Selected afresh with marks 0 and 1, as the measuring pass gave both faces mark 0.
  SelSelectEntity(second, true, 1);
  IFeatureManager* features = nullptr;
  doc->GetFeatureManager(&features);
  IRefPlane* plane = nullptr;
  if (features) features->InsertRefPlane(kConstraintMidPlane, 0, kConstraintMidPlane, 0, 0, 0, &plane);
  // When the host makes no mid plane, selecting without append drops the second face, and the
  // plane is laid on the newest face instead.
  if (!plane && features) {
    SelSelectEntity(first, false, 0);
    features->InsertRefPlane(kConstraintCoincident, 0, 0, 0, 0, 0, &plane);
  }
  if (features) features->Release();
  if (plane) {
    if (m_pPlane) m_pPlane->Release();
    m_pPlane = plane;
    if (m_pFeature) m_pFeature->Release();
    // InsertRefPlane hands back only the plane. The feature is looked up separately because
    // DeleteCreatedPlane needs its name.
    m_pFeature = qmmrlDoc::FindFeatureByType(doc, "REFPLANE");
  }
  SelActiveDoc()->ClearSelection();
  doc->Release();
}

void qmmrlSelections::CreatePlaneBetweenPoints() {
  IModelDoc2* doc = SelActiveDoc2();
  if (!doc) return;
  IMathUtility* maths = SelMaths();
  if (m_items.size() < 2 || !maths || !m_items[m_items.size() - 1].object || !m_items[m_items.size() - 2].object) {
    if (maths) maths->Release();
    doc->Release();
    return;
  }
  const qmmrlSelectionItem& last = m_items[m_items.size() - 1];
  const qmmrlSelectionItem& before = m_items[m_items.size() - 2];
  double p[3] = {0, 0, 0}, q[3] = {0, 0, 0};
  GetSelectionPoint(last.type, last.object, p);
  GetSelectionPoint(before.type, before.object, q);
  // With P (0,0,0) and Q (0,0,10) the middle is (0,0,5) and the normal below (0,0,1).
  const double m[3] = {(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2};

  // The unit normal from P towards Q, by the maths service.
  double n[3] = {0, 0, 0};
  bool haveNormal = false;
  IMathPoint* from = nullptr;
  IMathPoint* to = nullptr;
  maths->CreatePoint(p, &from);
  maths->CreatePoint(q, &to);
  if (from && to) {
    double a[3], b[3];
    from->GetArrayData(a);
    to->GetArrayData(b);
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    IMathVector* difference = nullptr;
    maths->CreateVector(d, &difference);
    IMathVector* unit = nullptr;
    // Two coinciding points differ by a zero vector, which has no direction. Without a unit vector
    // haveNormal stays false and no plane is created.
    if (difference && difference->Normalise(&unit) == S_OK && unit) {
      unit->GetArrayData(n);
      haveNormal = true;
    }
    if (unit) unit->Release();
    if (difference) difference->Release();
  }
  if (from) from->Release();
  if (to) to->Release();

  if (haveNormal) {
    double a[3], b[3];
    // For middle (0,0,5) and normal (0,0,1) the fixed points land on (1,2,5) and (4,5,5), which
    // span the plane together with the middle.
    ProjectOntoPlane(maths, kAuxiliaryA, m, n, a);
    ProjectOntoPlane(maths, kAuxiliaryB, m, n, b);
    // The two fixed points project onto one line through the middle when the points lie along
    // that line's direction; two directions square to the normal span the same plane then.
    if (!SelSpanPlane(a, b, m)) {
      // Crossing the normal with the axis it leans towards least keeps the product well away from
      // zero. For a normal along (1,1,1) both fixed points project onto one spot; axis 0 is taken,
      // u becomes (0, 0.577, -0.577) and v (-0.667, 0.333, 0.333).
      const int least = std::fabs(n[0]) <= std::fabs(n[1]) && std::fabs(n[0]) <= std::fabs(n[2]) ? 0
                        : std::fabs(n[1]) <= std::fabs(n[2])                                    ? 1
                                                                                                : 2;
      double e[3] = {0, 0, 0};
      e[least] = 1;
      const double u[3] = {n[1] * e[2] - n[2] * e[1], n[2] * e[0] - n[0] * e[2], n[0] * e[1] - n[1] * e[0]};
      const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
      for (int i = 0; i < 3; ++i) {
        // u and v are square to each other and to the normal, so these two points and the middle
        // cannot fall on one line.
        a[i] = m[i] + u[i];
        b[i] = m[i] + v[i];
      }
    }
    IRefPlane* plane = nullptr;
    doc->CreatePlaneFixed2(a, b, m, VARIANT_TRUE, &plane);
    if (plane) {
      if (m_pPlane) m_pPlane->Release();
      m_pPlane = plane;
      IModelDocExtension* extension = nullptr;
      doc->GetExtension(&extension);
      if (extension) {
        if (m_pFeature) m_pFeature->Release();
        m_pFeature = nullptr;
        // Asks for the newest feature in the model, so nothing may add another one between
        // creating the plane and this call.
        extension->GetLastFeatureAdded(&m_pFeature);
        extension->Release();
      }
    }
  }
  maths->Release();
  doc->Release();
}

// Writes `point` only when the position could be read; otherwise the caller's values stand, so it
// must be initialised before the call.
void qmmrlSelections::GetSelectionPoint(int type, IUnknown* object, double point[3]) {
  if (!object) return;
  if (type == kMrlSelVertex) {
    // The host hands out the entities of an assembly's components already placed in the
    // assembly, so a vertex's point is its assembly position as it stands.
    IVertex* vertex = nullptr;
    object->QueryInterface(IID_OF(IVertex), reinterpret_cast<void**>(&vertex));
    if (!vertex) return;
    double xyz[3];
    if (SUCCEEDED(vertex->IGetPoint(xyz)))
      for (int i = 0; i < 3; ++i) point[i] = xyz[i];
    vertex->Release();
  } else if (type == kMrlSelRefPoint) {
    // Goes from the feature to its specific object, to the reference point, to its position. Each
    // step tests the one before, so a failure anywhere falls through to the releases.
    IFeature* feature = nullptr;
    object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(&feature));
    IUnknown* specific = nullptr;
    if (feature) feature->GetSpecificFeature2(&specific);
    IRefPoint* reference = nullptr;
    if (specific) specific->QueryInterface(IID_OF(IRefPoint), reinterpret_cast<void**>(&reference));
    IMathPoint* position = nullptr;
    if (reference) reference->IGetRefPoint(&position);
    double xyz[3];
    if (position && SUCCEEDED(position->GetArrayData(xyz)))
      for (int i = 0; i < 3; ++i) point[i] = xyz[i];
    if (position) position->Release();
    if (reference) reference->Release();
    if (specific) specific->Release();
    if (feature) feature->Release();
  }
}

// Takes the offset's share along the normal off the point. The normal must have length 1: with
// length 2 the point would move four times too far. `out` is left unwritten when an argument is
// null or the maths service fails.
void qmmrlSelections::ProjectOntoPlane(IMathUtility* maths, const double x[3], const double planePoint[3],
                                       const double unitNormal[3], double out[3]) {
  if (!maths || !x || !planePoint || !unitNormal || !out) return;
  const double d[3] = {x[0] - planePoint[0], x[1] - planePoint[1], x[2] - planePoint[2]};
  IMathVector* offset = nullptr;
  IMathVector* normal = nullptr;
  maths->CreateVector(d, &offset);
  maths->CreateVector(unitNormal, &normal);
  double s = 0;
  // s is the signed distance from the plane: point (1,2,3) with plane point (0,0,5) and normal
  // (0,0,1) gives -2, and the point moves up to (1,2,5).
  const bool done = offset && normal && SUCCEEDED(offset->Dot(normal, &s));
  if (offset) offset->Release();
  if (normal) normal->Release();
  if (!done) return;
  for (int i = 0; i < 3; ++i) out[i] = x[i] - s * unitNormal[i];
}

// Goes by the current mode, so it has to run before the mode is changed. In the plane mode the
// feature is the user's own and must stay in the model.
void qmmrlSelections::DeleteCreatedPlane() {
  if (m_mode != kReferenceTwoFaces && m_mode != kReferenceTwoPoints) return;
  IModelDoc2* doc = SelActiveDoc2();
  if (!doc) return;
  // DeleteSelection2 works on whatever is selected, so anything the user had selected has to be
  // cleared first.
  SelActiveDoc()->ClearSelection();
  if (m_pFeature) {
    BSTR name = nullptr;
    m_pFeature->GetName(&name);
    const BstrArg planeName(TakeBstr(name));
    VARIANT_BOOL selected = VARIANT_FALSE;
    g_followSelection = 0;
    doc->SelectByID2(planeName, BstrArg("PLANE"), 0, 0, 0, VARIANT_FALSE, 0, &selected);
    VARIANT_BOOL deleted = VARIANT_FALSE;
    g_followSelection = 0;
    doc->DeleteSelection2(VARIANT_FALSE, &deleted);
    // Following is switched on again only after the deletion, so neither the selection by name nor
    // the deletion is followed.
    g_followSelection = 1;
    m_pFeature->Release();
    // With the feature gone, a second call deletes nothing.
    m_pFeature = nullptr;
  }
  doc->Release();
}
