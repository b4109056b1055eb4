// Runs of the ray methods through the kernel's flat entry, on OCCT solids with known wall
// thickness, and the run's handling of cancel, failure and bad arguments.
#include "thickness/kernel/qmtklFacetDetails.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklOperation.h"
#include "thickness/kernel/qmtklSession.h"
#include "thickness/kernel/qmtklTwoLevelGrid.h"
#include "thickness/kernel/qmtklUniformGrid.h"
#include "thickness/kernel/tests/KernelTestSupport.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace session_test {

namespace {

using namespace halvory::test;

// The progress callback is a plain function: tests steer it through this.
std::function<long(int, int)> g_progress;
long Progress(int stage, int value)
{
    return g_progress ? g_progress(stage, value) : 1;
}

struct WallCase {
    const char* name;
    Mesh (*make)();
    double deflection;
    // Expected thickness at a facet from its centroid and inward normal; < 0: no analytic
    // value (then the exact solid is asked along the same ray).
    double (*expected)(const double c[3], const double n[3]);
};

constexpr double kPlateT = 3.0;
Mesh Plate() { return MeshBox(80, 50, kPlateT, 0.01); }
double PlateExpected(const double*, const double n[3])
{
    const double extents[3] = {80, 50, kPlateT};
    for (int a = 0; a < 3; ++a)
        if (std::fabs(n[a]) > 0.999)
            return extents[a];
    return -1;
}

// Short enough that the strips OCCT makes along a cylinder are not slivers.
Mesh Tube() { return MeshTube(20, 17.5, 10, 0.005); }
double TubeExpected(const double*, const double n[3])
{
    return std::fabs(n[2]) > 0.999 ? 10.0 : 2.5;
}

Mesh HollowSphere() { return MeshHollowSphere(25, 22, 0.02); }
double SphereExpected(const double*, const double*)
{
    return 3.0;
}

Mesh Rib() { return MeshRibbedPlate(0.01); }
Mesh Corner() { return MeshCorner(0.01); }
double FromSolid(const double*, const double*)
{
    return -1;
}

const WallCase kWalls[] = {
    {"plate", Plate, 0.01, PlateExpected},
    {"tube", Tube, 0.005, TubeExpected},
    {"hollow_sphere", HollowSphere, 0.02, SphereExpected},
    {"rib", Rib, 0.01, FromSolid},
    {"corner", Corner, 0.01, FromSolid},
};

void PrintTo(const WallCase& c, std::ostream* os)
{
    *os << c.name;
}

class RayThickness : public ::testing::TestWithParam<WallCase> {};

// Tolerance: the faceted walls lie within the chord deflection of the exact ones on both
// sides, and a ray from a facet centroid is off the exact normal by the facet's tilt, so a
// measured wall may differ from the exact one by up to 4 x the deflection.
TEST_P(RayThickness, OneRayMethodMeasuresKnownWalls)
{
    const WallCase& wall = GetParam();
    const Mesh mesh = wall.make();
    const ExactSolid solid(mesh);
    Session s(mesh);
    g_progress = nullptr;
    qmtklSetProgressCallback(&s.handle, Progress);
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtkl1RayThicknessOfFacet, 0, 0, nullptr, nullptr), qmtklRunSucceeded);
    const double tolerance = 4 * wall.deflection;
    int measured = 0, checked = 0, outside = 0, slivers = 0;
    for (qmtklLibFacet* f : Facets(*s.body)) {
        const double value = f->GetValue();
        if (value == -3.0) {
            ++slivers; // skipped by the first pass
            continue;
        }
        ASSERT_GT(value, 0.0) << "facet " << f->GetId() << " got " << value;
        ++measured;
        double c[3], n[3];
        f->GetCentroid(c);
        f->GetNormal(n);
        double expected = wall.expected(c, n);
        if (expected < 0)
            expected = solid.RayDistance(c, n, 1e-6);
        ASSERT_GT(expected, 0.0);
        ++checked;
        if (std::fabs(value - expected) > tolerance) {
            ++outside;
            ADD_FAILURE() << wall.name << " facet " << f->GetId() << ": " << value << " expected " << expected;
            if (outside > 5)
                return;
        }
        EXPECT_NE(f->GetOppositeFacet(), nullptr);
        EXPECT_EQ(f->GetSelected(), 0); // cleared after the run
    }
    EXPECT_GE(checked, 12);
    EXPECT_EQ(measured, checked);
    EXPECT_LT(slivers, checked / 10 + 1); // the walls are measured, not skipped
}

