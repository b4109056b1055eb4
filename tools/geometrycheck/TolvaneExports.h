// The flat exports of the geometry check library, as the loader and the host call them.
#pragma once

#include "platform/com/ComBase.h"

#define TOLVANE_EXPORT __attribute__((visibility("default")))

struct ICorvane;

extern "C" {
// Creates and initialises the application; 0 (also when its Init failed), -1 on an exception.
TOLVANE_EXPORT int InitUserDLL3(ICorvane* host);
// The geometry check command.
TOLVANE_EXPORT void g_OnTolvane();
// 1 when the command, respectively its menu item, is enabled.
TOLVANE_EXPORT int UpdateButtonState();
TOLVANE_EXPORT int UpdateMenuState();
TOLVANE_EXPORT HRESULT DllRegisterServer();
TOLVANE_EXPORT HRESULT DllUnregisterServer();
}

// What the library does when it is detached from the process.
void TolvaneDetach();
