// Open CASCADE as the oracle of the comparison on the bundled samples: a pair found without
// differences (status 4) leaves no volume when either part's bodies are cut from the other's;
// a modified pair the comparison found different by its faces or bodies differs in OCCT (its
// faces' areas, or a vertex farther than 1e-6 from the other side's faces); a pair found the
// same agrees in both. Imported bodies (kind 41) are never compared: their pairs give status 5
// with nothing in the trees. The test prints one table row per pair.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "compare/features/CSRVOpenPartFilesDlg.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvCvAPI.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvEngine.h"
#include "featuremodel/qmsrvServices.h"
#include "compare/features/tests/SorvikFixture.h"
#include "featuremodel/qmCompareInfo.h"
#include "platform/host/IFeature.h"
#include "platform/host/geometry/HostGeometry.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

constexpr double kOracleDistance = 1e-6;

double VolumeOf(const TopoDS_Shape& shape) {
  if (shape.IsNull()) return 0.0;
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return std::fabs(props.Mass());
}

double AreaOf(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::SurfaceProperties(shape, props);
  return props.Mass();
}

// The solids of a part.
std::vector<TopoDS_Shape> SolidsOf(host::HostDocument* doc) {
  std::vector<TopoDS_Shape> solids;
  for (const auto& body : doc->Bodies())
    if (platform::geometry::BodyObj* obj = platform::geometry::AsBody(body.Get()))
      for (TopExp_Explorer e(obj->shape(), TopAbs_SOLID); e.More(); e.Next()) solids.push_back(e.Current());
  return solids;
}

double VolumeOf(const std::vector<TopoDS_Shape>& solids) {
  double volume = 0.0;
  for (const TopoDS_Shape& solid : solids) volume += VolumeOf(solid);
  return volume;
}

// The volume of what is left of the solids `from` when the solids `tools` are cut from them: each
// solid is cut by the tools whose boxes meet its own (a solid apart from every tool is left
// whole), so parts of many far apart bodies cost one small cut a body.
double VolumeLeft(const std::vector<TopoDS_Shape>& from, const std::vector<TopoDS_Shape>& tools) {
  std::vector<Bnd_Box> boxes(tools.size());
  for (std::size_t k = 0; k < tools.size(); ++k) BRepBndLib::Add(tools[k], boxes[k]);
  double left = 0.0;
  for (const TopoDS_Shape& solid : from) {
    Bnd_Box box;
    BRepBndLib::Add(solid, box);
    TopTools_ListOfShape arguments, near;
    arguments.Append(solid);
    for (std::size_t k = 0; k < tools.size(); ++k)
      if (!box.IsOut(boxes[k])) near.Append(tools[k]);
    if (near.IsEmpty()) {
      left += VolumeOf(solid);
      continue;
    }
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(arguments);
    cut.SetTools(near);
    cut.Build();
    EXPECT_TRUE(cut.IsDone());
    left += cut.IsDone() ? VolumeOf(cut.Shape()) : VolumeOf(solid);
  }
  return left;
}

// The faces a feature made, as one compound; empty without a host feature or faces.
TopoDS_Compound FacesOf(modFeature* feature) {
  BRep_Builder builder;
  TopoDS_Compound faces;
  builder.MakeCompound(faces);
  IFeature* host = feature ? feature->hostFeature : nullptr;
  long count = 0;
  if (host) host->GetFaceCount(&count);
  if (count <= 0) return faces;
  std::vector<IFace2*> list(std::size_t(count), nullptr);
  host->GetFaces(count, list.data());
  for (IFace2* face : list) {
    if (platform::geometry::FaceObj* obj = platform::geometry::AsFace(face)) builder.Add(faces, obj->face);
    if (face) face->Release();
  }
  return faces;
}

// Whether OCCT tells two sets of faces apart: other areas, or a vertex of either farther than
// the distance from the other's faces.
bool OcctTellsApart(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  const bool emptyA = !TopExp_Explorer(a, TopAbs_FACE).More(), emptyB = !TopExp_Explorer(b, TopAbs_FACE).More();
  if (emptyA || emptyB) return emptyA != emptyB;
  const double areaA = AreaOf(a), areaB = AreaOf(b);
  if (std::fabs(areaA - areaB) > 1e-9 * std::max({1e-12, std::fabs(areaA), std::fabs(areaB)})) return true;
  for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}})
    for (TopExp_Explorer v(from, TopAbs_VERTEX); v.More(); v.Next()) {
      BRepExtrema_DistShapeShape distance(v.Current(), to);
      if (distance.IsDone() && distance.Value() > kOracleDistance) return true;
    }
  return false;
}

bool IsGeometryRecord(qmCompareInfo* record) {
  return record && record->name == GetMessageText(40);
}

