#pragma once
// Small helpers the kernel's tests share: every facet of a body in face order, a session
// holding one body built as the wall-thickness tool builds it, and the nearest ray hit found
// without any search structure.

#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklSession.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace halvory::test {

inline std::vector<qmtklLibFacet*> Facets(const qmtklLibBody& body)
{
    std::vector<qmtklLibFacet*> out;
    for (int f = 0; f < body.GetFaceCount(); ++f)
        for (int i = 0; i < body.GetFace(f)->GetFacetCount(); ++i)
            out.push_back(body.GetFace(f)->GetFacet(i));
    return out;
}

// The results a run left on the facets (value and opposite facet of each), to compare two
// runs facet by facet; measured counts the facets with a positive value.
struct RunResults {
    explicit RunResults(const std::vector<qmtklLibFacet*>& facets)
    {
        for (qmtklLibFacet* f : facets) {
            values.push_back(f->GetValue());
            opposite.push_back(f->GetOppositeFacet());
            measured += f->GetValue() > 0;
        }
    }
    // The facets whose value or opposite facet differ now from the recorded ones.
    std::vector<const qmtklLibFacet*> Changed(const std::vector<qmtklLibFacet*>& facets) const
    {
        std::vector<const qmtklLibFacet*> out;
        for (size_t i = 0; i < facets.size() && i < values.size(); ++i)
            if (facets[i]->GetValue() != values[i] || facets[i]->GetOppositeFacet() != opposite[i])
                out.push_back(facets[i]);
        return out;
    }
    std::vector<double> values;
    std::vector<const qmtklLibFacet*> opposite;
    int measured = 0;
};

// A session, deleted at the end. With a mesh it holds body 0 built face by face with the
// normals into the material, and default parameters.
struct Session {
    Session() { qmtklCreateSession(&handle); }
    explicit Session(const Mesh& mesh) : Session()
    {
        body = qmtklAddBody(&handle, 0, nullptr, nullptr, 1.0);
        BuildFaceByFace(*body, mesh, true);
        qmtklInitParameters(&params);
    }
    ~Session() { qmtklDeleteSession(&handle); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    qmtklSession* handle = nullptr;
    qmtklLibBody* body = nullptr;
    qmtklParameters params{};
};

// The nearest facet hit by the ray by a grid's hit rule, without cells: the facet's plane, then
// the point-in-triangle test the grid uses (byNormal for the two-level grid).
inline qmtklLibFacet* BruteNearest(const std::vector<qmtklLibFacet*>& facets, const double o[3], const double d[3],
                                   const qmtklLibFacet* skip, double& best, bool byNormal = false)
{
    best = 1e9;
    qmtklLibFacet* result = nullptr;
    for (qmtklLibFacet* f : facets) {
        if (f == skip)
            continue;
        double c[3], t;
        f->GetCentroid(c);
        if (!qmtklRayPlane(o, d, f->Normal(), -qmtklDot3(f->Normal(), c), t))
            continue;
        const double hit[3] = {o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]};
        qmtklLibVertex* const* v = f->GetVertices();
        const int inside = byNormal ? qmtklPointInTriangleByNormal(hit, v[0]->Position(), v[1]->Position(),
                                                                   v[2]->Position(), f->Normal())
                                    : qmtklPointInTriangle(hit, v[0]->Position(), v[1]->Position(), v[2]->Position());
        if (!inside)
            continue;
        const double d2 = qmtklDistanceSquared(hit, o);
        if (d2 < best) {
            best = d2;
            result = f;
        }
    }
    return result;
}

// Distance from m to the nearest facet not parallel to the reference facet (the facets a
// sphere-emptiness test counts).
inline double BruteClearance(const std::vector<qmtklLibFacet*>& facets, const double m[3], const qmtklLibFacet* reference)
{
    double best = 1e300;
    for (qmtklLibFacet* f : facets) {
        const double* n = f->Normal();
        const double* rn = reference->Normal();
        if (std::fabs(n[0] - rn[0]) < 1e-5 && std::fabs(n[1] - rn[1]) < 1e-5 && std::fabs(n[2] - rn[2]) < 1e-5)
            continue;
        qmtklLibVertex* const* v = f->GetVertices();
        best = std::min(best, qmtklPointTriangleDistance(m, v[0]->Position(), v[1]->Position(), v[2]->Position(),
                                                         nullptr));
    }
    return std::sqrt(best);
}

// The k-th of a seeded series of spheres centred above random facets, at depths 0.5 to 2 along
// their normals, with the clearance of each centre found by brute force.
struct SphereProbe {
    qmtklLibFacet* facet;
    double start[3];   // the facet's centroid
    double centre[3];
    double clearance;
};

inline std::vector<SphereProbe> SphereProbes(const std::vector<qmtklLibFacet*>& facets, int count)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<size_t> pick(0, facets.size() - 1);
    std::vector<SphereProbe> probes;
    for (int k = 0; k < count; ++k) {
        SphereProbe p{facets[pick(rng)], {}, {}, 0.0};
        p.facet->GetCentroid(p.start);
        const double depth = 0.5 + (k % 7) * 0.25;
        for (int i = 0; i < 3; ++i)
            p.centre[i] = p.start[i] + depth * p.facet->Normal()[i];
        p.clearance = BruteClearance(facets, p.centre, p.facet);
        probes.push_back(p);
    }
    return probes;
}

} // namespace halvory::test
