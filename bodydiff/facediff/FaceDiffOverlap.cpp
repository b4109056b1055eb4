// Whether two faces of a pair cover a common region although no loop ties them: sampled points,
// corners at common vertices and the area of their intersection. Also the tight face box that
// chooses which face to sample.

#include <algorithm>

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "MIL/Common/KMIL/MILVertex.h"
#include "bodydiff/facediff/FaceDiff.h"
#include "bodydiff/facediff/FaceDiffShared.h"

namespace {

// Samples per co-edge: one per 0.1 of length, at least 16.
int SamplesAlong(double length)
{
    const double per = length / 0.1;
    return per > 16.0 ? static_cast<int>(per) : 16;
}

// The product of the box's side lengths, a side of no length counting as 1.
double SamplingVolume(const mil_box& box)
{
    double volume = 1.0;
    for (const mil_interval* side : {&box.x, &box.y, &box.z}) {
        const double l = side->length();
        volume *= within_linear_tolerance(l, 0.0) ? 1.0 : l;
    }
    return volume;
}

// The two directions along which a face's boundary leaves the vertex at point v, from the
// face's co-edge c there.
void CornerDirections(const MILCoEdge& c, const mil_position& v, mil_vector& f, mil_vector& g)
{
    if (same_point(c.GetEndPoint().value, v)) {
        f = -c.GetEndTangent().value;
        g = c.Next().GetStartTangent().value;
    } else {
        f = c.GetStartTangent().value;
        g = -c.Previous().GetEndTangent().value;
    }
}

// A co-edge of the face at one of the vertex's edges: the edge's first co-edge when it lies in
// the face, else its partner when that does; null when no edge at the vertex bounds the face.
MILCoEdge CoEdgeOfFaceAt(const MILVertex& vertex, const MILFace& face)
{
    MILEntityList edges;
    vertex.GetEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) {
        const MILCoEdge first = FdEdgeAt(edges, i).FirstCoEdge();
        if (first.IsNull()) continue;
        if (first.Face() == face) return first;
        const MILCoEdge partner = first.Partner();
        if (!partner.IsNull() && partner.Face() == face) return partner;
    }
    return MILCoEdge();
}

}  // namespace

bool ComputeFaceBox(const MILFace& face, mil_box& box)
{
    if (face.IsNull()) return false;
    const int k = face.SurfaceType();
    const int n = face.GetNumLoops().value;
    if (n == 0 || k == 2 || k == 3 || k == 5 || (k == 4 && n == 1)) return false;
    MILEntityList outer;
    face.GetOuterAndInnerLoops(&outer, nullptr);
    mil_position low, high;
    bool any = false;
    for (int i = 0; i < outer.GetCount(); ++i) {
        MILEntityList coedges;
        FdLoopAt(outer, i).GetCoEdges(coedges);
        for (int j = 0; j < coedges.GetCount(); ++j) {
            const MILCoEdge c = FdCoEdgeAt(coedges, j);
            const int m = SamplesAlong(c.EdgeLength());
            double t0 = 0.0, t1 = 0.0;
            if (c.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr).status != MIL_STATUS_OK) continue;
            for (int s = 0; s < m; ++s) {
                const MILResult<mil_position> at = c.GetPointAt(t0 + s * (t1 - t0) / m);
                if (at.status != MIL_STATUS_OK) continue;
                const mil_position& p = at.value;
                if (!any) {
                    low = high = p;
                    any = true;
                    continue;
                }
                // Only a value beyond the corner by more than 1e-8 moves it.
                double* lows[3] = {&low.x, &low.y, &low.z};
                double* highs[3] = {&high.x, &high.y, &high.z};
                const double values[3] = {p.x, p.y, p.z};
                for (int axis = 0; axis < 3; ++axis) {
                    if (values[axis] < *lows[axis] - mil_tiny_tolerance) *lows[axis] = values[axis];
                    if (values[axis] > *highs[axis] + mil_tiny_tolerance) *highs[axis] = values[axis];
                }
            }
        }
    }
    if (!any) return false;
    box = mil_box(low, high);
    return true;
}

void FaceDiff::SamplingBoxes(mil_box& first, mil_box& second) const
{
    if (!ComputeFaceBox(face1, first) || !ComputeFaceBox(face2, second)) {
        first = box1;
        second = box2;
    }
}

void FaceDiff::SampledFaces(MILFace& p, MILFace& q) const
{
    mil_box first, second;
    SamplingBoxes(first, second);
    const bool firstSmaller = SamplingVolume(first) < SamplingVolume(second);
    p = firstSmaller ? face1 : face2;
    q = firstSmaller ? face2 : face1;
}

