// The geometry compare tool against Open CASCADE on the modeller's sample pairs that the sample
// generator writes (the screw drilled and imported again, the bottle moved, CrankArm moved,
// Motor-c drilled, the hammer moved): each pair compared as the compare dialog compares it
// without a parent (faces and volume), its regression dumps written with "test.dbg" beside the
// loader, then
// - the volumes of the ".vdf" dump (A - B, B - A, A and B) against BRepAlgoAPI_Cut and
//   BRepAlgoAPI_Common of the same solids (each solid of the first against all of the second, at
//   the host modeller's working size) with GProp;
// - the face totals of the ".nvt" dump against the faces of the documents' bodies;
// - the copy imported again: every face the same, nothing but common volume;
// - each side's results against the bodies (A = (A - B) + (A and B), B = (B - A) + (A and B)),
//   which names the side that went wrong when the two disagree; a part of sheet bodies only has
//   its faces compared alone.
// One table row per pair on standard output; exit code 1 when a volume differs by more than 1e-6
// relative (1e-12 m³ absolute near 0), a face total differs or the copy is not all the same.
// Usage: geometrycompare_oracle [part of a pair's name ...]; the samples are the build's.
// Built on demand: cmake --build <build> --target geometrycompare_oracle.
#include <Standard_Failure.hxx>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/GeometryCompareOcct.h"
#include "bench/GeometryCompareParts.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CNVTDialogOpenPartFiles.h"
#include "compare/geometry/CVolumeComparison.h"
#include "compare/geometry/NuvantaCommands.h"

namespace {

namespace fs = std::filesystem;
using namespace halvory::bench;

// The numbers of a dump after its first line.
struct Dump {
  std::vector<double> numbers;
  bool ok = false;
};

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

bool Agrees(double tool, double occt) { return std::fabs(tool - occt) <= std::max(1e-12, 1e-6 * std::fabs(occt)); }

}  // namespace

