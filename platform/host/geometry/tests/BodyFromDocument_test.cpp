// Bodies the modeller builds from a document's selection: profiles with mark 1 lofted, or one
// profile swept along a guide with mark 2. The document is the application side's own part.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/host/IModeler.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"

namespace halvory::test {
namespace {


// Drives the modeller through a live part document: each test makes curves, puts them in the
// document's selection, then has the modeller build a body from that document. The curves reach
// the modeller only through the selection, so they must be selected before the build. Selections
// add up within a test, while every test starts with a new application and document.
class BodyFromDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    app = host::CreateHostApplication();
    ASSERT_EQ(app->NewDocument(host::kDocPart, doc.Put()), S_OK);
    ASSERT_EQ(doc->GetSelectionManager(selection.Put()), S_OK);
    ASSERT_EQ(platform::CreateModeler(modeler.Put()), S_OK);
    factory = BodyOf(BoxShape());
  }
  void TearDown() override {
    // The selection manager and document came from the application, so their references go before
    // it shuts down.
    selection.Reset();
    doc.Reset();
    app->Shutdown();
    app.Reset();
  }
  // A full circle about the z axis at height z.
  ComPtr<ICurve> Circle(double radius, double z) {
    const double centre[3] = {0, 0, z}, axis[3] = {0, 0, 1}, start[3] = {radius, 0, z};
    ComPtr<ICurve> c;
    // Passing the same point as start and end is what makes the arc a full circle.
    EXPECT_EQ(factory->ICreateArc(centre, axis, radius, start, start, c.Put()), S_OK);
    return c;
  }
  // A failed ASSERT here leaves only this helper; the calling test runs on.
  void Select(IUnknown* object, long mark) {
    VARIANT_BOOL ok = 0;
    ASSERT_EQ(selection->AddSelection(object, mark, &ok), S_OK);
    ASSERT_NE(ok, 0);
  }
  HRESULT Build(bool solid, ComPtr<IBody2>& body) {
    return modeler->ICreateBodyFromDocument(doc.Get(), 0, 0, 0, solid ? 1 : 0, 1.0, 0, 0,
                                            body.Put());
  }

  ComPtr<host::HostApplication> app;
  ComPtr<IModelDoc2> doc;
  ComPtr<ISelectionMgr> selection;
  ComPtr<IModeler> modeler;
  ComPtr<IBody2> factory;
};

TEST_F(BodyFromDocument, TwoCircleProfilesLoftIntoAFrustum) {
  ComPtr<ICurve> low = Circle(1, 0), high = Circle(2, 3);
  Select(low.Get(), 1);
  Select(high.Get(), 1);
  ComPtr<IBody2> body;
  ASSERT_EQ(Build(true, body), S_OK);
  // Frustum volume is pi * h * (r1² + r1 * r2 + r2²) / 3; with radii 1 and 2 and height 3 that is
  // 7 pi, about 21.99.
  EXPECT_NEAR(Volume(body.Get()), kPi * 3 * (1 + 2 + 4) / 3, 1e-6);
  long type = -1;
  body->GetType(&type);
  EXPECT_EQ(type, HOST_BODY_SOLID);
  // Without closing the ends the loft is a sheet: the frustum's side.
  ComPtr<IBody2> side;
  // Both circles are still selected, so only the solid flag differs from the first build.
  ASSERT_EQ(Build(false, side), S_OK);
  side->GetType(&type);
  EXPECT_EQ(type, HOST_BODY_SHEET);
  double m[12] = {};
  side->IGetMassProperties(1.0, m);
  // The side's area is pi * (r1 + r2) * slant, the slant being sqrt(3² + 1²): about 29.80.
  EXPECT_NEAR(m[4], kPi * (1 + 2) * std::sqrt(9.0 + 1.0), 1e-6);
}

TEST_F(BodyFromDocument, OneProfileSweptAlongAGuide) {
  ComPtr<ICurve> profile = Circle(0.5, 0);
  const double root[3] = {0, 0, 0}, direction[3] = {0, 0, 4};
  ComPtr<ICurve> guide;
  ASSERT_EQ(factory->ICreateLine(root, direction, guide.Put()), S_OK);
  Select(profile.Get(), 1);
  Select(guide.Get(), 2);
  ComPtr<IBody2> body;
  ASSERT_EQ(Build(true, body), S_OK);
  EXPECT_NEAR(Volume(body.Get()), kPi * 0.25 * 4, 1e-6);
}

TEST_F(BodyFromDocument, SeveralProfilesSweptAlongAGuide) {
  ComPtr<ICurve> low = Circle(1, 0), high = Circle(2, 3);
  // The guide runs from z = 0 to z = 3, the heights of the two circles.
  const double root[3] = {0, 0, 0}, direction[3] = {0, 0, 3};
  ComPtr<ICurve> guide;
  ASSERT_EQ(factory->ICreateLine(root, direction, guide.Put()), S_OK);
  Select(low.Get(), 1);
  Select(high.Get(), 1);
  Select(guide.Get(), 2);
  ComPtr<IBody2> body;
  ASSERT_EQ(Build(true, body), S_OK);
  EXPECT_NEAR(Volume(body.Get()), kPi * 3 * (1 + 2 + 4) / 3, 1e-4);
}

TEST_F(BodyFromDocument, SelectionsThatMakeNoBodyAreRefused) {
  ComPtr<IBody2> body;
  EXPECT_EQ(Build(true, body), E_INVALIDARG);  // nothing selected
  ComPtr<ICurve> one = Circle(1, 0);
  Select(one.Get(), 1);
  EXPECT_EQ(Build(true, body), E_INVALIDARG);  // one profile and no guide
  // The circle stays selected, so two objects now carry mark 1 and the count alone would suffice
  // for a loft.
  Select(factory.Get(), 1);
  EXPECT_EQ(Build(true, body), E_INVALIDARG);  // a solid is no profile
  EXPECT_FALSE(body);
  EXPECT_EQ(modeler->ICreateBodyFromDocument(nullptr, 0, 0, 0, 1, 1.0, 0, 0, body.Put()),
            E_INVALIDARG);
  // A body stands in for the document here: not null, but the wrong kind of object.
  EXPECT_EQ(modeler->ICreateBodyFromDocument(factory.Get(), 0, 0, 0, 1, 1.0, 0, 0, body.Put()),
            E_INVALIDARG);
}

}  // namespace
}  // namespace halvory::test
