// A library the module tests load with the dynamic linker. It links the platform layer like a
// deliverable does, so it holds its own copy of it.
#include "platform/win/Registry.h"
#include "platform/win/Shell.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int WinTestModuleAnswer() { return 42; }

EXPORT const void* WinTestModuleSelf() { return reinterpret_cast<const void*>(&WinTestModuleAnswer); }

EXPORT void WinTestModuleOpen(const char* file) {
  ShellExecuteW(nullptr, "open", file, nullptr, nullptr, SW_SHOWNORMAL);
}

EXPORT void WinTestModuleHelp(const char* file, unsigned long context) {
  HtmlHelpW(nullptr, file, HH_HELP_CONTEXT, context);
}

EXPORT HKEY WinTestModuleOpenKey(const char* path) {
  HKEY key = nullptr;
  return RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}
