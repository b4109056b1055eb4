// The paint wrappers of simple holes, chamfers, fillets, revolutions, extrusions and hole-wizard
// holes on parts made by the host's modeller: their lists, the rules between kinds and types,
// what the host holds after a paint, and the painted bodies against OCCT's own solids (Boolean
// differences without volume, Pappus's volumes, prisms).
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAdaptor_Curve.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "featuremodel/modFeature.h"
#include "paint/control/modCvdbrFeature.h"
#include "paint/control/moddbrParam.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrCvSet.h"
#include "paint/control/tests/DabrinoFixture.h"
#include "paint/control/tests/PaintBodies.h"
#include "paint/wrappers/modCvdbrExtrude.h"
#include "paint/wrappers/modCvdbrHoleChamferFillet.h"
#include "paint/wrappers/modCvdbrRevolve.h"
#include "paint/wrappers/modCvdbrWzdHole.h"
#include "platform/host/IBody2.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/geometry/HostGeometry.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace paint_solid_wrappers {

using namespace paint_parts;
using namespace paint_values;
namespace requestlog = platform::requestlog;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;
// The block every part starts from: 60 x 40 x 20 mm.
constexpr double kL = 0.06, kW = 0.04, kH = 0.02;

std::uint64_t Tag(long feature, std::uint32_t part) { return platform::FeatureFaceTag(feature, part); }
constexpr std::uint32_t kTop = platform::kTagEndCap;
constexpr std::uint32_t kBottom = platform::kTagStartCap;
// The block's sides by the rectangle's segments: front y = 0, right x = L, back y = W, left x = 0.
constexpr std::uint32_t kFront = platform::kTagSegment + 1;
constexpr std::uint32_t kRight = platform::kTagSegment + 2;
constexpr std::uint32_t kBack = platform::kTagSegment + 3;
constexpr std::uint32_t kLeft = platform::kTagSegment + 4;

platform::EntityReference EdgeBetween(long feature, std::uint32_t a, std::uint32_t b) {
  return {1, {Tag(feature, a), Tag(feature, b)}, 0};
}

long AddBlock(host::DocumentModel& model) {
  return WithSketch(model, "Boss", "Block", Flat(0, 0, kL, kW, 0), {{"Depth", Num(kH)}}).id;
}

// ---- Bodies ------------------------------------------------------------------------------------

using paint_bodies::DifferenceVolume;
using paint_bodies::ExpectSameSolid;
using paint_bodies::PartShape;
using paint_bodies::VolumeOf;

TopoDS_Shape Box() { return BRepPrimAPI_MakeBox(kL, kW, kH).Shape(); }

// The edge of the shape through a point, and the face beside it whose normal is `normal`.
TopoDS_Edge EdgeThrough(const TopoDS_Shape& shape, const gp_Pnt& point) {
  for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next()) {
    BRepAdaptor_Curve curve(TopoDS::Edge(ex.Current()));
    const gp_Pnt mid = curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter()));
    if (mid.Distance(point) < 1e-9) return TopoDS::Edge(ex.Current());
  }
  ADD_FAILURE() << "no edge at " << point.X() << " " << point.Y() << " " << point.Z();
  return {};
}

TopoDS_Face FaceBeside(const TopoDS_Shape& shape, const TopoDS_Edge& edge, const gp_Dir& normal) {
  TopTools_IndexedDataMapOfShapeListOfShape faces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, faces);
  const int i = faces.FindIndex(edge);
  if (i > 0)
    for (const TopoDS_Shape& f : faces(i)) {
      BRepAdaptor_Surface surface(TopoDS::Face(f));
      if (surface.GetType() != GeomAbs_Plane) continue;
      gp_Dir n = surface.Plane().Axis().Direction();
      if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
      if (n.IsEqual(normal, 1e-9)) return TopoDS::Face(f);
    }
  ADD_FAILURE() << "no face beside the edge";
  return {};
}

// ---- Fixture -----------------------------------------------------------------------------------

class SolidWrapperTest : public DabrinoTest {
 protected:
  void SetUp() override {
    DabrinoTest::SetUp();
    ASSERT_TRUE(StartApp());
    BuildPaintableIdTable();
  }

  // The factory's wrapper of the feature, prepared; a test failure and null when it is no W.
  template <class W>
  static std::unique_ptr<moddbrFeature> Made(qmdbrCvSet* set, host::HostDocument* doc, const char* name) {
    moddbrFeature* w = nullptr;
    EXPECT_TRUE(set->CreateWrapper(Feature(doc, name).Get(), doc->AsModelDoc2(), &w));
    std::unique_ptr<moddbrFeature> out(w);
    if (!dynamic_cast<W*>(w)) {
      ADD_FAILURE() << name << " is not wrapped as expected";
      return nullptr;
    }
    PrepareWrapper(w);
    return out;
  }
};

// ---- Simple holes ------------------------------------------------------------------------------

// Simple holes from the block's top: {name, x, y, diameter, depth, end condition, draft, angle}.
struct HoleSpec {
  const char* name;
  double x, y, diameter, depth;
  long end;
  bool draft;
  double angle;
};

host::DocumentModel HoleModel(const std::vector<HoleSpec>& holes) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  AddBlock(model);
  for (const HoleSpec& h : holes)
    WithSketch(model, "SketchHole", h.name, PointsAt(kH, {{h.x, h.y}}),
               {{"Diameter", Num(h.diameter)}, {"Depth", Num(h.depth)}, {"EndCondition", Long(h.end)},
                {"Draft", Bool(h.draft)}, {"DraftAngle", Num(h.angle)}});
  return model;
}

TEST_F(SolidWrapperTest, AHolesDepthGoesOnlyBetweenBlindHolesAndItsDraftAngleOnlyBetweenDraftedOnes) {
  host::DocumentModel model = HoleModel({
      {"Blind8", 0.008, 0.01, 0.006, 0.008, 0, false, 0.0},
      {"Blind5", 0.02, 0.01, 0.004, 0.005, 0, false, 0.0},
      {"Through", 0.032, 0.01, 0.005, 0.01, 1, false, 0.0},
      {"Through3", 0.044, 0.01, 0.003, 0.01, 1, false, 0.0},
      {"Blind4", 0.054, 0.01, 0.004, 0.004, 0, false, 0.0},
      {"Drafted", 0.008, 0.03, 0.004, 0.006, 0, true, 5 * kDeg},
      {"Straight", 0.02, 0.03, 0.005, 0.006, 0, false, 2 * kDeg},
      {"Drafted3", 0.032, 0.03, 0.004, 0.006, 0, true, 3 * kDeg},
  });
  host::HostDocument* doc = OpenModel("holes.crvprt", model);
  ASSERT_NE(doc, nullptr);
  struct Case {
    const char* source;
    const char* target;
    bool depthPainted;
    double depth, diameter;
    bool draft;
    double angle;
  };
  const Case cases[] = {
      // Both blind: depth and diameter.
      {"Blind8", "Blind5", true, 0.008, 0.006, false, 0.0},
      // A blind source onto a through hole: the diameter only; the target's depth stays.
      {"Blind8", "Through", false, 0.01, 0.006, false, 0.0},
      // A through source onto a blind hole: no depth either.
      {"Through3", "Blind4", false, 0.004, 0.003, false, 0.0},
      // The draft flag is never painted: a target without draft keeps none and its own angle.
      {"Drafted", "Straight", true, 0.006, 0.004, false, 2 * kDeg},
      // A source without draft leaves a drafted target's angle (the source's diameter is the
      // one the row before painted).
      {"Straight", "Drafted3", true, 0.006, 0.004, true, 3 * kDeg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " onto " + c.target);
    RecordingView view;
    qmdbrCvSet* set = SetOf(view, doc, c.source, doc, {c.target});
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    EXPECT_EQ(OwnIdsOf(painted), (std::vector<int>{3, 9, 1, 5, 7}));
    EXPECT_EQ(StateOf(painted, kDbrHoleBlind), kDbrStateExcluded);
    EXPECT_EQ(StateOf(painted, kDbrHoleDraft), kDbrStateExcluded);
    EXPECT_EQ(StateOf(painted, kDbrHoleDepth), c.depthPainted ? kDbrStateActive : kDbrStateExcluded);
    EXPECT_EQ(StateOf(painted, kDbrHoleDiameter), kDbrStateActive);
    EXPECT_TRUE(painted->PaintTypeParameters());
    GetDabrinoApp()->DeletePaintSet();
    com::ComPtr<IFeature> target = Feature(doc, c.target);
    EXPECT_DOUBLE_EQ(HostDouble(target.Get(), "Depth"), c.depth);
    EXPECT_DOUBLE_EQ(HostDouble(target.Get(), "Diameter"), c.diameter);
    EXPECT_EQ(HostBool(target.Get(), "Draft"), c.draft);
    EXPECT_NEAR(HostDouble(target.Get(), "DraftAngle"), c.angle, 1e-15);
    EXPECT_EQ(ErrorOf(doc, c.target), 0);
  }
  // A through hole shows no depth in the dialog; a blind one does.
  RecordingView view;
  qmdbrCvSet* set = SetOf(view, doc, "Blind8", doc, {"Through"});
  EXPECT_EQ(ShownOwnIdsOf(set->GetWrapper(qmCvDbrSource, 0)), (std::vector<int>{9, 1}));
  EXPECT_EQ(ShownOwnIdsOf(set->GetWrapper(qmCvDbrCurrentTarget, 0)), (std::vector<int>{1}));
}

