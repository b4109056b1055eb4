// The part check end to end on OCCT blocks whose answer is known: the faces of a block with
// holes, classified face by face against the plane the user picked, and the model left as it
// was afterwards.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "framework/BstrArg.h"
#include "framework/CResHandleScope.h"
#include "platform/win/RequestLog.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"
#include <BRepAlgoAPI_Fuse.hxx>
#include "framework/tests/ModelDocFixture.h"
#include "platform/host/IBody2.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISurface.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/qmmrlMirelle.h"
#include "tools/symmetry/qmmrlResultNodes.h"
#include "tools/symmetry/tests/SymmetryFixture.h"

namespace halvory::test {

using com::ComPtr;

namespace {

// A block symmetric about x = 0 (the Right Plane) with a through hole on the plane and holes
// at mirrored places on each side; `extraHole` adds one more hole on the +x side only, and
// `twoDiameters` drills a blind hole into each end face, the one at +x wider.
TopoDS_Shape HoledBlock(bool extraHole, bool twoDiameters) {
  TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-0.05, 0, 0), 0.1, 0.04, 0.02).Shape();
  auto cut = [&](const TopoDS_Shape& tool) { block = BRepAlgoAPI_Cut(block, tool).Shape(); };
  auto drill = [&](double x, double y, double r) {
    cut(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, -0.01), gp::DZ()), r, 0.04).Shape());
  };
  drill(0.0, 0.02, 0.005);
  drill(-0.03, 0.02, 0.004);
  drill(0.03, 0.02, 0.004);
  if (extraHole) drill(0.04, 0.01, 0.003);
  if (twoDiameters) {
    cut(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.06, 0.02, 0.01), -gp::DX()), 0.006, 0.02).Shape());
    cut(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-0.06, 0.02, 0.01), gp::DX()), 0.004, 0.02).Shape());
  }
  return block;
}

// A block symmetric about x = 0 with one through hole about (x, 0.02).
TopoDS_Shape DrilledBlock(double x) {
  const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-0.05, 0, 0), 0.1, 0.04, 0.02).Shape();
  return BRepAlgoAPI_Cut(block, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 0.02, -0.01), gp::DZ()), 0.005, 0.04).Shape())
      .Shape();
}

// The mirror-perfect holed block with a staple under it: an L of 6 mm width in y whose post
// runs down from the block's bottom at x = -0.03 to -0.02 and whose arm runs from there along +x
// to x = reach, 5 to 10 mm below the block.
TopoDS_Shape StapledBlock(double reach) {
  BRepBuilderAPI_MakePolygon profile;
  for (const auto& [x, z] : {std::pair{-0.03, 0.0}, {-0.02, 0.0}, {-0.02, -0.005}, {reach, -0.005}, {reach, -0.01},
                             {-0.03, -0.01}})
    profile.Add(gp_Pnt(x, 0.002, z));
  profile.Close();
  const TopoDS_Shape staple =
      BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(profile.Wire()).Face(), gp_Vec(0, 0.006, 0)).Shape();
  return BRepAlgoAPI_Fuse(HoledBlock(false, false), staple).Shape();
}

// What a face of the block is, by its box.
std::string FaceName(IFace2* face) {
  double box[6];
  face->IGetBox(box);
  auto near = [](double a, double b) { return std::fabs(a - b) < 1e-7; };
  if (box[2] < -1e-7) return "staple";  // below the block
  ComPtr<ISurface> surface;
  face->IGetSurface(surface.Put());
  VARIANT_BOOL plane = 0;
  surface->IsPlane(&plane);
  if (!plane) {
    const double cx = (box[0] + box[3]) / 2;
    const double cy = (box[1] + box[4]) / 2;
    char text[64];
    std::snprintf(text, sizeof text, "hole %.3f %.3f", std::round(cx * 1000) / 1000 + 0.0, std::round(cy * 1000) / 1000 + 0.0);
    return text;
  }
  if (near(box[0], box[3])) {
    if (near(std::fabs(box[0]), 0.05)) return box[0] < 0 ? "end -x" : "end +x";
    return box[0] < 0 ? "floor -x" : "floor +x";
  }
  if (near(box[1], box[4])) return box[1] < 0.01 ? "side y0" : "side y1";
  return box[2] < 0.01 ? "bottom" : "top";
}

