// The document compare tool's automation interface as a typed (dual) interface. Late-bound
// callers reach the methods by name: dispatch id 1 "Parolex", 2 "Close", 3
// "SaveCompareVolumeResults", 4 "Parolex2". Every method answers S_OK and hands its result code
// back through its last argument.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"

struct IParolex : IDispatch {
  HALVORY_IID("{F8761475-A1BA-4E85-8459-13D3529B0325}")
  virtual HRESULT Parolex(BSTR path1, BSTR path2, long flags, long mode, BSTR reportFolder, long* result) = 0;
  virtual HRESULT SaveCompareVolumeResults(BSTR fileName, long* result) = 0;
  virtual HRESULT Close(long* result) = 0;
  virtual HRESULT Parolex2(BSTR path1, BSTR configuration1, BSTR path2, BSTR configuration2, long flags, long mode,
                           BSTR reportFolder, VARIANT_BOOL attach, VARIANT_BOOL overwrite, long* result) = 0;

 protected:
  ~IParolex() = default;
};
