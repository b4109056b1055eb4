// Distances between two groups of bodies, checked facet by facet against OCCT's exact distance
// from the facet's centroid to the other group's solids; the two-way variant, progress and
// cancelling, and refused arguments.
#include "thickness/kernel/qmtklBodyDistance.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklSession.h"
#include "thickness/kernel/tests/KernelTestSupport.h"
#include "thickness/kernel/tests/OcctMeshes.h"
#include "thickness/kernel/tests/OcctSolidPairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace body_distance_test {

namespace {

using namespace halvory::test;

// The facets' limit: distances below it count as touching.
constexpr double kLimit = 1e-3;
constexpr double kDeflection = 0.01;

// Progress reports of the session's callback, with a cancel on the n-th report of a stage.
struct Progress {
    std::vector<std::pair<int, int>> reports;
    int cancelStage = -1;
    int cancelAfter = 0;

    // The stage-3 reports after the k-th stage-2 report (k from 1).
    std::vector<int> Measured(int direction) const
    {
        std::vector<int> out;
        int seen = 0;
        for (const auto& [stage, value] : reports) {
            if (stage == 2)
                ++seen;
            else if (stage == 3 && seen == direction)
                out.push_back(value);
        }
        return out;
    }
};

Progress* g_progress = nullptr;

long Report(int stage, int value)
{
    g_progress->reports.emplace_back(stage, value);
    if (stage == g_progress->cancelStage && --g_progress->cancelAfter == 0)
        return 0;
    return 1;
}

struct Bodies {
    Bodies()
    {
        qmtklCreateSession(&handle);
        g_progress = &progress;
        qmtklSetProgressCallback(&handle, Report);
    }
    ~Bodies()
    {
        qmtklDeleteSession(&handle);
        g_progress = nullptr;
    }
    Bodies(const Bodies&) = delete;
    Bodies& operator=(const Bodies&) = delete;

    qmtklLibBody* Add(const Mesh& mesh)
    {
        qmtklLibBody* body = qmtklAddBody(&handle, next++, nullptr, nullptr, 1.0);
        BuildFaceByFace(*body, mesh, true);
        return body;
    }

