#pragma once

// The layer's holder of the host modeller, and the operations that build single pieces of
// geometry and single bodies with one modeller request each. The first holder made with a
// modeller also fixes the process-wide modeller, which the free constructions (and the plane
// split of bodies) use; it stays until ClearModeller or unload.

#include "MIL/CV/MDL/MDLBody.h"
#include "MIL/CV/MDL/MDLCurve.h"
#include "MIL/MDLHandle.h"
#include "MIL/MILEntityList.h"
#include "MIL/mil_box.h"
#include "MIL/mil_par_box.h"
#include "MIL/mil_vector.h"
#include "platform/host/IModeler.h"

class MILCurve;
struct ICurve;
struct ISurface;
class MILFace;
class MILSurface;

class MIL_MODELER {
public:
    // Takes a reference on the modeller; the first one given while the process-wide modeller
    // is null becomes it as well.
    explicit MIL_MODELER(IModeler* modeller);
    ~MIL_MODELER();
    MIL_MODELER(const MIL_MODELER&) = delete;
    MIL_MODELER& operator=(const MIL_MODELER&) = delete;

    bool IsNull() const { return m_modeller.IsNull(); }
    bool IsDocumentNull() const { return m_document.IsNull(); }
    IModeler* GetModeller() const { return m_modeller.GetHostPtr(); }

    // Releases the process-wide modeller; the next holder made with a modeller sets it again.
    static void ClearModeller();
    // The process-wide modeller without a reference, null when none is set.
    static IModeler* ProcessModeller();
    // A holder of the process-wide modeller (null when none is set); it leaves the
    // process-wide modeller as it is.
    static MIL_MODELER ProcessWide();

    // Modeller setting 2 (its linear tolerance); the host's answer. False for a null modeller.
    bool SetModellerValue(double x) const;
    bool ResetModellerValue() const;

    // A cylinder: base disc of radius size1 centred at the point, axis along the direction,
    // height size2. Null for a null modeller; the host's answer as it is.
    MDLBody MakePrimitiveBody(const mil_position& point, const mil_vector& direction, double size1,
                              double size2) const;
    // The block filling the box, its last extent along the axis.
    MDLBody MakeBlockFromBox(const mil_vector& axis, const mil_box& box) const;
    bool MakePlaneSurface(const mil_position& root, const mil_vector& normal, MILSurface& out) const;
    bool MakeSheetFromSurface(const MILSurface& surface, const mil_par_box& uv, MDLBody& out) const;
    MDLBody MakeBodyFromObject(IUnknown* object) const;
    // Null for a zero axis or a radius of exactly 0; start == end gives the full circle.
    MILCurve MakeArc(const mil_position& centre, const mil_vector& axis, double radius, const mil_position& start,
                     const mil_position& end) const;
    MILCurve MakeCurveThroughPoints(const int* count, const mil_position* points) const;
    // Null for an empty list, without a host request.
    MDLBody MakeWireBodyFromEdges(const MILEntityList& edges) const;
    MDLBody MakeWireBodyFromCurves(const MILEntityList& curves) const;
    // Kinds 1 to 4 pass as they are, any other as 255; null unless the host answers success.
    MDLBody CombineBodies(const MILEntityList& bodies, int kind, unsigned char flag) const;
    // The four groups of the host's two-list operation, each added (counted) to its list.
    bool RunTwoListOperation(const MILEntityList& a, const MILEntityList& b, MILEntityList& group0,
                             MILEntityList& group1, MILEntityList& group2, MILEntityList& group3) const;
    bool ReplaceFaceSurface(const MILFace& face, const MILSurface& surface, unsigned char flag) const;
    bool ReplaceFaceSurfaces(const MILEntityList& faces, const MILEntityList& surfaces,
                             const unsigned char* flags) const;
    bool MakeSurfaceFromObject(IUnknown* object, const mil_position& point, MILSurface& out) const;
    // Replaces the body by the host's body offset from it by the value.
    bool MakeBodyFromValue(MDLBody& body, double value) const;
    // Sews the sheets into one body (flag true: closed sheets become a solid). Anything but
    // exactly one body is reported as a failure; out is set only on success.
    bool StitchBodies(const MILEntityList& sheets, MDLBody& out, bool flag) const;

