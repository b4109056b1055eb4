#include "MIL/CV/MDL/MDLBody.h"

#include <vector>

#include "MIL/MILError.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"

MILResult<int> MDLBody::GetNumFaces() const
{
    MILResult<int> result;
    IBody2* body = GetHostPtr();
    if (!body) {
        MILReportNullEntity(__FILE__, __LINE__);
        result.status = MIL_STATUS_NULL_ENTITY;
        return result;
    }
    long count = 0;
    if (body->GetFaceCount(&count) != S_OK) {
        MILReportFailure("CV API Failure: [ IBody::GetFaceCount in MDLBody::GetNumFaces() ]", __FILE__, __LINE__);
        result.status = MIL_STATUS_API_FAILURE;
        return result;
    }
    result.value = static_cast<int>(count);
    return result;
}

MILResult<int> MDLBody::GetAllFaces(MILEntityList& list) const
{
    MILResult<int> result;
    MILResult<int> count = GetNumFaces();
    if (count.status != MIL_STATUS_OK) {
        // Already reported by GetNumFaces; a failure is not passed off as an empty body.
        result.status = count.status;
        return result;
    }
    const int n = count.value;
    if (n <= 0) return result;

    IEnumFaces2* faces = nullptr;
    if (GetHostPtr()->EnumFaces(&faces) != S_OK || !faces) {
        if (faces) faces->Release();
        MILReportFailure("CV API Failure: [ IBody::EnumFaces in MDLBody::GetAllFaces() ]", __FILE__, __LINE__);
        result.status = MIL_STATUS_API_FAILURE;
        return result;
    }
    std::vector<IFace2*> fetched(static_cast<size_t>(n), nullptr);
    long got = 0;
    HRESULT hr = faces->Next(n, fetched.data(), &got);
    faces->Release();
    if (hr != S_OK || got != n) {
        for (IFace2* face : fetched)
            if (face) face->Release();
        MILReportFailure("Corvane API Failure : [ IEnumFaces::Next() in MOD_BODY::all_faces() ]", __FILE__, __LINE__);
        result.status = MIL_STATUS_API_FAILURE;
        return result;
    }
    for (IFace2* face : fetched) {
        list.Add(face);
        if (face) face->Release();
    }
    result.value = n;
    return result;
}

MILResult<int> MDLBody::GetAllEdges(MILEntityList& list) const
{
    MILResult<int> result;
    IBody2* body = GetHostPtr();
    if (!body) return result;
    IBody2Ex* extended = nullptr;
    if (body->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(&extended)) != S_OK || !extended) {
        if (extended) extended->Release();
        return result;
    }
    long count = 0;
    if (extended->GetEdgeCount(&count) != S_OK || count <= 0) {
        extended->Release();
        return result;
    }
    std::vector<IEdge*> edges(static_cast<size_t>(count), nullptr);
    HRESULT hr = extended->IGetEdges(count, edges.data());
    extended->Release();
    for (IEdge* edge : edges) {
        if (hr == S_OK) list.AddUnique(edge);
        if (edge) edge->Release();
    }
    if (hr != S_OK) return result;
    result.value = list.GetCount();
    return result;
}
