/*
 * Checks the behaviour the grid base class supplies by itself, without real facets. A stub derived
 * class answers the sphere test from a fixed radius, so the base class's radius search has a known
 * result. The other tests cover creation and deletion of grids and the default replies of queries
 * the stub leaves alone.
 */
#include "thickness/kernel/qmtklGrid.h"
#include "thickness/kernel/qmtklParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace grid_test {

namespace {

// A search structure whose spheres are empty up to a fixed radius: enough to drive the base
// class's bisection.
class RadiusLimitGrid final : public qmtklGrid {
public:
    explicit RadiusLimitGrid(double limit) : m_limit(limit) {}
    int GetKind() const override { return 99; }
    void Finish(void*) override {}
    void AddFacet(qmtklLibFacet*) override {}
    qmtklLibFacet* FindNearestHit(const double[3], const double[3], const qmtklParameters*, double& d2,
                                  const qmtklLibFacet*) override
    {
        // 1e9 is the distance reported with a null facet when a ray hits nothing.
        d2 = 1e9;
        return nullptr;
    }
    int IsSphereEmpty(const qmtklLibFacet*, const double[3], const double[3], double radius) override
    {
        ++evaluations;
        // The answer flips once, from 1 to 0, as the radius grows past the limit; bisection relies
        // on that single switch.
        return radius <= m_limit;
    }
    int evaluations = 0;

private:
    double m_limit;
};

TEST(qmtklGrid, FactoryRefusesUnknownKinds)
{
    for (int kind : {-1, 4, 17})
        EXPECT_EQ(qmtklCreateGrid(nullptr, 1.0, kind), nullptr);
    qmtklGrid* none = nullptr;
    qmtklDeleteGrid(none);
    EXPECT_EQ(none, nullptr);
    qmtklGrid* some = new RadiusLimitGrid(1);
    qmtklDeleteGrid(some);
    EXPECT_EQ(some, nullptr);
}

TEST(qmtklGrid, BaseAnswersOfTheOptionalQueries)
{
    RadiusLimitGrid grid(1);
    const double p[3] = {0, 0, 0};
    // 42 is a marker: a query without a result must leave the caller's distance untouched.
    double d2 = 42;
    EXPECT_EQ(grid.FindFarthestHit(p, p, d2), nullptr);
    EXPECT_EQ(d2, 42.0);
    EXPECT_EQ(grid.CutSection(p, p, nullptr), -1);
    EXPECT_EQ(grid.IsValid(), 1);
    EXPECT_EQ(grid.GetCellSize(), 0.0);
    double r = 5;
    EXPECT_EQ(grid.FindFacetNear(p, r), nullptr);
}

TEST(qmtklGrid, SphereRadiusBisectionConvergesOnTheLimit)
{
    qmtklParameters params;
    qmtklInitParameters(&params);
    struct Case {
        double limit;
        double end;
    };
    const Case cases[] = {{2.0, 10.0}, {0.3, 10.0}, {100.0, 10.0}, {0.0, 10.0}};
    for (const Case& c : cases) {
        RadiusLimitGrid grid(c.limit);
        const double start[3] = {0, 0, 0};
        double end[3] = {0, 0, c.end};
        const double r = grid.GetSphereRadius(&params, nullptr, start, end);
        EXPECT_LE(grid.evaluations, 21);
        EXPECT_FALSE(std::isnan(r));
        // The start is the origin, so the search spans c.end: limit 100 is capped at 10, while 0.3
        // stays 0.3.
        const double expected = std::min(c.limit, c.end);
        EXPECT_NEAR(r, expected, 2 * params.tolerance + 1e-9) << c.limit;
    }
}

} // namespace

} // namespace grid_test
