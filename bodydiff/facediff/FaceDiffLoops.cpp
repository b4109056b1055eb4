// How a face pair relates the boundaries of its two faces: start-point searches over loops,
// loop matches by class, overlapping edges, the pairing of the remaining edges and the curve
// tests behind them. Every pair of edges found to correspond gets a record on both edges, and
// the faces on both sides are marked resolved.

#include "MIL/Common/KMIL/MILCurve.h"
#include "bodydiff/facediff/FaceDiff.h"
#include "bodydiff/facediff/FaceDiffAttributes.h"
#include "bodydiff/facediff/FaceDiffShared.h"

namespace {

// Whether both edges' first records name the same two edges.
bool FirstRecordsAgree(const EDGEDIFF_ATTRIBUTE& a, const EDGEDIFF_ATTRIBUTE& b)
{
    const EdgeDiffRecord* ra = a.First();
    const EdgeDiffRecord* rb = b.First();
    // Compared by the edges they name and not by address, so two separate records of the same pair
    // agree too. The order counts: edge1 is matched with edge1. Both callers turn away empty lists
    // beforehand.
    return ra && rb && ra->edge1 == rb->edge1 && ra->edge2 == rb->edge2;
}

// A new record of the two co-edges' edges with the status, marks on the faces around them.
void RecordEdgePair(const MILCoEdge& c1, const MILCoEdge& c2, int status)
{
    auto* record = new EdgeDiffRecord(c1.Edge(), c2.Edge());
    record->Attach();
    // The edges' lists are the only owners' road to a record: one no edge holds is not kept.
    auto heldBy = [record](const MILEdge& edge) {
        const EDGEDIFF_ATTRIBUTE* attribute = GetEdgeDiffAttrib(edge);
        return attribute && attribute->items.Find(record);
    };
    // One edge holding the record is enough to keep it. The destructor looks up both edges afresh,
    // so a record held on one side only can still be deleted in the normal way.
    if (!heldBy(record->edge1) && !heldBy(record->edge2)) {
        delete record;
        return;
    }
    record->status = status;
    // Done only once the record is known to be held, so a pair that could not be stored leaves no
    // mark on the faces.
    MarkResolvedFaces(c1, c2);
}

// The point of the edge nearest to p is near p; false when it cannot be had.
bool EdgeComesNear(const MILEdge& edge, const mil_position& p)
{
    mil_position nearest;
    double param = 0.0;
    const MILResult<bool> found = edge.GetClosestPointOn(p, nearest, param);
    return found.status == MIL_STATUS_OK && found.value && FdNear(nearest, p);
}

// The host kind of the edge's curve, and whether the recognised kind of a host kind 3 to 5 is
// wanted.
int HostCurveKind(const MILEdge& edge) { return edge.Curve().CurveType(); }

bool RecognisedAs(const MILEdge& edge, int hostKind, int wanted)
{
    // Host kinds 0, 1 and 2 are read directly from the curve by the callers, so the recognised
    // kind is asked for only where the host gives 3, 4 or 5.
    return hostKind >= 3 && hostKind <= 5 && edge.CurveType() == wanted;
}

}  // namespace

// The curve kind used to compare edges, with the recognised kind put in place of some host kinds.
// A host kind 3 recognised as 0 gives 0 when bsplineOnly is false but stays 3 when it is true,
// while a host kind 4 recognised as 1 gives 1 in both cases. A recognised kind of 8 leaves the
// host kind standing.
int FdEdgeCurveKind(const MILEdge& edge, bool bsplineOnly)
{
    int kind = HostCurveKind(edge);
    const bool replace = bsplineOnly ? kind == 4 : (kind >= 3 && kind <= 5);
    if (replace) {
        const int recognised = edge.CurveType();
        if (recognised != 8) kind = recognised;
    }
    return kind;
}

