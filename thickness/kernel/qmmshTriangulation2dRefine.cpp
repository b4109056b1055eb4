// Interior refinement: layers of points are put in front of each loop, one spacing inwards,
// thinned where they crowd each other, inserted, and the shapes improved by flips that lower
// the largest angle. The fronts move inwards with every productive layer.
#include "thickness/kernel/qmmshTriangulation2d.h"

#include <algorithm>
#include <cmath>

namespace {

// Two candidates crowd each other when closer than 0.7 x the larger of their spacings.
bool MeshCandidatesCrowd(const qmmshPoint2d& a, double sa, const qmmshPoint2d& b, double sb)
{
    return std::hypot(a.x - b.x, a.y - b.y) < 0.7 * std::max(sa, sb);
}

} // namespace

int qmmshTriangulation2d::Refine()
{
    AdvanceLayers();
    return FlipPass(qmmshListItems(triangles));
}

void qmmshTriangulation2d::AdvanceLayers()
{
    while (AddLayer())
        PromoteLayers();
}

int qmmshTriangulation2d::AddLayer()
{
    MakeLayer(outerFront, outerNext);
    for (int i = 0; i < holeCount; ++i)
        MakeLayer(holeFronts[i], holeNext[i]);
    bool any = outerNext.Count() > 0;
    for (int i = 0; i < holeCount; ++i)
        any = any || holeNext[i].Count() > 0;
    if (!any)
        return 0;
    ThinCandidates();
    const int before = triangles.Count();
    InsertCandidates();
    if (triangles.Count() <= before)
        return 0;
    std::vector<qmmshTriangle2d*> inside;
    for (qmmshTriangle2d* t : qmmshListItems(triangles)) {
        double cx, cy;
        t->Centroid(cx, cy);
        if (IsInsideDomain(cx, cy))
            inside.push_back(t);
    }
    for (int pass = 0; pass < 102; ++pass)
        if (!FlipPass(inside))
            break;
    return 1;
}

void qmmshTriangulation2d::PromoteLayers()
{
    auto promote = [](qmtklList<qmmshPoint2d>& front, qmtklList<qmmshPoint2d>& next) {
        SetListItems(front, qmmshListItems(next));
        next.Clear();
    };
    promote(outerFront, outerNext);
    for (int i = 0; i < holeCount; ++i)
        promote(holeFronts[i], holeNext[i]);
}

void qmmshTriangulation2d::MakeLayer(qmtklList<qmmshPoint2d>& front, qmtklList<qmmshPoint2d>& next)
{
    if (front.Count() < 3)
        return;
    const std::vector<qmmshPoint2d*> pts = qmmshListItems(front);
    const size_t n = pts.size();
    const double height = std::sqrt(3.0) / 2.0;
    for (size_t k = 0; k < n; ++k) {
        const qmmshPoint2d& p = *pts[k];
        const qmmshPoint2d& q = *pts[(k + 1) % n];
        const double length = std::hypot(q.x - p.x, q.y - p.y);
        if (!(length > 0.0))
            continue;
        const double g = std::min((p.spacing + q.spacing) / 2.0, 1.1 * length);
        // The left normal points into the counter-clockwise outer loop and out of the
        // clockwise holes: into the region either way.
        const double nx = -(q.y - p.y) / length, ny = (q.x - p.x) / length;
        auto* m = new qmmshPoint2d((p.x + q.x) / 2.0 + height * g * nx, (p.y + q.y) / 2.0 + height * g * ny);
        m->spacing = g;
        double b0, b1, b2;
        qmmshTriangle2d* t = nullptr;
        if (IsInsideDomain(m->x, m->y))
            t = Locate(*m, b0, b1, b2);
        if (!t || next.Find(m)) {
            delete m;
            continue;
        }
        next.ToLast();
        next.InsertAfter(m);
        t->AddCandidate(m);
    }
}

