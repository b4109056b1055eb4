// Sheet-metal bodies as a bend-ordering tool reads them: the body's sheet-metal flag, name and
// features, the fixed face of the flat pattern and of the sheet-metal feature, and a walk from
// the fixed face across tangent edges (plane and cylinder normals parallel at an edge's middle)
// that reaches every bend of the flat pattern's list through the faces each bend owns.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/com/Variant.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICoEdge.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/ILoop2.h"
#include "platform/host/IConfiguration.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/ISheetMetalDefinitions.h"
#include "platform/host/ISurface.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace sheet_bodies_test {

using com::ComPtr;
using host::HostDocument;

std::vector<ComPtr<IBody2Ex>> SolidBodies(HostDocument* doc) {
  std::vector<ComPtr<IBody2Ex>> out;
  VARIANT v;
  VariantInit(&v);
  static_cast<IPartDoc*>(doc)->GetBodies2(0, VARIANT_FALSE, &v);
  if (v.vt == (VT_ARRAY | VT_UNKNOWN) && v.parray) {
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(v.parray, 1, &lo);
    SafeArrayGetUBound(v.parray, 1, &hi);
    for (LONG i = lo; i <= hi; ++i) {
      IUnknown* item = nullptr;
      SafeArrayGetElement(v.parray, &i, &item);
      ComPtr<IUnknown> held = ComPtr<IUnknown>::Attach(item);
      ComPtr<IBody2Ex> body;
      if (held) held->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(body.Put()));
      if (body) out.push_back(body);
    }
  }
  VariantClear(&v);
  return out;
}

std::vector<std::string> FeatureTypes(IBody2Ex* body) {
  long n = -1;
  EXPECT_EQ(body->GetFeatureCount(&n), S_OK);
  std::vector<IFeature*> raw(size_t(std::max(0L, n)), nullptr);
  if (n > 0) {
    EXPECT_EQ(body->IGetFeatures(n, raw.data()), S_OK);
  }
  std::vector<std::string> out;
  for (IFeature* f : raw) {
    ComPtr<IFeature> feature = ComPtr<IFeature>::Attach(f);
    BSTR type = nullptr;
    if (feature) feature->GetTypeName2(&type);
    out.push_back(Take(type));
  }
  return out;
}

// The surface normal of a co-edge's face at the middle of the co-edge.
std::array<double, 3> NormalAt(ICoEdge* coedge) {
  double params[12] = {};
  coedge->IGetCurveParams(params);
  const double lo = std::min(params[6], params[7]), hi = std::max(params[6], params[7]);
  double at[7] = {};
  coedge->IEvaluate(lo + (hi - lo) / 2, at);
  ComPtr<ILoop2> loop;
  ComPtr<IFace2> face;
  ComPtr<ISurface> surface;
  coedge->IGetLoop(loop.Put());
  if (loop) loop->IGetFace(face.Put());
  if (face) face->IGetSurface(surface.Put());
  double values[11] = {};
  if (surface) surface->IEvaluateAtPoint(at[0], at[1], at[2], values);
  return {values[0], values[1], values[2]};
}

bool Parallel(const std::array<double, 3>& u, const std::array<double, 3>& v) {
  const double nu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]), nv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (nu == 0.0 || nv == 0.0) return false;
  const double dot = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (nu * nv);
  return std::abs(std::abs(dot) - 1) < 1e-10;
}

// The faces across the tangent edges of a face, loop by loop, co-edge by co-edge.
std::vector<ComPtr<IFace2>> TangentFaces(IFace2* face) {
  std::vector<ComPtr<IFace2>> out;
  ComPtr<ILoop2> loop;
  face->IGetFirstLoop(loop.Put());
  while (loop) {
    ComPtr<ICoEdge> first, coedge;
    loop->IGetFirstCoEdge(first.Put());
    coedge = first;
    while (coedge) {
      ComPtr<ICoEdge> partner;
      coedge->IGetPartner(partner.Put());
      if (partner && Parallel(NormalAt(coedge.Get()), NormalAt(partner.Get()))) {
        ComPtr<ILoop2> other;
        ComPtr<IFace2> neighbour;
        partner->IGetLoop(other.Put());
        if (other) other->IGetFace(neighbour.Put());
        if (neighbour) out.push_back(neighbour);
      }
      ComPtr<ICoEdge> next;
      coedge->IGetNext(next.Put());
      if (!next || next.Get() == first.Get()) break;
      coedge = next;
    }
    ComPtr<ILoop2> nextLoop;
    loop->IGetNext(nextLoop.Put());
    loop = nextLoop;
  }
  return out;
}

