// Surface kinds and analytic parameters of every face of a plate with a grid of round holes, as
// the host makes it (planes and cylinders, read from the host) and converted to B-splines
// (every face recognised). Each body is walked in passes that ask every face for its kind and
// parameters (GetSurfaceParams), then two passes of the classifier's form
// (GetExtendedSurfaceParams). The first pass recognises each B-spline face once and caches the
// result on the face; later passes read the caches. An audit pass with the request log on
// counts the surface evaluations the cached passes make (none expected).
//
// Usage: face_kind_bench [faces ...]; without arguments 1000, 10000 and 100000 faces.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/MDLAttribDef.h"
#include "MIL/MILEntityList.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/win/RequestLog.h"

namespace {

using Clock = std::chrono::steady_clock;
using halvory::com::ComPtr;
namespace requestlog = halvory::platform::requestlog;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A plate [0, nx] x [0, ny] x [0, 0.5] laid out of unit tiles, each with a hole of radius 0.3
// at its middle: 7 faces a tile. Tiles keep every face's loops few, so that making the plate
// and converting it cost in proportion to its size.
TopoDS_Shape PerforatedPlate(int nx, int ny)
{
    TopoDS_Compound plate;
    BRep_Builder builder;
    builder.MakeCompound(plate);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            BRepBuilderAPI_MakeFace face(gp_Pln(gp::XOY()), i, i + 1, j, j + 1);
            const gp_Circ circle(gp_Ax2(gp_Pnt(i + 0.5, j + 0.5, 0), gp::DZ()), 0.3);
            TopoDS_Wire hole = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
            hole.Reverse();
            face.Add(hole);
            builder.Add(plate, BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 0.5)).Shape());
        }
    return plate;
}

ComPtr<IBody2> HostBody(const TopoDS_Shape& shape)
{
    std::ostringstream text;
    BRepTools::Write(shape, text);
    ComPtr<IBody2> body;
    if (FAILED(halvory::platform::BodyFromBrepText(text.str(), body.Put()))) return {};
    return body;
}

struct Pass {
    double seconds = 0;
    std::map<int, int> kinds;
    int failures = 0;
};

// Every face asked for its kind and parameters.
Pass Walk(const MILEntityList& faces, bool extended)
{
    Pass pass;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < faces.GetCount(); ++i) {
        const MILFace face(static_cast<IFace2*>(faces.GetAt(i)));
        int kind = 7;
        bool recognised = false;
        mil_position root;
        mil_vector axis;
        double radius = 0, second = 0;
        const MILResult<bool> r = extended ? face.GetExtendedSurfaceParams(kind, recognised, root, axis, radius, second)
                                           : face.GetSurfaceParams(kind, recognised, root, axis, radius, second);
        if (r.status != MIL_STATUS_OK || !r.value) ++pass.failures;
        ++pass.kinds[kind];
    }
    pass.seconds = Since(start);
    return pass;
}

int CachedTexts(const MILEntityList& faces)
{
    int n = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        char* text = MILGetSurfaceAttribText(MILFace(static_cast<IFace2*>(faces.GetAt(i))).GetEntity());
        n += text ? 1 : 0;
        delete[] text;
    }
    return n;
}

std::string Kinds(const std::map<int, int>& kinds)
{
    static const char* const names[] = {"plane", "cyl/cone",  "sphere",     "torus",
                                        "other", "extrusion", "revolution", "?"};
    std::string s;
    for (const auto& [kind, count] : kinds) {
        if (!s.empty()) s += " ";
        s += std::string(names[kind >= 0 && kind <= 7 ? kind : 7]) + " " + std::to_string(count);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 100000};
    MILSetAttribPrefix("FaceKindBench_");

    std::printf("| faces | surfaces | build s | pass 1 us/face | pass 2 us/face | pass 3 us/face "
                "| extended 1, 2 us/face | texts | audit evaluations | kinds |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (int target : sizes) {
        // As many tiles as fit the face count, laid out near square.
        const int tiles = std::max(1, target / 7);
        const int nx = std::max(1, static_cast<int>(std::lround(std::sqrt(tiles))));
        const int ny = std::max(1, tiles / nx);
        for (bool bspline : {false, true}) {
            const Clock::time_point built = Clock::now();
            TopoDS_Shape shape = PerforatedPlate(nx, ny);
            if (bspline) shape = BRepBuilderAPI_NurbsConvert(shape).Shape();
            ComPtr<IBody2> host = HostBody(shape);
            shape.Nullify();
            if (!host) {
                std::printf("| %d | %s | host body failed |\n", 7 * nx * ny, bspline ? "B-spline" : "host");
                continue;
            }
            const double buildSeconds = Since(built);
            MILEntityList faces;
            MILBody(host.Get()).GetAllFaces(faces);
            const int n = faces.GetCount();

            Pass passes[3];
            for (Pass& p : passes) p = Walk(faces, false);
            const int texts = CachedTexts(faces);
            Pass extended[2];
            for (Pass& p : extended) p = Walk(faces, true);

            requestlog::Clear();
            requestlog::SetRecording(true);
            Walk(faces, false);
            Walk(faces, true);
            requestlog::SetRecording(false);
            int evaluations = 0;
            for (const std::string& name : requestlog::Names())
                evaluations += name.rfind("ISurface::IEvaluate", 0) == 0 ? 1 : 0;
            requestlog::Clear();

            auto us = [n](const Pass& p) { return 1e6 * p.seconds / n; };
            std::printf("| %d | %s | %.1f | %.1f | %.2f | %.2f | %.2f, %.2f | %d | %d | %s%s |\n", n,
                        bspline ? "B-spline" : "host", buildSeconds, us(passes[0]), us(passes[1]), us(passes[2]),
                        us(extended[0]), us(extended[1]), texts, evaluations, Kinds(passes[2].kinds).c_str(),
                        passes[0].failures + passes[2].failures + extended[1].failures ? " (failures)" : "");
            std::fflush(stdout);
            faces.RemoveAll();
        }
    }
    MILFreeCacheAttribs();
    MILFreeAttribPrefix();
    return 0;
}
