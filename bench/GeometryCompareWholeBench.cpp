// The geometry compare tool's whole comparison, stage by stage as the driver runs it (the
// documents' body check, the face comparison, the volume comparison, the results shown in the
// documents), beside Open CASCADE's own Cut and Common of the same solids in the same run:
// - plates of 100, 400, 2,500 and 10,000 holes, one hole wider in the second (the largest are the
//   sample generator's nvt-plate-10k-a/b, 10,006 faces each; the others are made here alike);
// - the same holes as plates of 36, 144, 841 and 3,364 cells, a hole each (CellPlate: no face
//   of more than two loops; the largest are nvt-cells-10k-a/b, 10,324 faces each);
// - Motor-c, Bottom and Top of the modeller's samples against copies drilled through the middle.
// Per pair: seconds opening both, each stage's seconds, the face stage's microseconds per face
// and the growth exponents of the face and volume stages between the plates of one kind (1 is
// linear),
// OCCT's three operations at the size the host's modeller works them out, and the volume stage's
// ratio to them, which must be at most 3 (exit code 1 otherwise, or when a stage fails). Each pair
// is opened afresh. The plates of 2,500 and 10,000 holes run without the volume stage unless
// --plate-volumes asks for it: the modeller's Boolean of two faces of n holes grows with n squared
// (OCCT's own Cut of the plates of 400 holes takes half a minute, of 10,000 holes hours); the
// plates of cells run it at every size.
// Usage: geometrycompare_whole_bench [--faces] [--plate-volumes] [part of a pair's name ...];
// --faces leaves the volume stage and OCCT out everywhere.
// Built on demand: cmake --build <build> --target geometrycompare_whole_bench.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/GeometryCompareOcct.h"
#include "bench/GeometryCompareParts.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CFaceComparison.h"
#include "compare/geometry/CVolumeComparison.h"

