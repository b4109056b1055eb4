#include "thickness/kernel/qmtklFaceWindow.h"

#include "thickness/kernel/qmtklGeometry.h"

#include <algorithm>

qmtklFaceWindow::qmtklFaceWindow(const qmtklPoint& normal, const qmtklPoint& origin)
    : m_pFrame(std::make_unique<qmtklPlaneAxes>())
{
    double n[3], o[3];
    normal.CopyTo(n);
    origin.CopyTo(o);
    m_pFrame->Set(n, o);
}

qmtklFaceWindow::~qmtklFaceWindow() = default;

void qmtklFaceWindow::SetExtents(double x0, double y0, double x1, double y1)
{
    m_dWidth = x1 - x0;
    m_dHeight = y1 - y0;
    m_dMinX = x0;
    m_dMinY = y0;
    m_dMaxX = x1;
    m_dMaxY = y1;
}

void qmtklFaceWindow::SetFromCorners(const qmtklPoint& a, const qmtklPoint& b)
{
    double pa[3], pb[3], x0, y0, x1, y1;
    a.CopyTo(pa);
    b.CopyTo(pb);
    m_pFrame->Project(pa, x0, y0);
    m_pFrame->Project(pb, x1, y1);
    SetExtents(x0, y0, x1, y1);
}

void qmtklFaceWindow::ToWindow(const qmtklPoint& p, double& u, double& v) const
{
    u = v = -1.0;
    double q[3], x, y;
    p.CopyTo(q);
    m_pFrame->Project(q, x, y);
    if (m_dWidth == 0.0 || m_dHeight == 0.0)
        return;
    const double m = std::max(m_dWidth, m_dHeight);
    u = (x - m_dMinX) / m;
    v = (y - m_dMinY) / m;
}

void qmtklFaceWindow::Corners(qmtklPoint& a, qmtklPoint& b) const
{
    double pa[3], pb[3];
    m_pFrame->ToWorld(m_dMinX, m_dMinY, pa);
    m_pFrame->ToWorld(m_dMaxX, m_dMaxY, pb);
    a = qmtklPoint(pa);
    b = qmtklPoint(pb);
}
