#pragma once
// The common interface of the kernel's spatial search structures over a body's facets, and
// the factory that makes one of a given kind. Kinds: 0 uniform grid, 1 two-level grid,
// 2 k-d tree, 3 multi grid. A point or direction is three doubles; a box is six.
// Queries keep walk state inside the structure: one query at a time per structure.

#include "framework/QMFpArray.h"

class qmtklCell;
class qmtklLibBody;
class qmtklLibFacet;
class qmtklLoopList;
struct qmtklParameters;

class qmtklGrid {
public:
    virtual ~qmtklGrid() = default;
    virtual int GetKind() const = 0;
    // Completes the structure after the last AddFacet; the handle is the caller's log handle.
    virtual void Finish(void* logHandle) = 0;
    virtual int IsValid() const { return 1; }
    virtual void AddFacet(qmtklLibFacet* facet) = 0;
    // The facet first hit by the half-line, other than skip. squaredDistance starts at 1e9
    // and receives the squared distance to the hit.
    virtual qmtklLibFacet* FindNearestHit(const double origin[3], const double direction[3],
                                          const qmtklParameters* params, double& squaredDistance,
                                          const qmtklLibFacet* skip) = 0;
    virtual qmtklLibFacet* FindFarthestHit(const double origin[3], const double direction[3],
                                           double& squaredDistance)
    {
        return nullptr;
    }
    // 1 when no facet touches the sphere; facets whose normal equals the reference facet's
    // normal within 1e-5 are not counted.
    virtual int IsSphereEmpty(const qmtklLibFacet* reference, const double start[3], const double centre[3],
                              double radius) = 0;
    virtual int FindNearestWithin(const double centre[3], double& radius, qmtklLibFacet*& found, double margin)
    {
        return 0;
    }
    // The largest empty sphere touching the facet at start with its centre between start and
    // end (end is overwritten while the search narrows).
    virtual double GetSphereRadius(const qmtklParameters* params, const qmtklLibFacet* facet, const double start[3],
                                   double end[3]);
    virtual double GetCellSize() const { return 0.0; }
    virtual int CutSection(const double point[3], const double normal[3], qmtklLoopList* loops) { return -1; }
    virtual qmtklLibFacet* FindFacetNear(const double centre[3], double& radius) { return nullptr; }
    virtual void GetCellsAt(const double point[3], QMFpArray<qmtklCell*>& cells) {}
};

// Null for an unknown kind.
qmtklGrid* qmtklCreateGrid(qmtklLibBody* body, double size, int kind);
void qmtklDeleteGrid(qmtklGrid*& grid);
