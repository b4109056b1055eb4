#pragma once
// The two-dimensional frame of a section face and the window of the face in it: maps a point
// of the face's plane to window coordinates, both axes scaled by the larger of the window's
// width and height, so that the face fits 0 .. 1.

#include "thickness/kernel/qmtklPoint.h"

#include <memory>

struct qmtklPlaneAxes;

class qmtklFaceWindow {
public:
    // The frame of the plane through origin with the given normal; an empty window.
    qmtklFaceWindow(const qmtklPoint& normal, const qmtklPoint& origin);
    ~qmtklFaceWindow();
    qmtklFaceWindow(const qmtklFaceWindow&) = delete;
    qmtklFaceWindow& operator=(const qmtklFaceWindow&) = delete;

    // The window from (x0, y0) to (x1, y1) in plane coordinates.
    void SetExtents(double x0, double y0, double x1, double y1);
    // The window between the two points projected into the plane, a as the minimum.
    void SetFromCorners(const qmtklPoint& a, const qmtklPoint& b);
    // (-1, -1) unless the window has both a width and a height.
    void ToWindow(const qmtklPoint& p, double& u, double& v) const;
    // The window's minimum and maximum corners back in space.
    void Corners(qmtklPoint& a, qmtklPoint& b) const;

    double GetWidth() const { return m_dWidth; }
    double GetHeight() const { return m_dHeight; }
    const qmtklPlaneAxes& GetFrame() const { return *m_pFrame; }

private:
    double m_dWidth = 0.0;
    double m_dHeight = 0.0;
    double m_dMinX = 0.0, m_dMinY = 0.0, m_dMaxX = 0.0, m_dMaxY = 0.0;
    std::unique_ptr<qmtklPlaneAxes> m_pFrame;
};