TEST_F(SolidWrapperTest, APaintedHoleRemovesOcctsCylinderOfTheSourcesDiameterAndDepth) {
  host::DocumentModel model = HoleModel({{"Wide", 0.015, 0.02, 0.006, 0.008, 0, false, 0.0},
                                         {"Narrow", 0.045, 0.02, 0.004, 0.005, 0, false, 0.0}});
  host::HostDocument* doc = OpenModel("two-holes.crvprt", model);
  ASSERT_NE(doc, nullptr);
  auto bore = [](double x, double r, double depth) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 0.02, kH - depth), gp::DZ()), r, depth).Shape();
  };
  const TopoDS_Shape wide = bore(0.015, 0.003, 0.008);
  ExpectSameSolid(doc, BRepAlgoAPI_Cut(BRepAlgoAPI_Cut(Box(), wide).Shape(), bore(0.045, 0.002, 0.005)).Shape());
  const double before = VolumeOf(PartShape(doc));
  ASSERT_TRUE(PaintOne(doc, "Wide", doc, "Narrow"));
  ExpectSameSolid(doc, BRepAlgoAPI_Cut(BRepAlgoAPI_Cut(Box(), wide).Shape(), bore(0.045, 0.003, 0.008)).Shape());
  // The volume change is the difference of the two bores, pi r^2 h.
  EXPECT_NEAR(before - VolumeOf(PartShape(doc)), kPi * (9e-6 * 0.008 - 4e-6 * 0.005), 1e-12);
}

// ---- Chamfers ----------------------------------------------------------------------------------

// The block with chamfers: type 2 (2 and 1 mm) on its top front edge, type 1 (30 degrees,
// 1.5 mm, keeping features) on the top back edge, a vertex chamfer (3, 2, 1 mm) at the far
// bottom corner, type 2 with equal distances (1 mm) on the bottom left edge, and a one-distance
// chamfer (type 18) on a post's top edge.
host::DocumentModel ChamferModel() {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  const long block = AddBlock(model);
  const long post = WithSketch(model, "Boss", "Post", Flat(0.025, 0.015, 0.035, 0.025, kH), {{"Depth", Num(0.01)}}).id;
  auto chamfer = [&](const char* name, std::map<std::string, host::ParameterValue> values,
                     platform::EntityReference where) {
    Add(model, model.features, "Chamfer", name, values).references = {where};
  };
  chamfer("Distances", {{"ChamferType", Long(2)}, {"Distance", Num(0.002)}, {"Distance2", Num(0.001)}},
          EdgeBetween(block, kTop, kFront));
  chamfer("Angled",
          {{"ChamferType", Long(1)}, {"Distance", Num(0.0015)}, {"Angle", Num(30 * kDeg)}, {"KeepFeatures", Bool(true)}},
          EdgeBetween(block, kTop, kBack));
  chamfer("Corner",
          {{"ChamferType", Long(3)}, {"VertexDistance", Num(0.003)}, {"VertexDistance2", Num(0.002)},
           {"VertexDistance3", Num(0.001)}},
          {3, {Tag(block, kRight), Tag(block, kBack), Tag(block, kBottom)}, 0});
  chamfer("Equal", {{"ChamferType", Long(2)}, {"Distance", Num(0.001)}, {"EqualDistance", Bool(true)}},
          EdgeBetween(block, kBottom, kLeft));
  chamfer("Single", {{"ChamferType", Long(18)}, {"Distance", Num(0.001)}}, EdgeBetween(post, kTop, kFront));
  return model;
}

TEST_F(SolidWrapperTest, AChamfersListFollowsItsTypeAndItsTypeIsAlwaysShownWithItsText) {
  host::DocumentModel model = ChamferModel();
  host::HostDocument* doc = OpenModel("chamfers.crvprt", model);
  ASSERT_NE(doc, nullptr);
  for (const char* name : {"Distances", "Angled", "Corner", "Equal", "Single"}) EXPECT_EQ(ErrorOf(doc, name), 0) << name;
  struct Case {
    const char* feature;
    int type;
    std::vector<int> ids;
    std::string text;
  };
  const Case cases[] = {
      {"Angled", 1, {31, 33, 32, 40}, DabrinoString(540)},
      {"Distances", 2, {31, 39, 34, 35, 40}, DabrinoString(541)},
      {"Corner", 3, {31, 39, 36, 37, 38, 40}, DabrinoString(542)},
      {"Single", 18, {31, 40}, ""},
  };
  RecordingView view;
  qmdbrCvSet* set = OpenSet(view);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feature);
    std::unique_ptr<moddbrFeature> made = Made<modCvdbrChamfer>(set, doc, c.feature);
    ASSERT_TRUE(made);
    moddbrFeature* w = made.get();
    EXPECT_EQ(w->GetKindCode(), qmsrvFeatChamfer);
    EXPECT_EQ(OwnIdsOf(w), c.ids);
    EXPECT_EQ(ValueOf<int>(w, kDbrChamferType), c.type);
    EXPECT_EQ(StateOf(w, kDbrChamferType), kDbrStateActive);
    EXPECT_EQ(w->FindParam(kDbrChamferType)->GetValueText().str(), c.text);
    EXPECT_FALSE(c.text.empty() && c.type <= 3);
  }
  modCvdbrChamfer chamfer(Feature(doc, "Angled").Get(), doc->AsModelDoc2());
  EXPECT_EQ(chamfer.GetTypeText(0).str(), "");
  EXPECT_EQ(chamfer.GetTypeText(4).str(), "");
  // The equal-distance flag shuts the second distance off in the source's own list.
  std::unique_ptr<moddbrFeature> equal = Made<modCvdbrChamfer>(set, doc, "Equal");
  ASSERT_TRUE(equal);
  EXPECT_EQ(StateOf(equal.get(), kDbrChamferDistance2), kDbrStateExcluded);
  EXPECT_DOUBLE_EQ(ValueOf<double>(equal.get(), kDbrChamferDistance2), 0.001);
}

