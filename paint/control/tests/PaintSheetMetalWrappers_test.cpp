// The paint wrappers of sheet metal on parts made by the host's modeller: sketched bends and
// their own allowances, lofted bends and their division, the sheet-metal feature with its relief
// and allowance, rips, closed and break corners, hems, jogs and the flat pattern. Their lists and
// rules, readers without an allowance record, and the painted parts against OCCT: the flat
// pattern's length, the turned flat's faces, the broken corners' volume, twins of hems and jogs.
#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coordination/qmcvAdminInterface.h"
#include "featuremodel/modCvBaseFlange.h"
#include "featuremodel/modCvBendAllowance.h"
#include "featuremodel/modCvBreakCorner.h"
#include "featuremodel/modCvEdgeFlange.h"
#include "featuremodel/modCvFold.h"
#include "featuremodel/modCvJog.h"
#include "featuremodel/modCvMiterFlange.h"
#include "featuremodel/modCvRip.h"
#include "featuremodel/modCvSheetMetal.h"
#include "featuremodel/modCvSketchedBend.h"
#include "featuremodel/modFeature.h"
#include "featuremodel/qmsrvServices.h"
#include "paint/control/modCvdbrFeature.h"
#include "paint/control/moddbrParam.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrCvSet.h"
#include "paint/control/tests/DabrinoFixture.h"
#include "paint/control/tests/PaintBodies.h"
#include "paint/wrappers/modCvdbrBends.h"
#include "paint/wrappers/modCvdbrCorners.h"
#include "paint/wrappers/modCvdbrFlanges.h"
#include "paint/wrappers/modCvdbrFlatPattern.h"
#include "paint/wrappers/modCvdbrHemJog.h"
#include "paint/wrappers/modCvdbrSheetMetal.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::test {
namespace paint_sheet_metal_wrappers {

using namespace paint_parts;
using namespace paint_values;
using Values = std::map<std::string, host::ParameterValue>;

constexpr double kPi = 3.14159265358979323846;
// The sheet: 2 mm thick; a strip 40 mm wide.
constexpr double kT = 0.002, kWidth = 0.04;

template <class R>
R* Reader(modFeature* f) {
  return f ? dynamic_cast<R*>(f->reader) : nullptr;
}

platform::EntityReference FaceOf(long feature, std::uint32_t local, long index = 0) {
  return {2, {platform::FeatureFaceTag(feature, local)}, index};
}

// A line from (x0, 0) to (x1, 0) in the front plane: the sheet runs along x, 40 mm deep along y,
// its material above the line.
platform::SketchData FrontLine(double x0, double x1) {
  platform::SketchData s;
  s.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};
  s.segments = {{1, platform::kSegmentLine, {x0, 0, x1, 0}, false, ""}};
  return s;
}

// A line across the strip's bottom face (z = 0) at x.
platform::SketchData BendLine(double x) {
  platform::SketchData s;
  s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  s.segments = {{1, platform::kSegmentLine, {x, 0, x, kWidth}, false, ""}};
  return s;
}

// A half circle of radius r about the z axis in the plane z, from (r, 0) to (-r, 0).
platform::SketchData HalfCircle(double r, double z) {
  platform::SketchData s;
  s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
  s.segments = {{1, platform::kSegmentArc, {0, 0, r, 0, -r, 0}, false, ""}};
  return s;
}

// The sheet-metal feature and a strip from x0 to x1 (its base flange): the base flange's id.
long AddStrip(host::DocumentModel& model, const Values& sheet, double x0, double x1) {
  Values values = {{"Thickness", Num(kT)}};
  for (const auto& [k, v] : sheet) values[k] = v;
  Add(model, model.features, "SheetMetal", "Sheet-Metal1", values);
  return WithSketch(model, "SMBaseFlange", "Base-Flange1", FrontLine(x0, x1),
                    {{"Thickness", Num(kT)}, {"Depth", Num(kWidth)}, {"ReverseDirection", Bool(true)}})
      .id;
}

// A strip 50 mm long with a 30 mm flange bent up off its far end by the sheet's radius and
// allowance, and the flat pattern laid flat: 80 mm of flats and the bend's developed length.
host::DocumentModel FlangedStrip(const Values& sheet) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  const long base = AddStrip(model, sheet, 0, 0.05);
  Add(model, model.features, "EdgeFlange", "Edge-Flange1", {{"Length", Num(0.03)}, {"Angle", Num(kPi / 2)}})
      .references = {FaceOf(base, 5)};
  Add(model, Named(model, "Edge-Flange1").subFeatures, "OneBend", "Bend1");
  Add(model, model.features, "FlatPattern", "Flat-Pattern1", {{"Flattened", Bool(true)}});
  Add(model, Named(model, "Flat-Pattern1").subFeatures, "UiBend", "FlatBend1");
  return model;
}

// A strip 90 mm long bent along a line 30 mm from its start by the bend's values.
host::DocumentModel SketchedBendStrip(const Values& bend) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  AddStrip(model, {{"BendRadius", Num(0.002)}}, 0, 0.09);
  host::FeatureRecord& b = WithSketch(model, "SM3dBend", "Sketched-Bend1", BendLine(0.03), bend);
  Add(model, b.subFeatures, "OneBend", "Bend1");
  return model;
}

// The developed length of a bend by the host's allowance types (2 K-factor, 3 the allowance
// itself, 4 by the deduction).
double Developed(long type, double angle, double r, double k, double allowance, double deduction) {
  switch (type) {
    case 2: return angle * (r + k * kT);
    case 3: return allowance;
    case 4: return 2 * (r + kT) * std::tan(angle / 2) - deduction;
    default: return std::nan("");
  }
}

double BoxLengthX(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::AddOptimal(shape, box, false, false);
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  return x1 - x0;
}

// The largest angle between the normal of a broad planar face (at least `area`) and the z axis.
double LargestTurnFromZ(const TopoDS_Shape& shape, double area) {
  double largest = 0;
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
    const TopoDS_Face& face = TopoDS::Face(e.Current());
    BRepAdaptor_Surface surface(face);
    if (surface.GetType() != GeomAbs_Plane) continue;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    if (props.Mass() < area) continue;
    const gp_Dir n = surface.Plane().Axis().Direction();
    largest = std::max(largest, std::acos(std::min(1.0, std::abs(n.Z()))));
  }
  return largest;
}

class SheetMetalWrapperTest : public DabrinoTest {
 protected:
  void SetUp() override {
    DabrinoTest::SetUp();
    ASSERT_TRUE(StartApp());
    BuildPaintableIdTable();
  }

  host::HostDocument* Open(const std::string& file, host::DocumentModel model) {
    m_models.push_back(std::make_unique<host::DocumentModel>(std::move(model)));
    return OpenModel(file, *m_models.back());
  }

  // The source's and the target's readers changed by `change`, then the target's new values made
  // under the rules: the set.
  qmdbrCvSet* Paired(RecordingView& view, host::HostDocument* sourceDoc, const char* source,
                     host::HostDocument* targetDoc, const char* target,
                     const std::function<void(modFeature*, modFeature*, modFeature*)>& change = {}) {
    qmdbrCvSet* set = SetOf(view, sourceDoc, source, targetDoc, {target});
    moddbrFeature* s = set->GetWrapper(qmCvDbrSource, 0);
    if (change) {
      change(s->feature, set->GetWrapper(qmCvDbrCurrentTarget, 0)->feature,
             set->GetWrapper(qmCvDbrNewTarget, 0)->feature);
      PrepareWrapper(s);
      set->PrepareTarget(0);
    }
    return set;
  }

  // Paints `feature` of the source part onto the same feature of its twin: both rebuilt without
  // error before, the twin after; false where the paint did not run.
  bool PaintTwin(host::HostDocument* source, host::HostDocument* twin, const char* feature) {
    EXPECT_EQ(ErrorOf(source, feature), 0);
    EXPECT_EQ(ErrorOf(twin, feature), 0);
    if (!PaintOne(source, feature, twin, feature)) return false;
    EXPECT_EQ(ErrorOf(twin, feature), 0);
    return true;
  }

  // A pair whose source, or whose targets, lose their reader's allowance record.
  struct NoRecordCase {
    const char* name;
    host::HostDocument *sourceDoc, *targetDoc;
    const char* feature;
    const std::vector<int>* group;  // the allowance group's ids, its type first
    bool dropSource;                // else the targets'
  };

  // The pair painted without the record: the wrapper without it has no value of the group and
  // lists and shows none; from a source without it no value but the type goes (a target with
  // its record keeps its own); the written target keeps its K-factor and allowance type 2.
  // `written` checks the target's host feature after the write.
  void ExpectNoAllowanceGroup(const NoRecordCase& c, const std::function<void(IFeature*)>& written = {}) {
    SCOPED_TRACE(c.name);
    RecordingView view;
    qmdbrCvSet* set = Paired(view, c.sourceDoc, c.feature, c.targetDoc, c.feature,
                             [&](modFeature* s, modFeature* current, modFeature* n) {
                               for (modFeature* f : {s, current, n}) {
                                 if ((f == s) != c.dropSource) continue;
                                 modParam<modCvBendAllowance*>* record = AllowanceRecordOf(f);
                                 ASSERT_NE(record, nullptr);
                                 delete record->value;
                                 record->value = nullptr;
                               }
                             });
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    moddbrFeature* without = c.dropSource ? set->GetWrapper(qmCvDbrSource, 0) : set->GetWrapper(qmCvDbrCurrentTarget, 0);
    const std::vector<int> shown = ShownOwnIdsOf(without);
    for (int id : *c.group) {
      EXPECT_FALSE(ParamOf(without, id)->HasValue()) << id;
      EXPECT_EQ(ParamOf(without, id)->listed, 0) << id;
      EXPECT_EQ(std::count(shown.begin(), shown.end(), id), 0) << id;
    }
    if (c.dropSource) {
      for (size_t k = 1; k < c.group->size(); ++k) EXPECT_EQ(StateOf(painted, (*c.group)[k]), kDbrStateExcluded) << (*c.group)[k];
    }
    IFeature* f = Feature(c.targetDoc, c.feature).Get();
    const double k = HostDouble(f, "KFactor");
    EXPECT_TRUE(painted->PaintTypeParameters());
    EXPECT_DOUBLE_EQ(HostDouble(f, "KFactor"), k);
    EXPECT_EQ(HostLong(f, "BendAllowanceType"), 2);
    if (written) written(f);
    GetDabrinoApp()->DeletePaintSet();
  }

  // The allowance record of a sketched bend's, sheet-metal feature's, edge or miter flange's
  // reader (null for another reader).
  static modParam<modCvBendAllowance*>* AllowanceRecordOf(modFeature* f) {
    if (auto* r = Reader<modCvSketchedBend>(f)) return &r->bendAllowance;
    if (auto* r = Reader<modCvSheetMetal>(f)) return &r->bendAllowance;
    if (auto* r = Reader<modCvEdgeFlange>(f)) return &r->bendAllowance;
    if (auto* r = Reader<modCvMiterFlange>(f)) return &r->bendAllowance;
    return nullptr;
  }

  std::vector<std::unique_ptr<host::DocumentModel>> m_models;
};

Values OwnAllowance(long type, double k, double allowance, double deduction) {
  return {{"UseDefaultAllowance", Bool(false)}, {"BendAllowanceType", Long(type)}, {"KFactor", Num(k)},
          {"BendAllowance", Num(allowance)},     {"BendDeduction", Num(deduction)}};
}

// ---- The bend-allowance group --------------------------------------------------------------------

