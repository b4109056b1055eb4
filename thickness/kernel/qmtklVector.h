#pragma once
// A direction or difference of the kernel's coordinate code; a value type on the stack.

#include <cmath>

class qmtklVector {
public:
    qmtklVector() : x(0.0), y(0.0), z(0.0) {}
    qmtklVector(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    explicit qmtklVector(const double p[3]) : x(p[0]), y(p[1]), z(p[2]) {}
    qmtklVector(const qmtklVector& o) = default;
    qmtklVector& operator=(const qmtklVector& o) = default;
    virtual ~qmtklVector() = default;

    qmtklVector operator-(const qmtklVector& b) const { return {x - b.x, y - b.y, z - b.z}; }
    qmtklVector operator+(const qmtklVector& b) const { return {x + b.x, y + b.y, z + b.z}; }
    qmtklVector operator*(double s) const { return {x * s, y * s, z * s}; }
    qmtklVector operator/(double s) const { return {x / s, y / s, z / s}; }

    double Dot(const qmtklVector& b) const { return x * b.x + y * b.y + z * b.z; }
    qmtklVector Cross(const qmtklVector& b) const
    {
        return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
    }
    double Length() const { return std::sqrt(x * x + y * y + z * z); }

    // Scales the vector itself to unit length and returns a copy. A zero vector stays as it
    // is rather than turning into not-a-number.
    qmtklVector Normalise()
    {
        const double length = Length();
        if (length > 0.0) {
            x /= length;
            y /= length;
            z /= length;
        }
        return *this;
    }

    // Exact comparison: no tolerance, and not-a-number never equals.
    int IsEqual(const qmtklVector& b) const { return x == b.x && y == b.y && z == b.z; }
    int IsZero() const
    {
        return x > -1e-5 && x < 1e-5 && y > -1e-5 && y < 1e-5 && z > -1e-5 && z < 1e-5;
    }
    int IsParallel(const qmtklVector& b) const { return Cross(b).IsZero(); }
    void CopyTo(qmtklVector& other) const
    {
        other.x = x;
        other.y = y;
        other.z = z;
    }
    void CopyTo(double out[3]) const
    {
        out[0] = x;
        out[1] = y;
        out[2] = z;
    }

    double x, y, z;
};
