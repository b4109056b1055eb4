/*
 * Asks the host for a part's bodies, features and faces and turns the answers into counts, lists,
 * volume maps and triangle records. Body queries fetch the part interface for each request and
 * read the bodies from an array variant or from an enumerator. The volume maps are filled with
 * bodies first and features second, because a feature's volume is looked up among those of the
 * bodies. For triangles, a tessellation is run on the body, its faces are walked in order, and the
 * facets of a face become records carrying that face's display values. The event sink, the maps,
 * the collected faces and the stored name stay with the wrapper until they are freed or it is
 * destroyed.
 */
#include "framework/CCvPartDoc.h"

#include <cstring>
#include <vector>

#include "framework/CCvApp.h"
#include "framework/HostArrayFill.h"
#include "framework/cvxEvents.h"
#include "platform/com/Variant.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/ITessellation.h"

namespace {

// Body kinds of the part's body requests.
constexpr long kSolidKind = 0;
constexpr long kSheetKind = 1;
// What a body's GetType answers for a solid; kSolidKind is an argument of body requests, and the
// two merely share the value 0.
constexpr long kSolidBodyType = 0;
constexpr long kPartType = 1;

// Display value 7 of 0.0 means the object has no display values of its own.
constexpr int kDisplaySetIndex = 7;

// Gives back one reference per entry, so it fits only lists that own their references. The copies
// handed out by GetBodyFaces and GetCompanionFaces own none and must not be passed here.
template <class T>
void ReleaseAll(QMFpArray<T*>& list) {
  for (T* item : list)
    if (item) item->Release();
  list.RemoveAll();
}

// Calls f with each body of a body-array variant (the body interface of each entry, one
// reference that f's caller releases afterwards), then clears the variant.
template <class F>
void ForEachArrayBody(VARIANT& bodies, F f) {
  if (bodies.vt == VT_EMPTY || bodies.vt == VT_NULL) return;
  if ((bodies.vt & VT_ARRAY) && bodies.parray && SafeArrayGetDim(bodies.parray) == 1) {
    // These starting bounds describe an empty range, so the loop does not run when neither bound
    // can be read.
    LONG low = 0, high = -1;
    SafeArrayGetLBound(bodies.parray, 1, &low);
    SafeArrayGetUBound(bodies.parray, 1, &high);
    for (LONG i = low; i <= high; ++i) {
      IUnknown* entry = nullptr;
      LONG index = i;
      if (FAILED(SafeArrayGetElement(bodies.parray, &index, &entry)) || !entry) continue;
      IBody2* body = nullptr;
      entry->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(&body));
      // SafeArrayGetElement adds a reference for the entry it hands out, which is given back here;
      // the body interface has its own.
      entry->Release();
      // f is also called with null, for an entry that does not answer IBody2, so it has to test
      // the pointer before using it.
      f(body);
      if (body) body->Release();
    }
  }
  VariantClear(&bodies);
}

// Reads an object's nine display values into values after zeroing them; true when value 7
// says the object has values of its own.
template <class Read>
bool ReadDisplayValues(double values[9], Read read) {
  std::memset(values, 0, 9 * sizeof(double));
  read(values);
  return values[kDisplaySetIndex] != 0.0;
}

}  // namespace

CCvPartDoc::CCvPartDoc(IModelDoc* doc) : CCvModelDoc(doc) {}

// The sink goes first, so that no part event arrives while the rest is being released.
CCvPartDoc::~CCvPartDoc() {
  DeleteEventSink();
  FreeVolumeMaps();
  FreeStoredItemName();
  // Faces a caller collected and never cleared would keep their bodies alive in the host.
  ClearBodyFaces();
}

// The previous sink is deleted before a new one is made, so a second call still leaves one sink
// connected to the document.
void CCvPartDoc::SetApp(CCvApp* app) {
  DeleteEventSink();
  m_pPartEvents = new cvxPartEvents(this);
  m_pPartEvents->Connect(m_pModelDoc);
  m_pApp = app;
}

void CCvPartDoc::DeleteEventSink() {
  delete m_pPartEvents;
  // Both SetApp and the destructor come through here; with the pointer null, a repeated delete
  // does nothing.
  m_pPartEvents = nullptr;
}

