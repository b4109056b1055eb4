// The roll-back bar of a part's feature tree (its moves as a table, the features' state, no
// change of the document) and the split of a part's body by selected planes: the pieces, the
// feature that keeps some of them, and the requests it refuses without changing anything.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/IBody2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModeler.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::test {
namespace {

using com::ComPtr;

// A block x, y in [-1, 1], z in [-2, 0] made by the host's modeller.
ComPtr<IBody2> SplitBlock() {
  ComPtr<IModeler> modeler;
  if (FAILED(platform::CreateModeler(modeler.Put()))) return {};
  // The first three numbers are the centre of one face, the next three the axis (0, 0, 1), the
  // last three the sizes. The box grows from that face against the axis, hence z from -2 to 0 and
  // a volume of 2 x 2 x 2 = 8.
  const double values[9] = {0, 0, 0, 0, 0, 1, 2, 2, 2};
  ComPtr<IBody2> body;
  modeler->ICreateBodyFromBox(values, body.Put());
  return body;
}

// With a density of 1.0, entry 3 is the volume; entries 0 to 2 are the centre of mass, which the
// split test compares on its own.
double VolumeOf(IBody2* body) {
  double v[12] = {};
  body->IGetMassProperties(1.0, v);
  return v[3];
}

// Asks every feature object for its state instead of reading the bar's position, and keeps tree
// order, so the expected lists check order as well as membership.
std::vector<std::string> RolledBackNames(host::HostDocument* doc) {
  std::vector<std::string> names;
  for (const auto& f : doc->Model().features) {
    VARIANT_BOOL rolled = 0;
    doc->FeatureObject(f.id)->IsRolledBack(&rolled);
    if (rolled) names.push_back(f.name);
  }
  return names;
}

// The bodies of a VT_ARRAY|VT_UNKNOWN variant, with a reference each.
std::vector<ComPtr<IBody2>> BodiesOf(const VARIANT& v) {
  std::vector<ComPtr<IBody2>> out;
  if (v.vt != VARTYPE(VT_ARRAY | VT_UNKNOWN) || !v.parray) return out;
  // These starting bounds make the loop run zero times if the bounds can't be read.
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(v.parray, 1, &lower);
  SafeArrayGetUBound(v.parray, 1, &upper);
  for (LONG i = lower; i <= upper; ++i) {
    IUnknown* element = nullptr;
    SafeArrayGetElement(v.parray, &i, &element);
    // SafeArrayGetElement hands out a reference of its own; Attach takes it over without adding
    // another, so it is released at the end of each turn.
    ComPtr<IUnknown> held = ComPtr<IUnknown>::Attach(element);
    ComPtr<IBody2> body;
    if (element) element->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(body.Put()));
    // An element that is not a body still adds an empty pointer, so the size of the result matches
    // the array's.
    out.push_back(body);
  }
  return out;
}

// The array takes its own reference on each body put in, so the caller keeps its pointers and must
// clear the returned variant.
VARIANT ListOf(const std::vector<IBody2*>& bodies) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VARTYPE(VT_ARRAY | VT_UNKNOWN);
  v.parray = SafeArrayCreateVector(VT_UNKNOWN, 0, ULONG(bodies.size()));
  for (LONG i = 0; i < LONG(bodies.size()); ++i) SafeArrayPutElement(v.parray, &i, static_cast<IUnknown*>(bodies[size_t(i)]));
  return v;
}

}  // namespace