TEST_P(RayThickness, FiveRayMethodNeverExceedsTheOneRayValue)
{
    const WallCase& wall = GetParam();
    Session s(wall.make());
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtkl1RayThicknessOfFacet, 0, 0, nullptr, nullptr), 0);
    std::vector<double> oneRay;
    for (qmtklLibFacet* f : Facets(*s.body))
        oneRay.push_back(f->GetValue());
    s.params.recordDetails = 1;
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtkl5RayThicknessOfFacet, 0, 0, nullptr, nullptr), 0);
    size_t i = 0;
    for (qmtklLibFacet* f : Facets(*s.body)) {
        const double one = oneRay[i++];
        const double five = f->GetValue();
        if (one > 0) {
            // The normal ray is among the five; a tilted ray only ever shortens.
            EXPECT_LE(five, one + 1e-9);
            EXPECT_GT(five, 0.0);
            ASSERT_NE(f->GetDetails(), nullptr);
            EXPECT_EQ(f->GetDetails()->facetId, f->GetId());
            EXPECT_DOUBLE_EQ(f->GetDetails()->value, five);
            EXPECT_GE(f->GetDetails()->rayIndex, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Occt, RayThickness, ::testing::ValuesIn(kWalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(qmtklRun, BadArgumentsAreErrorsNotCrashes)
{
    Session s(MeshBox(10, 10, 2, 0.1));
    EXPECT_EQ(qmtklRun(&s.handle, &s.params, qmtkl1RayThicknessOfFacet, 42, 0, nullptr, nullptr),
              qmtklRunBadArguments);
    EXPECT_EQ(qmtklRun(&s.handle, nullptr, qmtkl1RayThicknessOfFacet, 0, 0, nullptr, nullptr), qmtklRunBadArguments);
    EXPECT_EQ(qmtklRun(&s.handle, &s.params, nullptr, 0, 0, nullptr, nullptr), qmtklRunBadArguments);
    qmtklSession* none = nullptr;
    EXPECT_EQ(qmtklRun(&none, &s.params, qmtkl1RayThicknessOfFacet, 0, 0, nullptr, nullptr), qmtklRunBadArguments);
    EXPECT_EQ(qmtklRun(nullptr, &s.params, qmtkl1RayThicknessOfFacet, 0, 0, nullptr, nullptr), qmtklRunBadArguments);
    EXPECT_EQ(qmtklGetBody(&s.handle, 1), nullptr);
    EXPECT_EQ(qmtklGetBody(&s.handle, -1), nullptr);
    EXPECT_EQ(qmtklGetBody(&s.handle, 0), s.body);
    EXPECT_EQ(qmtklFindBody(&s.handle, 0), s.body);
    EXPECT_EQ(qmtklGetBodyCount(&none), 0);
    // A body file that cannot be read: null, and the empty body stays in the session.
    EXPECT_EQ(qmtklAddBody(&s.handle, 5, nullptr, "/nonexistent.stl", 1.0), nullptr);
    EXPECT_EQ(qmtklGetBodyCount(&s.handle), 2);
    // An empty body has no search structure: a failure, never a success.
    EXPECT_EQ(qmtklRun(&s.handle, &s.params, qmtkl1RayThicknessOfFacet, 5, 0, nullptr, nullptr),
              qmtklRunNoSearchStructure);
    // Once the body has facets a new run builds a structure: the failed one was not kept.
    qmtklLibBody* late = qmtklFindBody(&s.handle, 5);
    BuildFaceByFace(*late, MeshBox(4, 4, 4, 0.1), true);
    EXPECT_EQ(qmtklRun(&s.handle, &s.params, qmtkl1RayThicknessOfFacet, 5, 0, nullptr, nullptr), qmtklRunSucceeded);
    EXPECT_NEAR(late->GetFace(0)->GetFacet(0)->GetValue(), 4.0, 1e-9);
    // Unknown face ids are skipped.
    const int ids[] = {77, 1};
    EXPECT_EQ(qmtklRun(&s.handle, &s.params, qmtkl1RayThicknessOfFacet, 0, 2, ids, nullptr), qmtklRunSucceeded);
    qmtklDeleteSession(&none); // harmless
    qmtklDeleteSession(nullptr);
}

TEST(qmtklRun, FlatBodyFailsInsteadOfSucceeding)
{
    qmtklSession* handle = nullptr;
    qmtklCreateSession(&handle);
    qmtklLibBody* body = qmtklAddBody(&handle, 0, nullptr, nullptr, 1.0);
    qmtklLibFace* face = body->AddFace(1, nullptr);
    face->AddFacet(face->AddVertex(0, 0, 0, nullptr), face->AddVertex(1, 0, 0, nullptr),
                   face->AddVertex(0, 1, 0, nullptr), 1, nullptr)
        ->ComputeNormal();
    body->BuildTopology();
    qmtklParameters params;
    qmtklInitParameters(&params);
    EXPECT_EQ(qmtklRun(&handle, &params, qmtkl1RayThicknessOfFacet, 0, 0, nullptr, nullptr), qmtklRunNoSearchStructure);
    EXPECT_EQ(face->GetFacet(0)->GetValue(), -1.0);
    qmtklDeleteSession(&handle);
    EXPECT_EQ(handle, nullptr);
}

TEST(qmtklRun, CancelDuringTheBuildOrTheWalkResetsEverything)
{
    // A cancel while the search structure is built (stage 0 or 1) is a cancel too: the run
    // never answers it as a success. The same for the k-d tree grid of the sphere methods.
    struct Case {
        qmtklFacetCallback method;
        int cancelStage;
        int expected;
    };
    const Case cases[] = {
        {qmtkl1RayThicknessOfFacet, 0, qmtklRunCancelled},   {qmtkl1RayThicknessOfFacet, 1, qmtklRunCancelled},
        {qmtkl1RayThicknessOfFacet, 3, qmtklRunCancelled},   {qmtkl1RayThicknessOfFacet, 2, qmtklRunCancelled},
        {qmtklSphereThicknessOfFacet, 1, qmtklRunCancelled}, {qmtklSphereThicknessOfFacet, 3, qmtklRunCancelled},
        {qmtklSphereClearanceOfFacet, 1, qmtklRunCancelled}, {qmtkl5RayThicknessOfFacet, 3, qmtklRunCancelled},
    };
    for (const Case& k : cases) {
        Session s(MeshBox(20, 10, 3, 0.05));
        qmtklSetProgressCallback(&s.handle, Progress);
        // A first, complete run leaves values that the cancelled one must reset.
        g_progress = nullptr;
        ASSERT_EQ(qmtklRun(&s.handle, &s.params, k.method, 0, 0, nullptr, nullptr), 0);
        s.body->DeleteGrids(); // so that the next run builds (and reports stage 1) again
        int calls = 0;
        g_progress = [&](int stage, int) -> long {
            ++calls;
            return stage == k.cancelStage ? 0 : 1;
        };
        EXPECT_EQ(qmtklRun(&s.handle, &s.params, k.method, 0, 0, nullptr, nullptr), k.expected)
            << "stage " << k.cancelStage;
        for (qmtklLibFacet* f : Facets(*s.body))
            ASSERT_EQ(f->GetValue(), -1.0);
        if (k.cancelStage <= 1) {
            EXPECT_EQ(s.body->GetGridCount(), 0); // the half-built structure is not kept
        }
        g_progress = nullptr;
    }
}

TEST(qmtklRun, ProgressStagesAndGridReuse)
{
    Session s(MeshBox(20, 10, 3, 0.05));
    qmtklSetProgressCallback(&s.handle, Progress);
    std::vector<int> count(4, 0);
    std::vector<int> last(4, 0);
    g_progress = [&](int stage, int value) -> long {
        ++count[size_t(stage)];
        last[size_t(stage)] = value;
        return 1;
    };
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtkl1RayThicknessOfFacet, 0, 0, nullptr, nullptr), 0);
    const int n = s.body->GetFacetCount();
    EXPECT_EQ(count[0], 1);
    EXPECT_EQ(last[0], n);
    EXPECT_EQ(count[1], n);
    EXPECT_EQ(count[2], 2); // before each pass
    EXPECT_EQ(count[3], n); // the box has no slivers and every face is reached in the first pass
    std::fill(count.begin(), count.end(), 0);
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtkl1RayThicknessOfFacet, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(count[1], 0); // the grid is reused
    EXPECT_EQ(s.body->GetGridCount(), 1);
    g_progress = nullptr;
}

TEST(qmtklRun, RegionAndFaceSelection)
{
    Session s(MeshBox(20, 10, 3, 0.05));
    qmtklSetProgressCallback(&s.handle, Progress);
    int stage3 = 0;
    g_progress = [&](int stage, int) -> long {
        stage3 += stage == 3;
        return 1;
    };
    const double nowhere[6] = {100, 100, 100, 101, 101, 101};
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtkl1RayThicknessOfFacet, 0, 0, nullptr, nowhere), 0);
    for (qmtklLibFacet* f : Facets(*s.body))
        ASSERT_EQ(f->GetValue(), -1.0);
    EXPECT_EQ(stage3, s.body->GetFacetCount()); // still reported for every facet
    g_progress = nullptr;

    // Only face 1: the other faces keep -1, face 1's facets are measured.
    const int one[] = {1};
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtkl1RayThicknessOfFacet, 0, 1, one, nullptr), 0);
    for (int fi = 0; fi < s.body->GetFaceCount(); ++fi) {
        qmtklLibFace* face = s.body->GetFace(fi);
        for (int i = 0; i < face->GetFacetCount(); ++i) {
            if (face->GetId() == 1) {
                EXPECT_GT(face->GetFacet(i)->GetValue(), 0.0);
            } else {
                EXPECT_EQ(face->GetFacet(i)->GetValue(), -1.0);
            }
        }
    }
}

