// The further document requests (lights, dependency count, summary texts, the option object),
// the feature tree's item list and freeze bar, and replacing a component's model: identity of
// what they hand out, reference counts, and presets left alone by refused or failed requests.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ctime>
#include <regex>

#include "platform/com/ConnectionPoint.h"
#include "platform/host/HostEvents.h"
#include "platform/host/IModelDocServices.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/win/RequestLog.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/win/Files.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
namespace requestlog = platform::requestlog;
using namespace halvory::host;
using com::ComPtr;

// HostDocument has several interfaces, so the cast names the one to ask through. The answer holds
// a reference of its own: in a call such as Services(doc)->GetOption it is given back at the end
// of the statement.
ComPtr<IModelDocServices> Services(HostDocument* doc) {
  return Query<IModelDocServices>(static_cast<IModelDoc*>(doc));
}

// The reference count of any COM object as AddRef and Release report it.
ULONG Refs(IUnknown* p) {
  // The pair leaves the count as it was. An object held once goes to 2, and Release answers 1.
  p->AddRef();
  return p->Release();
}

// The components come in the order of the assembly file. The tests on the sample assembly rely on
// it: index 0 is the bracket and index 1 the pin.
std::vector<ComPtr<IComponent2>> TopComponents(HostDocument* doc) { return Children(Root(doc).Get()); }

// Take turns the BSTR into a string and frees it, so nothing is left to release here.
std::string ComponentPath(IComponent2* c) {
  BSTR path = nullptr;
  c->GetPathName(&path);
  return Take(path);
}

// ---- The services and option objects -----------------------------------------------------

TEST_F(HostTest, ServicesAndOptionsAreOneObjectThatHoldsTheDocument) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ASSERT_NE(doc, nullptr) << m_app->LastError();
  // The count before anything is asked is the base for the comparisons below, since the
  // application holds references of its own.
  const ULONG docRefs = doc->RefCount();
  {
    ComPtr<IModelDocServices> a = Services(doc), b = Services(doc);
    ASSERT_TRUE(a);
    EXPECT_EQ(a.Get(), b.Get()) << "asked twice while held: the same object";
    EXPECT_EQ(Refs(a.Get()), 2u);
    EXPECT_EQ(doc->RefCount(), docRefs + 1) << "the services object holds the document once";
    // Every other interface is the document's own.
    EXPECT_EQ(Query<IUnknown>(a.Get()).Get(), Query<IUnknown>(static_cast<IModelDoc*>(doc)).Get());
    // The query goes from the services object to the document and back, and must land on the same
    // two pointers. That is what COM identity asks of an object that is handed out separately.
    EXPECT_EQ(Query<IModelDoc2>(a.Get()).Get(), doc->AsModelDoc2());
    EXPECT_EQ(Query<IModelDocServices>(doc->AsModelDoc2()).Get(), a.Get());

    ComPtr<IDocumentOptions> o1, o2;
    ASSERT_EQ(a->GetDocumentOptions(o1.Put()), S_OK);
    ASSERT_EQ(a->GetDocumentOptions(o2.Put()), S_OK);
    EXPECT_EQ(o1.Get(), o2.Get());
    EXPECT_EQ(Refs(o1.Get()), 2u);
    // One reference comes from the services object and one from the option object. Asking twice
    // for either adds none.
    EXPECT_EQ(doc->RefCount(), docRefs + 2);
  }
  EXPECT_EQ(doc->RefCount(), docRefs) << "every reference came back";

  // The option object outlives the services object that made it and still answers.
  ComPtr<IDocumentOptions> options;
  // The services object made in this statement is released at its end, so the option object stands
  // alone from here on and has to keep the document by itself.
  Services(doc)->GetDocumentOptions(options.Put());
  VARIANT_BOOL on = 7;
  EXPECT_EQ(options->GetOption(&on), S_OK);
  EXPECT_EQ(on, VARIANT_FALSE);
}

