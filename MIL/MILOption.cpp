#include "MIL/MILOption.h"

#include "MIL/mil_tolerance.h"

// The surface recognition owns its tolerance mode and links after this layer. Where no
// recognition is linked into a deliverable there is no mode to keep in step, so the reference
// is weak and the call is skipped.
void SetRecognitionToleranceMode(bool relative) __attribute__((weak));

namespace {

bool s_switches[4] = {true, false, true, true};

bool valid_index(int index)
{
    return index >= 0 && index < 4;
}

}  // namespace

bool MILSetOption(int index, int value)
{
    if (!valid_index(index) || (value != 0 && value != 1))
        return false;
    const bool on = value == 1;
    s_switches[index] = on;
    if (index == 2) {
        if (SetRecognitionToleranceMode)
            SetRecognitionToleranceMode(on);
        MILSetSamplingToleranceMode(on);
    }
    return true;
}

bool MILGetOption(int index, bool& value)
{
    if (!valid_index(index))
        return false;
    value = s_switches[index];
    return true;
}

bool MILUpdateOption(int index, bool& value, bool set, bool newValue)
{
    if (!valid_index(index))
        return false;
    if (set)
        s_switches[index] = newValue;
    value = s_switches[index];
    return true;
}
