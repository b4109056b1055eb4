#include "bodydiff/tests/OtherTableFirst.h"

namespace {

const MILErrorEntry kOtherTable[] = {
    {"OTHER_0", "first"}, {"OTHER_1", "second"}, {"OTHER_2", "third"}, {nullptr, nullptr},
};

// Registered at load, before the comparison's tables: the program's own objects are
// initialised before those it takes from libraries.
MILErrorModule g_other("Other", kOtherTable);

}  // namespace

const MILErrorModule& OtherTable() { return g_other; }
