/*
 * Turns requests on one face into calls on the host's face interface and returns each answer with
 * a status. The usual path is to fetch the held pointer, report a null one, make the call, report
 * a failure, and only then fill the value. Objects the host hands out go into a handle or list
 * before the host's own reference is released. IsOnFace builds on the face's edges and
 * GetFaceExtreme on a temporary sheet body, so changes to GetEdges or CreateSheetBody reach them
 * too.
 */
#include "MIL/CV/MDL/MDLFace.h"

#include <vector>

#include "MIL/CV/MDL/MDLEdge.h"
#include "MIL/CV/MDL/MDLFamily.h"
#include "MIL/CV/MDL/MDLLoop.h"
#include "MIL/MILError.h"
#include "platform/host/IBody2.h"
#include "platform/host/IEdge.h"
#include "platform/host/ILoop2.h"
#include "platform/host/ISurface.h"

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
    // The entity is another interface of the same host object, and QueryInterface adds a reference
    // when it succeeds. S_OK with a null pointer counts as a failure too, because the Release
    // further down does not test the pointer.
    if (face->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity)) != S_OK || !entity) {
        if (entity) entity->Release();
        MILReportFailure("CV API Failure: [ IFace::QueryInterface in MDLFace::GetEntity() ]", __FILE__, __LINE__);
        result.status = MIL_STATUS_API_FAILURE;
        return result;
    }
    result.value = entity;
    // The handle counts its own reference, so the one from QueryInterface is dropped only after
    // the assignment; the other way round the object could be gone before it is stored.
    entity->Release();
    return result;
}

MILResult<bool> MDLFace::GetSense() const
{
    MILResult<bool> result;
    IFace2* face = GetHostPtr();
    if (!face) return MDL_NULL_ENTITY(result);
    VARIANT_BOOL opposite = 0;
    if (face->FaceInSurfaceSense(&opposite) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::FaceInSurfaceSense in MDLFace::GetSense() ]");
    // The host answers whether the two senses are opposed, hence the inversion: 0 gives true, -1
    // or 1 gives false.
    result.value = opposite == 0;
    return result;
}

MILResult<mil_box> MDLFace::GetBox() const
{
    MILResult<mil_box> result;
    IFace2* face = GetHostPtr();
    if (!face) return MDL_NULL_ENTITY(result);
    double v[6] = {};
    if (face->IGetBox(v) != S_OK) return MDL_API_FAILURE(result, "CV API Failure: [ IFace::IGetBox in MDLFace::GetBox() ]");
    result.value = mil_box(mil_position(v[0], v[1], v[2]), mil_position(v[3], v[4], v[5]));
    return result;
}

MILResult<bool> MDLFace::GetUVBounds(double uv[4]) const
{
    MILResult<bool> result;
    IFace2* face = GetHostPtr();
    if (!face) return MDL_NULL_ENTITY(result);
    if (face->IGetUVBounds(uv) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::IGetUVBoundsin MDLFace::GetUVBounds() ]");
    result.value = true;
    return result;
}

MILResult<bool> MDLFace::GetTrimCurves(bool withSurface, VARIANT& holder) const
{
    MILResult<bool> result;
    // Runs before the null test, so holder is emptied even when the request fails. VariantClear
    // reads the type tag of what it is given, so the caller must have initialised holder.
    VariantClear(&holder);
    IFace2* face = GetHostPtr();
    if (!face) return MDL_NULL_ENTITY(result);
    if (face->IGetTrimCurves(withSurface ? 1 : 0, &holder) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::IGetTrimCurves in MDLFace::GetTrimCurves() ]");
    result.value = true;
    return result;
}

MILResult<mil_position> MDLFace::GetClosestPointOn(const mil_position& point) const
{
    MILResult<mil_position> result;
    IFace2* face = GetHostPtr();
    if (!face) return MDL_NULL_ENTITY(result);
    double v[5] = {};
    if (face->IGetClosestPointOn(point.x, point.y, point.z, v) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::IGetClosestPointOn in MDLFace::GetClosestPointOn() ]");
    result.value = mil_position(v[0], v[1], v[2]);
    return result;
}

MILResult<bool> MDLFace::IsOnFace(const mil_position& point, bool excludeEdges) const
{
    MILResult<bool> result;
    IFace2* face = GetHostPtr();
    if (!face) return MDL_NULL_ENTITY(result);
    // The edges are tried first, and a hit on one of them ends the call with the value still false
    // and no closest-point request made.
    if (excludeEdges) {
        MILEntityList edges;
        GetEdges(edges);
        for (int i = 0; i < edges.GetCount(); ++i)
            if (MDLEdge(static_cast<IEdge*>(edges.GetAt(i))).IsPointOn(point).value) return result;
    }
    double v[5] = {};
    if (face->IGetClosestPointOn(point.x, point.y, point.z, v) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::IGetClosestPointOn in MDLFace::IsOnFace() ]");
    // The nearest point of the face is compared with the point asked about; the two coincide only
    // when the point lies on the face.
    result.value = same_point(mil_position(v[0], v[1], v[2]), point);
    return result;
}

