// The part check end to end on OCCT blocks whose answer is known: the faces of a block with
// holes, classified face by face against the plane the user picked, and the model left as it
// was afterwards.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <map>
#include <set>
#include <string>

#include "framework/BstrArg.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISurface.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmPMPageMirelle.h"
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

// What a face of the block is, by its box.
std::string FaceName(IFace2* face) {
  double box[6];
  face->IGetBox(box);
  auto near = [](double a, double b) { return std::fabs(a - b) < 1e-7; };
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
      ASSERT_NE(nodes[i].face, nullptr);
      out.kinds[FaceName(nodes[i].face)].insert(nodes[i].kind);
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
    m_doc = Open(path);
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
  host::HostDocument* m_doc = nullptr;
  std::vector<std::string> m_before;
};

struct HoledBlockCase {
  const char* name;
  bool extraHole, otherDiameter;
  std::map<std::string, std::multiset<int>> expected;
};

const std::multiset<int> kSingle0{FACE_SYMMETRIC}, kPair2{FACE_SYMMETRIC_PAIR}, kPair3{FACE_UNSYMMETRIC_PAIR},
    kSingle1{FACE_UNSYMMETRIC}, kUnique{FACE_UNIQUE};

const HoledBlockCase kHoledBlockCases[] = {
    // The faces the plane cuts are kind 0, never kind 2; the end faces a kind 2 pair.
    {"MirrorPerfect", false, false,
     {{"hole 0.000 0.020", kSingle0}, {"side y0", kSingle0}, {"side y1", kSingle0}, {"top", kSingle0},
      {"bottom", kSingle0}, {"end -x", kPair2}, {"end +x", kPair2}, {"hole -0.030 0.020", kPair2},
      {"hole 0.030 0.020", kPair2}}},
    // One hole more on one side: that hole is unique, the top and bottom halves differ.
    {"HoleOnOneSide", true, false,
     {{"hole 0.000 0.020", kSingle0}, {"side y0", kSingle0}, {"side y1", kSingle0}, {"top", kSingle1},
      {"bottom", kSingle1}, {"end -x", kPair2}, {"end +x", kPair2}, {"hole -0.030 0.020", kPair2},
      {"hole 0.030 0.020", kPair2}, {"hole 0.040 0.010", kUnique}}},
    // Blind holes of two diameters at mirrored places: the end faces and the hole floors are
    // unsymmetric pairs, the two holes' walls unique.
    {"TwoDiameters", false, true,
     {{"hole 0.000 0.020", kSingle0}, {"side y0", kSingle0}, {"side y1", kSingle0}, {"top", kSingle0},
      {"bottom", kSingle0}, {"end -x", kPair3}, {"end +x", kPair3}, {"floor -x", kPair3}, {"floor +x", kPair3},
      {"hole -0.030 0.020", kPair2}, {"hole 0.030 0.020", kPair2}, {"hole -0.045 0.020", kUnique},
      {"hole 0.045 0.020", kUnique}}},
};

class HoledBlockTest : public MirelleCheckTest, public ::testing::WithParamInterface<HoledBlockCase> {};

TEST_P(HoledBlockTest, FacesAreClassifiedAgainstThePlaneAndTheModelIsLeftAsItWas) {
  const HoledBlockCase& c = GetParam();
  qmmrlDoc* tool = Prepare(HoledBlock(c.extraHole, c.otherDiameter));
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(tool->RunCheck());
  const qmmrlPartResults* results = tool->GetPage() ? tool->GetPage()->GetPartResults() : nullptr;
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(Classify(*results).kinds, c.expected);
  // The check's sketch, surface and coordinate system are gone again; the picked plane stays.
  EXPECT_EQ(FeatureNames(m_doc), m_before);
  EXPECT_EQ(m_doc->Bodies().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Blocks, HoledBlockTest, ::testing::ValuesIn(kHoledBlockCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace halvory::test
