#pragma once
// The mesher for one facet: points go on the facet's three edges only, at whole fractions of
// each edge no shorter than the step, and the facet is triangulated on them without interior
// points.

#include "thickness/kernel/qmmshTriangulation2d.h"

class qmmshTriangleSubdivision : public qmmshTriangulation2d {
public:
    // The first argument is not used; step is the target edge length.
    void PrepareBoundary(double& spacing, double step) override;
};