void qmmshTriangulation2d::ThinCandidates()
{
    auto discard = [this](qmmshTriangle2d* owner, qmmshPoint2d* p) {
        owner->RemoveCandidate(p);
        RemoveFromLayers(p);
        delete p;
    };
    auto discardMarked = [&discard](qmmshTriangle2d* owner) {
        for (qmmshPoint2d* p : qmmshListItems(owner->candidates))
            if (p->spacing < 0.0)
                discard(owner, p);
    };
    for (qmmshTriangle2d* q : qmmshListItems(triangles)) {
        if (q->candidates.Count() == 0)
            continue;
        // Pairs within the triangle: the larger spacing goes, on a tie the earlier point. A
        // point keeps the spacing it started its round with until the round ends.
        const std::vector<qmmshPoint2d*> own = qmmshListItems(q->candidates);
        std::vector<qmmshPoint2d*> marked;
        for (size_t i = 0; i < own.size(); ++i) {
            if (own[i]->spacing < 0.0)
                continue;
            const double si = own[i]->spacing;
            for (size_t j = i + 1; j < own.size(); ++j) {
                const double sj = own[j]->spacing;
                if (sj < 0.0 || !MeshCandidatesCrowd(*own[i], si, *own[j], sj))
                    continue;
                qmmshPoint2d* loser = sj > si ? own[j] : own[i];
                if (loser->spacing >= 0.0) {
                    loser->spacing = -1.0;
                    q->RemoveCandidate(loser);
                    marked.push_back(loser);
                }
            }
        }
        for (qmmshPoint2d* p : marked) {
            RemoveFromLayers(p);
            delete p;
        }
        // Against each neighbour's candidates: the neighbour's point goes when its spacing is
        // larger, q's point otherwise.
        for (qmmshTriangle2d* nb : q->neighbours) {
            if (!nb || nb->candidates.Count() == 0)
                continue;
            const std::vector<qmmshPoint2d*> theirs = qmmshListItems(nb->candidates);
            for (qmmshPoint2d* c : qmmshListItems(q->candidates)) {
                if (c->spacing < 0.0)
                    continue;
                const double sc = c->spacing;
                for (qmmshPoint2d* e : theirs) {
                    if (e->spacing < 0.0 || !MeshCandidatesCrowd(*c, sc, *e, e->spacing))
                        continue;
                    if (e->spacing > sc)
                        e->spacing = -1.0;
                    else
                        c->spacing = -1.0;
                }
            }
            discardMarked(nb);
        }
        discardMarked(q);
    }
}

void qmmshTriangulation2d::InsertCandidates()
{
    std::vector<qmmshPoint2d*> all;
    for (qmmshTriangle2d* t : qmmshListItems(triangles)) {
        for (qmmshPoint2d* p : qmmshListItems(t->candidates))
            all.push_back(p);
        t->ClearCandidates();
    }
    for (qmmshPoint2d* p : all) {
        double b0, b1, b2;
        qmmshTriangle2d* t = Locate(*p, b0, b1, b2);
        if (t && InsertPoint(t, p, b0, b1, b2, 1)) {
            AppendPoint(p);
            continue;
        }
        RemoveFromLayers(p);
        delete p;
    }
}

int qmmshTriangulation2d::FlipPass(const std::vector<qmmshTriangle2d*>& list)
{
    int flipped = 0;
    for (qmmshTriangle2d* t : list) {
        qmmshTriangle2d* n0 = t->neighbours[0];
        qmmshTriangle2d* n1 = t->neighbours[1];
        qmmshTriangle2d* n2 = t->neighbours[2];
        // The edge t shared with n1 and n2 is found again from their side after a flip.
        const int i1 = n1 ? n1->NeighbourIndex(t) : -1;
        const int i2 = n2 ? n2->NeighbourIndex(t) : -1;
        if (n0 && FlipIfBetter(t, n0))
            flipped = 1;
        if (i1 >= 0 && n1->neighbours[i1] && FlipIfBetter(n1->neighbours[i1], n1))
            flipped = 1;
        if (i2 >= 0 && n2->neighbours[i2] && FlipIfBetter(n2->neighbours[i2], n2))
            flipped = 1;
    }
    return flipped;
}
