#pragma once
// An axis-aligned rectangle in the plane of a section (z = 0), kept as its four corners:
// corner 0 = (xmin, ymin), 1 = (xmax, ymin), 2 = (xmax, ymax), 3 = (xmin, ymax).

#include "thickness/kernel/qmtklPoint.h"

#include <cstdio>

class qmtklEdge;

class qmtklRectangle {
public:
    // Corners (a.x, a.y), (b.x, a.y), (b.x, b.y), (a.x, b.y): a is corner 0 when it is the
    // smaller in x and y.
    qmtklRectangle(const qmtklPoint& a, const qmtklPoint& b);
    // All four corners at the origin.
    qmtklRectangle();
    virtual ~qmtklRectangle() = default;

    const qmtklPoint& Corner(int i) const { return m_corners[i]; }
    double XMin() const { return m_corners[0].x; }
    double YMin() const { return m_corners[0].y; }
    double XMax() const { return m_corners[2].x; }
    double YMax() const { return m_corners[2].y; }
    double Width() const { return m_corners[2].x - m_corners[3].x; }
    double Height() const { return m_corners[2].y - m_corners[1].y; }

    // 1 when the edge touches the rectangle widened by 1e-5: an end point inside, or the
    // edge's line crossing a side within the side's extent (bottom, right, top, left).
    int MeetsEdge(const qmtklEdge& edge) const;
    // A line "5", then the four corners and the first one again, each "%f  %f  %f".
    void Write(std::FILE* file) const;

private:
    qmtklPoint m_corners[4];
};