struct Classified {
  std::map<std::string, std::multiset<int>> kinds;  // face name -> kinds of its records
  int records = 0;
};

Classified Classify(const qmmrlPartResults& r) {
  Classified out;
  auto add = [&](FACENODE* nodes, int n) {
    for (int i = 0; i < n; ++i) {
      ++out.records;
      // A face the cut made has no id, so its record has no face of the body.
      out.kinds[nodes[i].face ? FaceName(nodes[i].face) : "no face"].insert(nodes[i].kind);
    }
  };
  add(r.symmetric, r.nSymmetric);
  add(r.unsymmetric, r.nUnsymmetric);
  add(r.symmetricPairsA, r.nSymmetricPairsA);
  add(r.symmetricPairsB, r.nSymmetricPairsB);
  add(r.unsymmetricPairsA, r.nUnsymmetricPairsA);
  add(r.unsymmetricPairsB, r.nUnsymmetricPairsB);
  add(r.uniqueUpper, r.nUniqueUpper);
  add(r.uniqueLower, r.nUniqueLower);
  return out;
}

std::vector<std::string> FeatureNames(host::HostDocument* doc) {
  std::vector<std::string> names;
  ComPtr<IFeature> f;
  doc->FirstFeature(f.Put());
  while (f) {
    BSTR name = nullptr;
    f->GetName(&name);
    names.push_back(TakeText(name));
    ComPtr<IFeature> next;
    f->GetNextFeature(next.Put());
    f = next;
  }
  return names;
}

}  // namespace

class MirelleCheckTest : public SymmetryTest {
 protected:
  // Opens a part of the shape, starts the tool on it and picks the Right Plane.
  qmmrlDoc* Prepare(const TopoDS_Shape& shape, const char* plane = "Right Plane") {
    PartFile part;
    const int b = part.AddBody(shape, "Block");
    part.AddBodyFeature("Boss", "Block", b);
    const std::string path = m_dir / "block.crvprt";
    part.Write(path);
    return PrepareDocument(Open(path), plane);
  }
  // Starts the tool on the open document and picks the plane.
  qmmrlDoc* PrepareDocument(host::HostDocument* doc, const char* plane) {
    m_doc = doc;
    if (!m_doc || StartTool() != 0) return nullptr;
    MirelleCommand();
    qmmrlDoc* tool = ActiveToolDoc();
    if (!tool) return nullptr;
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (plane) m_doc->SelectByID2(BstrArg(CString(plane)), BstrArg(CString("PLANE")), 0, 0, 0, VARIANT_FALSE, 0, &ok);
    tool->SetDefinedBy(kReferencePlane);
    tool->GetSelections().Refresh();
    m_before = FeatureNames(m_doc);
    return tool;
  }
  // A sketch of the user's on the Front Plane, made before the check.
  void AddUserSketch() {
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_doc->SelectByID2(BstrArg(CString("Front Plane")), BstrArg(CString("PLANE")), 0, 0, 0, VARIANT_FALSE, 0, &ok);
    ASSERT_TRUE(ok);
    m_doc->InsertSketch2(VARIANT_TRUE, &ok);
    ASSERT_TRUE(ok);
    m_doc->SketchRectangle(-0.01, -0.01, 0, 0.01, 0.01, 0, VARIANT_FALSE, &ok);
    ASSERT_TRUE(ok);
    m_doc->InsertSketch2(VARIANT_TRUE, &ok);
    ASSERT_TRUE(ok);
  }
  bool HostShowed(int stringId) {
    CResHandleScope scope;
    const std::string text = LoadResString(stringId).str();
    for (const auto& m : m_host->Messages())
      if (m.text == text) return true;
    return false;
  }

  host::HostDocument* m_doc = nullptr;
  std::vector<std::string> m_before;
};

