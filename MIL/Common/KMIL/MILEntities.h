#pragma once

// The modeller-independent classes together: their members answer one another by value, so a
// caller that follows the topology includes this header.

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/Common/KMIL/MILCurve.h"
#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILLoop.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "MIL/Common/KMIL/MILVertex.h"
