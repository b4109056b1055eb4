// The paint wrappers of sweeps and lofts, boss and cut, plain and thin, on parts made by the
// host's modeller: which wrapper and kind the factory makes, their lists, the rules of the
// orientation, the end tangencies and the loft's tangent values, what goes between kinds and
// between plain and thin features, and the painted thin walls against their section areas.
#include <gtest/gtest.h>

#include <TopoDS_Shape.hxx>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "featuremodel/modCvLoft.h"
#include "featuremodel/modCvSweep.h"
#include "featuremodel/modFeature.h"
#include "paint/control/modCvdbrFeature.h"
#include "paint/control/moddbrParam.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrCvSet.h"
#include "paint/control/tests/DabrinoFixture.h"
#include "paint/control/tests/PaintBodies.h"
#include "paint/wrappers/modCvdbrSweepLoft.h"
#include "platform/host/IModelDoc2.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace paint_sweep_loft_wrappers {

using namespace paint_parts;
using namespace paint_values;
namespace requestlog = platform::requestlog;

constexpr double kPi = 3.14159265358979323846;
// The block the features stand on or cut into: 200 x 20 x 10 mm, its top at z = 10 mm.
constexpr double kTop = 0.01;
// Sweeps: circles of r 5 mm swept 30 mm up; lofts: squares of 16 mm lofted 15 mm up.
constexpr double kR = 0.005, kRun = 0.03, kSide = 0.016, kRise = 0.015;

host::ParameterValue Text(const std::string& v) { return {host::kParamText, 0, v}; }

platform::SketchData Circle(double cx, double z, double r) {
  platform::SketchData s;
  s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
  s.segments = {{1, platform::kSegmentArc, {cx, 0, cx + r, 0, cx + r, 0}, false, ""}};
  return s;
}

// A line from (x, 0, z) along z by `run` (down for a negative run).
platform::SketchData Upright(double x, double z, double run) {
  platform::SketchData s;
  s.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, x, 0, z, 1};
  s.segments = {{1, platform::kSegmentLine, {0, 0, 0, run}, false, ""}};
  return s;
}

platform::SketchData Square(double cx, double z, double side) {
  return Flat(cx - side / 2, -side / 2, cx + side / 2, side / 2, z);
}

using Values = std::map<std::string, host::ParameterValue>;

void AddSweep(host::DocumentModel& model, const char* type, const std::string& name, double x, Values values,
              bool cut = false, double r = kR) {
  Add(model, model.features, "ProfileFeature", name + "Profile").sketch = Circle(x, kTop, r);
  Add(model, model.features, "ProfileFeature", name + "Path").sketch = Upright(x, kTop, cut ? -kTop : kRun);
  values["Profile"] = Text(name + "Profile");
  values["Path"] = Text(name + "Path");
  Add(model, model.features, type, name, values);
}

void AddLoft(host::DocumentModel& model, const char* type, const std::string& name, double x, Values values,
             bool cut = false, double side = kSide) {
  host::FeatureRecord& loft = Add(model, model.features, type, name, values);
  loft.subFeatures.resize(2);
  for (size_t i = 0; i < 2; ++i) {
    loft.subFeatures[i].id = model.NextFeatureId();
    loft.subFeatures[i].typeName = "ProfileFeature";
    loft.subFeatures[i].name = name + (i == 0 ? "Bottom" : "Top");
    const double z = cut ? (i == 0 ? kTop : 0.004) : (i == 0 ? kTop : kTop + kRise);
    loft.subFeatures[i].sketch = Square(x, z, side);
  }
}

Values Thin(long type, double t1, double t2 = 0) {
  return {{"Thin", Bool(true)}, {"ThinType", Long(type)}, {"Thickness", Num(t1)}, {"Thickness2", Num(t2)}};
}

