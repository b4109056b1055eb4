// The volume comparison of the geometry compare tool against Open CASCADE's own Boolean
// operations on the same bodies: plates of 1,000 holes against copies with ten holes moved,
// and the modeller's sample models (Motor-c, CrankArm, Bottom from /usr/share/opencascade/data)
// against copies drilled through the middle of their boxes. For each of A minus B, B minus A and
// A intersected with B it times the tool's operation (copies of the bodies, scaling and the host's
// Boolean included) and BRepAlgoAPI_Cut / BRepAlgoAPI_Common on the same shapes, checks that the
// volumes agree and that the tool takes at most three times as long. Exit code 1 when not.
// Built on demand: cmake --build <build> --target geometrycompare_volume_bench.
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <ShapeFix_Shape.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/GeometryCompareParts.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CVolumeComparison.h"
#include "platform/host/IBody2.h"
#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Module.h"

namespace {

namespace fs = std::filesystem;
using namespace halvory::host;
using Clock = std::chrono::steady_clock;

constexpr double kAllowedRatio = 3.0;
const char* kSamples = "/usr/share/opencascade/data/occ/";

double Seconds(const std::function<void()>& step) {
  const auto start = Clock::now();
  step();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Volume(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return props.Mass();
}

// A model of the modeller's samples in metres (its numbers are millimetres), mended when it
// fails the modeller's check, as the host imports it.
TopoDS_Shape SampleModel(const std::string& name) {
  TopoDS_Shape shape;
  BRep_Builder builder;
  if (!BRepTools::Read(shape, (std::string(kSamples) + name).c_str(), builder)) return shape;
  gp_Trsf toMetres;
  toMetres.SetScale(gp_Pnt(0, 0, 0), 0.001);
  shape = BRepBuilderAPI_Transform(shape, toMetres, true).Shape();
  if (!BRepCheck_Analyzer(shape).IsValid()) {
    ShapeFix_Shape fix(shape);
    fix.Perform();
    shape = fix.Shape();
  }
  return shape;
}

// The model drilled through the middle of its box along its longest side, a fifth of the box's
// smaller width across.
TopoDS_Shape Drilled(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  double lo[3], hi[3];
  box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
  const double e[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  const int axis = e[0] >= e[1] && e[0] >= e[2] ? 0 : e[1] >= e[2] ? 1 : 2;
  double width = 1e300;
  for (int i = 0; i < 3; ++i)
    if (i != axis) width = std::min(width, e[i]);
  gp_Pnt base((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2);
  double start[3] = {base.X(), base.Y(), base.Z()};
  start[axis] = lo[axis] - 0.1 * e[axis];
  const gp_Dir direction(axis == 0 ? 1 : 0, axis == 1 ? 1 : 0, axis == 2 ? 1 : 0);
  const TopoDS_Shape drill =
      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(start[0], start[1], start[2]), direction), width / 10, 1.2 * e[axis]).Shape();
  return BRepAlgoAPI_Cut(shape, drill).Shape();
}

struct Pair {
  std::string name;
  TopoDS_Shape a, b;
};

}  // namespace

int main() {
  if (!LoadLibrary(HALVORY_INSTALL_DIR "/Ostrelo.dll")) {
    std::fprintf(stderr, "the install folder's loader is missing: build the suite first\n");
    return 1;
  }
  const fs::path folder = fs::temp_directory_path() / "halvory-geometrycompare-volume-bench";
  fs::create_directories(folder);
  setenv("HALVORY_REGISTRY", (folder / "registry.sqlite").c_str(), 1);
  halvory::platform::DefaultUserAgent agent;
  halvory::platform::ScopedUserAgent scope(agent);
  auto app = CreateHostApplication();
  m_pTheApp = new CAddInApp(app.Get());
  if (!m_pTheApp->Start()) {
    std::fprintf(stderr, "the tool did not start: is its language file installed?\n");
    return 1;
  }

  std::vector<Pair> pairs;
  {
    // 40 x 25 holes; in the copy ten of them, spread over the plate, 2 mm further along x.
    std::vector<halvory::bench::PlateHole> holes = halvory::bench::HoleGrid(40, 25);
    std::vector<halvory::bench::PlateHole> moved = holes;
    for (int k = 0; k < 10; ++k) moved[size_t(k * 97 + 13)].x += 0.002;
    pairs.push_back({"plates of 1000 holes", halvory::bench::HolePlate(40, 25, holes),
                     halvory::bench::HolePlate(40, 25, moved)});
  }
  for (const char* model : {"Motor-c.brep", "CrankArm.brep", "Bottom.brep"}) {
    const TopoDS_Shape shape = SampleModel(model);
    if (shape.IsNull()) {
      std::fprintf(stderr, "%s%s is not installed: skipped\n", kSamples, model);
      continue;
    }
    pairs.push_back({model, shape, Drilled(shape)});
  }

  std::printf("%-22s %-8s %10s %10s %7s %14s %14s\n", "bodies", "op", "tool s", "OCCT s", "ratio", "volume",
              "OCCT volume");
  bool good = true;
  int index = 0;
  for (const Pair& pair : pairs) {
    const std::string stem = "pair" + std::to_string(index++);
    const std::string pathA = halvory::bench::WritePart(folder, stem + "-a.crvprt", pair.a);
    const std::string pathB = halvory::bench::WritePart(folder, stem + "-b.crvprt", pair.b);
    halvory::bench::OpenedPair opened;
    if (!halvory::bench::OpenPair(*app.Get(), pathA, pathB, opened)) {
      std::fprintf(stderr, "cannot open %s: %s\n", pair.name.c_str(), opened.reason.c_str());
      return 1;
    }
    CAddInDoc* doc1 = opened.doc1;
    CAddInDoc* doc2 = opened.doc2;
    struct Op {
      const char* name;
      CAddInDoc *first, *second;
      int code;
      std::function<TopoDS_Shape()> occt;
    };
    const Op ops[] = {
        {"A - B", doc1, doc2, qmnvtBooleanSubtract, [&] { return BRepAlgoAPI_Cut(pair.a, pair.b).Shape(); }},
        {"B - A", doc2, doc1, qmnvtBooleanSubtract, [&] { return BRepAlgoAPI_Cut(pair.b, pair.a).Shape(); }},
        {"A and B", doc1, doc2, qmnvtBooleanIntersect, [&] { return BRepAlgoAPI_Common(pair.a, pair.b).Shape(); }},
    };
    for (const Op& op : ops) {
      TopoDS_Shape expected;
      const double occt = Seconds([&] { expected = op.occt(); });
      qmnvtBodies results;
      bool carryOn = true;
      int code = -1;
      const double tool = Seconds(
          [&] { code = BooleanBodiesScaled(op.first, op.second, mil_transform::identity(), op.code, results, carryOn); });
      const double volume = CAddInDoc::TotalBodyVolume([&] {
        CAddInDoc::BodyList raw;
        for (const auto& body : results) raw.push_back(body.Get());
        return raw;
      }());
      const double oracle = Volume(expected);
      const double ratio = tool / std::max(occt, 1e-6);
      const bool agrees = IsBooleanSuccess(code) && std::fabs(volume - oracle) <= 1e-6 * std::max(oracle, 1e-12);
      const bool fast = ratio <= kAllowedRatio;
      good = good && agrees && fast;
      std::printf("%-22s %-8s %10.3f %10.3f %7.2f %14.8e %14.8e%s%s\n", pair.name.c_str(), op.name, tool, occt, ratio,
                  volume, oracle, agrees ? "" : "  VOLUMES DIFFER", fast ? "" : "  TOO SLOW");
      std::fflush(stdout);
    }
    app->CloseDocument(opened.docA);
    app->CloseDocument(opened.docB);
  }
  m_pTheApp->OnAppExitNotify();
  app->Shutdown();
  fs::remove_all(folder);
  return good ? 0 : 1;
}
