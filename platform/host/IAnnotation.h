// An annotation attached to a drawing view, a sheet or a model: its kind and text.
#pragma once

#include "platform/com/ComBase.h"

struct IView;

// Annotation kinds (IAnnotation::GetType).
namespace halvory::host {
enum AnnotationKind : long {
  kAnnotationDatumFeature = 2,
  kAnnotationDatumTarget = 3,
  kAnnotationDimension = 4,
  kAnnotationGtol = 5,
  // Notes; a balloon is a note that says so (INote::IsBalloon).
  kAnnotationNote = 6,
  kAnnotationSurfaceFinish = 7,
  kAnnotationWeld = 8,
  kAnnotationTable = 14,
};
// The kinds of files written before the numbering above: their 7 is a balloon, 25 a table.
inline constexpr long kLegacyAnnotationBalloon = 7;
inline constexpr long kLegacyAnnotationTable = 25;
// Owner types (IAnnotation::GetOwnerType).
enum AnnotationOwnerType : long {
  kAnnotationOwnerModel = -1,
  kAnnotationOwnerView = 0,
  kAnnotationOwnerSheet = 1,
  kAnnotationOwnerSheetFormat = 2,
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
  // The next annotation of the document: on a drawing, sheet by sheet, the sheet's own and
  // then each view's; on a model, the model's list.
  virtual HRESULT GetNext(IAnnotation** next) = 0;
  // The drawing view (or sheet view) the annotation belongs to; null on models.
  virtual HRESULT GetOwnerView(IView** view) = 0;
  // The next annotation of the same owner: the same drawing view, the same sheet, the same
  // model (there the same as GetNext), the same feature (none).
  virtual HRESULT GetNextInOwner(IAnnotation** next) = 0;
  // What owns the annotation: kAnnotationOwnerView, kAnnotationOwnerSheet (a sheet format
  // would answer kAnnotationOwnerSheetFormat; the stand-in keeps none) or kAnnotationOwnerModel.
  virtual HRESULT GetOwnerType(long* type) = 0;
  // The owner object: a drawing view (IView, and the view id of HostInterfaceIds.h) or a sheet
  // (ISheet); none (S_FALSE) on models.
  virtual HRESULT GetOwner(IUnknown** owner) = 0;
  // The kind's own object, answering the kind's interface of IAnnotationKinds.h (INote,
  // IDisplayDimension, ...); S_FALSE for a kind that has none.
  virtual HRESULT GetSpecificAnnotation(IUnknown** specific) = 0;
  // 1 shown, 0 hidden.
  virtual HRESULT GetVisible(long* state) = 0;
  // Selects the annotation in its document (without append: alone), restricted by the data
  // when given (a table's cells, ISelectData).
  virtual HRESULT Select3(VARIANT_BOOL append, IUnknown* data, VARIANT_BOOL* ok) = 0;
};

// What a feature (an item of the "Annotations" folder, say) answers when it carries an
// annotation; a feature that carries none does not answer this interface.
struct IAnnotationItem : IUnknown {
  HALVORY_IID("{83A33DA1-27C5-11CE-BFD4-00400513BB57}")
  virtual HRESULT GetAnnotation(IAnnotation** annotation) = 0;
};
