#pragma once

// Host body wrapper: one counted body pointer, one status-returning method per host request.

#include "MIL/MDLHandle.h"
#include "MIL/MILEntityList.h"
#include "MIL/MILResult.h"
#include "platform/host/IBody2.h"

class MDLBody : public MDLHandle<IBody2> {
public:
    using MDLHandle::MDLHandle;
    using MDLHandle::operator=;
    MDLBody() = default;

    MILResult<int> GetNumFaces() const;
    // Adds every face (counted, duplicates not checked) and answers the body's face count; a
    // body without faces leaves the list as it was.
    MILResult<int> GetAllFaces(MILEntityList& list) const;
    // Adds the body's edges that the list lacks and answers the list's count afterwards. A
    // failing host request gives status 0 and value 0 without a report.
    MILResult<int> GetAllEdges(MILEntityList& list) const;
};
