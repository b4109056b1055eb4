#pragma once

// Point-set fits, line constructions, point-list filters, determinants and polynomial solvers of
// the recognisers. Points come as a pointer and a count; a failed fit answers false and hands out
// no value that is not a finite number.

#include "MIL/mil_par_box.h"
#include "MIL/mil_vector.h"

class MILSurface;

// Distance of p from the line through r along the unit direction d.
double PointLineDistance(const mil_position& p, const mil_position& r, const mil_vector& d);

// Plane through the points: every point's direction from the first lies within the fine
// tolerance of the plane. Points that span no plane (all coincident or collinear) fail.
bool FitPlaneToPoints(const mil_position* points, int n, mil_position& root, mil_vector& normal);
bool FitLineToPoints(const mil_position* points, int n, mil_position& root, mil_vector& direction);
bool FitCircleToPoints(const mil_position* points, int n, mil_position& centre, mil_vector& radial,
                       mil_vector& normal);
// The point of the line q + s d2 nearest the line p + t d1; false for parallel directions.
bool NearestPointOnSecondLine(const mil_position& p, const mil_position& q, const mil_vector& d1,
                              const mil_vector& d2, mil_position& out);
// Circle averaged over the triples (p[i], p[i + m], p[i + 2m]), m = n / 3. The outputs are left
// as they were when there is no triple or a triple is degenerate.
void RefineCircleFromTriples(const mil_position* points, int n, mil_position& centre, mil_vector& radial,
                             mil_vector& normal);

// The 105-point array (zeroed) holding p + lambda N over the 10 x 10 sample grid of the box, u
// running fastest; count is the number of points stored. False at the first failed evaluation.
// The caller frees the array with delete[].
bool SampleOffsetGrid(const MILSurface& surface, const mil_par_box& box, double lambda, mil_position*& points,
                      int& count);
inline constexpr int kOffsetGridCapacity = 105;

// Filtered copies in a new array (delete[]); false with count 0 for bad input.
bool RemoveDuplicatePoints(const mil_position* points, int n, double tol, mil_position*& out, int& count);
bool RemoveConsecutiveDuplicates(const mil_position* points, int n, double tol, mil_position*& out, int& count);

double Det2(double a, double b, double c, double d);
// Row by row.
double Det3(const double m[9]);
// n rows of n doubles; 1 for n = 0, 0 for a null matrix.
double DeterminantN(const double* const* rows, int n);

// Roots of c0 + c1 x + c2 x^2 (and + c3 x^3); roots holds at least 2 (cubic: 5) values.
int SolveQuadratic(double c0, double c1, double c2, double* roots);
int SolveQuadraticStrict(double c0, double c1, double c2, double* roots);
int SolveCubic(double c0, double c1, double c2, double c3, double* roots);
int SolveCubicStrict(double c0, double c1, double c2, double c3, double* roots);
double CubeRoot(double x);
