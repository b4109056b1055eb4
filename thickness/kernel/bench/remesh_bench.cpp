// The surface remesher and the section method that uses it.
// 1. The mesh refinement driver on the largest occt-misc STL model at targets of a 20th, a
//    40th and an 80th of its box diagonal: CPU seconds, the faces made, the sliver fraction of
//    the result and the growth of the time with the faces.
// 2. The section method end to end on the benchmark bodies of about 10^5 and 10^6 facets: the
//    cut through the middle, the refined triangulation of its faces (driver first, the
//    mesher's layers when it fails) and the run over the section facets, each timed.
// Times are CPU seconds.
// Usage: remesh_bench [min facets] [max facets] (default 90000 1100000).

#include "thickness/kernel/bench/BenchSupport.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklRefineMesh.h"
#include "thickness/kernel/qmtklSectionFace.h"
#include "thickness/kernel/qmtklSession.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace halvory::test;

namespace {

using halvory::bench::CpuSeconds;
using halvory::bench::Growth;

double SliverFraction(const qmtklTriMesh& m)
{
    int slivers = 0;
    for (int i = 0; i < m.m; ++i) {
        const double* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = m.vertices + 3 * size_t(m.triangles[3 * i + k]);
        double u[3], v[3], n[3];
        qmtklSub(p[1], p[0], u);
        qmtklSub(p[2], p[0], v);
        qmtklCross(u, v, n);
        const double area = qmtklLength(n) / 2;
        double longest = 0;
        for (int k = 0; k < 3; ++k)
            longest = std::max(longest, qmtklDistanceSquared(p[k], p[(k + 1) % 3]));
        slivers += longest / area > 60;
    }
    return m.m ? double(slivers) / m.m : 0.0;
}

// Returns whether the driver took the model at some target.
bool RemeshStl(const std::string& path)
{
    const Mesh mesh = ReadStlMesh(path);
    std::vector<double> xyz;
    std::vector<int> tri;
    for (const MeshFace& f : mesh.faces) {
        const int base = int(xyz.size() / 3);
        for (const Point& p : f.nodes)
            xyz.insert(xyz.end(), p.begin(), p.end());
        for (const auto& t : f.triangles)
            for (int k : t)
                tri.push_back(base + k);
    }
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (size_t i = 0; i < xyz.size(); ++i) {
        lo[i % 3] = std::min(lo[i % 3], xyz[i]);
        hi[i % 3] = std::max(hi[i % 3], xyz[i]);
    }
    const double diagonal = std::sqrt(qmtklDistanceSquared(lo, hi));
    qmtklTriMesh input;
    input.vertices = xyz.data();
    input.n = int(xyz.size() / 3);
    input.triangles = tri.data();
    input.m = int(tri.size() / 3);
    std::printf("%s: %d triangles, box diagonal %.3g\n", path.c_str(), input.m, diagonal);
    double previousTime = 0;
    int previousFaces = 0;
    bool any = false;
    for (double part : {20.0, 40.0, 80.0}) {
        qmtklTriMesh* out = nullptr;
        const double t0 = CpuSeconds();
        const int ok = qmtklRefineMeshEitherMode(&input, diagonal / part, &out);
        const double t = CpuSeconds() - t0;
        if (!ok) {
            // Open or non-manifold input, or triangles with two corners on one point.
            std::printf("    target diagonal/%-4g refused (%.3f s)\n", part, t);
            break;
        }
        any = true;
        std::printf("    target diagonal/%-4g %8d faces %8.3f s  slivers %6.2f %%  growth ~ faces^%.2f\n", part, out->m,
                    t, 100 * SliverFraction(*out), Growth(previousTime, previousFaces, t, out->m));
        std::fflush(stdout);
        previousTime = t;
        previousFaces = out->m;
        qmtklDeleteTriMesh(out);
    }
    return any;
}

// The largest model the driver takes, trying them from the largest down.
void RemeshLargestStl()
{
    std::vector<std::pair<size_t, std::string>> models;
    for (const std::string& path : StlModels())
        models.push_back({ReadStlMesh(path).TriangleCount(), path});
    std::sort(models.rbegin(), models.rend());
    for (const auto& [size, path] : models)
        if (size > 0 && RemeshStl(path))
            return;
    std::printf("no occt-misc STL model taken by the driver\n");
}

void SectionMethod(long minFacets, long maxFacets)
{
    for (const BenchmarkMesh& b : BenchmarkMeshes()) {
        if (b.nominalFacets < minFacets || b.nominalFacets > maxFacets)
            continue;
        if (b.name.rfind("sphere", 0) != 0 && b.name.rfind("slab", 0) != 0)
            continue;
        const Mesh mesh = b.make(b.arg);
        qmtklSession* handle = nullptr;
        qmtklCreateSession(&handle);
        qmtklLibBody* body = qmtklAddBody(&handle, 0, nullptr, nullptr, 1.0);
        BuildFaceByFace(*body, mesh, true);
        double t0 = CpuSeconds();
        body->BuildRayGrid();
        const double grid = CpuSeconds() - t0;
        double box[6];
        body->GetBox(box);
        const bool slab = b.name.rfind("slab", 0) == 0;
        const double point[3] = {(box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2};
        double n[3] = {slab ? 1.0 : 0.0, 0.0, slab ? 0.0 : 1.0};
        t0 = CpuSeconds();
        body->Section(point, n);
        const double section = CpuSeconds() - t0;
        t0 = CpuSeconds();
        int facets = 0;
        for (int i = 0; i < body->GetSectionFaceCount(); ++i) {
            body->GetSectionFace(i)->TriangulateRefined(0.02);
            facets += body->GetSectionFace(i)->GetFacetCount();
        }
        const double triangulate = CpuSeconds() - t0;
        qmtklParameters params;
        qmtklInitParameters(&params);
        t0 = CpuSeconds();
        const int run = qmtklRun(&handle, &params, qmtklSectionThicknessOfFacet, 0, 0, nullptr, nullptr);
        const double measure = CpuSeconds() - t0;
        std::printf("%-22s %8d facets  grid %6.2f s  section %6.3f s  %d faces  refined triangulation %7.3f s "
                    "(%d facets)  run %6.3f s%s\n",
                    b.name.c_str(), body->GetFacetCount(), grid, section, body->GetSectionFaceCount(), triangulate,
                    facets, measure, run ? "  (run failed)" : "");
        std::fflush(stdout);
        qmtklDeleteSession(&handle);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const long minFacets = argc > 1 ? std::atol(argv[1]) : 90000;
    const long maxFacets = argc > 2 ? std::atol(argv[2]) : 1100000;
    RemeshLargestStl();
    SectionMethod(minFacets, maxFacets);
    return 0;
}
