#pragma once
// How far the facets of one group of bodies lie from another group: every facet of the first
// group gets the distance from its centroid to the nearest facet of the second, measured
// against a k-d tree grid that holds every facet of the second group. Distances below the
// limit count as 0 (touching). Progress goes to the session's callback, which can cancel.
//
// Facets already visited are skipped and stored values serve as first guesses: neither is
// reset here, so a caller measuring afresh resets the bodies first.

class qmtklLibBody;
class qmtklSession;

// Both directions: A to B, then every facet of B that was the nearest partner of a facet of A
// lying closer than the limit is settled at 0 (not measured again), then B to A. Returns 1
// when cancelled, -1 for bad arguments (no session, a missing group or body, an empty second
// group, a limit below 0 or not a number) with nothing measured, otherwise the result of the
// last facet measured (0).
int qmtklBodyDistance(qmtklSession** handle, qmtklLibBody* const* groupA, int countA, qmtklLibBody* const* groupB,
                      int countB, double limit);
// Only the direction from A to B; the answers as for qmtklBodyDistance.
int qmtklBodyDistanceOneWay(qmtklSession** handle, qmtklLibBody* const* groupA, int countA,
                            qmtklLibBody* const* groupB, int countB, double limit);
