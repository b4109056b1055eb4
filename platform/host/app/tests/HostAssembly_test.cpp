#include <gtest/gtest.h>

#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace {

using namespace halvory::host;
using com::ComPtr;

TEST_F(HostTest, ComponentTreePathsAndStates) {
  HostDocument* asm_ = OpenSample("bracket-pin.crvasm");
  ASSERT_NE(asm_, nullptr);
  ComPtr<IComponent2> root = Root(asm_);
  ASSERT_TRUE(root);
  EXPECT_EQ(Root(asm_).Get(), root.Get());
  VARIANT_BOOL isRoot = 0;
  root->IsRoot(&isRoot);
  EXPECT_EQ(isRoot, VARIANT_TRUE);
  auto children = Children(root.Get());
  ASSERT_EQ(children.size(), 2u);
  BSTR name = nullptr, path = nullptr, cfg = nullptr;
  children[1]->GetName2(&name);
  children[1]->GetPathName(&path);
  children[1]->GetReferencedConfiguration(&cfg);
  EXPECT_EQ(Take(name), "pin-1");
  EXPECT_EQ(Take(path), m_dir.File("pin.crvprt"));
  EXPECT_EQ(Take(cfg), "Default");
  long state = -1;
  children[1]->GetSuppression(&state);
  EXPECT_EQ(state, kComponentResolved);
  VARIANT_BOOL fixed = 0;
  children[0]->IsFixed(&fixed);
  EXPECT_EQ(fixed, VARIANT_TRUE);

  // The same component object in every configuration; its state follows the configuration.
  Bstr nopin("NoPin");
  VARIANT_BOOL ok = 0;
  asm_->ShowConfiguration2(nopin, &ok);
  auto again = Children(Root(asm_).Get());
  EXPECT_EQ(again[1].Get(), children[1].Get());
  children[1]->GetSuppression(&state);
  EXPECT_EQ(state, kComponentSuppressed);
  VARIANT_BOOL hidden = 0;
  children[1]->IsHidden(VARIANT_TRUE, &hidden);
  EXPECT_EQ(hidden, VARIANT_TRUE);
  children[1]->IsHidden(VARIANT_FALSE, &hidden);
  EXPECT_EQ(hidden, VARIANT_FALSE);
  ComPtr<IModelDoc2> none;
  EXPECT_EQ(children[1]->GetModelDoc2(none.Put()), S_FALSE);
  EXPECT_FALSE(none);
  long result = 0;
  EXPECT_EQ(children[1]->SetSuppression2(7, &result), E_INVALIDARG);
}

