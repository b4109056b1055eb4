// The annotations of parts and assemblies themselves (notes and the like on the model), as
// IModelDoc2::GetFirstAnnotation and IAnnotation::GetNext walk them: in the model's order.
// Drawings keep theirs on sheets and views (HostDrawing.cpp).
#include <algorithm>

#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IVertex.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {

// Serves annotations as objects made on first request and kept in a slot, by list index for the
// model's own and by feature id for those carried by features, so repeated requests get the same
// object while the slot stands. The objects hold no record: each method looks it up again through
// Record and answers E_UNEXPECTED once it is gone. KeepShownNote feeds the model's list from
// callouts, adding a record or updating the one it made before. The pointers returned here are
// borrowed; GetNext and its like pass them through HandOut.
HostModelAnnotation* HostDocument::ModelAnnotationObject(size_t index) {
  if (m_closed || m_model.type == kDocDrawing || index >= m_model.annotations.size()) return nullptr;
  auto& slot = m_modelAnnotations[index];
  if (!slot) slot = ComPtr<HostModelAnnotation>::Attach(new HostModelAnnotation(this, index));
  return slot.Get();
}

namespace {

// Where a note stands at an entity: a vertex's point, the middle of an edge's parameter range,
// the point of a face nearest the centre of its box; the origin for anything else.
std::array<double, 3> NotePoint(IUnknown* entity) {
  // Stays the answer when a query on an edge or face fails, so a note is still kept, at the
  // origin.
  std::array<double, 3> at{0, 0, 0};
  if (!entity) return at;
  if (ComPtr<IVertex> vertex = ComPtr<IUnknown>(entity).As<IVertex>()) {
    vertex->IGetPoint(at.data());
  } else if (ComPtr<IEdge> edge = ComPtr<IUnknown>(entity).As<IEdge>()) {
    double params[12] = {};
    double point[7] = {};
    // Entries 6 and 7 bound the parameter range: with 2 and 6 the edge is evaluated at 4.
    if (SUCCEEDED(edge->IGetCurveParams(params)) &&
        SUCCEEDED(edge->IEvaluate(0.5 * (params[6] + params[7]), point)))
      at = {point[0], point[1], point[2]};
  } else if (ComPtr<IFace2> face = ComPtr<IUnknown>(entity).As<IFace2>()) {
    double box[6] = {};
    double point[5] = {};
    // The box centre need not lie on the face, hence the closest point: corners (0,0,0) and
    // (4,2,0) give (2,1,0) as the place to start from.
    if (SUCCEEDED(face->IGetBox(box)) &&
        SUCCEEDED(face->IGetClosestPointOn(0.5 * (box[0] + box[3]), 0.5 * (box[1] + box[4]),
                                          0.5 * (box[2] + box[5]), point)))
      at = {point[0], point[1], point[2]};
  }
  return at;
}

}  // namespace

// Records a shown callout as a note of the model. Calling it again for the same callout updates
// text and position instead of adding a second note; drawings and closed documents are left alone.
void HostDocument::KeepShownNote(ICallout* note, IUnknown* entity) {
  if (!note || m_closed || m_model.type == kDocDrawing) return;
  BSTR label = nullptr;
  note->GetLabel(&label);
  std::string text = Str(label);
  SysFreeString(label);
  auto& notes = m_model.annotations;
  // Callouts are matched by pointer. The list holds a reference to each, so an address can't pass
  // to another callout while its entry remains.
  auto kept = std::find_if(m_shownNotes.begin(), m_shownNotes.end(),
                           [note](const auto& shown) { return shown.first.Get() == note; });
  AnnotationRecord* record = nullptr;
  if (kept != m_shownNotes.end()) {
    // Found by name: the list may have been read again from the file meanwhile.
    auto it = std::find_if(notes.begin(), notes.end(), [&](const AnnotationRecord& a) { return a.name == kept->second; });
    if (it != notes.end()) record = &*it;
  }
  // Reached for a callout not seen before, and for one whose record has left the list.
  if (!record) {
    AnnotationRecord a;
    a.kind = AnnotationRecord::kAnnotationNoteKind;
    // Takes the lowest free number, checked against annotations of every kind: with Note1 and
    // Note3 present the new one is Note2.
    for (size_t n = 1;; ++n) {
      a.name = "Note" + std::to_string(n);
      if (std::none_of(notes.begin(), notes.end(), [&](const AnnotationRecord& b) { return b.name == a.name; })) break;
    }
    notes.push_back(a);
    // Taken after the push, since growing the list may move its records.
    record = &notes.back();
    // A known callout keeps its single entry and just learns the new name; a second entry would
    // never be found by the search above.
    if (kept != m_shownNotes.end())
      kept->second = a.name;
    else
      m_shownNotes.emplace_back(ComPtr<ICallout>(note), a.name);
  }
  record->text = text;
  record->position = NotePoint(entity);
  OnChanged(0, false);
}

// Looks the record up by index on each call, as a stored pointer could dangle when the list grows.
// Null means the document is closed or the list is now too short.
AnnotationRecord* HostModelAnnotation::Record() const {
  if (!m_doc || m_doc->Closed()) return nullptr;
  auto& list = m_doc->Model().annotations;
  return m_index < list.size() ? &list[m_index] : nullptr;
}

// Declares the record under the given name and leaves the calling method with E_UNEXPECTED when
// there is none. Both annotation classes use it, each with its own Record, so it must stand as a
// statement in a method returning HRESULT.
#define MODEL_ANNOTATION(rec)        \
  AnnotationRecord* rec = Record();  \
  if (!rec) return E_UNEXPECTED

