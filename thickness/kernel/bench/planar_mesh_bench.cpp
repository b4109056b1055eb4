// Times the planar mesher on strips bounded by 10^2, 10^3 and 10^4 boundary points, without
// and with square holes along the middle: the constrained triangulation and the interior
// refinement, each with its CPU seconds and the growth exponent of the time against the
// boundary point count. Every point is located by a linear scan of the triangles, so the
// growth is expected near 2. The strips keep the interior a few rows deep, so the points grow
// with the boundary; a disc's interior grows with its square and is out of reach at 10^4.
// Each mesh prints a checksum of its triangles, so that a change to the mesher can be shown to
// leave the meshes triangle for triangle the same.
// Usage: planar_mesh_bench [largest boundary count] (default 10000).

#include "thickness/kernel/bench/BenchSupport.h"
#include "thickness/kernel/qmmshTriangulation2d.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using halvory::bench::CpuSeconds;
using halvory::bench::Growth;

struct Strip {
    double length, width;
    int holes; // squares of side 2 every 8 units along the middle
};

// A strip with about n boundary points.
Strip StripFor(int n, bool withHoles)
{
    Strip s{0, withHoles ? 6.0 : 4.0, 0};
    if (!withHoles) {
        s.length = n / 2.0 - s.width;
        return s;
    }
    // Each 8 units of length bring 16 points of the long sides and 4 of a hole.
    s.holes = int((n - 2 * s.width) / 20.0);
    s.length = 8.0 * s.holes + 4;
    return s;
}

struct Row {
    int boundary = 0, points = 0, triangles = 0, code = 0;
    double triangulate = 0, refine = 0;
    unsigned long long checksum = 0;
};

Row Measure(const Strip& s)
{
    qmmshTriangulation2d mesh;
    const double outer[] = {0, 0, s.length, 0, s.length, s.width, 0, s.width};
    mesh.SetOuterLoop(outer, 4);
    mesh.SetHoleCount(s.holes);
    for (int i = 0; i < s.holes; ++i) {
        const double x = 4 + 8.0 * i, y = s.width / 2 - 1;
        const double hole[] = {x, y, x + 2, y, x + 2, y + 2, x, y + 2};
        mesh.SetHoleLoop(hole, 4, i);
    }
    Row row;
    double t0 = CpuSeconds();
    row.code = mesh.Triangulate(0.0, 1.0);
    row.triangulate = CpuSeconds() - t0;
    row.boundary = mesh.GetPoints().Count();
    t0 = CpuSeconds();
    mesh.Refine();
    row.refine = CpuSeconds() - t0;
    row.points = mesh.GetPoints().Count();
    row.triangles = mesh.GetTriangles().Count();
    // Order-sensitive hash of the triangles' corner coordinates.
    for (qmmshTriangle2d* t : qmmshListItems(mesh.GetTriangles()))
        for (const qmmshPoint2d* v : t->vertices)
            for (double c : {v->x, v->y}) {
                unsigned long long bits;
                std::memcpy(&bits, &c, sizeof bits);
                row.checksum = (row.checksum ^ bits) * 1099511628211ull;
            }
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    const int largest = argc > 1 ? std::atoi(argv[1]) : 10000;
    std::printf("%-8s %9s %9s %10s %12s %8s %12s %8s %18s\n", "holes", "boundary", "points", "triangles",
                "triangulate", "growth", "refine", "growth", "checksum");
    for (bool withHoles : {false, true}) {
        Row previous;
        for (int n = 100; n <= largest; n *= 10) {
            const Strip s = StripFor(n, withHoles);
            const Row row = Measure(s);
            std::printf("%-8d %9d %9d %10d %11.3fs %8.2f %11.3fs %8.2f %016llx%s\n", s.holes, row.boundary,
                        row.points, row.triangles, row.triangulate,
                        Growth(previous.triangulate, previous.boundary, row.triangulate, row.boundary), row.refine,
                        Growth(previous.refine, previous.boundary, row.refine, row.boundary), row.checksum,
                        row.code ? "  (build failed)" : "");
            std::fflush(stdout);
            previous = row;
        }
    }
    return 0;
}
