// The annotations of parts and assemblies themselves (notes and the like on the model), as
// IModelDoc2::GetFirstAnnotation and IAnnotation::GetNext walk them: in the model's order.
// Drawings keep theirs on sheets and views (HostDrawing.cpp).
#include <algorithm>

#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {

HostModelAnnotation* HostDocument::ModelAnnotationObject(size_t index) {
  if (m_closed || m_model.type == kDocDrawing || index >= m_model.annotations.size()) return nullptr;
  auto& slot = m_modelAnnotations[index];
  if (!slot) slot = ComPtr<HostModelAnnotation>::Attach(new HostModelAnnotation(this, index));
  return slot.Get();
}

AnnotationRecord* HostModelAnnotation::Record() const {
  if (!m_doc || m_doc->Closed()) return nullptr;
  auto& list = m_doc->Model().annotations;
  return m_index < list.size() ? &list[m_index] : nullptr;
}

#define MODEL_ANNOTATION(rec)        \
  AnnotationRecord* rec = Record();  \
  if (!rec) return E_UNEXPECTED

HRESULT HostModelAnnotation::GetNext(IAnnotation** next) {
  HOST_REQUEST("IAnnotation::GetNext");
  if (!next) return E_POINTER;
  MODEL_ANNOTATION(a);
  (void)a;
  return HandOut<IAnnotation>(m_doc->ModelAnnotationObject(m_index + 1), next);
}

HRESULT HostModelAnnotation::GetOwnerView(IView** view) {
  HOST_REQUEST("IAnnotation::GetOwnerView");
  if (!view) return E_POINTER;
  MODEL_ANNOTATION(a);
  (void)a;
  return S_FALSE;  // a model's annotation belongs to no drawing view
}

}  // namespace halvory::host