    qmtklSession* handle = nullptr;
    Progress progress;
    int next = 0;
};

std::vector<qmtklLibFacet*> FacetsOf(const std::vector<qmtklLibBody*>& bodies)
{
    std::vector<qmtklLibFacet*> out;
    for (qmtklLibBody* body : bodies)
        for (qmtklLibFacet* f : Facets(*body))
            out.push_back(f);
    return out;
}

bool BelongsTo(const qmtklLibFacet* f, const std::vector<qmtklLibBody*>& bodies)
{
    return f && f->GetFace() && std::find(bodies.begin(), bodies.end(), f->GetFace()->GetBody()) != bodies.end();
}

// Every facet's value is the distance from its centroid to the exact solids, within the
// solids' chord deflection and the limit (the search keeps a facet found within the limit of
// the nearest), and its opposite facet belongs to the other group.
void ExpectExactDistances(const std::vector<qmtklLibFacet*>& facets, const std::vector<const Mesh*>& solids,
                          const std::vector<qmtklLibBody*>& other, const char* name, double (*exact)(const double*) = nullptr)
{
    int outside = 0;
    for (qmtklLibFacet* f : facets) {
        double c[3];
        f->GetCentroid(c);
        const double expected = exact ? exact(c) : DistanceToSolids(solids, c);
        ASSERT_GE(f->GetValue(), 0.0) << name << " facet " << f->GetId();
        if (std::fabs(f->GetValue() - expected) > kDeflection + kLimit + 1e-9 && ++outside < 6) {
            ADD_FAILURE() << name << " facet " << f->GetId() << " at (" << c[0] << ", " << c[1] << ", " << c[2]
                          << "): " << f->GetValue() << " expected " << expected;
        }
        EXPECT_TRUE(BelongsTo(f->GetOppositeFacet(), other)) << name << " facet " << f->GetId();
    }
    EXPECT_EQ(outside, 0) << name;
}

struct Pair {
    const char* name;
    Mesh (*a)();
    std::vector<Mesh> (*b)();
};

const Pair kPairs[] = {
    // A fine slab (z from -3 to 0) under a plate 2 above it.
    {"parallel plates", [] { return MeshFineSlab(20, 3); },
     [] { return std::vector<Mesh>{MeshBoxBetween({0, 0, 2}, {20, 20, 4}, kDeflection)}; }},
    // A pin of radius 4.5 through a hole of radius 5, sticking out on both sides.
    {"pin in a hole", [] { return MeshPin(4.5, -2, 12, kDeflection); },
     [] { return std::vector<Mesh>{MeshPlateWithHole(20, 10, 5, kDeflection)}; }},
    // A bar between two boxes, 1 from each: over the first box's extent alone, the second's
    // facets would be missing.
    {"two disjoint boxes", [] { return MeshBoxBetween({11, 2, 2}, {29, 8, 8}, kDeflection); },
     [] {
         return std::vector<Mesh>{MeshBoxBetween({0, 0, 0}, {10, 10, 10}, kDeflection),
                                  MeshBoxBetween({30, 0, 0}, {40, 10, 10}, kDeflection)};
     }},
    // A short pin under a plate, 0.5 above it, with a far box listed first: the plate lies
    // wholly outside the first body's box.
    {"far box first", [] { return MeshPin(3, 1, 3, kDeflection); },
     [] {
         return std::vector<Mesh>{MeshBoxBetween({30, -5, 0}, {40, 5, 10}, kDeflection),
                                  MeshBoxBetween({-10, -10, 3.5}, {10, 10, 6}, kDeflection)};
     }},
};

TEST(qmtklBodyDistance, EveryFacetGetsTheDistanceToTheOtherGroup)
{
    for (const Pair& pair : kPairs) {
        Bodies s;
        const Mesh aMesh = pair.a();
        const std::vector<Mesh> bMeshes = pair.b();
        std::vector<qmtklLibBody*> a{s.Add(aMesh)}, b;
        std::vector<const Mesh*> solids;
        for (const Mesh& m : bMeshes) {
            b.push_back(s.Add(m));
            solids.push_back(&m);
        }
        ASSERT_EQ(qmtklBodyDistanceOneWay(&s.handle, a.data(), int(a.size()), b.data(), int(b.size()), kLimit), 0)
            << pair.name;
        ExpectExactDistances(FacetsOf(a), solids, b, pair.name);
        // One way only: the second group is not measured.
        for (qmtklLibFacet* f : FacetsOf(b))
            ASSERT_EQ(f->GetValue(), -1.0) << pair.name;
        // Progress: the second group's facets while the tree is built, then one report per
        // facet measured, counting every facet of A.
        const int facetsA = int(FacetsOf(a).size()), facetsB = int(FacetsOf(b).size());
        ASSERT_FALSE(s.progress.reports.empty());
        EXPECT_EQ(s.progress.reports.front(), std::make_pair(0, facetsB)) << pair.name;
        std::vector<int> built;
        for (const auto& [stage, value] : s.progress.reports)
            if (stage == 1)
                built.push_back(value);
        ASSERT_EQ(int(built.size()), facetsB) << pair.name;
        EXPECT_EQ(built.back(), facetsB) << pair.name;
        const std::vector<int> measured = s.progress.Measured(1);
        ASSERT_EQ(int(measured.size()), facetsA) << pair.name;
        EXPECT_EQ(measured.back(), facetsA) << pair.name;
        // Measured again: every facet is visited now, nothing changes and nothing is reported.
        const RunResults before(FacetsOf(a));
        s.progress.reports.clear();
        ASSERT_EQ(qmtklBodyDistanceOneWay(&s.handle, a.data(), 1, b.data(), int(b.size()), kLimit), 0);
        EXPECT_TRUE(before.Changed(FacetsOf(a)).empty()) << pair.name;
        EXPECT_TRUE(s.progress.Measured(1).empty()) << pair.name;
    }
}

TEST(qmtklBodyDistance, NothingNearerThanHalfTheDiagonalGivesHalfTheDiagonal)
{
    Bodies s;
    qmtklLibBody* a = s.Add(MeshBoxBetween({0, 0, 0}, {1, 2, 2}, kDeflection));
    qmtklLibBody* b = s.Add(MeshBoxBetween({10, 0, 0}, {11, 2, 2}, kDeflection));
    ASSERT_EQ(qmtklBodyDistanceOneWay(&s.handle, &a, 1, &b, 1, kLimit), 0);
    for (qmtklLibFacet* f : Facets(*a)) {
        EXPECT_DOUBLE_EQ(f->GetValue(), 1.5) << f->GetId();
        EXPECT_EQ(f->GetOppositeFacet(), nullptr) << f->GetId();
    }
}

// Distance from p to the slab [-10, 10] x [-10, 10] x [-3, 0].
double DistanceToSlab(const double p[3])
{
    const double lo[3] = {-10, -10, -3}, hi[3] = {10, 10, 0};
    double s = 0;
    for (int i = 0; i < 3; ++i) {
        const double d = std::max({lo[i] - p[i], 0.0, p[i] - hi[i]});
        s += d * d;
    }
    return std::sqrt(s);
}

// A pin standing on a slab: the slab's facets under the pin touch it, and so do the facets of
// the pin's foot, which the first direction settles.
TEST(qmtklBodyDistance, BothWaysSettleTheTouchingPartnersFirst)
{
    Bodies s;
    Mesh slab = MeshFineSlab(20, 3);
    for (MeshFace& face : slab.faces)
        for (Point& p : face.nodes) {
            p[0] -= 10;
            p[1] -= 10;
        }
    const Mesh pin = MeshPin(3, 0, 4, kDeflection);
    std::vector<qmtklLibBody*> a{s.Add(slab)}, b{s.Add(pin)};
    ASSERT_EQ(qmtklBodyDistance(&s.handle, a.data(), 1, b.data(), 1, kLimit), 0);
    ExpectExactDistances(FacetsOf(a), {&pin}, b, "slab");

    // Partners of the touching slab facets: 0, visited, pointing back at a touching facet.
    std::set<const qmtklLibFacet*> settled;
    int touching = 0;
    for (qmtklLibFacet* f : FacetsOf(a))
        if (f->GetValue() == 0.0) {
            ++touching;
            ASSERT_NE(f->GetOppositeFacet(), nullptr);
            settled.insert(f->GetOppositeFacet());
        }
    EXPECT_GT(touching, 20);
    ASSERT_FALSE(settled.empty());
    for (const qmtklLibFacet* g : settled) {
        EXPECT_EQ(g->GetValue(), 0.0);
        EXPECT_EQ(g->GetVisited(), 1);
        ASSERT_TRUE(BelongsTo(g->GetOppositeFacet(), a));
        EXPECT_EQ(g->GetOppositeFacet()->GetValue(), 0.0);
        EXPECT_EQ(g->GetOppositeFacet()->GetOppositeFacet(), g);
    }
    // The second direction measures only the rest of the pin, and gets their distances to the
    // slab right.
    const std::vector<qmtklLibFacet*> pinFacets = FacetsOf(b);
    EXPECT_EQ(s.progress.Measured(2).size(), pinFacets.size() - settled.size());
    std::vector<qmtklLibFacet*> rest;
    for (qmtklLibFacet* g : pinFacets)
        if (!settled.count(g))
            rest.push_back(g);
    ExpectExactDistances(rest, {}, a, "pin", DistanceToSlab);
}

struct Cancel {
    const char* name;
    int stage;
    int after; // the n-th report of the stage answers 0
    int measured; // facets of A measured before the run stops
};

TEST(qmtklBodyDistance, CancelStopsTheMeasuring)
{
    const Cancel cases[] = {
        {"at the start", 0, 1, 0},
        {"while the tree is built", 1, 5, 0},
        {"at the last facet of the tree", 1, 24, 0},
        {"before measuring", 2, 1, 0},
        {"after five facets", 3, 5, 5},
    };
    for (const Cancel& k : cases) {
        Bodies s;
        const Mesh bar = MeshBoxBetween({11, 2, 2}, {29, 8, 8}, kDeflection);
        const std::vector<Mesh> boxes{MeshBoxBetween({0, 0, 0}, {10, 10, 10}, kDeflection),
                                      MeshBoxBetween({30, 0, 0}, {40, 10, 10}, kDeflection)};
        std::vector<qmtklLibBody*> a{s.Add(bar)}, b{s.Add(boxes[0]), s.Add(boxes[1])};
        ASSERT_EQ(FacetsOf(b).size(), 24u);
        s.progress.cancelStage = k.stage;
        s.progress.cancelAfter = k.after;
        EXPECT_EQ(qmtklBodyDistance(&s.handle, a.data(), 1, b.data(), 2, kLimit), 1) << k.name;
        int measured = 0;
        for (qmtklLibFacet* f : FacetsOf(a)) {
            measured += f->GetVisited();
            // Unmeasured facets carry at most a measured neighbour's value as a seed.
            if (k.measured == 0) {
                EXPECT_EQ(f->GetValue(), -1.0) << k.name;
            }
        }
        EXPECT_EQ(measured, k.measured) << k.name;
        for (qmtklLibFacet* g : FacetsOf(b))
            EXPECT_EQ(g->GetVisited(), 0) << k.name;
        // Nothing is reset: measuring again finishes the rest.
        s.progress.cancelStage = -1;
        ASSERT_EQ(qmtklBodyDistanceOneWay(&s.handle, a.data(), 1, b.data(), 2, kLimit), 0) << k.name;
        std::vector<const Mesh*> solids{&boxes[0], &boxes[1]};
        ExpectExactDistances(FacetsOf(a), solids, b, k.name);
    }
}

TEST(qmtklBodyDistance, BadArgumentsAreRefused)
{
    Bodies s;
    qmtklLibBody* a = s.Add(MeshBoxBetween({0, 0, 0}, {1, 1, 1}, kDeflection));
    qmtklLibBody* b = s.Add(MeshBoxBetween({2, 0, 0}, {3, 1, 1}, kDeflection));
    qmtklLibBody* none = nullptr;
    qmtklSession* noSession = nullptr;
    struct Case {
        const char* name;
        qmtklSession** handle;
        qmtklLibBody* const* groupA;
        int countA;
        qmtklLibBody* const* groupB;
        int countB;
        double limit;
    };
    const Case cases[] = {
        {"no handle", nullptr, &a, 1, &b, 1, kLimit},
        {"no session", &noSession, &a, 1, &b, 1, kLimit},
        {"no first group", &s.handle, nullptr, 1, &b, 1, kLimit},
        {"a missing body", &s.handle, &a, 1, &none, 1, kLimit},
        {"an empty second group", &s.handle, &a, 1, &b, 0, kLimit},
        {"a negative count", &s.handle, &a, -1, &b, 1, kLimit},
        {"a negative limit", &s.handle, &a, 1, &b, 1, -0.5},
        {"a limit that is not a number", &s.handle, &a, 1, &b, 1, NAN},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(qmtklBodyDistance(k.handle, k.groupA, k.countA, k.groupB, k.countB, k.limit), -1) << k.name;
        EXPECT_EQ(qmtklBodyDistanceOneWay(k.handle, k.groupA, k.countA, k.groupB, k.countB, k.limit), -1)
            << k.name;
    }
    for (qmtklLibFacet* f : FacetsOf({a, b}))
        ASSERT_EQ(f->GetVisited(), 0);
    EXPECT_TRUE(s.progress.reports.empty());
    // An empty first group has nothing to measure.
    EXPECT_EQ(qmtklBodyDistance(&s.handle, nullptr, 0, &b, 1, kLimit), 0);
}

} // namespace

} // namespace body_distance_test
