// Sheet-metal values written through the definitions and rebuilt: a double hem on the sample's
// flange, a miter flange all round a plate moved to the virtual sharp, and the plate's flat
// pattern with every flange unrolled into its plane.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISheetMetalDefinitions.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace sheet_branches_test {

using com::ComPtr;
using host::HostDocument;

constexpr double kPi = std::numbers::pi;
// The sample's sheet: thickness, inner radius, width, K-factor.
constexpr double kT = 0.002, kR = 0.003, kW = 0.04, kK = 0.4;

bool Modify(HostDocument* doc, const char* name, IUnknown* definition) {
  ComPtr<IFeatureData> data;
  definition->QueryInterface(IID_OF(IFeatureData), reinterpret_cast<void**>(data.Put()));
  VARIANT_BOOL ok = 5;
  FeatureNamed(doc, name)->ModifyDefinition(data.Get(), &ok);
  return ok == VARIANT_TRUE;
}

long ErrorOf(HostDocument* doc, const char* name) {
  long code = -1;
  FeatureNamed(doc, name)->GetErrorCode(&code);
  return code;
}

void InsertBeforeFlatPattern(HostDocument* doc, const host::FeatureRecord& f) {
  auto& features = doc->Model().features;
  features.insert(std::find_if(features.begin(), features.end(), [](const host::FeatureRecord& g) { return g.name == "Flat-Pattern1"; }), f);
}

// A closed hem on the sample's second flange made double through its definition: a second half
// turn over the return, both bends of radius gap / 2, and the flat pattern two developed half
// turns and two returns longer.
TEST_F(HostTest, AHemMadeDoubleFoldsTwiceAndUnrollsBothBends) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  const double bent = PartVolume(doc);
  long next = 1000, flange2 = 0;
  for (const auto& f : doc->Model().features) {
    next = std::max(next, f.id + 1);
    if (f.name == "Edge-Flange2") flange2 = f.id;
  }
  const double length = 0.008, gap = 0.001, r = gap / 2;
  host::FeatureRecord hem = DefaultRecord(next, "Hem", "Hem1", {{"HemType", 1}, {"Length", length}});
  hem.references = {{1, {platform::FeatureFaceTag(flange2, 5), platform::FeatureFaceTag(flange2, 6)}, 0}};
  hem.subFeatures.push_back(DefaultRecord(next + 1, "OneBend", "HemBend1"));
  hem.subFeatures.push_back(DefaultRecord(next + 2, "OneBend", "HemBend2"));
  InsertBeforeFlatPattern(doc, hem);
  VARIANT_BOOL ok = 5;
  doc->ForceRebuild3(VARIANT_FALSE, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  auto ring = [](double inner) { return kPi / 2 * ((inner + kT) * (inner + kT) - inner * inner); };
  EXPECT_NEAR(PartVolume(doc), bent + kW * (ring(0) + kT * length), 1e-6 * bent);

  auto data = KindDefinition<IHemFeatureData>(doc, "Hem1");
  ASSERT_TRUE(data);
  ASSERT_EQ(data->SetType(4), S_OK);
  ASSERT_EQ(data->SetGap(gap), S_OK);
  EXPECT_TRUE(Modify(doc, "Hem1", data.Get()));
  EXPECT_EQ(ErrorOf(doc, "Hem1"), 0);
  EXPECT_NEAR(PartVolume(doc), bent + kW * (2 * ring(r) + 2 * kT * length), 1e-6 * bent);
  for (const char* name : {"HemBend1", "HemBend2"}) {
    SCOPED_TRACE(name);
    auto bend = KindDefinition<IOneBendFeatureData>(doc, name);
    ASSERT_TRUE(bend);
    double d = -1;
    EXPECT_EQ(bend->GetBendAngle(&d), S_OK);
    EXPECT_DOUBLE_EQ(d, kPi);
    EXPECT_EQ(bend->GetBendRadius(&d), S_OK);
    EXPECT_DOUBLE_EQ(d, r);
  }
  // The flat pattern: the sample's flats and bends, then both half turns and both returns.
  const double flats = (0.05 - (kR + kT)) + (0.03 - (kR + kT) - kR) + (0.04 - kR) + 0.02 + 0.015;
  auto developed = [](double a, double radius) { return a * (radius + kK * kT); };
  auto flat = KindDefinition<IFlatPatternFeatureData>(doc, "Flat-Pattern1");
  ASSERT_EQ(flat->SetFlattened(-1), S_OK);
  EXPECT_TRUE(Modify(doc, "Flat-Pattern1", flat.Get()));
  const double flatLength = flats + 3 * developed(kPi / 2, kR) + developed(kPi / 3, kR) + 2 * developed(kPi, r) + 2 * length;
  EXPECT_NEAR(PartVolume(doc), kW * kT * flatLength, 1e-6 * kW * kT * flatLength);
}