// The option is set on one of two open documents, then read through injected answers, after
// closing and after reopening. The presets 5 show which requests wrote nothing.
TEST_F(HostTest, DocumentOptionIsPerDocumentAndNotKeptInTheFile) {
  HostDocument* part = OpenSample("bracket.crvprt");
  HostDocument* pin = Open(m_dir.File("pin.crvprt"));
  ASSERT_TRUE(part && pin);
  ComPtr<IDocumentOptions> options, other;
  Services(part)->GetDocumentOptions(options.Put());
  Services(pin)->GetDocumentOptions(other.Put());
  VARIANT_BOOL ok = 0, on = 0;
  ASSERT_EQ(options->SetOption(VARIANT_TRUE, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  options->GetOption(&on);
  EXPECT_EQ(on, VARIANT_TRUE);
  other->GetOption(&on);
  EXPECT_EQ(on, VARIANT_FALSE) << "another document keeps its own";

  {
    // The log scope surrounds the injections, so they end with this block. An injected failure
    // must leave the preset, and an injected answer must not touch the stored option.
    requestlog::Scope log;
    requestlog::InjectFailure("IDocumentOptions::GetOption");
    on = 5;
    EXPECT_EQ(options->GetOption(&on), E_FAIL);
    EXPECT_EQ(on, 5);
    requestlog::ClearInjections();
    // The answer 0 is injected for one request. The first read therefore gives VARIANT_FALSE, and
    // the second shows the stored VARIANT_TRUE again.
    requestlog::InjectAnswer("IDocumentOptions::GetOption", 0, 1);
    options->GetOption(&on);
    EXPECT_EQ(on, VARIANT_FALSE);
    options->GetOption(&on);
    EXPECT_EQ(on, VARIANT_TRUE);
  }

  // Closing forgets it: the option object answers E_UNEXPECTED, a reopened document is off.
  const std::string path = part->Path();
  // The path was copied above because the document must not be used once it is closed.
  m_app->CloseDocument(part);
  on = 5;
  EXPECT_EQ(options->GetOption(&on), E_UNEXPECTED);
  EXPECT_EQ(on, 5);
  EXPECT_EQ(options->SetOption(VARIANT_FALSE, &ok), E_UNEXPECTED);
  HostDocument* again = Open(path);
  ASSERT_NE(again, nullptr);
  ComPtr<IDocumentOptions> fresh;
  Services(again)->GetDocumentOptions(fresh.Put());
  fresh->GetOption(&on);
  EXPECT_EQ(on, VARIANT_FALSE);
}

// ---- External references and custom property types --------------------------------------

TEST_F(HostTest, ExternalReferencesAndPropertyTypesAreKeptInTheFile) {
  HostDocument* part = OpenSample("bracket.crvprt");
  ASSERT_NE(part, nullptr);
  ComPtr<IFeature> feature;
  static_cast<IModelDoc*>(part)->FirstFeature(feature.Put());
  ASSERT_TRUE(feature);
  ComPtr<IModelDocServices> services = Services(part);
  VARIANT_BOOL ok = 0;
  // The first argument names the owner of the reference: null stands for the document, a feature
  // for itself. The two lists are kept apart, which is why each count after reopening is 1 and not
  // 2.
  services->AddExternalReference(nullptr, Bstr("base.crvprt"), Bstr("/m/base.crvprt"), kExternalRefOutOfContext, &ok);
  EXPECT_TRUE(ok);
  services->AddExternalReference(feature.Get(), Bstr("skin.crvprt"), Bstr("/m/skin.crvprt"), kExternalRefBroken, &ok);
  EXPECT_TRUE(ok);
  IModelDoc2* doc2 = part;
  doc2->AddCustomInfo(Bstr(""), Bstr("Mass"), Bstr("12"), &ok);
  // The property was added as "Mass" and is found as "MASS": names compare without case.
  doc2->SetCustomInfoType(Bstr(""), Bstr("MASS"), kCustomInfoNumber, &ok);
  EXPECT_TRUE(ok);
  // The refused type must leave the number type set just before, which is what the reopened file
  // is asked for.
  doc2->SetCustomInfoType(Bstr(""), Bstr("Mass"), 7, &ok);
  EXPECT_FALSE(ok) << "no such type";
  long errors = 0, warnings = 0;
  const std::string path = m_dir.File("refs.crvprt");
  doc2->SaveAs4(Bstr(path), 0, &errors, &warnings, &ok);
  ASSERT_TRUE(ok);
  // Closing first makes the next Open read the file. With the document still open, the test could
  // be looking at what is in memory.
  m_app->CloseDocument(part);

  HostDocument* again = Open(path);
  ASSERT_NE(again, nullptr);
  services = Services(again);
  long count = -1;
  EXPECT_EQ(services->GetExternalReferenceCount(nullptr, &count), S_OK);
  EXPECT_EQ(count, 1);
  // A reference takes two texts, its name and then its path, and one status. Reference i is at
  // texts[2i] and texts[2i + 1], so room for 2 references needs 4 texts and 2 statuses.
  BSTR texts[4] = {};
  long statuses[2] = {-1, -1}, written = -1;
  EXPECT_EQ(services->ListExternalReferences(nullptr, 2, texts, statuses, &written), S_OK);
  ASSERT_EQ(written, 1);
  EXPECT_EQ(Take(texts[0]), "base.crvprt");
  EXPECT_EQ(Take(texts[1]), "/m/base.crvprt");
  EXPECT_EQ(statuses[0], kExternalRefOutOfContext);
  ComPtr<IFeature> first;
  static_cast<IModelDoc*>(again)->FirstFeature(first.Put());
  EXPECT_EQ(services->GetExternalReferenceCount(first.Get(), &count), S_OK);
  EXPECT_EQ(count, 1) << "the feature's own";
  // Room for none: nothing written.
  EXPECT_EQ(services->ListExternalReferences(first.Get(), 0, nullptr, nullptr, &written), S_OK);
  EXPECT_EQ(written, 0);
  long type = -1;
  IModelDoc2* again2 = again;
  EXPECT_EQ(again2->GetCustomInfoType(Bstr(""), Bstr("mass"), &type), S_OK);
  EXPECT_EQ(type, kCustomInfoNumber);
  type = -1;
  EXPECT_EQ(again2->GetCustomInfoType(Bstr(""), Bstr("Nothing"), &type), E_INVALIDARG);
  EXPECT_EQ(type, -1);
  // Deleting the property forgets its type.
  again2->DeleteCustomInfo(Bstr(""), Bstr("Mass"), &ok);
  // The same name is added again with the same value. If its type had been left behind, the number
  // type would show up here instead of text.
  again2->AddCustomInfo(Bstr(""), Bstr("Mass"), Bstr("12"), &ok);
  again2->GetCustomInfoType(Bstr(""), Bstr("Mass"), &type);
  EXPECT_EQ(type, kCustomInfoText);
}

// An assembly answers the references of its components' documents (their own), and adds
// them there; a document that is no component's stays refused.
TEST_F(HostTest, AssemblyAnswersTheReferencesOfItsComponentsDocuments) {
  HostDocument* assembly = OpenSample("bracket-pin.crvasm");
  ASSERT_NE(assembly, nullptr);
  // Opening the assembly has opened its components' documents too, so the bracket is found without
  // being opened by the test.
  HostDocument* bracket = m_app->FindDocument(m_dir.File("bracket.crvprt"));
  ASSERT_NE(bracket, nullptr);
  VARIANT_BOOL ok = 0;
  Services(bracket)->AddExternalReference(nullptr, Bstr("base.crvprt"), Bstr("/m/base.crvprt"), kExternalRefBroken, &ok);
  ASSERT_TRUE(ok);
  ComPtr<IModelDocServices> services = Services(assembly);
  long count = -1;
  // The owner given here is a component's document. It is recognised by either of its interfaces:
  // the count asks with IModelDoc and the list below with IModelDoc2.
  EXPECT_EQ(services->GetExternalReferenceCount(bracket->AsModelDoc(), &count), S_OK);
  EXPECT_EQ(count, 1);
  BSTR texts[2] = {};
  long statuses[1] = {-1}, written = -1;
  EXPECT_EQ(services->ListExternalReferences(bracket->AsModelDoc2(), 1, texts, statuses, &written), S_OK);
  ASSERT_EQ(written, 1);
  EXPECT_EQ(Take(texts[0]), "base.crvprt");
  EXPECT_EQ(Take(texts[1]), "/m/base.crvprt");
  EXPECT_EQ(statuses[0], kExternalRefBroken);
  EXPECT_EQ(services->GetExternalReferenceCount(nullptr, &count), S_OK);
  EXPECT_EQ(count, 0) << "the assembly's own";
  HostDocument* pin = m_app->FindDocument(m_dir.File("pin.crvprt"));
  // The request goes to the assembly but the reference is stored with the pin. The two checks on
  // the models show that the assembly's own list stays empty.
  services->AddExternalReference(pin->AsModelDoc(), Bstr("rod.crvprt"), Bstr("/m/rod.crvprt"), kExternalRefInContext, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(pin->Model().externalReferences.size(), 1u);
  EXPECT_TRUE(assembly->Model().externalReferences.empty());
  // This document is open in the application as well, so being open is not enough: it must belong
  // to a component. The refused request leaves the count at -1.
  HostDocument* other = OpenSample("housing.crvprt");
  count = -1;
  EXPECT_EQ(services->GetExternalReferenceCount(other->AsModelDoc(), &count), E_INVALIDARG);
  EXPECT_EQ(count, -1);
}

// ---- Lights ---------------------------------------------------------------------------------

struct Light {
  double ambient, diffuse, specular;
  long colour;
  VARIANT_BOOL enabled, fixed;
  std::array<double, 3> direction;
  // The comparison is exact, doubles included. The tests therefore ask that light values come back
  // bit for bit, from memory as well as from a file.
  bool operator==(const Light&) const = default;
};

// These values mark outputs that were not written: 9 is neither VARIANT_TRUE nor VARIANT_FALSE,
// and the sample lights have no direction of three times -1. A light that still equals this was
// left alone as a whole.
constexpr Light kPreset{-1, -1, -1, -1, 9, 9, {-1, -1, -1}};

// The return value is the request's result: 1 for a light that exists, 0 for none, and -5 when the
// request failed before writing it. A caller that needs to tell failures apart passes hr as well.
long GetLight(IModelDocServices* s, long id, Light& l, HRESULT* hr = nullptr) {
  long result = -5;
  HRESULT r = s->GetDirectionLightProperties(id, &l.ambient, &l.diffuse, &l.specular, &l.colour, &l.enabled,
                                             &l.fixed, l.direction.data(), &result);
  if (hr) *hr = r;
  return result;
}

TEST_F(HostTest, DirectionLightsAnswerOnlyForTheirIds) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IModelDocServices> s = Services(doc);
  struct Case {
    long id;
    long result;
  };
  // The sample has three directional lights, numbered from 0. The ids 3 and -1 lie just outside
  // that range.
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 1}, Case{3, 0}, Case{-1, 0}, Case{100, 0}}) {
    Light l = kPreset;
    EXPECT_EQ(GetLight(s.Get(), c.id, l), c.result) << "light " << c.id;
    if (c.result == 0) {
      EXPECT_EQ(l, kPreset) << "light " << c.id << ": nothing written";
    } else {
      EXPECT_TRUE(l.enabled == VARIANT_TRUE || l.enabled == VARIANT_FALSE) << "light " << c.id;
      EXPECT_NE(l.direction, kPreset.direction) << "light " << c.id;
    }
  }

  // A light set is read back; the other lights and other documents keep theirs.
  Light before1 = kPreset;
  // Light 1 is noted before light 0 is changed, so that a write to the wrong light would be seen.
  GetLight(s.Get(), 1, before1);
  const Light mine{0.1, 0.6, 0.3, 0x0000FF00, VARIANT_FALSE, VARIANT_TRUE, {0, 0, -1}};
  long result = -5;
  ASSERT_EQ(s->SetDirectionLightProperties(0, mine.ambient, mine.diffuse, mine.specular, mine.colour, mine.enabled,
                                           mine.fixed, mine.direction.data(), &result),
            S_OK);
  EXPECT_EQ(result, 1);
  Light back = kPreset, after1 = kPreset;
  GetLight(s.Get(), 0, back);
  GetLight(s.Get(), 1, after1);
  EXPECT_EQ(back, mine);
  EXPECT_EQ(after1, before1);
  HostDocument* pin = Open(m_dir.File("pin.crvprt"));
  Light pin0 = kPreset;
  GetLight(Services(pin).Get(), 0, pin0);
  // The pin's light 0 has the same id as the one just set, so this would fail if lights were
  // shared between documents.
  EXPECT_NE(pin0, mine);

  // No such light: result 0 and nothing changes.
  result = -5;
  EXPECT_EQ(s->SetDirectionLightProperties(3, 1, 1, 1, 0, VARIANT_TRUE, VARIANT_TRUE, mine.direction.data(), &result),
            S_OK);
  EXPECT_EQ(result, 0);
  Light none = kPreset;
  EXPECT_EQ(GetLight(s.Get(), 3, none), 0);

  // A failed request leaves every output as preset.
  requestlog::Scope log;
  // The failure is injected on an id that exists. Without it the request would write all outputs,
  // so the untouched preset shows that the failure comes before the first write.
  requestlog::InjectFailure("IModelDocServices::GetDirectionLightProperties");
  Light failed = kPreset;
  HRESULT hr = S_OK;
  EXPECT_EQ(GetLight(s.Get(), 0, failed, &hr), -5);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(failed, kPreset);
  requestlog::InjectFailure("IModelDocServices::SetDirectionLightProperties");
  result = -5;
  // The request carries zeros, unlike the values stored in light 0. The read after the injections
  // are cleared would show them if part of the request had been carried out.
  EXPECT_EQ(s->SetDirectionLightProperties(0, 0, 0, 0, 0, 0, 0, kPreset.direction.data(), &result), E_FAIL);
  EXPECT_EQ(result, -5);
  requestlog::ClearInjections();
  GetLight(s.Get(), 0, back);
  EXPECT_EQ(back, mine) << "the failed set changed nothing";
}