// Sweeps and lofts side by side on the block: thin sweeps of each wall type (TubeCentred 1 mm
// centred, TubeBoth 1 mm outside and 0.5 mm inside, TubeInside 0.5 mm inside, TubeOutside
// 0.8 mm outside), plain sweeps (RodA, RodB), a cut sweep (Bore) and a thin one (ThinBore); a
// thin lofts (Duct 1 mm inside, Duct2 2 mm outside), plain lofts (Prism, Prism2), a cut loft
// (Pocket) and a thin one (ThinPocket).
host::DocumentModel SweepLoftModel() {
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  WithSketch(model, "Boss", "Block", Flat(-0.012, -0.012, 0.3, 0.012, 0), {{"Depth", Num(kTop)}});
  AddSweep(model, "Sweep", "TubeCentred", 0.0, Thin(2, 0.001));
  AddSweep(model, "Sweep", "TubeBoth", 0.02, Thin(3, 0.001, 0.0005));
  AddSweep(model, "Sweep", "TubeInside", 0.04, Thin(1, 0.0005));
  AddSweep(model, "Sweep", "TubeOutside", 0.06, Thin(0, 0.0008));
  AddSweep(model, "Sweep", "RodA", 0.08, {{"StartTangency", Long(1)}, {"MaintainTangency", Bool(true)}});
  AddSweep(model, "Sweep", "RodB", 0.1, {{"TwistType", Long(1)}});
  AddSweep(model, "SweepCut", "Bore", 0.12, {}, true, 0.002);
  AddSweep(model, "SweepCut", "ThinBore", 0.135, Thin(2, 0.0005), true, 0.002);
  AddLoft(model, "Blend", "Duct", 0.16, Thin(1, 0.001));
  AddLoft(model, "Blend", "Duct2", 0.185, Thin(0, 0.002));
  AddLoft(model, "Blend", "Prism", 0.21, {{"MaintainTangency", Bool(true)}});
  AddLoft(model, "Blend", "Prism2", 0.235, {});
  AddLoft(model, "BlendCut", "Pocket", 0.26, {}, true, 0.006);
  AddLoft(model, "BlendCut", "ThinPocket", 0.28, Thin(2, 0.0005), true, 0.006);
  return model;
}

const char* const kFeatures[] = {"TubeCentred", "TubeBoth", "TubeInside", "TubeOutside", "RodA",   "RodB",   "Bore",
                                 "ThinBore",    "Duct",     "Duct2",      "Prism",       "Prism2", "Pocket", "ThinPocket"};

class SweepLoftWrapperTest : public DabrinoTest {
 protected:
  void SetUp() override {
    DabrinoTest::SetUp();
    ASSERT_TRUE(StartApp());
    BuildPaintableIdTable();
    m_model = SweepLoftModel();
    m_doc = OpenModel("sweeps-lofts.crvprt", m_model);
    ASSERT_NE(m_doc, nullptr);
  }

  std::unique_ptr<moddbrFeature> Made(const char* name) { return MadeWrapper(m_doc, name); }


  // The source's and the target's readers changed by `change` (their values as the host could
  // hold them), then the target's new values made under the rules: the set.
  qmdbrCvSet* Paired(RecordingView& view, const char* source, const char* target,
                     const std::function<void(modFeature*, modFeature*, modFeature*)>& change) {
    qmdbrCvSet* set = SetOf(view, m_doc, source, m_doc, {target});
    moddbrFeature* s = set->GetWrapper(qmCvDbrSource, 0);
    change(s->feature, set->GetWrapper(qmCvDbrCurrentTarget, 0)->feature,
           set->GetWrapper(qmCvDbrNewTarget, 0)->feature);
    PrepareWrapper(s);
    set->PrepareTarget(0);
    return set;
  }

  long ErrorOf(const char* name) { return DabrinoTest::ErrorOf(m_doc, name); }


  double Volume() { return paint_bodies::VolumeOf(paint_bodies::PartShape(m_doc)); }

  host::DocumentModel m_model;
  host::HostDocument* m_doc = nullptr;
};

// A value of a number's kind as a double; NaN for any other.
double NumberOf(const moddbrParam* p) {
  return std::visit(
      [](const auto& v) {
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(v)>>)
          return double(v);
        else
          return std::nan("");
      },
      *p->value);
}

