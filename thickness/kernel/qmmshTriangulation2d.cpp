// The mesh's data and its local operations: locating a point, splitting a triangle or an edge,
// flipping and collapsing edges, removing triangles and points. Every refusal returns 0 before
// anything has changed.
#include "thickness/kernel/qmmshTriangulation2d.h"

#include "thickness/kernel/qmtklGeometry.h"

#include <cstdio>

// The box starts inside out, so that the first point with coordinates between -1e9 and 1e9 sets
// both its minimum and its maximum.
qmmshTriangulation2d::qmmshTriangulation2d() : minX(1e9), minY(1e9), maxX(-1e9), maxY(-1e9) {}

qmmshTriangulation2d::~qmmshTriangulation2d()
{
    Clear();
}

void qmmshTriangulation2d::Clear()
{
    // Points first lose their lists, so that deleting a triangle need not search them.
    for (qmmshPoint2d* p : qmmshListItems(points))
        p->ClearTriangles();
    for (qmmshTriangle2d* t : qmmshListItems(triangles)) {
        t->SetVertices(nullptr, nullptr, nullptr);
        delete t;
    }
    triangles.Clear();
    for (qmmshPoint2d* p : qmmshListItems(points))
        delete p;
    points.Clear();
    // The loop lists hold pointers to the points just deleted, so they are emptied without
    // touching what they point to.
    outerFront.Clear();
    outerNext.Clear();
    holeFronts.reset();
    holeNext.reset();
    holeCount = 0;
    // The box must be turned inside out again, or the next region would inherit the extent of this
    // one, and with it the size of its enclosure and the reach of the inside test.
    minX = minY = 1e9;
    maxX = maxY = -1e9;
}

void qmmshTriangulation2d::GetBounds(double& x0, double& y0, double& x1, double& y1) const
{
    x0 = minX;
    y0 = minY;
    x1 = maxX;
    y1 = maxY;
}

void qmmshTriangulation2d::AppendPoint(qmmshPoint2d* p)
{
    points.ToLast();
    points.InsertAfter(p);
}

// Walks the triangle list from its start and takes the first hit, so a point on a shared edge goes
// to whichever triangle is listed earlier. The three coordinates are written on a hit and left as
// they were when null is returned.
qmmshTriangle2d* qmmshTriangulation2d::Locate(const qmmshPoint2d& p, double& b0, double& b1, double& b2)
{
    if (triangles.Count() == 0)
        return nullptr;
    // The small margin on both sides keeps a point on a shared edge from falling between the two
    // triangles through rounding.
    constexpr double lo = -1e-10, hi = 1.0 + 1e-10;
    triangles.Rewind();
    for (;;) {
        qmmshTriangle2d* t = triangles.Current();
        const qmmshPoint2d& v0 = *t->vertices[0];
        const qmmshPoint2d& v1 = *t->vertices[1];
        const qmmshPoint2d& v2 = *t->vertices[2];
        const double area = v0.SignedArea(v1, v2);
        if (area != 0.0) {
            // Coordinate i is the share of the area opposite vertex i, so a value near 0 puts p on
            // edge i, which is how InsertPoint reads it. For (0,0), (4,0), (0,4) and p = (1,1) the
            // shares are 0.5, 0.25 and 0.25. Dividing by the signed area makes the result the same
            // for either turning sense.
            const double c0 = v1.SignedArea(v2, p) / area;
            const double c1 = v2.SignedArea(v0, p) / area;
            const double c2 = 1.0 - c0 - c1;
            if (c0 > lo && c0 < hi && c1 > lo && c1 < hi && c2 > lo && c2 < hi) {
                b0 = c0;
                b1 = c1;
                b2 = c2;
                return t;
            }
        }
        if (triangles.AtEnd())
            return nullptr;
        triangles.Next();
    }
}

// The result may be a point that already has triangles and belongs to a loop, so a caller must not
// delete it as its own. A new point does not widen the bounds.
qmmshPoint2d* qmmshTriangulation2d::GetOrCreatePoint(double x, double y)
{
    const qmmshPoint2d probe(x, y);
    for (qmmshPoint2d* p : qmmshListItems(points))
        if (p->IsSame(probe))
            return p;
    auto* p = new qmmshPoint2d(x, y);
    AppendPoint(p);
    return p;
}

