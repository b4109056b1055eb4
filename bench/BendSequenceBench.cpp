// The bend sequence, timed as a user meets it, on flat staircase sheets the sample generator
// writes (`halvory_sample_generator <folder> bends <n>`):
// - the run (the bends collected and ordered by the walk from the fixed face) on sheets of 25 to
//   200 bends: seconds and the growth exponent between sizes (the walk asks the host for a
//   face's tangent neighbours afresh each time, so at most 2: quadratic);
// - the drawings of sheets of 10 to 50 bends (an overview and a sheet of four views per step):
//   seconds, seconds per step, and per step over the host's own rebuild of the part (about
//   constant: linear in steps times the rebuild).
//   bendsequence_bench <install folder> <work folder>
// Built on demand: cmake --build <build> --target bendsequence_bench.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "framework/BstrArg.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Module.h"
#include "platform/win/Process.h"
#include "tools/bends/FolquinExports.h"
#include "tools/bends/qmFolquinApp.h"
#include "tools/bends/qmFolquinCvDoc.h"
#include "tools/bends/qmFolquinDrawingBuilder.h"

namespace {

namespace fs = std::filesystem;
using namespace halvory::host;
using halvory::bench::Clock;
using halvory::bench::Seconds;

// The sheet of n bends, written by the sample generator when it is not there yet.
std::string Sheet(const fs::path& folder, int n) {
  const fs::path file = folder / ("bends-" + std::to_string(n) + ".crvprt");
  if (!fs::exists(file)) {
    std::string error;
    const int pid = halvory::platform::StartProcess({HALVORY_SAMPLE_GENERATOR, folder.string(), "bends", std::to_string(n)}, &error);
    int code = -1;
    if (!pid || !halvory::platform::WaitForStartedProcess(pid, 600000, &code) || code != 0)
      std::fprintf(stderr, "the generator did not write %s: %s\n", file.c_str(), error.c_str());
  }
  return file.string();
}

struct Opened {
  HostDocument* part = nullptr;
  qmFolquinCvDoc* doc = nullptr;
};

Opened Open(HostApplication& app, const std::string& path) {
  long errors = 0, warnings = 0;
  std::string reason;
  Opened o;
  o.part = app.Open(path, 0, kOpenSilent, "", errors, warnings, reason);
  if (!o.part) {
    std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), reason.c_str());
    return o;
  }
  IModelDoc* active = nullptr;
  app.GetActiveDoc(&active);
  o.doc = GetFlqApp() ? dynamic_cast<qmFolquinCvDoc*>(GetFlqApp()->SetCurrentDoc(active)) : nullptr;
  return o;
}

void Close(HostApplication& app, Opened& o) {
  std::vector<HostDocument*> open;
  for (const auto& d : app.Documents()) open.push_back(d.Get());
  for (HostDocument* d : open) app.CloseDocument(d);
  if (o.doc && GetFlqApp()) GetFlqApp()->OnDocDestroyNotify(o.doc);
  o = Opened{};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bendsequence_bench <install folder> <work folder>\n");
    return 2;
  }
  const std::string install = argv[1];
  const fs::path work = argv[2];
  fs::create_directories(work);
  // The tool finds its language file beside the loader library, as installed.
  if (!LoadLibrary((install + "/Ostrelo.dll").c_str())) {
    std::fprintf(stderr, "no loader in %s\n", install.c_str());
    return 1;
  }
  halvory::platform::DefaultUserAgent agent;
  halvory::platform::ScopedUserAgent scope(agent);
  auto app = CreateHostApplication();
  if (InitUserDLL3(app.Get()) != 0 || !GetFlqApp()) return 1;
  VARIANT_BOOL ok = VARIANT_FALSE;
  app->SetUserPreferenceStringValue(10, BstrArg(CString(HALVORY_SAMPLES_DIR "/drawing.crvdrwt")), &ok);

  std::printf("run: bends, seconds, growth exponent\n");
  double lastSeconds = 0;
  int lastN = 0;
  for (int n : {25, 50, 100, 200}) {
    Opened o = Open(*app, Sheet(work, n));
    if (!o.doc) return 1;
    const auto start = Clock::now();
    const long code = o.doc->Run(true);
    const double s = Seconds(start);
    size_t bends = code == 0 ? o.doc->m_userOrderParts.front().GetBodies().front().GetBends().size() : 0;
    if (bends != size_t(n)) std::fprintf(stderr, "  %d bends expected, %zu listed (code %ld)\n", n, bends, code);
    std::printf("  %4d  %8.3f", n, s);
    if (lastN) std::printf("  %.2f", std::log(s / lastSeconds) / std::log(double(n) / lastN));
    std::printf("\n");
    lastSeconds = s;
    lastN = n;
    Close(*app, o);
  }

  std::printf("drawings: bends, seconds, per step, per step over the part's rebuild\n");
  const std::string format = HALVORY_SAMPLES_DIR "/sheetformats/a3 - iso.crvdrt";
  for (int n : {10, 25, 50}) {
    Opened o = Open(*app, Sheet(work, n));
    if (!o.doc || o.doc->Run(true) != 0) return 1;
    // The host's own rebuild of the part, every feature made again.
    auto start = Clock::now();
    o.part->ForceRebuild3(VARIANT_TRUE, &ok);
    const double rebuild = Seconds(start);
    o.doc->AssignDrawingPaths(1, (work.string() + "/").c_str(), ("bends-" + std::to_string(n) + ".crvdrw").c_str());
    start = Clock::now();
    long code = 0;
    {
      qmFolquinDrawingBuilder builder(o.part->AsModelDoc2(), o.doc->m_userOrderParts, format.c_str(), CString(), 1, 1, 0, true);
      code = builder.Build();
    }
    const double s = Seconds(start);
    if (code != 0) std::fprintf(stderr, "  the build answered %ld\n", code);
    std::printf("  %4d  %8.3f  %8.4f  %6.2f\n", n, s, s / (n + 1), s / (n + 1) / rebuild);
    Close(*app, o);
  }
  app->Shutdown();
  return 0;
}
