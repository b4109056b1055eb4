#include "thickness/kernel/kdTree.h"
#include "thickness/kernel/qmtklLibVertex.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace kd_tree_test {

namespace {

struct Hash {
    Hash() : tree(1e-5) { tree.SetCapacity(10); }
    // The merging insert of a body, on the hash alone.
    qmtklLibVertex* Add(double x, double y, double z)
    {
        auto v = std::make_unique<qmtklLibVertex>(x, y, z, int(owned.size()), nullptr);
        kdTree* leaf = nullptr;
        if (qmtklEntity* match = tree.FindMatch(v.get(), leaf))
            return static_cast<qmtklLibVertex*>(match);
        if (leaf)
            leaf->Insert(v.get());
        owned.push_back(std::move(v));
        return owned.back().get();
    }
    qmtklKdTreeHash tree;
    std::vector<std::unique_ptr<qmtklLibVertex>> owned;
};

TEST(kdTree, LongestAxisPrefersTheLaterAxisOnTies)
{
    qmtklKdTreeHash tree(1e-5);
    struct Case {
        double ex, ey, ez;
        int axis;
    };
    const Case cases[] = {{1, 1, 1, 2}, {2, 2, 1, 1}, {3, 1, 3, 2}, {3, 1, 2, 0}, {1, 3, 2, 1}, {0, 0, 0, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(tree.LongestAxis(c.ex, c.ey, c.ez), c.axis) << c.ex << " " << c.ey << " " << c.ez;
}

TEST(kdTree, EleventhVertexSplitsTheRootAlongZ)
{
    Hash h;
    for (int i = 0; i < 10; ++i)
        h.Add(i, 2 * i, i % 2 ? 5.0 : -5.0);
    EXPECT_TRUE(h.tree.IsLeaf());
    EXPECT_EQ(h.tree.GetEntityCount(), 10);
    h.Add(100, 100, 100);
    ASSERT_FALSE(h.tree.IsLeaf());
    EXPECT_EQ(h.tree.GetEntityCount(), 0);
    const double* low = h.tree.GetLow()->GetNodeBox();
    const double* high = h.tree.GetHigh()->GetNodeBox();
    EXPECT_NEAR(low[5], 0.5e-5, 1e-12); // z split, overlapping by 1e-5
    EXPECT_NEAR(high[2], -0.5e-5, 1e-12);
    EXPECT_EQ(low[3], 1e12); // x untouched
    // Every vertex is found again after the split.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(h.Add(i, 2 * i, i % 2 ? 5.0 : -5.0), h.owned[size_t(i)].get());
    EXPECT_EQ(h.owned.size(), 11u);
}

TEST(kdTree, MergesWithinToleranceOnly)
{
    Hash h;
    qmtklLibVertex* a = h.Add(1, 2, 3);
    EXPECT_EQ(h.Add(1 + 5e-6, 2 - 5e-6, 3 + 5e-6), a);
    EXPECT_NE(h.Add(1 + 2e-5, 2, 3), a);
    EXPECT_EQ(h.owned.size(), 2u);
}

TEST(kdTree, VertexOnTheSplitPlaneIsFoundFromEitherSide)
{
    Hash h;
    qmtklLibVertex* mid = h.Add(0, 0, 3e-6); // within 5e-6 of the z middle plane
    for (int i = 0; i < 20; ++i)
        h.Add(i + 1, i, i % 2 ? 7.0 : -7.0);
    ASSERT_FALSE(h.tree.IsLeaf());
    EXPECT_EQ(h.Add(0, 0, 3e-6 + 6e-6), mid);  // probe above the plane
    EXPECT_EQ(h.Add(0, 0, 3e-6 - 8e-6), mid);  // probe below it
    // Stored in the leaves on both sides of the plane.
    QMFpArray<kdTree*> leaves;
    h.tree.CollectLeaves(mid, leaves);
    ASSERT_GE(leaves.GetSize(), 2);
    for (kdTree* leaf : leaves)
        EXPECT_EQ(leaf->FindEqual(mid), mid);
}

TEST(kdTree, LeafBelowTheMinimumVolumeNeverSplits)
{
    qmtklKdTreeHash tree(1.0); // minimum volume 1
    tree.SetCapacity(2);
    const double box[6] = {0, 0, 0, 0.5, 0.5, 0.5};
    tree.SetBox(box);
    std::vector<std::unique_ptr<qmtklLibVertex>> vertices;
    for (int i = 0; i < 50; ++i) {
        vertices.push_back(std::make_unique<qmtklLibVertex>(0.01 * i, 0.1, 0.1, i, nullptr));
        EXPECT_EQ(tree.Insert(vertices.back().get()), 1);
    }
    EXPECT_TRUE(tree.IsLeaf());
    EXPECT_EQ(tree.GetEntityCount(), 50);
}

TEST(kdTree, EntityOutsideEveryLeafIsNotStored)
{
    qmtklKdTreeHash tree(1e-5);
    qmtklLibVertex far(2e12, 0, 0, 0, nullptr);
    kdTree* leaf = &tree;
    EXPECT_EQ(tree.FindMatch(&far, leaf), nullptr);
    EXPECT_EQ(leaf, nullptr);
    EXPECT_EQ(tree.Overlaps(&far), 0);
}

TEST(kdTree, ManyVerticesMergeLikeABruteForceSearch)
{
    Hash h;
    // A lattice with every point given twice, the second time slightly moved.
    int distinct = 0;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            for (int k = 0; k < 6; ++k) {
                qmtklLibVertex* first = h.Add(i * 0.1, j * 0.1, k * 0.1);
                ++distinct;
                ASSERT_EQ(h.Add(i * 0.1 + 3e-6, j * 0.1 - 3e-6, k * 0.1), first);
            }
    EXPECT_EQ(int(h.owned.size()), distinct);
}

TEST(kdTree, LookUpsFindWhatAWalkFromTheRootFinds)
{
    // Each look-up against the leaves a walk from the root gives (the first one receives a new
    // vertex) and the first of them holding an equal vertex: runs of near points, jumps across
    // the model, and points on and beside the middle planes the splits leave, where a walk
    // enters both halves.
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> points;
    };
    auto lattice = [](double step, double offset) {
        std::vector<std::array<double, 3>> points;
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j)
                for (int k = 0; k < 9; ++k)
                    points.push_back({{offset + i * step, offset + j * step, offset + k * step}});
        return points;
    };
    auto jumps = [] {
        std::vector<std::array<double, 3>> points;
        unsigned state = 5;
        auto next = [&state] {
            state = state * 1103515245u + 12345u;
            return double((state >> 8) & 0xFFFF) / 65535.0;
        };
        for (int i = 0; i < 1500; ++i)
            points.push_back({{200 * next() - 100, 200 * next() - 100, 50 * next()}});
        return points;
    };
    auto planes = [] {
        // The box 0..8 on the root's middle planes, and points within and just beyond the
        // overlap of the halves around planes further down.
        std::vector<std::array<double, 3>> points;
        const double beside[] = {0.0, 3e-6, -3e-6, 1.2e-5, -1.2e-5, 1.6e-5, -1.6e-5, 4.0, 4.0 + 1.4e-5, 2.0 - 1.6e-5};
        for (double a : beside)
            for (int i = 0; i <= 8; ++i)
                for (int j = 0; j <= 8; j += 2) {
                    points.push_back({{a, double(i), double(j)}});
                    points.push_back({{double(i), a, double(j)}});
                    points.push_back({{double(j), double(i), a}});
                }
        return points;
    };
    const Case cases[] = {
        {"a lattice walked in order", lattice(0.5, 0.25)},
        {"a lattice from the origin", lattice(1.0, 0.0)},
        {"jumps across the model", jumps()},
        {"on and beside the middle planes", planes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hash h;
        int merged = 0;
        for (int round = 0; round < 2; ++round)
            for (const auto& p : c.points) {
                auto v = std::make_unique<qmtklLibVertex>(p[0], p[1], p[2], int(h.owned.size()), nullptr);
                QMFpArray<kdTree*> walked;
                h.tree.CollectLeaves(v.get(), walked);
                qmtklEntity* expected = nullptr;
                for (kdTree* leaf : walked)
                    if ((expected = leaf->FindEqual(v.get())))
                        break;
                kdTree* leaf = nullptr;
                qmtklEntity* match = h.tree.FindMatch(v.get(), leaf);
                ASSERT_EQ(match, expected) << p[0] << " " << p[1] << " " << p[2];
                ASSERT_EQ(leaf, walked.GetSize() > 0 ? walked[0] : nullptr);
                if (match) {
                    ++merged;
                    continue;
                }
                ASSERT_NE(leaf, nullptr);
                leaf->Insert(v.get());
                h.owned.push_back(std::move(v));
            }
        // The second round finds every point of the first again.
        EXPECT_GE(merged, int(c.points.size()));
    }
}

} // namespace

} // namespace kd_tree_test
