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
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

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
#include "platform/mfc/UserAgent.h"
#include "platform/win/Module.h"

namespace {

namespace fs = std::filesystem;
using namespace halvory::host;
using Clock = std::chrono::steady_clock;

// A plate 5 mm thick with n x n holes of 6 mm at a 10 mm pitch; the hole `larger` (or none
// for -1) is 7 mm. Made as a holed face swept up, so that it costs no Boolean.
TopoDS_Shape HolePlate(int n, int larger) {
  const double pitch = 0.01, margin = 0.01, side = 2 * margin + pitch * (n - 1);
  BRepBuilderAPI_MakePolygon outline(gp_Pnt(0, 0, 0), gp_Pnt(side, 0, 0), gp_Pnt(side, side, 0), gp_Pnt(0, side, 0),
                                     true);
  BRepBuilderAPI_MakeFace face(outline.Wire(), true);
  for (int i = 0; i < n * n; ++i) {
    const gp_Pnt centre(margin + pitch * (i % n), margin + pitch * (i / n), 0);
    const double radius = i == larger ? 0.0035 : 0.003;
    // Clockwise seen from above: a hole of the face.
    const gp_Circ circle(gp_Ax2(centre, gp_Dir(0, 0, -1)), radius);
    face.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire());
  }
  return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 0.005)).Shape();
}

std::string WritePlate(const fs::path& folder, const std::string& name, const TopoDS_Shape& shape) {
  DocumentModel model = DocumentModel::MakeNew(kDocPart);
  BodyRecord body;
  body.name = "Plate";
  std::ostringstream text;
  BRepTools::Write(shape, text);
  body.brep = text.str();
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  FeatureRecord feature;
  feature.id = model.NextFeatureId();
  feature.typeName = "Boss";
  feature.name = "Plate";
  feature.bodyIndex = 0;
  for (int i = 0; i < faces.Extent(); ++i) {
    body.faceTags.push_back((std::uint64_t(1) << 32) | std::uint64_t(i + 1));
    feature.faceTags.push_back(body.faceTags.back());
  }
  model.bodies.push_back(body);
  model.features.push_back(feature);
  const std::string path = (folder / name).string();
  const FileResult written = WriteDocumentFile(path, model);
  if (!written.ok) std::fprintf(stderr, "%s: %s\n", path.c_str(), written.message.c_str());
  return path;
}

double Seconds(const std::function<void()>& step) {
  const auto start = Clock::now();
  step();
  return std::chrono::duration<double>(Clock::now() - start).count();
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
  if (!LoadLibrary(HALVORY_INSTALL_DIR "/Ostrelo.dll")) {
    std::fprintf(stderr, "the install folder's loader is missing: build the suite first\n");
    return 1;
  }
  // A folder of this run's own: runs side by side must not remove each other's plates.
  const fs::path folder = fs::temp_directory_path() / ("halvory-geometrycompare-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  setenv("HALVORY_REGISTRY", (folder / "registry.sqlite").c_str(), 1);
  halvory::platform::DefaultUserAgent agent;
  halvory::platform::ScopedUserAgent scope(agent);
  auto app = CreateHostApplication();
  m_pTheApp = new CAddInApp(app.Get());
  if (!m_pTheApp->Start()) {
    std::fprintf(stderr, "the tool did not start: is its language file installed?\n");
    return 1;
  }

  std::printf("face comparison of two plates with a grid of holes, one hole changed\n");
  std::printf("%8s %8s %10s | %8s %8s %8s %8s %8s %8s | %8s %8s\n", "faces", "open s", "engine s", "mark",
              "records", "unmark", "colour", "uncolour", "own s", "growth", "own/face");
  Row previous;
  bool first = true;
  for (int n : sizes) {
    long errors = 0, warnings = 0;
    std::string reason;
    const std::string a = WritePlate(folder, "plate-a-" + std::to_string(n) + ".crvprt", HolePlate(n, -1));
    const std::string b = WritePlate(folder, "plate-b-" + std::to_string(n) + ".crvprt", HolePlate(n, n * n / 2));
    // Opening reads both plates and puts them through the modeller's check.
    HostDocument *docA = nullptr, *docB = nullptr;
    const double open = Seconds([&] {
      docA = app->Open(a, 0, kOpenSilent, "", errors, warnings, reason);
      docB = app->Open(b, 0, kOpenSilent, "", errors, warnings, reason);
    });
    CAddInDoc* doc1 = docA ? m_pTheApp->FindDoc(docA->AsModelDoc()) : nullptr;
    CAddInDoc* doc2 = docB ? m_pTheApp->FindDoc(docB->AsModelDoc()) : nullptr;
    if (!doc1 || !doc2) {
      std::fprintf(stderr, "cannot open the plates of %d holes: %s\n", n * n, reason.c_str());
      return 1;
    }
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
      r.mark = Seconds([&] {
        AttachLinkAttributes(faces1, count1);
        AttachLinkAttributes(faces2, count2);
      });
      IFace2 **same1 = nullptr, **same2 = nullptr, **changed1 = nullptr, **changed2 = nullptr, **only1 = nullptr,
             **only2 = nullptr;
      r.engine = Seconds([&] {
        BodyDiffFaces(count1, faces1, count2, faces2, &nSame, &same1, &same2, &nChanged, &changed1, &changed2,
                      &nOnly1, &only1, &nOnly2, &only2);
      });
      r.records = Seconds([&] {
        MakeFaceRecords(doc1->GetChangedFaces(), changed1, nChanged, doc1);
        MakeFaceRecords(doc2->GetChangedFaces(), changed2, nChanged, doc2);
        MakeFaceRecords(doc1->GetNewFaces(), only1, nOnly1, doc1);
        MakeFaceRecords(doc2->GetNewFaces(), only2, nOnly2, doc2);
        MakeFaceRecords(doc1->GetSameFaces(), same1, nSame, doc1);
        MakeFaceRecords(doc2->GetSameFaces(), same2, nSame, doc2);
      });
      r.unmark = Seconds([&] {
        RemoveLinkAttributes(faces1, count1);
        RemoveLinkAttributes(faces2, count2);
      });
      // The tool's colouring: one record per face.
      auto colourAll = [&](bool on) {
        for (CAddInDoc* doc : {doc1, doc2})
          for (auto* list : {&doc->GetSameFaces(), &doc->GetNewFaces(), &doc->GetChangedFaces()})
            for (qmnvtCvFace* face : *list) ColorFace(doc, face, 0x0000FF, on);
      };
      r.colour = Seconds([&] { colourAll(true); });
      r.drop = Seconds([&] { colourAll(false); });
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
  m_pTheApp->OnAppExitNotify();
  app->Shutdown();
  fs::remove_all(folder);
  return 0;
}
