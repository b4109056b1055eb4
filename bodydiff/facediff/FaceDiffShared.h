#pragma once

// Small helpers the face comparison's sources share: the options' tolerances, the strict
// tolerance tests and typed access to the layer's entity lists.

#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILLoop.h"
#include "MIL/Common/KMIL/MILVertex.h"
#include "MIL/MILEntityList.h"
#include "MIL/mil_vector.h"
#include "bodydiff/BodyDiffOptions.h"

inline double FdLinearTolerance() { return GetBodyDiffOptions().linearTolerance; }
inline double FdAngularTolerance() { return GetBodyDiffOptions().angularTolerance; }

// a lies strictly inside the open interval of half-width t around b.
inline bool FdWithin(double a, double b, double t) { return a < b + t && a > b - t; }
inline bool FdNearZeroOrPi(double angle, double t) { return FdWithin(angle, 0.0, t) || FdWithin(angle, mil_pi, t); }
// Two points near under the options' linear tolerance.
inline bool FdNear(const mil_position& p, const mil_position& q) { return near_point(p, q, FdLinearTolerance()); }

inline MILLoop FdLoopAt(const MILEntityList& list, int i) { return MILLoop(static_cast<ILoop2*>(list.GetAt(i))); }
inline MILCoEdge FdCoEdgeAt(const MILEntityList& list, int i) { return MILCoEdge(static_cast<ICoEdge*>(list.GetAt(i))); }
inline MILEdge FdEdgeAt(const MILEntityList& list, int i) { return MILEdge(static_cast<IEdge*>(list.GetAt(i))); }
inline MILVertex FdVertexAt(const MILEntityList& list, int i) { return MILVertex(static_cast<IVertex*>(list.GetAt(i))); }
inline MILFace FdFaceAt(const MILEntityList& list, int i) { return MILFace(static_cast<IFace2*>(list.GetAt(i))); }

// The curve kind of an edge for the edge tests: its curve's kind, replaced by the recognised
// kind (unless none) for the host kinds 3 to 5, or with bsplineOnly for kind 4 alone.
int FdEdgeCurveKind(const MILEdge& edge, bool bsplineOnly);

// One step of the start-point search over two loops' co-edges a (first loop) and b (second):
// 0 to go on with the next pair, 1 when the pair decides the search (true). c1 and c2 are set
// to a and b when the pair is already paired, or starts and ends at the same points.
int FdCoEdgePairDecides(const MILCoEdge& a, const MILCoEdge& b, MILCoEdge& c1, MILCoEdge& c2);

// Calls visit(u, v) over a face's parameter box [uv[0], uv[1]] x [uv[2], uv[3]] from its low
// corner in quarter steps while below the high ends: at most 4 x 4 samples, none for an empty
// box. Stops early when visit answers false; answers how many samples were visited.
template <class Visit>
int FdSampleParameterBox(const double uv[4], Visit&& visit)
{
    const double du = (uv[1] - uv[0]) / 4.0;
    const double dv = (uv[3] - uv[2]) / 4.0;
    if (!(du > 0.0) || !(dv > 0.0)) return 0;
    int visited = 0;
    double u = uv[0];
    for (int i = 0; i < 4 && u < uv[1]; ++i, u += du) {
        double v = uv[2];
        for (int j = 0; j < 4 && v < uv[3]; ++j, v += dv) {
            ++visited;
            if (!visit(u, v)) return visited;
        }
    }
    return visited;
}
