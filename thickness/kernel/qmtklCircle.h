#pragma once
// A circle in the plane of a section, with the tests of a planar edge against it. The circle
// points at its centre and does not own it.

class qmtklEdge;
class qmtklVector;

class qmtklCircle {
public:
    qmtklCircle(qmtklVector* c, double r) : centre(c), radius(r) {}
    qmtklCircle() = default;
    virtual ~qmtklCircle() = default;

    // Both end points strictly closer than the radius to the centre.
    bool EdgeInside(const qmtklEdge& edge) const;
    // The crossings of the edge's line with the circle: 2 (p1, p2), 1 when the line is
    // tangent within 1e-5 (p1, the foot of the centre), else 0.
    int Intersections(const qmtklEdge& edge, qmtklVector& p1, qmtklVector& p2) const;
    // The edge does not enter the circle's inside (touching is allowed).
    bool EdgeStaysOutside(const qmtklEdge& edge) const;

    qmtklVector* centre = nullptr;
    double radius = 0.0;
};
