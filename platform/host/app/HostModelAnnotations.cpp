// The annotations of parts and assemblies themselves (notes and the like on the model), as
// IModelDoc2::GetFirstAnnotation and IAnnotation::GetNext walk them: in the model's order.
// Drawings keep theirs on sheets and views (HostDrawing.cpp).
#include <algorithm>

#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {
namespace {

template <class I, class T>
HRESULT HandOut(T* object, I** out) {
  if (!object) return S_FALSE;
  *out = static_cast<I*>(object);
  (*out)->AddRef();
  return S_OK;
}

}  // namespace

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

HRESULT HostModelAnnotation::GetType(long* kind) {
  HOST_REQUEST("IAnnotation::GetType");
  if (!kind) return E_POINTER;
  MODEL_ANNOTATION(a);
  HOST_ANSWER(kind);
  *kind = a->kind;
  return S_OK;
}

HRESULT HostModelAnnotation::GetName(BSTR* name) {
  HOST_REQUEST("IAnnotation::GetName");
  if (!name) return E_POINTER;
  MODEL_ANNOTATION(a);
  *name = SysAllocStringFrom(a->name);
  return S_OK;
}

HRESULT HostModelAnnotation::GetText(BSTR* text) {
  HOST_REQUEST("IAnnotation::GetText");
  if (!text) return E_POINTER;
  MODEL_ANNOTATION(a);
  *text = SysAllocStringFrom(a->text);
  return S_OK;
}

HRESULT HostModelAnnotation::SetText(BSTR text, VARIANT_BOOL* ok) {
  HOST_REQUEST("IAnnotation::SetText");
  MODEL_ANNOTATION(a);
  a->text = com::ToString(text);
  m_doc->OnChanged();
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostModelAnnotation::GetPosition(double* xyz3) {
  HOST_REQUEST("IAnnotation::GetPosition");
  if (!xyz3) return E_POINTER;
  MODEL_ANNOTATION(a);
  std::copy(a->position.begin(), a->position.end(), xyz3);
  return S_OK;
}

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
