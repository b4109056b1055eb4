// The volume comparison on real parts, checked against OCCT's own Boolean operations on the
// same bodies: the volumes of A minus B, B minus A and A intersected with B, the scaling of
// small bodies, the retry on pieces when the host fails an operation, the union of result
// pieces, and the texts and title of the results.
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CVolumeComparison.h"
#include "compare/geometry/NuvantaIds.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "compare/geometry/tests/VolumeOracle.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModeler.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/win/RequestLog.h"
#include "samples/HolePlates.h"
#include "ui/ResourceStrings.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
namespace requestlog = platform::requestlog;

int SolidCount(const TopoDS_Shape& shape) {
  int n = 0;
  for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) ++n;
  return n;
}

void ExpectVolume(double got, double expected, const char* what) {
  if (expected == 0) {
    EXPECT_EQ(got, 0) << what;
  } else {
    EXPECT_NEAR(got, expected, 1e-6 * expected) << what;
  }
}

class VolumeComparisonTest : public NuvantaTest {
 protected:
  void OpenTwo(const std::string& first, const std::string& second, const std::string& secondConfiguration = "") {
    OpenTwoAndStart(first, second, m_doc1, m_doc2, secondConfiguration);
  }
  std::string Box(const std::string& name, gp_Pnt corner, double x, double y, double z) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(corner, x, y, z).Shape();
    return WriteShapePart(name, &box);
  }
  // A diff set the application owns, silent (nothing shown), set up as the driver sets it.
  CDiffSet* NewSet() {
    auto* set = new CDiffSet(true, nullptr);
    set->SetDocs(m_doc1, m_doc2);
    m_pTheApp->AddDiffSet(set);
    return set;
  }
  // The comparison's results against OCCT's Cut and Common of the documents' solids; answers the
  // volume of its A - B bodies, each set of result bodies integrated once.
  double ExpectOracle(CDiffSet& set) {
    const TopoDS_Shape a = SolidsOf(m_doc1), b = SolidsOf(m_doc2);
    const double aMinusB = PreciseVolume(BRepAlgoAPI_Cut(a, b).Shape());
    const double bMinusA = PreciseVolume(BRepAlgoAPI_Cut(b, a).Shape());
    const double common = PreciseVolume(BRepAlgoAPI_Common(a, b).Shape());
    const double heldAMinusB = Sum(set.GetAmBBodies()), heldCommon = Sum(set.GetCommonBodies());
    const double volumeA = PreciseVolume(a);
    ExpectVolume(heldAMinusB, aMinusB, "A - B");
    ExpectVolume(Sum(m_doc2->GetSubtractBodies()), bMinusA, "B - A");
    ExpectVolume(heldCommon, common, "A and B");
    EXPECT_NEAR(heldAMinusB + heldCommon, volumeA, 1e-6 * volumeA) << "A - B and A and B make A";
    return heldAMinusB;
  }

  CAddInDoc* m_doc1 = nullptr;
  CAddInDoc* m_doc2 = nullptr;
};

enum class VcPair { Plates, CellPlates, PlainBracket, DrilledScrew, Disjoint };

struct VcCase {
  const char* name;
  VcPair pair;
  int bMinusACode, commonCode;
};

class VolumeOracle : public VolumeComparisonTest, public ::testing::WithParamInterface<VcCase> {};