TEST_F(SolidWrapperTest, ChamfersConvertBetweenAngleAndDistancesAndKeepTheirValuesOtherwise) {
  struct Case {
    const char* what;
    const char* source;
    const char* target;
    long type;
    double distance, distance2, angle;
    bool equal, keep;
  };
  const Case cases[] = {
      // Two distances onto angle and distance: the target takes the source's type and values.
      {"2 onto 1", "Distances", "Angled", 2, 0.002, 0.001, 30 * kDeg, false, false},
      // And back: angle and distance with the source's angle and its flag.
      {"1 onto 2", "Angled", "Distances", 1, 0.0015, 0.001, 30 * kDeg, false, true},
      // A vertex chamfer onto two distances, and two distances onto a vertex: types kept.
      {"3 onto 2", "Corner", "Distances", 2, 0.002, 0.001, 45 * kDeg, false, false},
      // The equal-distance flag is painted first; the second distance then is not.
      {"equal onto 2", "Equal", "Distances", 2, 0.001, 0.001, 45 * kDeg, true, false},
      // Another kind: nothing of the chamfer's own.
      {"extrusion onto 2", "Block", "Distances", 2, 0.002, 0.001, 45 * kDeg, false, false},
  };
  int file = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::DocumentModel model = ChamferModel();
    host::HostDocument* doc = OpenModel("chamfers" + std::to_string(++file) + ".crvprt", model);
    ASSERT_NE(doc, nullptr);
    RecordingView view;
    qmdbrCvSet* set = SetOf(view, doc, c.source, doc, {c.target});
    moddbrFeature* current = set->GetWrapper(qmCvDbrCurrentTarget, 0);
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    const bool converted = std::string(c.what) == "2 onto 1" || std::string(c.what) == "1 onto 2";
    const bool kept = std::string(c.what) == "3 onto 2" || std::string(c.what) == "extrusion onto 2";
    if (kept) {
      // Both target wrappers disable and exclude the type's ids.
      for (moddbrFeature* w : {current, painted})
        for (int id : {34, 35, 39}) {
          EXPECT_EQ(StateOf(w, id), kDbrStateExcluded) << id;
          EXPECT_FALSE(ParamOf(w, id)->enabled) << id;
        }
    }
    if (converted) {
      // The new target holds the source's set after the appearance parameters.
      const std::vector<int> ids = IdsOf(painted);
      EXPECT_EQ(ids.front(), 31);
      EXPECT_EQ(StateOf(painted, 31), kDbrStateActive);
      for (int id : OwnIdsOf(set->GetWrapper(qmCvDbrSource, 0)))
        if (id != 31 && id != 40) {
          EXPECT_FALSE(ParamOf(painted, id)->enabled) << id;
        }
    }
    const bool sameKind = painted->GetKindCode() == set->GetWrapper(qmCvDbrSource, 0)->GetKindCode();
    EXPECT_TRUE(!sameKind || painted->PaintTypeParameters());
    GetDabrinoApp()->DeletePaintSet();
    com::ComPtr<IFeature> t = Feature(doc, c.target);
    EXPECT_EQ(HostLong(t.Get(), "ChamferType"), c.type);
    EXPECT_DOUBLE_EQ(HostDouble(t.Get(), "Distance"), c.distance);
    if (c.type == 2) {
      EXPECT_DOUBLE_EQ(HostDouble(t.Get(), "Distance2"), c.distance2);
    }
    if (c.type == 1) {
      EXPECT_NEAR(HostDouble(t.Get(), "Angle"), c.angle, 1e-15);
    }
    EXPECT_EQ(HostBool(t.Get(), "EqualDistance"), c.equal);
    EXPECT_EQ(HostBool(t.Get(), "KeepFeatures"), c.keep);
    EXPECT_EQ(ErrorOf(doc, c.target), 0);
  }
  // Two distances onto a vertex chamfer keeps its three distances.
  host::DocumentModel model = ChamferModel();
  host::HostDocument* doc = OpenModel("chamfers-corner.crvprt", model);
  ASSERT_TRUE(PaintOne(doc, "Distances", doc, "Corner"));
  com::ComPtr<IFeature> corner = Feature(doc, "Corner");
  EXPECT_EQ(HostLong(corner.Get(), "ChamferType"), 3);
  EXPECT_DOUBLE_EQ(HostDouble(corner.Get(), "VertexDistance"), 0.003);
  EXPECT_DOUBLE_EQ(HostDouble(corner.Get(), "VertexDistance2"), 0.002);
  EXPECT_DOUBLE_EQ(HostDouble(corner.Get(), "VertexDistance3"), 0.001);
}

TEST_F(SolidWrapperTest, APaintedChamferIsOcctsChamferOfTheSourcesValuesOnItsOwnEdge) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  const long block = AddBlock(model);
  Add(model, model.features, "Chamfer", "Front",
      {{"ChamferType", Long(2)}, {"Distance", Num(0.003)}, {"Distance2", Num(0.001)}})
      .references = {EdgeBetween(block, kTop, kFront)};
  Add(model, model.features, "Chamfer", "Back", {{"ChamferType", Long(1)}, {"Distance", Num(0.002)}, {"Angle", Num(20 * kDeg)}})
      .references = {EdgeBetween(block, kTop, kBack)};
  host::HostDocument* doc = OpenModel("two-chamfers.crvprt", model);
  ASSERT_NE(doc, nullptr);
  // OCCT's chamfers, the first distance (or the distance of the angle) on the top face.
  auto chamfered = [](const TopoDS_Shape& shape, double y, bool angled, double d, double other) {
    const TopoDS_Edge edge = EdgeThrough(shape, gp_Pnt(kL / 2, y, kH));
    const TopoDS_Face top = FaceBeside(shape, edge, gp::DZ());
    BRepFilletAPI_MakeChamfer mc(shape);
    if (angled)
      mc.AddDA(d, other, edge, top);
    else
      mc.Add(d, other, edge, top);
    mc.Build();
    EXPECT_TRUE(mc.IsDone());
    return mc.Shape();
  };
  const TopoDS_Shape front = chamfered(Box(), 0, false, 0.003, 0.001);
  ExpectSameSolid(doc, chamfered(front, kW, true, 0.002, 20 * kDeg));
  ASSERT_TRUE(PaintOne(doc, "Front", doc, "Back"));
  ExpectSameSolid(doc, chamfered(front, kW, false, 0.003, 0.001));
  ASSERT_TRUE(PaintOne(doc, "Back", doc, "Front"));
  ExpectSameSolid(doc, chamfered(chamfered(Box(), 0, false, 0.003, 0.001), kW, false, 0.003, 0.001));
}

// ---- Fillets -----------------------------------------------------------------------------------

// The block with constant-radius fillets of 3 and 1 mm on its top front and back edges, a
// variable fillet of the fillet kind (type 1) on its bottom right edge and one with a radius per
// edge on its bottom left edge.
host::DocumentModel FilletModel() {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  const long block = AddBlock(model);
  Add(model, model.features, "Fillet", "Round3",
      {{"Radius", Num(0.003)}, {"PropagateToTangentFaces", Bool(false)}, {"RoundCorners", Bool(true)}, {"KeepFeatures", Bool(true)},
       {"OverflowType", Long(2)}})
      .references = {EdgeBetween(block, kTop, kFront)};
  Add(model, model.features, "Fillet", "Round1", {{"Radius", Num(0.001)}}).references = {EdgeBetween(block, kTop, kBack)};
  Add(model, model.features, "Fillet", "Varying", {{"FilletType", Long(1)}, {"Radius", Num(0.002)}, {"ItemRadii", {host::kParamText, 0, "0.001 0.003"}}})
      .references = {EdgeBetween(block, kBottom, kRight)};
  Add(model, model.features, "Fillet", "PerEdge", {{"Radius", Num(0.001)}, {"MultipleRadius", Bool(true)}})
      .references = {EdgeBetween(block, kBottom, kLeft)};
  return model;
}

TEST_F(SolidWrapperTest, FilletsOfTypeZeroPaintEachOtherAndOtherTypesTakeNothing) {
  host::DocumentModel model = FilletModel();
  host::HostDocument* doc = OpenModel("fillets.crvprt", model);
  ASSERT_NE(doc, nullptr);
  for (const char* name : {"Round3", "Round1", "Varying", "PerEdge"}) EXPECT_EQ(ErrorOf(doc, name), 0) << name;
  RecordingView view;
  // Type 0 onto type 0: every value of the fillet's own.
  qmdbrCvSet* set = SetOf(view, doc, "Round3", doc, {"Round1", "Varying"});
  moddbrFeature* source = set->GetWrapper(qmCvDbrSource, 0);
  EXPECT_EQ(OwnIdsOf(source), (std::vector<int>{87, 81, 84, 85, 88, 89}));
  EXPECT_EQ(ShownOwnIdsOf(source), (std::vector<int>{81, 84, 85, 88, 89}));
  EXPECT_EQ(source->FindParam(kDbrFilletOverflow)->GetValueText(), GetMessageText(286));
  moddbrFeature* round = set->GetWrapper(qmCvDbrNewTarget, 0);
  for (int id : {81, 84, 85, 88, 89}) EXPECT_EQ(StateOf(round, id), kDbrStateActive) << id;
  // A variable fillet lists none of its own and takes none.
  EXPECT_EQ(ShownOwnIdsOf(set->GetWrapper(qmCvDbrCurrentTarget, 1)), std::vector<int>{});
  moddbrFeature* varying = set->GetWrapper(qmCvDbrNewTarget, 1);
  for (int id : {81, 84, 85, 88, 89}) EXPECT_EQ(StateOf(varying, id), kDbrStateExcluded) << id;
  EXPECT_TRUE(round->PaintTypeParameters());
  EXPECT_TRUE(varying->PaintTypeParameters());
  GetDabrinoApp()->DeletePaintSet();
  com::ComPtr<IFeature> r1 = Feature(doc, "Round1");
  EXPECT_DOUBLE_EQ(HostDouble(r1.Get(), "Radius"), 0.003);
  EXPECT_FALSE(HostBool(r1.Get(), "PropagateToTangentFaces"));
  EXPECT_TRUE(HostBool(r1.Get(), "RoundCorners"));
  EXPECT_TRUE(HostBool(r1.Get(), "KeepFeatures"));
  EXPECT_EQ(HostLong(r1.Get(), "OverflowType"), 2);
  com::ComPtr<IFeature> v = Feature(doc, "Varying");
  EXPECT_DOUBLE_EQ(HostDouble(v.Get(), "Radius"), 0.002);
  EXPECT_EQ(HostLong(v.Get(), "OverflowType"), 0);
  EXPECT_EQ(ErrorOf(doc, "Varying"), 0);

  // A variable fillet as the source gives a type-0 fillet nothing; one with a radius per edge
  // has no parameters of its own.
  set = SetOf(view, doc, "Varying", doc, {"Round3", "PerEdge"});
  for (int id : {81, 84, 85, 88, 89}) EXPECT_EQ(StateOf(set->GetWrapper(qmCvDbrNewTarget, 0), id), kDbrStateExcluded) << id;
  EXPECT_TRUE(set->GetWrapper(qmCvDbrNewTarget, 1)->noParams);
  EXPECT_EQ(set->GetWrapper(qmCvDbrNewTarget, 1)->GetKindCode(), qmsrvFeatUnsupported);
}

