// Sheet metal in a part document: the sample bracket regenerates to the volume of its flats and
// bends, its definitions answer their values (bends take theirs from their flanges), a changed
// bend angle or allowance rebuilds the sheet and its flat pattern, refused changes do nothing.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISheetMetalDefinitions.h"
#include "platform/host/ISurface.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostRebuild.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
// Named, not anonymous: the file shares a unity batch with other tests.
namespace sheet_test {

using com::ComPtr;
using host::HostDocument;

constexpr double kPi = std::numbers::pi;
constexpr double kT = 0.002, kR = 0.003, kW = 0.04, kK = 0.4;
// The bracket's flats: the Z profile's three legs less their bends' set-backs, and the two
// flanges.
const double kFlats = (0.05 - (kR + kT)) + (0.03 - (kR + kT) - kR) + (0.04 - kR) + 0.02 + 0.015;
double Ring(double a) { return a / 2 * ((kR + kT) * (kR + kT) - kR * kR); }
double Bent(double flange1 = kPi / 2) { return kW * (kT * kFlats + 2 * Ring(kPi / 2) + Ring(flange1) + Ring(kPi / 3)); }

bool Modify(HostDocument* doc, const char* name, IUnknown* definition) {
  ComPtr<IFeatureData> data;
  definition->QueryInterface(IID_OF(IFeatureData), reinterpret_cast<void**>(data.Put()));
  VARIANT_BOOL ok = 5;
  FeatureNamed(doc, name)->ModifyDefinition(data.Get(), &ok);
  return ok == VARIANT_TRUE;
}

TEST_F(HostTest, SheetMetalBracketRegeneratesToItsFlatsAndBends) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  ASSERT_TRUE(host::IsParametricPart(doc->Model()));
  EXPECT_NEAR(PartVolume(doc), Bent(), 1e-6 * Bent());
  for (const char* name : {"Sheet-Metal1", "Base-Flange1", "Edge-Flange1", "Edge-Flange2", "Flat-Pattern1"}) {
    long code = -1;
    FeatureNamed(doc, name)->GetErrorCode(&code);
    EXPECT_EQ(code, 0) << name;
  }
  // Two bends of the base flange (inner and outer face each), and the flanges' own faces.
  long faces = 0;
  FeatureNamed(doc, "Base-Flange1")->GetFaceCount(&faces);
  EXPECT_GE(faces, 4);
}

TEST_F(HostTest, SheetMetalDefinitionsAnswerTheirValues) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  auto sheet = KindDefinition<ISheetMetalFeatureData>(doc, "Sheet-Metal1");
  auto base = KindDefinition<IBaseFlangeFeatureData>(doc, "Base-Flange1");
  auto flange = KindDefinition<IEdgeFlangeFeatureData>(doc, "Edge-Flange2");
  auto bend2 = KindDefinition<IOneBendFeatureData>(doc, "SketchBend2");
  auto bend4 = KindDefinition<IOneBendFeatureData>(doc, "Bend4");
  auto flat = KindDefinition<IFlatPatternFeatureData>(doc, "Flat-Pattern1");
  ASSERT_TRUE(sheet && base && flange && bend2 && bend4 && flat);
  struct Value {
    const char* what;
    std::function<HRESULT(double*)> get;
    double expected;
  };
  const Value values[] = {
      {"sheet radius", [&](double* v) { return sheet->GetBendRadius(v); }, kR},
      {"sheet thickness", [&](double* v) { return sheet->GetThickness(v); }, kT},
      {"base thickness", [&](double* v) { return base->GetThickness(v); }, kT},
      {"base depth", [&](double* v) { return base->GetDepth(-1, v); }, kW},
      {"flange length", [&](double* v) { return flange->GetLength(v); }, 0.015},
      {"flange angle", [&](double* v) { return flange->GetAngle(v); }, kPi / 3},
      {"base bend angle", [&](double* v) { return bend2->GetBendAngle(v); }, kPi / 2},
      {"base bend radius", [&](double* v) { return bend2->GetBendRadius(v); }, kR},
      {"flange bend angle", [&](double* v) { return bend4->GetBendAngle(v); }, kPi / 3},
  };
  for (const Value& v : values) {
    double got = -1;
    EXPECT_EQ(v.get(&got), S_OK) << v.what;
    EXPECT_NEAR(got, v.expected, 1e-12) << v.what;
  }
  long l = -1;
  EXPECT_EQ(base->GetBendCount(&l), S_OK);
  EXPECT_EQ(l, 2);
  EXPECT_EQ(base->GetDirectionCount(&l), S_OK);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(bend2->GetBendType(&l), S_OK);
  EXPECT_EQ(l, 2);
  EXPECT_EQ(bend4->GetBendType(&l), S_OK);
  EXPECT_EQ(l, 0);
  VARIANT_BOOL b = 5;
  EXPECT_EQ(flat->GetFlattened(&b), S_OK);
  EXPECT_EQ(b, VARIANT_FALSE);
  ComPtr<IBendAllowance> allowance;
  ASSERT_EQ(sheet->GetBendAllowance(allowance.Put()), S_OK);
  EXPECT_EQ(allowance->GetType(&l), S_OK);
  EXPECT_EQ(l, 2);
  double k = 0;
  EXPECT_EQ(allowance->GetKFactor(&k), S_OK);
  EXPECT_DOUBLE_EQ(k, kK);
  EXPECT_EQ(allowance->SetType(7), E_INVALIDARG);
  EXPECT_EQ(allowance->SetKFactor(1.5), E_INVALIDARG);
  // The edge the flange is bent off: a line across the sheet's width.
  ComPtr<IUnknown> attached;
  ASSERT_EQ(flange->GetAttachedEntity(attached.Put()), S_OK);
  ComPtr<IEdge> edge;
  ASSERT_EQ(attached->QueryInterface(IID_OF(IEdge), reinterpret_cast<void**>(edge.Put())), S_OK);
  double params[12] = {};
  ASSERT_EQ(edge->IGetCurveParams(params), S_OK);
  EXPECT_NEAR(std::abs(params[5] - params[2]), kW, 1e-9);
  ComPtr<IUnknown> none;
  EXPECT_EQ(base->GetEndReference(-1, none.Put()), S_FALSE);
  EXPECT_FALSE(none);
}

