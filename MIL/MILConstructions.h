#pragma once

// Intersections of lines, planes and circles and the coincidence of two lines. Unless another
// tolerance is named, "within tol of v" means strictly inside (v - tol, v + tol) with
// tol = mil_linear_tolerance.

#include "MIL/mil_vector.h"

// 1 with the point, 0 when the line runs parallel to the plane or a direction is missing.
int IntersectLinePlane(const mil_position& p, const mil_vector& d, const mil_position& q, const mil_vector& n,
                       mil_position& out);

// 1 with a point and the unit direction of the common line, 0 when there is none.
int IntersectPlanes(const mil_position& p1, const mil_position& p2, const mil_vector& nA, const mil_vector& nB,
                    mil_position& point, mil_vector& direction);

// Number of intersection points, 0, 1 or 2; both outputs start at the origin.
int IntersectCirclePlane(const mil_position& c, const double* r, const mil_vector& nc, const mil_position& q,
                         const mil_vector& n, mil_position& out1, mil_position& out2);

bool LinesCoincide(const mil_position& p1, const mil_vector& d1, const mil_position& p2, const mil_vector& d2,
                   double tol);

bool IntersectLines(const mil_position& p1, const mil_position& p2, const mil_vector& d1, const mil_vector& d2,
                    mil_position& out);

// True without writing s and t when the directions point the same way.
bool LineIntersectionParams(const mil_vector& w, const mil_vector& d1, const mil_vector& d2, double& s, double& t);