class SorvikOracleTest : public SorvikStartedTest {};

// What OCCT says of a comparison's pairs: the modified pairs with a record of their faces or
// bodies, and how many of them OCCT tells apart; the same pairs of the kinds compared by the
// faces they made (fillets, chamfers), and how many OCCT finds alike; the same pairs of kinds
// compared by their definitions (an extrusion, a draft), and how many of those OCCT tells apart
// (their faces trimmed by a later feature that changed: by design not a difference of theirs).
struct OcctTally {
  int geometryPairs = 0, geometryApart = 0, samePairs = 0, sameAgree = 0, sameByDefinition = 0, trimmed = 0;
};

bool ComparedByItsFaces(modFeature* feature) {
  const int kind = feature->GetFeatureType();
  return kind == qmsrvFeatFillet || kind == qmsrvFeatChamfer;
}

// `definitionPairs`: also the same pairs compared by their definitions (only counted).
void CheckAgainstOcct(qmsrvDiffSet* set, qmsrvDoc* doc1, qmsrvDoc* doc2, OcctTally& tally, bool definitionPairs) {
  const qmsrvFeatureList modified1 = doc1->GetModifiedFeatures(), modified2 = doc2->GetModifiedFeatures();
  for (int k = 0; k < modified1.GetSize() && k < modified2.GetSize(); ++k) {
    qmDiffCollector* collector = set->GetDiffCollector(modified1[k]);
    ASSERT_NE(collector, nullptr) << modified1[k]->GetName().str() << " is modified without a record";
    EXPECT_GT(collector->records.GetSize(), 0) << modified1[k]->GetName().str() << " is modified without a record";
    bool geometry = false;
    for (qmCompareInfo* record : collector->records) geometry = geometry || IsGeometryRecord(record);
    if (!geometry) continue;
    ++tally.geometryPairs;
    const bool apart = OcctTellsApart(FacesOf(modified1[k]), FacesOf(modified2[k]));
    tally.geometryApart += apart ? 1 : 0;
    EXPECT_TRUE(apart) << modified1[k]->GetName().str() << " differs by its geometry, not in OCCT";
  }
  const qmsrvFeatureList same1 = doc1->GetSameFeatures(), same2 = doc2->GetSameFeatures();
  for (int k = 0; k < same1.GetSize() && k < same2.GetSize(); ++k) {
    if (!ComparedByItsFaces(same1[k])) {
      ++tally.sameByDefinition;
      if (definitionPairs) tally.trimmed += OcctTellsApart(FacesOf(same1[k]), FacesOf(same2[k])) ? 1 : 0;
      continue;
    }
    const bool apart = OcctTellsApart(FacesOf(same1[k]), FacesOf(same2[k]));
    ++tally.samePairs;
    tally.sameAgree += apart ? 0 : 1;
    EXPECT_FALSE(apart) << same1[k]->GetName().str() << " is the same, yet OCCT tells it apart";
  }
}

