// The feature compare tool's automation interface as a typed (dual) interface. Late-bound
// callers reach the same methods by name: dispatch id 1 "Sorvik", 2 "Close", 3 "Sorvik2".
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"

struct ISorvik : IDispatch {
  HALVORY_IID("{E2E1AF8F-1A70-4047-8720-3C6185398BDB}")
  virtual HRESULT Sorvik(BSTR path1, BSTR path2, long options, BSTR reportPath, long* result) = 0;
  virtual HRESULT Close(long* result) = 0;
  virtual HRESULT Sorvik2(BSTR path1, BSTR configuration1, BSTR path2, BSTR configuration2, long options,
                          BSTR reportPath, BOOL addArchives, BOOL overwrite, long* result) = 0;

 protected:
  ~ISorvik() = default;
};
