/*
 * Keeps the loops of a plane section, which the face owns and frees, and measures the local wall
 * thickness at their edges. A measurement prepares the loops once, copies them flat into a frame
 * in the cutting plane and spreads the copies over a grid. From an edge's midpoint a ray into the
 * material gives a first distance, which is either the result or the bound for a search for the
 * smallest touching circle. The values are set on the flat edges and copied back by position, so
 * both sets of loops must keep the same order.
 */
#include "thickness/kernel/qmtklSectionFace.h"

#include "thickness/kernel/qmtkl2DGrid.h"
#include "thickness/kernel/qmtklCircle.h"
#include "thickness/kernel/qmtklConcavePointOrEdge.h"
#include "thickness/kernel/qmtklEdge.h"
#include "thickness/kernel/qmtklFaceWindow.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklLoop.h"
#include "thickness/kernel/qmtklRectangle.h"

#include <algorithm>
#include <climits>
#include <cmath>

qmtklSectionFace::qmtklSectionFace(int id, qmtklLibBody* body, const double normal[3], void* userData)
    : qmtklLibFace(id, body, userData), m_pInnerLoops(new qmtklLoopList)
{
    std::copy(normal, normal + 3, m_normal);
}

qmtklSectionFace::~qmtklSectionFace()
{
    delete m_pOuterLoop;
    m_pInnerLoops->DeleteAll();
    delete m_pInnerLoops;
}

void qmtklSectionFace::GetPlaneNormal(double out[3]) const
{
    std::copy(m_normal, m_normal + 3, out);
}

void qmtklSectionFace::SetOuterLoop(qmtklLoop* loop)
{
    // Without this test the same pointer would be deleted and then kept as the outer loop.
    if (loop == m_pOuterLoop)
        return;
    // A loop set twice would otherwise leak the first one.
    delete m_pOuterLoop;
    m_pOuterLoop = loop;
}

// The list deletes its loops, so a loop must be added only once and not also be set as the outer
// loop, or it would be deleted twice.
void qmtklSectionFace::AddInnerLoop(qmtklLoop* loop)
{
    if (loop)
        m_pInnerLoops->Add(loop);
}

namespace {

void CopyPoints(const qmtklLoop* loop, double* out)
{
    if (!loop || !out)
        return;
    for (const qmtklLoopPoint& p : loop->GetPoints()) {
        *out++ = p.x;
        *out++ = p.y;
        *out++ = p.z;
    }
}

} // namespace

void qmtklSectionFace::GetOuterLoopPoints(double* out) const
{
    CopyPoints(m_pOuterLoop, out);
}

qmtklLoop* qmtklSectionFace::GetInnerLoop(int i) const
{
    return i >= 0 && i < m_pInnerLoops->Count() ? m_pInnerLoops->Get(i) : nullptr;
}

void qmtklSectionFace::GetInnerLoopPoints(double* out, int i) const
{
    CopyPoints(GetInnerLoop(i), out);
}

int qmtklSectionFace::GetOuterLoopPointCount() const
{
    return m_pOuterLoop ? m_pOuterLoop->GetPointCount() : 0;
}

int qmtklSectionFace::GetInnerLoopCount() const
{
    return m_pInnerLoops->Count();
}

int qmtklSectionFace::GetInnerLoopPointCount(int i) const
{
    const qmtklLoop* loop = GetInnerLoop(i);
    return loop ? loop->GetPointCount() : 0;
}

// Two passes are needed because facets share vertices: in a single pass a later facet would wipe
// the entry an earlier one had just made at a common vertex.
void qmtklSectionFace::LinkVertexFacets()
{
    for (int i = 0; i < GetFacetCount(); ++i)
        for (int k = 0; k < 3; ++k)
            GetFacet(i)->GetVertices()[k]->ClearFacets();
    for (int i = 0; i < GetFacetCount(); ++i)
        for (int k = 0; k < 3; ++k)
            GetFacet(i)->GetVertices()[k]->AddFacet(GetFacet(i));
}

// Without facets the answer is 0, which also keeps the mean from dividing by zero. For a box of 10
// x 4 x 2 and factor 0.1 the limit is 1.0, so a mean longest edge of 0.8 gives 1.
int qmtklSectionFace::IsFinerThan(double factor) const
{
    if (GetFacetCount() == 0)
        return 0;
    double box[6];
    GetBox(box);
    const double side = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]});
    double sum = 0;
    for (int i = 0; i < GetFacetCount(); ++i)
        sum += GetFacet(i)->GetLongestEdge();
    return factor * side > sum / GetFacetCount();
}

int qmtklSectionFace::CountBodyFacets() const
{
    return GetBody() ? GetBody()->GetFacetCount() : 0;
}

