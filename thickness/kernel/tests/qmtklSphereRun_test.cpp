// Runs of the sphere, clearance and section methods through the kernel's flat entry on OCCT
// solids with known walls, and the session's scaling of bodies.
#include "thickness/kernel/qmtklFacetDetails.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklGrid.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklOperation.h"
#include "thickness/kernel/qmtklSectionFace.h"
#include "thickness/kernel/qmtklSession.h"
#include "thickness/kernel/tests/KernelTestSupport.h"
#include "thickness/kernel/tests/OcctMeshes.h"
#include "thickness/kernel/tests/OcctSolidPairs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace sphere_run_test {

namespace {

using namespace halvory::test;

struct SphereWall {
    const char* name;
    Mesh (*make)();
    double wall;
    double deflection;
    // Facets far enough from other walls that the inscribed sphere meets the opposite wall.
    bool (*clear)(const double c[3], const double n[3]);
};

void PrintTo(const SphereWall& c, std::ostream* os)
{
    *os << c.name;
}

const SphereWall kSphereWalls[] = {
    // A 40 x 40 x 3 slab with a fine top, so that many facets lie away from the rims.
    {"plate", [] { return MeshFineSlab(40, 3); }, 3.0, 0.01,
     [](const double c[3], const double n[3]) {
         return std::fabs(n[2]) > 0.999 && c[0] > 2 && c[0] < 38 && c[1] > 2 && c[1] < 38;
     }},
    {"tube", [] { return MeshTube(20, 17.5, 10, 0.005); }, 2.5, 0.005,
     [](const double c[3], const double n[3]) { return std::fabs(n[2]) < 1e-3 && c[2] > 2 && c[2] < 8; }},
    {"hollow_sphere", [] { return MeshHollowSphere(25, 22, 0.02); }, 3.0, 0.02,
     [](const double*, const double*) { return true; }},
};

class SphereThickness : public ::testing::TestWithParam<SphereWall> {};

// Tolerance: as for the ray methods, 4 x the chord deflection; the sphere touches the facets,
// which lie within the deflection of the exact walls.
TEST_P(SphereThickness, MeasuresKnownWalls)
{
    const SphereWall& wall = GetParam();
    Session s(wall.make());
    s.params.recordDetails = 1;
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtklSphereThicknessOfFacet, 0, 0, nullptr, nullptr), qmtklRunSucceeded);
    ASSERT_NE(s.body->GetCurrentGrid(), nullptr);
    EXPECT_EQ(s.body->GetCurrentGrid()->GetKind(), 2);
    const double tolerance = 4 * wall.deflection;
    int checked = 0, outside = 0;
    for (qmtklLibFacet* f : Facets(*s.body)) {
        const double value = f->GetValue();
        if (value == -3.0)
            continue; // a sliver skipped by the first pass
        ASSERT_GE(value, 0.0) << wall.name << " facet " << f->GetId();
        // The sphere has to fit between the walls.
        EXPECT_LE(value, wall.wall + tolerance) << wall.name << " facet " << f->GetId();
        double c[3], n[3];
        f->GetCentroid(c);
        f->GetNormal(n);
        if (!wall.clear(c, n))
            continue;
        ++checked;
        if (std::fabs(value - wall.wall) > tolerance && ++outside < 6) {
            ADD_FAILURE() << wall.name << " facet " << f->GetId() << ": " << value << " expected " << wall.wall;
        }
        ASSERT_NE(f->GetDetails(), nullptr);
        EXPECT_DOUBLE_EQ(f->GetDetails()->value, value);
        EXPECT_EQ(f->GetDetails()->rayIndex, -1);
        EXPECT_NEAR(f->GetDetails()->centre[2], c[2] + value / 2 * n[2], 1e-9);
    }
    EXPECT_GT(checked, 10);
    EXPECT_EQ(outside, 0);

    // A second run reuses the k-d tree grid; a ray run adds the uniform grid beside it.
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtklSphereThicknessOfFacet, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(s.body->GetGridCount(), 1);
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtkl1RayThicknessOfFacet, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(s.body->GetGridCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Occt, SphereThickness, ::testing::ValuesIn(kSphereWalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(qmtklRun, SphereMethodZeroesWallsBelowTheTolerance)
{
    Session s(MeshBox(40, 30, 0.5, 0.01));
    s.params.tolerance = 0.6;
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtklSphereThicknessOfFacet, 0, 0, nullptr, nullptr), 0);
    int zeroed = 0;
    for (qmtklLibFacet* f : Facets(*s.body)) {
        if (f->GetValue() == -3.0)
            continue; // the thin sides are slivers
        ASSERT_EQ(f->GetValue(), 0.0);
        ++zeroed;
    }
    EXPECT_GT(zeroed, 0);
}