MILResult<double> MDLFace::GetArea() const
{
    MILResult<double> result;
    IFace2* face = GetHostPtr();
    if (!face) return MDL_NULL_ENTITY(result);
    double area = 0.0;
    if (face->GetArea(&area) != S_OK) return MDL_API_FAILURE(result, "CV API Failure: [ IFace::GetArea in MDLFace::GetArea() ]");
    result.value = area;
    return result;
}

MILResult<bool> MDLFace::PassToCallback() const
{
    MILResult<bool> result;
    // Only the low byte of the callback's answer counts: 0x100 would give false, 0x101 true. The
    // handle is passed as it is, without a null test.
    result.value = (MILReportError(2, this) & 0xff) != 0;
    return result;
}

MILResult<MDLSurface> MDLFace::GetSurface() const
{
    MILResult<MDLSurface> result;
    IFace2* face = GetHostPtr();
    if (!face) return MDL_NULL_ENTITY(result);
    ISurface* surface = nullptr;
    if (face->IGetSurface(&surface) != S_OK) {
        if (surface) surface->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::IGetSurface in MDLFace::GetSurface() ]");
    }
    result.value = surface;
    if (surface) surface->Release();
    return result;
}

MILResult<MDLFace> MDLFace::GetNext() const
{
    MILResult<MDLFace> result;
    IFace2* face = GetHostPtr();
    if (!face) return MDL_NULL_ENTITY(result);
    IFace2* next = nullptr;
    if (face->IGetNextFace(&next) != S_OK) {
        if (next) next->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::IGetNextFace in MDLFace::GetNext() ]");
    }
    result.value = next;
    if (next) next->Release();
    return result;
}

MILResult<MDLBody> MDLFace::GetBody() const
{
    MILResult<MDLBody> result;
    IFace2* face = GetHostPtr();
    if (!face) return MDL_NULL_ENTITY(result);
    IBody2* body = nullptr;
    if (face->IGetBody(&body) != S_OK) {
        if (body) body->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::IGetBody in MDLFace::GetBody() ]");
    }
    result.value = body;
    if (body) body->Release();
    return result;
}

MILResult<MDLLoop> MDLFace::GetFirstLoop() const
{
    MILResult<MDLLoop> result;
    IFace2* face = GetHostPtr();
    if (!face) return MDL_NULL_ENTITY(result);
    ILoop2* loop = nullptr;
    if (face->IGetFirstLoop(&loop) != S_OK) {
        if (loop) loop->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::IGetFirstLoop in MDLFace::GetFirstLoop() ]");
    }
    result.value = loop;
    if (loop) loop->Release();
    return result;
}

MILResult<int> MDLFace::GetAllLoops(MILEntityList& list) const
{
    MILResult<int> result;
    IFace2* face = GetHostPtr();
    if (!face) return MDL_NULL_ENTITY(result);
    long n = 0;
    if (face->GetLoopCount(&n) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::GetLoopCount in MDLFace::GetAllLoops() ]");
    // Without loops no enumerator is asked for, and the list stays as it was.
    if (n <= 0) return result;
    IEnumLoops2* loops = nullptr;
    if (face->EnumLoops(&loops) != S_OK || !loops) {
        if (loops) loops->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::EnumLoops in MDLFace::GetAllLoops() ]");
    }
    // Filled with nulls so that after a failed Next the cleanup can tell fetched loops from slots
    // that were not written.
    std::vector<ILoop2*> fetched(static_cast<size_t>(n), nullptr);
    long got = 0;
    const HRESULT hr = loops->Next(n, fetched.data(), &got);
    // One batch is all that is needed; releasing the enumerator before hr is looked at covers both
    // outcomes.
    loops->Release();
    // By COM convention Next answers S_FALSE when it delivers fewer than asked, so a short batch
    // is a failure here, and the loops already fetched are released instead of listed.
    if (hr != S_OK) {
        for (ILoop2* loop : fetched)
            if (loop) loop->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::Next in MDLFace::GetAllLoops() ]");
    }
    for (ILoop2* loop : fetched) {
        list.Add(loop);
        if (loop) loop->Release();
    }
    result.value = static_cast<int>(n);
    return result;
}

