// Times the geometry check on real models against Open CASCADE's own analysis of the same
// bodies, measured in one run:
//   geometrycheck_bench <install folder> [<model>...]
// Without models it takes OCCT's own sample models that the check has been tried on (the
// folder /usr/share/opencascade/data of Debian's occt-misc). For each model: faces and edges,
// then per check the tool's time through the automation object (naming included) and, beside
// it, OCCT's: CheckSmallFace's spot and strip tests over all faces (small and sliver faces), the
// edges' curve lengths (short edges; seams, which the host has not as edges, not counted), the
// faces' normals at every edge's middle from the edge's curve on each face (knife edges), the
// continuity of edges and faces (discontinuities), BRepCheck_Analyzer; last the whole: reading
// the file plus every check, for both. Both sides
// read STEP and IGES files in metres, as the host does, so that one threshold means the same
// on both. A further OCCT column gives what an implementation on OCCT alone computes for the
// questions the column beside the tool leaves out: the areas the small-face rule asks for (faces
// all of whose edges are short), the sliver rule's perimeters, loop polygons and areas, and the
// tangents at every corner of every face boundary (knife vertices); the edge lengths it takes
// from the OCCT column's short-edge lengths and each area it measures once, as the host keeps
// both. The last row's further figure is the OCCT column's whole plus this work. Each model is
// read once by both sides, untimed, before the timed reads, and the process keeps the memory
// either side frees, so that neither side's time holds the page faults of memory the other then
// reuses. Set
// HALVORY_REGISTRY to a registry file of the run's own. For the scaling of the checks with the
// count of holes, `halvory_sample_generator <folder> <rows>` writes plates of other sizes (the
// sample plate has 58 rows of holes; 41 rows give half the holes, 82 rows twice).
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <gp.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESData_IGESModel.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <ShapeAnalysis_CheckSmallFace.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <unistd.h>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/geometry/StlShell.h"
#include "platform/win/Module.h"
#include "tools/geometrycheck/TolvaneExports.h"
#include "tools/geometrycheck/qmtlvcvInterface.h"

namespace {

// Each timed step starts with the processor's caches holding nothing of the step before it: a
// step otherwise finds the blocks the other side has just freed (and zeroed or filled) still in
// the cache when it takes them again, and so runs faster for coming second. OCCT's validity
// analysis of terrain.brep took 5.5 ms (median of twenty runs) right after the tool's fault check,
// which makes the same copies of the surface, and 7.7 ms right before it. A read of twice the
// last-level cache (64 MB where the system does not say) pushes the step before out.
class CacheEvictor {
 public:
  CacheEvictor() {
    const long lastLevel = sysconf(_SC_LEVEL3_CACHE_SIZE);
    buffer_.assign(lastLevel > 0 ? 2 * static_cast<std::size_t>(lastLevel) : std::size_t{64} << 20, 1);
  }
  void Evict() {
    unsigned sum = 0;
    for (std::size_t i = 0; i < buffer_.size(); i += 64) sum += buffer_[i];
    sink_ = sum;
  }

 private:
  std::vector<unsigned char> buffer_;
  volatile unsigned sink_ = 0;
};

// One for all the timed steps: each buffer is twice the cache.
CacheEvictor& Evictor() {
  static CacheEvictor evictor;
  return evictor;
}

template <class Step>
double SecondsOf(Step&& step) {
  Evictor().Evict();
  return halvory::bench::SecondsOf(std::forward<Step>(step));
}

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

// Whether the edge is a seam of one of its faces: closed on the face's surface and used by the
// face both along and against. An edge closed on a surface that two faces share, each using it
// once, is the edge between them.
bool IsSeam(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces) {
  for (const TopoDS_Shape& face : faces) {
    if (!BRep_Tool::IsClosed(edge, TopoDS::Face(face))) continue;
    int uses = 0;  // bit 1: along, bit 2: against
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
      if (!ex.Current().IsSame(edge)) continue;
      const TopAbs_Orientation o = ex.Current().Orientation();
      uses |= o == TopAbs_FORWARD ? 1 : o == TopAbs_REVERSED ? 2 : 0;
    }
    if (uses == 3) return true;
  }
  return false;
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
    if (IsSeam(edge, faces(e))) continue;
    const TopoDS_Face& first = TopoDS::Face(faces(e).First());
    const TopoDS_Face& second = TopoDS::Face(*std::next(faces(e).begin()));
    gp_Dir n1, n2;
    if (!NormalAtEdgeMiddle(edge, first, n1) || !NormalAtEdgeMiddle(edge, second, n2)) continue;
    if (n1.Angle(n2) * 180.0 / M_PI > bound) ++found;
  }
  return found;
}

