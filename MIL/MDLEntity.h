#pragma once

// Counted handle of the host's generic entity interface: the carrier of string attributes.
// The wrappers' GetEntity methods answer one.

#include "MIL/MDLHandle.h"
#include "platform/host/IEntity.h"

class MDLEntity : public MDLHandle<IEntity> {
public:
    using MDLHandle::MDLHandle;
    using MDLHandle::operator=;
    MDLEntity() = default;
};