bool FaceDiff::SampledOverlap()
{
    MILFace p, q;
    SampledFaces(p, q);
    double uv[4] = {0.0, 0.0, 0.0, 0.0};
    if (!p.UVBounds(uv)) return false;
    const MILSurface surface = p.Surface();
    bool onBoth = false;
    bool missed = false;
    FdSampleParameterBox(uv, [&](double u, double v) {
        const double at[2] = {u, v};
        mil_position x;
        mil_unit_vector normal;
        if (!surface.EvalPointNormal(at, x, normal)) return true;
        if (!p.IsOnFace(x, false).value) return true;
        if (!q.IsOnFace(x, false).value) {
            missed = true;
            return false;
        }
        onBoth = true;
        return true;
    });
    return onBoth && !missed;
}

bool FaceDiff::MayOverlap()
{
    if (SampledOverlap()) return true;
    MILCoEdge c1, c2;
    mil_position x;
    if (!FindOverlappingEdges(c1, c2, x)) return true;
    mil_position nearest;
    double t1 = 0.0, t2 = 0.0;
    c1.Edge().GetClosestPointOn(x, nearest, t1);
    c2.Edge().GetClosestPointOn(x, nearest, t2);
    double theta = 0.0;
    if (!angle_between(c1.GetTangentAt(t1).value, c2.GetTangentAt(t2).value, theta)) return true;
    // Faces that run along the edge in opposite directions are neighbours, not overlaps.
    return !FdWithin(theta, mil_pi, FdAngularTolerance());
}

bool FaceDiff::FindCommonVertices(MILEntityList& vertices1, MILEntityList& vertices2, MILEntityList& coedges1,
                                  MILEntityList& coedges2)
{
    MILEntityList all1, all2;
    face1.GetVertices(all1);
    face2.GetVertices(all2);
    for (int i = 0; i < all1.GetCount(); ++i) {
        const MILVertex a = FdVertexAt(all1, i);
        const mil_position pa = a.GetPoint().value;
        for (int j = 0; j < all2.GetCount(); ++j) {
            const MILVertex b = FdVertexAt(all2, j);
            if (!same_point(pa, b.GetPoint().value)) continue;
            vertices1.Add(a.GetHostPtr());
            vertices2.Add(b.GetHostPtr());
            const MILCoEdge ca = CoEdgeOfFaceAt(a, face1);
            const MILCoEdge cb = CoEdgeOfFaceAt(b, face2);
            if (!ca.IsNull()) coedges1.Add(ca.GetHostPtr());
            if (!cb.IsNull()) coedges2.Add(cb.GetHostPtr());
        }
    }
    const int n = vertices1.GetCount();
    return vertices2.GetCount() == n && coedges1.GetCount() == n && coedges2.GetCount() == n;
}

bool FaceDiff::CornersOverlap()
{
    MILEntityList vertices1, vertices2, coedges1, coedges2;
    if (!FindCommonVertices(vertices1, vertices2, coedges1, coedges2) || vertices1.GetCount() == 0) return true;
    for (int k = 0; k < vertices1.GetCount(); ++k) {
        const mil_position v = FdVertexAt(vertices1, k).GetPoint().value;
        mil_vector f, g, l, m;
        CornerDirections(FdCoEdgeAt(coedges1, k), v, f, g);
        CornerDirections(FdCoEdgeAt(coedges2, k), v, l, m);
        const double h = dot_clamped(f, g) - mil_tiny_tolerance;
        auto inside = [&](const mil_vector& x) { return dot_clamped(f, x) > h && dot_clamped(g, x) > h; };
        if (inside(l) && inside(m)) return true;
    }
    return false;
}

bool FaceDiff::AreaOverlapExceeds()
{
    const double r = GetBodyDiffOptions().minCommonAreaRatio;
    if (r < 0.0) return false;
    const MILResult<double> a1 = face1.GetArea();
    const MILResult<double> a2 = face2.GetArea();
    // A face without a measurable area shares no ratio of it.
    if (a1.status != MIL_STATUS_OK || a2.status != MIL_STATUS_OK) return false;
    const double smaller = std::min(a1.value, a2.value);
    if (!(smaller > 0.0)) return false;
    const MILBody sheet1 = face1.CreateSheetBody();
    const MILBody sheet2 = face2.CreateSheetBody();
    double common = 0.0;
    if (!sheet1.IsNull() && !sheet2.IsNull()) {
        MILEntityList bodies;
        if (sheet1.TryIntersect(sheet2, bodies))
            for (int i = 0; i < bodies.GetCount(); ++i)
                common += MILBody(static_cast<IBody2*>(bodies.GetAt(i))).GetFirstFace().GetArea().value;
    }
    return common / smaller > r;
}
