// The tolerant variant of the face pair: loops are walked along their co-edges, one-edge loops
// never match, and only B-spline edges have their recognised curve kinds read.

#include "bodydiff/facediff/FaceDiff.h"
#include "bodydiff/facediff/FaceDiffShared.h"

namespace {

// At most as many steps as the host counts edges in the loop (at least one), so that a walk
// that never comes back to its first co-edge still ends.
int WalkLimit(const MILLoop& loop)
{
    const int n = loop.GetHostNumEdges().value;
    return n > 0 ? n : 1;
}

}  // namespace

FaceDiffTol::~FaceDiffTol() = default;

bool FaceDiffTol::FindCoEdgePair(const MILLoop& loop1, const MILLoop& loop2, MILCoEdge& c1, MILCoEdge& c2)
{
    if (kind == 1 && (loop1.IsDegenerate().value || loop2.IsDegenerate().value)) return false;
    if (!c1.IsNull() && !c2.IsNull()) return false;
    const MILCoEdge first1 = loop1.FirstCoEdge();
    const MILCoEdge first2 = loop2.FirstCoEdge();
    if (first1.IsNull() || first2.IsNull()) return false;
    const int limit1 = WalkLimit(loop1);
    const int limit2 = WalkLimit(loop2);
    MILCoEdge a = first1;
    for (int i = 0; i < limit1 && !a.IsNull(); ++i) {
        MILCoEdge b = first2;
        for (int j = 0; j < limit2 && !b.IsNull(); ++j) {
            if (FdCoEdgePairDecides(a, b, c1, c2)) return true;
            b = b.Next();
            if (b == first2) break;
        }
        a = a.Next();
        if (a == first1) break;
    }
    return false;
}

bool FaceDiffTol::MatchSingleEdgeLoops(const MILLoop&, const MILLoop&) { return false; }

bool FaceDiffTol::MatchMultiEdgeLoops(const MILLoop& loop1, const MILLoop& loop2)
{
    return FaceDiff::MatchMultiEdgeLoops(loop1, loop2);
}

bool FaceDiffTol::MatchDegenerateLoops(const MILLoop& loop1, const MILLoop& loop2)
{
    return FaceDiff::MatchDegenerateLoops(loop1, loop2);
}

bool FaceDiffTol::RecordEdgePairs()
{
    if (result != FaceDiffResult::Modified) return false;
    return RecordEdgePairsWith(true);
}
