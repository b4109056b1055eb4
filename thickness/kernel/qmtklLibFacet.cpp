/*
 * Works out a triangle's geometry from the current positions of its vertices, and its adjacency
 * from the facet lists those vertices keep. Area, centroid and box follow a moved vertex by
 * themselves, but the normal is stored and needs ComputeNormal or SetNormal again. Neighbour links
 * are stored too, and ComputeNeighbours finds them only once the facets are entered in the
 * vertices' lists. Walking such a list moves its cursor, so even a query changes state shared with
 * other walks.
 */
#include "thickness/kernel/qmtklLibFacet.h"

#include "thickness/kernel/qmtklFacetDetails.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibVertex.h"

#include <algorithm>
#include <cmath>

// The facet does not enter itself in its vertices' lists, and its normal stays zero until
// ComputeNormal or SetNormal runs.
qmtklLibFacet::qmtklLibFacet(qmtklLibVertex* v0, qmtklLibVertex* v1, qmtklLibVertex* v2, int id, qmtklLibFace* face,
                             void* userData)
    : m_nId(id), m_pFace(face), m_pVertices{v0, v1, v2}, m_pUserData(userData)
{
}

// The vertices must still be alive here, since their facet lists are read and changed.
qmtklLibFacet::~qmtklLibFacet()
{
    delete m_pDetails;
    // Links need not be mutual (at an edge used by three facets, or by two facets on the same
    // corners): any facet around a corner may link here, and must not point at freed memory.
    for (qmtklLibVertex* v : m_pVertices) {
        if (!v)
            continue;
        for (int i = 0; i < v->GetFacetCount(); ++i)
            v->GetFacet(i)->ForgetNeighbour(this);
    }
    for (qmtklLibVertex* v : m_pVertices)
        if (v)
            v->RemoveFacet(this);
    for (qmtklLibFacet*& n : m_pNeighbours)
        n = nullptr;
}

void qmtklLibFacet::ForgetNeighbour(const qmtklLibFacet* facet)
{
    for (qmtklLibFacet*& n : m_pNeighbours)
        if (n == facet)
            n = nullptr;
}

// Corner order plays no part: the same three points with opposite winding also match. The cast is
// unchecked, so the argument must be a facet.
int qmtklLibFacet::IsSame(const qmtklEntity* other) const
{
    if (other == this)
        return 1;
    if (!other)
        return 0;
    const qmtklLibVertex* const* theirs = static_cast<const qmtklFacet*>(other)->GetVertices();
    for (int i = 0; i < 3; ++i) {
        bool matched = false;
        for (int k = 0; k < 3 && !matched; ++k)
            matched = theirs[i]->IsSame(m_pVertices[k]);
        if (!matched)
            return 0;
    }
    return 1;
}

int qmtklLibFacet::OverlapsBox(const double box[6]) const
{
    const double grown[6] = {box[0] - 5e-6, box[1] - 5e-6, box[2] - 5e-6, box[3] + 5e-6, box[4] + 5e-6, box[5] + 5e-6};
    return qmtklTriangleBoxOverlap(grown, m_pVertices[0]->Position(), m_pVertices[1]->Position(),
                                   m_pVertices[2]->Position());
}

void qmtklLibFacet::GetBox(double box[6]) const
{
    qmtklTriangleBox(m_pVertices[0]->Position(), m_pVertices[1]->Position(), m_pVertices[2]->Position(), box);
}

// The normal follows the right-hand rule: corners (0,0,0), (1,0,0), (0,1,0) give a = (-1,1,0), b =
// (-1,0,0) and c = (0,0,1). A degenerate facet returns 0 and keeps the normal it had.
int qmtklLibFacet::ComputeNormal()
{
    const double* p0 = m_pVertices[0]->Position();
    const double* p1 = m_pVertices[1]->Position();
    const double* p2 = m_pVertices[2]->Position();
    double a[3], b[3], c[3];
    qmtklSub(p2, p1, a);
    qmtklSub(p0, p1, b);
    qmtklCross(a, b, c);
    // Components below 1e-5 are rounding noise on a facet of half a square millimetre or more; a
    // smaller facet drops only the same part of its own size, so that its normal does not turn
    // with the model's size (at a fixed 1e-5 a facet of a few micrometres lost whole components
    // and turned by tens of degrees, or lost its normal).
    const double noise = 1e-5 * std::min(1.0, qmtklLength(c));
    for (double& ci : c)
        if (std::fabs(ci) < noise)
            ci = 0.0;
    const double length = qmtklLength(c);
    if (length == 0.0)
        return 0;
    qmtklShapeChanged();
    for (int i = 0; i < 3; ++i)
        m_normal[i] = c[i] / length;
    return 1;
}