int CCvPartDoc::OnPartEvent1() { return 1; }
int CCvPartDoc::OnPartEvent3() { return 1; }
int CCvPartDoc::OnPartEvent5() { return 1; }
int CCvPartDoc::OnPartEvent27() { return 1; }
int CCvPartDoc::OnPartEvent29() { return 1; }

IPartDoc* CCvPartDoc::GetPartDoc() {
  if (!m_pModelDoc) return nullptr;
  IPartDoc* part = nullptr;
  m_pModelDoc->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(&part));
  return part;
}

bool CCvPartDoc::IsEmpty() {
  if (!m_pModelDoc) return true;
  long type = 0;
  m_pModelDoc->GetType(&type);
  // If the request leaves type at 0, the document is treated as no part and so as empty.
  if (type != kPartType) return true;
  IPartDoc* part = GetPartDoc();
  if (!part) return true;
  bool empty = true;
  for (long kind : {kSolidKind, kSheetKind}) {
    VARIANT bodies;
    VariantInit(&bodies);
    part->GetBodies(kind, &bodies);
    // Only the variant's type counts here, not the number of entries: one answer other than
    // VT_EMPTY, for either kind, makes the part not empty.
    if (bodies.vt != VT_EMPTY) empty = false;
    VariantClear(&bodies);
  }
  part->Release();
  return empty;
}

IFeature* CCvPartDoc::FindFeature(CString name) {
  IPartDoc* part = GetPartDoc();
  if (!part) return nullptr;
  IFeature* feature = nullptr;
  BSTR text = SysAllocStringFrom(name.view());
  part->FeatureByName(text, &feature);
  // The string is needed only for the lookup; the feature's reference passes to the caller.
  SysFreeString(text);
  part->Release();
  return feature;
}

// ---- Bodies ----------------------------------------------------------------------------------

int CCvPartDoc::GetSolidBodyCount() {
  IPartDoc* part = GetPartDoc();
  if (!part) return 0;
  VARIANT bodies;
  VariantInit(&bodies);
  part->GetBodies(kSolidKind, &bodies);
  part->Release();
  int count = 0;
  // Counts array entries, including one that yields no body interface.
  ForEachArrayBody(bodies, [&](IBody2*) { ++count; });
  return count;
}

int CCvPartDoc::GetBodyFaceCount(int kind) {
  IPartDoc* part = GetPartDoc();
  if (!part) return 0;
  VARIANT bodies;
  VariantInit(&bodies);
  part->GetBodies(kind, &bodies);
  part->Release();
  int faces = 0;
  ForEachArrayBody(bodies, [&](IBody2* body) {
    // The count starts at 0, so an entry without a body adds nothing to the sum. Bodies with 6 and
    // 4 faces give 10.
    long count = 0;
    if (body) body->GetFaceCount(&count);
    faces += int(count);
  });
  return faces;
}

// The callable picks the host request that makes the enumerator. Bodies are appended behind what
// the list already holds, and a missing part or enumerator leaves the list as it was.
template <class Enumerate>
void CCvPartDoc::AppendEnumerated(QMFpArray<IBody2*>& list, Enumerate enumerate) {
  IPartDoc* part = GetPartDoc();
  if (!part) return;
  IEnumBodies2* bodies = nullptr;
  enumerate(part, &bodies);
  part->Release();
  if (!bodies) return;
  for (;;) {
    IBody2* body = nullptr;
    long fetched = 0;
    HRESULT hr = bodies->Next(1, &body, &fetched);
    // A failure, an empty fetch or a null body ends the walk. A body delivered along with a
    // failing answer is still released, since it never reaches the list.
    if (FAILED(hr) || fetched < 1 || !body) {
      if (body) body->Release();
      break;
    }
    // The list takes over the reference from Next; if Add refuses the body, nobody else would
    // release it.
    if (list.Add(body) < 0) body->Release();
  }
  bodies->Release();
}

int CCvPartDoc::GetSheetBodyCount() {
  QMFpArray<IBody2*> list;
  AppendEnumerated(list, [](IPartDoc* p, IEnumBodies2** e) { p->EnumBodies(kSheetKind, e); });
  // The size has to be read before ReleaseAll empties the list.
  int count = list.GetSize();
  ReleaseAll(list);
  return count;
}

