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
#include <string>
#include <vector>

#include "featuremodel/modFeature.h"
#include "paint/control/modCvdbrFeature.h"
#include "paint/control/moddbrParam.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrCvSet.h"
#include "paint/control/tests/DabrinoFixture.h"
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

double VolumeOf(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return props.Mass();
}

// The part's solids as one shape.
TopoDS_Shape PartShape(host::HostDocument* doc) {
  TopoDS_Compound all;
  BRep_Builder builder;
  builder.MakeCompound(all);
  for (const auto& body : doc->Bodies())
    if (platform::geometry::BodyObj* b = platform::geometry::AsBody(body.Get())) builder.Add(all, b->shape());
  return all;
}

// What lies in one shape and not in the other, both ways.
double DifferenceVolume(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  return VolumeOf(BRepAlgoAPI_Cut(a, b).Shape()) + VolumeOf(BRepAlgoAPI_Cut(b, a).Shape());
}

void ExpectSameSolid(host::HostDocument* doc, const TopoDS_Shape& reference) {
  const TopoDS_Shape part = PartShape(doc);
  const double volume = VolumeOf(reference);
  EXPECT_NEAR(VolumeOf(part), volume, 1e-9 * volume);
  EXPECT_LT(DifferenceVolume(part, reference), 1e-8 * volume);
}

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

  // A source painted onto one target as the pane paints it: its new values written when the
  // kinds agree; the host's answer.
  bool PaintOne(host::HostDocument* sourceDoc, const std::string& source, host::HostDocument* targetDoc,
                const std::string& target) {
    RecordingView view;
    qmdbrCvSet* set = SetOf(view, sourceDoc, source, targetDoc, {target});
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    const bool same = painted->GetKindCode() == set->GetWrapper(qmCvDbrSource, 0)->GetKindCode();
    const bool ok = !same || painted->PaintTypeParameters();
    GetDabrinoApp()->DeletePaintSet();
    return ok;
  }

  static long ErrorOf(host::HostDocument* doc, const char* name) {
    long code = -1;
    Feature(doc, name)->GetErrorCode(&code);
    return code;
  }
};

// Every id of the wrapper's own block (those before the appearance parameters).
std::vector<int> OwnIdsOf(moddbrFeature* w) {
  std::vector<int> ids = IdsOf(w);
  const auto common = std::find(ids.begin(), ids.end(), int(kDbrParamColour));
  return std::vector<int>(ids.begin(), common);
}

// The ids that are listed and active, as the dialog shows them, of the own block.
std::vector<int> ShownOwnIdsOf(moddbrFeature* w) {
  std::vector<int> out;
  for (int id : OwnIdsOf(w))
    if (moddbrParam* p = w->FindParam(id); p->listed && p->state == kDbrStateActive) out.push_back(id);
  return out;
}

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
    moddbrFeature* w = nullptr;
    ASSERT_TRUE(set->CreateWrapper(Feature(doc, c.feature).Get(), doc->AsModelDoc2(), &w));
    ASSERT_NE(dynamic_cast<modCvdbrChamfer*>(w), nullptr);
    PrepareWrapper(w);
    EXPECT_EQ(w->GetKindCode(), qmsrvFeatChamfer);
    EXPECT_EQ(OwnIdsOf(w), c.ids);
    EXPECT_EQ(ValueOf<int>(w, kDbrChamferType), c.type);
    EXPECT_EQ(StateOf(w, kDbrChamferType), kDbrStateActive);
    EXPECT_EQ(w->FindParam(kDbrChamferType)->GetValueText().str(), c.text);
    EXPECT_FALSE(c.text.empty() && c.type <= 3);
    delete w;
  }
  modCvdbrChamfer chamfer(Feature(doc, "Angled").Get(), doc->AsModelDoc2());
  EXPECT_EQ(chamfer.GetTypeText(0).str(), "");
  EXPECT_EQ(chamfer.GetTypeText(4).str(), "");
  // The equal-distance flag shuts the second distance off in the source's own list.
  moddbrFeature* equal = nullptr;
  ASSERT_TRUE(set->CreateWrapper(Feature(doc, "Equal").Get(), doc->AsModelDoc2(), &equal));
  PrepareWrapper(equal);
  EXPECT_EQ(StateOf(equal, kDbrChamferDistance2), kDbrStateExcluded);
  EXPECT_DOUBLE_EQ(ValueOf<double>(equal, kDbrChamferDistance2), 0.001);
  delete equal;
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
        if (id != 31 && id != 40) EXPECT_FALSE(ParamOf(painted, id)->enabled) << id;
    }
    const bool sameKind = painted->GetKindCode() == set->GetWrapper(qmCvDbrSource, 0)->GetKindCode();
    EXPECT_TRUE(!sameKind || painted->PaintTypeParameters());
    GetDabrinoApp()->DeletePaintSet();
    com::ComPtr<IFeature> t = Feature(doc, c.target);
    EXPECT_EQ(HostLong(t.Get(), "ChamferType"), c.type);
    EXPECT_DOUBLE_EQ(HostDouble(t.Get(), "Distance"), c.distance);
    if (c.type == 2) EXPECT_DOUBLE_EQ(HostDouble(t.Get(), "Distance2"), c.distance2);
    if (c.type == 1) EXPECT_NEAR(HostDouble(t.Get(), "Angle"), c.angle, 1e-15);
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

}  // namespace paint_solid_wrappers
}  // namespace halvory::test
