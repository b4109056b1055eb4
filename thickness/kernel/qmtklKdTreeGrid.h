#pragma once
// The k-d tree filled with the facets of a body: the search structure of the sphere and
// section methods. Nodes know their parent, so a query starts in the leaf that holds a point
// and works outwards. It answers rays, the inscribed-sphere search, the nearest facet within a
// distance and the cutting of the body by a plane.

#include "thickness/kernel/kdTree.h"

class qmtklLibFacet;

class qmtklKdTreeGrid final : public kdTree {
public:
    // Root over the body's box; the size is not used (leaves split by count and volume).
    qmtklKdTreeGrid(qmtklLibBody* body, double size);
    // An empty child node.
    qmtklKdTreeGrid(qmtklKdTreeGrid* parent, double minimumVolume);
    ~qmtklKdTreeGrid() override;

    int GetKind() const override { return 2; }
    // Shrinks every filled leaf's box to its facets' boxes.
    void Finish(void* logHandle) override;
    int IsValid() const override { return 1; }
    void AddFacet(qmtklLibFacet* facet) override;
    qmtklLibFacet* FindNearestHit(const double origin[3], const double direction[3], const qmtklParameters* params,
                                  double& squaredDistance, const qmtklLibFacet* skip) override;
    qmtklLibFacet* FindFarthestHit(const double origin[3], const double direction[3],
                                   double& squaredDistance) override;
    // 1 when no facet of the tree touches the sphere, facets whose normal equals the reference
    // facet's within 1e-5 not counted; 0 when one does or the sphere is not a number.
    int IsSphereEmpty(const qmtklLibFacet* reference, const double start[3], const double centre[3],
                      double radius) override;
    int FindNearestWithin(const double centre[3], double& radius, qmtklLibFacet*& found, double margin) override;
    // The inscribed sphere touching the facet at start, centre on the half-line towards end;
    // -1 when no facet limits it within six growth steps.
    double GetSphereRadius(const qmtklParameters* params, const qmtklLibFacet* facet, const double start[3],
                           double end[3]) override;
    double GetCellSize() const override { return 0.0; }
    // Hands the facets the plane cuts to the section builder; the loops come back nested.
    // The facets' flags are left as they are.
    int CutSection(const double point[3], const double normal[3], qmtklLoopList* loops) override;
    qmtklLibFacet* FindFacetNear(const double centre[3], double& radius) override;

    int Overlaps(const qmtklEntity* entity) const override;
    int NeedsSplit() const override;
    void CreateChildNodes(kdTree* parent) override;

    double GetStep() const { return m_dStep; }
    double GetMinimumVolume() const { return m_dMinimumVolume; }

private:
    qmtklKdTreeGrid* Parent() const { return static_cast<qmtklKdTreeGrid*>(m_pParent); }
    qmtklKdTreeGrid* Low() const { return static_cast<qmtklKdTreeGrid*>(m_pLow); }
    qmtklKdTreeGrid* High() const { return static_cast<qmtklKdTreeGrid*>(m_pHigh); }
    void StartLeaves(const double point[3], QMFpArray<kdTree*>& leaves);
    void CollectAlongRay(const double o[3], const double d[3], const qmtklKdTreeGrid* from,
                         QMFpArray<qmtklKdTreeGrid*>& leaves);
    qmtklLibFacet* Hit(const double o[3], const double d[3], double& value, const qmtklLibFacet* skip, bool farthest);
    void CollectPlaneLeaves(const double point[3], const double normal[3], QMFpArray<qmtklKdTreeGrid*>& leaves);
    struct SphereSearch;
    bool SphereWalk(SphereSearch& search, const qmtklKdTreeGrid* from);
    bool SphereLeaf(SphereSearch& search);
    bool TouchesSphere(const qmtklLibFacet* reference, const double centre[3], double radius);

    double m_dMinimumVolume = 0.0;
    double m_dStep = 0.0;
};