bool CCvPartDoc::GetBodies(QMFpArray<IBody2*>& list) {
  AppendEnumerated(list, [](IPartDoc* p, IEnumBodies2** e) { p->EnumBodies2(kSolidKind, e); });
  // The whole list is judged, so bodies that were in it before the call also make the answer true.
  return list.GetSize() > 0;
}

bool CCvPartDoc::GetSolidAndSheetBodies(QMFpArray<IBody2*>& list) {
  AppendEnumerated(list, [](IPartDoc* p, IEnumBodies2** e) { p->EnumBodies(kSolidKind, e); });
  AppendEnumerated(list, [](IPartDoc* p, IEnumBodies2** e) { p->EnumBodies(kSheetKind, e); });
  return list.GetSize() > 0;
}

bool CCvPartDoc::CollectBodies(QMFpArray<IBody2*>& list, int kind, short flag) {
  AppendEnumerated(list, [&](IPartDoc* p, IEnumBodies2** e) { p->EnumBodies3(kind, flag, e); });
  // One body gives false even though it was appended, so a caller content with one, such as
  // BuildVolumeMaps, looks at the list size instead.
  return list.GetSize() > 1;
}

IFeature* CCvPartDoc::GetFirstFeature() {
  if (!m_pModelDoc) return nullptr;
  IFeature* feature = nullptr;
  m_pModelDoc->FirstFeature(&feature);
  return feature;
}

// ---- Volumes ---------------------------------------------------------------------------------

double CCvPartDoc::GetBodyVolume(IBody2* body) {
  if (!body) return 0.0;
  long type = 5;  // a failed request counts as not solid
  body->GetType(&type);
  if (type != kSolidBodyType) return 0.0;
  // The zeros make the volume 0.0 when the request writes nothing.
  double values[12] = {};
  body->IGetMassProperties(1.0, values);
  return values[3];
}

// With a single body, every feature visited is entered with that body's volume, even one without
// faces. With several bodies, only features that have faces are entered, each with the result of
// GetFeatureVolume. Maps that exist are not refreshed, so after a change to the model
// FreeVolumeMaps must run before new volumes can be built.
int CCvPartDoc::BuildVolumeMaps() {
  if (m_pFeatureVolumes) return 1;
  m_pFeatureVolumes = new FeatureVolumeMap();

  QMFpArray<IBody2*> bodies;
  CollectBodies(bodies, -1, 0);
  if (bodies.GetSize() == 0) return 0;

  m_pBodyVolumes = new BodyVolumeMap();
  for (IBody2* body : bodies) {
    auto [it, added] = m_pBodyVolumes->emplace(body, 0.0);
    // The map keeps one reference per key; a body listed twice keeps the first one.
    if (added) body->AddRef();
    // This entry must be in place before the feature walk, where GetFeatureVolume searches the map
    // by body pointer.
    it->second = GetBodyVolume(body);
  }
  const bool single = bodies.GetSize() == 1;
  const double singleVolume = single ? GetBodyVolume(bodies[0]) : 0.0;

  int visited = 0;
  IFeature* feature = GetFirstFeature();
  while (feature) {
    ++visited;
    bool enter = single;
    if (!single) {
      long faces = 0;
      feature->GetFaceCount(&faces);
      enter = faces > 0;
    }
    // An entered feature's key keeps the walk's reference; should the host hand out the same
    // feature twice, the second reference goes back at once.
    bool kept = false;
    if (enter) {
      double volume = single ? singleVolume : GetFeatureVolume(feature);
      auto [it, added] = m_pFeatureVolumes->emplace(feature, volume);
      it->second = volume;
      kept = added;
    }
    IFeature* next = nullptr;
    HRESULT hr = feature->GetNextFeature(&next);
    // The release has to wait until the next feature has been asked for, since that request goes
    // through this one.
    if (!kept) feature->Release();
    // A failing step ends the walk, but the features entered so far stay in the map.
    if (FAILED(hr)) {
      if (next) next->Release();
      break;
    }
    feature = next;
  }

  // Gives back the list's references only; the map keys live on through the ones added above.
  ReleaseAll(bodies);
  return visited > 0 ? 1 : 0;
}

