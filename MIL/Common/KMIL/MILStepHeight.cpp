// The height of a neighbouring face above (or below) a planar face, measured along the face's
// normal from their shared edge, and the step distance across a loop's side faces.

#include <algorithm>
#include <cmath>

#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/MILEntityList.h"
#include "platform/host/ICoEdge.h"

namespace {

// Strict at both ends: a difference of exactly the tolerance does not count as equal.
bool StepWithinTol(double x, double y) { return x > y - mil_linear_tolerance && x < y + mil_linear_tolerance; }

// The foot of point on the line through root along direction.
mil_position StepFoot(const mil_position& point, const mil_position& root, const mil_vector& direction)
{
    mil_vector d = direction;
    return project_to_line(point, root, d);
}

// D points along n (or against it, when against is set).
bool StepPointsAlong(const mil_vector& d, const mil_vector& n, bool against)
{
    // For unit vectors the difference has length 0 when they agree and 2 when they oppose, so n
    // has to come in with unit length.
    const mil_unit_vector u = normalise(d);
    return against ? len(u + n) <= mil_linear_tolerance : len(u - n) <= mil_linear_tolerance;
}

// The face's plane: its host surface's, or that of a face recognised as a plane.
bool StepPlaneOfFace(const MILFace& face, mil_position& root, mil_unit_vector& normal)
{
    const MILSurface surface = face.Surface();
    if (!surface.IsNull() && surface.GetPlaneParams(root, normal).status == MIL_STATUS_OK) return true;
    return face.GetPlane(root, normal).status == MIL_STATUS_OK;
}

// A face without a host surface is refused outright; otherwise either the surface's own kind or
// the face's kind may say plane.
bool IsPlanarStepFace(const MILFace& face)
{
    const MILSurface surface = face.Surface();
    if (surface.IsNull()) return false;
    return surface.SurfaceType() == 0 || face.SurfaceType() == 0;
}

// The face two co-edges on from the co-edge's partner, across.
MILFace FarFaceAcross(const MILCoEdge& coedge) { return coedge.Partner().Next().Next().PartnerFace(); }

}  // namespace