// Whether the sphere of a clearance diameter touching a facet from outside meets the body, by
// brute force over every facet (facets parallel to the measured one not counted).
bool ClearanceSphereTouches(const std::vector<qmtklLibFacet*>& facets, qmtklLibFacet* f, double diameter)
{
    double c[3];
    f->GetCentroid(c);
    for (int k = 0; k < 3; ++k)
        c[k] -= diameter / 2 * f->Normal()[k];
    const double clearance = BruteClearance(facets, c, f);
    return clearance * clearance < diameter * diameter / 4 + 1e-5;
}

TEST(qmtklRun, ClearanceMethod)
{
    struct Case {
        const char* name;
        Mesh (*make)();
        double diameter;
        int free;    // facets whose sphere is free at least
        int blocked; // facets whose sphere meets the body at least
    };
    const Case cases[] = {
        // Every sphere outside a box is free.
        {"box", [] { return MeshBox(20, 10, 3, 0.05); }, 2.0, 12, 0},
        // A slot 3 wide blocks a sphere of 4 on its floor and walls, not on the top.
        {"slot narrower than the sphere", [] { return MeshSlottedBlock(3, 0.05); }, 4.0, 4, 6},
        // A sphere of 2 fits in the slot except near its inner corners.
        {"slot wider than the sphere", [] { return MeshSlottedBlock(3, 0.05); }, 2.0, 4, 1},
    };
    for (const Case& k : cases) {
        Session s(k.make());
        s.params.clearanceDiameter = k.diameter;
        s.params.recordDetails = 1;
        ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtklSphereClearanceOfFacet, 0, 0, nullptr, nullptr), 0) << k.name;
        const std::vector<qmtklLibFacet*> facets = Facets(*s.body);
        int free = 0, blocked = 0;
        for (qmtklLibFacet* f : facets) {
            if (f->GetValue() == -3.0)
                continue; // a sliver, skipped
            const bool touches = ClearanceSphereTouches(facets, f, k.diameter);
            ASSERT_EQ(f->GetValue(), touches ? k.diameter : 0.0) << k.name << " facet " << f->GetId();
            (touches ? blocked : free)++;
            ASSERT_EQ(f->GetDetails() != nullptr, touches) << k.name << " facet " << f->GetId();
            double c[3];
            f->GetCentroid(c);
            if (std::string(k.name) == "slot narrower than the sphere") {
                const bool inSlot = c[0] > 18.5 - 1e-9 && c[0] < 21.5 + 1e-9 && c[2] > 5 - 1e-9;
                if (inSlot) {
                    EXPECT_EQ(f->GetValue(), k.diameter) << "slot facet " << f->GetId();
                }
                if (std::fabs(c[2] - 10) < 1e-9 || std::fabs(c[2]) < 1e-9) {
                    EXPECT_EQ(f->GetValue(), 0.0) << "top or bottom facet " << f->GetId();
                }
            }
        }
        EXPECT_GE(free, k.free) << k.name;
        EXPECT_GE(blocked, k.blocked) << k.name;
    }
    // A diameter of 0 leaves the facets untouched.
    Session s(MeshBox(20, 10, 3, 0.05));
    s.params.clearanceDiameter = 0.0;
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtklSphereClearanceOfFacet, 0, 0, nullptr, nullptr), 0);
    for (qmtklLibFacet* f : Facets(*s.body))
        ASSERT_EQ(f->GetValue(), -1.0);
}

