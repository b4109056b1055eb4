// The surface mesh store and the remesher: block lists, entity words, node lookup, face
// measures, triangle rejections, feature marking, splitting and swapping, and the lines they
// write, each on small meshes whose every entity the test can name.
#include "thickness/kernel/qmmshRemesher.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace remesher_test {

namespace {

using W = qmmshEntityWord;

// Integers passed to Triangle are positions in nodes, in the order of the Add calls. Nothing
// checks their range, so the corners must be added before a triangle names them.
struct Built {
    qmmshRemesher remesher;
    std::vector<qmmshNode*> nodes;
    qmmshNode* Add(double x, double y, double z)
    {
        nodes.push_back(remesher.Mesh().AddNode(qmtklCoord3(x, y, z)));
        return nodes.back();
    }
    int Triangle(int a, int b, int c) { return remesher.AddTriangle(nodes[size_t(a)], nodes[size_t(b)], nodes[size_t(c)]); }
    int Faces() { return remesher.Mesh().Faces().Count(); }
};

} // namespace

TEST(qmmshBlockList, BlocksOfAtLeastEightGrowOnTheAppendThatFillsOne)
{
    // The block size asked for is raised to at least 8, and the capacity is then divided by the
    // size in use, rounding down, with a minimum of one block: 100 with size 4 becomes 100 / 8 =
    // 12 blocks, and 10 with size 16 still gets one.
    struct Case {
        int capacity, blockSize, blocks, size;
    } cases[] = {{100, 4, 12, 8}, {8, 8, 1, 8}, {4096, 1024, 4, 1024}, {10, 16, 1, 16}};
    for (const Case& c : cases) {
        qmmshBlockList<int> list(c.capacity, c.blockSize);
        EXPECT_EQ(list.BlockSize(), c.size);
        EXPECT_EQ(list.BlockCount(), c.blocks);
    }
    qmmshBlockList<int> list(8, 8);
    // The list holds pointers and the test compares addresses, so the integers themselves are
    // never read and need no values.
    int values[9];
    for (int i = 0; i < 7; ++i)
        list.Append(&values[i]);
    EXPECT_EQ(list.BlockCount(), 1);
    list.Append(&values[7]); // fills the block: a second one is added
    EXPECT_EQ(list.BlockCount(), 2);
    EXPECT_EQ(list.Count(), 8);
    list.Append(&values[8]);
    EXPECT_EQ(list.At(8), &values[8]);
    EXPECT_EQ(list.At(7), &values[7]);
    EXPECT_EQ(list.IndexOf(&values[3]), 3);
    // At gives access to the slot itself, so an entry can be cleared in place. IndexOf compares
    // pointers and answers -1 once the slot no longer holds the one sought.
    list.At(3) = nullptr;
    EXPECT_EQ(list.IndexOf(&values[3]), -1);
}

TEST(qmmshEntityWord, KindNumberAndMarksLeaveBit31Alone)
{
    W w;
    // The two masks together set all 32 bits, so what is left after Init shows exactly which bit
    // it spares.
    w.word = 0x80000000u | 0x7FFFFFFFu;
    w.Init();
    EXPECT_EQ(w.word, 0x80000000u);
    // 4194303 is 2^22 - 1, the largest number that fits. Kind 1 must come back unchanged beside
    // it, which shows that a full number does not spill into the kind.
    w.SetKindAndNumber(1, 4194303);
    EXPECT_EQ(w.Kind(), 1);
    EXPECT_EQ(w.Number(), 4194303);
    EXPECT_TRUE(w.word & 0x80000000u);
    w.SetKindAndNumber(0, 4194304); // one past 22 bits: the number repeats from 0
    EXPECT_EQ(w.Number(), 0);
    w.Mark(W::kFeature | W::kShort);
    W copy;
    copy.CopyWord(w);
    // Bit 31 is still set in w, so the expected value masks it off: the bit stays with its own
    // word and is not carried over by a copy.
    EXPECT_EQ(copy.word, w.word & 0x7FFFFFFFu);
    EXPECT_TRUE(copy.Has(W::kFeature));
}