// A fillet wrapper that notes, while it writes its values, whether the tool's strings load.
class RecordingFillet : public modCvdbrFillet {
 public:
  using modCvdbrFillet::modCvdbrFillet;
  void ApplyValues() override {
    CString text;
    loaded.push_back(text.LoadString(552) ? text.str() : std::string());
    modCvdbrFillet::ApplyValues();
  }
  std::vector<std::string> loaded;
};

class RecordingHole : public modCvdbrHole {
 public:
  using modCvdbrHole::modCvdbrHole;
  void ApplyValues() override {
    CString text;
    loaded.push_back(text.LoadString(552) ? text.str() : std::string());
    modCvdbrHole::ApplyValues();
  }
  std::vector<std::string> loaded;
};

TEST_F(SolidWrapperTest, AFilletWritesItsValuesWithTheToolsLanguageLibraryCurrent) {
  host::DocumentModel model = FilletModel();
  WithSketch(model, "SketchHole", "Hole", PointsAt(kH, {{0.03, 0.02}}), {{"Diameter", Num(0.004)}, {"Depth", Num(0.005)}});
  host::HostDocument* doc = OpenModel("fillet-scope.crvprt", model);
  ASSERT_NE(doc, nullptr);
  RecordingFillet fillet(Feature(doc, "Round1").Get(), doc->AsModelDoc2());
  PrepareWrapper(&fillet);
  EXPECT_TRUE(fillet.PaintTypeParameters());
  EXPECT_EQ(fillet.loaded, std::vector<std::string>{DabrinoString(552)});
  // Other wrappers write their values outside it, the host write alone inside.
  RecordingHole hole(Feature(doc, "Hole").Get(), doc->AsModelDoc2());
  PrepareWrapper(&hole);
  EXPECT_TRUE(hole.PaintTypeParameters());
  EXPECT_EQ(hole.loaded, std::vector<std::string>{""});
}

TEST_F(SolidWrapperTest, APaintedFilletIsOcctsFilletOfTheSourcesRadiusOnItsOwnEdge) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  const long block = AddBlock(model);
  Add(model, model.features, "Fillet", "Big", {{"Radius", Num(0.004)}}).references = {EdgeBetween(block, kTop, kFront)};
  Add(model, model.features, "Fillet", "Small", {{"Radius", Num(0.0015)}}).references = {EdgeBetween(block, kTop, kBack)};
  host::HostDocument* doc = OpenModel("two-fillets.crvprt", model);
  ASSERT_NE(doc, nullptr);
  auto filleted = [](const TopoDS_Shape& shape, double y, double r) {
    BRepFilletAPI_MakeFillet mf(shape);
    mf.Add(r, EdgeThrough(shape, gp_Pnt(kL / 2, y, kH)));
    mf.Build();
    EXPECT_TRUE(mf.IsDone());
    return mf.Shape();
  };
  const TopoDS_Shape front = filleted(Box(), 0, 0.004);
  ExpectSameSolid(doc, filleted(front, kW, 0.0015));
  ASSERT_TRUE(PaintOne(doc, "Big", doc, "Small"));
  ExpectSameSolid(doc, filleted(front, kW, 0.004));
}

// ---- Revolutions ------------------------------------------------------------------------------

// A section in the upright plane y = W / 2 (sketch x along the model's x, sketch y up): the
// rectangle from radius a to b about the upright axis x = cx, from height z0 to z1, with the axis
// as its construction line.
platform::SketchData RingSection(double cx, double a, double b, double z0, double z1) {
  platform::SketchData s;
  s.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, kW / 2, 0, 1};
  auto line = [](long id, double x0, double y0, double x1, double y1, bool construction = false) {
    return platform::SketchSegmentData{id, platform::kSegmentLine, {x0, y0, x1, y1}, construction, ""};
  };
  s.segments = {line(1, cx, z0 - 0.001, cx, z1 + 0.001, true), line(2, cx + a, z0, cx + b, z0),
                line(3, cx + b, z0, cx + b, z1), line(4, cx + b, z1, cx + a, z1), line(5, cx + a, z1, cx + a, z0)};
  return s;
}

// Pappus: the rectangle's area times the way its centroid turns through `angle`.
double RingVolume(double a, double b, double height, double angle) { return 0.5 * angle * (b * b - a * a) * height; }

// Revolutions on the block (on its top, or low in it: the thin bosses there stay within it),
// each about its own upright axis.
host::DocumentModel RevolveModel() {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  AddBlock(model);
  auto revolve = [&](const char* type, const char* name, double cx, bool below,
                     const std::map<std::string, host::ParameterValue>& values, double a = 0.002) {
    WithSketch(model, type, name, RingSection(cx, a, a + 0.004, below ? 0 : kH, below ? 0.005 : kH + 0.005), values);
  };
  revolve("Revolution", "Quarter", 0.008, false, {{"Angle", Num(kPi / 2)}});
  revolve("Revolution", "Eighth", 0.022, false, {{"Angle", Num(kPi / 4)}});
  revolve("Revolution", "Both", 0.036, false, {{"Angle", Num(kPi / 3)}, {"Angle2", Num(kPi / 6)}, {"RevolveType", Long(2)}});
  revolve("Revolution", "BothToo", 0.05, false, {{"Angle", Num(kPi / 5)}, {"Angle2", Num(kPi / 5)}, {"RevolveType", Long(2)}});
  revolve("RevCut", "Groove120", 0.008, true, {{"Angle", Num(2 * kPi / 3)}});
  revolve("RevCut", "Groove30", 0.022, true, {{"Angle", Num(kPi / 6)}});
  revolve("RevolutionThin", "ThinBoth12", 0.036, true, {{"Angle", Num(kPi / 2)}, {"ThinType", Long(3)}, {"Thickness", Num(0.001)}, {"Thickness2", Num(0.002)}});
  revolve("RevolutionThin", "ThinBoth22", 0.05, true, {{"Angle", Num(kPi / 2)}, {"ThinType", Long(3)}, {"Thickness", Num(0.002)}, {"Thickness2", Num(0.002)}});
  revolve("RevolutionThin", "ThinOne", 0.036, false, {{"Angle", Num(kPi / 3)}, {"ThinType", Long(0)}, {"Thickness", Num(0.002)}},
          0.004);
  revolve("RevCutThin", "ThinCut", 0.05, false, {{"Angle", Num(kPi / 3)}, {"ThinType", Long(0)}, {"Thickness", Num(0.001)}});
  return model;
}

TEST_F(SolidWrapperTest, ARevolutionsKindComesFromItsDefinitionAndDecidesItsList) {
  host::DocumentModel model = RevolveModel();
  host::HostDocument* doc = OpenModel("revolves.crvprt", model);
  ASSERT_NE(doc, nullptr);
  RecordingView view;
  qmdbrCvSet* set = OpenSet(view);
  struct Case {
    const char* feature;
    const char* inject;  // an answer of the definition that stands for its own, or null
    int kind;
    std::vector<int> own, shown;
  };
  const Case cases[] = {
      {"Quarter", nullptr, qmsrvFeatBossRevolve, {99, 91, 93, 95, 101}, {91, 101}},
      {"Both", nullptr, qmsrvFeatBossRevolve, {99, 91, 93, 95, 101}, {91, 95, 101}},
      {"Groove30", nullptr, qmsrvFeatCutRevolve, {99, 91, 93, 95}, {91}},
      {"ThinBoth12", nullptr, qmsrvFeatBossRevolveThin, {99, 91, 93, 95, 97, 101}, {91, 97, 101}},
      {"ThinCut", nullptr, qmsrvFeatCutRevolveThin, {99, 91, 93, 95, 97}, {91, 97}},
      // A cut whose definition says boss is a boss; one whose definition cannot be had too (its
      // reader keeps its defaults: a boss, not frozen).
      {"Groove30", "IRevolveFeatureData2::IsBoss", qmsrvFeatBossRevolve, {99, 91, 93, 95, 101}, {91, 101}},
      {"Groove30", "IFeature::GetDefinition", qmsrvFeatBossRevolve, {99, 91, 93, 95, 101}, {91, 101}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.feature) + (c.inject ? std::string(" with ") + c.inject : ""));
    requestlog::Scope log;
    if (c.inject && std::string(c.inject) == "IFeature::GetDefinition")
      requestlog::InjectFailure(c.inject, E_FAIL);
    else if (c.inject)
      requestlog::InjectAnswer(c.inject, 1);
    std::unique_ptr<moddbrFeature> made = Made<modCvdbrRevolve>(set, doc, c.feature);
    requestlog::ClearInjections();
    ASSERT_TRUE(made);
    moddbrFeature* w = made.get();
    EXPECT_EQ(w->GetKindCode(), c.kind);
    EXPECT_EQ(OwnIdsOf(w), c.own);
    EXPECT_EQ(ShownOwnIdsOf(w), c.shown);
    EXPECT_EQ(ValueOf<int>(w, kDbrRevolveKind), c.kind);
    EXPECT_EQ(w->GetTypeText(c.kind).str(), "");
  }
}