bool Same(IFace2* a, IFace2* b) {
  VARIANT_BOOL same = 0;
  return a && b && SUCCEEDED(a->IsSame(b, &same)) && same != 0;
}

struct Bend {
  std::string name;
  std::vector<ComPtr<IFace2>> faces;
  bool placed = false;
};

// Walks the sheet from a face: a bend is placed when one of its faces is a tangent neighbour;
// the walk goes on from the faces beyond the bend unless they end a flange.
void WalkFrom(IFace2* from, std::vector<Bend>& bends, std::vector<std::string>& order) {
  for (auto& g : TangentFaces(from)) {
    auto bend = std::find_if(bends.begin(), bends.end(), [&](const Bend& b) {
      return !b.placed && std::any_of(b.faces.begin(), b.faces.end(), [&](const ComPtr<IFace2>& f) { return Same(g.Get(), f.Get()); });
    });
    if (bend == bends.end()) continue;
    bend->placed = true;
    order.push_back(bend->name);
    for (auto& h : TangentFaces(g.Get())) {
      if (Same(h.Get(), from)) continue;
      if (TangentFaces(h.Get()).size() == 1) continue;
      WalkFrom(h.Get(), bends, order);
    }
  }
}

// The flat pattern's bends with the faces each owns.
std::vector<Bend> FlatPatternBends(HostDocument* doc) {
  std::vector<Bend> bends;
  ComPtr<IFeature> sub;
  FeatureNamed(doc, "Flat-Pattern1")->GetFirstSubFeature(sub.Put());
  while (sub) {
    BSTR name = nullptr;
    sub->GetName(&name);
    Bend b{Take(name), {}, false};
    long n = -1;
    sub->GetFaceCount(&n);
    std::vector<IFace2*> raw(size_t(std::max(0L, n)), nullptr);
    if (n > 0) sub->GetFaces(n, raw.data());
    for (IFace2* f : raw) b.faces.push_back(ComPtr<IFace2>::Attach(f));
    bends.push_back(std::move(b));
    ComPtr<IFeature> next;
    sub->GetNextSubFeature(next.Put());
    sub = next;
  }
  return bends;
}

TEST_F(HostTest, ASheetMetalBodyAnswersItsNameFlagAndFeatures) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  auto bodies = SolidBodies(doc);
  ASSERT_EQ(bodies.size(), 1u);
  IBody2Ex* body = bodies[0].Get();
  VARIANT_BOOL sheet = 5;
  EXPECT_EQ(body->IsSheetMetal(&sheet), S_OK);
  EXPECT_EQ(sheet, 1);
  BSTR name = nullptr;
  EXPECT_EQ(body->GetName(&name), S_OK);
  EXPECT_EQ(Take(name), "Body1");
  EXPECT_EQ(FeatureTypes(body),
            (std::vector<std::string>{"SheetMetal", "SMBaseFlange", "EdgeFlange", "EdgeFlange", "FlatPattern"}));
  // Asked for more than there are: what there is, and S_FALSE.
  IFeature* raw[7] = {};
  EXPECT_EQ(body->IGetFeatures(7, raw), S_FALSE);
  for (IFeature*& f : raw) ComPtr<IFeature>::Attach(f);
  EXPECT_EQ(body->IGetFeatures(-1, raw), E_INVALIDARG);
  EXPECT_EQ(body->IsSheetMetal(nullptr), E_POINTER);

  // Selecting the body puts it in the document's selection as a body.
  VARIANT_BOOL done = 0;
  EXPECT_EQ(body->Select2(VARIANT_FALSE, 0, &done), S_OK);
  EXPECT_EQ(done, 1);
  ComPtr<ISelectionMgr> selection;
  doc->AsModelDoc2()->GetSelectionManager(selection.Put());
  ASSERT_TRUE(selection);
  long count = 0, type = 0;
  selection->GetSelectedObjectCount2(-1, &count);
  selection->GetSelectedObjectType3(1, -1, &type);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(type, 76);

  // A suppressed flange is not among the body's features.
  VARIANT_BOOL ok = 0;
  Bstr configuration(doc->Model().activeConfiguration);
  ASSERT_EQ(FeatureNamed(doc, "Edge-Flange2")->SetSuppression(0, configuration, &ok), S_OK);
  bodies = SolidBodies(doc);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(FeatureTypes(bodies[0].Get()), (std::vector<std::string>{"SheetMetal", "SMBaseFlange", "EdgeFlange", "FlatPattern"}));
}