TEST(qmmshMesh, FindOrAddNodeMatchesWithinTheToleranceOnEveryAxis)
{
    qmmshMesh mesh;
    qmmshNode* a = mesh.FindOrAddNode({1, 2, 3});
    // The three offsets together make a distance of about 1.56e-6, more than the 1.1e-6 that fails
    // on a single axis below. The match is therefore made axis by axis, not on the straight
    // distance.
    EXPECT_EQ(mesh.FindOrAddNode({1 + 0.9e-6, 2 - 0.9e-6, 3 + 0.9e-6}), a);
    EXPECT_NE(mesh.FindOrAddNode({1, 2 + 1.1e-6, 3}), a);
    EXPECT_EQ(mesh.Nodes().Count(), 2);
    // Numbers run from 0 in the order the nodes are added, and the lookup that matched consumed
    // none, so the second stored node has number 1.
    EXPECT_EQ(mesh.Nodes().At(1)->word.Number(), 1);
}

TEST(qmmshMesh, FaceQualitySliversAndMeasures)
{
    qmmshRemesher r;
    qmmshMesh& mesh = r.Mesh();
    // The first height gives an equilateral triangle. The other three bracket the sliver limit on
    // a base of 10: a height of 0.35 passes and 0.3 does not.
    struct Case {
        double height; // triangle (0,0)-(10,0)-(5,height)
        bool sliver;
    } cases[] = {{10 * std::sqrt(3.0) / 2, false}, {0.35, false}, {0.3, true}, {0.0, true}};
    for (const Case& c : cases) {
        // AddNode makes a new node even where one already stands. Were the nodes merged, the third
        // case would put a third face on the edge from (0,0,0) to (10,0,0) and AddTriangle would
        // refuse it.
        qmmshNode* a = mesh.AddNode({0, 0, 0});
        qmmshNode* b = mesh.AddNode({10, 0, 0});
        qmmshNode* d = mesh.AddNode({5, c.height, 0});
        ASSERT_EQ(r.AddTriangle(a, b, d), 0);
        const qmmshFace* f = mesh.Faces().At(mesh.Faces().Count() - 1);
        // The index of the longest edge is reported whether or not the face is a sliver. Edge 0 is
        // the base, from the first corner to the second.
        int longest = -1;
        EXPECT_EQ(f->IsSliver(longest), c.sliver) << c.height;
        EXPECT_EQ(longest, 0);
        EXPECT_NEAR(f->Area(), 5 * c.height, 1e-12);
        // The normal and the best quality, 0, are checked for the equilateral case alone; at
        // height 0 the corners are collinear and span no plane.
        if (c.height > 5) {
            EXPECT_NEAR(f->Quality(), 0.0, 1e-12);
            EXPECT_NEAR(f->normal.z, 1.0, 1e-15);
        }
        EXPECT_NEAR(f->Centroid().y, c.height / 3, 1e-12);
    }
    // A right angle against the ideal 60: (90 - 60) / 120.
    qmmshNode* p = mesh.AddNode({0, 0, 1});
    qmmshNode* q = mesh.AddNode({1, 0, 1});
    qmmshNode* s = mesh.AddNode({0, 1, 1});
    r.AddTriangle(p, q, s);
    EXPECT_NEAR(mesh.Faces().At(mesh.Faces().Count() - 1)->Quality(), 0.25, 1e-12);
    double lo, hi, mean;
    // Five faces: the four cases, the flat one included, plus the right triangle. The minimum of 0
    // comes from the equilateral one.
    EXPECT_EQ(mesh.QualityStatistics(lo, hi, mean), 5);
    EXPECT_NEAR(lo, 0.0, 1e-12);
}

