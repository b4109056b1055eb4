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
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <ShapeFix_Shape.hxx>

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
#include "bench/GeometryCompareParts.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CVolumeComparison.h"
#include "platform/host/IBody2.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/win/RequestLog.h"

namespace {

using halvory::bench::SecondsOf;

namespace fs = std::filesystem;
using namespace halvory::host;

constexpr double kAllowedRatio = 3.0;
const char* kSamples = "/usr/share/opencascade/data/occ/";

// GProp's volume to a relative error of 1e-9 (its fixed-order default is too coarse for the
// B-spline faces of the sample models).
double Volume(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props, 1e-9);
  return props.Mass();
}

std::vector<TopoDS_Shape> Solids(const TopoDS_Shape& shape) {
  std::vector<TopoDS_Shape> out;
  for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) out.push_back(ex.Current());
  return out;
}

// OCCT's operation as the tool makes it: each solid of the first against all of the second at
// once (a part's solids may overlap one another, which one compound of them would not allow).
TopoDS_Shape Scaled(const TopoDS_Shape& shape, double factor) {
  if (factor == 1.0) return shape;
  gp_Trsf scale;
  scale.SetScale(gp_Pnt(0, 0, 0), factor);
  return BRepBuilderAPI_Transform(shape, scale, true).Shape();
}

// The factor that brings the shape's box diagonal to the host modeller's working size (100).
double WorkSize(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  return 100.0 / gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1));
}

double OcctOperation(const TopoDS_Shape& first, const TopoDS_Shape& second, bool subtract, double factor = 1.0) {
  double volume = 0;
  TopTools_ListOfShape tools;
  for (const TopoDS_Shape& s : Solids(second)) tools.Append(Scaled(s, factor));
  for (const TopoDS_Shape& f : Solids(first)) {
    TopTools_ListOfShape args;
    args.Append(Scaled(f, factor));
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
    if (subtract) op = std::make_unique<BRepAlgoAPI_Cut>();
    else op = std::make_unique<BRepAlgoAPI_Common>();
    op->SetArguments(args);
    op->SetTools(tools);
    op->SetRunParallel(false);
    op->Build();
    // Solid by solid: GProp's error bound holds for each solid, not for a compound of them.
    if (op->IsDone())
      for (const TopoDS_Shape& piece : Solids(op->Shape())) volume += Volume(piece);
  }
  return volume / (factor * factor * factor);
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
  // Each solid on its own: the solids of a part may overlap one another.
  BRep_Builder builder;
  TopoDS_Compound drilled;
  builder.MakeCompound(drilled);
  for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next())
    for (TopExp_Explorer piece(BRepAlgoAPI_Cut(ex.Current(), drill).Shape(), TopAbs_SOLID); piece.More(); piece.Next())
      builder.Add(drilled, piece.Current());
  return drilled;
}

TopoDS_Shape ShapeOf(IBody2* body) {
  std::string text;
  TopoDS_Shape shape;
  if (FAILED(halvory::platform::BodyToBrepText(body, &text))) return shape;
  std::istringstream in(text);
  BRep_Builder builder;
  BRepTools::Read(shape, in, builder);
  return shape;
}

// The document's solid bodies as one compound.
TopoDS_Shape HeldSolids(CAddInDoc* doc) {
  CAddInDoc::BodyList bodies;
  doc->GetBodies(0, bodies);
  BRep_Builder builder;
  TopoDS_Compound all;
  builder.MakeCompound(all);
  for (IBody2* body : bodies) {
    builder.Add(all, ShapeOf(body));
    body->Release();
  }
  return all;
}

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
      std::fprintf(stderr, "%s%s is not installed: skipped\n", kSamples, model);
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
    const TopoDS_Shape a = HeldSolids(doc1), b = HeldSolids(doc2);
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