// Gathers the distinct bodies behind the feature's faces, then takes the smallest of their stored
// volumes. It needs the body map: without it, or for a body the map lacks, the volume counts as
// 0.0.
double CCvPartDoc::GetFeatureVolume(IFeature* feature) {
  if (!feature) return 0.0;
  long count = 0;
  feature->GetFaceCount(&count);
  if (count < 1) return 0.0;

  std::vector<IFace2*> faces(size_t(count), nullptr);
  feature->GetFaces(count, faces.data());
  QMFpArray<IBody2*> distinct;
  for (IFace2* face : faces) {
    if (!face) continue;
    IBody2* body = nullptr;
    face->IGetBody(&body);
    if (body) {
      bool known = false;
      for (IBody2* b : distinct) known = known || b == body;
      // Each IGetBody call brings its own reference. Only the one for a body's first appearance is
      // kept, so a body met through four faces gives three back here.
      if (known || distinct.Add(body) < 0) body->Release();
    }
    face->Release();
  }

  double result = 0.0;
  auto volumeOf = [&](IBody2* body) {
    if (!m_pBodyVolumes) return 0.0;
    auto it = m_pBodyVolumes->find(body);
    return it == m_pBodyVolumes->end() ? 0.0 : it->second;
  };
  for (int i = 0; i < distinct.GetSize(); ++i) {
    double v = volumeOf(distinct[i]);
    // The first body sets the result whatever its volume, as the starting 0.0 would otherwise
    // remain the smallest. Volumes 8.0, 3.0 and 5.0 lead to 8.0, 3.0 and 3.0.
    if (i == 0 || v < result) result = v;
  }
  ReleaseAll(distinct);
  return result;
}

// Deleting a map drops only its pointers, so the key references are released first. The null
// members let BuildVolumeMaps start afresh and make a second call do nothing.
void CCvPartDoc::FreeVolumeMaps() {
  if (m_pFeatureVolumes) {
    for (auto& [feature, volume] : *m_pFeatureVolumes) feature->Release();
    delete m_pFeatureVolumes;
    m_pFeatureVolumes = nullptr;
  }
  if (m_pBodyVolumes) {
    for (auto& [body, volume] : *m_pBodyVolumes) body->Release();
    delete m_pBodyVolumes;
    m_pBodyVolumes = nullptr;
  }
}

// ---- Geometry for the wall-thickness tool ------------------------------------------------

namespace {

// The body's faces in face-list order (first face, then each face's next), one reference
// each.
QMFpArray<IFace2*> FacesInOrder(IBody2* body) {
  QMFpArray<IFace2*> faces;
  if (!body) return faces;
  IFace2* face = nullptr;
  body->IGetFirstFace(&face);
  while (face) {
    // The list takes over the face's reference. A refused face is released and ends the walk, so
    // the list then holds just the faces before it.
    if (faces.Add(face) < 0) {
      face->Release();
      break;
    }
    IFace2* next = nullptr;
    face->IGetNextFace(&next);
    face = next;
  }
  return faces;
}

}  // namespace

void CCvPartDoc::NumberBodyFaces(IBody2* body) {
  QMFpArray<IFace2*> faces = FacesInOrder(body);
  // Numbers start at 1 because TessellateBody takes an id of 0 as not numbered.
  for (int i = 0; i < faces.GetSize(); ++i) faces[i]->SetFaceId(i + 1);
  ReleaseAll(faces);
}

void CCvPartDoc::GetBodyBoxSize(IBody2* body, double size[3]) {
  if (!body || !size) return;
  double box[6] = {};
  // The first three values are the low corner and the last three the high one: 1, 2, 0, 4, 6, 5
  // gives the sizes 3, 4, 5. A box left at zero gives zero sizes, while a null body leaves size
  // untouched.
  body->IGetBodyBox(box);
  size[0] = box[3] - box[0];
  size[1] = box[4] - box[1];
  size[2] = box[5] - box[2];
}

// The tessellation is made only to read its tolerance and is released without being run. The body
// pointer is not changed, although it is passed by reference.
double CCvPartDoc::GetTessellationValue(IBody2*& body) {
  if (!body) return -1.0;
  ITessellation* tessellation = nullptr;
  body->IGetTessellation(0, nullptr, &tessellation);
  if (!tessellation) return -1.0;
  double value = -1.0;
  tessellation->get_Tolerance(&value);
  tessellation->Release();
  return value;
}