// Sketched bends of each own allowance type and one on the part's: the group lists the type and
// the one value of the bend's own type, and a value goes only between bends of one type.
TEST_F(SheetMetalWrapperTest, TheAllowanceGroupListsAndPaintsOnlyTheValueOfTheBendsOwnType) {
  struct Bend {
    const char* file;
    Values values;
  };
  const Bend bends[] = {
      {"k.crvprt", OwnAllowance(2, 0.3, 0.0035, 0)},
      {"allowance.crvprt", OwnAllowance(3, 0.5, 0.004, 0)},
      {"deduction.crvprt", OwnAllowance(4, 0.45, 0, 0.001)},
      {"default.crvprt", {}},
  };
  std::vector<host::HostDocument*> docs;
  for (const Bend& b : bends) {
    docs.push_back(Open(b.file, SketchedBendStrip(b.values)));
    ASSERT_NE(docs.back(), nullptr);
    EXPECT_EQ(ErrorOf(docs.back(), "Sketched-Bend1"), 0) << b.file;
  }
  const std::vector<int> head = {kDbrSketchedBendPosition, kDbrSketchedBendReversed, kDbrSketchedBendAngle,
                                 kDbrSketchedBendDefaultRadius, kDbrSketchedBendCustomAllowance};
  struct Listing {
    int doc;
    std::vector<int> shown;  // after the head
    int isType;              // the hidden flag that is set, 0 for none
  };
  const Listing listings[] = {
      {0, {kDbrSketchedBendAllowanceType, kDbrSketchedBendKFactor}, kDbrSketchedBendIsKFactor},
      {1, {kDbrSketchedBendAllowanceType, kDbrSketchedBendAllowance}, kDbrSketchedBendIsAllowance},
      {2, {kDbrSketchedBendAllowanceType, kDbrSketchedBendDeduction}, kDbrSketchedBendIsDeduction},
      {3, {}, 0},
  };
  for (const Listing& l : listings) {
    SCOPED_TRACE(bends[l.doc].file);
    std::unique_ptr<moddbrFeature> w = MadeWrapper(docs[size_t(l.doc)], "Sketched-Bend1");
    ASSERT_NE(dynamic_cast<modCvdbrSketchedBend*>(w.get()), nullptr);
    EXPECT_EQ(w->GetKindCode(), qmsrvFeatSketchedBend);
    std::vector<int> shown = head;
    shown.insert(shown.end(), l.shown.begin(), l.shown.end());
    EXPECT_EQ(ShownOwnIdsOf(w.get()), shown);
    for (int flag : {kDbrSketchedBendIsTable, kDbrSketchedBendIsKFactor, kDbrSketchedBendIsAllowance,
                     kDbrSketchedBendIsDeduction})
      EXPECT_EQ(ValueOf<unsigned char>(w.get(), flag), flag == l.isType ? 1 : 0) << flag;
    // The bend radius of a bend on the default radius is not shown.
    EXPECT_EQ(StateOf(w.get(), kDbrSketchedBendRadius), kDbrStateExcluded);
  }
  // Type 1 (a bend table, which the host keeps but does not make) lists the table by its name.
  {
    RecordingView view;
    qmdbrCvSet* set = Paired(view, docs[0], "Sketched-Bend1", docs[1], "Sketched-Bend1",
                             [](modFeature* s, modFeature*, modFeature*) {
                               modCvBendAllowance* a = Reader<modCvSketchedBend>(s)->bendAllowance.value;
                               a->SetTypeParam(modParam<long>(1));
                               a->SetTableParam(modParam<CString>(CString("steel-2mm")));
                             });
    moddbrFeature* s = set->GetWrapper(qmCvDbrSource, 0);
    std::vector<int> shown = head;
    shown.insert(shown.end(), {kDbrSketchedBendAllowanceType, kDbrSketchedBendTable});
    EXPECT_EQ(ShownOwnIdsOf(s), shown);
    EXPECT_EQ(ParamOf(s, kDbrSketchedBendTable)->GetValueText().str(), "steel-2mm");
    EXPECT_EQ(ParamOf(s, kDbrSketchedBendAllowanceType)->GetValueText().str(), DabrinoString(820));
    GetDabrinoApp()->DeletePaintSet();
  }
  // Painted: the type goes with the custom flag; a value only between bends of one type.
  struct Pair {
    int source, target;
    long type;                       // the target's afterwards
    double k, allowance, deduction;  // the host's values afterwards
    bool ownAllowance;
  };
  const Pair pairs[] = {
      // A K-factor onto a K-factor: the K-factor goes.
      {0, 0, 2, 0.3, 0.0035, 0, true},
      // A K-factor source onto a deduction target: type 2, the target's own K-factor kept.
      {0, 2, 2, 0.45, 0, 0.001, true},
      // An allowance onto a K-factor target: type 3, the target's own allowance kept.
      {1, 0, 3, 0.3, 0.0035, 0, true},
      // A source on the part's allowance paints the flag alone.
      {3, 1, 3, 0.5, 0.004, 0, false},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(std::string(bends[p.source].file) + " onto " + bends[p.target].file);
    host::HostDocument* target = Open("target.crvprt", SketchedBendStrip(bends[p.target].values));
    ASSERT_TRUE(PaintOne(docs[size_t(p.source)], "Sketched-Bend1", target, "Sketched-Bend1"));
    IFeature* f = Feature(target, "Sketched-Bend1").Get();
    EXPECT_EQ(HostBool(f, "UseDefaultAllowance"), !p.ownAllowance);
    EXPECT_EQ(HostLong(f, "BendAllowanceType"), p.type);
    EXPECT_DOUBLE_EQ(HostDouble(f, "KFactor"), p.k);
    EXPECT_DOUBLE_EQ(HostDouble(f, "BendAllowance"), p.allowance);
    EXPECT_DOUBLE_EQ(HostDouble(f, "BendDeduction"), p.deduction);
    EXPECT_EQ(ErrorOf(target, "Sketched-Bend1"), 0);
    m_host->CloseDocument(target);
  }
}

// A reader without an allowance record (the host gave no allowance object): the group has no
// values and shows none, nothing of it is painted or written, and the rest goes as before.
TEST_F(SheetMetalWrapperTest, AReaderWithoutAnAllowanceRecordShowsAndWritesNoneOfTheGroup) {
  host::HostDocument* bends = Open("bends.crvprt", SketchedBendStrip(OwnAllowance(2, 0.3, 0, 0)));
  host::HostDocument* other = Open("other.crvprt", SketchedBendStrip(OwnAllowance(2, 0.45, 0, 0)));
  host::HostDocument* sheets = Open("sheet.crvprt", FlangedStrip({{"KFactor", Num(0.3)}, {"BendRadius", Num(0.002)}}));
  host::HostDocument* sheets2 = Open("sheet2.crvprt", FlangedStrip({{"KFactor", Num(0.45)}, {"BendRadius", Num(0.003)}}));
  const std::vector<int> bendGroup = {kDbrSketchedBendAllowanceType, kDbrSketchedBendTable, kDbrSketchedBendKFactor,
                                      kDbrSketchedBendAllowance, kDbrSketchedBendDeduction};
  const std::vector<int> sheetGroup = {kDbrSheetMetalAllowanceType, kDbrSheetMetalTable, kDbrSheetMetalKFactor,
                                       kDbrSheetMetalAllowance, kDbrSheetMetalDeduction};
  const NoRecordCase cases[] = {
      {"sketched bend, no source record", bends, other, "Sketched-Bend1", &bendGroup, true},
      {"sketched bend, no target record", bends, other, "Sketched-Bend1", &bendGroup, false},
      {"sheet metal, no source record", sheets, sheets2, "Sheet-Metal1", &sheetGroup, true},
      {"sheet metal, no target record", sheets, sheets2, "Sheet-Metal1", &sheetGroup, false},
  };
  for (const NoRecordCase& c : cases) ExpectNoAllowanceGroup(c);
  // The sheet-metal feature's radius went with the rest.
  EXPECT_DOUBLE_EQ(HostDouble(Feature(sheets2, "Sheet-Metal1").Get(), "BendRadius"), 0.002);
}

// ---- Sketched bends ------------------------------------------------------------------------------

// The radius goes only from a bend with its own radius, together with the flag; the painted angle
// turns the far flat by that angle (its faces' normals from OCCT).
TEST_F(SheetMetalWrapperTest, APaintedSketchedBendTurnsTheFarFlatByItsAngle) {
  struct Case {
    Values source, target;
    double turn;  // the far flat's normal from the fixed flat's, afterwards
    bool radius;  // the target takes the source's radius
  };
  const Case cases[] = {
      {{{"Angle", Num(kPi / 4)}}, {{"Angle", Num(kPi / 2)}}, kPi / 4, false},
      {{{"Angle", Num(kPi / 3)}, {"UseDefaultRadius", Bool(false)}, {"BendRadius", Num(0.004)}},
       {{"Angle", Num(kPi / 6)}},
       kPi / 3,
       true},
      {{{"Angle", Num(kPi / 2)}, {"ReverseDirection", Bool(true)}}, {{"Angle", Num(kPi / 5)}}, kPi / 2, false},
  };
  const double broad = 0.02 * kWidth * 0.9;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    host::HostDocument* source = Open("source.crvprt", SketchedBendStrip(c.source));
    host::HostDocument* target = Open("target.crvprt", SketchedBendStrip(c.target));
    ASSERT_TRUE(source && target);
    EXPECT_EQ(ErrorOf(source, "Sketched-Bend1"), 0);
    ASSERT_TRUE(PaintOne(source, "Sketched-Bend1", target, "Sketched-Bend1"));
    EXPECT_EQ(ErrorOf(target, "Sketched-Bend1"), 0);
    IFeature* s = Feature(source, "Sketched-Bend1").Get();
    IFeature* t = Feature(target, "Sketched-Bend1").Get();
    EXPECT_DOUBLE_EQ(HostDouble(t, "Angle"), HostDouble(s, "Angle"));
    EXPECT_EQ(HostBool(t, "ReverseDirection"), HostBool(s, "ReverseDirection"));
    EXPECT_EQ(HostBool(t, "UseDefaultRadius"), !c.radius);
    if (c.radius) {
      EXPECT_DOUBLE_EQ(HostDouble(t, "BendRadius"), 0.004);
    }
    EXPECT_NEAR(LargestTurnFromZ(paint_bodies::PartShape(target), broad), c.turn, 1e-9);
    // The same part as the source's: nothing lies in one and not the other.
    paint_bodies::ExpectSameSolid(target, paint_bodies::PartShape(source));
    m_host->CloseDocument(target);
    m_host->CloseDocument(source);
  }
}

// ---- Lofted bends --------------------------------------------------------------------------------

// Lofted bends side by side, each between two half circles of r 20 mm, 30 mm apart.
host::DocumentModel LoftedBends(const std::vector<std::pair<std::string, Values>>& bends) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  double z = 0;
  for (const auto& [name, values] : bends) {
    host::FeatureRecord& b = Add(model, model.features, "LoftedBend", name, values);
    Add(model, b.subFeatures, "ProfileFeature", name + "Low").sketch = HalfCircle(0.02, z);
    Add(model, b.subFeatures, "ProfileFeature", name + "High").sketch = HalfCircle(0.02, z + 0.03);
    z += 0.05;
  }
  return model;
}

Values Faceted(long type, double value) {
  Values v = {{"Thickness", Num(kT)}, {"Faceted", Bool(true)}, {"FacetType", Long(type)}};
  if (type == 0)
    v["BendCount"] = Long(long(value));
  else
    v["ChordTolerance"] = Num(value);
  return v;
}

TEST_F(SheetMetalWrapperTest, LoftedBendsPaintTheirDivisionOnlyFromADividedSource) {
  host::HostDocument* doc = Open("lofted.crvprt", LoftedBends({{"ByCount", Faceted(0, 3)},
                                                               {"ByCount2", Faceted(0, 5)},
                                                               {"ByChord", Faceted(1, 0.0027)},
                                                               {"Formed", {{"Thickness", Num(0.001)}}},
                                                               {"Formed2", {{"Thickness", Num(0.003)}}}}));
  ASSERT_NE(doc, nullptr);
  for (const char* name : {"ByCount", "ByCount2", "ByChord", "Formed", "Formed2"}) EXPECT_EQ(ErrorOf(doc, name), 0) << name;
  const std::vector<int> all = {kDbrLoftedBendReversed, kDbrLoftedBendThickness, kDbrLoftedBendDivided,
                                kDbrLoftedBendDivisionType, kDbrLoftedBendDivisionValue};
  struct Listing {
    const char* name;
    std::vector<int> shown;
    const char* value;
    int typeText;
  };
  const Listing listings[] = {
      {"ByCount", {kDbrLoftedBendReversed, kDbrLoftedBendThickness, kDbrLoftedBendDivisionType, kDbrLoftedBendDivisionValue}, "3.000000", 121},
      // The chord tolerance as the document shows it (millimetres), a plain number too.
      {"ByChord", {kDbrLoftedBendReversed, kDbrLoftedBendThickness, kDbrLoftedBendDivisionType, kDbrLoftedBendDivisionValue}, "2.700000", 122},
      {"Formed", {kDbrLoftedBendReversed, kDbrLoftedBendThickness}, "", 0},
  };
  for (const Listing& l : listings) {
    SCOPED_TRACE(l.name);
    std::unique_ptr<moddbrFeature> w = MadeWrapper(doc, l.name);
    ASSERT_NE(dynamic_cast<modCvdbrLoftedbend*>(w.get()), nullptr);
    EXPECT_EQ(w->GetKindCode(), qmsrvFeatLoftedBend);
    EXPECT_EQ(OwnIdsOf(w.get()), all);
    EXPECT_EQ(ShownOwnIdsOf(w.get()), l.shown);
    EXPECT_EQ(ParamOf(w.get(), kDbrLoftedBendDivisionValue)->GetValueText().str(), l.value);
    if (l.typeText) {
      EXPECT_EQ(ParamOf(w.get(), kDbrLoftedBendDivisionType)->GetValueText().str(), DabrinoString(l.typeText));
    }
  }
  struct Pair {
    const char* source;
    const char* target;
    bool faceted;
    long type, count;
    double tolerance, thickness;
  };
  const Pair pairs[] = {
      // A count onto a count.
      {"ByCount", "ByCount2", true, 0, 3, 0.0001, kT},
      // Type 1 onto type 0: the target takes the type and the value goes into its tolerance.
      {"ByChord", "ByCount", true, 1, 3, 0.0027, kT},
      // A formed source paints no division: the thickness goes, the target's division stays.
      {"Formed", "ByCount2", true, 0, 3, 0.0001, 0.001},
      // A formed target keeps its host values: its division is not sent.
      {"ByCount2", "Formed2", false, 0, 4, 0.0001, 0.001},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(std::string(p.source) + " onto " + p.target);
    ASSERT_TRUE(PaintOne(doc, p.source, doc, p.target));
    IFeature* t = Feature(doc, p.target).Get();
    EXPECT_EQ(HostBool(t, "Faceted"), p.faceted);
    EXPECT_EQ(HostLong(t, "FacetType"), p.type);
    EXPECT_EQ(HostLong(t, "BendCount"), p.count);
    EXPECT_NEAR(HostDouble(t, "ChordTolerance"), p.tolerance, 1e-12);
    EXPECT_DOUBLE_EQ(HostDouble(t, "Thickness"), p.thickness);
    EXPECT_EQ(ErrorOf(doc, p.target), 0);
  }
}