TEST(qmmshRemesher, AddTriangleRejectsRepeatedNodesAndAThirdFaceOnAnEdge)
{
    Built m;
    m.Add(0, 0, 0), m.Add(1, 0, 0), m.Add(0, 1, 0), m.Add(0, -1, 0), m.Add(1, 1, 1);
    EXPECT_EQ(m.Triangle(0, 1, 1), 1);
    EXPECT_EQ(m.Faces(), 0); // refused before a face is made
    EXPECT_EQ(m.Triangle(0, 1, 2), 0);
    // The shared edge is run from 1 to 0 here and from 0 to 1 by the first triangle, which is what
    // gives neighbours the same facing.
    EXPECT_EQ(m.Triangle(1, 0, 3), 0);
    EXPECT_EQ(m.Triangle(0, 1, 4), 1); // edge 0-1 has two faces already
    // Three edges from the first triangle and two more from the second. The refused triangle would
    // have needed 0-4 and 1-4, so a count of 5 shows it left no edges behind.
    EXPECT_EQ(m.remesher.Mesh().Edges().Count(), 5);
    const qmmshEdge* shared = m.nodes[0]->FindEdgeTo(m.nodes[1]);
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared->faces[0], nullptr);
    EXPECT_NE(shared->faces[1], nullptr);
}

TEST(qmmshRemesher, FeatureMarkingRefusesInconsistentOrientationAndFolds)
{
    // The expected values are the number of edges marked, or -1 for a refusal. Four border edges
    // give 4, and a sharp shared edge makes it 5. In the fold the second triangle lies almost on
    // top of the first, with normals about 174 degrees apart: mode 0 refuses it, while mode 1
    // marks the shared edge.
    struct Case {
        const char* name;
        std::array<double, 3> apex; // the second triangle's far corner
        bool reversed;              // the second triangle runs the shared edge the same way
        int mode0, mode1;
    } cases[] = {
        {"flat", {{0.5, -1, 0}}, false, 4, 4},          // the four border edges
        {"crease of 90 degrees", {{0.5, 0, -1}}, false, 5, 5},
        {"crease of 1 degree", {{0.5, -1, std::tan(M_PI / 180)}}, false, 4, 4},
        {"fold", {{0.5, 1, 0.1}}, false, -1, 5},
        {"inconsistent orientation", {{0.5, -1, 0}}, true, -1, -1},
    };
    for (const Case& c : cases) {
        for (int mode : {0, 1}) {
            Built m;
            m.Add(0, 0, 0), m.Add(1, 0, 0), m.Add(0.5, 1, 0), m.Add(c.apex[0], c.apex[1], c.apex[2]);
            ASSERT_EQ(m.Triangle(0, 1, 2), 0);
            // AddTriangle accepts the reversed triangle, since it looks for repeated nodes and a
            // third face, not for direction. The inconsistency comes to light in MarkFeatureEdges.
            ASSERT_EQ(c.reversed ? m.Triangle(0, 1, 3) : m.Triangle(1, 0, 3), 0);
            EXPECT_EQ(m.remesher.MarkFeatureEdges(mode), mode ? c.mode1 : c.mode0) << c.name << " mode " << mode;
        }
    }
    // Border edges and their nodes carry the boundary mark.
    Built m;
    m.Add(0, 0, 0), m.Add(1, 0, 0), m.Add(0, 1, 0);
    m.Triangle(0, 1, 2);
    EXPECT_EQ(m.remesher.MarkFeatureEdges(0), 3);
    EXPECT_TRUE(m.nodes[0]->word.Has(W::kBoundary));
    EXPECT_TRUE(m.nodes[0]->FindEdgeTo(m.nodes[1])->word.Has(W::kBoundary | W::kFeature));
}

