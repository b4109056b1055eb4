// The volume comparison of the geometry compare tool against Open CASCADE's own Boolean
// operations on the same bodies: plates of 1,000 holes against copies with ten holes moved,
// and the modeller's sample models (Motor-c, CrankArm, Bottom from /usr/share/opencascade/data)
// against copies drilled through the middle of their boxes. For each of A minus B, B minus A and
// A intersected with B it times the tool's operation (copies of the bodies, scaling and the host's
// Boolean included) and BRepAlgoAPI_Cut / BRepAlgoAPI_Common, each solid of the first against
// all solids of the second as the tool does it. OCCT is timed twice: on the bodies as the host
// holds them (metres, column "OCCT m s"), where its fixed tolerances are as coarse as a part's
// details, and at the size the host's modeller works a Boolean out (box diagonal 100, column
// "OCCT s"), which is the computation the tool asks for and the reference of the ratio. The
// volumes (GProp to 1e-9) must agree within 1e-6 and the tool take at most three times as long;
// exit code 1 when not. "ops" counts the host's Boolean requests (more than one per body of the
// first document: the retry on pieces ran).
// Pairs may be chosen by a part of their name: geometrycompare_volume_bench Bottom CrankArm.
// Built on demand: cmake --build <build> --target geometrycompare_volume_bench.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/GeometryCompareOcct.h"
#include "bench/GeometryCompareParts.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CVolumeComparison.h"
#include "platform/host/app/HostObjects.h"
#include "platform/win/RequestLog.h"

namespace {

using halvory::bench::SecondsOf;
using namespace halvory::bench;

namespace fs = std::filesystem;
using namespace halvory::host;

constexpr double kAllowedRatio = 3.0;

struct Pair {
  std::string name;
  TopoDS_Shape a, b;
};

}  // namespace

int main(int argc, char** argv) {
  // Pairs may be picked by a part of their name on the command line.
  auto wanted = [&](const std::string& name) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i)
      if (name.find(argv[i]) != std::string::npos) return true;
    return false;
  };
  const fs::path folder = fs::temp_directory_path() / "halvory-geometrycompare-volume-bench";
  halvory::bench::BenchTool tool;
  if (!tool.Start(folder, HALVORY_INSTALL_DIR)) return 1;
  auto& app = tool.app;

  std::vector<Pair> pairs;
  if (wanted("plates of 1000 holes")) {
    // 40 x 25 holes; in the copy ten of them, spread over the plate, 2 mm further along x.
    std::vector<halvory::bench::PlateHole> holes = halvory::bench::HoleGrid(40, 25);
    std::vector<halvory::bench::PlateHole> moved = holes;
    for (int k = 0; k < 10; ++k) moved[size_t(k * 97 + 13)].x += 0.002;
    pairs.push_back({"plates of 1000 holes", halvory::bench::HolePlate(40, 25, holes),
                     halvory::bench::HolePlate(40, 25, moved)});
  }
  for (const char* model : {"Motor-c.brep", "CrankArm.brep", "Bottom.brep"}) {
    if (!wanted(model)) continue;
    const TopoDS_Shape shape = SampleModel(model);
    if (shape.IsNull()) {
      std::fprintf(stderr, "%s%s is not installed: skipped\n", kOcctSamples, model);
      continue;
    }
    pairs.push_back({model, shape, Drilled(shape)});
  }

  std::printf("%-22s %-8s %9s %9s %6s %9s %4s %14s %14s\n", "bodies", "op", "tool s", "OCCT s", "ratio", "OCCT m s",
              "ops", "volume", "OCCT volume");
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
      const TopoDS_Shape *a, *b;
    };
    // OCCT works on the bodies as the host holds them (it mends a body that fails the check when
    // it reads the file).
    const TopoDS_Shape a = HeldBodies(doc1), b = HeldBodies(doc2);
    const Op ops[] = {
        {"A - B", doc1, doc2, qmnvtBooleanSubtract, &a, &b},
        {"B - A", doc2, doc1, qmnvtBooleanSubtract, &b, &a},
        {"A and B", doc1, doc2, qmnvtBooleanIntersect, &a, &b},
    };
    for (const Op& op : ops) {
      double oracle = 0;
      const bool subtract = op.code == qmnvtBooleanSubtract;
      // OCCT on the bodies as the host holds them (metres), and at the size the host's
      // modeller works them out (box diagonal 100, the tolerances' own scale): the latter is
      // the same computation the tool asks for.
      const double metres = SecondsOf([&] { OcctOperation(*op.a, *op.b, subtract); });
      const double occt = SecondsOf([&] { oracle = OcctOperation(*op.a, *op.b, subtract, WorkSize(*op.a)); });
      halvory::platform::requestlog::Clear();
      halvory::platform::requestlog::SetRecording(true);
      qmnvtBodies results;
      bool carryOn = true;
      int code = -1;
      const double tool = SecondsOf(
          [&] { code = BooleanBodiesScaled(op.first, op.second, mil_transform::identity(), op.code, results, carryOn); });
      halvory::platform::requestlog::SetRecording(false);
      int booleans = 0;
      for (const std::string& name : halvory::platform::requestlog::Names()) booleans += name == "IBody2::IOperations";
      double volume = 0;
      for (const auto& body : results) volume += Volume(ShapeOf(body.Get()));
      const double ratio = tool / std::max(occt, 1e-6);
      const bool agrees = IsBooleanSuccess(code) && std::fabs(volume - oracle) <= 1e-6 * std::max(oracle, 1e-12);
      const bool fast = ratio <= kAllowedRatio;
      good = good && agrees && fast;
      std::printf("%-22s %-8s %9.3f %9.3f %6.2f %9.3f %4d %14.8e %14.8e%s%s\n", pair.name.c_str(), op.name, tool, occt,
                  ratio, metres, booleans, volume, oracle, agrees ? "" : "  VOLUMES DIFFER", fast ? "" : "  TOO SLOW");
      std::fflush(stdout);
    }
    app->CloseDocument(opened.docA);
    app->CloseDocument(opened.docB);
  }
  tool.End();
  fs::remove_all(folder);
  return good ? 0 : 1;
}
