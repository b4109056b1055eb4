// The bodies a feature owns: the part's bodies that hold a face the feature made. Asked of a
// feature (IFeature answers it); a suppressed feature owns none.
#pragma once

#include "platform/com/ComBase.h"

struct IBody2;

struct IFeatureBodies : IUnknown {
  HALVORY_IID("{814C9DE0-8260-41CB-8E87-2FD528E1B2B1}")
  virtual HRESULT GetBodyCount(long* count) = 0;
  // Fills `count` slots in the part's body order (one reference each; null past the bodies).
  virtual HRESULT GetBodies(long count, IBody2** bodies) = 0;
};