// ---- The sheet-metal feature ---------------------------------------------------------------------

TEST_F(SheetMetalWrapperTest, TheSheetMetalFeatureListsItsAllowanceTypeAndReliefByTheirFlags) {
  struct Case {
    const char* name;
    Values sheet;
    std::vector<int> shown;
    std::vector<int> flags;  // 624 to 627
    bool byRatio;
  };
  const Case cases[] = {
      {"K-factor, rectangular relief",
       {{"BendAllowanceType", Long(2)}, {"ReliefType", Long(1)}},
       {kDbrSheetMetalBendRadius, kDbrSheetMetalAllowanceType, kDbrSheetMetalKFactor, kDbrSheetMetalAutoRelief,
        kDbrSheetMetalReliefType, kDbrSheetMetalReliefRatio},
       {0, 1, 0, 0},
       true},
      {"allowance, tear relief",
       {{"BendAllowanceType", Long(3)}, {"BendAllowance", Num(0.004)}, {"ReliefType", Long(2)}},
       {kDbrSheetMetalBendRadius, kDbrSheetMetalAllowanceType, kDbrSheetMetalAllowance, kDbrSheetMetalAutoRelief,
        kDbrSheetMetalReliefType},
       {0, 0, 1, 0},
       false},
      {"deduction, no automatic relief",
       {{"BendAllowanceType", Long(4)}, {"BendDeduction", Num(0.001)}, {"AutoRelief", Bool(false)}, {"ReliefType", Long(3)}},
       {kDbrSheetMetalBendRadius, kDbrSheetMetalAllowanceType, kDbrSheetMetalDeduction, kDbrSheetMetalAutoRelief},
       {0, 0, 0, 1},
       false},
  };
  const int flags[] = {kDbrSheetMetalIsTable, kDbrSheetMetalIsKFactor, kDbrSheetMetalIsAllowance, kDbrSheetMetalIsDeduction};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::HostDocument* doc = Open("sheet.crvprt", FlangedStrip(c.sheet));
    ASSERT_NE(doc, nullptr);
    std::unique_ptr<moddbrFeature> w = MadeWrapper(doc, "Sheet-Metal1");
    ASSERT_NE(dynamic_cast<modCvdbrSheetMetal*>(w.get()), nullptr);
    EXPECT_EQ(w->GetKindCode(), qmsrvFeatSheetMetal);
    EXPECT_EQ(OwnIdsOf(w.get()).size(), 14u);
    EXPECT_EQ(ShownOwnIdsOf(w.get()), c.shown);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(ValueOf<unsigned char>(w.get(), flags[k]), c.flags[size_t(k)]) << flags[k];
    EXPECT_EQ(ValueOf<unsigned char>(w.get(), kDbrSheetMetalReliefByRatio), c.byRatio ? 1 : 0);
    EXPECT_FALSE(ParamOf(w.get(), kDbrSheetMetalAllowanceType)->GetValueText().IsEmpty());
    // Without the automatic relief the reader leaves the relief type at 4.
    if (!HostBool(Feature(doc, "Sheet-Metal1").Get(), "AutoRelief")) {
      EXPECT_EQ(ValueOf<int>(w.get(), kDbrSheetMetalReliefType), 4);
    }
    m_host->CloseDocument(doc);
  }
  // A type outside 1 to 4: no flag, no value of the group active, the type listed without text.
  host::HostDocument* doc = Open("sheet.crvprt", FlangedStrip({}));
  RecordingView view;
  qmdbrCvSet* set = Paired(view, doc, "Sheet-Metal1", doc, "Sheet-Metal1", [](modFeature* s, modFeature*, modFeature*) {
    Reader<modCvSheetMetal>(s)->bendAllowance.value->SetTypeParam(modParam<long>(6));
  });
  moddbrFeature* s = set->GetWrapper(qmCvDbrSource, 0);
  EXPECT_EQ(ShownOwnIdsOf(s), (std::vector<int>{kDbrSheetMetalBendRadius, kDbrSheetMetalAllowanceType,
                                                kDbrSheetMetalAutoRelief, kDbrSheetMetalReliefType}));
  for (int flag : flags) EXPECT_EQ(ValueOf<unsigned char>(s, flag), 0) << flag;
  EXPECT_TRUE(ParamOf(s, kDbrSheetMetalAllowanceType)->GetValueText().IsEmpty());
  GetDabrinoApp()->DeletePaintSet();
}

// The sheet's radius and allowance painted onto another part's: its flat pattern (OCCT's box) is
// as long as its flats and the bend developed by the host's formula from the painted values.
TEST_F(SheetMetalWrapperTest, APaintedRadiusOrAllowanceChangesTheFlatPatternByTheDevelopedBend) {
  struct Sheet {
    double r;
    long type;
    double k, allowance, deduction;
    Values Of() const {
      return {{"BendRadius", Num(r)}, {"BendAllowanceType", Long(type)}, {"KFactor", Num(k)},
              {"BendAllowance", Num(allowance)}, {"BendDeduction", Num(deduction)}};
    }
    double DevelopedBend() const { return Developed(type, kPi / 2, r, k, allowance, deduction); }
  };
  struct Case {
    const char* name;
    Sheet source, target, after;
  };
  const Case cases[] = {
      {"K-factor onto K-factor", {0.002, 2, 0.3, 0, 0}, {0.003, 2, 0.45, 0, 0}, {0.002, 2, 0.3, 0, 0}},
      {"allowance onto allowance", {0.002, 3, 0.5, 0.006, 0}, {0.003, 3, 0.5, 0.004, 0}, {0.002, 3, 0.5, 0.006, 0}},
      {"deduction onto deduction", {0.001, 4, 0.5, 0, 0.003}, {0.003, 4, 0.5, 0, 0.002}, {0.001, 4, 0.5, 0, 0.003}},
      // Another type: the type and the radius go, the target keeps its own K-factor.
      {"K-factor onto deduction", {0.002, 2, 0.3, 0, 0}, {0.003, 4, 0.42, 0, 0.002}, {0.002, 2, 0.42, 0, 0.002}},
  };
  const char* const made[] = {"Base-Flange1", "Edge-Flange1", "Flat-Pattern1"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::HostDocument* source = Open("source.crvprt", FlangedStrip(c.source.Of()));
    host::HostDocument* target = Open("target.crvprt", FlangedStrip(c.target.Of()));
    ASSERT_TRUE(source && target);
    for (const char* name : made) EXPECT_EQ(ErrorOf(target, name), 0) << name;
    const double before = BoxLengthX(paint_bodies::PartShape(target));
    EXPECT_NEAR(before, 0.08 + c.target.DevelopedBend(), 1e-7);
    ASSERT_TRUE(PaintOne(source, "Sheet-Metal1", target, "Sheet-Metal1"));
    for (const char* name : made) EXPECT_EQ(ErrorOf(target, name), 0) << name;
    IFeature* t = Feature(target, "Sheet-Metal1").Get();
    EXPECT_DOUBLE_EQ(HostDouble(t, "BendRadius"), c.after.r);
    EXPECT_EQ(HostLong(t, "BendAllowanceType"), c.after.type);
    EXPECT_DOUBLE_EQ(HostDouble(t, "KFactor"), c.after.k);
    EXPECT_DOUBLE_EQ(HostDouble(t, "BendAllowance"), c.after.allowance);
    EXPECT_DOUBLE_EQ(HostDouble(t, "BendDeduction"), c.after.deduction);
    const double after = BoxLengthX(paint_bodies::PartShape(target));
    EXPECT_NEAR(after, 0.08 + c.after.DevelopedBend(), 1e-7);
    EXPECT_NEAR(after - before, c.after.DevelopedBend() - c.target.DevelopedBend(), 1e-7);
    m_host->CloseDocument(target);
    m_host->CloseDocument(source);
  }
}

