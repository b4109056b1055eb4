// The find/replace control's assembly simplification, timed on assemblies of n components over
// n / 20 plates, with n / 2 mates and two candidates per component (the plates' two small edge
// rounds, which the small-feature search finds): the seconds of the walk (one search per plate,
// the other instances reusing it) and of
// the mate filter, with the growth exponent between successive sizes (1: linear). The mate
// filter looks its keys up: its time grows with candidates plus references, not with their
// product. One in ten mates holds a round, which the filter drops from every instance of that
// plate, the rest keeping their order.
// Built on demand: cmake --build <build> --target assembly_simplify_bench; run from anywhere.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchRecords.h"
#include "bench/BenchSession.h"
#include "bench/BenchTiming.h"
#include "bench/RavintaBenchTool.h"
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnAssemblyDoc.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featuremodel/modFeature.h"
#include "platform/host/IComponent2.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRebuild.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Module.h"

namespace {

namespace fs = std::filesystem;
namespace host = halvory::host;
namespace platform = halvory::platform;
using halvory::bench::Growth;
using halvory::bench::Record;
using halvory::bench::SecondsOf;

// A plate 100 x 60 x 10 mm (its length grown by `k` tenths of a millimetre, so that no two
// are the same file) with its top front and back edges rounded 1 mm, made by the modeller.
std::string WritePlate(const fs::path& folder, int k) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  const double length = 0.1 + 0.0001 * k;
  model.features.push_back(Record(model, "Boss", "Plate", {{"Depth", 0.01}}));
  const long plate = model.features.back().id;
  host::FeatureRecord sketch = Record(model, "ProfileFeature", "Sketch1", {});
  platform::SketchData rect;
  rect.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  rect.segments = {{1, platform::kSegmentLine, {0, 0, length, 0}, false, ""},
                   {2, platform::kSegmentLine, {length, 0, length, 0.06}, false, ""},
                   {3, platform::kSegmentLine, {length, 0.06, 0, 0.06}, false, ""},
                   {4, platform::kSegmentLine, {0, 0.06, 0, 0}, false, ""}};
  sketch.sketch = rect;
  model.features.back().subFeatures.push_back(std::move(sketch));
  for (int side : {1, 3}) {
    host::FeatureRecord round = Record(model, "Fillet", side == 1 ? "FrontRound" : "BackRound", {{"Radius", 0.001}, {"EdgeCount", 1}});
    round.references = {{1,
                         {platform::FeatureFaceTag(plate, platform::kTagEndCap),
                          platform::FeatureFaceTag(plate, platform::kTagSegment + std::uint32_t(side))},
                         0}};
    model.features.push_back(std::move(round));
  }
  halvory::com::ComPtr<IBody2> body;
  host::RegenerateModel(model, &body);
  const auto bodies = host::PartBodies(model, body.Get());
  std::string why;
  for (size_t i = 0; i < bodies.size(); ++i) platform::BodyToBrepText(bodies[i].Get(), &model.bodies[i].brep, &why);
  model.rebuiltFrom = host::RegenerationFingerprint(model);
  const std::string name = "plate-" + std::to_string(k) + ".crvprt";
  host::WriteDocumentFile((folder / name).string(), model);
  return name;
}

// n components over n / 20 plates, n / 2 mates: mate m holds the top face of component 2m and
// of 2m + 1, or (every tenth) the front round of component 2m.
std::string WriteAssembly(const fs::path& folder, int n, const std::vector<std::string>& plates) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocAssembly);
  const int parts = n / 20;
  for (int c = 0; c < n; ++c) {
    host::ComponentRecord r;
    r.name = "c" + std::to_string(c) + "-1";
    r.path = plates[size_t(c % parts)];
    r.configuration = "Default";
    r.transform[9] = 0.12 * (c % 40);
    r.transform[10] = 0.08 * (c / 40);
    model.components.push_back(r);
  }
  for (auto& f : model.features)
    if (f.typeName == "MateGroup")
      for (int m = 0; m < n / 2; ++m) {
        host::FeatureRecord mate = Record(model, "MateCoincident", "Coincident" + std::to_string(m + 1), {});
        const std::string first = (m % 10 == 0 ? "FrontRound@c" : "Plate@c") + std::to_string(2 * m) + "-1";
        for (auto& [name, value] : mate.parameters) {
          if (name == "Entity1") value.text = first;
          if (name == "Entity2") value.text = "Plate@c" + std::to_string(2 * m + 1) + "-1";
        }
        f.subFeatures.push_back(std::move(mate));
      }
  const std::string path = (folder / ("plates-" + std::to_string(n) + ".crvasm")).string();
  host::WriteDocumentFile(path, model);
  return path;
}

}  // namespace

int main() {
  const halvory::bench::BenchSession session(HALVORY_INSTALL_DIR, "halvory-assembly-simplify-bench");
  if (!session.Loaded()) return 1;
  const fs::path& folder = session.Folder();
  halvory::bench::RavintaBenchTool started;
  auto& app = started.app;
  qmrvnApp* tool = started.tool;
  tool->SetAssemblyMode(1);
  std::vector<std::string> plates;
  for (int k = 0; k < 50; ++k) plates.push_back(WritePlate(folder, k));

  std::printf("assembly simplification over n components of n / 20 plates, n / 2 mates\n");
  std::printf("%8s %8s %10s %10s %8s %10s %8s %8s\n", "n", "mates", "candidates", "walk s", "growth", "filter s",
              "growth", "kept");
  double previousWalk = 0, previousFilter = 0;
  int status = 0;
  for (int n : {250, 500, 1000}) {
    const std::string path = WriteAssembly(folder, n, plates);
    host::HostDocument* doc = started.Open(path);
    if (!doc) return 1;
    doc->AsModelDoc()->AddRef();
    tool->SetCurrentDoc(doc->AsModelDoc());
    doc->AsModelDoc()->AddRef();
    auto* assembly = dynamic_cast<qmrvnCvAssemblyDoc*>(tool->GetOrCreateDoc(doc->AsModelDoc()));
    assembly->ClearSimplification();
    assembly->SetKeepMatedFeatures(1);
    const double walk = SecondsOf([&] { assembly->SearchComponents(); });
    const int candidates = assembly->GetCurrentList()->found.GetSize();
    const double filter = SecondsOf([&] { assembly->CollectMateReferences(); });
    const int kept = assembly->GetCurrentList()->found.GetSize();
    std::printf("%8d %8d %10d %10.3f %8s %10.3f %8s %8d\n", n, assembly->GetMateCount(), candidates, walk,
                Growth(walk, previousWalk).c_str(), filter, Growth(filter, previousFilter).c_str(), kept);
    // Every tenth mate holds a front round: those plates lose it in every instance.
    std::set<int> mated;
    for (int m = 0; m < n / 2; m += 10) mated.insert((2 * m) % (n / 20));
    int dropped = 0;
    for (int c = 0; c < n; ++c) dropped += int(mated.count(c % (n / 20)));
    if (candidates != 2 * n || kept != 2 * n - dropped) status = 2;
    previousWalk = walk;
    previousFilter = filter;
    assembly->ClearSimplification();
    app->CloseDocument(doc);
  }
  tool->OnAppDestroyNotify();
  return status;
}
