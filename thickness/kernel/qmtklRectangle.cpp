#include "thickness/kernel/qmtklRectangle.h"

#include "thickness/kernel/qmtklEdge.h"

#include <initializer_list>

qmtklRectangle::qmtklRectangle(const qmtklPoint& a, const qmtklPoint& b)
    : m_corners{{a.x, a.y, 0.0}, {b.x, a.y, 0.0}, {b.x, b.y, 0.0}, {a.x, b.y, 0.0}}
{
}

qmtklRectangle::qmtklRectangle() : m_corners{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}} {}

namespace {

constexpr double slack = 1e-5;

// The coordinate (0 x, 1 y) of a point.
double Coord(const qmtklPoint& p, int axis)
{
    return axis == 0 ? p.x : p.y;
}

// Whether the edge's end points straddle (or touch) the line coord[axis] = level, and its
// line crosses that line strictly within lo - slack .. hi + slack along the other axis.
int CrossesSide(const qmtklEdge& edge, int axis, double level, double lo, double hi)
{
    const qmtklPoint p = edge.GetStart(), q = edge.GetEnd();
    const double pc = Coord(p, axis), qc = Coord(q, axis);
    if (!((pc < level + slack && qc > level - slack) || (pc > level - slack && qc < level + slack)))
        return 0;
    // The side's own line: x = level (1, 0, -level) or y = level (0, 1, -level).
    const qmtklEdge side = axis == 0 ? qmtklEdge(1.0, 0.0, -level, -1) : qmtklEdge(0.0, 1.0, -level, -1);
    double x = 0.0, y = 0.0;
    if (!qmtklEdge::Intersect(side, edge, x, y))
        return 0;
    const double along = axis == 0 ? y : x;
    return along > lo - slack && along < hi + slack;
}

} // namespace

int qmtklRectangle::MeetsEdge(const qmtklEdge& edge) const
{
    const double x0 = XMin(), y0 = YMin(), x1 = XMax(), y1 = YMax();
    for (const qmtklPoint& p : {edge.GetStart(), edge.GetEnd()})
        if (p.x > x0 - slack && p.x < x1 + slack && p.y > y0 - slack && p.y < y1 + slack)
            return 1;
    return CrossesSide(edge, 1, y0, x0, x1) || CrossesSide(edge, 0, x1, y0, y1) || CrossesSide(edge, 1, y1, x0, x1) ||
           CrossesSide(edge, 0, x0, y0, y1);
}

void qmtklRectangle::Write(std::FILE* file) const
{
    if (!file)
        return;
    std::fprintf(file, "5\n");
    for (int i = 0; i <= 4; ++i) {
        const qmtklPoint& c = m_corners[i % 4];
        std::fprintf(file, "%f  %f  %f\n", c.x, c.y, c.z);
    }
}
