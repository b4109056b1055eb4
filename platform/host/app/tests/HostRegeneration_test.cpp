// A part made from its definitions as the document keeps it: a change is made from the changed
// feature on (the bodies before it stay the same objects), a refused one is taken back without
// a second regeneration, bodies are written when saved, a file whose bodies were made from its
// definitions opens with them (one whose definitions changed is regenerated), the roll-back bar
// shows the bodies above it, sheet metal is made with one thickness and its bends hold their
// values, whole numbers stay 32-bit and names keep every character through the file. Volumes
// are the modeller's mass properties against the parameters' arithmetic.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <set>

#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/ISheetMetalDefinitions.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/HostRebuild.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
// Named, not anonymous: the file shares a unity batch with other tests.
namespace regeneration_test {

using com::ComPtr;
using host::HostDocument;

constexpr double kPi = std::numbers::pi;

// The bracket (samples/): base 80 x 40 x 6, upright 6 x 40 x 34 above it, two 8 mm holes
// through the base, a fillet in the inner corner, two chamfers of d x d on the upright's top.
double BracketVolume(double fillet = 0.004, double chamfer = 0.001) {
  return 0.08 * 0.04 * 0.006 + 0.006 * 0.04 * 0.034 - 2 * kPi * 0.004 * 0.004 * 0.006 +
         (1 - kPi / 4) * fillet * fillet * 0.04 - 2 * chamfer * chamfer / 2 * 0.04;
}

// One value of a feature's definition changed and applied, as a user does.
bool Set(HostDocument* doc, const char* feature, const char* parameter, double value) {
  ComPtr<IFeature> f = FeatureNamed(doc, feature);
  ComPtr<IFeatureData> data;
  f->GetDefinition(data.Put());
  long kind = 0;
  data->GetParameterKind(Bstr(parameter), &kind);
  if (kind == host::kParamLong) {
    EXPECT_EQ(data->SetLong(Bstr(parameter), long(value)), S_OK);
  } else {
    EXPECT_EQ(data->SetDouble(Bstr(parameter), value), S_OK);
  }
  VARIANT_BOOL ok = 5;
  f->ModifyDefinition(data.Get(), &ok);
  return ok == VARIANT_TRUE;
}

long IdOf(HostDocument* doc, const char* name) { return doc->FindFeatureByName(name)->id; }

long FaceCount(HostDocument* doc, const char* name) {
  long n = -1;
  FeatureNamed(doc, name)->GetFaceCount(&n);
  return n;
}

TEST_F(HostTest, AChangeIsMadeFromItsFeatureOnAndTheBodiesAreWrittenWhenSaved) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  // Opened with the body its file holds, as the definitions make it.
  ASSERT_EQ(doc->Bodies().size(), 1u);
  EXPECT_FALSE(doc->Model().bodies[0].brep.empty());
  EXPECT_NEAR(PartVolume(doc), BracketVolume(), 1e-12);
  IBody2* beforeFillet = doc->BodyBefore(IdOf(doc, "Fillet1"));
  IBody2* beforeChamfer = doc->BodyBefore(IdOf(doc, "Chamfer1"));
  ASSERT_TRUE(beforeFillet && beforeChamfer);
  // The chamfers grow: the fillet before them is not made again (the body it was made on is
  // the same object), the chamfer is.
  ASSERT_TRUE(Set(doc, "Chamfer1", "Distance", 0.002));
  ASSERT_TRUE(Set(doc, "Chamfer1", "Distance2", 0.002));
  EXPECT_NEAR(PartVolume(doc), BracketVolume(0.004, 0.002), 1e-12);
  EXPECT_EQ(doc->BodyBefore(IdOf(doc, "Fillet1")), beforeFillet);
  EXPECT_NE(doc->BodyBefore(IdOf(doc, "Chamfer1")), beforeChamfer);
  // The body is written as text when the part is saved, and the file opens with it.
  EXPECT_TRUE(doc->Model().bodies[0].brep.empty());
  const std::string path = m_dir.File("changed.crvprt");
  long errors = -1, warnings = -1;
  VARIANT_BOOL ok = 0;
  doc->SaveAs4(Bstr(path), 0, &errors, &warnings, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  EXPECT_FALSE(doc->Model().bodies[0].brep.empty());
  m_app->CloseDocument(doc);
  HostDocument* back = Open(path);
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->Model().bodies[0].brep.empty());
  EXPECT_NEAR(PartVolume(back), BracketVolume(0.004, 0.002), 1e-12);
}

