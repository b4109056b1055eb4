// The IFeatureBodies view of a host feature (HostFeature answers it through QueryInterface).
#pragma once

#include "platform/com/ComBase.h"

namespace halvory::host {

class HostFeature;

// A new view of the feature's bodies in *ppv (one reference).
HRESULT MakeFeatureBodies(HostFeature* feature, void** ppv);

}  // namespace halvory::host
