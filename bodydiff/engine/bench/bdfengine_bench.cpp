// Time per stage and memory of the body comparison engine on bodies of 100 to 10,000 faces:
// plates with n x n round through holes against a copy, a copy moved by 1e-3 along x and a copy
// with one hole of another radius, and OCCT's sample models against a copy and a moved copy.
// The box stage runs twice, with the clash grid and with the plain double loop; the two must
// give the same candidates in the same order (the bench stops with an error otherwise).
//
// Usage: bdfengine_bench [holes per side ...]; without arguments 10, 30, 50, 70 and 100. Sample
// models are read from /usr/share/opencascade/data/occ when present.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/MDLAttribDef.h"
#include "bodydiff/BodyDiffOptions.h"
#include "bodydiff/engine/BdfEngine.h"
#include "bodydiff/engine/BodyDiff.h"
#include "bodydiff/facediff/FaceDiff.h"
#include "platform/host/IEntity.h"
#include "platform/host/geometry/BodyStore.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

long PeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

MILBody HostBody(const TopoDS_Shape& shape)
{
    std::ostringstream text;
    BRepTools::Write(shape, text);
    halvory::com::ComPtr<IBody2> body;
    if (FAILED(halvory::platform::BodyFromBrepText(text.str(), body.Put()))) return MILBody();
    return MILBody(body.Get());
}

TopoDS_Shape Moved(const TopoDS_Shape& shape, double dx)
{
    gp_Trsf move;
    move.SetTranslation(gp_Vec(dx, 0, 0));
    return BRepBuilderAPI_Transform(shape, move, true).Shape();
}

// A plate [0, n] x [0, n] x [0, 0.5] with n x n holes of radius 0.3; the hole in the first cell
// gets the radius given.
TopoDS_Shape HolePlate(int n, double firstRadius = 0.3)
{
    BRepBuilderAPI_MakeFace face(gp_Pln(gp::XOY()), 0, n, 0, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double r = i == 0 && j == 0 ? firstRadius : 0.3;
            const gp_Circ circle(gp_Ax2(gp_Pnt(i + 0.5, j + 0.5, 0), gp::DZ()), r);
            TopoDS_Wire hole = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
            hole.Reverse();
            face.Add(hole);
        }
    return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 0.5)).Shape();
}

std::vector<IFace2*> Faces(const MILBody& body, MILEntityList& held)
{
    body.AllFaces(held);
    std::vector<IFace2*> faces;
    for (int i = 0; i < held.GetCount(); ++i) faces.push_back(static_cast<IFace2*>(held.GetAt(i)));
    return faces;
}

std::vector<std::pair<IFace2*, IFace2*>> CandidatesOf(const BdfEngine& engine)
{
    std::vector<std::pair<IFace2*, IFace2*>> list;
    for (const FaceDiff* c : engine.candidates) list.emplace_back(c->face1.GetHostPtr(), c->face2.GetHostPtr());
    return list;
}

bool g_failed = false;

void Run(const std::string& name, const TopoDS_Shape& first, const TopoDS_Shape& second)
{
    const MILBody a = HostBody(first), b = HostBody(second);
    if (a.IsNull() || b.IsNull()) {
        std::printf("%-28s could not be made\n", name.c_str());
        return;
    }
    MILEntityList held1, held2;
    std::vector<IFace2*> f1 = Faces(a, held1), f2 = Faces(b, held2);
    BodyDiffBegin(a.GetFirstFace().Entity().GetHostPtr(), "BodyDiffBench");
    const long before = PeakKb();

    // The plain box stage first: it also recognises free-form faces, whose texts the faces keep.
    double plain = 0.0;
    std::vector<std::pair<IFace2*, IFace2*>> reference;
    {
        BdfEngine loop(f1.data(), static_cast<int>(f1.size()), f2.data(), static_cast<int>(f2.size()));
        loop.useClashIndex = false;
        const auto t = Clock::now();
        loop.SelectCandidates();
        plain = Since(t);
        reference = CandidatesOf(loop);
    }

    BdfEngine engine(f1.data(), static_cast<int>(f1.size()), f2.data(), static_cast<int>(f2.size()));
    double times[8] = {};
    auto t = Clock::now();
    engine.SelectCandidates();
    times[0] = Since(t);
    if (CandidatesOf(engine) != reference) {
        std::printf("%-28s the clash grid changed the candidates\n", name.c_str());
        g_failed = true;
    }
    const size_t candidates = engine.candidates.size();
    t = Clock::now();
    engine.TestShapes();
    times[1] = Since(t);
    t = Clock::now();
    engine.ClassifyTopology();
    times[2] = Since(t);
    t = Clock::now();
    engine.ClassifyInteractions();
    times[3] = Since(t);
    t = Clock::now();
    engine.DropUnkept();
    engine.AttachPairAttributes();
    engine.ResolveMultiplePartners();
    times[4] = Since(t);
    int identical = 0, modified = 0;
    for (int i = 0; i < engine.GetPairCount(); ++i) {
        identical += engine.GetPair(i)->result == FaceDiffResult::Same ? 1 : 0;
        modified += engine.GetPair(i)->result == FaceDiffResult::Modified ? 1 : 0;
    }
    t = Clock::now();
    engine.Cleanup();
    times[5] = Since(t);
    const long after = PeakKb();
    BodyDiffEnd();
    std::printf("%-28s %6zu %6zu %7zu %6d %6d %5d %5d | %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f | %6ld\n", name.c_str(),
                f1.size(), f2.size(), candidates, identical, modified, engine.onlyInFirst.GetCount(),
                engine.onlyInSecond.GetCount(), plain, times[0], times[1], times[2], times[3], times[4], times[5],
                (after - before) / 1024);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10, 30, 50, 70, 100};
    std::printf("%-28s %6s %6s %7s %6s %6s %5s %5s | %8s %8s %8s %8s %8s %8s %8s | %6s\n", "case", "faces1", "faces2",
                "cands", "ident", "modif", "only1", "only2", "box loop", "box grid", "shape", "loops", "interact",
                "resolve", "cleanup", "MB");
    for (const int n : sizes) {
        const TopoDS_Shape plate = HolePlate(n);
        const std::string tag = "plate " + std::to_string(n) + "x" + std::to_string(n);
        Run(tag + " copy", plate, HolePlate(n));
        Run(tag + " one hole r", plate, HolePlate(n, 0.35));
        // A moved copy pairs the top faces by the loop search, quadratic in the holes.
        if (n <= 30) Run(tag + " moved", plate, Moved(plate, 1e-3));
    }
    const char* folder = "/usr/share/opencascade/data/occ/";
    for (const char* model : {"Bottom.brep", "Top.brep", "Motor-c.brep", "MODERN_Sink_1.brep", "CrankArm.brep"}) {
        TopoDS_Shape shape;
        BRep_Builder builder;
        if (!BRepTools::Read(shape, (std::string(folder) + model).c_str(), builder)) continue;
        Run(std::string(model) + " copy", shape, shape);
        Run(std::string(model) + " moved", shape, Moved(shape, 1e-3));
    }
    return g_failed ? 1 : 0;
}
