// Times the one-ray thickness run: the search structure build, the run per facet and the
// memory it takes, on OCCT tubes tessellated from about 10^3 to 10^6 facets and on the STL
// models of occt-misc; then the normal ray of every facet through the uniform grid and
// through the two-level grid (build time, time per ray, rays whose answers differ).
// Usage: thickness_kernel_bench [max facets] (default 1100000).

#include "thickness/kernel/qmtklGrid.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklSession.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace halvory::test;

namespace {

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void Measure(const std::string& name, const Mesh& mesh, bool inwardNeeded)
{
    const size_t heap0 = HeapInUse();
    qmtklSession* handle = nullptr;
    qmtklCreateSession(&handle);
    qmtklLibBody* body = qmtklAddBody(&handle, 0, nullptr, nullptr, 1.0);
    auto t0 = std::chrono::steady_clock::now();
    if (mesh.shape)
        BuildFaceByFace(*body, mesh, inwardNeeded);
    else
        BuildMerged(*body, mesh, inwardNeeded);
    const double buildBody = Seconds(t0);
    const size_t heapBody = HeapInUse() - heap0;
    const int facets = body->GetFacetCount();

    // The search structure alone, as the run builds it.
    t0 = std::chrono::steady_clock::now();
    int cancel = 0;
    body->SetUp(body->GetMeanFacetSize() * 0.45, qmtkl1RayThicknessOfFacet, nullptr, &cancel);
    const double buildGrid = Seconds(t0);
    const size_t heapGrid = HeapInUse() - heap0 - heapBody;

    qmtklParameters params;
    qmtklInitParameters(&params);
    t0 = std::chrono::steady_clock::now();
    const int result = qmtklRun(&handle, &params, qmtkl1RayThicknessOfFacet, 0, 0, nullptr, nullptr);
    const double run = Seconds(t0);
    int measured = 0;
    for (int f = 0; f < body->GetFaceCount(); ++f)
        for (int i = 0; i < body->GetFace(f)->GetFacetCount(); ++i)
            measured += body->GetFace(f)->GetFacet(i)->GetValue() > 0;
    std::printf("%-22s %9d facets  body %6.2f s %7.1f MB  grid %6.2f s %7.1f MB  run %7.2f s %7.2f us/facet  "
                "measured %5.1f%%  result %d  peak RSS %6.0f MB\n",
                name.c_str(), facets, buildBody, heapBody / 1e6, buildGrid, heapGrid / 1e6, run,
                facets ? run / facets * 1e6 : 0.0, facets ? 100.0 * measured / facets : 0.0, result,
                PeakRssKb() / 1024.0);
    std::fflush(stdout);

    // One normal ray per facet through each grid kind.
    qmtklGrid* uniform = body->GetCurrentGrid();
    t0 = std::chrono::steady_clock::now();
    const size_t heapBefore = HeapInUse();
    body->SelectGrid(body->GetMeanFacetSize() * 0.45, 1);
    qmtklGrid* two = body->GetCurrentGrid();
    for (int f = 0; f < body->GetFaceCount(); ++f)
        for (int i = 0; i < body->GetFace(f)->GetFacetCount(); ++i)
            two->AddFacet(body->GetFace(f)->GetFacet(i));
    two->Finish(nullptr);
    const double buildTwo = Seconds(t0);
    const size_t heapTwo = HeapInUse() - heapBefore;
    double rays[2] = {0, 0};
    int differ = 0;
    std::vector<double> answers;
    for (int g = 0; g < 2; ++g) {
        qmtklGrid* grid = g == 0 ? uniform : two;
        t0 = std::chrono::steady_clock::now();
        size_t k = 0;
        for (int f = 0; f < body->GetFaceCount(); ++f)
            for (int i = 0; i < body->GetFace(f)->GetFacetCount(); ++i) {
                qmtklLibFacet* facet = body->GetFace(f)->GetFacet(i);
                double o[3], d2;
                facet->GetCentroid(o);
                grid->FindNearestHit(o, facet->Normal(), &params, d2, facet);
                if (g == 0)
                    answers.push_back(d2);
                else
                    differ += std::fabs(answers[k++] - d2) > 1e-9;
            }
        rays[g] = Seconds(t0);
    }
    std::printf("%-22s %9s         rays: uniform %7.2f us/ray  two-level build %6.2f s %7.1f MB, %7.2f us/ray, "
                "%d answers differ (edge grazes: the grids' point-in-triangle tests differ)\n",
                "", "", facets ? rays[0] / facets * 1e6 : 0.0, buildTwo, heapTwo / 1e6,
                facets ? rays[1] / facets * 1e6 : 0.0, differ);
    std::fflush(stdout);
    qmtklDeleteSession(&handle);
}

} // namespace

int main(int argc, char** argv)
{
    const long maxFacets = argc > 1 ? std::atol(argv[1]) : 1100000;
    // A hollow sphere with a 3 mm wall: the deflection sets the facet count.
    for (double deflection : {0.2, 0.02, 0.002, 0.00047}) {
        const Mesh mesh = MeshHollowSphere(25, 22, deflection);
        if (long(mesh.TriangleCount()) > maxFacets)
            break;
        Measure("sphere defl " + std::to_string(deflection).substr(0, 6), mesh, true);
    }
    for (int n : {22, 70, 223, 707}) {
        const Mesh mesh = MeshFineSlab(n, 3.0);
        if (long(mesh.TriangleCount()) > maxFacets)
            break;
        Measure("slab " + std::to_string(n) + "x" + std::to_string(n), mesh, true);
    }
    // The STL reader of the kernel reverses the file's order so that normals point inwards;
    // these are handed over the same way.
    for (const std::string& path : StlModels()) {
        const Mesh mesh = ReadStlMesh(path);
        const std::string name = path.substr(path.find_last_of('/') + 1);
        Measure(name, mesh, true);
    }
    return 0;
}
