// The geometry compare tool against Open CASCADE on the modeller's sample pairs that the sample
// generator writes (the screw drilled and imported again, the bottle moved, CrankArm moved,
// Motor-c drilled, the hammer moved): each pair compared as the compare dialog compares it
// without a parent (faces and volume), its regression dumps written with "test.dbg" beside the
// loader, then
// - the volumes of the ".vdf" dump (A - B, B - A, A and B) against BRepAlgoAPI_Cut and
//   BRepAlgoAPI_Common of the same solids (each solid of the first against all of the second, at
//   the host modeller's working size) with GProp;
// - the face totals of the ".nvt" dump against the faces of the documents' bodies;
// - the copy imported again: every face the same, nothing but common volume.
// One table row per pair on standard output; exit code 1 when a volume differs by more than 1e-6
// relative (1e-12 m³ absolute near 0), a face total differs or the copy is not all the same.
// Usage: geometrycompare_oracle <samples folder> [part of a pair's name ...].
// Built on demand: cmake --build <build> --target geometrycompare_oracle.
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/GeometryCompareParts.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CNVTDialogOpenPartFiles.h"
#include "compare/geometry/NuvantaCommands.h"

namespace {

namespace fs = std::filesystem;
using namespace halvory::bench;

struct Dump {
  std::vector<double> numbers;
  bool ok = false;
};

// The numbers of a dump after its first line.
Dump ReadDump(const std::string& path) {
  Dump dump;
  std::ifstream in(path);
  std::string head;
  if (!std::getline(in, head)) return dump;
  double x = 0;
  while (in >> x) dump.numbers.push_back(x);
  dump.ok = true;
  return dump;
}

int FaceCount(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  return faces.Extent();
}

bool Agrees(double tool, double occt) { return std::fabs(tool - occt) <= std::max(1e-12, 1e-6 * std::fabs(occt)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: geometrycompare_oracle <samples folder> [pair ...]\n");
    return 2;
  }
  const fs::path samples = argv[1];
  struct Pair {
    const char* a;
    const char* b;
    bool identical;
  } const pairs[] = {{"screw", "screw-drilled", false},     {"screw", "screw-copy", true},
                     {"bottle", "bottle-moved", false},     {"crankarm", "crankarm-moved", false},
                     {"motor", "motor-drilled", false},     {"hammer", "hammer-moved", false}};
  auto wanted = [&](const std::string& name) {
    if (argc < 3) return true;
    for (int i = 2; i < argc; ++i)
      if (name.find(argv[i]) != std::string::npos) return true;
    return false;
  };
  const fs::path folder = fs::temp_directory_path() / "geometrycompare-oracle";
  fs::remove_all(folder);
  BenchTool tool;
  if (!tool.Start(folder, HALVORY_INSTALL_DIR)) return 2;
  std::ofstream(std::string(HALVORY_INSTALL_DIR) + "/test.dbg") << "";
  int status = 0;
  std::printf("| pair | faces A, B (tool / OCCT) | same A | A - B tool / OCCT m³ | B - A tool / OCCT m³ | A and B tool / OCCT m³ | agrees |\n");
  std::printf("|---|---|---:|---|---|---|---|\n");
  for (const Pair& p : pairs) {
    const std::string name = std::string(p.a) + " / " + p.b;
    if (!wanted(name)) continue;
    // Copies in the bench's folder: the dumps go beside the first document.
    fs::copy_file(samples / (std::string(p.a) + ".crvprt"), folder / (std::string(p.a) + "-A.crvprt"), fs::copy_options::overwrite_existing);
    fs::copy_file(samples / (std::string(p.b) + ".crvprt"), folder / (std::string(p.b) + "-B.crvprt"), fs::copy_options::overwrite_existing);
    const std::string pathA = (folder / (std::string(p.a) + "-A.crvprt")).string();
    const std::string pathB = (folder / (std::string(p.b) + "-B.crvprt")).string();
    OpenedPair opened;
    if (!OpenPair(*tool.app.Get(), pathA, pathB, opened)) {
      std::printf("| %s | not opened: %s | | | | | no |\n", name.c_str(), opened.reason.c_str());
      status = 1;
      continue;
    }
    const TopoDS_Shape a = HeldSolids(opened.doc1), b = HeldSolids(opened.doc2);
    CNVTDialogOpenPartFiles dialog(nullptr, opened.docA->AsModelDoc2(), opened.docB->AsModelDoc2(), CString(), CString(),
                                   CString(pathA.c_str()), CString(pathB.c_str()));
    const qmError_e code = dialog.RunSilent();
    CDiffSet* set = m_pTheApp->GetCurrentDiffSet();
    if (code != qmErrNone || !set) {
      std::printf("| %s | comparison refused (%d) | | | | | no |\n", name.c_str(), int(code));
      status = 1;
      continue;
    }
    NvtWriteRegressionDumps(set);
    const std::string base = (folder / (std::string(p.a) + "-A")).string();
    const Dump faces = ReadDump(base + ".nvt"), volumes = ReadDump(base + ".vdf");
    double occt[3] = {-1, -1, -1};
    try {
      const double factor = WorkSize(a);
      occt[0] = OcctOperation(a, b, true, factor);
      occt[1] = OcctOperation(b, a, true, factor);
      occt[2] = OcctOperation(a, b, false, factor);
    } catch (const Standard_Failure& failure) {
      std::printf("| %s | Open CASCADE failed: %s | | | | | no |\n", name.c_str(), failure.GetMessageString());
      status = 1;
    }
    bool agrees = faces.ok && volumes.ok && faces.numbers.size() >= 6 && volumes.numbers.size() >= 6;
    double tool3[3] = {0, 0, 0};
    int same = -1;
    const char* rule = "";
    if (agrees) {
      for (int i = 0; i < 3; ++i) tool3[i] = volumes.numbers[size_t(2 * i + 1)];
      // Without a difference the volume comparison keeps no bodies (status 4): its common
      // volume is not measured and stands at 0.
      const bool noDifference = set->m_VolDiffStatus == DiffStatusNoDifference;
      for (int i = 0; i < 3; ++i)
        if (!(noDifference && i == 2)) agrees = agrees && Agrees(tool3[i], occt[i]);
      if (noDifference) rule = " (no difference: no bodies kept)";
      else if (set->m_VolDiffStatus != DiffStatusDone) rule = " (the volume comparison failed in part)";
      agrees = agrees && int(faces.numbers[0]) == FaceCount(a) && int(faces.numbers[3]) == FaceCount(b);
      // Faces of A that are neither changed nor new are the same.
      same = int(faces.numbers[0] - faces.numbers[1] - faces.numbers[2]);
      if (p.identical)
        agrees = agrees && same == FaceCount(a) && faces.numbers[4] == 0 && faces.numbers[5] == 0 && tool3[0] == 0 &&
                 tool3[1] == 0;
    }
    std::printf("| %s | %d, %d / %d, %d | %d | %.8e / %.8e | %.8e / %.8e | %.8e / %.8e | %s%s |\n", name.c_str(),
                faces.numbers.size() > 3 ? int(faces.numbers[0]) : -1, faces.numbers.size() > 3 ? int(faces.numbers[3]) : -1,
                FaceCount(a), FaceCount(b), same, tool3[0], occt[0], tool3[1], occt[1], tool3[2], occt[2],
                agrees ? "yes" : "NO", rule);
    std::fflush(stdout);
    if (!agrees) status = 1;
    CDiffSet* current = m_pTheApp->GetCurrentDiffSet();
    m_pTheApp->DeleteDiffSet(current);
    VARIANT_BOOL closed = VARIANT_FALSE;
    tool.app->CloseAllDocuments(VARIANT_TRUE, &closed);
  }
  fs::remove(std::string(HALVORY_INSTALL_DIR) + "/test.dbg");
  tool.End();
  return status;
}
