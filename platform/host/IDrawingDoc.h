// A drawing document: sheets, views of models on them, and annotations.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/host/HostTypes.h"

struct ISheet;
struct IView;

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
};
