#pragma once

// Host body wrapper: one counted body pointer, one status-returning method per host request.

#include <vector>

#include "MIL/MDLHandle.h"
#include "MIL/MILEntityList.h"
#include "MIL/MILResult.h"
#include "MIL/mil_box.h"
#include "MIL/mil_transform.h"
#include "MIL/mil_vector.h"
#include "platform/host/IBody2.h"

class MDLFace;
class MDLEdge;
struct IEdge;
struct IFace2;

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
    // The same faces and edges as the host hands them out (each with a reference of its own),
    // without a list: the status of GetAllFaces and GetAllEdges, and the number fetched. A
    // failed face fetch is reported as FetchFaces's own.
    MILResult<int> FetchFaces(std::vector<halvory::com::ComPtr<IFace2>>& faces) const;
    MILResult<int> FetchEdges(std::vector<halvory::com::ComPtr<IEdge>>& edges) const;

    // Density 1; centre of mass and the host's nine further values in order (value 3, the first
    // of them, is the volume). Every output may be null.
    MILResult<bool> GetMassProperties(mil_position* centre, double* v3, double* v4, double* v5, double* v6,
                                      double* v7, double* v8, double* v9, double* v10, double* v11) const;
    MILResult<mil_box> GetBox() const;
    MILResult<MDLFace> GetFirstFace() const;
    // Always a null edge.
    MILResult<MDLEdge> GetFirstEdge() const;
    // Adds the start and end vertices of every edge that the list lacks; the list's count.
    MILResult<int> GetAllVertices(MILEntityList& list) const;
    // Adds the first edge of each intersection pair with the tool.
    MILResult<bool> GetIntersectionEdges(const MDLBody& tool, MILEntityList& list) const;
    MILResult<bool> RemoveRedundantTopology() const;
    // Moves the body in place; a null transform sends the identity.
    MILResult<bool> Trandform(const mil_transform* transform) const;
    MILResult<MDLBody> Copy() const;
    // valid receives the host's answer; the value is whether the request succeeded.
    MILResult<bool> MILCheck(bool& valid) const;
    // By surfaces (switch 0, on at load) or by the host's check.
    MILResult<bool> IsValid() const;
    MILResult<bool> HasSurfaceOnEveryFace() const;
    MILResult<bool> GetExtremePoint(const mil_vector& direction, mil_position& point) const;
    MILResult<bool> CheckIfSheet() const;
    // Moves the body so that point lies at the origin and direction along +x; back undoes it.
    MILResult<bool> AlignToXAxis(const mil_position& point, const mil_vector& direction, mil_transform& forward,
                                 mil_transform& back) const;
    // Temporary bodies go with their last handle; nothing to ask the host.
    MILResult<bool> Discard() const;

    // Guarded Booleans. Unite changes this body in place after a trial on copies; the value is
    // this body, null on failure. Subtract and Intersect add the valid result bodies to the list
    // (false, status 0, when the host answers none); an invalid result empties the list and
    // gives status 1. Intersect tries copies first.
    MILResult<MDLBody> Unite(const MDLBody& tool) const;
    MILResult<bool> Subtract(const MDLBody& tool, MILEntityList& list) const;
    MILResult<bool> Intersect(const MDLBody& tool, MILEntityList& list) const;
    // Deletes the listed faces of this body (the neighbours heal the gap with option 0, a sheet
    // is left with option 1), first on a copy; faces of other bodies are left alone. The marks
    // the call puts on faces are gone afterwards.
    MILResult<bool> DeleteFaces(const MILEntityList& faces, int option) const;
    MILResult<bool> DeleteBlends(const MILEntityList& faces) const;
    // A new body of copies of the faces (all of one body); status 0 and null for an empty list.
    static MILResult<MDLBody> CreateBodyFromFaces(const MILEntityList& faces);
    // Copies of this body cut by the plane through point with the normal, made with the
    // process-wide modeller: the pieces on the normal's side go to inner, the others to outer.
    // False, without a host request, when there is no process-wide modeller. Status always 0.
    MILResult<bool> SplitByPlane(const mil_position& point, const mil_vector& normal, MILEntityList& inner,
                                 MILEntityList& outer) const;

private:
    // The fetch, reporting a failed enumerator or fetch step with the caller's texts.
    MILResult<int> FetchFaces(std::vector<halvory::com::ComPtr<IFace2>>& faces, const char* enumFailure,
                              const char* nextFailure) const;
};

// One Boolean request as the host answers it: the result bodies (at most 100, each held by a
// handle), the host's count and error value.
struct MDLBooleanAnswer {
    HRESULT hr = E_FAIL;
    long count = 0;
    long error = 0;
    std::vector<MDLBody> bodies;

    // The request succeeded, the modeller reported neither a failure nor a result that failed
    // its check, and something remains.
    bool Answered() const;
    // Every result body passes the layer's body check.
    bool AllValid() const;
};

MDLBooleanAnswer MDLRunBoolean(const MDLBody& body, long operation, const MDLBody& tool);

constexpr int MIL_MAX_BOOLEAN_RESULTS = 100;