// Enters the triangle in the mesh list and in the lists of its three points, but sets no neighbour
// links; the caller has to link both sides of every shared edge.
qmmshTriangle2d* qmmshTriangulation2d::CreateTriangle(qmmshPoint2d* a, qmmshPoint2d* b, qmmshPoint2d* c)
{
    auto* t = new qmmshTriangle2d(a, b, c);
    triangles.ToLast();
    triangles.InsertAfter(t);
    a->AddTriangle(t);
    b->AddTriangle(t);
    c->AddTriangle(t);
    return t;
}

// Neighbours are told first, while t can still be read, so that none keeps a link to a deleted
// triangle. Points left without a triangle stay in the mesh; RemoveTriangle is the one that drops
// them.
void qmmshTriangulation2d::DestroyTriangle(qmmshTriangle2d* t)
{
    for (qmmshTriangle2d* n : t->neighbours)
        if (n)
            n->ReplaceNeighbour(t, nullptr);
    if (triangles.FindPointer(t))
        triangles.RemoveCurrent();
    delete t;
}

int qmmshTriangulation2d::InsertPoint(qmmshTriangle2d* t, qmmshPoint2d* p, double b0, double b1, double b2,
                                      int guard)
{
    // The limits are shares of the triangle, not distances, and are tried in order: a point near
    // vertex 2 has both b0 and b1 small and goes to edge 0. A result of 0 means that p was not
    // connected.
    if (b0 < 1e-5)
        return SplitEdge(t, 0, p, guard);
    if (b1 < 1e-5)
        return SplitEdge(t, 1, p, guard);
    if (b2 < 1e-5)
        return SplitEdge(t, 2, p, guard);
    return SplitTriangle(t, p);
}

int qmmshTriangulation2d::SplitTriangle(qmmshTriangle2d* t, qmmshPoint2d* p)
{
    qmmshPoint2d* v0 = t->vertices[0];
    qmmshPoint2d* v1 = t->vertices[1];
    qmmshPoint2d* v2 = t->vertices[2];
    if (p->IsSame(*v0) || p->IsSame(*v1) || p->IsSame(*v2))
        return 0;
    qmmshTriangle2d* n0 = t->neighbours[0];
    qmmshTriangle2d* n1 = t->neighbours[1];
    qmmshTriangle2d* n2 = t->neighbours[2];
    // Each new triangle puts p in place of one old vertex and lists p first, so its edge 0 is an
    // old outer edge and edges 1 and 2 are the spokes shared with its two siblings. The turning
    // sense of t carries over.
    qmmshTriangle2d* t0 = CreateTriangle(p, v1, v2);
    qmmshTriangle2d* t1 = CreateTriangle(p, v2, v0);
    qmmshTriangle2d* t2 = CreateTriangle(p, v0, v1);
    t0->neighbours[0] = n0, t0->neighbours[1] = t1, t0->neighbours[2] = t2;
    t1->neighbours[0] = n1, t1->neighbours[1] = t2, t1->neighbours[2] = t0;
    t2->neighbours[0] = n2, t2->neighbours[1] = t0, t2->neighbours[2] = t1;
    if (n0)
        n0->ReplaceNeighbour(t, t0);
    if (n1)
        n1->ReplaceNeighbour(t, t1);
    if (n2)
        n2->ReplaceNeighbour(t, t2);
    // The outer neighbours already point to the new triangles, so t gives up its links before it
    // is destroyed.
    t->neighbours[0] = t->neighbours[1] = t->neighbours[2] = nullptr;
    DestroyTriangle(t);
    return 1;
}

