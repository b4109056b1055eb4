#pragma once

// Objects of this program attached to host entities. An attached object's address is stored
// as text under a definition; reading the text back gives the object, but only while it is
// alive in this process: every MILAttrib registers itself on construction and leaves the
// registry when destroyed, and a text naming no registered object reads as none. Detach an
// object (MILDetachAttrib) before deleting it so that no text names it.

#include "MIL/MDLAttribDef.h"

class MILAttrib {
public:
    // Attaches the new object to the entity at once.
    MILAttrib(const MDLEntity& entity, const MDLAttribDef* definition);
    // The same through a writer of the texts of many objects in a row.
    MILAttrib(IEntity* entity, MILAttribTextWriter& writer);
    virtual ~MILAttrib();
    MILAttrib(const MILAttrib&) = delete;
    MILAttrib& operator=(const MILAttrib&) = delete;

private:
    void Attach(IEntity* entity, MILAttribTextWriter& writer);
};

// Base of the body comparison's attribute classes.
class MOD_ATTRIB : public MILAttrib {
public:
    using MILAttrib::MILAttrib;
};

// The object attached under the definition, or null when there is none or the text names no
// live object of this process.
MILAttrib* MILGetAttrib(const MDLEntity& entity, const MDLAttribDef* definition);
// Removes the attribute of the attached object (removed set true when the host confirms);
// with destroy the object is deleted and null answered, else the object. Null, with removed
// untouched, when nothing is attached.
MILAttrib* MILDetachAttrib(const MDLEntity& entity, const MDLAttribDef* definition, bool destroy,
                           bool* removed = nullptr);
// Detaches without destroying; false when nothing was removed.
bool MILRemoveAttrib(const MDLEntity& entity, const MDLAttribDef* definition);