TEST_F(HostTest, ChangedBendsAndAllowancesRebuildTheSheetAndItsFlatPattern) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  // A flatter first flange: the sheet and the flange's bend follow.
  auto flange = KindDefinition<IEdgeFlangeFeatureData>(doc, "Edge-Flange1");
  ASSERT_EQ(flange->SetAngle(kPi / 3), S_OK);
  EXPECT_TRUE(Modify(doc, "Edge-Flange1", flange.Get()));
  EXPECT_NEAR(PartVolume(doc), Bent(kPi / 3), 1e-6 * Bent());
  double angle = 0;
  EXPECT_EQ(KindDefinition<IOneBendFeatureData>(doc, "Bend3")->GetBendAngle(&angle), S_OK);
  EXPECT_NEAR(angle, kPi / 3, 1e-12);

  // Flattened: the flats and each bend unrolled by the K-factor.
  auto flat = KindDefinition<IFlatPatternFeatureData>(doc, "Flat-Pattern1");
  ASSERT_EQ(flat->SetFlattened(-1), S_OK);
  EXPECT_TRUE(Modify(doc, "Flat-Pattern1", flat.Get()));
  auto developed = [&](std::function<double(double)> bend) {
    return kW * kT * (kFlats + bend(kPi / 2) * 2 + bend(kPi / 3) * 2);
  };
  const double kFactor = developed([](double a) { return a * (kR + kK * kT); });
  EXPECT_NEAR(PartVolume(doc), kFactor, 1e-6 * kFactor);
  // The part's allowance as a bend allowance of 6 mm a bend.
  auto sheet = KindDefinition<ISheetMetalFeatureData>(doc, "Sheet-Metal1");
  ComPtr<IBendAllowance> allowance;
  ASSERT_EQ(sheet->GetBendAllowance(allowance.Put()), S_OK);
  ASSERT_EQ(allowance->SetType(3), S_OK);
  ASSERT_EQ(allowance->SetBendAllowance(0.006), S_OK);
  ASSERT_EQ(sheet->SetBendAllowance(allowance.Get()), S_OK);
  EXPECT_TRUE(Modify(doc, "Sheet-Metal1", sheet.Get()));
  const double byAllowance = developed([](double) { return 0.006; });
  EXPECT_NEAR(PartVolume(doc), byAllowance, 1e-6 * byAllowance);

  // Refused: a bend table (not made), two directions, a flange folded flat back. Nothing
  // changes.
  const double before = PartVolume(doc);
  ASSERT_EQ(allowance->SetType(1), S_OK);
  ASSERT_EQ(sheet->SetBendAllowance(allowance.Get()), S_OK);
  EXPECT_FALSE(Modify(doc, "Sheet-Metal1", sheet.Get()));
  auto base = KindDefinition<IBaseFlangeFeatureData>(doc, "Base-Flange1");
  ASSERT_EQ(base->SetDirectionCount(2), S_OK);
  EXPECT_FALSE(Modify(doc, "Base-Flange1", base.Get()));
  auto flange2 = KindDefinition<IEdgeFlangeFeatureData>(doc, "Edge-Flange2");
  ASSERT_EQ(flange2->SetAngle(kPi), S_OK);
  EXPECT_FALSE(Modify(doc, "Edge-Flange2", flange2.Get()));
  EXPECT_NEAR(PartVolume(doc), before, 1e-15);
  for (const char* name : {"Sheet-Metal1", "Base-Flange1", "Edge-Flange2"}) {
    long code = -1;
    FeatureNamed(doc, name)->GetErrorCode(&code);
    EXPECT_EQ(code, 0) << name;
  }
}

