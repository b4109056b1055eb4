#include "MIL/CV/MDL/MDLBody.h"

#include <cmath>
#include <vector>

#include "MIL/CV/MDL/MDLEdge.h"
#include "MIL/CV/MDL/MDLFace.h"
#include "MIL/CV/MDL/MDLFamily.h"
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
    if (!body) return MDL_NULL_ENTITY(result);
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

MILResult<bool> MDLBody::GetMassProperties(mil_position* centre, double* v3, double* v4, double* v5, double* v6,
                                           double* v7, double* v8, double* v9, double* v10, double* v11) const
{
    MILResult<bool> result;
    IBody2* body = GetHostPtr();
    if (!body) return MDL_NULL_ENTITY(result);
    double v[12] = {};
    if (body->IGetMassProperties(1.0, v) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IBody::IGetMassProperties in MDLBody::GetMassProperties() ]");
    if (centre) *centre = mil_position(v[0], v[1], v[2]);
    double* outs[9] = {v3, v4, v5, v6, v7, v8, v9, v10, v11};
    for (int i = 0; i < 9; ++i)
        if (outs[i]) *outs[i] = v[3 + i];
    result.value = true;
    return result;
}

MILResult<mil_box> MDLBody::GetBox() const
{
    MILResult<mil_box> result;
    IBody2* body = GetHostPtr();
    if (!body) return MDL_NULL_ENTITY(result);
    double v[6] = {};
    if (body->IGetBodyBox(v) != S_OK) return MDL_API_FAILURE(result, "CV API Failure: [ IBody::IGetBodyBox in MDLBody::GetBox() ]");
    result.value = mil_box(mil_position(v[0], v[1], v[2]), mil_position(v[3], v[4], v[5]));
    return result;
}

MILResult<MDLFace> MDLBody::GetFirstFace() const
{
    MILResult<MDLFace> result;
    IBody2* body = GetHostPtr();
    if (!body) return MDL_NULL_ENTITY(result);
    IFace2* face = nullptr;
    if (body->IGetFirstFace(&face) != S_OK) {
        if (face) face->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IBody::IGetFirstFace in MDLBody::GetFirstFace() ]");
    }
    result.value = face;
    if (face) face->Release();
    return result;
}

MILResult<MDLEdge> MDLBody::GetFirstEdge() const
{
    MILResult<MDLEdge> result;
    if (!GetHostPtr()) return MDL_NULL_ENTITY(result);
    return result;
}

MILResult<int> MDLBody::GetAllVertices(MILEntityList& list) const
{
    MILResult<int> result;
    if (!GetHostPtr()) return MDL_NULL_ENTITY(result);
    MILEntityList edges;
    GetAllEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) {
        const MDLEdge edge(static_cast<IEdge*>(edges.GetAt(i)));
        const MDLVertex start = edge.GetStartVertex().value;
        if (!start.IsNull()) list.AddUnique(start.GetHostPtr());
        const MDLVertex end = edge.GetEndVertex().value;
        if (!end.IsNull()) list.AddUnique(end.GetHostPtr());
    }
    result.value = list.GetCount();
    return result;
}

MILResult<bool> MDLBody::GetIntersectionEdges(const MDLBody& tool, MILEntityList& list) const
{
    MILResult<bool> result;
    IBody2* body = GetHostPtr();
    if (!body) return MDL_NULL_ENTITY(result);
    if (!tool.GetHostPtr()) return MDL_NULL_ENTITY(result);
    long n = 0;
    if (body->IGetIntersectionEdgeCount(tool.GetHostPtr(), &n) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IBody::IGetIntersectionEdgeCount in MDLBody::GetIntersectionEdges() ]");
    if (n > 0) {
        std::vector<IEdge*> pairs(static_cast<size_t>(2 * n), nullptr);
        const HRESULT hr = body->IGetIntersectionEdges(tool.GetHostPtr(), 2 * n, pairs.data());
        if (hr == S_OK)
            for (long i = 0; i < 2 * n; i += 2) list.Add(pairs[static_cast<size_t>(i)]);
        for (IEdge* edge : pairs)
            if (edge) edge->Release();
        if (hr != S_OK)
            return MDL_API_FAILURE(result, "CV API Failure: [ IBody::IGetIntersectionEdges in MDLBody::GetIntersectionEdges() ]");
    }
    result.value = true;
    return result;
}

MILResult<bool> MDLBody::RemoveRedundantTopology() const
{
    MILResult<bool> result;
    IBody2* body = GetHostPtr();
    if (!body) return MDL_NULL_ENTITY(result);
    VARIANT_BOOL done = 0;
    if (body->RemoveRedundantTopology(&done) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IBody::RemoveRedundantTopology in MDLBody::RemoveRedundantTopology() ]");
    result.value = done == 1;
    return result;
}

