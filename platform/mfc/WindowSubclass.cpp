/*
 * Forwards the subclass calls to the halvory_ui functions, which keep the chains, so this code
 * holds no state. DefSubclassProc asks them for the next procedure and calls it; when there is
 * none, the message reaches the window object's own WindowProc.
 */
#include "platform/mfc/WindowSubclass.h"

#include "platform/mfc/CWnd.h"
#include "platform/mfc/UiState.h"

BOOL SetWindowSubclass(HWND hWnd, SUBCLASSPROC proc, UINT_PTR idSubclass, DWORD_PTR refData) {
  if (!proc || !CWnd::FromHandle(hWnd)) return FALSE;
  return halvory_ui_set_subclass(hWnd, reinterpret_cast<void*>(proc), idSubclass, refData) ? TRUE : FALSE;
}

BOOL GetWindowSubclass(HWND hWnd, SUBCLASSPROC proc, UINT_PTR idSubclass, DWORD_PTR* refData) {
  // Received in a local, so *refData stays as it was when the lookup fails; a null refData just
  // asks whether the subclass exists.
  std::uintptr_t data = 0;
  if (!halvory_ui_get_subclass(hWnd, reinterpret_cast<void*>(proc), idSubclass, &data)) return FALSE;
  if (refData) *refData = data;
  return TRUE;
}

BOOL RemoveWindowSubclass(HWND hWnd, SUBCLASSPROC proc, UINT_PTR idSubclass) {
  return halvory_ui_remove_subclass(hWnd, reinterpret_cast<void*>(proc), idSubclass) ? TRUE : FALSE;
}

LRESULT DefSubclassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  void* proc = nullptr;
  std::uintptr_t id = 0, data = 0;
  if (halvory_ui_subclass_next(hWnd, &proc, &id, &data))
    return reinterpret_cast<SUBCLASSPROC>(proc)(hWnd, message, wParam, lParam, id, data);
  CWnd* wnd = CWnd::FromHandle(hWnd);
  return wnd ? wnd->WindowProc(message, wParam, lParam) : 0;
}