// The faces of a feature, each as its radius when it is a cylinder (else -1), and the face tags.
struct BendFaces {
  std::vector<double> radii;
  std::vector<std::uint64_t> tags;
};
BendFaces FacesOf(IFeature* f) {
  BendFaces out;
  long n = -1;
  f->GetFaceCount(&n);
  std::vector<IFace2*> faces(size_t(std::max(0L, n)), nullptr);
  if (n > 0) f->GetFaces(n, faces.data());
  for (IFace2* raw : faces) {
    ComPtr<IFace2> face = ComPtr<IFace2>::Attach(raw);
    if (!face) continue;
    ComPtr<ISurface> surface;
    face->IGetSurface(surface.Put());
    VARIANT_BOOL cylinder = 0;
    double c[7] = {};
    if (surface) surface->IsCylinder(&cylinder);
    if (cylinder) surface->get_ICylinderParams(c);
    out.radii.push_back(cylinder ? c[6] : -1);
    out.tags.push_back(platform::GetFaceTag(face.Get()));
  }
  std::sort(out.radii.begin(), out.radii.end());
  return out;
}

TEST_F(HostTest, BendsAndTheFlatPatternsListOfThemHaveTheBendFaces) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  // Each bend of a flange owns its inner (bend radius) and outer (radius + thickness) face; the
  // flat pattern lists the part's bends in feature order with the same faces and values.
  const struct {
    const char* bend;
    const char* flat;
    double angle;
  } rows[] = {{"SketchBend1", "FlatBend1", kPi / 2}, {"SketchBend2", "FlatBend2", kPi / 2},
              {"Bend3", "FlatBend3", kPi / 2}, {"Bend4", "FlatBend4", kPi / 3}};
  std::vector<std::uint64_t> seen;
  for (const auto& r : rows) {
    BendFaces bend = FacesOf(FeatureNamed(doc, r.bend).Get());
    BendFaces flat = FacesOf(FeatureNamed(doc, r.flat).Get());
    ASSERT_EQ(bend.radii.size(), 2u) << r.bend;
    EXPECT_NEAR(bend.radii[0], kR, 1e-9) << r.bend;
    EXPECT_NEAR(bend.radii[1], kR + kT, 1e-9) << r.bend;
    EXPECT_EQ(flat.tags, bend.tags) << r.flat;
    for (auto t : bend.tags) {
      EXPECT_EQ(std::count(seen.begin(), seen.end(), t), 0) << r.bend << ": a face of another bend";
      seen.push_back(t);
    }
    double angle = 0;
    EXPECT_EQ(KindDefinition<IOneBendFeatureData>(doc, r.flat)->GetBendAngle(&angle), S_OK);
    EXPECT_NEAR(angle, r.angle, 1e-12) << r.flat;
  }
  // A changed angle: the bends keep their faces through the rebuild.
  auto flange = KindDefinition<IEdgeFlangeFeatureData>(doc, "Edge-Flange2");
  ASSERT_EQ(flange->SetAngle(kPi / 4), S_OK);
  ASSERT_TRUE(Modify(doc, "Edge-Flange2", flange.Get()));
  BendFaces flat4 = FacesOf(FeatureNamed(doc, "FlatBend4").Get());
  EXPECT_EQ(flat4.radii.size(), 2u);
  double angle = 0;
  KindDefinition<IOneBendFeatureData>(doc, "FlatBend4")->GetBendAngle(&angle);
  EXPECT_NEAR(angle, kPi / 4, 1e-12);
}


