#pragma once
// Turns the facets a plane cuts into the section's loops: every facet gives a piece of line in
// the plane, the pieces are linked end to end into chains, the chains closed into loops where
// they can be, open loops joined by their nearest ends, loops overlapping larger ones removed
// and the rest cleaned of collinear points and spikes.

#include "framework/QMFpArray.h"

class qmtklLibFacet;
class qmtklLoop;
class qmtklLoopList;

// Appends the loops of the cut to loops; always 0. normal is a unit vector.
int qmtklBuildSectionLoops(const double planePoint[3], const double planeNormal[3],
                           const QMFpArray<qmtklLibFacet*>& facets, qmtklLoopList& loops);

// Area of the loop in its plane (the loop's first point and the normal give the frame).
double qmtklLoopArea(const qmtklLoop& loop, const double normal[3]);
// Every consecutive triple of points lies on one line (zero-length steps skipped); a loop
// without points is not collinear.
bool qmtklIsCollinearLoop(const qmtklLoop& loop);
// Two loops touch: some point of a lies within 2e-5 of a point of b, and, when an end of a
// meets an end of b (within 2e-5), more than two such points (ends that meet are a chain that
// goes on, not a touch).
bool qmtklLoopsTouch(const qmtklLoop& a, const qmtklLoop& b);
// Drops points where the loop doubles back on itself or repeats a point.
void qmtklRemoveSpikes(qmtklLoop& loop);
