#pragma once
// The run's parameter record and the kernel's callback types. The caller allocates the
// record; the kernel only reads it.

struct qmtklParameters {
    double tolerance;         // below this a sphere or section result counts as zero
    double acceptanceAngle;   // ray acceptance angle, degrees
    double clearanceDiameter; // sphere diameter of the clearance method
    int recordDetails;        // nonzero: every computed facet gets a details record
    double secondTolerance;   // carried, not read by the kernel
};

// Fills the defaults and returns the record.
qmtklParameters* qmtklInitParameters(qmtklParameters* record);

class qmtklLibFacet;
class qmtklSession;

// (stage, value) -> nonzero to go on, zero to cancel.
typedef long (*qmtklProgressCallback)(int stage, int value);

// Computes one facet's results: 0, or -1 when the facet's face belongs to no body.
typedef int (*qmtklFacetCallback)(qmtklSession** handle, qmtklLibFacet* facet, const qmtklParameters* params);
