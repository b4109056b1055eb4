// A library the module tests load with the dynamic linker.
#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int WinTestModuleAnswer() { return 42; }

EXPORT const void* WinTestModuleSelf() { return reinterpret_cast<const void*>(&WinTestModuleAnswer); }
