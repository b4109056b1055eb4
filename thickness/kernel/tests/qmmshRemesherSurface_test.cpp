// The remesher's operations on meshes of real surfaces: OCCT faces on a plane, a cylinder
// (convex and concave) and a B-spline patch, tessellated by OCCT and judged against the exact
// surface. Placing and smoothing keep the nodes on the surface, sliver edges are split until
// no face is a sliver, and rebuilt node-edge lists equal lists built from scratch.
#include "thickness/kernel/qmmshRemesher.h"
#include "thickness/kernel/tests/OcctSurfacePatches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <string>
#include <vector>

namespace remesher_surface_test {

namespace {

using namespace halvory::test;
using W = qmmshEntityWord;

Point At(const qmmshNode* n)
{
    return {n->position.x, n->position.y, n->position.z};
}

// A mesh of the patch in a remesher, feature and boundary edges marked.
struct PatchMesh {
    PatchMesh(const SurfacePatch& patch, const MeshFace& mesh)
    {
        for (const Point& p : mesh.nodes)
            nodes.push_back(remesher.Mesh().FindOrAddNode({p[0], p[1], p[2]}));
        for (const auto& t : mesh.triangles)
            EXPECT_EQ(remesher.AddTriangle(nodes[size_t(t[0])], nodes[size_t(t[1])], nodes[size_t(t[2])]), 0)
                << patch.name;
        EXPECT_GE(remesher.MarkFeatureEdges(0), 0) << patch.name;
    }
    std::vector<qmmshEdge*> Edges()
    {
        std::vector<qmmshEdge*> out;
        for (int i = 0; i < remesher.Mesh().Edges().Count(); ++i)
            if (qmmshEdge* e = remesher.Mesh().Edges().At(i))
                out.push_back(e);
        return out;
    }
    std::vector<qmmshFace*> Faces()
    {
        std::vector<qmmshFace*> out;
        for (int i = 0; i < remesher.Mesh().Faces().Count(); ++i)
            if (qmmshFace* f = remesher.Mesh().Faces().At(i))
                out.push_back(f);
        return out;
    }
    std::vector<qmmshNode*> Nodes()
    {
        std::vector<qmmshNode*> out;
        for (int i = 0; i < remesher.Mesh().Nodes().Count(); ++i)
            if (qmmshNode* n = remesher.Mesh().Nodes().At(i))
                out.push_back(n);
        return out;
    }
    qmmshRemesher remesher;
    std::vector<qmmshNode*> nodes;
};

std::vector<SurfacePatch> Patches(double deflection)
{
    return {PlanePatch(deflection), CylinderPatch(deflection, false), CylinderPatch(deflection, true),
            BSplinePatch(deflection)};
}

// How far the mesh's edges stray from the surface: the largest distance of an edge's midpoint.
double ChordDeviation(PatchMesh& m, const SurfacePatch& patch)
{
    double worst = 0;
    for (const qmmshEdge* e : m.Edges()) {
        const qmtklCoord3 mid = e->nodes[0]->position.Plus(e->nodes[1]->position).Scaled(0.5);
        worst = std::max(worst, SurfaceDistance(patch, {mid.x, mid.y, mid.z}));
    }
    return worst;
}

// Grids fine enough that neighbouring faces differ by less than the feature angle, 2 degrees.
MeshFace FineGrid(const SurfacePatch& patch)
{
    if (patch.name == "plane")
        return GridOf(patch, 20, 15);
    if (patch.name == "B-spline")
        return GridOf(patch, 40, 30);
    return GridOf(patch, 120, 100); // 1.5 degrees a step round the cylinder, cells near square
}

double MeanQuality(PatchMesh& m)
{
    double sum = 0;
    const std::vector<qmmshFace*> faces = m.Faces();
    for (const qmmshFace* f : faces)
        sum += f->Quality();
    return sum / double(faces.size());
}

} // namespace

TEST(qmmshRemesherOnSurfaces, PlacedNodesLieOnTheSurface)
{
    struct Case {
        SurfacePatch patch;
        bool grid;  // a regular grid, else OCCT's tessellation (a plane's is two triangles)
        bool exact; // the nodes' normals the surface's own, else from the faces around them
    };
    std::vector<Case> cases;
    for (const SurfacePatch& patch : Patches(0.05)) {
        cases.push_back({patch, false, true});
        cases.push_back({patch, true, true});
        cases.push_back({patch, true, false});
    }
    for (const Case& c : cases) {
        const SurfacePatch& patch = c.patch;
        const std::string name = patch.name + (c.grid ? ", grid" : ", OCCT") + (c.exact ? ", exact normals" : "");
        PatchMesh m(patch, c.grid ? GridOf(patch, 24, 18) : patch.mesh);
        if (c.grid || patch.name != "plane") {
            ASSERT_GT(m.Faces().size(), 50u) << name;
        }
        if (c.exact) {
            for (qmmshNode* n : m.Nodes()) {
                const Point normal = SurfaceNormal(patch, At(n));
                n->normal.Set(normal[0], normal[1], normal[2]);
            }
        } else {
            m.remesher.Mesh().ComputeAllNormals();
        }
        double chordWorst = 0, placedWorst = 0, chordSum = 0, placedSum = 0;
        std::vector<std::pair<double, double>> distances; // chord midpoint, placed node
        // Some 150 edges spread over the mesh: the exact distances cost their time.
        const std::vector<qmmshEdge*> edges = m.Edges();
        const size_t stride = std::max<size_t>(1, edges.size() / 150);
        for (size_t k = 0; k < edges.size(); k += stride) {
            const qmmshEdge* e = edges[k];
            qmmshNode n(e->nodes[0]->position.Plus(e->nodes[1]->position).Scaled(0.5));
            const double chord = SurfaceDistance(patch, At(&n));
            m.remesher.PlaceOnSurface(e, &n);
            const double placed = SurfaceDistance(patch, At(&n));
            chordWorst = std::max(chordWorst, chord);
            placedWorst = std::max(placedWorst, placed);
            chordSum += chord;
            placedSum += placed;
            distances.push_back({chord, placed});
        }
        // With the surface's own normals a placed node is much nearer than the chord (the arc
        // the ends' normals describe leaves a little where the surface twists along the edge).
        for (const auto& [chord, placed] : distances) {
            if (c.exact) {
                EXPECT_LE(placed, 0.1 * chord + 0.02 * chordWorst + 1e-12) << name << ": chord " << chord;
            }
        }
        std::printf("%-40s chord midpoints up to %.3g from the surface (mean %.3g), placed nodes up to %.3g (mean %.3g)\n",
                    name.c_str(), chordWorst, chordSum / double(distances.size()), placedWorst,
                    placedSum / double(distances.size()));
        if (patch.name == "plane")
            continue;
        EXPECT_GT(chordWorst, 5e-5) << name << ": the chords were meant to stray";
        // With normals from the faces, on the grid, the nodes come nearer on the whole.
        if (c.grid) {
            EXPECT_LT(placedSum, 0.5 * chordSum) << name;
        }
    }
}

TEST(qmmshRemesherOnSurfaces, SmoothingKeepsTheNodesOnTheSurfaceAndTheOutlineInPlace)
{
    for (const SurfacePatch& patch : Patches(0.05)) {
        PatchMesh m(patch, FineGrid(patch));
        const double deviation = ChordDeviation(m, patch);
        // Unsettle the free nodes along the surface: each moves by up to a quarter of its
        // shortest edge and is put back onto the surface.
        std::mt19937 random(84);
        std::uniform_real_distribution<double> spread(-1.0, 1.0);
        std::map<const qmmshNode*, qmtklCoord3> fixed;
        int free = 0;
        for (qmmshNode* n : m.Nodes()) {
            const qmmshBlockList<qmmshEdge>* around = n->Edges();
            bool onFeature = n->word.Has(W::kBoundary);
            double shortest = 1e300;
            for (int k = 0; around && k < around->Count(); ++k)
                if (const qmmshEdge* e = around->At(k)) {
                    shortest = std::min(shortest, e->Length());
                    onFeature = onFeature || e->word.Has(W::kFeature);
                }
            if (onFeature) {
                fixed[n] = n->position;
                continue;
            }
            ++free;
            const double r = 0.25 * shortest;
            const Point moved = ProjectOnSurface(
                patch, {n->position.x + r * spread(random), n->position.y + r * spread(random),
                        n->position.z + r * spread(random)});
            n->position.Set(moved[0], moved[1], moved[2]);
        }
        ASSERT_GT(free, 20) << patch.name << ": nothing to smooth";
        for (qmmshFace* f : m.Faces())
            f->ComputeNormal();
        const double before = MeanQuality(m);
        m.remesher.Smooth();
        double worst = 0;
        for (qmmshNode* n : m.Nodes()) {
            worst = std::max(worst, SurfaceDistance(patch, At(n)));
            EXPECT_EQ(n->Edges(), nullptr) << "the edge lists are freed";
        }
        for (const auto& [n, p] : fixed)
            EXPECT_TRUE(n->position.Equals(p)) << patch.name << ": an outline or feature node moved";
        std::printf("%-18s %d free nodes; mean quality %.4f before, %.4f after; nodes up to %.3g from the surface, "
                    "edges up to %.3g\n",
                    patch.name.c_str(), free, before, MeanQuality(m), worst, deviation);
        EXPECT_LT(MeanQuality(m), before) << patch.name << ": smoothing did not improve the shapes";
        // The mesh's own distance from the surface bounds how far a node may stray.
        EXPECT_LE(worst, std::max(deviation, 1e-9)) << patch.name;
    }
}

TEST(qmmshRemesherOnSurfaces, SmoothingKeepsSharpEdgesWhereTheyAre)
{
    // Two flat halves meeting at a 45 degree crease along x = 4: the crease is a feature line.
    qmmshRemesher r;
    std::map<std::pair<int, int>, qmmshNode*> grid;
    auto at = [](int i, int j) {
        const double x = i, y = j;
        return x <= 4 ? qmtklCoord3(x, y, 0) : qmtklCoord3(4 + (x - 4) / std::sqrt(2.0), y, (x - 4) / std::sqrt(2.0));
    };
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 4; ++j)
            grid[{i, j}] = r.Mesh().AddNode(at(i, j));
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) {
            ASSERT_EQ(r.AddTriangle(grid[{i, j}], grid[{i + 1, j}], grid[{i + 1, j + 1}]), 0);
            ASSERT_EQ(r.AddTriangle(grid[{i, j}], grid[{i + 1, j + 1}], grid[{i, j + 1}]), 0);
        }
    ASSERT_GT(r.MarkFeatureEdges(0), 24); // the border and the crease
    // Move the free nodes within their own half.
    for (int i = 1; i < 8; ++i)
        for (int j = 1; j < 4; ++j) {
            if (i == 4)
                continue;
            const double dx = 0.2 * ((i + j) % 3 - 1), dy = 0.2 * ((i * j) % 3 - 1);
            grid[{i, j}]->position = i < 4 ? at(i, j).Plus({dx, dy, 0})
                                           : at(i, j).Plus({dx / std::sqrt(2.0), dy, dx / std::sqrt(2.0)});
        }
    r.Smooth();
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 4; ++j) {
            const qmtklCoord3& p = grid[{i, j}]->position;
            if (i == 0 || i == 4 || i == 8 || j == 0 || j == 4) {
                EXPECT_TRUE(p.Equals(at(i, j))) << i << "," << j << " on the outline or the crease moved";
            } else if (i < 4) {
                EXPECT_NEAR(p.z, 0.0, 1e-12) << i << "," << j;
                EXPECT_NEAR(p.Distance(at(i, j)), 0.0, 0.02) << i << "," << j << " not back on its grid";
            } else {
                EXPECT_NEAR(p.z, p.x - 4, 1e-12) << i << "," << j;
                EXPECT_NEAR(p.Distance(at(i, j)), 0.0, 0.02) << i << "," << j << " not back on its grid";
            }
        }
}

