#include "MIL/MILError.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

const char* const MIL_NULL_ENTITY_TEXT = "Accessing Null Entity";

namespace {

MILErrorCallback g_errorCallback = nullptr;
void* g_errorCallbackData = nullptr;
MILProgressCallback g_progressCallback = nullptr;

// The registry grows ten slots at a time, as its users register only a handful of modules.
constexpr int kRegistryGrowth = 10;

struct Registry {
    MILErrorModule** modules = nullptr;
    int count = 0;
    int capacity = 0;
    int base = 0;
};

Registry g_registry;

// The slot for a code, or -1 when the code names no position of the registry.
int PositionOf(int code)
{
    const Registry& r = g_registry;
    if (code <= 0 || r.base <= 0) return -1;
    int position = code / r.base - 1;
    if (position < 0 || position >= r.count) return -1;
    return position;
}

}  // namespace

void MILSetErrorCallback(MILErrorCallback callback, void* user)
{
    g_errorCallback = callback;
    g_errorCallbackData = user;
}

int MILReportError(int level, const void* data)
{
    if (!g_errorCallback) return 1;
    return g_errorCallback(level, data);
}

void* MILGetErrorCallbackData() { return g_errorCallbackData; }

void MILReportFailure(const char* description, const char* file, int line)
{
    char* buffer = static_cast<char*>(std::malloc(MIL_ERROR_BUFFER_SIZE));
    if (!buffer) return;
    std::snprintf(buffer, MIL_ERROR_BUFFER_SIZE, "MIL : %s\n\t[ File <%s>  Line <%d> ]\n", description ? description : "",
                  file ? file : "", line);
    MILReportError(0, buffer);
    std::free(buffer);
}

void MILReportNullEntity(const char* file, int line) { MILReportFailure(MIL_NULL_ENTITY_TEXT, file, line); }

MILErrorModule::MILErrorModule(const char* name, const MILErrorEntry* table) : m_name(name), m_table(table)
{
    if (m_table)
        while (m_table[m_count].name) ++m_count;
    m_index = MILRegisterErrorModule(this);
}

MILErrorModule::~MILErrorModule()
{
    // Leave no pointer to this module behind: a lookup after it is gone finds an empty slot.
    // Once no module is left the registry is back to its state at load.
    Registry& r = g_registry;
    bool anyLeft = false;
    for (int i = 0; i < r.count; ++i) {
        if (r.modules[i] == this) r.modules[i] = nullptr;
        if (r.modules[i]) anyLeft = true;
    }
    if (!anyLeft && r.modules) {
        delete[] r.modules;
        r = Registry{};
    }
    m_name = nullptr;
}

int MILErrorModule::Code(int local) const { return local + (m_index + 1) * g_registry.base; }

MILErrorEntry MILErrorModule::Entry(int i) const
{
    if (i < 0 || i >= m_count) return {nullptr, nullptr};
    return m_table[i];
}

int MILRegisterErrorModule(MILErrorModule* module)
{
    if (!module) return -1;
    Registry& r = g_registry;
    while (r.base <= module->Count()) {
        if (r.base > INT_MAX / 10) break;  // a table this large cannot be numbered in an int
        r.base = r.base == 0 ? 10 : r.base * 10;
    }
    if (r.count == r.capacity) {
        int capacity = r.capacity + kRegistryGrowth;
        auto** grown = new MILErrorModule*[capacity]();
        for (int i = 0; i < r.count; ++i) grown[i] = r.modules[i];
        delete[] r.modules;
        r.modules = grown;
        r.capacity = capacity;
    }
    r.modules[r.count] = module;
    return r.count++;
}

int MILErrorBase() { return g_registry.base; }

MILErrorEntry MILErrorText(int code)
{
    if (code == 0) return {"SUCCESS", nullptr};
    int position = PositionOf(code);
    if (position < 0) return {nullptr, nullptr};
    MILErrorModule* module = g_registry.modules[position];
    if (!module) return {nullptr, nullptr};
    return module->Entry(code % g_registry.base);
}

MILErrorModule* MILErrorModuleOf(int code)
{
    int position = PositionOf(code);
    return position < 0 ? nullptr : g_registry.modules[position];
}

void MILSetProgressCallback(MILProgressCallback callback) { g_progressCallback = callback; }

int MILReportProgress(int code, int value)
{
    if (!g_progressCallback) return 1;
    return g_progressCallback(code, value);
}