// The relief goes only with the automatic relief on in both, its ratio only for types 1 and 3.
TEST_F(SheetMetalWrapperTest, TheReliefGoesOnlyWithAutomaticReliefAndItsRatioOnlyForTypesOneAndThree) {
  struct Case {
    Values source;
    bool autoRelief;
    long type;
    double ratio;
  };
  const Values target = {{"ReliefType", Long(1)}, {"ReliefRatio", Num(0.4)}};
  const Case cases[] = {
      {{{"ReliefType", Long(3)}, {"ReliefRatio", Num(0.8)}}, true, 3, 0.8},
      // Tear relief: the type goes, no ratio.
      {{{"ReliefType", Long(2)}, {"ReliefRatio", Num(0.8)}}, true, 2, 0.4},
      // The automatic relief off in the source: the flag goes, nothing of the relief.
      {{{"AutoRelief", Bool(false)}, {"ReliefType", Long(3)}, {"ReliefRatio", Num(0.8)}}, false, 1, 0.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    host::HostDocument* source = Open("source.crvprt", FlangedStrip(c.source));
    host::HostDocument* to = Open("target.crvprt", FlangedStrip(target));
    ASSERT_TRUE(PaintOne(source, "Sheet-Metal1", to, "Sheet-Metal1"));
    IFeature* t = Feature(to, "Sheet-Metal1").Get();
    EXPECT_EQ(HostBool(t, "AutoRelief"), c.autoRelief);
    EXPECT_EQ(HostLong(t, "ReliefType"), c.type);
    EXPECT_DOUBLE_EQ(HostDouble(t, "ReliefRatio"), c.ratio);
    m_host->CloseDocument(to);
    m_host->CloseDocument(source);
  }
}

// ---- Rips and corners ----------------------------------------------------------------------------

// An open box 60 x 40 x 30 mm shelled 2 mm: Rip1 (1 mm) and Rip3 (2 mm) out of one wall at their
// corners, Rip2 on the default gap across its corner's diagonal; ClosedCorner1 closes Rip1's gap
// to 0.5 mm, ClosedCorner2 Rip3's to 0.3 mm.
constexpr double kBoxA = 0.06, kBoxB = 0.04, kBoxH = 0.03;
host::DocumentModel RippedBox() {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  const long box = WithSketch(model, "Boss", "Box", Flat(0, 0, kBoxA, kBoxB, 0), {{"Depth", Num(kBoxH)}}).id;
  Add(model, model.features, "Shell", "Shell1", {{"Thickness", Num(kT)}}).references = {FaceOf(box, platform::kTagEndCap)};
  auto wall = [box](int segment) { return platform::FeatureFaceTag(box, platform::kTagSegment + std::uint32_t(segment)); };
  auto rip = [&](const char* name, int a, int b, double gap, const char* options) {
    host::FeatureRecord& r = Add(model, model.features, "Rip", name, {{"Gap", Num(gap)}});
    r.references = {{1, {wall(a), wall(b)}, 0}};
    for (auto& [key, value] : r.parameters)
      if (key == "EdgeOptions") value = {host::kParamText, 0, options};
    return r.id;
  };
  const long rip1 = rip("Rip1", 1, 2, 0.001, "0");
  rip("Rip2", 2, 3, -1, "2");
  const long rip3 = rip("Rip3", 3, 4, 0.002, "0");
  Add(model, model.features, "CornerFeat", "ClosedCorner1", {{"CornerType", Long(1)}, {"Gap", Num(0.0005)}}).references = {
      FaceOf(rip1, platform::kTagReference)};
  Add(model, model.features, "CornerFeat", "ClosedCorner2", {{"CornerType", Long(1)}, {"Gap", Num(0.0003)}}).references = {
      FaceOf(rip3, platform::kTagReference)};
  return model;
}

TEST_F(SheetMetalWrapperTest, RipsKeepTheDefaultGapAndClosedCornersTakeTheGapAndByTypeTheRatio) {
  host::HostDocument* doc = Open("box.crvprt", RippedBox());
  ASSERT_NE(doc, nullptr);
  for (const char* name : {"Shell1", "Rip1", "Rip2", "Rip3", "ClosedCorner1", "ClosedCorner2"})
    EXPECT_EQ(ErrorOf(doc, name), 0) << name;
  // Lists: the rip's gap (-1 too), a butt corner without its ratio.
  std::unique_ptr<moddbrFeature> rip2 = MadeWrapper(doc, "Rip2");
  ASSERT_NE(dynamic_cast<modCvdbrRip*>(rip2.get()), nullptr);
  EXPECT_EQ(rip2->GetKindCode(), qmsrvFeatRip);
  EXPECT_EQ(ShownOwnIdsOf(rip2.get()), (std::vector<int>{kDbrRipGap}));
  EXPECT_DOUBLE_EQ(ValueOf<double>(rip2.get(), kDbrRipGap), -1);
  std::unique_ptr<moddbrFeature> corner = MadeWrapper(doc, "ClosedCorner1");
  ASSERT_NE(dynamic_cast<modCvdbrClosedCorner*>(corner.get()), nullptr);
  EXPECT_EQ(corner->GetKindCode(), qmsrvFeatClosedCorner);
  EXPECT_EQ(OwnIdsOf(corner.get()), (std::vector<int>{kDbrClosedCornerType, kDbrClosedCornerGap, kDbrClosedCornerOverlaps,
                                                      kDbrClosedCornerRatio, kDbrClosedCornerOpenBend}));
  EXPECT_EQ(ShownOwnIdsOf(corner.get()), (std::vector<int>{kDbrClosedCornerType, kDbrClosedCornerGap, kDbrClosedCornerOpenBend}));
  EXPECT_EQ(ParamOf(corner.get(), kDbrClosedCornerType)->GetValueText().str(), DabrinoString(824));

  const double shelled = kBoxA * kBoxB * kBoxH - (kBoxA - 2 * kT) * (kBoxB - 2 * kT) * (kBoxH - kT);
  const double diagonal = std::sqrt(2.0) * 0.0001 * kT * kBoxH;
  // Rip1 and Rip3 closed to their corners' gaps; Rip2 takes its default gap out.
  auto volume = [&](double gap1, double gap3) { return shelled - (gap1 + gap3) * kT * kBoxH - diagonal; };
  EXPECT_NEAR(paint_bodies::VolumeOf(paint_bodies::PartShape(doc)), volume(0.0005, 0.0003), 1e-12);
  // A rip on the default gap keeps it; from it the -1 goes like any length.
  ASSERT_TRUE(PaintOne(doc, "Rip1", doc, "Rip2"));
  EXPECT_DOUBLE_EQ(HostDouble(Feature(doc, "Rip2").Get(), "Gap"), -1);
  ASSERT_TRUE(PaintOne(doc, "Rip3", doc, "Rip1"));
  EXPECT_DOUBLE_EQ(HostDouble(Feature(doc, "Rip1").Get(), "Gap"), 0.002);
  // A closed corner's gap painted: the wall's end comes that much nearer.
  ASSERT_TRUE(PaintOne(doc, "ClosedCorner2", doc, "ClosedCorner1"));
  EXPECT_DOUBLE_EQ(HostDouble(Feature(doc, "ClosedCorner1").Get(), "Gap"), 0.0003);
  for (const char* name : {"Rip1", "Rip2", "ClosedCorner1", "ClosedCorner2"}) EXPECT_EQ(ErrorOf(doc, name), 0) << name;
  EXPECT_NEAR(paint_bodies::VolumeOf(paint_bodies::PartShape(doc)), volume(0.0003, 0.0003), 1e-12);

  // The ratio by the corner types (the host makes butt corners only: the readers stand for the
  // others).
  struct Case {
    long source, target;
    bool ratio;
  };
  const Case cases[] = {{1, 2, false}, {3, 1, true}, {2, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source) + " onto " + std::to_string(c.target));
    RecordingView view;
    qmdbrCvSet* set = Paired(view, doc, "ClosedCorner1", doc, "ClosedCorner2", [&](modFeature* s, modFeature* current, modFeature* n) {
      Reader<modCvClosedCorner>(s)->cornerType.value = c.source;
      Reader<modCvClosedCorner>(s)->overlapRatio.value = 0.7;
      for (modFeature* t : {current, n}) {
        Reader<modCvClosedCorner>(t)->cornerType.value = c.target;
        Reader<modCvClosedCorner>(t)->overlapRatio.value = 0.2;
      }
    });
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    EXPECT_EQ(ValueOf<int>(painted, kDbrClosedCornerType), c.source);
    EXPECT_DOUBLE_EQ(ValueOf<double>(painted, kDbrClosedCornerRatio), c.ratio ? 0.7 : 0.2);
    EXPECT_EQ(StateOf(painted, kDbrClosedCornerRatio), c.ratio ? kDbrStateActive : kDbrStateExcluded);
    GetDabrinoApp()->DeletePaintSet();
  }
}

// A plate 60 x 40 mm with one corner broken by each break corner.
struct Break {
  long type;
  double size;
};
host::DocumentModel BrokenPlate(const Break (&breaks)[4]) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  Add(model, model.features, "SheetMetal", "Sheet-Metal1", {{"Thickness", Num(kT)}});
  const long plate = WithSketch(model, "SMBaseFlange", "Plate", Flat(0, 0, 0.06, 0.04, 0), {{"Thickness", Num(kT)}}).id;
  const int corners[4][2] = {{1, 2}, {3, 4}, {2, 3}, {4, 1}};
  for (int k = 0; k < 4; ++k)
    Add(model, model.features, "BreakCornerFeat", "BreakCorner" + std::to_string(k + 1),
        {{"BreakType", Long(breaks[k].type)}, {"Size", Num(breaks[k].size)}})
        .references = {SideEdge(plate, corners[k][0], corners[k][1])};
  return model;
}

// A chamfer takes size^2 / 2 of the sheet's section, a round (1 - pi / 4) size^2.
double Removed(const Break& b) { return (b.type == 1 ? 0.5 : 1 - kPi / 4) * b.size * b.size * kT; }

TEST_F(SheetMetalWrapperTest, ABreakCornerTakesTheSourcesTypeWithItsSizeAndRemovesItsCorner) {
  const Break breaks[4] = {{1, 0.005}, {2, 0.003}, {1, 0.002}, {2, 0.004}};
  host::HostDocument* doc = Open("plate.crvprt", BrokenPlate(breaks));
  ASSERT_NE(doc, nullptr);
  const double plate = 0.06 * 0.04 * kT;
  auto left = [plate](const Break (&now)[4]) {
    double v = plate;
    for (const Break& b : now) v -= Removed(b);
    return v;
  };
  EXPECT_NEAR(paint_bodies::VolumeOf(paint_bodies::PartShape(doc)), left(breaks), 1e-12);
  struct Listing {
    const char* name;
    std::vector<int> shown;
    int text;
  };
  const Listing listings[] = {{"BreakCorner1", {kDbrBreakCornerType, kDbrBreakCornerChamfer}, 802},
                              {"BreakCorner2", {kDbrBreakCornerType, kDbrBreakCornerRound}, 801}};
  for (const Listing& l : listings) {
    SCOPED_TRACE(l.name);
    std::unique_ptr<moddbrFeature> w = MadeWrapper(doc, l.name);
    ASSERT_NE(dynamic_cast<modCvdbrBreakCorner*>(w.get()), nullptr);
    EXPECT_EQ(w->GetKindCode(), qmsrvFeatBreakCorner);
    EXPECT_EQ(ShownOwnIdsOf(w.get()), l.shown);
    EXPECT_EQ(ParamOf(w.get(), kDbrBreakCornerType)->GetValueText().str(), DabrinoString(l.text));
  }
  struct Pair {
    int source, target;
  };
  // A round onto a chamfer (type 2 onto 1), a chamfer onto a chamfer, a chamfer onto a round.
  const Pair pairs[] = {{1, 0}, {2, 0}, {0, 3}};
  Break now[4] = {breaks[0], breaks[1], breaks[2], breaks[3]};
  for (const Pair& p : pairs) {
    const std::string source = "BreakCorner" + std::to_string(p.source + 1);
    const std::string target = "BreakCorner" + std::to_string(p.target + 1);
    SCOPED_TRACE(source + " onto " + target);
    RecordingView view;
    qmdbrCvSet* set = SetOf(view, doc, source, doc, {target});
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    const bool chamfer = now[p.source].type == 1;
    EXPECT_EQ(StateOf(painted, kDbrBreakCornerChamfer), chamfer ? kDbrStateActive : kDbrStateExcluded);
    EXPECT_EQ(StateOf(painted, kDbrBreakCornerRound), chamfer ? kDbrStateExcluded : kDbrStateActive);
    ASSERT_TRUE(painted->PaintTypeParameters());
    GetDabrinoApp()->DeletePaintSet();
    now[p.target] = now[p.source];
    IFeature* t = Feature(doc, target).Get();
    EXPECT_EQ(HostLong(t, "BreakType"), now[p.source].type);
    EXPECT_DOUBLE_EQ(HostDouble(t, "Size"), now[p.source].size);
    EXPECT_EQ(ErrorOf(doc, target.c_str()), 0);
    EXPECT_NEAR(paint_bodies::VolumeOf(paint_bodies::PartShape(doc)), left(now), 1e-12);
  }
}


// ---- Hems and jogs -------------------------------------------------------------------------------

// A strip 50 mm long hemmed along the edge of its far end by the hem's values.
host::DocumentModel HemmedStrip(const Values& hem) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  const long base = AddStrip(model, {{"BendRadius", Num(0.002)}}, 0, 0.05);
  host::FeatureRecord& h = Add(model, model.features, "Hem", "Hem1", hem);
  h.references = {{1, {platform::FeatureFaceTag(base, 5), platform::FeatureFaceTag(base, platform::kTagSegment + 1)}, 0}};
  Add(model, h.subFeatures, "OneBend", "Bend1");
  return model;
}

// A strip 90 mm long jogged along a line 30 mm from its start by the jog's values.
host::DocumentModel JoggedStrip(const Values& jog) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  const long base = AddStrip(model, {{"BendRadius", Num(0.002)}}, 0, 0.09);
  host::FeatureRecord& j = WithSketch(model, "Jog", "Jog1", BendLine(0.03), jog);
  j.references = {FaceOf(base, platform::kTagSegment + 1)};
  Add(model, j.subFeatures, "OneBend", "Bend1");
  Add(model, j.subFeatures, "OneBend", "Bend2");
  return model;
}

