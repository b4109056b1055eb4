/*
 * Supplies the base-class search for the largest empty sphere, and creates and destroys search
 * structures by kind number. The search relies on the virtual IsSphereEmpty alone, so it works
 * over whichever structure implements that test.
 */
#include "thickness/kernel/qmtklGrid.h"

#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklParameters.h"
#include "thickness/kernel/qmtklKdTreeGrid.h"
#include "thickness/kernel/qmtklMultiGrid.h"
#include "thickness/kernel/qmtklTwoLevelGrid.h"
#include "thickness/kernel/qmtklUniformGrid.h"

#include <algorithm>
#include <cmath>

// Bisects the centre between low, moved up to each centre that tests empty, and end, pulled back
// to each that does not.
double qmtklGrid::GetSphereRadius(const qmtklParameters* params, const qmtklLibFacet* facet, const double start[3],
                                  double end[3])
{
    const double h = (params ? params->tolerance : 0.0) / 2;
    double low[3] = {start[0], start[1], start[2]};
    double centre[3];
    for (int i = 0; i < 3; ++i)
        centre[i] = (start[i] + end[i]) / 2;
    // Only this first radius is reduced by h: a span of 8 with tolerance 0.2 tests 3.9, then 6 if
    // empty or 2 if not.
    double radius = std::sqrt(qmtklDistanceSquared(start, end)) / 2 - h;
    double previous;
    int evaluations = 0;
    // Without params h is 0 and the threshold negative, so the evaluation cap ends the loop.
    do {
        ++evaluations;
        if (IsSphereEmpty(facet, start, centre, radius))
            std::copy(centre, centre + 3, low);
        else
            std::copy(centre, centre + 3, end);
        for (int i = 0; i < 3; ++i)
            centre[i] = (low[i] + end[i]) / 2;
        previous = radius;
        radius = std::sqrt(qmtklDistanceSquared(centre, start));
    } while (std::fabs(radius - previous) > h - 1e-5 && evaluations < 21);
    return radius;
}

// Nulls the caller's own pointer, so a repeated call does nothing.
void qmtklDeleteGrid(qmtklGrid*& grid)
{
    if (grid) {
        delete grid;
        grid = nullptr;
    }
}

// The caller owns the result.
qmtklGrid* qmtklCreateGrid(qmtklLibBody* body, double size, int kind)
{
    switch (kind) {
    case 0:
        return new qmtklUniformGrid(body, size);
    case 1:
        return new qmtklTwoLevelGrid(body, size);
    case 2:
        return new qmtklKdTreeGrid(body, size);
    case 3:
        return new qmtklMultiGrid(body, size);
    default:
        return nullptr;
    }
}
