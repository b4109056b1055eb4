// What the sheet-metal readers ask of the host beyond the flanges' shapes: a sketch's open
// chains and closed profiles and its first line, an edge flange's end direction, offset and
// relief, a miter flange's relief flag both ways round, a jog's point; an offset edge flange runs
// the sheet on by the offset.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/com/Variant.h"
#include "platform/host/IFeature.h"
#include "platform/host/ISheetMetalDefinitions.h"
#include "platform/host/ISketch.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace sheet_flanges_test {

using com::ComPtr;
using host::HostDocument;

ComPtr<ISketch> SketchNamed(HostDocument* doc, const char* name) {
  ComPtr<IUnknown> specific;
  EXPECT_EQ(FeatureNamed(doc, name)->GetSpecificFeature2(specific.Put()), S_OK);
  return specific.As<ISketch>();
}

// A record of the type with its table's defaults and the given texts.
host::FeatureRecord Defaulted(long id, const char* type, const char* name, const std::map<std::string, std::string>& texts = {}) {
  host::FeatureRecord r;
  r.id = id;
  r.typeName = type;
  r.name = name;
  if (const host::FeatureTypeSpec* spec = host::FindFeatureType(type))
    for (const host::ParameterSpec& p : *spec->parameters) {
      auto text = texts.find(p.name);
      r.parameters.push_back({p.name, {p.kind, p.defaultNumber, text != texts.end() ? text->second : p.defaultText}});
    }
  return r;
}