// The sample turned into a plate of 100 x 60 mm with a miter flange all round (square, 10 mm,
// 1 mm gaps): bent outside, then from the virtual sharp through the definition, then unrolled.
TEST_F(HostTest, AMiterFlangedPlateMovesToTheVirtualSharpAndUnrollsIntoItsPlane) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  auto& features = doc->Model().features;
  // The plate: the base flange's sketch a closed rectangle; the edge flanges go.
  long base = 0, next = 1000;
  for (auto& f : features) {
    next = std::max(next, f.id + 1);
    if (f.name == "Base-Flange1") base = f.id;
    if (f.name == "Sketch1") {
      ASSERT_TRUE(f.sketch.has_value());
      platform::SketchData& s = *f.sketch;
      s.segments.clear();
      const double c[5][2] = {{0, 0}, {0.1, 0}, {0.1, 0.06}, {0, 0.06}, {0, 0}};
      for (long i = 0; i < 4; ++i) s.segments.push_back({i + 1, platform::kSegmentLine, {c[i][0], c[i][1], c[i + 1][0], c[i + 1][1]}, false, ""});
    }
  }
  ASSERT_NE(base, 0);
  features.erase(std::remove_if(features.begin(), features.end(), [](const host::FeatureRecord& f) { return f.typeName == "EdgeFlange"; }),
                 features.end());
  const double flatLength = 0.01, gap = 0.001;
  host::FeatureRecord miter = DefaultRecord(next, "SMMiteredFlange", "Miter-Flange1", {{"Position", 3}, {"GapDistance", gap}});
  const std::uint64_t top = platform::FeatureFaceTag(base, platform::kTagEndCap);
  for (std::uint32_t k = 1; k <= 4; ++k) miter.references.push_back({1, {top, platform::FeatureFaceTag(base, platform::kTagSegment + k)}, 0});
  host::FeatureRecord profile = DefaultRecord(next + 1, "ProfileFeature", "MiterProfile");
  platform::SketchData line;
  // In the plane x = 0 (sketch x along y, sketch y along z): straight up from the top face.
  line.placement = {0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1};
  line.segments.push_back({1, platform::kSegmentLine, {0, kT, 0, kT + flatLength}, false, ""});
  profile.sketch = line;
  miter.subFeatures.push_back(profile);
  for (long k = 0; k < 4; ++k) miter.subFeatures.push_back(DefaultRecord(next + 2 + k, "SketchBend", ("MiterBend" + std::to_string(k + 1)).c_str()));
  InsertBeforeFlatPattern(doc, miter);
  VARIANT_BOOL ok = 5;
  doc->ForceRebuild3(VARIANT_FALSE, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(ErrorOf(doc, "Miter-Flange1"), 0);
  const double big = kR + kT, share = gap / std::sqrt(2.0);
  const double section = kPi / 4 * (big * big - kR * kR) + kT * flatLength;
  const double pastCorner = (big * big * big - kR * kR * kR) / 3 + kT * flatLength * (kR + kT / 2) - section * share;
  auto bentVolume = [&](double back) {
    const double w = 0.1 - 2 * back, h = 0.06 - 2 * back;
    return w * h * kT + section * 2 * (w + h) + 8 * pastCorner;
  };
  EXPECT_NEAR(PartVolume(doc), bentVolume(0), 1e-10);

  // From the virtual sharp: a square bend sets the plate back by its outer radius.
  auto data = KindDefinition<IMiterFlangeFeatureData>(doc, "Miter-Flange1");
  ASSERT_TRUE(data);
  ASSERT_EQ(data->SetPosition(4), S_OK);
  EXPECT_TRUE(Modify(doc, "Miter-Flange1", data.Get()));
  EXPECT_NEAR(PartVolume(doc), bentVolume(big), 1e-10);
  long position = 0;
  EXPECT_EQ(KindDefinition<IMiterFlangeFeatureData>(doc, "Miter-Flange1")->GetPosition(&position), S_OK);
  EXPECT_EQ(position, 4);

  // Flattened: the set-back plate with a strip beyond each side, the bend's developed length
  // and the flat out of it, each strip running on past its corners along the neutral fibre.
  auto flat = KindDefinition<IFlatPatternFeatureData>(doc, "Flat-Pattern1");
  ASSERT_EQ(flat->SetFlattened(-1), S_OK);
  EXPECT_TRUE(Modify(doc, "Flat-Pattern1", flat.Get()));
  EXPECT_EQ(ErrorOf(doc, "Flat-Pattern1"), 0);
  const double developed = kPi / 2 * (kR + kK * kT), rho = kR + kK * kT, out = developed + flatLength;
  const double w = 0.1 - 2 * big, h = 0.06 - 2 * big;
  const double unrolled = kT * (w * h + 2 * (w + h) * out + 8 * (rho * rho + rho * flatLength - share * out));
  EXPECT_NEAR(PartVolume(doc), unrolled, 5e-6 * unrolled);
  // Folded again: the part as bent.
  ASSERT_EQ(flat->SetFlattened(0), S_OK);
  EXPECT_TRUE(Modify(doc, "Flat-Pattern1", flat.Get()));
  EXPECT_NEAR(PartVolume(doc), bentVolume(big), 1e-10);
}

}  // namespace sheet_branches_test
}  // namespace halvory::test
