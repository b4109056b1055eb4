#include "thickness/kernel/qmtklFacetDetails.h"

namespace {
double g_scaleFactor = 1.0;
}

double qmtklGetScaleFactor()
{
    return g_scaleFactor;
}

void qmtklSetScaleFactor(double factor)
{
    // A zero or non-finite factor would turn every unscaled value into infinity or NaN.
    if (factor > 0.0 && factor < 1e300)
        g_scaleFactor = factor;
}