TEST(qmtklRun, FaceWithoutFacetsLeavesEverythingToTheSecondPass)
{
    Session s(MeshBox(20, 10, 3, 0.05));
    s.body->AddFace(99, nullptr); // no facets
    // A sliver alone in its own face, inside the box.
    qmtklLibFace* own = s.body->AddFace(98, nullptr);
    qmtklLibFacet* sliver = own->AddFacet(own->AddVertex(0.5, 0.5, 1, nullptr), own->AddVertex(9.5, 0.5, 1, nullptr),
                                          own->AddVertex(5, 0.52, 1, nullptr), 5000, nullptr);
    ASSERT_NE(sliver, nullptr);
    sliver->ComputeNormal();
    ASSERT_EQ(sliver->IsSliver(), 1);
    s.body->BuildTopology();

    // Walked first: the first pass skips the sliver.
    const int ordered[] = {98, 1};
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtkl1RayThicknessOfFacet, 0, 2, ordered, nullptr), 0);
    EXPECT_EQ(sliver->GetValue(), -3.0);

    // Behind a face without facets the first pass stops at once; the second pass computes
    // every facet, the sliver too.
    const int emptyFirst[] = {99, 98, 1};
    ASSERT_EQ(qmtklRun(&s.handle, &s.params, qmtkl1RayThicknessOfFacet, 0, 3, emptyFirst, nullptr), 0);
    EXPECT_NE(sliver->GetValue(), -3.0);
    EXPECT_NE(sliver->GetValue(), -1.0);
    qmtklLibFace* face = s.body->FindFace(1);
    for (int i = 0; i < face->GetFacetCount(); ++i)
        EXPECT_GT(face->GetFacet(i)->GetValue(), 0.0);
}

