// Facet subdivision on the facets of OCCT tessellations: points on the facet's edges only, at
// whole fractions of each edge, and sub-triangles that tile the facet.
#include "thickness/kernel/qmmshTriangleSubdivision.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/tests/OcctMeshes.h"
#include "thickness/kernel/tests/PlanarMeshChecks.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace triangle_subdivision_test {

using namespace halvory::test;

namespace {

struct Facet {
    Point a, b, c;
};

std::vector<Facet> FacetsOf(const Mesh& mesh)
{
    std::vector<Facet> out;
    for (const MeshFace& f : mesh.faces)
        for (const auto& t : f.triangles)
            out.push_back({f.nodes[size_t(t[0])], f.nodes[size_t(t[1])], f.nodes[size_t(t[2])]});
    return out;
}

double Length(const Point& p, const Point& q)
{
    return std::sqrt(qmtklDistanceSquared(p.data(), q.data()));
}

double Area3(const Point& a, const Point& b, const Point& c)
{
    double u[3], v[3], n[3];
    qmtklSub(b.data(), a.data(), u);
    qmtklSub(c.data(), a.data(), v);
    qmtklCross(u, v, n);
    return qmtklLength(n) / 2;
}

double DistanceToSegment(const Point& p, const Point& a, const Point& b)
{
    double ab[3], ap[3];
    qmtklSub(b.data(), a.data(), ab);
    qmtklSub(p.data(), a.data(), ap);
    const double t = std::clamp(qmtklDot3(ab, ap) / qmtklDot3(ab, ab), 0.0, 1.0);
    const Point foot = {a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2]};
    return Length(p, foot);
}

// The facet refinement's use of the mesher: the facet in its own plane, subdivided at the
// step, the sub-triangles mapped back to space.
struct Subdivided {
    int code = -1;
    std::vector<std::array<Point, 3>> triangles;
    std::array<int, 3> pointsOnEdge = {0, 0, 0}; // loop points strictly inside each edge
};

Subdivided Subdivide(const Facet& f, double step, qmmshTriangleSubdivision* reuse = nullptr)
{
    double u[3], v[3], n[3];
    qmtklSub(f.b.data(), f.a.data(), u);
    qmtklSub(f.c.data(), f.a.data(), v);
    qmtklCross(u, v, n);
    qmtklNormalise(n);
    qmtklPlaneAxes frame;
    frame.Set(n, f.a.data());
    double xy[6];
    frame.Project(f.a.data(), xy[0], xy[1]);
    frame.Project(f.b.data(), xy[2], xy[3]);
    frame.Project(f.c.data(), xy[4], xy[5]);
    qmmshTriangleSubdivision local;
    qmmshTriangleSubdivision& mesh = reuse ? *reuse : local;
    mesh.SetOuterLoop(xy, 3);
    Subdivided out;
    out.code = mesh.Triangulate(0.1, step);
    auto toWorld = [&frame](const qmmshPoint2d* p) {
        Point w;
        frame.ToWorld(p->x, p->y, w.data());
        return w;
    };
    for (qmmshTriangle2d* t : qmmshListItems(mesh.GetTriangles()))
        out.triangles.push_back({toWorld(t->vertices[0]), toWorld(t->vertices[1]), toWorld(t->vertices[2])});
    const Point corners[3] = {f.a, f.b, f.c};
    for (qmmshPoint2d* p : qmmshListItems(mesh.GetOuterLoop())) {
        const Point w = toWorld(p);
        for (int e = 0; e < 3; ++e)
            if (DistanceToSegment(w, corners[e], corners[(e + 1) % 3]) < 1e-9 && Length(w, corners[e]) > 1e-9 &&
                Length(w, corners[(e + 1) % 3]) > 1e-9)
                ++out.pointsOnEdge[size_t(e)];
    }
    return out;
}

int ExpectedPoints(double length, double step)
{
    const int n = int(length / step);
    return n >= 1 ? n - 1 : 0;
}

} // namespace

