#pragma once

// Ellipse and parabola through a planar point set: five well-separated points define the conic
// (a pencil of two line pairs in the points' plane turned horizontal), and every point must lie
// on it. Each fit works on its own copy of the points, so the caller's points stay as they are.
// A failed fit answers false and writes nothing; a fit never hands out a value that is not a
// finite number.

#include "MIL/mil_vector.h"

// More than five points, at least five of them apart by more than the linear tolerance. ratio
// is the length of the other semi-axis over the length of semiAxis; normal is the unit normal
// of the points' plane.
bool FitEllipseToPoints(const mil_position* points, int n, mil_position& centre, mil_vector& semiAxis,
                        mil_vector& normal, double& ratio);
// axisPoint is a second point on the parabola's axis, beside the vertex.
bool FitParabolaToPoints(const mil_position* points, int n, mil_position& axisPoint, mil_position& vertex,
                         mil_vector& normal);
