// Times the edge thickness of plane sections (by ray and by circles) on the benchmark bodies
// of about 10^5 and 10^6 facets: each body is cut through its middle, and the section faces
// are measured at several resampling sizes, so that the edge count grows while the body stays
// the same. Prints edges per section, microseconds per edge and the growth of the time with
// the edge count (the exponent between consecutive sizes). Times are CPU seconds.
// The circles' cost per edge grows with the edge count: the grid's cells are a tenth of the
// section's shorter side whatever the edge count, so a cell holds more entries as the loops
// get finer. The occt-misc STL models in the size range run only when asked ("stl"): their
// sections have many loops and the finest sizes take minutes.
// Usage: section_edge_bench [min facets] [max facets] [stl] (default 90000 1100000).

#include "thickness/kernel/bench/BenchSupport.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLoop.h"
#include "thickness/kernel/qmtklSectionFace.h"
#include "thickness/kernel/tests/OcctMeshes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>
#include <vector>

using namespace halvory::test;

namespace {

using halvory::bench::CpuSeconds;

int EdgeCount(const qmtklSectionFace& face)
{
    int n = face.GetOuterLoop() ? face.GetOuterLoop()->GetEdgeCount() : 0;
    for (int i = 0; i < face.GetInnerLoopCount(); ++i)
        n += face.GetInnerLoop(i)->GetEdgeCount();
    return n;
}

struct Timing {
    int edges = 0;
    double ray = 0, circles = 0; // seconds over all section faces
};

Timing MeasureCut(qmtklLibBody& body, const double point[3], const double normal[3], double size)
{
    body.DeleteSectionFaces();
    double n[3] = {normal[0], normal[1], normal[2]};
    body.Section(point, n);
    Timing t;
    // The first call prepares the loops (simplify, resample, orient, edges); time it with the
    // ray, as the tool's first run pays it too.
    double t0 = CpuSeconds();
    for (int i = 0; i < body.GetSectionFaceCount(); ++i)
        body.GetSectionFace(i)->ComputeEdgeThickness(nullptr, 0, size);
    t.ray = CpuSeconds() - t0;
    t0 = CpuSeconds();
    for (int i = 0; i < body.GetSectionFaceCount(); ++i)
        body.GetSectionFace(i)->ComputeEdgeThickness(nullptr, 1, size);
    t.circles = CpuSeconds() - t0;
    for (int i = 0; i < body.GetSectionFaceCount(); ++i)
        t.edges += EdgeCount(*body.GetSectionFace(i));
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    const long minFacets = argc > 1 ? std::atol(argv[1]) : 90000;
    const long maxFacets = argc > 2 ? std::atol(argv[2]) : 1100000;
    const bool stl = argc > 3 && std::string(argv[3]) == "stl";
    for (const BenchmarkMesh& b : BenchmarkMeshes()) {
        if (b.nominalFacets < minFacets || b.nominalFacets > maxFacets)
            continue;
        const bool synthetic = b.name.rfind("sphere", 0) == 0 || b.name.rfind("slab", 0) == 0;
        if (!synthetic && !stl)
            continue;
        const Mesh mesh = b.make(b.arg);
        qmtklLibBody body(0, nullptr);
        if (mesh.shape)
            BuildFaceByFace(body, mesh, true);
        else
            BuildMerged(body, mesh, true);
        body.BuildRayGrid();
        double box[6];
        body.GetBox(box);
        // Across the middle, along z for the spheres, upright through the slabs.
        const bool slab = b.name.rfind("slab", 0) == 0;
        const double point[3] = {(box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2};
        const double normal[3] = {slab ? 1.0 : 0.0, 0.0, slab ? 0.0 : 1.0};
        double t0 = CpuSeconds();
        double n[3] = {normal[0], normal[1], normal[2]};
        body.Section(point, n);
        std::printf("%-22s %8d facets  section %6.3f s  %d faces\n", b.name.c_str(), body.GetFacetCount(), CpuSeconds() - t0,
                    body.GetSectionFaceCount());
        Timing previous;
        for (double size : {0.3, 0.1, 0.03, 0.01, 0.003}) {
            const Timing t = MeasureCut(body, point, normal, size);
            std::printf("    size %-6g %7d edges  ray %9.2f us/edge  circles %9.2f us/edge", size, t.edges,
                        t.edges ? t.ray / t.edges * 1e6 : 0.0, t.edges ? t.circles / t.edges * 1e6 : 0.0);
            if (previous.edges > 0 && t.edges > previous.edges && previous.ray > 0 && previous.circles > 0) {
                const double grow = std::log(double(t.edges) / previous.edges);
                std::printf("  growth: ray ~ edges^%.2f, circles ~ edges^%.2f", std::log(t.ray / previous.ray) / grow,
                            std::log(t.circles / previous.circles) / grow);
            }
            std::printf("\n");
            std::fflush(stdout);
            previous = t;
        }
    }
    return 0;
}
