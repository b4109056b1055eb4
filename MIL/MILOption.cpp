#include "MIL/MILOption.h"

// The switches themselves. MILSetOption, which also sets the recognition's tolerance mode, sits
// with the layer's operations above the recognition (MILSetOption.cpp).

namespace {

bool s_switches[4] = {true, false, true, true};

bool valid_index(int index)
{
    return index >= 0 && index < 4;
}

}  // namespace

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
