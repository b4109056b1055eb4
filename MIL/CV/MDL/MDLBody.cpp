/*
 * Turns requests to a host body into status-carrying results: a method takes the raw pointer, asks
 * the host, and moves the references handed out into handles or lists. Face queries pass through
 * GetNumFaces and FetchFaces, and vertices are gathered from the edges that FetchEdges obtains.
 * Booleans run through MDLRunBoolean, and their outcome is judged with IsValid. Unite, Intersect
 * and the face deletions rehearse on copies first, so that a request the modeller cannot carry out
 * fails there and not on the real body. Methods are const even where they change the host body,
 * since const covers only the handle.
 */
#include "MIL/CV/MDL/MDLBody.h"

#include <cmath>
#include <vector>

#include "MIL/CV/MDL/MDLEdge.h"
#include "MIL/CV/MDL/MDLFace.h"
#include "MIL/CV/MDL/MDLFamily.h"
#include "MIL/CV/MDL/MILDeleteMark.h"
#include "MIL/CV/MIL_MODELER.h"
#include "MIL/MILError.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"

// Zero faces is a success with value 0, so callers must tell an empty body from a failure by the
// status. FetchFaces relies on this method for its null check too.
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

MILResult<int> MDLBody::FetchFaces(std::vector<halvory::com::ComPtr<IFace2>>& out) const
{
    return FetchFaces(out, "CV API Failure: [ IBody::EnumFaces in MDLBody::FetchFaces() ]",
                      "CV API Failure: [ IEnumFaces::Next() in MDLBody::FetchFaces() ]");
}

// All or nothing: out holds every face after success and is empty after any failure. The two texts
// let GetAllFaces report a failure under its own name.
MILResult<int> MDLBody::FetchFaces(std::vector<halvory::com::ComPtr<IFace2>>& out, const char* enumFailure,
                                   const char* nextFailure) const
{
    out.clear();
    MILResult<int> result;
    MILResult<int> count = GetNumFaces();
    if (count.status != MIL_STATUS_OK) {
        // Already reported by GetNumFaces; a failure is not passed off as an empty body.
        result.status = count.status;
        return result;
    }
    const int n = count.value;
    // An empty body ends here as a success, so the enumerator is never asked for zero items.
    if (n <= 0) return result;

    // GetHostPtr cannot be null here, because GetNumFaces has already turned a null body away. An
    // enumerator handed out along with a failure code is still released.
    IEnumFaces2* faces = nullptr;
    if (GetHostPtr()->EnumFaces(&faces) != S_OK || !faces) {
        if (faces) faces->Release();
        MILReportFailure(enumFailure, __FILE__, __LINE__);
        result.status = MIL_STATUS_API_FAILURE;
        return result;
    }
    std::vector<IFace2*> fetched(static_cast<size_t>(n), nullptr);
    long got = 0;
    HRESULT hr = faces->Next(n, fetched.data(), &got);
    faces->Release();
    // A short answer counts as a failure too: with n = 6 and got = 4, the four faces received are
    // released and nothing reaches out. The slots start as null so that this loop can tell filled
    // ones from unfilled ones.
    if (hr != S_OK || got != n) {
        for (IFace2* face : fetched)
            if (face) face->Release();
        MILReportFailure(nextFailure, __FILE__, __LINE__);
        result.status = MIL_STATUS_API_FAILURE;
        return result;
    }
    out.reserve(fetched.size());
    // Attach takes over the reference that Next gave, so no Release follows. Constructing the
    // handle in a way that adds a reference would leak one per face.
    for (IFace2* face : fetched) out.push_back(halvory::com::ComPtr<IFace2>::Attach(face));
    result.value = n;
    return result;
}

MILResult<int> MDLBody::GetAllFaces(MILEntityList& list) const
{
    std::vector<halvory::com::ComPtr<IFace2>> faces;
    // The fetch step keeps the old layer's own wording.
    const MILResult<int> result = FetchFaces(faces, "CV API Failure: [ IBody::EnumFaces in MDLBody::GetAllFaces() ]",
                                             "Corvane API Failure : [ IEnumFaces::Next() in MOD_BODY::all_faces() ]");
    // After a failed fetch the vector is empty, so the list stays as it was and only the status
    // tells. The vector drops its own references on return; the faces live on through those of the
    // list.
    for (const auto& face : faces) list.Add(face.Get());
    return result;
}