TEST_F(SolidWrapperTest, RevolutionsOfOneKindTakeTheirAnglesAndOthersNothing) {
  host::DocumentModel model = RevolveModel();
  host::HostDocument* doc = OpenModel("revolves.crvprt", model);
  ASSERT_NE(doc, nullptr);
  for (const char* name : {"Quarter", "Eighth", "Both", "BothToo", "Groove120", "Groove30", "ThinBoth12", "ThinBoth22", "ThinOne", "ThinCut"})
    EXPECT_EQ(ErrorOf(doc, name), 0) << name;
  RecordingView view;
  // A boss onto a cut: every id of the revolution's own, in both target wrappers.
  qmdbrCvSet* set = SetOf(view, doc, "Quarter", doc, {"Groove30"});
  for (moddbrFeature* w : {set->GetWrapper(qmCvDbrCurrentTarget, 0), set->GetWrapper(qmCvDbrNewTarget, 0)})
    for (int id : OwnIdsOf(w)) {
      EXPECT_EQ(StateOf(w, id), kDbrStateExcluded) << id;
      EXPECT_FALSE(ParamOf(w, id)->enabled) << id;
    }
  GetDabrinoApp()->DeletePaintSet();
  struct Case {
    const char* source;
    const char* target;
    bool secondPainted;
    double angle, angle2;
  };
  const Case cases[] = {
      // One direction onto one direction: the first angle.
      {"Quarter", "Eighth", false, kPi / 2, 0.0},
      // Two directions onto one: still only the first.
      {"Both", "Quarter", false, kPi / 3, 0.0},
      // Two directions onto two: both.
      {"Both", "BothToo", true, kPi / 3, kPi / 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " onto " + c.target);
    set = SetOf(view, doc, c.source, doc, {c.target});
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    EXPECT_EQ(StateOf(painted, kDbrRevolveAngle), kDbrStateActive);
    EXPECT_EQ(StateOf(painted, kDbrRevolveAngle2), c.secondPainted ? kDbrStateActive : kDbrStateExcluded);
    EXPECT_TRUE(painted->PaintTypeParameters());
    GetDabrinoApp()->DeletePaintSet();
    com::ComPtr<IFeature> t = Feature(doc, c.target);
    EXPECT_NEAR(HostDouble(t.Get(), "Angle"), c.angle, 1e-15);
    if (c.secondPainted) {
      EXPECT_NEAR(HostDouble(t.Get(), "Angle2"), c.angle2, 1e-15);
    }
    EXPECT_EQ(ErrorOf(doc, c.target), 0);
  }
}

TEST_F(SolidWrapperTest, APaintedRevolutionsVolumeIsPappussForTheSourcesAngle) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  AddBlock(model);
  WithSketch(model, "Revolution", "Wide", RingSection(0.015, 0.002, 0.006, kH, kH + 0.005), {{"Angle", Num(kPi / 2)}});
  WithSketch(model, "Revolution", "Narrow", RingSection(0.045, 0.002, 0.006, kH, kH + 0.005), {{"Angle", Num(kPi / 4)}});
  WithSketch(model, "RevCut", "Deep", RingSection(0.015, 0.003, 0.007, 0, 0.004), {{"Angle", Num(2 * kPi / 3)}});
  WithSketch(model, "RevCut", "Shallow", RingSection(0.045, 0.003, 0.007, 0, 0.004), {{"Angle", Num(kPi / 6)}});
  host::HostDocument* doc = OpenModel("pappus.crvprt", model);
  ASSERT_NE(doc, nullptr);
  const double box = kL * kW * kH;
  auto expected = [&](double narrow, double shallow) {
    return box + RingVolume(0.002, 0.006, 0.005, kPi / 2) + RingVolume(0.002, 0.006, 0.005, narrow) -
           RingVolume(0.003, 0.007, 0.004, 2 * kPi / 3) - RingVolume(0.003, 0.007, 0.004, shallow);
  };
  EXPECT_NEAR(VolumeOf(PartShape(doc)), expected(kPi / 4, kPi / 6), 1e-9 * box);
  ASSERT_TRUE(PaintOne(doc, "Wide", doc, "Narrow"));
  EXPECT_NEAR(VolumeOf(PartShape(doc)), expected(kPi / 2, kPi / 6), 1e-9 * box);
  ASSERT_TRUE(PaintOne(doc, "Deep", doc, "Shallow"));
  EXPECT_NEAR(VolumeOf(PartShape(doc)), expected(kPi / 2, 2 * kPi / 3), 1e-9 * box);
}

TEST_F(SolidWrapperTest, AThinRevolutionsTotalWallIsSharedInTheTargetsRatio) {
  host::DocumentModel model = RevolveModel();
  host::HostDocument* doc = OpenModel("thin-revolves.crvprt", model);
  ASSERT_NE(doc, nullptr);
  RecordingView view;
  qmdbrCvSet* set = SetOf(view, doc, "ThinBoth12", doc, {"ThinBoth22", "ThinOne"});
  // The source shows its total wall.
  EXPECT_DOUBLE_EQ(ValueOf<double>(set->GetWrapper(qmCvDbrSource, 0), kDbrRevolveThickness), 0.003);
  EXPECT_DOUBLE_EQ(ValueOf<double>(set->GetWrapper(qmCvDbrCurrentTarget, 1), kDbrRevolveThickness), 0.002);
  EXPECT_TRUE(set->GetWrapper(qmCvDbrNewTarget, 0)->PaintTypeParameters());
  EXPECT_TRUE(set->GetWrapper(qmCvDbrNewTarget, 1)->PaintTypeParameters());
  GetDabrinoApp()->DeletePaintSet();
  com::ComPtr<IFeature> both = Feature(doc, "ThinBoth22");
  EXPECT_DOUBLE_EQ(HostDouble(both.Get(), "Thickness"), 0.0015);
  EXPECT_DOUBLE_EQ(HostDouble(both.Get(), "Thickness2"), 0.0015);
  com::ComPtr<IFeature> one = Feature(doc, "ThinOne");
  EXPECT_DOUBLE_EQ(HostDouble(one.Get(), "Thickness"), 0.003);
  EXPECT_DOUBLE_EQ(HostDouble(one.Get(), "Thickness2"), 0.0);
  EXPECT_EQ(ErrorOf(doc, "ThinBoth22"), 0);
  EXPECT_EQ(ErrorOf(doc, "ThinOne"), 0);
}

TEST(DbrWallShare, ATotalGoesInTheRatioOfTheTwoWallsAndAllToTheFirstWithoutOne) {
  struct Case {
    double first, second, total, newFirst, newSecond;
  };
  const Case cases[] = {
      {0.001, 0.003, 0.008, 0.002, 0.006},     // two walls keep their ratio
      {0.002, 0.002, 0.003, 0.0015, 0.0015},   // equal walls share alike
      {0.002, 0.0, 0.003, 0.003, 0.0},         // one wall takes the whole
      {0.0, 0.0, 0.005, 0.005, 0.0},           // no ratio: the first takes it, no NaN
      {0.001, 0.003, 0.0, 0.0, 0.0},           // a total of 0
  };
  for (const Case& c : cases) {
    double a = -1, b = -1;
    DbrShareWall(c.first, c.second, c.total, &a, &b);
    EXPECT_NEAR(a, c.newFirst, 1e-15) << c.first << " " << c.second << " " << c.total;
    EXPECT_NEAR(b, c.newSecond, 1e-15) << c.first << " " << c.second << " " << c.total;
  }
}

// ---- Extrusions --------------------------------------------------------------------------------

