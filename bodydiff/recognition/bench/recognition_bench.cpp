// Recognises every face of the OCCT sample BREP models after making their surfaces B-splines,
// and runs OCCT's own analytic conversion (ShapeCustom_Surface::ConvertToAnalytical) and
// planarity test (GeomLib_IsPlanarSurface) on the same surfaces. Prints the time per face of
// each and a table of how often the kinds agree.
//
// Usage: recognition_bench [model.brep ...]; without arguments, every .brep file of
// /usr/share/opencascade/data/occ.
//
// Host evaluations per face are bounded: plane 100 + 1, cone 4 + 64, cylinder 3 + 3 curvature
// + 100, torus 6 + 4 curvature + at most 5 roots x 100 offset samples + 2 + 100, sphere 2 + 100:
// at most 989, so the run is linear in the number of faces. The grid analysis, asked in the face
// recognition's order, costs 100 evaluations with second derivatives per face.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <ShapeCustom_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "bodydiff/recognition/RecognitionTolerance.h"
#include "bodydiff/recognition/SimGeom.h"
#include "bodydiff/recognition/SrAppSurface.h"
#include "bodydiff/recognition/SrRecognitionHandle.h"
#include "bodydiff/recognition/SurfaceRecognition.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"
#include "platform/host/geometry/BodyStore.h"

namespace {

using Clock = std::chrono::steady_clock;
using halvory::com::ComPtr;

// Gives seconds as a double. The steady clock cannot be set back, so a change of the system time
// during a run never makes an interval negative.
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Indexed by kind code: main prints entry 0 to 5 as the heading of the row and column with that
// code, so the order here has to follow the SIM_SURFACE values.
const char* const kKindNames[] = {"none", "plane", "cylinder", "cone", "torus", "sphere"};

// The recognised kind of OCCT's conversion, in the codes of the recognised surfaces.
int OcctKind(const Handle(Geom_Surface)& s)
{
    // ConvertToAnalytical returns a null handle when it finds no analytic form. The test has to
    // come first because the lines below dereference the handle.
    if (s.IsNull()) return SIM_SURFACE_NONE;
    if (s->IsKind(STANDARD_TYPE(Geom_Plane))) return SIM_SURFACE_PLANAR;
    if (s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface))) return SIM_SURFACE_CYLINDRICAL;
    if (s->IsKind(STANDARD_TYPE(Geom_ConicalSurface))) return SIM_SURFACE_CONICAL;
    if (s->IsKind(STANDARD_TYPE(Geom_ToroidalSurface))) return SIM_SURFACE_TOROIDAL;
    if (s->IsKind(STANDARD_TYPE(Geom_SphericalSurface))) return SIM_SURFACE_SPHERICAL;
    return SIM_SURFACE_NONE;
}

// The kind the face recognition builds from the grid analysis (a cone of half-angle 0 counts as
// a cylinder); none for revolutions and extrusions, which RecogniseSurface does not name.
int GridKind(const MILFace& face)
{
    // The trait takes its pointer from this surface and the handle takes the trait's address, so
    // the three are declared in this order and destroyed in reverse.
    const MILSurface surface = face.GetSurface();
    SrAppSurface trait(surface.GetHostPtr());
    SrRecognitionHandle h(&trait);
    // These calls answer 0 for success or yes, so a nonzero result here means there is no analysis
    // to ask.
    if (h.Create() != 0) return SIM_SURFACE_NONE;
    double half = 0;
    if (h.IsPlanar() == 0) return SIM_SURFACE_PLANAR;
    // A cylinder also answers as a cone. A half-angle of 0 gives the cylindrical kind, one of 0.1
    // the conical kind.
    if (h.GetCone(nullptr, nullptr, nullptr, &half, nullptr) == 0)
        return half < 1e-6 ? SIM_SURFACE_CYLINDRICAL : SIM_SURFACE_CONICAL;
    if (h.IsSpherical() == 0) return SIM_SURFACE_SPHERICAL;
    if (h.IsToroidal() == 0) return SIM_SURFACE_TOROIDAL;
    // The answers are dropped, but the calls fall inside the time RunModel takes, so a face that
    // no earlier question claimed is charged for them too.
    h.IsRevolution();
    h.IsExtrusion();
    return SIM_SURFACE_NONE;
}

// Writes the face as BREP text, has the host build a body from it and takes that body's first
// face. The body goes back through the reference so that the caller can keep it for as long as it
// uses the face. Returns an empty pointer when a step fails.
ComPtr<IFace2> HostFace(const TopoDS_Face& face, ComPtr<IBody2>& body)
{
    std::ostringstream text;
    BRepTools::Write(face, text);
    // Emptied first, so that the test on body below sees what this call stored and not an earlier
    // body.
    body = ComPtr<IBody2>();
    if (FAILED(halvory::platform::BodyFromBrepText(text.str(), body.Put())) || !body) return {};
    ComPtr<IEnumFaces2> faces;
    if (FAILED(body->EnumFaces(faces.Put())) || !faces) return {};
    IFace2* raw = nullptr;
    // The result of Next is not looked at; got decides. It stays 0 if Next delivers nothing, and
    // raw is then left alone.
    long got = 0;
    faces->Next(1, &raw, &got);
    return got == 1 ? ComPtr<IFace2>::Attach(raw) : ComPtr<IFace2>();
}

