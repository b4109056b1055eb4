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

// The wall as the diameter of the largest sphere touching the facet at its centroid from the
// inside. Starts from the facet's stored value (a neighbour's seed) and falls back to the
// one-ray measurement without one.
class qmtklSphereThickness : public qmtkl1RayThickness {
public:
    int Compute(const qmtklParameters* params, qmtklGrid* grid, qmtklLibFacet* facet) override;

protected:
    // Thickness 2r, or 0 when that is below the tolerance; a details record with r when asked.
    static void Store(const qmtklParameters* params, qmtklLibFacet* facet, double r);
    static void RecordSphere(qmtklLibFacet* facet, double r, double value);
};

// Whether a sphere of the clearance diameter touching the facet from the outside is free of
// the body: 0 when it is, the diameter when a facet touches it.
class qmtklSphereClearance : public qmtklSphereThickness {
public:
    int Compute(const qmtklParameters* params, qmtklGrid* grid, qmtklLibFacet* facet) override;
};

// The distance from the facet's centroid to the nearest other facet of the search structure,
// searched within twice the stored value, or within half the body's diagonal when that finds
// nothing or there is no stored value. A distance below the tolerance is stored as 0.
class qmtklSectionThickness : public qmtkl1RayThickness {
public:
    int Compute(const qmtklParameters* params, qmtklGrid* grid, qmtklLibFacet* facet) override;

private:
    int Fallback(const qmtklParameters* params, qmtklGrid* grid, qmtklLibFacet* facet);
    static void StoreDistance(const qmtklParameters* params, qmtklLibFacet* facet, double distance);
    static void Record(const qmtklParameters* params, qmtklLibFacet* facet, double value);
};