TEST_P(VolumeOracle, VolumesEqualOcctsCutAndCommon) {
  switch (GetParam().pair) {
    case VcPair::Plates: OpenTwo(CopySample("plate-a.crvprt"), CopySample("plate-b.crvprt")); break;
    case VcPair::CellPlates: {
      // The benches' plates of cells, 3 x 2, the middle hole of the second wider.
      std::vector<samples::PlateHole> holes = samples::HoleGrid(3, 2);
      const TopoDS_Shape a = samples::CellPlate(3, 2, holes);
      holes[4].radius = 0.0035;
      const TopoDS_Shape b = samples::CellPlate(3, 2, holes);
      OpenTwo(WriteShapePart("cells-a.crvprt", &a), WriteShapePart("cells-b.crvprt", &b));
      break;
    }
    case VcPair::PlainBracket: {
      OpenTwo(CopySample("bracket.crvprt"), CopySampleAs("bracket.crvprt", "bracket-plain.crvprt"), "Plain");
      break;
    }
    case VcPair::DrilledScrew: OpenTwo(CopySample("screw.crvprt"), CopySample("screw-drilled.crvprt")); break;
    case VcPair::Disjoint:
      OpenTwo(Box("near.crvprt", gp_Pnt(0, 0, 0), 0.02, 0.03, 0.01), Box("far.crvprt", gp_Pnt(1, 1, 1), 0.01, 0.01, 0.01));
      break;
  }
  const double before1 = OcctVolume(SolidsOf(m_doc1)), before2 = OcctVolume(SolidsOf(m_doc2));
  CDiffSet* set = NewSet();
  ASSERT_EQ(RunVolumeComparison(*set, m_doc1, m_doc2, mil_transform::identity()), qmnvtVolumeDone);
  EXPECT_EQ(set->m_AmBResult, 0);
  EXPECT_EQ(set->m_BmAResult, GetParam().bMinusACode);
  EXPECT_EQ(set->m_CommonResult, GetParam().commonCode);
  EXPECT_GE(set->m_VolDiffTime, 0.0);
  const double heldAMinusB = ExpectOracle(*set);
  // Display copies of a part comparison: one per result body, of the same volume.
  EXPECT_EQ(set->GetAmBBodyCopies().size(), set->GetAmBBodies().size());
  EXPECT_NEAR(Sum(set->GetAmBBodyCopies()), heldAMinusB, 1e-12);
  EXPECT_EQ(m_doc2->GetSubtractBodyCopies().size(), m_doc2->GetSubtractBodies().size());
  // The documents' own bodies are never changed.
  EXPECT_NEAR(OcctVolume(SolidsOf(m_doc1)), before1, 1e-12 * before1);
  EXPECT_NEAR(OcctVolume(SolidsOf(m_doc2)), before2, 1e-12 * before2);
  EXPECT_EQ(ClassifyVolumeResult(*set), 0);
}

INSTANTIATE_TEST_SUITE_P(Pairs, VolumeOracle,
                         ::testing::Values(VcCase{"plates", VcPair::Plates, 0, 0},
                                           // The wider hole: B lies inside A.
                                           VcCase{"cell_plates", VcPair::CellPlates, HOST_BOOLEAN_EMPTY, 0},
                                           VcCase{"plain_bracket", VcPair::PlainBracket, 0, 0},
                                           // The drilled copy lies inside the screw.
                                           VcCase{"drilled_screw", VcPair::DrilledScrew, HOST_BOOLEAN_EMPTY, 0},
                                           VcCase{"disjoint", VcPair::Disjoint, 0, HOST_BOOLEAN_EMPTY}),
                         [](const auto& info) { return std::string(info.param.name); });

// The plates of cells are valid solids whose faces are the cells' tops and bottoms, the holes'
// walls and a side per cell along the outline, none of more than two loops, holding the plate's
// material: a cell of 10 mm x 10 mm x 5 mm less its hole.
TEST(CellPlate, IsOneSolidOfSmallFaces) {
  const struct {
    int cols, rows;
  } sizes[] = {{1, 1}, {3, 2}, {4, 4}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.cols) + " x " + std::to_string(size.rows));
    std::vector<samples::PlateHole> holes = samples::HoleGrid(size.cols, size.rows);
    holes[0].radius = 0.002;
    const TopoDS_Shape plate = samples::CellPlate(size.cols, size.rows, holes);
    EXPECT_EQ(SolidCount(plate), 1);
    EXPECT_TRUE(BRepCheck_Analyzer(plate).IsValid());
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(plate, TopAbs_FACE, faces);
    EXPECT_EQ(faces.Extent(), 3 * size.cols * size.rows + 2 * (size.cols + size.rows));
    int mostLoops = 0;
    for (int i = 1; i <= faces.Extent(); ++i) {
      TopTools_IndexedMapOfShape loops;
      TopExp::MapShapes(faces(i), TopAbs_WIRE, loops);
      mostLoops = std::max(mostLoops, loops.Extent());
    }
    EXPECT_EQ(mostLoops, 2);
    double material = 0;
    for (const samples::PlateHole& hole : holes) material += (1e-4 - M_PI * hole.radius * hole.radius) * 0.005;
    EXPECT_NEAR(PreciseVolume(plate), material, 1e-7 * material);
  }
}

