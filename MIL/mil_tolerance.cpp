/*
 * Holds the tolerance values shared by the process and the functions that change them; the linear
 * tolerance and the sampling pair are set independently.
 */
#include "MIL/mil_tolerance.h"

#include <cmath>

namespace {
constexpr double kDefaultLinearTolerance = 1e-4;
}

double mil_linear_tolerance = kDefaultLinearTolerance;
bool mil_sampling_relative = true;
double mil_coarse_tolerance = 0.001;
double mil_fine_tolerance = 1e-4;

bool MILSetLinearToleranceScale(double s)
{
    // The negated test also refuses NaN.
    if (!(s > 0.0) || !std::isfinite(s))
        return false;
    // Scales the default, not the current value, so repeated calls do not accumulate.
    mil_linear_tolerance = s * kDefaultLinearTolerance;
    return true;
}

void MILResetLinearTolerance()
{
    mil_linear_tolerance = kDefaultLinearTolerance;
}

void MILSetSamplingToleranceMode(bool relative)
{
    mil_sampling_relative = relative;
    if (relative) {
        mil_coarse_tolerance = 0.001;
        mil_fine_tolerance = 1e-4;
    } else {
        mil_coarse_tolerance = mil_tiny_tolerance;
        mil_fine_tolerance = mil_tinier_tolerance;
    }
}
