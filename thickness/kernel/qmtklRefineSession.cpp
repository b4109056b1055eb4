// Refinement of a session's facets (each facet subdivided in its own plane towards a target
// edge length) and the corner review after a sphere run.
#include "thickness/kernel/qmtklSession.h"

#include "thickness/kernel/qmmshTriangleSubdivision.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklLoop.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <unordered_set>
#include <vector>

namespace qmtklrefine_session {

// The subdivision puts whole fractions of each edge, their number the edge's length over the
// step, rounded down. Two facets sharing an edge see its length through their own plane
// frames, a few units in the last place apart: a length that is a whole multiple of the target
// would split one way on one side and the other way on the other. The step is taken a hair
// shorter so that such lengths lie clear of the rounding.
constexpr double kStepShrink = 1.0 - 1e-9;

// The triangles of the facet subdivided in its plane, as corner triples in space; empty when
// the facet's corners do not span a triangle or the mesher fails.
std::vector<std::array<std::array<double, 3>, 3>> Subdivide(const qmtklLibFacet& f, double size)
{
    std::vector<std::array<std::array<double, 3>, 3>> out;
    qmtklLibVertex* const* v = f.GetVertices();
    qmtklPlaneAxes frame;
    frame.Set(f.Normal(), v[0]->Position());
    qmtklLoop loop;
    for (int k = 0; k < 3; ++k)
        loop.AddPointUnique(v[k]->Position()[0], v[k]->Position()[1], v[k]->Position()[2]);
    if (loop.GetPointCount() != 3)
        return out;
    std::vector<double> uv;
    loop.ProjectPoints(frame, uv);
    for (double x : uv)
        if (!std::isfinite(x))
            return out; // no plane to mesh in
    // Three corners on a line have nothing to mesh: the facet stays.
    const double* p[3] = {&uv[0], &uv[2], &uv[4]};
    const double det = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]);
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det))
        return out;
    qmmshTriangleSubdivision mesh;
    mesh.SetOuterLoop(uv.data(), 3);
    if (mesh.Triangulate(0.1, size * kStepShrink) != 0)
        return out;
    if (mesh.GetTriangles().Count() == 0) {
        // No edge was long enough to take a point, and the mesher gives nothing for a bare
        // triangle: the facet is its own subdivision. Made anew on the body's vertices like
        // its neighbours' pieces, it joins them across the face border.
        out.push_back({{{v[0]->Position()[0], v[0]->Position()[1], v[0]->Position()[2]},
                        {v[1]->Position()[0], v[1]->Position()[1], v[1]->Position()[2]},
                        {v[2]->Position()[0], v[2]->Position()[1], v[2]->Position()[2]}}});
        return out;
    }
    // Each point back in space by its barycentric coordinates in the facet: the corners and
    // the points on an edge land on the facet's own corners and edges, not merely near them.
    auto toSpace = [&](double x, double y, std::array<double, 3>& q) {
        const double b1 = ((x - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (y - p[0][1])) / det;
        const double b2 = ((p[1][0] - p[0][0]) * (y - p[0][1]) - (x - p[0][0]) * (p[1][1] - p[0][1])) / det;
        const double b0 = 1.0 - b1 - b2;
        for (int k = 0; k < 3; ++k)
            q[k] = b0 * v[0]->Position()[k] + b1 * v[1]->Position()[k] + b2 * v[2]->Position()[k];
    };
    for (qmmshTriangle2d* t : qmmshListItems(mesh.GetTriangles())) {
        std::array<std::array<double, 3>, 3> corners;
        for (int j = 0; j < 3; ++j)
            toSpace(t->vertices[j]->x, t->vertices[j]->y, corners[size_t(j)]);
        out.push_back(corners);
    }
    return out;
}

