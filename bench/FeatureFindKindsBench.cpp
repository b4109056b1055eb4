// The find/replace control's find and replace as the main window runs them, on generated parts of
// five kinds of features in equal numbers (extruded bosses, fillets, chamfers, simple holes and
// domes, 100, 200 and 400 of each: 500, 1,000 and 2,000 features) listed after a stored block
// body:
// - find: the window's Run over each kind's list of the part document (every feature of the
//   kind), the seconds of the five runs and the growth exponent between successive sizes
//   (1: linear; twice the features should take twice the time within 25 %);
// - replace: every fillet found given a new radius through the window's In all, in seconds, beside
//   the host's regenerations it made and their share of the time.
// Built on demand: cmake --build <build> --target featurefind_kinds_bench; run from anywhere.
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

namespace {

namespace fs = std::filesystem;
namespace host = halvory::host;
namespace platform = halvory::platform;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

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

host::FeatureRecord Record(host::DocumentModel& model, const std::string& type, const std::string& name,
                           const std::map<std::string, double>& numbers) {
  host::FeatureRecord f;
  f.id = model.NextFeatureId();
  f.typeName = type;
  f.name = name;
  for (const host::ParameterSpec& p : *host::FindFeatureType(type)->parameters) {
    auto it = numbers.find(p.name);
    f.parameters.emplace_back(p.name, host::ParameterValue{p.kind, it != numbers.end() ? it->second : p.defaultNumber,
                                                           p.defaultText});
  }
  return f;
}

// A block body as stored, then `each` features of every kind in turn.
std::string WriteKinds(const fs::path& folder, int each) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  host::BodyRecord body;
  body.name = "Block";
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(0.4, 0.4, 0.01).Shape();
  std::ostringstream brep;
  BRepTools::Write(box, brep);
  body.brep = brep.str();
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(box, TopAbs_FACE, faces);
  for (int i = 0; i < faces.Extent(); ++i) body.faceTags.push_back((std::uint64_t(1) << 40) | std::uint64_t(i));
  model.bodies.push_back(std::move(body));
  for (int k = 1; k <= each; ++k)
    for (const Kind& kind : Kinds())
      model.features.push_back(Record(model, kind.type, kind.prefix + std::to_string(k), kind.numbers));
  const std::string path = (folder / ("kinds-" + std::to_string(5 * each) + ".crvprt")).string();
  host::WriteDocumentFile(path, model);
  return path;
}

std::string Growth(double now, double before) {
  return before > 0 ? std::to_string(std::log(now / before) / std::log(2.0)).substr(0, 4) : std::string("-");
}

}  // namespace

int main() {
  if (!LoadLibrary(HALVORY_INSTALL_DIR "/Ostrelo.dll")) {
    std::fprintf(stderr, "the install folder's loader is missing: build the suite first\n");
    return 1;
  }
  platform::DefaultUserAgent agent;
  platform::ScopedUserAgent scope(agent);
  const fs::path folder = fs::temp_directory_path() / "halvory-featurefind-kinds-bench";
  fs::create_directories(folder);
  auto app = host::CreateHostApplication();
  auto* tool = new qmrvnApp;
  tool->Init(app.Get());
  // A second document stays open: the window goes only with the last one.
  halvory::com::ComPtr<IModelDoc2> other;
  app->NewDocument(1, other.Put());

  std::printf("the main window's find over five kinds and its replace in every fillet\n");
  std::printf("%8s %8s %10s %7s %10s %7s %8s %12s\n", "features", "found", "find s", "growth", "replace s", "growth",
              "rebuilds", "rebuild s");
  double previousFind = 0, previousReplace = 0;
  int status = 0;
  for (int each : {100, 200, 400}) {
    long errors = 0, warnings = 0;
    std::string reason;
    const std::string path = WriteKinds(folder, each);
    host::HostDocument* doc = app->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
    if (!doc) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
      return 1;
    }
    tool->OnDocOpenNotify(CString(path));
    g_pRVNSheet = new CMyPropertySheet(nullptr);
    g_pRVNSheet->SetMode(1, false);
    g_pRVNSheet->CreateWindowFor(nullptr);
    qmrvnCvPartDoc* part = g_pRVNSheet->GetPartDocument();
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
      part->SetCurrentList(fillets);
      g_pRVNSheet->RunFeatureCommand();
      if (auto* r = dynamic_cast<modCvFillet*>(fillets->replaceModel->reader)) r->radius = modParam<double>(0.0015, 3);
      const long before = doc->Regenerations();
      start = Clock::now();
      g_pRVNSheet->Replace(false);
      replace = Seconds(start);
      rebuilds = doc->Regenerations() - before;
      // The host's share: one regeneration of the part as it is now, times the ones it made.
      const auto one = Clock::now();
      doc->Regenerate(true);
      rebuildSeconds = Seconds(one) * double(rebuilds);
      int changed = 0;
      for (int k = 1; k <= each; ++k)
        if (const host::FeatureRecord* f = doc->FindFeatureByName("Fillet" + std::to_string(k)))
          for (const auto& [name, value] : f->parameters)
            if (name == "Radius" && std::abs(value.number - 0.0015) < 1e-12) ++changed;
      if (changed != each) {
        std::fprintf(stderr, "%d of %d fillets took the new radius\n", changed, each);
        status = 2;
      }
    }
    std::printf("%8d %8d %10.3f %7s %10.3f %7s %8ld %12.3f\n", 5 * each, found, find, Growth(find, previousFind).c_str(),
                replace, Growth(replace, previousReplace).c_str(), rebuilds, rebuildSeconds);
    if (found != 5 * each) {
      std::fprintf(stderr, "found %d of %d features\n", found, 5 * each);
      status = 2;
    }
    previousFind = find;
    previousReplace = replace;
    g_pRVNSheet->ResetResults();
    g_pRVNSheet->DestroyWindow();
    g_pRVNSheet = nullptr;
    app->CloseDocument(doc);
  }
  tool->OnAppDestroyNotify();
  return status;
}