int qmmshTriangulation2d::SplitEdge(qmmshTriangle2d* t, int i, qmmshPoint2d* p, int guard)
{
    qmmshPoint2d* c = t->vertices[i];
    qmmshPoint2d* a = t->vertices[(i + 1) % 3];
    qmmshPoint2d* b = t->vertices[(i + 2) % 3];
    // The test looks at the two end flags alone, so it also refuses an edge that merely joins two
    // boundary points across the region.
    if (guard && a->isBoundary && b->isBoundary)
        return 0;
    // The share of p along a-b is read from one axis, x when the edge extends more than 1e-5 in
    // it, else y. From (0,0) to (10,0), p = (4,0) gives 0.4. An edge too short in both axes leaves
    // s at 0 and is refused below, as is NaN.
    double s = 0.0;
    if (std::fabs(b->x - a->x) > 1e-5)
        s = (p->x - a->x) / (b->x - a->x);
    else if (std::fabs(b->y - a->y) > 1e-5)
        s = (p->y - a->y) / (b->y - a->y);
    // The split would leave a triangle without width: (1e-5)^2.4.
    if (!(s >= 1e-12 && s <= 1.0 - 1e-12))
        return 0;
    qmmshTriangle2d* oppA = t->neighbours[(i + 1) % 3]; // across b - c
    qmmshTriangle2d* oppB = t->neighbours[(i + 2) % 3]; // across c - a
    qmmshTriangle2d* across = t->neighbours[i];          // across a - b

    // Both halves list c first, so their edge 0 is their piece of a-b. That link is set only when
    // there is a triangle across; on the border it has nothing to point to.
    qmmshTriangle2d* tt = CreateTriangle(c, a, p);
    qmmshTriangle2d* dd = CreateTriangle(c, p, b);
    tt->neighbours[1] = dd;
    tt->neighbours[2] = oppB;
    dd->neighbours[1] = oppA;
    dd->neighbours[2] = tt;
    if (oppB)
        oppB->ReplaceNeighbour(t, tt);
    if (oppA)
        oppA->ReplaceNeighbour(t, dd);

    if (across) {
        // The indices 0, 1 and 2 add up to 3, so 3 - ia - ib is the remaining vertex: for ia = 0
        // and ib = 2 it is 1.
        const int ia = across->VertexIndex(a), ib = across->VertexIndex(b);
        qmmshPoint2d* d = across->vertices[3 - ia - ib];
        qmmshTriangle2d* acrossAD = across->neighbours[ib]; // across a - d
        qmmshTriangle2d* acrossDB = across->neighbours[ia]; // across d - b
        qmmshTriangle2d* ff = CreateTriangle(a, d, p);
        qmmshTriangle2d* gg = CreateTriangle(p, d, b);
        ff->neighbours[0] = gg, ff->neighbours[1] = tt, ff->neighbours[2] = acrossAD;
        gg->neighbours[0] = acrossDB, gg->neighbours[1] = dd, gg->neighbours[2] = ff;
        tt->neighbours[0] = ff;
        dd->neighbours[0] = gg;
        if (acrossAD)
            acrossAD->ReplaceNeighbour(across, ff);
        if (acrossDB)
            acrossDB->ReplaceNeighbour(across, gg);
        across->neighbours[0] = across->neighbours[1] = across->neighbours[2] = nullptr;
        t->neighbours[i] = nullptr;
        DestroyTriangle(across);
    }
    t->neighbours[0] = t->neighbours[1] = t->neighbours[2] = nullptr;
    DestroyTriangle(t);
    return 1;
}

// Reuses both triangle objects for the new pair, so pointers to t and n stay valid, though their
// vertices and links change.
int qmmshTriangulation2d::Flip(qmmshTriangle2d* t, qmmshTriangle2d* n)
{
    if (!t || !n)
        return 0;
    const int a = t->NeighbourIndex(n);
    const int back = n->NeighbourIndex(t);
    if (a < 0 || back < 0)
        return 0;
    qmmshPoint2d* p = t->vertices[a];
    qmmshPoint2d* p2 = t->vertices[(a + 1) % 3];
    qmmshPoint2d* p3 = t->vertices[(a + 2) % 3];
    qmmshPoint2d* p4 = n->vertices[back];
    // Both new triangles must turn counter-clockwise, which holds when the four points form a
    // convex outline. With p (0,0), p2 (1,-1), p3 (1,1), a p4 at (2,0) passes, while (2,-3) makes
    // the first area negative and is refused. The limit is an absolute area, so it does not scale
    // with the model.
    if (!(p->SignedArea(*p2, *p4) > 1e-5 && p->SignedArea(*p4, *p3) > 1e-5))
        return 0;

    // The outer neighbours are looked up through the old vertices, so this must come before
    // SetVertices.
    qmmshTriangle2d* tAcrossPP2 = t->neighbours[(a + 2) % 3];
    qmmshTriangle2d* tAcrossP3P = t->neighbours[(a + 1) % 3];
    qmmshTriangle2d* nAcrossP4P2 = n->neighbours[n->VertexIndex(p3)];
    qmmshTriangle2d* nAcrossP4P3 = n->neighbours[n->VertexIndex(p2)];

    // The points are detached while the triangles still name their old corners; afterwards p2 and
    // p3 could no longer both be reached from each of them.
    for (qmmshPoint2d* v : t->vertices)
        v->RemoveTriangle(t);
    for (qmmshPoint2d* v : n->vertices)
        v->RemoveTriangle(n);

    t->SetVertices(p2, p4, p);
    t->neighbours[0] = n, t->neighbours[1] = tAcrossPP2, t->neighbours[2] = nAcrossP4P2;
    n->SetVertices(p3, p, p4);
    n->neighbours[0] = t, n->neighbours[1] = nAcrossP4P3, n->neighbours[2] = tAcrossP3P;
    // Just the triangles across p4-p2 and p3-p change partner; those across p-p2 and p4-p3 still
    // border the same object.
    if (nAcrossP4P2)
        nAcrossP4P2->ReplaceNeighbour(n, t);
    if (tAcrossP3P)
        tAcrossP3P->ReplaceNeighbour(t, n);

    for (qmmshPoint2d* v : t->vertices)
        v->AddTriangle(t);
    for (qmmshPoint2d* v : n->vertices)
        v->AddTriangle(n);
    return 1;
}

