// Window subclassing as the common controls offer it: a procedure installed on a window (by
// procedure and id, with reference data) hears every message sent to the window before the
// window's own procedure, and passes it on with DefSubclassProc. Several procedures form a
// chain, the one installed last first. The chain belongs to the window handle, so a procedure
// installed by one deliverable on a window made by another (the host's view windows) works.
// A window's chain goes with the window.
#pragma once

#include "platform/mfc/UiTypes.h"

using SUBCLASSPROC = LRESULT (*)(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR idSubclass,
                                 DWORD_PTR refData);

// FALSE for a null procedure or a handle that is no window.
BOOL SetWindowSubclass(HWND hWnd, SUBCLASSPROC proc, UINT_PTR idSubclass, DWORD_PTR refData);
// FALSE when the window has no such subclass; *refData receives its data otherwise.
BOOL GetWindowSubclass(HWND hWnd, SUBCLASSPROC proc, UINT_PTR idSubclass, DWORD_PTR* refData);
// Removing the subclass whose procedure is running takes effect from the next message on.
BOOL RemoveWindowSubclass(HWND hWnd, SUBCLASSPROC proc, UINT_PTR idSubclass);
// Passes the message to the next procedure of the chain, and after the last to the window's
// own procedure; 0 for a handle that is no window.
LRESULT DefSubclassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
