#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IMate2.h"
#include "platform/host/IVertex.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace {

using namespace halvory::host;
using com::ComPtr;

// The simplification sample: plate-1 and plate-2 in "Default", plate-3 in "Light", plate-4
// suppressed, sub-1 with a plate and inner-1 (a pin and a plate).
class ComponentFeatureTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    for (const char* file : {"simplify-plate.crvprt", "pin.crvprt", "simplify-inner.crvasm", "simplify-sub.crvasm"})
      CopySample(file, m_dir);
    m_asm = OpenSample("simplify.crvasm");
    ASSERT_NE(m_asm, nullptr);
    m_plate = m_app->FindDocument(m_dir.File("simplify-plate.crvprt"));
    ASSERT_NE(m_plate, nullptr);
  }
  ComPtr<IComponent2> Component(const char* key) {
    ComPtr<IComponent2> c;
    m_asm->GetComponentByName(Bstr(key), c.Put());
    return c;
  }
  static ComPtr<IFeature> InComponent(IComponent2* component, const char* name) {
    ComPtr<IFeature> f;
    component->FeatureByName(Bstr(name), f.Put());
    return f;
  }
  static bool Suppressed(IFeature* f) {
    VARIANT_BOOL s = VARIANT_FALSE;
    f->IsSuppressed(&s);
    return s != VARIANT_FALSE;
  }
  double PlateVolumeIn(const char* configuration) {
    const std::string active = m_plate->ActiveConfigurationName();
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_plate->ShowConfiguration2(Bstr(configuration), &ok);
    const double v = PartVolume(m_plate);
    m_plate->ShowConfiguration2(Bstr(active), &ok);
    return v;
  }
  HostDocument* m_asm = nullptr;
  HostDocument* m_plate = nullptr;
};

TEST_F(ComponentFeatureTest, AComponentsFeaturesAreItsModelsAskedInItsConfiguration) {
  struct Case {
    const char* component;
    const char* feature;
    bool suppressed;
  };
  // The small hole is suppressed in "Light" only: plate-3 sees it so, the others not.
  for (const Case& c : {Case{"plate-1", "SmallHole", false}, Case{"plate-3", "SmallHole", true},
                        Case{"plate-3", "BigHole", false}, Case{"sub-1/inner-1/plate-1", "SmallHole", false}}) {
    ComPtr<IComponent2> component = Component(c.component);
    ASSERT_TRUE(component) << c.component;
    ComPtr<IFeature> f = InComponent(component.Get(), c.feature);
    ASSERT_TRUE(f) << c.component << " " << c.feature;
    EXPECT_EQ(Suppressed(f.Get()), c.suppressed) << c.component << " " << c.feature;
    short state = 0;
    ASSERT_EQ(f->IsSuppressed2(1, 0, nullptr, &state), S_OK);
    EXPECT_EQ(state, c.suppressed ? -1 : 0) << c.component;
    BSTR name = nullptr;
    f->GetName(&name);
    EXPECT_EQ(Take(name), c.feature);
    // Asked twice: the same object.
    EXPECT_EQ(InComponent(component.Get(), c.feature).Get(), f.Get());
  }
  // The walk from the first feature is the model's, in its order; sub-features too.
  ComPtr<IFeature> first;
  ASSERT_EQ(Component("plate-2")->FirstFeature(first.Put()), S_OK);
  std::vector<std::string> names;
  for (ComPtr<IFeature> f = first; f;) {
    BSTR n = nullptr;
    f->GetName(&n);
    names.push_back(Take(n));
    ComPtr<IFeature> next;
    f->GetNextFeature(next.Put());
    f = next;
  }
  std::vector<std::string> expected;
  for (const FeatureRecord& r : m_plate->Model().features) expected.push_back(r.name);
  EXPECT_EQ(names, expected);
  // A suppressed component has no features; the root answers the assembly's own.
  ComPtr<IFeature> none;
  EXPECT_EQ(Component("plate-4")->FirstFeature(none.Put()), S_FALSE);
  EXPECT_FALSE(none);
  EXPECT_EQ(Component("plate-1")->FeatureByName(Bstr("NoSuchFeature"), none.Put()), S_FALSE);
  ComPtr<IFeature> mates = InComponent(Root(m_asm).Get(), "Mates");
  ASSERT_TRUE(mates);
  BSTR type = nullptr;
  mates->GetTypeName2(&type);
  EXPECT_EQ(Take(type), "MateGroup");
}

