/*
 * Tests the features of part documents: their definitions, faces, suppression, selection, textures
 * and names. A definition is a copy of a feature's parameters, read and set by name; changes reach
 * the document when ModifyDefinition writes the copy back, which also marks the document as
 * changed. Results are checked through the interfaces and, in places, against the document's own
 * records. Many out variables start at odd values such as -5 or 7, so that a refused call that
 * writes, or an accepted one that does not, is noticed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/IFace2.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/ITexture.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace {

using namespace halvory::host;
using com::ComPtr;

// Finds the feature's record by name and returns the host's object for its id. The name must
// exist, as the record is used without a check. Callers do not release this pointer, unlike those
// they get through out parameters.
IFeature* Feature(HostDocument* doc, const char* name) { return doc->FeatureObject(doc->FindFeatureByName(name)->id); }

TEST_F(HostTest, DefinitionFollowsTheTypesTable) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IFeatureData> data;
  ASSERT_EQ(Feature(doc, "Holes")->GetDefinition(data.Put()), S_OK);
  // The type table is the reference here: the definition of a hole feature has to list the same
  // parameters, in the same order and of the same kinds.
  const FeatureTypeSpec* spec = FindFeatureType("HoleWzd");
  long count = 0;
  data->GetParameterCount(&count);
  // Asserted because the loop uses positions in the definition as indexes into the table.
  ASSERT_EQ(size_t(count), spec->parameters->size());
  for (long i = 0; i < count; ++i) {
    BSTR name = nullptr;
    data->GetParameterName(i, &name);
    std::string n = Take(name);
    EXPECT_EQ(n, (*spec->parameters)[i].name);
    Bstr b(n);
    long kind = 0;
    data->GetParameterKind(b, &kind);
    EXPECT_EQ(kind, (*spec->parameters)[i].kind) << n;
  }
  Bstr diameter("Diameter"), size("Size"), holeCount("HoleCount"), nothing("Radius");
  double d = 0;
  data->GetDouble(diameter, &d);
  // Lengths are in metres, so 0.008 is 8 mm, which agrees with the size M8 read below.
  EXPECT_DOUBLE_EQ(d, 0.008);
  long n = 0;
  data->GetLong(holeCount, &n);
  EXPECT_EQ(n, 2);
  BSTR text = nullptr;
  data->GetText(size, &text);
  EXPECT_EQ(Take(text), "M8");
}

// A getter or setter of the wrong kind or an unknown name fails and leaves its out value.
TEST_F(HostTest, DefinitionRefusesWrongKindsAndNames) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IFeatureData> data;
  Feature(doc, "Fillet1")->GetDefinition(data.Put());
  // Radius holds a number, PropagateToTangentFaces is a flag, EdgeCount is not a floating-point
  // number, and Depth is no parameter of this feature. That gives both wrong kinds and a missing
  // name.
  Bstr radius("Radius"), edgeCount("EdgeCount"), missing("Depth"), propagate("PropagateToTangentFaces");
  long l = -5;
  EXPECT_EQ(data->GetLong(radius, &l), E_INVALIDARG);
  EXPECT_EQ(l, -5);
  double d = -5;
  EXPECT_EQ(data->GetDouble(edgeCount, &d), E_INVALIDARG);
  EXPECT_EQ(d, -5);
  EXPECT_EQ(data->GetDouble(missing, &d), E_INVALIDARG);
  BSTR t = nullptr;
  EXPECT_EQ(data->GetText(radius, &t), E_INVALIDARG);
  EXPECT_EQ(t, nullptr);
  VARIANT_BOOL b = 7;
  EXPECT_EQ(data->GetBool(radius, &b), E_INVALIDARG);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(data->SetDouble(missing, 1.0), E_INVALIDARG);
  EXPECT_EQ(data->SetBool(radius, VARIANT_TRUE), E_INVALIDARG);
  // Name and kind are right here, and the value alone is refused. A stored NaN would be unequal
  // even to itself.
  EXPECT_EQ(data->SetDouble(radius, std::nan("")), E_INVALIDARG);
  EXPECT_EQ(data->GetBool(propagate, &b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
}

TEST_F(HostTest, ModifyDefinitionWritesBackAndMarksDirty) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  IFeature* fillet = Feature(doc, "Fillet1");
  ComPtr<IFeatureData> data;
  fillet->GetDefinition(data.Put());
  Bstr radius("Radius");
  data->SetDouble(radius, 0.0025);
  // The copy changes nothing until it is written back.
  EXPECT_EQ(doc->FindFeatureByName("Fillet1")->parameters[0].second.number, 0.004);
  // -1 is VARIANT_TRUE, so the expected false has to be written by GetSaveFlag.
  VARIANT_BOOL dirty = -1;
  doc->GetSaveFlag(&dirty);
  EXPECT_EQ(dirty, VARIANT_FALSE);
  VARIANT_BOOL ok = 0;
  ASSERT_EQ(fillet->ModifyDefinition(data.Get(), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // The fillet's first parameter is its radius: 0.004 in the sample, and 0.0025 now that the copy
  // has been written back.
  EXPECT_EQ(doc->FindFeatureByName("Fillet1")->parameters[0].second.number, 0.0025);
  doc->GetSaveFlag(&dirty);
  EXPECT_EQ(dirty, VARIANT_TRUE);
  // A definition made for another feature is refused.
  VARIANT_BOOL ok2 = -1;
  EXPECT_EQ(Feature(doc, "Chamfer1")->ModifyDefinition(data.Get(), &ok2), E_INVALIDARG);
  EXPECT_EQ(ok2, VARIANT_FALSE);
}

TEST_F(HostTest, FeaturesListTheFacesTheyMade) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  // The plane and the sketch make no faces and have to answer 0, not fail or leave the count at
  // -1.
  struct Case {
    const char* feature;
    long faces;
  } cases[] = {{"Holes", 2}, {"Fillet1", 1}, {"Chamfer1", 2}, {"Front Plane", 0}, {"Sketch1", 0}};
  for (const Case& c : cases) {
    long n = -1;
    Feature(doc, c.feature)->GetFaceCount(&n);
    EXPECT_EQ(n, c.faces) << c.feature;
  }
  IFeature* holes = Feature(doc, "Holes");
  IFace2* faces[2] = {nullptr, nullptr};
  // The array size matches the 2 expected for Holes in the table. Each face comes with a reference
  // that the loop releases.
  holes->GetFaces(2, faces);
  for (IFace2* f : faces) {
    ASSERT_NE(f, nullptr);
    // The face knows its feature through the document.
    IFeature* owner = nullptr;
    EXPECT_EQ(doc->FeatureOfFace(platform::GetFaceTag(f), &owner), S_OK);
    EXPECT_EQ(owner, holes);
    if (owner) owner->Release();
    f->Release();
  }
  // A suppressed feature has no faces in that configuration.
  Bstr plain("Plain");
  VARIANT_BOOL ok = 0;
  // Fillet1 made one face in the configuration shown before. Under Plain the feature is still
  // found by name, but its count drops to 0.
  doc->ShowConfiguration2(plain, &ok);
  long n = -1;
  Feature(doc, "Fillet1")->GetFaceCount(&n);
  EXPECT_EQ(n, 0);
}

TEST_F(HostTest, SuppressionPerConfigurationAndSubFeatures) {
  HostDocument* doc = OpenSample("bentplate.crvprt");
  IFeature* flange = Feature(doc, "Edge-Flange1");
  IFeature* bend = Feature(doc, "Bend1");
  Bstr def("Default"), nope("Nope");
  VARIANT_BOOL ok = 0, s = 0;
  // The first argument is the new state, 0 to suppress and 1 to bring back, and the second names
  // the configuration. The later call with a null name clears the suppression in Default too.
  flange->SetSuppression(0, def, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  bend->IsSuppressed(&s);
  EXPECT_EQ(s, VARIANT_TRUE) << "sub-features follow their owner";
  VARIANT_BOOL bad = -1;
  EXPECT_EQ(flange->SetSuppression(0, nope, &bad), E_INVALIDARG);
  EXPECT_EQ(bad, VARIANT_FALSE);
  // The 16-bit states: option 1 the active configuration, option 3 the ones named.
  flange->SetSuppression(0, def, &ok);
  short states[2] = {5, 5};
  EXPECT_EQ(flange->IsSuppressed2(1, 0, nullptr, states), S_OK);
  // The states are 16-bit truth values: -1 is suppressed and 0 is not. The 5 set beforehand shows
  // whether a state was written at all.
  EXPECT_EQ(states[0], -1);
  BSTR names[2] = {def, nope};
  states[0] = 5;
  EXPECT_EQ(bend->IsSuppressed2(3, 1, names, states), S_OK);
  EXPECT_EQ(states[0], -1);
  states[0] = 5;
  // With a count of 1 just "Default" was read from the names. With 2 the unknown "Nope" is
  // included and the whole call is refused, so not even the valid first name gets a state.
  EXPECT_EQ(flange->IsSuppressed2(3, 2, names, states), E_INVALIDARG);
  EXPECT_EQ(states[0], 5) << "a refused call writes no state";
  // Option 2 is refused with the very arguments that option 1 accepts.
  EXPECT_EQ(flange->IsSuppressed2(2, 0, nullptr, states), E_INVALIDARG);
  flange->SetSuppression(1, nullptr, &ok);
  flange->IsSuppressed(&s);
  EXPECT_EQ(s, VARIANT_FALSE);
  EXPECT_EQ(flange->IsSuppressed2(3, 1, names, states), S_OK);
  EXPECT_EQ(states[0], 0);
}

TEST_F(HostTest, FeaturesSelectThemselves) {
  HostDocument* doc = OpenSample("bentplate.crvprt");
  ComPtr<ISelectionMgr> selection;
  doc->GetSelectionManager(selection.Put());
  ASSERT_TRUE(selection);
  VARIANT_BOOL ok = 5;
  ASSERT_EQ(Feature(doc, "Edge-Flange1")->Select2(VARIANT_FALSE, 0, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  ASSERT_EQ(Feature(doc, "Base-Flange1")->Select2(VARIANT_TRUE, 2, &ok), S_OK);
  long count = 0, type = 0;
  // The two features were selected with different second arguments, 0 and 2, and the -1 here takes
  // in both.
  selection->GetSelectedObjectCount2(-1, &count);
  EXPECT_EQ(count, 2);
  selection->GetSelectedObjectType3(1, -1, &type);
  EXPECT_EQ(type, kSelFeature);
  // Not appending: the selection holds the feature alone.
  ASSERT_EQ(Feature(doc, "Base-Flange1")->Select2(VARIANT_FALSE, 0, &ok), S_OK);
  selection->GetSelectedObjectCount2(-1, &count);
  EXPECT_EQ(count, 1);
}

TEST_F(HostTest, TexturesAnswerPerConfiguration) {
  HostDocument* doc = OpenSample("bentplate.crvprt");
  host::ConfigurationRecord second;
  second.name = "Second";
  second.parent = "Default";
  // The configuration and the textures are written straight into the model, so the test needs no
  // sample that has them.
  doc->Model().configurations.push_back(second);
  for (auto& f : doc->Model().features) {
    if (f.name == "Edge-Flange1") {
      f.textures[""] = {"oak", "", 2.0, 30.0, false};
      // The key is in lower case, the configuration is called "Second" and the test asks for
      // "SECOND", so the lookup ignores case. A configuration with no entry of its own, such as
      // Default, gets the other texture.
      f.textures["second"] = {"steel", "/tex/steel.png", 0.5, 90.0, true};
    }
  }
  struct Row {
    const char* configuration;
    const char* name;
    long status;
    const char* file;
    double scale, degrees;
    short blend;
  };
  // The status is 1 for the texture with an image file and 0 for the one without. The blend flag
  // comes back as a 16-bit truth value, so true is -1.
  const Row rows[] = {{"", "oak", 0, "", 2.0, 30.0, 0},  // the active configuration: every configuration's
                      {"Default", "oak", 0, "", 2.0, 30.0, 0},
                      {"SECOND", "steel", 1, "/tex/steel.png", 0.5, 90.0, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.configuration);
    ComPtr<ITexture> t;
    ASSERT_EQ(Feature(doc, "Edge-Flange1")->GetTextureIn(Bstr(r.configuration), t.Put()), S_OK);
    ASSERT_TRUE(t);
    BSTR name = nullptr, file = nullptr;
    ASSERT_EQ(t->GetName(&name), S_OK);
    std::string n = Take(name);
    EXPECT_EQ(n, r.name);
    long status = -1;
    // The image is asked for by the texture's own name, which is why the name is read first and
    // passed back in. Any other name, as below, is refused.
    ASSERT_EQ(t->GetImageFile(Bstr(n), &status, &file), S_OK);
    EXPECT_EQ(status, r.status);
    EXPECT_EQ(Take(file), r.file);
    EXPECT_EQ(t->GetImageFile(Bstr("other"), &status, &file), E_INVALIDARG);
    double d = -1;
    t->GetScale(&d);
    EXPECT_EQ(d, r.scale);
    t->GetAngle(&d);
    EXPECT_EQ(d, r.degrees);
    short blend = 5;
    t->GetBlendColour(&blend);
    EXPECT_EQ(blend, r.blend);
  }
  // No texture: S_FALSE and null; an unknown configuration is refused.
  ITexture* none = reinterpret_cast<ITexture*>(1);
  EXPECT_EQ(Feature(doc, "Bend1")->GetTextureIn(nullptr, &none), S_FALSE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(Feature(doc, "Edge-Flange1")->GetTextureIn(Bstr("Nope"), &none), E_INVALIDARG);
}

TEST_F(HostTest, RenamingKeepsNamesUnique) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  // "holes" differs from the existing "Holes" in case alone, so a name counts as taken whatever
  // its case.
  Bstr taken("holes"), fresh("MountingHoles");
  VARIANT_BOOL ok = -1;
  Feature(doc, "Fillet1")->SetName(taken, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  IFeature* holes = Feature(doc, "Holes");
  holes->SetName(fresh, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  IFeature* again = nullptr;
  doc->FeatureByName(fresh, &again);
  // The new name leads to the same object as before, so pointers to a feature stay good when it is
  // renamed.
  EXPECT_EQ(again, holes);
  // FeatureByName hands out a reference of its own, so this one is released while `holes` is not.
  again->Release();
}

}  // namespace
}  // namespace halvory::test
