// The paint set, timed as a user meets it: one source dome and n = 100, 200 and 400 target domes
// of a generated part (one block body, the domes as the host lists them; opening it is not
// timed). The seconds of taking the host's selection (every target's two wrappers made and
// prepared) and of a change of source (every target prepared again), with the ratio to the
// size before (2: linear in targets; each dome has the same 16 parameters). Exits with 2 when
// a doubling costs more than 2.5 times.
// Then the paint run: one source dome onto n = 10, 25 and 50 target domes (each from 1 mm to the
// source's 2 mm, its type values only), the seconds of the whole run and, per target, the
// tool's own time apart from the host's: the host's share is what the same host calls cost made
// alone on the same targets (each definition fetched, its height set, the definition written
// back, the part rebuilt and redrawn). The tool's time per target stays flat in the target
// count (exits with 2 when it grows more than 1.5 times from 10 to 50 targets).
// Built on demand: cmake --build <build> --target paint_set_bench; run from anywhere.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/BenchSession.h"
#include "bench/BenchTiming.h"
#include "bench/ListedDomes.h"
#include "paint/control/moddbrParam.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrCvSet.h"
#include "platform/host/IFeature.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Module.h"

namespace {

namespace fs = std::filesystem;
namespace host = halvory::host;
using halvory::bench::Clock;
using halvory::bench::Seconds;

IFeature* FeatureNamed(host::HostDocument* doc, int k) {
  IPartDoc* part = nullptr;
  doc->AsModelDoc()->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(&part));
  IFeature* f = nullptr;
  BSTR name = CString("Dome" + std::to_string(k)).AllocSysString();
  if (part) part->FeatureByName(name, &f);
  ::SysFreeString(name);
  if (part) part->Release();
  return f;
}

// The host's part of painting one target dome: its definition fetched, the height set and written
// back, the part rebuilt and redrawn, as the run asks it of the host.
void HostPaintsDome(host::HostDocument* doc, IFeature* feature, double height) {
  IFeatureData* data = nullptr;
  feature->GetDefinition(&data);
  IDomeFeatureData* dome = nullptr;
  if (data) data->QueryInterface(IID_OF(IDomeFeatureData), reinterpret_cast<void**>(&dome));
  if (dome) {
    dome->SetHeight(height);
    VARIANT_BOOL ok = VARIANT_FALSE;
    feature->ModifyDefinition(data, &ok);
    dome->Release();
  }
  if (data) data->Release();
  IPartDoc* part = nullptr;
  doc->AsModelDoc()->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(&part));
  if (part) {
    part->EditRebuild();
    part->Release();
  }
  doc->AsModelDoc()->WindowRedraw();
}

// A part of `count` domes (the first 2 mm high, the others 1 mm) written to `file` and opened;
// null (the reason said) when it does not open.
host::HostDocument* OpenDomes(host::HostApplication* app, const fs::path& folder, const std::string& file, int count) {
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc = app->Open(halvory::bench::WriteListedDomes(folder, file, count, 0.002), 0,
                                      host::kOpenSilent, "", errors, warnings, reason);
  if (!doc) std::fprintf(stderr, "%s\n", reason.c_str());
  return doc;
}

// Domes 1 to `count` selected in the host, in turn.
void SelectDomes(host::HostDocument* doc, int count) {
  for (int k = 1; k <= count; ++k) {
    IFeature* f = FeatureNamed(doc, k);
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (f) f->Select2(VARIANT_TRUE, 0, &ok);
    if (f) f->Release();
  }
}

