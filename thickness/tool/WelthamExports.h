// The flat exports of the wall-thickness tool library, as the loader and the host call them.
#pragma once

#include "platform/com/ComBase.h"

#define WELTHAM_EXPORT __attribute__((visibility("default")))

struct ICorvane;
struct IDispatch;

extern "C" {
// Creates and initialises the application; 0 (also when its Init failed), -1 on an exception.
WELTHAM_EXPORT int InitUserDLL3(ICorvane* host);
// The wall-thickness command on the active part.
WELTHAM_EXPORT void g_OnWeltham();
// 1 when the command, respectively its menu item, is enabled.
WELTHAM_EXPORT int UpdateButtonState();
WELTHAM_EXPORT int UpdateMenuState();
WELTHAM_EXPORT HRESULT DllRegisterServer();
// The automation object with a reference for the caller, made on the first request (and the
// application with it when the loader has not started it); E_FAIL when the application cannot
// start.
WELTHAM_EXPORT HRESULT GetToolObject(ICorvane* host, IDispatch** out);
// 1 while a client holds the automation object.
WELTHAM_EXPORT int HasAutomationObject();
WELTHAM_EXPORT HRESULT DllUnregisterServer();
}

// What the library does when it is detached from the process.
void WelthamDetach();