    // Measures of a face about an axis (root and direction), the same as the face's own members
    // of these names: the largest distance from the axis with the face's z range along it, the
    // largest and the smallest distance inside the slab from a to b, and the radius profile.
    bool GetMaxDistanceFromAxis(const MILFace& face, const mil_position& root, const mil_vector& direction,
                                double& distance, double range[2]) const;
    bool GetMaxDistanceInSlab(const MILFace& face, const mil_position& root, const mil_vector& direction,
                              const mil_position& a, const mil_position& b, bool useBoundary, int n,
                              double& distance) const;
    bool GetMinDistanceInSlab(const MILFace& face, const mil_position& root, const mil_vector& direction,
                              const mil_position& a, const mil_position& b, bool useBoundary, int n,
                              double& distance) const;
    bool GetRadiusProfile(const MILFace& face, const mil_position& root, const mil_vector& direction,
                          const mil_position& a, const mil_position& b, bool useBoundary, int n, int bins,
                          double* radii, double* positions) const;
    // The corner of the face's tessellation (tolerance 0.02) farthest along direction from an
    // interior point of the face, moved along direction by a thousandth of the tolerance on a
    // face that is not planar; the origin when no corner lies ahead. False for a null face, a
    // zero direction, a face without body or a tessellation that fails.
    bool FarthestFacePoint(const MILFace& face, const mil_vector& direction, mil_position& out) const;
    // Planar sheets from topology tables (MILPlanarSheets.cpp). The tables describe a closed
    // zero-thickness body of two faces on opposite planes sharing one loop of edges; a
    // single-sided sheet keeps the face whose plane normal is the wanted one.
    MDLBody MakeBodyFromTopology(int bodyKind, int topologyCount, const int* kinds, const double* points,
                                 ICurve* const* curves, ISurface* const* surfaces, int relationCount,
                                 const int* parents, const int* children, const int* senses) const;
    // The region bounded by n curves, curve i from vertex i to vertex i + 1 (3 doubles each);
    // one circle gives its disc.
    MDLBody MakePlanarSheetFromCurves(int n, ICurve* const* curves, const double* points,
                                      const mil_unit_vector& normal) const;
    // Edge kinds 0 line, 1 arc (radius, centre, axis or null), 5 B-spline (property block of
    // four ints, knots, control values).
    MDLBody MakePlanarSheetFromPoints(int n, const mil_position* vertices, const mil_vector& normal, const int* kinds,
                                      const double* radii, const mil_position* centres, bool singleSided,
                                      const int* const* blocks, const double* const* knots,
                                      const double* const* controls, const mil_vector* axes) const;
    // The region a chain of co-edges of one face and the straight segment closing it bound.
    // In split mode the co-edge at the split index is cut at the split point.
    MDLBody MakePlanarSheetFromCoEdges(const MILEntityList& coedges, bool split, int splitIndex,
                                       const mil_position& splitPoint, bool singleSided) const;
    MDLBody MakeDiscFromCircle(ICurve* const* curves, const mil_vector& normal) const;

    // Trimmed planar sheets and sheets bounded by edge chains (MILPlanarSheets.cpp).
    MDLBody MakeTrimmedPlanarSheet(int n, ICurve* const* curves, const double* vertices,
                                   const mil_vector& normal) const;
    MDLBody MakeTrimmedPlanarSheet2(int n, ICurve* const* curves, const double* vertices,
                                    const mil_vector& normal) const;
    MDLBody MakeTrimmedPlanarSheetFromCopy(int n, ICurve* const* curves, const double* vertices,
                                           const mil_vector& normal) const;
    // Drops the edges shorter than the linear tolerance from the list first. vertexCount 0
    // takes the chain's own count; vertices null takes the chain's own vertices.
    MDLBody MakePlanarSheetFromEdges(MILEntityList& edges, const mil_position* vertices, int vertexCount,
                                     const mil_vector& normal, bool trimmed) const;
    // first holds firstCount + 1 points, last lastCount + 1; closed: last ends at first[0].
    MDLBody MakePlanarSheetFromPolylineAndEdges(const MILEntityList& edges, const mil_position* first,
                                                const mil_position* last, int firstCount, int lastCount,
                                                const mil_vector& normal, bool closed) const;

    // Silhouettes (MILSilhouette.cpp): the body's outline curves seen along the direction, and
    // the planar regions they bound laid on the plane through point, split into the region that
    // holds the others and the rest.
    bool SilhouetteCurves(const MDLBody& body, const mil_vector& direction, MILEntityList& curves) const;
    bool ProjectedRegions(const MDLBody& body, const mil_position& point, const mil_vector& direction,
                          MILEntityList& outer, MILEntityList& inner) const;

    // Constructions through the holder's document (MILDocumentConstructions.cpp). The layer
    // itself never sets a document; a tool that has one hands it over here.
    void SetDocument(IUnknown* document);
    MILCurve MakeEllipse(const mil_position& centre, const mil_vector& normal, double a, const mil_vector& major,
                         double b) const;
    bool DeleteLastDocumentItem() const;

private:
    struct ProcessWideTag {};
    MIL_MODELER(IModeler* modeller, ProcessWideTag) : m_modeller(modeller) {}
    // The body the body-level factories are asked on, made at the origin along (0, 0, -1).
    MDLBody TemporaryBody(double size1, double size2) const;

    MDLHandle<IModeler> m_modeller;
    MDLHandle<IUnknown> m_document;
};

// A straight segment; null for points closer than 1e-8, without a host request.
MILCurve MakeLineSegment(const mil_position& start, const mil_position& end);
// The full circle through the point, made with the process-wide modeller.
MILCurve MakeCircle(const mil_position& centre, const mil_vector& axis, double radius, const mil_position& point);
// A new host math object for the point (x, y, z, 0) made by the math factory of the host
// application that this process registered as "Corvane.Application"; null when there is none
// or a step fails. The caller owns the object.
IUnknown* MILToHostMathPoint(double x, double y, double z);
// The host's offset of the surface, asked of the body.
bool OffsetSurfaceOnBody(const MDLBody& body, const MILSurface& surface, double distance, MILSurface& out);
