// The feature compare control's collection and matching on generated pairs of parts of 200 and
// 400 features: the time to collect each part (every collector walks the whole feature list),
// and per kind the time to score every pair (N1 x N2 pairs, five rules each) and to match them.
// Revision 2 of each part makes every third feature deeper, so a third of the pairs of a kind
// are modified and the rest the same.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvEngine.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostObjects.h"
#include "ui/qmMultiProgressDlg.h"

namespace {

using halvory::com::ComPtr;
namespace host = halvory::host;
using Clock = std::chrono::steady_clock;

// Fractional milliseconds from a steady clock, so a change of the system time cannot distort a
// measurement.
double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// Gives the feature all parameters of its type at their defaults, except that one named Depth
// takes the depth passed in. The type must be one that FindFeatureType knows, since its result is
// used directly.
void AddFeature(host::DocumentModel& model, const std::string& type, const std::string& name, double depth) {
  host::FeatureRecord f;
  f.id = model.NextFeatureId();
  f.typeName = type;
  f.name = name;
  for (const host::ParameterSpec& p : *host::FindFeatureType(type)->parameters)
    f.parameters.emplace_back(p.name, host::ParameterValue{p.kind, p.name == std::string("Depth") ? depth : p.defaultNumber,
                                                           p.defaultText});
  model.features.push_back(std::move(f));
}

// n features: 200 bosses, the rest shared out between cuts, extrusions and thin bosses.
std::string WritePart(const std::filesystem::path& dir, int n, int revision) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  const char* others[] = {"Cut", "Extrusion", "BossThin"};
  for (int i = 0; i < n; ++i) {
    const bool boss = i < 200;
    // With n = 200 every feature is a boss. With n = 400 the other 200 cycle through the three
    // types: 67 cuts, 67 extrusions and 66 thin bosses.
    const std::string type = boss ? "Boss" : others[(i - 200) % 3];
    // Among the bosses, i = 0, 3, ... 198 get 0.004 in revision 2, which is 67 of 200. After them
    // the type cycle and this test step together: each Extrusion (i = 201, 204, ...) is deeper,
    // while the cuts and thin bosses keep 0.003.
    const double depth = revision == 2 && i % 3 == 0 ? 0.004 : 0.003;
    AddFeature(model, type, type + std::to_string(i), depth);
  }
  // Size and revision are both in the name, so the four files of a run do not overwrite each
  // other.
  const std::string path = (dir / ("part" + std::to_string(n) + "_" + std::to_string(revision) + ".crvprt")).string();
  host::FileResult r = host::WriteDocumentFile(path, model);
  if (!r.ok) std::fprintf(stderr, "%s\n", r.message.c_str());
  return path;
}

}  // namespace

int main() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "featurecompare_bench";
  std::filesystem::create_directories(dir);
  qmMultiProgressIndicator::EnableWindow(false);
  ComPtr<host::HostApplication> app = host::CreateHostApplication();
  std::printf("| features | step | kind | N1 x N2 | time (ms) | per pair (us) | same | modified |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (int n : {200, 400}) {
    long errors = 0, warnings = 0;
    std::string reason;
    host::HostDocument* one = app->Open(WritePart(dir, n, 1), 0, host::kOpenSilent, "", errors, warnings, reason);
    host::HostDocument* two = app->Open(WritePart(dir, n, 2), 0, host::kOpenSilent, "", errors, warnings, reason);
    if (!one || !two) {
      std::fprintf(stderr, "cannot open the parts: %s\n", reason.c_str());
      return 1;
    }
    one->AsModelDoc()->AddRef();
    two->AsModelDoc()->AddRef();
    auto* doc1 = new qmsrvCvDoc(one->AsModelDoc());
    auto* doc2 = new qmsrvCvDoc(two->AsModelDoc());
    // The clock starts after both files are open, so loading them is not counted.
    auto start = Clock::now();
    doc1->CollectFeatures();
    doc2->CollectFeatures();
    std::printf("| %d | collect both parts | all | | %.1f | | | |\n", n, Ms(start));

    QMFpArray<qmRule*> rules;
    // One set of rules serves all the kinds of this part size and is deleted after the last of
    // them.
    qmsrvCreateRules(rules);
    for (qmsrvFeatType_e kind : {qmsrvFeatExtrude, qmsrvFeatBossExtrude, qmsrvFeatBossThin, qmsrvFeatCutExtrude}) {
      QMFpArray<modFeature*> list1, list2;
      doc1->GetFeaturesOfKind(kind, list1);
      doc2->GetFeaturesOfKind(kind, list2);
      // Skips a kind the parts do not have, which also keeps the divisions by pairs away from
      // zero. Testing one list is enough, as both revisions hold the same types in the same order.
      if (list1.GetSize() == 0) continue;
      QMFpArray<qmDiffCollector*> collectors;
      // A new engine for each kind, so the same and modified counts belong to that kind alone.
      qmsrvEngine engine;
      start = Clock::now();
      engine.BuildScoreMatrix(list1, list2, rules, collectors);
      const double scoring = Ms(start);
      start = Clock::now();
      // Works on the scores BuildScoreMatrix left in the engine, so it must follow that call.
      engine.MatchPairs();
      const double matching = Ms(start);
      const double pairs = double(list1.GetSize()) * list2.GetSize();
      // Milliseconds times 1000 are microseconds: 200 x 200 features make 40000 pairs, so 8 ms
      // would print as 0.20 per pair.
      std::printf("| %d | score | %d | %d x %d | %.1f | %.2f | | |\n", n, int(kind), list1.GetSize(), list2.GetSize(),
                  scoring, scoring * 1000.0 / pairs);
      std::printf("| %d | match | %d | %d x %d | %.1f | %.3f | %d | %d |\n", n, int(kind), list1.GetSize(),
                  list2.GetSize(), matching, matching * 1000.0 / pairs, engine.same1.GetSize(),
                  engine.modified1.GetSize());
      // The collectors made while scoring are the caller's to delete, here after matching and the
      // printed counts are done.
      for (qmDiffCollector* c : collectors) delete c;
    }
    qmsrvDeleteRules(rules);
    // The wrappers go before the host closes the documents they were built on.
    delete doc1;
    delete doc2;
    app->CloseDocument(one);
    app->CloseDocument(two);
  }
  app->Shutdown();
  // Removed only after the host has shut down, when it no longer needs the part files.
  std::filesystem::remove_all(dir);
  return 0;
}