// Edges come from the extended interface. A body that does not offer it, a failed count and a
// count of zero all end the same way: an empty vector, no report and an unchanged status. Only a
// null body is told apart.
MILResult<int> MDLBody::FetchEdges(std::vector<halvory::com::ComPtr<IEdge>>& out) const
{
    out.clear();
    MILResult<int> result;
    IBody2* body = GetHostPtr();
    if (!body) return MDL_NULL_ENTITY(result);
    // QueryInterface adds a reference, so each path below has to release extended exactly once.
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
    // The array may be partly filled when the call fails, so whatever arrived is released before
    // leaving.
    if (hr != S_OK) {
        for (IEdge* edge : edges)
            if (edge) edge->Release();
        return result;
    }
    out.reserve(edges.size());
    for (IEdge* edge : edges) out.push_back(halvory::com::ComPtr<IEdge>::Attach(edge));
    result.value = static_cast<int>(out.size());
    return result;
}

MILResult<int> MDLBody::GetAllEdges(MILEntityList& list) const
{
    std::vector<halvory::com::ComPtr<IEdge>> edges;
    MILResult<int> result = FetchEdges(edges);
    if (result.status != MIL_STATUS_OK || edges.empty()) return result;
    for (const auto& edge : edges) list.AddUnique(edge.Get());
    // This is the list's total, not the number added: a list that held 2 edges and gains 3 new
    // ones gives 5.
    result.value = list.GetCount();
    return result;
}

MILResult<bool> MDLBody::GetMassProperties(mil_position* centre, double* v3, double* v4, double* v5, double* v6,
                                           double* v7, double* v8, double* v9, double* v10, double* v11) const
{
    MILResult<bool> result;
    IBody2* body = GetHostPtr();
    if (!body) return MDL_NULL_ENTITY(result);
    // Values keep their index: v[0] to v[2] are the centre, outs[0] takes v[3] and outs[8] takes
    // v[11]. The parameter names follow the same numbering, so reordering outs would hand callers
    // the wrong quantity.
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
    // The low corner comes first, then the high one: {0, 0, 0, 3, 4, 0} spans from the origin to
    // (3, 4, 0).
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
    // The handle takes a reference of its own, so the one the host handed out is released
    // afterwards; releasing first could free the face before the handle holds it. Success with a
    // null face yields a null handle and an unchanged status.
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
    // Works on a private edge list, so the caller's list receives vertices only. AddUnique matters
    // because neighbouring edges share ends: the three edges of a triangle offer six ends but add
    // three vertices.
    MILEntityList edges;
    GetAllEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) {
        const MDLEdge edge(static_cast<IEdge*>(edges.GetAt(i)));
        const MDLVertex start = edge.GetStartVertex().value;
        if (!start.IsNull()) list.AddUnique(start.GetHostPtr());
        const MDLVertex end = edge.GetEndVertex().value;
        if (!end.IsNull()) list.AddUnique(end.GetHostPtr());
    }
    // Counts vertices the caller's list held before the call as well.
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
    // No intersection is a success too: the value is true and the list is left unchanged.
    if (n > 0) {
        // The host fills two edges per intersection, and the even slots are kept: n = 3 gives six
        // slots, of which 0, 2 and 4 go to the list.
        std::vector<IEdge*> pairs(static_cast<size_t>(2 * n), nullptr);
        const HRESULT hr = body->IGetIntersectionEdges(tool.GetHostPtr(), 2 * n, pairs.data());
        if (hr == S_OK)
            for (long i = 0; i < 2 * n; i += 2) list.Add(pairs[static_cast<size_t>(i)]);
        // Both edges of each pair are released, kept or not, since the list holds its own
        // references. This has to come after the adding loop and before the failure return.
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
    // Same hand-over as in GetFirstFace: the handle takes its reference first, then the host's is
    // given back.
    result.value = copy;
    if (copy) copy->Release();
    return result;
}

