/*
 * Builds and holds one face's triangles, and works out points on the spine of its analytic
 * surface. Corners come in through AddVertex, which merges near positions by way of a k-d tree
 * hash, and the resulting vertex pointers are then handed to AddFacet. The face owns its facets,
 * its vertices and its surface record, while the hash only indexes vertices that the list owns.
 * Deleting facets goes through the owning body first, so that nothing there keeps a pointer to a
 * freed facet.
 */
#include "thickness/kernel/qmtklLibFace.h"

#include "thickness/kernel/kdTree.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

qmtklLibVertex* qmtklMergeVertex(qmtklKdTreeHash& hash, QMFpArray<qmtklLibVertex*>& vertices, double x, double y,
                                 double z, void* userData)
{
    if (vertices.GetSize() == INT_MAX)
        return nullptr; // the next id would wrap
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return nullptr; // no position to merge on
    // The probe lives on the stack and serves only the lookup; on a match the stored vertex comes
    // back unchanged, and the x, y, z and userData passed in are dropped.
    qmtklLibVertex probe(x, y, z, vertices.GetSize(), userData);
    kdTree* leaf = nullptr;
    if (qmtklEntity* match = hash.FindMatch(&probe, leaf))
        return static_cast<qmtklLibVertex*>(match);
    auto* vertex = new qmtklLibVertex(x, y, z, vertices.GetSize(), userData);
    if (vertices.Add(vertex) < 0) {
        delete vertex;
        return nullptr;
    }
    // Outside every leaf (beyond +-1e12) the vertex is kept but cannot be found again.
    if (leaf)
        leaf->Insert(vertex);
    return vertex;
}

qmtklLibFace::qmtklLibFace(int id, qmtklLibBody* body, void* userData)
    : m_nId(id), m_pUserData(userData), m_pBody(body), m_pHash(new qmtklKdTreeHash(1e-5))
{
    m_pHash->SetCapacity(10);
}

qmtklLibFace::~qmtklLibFace()
{
    for (qmtklLibFacet* f : m_facets)
        delete f;
    delete m_pHash;
    for (qmtklLibVertex* v : m_vertices)
        delete v;
    delete m_pSurface;
}

void qmtklLibFace::GetBox(double box[6]) const
{
    std::fill(box, box + 6, 0.0);
    if (m_facets.GetSize() == 0)
        return;
    // The union starts from a real facet box, because starting from the zeros would stretch the
    // result to include the origin.
    m_facets[0]->GetBox(box);
    for (int i = 1; i < m_facets.GetSize(); ++i) {
        double b[6];
        m_facets[i]->GetBox(b);
        qmtklBoxUnion(box, b, box);
    }
}

qmtklLibVertex* qmtklLibFace::AddVertex(double x, double y, double z, void* userData)
{
    return qmtklMergeVertex(*m_pHash, m_vertices, x, y, z, userData);
}

qmtklLibFacet* qmtklLibFace::AddFacet(qmtklLibVertex* v0, qmtklLibVertex* v1, qmtklLibVertex* v2, int id,
                                      void* userData)
{
    // The test compares pointers, not positions, so a sliver whose corners AddVertex merged into
    // one vertex is refused here.
    if (!v0 || !v1 || !v2 || v0 == v1 || v1 == v2 || v2 == v0)
        return nullptr;
    auto* facet = new qmtklLibFacet(v0, v1, v2, id, this, userData);
    if (m_facets.Add(facet) < 0) {
        delete facet;
        return nullptr;
    }
    return facet;
}

qmtklLibFacet* qmtklLibFace::FindFacet(int id) const
{
    // Ids are not checked for uniqueness when facets are added; with duplicates the earliest in
    // list order is returned.
    for (qmtklLibFacet* f : m_facets)
        if (f->GetId() == id)
            return f;
    return nullptr;
}

const qmtklSurfaceInfo& qmtklLibFace::Surface() const
{
    // A default record has type 1, which would make a face without a record read as planar, hence
    // the override to 0.
    static const qmtklSurfaceInfo none = [] {
        qmtklSurfaceInfo info;
        info.type = 0;
        return info;
    }();
    return m_pSurface ? *m_pSurface : none;
}

void qmtklLibFace::SetSurface(const qmtklSurfaceInfo& info)
{
    if (!m_pSurface)
        m_pSurface = new qmtklSurfaceInfo;
    *m_pSurface = info;
}

// Answers 0 and leaves out untouched unless the record has type 2. With origin (0,0,0), axis z and
// point (3,4,5), a secondRadius of -1 gives the axis point (0,0,5), 0 gives the origin, and 10
// gives (6,8,0) on the spine circle.
int qmtklLibFace::ProjectOntoSurface(const double point[3], double out[3]) const
{
    if (!m_pSurface || m_pSurface->type != 2)
        return 0;
    const qmtklSurfaceInfo& s = *m_pSurface;
    double axis[3] = {s.axis[0], s.axis[1], s.axis[2]};
    qmtklNormalise(axis);
    double rel[3];
    qmtklSub(point, s.origin, rel);
    const double along = qmtklDot3(rel, axis);
    if (s.secondRadius == -1) {
        for (int i = 0; i < 3; ++i)
            out[i] = s.origin[i] + along * axis[i];
    } else if (s.secondRadius == 0) {
        std::copy(s.origin, s.origin + 3, out);
    } else {
        double u[3];
        for (int i = 0; i < 3; ++i)
            u[i] = rel[i] - along * axis[i];
        // A point on the axis has no nearest spine point; the origin is answered.
        if (!qmtklNormalise(u)) {
            std::copy(s.origin, s.origin + 3, out);
            return 1;
        }
        for (int i = 0; i < 3; ++i)
            out[i] = s.origin[i] + s.secondRadius * u[i];
    }
    return 1;
}

void qmtklLibFace::SetSelected(int flag)
{
    for (qmtklLibFacet* f : m_facets)
        f->SetSelected(flag);
}

void qmtklLibFace::ScaleRadius(double f)
{
    if (m_pSurface && m_pSurface->type == 2)
        m_pSurface->radius *= f;
}

int qmtklLibFace::DeleteFacet(qmtklLibFacet* f)
{
    if (!f)
        return 0;
    for (int i = 0; i < m_facets.GetSize(); ++i) {
        if (m_facets[i] != f)
            continue;
        // Only the list entry goes here; the facet must stay alive until the body has dropped its
        // references to it.
        m_facets.RemoveAt(i);
        if (m_pBody)
            m_pBody->ForgetFacet(f);
        delete f;
        return 1;
    }
    return 0;
}

int qmtklLibFace::DeleteFacetsIf(const std::function<bool(const qmtklLibFacet*)>& doomed, bool bodyForgot)
{
    std::vector<qmtklLibFacet*> keep, drop;
    for (qmtklLibFacet* f : m_facets)
        (doomed(f) ? drop : keep).push_back(f);
    if (drop.empty())
        return 0;
    // The body runs the predicate again on live facets, so this must come before the deletes, and
    // the predicate must give the same answer both times.
    if (m_pBody && !bodyForgot)
        m_pBody->ForgetFacets(doomed);
    m_facets.RemoveAll();
    for (qmtklLibFacet* f : keep)
        m_facets.Add(f);
    for (qmtklLibFacet* f : drop)
        delete f;
    return int(drop.size());
}