// Identical parts: both subtractions are empty (code 6), the status says no difference and no
// body is kept; a part with sheets only has no solid to compare.
TEST_F(VolumeComparisonTest, IdenticalPartsAndSheetsOnly) {
  OpenTwo(CopySample("bracket.crvprt"), CopySampleAs("bracket.crvprt", "bracket-copy.crvprt"));
  CDiffSet* set = NewSet();
  EXPECT_EQ(RunVolumeComparison(*set, m_doc1, m_doc2, mil_transform::identity()), qmnvtVolumeNoDifference);
  EXPECT_EQ(set->m_AmBResult, HOST_BOOLEAN_EMPTY);
  EXPECT_EQ(set->m_BmAResult, HOST_BOOLEAN_EMPTY);
  EXPECT_EQ(set->m_VolDiffStatus, DiffStatusNoDifference);
  EXPECT_TRUE(set->GetAmBBodies().empty());
  EXPECT_TRUE(set->GetCommonBodies().empty());
  EXPECT_TRUE(m_doc2->GetSubtractBodies().empty());

  const TopoDS_Shape sheet = BRepBuilderAPI_MakeFace(gp_Pln(gp::Origin(), gp::DZ()), 0, 0.02, 0, 0.02).Face();
  host::HostDocument* sheets = Open(WriteShapePart("sheet.crvprt", &sheet));
  CAddInDoc* sheetDoc = WrapperOf(sheets);
  ASSERT_NE(sheetDoc, nullptr);
  CDiffSet* other = new CDiffSet(true, nullptr);
  m_pTheApp->AddDiffSet(other);
  EXPECT_EQ(RunVolumeComparison(*other, m_doc1, sheetDoc, mil_transform::identity()), qmnvtVolumeNoSolid);
  EXPECT_EQ(other->m_AmBResult, -1) << "nothing was computed";
}

// The factor by the bodies' extents: small bodies are scaled up so that their smallest extent
// becomes 1e-4, but never so far that the largest passes 100; the larger of the two documents'
// factors is used, at most 10000; bodies whose extents are all at least 1e-4 are never scaled.
TEST(BooleanScale, FollowsTheExtents) {
  struct Case {
    double smallest, largest, expected;
  };
  const Case extents[] = {
      {5e-5, 1, 2},    {1e-8, 10, 10},   {1e-4, 5, 1},      {2e-4, 1e6, 1},
      {1e-6, 1e-3, 100}, {1e-9, 1e-6, 1e5}, {1e-5, 20, 5},
  };
  for (const Case& c : extents)
    EXPECT_NEAR(BooleanScaleFromExtents(std::min(c.smallest, 1e-4), c.largest), c.expected, 1e-9 * c.expected)
        << c.smallest << " by " << c.largest;
  const Case both[] = {{2, 10, 10}, {10, 2, 10}, {1e5, 1, 10000}, {1, 1e6, 10000}, {1, 1, 1}};
  for (const Case& c : both) EXPECT_EQ(BooleanScaleOfBoth(c.smallest, c.largest), c.expected);
}

// Real bodies 5e-5 thin: the factor is 2, and the results, scaled back by 0.5, have OCCT's
// volumes where the bodies lie.
TEST_F(VolumeComparisonTest, SmallBodiesAreScaledAndScaledBack) {
  OpenTwo(Box("thin-a.crvprt", gp_Pnt(0, 0, 0), 5e-5, 1, 1), Box("thin-b.crvprt", gp_Pnt(0, 0.5, 0), 5e-5, 1, 1));
  CAddInDoc::BodyList raw;
  m_doc1->GetBodies(0, raw);
  qmnvtBodies bodies;
  for (IBody2* body : raw) bodies.push_back(com::ComPtr<IBody2>::Attach(body));
  EXPECT_NEAR(ComputeBooleanScale(bodies), 2.0, 1e-6);
  CDiffSet* set = NewSet();
  ASSERT_EQ(RunVolumeComparison(*set, m_doc1, m_doc2, mil_transform::identity()), qmnvtVolumeDone);
  ExpectOracle(*set);
  ASSERT_EQ(set->GetAmBBodies().size(), 1u);
  double box[6];
  ASSERT_EQ(set->GetAmBBodies()[0]->IGetBodyBox(box), S_OK);
  EXPECT_NEAR(box[4] - box[1], 0.5, 1e-6) << "the result lies where A does";
  EXPECT_NEAR(box[3] - box[0], 5e-5, 1e-7);
}

