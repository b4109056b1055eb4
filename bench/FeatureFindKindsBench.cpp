// The find/replace control's find and replace as the main window runs them, on generated parts of
// five kinds of features in equal numbers (extruded bosses, fillets, chamfers, simple holes and
// domes, 100, 200 and 400 of each: 500, 1,000 and 2,000 features) listed after a stored block
// body:
// - find: the window's Run over each kind's list of the part document (every feature of the
//   kind), the seconds of the five runs and the growth exponent between successive sizes
//   (1: linear; twice the features should take twice the time within 25 %);
// - replace: every fillet found given a new radius through the window's In all, in seconds, beside
//   the host's regenerations it made and their share of the time;
// - replace with rebuilds: the same on parts the host regenerates (posts on a plate, each rounded
//   by a fillet and cut by a chamfer, beside a hole and a domed stud: 5, 10 and 20 of each), the
//   seconds of the replace, the regenerations it made and the seconds of one whole regeneration
//   of the part (each fillet written rebuilds the part from that fillet on).
// Built on demand: cmake --build <build> --target featurefind_kinds_bench; run from anywhere.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchRecords.h"
#include "bench/BenchSession.h"
#include "bench/BenchTiming.h"
#include "bench/ListedDomes.h"
#include "bench/RavintaBenchTool.h"
#include "controls/MyTreeCtrl.h"
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featuremodel/modCvFillet.h"
#include "featuremodel/modFeature.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Module.h"
#include "samples/FindReplacePart.h"

namespace {

namespace fs = std::filesystem;
namespace host = halvory::host;
namespace platform = halvory::platform;
using halvory::bench::Clock;
using halvory::bench::Growth;
using halvory::bench::Record;
using halvory::bench::Seconds;

// The five kinds: the host type, the part document's list slot, the values the features get.
struct Kind {
  const char* type;
  const char* prefix;
  int slot;
  std::map<std::string, double> numbers;
};
const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"Boss", "Boss", 7, {{"Depth", 0.005}}},
      {"Fillet", "Fillet", 2, {{"Radius", 0.001}}},
      {"Chamfer", "Chamfer", 4, {{"ChamferType", 1}, {"Distance", 0.001}, {"Angle", 0.785398}}},
      {"SketchHole", "Hole", 0, {{"Diameter", 0.004}, {"Depth", 0.005}}},
      {"Dome", "Dome", 15, {{"Height", 0.001}}},
  };
  return kinds;
}

// A block body as stored, then `each` features of every kind in turn.
std::string WriteKinds(const fs::path& folder, int each) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  model.bodies.push_back(halvory::bench::StoredBlock());
  for (int k = 1; k <= each; ++k)
    for (const Kind& kind : Kinds())
      model.features.push_back(Record(model, kind.type, kind.prefix + std::to_string(k), kind.numbers));
  const std::string path = (folder / ("kinds-" + std::to_string(5 * each) + ".crvprt")).string();
  host::WriteDocumentFile(path, model);
  return path;
}

// A part the host regenerates: a plate 10 mm thick, then for each k a post (6 x 6 x 6 mm) whose
// top meets its front in a fillet of 1 mm and its back in a chamfer of 1 mm, a hole of 2 mm into
// the plate beside it and a round stud (radius 2 mm) capped by a dome of 1 mm.
std::string WriteRegenerable(const fs::path& folder, int each) {
  namespace fr = halvory::samples::findreplace;
  fr::Builder b;
  const double pitch = 0.01, t = 0.01;
  b.BoxBoss("Plate", {0, 0, 0, pitch * each + 0.01, 0.04, t});
  std::vector<long> posts, studs;
  for (int k = 0; k < each; ++k) {
    const double x = 0.005 + pitch * k;
    posts.push_back(b.BoxBoss("Post" + std::to_string(k + 1), {x, 0.005, t, 0.006, 0.006, 0.006}));
    studs.push_back(b.Sketched("Boss", "Stud" + std::to_string(k + 1), fr::Builder::Circle(x + 0.003, 0.03, 0.002, t),
                               {{"Depth", 0.004}})
                        .id);
  }
  for (int k = 0; k < each; ++k) {
    const long post = posts[size_t(k)];
    const std::string n = std::to_string(k + 1);
    b.Feature("Fillet", "Fillet" + n, {{"Radius", 0.001}, {"EdgeCount", 1}},
              {fr::Builder::EdgeOf(fr::Builder::Top(post), fr::Builder::Side(post, 1))});
    b.Feature("Chamfer", "Chamfer" + n, {{"ChamferType", 1}, {"Distance", 0.001}, {"Angle", 0.785398}, {"EdgeCount", 1}},
              {fr::Builder::EdgeOf(fr::Builder::Top(post), fr::Builder::Side(post, 3))});
    b.Sketched("SketchHole", "Hole" + n, fr::Builder::Point(0.008 + pitch * k, 0.018, t),
               {{"Diameter", 0.002}, {"Depth", 0.005}});
    b.Feature("Dome", "Dome" + n, {{"Height", 0.001}}, {fr::Builder::FaceOf(fr::Builder::Top(studs[size_t(k)]))});
  }
  const std::string path = (folder / ("kinds-rebuilt-" + std::to_string(6 * each) + ".crvprt")).string();
  host::WriteDocumentFile(path, b.Model());
  return path;
}

// The main window made for the opened document; its part document.
qmrvnCvPartDoc* OpenWindow() {
  g_pRVNSheet = new CMyPropertySheet(nullptr);
  g_pRVNSheet->SetMode(1, false);
  g_pRVNSheet->CreateWindowFor(nullptr);
  return g_pRVNSheet->GetPartDocument();
}

