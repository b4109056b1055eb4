// Patterns and mirrors in a part document: the samples regenerate to the volume their
// definitions give, the definition interfaces answer the definitions' values and entities,
// changed definitions rebuild the pattern, and refused ones change nothing.
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPatternDefinitions.h"
#include "platform/host/ISketch.h"
#include "platform/host/app/HostRebuild.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
// Named, not anonymous: the file shares a unity batch with other tests.
namespace pattern_test {

using com::ComPtr;
using host::HostDocument;

// The part's lengths are in metres, so the volumes are in cubic metres: a boss of radius 4 mm and
// height 6 mm is about 3.016e-7, a hole of radius 3 mm through the 10 mm plate about 2.827e-7, and
// the 160 by 100 by 10 mm plate 1.6e-4.
constexpr double kPi = std::numbers::pi;
constexpr double kBoss = kPi * 0.004 * 0.004 * 0.006, kHole = kPi * 0.003 * 0.003 * 0.01;
constexpr double kPlate = 0.16 * 0.1 * 0.01;

// Sends an edited definition back to its feature and tells whether the feature took it. The flag
// starts at 5, which is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that never
// writes its answer counts as a refusal here.
bool Modify(HostDocument* doc, const char* name, IUnknown* definition) {
  ComPtr<IFeatureData> data;
  definition->QueryInterface(IID_OF(IFeatureData), reinterpret_cast<void**>(data.Put()));
  VARIANT_BOOL ok = 5;
  FeatureNamed(doc, name)->ModifyDefinition(data.Get(), &ok);
  return ok == VARIANT_TRUE;
}

// A null pointer or an object that is no feature gives the empty text, so a wrong entity fails the
// name comparison in the test instead of crashing it. The reference taken here is released by f;
// the caller keeps its own.
std::string NameOf(IUnknown* feature) {
  ComPtr<IFeature> f;
  if (!feature || FAILED(feature->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(f.Put())))) return "";
  BSTR name = nullptr;
  f->GetName(&name);
  return Take(name);
}

// Ten bosses (two seeds, four linear instances, one each of mirror, table, sketch and curve)
// and four holes (a seed and three turned).
const double kPatternsVolume = kPlate + 10 * kBoss - 4 * kHole;

// Volume and face counts check each other: the volume shows that the right amount of material is
// there, the face counts which pattern made it.
TEST_F(HostTest, PatternSamplesRegenerateToTheirDefinitionsVolume) {
  HostDocument* doc = OpenSample("patterns.crvprt");
  ASSERT_TRUE(host::IsParametricPart(doc->Model()));
  // The tolerance is about 1.6e-10, some two thousand times smaller than one boss or hole, so a
  // single missing or doubled instance fails the check.
  EXPECT_NEAR(PartVolume(doc), kPatternsVolume, 1e-6 * kPatternsVolume);
  // Seeds do not count. LPattern1 is 3 by 2, six places less the seed and one skipped, so four
  // bosses with two faces each give 8. CirPattern1 turns three further holes with one wall each,
  // which gives 3. The other patterns add one boss each.
  struct Expect {
    const char* name;
    long faces;  // the instances' faces: side and top of each boss, wall of each hole
  } expects[] = {{"LPattern1", 8}, {"CirPattern1", 3}, {"MirrorPattern1", 2}, {"TablePattern1", 2}, {"SketchPattern1", 2}, {"CurvePattern1", 2}};
  for (const Expect& e : expects) {
    long code = -1, faces = -1;
    FeatureNamed(doc, e.name)->GetErrorCode(&code);
    FeatureNamed(doc, e.name)->GetFaceCount(&faces);
    EXPECT_EQ(code, 0) << e.name;
    EXPECT_EQ(faces, e.faces) << e.name;
  }
  // The mirrored half: twice the half plate with its hole.
  HostDocument* mirrored = OpenSample("mirrored.crvprt");
  // A block of 40 by 30 by 8 mm less a hole of radius 5 mm through its 8 mm, about 8.97e-6; the
  // mirrored part must hold twice that.
  const double half = 0.04 * 0.03 * 0.008 - kPi * 0.005 * 0.005 * 0.008;
  EXPECT_NEAR(PartVolume(mirrored), 2 * half, 1e-6 * half);
}