TEST_F(HostTest, TheRollBackBarMovesByNameWithoutChangingTheDocument) {
  host::HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IFeatureManager> fm;
  ASSERT_EQ(doc->GetFeatureManager(fm.Put()), S_OK);
  struct Case {
    // 3 puts the bar above the named feature, which is then rolled back too; 4 puts it below, so
    // "Base" stays and "Sketch2" is the first one rolled back. Without a name, 3 is refused but 4
    // goes to the end.
    long action;
    const char* name;  // null: none
    HRESULT hr;
    VARIANT_BOOL done;
    std::vector<std::string> rolled;
  } const cases[] = {
      {3, "Upright", S_OK, VARIANT_TRUE, {"Upright", "Holes", "Fillet1", "Chamfer1"}},
      {4, "Base", S_OK, VARIANT_TRUE, {"Sketch2", "Upright", "Holes", "Fillet1", "Chamfer1"}},
      {3, "No such", S_OK, VARIANT_FALSE, {"Sketch2", "Upright", "Holes", "Fillet1", "Chamfer1"}},  // stays
      {3, nullptr, S_OK, VARIANT_FALSE, {"Sketch2", "Upright", "Holes", "Fillet1", "Chamfer1"}},
      {5, "Base", E_INVALIDARG, 5, {"Sketch2", "Upright", "Holes", "Fillet1", "Chamfer1"}},
      {4, "Holes", S_OK, VARIANT_TRUE, {"Fillet1", "Chamfer1"}},
      {4, "Chamfer1", S_OK, VARIANT_TRUE, {}},  // below the last feature: the end
      {3, "Sketch1", S_OK, VARIANT_TRUE, {"Sketch1", "Base", "Sketch2", "Upright", "Holes", "Fillet1", "Chamfer1"}},
      {1, nullptr, S_OK, VARIANT_TRUE, {}},  // 1 and 2: to the end, whatever name comes with them
      {3, "Holes", S_OK, VARIANT_TRUE, {"Holes", "Fillet1", "Chamfer1"}},
      {2, "Base", S_OK, VARIANT_TRUE, {}},
      {3, "Holes", S_OK, VARIANT_TRUE, {"Holes", "Fillet1", "Chamfer1"}},
      {4, nullptr, S_OK, VARIANT_TRUE, {}},
  };
  // The cases share one document and run in order: a refused move expects the list the move before
  // it left, so rows can't be reordered alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << " " << (c.name ? c.name : "(none)"));
    // 5 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so the E_INVALIDARG row can show that
    // the result was left unwritten.
    VARIANT_BOOL done = 5;
    std::unique_ptr<Bstr> name(c.name ? new Bstr(c.name) : nullptr);
    EXPECT_EQ(fm->EditRollback(c.action, name ? static_cast<BSTR>(*name) : nullptr, &done), c.hr);
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(RolledBackNames(doc), c.rolled);
  }
  VARIANT_BOOL dirty = 0;
  doc->GetSaveFlag(&dirty);
  EXPECT_EQ(dirty, VARIANT_FALSE);
}