TEST(qmmshRemesher, EdgesAreSplitFromOneAndAQuarterTargetsAndMarkedShortBelowOne)
{
    struct Case {
        double length; // of the single long edge, in targets
        bool split, shortMark;
    } cases[] = {{1.25, true, false}, {1.2499, false, false}, {1.0, false, false}, {0.999, false, true}};
    for (const Case& c : cases) {
        Built m;
        // A triangle with one edge of the given length and two of 0.9 targets or less.
        const double L = 10, d = c.length * L;
        // The apex height is chosen so that both other sides are 9 long, 0.9 of the target: for d
        // = 12.5 it is sqrt(81 - 39.06), about 6.48. They stay below the splitting limit, so any
        // split counted is that of edge 0-1.
        m.Add(0, 0, 0), m.Add(d, 0, 0), m.Add(d / 2, std::sqrt(std::max(0.0, 81 - d * d / 4)), 0);
        ASSERT_EQ(m.Triangle(0, 1, 2), 0);
        m.remesher.SetTargetLength(L);
        qmmshEdge* e = m.nodes[0]->FindEdgeTo(m.nodes[1]);
        EXPECT_EQ(m.remesher.RefinePass(), c.split ? 1 : 0) << c.length;
        // After the split at 12.5 the edge keeps a half of 6.25, which is below the target, yet
        // the pass leaves it without the short mark.
        EXPECT_EQ(e->word.Has(W::kShort), c.shortMark) << c.length;
        EXPECT_EQ(m.Faces(), c.split ? 2 : 1) << c.length;
        if (c.split) {
            // The split reuses the edge object for one half, so e stays valid and now measures
            // half its old length.
            EXPECT_NEAR(e->Length(), d / 2, 1e-12);
            EXPECT_EQ(m.remesher.Mesh().Nodes().Count(), 4);
        }
    }
}

TEST(qmmshRemesher, SplittingKeepsBothFacesOrientedAndLinked)
{
    Built m;
    m.Add(0, 0, 0), m.Add(4, 0, 0), m.Add(2, 2, 0), m.Add(2, -2, 0);
    m.Triangle(0, 1, 2);
    m.Triangle(1, 0, 3);
    m.remesher.MarkFeatureEdges(0);
    qmmshEdge* e = m.nodes[0]->FindEdgeTo(m.nodes[1]);
    qmmshNode* n = m.remesher.Mesh().AddNode({2, 0, 0});
    // SplitEdge fills these arrays but does not put the new parts in the mesh lists; the caller
    // appends them, as it did the node. An edge with two faces yields three new edges, the other
    // half and one to each opposite corner, and two new faces.
    qmmshEdge* edges[3];
    qmmshFace* faces[2];
    m.remesher.SplitEdge(e, n, edges, faces);
    ASSERT_TRUE(edges[0] && edges[1] && edges[2] && faces[0] && faces[1]);
    for (qmmshEdge* x : edges)
        m.remesher.Mesh().AddEdge(x);
    for (qmmshFace* f : faces)
        m.remesher.Mesh().AddFace(f);
    // Four faces, all facing +z, every edge's faces holding it.
    std::vector<qmmshFace*> all = {e->faces[0], e->faces[1], faces[0], faces[1]};
    // Each original triangle has base 4 and height 2, area 4, so every half must measure 2. The
    // links are checked both ways: face to edge, then edge back to face and to its corners.
    for (qmmshFace* f : all) {
        EXPECT_NEAR(f->normal.z, 1.0, 1e-15);
        EXPECT_NEAR(f->Area(), 2.0, 1e-12);
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(f->edges[i], nullptr);
            EXPECT_TRUE(f->edges[i]->faces[0] == f || f->edges[i]->faces[1] == f);
            EXPECT_GE(f->CornerIndex(f->edges[i]->nodes[0]), 0);
            EXPECT_GE(f->CornerIndex(f->edges[i]->nodes[1]), 0);
        }
    }
    // The old edge now ends at the new node, so code holding a pointer to it sees a shorter edge,
    // not a dead one.
    EXPECT_EQ(e->nodes[1], n);
    EXPECT_EQ(edges[2]->nodes[0], n);
}

