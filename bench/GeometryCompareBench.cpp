// The face comparison of the geometry compare tool on two plates with a grid of holes, one hole
// of the second plate larger, from about 1,250 to 10,000 faces:
// - the body comparison engine on both face sets;
// - the tool's own steps around it: marking every face, turning the engine's output into
//   numbered face records, taking the marks off again, colouring the records' faces and
//   taking the colours off. Together they must grow linearly with the faces (growth exponent
//   near 1 between sizes that double the faces). The host's redraws are left out: the
//   stand-in host meshes the holed faces for display at the first, which costs more than all
//   of this. Each step is the fastest of three rounds of the whole comparison.
// Built on demand: cmake --build <build> --target geometrycompare_bench; run from anywhere.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchTiming.h"
#include "bench/GeometryCompareParts.h"
#include "bodydiff/engine/BodyDiff.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CFaceColorInfo.h"
#include "compare/geometry/CFaceComparison.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "platform/host/IFace2.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/HostObjects.h"

namespace {

using halvory::bench::SecondsOf;

namespace fs = std::filesystem;
using namespace halvory::host;

// A plate of n x n holes; the hole `larger` (or none for -1) is 7 mm.
TopoDS_Shape HolePlate(int n, int larger) {
  std::vector<halvory::bench::PlateHole> holes = halvory::bench::HoleGrid(n, n);
  if (larger >= 0) holes[size_t(larger)].radius = 0.0035;
  return halvory::bench::HolePlate(n, n, holes);
}

std::string WritePlate(const fs::path& folder, const std::string& name, const TopoDS_Shape& shape) {
  return halvory::bench::WritePart(folder, name, shape);
}

void ReleaseArray(IFace2** faces, int count) {
  for (int i = 0; i < count; ++i)
    if (faces && faces[i]) faces[i]->Release();
  delete[] faces;
}

struct Row {
  int faces = 0;
  double engine = 0, mark = 0, records = 0, unmark = 0, colour = 0, drop = 0;
  double Own() const { return mark + records + unmark + colour + drop; }
};

}  // namespace