// The scene folder's lights in order, as type:name, with "(off)" for a suppressed one.
std::vector<std::string> SceneLights(HostDocument* doc) {
  // The walk has two steps: along the top-level features to the scene folder, then along the
  // folder's sub-features. Names and states are read through the interfaces a client would use,
  // not from the model.
  std::vector<std::string> out;
  ComPtr<IFeature> f;
  doc->FirstFeature(f.Put());
  while (f) {
    BSTR type = nullptr;
    f->GetTypeName2(&type);
    const bool folder = com::ToString(type) == "EnvFolder";
    SysFreeString(type);
    // Leaving the loop here keeps f on the folder. If the features run out instead, f ends null
    // and the list is returned empty.
    if (folder) break;
    ComPtr<IFeature> next;
    // The next feature is fetched into its own pointer first, because f must still hold the
    // current one while it is asked.
    f->GetNextFeature(next.Put());
    f = next;
  }
  if (!f) return out;
  ComPtr<IFeature> light;
  f->GetFirstSubFeature(light.Put());
  while (light) {
    BSTR type = nullptr, name = nullptr;
    light->GetTypeName2(&type);
    light->GetName(&name);
    VARIANT_BOOL off = VARIANT_FALSE;
    light->IsSuppressed(&off);
    out.push_back(com::ToString(type) + ":" + com::ToString(name) + (off ? " (off)" : ""));
    SysFreeString(type);
    SysFreeString(name);
    ComPtr<IFeature> next;
    light->GetNextSubFeature(next.Put());
    light = next;
  }
  return out;
}

// These are the values of a light without a direction. Comparison is exact, as for Light.
struct Ambient {
  double ambient, diffuse, specular;
  long colour;
  VARIANT_BOOL enabled, fixed;
  bool operator==(const Ambient&) const = default;
};

// The HRESULT is dropped; a failed request shows as -5, the value result starts with. A name that
// is no ambient light gives 0 and leaves the values as the caller preset them.
long GetAmbient(IModelDocServices* s, const char* name, Ambient& a) {
  long result = -5;
  s->GetAmbientLightProperties(Bstr(name), &a.ambient, &a.diffuse, &a.specular, &a.colour, &a.enabled, &a.fixed,
                               &result);
  return result;
}