MILResult<bool> MDLBody::MILCheck(bool& valid) const
{
    MILResult<bool> result;
    // Cleared before anything can fail, so a caller that ignores the result never reads a stale
    // true.
    valid = false;
    IBody2* body = GetHostPtr();
    if (!body) return MDL_NULL_ENTITY(result);
    long answer = 0;
    if (body->Check(&answer) != S_OK) return MDL_API_FAILURE(result, "CV API Failure: [ IBody::Check in MDLBody::MILCheck() ]");
    // Only the low byte of the answer counts: 1 sets valid, while 0x100 leaves it false.
    valid = (answer & 0xff) != 0;
    result.value = true;
    return result;
}

MILResult<bool> MDLBody::IsValid() const
{
    // Option 0 picks the test; it starts as true, so the surface test applies unless the option
    // says otherwise.
    bool bySurfaces = true;
    MILGetOption(0, bySurfaces);
    if (bySurfaces) return HasSurfaceOnEveryFace();
    MILResult<bool> result;
    bool valid = false;
    MILResult<bool> checked = MILCheck(valid);
    // A null body keeps its status. Any other failed check becomes a plain false, as callers such
    // as AllValid look at the value alone.
    if (checked.status == MIL_STATUS_NULL_ENTITY) return checked;
    result.value = checked.value && valid;
    return result;
}

