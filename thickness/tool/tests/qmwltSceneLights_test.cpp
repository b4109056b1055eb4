// The scene lights of a part while a thickness result is shown: switched to the analysis set-up
// at the first result and put back, values and switches, when the result goes or the tool ends.
#include <BRepPrimAPI_MakeBox.hxx>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "framework/tests/ModelDocFixture.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDocServices.h"
#include "platform/win/RequestLog.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltSceneLights.h"
#include "thickness/tool/tests/WelthamFixture.h"

namespace halvory::test {
namespace {

namespace requestlog = platform::requestlog;
using com::ComPtr;

// What a light shows of itself: its values through the host (nine numbers, the direction 0
// for an ambient light) and whether it is switched off.
struct LightState {
  std::array<double, 9> values{};
  bool readable = false;
  bool suppressed = false;
  bool operator==(const LightState&) const = default;
};

// Every light of the part's scene folder by name, in the folder's order.
std::vector<std::pair<std::string, LightState>> Scene(IModelDoc* model) {
  std::vector<std::pair<std::string, LightState>> out;
  ComPtr<IModelDocServices> services;
  model->QueryInterface(IID_OF(IModelDocServices), reinterpret_cast<void**>(services.Put()));
  ComPtr<IFeature> f;
  model->FirstFeature(f.Put());
  auto typeOf = [](IFeature* feature) {
    BSTR t = nullptr;
    feature->GetTypeName2(&t);
    std::string s = com::ToString(t);
    SysFreeString(t);
    return s;
  };
  while (f && typeOf(f.Get()) != "EnvFolder") {
    ComPtr<IFeature> next;
    f->GetNextFeature(next.Put());
    f = next;
  }
  if (!f || !services) return out;
  ComPtr<IFeature> light;
  f->GetFirstSubFeature(light.Put());
  while (light) {
    BSTR name = nullptr;
    light->GetName(&name);
    LightState s;
    VARIANT_BOOL off = VARIANT_FALSE, on = VARIANT_FALSE, fixed = VARIANT_FALSE;
    light->IsSuppressed(&off);
    s.suppressed = off != VARIANT_FALSE;
    long colour = 0, result = 0;
    double* v = s.values.data();
    if (typeOf(light.Get()) == "AmbientLight")
      services->GetAmbientLightProperties(name, &v[0], &v[1], &v[2], &colour, &on, &fixed, &result);
    else
      services->GetLightProperties(name, &v[0], &v[1], &v[2], &colour, &on, &fixed, &v[6], &result);
    s.readable = result == 1;
    v[3] = double(colour);
    v[4] = on ? 1 : 0;
    v[5] = fixed ? 1 : 0;
    out.emplace_back(com::ToString(name), s);
    SysFreeString(name);
    ComPtr<IFeature> next;
    light->GetNextSubFeature(next.Put());
    light = next;
  }
  return out;
}

const LightState& Find(const std::vector<std::pair<std::string, LightState>>& scene, const std::string& name) {
  static const LightState none;
  for (const auto& [n, s] : scene)
    if (n == name) return s;
  ADD_FAILURE() << "no light " << name;
  return none;
}

host::FeatureRecord Light(long id, const char* type, const char* name, std::array<double, 9> v, bool suppressed) {
  host::FeatureRecord f;
  f.id = id;
  f.typeName = type;
  f.name = name;
  static const char* const kNames[] = {"Ambient", "Diffuse", "Specular", "Colour", "Enabled",
                                       "FixedToModel", "DirectionX", "DirectionY", "DirectionZ"};
  const size_t count = std::string(type) == "AmbientLight" ? 6 : 9;
  for (size_t i = 0; i < count; ++i) {
    host::ParameterValue p;
    p.kind = i == 3 ? host::kParamLong : (i == 4 || i == 5) ? host::kParamBool : host::kParamDouble;
    p.number = v[i];
    f.parameters.emplace_back(kNames[i], p);
  }
  if (suppressed) f.suppressedIn.push_back("Default");
  return f;
}

class SceneLightsTest : public WelthamRunTest {
 protected:
  // Starts the tool on a plate whose scene folder holds `lights` (none: the host's defaults).
  qmwltCvDoc* StartOnPlate(const std::vector<host::FeatureRecord>& lights) {
    PartFile part;
    part.AddBodyFeature("Boss", "Boss1", part.AddBody(BRepPrimAPI_MakeBox(0.04, 0.03, 0.002).Shape(), "Body"));
    if (!lights.empty())
      for (auto& f : part.Model().features)
        if (f.typeName == "EnvFolder") f.subFeatures = lights;
    qmwltCvDoc* doc = StartOnPart(part, "plate");
    if (doc) {
      m_model = doc->GetModelDoc();
      m_model->AddRef();
    }
    return doc;
  }
  void Run(qmwltCvDoc* doc) {
    Live(0.003, 40);
    ASSERT_TRUE(doc->RunAnalysis(Bodies(doc), {}));
    ASSERT_EQ(doc->GetStatus(), 1);
  }
  void TearDown() override {
    if (m_model) m_model->Release();
    WelthamRunTest::TearDown();
  }
  IModelDoc* m_model = nullptr;
};

TEST_F(SceneLightsTest, TheDefaultSceneIsSwitchedAtTheFirstResultAndComesBackWhenTheToolEnds) {
  qmwltCvDoc* doc = StartOnPlate({});
  ASSERT_NE(doc, nullptr);
  const auto before = Scene(m_model);
  ASSERT_EQ(before.size(), 4u);
  EXPECT_EQ(doc->GetSceneLights(), nullptr) << "no result, no switched lights";

  Run(doc);
  ASSERT_NE(doc->GetSceneLights(), nullptr);
  const auto during = Scene(m_model);
  // The ambient light at 0.003, the first directional light dim along the analysis direction,
  // the others switched off; everything else as it was.
  LightState ambient = Find(before, "Ambient");
  ambient.values[0] = 0.003;
  EXPECT_EQ(Find(during, "Ambient"), ambient);
  LightState key = Find(before, "Directional1");
  key.values[0] = 0.0;
  key.values[1] = 0.002;
  key.values[6] = 0.28799;
  key.values[7] = -0.71807;
  key.values[8] = -0.298223;
  EXPECT_EQ(Find(during, "Directional1"), key);
  for (const char* off : {"Directional2", "Directional3"}) {
    LightState s = Find(before, off);
    s.suppressed = true;
    EXPECT_EQ(Find(during, off), s) << off;
  }
  EXPECT_EQ(doc->GetSceneLights()->GetSwitchedOffCount(), 2);

  // A second run with only a colour changed switches nothing again.
  GetWltApp()->GetAnalysisParams()->TargetThicknessColor = 0x00FF00;
  ASSERT_TRUE(doc->RunAnalysis(Bodies(doc), {}));
  EXPECT_EQ(Scene(m_model), during);

  ASSERT_TRUE(doc->EndTool(false));
  EXPECT_EQ(ToolDocCount(), 0);
  EXPECT_EQ(Scene(m_model), before);
}

TEST_F(SceneLightsTest, EveryAdjustedLightGetsItsOwnValuesAndOnlySwitchedLightsAreSwitchedBack) {
  // Two directional lights first, a light the user switched off, the ambient light off.
  qmwltCvDoc* doc = StartOnPlate({
      Light(101, "DirectionLight", "Key", {0.1, 0.6, 0.3, 0x00FFEEDD, 1, 0, 0.5, 0.5, 0.7}, false),
      Light(102, "DirectionLight", "Fill", {0.2, 0.4, 0.2, 0x00112233, 1, 1, -0.3, 0.1, 0.9}, false),
      Light(103, "DirectionLight", "Back", {0.0, 0.3, 0.0, 0x00FFFFFF, 1, 0, 0, -1, 0}, false),
      Light(104, "DirectionLight", "Rim", {0.0, 0.5, 0.1, 0x00FFFFFF, 1, 0, 1, 0, 0}, true),
      Light(105, "AmbientLight", "Glow", {0.4, 0.1, 0.0, 0x00FFFFFF, 1, 0}, true),
  });
  ASSERT_NE(doc, nullptr);
  const auto before = Scene(m_model);
  ASSERT_EQ(before.size(), 5u);

  Run(doc);
  const auto during = Scene(m_model);
  for (const char* name : {"Key", "Fill"}) {
    SCOPED_TRACE(name);
    EXPECT_DOUBLE_EQ(Find(during, name).values[1], 0.002);
    EXPECT_FALSE(Find(during, name).suppressed);
  }
  EXPECT_TRUE(Find(during, "Back").suppressed);
  EXPECT_TRUE(Find(during, "Rim").suppressed);
  EXPECT_FALSE(Find(during, "Glow").suppressed) << "the ambient light is switched on";
  EXPECT_DOUBLE_EQ(Find(during, "Glow").values[0], 0.003);
  EXPECT_EQ(doc->GetSceneLights()->GetAdjustedLightCount(), 2);
  EXPECT_EQ(doc->GetSceneLights()->GetSwitchedOffCount(), 1) << "Rim was off already";
  EXPECT_TRUE(doc->GetSceneLights()->SwitchedAmbientOn());

  // Discarding the result puts each light back as it was: both adjusted lights with their own
  // values, Back on, Rim still off, the ambient light off again.
  doc->DiscardResults();
  EXPECT_EQ(doc->GetSceneLights(), nullptr);
  EXPECT_EQ(Scene(m_model), before);
  ASSERT_TRUE(doc->EndTool(false));
  EXPECT_EQ(Scene(m_model), before);
}

TEST_F(SceneLightsTest, LightsThatCannotBeReadAreNeitherChangedNorWrittenBack) {
  // A spot light the host cannot read, then the ambient light, whose reading fails.
  qmwltCvDoc* doc = StartOnPlate({
      [] {
        host::FeatureRecord spot;
        spot.id = 101;
        spot.typeName = "SpotLight";
        spot.name = "Spot";
        return spot;
      }(),
      Light(102, "AmbientLight", "Ambient", {0.4, 0.1, 0.05, 0x00AABBCC, 1, 0}, false),
      Light(103, "DirectionLight", "Directional1", {0.0, 0.6, 0.3, 0x00FFFFFF, 1, 0, 0, 0, 1}, false),
  });
  ASSERT_NE(doc, nullptr);
  const auto before = Scene(m_model);
  ASSERT_FALSE(Find(before, "Spot").readable);

  requestlog::Scope log;
  requestlog::InjectFailure("IModelDocServices::GetAmbientLightProperties");
  Run(doc);
  requestlog::ClearInjections();
  EXPECT_EQ(doc->GetSceneLights()->GetAdjustedLightCount(), 0);
  const auto names = requestlog::Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "IModelDocServices::SetAmbientLightProperties"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "IModelDocServices::SetLightProperties"), 0);
  const auto during = Scene(m_model);
  EXPECT_EQ(Find(during, "Ambient"), Find(before, "Ambient"));
  EXPECT_TRUE(Find(during, "Directional1").suppressed) << "index 2: switched off";

  requestlog::Clear();
  ASSERT_TRUE(doc->EndTool(false));
  const auto after = requestlog::Names();
  EXPECT_EQ(std::count(after.begin(), after.end(), "IModelDocServices::SetAmbientLightProperties"), 0)
      << "no zero values written back";
  EXPECT_EQ(std::count(after.begin(), after.end(), "IModelDocServices::SetLightProperties"), 0);
  EXPECT_EQ(Scene(m_model), before);
}

}  // namespace
}  // namespace halvory::test
