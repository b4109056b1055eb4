#pragma once
// Solids for the distance and clearance tests, made by OCCT in test code, and the exact
// distance from a point to one or more of them. OCCT stays inside OcctSolidPairs.cpp.

#include "thickness/kernel/tests/OcctMeshes.h"

#include <vector>

namespace halvory::test {

// An axis-parallel box between two corners.
Mesh MeshBoxBetween(const Point& low, const Point& high, double deflection);
// A 40 x 20 x 10 block with a slot of the given width cut 5 deep along y through the middle
// of its top (the slot's walls at x = 20 -/+ width / 2).
Mesh MeshSlottedBlock(double slotWidth, double deflection);
// A square plate (side 2 half, z from 0 to thickness) with a round hole of radius hole along
// z through its centre.
Mesh MeshPlateWithHole(double half, double thickness, double hole, double deflection);
// A pin of the given radius on the z axis from z0 to z1.
Mesh MeshPin(double radius, double z0, double z1, double deflection);

// Distance from p to the nearest of the exact solids (0 inside one).
double DistanceToSolids(const std::vector<const Mesh*>& solids, const double p[3]);

} // namespace halvory::test