// The caller's array is itself scaled to unit length, so its original length is lost.
void qmtklLibFacet::SetNormal(double n[3])
{
    qmtklNormalise(n);
    qmtklShapeChanged();
    m_normal[0] = n[0];
    m_normal[1] = n[1];
    m_normal[2] = n[2];
}

// Uses the corners and not the stored normal: (0,0,0), (2,0,0), (0,2,0) give a cross product of
// (0,0,4), halved to (0,0,2).
void qmtklLibFacet::GetAreaVector(double out[3]) const
{
    const double* p0 = m_pVertices[0]->Position();
    const double* p1 = m_pVertices[1]->Position();
    const double* p2 = m_pVertices[2]->Position();
    double a[3], b[3];
    qmtklSub(p2, p1, a);
    qmtklSub(p0, p1, b);
    qmtklCross(a, b, out);
    for (int i = 0; i < 3; ++i)
        out[i] *= 0.5;
}

double qmtklLibFacet::GetArea() const
{
    double v[3];
    GetAreaVector(v);
    return qmtklLength(v);
}

void qmtklLibFacet::GetCentroid(double out[3]) const
{
    qmtklTriangleCentroid(m_pVertices[0]->Position(), m_pVertices[1]->Position(), m_pVertices[2]->Position(), out);
}

namespace {

// Tells the side of the plane v lies on, with 0 for a band of 1e-8. The band is a true distance
// only for a unit n. With point (0,0,5) and n (0,0,1), z = 7 gives 1.
int PlaneSign(const double* v, const double point[3], const double n[3])
{
    const double s = qmtklDot3(n, v) - qmtklDot3(n, point);
    if (std::fabs(s) < 1e-8)
        return 0;
    return s > 0 ? 1 : -1;
}

} // namespace

int qmtklLibFacet::IsCutByPlane(const double point[3], const double normal[3])
{
    int sign[3];
    bool plus = false, minus = false, zero = false, allZero = true;
    for (int i = 0; i < 3; ++i) {
        sign[i] = PlaneSign(m_pVertices[i]->Position(), point, normal);
        plus |= sign[i] > 0;
        minus |= sign[i] < 0;
        zero |= sign[i] == 0;
        allZero &= sign[i] == 0;
    }
    int cut = plus && minus;
    // One or two corners on the plane count as a cut even if the rest lie on one side; a facet
    // wholly in the plane does not.
    if (zero)
        cut = allZero ? 0 : 1;

    double own[3] = {m_normal[0], m_normal[1], m_normal[2]};
    qmtklNormalise(own);
    const double angle = std::fabs(qmtklAngleBetween(own, normal));
    // A facet within about half a degree of parallel to the plane never counts as cut, whichever
    // way its normal points.
    if (angle < 0.50001 || (angle > 179.49999 && angle < 180.50001))
        return 0;
    if (!cut)
        return 0;
    if (!zero)
        return cut;

    // A vertex lies on the plane: the cut does not count when an in-plane facet at that
    // vertex faces this one.
    ComputeNeighbours();
    double c1[3];
    GetCentroid(c1);
    for (int i = 0; i < 3; ++i) {
        if (sign[i] != 0)
            continue;
        qmtklLibVertex* v = m_pVertices[i];
        for (int k = 0; k < v->GetFacetCount(); ++k) {
            qmtklLibFacet* g = v->GetFacet(k);
            if (g->GetId() == m_nId)
                continue;
            double c2[3];
            g->GetCentroid(c2);
            const double d = std::sqrt(qmtklDistanceSquared(c1, c2));
            double m1[3], m2[3];
            // Each centroid steps half their distance d along its own normal; ending closer than d
            // means the facets face each other. Centroids 2 apart with normals pointing at one
            // another meet at distance 0, while equal normals keep the distance at 2 and fail the
            // test.
            for (int j = 0; j < 3; ++j) {
                m1[j] = c1[j] + 0.5 * d * m_normal[j];
                m2[j] = c2[j] + 0.5 * d * g->m_normal[j];
            }
            if (!(std::sqrt(qmtklDistanceSquared(m1, m2)) < d))
                continue;
            qmtklLibVertex* const* gv = g->GetVertices();
            if (PlaneSign(gv[0]->Position(), point, normal) == 0 && PlaneSign(gv[1]->Position(), point, normal) == 0 &&
                PlaneSign(gv[2]->Position(), point, normal) == 0)
                return 0;
        }
    }
    return 1;
}