MILResult<bool> MDLBody::HasSurfaceOnEveryFace() const
{
    MILResult<bool> result;
    MILEntityList faces;
    GetAllFaces(faces);
    // Having no faces counts as invalid, which also covers a null body and a failed fetch; without
    // this line the loop would pass them all as true.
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
    // Written only after success, so the caller's point keeps its old value when the request
    // fails.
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
    // Angle a turns the direction about x into the xz plane, and b then turns it about y onto +x.
    // For (0, 1, 0), a = atan2(1, 0) = 90 degrees brings it to +z, and b = atan2(1, 0) = 90
    // degrees brings +z to +x. For (1, 0, 0) both angles are 0.
    const double a = std::atan2(direction.y, direction.z);
    const double b = std::atan2(std::sqrt(direction.y * direction.y + direction.z * direction.z), direction.x);
    const mil_vector p(point.x, point.y, point.z);
    // The point has to reach the origin before the rotations, because these turn about axes
    // through the origin.
    forward = mil_transform::translation(-p);
    const mil_transform aboutX = mil_transform::rotation(a, mil_x_axis);
    const mil_transform aboutY = mil_transform::rotation(b, mil_y_axis);
    forward.compose_with(&aboutX);
    forward.compose_with(&aboutY);
    // The inverse undoes the steps in reverse order: -b about y, -a about x, then the shift by +p.
    // Any other order would not cancel forward.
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

// ---- Guarded operations ----------------------------------------------------------------

bool MDLBooleanAnswer::Answered() const
{
    return hr == S_OK && error == HOST_BOOLEAN_OK && count > 0 && !bodies.empty();
}

bool MDLBooleanAnswer::AllValid() const
{
    // The host's own verdict counts as much as the layer's check.
    if (error == HOST_BOOLEAN_INVALID) return false;
    // An answer without bodies passes this loop as true, so callers have to rule out an empty
    // answer beforehand, as Intersect does.
    for (const MDLBody& b : bodies)
        if (!b.IsValid().value) return false;
    return true;
}

// A null body gives the default answer, whose E_FAIL makes Answered false without a host request.
// Operands are passed as they are; a caller that must keep them unchanged passes copies.
MDLBooleanAnswer MDLRunBoolean(const MDLBody& body, long operation, const MDLBody& tool)
{
    MDLBooleanAnswer answer;
    IBody2* host = body.GetHostPtr();
    if (!host) return answer;
    IBody2* results[MIL_MAX_BOOLEAN_RESULTS] = {};
    answer.hr = host->IOperations(operation, tool.GetHostPtr(), MIL_MAX_BOOLEAN_RESULTS, results, &answer.count,
                                  &answer.error);
    // The host's count is kept in the answer, but only slots that exist are read: a count of 250
    // reads 100, a negative one reads none. With null slots skipped, bodies may hold fewer entries
    // than count says.
    const long n = answer.count < 0 ? 0 : std::min<long>(answer.count, MIL_MAX_BOOLEAN_RESULTS);
    for (long i = 0; i < n; ++i) {
        if (!results[i]) continue;
        answer.bodies.emplace_back(results[i]);
        results[i]->Release();
    }
    return answer;
}

namespace {

constexpr const char* kUniteFailure = "CV API Failure: [ IBody::IOperations in MDLBody::Unite() ]";
constexpr const char* kSubtractFailure = "CV API Failure: [ IBody::IOperations in MDLBody::Subtract() ]";
constexpr const char* kIntersectFailure = "CV API Failure: [ IBody::IOperations in MDLBody::Intersect() ]";
constexpr const char* kDeleteFacesFailure = "CV API Failure: [ IBody::IDeleteFaces2 in MDLBody::DeleteFaces() ]";
constexpr const char* kDeleteBlendsFailure = "CV API Failure: [ IBody::IDeleteBlends in MDLBody::DeleteBlends() ]";
constexpr const char* kFromFacesFailure =
    "CV API Failure: [ IBody::ICreateBodyFromFaces in MDLBody::CreateBodyFromFaces() ]";

// Steps 2 to 4 of Subtract and of the real step of Intersect: the answer's valid bodies go to
// the list; an invalid one empties it.
MILResult<bool> CollectResults(const MDLBooleanAnswer& answer, MILEntityList& list, const char* failure,
                               const char* file, int line)
{
    // The caller supplies file and line so that a failure is reported at the public operation and
    // not at this helper.
    MILResult<bool> result;
    // Nothing to collect is not reported as a failure: the value stays false, the status is
    // untouched and the list keeps its contents.
    if (answer.hr != S_OK || answer.count <= 0 || answer.bodies.empty() || answer.error == HOST_BOOLEAN_FAILED ||
        answer.error == HOST_BOOLEAN_EMPTY)
        return result;
    if (answer.error == HOST_BOOLEAN_INVALID) {
        list.RemoveAll();
        return MDLApiFailure(result, failure, file, line);
    }
    for (const MDLBody& b : answer.bodies) {
        // Bodies accepted earlier in this loop are already in the list, so it is emptied as a
        // whole, including what the caller had put there. With one item present and the second of
        // two results invalid, it ends with 0 items and not 2.
        if (!b.IsValid().value) {
            list.RemoveAll();
            return MDLApiFailure(result, failure, file, line);
        }
        list.AddUnique(b.GetHostPtr());
    }
    result.value = true;
    return result;
}

}  // namespace

MILResult<MDLBody> MDLBody::Unite(const MDLBody& tool) const
{
    MILResult<MDLBody> result;
    // Checked ahead of the copies, so that a null operand is answered as such and not as a failed
    // Boolean.
    if (IsNull() || tool.IsNull()) return MDL_NULL_ENTITY(result);
    {
        const MDLBody a = Copy().value;
        const MDLBody b = tool.Copy().value;
        if (a.IsNull() || b.IsNull()) return MDL_API_FAILURE(result, kUniteFailure);
        const MDLBooleanAnswer trial = MDLRunBoolean(a, HOST_BOOLEAN_UNITE, b);
        // A union changes its target in place, so the copy a itself is checked after the trial.
        // Leaving this block drops the copies and trial results before the real request starts.
        if (!trial.Answered() || !a.IsValid().value) return MDL_API_FAILURE(result, kUniteFailure);
    }
    const MDLBooleanAnswer real = MDLRunBoolean(*this, HOST_BOOLEAN_UNITE, tool);
    if (!real.Answered() || !IsValid().value) return MDL_API_FAILURE(result, kUniteFailure);
    result.value = *this;
    return result;
}

// Runs straight on this body, with no trial. SplitByPlane therefore calls it on a copy.
MILResult<bool> MDLBody::Subtract(const MDLBody& tool, MILEntityList& list) const
{
    MILResult<bool> result;
    if (IsNull() || tool.IsNull()) return MDL_NULL_ENTITY(result);
    return CollectResults(MDLRunBoolean(*this, HOST_BOOLEAN_SUBTRACT, tool), list, kSubtractFailure, __FILE__,
                          __LINE__);
}

MILResult<bool> MDLBody::Intersect(const MDLBody& tool, MILEntityList& list) const
{
    MILResult<bool> result;
    if (IsNull() || tool.IsNull()) return MDL_NULL_ENTITY(result);
    {
        const MDLBody a = Copy().value;
        const MDLBody b = tool.Copy().value;
        if (a.IsNull() || b.IsNull()) return MDL_API_FAILURE(result, kIntersectFailure);
        const MDLBooleanAnswer trial = MDLRunBoolean(a, HOST_BOOLEAN_INTERSECT, b);
        // An empty intersection is an ordinary outcome: it ends with false and no failure report,
        // before the real bodies are touched.
        if (trial.hr != S_OK || trial.count <= 0 || trial.bodies.empty() || trial.error == HOST_BOOLEAN_FAILED ||
            trial.error == HOST_BOOLEAN_EMPTY)
            return result;
        // Here the result bodies are judged, where Unite judges its target.
        if (!trial.AllValid()) return MDL_API_FAILURE(result, kIntersectFailure);
    }
    return CollectResults(MDLRunBoolean(*this, HOST_BOOLEAN_INTERSECT, tool), list, kIntersectFailure, __FILE__,
                          __LINE__);
}

namespace {

using DeletionCall = bool (*)(IBody2* body, const std::vector<IFace2*>& faces, int option);

// Shares its signature with CallDeleteBlends so that GuardedDeletion can run either. Both need
// S_OK and a set flag, because the host can accept the request and still delete nothing.
bool CallDeleteFaces(IBody2* body, const std::vector<IFace2*>& faces, int option)
{
    VARIANT_BOOL done = 0;
    return body->IDeleteFaces2(static_cast<long>(faces.size()), faces.data(), option, 1, &done) == S_OK && done != 0;
}

bool CallDeleteBlends(IBody2* body, const std::vector<IFace2*>& faces, int)
{
    VARIANT_BOOL done = 0;
    return body->IDeleteBlends(static_cast<long>(faces.size()), faces.data(), &done) == S_OK && done != 0;
}

// The faces of the body that carry a delete mark, each once.
std::vector<IFace2*> MarkedFaces(const MDLBody& body, MILEntityList& holder)
{
    // The returned pointers carry no references; holder keeps the faces alive, so it has to
    // outlive the vector. The local list is gone on return.
    MILEntityList all;
    body.GetAllFaces(all);
    for (int i = 0; i < all.GetCount(); ++i) {
        auto* face = static_cast<IFace2*>(all.GetAt(i));
        if (MILHasDeleteMark(MDLFace(face))) holder.AddUnique(face);
    }
    std::vector<IFace2*> faces(static_cast<size_t>(holder.GetCount()), nullptr);
    for (int i = 0; i < holder.GetCount(); ++i) faces[static_cast<size_t>(i)] = static_cast<IFace2*>(holder.GetAt(i));
    return faces;
}

// Marks the faces, tries the deletion on a copy, then does it on the body. Marks are found
// again on the copy (the host copies attributes); every mark this call set is removed again.
MILResult<bool> GuardedDeletion(const MDLBody& body, const MILEntityList& faces, int option, DeletionCall call,
                                const char* failure, const char* file, int line)
{
    MILResult<bool> result;
    if (body.IsNull()) {
        MILReportNullEntity(file, line);
        result.status = MIL_STATUS_NULL_ENTITY;
        return result;
    }
    std::vector<MDLFace> markedHere;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const MDLFace face(static_cast<IFace2*>(faces.GetAt(i)));
        // Faces marked before the call are skipped, so markedHere records just the marks set here.
        if (face.IsNull() || MILHasDeleteMark(face)) continue;
        MILSetDeleteMark(face);
        markedHere.push_back(face);
    }
    // Faces of other bodies were marked as well, but the search covers this body alone, and that
    // is how they are left out. With three listed faces, one of them foreign, own holds two and
    // the copy yields two.
    MILEntityList inBody;
    const std::vector<IFace2*> own = MarkedFaces(body, inBody);
    // The copy has to be made while the marks are on, since they are the only link between the
    // listed faces and their counterparts in it. Clearing first would leave copied empty.
    const MDLBody copy = body.Copy().value;
    MILClearDeleteMarks(body);
    // Reaches the marks that clearing the body does not, such as those on faces of other bodies.
    // It runs on each path from here on.
    auto clearOthers = [&] {
        for (const MDLFace& face : markedHere) MILClearDeleteMark(face);
    };
    if (copy.IsNull()) {
        clearOthers();
        return MDLApiFailure(result, failure, file, line);
    }
    MILEntityList inCopy;
    const std::vector<IFace2*> copied = MarkedFaces(copy, inCopy);
    // The rehearsal: if the copy refuses the deletion, the real body is never asked.
    const bool tried = call(copy.GetHostPtr(), copied, option);
    MILClearDeleteMarks(copy);
    clearOthers();
    if (!tried) return MDLApiFailure(result, failure, file, line);
    // The pointers in own were gathered before the marks were cleared and stay alive through
    // inBody, so no second search is needed.
    if (!call(body.GetHostPtr(), own, option)) return MDLApiFailure(result, failure, file, line);
    result.value = true;
    return result;
}

}  // namespace