MILResult<bool> MDLBody::Trandform(const mil_transform* transform) const
{
    MILResult<bool> result;
    IBody2* body = GetHostPtr();
    if (!body) return MDL_NULL_ENTITY(result);
    double data[16];
    MDLTransformData(transform, data);
    VARIANT_BOOL done = 0;
    if (body->ISetXform(data, &done) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IBody::ISetXformin MDLBody::Trandform() ]");
    result.value = done == 1;
    return result;
}

MILResult<MDLBody> MDLBody::Copy() const
{
    MILResult<MDLBody> result;
    IBody2* body = GetHostPtr();
    if (!body) return MDL_NULL_ENTITY(result);
    IBody2* copy = nullptr;
    if (body->ICopy(&copy) != S_OK) {
        if (copy) copy->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IBody::ICopy in MDLBody::Copy() ]");
    }
    result.value = copy;
    if (copy) copy->Release();
    return result;
}

MILResult<bool> MDLBody::MILCheck(bool& valid) const
{
    MILResult<bool> result;
    valid = false;
    IBody2* body = GetHostPtr();
    if (!body) return MDL_NULL_ENTITY(result);
    long answer = 0;
    if (body->Check(&answer) != S_OK) return MDL_API_FAILURE(result, "CV API Failure: [ IBody::Check in MDLBody::MILCheck() ]");
    valid = (answer & 0xff) != 0;
    result.value = true;
    return result;
}

MILResult<bool> MDLBody::IsValid() const
{
    bool bySurfaces = true;
    MILGetOption(0, bySurfaces);
    if (bySurfaces) return HasSurfaceOnEveryFace();
    MILResult<bool> result;
    bool valid = false;
    MILResult<bool> checked = MILCheck(valid);
    if (checked.status == MIL_STATUS_NULL_ENTITY) return checked;
    result.value = checked.value && valid;
    return result;
}

MILResult<bool> MDLBody::HasSurfaceOnEveryFace() const
{
    MILResult<bool> result;
    MILEntityList faces;
    GetAllFaces(faces);
    if (faces.GetCount() == 0) return result;
    for (int i = 0; i < faces.GetCount(); ++i)
        if (MDLFace(static_cast<IFace2*>(faces.GetAt(i))).GetSurface().value.IsNull()) return result;
    result.value = true;
    return result;
}

MILResult<bool> MDLBody::GetExtremePoint(const mil_vector& direction, mil_position& point) const
{
    MILResult<bool> result;
    IBody2* body = GetHostPtr();
    if (!body) return MDL_NULL_ENTITY(result);
    double x = 0, y = 0, z = 0;
    long flag = 0;
    if (body->GetExtremePoint(direction.x, direction.y, direction.z, &x, &y, &z, &flag) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IBody::GetExtremePoint in MDLBody::GetExtremePoint() ]");
    point = mil_position(x, y, z);
    result.value = true;
    return result;
}

MILResult<bool> MDLBody::CheckIfSheet() const
{
    MILResult<bool> result;
    IBody2* body = GetHostPtr();
    if (!body) return MDL_NULL_ENTITY(result);
    long type = 0;
    if (body->GetType(&type) != S_OK) return MDL_API_FAILURE(result, "CV API Failure: [ IBody::GetType in MDLBody::CheckIfSheet() ]");
    result.value = type == 1;
    return result;
}

MILResult<bool> MDLBody::AlignToXAxis(const mil_position& point, const mil_vector& direction, mil_transform& forward,
                                      mil_transform& back) const
{
    const double a = std::atan2(direction.y, direction.z);
    const double b = std::atan2(std::sqrt(direction.y * direction.y + direction.z * direction.z), direction.x);
    const mil_vector p(point.x, point.y, point.z);
    forward = mil_transform::translation(-p);
    const mil_transform aboutX = mil_transform::rotation(a, mil_x_axis);
    const mil_transform aboutY = mil_transform::rotation(b, mil_y_axis);
    forward.compose_with(&aboutX);
    forward.compose_with(&aboutY);
    back = mil_transform::rotation(-b, mil_y_axis);
    const mil_transform backX = mil_transform::rotation(-a, mil_x_axis);
    const mil_transform backP = mil_transform::translation(p);
    back.compose_with(&backX);
    back.compose_with(&backP);
    MILResult<bool> result;
    result.value = Trandform(&forward).value;
    return result;
}

MILResult<bool> MDLBody::Discard() const
{
    MILResult<bool> result;
    result.value = true;
    return result;
}