// Returns 1 when the search over co-edges must stop at this pair and 0 when it should go on.
// Stopping is not the same as finding: c1 and c2 are set only for edges already paired with each
// other or for co-edges that meet at both ends.
int FdCoEdgePairDecides(const MILCoEdge& a, const MILCoEdge& b, MILCoEdge& c1, MILCoEdge& c2)
{
    const EDGEDIFF_ATTRIBUTE* ea = GetEdgeDiffAttrib(a.Edge());
    const EDGEDIFF_ATTRIBUTE* eb = GetEdgeDiffAttrib(b.Edge());
    if (ea && eb) {
        // An attribute can outlive its records, so an empty list is possible. Such a pair is
        // passed over without looking at its points.
        if (ea->items.GetCount() == 0 || eb->items.GetCount() == 0) return 0;
        if (FirstRecordsAgree(*ea, *eb)) {
            c1 = a;
            c2 = b;
            return 1;
        }
    }
    // Reached when an edge has no attribute yet or when the first records name different pairs.
    // From here on the points alone decide.
    if (!FdNear(b.GetStartPoint().value, a.GetStartPoint().value)) return 0;
    // If only the starts meet, 1 is still returned with c1 and c2 untouched. Callers must
    // therefore test them for null after a true search.
    if (FdNear(b.GetEndPoint().value, a.GetEndPoint().value)) {
        c1 = a;
        c2 = b;
    }
    return 1;
}

void MarkResolvedFaces(const MILCoEdge& c1, const MILCoEdge& c2)
{
    for (const MILCoEdge* c : {&c1, &c2}) {
        // Either co-edge may be null, and so may the face on either side. Faces reached more than
        // once are no problem, because marking skips a face that already has its mark.
        if (c->IsNull()) continue;
        const MILFace own = c->Loop().Face();
        if (!own.IsNull()) MarkEdgeResolved(own);
        const MILFace across = FaceAcross(*c);
        if (!across.IsNull()) MarkEdgeResolved(across);
    }
}

bool LinesMatch(const MILEdge& edge1, const MILEdge& edge2)
{
    mil_position root[2];
    mil_vector direction[2];
    const MILEdge* edges[2] = {&edge1, &edge2};
    for (int i = 0; i < 2; ++i) {
        const int k = HostCurveKind(*edges[i]);
        // Parameters come from the curve when the host itself calls it a line, and from the edge
        // when the line was only recognised. The circle and ellipse tests below make the same
        // distinction.
        if (k == 0)
            edges[i]->Curve().GetLineParams(root[i], direction[i]);
        else if (RecognisedAs(*edges[i], k, 0))
            edges[i]->GetLineParams(root[i], direction[i]);
        else
            return false;
    }
    const double t = FdAngularTolerance();
    double angle = 0.0;
    // Angles near zero and near pi both pass, so lines running in opposite directions still count
    // as parallel.
    if (!angle_between(direction[0], direction[1], angle) || !FdNearZeroOrPi(angle, t)) return false;
    // Tested first because the difference of two coinciding roots has no usable direction. With
    // both directions along x, roots (0,0,0) and (5,0,0) differ by (-5,0,0), an angle of pi, and
    // give the same line; roots (0,0,0) and (0,3,0) give a right angle and so two distinct
    // parallel lines.
    if (FdNear(root[0], root[1])) return true;
    // Parallel lines are the same line when the roots lie along the direction.
    return angle_between(direction[0], root[0] - root[1], angle) && FdNearZeroOrPi(angle, t);
}

// Compares the full circles and not the arcs on them: two arcs covering different parts of one
// circle match. Callers that care about extent must compare the end points themselves.
bool CirclesMatch(const MILEdge& edge1, const MILEdge& edge2)
{
    mil_position centre[2];
    mil_vector axis[2];
    double radius[2] = {0.0, 0.0};
    const MILEdge* edges[2] = {&edge1, &edge2};
    for (int i = 0; i < 2; ++i) {
        const int k = HostCurveKind(*edges[i]);
        if (k == 1)
            edges[i]->Curve().GetCircleParams(centre[i], axis[i], radius[i]);
        else if (RecognisedAs(*edges[i], k, 1))
            edges[i]->GetCircleParams(centre[i], axis[i], radius[i]);
        else
            return false;
    }
    if (!FdNear(centre[0], centre[1]) || !FdWithin(radius[0], radius[1], FdLinearTolerance())) return false;
    double angle = 0.0;
    // The sense of the axis is ignored, so a circle matches its copy with a reversed normal.
    return angle_between(axis[0], axis[1], angle) && FdNearZeroOrPi(angle, FdAngularTolerance());
}

