#pragma once
// The exact section of a test solid by a plane (BRepAlgoAPI_Section), its curves cut into
// fine segments, and rays cast within the plane against them: the reference for thickness
// values measured in a section. OCCT stays inside OcctSectionCurves.cpp.

#include "thickness/kernel/tests/OcctMeshes.h"

#include <array>
#include <vector>

namespace halvory::test {

struct SectionCurves {
    std::vector<std::array<Point, 2>> segments;
};

// The section's edges, each discretised within deflection of the exact curve.
SectionCurves ExactSectionCurves(const Mesh& mesh, const double point[3], const double normal[3],
                                 double deflection);

// Distance from origin along the unit direction (both in the section's plane) to the nearest
// crossing of a section segment beyond minimum; -1 when the ray meets none.
double RayToSection(const SectionCurves& curves, const double origin[3], const double direction[3],
                    const double normal[3], double minimum);

} // namespace halvory::test