TEST(qmmshRemesherOnSurfaces, SliverEdgesAreSplitUntilNoFaceIsASliver)
{
    // A strip of flat caps along each surface: base edges 2 long on both sides, apexes 0.05
    // from them (a longest side squared of 80 times the area). Split under each apex, a cap
    // becomes two right triangles of about 40.
    struct Strip {
        SurfacePatch patch;
        double u, du, v, dv; // the base row at u, the apexes at u + du, steps of dv along v
    };
    const Strip strips[] = {
        {PlanePatch(0.05), 5, 0.05, 2, 1},
        {CylinderPatch(0.05, false), 1.0, 0.005, 2, 1},
        {CylinderPatch(0.05, true), 1.0, 0.005, 2, 1},
        {BSplinePatch(0.05), 0.1, 0.05 / 40.0, 0.1, 1.0 / 30.0},
    };
    for (const Strip& s : strips) {
        qmmshRemesher r;
        const int caps = 10;
        std::vector<qmmshNode*> base, apex;
        for (int k = 0; k <= caps; ++k) {
            const Point b = SurfacePoint(s.patch, s.u, s.v + 2 * k * s.dv);
            base.push_back(r.Mesh().AddNode({b[0], b[1], b[2]}));
            const Point a = SurfacePoint(s.patch, s.u + s.du, s.v + (2 * k + 1) * s.dv);
            apex.push_back(r.Mesh().AddNode({a[0], a[1], a[2]}));
        }
        for (int k = 0; k < caps; ++k) {
            ASSERT_EQ(r.AddTriangle(base[size_t(k)], base[size_t(k) + 1], apex[size_t(k)]), 0);
            if (k + 1 < caps) {
                ASSERT_EQ(r.AddTriangle(apex[size_t(k)], base[size_t(k) + 1], apex[size_t(k) + 1]), 0);
            }
        }
        r.MarkFeatureEdges(1);
        double area = 0;
        int faces = 0;
        for (int i = 0; i < r.Mesh().Faces().Count(); ++i) {
            const qmmshFace* f = r.Mesh().Faces().At(i);
            ASSERT_TRUE(f->IsSliver()) << s.patch.name << ": the strip is meant to be slivers";
            area += f->Area();
            ++faces;
        }
        int rounds = 0, split = 0;
        while (const int n = r.SplitSliverEdges()) {
            split += n;
            ASSERT_LT(++rounds, 5) << s.patch.name;
        }
        EXPECT_EQ(split, faces) << s.patch.name << ": one split per cap";
        double after = 0;
        for (int i = 0; i < r.Mesh().Faces().Count(); ++i) {
            const qmmshFace* f = r.Mesh().Faces().At(i);
            EXPECT_FALSE(f->IsSliver()) << s.patch.name;
            after += f->Area();
            for (int k = 0; k < 3; ++k) {
                const qmmshEdge* e = f->edges[k];
                EXPECT_TRUE(e->faces[0] == f || e->faces[1] == f) << s.patch.name;
                EXPECT_TRUE(e->Touches(f->nodes[k]) && e->Touches(f->nodes[(k + 1) % 3])) << s.patch.name;
            }
        }
        EXPECT_EQ(r.Mesh().Faces().Count(), 2 * faces) << s.patch.name;
        EXPECT_NEAR(after, area, 1e-9 * area) << s.patch.name;
    }
}