// Presses Cancel in the progress window when the chosen request starts for the n-th time.
struct CancelAt {
  std::string request;
  int occurrence = 1;
  int seen = 0;
  bool pressed = false;
  static void Observe(std::string_view name, void* data) {
    auto* self = static_cast<CancelAt*>(data);
    if (self->pressed || name != self->request || ++self->seen < self->occurrence) return;
    if (qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow()) {
      window->OnCancel();
      self->pressed = true;
    }
  }
};

struct HoledBlockCase {
  const char* name;
  TopoDS_Shape (*shape)();
  std::map<std::string, std::multiset<int>> expected;
};

const std::multiset<int> kSingle0{FACE_SYMMETRIC}, kPair2{FACE_SYMMETRIC_PAIR}, kPair3{FACE_UNSYMMETRIC_PAIR},
    kSingle1{FACE_UNSYMMETRIC}, kUnique{FACE_UNIQUE};

const HoledBlockCase kHoledBlockCases[] = {
    // The faces the plane cuts are kind 0, never kind 2; the end faces a kind 2 pair.
    {"MirrorPerfect", [] { return HoledBlock(false, false); },
     {{"hole 0.000 0.020", kSingle0}, {"side y0", kSingle0}, {"side y1", kSingle0}, {"top", kSingle0},
      {"bottom", kSingle0}, {"end -x", kPair2}, {"end +x", kPair2}, {"hole -0.030 0.020", kPair2},
      {"hole 0.030 0.020", kPair2}}},
    // One hole more on one side: that hole is unique, the top and bottom halves differ.
    {"HoleOnOneSide", [] { return HoledBlock(true, false); },
     {{"hole 0.000 0.020", kSingle0}, {"side y0", kSingle0}, {"side y1", kSingle0}, {"top", kSingle1},
      {"bottom", kSingle1}, {"end -x", kPair2}, {"end +x", kPair2}, {"hole -0.030 0.020", kPair2},
      {"hole 0.030 0.020", kPair2}, {"hole 0.040 0.010", kUnique}}},
    // Blind holes of two diameters at mirrored places: the end faces and the hole floors are
    // unsymmetric pairs, the two holes' walls unique.
    {"TwoDiameters", [] { return HoledBlock(false, true); },
     {{"hole 0.000 0.020", kSingle0}, {"side y0", kSingle0}, {"side y1", kSingle0}, {"top", kSingle0},
      {"bottom", kSingle0}, {"end -x", kPair3}, {"end +x", kPair3}, {"floor -x", kPair3}, {"floor +x", kPair3},
      {"hole -0.030 0.020", kPair2}, {"hole 0.030 0.020", kPair2}, {"hole -0.045 0.020", kUnique},
      {"hole 0.045 0.020", kUnique}}},
    // A hole across the plane but off its middle: its two halves are no mirror images, and both
    // are left without partner. The id without partner on both sides is one kind 1 record.
    {"HoleOffTheMiddle", [] { return DrilledBlock(0.002); },
     {{"hole 0.002 0.020", kSingle1}, {"side y0", kSingle0}, {"side y1", kSingle0}, {"top", kSingle1},
      {"bottom", kSingle1}, {"end -x", kPair2}, {"end +x", kPair2}}},
    // A staple under the block, on its -x side, whose arm reaches 5e-5 past the plane: the cut
    // leaves the arm's tip as a piece of its own within 1e-4 of the plane, which belongs to
    // neither side. The staple's six faces and the arm's cut face (which has no id) have no
    // partner, the bottom's halves differ by the post; were the tip compared, the arm's faces
    // would pair with it and its end face would be unique.
    {"PieceWithinTheTolerance", [] { return StapledBlock(0.00005); },
     {{"hole 0.000 0.020", kSingle0}, {"side y0", kSingle0}, {"side y1", kSingle0}, {"top", kSingle0},
      {"bottom", kSingle1}, {"end -x", kPair2}, {"end +x", kPair2}, {"hole -0.030 0.020", kPair2},
      {"hole 0.030 0.020", kPair2}, {"staple", {4, 4, 4, 4, 4, 4}}, {"no face", kUnique}}},
};

