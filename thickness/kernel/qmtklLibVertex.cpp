/*
 * Answers for a corner point by walking the facets and edges registered on it, and changes its
 * position. The lists never delete what they hold. Reading an element moves the list's cursor,
 * which also decides where the next insertion or removal takes place.
 */
#include "thickness/kernel/qmtklLibVertex.h"

#include "thickness/kernel/qmtklFacetDetails.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibFacet.h"

#include <cmath>

// The tolerance does not carry over: x = 0 matches 0.000008 and that matches 0.000016, but the
// first and last differ.
int qmtklLibVertex::IsSame(const qmtklEntity* other) const
{
    if (other == this)
        return 1;
    if (!other)
        return 0;
    double p[3];
    static_cast<const qmtklVertex*>(other)->GetPosition(p);
    return std::fabs(p[0] - m_position[0]) < 1e-5 && std::fabs(p[1] - m_position[1]) < 1e-5 &&
           std::fabs(p[2] - m_position[2]) < 1e-5;
}

void qmtklLibVertex::GetBox(double box[6]) const
{
    for (int i = 0; i < 3; ++i)
        box[i] = box[i + 3] = m_position[i];
}

// Each facet counts equally whatever its area, so a side split into more facets pulls the mean
// towards itself.
void qmtklLibVertex::GetMeanNormal(double out[3])
{
    out[0] = out[1] = out[2] = 0.0;
    const int n = m_facets.Count();
    if (n == 0)
        return;
    for (int i = 0; i < n; ++i) {
        double normal[3];
        m_facets.GoTo(i)->GetNormal(normal);
        for (int k = 0; k < 3; ++k)
            out[k] += normal[k];
    }
    for (int k = 0; k < 3; ++k)
        out[k] /= n;
    qmtklNormalise(out);
}

// Weights by area and skips unmeasured facets: value 2 on area 1 and value 4 on area 3 give 14 / 4
// = 3.5. A total area of 1e-5 or less gives 0, which GetVertexAverageValue treats as no value.
double qmtklLibVertex::GetWeightedValue()
{
    double weighted = 0.0, area = 0.0;
    for (int i = 0; i < m_facets.Count(); ++i) {
        qmtklLibFacet* facet = m_facets.GoTo(i);
        const double value = facet->GetValue();
        if (value > 1e-5) {
            const double a = facet->GetArea();
            weighted += value * a;
            area += a;
        }
    }
    return area > 1e-5 ? weighted / area : 0.0;
}

double qmtklLibVertex::GetValueUnscaled() const
{
    return m_dValue / qmtklGetScaleFactor();
}

// Direction does not matter in the search. Neither vertex deletes the edge, so when found comes
// back 0 the caller holds a new edge that still needs an owner.
qmtkl3DEdge* qmtklLibVertex::FindOrCreateEdge(qmtklLibVertex* other, int* found)
{
    for (int i = 0; i < m_edges.Count(); ++i) {
        qmtkl3DEdge* edge = m_edges.GoTo(i);
        if ((edge->a == this && edge->b == other) || (edge->a == other && edge->b == this)) {
            if (found)
                *found = 1;
            return edge;
        }
    }
    auto* edge = new qmtkl3DEdge(this, other);
    // Appending keeps the walk above in creation order.
    other->m_edges.ToLast();
    other->AddEdge(edge);
    m_edges.ToLast();
    AddEdge(edge);
    if (found)
        *found = 0;
    return edge;
}

void qmtklLibVertex::RemoveFacet(qmtklLibFacet* facet)
{
    if (m_facets.FindPointer(facet))
        m_facets.RemoveCurrent();
}

// An edge from here to another corner is open when no second facet uses it. A vertex without
// facets gives 0.
int qmtklLibVertex::IsOnOpenBoundary()
{
    for (int i = 0; i < m_facets.Count(); ++i) {
        qmtklLibFacet* facet = m_facets.GoTo(i);
        qmtklLibVertex* const* corners = facet->GetVertices();
        for (int k = 0; k < 3; ++k) {
            qmtklLibVertex* q = corners[k];
            if (q == this)
                continue;
            // The walk below moves this list's cursor: remember where we are.
            const bool open = facet->FindFacetSharing(q, this) == nullptr;
            m_facets.GoTo(i);
            if (open)
                return 1;
        }
    }
    return 0;
}

// Raising the count outdates cached sliver answers, but the normals of the facets around stay as
// they were until recomputed.
void qmtklLibVertex::SetPosition(const double* p)
{
    if (!p)
        return;
    qmtklShapeChanged();
    m_position[0] = p[0];
    m_position[1] = p[1];
    m_position[2] = p[2];
}

// The offset is subtracted: with d = (1,0,0) a vertex at x = 5 goes to x = 4.
void qmtklLibVertex::Translate(const double d[3])
{
    qmtklShapeChanged();
    m_position[0] -= d[0];
    m_position[1] -= d[1];
    m_position[2] -= d[2];
}

void qmtklEdgeMidpoint(const qmtkl3DEdge* edge, double out[3])
{
    const double* a = edge->a->Position();
    const double* b = edge->b->Position();
    for (int i = 0; i < 3; ++i)
        out[i] = (a[i] + b[i]) / 2;
}
