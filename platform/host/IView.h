// A view on a drawing sheet (or the sheet's own view): the model it shows, its orientation,
// scale and annotations.
#pragma once

#include "platform/com/ComBase.h"

struct IAnnotation;
struct IModelDoc2;
struct ISheet;

struct IView : IUnknown {
  HALVORY_IID("{979C6513-3B36-42D9-8340-0B265C133C3C}")
  virtual HRESULT GetName2(BSTR* name) = 0;
  virtual HRESULT GetNextView(IView** next) = 0;
  // Full path of the model shown (empty for the sheet's own view) and its configuration.
  virtual HRESULT GetReferencedModelName(BSTR* path) = 0;
  virtual HRESULT GetReferencedConfiguration(BSTR* configuration) = 0;
  virtual HRESULT GetReferencedDocument(IModelDoc2** document) = 0;
  // Named orientation ("*Front", "*Top", "*Isometric", ...).
  virtual HRESULT GetOrientationName(BSTR* name) = 0;
  virtual HRESULT GetScaleDecimal(double* scale) = 0;
  virtual HRESULT SetScaleDecimal(double scale, VARIANT_BOOL* ok) = 0;
  // Position of the view's centre on the sheet, metres.
  virtual HRESULT GetPosition(double* x, double* y) = 0;
  virtual HRESULT GetSheet(ISheet** sheet) = 0;
  virtual HRESULT GetAnnotationCount(long* count) = 0;
  virtual HRESULT GetFirstAnnotation(IAnnotation** annotation) = 0;
  // Adds a note with the text at (x, y) on the sheet.
  virtual HRESULT InsertNote(BSTR text, double x, double y, IAnnotation** annotation) = 0;
  // The view's outline on the sheet {x0, y0, x1, y1} (metres): the box of its model (in the
  // view's configuration) seen in its orientation, times its scale, centred on its position.
  // The sheet's own view answers the sheet. E_FAIL when the model is not open.
  virtual HRESULT GetOutline(double* box4) = 0;
  // How the view was made: "" a named model view, "flat" a flat pattern, "projected" a
  // projection; the view it was projected from.
  virtual HRESULT GetViewKind(BSTR* kind) = 0;
  virtual HRESULT GetParentViewName(BSTR* name) = 0;
  // Flat-pattern views: the bend lines and bend notes shown; refused on other views.
  virtual HRESULT SetShowBendNotes(VARIANT_BOOL show, VARIANT_BOOL* ok) = 0;
  virtual HRESULT GetShowBendNotes(VARIANT_BOOL* show) = 0;
};
