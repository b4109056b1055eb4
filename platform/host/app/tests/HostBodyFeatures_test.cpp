// Body features made from bodies, feature-tree folders made from the selection, and the
// suppression of a folder with its features in every configuration or in named ones: what the
// part keeps, in memory and through its file.

#include "platform/host/IFace2.h"
#include "platform/host/IModeler.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::test {
namespace {

using namespace halvory::host;

// Adds box bodies to sample parts as features, groups features into folders and suppresses them,
// then checks the part in memory and, for bodies and folders, again after a save, close and
// reopen. Volumes are taken at density 1.0 from the fourth mass value, with -1.0 standing for a
// null body or a failed call so that it can never match a real volume. The boxes have known sizes,
// so the volume a feature must add is known beforehand. Folder contents are compared as lists of
// names, which checks membership and order together.
double BodyVolume(IBody2* body) {
  double values[12] = {};
  return body && SUCCEEDED(body->IGetMassProperties(1.0, values)) ? values[3] : -1.0;
}

// The last three values are the edge lengths, so the block's volume is size cubed. Results are not
// checked here: a null block is refused by CreateFeatureFromBody3 with S_FALSE, and the caller's
// S_OK assertion fails.
ComPtr<IBody2> Block(double x, double y, double z, double size) {
  ComPtr<IModeler> modeller;
  platform::CreateModeler(modeller.Put());
  const double values[9] = {x, y, z, 0, 0, 1, size, size, size};
  ComPtr<IBody2> block;
  modeller->ICreateBodyFromBox(values, block.Put());
  return block;
}

long SolidCount(HostDocument* doc) {
  long count = 0;
  doc->GetBodyCount(kBodySolid, &count);
  return count;
}

// Follows the chain of siblings until a call leaves the pointer empty. Each turn uses a new next
// pointer, so nothing is left in it from the turn before.
std::vector<std::string> SubFeatureNames(IFeature* folder) {
  std::vector<std::string> names;
  ComPtr<IFeature> sub;
  folder->GetFirstSubFeature(sub.Put());
  while (sub) {
    BSTR name = nullptr;
    sub->GetName(&name);
    names.push_back(Take(name));
    ComPtr<IFeature> next;
    sub->GetNextSubFeature(next.Put());
    sub = std::move(next);
  }
  return names;
}

// A body feature is a copy of the body that the part keeps, through its file too; other
// arguments are refused and change nothing.
TEST_F(HostTest, BodyFeaturesKeepTheirBodiesThroughTheFile) {
  HostDocument* doc = OpenSample("pin.crvprt");
  const long before = SolidCount(doc);
  const double partVolume = PartVolume(doc);
  ComPtr<IBody2> block = Block(0.1, 0.1, 0.1, 0.02);
  struct Refused {
    IBody2* body;
    VARIANT_BOOL surface;
    long options;
  };
  // Each row differs from the accepted call below (the block, VARIANT_FALSE, 1) in one argument,
  // so each refusal has a single cause.
  for (const Refused& r : {Refused{nullptr, VARIANT_FALSE, 1}, Refused{block.Get(), VARIANT_TRUE, 1},
                           Refused{block.Get(), VARIANT_FALSE, 0}}) {
    ComPtr<IFeature> none;
    EXPECT_EQ(doc->CreateFeatureFromBody3(r.body, r.surface, r.options, none.Put()), S_FALSE);
    EXPECT_FALSE(none);
  }
  EXPECT_EQ(SolidCount(doc), before);

  ComPtr<IFeature> feature;
  ASSERT_EQ(doc->CreateFeatureFromBody3(block.Get(), VARIANT_FALSE, 1, feature.Put()), S_OK);
  ASSERT_TRUE(feature);
  BSTR type = nullptr;
  feature->GetTypeName2(&type);
  EXPECT_EQ(Take(type), "BaseBody");
  VARIANT_BOOL renamed = VARIANT_FALSE;
  // With a name of its own, the feature found after reopening shows that the file kept the rename
  // too.
  ASSERT_EQ(feature->SetName(Bstr("Common1-1"), &renamed), S_OK);
  EXPECT_EQ(SolidCount(doc), before + 1);
  // The block's edge is 0.02, and 0.02 cubed is 8e-6.
  EXPECT_NEAR(PartVolume(doc), partVolume + 8e-6, 1e-12) << "the part gained the block";
  EXPECT_NEAR(BodyVolume(doc->Bodies().back().Get()), 8e-6, 1e-15);
  EXPECT_NE(doc->Bodies().back().Get(), block.Get()) << "the part holds a copy";
  // Its faces are the feature's.
  ComPtr<IFace2> face;
  // Goes from the new body to a face and from the face to its feature, which must report the new
  // name.
  doc->Bodies().back()->IGetFirstFace(face.Put());
  ComPtr<IFeature> owner;
  ASSERT_EQ(face->IGetFeature(owner.Put()), S_OK);
  BSTR ownerName = nullptr;
  owner->GetName(&ownerName);
  EXPECT_EQ(Take(ownerName), "Common1-1");
  VARIANT_BOOL selected = VARIANT_FALSE;
  EXPECT_EQ(doc->SelectByID2(Bstr("Common1-1"), Bstr("BODYFEATURE"), 0, 0, 0, VARIANT_FALSE, 0, &selected), S_OK);
  EXPECT_EQ(selected, VARIANT_TRUE);

  // The path is copied first, since doc is not used again once the document is closed.
  const std::string path = doc->Path();
  long errors = 0, warnings = 0;
  VARIANT_BOOL saved = VARIANT_FALSE;
  ASSERT_EQ(doc->Save3(0, &errors, &warnings, &saved), S_OK);
  ASSERT_EQ(saved, VARIANT_TRUE);
  m_app->CloseDocument(doc);
  HostDocument* again = Open(path);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(SolidCount(again), before + 1);
  ASSERT_TRUE(FeatureNamed(again, "Common1-1"));
  EXPECT_NEAR(BodyVolume(again->Bodies().back().Get()), 8e-6, 1e-15);
}

// A folder takes the selected top-level features in tree order and stands where the first of
// them stood; without a selection, or of another type, there is none.
TEST_F(HostTest, FoldersHoldTheSelectedFeatures) {
  HostDocument* doc = OpenSample("pin.crvprt");
  std::vector<ComPtr<IFeature>> made;
  for (int i = 0; i < 3; ++i) {
    ComPtr<IFeature> f;
    // The blocks stand at x = 0.1, 0.2 and 0.3 with edges of 0.01, so they stay apart as separate
    // solids.
    ASSERT_EQ(doc->CreateFeatureFromBody3(Block(0.1 * (i + 1), 0, 0, 0.01).Get(), VARIANT_FALSE, 1, f.Put()), S_OK);
    made.push_back(f);
  }
  ComPtr<IFeatureManager> manager;
  ASSERT_EQ(doc->GetFeatureManager(manager.Put()), S_OK);
  ComPtr<IFeature> folder;
  EXPECT_EQ(manager->InsertFeatureTreeFolder2(2, folder.Put()), S_FALSE) << "nothing selected";
  VARIANT_BOOL ok = VARIANT_FALSE;
  // Selected out of order: the folder keeps the tree's order.
  made[2]->Select2(VARIANT_FALSE, 0, &ok);
  // VARIANT_TRUE adds to the selection, while the VARIANT_FALSE above started a new one.
  made[0]->Select2(VARIANT_TRUE, 0, &ok);
  EXPECT_EQ(manager->InsertFeatureTreeFolder2(1, folder.Put()), S_FALSE) << "another type";
  ASSERT_EQ(manager->InsertFeatureTreeFolder2(2, folder.Put()), S_OK);
  ASSERT_TRUE(folder);
  BSTR type = nullptr;
  folder->GetTypeName2(&type);
  EXPECT_EQ(Take(type), "FtrFolder");
  folder->SetName(Bstr("Results1"), &ok);
  // Body-Feature2 was not selected and stays outside, although it stands between the two in the
  // tree.
  EXPECT_EQ(SubFeatureNames(folder.Get()), (std::vector<std::string>{"Body-Feature1", "Body-Feature3"}));
  // A folder of folders.
  doc->ClearSelection2(VARIANT_TRUE);
  folder->Select2(VARIANT_FALSE, 1, &ok);
  made[1]->Select2(VARIANT_TRUE, 1, &ok);
  ComPtr<IFeature> group;
  ASSERT_EQ(manager->InsertFeatureTreeFolder2(2, group.Put()), S_OK);
  // Results1 took the place of Body-Feature1, so it comes before Body-Feature2.
  EXPECT_EQ(SubFeatureNames(group.Get()), (std::vector<std::string>{"Results1", "Body-Feature2"}));
  long count = 0;
  manager->GetFeatureCount(VARIANT_TRUE, &count);
  // The array is sized by a count asked with the same VARIANT_TRUE. The pointers come back raw,
  // each with a reference that the loop below releases.
  std::vector<IFeature*> top(size_t(count), nullptr);
  manager->GetFeatures(VARIANT_TRUE, count, top.data());
  BSTR last = nullptr;
  top.back()->GetName(&last);
  EXPECT_EQ(Take(last), "Folder1") << "the group stands where its first feature stood: last";
  for (IFeature* f : top) f->Release();

  const std::string path = doc->Path();
  long errors = 0, warnings = 0;
  ASSERT_EQ(doc->Save3(0, &errors, &warnings, &ok), S_OK);
  m_app->CloseDocument(doc);
  HostDocument* again = Open(path);
  // Results1 now lies inside the group, so this lookup must reach nested folders as well.
  ComPtr<IFeature> kept = FeatureNamed(again, "Results1");
  ASSERT_TRUE(kept);
  EXPECT_EQ(SubFeatureNames(kept.Get()), (std::vector<std::string>{"Body-Feature1", "Body-Feature3"}));
}

// A folder's suppression reaches its features: in every configuration (option 2), or only in
// the configurations named (option 3); a name the part lacks changes nothing.
TEST_F(HostTest, FolderSuppressionPerConfiguration) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IFeature> feature;
  ASSERT_EQ(doc->CreateFeatureFromBody3(Block(0.3, 0, 0, 0.01).Get(), VARIANT_FALSE, 1, feature.Put()), S_OK);
  VARIANT_BOOL ok = VARIANT_FALSE;
  feature->Select2(VARIANT_FALSE, 0, &ok);
  ComPtr<IFeatureManager> manager;
  doc->GetFeatureManager(manager.Put());
  ComPtr<IFeature> folder;
  ASSERT_EQ(manager->InsertFeatureTreeFolder2(2, folder.Put()), S_OK);
  // Asks about a named configuration without making it the active one.
  auto suppressed = [](IFeature* f, const char* configuration) {
    VARIANT_BOOL s = VARIANT_FALSE;
    f->IsSuppressedIn(Bstr(configuration), &s);
    return s != VARIANT_FALSE;
  };
  // The caller keeps ownership of the names it passes, so they are freed here after the call.
  BSTR unknown[1] = {SysAllocString("NoSuchConfiguration")};
  EXPECT_EQ(folder->SetSuppression2(0, 3, 1, unknown, &ok), E_INVALIDARG);
  EXPECT_EQ(ok, VARIANT_FALSE);
  SysFreeString(unknown[0]);
  EXPECT_EQ(folder->SetSuppression2(0, 1, 0, nullptr, &ok), E_INVALIDARG) << "another option";
  // Neither refused call may have suppressed the feature in either configuration.
  for (const char* c : {"Default", "Plain"}) EXPECT_FALSE(suppressed(feature.Get(), c)) << c;

  // The first argument is 0 to suppress and 1 to unsuppress; option 2 needs no names, hence the
  // zero count and null array.
  ASSERT_EQ(folder->SetSuppression2(0, 2, 0, nullptr, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  for (const char* c : {"Default", "Plain"}) {
    EXPECT_TRUE(suppressed(folder.Get(), c)) << c;
    EXPECT_TRUE(suppressed(feature.Get(), c)) << c;
  }
  BSTR plain[1] = {SysAllocString("Plain")};
  // Starting from suppressed everywhere, this frees "Plain" alone, so "Default" has to stay as it
  // was.
  ASSERT_EQ(folder->SetSuppression2(1, 3, 1, plain, &ok), S_OK);
  SysFreeString(plain[0]);
  EXPECT_TRUE(suppressed(feature.Get(), "Default"));
  EXPECT_FALSE(suppressed(feature.Get(), "Plain"));
  EXPECT_FALSE(suppressed(folder.Get(), "Plain"));
}

}  // namespace
}  // namespace halvory::test
