// Times the geometry check on real models against Open CASCADE's own analysis of the same
// bodies, measured in one run:
//   geometrycheck_bench <install folder> [<model>...]
// Without models it takes OCCT's own sample models that the check has been tried on (the
// folder /usr/share/opencascade/data of Debian's occt-misc). For each model: faces and edges,
// then per check the tool's time through the automation object (naming included) and, beside
// it, OCCT's: CheckSmallFace's spot and strip tests over all faces (small and sliver faces), the
// edges' curve lengths (short edges), the faces' normals at every edge's middle from the edge's
// curve on each face (knife edges), the continuity of edges and faces (discontinuities),
// BRepCheck_Analyzer; last the whole: reading the file plus every check, for both. Both sides
// read STEP and IGES files in metres, as the host does, so that one threshold means the same
// on both. Set HALVORY_REGISTRY to a registry file of the run's own. For the scaling of the
// checks with the count of holes, `halvory_sample_generator <folder> <rows>` writes plates of
// other sizes (the sample plate has 58 rows of holes; 41 rows give half the holes, 82 rows
// twice).
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESData_IGESModel.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <ShapeAnalysis_CheckSmallFace.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/geometry/StlShell.h"
#include "platform/win/Module.h"
#include "tools/geometrycheck/TolvaneExports.h"
#include "tools/geometrycheck/qmtlvcvInterface.h"

namespace {

using halvory::bench::SecondsOf;

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The translators' system unit in millimetres: metres, the host's unit.
constexpr double kMetreInMillimetres = 1000.0;

// The shape OCCT reads from the file itself, in metres as the host reads it; an STL mesh as
// the host joins its triangles.
TopoDS_Shape ReadShape(const std::string& path) {
  TopoDS_Shape shape;
  if (EndsWith(path, ".stl")) return halvory::platform::geometry::ReadStlShape(path, 1e-6);
  if (EndsWith(path, ".brep")) {
    BRep_Builder builder;
    BRepTools::Read(shape, path.c_str(), builder);
  } else if (EndsWith(path, ".step") || EndsWith(path, ".stp")) {
    STEPControl_Controller::Init();
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) == IFSelect_RetDone) {
      reader.SetSystemLengthUnit(kMetreInMillimetres);
      reader.TransferRoots();
      shape = reader.OneShape();
    }
  } else if (EndsWith(path, ".iges") || EndsWith(path, ".igs")) {
    IGESControl_Controller::Init();
    IGESControl_Reader reader;
    if (reader.ReadFile(path.c_str()) == IFSelect_RetDone) {
      Handle(IGESData_IGESModel) model = reader.IGESModel();
      IGESData_GlobalSection global = model->GlobalSection();
      global.SetCascadeUnit(kMetreInMillimetres);
      model->SetGlobalSection(global);
      reader.TransferRoots();
      shape = reader.OneShape();
    }
  }
  return shape;
}