TEST_F(HostTest, APartWithoutSheetMetalHasNoSheetMetalBody) {
  HostDocument* doc = OpenSample("mirrored.crvprt");
  auto bodies = SolidBodies(doc);
  ASSERT_EQ(bodies.size(), 1u);
  VARIANT_BOOL sheet = 5;
  EXPECT_EQ(bodies[0]->IsSheetMetal(&sheet), S_OK);
  EXPECT_EQ(sheet, 0);
  EXPECT_EQ(FeatureTypes(bodies[0].Get()), (std::vector<std::string>{"Boss", "Cut", "MirrorSolid"}));
  // A body of no document has no name, no features and is no sheet.
  ComPtr<IBody2> copy;
  bodies[0].As<IBody2>()->ICopy(copy.Put());
  ComPtr<IBody2Ex> free = copy.As<IBody2Ex>();
  BSTR name = nullptr;
  EXPECT_EQ(free->GetName(&name), S_OK);
  EXPECT_EQ(Take(name), "");
  long n = -1;
  EXPECT_EQ(free->GetFeatureCount(&n), S_OK);
  EXPECT_EQ(n, 0);
}

TEST_F(HostTest, TheWalkFromTheFixedFaceReachesEveryBendInChainOrder) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  // The fixed face: the flat pattern's and the sheet-metal feature's, the same face of the base
  // flange's first flat.
  auto flat = KindDefinition<IFlatPatternFeatureData>(doc, "Flat-Pattern1");
  auto sheet = KindDefinition<ISheetMetalFeatureData>(doc, "Sheet-Metal1");
  ASSERT_TRUE(flat && sheet);
  VARIANT_BOOL granted = 0;
  EXPECT_EQ(flat->AccessSelections(doc->AsModelDoc2(), nullptr, &granted), S_OK);
  ComPtr<IUnknown> fixedEntity, sheetEntity;
  ASSERT_EQ(flat->GetFixedFace(fixedEntity.Put()), S_OK);
  EXPECT_EQ(flat->ReleaseSelectionAccess(), S_OK);
  ASSERT_EQ(sheet->GetFixedReference(sheetEntity.Put()), S_OK);
  ComPtr<IFace2> fixed, sheetFixed;
  ASSERT_EQ(fixedEntity->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(fixed.Put())), S_OK);
  ASSERT_EQ(sheetEntity->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(sheetFixed.Put())), S_OK);
  EXPECT_TRUE(Same(fixed.Get(), sheetFixed.Get()));
  long baseId = 0;
  FeatureNamed(doc, "Base-Flange1")->GetID(&baseId);
  EXPECT_EQ(platform::GetFaceTag(fixed.Get()), platform::FeatureFaceTag(baseId, platform::kTagSegment + 1));
  // The first flat: 50 mm less the first bend's set-back, 40 mm wide.
  double area = 0;
  fixed->GetArea(&area);
  EXPECT_NEAR(area, (0.05 - 0.005) * 0.04, 1e-9);

  std::vector<Bend> bends = FlatPatternBends(doc);
  ASSERT_EQ(bends.size(), 4u);
  for (const Bend& b : bends) EXPECT_EQ(b.faces.size(), 2u) << b.name;
  std::vector<std::string> order;
  WalkFrom(fixed.Get(), bends, order);
  // Every bend once; along the Z profile the bends come in chain order.
  ASSERT_EQ(order.size(), 4u);
  auto place = [&](const char* name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
  for (const char* name : {"FlatBend1", "FlatBend2", "FlatBend3", "FlatBend4"}) EXPECT_LT(place(name), 4) << name;
  EXPECT_LT(place("FlatBend1"), place("FlatBend2"));
  EXPECT_LT(place("FlatBend2"), place("FlatBend3"));

  // A fixed face named by the flat pattern's reference: the far flange's flat.
  long flangeId = 0;
  FeatureNamed(doc, "Edge-Flange1")->GetID(&flangeId);
  for (auto& f : doc->Model().features)
    if (f.name == "Flat-Pattern1") f.references = {{2, {platform::FeatureFaceTag(flangeId, 6)}, 0}};
  flat = KindDefinition<IFlatPatternFeatureData>(doc, "Flat-Pattern1");
  ComPtr<IUnknown> named;
  ASSERT_EQ(flat->GetFixedFace(named.Put()), S_OK);
  ComPtr<IFace2> namedFace = named.As<IFace2>();
  ASSERT_TRUE(namedFace);
  EXPECT_EQ(platform::GetFaceTag(namedFace.Get()), platform::FeatureFaceTag(flangeId, 6));
  for (Bend& b : bends) b.placed = false;
  order.clear();
  WalkFrom(namedFace.Get(), bends, order);
  EXPECT_EQ(order, (std::vector<std::string>{"FlatBend3", "FlatBend2", "FlatBend1", "FlatBend4"}));
}

