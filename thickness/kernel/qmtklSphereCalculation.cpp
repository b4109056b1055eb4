/*
 * Finds the sphere by first treating B as an unbounded plane and solving for the radius k at which
 * the sphere touches it. The touch point is then located relative to B's triangle: inside, k is
 * the answer; outside, the edges and corners facing that point supply it. When k is negative, all
 * six edge and corner candidates compete instead. Candidates are computed on demand and written
 * back to B's vertices and edges, so those stores must be reset to -1 before another A is used.
 */
#include "thickness/kernel/qmtklSphereCalculation.h"

#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"

#include <algorithm>
#include <cmath>

namespace {

// Roots of a r^2 + b r + c = 0 in the kernel's order; returns their number.
int Roots(double a, double b, double c, double roots[2])
{
    // EdgeRadius passes the squared cosine between normal and edge as a. Near zero the quadratic
    // formula would divide by almost nothing, so the equation is then solved as a linear one.
    if (a > 1e-5) {
        const double disc = b * b - 4 * a * c;
        if (disc == 0.0) {
            roots[0] = -b / (2 * a);
            return 1;
        }
        if (disc > 0.0) {
            const double s = std::sqrt(disc);
            roots[0] = (-b - s) / (2 * a);
            roots[1] = (s - b) / (2 * a);
            return 2;
        }
        return 0;
    }
    // An edge parallel to A's tangent plane and behind it cannot be touched.
    if (b > 1e-5) {
        roots[0] = -c / b;
        return 1;
    }
    return 0;
}

// Moves the negative "nothing touches" results out of the way, so that a minimum over candidates
// picks a real radius.
double OrBig(double r)
{
    return r < 0 ? 999999.0 : r;
}

} // namespace

// The centre m + r n must be r away from p, which gives r = |w|² / (2 w·n). For m at the origin, n
// = (0,0,1) and p = (0,2,2) that is 8 / 4 = 2.
double qmtklSphereCalculation::VertexRadius(const double m[3], const double n[3], const double p[3])
{
    double w[3];
    qmtklSub(p, m, w);
    const double wn = qmtklDot3(w, n);
    if (wn <= 0)
        return -2.0;
    return qmtklDot3(w, w) / (2 * wn);
}

// Requires the distance from the centre m + r n to the edge's line to equal r, a quadratic in r.
// With m at the origin, n = (0,0,1) and an edge from (-1,0,2) to (1,0,2), a = 0, b = 4 and c = -4,
// so r = 1.
double qmtklSphereCalculation::EdgeRadius(const double m[3], const double n[3], const double q0[3],
                                          const double q1[3])
{
    double u[3], c[3];
    qmtklSub(q1, q0, u);
    const double length = qmtklLength(u);
    if (!qmtklNormalise(u))
        return -2.0;
    qmtklSub(q0, m, c);
    const double d = qmtklDot3(n, u), e = qmtklDot3(n, c), f = qmtklDot3(u, c), g = qmtklDot3(c, c);
    double roots[2];
    const int count = Roots(d * d, -2 * (f * d - e), f * f - g, roots);
    double best = -2.0;
    for (int i = 0; i < count; ++i) {
        const double r = roots[i];
        if (!(r > 0))
            continue;
        // s is how far along the edge from q0 the centre projects, so x is the touch point on the
        // line.
        const double s = r * d - f;
        const double x[3] = {q0[0] + s * u[0], q0[1] + s * u[1], q0[2] + s * u[2]};
        const double slack = length - std::sqrt(qmtklDistanceSquared(q0, x)) - std::sqrt(qmtklDistanceSquared(q1, x));
        // The distances from x to both ends add up to the length only if x lies on the segment;
        // half a unit beyond an end the slack is already -1.
        if (slack > -1e-5 && slack < 1e-5)
            best = std::max(best, r);
    }
    return best;
}

