#pragma once
// The planar mesher: triangulates a region bounded by one outer loop and any number of holes,
// in the coordinates of a section plane. The loops are cleaned, oriented (outer
// counter-clockwise, holes clockwise) and given points at a target spacing; the boundary
// points are triangulated inside an enclosing square, every loop segment is restored as an
// edge and the triangles outside the region are removed. Refine then fills the region with
// interior points, layer by layer from the loops inwards.
//
// Point location and list lookups are linear scans: the mesher serves single section faces
// and single facets. The mesh owns its points and triangles; the loop lists point into them.

#include "thickness/kernel/qmmshTriangle2d.h"

#include <memory>
#include <vector>

class qmmshTriangulation2d {
public:
    // Result of Triangulate when a loop segment could not be made an edge of the mesh.
    static constexpr int kEdgeNotRestored = 3001;

    qmmshTriangulation2d();
    virtual ~qmmshTriangulation2d();
    qmmshTriangulation2d(const qmmshTriangulation2d&) = delete;
    qmmshTriangulation2d& operator=(const qmmshTriangulation2d&) = delete;

    // ---- the region -------------------------------------------------------------------------
    // xy holds count (x, y) pairs. A point that coincides with one given before is dropped.
    void SetOuterLoop(const double* xy, int count);
    // Replaces the hole loops by n empty ones (none for n below 1).
    void SetHoleCount(int n);
    // 0, nothing changed, when index is not below the hole count.
    int SetHoleLoop(const double* xy, int count, int index);
    // Spacing = max(factor x the longest loop segment, minimumSpacing); 0, or
    // kEdgeNotRestored with the mesh cleared.
    int Triangulate(double factor, double minimumSpacing);
    // Cleans the loops and puts points along them; spacing comes in as the factor and goes out
    // as the spacing used.
    virtual void PrepareBoundary(double& spacing, double minimumSpacing);
    int BuildConstrained();
    // Fills the region with interior points and improves the shapes by flips; 1 when the last
    // flip pass still flipped something.
    int Refine();
    // Back to the state after construction.
    void Clear();

    // ---- reading the mesh -------------------------------------------------------------------
    qmtklList<qmmshTriangle2d>& GetTriangles() { return triangles; }
    qmtklList<qmmshPoint2d>& GetPoints() { return points; }
    qmtklList<qmmshPoint2d>& GetOuterLoop() { return outerFront; }
    qmtklList<qmmshPoint2d>& GetHoleLoop(int i) { return holeFronts[i]; }
    int GetHoleCount() const { return holeCount; }
    void GetBounds(double& x0, double& y0, double& x1, double& y1) const;
    // The triangles as an ASCII STL file in the plane z = 0; nothing when the file cannot be
    // opened.
    void WriteStl(const char* path);

    // ---- local operations -------------------------------------------------------------------
    // The first triangle of nonzero area whose barycentric coordinates of p all lie within
    // 1e-10 of [0, 1]; null when there is none.
    qmmshTriangle2d* Locate(const qmmshPoint2d& p, double& b0, double& b1, double& b2);
    // The listed point that coincides with (x, y), else a new one appended to the points.
    qmmshPoint2d* GetOrCreatePoint(double x, double y);
    qmmshTriangle2d* CreateTriangle(qmmshPoint2d* a, qmmshPoint2d* b, qmmshPoint2d* c);
    // Splits the edge p lies on (a coordinate below 1e-5), else the triangle. With guard, a
    // split of an edge between two boundary points is refused.
    int InsertPoint(qmmshTriangle2d* t, qmmshPoint2d* p, double b0, double b1, double b2, int guard);
    int SplitTriangle(qmmshTriangle2d* t, qmmshPoint2d* p);
    // Splits the edge opposite vertex i of t, and the neighbour across it.
    int SplitEdge(qmmshTriangle2d* t, int i, qmmshPoint2d* p, int guard);
    // Swaps the diagonal t shares with n; refused unless both new triangles have an area
    // above 1e-5.
    int Flip(qmmshTriangle2d* t, qmmshTriangle2d* n);
    // Flips when that lowers the larger of the two triangles' largest angles.
    int FlipIfBetter(qmmshTriangle2d* t, qmmshTriangle2d* n);
    // left runs a -> b counter-clockwise; right is the triangle on the other side (null on the
    // border).
    int FindEdge(qmmshPoint2d* a, qmmshPoint2d* b, qmmshTriangle2d*& left, qmmshTriangle2d*& right);
    // Merges p into q; 0, nothing changed, when that would turn a triangle over.
    int Collapse(qmmshPoint2d* p, qmmshPoint2d* q, int keep);
    void RemoveTriangle(qmmshTriangle2d* t);
    void RemovePointIfFree(qmmshPoint2d* p);
    void RemoveFromLayers(qmmshPoint2d* p);

