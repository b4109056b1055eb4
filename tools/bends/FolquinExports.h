// The flat exports of the bend sequence library, as the loader and the host call them.
#pragma once

#include "platform/com/ComBase.h"

#define FOLQUIN_EXPORT __attribute__((visibility("default")))

struct ICorvane;
struct IDispatch;

extern "C" {
// Creates the application and runs its Init; 0 whatever Init answered, -1 on an exception.
FOLQUIN_EXPORT int InitUserDLL3(ICorvane* host);
// The bend sequence command on the host's active document.
FOLQUIN_EXPORT void OnFolquin();
// 1 when the command is enabled.
FOLQUIN_EXPORT int OnUpdateFolquin();
// The automation object (made with the application when there is none), one reference added
// for the caller; E_FAIL when the application cannot start.
FOLQUIN_EXPORT HRESULT GetToolObject(ICorvane* host, IDispatch** out);
// 1 while somebody besides the library holds the automation object.
FOLQUIN_EXPORT int HasAutomationObject();
FOLQUIN_EXPORT HRESULT DllRegisterServer();
FOLQUIN_EXPORT HRESULT DllUnregisterServer();
}

// The enable decision from what the host reports (OnUpdateFolquin).
struct FlqEnableFacts {
  int docType = -1;          // 1 part, 2 assembly, 3 drawing, -1 none
  bool locked = true;        // no active document, or the active one is blocked
  bool toolRunning = false;  // a tool of the suite is at work
  bool sketchActive = false;
};
int FlqEnableState(const FlqEnableFacts& facts);

// What the library does when it is detached from the process.
void FolquinDetach();
