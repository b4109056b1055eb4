// Face result records: the colour of each kind shown on the face, and the face's own
// appearance put back afterwards (or the body's shown again when it had none).
#include <array>

#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlResultNodes.h"
#include "tools/symmetry/tests/SymmetryFixture.h"

namespace halvory::test {

using com::ComPtr;
using Appearance = std::array<double, 9>;

namespace {

// A Windows RGB value: red in the low byte.
constexpr COLORREF Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

bool OwnAppearance(IFace2* face, Appearance& values) {
  values.fill(-1.0);
  return face->IGetMaterialPropertyValues2(values.data()) == S_OK;
}

Appearance Expected(COLORREF colour) {
  Appearance a{};
  ResultColourAppearance(colour, a.data());
  return a;
}

}  // namespace

TEST_F(SymmetryTest, AFaceRecordShowsTheColourOfItsKindAndPutsTheFaceBack) {
  host::HostDocument* doc = Open(WritePart("box.crvprt", 1, 0));
  ASSERT_EQ(StartTool(), 0);
  qmmrlOptions* options = g_pToolApp->GetSettings();
  options->SymmetricFaceColor = Rgb(0, 255, 0);
  options->UnSymmetricFaceColor = Rgb(255, 255, 0);
  options->UniqueFaceColor = Rgb(51, 0, 204);
  EXPECT_EQ(Expected(Rgb(51, 0, 204)), (Appearance{0.2, 0.0, 0.8, 0.5, 0.5, 0.5, 0.5, 0.0, 0.5}));

  ComPtr<IFace2> face;
  doc->Bodies().at(0)->IGetFirstFace(face.Put());
  const Appearance own{0.1, 0.2, 0.3, 1, 1, 0.5, 0.4, 0, 0};
  struct Case {
    int kind;
    bool hadOwn;
    COLORREF shown;  // 0: nothing shown
  };
  const Case cases[] = {
      {FACE_SYMMETRIC, false, Rgb(0, 255, 0)},        {FACE_SYMMETRIC_PAIR, true, Rgb(0, 255, 0)},
      {FACE_UNSYMMETRIC, false, Rgb(255, 255, 0)},    {FACE_UNSYMMETRIC_PAIR, true, Rgb(255, 255, 0)},
      {FACE_UNIQUE, true, Rgb(51, 0, 204)},           {FACE_UNIQUE, false, Rgb(51, 0, 204)},
      {7, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.hadOwn ? " with" : " without") << " its own");
    face->IRemoveMaterialProperty2();
    if (c.hadOwn) face->ISetMaterialPropertyValues2(own.data());
    FACENODE node;
    node.SetFace(face.Get());
    node.SetKind(c.kind);
    node.Highlight();
    EXPECT_EQ(node.saved, c.hadOwn ? 1 : 0);
    Appearance now;
    if (c.shown) {
      ASSERT_TRUE(OwnAppearance(face.Get(), now));
      EXPECT_EQ(now, Expected(c.shown));
    } else {
      EXPECT_FALSE(OwnAppearance(face.Get(), now)) << "an unknown kind shows nothing";
    }
    node.highlighted = 1;
    node.Restore();
    EXPECT_EQ(node.highlighted, 0);
    if (c.hadOwn) {
      ASSERT_TRUE(OwnAppearance(face.Get(), now));
      EXPECT_EQ(now, own);
    } else {
      EXPECT_FALSE(OwnAppearance(face.Get(), now)) << "the body's appearance shows again";
    }
  }
  // A record keeps its face alive and lets it go with itself.
  {
    FACENODE node;
    node.SetFace(face.Get());
    node.SetFace(nullptr);
    EXPECT_EQ(node.face, nullptr);
    node.Highlight();
    node.Restore();
  }
}

}  // namespace halvory::test