int qmmshTriangulation2d::FlipIfBetter(qmmshTriangle2d* t, qmmshTriangle2d* n)
{
    if (!t || !n)
        return 0;
    const int a = t->NeighbourIndex(n);
    const int back = n->NeighbourIndex(t);
    if (a < 0 || back < 0)
        return 0;
    const qmmshPoint2d& p = *t->vertices[a];
    const qmmshPoint2d& p2 = *t->vertices[(a + 1) % 3];
    const qmmshPoint2d& p3 = *t->vertices[(a + 2) % 3];
    const qmmshPoint2d& p4 = *n->vertices[back];
    const double now = std::max(p.MaxAngle(p2, p3), p3.MaxAngle(p2, p4));
    const double flipped = std::max(p.MaxAngle(p2, p4), p.MaxAngle(p4, p3));
    // A tie is not flipped: in a square both diagonals give 90 degrees, and swapping them would
    // let repeated passes go back and forth without end.
    if (!(now > flipped))
        return 0;
    return Flip(t, n);
}

// Searches the triangles around a alone. When the edge is missing both outputs are null; when it
// is found, either one may be null if the edge lies on the border.
int qmmshTriangulation2d::FindEdge(qmmshPoint2d* a, qmmshPoint2d* b, qmmshTriangle2d*& left,
                                   qmmshTriangle2d*& right)
{
    left = right = nullptr;
    if (a->triangles.Count() == 0)
        return 0;
    a->triangles.Rewind();
    for (;;) {
        qmmshTriangle2d* t = a->triangles.Current();
        const int ib = t->VertexIndex(b);
        if (ib >= 0) {
            const int ia = t->VertexIndex(a);
            const int third = 3 - ia - ib;
            // b follows a in the vertex order, wrap-around included: ia = 2 and ib = 0 count as a
            // -> b.
            if (ib == (ia + 1) % 3) {
                left = t;
                right = t->neighbours[third];
            } else {
                right = t;
                left = t->neighbours[third];
            }
            return 1;
        }
        if (a->triangles.AtEnd())
            return 0;
        a->triangles.Next();
    }
}

int qmmshTriangulation2d::Collapse(qmmshPoint2d* p, qmmshPoint2d* q, int keep)
{
    if (p == q || p->IsSame(*q))
        return 0;
    const std::vector<qmmshTriangle2d*> around = qmmshListItems(p->triangles);
    // Triangles without q survive with p moved to q, so their normals before and after must agree.
    // With p (0,0), u (1,0), w (0,1), moving p to (2,2) turns the triangle over and is refused.
    // Nothing is changed until they have passed.
    for (const qmmshTriangle2d* t : around) {
        if (t->VertexIndex(q) >= 0)
            continue;
        const int ip = t->VertexIndex(p);
        const qmmshPoint2d* u = t->vertices[(ip + 1) % 3];
        const qmmshPoint2d* w = t->vertices[(ip + 2) % 3];
        const double up[3] = {u->x - p->x, u->y - p->y, 0.0}, wp[3] = {w->x - p->x, w->y - p->y, 0.0};
        const double uq[3] = {u->x - q->x, u->y - q->y, 0.0}, wq[3] = {w->x - q->x, w->y - q->y, 0.0};
        double before[3], after[3];
        if (!qmtklUnitCross(up, wp, before) || !qmtklUnitCross(uq, wq, after))
            return 0;
        if (!(qmtklDot3(before, after) > 0.0))
            return 0;
    }
    for (qmmshTriangle2d* t : around) {
        if (t->VertexIndex(q) < 0)
            continue;
        // A triangle holding both ends shrinks to a line, so the triangles across its other two
        // edges become neighbours of each other.
        qmmshTriangle2d* oppP = t->neighbours[t->VertexIndex(p)];
        qmmshTriangle2d* oppQ = t->neighbours[t->VertexIndex(q)];
        qmmshPoint2d* third = t->vertices[3 - t->VertexIndex(p) - t->VertexIndex(q)];
        // The slots are noted before the triangle goes: a border triangle has other null
        // links that must stay null.
        const int slotP = oppP ? oppP->NeighbourIndex(t) : -1;
        const int slotQ = oppQ ? oppQ->NeighbourIndex(t) : -1;
        DestroyTriangle(t);
        if (slotP >= 0)
            oppP->neighbours[slotP] = oppQ;
        if (slotQ >= 0)
            oppQ->neighbours[slotQ] = oppP;
        // The third corner may have lost its last triangle and is then deleted, so callers that
        // hold other points across a collapse must check that they still exist.
        RemovePointIfFree(third);
    }
    // The list is read afresh, because the triangles destroyed above have left it.
    for (qmmshTriangle2d* t : qmmshListItems(p->triangles)) {
        t->vertices[t->VertexIndex(p)] = q;
        q->AddTriangle(t);
    }
    // p must not go on naming triangles that now belong to q. With keep set it stays in the mesh
    // and its loops, without triangles.
    p->ClearTriangles();
    if (!keep)
        DeletePoint(p);
    return 1;
}