template <class R>
R* Reader(modFeature* f) {
  return f ? dynamic_cast<R*>(f->reader) : nullptr;
}

// ---- The factory and the lists -------------------------------------------------------------------

TEST_F(SweepLoftWrapperTest, TheDefinitionsThinAndBossAnswersGiveTheWrapperKindAndList) {
  for (const char* name : kFeatures) EXPECT_EQ(ErrorOf(name), 0) << name;
  enum Class { kSweep, kThinSweep, kLoft, kThinLoft };
  struct Case {
    const char* feature;
    const char* inject;  // an answer of the definition standing for its own, or null
    Class made;
    int kind;
    std::vector<int> shown;
    int typeText;
  };
  const Case cases[] = {
      {"RodA", nullptr, kSweep, qmsrvFeatSweep, {465, 466, 467, 468, 470, 471}, 710},
      {"Bore", nullptr, kSweep, qmsrvFeatCutSweep, {465, 466, 467, 470, 471}, 710},
      // Without guides the smoothing is listed. Centred: neither the reversal nor the second
      // thickness.
      {"TubeCentred", nullptr, kThinSweep, qmsrvFeatSweep, {485, 486, 487, 488, 490, 491, 474, 475}, 727},
      // One side (the host's reversed side): the reversal; both sides: the second thickness.
      {"TubeInside", nullptr, kThinSweep, qmsrvFeatSweep, {485, 486, 487, 488, 490, 491, 474, 475, 477}, 727},
      {"TubeBoth", nullptr, kThinSweep, qmsrvFeatSweep, {485, 486, 487, 488, 490, 491, 474, 475, 479}, 727},
      {"ThinBore", nullptr, kThinSweep, qmsrvFeatCutSweep, {485, 486, 487, 490, 491, 474, 475}, 727},
      {"Prism", nullptr, kLoft, qmsrvFeatLoft, {501, 502, 505, 503, 506, 507, 504, 508, 509}, 735},
      {"Pocket", nullptr, kLoft, qmsrvFeatCutLoft, {501, 505, 503, 506, 507, 504, 508, 509}, 735},
      {"Duct", nullptr, kThinLoft, qmsrvFeatLoft, {521, 522, 523, 524, 526, 527, 529, 530, 531, 532, 533, 535}, 742},
      {"ThinPocket", nullptr, kThinLoft, qmsrvFeatCutLoft, {521, 523, 524, 526, 527, 529, 530, 531, 532, 533}, 742},
      // A boss whose definition says cut is a cut, whatever its type name.
      {"RodA", "ISweepFeatureData::IsBoss", kSweep, qmsrvFeatCutSweep, {465, 466, 467, 470, 471}, 710},
      {"Prism", "ILoftFeatureData::IsBoss", kLoft, qmsrvFeatCutLoft, {501, 505, 503, 506, 507, 504, 508, 509}, 735},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.feature) + (c.inject ? std::string(" with ") + c.inject : ""));
    requestlog::Scope log;
    if (c.inject) requestlog::InjectAnswer(c.inject, 0);
    std::unique_ptr<moddbrFeature> w = Made(c.feature);
    requestlog::ClearInjections();
    ASSERT_TRUE(w);
    const bool right = c.made == kSweep       ? dynamic_cast<modCvdbrSweep*>(w.get()) != nullptr
                       : c.made == kThinSweep ? dynamic_cast<modCvdbrThinSweep*>(w.get()) != nullptr
                       : c.made == kLoft      ? dynamic_cast<modCvdbrLoft*>(w.get()) != nullptr
                                              : dynamic_cast<modCvdbrThinLoft*>(w.get()) != nullptr;
    EXPECT_TRUE(right);
    EXPECT_EQ(w->GetKindCode(), c.kind);
    EXPECT_EQ(ShownOwnIdsOf(w.get()), c.shown);
    for (int kind : {0, c.kind, -1}) EXPECT_EQ(w->GetTypeText(kind).str(), DabrinoString(c.typeText));
    EXPECT_FALSE(DabrinoString(c.typeText).empty());
  }
  // Without a definition no wrapper is made.
  for (const char* name : {"RodA", "Duct"}) {
    SCOPED_TRACE(name);
    requestlog::Scope log;
    requestlog::InjectFailure("IFeature::GetDefinition", E_FAIL);
    moddbrFeature* w = reinterpret_cast<moddbrFeature*>(1);
    RecordingView view;
    EXPECT_TRUE(OpenSet(view)->CreateWrapper(Feature(m_doc, name).Get(), m_doc->AsModelDoc2(), &w));
    EXPECT_EQ(w, nullptr);
    GetDabrinoApp()->DeletePaintSet();
    requestlog::ClearInjections();
  }
}