MILResult<int> MDLFace::GetNumEdges() const
{
    MILResult<int> result;
    IFace2* face = GetHostPtr();
    if (!face) return MDL_NULL_ENTITY(result);
    long n = 0;
    if (face->GetEdgeCount(&n) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::GetEdgeCount in MDLFace::GetNumEdges() ]");
    result.value = static_cast<int>(n);
    return result;
}

MILResult<int> MDLFace::GetEdges(MILEntityList& list) const
{
    // GetNumEdges does the null test and its reporting for this method too. Its result object is
    // reused, so the count moves to n and the value goes back to 0; otherwise a failing GetEdges
    // would return the count beside its error status.
    MILResult<int> result = GetNumEdges();
    const int n = result.value;
    result.value = 0;
    if (result.status != MIL_STATUS_OK || n <= 0) return result;
    std::vector<IEdge*> edges(static_cast<size_t>(n), nullptr);
    // The pointer needs no second test: an OK status from GetNumEdges means it was not null.
    if (GetHostPtr()->GetEdges(n, edges.data()) != S_OK) {
        for (IEdge* edge : edges)
            if (edge) edge->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::GetEdges in MDLFace::GetEdges() ]");
    }
    for (IEdge* edge : edges) {
        list.Add(edge);
        if (edge) edge->Release();
    }
    result.value = list.GetCount();
    return result;
}

MILResult<bool> MDLFace::RemoveRedundantTopology() const
{
    MILResult<bool> result;
    IFace2* face = GetHostPtr();
    if (!face) return MDL_NULL_ENTITY(result);
    VARIANT_BOOL done = 0;
    if (face->RemoveRedundantTopology(&done) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::RemoveRedundantTopology in MDLFace::RemoveRedundantTopology() ]");
    result.value = done == 1;
    return result;
}

MILResult<MDLBody> MDLFace::CreateSheetBody() const
{
    MILResult<MDLBody> result;
    IFace2* face = GetHostPtr();
    if (!face) return MDL_NULL_ENTITY(result);
    IBody2* sheet = nullptr;
    if (face->ICreateSheetBody(&sheet) != S_OK) {
        if (sheet) sheet->Release();
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::ICreateSheetBody in MDLFace::CreateSheetBody() ]");
    }
    result.value = sheet;
    if (sheet) sheet->Release();
    return result;
}

MILResult<int> MDLFace::GetTessTriangles(mil_position*& corners) const
{
    MILResult<int> result;
    // Cleared before anything can fail, so the caller may delete[] it after any outcome.
    corners = nullptr;
    IFace2* face = GetHostPtr();
    if (!face) return MDL_NULL_ENTITY(result);
    long n = 0;
    if (face->GetTessTriangleCount(&n) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::GetTessTriangleCount in MDLFace::GetTessTriangles() ]");
    if (n <= 0) {
        result.value = static_cast<int>(n);
        return result;
    }
    // Nine floats a triangle: three corners of three coordinates. For n = 2 that is 18 floats and
    // 6 corners, and corner 4 is read from floats 12, 13 and 14.
    std::vector<float> buffer(static_cast<size_t>(n) * 9, 0.0f);
    if (face->IGetTessTriangles(1, buffer.data()) != S_OK)
        return MDL_API_FAILURE(result, "CV API Failure: [ IFace::IGetTessTriangles in MDLFace::GetTessTriangles() ]");
    corners = new mil_position[static_cast<size_t>(n) * 3];
    for (size_t i = 0; i < static_cast<size_t>(n) * 3; ++i)
        corners[i] = mil_position(buffer[3 * i], buffer[3 * i + 1], buffer[3 * i + 2]);
    result.value = static_cast<int>(n);
    return result;
}

MILResult<bool> MDLFace::GetFaceExtreme(const mil_vector& direction, mil_position& point) const
{
    MILResult<bool> result;
    // Reported by hand because MDL_NULL_ENTITY would also set the status, which this method leaves
    // at 0.
    if (!GetHostPtr()) {
        MILReportNullEntity(__FILE__, __LINE__);
        return result;
    }
    // The extreme-point request belongs to a body, so the face is first made into a sheet body.
    // CreateSheetBody reports its own failure, so a null sheet just gives false here. The local
    // handle holds the sheet until the method returns.
    const MDLBody sheet = CreateSheetBody().value;
    if (sheet.IsNull()) return result;
    double x = 0, y = 0, z = 0;
    long flag = 0;
    if (sheet.GetHostPtr()->GetExtremePoint(direction.x, direction.y, direction.z, &x, &y, &z, &flag) != S_OK) {
        MILReportFailure("CV API Failure: [ IBody::GetFacePoint in MDLFace::GetFaceExtreme() ]", __FILE__, __LINE__);
        return result;
    }
    point = mil_position(x, y, z);
    result.value = true;
    return result;
}
