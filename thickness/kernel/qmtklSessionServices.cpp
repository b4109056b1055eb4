// Services of the flat interface on a whole session besides the run: removing bodies, the
// nearest facet, section facet and section edge to a point, consistency counts, the facet-list
// dump, the line reader and the version strings.
#include "thickness/kernel/qmtklSession.h"

#include "thickness/kernel/qmtklEdge.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklLoop.h"
#include "thickness/kernel/qmtklSectionFace.h"

#include <cmath>
#include <cstdio>

// Removes each body that carries this id, duplicates included, and destroys it, so a pointer to
// such a body held elsewhere dangles afterwards. An id that matches nothing leaves the session as
// it was.
void qmtklRemoveBody(qmtklSession** handle, int id)
{
    if (!handle || !*handle)
        return;
    QMFpArray<qmtklLibBody*>& bodies = (*handle)->bodies;
    // The index advances only past a body that stays, because RemoveAt moves the next one into
    // slot i. With ids 7, 7, 3 and id 7, i stays 0 for two removals and then steps past the 3.
    for (int i = 0; i < bodies.GetSize();) {
        if (bodies[i]->GetId() != id) {
            ++i;
            continue;
        }
        qmtklLibBody* body = bodies[i];
        bodies.RemoveAt(i);
        delete body;
    }
}

// Compares centroids, not the facets' surfaces, and looks only at what CollectFacetsAt gathers for
// the point in each body. The result is therefore the nearest of those candidates, and nullptr
// when no body yields one.
qmtklLibFacet* qmtklFindNearestFacet(qmtklSession** handle, const double point[3])
{
    if (!handle || !*handle || !point)
        return nullptr;
    qmtklLibFacet* best = nullptr;
    double bestDistance = 0.0;
    for (qmtklLibBody* body : (*handle)->bodies) {
        // The grid has to exist before facets are collected from it, so it is asked for on each
        // body first.
        body->BuildNeighbourGrid();
        QMFpArray<qmtklLibFacet*> near;
        body->CollectFacetsAt(point, near);
        for (qmtklLibFacet* f : near) {
            double c[3];
            f->GetCentroid(c);
            const double d = qmtklDistanceSquared(c, point);
            // The test on best lets the first candidate in although bestDistance starts at 0. With
            // <= the later of two equally distant facets wins; squared distances give the same
            // order as lengths and spare the root.
            if (!best || d <= bestDistance) {
                best = f;
                bestDistance = d;
            }
        }
    }
    return best;
}

// Unlike the search over body facets, this one uses no grid: it measures the centroid of each
// facet on each section face, so it finds a facet however far away the point is, provided a
// section exists.
qmtklLibFacet* qmtklFindNearestSectionFacet(qmtklSession** handle, const double point[3])
{
    if (!handle || !*handle || !point)
        return nullptr;
    qmtklLibFacet* best = nullptr;
    double bestDistance = 0.0;
    for (qmtklLibBody* body : (*handle)->bodies)
        for (int s = 0; s < body->GetSectionFaceCount(); ++s) {
            const qmtklSectionFace* face = body->GetSectionFace(s);
            for (int i = 0; i < face->GetFacetCount(); ++i) {
                qmtklLibFacet* f = face->GetFacet(i);
                double c[3];
                f->GetCentroid(c);
                const double d = qmtklDistanceSquared(c, point);
                if (!best || d <= bestDistance) {
                    best = f;
                    bestDistance = d;
                }
            }
        }
    return best;
}

// Measures to edge midpoints, so a long edge passing close to the point can lose to a short one
// whose middle is nearer. Outer and inner loops compete on equal terms.
qmtklEdge* qmtklFindNearestSectionEdge(qmtklSession** handle, const double point[3])
{
    if (!handle || !*handle || !point)
        return nullptr;
    qmtklEdge* best = nullptr;
    double bestDistance = 0.0;
    auto visit = [&](const qmtklLoop* loop) {
        if (!loop)
            return;
        for (int i = 0; i < loop->GetEdgeCount(); ++i) {
            qmtklEdge* e = loop->GetEdge(i);
            double m[3];
            e->GetMidpoint(m);
            const double d = qmtklDistanceSquared(m, point);
            if (!best || d <= bestDistance) {
                best = e;
                bestDistance = d;
            }
        }
    };
    for (qmtklLibBody* body : (*handle)->bodies)
        for (int s = 0; s < body->GetSectionFaceCount(); ++s) {
            const qmtklSectionFace* face = body->GetSectionFace(s);
            visit(face->GetOuterLoop());
            for (int i = 0; i < face->GetInnerLoopCount(); ++i)
                visit(face->GetInnerLoop(i));
        }
    return best;
}

