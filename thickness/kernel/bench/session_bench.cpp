// Times the session services on fine slabs (a closed 3 mm slab with a top of n x n squares,
// vertices shared across faces as the STL and session readers build them) from about 10^4 to
// 10^6 facets: the sphere run, the corner review after it, saving the session file and loading
// it into a new session (seconds and bytes per facet), and the refinement by percent (up to
// 10^5 facets); then the growth of each cost with the facet count. Times are CPU seconds.
// Usage: session_bench [max facets] (default 1100000): the slabs up to that size.

#include "thickness/kernel/bench/BenchSupport.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklSession.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace halvory::test;
using halvory::bench::CpuSeconds;
using halvory::bench::Growth;

namespace {

struct Row {
    int n = 0;
    int facets = 0;
    double run = 0, review = 0, save = 0, load = 0, refine = 0; // seconds
    double bytesPerFacet = 0;
    int refinedFacets = 0;
    bool loadedSame = false;
};

// The refinement's target: 0.634 mm, a fifth of the slab's 3 mm, so that each top square's
// diagonal takes one point and the long sides many.
constexpr double kTarget = 0.634;

Row Measure(int n, bool refine)
{
    Row row;
    row.n = n;
    const Mesh slab = MeshFineSlab(n, 3);
    qmtklSession* handle = nullptr;
    qmtklCreateSession(&handle);
    qmtklLibBody* body = qmtklAddBody(&handle, 0, nullptr, nullptr, 1.0);
    BuildMerged(*body, slab, true);
    row.facets = body->GetFacetCount();
    qmtklParameters params;
    qmtklInitParameters(&params);

    double t = CpuSeconds();
    qmtklRun(&handle, &params, qmtklSphereThicknessOfFacet, 0, 0, nullptr, nullptr);
    row.run = CpuSeconds() - t;
    t = CpuSeconds();
    qmtklReviewCorners(&handle, &params);
    row.review = CpuSeconds() - t;

    const std::string path = "/tmp/session_bench_" + std::to_string(n) + ".bin";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    t = CpuSeconds();
    qmtklWriteSessionHeader(f, "Weltham");
    qmtklSaveSession(&handle, f, "Weltham");
    std::fclose(f);
    row.save = CpuSeconds() - t;
    f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    row.bytesPerFacet = double(std::ftell(f)) / row.facets;
    std::rewind(f);
    qmtklSession* loaded = nullptr;
    qmtklCreateSession(&loaded);
    t = CpuSeconds();
    const int ok = qmtklLoadSession(&loaded, f);
    row.load = CpuSeconds() - t;
    std::fclose(f);
    std::remove(path.c_str());
    row.loadedSame = ok == 1 && qmtklGetBodyCount(&loaded) == 1 && qmtklGetBody(&loaded, 0)->GetFacetCount() == row.facets;
    qmtklDeleteSession(&loaded);

    if (!refine) {
        qmtklDeleteSession(&handle);
        return row;
    }
    // Refinement by percent of the box diagonal, from a fresh body.
    qmtklRemoveBody(&handle, 0);
    body = qmtklAddBody(&handle, 0, nullptr, nullptr, 1.0);
    BuildMerged(*body, slab, true);
    double box[6];
    body->GetBox(box);
    const double diagonal = std::sqrt((box[3] - box[0]) * (box[3] - box[0]) + (box[4] - box[1]) * (box[4] - box[1]) +
                                      (box[5] - box[2]) * (box[5] - box[2]));
    t = CpuSeconds();
    qmtklRefineByPercent(&handle, 100.0 * kTarget / diagonal);
    row.refine = CpuSeconds() - t;
    row.refinedFacets = qmtklGetBody(&handle, 0)->GetFacetCount();
    qmtklDeleteSession(&handle);
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    const long maxFacets = argc > 1 ? std::atol(argv[1]) : 1100000;
    std::vector<Row> rows;
    std::printf("| facets | sphere run s | corner review s | save s | load s | bytes/facet | refine %% s | facets after |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (int n : {71, 224, 707}) {
        if (2L * n * n > maxFacets)
            break;
        const Row r = Measure(n, n < 500);
        rows.push_back(r);
        std::printf("| %d | %.2f | %.3f | %.3f | %.3f | %.1f | %.2f | %d |%s\n", r.facets, r.run, r.review, r.save,
                    r.load, r.bytesPerFacet, r.refine, r.refinedFacets, r.loadedSame ? "" : " load differs!");
        std::fflush(stdout);
    }
    std::printf("\nGrowth (cost ~ facets^b) between consecutive rows:\n");
    std::printf("| from | to | run | review | save | load | refine |\n|---|---|---|---|---|---|---|\n");
    for (size_t i = 1; i < rows.size(); ++i) {
        const Row& a = rows[i - 1];
        const Row& b = rows[i];
        std::printf("| %d | %d | %.2f | %.2f | %.2f | %.2f | %.2f |\n", a.facets, b.facets,
                    Growth(a.run, a.facets, b.run, b.facets), Growth(a.review, a.facets, b.review, b.facets),
                    Growth(a.save, a.facets, b.save, b.facets), Growth(a.load, a.facets, b.load, b.facets),
                    Growth(a.refine, a.facets, b.refine, b.facets));
    }
    return 0;
}
