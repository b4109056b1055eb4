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

// The module a code belongs to: one given its first code whose range holds the code, else the
// module at the code's position unless that one numbers its codes itself; null for none.
MILErrorModule* ModuleFor(int code)
{
    const Registry& r = g_registry;
    if (code <= 0 || r.base <= 0) return nullptr;
    for (int i = 0; i < r.count; ++i) {
        MILErrorModule* m = r.modules[i];
        if (m && m->FirstCode() >= 0 && code >= m->FirstCode() && code - m->FirstCode() < m->Count()) return m;
    }
    int position = code / r.base - 1;
    if (position < 0 || position >= r.count) return nullptr;
    MILErrorModule* m = r.modules[position];
    return m && m->FirstCode() < 0 ? m : nullptr;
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

MILErrorModule::MILErrorModule(const char* name, const MILErrorEntry* table) : MILErrorModule(name, table, -1) {}

MILErrorModule::MILErrorModule(const char* name, const MILErrorEntry* table, int firstCode)
    : m_name(name), m_firstCode(firstCode < 0 ? -1 : firstCode), m_table(table)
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

int MILErrorModule::Code(int local) const
{
    if (m_firstCode >= 0) return m_firstCode + local;
    return local + (m_index + 1) * g_registry.base;
}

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
    MILErrorModule* module = ModuleFor(code);
    if (!module) return {nullptr, nullptr};
    return module->Entry(module->FirstCode() >= 0 ? code - module->FirstCode() : code % g_registry.base);
}

MILErrorModule* MILErrorModuleOf(int code) { return ModuleFor(code); }

void MILSetProgressCallback(MILProgressCallback callback) { g_progressCallback = callback; }

int MILReportProgress(int code, int value)
{
    if (!g_progressCallback) return 1;
    return g_progressCallback(code, value);
}