TEST_F(ComponentFeatureTest, SuppressingInTheAssemblyChangesOnlyTheReferencedConfiguration) {
  const double defaultBefore = PlateVolumeIn("Default");
  const double lightBefore = PlateVolumeIn("Light");
  const double assemblyBefore = PartVolume(m_asm);
  // Five plates are shown: four in Default (plate-1, plate-2 and the two below sub-1), plate-3
  // in Light; and the pin. The suppressed plate-4 counts nothing.
  EXPECT_GT(lightBefore, defaultBefore + 1e-9);
  EXPECT_NEAR(assemblyBefore, 4 * defaultBefore + lightBefore + PartVolume(m_app->FindDocument(m_dir.File("pin.crvprt"))),
              1e-12);
  ComPtr<IComponent2> light = Component("plate-3");
  ComPtr<IFeature> round = InComponent(light.Get(), "EdgeRound");
  ASSERT_TRUE(round);
  // Selecting selects in the assembly, not in the model.
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_asm->ClearSelection2(VARIANT_TRUE);
  ASSERT_EQ(round->Select2(VARIANT_TRUE, 0, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(m_asm->Selection().size(), 1u);
  EXPECT_TRUE(m_plate->Selection().empty());
  ASSERT_EQ(m_asm->EditSuppress2(&ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_TRUE(Suppressed(round.Get()));
  EXPECT_FALSE(Suppressed(InComponent(Component("plate-1").Get(), "EdgeRound").Get()));
  EXPECT_FALSE(m_plate->FindFeatureByName("EdgeRound")->IsSuppressedIn("Default"));
  EXPECT_TRUE(m_plate->FindFeatureByName("EdgeRound")->IsSuppressedIn("Light"));

  // The model's Default keeps its volume; Light grows by the material the round took away, and
  // the assembly by as much (one plate references Light).
  const double lightAfter = PlateVolumeIn("Light");
  EXPECT_NEAR(PlateVolumeIn("Default"), defaultBefore, 1e-12);
  EXPECT_GT(lightAfter, lightBefore + 1e-9);
  // A 1 mm round along a 100 mm edge: (1 - pi / 4) r^2 l of material.
  EXPECT_NEAR(lightAfter - lightBefore, (1 - M_PI / 4) * 1e-6 * 0.1, 1e-10);
  EXPECT_NEAR(PartVolume(m_asm) - assemblyBefore, lightAfter - lightBefore, 1e-12);

  // Unsuppressing brings it back.
  m_asm->ClearSelection2(VARIANT_TRUE);
  round->Select2(VARIANT_TRUE, 0, &ok);
  ASSERT_EQ(m_asm->EditUnsuppress2(&ok), S_OK);
  EXPECT_FALSE(Suppressed(round.Get()));
  EXPECT_NEAR(PartVolume(m_asm), assemblyBefore, 1e-12);
  // DeSelect takes it out of the assembly's selection again.
  round->Select2(VARIANT_TRUE, 0, &ok);
  const size_t selected = m_asm->Selection().size();
  round->DeSelect(&ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(m_asm->Selection().size(), selected - 1);
}

TEST_F(ComponentFeatureTest, MatesNameTheirEntitiesAndComponents) {
  // The sample's mate, then the other entity kinds written into it.
  ComPtr<IFeature> group = FeatureNamed(m_asm, "Mates");
  ASSERT_TRUE(group);
  ComPtr<IFeature> mateFeature;
  ASSERT_EQ(group->GetFirstSubFeature(mateFeature.Put()), S_OK);
  struct Case {
    const char* text;
    long type;
    const char* component;  // its full name; "" none
    const char* feature;    // the feature of the face, of the edge's first face, or the feature
  };
  const Case cases[] = {
      {"EdgeRound@plate-1", kSelFace, "plate-1", "EdgeRound"},
      {"face:PadRound@plate-2", kSelFace, "plate-2", "PadRound"},
      {"edge:Pad:1:1@sub-1/plate-1", kSelEdge, "sub-1/plate-1", ""},
      {"vertex:Pad:1:1@plate-3", kSelVertex, "plate-3", ""},
      {"feature:Pad@plate-2", kSelFeature, "plate-2", "Pad"},
      {"NoSuchFeature@plate-1", 0, "plate-1", ""},
      {"EdgeRound@plate-9", 0, "", ""},
      {"EdgeRound@plate-4", 0, "plate-4", ""},
  };
  for (const Case& c : cases) {
    ComPtr<IFeatureData> data;
    ASSERT_EQ(mateFeature->GetDefinition(data.Put()), S_OK);
    ASSERT_EQ(data->SetText(Bstr("Entity2"), Bstr(c.text)), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    mateFeature->ModifyDefinition(data.Get(), &ok);
    ASSERT_EQ(ok, VARIANT_TRUE);
    ComPtr<IUnknown> specific;
    ASSERT_EQ(mateFeature->GetSpecificFeature2(specific.Put()), S_OK);
    ComPtr<IMate2> mate = specific.As<IMate2>();
    ASSERT_TRUE(mate);
    long count = 0;
    mate->GetMateEntityCount(&count);
    EXPECT_EQ(count, 2);
    ComPtr<IMateEntity2> entity;
    ASSERT_EQ(mate->MateEntity(1, entity.Put()), S_OK);
    long type = -1;
    entity->GetReferenceType2(&type);
    EXPECT_EQ(type, c.type) << c.text;
    ComPtr<IComponent2> component;
    entity->GetReferenceComponent(component.Put());
    std::string full;
    if (component) {
      BSTR n = nullptr;
      component->GetFullName(&n);
      full = Take(n);
    }
    EXPECT_EQ(full, c.component) << c.text;
    ComPtr<IUnknown> reference;
    entity->GetReference(reference.Put());
    EXPECT_EQ(bool(reference), c.type != 0) << c.text;
    if (!reference) continue;
    ComPtr<IFeature> owner;
    if (c.type == kSelFace) {
      reference.As<IFace2>()->IGetFeature(owner.Put());
    } else if (c.type == kSelFeature) {
      owner = reference.As<IFeature>();
    } else if (c.type == kSelEdge) {
      // An edge of the pad's first face: the pad's is one of its two faces.
      ComPtr<IFace2> a, b;
      reference.As<IEdge>()->IGetTwoAdjacentFaces2(a.Put(), b.Put());
      ComPtr<IFeature> fa, fb;
      a->IGetFeature(fa.Put());
      b->IGetFeature(fb.Put());
      BSTR na = nullptr, nb = nullptr;
      fa->GetName(&na);
      fb->GetName(&nb);
      const std::string ta = Take(na), tb = Take(nb);
      EXPECT_TRUE(ta == "Pad" || tb == "Pad") << ta << " " << tb;
    } else {
      long edges = 0;
      reference.As<IVertex>()->GetEdgeCount(&edges);
      EXPECT_GE(edges, 2);
    }
    if (owner) {
      BSTR n = nullptr;
      owner->GetName(&n);
      EXPECT_EQ(Take(n), c.feature) << c.text;
    }
  }
}

TEST_F(ComponentFeatureTest, AFeaturesChildrenAreTheFeaturesMadeFromIt) {
  struct Case {
    const char* feature;
    std::vector<std::string> children;
  };
  for (const Case& c : {Case{"Pad", {"PadRound"}}, Case{"Plate", {"EdgeRound", "Bevel"}}, Case{"PadRound", {}},
                        Case{"Sketch3", {"SmallHole"}}}) {
    for (bool inComponent : {false, true}) {
      ComPtr<IFeature> f = inComponent ? InComponent(Component("plate-2").Get(), c.feature) : FeatureNamed(m_plate, c.feature);
      ASSERT_TRUE(f) << c.feature;
      long count = -1;
      ASSERT_EQ(f->GetChildCount(&count), S_OK);
      std::vector<IFeature*> raw(size_t(std::max(0L, count)), nullptr);
      if (count > 0) f->GetChildren(count, raw.data());
      std::vector<std::string> names;
      for (IFeature* child : raw) {
        BSTR n = nullptr;
        child->GetName(&n);
        names.push_back(Take(n));
        // In a component the children are the component's: they select into the assembly.
        VARIANT_BOOL ok = VARIANT_FALSE;
        if (inComponent) {
          const size_t before = m_asm->Selection().size();
          child->Select2(VARIANT_TRUE, 0, &ok);
          EXPECT_EQ(m_asm->Selection().size(), before + 1);
        }
        child->Release();
      }
      EXPECT_EQ(names, c.children) << c.feature;
    }
  }
}

}  // namespace
}  // namespace halvory::test
