// The small-feature search timed on parts of n = 100, 200 and 400 small features (holes, small
// bosses and small cuts, in turn, on one plate, made by the host's modeller when the part opens):
// the seconds of the size search and of the volume-change search, the features each finds, and
// the growth exponent between successive sizes (1: linear in the features), and the sum of the
// volume changes found (m^3, to compare runs). The size search measures the body once; the
// volume-change search measures the part after each feature it rolls back to: the host measures
// each such body from the face shares of the bodies measured before it, so a measurement costs
// what its feature changed, and what grows with the part is the host's regeneration to the bar.
// Built on demand: cmake --build <build> --target simplify_search_bench; run from anywhere, with
// the sizes to run as arguments when not all three.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSession.h"
#include "bench/BenchTiming.h"
#include "bench/RavintaBenchTool.h"
#include "featurefind/qmSmallFeatureSearch.h"
#include "featurefind/qmrvnApp.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Module.h"
#include "samples/FindReplacePart.h"

namespace {

namespace fs = std::filesystem;
namespace host = halvory::host;
namespace platform = halvory::platform;
namespace fr = halvory::samples::findreplace;
using halvory::bench::Clock;
using halvory::bench::Growth;
using halvory::bench::Seconds;

// A plate 5 mm apart for each feature in a square grid: a hole of 1 mm, a boss of 0.8 mm radius
// 0.5 mm high, a cut of 0.8 mm radius 0.3 mm deep, in turn.
std::string WriteSmallFeatures(const fs::path& folder, int n) {
  fr::Builder b;
  const int side = int(std::ceil(std::sqrt(double(n))));
  const double pitch = 0.005, top = 0.01;
  b.BoxBoss("Plate", {0, 0, 0, pitch * (side + 1), pitch * (side + 1), top});
  for (int k = 0; k < n; ++k) {
    const double x = pitch * (1 + k % side), y = pitch * (1 + k / side);
    const std::string number = std::to_string(k + 1);
    switch (k % 3) {
      case 0:
        b.Sketched("SketchHole", "Hole" + number, fr::Builder::Point(x, y, top), {{"Diameter", 0.001}, {"Depth", 0.002}});
        break;
      case 1:
        b.Sketched("Boss", "Nub" + number, fr::Builder::Circle(x, y, 0.0008, top), {{"Depth", 0.0005}});
        break;
      default:
        b.Sketched("Cut", "Dimple" + number, fr::Builder::Circle(x, y, 0.0008, top),
                   {{"Depth", 0.0003}, {"ReverseDirection", 1}});
        break;
    }
  }
  const std::string path = (folder / ("small-" + std::to_string(n) + ".crvprt")).string();
  host::WriteDocumentFile(path, b.Model());
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  // Each row as soon as it is measured.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const halvory::bench::BenchSession session(HALVORY_INSTALL_DIR, "halvory-simplify-bench");
  if (!session.Loaded()) return 1;
  const fs::path& folder = session.Folder();
  halvory::bench::RavintaBenchTool started;
  auto& app = started.app;
  qmrvnApp* tool = started.tool;

  std::printf("small-feature searches over a part of n small features\n");
  std::printf("%6s %8s %8s %10s %7s %8s %10s %7s %16s\n", "n", "open s", "size", "size s", "growth", "volume",
              "volume s", "growth", "changes m3");
  double previousSize = 0, previousVolume = 0;
  // The sizes to run, when given (a profile of one size, say); 100, 200 and 400 else.
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i)
    if (const int n = std::atoi(argv[i]); n > 0) sizes.push_back(n);
  if (sizes.empty()) sizes = {100, 200, 400};
  for (int n : sizes) {
    const std::string path = WriteSmallFeatures(folder, n);
    auto start = Clock::now();
    host::HostDocument* doc = started.Open(path);
    if (!doc) return 1;
    const double open = Seconds(start);

    QMFpArray<IFeature*> found;
    QMFpArray<qmAPSFeature*> records;
    int error = 0;
    start = Clock::now();
    const int size = FindSimplifiableFeatures(0, 0, 1.0, 1.0, 0, &error, found, records);
    const double sizeSeconds = Seconds(start);
    ReleaseFoundFeatures(found);
    DeleteCandidateRecords(records, true);

    start = Clock::now();
    const int volume = DispatchSimplifyByType(1e-4, false, "Boss,SketchHole,", records, &error, nullptr);
    const double volumeSeconds = Seconds(start);
    double changes = 0;
    for (int i = 0; i < records.GetSize(); ++i) changes += records[i]->value;
    DeleteCandidateRecords(records, true);

    std::printf("%6d %8.2f %8d %10.3f %7s %8d %10.3f %7s %16.10e\n", n, open, size, sizeSeconds,
                Growth(sizeSeconds, previousSize).c_str(), volume, volumeSeconds,
                Growth(volumeSeconds, previousVolume).c_str(), changes);
    previousSize = sizeSeconds;
    previousVolume = volumeSeconds;
    app->CloseDocument(doc);
  }
  tool->OnAppDestroyNotify();
  return 0;
}
