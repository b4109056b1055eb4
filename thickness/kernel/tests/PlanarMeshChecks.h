#pragma once
// Whole-mesh checks of the planar mesher shared by its tests: the invariants every operation
// must keep, a byte-for-byte picture of the mesh to compare before and after a refused
// operation, and the region's own measures (shoelace area, inside tests) to hold results to.

#include "thickness/kernel/qmmshTriangulation2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace halvory::test {

using Polygon = std::vector<std::pair<double, double>>;

inline std::vector<double> Flat(const Polygon& poly)
{
    std::vector<double> xy;
    for (const auto& [x, y] : poly) {
        xy.push_back(x);
        xy.push_back(y);
    }
    return xy;
}

inline double ShoelaceArea(const Polygon& poly)
{
    double twice = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const auto& a = poly[i];
        const auto& b = poly[(i + 1) % poly.size()];
        twice += a.first * b.second - b.first * a.second;
    }
    return twice / 2;
}

// Even-odd test, independent of the mesher's own.
inline bool InsidePolygon(const Polygon& poly, double x, double y)
{
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const auto& a = poly[i];
        const auto& b = poly[j];
        if ((a.second > y) != (b.second > y) &&
            x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first)
            inside = !inside;
    }
    return inside;
}

// Distance from (x, y) to the segment a-b.
inline double SegmentDistance(double x, double y, std::pair<double, double> a, std::pair<double, double> b)
{
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - a.first) * dx + (y - a.second) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - a.first - t * dx, y - a.second - t * dy);
}

inline double MeshArea(qmmshTriangulation2d& mesh)
{
    double area = 0;
    for (qmmshTriangle2d* t : qmmshListItems(mesh.GetTriangles()))
        area += t->SignedArea();
    return area;
}

// The invariants of a mesh between operations: every triangle counter-clockwise with three
// distinct listed points, listed once at each of its vertices (and nowhere else), and every
// neighbour link answered from the other side across the same two points.
inline void ExpectConsistent(qmmshTriangulation2d& mesh, const std::string& where)
{
    const std::vector<qmmshPoint2d*> points = qmmshListItems(mesh.GetPoints());
    const std::set<qmmshPoint2d*> listed(points.begin(), points.end());
    EXPECT_EQ(listed.size(), points.size()) << where << ": a point listed twice";
    const std::vector<qmmshTriangle2d*> triangles = qmmshListItems(mesh.GetTriangles());
    const std::set<qmmshTriangle2d*> live(triangles.begin(), triangles.end());
    std::map<qmmshPoint2d*, int> uses;
    for (qmmshTriangle2d* t : triangles) {
        EXPECT_GT(t->SignedArea(), 0.0) << where << ": a triangle not counter-clockwise";
        for (int i = 0; i < 3; ++i) {
            qmmshPoint2d* v = t->vertices[i];
            ASSERT_TRUE(listed.count(v)) << where << ": a vertex outside the point list";
            EXPECT_NE(v, t->vertices[(i + 1) % 3]) << where;
            ++uses[v];
            const std::vector<qmmshTriangle2d*> at = qmmshListItems(v->triangles);
            EXPECT_EQ(std::count(at.begin(), at.end(), t), 1) << where << ": triangle not listed at its vertex";
            qmmshTriangle2d* n = t->neighbours[i];
            if (!n)
                continue;
            ASSERT_TRUE(live.count(n)) << where << ": a link to a deleted triangle";
            const int back = n->NeighbourIndex(t);
            ASSERT_GE(back, 0) << where << ": a one-sided neighbour link";
            const qmmshPoint2d* a = t->vertices[(i + 1) % 3];
            const qmmshPoint2d* b = t->vertices[(i + 2) % 3];
            EXPECT_EQ(n->vertices[(back + 1) % 3], b) << where << ": neighbours across different edges";
            EXPECT_EQ(n->vertices[(back + 2) % 3], a) << where << ": neighbours across different edges";
        }
    }
    for (qmmshPoint2d* p : points)
        EXPECT_EQ(p->triangles.Count(), uses[p]) << where << ": a point lists a triangle it is not in";
    // An edge without a neighbour really has no second triangle.
    std::map<std::pair<qmmshPoint2d*, qmmshPoint2d*>, int> edges;
    for (qmmshTriangle2d* t : triangles)
        for (int i = 0; i < 3; ++i)
            ++edges[{std::min(t->vertices[(i + 1) % 3], t->vertices[(i + 2) % 3]),
                     std::max(t->vertices[(i + 1) % 3], t->vertices[(i + 2) % 3])}];
    for (qmmshTriangle2d* t : triangles)
        for (int i = 0; i < 3; ++i) {
            const int count = edges[{std::min(t->vertices[(i + 1) % 3], t->vertices[(i + 2) % 3]),
                                     std::max(t->vertices[(i + 1) % 3], t->vertices[(i + 2) % 3])}];
            EXPECT_LE(count, 2) << where << ": an edge with more than two triangles";
            EXPECT_EQ(t->neighbours[i] != nullptr, count == 2) << where << ": a missing neighbour link";
        }
}

// Everything an operation could change, in list order, with the objects' identities.
inline std::string Picture(qmmshTriangulation2d& mesh)
{
    std::string out;
    char line[256];
    for (qmmshTriangle2d* t : qmmshListItems(mesh.GetTriangles())) {
        std::snprintf(line, sizeof line, "T%p v %p %p %p n %p %p %p c%d\n", static_cast<void*>(t),
                      static_cast<void*>(t->vertices[0]), static_cast<void*>(t->vertices[1]),
                      static_cast<void*>(t->vertices[2]), static_cast<void*>(t->neighbours[0]),
                      static_cast<void*>(t->neighbours[1]), static_cast<void*>(t->neighbours[2]),
                      t->candidates.Count());
        out += line;
    }
    for (qmmshPoint2d* p : qmmshListItems(mesh.GetPoints())) {
        std::snprintf(line, sizeof line, "P%p %.17g %.17g s%.17g b%d e%d:", static_cast<void*>(p), p->x, p->y,
                      p->spacing, p->isBoundary, p->isEnclosurePoint);
        out += line;
        for (qmmshTriangle2d* t : qmmshListItems(p->triangles)) {
            std::snprintf(line, sizeof line, " %p", static_cast<void*>(t));
            out += line;
        }
        out += "\n";
    }
    for (qmmshPoint2d* p : qmmshListItems(mesh.GetOuterLoop())) {
        std::snprintf(line, sizeof line, "L%p\n", static_cast<void*>(p));
        out += line;
    }
    return out;
}

// Links every two triangles of a hand-made mesh that share an edge.
inline void LinkAll(qmmshTriangulation2d& mesh)
{
    const std::vector<qmmshTriangle2d*> all = qmmshListItems(mesh.GetTriangles());
    for (qmmshTriangle2d* a : all)
        for (qmmshTriangle2d* b : all)
            for (int i = 0; a != b && i < 3; ++i)
                if (b->VertexIndex(a->vertices[(i + 1) % 3]) >= 0 && b->VertexIndex(a->vertices[(i + 2) % 3]) >= 0)
                    a->neighbours[i] = b;
}

inline double LargestAngle(qmmshTriangulation2d& mesh)
{
    double worst = 0;
    for (qmmshTriangle2d* t : qmmshListItems(mesh.GetTriangles()))
        worst = std::max(worst, t->vertices[0]->MaxAngle(*t->vertices[1], *t->vertices[2]));
    return worst;
}

} // namespace halvory::test