// A hem lists the sizes its type uses; painted onto a twin of its part the twin takes its shape.
TEST_F(SheetMetalWrapperTest, AHemListsTheSizesOfItsTypeAndATwinTakesItsShape) {
  struct Listing {
    Values hem;
    std::vector<int> shown;
  };
  const Listing listings[] = {
      {{{"HemType", Long(0)}, {"Gap", Num(0.001)}, {"Length", Num(0.006)}},
       {kDbrHemPosition, kDbrHemType, kDbrHemLength, kDbrHemGap, kDbrHemCustomAllowance}},
      {{{"HemType", Long(1)}, {"Length", Num(0.006)}}, {kDbrHemPosition, kDbrHemType, kDbrHemLength, kDbrHemCustomAllowance}},
      {{{"HemType", Long(2)}, {"Radius", Num(0.002)}, {"Angle", Num(kPi * 0.75)}},
       {kDbrHemPosition, kDbrHemType, kDbrHemAngle, kDbrHemRadius, kDbrHemCustomAllowance}},
      {{{"HemType", Long(3)}, {"Radius", Num(0.002)}},
       {kDbrHemPosition, kDbrHemType, kDbrHemAngle, kDbrHemRadius, kDbrHemCustomAllowance}},
  };
  for (const Listing& l : listings) {
    host::HostDocument* doc = Open("hem.crvprt", HemmedStrip(l.hem));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(ErrorOf(doc, "Hem1"), 0);
    std::unique_ptr<moddbrFeature> w = MadeWrapper(doc, "Hem1");
    ASSERT_NE(dynamic_cast<modCvdbrHem*>(w.get()), nullptr);
    EXPECT_EQ(w->GetKindCode(), qmsrvFeatHem);
    EXPECT_EQ(OwnIdsOf(w.get()).size(), 19u);
    EXPECT_EQ(ShownOwnIdsOf(w.get()), l.shown);
    m_host->CloseDocument(doc);
  }
  struct Pair {
    const char* name;
    Values source, target;
    bool taken;
  };
  const Pair pairs[] = {
      {"closed onto closed", {{"HemType", Long(1)}, {"Length", Num(0.008)}}, {{"HemType", Long(1)}, {"Length", Num(0.005)}}, true},
      {"open onto open",
       {{"HemType", Long(0)}, {"Gap", Num(0.001)}, {"Length", Num(0.006)}},
       {{"HemType", Long(0)}, {"Gap", Num(0.002)}, {"Length", Num(0.006)}},
       true},
      {"tear drop onto rolled",
       {{"HemType", Long(2)}, {"Radius", Num(0.002)}, {"Angle", Num(kPi * 0.75)}, {"Length", Num(0.004)}},
       {{"HemType", Long(3)}, {"Radius", Num(0.001)}, {"Length", Num(0.004)}},
       true},
      // Written with the length and gap its reader held (0): the host refuses, the hem stays.
      {"open onto tear drop",
       {{"HemType", Long(0)}, {"Gap", Num(0.001)}, {"Length", Num(0.006)}},
       {{"HemType", Long(2)}, {"Radius", Num(0.002)}},
       false},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    host::HostDocument* source = Open("source.crvprt", HemmedStrip(p.source));
    host::HostDocument* target = Open("target.crvprt", HemmedStrip(p.target));
    ASSERT_TRUE(source && target);
    EXPECT_EQ(ErrorOf(source, "Hem1"), 0);
    EXPECT_EQ(ErrorOf(target, "Hem1"), 0);
    const TopoDS_Shape before = paint_bodies::PartShape(target);
    // The twins differ before the paint.
    EXPECT_GT(paint_bodies::DifferenceVolume(before, paint_bodies::PartShape(source)), 1e-10);
    EXPECT_EQ(PaintOne(source, "Hem1", target, "Hem1"), p.taken);
    EXPECT_EQ(ErrorOf(target, "Hem1"), 0);
    paint_bodies::ExpectSameSolid(target, p.taken ? paint_bodies::PartShape(source) : before);
    m_host->CloseDocument(target);
    m_host->CloseDocument(source);
  }
}

// A jog's end condition and dimension go from a source of end condition 1, each offset value
// between jogs of one end condition that uses it; a twin takes the source's shape.
TEST_F(SheetMetalWrapperTest, AJogsOffsetsGoByEndConditionAndATwinTakesItsShape) {
  host::HostDocument* doc = Open("jog.crvprt", JoggedStrip({{"Offset", Num(0.01)}, {"Angle", Num(kPi / 2)}}));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(ErrorOf(doc, "Jog1"), 0);
  host::HostDocument* twin = Open("twin.crvprt", JoggedStrip({{"Offset", Num(0.006)}, {"Angle", Num(kPi / 2)}, {"OffsetDimension", Long(2)}}));
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(ErrorOf(twin, "Jog1"), 0);
  // Listed by the end condition the reader holds.
  struct Listing {
    long end;
    std::vector<int> offsets;
  };
  const Listing listings[] = {{1, {kDbrJogOffset, kDbrJogFirstOffsetFlag}},
                              {2, {kDbrJogFirstOffsetFlag}},
                              {3, {}},
                              {4, {kDbrJogOffset, kDbrJogSecondOffsetFlag}}};
  for (const Listing& l : listings) {
    SCOPED_TRACE(l.end);
    RecordingView view;
    qmdbrCvSet* set = Paired(view, doc, "Jog1", twin, "Jog1", [&](modFeature* s, modFeature*, modFeature*) {
      Reader<modCvJog>(s)->extentKind.value = l.end;
    });
    std::vector<int> shown = {kDbrJogDefaultRadius, kDbrJogEndCondition};
    shown.insert(shown.end(), l.offsets.begin(), l.offsets.end());
    shown.insert(shown.end(), {kDbrJogDimension, kDbrJogFixedLength, kDbrJogPlacement, kDbrJogAngle, kDbrJogCustomAllowance});
    EXPECT_EQ(ShownOwnIdsOf(set->GetWrapper(qmCvDbrSource, 0)), shown);
    GetDabrinoApp()->DeletePaintSet();
  }
  // The rule of the offsets, on the readers' values.
  struct Rule {
    long source, target;
    long end;            // the new target's afterwards
    bool offset, first, second, dimension;  // taken from the source
  };
  const Rule rules[] = {
      {1, 3, 1, true, true, false, true},
      {4, 1, 1, false, false, false, false},
      {4, 4, 4, true, false, true, false},
      {2, 2, 2, false, true, false, false},
      {3, 3, 3, false, false, false, false},
  };
  for (const Rule& r : rules) {
    SCOPED_TRACE(std::to_string(r.source) + " onto " + std::to_string(r.target));
    RecordingView view;
    qmdbrCvSet* set = Paired(view, doc, "Jog1", twin, "Jog1", [&](modFeature* s, modFeature* current, modFeature* n) {
      modCvJog* from = Reader<modCvJog>(s);
      from->extentKind.value = r.source;
      from->extentLength.value = 0.012;
      from->flag2.value = true;
      from->kind4Flag.value = true;
      from->kind2.value = 3;
      for (modFeature* t : {current, n}) {
        modCvJog* to = Reader<modCvJog>(t);
        to->extentKind.value = r.target;
        to->extentLength.value = 0.004;
        to->flag2.value = false;
        to->kind4Flag.value = false;
        to->kind2.value = 1;
      }
    });
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    EXPECT_EQ(ValueOf<int>(painted, kDbrJogEndCondition), r.end);
    EXPECT_DOUBLE_EQ(ValueOf<double>(painted, kDbrJogOffset), r.offset ? 0.012 : 0.004);
    EXPECT_EQ(ValueOf<unsigned char>(painted, kDbrJogFirstOffsetFlag), r.first ? 1 : 0);
    EXPECT_EQ(ValueOf<unsigned char>(painted, kDbrJogSecondOffsetFlag), r.second ? 1 : 0);
    EXPECT_EQ(ValueOf<int>(painted, kDbrJogDimension), r.dimension ? 3 : 1);
    GetDabrinoApp()->DeletePaintSet();
  }
  // Painted onto its twin (end condition 1 both): the twin takes the jog's shape.
  EXPECT_GT(paint_bodies::DifferenceVolume(paint_bodies::PartShape(twin), paint_bodies::PartShape(doc)), 1e-10);
  ASSERT_TRUE(PaintOne(doc, "Jog1", twin, "Jog1"));
  EXPECT_EQ(ErrorOf(twin, "Jog1"), 0);
  EXPECT_DOUBLE_EQ(HostDouble(Feature(twin, "Jog1").Get(), "Offset"), 0.01);
  EXPECT_EQ(HostLong(Feature(twin, "Jog1").Get(), "OffsetDimension"), 1);
  paint_bodies::ExpectSameSolid(twin, paint_bodies::PartShape(doc));
}


// ---- The flat pattern ----------------------------------------------------------------------------

// The corner options go by their flags; a flat pattern painted onto a folded one lays it flat:
// its plate (OCCT's box) as long as the flats and the developed bend.
TEST_F(SheetMetalWrapperTest, TheFlatPatternPaintsItsCornerOptionsByTheirFlagsAndLaysATargetFlat) {
  auto part = [](bool flattened, const Values& corners) {
    host::DocumentModel model = FlangedStrip({{"BendRadius", Num(0.002)}, {"KFactor", Num(0.4)}});
    for (auto& [key, value] : Named(model, "Flat-Pattern1").parameters) {
      if (key == "Flattened") value = Bool(flattened);
      if (auto it = corners.find(key); it != corners.end()) value = it->second;
    }
    return model;
  };
  const Values none = {};
  const Values byType1 = {{"CornerTreatment", Bool(true)}, {"TreatmentType", Long(1)}, {"TreatmentSize", Num(0.002)},
                          {"CornerRelief", Bool(true)},    {"CornerReliefType", Long(1)}, {"CornerReliefSize", Num(0.003)}};
  const Values byType0 = {{"CornerTreatment", Bool(true)}, {"TreatmentType", Long(2)}, {"TreatmentSize", Num(0.004)},
                          {"CornerRelief", Bool(true)},    {"CornerReliefType", Long(0)}, {"CornerReliefSize", Num(0.001)}};
  host::DocumentModel plain = part(true, none);
  host::HostDocument* flat = Open("flat.crvprt", plain);
  ASSERT_NE(flat, nullptr);
  std::unique_ptr<moddbrFeature> w = MadeWrapper(flat, "Flat-Pattern1");
  ASSERT_NE(dynamic_cast<modCvdbrFlatPattern*>(w.get()), nullptr);
  EXPECT_EQ(w->GetKindCode(), qmsrvFeatFlatPattern);
  EXPECT_EQ(OwnIdsOf(w.get()).size(), 16u);
  EXPECT_EQ(ShownOwnIdsOf(w.get()),
            (std::vector<int>{kDbrFlatMergeFaces, kDbrFlatFlattened, kDbrFlatSimplifyBends, kDbrFlatCornerOptions}));
  host::HostDocument* cornered = Open("cornered.crvprt", part(true, byType1));
  std::unique_ptr<moddbrFeature> c = MadeWrapper(cornered, "Flat-Pattern1");
  EXPECT_EQ(ShownOwnIdsOf(c.get()),
            (std::vector<int>{kDbrFlatMergeFaces, kDbrFlatFlattened, kDbrFlatSimplifyBends, kDbrFlatCornerOptions,
                              kDbrFlatCornerTreatment, kDbrFlatTreatmentType, kDbrFlatTreatmentSize1, kDbrFlatReliefKind,
                              kDbrFlatReliefByRatio, kDbrFlatReliefSize}));
  struct Case {
    const char* name;
    host::HostDocument* source;
    Values target;
    bool options;
    long type;
    double size;
  };
  const Case cases[] = {
      // Treatment type 1 onto type 0: the type and the source's size 1.
      {"type 1 onto type 0", cornered, byType0, true, 1, 0.003},
      // Corner options off: the target takes the flag and keeps its corner values.
      {"no corner options", flat, byType1, false, 1, 0.003},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    host::HostDocument* target = Open("target.crvprt", part(false, k.target));
    ASSERT_NE(target, nullptr);
    const double folded = BoxLengthX(paint_bodies::PartShape(target));
    ASSERT_TRUE(PaintOne(k.source, "Flat-Pattern1", target, "Flat-Pattern1"));
    IFeature* f = Feature(target, "Flat-Pattern1").Get();
    EXPECT_EQ(HostBool(f, "CornerTreatment"), k.options);
    EXPECT_EQ(HostLong(f, "CornerReliefType"), k.type);
    EXPECT_DOUBLE_EQ(HostDouble(f, "CornerReliefSize"), k.size);
    EXPECT_TRUE(HostBool(f, "Flattened"));
    EXPECT_EQ(ErrorOf(target, "Flat-Pattern1"), 0);
    // Laid flat: the flats and the bend developed by its K-factor.
    EXPECT_LT(folded, 0.075);
    EXPECT_NEAR(BoxLengthX(paint_bodies::PartShape(target)), 0.08 + Developed(2, kPi / 2, 0.002, 0.4, 0, 0), 1e-7);
    m_host->CloseDocument(target);
  }
}

// ---- Base, edge and miter flanges ----------------------------------------------------------------