ITessellation* CCvPartDoc::CreateTessellation(IBody2* body, double tolerance, double /*tolerance2*/) {
  if (!body) return nullptr;
  ITessellation* tessellation = nullptr;
  body->IGetTessellation(0, nullptr, &tessellation);
  if (!tessellation) return nullptr;
  // The tolerance and the options are all put before Tessellate, which does the work with them.
  tessellation->put_Tolerance(tolerance);
  tessellation->put_NeedFaceFacetMap(VARIANT_TRUE);
  tessellation->put_NeedVertexNormal(VARIANT_TRUE);
  tessellation->put_NeedVertexParams(VARIANT_TRUE);
  tessellation->put_NeedEdgeFinMap(VARIANT_TRUE);
  tessellation->put_ImprovedQuality(VARIANT_TRUE);
  tessellation->put_MatchType(1);
  VARIANT_BOOL done = VARIANT_FALSE;
  HRESULT hr = tessellation->Tessellate(&done);
  // A call that succeeds but reports not done is a failure too; the object is released here
  // because the caller gets only null.
  if (FAILED(hr) || !done) {
    tessellation->Release();
    return nullptr;
  }
  return tessellation;
}

CTessBodyList* CCvPartDoc::TessellateBody(IBody2* body, double tolerance, double tolerance2) {
  ITessellation* tessellation = CreateTessellation(body, tolerance, tolerance2);
  if (!tessellation) return nullptr;
  auto* result = new CTessBodyList();
  QMFpArray<IFace2*> faces = FacesInOrder(body);
  double values[9] = {};
  for (IFace2* face : faces) {
    auto* faceList = new CTessFaceList();
    GetFaceDisplayValues(face, values);
    long id = 0;
    face->GetFaceId(&id);
    // The id comes from an earlier NumberBodyFaces call; without a positive one the face list
    // keeps the id it was created with.
    if (id > 0) faceList->SetId(int(id));
    long count = 0;
    tessellation->GetFaceFacetCount(face, &count);
    if (count > 0) {
      // Slots the host leaves at -1 are skipped in the loop below.
      std::vector<long> facets(size_t(count), -1);
      tessellation->IGetFaceFacets(face, count, facets.data());
      for (long facet : facets) {
        if (facet < 0) continue;
        CTessTriangle* triangle = MakeFacetTriangle(tessellation, int(facet));
        if (!triangle) continue;
        // Each triangle gets its own copy of the nine values, so the buffer can be reused for the
        // next face.
        std::memcpy(triangle->GetValues(), values, sizeof(values));
        faceList->Add(triangle);
      }
    }
    // A face without facets still adds its empty list, which keeps the position in the result
    // equal to the position in face order.
    result->Add(faceList);
    std::memset(values, 0, sizeof(values));
  }
  ReleaseAll(faces);
  tessellation->Release();
  return result;
}

// Collects the corners from the ends of the facet's fins, taking each vertex id once. Fins 4-7,
// 7-9 and 9-4 give 4 and 7 from the first and 9 from the second; the third is not read, and the
// triangle is built as 4, 9, 7. A facet with more corners is represented by the first three found.
CTessTriangle* CCvPartDoc::MakeFacetTriangle(ITessellation* tessellation, int facet) {
  if (!tessellation) return nullptr;
  long finCount = 0;
  tessellation->GetFacetFinCount(facet, &finCount);
  if (finCount <= 0) return nullptr;
  std::vector<long> fins(size_t(finCount), -1);
  tessellation->IGetFacetFins(facet, finCount, fins.data());

  CTessVertex* corners[3] = {};
  int collected = 0;
  for (long fin : fins) {
    long ends[2] = {-1, -1};
    tessellation->IGetFinVertices(fin, ends);
    for (long vertexId : ends) {
      double point[3] = {};
      tessellation->IGetVertexPoint(vertexId, point);
      auto* vertex = new CTessVertex(point[0], point[1], point[2]);
      vertex->SetId(int(vertexId));
      bool known = false;
      for (int i = 0; i < collected; ++i) known = known || corners[i]->GetId() == vertex->GetId();
      if (known)
        delete vertex;
      else
        corners[collected++] = vertex;
      // This break leaves the two ends and the one below leaves the fins. Both are needed, as
      // corners has room for three and a fourth would be written past its end.
      if (collected == 3) break;
    }
    if (collected == 3) break;
  }
  // A facet without three distinct corners has no triangle to give.
  if (collected < 3) {
    for (int i = 0; i < collected; ++i) delete corners[i];
    return nullptr;
  }
  // The second and third corners swap places, which fixes the normal's direction.
  auto* triangle = new CTessTriangle(corners[0], corners[2], corners[1]);
  triangle->SetId(facet);
  return triangle;
}