namespace {

namespace fs = std::filesystem;
using namespace halvory::bench;

constexpr double kAllowedRatio = 3.0;

enum Plates { kNoPlates, kHolePlates, kCellPlates };

struct Pair {
  std::string name;
  std::string pathA, pathB;
  Plates plates = kNoPlates;  // the kind of plates whose growth the pair's row gives
  bool volumes = true;        // the volume stage and OCCT's operations run
};

// Plates up to this many holes run the volume stage unless told otherwise.
constexpr int kPlateVolumeHoles = 400;

// A plate of n x n holes (kHolePlates) or of n x n cells of a hole each (kCellPlates) and its
// copy with the middle hole 7 mm, written into the folder. The plates of cells run the volume
// stage at every size.
Pair PlatePair(const fs::path& folder, int n, Plates kind) {
  const bool cells = kind == kCellPlates;
  const std::string size = std::to_string(n);
  std::vector<PlateHole> holes = HoleGrid(n, n);
  Pair pair{"plates of " + std::to_string(n * n) + (cells ? " cells" : " holes"), "", "", kind,
            cells || n * n <= kPlateVolumeHoles};
  auto write = [&](const char* side) {
    return WritePart(folder, (cells ? "cells-" : "plate-") + size + side,
                     cells ? CellPlate(n, n, holes) : HolePlate(n, n, holes));
  };
  pair.pathA = write("-a.crvprt");
  holes[size_t(n * n / 2 + n / 2)].radius = 0.0035;
  pair.pathB = write("-b.crvprt");
  return pair;
}

// Two decimals.
std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  bool noVolumes = false, plateVolumes = false;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--faces") noVolumes = true;
    else if (std::string(argv[i]) == "--plate-volumes") plateVolumes = true;
    else names.push_back(argv[i]);
  }
  auto wanted = [&](const std::string& name) {
    if (names.empty()) return true;
    for (const std::string& n : names)
      if (name.find(n) != std::string::npos) return true;
    return false;
  };
  const fs::path folder = fs::temp_directory_path() / "halvory-geometrycompare-whole-bench";
  fs::remove_all(folder);
  BenchTool tool;
  if (!tool.Start(folder, HALVORY_INSTALL_DIR)) return 1;

  std::vector<Pair> pairs;
  // The largest plates are the sample generator's, <stem>-a and -b.
  auto samplePlates = [&](const std::string& name, const std::string& stem, Plates kind, bool volumes) {
    if (!wanted(name)) return;
    const fs::path samples = HALVORY_SAMPLES_DIR;
    pairs.push_back({name, (samples / (stem + "-a.crvprt")).string(), (samples / (stem + "-b.crvprt")).string(), kind, volumes});
  };
  for (const int n : {10, 20, 50})
    if (wanted("plates of " + std::to_string(n * n) + " holes")) pairs.push_back(PlatePair(folder, n, kHolePlates));
  samplePlates("plates of 10000 holes", "nvt-plate-10k", kHolePlates, false);
  if (plateVolumes)
    for (Pair& pair : pairs) pair.volumes = true;
  for (const int n : {6, 12, 29})
    if (wanted("plates of " + std::to_string(n * n) + " cells")) pairs.push_back(PlatePair(folder, n, kCellPlates));
  samplePlates("plates of 3364 cells", "nvt-cells-10k", kCellPlates, true);
  if (noVolumes)
    for (Pair& pair : pairs) pair.volumes = false;
  for (const char* model : {"Motor-c.brep", "Bottom.brep", "Top.brep"}) {
    if (!wanted(model)) continue;
    const TopoDS_Shape shape = SampleModel(model);
    if (shape.IsNull()) {
      std::fprintf(stderr, "%s%s is not installed: skipped\n", kOcctSamples, model);
      continue;
    }
    const std::string stem = fs::path(model).stem().string();
    pairs.push_back({model, WritePart(folder, stem + "-a.crvprt", shape), WritePart(folder, stem + "-b.crvprt", Drilled(shape)),
                     kNoPlates});
  }

  std::printf("| bodies | faces | open s | check s | faces s | µs a face | growth | volume s | growth | display s | OCCT s | ratio |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  bool good = true;
  // By kind of plates, the faces and seconds of the last row with the stage.
  double lastPlateFaces[3] = {}, lastPlateSeconds[3] = {}, lastVolumeFaces[3] = {}, lastVolumeSeconds[3] = {};
  auto exponent = [](double seconds, double lastSeconds, double faces, double lastFaces) {
    return std::to_string(std::log(seconds / lastSeconds) / std::log(faces / lastFaces)).substr(0, 4);
  };
  for (const Pair& pair : pairs) {
    const bool volumes = pair.volumes;
    OpenedPair opened;
    bool openedBoth = false;
    const double open = SecondsOf([&] { openedBoth = OpenPair(*tool.app.Get(), pair.pathA, pair.pathB, opened); });
    if (!openedBoth) {
      std::fprintf(stderr, "cannot open %s: %s\n", pair.name.c_str(), opened.reason.c_str());
      return 1;
    }
    CAddInDoc* doc1 = opened.doc1;
    CAddInDoc* doc2 = opened.doc2;
    const TopoDS_Shape a = HeldBodies(doc1), b = HeldBodies(doc2);
    const int faces = FaceCount(a) + FaceCount(b);
    // The driver's stages on a comparison of the driver's kind (silent, no alignment).
    const mil_transform identity = mil_transform::identity();
    auto* set = new CDiffSet(true, &identity);
    set->SetDocs(doc1, doc2);
    bool checked = false;
    int faceRun = -1, volumeRun = qmnvtVolumeDone;
    bool shown = false;
    const double check = SecondsOf([&] { checked = CheckDocumentBodies(doc1, doc2); });
    const double face = SecondsOf([&] { faceRun = RunFaceComparison(*set, doc1, doc2); });
    const double volume =
        volumes ? SecondsOf([&] { volumeRun = RunVolumeComparison(*set, doc1, doc2, identity); }) : 0.0;
    const double display = SecondsOf([&] { shown = set->SetupDocumentsForDisplay(identity); });
    bool occtDone = true;
    const double occt = volumes ? SecondsOf([&] {
      const double factor = WorkSize(a);
      OcctOperation(a, b, true, factor, &occtDone);
      OcctOperation(b, a, true, factor, &occtDone);
      OcctOperation(a, b, false, factor, &occtDone);
    })
                                : 0.0;
    const double ratio = volumes ? volume / std::max(occt, 1e-6) : 0.0;
    std::string growth, volumeGrowth;
    if (const int k = pair.plates) {
      if (lastPlateFaces[k] > 0) growth = exponent(face, lastPlateSeconds[k], faces, lastPlateFaces[k]);
      lastPlateFaces[k] = faces;
      lastPlateSeconds[k] = face;
      if (volumes) {
        if (lastVolumeFaces[k] > 0) volumeGrowth = exponent(volume, lastVolumeSeconds[k], faces, lastVolumeFaces[k]);
        lastVolumeFaces[k] = faces;
        lastVolumeSeconds[k] = volume;
      }
    }
    const bool stagesRan = checked && faceRun == 0 && shown &&
                           (volumeRun == qmnvtVolumeDone || volumeRun == qmnvtVolumeNoDifference) && occtDone;
    const bool fast = !volumes || ratio <= kAllowedRatio;
    good = good && stagesRan && fast;
    std::printf("| %s | %d | %.2f | %.3f | %.3f | %.1f | %s | %s | %s | %.3f | %s | %s |%s%s\n", pair.name.c_str(), faces,
                open, check, face, 1e6 * face / faces, growth.c_str(), volumes ? Fixed(volume).c_str() : "-",
                volumeGrowth.c_str(), display, volumes ? Fixed(occt).c_str() : "-", volumes ? Fixed(ratio).c_str() : "-",
                stagesRan ? "" : " A STAGE FAILED", fast ? "" : " TOO SLOW");
    std::fflush(stdout);
    delete set;
    VARIANT_BOOL closed = VARIANT_FALSE;
    tool.app->CloseAllDocuments(VARIANT_TRUE, &closed);
  }
  tool.End();
  fs::remove_all(folder);
  return good ? 0 : 1;
}