// The block (the base extrusion) with pads on its top, blind 5 and 8 mm and one up from its
// bottom to 4 mm below its top (offset from the top face), slots cut into its top, thin walls
// about squares of 20 mm on it (outside 1 and inside 3 mm; one side 2 mm) and a thin groove.
host::DocumentModel ExtrudeModel() {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  const long block = AddBlock(model);
  WithSketch(model, "Boss", "Pad5", Flat(0.002, 0.002, 0.012, 0.012, kH), {{"Depth", Num(0.005)}});
  WithSketch(model, "Boss", "Pad8", Flat(0.014, 0.002, 0.024, 0.012, kH), {{"Depth", Num(0.008)}});
  WithSketch(model, "Boss", "PadOffset", Flat(0.026, 0.002, 0.036, 0.012, 0), {{"Depth", Num(0.004)}, {"EndCondition", Long(5)}})
      .references = {{2, {Tag(block, kTop)}, 0}};
  WithSketch(model, "Cut", "Slot4", Flat(0.04, 0.002, 0.048, 0.012, kH), {{"Depth", Num(0.004)}, {"ReverseDirection", Bool(true)}});
  WithSketch(model, "Cut", "Slot2", Flat(0.05, 0.002, 0.058, 0.012, kH), {{"Depth", Num(0.002)}, {"ReverseDirection", Bool(true)}});
  WithSketch(model, "BossThin", "Wall13", Flat(0.004, 0.017, 0.024, 0.037, kH),
             {{"Depth", Num(0.005)}, {"ThinType", Long(3)}, {"Thickness", Num(0.001)}, {"Thickness2", Num(0.003)}});
  WithSketch(model, "BossThin", "Wall2", Flat(0.034, 0.017, 0.054, 0.037, kH),
             {{"Depth", Num(0.005)}, {"ThinType", Long(0)}, {"Thickness", Num(0.002)}});
  WithSketch(model, "CutThin", "Groove", Flat(0.03, 0.014, 0.058, 0.016, kH),
             {{"Depth", Num(0.001)}, {"ReverseDirection", Bool(true)}, {"ThinType", Long(0)}, {"Thickness", Num(0.0005)}});
  return model;
}

// A part whose first feature is a thin wall about a square, capped at both ends.
host::DocumentModel ThinBaseModel(double cap) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  WithSketch(model, "BossThin", "Box", Flat(0, 0, 0.03, 0.03, 0),
             {{"Depth", Num(0.02)}, {"Thickness", Num(0.002)}, {"CapEnds", Bool(true)}, {"CapThickness", Num(cap)}});
  return model;
}

TEST_F(SolidWrapperTest, AnExtrusionsKindComesFromItsDefinitionAndDecidesItsList) {
  host::DocumentModel model = ExtrudeModel();
  host::HostDocument* doc = OpenModel("extrudes.crvprt", model);
  host::DocumentModel thin = ThinBaseModel(0.001);
  host::HostDocument* thinDoc = OpenModel("thin-base.crvprt", thin);
  ASSERT_TRUE(doc && thinDoc);
  const std::vector<int> common = {401, 403, 405, 425};
  const std::vector<int> middle = {407, 409, 393, 427, 391, 430, 433, 411, 413, 415, 417, 419, 394, 431, 392, 432, 434};
  auto list = [&](std::vector<int> between, std::vector<int> after) {
    std::vector<int> ids = common;
    ids.insert(ids.end(), between.begin(), between.end());
    ids.insert(ids.end(), middle.begin(), middle.end());
    ids.insert(ids.end(), after.begin(), after.end());
    return ids;
  };
  struct Case {
    host::HostDocument* doc;
    const char* feature;
    const char* inject;
    int kind;
    std::vector<int> own;
  };
  const Case cases[] = {
      {doc, "Block", nullptr, qmsrvFeatExtrude, list({}, {})},
      {thinDoc, "Box", nullptr, qmsrvFeatExtrudeThin, list({}, {421, 423, 424})},
      {doc, "Pad5", nullptr, qmsrvFeatBossExtrude, list({}, {426})},
      {doc, "Wall13", nullptr, qmsrvFeatBossThin, list({}, {421, 426})},
      {doc, "Slot4", nullptr, qmsrvFeatCutExtrude, list({395}, {})},
      {doc, "Groove", nullptr, qmsrvFeatCutThin, list({395}, {421})},
      // A cut whose definition says boss is a boss; without a definition too.
      {doc, "Slot4", "IExtrudeFeatureData2::IsBoss", qmsrvFeatBossExtrude, list({}, {426})},
      {doc, "Slot4", "IFeature::GetDefinition", qmsrvFeatBossExtrude, list({}, {})},
  };
  RecordingView view;
  qmdbrCvSet* set = OpenSet(view);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.feature) + (c.inject ? std::string(" with ") + c.inject : ""));
    requestlog::Scope log;
    if (c.inject && std::string(c.inject) == "IFeature::GetDefinition")
      requestlog::InjectFailure(c.inject, E_FAIL);
    else if (c.inject)
      requestlog::InjectAnswer(c.inject, 1);
    std::unique_ptr<moddbrFeature> made = Made<modCvdbrExtrude>(set, c.doc, c.feature);
    requestlog::ClearInjections();
    ASSERT_TRUE(made);
    moddbrFeature* w = made.get();
    EXPECT_EQ(w->GetKindCode(), c.kind);
    EXPECT_EQ(OwnIdsOf(w), c.own);
    // The kind and the hidden flags are never listed.
    for (int id : {401, 403, 407, 411, 413, 417, 427, 431})
      EXPECT_FALSE(ParamOf(w, id)->listed && ParamOf(w, id)->state == kDbrStateActive) << id;
  }
}

TEST_F(SolidWrapperTest, ExtrusionsOfOneKindTakeTheirValuesUnderTheirEndConditions) {
  host::DocumentModel model = ExtrudeModel();
  host::HostDocument* doc = OpenModel("extrudes.crvprt", model);
  ASSERT_NE(doc, nullptr);
  for (const char* name : {"Pad5", "Pad8", "PadOffset", "Slot4", "Slot2", "Wall13", "Wall2", "Groove"})
    EXPECT_EQ(ErrorOf(doc, name), 0) << name;
  RecordingView view;
  // A blind boss onto one that ends offset from a surface: the target keeps its depth.
  qmdbrCvSet* set = SetOf(view, doc, "Pad5", doc, {"PadOffset"});
  moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
  for (int id : {405, 425, 391, 430, 433}) EXPECT_EQ(StateOf(painted, id), kDbrStateExcluded) << id;
  EXPECT_EQ(StateOf(painted, kDbrExtrudeMerge), kDbrStateActive);
  EXPECT_TRUE(painted->PaintTypeParameters());
  GetDabrinoApp()->DeletePaintSet();
  EXPECT_DOUBLE_EQ(HostDouble(Feature(doc, "PadOffset").Get(), "Depth"), 0.004);
  EXPECT_EQ(HostLong(Feature(doc, "PadOffset").Get(), "EndCondition"), 5);
  // A boss onto a thin boss, a boss onto a cut: nothing of the extrusion's own.
  for (const char* target : {"Wall13", "Slot4"}) {
    SCOPED_TRACE(target);
    set = SetOf(view, doc, "Pad8", doc, {target});
    for (moddbrFeature* w : {set->GetWrapper(qmCvDbrCurrentTarget, 0), set->GetWrapper(qmCvDbrNewTarget, 0)})
      for (int id : OwnIdsOf(w)) {
        EXPECT_EQ(StateOf(w, id), kDbrStateExcluded) << id;
        EXPECT_FALSE(ParamOf(w, id)->enabled) << id;
      }
    GetDabrinoApp()->DeletePaintSet();
  }
  // Cuts take the side to cut; blind ones their depth. The volume changes by the slot's area
  // times the change of depth.
  const double before = VolumeOf(PartShape(doc));
  set = SetOf(view, doc, "Slot4", doc, {"Slot2"});
  EXPECT_EQ(StateOf(set->GetWrapper(qmCvDbrNewTarget, 0), kDbrExtrudeCutSide), kDbrStateActive);
  EXPECT_EQ(StateOf(set->GetWrapper(qmCvDbrNewTarget, 0), kDbrExtrudeDepth1), kDbrStateActive);
  GetDabrinoApp()->DeletePaintSet();
  ASSERT_TRUE(PaintOne(doc, "Slot4", doc, "Slot2"));
  EXPECT_NEAR(VolumeOf(PartShape(doc)) - before, -0.008 * 0.01 * 0.002, 1e-13);
  ASSERT_TRUE(PaintOne(doc, "Pad5", doc, "Pad8"));
  EXPECT_NEAR(VolumeOf(PartShape(doc)) - before, -0.008 * 0.01 * 0.002 - 0.01 * 0.01 * 0.003, 1e-13);
  EXPECT_DOUBLE_EQ(HostDouble(Feature(doc, "Pad8").Get(), "Depth"), 0.005);
}