// The cutting axis: the largest extent first (x before y before z only when strictly larger,
// so ties give z), then the larger of the other two, the later of them on a tie.
TEST(CutAxis, RanksTheExtentsAsWritten) {
  struct Case {
    double e[3];
    int order[3];
  };
  const Case cases[] = {
      {{3, 2, 1}, {0, 1, 2}}, {{1, 3, 2}, {1, 2, 0}}, {{1, 2, 3}, {2, 1, 0}}, {{2, 2, 1}, {2, 1, 0}},
      {{2, 1, 2}, {2, 0, 1}}, {{1, 2, 2}, {2, 1, 0}}, {{1, 1, 1}, {2, 1, 0}}, {{3, 1, 1}, {0, 2, 1}},
      {{1, 3, 1}, {1, 2, 0}},
  };
  for (const Case& c : cases)
    for (int rank = 0; rank < 3; ++rank)
      EXPECT_EQ(RankedCutAxis(c.e, rank), c.order[rank]) << c.e[0] << " " << c.e[1] << " " << c.e[2] << " rank " << rank;
}

// A box cut by the plane through its centre square to its longest side: two halves, the one
// whose farthest point along the normal lies on the plane below; the next attempt cuts across
// the next axis.
TEST_F(VolumeComparisonTest, CutsThroughTheBoxCentre) {
  OpenTwo(Box("long.crvprt", gp_Pnt(0, 0, 0), 0.02, 0.04, 0.01), Box("other.crvprt", gp_Pnt(0, 0, 0), 0.01, 0.01, 0.01));
  CAddInDoc::BodyList raw;
  m_doc1->GetBodies(0, raw);
  ASSERT_EQ(raw.size(), 1u);
  com::ComPtr<IBody2> body = com::ComPtr<IBody2>::Attach(raw[0]);
  for (short first : {short(0), short(1)}) {
    SCOPED_TRACE(first);
    qmnvtBodies above, below;
    qmnvtCutPlane plane;
    short attempt = first;
    int code = -1;
    ASSERT_TRUE(SplitBodyByPlane(body.Get(), above, below, plane, attempt, code));
    EXPECT_EQ(attempt, first);
    EXPECT_EQ(plane.axis, first == 0 ? 1 : 0) << "y is longest, then x";
    EXPECT_NEAR(plane.centre[plane.axis], first == 0 ? 0.02 : 0.01, 1e-9);
    ASSERT_EQ(above.size(), 1u);
    ASSERT_EQ(below.size(), 1u);
    double high[6], low[6];
    above[0]->IGetBodyBox(high);
    below[0]->IGetBodyBox(low);
    EXPECT_NEAR(low[3 + plane.axis], plane.centre[plane.axis], 1e-6);
    EXPECT_NEAR(high[plane.axis], plane.centre[plane.axis], 1e-6);
    EXPECT_NEAR(BodyVolume(above[0].Get()) + BodyVolume(below[0].Get()), 0.02 * 0.04 * 0.01, 1e-12);
  }
  EXPECT_NEAR(BodyVolume(body.Get()), 0.02 * 0.04 * 0.01, 1e-12) << "the body itself is not cut";
}

// With the first operation failed by the host, the retry cuts the bodies by the centre planes,
// computes the pieces and unites them: a subtraction keeps the pieces no tool reaches, an
// intersection drops them, and both equal OCCT's results.
struct VcFallbackCase {
  const char* name;
  bool plates;
  int failedOperation;  // 0 A - B, 1 B - A, 2 A and B: the operation the injection hits
};

class VolumeFallback : public VolumeComparisonTest, public ::testing::WithParamInterface<VcFallbackCase> {};