TEST(qmmshRemesher, SwapsALongDiagonalForTheShortOneAndRecomputesTheNormals)
{
    // A rhombus split along its long diagonal 0-1: the angles opposite it are 2 x 63 degrees
    // against 2 x 27 at its ends.
    Built m;
    // The four points lie in the plane z = y / 2, so the swap changes no shape. The diagonals
    // measure 4 and sqrt(5), about 2.24.
    m.Add(0, 0, 0), m.Add(4, 0, 0), m.Add(2, 1, 0.5), m.Add(2, -1, -0.5);
    m.Triangle(0, 1, 2);
    m.Triangle(1, 0, 3);
    qmmshEdge* e = m.nodes[0]->FindEdgeTo(m.nodes[1]);
    // A swap turns the same edge object to the other diagonal, so e can still be used afterwards.
    ASSERT_TRUE(m.remesher.FlipEdge(e));
    EXPECT_TRUE(e->Touches(m.nodes[2]) && e->Touches(m.nodes[3]));
    for (qmmshFace* f : e->faces) {
        // The stored normal is copied before ComputeNormal overwrites it. A swap that left the old
        // value in place would show up as a difference.
        qmtklCoord3 stored = f->normal;
        f->ComputeNormal();
        EXPECT_NEAR(stored.Minus(f->normal).Length(), 0.0, 1e-15);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(f->edges[i]->faces[0] == f || f->edges[i]->faces[1] == f);
    }
    // The short diagonal stays.
    EXPECT_FALSE(m.remesher.FlipEdge(e));
    EXPECT_TRUE(e->Touches(m.nodes[2]) && e->Touches(m.nodes[3]));
}

