// Times the sphere and clearance methods and the distance between two bodies on OCCT hollow
// spheres and fine slabs from about 10^3 to 10^6 facets and on the STL models of occt-misc:
// the k-d tree build, microseconds per facet and the memory the structures take, then the
// growth of the costs with the facet count. Then the multi grid's sphere test against the
// uniform grid's on the same spheres: build, time per test and answers that differ.
// The distance measures the body against a copy of itself moved by a twentieth of its largest
// extent. Times are CPU seconds.
// Usage: thickness_methods_bench [max facets [min facets]] (default 1100000 and 0): the meshes of that
// nominal size only.

#include "thickness/kernel/bench/BenchSupport.h"
#include "thickness/kernel/qmtklBodyDistance.h"
#include "thickness/kernel/qmtklGrid.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklMultiGrid.h"
#include "thickness/kernel/qmtklSession.h"
#include "thickness/kernel/qmtklUniformGrid.h"
#include "thickness/kernel/tests/KernelTestSupport.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <random>
#include <string>
#include <time.h>
#include <vector>

using namespace halvory::test;

namespace {

using halvory::bench::CpuSeconds;
using halvory::bench::Growth;
using halvory::bench::HeapInUse;

struct Row {
    std::string name;
    int facets = 0;
    double tree = 0, sphere = 0, clearance = 0, distance = 0; // seconds
    double treeMb = 0;
};

void Build(qmtklLibBody& body, const Mesh& mesh)
{
    // The normals go into the material, as the thickness methods need.
    if (mesh.shape)
        BuildFaceByFace(body, mesh, true);
    else
        BuildMerged(body, mesh, true);
}

double PerFacet(double seconds, int facets)
{
    return facets ? seconds / facets * 1e6 : 0.0;
}

Row Methods(const std::string& name, const Mesh& mesh)
{
    Row row;
    row.name = name;
    qmtklSession* handle = nullptr;
    qmtklCreateSession(&handle);
    qmtklLibBody* body = qmtklAddBody(&handle, 0, nullptr, nullptr, 1.0);
    Build(*body, mesh);
    row.facets = body->GetFacetCount();
    double box[6];
    body->GetBox(box);
    const double extent = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]});

    // The k-d tree as the sphere run builds it; the run then reuses it.
    size_t heap0 = HeapInUse();
    double t0 = CpuSeconds();
    int cancel = 0;
    body->SetUp(1.1 * body->GetMeanFacetSize(), qmtklSphereThicknessOfFacet, nullptr, &cancel);
    row.tree = CpuSeconds() - t0;
    row.treeMb = (HeapInUse() - heap0) / 1e6;

    qmtklParameters params;
    qmtklInitParameters(&params);
    t0 = CpuSeconds();
    const int sphereResult = qmtklRun(&handle, &params, qmtklSphereThicknessOfFacet, 0, 0, nullptr, nullptr);
    row.sphere = CpuSeconds() - t0;
    const std::vector<qmtklLibFacet*> facets = Facets(*body);
    int measured = 0;
    for (qmtklLibFacet* f : facets)
        measured += f->GetValue() > 0;

    // Clearance spheres of a fiftieth of the largest extent.
    params.clearanceDiameter = extent / 50;
    t0 = CpuSeconds();
    const int clearanceResult = qmtklRun(&handle, &params, qmtklSphereClearanceOfFacet, 0, 0, nullptr, nullptr);
    row.clearance = CpuSeconds() - t0;
    int blocked = 0;
    for (qmtklLibFacet* f : facets)
        blocked += f->GetValue() > 0;

    // The distance to a moved copy, one way, its tree included.
    qmtklLibBody* copy = qmtklAddBody(&handle, 1, nullptr, nullptr, 1.0);
    Mesh moved = mesh;
    for (MeshFace& face : moved.faces)
        for (Point& p : face.nodes)
            p[0] += extent / 20;
    Build(*copy, moved);
    body->ResetResults();
    heap0 = HeapInUse();
    t0 = CpuSeconds();
    const int distanceResult = qmtklBodyDistanceOneWay(&handle, &body, 1, &copy, 1, 1e-3);
    row.distance = CpuSeconds() - t0;

    std::printf("%-22s %8d facets  k-d tree %6.2f s %7.1f MB  sphere %7.2f us/facet (%5.1f%% measured, result %d)"
                "  clearance %6.2f us/facet (%5.1f%% blocked, result %d)  distance %6.2f us/facet (result %d)\n",
                name.c_str(), row.facets, row.tree, row.treeMb, PerFacet(row.sphere, row.facets),
                row.facets ? 100.0 * measured / row.facets : 0.0, sphereResult, PerFacet(row.clearance, row.facets),
                row.facets ? 100.0 * blocked / row.facets : 0.0, clearanceResult, PerFacet(row.distance, row.facets),
                distanceResult);
    std::fflush(stdout);
    qmtklDeleteSession(&handle);
    return row;
}

// A sphere the bisection of the sphere radius asks about: touching the facet at its centroid
// from inside.
struct Probe {
    qmtklLibFacet* facet;
    double start[3];
    double centre[3];
    double radius;
};