// The section method on facets of a section face lying inside a plate (z from 0 to 3), at
// z = 1: the nearest wall is the bottom, 1 away.
TEST(qmtklRun, SectionMethodMeasuresToTheNearestWall)
{
    Session s(MeshBox(20, 10, 3, 0.05));
    qmtklSectionFace* section = s.body->AddSectionFace();
    auto add = [&](double x, double y, int id) {
        qmtklLibFacet* f = section->AddFacet(section->AddVertex(x, y, 1, nullptr),
                                             section->AddVertex(x + 1, y, 1, nullptr),
                                             section->AddVertex(x, y + 1, 1, nullptr), id, nullptr);
        f->ComputeNormal();
        return f;
    };
    qmtklLibFacet* seeded = add(5, 5, 0);
    qmtklLibFacet* fresh = add(10, 5, 1);
    qmtklLibFacet* lateral = add(19.2, 5, 2); // nearer to the side wall x = 20 than to the bottom
    section->LinkVertexFacets();
    // Without a structure to measure against: a failure, nothing written.
    EXPECT_EQ(qmtklRun(&s.handle, &s.params, qmtklSectionThicknessOfFacet, 0, 0, nullptr, nullptr),
              qmtklRunNoSearchStructure);
    s.body->BuildRayGrid();
    seeded->SetValue(5.0); // a first guess survives into the run
    s.params.recordDetails = 1;
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtklSectionThicknessOfFacet, 0, 0, nullptr, nullptr), 0);
    for (qmtklLibFacet* f : {seeded, fresh})
        EXPECT_NEAR(f->GetValue(), 1.0, 1e-9);
    EXPECT_NEAR(lateral->GetValue(), 20 - (19.2 + 1.0 / 3), 1e-9);
    EXPECT_NE(seeded->GetOppositeFacet(), nullptr);
    ASSERT_NE(fresh->GetDetails(), nullptr);
    EXPECT_DOUBLE_EQ(fresh->GetDetails()->value, fresh->GetValue());
    // Body facets are not touched by a section run (no reset, no selection).
    for (qmtklLibFacet* f : Facets(*s.body))
        EXPECT_EQ(f->GetSelected(), 0);
    // A second run computes again (an unknown position in the list is skipped).
    for (qmtklLibFacet* f : {seeded, fresh, lateral})
        f->SetValue(-1.0);
    const int positions[] = {7, 0};
    EXPECT_EQ(qmtklRun(&s.handle, &s.params, qmtklSectionThicknessOfFacet, 0, 2, positions, nullptr), 0);
    for (qmtklLibFacet* f : {seeded, fresh})
        EXPECT_NEAR(f->GetValue(), 1.0, 1e-9);
}

// A section facet 1 above the plate's bottom: whatever first guess it carries, it gets the
// distance to the nearest wall, and 0 only when that distance is below the tolerance.
TEST(qmtklRun, SectionMethodSeedsNeverDecideTheDistance)
{
    struct Case {
        double seed; // -1: none
        double tolerance;
        double expected;
    };
    const Case cases[] = {
        {5.0, 0.01, 1.0},   // the wall lies within twice the seed
        {-1.0, 0.01, 1.0},  // no seed: the wide search
        {0.3, 0.01, 1.0},   // nothing within twice the seed: the wide search
        {0.004, 0.01, 1.0}, // twice the seed below the tolerance: searched, not taken as the value
        {0.001, 0.01, 1.0}, // four times the seed below the tolerance: searched, not zeroed
        {5.0, 1.5, 0.0},    // the wall lies nearer than the tolerance, found by either search
        {-1.0, 1.5, 0.0},
        {5.0, 0.9, 1.0},
        {-1.0, 0.9, 1.0},
    };
    for (const Case& k : cases) {
        Session s(MeshBox(20, 10, 3, 0.05));
        qmtklSectionFace* section = s.body->AddSectionFace();
        qmtklLibFacet* f = section->AddFacet(section->AddVertex(9, 4, 1, nullptr),
                                             section->AddVertex(10, 4, 1, nullptr),
                                             section->AddVertex(9, 5, 1, nullptr), 0, nullptr);
        f->ComputeNormal();
        section->LinkVertexFacets();
        s.body->BuildRayGrid();
        f->SetValue(k.seed);
        s.params.tolerance = k.tolerance;
        ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtklSectionThicknessOfFacet, 0, 0, nullptr, nullptr), 0);
        // A facet found within the tolerance of the nearest one ends the search.
        if (k.expected == 0.0) {
            EXPECT_EQ(f->GetValue(), 0.0) << "seed " << k.seed << " tolerance " << k.tolerance;
        } else {
            EXPECT_GE(f->GetValue(), k.expected - 1e-9) << "seed " << k.seed << " tolerance " << k.tolerance;
            EXPECT_LE(f->GetValue(), k.expected + k.tolerance) << "seed " << k.seed << " tolerance " << k.tolerance;
        }
        EXPECT_NE(f->GetOppositeFacet(), nullptr) << "seed " << k.seed << " tolerance " << k.tolerance;
    }
}