bool EllipsesMatch(const MILEdge& edge1, const MILEdge& edge2)
{
    mil_position centre[2];
    double major[2] = {0.0, 0.0};
    double minor[2] = {0.0, 0.0};
    mil_vector majorAxis[2], minorAxis[2];
    const MILEdge* edges[2] = {&edge1, &edge2};
    for (int i = 0; i < 2; ++i) {
        const int k = HostCurveKind(*edges[i]);
        if (k == 2)
            edges[i]->Curve().GetEllipseParams(centre[i], major[i], majorAxis[i], minor[i], minorAxis[i]);
        else if (RecognisedAs(*edges[i], k, 2))
            edges[i]->GetEllipseParams(centre[i], major[i], majorAxis[i], minor[i], minorAxis[i]);
        else
            return false;
    }
    const double l = FdLinearTolerance();
    // Major is compared with major and minor with minor, so radii 5 and 3 do not match radii 3 and
    // 5. The axes are compared in the same fixed order, each up to reversal.
    if (!FdNear(centre[0], centre[1]) || !FdWithin(major[0], major[1], l) || !FdWithin(minor[0], minor[1], l))
        return false;
    const double t = FdAngularTolerance();
    double a = 0.0, b = 0.0;
    return angle_between(majorAxis[0], majorAxis[1], a) && FdNearZeroOrPi(a, t) &&
           angle_between(minorAxis[0], minorAxis[1], b) && FdNearZeroOrPi(b, t);
}

bool FaceDiff::FindCoEdgePair(const MILLoop& loop1, const MILLoop& loop2, MILCoEdge& c1, MILCoEdge& c2)
{
    // On cylinders and cones a degenerate loop is not searched by points; MatchDegenerateLoops
    // compares such loops by their apex.
    if (kind == 1 && (loop1.IsDegenerate().value || loop2.IsDegenerate().value)) return false;
    if (!c1.IsNull() && !c2.IsNull()) return false;
    MILEntityList first, second;
    loop1.GetCoEdges(first);
    loop2.GetCoEdges(second);
    for (int i = 0; i < first.GetCount(); ++i) {
        const MILCoEdge a = FdCoEdgeAt(first, i);
        // The first deciding pair ends the whole search, in the order of the first loop and then
        // the second. A pair meeting only at its starts also ends it, giving true with c1 and c2
        // as they were on entry.
        for (int j = 0; j < second.GetCount(); ++j)
            if (FdCoEdgePairDecides(a, FdCoEdgeAt(second, j), c1, c2)) return true;
    }
    return false;
}

// Reads only the first co-edge of each loop, so the caller must pass loops of one edge. Edges
// already paired with each other match at once without a second record; otherwise the curves
// decide and a match is recorded with status 0.
bool FaceDiff::MatchSingleEdgeLoops(const MILLoop& loop1, const MILLoop& loop2)
{
    const MILCoEdge c1 = loop1.FirstCoEdge();
    const MILCoEdge c2 = loop2.FirstCoEdge();
    const MILEdge e1 = c1.Edge();
    const MILEdge e2 = c2.Edge();
    const EDGEDIFF_ATTRIBUTE* a1 = GetEdgeDiffAttrib(e1);
    const EDGEDIFF_ATTRIBUTE* a2 = GetEdgeDiffAttrib(e2);
    if (a1 && a2) {
        if (a1->items.GetCount() == 0 || a2->items.GetCount() == 0) return false;
        if (FirstRecordsAgree(*a1, *a2)) return true;
    }
    const int k1 = FdEdgeCurveKind(e1, false);
    const int k2 = FdEdgeCurveKind(e2, false);
    bool match = false;
    if (k1 == 1)
        match = k2 == 1 && CirclesMatch(e1, e2);
    else if (k1 == 2)
        match = k2 == 2 && EllipsesMatch(e1, e2);
    else
        match = k2 == k1 && EdgeComesNear(e1, c2.GetMidPoint().value) && EdgeComesNear(e2, c1.GetMidPoint().value) &&
                FdWithin(c1.EdgeLength(), c2.EdgeLength(), FdLinearTolerance());
    if (!match) return false;
    RecordEdgePair(c1, c2, 0);
    return true;
}

