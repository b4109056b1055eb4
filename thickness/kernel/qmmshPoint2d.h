#pragma once
// A point of the planar mesher: a position in the section plane, the triangles that use it,
// its target edge length and whether it lies on the region's boundary or on the enclosing
// square the mesher starts from.

#include "thickness/kernel/qmtklEntity.h"
#include "thickness/kernel/qmtklList.h"

#include <cstddef>
#include <vector>

class qmmshTriangle2d;

// The elements of a cursor list in list order, for walks that change the list as they go.
template <class T>
std::vector<T*> qmmshListItems(qmtklList<T>& list)
{
    std::vector<T*> out;
    out.reserve(static_cast<std::size_t>(list.Count()));
    if (list.Count() == 0)
        return out;
    list.Rewind();
    for (;;) {
        out.push_back(list.Current());
        if (list.AtEnd())
            break;
        list.Next();
    }
    return out;
}

class qmmshPoint2d : public qmtklEntity {
public:
    qmmshPoint2d() : qmmshPoint2d(0.0, 0.0) {}
    qmmshPoint2d(double ax, double ay) : x(ax), y(ay) {}
    qmmshPoint2d(const qmmshPoint2d&) = delete;
    qmmshPoint2d& operator=(const qmmshPoint2d&) = delete;
    ~qmmshPoint2d() override = default;

    // Both coordinates within 1e-5. Another kind of entity is never the same.
    int IsSame(const qmtklEntity* other) const override;
    int IsSame(const qmmshPoint2d& p) const
    {
        return x - p.x < 1e-5 && p.x - x < 1e-5 && y - p.y < 1e-5 && p.y - y < 1e-5;
    }
    // (x, y, 0) strictly inside the box grown by 1e-5.
    int OverlapsBox(const double box[6]) const override;
    double GetValue() const override { return 0.0; }
    void GetBox(double box[6]) const override;

    // Half the cross product of (a - this) and (b - this): positive when this, a, b run
    // counter-clockwise.
    double SignedArea(const qmmshPoint2d& a, const qmmshPoint2d& b) const
    {
        return ((b.y - y) * (a.x - x) - (b.x - x) * (a.y - y)) / 2.0;
    }
    // The largest interior angle of the triangle (this, a, b), in degrees.
    double MaxAngle(const qmmshPoint2d& a, const qmmshPoint2d& b) const;
    // Closer than the square root of 1e-5.
    int IsNear(const qmmshPoint2d& p) const;

    // Inserts after the list's cursor, wherever an earlier walk left it.
    void AddTriangle(qmmshTriangle2d* t) { triangles.InsertAfter(t); }
    // Removes the triangle that has the same three vertices as t.
    void RemoveTriangle(const qmmshTriangle2d* t);
    void ClearTriangles() { triangles.Clear(); }

    double X() const { return x; }
    double Y() const { return y; }
    int IsEnclosurePoint() const { return isEnclosurePoint; }
    void SetEnclosurePoint(int on) { isEnclosurePoint = on; }
    int IsBoundary() const { return isBoundary; }
    void SetBoundary(int on) { isBoundary = on; }

    // Target edge length; negative marks a refinement candidate for deletion.
    double spacing = 0.0;
    qmtklList<qmmshTriangle2d> triangles;
    double x, y;
    int isEnclosurePoint = 0;
    int isBoundary = 0;
};
