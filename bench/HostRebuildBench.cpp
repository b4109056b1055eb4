// The stand-in host's rebuild, timed as a user meets it:
// - the sample parts (sheet metal, patterns, the bent plate, one feature of every kind): the
//   seconds to open each (read, and regenerate unless the file's bodies were made from its
//   definitions) and of a forced rebuild (every feature made again), the best of three;
// - one edit of a plate with 100 holes (each hole a feature of its own, then a fillet on the
//   plate's upright edges): a value changed through the feature's definition, as a user does,
//   in the fillet, in the 50th hole and in the plate, with the rebuild from that feature on and
//   the check of the bodies; against what every change cost before the rebuild kept anything (a
//   forced rebuild, every body checked and written as BREP text);
// - a part of n features: a 400 x 400 x 10 mm plate, then pockets (cuts 2 mm deep), a fillet on
//   one upright edge of each pocket and holes, in turn, each on its own 10 mm cell. Prints the
//   seconds of a full rebuild for n = 25, 50, 100 and 200 with the growth exponent between
//   successive sizes (1 means linear in the feature count), and of a rebuild after one value
//   changed at the first, the middle and the last feature: it grows with the features after the
//   change.
// Built on demand: cmake --build <build> --target host_rebuild_bench; run from anywhere.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"

namespace {

using namespace halvory::platform;
namespace host = halvory::host;
using halvory::bench::Clock;
using halvory::bench::Seconds;

SketchData Top(double z) {
  SketchData s;
  s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
  return s;
}

void Rect(SketchData& s, double x0, double y0, double x1, double y1) {
  s.segments = {{1, kSegmentLine, {x0, y0, x1, y0}, false, ""}, {2, kSegmentLine, {x1, y0, x1, y1}, false, ""},
                {3, kSegmentLine, {x1, y1, x0, y1}, false, ""}, {4, kSegmentLine, {x0, y1, x0, y0}, false, ""}};
}

// The steps of the part of n features; sketches live in `sketches` (stable addresses).
std::vector<RebuildStep> PartOf(int n, std::deque<SketchData>& sketches) {
  const double t = 0.01;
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
  return steps;
}

double VolumeOf(const RebuildOutcome& out) {
  for (long e : out.errors)
    if (e) std::printf("  a feature failed with %ld\n", e);
  double mass[12] = {};
  if (out.body) out.body->IGetMassProperties(1.0, mass);
  return mass[3];
}

// One value of step `at` changed: the first number of the step scaled a little (a pocket 1%
// deeper, a fillet's radius, a hole's diameter).
void Nudge(RebuildStep& step) { step.numbers.front().second *= 1.01; }

void Growth() {
  std::printf("%8s %11s %11s %11s %11s %11s\n", "features", "full (s)", "growth", "edit first", "edit middle", "edit last");
  double previous = 0;
  int previousN = 0;
  for (int n : {25, 50, 100, 200}) {
    std::deque<SketchData> sketches;
    std::vector<RebuildStep> steps = PartOf(n, sketches);
    RebuildOutcome out;
    auto start = Clock::now();
    RebuildPart(steps, &out);
    const double full = Seconds(start);
    const double volume = VolumeOf(out);
    // The same part with its memory: made once, then one value changed at a time.
    RebuildMemory memory;
    RebuildPart(steps, &out, &memory);
    double edits[3] = {};
    const size_t places[3] = {1, steps.size() / 2, steps.size() - 1};
    for (int i = 0; i < 3; ++i) {
      Nudge(steps[places[i]]);
      start = Clock::now();
      RebuildPart(steps, &out, &memory);
      edits[i] = Seconds(start);
      if (memory.FirstMade() != places[i]) std::printf("  the rebuild started at %zu, not %zu\n", memory.FirstMade(), places[i]);
    }
    std::printf("%8d %11.3f", n, full);
    if (previous > 0) std::printf(" %11.2f", std::log(full / previous) / std::log(double(n) / previousN));
    else std::printf(" %11s", "");
    std::printf(" %11.3f %11.3f %11.3f   (volume %.9g m3)\n", edits[0], edits[1], edits[2], volume);
    previous = full;
    previousN = n;
  }
}

template <typename F>
double Best(int runs, F&& f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    if (!f()) return -1;
    best = std::min(best, Seconds(start));
  }
  return best;
}