// The third corner is written only when a facet is found, so check the result before using it.
qmtklLibFacet* qmtklLibFacet::FindNeighbourAcross(qmtklLibVertex* va, qmtklLibVertex* vb, qmtklLibVertex** third)
{
    qmtklLibFacet* f = FindFacetSharing(va, vb);
    if (!f)
        return nullptr;
    if (third)
        for (qmtklLibVertex* v : f->m_pVertices)
            if (v != va && v != vb)
                *third = v;
    return f;
}

// Returns the first match in va's list other than this facet, or null at an open edge. If A, B and
// C share an edge and are listed in that order, A finds B, while B and C both find A.
qmtklLibFacet* qmtklLibFacet::FindFacetSharing(qmtklLibVertex* va, qmtklLibVertex* vb)
{
    if (!va || !vb || va->GetFacetCount() == 0)
        return nullptr;
    // Membership in vb's list is membership of vb among the facet's corners: the facet is
    // in a vertex's list exactly when the vertex is one of its corners (after BuildTopology).
    for (int i = 0; i < va->GetFacetCount(); ++i) {
        qmtklLibFacet* f = va->GetFacet(i);
        if (f == this)
            continue;
        if (f->m_pVertices[0] == vb || f->m_pVertices[1] == vb || f->m_pVertices[2] == vb)
            return f;
    }
    return nullptr;
}

// One shared corner is enough, unlike TouchesFace, which looks across edges only and answers 1 for
// the facet's own face.
int qmtklLibFacet::IsAdjacentToFace(const qmtklLibFace* face)
{
    const int id = face->GetId();
    if (m_pFace->GetId() == id)
        return 0;
    for (qmtklLibFacet* n : m_pNeighbours)
        if (n && n->m_pFace->GetId() == id)
            return 1;
    for (qmtklLibVertex* v : m_pVertices)
        for (int k = 0; k < v->GetFacetCount(); ++k)
            if (v->GetFacet(k)->m_pFace->GetId() == id)
                return 1;
    return 0;
}

// A missing neighbour counts as border, so before ComputeNeighbours has run the answer is 1. A
// single corner shared with another face also counts.
int qmtklLibFacet::IsOnFaceBorder()
{
    const int id = m_pFace->GetId();
    for (qmtklLibFacet* n : m_pNeighbours)
        if (!n || n->m_pFace->GetId() != id)
            return 1;
    for (qmtklLibVertex* v : m_pVertices)
        for (int k = 0; k < v->GetFacetCount(); ++k)
            if (v->GetFacet(k)->m_pFace->GetId() != id)
                return 1;
    return 0;
}

// An unset value is divided too: -1 with a scale factor of 2 comes back as -0.5.
double qmtklLibFacet::GetValueUnscaled() const
{
    return m_dValue / qmtklGetScaleFactor();
}

// Edges are compared as objects, so both facets need theirs from SetEdges first. Empty slots are
// skipped, or two facets without edges would match on null.
qmtkl3DEdge* qmtklLibFacet::FindSharedEdge(const qmtklLibFacet* facet) const
{
    if (!facet)
        return nullptr;
    for (qmtkl3DEdge* e : m_pEdges)
        if (e && (facet->m_pEdges[0] == e || facet->m_pEdges[1] == e || facet->m_pEdges[2] == e))
            return e;
    return nullptr;
}

qmtklLibVertex* qmtklLibFacet::FindSharedVertex(const qmtklLibFacet* facet) const
{
    if (!facet)
        return nullptr;
    for (qmtklLibVertex* v : m_pVertices)
        if (facet->m_pVertices[0] == v || facet->m_pVertices[1] == v || facet->m_pVertices[2] == v)
            return v;
    return nullptr;
}

