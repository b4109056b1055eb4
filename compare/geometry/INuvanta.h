// The geometry compare tool's automation interface as a typed (dual) interface. Late-bound
// callers reach the same methods by name: dispatch id 1 "Nuvanta", 2 "Nuvanta2", 3 "Nuvanta3",
// 4 "Close", 5 "SaveCompareVolumeResults". Every method answers S_OK and hands its result code
// back through its last argument.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"

struct INuvanta : IDispatch {
  HALVORY_IID("{4F4198E2-63A9-4CE5-B280-D35D5ED96417}")
  virtual HRESULT Nuvanta(BSTR path1, BSTR path2, long operation, long output, BSTR reportPath, long* result) = 0;
  virtual HRESULT SaveCompareVolumeResults(BSTR path, long* result) = 0;
  virtual HRESULT Close(long* result) = 0;
  virtual HRESULT Nuvanta2(BSTR path1, BSTR config1, BSTR path2, BSTR config2, long operation, long output,
                           BSTR reportPath, VARIANT_BOOL attach, VARIANT_BOOL overwrite, long* result) = 0;
  virtual HRESULT Nuvanta3(BSTR path1, BSTR config1, BSTR path2, BSTR config2, long operation, long output,
                           BSTR reportPath, VARIANT_BOOL attach, VARIANT_BOOL overwrite, long* volumeStatus,
                           long* faceStatus, long* result) = 0;

 protected:
  ~INuvanta() = default;
};
