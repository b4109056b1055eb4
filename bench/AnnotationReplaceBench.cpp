// The annotation search's replace all, timed as a user meets it:
// - a drawing of n annotations of every kind (notes plain and formatted, balloons, dimensions,
//   tolerance frames, surface finish, weld and datum symbols, datum targets, tables) on ten
//   views, each holding "ab" in its texts: replace all of "ab" by "XY" for n = 1250 to 10,000,
//   the seconds per annotation and the growth exponent between sizes (1: linear);
// - one note of about 100 kB with m matches: replace all for m = 1250 to 5,000; each splice
//   reads the whole note, so the time grows with m times the note's length.
// Built on demand: cmake --build <build> --target annotation_replace_bench; run from anywhere.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSession.h"
#include "bench/BenchTiming.h"
#include "platform/host/app/HostObjects.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Module.h"
#include "tools/annotations/CAnnotationEngine.h"
#include "tools/annotations/LumetraExports.h"
#include "tools/annotations/LumetraIds.h"

namespace {

namespace fs = std::filesystem;
using namespace halvory::host;
using halvory::bench::Growth;
using halvory::bench::SecondsOf;

AnnotationRecord Kind(size_t i) {
  AnnotationRecord a;
  a.name = "A" + std::to_string(i);
  switch (i % 8) {
    case 0: a.kind = 6; a.text = "NOTE ab " + std::to_string(i); break;
    case 1:
      a.kind = 6;
      a.text = "red ab blue ab";
      a.formatted = "<FONT c=1>red ab <FONT c=2>blue ab";
      break;
    case 2: a.kind = 4; a.texts = {"", "ab 20", "", ""}; break;
    case 3: a.kind = 5; a.texts = {"ab", "b", "c", "d", "e", "t0 ab", "t1"}; break;
    case 4: a.kind = 7; a.texts = {"Ra ab", "", "", "", "", "", "", "", "", ""}; break;
    case 5: a.kind = 8; a.texts = {"w1 ab", "", "", "", "w5 ab", "", "", "", ""}; a.attributes = {1, 2, 3, 4}; break;
    case 6: a.kind = 3; a.texts = {"ab 1"}; break;
    default:
      a.kind = 14;
      a.rows = 2;
      a.columns = 2;
      a.texts = {"ITEM ab", "QTY", "ab-1", "2"};
      break;
  }
  return a;
}

double ReplaceAll(HostApplication& app, const std::string& path, const char* find, int* matches) {
  long errors = 0, warnings = 0;
  std::string reason;
  HostDocument* doc = app.Open(path, 0, kOpenSilent, "", errors, warnings, reason);
  if (!doc) {
    std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), reason.c_str());
    return -1;
  }
  InitUserDLL3(&app);
  IModelDoc* active = nullptr;
  app.GetActiveDoc(&active);
  CAnnotationEngine engine(active);
  active->Release();
  engine.SetFindText(find, 0);
  engine.SetReplaceText("XY");
  engine.SetAnnotationFilter(qmLmtAllTypes);
  const double seconds = SecondsOf([&] { engine.ReplaceAll(); });
  *matches = 0;
  for (const auto& s : doc->Model().sheets)
    for (const auto& v : s.views)
      for (const auto& a : v.annotations) {
        for (const auto& t : a.texts) *matches += t.find("XY") != std::string::npos;
        for (size_t at = a.text.find("XY"); at != std::string::npos; at = a.text.find("XY", at + 2)) ++*matches;
      }
  app.CloseDocument(doc);
  return seconds;
}

std::string WriteDrawing(const fs::path& folder, const std::string& name, std::vector<std::vector<AnnotationRecord>> views) {
  DocumentModel m = DocumentModel::MakeNew(kDocDrawing);
  for (size_t v = 0; v < views.size(); ++v) {
    DrawingViewRecord view{"Drawing View" + std::to_string(v + 1), "", "", "*Front", 1.0, 0.1, 0.1, std::move(views[v])};
    m.sheets.front().views.push_back(std::move(view));
  }
  const std::string path = (folder / name).string();
  FileResult r = WriteDocumentFile(path, m);
  if (!r.ok) std::fprintf(stderr, "%s\n", r.message.c_str());
  return path;
}

}  // namespace

int main() {
  const halvory::bench::BenchSession session(HALVORY_INSTALL_DIR, "halvory-annotation-bench");
  if (!session.Loaded()) return 1;
  const fs::path& folder = session.Folder();
  auto app = CreateHostApplication();

  std::printf("replace all over a drawing of n annotations of every kind\n");
  std::printf("%8s %10s %12s %14s %8s\n", "n", "matches", "seconds", "ms/annotation", "growth");
  double previous = 0;
  for (size_t n : {1250, 2500, 5000, 10000}) {
    std::vector<std::vector<AnnotationRecord>> views(10);
    for (size_t i = 0; i < n; ++i) views[i % 10].push_back(Kind(i));
    const std::string path = WriteDrawing(folder, "kinds-" + std::to_string(n) + ".crvdrw", std::move(views));
    int matches = 0;
    const double s = ReplaceAll(*app, path, "ab", &matches);
    std::printf("%8zu %10d %12.3f %14.4f %8s\n", n, matches, s, 1000 * s / double(n),
                Growth(s, previous).c_str());
    previous = s;
  }

  std::printf("replace all in one note of about 100 kB with m matches\n");
  std::printf("%8s %10s %12s %8s\n", "m", "kB", "seconds", "growth");
  previous = 0;
  for (int m : {1250, 2500, 5000}) {
    std::string text;
    const std::string filler(100000 / size_t(m) - 3, 'x');
    for (int i = 0; i < m; ++i) text += filler + " ab";
    AnnotationRecord note;
    note.kind = 6;
    note.name = "Note1";
    note.text = text;
    const std::string path = WriteDrawing(folder, "note-" + std::to_string(m) + ".crvdrw", {{note}});
    int matches = 0;
    const double s = ReplaceAll(*app, path, "ab", &matches);
    std::printf("%8d %10zu %12.3f %8s\n", matches, text.size() / 1000, s,
                Growth(s, previous).c_str());
    previous = s;
  }
  app->Shutdown();
  fs::remove_all(folder);
  return 0;
}