TEST_F(SolidWrapperTest, AThinExtrusionsWallIsSharedInTheTargetsRatioAndMakesThatPrism) {
  host::DocumentModel source = host::DocumentModel::MakeNew(host::kDocPart);
  AddBlock(source);
  WithSketch(source, "BossThin", "Wall8", Flat(0.01, 0.01, 0.05, 0.03, kH),
             {{"Depth", Num(0.003)}, {"ThinType", Long(0)}, {"Thickness", Num(0.008)}});
  host::HostDocument* sourceDoc = OpenModel("thin-source.crvprt", source);
  host::DocumentModel model = ExtrudeModel();
  host::HostDocument* doc = OpenModel("thin-walls.crvprt", model);
  ASSERT_TRUE(sourceDoc && doc);
  // A square ring standing on the block's top: the loop from x0, y0, 20 mm a side, the wall
  // `outside` beyond it and `inside` within it, `height` high.
  auto ring = [](double x0, double y0, double outside, double inside, double height) {
    const TopoDS_Shape outer =
        BRepPrimAPI_MakeBox(gp_Pnt(x0 - outside, y0 - outside, kH), 0.02 + 2 * outside, 0.02 + 2 * outside, height).Shape();
    return BRepAlgoAPI_Cut(outer, BRepPrimAPI_MakeBox(gp_Pnt(x0 + inside, y0 + inside, kH), 0.02 - 2 * inside,
                                                     0.02 - 2 * inside, height).Shape())
        .Shape();
  };
  const double before = VolumeOf(PartShape(doc));
  const double wall13 = VolumeOf(ring(0.004, 0.017, 0.001, 0.003, 0.005));
  EXPECT_NEAR(wall13, (0.022 * 0.022 - 0.014 * 0.014) * 0.005, 1e-15);
  RecordingView view;
  qmdbrCvSet* set = SetOf(view, sourceDoc, "Wall8", doc, {"Wall13", "Wall2"});
  EXPECT_DOUBLE_EQ(ValueOf<double>(set->GetWrapper(qmCvDbrCurrentTarget, 0), kDbrExtrudeThickness), 0.004);
  EXPECT_TRUE(set->GetWrapper(qmCvDbrNewTarget, 0)->PaintTypeParameters());
  GetDabrinoApp()->DeletePaintSet();
  com::ComPtr<IFeature> both = Feature(doc, "Wall13");
  EXPECT_DOUBLE_EQ(HostDouble(both.Get(), "Thickness"), 0.002);
  EXPECT_DOUBLE_EQ(HostDouble(both.Get(), "Thickness2"), 0.006);
  // The wall grew from 1 and 3 mm to 2 and 6 mm, and took the source's blind depth of 3 mm:
  // OCCT's ring of those walls, area times depth.
  const TopoDS_Shape painted = ring(0.004, 0.017, 0.002, 0.006, 0.003);
  EXPECT_NEAR(VolumeOf(painted), (0.024 * 0.024 - 0.008 * 0.008) * 0.003, 1e-15);
  EXPECT_NEAR(VolumeOf(PartShape(doc)) - before, VolumeOf(painted) - wall13, 1e-13);
  EXPECT_LT(VolumeOf(BRepAlgoAPI_Cut(painted, PartShape(doc)).Shape()), 1e-13);
  // A wall on one side takes the whole.
  ASSERT_TRUE(PaintOne(sourceDoc, "Wall8", doc, "Wall2"));
  EXPECT_DOUBLE_EQ(HostDouble(Feature(doc, "Wall2").Get(), "Thickness"), 0.008);
  EXPECT_EQ(ErrorOf(doc, "Wall2"), 0);

  // Thin base extrusions paint their caps onto each other.
  host::DocumentModel a = ThinBaseModel(0.001), b = ThinBaseModel(0.003);
  host::HostDocument* docA = OpenModel("capped-a.crvprt", a);
  host::HostDocument* docB = OpenModel("capped-b.crvprt", b);
  ASSERT_TRUE(docA && docB);
  const double capped = VolumeOf(PartShape(docB));
  ASSERT_TRUE(PaintOne(docA, "Box", docB, "Box"));
  EXPECT_DOUBLE_EQ(HostDouble(Feature(docB, "Box").Get(), "CapThickness"), 0.001);
  // Each cap closes the 30 mm square inside the wall: both lost 2 mm of it.
  EXPECT_NEAR(capped - VolumeOf(PartShape(docB)), 2 * 0.03 * 0.03 * 0.002, 1e-12);
}

// ---- Hole-wizard holes ---------------------------------------------------------------------------

// Hole-wizard holes from the block's top; each at its own point.
struct WizardSpec {
  const char* name;
  long type;
  std::map<std::string, host::ParameterValue> values;
};

host::DocumentModel WizardModel(const std::vector<WizardSpec>& holes) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  AddBlock(model);
  for (size_t k = 0; k < holes.size(); ++k) {
    std::map<std::string, host::ParameterValue> values = holes[k].values;
    values["HoleType"] = Long(holes[k].type);
    const double x = 0.008 + 0.012 * double(k % 5), y = k < 5 ? 0.012 : 0.028;
    WithSketch(model, "HoleWzd", holes[k].name, PointsAt(kH, {{x, y}}), values);
  }
  return model;
}

TEST_F(SolidWrapperTest, AHoleWizardHolesListFollowsItsTypesDimensionNames) {
  host::DocumentModel model = WizardModel({{"Drilled", 5, {}}, {"PipeTap", 40, {}}, {"ThroughTap", 50, {}},
                                           {"Tapped", 34, {}}, {"Bored", 10, {}}, {"Sunk", 24, {}}, {"Plain", 0, {}}});
  host::HostDocument* doc = OpenModel("wizard-lists.crvprt", model);
  ASSERT_NE(doc, nullptr);
  struct Case {
    const char* feature;
    std::vector<int> own;
    std::vector<int> hidden;  // listed flag cleared
    int typeText;
  };
  const Case cases[] = {
      {"Drilled", {200, 202, 210, 205, 221}, {202}, 659},
      {"PipeTap", {200, 206, 207, 208, 202, 241, 205, 239, 243, 240, 232, 233, 212}, {202, 239}, 668},
      {"ThroughTap", {200, 206, 207, 208, 202, 241, 205, 239, 240, 232, 233, 212}, {202, 239, 240}, 667},
      {"Tapped", {200, 206, 207, 208, 202, 241, 205, 239, 240, 232, 233, 212}, {202, 239}, 667},
      {"Bored", {200, 206, 207, 208, 202, 222, 205, 224, 225, 221, 236}, {202}, 664},
      {"Sunk", {200, 206, 207, 208, 202, 222, 205, 234, 235, 221, 236, 211}, {202}, 665},
      {"Plain", {200, 202, 210, 205}, {202}, 651},
  };
  RecordingView view;
  qmdbrCvSet* set = OpenSet(view);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feature);
    std::unique_ptr<moddbrFeature> made = Made<modCvdbrWzdHole>(set, doc, c.feature);
    ASSERT_TRUE(made);
    moddbrFeature* w = made.get();
    EXPECT_EQ(w->GetKindCode(), qmsrvFeatWzdHole);
    EXPECT_EQ(OwnIdsOf(w), c.own);
    std::vector<int> hidden;
    for (int id : OwnIdsOf(w))
      if (!ParamOf(w, id)->listed || ParamOf(w, id)->state != kDbrStateActive) hidden.push_back(id);
    EXPECT_EQ(hidden, c.hidden);
    EXPECT_EQ(w->FindParam(kDbrWzdHoleType)->GetValueText().str(), DabrinoString(c.typeText));
    EXPECT_FALSE(DabrinoString(c.typeText).empty());
    // Dimensions are named by the message of their name, the depth by its own string.
    EXPECT_EQ(w->FindParam(kDbrWzdDepth)->name.str(), DabrinoString(559));
  }
  modCvdbrWzdHole hole(Feature(doc, "Plain").Get(), doc->AsModelDoc2());
  PrepareWrapper(&hole);
  EXPECT_EQ(hole.FindParam(210)->name, GetMessageText(153));
  EXPECT_EQ(hole.FindParam(210)->kind, moddbrKindLength);
  EXPECT_EQ(ParamOf(&hole, 221), nullptr);
  for (int type : {56, -1, 99}) EXPECT_EQ(hole.GetTypeText(type).str(), "") << type;
  for (int type = 1; type <= 9; ++type) EXPECT_EQ(hole.GetTypeText(type).str(), DabrinoString(654 + type)) << type;
  // A hole whose type cannot be read lists nothing at all.
  requestlog::Scope log;
  requestlog::InjectFailure("IFeature::GetDefinition", E_FAIL);
  modCvdbrWzdHole unread(Feature(doc, "Plain").Get(), doc->AsModelDoc2());
  requestlog::ClearInjections();
  PrepareWrapper(&unread);
  EXPECT_EQ(unread.GetHoleType(), -1);
  EXPECT_EQ(unread.GetParamCount(), 0);
}