// A base flange along an L in the front plane: 50 mm along x, then 30 mm up, run 40 mm deep by
// its end conditions; the sheet as thick as the flange says (2 mm unless it says otherwise).
host::DocumentModel BaseFlangeL(const Values& flange) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  Values values = {{"Thickness", Num(kT)}, {"Depth", Num(kWidth)}, {"BendRadius", Num(0.002)}};
  for (const auto& [k, v] : flange) values[k] = v;
  Add(model, model.features, "SheetMetal", "Sheet-Metal1", {{"Thickness", values["Thickness"]}, {"BendRadius", Num(0.002)}});
  platform::SketchData profile = FrontLine(0, 0.05);
  profile.segments.push_back({2, platform::kSegmentLine, {0.05, 0, 0.05, 0.03}, false, ""});
  WithSketch(model, "SMBaseFlange", "Base-Flange1", profile, values);
  return model;
}

// A plate 100 x 60 mm of the sheet: a base flange of a closed profile.
host::DocumentModel BaseFlangePlate(const Values& flange) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  Add(model, model.features, "SheetMetal", "Sheet-Metal1", {{"Thickness", Num(kT)}, {"BendRadius", Num(0.003)}});
  Values values = {{"Thickness", Num(kT)}, {"BendRadius", Num(0.003)}};
  for (const auto& [k, v] : flange) values[k] = v;
  WithSketch(model, "SMBaseFlange", "Base-Flange1", Flat(0, 0, 0.1, 0.06, 0), values);
  return model;
}

// The strip of AddStrip (50 mm) with an edge flange off its far end by `flange`.
host::DocumentModel EdgeFlangedStrip(const Values& flange) {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  const long base = AddStrip(model, {{"BendRadius", Num(0.002)}, {"KFactor", Num(0.4)}}, 0, 0.05);
  Values values = {{"Length", Num(0.03)}, {"Angle", Num(kPi / 2)}};
  for (const auto& [k, v] : flange) values[k] = v;
  host::FeatureRecord& f = Add(model, model.features, "EdgeFlange", "Edge-Flange1", values);
  f.references = {FaceOf(base, 5)};
  Add(model, f.subFeatures, "OneBend", "Bend1");
  return model;
}

// The plate of BaseFlangePlate with a miter flange along its far side (y = 60 mm): a profile
// 10 mm long rising from the plate's top at `angle` off the side's outward normal.
host::DocumentModel MiterPlate(const Values& miter, double angle = kPi / 2) {
  host::DocumentModel model = BaseFlangePlate({});
  const long plate = Named(model, "Base-Flange1").id;
  platform::SketchData profile;
  profile.placement = {0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0.06, 0, 1};
  profile.segments = {{1, platform::kSegmentLine, {0, kT, 0.01 * std::cos(angle), kT + 0.01 * std::sin(angle)}, false, ""}};
  WithSketch(model, "SMMiteredFlange", "Miter-Flange1", profile, miter).references = {
      {1, {platform::FeatureFaceTag(plate, platform::kTagEndCap), platform::FeatureFaceTag(plate, platform::kTagSegment + 3)}, 0}};
  return model;
}

bool Listed(moddbrFeature* w, int id) {
  moddbrParam* p = ParamOf(w, id);
  return p && p->listed != 0;
}

// A base flange lists its end group only for a profile with open chains, each end value by the
// end types it holds.
TEST_F(SheetMetalWrapperTest, ABaseFlangeListsItsEndGroupByItsProfileAndEndTypes) {
  host::HostDocument* plate = Open("plate.crvprt", BaseFlangePlate({}));
  host::HostDocument* strip = Open("strip.crvprt", BaseFlangeL({}));
  ASSERT_TRUE(plate && strip);
  EXPECT_EQ(ErrorOf(plate, "Base-Flange1"), 0);
  EXPECT_EQ(ErrorOf(strip, "Base-Flange1"), 0);
  std::unique_ptr<moddbrFeature> p = MadeWrapper(plate, "Base-Flange1");
  ASSERT_NE(dynamic_cast<modCvdbrBaseFlange*>(p.get()), nullptr);
  EXPECT_EQ(p->GetKindCode(), qmsrvFeatBaseFlange);
  EXPECT_EQ(OwnIdsOf(p.get()), (std::vector<int>{kDbrBaseFlangeReversed, kDbrBaseFlangeThickness, kDbrBaseFlangeProfile}));
  EXPECT_EQ(ShownOwnIdsOf(p.get()), (std::vector<int>{kDbrBaseFlangeReversed, kDbrBaseFlangeThickness}));
  EXPECT_EQ(ValueOf<int>(p.get(), kDbrBaseFlangeProfile), 0);
  EXPECT_EQ(p->GetTypeText(1).str(), DabrinoString(851));
  struct Listing {
    const char* name;
    long end1, directions, end2;
    std::vector<int> shown;  // after 681, 683
    int second;              // the hidden flags 703, 704, 705 set, as bits
  };
  const Listing listings[] = {
      {"blind", 1, 1, 1, {kDbrBaseFlangeRadius, kDbrBaseFlangeEndType, kDbrBaseFlangeFlipped, kDbrBaseFlangeDepth}, 0},
      {"mid plane", 5, 2, 1, {kDbrBaseFlangeRadius, kDbrBaseFlangeEndType, kDbrBaseFlangeDepth}, 0},
      {"offset from a surface", 4, 1, 1,
       {kDbrBaseFlangeRadius, kDbrBaseFlangeEndType, kDbrBaseFlangeFlipped, kDbrBaseFlangeOffsetDepth, kDbrBaseFlangeOffsetReversed},
       0},
      {"two directions, the second blind", 1, 2, 1,
       {kDbrBaseFlangeRadius, kDbrBaseFlangeEndType, kDbrBaseFlangeFlipped, kDbrBaseFlangeDepth, kDbrBaseFlangeDirections,
        kDbrBaseFlangeEndType2, kDbrBaseFlangeDepth2},
       3},
      {"two directions, the second offset", 1, 2, 4,
       {kDbrBaseFlangeRadius, kDbrBaseFlangeEndType, kDbrBaseFlangeFlipped, kDbrBaseFlangeDepth, kDbrBaseFlangeDirections,
        kDbrBaseFlangeEndType2, kDbrBaseFlangeDepth2, kDbrBaseFlangeOffsetReversed2},
       7},
      {"two directions, the second up to a vertex", 2, 2, 2,
       {kDbrBaseFlangeRadius, kDbrBaseFlangeEndType, kDbrBaseFlangeFlipped, kDbrBaseFlangeDirections, kDbrBaseFlangeEndType2},
       1},
  };
  for (const Listing& l : listings) {
    SCOPED_TRACE(l.name);
    std::unique_ptr<moddbrFeature> w = MadeWrapper(strip, "Base-Flange1");
    ASSERT_NE(w, nullptr);
    modCvBaseFlange* r = Reader<modCvBaseFlange>(w->feature);
    r->extentKind1.value = l.end1;
    r->directionCount.value = l.directions;
    r->extentKind2.value = l.end2;
    EXPECT_EQ(r->GetFirstEndTypeParam().value, l.end1);
    EXPECT_EQ(r->GetSecondEndTypeParam().value, l.end2);
    EXPECT_EQ(r->GetFirstEndTypeParam().op, r->extentKind1.op);
    PrepareWrapper(w.get());
    EXPECT_EQ(OwnIdsOf(w.get()).size(), 16u);
    std::vector<int> shown = {kDbrBaseFlangeReversed, kDbrBaseFlangeThickness};
    shown.insert(shown.end(), l.shown.begin(), l.shown.end());
    EXPECT_EQ(ShownOwnIdsOf(w.get()), shown);
    const int flags[] = {kDbrBaseFlangeHasSecond, kDbrBaseFlangeHasDepth2, kDbrBaseFlangeHasOffsetReversed2};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(ValueOf<unsigned char>(w.get(), flags[k]), (l.second >> k) & 1) << flags[k];
    EXPECT_EQ(ValueOf<int>(w.get(), kDbrBaseFlangeProfile), 1);
    EXPECT_EQ(StateOf(w.get(), kDbrBaseFlangeProfile), kDbrStateExcluded);
  }
}

// The end type goes from a blind or mid-plane source; each depth between flanges whose first
// ends agree; the depth is written under the row of the end type written.
TEST_F(SheetMetalWrapperTest, ABaseFlangesEndTypeAndDepthsGoByTheFirstEndTypes) {
  host::HostDocument* source = Open("source.crvprt", BaseFlangeL({}));
  host::HostDocument* target = Open("target.crvprt", BaseFlangeL({}));
  ASSERT_TRUE(source && target);
  struct Case {
    long from, onto;
    long end;                   // the new target's afterwards
    bool depth, offset;         // 693 and 695/697 taken from the source
    bool depthListed, offsetListed;  // in both target wrappers
    bool second;                // the second direction written
  };
  const Case cases[] = {
      {5, 1, 5, true, false, true, false, false},
      {1, 5, 1, true, false, true, false, true},
      {4, 4, 4, false, true, false, true, true},
      {4, 1, 1, false, false, false, false, true},
      {2, 1, 1, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " onto " + std::to_string(c.onto));
    RecordingView view;
    qmdbrCvSet* set = Paired(view, source, "Base-Flange1", target, "Base-Flange1", [&](modFeature* s, modFeature* current, modFeature* n) {
      modCvBaseFlange* from = Reader<modCvBaseFlange>(s);
      from->extentKind1.value = c.from;
      from->extentLength1.value = 0.05;
      from->kind4Flag1.value = true;
      from->direction1Flag.value = true;
      for (modFeature* t : {current, n}) {
        modCvBaseFlange* to = Reader<modCvBaseFlange>(t);
        to->extentKind1.value = c.onto;
        to->extentLength1.value = 0.02;
        to->kind4Flag1.value = false;
        to->direction1Flag.value = false;
      }
    });
    moddbrFeature* current = set->GetWrapper(qmCvDbrCurrentTarget, 0);
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    EXPECT_EQ(ValueOf<int>(painted, kDbrBaseFlangeEndType), c.end);
    EXPECT_DOUBLE_EQ(ValueOf<double>(painted, kDbrBaseFlangeDepth), c.depth ? 0.05 : 0.02);
    EXPECT_DOUBLE_EQ(ValueOf<double>(painted, kDbrBaseFlangeOffsetDepth), c.offset ? 0.05 : 0.02);
    EXPECT_EQ(ValueOf<unsigned char>(painted, kDbrBaseFlangeOffsetReversed), c.offset ? 1 : 0);
    for (moddbrFeature* w : {current, painted}) {
      EXPECT_EQ(Listed(w, kDbrBaseFlangeDepth), c.depthListed);
      EXPECT_EQ(Listed(w, kDbrBaseFlangeOffsetDepth), c.offsetListed);
      EXPECT_EQ(Listed(w, kDbrBaseFlangeOffsetReversed), c.offsetListed);
    }
    // The flip goes unless a mid-plane source meets another end type.
    EXPECT_EQ(ValueOf<unsigned char>(painted, kDbrBaseFlangeFlipped), 1);
    EXPECT_TRUE(Listed(painted, kDbrBaseFlangeFlipped));
    // Applied: the depth under the end type written; the second direction unless a mid plane.
    modCvBaseFlange* r = Reader<modCvBaseFlange>(painted->feature);
    r->directionCount.value = 7;
    r->extentLength1.value = -1;
    painted->ApplyValues();
    EXPECT_EQ(r->extentKind1.value, c.end);
    const bool depthWritten = c.end == 1 || c.end == 4 || c.end == 5;
    EXPECT_DOUBLE_EQ(r->extentLength1.value, depthWritten ? ValueOf<double>(painted, c.end == 4 ? kDbrBaseFlangeOffsetDepth : kDbrBaseFlangeDepth) : -1);
    EXPECT_EQ(r->directionCount.value, c.second ? 1 : 7);
    GetDabrinoApp()->DeletePaintSet();
  }
}

