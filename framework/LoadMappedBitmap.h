// Loads a bitmap resource into a bitmap object from the module that holds it: the current
// resource source first, then the deliverable's language resource library.
#pragma once

#include "platform/mfc/CBitmap.h"

BOOL LoadMappedBitmap(CBitmap& bitmap, UINT id);