// Counts facets, not edges: the three tests are joined by "or", so a facet with two or three long
// edges adds one.
int qmtklCountLongEdgeFacets(qmtklSession** handle, double limit)
{
    if (!handle || !*handle)
        return 0;
    // The margin keeps edges that exceed the limit by mere rounding out of the count. For a limit
    // of 2, an edge of 2.0004 passes and one of 2.001 is counted.
    const double l = limit + 5e-4;
    int count = 0;
    for (qmtklLibBody* body : (*handle)->bodies)
        for (int i = 0; i < body->GetFaceCount(); ++i) {
            const qmtklLibFace* face = body->GetFace(i);
            for (int k = 0; k < face->GetFacetCount(); ++k) {
                qmtklLibVertex* const* v = face->GetFacet(k)->GetVertices();
                const double* a = v[0]->Position();
                const double* b = v[1]->Position();
                const double* c = v[2]->Position();
                if (l < std::sqrt(qmtklDistanceSquared(a, b)) || l < std::sqrt(qmtklDistanceSquared(b, c)) ||
                    l < std::sqrt(qmtklDistanceSquared(c, a)))
                    ++count;
            }
        }
    return count;
}

const char* qmtklGetVersion()
{
    return "2005.01.13. 2.32p";
}

const char* qmtklGetKernelVersion()
{
    return "2.6.0";
}

namespace {

// Distance from the facet's centroid to its opposite facet's triangle; -1 without one.
double OppositeDistance(const qmtklLibFacet& f)
{
    const qmtklLibFacet* o = f.GetOppositeFacet();
    if (!o)
        return -1.0;
    double c[3];
    f.GetCentroid(c);
    qmtklLibVertex* const* v = o->GetVertices();
    // The helper's result is taken as a squared distance; the root makes it a length that can be
    // compared with the facet's stored value.
    return std::sqrt(qmtklPointTriangleDistance(c, v[0]->Position(), v[1]->Position(), v[2]->Position(), nullptr));
}

} // namespace

// Returns 0 for a facet without an opposite as well, since the -1 from OppositeDistance fails the
// first test.
int qmtklLibFacet::IsConsistent() const
{
    const double d = OppositeDistance(*this);
    return d >= 0.0 && std::fabs(d - GetValue()) <= 1e-5;
}

// Facets without an opposite are left out here, although IsConsistent reports 0 for them, so the
// two do not count alike. A difference equal to the limit counts: value 2, distance 2.25 and limit
// 0.25 add one.
int qmtklCountInconsistentFacets(qmtklLibBody* body, double limit)
{
    if (!body)
        return 0;
    int count = 0;
    for (int i = 0; i < body->GetFaceCount(); ++i) {
        const qmtklLibFace* face = body->GetFace(i);
        for (int k = 0; k < face->GetFacetCount(); ++k) {
            const qmtklLibFacet* f = face->GetFacet(k);
            const double d = OppositeDistance(*f);
            if (d >= 0.0 && std::fabs(f->GetValue() - d) >= limit)
                ++count;
        }
    }
    return count;
}

// Writes each facet as a closed outline: the point count 4, then its corners with the first one
// repeated. An existing file is overwritten, and a null path or a failed open ends the call
// silently.
void qmtklWriteFacetList(qmtklList<qmtklLibFacet>& facets, const char* path)
{
    std::FILE* file = path ? std::fopen(path, "w") : nullptr;
    if (!file)
        return;
    for (int i = 0; i < facets.Count(); ++i) {
        qmtklLibVertex* const* v = facets.GoTo(i)->GetVertices();
        std::fprintf(file, "4\n");
        for (int k : {0, 1, 2, 0})
            std::fprintf(file, "%lf %lf %lf\n", v[k]->Position()[0], v[k]->Position()[1], v[k]->Position()[2]);
    }
    std::fclose(file);
}

// Returns 1 for a line and 0 at the end of the file. A last line without a line end also returns
// 0, with its text already in the buffer. An overlong line is handed out in pieces: with length 4,
// "abcdef" comes back as "abc" and then "def".
int qmtklReadLine(std::FILE* file, char* buffer, int length)
{
    if (!file || !buffer || length < 1)
        return 0;
    int stored = 0;
    buffer[0] = '\0';
    // Room for the terminating zero is kept; a byte 255 is a character like any other, only
    // the end of the file (EOF, told apart from it as int) ends the input.
    while (stored < length - 1) {
        const int c = std::fgetc(file);
        if (c == EOF)
            return 0;
        if (c == '\n' || c == '\r')
            return 1;
        buffer[stored++] = char(c);
        buffer[stored] = '\0';
    }
    return 1;
}
