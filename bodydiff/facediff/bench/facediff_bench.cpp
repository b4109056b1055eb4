// Time per candidate face pair of the face comparison: each face of OCCT's large sample models
// paired with the same face of a copy, and of a copy moved by 1e-3 along x; then the top face of
// plates with n x n round holes (one face with n^2 inner loops) against its copy and its moved
// copy, where the loop searches grow with the square of the co-edges.
//
// Each pair is made as the engine makes it (kind, boxes, parameter records) and driven through
// SurfacesMatch, ComputeRelation, Compare and, for kept pairs, RecordEdgePairs. The time of
// making the pair (which recognises free-form faces once) is reported apart.
//
// Usage: facediff_bench [holes per side ...]; without arguments 10, 20, 30, 40 and 50.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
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
#include "bodydiff/BDiffSurfParams.h"
#include "bodydiff/BodyDiffOptions.h"
#include "bodydiff/facediff/FaceDiff.h"
#include "bodydiff/facediff/FaceDiffAttributes.h"
#include "platform/host/geometry/BodyStore.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds since start, read from a steady clock so that an adjustment of the system time cannot
// distort a measurement.
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The shape travels to the host as BRep text, so two calls on one shape give two separately built
// bodies. That is what lets a model be compared with its own copy. A failed conversion comes back
// as a null body.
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
    // The last argument asks for copied geometry, so the shift goes into the surfaces and curves
    // themselves instead of being kept as a location on shared geometry.
    return BRepBuilderAPI_Transform(shape, move, true).Shape();
}

// An n by n plate of unit cells, each with a hole of radius 0.3 at its centre, so neighbouring
// holes stay 0.4 apart and the outermost keep 0.2 from the rim. For n = 10 the top face has 100
// inner loops and one outer.
TopoDS_Shape PerforatedPlate(int n)
{
    BRepBuilderAPI_MakeFace face(gp_Pln(gp::XOY()), 0, n, 0, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const gp_Circ circle(gp_Ax2(gp_Pnt(i + 0.5, j + 0.5, 0), gp::DZ()), 0.3);
            TopoDS_Wire hole = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
            // A circle about +Z runs counter-clockwise like the outer boundary; reversed, it
            // bounds a hole instead of a disc.
            hole.Reverse();
            face.Add(hole);
        }
    return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 0.5)).Shape();
}

// Keeps the order of the body's face list, on which RunPairs relies to match faces by position.
std::vector<MILFace> Faces(const MILBody& body)
{
    MILEntityList list;
    body.AllFaces(list);
    std::vector<MILFace> faces;
    for (int i = 0; i < list.GetCount(); ++i) faces.emplace_back(static_cast<IFace2*>(list.GetAt(i)));
    return faces;
}

// Deletes the records on the bodies' edges and every mark the pairs left.
void Clean(const std::vector<MILBody>& bodies)
{
    // A set, because one record can hang on several edges, in either body, and must be deleted
    // just once. All are gathered before the attributes that lead to them are removed.
    std::set<EdgeDiffRecord*> records;
    for (const MILBody& body : bodies) {
        MILEntityList edges;
        body.AllEdges(edges);
        for (int i = 0; i < edges.GetCount(); ++i)
            if (const EDGEDIFF_ATTRIBUTE* a = GetEdgeDiffAttrib(MILEdge(static_cast<IEdge*>(edges.GetAt(i)))))
                for (int j = 0; j < a->items.GetCount(); ++j) records.insert(static_cast<EdgeDiffRecord*>(a->items.GetAt(j)));
    }
    for (EdgeDiffRecord* r : records) delete r;
    for (const MILBody& body : bodies) {
        RemoveEdgeDiffAttribs(body, true);
        RemoveEdgeResolvedAttribs(body, true);
        RemoveFaceDiffAttribs(body, true);
    }
}

// The counts narrow down: surfaces are the pairs that passed SurfacesMatch, and same, modified and
// other add up to surfaces. Both times are in seconds.
struct Totals {
    int pairs = 0;
    int surfaces = 0;
    int same = 0;
    int modified = 0;
    int other = 0;
    double setup = 0;
    double compare = 0;
};