void CCvPartDoc::GetFaceDisplayValues(IFace2* face, double values[9]) {
  if (!face || !values) return;
  if (ReadDisplayValues(values, [&](double* v) { face->IGetDisplayValues(v); })) return;

  IBody2* body = nullptr;
  face->IGetBody(&body);
  if (!body) return;
  bool set = ReadDisplayValues(values, [&](double* v) { body->IGetDisplayValues(v); });
  body->Release();
  if (set) return;

  IFeature* feature = nullptr;
  face->IGetFeature(&feature);
  if (!feature) return;
  set = ReadDisplayValues(values, [&](double* v) { feature->GetMaterialPropertyValues(v); });
  feature->Release();
  if (set) return;

  // The last fallback is the host's active part, which need not be this document.
  ICorvane* host = m_pApp ? m_pApp->GetCorvaneApp() : nullptr;
  if (!host) return;
  IModelDoc* active = nullptr;
  host->GetActiveDoc(&active);
  if (!active) return;
  IPartDoc* part = nullptr;
  active->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(&part));
  active->Release();
  if (!part) return;
  // The result is not tested, because no further source follows.
  ReadDisplayValues(values, [&](double* v) { part->GetMaterialPropertyValues(v); });
  part->Release();
}

// ---- Face lists --------------------------------------------------------------------------

bool CCvPartDoc::CollectBodyFaces() {
  IPartDoc* part = GetPartDoc();
  if (!part) return false;
  VARIANT bodies;
  VariantInit(&bodies);
  part->GetBodies2(kSolidKind, VARIANT_FALSE, &bodies);
  part->Release();
  // This has to be read before the walk, which clears the variant and would make it look empty.
  const bool any = bodies.vt != VT_EMPTY;
  ForEachArrayBody(bodies, [&](IBody2* body) {
    if (!body) return;
    CollectEnumerated(body, m_bodyFaces);
    IBody2* companion = nullptr;
    // Faces of the companion go to a list of their own; a body without one adds nothing there.
    body->IGetCompanionBody(&companion);
    if (companion) {
      CollectEnumerated(companion, m_companionFaces);
      companion->Release();
    }
  });
  return any;
}

void CCvPartDoc::ClearBodyFaces() {
  // Releasing also empties the lists, so the destructor may call this again after a caller did.
  ReleaseAll(m_bodyFaces);
  ReleaseAll(m_companionFaces);
}

// ---- Stored item name ----------------------------------------------------------------------

void CCvPartDoc::StoreFirstClearItemName() {
  IModelDoc2* doc = GetModelDoc2();
  if (!doc) return;
  long count = 0;
  doc->GetTreeItemCount(&count);
  for (long i = 0; i < count; ++i) {
    IFeature* item = nullptr;
    doc->IGetTreeItem(i, &item);
    if (!item) continue;
    // An item whose state cannot be read counts as not frozen.
    VARIANT_BOOL frozen = VARIANT_FALSE;
    item->IsFrozen(&frozen);
    if (!frozen) {
      BSTR name = nullptr;
      item->GetName(&name);
      item->Release();
      if (name) {
        // The earlier name is freed only once a new one is at hand, so a search that finds nothing
        // leaves it stored. The new string is taken over without a copy and freed by
        // FreeStoredItemName.
        FreeStoredItemName();
        m_bstrStoredItemName = name;
      }
      // The search ends at the first item that is not frozen, even if it gave no name.
      break;
    }
    item->Release();
  }
  doc->Release();
}

void CCvPartDoc::FreeStoredItemName() {
  if (m_bstrStoredItemName) SysFreeString(m_bstrStoredItemName);
  // Clearing the pointer keeps the destructor from freeing the same string twice.
  m_bstrStoredItemName = nullptr;
}

void CCvPartDoc::ApplyStoredItemName() {
  if (!m_pFeatureManager) return;
  VARIANT_BOOL done = VARIANT_FALSE;
  // The stored name is only lent to the call and stays in the wrapper, so it can be applied again.
  m_pFeatureManager->EditFreeze(4, m_bstrStoredItemName, &done);
}