// A component references a configuration of its model in each configuration of the assembly:
// set in one, the others keep theirs; a configuration made from one starts with its references
// and keeps them when renamed; a component reached from the root of a configuration that does
// not show answers in that one; the file keeps them all.
TEST_F(HostTest, AComponentReferencesItsModelsConfigurationPerAssemblyConfiguration) {
  HostDocument* asm_ = OpenSample("bracket-pin.crvasm");
  ASSERT_NE(asm_, nullptr);
  HostDocument* pin = m_app->FindDocument(m_dir.File("pin.crvprt"));
  ASSERT_NE(pin, nullptr);
  ComPtr<IConfiguration> shortPin;
  ASSERT_EQ(pin->AddConfiguration3(Bstr("Short"), nullptr, nullptr, 0, shortPin.Put()), S_OK);
  auto referenced = [](IComponent2* c) {
    BSTR b = nullptr;
    c->GetReferencedConfiguration(&b);
    return Take(b);
  };
  ComPtr<IComponent2> component;
  ASSERT_EQ(asm_->GetComponentByName(Bstr("pin-1"), component.Put()), S_OK);
  VARIANT_BOOL ok = VARIANT_FALSE;
  component->SetReferencedConfiguration(Bstr("Short"), &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(referenced(component.Get()), "Short");
  asm_->ShowConfiguration2(Bstr("NoPin"), &ok);
  EXPECT_EQ(referenced(component.Get()), "Default");

  ComPtr<IConfiguration> hidden;
  ASSERT_EQ(asm_->GetConfigurationByName(Bstr("Default"), hidden.Put()), S_OK);
  ComPtr<IComponent2> root;
  ASSERT_EQ(hidden->GetRootComponent3(VARIANT_TRUE, root.Put()), S_OK);
  auto children = Children(root.Get());
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(referenced(children[1].Get()), "Short");
  long state = -1;
  children[1]->GetSuppression(&state);
  EXPECT_EQ(state, kComponentResolved) << "the pin is suppressed in NoPin only";
  EXPECT_EQ(referenced(component.Get()), "Default");

  asm_->ShowConfiguration2(Bstr("Default"), &ok);
  ComPtr<IConfiguration> copy;
  ASSERT_EQ(asm_->AddConfiguration3(Bstr("Copy"), nullptr, nullptr, 0, copy.Put()), S_OK);
  EXPECT_EQ(referenced(component.Get()), "Short");
  copy->SetName(Bstr("Kept"), &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(referenced(component.Get()), "Short");

  long errors = 0, warnings = 0;
  asm_->Save3(0, &errors, &warnings, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  DocumentModel back;
  ASSERT_TRUE(ReadDocumentFile(asm_->Path(), back).ok);
  ASSERT_EQ(back.components.size(), 2u);
  for (const auto& [configuration, want] : std::vector<std::pair<std::string, std::string>>{
           {"Default", "Short"}, {"NoPin", "Default"}, {"Kept", "Short"}, {"Copy", "Default"}})
    EXPECT_EQ(back.components[1].ConfigurationIn(configuration), want) << configuration;
  EXPECT_EQ(back.components[0].ConfigurationIn("Kept"), "Default");
}

TEST_F(HostTest, ComponentDocumentsAndPlacedBodies) {
  HostDocument* asm_ = OpenSample("bracket-pin.crvasm");
  auto children = Children(Root(asm_).Get());
  ComPtr<IModelDoc2> pinDoc;
  ASSERT_EQ(children[1]->GetModelDoc2(pinDoc.Put()), S_OK);
  HostDocument* pin = m_app->FindDocument(m_dir.File("pin.crvprt"));
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(pinDoc.Get(), pin->AsModelDoc2());
  EXPECT_FALSE(pin->Visible());

  // The pin's body, moved by the component's placement.
  double local[6], placed[6];
  pin->Bodies()[0]->IGetBodyBox(local);
  ComPtr<IComponentBodies> cb = children[1].As<IComponentBodies>();
  ASSERT_TRUE(cb);
  ComPtr<IEnumBodies2> e;
  ASSERT_EQ(cb->EnumBodies(kBodySolid, e.Put()), S_OK);
  IBody2* body = nullptr;
  long got = 0;
  ASSERT_EQ(e->Next(1, &body, &got), S_OK);
  body->IGetBodyBox(placed);
  body->Release();
  const double shift[3] = {0.035, 0.02, -0.007};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(placed[i], local[i] + shift[i % 3], 1e-7) << i;

  // Moving the component moves its bodies.
  double xf[16];
  children[1]->GetTransform(xf);
  xf[9] += 0.01;
  VARIANT_BOOL ok = 0;
  children[1]->SetTransform(xf, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  ComPtr<IEnumBodies2> e2;
  cb->EnumBodies(kBodyAll, e2.Put());
  e2->Next(1, &body, &got);
  double moved[6];
  body->IGetBodyBox(moved);
  body->Release();
  EXPECT_NEAR(moved[0], placed[0] + 0.01, 1e-7);
  // The fixed bracket does not move.
  children[0]->SetTransform(xf, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);

  // Mass of the assembly: both parts' solids.
  ComPtr<IModelDocExtension> ext;
  asm_->GetExtension(ext.Put());
  double mass[12] = {0};
  long status = -1;
  ext->GetMassProperties(1, &status, mass);
  EXPECT_EQ(status, 0);
  double bracketVolume[12] = {0}, pinVolume[12] = {0};
  m_app->FindDocument(m_dir.File("bracket.crvprt"))->Bodies()[0]->IGetMassProperties(1.0, bracketVolume);
  pin->Bodies()[0]->IGetMassProperties(1.0, pinVolume);
  EXPECT_NEAR(mass[3], bracketVolume[3] + pinVolume[3], 1e-12);
}

TEST_F(HostTest, AddComponentAndSaveRelativePaths) {
  HostDocument* asm_ = OpenSample("bracket-pin.crvasm");
  Bstr path(m_dir.File("pin.crvprt")), none("");
  ComPtr<IComponent2> added;
  ASSERT_EQ(asm_->AddComponent5(path, none, 0.065, 0.02, -0.007, added.Put()), S_OK);
  BSTR name = nullptr;
  added->GetName2(&name);
  EXPECT_EQ(Take(name), "pin-2");
  long n = 0;
  asm_->GetComponentCount(VARIANT_TRUE, &n);
  EXPECT_EQ(n, 3);
  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = 0;
  asm_->Save3(0, &errors, &warnings, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  EXPECT_NE(ReadAll(asm_->Path()).find("\"path\": \"pin.crvprt\""), std::string::npos)
      << "models beside the assembly are stored by their file name";
  VARIANT_BOOL any = 0;
  asm_->HasComponents(&any);
  EXPECT_EQ(any, VARIANT_TRUE);
}

// Components are looked up by their paths through an index of each list of siblings: a list that
// grows (its records moved to new storage), a model replaced under a component (its children
// list made anew) and names that are not there all answer what a walk of the lists would.
TEST_F(HostTest, ComponentsAreFoundByTheirPathsAsTheirListsChange) {
  HostDocument* asm_ = OpenSample("bracket-pin.crvasm");
  ASSERT_NE(asm_, nullptr);
  auto xOf = [](IComponent2* c) {
    double xf[16] = {};
    c->GetTransform(xf);
    return xf[9];
  };
  ComPtr<IComponent2> first;
  ASSERT_EQ(asm_->GetComponentByName(Bstr("pin-1"), first.Put()), S_OK);
  const double firstX = xOf(first.Get());
  Bstr path(m_dir.File("pin.crvprt")), none("");
  const int added = 40;
  for (int k = 0; k < added; ++k) {
    ComPtr<IComponent2> c;
    ASSERT_EQ(asm_->AddComponent5(path, none, 0.1 + 0.01 * k, 0.02, -0.007, c.Put()), S_OK);
    // The first pin's object finds its record wherever the list now keeps it.
    EXPECT_EQ(xOf(first.Get()), firstX) << k;
  }
  struct Case {
    std::string name;
    bool found;
    double x;
  };
  std::vector<Case> cases = {{"pin-1", true, firstX}, {"pin-0", false, 0}, {"pin-99", false, 0},
                             {"pin-1/nothing", false, 0}};
  for (int k = 0; k < added; ++k) cases.push_back({"pin-" + std::to_string(k + 2), true, 0.1 + 0.01 * k});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IComponent2> component;
    const HRESULT hr = asm_->GetComponentByName(Bstr(c.name.c_str()), component.Put());
    EXPECT_EQ(SUCCEEDED(hr) && component, c.found);
    if (!c.found || !component) continue;
    BSTR name = nullptr;
    component->GetName2(&name);
    EXPECT_EQ(Take(name), c.name);
    EXPECT_NEAR(xOf(component.Get()), c.x, 1e-12);
  }
}

TEST_F(HostTest, MissingComponentModelIsReported) {
  std::string path = CopySample("bracket-pin.crvasm", m_dir);  // without its parts beside it
  long errors = 0;
  HostDocument* doc = Open(path, &errors);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(errors & kFileReferenceMissing, kFileReferenceMissing);
  auto children = Children(Root(doc).Get());
  ComPtr<IModelDoc2> model;
  EXPECT_EQ(children[0]->GetModelDoc2(model.Put()), S_FALSE);
  long bodies = -1;
  children[0].As<IComponentBodies>()->GetBodyCount(kBodyAll, &bodies);
  EXPECT_EQ(bodies, 0);
}

// A component model that does not read (a number beyond a double, a tree nested without end)
// is a missing reference of the assembly, never the end of the host.
TEST_F(HostTest, ComponentModelThatDoesNotReadIsMissing) {
  std::string path = CopySample("bracket-pin.crvasm", m_dir);
  CopySample("bracket.crvprt", m_dir);
  std::string pin = ReadAll(SamplePath("pin.crvprt"));
  auto pos = pin.find("\"density\": ");
  ASSERT_NE(pos, std::string::npos);
  pin.insert(pos + 11, "-1e999, \"was\": ");
  WriteAll(m_dir.File("pin.crvprt"), pin);
  long errors = 0;
  HostDocument* doc = Open(path, &errors);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(errors & kFileReferenceMissing, kFileReferenceMissing);
  EXPECT_EQ(errors & ~kFileReferenceMissing, 0);
  ComPtr<IModelDoc2> model;
  auto children = Children(Root(doc).Get());
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0]->GetModelDoc2(model.Put()), S_OK) << "the bracket reads";
  ComPtr<IModelDoc2> none;
  EXPECT_EQ(children[1]->GetModelDoc2(none.Put()), S_FALSE);
}

}  // namespace
}  // namespace halvory::test