// Base flanges of other profiles: the type rule keeps the end group (685 to 697 disabled and
// excluded in both target wrappers), the thickness and its side still go.
TEST_F(SheetMetalWrapperTest, ABaseFlangeOfAnotherProfileTakesOnlyItsThicknessAndSide) {
  const std::vector<int> group = {kDbrBaseFlangeProfile, kDbrBaseFlangeRadius, kDbrBaseFlangeEndType, kDbrBaseFlangeFlipped,
                                  kDbrBaseFlangeDepth, kDbrBaseFlangeOffsetDepth, kDbrBaseFlangeOffsetReversed};
  struct Case {
    const char* name;
    bool plateFirst;  // the plate the source
    unsigned char reversed;
    double thickness;
  };
  const Case cases[] = {{"plate onto strip", true, 1, kT}, {"strip onto plate", false, 0, 0.003}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::HostDocument* plate = Open("plate.crvprt", BaseFlangePlate({{"ReverseThickness", Bool(true)}}));
    host::HostDocument* strip = Open("strip.crvprt", BaseFlangeL({{"Thickness", Num(0.003)}}));
    ASSERT_TRUE(plate && strip);
    host::HostDocument* source = c.plateFirst ? plate : strip;
    host::HostDocument* target = c.plateFirst ? strip : plate;
    RecordingView view;
    qmdbrCvSet* set = SetOf(view, source, "Base-Flange1", target, {"Base-Flange1"});
    moddbrFeature* current = set->GetWrapper(qmCvDbrCurrentTarget, 0);
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    for (moddbrFeature* w : {current, painted})
      for (int id : group)
        if (moddbrParam* p = w->FindParam(id)) {
          EXPECT_EQ(p->enabled, 0) << id;
          EXPECT_EQ(p->state, kDbrStateExcluded) << id;
        }
    EXPECT_EQ(ValueOf<unsigned char>(painted, kDbrBaseFlangeReversed), c.reversed);
    EXPECT_DOUBLE_EQ(ValueOf<double>(painted, kDbrBaseFlangeThickness), c.thickness);
    EXPECT_EQ(StateOf(painted, kDbrBaseFlangeReversed), kDbrStateActive);
    EXPECT_EQ(StateOf(painted, kDbrBaseFlangeThickness), kDbrStateActive);
    ASSERT_TRUE(painted->PaintTypeParameters());
    GetDabrinoApp()->DeletePaintSet();
    IFeature* f = Feature(target, "Base-Flange1").Get();
    EXPECT_EQ(HostBool(f, "ReverseThickness"), c.reversed != 0);
    EXPECT_DOUBLE_EQ(HostDouble(f, "Thickness"), c.thickness);
    // The thickness makes the target's sheet: its sheet-metal feature's too.
    EXPECT_DOUBLE_EQ(HostDouble(Feature(target, "Sheet-Metal1").Get(), "Thickness"), c.thickness);
    EXPECT_EQ(ErrorOf(target, "Base-Flange1"), 0);
    // The strip keeps its own radius and depth.
    EXPECT_DOUBLE_EQ(HostDouble(Feature(strip, "Base-Flange1").Get(), "BendRadius"), 0.002);
    EXPECT_DOUBLE_EQ(HostDouble(Feature(strip, "Base-Flange1").Get(), "Depth"), kWidth);
    m_host->CloseDocument(strip);
    m_host->CloseDocument(plate);
  }
}

// An edge flange lists by its position, offset, relief and allowance; the offset's values go by
// the offset flags and types.
TEST_F(SheetMetalWrapperTest, AnEdgeFlangeListsByItsOffsetAndReliefAndPaintsItsOffsetByItsType) {
  host::HostDocument* doc = Open("edge.crvprt", EdgeFlangedStrip({}));
  host::HostDocument* twin = Open("twin.crvprt", EdgeFlangedStrip({{"Length", Num(0.02)}}));
  ASSERT_TRUE(doc && twin);
  EXPECT_EQ(ErrorOf(doc, "Edge-Flange1"), 0);
  const std::vector<int> head = {kDbrEdgeFlangeDefaultRadius, kDbrEdgeFlangeAngle, kDbrEdgeFlangeLengthType,
                                 kDbrEdgeFlangeLength, kDbrEdgeFlangeLengthSide, kDbrEdgeFlangeLengthMeasure,
                                 kDbrEdgeFlangePosition, kDbrEdgeFlangeFlipped};
  struct Listing {
    const char* name;
    std::function<void(modCvEdgeFlange*)> change;
    std::vector<int> shown;  // after the head
  };
  const Listing listings[] = {
      {"plain", [](modCvEdgeFlange*) {}, {kDbrEdgeFlangeOffset, kDbrEdgeFlangeOwnRelief, kDbrEdgeFlangeCustomAllowance}},
      {"tangent to its bend", [](modCvEdgeFlange* r) { r->kind1.value = 5; }, {kDbrEdgeFlangeOwnRelief, kDbrEdgeFlangeCustomAllowance}},
      {"a blind offset",
       [](modCvEdgeFlange* r) {
         r->secondExtentSwitch.value = true;
         r->secondExtentKind.value = 1;
       },
       {kDbrEdgeFlangeOffset, kDbrEdgeFlangeOffsetType, kDbrEdgeFlangeOffsetDistance, kDbrEdgeFlangeOffsetSide,
        kDbrEdgeFlangeOwnRelief, kDbrEdgeFlangeCustomAllowance}},
      {"an offset up to a vertex",
       [](modCvEdgeFlange* r) {
         r->secondExtentSwitch.value = true;
         r->secondExtentKind.value = 2;
       },
       {kDbrEdgeFlangeOffset, kDbrEdgeFlangeOffsetType, kDbrEdgeFlangeOwnRelief, kDbrEdgeFlangeCustomAllowance}},
      {"a rectangular relief by its sizes",
       [](modCvEdgeFlange* r) {
         r->groupFlag.value = true;
         r->groupKind.value = 1;
         r->ratioFlag.value = false;
       },
       {kDbrEdgeFlangeOffset, kDbrEdgeFlangeOwnRelief, kDbrEdgeFlangeReliefType, kDbrEdgeFlangeReliefByRatio,
        kDbrEdgeFlangeReliefSize1, kDbrEdgeFlangeReliefSize2, kDbrEdgeFlangeCustomAllowance}},
      {"an obround relief by its ratio",
       [](modCvEdgeFlange* r) {
         r->groupFlag.value = true;
         r->groupKind.value = 3;
         r->ratioFlag.value = true;
       },
       {kDbrEdgeFlangeOffset, kDbrEdgeFlangeOwnRelief, kDbrEdgeFlangeReliefType, kDbrEdgeFlangeReliefByRatio,
        kDbrEdgeFlangeReliefRatio, kDbrEdgeFlangeCustomAllowance}},
      {"a tear relief",
       [](modCvEdgeFlange* r) {
         r->groupFlag.value = true;
         r->groupKind.value = 2;
       },
       {kDbrEdgeFlangeOffset, kDbrEdgeFlangeOwnRelief, kDbrEdgeFlangeReliefType, kDbrEdgeFlangeReliefOption,
        kDbrEdgeFlangeCustomAllowance}},
      {"its own K-factor",
       [](modCvEdgeFlange* r) {
         r->ownAllowance.value = true;
         r->bendAllowance.value->SetTypeParam(modParam<long>(2));
       },
       {kDbrEdgeFlangeOffset, kDbrEdgeFlangeOwnRelief, kDbrEdgeFlangeCustomAllowance, kDbrEdgeFlangeAllowanceType,
        kDbrEdgeFlangeKFactor}},
  };
  for (const Listing& l : listings) {
    SCOPED_TRACE(l.name);
    std::unique_ptr<moddbrFeature> w = MadeWrapper(doc, "Edge-Flange1");
    ASSERT_NE(dynamic_cast<modCvdbrEdgeFlange*>(w.get()), nullptr);
    EXPECT_EQ(w->GetKindCode(), qmsrvFeatEdgeFlange);
    modCvEdgeFlange* r = Reader<modCvEdgeFlange>(w->feature);
    ASSERT_NE(r->bendAllowance.value, nullptr);
    l.change(r);
    PrepareWrapper(w.get());
    EXPECT_EQ(OwnIdsOf(w.get()).size(), 34u);
    std::vector<int> shown = head;
    shown.insert(shown.end(), l.shown.begin(), l.shown.end());
    EXPECT_EQ(ShownOwnIdsOf(w.get()), shown);
    // The relief's flags follow its own flag and type.
    const bool own = r->groupFlag.value, tear = own && r->groupKind.value == 2;
    EXPECT_EQ(ValueOf<unsigned char>(w.get(), kDbrEdgeFlangeReliefTear), tear ? 1 : 0);
    EXPECT_EQ(ValueOf<unsigned char>(w.get(), kDbrEdgeFlangeReliefNotTear), own && !tear ? 1 : 0);
    EXPECT_EQ(ValueOf<unsigned char>(w.get(), kDbrEdgeFlangeReliefBySize), own && !tear && !r->ratioFlag.value ? 1 : 0);
    // Without its own allowance no value of the group is active.
    if (!r->ownAllowance.value) {
      for (int id : {kDbrEdgeFlangeAllowanceType, kDbrEdgeFlangeTable, kDbrEdgeFlangeKFactor, kDbrEdgeFlangeAllowance,
                     kDbrEdgeFlangeDeduction})
        EXPECT_EQ(StateOf(w.get(), id), kDbrStateExcluded) << id;
    }
  }
  // The rules of the length type and the offset, on the readers' values.
  struct Rule {
    const char* name;
    bool sourceOffset;
    long sourceType, sourceLength;
    bool targetOffset;
    long targetType, targetLength;
    long type, length;           // the new target's afterwards
    bool distance, side;         // taken from the source
  };
  const Rule rules[] = {
      {"blind onto offset", true, 1, 1, true, 4, 3, 1, 1, false, true},
      {"offset onto offset", true, 4, 3, true, 4, 1, 4, 1, true, true},
      {"offset onto blind", true, 4, 1, true, 1, 1, 1, 1, false, false},
      // The Direct pass gives the target the offset flag first.
      {"offset onto none", true, 4, 1, false, 4, 1, 4, 1, true, true},
      {"none onto offset", false, 1, 1, true, 4, 1, 4, 1, false, false},
  };
  for (const Rule& r : rules) {
    SCOPED_TRACE(r.name);
    RecordingView view;
    qmdbrCvSet* set = Paired(view, doc, "Edge-Flange1", twin, "Edge-Flange1", [&](modFeature* s, modFeature* current, modFeature* n) {
      modCvEdgeFlange* from = Reader<modCvEdgeFlange>(s);
      from->secondExtentSwitch.value = r.sourceOffset;
      from->secondExtentKind.value = r.sourceType;
      from->secondExtentLength.value = 0.004;
      from->secondExtentFlag.value = true;
      from->firstExtentKind.value = r.sourceLength;
      for (modFeature* t : {current, n}) {
        modCvEdgeFlange* to = Reader<modCvEdgeFlange>(t);
        to->secondExtentSwitch.value = r.targetOffset;
        to->secondExtentKind.value = r.targetType;
        to->secondExtentLength.value = 0.001;
        to->secondExtentFlag.value = false;
        to->firstExtentKind.value = r.targetLength;
      }
    });
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    EXPECT_EQ(ValueOf<unsigned char>(painted, kDbrEdgeFlangeOffset), r.sourceOffset ? 1 : 0);
    EXPECT_EQ(ValueOf<int>(painted, kDbrEdgeFlangeOffsetType), r.type);
    EXPECT_EQ(ValueOf<int>(painted, kDbrEdgeFlangeLengthType), r.length);
    EXPECT_DOUBLE_EQ(ValueOf<double>(painted, kDbrEdgeFlangeOffsetDistance), r.distance ? 0.004 : 0.001);
    EXPECT_EQ(ValueOf<unsigned char>(painted, kDbrEdgeFlangeOffsetSide), r.side ? 1 : 0);
    if (r.side) {
      EXPECT_TRUE(Listed(painted, kDbrEdgeFlangeOffsetSide));
    }
    GetDabrinoApp()->DeletePaintSet();
  }
}

// Painted onto a twin of its part (another length, angle and radius), an edge flange gives the
// twin its shape; its own K-factor goes onto a twin with one.
TEST_F(SheetMetalWrapperTest, AnEdgeFlangeGivesATwinItsShapeAndItsOwnAllowance) {
  struct Pair {
    const char* name;
    Values source, target;
  };
  const Pair pairs[] = {
      {"length, angle and radius",
       {{"Length", Num(0.03)}, {"Angle", Num(kPi / 2)}, {"UseDefaultRadius", Bool(false)}, {"BendRadius", Num(0.004)}},
       {{"Length", Num(0.02)}, {"Angle", Num(kPi / 3)}}},
      {"flipped, on the default radius",
       {{"Length", Num(0.025)}, {"Angle", Num(kPi * 0.6)}, {"FlipDirection", Bool(true)}},
       {{"Length", Num(0.03)}, {"Angle", Num(kPi / 2)}, {"UseDefaultRadius", Bool(false)}, {"BendRadius", Num(0.001)}}},
      {"its own K-factor", OwnAllowance(2, 0.3, 0, 0), OwnAllowance(2, 0.45, 0, 0)},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    host::HostDocument* source = Open("source.crvprt", EdgeFlangedStrip(p.source));
    host::HostDocument* target = Open("target.crvprt", EdgeFlangedStrip(p.target));
    ASSERT_TRUE(source && target);
    ASSERT_TRUE(PaintTwin(source, target, "Edge-Flange1"));
    IFeature* s = Feature(source, "Edge-Flange1").Get();
    IFeature* t = Feature(target, "Edge-Flange1").Get();
    for (const char* name : {"Length", "Angle", "KFactor"}) EXPECT_DOUBLE_EQ(HostDouble(t, name), HostDouble(s, name)) << name;
    for (const char* name : {"UseDefaultRadius", "FlipDirection", "UseDefaultAllowance"})
      EXPECT_EQ(HostBool(t, name), HostBool(s, name)) << name;
    paint_bodies::ExpectSameSolid(target, paint_bodies::PartShape(source));
    m_host->CloseDocument(target);
    m_host->CloseDocument(source);
  }
}

