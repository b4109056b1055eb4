// The paint tool's automation interface as a typed (dual) interface. Late-bound callers reach the
// same methods by name: dispatch id 1 "Dabrino", 2 "Dabrino2".
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"

struct IDabrino : IDispatch {
  HALVORY_IID("{79D6028D-41E0-4656-8966-6B709E510999}")
  virtual HRESULT Dabrino(BSTR source, BSTR target, long* result) = 0;
  virtual HRESULT Dabrino2(BSTR source, BSTR target, VARIANT_BOOL appearance, long* result) = 0;

 protected:
  ~IDabrino() = default;
};