// Reads each kind's definition through its own interface and changes nothing, so all expected
// values are those stored in the samples.
TEST_F(HostTest, PatternDefinitionsAnswerTheirValuesAndEntities) {
  HostDocument* doc = OpenSample("patterns.crvprt");
  auto linear = KindDefinition<ILinearPatternFeatureData>(doc, "LPattern1");
  ASSERT_TRUE(linear);
  long l = -1;
  double d = -1;
  VARIANT_BOOL b = 5;
  // One row per getter that answers a long, so that a failure names the value concerned. The
  // lambdas capture the definition pointers by reference, which must therefore outlive the table.
  struct Number {
    const char* what;
    std::function<HRESULT(long*)> get;
    long expected;
  };
  auto circular = KindDefinition<ICircularPatternFeatureData>(doc, "CirPattern1");
  auto table = KindDefinition<ITablePatternFeatureData>(doc, "TablePattern1");
  auto mirror = KindDefinition<IMirrorPatternFeatureData>(doc, "MirrorPattern1");
  auto curve = KindDefinition<ICurveDrivenPatternFeatureData>(doc, "CurvePattern1");
  auto sketch = KindDefinition<ISketchPatternFeatureData>(doc, "SketchPattern1");
  ASSERT_TRUE(circular && table && mirror && curve && sketch);
  // Where a getter takes a direction first, -1 means direction 1 and 0 means direction 2. The type
  // numbers depend on the getter: 1 is an edge for a linear direction, a plane for a mirror and a
  // sketch point for a sketch pattern's reference.
  const Number numbers[] = {
      {"linear count 1", [&](long* v) { return linear->GetTotalInstances(-1, v); }, 3},
      {"linear count 2", [&](long* v) { return linear->GetTotalInstances(0, v); }, 2},
      {"linear direction 1: an edge", [&](long* v) { return linear->GetDirectionType(-1, v); }, 1},
      {"linear direction 2: an axis", [&](long* v) { return linear->GetDirectionType(0, v); }, 0},
      {"linear skipped", [&](long* v) { return linear->GetSkippedItemCount(v); }, 1},
      {"linear seeds", [&](long* v) { return linear->GetSeedFeatureCount(v); }, 1},
      {"linear seed faces", [&](long* v) { return linear->GetSeedFaceCount(v); }, 0},
      {"linear seed bodies", [&](long* v) { return linear->GetSeedBodyCount(v); }, 0},
      {"circular count", [&](long* v) { return circular->GetTotalInstances(v); }, 4},
      {"circular axis: an axis", [&](long* v) { return circular->GetAxisType(v); }, 0},
      {"circular skipped", [&](long* v) { return circular->GetSkippedItemCount(v); }, 0},
      {"mirror plane: a plane", [&](long* v) { return mirror->GetMirrorPlaneType(v); }, 1},
      {"table values", [&](long* v) { return table->GetCoordinateCount(v); }, 3},
      {"sketch reference: a sketch point", [&](long* v) { return sketch->GetReferenceType(v); }, 1},
      {"curve count", [&](long* v) { return curve->GetTotalInstances(-1, v); }, 2},
      {"curve alignment", [&](long* v) { return curve->GetAlignment(v); }, 1},
  };
  for (const Number& n : numbers) {
    // No expected value is -7, so a getter that returns S_OK without writing its result still
    // fails.
    long v = -7;
    EXPECT_EQ(n.get(&v), S_OK) << n.what;
    EXPECT_EQ(v, n.expected) << n.what;
  }
  EXPECT_EQ(linear->GetSpacing(0, &d), S_OK);
  EXPECT_DOUBLE_EQ(d, 0.025);
  EXPECT_EQ(circular->GetSpacing(&d), S_OK);
  // With equal spacing on, the angle is the whole turn shared by the instances: 2 pi over 4 puts
  // the holes 90 degrees apart. Taken as the step between neighbours it would put all four on the
  // same spot.
  EXPECT_DOUBLE_EQ(d, 2 * kPi);
  EXPECT_EQ(linear->GetTwoDirections(&b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
  EXPECT_EQ(circular->GetEqualSpacing(&b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
  int skipped[1] = {};
  EXPECT_EQ(linear->GetSkippedItems(1, skipped), S_OK);
  EXPECT_EQ(skipped[0], 4);
  // The size asked for must fit the count: one index is stored, so asking for two is refused.
  // GetSeedFeatures below behaves differently and fills the surplus places with null.
  EXPECT_EQ(linear->GetSkippedItems(2, skipped), E_INVALIDARG);

  // Entities: seeds as features, an edge, reference features, a sketch.
  IUnknown* seeds[2] = {reinterpret_cast<IUnknown*>(1), reinterpret_cast<IUnknown*>(1)};
  // Both places start as the invalid pointer 1 to prove that the call writes each of them. The
  // check has to be an ASSERT, since after a failed call the lines below would use that pointer.
  ASSERT_EQ(linear->GetSeedFeatures(2, seeds), S_OK);
  EXPECT_EQ(NameOf(seeds[0]), "Boss1");
  EXPECT_EQ(seeds[1], nullptr);
  // The raw array owns what it receives, so the one feature handed out has to be released by hand;
  // NameOf releases only the reference it took itself.
  seeds[0]->Release();
  ComPtr<IUnknown> entity;
  ASSERT_EQ(linear->GetDirection(-1, entity.Put()), S_OK);
  ComPtr<IEdge> edge;
  EXPECT_EQ(entity->QueryInterface(IID_OF(IEdge), reinterpret_cast<void**>(edge.Put())), S_OK);
  ASSERT_EQ(linear->GetDirection(0, entity.Put()), S_OK);
  EXPECT_EQ(NameOf(entity.Get()), "AxisY");
  ASSERT_EQ(circular->GetAxis(entity.Put()), S_OK);
  EXPECT_EQ(NameOf(entity.Get()), "HoleAxis");
  ASSERT_EQ(mirror->GetMirrorPlane(entity.Put()), S_OK);
  EXPECT_EQ(NameOf(entity.Get()), "MidPlane");
  ASSERT_EQ(curve->GetCurve(-1, entity.Put()), S_OK);
  ComPtr<ISketchSegment> curveSegment;
  ASSERT_EQ(entity->QueryInterface(IID_OF(ISketchSegment), reinterpret_cast<void**>(curveSegment.Put())), S_OK);
  BSTR curveSketch = nullptr;
  ASSERT_EQ(curveSegment->GetSketchName(&curveSketch), S_OK);
  EXPECT_EQ(Take(curveSketch), "Sketch6");
  // The curve pattern has no second direction. That is S_FALSE with an empty result, not an error,
  // and the segment of direction 1 must not remain in entity.
  EXPECT_EQ(curve->GetCurve(0, entity.Put()), S_FALSE);
  EXPECT_FALSE(entity);
  ComPtr<IUnknown> specific;
  ASSERT_EQ(sketch->GetSketch(specific.Put()), S_OK);
  ComPtr<ISketch> asSketch;
  EXPECT_EQ(specific->QueryInterface(IID_OF(ISketch), reinterpret_cast<void**>(asSketch.Put())), S_OK);
  double point[3] = {};
  ASSERT_EQ(sketch->GetReferencePoint(point), S_OK);
  EXPECT_NEAR(point[0], 0.015, 1e-12);
  EXPECT_NEAR(point[1], 0.085, 1e-12);
  EXPECT_NEAR(point[2], 0.01, 1e-12);
  double values[3] = {};
  ASSERT_EQ(table->GetCoordinates(3, values), S_OK);
  EXPECT_DOUBLE_EQ(values[0], 0.035);
  // Three values are stored for the single table instance; a request for four is refused, not
  // partly filled.
  EXPECT_EQ(table->GetCoordinates(4, values), E_INVALIDARG);
  EXPECT_EQ(table->GetCoordinateSystem(entity.Put()), S_FALSE);

  // Access: counted per definition object until released.
  VARIANT_BOOL granted = 0;
  // The count read through SelectionAccesses belongs to the document, while access is taken and
  // released on the definition. Each granted access needs its release, or the count stays above 0
  // for the document.
  EXPECT_EQ(linear->AccessSelections(doc->AsModelDoc2(), nullptr, &granted), S_OK);
  EXPECT_EQ(granted, VARIANT_TRUE);
  EXPECT_EQ(*doc->SelectionAccesses(), 1);
  EXPECT_EQ(linear->ReleaseSelectionAccess(), S_OK);
  EXPECT_EQ(*doc->SelectionAccesses(), 0);

  // The mirror solid: its body, its face as plane.
  HostDocument* mirrored = OpenSample("mirrored.crvprt");
  auto solid = KindDefinition<IMirrorSolidFeatureData>(mirrored, "Mirror1");
  ASSERT_TRUE(solid);
  EXPECT_EQ(solid->GetBodyCount(&l), S_OK);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(solid->GetMergeSolids(&b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
  ASSERT_EQ(solid->GetMirrorPlane(entity.Put()), S_OK);
  EXPECT_EQ(NameOf(entity.Get()), "LeftPlane");
  // Other kinds' definitions answer none of these interfaces.
  EXPECT_FALSE(KindDefinition<ILinearPatternFeatureData>(doc, "CirPattern1"));
  EXPECT_FALSE(KindDefinition<ICircularPatternFeatureData>(doc, "Boss1"));
}

// Works in three stages on one document: accepted changes, then refused ones measured against the
// accepted state, then a suppressed seed. The later volumes build on the earlier ones, so the
// order matters.
TEST_F(HostTest, ChangedPatternDefinitionsRebuildAndRefusedOnesChangeNothing) {
  HostDocument* doc = OpenSample("patterns.crvprt");
  auto linear = KindDefinition<ILinearPatternFeatureData>(doc, "LPattern1");
  ASSERT_TRUE(linear);
  // One more along direction 1: two more bosses (index 4 stays skipped).
  ASSERT_EQ(linear->SetTotalInstances(-1, 4), S_OK);
  // Direction 1 now has 4 places and direction 2 still 2: eight, less the seed and the skipped
  // one, leaves six bosses where the sample had four.
  EXPECT_TRUE(Modify(doc, "LPattern1", linear.Get()));
  EXPECT_NEAR(PartVolume(doc), kPatternsVolume + 2 * kBoss, 1e-6 * kPatternsVolume);
  // Nothing skipped: one more.
  ASSERT_EQ(linear->SetSkippedItems(0, nullptr), S_OK);
  // Without a skipped index all seven places beside the seed are filled, three more than in the
  // sample. The same definition object is edited further, so the count of 4 set before still
  // holds.
  EXPECT_TRUE(Modify(doc, "LPattern1", linear.Get()));
  EXPECT_NEAR(PartVolume(doc), kPatternsVolume + 3 * kBoss, 1e-6 * kPatternsVolume);
  // Skipping the seed is refused at once.
  const int seed[1] = {0};
  // Index 0 is the seed itself. The setter refuses it, so no rebuild is needed to find the
  // mistake.
  EXPECT_EQ(linear->SetSkippedItems(1, seed), E_INVALIDARG);

  // Refused: a count below the table's minimum, more instances than the modeller makes, a
  // skipped-instance text that does not read, a seed that is no feature.
  const double before = PartVolume(doc);
  // The last row names a feature that does exist, but AxisY is an axis and cannot serve as a
  // mirror plane.
  struct Refusal {
    const char* feature;
    std::function<void(IFeatureData*)> change;
  } refusals[] = {
      {"LPattern1", [](IFeatureData* d) { d->SetLong(Bstr("Count"), 0); }},
      {"CirPattern1", [](IFeatureData* d) { d->SetLong(Bstr("Count"), 100000); }},
      {"CirPattern1", [](IFeatureData* d) { d->SetText(Bstr("SkippedInstances"), Bstr("two")); }},
      {"MirrorPattern1", [](IFeatureData* d) { d->SetText(Bstr("SeedFeatures"), Bstr("NoSuchFeature")); }},
      {"MirrorPattern1", [](IFeatureData* d) { d->SetText(Bstr("MirrorPlane"), Bstr("AxisY")); }},
  };
  // Each case fetches a fresh definition, so a bad value from one row cannot make the next one
  // fail. The results of the setters are not looked at; what counts is that ModifyDefinition
  // refuses the whole definition, the volume stays and the feature carries no error.
  for (const Refusal& r : refusals) {
    ComPtr<IFeatureData> data;
    FeatureNamed(doc, r.feature)->GetDefinition(data.Put());
    r.change(data.Get());
    VARIANT_BOOL ok = 5;
    FeatureNamed(doc, r.feature)->ModifyDefinition(data.Get(), &ok);
    EXPECT_EQ(ok, VARIANT_FALSE) << r.feature;
    EXPECT_NEAR(PartVolume(doc), before, 1e-15) << r.feature;
    long code = -1;
    FeatureNamed(doc, r.feature)->GetErrorCode(&code);
    EXPECT_EQ(code, 0) << r.feature;
  }
  // A suppressed seed: its patterns lose their seed, the part rebuilds without them.
  VARIANT_BOOL ok = 0;
  // Boss2 is the seed of the mirror, table, sketch and curve patterns.
  FeatureNamed(doc, "Boss2")->SetSuppression(0, nullptr, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  long code = -1;
  FeatureNamed(doc, "TablePattern1")->GetErrorCode(&code);
  EXPECT_EQ(code, 3);
  // Five bosses go, Boss2 and one instance of each of its four patterns, while the three gained by
  // LPattern1 stay, as its seed is Boss1. The net result is two bosses less than the sample.
  EXPECT_NEAR(PartVolume(doc), kPatternsVolume + 3 * kBoss - 5 * kBoss, 1e-6 * kPatternsVolume);
}

// Replaces the references of the patterns by text and checks two things each time: that the
// rebuilt part is right and that the definition reports the new kind of entity.
TEST_F(HostTest, PatternsTakeSketchLinesPlanesSeedFacesAndTheBody) {
  HostDocument* doc = OpenSample("patterns.crvprt");
  // Starts from the feature's current definition on each call, so earlier changes made through
  // this helper are kept and only the named value is replaced.
  auto text = [&](const char* feature, const char* name, const char* value) {
    ComPtr<IFeatureData> data;
    FeatureNamed(doc, feature)->GetDefinition(data.Put());
    data->SetText(Bstr(name), Bstr(value));
    return Modify(doc, feature, data.Get());
  };
  // Direction 1 along Sketch6's line (+x, as the plate's front edge runs): the same instances.
  ASSERT_TRUE(text("LPattern1", "Direction", "Sketch6"));
  EXPECT_NEAR(PartVolume(doc), kPatternsVolume, 1e-6 * kPatternsVolume);
  auto linear = KindDefinition<ILinearPatternFeatureData>(doc, "LPattern1");
  long type = -1;
  EXPECT_EQ(linear->GetDirectionType(-1, &type), S_OK);
  // Direction types met in these tests are 0 for an axis, 1 for an edge, 2 for a named entity and
  // 3 for a sketch line. The edge of the sample gave 1 before the change.
  EXPECT_EQ(type, 3);
  ComPtr<IUnknown> entity;
  ASSERT_EQ(linear->GetDirection(-1, entity.Put()), S_OK);
  ComPtr<ISketchSegment> segment;
  ASSERT_EQ(entity->QueryInterface(IID_OF(ISketchSegment), reinterpret_cast<void**>(segment.Put())), S_OK);
  long kind = -1;
  segment->GetType(&kind);
  EXPECT_EQ(kind, 0);
  // Along the normal of MidPlane (+x too): a named entity.
  ASSERT_TRUE(text("LPattern1", "Direction", "MidPlane"));
  EXPECT_NEAR(PartVolume(doc), kPatternsVolume, 1e-6 * kPatternsVolume);
  // The definition is fetched again after the change, so the checks read what the feature now
  // holds and not the object obtained before.
  linear = KindDefinition<ILinearPatternFeatureData>(doc, "LPattern1");
  EXPECT_EQ(linear->GetDirectionType(-1, &type), S_OK);
  EXPECT_EQ(type, 2);
  ASSERT_EQ(linear->GetDirection(-1, entity.Put()), S_OK);
  ComPtr<INamedEntity> named;
  ASSERT_EQ(entity->QueryInterface(IID_OF(INamedEntity), reinterpret_cast<void**>(named.Put())), S_OK);
  BSTR name = nullptr;
  named->GetName(&name);
  EXPECT_EQ(Take(name), "MidPlane");
  // A circular pattern's axis on a sketch's line is a named entity too.
  ASSERT_TRUE(text("CirPattern1", "Axis", "Sketch6"));
  auto circular = KindDefinition<ICircularPatternFeatureData>(doc, "CirPattern1");
  EXPECT_EQ(circular->GetAxisType(&type), S_OK);
  EXPECT_EQ(type, 2);
  ASSERT_EQ(circular->GetAxis(entity.Put()), S_OK);
  ASSERT_EQ(entity->QueryInterface(IID_OF(INamedEntity), reinterpret_cast<void**>(named.Put())), S_OK);
  named->GetName(&name);
  EXPECT_EQ(Take(name), "Sketch6");
  // Turning about Sketch6's line would put the holes elsewhere, so the old axis is restored before
  // the volume for the next checks is taken.
  ASSERT_TRUE(text("CirPattern1", "Axis", "HoleAxis"));
  const double before = PartVolume(doc);

  // Seed faces are reported and add no solid; a name that is no face is left out.
  ASSERT_TRUE(text("LPattern1", "SeedFaces", "Boss1:1, Boss1:9, Nothing"));
  EXPECT_NEAR(PartVolume(doc), before, 1e-15);
  linear = KindDefinition<ILinearPatternFeatureData>(doc, "LPattern1");
  long count = -1;
  EXPECT_EQ(linear->GetSeedFaceCount(&count), S_OK);
  // Three names were given and one counts: Boss1 has a face 1, but no face 9, and nothing is
  // called Nothing. Unknown names do not make the change fail.
  EXPECT_EQ(count, 1);
  IUnknown* faces[2] = {reinterpret_cast<IUnknown*>(1), reinterpret_cast<IUnknown*>(1)};
  ASSERT_EQ(linear->GetSeedFaces(2, faces), S_OK);
  ComPtr<IFace2> face;
  // Two places were asked for and one face exists, so the second becomes null. The null check
  // comes first because the next lines call through the pointer and then release it.
  ASSERT_NE(faces[0], nullptr);
  EXPECT_EQ(faces[0]->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(face.Put())), S_OK);
  EXPECT_EQ(faces[1], nullptr);
  faces[0]->Release();

  // The body as seed: the pattern repeats the part as it stands before it.
  ComPtr<IFeatureData> data;
  FeatureNamed(doc, "CirPattern1")->GetDefinition(data.Put());
  data->SetBool(Bstr("SeedBodies"), VARIANT_TRUE);
  ASSERT_TRUE(Modify(doc, "CirPattern1", data.Get()));
  circular = KindDefinition<ICircularPatternFeatureData>(doc, "CirPattern1");
  EXPECT_EQ(circular->GetSeedBodyCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  IBody2* bodies[1] = {nullptr};
  ASSERT_EQ(circular->GetSeedBodies(1, bodies), S_OK);
  ASSERT_NE(bodies[0], nullptr);
  bodies[0]->Release();
  // Other patterns have neither.
  auto mirror = KindDefinition<IMirrorPatternFeatureData>(doc, "MirrorPattern1");
  // A mirror answers S_OK with a count of 0 here, so a caller can ask any of these definitions
  // without treating the kinds differently.
  EXPECT_EQ(mirror->GetSeedFaceCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(mirror->GetSeedBodyCount(&count), S_OK);
  EXPECT_EQ(count, 0);
}

}  // namespace pattern_test
}  // namespace halvory::test