// The sizes the checks run with: the short-edge length and sliver width in metres (its square
// bounds a small face's area), and the knife angle in degrees.
constexpr double kThreshold = 1e-4;
constexpr double kKnifeAngle = 5.0;
// The tolerances the check driver passes.
constexpr double kLengthTolerance = 1e-8;
constexpr double kAreaTolerance = 1e-16;
constexpr double kAngleTolerance = 1e-11;

// The edges a face's boundary is made of, each once: not the degenerated ones, nor the seams
// the face uses both ways.
std::vector<int> BoundaryEdges(const TopoDS_Face& face, const TopTools_IndexedMapOfShape& edges) {
  TopTools_DataMapOfShapeInteger uses;  // bit 1: along, bit 2: against
  std::vector<TopoDS_Edge> order;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopAbs_Orientation o = ex.Current().Orientation();
    const int bit = o == TopAbs_FORWARD ? 1 : o == TopAbs_REVERSED ? 2 : 0;
    if (int* seen = uses.ChangeSeek(ex.Current())) {
      *seen |= bit;
    } else {
      uses.Bind(ex.Current(), bit);
      order.push_back(TopoDS::Edge(ex.Current()));
    }
  }
  std::vector<int> out;
  for (const TopoDS_Edge& e : order) {
    if (BRep_Tool::Degenerated(e)) continue;
    if (uses.Find(e) == 3 && BRep_Tool::IsClosed(e, face)) continue;
    out.push_back(edges.FindIndex(e));
  }
  return out;
}

// The face's area as the host measures it (to 1e-10), once per face.
double FaceArea(const TopoDS_Face& face, std::optional<double>& kept) {
  if (!kept) {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props, 1e-10);
    kept = props.Mass();
  }
  return *kept;
}

// The faces all of whose edges are short and whose area is below the threshold squared.
long SmallFaceAreas(const TopTools_IndexedMapOfShape& faces, const TopTools_IndexedMapOfShape& edges,
                    const std::vector<double>& lengths, std::vector<std::optional<double>>& areas) {
  long found = 0;
  for (int f = 1; f <= faces.Extent(); ++f) {
    const TopoDS_Face& face = TopoDS::Face(faces(f));
    bool allShort = true;
    for (int e : BoundaryEdges(face, edges)) allShort = allShort && lengths[e] < kThreshold - kLengthTolerance;
    if (allShort && FaceArea(face, areas[f]) < kThreshold * kThreshold - kAreaTolerance) ++found;
  }
  return found;
}

// The edges of a wire in the face's order, each with the face's sense, cut into runs at the
// seams and degenerated edges and the runs joined again where one starts at the vertex another
// ends at: the loops as the host makes them.
std::vector<std::vector<TopoDS_Edge>> WireLoops(const TopoDS_Wire& wire, const TopoDS_Face& face,
                                                const std::vector<int>& boundary,
                                                const TopTools_IndexedMapOfShape& edges) {
  std::vector<std::vector<TopoDS_Edge>> runs(1);
  for (BRepTools_WireExplorer ex(wire, face); ex.More(); ex.Next()) {
    const TopoDS_Edge& e = ex.Current();
    if (std::find(boundary.begin(), boundary.end(), edges.FindIndex(e)) == boundary.end())
      runs.emplace_back();
    else
      runs.back().push_back(e);
  }
  std::vector<std::vector<TopoDS_Edge>> loops;
  std::vector<bool> used(runs.size(), false);
  for (size_t i = 0; i < runs.size(); ++i) {
    if (used[i] || runs[i].empty()) continue;
    used[i] = true;
    std::vector<TopoDS_Edge> chain = runs[i];
    for (bool grown = true; grown;) {
      grown = false;
      const TopoDS_Vertex last = TopExp::LastVertex(chain.back(), true);
      if (TopExp::FirstVertex(chain.front(), true).IsSame(last)) break;
      for (size_t j = 0; j < runs.size() && !grown; ++j) {
        if (used[j] || runs[j].empty() || !TopExp::FirstVertex(runs[j].front(), true).IsSame(last)) continue;
        chain.insert(chain.end(), runs[j].begin(), runs[j].end());
        used[j] = true;
        grown = true;
      }
    }
    loops.push_back(std::move(chain));
  }
  return loops;
}

