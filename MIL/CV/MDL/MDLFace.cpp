#include "MIL/CV/MDL/MDLFace.h"

#include "MIL/MILError.h"

MILResult<MDLEntity> MDLFace::GetEntity() const
{
    MILResult<MDLEntity> result;
    IFace2* face = GetHostPtr();
    if (!face) {
        MILReportNullEntity(__FILE__, __LINE__);
        result.status = MIL_STATUS_NULL_ENTITY;
        return result;
    }
    IEntity* entity = nullptr;
    if (face->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity)) != S_OK || !entity) {
        if (entity) entity->Release();
        MILReportFailure("CV API Failure: [ IFace::QueryInterface in MDLFace::GetEntity() ]", __FILE__, __LINE__);
        result.status = MIL_STATUS_API_FAILURE;
        return result;
    }
    result.value = entity;
    entity->Release();
    return result;
}