TEST(qmmshTriangleSubdivision, SplitsOcctFacetsAtWholeFractionsOfTheirEdges)
{
    struct Case {
        const char* name;
        Mesh mesh;
        double step;
        bool someStayWhole;
    } cases[] = {
        {"box", MeshBox(40, 25, 12, 0.1), 4.0, false},
        {"box, coarse step", MeshBox(40, 25, 12, 0.1), 15.0, true},
        {"cylinder", MeshCylinder(10, 30, 0.2), 2.5, false},
        {"torus", MeshTorus(20, 6, 0.5), 1.5, true},
    };
    for (const Case& c : cases) {
        int split = 0, kept = 0;
        for (const Facet& f : FacetsOf(c.mesh)) {
            const Subdivided s = Subdivide(f, c.step);
            ASSERT_EQ(s.code, 0) << c.name;
            const Point corners[3] = {f.a, f.b, f.c};
            int expected = 0;
            for (int e = 0; e < 3; ++e) {
                const int want = ExpectedPoints(Length(corners[e], corners[(e + 1) % 3]), c.step);
                EXPECT_EQ(s.pointsOnEdge[size_t(e)], want) << c.name << " edge " << e;
                expected += want;
            }
            if (expected == 0) {
                EXPECT_TRUE(s.triangles.empty()) << c.name << ": a facet with short edges must stay whole";
                ++kept;
                continue;
            }
            ++split;
            // The sub-triangles tile the facet, with every corner on the facet's edges.
            double area = 0;
            for (const auto& t : s.triangles) {
                area += Area3(t[0], t[1], t[2]);
                for (const Point& p : t) {
                    double best = 1e300;
                    for (int e = 0; e < 3; ++e)
                        best = std::min(best, DistanceToSegment(p, corners[e], corners[(e + 1) % 3]));
                    EXPECT_LT(best, 1e-9) << c.name << ": a sub-triangle corner inside the facet";
                }
            }
            const double facetArea = Area3(f.a, f.b, f.c);
            EXPECT_NEAR(area, facetArea, 1e-9 * facetArea) << c.name;
            EXPECT_EQ(s.triangles.size(), size_t(expected + 1)) << c.name;
        }
        EXPECT_GT(split, 0) << c.name;
        if (c.someStayWhole) {
            EXPECT_GT(kept, 0) << c.name;
        }
    }
}

TEST(qmmshTriangleSubdivision, AnEdgeOfThreeAndAHalfStepsGetsTwoPoints)
{
    // A prism on the triangle with sides 35, 19 and 19: its end faces are single facets.
    // At step 10 the long edge has 3.5 steps (n = 3: two points), the others 1.9 (none).
    BRepBuilderAPI_MakePolygon outline(gp_Pnt(0, 0, 0), gp_Pnt(35, 0, 0), gp_Pnt(17.5, std::sqrt(19.0 * 19 - 17.5 * 17.5), 0),
                                       Standard_True);
    const TopoDS_Shape prism =
        BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(outline.Wire()).Face(), gp_Vec(0, 0, 5)).Shape();
    int ends = 0;
    for (const Facet& f : FacetsOf(MeshOfShape(prism, 0.1))) {
        if (std::fabs(f.a[2] - f.b[2]) > 1e-9 || std::fabs(f.a[2] - f.c[2]) > 1e-9)
            continue;
        const Subdivided s = Subdivide(f, 10.0);
        ASSERT_EQ(s.code, 0);
        std::array<int, 3> want{};
        const Point corners[3] = {f.a, f.b, f.c};
        for (int e = 0; e < 3; ++e)
            want[size_t(e)] = Length(corners[e], corners[(e + 1) % 3]) > 30 ? 2 : 0;
        EXPECT_EQ(s.pointsOnEdge, want);
        EXPECT_EQ(s.triangles.size(), 3u);
        ++ends;
    }
    EXPECT_EQ(ends, 2);
}

TEST(qmmshTriangleSubdivision, AFailedBuildKeepsTheFacetAndLeavesAReusableMesh)
{
    // The point on (a, b) goes to the front of the loop: when the segment from a to b is
    // restored that point is already in the mesh, right on it, and no flip gets past it.
    struct Through : qmmshTriangleSubdivision {
        void PrepareBoundary(double& spacing, double step) override
        {
            qmmshTriangleSubdivision::PrepareBoundary(spacing, step);
            if (!breakLoop)
                return;
            qmmshPoint2d* p = GetOuterLoop().GoTo(1);
            GetOuterLoop().RemoveCurrent();
            GetOuterLoop().Rewind();
            GetOuterLoop().InsertBefore(p);
        }
        bool breakLoop = true;
    };
    const Facet f = {{{0, 0, 0}}, {{10, 0, 0}}, {{0, 4, 0}}};
    Through mesh;
    const Subdivided failed = Subdivide(f, 4.0, &mesh);
    EXPECT_EQ(failed.code, qmmshTriangulation2d::kEdgeNotRestored);
    EXPECT_TRUE(failed.triangles.empty()); // the caller keeps its facet
    EXPECT_EQ(mesh.GetPoints().Count(), 0);
    EXPECT_EQ(mesh.GetOuterLoop().Count(), 0);
    // The same object then meshes the next facet as a fresh one would.
    mesh.breakLoop = false;
    const Facet g = {{{0, 0, 0}}, {{9, 0, 0}}, {{0, 9, 0}}};
    const Subdivided again = Subdivide(g, 4.0, &mesh);
    ASSERT_EQ(again.code, 0);
    const Subdivided fresh = Subdivide(g, 4.0);
    EXPECT_EQ(again.triangles, fresh.triangles);
    EXPECT_EQ(again.triangles.size(), 5u); // four edge points on a triangle: five pieces
}

} // namespace triangle_subdivision_test