void qmmshTriangulation2d::RemoveTriangle(qmmshTriangle2d* t)
{
    // The corners are noted first, since t is gone when they are examined.
    qmmshPoint2d* v[3] = {t->vertices[0], t->vertices[1], t->vertices[2]};
    DestroyTriangle(t);
    // Each point once, even for a triangle that repeats one.
    for (int i = 0; i < 3; ++i)
        if ((i < 1 || v[i] != v[0]) && (i < 2 || v[i] != v[1]))
            RemovePointIfFree(v[i]);
}

void qmmshTriangulation2d::RemovePointIfFree(qmmshPoint2d* p)
{
    // A point missing from the mesh list is left alone, which makes a repeated call with a point
    // of another owner harmless to the lists.
    if (p->triangles.Count() != 0 || !points.FindPointer(p))
        return;
    points.RemoveCurrent();
    if (outerFront.FindPointer(p)) {
        outerFront.RemoveCurrent();
    } else {
        for (int i = 0; i < holeCount; ++i)
            if (holeFronts[i].FindPointer(p)) {
                holeFronts[i].RemoveCurrent();
                break;
            }
    }
    delete p;
}

// Does not look at triangles: the caller must have detached p from them first, as Collapse does.
// Unlike RemovePointIfFree it goes through every hole loop instead of stopping at the first match.
void qmmshTriangulation2d::DeletePoint(qmmshPoint2d* p)
{
    if (points.FindPointer(p))
        points.RemoveCurrent();
    if (outerFront.FindPointer(p))
        outerFront.RemoveCurrent();
    for (int i = 0; i < holeCount; ++i)
        if (holeFronts[i].FindPointer(p))
            holeFronts[i].RemoveCurrent();
    delete p;
}

// Unlinks p from the first next-layer list that holds it, the outer one before the holes; the
// point itself is not deleted.
void qmmshTriangulation2d::RemoveFromLayers(qmmshPoint2d* p)
{
    if (outerNext.FindPointer(p)) {
        outerNext.RemoveCurrent();
        return;
    }
    for (int i = 0; i < holeCount; ++i)
        if (holeNext[i].FindPointer(p)) {
            holeNext[i].RemoveCurrent();
            return;
        }
}

// The mesh is planar, so z is 0 and the normal is +z throughout. %f writes six decimals, so finer
// differences between points do not reach the file.
void qmmshTriangulation2d::WriteStl(const char* path)
{
    FILE* f = std::fopen(path, "w");
    if (!f)
        return;
    std::fprintf(f, "solid \n");
    for (qmmshTriangle2d* t : qmmshListItems(triangles)) {
        std::fprintf(f, "\tfacet normal %f %f %f\n", 0.0, 0.0, 1.0);
        std::fprintf(f, "\t\touter loop\n");
        for (const qmmshPoint2d* v : t->vertices)
            std::fprintf(f, "\t\t\tvertex %f %f %f\n", v->x, v->y, 0.0);
        std::fprintf(f, "\t\tendloop\n");
        std::fprintf(f, "\tendfacet\n");
    }
    std::fprintf(f, "endsolid \n");
    std::fclose(f);
}