class HoledBlockTest : public MirelleCheckTest, public ::testing::WithParamInterface<HoledBlockCase> {};

TEST_P(HoledBlockTest, FacesAreClassifiedAgainstThePlaneAndTheModelIsLeftAsItWas) {
  const HoledBlockCase& c = GetParam();
  qmmrlDoc* tool = Prepare(c.shape());
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(tool->RunCheck());
  const qmmrlPartResults* results = tool->GetPage() ? tool->GetPage()->GetPartResults() : nullptr;
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(Classify(*results).kinds, c.expected);
  // The check's sketch, surface and coordinate system are gone again; the picked plane stays.
  EXPECT_EQ(FeatureNames(m_doc), m_before);
  EXPECT_EQ(m_doc->Bodies().size(), 1u);
}

TEST_F(MirelleCheckTest, AUsersSketchSurvivesChecksThatFailAndChecksThatSucceed) {
  qmmrlDoc* tool = Prepare(HoledBlock(false, false), nullptr);
  ASSERT_NE(tool, nullptr);
  AddUserSketch();
  m_before = FeatureNames(m_doc);
  ASSERT_EQ(m_before.back(), "Sketch1");
  m_doc->ClearSelection2(VARIANT_TRUE);
  tool->GetSelections().Refresh();
  g_pToolApp->GetSettings()->DefinedBy = kReferencePlane;
  // No plane picked: the check fails before it makes a sketch of its own; the page then
  // deletes the check's temporary features, which are none.
  EXPECT_FALSE(tool->RunCheck());
  EXPECT_TRUE(HostShowed(355));
  tool->DeleteReferenceFeatures();
  EXPECT_EQ(FeatureNames(m_doc), m_before);
  // A check that runs makes and deletes its own sketch; the user's stays.
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_doc->SelectByID2(BstrArg(CString("Right Plane")), BstrArg(CString("PLANE")), 0, 0, 0, VARIANT_FALSE, 0, &ok);
  tool->GetSelections().Refresh();
  EXPECT_TRUE(tool->RunCheck());
  tool->DeleteReferenceFeatures();
  EXPECT_EQ(FeatureNames(m_doc), m_before);
}

TEST_F(MirelleCheckTest, APlaneThatMissesTheBodyIsReportedAndLeavesNothingBehind) {
  qmmrlDoc* tool = Prepare(BRepPrimAPI_MakeBox(gp_Pnt(0.01, 0, 0), 0.04, 0.03, 0.02).Shape());
  ASSERT_NE(tool, nullptr);
  EXPECT_FALSE(tool->RunCheck());
  EXPECT_TRUE(HostShowed(380));
  EXPECT_EQ(tool->GetPage()->GetPartResults(), nullptr);
  tool->DeleteReferenceFeatures();
  EXPECT_EQ(FeatureNames(m_doc), m_before);
  EXPECT_EQ(m_doc->Bodies().size(), 1u);
}

TEST_F(MirelleCheckTest, MoreThanTenPiecesAreCutAgainFromAFreshCopy) {
  // A comb: twelve teeth across the plane on a spine on the +x side; the cut leaves the spine
  // with the teeth's +x halves and twelve separate -x halves.
  TopoDS_Shape comb = BRepPrimAPI_MakeBox(gp_Pnt(0.01, 0, 0), 0.01, 0.25, 0.01).Shape();
  for (int k = 0; k < 12; ++k)
    comb = BRepAlgoAPI_Fuse(comb, BRepPrimAPI_MakeBox(gp_Pnt(-0.02, 0.02 * k, 0), 0.03, 0.01, 0.01).Shape()).Shape();
  qmmrlDoc* tool = Prepare(comb);
  ASSERT_NE(tool, nullptr);
  platform::requestlog::Scope log;
  EXPECT_TRUE(tool->RunCheck());
  int cuts = 0;
  for (const std::string& name : platform::requestlog::Names()) cuts += name == "IBody2::IOperations";
  EXPECT_EQ(cuts, 2);
  const qmmrlPartResults* r = tool->GetPage()->GetPartResults();
  ASSERT_NE(r, nullptr);
  // The teeth's free ends on the -x side have no partner across the plane; the side faces of
  // the teeth pair up with faces of other extent.
  EXPECT_GT(r->nUniqueLower, 0);
  EXPECT_GT(r->nUnsymmetricPairsA, 0);
  EXPECT_EQ(FeatureNames(m_doc), m_before);
}