TEST_F(SolidWrapperTest, HolesOfOneTypeTakeTheirDimensionsAndOfAnotherTheSourcesWholeSet) {
  host::DocumentModel model = WizardModel({
      {"Bored", 10, {{"HoleDiameter", Num(0.005)}, {"HoleDepth", Num(0.01)}, {"CounterboreDiameter", Num(0.009)}, {"CounterboreDepth", Num(0.003)}}},
      {"Sunk", 24, {{"HoleDiameter", Num(0.004)}, {"HoleDepth", Num(0.008)}, {"CountersinkDiameter", Num(0.008)}}},
      {"Plain8", 0, {{"Diameter", Num(0.006)}, {"Depth", Num(0.008)}}},
      {"Plain5", 0, {{"Diameter", Num(0.004)}, {"Depth", Num(0.005)}}},
      {"PlainThrough", 0, {{"Diameter", Num(0.003)}, {"EndCondition", Long(1)}}},
  });
  WithSketch(model, "SketchHole", "Simple", PointsAt(kH, {{0.05, 0.03}}), {{"Diameter", Num(0.004)}});
  host::HostDocument* doc = OpenModel("wizard-rules.crvprt", model);
  ASSERT_NE(doc, nullptr);
  RecordingView view;
  // Type 10 onto type 24: the new target holds the source's set, which no rule pass touches.
  qmdbrCvSet* set = SetOf(view, doc, "Bored", doc, {"Sunk"});
  moddbrFeature* current = set->GetWrapper(qmCvDbrCurrentTarget, 0);
  auto* painted = dynamic_cast<modCvdbrWzdHole*>(set->GetWrapper(qmCvDbrNewTarget, 0));
  ASSERT_NE(painted, nullptr);
  EXPECT_EQ(ValueOf<int>(painted, kDbrWzdHoleType), 10);
  EXPECT_EQ(StateOf(painted, kDbrWzdHoleType), kDbrStateActive);
  EXPECT_EQ(StateOf(current, kDbrWzdHoleType), kDbrStateActive);
  EXPECT_NE(ParamOf(painted, 224), nullptr);  // the source's counterbore
  EXPECT_EQ(ParamOf(painted, 234), nullptr);  // its own countersink gone
  EXPECT_DOUBLE_EQ(ValueOf<double>(painted, 224), 0.009);
  const std::vector<int> ids = IdsOf(painted);
  EXPECT_GT(std::find(ids.begin(), ids.end(), 224), std::find(ids.begin(), ids.end(), int(kDbrParamTextureBlend)));
  for (moddbrFeature* w : {current, static_cast<moddbrFeature*>(painted)})
    for (int id : {200, 206, 222, 236}) EXPECT_FALSE(ParamOf(w, id)->enabled) << id;
  EXPECT_EQ(painted->GetSourceHole(), Feature(doc, "Bored").Get());
  GetDabrinoApp()->DeletePaintSet();

  // Holes of one type: dimension by dimension, the depth only between blind holes.
  struct Case {
    const char* source;
    const char* target;
    bool depth;
  };
  for (const Case& c : {Case{"Plain8", "Plain5", true}, Case{"Plain8", "PlainThrough", false}}) {
    SCOPED_TRACE(c.target);
    set = SetOf(view, doc, c.source, doc, {c.target});
    moddbrFeature* w = set->GetWrapper(qmCvDbrNewTarget, 0);
    EXPECT_EQ(StateOf(w, 210), kDbrStateActive);
    EXPECT_TRUE(ParamOf(w, 210)->enabled);
    EXPECT_DOUBLE_EQ(ValueOf<double>(w, 210), 0.006);
    EXPECT_EQ(StateOf(w, kDbrWzdDepth), c.depth ? kDbrStateActive : kDbrStateExcluded);
    GetDabrinoApp()->DeletePaintSet();
  }

  // A simple hole as the source: nothing of the hole wizard's, no hole to hand on.
  set = SetOf(view, doc, "Simple", doc, {"Plain5"});
  auto* fromSimple = dynamic_cast<modCvdbrWzdHole*>(set->GetWrapper(qmCvDbrNewTarget, 0));
  ASSERT_NE(fromSimple, nullptr);
  EXPECT_EQ(fromSimple->GetSourceHole(), nullptr);
  for (moddbrFeature* w : {set->GetWrapper(qmCvDbrCurrentTarget, 0), static_cast<moddbrFeature*>(fromSimple)})
    for (int id : {200, 210}) EXPECT_EQ(StateOf(w, id), kDbrStateExcluded) << id;
}

TEST_F(SolidWrapperTest, APaintedWizardHoleRemovesWhatTheSourceHoleRemoves) {
  host::DocumentModel model = WizardModel({
      {"Counterbored", 2, {{"Diameter", Num(0.005)}, {"Depth", Num(0.01)}, {"CounterboreDiameter", Num(0.009)}, {"CounterboreDepth", Num(0.003)}}},
      {"Plain", 0, {{"Diameter", Num(0.004)}, {"Depth", Num(0.006)}}},
  });
  host::HostDocument* doc = OpenModel("wizard-transfer.crvprt", model);
  ASSERT_NE(doc, nullptr);
  // OCCT's counterbored hole at a point of the top: the bore and the counterbore.
  auto counterbored = [](double x) {
    const gp_Ax2 bore(gp_Pnt(x, 0.012, kH - 0.01), gp::DZ()), cbore(gp_Pnt(x, 0.012, kH - 0.003), gp::DZ());
    return BRepAlgoAPI_Fuse(BRepPrimAPI_MakeCylinder(bore, 0.0025, 0.01).Shape(),
                            BRepPrimAPI_MakeCylinder(cbore, 0.0045, 0.003).Shape())
        .Shape();
  };
  const TopoDS_Shape first = BRepAlgoAPI_Cut(Box(), counterbored(0.008)).Shape();
  const TopoDS_Shape plain =
      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.02, 0.012, kH - 0.006), gp::DZ()), 0.002, 0.006).Shape();
  ExpectSameSolid(doc, BRepAlgoAPI_Cut(first, plain).Shape());
  ASSERT_TRUE(PaintOne(doc, "Counterbored", doc, "Plain"));
  com::ComPtr<IFeature> target = Feature(doc, "Plain");
  EXPECT_EQ(HostLong(target.Get(), "HoleType"), 2);
  EXPECT_DOUBLE_EQ(HostDouble(target.Get(), "CounterboreDiameter"), 0.009);
  EXPECT_EQ(ErrorOf(doc, "Plain"), 0);
  ExpectSameSolid(doc, BRepAlgoAPI_Cut(first, counterbored(0.02)).Shape());
}

TEST_F(SolidWrapperTest, AHoleTransferWithoutTheHostsObjectOrAWizardSourceIsSkippedAndAnswersTrue) {
  host::DocumentModel model = WizardModel({{"Bored", 2, {{"CounterboreDiameter", Num(0.008)}, {"CounterboreDepth", Num(0.002)}}},
                                           {"Plain", 0, {}}});
  host::HostDocument* doc = OpenModel("wizard-skipped.crvprt", model);
  ASSERT_NE(doc, nullptr);
  const double volume = VolumeOf(PartShape(doc));
  struct Case {
    const char* what;
    const char* failing;  // the request that fails while the type rule or the paint runs
    bool duringRule;
  };
  const Case cases[] = {{"no transfer object", "ICorvane::GetHoleWizardTransfer", false},
                        {"the source's type name unread", "IFeature::GetTypeName2", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingView view;
    qmdbrCvSet* set = SetOf(view, doc, "Bored", doc, {"Plain"});
    moddbrFeature* current = set->GetWrapper(qmCvDbrCurrentTarget, 0);
    auto* painted = dynamic_cast<modCvdbrWzdHole*>(set->GetWrapper(qmCvDbrNewTarget, 0));
    ASSERT_NE(painted, nullptr);
    requestlog::Scope log;
    requestlog::InjectFailure(c.failing, E_FAIL);
    if (c.duringRule) {
      current->PaintTypeParam(current->FindParam(kDbrWzdHoleType), set->GetWrapper(qmCvDbrSource, 0), painted);
      EXPECT_EQ(painted->GetSourceHole(), nullptr);
      requestlog::ClearInjections();
    }
    EXPECT_TRUE(painted->PaintTypeParameters());
    requestlog::ClearInjections();
    for (const std::string& name : requestlog::Names()) EXPECT_NE(name, "IHoleWizardTransfer::TransferDefinition");
    GetDabrinoApp()->DeletePaintSet();
    EXPECT_EQ(HostLong(Feature(doc, "Plain").Get(), "HoleType"), 0);
    EXPECT_NEAR(VolumeOf(PartShape(doc)), volume, 1e-15);
  }
}

}  // namespace paint_solid_wrappers
}  // namespace halvory::test
