// Times the one-ray thickness run: the search structure build, the run per facet and the
// memory it takes, on OCCT hollow spheres and fine slabs from about 10^3 to 10^6 facets and
// on the STL models of occt-misc. Every run is repeated with the uniform grid's walk running
// to the grid's border instead of stopping early, and the two answers are compared facet by
// facet. Then the normal ray of every facet goes through the two-level grid (build time,
// time per ray, answers that differ from the uniform grid's, and the same early-stop check).
// When built with CGAL, the same rays (centroid along the normal, the facet itself skipped) are
// cast through a CGAL AABB tree of the same triangles: build and cast times, the ratio of the
// run and of the bare uniform-grid rays to CGAL's cast, of grid build plus run to CGAL's build
// plus cast, and the facets whose hit differs. Ends with the growth of the costs with the
// facet count and the meshes where the run, or grid build plus run, is slower than CGAL.
// Times are CPU seconds, each the fastest of a few repetitions (more for small meshes).
// Usage: thickness_kernel_bench [max facets [min facets]] (default 1100000 and 0): the meshes of that
// nominal size only.

#include "thickness/kernel/bench/BenchSupport.h"
#include "thickness/kernel/qmtklGrid.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklSession.h"
#include "thickness/kernel/qmtklTwoLevelGrid.h"
#include "thickness/kernel/qmtklUniformGrid.h"
#include "thickness/kernel/tests/KernelTestSupport.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <vector>

#ifdef HALVORY_HAVE_CGAL
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>
#endif

using namespace halvory::test;

