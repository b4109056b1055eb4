// An annotation attached to a drawing view, a sheet or a model: its kind and text.
#pragma once

#include "platform/com/ComBase.h"

struct IView;

// Annotation kinds (IAnnotation::GetType).
namespace halvory::host {
enum AnnotationKind : long {
  kAnnotationNote = 6,
  kAnnotationDimension = 4,
  kAnnotationTable = 25,
  kAnnotationBalloon = 7,
};
}  // namespace halvory::host

struct IAnnotation : IUnknown {
  HALVORY_IID("{18E7D1C2-5C98-4FDB-96BA-A85951650595}")
  virtual HRESULT GetType(long* kind) = 0;
  virtual HRESULT GetName(BSTR* name) = 0;
  // The formatted text as shown.
  virtual HRESULT GetText(BSTR* text) = 0;
  virtual HRESULT SetText(BSTR text, VARIANT_BOOL* ok) = 0;
  virtual HRESULT GetPosition(double* xyz3) = 0;
  virtual HRESULT GetNext(IAnnotation** next) = 0;
  // The drawing view (or sheet view) the annotation belongs to; null on models.
  virtual HRESULT GetOwnerView(IView** view) = 0;
};
