// The flat exports of the annotation find/replace library, as the loader calls them.
#pragma once

#include "platform/com/ComBase.h"

#define LUMETRA_EXPORT __attribute__((visibility("default")))

struct ICorvane;
struct IDispatch;

extern "C" {
// Creates and initialises the application; 0 (also when its Init failed), -1 on an exception.
LUMETRA_EXPORT int InitUserDLL3(ICorvane* host);
// The find/replace command.
LUMETRA_EXPORT void g_OnLumetra();
// 1 when the command's menu item, respectively its button, is enabled.
LUMETRA_EXPORT int UpdateMenuState();
LUMETRA_EXPORT int UpdateButtonState();
// The tool's automation object into *out (null when there is none); makes and initialises the
// application first when there is none. Always 0.
LUMETRA_EXPORT long GetToolObject(ICorvane* host, IDispatch** out);
LUMETRA_EXPORT int HasAutomationObject();
LUMETRA_EXPORT HRESULT DllRegisterServer();
LUMETRA_EXPORT HRESULT DllUnregisterServer();
}

// The enable decision from what the host reports (UpdateMenuState and UpdateButtonState).
struct LmtEnableFacts {
  bool locked = false;      // no active document, or the active one is blocked
  bool toolRunning = false; // another tool of the suite is at work
  bool sketchActive = false;
  int docType = -1;         // 1 part, 2 assembly, 3 drawing
  bool hasAnnotation = false;
};
int LmtMenuState(const LmtEnableFacts& facts);
int LmtButtonState(const LmtEnableFacts& facts);

// What the library does when it is detached from the process.
void LumetraDetach();