namespace {

using halvory::bench::CpuSeconds;
using halvory::bench::Growth;
using halvory::bench::HeapInUse;

double Seconds(double t0)
{
    return CpuSeconds() - t0;
}

// Each timed step runs this many times and counts its fastest run: one run of a small mesh
// takes a millisecond or two, where a page fault or the machine's other work would decide.
int Repetitions(size_t facets)
{
    return int(std::clamp<size_t>(6000000 / std::max<size_t>(facets, 1), 2, 40));
}

long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Row {
    std::string name;
    int facets = 0;
    double grid = 0, run = 0, fullRun = 0; // seconds
    double gridMb = 0, bodyMb = 0;
    int stopDiffers = 0;
    int recordsDiffer = 0; // facets whose result changes when the grid reads planes from the facets
    double rays = 0; // the bare uniform-grid rays, one per facet
    double cgalBuild = -1, cgalCast = -1; // -1 without CGAL
    int cgalDiffers = 0; // another facet hit at another distance, or a hit on one side only
    int cgalTies = 0;    // another facet hit at the same distance (a ray through a shared edge)
};

#ifdef HALVORY_HAVE_CGAL
// The fastest of CGAL's set-ups for ray casts: plain double coordinates.
using Kernel = CGAL::Simple_cartesian<double>;
using Triangles = std::vector<Kernel::Triangle_3>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CGAL::AABB_triangle_primitive<Kernel, Triangles::const_iterator>>>;

Kernel::Point_3 ToPoint(const double* p)
{
    return Kernel::Point_3(p[0], p[1], p[2]);
}

// Casts every facet's ray (centroid along the normal, the facet itself skipped) through a CGAL
// tree and compares the first hit with the run's opposite facet and value (slivers, which the
// run skips, not counted): another facet at the same distance is a tie on a shared edge,
// anything else a difference. Each repetition times CGAL's build and cast and, just before,
// ours (ours(grid, run) builds the grid and runs once), so that both see the machine alike.
template <class Ours>
void CompareWithCgal(const std::vector<qmtklLibFacet*>& facets, const RunResults& run, Row& row, Ours ours)
{
    Triangles triangles;
    triangles.reserve(facets.size());
    for (const qmtklLibFacet* f : facets) {
        qmtklLibVertex* const* v = f->GetVertices();
        triangles.emplace_back(ToPoint(v[0]->Position()), ToPoint(v[1]->Position()), ToPoint(v[2]->Position()));
    }
    row.cgalBuild = 1e300;
    row.cgalCast = 1e300;
    std::vector<long> hits(facets.size(), -1);
    std::vector<double> distances(facets.size(), -1.0);
    for (int r = 0; r < Repetitions(facets.size()); ++r) {
        double grid = 0, runTime = 0;
        ours(grid, runTime);
        row.grid = std::min(row.grid, grid);
        row.run = std::min(row.run, runTime);
        double t0 = CpuSeconds();
        Tree tree(triangles.cbegin(), triangles.cend());
        tree.build();
        row.cgalBuild = std::min(row.cgalBuild, Seconds(t0));
        t0 = CpuSeconds();
        for (size_t k = 0; k < facets.size(); ++k) {
            const double* n = facets[k]->Normal();
            if (n[0] == 0 && n[1] == 0 && n[2] == 0)
                continue;
            double o[3];
            facets[k]->GetCentroid(o);
            const Kernel::Ray_3 ray(ToPoint(o), Kernel::Vector_3(n[0], n[1], n[2]));
            const auto self = triangles.cbegin() + long(k);
            const auto hit = tree.first_intersection(ray, [self](Triangles::const_iterator id) { return id == self; });
            if (!hit)
                continue;
            hits[k] = hit->second - triangles.cbegin();
            if (const Kernel::Point_3* p = boost::get<Kernel::Point_3>(&hit->first))
                distances[k] = std::sqrt(CGAL::squared_distance(*p, ray.source()));
            else if (const Kernel::Segment_3* s = boost::get<Kernel::Segment_3>(&hit->first))
                distances[k] = std::sqrt(std::min(CGAL::squared_distance(s->source(), ray.source()),
                                                  CGAL::squared_distance(s->target(), ray.source())));
        }
        row.cgalCast = std::min(row.cgalCast, Seconds(t0));
    }
    row.cgalDiffers = row.cgalTies = 0;
    for (size_t k = 0; k < facets.size(); ++k) {
        if (run.values[k] == -3.0)
            continue;
        const qmtklLibFacet* cgal = hits[k] >= 0 ? facets[size_t(hits[k])] : nullptr;
        const qmtklLibFacet* ours = run.values[k] > 0 ? run.opposite[k] : nullptr;
        if (cgal == ours)
            continue;
        if (cgal && ours && std::fabs(distances[k] - run.values[k]) <= 1e-9 * std::max(1.0, run.values[k]))
            ++row.cgalTies;
        else
            ++row.cgalDiffers;
    }
}
#endif

Row Measure(const std::string& name, const Mesh& mesh)
{
    Row row;
    row.name = name;
    const size_t heap0 = HeapInUse();
    qmtklSession* handle = nullptr;
    qmtklCreateSession(&handle);
    qmtklLibBody* body = qmtklAddBody(&handle, 0, nullptr, nullptr, 1.0);
    double t0 = CpuSeconds();
    // The normals go into the material, as the thickness methods need.
    if (mesh.shape)
        BuildFaceByFace(*body, mesh, true);
    else
        BuildMerged(*body, mesh, true);
    const double buildBody = Seconds(t0);
    const size_t heapBody = HeapInUse() - heap0;
    row.facets = body->GetFacetCount();
    row.bodyMb = heapBody / 1e6;

    // The search structure alone, as the run builds it (the fastest of a few builds).
    const int repetitions = Repetitions(size_t(row.facets));
    row.grid = 1e300;
    for (int r = 0; r < repetitions; ++r) {
        body->DropCurrentGrid();
        t0 = CpuSeconds();
        int cancel = 0;
        body->SetUp(body->GetMeanFacetSize() * 0.45, qmtkl1RayThicknessOfFacet, nullptr, &cancel);
        row.grid = std::min(row.grid, Seconds(t0));
        if (r == 0)
            row.gridMb = (HeapInUse() - heap0 - heapBody) / 1e6;
    }
    qmtklUniformGrid* uniform = static_cast<qmtklUniformGrid*>(body->GetCurrentGrid());

    qmtklParameters params;
    qmtklInitParameters(&params);
    int result = 0;
    row.run = 1e300;
    for (int r = 0; r < repetitions; ++r) {
        t0 = CpuSeconds();
        result = qmtklRun(&handle, &params, qmtkl1RayThicknessOfFacet, 0, 0, nullptr, nullptr);
        row.run = std::min(row.run, Seconds(t0));
    }
    const std::vector<qmtklLibFacet*> facets = Facets(*body);
    const RunResults early(facets);
    const int measured = early.measured;

    // The same run with the walk running to the border.
    uniform->SetEarlyStop(false);
    t0 = CpuSeconds();
    qmtklRun(&handle, &params, qmtkl1RayThicknessOfFacet, 0, 0, nullptr, nullptr);
    row.fullRun = Seconds(t0);
    uniform->SetEarlyStop(true);
    row.stopDiffers = int(early.Changed(facets).size());

    // And with the planes read from the facets instead of the grid's records.
    uniform->SetPlaneRecords(false);
    t0 = CpuSeconds();
    qmtklRun(&handle, &params, qmtkl1RayThicknessOfFacet, 0, 0, nullptr, nullptr);
    const double withoutRecords = Seconds(t0);
    uniform->SetPlaneRecords(true);
    row.recordsDiffer = int(early.Changed(facets).size());

    // The same rays bare, without the run around them.
    row.rays = 1e300;
    for (int r = 0; r < repetitions; ++r) {
        t0 = CpuSeconds();
        for (qmtklLibFacet* f : facets) {
            double o[3], d2;
            f->GetCentroid(o);
            uniform->FindNearestHit(o, f->Normal(), &params, d2, f);
        }
        row.rays = std::min(row.rays, Seconds(t0));
    }
#ifdef HALVORY_HAVE_CGAL
    CompareWithCgal(facets, early, row, [&](double& grid, double& runTime) {
        body->DropCurrentGrid();
        double t = CpuSeconds();
        int cancel = 0;
        body->SetUp(body->GetMeanFacetSize() * 0.45, qmtkl1RayThicknessOfFacet, nullptr, &cancel);
        grid = Seconds(t);
        t = CpuSeconds();
        qmtklRun(&handle, &params, qmtkl1RayThicknessOfFacet, 0, 0, nullptr, nullptr);
        runTime = Seconds(t);
    });
    uniform = static_cast<qmtklUniformGrid*>(body->GetCurrentGrid());
#endif

    std::printf("%-22s %9d facets  body %6.2f s %7.1f MB  grid %6.2f s %7.1f MB (%dx%dx%d)  run %7.2f s %6.2f us/facet"
                "  full walk %6.2f us/facet  early stop changed %d  measured %5.1f%%  result %d  process peak RSS so far %6.0f MB\n",
                name.c_str(), row.facets, buildBody, row.bodyMb, row.grid, row.gridMb, uniform->GetCountX(),
                uniform->GetCountY(), uniform->GetCountZ(), row.run, row.facets ? row.run / row.facets * 1e6 : 0.0,
                row.facets ? row.fullRun / row.facets * 1e6 : 0.0, row.stopDiffers,
                row.facets ? 100.0 * measured / row.facets : 0.0, result, PeakRssKb() / 1024.0);
    std::printf("%-22s %9s         without plane records: run %6.2f us/facet, results changed %d\n", "", "",
                row.facets ? withoutRecords / row.facets * 1e6 : 0.0, row.recordsDiffer);
    if (row.cgalCast > 0)
        std::printf("%-22s %9s         CGAL AABB tree: build %6.3f s (grid/CGAL %5.2f), cast %6.2f us/ray; "
                    "run/CGAL %5.2f, grid + run / CGAL build + cast %5.2f, bare grid rays/CGAL %5.2f; "
                    "hits that differ %d, ties on shared edges %d\n",
                    "", "", row.cgalBuild, row.grid / row.cgalBuild, row.cgalCast / row.facets * 1e6,
                    row.run / row.cgalCast, (row.grid + row.run) / (row.cgalBuild + row.cgalCast),
                    row.rays / row.cgalCast, row.cgalDiffers, row.cgalTies);
    else
        std::printf("%-22s %9s         CGAL not built in (the comparison needs Debian's libcgal-dev): skipped\n", "",
                    "");
    std::fflush(stdout);

    // One normal ray per facet through the two-level grid.
    t0 = CpuSeconds();
    const size_t heapBefore = HeapInUse();
    body->SelectGrid(body->GetMeanFacetSize() * 0.45, 1);
    auto* two = static_cast<qmtklTwoLevelGrid*>(body->GetCurrentGrid());
    for (qmtklLibFacet* f : facets)
        two->AddFacet(f);
    two->Finish(nullptr);
    const double buildTwo = Seconds(t0);
    const size_t heapTwo = HeapInUse() - heapBefore;
    int differ = 0, twoStopDiffers = 0;
    t0 = CpuSeconds();
    std::vector<double> twoAnswers;
    std::vector<const qmtklLibFacet*> twoHits;
    for (size_t k = 0; k < facets.size(); ++k) {
        double o[3], d2, u2;
        facets[k]->GetCentroid(o);
        twoHits.push_back(two->FindNearestHit(o, facets[k]->Normal(), &params, d2, facets[k]));
        twoAnswers.push_back(d2);
        uniform->FindNearestHit(o, facets[k]->Normal(), &params, u2, facets[k]);
        differ += std::fabs(u2 - d2) > 1e-9;
    }
    const double rays = Seconds(t0);
    two->SetEarlyStop(false);
    for (size_t k = 0; k < facets.size(); ++k) {
        double o[3], d2;
        facets[k]->GetCentroid(o);
        const qmtklLibFacet* hit = two->FindNearestHit(o, facets[k]->Normal(), &params, d2, facets[k]);
        twoStopDiffers += hit != twoHits[k] || d2 != twoAnswers[k];
    }
    std::printf("%-22s %9s         two-level grid: build %6.2f s %7.1f MB, uniform + two-level %7.2f us/ray, "
                "%d answers differ from the uniform grid's (edge grazes: their point-in-triangle tests differ), "
                "early stop changed %d\n",
                "", "", buildTwo, heapTwo / 1e6, facets.empty() ? 0.0 : rays / double(facets.size()) * 1e6, differ,
                twoStopDiffers);
    std::fflush(stdout);
    qmtklDeleteSession(&handle);
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    const long maxFacets = argc > 1 ? std::atol(argv[1]) : 1100000;
    const long minFacets = argc > 2 ? std::atol(argv[2]) : 0;
    std::vector<Row> rows;
    for (const BenchmarkMesh& m : BenchmarkMeshes()) {
        if (m.nominalFacets > maxFacets || m.nominalFacets < minFacets)
            continue;
        rows.push_back(Measure(m.name, m.make(m.arg)));
    }
    std::printf("\ngrowth with the facet count (cost ~ facets^b), within each family:\n");
    for (size_t i = 1; i < rows.size(); ++i) {
        const Row& a = rows[i - 1];
        const Row& b = rows[i];
        if (a.name.substr(0, 5) != b.name.substr(0, 5) || b.facets <= a.facets ||
            (a.name.rfind("sphere", 0) != 0 && a.name.rfind("slab", 0) != 0))
            continue;
        std::printf("  %-20s -> %-20s grid build b = %.2f  run b = %.2f  full-walk run b = %.2f  grid memory b = %.2f\n",
                    a.name.c_str(), b.name.c_str(), Growth(a.grid, a.facets, b.grid, b.facets),
                    Growth(a.run, a.facets, b.run, b.facets), Growth(a.fullRun, a.facets, b.fullRun, b.facets),
                    Growth(a.gridMb, a.facets, b.gridMb, b.facets));
    }
    int changed = 0, recordsChanged = 0;
    for (const Row& r : rows) {
        changed += r.stopDiffers;
        recordsChanged += r.recordsDiffer;
    }
    std::printf("\nfacets whose result the early stop changed, over all meshes: %d\n", changed);
    std::printf("facets whose result the plane records changed, over all meshes: %d\n", recordsChanged);
    std::printf("\nagainst CGAL (fastest of repeated runs; below 1 ours is faster):\n");
    int slower = 0;
    for (const Row& r : rows)
        if (r.cgalCast > 0) {
            const double run = r.run / r.cgalCast, both = (r.grid + r.run) / (r.cgalBuild + r.cgalCast);
            slower += run > 1.0 || both > 1.0;
            std::printf("  %-22s %9d facets  run/CGAL cast %5.2f  grid + run / CGAL build + cast %5.2f"
                        "  bare rays/CGAL %5.2f  grid build/CGAL build %5.2f  hits that differ %d  ties %d%s\n",
                        r.name.c_str(), r.facets, run, both, r.rays / r.cgalCast, r.grid / r.cgalBuild, r.cgalDiffers,
                        r.cgalTies, run > 1.0 || both > 1.0 ? "  SLOWER" : "");
        }
    if (rows.empty() || rows.front().cgalCast <= 0)
        std::printf("  not built with CGAL: install Debian's libcgal-dev and configure the bench again\n");
    else
        std::printf("meshes where the run or grid + run is slower than CGAL: %d\n", slower);
    return changed == 0 && recordsChanged == 0 ? 0 : 1;
}