// A miter flange has all its rows; the relief group applies only with an offset above 1e-9.
TEST_F(SheetMetalWrapperTest, AMiterFlangeListsItsReliefOnlyWithAnOffsetAboveItsTolerance) {
  host::HostDocument* doc = Open("miter.crvprt", MiterPlate({}));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(ErrorOf(doc, "Miter-Flange1"), 0);
  const std::vector<int> head = {kDbrMiterFlangeDefaultRadius, kDbrMiterFlangePosition, kDbrMiterFlangeFlipped,
                                 kDbrMiterFlangeGap,           kDbrMiterFlangeStartOffset, kDbrMiterFlangeEndOffset,
                                 kDbrMiterFlangeCustomAllowance};
  struct Listing {
    const char* name;
    double start, end;
    bool own;
    long type;
    bool ratio;
    std::vector<int> shown;  // after the head
  };
  const Listing listings[] = {
      {"no offsets", 0, 0, false, 1, false, {}},
      {"an offset of exactly 1e-9", 1e-9, 1e-9, false, 1, false, {}},
      {"a start offset, the sheet's relief", 0.01, 0, false, 1, false, {kDbrMiterFlangeOwnRelief}},
      {"an end offset, a tear", 0, 0.005, true, 2, false, {kDbrMiterFlangeOwnRelief, kDbrMiterFlangeReliefType}},
      {"by its ratio", 0.01, 0.005, true, 1, true,
       {kDbrMiterFlangeOwnRelief, kDbrMiterFlangeReliefType, kDbrMiterFlangeReliefByRatio, kDbrMiterFlangeReliefRatio}},
      {"by its sizes", 0.01, 0.005, true, 3, false,
       {kDbrMiterFlangeOwnRelief, kDbrMiterFlangeReliefType, kDbrMiterFlangeReliefByRatio, kDbrMiterFlangeReliefSize1,
        kDbrMiterFlangeReliefSize2}},
  };
  for (const Listing& l : listings) {
    SCOPED_TRACE(l.name);
    std::unique_ptr<moddbrFeature> w = MadeWrapper(doc, "Miter-Flange1");
    ASSERT_NE(dynamic_cast<modCvdbrMiterFlange*>(w.get()), nullptr);
    EXPECT_EQ(w->GetKindCode(), qmsrvFeatMiterFlange);
    modCvMiterFlange* r = Reader<modCvMiterFlange>(w->feature);
    r->length3.value = l.start;
    r->length4.value = l.end;
    r->groupFlag.value = l.own;
    r->groupKind.value = l.type;
    r->ratioFlag.value = l.ratio;
    PrepareWrapper(w.get());
    EXPECT_EQ(OwnIdsOf(w.get()).size(), 26u);
    std::vector<int> shown = head;
    shown.insert(shown.end(), l.shown.begin(), l.shown.end());
    EXPECT_EQ(ShownOwnIdsOf(w.get()), shown);
    EXPECT_EQ(ValueOf<unsigned char>(w.get(), kDbrMiterFlangeOffset), l.start > 1e-9 || l.end > 1e-9 ? 1 : 0);
  }
  // Painted onto a flange without offsets: the offsets go, none of its relief group.
  RecordingView view;
  host::HostDocument* plain = Open("plain.crvprt", MiterPlate({}));
  qmdbrCvSet* set = Paired(view, doc, "Miter-Flange1", plain, "Miter-Flange1", [](modFeature* s, modFeature*, modFeature*) {
    modCvMiterFlange* r = Reader<modCvMiterFlange>(s);
    r->length3.value = 0.01;
    r->groupFlag.value = true;
    r->groupKind.value = 1;
  });
  moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
  EXPECT_DOUBLE_EQ(ValueOf<double>(painted, kDbrMiterFlangeStartOffset), 0.01);
  for (int id = kDbrMiterFlangeOwnRelief; id <= kDbrMiterFlangeReliefSize2; ++id) EXPECT_EQ(StateOf(painted, id), kDbrStateExcluded) << id;
  GetDabrinoApp()->DeletePaintSet();
}

// Painted onto a twin (another position, gap, offsets and relief sizes), a miter flange gives it
// its shape; a position the twin's profile cannot take is refused (string 519) and the twin stays.
TEST_F(SheetMetalWrapperTest, AMiterFlangeGivesATwinItsShapeAndARefusedOneStays) {
  const Values source = {{"Position", Long(1)},          {"GapDistance", Num(0.001)},    {"StartOffset", Num(0.01)},
                         {"EndOffset", Num(0.005)},      {"UseCustomRelief", Bool(true)}, {"ReliefType", Long(1)},
                         {"UseReliefRatio", Bool(false)}, {"ReliefWidth", Num(0.002)},   {"ReliefDepth", Num(0.001)}};
  const Values twin = {{"Position", Long(4)},          {"GapDistance", Num(0.0005)},   {"StartOffset", Num(0.003)},
                       {"EndOffset", Num(0.003)},      {"UseCustomRelief", Bool(true)}, {"ReliefType", Long(3)},
                       {"UseReliefRatio", Bool(false)}, {"ReliefWidth", Num(0.003)},   {"ReliefDepth", Num(0.002)}};
  host::HostDocument* from = Open("source.crvprt", MiterPlate(source));
  host::HostDocument* onto = Open("twin.crvprt", MiterPlate(twin));
  ASSERT_TRUE(from && onto);
  EXPECT_GT(paint_bodies::DifferenceVolume(paint_bodies::PartShape(onto), paint_bodies::PartShape(from)), 1e-10);
  ASSERT_TRUE(PaintTwin(from, onto, "Miter-Flange1"));
  IFeature* t = Feature(onto, "Miter-Flange1").Get();
  EXPECT_EQ(HostLong(t, "Position"), 1);
  EXPECT_EQ(HostLong(t, "ReliefType"), 1);
  EXPECT_DOUBLE_EQ(HostDouble(t, "ReliefWidth"), 0.002);
  paint_bodies::ExpectSameSolid(onto, paint_bodies::PartShape(from));

  // Tangent to the bend onto a profile of 60 degrees: the host refuses it in the run.
  host::HostDocument* tangent = Open("tangent.crvprt", MiterPlate({{"Position", Long(5)}}));
  host::HostDocument* shallow = Open("shallow.crvprt", MiterPlate({{"Position", Long(4)}}, kPi / 3));
  ASSERT_TRUE(tangent && shallow);
  EXPECT_EQ(ErrorOf(tangent, "Miter-Flange1"), 0);
  EXPECT_EQ(ErrorOf(shallow, "Miter-Flange1"), 0);
  const TopoDS_Shape before = paint_bodies::PartShape(shallow);
  qmcvAdminInterface* admin = GetDabrinoApp()->GetQMAdmin();
  ASSERT_NE(admin, nullptr);
  admin->UnSkipPlayBack(6, m_host.Get());
  admin->SkipPlayBack(6, m_host.Get());
  RecordingView view;
  qmdbrCvSet* set = SetOf(view, tangent, "Miter-Flange1", shallow, {"Miter-Flange1"});
  const size_t messages = m_host->Messages().size();
  set->Paint(false);
  admin->UnSkipPlayBack(6, m_host.Get());
  EXPECT_EQ(TargetNames(set), std::vector<std::string>{"Miter-Flange1"});
  ASSERT_EQ(m_host->Messages().size(), messages + 1);
  EXPECT_EQ(m_host->Messages().back().text,
            qmsrvFormatText(CString(DabrinoString(519)), {CString("Miter-Flange1@shallow.crvprt")}).str());
  GetDabrinoApp()->DeletePaintSet();
  EXPECT_EQ(HostLong(Feature(shallow, "Miter-Flange1").Get(), "Position"), 4);
  EXPECT_EQ(ErrorOf(shallow, "Miter-Flange1"), 0);
  paint_bodies::ExpectSameSolid(shallow, before);
}

// A base flange of a mid plane painted onto a blind twin (another depth, radius and side) gives
// it its shape.
TEST_F(SheetMetalWrapperTest, AMidPlaneBaseFlangeGivesABlindTwinItsShape) {
  host::HostDocument* source = Open("source.crvprt", BaseFlangeL({{"EndCondition", Long(5)}, {"Depth", Num(0.05)},
                                                                  {"BendRadius", Num(0.003)}, {"ReverseThickness", Bool(true)}}));
  host::HostDocument* target = Open("target.crvprt", BaseFlangeL({{"Depth", Num(0.03)}, {"BendRadius", Num(0.001)}}));
  ASSERT_TRUE(source && target);
  EXPECT_GT(paint_bodies::DifferenceVolume(paint_bodies::PartShape(target), paint_bodies::PartShape(source)), 1e-10);
  ASSERT_TRUE(PaintTwin(source, target, "Base-Flange1"));
  IFeature* t = Feature(target, "Base-Flange1").Get();
  EXPECT_EQ(HostLong(t, "EndCondition"), 5);
  EXPECT_DOUBLE_EQ(HostDouble(t, "Depth"), 0.05);
  EXPECT_DOUBLE_EQ(HostDouble(t, "BendRadius"), 0.003);
  paint_bodies::ExpectSameSolid(target, paint_bodies::PartShape(source));
}

// Edge and miter flanges whose reader has no allowance record: the group has no values and shows
// none, nothing of it is painted or written, the rest goes.
TEST_F(SheetMetalWrapperTest, FlangesWithoutAnAllowanceRecordShowAndWriteNoneOfTheGroup) {
  host::HostDocument* edges = Open("edge.crvprt", EdgeFlangedStrip(OwnAllowance(2, 0.3, 0, 0)));
  host::HostDocument* edges2 = Open("edge2.crvprt", EdgeFlangedStrip(OwnAllowance(2, 0.45, 0, 0)));
  Values own = OwnAllowance(2, 0.3, 0, 0);
  own["GapDistance"] = Num(0.002);
  host::HostDocument* miters = Open("miter.crvprt", MiterPlate(own));
  host::HostDocument* miters2 = Open("miter2.crvprt", MiterPlate(OwnAllowance(2, 0.45, 0, 0)));
  const std::vector<int> edgeGroup = {kDbrEdgeFlangeAllowanceType, kDbrEdgeFlangeTable, kDbrEdgeFlangeKFactor,
                                      kDbrEdgeFlangeAllowance, kDbrEdgeFlangeDeduction};
  const std::vector<int> miterGroup = {kDbrMiterFlangeAllowanceType, kDbrMiterFlangeTable, kDbrMiterFlangeKFactor,
                                       kDbrMiterFlangeAllowance, kDbrMiterFlangeDeduction};
  const NoRecordCase cases[] = {
      {"edge flange, no source record", edges, edges2, "Edge-Flange1", &edgeGroup, true},
      {"edge flange, no target record", edges, edges2, "Edge-Flange1", &edgeGroup, false},
      {"miter flange, no source record", miters, miters2, "Miter-Flange1", &miterGroup, true},
      {"miter flange, no target record", miters, miters2, "Miter-Flange1", &miterGroup, false},
  };
  for (const NoRecordCase& c : cases)
    ExpectNoAllowanceGroup(c, [](IFeature* f) {
      EXPECT_DOUBLE_EQ(HostDouble(f, "KFactor"), 0.45);
      EXPECT_EQ(HostLong(f, "BendAllowanceType"), 2);
      EXPECT_FALSE(HostBool(f, "UseDefaultAllowance"));
    });
  // The rest went: the miter flange's gap.
  EXPECT_DOUBLE_EQ(HostDouble(Feature(miters2, "Miter-Flange1").Get(), "GapDistance"), 0.002);
}


}  // namespace paint_sheet_metal_wrappers
}  // namespace halvory::test
