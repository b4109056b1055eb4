/*
 * Replaces the outer loop of a facet by its first three points and evenly spaced points between
 * them, which the inherited build then triangulates; a loop of fewer than three points keeps its
 * points and just gets their spacing.
 */
#include "thickness/kernel/qmmshTriangleSubdivision.h"

#include <cmath>

void qmmshTriangleSubdivision::PrepareBoundary(double& /*spacing*/, double step)
{
    const std::vector<qmmshPoint2d*> given = qmmshListItems(outerFront);
    if (given.size() >= 3) {
        qmmshPoint2d* corners[3] = {given[0], given[1], given[2]};
        // The points beyond the three corners belong to no triangle of the facet: the mesh
        // owns them, so they go now rather than leak.
        for (qmmshPoint2d* p : qmmshListItems(points))
            if (p != corners[0] && p != corners[1] && p != corners[2])
                delete p;
        outerFront.Clear();
        points.Clear();
        for (int i = 0; i < holeCount; ++i)
            holeFronts[i].Clear();
        std::vector<qmmshPoint2d*> sequence;
        for (int e = 0; e < 3; ++e) {
            const qmmshPoint2d* p = corners[e];
            const qmmshPoint2d* q = corners[(e + 1) % 3];
            sequence.push_back(corners[e]);
            const double ratio = std::hypot(q->x - p->x, q->y - p->y) / step;
            // Catches a zero or NaN step as well as an infinite ratio, which must not be converted
            // to long.
            if (!(step > 0.0) || !std::isfinite(ratio))
                continue;
            // Truncation keeps the pieces from falling below step: an edge of 10 with step 3 gives
            // n = 3 and points at 1/3 and 2/3, while n of 0 or 1 adds none.
            const long n = long(ratio);
            for (long k = 1; k < n; ++k) {
                const double t = double(k) / double(n);
                auto* m = new qmmshPoint2d(p->x + t * (q->x - p->x), p->y + t * (q->y - p->y));
                m->isBoundary = 1;
                sequence.push_back(m);
            }
        }
        for (qmmshPoint2d* p : sequence) {
            // The point list was emptied above, so a point that coincides with an earlier one has
            // no other owner and is deleted here.
            if (outerFront.Find(p)) {
                delete p;
                continue;
            }
            outerFront.ToLast();
            outerFront.InsertAfter(p);
            AppendPoint(p);
        }
    }
    AssignBoundarySpacing();
}
