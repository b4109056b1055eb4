#pragma once

// The process-wide tolerance state of surface and curve recognition and the comparison tests
// built on it. Every comparison includes its bound, so equality passes.

// Sets the recognition tolerance t (at most 0.01, no lower bound) and the fine tolerance t / 10.
int SetRecognitionTolerance(double x);
// Non-zero (true): relative mode, the default; false: absolute mode.
void SetRecognitionToleranceMode(bool relative);

double RecognitionTolerance();
double RecognitionFineTolerance();
bool RecognitionToleranceRelative();

// The constants of the state.
inline constexpr double kRecognitionRelativeFactor = 0.001;
inline constexpr double kRecognitionAbsoluteTolerance = 1e-8;
inline constexpr double kRecognitionAbsoluteFineTolerance = 1e-11;
inline constexpr double kRecognitionRadiusLimit = 1000.0;

// abs(a - b) <= 0.001 b (relative), <= 1e-8 (absolute).
bool WithinRelative(double a, double b);
// abs(a - b) <= (t / 10) b (relative), <= 1e-11 (absolute).
bool WithinRelativeFine(double a, double b);
// abs(x) <= t (relative), <= 1e-8 (absolute).
bool WithinTolerance(double x);
// abs(x) <= t / 10 (relative), <= 1e-11 (absolute).
bool WithinFineTolerance(double x);
// a <= max(b, 1e-8), whatever the mode.
bool WithinMax(double a, double b);

// Open intervals around zero.
inline bool IsTiny(double x) { return -1e-30 < x && x < 1e-30; }
inline bool IsSmall(double x) { return -0.001 < x && x < 0.001; }
inline bool IsNearZero(double x) { return -1e-6 < x && x < 1e-6; }