double BodyVolume(IBody2Ex* body) {
  double v[12] = {};
  EXPECT_EQ(ComPtr<IBody2Ex>(body).As<IBody2>()->IGetMassProperties(1.0, v), S_OK);
  return v[3];
}

std::vector<double> FaceRadii(HostDocument* doc, const char* feature) {
  std::vector<double> radii;
  long n = -1;
  FeatureNamed(doc, feature)->GetFaceCount(&n);
  std::vector<IFace2*> raw(size_t(std::max(0L, n)), nullptr);
  if (n > 0) FeatureNamed(doc, feature)->GetFaces(n, raw.data());
  for (IFace2* f : raw) {
    ComPtr<IFace2> face = ComPtr<IFace2>::Attach(f);
    ComPtr<ISurface> surface;
    face->IGetSurface(surface.Put());
    double c[7] = {};
    VARIANT_BOOL cylinder = 0;
    surface->IsCylinder(&cylinder);
    if (cylinder) surface->get_ICylinderParams(c);
    radii.push_back(cylinder ? c[6] : -1);
  }
  std::sort(radii.begin(), radii.end());
  return radii;
}

constexpr double kPi = 3.14159265358979323846;
constexpr double kT = 0.002, kR = 0.003, kW = 0.04, kK = 0.4;
// The sample bracket's flats: the Z profile's legs less their bends' set-backs, and the flanges.
const double kFlats = (0.05 - (kR + kT)) + (0.03 - (kR + kT) - kR) + (0.04 - kR) + 0.02 + 0.015;
double Developed(double a) { return a * (kR + kK * kT); }
double Ring(double a) { return a / 2 * ((kR + kT) * (kR + kT) - kR * kR); }