TEST_F(HostTest, ARefusedChangeIsTakenBackWithoutRegeneratingThePart) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ASSERT_TRUE(Set(doc, "Fillet1", "Radius", 0.005));
  IBody2* body = doc->Bodies().front().Get();
  IBody2* beforeChamfer = doc->BodyBefore(IdOf(doc, "Chamfer1"));
  const std::string model = host::FormatDocumentText(doc->Model());
  // 30 mm does not fit the 6 mm base: refused, and everything is as it was, the very same
  // bodies included (a second regeneration would have made new ones).
  EXPECT_FALSE(Set(doc, "Fillet1", "Radius", 0.03));
  EXPECT_NE(m_app->StatusText().find("\"Fillet1\" keeps its definition"), std::string::npos) << m_app->StatusText();
  EXPECT_EQ(doc->Bodies().front().Get(), body);
  EXPECT_EQ(doc->BodyBefore(IdOf(doc, "Chamfer1")), beforeChamfer);
  EXPECT_EQ(host::FormatDocumentText(doc->Model()), model);
  EXPECT_NEAR(PartVolume(doc), BracketVolume(0.005), 1e-12);
  long code = -1;
  FeatureNamed(doc, "Fillet1")->GetErrorCode(&code);
  EXPECT_EQ(code, 0);
  // What the part keeps still serves: the next change is made as usual.
  ASSERT_TRUE(Set(doc, "Fillet1", "Radius", 0.003));
  EXPECT_NEAR(PartVolume(doc), BracketVolume(0.003), 1e-12);
}

// A change the modeller makes but whose bodies fail the check every saved body must pass (the
// check made to fail here; CheckBodies itself is tested on real faulty bodies in the geometry
// tests) is refused with the modeller's code, and the part stays as it was.
TEST_F(HostTest, AChangeWhoseBodiesFailTheCheckIsRefused) {
  HostDocument* doc = OpenSample("patterns.crvprt");
  const std::string model = host::FormatDocumentText(doc->Model());
  const double volume = PartVolume(doc);
  IBody2* body = doc->Bodies().front().Get();
  {
    platform::requestlog::Scope scope;
    platform::requestlog::InjectFailure("HostDocument::CheckBodies");
    EXPECT_FALSE(Set(doc, "CirPattern1", "Count", 5));
    EXPECT_NE(m_app->StatusText().find("fails the body check (error 4"), std::string::npos) << m_app->StatusText();
    EXPECT_EQ(host::FormatDocumentText(doc->Model()), model);
    EXPECT_EQ(doc->Bodies().front().Get(), body);
    EXPECT_NEAR(PartVolume(doc), volume, 1e-15);
  }
  // Without the failure the same change is taken: one hole more.
  ASSERT_TRUE(Set(doc, "CirPattern1", "Count", 5));
  EXPECT_NEAR(volume - PartVolume(doc), kPi * 0.003 * 0.003 * 0.01, 1e-12);
}