MILResult<bool> MDLBody::DeleteFaces(const MILEntityList& faces, int option) const
{
    return GuardedDeletion(*this, faces, option, CallDeleteFaces, kDeleteFacesFailure, __FILE__, __LINE__);
}

MILResult<bool> MDLBody::DeleteBlends(const MILEntityList& faces) const
{
    // Passes option 0 only to fill the shared signature; CallDeleteBlends ignores it.
    return GuardedDeletion(*this, faces, 0, CallDeleteBlends, kDeleteBlendsFailure, __FILE__, __LINE__);
}

MILResult<MDLBody> MDLBody::CreateBodyFromFaces(const MILEntityList& faces)
{
    MILResult<MDLBody> result;
    const int n = faces.GetCount();
    if (n == 0) return result;
    // The first face alone decides which body receives the request, so the list must not mix
    // bodies. The count test above keeps GetAt(0) within range.
    const MDLBody owner = MDLFace(static_cast<IFace2*>(faces.GetAt(0))).GetBody().value;
    if (owner.IsNull()) return result;
    std::vector<IFace2*> array(static_cast<size_t>(n), nullptr);
    for (int i = 0; i < n; ++i) array[static_cast<size_t>(i)] = static_cast<IFace2*>(faces.GetAt(i));
    IBody2* made = nullptr;
    const HRESULT hr = owner.GetHostPtr()->ICreateBodyFromFaces(n, array.data(), &made);
    // The handle is built and the host's reference dropped before hr is looked at, so a body
    // handed out along with a failure is not leaked.
    MDLBody body(made);
    if (made) made->Release();
    if (hr != S_OK || body.IsNull() || !body.IsValid().value) return MDL_API_FAILURE(result, kFromFacesFailure);
    result.value = body;
    return result;
}