bool FaceDiff::MatchMultiEdgeLoops(const MILLoop& loop1, const MILLoop& loop2)
{
    // Equal counts let one counter drive both loops in the walk below, so that each is gone round
    // exactly once.
    if (loop1.GetNumEdges().value != loop2.GetNumEdges().value) return false;
    MILCoEdge c1, c2;
    // The null tests are needed because the search also answers true when only the start points
    // meet.
    if (!FindCoEdgePair(loop1, loop2, c1, c2) || c1.IsNull() || c2.IsNull()) return false;
    const int n = c1.Loop().GetNumEdges().value;
    for (int i = 0; i < n; ++i) {
        // The loops are walked in step from the common co-edge, so every pair must run in the same
        // direction and meet at both ends.
        if (!FdNear(c1.GetStartPoint().value, c2.GetStartPoint().value) ||
            !FdNear(c1.GetEndPoint().value, c2.GetEndPoint().value))
            return false;
        const mil_position m1 = c1.GetMidPoint().value;
        const mil_position m2 = c2.GetMidPoint().value;
        const MILEdge e1 = c1.Edge();
        const MILEdge e2 = c2.Edge();
        // Equal ends do not make equal edges. Half circles from (-1,0) to (1,0) through (0,1) and
        // through (0,-1) share both ends, yet neither midpoint lies on the other edge, so the
        // loops differ. Midpoints that merely sit at different places along one curve still pass.
        if (!FdNear(m1, m2) && !(e1.IsPointOn(m2).value && e2.IsPointOn(m1).value)) return false;
        // Nothing is recorded when both edges already carry a list, so matching the same loops
        // again adds no second record.
        if (!GetEdgeDiffAttrib(e1) || !GetEdgeDiffAttrib(e2)) RecordEdgePair(c1, c2, 0);
        c1 = c1.Next();
        c2 = c2.Next();
    }
    return true;
}

// Such loops are compared by cone apex alone, and no edge record is made.
bool FaceDiff::MatchDegenerateLoops(const MILLoop& loop1, const MILLoop& loop2)
{
    mil_position apex1, apex2;
    loop1.GetConeApex(apex1);
    loop2.GetConeApex(apex2);
    return FdNear(apex1, apex2);
}

bool FaceDiff::FindOverlappingEdgesInLoops(const MILLoop& loop1, const MILLoop& loop2, MILCoEdge& c1, MILCoEdge& c2,
                                           mil_position& point)
{
    if (!c1.IsNull() && !c2.IsNull()) return false;
    MILEntityList first, second;
    loop1.GetCoEdges(first);
    loop2.GetCoEdges(second);
    for (int i = 0; i < first.GetCount(); ++i) {
        const MILCoEdge a = FdCoEdgeAt(first, i);
        const mil_position ma = a.GetMidPoint().value;
        const MILEdge ea = a.Edge();
        for (int j = 0; j < second.GetCount(); ++j) {
            const MILCoEdge b = FdCoEdgeAt(second, j);
            const mil_position mb = b.GetMidPoint().value;
            // Both directions are tried because a short edge can lie on a long one without
            // reaching its middle. With a from 0 to 10 and b from 7 to 9 on one line, the midpoint
            // 8 of b lies on a, but the midpoint 5 of a is not on b. The point handed back is the
            // midpoint that was found on the other edge.
            if (EdgeComesNear(ea, mb))
                point = mb;
            else if (EdgeComesNear(b.Edge(), ma))
                point = ma;
            else
                continue;
            c1 = a;
            c2 = b;
            return true;
        }
    }
    return false;
}

bool FaceDiff::FindOverlappingEdges(MILCoEdge& c1, MILCoEdge& c2, mil_position& point)
{
    MILEntityList outer1, inner1, outer2, inner2;
    face1.GetOuterAndInnerLoops(&outer1, &inner1);
    face2.GetOuterAndInnerLoops(&outer2, &inner2);
    // With this option set, loops of the same class are compared only when both have exactly one
    // edge.
    const bool strict = GetBodyDiffOptions().sameLoopsOnly;
    auto tryAll = [&](const MILEntityList& first, const MILEntityList& second, bool oneEdgeOnly) {
        for (int i = 0; i < first.GetCount(); ++i) {
            const MILLoop a = FdLoopAt(first, i);
            if (oneEdgeOnly && a.GetNumEdges().value != 1) continue;
            for (int j = 0; j < second.GetCount(); ++j) {
                const MILLoop b = FdLoopAt(second, j);
                if (oneEdgeOnly && b.GetNumEdges().value != 1) continue;
                if (FindOverlappingEdgesInLoops(a, b, c1, c2, point)) return true;
            }
        }
        return false;
    };
    // Outer loops are tried against outer and inner against inner first. The search stops at the
    // first hit, so c1, c2 and point always belong together.
    if (tryAll(outer1, outer2, strict) || tryAll(inner1, inner2, strict)) return true;
    if (relation == FaceRelation::Nested) {
        // When one face lies inside the other, the boundary of the inner face can run along a hole
        // of the outer one. With side 1 the second face is the inner one, so its outer loops are
        // tried against the holes of the first; side 2 is the reverse. The one-edge limit does not
        // apply here.
        if (nestedSide == 1) return tryAll(inner1, outer2, false);
        if (nestedSide == 2) return tryAll(outer1, inner2, false);
    }
    return false;
}

