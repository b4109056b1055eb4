#include "MIL/MDLAttribDef.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "MIL/CV/MDL/MDLBody.h"
#include "MIL/CV/MDL/MDLFace.h"
#include "platform/com/ComBase.h"

namespace {

char* g_prefix = nullptr;
MDLAttribDef* g_curveDef = nullptr;
MDLAttribDef* g_surfaceDef = nullptr;

// A host that keeps refusing every candidate would otherwise be asked forever.
constexpr int kMaxNameAttempts = 100000;

// The identifiers this process obtained, by the name asked for. The host keeps a definition for
// the life of the process and refuses its name a second time, so asking again would register
// name1, name2, ... on every use and lengthen the search each time: a name asked for before
// gets its identifier back.
std::map<std::string, int>& RegisteredIds()
{
    static std::map<std::string, int> ids;
    return ids;
}

std::string Prefixed(const char* name)
{
    std::string full = g_prefix ? g_prefix : "";
    full += name ? name : "";
    return full;
}

// The entity's owner object (Release it), or null when it has none.
IEntityOwner* OwnerOf(IEntity* entity)
{
    IEntityOwner* owner = nullptr;
    if (FAILED(entity->IGetOwner(&owner)) && owner) {
        owner->Release();
        owner = nullptr;
    }
    return owner;
}

// The owner's marker, "/*" + its text + "*/", or false, with the marker empty, when the owner
// gives no text.
bool OwnerMarker(IEntityOwner* owner, std::string& marker)
{
    marker.clear();
    BSTR text = nullptr;
    const HRESULT hr = owner->GetOwnerText(&text);
    if (SUCCEEDED(hr)) {
        const unsigned length = SysStringLen(text);
        marker.reserve(length + 4);
        marker += "/*";
        marker.append(text ? text : "", length);
        marker += "*/";
    }
    SysFreeString(text);
    return SUCCEEDED(hr);
}

// The entity's owner marker, or false when the entity has no owner.
bool OwnerMarker(IEntity* entity, std::string& marker)
{
    marker.clear();
    IEntityOwner* owner = OwnerOf(entity);
    if (!owner) return false;
    const bool marked = OwnerMarker(owner, marker);
    owner->Release();
    return marked;
}

char* CopyOut(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Creates a cache definition through the entity; a definition the host refused is not kept,
// so the next use with a proper entity defines it.
void DefineOnce(MDLAttribDef*& definition, const char* name, const MDLEntity& entity)
{
    if (definition) return;
    definition = MDLAttribDef::CreatePrefixed(name, entity);
    if (definition->GetId() == 0) MILDeleteAttribDef(definition);
}

}  // namespace

void MILSetAttribPrefix(const char* text)
{
    char* copy = nullptr;
    if (text) {
        copy = new char[std::strlen(text) + 1];
        std::strcpy(copy, text);
    }
    delete[] g_prefix;
    g_prefix = copy;
}

const char* MILGetAttribPrefix() { return g_prefix; }

void MILFreeAttribPrefix()
{
    delete[] g_prefix;
    g_prefix = nullptr;
}

MDLAttribDef::MDLAttribDef(const char* name, const MDLEntity& entity)
{
    IEntity* host = entity.GetHostPtr();
    if (!host) return;
    const std::string base = name ? name : "";
    const auto known = RegisteredIds().find(base);
    if (known != RegisteredIds().end()) {
        m_id = known->second;
        return;
    }
    for (int i = 0; i < kMaxNameAttempts; ++i) {
        const std::string candidate = i == 0 ? base : base + std::to_string(i);
        BSTR text = SysAllocStringFrom(candidate);
        long id = 0;
        HRESULT hr = host->IDefineStringAttribute(text, &id);
        SysFreeString(text);
        if (FAILED(hr)) return;
        if (id != 0) {
            m_id = static_cast<int>(id);
            RegisteredIds()[base] = m_id;
            return;
        }
    }
}

MDLAttribDef* MDLAttribDef::CreatePrefixed(const char* name, const MDLEntity& entity)
{
    return new MDLAttribDef(Prefixed(name).c_str(), entity);
}

MOD_ATTRIB_DEF* MOD_ATTRIB_DEF::Create(const char* name, const MDLEntity& entity)
{
    if (!g_prefix) return nullptr;
    return new MOD_ATTRIB_DEF(Prefixed(name).c_str(), entity);
}

void MILDeleteAttribDef(MDLAttribDef*& definition)
{
    delete definition;
    definition = nullptr;
}

void MILSetAttribText(const char* text, const MDLEntity& entity, const MDLAttribDef* definition)
{
    MILAttribTextWriter(definition).Write(text ? text : "", entity.GetHostPtr());
}

MILAttribTextWriter::~MILAttribTextWriter()
{
    if (m_owner) m_owner->Release();
    SysFreeString(m_value);
}

std::string_view MILAttribTextWriter::MarkerOf(IEntity* entity)
{
    IEntityOwner* owner = OwnerOf(entity);
    if (!owner) return {};
    if (owner == m_owner) {
        owner->Release();
        return m_marker;
    }
    if (m_owner) m_owner->Release();
    m_owner = owner;
    // An owner that gave no text is asked again at the next entity, as a text written alone asks.
    if (!OwnerMarker(owner, m_marker)) {
        m_owner->Release();
        m_owner = nullptr;
    }
    return m_marker;
}

void MILAttribTextWriter::Write(std::string_view text, IEntity* entity)
{
    if (!entity || !m_definition) return;
    const std::string_view marker = MarkerOf(entity);
    const auto length = static_cast<UINT>(text.size() + marker.size());
    // The host copies the string it is given: the same one serves the next text of its length.
    if (!m_value || SysStringLen(m_value) != length) {
        SysFreeString(m_value);
        m_value = SysAllocStringLen(nullptr, length);
    }
    if (m_value) std::copy(marker.begin(), marker.end(), std::copy(text.begin(), text.end(), m_value));
    entity->ISetStringAttribute(m_definition->GetId(), m_value);
}

char* MILGetAttribText(const MDLEntity& entity, const MDLAttribDef* definition)
{
    IEntity* host = entity.GetHostPtr();
    if (!host || !definition) return nullptr;
    BSTR value = nullptr;
    HRESULT hr = host->IGetStringAttribute(definition->GetId(), &value);
    if (hr != S_OK) {
        SysFreeString(value);
        return nullptr;
    }
    std::string text = halvory::com::ToString(value);
    SysFreeString(value);

    std::string marker;
    if (OwnerMarker(host, marker)) {
        std::string::size_type at = text.find(marker);
        if (at == std::string::npos) return nullptr;
        for (; at != std::string::npos; at = text.find(marker, at)) text.erase(at, marker.size());
    }
    return CopyOut(text);
}

bool MILRemoveAttribText(const MDLEntity& entity, const MDLAttribDef* definition)
{
    return MILRemoveAttribText(entity.GetHostPtr(), definition);
}

bool MILRemoveAttribText(IEntity* host, const MDLAttribDef* definition)
{
    if (!host || !definition) return false;
    VARIANT_BOOL removed = 0;
    if (FAILED(host->IRemoveAttribute(definition->GetId(), &removed))) return false;
    return removed != 0;
}

void MILDefineCacheAttribs(const MDLEntity& entity)
{
    if (g_curveDef && g_surfaceDef) return;
    DefineOnce(g_curveDef, "TRV_AFR_MIL_CURVE_ATTRIB_DEF", entity);
    DefineOnce(g_surfaceDef, "TRV_AFR_MIL_SURFACE_ATTRIB_DEF", entity);
}

const MDLAttribDef* MILCurveAttribDef() { return g_curveDef; }
const MDLAttribDef* MILSurfaceAttribDef() { return g_surfaceDef; }

void MILFreeCacheAttribs()
{
    MILDeleteAttribDef(g_curveDef);
    MILDeleteAttribDef(g_surfaceDef);
}

void MILSetCurveAttribText(const char* text, const MDLEntity& edge)
{
    MILDefineCacheAttribs(edge);
    MILSetAttribText(text, edge, g_curveDef);
}

char* MILGetCurveAttribText(const MDLEntity& edge)
{
    MILDefineCacheAttribs(edge);
    return MILGetAttribText(edge, g_curveDef);
}

void MILRemoveCurveAttrib(const MDLEntity& edge)
{
    MILDefineCacheAttribs(edge);
    MILRemoveAttribText(edge, g_curveDef);
}

void MILSetSurfaceAttribText(const char* text, const MDLEntity& face)
{
    MILDefineCacheAttribs(face);
    MILSetAttribText(text, face, g_surfaceDef);
}

char* MILGetSurfaceAttribText(const MDLEntity& face)
{
    MILDefineCacheAttribs(face);
    return MILGetAttribText(face, g_surfaceDef);
}

void MILRemoveSurfaceAttrib(const MDLEntity& face)
{
    MILDefineCacheAttribs(face);
    MILRemoveAttribText(face, g_surfaceDef);
}

void MILClearCacheAttribs(const MDLBody& body)
{
    MILEntityList faces;
    body.GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) {
        MDLEntity entity = MDLFace(static_cast<IFace2*>(faces.GetAt(i))).GetEntity().value;
        MILRemoveSurfaceAttrib(entity);
    }
    MILEntityList edges;
    body.GetAllEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) {
        // Edges answer the generic entity interface like every topology object.
        IEntity* host = nullptr;
        auto* edge = static_cast<IUnknown*>(edges.GetAt(i));
        if (!edge || edge->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&host)) != S_OK) continue;
        MDLEntity entity(host);
        host->Release();
        MILRemoveCurveAttrib(entity);
    }
}