int qmtklLibFacet::BlendWith(qmtklLibFacet* facet, int atEdge)
{
    double reference[3];
    if (atEdge) {
        qmtkl3DEdge* edge = FindSharedEdge(facet);
        if (!edge)
            return 0;
        qmtklEdgeMidpoint(edge, reference);
    } else {
        qmtklLibVertex* v = FindSharedVertex(facet);
        if (!v)
            return 0;
        v->GetPosition(reference);
    }
    double m[3];
    // No halving is needed because SetNormal rescales the sum: (1,0,0) and (0,1,0) add to (1,1,0),
    // stored as about (0.707, 0.707, 0).
    for (int i = 0; i < 3; ++i)
        m[i] = m_normal[i] + facet->m_normal[i];
    SetNormal(m);
    std::copy(reference, reference + 3, m_referencePoint);
    return 1;
}

void qmtklLibFacet::SetReference(const double point[3], double normal[3])
{
    SetNormal(normal);
    std::copy(point, point + 3, m_referencePoint);
}

// Slots are numbered by the opposite vertex, so neighbour 0 lies across edge 1. The links are a
// snapshot: run this again after facets are added.
void qmtklLibFacet::ComputeNeighbours()
{
    m_pNeighbours[0] = FindFacetSharing(m_pVertices[1], m_pVertices[2]);
    m_pNeighbours[1] = FindFacetSharing(m_pVertices[2], m_pVertices[0]);
    m_pNeighbours[2] = FindFacetSharing(m_pVertices[0], m_pVertices[1]);
}

double qmtklLibFacet::GetLongestEdge() const
{
    const double* p0 = m_pVertices[0]->Position();
    const double* p1 = m_pVertices[1]->Position();
    const double* p2 = m_pVertices[2]->Position();
    return std::sqrt(std::max({qmtklDistanceSquared(p0, p1), qmtklDistanceSquared(p1, p2), qmtklDistanceSquared(p2, p0)}));
}

int qmtklLibFacet::IsSliver() const
{
    // A search asks about each facet it passes, many times in a run: the answer is kept until a
    // vertex moves or a normal changes.
    const std::uint64_t changes = qmtklShapeChanges();
    // The stored count starts at 0 and the global one at 1, so the first call works the answer
    // out. Moving any vertex outdates the answers of all facets.
    if (m_sliverAt == changes)
        return m_sliver;
    int sliver = 0;
    if (qmtklLength(m_normal) == 0.0) {
        sliver = 1;
    } else {
        // The ratio does not depend on size. A right-angled triangle with legs 10 and 1 gives 101
        // / 5 = 20.2; legs 30 and 1 give 901 / 15, just over 60, a sliver.
        const double longest = GetLongestEdge();
        const double area = GetArea();
        // A zero area (collinear corners with a normal set by hand) is the thinnest sliver.
        sliver = !(area > 0.0) || longest * longest / area > 60 ? 1 : 0;
    }
    m_sliver = std::uint8_t(sliver);
    m_sliverAt = changes;
    return sliver;
}

// Vertices without a usable value report 0 and are left out: 2, 4 and 0 average to 3. If none is
// left, the facet's own value is returned, possibly still -1.
double qmtklLibFacet::GetVertexAverageValue() const
{
    double sum = 0.0;
    int n = 0;
    for (qmtklLibVertex* v : m_pVertices) {
        const double w = v->GetWeightedValue();
        if (w > 1e-5) {
            sum += w;
            ++n;
        }
    }
    return n > 0 ? sum / n : m_dValue;
}

int qmtklLibFacet::TouchesFace(const qmtklLibFace* face) const
{
    const int id = face->GetId();
    if (m_pFace->GetId() == id)
        return 1;
    for (qmtklLibFacet* n : m_pNeighbours)
        if (n && n->m_pFace->GetId() == id)
            return 1;
    return 0;
}

void qmtklLibFacet::CollectVertexNeighbours(qmtklList<qmtklLibFacet>& out) const
{
    for (qmtklLibVertex* v : m_pVertices) {
        for (int k = 0; k < v->GetFacetCount(); ++k) {
            qmtklLibFacet* f = v->GetFacet(k);
            if (f == this && out.FindPointer(f))
                continue;
            out.ToLast();
            out.InsertAfter(f);
        }
    }
}

// The facet owns the record. Passing the current pointer again must not delete it; passing null
// drops it.
void qmtklLibFacet::SetDetails(qmtklFacetDetails* details)
{
    if (details != m_pDetails)
        delete m_pDetails;
    m_pDetails = details;
}
