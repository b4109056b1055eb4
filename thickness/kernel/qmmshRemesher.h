#pragma once
// Refines a connected triangle mesh towards a target edge length: long edges are split at
// their midpoints level by level, edges are swapped away from large angles, and sharp and
// boundary edges (the feature edges) keep their place.

#include "thickness/kernel/qmmshMesh.h"

#include <iosfwd>

class qmmshRemesher {
public:
    qmmshRemesher() = default;
    qmmshRemesher(const qmmshRemesher&) = delete;
    qmmshRemesher& operator=(const qmmshRemesher&) = delete;

    qmmshMesh& Mesh() { return m_mesh; }
    void SetTargetLength(double length) { m_dTargetLength = length; }
    double GetTargetLength() const { return m_dTargetLength; }
    void SetFeatureAngle(double degrees) { m_dFeatureAngle = degrees; }
    double GetFeatureAngle() const { return m_dFeatureAngle; }
    // Where the progress and statistics lines go; none (the default) writes nothing.
    void SetProgress(std::ostream* out) { m_pProgress = out; }

    // 0 when added; 1 when two corners are one node or an edge would get a third face.
    int AddTriangle(qmmshNode* a, qmmshNode* b, qmmshNode* c);
    // Marks boundary and sharp edges as features and counts them; -1 for two faces that run
    // their common edge the same way, and in mode 0 for a fold.
    int MarkFeatureEdges(int mode);
    // Refines and swaps level by level (at most 100); the fraction of sliver faces.
    double Refine(int mode);
    int RefinePass();
    void FlipPass(int maxSweeps);
    bool FlipEdge(qmmshEdge* e);
    void SplitEdge(qmmshEdge* e, qmmshNode* n, qmmshEdge* newEdges[3], qmmshFace* newFaces[2]);
    void RelaxFeatureEdges(double angleDegrees);
    double SliverStatistics();
    // Frees the node edge lists: the refinement does not keep them up to date.
    void FreeNodeEdgeLists();

    // ---- operations beyond the remeshing entry ------------------------------------------------
    // The box of every face's corners, and the target length 0.025 x its diagonal.
    void ComputeBoxAndDefaultSize();
    const qmtklCoord3& GetBoxMinimum() const { return m_boxMinimum; }
    const qmtklCoord3& GetBoxMaximum() const { return m_boxMaximum; }
    // Where e can be split to cut its faces without making slivers: for each face of e, the
    // foot of its opposite corner on e (clamped to e); false when a foot lies within 1e-3 of an
    // end of e (squared distance 1e-6) or a face's two parts would be slivers, and for an edge
    // without faces. Otherwise e is marked for splitting and p is the foot of e's last face.
    bool SplitPoint(qmmshEdge* e, qmtklCoord3& p);
    // Splits at its SplitPoint every edge (of those there at the start, newest first, not
    // excluded) that has a sliver face; the number of edges split.
    int SplitSliverEdges();
    // Lists every edge, oldest first, at its two nodes, in lists emptied first.
    void RebuildNodeEdgeLists();
    // Moves every free node towards the mean of the nodes at the other ends of its edges, at
    // most 20 rounds, until no node moves by 1e-3 or more; the edge lists are freed at the end.
    // A node is fixed when it is marked feature or boundary or ends a feature edge. The move
    // keeps to the node's tangent plane (the plane across its normal from the faces around
    // it), so that the nodes of a curved face stay on it within the mesh's own deviation.
    void Smooth();
    // Moves n, a node made on e before e is split, off the straight edge towards the surface
    // the end nodes' normals describe: by the sagitta of the arc through e's ends that meets
    // each end at right angles to its normal, averaged over the ends, along the unit mean of
    // e's face normals. Needs the node normals (zero normals move nothing).
    void PlaceOnSurface(const qmmshEdge* e, qmmshNode* n);

private:
    // Splits e at a new node at p and adds the node, the new edges and faces to the mesh.
    qmmshNode* SplitAt(qmmshEdge* e, const qmtklCoord3& p);

    qmmshMesh m_mesh;
    double m_dFeatureAngle = 2.0;
    double m_dTargetLength = 0.0;
    qmtklCoord3 m_boxMinimum, m_boxMaximum;
    std::ostream* m_pProgress = nullptr;
};