int qmtklSectionFace::CountSectionFacets() const
{
    const qmtklLibBody* body = GetBody();
    if (!body)
        return 0;
    long long n = 0;
    for (int i = 0; i < body->GetSectionFaceCount(); ++i)
        n += body->GetSectionFace(i)->GetFacetCount();
    return n > INT_MAX ? INT_MAX : int(n);
}

// ---- edge thickness -------------------------------------------------------------------------

namespace {

constexpr double kNothing = 1e9;

qmtklVector Midpoint(const qmtklEdge& edge)
{
    const qmtklPoint m = edge.GetMidpoint();
    return {m.x, m.y, m.z};
}

qmtklVector Into(const qmtklEdge& edge)
{
    const double up[3] = {0, 0, 1};
    return edge.InPlaneNormal(up);
}

// Positive when w points to the right of d, negative to the left and zero along d's line: d = (0,
// 1) and w = (1, 0) give 1.
double Cross2(const qmtklVector& d, const qmtklVector& w)
{
    return d.y * w.x - d.x * w.y;
}

} // namespace

int qmtklSectionFace::ComputeEdgeThickness(qmtklProgressCallback progress, int useCircles, double size)
{
    m_dSpacing = size;
    if (!m_pOuterLoop || m_pOuterLoop->GetPointCount() == 0)
        return 0;
    // The processed flag makes this run once per loop, so a later call with another size keeps the
    // points and edges of the first. The edges come last because they have to follow the
    // simplified, resampled and oriented points.
    auto prepare = [this, size](qmtklLoop* loop, bool outer) {
        if (loop->processed)
            return;
        loop->Simplify(0.01);
        loop->Resample(10 * size);
        if (outer)
            loop->OrientOuter(m_normal);
        else
            loop->OrientInner(m_normal);
        loop->BuildEdges();
        loop->processed = 1;
    };
    prepare(m_pOuterLoop, true);
    for (int i = 0; i < GetInnerLoopCount(); ++i)
        prepare(GetInnerLoop(i), false);
    if (m_pOuterLoop->GetPointCount() == 0)
        return 0;

    // The measuring steps work in x and y, so they get copies of the loops in a frame whose z axis
    // is the face's normal; Into relies on this when it passes (0, 0, 1) as the up direction.
    qmtklPlaneAxes frame;
    const qmtklLoopPoint& first = m_pOuterLoop->FirstPoint();
    const double origin[3] = {first.x, first.y, first.z};
    frame.Set(m_normal, origin);
    qmtklLoopList flat;
    auto copy = [&frame, &flat](const qmtklLoop* loop) {
        auto* c = new qmtklLoop;
        loop->ProjectInto(frame, *c);
        c->BuildEdges();
        c->BuildEntries();
        flat.Add(c);
    };
    copy(m_pOuterLoop);
    for (int i = 0; i < GetInnerLoopCount(); ++i)
        copy(GetInnerLoop(i));
    const qmtklRectangle rectangle = flat.GetBoundingRectangle();
    if (rectangle.Width() > 0 && rectangle.Height() > 0)
        ComputeEdgeValues(progress, useCircles, flat, rectangle);
    flat.DeleteAll();
    return 0;
}

void qmtklSectionFace::ComputeEdgeValues(qmtklProgressCallback progress, int useCircles, const qmtklLoopList& flat,
                                         const qmtklRectangle& rectangle)
{
    qmtkl2DGrid grid(rectangle);
    int total = 0;
    for (int l = 0; l < flat.Count(); ++l) {
        grid.AddLoop(*flat.Get(l));
        total += flat.Get(l)->GetEdgeCount();
    }
    // Every edge starts unmeasured, so that a stop leaves -1 on the edges not reached.
    for (int l = 0; l < flat.Count(); ++l)
        for (int i = 0; i < flat.Get(l)->GetEdgeCount(); ++i)
            flat.Get(l)->GetEdge(i)->SetValue(-1.0);
    bool stopped = false;
    for (int l = 0; l < flat.Count() && !stopped; ++l) {
        const qmtklLoop* loop = flat.Get(l);
        for (int i = 0; i < loop->GetEdgeCount(); ++i) {
            if (progress && progress(2, total) == 0) {
                stopped = true;
                break;
            }
            qmtklEdge* edge = loop->GetEdge(i);
            // The ray is cast in circle mode too, because its length bounds the circle search.
            const double d = RayDistance(grid, *edge);
            if (useCircles) {
                qmtklVector centre;
                const double r = InscribedCircle(grid, *edge, d, centre).radius;
                edge->SetValue(r == kNothing ? -1.0 : 2 * r);
            } else {
                edge->SetValue(d == kNothing ? -1.0 : d);
            }
        }
    }
    // This also runs after a stop, so that the values measured so far and the -1 of the rest reach
    // the face. Flat loop 0 is the outer one, and flat loop l belongs to inner loop l - 1.
    if (flat.Count() > 0)
        CopyEdgeValues(*m_pOuterLoop, *flat.Get(0));
    for (int l = 1; l < flat.Count(); ++l)
        if (qmtklLoop* inner = GetInnerLoop(l - 1))
            CopyEdgeValues(*inner, *flat.Get(l));
}