// The face's unit normal (the face's sense applied) at the middle of an edge, from the edge's
// curve on the face; false where there is none.
bool NormalAtEdgeMiddle(const TopoDS_Edge& edge, const TopoDS_Face& face, gp_Dir& normal) {
  try {
    double f = 0, l = 0;
    BRep_Tool::Range(edge, f, l);
    double pf = 0, pl = 0;
    Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(edge, face, pf, pl);
    if (c.IsNull()) return false;
    const gp_Pnt2d uv = c->Value(0.5 * (f + l));
    BRepLProp_SLProps props(BRepAdaptor_Surface(face), uv.X(), uv.Y(), 1, 1e-9);
    if (!props.IsNormalDefined()) return false;
    normal = props.Normal();
    if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

// The edges whose two faces' normals at the edge's middle are more than `bound` degrees apart:
// the knife edges as the tool counts them (a seam or degenerated edge is no edge of the host).
long KnifeEdges(const TopoDS_Shape& shape, double bound) {
  TopTools_IndexedDataMapOfShapeListOfShape faces;
  TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, faces);
  long found = 0;
  for (int e = 1; e <= faces.Extent(); ++e) {
    const TopoDS_Edge& edge = TopoDS::Edge(faces.FindKey(e));
    if (BRep_Tool::Degenerated(edge) || faces(e).Extent() < 2) continue;
    const TopoDS_Face& first = TopoDS::Face(faces(e).First());
    const TopoDS_Face& second = TopoDS::Face(*std::next(faces(e).begin()));
    if (BRep_Tool::IsClosed(edge, first) || BRep_Tool::IsClosed(edge, second)) continue;
    gp_Dir n1, n2;
    if (!NormalAtEdgeMiddle(edge, first, n1) || !NormalAtEdgeMiddle(edge, second, n2)) continue;
    if (n1.Angle(n2) * 180.0 / M_PI > bound) ++found;
  }
  return found;
}

// OCCT's sample models the check has been tried on: the large ones, and those whose counts
// once differed from an independent reading of the checks.
const char* const kSampleModels[] = {
    "occ/terrain.brep", "occ/Bottom.brep", "occ/Top.brep",     "occ/hammer.brep",   "occ/shell1.brep",
    "occ/CrankArm.brep", "occ/Motor-c.brep", "iges/bearing.iges", "iges/hammer.iges", "step/linkrods.step",
    "step/screw.step",
};
constexpr const char* kSampleFolder = "/usr/share/opencascade/data/";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: geometrycheck_bench <install folder> [<model>...]\n");
    return 2;
  }
  if (!LoadLibrary((std::string(argv[1]) + "/Ostrelo.dll").c_str())) {
    std::fprintf(stderr, "geometrycheck_bench: no Ostrelo.dll in %s\n", argv[1]);
    return 1;
  }
  std::vector<std::string> models(argv + 2, argv + argc);
  if (models.empty())
    for (const char* m : kSampleModels) models.push_back(std::string(kSampleFolder) + m);
  auto app = halvory::host::CreateHostApplication();
  InitUserDLL3(app.Get());
  IDispatch* object = nullptr;
  if (GetToolObject(app.Get(), &object) != S_OK) return 1;
  qmtlvcvInterface* tool = qmtlvcvInterface::Peek();
  // What either side loads or readies once (libraries, translators) is done before the timing:
  // the first model is read once by both, untimed.
  {
    long errors = 0, warnings = 0;
    std::string reason;
    if (halvory::host::HostDocument* warm =
            app->Open(models.front(), 0, halvory::host::kOpenSilent, "", errors, warnings, reason))
      app->CloseDocument(warm);
    ReadShape(models.front());
  }
  std::printf("| model | faces | edges | check | tool s | found | OCCT s | OCCT found |\n|---|---|---|---|---|---|---|---|\n");
  for (const std::string& path : models) {
    long errors = 0, warnings = 0;
    std::string reason;
    halvory::host::HostDocument* opened = nullptr;
    const double openTime =
        SecondsOf([&] { opened = app->Open(path, 0, halvory::host::kOpenSilent, "", errors, warnings, reason); });
    if (!opened) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
      continue;
    }
    if (tool->Init() != kTlvAutoOk) {
      std::fprintf(stderr, "%s: Init refused\n", path.c_str());
      app->CloseDocument(opened);
      continue;
    }
    TopoDS_Shape shape;
    const double readTime = SecondsOf([&] { shape = ReadShape(path); });
    TopTools_IndexedMapOfShape faces, edges;
    if (!shape.IsNull()) {
      TopExp::MapShapes(shape, TopAbs_FACE, faces);
      TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    }
    const std::string name = path.substr(path.find_last_of('/') + 1);
    auto row = [&](const char* check, double toolTime, long found, double occtTime, long occtFound) {
      std::printf("| %s | %d | %d | %s | %.3f | %s | %s | %s |\n", name.c_str(), faces.Extent(), edges.Extent(),
                  check, toolTime, found < 0 ? "-" : std::to_string(found).c_str(),
                  occtTime < 0 ? "-" : std::to_string(occtTime).substr(0, 6).c_str(),
                  occtFound < 0 ? "-" : std::to_string(occtFound).c_str());
      std::fflush(stdout);
    };
    const bool exact = !shape.IsNull();
    double toolTotal = openTime, occtTotal = exact ? readTime : 0.0;
    // One check of the tool beside OCCT's analysis of the same (none: occt null).
    auto timed = [&](const std::function<long()>& check, const std::function<long()>& occt, long& found,
                     long& occtFound, double& occtTime) {
      double t = SecondsOf([&] { found = check(); });
      toolTotal += t;
      occtTime = -1;
      occtFound = -1;
      if (exact && occt) {
        occtTime = SecondsOf([&] { occtFound = occt(); });
        occtTotal += occtTime;
      }
      return t;
    };
    row("read", openTime, -1, exact ? readTime : -1, -1);
    long status = 0, found = 0, occtFound = 0;
    double occtTime = 0;
    double t = timed([&] { return tool->GetShortEdgesCount(1e-4, &status); },
                     [&] {
                       long n = 0;
                       for (int e = 1; e <= edges.Extent(); ++e) {
                         const TopoDS_Edge& edge = TopoDS::Edge(edges(e));
                         if (BRep_Tool::Degenerated(edge)) continue;
                         BRepAdaptor_Curve c(edge);
                         if (GCPnts_AbscissaPoint::Length(c, c.FirstParameter(), c.LastParameter()) < 1e-4) ++n;
                       }
                       return n;
                     },
                     found, occtFound, occtTime);
    row("short edges", t, found, occtTime, occtFound);
    long strip = 0;
    t = timed([&] { return tool->GetSmallFacesCount(1e-4, &status); },
              [&] {
                long spot = 0;
                ShapeAnalysis_CheckSmallFace small;
                for (int f = 1; f <= faces.Extent(); ++f) {
                  const TopoDS_Face& face = TopoDS::Face(faces(f));
                  if (small.CheckSpotFace(face, 1e-4) > 0) ++spot;
                  TopoDS_Edge e1, e2;
                  if (small.CheckStripFace(face, e1, e2, 1e-4)) ++strip;
                }
                return spot;
              },
              found, occtFound, occtTime);
    row("small faces (OCCT: spot and strip together)", t, found, occtTime, occtFound);
    t = timed([&] { return tool->GetSliverFacesCount(1e-4, &status); }, nullptr, found, occtFound, occtTime);
    row("sliver faces", t, found, -1, exact ? strip : -1);
    t = timed([&] { return tool->GetKnifeEdgesCount(5, &status); }, [&] { return KnifeEdges(shape, 175.0); }, found,
              occtFound, occtTime);
    row("knife edges", t, found, occtTime, occtFound);
    t = timed([&] { return tool->GetKnifeVerticesCount(5, &status); }, nullptr, found, occtFound, occtTime);
    row("knife vertices", t, found, -1, -1);
    t = timed(
        [&] {
          long edgesFound = tool->GetDiscontinuousEdgesCount(&status);
          return edgesFound + tool->GetDiscontinuousFacesCount(&status);
        },
        [&] {
          long c0 = 0;
          for (int e = 1; e <= edges.Extent(); ++e)
            if (!BRep_Tool::Degenerated(TopoDS::Edge(edges(e))) &&
                BRepAdaptor_Curve(TopoDS::Edge(edges(e))).Continuity() == GeomAbs_C0)
              ++c0;
          for (int f = 1; f <= faces.Extent(); ++f) {
            BRepAdaptor_Surface surface(TopoDS::Face(faces(f)));
            if (surface.UContinuity() == GeomAbs_C0 || surface.VContinuity() == GeomAbs_C0) ++c0;
          }
          return c0;
        },
        found, occtFound, occtTime);
    row("discontinuous edges and faces", t, found, occtTime, occtFound);
    bool valid = false;
    const double check = exact ? SecondsOf([&] { valid = BRepCheck_Analyzer(shape).IsValid(); }) : -1;
    if (exact) occtTotal += check;
    row(valid ? "validity (OCCT: valid)" : "validity (OCCT: not valid)", 0, -1, check, -1);
    row("read and all checks", toolTotal, -1, exact ? occtTotal : -1, -1);
    tool->Close();
    // The next model is the only open document.
    app->CloseDocument(opened);
  }
  object->Release();
  app->Shutdown();
  return 0;
}
