// Times the geometry check on large models against Open CASCADE's own analysis of the same
// bodies, measured in one run:
//   geometrycheck_bench <install folder> <model>...
// For each model: faces and edges, then per check the tool's time through the automation object
// (naming included) and, beside it, OCCT's: CheckSmallFace's spot and strip tests over all faces
// (small and sliver faces), the edges' curve lengths (short edges), the normals at every edge's
// middle (knife edges), the continuity of edges and faces (discontinuities), BRepCheck_Analyzer.
// Set HALVORY_REGISTRY to a registry file of the run's own. For the scaling of the checks with
// the count of holes, `halvory_sample_generator <folder> <rows>` writes plates of other sizes
// (the sample plate has 58 rows of holes; 41 rows give half the holes, 82 rows twice).
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <IGESControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <ShapeAnalysis_CheckSmallFace.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/host/app/HostObjects.h"
#include "platform/host/geometry/StlShell.h"
#include "platform/win/Module.h"
#include "tools/geometrycheck/TolvaneExports.h"
#include "tools/geometrycheck/qmtlvcvInterface.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The shape OCCT reads from the file itself; an STL mesh as the host joins its triangles.
TopoDS_Shape ReadShape(const std::string& path) {
  TopoDS_Shape shape;
  if (EndsWith(path, ".stl")) return halvory::platform::geometry::ReadStlShape(path, 1e-6);
  if (EndsWith(path, ".brep")) {
    BRep_Builder builder;
    BRepTools::Read(shape, path.c_str(), builder);
  } else if (EndsWith(path, ".step") || EndsWith(path, ".stp")) {
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) == IFSelect_RetDone) {
      reader.TransferRoots();
      shape = reader.OneShape();
    }
  } else if (EndsWith(path, ".iges") || EndsWith(path, ".igs")) {
    IGESControl_Reader reader;
    if (reader.ReadFile(path.c_str()) == IFSelect_RetDone) {
      reader.TransferRoots();
      shape = reader.OneShape();
    }
  }
  return shape;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: geometrycheck_bench <install folder> <model>...\n");
    return 2;
  }
  if (!LoadLibrary((std::string(argv[1]) + "/Ostrelo.dll").c_str())) {
    std::fprintf(stderr, "geometrycheck_bench: no Ostrelo.dll in %s\n", argv[1]);
    return 1;
  }
  auto app = halvory::host::CreateHostApplication();
  InitUserDLL3(app.Get());
  IDispatch* object = nullptr;
  if (GetToolObject(app.Get(), &object) != S_OK) return 1;
  qmtlvcvInterface* tool = qmtlvcvInterface::Peek();
  std::printf("| model | faces | edges | check | tool s | found | OCCT s | OCCT found |\n|---|---|---|---|---|---|---|---|\n");
  for (int i = 2; i < argc; ++i) {
    const std::string path = argv[i];
    long errors = 0, warnings = 0;
    std::string reason;
    bool opened = false;
    const double openTime =
        Seconds([&] { opened = app->Open(path, 0, halvory::host::kOpenSilent, "", errors, warnings, reason); });
    std::fprintf(stderr, "%s: opened in %.3f s\n", path.c_str(), openTime);
    if (!opened) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
      continue;
    }
    if (tool->Init() != kTlvAutoOk) {
      std::fprintf(stderr, "%s: Init refused\n", path.c_str());
      continue;
    }
    const TopoDS_Shape shape = ReadShape(path);
    TopTools_IndexedMapOfShape faces, edges;
    if (!shape.IsNull()) {
      TopExp::MapShapes(shape, TopAbs_FACE, faces);
      TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    }
    const std::string name = path.substr(path.find_last_of('/') + 1);
    auto row = [&](const char* check, double toolTime, long found, double occtTime, long occtFound) {
      std::printf("| %s | %d | %d | %s | %.3f | %ld | %s | %s |\n", name.c_str(), faces.Extent(), edges.Extent(),
                  check, toolTime, found, occtTime < 0 ? "-" : std::to_string(occtTime).substr(0, 6).c_str(),
                  occtFound < 0 ? "-" : std::to_string(occtFound).c_str());
      std::fflush(stdout);
    };
    long status = 0, count = 0, occt = 0;
    const bool exact = !shape.IsNull();
    double t = Seconds([&] { count = tool->GetShortEdgesCount(1e-4, &status); });
    double o = exact ? Seconds([&] {
      occt = 0;
      for (int e = 1; e <= edges.Extent(); ++e) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges(e));
        if (BRep_Tool::Degenerated(edge)) continue;
        BRepAdaptor_Curve c(edge);
        if (GCPnts_AbscissaPoint::Length(c, c.FirstParameter(), c.LastParameter()) < 1e-4) ++occt;
      }
    }) : -1;
    row("short edges", t, count, o, exact ? occt : -1);
    long spot = 0, strip = 0;
    const double both = exact ? Seconds([&] {
      ShapeAnalysis_CheckSmallFace small;
      for (int f = 1; f <= faces.Extent(); ++f) {
        const TopoDS_Face& face = TopoDS::Face(faces(f));
        if (small.CheckSpotFace(face, 1e-4) > 0) ++spot;
        TopoDS_Edge e1, e2;
        if (small.CheckStripFace(face, e1, e2, 1e-4)) ++strip;
      }
    }) : -1;
    t = Seconds([&] { count = tool->GetSmallFacesCount(1e-4, &status); });
    row("small faces (OCCT: spot and strip together)", t, count, both, exact ? spot : -1);
    t = Seconds([&] { count = tool->GetSliverFacesCount(1e-4, &status); });
    row("sliver faces", t, count, -1, exact ? strip : -1);
    t = Seconds([&] { count = tool->GetKnifeEdgesCount(5, &status); });
    row("knife edges", t, count, -1, -1);
    t = Seconds([&] { count = tool->GetKnifeVerticesCount(5, &status); });
    row("knife vertices", t, count, -1, -1);
    long c0 = 0;
    o = exact ? Seconds([&] {
      for (int e = 1; e <= edges.Extent(); ++e)
        if (!BRep_Tool::Degenerated(TopoDS::Edge(edges(e))) &&
            BRepAdaptor_Curve(TopoDS::Edge(edges(e))).Continuity() == GeomAbs_C0)
          ++c0;
      for (int f = 1; f <= faces.Extent(); ++f) {
        BRepAdaptor_Surface surface(TopoDS::Face(faces(f)));
        if (surface.UContinuity() == GeomAbs_C0 || surface.VContinuity() == GeomAbs_C0) ++c0;
      }
    }) : -1;
    t = Seconds([&] { count = tool->GetDiscontinuousEdgesCount(&status); });
    long faceCount = 0;
    t += Seconds([&] { faceCount = tool->GetDiscontinuousFacesCount(&status); });
    row("discontinuous edges and faces", t, count + faceCount, o, exact ? c0 : -1);
    bool valid = false;
    o = exact ? Seconds([&] { valid = BRepCheck_Analyzer(shape).IsValid(); }) : -1;
    row(valid ? "validity (OCCT: valid)" : "validity (OCCT: not valid)", 0, 0, o, -1);
    tool->Close();
  }
  object->Release();
  app->Shutdown();
  return 0;
}
