#pragma once

// Modeller-independent body: the host body wrapper's forwarders and the body-level members the
// tools call. Record forwarders return the wrapper's result unchanged; handle and value
// forwarders drop the status (the wrapper has reported the failure already).

#include "MIL/CV/MDL/MDLBody.h"
#include "MIL/CV/MDL/MDLFace.h"
#include "MIL/Common/KMIL/MILHandle.h"

class MILFace;
class MILEdge;

class MILBody : public MILHandle<MDLBody> {
public:
    using MILHandle::MILHandle;
    using MILHandle::operator=;
    MILBody() = default;

    // Record forwarders.
    MILResult<bool> GetMassProperties(mil_position* centre, double* v3, double* v4, double* v5, double* v6,
                                      double* v7, double* v8, double* v9, double* v10, double* v11) const;
    MILResult<mil_box> GetBox() const;
    MILResult<int> GetNumFaces() const;
    MILResult<int> GetAllFaces(MILEntityList& list) const;
    MILResult<int> GetAllEdges(MILEntityList& list) const;
    MILResult<int> GetAllVertices(MILEntityList& list) const;
    MILResult<int> FetchFaces(std::vector<halvory::com::ComPtr<IFace2>>& faces) const;
    MILResult<int> FetchEdges(std::vector<halvory::com::ComPtr<IEdge>>& edges) const;
    MILResult<bool> RemoveRedundantTopology() const;
    MILResult<bool> HasSurfaceOnEveryFace() const;
    MILResult<bool> MILCheck(bool& valid) const;
    MILResult<bool> IsValid() const;
    MILResult<bool> GetExtremePoint(const mil_vector& direction, mil_position& point) const;
    MILResult<bool> CheckIfSheet() const;
    MILResult<bool> AlignToXAxis(const mil_position& point, const mil_vector& direction, mil_transform& forward,
                                 mil_transform& back) const;
    MILResult<bool> Discard() const;
    MILResult<bool> GetIntersectionEdges(const MILBody& tool, MILEntityList& list) const;

    // Handle forwarders: a null object when the host call fails.
    MILFace GetFirstFace() const;
    MDLFace GetFirstMDLFace() const;
    // Always null.
    MILEdge GetFirstEdge() const;
    MILBody Copy() const;

    // Moves the body; after a move the host confirms, the cached recognition texts of every face
    // and edge are removed (they describe the old position). Status always 0.
    MILResult<bool> Transform(const mil_transform* transform) const;

    // Value forwarders.
    int AllFaces(MILEntityList& list) const;
    int AllEdges(MILEntityList& list) const;
    int AllVertices(MILEntityList& list) const;
    bool IsSheet() const;
    bool TryGetIntersectionEdges(const MILBody& tool, MILEntityList& list) const;
    bool GetExtremePointOnly(const mil_vector& direction, mil_position& point) const;
    bool TryDiscard() const;

    // Shows the body in a host document with a display option (0 for the plain form): false for
    // a null body, true without a host call for a null document.
    bool PassDocumentToBody(IUnknown* document, int option) const;
    bool PassDocumentToBodyPlain(IUnknown* document) const;
    // Hides the body from the document; the host's answer.
    bool PassObjectToBody(IUnknown* document) const;

    // Guarded body operations (the host wrapper's, Booleans tried on copies first).
    MILBody Unite(const MILBody& tool) const;
    MILResult<bool> Subtract(const MILBody& tool, MILEntityList& list) const;
    MILResult<bool> Intersect(const MILBody& tool, MILEntityList& list) const;
    MILResult<bool> DeleteFaces(const MILEntityList& faces, int option) const;
    MILResult<bool> DeleteBlends(const MILEntityList& faces) const;
    MILResult<bool> SplitByPlane(const mil_position& point, const mil_vector& normal, MILEntityList& inner,
                                 MILEntityList& outer) const;
    static MILBody CreateBodyFromFaces(const MILEntityList& faces);
    static bool CreateBodyFromFaces(const MILEntityList& faces, MILBody& body);

    bool TryUnite(const MILBody& tool) const;
    bool TryIntersect(const MILBody& tool, MILEntityList& list) const;
    bool TrySplitByPlane(const mil_position& point, const mil_vector& normal, MILEntityList& inner,
                         MILEntityList& outer) const;
    bool TryDeleteFaces(const MILEntityList& faces, int option) const;
    bool TryDeleteFacesOption0(const MILEntityList& faces) const;
    bool TryDeleteFacesOption1(const MILEntityList& faces) const;
    bool TryDeleteBlends(const MILEntityList& faces) const;
    // Intersects this body with the tool (in place); true when a body remains.
    bool Intersects(const MILBody& tool) const;
    // Subtracts the tool when a trial on copies leaves exactly one piece.
    bool SubtractIfSingleResult(const MILBody& tool) const;
    // Subtracts the tool into the list when a trial on copies succeeds.
    bool SubtractAfterTrial(const MILBody& tool, MILEntityList& list) const;
    // Unites the tool with this body when a trial on copies gives exactly one valid body.
    bool CombineIfSingle(const MILBody& tool) const;

    // Measures.
    // The volume (density 1); 0 with the failure's status when the host cannot tell.
    MILResult<double> GetVolume() const;
    bool HasVolume(double& volume) const;
    double TotalFaceArea() const;
    // The face nearest to the point, the first of faces equally near (within the linear
    // tolerance); faces whose nearest point cannot be had are passed over.
    MILResult<mil_position> ClosestFace(const mil_position& point, MILFace& face) const;
    mil_position ClosestPoint(const mil_position& point, MILFace& face) const;
    // Mirrors the body in the plane through point with the normal (cached texts cleared).
    bool ReflectAboutPlane(const mil_vector& normal, const mil_position& point) const;
    // SplitByPlane by the plane of the face at the centre of its box.
    bool SplitByFacePlane(const MILFace& face, MILEntityList& inner, MILEntityList& outer) const;
    // The body cut by the plane gives one piece on each side, and the one mirrored matches the
    // other in mass and centre.
    bool IsMirrorInvariant(const mil_vector& normal, const mil_position& point) const;

    // Rays along direction from each of the count origins, fired at this body through the host
    // document's ray requests. True when the host reports a hit at all; found tells whether a
    // hit enters the material, and nearest (written only then) is the foot, on the line through
    // reference along direction, of the entering hit nearest to reference (the first of equals).
    // A failing host request answers false.
    bool NearestRayHit(const mil_vector& direction, const mil_position* origins, int count, IUnknown* document,
                       const mil_position& reference, bool& found, mil_position& nearest) const;
    // A solid of the first face swept along direction by distance, each hole's sweep subtracted
    // (it must leave one piece). A face whose only loop counts as inner is swept by that loop.
    bool ExtrudeFirstFace(const mil_vector& direction, double distance, MILBody& result) const;
    // One sheet of the first faces of this sheet and other (two faces each, coplanar), by way of
    // thin slabs under them that are united: the slab's single top face becomes the sheet.
    bool UniteCoplanarSheets(const MILBody& other, MILBody& result) const;
};

// |a| x f >= |a - b|.
bool within_relative(double a, double b, double f);