// Sums over all models. A face that the host did not take counts in skipped only, not in faces,
// the times or the table.
struct Totals {
    int faces = 0;
    int skipped = 0;
    // Seconds; main turns them into microseconds per face, so 0.02 s over 1000 faces prints as
    // 20.0.
    double ours = 0, occt = 0, planarity = 0, grid = 0;
    int gridAgree = 0;
    std::map<std::pair<int, int>, int> table;  // (our kind, OCCT kind) -> faces
    int planarAgree = 0, planarDisagree = 0;
};

void RunModel(const std::string& path, Totals& totals)
{
    TopoDS_Shape shape;
    BRep_Builder builder;
    // An unreadable model is reported and adds nothing to the totals; the run goes on with the
    // next path.
    if (!BRepTools::Read(shape, path.c_str(), builder) || shape.IsNull()) {
        std::printf("%s: cannot be read\n", path.c_str());
        return;
    }
    // With the surfaces made B-splines, a plane or cylinder has to be found from its shape and
    // cannot be read off its type.
    BRepBuilderAPI_NurbsConvert nurbs(shape, Standard_True);
    const TopoDS_Shape converted = nurbs.Shape();
    int faces = 0;
    // The explorer visits a face once for each place it is used, so a face shared by two solids is
    // measured twice.
    for (TopExp_Explorer e(converted, TopAbs_FACE); e.More(); e.Next()) {
        const TopoDS_Face face = TopoDS::Face(e.Current());
        ComPtr<IBody2> body;
        const ComPtr<IFace2> host = HostFace(face, body);
        if (!host) {
            ++totals.skipped;
            continue;
        }
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        const MILFace milFace(host.Get());

        // The same tolerance that both OCCT calls below are given, so the kinds are compared on
        // equal terms. It is set before the clock starts.
        SetRecognitionTolerance(0.001);
        auto start = Clock::now();
        const int ours = RecogniseSurface(milFace, 0, nullptr);
        totals.ours += Since(start);

        start = Clock::now();
        const int grid = GridKind(milFace);
        totals.grid += Since(start);
        totals.gridAgree += grid == ours;

        int occt = SIM_SURFACE_NONE;
        start = Clock::now();
        // A failure inside OCCT counts as no kind instead of ending the run. The time is added
        // after the catch, so failed conversions are part of the average.
        try {
            ShapeCustom_Surface custom(surface);
            occt = OcctKind(custom.ConvertToAnalytical(0.001, Standard_False));
        } catch (const Standard_Failure&) {
            occt = SIM_SURFACE_NONE;
        }
        totals.occt += Since(start);

        start = Clock::now();
        bool planar = false;
        try {
            planar = GeomLib_IsPlanarSurface(surface, 0.001).IsPlanar();
        } catch (const Standard_Failure&) {
            planar = false;
        }
        totals.planarity += Since(start);

        // A face found to be a cylinder by us and nothing by OCCT adds one to row cylinder, column
        // none. The planarity count after it treats two refusals as agreement, just like two
        // planes.
        ++totals.table[{ours, occt}];
        (planar == (ours == SIM_SURFACE_PLANAR) ? totals.planarAgree : totals.planarDisagree) += 1;
        ++faces;
    }
    totals.faces += faces;
    std::printf("%-40s %6d faces\n", std::filesystem::path(path).filename().c_str(), faces);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) paths.emplace_back(argv[i]);
    if (paths.empty()) {
        std::error_code ec;
        // With the error code a missing folder gives an empty range instead of an exception, and
        // the run then ends with "no faces".
        for (const auto& entry : std::filesystem::directory_iterator("/usr/share/opencascade/data/occ", ec))
            if (entry.path().extension() == ".brep") paths.push_back(entry.path().string());
        // Directory order is unspecified; sorting makes the output of two runs comparable line by
        // line.
        std::sort(paths.begin(), paths.end());
    }
    Totals totals;
    for (const std::string& path : paths) RunModel(path, totals);
    // Also keeps the averages below from dividing by zero.
    if (totals.faces == 0) {
        std::printf("no faces\n");
        return 1;
    }
    const double n = totals.faces;
    std::printf("\n%d faces (%d could not be handed to the host)\n", totals.faces, totals.skipped);
    std::printf("RecogniseSurface                   %10.1f us per face\n", 1e6 * totals.ours / n);
    std::printf("grid analysis                      %10.1f us per face\n", 1e6 * totals.grid / n);
    std::printf("ConvertToAnalytical                %10.1f us per face\n", 1e6 * totals.occt / n);
    std::printf("GeomLib_IsPlanarSurface            %10.1f us per face\n", 1e6 * totals.planarity / n);
    std::printf("at most 989 host evaluations per face (grid analysis: 100 with second derivatives)\n");
    std::printf("the grid analysis names the kind RecogniseSurface names on %d of %d faces\n\n", totals.gridAgree,
                totals.faces);
    std::printf("kinds: ours (rows) against ConvertToAnalytical (columns)\n%10s", "");
    for (const char* name : kKindNames) std::printf("%10s", name);
    std::printf("\n");
    int agree = 0;
    for (int ours = 0; ours <= 5; ++ours) {
        std::printf("%10s", kKindNames[ours]);
        for (int occt = 0; occt <= 5; ++occt) {
            // Uses find, since a pair of kinds that never occurred has no entry and prints as 0.
            const auto it = totals.table.find({ours, occt});
            const int count = it == totals.table.end() ? 0 : it->second;
            // The diagonal, which includes the faces that neither side names.
            if (ours == occt) agree += count;
            std::printf("%10d", count);
        }
        std::printf("\n");
    }
    std::printf("kinds agree on %d of %d faces; planarity agrees with GeomLib_IsPlanarSurface on %d, differs on %d\n",
                agree, totals.faces, totals.planarAgree, totals.planarDisagree);
    return 0;
}