TEST(qmtklScaleBodies, PowersOfTenFromTheExtents)
{
    struct Case {
        double dx, dy, dz;
        double scale;
    };
    const Case cases[] = {
        {2, 3, 4, 100},     // digits(2) = 0
        {0.5, 3, 4, 1000},  // smallest extent 0.5
        {5, 30, 40, 100},   // smallest extent 5
        {20, 50, 5000, 0.1}, // largest extent 5000
        {9, 50, 900, 1},    // between 9 and 1000: unchanged
    };
    for (const Case& k : cases) {
        qmtklSession* handle = nullptr;
        qmtklCreateSession(&handle);
        qmtklLibBody* body = qmtklAddBody(&handle, 0, nullptr, nullptr, 1.0);
        BuildFaceByFace(*body, MeshBox(k.dx, k.dy, k.dz, 0.5), true);
        qmtklLibFacet* facet = body->GetFace(0)->GetFacet(0);
        double before[3];
        facet->GetVertices()[1]->GetPosition(before);
        facet->SetValue(2.0);
        qmtklScaleBodies(&handle);
        EXPECT_DOUBLE_EQ(qmtklGetScaleFactor(), k.scale) << k.dx;
        double box[6];
        body->GetBox(box);
        EXPECT_NEAR(box[5] - box[2], k.dz * k.scale, 1e-9 * k.dz * k.scale);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(facet->GetVertices()[1]->Position()[a], before[a] * k.scale, 1e-9);
        EXPECT_DOUBLE_EQ(facet->GetValueUnscaled(), 2.0 / k.scale);
        // A run on the scaled body measures scaled walls.
        qmtklParameters params;
        qmtklInitParameters(&params);
        ASSERT_EQ(qmtklRun(&handle, &params, qmtkl1RayThicknessOfFacet, 0, 0, nullptr, nullptr), 0);
        const double wall = facet->GetValue() / k.scale;
        if (facet->GetValue() != -3.0) { // a long thin facet of the flattest boxes is a sliver
            EXPECT_TRUE(std::fabs(wall - k.dx) < 1e-6 * k.dx || std::fabs(wall - k.dy) < 1e-6 * k.dy ||
                        std::fabs(wall - k.dz) < 1e-6 * k.dz)
                << wall;
        }
        qmtklDeleteSession(&handle);
    }
    // A session without bodies leaves the factor at 1.
    qmtklSession* handle = nullptr;
    qmtklCreateSession(&handle);
    qmtklScaleBodies(&handle);
    EXPECT_EQ(qmtklGetScaleFactor(), 1.0);
    qmtklScaleBodies(nullptr);
    qmtklDeleteSession(&handle);
}

TEST(qmtklScaleBodies, SurfaceRadiiFollowTheFactor)
{
    qmtklSession* handle = nullptr;
    qmtklCreateSession(&handle);
    qmtklLibBody* body = qmtklAddBody(&handle, 0, nullptr, nullptr, 1.0);
    BuildFaceByFace(*body, MeshCylinder(2, 3, 0.05), true);
    qmtklSurfaceInfo cylinder;
    cylinder.type = 2;
    cylinder.radius = 2;
    cylinder.defined = 1;
    body->GetFace(0)->SetSurface(cylinder);
    qmtklScaleSurfaceRadii(&handle); // factor 1: nothing changes
    EXPECT_EQ(body->GetFace(0)->GetSurfaceRadius(), 2.0);
    qmtklScaleBodies(&handle);
    ASSERT_EQ(qmtklGetScaleFactor(), 100.0);
    qmtklScaleSurfaceRadii(&handle);
    EXPECT_EQ(body->GetFace(0)->GetSurfaceRadius(), 200.0);
    qmtklDeleteSession(&handle);
    // Back to the default for the other tests of this process.
    qmtklSession* empty = nullptr;
    qmtklCreateSession(&empty);
    qmtklScaleBodies(&empty);
    qmtklDeleteSession(&empty);
}

} // namespace

} // namespace sphere_run_test