TEST_F(HostTest, SketchesAnswerTheirChainsAndTheirFirstLine) {
  struct Case {
    const char* sample;
    long open, closed;
    double line[7];
  };
  // The bracket's plate (a rectangle 80 x 40 mm) and the sheet's Z profile, both on z = 0.
  const Case cases[] = {
      {"bracket.crvprt", 0, 1, {4, 0, 0, 0, 0.08, 0, 0}},
      {"sheetmetal.crvprt", 1, 0, {3, 0, 0, 0, 0.05, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    ComPtr<ISketch> sketch = SketchNamed(OpenSample(c.sample), "Sketch1");
    ASSERT_TRUE(sketch);
    long open = -1, closed = -1;
    EXPECT_EQ(sketch->GetChainCounts(&open, &closed), S_OK);
    EXPECT_EQ(open, c.open);
    EXPECT_EQ(closed, c.closed);
    double line[7];
    std::fill(line, line + 7, -1.0);
    EXPECT_EQ(sketch->GetLineRecord(line), S_OK);
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(line[i], c.line[i], 1e-12) << i;
    EXPECT_EQ(sketch->GetChainCounts(nullptr, &closed), E_POINTER);
    EXPECT_EQ(sketch->GetLineRecord(nullptr), E_POINTER);
  }
}

TEST_F(HostTest, EdgeFlangesKeepTheirOffsetAndReliefAndAreMadeOffset) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  const double volume = PartVolume(doc);
  ComPtr<IFeatureData> data;
  auto flange = KindDefinition<IEdgeFlangeFeatureData>(doc, "Edge-Flange2", &data);
  ASSERT_TRUE(flange);
  VARIANT_BOOL b = 5;
  long l = -1;
  EXPECT_EQ(flange->GetUseOffset(&b), S_OK);
  EXPECT_EQ(b, VARIANT_FALSE);
  EXPECT_EQ(flange->GetUseDefaultRelief(&b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
  EXPECT_EQ(flange->GetReliefType(&l), S_OK);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(flange->SetReliefType(5), E_INVALIDARG);
  EXPECT_EQ(flange->SetTearReliefOption(3), E_INVALIDARG);
  EXPECT_EQ(flange->SetOffsetEndCondition(6), E_INVALIDARG);
  ComPtr<IUnknown> none;
  EXPECT_EQ(flange->GetOffsetReference(none.Put()), S_FALSE);
  EXPECT_FALSE(none);
  // Offset 2 mm from its edge: the sheet runs on by the offset before the flange bends off it;
  // the offset kind the flange does not know is refused and the part stays as it was.
  ASSERT_EQ(flange->SetUseOffset(VARIANT_TRUE), S_OK);
  ASSERT_EQ(flange->SetOffsetDistance(0.002), S_OK);
  VARIANT_BOOL ok = 5;
  FeatureNamed(doc, "Edge-Flange2")->ModifyDefinition(data.Get(), &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  const double offset = 0.04 * 0.002 * 0.002;  // width x thickness x offset
  EXPECT_NEAR(PartVolume(doc), volume + offset, 1e-6 * volume);
  ASSERT_EQ(flange->SetOffsetEndCondition(5), S_OK);
  FeatureNamed(doc, "Edge-Flange2")->ModifyDefinition(data.Get(), &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_NEAR(PartVolume(doc), volume + offset, 1e-6 * volume);
  // Without the offset again, the flange is back on its edge.
  ASSERT_EQ(flange->SetOffsetEndCondition(1), S_OK);
  ASSERT_EQ(flange->SetUseOffset(VARIANT_FALSE), S_OK);
  FeatureNamed(doc, "Edge-Flange2")->ModifyDefinition(data.Get(), &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_NEAR(PartVolume(doc), volume, 1e-6 * volume);
  // Its relief and end direction are kept with the flange.
  auto again = KindDefinition<IEdgeFlangeFeatureData>(doc, "Edge-Flange2", &data);
  ASSERT_EQ(again->SetUseDefaultRelief(VARIANT_FALSE), S_OK);
  ASSERT_EQ(again->SetReliefType(2), S_OK);
  ASSERT_EQ(again->SetTearReliefOption(2), S_OK);
  ASSERT_EQ(again->SetEndReversed(VARIANT_TRUE), S_OK);
  FeatureNamed(doc, "Edge-Flange2")->ModifyDefinition(data.Get(), &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  auto kept = KindDefinition<IEdgeFlangeFeatureData>(doc, "Edge-Flange2");
  EXPECT_EQ(kept->GetTearReliefOption(&l), S_OK);
  EXPECT_EQ(l, 2);
  EXPECT_EQ(kept->GetEndReversed(&b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
  EXPECT_NEAR(PartVolume(doc), volume, 1e-6 * volume);
}

TEST_F(HostTest, MiterFlangesAnswerTheirReliefFlagBothWaysAndJogsTheirPoint) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  long next = 1000;
  for (const auto& f : doc->Model().features) next = std::max(next, f.id + 1);
  host::FeatureRecord miter = Defaulted(next, "SMMiteredFlange", "Miter-Flange1");
  host::FeatureRecord jog = Defaulted(next + 1, "Jog", "Jog1");
  host::FeatureRecord placed = Defaulted(next + 2, "Jog", "Jog2", {{"JogPoint", "0.01 0.02"}});
  auto& features = doc->Model().features;
  for (auto* f : {&miter, &jog, &placed})
    features.insert(std::find_if(features.begin(), features.end(), [](const host::FeatureRecord& r) { return r.name == "Flat-Pattern1"; }), *f);

  auto m = KindDefinition<IMiterFlangeFeatureData>(doc, "Miter-Flange1");
  ASSERT_TRUE(m);
  VARIANT_BOOL custom = 5, byDefault = 5;
  EXPECT_EQ(m->GetUseCustomRelief(&custom), S_OK);
  EXPECT_EQ(m->GetUseDefaultRelief(&byDefault), S_OK);
  EXPECT_EQ(custom, VARIANT_FALSE);
  EXPECT_EQ(byDefault, VARIANT_TRUE);
  ASSERT_EQ(m->SetUseDefaultRelief(VARIANT_FALSE), S_OK);
  EXPECT_EQ(m->GetUseCustomRelief(&custom), S_OK);
  EXPECT_EQ(custom, VARIANT_TRUE);

  VARIANT point;
  VariantInit(&point);
  EXPECT_EQ(KindDefinition<IJogFeatureData>(doc, "Jog1")->GetJogPoint(&point), S_FALSE);
  EXPECT_EQ(point.vt, VT_EMPTY);
  ASSERT_EQ(KindDefinition<IJogFeatureData>(doc, "Jog2")->GetJogPoint(&point), S_OK);
  ASSERT_EQ(point.vt, VT_ARRAY | VT_R8);
  LONG lo = -1, hi = -1;
  SafeArrayGetLBound(point.parray, 1, &lo);
  SafeArrayGetUBound(point.parray, 1, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 2);
  const double expected[3] = {0.01, 0.02, 0.0};
  for (LONG i = 0; i < 3; ++i) {
    double v = -1;
    SafeArrayGetElement(point.parray, &i, &v);
    EXPECT_DOUBLE_EQ(v, expected[i]);
  }
  VariantClear(&point);
}

}  // namespace sheet_flanges_test
}  // namespace halvory::test
