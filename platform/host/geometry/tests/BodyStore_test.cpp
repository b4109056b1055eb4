// What the application side uses: BREP text, model files, transformed copies, owners, face
// tags, companions, reference counts and the math factory.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/IMathUtility.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"

namespace halvory::test {
namespace {

using platform::BodyOwner;

// Sends a body out as text and back, then compares faces by index, so a lost face and a changed
// order both show.
TEST(BrepText, RoundTripKeepsShapeAndOrder) {
  ComPtr<IBody2> body = BodyOf(PlateWithHolesShape());
  std::string text;
  ASSERT_EQ(platform::BodyToBrepText(body.Get(), &text), S_OK);
  ComPtr<IBody2> back;
  ASSERT_EQ(platform::BodyFromBrepText(text, back.Put()), S_OK);
  auto a = Faces(body.Get()), b = Faces(back.Get());
  ASSERT_EQ(a.size(), b.size());
  // Areas are compared pairwise at the same index. The plate's faces differ in size, so matching
  // areas also speak for an unchanged order.
  for (std::size_t i = 0; i < a.size(); ++i) {
    double x, y;
    a[i]->GetArea(&x);
    b[i]->GetArea(&y);
    EXPECT_DOUBLE_EQ(x, y) << "face " << i;
  }
  ComPtr<IBody2> none;
  std::string error;
  // A refused text leaves the output pointer empty and fills the message. A null body on the way
  // out gives the same E_INVALIDARG.
  EXPECT_EQ(platform::BodyFromBrepText("not a shape", none.Put(), &error), E_INVALIDARG);
  EXPECT_FALSE(none);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(platform::BodyToBrepText(nullptr, &text), E_INVALIDARG);
}

// The check of a file's bodies, with the faces of bodies that passed it known: what BREP text
// would refuse it refuses (OCCT's own Top.brep fails the modeller's check); a body beside one
// that passed is checked in what it does not share.
TEST(CheckBodies, RefusesWhatCannotBeWrittenAndKnowsTheFacesThatPassed) {
  // The set of known faces starts empty and is carried through each call below, so later checks
  // run against what earlier ones added.
  ComPtr<IBody2> plate = BodyOf(PlateWithHolesShape()), box = BodyOf(BoxShape());
  platform::CheckedFaces known;
  std::string error;
  EXPECT_EQ(platform::CheckBodies({plate.Get(), box.Get()}, &known, &error), S_OK) << error;
  // The same bodies again, or one of them moved (none of its faces known any more), pass.
  EXPECT_EQ(platform::CheckBodies({plate.Get()}, &known, &error), S_OK);
  // The moved body is a temporary. Its ComPtr lives to the end of the full expression, so the raw
  // pointer in the list stays valid during the call.
  EXPECT_EQ(platform::CheckBodies({Moved(box.Get(), 1, 0, 0).Get()}, &known, &error), S_OK);
  const std::string top = DataFile("occ/Top.brep");
  // The skip returns from the test, so it stands after the checks that need no data file.
  if (!std::ifstream(top)) {
    GTEST_SKIP() << top << " is not installed";
  }
  std::vector<ComPtr<IBody2>> faulty;
  ASSERT_EQ(platform::ImportBodies(top, &faulty), S_OK);
  ASSERT_FALSE(faulty.empty());
  std::string text;
  EXPECT_EQ(platform::BodyToBrepText(faulty[0].Get(), &text), E_FAIL);
  // The sound box is put first, so the faulty body is at index 1. That shows the message counts
  // from zero and names the body that failed, not the list as a whole.
  EXPECT_EQ(platform::CheckBodies({box.Get(), faulty[0].Get()}, &known, &error), E_FAIL);
  EXPECT_EQ(error, "body 1 is not valid: the shape fails the modeller's check");
  // A refused check leaves what was known: the box still passes on what it shares.
  EXPECT_EQ(platform::CheckBodies({box.Get()}, &known, &error), S_OK);
  // A null entry is a caller's mistake and gives E_INVALIDARG, while a body that fails the check
  // gives E_FAIL.
  EXPECT_EQ(platform::CheckBodies({nullptr}, &known, &error), E_INVALIDARG);
}

// One model file and whether its first body must be a solid. False only drops that demand; it does
// not assert that the file holds no solids.
struct ImportCase {
  const char* file;
  bool solids;
};

class ImportTest : public ::testing::TestWithParam<ImportCase> {};

TEST_P(ImportTest, ModelFilesGiveBodiesWithFaces) {
  std::vector<ComPtr<IBody2>> bodies;
  std::string error;
  ASSERT_EQ(platform::ImportBodies(DataFile(GetParam().file), &bodies, &error), S_OK) << error;
  ASSERT_FALSE(bodies.empty());
  for (auto& b : bodies) {
    EXPECT_GT(FaceCount(b.Get()), 0);
    // Starts at -1 so that a call that writes nothing is not taken for a real type.
    long type = -1;
    b->GetType(&type);
    if (type == HOST_BODY_SOLID) {
      EXPECT_GT(Volume(b.Get()), 0);
    }
    ComPtr<IBody2Ex> ex = b.As<IBody2Ex>();
    // Starts at 5, which is neither 0 nor a usual true value, so the check below passes only if
    // the call really wrote 0.
    VARIANT_BOOL temp = 5;
    ex->IsTemporaryBody(&temp);
    EXPECT_EQ(temp, 0);
  }
  // Looks at the first body only. Without it a file of solids read as sheets would pass, because
  // the volume check in the loop applies just to bodies that report themselves solid.
  if (GetParam().solids) {
    long type = -1;
    bodies[0]->GetType(&type);
    EXPECT_EQ(type, HOST_BODY_SOLID);
  }
}

INSTANTIATE_TEST_SUITE_P(ModelFiles, ImportTest,
                         ::testing::Values(ImportCase{"step/screw.step", true},
                                           ImportCase{"step/linkrods.step", true},
                                           ImportCase{"iges/bearing.iges", false},
                                           ImportCase{"occ/CrankArm.brep", true},
                                           ImportCase{"stl/shape.stl", false}),
                         [](const auto& info) {
                           std::string n = info.param.file;
                           // Test names may hold only letters, digits and underscores, so
                           // "step/screw.step" becomes "step_screw_step". The cast is needed
                           // because isalnum is undefined for negative char values.
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// Three ways to fail and their codes: a missing file and an unknown extension give E_INVALIDARG, a
// known extension with unreadable content gives E_FAIL. Each message must contain the path.
TEST(ModelImport, ErrorsNameTheFile) {
  std::vector<ComPtr<IBody2>> bodies;
  std::string error;
  EXPECT_EQ(platform::ImportBodies("/nonexistent/part.step", &bodies, &error), E_INVALIDARG);
  EXPECT_NE(error.find("/nonexistent/part.step"), std::string::npos) << error;
  // HALVORY_TEST_TMP chooses the scratch directory, and the system's temporary directory is used
  // when it is unset. The directory is created if it does not exist yet.
  const char* tmp = std::getenv("HALVORY_TEST_TMP");
  std::filesystem::path dir = tmp ? tmp : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(dir);
  std::filesystem::path bad = dir / "hostgeom_broken_model.step";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the import opens it.
  std::ofstream(bad) << "garbage";
  // Cleared so that the search below cannot match text left by the previous call.
  error.clear();
  EXPECT_EQ(platform::ImportBodies(bad, &bodies, &error), E_FAIL);
  EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
  std::filesystem::path odd = dir / "hostgeom_model.xyz";
  std::ofstream(odd) << "x";
  error.clear();
  EXPECT_EQ(platform::ImportBodies(odd, &bodies, &error), E_INVALIDARG);
  EXPECT_NE(error.find(odd.string()), std::string::npos) << error;
  // The same vector went through all three failed imports, so this shows that none of them left a
  // body in it.
  EXPECT_TRUE(bodies.empty());
  std::filesystem::remove(bad);
  std::filesystem::remove(odd);
}

TEST(TransformedCopy, MovesACopyByTwelveOrSixteenValues) {
  ComPtr<IBody2> body = BodyOf(BoxShape(1, 2, 3));
  // Quarter turn about z (x -> y), then up by 10: p' = p R + t.
  const double turn[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 10};
  ComPtr<IBody2> moved;
  ASSERT_EQ(platform::TransformedCopy(body.Get(), turn, 12, moved.Put()), S_OK);
  // The box has its corner at the origin, so its centre is (0.5, 1, 1.5). The turn sends (x, y, z)
  // to (-y, x, z), giving (-1, 0.5, 1.5), and the shift lifts z to 11.5. The first three mass
  // properties are that centre.
  double m[12];
  moved->IGetMassProperties(1, m);
  EXPECT_NEAR(m[0], -1.0, 1e-9);
  EXPECT_NEAR(m[1], 0.5, 1e-9);
  EXPECT_NEAR(m[2], 11.5, 1e-9);
  // Sixteen values add a scale at index 12. A factor of 2 multiplies the volume by 8, so 6 becomes
  // 48.
  const double scaled[16] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
  ComPtr<IBody2> big;
  ASSERT_EQ(platform::TransformedCopy(body.Get(), scaled, 16, big.Put()), S_OK);
  EXPECT_NEAR(Volume(big.Get()), 48, 1e-9);
  EXPECT_NEAR(Volume(body.Get()), 6, 1e-12) << "the source stays";
  ComPtr<IBody2> none;
  // The array does hold sixteen values; it is the count of 13 that is refused, being neither 12
  // nor 16.
  EXPECT_EQ(platform::TransformedCopy(body.Get(), scaled, 13, none.Put()), E_INVALIDARG);
  // A scale of 0 would collapse the body to a point, so it is refused although the count is right.
  const double zeroScale[16] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(platform::TransformedCopy(body.Get(), zeroScale, 16, none.Put()), E_INVALIDARG);
  EXPECT_FALSE(none);
}

// Stands in for a document and notes what reaches it, so a test can check which calls were
// forwarded and with which arguments.
class RecordingOwner : public BodyOwner {
 public:
  std::string OwnerText() const override { return "part-7"; }
  // Notes the tag and answers S_FALSE without writing the output, so callers must set their
  // pointer to null beforehand.
  HRESULT FeatureOfFace(std::uint64_t tag, IFeature** feature) override {
    asked.push_back(tag);
    return S_FALSE;
  }
  HRESULT SelectEntity(IUnknown* entity, bool append, IUnknown*, long mark) override {
    selected.push_back(entity);
    appended = append;
    marks.push_back(mark);
    return S_OK;
  }
  // Keeps just the red component and the show flag, which is enough to see that the arguments
  // arrive in their places.
  HRESULT ShowEdgeColour(IEdge*, long, double r, double, double, bool show) override {
    red = r;
    shown = show;
    return S_OK;
  }
  std::vector<std::uint64_t> asked;
  // Plain pointers without a reference: fit for comparing identity, not for calling after the
  // entity is gone.
  std::vector<IUnknown*> selected;
  std::vector<long> marks;
  bool appended = false, shown = false;
  double red = 0;
};

TEST(BodyOwnerHook, EntitiesReachTheirDocumentAndCopiesHaveNone) {
  // Declared before the body and so destroyed after it; the body is given a bare pointer to this
  // object.
  RecordingOwner owner;
  ComPtr<IBody2> body = BodyOf(BoxShape());
  ASSERT_EQ(platform::SetBodyOwner(body.Get(), &owner), S_OK);
  EXPECT_EQ(platform::GetBodyOwner(body.Get()), &owner);
  // One tag on all faces, so the tag the owner is asked about is known whichever face comes first.
  ASSERT_EQ(platform::TagAllFaces(body.Get(), 42), S_OK);
  ComPtr<IFace2> f;
  body->IGetFirstFace(f.Put());
  ComPtr<IEntity> e = f.As<IEntity>();
  ComPtr<IEntityOwner> o;
  ASSERT_EQ(e->IGetOwner(o.Put()), S_OK);
  BSTR text = nullptr;
  o->GetOwnerText(&text);
  EXPECT_EQ(com::ToString(text), "part-7");
  SysFreeString(text);
  IFeature* feature = nullptr;
  // The face passes its tag to the owner and hands back the owner's S_FALSE. The list compared
  // below also shows it asked exactly once.
  EXPECT_EQ(f->IGetFeature(&feature), S_FALSE);
  EXPECT_EQ(owner.asked, std::vector<std::uint64_t>{42});
  VARIANT_BOOL done = 0;
  ASSERT_EQ(e->Select(1, &done), S_OK);
  // Success is written as 1, not as COM's VARIANT_TRUE of -1, so a caller must not compare with
  // VARIANT_TRUE.
  EXPECT_EQ(done, 1);
  ASSERT_EQ(owner.selected.size(), 1u);
  // The owner must receive the very face that was selected, as the same IUnknown pointer.
  EXPECT_EQ(owner.selected[0], static_cast<IUnknown*>(f.Get()));
  EXPECT_TRUE(owner.appended);
  // With a mark, not appending.
  ASSERT_EQ(e->Select4(0, 16, &done), S_OK);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(owner.appended);
  // Select takes no mark and the owner sees 0; Select4 passes its 16 through.
  EXPECT_EQ(owner.marks, (std::vector<long>{0, 16}));
  auto edges = Edges(body.Get());
  // The final -1 is VARIANT_TRUE and must reach the owner as a plain true.
  ASSERT_EQ(edges[0]->SetDisplayColour(1, 0.5, 0, 0, -1), S_OK);
  EXPECT_EQ(owner.red, 0.5);
  EXPECT_TRUE(owner.shown);

  ComPtr<IBody2> copy;
  body->ICopy(copy.Put());
  ComPtr<IFace2> cf;
  copy->IGetFirstFace(cf.Put());
  ComPtr<IEntityOwner> none;
  // A copy does not take the owner along, so asking gives S_FALSE and no object. The face tag does
  // travel with it, as the 42 below shows.
  EXPECT_EQ(cf.As<IEntity>()->IGetOwner(none.Put()), S_FALSE);
  EXPECT_FALSE(none);
  EXPECT_EQ(platform::GetFaceTag(cf.Get()), 42u);
  // Detaching must take effect for faces already handed out: the old face still answers, but the
  // owner's list stays at one entry.
  platform::SetBodyOwner(body.Get(), nullptr);
  EXPECT_EQ(f->IGetFeature(&feature), S_FALSE);
  EXPECT_EQ(owner.asked.size(), 1u) << "a detached owner is not asked";
}

// An owner with an object of its own, as a document is.
class OwnerWithObject : public BodyOwner {
 public:
  class Object final : public com::ComObject<IEntityOwner> {
   public:
    HRESULT GetOwnerText(BSTR* text) override {
      *text = SysAllocStringFrom("part-9");
      return S_OK;
    }
  };
  // Gives back the owner's own hold on the object, the counterpart of the new in the field below.
  ~OwnerWithObject() override { object->Release(); }
  std::string OwnerText() const override { return "part-9"; }
  // Returns the pointer without adding a reference. The reference a caller receives is added by
  // IGetOwner, as the test below counts.
  IEntityOwner* EntityOwnerObject() override { return object; }
  Object* object = new Object;
};

TEST(BodyOwnerHook, EntitiesHandOutTheOwnersOwnObjectWithAReference) {
  OwnerWithObject owner;
  ComPtr<IBody2> body = BodyOf(BoxShape());
  ASSERT_EQ(platform::SetBodyOwner(body.Get(), &owner), S_OK);
  ComPtr<IFace2> f;
  body->IGetFirstFace(f.Put());
  // Counts are compared with this starting value. Two IGetOwner calls, one through a face and one
  // through an edge, must add two, and clearing both pointers must bring the count back.
  const ULONG refs = owner.object->RefCount();
  ComPtr<IEntityOwner> first, second;
  ASSERT_EQ(f.As<IEntity>()->IGetOwner(first.Put()), S_OK);
  ASSERT_EQ(Edges(body.Get())[0].As<IEntity>()->IGetOwner(second.Put()), S_OK);
  EXPECT_EQ(first.Get(), static_cast<IEntityOwner*>(owner.object));
  EXPECT_EQ(second.Get(), first.Get());
  EXPECT_EQ(owner.object->RefCount(), refs + 2);
  first = nullptr;
  second = nullptr;
  EXPECT_EQ(owner.object->RefCount(), refs);
  platform::SetBodyOwner(body.Get(), nullptr);
}

// The texts an entity keeps under several definitions: replaced, removed and set again in any
// order, each read back as last set, and carried by a copy of the body.
TEST(EntityAttributes, TextsUnderSeveralDefinitionsAreKeptApart) {
  ComPtr<IBody2> body = BodyOf(BoxShape());
  ComPtr<IFace2> f;
  body->IGetFirstFace(f.Put());
  ComPtr<IEntity> e = f.As<IEntity>();
  long ids[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    BSTR name = SysAllocStringFrom("bodystore-test-text-" + std::to_string(i));
    // The result is kept and the name freed before asserting, because a failed ASSERT returns from
    // the test and would leak the string.
    const HRESULT hr = e->IDefineStringAttribute(name, &ids[i]);
    SysFreeString(name);
    ASSERT_EQ(hr, S_OK);
    ASSERT_GT(ids[i], 0);
  }
  auto textOf = [](IEntity* entity, long id) {
    BSTR t = nullptr;
    const HRESULT hr = entity->IGetStringAttribute(id, &t);
    std::string s = hr == S_OK ? com::ToString(t) : "<none>";
    SysFreeString(t);
    return s;
  };
  auto set = [&](long id, const std::string& text) {
    BSTR value = SysAllocStringFrom(text);
    const HRESULT hr = e->ISetStringAttribute(id, value);
    SysFreeString(value);
    return hr;
  };
  // Removing something absent is still S_OK; only the flag tells whether there was anything to
  // remove.
  auto remove = [&](long id) {
    VARIANT_BOOL removed = -1;
    EXPECT_EQ(e->IRemoveAttribute(id, &removed), S_OK);
    return removed != 0;
  };
  // For a set, `text` is the new value and `removed` is not looked at; for a removal, `text` is
  // null.
  struct Step {
    char op;  // s: set, r: remove (expecting `removed`)
    int which;
    const char* text;
    bool removed;
    const char* after[3];  // each definition's text afterwards
  };
  // Must outlive the table, whose rows hold pointers into it. Its 200 characters make one text
  // much longer than its neighbours.
  const std::string longText(200, 'x');
  const Step steps[] = {
      {'s', 0, "one", false, {"one", "<none>", "<none>"}},
      {'s', 1, "two", false, {"one", "two", "<none>"}},
      {'s', 0, "three", false, {"three", "two", "<none>"}},
      {'r', 0, nullptr, true, {"<none>", "two", "<none>"}},
      {'r', 0, nullptr, false, {"<none>", "two", "<none>"}},
      {'s', 2, "four", false, {"<none>", "two", "four"}},
      {'s', 0, longText.c_str(), false, {longText.c_str(), "two", "four"}},
      {'r', 1, nullptr, true, {longText.c_str(), "<none>", "four"}},
      {'s', 1, "", false, {longText.c_str(), "", "four"}},
  };
  // All three texts are read after each step, so a step that disturbs a neighbour is caught where
  // it happens. For example, step 2 replaces "one" with "three" while "two" must stay.
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    if (step.op == 's')
      EXPECT_EQ(set(ids[step.which], step.text), S_OK) << i;
    else
      EXPECT_EQ(remove(ids[step.which]), step.removed) << i;
    for (int d = 0; d < 3; ++d) EXPECT_EQ(textOf(e.Get(), ids[d]), step.after[d]) << i << " " << d;
  }
  // An id that none of the three definitions returned is refused, not quietly given a text.
  EXPECT_EQ(set(ids[2] + 1000, "undefined"), E_INVALIDARG);
  ComPtr<IBody2> copy;
  ASSERT_EQ(body->ICopy(copy.Put()), S_OK);
  ComPtr<IFace2> cf;
  copy->IGetFirstFace(cf.Put());
  ComPtr<IEntity> ce = cf.As<IEntity>();
  // The copy must show the state after the last step: the long text, an empty one and "four".
  for (int d = 0; d < 3; ++d) EXPECT_EQ(textOf(ce.Get(), ids[d]), steps[std::size(steps) - 1].after[d]) << d;
}

TEST(Companion, AttachedCompanionIsHandedOutWithAReference) {
  ComPtr<IBody2> body = BodyOf(BoxShape());
  ComPtr<IBody2> other = BodyOf(SphereShape());
  ComPtr<IBody2> got;
  // Having no companion is not an error: the call answers S_OK and leaves the pointer null, so
  // callers must test the pointer.
  EXPECT_EQ(body->IGetCompanionBody(got.Put()), S_OK);
  EXPECT_FALSE(got) << "a body of no document has none of its own";
  ASSERT_EQ(platform::SetCompanionBody(body.Get(), other.Get()), S_OK);
  ASSERT_EQ(body->IGetCompanionBody(got.Put()), S_OK);
  EXPECT_EQ(got.Get(), other.Get());
  platform::SetCompanionBody(body.Get(), nullptr);
}

TEST(Companion, ADocumentsSolidBodyHasACopyWithItsFacesInOrder) {
  RecordingOwner owner;
  ComPtr<IBody2> body = BodyOf(CylinderShape());
  ComPtr<IBody2> sheet = BodyOf(RectangleSheetShape());
  ASSERT_EQ(platform::SetBodyOwner(body.Get(), &owner), S_OK);
  ASSERT_EQ(platform::SetBodyOwner(sheet.Get(), &owner), S_OK);
  auto faces = Faces(body.Get());
  // The two caps of a cylinder have equal areas, so areas alone would not show them swapped. A tag
  // on one face gives the comparison below a second mark.
  ASSERT_EQ(platform::SetFaceTag(faces[1].Get(), 7), S_OK);
  ComPtr<IBody2> copy, again, none;
  ASSERT_EQ(body->IGetCompanionBody(copy.Put()), S_OK);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.Get(), body.Get());
  ASSERT_EQ(body->IGetCompanionBody(again.Put()), S_OK);
  EXPECT_EQ(again.Get(), copy.Get()) << "one companion, kept";
  // Face i of the copy is face i of the body: same surface, same area, same tag; its own object.
  auto copied = Faces(copy.Get());
  ASSERT_EQ(copied.size(), faces.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    EXPECT_NE(copied[i].Get(), faces[i].Get());
    double a = 0, b = 0;
    faces[i]->GetArea(&a);
    copied[i]->GetArea(&b);
    EXPECT_NEAR(a, b, 1e-12) << i;
    EXPECT_EQ(platform::GetFaceTag(copied[i].Get()), platform::GetFaceTag(faces[i].Get())) << i;
  }
  // The copy belongs to no document; sheets have no companion of their own.
  EXPECT_EQ(platform::GetBodyOwner(copy.Get()), nullptr);
  // The sheet has an owner as well, so here it is the kind of body and not a missing owner that
  // leaves the result null.
  ASSERT_EQ(sheet->IGetCompanionBody(none.Put()), S_OK);
  EXPECT_FALSE(none);
  platform::SetBodyOwner(body.Get(), nullptr);
  platform::SetBodyOwner(sheet.Get(), nullptr);
}

TEST(ReferenceCounts, EveryReturnedObjectCarriesOneReference) {
  // Both counters cover more than this test, so the end is compared with their values at the start
  // and not with zero.
  long before = platform::LiveBodyCount();
  long strings = SysLiveStringCount();
  // Detached from its smart pointer, so each reference from here on is counted and released by
  // hand.
  IBody2* body = BodyOf(CylinderShape()).Detach();
  // AddRef returns the new count, so one less is the count before the call; the Release undoes the
  // probe.
  ULONG base = body->AddRef() - 1;
  body->Release();
  IFace2* face = nullptr;
  body->IGetFirstFace(&face);
  ILoop2* loop = nullptr;
  face->IGetFirstLoop(&loop);
  ICoEdge* ce = nullptr;
  loop->IGetFirstCoEdge(&ce);
  IEdge* edge = nullptr;
  ce->IGetEdge(&edge);
  ISurface* surface = nullptr;
  face->IGetSurface(&surface);
  // Topology objects share the body's count: four handed out, four references.
  EXPECT_EQ(body->AddRef(), base + 5);
  body->Release();
  for (IUnknown* u : {static_cast<IUnknown*>(face), static_cast<IUnknown*>(loop),
                      static_cast<IUnknown*>(ce), static_cast<IUnknown*>(edge)})
    u->Release();
  // Drops the last reference, so the live count must return to its start while the surface is
  // still held.
  body->Release();
  EXPECT_EQ(platform::LiveBodyCount(), before) << "the surface does not hold the body";
  double r[12];
  EXPECT_EQ(surface->IParameterization(r), S_OK) << "and outlives it";
  // A result of 0 means that nothing but this test was holding the surface.
  EXPECT_EQ(surface->Release(), 0u);
  EXPECT_EQ(SysLiveStringCount(), strings);
}

TEST(ReferenceCounts, AFaceKeepsItsBodyAlive) {
  long before = platform::LiveBodyCount();
  IFace2* face = nullptr;
  {
    ComPtr<IBody2> body = BodyOf(BoxShape());
    body->IGetFirstFace(&face);
  }
  // The body's own pointer has gone out of scope, so the face's reference is what keeps it alive.
  EXPECT_EQ(platform::LiveBodyCount(), before + 1);
  IBody2* body = nullptr;
  ASSERT_EQ(face->IGetBody(&body), S_OK);
  long n = 0;
  body->GetFaceCount(&n);
  EXPECT_EQ(n, 6);
  // IGetBody returned a reference of its own. The body goes away only with the face's release
  // after it.
  body->Release();
  face->Release();
  EXPECT_EQ(platform::LiveBodyCount(), before);
}

TEST(MathFactory, TransformsPointsAndVectors) {
  ComPtr<IMathUtility> math;
  ASSERT_EQ(platform::CreateMathUtility(math.Put()), S_OK);
  // Nine rotation values by rows, then the shift (1, 2, 3), then scale 1. The point (1, 0, 0)
  // turns to (0, 1, 0) and moves to (1, 3, 3).
  const double turn[16] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3, 1, 0, 0, 0};
  ComPtr<IMathTransform> t;
  ASSERT_EQ(math->CreateTransform(turn, t.Put()), S_OK);
  const double xyz[3] = {1, 0, 0};
  ComPtr<IMathPoint> p;
  math->CreatePoint(xyz, p.Put());
  ComPtr<IMathPoint> q;
  ASSERT_EQ(p->MultiplyTransform(t.Get(), q.Put()), S_OK);
  double r[3];
  q->GetArrayData(r);
  EXPECT_NEAR(r[0], 1, 1e-12);
  EXPECT_NEAR(r[1], 3, 1e-12);
  EXPECT_NEAR(r[2], 3, 1e-12);
  ComPtr<IMathTransform> inv, id;
  ASSERT_EQ(t->Inverse(inv.Put()), S_OK);
  ASSERT_EQ(t->Multiply(inv.Get(), id.Put()), S_OK);
  double v[16];
  id->GetArrayData(v);
  // A transform times its inverse must give rotation, shift and scale of the identity; the last
  // three of the sixteen values are not compared.
  const double identity[13] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 13; ++i) EXPECT_NEAR(v[i], identity[i], 1e-12) << i;
  // The fourth value decides the kind of object: with 0 there the result is a vector.
  const double w0[4] = {0, 0, 2, 0};
  ComPtr<IUnknown> object;
  ASSERT_EQ(math->CreateMathObject(w0, object.Put()), S_OK);
  EXPECT_TRUE(object.As<IMathVector>());
  // The first two rows, (1, 1, 0) and (0, 1, 0), are not perpendicular, so this is no rotation.
  // Creating from it fails with E_INVALIDARG, while setting it on an existing transform answers
  // S_FALSE.
  const double shear[16] = {1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  ComPtr<IMathTransform> bad;
  EXPECT_EQ(math->CreateTransform(shear, bad.Put()), E_INVALIDARG);
  EXPECT_EQ(t->SetArrayData(shear), S_FALSE);
}

}  // namespace
}  // namespace halvory::test