// The test follows the lights from a new document, through a file that has none, to a sample whose
// lights are read, changed, selected, suppressed, saved and read again. Later steps build on the
// values set earlier, so their order matters.
TEST_F(HostTest, SceneLightsAreTheFoldersFeaturesNamedByIndex) {
  const std::vector<std::string> defaults{"AmbientLight:Ambient", "DirectionLight:Directional1",
                                          "DirectionLight:Directional2", "DirectionLight:Directional3"};
  IModelDoc2* fresh = nullptr;
  ASSERT_EQ(m_app->NewDocument(kDocPart, &fresh), S_OK);
  EXPECT_EQ(SceneLights(static_cast<HostDocument*>(fresh)), defaults);
  // NewDocument gave a reference into a raw pointer, so it is returned by hand.
  fresh->Release();
  // A file written without lights gets the default set.
  DocumentModel bare = DocumentModel::MakeNew(kDocPart);
  // Clearing the folder in the model and writing the text gives a file with a scene folder but no
  // lights in it.
  FindSceneFolder(bare)->subFeatures.clear();
  {
    // The inner block closes the stream, so the text is on disk before the file is opened.
    std::ofstream out(m_dir.File("bare.crvprt"));
    out << FormatDocumentText(bare);
  }
  HostDocument* old = Open(m_dir.File("bare.crvprt"));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(SceneLights(old), defaults);
  HostDocument* doc = OpenSample("bracket.crvprt");
  ASSERT_EQ(SceneLights(doc), defaults);
  ComPtr<IModelDocServices> s = Services(doc);

  struct NameCase {
    long index;
    HRESULT hr;
    std::string name;
  };
  // Index 0 is the ambient light and the directional ones follow from 1. Past either end the
  // answer is S_FALSE, which still counts as success, with an empty name.
  for (const NameCase& c : {NameCase{0, S_OK, "Ambient"}, NameCase{1, S_OK, "Directional1"},
                           NameCase{3, S_OK, "Directional3"}, NameCase{4, S_FALSE, ""}, NameCase{-1, S_FALSE, ""}}) {
    BSTR name = nullptr;
    EXPECT_EQ(s->GetLightSourceName(c.index, &name), c.hr) << "index " << c.index;
    EXPECT_EQ(com::ToString(name), c.name) << "index " << c.index;
    SysFreeString(name);
  }

  // Each request answers only for its kind of light; the id-th directional light is the one
  // of that name.
  const Ambient aPreset{-1, -1, -1, -1, 9, 9};
  Ambient a = aPreset;
  // The name exists but belongs to a directional light, so the ambient request answers 0. The same
  // is checked the other way round below.
  EXPECT_EQ(GetAmbient(s.Get(), "Directional1", a), 0);
  EXPECT_EQ(a, aPreset);
  EXPECT_EQ(GetAmbient(s.Get(), "Nothing", a), 0);
  ASSERT_EQ(GetAmbient(s.Get(), "ambient", a), 1) << "names compare without case";
  EXPECT_EQ(a.enabled, VARIANT_TRUE);
  Light byName = kPreset, byId = kPreset;
  long result = -5;
  s->GetLightProperties(Bstr("Ambient"), &byName.ambient, &byName.diffuse, &byName.specular, &byName.colour,
                        &byName.enabled, &byName.fixed, byName.direction.data(), &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(byName, kPreset);
  s->GetLightProperties(Bstr("Directional2"), &byName.ambient, &byName.diffuse, &byName.specular, &byName.colour,
                        &byName.enabled, &byName.fixed, byName.direction.data(), &result);
  EXPECT_EQ(result, 1);
  // Ids count the directional lights from 0 while their names count from 1, so id 1 is
  // Directional2.
  GetLight(s.Get(), 1, byId);
  EXPECT_EQ(byName, byId);

  // Values written are read back; refused values change nothing.
  const Ambient mine{0.003, 0.1, 0.2, 0x00102030, VARIANT_TRUE, VARIANT_FALSE};
  ASSERT_EQ(s->SetAmbientLightProperties(Bstr("Ambient"), mine.ambient, mine.diffuse, mine.specular, mine.colour,
                                         mine.enabled, mine.fixed, &result),
            S_OK);
  EXPECT_EQ(result, 1);
  // NaN is tried beside a negative number because it compares false with everything: a plain test
  // for less than zero would let it through. The other arguments differ from the stored values, so
  // a partial write would show in the comparison that follows.
  for (double bad : {-0.5, std::nan("")}) {
    result = -5;
    s->SetAmbientLightProperties(Bstr("Ambient"), bad, 0, 0, 0, VARIANT_FALSE, VARIANT_FALSE, &result);
    EXPECT_EQ(result, 0) << bad;
  }
  Ambient back = aPreset;
  GetAmbient(s.Get(), "Ambient", back);
  EXPECT_EQ(back, mine);
  // This direction is not a unit vector, its length being about 0.83. The exact comparison after
  // reopening therefore also shows that directions are kept as given and not normalised.
  const Light dim{0, 0.002, 0.4, 0x00FFFFFF, VARIANT_TRUE, VARIANT_FALSE, {0.28799, -0.71807, -0.298223}};
  s->SetLightProperties(Bstr("Directional1"), dim.ambient, dim.diffuse, dim.specular, dim.colour, dim.enabled,
                        dim.fixed, dim.direction.data(), &result);
  EXPECT_EQ(result, 1);

  // A light is selected by name as "LIGHTS" and suppressed like a feature.
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc->SelectByID2(Bstr("Directional3"), Bstr("LIGHTS"), 0, 0, 0, VARIANT_FALSE, 0, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  doc->SelectByID2(Bstr("Front Plane"), Bstr("LIGHTS"), 0, 0, 0, VARIANT_FALSE, 0, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE) << "only lights";
  // This selection replaces the earlier one, since the append argument is VARIANT_FALSE. Just one
  // light is then suppressed, and the list after reopening marks Directional2 alone as off.
  doc->SelectByID2(Bstr("Directional2"), Bstr("LIGHTS"), 0, 0, 0, VARIANT_FALSE, 0, &ok);
  doc->EditSuppress2(&ok);
  EXPECT_EQ(ok, VARIANT_TRUE);

  // All of it is kept in the part file.
  long errors = 0, warnings = 0;
  ASSERT_EQ(doc->Save3(0, &errors, &warnings, &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE) << m_app->StatusText();
  const std::string path = doc->Path();
  m_app->CloseDocument(doc);
  // The services object of the closed document is given up; the reopened one is asked through its
  // own.
  s = nullptr;
  HostDocument* again = Open(path);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(SceneLights(again), (std::vector<std::string>{"AmbientLight:Ambient", "DirectionLight:Directional1",
                                                          "DirectionLight:Directional2 (off)",
                                                          "DirectionLight:Directional3"}));
  ComPtr<IModelDocServices> s2 = Services(again);
  back = aPreset;
  GetAmbient(s2.Get(), "Ambient", back);
  EXPECT_EQ(back, mine);
  Light d1 = kPreset;
  GetLight(s2.Get(), 0, d1);
  // Id 0 is the light that was written by the name Directional1, so the name and the id also agree
  // after a reload.
  EXPECT_EQ(d1, dim);
}

TEST_F(HostTest, SwitchingALightKeepsTheRegeneratedBody) {
  HostDocument* doc = OpenSample("housing.crvprt");
  ASSERT_EQ(doc->Bodies().size(), 1u);
  // Only the pointer is compared. The same object after the change means the body was kept, while
  // a rebuilt part gets a new one.
  IBody2* before = doc->Bodies().front().Get();
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc->SelectByID2(Bstr("Directional2"), Bstr("LIGHTS"), 0, 0, 0, VARIANT_FALSE, 0, &ok);
  doc->EditSuppress2(&ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  ASSERT_EQ(doc->Bodies().size(), 1u);
  EXPECT_EQ(doc->Bodies().front().Get(), before) << "a light makes no geometry: nothing is rebuilt";
  // A feature that makes geometry still rebuilds the body.
  doc->SelectByID2(Bstr("Corners"), Bstr("FEATURE"), 0, 0, 0, VARIANT_FALSE, 0, &ok);
  // This must hold before the suppression below, which acts on what is selected; otherwise the
  // light could still be the target.
  ASSERT_EQ(ok, VARIANT_TRUE);
  doc->EditSuppress2(&ok);
  ASSERT_EQ(doc->Bodies().size(), 1u);
  EXPECT_NE(doc->Bodies().front().Get(), before);
}

// Two features are suppressed and restored as one selection, then suppressed one by one. The
// results are compared through one of the mass properties, and the events through a sink that
// notes how often the part had been made when it was told.
TEST_F(HostTest, SuppressingSelectedFeaturesMakesThePartOnceAndTellsEachChangeAfter) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ASSERT_TRUE(doc);
  double full[12] = {}, plain[12] = {};
  long status = -1;
  ComPtr<IModelDocExtension> ext;
  doc->GetExtension(ext.Put());
  // The values of the full part are the reference. Index 3 is the value used to tell the states
  // apart.
  ext->GetMassProperties(1, &status, full);
  int events = 0;
  long bodiesMadeAtEvent = -1;
  // The sink looks at the document while the event is being raised. A listener that asks for
  // geometry at that moment must find the new part, so the number of regenerations is taken inside
  // the call.
  auto sink = ComPtr<com::EventSink>::Attach(new com::EventSink(kPartEventsIID, [&](com::DispatchCall& call) {
    if (call.Id() == kDocEventSuppressionChange) {
      ++events;
      bodiesMadeAtEvent = doc->Regenerations();
    }
    return S_OK;
  }));
  ComPtr<IConnectionPoint> point;
  DWORD cookie = 0;
  ASSERT_EQ(com::ConnectSink(static_cast<IModelDoc*>(doc), kPartEventsIID, static_cast<IDispatch*>(sink.Get()), point,
                             cookie),
            S_OK);
  double batched = 0;
  for (bool suppress : {true, false}) {
    SCOPED_TRACE(suppress);
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->SelectByID2(Bstr("Fillet1"), Bstr("BODYFEATURE"), 0, 0, 0, VARIANT_FALSE, 0, &ok);
    // VARIANT_TRUE adds the chamfer to the selection, so both features are selected for the one
    // request below.
    doc->SelectByID2(Bstr("Chamfer1"), Bstr("BODYFEATURE"), 0, 0, 0, VARIANT_TRUE, 0, &ok);
    ASSERT_EQ(ok, VARIANT_TRUE);
    events = 0;
    const long before = doc->Regenerations();
    ok = VARIANT_FALSE;
    ASSERT_EQ(suppress ? doc->EditSuppress2(&ok) : doc->EditUnsuppress2(&ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // One regeneration for both features; each change told once, with the part made already.
    EXPECT_EQ(doc->Regenerations(), before + 1);
    EXPECT_EQ(events, 2);
    // The number noted by the last event is compared. Had the event come before the part was made,
    // it would be before and not before + 1.
    EXPECT_EQ(bodiesMadeAtEvent, before + 1);
    ext->GetMassProperties(1, &status, plain);
    if (suppress) {
      batched = plain[3];
    } else {
      // Restoring both features brings back the value of the full part, within 1e-12.
      EXPECT_NEAR(plain[3], full[3], 1e-12);
    }
  }
  // Without this check the comparisons would prove nothing: features that change no value would
  // give equal results in all states.
  EXPECT_GT(std::abs(batched - full[3]), 1e-9);
  // The same two changes one at a time: a regeneration each, the same part.
  for (const char* name : {"Fillet1", "Chamfer1"}) {
    ComPtr<IFeature> f;
    doc->FeatureByName(Bstr(name), f.Put());
    ASSERT_TRUE(f) << name;
    VARIANT_BOOL ok = VARIANT_FALSE;
    // State 0 suppresses the feature through its own object, with no selection involved. The value
    // checked afterwards must agree with the one from the single request.
    f->SetSuppression(0, nullptr, &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
  }
  ext->GetMassProperties(1, &status, plain);
  EXPECT_NEAR(plain[3], batched, 1e-12);
  // The sink refers to locals of this test, so it is disconnected before they go.
  point->Unadvise(cookie);
}

// ---- Dependency count -----------------------------------------------------------------------

TEST_F(HostTest, DependencyCountListsEachReferredDocumentOnce) {
  OpenSample("bracket.crvprt");
  OpenSample("bracket-pin.crvasm");
  OpenSample("bracket.crvdrw");
  // An assembly holding the sample assembly twice and the bracket once: the top level
  // refers to two documents, the whole tree to three.
  const std::string top = m_dir.File("top.crvasm");
  // The components name their files without a folder, so they have to be found beside this file in
  // the test's folder.
  WriteAll(top, R"({"format": "corvane-assembly", "version": 1,
    "configurations": [{"name": "Default"}], "activeConfiguration": "Default", "features": [],
    "components": [
      {"name": "sub-1", "path": "bracket-pin.crvasm", "configuration": "Default"},
      {"name": "sub-2", "path": "bracket-pin.crvasm", "configuration": "Default"},
      {"name": "bracket-1", "path": "bracket.crvprt", "configuration": "Default"}]})");
  ASSERT_NE(Open(top), nullptr) << m_app->LastError();

  struct Case {
    const char* title;
    VARIANT_BOOL traverse;
    long count;
  };
  // The count is two for each referred document, not one. The sample assembly refers to bracket
  // and pin, so 4. The new assembly refers directly to the sample assembly and the bracket, so 4;
  // with traverse the pin joins them, so 6. The repeated sub-assembly and the bracket met again
  // inside it add nothing.
  for (const Case c : {Case{"bracket.crvprt", 0, 0}, Case{"bracket.crvprt", -1, 0},
                       Case{"bracket-pin.crvasm", 0, 4}, Case{"bracket-pin.crvasm", -1, 4},
                       Case{"bracket.crvdrw", 0, 2}, Case{"top.crvasm", 0, 4}, Case{"top.crvasm", -1, 6}}) {
    HostDocument* doc = m_app->FindDocument(m_dir.File(c.title));
    ASSERT_NE(doc, nullptr) << c.title;
    long count = -1;
    ASSERT_EQ(Services(doc)->GetDependencyCount(c.traverse, VARIANT_FALSE, &count), S_OK) << c.title;
    EXPECT_EQ(count, c.count) << c.title << " traverse " << c.traverse;
  }

  ComPtr<IModelDocServices> s = Services(m_app->FindDocument(top));
  requestlog::Scope log;
  // The last argument limits the failure to one request, so the injected answer serves the next
  // one. Its value 10 differs from the true 6, which shows where it came from.
  requestlog::InjectFailure("IModelDocServices::GetDependencyCount", E_FAIL, 1);
  long count = -1;
  EXPECT_EQ(s->GetDependencyCount(VARIANT_TRUE, VARIANT_FALSE, &count), E_FAIL);
  EXPECT_EQ(count, -1);
  requestlog::InjectAnswer("IModelDocServices::GetDependencyCount", 10, 1);
  s->GetDependencyCount(VARIANT_TRUE, VARIANT_FALSE, &count);
  EXPECT_EQ(count, 10);
  // Both requests are in the log: one that is made to fail is still noted.
  EXPECT_EQ(requestlog::Names(), (std::vector<std::string>{"IModelDocServices::GetDependencyCount",
                                                           "IModelDocServices::GetDependencyCount"}));
}

// ---- Summary texts --------------------------------------------------------------------------

TEST_F(HostTest, SummaryTextsAreTheDocumentsOwnProperties) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  // The name is in capitals here, and the author field still finds it. The comment field reads the
  // property named "Comments".
  doc->Model().properties.push_back({"AUTHOR", "Ada"});
  doc->Model().properties.push_back({"Comments", "bent by hand"});
  ComPtr<IModelDocServices> s = Services(doc);
  struct Case {
    long field;
    HRESULT hr;
    const char* text;  // null: the preset stays
  };
  // A field without a property answers S_OK with empty text, and so do the file fields of a
  // document that has not been saved here. The numbers 8 and -1 are no fields and are refused.
  for (const Case c : {Case{kSummaryTitle, S_OK, ""}, Case{kSummaryAuthor, S_OK, "Ada"},
                       Case{kSummaryComment, S_OK, "bent by hand"}, Case{kSummaryKeywords, S_OK, ""},
                       Case{kSummarySavedBy, S_OK, ""}, Case{kSummaryCreateDate, S_OK, ""},
                       Case{8, E_INVALIDARG, nullptr}, Case{-1, E_INVALIDARG, nullptr}}) {
    // A real string serves as the preset so that the pointer tells whether the output was written.
    // An accepted request puts a new string in its place and leaves the old one to the caller,
    // which is why preset is freed in both cases.
    BSTR preset = SysAllocStringFrom("preset");
    BSTR text = preset;
    EXPECT_EQ(s->GetSummaryInfo(c.field, &text), c.hr) << "field " << c.field;
    if (c.text) {
      EXPECT_NE(text, preset);
      EXPECT_EQ(Take(text), c.text) << "field " << c.field;
    } else {
      EXPECT_EQ(text, preset) << "field " << c.field;
    }
    SysFreeString(preset);
  }
}

// Fields 5 to 7: the user and the moments of the last save, the first save's moment kept.
TEST_F(HostTest, SummaryFileFieldsAreNotedAtEachSaveAndKeptInTheFile) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  // Each call asks for the services object anew, so the same function works for the reopened
  // document. Take frees the text.
  auto field = [](HostDocument* d, long f) {
    BSTR text = nullptr;
    EXPECT_EQ(Services(d)->GetSummaryInfo(f, &text), S_OK);
    return Take(text);
  };
  const std::string path = m_dir.File("noted.crvprt");
  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = 0;
  static_cast<IModelDoc2*>(doc)->SaveAs4(Bstr(path), 0, &errors, &warnings, &ok);
  ASSERT_TRUE(ok);
  char user[256] = {};
  // GetUserName reads the size of the buffer from this variable and writes the length back to it.
  DWORD size = sizeof user;
  ASSERT_TRUE(GetUserName(user, &size));
  const std::regex moment(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
  const std::string saved = field(doc, kSummarySaveDate);
  EXPECT_TRUE(std::regex_match(saved, moment)) << saved;
  // Both moments come from one save, so they are equal to the second.
  EXPECT_EQ(field(doc, kSummaryCreateDate), saved) << "the first save creates the file";
  EXPECT_EQ(field(doc, kSummarySavedBy), user);
  // A later save keeps the creation and notes its own moment.
  doc->Model().fileInfo.created = "2020-01-02 03:04:05";
  // The moments are set back by hand because they are exact only to the second. Two saves within
  // the same second would note the same text, and the test could not tell whether the second one
  // had noted its own.
  doc->Model().fileInfo.saved = "2020-01-02 03:04:05";
  static_cast<IModelDoc2*>(doc)->Save3(0, &errors, &warnings, &ok);
  ASSERT_TRUE(ok);
  const std::string again = field(doc, kSummarySaveDate);
  EXPECT_NE(again, "2020-01-02 03:04:05");
  EXPECT_TRUE(std::regex_match(again, moment)) << again;
  m_app->CloseDocument(doc);
  HostDocument* reopened = Open(path);
  ASSERT_NE(reopened, nullptr);
  // The creation that was put into the model survives both the later save and the reload.
  EXPECT_EQ(field(reopened, kSummaryCreateDate), "2020-01-02 03:04:05");
  EXPECT_EQ(field(reopened, kSummarySaveDate), again);
  EXPECT_EQ(field(reopened, kSummarySavedBy), user);
  // A moment fixed in SOURCE_DATE_EPOCH is the one every save notes; text that is no count of
  // seconds leaves the clock's.
  const std::time_t fixed = 1600000000;
  // The expected text is made in local time because that is how a save notes its moment. It is
  // computed here instead of written out, so the test holds in whatever time zone it runs.
  std::tm local{};
  localtime_r(&fixed, &local);
  char fixedText[32] = {};
  std::strftime(fixedText, sizeof fixedText, "%Y-%m-%d %H:%M:%S", &local);
  const struct {
    const char* value;
    bool fixed;
  } cases[] = {{"1600000000", true}, {"16e8", false}, {"-1", false}, {"", false}};
  // "16e8" equals the fixed moment when read as a floating-point number, and "-1" is a number with
  // a sign. Neither may be taken, so the moment noted for them must differ from the fixed text.
  for (const auto& c : cases) {
    setenv("SOURCE_DATE_EPOCH", c.value, 1);
    static_cast<IModelDoc2*>(reopened)->Save3(0, &errors, &warnings, &ok);
    EXPECT_TRUE(ok) << c.value;
    const std::string noted = field(reopened, kSummarySaveDate);
    EXPECT_TRUE(std::regex_match(noted, moment)) << c.value << ": " << noted;
    EXPECT_EQ(noted == fixedText, c.fixed) << c.value << ": " << noted;
    // A fixed moment goes to the save date and must not replace the creation date.
    EXPECT_EQ(field(reopened, kSummaryCreateDate), "2020-01-02 03:04:05") << c.value;
  }
  // The variable belongs to the whole process, so it is removed before other tests save documents.
  unsetenv("SOURCE_DATE_EPOCH");
}

// ---- After the document closed ----------------------------------------------------------------

TEST_F(HostTest, ServicesOfAClosedDocumentRefuseAndKeepPresets) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IModelDocServices> s = Services(doc);
  // The services object outlives the closing because the test holds it. From here on it has no
  // open document to answer for, and each request below must say so without writing its output.
  m_app->CloseDocument(doc);
  Light l = kPreset;
  HRESULT hr = S_OK;
  // The result -5 means that the output was not written. That differs from 0, the answer for a
  // light that does not exist.
  EXPECT_EQ(GetLight(s.Get(), 0, l, &hr), -5);
  EXPECT_EQ(hr, E_UNEXPECTED);
  EXPECT_EQ(l, kPreset);
  long count = -1;
  EXPECT_EQ(s->GetDependencyCount(0, 0, &count), E_UNEXPECTED);
  EXPECT_EQ(count, -1);
  BSTR text = nullptr;
  EXPECT_EQ(s->GetSummaryInfo(kSummaryAuthor, &text), E_UNEXPECTED);
  EXPECT_EQ(text, nullptr);
  ComPtr<IDocumentOptions> options;
  EXPECT_EQ(s->GetDocumentOptions(options.Put()), E_UNEXPECTED);
  EXPECT_FALSE(options);
  long status = -1;
  EXPECT_EQ(s->RefreshToggleDisplay(&status), E_UNEXPECTED);
  EXPECT_EQ(status, -1);
}

// ---- Item list and freeze bar ---------------------------------------------------------------

std::vector<std::string> FrozenNames(HostDocument* doc) {
  // The names come in tree order, oldest first, so the caller can compare the list with the
  // features above the bar.
  std::vector<std::string> out;
  long n = 0;
  doc->GetTreeItemCount(&n);
  for (long i = 0; i < n; ++i) {
    ComPtr<IFeature> item;
    doc->IGetTreeItem(i, item.Put());
    VARIANT_BOOL frozen = 5;
    EXPECT_EQ(item->IsFrozen(&frozen), S_OK);
    // The exact values are checked because another nonzero number would pass a plain test for
    // true.
    EXPECT_TRUE(frozen == VARIANT_TRUE || frozen == VARIANT_FALSE);
    BSTR name = nullptr;
    item->GetName(&name);
    // The name is freed in either branch: Take does it while making the string, and the other
    // branch does it directly.
    if (frozen) out.push_back(Take(name));
    else SysFreeString(name);
  }
  return out;
}

TEST_F(HostTest, TreeItemsAreTheTopLevelFeaturesOldestFirst) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  long count = -1, features = -1;
  ASSERT_EQ(doc->GetTreeItemCount(&count), S_OK);
  doc->GetFeatureCount(&features);
  EXPECT_EQ(count, features);
  for (long i = 0; i < count; ++i) {
    ComPtr<IFeature> item, same;
    ASSERT_EQ(doc->IGetTreeItem(i, item.Put()), S_OK);
    // The two requests count from opposite ends. With 5 items, item 0 is position 4 and item 4 is
    // position 0.
    doc->FeatureByPositionReverse(count - 1 - i, same.Put());
    EXPECT_EQ(item.Get(), same.Get()) << "item " << i << " is the feature object itself";
  }
  // The document holds references to its feature objects as well, so the count is noted first and
  // compared by its difference.
  const ULONG refs = Refs(doc->FeatureObject(doc->FindFeatureByName("Holes")->id));
  {
    ComPtr<IFeature> a, b;
    // Holes is item 12 because twelve features stand before it, the ones the freeze bar test lists
    // as aboveHoles.
    doc->IGetTreeItem(12, a.Put());
    doc->IGetTreeItem(12, b.Put());
    EXPECT_EQ(a.Get(), static_cast<IFeature*>(doc->FeatureObject(doc->FindFeatureByName("Holes")->id)));
    EXPECT_EQ(Refs(a.Get()), refs + 2);
  }
  EXPECT_EQ(Refs(doc->FeatureObject(doc->FindFeatureByName("Holes")->id)), refs);

  // The preset is a valid feature that the test holds no reference to. A refused request must
  // neither overwrite it nor release it.
  IFeature* preset = doc->FeatureObject(doc->FindFeatureByName("Base")->id);
  for (long bad : {-1L, count, count + 10}) {
    IFeature* item = preset;
    EXPECT_EQ(doc->IGetTreeItem(bad, &item), E_INVALIDARG) << bad;
    EXPECT_EQ(item, preset) << bad;
  }
  requestlog::Scope log;
  requestlog::InjectFailure("IModelDoc2::GetTreeItemCount", E_FAIL, 1);
  count = -1;
  EXPECT_EQ(doc->GetTreeItemCount(&count), E_FAIL);
  EXPECT_EQ(count, -1);
  // The true count is not 0, so this value can only be the injected one.
  requestlog::InjectAnswer("IModelDoc2::GetTreeItemCount", 0, 1);
  doc->GetTreeItemCount(&count);
  EXPECT_EQ(count, 0);
}

// The bar is set, taken away, set again at the place read from the tree, and then has to survive
// refused requests, a save and a reload. The same list of names is the measure throughout.
TEST_F(HostTest, FreezeBarMovesIsSavedAndRestoredByName) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IFeatureManager> fm;
  ASSERT_EQ(doc->GetFeatureManager(fm.Put()), S_OK);
  EXPECT_TRUE(FrozenNames(doc).empty());

  VARIANT_BOOL done = 5;
  // Location 4 puts the bar directly before the named feature, so the features above it are frozen
  // and the named one is not. Location 0 takes the bar away.
  ASSERT_EQ(fm->EditFreeze(4, Bstr("Holes"), &done), S_OK);
  EXPECT_EQ(done, VARIANT_TRUE);
  const std::vector<std::string> aboveHoles = {"Annotations", "Solid Bodies", "Surface Bodies",
                                               "Lights, Cameras and Scene", "Front Plane", "Top Plane",
                                               "Right Plane", "Origin", "Sketch1", "Base", "Sketch2", "Upright"};
  EXPECT_EQ(FrozenNames(doc), aboveHoles);
  VARIANT_BOOL dirty = 0;
  doc->GetSaveFlag(&dirty);
  EXPECT_EQ(dirty, VARIANT_TRUE);

  // The first item that is not frozen names the bar's place; putting the bar back there
  // after moving it restores the same state.
  long n = 0;
  doc->GetTreeItemCount(&n);
  std::string firstClear;
  // The loop ends with the first name stored, because the string is then no longer empty. Items
  // after the bar are not asked.
  for (long i = 0; i < n && firstClear.empty(); ++i) {
    ComPtr<IFeature> item;
    doc->IGetTreeItem(i, item.Put());
    VARIANT_BOOL frozen = 0;
    item->IsFrozen(&frozen);
    BSTR name = nullptr;
    item->GetName(&name);
    if (!frozen) firstClear = Take(name);
    else SysFreeString(name);
  }
  EXPECT_EQ(firstClear, "Holes");
  fm->EditFreeze(0, nullptr, &done);
  EXPECT_EQ(done, VARIANT_TRUE);
  EXPECT_TRUE(FrozenNames(doc).empty());
  // Above the first feature nothing is frozen, and the model keeps no bar.
  done = 5;
  fm->EditFreeze(4, Bstr("Annotations"), &done);
  EXPECT_EQ(done, VARIANT_TRUE);
  EXPECT_TRUE(FrozenNames(doc).empty());
  EXPECT_EQ(doc->Model().freezeBefore, "");
  // The name read from the tree before the bar was taken away is enough to put it back.
  fm->EditFreeze(4, Bstr(firstClear), &done);
  EXPECT_EQ(FrozenNames(doc), aboveHoles);

  // Refused: unknown names and sub-features leave the bar (done 0); other locations fail and
  // leave the preset; so does an injected failure.
  for (const char* name : {"NoSuchFeature", ""}) {
    done = 5;
    EXPECT_EQ(fm->EditFreeze(4, Bstr(name), &done), S_OK);
    EXPECT_EQ(done, VARIANT_FALSE) << name;
  }
  done = 5;
  EXPECT_EQ(fm->EditFreeze(4, nullptr, &done), S_OK);
  EXPECT_EQ(done, VARIANT_FALSE);
  // These are the neighbours of the two accepted locations 0 and 4. The name is a good one, so the
  // location alone is the reason for refusal.
  for (long location : {1L, 2L, 3L, 5L, -1L}) {
    done = 5;
    EXPECT_EQ(fm->EditFreeze(location, Bstr("Holes"), &done), E_INVALIDARG) << location;
    EXPECT_EQ(done, 5) << location;
  }
  {
    requestlog::Scope log;
    requestlog::InjectFailure("IFeatureManager::EditFreeze", E_FAIL, 1);
    done = 5;
    // Carried out, this request would take the bar away; the list checked after the block would
    // then be empty.
    EXPECT_EQ(fm->EditFreeze(0, nullptr, &done), E_FAIL);
    EXPECT_EQ(done, 5);
    requestlog::InjectFailure("IFeature::IsFrozen", E_FAIL, 1);
    ComPtr<IFeature> base;
    // Item 9 is Base, which is frozen at this point. Its real answer would be VARIANT_TRUE, so a 5
    // shows that nothing was written.
    doc->IGetTreeItem(9, base.Put());
    VARIANT_BOOL frozen = 5;
    EXPECT_EQ(base->IsFrozen(&frozen), E_FAIL);
    EXPECT_EQ(frozen, 5);
  }
  EXPECT_EQ(FrozenNames(doc), aboveHoles) << "nothing refused moved the bar";

  // The bar is kept in the file.
  VARIANT_BOOL ok = 0;
  long errors = 0, warnings = 0;
  ASSERT_EQ(doc->Save3(0, &errors, &warnings, &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE) << m_app->StatusText();
  const std::string path = doc->Path();
  ComPtr<IFeature> held;
  doc->IGetTreeItem(0, held.Put());
  m_app->CloseDocument(doc);
  VARIANT_BOOL frozen = 5;
  // The feature object and the feature manager are both still held after the closing. They answer
  // E_UNEXPECTED and leave the presets.
  EXPECT_EQ(held->IsFrozen(&frozen), E_UNEXPECTED);
  EXPECT_EQ(frozen, 5);
  done = 5;
  EXPECT_EQ(fm->EditFreeze(0, nullptr, &done), E_UNEXPECTED);
  EXPECT_EQ(done, 5);
  HostDocument* back = Open(path);
  ASSERT_NE(back, nullptr) << m_app->LastError();
  EXPECT_EQ(FrozenNames(back), aboveHoles);
}

// ---- Replacing a component's model ----------------------------------------------------------

TEST_F(HostTest, ReplaceComponentKeepsTheObjectAndRestoresThePlacement) {
  HostDocument* asm_ = OpenSample("bracket-pin.crvasm");
  ASSERT_NE(asm_, nullptr) << m_app->LastError();
  // The replacement has to be in the test's folder before the request; it is not opened by the
  // test.
  const std::string housing = CopySample("housing.crvprt", m_dir);
  auto components = TopComponents(asm_);
  ASSERT_EQ(components.size(), 2u);
  // The pointer is not counted. The components vector keeps the object alive to the end of the
  // test, also after the assembly is closed.
  IComponent2* pin = components[1].Get();

  // The root has no placement: S_FALSE and the preset stays.
  ComPtr<IComponent2> root = Root(asm_);
  ASSERT_TRUE(root);
  IComponentPlacement* none = nullptr;
  EXPECT_EQ(root->IGetPlacement(0, 0, &none), S_FALSE);
  EXPECT_EQ(none, nullptr);

  std::array<double, 16> original{};
  pin->GetTransform(original.data());
  ComPtr<IComponentPlacement> snapshot;
  ASSERT_EQ(pin->IGetPlacement(0, 0, snapshot.Put()), S_OK);
  EXPECT_EQ(Refs(snapshot.Get()), 1u) << "one reference, the caller's";
  ComPtr<IComponentPlacement> second;
  pin->IGetPlacement(0, 0, second.Put());
  EXPECT_NE(second.Get(), snapshot.Get()) << "each snapshot is its own";

  // Move the pin, then replace its model: same component object, new path, given state.
  std::array<double, 16> moved = original;
  // Element 9 is the first of the three values of the position, so the pin moves by 0.05 along one
  // axis. The snapshot was taken before and knows the old place.
  moved[9] += 0.05;
  VARIANT_BOOL ok = 0;
  pin->SetTransform(moved.data(), &ok);
  IComponentPlacement* raw = snapshot.Get();
  // No argument names the component to replace: the snapshot does, since it was taken from the
  // pin. It is passed by address, and the caller's pointer has to come back unchanged.
  ASSERT_EQ(asm_->ReplaceComponent(kComponentResolved, 0, VARIANT_TRUE, VARIANT_TRUE, Bstr(housing), VARIANT_TRUE,
                                   &raw),
            S_OK)
      << m_app->StatusText();
  EXPECT_EQ(raw, snapshot.Get()) << "the snapshot is not replaced";
  auto after = TopComponents(asm_);
  // A client that holds the component keeps a working object; what changes is the model behind it.
  EXPECT_EQ(after[1].Get(), pin);
  EXPECT_EQ(ComponentPath(pin), housing);
  EXPECT_EQ(ComponentPath(after[0].Get()), m_dir.File("bracket.crvprt")) << "the other component stays";
  VARIANT_BOOL fixed = 0;
  pin->IsFixed(&fixed);
  // The pin of this sample is not fixed to begin with, as the test of refused replacements finds,
  // so the state comes from the request.
  EXPECT_EQ(fixed, VARIANT_TRUE);
  ComPtr<IModelDoc2> model;
  ASSERT_EQ(pin->GetModelDoc2(model.Put()), S_OK);
  // The new model is now an open document of the application, loaded by the replacement.
  EXPECT_EQ(model.Get(), m_app->FindDocument(housing)->AsModelDoc2());
  VARIANT_BOOL dirty = 0;
  asm_->GetSaveFlag(&dirty);
  EXPECT_EQ(dirty, VARIANT_TRUE);

  // The snapshot puts the component back where it was when it was taken.
  std::array<double, 16> now{};
  pin->GetTransform(now.data());
  // Replacing does not put the snapshot's placement back: the component stays where it was moved
  // to. That takes ApplyPlacement, as below.
  EXPECT_EQ(now, moved);
  ASSERT_EQ(pin->ApplyPlacement(&raw), S_OK);
  pin->GetTransform(now.data());
  EXPECT_EQ(now, original);

  // Snapshots of another component or another assembly are refused and change nothing.
  EXPECT_EQ(after[0]->ApplyPlacement(&raw), E_INVALIDARG);
  // The copy has components of the same names and the same placements. A snapshot from it can
  // therefore be told apart only by the assembly it was taken from. The first assembly has not
  // been saved yet, so the copy still refers to the pin.
  fs::copy_file(m_dir.File("bracket-pin.crvasm"), m_dir.File("other.crvasm"));
  HostDocument* other = Open(m_dir.File("other.crvasm"));
  ASSERT_NE(other, nullptr) << m_app->LastError();
  auto foreign = TopComponents(other);
  ComPtr<IComponentPlacement> foreignSnapshot;
  foreign[1]->IGetPlacement(0, 0, foreignSnapshot.Put());
  IComponentPlacement* foreignRaw = foreignSnapshot.Get();
  // The component is the matching one by position, but it belongs to the other assembly.
  EXPECT_EQ(pin->ApplyPlacement(&foreignRaw), E_INVALIDARG);
  EXPECT_EQ(asm_->ReplaceComponent(kComponentResolved, 0, VARIANT_TRUE, VARIANT_TRUE,
                                   Bstr(m_dir.File("pin.crvprt")), VARIANT_FALSE, &foreignRaw),
            E_INVALIDARG);
  EXPECT_EQ(ComponentPath(pin), housing);
  // The refused request must not have reached the assembly the snapshot came from either.
  EXPECT_EQ(ComponentPath(foreign[1].Get()), m_dir.File("pin.crvprt"));

  // A snapshot of an assembly that closed is refused by the document opened in its place.
  const std::string path = asm_->Path();
  VARIANT_BOOL saved = 0;
  long errors = 0, warnings = 0;
  // Saving first lets the reopened assembly show the housing, so the last check can tell a refused
  // replacement from a carried-out one.
  ASSERT_EQ(asm_->Save3(0, &errors, &warnings, &saved), S_OK);
  m_app->CloseDocument(asm_);
  // The two refusals differ: the component of the closed assembly answers E_UNEXPECTED because it
  // has no document. The one in the reopened assembly works but does not accept a snapshot of the
  // earlier document, although the file and the component are the same.
  EXPECT_EQ(pin->ApplyPlacement(&raw), E_UNEXPECTED);
  HostDocument* reopened = Open(path);
  ASSERT_NE(reopened, nullptr) << m_app->LastError();
  auto fresh = TopComponents(reopened);
  EXPECT_EQ(fresh[1]->ApplyPlacement(&raw), E_INVALIDARG);
  IComponentPlacement* stale = snapshot.Get();
  EXPECT_EQ(reopened->ReplaceComponent(kComponentResolved, 0, VARIANT_TRUE, VARIANT_TRUE,
                                       Bstr(m_dir.File("pin.crvprt")), VARIANT_FALSE, &stale),
            E_INVALIDARG);
  EXPECT_EQ(ComponentPath(fresh[1].Get()), housing);
}

TEST_F(HostTest, RefusedComponentReplacementsChangeNothing) {
  HostDocument* asm_ = OpenSample("bracket-pin.crvasm");
  ASSERT_NE(asm_, nullptr) << m_app->LastError();
  auto components = TopComponents(asm_);
  IComponent2* pin = components[1].Get();
  const std::string pinPath = m_dir.File("pin.crvprt");
  ComPtr<IComponentPlacement> snapshot;
  pin->IGetPlacement(0, 0, snapshot.Put());
  const std::string housing = CopySample("housing.crvprt", m_dir);

  struct Case {
    const char* what;
    long state;
    std::string path;
    const char* inject;  // a request made to fail, or null
  };
  // The states -1 and 5 lie just outside the accepted range of 0 to 4 and come with a good path.
  // The other rows have a good state, so one thing is wrong in each.
  const std::vector<Case> cases = {
      {"state below 0", -1, housing, nullptr},
      {"state above 4", 5, housing, nullptr},
      {"no such file", kComponentResolved, m_dir.File("missing.crvprt"), nullptr},
      {"not a model", kComponentResolved, m_dir.File("notes.txt"), nullptr},
      {"a drawing", kComponentResolved, m_dir.File("bracket.crvdrw"), nullptr},
      {"failed request", kComponentResolved, housing, "IAssemblyDoc::ReplaceComponent"},
  };
  // The table holds only paths; the text file and the drawing are put there before the loop.
  // Without them those two rows would fail for a file that does not exist and not for what it
  // holds.
  WriteAll(m_dir.File("notes.txt"), "not a model");
  CopySample("bracket.crvdrw", m_dir);
  for (const Case& c : cases) {
    requestlog::Scope log;
    if (c.inject) requestlog::InjectFailure(c.inject, E_FAIL, 1);
    IComponentPlacement* raw = snapshot.Get();
    // The rows fail with different codes, so a failure of whatever kind is accepted. What counts
    // is that the path, the fixed state and the snapshot are as before.
    EXPECT_TRUE(FAILED(asm_->ReplaceComponent(c.state, 0, VARIANT_TRUE, VARIANT_TRUE, Bstr(c.path), VARIANT_TRUE,
                                              &raw)))
        << c.what;
    EXPECT_EQ(raw, snapshot.Get()) << c.what;
    EXPECT_EQ(ComponentPath(pin), pinPath) << c.what;
    // The request asked for a fixed component, so a half-done replacement would show here even
    // with the path unchanged.
    VARIANT_BOOL fixed = 5;
    pin->IsFixed(&fixed);
    EXPECT_EQ(fixed, VARIANT_FALSE) << c.what;
  }
  // A snapshot holds one reference on its assembly while it lives.
  const ULONG refs = asm_->RefCount();
  {
    ComPtr<IComponentPlacement> held;
    pin->IGetPlacement(0, 0, held.Put());
    EXPECT_EQ(asm_->RefCount(), refs + 1);
  }
  EXPECT_EQ(asm_->RefCount(), refs);

  // Without a snapshot there is nothing to say which component is meant, so the request is
  // refused.
  IComponentPlacement* null = nullptr;
  EXPECT_EQ(asm_->ReplaceComponent(kComponentResolved, 0, VARIANT_TRUE, VARIANT_TRUE, Bstr(housing), VARIANT_TRUE,
                                   &null),
            E_INVALIDARG);

  requestlog::Scope log;
  requestlog::InjectFailure("IComponent2::IGetPlacement", E_FAIL, 1);
  // The preset is the snapshot itself. A count of 1 afterwards shows that the failed request
  // neither released it nor took a further reference.
  IComponentPlacement* preset = snapshot.Get();
  EXPECT_EQ(pin->IGetPlacement(0, 0, &preset), E_FAIL);
  EXPECT_EQ(preset, snapshot.Get());
  EXPECT_EQ(Refs(snapshot.Get()), 1u);
}

// ---- Further requests: identity and presets -------------------------------------------------

TEST_F(HostTest, FurtherRequestsAnswerTheirObjectsAndLeavePresetsOnFailure) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ASSERT_NE(doc, nullptr);
  ComPtr<IModelDoc2> active;
  // The document opened last is the active one.
  ASSERT_EQ(m_app->GetActiveDoc2(active.Put()), S_OK);
  EXPECT_EQ(active.Get(), doc->AsModelDoc2());
  FeatureRecord* holes = doc->FindFeatureByName("Holes");
  ComPtr<IFeature> byId, byName;
  ASSERT_EQ(doc->FeatureById(holes->id, byId.Put()), S_OK);
  doc->FeatureByName(Bstr("Holes"), byName.Put());
  EXPECT_EQ(byId.Get(), byName.Get());
  ComPtr<IFeature> noFeature;
  // An id that no feature has is not a failure: the answer is S_FALSE and the output stays empty.
  EXPECT_EQ(doc->FeatureById(987654, noFeature.Put()), S_FALSE);
  EXPECT_FALSE(noFeature);
  ComPtr<IUnknown> sketch;
  EXPECT_EQ(doc->GetActiveSketch(sketch.Put()), S_FALSE);
  EXPECT_FALSE(sketch);
  VARIANT_BOOL viewOnly = 5;
  EXPECT_EQ(doc->IsOpenedViewOnly(&viewOnly), S_OK);
  EXPECT_EQ(viewOnly, VARIANT_FALSE);

  // Each request made to fail leaves its caller's preset.
  IFeature* const presetFeature = byId.Get();
  // Each entry pairs the name under which a request is logged with a function that makes it and
  // tells whether it failed and left its output. The functions refer to locals of this test, so
  // the table is used only here.
  const std::vector<std::pair<const char*, std::function<bool()>>> requests = {
      {"ICorvane::GetActiveDoc2",
       [&] {
         // The preset is the very pointer a successful request would give, so here it is the
         // failed HRESULT that carries the check.
         IModelDoc2* d = doc->AsModelDoc2();
         return FAILED(m_app->GetActiveDoc2(&d)) && d == doc->AsModelDoc2();
       }},
      {"IPartDoc::FeatureById",
       [&] {
         IFeature* f = presetFeature;
         return FAILED(doc->FeatureById(holes->id, &f)) && f == presetFeature;
       }},
      {"IModelDoc2::IGetTreeItem",
       [&] {
         IFeature* f = presetFeature;
         return FAILED(doc->IGetTreeItem(0, &f)) && f == presetFeature;
       }},
      {"IModelDoc2::IsOpenedViewOnly",
       [&] {
         VARIANT_BOOL v = 5;
         return FAILED(doc->IsOpenedViewOnly(&v)) && v == 5;
       }},
      {"IModelDocServices::GetSummaryInfo",
       [&] {
         BSTR text = nullptr;
         return FAILED(Services(doc)->GetSummaryInfo(kSummaryAuthor, &text)) && text == nullptr;
       }},
      {"IModelDocServices::GetDocumentOptions",
       [&] {
         IDocumentOptions* o = nullptr;
         return FAILED(Services(doc)->GetDocumentOptions(&o)) && o == nullptr;
       }},
      {"IModelDocServices::RefreshToggleDisplay",
       [&] {
         long status = -1;
         return FAILED(Services(doc)->RefreshToggleDisplay(&status)) && status == -1;
       }},
      {"IPartDoc::GetMaterialPropertyValues",
       [&] {
         // Nine values are filled with -2, so a failed request that had written some of them would
         // show.
         std::array<double, 9> v;
         v.fill(-2);
         return FAILED(doc->GetMaterialPropertyValues(v.data())) && v == std::array<double, 9>{-2, -2, -2, -2, -2,
                                                                                              -2, -2, -2, -2};
       }},
  };
  for (const auto& [name, call] : requests) {
    requestlog::Scope log;
    // The failure is limited to one request, and the scope of this round ends it, so the next
    // entry starts with an empty log.
    requestlog::InjectFailure(name, E_FAIL, 1);
    EXPECT_TRUE(call()) << name;
    const auto names = requestlog::Names();
    // A name that matches no request would inject nothing. Finding it in the log shows that the
    // function reached the request it is listed with.
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " entered the log";
  }
  long status = -1;
  // With no failure injected the same request succeeds, so the failure seen in the table came from
  // the injection.
  EXPECT_EQ(Services(doc)->RefreshToggleDisplay(&status), S_OK);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace halvory::test