void CloseWindow() {
  g_pRVNSheet->ResetResults();
  g_pRVNSheet->DestroyWindow();
  g_pRVNSheet = nullptr;
}

// Every fillet found and given the radius through In all: the seconds; the fillets of `doc` named
// Fillet1 to Fillet<each> that took it.
double ReplaceFillets(qmrvnCvPartDoc* part, double radius, host::HostDocument* doc, int each, int& changed) {
  qmFeatureList* fillets = part->GetList(2);
  changed = 0;
  if (!fillets) return 0;
  fillets->ResetFindValues();
  part->SetCurrentList(fillets);
  g_pRVNSheet->RunFeatureCommand();
  if (auto* r = dynamic_cast<modCvFillet*>(fillets->replaceModel->reader)) r->radius = modParam<double>(radius, 3);
  const auto start = Clock::now();
  g_pRVNSheet->Replace(false);
  const double seconds = Seconds(start);
  for (int k = 1; k <= each; ++k)
    if (const host::FeatureRecord* f = doc->FindFeatureByName("Fillet" + std::to_string(k)))
      for (const auto& [name, value] : f->parameters)
        if (name == "Radius" && std::abs(value.number - radius) < 1e-12) ++changed;
  return seconds;
}

}  // namespace

int main() {
  // Each size's row as soon as it is measured.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const halvory::bench::BenchSession session(HALVORY_INSTALL_DIR, "halvory-featurefind-kinds-bench");
  if (!session.Loaded()) return 1;
  const fs::path& folder = session.Folder();
  halvory::bench::RavintaBenchTool started;
  started.KeepSecondDocument();
  auto& app = started.app;

  std::printf("the main window's find over five kinds and its replace in every fillet\n");
  std::printf("%8s %8s %10s %7s %10s %7s %8s %12s\n", "features", "found", "find s", "growth", "replace s", "growth",
              "rebuilds", "rebuild s");
  double previousFind = 0, previousReplace = 0;
  int status = 0;
  for (int each : {100, 200, 400}) {
    host::HostDocument* doc = started.Open(WriteKinds(folder, each));
    if (!doc) return 1;
    qmrvnCvPartDoc* part = OpenWindow();
    if (!part) return 1;

    int found = 0;
    qmFeatureList* fillets = nullptr;
    auto start = Clock::now();
    for (const Kind& kind : Kinds()) {
      qmFeatureList* list = part->GetList(kind.slot);
      if (!list) continue;
      list->ResetFindValues();
      part->SetCurrentList(list);
      g_pRVNSheet->RunFeatureCommand();
      found += list->found.GetSize();
      if (kind.slot == 2) fillets = list;
    }
    const double find = Seconds(start);

    double replace = 0, rebuildSeconds = 0;
    long rebuilds = 0;
    if (fillets) {
      const long before = doc->Regenerations();
      int changed = 0;
      replace = ReplaceFillets(part, 0.0015, doc, each, changed);
      rebuilds = doc->Regenerations() - before;
      // The host's share: one regeneration of the part as it is now, times the ones it made.
      const auto one = Clock::now();
      doc->Regenerate(true);
      rebuildSeconds = Seconds(one) * double(rebuilds);
      if (changed != each) {
        std::fprintf(stderr, "%d of %d fillets took the new radius\n", changed, each);
        status = 2;
      }
    }
    std::printf("%8d %8d %10.3f %7s %10.3f %7s %8ld %12.3f\n", 5 * each, found, find, Growth(find, previousFind, "-").c_str(),
                replace, Growth(replace, previousReplace, "-").c_str(), rebuilds, rebuildSeconds);
    if (found != 5 * each) {
      std::fprintf(stderr, "found %d of %d features\n", found, 5 * each);
      status = 2;
    }
    previousFind = find;
    previousReplace = replace;
    CloseWindow();
    app->CloseDocument(doc);
  }

  std::printf("\nthe replace in every fillet of parts the host regenerates\n");
  std::printf("%8s %8s %10s %10s %7s %8s %12s\n", "features", "fillets", "open s", "replace s", "growth", "rebuilds",
              "one rebuild s");
  previousReplace = 0;
  for (int each : {5, 10, 20}) {
    const std::string path = WriteRegenerable(folder, each);
    long errors = 0;
    auto start = Clock::now();
    host::HostDocument* doc = started.Open(path, &errors);
    const double open = Seconds(start);
    if (!doc) return 1;
    if (errors) {
      std::fprintf(stderr, "%s: %ld errors on opening\n", path.c_str(), errors);
      return 1;
    }
    qmrvnCvPartDoc* part = OpenWindow();
    if (!part) return 1;
    const long before = doc->Regenerations();
    int changed = 0;
    const double replace = ReplaceFillets(part, 0.0015, doc, each, changed);
    const long rebuilds = doc->Regenerations() - before;
    start = Clock::now();
    doc->Regenerate(true);
    const double one = Seconds(start);
    std::printf("%8d %8d %10.3f %10.3f %7s %8ld %12.3f\n", 6 * each, changed, open, replace,
                Growth(replace, previousReplace, "-").c_str(), rebuilds, one);
    if (changed != each) {
      std::fprintf(stderr, "%d of %d fillets took the new radius\n", changed, each);
      status = 2;
    }
    previousReplace = replace;
    CloseWindow();
    app->CloseDocument(doc);
  }
  started.tool->OnAppDestroyNotify();
  return status;
}