TEST_F(HostTest, AFileOpensWithItsBodiesOnlyWhenTheyWereMadeFromItsDefinitions) {
  host::DocumentModel model;
  ASSERT_TRUE(host::ReadDocumentFile(SamplePath("bracket.crvprt"), model).ok);
  ASSERT_FALSE(model.rebuiltFrom.empty());
  EXPECT_EQ(model.rebuiltFrom, host::RegenerationFingerprint(model));
  // The fillet's radius changed in the file, the body left as it was: the part is made again.
  host::DocumentModel changed = model;
  for (auto& f : changed.features)
    if (f.name == "Fillet1")
      for (auto& [name, v] : f.parameters)
        if (name == "Radius") v.number = 0.006;
  // A file without the fingerprint (an older host's) is made again too.
  host::DocumentModel older = model;
  older.rebuiltFrom.clear();
  // With the fingerprint of its definitions the file's body stands, whatever it is: here the
  // pin's body under the bracket's definitions opens as the pin.
  host::DocumentModel pin;
  ASSERT_TRUE(host::ReadDocumentFile(SamplePath("pin.crvprt"), pin).ok);
  host::DocumentModel trusted = model;
  trusted.bodies = pin.bodies;
  for (auto& f : trusted.features) f.faceTags.clear();
  HostDocument* pinDoc = Open(SamplePath("pin.crvprt"));
  ASSERT_NE(pinDoc, nullptr);
  const double pinVolume = PartVolume(pinDoc);
  m_app->CloseDocument(pinDoc);
  struct Case {
    const char* file;
    const host::DocumentModel* model;
    double volume;
    bool regenerated;
  } const cases[] = {
      {"changed.crvprt", &changed, BracketVolume(0.006), true},
      {"older.crvprt", &older, BracketVolume(), true},
      {"trusted.crvprt", &trusted, pinVolume, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = m_dir.File(c.file);
    ASSERT_TRUE(host::WriteDocumentFile(path, *c.model).ok);
    HostDocument* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_NEAR(PartVolume(doc), c.volume, 1e-12);
    // A regenerated part's bodies are written when it is saved; stored ones keep their text.
    EXPECT_EQ(doc->Model().bodies[0].brep.empty(), c.regenerated);
    EXPECT_EQ(doc->Model().rebuiltFrom, host::RegenerationFingerprint(doc->Model()));
    m_app->CloseDocument(doc);
  }
}

TEST_F(HostTest, TheRollBackBarShowsTheBodiesAboveItWithoutMakingThemAgain) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IFeatureManager> fm;
  ASSERT_EQ(doc->GetFeatureManager(fm.Put()), S_OK);
  IBody2* beforeFillet = doc->BodyBefore(IdOf(doc, "Fillet1"));
  const double base = 0.08 * 0.04 * 0.006, upright = 0.006 * 0.04 * 0.034, holes = 2 * kPi * 0.004 * 0.004 * 0.006;
  struct Move {
    long action;
    const char* name;
    double volume;
    std::vector<const char*> withoutFaces;
    bool measuredBefore;  // its body is a new object on the shape of one measured before
  } const moves[] = {
      {3, "Upright", base, {"Upright", "Holes", "Fillet1", "Chamfer1"}, false},
      {4, "Upright", base + upright, {"Holes", "Fillet1", "Chamfer1"}, false},
      {4, "Holes", base + upright - holes, {"Fillet1", "Chamfer1"}, false},
      {3, "Upright", base, {"Upright", "Holes", "Fillet1", "Chamfer1"}, true},
      {4, nullptr, BracketVolume(), {}, false},
  };
  const platform::MassShares* shares = doc->MassShareStore();
  ASSERT_NE(shares, nullptr);
  for (const Move& m : moves) {
    SCOPED_TRACE(testing::Message() << m.action << " " << (m.name ? m.name : "(end)"));
    VARIANT_BOOL done = 0;
    std::unique_ptr<Bstr> name(m.name ? new Bstr(m.name) : nullptr);
    ASSERT_EQ(fm->EditRollback(m.action, name ? static_cast<BSTR>(*name) : nullptr, &done), S_OK);
    ASSERT_EQ(done, VARIANT_TRUE);
    const long integrated = shares->Integrated();
    EXPECT_NEAR(PartVolume(doc), m.volume, 1e-12);
    // The faces of the bodies measured before keep their shares: a body on a shape seen before
    // integrates nothing, a later state only what its features made or changed.
    if (m.measuredBefore) EXPECT_EQ(shares->Integrated(), integrated);
    else EXPECT_GT(shares->Integrated(), integrated);
    for (const char* f : m.withoutFaces) EXPECT_EQ(FaceCount(doc, f), 0) << f;
    if (m.withoutFaces.empty()) {
      EXPECT_GT(FaceCount(doc, "Chamfer1"), 0);
    }
  }
  // The features were made once: the body the fillet was made on is still the same object.
  EXPECT_EQ(doc->BodyBefore(IdOf(doc, "Fillet1")), beforeFillet);
  VARIANT_BOOL dirty = 5;
  doc->GetSaveFlag(&dirty);
  EXPECT_EQ(dirty, VARIANT_FALSE);
}

// The volume a regeneration of the model as it now stands makes from nothing kept (the bar
// where the document has it).
double FreshVolume(HostDocument* doc) {
  host::DocumentModel copy = doc->Model();
  ComPtr<IBody2> body;
  host::RegenerateModel(copy, &body);
  double values[12] = {};
  return body && SUCCEEDED(body->IGetMassProperties(1.0, values)) ? values[3] : 0.0;
}

bool MoveBar(IFeatureManager* fm, long action, const char* name) {
  VARIANT_BOOL done = 0;
  std::unique_ptr<Bstr> text(name ? new Bstr(name) : nullptr);
  return SUCCEEDED(fm->EditRollback(action, text ? static_cast<BSTR>(*text) : nullptr, &done)) && done == VARIANT_TRUE;
}