bool FaceDiff::RecordEdgePairs()
{
    if (result != FaceDiffResult::Modified) return false;
    return RecordEdgePairsWith(false);
}

bool FaceDiff::RecordEdgePairsWith(bool tolerantKinds)
{
    MILEntityList outer1, inner1, outer2, inner2;
    face1.GetOuterAndInnerCoEdges(&outer1, &inner1);
    face2.GetOuterAndInnerCoEdges(&outer2, &inner2);
    // Outer and inner co-edges are kept apart, so an edge of an outer loop is not paired with an
    // edge of a hole here.
    RecordEdgePairsBetween(outer1, outer2, tolerantKinds);
    RecordEdgePairsBetween(inner1, inner2, tolerantKinds);
    return true;
}

// Pairs edges of two co-edge lists that have no attribute yet. Ends decide the status for kinds 0
// to 2, midpoints and lengths for the others.
void FaceDiff::RecordEdgePairsBetween(const MILEntityList& first, const MILEntityList& second, bool tolerantKinds)
{
    for (int i = 0; i < first.GetCount(); ++i) {
        const MILCoEdge a = FdCoEdgeAt(first, i);
        const MILEdge ea = a.Edge();
        // a is looked at once: it may take a record from several edges of the second face.
        if (ea.IsNull() || GetEdgeDiffAttrib(ea)) continue;
        const mil_position sa = ea.GetStartPoint().value;
        const mil_position enda = ea.GetEndPoint().value;
        const int ka = FdEdgeCurveKind(ea, tolerantKinds);
        for (int j = 0; j < second.GetCount(); ++j) {
            const MILCoEdge b = FdCoEdgeAt(second, j);
            const MILEdge eb = b.Edge();
            // Tested afresh for each a, because a record made earlier in this run gives b an
            // attribute. An edge a from 0 to 10 against edges 0 to 4 and 4 to 10 on the same line
            // collects two records of status 1, while each of the two pieces is used only once.
            if (eb.IsNull() || GetEdgeDiffAttrib(eb)) continue;
            const int kb = FdEdgeCurveKind(eb, tolerantKinds);
            if (ka != kb) continue;
            // Stays -1 when nothing ties the edges together, and then no record is made. Edges 0
            // to 4 and 6 to 9 on one line are an example: the same line, but no common end.
            int status = -1;
            if (ka == 0 || ka == 1 || ka == 2) {
                const bool same = ka == 0 ? LinesMatch(ea, eb) : ka == 1 ? CirclesMatch(ea, eb) : EllipsesMatch(ea, eb);
                if (!same) continue;
                const mil_position sb = eb.GetStartPoint().value;
                const mil_position endb = eb.GetEndPoint().value;
                // Status 0 needs either two closed edges with a common start or both ends meeting
                // in the same order. A single common end, in whatever order, gives 1.
                if ((FdNear(sa, enda) && FdNear(sb, endb) && FdNear(sa, sb)) || (FdNear(sa, sb) && FdNear(enda, endb)))
                    status = 0;
                else if (FdNear(sa, sb) || FdNear(enda, endb) || FdNear(sa, endb) || FdNear(enda, sb))
                    status = 1;
            } else if (EdgeComesNear(ea, b.GetMidPoint().value) || EdgeComesNear(eb, a.GetMidPoint().value)) {
                // One midpoint on the other edge is enough to tie these curves together, and the
                // length then separates the cases: lengths 10 and 10 give 0, lengths 10 and 4 give
                // 1.
                status = FdWithin(a.EdgeLength(), b.EdgeLength(), FdLinearTolerance()) ? 0 : 1;
            }
            if (status >= 0) RecordEdgePair(a, b, status);
        }
    }
}