// The run's table; false when the tool's time per target is not flat.
bool RunTable(const fs::path& folder, host::HostApplication* app, qmdbrCvApp* tool) {
  std::printf("\none source dome painted onto n target domes (the run)\n");
  std::printf("%8s %10s %10s %16s %16s %8s\n", "n", "run s", "host s", "tool ms/target", "host ms/target", "host %");
  double first = 0, last = 0;
  for (int n : {10, 25, 50}) {
    // The best of three rounds, each on the part opened afresh.
    double run = 1e300, hostSeconds = 1e300;
    for (int round = 0; round < 3; ++round) {
      host::HostDocument* doc = OpenDomes(app, folder, "paint-run-" + std::to_string(n + 1) + ".crvprt", n + 1);
      if (!doc) return false;
      SelectDomes(doc, n + 1);
      tool->SetSetOpen(true);
      auto* set = new qmdbrCvSet(nullptr);
      tool->SetPaintSet(set);
      set->InitFromSelection();
      if (set->GetTargetCount() != n) {
        std::fprintf(stderr, "%d targets of %d taken\n", set->GetTargetCount(), n);
        return false;
      }
      auto start = Clock::now();
      set->Paint(false);
      run = std::min(run, Seconds(start));
      const int left = set->GetTargetCount();
      tool->DeletePaintSet();
      if (left != 0) {
        std::fprintf(stderr, "%d targets were not painted\n", left);
        return false;
      }
      // The same host calls alone: the targets back to 1 mm.
      start = Clock::now();
      for (int k = 2; k <= n + 1; ++k) {
        IFeature* f = FeatureNamed(doc, k);
        if (f) HostPaintsDome(doc, f, 0.001);
        if (f) f->Release();
      }
      hostSeconds = std::min(hostSeconds, Seconds(start));
      app->CloseDocument(doc);
    }
    const double toolPer = std::max(0.0, run - hostSeconds) / n * 1000, hostPer = hostSeconds / n * 1000;
    std::printf("%8d %10.4f %10.4f %16.4f %16.4f %8.0f\n", n, run, hostSeconds, toolPer, hostPer,
                run > 0 ? 100 * std::min(1.0, hostSeconds / run) : 0.0);
    if (n == 10) first = toolPer;
    last = toolPer;
  }
  return first <= 0 || last <= 1.5 * first;
}

}  // namespace

int main() {
  const halvory::bench::BenchSession session(HALVORY_INSTALL_DIR, "halvory-paint-bench");
  if (!session.Loaded()) return 1;
  const fs::path& folder = session.Folder();
  auto app = host::CreateHostApplication();
  auto* tool = new qmdbrCvApp;
  if (!tool->Init(app.Get())) {
    std::fprintf(stderr, "the paint tool's language file is missing from the install folder\n");
    return 1;
  }

  std::printf("one source dome and n target domes\n");
  std::printf("%8s %8s %14s %8s %14s %8s\n", "n", "targets", "selection s", "ratio", "new source s", "ratio");
  double previousInit = 0, previousChange = 0;
  bool linear = true;
  for (int n : {100, 200, 400}) {
    // The best of three rounds, each on the part opened afresh.
    double init = 1e300, change = 1e300;
    int targets = 0;
    for (int round = 0; round < 3; ++round) {
      host::HostDocument* doc = OpenDomes(app.Get(), folder, "paint-" + std::to_string(n + 2) + ".crvprt", n + 2);
      if (!doc) return 1;
      // The source and the targets selected in the host; the last dome becomes the next source.
      SelectDomes(doc, n + 1);
      tool->SetSetOpen(true);
      auto* set = new qmdbrCvSet(nullptr);
      tool->SetPaintSet(set);
      auto start = Clock::now();
      set->InitFromSelection();
      init = std::min(init, Seconds(start));
      QMFpArray<IFeature*> next;
      next.Add(FeatureNamed(doc, n + 2));
      start = Clock::now();
      set->SetSource(next, doc->AsModelDoc2());
      change = std::min(change, Seconds(start));
      targets = set->GetTargetCount();
      tool->DeletePaintSet();
      app->CloseDocument(doc);
    }
    auto ratio = [&linear](double now, double before) {
      if (before <= 0) return std::string();
      if (now / before > 2.5) linear = false;
      return std::to_string(now / before).substr(0, 4);
    };
    std::printf("%8d %8d %14.4f %8s %14.4f %8s\n", n, targets, init, ratio(init, previousInit).c_str(), change,
                ratio(change, previousChange).c_str());
    previousInit = init;
    previousChange = change;
  }
  const bool flat = RunTable(folder, app.Get(), tool);
  tool->OnAppDestroyNotify();
  return linear && flat ? 0 : 2;
}