// The ray walks stop once no later cell can hold a nearer hit. On every mesh of the benchmark
// (up to HALVORY_KERNEL_TEST_MAX_FACETS facets, 30000 unless set; the benchmark program
// checks the larger ones the same way) and on a body with very large cells, the ray runs with
// the walk stopping early must give exactly what walks to the grid's border give: the same
// value and the same opposite facet for every facet; likewise every normal ray through the
// two-level grid.
TEST(qmtklRun, EarlyStopOfTheWalkChangesNoResult)
{
    const char* limitText = std::getenv("HALVORY_KERNEL_TEST_MAX_FACETS");
    const long limit = limitText ? std::atol(limitText) : 30000;
    std::vector<BenchmarkMesh> meshes = BenchmarkMeshes();
    // Cells of several hundred millimetres, where the look-up tolerance in cell units exceeds
    // any fixed slack.
    meshes.push_back({"large housing", 0, [](const std::string&) { return MeshHousing(9000, 6000, 4000, 600, 40); },
                      ""});
    int checkedMeshes = 0;
    for (const BenchmarkMesh& m : meshes) {
        if (m.nominalFacets > limit)
            continue;
        SCOPED_TRACE(m.name);
        const Mesh mesh = m.make(m.arg);
        Session s;
        s.body = qmtklAddBody(&s.handle, 0, nullptr, nullptr, 1.0);
        if (mesh.shape)
            BuildFaceByFace(*s.body, mesh, true);
        else
            BuildMerged(*s.body, mesh, true);
        qmtklInitParameters(&s.params);
        const std::vector<qmtklLibFacet*> facets = Facets(*s.body);
        ASSERT_FALSE(facets.empty());
        // The five-ray method and the two-level grid on the smaller meshes.
        const bool small = facets.size() <= 10000;
        for (qmtklFacetCallback method : {qmtkl1RayThicknessOfFacet, qmtkl5RayThicknessOfFacet}) {
            if (method == qmtkl5RayThicknessOfFacet && !small)
                continue;
            ASSERT_EQ(qmtklRun(&s.handle, &s.params, method, 0, 0, nullptr, nullptr), qmtklRunSucceeded);
            auto* grid = dynamic_cast<qmtklUniformGrid*>(s.body->GetCurrentGrid());
            ASSERT_NE(grid, nullptr);
            const RunResults early(facets);
            EXPECT_GT(early.measured, int(facets.size()) / 4); // the rays do find walls
            grid->SetEarlyStop(false);
            ASSERT_EQ(qmtklRun(&s.handle, &s.params, method, 0, 0, nullptr, nullptr), qmtklRunSucceeded);
            grid->SetEarlyStop(true);
            const std::vector<const qmtklLibFacet*> changed = early.Changed(facets);
            EXPECT_EQ(changed.size(), 0u);
            for (size_t i = 0; i < changed.size() && i < 3; ++i)
                ADD_FAILURE() << "facet " << changed[i]->GetId() << " got " << changed[i]->GetValue()
                              << " without the early stop";
        }
        if (small) {
            s.body->SelectGrid(s.body->GetMeanFacetSize() * 0.45, 1);
            auto* two = dynamic_cast<qmtklTwoLevelGrid*>(s.body->GetCurrentGrid());
            ASSERT_NE(two, nullptr);
            for (qmtklLibFacet* f : facets)
                two->AddFacet(f);
            two->Finish(nullptr);
            int changed = 0;
            for (qmtklLibFacet* f : facets) {
                double o[3], early, full;
                f->GetCentroid(o);
                two->SetEarlyStop(true);
                const qmtklLibFacet* a = two->FindNearestHit(o, f->Normal(), &s.params, early, f);
                two->SetEarlyStop(false);
                const qmtklLibFacet* b = two->FindNearestHit(o, f->Normal(), &s.params, full, f);
                changed += a != b || early != full;
            }
            EXPECT_EQ(changed, 0);
        }
        ++checkedMeshes;
    }
    EXPECT_GE(checkedMeshes, 8);
}