// ---- Rules ---------------------------------------------------------------------------------------

// The orientation goes where the target's guides allow it, the end tangencies of types 0 and 1,
// in plain and thin sweeps alike.
TEST_F(SweepLoftWrapperTest, OrientationsFollowTheTargetsGuidesAndTangenciesGoForTypesZeroAndOne) {
  struct Case {
    short orientation;
    short guides;  // the target's
    bool painted;
  };
  const Case orientations[] = {{0, 0, true},  {1, 0, true},  {2, 0, false}, {2, 1, true}, {3, 1, false},
                               {3, 2, true},  {8, 0, true},  {9, 0, true},  {4, 2, false}, {7, 2, false},
                               {10, 2, false}};
  struct Pair {
    const char* source;
    const char* target;
    int orientation, start, end;
  };
  const Pair pairs[] = {{"RodA", "RodB", kDbrSweepOrientation, kDbrSweepStartTangency, kDbrSweepEndTangency},
                        {"TubeCentred", "TubeBoth", kDbrThinSweepOrientation, kDbrThinSweepStartTangency,
                         kDbrThinSweepEndTangency}};
  for (const Pair& p : pairs) {
    for (const Case& c : orientations) {
      SCOPED_TRACE(std::string(p.source) + " onto " + p.target + ", orientation " + std::to_string(c.orientation) +
                   " onto " + std::to_string(c.guides) + " guides");
      RecordingView view;
      qmdbrCvSet* set = Paired(view, p.source, p.target, [&](modFeature* s, modFeature* current, modFeature* n) {
        Reader<modCvSweep>(s)->typeA.value = c.orientation;
        for (modFeature* t : {current, n}) Reader<modCvSweep>(t)->entityCount.value = c.guides;
      });
      moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
      const short own = *set->GetWrapper(qmCvDbrCurrentTarget, 0)->FindParam(p.orientation)->ValueAs<short>();
      EXPECT_EQ(ValueOf<short>(painted, p.orientation), c.painted ? c.orientation : own);
      GetDabrinoApp()->DeletePaintSet();
    }
    for (short type : {0, 1, 2, 3}) {
      SCOPED_TRACE(std::string(p.source) + " onto " + p.target + ", tangency " + std::to_string(type));
      RecordingView view;
      qmdbrCvSet* set = Paired(view, p.source, p.target, [&](modFeature* s, modFeature* current, modFeature* n) {
        Reader<modCvSweep>(s)->endType1.value = type;
        Reader<modCvSweep>(s)->endType2.value = type;
        for (modFeature* t : {current, n}) Reader<modCvSweep>(t)->endType1.value = Reader<modCvSweep>(t)->endType2.value = 3;
      });
      moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
      for (int id : {p.start, p.end}) EXPECT_EQ(ValueOf<short>(painted, id), type <= 1 ? type : 3) << id;
      GetDabrinoApp()->DeletePaintSet();
    }
  }
}

