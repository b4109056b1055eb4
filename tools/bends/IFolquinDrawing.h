// The bend sequence tool's automation interface as a typed (dual) interface. Late-bound callers
// reach the same methods by name: dispatch ids 1 to 5 in the order of kFlqDispatchNames.
//
// The host's bodies and features answer no IDispatch: a body comes as any interface pointer
// (VT_UNKNOWN or VT_DISPATCH), and the bend lists are arrays of VT_UNKNOWN elements.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"

struct IFolquinDrawing : IDispatch {
  HALVORY_IID("{03BC7260-FBEE-4226-9340-CBECD20CD0A3}")
  virtual HRESULT Init(long* result) = 0;
  virtual HRESULT GetBendListForBody(IUnknown* body, VARIANT* bends, long* result) = 0;
  virtual HRESULT SetResequencedBendListForBody(IUnknown* body, VARIANT* bends, long* result) = 0;
  virtual HRESULT SetDrawingFileNameForBody(IUnknown* body, BSTR name, long* result) = 0;
  virtual HRESULT GenerateDrawing(BSTR sheetFormat, BSTR outputFolder, VARIANT_BOOL perBody, BSTR drawingName,
                                  VARIANT_BOOL overwrite, VARIANT* drawings, long* result) = 0;

 protected:
  ~IFolquinDrawing() = default;
};

// The late-bound names by dispatch id (index + 1).
inline constexpr const char* kFlqDispatchNames[] = {
    "Init", "GetBendListForBody", "SetResequencedBendListForBody", "SetDrawingFileNameForBody", "GenerateDrawing",
};