TEST_F(HostTest, TheRollBackBarKeepsTheStepsOnlyWhileTheRecordsStayAsTheyWere) {
  // Moves of the bar alone do not make the steps again; every kind of change of the records
  // made while the bar stands back is in the part once the bar goes on, as a regeneration from
  // nothing makes it.
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IFeatureManager> fm;
  ASSERT_EQ(doc->GetFeatureManager(fm.Put()), S_OK);
  struct Change {
    const char* what;
    std::function<void()> make;
  } const changes[] = {
      {"a value through the definition", [&] { EXPECT_TRUE(Set(doc, "Chamfer1", "Distance", 0.002)); }},
      {"a feature suppressed",
       [&] {
         VARIANT_BOOL ok = 0;
         FeatureNamed(doc, "Fillet1")->SetSuppression(0, nullptr, &ok);
         EXPECT_EQ(ok, VARIANT_TRUE);
       }},
      {"a feature unsuppressed while changes are held",
       [&] {
         doc->HoldChanges();
         VARIANT_BOOL ok = 0;
         FeatureNamed(doc, "Fillet1")->SetSuppression(1, nullptr, &ok);
         EXPECT_EQ(ok, VARIANT_TRUE);
         // The bar moves on before the held regeneration is made.
         EXPECT_TRUE(MoveBar(fm.Get(), 1, nullptr));
         EXPECT_NEAR(PartVolume(doc), FreshVolume(doc), 1e-12);
         doc->ReleaseChanges();
       }},
      {"a record written in place and the document marked changed",
       [&] {
         for (auto& [name, value] : doc->FindFeatureByName("Chamfer1")->parameters)
           if (name == "Distance") value.number = 0.0015;
         doc->MarkDirty();
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(MoveBar(fm.Get(), 3, "Holes"));
    const long made = doc->StepsMade();
    ASSERT_TRUE(MoveBar(fm.Get(), 4, "Holes"));
    ASSERT_TRUE(MoveBar(fm.Get(), 3, "Upright"));
    EXPECT_EQ(doc->StepsMade(), made);
    c.make();
    ASSERT_TRUE(MoveBar(fm.Get(), 1, nullptr));
    EXPECT_GT(doc->StepsMade(), made);
    const double fresh = FreshVolume(doc);
    EXPECT_GT(fresh, 0.0);
    EXPECT_NEAR(PartVolume(doc), fresh, 1e-12);
    // Back before the holes and on again: the same part.
    ASSERT_TRUE(MoveBar(fm.Get(), 3, "Holes"));
    ASSERT_TRUE(MoveBar(fm.Get(), 1, nullptr));
    EXPECT_NEAR(PartVolume(doc), fresh, 1e-12);
  }
}

// The part's body measured through the document's shares against a copy of it integrated whole
// (a copy has no document): centre, volume, area, mass and inertia. The measures go to *values.
void ExpectMeasuredAsWhole(HostDocument* doc, std::array<double, 12>* values) {
  ASSERT_EQ(doc->Bodies().size(), 1u);
  IBody2* body = doc->Bodies()[0].Get();
  ComPtr<IBody2> copy;
  ASSERT_EQ(platform::CopyBody(body, copy.Put()), S_OK);
  double* shared = values->data();
  double whole[12] = {};
  ASSERT_EQ(body->IGetMassProperties(1.0, shared), S_OK);
  ASSERT_EQ(copy->IGetMassProperties(1.0, whole), S_OK);
  const double size = std::cbrt(whole[3]);
  for (int i = 0; i < 12; ++i) {
    // Lengths against the part's size, the volume and area against themselves, the inertia
    // terms against the largest of them.
    const double scale = i < 3 ? size : i < 6 ? 0.1 * std::abs(whole[i]) : std::max({whole[6], whole[7], whole[8]});
    EXPECT_NEAR(shared[i], whole[i], 1e-12 * scale) << "value " << i;
  }
}

// The state's face count and each feature's list of the faces it made, carried from the state
// shown before, against the body's faces walked whole for their tags.
void ExpectCarriedAsWalked(HostDocument* doc) {
  ASSERT_EQ(doc->Bodies().size(), 1u);
  IBody2* body = doc->Bodies()[0].Get();
  long carried = 0;
  ASSERT_EQ(body->GetFaceCount(&carried), S_OK);
  const std::vector<std::uint64_t> walked = platform::GetFaceTags(body);
  EXPECT_EQ(size_t(carried), walked.size());
  std::map<std::uint32_t, std::set<std::uint64_t>> made;
  for (std::uint64_t tag : walked)
    if (tag) made[std::uint32_t(tag >> 32)].insert(tag);
  for (const host::FeatureRecord& f : doc->Model().features) {
    const std::set<std::uint64_t>& own = made[std::uint32_t(f.id)];
    EXPECT_EQ(f.faceTags, std::vector<std::uint64_t>(own.begin(), own.end())) << f.name;
  }
}

TEST_F(HostTest, ABodyMeasuredFromTheStateBeforeItIsItsWholeMeasureAfterEveryChange) {
  // The states the bar shows are measured from the one shown before, by the faces the steps
  // between them changed; after a suppression, an unsuppression, a reordering and a new value
  // each state still measures as it does integrated whole, and its face count and the
  // features' face lists, carried the same way, are those of its faces walked whole. The bracket with twenty 2 mm holes
  // (bodies of few faces are walked whole): the base's top face has a loop for each.
  host::DocumentModel model;
  ASSERT_TRUE(host::ReadDocumentFile(SamplePath("bracket.crvprt"), model).ok);
  for (auto& f : model.features) {
    if (f.name != "Holes") continue;
    for (auto& [name, value] : f.parameters) {
      if (name == "Diameter") value.number = 0.002;
      if (name == "HoleCount") value.number = 20;
    }
    for (auto& sub : f.subFeatures)
      if (sub.sketch) {
        sub.sketch->points.clear();
        for (long i = 0; i < 20; ++i) sub.sketch->points.push_back({i + 1, 0.015 + 0.012 * (i % 5), 0.008 + 0.008 * (i / 5)});
      }
  }
  const std::string path = m_dir.File("holed.crvprt");
  ASSERT_TRUE(host::WriteDocumentFile(path, model).ok);
  HostDocument* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(FaceCount(doc, "Holes"), 20);
  ComPtr<IFeatureManager> fm;
  ASSERT_EQ(doc->GetFeatureManager(fm.Put()), S_OK);
  const platform::MassShares* shares = doc->MassShareStore();
  ASSERT_NE(shares, nullptr);
  const auto suppress = [&](const char* name, long state) {
    VARIANT_BOOL ok = 0;
    FeatureNamed(doc, name)->SetSuppression(state, nullptr, &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
  };
  struct Change {
    const char* what;
    std::function<void()> make;
    bool newStates;  // false: the states are those of before the last change (taken back)
  } const changes[] = {
      {"none", [] {}, true},
      {"the fillet suppressed", [&] { suppress("Fillet1", 0); }, true},
      {"the fillet unsuppressed", [&] { suppress("Fillet1", 1); }, false},
      {"the chamfer moved before the fillet",
       [&] {
         auto& features = doc->Model().features;
         auto fillet = std::find_if(features.begin(), features.end(), [](const auto& f) { return f.name == "Fillet1"; });
         auto chamfer = std::find_if(features.begin(), features.end(), [](const auto& f) { return f.name == "Chamfer1"; });
         ASSERT_TRUE(fillet != features.end() && chamfer != features.end());
         std::iter_swap(fillet, chamfer);
         doc->MarkDirty();
         EXPECT_TRUE(doc->Regenerate());
       },
       true},
      {"the upright's depth changed", [&] { EXPECT_TRUE(Set(doc, "Upright", "Depth", 0.03)); }, true},
  };
  // Back one feature at a time to the base alone, each state against its whole measure, then on
  // again: the states seen on the way back measure as they did.
  const char* const back[] = {"Chamfer1", "Fillet1", "Holes", "Upright"};
  const std::pair<const char*, size_t> on[] = {{"Holes", 3}, {"Fillet1", 2}, {nullptr, 0}};
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const long carried = shares->Carried();
    c.make();
    std::array<std::array<double, 12>, std::size(back) + 1> seen{};
    ExpectCarriedAsWalked(doc);
    ExpectMeasuredAsWhole(doc, &seen[0]);
    for (size_t i = 0; i < std::size(back); ++i) {
      SCOPED_TRACE(back[i]);
      ASSERT_TRUE(MoveBar(fm.Get(), 3, back[i]));
      ExpectCarriedAsWalked(doc);
      ExpectMeasuredAsWhole(doc, &seen[i + 1]);
    }
    for (const auto& [name, state] : on) {
      SCOPED_TRACE(name ? name : "(end)");
      ASSERT_TRUE(MoveBar(fm.Get(), name ? 3 : 1, name));
      ExpectCarriedAsWalked(doc);
      double values[12] = {};
      ASSERT_EQ(doc->Bodies()[0]->IGetMassProperties(1.0, values), S_OK);
      for (int k = 0; k < 12; ++k) EXPECT_EQ(values[k], seen[state][k]) << "value " << k;
    }
    // States not seen before were measured from those shown before them, not walked whole;
    // those taken back were measured before.
    if (c.newStates) EXPECT_GT(shares->Carried(), carried);
    else EXPECT_EQ(shares->Carried(), carried);
  }
}

// Whether the part is made from its definitions follows its records, also when one is written
// in place (the list keeps its size and its place) and only the records' stamp changes: a part
// with a feature the modeller does not make keeps its bodies when the bar moves.
TEST_F(HostTest, WhetherThePartIsMadeFromItsDefinitionsFollowsARecordWrittenInPlace) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IFeatureManager> fm;
  ASSERT_EQ(doc->GetFeatureManager(fm.Put()), S_OK);
  ASSERT_TRUE(doc->IsParametric());
  struct Case {
    const char* type;  // Fillet1's type written in place
    bool parametric;
  };
  for (const Case& c : {Case{"Imported", false}, Case{"Fillet", true}}) {
    SCOPED_TRACE(c.type);
    const void* features = doc->Model().features.data();
    const size_t count = doc->Model().features.size();
    doc->FindFeatureByName("Fillet1")->typeName = c.type;
    doc->MarkDirty();
    ASSERT_EQ(doc->Model().features.data(), features);
    ASSERT_EQ(doc->Model().features.size(), count);
    EXPECT_EQ(doc->IsParametric(), c.parametric);
    const long regenerations = doc->Regenerations();
    ASSERT_TRUE(MoveBar(fm.Get(), 3, "Holes"));
    ASSERT_TRUE(MoveBar(fm.Get(), 1, nullptr));
    EXPECT_EQ(doc->Regenerations() > regenerations, c.parametric);
  }
  EXPECT_NEAR(PartVolume(doc), BracketVolume(), 1e-12);
}

// The bent plate (samples/): 1.5 mm thick, inner radius 2 mm, a 50 mm flat, a quarter bend and
// a 30 mm flange, 40 mm wide.
double BentPlateVolume(double t) {
  const double r = 0.002;
  return 0.04 * (t * (0.05 + 0.03) + kPi / 4 * ((r + t) * (r + t) - r * r));
}

TEST_F(HostTest, TheSheetMetalFeaturesThicknessMakesThePartAndTheBaseFlangeShowsIt) {
  HostDocument* doc = OpenSample("bentplate.crvprt");
  EXPECT_NEAR(PartVolume(doc), BentPlateVolume(0.0015), 1e-13);
  ASSERT_TRUE(Set(doc, "Sheet-Metal", "Thickness", 0.002));
  EXPECT_NEAR(PartVolume(doc), BentPlateVolume(0.002), 1e-13);
  double t = 0;
  EXPECT_EQ(KindDefinition<IBaseFlangeFeatureData>(doc, "Base-Flange1")->GetThickness(&t), S_OK);
  EXPECT_DOUBLE_EQ(t, 0.002);
  // The base flange's thickness set through its own definition is the part's.
  auto base = KindDefinition<IBaseFlangeFeatureData>(doc, "Base-Flange1");
  ASSERT_EQ(base->SetThickness(0.0025), S_OK);
  ComPtr<IFeatureData> data;
  ASSERT_EQ(base->QueryInterface(IID_OF(IFeatureData), reinterpret_cast<void**>(data.Put())), S_OK);
  VARIANT_BOOL ok = 0;
  FeatureNamed(doc, "Base-Flange1")->ModifyDefinition(data.Get(), &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(KindDefinition<ISheetMetalFeatureData>(doc, "Sheet-Metal")->GetThickness(&t), S_OK);
  EXPECT_DOUBLE_EQ(t, 0.0025);
  EXPECT_NEAR(PartVolume(doc), BentPlateVolume(0.0025), 1e-13);
  // A flange of negative length is no definition: refused, the part as it was.
  EXPECT_FALSE(Set(doc, "Edge-Flange1", "Length", -0.01));
  EXPECT_NEAR(PartVolume(doc), BentPlateVolume(0.0025), 1e-13);
}

TEST_F(HostTest, BendsHoldTheValuesTheyAreMadeWithAndAreChangedThroughTheirFlange) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  // The flat pattern lists the part's bends as "UiBend"; each bend, and each entry of the list,
  // holds its bend's angle, radius and K-factor (the sheet's 0.4, its radius 3 mm).
  const host::FeatureRecord* flat = doc->FindFeatureByName("Flat-Pattern1");
  ASSERT_EQ(flat->subFeatures.size(), 4u);
  struct Bend {
    const char* name;
    const char* listed;
    double angle;
  } const bends[] = {{"SketchBend1", "FlatBend1", kPi / 2}, {"SketchBend2", "FlatBend2", kPi / 2},
                     {"Bend3", "FlatBend3", kPi / 2}, {"Bend4", "FlatBend4", kPi / 3}};
  for (size_t i = 0; i < std::size(bends); ++i) {
    const Bend& b = bends[i];
    SCOPED_TRACE(b.name);
    EXPECT_EQ(flat->subFeatures[i].typeName, "UiBend");
    EXPECT_EQ(flat->subFeatures[i].name, b.listed);
    for (const char* name : {b.name, b.listed}) {
      const host::FeatureRecord* r = doc->FindFeatureByName(name);
      auto value = [&](const char* parameter) {
        for (const auto& [k, v] : r->parameters)
          if (k == parameter) return v.number;
        return -1.0;
      };
      EXPECT_NEAR(value("Angle"), b.angle, 1e-12) << name;
      EXPECT_DOUBLE_EQ(value("Radius"), 0.003) << name;
      EXPECT_DOUBLE_EQ(value("KFactor"), 0.4) << name;
      double angle = 0, radius = 0;
      auto definition = KindDefinition<IOneBendFeatureData>(doc, name);
      ASSERT_TRUE(definition) << name;
      definition->GetBendAngle(&angle);
      definition->GetBendRadius(&radius);
      EXPECT_NEAR(angle, b.angle, 1e-12) << name;
      EXPECT_DOUBLE_EQ(radius, 0.003) << name;
    }
  }
  // A bend's own angle is its flange's: set on the bend it is refused; set on the flange, the
  // bend and its entry in the list follow.
  const double volume = PartVolume(doc);
  EXPECT_FALSE(Set(doc, "SketchBend1", "Angle", kPi / 3));
  EXPECT_FALSE(Set(doc, "Bend4", "Radius", 0.005));
  EXPECT_NEAR(PartVolume(doc), volume, 1e-15);
  ASSERT_TRUE(Set(doc, "Edge-Flange2", "Angle", kPi / 4));
  for (const char* name : {"Bend4", "FlatBend4"}) {
    double angle = 0;
    KindDefinition<IOneBendFeatureData>(doc, name)->GetBendAngle(&angle);
    EXPECT_NEAR(angle, kPi / 4, 1e-12) << name;
  }
}

TEST_F(HostTest, WholeNumbersAreThirtyTwoBitAndNamesKeepEveryCharacterThroughTheFile) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  ComPtr<IFeature> bend = FeatureNamed(doc, "Bend3");
  ComPtr<IFeatureData> data;
  bend->GetDefinition(data.Put());
  // What the file cannot hold is refused at once; the largest long is taken and kept.
  EXPECT_EQ(data->SetLong(Bstr("BendOrder"), 2147483648L), E_INVALIDARG);
  EXPECT_EQ(data->SetLong(Bstr("BendOrder"), -2147483649L), E_INVALIDARG);
  ASSERT_EQ(data->SetLong(Bstr("BendOrder"), 2147483647L), S_OK);
  VARIANT_BOOL ok = 0;
  bend->ModifyDefinition(data.Get(), &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(host::CheckParameters("OneBend", {{"BendOrder", {host::kParamLong, 4294967296.0, ""}}}), 2);
  // The document's preferences too: a value or an id beyond 32 bits, or a number that is not
  // finite, is refused; what is taken comes back from the file.
  VARIANT_BOOL taken = 5;
  doc->SetUserPreferenceIntegerValue(500, 4294967296L, &taken);
  EXPECT_EQ(taken, VARIANT_FALSE);
  doc->SetUserPreferenceIntegerValue(4294967296L, 1, &taken);
  EXPECT_EQ(taken, VARIANT_FALSE);
  doc->SetUserPreferenceDoubleValue(501, std::nan(""), &taken);
  EXPECT_EQ(taken, VARIANT_FALSE);
  doc->SetUserPreferenceToggle(-4294967296L, VARIANT_TRUE, &taken);
  EXPECT_EQ(taken, VARIANT_FALSE);
  doc->SetUserPreferenceIntegerValue(500, -2147483647L - 1, &taken);
  EXPECT_EQ(taken, VARIANT_TRUE);
  // A name with control characters is kept as it is.
  const std::string name = "Bend\t3\nsecond line\x01";
  ok = 0;
  ASSERT_EQ(bend->SetName(Bstr(name), &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  const std::string path = m_dir.File("kept.crvprt");
  long errors = -1, warnings = -1;
  doc->SaveAs4(Bstr(path), 0, &errors, &warnings, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  m_app->CloseDocument(doc);
  HostDocument* back = Open(path);
  ASSERT_NE(back, nullptr) << m_app->LastError();
  const host::FeatureRecord* kept = back->FindFeatureByName(name);
  ASSERT_NE(kept, nullptr);
  for (const auto& [k, v] : kept->parameters)
    if (k == "BendOrder") {
      EXPECT_EQ(v.number, 2147483647.0);
    }
  long preference = 0;
  back->GetUserPreferenceIntegerValue(500, &preference);
  EXPECT_EQ(preference, -2147483647L - 1);
}

TEST_F(HostTest, APartWithoutDefinitionsTakesOnlyWhatItsTablesAccept) {
  HostDocument* doc = Open(SamplePath("defects.brep"));
  ASSERT_NE(doc, nullptr);
  const host::FeatureRecord* imported = nullptr;
  for (const auto& f : doc->Model().features)
    if (f.typeName == "Imported" && !imported) imported = &f;
  ASSERT_NE(imported, nullptr);
  EXPECT_FALSE(Set(doc, imported->name.c_str(), "BodyIndex", -1));
  EXPECT_TRUE(Set(doc, imported->name.c_str(), "BodyIndex", 0));
}

// The features sample holds a feature of every kind the modeller regenerates, each made.
TEST_F(HostTest, TheFeaturesSampleHoldsEveryKindMade) {
  HostDocument* doc = OpenSample("features.crvprt");
  // Thin sweeps and lofts are their plain kinds with the thin switch on.
  struct Kind {
    const char* type;
    bool thin;
  };
  for (const Kind kind : std::initializer_list<Kind>{
           {"Boss", false}, {"BossThin", false}, {"Cut", false}, {"CutThin", false}, {"Extrusion", false},
           {"Revolution", false}, {"RevCut", false}, {"RevolutionThin", false}, {"RevCutThin", false},
           {"Sweep", false}, {"SweepCut", false}, {"Sweep", true}, {"SweepCut", true}, {"Blend", false},
           {"BlendCut", false}, {"Blend", true}, {"BlendCut", true}, {"SketchHole", false}, {"HoleWzd", false},
           {"Fillet", false}, {"VarFillet", false}, {"Chamfer", false}, {"Shell", false}, {"Draft", false},
           {"Dome", false}, {"Rib", false}, {"Scale", false}}) {
    SCOPED_TRACE(std::string(kind.type) + (kind.thin ? " (thin)" : ""));
    const host::FeatureRecord* found = nullptr;
    for (const auto& f : doc->Model().features) {
      bool isThin = false;
      for (const auto& [name, value] : f.parameters)
        if (name == "Thin") isThin = value.number != 0;
      if (f.typeName == kind.type && isThin == kind.thin && !found) found = &f;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->errorCode, 0) << found->name;
    // A scale moves faces others made; every other kind makes faces of its own.
    if (std::string(kind.type) != "Scale") {
      EXPECT_GT(FaceCount(doc, found->name.c_str()), 0) << found->name;
    }
  }
  VARIANT_BOOL ok = 0;
  doc->ForceRebuild3(VARIANT_FALSE, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
}

TEST_F(HostTest, ModelsOpenInTheIsometricView) {
  const double iso[9] = {0.7071067811865476, -0.4082482904638631, 0.5773502691896258, 0, 0.8164965809277261,
                         0.5773502691896258, -0.7071067811865476, -0.4082482904638631, 0.5773502691896258};
  for (const char* sample : {"bracket.crvprt", "bracket-pin.crvasm", "bracket.crvdrw"}) {
    SCOPED_TRACE(sample);
    HostDocument* doc = Open(SamplePath(sample));
    ASSERT_NE(doc, nullptr) << m_app->LastError();
    double m[16] = {};
    ASSERT_EQ(doc->ActiveView()->GetOrientation(m), S_OK);
    const bool drawing = doc->Type() == host::kDocDrawing;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i * 4 + j], drawing ? (i == j ? 1.0 : 0.0) : iso[i * 3 + j], 1e-15) << i << j;
  }
}

}  // namespace regeneration_test
}  // namespace halvory::test
