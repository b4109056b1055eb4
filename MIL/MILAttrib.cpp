#include "MIL/MILAttrib.h"

#include "MIL/MILPointerTable.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Objects alive in this process. Allocated once and never freed, so that attributes living in
// static storage can still leave it during shutdown.
struct LiveSet {
    std::mutex mutex;
    MILPointerTable<MILAttrib*> objects;
};

// A comparison may attach objects on a worker thread while the user-interface thread reads.
LiveSet& LiveAttribs()
{
    static auto* live = new LiveSet;
    return *live;
}

// The object a stored text names: the whole text must be one "%p" value, and the address must
// belong to a live object. Nothing else is ever turned into a pointer.
MILAttrib* ObjectNamedBy(const char* text)
{
    if (!text || !*text) return nullptr;
    void* address = nullptr;
    int used = 0;
    if (std::sscanf(text, "%p%n", &address, &used) != 1) return nullptr;
    if (used <= 0 || static_cast<std::size_t>(used) != std::strlen(text)) return nullptr;
    LiveSet& live = LiveAttribs();
    std::lock_guard lock(live.mutex);
    MILAttrib* const* object = live.objects.Find(address);
    return object ? *object : nullptr;
}

}  // namespace

MILAttrib::MILAttrib(const MDLEntity& entity, const MDLAttribDef* definition)
{
    MILAttribTextWriter writer(definition);
    Attach(entity.GetHostPtr(), writer);
}

MILAttrib::MILAttrib(IEntity* entity, MILAttribTextWriter& writer) { Attach(entity, writer); }

void MILAttrib::Attach(IEntity* entity, MILAttribTextWriter& writer)
{
    {
        LiveSet& live = LiveAttribs();
        std::lock_guard lock(live.mutex);
        live.objects.Set(this, this);
    }
    // The text "%p" gives: "0x" and the address in lowercase hexadecimal, written without the
    // formatting machinery (every edge and face of a named body takes one).
    char text[2 + 2 * sizeof(void*)] = {'0', 'x'};
    char* const end = std::to_chars(text + 2, text + sizeof text, reinterpret_cast<std::uintptr_t>(this), 16).ptr;
    writer.Write(std::string_view(text, static_cast<std::size_t>(end - text)), entity);
}

MILAttrib::~MILAttrib()
{
    LiveSet& live = LiveAttribs();
    std::lock_guard lock(live.mutex);
    live.objects.Erase(this);
}

MILAttrib* MILGetAttrib(const MDLEntity& entity, const MDLAttribDef* definition)
{
    char* text = MILGetAttribText(entity, definition);
    MILAttrib* object = ObjectNamedBy(text);
    delete[] text;
    return object;
}

MILAttrib* MILDetachAttrib(const MDLEntity& entity, const MDLAttribDef* definition, bool destroy, bool* removed)
{
    MILAttrib* object = MILGetAttrib(entity, definition);
    if (!object) return nullptr;
    if (MILRemoveAttribText(entity, definition) && removed) *removed = true;
    if (destroy) {
        delete object;
        return nullptr;
    }
    return object;
}

bool MILRemoveAttrib(const MDLEntity& entity, const MDLAttribDef* definition)
{
    bool removed = false;
    MILDetachAttrib(entity, definition, false, &removed);
    return removed;
}
