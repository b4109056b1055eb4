// Setting a switch by value: switch 2 also puts the surface recognition's tolerance mode and the
// layer's sampling tolerance mode in step with it, so this sits above the recognition.

#include "MIL/MILOption.h"

#include "MIL/mil_tolerance.h"
#include "bodydiff/recognition/RecognitionTolerance.h"

bool MILSetOption(int index, int value)
{
    if (value != 0 && value != 1)
        return false;
    const bool on = value == 1;
    bool stored = false;
    if (!MILUpdateOption(index, stored, true, on))
        return false;
    if (index == 2) {
        SetRecognitionToleranceMode(on);
        MILSetSamplingToleranceMode(on);
    }
    return true;
}