MILResult<bool> MDLBody::SplitByPlane(const mil_position& point, const mil_vector& normal, MILEntityList& inner,
                                      MILEntityList& outer) const
{
    MILResult<bool> result;
    // Without a modeller there is nothing to cut with: no host request at all.
    if (!MIL_MODELER::ProcessModeller()) return result;
    mil_box box = GetBox().value;
    // The box is grown to contain the point, so no part of the body lies farther from the point
    // than the diagonal, and the factor 1.1 adds a margin. A box from (0, 0, 0) to (3, 4, 0) with
    // the point inside has diagonal 5 and gives size 5.5.
    box.hull_with(mil_box(point));
    const double size = 1.1 * distance(box.low_corner(), box.high_corner());
    const MDLBody tool = MIL_MODELER::ProcessWide().MakePrimitiveBody(point, normal, size, size);
    if (tool.IsNull()) return result;
    // Each cut gets its own copy of the tool and of the body, so neither works on operands the
    // other has used, and this body stays unchanged.
    const MDLBody tool2 = tool.Copy().value;
    const MDLBody c1 = Copy().value;
    const MDLBody c2 = Copy().value;
    if (!c1.IsNull()) {
        // What lies outside the tool goes to outer, what it shares with the body goes to inner.
        c1.Subtract(tool, outer);
        c2.Intersect(tool2, inner);
    }
    // Reports that both copies could be made; whether a cut produced pieces shows in the lists.
    result.value = !c1.IsNull() && !c2.IsNull();
    return result;
}