// A loft end's tangent length and flag go only between ends of one constraint other than 0,
// after the constraint's own paint (types 0 and 1 only); a target end of constraint 0 neither
// takes nor lists them.
TEST_F(SweepLoftWrapperTest, ALoftsTangentValuesGoOnlyBetweenEndsOfOneConstraint) {
  struct Case {
    short source, target;
    short type;     // the target's start constraint afterwards
    bool taken;     // the length and the flag are the source's
    bool listed;    // the current target still lists them
    bool excluded;  // the new target's are excluded
  };
  const Case cases[] = {
      {1, 1, 1, true, true, false},
      // Constraint 3 is not painted, but the target has it too: the values go.
      {3, 3, 3, true, true, false},
      // Constraint 1 is painted first, then the values go; read from its own constraint 0, the
      // target's flag of valued ends takes them off its list.
      {1, 0, 1, true, false, false},
      // Constraint 2 is not painted onto 0: the values are excluded and not listed.
      {2, 0, 0, false, false, true},
      {2, 3, 3, false, true, false},
      {0, 0, 0, false, false, true},
      // Constraint 0 is painted onto 2: then as onto 0.
      {0, 2, 0, false, false, true},
  };
  struct Pair {
    const char* source;
    const char* target;
    int type, length, all;
  };
  const Pair pairs[] = {{"Prism", "Prism2", kDbrLoftStartType, kDbrLoftStartLength, kDbrLoftStartAll},
                        {"Duct", "Duct2", kDbrThinLoftStartType, kDbrThinLoftStartLength, kDbrThinLoftStartAll}};
  for (const Pair& p : pairs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.source) + ": " + std::to_string(c.source) + " onto " + std::to_string(c.target));
      RecordingView view;
      qmdbrCvSet* set = Paired(view, p.source, p.target, [&](modFeature* s, modFeature* current, modFeature* n) {
        modCvLoft* from = Reader<modCvLoft>(s);
        from->endType1.value = c.source;
        from->endValue1.value = 0.7;
        from->endFlag1.value = false;
        for (modFeature* t : {current, n}) {
          modCvLoft* to = Reader<modCvLoft>(t);
          to->endType1.value = c.target;
          to->endValue1.value = 0.2;
          to->endFlag1.value = true;
        }
      });
      moddbrFeature* current = set->GetWrapper(qmCvDbrCurrentTarget, 0);
      moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
      EXPECT_EQ(ValueOf<short>(painted, p.type), c.type);
      EXPECT_DOUBLE_EQ(ValueOf<double>(painted, p.length), c.taken ? 0.7 : 0.2);
      EXPECT_EQ(ValueOf<unsigned char>(painted, p.all), c.taken ? 0 : 1);
      for (int id : {p.length, p.all}) {
        EXPECT_EQ(bool(ParamOf(current, id)->listed), c.listed) << id;
        EXPECT_EQ(StateOf(painted, id), c.excluded ? kDbrStateExcluded : kDbrStateActive) << id;
      }
      GetDabrinoApp()->DeletePaintSet();
    }
  }
}

// Between kinds (boss and cut) and between plain and thin features nothing of the type's own
// goes; between two thin features the wall goes with its reversal or its second thickness.
TEST_F(SweepLoftWrapperTest, NothingGoesBetweenKindsOrPlainAndThinAndTheWallGoesByItsType) {
  struct Case {
    const char* source;
    const char* target;
    bool nothing;  // every own id of the new target excluded and disabled
    std::vector<int> painted;
  };
  const Case cases[] = {
      {"RodA", "Bore", true, {}},
      {"Prism", "Pocket", true, {}},
      {"RodA", "TubeCentred", true, {}},
      {"TubeCentred", "RodB", true, {}},
      {"Prism", "Duct", true, {}},
      {"TubeCentred", "ThinBore", true, {}},
      // Both sides onto centred: the type, the thickness and the second thickness.
      {"TubeBoth", "TubeCentred", false, {474, 475, 478, 479}},
      // One side onto both sides: the type, the thickness and the reversal.
      {"TubeInside", "TubeBoth", false, {474, 475, 476, 477}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " onto " + c.target);
    RecordingView view;
    qmdbrCvSet* set = SetOf(view, m_doc, c.source, m_doc, {c.target});
    moddbrFeature* current = set->GetWrapper(qmCvDbrCurrentTarget, 0);
    moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
    moddbrFeature* source = set->GetWrapper(qmCvDbrSource, 0);
    if (c.nothing) {
      for (moddbrFeature* w : {current, painted})
        for (int id : OwnIdsOf(w)) {
          EXPECT_EQ(StateOf(w, id), kDbrStateExcluded) << id;
          if (id != kDbrSweepFrozen && id != kDbrSweepNoGuide && id != kDbrSweepPropagates && id != kDbrThinSweepFrozen &&
              id != kDbrThinSweepNoGuide && id != kDbrThinSweepPropagates && id != kDbrLoftStartValued &&
              id != kDbrLoftEndValued && id != kDbrThinLoftStartValued && id != kDbrThinLoftEndValued) {
            EXPECT_FALSE(ParamOf(w, id)->enabled) << id;
          }
        }
    } else {
      for (int id : c.painted) {
        EXPECT_EQ(StateOf(painted, id), kDbrStateActive) << id;
        const moddbrParam* from = ParamOf(source, id);
        const moddbrParam* to = ParamOf(painted, id);
        ASSERT_TRUE(from && to && from->value && to->value) << id;
        EXPECT_EQ(NumberOf(from), NumberOf(to)) << id;
      }
    }
    GetDabrinoApp()->DeletePaintSet();
  }
}