void qmtklSectionFace::CopyEdgeValues(qmtklLoop& faceLoop, const qmtklLoop& flatLoop)
{
    const int n = std::min(faceLoop.GetEdgeCount(), flatLoop.GetEdgeCount());
    for (int i = 0; i < n; ++i)
        faceLoop.GetEdge(i)->SetValue(flatLoop.GetEdge(i)->GetValue());
}

int qmtklSectionFace::RayHitsRectangle(const qmtklVector& m, const qmtklVector& d, const qmtklRectangle& rectangle)
{
    for (int k = 0; k < 4; ++k) {
        const qmtklPoint& p = rectangle.Corner(k);
        const qmtklPoint& q = rectangle.Corner((k + 1) % 4);
        const double e = Cross2(d, qmtklVector(p.x - m.x, p.y - m.y, 0.0));
        const double c = Cross2(d, qmtklVector(q.x - m.x, q.y - m.y, 0.0));
        // Opposite signs put the two corners on different sides of the line; two zeros mean that
        // the line runs along this side.
        if ((e < 0 && c > 0) || (e > 0 && c < 0) || (e == 0 && c == 0))
            return 1;
    }
    return 0;
}

double qmtklSectionFace::RayDistance(const qmtkl2DGrid& grid, const qmtklEdge& edge)
{
    const qmtklVector m = Midpoint(edge);
    const qmtklVector d = Into(edge);
    int i0, j0;
    if (!grid.CellOf(qmtklPoint(m), i0, j0))
        return kNothing;
    const int iFrom = d.x < 0 ? 0 : i0, iTo = d.x > 0 ? grid.GetNx() - 1 : i0;
    const int jFrom = d.y < 0 ? 0 : j0, jTo = d.y > 0 ? grid.GetNy() - 1 : j0;
    double best = kNothing;
    auto consider = [&best](double distance) {
        // The measured edge meets the ray at its own midpoint, and the lower limit drops that zero
        // distance. An edge met again in another cell cannot change the minimum.
        if (distance >= 1e-5 && distance < best)
            best = distance;
    };
    for (int i = iFrom; i <= iTo; ++i)
        for (int j = jFrom; j <= jTo; ++j) {
            const qmtkl2DCell* cell = grid.GetCell(i, j);
            if (!RayHitsRectangle(m, d, cell->rectangle))
                continue;
            for (const qmtklConcavePointOrEdge* entry : cell->items) {
                if (!entry->isEdge || !entry->edge)
                    continue;
                const qmtklPoint ps = entry->edge->GetStart(), pe = entry->edge->GetEnd();
                const qmtklVector e(ps.x, ps.y, 0.0), f(pe.x, pe.y, 0.0);
                const double me = Cross2(d, e - m);
                const double tf = Cross2(d, f - m);
                if ((me < 0 && tf > 0) || (me > 0 && tf < 0)) {
                    const double den = (f - e).Cross(d).z;
                    if (den == 0.0)
                        continue;
                    // s is the position of the crossing along the entry, 0 at e and 1 at f. With m
                    // = (0, 0), d = (0, -1), e = (-1, -4) and f = (3, -4), den is -4 and the
                    // numerator -1, so s = 0.25, the crossing is (0, -4) and the distance 4.
                    const double s = (m - e).Cross(d).z / den;
                    if (!(s > 0 && s < 1))
                        continue;
                    const qmtklVector x = e + (f - e) * s;
                    if (d.Dot(x - m) > 0)
                        consider((x - m).Length());
                } else if (std::fabs(me) < 1e-5) {
                    consider((e - m).Length());
                } else if (std::fabs(tf) < 1e-5) {
                    consider((f - m).Length());
                }
            }
        }
    return best;
}

int qmtklSectionFace::CentreOnMaterialSide(const qmtklVector& centre, const qmtklEdge& e)
{
    const qmtklVector m = Midpoint(e);
    const qmtklVector dir = e.GetEnd() - e.GetStart();
    return (centre - m).Cross(dir).z >= 0;
}

