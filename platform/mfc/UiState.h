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

// The thread's message queue beyond plain posting (MessageQueue.cpp): posted messages come
// before the user's input, and a posted quit comes when both are empty. Queue 0 holds posted
// messages (a null handle is a message of the thread), queue 1 the user's input; entries are
// read and taken by position, oldest first.
struct HalvoryQueuedMessage {
  void* handle;
  unsigned message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
  unsigned time;
  long x, y;  // the screen point of the mouse when the message was queued
};
HALVORY_UISTATE_API int halvory_ui_queue(int queue, const HalvoryQueuedMessage* message);
HALVORY_UISTATE_API int halvory_ui_queued(int queue, std::size_t index, HalvoryQueuedMessage* out);
HALVORY_UISTATE_API int halvory_ui_unqueue(int queue, std::size_t index);
// Where the mouse was when the latest input was queued.
HALVORY_UISTATE_API void halvory_ui_cursor(long* x, long* y);
HALVORY_UISTATE_API void halvory_ui_post_quit(int code);
// 1 with the exit code when a quit is posted; `take` clears it.
HALVORY_UISTATE_API int halvory_ui_quit(int* code, int take);
// Message pumps: a look at the queue that follows a look that found nothing begins a new pump
// (answers its number, counted from 1, after telling the observer); later looks answer 0.
// `answered` tells whether the look found a message.
HALVORY_UISTATE_API unsigned halvory_ui_look_at_queue();
HALVORY_UISTATE_API void halvory_ui_queue_answered(int found);
HALVORY_UISTATE_API unsigned halvory_ui_pump_count();
typedef void (*HalvoryPumpObserver)(void* context, unsigned pump);
// Answers the previous observer and its context.
HALVORY_UISTATE_API HalvoryPumpObserver halvory_ui_set_pump_observer(HalvoryPumpObserver observer, void* context,
                                                                     void** previousContext);

// Mouse capture, the foreground window and the thread's main window (handles; null for none).
// Each answers the previous handle; a forgotten window leaves all three.
HALVORY_UISTATE_API void* halvory_ui_capture();
HALVORY_UISTATE_API void* halvory_ui_set_capture(void* handle);
HALVORY_UISTATE_API void* halvory_ui_foreground();
HALVORY_UISTATE_API void* halvory_ui_set_foreground(void* handle);
HALVORY_UISTATE_API void* halvory_ui_main_window();
HALVORY_UISTATE_API void* halvory_ui_set_main_window(void* handle);
// The live windows in the order they were made (at most `count` handles); answers how many
// there are.
HALVORY_UISTATE_API std::size_t halvory_ui_windows(void** handles, std::size_t count);

// Hooks of the threads: per kind a chain, the one set last first. A walk takes a copy of the
// chain of a thread (0 when it has none: nothing is begun); next hands out the following hook of
// the innermost walk that is still set (after `after` when it is in the walk); end closes it.
HALVORY_UISTATE_API void* halvory_ui_set_hook(int kind, void* proc, unsigned long thread);
HALVORY_UISTATE_API int halvory_ui_remove_hook(void* hook);
HALVORY_UISTATE_API int halvory_ui_hook_begin(int kind, unsigned long thread);
HALVORY_UISTATE_API int halvory_ui_hook_next(void* after, void** hook, void** proc);
HALVORY_UISTATE_API void halvory_ui_hook_end();

// Fonts: a description (stored as given) known by a handle until deleted; the font a window
// was given (WM_SETFONT).
HALVORY_UISTATE_API void* halvory_ui_new_font(const void* description, std::size_t size);
HALVORY_UISTATE_API int halvory_ui_font(void* font, void* description, std::size_t size);
HALVORY_UISTATE_API int halvory_ui_delete_font(void* font);
HALVORY_UISTATE_API void halvory_ui_set_window_font(void* handle, void* font);
HALVORY_UISTATE_API void* halvory_ui_window_font(void* handle);

// System settings kept as named blocks (metrics, non-client sizes, the system's version); a
// size of 0 removes one. Reading answers the stored size (0: none, the caller's default).
HALVORY_UISTATE_API std::size_t halvory_ui_setting(const char* name, void* data, std::size_t size);
HALVORY_UISTATE_API void halvory_ui_set_setting(const char* name, const void* data, std::size_t size);
// Every setting back to the system's defaults (the wheel's 3 lines included).
HALVORY_UISTATE_API void halvory_ui_reset_settings();

// Process-unique tokens (item handles of controls).
HALVORY_UISTATE_API std::uintptr_t halvory_ui_next_token();