int main(int argc, char** argv) {
  // The grid sizes (holes per side) may be given on the command line.
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {35, 50, 70, 100};
  // A folder of this run's own: runs side by side must not remove each other's plates.
  const fs::path folder = fs::temp_directory_path() / ("halvory-geometrycompare-bench-" + std::to_string(getpid()));
  halvory::bench::BenchTool tool;
  if (!tool.Start(folder, HALVORY_INSTALL_DIR)) return 1;
  auto& app = tool.app;

  std::printf("face comparison of two plates with a grid of holes, one hole changed\n");
  std::printf("%8s %8s %10s | %8s %8s %8s %8s %8s %8s | %8s %8s\n", "faces", "open s", "engine s", "mark",
              "records", "unmark", "colour", "uncolour", "own s", "growth", "own/face");
  Row previous;
  bool first = true;
  for (int n : sizes) {
    const std::string a = WritePlate(folder, "plate-a-" + std::to_string(n) + ".crvprt", HolePlate(n, -1));
    const std::string b = WritePlate(folder, "plate-b-" + std::to_string(n) + ".crvprt", HolePlate(n, n * n / 2));
    // Opening reads both plates and puts them through the modeller's check.
    halvory::bench::OpenedPair opened;
    bool pair = false;
    const double open = SecondsOf([&] { pair = halvory::bench::OpenPair(*app.Get(), a, b, opened); });
    if (!pair) {
      std::fprintf(stderr, "cannot open the plates of %d holes: %s\n", n * n, opened.reason.c_str());
      return 1;
    }
    HostDocument* docA = opened.docA;
    HostDocument* docB = opened.docB;
    CAddInDoc* doc1 = opened.doc1;
    CAddInDoc* doc2 = opened.doc2;
    // The first comparison makes the mark's definition, as the tool's first run does.
    if (first) {
      CDiffSet warmUp(true, nullptr);
      RunFaceComparison(warmUp, doc1, doc1);
      doc1->ResetResults();
      warmUp.SetDocs(nullptr, nullptr);
    }

    // Each step timed in a few rounds of the whole comparison, its fastest counted: a step of
    // a few milliseconds on a shared machine is otherwise decided by the machine's other work.
    Row row;
    int nSame = 0, nChanged = 0, nOnly1 = 0, nOnly2 = 0;
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
      Row r;
      int count1 = 0, count2 = 0;
      IFace2** faces1 = doc1->GetAllFaces(count1);
      IFace2** faces2 = doc2->GetAllFaces(count2);
      r.faces = count1 + count2;
      r.mark = SecondsOf([&] {
        AttachLinkAttributes(faces1, count1);
        AttachLinkAttributes(faces2, count2);
      });
      IFace2 **same1 = nullptr, **same2 = nullptr, **changed1 = nullptr, **changed2 = nullptr, **only1 = nullptr,
             **only2 = nullptr;
      r.engine = SecondsOf([&] {
        BodyDiffFaces(count1, faces1, count2, faces2, &nSame, &same1, &same2, &nChanged, &changed1, &changed2,
                      &nOnly1, &only1, &nOnly2, &only2);
      });
      r.records = SecondsOf([&] {
        MakeFaceRecords(doc1->GetChangedFaces(), changed1, nChanged, doc1);
        MakeFaceRecords(doc2->GetChangedFaces(), changed2, nChanged, doc2);
        MakeFaceRecords(doc1->GetNewFaces(), only1, nOnly1, doc1);
        MakeFaceRecords(doc2->GetNewFaces(), only2, nOnly2, doc2);
        MakeFaceRecords(doc1->GetSameFaces(), same1, nSame, doc1);
        MakeFaceRecords(doc2->GetSameFaces(), same2, nSame, doc2);
      });
      r.unmark = SecondsOf([&] {
        RemoveLinkAttributes(faces1, count1);
        RemoveLinkAttributes(faces2, count2);
      });
      // The tool's colouring: one record per face.
      auto colourAll = [&](bool on) {
        for (CAddInDoc* doc : {doc1, doc2})
          for (auto* list : {&doc->GetSameFaces(), &doc->GetNewFaces(), &doc->GetChangedFaces()})
            for (qmnvtCvFace* face : *list) ColorFace(doc, face, 0x0000FF, on);
      };
      r.colour = SecondsOf([&] { colourAll(true); });
      r.drop = SecondsOf([&] { colourAll(false); });
      // The records go without the redraws of ResetResults: the host meshes the holed faces
      // for display at the first redraw, which takes longer than everything timed here.
      for (CAddInDoc* doc : {doc1, doc2})
        for (auto* list : {&doc->GetSameFaces(), &doc->GetNewFaces(), &doc->GetChangedFaces()}) {
          for (qmnvtCvFace* face : *list) delete face;
          list->RemoveAll();
        }
      ReleaseArray(same1, nSame);
      ReleaseArray(same2, nSame);
      ReleaseArray(changed1, nChanged);
      ReleaseArray(changed2, nChanged);
      ReleaseArray(only1, nOnly1);
      ReleaseArray(only2, nOnly2);
      ReleaseArray(faces1, count1);
      ReleaseArray(faces2, count2);
      if (round == 0) {
        row = r;
        continue;
      }
      row.engine = std::min(row.engine, r.engine);
      row.mark = std::min(row.mark, r.mark);
      row.records = std::min(row.records, r.records);
      row.unmark = std::min(row.unmark, r.unmark);
      row.colour = std::min(row.colour, r.colour);
      row.drop = std::min(row.drop, r.drop);
    }
    const double growth = first ? 0.0 : std::log(row.Own() / previous.Own()) / std::log(double(row.faces) / previous.faces);
    std::printf("%8d %8.2f %10.3f | %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f | %8s %8.2f us  (same %d, changed %d, new %d/%d)\n",
                row.faces, open, row.engine, row.mark, row.records, row.unmark, row.colour, row.drop, row.Own(),
                first ? "" : std::to_string(growth).substr(0, 4).c_str(), 1e6 * row.Own() / row.faces, nSame,
                nChanged, nOnly1, nOnly2);
    std::fflush(stdout);
    previous = row;
    first = false;
    app->CloseDocument(docA);
    app->CloseDocument(docB);
  }
  tool.End();
  fs::remove_all(folder);
  return 0;
}
