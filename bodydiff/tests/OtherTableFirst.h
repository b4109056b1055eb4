#pragma once

#include "MIL/MILError.h"

// A table of another module, registered before the body comparison's.
const MILErrorModule& OtherTable();