int qmtklSectionFace::CirclesTangentToLine(const qmtklEdge& e, const qmtklEdge& f, qmtklVector centres[2],
                                           double radii[2])
{
    // A point on a bisector is equally far from both lines, and a point on the perpendicular at m
    // is the centre of a circle touching E there, so their crossing is the centre wanted. With E
    // on y = 0, m = (0, 0) and F from (3, 0) to (3, -5), the crossings are (0, 3) and (0, -3);
    // only the second has its foot on F, and its radius is 3.
    qmtklEdge bisectors[2];
    const int count = e.Bisectors(f, bisectors[0], bisectors[1]);
    const qmtklVector m = Midpoint(e);
    qmtklEdge through;
    e.Perpendicular(through, m);
    int found = 0;
    for (int k = 0; k < count; ++k) {
        qmtklVector c;
        if (!qmtklEdge::Intersect(bisectors[k], through, c))
            continue;
        qmtklVector foot;
        f.Foot(c, foot);
        if (!f.IsOnSegment(foot))
            continue;
        centres[found] = c;
        radii[found] = (c - qmtklVector(m.x, m.y, 0.0)).Length();
        ++found;
    }
    return found;
}

int qmtklSectionFace::CircleThroughPoint(const qmtklEdge& e, const qmtklVector& p, qmtklVector& centre,
                                         double& radius)
{
    if (e.IsOnLine(p))
        return 0;
    const qmtklVector m = Midpoint(e);
    qmtklEdge through;
    e.Perpendicular(through, m);
    // The centre is as far from m as from p, so it lies on the perpendicular bisector of the chord
    // between them. With E on y = 0, m = (0, 0) and p = (3, -9), that bisector meets the
    // perpendicular at m in (0, -5), which gives radius 5.
    const qmtklEdge chord(m, p, -1);
    qmtklEdge bisector;
    chord.Perpendicular(bisector, (m + p) / 2);
    qmtklVector c;
    if (!qmtklEdge::Intersect(through, bisector, c))
        return 0;
    centre = c;
    radius = (c - qmtklVector(m.x, m.y, 0.0)).Length();
    return 1;
}

int qmtklSectionFace::TouchCircle(const qmtklEdge& e, const qmtklConcavePointOrEdge& entry, qmtklVector& centre,
                                  double& radius)
{
    if (entry.isEdge) {
        if (!entry.edge || entry.edge == &e)
            return 0;
        qmtklVector centres[2];
        double radii[2];
        const int count = CirclesTangentToLine(e, *entry.edge, centres, radii);
        int found = 0;
        for (int k = 0; k < count; ++k) {
            if (!CentreOnMaterialSide(centres[k], e))
                continue;
            // The caller's radius may be unset, so it is compared only once a circle has been
            // stored here. When the result is 0, centre and radius are left as they were.
            if (!found || radii[k] < radius) {
                centre = centres[k];
                radius = radii[k];
            }
            found = 1;
        }
        return found;
    }
    if (!entry.point)
        return 0;
    qmtklVector c;
    double r;
    if (!CircleThroughPoint(e, *entry.point, c, r) || !CentreOnMaterialSide(c, e))
        return 0;
    centre = c;
    radius = r;
    return 1;
}

qmtklCircle qmtklSectionFace::InscribedCircle(const qmtkl2DGrid& grid, const qmtklEdge& edge, double rayDistance,
                                              qmtklVector& centre)
{
    // The ray's end lies on the boundary, and a circle touching the edge at its midpoint with a
    // diameter above rayDistance would enclose that end. The smallest circle therefore fits in the
    // one of radius b around c0, and entries outside its square need no test. A ray of 4 gives a 4
    // x 4 square centred 2 into the material; a ray that found nothing gives b = 5e8, which in
    // practice takes in the whole section.
    const double b = rayDistance / 2;
    const qmtklVector c0 = Midpoint(edge) + Into(edge) * b;
    const qmtklRectangle square(qmtklPoint(c0.x - b, c0.y - b, 0.0), qmtklPoint(c0.x + b, c0.y + b, 0.0));
    QMFpArray<qmtklConcavePointOrEdge*> entries;
    grid.CollectInRectangle(square, entries);
    double best = kNothing;
    centre = qmtklVector();
    for (qmtklConcavePointOrEdge* entry : entries) {
        // An entry held by several cells is looked at once.
        if (entry->visited)
            continue;
        entry->visited = 1;
        qmtklVector c;
        double r;
        if (TouchCircle(edge, *entry, c, r) && r < best) {
            best = r;
            centre = c;
        }
    }
    // The marks sit on entries shared through the grid, so they must be cleared before the next
    // edge is measured, and two searches on one grid must not run at the same time.
    for (qmtklConcavePointOrEdge* entry : entries)
        entry->visited = 0;
    return qmtklCircle(&centre, best);
}
