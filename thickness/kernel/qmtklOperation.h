#pragma once
// Thickness operations: stateless objects made on the stack for one facet. The ray-firing
// ones shoot rays from the facet's centroid into the material (the facet normals of an
// analysed body point into it) and take the nearest accepted hit.

#include "framework/QMFpArray.h"

class qmtklGrid;
class qmtklLibFacet;
struct qmtklParameters;

struct qmtklDirection {
    double v[3];
};

class qmtklOperation {
public:
    virtual ~qmtklOperation() = default;
    virtual int Compute(const qmtklParameters* params, qmtklGrid* grid, qmtklLibFacet* facet) = 0;
    virtual void GetOrigin(const qmtklLibFacet* facet, double out[3]);
    virtual int ClearDetails(const qmtklParameters* params, qmtklGrid* grid, qmtklLibFacet* facet);
};

class qmtklRayFiring : public qmtklOperation {
public:
    int Compute(const qmtklParameters* params, qmtklGrid* grid, qmtklLibFacet* facet) override;
    virtual void GetDirections(const qmtklLibFacet* facet, QMFpArray<qmtklDirection>& directions) = 0;
    // Whether a tilted ray's hit faces back against the facet within the acceptance angle.
    virtual int AcceptHit(const qmtklLibFacet* facet, const qmtklLibFacet* hit, const qmtklParameters* params);
};

class qmtkl1RayThickness : public qmtklRayFiring {
public:
    void GetDirections(const qmtklLibFacet* facet, QMFpArray<qmtklDirection>& directions) override;
};

class qmtkl5RayThickness : public qmtklRayFiring {
public:
    // The normal, then four rays tilted 45 degrees: n + u, n + w, n - u, n - w.
    void GetDirections(const qmtklLibFacet* facet, QMFpArray<qmtklDirection>& directions) override;
};