void Samples() {
  auto app = host::CreateHostApplication();
  std::printf("%-22s %10s %12s\n", "sample", "open (s)", "rebuild (s)");
  for (const char* name : {"sheetmetal.crvprt", "bentplate.crvprt", "patterns.crvprt", "features.crvprt",
                           "bracket.crvprt", "housing.crvprt"}) {
    const std::string path = (std::filesystem::path(HALVORY_SAMPLES_DIR) / name).string();
    host::HostDocument* doc = nullptr;
    const double open = Best(3, [&] {
      if (doc) app->CloseDocument(doc);
      long errors = 0, warnings = 0;
      std::string reason;
      doc = app->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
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

// A feature record with its type's parameters, `values` over the defaults.
host::FeatureRecord Record(long id, const std::string& type, const std::string& name,
                           const std::vector<std::pair<std::string, double>>& values) {
  host::FeatureRecord f;
  f.id = id;
  f.typeName = type;
  f.name = name;
  for (const host::ParameterSpec& p : *host::FindFeatureType(type)->parameters) {
    host::ParameterValue v{p.kind, p.defaultNumber, p.defaultText};
    for (const auto& [k, x] : values)
      if (k == p.name) v.number = x;
    f.parameters.emplace_back(p.name, v);
  }
  return f;
}

// A 200 x 200 x 10 mm plate, 100 holes of 6 mm through it, each a feature of its own on a 10 x
// 10 grid, then its four upright edges rounded (3 mm).
host::DocumentModel HolePlate() {
  host::DocumentModel m = host::DocumentModel::MakeNew(host::kDocPart);
  long id = m.NextFeatureId();
  host::FeatureRecord sketch = Record(id++, "ProfileFeature", "Sketch1", {});
  sketch.sketch = Top(0);
  Rect(*sketch.sketch, 0, 0, 0.2, 0.2);
  m.features.push_back(sketch);
  host::FeatureRecord plate = Record(id++, "Boss", "Plate", {{"Depth", 0.01}});
  for (auto& [k, v] : plate.parameters)
    if (k == "Sketch") v.text = "Sketch1";
  m.features.push_back(plate);
  for (int k = 0; k < 100; ++k) {
    host::FeatureRecord hole = Record(id++, "SketchHole", "Hole" + std::to_string(k + 1), {{"Diameter", 0.006}, {"EndCondition", 1}});
    host::FeatureRecord points = Record(id++, "ProfileFeature", "Sketch" + std::to_string(k + 2), {});
    points.sketch = Top(0.01);
    points.sketch->points = {{1, 0.01 + 0.02 * (k % 10), 0.01 + 0.02 * (k / 10)}};
    hole.subFeatures.push_back(points);
    m.features.push_back(hole);
  }
  host::FeatureRecord fillet = Record(id++, "Fillet", "Corners", {{"Radius", 0.003}});
  for (std::uint32_t s = 1; s <= 4; ++s)
    fillet.references.push_back({1, {FeatureFaceTag(plate.id, kTagSegment + s), FeatureFaceTag(plate.id, kTagSegment + s % 4 + 1)}, 0});
  m.features.push_back(fillet);
  return m;
}

// A definition change as a user makes it: the feature's definition, one value, applied.
bool Change(host::HostDocument* doc, const char* feature, const char* parameter, double value) {
  host::FeatureRecord* f = doc->FindFeatureByName(feature);
  if (!f) return false;
  halvory::com::ComPtr<IFeatureData> data;
  doc->FeatureObject(f->id)->GetDefinition(data.Put());
  BSTR name = SysAllocStringFrom(parameter);
  data->SetDouble(name, value);
  SysFreeString(name);
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc->FeatureObject(f->id)->ModifyDefinition(data.Get(), &ok);
  return ok != 0;
}

void HolePlateEdit() {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "host-rebuild-bench-plate.crvprt";
  if (!host::WriteDocumentFile(file.string(), HolePlate()).ok) {
    std::printf("the plate cannot be written to %s\n", file.c_str());
    return;
  }
  auto app = host::CreateHostApplication();
  long errors = 0, warnings = 0;
  std::string reason;
  auto start = Clock::now();
  host::HostDocument* doc = app->Open(file.string(), 0, host::kOpenSilent, "", errors, warnings, reason);
  const double open = Seconds(start);
  if (!doc) {
    std::printf("plate: %s\n", reason.c_str());
    return;
  }
  double radius = 0.003, diameter = 0.006, depth = 0.01;
  // The first change checks every face of the part; later ones only what changed.
  Change(doc, "Corners", "Radius", radius += 0.0005);
  const double fillet = Best(3, [&] { return Change(doc, "Corners", "Radius", radius += 0.0005); });
  const double hole = Best(3, [&] { return Change(doc, "Hole50", "Diameter", diameter += 0.0002); });
  const double plate = Best(3, [&] { return Change(doc, "Plate", "Depth", depth += 0.001); });
  // What every change cost before: the whole part made again, every body checked and written.
  const double before = Best(3, [&] {
    doc->Regenerate(true);
    for (const auto& body : doc->Bodies()) {
      std::string text;
      BodyToBrepText(body.Get(), &text);
    }
    return true;
  });
  std::printf("plate of 100 holes: open %.3f s; an edit of the fillet (the last feature) %.3f s, of the 50th hole %.3f s, of"
              " the plate (the first) %.3f s; a full rebuild with the bodies written %.3f s\n",
              open, fillet, hole, plate, before);
  app->CloseDocument(doc);
  app->Shutdown();
  std::filesystem::remove(file);
}

}  // namespace

int main() {
  Samples();
  std::printf("\n");
  HolePlateEdit();
  std::printf("\n");
  Growth();
  return 0;
}