// The edge's point and direction in the face's sense at the fraction s of its range.
bool EdgeAt(const TopoDS_Edge& edge, double s, gp_Pnt& p, gp_Vec& d) {
  try {
    BRepAdaptor_Curve c(edge);
    const double f = c.FirstParameter(), l = c.LastParameter();
    const bool along = edge.Orientation() != TopAbs_REVERSED;
    c.D1(along ? f + s * (l - f) : l - s * (l - f), p, d);
    if (!along) d.Reverse();
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

// The corners where a face's boundary turns back by more than 180 degrees less the knife angle:
// the angle between the direction arriving at each corner and the one leaving it.
long KnifeVertices(const TopTools_IndexedMapOfShape& faces, const TopTools_IndexedMapOfShape& edges) {
  const double bound = 180.0 - kKnifeAngle + kAngleTolerance;
  long found = 0;
  for (int f = 1; f <= faces.Extent(); ++f) {
    const TopoDS_Face& face = TopoDS::Face(faces(f));
    const std::vector<int> boundary = BoundaryEdges(face, edges);
    for (TopoDS_Iterator it(face); it.More(); it.Next()) {
      if (it.Value().ShapeType() != TopAbs_WIRE) continue;
      for (const std::vector<TopoDS_Edge>& loop : WireLoops(TopoDS::Wire(it.Value()), face, boundary, edges))
        for (size_t k = 0; k < loop.size(); ++k) {
          gp_Pnt p;
          gp_Vec arriving, leaving;
          if (!EdgeAt(loop[k], 1.0, p, arriving) || !EdgeAt(loop[(k + 1) % loop.size()], 0.0, p, leaving)) continue;
          if (arriving.Magnitude() <= gp::Resolution() || leaving.Magnitude() <= gp::Resolution()) continue;
          if (arriving.Angle(leaving) * 180.0 / M_PI > bound) ++found;
        }
    }
  }
  return found;
}

// The area of the polygon through the start and middle of every edge of a face's one loop (and
// three quarters along a loop of one edge), projected across the face's normal at its first
// point; false for a face of more than one loop or where the normal is not defined.
bool LoopPolygonArea(const TopoDS_Face& face, const std::vector<int>& boundary,
                     const TopTools_IndexedMapOfShape& edges, double& area) {
  std::vector<std::vector<TopoDS_Edge>> loops;
  for (TopoDS_Iterator it(face); it.More(); it.Next()) {
    if (it.Value().ShapeType() != TopAbs_WIRE) continue;
    for (std::vector<TopoDS_Edge>& loop : WireLoops(TopoDS::Wire(it.Value()), face, boundary, edges))
      loops.push_back(std::move(loop));
  }
  if (loops.size() != 1) return false;
  std::vector<gp_Pnt> points;
  gp_Pnt p;
  gp_Vec d;
  for (const TopoDS_Edge& e : loops.front()) {
    if (!EdgeAt(e, 0.0, p, d)) return false;
    points.push_back(p);
    if (!EdgeAt(e, 0.5, p, d)) return false;
    points.push_back(p);
  }
  if (points.size() == 2) {
    if (!EdgeAt(loops.front().front(), 0.75, p, d)) return false;
    points.push_back(p);
  }
  // The face's normal at the first point, from the first edge's curve on the face.
  const TopoDS_Edge& first = loops.front().front();
  double pf = 0, pl = 0;
  Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(first, face, pf, pl);
  if (c.IsNull()) return false;
  const gp_Pnt2d uv = c->Value(first.Orientation() == TopAbs_REVERSED ? pl : pf);
  BRepLProp_SLProps props(BRepAdaptor_Surface(face), uv.X(), uv.Y(), 1, 1e-9);
  if (!props.IsNormalDefined()) return false;
  const gp_Vec n(props.Normal());
  gp_Vec sum;
  std::vector<gp_Vec> r;
  for (const gp_Pnt& q : points) {
    const gp_Vec v(points.front(), q);
    r.push_back(v - v.Dot(n) * n);
  }
  for (size_t i = 0; i < r.size(); ++i) sum += r[i].Crossed(r[(i + 1) % r.size()]);
  area = sum.Magnitude() / 2.0;
  return true;
}

// The faces narrower than the width on average: a strip of the width and the face's perimeter
// would have more area than the face. The polygon of the face's loop rejects most faces; the
// area decides the rest.
long SliverFaces(const TopTools_IndexedMapOfShape& faces, const TopTools_IndexedMapOfShape& edges,
                 const std::vector<double>& lengths, std::vector<std::optional<double>>& areas) {
  long found = 0;
  for (int f = 1; f <= faces.Extent(); ++f) {
    const TopoDS_Face& face = TopoDS::Face(faces(f));
    const std::vector<int> boundary = BoundaryEdges(face, edges);
    double perimeter = 0.0;
    for (int e : boundary) perimeter += lengths[e];
    if (!(perimeter > 0.0)) continue;
    const double d = (perimeter / 2.0 - kThreshold) * kThreshold;
    double polygon = 0.0;
    try {
      // A sliver's record holds its area, so a face narrower than the width has it measured too.
      if (d < 0.0) {
        FaceArea(face, areas[f]);
        ++found;
      } else if (!(LoopPolygonArea(face, boundary, edges, polygon) && polygon > d) &&
                 FaceArea(face, areas[f]) < d - kAreaTolerance) {
        ++found;
      }
    } catch (const Standard_Failure&) {
    }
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
  // Memory freed by one side stays with the process for the other: glibc otherwise hands a large
  // block back to the system on its release (and a heap's top beyond its trim limit), and the side
  // timed next pays a fault for every fresh 4 KB page of a block of the same size. Blocks above
  // 32 MB (glibc's most for its mapping threshold) are still mapped afresh, and a heap's free top
  // beyond 64 MB still handed back, on both sides alike.
  if (!mallopt(M_MMAP_THRESHOLD, 32 << 20) || !mallopt(M_TRIM_THRESHOLD, 64 << 20))
    std::fprintf(stderr, "geometrycheck_bench: the allocator keeps its own limits; page faults may fall unevenly\n");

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
  // What either side loads or readies once (libraries, translators) is done before the timing,
  // and the memory a model's read and checks take is had from the system before either side's
  // timed work: each model is read and checked once by both, untimed and unprinted, as the timed
  // pass then does. Otherwise the side timed first pays for the fresh pages that the other then
  // reuses (terrain's 2.4 MB of poles: about a thousand pages, 3 ms, in the open; the validity
  // analysis's copies of its surface, 2 ms).
  std::printf(
      "| model | faces | edges | check | tool s | found | OCCT s | OCCT found | further OCCT s | further found "
      "|\n|---|---|---|---|---|---|---|---|---|---|\n");
  for (const std::string& path : models)
    for (const bool quiet : {true, false}) {
      long errors = 0, warnings = 0;
      std::string reason;
      halvory::host::HostDocument* opened = nullptr;
      const double openTime =
          SecondsOf([&] { opened = app->Open(path, 0, halvory::host::kOpenSilent, "", errors, warnings, reason); });
      // A model the host cannot open or the tool refuses is said once and not tried again.
      if (!opened) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
        break;
      }
      if (tool->Init() != kTlvAutoOk) {
        std::fprintf(stderr, "%s: Init refused\n", path.c_str());
        app->CloseDocument(opened);
        break;
      }
      TopoDS_Shape shape;
      const double readTime = SecondsOf([&] { shape = ReadShape(path); });
      TopTools_IndexedMapOfShape faces, edges;
      if (!shape.IsNull()) {
        TopExp::MapShapes(shape, TopAbs_FACE, faces);
        TopExp::MapShapes(shape, TopAbs_EDGE, edges);
      }
      const std::string name = path.substr(path.find_last_of('/') + 1);
      // Both sides' seconds to the same places.
      auto cell = [](double value, bool time) {
        return value < 0 ? std::string("-") : time ? std::to_string(value).substr(0, 6) : std::to_string(long(value));
      };
      // The further work runs once the OCCT column's work is all done: what it leaves in OCCT's
      // objects (a B-spline surface keeps the resolution the wire explorer asks of it, a pass
      // over all its poles) would otherwise shorten the OCCT column's own validity analysis,
      // which then finds it ready. Each further task's seconds and count, -1 without a model.
      struct FurtherWork {
        std::function<long()> work;
        double seconds = -1;
        long found = -1;
      };
      std::vector<FurtherWork> furtherWork;
      // The rows are printed once the further work has run; a row's further cell is the task
      // of that index, none with -1 (or its own figure, for the last row).
      struct Row {
        const char* check;
        double toolTime;
        long found;
        double occtTime;
        long occtFound;
        int furtherTask = -1;
        double furtherTime = -1;
      };
      std::vector<Row> rows;
      auto row = [&](const char* check, double toolTime, long found, double occtTime, long occtFound,
                     int furtherTask = -1, double furtherTime = -1) {
        rows.push_back({check, toolTime, found, occtTime, occtFound, furtherTask, furtherTime});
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
      // The further OCCT work after a check, queued in the order of the checks; its index.
      auto further = [&](std::function<long()> work) {
        furtherWork.push_back({std::move(work)});
        return static_cast<int>(furtherWork.size()) - 1;
      };
      // The OCCT column's edge lengths and the further work's face areas, by map index.
      std::vector<double> lengths(edges.Extent() + 1, 0.0);
      std::vector<std::optional<double>> areas(faces.Extent() + 1);
      row("read", openTime, -1, exact ? readTime : -1, -1);
      long status = 0, found = 0, occtFound = 0;
      double occtTime = 0;
      double t = timed([&] { return tool->GetShortEdgesCount(kThreshold, &status); },
                       [&] {
                         // Every edge's length is kept for the further work; a seam is no edge
                         // of the host, so it is not counted.
                         TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
                         TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
                         long n = 0;
                         for (int e = 1; e <= edges.Extent(); ++e) {
                           const TopoDS_Edge& edge = TopoDS::Edge(edges(e));
                           if (BRep_Tool::Degenerated(edge)) continue;
                           BRepAdaptor_Curve c(edge);
                           lengths[e] = GCPnts_AbscissaPoint::Length(c, c.FirstParameter(), c.LastParameter());
                           if (lengths[e] < kThreshold && !IsSeam(edge, edgeFaces.FindFromKey(edge))) ++n;
                         }
                         return n;
                       },
                       found, occtFound, occtTime);
      row("short edges", t, found, occtTime, occtFound);
      long strip = 0;
      t = timed([&] { return tool->GetSmallFacesCount(kThreshold, &status); },
                [&] {
                  long spot = 0;
                  ShapeAnalysis_CheckSmallFace small;
                  for (int f = 1; f <= faces.Extent(); ++f) {
                    const TopoDS_Face& face = TopoDS::Face(faces(f));
                    if (small.CheckSpotFace(face, kThreshold) > 0) ++spot;
                    TopoDS_Edge e1, e2;
                    if (small.CheckStripFace(face, e1, e2, kThreshold)) ++strip;
                  }
                  return spot;
                },
                found, occtFound, occtTime);
      int task = further([&] { return SmallFaceAreas(faces, edges, lengths, areas); });
      row("small faces (OCCT: spot and strip together; further: areas)", t, found, occtTime, occtFound, task);
      t = timed([&] { return tool->GetSliverFacesCount(kThreshold, &status); }, nullptr, found, occtFound, occtTime);
      task = further([&] { return SliverFaces(faces, edges, lengths, areas); });
      row("sliver faces", t, found, -1, exact ? strip : -1, task);
      t = timed([&] { return tool->GetKnifeEdgesCount(kKnifeAngle, &status); },
                [&] { return KnifeEdges(shape, 180.0 - kKnifeAngle); }, found, occtFound, occtTime);
      row("knife edges", t, found, occtTime, occtFound);
      t = timed([&] { return tool->GetKnifeVerticesCount(kKnifeAngle, &status); }, nullptr, found, occtFound, occtTime);
      task = further([&] { return KnifeVertices(faces, edges); });
      row("knife vertices", t, found, -1, -1, task);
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
      double furtherTotal = 0.0;
      if (exact)
        for (FurtherWork& w : furtherWork) {
          w.seconds = SecondsOf([&] { w.found = w.work(); });
          furtherTotal += w.seconds;
        }
      row("read and all checks (further: with the OCCT column)", toolTotal, -1, exact ? occtTotal : -1, -1, -1,
          exact ? occtTotal + furtherTotal : -1);
      if (!quiet)
        for (const Row& r : rows) {
          const FurtherWork* w = r.furtherTask >= 0 ? &furtherWork[r.furtherTask] : nullptr;
          std::printf("| %s | %d | %d | %s | %s | %s | %s | %s | %s | %s |\n", name.c_str(), faces.Extent(),
                      edges.Extent(), r.check, cell(r.toolTime, true).c_str(), cell(r.found, false).c_str(), cell(r.occtTime, true).c_str(),
                      cell(r.occtFound, false).c_str(), cell(w ? w->seconds : r.furtherTime, true).c_str(),
                      cell(w ? w->found : -1, false).c_str());
        }
      std::fflush(stdout);
      tool->Close();
      // The next model is the only open document.
      app->CloseDocument(opened);
    }
  object->Release();
  app->Shutdown();
  return 0;
}
