#pragma once
// A straight edge in the plane of a section: the segment from start to end and the infinite
// line a x + b y + c = 0 through them (not normalised). Only x and y take part in the line;
// z is carried along. The section code uses it for loop edges, perpendiculars, intersections
// of lines and the bisectors between two edges.

#include "thickness/kernel/qmtklEntity.h"
#include "thickness/kernel/qmtklPoint.h"
#include "thickness/kernel/qmtklVector.h"

class qmtklRectangle;

class qmtklEdge : public qmtklEntity {
public:
    // Start and end from the two points, the line through them.
    qmtklEdge(const qmtklVector& p1, const qmtklVector& p2, int id);
    // The line only; start and end at the origin.
    qmtklEdge(double a, double b, double c, int id);
    // When z1 or z2 is not 0 the segment is not in the plane z = 0 and the line is (0, 0, 0).
    qmtklEdge(double x1, double y1, double z1, double x2, double y2, double z2, int id);
    // Everything 0, value -1, id -1.
    qmtklEdge();
    ~qmtklEdge() override = default;

    int IsSame(const qmtklEntity*) const override { return 0; }
    int OverlapsBox(const double*) const override { return 0; }
    // The value, with the internal -2 (nothing found) answered as -1.
    double GetValue() const override { return m_dValue == -2.0 ? -1.0 : m_dValue; }
    void GetBox(double*) const override {}
    // The value in the caller's units (divided by the kernel's scale factor); a negative
    // value is a marker, not a length, and is answered as -1.
    double GetValueUnscaled() const;
    void SetValue(double value) { m_dValue = value; }

    int GetId() const { return m_nId; }
    void SetId(int id) { m_nId = id; }
    double A() const { return m_a; }
    double B() const { return m_b; }
    double C() const { return m_c; }

    qmtklPoint GetStart() const { return qmtklPoint(m_start); }
    qmtklPoint GetEnd() const { return qmtklPoint(m_end); }
    qmtklPoint GetMidpoint() const;
    void GetMidpoint(double out[3]) const;
    // end - start, normalised (zero for a zero-length edge).
    qmtklVector GetDirection() const;
    // The 2D box of the segment.
    qmtklRectangle GetRectangle() const;

    // The crossing of two lines; 0 when they are parallel within 1e-5.
    static int Intersect(const qmtklEdge& l1, const qmtklEdge& l2, double& x, double& y);
    // The same into a vector's x and y (both 0 for parallel lines); z is left as it is.
    static int Intersect(const qmtklEdge& l1, const qmtklEdge& l2, qmtklVector& out);
    // The foot of p on the line (z 0).
    void Foot(const qmtklVector& p, qmtklVector& out) const;
    // out becomes the line through p perpendicular to this one.
    void Perpendicular(qmtklEdge& out, const qmtklVector& p) const;
    double DistanceToLine(const qmtklVector& p) const;
    int IsOnLine(const qmtklVector& p) const;
    // |p - start| + |p - end| strictly within 1e-5 of the length (x and y only).
    int IsOnSegment(const qmtklVector& p) const;
    // The direction crossed with the unit normal: in the plane, to the right of the edge
    // about n.
    void InPlaneNormal(const double n[3], double out[3]) const;
    qmtklVector InPlaneNormal(const double n[3]) const;
    // The two angle bisectors when the lines cross (2), else the mid-parallel (1, out2 left).
    int Bisectors(const qmtklEdge& other, qmtklEdge& out1, qmtklEdge& out2) const;

private:
    void SetLineThrough(double x1, double y1, double x2, double y2);
    void SetLine(double a, double b, double c)
    {
        m_a = a;
        m_b = b;
        m_c = c;
    }

    double m_dValue = -1.0;
    double m_start[3] = {0, 0, 0};
    double m_end[3] = {0, 0, 0};
    double m_a = 0.0, m_b = 0.0, m_c = 0.0;
    int m_nId = -1;
};
