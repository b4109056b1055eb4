/*
 * Keeps the corners, neighbour links and waiting points of one triangle in a planar mesh. Corners
 * and neighbours share an index: neighbour i lies across the edge opposite vertex i, so edge
 * lookups and vertex lookups work together. Links are changed on one side only, and the caller
 * must update the triangle across the edge as well. Some tests compare points by position and
 * others by object.
 */
#include "thickness/kernel/qmmshTriangle2d.h"

#include "thickness/kernel/qmtklGeometry.h"

#include <algorithm>

qmmshTriangle2d::qmmshTriangle2d(qmmshPoint2d* a, qmmshPoint2d* b, qmmshPoint2d* c) : vertices{a, b, c} {}

qmmshTriangle2d::~qmmshTriangle2d()
{
    // Only the vertices are told; neighbours that still point here must be redirected by whoever
    // deletes the triangle.
    for (qmmshPoint2d* v : vertices)
        if (v)
            v->RemoveTriangle(this);
}

int qmmshTriangle2d::IsSame(const qmtklEntity* other) const
{
    const auto* t = dynamic_cast<const qmmshTriangle2d*>(other);
    if (!t)
        return 0;
    for (const qmmshPoint2d* v : vertices)
        if (!v->IsSame(*t->vertices[0]) && !v->IsSame(*t->vertices[1]) && !v->IsSame(*t->vertices[2]))
            return 0;
    return 1;
}

int qmmshTriangle2d::OverlapsBox(const double box[6]) const
{
    // Grown by 5e-6 on each side, so a triangle that just touches the box is not lost to rounding.
    const double grown[6] = {box[0] - 5e-6, box[1] - 5e-6, box[2] - 5e-6, box[3] + 5e-6, box[4] + 5e-6, box[5] + 5e-6};
    const double a[3] = {vertices[0]->x, vertices[0]->y, 0.0};
    const double b[3] = {vertices[1]->x, vertices[1]->y, 0.0};
    const double c[3] = {vertices[2]->x, vertices[2]->y, 0.0};
    return qmtklTriangleBoxOverlap(grown, a, b, c);
}

void qmmshTriangle2d::GetBox(double box[6]) const
{
    box[0] = std::min({vertices[0]->x, vertices[1]->x, vertices[2]->x});
    box[1] = std::min({vertices[0]->y, vertices[1]->y, vertices[2]->y});
    box[3] = std::max({vertices[0]->x, vertices[1]->x, vertices[2]->x});
    box[4] = std::max({vertices[0]->y, vertices[1]->y, vertices[2]->y});
    box[2] = box[5] = 0.0;
}

int qmmshTriangle2d::HasVerticesOf(const qmmshTriangle2d& t) const
{
    for (const qmmshPoint2d* v : vertices)
        if (v != t.vertices[0] && v != t.vertices[1] && v != t.vertices[2])
            return 0;
    return 1;
}

int qmmshTriangle2d::IsValid() const
{
    // Either winding passes; only the size of the area counts. Legs of 0.001 and 0.001 give 1e-6
    // and fail.
    const double twice = 2.0 * SignedArea();
    return (twice > 1e-5 || twice < -1e-5) && vertices[0] != vertices[1] && vertices[1] != vertices[2] &&
           vertices[0] != vertices[2];
}

int qmmshTriangle2d::VertexIndex(const qmmshPoint2d* p) const
{
    for (int i = 0; i < 3; ++i)
        if (vertices[i] == p)
            return i;
    return -1;
}

int qmmshTriangle2d::NeighbourIndex(const qmmshTriangle2d* t) const
{
    for (int i = 0; i < 3; ++i)
        if (neighbours[i] == t)
            return i;
    return -1;
}

void qmmshTriangle2d::ReplaceNeighbour(const qmmshTriangle2d* old, qmmshTriangle2d* replacement)
{
    // Does nothing when old is not a neighbour.
    const int i = NeighbourIndex(old);
    if (i >= 0)
        neighbours[i] = replacement;
}

void qmmshTriangle2d::SetVertices(qmmshPoint2d* a, qmmshPoint2d* b, qmmshPoint2d* c)
{
    vertices[0] = a;
    vertices[1] = b;
    vertices[2] = c;
}

int qmmshTriangle2d::HasEnclosurePoint() const
{
    return vertices[0]->isEnclosurePoint || vertices[1]->isEnclosurePoint || vertices[2]->isEnclosurePoint;
}

int qmmshTriangle2d::FirstBorderEdge(const qmmshPoint2d* p) const
{
    // When p is not a vertex, skip is -1 and no edge is left out.
    const int skip = VertexIndex(p);
    for (int i = 0; i < 3; ++i)
        if (!neighbours[i] && i != skip)
            return i;
    return -1;
}

void qmmshTriangle2d::Centroid(double& cx, double& cy) const
{
    cx = (vertices[0]->x + vertices[1]->x + vertices[2]->x) / 3.0;
    cy = (vertices[0]->y + vertices[1]->y + vertices[2]->y) / 3.0;
}

void qmmshTriangle2d::AddCandidate(qmmshPoint2d* p)
{
    // InsertAfter works at the list's current place, so moving to the end first keeps the
    // candidates in the order they came.
    candidates.ToLast();
    candidates.InsertAfter(p);
}

void qmmshTriangle2d::RemoveCandidate(const qmmshPoint2d* p)
{
    // Relies on the search leaving the list standing at the point it found.
    if (candidates.FindPointer(p))
        candidates.RemoveCurrent();
}

void qmmshTriangle2d::CopyCandidates(qmtklList<qmmshPoint2d>& out)
{
    for (qmmshPoint2d* p : qmmshListItems(candidates)) {
        if (out.Find(p))
            continue;
        out.ToLast();
        out.InsertAfter(p);
    }
}