int main(int argc, char** argv) {
  const fs::path samples = HALVORY_SAMPLES_DIR;
  struct Pair {
    const char* a;
    const char* b;
    bool identical;
  } const pairs[] = {{"screw", "screw-drilled", false},  {"screw", "screw-copy", true},
                     {"bottle", "bottle-moved", false},  {"crankarm", "crankarm-moved", false},
                     {"motor", "motor-drilled", false},  {"hammer", "hammer-moved", false}};
  auto wanted = [&](const std::string& name) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i)
      if (name.find(argv[i]) != std::string::npos) return true;
    return false;
  };
  const fs::path folder = fs::temp_directory_path() / "halvory-geometrycompare-oracle";
  fs::remove_all(folder);
  BenchTool tool;
  if (!tool.Start(folder, HALVORY_INSTALL_DIR)) return 2;
  const std::string marker = std::string(HALVORY_INSTALL_DIR) + "/test.dbg";
  std::ofstream(marker) << "";
  int status = 0;
  std::printf("| pair | faces A, B (tool / OCCT) | same in A | A - B tool / OCCT m³ | B - A tool / OCCT m³ | A and B tool / OCCT m³ | agrees |\n");
  std::printf("|---|---|---:|---|---|---|---|\n");
  for (const Pair& p : pairs) {
    const std::string name = std::string(p.a) + " / " + p.b;
    if (!wanted(name)) continue;
    // Copies in the bench's folder: the dumps go beside the first document.
    const std::string pathA = (folder / (std::string(p.a) + "-A.crvprt")).string();
    const std::string pathB = (folder / (std::string(p.b) + "-B.crvprt")).string();
    fs::copy_file(samples / (std::string(p.a) + ".crvprt"), pathA, fs::copy_options::overwrite_existing);
    fs::copy_file(samples / (std::string(p.b) + ".crvprt"), pathB, fs::copy_options::overwrite_existing);
    OpenedPair opened;
    if (!OpenPair(*tool.app.Get(), pathA, pathB, opened)) {
      std::printf("| %s | not opened: %s | | | | | no |\n", name.c_str(), opened.reason.c_str());
      status = 1;
      continue;
    }
    // The solids for the volumes; the faces of the solid and the sheet bodies for the totals.
    const TopoDS_Shape a = HeldBodies(opened.doc1), b = HeldBodies(opened.doc2);
    const int facesA = FaceCount(a) + FaceCount(HeldBodies(opened.doc1, 1));
    const int facesB = FaceCount(b) + FaceCount(HeldBodies(opened.doc2, 1));
    const bool solids = !Solids(a).empty() && !Solids(b).empty();
    CNVTDialogOpenPartFiles dialog(nullptr, opened.docA->AsModelDoc2(), opened.docB->AsModelDoc2(), CString(), CString(),
                                   CString(pathA.c_str()), CString(pathB.c_str()));
    const qmError_e code = dialog.RunSilent();
    CDiffSet* set = m_pTheApp->GetCurrentDiffSet();
    if (code != qmErrNone || !set) {
      std::printf("| %s | comparison refused (%d) | | | | | no |\n", name.c_str(), int(code));
      status = 1;
      VARIANT_BOOL closed = VARIANT_FALSE;
      tool.app->CloseAllDocuments(VARIANT_TRUE, &closed);
      continue;
    }
    NvtWriteRegressionDumps(set);
    const std::string base = (folder / (std::string(p.a) + "-A")).string();
    const Dump faces = ReadDump(base + ".nvt"), volumes = ReadDump(base + ".vdf");
    double occt[3] = {-1, -1, -1};
    bool occtDone = true;
    std::string occtFailure;
    try {
      // Without solids on both sides there is no volume to compare (and no box to size by).
      if (!solids) occt[0] = occt[1] = occt[2] = 0;
      else {
      const double factor = WorkSize(a);
      occt[0] = OcctOperation(a, b, true, factor, &occtDone);
      occt[1] = OcctOperation(b, a, true, factor, &occtDone);
      occt[2] = OcctOperation(a, b, false, factor, &occtDone);
      }
    } catch (const Standard_Failure& failure) {
      occtDone = false;
      occtFailure = failure.GetMessageString() ? failure.GetMessageString() : failure.DynamicType()->Name();
    }
    bool agrees = occtDone && faces.ok && volumes.ok && faces.numbers.size() >= 6 && volumes.numbers.size() >= 6;
    double tool3[3] = {0, 0, 0};
    int same = -1;
    std::string rule;
    if (!occtDone) rule = " (Open CASCADE failed" + (occtFailure.empty() ? std::string() : ": " + occtFailure) + ")";
    if (volumes.numbers.size() >= 6)
      for (int i = 0; i < 3; ++i) tool3[i] = volumes.numbers[size_t(2 * i + 1)];
    // Each side's results must add up to the bodies: A = (A - B) + (A and B), B = (B - A) + (A and B).
    auto solidsVolume = [](const TopoDS_Shape& shape) {
      double v = 0;
      for (const TopoDS_Shape& solid : Solids(shape)) v += Volume(solid);
      return v;
    };
    const double volumeA = solidsVolume(a), volumeB = solidsVolume(b);
    auto balanced = [&](const double* v) {
      return Agrees(v[0] + v[2], volumeA) && Agrees(v[1] + v[2], volumeB);
    };
    if (agrees) {
      // Without a difference the volume comparison keeps no bodies (status 4): its common
      // volume is not measured and stands at 0.
      const bool noDifference = set->m_VolDiffStatus == DiffStatusNoDifference;
      for (int i = 0; i < 3; ++i)
        if (!(noDifference && i == 2)) agrees = agrees && Agrees(tool3[i], occt[i]);
      if (!solids) {
        // Sheet bodies only: the tool compares the faces alone and keeps no volume.
        rule = " (no solid: faces only)";
        agrees = agrees && set->m_VolDiffStatus != DiffStatusDone;
      } else if (noDifference) {
        rule = " (no difference: no bodies kept)";
      } else {
        if (set->m_VolDiffStatus != DiffStatusDone || !IsBooleanSuccess(set->m_AmBResult) ||
            !IsBooleanSuccess(set->m_BmAResult) || !IsBooleanSuccess(set->m_CommonResult))
          rule += " (the tool's volume comparison failed in part)";
        if (!balanced(tool3)) rule += " (the tool's results do not add up to the bodies)";
        if (!balanced(occt)) rule += " (Open CASCADE's results do not add up to the bodies)";
      }
      agrees = agrees && int(faces.numbers[0]) == facesA && int(faces.numbers[3]) == facesB;
      // Faces of A that are neither changed nor new are the same.
      same = int(faces.numbers[0] - faces.numbers[1] - faces.numbers[2]);
      if (p.identical)
        agrees = agrees && same == facesA && faces.numbers[4] == 0 && faces.numbers[5] == 0 && tool3[0] == 0 &&
                 tool3[1] == 0;
    }
    std::printf("| %s | %d, %d / %d, %d | %d | %.8e / %.8e | %.8e / %.8e | %.8e / %.8e | %s%s |\n", name.c_str(),
                faces.numbers.size() > 3 ? int(faces.numbers[0]) : -1, faces.numbers.size() > 3 ? int(faces.numbers[3]) : -1,
                facesA, facesB, same, tool3[0], occt[0], tool3[1], occt[1], tool3[2], occt[2],
                agrees ? "yes" : "NO", rule.c_str());
    std::fflush(stdout);
    if (!agrees) status = 1;
    CDiffSet* current = m_pTheApp->GetCurrentDiffSet();
    m_pTheApp->DeleteDiffSet(current);
    VARIANT_BOOL closed = VARIANT_FALSE;
    tool.app->CloseAllDocuments(VARIANT_TRUE, &closed);
  }
  fs::remove(marker);
  tool.End();
  fs::remove_all(folder);
  return status;
}
