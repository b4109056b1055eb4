// The stand-in host's rebuild, timed as a user meets it:
// - the sample parts (sheet metal, patterns, the bent plate, one feature of every kind): the
//   seconds to open each (read and regenerate) and of a forced rebuild, the best of three;
// - a part of n features: a 400 x 400 x 10 mm plate, then pockets (cuts 2 mm deep), a fillet on
//   one upright edge of each pocket and holes, in turn, each on its own 10 mm cell. Prints the
//   seconds of a full rebuild for n = 25, 50, 100 and 200, per feature, and the growth exponent
//   between successive sizes (1 means linear in the feature count).
// Built on demand: cmake --build <build> --target host_rebuild_bench; run from anywhere.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/app/HostObjects.h"
#include "platform/host/geometry/PartRebuild.h"

namespace {

using namespace halvory::platform;
using Clock = std::chrono::steady_clock;

SketchData Top(double z) {
  SketchData s;
  s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
  return s;
}

void Rect(SketchData& s, double x0, double y0, double x1, double y1) {
  s.segments = {{1, kSegmentLine, {x0, y0, x1, y0}, false, ""}, {2, kSegmentLine, {x1, y0, x1, y1}, false, ""},
                {3, kSegmentLine, {x1, y1, x0, y1}, false, ""}, {4, kSegmentLine, {x0, y1, x0, y0}, false, ""}};
}

double Rebuild(int n, double* volume) {
  const double t = 0.01;
  std::deque<SketchData> sketches;  // stable addresses
  std::vector<RebuildStep> steps;
  sketches.push_back(Top(0));
  Rect(sketches.back(), 0, 0, 0.4, 0.4);
  // A step of the part: its numbers, its profile sketch (if any) and its references.
  auto step = [](long stepId, const char* type, std::vector<std::pair<std::string, double>> numbers,
                 const SketchData* sketch, std::vector<EntityReference> references = {}) {
    RebuildStep s;
    s.id = stepId;
    s.type = type;
    s.numbers = std::move(numbers);
    if (sketch) s.sketches.push_back(sketch);
    s.references = std::move(references);
    return s;
  };
  steps.push_back(step(1, "Boss", {{"Depth", t}}, &sketches.back()));
  long id = 2;
  for (int k = 0; (int)steps.size() < n; ++k) {
    const double x = 0.003 + 0.01 * (k % 39), y = 0.003 + 0.01 * (k / 39 % 39);
    sketches.push_back(Top(t));
    Rect(sketches.back(), x, y, x + 0.004, y + 0.004);
    const long cut = id++;
    steps.push_back(step(cut, "Cut", {{"Depth", 0.002}, {"ReverseDirection", 1}}, &sketches.back()));
    if ((int)steps.size() < n)
      steps.push_back(step(id++, "Fillet", {{"Radius", 0.0005}}, nullptr,
                           {{1, {FeatureFaceTag(cut, kTagSegment + 1), FeatureFaceTag(cut, kTagSegment + 2)}, 0}}));
    if ((int)steps.size() < n) {
      sketches.push_back(Top(t));
      sketches.back().points = {{1, x + 0.0075, y + 0.002}};
      steps.push_back(step(id++, "SketchHole", {{"Diameter", 0.002}, {"Depth", 0.005}}, &sketches.back()));
    }
  }
  RebuildOutcome out;
  const auto start = Clock::now();
  RebuildPart(steps, &out);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (long e : out.errors)
    if (e) std::printf("  a feature failed with %ld\n", e);
  double mass[12] = {};
  if (out.body) out.body->IGetMassProperties(1.0, mass);
  *volume = mass[3];
  return seconds;
}

template <typename F>
double Best(int runs, F&& f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    if (!f()) return -1;
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

void Samples() {
  auto app = halvory::host::CreateHostApplication();
  std::printf("%-22s %10s %12s\n", "sample", "open (s)", "rebuild (s)");
  for (const char* name : {"sheetmetal.crvprt", "bentplate.crvprt", "patterns.crvprt", "features.crvprt",
                           "bracket.crvprt", "housing.crvprt"}) {
    const std::string path = (std::filesystem::path(HALVORY_SAMPLES_DIR) / name).string();
    halvory::host::HostDocument* doc = nullptr;
    const double open = Best(3, [&] {
      if (doc) app->CloseDocument(doc);
      long errors = 0, warnings = 0;
      std::string reason;
      doc = app->Open(path, 0, halvory::host::kOpenSilent, "", errors, warnings, reason);
      if (!doc) std::printf("%s: %s\n", name, reason.c_str());
      return doc != nullptr;
    });
    if (!doc) continue;
    const double rebuild = Best(3, [&] {
      VARIANT_BOOL ok = VARIANT_FALSE;
      doc->ForceRebuild3(VARIANT_FALSE, &ok);
      return true;
    });
    std::printf("%-22s %10.3f %12.3f\n", name, open, rebuild);
    app->CloseDocument(doc);
  }
  app->Shutdown();
}

}  // namespace

int main() {
  Samples();
  std::printf("\n");
  double previous = 0;
  int previousN = 0;
  for (int n : {25, 50, 100, 200}) {
    double volume = 0;
    const double s = Rebuild(n, &volume);
    std::printf("%4d features: %8.3f s, %7.2f ms per feature, volume %.9g m3", n, s, 1000 * s / n, volume);
    if (previous > 0) std::printf(", growth exponent %.2f", std::log(s / previous) / std::log(double(n) / previousN));
    std::printf("\n");
    previous = s;
    previousN = n;
  }
  return 0;
}
