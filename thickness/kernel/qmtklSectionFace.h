#pragma once
// One connected region of a plane section of a body: an outer loop and its holes, lying in the
// cutting plane. A face of the faceted model, so it can hold facets and vertices like any face.

#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklParameters.h"

#include <cstdio>
#include <memory>

class qmtkl2DGrid;
class qmtklCircle;
class qmtklConcavePointOrEdge;
class qmtklEdge;
class qmtklLoop;
class qmtklLoopList;
class qmtklRectangle;
class qmtklVector;
class qmtklFaceWindow;
class qmmshTriangulation2d;
struct qmtklPlaneAxes;
struct qmtklTriMesh;

class qmtklSectionFace : public qmtklLibFace {
public:
    qmtklSectionFace(int id, qmtklLibBody* body, const double normal[3], void* userData);
    // Deletes the outer loop and every inner loop with their points.
    ~qmtklSectionFace() override;

    virtual void GetPlaneNormal(double out[3]) const;
    // The face owns the loop from now on.
    virtual void SetOuterLoop(qmtklLoop* loop);
    virtual void AddInnerLoop(qmtklLoop* loop);
    // The points of the outer loop, or of inner loop i, as x, y, z triples (out holds
    // three doubles per point).
    virtual void GetOuterLoopPoints(double* out) const;
    virtual qmtklLoop* GetOuterLoop() const { return m_pOuterLoop; }
    virtual void GetInnerLoopPoints(double* out, int i) const;
    // Null for an index outside 0 .. count-1.
    virtual qmtklLoop* GetInnerLoop(int i) const;
    // Every facet of the face is listed at its three vertices, and only there.
    virtual void LinkVertexFacets();
    virtual int GetOuterLoopPointCount() const;
    virtual int GetInnerLoopCount() const;
    virtual int GetInnerLoopPointCount(int i) const;
    // Facets from the loops meshed in the plane at spacing factor x the largest side of the
    // body's box, boundary points only; 0, or the mesher's code with no facet added.
    virtual int Triangulate(double factor);
    // The same mesh refined towards edges of 60 x factor by the mesh refinement driver, or,
    // when that fails or adds nothing, filled with the mesher's own layers of interior points.
    virtual int TriangulateRefined(double factor);
    // (s, t) of the point in the face's window, both scaled by the window's larger side;
    // (-1, -1) before a window is set.
    virtual void GetMappedCoordinates(const double point[3], double& s, double& t) const;
    // A window on the plane frame at the box's minimum corner, spanning the box's two corners.
    virtual void SetMapping(const double box[6]);
    // Deletes the outer and the inner loops; the facets stay.
    void DeleteLoops();
    // The face's record of the session file: a header (inner loop count, vertex count, facet
    // count), in mode 2 the vertices (divided by scale) and the facets (vertex positions,
    // value, opposite facet's id and face id, -1 without one), then the loop records in the
    // mode. In the other modes no vertex or facet is written, and the header counts none.
    void WriteBinary(std::FILE* file, int mode, double scale) const;
    // Reads a record written by WriteBinary: the loops replace the face's; in mode 2 the
    // vertices and the facets whose id (counted on in facetCounter for every entry) the face
    // does not have yet are added. spacing becomes the face's spacing. 0, with the loops read
    // so far kept, when the record is cut short.
    int ReadBinary(std::FILE* file, int mode, double spacing, int& facetCounter);
    // The mesh's triangles as facets numbered from firstId, mapped back with the frame.
    void AddFacetsFromMesh(qmmshTriangulation2d& mesh, int firstId, const double normal[3],
                           const qmtklPlaneAxes& frame);
    // Triangle i (a, b, c) becomes the facet (c, b, a) numbered firstId + i.
    void AddFacetsFromTriMesh(const qmtklTriMesh& mesh, int firstId, const double normal[3]);
    virtual double GetSpacing() const { return m_dSpacing; }
    // Gives every edge of the face's loops a local wall thickness in the plane: the distance
    // from its midpoint straight into the material to the nearest other boundary edge, or
    // with useCircles twice the radius of the smallest circle touching it at its midpoint and
    // touching another boundary edge or passing through a concave corner. -1 where nothing
    // was found. The first time, each loop is simplified, resampled at 10 x size, oriented
    // (outer clockwise about the normal, holes counter-clockwise: the material lies to the
    // right of every edge) and given its edges. The progress callback is asked (2, edge
    // count) before each edge; a zero answer stops, and the edges not measured by then are
    // left at -1. Always 0.
    virtual int ComputeEdgeThickness(qmtklProgressCallback progress, int useCircles, double size);
    // 1 when factor x the largest side of the face's box exceeds the mean longest facet edge.
    virtual int IsFinerThan(double factor) const;

    // Facets of the owning body's faces, and of its section faces.
    int CountBodyFacets() const;
    int CountSectionFacets() const;

    // The steps of ComputeEdgeThickness, on the flat copies of the loops (outer first) in the
    // plane frame: every edge is measured against the entries of all loops, spread over a
    // planar grid on the rectangle, and the values go back to the face's loops by position.
    void ComputeEdgeValues(qmtklProgressCallback progress, int useCircles, const qmtklLoopList& flat,
                           const qmtklRectangle& rectangle);
    // Distance from the edge's midpoint along its in-plane normal (into the material) to the
    // nearest crossing of another edge entry of the grid; 1e9 when there is none.
    static double RayDistance(const qmtkl2DGrid& grid, const qmtklEdge& edge);
    // The smallest circle over the entries under the square the ray distance bounds; radius
    // 1e9 when there is none. The circle points at centre.
    static qmtklCircle InscribedCircle(const qmtkl2DGrid& grid, const qmtklEdge& edge, double rayDistance,
                                       qmtklVector& centre);
    // The smallest circle tangent to E at its midpoint that touches the entry (another edge,
    // or a concave corner), with its centre on the material side; 0 when there is none.
    static int TouchCircle(const qmtklEdge& e, const qmtklConcavePointOrEdge& entry, qmtklVector& centre,
                           double& radius);
    // Circles tangent to E at its midpoint and to F's line at a point of the segment F, in
    // the order of the bisectors of the two lines: 0, 1 or 2.
    static int CirclesTangentToLine(const qmtklEdge& e, const qmtklEdge& f, qmtklVector centres[2], double radii[2]);
    // The circle tangent to E at its midpoint through p; 0 when p lies on E's line.
    static int CircleThroughPoint(const qmtklEdge& e, const qmtklVector& p, qmtklVector& centre, double& radius);
    // The centre lies to the right of E or on its line.
    static int CentreOnMaterialSide(const qmtklVector& centre, const qmtklEdge& e);
    // The whole line through m along d meets a side of the rectangle.
    static int RayHitsRectangle(const qmtklVector& m, const qmtklVector& d, const qmtklRectangle& rectangle);
    // The values of the flat loop's edges onto the face loop's edges, by position.
    static void CopyEdgeValues(qmtklLoop& faceLoop, const qmtklLoop& flatLoop);

private:
    // Steps shared by both triangulations: the loops into the mesher in the plane frame, the
    // mesh built. The mesher's code; firstId the facet id to start from.
    int MeshLoops(double factor, qmmshTriangulation2d& mesh, qmtklPlaneAxes& frame, int& firstId);

    qmtklLoop* m_pOuterLoop = nullptr;
    qmtklLoopList* m_pInnerLoops;
    double m_normal[3];
    double m_dSpacing = -1.0;
    std::unique_ptr<qmtklFaceWindow> m_pMapping;
};