TEST_F(HostTest, WholePartBendFeaturesAnswerTheirValuesAndBends) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  const double before = PartVolume(doc);
  long next = 1000;
  for (const auto& f : doc->Model().features) next = std::max(next, f.id + 1);
  host::FeatureRecord process = DefaultRecord(next, "ProcessBends", "Process-Bends1", {{"ReliefLength", 0.0015}});
  process.subFeatures.push_back(DefaultRecord(next + 1, "OneBend", "Bend5"));
  process.subFeatures.push_back(DefaultRecord(next + 2, "OneBend", "Bend6"));
  host::FeatureRecord flatten = DefaultRecord(next + 3, "FlattenBends", "Flatten-Bends1",
                                       {{"AutoRelief", 0}, {"UseDefaultAllowance", 0}, {"BendAllowanceType", 4}, {"BendDeduction", 0.0025}});
  // Flattened, then processed: every bend laid flat and bent back again.
  doc->Model().features.push_back(flatten);
  doc->Model().features.push_back(process);

  auto processData = KindDefinition<IBendsFeatureData>(doc, "Process-Bends1");
  auto flattenData = KindDefinition<IBendsFeatureData>(doc, "Flatten-Bends1");
  ASSERT_TRUE(processData && flattenData);
  // Other kinds do not answer the interface, nor these features the flat pattern's.
  EXPECT_FALSE(KindDefinition<IBendsFeatureData>(doc, "Flat-Pattern1"));
  EXPECT_FALSE(KindDefinition<IFlatPatternFeatureData>(doc, "Process-Bends1"));
  struct Row {
    IBendsFeatureData* data;
    double relief;
    VARIANT_BOOL autoRelief, useDefault;
    long allowanceType;
    double allowanceValue;
  };
  const Row rows[] = {{processData.Get(), 0.0015, VARIANT_TRUE, VARIANT_TRUE, 2, 0.5},
                      {flattenData.Get(), 0.0, VARIANT_FALSE, VARIANT_FALSE, 4, 0.0025}};
  for (const Row& r : rows) {
    double d = -1;
    EXPECT_EQ(r.data->GetReliefLength(&d), S_OK);
    EXPECT_DOUBLE_EQ(d, r.relief);
    VARIANT_BOOL b = 5;
    EXPECT_EQ(r.data->GetUseAutoRelief(&b), S_OK);
    EXPECT_EQ(b, r.autoRelief);
    EXPECT_EQ(r.data->GetUseDefaultAllowance(&b), S_OK);
    EXPECT_EQ(b, r.useDefault);
    ComPtr<IBendAllowance> allowance;
    ASSERT_EQ(r.data->GetBendAllowance(allowance.Put()), S_OK);
    long type = 0;
    allowance->GetType(&type);
    EXPECT_EQ(type, r.allowanceType);
    double value = -1;
    if (type == 2) allowance->GetKFactor(&value);
    else allowance->GetBendDeduction(&value);
    EXPECT_DOUBLE_EQ(value, r.allowanceValue);
    EXPECT_EQ(r.data->GetReliefLength(nullptr), E_POINTER);
  }
  // The bends are the feature's "OneBend" sub-features, in order.
  std::vector<std::string> names;
  ComPtr<IFeature> sub;
  FeatureNamed(doc, "Process-Bends1")->GetFirstSubFeature(sub.Put());
  while (sub) {
    BSTR type = nullptr, name = nullptr;
    sub->GetTypeName2(&type);
    sub->GetName(&name);
    names.push_back(Take(type) + ":" + Take(name));
    ComPtr<IFeature> after;
    sub->GetNextSubFeature(after.Put());
    sub = after;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"OneBend:Bend5", "OneBend:Bend6"}));
  // The bends laid flat and bent back: the part rebuilds to the same sheet.
  VARIANT_BOOL ok = 5;
  doc->ForceRebuild3(VARIANT_FALSE, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_NEAR(PartVolume(doc), before, 1e-9 * before);
}

