/*
 * Keeps the process-wide progress hooks and asks them whether a check goes on. DrtNotifyProgress
 * asks the object first and the function only if the object answered exactly 1; the enable switch
 * affects the function alone. The user value is not passed along, so a callback fetches it with
 * DrtProgressUserValue.
 */
#include "tools/geometrycheck/checks/DrtProgress.h"

#include "MIL/MILError.h"

namespace {

DrtProgressCallback g_callback = nullptr;
void* g_userValue = nullptr;
bool g_enabled = true;
DrtProgressObject* g_object = nullptr;

}  // namespace

void DrtSetProgressCallback(DrtProgressCallback callback, void* userValue)
{
    g_callback = callback;
    g_userValue = userValue;
}

void DrtEnableProgressCallback() { g_enabled = true; }
void DrtDisableProgressCallback() { g_enabled = false; }
void DrtSetProgressObject(DrtProgressObject* object) { g_object = object; }
void* DrtProgressUserValue() { return g_userValue; }

unsigned char DrtNotifyProgress(int phase, void* pointer)
{
    unsigned char result = 1;
    if (g_object) {
        // Both info and record live on this stack frame, so an object must not keep their
        // addresses after Notify returns.
        FRCallBackInfo info(pointer);
        FRCallBackRecord record{phase, &info};
        result = g_object->Notify(record);
    }
    if (g_enabled && g_callback && result == 1) result = g_callback(phase, pointer);
    return result;
}

void PrintCallBackOutcome(int code, FILE* stream)
{
    if (!stream) return;
    if (code == 0)
        std::fputs("CallBack: ok\n", stream);
    else
        std::fprintf(stream, "CallBack: error number %d\n", code);
}

const char* CallBackModuleName(int code)
{
    const MILErrorModule* module = MILErrorModuleOf(code);
    return module ? module->Name() : nullptr;
}