// The pairs of faces at the same positions of the two lists.
Totals RunPairs(const std::vector<MILFace>& first, const std::vector<MILFace>& second)
{
    Totals t;
    const bool orientation = GetBodyDiffOptions().checkOrientation;
    for (size_t i = 0; i < first.size() && i < second.size(); ++i) {
        Clock::time_point start = Clock::now();
        bool r1 = false, r2 = false;
        const int kind = BDiffFaceKind(first[i], r1);
        // Only r2 is wanted here; the second face's record is made under the first face's kind.
        BDiffFaceKind(second[i], r2);
        BDiffSurfParams* p1 = nullptr;
        BDiffSurfParams* p2 = nullptr;
        BDiffMakeSurfParams(first[i], kind, p1, r1);
        BDiffMakeSurfParams(second[i], kind, p2, r2);
        // These own the parameter records, while the pair holds plain pointers to them. Declared
        // before the pair, they are destroyed after it.
        std::unique_ptr<BDiffSurfParams> own1(p1), own2(p2);
        FaceDiff pair(first[i], second[i]);
        pair.kind = kind;
        pair.box1 = first[i].GetBox().value;
        pair.box2 = second[i].GetBox().value;
        pair.params1 = p1;
        pair.params2 = p2;
        t.setup += Since(start);
        start = Clock::now();
        ++t.pairs;
        if (pair.SurfacesMatch(orientation)) {
            ++t.surfaces;
            pair.ComputeRelation();
            pair.Compare();
            if (pair.keep) pair.RecordEdgePairs();
            if (pair.result == FaceDiffResult::Same)
                ++t.same;
            else if (pair.result == FaceDiffResult::Modified)
                ++t.modified;
            else
                ++t.other;
        }
        // Pairs rejected by SurfacesMatch are timed too, so the average covers every pair tried.
        t.compare += Since(start);
    }
    return t;
}

void Print(const char* what, const char* against, const Totals& t)
{
    std::printf("%-28s %-8s pairs %6d  surfaces %6d  same %6d  modified %6d  other %4d  setup %8.3f s  "
                "compare %8.3f s  %9.1f us/pair\n",
                what, against, t.pairs, t.surfaces, t.same, t.modified, t.other, t.setup, t.compare,
                t.pairs ? 1e6 * t.compare / t.pairs : 0.0);
    // Shows each row as soon as it is done, even when the output goes to a pipe or file.
    std::fflush(stdout);
}

void DefineAttributes(const MILBody& body)
{
    const MDLEntity entity = body.GetFirstFace().Entity();
    DefineEdgeDiffAttrib(entity);
    DefineEdgeResolvedAttrib(entity);
    DefineFaceDiffAttrib(entity);
    DefineBdfFaceDiffAttrib(entity);
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before any attribute is defined and released only after the last Clean.
    MILSetAttribPrefix("FaceDiffBench_");
    std::vector<int> sides;
    for (int i = 1; i < argc; ++i) sides.push_back(std::atoi(argv[i]));
    // From 10 to 50 holes per side the hole count grows 25 times, from 100 to 2500, and the number
    // of possible co-edge pairs roughly 625 times.
    if (sides.empty()) sides = {10, 20, 30, 40, 50};

    for (const char* name : {"Bottom", "Top", "Motor-c", "MODERN_Sink_1"}) {
        const std::string path = std::string("/usr/share/opencascade/data/occ/") + name + ".brep";
        TopoDS_Shape shape;
        BRep_Builder builder;
        // An unreadable model is reported and skipped; the remaining models and the plates still
        // run.
        if (!BRepTools::Read(shape, path.c_str(), builder)) {
            std::printf("%s: cannot be read\n", name);
            continue;
        }
        const MILBody original = HostBody(shape);
        const MILBody copy = HostBody(shape);
        const MILBody moved = HostBody(Moved(shape, 1e-3));
        if (original.IsNull() || copy.IsNull() || moved.IsNull()) {
            std::printf("%s: no host body\n", name);
            continue;
        }
        DefineAttributes(original);
        Print(name, "copy", RunPairs(Faces(original), Faces(copy)));
        // The original takes part in both runs, so the marks and records of the first must go
        // before the second starts.
        Clean({original, copy});
        Print(name, "moved", RunPairs(Faces(original), Faces(moved)));
        Clean({original, moved});
    }

    for (int n : sides) {
        const TopoDS_Shape plate = PerforatedPlate(n);
        const MILBody original = HostBody(plate);
        const MILBody copy = HostBody(plate);
        const MILBody moved = HostBody(Moved(plate, 1e-3));
        DefineAttributes(original);
        // The loop count rules out the plain side faces, and the height separates the top at z =
        // 0.5 from the equally perforated bottom at 0. The list holds one face, or none, which
        // gives a row of zero pairs.
        auto top = [](const MILBody& body) {
            for (const MILFace& f : Faces(body))
                if (f.GetNumLoops().value > 1 && f.GetBox().value.z.low > 0.25) return std::vector<MILFace>{f};
            return std::vector<MILFace>{};
        };
        char what[64];
        std::snprintf(what, sizeof what, "plate %d holes (top face)", n * n);
        Print(what, "copy", RunPairs(top(original), top(copy)));
        Clean({original, copy});
        Print(what, "moved", RunPairs(top(original), top(moved)));
        Clean({original, moved});
    }
    MILFreeCacheAttribs();
    MILFreeAttribPrefix();
    return 0;
}