void RefineBody(qmtklLibBody& body, double size)
{
    for (int i = 0; i < body.GetFaceCount(); ++i)
        body.GetFace(i)->SetSelected(1);
    const int startId = body.GetFacetCount();
    // The refined facets go once every face is done, forgotten by the body in one pass.
    std::unordered_set<const qmtklLibFacet*> refined;
    for (int i = 0; i < body.GetFaceCount(); ++i) {
        qmtklLibFace* face = body.GetFace(i);
        long long produced = 0;
        // The facets the face had: new ones are appended behind them and not walked again.
        const int count = face->GetFacetCount();
        for (int k = 0; k < count; ++k) {
            qmtklLibFacet* f = face->GetFacet(k);
            const auto triangles = Subdivide(*f, size);
            if (triangles.empty()) {
                ++produced; // the facet stays
                continue;
            }
            double n[3];
            f->GetNormal(n);
            for (size_t t = 0; t < triangles.size(); ++t) {
                qmtklLibVertex* w[3];
                for (int j = 0; j < 3; ++j)
                    w[j] = body.AddVertex(triangles[t][size_t(j)][0], triangles[t][size_t(j)][1],
                                          triangles[t][size_t(j)][2], nullptr);
                // The new facet turns the way the facet it refines turns.
                if (w[0] && w[1] && w[2]) {
                    double e1[3], e2[3], m[3];
                    qmtklSub(w[1]->Position(), w[0]->Position(), e1);
                    qmtklSub(w[2]->Position(), w[0]->Position(), e2);
                    qmtklCross(e1, e2, m);
                    if (qmtklDot3(m, n) < 0)
                        std::swap(w[1], w[2]);
                }
                const long long id = startId + produced + (long long)t;
                qmtklLibFacet* g = face->AddFacet(w[0], w[1], w[2], int(std::min<long long>(id, INT_MAX)),
                                                  f->GetUserData());
                if (!g)
                    continue;
                g->SetNormal(n);
                qmtkl3DEdge* e[3];
                for (int j = 0; j < 3; ++j) {
                    int found = 0;
                    e[j] = w[j]->FindOrCreateEdge(w[(j + 1) % 3], &found);
                    if (!found)
                        body.AddEdge(e[j]);
                }
                g->SetEdges(e[0], e[1], e[2]);
            }
            produced += (long long)triangles.size();
            refined.insert(f);
        }
    }
    const auto doomed = [&refined](const qmtklLibFacet* f) { return refined.count(f) != 0; };
    body.ForgetFacets(doomed);
    for (int i = 0; i < body.GetFaceCount(); ++i)
        body.GetFace(i)->DeleteFacetsIf(doomed, true);
    body.ClearFacetSelection();
    body.BuildTopology();
}

int RefineAll(qmtklSession** handle, double (*sizeOf)(qmtklLibBody&, double), double argument)
{
    if (!handle || !*handle)
        return 0;
    for (qmtklLibBody* body : (*handle)->bodies) {
        const double size = sizeOf(*body, argument);
        if (!(size > 0.0) || !std::isfinite(size))
            continue; // no target length: the body stays as it is
        RefineBody(*body, size);
    }
    int id = 0;
    for (qmtklLibBody* body : (*handle)->bodies)
        for (int i = 0; i < body->GetFaceCount(); ++i) {
            qmtklLibFace* face = body->GetFace(i);
            for (int k = 0; k < face->GetFacetCount(); ++k)
                face->GetFacet(k)->SetId(id < INT_MAX ? id++ : id);
        }
    return 1;
}

// ---- corner review ---------------------------------------------------------------------------

struct Reviewer {
    qmtklSession** handle;
    const qmtklParameters* params;

    static void AddRecord(qmtklLibBody& body, const double point[3], const double direction[3], int facetId)
    {
        auto* r = new qmtklSegmentRecord;
        std::copy(point, point + 3, r->a);
        std::copy(direction, direction + 3, r->b);
        r->facetId = facetId;
        body.AddSegmentRecord(r);
    }

    // f measured again with its blended normal. The value the facet held before (best) is
    // kept unless the new one is smaller and positive; then the answer is the new one.
    bool Measure(qmtklLibFacet* f, double best, qmtklLibFacet* bestOpposite, double& v)
    {
        qmtklSphereThicknessOfFacet(handle, f, params);
        v = f->GetValue();
        if (best > v && v > 0)
            return true;
        f->SetValue(best);
        f->SetOppositeFacet(bestOpposite);
        return false;
    }

