// A drawing document: sheets, views of models on them, and annotations.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/host/HostTypes.h"

struct ISheet;
struct IView;

// The layers of a drawing: named, in the order they were added, kept in the file.
struct ILayerMgr : IUnknown {
  HALVORY_IID("{4AC37890-F03C-4CB8-8090-10935C71B3B6}")
  virtual HRESULT GetCount(long* count) = 0;
  // Adds a layer; *ok false for an empty name or one the drawing has already (case ignored).
  virtual HRESULT AddLayer(BSTR name, VARIANT_BOOL* ok) = 0;
};

struct IDrawingDoc : IUnknown {
  HALVORY_IID("{83A33D33-27C5-11CE-BFD4-00400513BB57}")
  virtual HRESULT GetSheetCount(long* count) = 0;
  virtual HRESULT GetSheetNames(long count, BSTR* names) = 0;
  virtual HRESULT GetCurrentSheet(ISheet** sheet) = 0;
  virtual HRESULT ActivateSheet(BSTR name, VARIANT_BOOL* ok) = 0;
  virtual HRESULT GetSheet(BSTR name, ISheet** sheet) = 0;
  // The first "view" is the active sheet itself; its next view is the first drawing view.
  virtual HRESULT GetFirstView(IView** view) = 0;
  virtual HRESULT NewSheet(BSTR name, BSTR format, double width, double height,
                           VARIANT_BOOL* ok) = 0;
  // A view of the model at `modelPath` on the active sheet, in a named orientation.
  virtual HRESULT CreateDrawViewFromModelView(BSTR modelPath, BSTR orientation, double x,
                                              double y, IView** view) = 0;
  // The drawing's layers (a new object each time; the caller releases it); S_FALSE and none
  // for a part or an assembly.
  virtual HRESULT GetLayerManager(ILayerMgr** layers) = 0;
};