// Cancel pressed at each stage of a check: the run answers false, no results come, and the
// model is as before once the page has deleted the check's temporary features.
struct CancelCase {
  const char* name;
  const char* request;
  int occurrence;
};

class CancelledCheckTest : public MirelleCheckTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledCheckTest, LeavesTheModelAsItWas) {
  qmmrlDoc* tool = Prepare(HoledBlock(true, false));
  ASSERT_NE(tool, nullptr);
  AddUserSketch();
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_doc->SelectByID2(BstrArg(CString("Right Plane")), BstrArg(CString("PLANE")), 0, 0, 0, VARIANT_FALSE, 0, &ok);
  tool->GetSelections().Refresh();
  m_before = FeatureNames(m_doc);
  CancelAt cancel{GetParam().request, GetParam().occurrence};
  platform::requestlog::SetObserver(&CancelAt::Observe, &cancel);
  const bool ran = tool->RunCheck();
  platform::requestlog::SetObserver(nullptr, nullptr);
  ASSERT_TRUE(cancel.pressed);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(tool->HasResults());
  tool->DeleteReferenceFeatures();
  EXPECT_EQ(FeatureNames(m_doc), m_before);
  EXPECT_EQ(m_doc->Bodies().size(), 1u);
  EXPECT_EQ(qmMultiProgressIndicator::GetWindow(), nullptr);
}

const CancelCase kCancelCases[] = {
    {"WhileTheSurfaceIsMade", "IModelDoc2::InsertPlanarRefSurface", 1},
    {"WhileTheTransformIsMade", "IModelDoc2::InsertCoordinateSystem", 1},
    {"WhileTheBodyIsCut", "IBody2::IOperations", 1},
    {"WhileTheHalvesAreCompared", "IFace2::GetFaceId", 1},
    {"WhileTheTemporaryFeaturesGo", "IModelDoc2::DeleteSelection2", 1},
};

INSTANTIATE_TEST_SUITE_P(Stages, CancelledCheckTest, ::testing::ValuesIn(kCancelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The plane between two parallel faces the user picked: the check runs on the mid plane the
// tool made, and the plane goes again when the page lets it go.
TEST_F(MirelleCheckTest, TheMidPlaneOfTwoPickedFacesIsCheckedAgainstAndDeletedAgain) {
  qmmrlDoc* tool = Prepare(HoledBlock(false, false), nullptr);
  ASSERT_NE(tool, nullptr);
  std::vector<ComPtr<IFace2>> ends;
  ComPtr<IFace2> face;
  m_doc->Bodies().at(0)->IGetFirstFace(face.Put());
  while (face) {
    const std::string name = FaceName(face.Get());
    if (name == "end -x" || name == "end +x") ends.push_back(face);
    ComPtr<IFace2> next;
    face->IGetNextFace(next.Put());
    face = next;
  }
  ASSERT_EQ(ends.size(), 2u);
  for (size_t i = 0; i < ends.size(); ++i) {
    ComPtr<IEntity> entity;
    ends[i]->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(entity.Put()));
    VARIANT_BOOL done = VARIANT_FALSE;
    entity->Select4(i ? VARIANT_TRUE : VARIANT_FALSE, 0, &done);
  }
  tool->SetDefinedBy(kReferenceTwoFaces);
  tool->GetSelections().Refresh();
  ASSERT_TRUE(tool->RunCheck());
  const qmmrlPartResults* r = tool->GetPage()->GetPartResults();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Classify(*r).kinds, kHoledBlockCases[0].expected);
  EXPECT_EQ(FeatureNames(m_doc).size(), m_before.size() + 1) << "the mid plane stays while the page is open";
  tool->GetSelections().DeleteCreatedPlane();
  EXPECT_EQ(FeatureNames(m_doc), m_before);
}

