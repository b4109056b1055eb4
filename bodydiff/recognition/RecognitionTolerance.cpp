/*
 * Holds one tolerance state for the whole process, which the mode-dependent tests read afresh at
 * each call, so a change of tolerance or mode applies from the next comparison on.
 */
#include "bodydiff/recognition/RecognitionTolerance.h"

#include <cmath>

namespace {

struct RecognitionToleranceState {
    double tolerance = 0.001;
    double fine = 0.0001;
    bool relative = true;
};

RecognitionToleranceState g_recognition;

}  // namespace

int SetRecognitionTolerance(double x)
{
    // An input of 0.05 is cut to 0.01 and gives a fine tolerance of 0.001; 0.002 passes unchanged
    // and gives 0.0002.
    g_recognition.tolerance = x > 0.01 ? 0.01 : x;
    g_recognition.fine = g_recognition.tolerance / 10.0;
    return 1;
}

void SetRecognitionToleranceMode(bool relative) { g_recognition.relative = relative; }

double RecognitionTolerance() { return g_recognition.tolerance; }
double RecognitionFineTolerance() { return g_recognition.fine; }
bool RecognitionToleranceRelative() { return g_recognition.relative; }

bool WithinRelative(double a, double b)
{
    const double d = std::fabs(a - b);
    // The second argument is the reference: 10.005 against 10 differs by 0.005, within 0.01. The
    // factor is fixed, so SetRecognitionTolerance does not move this bound.
    return g_recognition.relative ? d <= kRecognitionRelativeFactor * b : d <= kRecognitionAbsoluteTolerance;
}

bool WithinRelativeFine(double a, double b)
{
    const double d = std::fabs(a - b);
    return g_recognition.relative ? d <= g_recognition.fine * b : d <= kRecognitionAbsoluteFineTolerance;
}

bool WithinTolerance(double x)
{
    return std::fabs(x) <= (g_recognition.relative ? g_recognition.tolerance : kRecognitionAbsoluteTolerance);
}

bool WithinFineTolerance(double x)
{
    return std::fabs(x) <= (g_recognition.relative ? g_recognition.fine : kRecognitionAbsoluteFineTolerance);
}

bool WithinMax(double a, double b) { return a <= (b > kRecognitionAbsoluteTolerance ? b : kRecognitionAbsoluteTolerance); }
