// What every annotation, on a model or on a drawing, answers from its own record.
#include <algorithm>

#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {

#define ANNOTATION_RECORD(rec)      \
  AnnotationRecord* rec = Record(); \
  if (!rec) return E_UNEXPECTED

HRESULT HostAnnotationBase::GetType(long* kind) {
  HOST_REQUEST("IAnnotation::GetType");
  if (!kind) return E_POINTER;
  ANNOTATION_RECORD(a);
  HOST_ANSWER(kind);
  *kind = a->kind;
  return S_OK;
}

HRESULT HostAnnotationBase::GetName(BSTR* name) {
  HOST_REQUEST("IAnnotation::GetName");
  if (!name) return E_POINTER;
  ANNOTATION_RECORD(a);
  *name = SysAllocStringFrom(a->name);
  return S_OK;
}

HRESULT HostAnnotationBase::GetText(BSTR* text) {
  HOST_REQUEST("IAnnotation::GetText");
  if (!text) return E_POINTER;
  ANNOTATION_RECORD(a);
  *text = SysAllocStringFrom(a->text);
  return S_OK;
}

HRESULT HostAnnotationBase::SetText(BSTR text, VARIANT_BOOL* ok) {
  HOST_REQUEST("IAnnotation::SetText");
  ANNOTATION_RECORD(a);
  a->text = com::ToString(text);
  m_doc->OnChanged();
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostAnnotationBase::GetPosition(double* xyz3) {
  HOST_REQUEST("IAnnotation::GetPosition");
  if (!xyz3) return E_POINTER;
  ANNOTATION_RECORD(a);
  std::copy(a->position.begin(), a->position.end(), xyz3);
  return S_OK;
}

}  // namespace halvory::host