TEST_F(HostTest, SuppressedBendsOfTheFlatPatternStayBentWhenItUnrolls) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  auto flat = KindDefinition<IFlatPatternFeatureData>(doc, "Flat-Pattern1");
  ASSERT_EQ(flat->SetFlattened(-1), S_OK);
  ComPtr<IFeatureData> data = flat.As<IFeatureData>();
  VARIANT_BOOL ok = 0;
  ASSERT_EQ(FeatureNamed(doc, "Flat-Pattern1")->ModifyDefinition(data.Get(), &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  const double angles[] = {kPi / 2, kPi / 2, kPi / 2, kPi / 3};
  const char* names[] = {"FlatBend1", "FlatBend2", "FlatBend3", "FlatBend4"};
  // The flanges' own bends in the same order: they own the faces of a bend that is bent.
  const char* owners[] = {"SketchBend1", "SketchBend2", "Bend3", "Bend4"};
  Bstr configuration(doc->Model().activeConfiguration);
  // Bends suppressed one after another (the last one first, as a bend sequence folds them):
  // each suppressed bend is bent again with its two faces, the others stay unrolled.
  std::vector<int> kept;
  for (int step = 0; step <= 4; ++step) {
    SCOPED_TRACE(step);
    double length = kFlats, rings = 0;
    for (int b = 0; b < 4; ++b) {
      const bool bent = std::find(kept.begin(), kept.end(), b) != kept.end();
      length += bent ? 0 : Developed(angles[b]);
      rings += bent ? Ring(angles[b]) : 0;
      EXPECT_EQ(FaceRadii(doc, owners[b]).size(), bent ? 2u : 0u) << owners[b];
    }
    EXPECT_NEAR(PartVolume(doc), kW * (kT * length + rings), 1e-9 * kW * kT * length);
    if (step == 4) break;
    const int next = 3 - step;
    ASSERT_EQ(FeatureNamed(doc, names[next])->SetSuppression(0, configuration, &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    kept.push_back(next);
  }
  // Every bend suppressed: the part as bent, its bends with their inner and outer radii.
  auto radii = FaceRadii(doc, "Bend3");
  ASSERT_EQ(radii.size(), 2u);
  EXPECT_NEAR(radii[0], kR, 1e-9);
  EXPECT_NEAR(radii[1], kR + kT, 1e-9);
  long code = -1;
  FeatureNamed(doc, "Flat-Pattern1")->GetErrorCode(&code);
  EXPECT_EQ(code, 0);
}

// Step configurations as a bend sequence makes them: each derived from the one before, with the
// next bend of the sequence (the walk's order reversed) suppressed, so the unrolled sheet folds
// bend by bend; showing the first configuration again unrolls every bend.
TEST_F(HostTest, StepConfigurationsFoldTheFlatPatternBendByBend) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  auto flat = KindDefinition<IFlatPatternFeatureData>(doc, "Flat-Pattern1");
  ComPtr<IUnknown> fixedEntity;
  ASSERT_EQ(flat->GetFixedFace(fixedEntity.Put()), S_OK);
  ComPtr<IFace2> fixed = fixedEntity.As<IFace2>();
  std::vector<Bend> bends = FlatPatternBends(doc);
  std::vector<std::string> order;
  WalkFrom(fixed.Get(), bends, order);
  ASSERT_EQ(order.size(), 4u);
  std::reverse(order.begin(), order.end());
  ASSERT_EQ(flat->SetFlattened(-1), S_OK);
  VARIANT_BOOL ok = 0;
  ASSERT_EQ(FeatureNamed(doc, "Flat-Pattern1")->ModifyDefinition(flat.As<IFeatureData>().Get(), &ok), S_OK);
  const std::string start = doc->Model().activeConfiguration;
  const std::map<std::string, double> angles = {{"FlatBend1", kPi / 2}, {"FlatBend2", kPi / 2}, {"FlatBend3", kPi / 2}, {"FlatBend4", kPi / 3}};
  auto expected = [&](size_t folded) {
    double length = kFlats, rings = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      const double a = angles.at(order[i]);
      length += i < folded ? 0 : Developed(a);
      rings += i < folded ? Ring(a) : 0;
    }
    return kW * (kT * length + rings);
  };
  EXPECT_NEAR(PartVolume(doc), expected(0), 1e-12);
  ComPtr<IConfigurationManager> manager;
  doc->AsModelDoc2()->GetConfigurationManager(manager.Put());
  ASSERT_TRUE(manager);
  std::string current = start;
  for (size_t j = 0; j < order.size(); ++j) {
    SCOPED_TRACE(order[j]);
    const std::string name = std::to_string(j + 1) + "_Step_" + order[j] + "_1";
    ComPtr<IConfiguration> made;
    ASSERT_EQ(manager->AddConfiguration2(Bstr(name), Bstr(""), Bstr(""), 64, Bstr(current), Bstr(""), made.Put()), S_OK);
    ASSERT_TRUE(made);
    EXPECT_EQ(doc->Model().activeConfiguration, name);
    ASSERT_EQ(doc->AsModelDoc2()->SelectByID2(Bstr(order[j]), Bstr("BODYFEATURE"), 0, 0, 0, VARIANT_FALSE, 0, &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    ASSERT_EQ(doc->AsModelDoc2()->EditSuppress2(&ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    EXPECT_NEAR(PartVolume(doc), expected(j + 1), 1e-12);
    current = name;
  }
  // Fully folded, the sheet is the part as bent.
  EXPECT_NEAR(PartVolume(doc), kW * (kT * kFlats + 3 * Ring(kPi / 2) + Ring(kPi / 3)), 1e-12);
  ASSERT_EQ(doc->AsModelDoc()->ShowConfiguration2(Bstr(start), &ok), S_OK);
  EXPECT_NEAR(PartVolume(doc), expected(0), 1e-12);
}


TEST_F(HostTest, ASketchedBendOnTheFirstFlatAnswersItsDefinitionAndBendsTheRestOfTheSheet) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  const double bent = PartVolume(doc);
  long next = 1000;
  for (const auto& f : doc->Model().features) next = std::max(next, f.id + 1);
  // A line across the first flat's sketch face (y = 0, its normal -y), 20 mm along it.
  host::FeatureRecord bend = DefaultRecord(next, "SM3dBend", "Sketched-Bend1", {{"Angle", kPi / 2}});
  host::FeatureRecord sketch;
  sketch.id = next + 1;
  sketch.typeName = "ProfileFeature";
  sketch.name = "BendLine";
  platform::SketchData line;
  line.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};
  line.segments.push_back({1, platform::kSegmentLine, {0.02, 0, 0.02, 0.04}, false, ""});
  sketch.sketch = line;
  bend.subFeatures.push_back(sketch);
  bend.subFeatures.push_back(DefaultRecord(next + 2, "OneBend", "Bend5"));
  auto& features = doc->Model().features;
  features.insert(std::find_if(features.begin(), features.end(), [](const host::FeatureRecord& f) { return f.name == "Flat-Pattern1"; }), bend);
  VARIANT_BOOL ok = 0;
  doc->ForceRebuild3(VARIANT_FALSE, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  long code = -1;
  FeatureNamed(doc, "Sketched-Bend1")->GetErrorCode(&code);
  EXPECT_EQ(code, 0);
  // The bend takes its material from the flat: one more ring, that much less flat.
  EXPECT_NEAR(PartVolume(doc), bent - kW * kT * Developed(kPi / 2) + kW * Ring(kPi / 2), 1e-12);
  auto data = KindDefinition<ISketchedBendFeatureData>(doc, "Sketched-Bend1");
  ASSERT_TRUE(data);
  long position = 0;
  double angle = 0;
  EXPECT_EQ(data->GetPosition(&position), S_OK);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(data->GetAngle(&angle), S_OK);
  EXPECT_DOUBLE_EQ(angle, kPi / 2);
  EXPECT_EQ(data->SetPosition(5), E_INVALIDARG);
  ComPtr<IUnknown> fixed;
  double x = -1, y = -1, z = -1;
  EXPECT_EQ(data->GetFixedEntity(fixed.Put(), &x, &y, &z), S_OK);
  EXPECT_TRUE(fixed.As<IFace2>());
  EXPECT_NEAR(z, kW / 2, 1e-9);
  // Its bend: a sketched bend of the part's radius, with its inner and outer face.
  auto bendData = KindDefinition<IOneBendFeatureData>(doc, "Bend5");
  ASSERT_TRUE(bendData);
  long type = -1;
  double radius = 0;
  EXPECT_EQ(bendData->GetBendType(&type), S_OK);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(bendData->GetBendRadius(&radius), S_OK);
  EXPECT_DOUBLE_EQ(radius, kR);
  auto radii = FaceRadii(doc, "Bend5");
  ASSERT_EQ(radii.size(), 2u);
  EXPECT_NEAR(radii[0], kR, 1e-9);
  EXPECT_NEAR(radii[1], kR + kT, 1e-9);
  // The edge flanges still hang off the sheet's ends.
  for (const char* name : {"Edge-Flange1", "Edge-Flange2"}) {
    FeatureNamed(doc, name)->GetErrorCode(&code);
    EXPECT_EQ(code, 0) << name;
  }
}

TEST_F(HostTest, AMiterFlangeIsKeptWithItsValuesAndNotMade) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  const double bent = PartVolume(doc);
  long next = 1000, flange2 = 0;
  for (const auto& f : doc->Model().features) {
    next = std::max(next, f.id + 1);
    if (f.name == "Edge-Flange2") flange2 = f.id;
  }
  // On the other side of its edges: kept, not made.
  host::FeatureRecord miter =
      DefaultRecord(next, "SMMiteredFlange", "Miter-Flange1", {{"GapDistance", 0.0005}, {"Position", 4}, {"ReverseDirection", 1}});
  // Along the long edge of the second flange's far end.
  miter.references = {{1, {platform::FeatureFaceTag(flange2, 5), platform::FeatureFaceTag(flange2, 6)}, 0}};
  miter.subFeatures.push_back(DefaultRecord(next + 1, "SketchBend", "MiterBend1"));
  auto& features = doc->Model().features;
  features.insert(std::find_if(features.begin(), features.end(), [](const host::FeatureRecord& f) { return f.name == "Flat-Pattern1"; }), miter);
  VARIANT_BOOL ok = 0;
  doc->ForceRebuild3(VARIANT_FALSE, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  long code = -1;
  FeatureNamed(doc, "Miter-Flange1")->GetErrorCode(&code);
  EXPECT_EQ(code, 7);
  FeatureNamed(doc, "Flat-Pattern1")->GetErrorCode(&code);
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(PartVolume(doc), bent, 1e-12);
  auto data = KindDefinition<IMiterFlangeFeatureData>(doc, "Miter-Flange1");
  ASSERT_TRUE(data);
  double gap = 0;
  long position = 0, count = -1;
  EXPECT_EQ(data->GetGapDistance(&gap), S_OK);
  EXPECT_DOUBLE_EQ(gap, 0.0005);
  EXPECT_EQ(data->GetPosition(&position), S_OK);
  EXPECT_EQ(position, 4);
  EXPECT_EQ(data->SetPosition(6), E_INVALIDARG);
  EXPECT_EQ(data->SetReliefType(0), E_INVALIDARG);
  EXPECT_EQ(data->GetEdgeCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  IUnknown* edge = nullptr;
  EXPECT_EQ(data->GetEdges(1, &edge), S_OK);
  ComPtr<IUnknown> held = ComPtr<IUnknown>::Attach(edge);
  EXPECT_TRUE(held && held.As<IEdge>());
  // The sheet's body does not list a feature that was not made.
  auto bodies = SolidBodies(doc);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(FeatureTypes(bodies[0].Get()), (std::vector<std::string>{"SheetMetal", "SMBaseFlange", "EdgeFlange", "EdgeFlange", "FlatPattern"}));
}

TEST_F(HostTest, ASolidApartFromTheSheetIsABodyOfItsOwn) {
  HostDocument* doc = OpenSample("sheetmetal.crvprt");
  const double sheetVolume = PartVolume(doc);
  // A block of 20 x 20 x 10 mm well away from the sheet, before the flat pattern.
  long next = 1000;
  for (const auto& f : doc->Model().features) next = std::max(next, f.id + 1);
  host::FeatureRecord boss;
  boss.id = next;
  boss.typeName = "Boss";
  boss.name = "Block";
  for (const host::ParameterSpec& p : *host::FindFeatureType("Boss")->parameters) boss.parameters.push_back({p.name, {p.kind, p.defaultNumber, p.defaultText}});
  for (auto& [name, value] : boss.parameters)
    if (name == "Depth") value.number = 0.01;
  host::FeatureRecord sketch;
  sketch.id = next + 1;
  sketch.typeName = "ProfileFeature";
  sketch.name = "BlockSketch";
  platform::SketchData square;
  const double x0 = 0.2, x1 = 0.22, y0 = 0, y1 = 0.02;
  const double corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  for (long i = 0; i < 4; ++i)
    square.segments.push_back({i + 1, platform::kSegmentLine, {corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1]}, false, ""});
  sketch.sketch = square;
  boss.subFeatures.push_back(sketch);
  auto& features = doc->Model().features;
  features.insert(std::find_if(features.begin(), features.end(), [](const host::FeatureRecord& f) { return f.name == "Flat-Pattern1"; }), boss);
  VARIANT_BOOL ok = 0;
  doc->ForceRebuild3(VARIANT_FALSE, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);

  auto bodies = SolidBodies(doc);
  ASSERT_EQ(bodies.size(), 2u);
  auto flag = [](IBody2Ex* b) {
    VARIANT_BOOL v = 5;
    b->IsSheetMetal(&v);
    return v;
  };
  const size_t s = flag(bodies[0].Get()) ? 0 : 1;
  IBody2Ex* sheet = bodies[s].Get();
  IBody2Ex* block = bodies[1 - s].Get();
  EXPECT_EQ(flag(sheet), 1);
  EXPECT_EQ(flag(block), 0);
  EXPECT_EQ(FeatureTypes(sheet), (std::vector<std::string>{"SheetMetal", "SMBaseFlange", "EdgeFlange", "EdgeFlange", "FlatPattern"}));
  EXPECT_EQ(FeatureTypes(block), (std::vector<std::string>{"Boss"}));
  BSTR a = nullptr, b = nullptr;
  sheet->GetName(&a);
  block->GetName(&b);
  EXPECT_NE(Take(a), Take(b));
  EXPECT_NEAR(BodyVolume(sheet), sheetVolume, 1e-9 * sheetVolume);
  EXPECT_NEAR(BodyVolume(block), 0.02 * 0.02 * 0.01, 1e-12);
  // The fixed face and the bends' faces are found on the sheet's body.
  auto fixedData = KindDefinition<IFlatPatternFeatureData>(doc, "Flat-Pattern1");
  ComPtr<IUnknown> fixed;
  EXPECT_EQ(fixedData->GetFixedFace(fixed.Put()), S_OK);
  EXPECT_TRUE(fixed);
  auto radii = FaceRadii(doc, "FlatBend1");
  ASSERT_EQ(radii.size(), 2u);
  EXPECT_NEAR(radii[0], kR, 1e-9);
  EXPECT_NEAR(radii[1], kR + kT, 1e-9);

  // Unrolled: the sheet flattens, the block stays as it was.
  ASSERT_EQ(fixedData->SetFlattened(-1), S_OK);
  ComPtr<IFeatureData> data = fixedData.As<IFeatureData>();
  ASSERT_EQ(FeatureNamed(doc, "Flat-Pattern1")->ModifyDefinition(data.Get(), &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  bodies = SolidBodies(doc);
  ASSERT_EQ(bodies.size(), 2u);
  const double flatVolume = kW * kT * (kFlats + 3 * Developed(kPi / 2) + Developed(kPi / 3));
  EXPECT_NEAR(PartVolume(doc), flatVolume + 0.02 * 0.02 * 0.01, 1e-9);
}

}  // namespace sheet_bodies_test
}  // namespace halvory::test
