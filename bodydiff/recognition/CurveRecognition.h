#pragma once

// Recognition of straight and circular edges by sampling the edge through the modelling layer,
// whatever curve the host gives it.

class MILEdge;
class CSimGeomCurve;

// Samples taken along an edge.
inline constexpr int kCurveSampleCount = 20;

// The curve kind of the edge (1 linear, 2 circular, 0 none). *out is set to null and, only
// when build is exactly 1 and a kind was found, to a new recognised curve owned by the caller. An edge whose ends or samples the host cannot evaluate is none.
// The caller sets the recognition tolerance first.
int RecogniseCurve(const MILEdge& edge, int build, CSimGeomCurve** out);

