#pragma once

// Named string attributes on host entities. A definition is registered with the host once;
// after that every entity can carry one text under it. Each text is written with a marker of
// the entity's owner so that a text copied onto an entity of another owner reads as absent.
// Definition names start with a process-wide prefix that the using tool sets.

#include <string>
#include <string_view>

#include "MIL/MDLEntity.h"

class MDLBody;

// The prefix is copied; null until set.
void MILSetAttribPrefix(const char* text);
const char* MILGetAttribPrefix();
void MILFreeAttribPrefix();

class MDLAttribDef {
public:
    // Asks the host to define name, then name followed by 1, 2, ... until it accepts one; a name
    // this process has had defined before gets the identifier it got then, without asking.
    // Identifier 0 when the entity is null or the host fails the request.
    MDLAttribDef(const char* name, const MDLEntity& entity);
    // The layer's object only: the host keeps the definition.
    virtual ~MDLAttribDef() = default;
    MDLAttribDef(const MDLAttribDef&) = delete;
    MDLAttribDef& operator=(const MDLAttribDef&) = delete;

    // A new definition named prefix + name (the name alone while no prefix is set).
    static MDLAttribDef* CreatePrefixed(const char* name, const MDLEntity& entity);

    int GetId() const { return m_id; }

private:
    int m_id = 0;
};

class MOD_ATTRIB_DEF : public MDLAttribDef {
public:
    using MDLAttribDef::MDLAttribDef;
    // A new definition named prefix + name; null, without asking the host, while no prefix is
    // set.
    static MOD_ATTRIB_DEF* Create(const char* name, const MDLEntity& entity);
};

// Deletes the definition a pointer holds and clears the pointer.
void MILDeleteAttribDef(MDLAttribDef*& definition);

// Stores text + "/*" + owner text + "*/" (text alone for an entity without owner). Nothing for
// a null entity or definition.
void MILSetAttribText(const char* text, const MDLEntity& entity, const MDLAttribDef* definition);

// Writes texts under one definition on many entities in a row, each stored as MILSetAttribText
// stores it, for a tool that attaches an object to every edge and face of a body. Every entity
// is asked for its owner; the owner's text is asked once for each owner object met that gives
// one, which the writer holds until the next one (so no other owner can take its address
// meanwhile), and the string handed to the host is kept from one text to the next.
class MILAttribTextWriter {
public:
    explicit MILAttribTextWriter(const MDLAttribDef* definition) : m_definition(definition) {}
    ~MILAttribTextWriter();
    MILAttribTextWriter(const MILAttribTextWriter&) = delete;
    MILAttribTextWriter& operator=(const MILAttribTextWriter&) = delete;

    // Nothing for a null entity or definition.
    void Write(std::string_view text, IEntity* entity);

private:
    // The marker of the entity's owner; empty when it has none or its text cannot be read.
    std::string_view MarkerOf(IEntity* entity);

    const MDLAttribDef* m_definition;
    IEntityOwner* m_owner = nullptr;  // the owner last met that gave its text, held
    std::string m_marker;             // its marker; empty when the last owner asked gave no text
    BSTR m_value = nullptr;           // the last string handed to the host
};
// A new copy (delete[] it) of the stored text with the owner marker removed; null when the
// entity is null, carries no text, or the text lacks this owner's marker.
char* MILGetAttribText(const MDLEntity& entity, const MDLAttribDef* definition);
// The host's answer to removing the attribute.
bool MILRemoveAttribText(const MDLEntity& entity, const MDLAttribDef* definition);
bool MILRemoveAttribText(IEntity* entity, const MDLAttribDef* definition);

// Cache of recognised curves (on edges) and surfaces (on faces).
void MILDefineCacheAttribs(const MDLEntity& entity);
const MDLAttribDef* MILCurveAttribDef();
const MDLAttribDef* MILSurfaceAttribDef();
void MILFreeCacheAttribs();

void MILSetCurveAttribText(const char* text, const MDLEntity& edge);
char* MILGetCurveAttribText(const MDLEntity& edge);
void MILRemoveCurveAttrib(const MDLEntity& edge);
void MILSetSurfaceAttribText(const char* text, const MDLEntity& face);
char* MILGetSurfaceAttribText(const MDLEntity& face);
void MILRemoveSurfaceAttrib(const MDLEntity& face);
// Removes the cached texts from every face and edge of the body, so that recognition runs
// again (after the body has moved, for instance).
void MILClearCacheAttribs(const MDLBody& body);