TEST_F(HostTest, TheBarsFollowTheFeatureBelowThemWhenItIsRenamed) {
  host::HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IFeatureManager> fm;
  ASSERT_EQ(doc->GetFeatureManager(fm.Put()), S_OK);
  VARIANT_BOOL done = 0;
  // Two bars are set on different features, so each rename below can show which bar follows it and
  // that the other one stays.
  ASSERT_EQ(fm->EditFreeze(4, Bstr("Upright"), &done), S_OK);
  ASSERT_EQ(fm->EditRollback(3, Bstr("Holes"), &done), S_OK);
  ASSERT_EQ(RolledBackNames(doc), (std::vector<std::string>{"Holes", "Fillet1", "Chamfer1"}));
  struct Case {
    const char* from;
    const char* to;
    const char* frozenBefore;
    std::vector<std::string> rolled;
  } const cases[] = {
      {"Holes", "Bores", "Upright", {"Bores", "Fillet1", "Chamfer1"}},
      {"Upright", "Wall", "Wall", {"Bores", "Fillet1", "Chamfer1"}},
      {"Fillet1", "Round", "Wall", {"Bores", "Round", "Chamfer1"}},  // no bar names it
      {"Bores", "bores", "Wall", {"bores", "Round", "Chamfer1"}},   // a change of case only
  };
  // Renames add up: "Upright" becomes "Wall" in the second row, and the later rows expect "Wall"
  // as the frozen name.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    host::FeatureRecord* record = doc->FindFeatureByName(c.from);
    ASSERT_NE(record, nullptr);
    host::HostFeature* feature = doc->FeatureObject(record->id);
    ASSERT_NE(feature, nullptr);
    VARIANT_BOOL ok = 0;
    ASSERT_EQ(feature->SetName(Bstr(c.to), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(doc->Model().freezeBefore, c.frozenBefore);
    EXPECT_EQ(RolledBackNames(doc), c.rolled);
  }
}

TEST_F(HostTest, ASplitKeepsThePiecesNotListedAndRefusesWhatItCannotDo) {
  ComPtr<IModelDoc2> model;
  ASSERT_EQ(m_app->NewDocument(1, model.Put()), S_OK);
  auto* doc = static_cast<host::HostDocument*>(model.Get());
  ComPtr<IBody2> block = SplitBlock();
  ASSERT_TRUE(block);
  doc->AdoptBodies({block});
  ComPtr<IFeatureManager> fm;
  ASSERT_EQ(doc->GetFeatureManager(fm.Put()), S_OK);
  // Counted after the body is adopted, as the baseline for the refused requests.
  const size_t features = doc->Model().features.size();

  VARIANT pieces;
  VariantInit(&pieces);
  // Not started, or nothing selected: no pieces.
  EXPECT_EQ(fm->GetSplitBodies(&pieces), S_FALSE);
  ASSERT_EQ(fm->PreSplitBody(), S_OK);
  EXPECT_EQ(fm->GetSplitBodies(&pieces), S_FALSE);
  EXPECT_EQ(pieces.vt, VT_EMPTY);

  ASSERT_TRUE(doc->SelectByName("Right Plane", "PLANE", false, 0));
  // The true adds this plane to the selection; both are needed for four pieces.
  ASSERT_TRUE(doc->SelectByName("Top Plane", "PLANE", true, 0));
  ASSERT_EQ(fm->GetSplitBodies(&pieces), S_OK);
  const auto got = BodiesOf(pieces);
  // The planes cross inside the block along its z axis, giving four pieces of 1 x 1 x 2 = 2 each.
  ASSERT_EQ(got.size(), 4u);
  for (const auto& p : got) EXPECT_NEAR(VolumeOf(p.Get()), 2.0, 1e-9);
  EXPECT_NEAR(VolumeOf(doc->Bodies().front().Get()), 8.0, 1e-9);  // the part is not cut yet

  VARIANT none;
  VariantInit(&none);
  IFeature* made = nullptr;
  // A body that is not a piece, or all of them: refused, nothing changed.
  VARIANT foreign = ListOf({block.Get()});
  EXPECT_EQ(fm->PostSplitBody(foreign, -1, none, none, &made), S_FALSE);
  VARIANT all = ListOf({got[0].Get(), got[1].Get(), got[2].Get(), got[3].Get()});
  EXPECT_EQ(fm->PostSplitBody(all, -1, none, none, &made), S_FALSE);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(doc->Model().features.size(), features);
  // Compares the pointer, not the shape: a refusal must leave the very same body in place.
  EXPECT_EQ(doc->Bodies().front().Get(), block.Get());

  // The list names the pieces to drop; leaving out index 1 makes got[1] the one that stays.
  VARIANT three = ListOf({got[0].Get(), got[2].Get(), got[3].Get()});
  ASSERT_EQ(fm->PostSplitBody(three, -1, none, none, &made), S_OK);
  ASSERT_NE(made, nullptr);
  made->Release();
  ASSERT_EQ(doc->Bodies().size(), 1u);
  double kept[12] = {}, piece[12] = {};
  doc->Bodies().front()->IGetMassProperties(1.0, kept);
  got[1]->IGetMassProperties(1.0, piece);
  EXPECT_NEAR(kept[3], 2.0, 1e-9);
  // All four pieces have volume 2, so only the centre of mass tells which one was kept.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(kept[k], piece[k], 1e-9);
  const host::FeatureRecord& split = doc->Model().features.back();
  EXPECT_EQ(split.typeName, "SplitBody");
  EXPECT_EQ(split.name, "Split1");
  // The feature records the planes by name, in the order they were selected.
  EXPECT_EQ(split.parameters.at(0).second.text, "Right Plane|Top Plane");
  VARIANT_BOOL dirty = 0;
  doc->GetSaveFlag(&dirty);
  EXPECT_EQ(dirty, VARIANT_TRUE);

  VARIANT_BOOL done = 5;
  // Ending the split names the feature that PostSplitBody added, replacing "Split1".
  ASSERT_EQ(fm->EndSplitBody(Bstr("Kept quarter"), &done), S_OK);
  EXPECT_EQ(done, VARIANT_TRUE);
  EXPECT_EQ(doc->Model().features.back().name, "Kept quarter");
  // The split is over: no second name, no pieces.
  EXPECT_EQ(fm->EndSplitBody(Bstr("Again"), &done), S_OK);
  EXPECT_EQ(done, VARIANT_FALSE);
  EXPECT_EQ(fm->PostSplitBody(three, -1, none, none, &made), S_FALSE);
  // Clearing releases the arrays and the references they hold; the empty variant needs no
  // clearing.
  for (VARIANT* v : {&pieces, &foreign, &all, &three}) VariantClear(v);
}

}  // namespace halvory::test
