#pragma once

// Extrusion and revolution tests on the iso-parameter curves of a face's surface, sampled on a
// regular grid. Grids are given as nv rows of nu points: row j holds the points at v_j for
// u_0 .. u_(nu-1), and column i is point i of every row. Every test answers false for a face or
// grid that is not of its kind; outputs are meant only after success.

#include "MIL/mil_vector.h"

class MILFace;
class MILSurface;
class CSimGeomSurface;

// The grid size of the tests.
inline constexpr int kIsoGridU = 10;
inline constexpr int kIsoGridV = 10;

// Fills the rows over the surface's parameter box, both directions in equal steps from the low
// to the high end. False when rows is null, the box cannot be read or an evaluation fails.
bool SampleSurfaceGrid(const MILSurface& surface, int nu, int nv, mil_position* const* rows);

// The curves of one direction lie in planes with one normal, and the curves of the other
// direction are straight lines at one angle (radians, [0, pi]) to that normal.
bool TestExtrudedGrid(const MILFace& face, mil_vector& direction, double& angle);
// The normal of the last plane fitted; which is 1 when the rows are planar, 2 when the columns
// are.
bool FitIsoPlanes(const mil_position* const* rows, int nu, int nv, mil_vector& normal, int& which);
// The lines are the columns for which 1 and the rows for which 2; every line's angle to the
// normal lies within tol of the first line's, which is the answer.
bool FitIsoLineAngle(const mil_position* const* rows, int nu, int nv, int which, const mil_vector& normal,
                     double& angle, double tol);

// The curves of one direction are circles with one axis direction: the first circle's unit
// normal and centre. Rows collapsed to two points or fewer (a pole) are passed over.
bool TestRevolvedGrid(const MILFace& face, int nu, int nv, mil_vector& axis, mil_position& point);
bool FitRevolvedGrid(const mil_position* const* rows, int nu, int nv, double tol, mil_vector& axis,
                     mil_position& point);
// 7 (revolved) when the revolution test passes on the 10 x 10 grid, then, when build is exactly
// 1, a new revolved surface owned by the caller in *out; otherwise 0. *out is written only then.
int RecogniseRevolvedSurface(const MILFace& face, int build, CSimGeomSurface** out);