// The sample plate and the kinds its generator recorded for its faces.
TEST_F(MirelleCheckTest, TheSamplePlateGetsTheKindsItsGeneratorRecorded) {
  std::ifstream in(std::filesystem::path(HALVORY_BINARY_DIR) / "samples" / "symmetric-hole.kinds.json");
  ASSERT_TRUE(in.good());
  const nlohmann::json expected = nlohmann::json::parse(in);
  m_doc = OpenSample("symmetric-hole.crvprt");
  ASSERT_NE(m_doc, nullptr);
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_doc->SelectByID2(BstrArg(CString(expected["plane"].get<std::string>().c_str())), BstrArg(CString("PLANE")), 0, 0, 0,
                     VARIANT_FALSE, 0, &ok);
  ASSERT_TRUE(ok);
  tool->SetDefinedBy(kReferencePlane);
  tool->GetSelections().Refresh();
  const std::vector<std::string> before = FeatureNames(m_doc);
  ASSERT_TRUE(tool->RunCheck());
  const qmmrlPartResults* r = tool->GetPage()->GetPartResults();
  ASSERT_NE(r, nullptr);
  // Each record's face, and the kinds it was given.
  std::vector<std::pair<IFace2*, int>> records;
  for (auto [nodes, n] : {std::pair{r->symmetric, r->nSymmetric}, {r->unsymmetric, r->nUnsymmetric},
                          {r->symmetricPairsA, r->nSymmetricPairsA}, {r->symmetricPairsB, r->nSymmetricPairsB},
                          {r->unsymmetricPairsA, r->nUnsymmetricPairsA}, {r->unsymmetricPairsB, r->nUnsymmetricPairsB},
                          {r->uniqueUpper, r->nUniqueUpper}, {r->uniqueLower, r->nUniqueLower}})
    for (int i = 0; i < n; ++i) records.push_back({nodes[i].face, nodes[i].kind});
  ComPtr<IFace2> face;
  m_doc->Bodies().at(0)->IGetFirstFace(face.Put());
  size_t faces = 0;
  for (; face; ++faces) {
    ComPtr<IFace2> next;
    face->IGetNextFace(next.Put());
    face = next;
  }
  EXPECT_EQ(records.size(), faces) << "one record per face";
  for (const auto& e : expected["faces"]) {
    const double x = e["point"][0], y = e["point"][1], z = e["point"][2];
    SCOPED_TRACE(testing::Message() << "face at " << x << ", " << y << ", " << z);
    std::multiset<int> kinds;
    for (const auto& [f, kind] : records) {
      double near[5];
      if (SUCCEEDED(f->IGetClosestPointOn(x, y, z, near)) &&
          std::hypot(near[0] - x, near[1] - y, near[2] - z) < 1e-7)
        kinds.insert(kind);
    }
    EXPECT_EQ(kinds, std::multiset<int>{e["kind"].get<int>()});
  }
  EXPECT_EQ(FeatureNames(m_doc), before);
}

