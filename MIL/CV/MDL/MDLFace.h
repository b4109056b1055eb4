#pragma once

// Host face wrapper: one counted face pointer, one status-returning method per host request.

#include "MIL/MDLEntity.h"
#include "MIL/MDLHandle.h"
#include "MIL/MILResult.h"
#include "platform/host/IFace2.h"

class MDLFace : public MDLHandle<IFace2> {
public:
    using MDLHandle::MDLHandle;
    using MDLHandle::operator=;
    MDLFace() = default;

    // The face's generic entity, the carrier of its attributes.
    MILResult<MDLEntity> GetEntity() const;
};