// Finds the edge shared with neighbour, then measures the neighbour's other edges along this
// face's normal from that edge. Straight and circular edges are tallied apart and merged at the
// end. Answers the smallest height if nearest is set, else the largest; 0.0 also stands for no
// shared edge, a rejected convexity or no usable edge, so callers cannot tell these apart.
double MILFace::HeightOfNeighbour(MILFace neighbour, int mode, bool nearest) const
{
    if (IsNull() || neighbour.IsNull()) return 0.0;
    const MILCoEdge shared = FindCoEdgeSharedWith(neighbour, nullptr);
    if (shared.IsNull()) return 0.0;
    double angle = 0.0;
    const int kind = shared.MidConvexity(&angle);
    // Shifts the angle by half a turn according to convexity before it is taken as a fraction of
    // pi: 1.5 pi with kind 1 and -0.5 pi with kind 0 both give a ratio of 0.5.
    if (kind == 1) angle -= mil_pi;
    if (kind == 0) angle += mil_pi;
    const double ratio = angle / mil_pi;
    bool convex = false;
    if (!ConvexityTowards(neighbour, convex)) return 0.0;
    // Mode 0 admits only convexity kind 1, mode 1 only kind 0; other modes filter nothing.
    if ((mode == 0 && kind != 1) || (mode == 1 && kind != 0)) return 0.0;
    if (neighbour.Surface().SurfaceType() == 0 && neighbour.GetNumEdges().value <= 2) return 0.0;

    const mil_vector n = GetPlaneNormal().value;
    const MILCoEdge partner = shared.Partner();
    // Zero height for all measurements. With p0 at the origin and n = (0,0,1), a point (4,1,3) has
    // its foot at (0,0,3), so its height is 3 and the sideways offset drops out.
    const mil_position p0 = partner.GetStartPoint().value;

    MILEntityList coedges;
    MILLoop loop = neighbour.GetFirstValidLoop();
    const int loops = neighbour.GetNumLoops().value;
    // NextLoop compares only with the loop it is called on, so the loop count is what bounds this
    // walk.
    for (int i = 0; i < loops && !loop.IsNull(); ++i) {
        loop.CoEdgeCount(coedges);
        loop = loop.NextLoop();
    }

    const bool rightAngle = StepWithinTol(ratio, 0.5) && neighbour.GetNumOuterLoops().value == 1;
    double s = 0.0;
    mil_vector v;
    int straight = 0, curved = 0, externalRun = 0, internalRun = 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const MILCoEdge e(static_cast<ICoEdge*>(coedges.GetAt(i)));
        if (e == partner) continue;
        mil_position start = e.GetStartPoint().value;
        mil_position foot = StepFoot(start, p0, n);
        // A start level with p0 has no height to offer, so the end point is tried; an edge with
        // both ends level is left out.
        if (same_point(start, p0) || same_point(foot, p0)) {
            start = e.GetEndPoint().value;
            foot = StepFoot(start, p0, n);
            if (same_point(start, p0) || same_point(foot, p0)) continue;
        }
        // For a neighbour at a right angle with one outer loop, an edge counts only if its chosen
        // point, dropped onto this face's plane, lands on this face.
        if (rightAngle) {
            mil_position root;
            mil_unit_vector normal;
            if (!StepPlaneOfFace(*this, root, normal)) continue;
            if (!IsOnFace(project_to_plane(start, root, normal), false).value) continue;
        }
        if (e.CircleOfEdge(nullptr, nullptr) != 0) {
            const mil_unit_vector towards = convex ? -normalise(n) : normalise(n);
            mil_position highest, lowest;
            e.ExtremePointsAlong(towards, highest, lowest);
            const mil_vector d = StepFoot(lowest, p0, n) - p0;
            if (len(d) <= mil_linear_tolerance) continue;
            // The counters rise only for accepted edges, so a candidate pointing the wrong way
            // never becomes the value later ones have to beat.
            const bool beats = curved == 0 || (nearest ? len(d) < len(v) : len(d) > len(v));
            if (!beats || !StepPointsAlong(d, n, convex)) continue;
            v = d;
            ++curved;
            // Each accepted circular edge clears the other run, so after the loop at most one of
            // the two is non-zero.
            if (e.Loop().IsExternal().value) {
                ++externalRun;
                internalRun = 0;
            } else {
                ++internalRun;
                externalRun = 0;
            }
        } else {
            const mil_vector d = foot - p0;
            const bool beats = straight == 0 || (nearest ? len(d) < s : (len(d) > s || s == 0.0));
            if (!beats || !StepPointsAlong(d, n, convex)) continue;
            s = len(d);
            ++straight;
        }
    }

    // Nothing accepted gives 0, one sort of edge gives its own height, and both sorts give the
    // smaller or larger by nearest: a straight 3 and a curved 5 answer 3 or 5.
    if (straight == 0 && externalRun == 0) return internalRun != 0 ? len(v) : s;
    if (curved == 0 || (externalRun == 0 && internalRun == 0)) return s;
    if (straight == 0) return len(v);
    return nearest ? std::min(s, len(v)) : std::max(s, len(v));
}

// Succeeds only if every co-edge of the loop leads across its side face to the same far face, and
// both that face and the loop's own are planar. distance is written only on success.
bool MILLoop::StepDistance(double& distance) const
{
    const MILCoEdge first = FirstCoEdge();
    if (first.IsNull()) return false;
    const MILFace far = FarFaceAcross(first);
    // The walk is bounded by the loop's edge count, so a broken co-edge ring cannot run on.
    const int edges = GetHostNumEdges().value;
    MILCoEdge c = first;
    for (int i = 0;; ++i) {
        if (c.IsNull() || i > edges) return false;
        // On a four-sided side face, two co-edges on from the shared edge is the opposite edge,
        // whose partner belongs to the far face.
        if (FarFaceAcross(c) != far) return false;
        c = c.Next();
        if (c == first) break;
    }
    const MILFace own = first.Face();
    if (own.IsNull() || far.IsNull() || !IsPlanarStepFace(own) || !IsPlanarStepFace(far)) return false;
    const mil_vector n = own.GetPlaneNormal().value;
    const mil_position pOwn = own.GetFirstValidLoop().FirstCoEdge().GetStartPoint().value;
    const mil_position pFar = far.GetFirstValidLoop().FirstCoEdge().GetStartPoint().value;
    // Only the part along n counts: with n = (0,0,1), start points at z = 2 and z = 5 give 3
    // wherever they lie in x and y.
    distance = std::fabs(dot(n, pFar - pOwn));
    return true;
}