bool qmtklSphereCalculation::Calculate(double& radius)
{
    if (!m_pA || !m_pB)
        return false;
    double m[3];
    m_pA->GetCentroid(m);
    const double* n = m_pA->Normal();
    const double* q = m_pB->Normal();
    qmtklLibVertex* const* v = m_pB->GetVertices();
    qmtkl3DEdge* const* e = m_pB->GetEdges();
    const double* p[3] = {v[0]->Position(), v[1]->Position(), v[2]->Position()};
    // Candidates: vertices P0, P1, P2; edges P0P1, P1P2, P2P0 (a facet without edge records
    // keeps its edge candidates here only).
    double rv[3], re[3];
    for (int i = 0; i < 3; ++i) {
        rv[i] = v[i]->GetValue();
        re[i] = e[i] ? e[i]->value : -1.0;
    }
    auto vertex = [&](int i) {
        if (rv[i] == -1.0)
            rv[i] = VertexRadius(m, n, p[i]);
        return rv[i];
    };
    auto edge = [&](int i) {
        if (re[i] == -1.0)
            re[i] = EdgeRadius(m, n, p[i], p[(i + 1) % 3]);
        return re[i];
    };

    double mp0[3], qn[3];
    qmtklSub(m, p[0], mp0);
    qmtklSub(q, n, qn);
    // With unit normals this is 1 - n·q. The touch point m + k n - k q must lie in B's plane,
    // which gives k = (m - P0)·q / (1 - n·q). For facets facing each other 4 apart it is 4 / 2 =
    // 2.
    const double denominator = qmtklDot3(qn, q);
    double k;
    if (denominator == 0.0) {
        // A and B parallel with equal normals: half the way to B's plane.
        k = std::fabs(qmtklDot3(mp0, q)) / 2;
    } else {
        k = qmtklDot3(mp0, q) / denominator;
    }

    bool ok = false;
    double result = -1.0;
    if (k == -1.0) {
        ok = false;
    } else if (k < 0) {
        const double vmin = std::min({OrBig(vertex(0)), OrBig(vertex(1)), OrBig(vertex(2))});
        const double emin = std::min({OrBig(edge(0)), OrBig(edge(1)), OrBig(edge(2))});
        result = std::min(vmin, emin);
        if (result == 999999.0)
            result = -1.0;
        ok = result > 0;
    } else {
        double g[3];
        for (int i = 0; i < 3; ++i)
            g[i] = m[i] + k * n[i] - k * q[i];
        double e0[3], e1[3], dd[3];
        qmtklSub(p[1], p[0], e0);
        qmtklSub(p[2], p[0], e1);
        qmtklSub(p[0], g, dd);
        const double a = qmtklDot3(e0, e0), b = qmtklDot3(e0, e1), c = qmtklDot3(e1, e1);
        const double d = qmtklDot3(e0, dd), ee = qmtklDot3(e1, dd);
        // s and t are the touch point's coordinates along P0P1 and P0P2, scaled by det to avoid a
        // division. For corners (0,0), (1,0), (0,1) and point (2,0.25), s = 2, t = 0.25 and det =
        // 1 give region 1, the side P1P2.
        const double s = b * ee - c * d, t = b * d - a * ee, det = a * c - b * b;
        int region;
        if (s + t <= det)
            region = s < 0 ? (t < 0 ? 4 : 3) : (t < 0 ? 5 : 0);
        else
            region = s < 0 ? 2 : (t < 0 ? 6 : 1);
        switch (region) {
        case 0:
            result = k;
            ok = true;
            break;
        case 1:
            result = edge(1);
            break;
        case 3:
            result = edge(2);
            break;
        case 5:
            result = edge(0);
            break;
        case 2:
            // Beyond a corner either adjoining edge or the corner itself may be touched; the
            // maximum discards a -2 as long as one of them succeeds.
            result = std::max({edge(2), edge(1), vertex(2)});
            break;
        case 4:
            result = std::max({edge(2), edge(0), vertex(0)});
            break;
        default: // 6
            result = std::max({edge(0), edge(1), vertex(1)});
            break;
        }
        if (region != 0)
            ok = result > 0;
    }

    // Runs on failure too. Candidates that no branch asked for go back as -1 and stay open for the
    // next facet sharing them.
    for (int i = 0; i < 3; ++i) {
        v[i]->SetValue(rv[i]);
        if (e[i])
            e[i]->value = re[i];
    }
    if (ok) {
        radius = result;
        m_pB->SetRayDistance(result);
    } else {
        m_pB->SetRayDistance(-2.0);
    }
    return ok;
}