// A model nobody here made: the check runs through on it against the default plane that
// divides it, and leaves it as it was.
TEST_F(MirelleCheckTest, TheCheckRunsOnAnImportedStepModel) {
  const std::string step = "/usr/share/opencascade/data/step/screw.step";
  if (!std::filesystem::exists(step)) {
    GTEST_SKIP() << "occt-misc is not installed";
  }
  m_doc = Open(step);
  ASSERT_NE(m_doc, nullptr);
  ASSERT_FALSE(m_doc->Bodies().empty());
  double box[6];
  m_doc->Bodies().at(0)->IGetBodyBox(box);
  const char* plane = box[0] < -1e-4 && box[3] > 1e-4   ? "Right Plane"
                      : box[1] < -1e-4 && box[4] > 1e-4 ? "Top Plane"
                                                        : "Front Plane";
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_doc->SelectByID2(BstrArg(CString(plane)), BstrArg(CString("PLANE")), 0, 0, 0, VARIANT_FALSE, 0, &ok);
  tool->SetDefinedBy(kReferencePlane);
  tool->GetSelections().Refresh();
  const std::vector<std::string> before = FeatureNames(m_doc);
  ASSERT_TRUE(tool->RunCheck()) << plane;
  const qmmrlPartResults* r = tool->GetPage()->GetPartResults();
  ASSERT_NE(r, nullptr);
  EXPECT_GT(r->nSymmetric + r->nUnsymmetric + r->nSymmetricPairsA + r->nUnsymmetricPairsA + r->nUniqueUpper +
                r->nUniqueLower,
            0);
  EXPECT_EQ(FeatureNames(m_doc), before);
  EXPECT_EQ(m_doc->Bodies().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Blocks, HoledBlockTest, ::testing::ValuesIn(kHoledBlockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The small electronic parts of the samples, in their makers' millimetres (metres in the host),
// checked against their planes of symmetry: every face of the part is found symmetric once,
// a face the plane cuts as one face (kind 0), the others in mirrored pairs (kind 2): the
// 0.1 mm bends of the leads, the narrow annuli of the eyelet, the marking of the chip and the
// coplanar faces of its body and terminals among them. The SOT-23 has one lead on one side
// and two on the other: about the Top Plane its leads have no partner.
struct SmallPartCase {
  const char* name;
  const char* file;
  const char* plane;
  int singles, pairs;  // -1 -1: not symmetric
};

class SmallPartTest : public MirelleCheckTest, public ::testing::WithParamInterface<SmallPartCase> {};

TEST_P(SmallPartTest, EveryFaceOfASymmetricPartIsFoundSymmetricOnce) {
  const SmallPartCase& c = GetParam();
  qmmrlDoc* tool = PrepareDocument(OpenSample(c.file), c.plane);
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(tool->RunCheck());
  const qmmrlPartResults* r = tool->GetPage() ? tool->GetPage()->GetPartResults() : nullptr;
  ASSERT_NE(r, nullptr);
  if (c.singles < 0) {
    EXPECT_GT(r->nUniqueUpper + r->nUniqueLower, 0);
    return;
  }
  EXPECT_EQ(r->nUnsymmetric + r->nUnsymmetricPairsA + r->nUnsymmetricPairsB, 0);
  EXPECT_EQ(r->nUniqueUpper + r->nUniqueLower, 0);
  EXPECT_EQ(r->nSymmetric, c.singles);
  EXPECT_EQ(r->nSymmetricPairsA, c.pairs);
  std::set<IFace2*> faces;
  for (const auto& [nodes, n] : {std::pair{r->symmetric, r->nSymmetric}, {r->symmetricPairsA, r->nSymmetricPairsA},
                                  {r->symmetricPairsB, r->nSymmetricPairsB}})
    for (int i = 0; i < n; ++i) EXPECT_TRUE(faces.insert(nodes[i].face).second) << "a face found twice";
  faces.erase(nullptr);
  long count = 0;
  m_doc->Bodies().at(0)->GetFaceCount(&count);
  EXPECT_EQ(long(faces.size()), count) << "every face of the part";
}

const SmallPartCase kSmallPartCases[] = {
    {"ChipAcross", "chip-jumper.step", "Right Plane", 6, 7},
    {"ChipAlong", "chip-jumper.step", "Top Plane", 14, 3},
    {"HeaderAcross", "pin-header.step", "Right Plane", 4, 7},
    {"HeaderAlong", "pin-header.step", "Top Plane", 16, 1},
    {"Sot23Across", "sot23.step", "Right Plane", 15, 15},
    {"Sot23Along", "sot23.step", "Top Plane", -1, -1},
    {"EyeletAcross", "flanged-eyelet.step", "Right Plane", 6, 0},
    {"EyeletAlong", "flanged-eyelet.step", "Top Plane", 6, 0},
};

INSTANTIATE_TEST_SUITE_P(Samples, SmallPartTest, ::testing::ValuesIn(kSmallPartCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace halvory::test
