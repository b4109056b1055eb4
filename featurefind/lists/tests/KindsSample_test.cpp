// The generated sample of every kind: each of the part document's lists finds its one feature
// there and nothing of the others; each feature written with its twin's values (the second
// sample's) leaves bodies Open CASCADE finds valid and changes the part's volume by what Open
// CASCADE gives for the two sets of values.
#include <BOPAlgo_PaveFiller.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <algorithm>
#include <iterator>
#include <cmath>
#include <filesystem>
#include <functional>
#include <gp_Pnt.hxx>
#include <sstream>

#include "controls/MyTreeCtrl.h"
#include "featurefind/lists/tests/ListFixture.h"
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "framework/BstrArg.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/geometry/BodyStore.h"
#include "samples/FindReplaceTypes.h"

namespace fs = std::filesystem;

namespace halvory::test {
namespace {

namespace ty = samples::findreplace::types;

const ty::Values& A = ty::PartA();
const ty::Values& B = ty::PartB();

double Stud() { return fr::kPi * ty::kStudRadius * ty::kStudRadius * ty::kStudHeight; }

// Open CASCADE's loft between two squares about (x, y), each grown by `grow`.
TopoDS_Shape Lofted(double x, double y, double half1, double z1, double half2, double z2, double grow) {
  BRepOffsetAPI_ThruSections loft(Standard_True, Standard_False);
  for (const auto& [half, z] : {std::pair{half1 + grow, z1}, std::pair{half2 + grow, z2}})
    loft.AddWire(BRepBuilderAPI_MakePolygon(gp_Pnt(x - half, y - half, z), gp_Pnt(x + half, y - half, z),
                                            gp_Pnt(x + half, y + half, z), gp_Pnt(x - half, y + half, z), Standard_True)
                     .Wire());
  loft.Build();
  EXPECT_TRUE(loft.IsDone());
  return loft.Shape();
}

// The walls of a loft: the loft grown by `out` less the one shrunk by `in`.
double LoftWalls(double x, double y, double half1, double z1, double half2, double z2, double out, double in) {
  return CheckedShapeVolume(
      BRepAlgoAPI_Cut(Lofted(x, y, half1, z1, half2, z2, out), Lofted(x, y, half1, z1, half2, z2, -in)).Shape());
}

double BossLoftWall(double t) {
  return LoftWalls(ty::kLoftX, ty::kLoftY, ty::kLoftBottomHalf, 0, ty::kLoftTopHalf, ty::kLoftHeight, t, 0);
}
double CutLoftWall(double t) {
  return LoftWalls(ty::Place(10), ty::kFrontY, ty::kLoftCutTopHalf, ty::kTop, ty::kLoftCutBottomHalf,
                   ty::kTop - ty::kLoftCutDepth, t / 2, t / 2);
}

// The ring between 2 and 5 mm from a revolution's axis, turned by `angle`, `height` high.
double Ring(double angle, double height) { return angle / 2 * (0.005 * 0.005 - 0.002 * 0.002) * height; }

double ShellCavity(double t) {
  return (ty::kShellBox.dx - 2 * t) * (ty::kShellBox.dy - 2 * t) * (ty::kShellBox.dz - t);
}

double Drilled(const ty::Values& v) {
  return occt_pieces::DrilledPlate(0, {"", 0, v.holeDiameter, v.holeDepth, false, 0.0, false, false, false, false});
}
double WizardDrilled(const ty::Values& v) {
  return occt_pieces::DrilledWizardPiece(0, {"", 10, 0, v.wizardDiameter, v.wizardDepth, v.counterboreDiameter,
                                             v.counterboreDepth, 0, 0, 0, 0, 0, fr::kDrillPoint, false});
}
double Chamfered(const ty::Values& v) {
  return occt_pieces::ChamferedPost(
      0, {"", 1, v.chamferDistance, 0.0, v.chamferAngle, {0, 0, 0}, false, false, true, false});
}
// Open CASCADE's post (20 x 20 x 10 mm) with the edge between its top and its front rounded from
// r0 at one end to r1 at the other.
double RoundedPost(double r0, double r1) {
  const TopoDS_Shape post = BRepPrimAPI_MakeBox(0.02, 0.02, 0.01).Shape();
  BRepFilletAPI_MakeFillet round(post);
  for (TopExp_Explorer e(post, TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
    const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge)), b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
    if (std::abs(a.Y()) < 1e-12 && std::abs(b.Y()) < 1e-12 && std::abs(a.Z() - 0.01) < 1e-12 &&
        std::abs(b.Z() - 0.01) < 1e-12)
      round.Add(r0, r1, edge);
  }
  round.Build();
  EXPECT_TRUE(round.IsDone());
  return CheckedShapeVolume(round.Shape());
}

// The kinds that change the plate they stand on as a whole: the patterns, the mirror, the rib,
// the revolution and the scale.
constexpr const char* kPlateWide[] = {"TypeLinearPattern", "TypeCircularPattern", "TypeCurvePattern",
                                      "TypeMirror",        "TypeTablePattern",    "TypeSketchPattern",
                                      "TypeRib",           "TypeRevolve",         "TypeScale"};

// A list's own reading of a host feature: the model its search makes of each feature it walks.
struct ModelReader : qmFeatureList {
  using qmFeatureList::CreateModel;
};

class KindsSampleTest : public ListTest {
 protected:
  const char* SampleFile() const override { return "findreplace-types.crvprt"; }
  // The radii of a variable fillet's entries, as the host keeps them.
  std::vector<double> Radii(const char* name) {
    com::ComPtr<IFeatureData> data;
    HostFeature(m_doc, name)->GetDefinition(data.Put());
    BSTR text = nullptr;
    if (!data || FAILED(data->GetText(BstrArg(CString("ItemRadii")), &text)) || !text) return {};
    std::istringstream in(com::ToString(text));
    SysFreeString(text);
    std::vector<double> radii;
    for (double r = 0; in >> r;) radii.push_back(r);
    return radii;
  }
  // The part's solids as the host has them now, each as its text.
  std::vector<std::string> Solids() {
    std::vector<std::string> solids;
    for (const auto& body : m_doc->Bodies()) {
      long type = -1;
      body->GetType(&type);
      if (type != HOST_BODY_SOLID) continue;
      std::string text, why;
      EXPECT_EQ(platform::BodyToBrepText(body.Get(), &text, &why), S_OK) << why;
      solids.push_back(std::move(text));
    }
    std::sort(solids.begin(), solids.end());
    return solids;
  }
  // The solids of `these` that `others` does not hold too, one compound.
  static TopoDS_Shape OnlyIn(const std::vector<std::string>& these, const std::vector<std::string>& others) {
    std::vector<std::string> own;
    std::set_difference(these.begin(), these.end(), others.begin(), others.end(), std::back_inserter(own));
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (const std::string& text : own) {
      TopoDS_Shape shape;
      std::istringstream in(text);
      BRepTools::Read(shape, in, builder);
      if (!shape.IsNull()) builder.Add(all, shape);
    }
    return all;
  }
  // Open CASCADE's volume of what the feature adds less what it takes away: the part with the
  // roll-back bar after the feature and with it before, cut from each other (the solids the
  // feature leaves as they were drop out of both).
  double AddedByFeature(const char* name) {
    IFeatureManager* manager = m_doc->FeatureManager();
    const BstrArg feature{CString(name)};
    VARIANT_BOOL moved = VARIANT_FALSE;
    EXPECT_EQ(manager->EditRollback(3, feature, &moved), S_OK);
    EXPECT_EQ(moved, VARIANT_TRUE);
    const std::vector<std::string> before = Solids();
    EXPECT_EQ(manager->EditRollback(4, feature, &moved), S_OK);
    const std::vector<std::string> after = Solids();
    manager->EditRollback(1, nullptr, &moved);
    const TopoDS_Shape with = OnlyIn(after, before), without = OnlyIn(before, after);
    // Both cuts from Open CASCADE's one intersection of the two.
    TopTools_ListOfShape both;
    both.Append(with);
    both.Append(without);
    BOPAlgo_PaveFiller intersection;
    intersection.SetArguments(both);
    intersection.Perform();
    EXPECT_FALSE(intersection.HasErrors());
    const auto cut = [&](const TopoDS_Shape& from, const TopoDS_Shape& away) {
      BRepAlgoAPI_Cut op(intersection);
      TopTools_ListOfShape arguments, tools;
      arguments.Append(from);
      tools.Append(away);
      op.SetArguments(arguments);
      op.SetTools(tools);
      op.Build();
      return op.Shape();
    };
    return ShapeVolume(cut(with, without)) - ShapeVolume(cut(without, with));
  }
  // The kinds whose volume is checked by Open CASCADE's cut in this sample: the plate-wide ones
  // change the whole plate late in the tree, whose cut alone takes seconds (PlateWideKindsTest
  // cuts them on small plates of their own).
  static bool CutFromThePart(const std::string& name) {
    for (const char* wide : kPlateWide)
      if (name == wide) return false;
    return true;
  }
  // A search with the criteria a pick of the feature gives; the list of mirrors, which takes no
  // criteria, lists every mirror.
  void FindByPick(qmFeatureList* list, const char* name) {
    list->ResetFindValues();
    CString kind;
    if (list->GetClassName(kind) != "qmMirrorList") {
      ASSERT_TRUE(list->TakeFindValuesFromFeature(HostFeature(m_doc, name).Get()));
    }
    RunFind(list);
  }
};

// Each list, its criteria taken from the kind's feature as a pick gives them, finds that feature
// alone: no other feature of the part has its kind and values. In the scope of a similar volume
// (no tolerance) the pick finds itself; the volume it is measured by is Open CASCADE's of what
// the feature adds to the part less what it takes away.
TEST_F(KindsSampleTest, EveryListFindsItsFeatureByAPick) {
  const auto& slots = PartListSlots();
  ASSERT_EQ(ty::KindFeatures().size(), slots.size());
  for (size_t k = 0; k < slots.size(); ++k) {
    const ty::KindFeature& kind = ty::KindFeatures()[k];
    SCOPED_TRACE(kind.name);
    EXPECT_STREQ(slots[k].className, kind.list);
    qmFeatureList* list = m_part->GetList(int(k));
    ASSERT_NE(list, nullptr);
    FindByPick(list, kind.name);
    EXPECT_EQ(NamesOf(list->found), std::vector<std::string>{kind.name});
    EXPECT_EQ(Rows(), std::vector<std::string>{kind.name});

    // The pick's volume by the roll-back bar, as the scope of a similar volume measures it.
    double volume = 0;
    ASSERT_TRUE(qmFeatureList::MeasureFeatureVolume(CString(kind.name), volume));
    if (CutFromThePart(kind.name)) {
      const double cut = AddedByFeature(kind.name);
      // Within what Open CASCADE's integration of the variable fillet's surface gives.
      EXPECT_NEAR(volume, cut, 1e-5 * std::abs(cut) + 1e-15);
    }
    m_sheet->GetResultTree()->ResetTree();
    list->ResetSelected();
    list->DeleteFound();
    list->ResetFindValues();
    list->FindBySimilarVolume(true, true, 1, HostFeature(m_doc, kind.name).Get(), 0, volume);
    // The reset criteria of the sweep and loft lists take solid ones only: the thin sample ones
    // are not looked at.
    const bool thin = kind.name == std::string("TypeSweep") || kind.name == std::string("TypeSweepCut") ||
                      kind.name == std::string("TypeLoft") || kind.name == std::string("TypeLoftCut");
    EXPECT_EQ(NamesOf(list->found), thin ? std::vector<std::string>{} : std::vector<std::string>{kind.name});
  }
  ExpectBodiesValid();
}

// The plate-wide kinds with the second sample's values, each on a small plate of its own (10 mm
// thick, y from 45 to 75 mm, under the back row's seeds, the rib's wall and the ring), the
// scale of every body last: a cut of the part with and without a feature is a cut of small
// bodies.
class PlateWideKindsTest : public KindsSampleTest {
 protected:
  const char* SampleFile() const override { return "plate-wide-kinds.crvprt"; }
  void WritePart(const std::string& path) const override {
    fr::Builder b;
    const std::pair<double, double> plates[] = {{0.005, 0.035}, {0.036, 0.057}, {0.062, 0.095}, {0.096, 0.115},
                                                {0.125, 0.145}, {0.155, 0.18},  {0.185, 0.217}, {0.219, 0.232}};
    for (size_t k = 0; k < std::size(plates); ++k)
      b.BoxBoss("Plate" + std::to_string(k + 1),
                {plates[k].first, 0.045, 0, plates[k].second - plates[k].first, 0.03, ty::kTop});
    b.BoxBoss("RibWall", ty::kRibWall);
    ty::BackRowSeeds(b);
    ty::BackRowPatterns(b, B);
    ty::RibAndRing(b, B);
    ty::ScaleAll(b, B);
    const host::FileResult written = host::WriteDocumentFile(path, b.Model());
    ASSERT_TRUE(written.ok) << written.message;
  }
};

// Each plate-wide kind's volume, as the scope of a similar volume measures it by the roll-back
// bar, is Open CASCADE's of what the feature adds to the part less what it takes away.
TEST_F(PlateWideKindsTest, EachVolumeIsOpenCascadesCutOfThePartWithAndWithoutIt) {
  ASSERT_EQ(m_doc->Bodies().size(), 8u);
  for (const char* name : kPlateWide) {
    SCOPED_TRACE(name);
    double volume = 0;
    ASSERT_TRUE(qmFeatureList::MeasureFeatureVolume(CString(name), volume));
    const double cut = AddedByFeature(name);
    // Each adds at least one stud's worth: a copy, the rib's wall, the half ring, a tenth larger.
    EXPECT_GT(cut, Stud() / 2);
    EXPECT_NEAR(volume, cut, 1e-9 * cut);
  }
  ExpectBodiesValid();
}

// A kind's feature, the parameter its twin's value must reach (none: the kind keeps no number
// the twin changes) and Open CASCADE's change of the part's volume from A's values to B's.
struct Written {
  const char* name;
  const char* parameter;
  double value;
  std::function<double(double volume)> change;
};

TEST_F(KindsSampleTest, EachFeatureWrittenWithItsTwinsValuesGivesOpenCascadesVolume) {
  const fs::path twinPath = fs::path(m_dir.Path()) / "findreplace-types-b.crvprt";
  fs::copy_file(fs::path(HALVORY_SAMPLES_DIR) / "findreplace-types-b.crvprt", twinPath,
                fs::copy_options::overwrite_existing);
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* twin = m_host->Open(twinPath.string(), 0, host::kOpenSilent, "", errors, warnings, reason);
  ASSERT_NE(twin, nullptr) << reason;
  // The sample stays the active and current document; the twin only gives its features' values.
  m_host->Activate(m_doc);
  ASSERT_EQ(GetRVNApp()->GetCurrentDoc()->GetModelDoc(), m_doc->AsModelDoc());

  const fr::DraftSample draftA{"", 0, A.draftAngle, false, ty::kDraftTower, {}};
  const double sweepR = ty::kSweepRadius, cutR = ty::kSweepCutRadius;
  // In the tree's order: the scale, last, multiplies what the others made.
  const std::vector<Written> rows = {
      {"TypeShell", "Thickness", B.shellThickness,
       [&](double) { return ShellCavity(A.shellThickness) - ShellCavity(B.shellThickness); }},
      {"TypeHole", "Diameter", B.holeDiameter, [&](double) { return Drilled(B) - Drilled(A); }},
      {"TypeWizardHole", "HoleDiameter", B.wizardDiameter, [&](double) { return WizardDrilled(B) - WizardDrilled(A); }},
      {"TypeChamfer", "Distance", B.chamferDistance, [&](double) { return Chamfered(B) - Chamfered(A); }},
      {"TypeFillet", "Radius", B.filletRadius,
       [&](double) {
         return RoundedPost(B.filletRadius, B.filletRadius) - RoundedPost(A.filletRadius, A.filletRadius);
       }},
      // The entries' radii are what the variable fillet keeps (its text of radii).
      {"TypeVarFillet", "ItemRadii", 0,
       [&](double) { return RoundedPost(B.varStart, B.varEnd) - RoundedPost(A.varStart, A.varEnd); }},
      {"TypeDome", "Height", B.domeHeight,
       [&](double) { return occt_pieces::DomedPost(0, B.domeHeight) - occt_pieces::DomedPost(0, A.domeHeight); }},
      {"TypeDraft", "Angle", B.draftAngle, nullptr},
      {"TypeBoss", "Depth", B.bossDepth,
       [&](double) { return fr::kPi * ty::kExtrudeRadius * ty::kExtrudeRadius * (B.bossDepth - A.bossDepth); }},
      {"TypeCut", "Depth", B.cutDepth,
       [&](double) { return fr::kPi * ty::kExtrudeRadius * ty::kExtrudeRadius * (A.cutDepth - B.cutDepth); }},
      {"TypeGroove", "Angle", B.grooveAngle,
       [&](double) { return Ring(A.grooveAngle, 0.004) - Ring(B.grooveAngle, 0.004); }},
      {"TypeSweepCut", "Thickness", B.sweepCutWall,
       [&](double) { return 2 * fr::kPi * cutR * (A.sweepCutWall - B.sweepCutWall) * ty::kSweepCutRun; }},
      {"TypeLoftCut", "Thickness", B.loftCutWall,
       [&](double) { return CutLoftWall(A.loftCutWall) - CutLoftWall(B.loftCutWall); }},
      {"TypeLinearPattern", "Count", double(B.linearCount),
       [&](double) { return double(B.linearCount - A.linearCount) * Stud(); }},
      {"TypeCircularPattern", "Count", double(B.circularCount),
       [&](double) { return double(B.circularCount - A.circularCount) * Stud(); }},
      {"TypeCurvePattern", "Count", double(B.curveCount),
       [&](double) { return double(B.curveCount - A.curveCount) * Stud(); }},
      // The lists of driven patterns and of mirrors only find: their rows are suppressions.
      {"TypeTablePattern", nullptr, 0, [&](double) { return -double(A.tablePoints.size() / 2) * Stud(); }},
      // One of the sketch's points is the peg's own place.
      {"TypeSketchPattern", nullptr, 0, [&](double) { return -double(A.sketchPoints.size() / 2 - 1) * Stud(); }},
      {"TypeMirror", nullptr, 0, [&](double) { return -Stud(); }},
      {"TypeRib", "Thickness", B.ribThickness,
       [&](double) {
         return 0.5 * (ty::kRibX1 - ty::kRibX0) * (ty::kRibZ0 - ty::kRibZ1) * (B.ribThickness - A.ribThickness);
       }},
      {"TypeRevolve", "Angle", B.revolveAngle,
       [&](double) { return Ring(B.revolveAngle, 0.006) - Ring(A.revolveAngle, 0.006); }},
      {"TypeSweep", "Thickness", B.sweepWall,
       [&](double) {
         return fr::kPi * ty::kSweepRun *
                ((sweepR + B.sweepWall) * (sweepR + B.sweepWall) - (sweepR + A.sweepWall) * (sweepR + A.sweepWall));
       }},
      {"TypeLoft", "Thickness", B.loftWall,
       [&](double) { return BossLoftWall(B.loftWall) - BossLoftWall(A.loftWall); }},
      {"TypeScale", "Factor", B.scaleFactor,
       [&](double volume) { return volume * (std::pow(B.scaleFactor / A.scaleFactor, 3) - 1); }},
  };
  ASSERT_EQ(rows.size(), ty::KindFeatures().size());
  for (const Written& row : rows) {
    SCOPED_TRACE(row.name);
    int slot = -1;
    for (size_t k = 0; k < ty::KindFeatures().size(); ++k)
      if (std::string(ty::KindFeatures()[k].name) == row.name) slot = int(k);
    ASSERT_GE(slot, 0);
    qmFeatureList* list = m_part->GetList(slot);
    FindByPick(list, row.name);
    modFeature* feature = FoundNamed(list, row.name);
    ASSERT_NE(feature, nullptr);
    const double before = Volume();
    if (!row.parameter) {
      // Suppressed, the part loses the pattern's copies; unsuppressed, it has them again.
      Select(list, {row.name});
      RunSuppression(list, false, true);
      ExpectBodiesValid();
      EXPECT_NEAR(Volume() - before, row.change(before), 1e-6 * before);
      Select(list, {row.name});
      RunSuppression(list, false, false);
      EXPECT_NEAR(Volume(), before, 1e-6 * before);
      continue;
    }
    com::ComPtr<IFeature> twinFeature = HostFeature(twin, row.name);
    ASSERT_TRUE(twinFeature);
    const auto read = &ModelReader::CreateModel;
    std::unique_ptr<modFeature> model(
        (list->*read)(twinFeature.Get(), twin->AsModelDoc(), RvnFeatureTypeName(twinFeature.Get())));
    ASSERT_TRUE(model);
    EXPECT_TRUE(list->ApplyReplace(model.get(), feature));
    if (row.name == std::string("TypeVarFillet")) {
      EXPECT_EQ(Radii(row.name), (std::vector<double>{B.varStart, B.varEnd}));
      // The host's own start and end radii are the written ends too.
      EXPECT_NEAR(Parameter(row.name, "StartRadius"), B.varStart, 1e-12);
      EXPECT_NEAR(Parameter(row.name, "EndRadius"), B.varEnd, 1e-12);
    } else {
      EXPECT_NEAR(Parameter(row.name, row.parameter), row.value, 1e-12);
    }
    ExpectBodiesValid();
    const double change = Volume() - before;
    if (row.change) {
      EXPECT_NEAR(change, row.change(before), 1e-6 * before) << "change " << change;
    } else {
      // The tower's front turned from the one angle to the other, either way.
      const fr::DraftSample draftB{"", 0, B.draftAngle, false, ty::kDraftTower, {}};
      const double turned =
          occt_pieces::DraftedBlocks(draftB, B.draftAngle) - occt_pieces::DraftedBlocks(draftA, A.draftAngle);
      const double other =
          occt_pieces::DraftedBlocks(draftB, -B.draftAngle) - occt_pieces::DraftedBlocks(draftA, -A.draftAngle);
      EXPECT_NEAR(change, std::abs(change - turned) < std::abs(change - other) ? turned : other, 1e-6 * before);
    }
  }
  // Every value of the twin written: the part is the twin but for the driven patterns' points.
  const double points =
      double(B.tablePoints.size() - A.tablePoints.size() + B.sketchPoints.size() - A.sketchPoints.size()) / 2;
  EXPECT_NEAR(Volume(), VolumeOf(twin) - points * std::pow(B.scaleFactor, 3) * Stud(), 1e-6 * Volume());
}

}  // namespace
}  // namespace halvory::test