TEST(qmmshRemesher, ASwapPassSwapsWhatExaminingEveryMarkedEdgeAtEachSweepSwaps)
{
    // A jittered grid split along one diagonal per cell, every edge marked: the pass against
    // sweeps that examine every marked edge afresh with FlipEdge. Some edges are kept, then
    // swapped once a neighbour's swap has changed their faces.
    auto grid = [](Built& m) {
        // The generator restarts from the same state on each call of grid, so both meshes get
        // identical positions. Unsigned arithmetic wraps, and the 16 bits taken are scaled to
        // offsets between -0.6 and 0.6.
        unsigned state = 8;
        auto jitter = [&state] {
            state = state * 1103515245u + 12345u;
            return (double((state >> 8) & 0xFFFF) / 65535.0 - 0.5) * 1.2;
        };
        const int n = 7;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                m.Add(x + jitter(), y + jitter(), 0.1 * jitter());
        for (int y = 0; y + 1 < n; ++y)
            for (int x = 0; x + 1 < n; ++x) {
                // Corners of one cell, with a-d as its diagonal: in the first cell a = 0, b = 1, c
                // = 7, d = 8. Both triangles run counter-clockwise in the unjittered grid and
                // traverse the diagonal in opposite directions.
                const int a = y * n + x, b = a + 1, c = a + n, d = c + 1;
                // A failed ASSERT returns from the lambda, not from the test, and is why the
                // lambda must return void.
                ASSERT_EQ(m.Triangle(a, b, d), 0);
                ASSERT_EQ(m.Triangle(a, d, c), 0);
            }
        qmmshBlockList<qmmshEdge>& edges = m.remesher.Mesh().Edges();
        for (int i = 0; i < edges.Count(); ++i)
            edges.At(i)->word.Mark(W::kFlip);
    };
    Built pass, reference;
    grid(pass);
    grid(reference);
    // The limit of 10 must match the number of sweeps the reference loop below allows.
    pass.remesher.FlipPass(10);

    qmmshBlockList<qmmshEdge>& edges = reference.remesher.Mesh().Edges();
    // One flag per edge, by list position: set when FlipEdge declined the edge and took its mark
    // away.
    std::vector<char> kept(size_t(edges.Count()), 0);
    int swaps = 0, swappedAfterKept = 0;
    for (int sweep = 0; sweep < 10; ++sweep) {
        bool swapped = false;
        // The order is part of the result, because each swap changes the faces its neighbours are
        // judged on. The reference goes from the newest edge to the oldest, and the pass must end
        // with the same mesh.
        for (int i = edges.Count() - 1; i >= 0; --i) {
            qmmshEdge* e = edges.At(i);
            if (!e->word.Has(W::kFlip) || e->word.Has(W::kFeature))
                continue;
            if (reference.remesher.FlipEdge(e)) {
                swapped = true;
                ++swaps;
                // An unmarked edge is skipped above, so one that was kept can get here only after
                // its mark has been set again. Clearing the flag counts each such return once.
                swappedAfterKept += kept[size_t(i)];
                kept[size_t(i)] = 0;
            } else if (!e->word.Has(W::kFlip)) {
                kept[size_t(i)] = 1;
            }
        }
        if (!swapped)
            break;
    }
    // These two checks keep the comparison from passing on a grid where little happens: there must
    // be more than ten swaps, and at least one on an edge that was kept before.
    EXPECT_GT(swaps, 10);
    EXPECT_GT(swappedAfterKept, 0);

    qmmshBlockList<qmmshEdge>& passEdges = pass.remesher.Mesh().Edges();
    ASSERT_EQ(passEdges.Count(), edges.Count());
    // The node pointers belong to two separate meshes, so positions are compared instead. Swapping
    // moves no node, hence the exact 0.
    for (int i = 0; i < edges.Count(); ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(passEdges.At(i)->nodes[k]->position.Minus(edges.At(i)->nodes[k]->position).Length(), 0.0);
        // The marks left are the same, and only the swap's own mark is left behind.
        EXPECT_EQ(passEdges.At(i)->word.word, edges.At(i)->word.word);
    }
    qmmshBlockList<qmmshFace>& faces = reference.remesher.Mesh().Faces();
    for (int i = 0; i < faces.Count(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(pass.remesher.Mesh().Faces().At(i)->nodes[k]->position.Minus(faces.At(i)->nodes[k]->position).Length(),
                      0.0);
}

TEST(qmmshRemesher, SplitPointsThatWouldLeaveSliversOrCutAtAnEndAreRefused)
{
    // The cap is 0.25 high; cut at x = 4 its parts are 4 and 6 long, with height ratios near 0.06
    // and 0.04. The flat cap's halves reach only 0.02 / 5 = 0.004.
    struct Case {
        const char* name;
        std::array<double, 3> apex; // triangle (0,0,0) (10,0,0) apex, edge 0-1 asked
        bool found;
        double x; // the foot on the edge
    } cases[] = {
        {"a cap: split under its apex", {{4, 0.25, 0}}, true, 4},
        {"a fat triangle", {{5, 5, 0}}, true, 5},
        {"a flat cap: the parts would be slivers too", {{5, 0.02, 0}}, false, 0},
        {"the foot beyond an end is clamped to it", {{12, 3, 0}}, false, 0},
        {"the foot within 1e-3 of an end", {{10 - 0.9e-3, 2, 0}}, false, 0},
    };
    for (const Case& c : cases) {
        Built m;
        m.Add(0, 0, 0), m.Add(10, 0, 0), m.Add(c.apex[0], c.apex[1], c.apex[2]);
        ASSERT_EQ(m.Triangle(0, 1, 2), 0);
        qmmshEdge* e = m.nodes[0]->FindEdgeTo(m.nodes[1]);
        // A value no case can produce, so that a refusal which still wrote to p is noticed.
        qmtklCoord3 p(-1, -1, -1);
        EXPECT_EQ(m.remesher.SplitPoint(e, p), c.found) << c.name;
        EXPECT_EQ(e->word.Has(W::kSplit), c.found) << c.name;
        if (c.found) {
            EXPECT_NEAR(p.x, c.x, 1e-12) << c.name;
            EXPECT_NEAR(p.y, 0.0, 1e-12) << c.name;
        } else {
            EXPECT_EQ(p.x, -1.0) << c.name << ": written though refused";
        }
    }
    // With two faces the foot is the second face's; either face may refuse.
    Built two;
    // The feet are at x = 4 for the first face and x = 6 for the second; the result of 6 shows
    // which one is used.
    two.Add(0, 0, 0), two.Add(10, 0, 0), two.Add(4, 0.25, 0), two.Add(6, -0.25, 0);
    two.Triangle(0, 1, 2);
    two.Triangle(1, 0, 3);
    qmmshEdge* shared = two.nodes[0]->FindEdgeTo(two.nodes[1]);
    qmtklCoord3 p;
    ASSERT_TRUE(two.remesher.SplitPoint(shared, p));
    EXPECT_NEAR(p.x, 6.0, 1e-12);
    // An edge without faces has no split point.
    qmmshEdge loose(two.nodes[2], two.nodes[3]);
    EXPECT_FALSE(two.remesher.SplitPoint(&loose, p));
    EXPECT_FALSE(loose.word.Has(W::kSplit));
}

TEST(qmmshRemesher, BoxAndDefaultSize)
{
    Built m;
    m.Add(-1, 2, 3), m.Add(3, 2, 3), m.Add(3, 5, 3), m.Add(-1, 5, 15);
    m.Add(100, 100, 100); // a node without a face is outside the box
    m.Triangle(0, 1, 2);
    m.Triangle(0, 2, 3);
    m.remesher.ComputeBoxAndDefaultSize();
    EXPECT_TRUE(m.remesher.GetBoxMinimum().Equals({-1, 2, 3}));
    EXPECT_TRUE(m.remesher.GetBoxMaximum().Equals({3, 5, 15}));
    // sqrt(16 + 9 + 144) = 13, so the default target is 0.325.
    EXPECT_DOUBLE_EQ(m.remesher.GetTargetLength(), 0.025 * 13.0); // diagonal of 4 x 3 x 12
    qmmshRemesher empty;
    // The earlier size of 7 must not survive: with no faces there is no box to measure, and the
    // target becomes 0.
    empty.SetTargetLength(7);
    empty.ComputeBoxAndDefaultSize();
    EXPECT_EQ(empty.GetTargetLength(), 0.0);
}

TEST(qmmshRemesher, WritesItsLinesOnlyWhenAsked)
{
    auto build = [](Built& m, int slivers) {
        // Ten triangles side by side, the last `slivers` of them flat.
        for (int i = 0; i < 10; ++i) {
            // Neighbours start 3 apart with a base of 1, so no nodes or edges are shared. A height
            // of 0.01 on that base makes a sliver.
            const double x = 3.0 * i, h = i >= 10 - slivers ? 0.01 : 1.0;
            m.Add(x, 0, 0), m.Add(x + 1, 0, 0), m.Add(x + 0.5, h, 0);
            m.Triangle(3 * i, 3 * i + 1, 3 * i + 2);
        }
    };
    Built quiet;
    build(quiet, 1);
    // Without a stream the share is still returned, as a fraction; the written line gives it as a
    // percentage.
    EXPECT_DOUBLE_EQ(quiet.remesher.SliverStatistics(), 0.1);
    Built m;
    build(m, 1);
    std::ostringstream out;
    m.remesher.SetProgress(&out);
    EXPECT_DOUBLE_EQ(m.remesher.SliverStatistics(), 0.1);
    EXPECT_EQ(out.str(), "Total faces: 10 Slivers: 1(10 %)\n");
    // All edges below 1.25 targets: one level, one swap pass.
    out.str("");
    // The longest side is about 1.12, far below the splitting limit of 125. Each edge has a single
    // face, so there is nothing to swap either, and the sliver is still counted at the end.
    m.remesher.SetTargetLength(100);
    m.remesher.MarkFeatureEdges(0);
    m.remesher.Refine(0);
    EXPECT_EQ(out.str(), "Refinement level 1\nSwapping edges\nTotal faces: 10 Slivers: 1(10 %)\n");
}

TEST(qmmshMesh, DumpListsNodesEdgesAndFacesNewestFirst)
{
    Built m;
    m.Add(0, 0, 0), m.Add(1, 0, 0), m.Add(0, 1.5, 0);
    m.Triangle(0, 1, 2);
    std::ostringstream out;
    m.remesher.Mesh().Dump(out);
    // Edges were made in the order 0-1, 1-2, 2-0 and appear with the highest number first, each
    // with its ends in the direction the triangle runs. A border edge gets one face line, as it
    // has no second face.
    EXPECT_EQ(out.str(), "Node locations...\n\n"
                         "2: 0 1.5 0\n1: 1 0 0\n0: 0 0 0\n\n"
                         "Edges...\n\n"
                         "2: 2 - 0\nFace 0: 0\n\n"
                         "1: 1 - 2\nFace 0: 0\n\n"
                         "0: 0 - 1\nFace 0: 0\n\n\n"
                         "Faces...\n\n"
                         "Face: 0: 0 - 1 - 2\nEdges: 0 - 1 - 2\n\n\n\n");
}

} // namespace remesher_test
