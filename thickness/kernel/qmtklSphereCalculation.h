#pragma once
// The radius of the sphere that touches facet A at its centroid, has its centre on A's normal
// line and touches facet B. Made on the stack for one pair by the inscribed-sphere search. The
// per-vertex, per-edge and per-facet radii cached on B and its neighbours (-1 not computed for
// the current A, -2 nothing touches) let facets sharing a corner or edge reuse a result.

class qmtklLibFacet;

class qmtklSphereCalculation {
public:
    qmtklSphereCalculation() = default;
    qmtklSphereCalculation(qmtklLibFacet* a, qmtklLibFacet* b) : m_pA(a), m_pB(b) {}
    virtual ~qmtklSphereCalculation() = default;

    // True with the radius written on success; radius untouched on failure. Either way the
    // candidates go back to B's vertices and edges and B's pair radius becomes the radius or -2.
    bool Calculate(double& radius);

    // Radius of the sphere on A (centroid m, unit normal n) through p: -2 when p lies on or
    // behind A's tangent plane.
    static double VertexRadius(const double m[3], const double n[3], const double p[3]);
    // Radius of the sphere on A tangent to the segment q0-q1: the larger counting root, -2
    // without one.
    static double EdgeRadius(const double m[3], const double n[3], const double q0[3], const double q1[3]);

private:
    qmtklLibFacet* m_pA = nullptr;
    qmtklLibFacet* m_pB = nullptr;
};