TEST(qmmshRemesherOnSurfaces, RebuiltNodeEdgeListsEqualListsBuiltFromScratch)
{
    for (const SurfacePatch& patch : {CylinderPatch(0.05, false), BSplinePatch(0.05)}) {
        PatchMesh m(patch, patch.mesh);
        // Refinement changes the edges' ends and adds edges without telling the nodes.
        m.remesher.ComputeBoxAndDefaultSize();
        m.remesher.Refine(0);
        auto scratch = [&m] {
            std::map<const qmmshNode*, std::vector<const qmmshEdge*>> lists;
            for (const qmmshEdge* e : m.Edges()) {
                lists[e->nodes[0]].push_back(e);
                lists[e->nodes[1]].push_back(e);
            }
            return lists;
        };
        auto listed = [](const qmmshNode* n) {
            std::vector<const qmmshEdge*> out;
            for (int k = 0; n->Edges() && k < n->Edges()->Count(); ++k)
                if (const qmmshEdge* e = n->Edges()->At(k))
                    out.push_back(e);
            return out;
        };
        auto fresh = scratch();
        int stale = 0;
        for (qmmshNode* n : m.Nodes())
            stale += listed(n) != fresh[n];
        EXPECT_GT(stale, 0) << patch.name << ": the refinement left the lists as they were";
        m.remesher.RebuildNodeEdgeLists();
        fresh = scratch();
        for (qmmshNode* n : m.Nodes())
            EXPECT_EQ(listed(n), fresh[n]) << patch.name;
        // And once more: rebuilding rebuilt lists changes nothing.
        m.remesher.RebuildNodeEdgeLists();
        for (qmmshNode* n : m.Nodes())
            EXPECT_EQ(listed(n), fresh[n]) << patch.name;
    }
}

} // namespace remesher_surface_test