    // ---- steps of the build, open to tests --------------------------------------------------
    // The unit normal of the loop's turning sense ((0, 0, +-1)); 0 when it has none.
    int LoopNormal(qmtklList<qmmshPoint2d>& loop, double out[3]);
    void OrientOuter();
    void OrientHole(int i);
    int IsInsideLoop(qmtklList<qmmshPoint2d>& loop, double px, double py) const;
    int IsInsideDomain(double px, double py);
    void RemoveDegenerate(qmtklList<qmmshPoint2d>& loop);
    void SubdivideBoundary(double spacing);
    void AssignBoundarySpacing();
    // Parameters in [0, 1] with first steps a and b from the two ends; empty when a + b >= 1.
    static std::vector<double> GradedParameters(double a, double b);
    void BuildEnclosure();
    int RestoreEdgeByFlips(qmmshPoint2d* a, qmmshPoint2d* b);
    int ClearEnclosureEdges(qmmshPoint2d* d);
    int RestoreEdgeByInsertion(qmmshPoint2d* a, qmmshPoint2d* b);
    void RemoveExterior();

    // ---- repairs and checks beyond the build ------------------------------------------------
    // The angle at q between p - q and r - q lies within degrees of 180.
    static int IsStraight(const qmmshPoint2d& p, const qmmshPoint2d& q, const qmmshPoint2d& r, double degrees);
    // Makes every loop segment that is not an edge of the mesh one: points are inserted where
    // the segment crosses the mesh's edges (the walk of RestoreEdgeByInsertion, without its
    // collapses) and put into the loop, in order, between the segment's ends. 0, or
    // kEdgeNotRestored when a walk did not reach its segment's end (the points it inserted
    // stay in the mesh, the loop is left as it was).
    int RestoreAllEdges();
    // Inserts a point where the segment a-b crosses the first of t's edges v0v1, v1v2, v2v0 that
    // it meets (the edge and the triangle across it are split). Null, and the mesh unchanged,
    // when the segment meets none of them or the split is refused (a crossing at a vertex).
    qmmshPoint2d* InsertCrossing(qmmshTriangle2d* t, const qmmshPoint2d& a, const qmmshPoint2d& b);
    // Collapses p into the other end of its first border edge (p deleted); 0, nothing changed,
    // when p has no border edge or the collapse would turn a triangle over.
    int CollapseToBorder(qmmshPoint2d* p);
    // Collapses every loop point that is not a boundary point into the next point of its loop;
    // the number of points collapsed.
    int CollapseInnerLoopPoints();
    // Takes the points that do not lie inside the region (IsInsideDomain) out of list; they are
    // not deleted. The number taken out.
    int DropOutsidePoints(qmtklList<qmmshPoint2d>& list);
    // 1 when every triangle IsValid (an empty mesh too), else 0.
    int CheckTriangles();
    // Flips, as long as some flip is accepted, every pair of neighbouring triangles whose four
    // points hold exactly one enclosure point, an end of their shared edge: each flip takes one
    // edge from an enclosure point. The triangle count.
    int FlipEnclosurePairs();

    // ---- refinement steps -------------------------------------------------------------------
    void AdvanceLayers();
    int AddLayer();
    void PromoteLayers();
    void MakeLayer(qmtklList<qmmshPoint2d>& front, qmtklList<qmmshPoint2d>& next);
    void ThinCandidates();
    void InsertCandidates();
    int FlipPass(const std::vector<qmmshTriangle2d*>& list);
    qmtklList<qmmshPoint2d>& GetOuterNext() { return outerNext; }
    qmtklList<qmmshPoint2d>& GetHoleNext(int i) { return holeNext[i]; }

protected:
    void AppendPoint(qmmshPoint2d* p);
    // Deletes a triangle created by the mesh, its neighbours' links to it included.
    void DestroyTriangle(qmmshTriangle2d* t);
    // Takes p out of the points and every loop list and deletes it.
    void DeletePoint(qmmshPoint2d* p);
    void BuildLoop(qmtklList<qmmshPoint2d>& loop, const double* xy, int count);
    void SubdivideLoop(qmtklList<qmmshPoint2d>& loop, double spacing);
    int InsertLoop(qmtklList<qmmshPoint2d>& loop, bool byInsertion);
    // Walks the segment a-b from a, splitting the edges it crosses; every point the walk
    // passes (other than b) goes into passed, in order. 0, or kEdgeNotRestored after 300
    // rounds without reaching b.
    int InsertCrossingsAlong(qmmshPoint2d* a, qmmshPoint2d* b, std::vector<qmmshPoint2d*>& passed);
    static void SetListItems(qmtklList<qmmshPoint2d>& list, const std::vector<qmmshPoint2d*>& items);
    int FirstVertexSameAs(const qmmshTriangle2d* t, const qmmshPoint2d* p) const;

    qmtklList<qmmshPoint2d> points;
    qmtklList<qmmshTriangle2d> triangles;
    double minX, minY, maxX, maxY;
    qmtklList<qmmshPoint2d> outerFront;
    qmtklList<qmmshPoint2d> outerNext;
    std::unique_ptr<qmtklList<qmmshPoint2d>[]> holeFronts;
    std::unique_ptr<qmtklList<qmmshPoint2d>[]> holeNext;
    int holeCount = 0;
};
