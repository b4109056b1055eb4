// Process-wide state of the headless user interface, kept in one small shared library
// (halvory_uistate) so that every deliverable, each linking its own copy of the class
// library, and the program that loads them share it: the current user agent, the table of
// live windows, the posted-message queue, the focus and the messages being handled.
#pragma once

#include <cstddef>
#include <cstdint>

#define HALVORY_UISTATE_API extern "C" __attribute__((visibility("default")))

HALVORY_UISTATE_API void* halvory_ui_agent();
HALVORY_UISTATE_API void* halvory_ui_set_agent(void* agent);

// Windows: a fresh handle for an object, rebinding a handle to another object, forgetting a
// handle (its posted messages go with it), and looking a handle up (null when unknown).
HALVORY_UISTATE_API void* halvory_ui_new_window(void* wnd);
HALVORY_UISTATE_API void halvory_ui_rebind_window(void* handle, void* wnd);
HALVORY_UISTATE_API void halvory_ui_forget_window(void* handle);
HALVORY_UISTATE_API void* halvory_ui_find_window(void* handle);
HALVORY_UISTATE_API std::size_t halvory_ui_window_count();

HALVORY_UISTATE_API int halvory_ui_post(void* handle, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
// Takes the oldest posted message; 0 when there is none.
HALVORY_UISTATE_API int halvory_ui_take_posted(void** handle, unsigned* message, std::uintptr_t* wParam,
                                               std::intptr_t* lParam);

HALVORY_UISTATE_API void* halvory_ui_focus();
HALVORY_UISTATE_API void halvory_ui_set_focus(void* wnd);

// Messages being handled on the calling thread (for CWnd::Default).
HALVORY_UISTATE_API void halvory_ui_push_handling(const void* wnd, unsigned message, std::uintptr_t wParam,
                                                  std::intptr_t lParam);
HALVORY_UISTATE_API void halvory_ui_pop_handling();
// The innermost message `wnd` is handling; 0 when none.
HALVORY_UISTATE_API int halvory_ui_find_handling(const void* wnd, unsigned* message, std::uintptr_t* wParam,
                                                 std::intptr_t* lParam);

// System settings: the mouse wheel's lines per notch (3 at start).
HALVORY_UISTATE_API unsigned halvory_ui_wheel_lines();
HALVORY_UISTATE_API void halvory_ui_set_wheel_lines(unsigned lines);

// Window subclasses: per window a chain of (procedure, id, reference data), newest first.
// Setting an installed (procedure, id) pair again replaces its data; 1 on success.
HALVORY_UISTATE_API int halvory_ui_set_subclass(void* handle, void* proc, std::uintptr_t id, std::uintptr_t data);
HALVORY_UISTATE_API int halvory_ui_remove_subclass(void* handle, void* proc, std::uintptr_t id);
HALVORY_UISTATE_API int halvory_ui_get_subclass(void* handle, void* proc, std::uintptr_t id, std::uintptr_t* data);
// A message on its way through a window's chain: begin takes a copy of the chain (0 when the
// window has none: nothing is begun), next hands out the following procedure of the innermost
// walk of that window (0 when the chain is passed), end closes the innermost walk.
HALVORY_UISTATE_API int halvory_ui_subclass_begin(void* handle);
HALVORY_UISTATE_API int halvory_ui_subclass_next(void* handle, void** proc, std::uintptr_t* id, std::uintptr_t* data);
HALVORY_UISTATE_API void halvory_ui_subclass_end();

// Process-unique tokens (item handles of controls).
HALVORY_UISTATE_API std::uintptr_t halvory_ui_next_token();
