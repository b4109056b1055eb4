// Construction requests of the stand-in host: a scratch document made through the application,
// 3-D sketches of splines and ellipse sketches drawn in a document, the document's items
// (newest first), their selection with marks and their deletion, and the application's value
// hand-off. Documents answer IDocumentConstruction on QueryInterface, the application
// IApplicationConstruction. docs/host.md, "Construction items".
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Variant.h"

struct ICurve;
struct IBody2;
struct IModelDoc2;

// One construction item of a document: a 3-D sketch of splines, an ellipse sketch, or the
// reference plane an ellipse sketch lies on. A deleted item, or one of a closed document,
// answers E_UNEXPECTED.
struct IDocumentItem : IUnknown {
  HALVORY_IID("{7A41C0D2-93B5-4E1F-A2C6-5D08E3F7B914}")
  virtual HRESULT GetName(BSTR* name) = 0;
  // Selects the item alone (append 0) or in addition (append non-zero), mark 0; *done -1.
  virtual HRESULT Select(VARIANT_BOOL append, VARIANT_BOOL* done) = 0;
  virtual HRESULT Select2(VARIANT_BOOL append, long mark, VARIANT_BOOL* done) = 0;
  // The item's curves as one new wire body (connected where they meet); S_FALSE and null for
  // an item without curves (a plane).
  virtual HRESULT IGetWireBody(IBody2** body) = 0;
  virtual HRESULT GetCurveCount(long* count) = 0;
};

// The sketch object an ellipse request answers.
struct ISketchCurveSegment : IUnknown {
  HALVORY_IID("{C3E18F47-0B2D-4A96-8E51-7F94A2D6B03C}")
  // A new copy of the segment's curve.
  virtual HRESULT IGetCurve(ICurve** curve) = 0;
};

struct IDocumentConstruction : IUnknown {
  HALVORY_IID("{5F0B92E1-C64A-4D37-9B18-E2A7C5304D86}")
  // Whether items drawn from now on go into the document's database; recorded, changes nothing.
  virtual HRESULT SetAddToDB(long on) = 0;
  // Opens a new 3-D sketch (the newest item) or closes the open one; a sketch closed without a
  // segment is dropped. option is accepted and not used.
  virtual HRESULT Insert3DSketch(long option) = 0;
  // A spline interpolating the points (3 doubles each, at least 2, consecutive points apart)
  // added to the open 3-D sketch; E_UNEXPECTED when no 3-D sketch is open.
  virtual HRESULT ICreateSplineThroughPoints(long count, const double* points) = 0;
  // An ellipse about the centre with the major and minor vectors (perpendicular, the major one
  // the longer): a new reference plane through the centre and a new sketch on it holding the
  // ellipse, left open for editing; *segment the ellipse's sketch object.
  virtual HRESULT ICreateEllipse(const double* centre3, const double* major3, const double* minor3,
                                 IUnknown** segment) = 0;
  // Closes the open ellipse sketch (option accepted and not used).
  virtual HRESULT InsertSketch(long option) = 0;
  // The item at the position counted from the newest (0); S_FALSE and null past the oldest.
  virtual HRESULT IGetItemByPositionReverse(long position, IUnknown** item) = 0;
  virtual HRESULT GetItemCount(long* count) = 0;
  // Deletes the selected items of this document (option accepted and not used); *done -1 when
  // at least one was deleted. Other selected objects stay selected.
  virtual HRESULT DeleteSelection(long option, VARIANT_BOOL* done) = 0;
};

// Takes values handed to the application.
struct IValueReceiver : IUnknown {
  HALVORY_IID("{E8D05A3B-71C9-4F24-B6E0-39A1D4C82F57}")
  virtual HRESULT TakeValue(VARIANT value) = 0;
};

struct IApplicationConstruction : IUnknown {
  HALVORY_IID("{2B96D4F8-5E07-4C1A-93D2-A64F18E0B7C5}")
  // A new document of the type (1 part, 2 assembly, 3 drawing) from the template named (empty:
  // the default); the three reserved values are 0. *document answers IModelDoc2.
  virtual HRESULT INewDocument(long type, BSTR templateName, long reserved1, double reserved2,
                               double reserved3, IUnknown** document) = 0;
  // The model document of a document object; kind 12 (the model interface), the reserved values
  // 0. E_INVALIDARG for another kind or an object that is no document.
  virtual HRESULT IGetModelDocOf(IUnknown* object, long kind, double reserved1, double reserved2,
                                 IModelDoc2** document) = 0;
  // The receiver of handed-off values; the application keeps what it receives in order.
  virtual HRESULT GetValueReceiver(IValueReceiver** receiver) = 0;
};
