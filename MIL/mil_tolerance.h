#pragma once

// Process-wide tolerances of the modelling layer and the sampling checks built on them.
// Every deliverable that links the layer keeps its own copy of these values.

extern double mil_linear_tolerance;   // 1e-4 unless scaled
extern bool mil_sampling_relative;    // relative sampling mode, set at start
extern double mil_coarse_tolerance;   // 0.001 relative, 1e-8 absolute
extern double mil_fine_tolerance;     // 1e-4 relative, 1e-11 absolute

inline constexpr double mil_zero_tolerance = 1e-9;
// Fifteen significant digits on purpose: stored angles and comparisons were made with this value.
inline constexpr double mil_pi = 3.14159265358979;
inline constexpr double mil_tiny_tolerance = 1e-8;
inline constexpr double mil_tinier_tolerance = 1e-11;

// The linear tolerance becomes s x 1e-4. A scale that is not a positive finite number would
// make every strict comparison false (no point would equal itself), so it is refused: the
// tolerance stays as it was and the answer is false.
bool MILSetLinearToleranceScale(double s);
void MILResetLinearTolerance();
void MILSetSamplingToleranceMode(bool relative);

// Sampling checks: every comparison includes its bound. In relative mode the bound scales with
// the size of the reference value b, so two equal values always pass, whatever b's sign.
inline bool close_coarse(double a, double b)
{
    const double d = a > b ? a - b : b - a;
    if (mil_sampling_relative)
        return d <= mil_coarse_tolerance * (b < 0.0 ? -b : b);
    return d <= mil_tiny_tolerance;
}

inline bool close_fine(double a, double b)
{
    const double d = a > b ? a - b : b - a;
    if (mil_sampling_relative)
        return d <= mil_fine_tolerance * (b < 0.0 ? -b : b);
    return d <= mil_tinier_tolerance;
}

inline bool small_coarse(double x)
{
    const double ax = x < 0.0 ? -x : x;
    return ax <= (mil_sampling_relative ? mil_coarse_tolerance : mil_tiny_tolerance);
}

inline bool small_fine(double x)
{
    const double ax = x < 0.0 ? -x : x;
    return ax <= (mil_sampling_relative ? mil_fine_tolerance : mil_tinier_tolerance);
}

// The names the surface recognition uses for the same two checks.
inline bool WithinCoarse(double a, double b) { return close_coarse(a, b); }
inline bool IsZeroFine(double x) { return small_fine(x); }