    void Review(qmtklLibBody& body, qmtklLibFacet* f)
    {
        if (f->GetCornerFlag() || !f->IsOnFaceBorder() || f->GetValue() < 0 || !f->GetOppositeFacet())
            return;
        const qmtklLibFacet* o = f->GetOppositeFacet();
        qmtklLibFace* own = f->GetFace();
        if (o->GetFace() == own || f->IsAdjacentToFace(o->GetFace()))
            return;
        double n[3], c[3];
        f->GetNormal(n);
        f->GetCentroid(c);
        auto restore = [&] {
            double normal[3] = {n[0], n[1], n[2]};
            f->SetReference(c, normal);
        };
        f->ComputeNeighbours();

        // Across the edges.
        for (int i = 0; i < 3; ++i) {
            qmtklLibFacet* g = f->GetNeighbour(i);
            if (!g || g->GetFace() == own)
                continue;
            double gc[3], gn[3];
            g->GetCentroid(gc);
            g->GetNormal(gn);
            if (qmtklFacingPoints(c, n, gc, gn) || !f->BlendWith(g, 1))
                continue;
            g->SetCornerFlag(1);
            f->SetCornerFlag(1);
            double v;
            if (Measure(f, f->GetValue(), f->GetOppositeFacet(), v)) {
                AddRecord(body, c, f->Normal(), f->GetId());
                f->SetSegmentFlag(1);
                if (v < g->GetValue()) {
                    AddRecord(body, c, f->Normal(), g->GetId());
                    g->SetSegmentFlag(1);
                    g->SetValue(v);
                    g->SetOppositeFacet(f->GetOppositeFacet());
                }
            }
            restore();
        }
        if (f->GetCornerFlag())
            return;

        // Around the corners.
        qmtklList<qmtklLibFacet> around;
        f->CollectVertexNeighbours(around);
        const int count = around.Count();
        for (int i = 0; i < count; ++i) {
            qmtklLibFacet* g = around.GoTo(i);
            if (g->GetCornerFlag() || g->TouchesFace(own))
                continue;
            double gc[3], gn[3];
            g->GetCentroid(gc);
            g->GetNormal(gn);
            if (qmtklFacingPoints(c, n, gc, gn) || !f->BlendWith(g, 0))
                continue;
            g->SetCornerFlag(1);
            f->SetCornerFlag(1);
            double v;
            const bool better = Measure(f, f->GetValue(), f->GetOppositeFacet(), v);
            if (better) {
                AddRecord(body, c, f->Normal(), f->GetId());
                f->SetSegmentFlag(1);
                std::unordered_set<const qmtklLibFacet*> seen;
                for (int j = i; j < count; ++j) {
                    qmtklLibFacet* h = around.GoTo(j);
                    if (!seen.insert(h).second || h->TouchesFace(own) || h->GetFace() == own)
                        continue;
                    double hc[3], hn[3];
                    h->GetCentroid(hc);
                    h->GetNormal(hn);
                    if (qmtklFacingPoints(c, n, hc, hn))
                        continue;
                    if (v < h->GetValue()) {
                        AddRecord(body, c, f->Normal(), h->GetId());
                        h->SetSegmentFlag(1);
                        h->SetValue(v);
                        h->SetOppositeFacet(f->GetOppositeFacet());
                    }
                    h->SetCornerFlag(1);
                }
            }
            restore();
            if (better)
                break;
        }
    }
};

} // namespace qmtklrefine_session

int qmtklRefineBySize(qmtklSession** handle, double size)
{
    if (!(size > 0.0) || !std::isfinite(size))
        return 0;
    return qmtklrefine_session::RefineAll(handle, [](qmtklLibBody&, double s) { return s; }, size);
}

int qmtklRefineByPercent(qmtklSession** handle, double percent)
{
    if (!(percent > 0.0) || !std::isfinite(percent))
        return 0;
    return qmtklrefine_session::RefineAll(
        handle,
        [](qmtklLibBody& body, double p) {
            double box[6];
            body.GetBox(box);
            const double d[3] = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
            return p / 100.0 * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        },
        percent);
}

int qmtklReviewCorners(qmtklSession** handle, const qmtklParameters* params)
{
    if (!handle || !*handle || !params)
        return 0;
    qmtklrefine_session::Reviewer reviewer{handle, params};
    for (qmtklLibBody* body : (*handle)->bodies)
        for (int i = 0; i < body->GetFaceCount(); ++i) {
            qmtklLibFace* face = body->GetFace(i);
            for (int k = 0; k < face->GetFacetCount(); ++k)
                reviewer.Review(*body, face->GetFacet(k));
        }
    return (*handle)->bodies.GetSize();
}