TEST(qmtklOperation, FiveRayDirections)
{
    qmtklLibBody body(0, nullptr);
    qmtklLibFace* face = body.AddFace(1, nullptr);
    qmtklLibFacet* down = face->AddFacet(face->AddVertex(0, 0, 0, nullptr), face->AddVertex(0, 1, 0, nullptr),
                                         face->AddVertex(1, 0, 0, nullptr), 1, nullptr);
    down->ComputeNormal();
    ASSERT_EQ(down->Normal()[2], -1.0);
    qmtkl5RayThickness method;
    QMFpArray<qmtklDirection> dirs;
    method.GetDirections(down, dirs);
    ASSERT_EQ(dirs.GetSize(), 5);
    const double h = 1 / std::sqrt(2.0);
    const double expected[5][3] = {{0, 0, -1}, {h, 0, -h}, {0, h, -h}, {-h, 0, -h}, {0, -h, -h}};
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(dirs[i].v[k], expected[i][k], 1e-12) << i;
    // A general normal: four tilts at 45 degrees.
    qmtklLibFacet* tilted = face->AddFacet(face->AddVertex(0, 0, 0.3, nullptr), face->AddVertex(2, 0.5, 0, nullptr),
                                           face->AddVertex(0.2, 1, 1, nullptr), 2, nullptr);
    tilted->ComputeNormal();
    method.GetDirections(tilted, dirs);
    ASSERT_EQ(dirs.GetSize(), 5);
    for (int i = 1; i < 5; ++i)
        EXPECT_NEAR(qmtklDot3(dirs[i].v, tilted->Normal()), h, 1e-9);
    // No normal: only the zero ray, which hits nothing.
    qmtklLibFacet* flat = face->AddFacet(face->AddVertex(5, 0, 0, nullptr), face->AddVertex(6, 0, 0, nullptr),
                                         face->AddVertex(7, 0, 0, nullptr), 3, nullptr);
    method.GetDirections(flat, dirs);
    EXPECT_EQ(dirs.GetSize(), 1);
    for (double x : dirs[0].v)
        EXPECT_FALSE(std::isnan(x));
}