void MultiAgainstUniform(const std::string& name, const Mesh& mesh)
{
    qmtklLibBody body(0, nullptr);
    Build(body, mesh);
    const std::vector<qmtklLibFacet*> facets = Facets(body);
    if (facets.empty())
        return;
    const double size = 1.1 * body.GetMeanFacetSize();
    size_t heap0 = HeapInUse();
    double t0 = CpuSeconds();
    qmtklUniformGrid uniform(&body, size);
    for (qmtklLibFacet* f : facets)
        uniform.AddFacet(f);
    const double uniformBuild = CpuSeconds() - t0;
    const double uniformMb = (HeapInUse() - heap0) / 1e6;
    heap0 = HeapInUse();
    t0 = CpuSeconds();
    qmtklMultiGrid multi(&body, size);
    for (qmtklLibFacet* f : facets)
        multi.AddFacet(f);
    const double multiBuild = CpuSeconds() - t0;
    const double multiMb = (HeapInUse() - heap0) / 1e6;

    std::mt19937 rng(11);
    std::uniform_int_distribution<size_t> pick(0, facets.size() - 1);
    std::uniform_real_distribution<double> scale(0.5, 2.0);
    std::vector<Probe> probes;
    const double mean = body.GetMeanFacetSize();
    double box[6];
    body.GetBox(box);
    const double top = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]}) / 40;
    for (int k = 0; k < 20000; ++k) {
        Probe p{facets[pick(rng)], {}, {}, 0};
        p.facet->GetCentroid(p.start);
        // Half the radii about the facet size, half up to a fortieth of the body: the range
        // the bisection passes through on the way to a wall.
        p.radius = k % 2 ? mean * scale(rng) : std::max(mean, top * scale(rng) / 2);
        for (int i = 0; i < 3; ++i)
            p.centre[i] = p.start[i] + p.radius * p.facet->Normal()[i];
        probes.push_back(p);
    }
    std::vector<int> answers(probes.size());
    t0 = CpuSeconds();
    for (size_t k = 0; k < probes.size(); ++k)
        answers[k] = uniform.IsSphereEmpty(probes[k].facet, probes[k].start, probes[k].centre, probes[k].radius);
    const double uniformTests = CpuSeconds() - t0;
    int differ = 0, empty = 0;
    t0 = CpuSeconds();
    for (size_t k = 0; k < probes.size(); ++k) {
        const int answer = multi.IsSphereEmpty(probes[k].facet, probes[k].start, probes[k].centre, probes[k].radius);
        differ += answer != answers[k];
        empty += answer;
    }
    const double multiTests = CpuSeconds() - t0;
    std::printf("%-22s %8zu facets  uniform grid %6.2f s %7.1f MB %7.2f us/test  multi grid (%d members) %6.2f s "
                "%7.1f MB %7.2f us/test  %d of %zu answers differ (%d empty)\n",
                name.c_str(), facets.size(), uniformBuild, uniformMb, uniformTests / probes.size() * 1e6,
                multi.GetMemberCount(), multiBuild, multiMb, multiTests / probes.size() * 1e6, differ,
                probes.size(), empty);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const long maxFacets = argc > 1 ? std::atol(argv[1]) : 1100000;
    const long minFacets = argc > 2 ? std::atol(argv[2]) : 0;
    std::vector<BenchmarkMesh> meshes;
    for (const BenchmarkMesh& m : BenchmarkMeshes())
        if (m.nominalFacets <= maxFacets && m.nominalFacets >= minFacets)
            meshes.push_back(m);
    std::printf("sphere, clearance and distance methods\n");
    std::vector<Row> rows;
    for (const BenchmarkMesh& m : meshes)
        rows.push_back(Methods(m.name, m.make(m.arg)));
    std::printf("\ngrowth with the facet count (cost ~ facets^b), within each family:\n");
    for (size_t i = 1; i < rows.size(); ++i) {
        const Row& a = rows[i - 1];
        const Row& b = rows[i];
        if (a.name.substr(0, 5) != b.name.substr(0, 5) || b.facets <= a.facets ||
            (a.name.rfind("sphere", 0) != 0 && a.name.rfind("slab", 0) != 0))
            continue;
        std::printf("  %-20s -> %-20s k-d tree b = %.2f  sphere b = %.2f  clearance b = %.2f  distance b = %.2f"
                    "  tree memory b = %.2f\n",
                    a.name.c_str(), b.name.c_str(), Growth(a.tree, a.facets, b.tree, b.facets),
                    Growth(a.sphere, a.facets, b.sphere, b.facets), Growth(a.clearance, a.facets, b.clearance, b.facets),
                    Growth(a.distance, a.facets, b.distance, b.facets), Growth(a.treeMb, a.facets, b.treeMb, b.facets));
    }
    std::printf("\nsphere tests: multi grid against uniform grid\n");
    for (const BenchmarkMesh& m : meshes)
        MultiAgainstUniform(m.name, m.make(m.arg));
    return 0;
}
