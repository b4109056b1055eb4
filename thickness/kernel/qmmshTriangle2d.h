#pragma once
// A triangle of the planar mesher: three points counter-clockwise, the neighbour across the
// edge opposite each vertex (null on the mesh border), and the refinement points waiting to be
// inserted into it.

#include "thickness/kernel/qmmshPoint2d.h"

class qmmshTriangle2d : public qmtklEntity {
public:
    // The triangle is not yet listed at its vertices: the mesh does that.
    qmmshTriangle2d(qmmshPoint2d* a, qmmshPoint2d* b, qmmshPoint2d* c);
    qmmshTriangle2d(const qmmshTriangle2d&) = delete;
    qmmshTriangle2d& operator=(const qmmshTriangle2d&) = delete;
    // Leaves its vertices' lists; the candidate points are not deleted.
    ~qmmshTriangle2d() override;

    // Every vertex coincides (IsSame) with some vertex of the other triangle.
    int IsSame(const qmtklEntity* other) const override;
    int OverlapsBox(const double box[6]) const override;
    double GetValue() const override { return 0.0; }
    void GetBox(double box[6]) const override;

    // Each of the three vertices is one of t's three vertices, as objects.
    int HasVerticesOf(const qmmshTriangle2d& t) const;

    double SignedArea() const { return vertices[0]->SignedArea(*vertices[1], *vertices[2]); }
    // Twice the area exceeds 1e-5 in size and the three vertices are distinct objects.
    int IsValid() const;
    int VertexIndex(const qmmshPoint2d* p) const;
    int NeighbourIndex(const qmmshTriangle2d* t) const;
    void ReplaceNeighbour(const qmmshTriangle2d* old, qmmshTriangle2d* replacement);
    void SetNeighbour(int i, qmmshTriangle2d* t) { neighbours[i] = t; }
    void SetVertex(int i, qmmshPoint2d* p) { vertices[i] = p; }
    void SetVertices(qmmshPoint2d* a, qmmshPoint2d* b, qmmshPoint2d* c);
    int HasEnclosurePoint() const;
    // The first edge index without a neighbour that is not opposite p; -1 when none.
    int FirstBorderEdge(const qmmshPoint2d* p) const;
    void Centroid(double& cx, double& cy) const;
    int GetTag() const { return tag; }
    void SetTag(int t) { tag = t; }

    void AddCandidate(qmmshPoint2d* p);
    void RemoveCandidate(const qmmshPoint2d* p);
    // Appends the candidates to out, skipping points that coincide with one already there.
    void CopyCandidates(qmtklList<qmmshPoint2d>& out);
    void ClearCandidates() { candidates.Clear(); }

    qmmshPoint2d* vertices[3];
    qmmshTriangle2d* neighbours[3] = {nullptr, nullptr, nullptr};
    int tag = 0;
    qmtklList<qmmshPoint2d> candidates;
};
