// The mesh refinement driver on OCCT tessellations and STL models: the refined mesh is closed
// and consistently oriented, lies on the input, keeps its volume and its sharp edges; and the
// refusals leave the caller's record alone.
#include "thickness/kernel/qmtklRefineMesh.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

namespace refine_mesh_test {

using namespace halvory::test;

namespace {

// Owns the storage behind a qmtklTriMesh: three doubles per vertex and three vertex indices per
// triangle, both flat.
struct Arrays {
    std::vector<double> xyz;
    std::vector<int> tri;
    // The record only borrows the vectors' memory: it holds while this object lives and neither
    // vector is resized.
    qmtklTriMesh View()
    {
        qmtklTriMesh m;
        m.vertices = xyz.data();
        m.n = int(xyz.size() / 3);
        m.triangles = tri.data();
        m.m = int(tri.size() / 3);
        return m;
    }
};

// Joins the faces without merging nodes, so a point on a seam between two faces appears once for
// each. The refinement has to merge these before the surface can count as closed.
Arrays ArraysOf(const Mesh& mesh)
{
    Arrays a;
    for (const MeshFace& f : mesh.faces) {
        // Taken before the face's nodes are appended: after a first face of 4 nodes, node 0 of the
        // second becomes vertex 4.
        const int base = int(a.xyz.size() / 3);
        for (const Point& p : f.nodes)
            a.xyz.insert(a.xyz.end(), p.begin(), p.end());
        for (const auto& t : f.triangles)
            for (int k : t)
                a.tri.push_back(base + k);
    }
    return a;
}

const double* Vertex(const qmtklTriMesh& m, int i)
{
    return m.vertices + 3 * size_t(i);
}

// Signed volume by the divergence theorem.
double Volume(const qmtklTriMesh& m)
{
    double v = 0;
    for (int i = 0; i < m.m; ++i) {
        const double* a = Vertex(m, m.triangles[3 * i]);
        const double* b = Vertex(m, m.triangles[3 * i + 1]);
        const double* c = Vertex(m, m.triangles[3 * i + 2]);
        double bc[3];
        qmtklCross(b, c, bc);
        // Each triangle adds the signed tetrahedron it spans with the origin. The parts outside
        // the solid cancel only when the surface is closed, and the sign turns with the
        // orientation of the triangles.
        v += qmtklDot3(a, bc) / 6;
    }
    return v;
}

// Every directed edge once and its reverse once: closed and consistently oriented.
void ExpectClosedAndOriented(const qmtklTriMesh& m, const char* name)
{
    // Triangle (0, 1, 2) enters 0-1, 1-2 and 2-0; its neighbour across the first edge must enter
    // 1-0. An edge left open lacks its reverse, and a neighbour turned the wrong way enters 0-1 a
    // second time.
    std::map<std::pair<int, int>, int> directed;
    for (int i = 0; i < m.m; ++i)
        for (int k = 0; k < 3; ++k)
            ++directed[{m.triangles[3 * i + k], m.triangles[3 * i + (k + 1) % 3]}];
    int bad = 0;
    // The order of the conditions matters: the lookup with [] would insert a missing reverse edge
    // into the map being walked, so count is asked first.
    for (const auto& [e, count] : directed)
        if (count != 1 || directed.count({e.second, e.first}) == 0 || directed[{e.second, e.first}] != 1)
            ++bad;
    EXPECT_EQ(bad, 0) << name;
}

// Brute force over the input's triangles. The minimum is kept as a squared distance, and the root
// is taken once at the end.
double DistanceToInput(const double p[3], const Arrays& in)
{
    double best = 1e300;
    for (size_t t = 0; t < in.tri.size(); t += 3)
        best = std::min(best, qmtklPointTriangleDistance(p, &in.xyz[3 * size_t(in.tri[t])],
                                                         &in.xyz[3 * size_t(in.tri[t + 1])],
                                                         &in.xyz[3 * size_t(in.tri[t + 2])], nullptr));
    return std::sqrt(best);
}

// The four upright edges rounded. (Rounding all twelve gives corner patches whose
// tessellation has triangles with two corners on one point, which the driver refuses.)
Mesh FilletedBlock(double deflection)
{
    BRepPrimAPI_MakeBox box(40, 30, 20);
    BRepFilletAPI_MakeFillet fillet(box.Shape());
    for (TopExp_Explorer ex(box.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
        TopoDS_Vertex first, last;
        TopExp::Vertices(edge, first, last);
        const gp_Pnt p = BRep_Tool::Pnt(first), q = BRep_Tool::Pnt(last);
        // An upright edge has the same x and y at both ends: (0, 0, 0) to (0, 0, 20) is rounded,
        // (0, 0, 0) to (40, 0, 0) is not.
        if (std::fabs(p.X() - q.X()) < 1e-9 && std::fabs(p.Y() - q.Y()) < 1e-9)
            fillet.Add(3, edge);
    }
    return MeshOfShape(fillet.Shape(), deflection);
}

} // namespace

// Runs flat, curved and mixed solids through the same checks, each with a target length short
// enough that the triangle count must grow.
TEST(qmtklRefineMesh, RefinedSolidsStayClosedOnTheInputWithTheirVolume)
{
    struct Case {
        const char* name;
        Mesh mesh;
        double length;
    } cases[] = {
        {"box", MeshBox(10, 20, 30, 0.1), 3.0},
        {"cylinder", MeshCylinder(8, 20, 0.2), 2.0},
        {"filleted block", FilletedBlock(0.5), 4.0},
        {"housing", MeshHousing(40, 30, 20, 3, 0.2), 4.0},
    };
    for (Case& c : cases) {
        Arrays in = ArraysOf(c.mesh);
        qmtklTriMesh input = in.View();
        qmtklTriMesh* out = nullptr;
        ASSERT_EQ(qmtklRefineMeshEitherMode(&input, c.length, &out), 1) << c.name;
        // Ownership starts only after the call has succeeded; the record is then freed at the end
        // of each round.
        std::unique_ptr<qmtklTriMesh, void (*)(qmtklTriMesh*)> owned(out, qmtklDeleteTriMesh);
        EXPECT_GT(out->m, input.m) << c.name;
        ExpectClosedAndOriented(*out, c.name);
        const double before = Volume(input), after = Volume(*out);
        // The tolerance is relative, and takes the absolute value because the volume is signed:
        // the box of 6000 may change by 6.
        EXPECT_NEAR(after, before, 1e-3 * std::fabs(before)) << c.name;
        // Only vertices are measured here. A triangle that cuts across an edge with its corners on
        // the surface would pass, which is why the box test below looks at whole triangles.
        double worst = 0;
        for (int i = 0; i < out->n; ++i)
            worst = std::max(worst, DistanceToInput(Vertex(*out, i), in));
        // Input vertices closer than the merge tolerance become one: the survivor may sit that
        // far off the other's triangles.
        EXPECT_LT(worst, 1e-6) << c.name;
    }
}

TEST(qmtklRefineMesh, KeepsTheTwelveEdgesOfABox)
{
    Arrays in = ArraysOf(MeshBox(10, 20, 30, 0.1));
    qmtklTriMesh input = in.View();
    qmtklTriMesh* out = nullptr;
    ASSERT_EQ(qmtklRefineMesh(&input, 2.5, &out, 0), 1);
    std::unique_ptr<qmtklTriMesh, void (*)(qmtklTriMesh*)> owned(out, qmtklDeleteTriMesh);
    // No triangle bends over a box edge: each lies in one of the six face planes.
    const double size[3] = {10, 20, 30};
    // A triangle passes when its three corners share one bounding plane, such as x = 0 or x = 10.
    // One with corners on two faces and no common plane has cut the edge between them.
    for (int i = 0; i < out->m; ++i) {
        bool inPlane = false;
        for (int axis = 0; axis < 3 && !inPlane; ++axis)
            for (double level : {0.0, size[axis]}) {
                bool all = true;
                for (int k = 0; k < 3; ++k)
                    all = all && std::fabs(Vertex(*out, out->triangles[3 * i + k])[axis] - level) < 1e-9;
                inPlane = inPlane || all;
            }
        EXPECT_TRUE(inPlane) << "triangle " << i << " cuts a box edge";
    }
    // Along each of the twelve edges the refined mesh has edges covering its whole length.
    double covered = 0;
    std::map<std::pair<int, int>, bool> seen;
    for (int i = 0; i < out->m; ++i)
        for (int k = 0; k < 3; ++k) {
            int a = out->triangles[3 * i + k], b = out->triangles[3 * i + (k + 1) % 3];
            // Neighbouring triangles run a shared edge in opposite directions. Ordering the ends
            // gives both the same key, so its length is added once.
            if (a > b)
                std::swap(a, b);
            if (seen[{a, b}])
                continue;
            seen[{a, b}] = true;
            const double* p = Vertex(*out, a);
            const double* q = Vertex(*out, b);
            // Counts the axes on which both ends lie on the same bound. Two means the segment runs
            // along a box edge: (0, 0, 5) to (0, 0, 7.5) matches on x and y and adds 2.5. One
            // means it merely lies in a face.
            int onBounds = 0;
            for (int axis = 0; axis < 3; ++axis) {
                const bool both = (std::fabs(p[axis]) < 1e-9 && std::fabs(q[axis]) < 1e-9) ||
                                  (std::fabs(p[axis] - size[axis]) < 1e-9 && std::fabs(q[axis] - size[axis]) < 1e-9);
                onBounds += both;
            }
            if (onBounds == 2)
                covered += qmtklDistance(p, q);
        }
    // Each of the three lengths occurs on four parallel edges, 240 in total. A gap, or an edge
    // bridged by a triangle, would leave the sum short.
    EXPECT_NEAR(covered, 4 * (10 + 20 + 30), 1e-9);
}

TEST(qmtklRefineMesh, OcctMiscStlModelsRefineClosed)
{
    int done = 0;
    for (const std::string& path : StlModels()) {
        Mesh mesh = ReadStlMesh(path);
        if (mesh.TriangleCount() == 0 || mesh.TriangleCount() > 3000)
            continue;
        Arrays in = ArraysOf(mesh);
        qmtklTriMesh input = in.View();
        // A target of a twentieth of the box diagonal.
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        // The coordinates are flat, so i % 3 is the axis.
        for (size_t i = 0; i < in.xyz.size(); ++i) {
            lo[i % 3] = std::min(lo[i % 3], in.xyz[i]);
            hi[i % 3] = std::max(hi[i % 3], in.xyz[i]);
        }
        const double diagonal = std::sqrt(qmtklDistanceSquared(lo, hi));
        qmtklTriMesh* out = nullptr;
        if (!qmtklRefineMeshEitherMode(&input, diagonal / 20, &out))
            continue; // an open or non-manifold model is refused, not mended
        std::unique_ptr<qmtklTriMesh, void (*)(qmtklTriMesh*)> owned(out, qmtklDeleteTriMesh);
        // The added 1e-9 keeps the bound usable for a model whose signed volume is close to zero,
        // where the relative part vanishes.
        EXPECT_NEAR(Volume(*out), Volume(input), 1e-3 * std::fabs(Volume(input)) + 1e-9) << path;
        ++done;
    }
    // Refused and skipped models pass silently, so without this the test would succeed having
    // refined nothing.
    EXPECT_GT(done, 0);
}

// Tries each refused input through both entry points, once with a null output and once with an
// existing record.
TEST(qmtklRefineMesh, RefusalsLeaveTheOutputAlone)
{
    Arrays tri;
    tri.xyz = {0, 0, 0, 10, 0, 0, 0, 10, 0};
    tri.tri = {0, 1, 2};
    Arrays close = tri;
    close.xyz.insert(close.xyz.end(), {5e-7, 0, 0});
    close.tri = {0, 3, 2}; // 0 and 3 merge: two corners on one vertex
    Arrays outOfRange = tri;
    outOfRange.tri = {0, 1, 3};
    Arrays empty;
    // The single triangle used with the target 1e-7 is accepted further down with the target 4, so
    // there the length alone causes the refusal.
    struct Case {
        const char* name;
        Arrays* arrays;
        double length;
    } cases[] = {
        {"empty", &empty, 1.0},
        {"target 1e-7", &tri, 1e-7},
        {"vertices 5e-7 apart", &close, 1.0},
        {"index past the vertices", &outOfRange, 1.0},
    };
    for (const Case& c : cases) {
        qmtklTriMesh input = c.arrays->View();
        qmtklTriMesh* out = nullptr;
        EXPECT_EQ(qmtklRefineMesh(&input, c.length, &out, 0), 0) << c.name;
        EXPECT_EQ(out, nullptr) << c.name;
        // A record that already exists must keep its address and its one vertex, which shows that
        // it is not emptied before the input is turned down.
        qmtklTriMesh* keep = qmtklNewTriMesh(1, 1);
        qmtklTriMesh* same = keep;
        EXPECT_EQ(qmtklRefineMeshEitherMode(&input, c.length, &keep), 0) << c.name;
        EXPECT_EQ(keep, same) << c.name;
        EXPECT_EQ(keep->n, 1) << c.name;
        qmtklDeleteTriMesh(keep);
    }
    // Accepted, the same record is refilled, and the lines go only where asked.
    qmtklTriMesh input = tri.View();
    // Starts with no room for vertices or triangles, so the call has to enlarge the record in
    // place: the pointer stays the same while the contents grow.
    qmtklTriMesh* record = qmtklNewTriMesh(0, 0);
    qmtklTriMesh* same = record;
    std::ostringstream lines;
    EXPECT_EQ(qmtklRefineMesh(&input, 4.0, &record, 0, &lines), 1);
    EXPECT_EQ(record, same);
    EXPECT_GT(record->m, 1);
    // Searching backwards from position 0 can match only there, so this tests that the text begins
    // with the line.
    EXPECT_EQ(lines.str().rfind("Refinement level 1\n", 0), 0u);
    qmtklDeleteTriMesh(record);
}

} // namespace refine_mesh_test