// ---- The host and the bodies ---------------------------------------------------------------------

// The painted thin sweeps' walls: the ring of the wall type and thicknesses about the 5 mm
// circle, times the path's 30 mm; the merge flag of a boss reaches the host.
TEST_F(SweepLoftWrapperTest, APaintedThinSweepsWallIsTheSourcesSectionAlongItsPath) {
  auto ring = [](double inner, double outer) { return kPi * (outer * outer - inner * inner) * kRun; };
  const double before = Volume();
  struct Case {
    const char* source;
    const char* target;
    long type;
    double t1, t2;
    double was, now;  // the target's wall volumes
  };
  const Case cases[] = {
      {"TubeBoth", "TubeCentred", 3, 0.001, 0.0005, ring(kR - 0.0005, kR + 0.0005), ring(kR - 0.0005, kR + 0.001)},
      {"TubeInside", "TubeOutside", 1, 0.0005, 0.0, ring(kR, kR + 0.0008), ring(kR - 0.0005, kR)},
  };
  double expected = before;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " onto " + c.target);
    RecordingView view;
    qmdbrCvSet* set = SetOf(view, m_doc, c.source, m_doc, {c.target});
    EXPECT_TRUE(set->GetWrapper(qmCvDbrNewTarget, 0)->PaintTypeParameters());
    GetDabrinoApp()->DeletePaintSet();
    EXPECT_EQ(ErrorOf(c.target), 0);
    com::ComPtr<IFeature> t = Feature(m_doc, c.target);
    EXPECT_EQ(HostLong(t.Get(), "ThinType"), c.type);
    EXPECT_DOUBLE_EQ(HostDouble(t.Get(), "Thickness"), c.t1);
    if (c.type == 3) {
      EXPECT_DOUBLE_EQ(HostDouble(t.Get(), "Thickness2"), c.t2);
    }
    expected += c.now - c.was;
    EXPECT_NEAR(Volume(), expected, 1e-6 * expected);
  }
  // A boss's merge flag painted off reaches the host's definition.
  RecordingView view;
  qmdbrCvSet* set = Paired(view, "RodA", "RodB", [](modFeature* s, modFeature*, modFeature*) {
    Reader<modCvSweep>(s)->valueC.value = false;
  });
  EXPECT_EQ(ValueOf<unsigned char>(set->GetWrapper(qmCvDbrNewTarget, 0), kDbrSweepMerge), 0);
  EXPECT_TRUE(set->GetWrapper(qmCvDbrNewTarget, 0)->PaintTypeParameters());
  GetDabrinoApp()->DeletePaintSet();
  EXPECT_FALSE(HostBool(Feature(m_doc, "RodB").Get(), "MergeResult"));
  EXPECT_EQ(HostLong(Feature(m_doc, "RodB").Get(), "StartTangency"), 1);
  EXPECT_TRUE(HostBool(Feature(m_doc, "RodB").Get(), "MaintainTangency"));
}

}  // namespace paint_sweep_loft_wrappers
}  // namespace halvory::test
