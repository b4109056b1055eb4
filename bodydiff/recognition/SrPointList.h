#pragma once

// The point and value lists of the grid analysis and the fits it reduces its questions to: do
// these normals coincide, do these points lie on a line, in a plane, on a circle, are these
// values constant or of one sign. They differ from the recognisers' fits in their defining
// points, margins and tolerances (the sampling tolerances of the modelling layer).
//
// A list has a capacity fixed when it is made. Appending to a full list is refused and marks
// the list short: a short list has lost a point, so every fit and test on it answers false
// until the list is cleared. Every fit leaves its output untouched when it fails.

#include <vector>

#include "MIL/mil_vector.h"

struct SrLine {
    mil_position root;
    mil_vector direction;
};

struct SrPlane {
    mil_position root;
    mil_vector normal;  // unit
};

struct SrCircle {
    mil_position centre;
    mil_vector normal;  // unit
    double radius = 0.0;
};

// Fixed margins of the fits.
inline constexpr double kSrDistanceMargin = 1e-6;
inline constexpr double kSrParallelMargin = 1e-10;
inline constexpr double kSrLargestRadius = 1000000.0;

class SrValueList {
public:
    explicit SrValueList(int capacity);

    int Capacity() const { return static_cast<int>(m_values.size()); }
    int Count() const { return m_count; }
    double At(int i) const { return m_values[static_cast<size_t>(i)]; }
    const double* Data() const { return m_values.data(); }
    // Count back to 0; a short list becomes whole again.
    void Clear();
    // False, and the list is short, when it is full.
    bool Append(double x);
    bool IsShort() const { return m_short; }

    // The sum over the count; 0 for an empty list.
    double Mean() const;
    // Every value within max(1e-6, |mean x factor|) of the mean; false for an empty list.
    bool AllNearMean(double factor, double* mean = nullptr) const;
    // No value below -x; false for an empty list.
    bool AllAtLeast(double x) const;
    // No value above x; false for an empty list.
    bool AllAtMost(double x) const;

private:
    std::vector<double> m_values;
    int m_count = 0;
    bool m_short = false;
};

class SrPointList {
public:
    explicit SrPointList(int capacity);

    int Capacity() const { return static_cast<int>(m_points.size()); }
    int Count() const { return m_count; }
    const mil_position& At(int i) const { return m_points[static_cast<size_t>(i)]; }
    void Clear();
    bool Append(const mil_position& p);
    bool Append(const mil_vector& v) { return Append(mil_position(v.x, v.y, v.z)); }
    bool IsShort() const { return m_short; }

    // Every point within tol of the first; mean is the average of all points.
    bool AllNear(double tol, mil_position* mean = nullptr) const;
    // The index of the point farthest from q, points within 1e-6 of q left out, a later point
    // taking over only when more than 1e-6 farther; -1 when none counts.
    int FarthestFrom(const mil_position& q) const;
    // The same rule with the distance from the line.
    int FarthestFromLine(const SrLine& line) const;
    // From the first point towards the point farthest from it; every point's direction from the
    // first may leave the line by a sine of at most the fine tolerance.
    bool FitLine(SrLine* out = nullptr) const;
    // Through the first point, the point farthest from it and the point farthest from their
    // line; every point's direction from the first within the fine tolerance of the plane.
    bool FitPlane(SrPlane* out = nullptr) const;
    // Through the same three defining points; every point within the coarse tolerance of the
    // radius and in the circle's plane within the fine tolerance. Radii above 1e6 fail.
    bool FitCircle(SrCircle* out = nullptr) const;
    // Coordinate c (0 x, 1 y, 2 z) of every point, in order, into values (cleared first).
    void CopyComponent(SrValueList& values, int c) const;

private:
    std::vector<mil_position> m_points;
    int m_count = 0;
    bool m_short = false;
};

// The point of the second line nearest the first (their intersection when they are coplanar);
// the origin for lines within 1e-10 of parallel.
mil_position IntersectLines(const SrLine& a, const SrLine& b);
// root + ((p - root) . d) d, d as given (unit or nearly unit).
mil_position ProjectToLine(const SrLine& line, const mil_position& p);
// The point lies closer than tol to the line.
bool NearLine(const SrLine& line, const mil_position& p, double tol);