TEST(qmtklOperation, AcceptanceAngle)
{
    qmtklLibBody body(0, nullptr);
    qmtklLibFace* face = body.AddFace(1, nullptr);
    auto facet = [&](double nx, double ny, double nz) {
        qmtklLibFacet* f = face->AddFacet(face->AddVertex(nx * 10 + 1, ny * 10, nz * 10, nullptr),
                                          face->AddVertex(nx * 10, ny * 10 + 1, nz * 10, nullptr),
                                          face->AddVertex(nx * 10, ny * 10, nz * 10 + 1, nullptr), 1, nullptr);
        double n[3] = {nx, ny, nz};
        f->SetNormal(n);
        return f;
    };
    qmtklLibFacet* a = facet(0, 0, 1);
    qmtklParameters params;
    qmtklInitParameters(&params);
    qmtkl1RayThickness method;
    const double c75 = std::cos(75 * 3.14159265358979323846 / 180);
    struct Case {
        double nz;
        int accepted;
    };
    const Case cases[] = {{-1, 1}, {-c75 - 1e-3, 1}, {-c75 + 1e-3, 0}, {0, 0}, {1, 0}};
    for (const Case& k : cases) {
        const double ny = std::sqrt(1 - k.nz * k.nz);
        EXPECT_EQ(method.AcceptHit(a, facet(0, ny, k.nz), &params), k.accepted) << k.nz;
    }
}

} // namespace

} // namespace session_test