HRESULT HostModelAnnotation::GetNext(IAnnotation** next) {
  HOST_REQUEST("IAnnotation::GetNext");
  if (!next) return E_POINTER;
  MODEL_ANNOTATION(a);
  (void)a;
  // After the last annotation the lookup gives null, and HandOut settles the answer for that.
  return HandOut<IAnnotation>(m_doc->ModelAnnotationObject(m_index + 1), next);
}

HRESULT HostModelAnnotation::GetOwnerView(IView** view) {
  HOST_REQUEST("IAnnotation::GetOwnerView");
  if (!view) return E_POINTER;
  MODEL_ANNOTATION(a);
  (void)a;
  return S_FALSE;  // a model's annotation belongs to no drawing view
}

HRESULT HostModelAnnotation::GetNextInOwner(IAnnotation** next) {
  HOST_REQUEST("IAnnotation::GetNextInOwner");
  if (!next) return E_POINTER;
  MODEL_ANNOTATION(a);
  (void)a;
  // The model is the one owner of these annotations, so the next in the owner is the next in the
  // model, as in GetNext.
  return HandOut<IAnnotation>(m_doc->ModelAnnotationObject(m_index + 1), next);
}

HRESULT HostModelAnnotation::GetOwnerType(long* type) {
  HOST_REQUEST("IAnnotation::GetOwnerType");
  if (!type) return E_POINTER;
  MODEL_ANNOTATION(a);
  (void)a;
  HOST_ANSWER(type);
  *type = kAnnotationOwnerModel;
  return S_OK;
}

HRESULT HostModelAnnotation::GetOwner(IUnknown** owner) {
  HOST_REQUEST("IAnnotation::GetOwner");
  if (!owner) return E_POINTER;
  MODEL_ANNOTATION(a);
  (void)a;
  return S_FALSE;
}

// ---- Annotations carried by features ---------------------------------------------------------

namespace {

// A feature's IAnnotationItem: made anew for each query, like the feature's IEntity.
class HostAnnotationItem final : public com::ComObject<IAnnotationItem> {
 public:
  // Holds the feature, so the item stays usable after the caller releases the feature itself.
  explicit HostAnnotationItem(HostFeature* feature) : m_feature(feature) {}
  HRESULT GetAnnotation(IAnnotation** annotation) override {
    HOST_REQUEST("IAnnotationItem::GetAnnotation");
    if (!annotation) return E_POINTER;
    HostDocument* doc = m_feature->Document();
    if (!doc || doc->Closed()) return E_UNEXPECTED;
    // Goes through the document's slot, so separate items of one feature lead to the same
    // annotation object.
    return HandOut<IAnnotation>(doc->FeatureAnnotationObject(m_feature->Id()), annotation);
  }

 private:
  ComPtr<HostFeature> m_feature;
};

}  // namespace

// Answers only while the feature carries an annotation; otherwise ppv is null with E_NOINTERFACE.
// Both arguments must be non-null, as neither is tested.
HRESULT QueryAnnotationItem(HostFeature* feature, void** ppv) {
  *ppv = nullptr;
  FeatureRecord* f = feature->Record();
  if (!f || !f->annotation) return E_NOINTERFACE;
  *ppv = static_cast<IAnnotationItem*>(new HostAnnotationItem(feature));
  return S_OK;
}

// The annotation is tested before the slot is touched, so features without one get no slot, and an
// object made earlier is no longer handed out once the annotation is gone.
HostFeatureAnnotation* HostDocument::FeatureAnnotationObject(long featureId) {
  if (m_closed) return nullptr;
  FeatureRecord* f = FindFeature(featureId);
  if (!f || !f->annotation) return nullptr;
  auto& slot = m_featureAnnotations[featureId];
  if (!slot) slot = ComPtr<HostFeatureAnnotation>::Attach(new HostFeatureAnnotation(this, featureId));
  return slot.Get();
}

// Finds the feature by id each time, so the answer follows the feature wherever it stands in the
// tree.
AnnotationRecord* HostFeatureAnnotation::Record() const {
  if (!m_doc || m_doc->Closed()) return nullptr;
  FeatureRecord* f = m_doc->FindFeature(m_featureId);
  return f && f->annotation ? &*f->annotation : nullptr;
}

// A feature carries at most one annotation, so the walk ends here with S_FALSE and next is not
// written.
HRESULT HostFeatureAnnotation::GetNext(IAnnotation** next) {
  HOST_REQUEST("IAnnotation::GetNext");
  if (!next) return E_POINTER;
  MODEL_ANNOTATION(a);
  (void)a;
  return S_FALSE;
}

HRESULT HostFeatureAnnotation::GetOwnerView(IView** view) {
  HOST_REQUEST("IAnnotation::GetOwnerView");
  if (!view) return E_POINTER;
  MODEL_ANNOTATION(a);
  (void)a;
  return S_FALSE;
}

HRESULT HostFeatureAnnotation::GetNextInOwner(IAnnotation** next) {
  HOST_REQUEST("IAnnotation::GetNextInOwner");
  if (!next) return E_POINTER;
  MODEL_ANNOTATION(a);
  (void)a;
  return S_FALSE;
}

// Reports the model as owner type, just as the model's own annotations do, though the record lives
// in a feature.
HRESULT HostFeatureAnnotation::GetOwnerType(long* type) {
  HOST_REQUEST("IAnnotation::GetOwnerType");
  if (!type) return E_POINTER;
  MODEL_ANNOTATION(a);
  (void)a;
  HOST_ANSWER(type);
  *type = kAnnotationOwnerModel;
  return S_OK;
}

HRESULT HostFeatureAnnotation::GetOwner(IUnknown** owner) {
  HOST_REQUEST("IAnnotation::GetOwner");
  if (!owner) return E_POINTER;
  MODEL_ANNOTATION(a);
  (void)a;
  return S_FALSE;
}

}  // namespace halvory::host
