#pragma once
// One connected region of a plane section of a body: an outer loop and its holes, lying in the
// cutting plane. A face of the faceted model, so it can hold facets and vertices like any face.

#include "thickness/kernel/qmtklLibFace.h"

class qmtklLoop;
class qmtklLoopList;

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
    virtual double GetSpacing() const { return m_dSpacing; }
    // 1 when factor x the largest side of the face's box exceeds the mean longest facet edge.
    virtual int IsFinerThan(double factor) const;

    // Facets of the owning body's faces, and of its section faces.
    int CountBodyFacets() const;
    int CountSectionFacets() const;

private:
    qmtklLoop* m_pOuterLoop = nullptr;
    qmtklLoopList* m_pInnerLoops;
    double m_normal[3];
    double m_dSpacing = -1.0;
};
