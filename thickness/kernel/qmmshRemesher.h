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

private:
    qmmshMesh m_mesh;
    double m_dFeatureAngle = 2.0;
    double m_dTargetLength = 0.0;
    std::ostream* m_pProgress = nullptr;
};