TEST_P(VolumeFallback, EqualsOcctAfterTheRetryOnPieces) {
  const VcFallbackCase& c = GetParam();
  if (c.plates) {
    OpenTwo(CopySample("plate-a.crvprt"), CopySample("plate-b.crvprt"));
  } else {
    // A bar along x and a block near its far end: the plane x = 0.02 leaves the near half
    // without a tool.
    OpenTwo(Box("bar.crvprt", gp_Pnt(0, 0, 0), 0.04, 0.01, 0.01),
            Box("block.crvprt", gp_Pnt(0.03, -0.005, 0.002), 0.005, 0.02, 0.005));
  }
  // The operations come in the order A - B, B - A, A and B, each first on whole bodies: the
  // first request of the chosen one fails.
  struct Counter {
    int operations = 0, target = 0, wholeBodyCalls = 0;
    bool armed = true;
  } counter;
  counter.target = c.failedOperation;
  requestlog::SetObserver(
      [](std::string_view name, void* data) {
        auto* k = static_cast<Counter*>(data);
        if (name == "IModeler::ICreatePlanarSheet") k->armed = false;
        if (name != "IBody2::IOperations" || !k->armed) return;
        if (k->wholeBodyCalls++ == k->target) {
          requestlog::InjectAnswer("IBody2::IOperations", HOST_BOOLEAN_FAILED, 1);
          k->armed = false;
        }
      },
      &counter);
  CDiffSet* set = NewSet();
  const int result = RunVolumeComparison(*set, m_doc1, m_doc2, mil_transform::identity());
  requestlog::SetObserver(nullptr, nullptr);
  ASSERT_EQ(result, qmnvtVolumeDone);
  EXPECT_EQ(set->m_AmBResult, 0);
  EXPECT_EQ(set->m_BmAResult, 0);
  EXPECT_EQ(set->m_CommonResult, 0);
  ExpectOracle(*set);
  if (!c.plates) {
    // The pieces that touch are one body again: as many as OCCT's results hold.
    const TopoDS_Shape a = SolidsOf(m_doc1), b = SolidsOf(m_doc2);
    EXPECT_EQ(int(set->GetAmBBodies().size()), SolidCount(BRepAlgoAPI_Cut(a, b).Shape()));
    EXPECT_EQ(int(set->GetCommonBodies().size()), SolidCount(BRepAlgoAPI_Common(a, b).Shape()));
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, VolumeFallback,
                         ::testing::Values(VcFallbackCase{"bar_subtraction", false, 0},
                                           VcFallbackCase{"bar_intersection", false, 2},
                                           VcFallbackCase{"plates_subtraction", true, 1},
                                           VcFallbackCase{"plates_intersection", true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// An exception inside the retry gives the operation code 1058 and its text.
TEST_F(VolumeComparisonTest, AnExceptionInTheRetryGives1058) {
  OpenTwo(CopySample("plate-a.crvprt"), CopySample("plate-b.crvprt"));
  requestlog::InjectAnswer("IBody2::IOperations", HOST_BOOLEAN_FAILED, 1);
  requestlog::SetObserver(
      [](std::string_view name, void*) {
        if (name == "IModeler::ICreatePlanarSheet") throw std::runtime_error("the host failed");
      },
      nullptr);
  CDiffSet* set = NewSet();
  const int result = RunVolumeComparison(*set, m_doc1, m_doc2, mil_transform::identity());
  requestlog::SetObserver(nullptr, nullptr);
  EXPECT_EQ(result, qmnvtVolumeDone) << "the other two operations succeed";
  EXPECT_EQ(set->m_AmBResult, kNvtFallbackException);
  EXPECT_TRUE(set->GetAmBBodies().empty());
  set->m_VolDiffStatus = DiffStatusDone;
  CResHandleScope scope(m_pTheApp->GetResourceHandle());
  EXPECT_EQ(set->GetVolumeMessage().str(), LoadResString(110).str() + ": " + LoadResString(2843).str() + "\r\n");
}

// A host that fails every operation on the pieces: the retry stops after its passes, hidden
// progress window or not, and the operation fails instead of answering a part of the result.
TEST_F(VolumeComparisonTest, TheRetryIsBoundedAndFailsWhenPiecesRemain) {
  // B holds A: every piece of A has a piece of B to be subtracted from.
  OpenTwo(Box("a.crvprt", gp_Pnt(0, 0, 0), 0.02, 0.02, 0.02), Box("b.crvprt", gp_Pnt(-0.005, -0.005, -0.005), 0.03, 0.03, 0.03));
  // (An empty result is answered before any verdict: the attempts fail as requests.)
  struct Counter {
    bool cutting = false;
    int attempts = 0;
  } counter;
  // Cuts by a sheet succeed; every other operation fails.
  requestlog::SetObserver(
      [](std::string_view name, void* data) {
        auto* k = static_cast<Counter*>(data);
        if (name == "IModeler::ICreatePlanarSheet") k->cutting = true;
        if (name != "IBody2::IOperations") return;
        if (k->cutting) {
          k->cutting = false;
          return;
        }
        ++k->attempts;
        requestlog::InjectFailure("IBody2::IOperations", E_FAIL, 1);
      },
      &counter);
  CAddInDoc::BodyList a, b;
  m_doc1->GetBodies(0, a);
  m_doc2->GetBodies(0, b);
  qmnvtBodies results;
  int code = -1;
  bool carryOn = true;
  EXPECT_TRUE(BooleanBodiesFallback(qmnvtBooleanSubtract, a[0], 1, &b[0], code, results, carryOn));
  requestlog::SetObserver(nullptr, nullptr);
  EXPECT_EQ(code, kNvtFallbackIncomplete);
  EXPECT_TRUE(carryOn);
  // Pass 1 tries the body, each later pass the halves of the one before.
  EXPECT_EQ(counter.attempts, (1 << kNvtFallbackMaxPasses) - 1);
  EXPECT_TRUE(results.empty());
  for (auto* list : {&a, &b})
    for (IBody2* body : *list) body->Release();
}

// Pieces that touch are united into one body, pieces apart stay apart.
TEST_F(VolumeComparisonTest, MergesTouchingPieces) {
  OpenTwo(Box("left.crvprt", gp_Pnt(0, 0, 0), 0.01, 0.01, 0.01), Box("right.crvprt", gp_Pnt(0.01, 0, 0), 0.01, 0.01, 0.01));
  host::HostDocument* away = Open(Box("away.crvprt", gp_Pnt(0.05, 0, 0), 0.01, 0.01, 0.01));
  qmnvtBodies pieces;
  for (CAddInDoc* doc : {m_doc1, m_doc2, WrapperOf(away)}) {
    CAddInDoc::BodyList raw;
    doc->GetBodies(0, raw);
    for (IBody2* body : raw) {
      com::ComPtr<IBody2> copy;
      body->ICopy(copy.Put());
      pieces.push_back(copy);
      body->Release();
    }
  }
  MergeResultPieces(pieces);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_NEAR(Sum(pieces), 3e-6, 1e-15);
  double volumes[2] = {BodyVolume(pieces[0].Get()), BodyVolume(pieces[1].Get())};
  EXPECT_NEAR(std::max(volumes[0], volumes[1]), 2e-6, 1e-15) << "the two that touch are one";
}

// The texts of the host's codes and of the outcomes.
TEST_F(VolumeComparisonTest, TextsOfCodesAndOutcomes) {
  OpenTwo(Box("a.crvprt", gp_Pnt(0, 0, 0), 0.01, 0.01, 0.01), Box("b.crvprt", gp_Pnt(0, 0, 0), 0.01, 0.01, 0.02));
  CResHandleScope scope(m_pTheApp->GetResourceHandle());
  auto text = [](int id) { return LoadResString(id).str(); };
  const std::pair<int, int> codes[] = {{1, 2846},   {2, 2847},   {3, 2853},   {4, 2854},    {5, 2887},
                                       {7, 2852},   {96, 2850},  {543, 2849}, {545, 2851},  {547, 2842},
                                       {972, 2848}, {1040, 2844}, {1058, 2843}, {1067, 2855}, {-1, 2845}};
  for (const auto& [code, message] : codes) {
    EXPECT_FALSE(text(message).empty()) << message;
    EXPECT_EQ(BooleanErrorText(code).str(), text(message)) << code;
  }
  for (int code : {0, 6, 8, 1000}) EXPECT_TRUE(BooleanErrorText(code).IsEmpty()) << code;

  CDiffSet* set = NewSet();
  struct Case {
    int amb, bma, common;
    DiffStatus status;
    std::string expected;
  };
  const Case cases[] = {
      {0, 6, 0, DiffStatusDone, ""},
      {2, 0, 0, DiffStatusDone, text(110) + ": " + text(2847) + "\r\n"},
      {0, 3, 1058, DiffStatusDone, text(111) + ": " + text(2853) + "\r\n" + text(112) + ": " + text(2843)},
      {4, 2, -1, DiffStatusDone,
       text(110) + ": " + text(2854) + "\r\n" + text(111) + ": " + text(2847) + "\r\n" + text(112) + ": " + text(2845)},
      {2, 0, 0, DiffStatusFailed, text(179)},      {6, 6, 0, DiffStatusNoDifference, text(2824)},
      {0, 0, 0, DiffStatusNothingInCommon, text(235)}, {-1, -1, -1, DiffStatusOther, text(2825)},
      {2, 2, 2, DiffStatusNotRun, ""},
  };
  for (const Case& c : cases) {
    set->m_AmBResult = c.amb;
    set->m_BmAResult = c.bma;
    set->m_CommonResult = c.common;
    set->m_VolDiffStatus = c.status;
    EXPECT_EQ(set->GetVolumeMessage().str(), c.expected) << c.amb << " " << c.bma << " " << c.common << " " << c.status;
  }
}

// Identical volumes: only common material, every operation a success.
TEST_F(VolumeComparisonTest, ClassifiesIdenticalVolumes) {
  OpenTwo(Box("a.crvprt", gp_Pnt(0, 0, 0), 0.01, 0.01, 0.01), Box("b.crvprt", gp_Pnt(0, 0, 0), 0.01, 0.01, 0.02));
  CDiffSet* set = NewSet();
  ASSERT_EQ(RunVolumeComparison(*set, m_doc1, m_doc2, mil_transform::identity()), qmnvtVolumeDone);
  set->m_VolDiffStatus = DiffStatusDone;
  EXPECT_EQ(ClassifyVolumeResult(*set), 0) << "B has more";
  // What B has more of gone, the common body alone is left.
  for (IBody2* body : m_doc2->GetSubtractBodies()) body->Release();
  m_doc2->GetSubtractBodies().clear();
  EXPECT_EQ(ClassifyVolumeResult(*set), 2);
  set->m_CommonResult = 2;
  EXPECT_EQ(ClassifyVolumeResult(*set), 0);
}

// The result document's title: the names of both documents; while an open document has it,
// _1, _2 ... up to _100, and the 102nd of the same names gets _101 without asking.
TEST_F(VolumeComparisonTest, ResultDocumentTitles) {
  OpenTwo(Box("alpha.crvprt", gp_Pnt(0, 0, 0), 0.01, 0.01, 0.01), Box("beta.crvprt", gp_Pnt(0, 0, 0), 0.01, 0.01, 0.02));
  CDiffSet* set = NewSet();
  CResHandleScope scope(m_pTheApp->GetResourceHandle());
  CString expectedBase;
  expectedBase.Format(LoadResString(69).str().c_str(), "alpha", m_doc2->GetTitle());
  const std::string base = CPathSplitter(expectedBase).GetFileTitle().str();
  const std::string extension = LoadResString(kNvtStrPartExtension).str();
  EXPECT_EQ(set->MakeResultDocumentTitle().str(), base + extension);
  for (int n = 0; n <= 100; ++n) {
    CAddInDoc* doc = m_pTheApp->OpenNewDoc();
    ASSERT_NE(doc, nullptr);
    const std::string title = n == 0 ? base + extension : base + "_" + std::to_string(n) + extension;
    ASSERT_TRUE(doc->SetTitle(CString(title.c_str())));
    const std::string next = base + "_" + std::to_string(n + 1) + extension;
    EXPECT_EQ(set->MakeResultDocumentTitle().str(), next) << n;
  }
  // _101 is not asked after: an open document of that title does not move it on.
  CAddInDoc* last = m_pTheApp->OpenNewDoc();
  ASSERT_TRUE(last && last->SetTitle(CString((base + "_101" + extension).c_str())));
  EXPECT_EQ(set->MakeResultDocumentTitle().str(), base + "_101" + extension);
}

}  // namespace
}  // namespace halvory::test
