/*
 * Holds three coordinates and keeps positions apart from displacements: the difference of two
 * points is a vector, and a point moved by a vector is a point.
 */
#pragma once
// A position of the kernel's coordinate code; a value type on the stack.

#include "thickness/kernel/qmtklVector.h"

class qmtklPoint {
public:
    qmtklPoint(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    qmtklPoint(const qmtklPoint& o) = default;
    explicit qmtklPoint(const qmtklVector& v) : x(v.x), y(v.y), z(v.z) {}
    explicit qmtklPoint(const double p[3]) : x(p[0]), y(p[1]), z(p[2]) {}
    qmtklPoint& operator=(const qmtklPoint& o) = default;
    virtual ~qmtklPoint() = default;

    qmtklVector operator-(const qmtklPoint& b) const { return {x - b.x, y - b.y, z - b.z}; }
    qmtklPoint operator+(const qmtklVector& v) const { return {x + v.x, y + v.y, z + v.z}; }
    // The sum of two positions is a vector, so a midpoint needs the explicit constructor:
    // qmtklPoint(a + b) / 2.
    qmtklVector operator+(const qmtklPoint& b) const { return {x + b.x, y + b.y, z + b.z}; }
    qmtklPoint operator*(double s) const { return {x * s, y * s, z * s}; }
    qmtklPoint operator/(double s) const { return {x / s, y / s, z / s}; }

    double Distance(const qmtklPoint& b) const { return (*this - b).Length(); }
    // Every coordinate strictly within 1e-5.
    int IsEqual(const qmtklPoint& b) const
    {
        // Tested axis by axis, not by distance: points 0.9e-5 apart on each axis are equal, though
        // about 1.56e-5 apart.
        return std::fabs(x - b.x) < 1e-5 && std::fabs(y - b.y) < 1e-5 && std::fabs(z - b.z) < 1e-5;
    }
    void CopyTo(double out[3]) const
    {
        out[0] = x;
        out[1] = y;
        out[2] = z;
    }

    double x, y, z;
};