// A hem on the end of the second flange, folded back over the flat's inner face (the side the
// flange bends to): closed, then open with a 2 mm gap, then unrolled by the flat pattern.
TEST_F(HostTest, AHemAnswersItsValuesAndRebuildsTheSheet) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  long next = 1000, flange2 = 0;
  for (const auto& f : doc->Model().features) {
    next = std::max(next, f.id + 1);
    if (f.name == "Edge-Flange2") flange2 = f.id;
  }
  ASSERT_NE(flange2, 0);
  const double length = 0.01;
  host::FeatureRecord hem = DefaultRecord(next, "Hem", "Hem1", {{"HemType", 1}, {"Length", length}});
  // The flange's far end (feature-local tag 5) and its flat's inner face (6).
  hem.references = {{1, {platform::FeatureFaceTag(flange2, 5), platform::FeatureFaceTag(flange2, 6)}, 0}};
  hem.subFeatures.push_back(DefaultRecord(next + 1, "OneBend", "HemBend1"));
  auto& features = doc->Model().features;
  auto flat = std::find_if(features.begin(), features.end(), [](const host::FeatureRecord& f) { return f.name == "Flat-Pattern1"; });
  features.insert(flat, hem);
  VARIANT_BOOL ok = 5;
  doc->ForceRebuild3(VARIANT_FALSE, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  auto hemVolume = [&](double r) { return kW * (kPi / 2 * ((r + kT) * (r + kT) - r * r) + length * kT); };
  EXPECT_NEAR(PartVolume(doc), Bent() + hemVolume(0), 1e-6 * Bent());

  auto data = KindDefinition<IHemFeatureData>(doc, "Hem1");
  ASSERT_TRUE(data);
  long l = -1;
  EXPECT_EQ(data->GetType(&l), S_OK);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(data->GetPosition(&l), S_OK);
  EXPECT_EQ(l, 1);
  double d = -1;
  EXPECT_EQ(data->GetLength(&d), S_OK);
  EXPECT_DOUBLE_EQ(d, length);
  // The edge hemmed: a line across the sheet's width.
  ASSERT_EQ(data->GetEdgeCount(&l), S_OK);
  ASSERT_EQ(l, 1);
  IUnknown* edges[2] = {};
  EXPECT_EQ(data->GetEdges(2, edges), S_FALSE);  // one asked for beyond the list
  ComPtr<IUnknown> entity = ComPtr<IUnknown>::Attach(edges[0]);
  ComPtr<IEdge> edge;
  ASSERT_TRUE(entity);
  ASSERT_EQ(entity->QueryInterface(IID_OF(IEdge), reinterpret_cast<void**>(edge.Put())), S_OK);
  double params[12] = {};
  ASSERT_EQ(edge->IGetCurveParams(params), S_OK);
  EXPECT_NEAR(std::abs(params[5] - params[2]), kW, 1e-9);
  EXPECT_EQ(data->SetType(5), E_INVALIDARG);
  EXPECT_EQ(data->SetPosition(2), E_INVALIDARG);
  // The hem's bend: half a turn at radius 0, a flange bend.
  auto bend = KindDefinition<IOneBendFeatureData>(doc, "HemBend1");
  ASSERT_TRUE(bend);
  EXPECT_EQ(bend->GetBendAngle(&d), S_OK);
  EXPECT_DOUBLE_EQ(d, kPi);
  EXPECT_EQ(bend->GetBendRadius(&d), S_OK);
  EXPECT_DOUBLE_EQ(d, 0.0);
  EXPECT_EQ(bend->GetBendType(&l), S_OK);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(FacesOf(FeatureNamed(doc, "HemBend1").Get()).radii, std::vector<double>{kT});

  // Open with a 2 mm gap: the bend's inner radius is half the gap.
  ASSERT_EQ(data->SetType(0), S_OK);
  ASSERT_EQ(data->SetGap(0.002), S_OK);
  EXPECT_TRUE(Modify(doc, "Hem1", data.Get()));
  EXPECT_NEAR(PartVolume(doc), Bent() + hemVolume(0.001), 1e-6 * Bent());
  // A definition is a copy of the values when it was taken: ask again.
  bend = KindDefinition<IOneBendFeatureData>(doc, "HemBend1");
  EXPECT_EQ(bend->GetBendRadius(&d), S_OK);
  EXPECT_DOUBLE_EQ(d, 0.001);
  BendFaces faces = FacesOf(FeatureNamed(doc, "HemBend1").Get());
  ASSERT_EQ(faces.radii.size(), 2u);
  EXPECT_NEAR(faces.radii[0], 0.001, 1e-9);
  EXPECT_NEAR(faces.radii[1], 0.001 + kT, 1e-9);

  // Flattened: the hem's half turn unrolls by the part's K-factor, its return follows.
  auto flatData = KindDefinition<IFlatPatternFeatureData>(doc, "Flat-Pattern1");
  ASSERT_EQ(flatData->SetFlattened(-1), S_OK);
  EXPECT_TRUE(Modify(doc, "Flat-Pattern1", flatData.Get()));
  auto developed = [](double a, double r) { return a * (r + kK * kT); };
  const double flatLength = kFlats + 3 * developed(kPi / 2, kR) + developed(kPi / 3, kR) + developed(kPi, 0.001) + length;
  EXPECT_NEAR(PartVolume(doc), kW * kT * flatLength, 1e-6 * kW * kT * flatLength);
}

}  // namespace sheet_test
}  // namespace halvory::test