TEST_F(SorvikOracleTest, OcctAgreesWithEveryComparisonOfTheSamples) {
  const fs::path samples = HALVORY_SAMPLES_DIR;
  fs::create_directories(m_dir / "copy");
  for (const char* part : {"bracket.crvprt", "pin.crvprt"}) fs::copy_file(samples / part, fs::path(m_dir / "copy") / part);
  struct Pair {
    const char* name;
    fs::path first, second;
    qmsrvDiffStatus_e status;
    bool imported;
    bool cut = true;  // the volumes each leaves of the other (a cut of the big features part is slow)
  } const pairs[] = {
      {"plate-a / plate-b", samples / "plate-a.crvprt", samples / "plate-b.crvprt", srvDiffFound, false},
      {"bracket / a copy", samples / "bracket.crvprt", fs::path(m_dir / "copy") / "bracket.crvprt", srvDiffNoDifference, false},
      {"pin / pin-30", samples / "pin.crvprt", samples / "pin-30.crvprt", srvDiffFound, false},
      {"pin / a copy", samples / "pin.crvprt", fs::path(m_dir / "copy") / "pin.crvprt", srvDiffNoDifference, false},
      {"screw / screw-copy", samples / "screw.crvprt", samples / "screw-copy.crvprt", srvDiffFound, true},
      {"screw / screw-drilled", samples / "screw.crvprt", samples / "screw-drilled.crvprt", srvDiffFound, true},
      {"features / features-b", samples / "features.crvprt", samples / "features-b.crvprt", srvDiffFound, false, false},
      {"patterns / patterns-b", samples / "patterns.crvprt", samples / "patterns-b.crvprt", srvDiffFound, false},
      {"sheetmetal / sheetmetal-b", samples / "sheetmetal.crvprt", samples / "sheetmetal-b.crvprt", srvDiffFound, false},
  };
  std::cout << "| pair | status | features | unique | modified | same | modified by geometry: differ in OCCT | same by "
               "faces: agree in OCCT | same by definition | OCCT volume A-B, B-A (mm3) |\n";
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    const CString none;
    CSRVOpenPartFilesDlg dialog(nullptr, none, none, CString(p.first.c_str()), CString(p.second.c_str()), none, none);
    qmsrvDiffStatus_e status = srvDiffNotRun;
    ASSERT_EQ(dialog.RunSilent(status), srvOK);
    EXPECT_EQ(status, p.status);
    qmsrvDoc* doc1 = dialog.GetDocument1();
    qmsrvDoc* doc2 = dialog.GetDocument2();
    ASSERT_TRUE(doc1 && doc2);
    host::HostDocument* host1 = m_host->FindDocumentByPath(doc1->GetPathName().str());
    host::HostDocument* host2 = m_host->FindDocumentByPath(doc2->GetPathName().str());
    ASSERT_TRUE(host1 && host2);
    const std::vector<TopoDS_Shape> solids1 = SolidsOf(host1), solids2 = SolidsOf(host2);
    ASSERT_TRUE(p.cut || status != srvDiffNoDifference);
    const double aMinusB = p.cut ? VolumeLeft(solids1, solids2) : -1.0, bMinusA = p.cut ? VolumeLeft(solids2, solids1) : -1.0;
    const double scale = std::max({1e-12, VolumeOf(solids1), VolumeOf(solids2)});
    OcctTally tally;
    int features1 = 0, features2 = 0, unique = 0, modified = 0, same = 0;
    if (status == srvDiffNoDifference) {
      // Nothing kept; OCCT finds nothing of either part outside the other.
      EXPECT_LT(aMinusB, 1e-9 * scale);
      EXPECT_LT(bMinusA, 1e-9 * scale);
    } else if (qmsrvDiffSet* set = GetSRVApp()->GetCurrentDiffSet()) {
      features1 = doc1->GetAllFeatures().GetSize();
      features2 = doc2->GetAllFeatures().GetSize();
      unique = doc1->GetUniqueCount() + doc2->GetUniqueCount();
      modified = doc1->GetModifiedCount();
      same = doc1->GetSameFeatures().GetSize();
      if (p.imported) {
        EXPECT_EQ(unique + modified + same, 0) << "imported bodies are not compared";
        EXPECT_GT(features1, 0);
      }
      CheckAgainstOcct(set, doc1, doc2, tally, false);
      GetSRVApp()->DeleteDiffSet(set);
    }
    char volumes[64] = "-";
    if (p.cut) std::snprintf(volumes, sizeof volumes, "%.3f, %.3f", aMinusB * 1e9, bMinusA * 1e9);
    char row[512];
    std::snprintf(row, sizeof row, "| %s | %d | %d / %d | %d | %d | %d | %d of %d | %d of %d | %d | %s |\n", p.name,
                  int(status), features1, features2, unique, modified, same, tally.geometryApart, tally.geometryPairs,
                  tally.sameAgree, tally.samePairs, tally.sameByDefinition, volumes);
    std::cout << row;
  }
}

// The revision pairs of features, patterns and sheet metal, each feature a box of its own far
// from the others: no later feature trims another's faces, so every same pair agrees in OCCT,
// and those found different by their faces differ there.
TEST_F(SorvikOracleTest, OcctAgreesWithTheRevisionPairs) {
  std::cout << "| pair | same: agree in OCCT | modified by geometry: differ in OCCT |\n";
  int samePairs = 0;
  for (const RevisionPair& pair : SampleRevisionPairs()) {
    SCOPED_TRACE(pair.file);
    auto [part1, part2] = OpenRevisions(pair.file, pair.rev1, pair.rev2);
    ASSERT_TRUE(part1 && part2);
    qmsrvDiffSet* set = nullptr;
    qmsrvError_e error = srvOK;
    qmsrvCvAPI::PerformDiff(part1->AsModelDoc(), part2->AsModelDoc(), set, false, false, error);
    ASSERT_NE(set, nullptr);
    OcctTally tally;
    CheckAgainstOcct(set, set->GetDocument1(), set->GetDocument2(), tally, true);
    EXPECT_EQ(tally.trimmed, 0) << "a same feature's box differs in OCCT";
    samePairs += tally.samePairs + tally.sameByDefinition;
    std::cout << "| " << pair.file << " | " << tally.sameAgree + tally.sameByDefinition - tally.trimmed << " of "
              << tally.samePairs + tally.sameByDefinition << " | " << tally.geometryApart << " of " << tally.geometryPairs
              << " |\n";
    qmsrvCvAPI::Clean(set, error);
  }
  EXPECT_GT(samePairs, 0);
}

}  // namespace
}  // namespace halvory::test
