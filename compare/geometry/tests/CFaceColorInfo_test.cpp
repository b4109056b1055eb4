// Face colour records on the faces of a real box part: colouring, turning off, what comes
// back, and keeping the colours of a comparison.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CFaceColorInfo.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

using Values = std::array<double, 9>;

// Expected as the saved appearance when neither the face nor its body has one. Entries 0 to 2 are
// red, green and blue, the only ones Rgb replaces.
constexpr Values kPartDefault{0.7, 0.7, 0.7, 1.0, 1.0, 0.5, 0.3, 0.0, 0.0};

// A face's own appearance; nullopt-like empty flag when it has none.
struct Own {
  bool has = false;
  Values values{};
};

// Anything but S_OK counts as having no appearance of its own, so has must be checked before
// values mean anything.
Own OwnAppearance(IFace2* face) {
  Own own;
  own.has = face->IGetMaterialPropertyValues2(own.values.data()) == S_OK;
  return own;
}

// COLORREF keeps red in the lowest byte, so 0x0000FF gives 1, 0, 0 and 0x00FF00 gives 0, 1, 0.
// Entries 3 to 8 pass through from rest, which is a copy.
Values Rgb(COLORREF colour, Values rest) {
  rest[0] = double(colour & 0xFF) / 255.0;
  rest[1] = double((colour >> 8) & 0xFF) / 255.0;
  rest[2] = double((colour >> 16) & 0xFF) / 255.0;
  return rest;
}

// Needs at least nine readable doubles at v. The copy lets records be compared by value rather
// than by pointer.
Values Of(const double* v) {
  Values out;
  std::copy(v, v + 9, out.begin());
  return out;
}

// Starts every test with a six-faced box and one wrapper per face in m_faces, none of them
// coloured. The wrappers belong to the fixture, while the colour records live in the document's
// store and are looked up by wrapper.
class FaceColourTest : public NuvantaTest {
 protected:
  void SetUp() override {
    NuvantaTest::SetUp();
    m_part = Open(WriteBoxPart("box.crvprt", 0.02, 0.03, 0.04));
    ASSERT_TRUE(StartTool());
    m_doc = WrapperOf(m_part);
    ASSERT_NE(m_doc, nullptr);
    int count = 0;
    IFace2** faces = m_doc->GetAllFaces(count);
    ASSERT_EQ(count, 6);
    for (int i = 0; i < count; ++i) {
      m_faces.push_back(new qmnvtCvFace(faces[i], m_doc));
      // GetAllFaces hands out a reference per face. It is given back once the wrapper exists, and
      // the tests reach the face through the wrapper from then on.
      faces[i]->Release();
    }
    delete[] faces;
  }
  void TearDown() override {
    // Colours are undone while the wrappers and the document still exist, so this must stay ahead
    // of the deletes. m_doc is null when SetUp stopped early or a test closed the document, and
    // there is then no store to empty.
    if (m_pTheApp && m_doc) RemoveAllFaceColorInfos(m_doc->GetFaceColorStore());
    for (qmnvtCvFace* face : m_faces) delete face;
    NuvantaTest::TearDown();
  }
  IFace2* Face(int i) { return m_faces[size_t(i)]->GetFace(); }

  host::HostDocument* m_part = nullptr;
  CAddInDoc* m_doc = nullptr;
  std::vector<qmnvtCvFace*> m_faces;
};

// The second colouring finds a face already showing the first highlight. Had it saved that,
// turning off would bring back red instead of the part's default, so only the applied values may
// move on to green.
TEST_F(FaceColourTest, ColouringTwiceKeepsOneRecordAndTheFirstSavedAppearance) {
  ColorFace(m_doc, m_faces[0], 0x0000FF, true);
  ColorFace(m_doc, m_faces[0], 0x00FF00, true);
  CFaceColorStore& store = m_doc->GetFaceColorStore();
  ASSERT_EQ(store.GetRecords().size(), 1u);
  CFaceColorInfo* record = store.Find(m_faces[0]);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(Of(record->GetSavedAppearance()), kPartDefault);
  EXPECT_EQ(Of(record->GetAppliedAppearance()), Rgb(0x00FF00, kPartDefault));
  // Keep stays false because the face had no appearance of its own before the first call; the test
  // with ownBlue shows the opposite case.
  EXPECT_FALSE(record->GetKeep());
  const Own own = OwnAppearance(Face(0));
  ASSERT_TRUE(own.has);
  EXPECT_EQ(own.values, Rgb(0x00FF00, kPartDefault));
}

TEST_F(FaceColourTest, TurningOffAFaceNeverColouredChangesNothing) {
  ColorFace(m_doc, m_faces[0], 0x0000FF, true);
  // Face 0 is coloured first so that the store is not empty: a turn-off that ignored which face it
  // was given would show up as a lost record.
  ColorFace(m_doc, m_faces[1], 0x00FF00, false);
  EXPECT_EQ(m_doc->GetFaceColorStore().GetRecords().size(), 1u);
  EXPECT_FALSE(OwnAppearance(Face(1)).has);
  EXPECT_TRUE(OwnAppearance(Face(0)).has);
  EXPECT_FALSE(RemoveFaceColorInfo(m_doc->GetFaceColorStore(), m_faces[1]));
}

// What a face shows after its record goes: its body's or document's appearance again, or the
// appearance of its own it had before it was coloured (the highlight never stays behind).
TEST_F(FaceColourTest, TurningOffRestoresTheFormerAppearance) {
  const Values ownBlue{0.1, 0.2, 0.9, 1.0, 1.0, 0.5, 0.3, 0.0, 0.0};
  // Only face 1 gets its own appearance, so one pass covers both outcomes: face 0 must end with
  // none and face 1 with exactly these values.
  ASSERT_EQ(Face(1)->ISetMaterialPropertyValues2(ownBlue.data()), S_OK);
  for (int i : {0, 1}) ColorFace(m_doc, m_faces[size_t(i)], 0x0000FF, true);
  CFaceColorInfo* withOwn = m_doc->GetFaceColorStore().Find(m_faces[1]);
  ASSERT_NE(withOwn, nullptr);
  EXPECT_TRUE(withOwn->GetKeep());
  EXPECT_EQ(Of(withOwn->GetSavedAppearance()), ownBlue);
  // The colour passed here is 0, yet face 1 must come back blue: turning off works from the
  // record's saved values.
  for (int i : {0, 1}) ColorFace(m_doc, m_faces[size_t(i)], 0, false);
  EXPECT_TRUE(m_doc->GetFaceColorStore().GetRecords().empty());
  EXPECT_FALSE(OwnAppearance(Face(0)).has);
  const Own back = OwnAppearance(Face(1));
  ASSERT_TRUE(back.has);
  EXPECT_EQ(back.values, ownBlue);
}

// The saved appearance comes from the face, else its body, else the document.
TEST_F(FaceColourTest, SavedAppearanceSource) {
  const Values bodyValues{0.3, 0.6, 0.1, 1.0, 1.0, 0.5, 0.3, 0.25, 0.0};
  com::ComPtr<IBody2> body;
  ASSERT_EQ(Face(2)->IGetBody(body.Put()), S_OK);
  // Faces 2 and 3 share one body. Face 2 is coloured before the body has display values and falls
  // through to the document's default; face 3 is coloured after they are set and takes them.
  ColorFace(m_doc, m_faces[2], 0x0000FF, true);
  EXPECT_EQ(Of(m_doc->GetFaceColorStore().Find(m_faces[2])->GetSavedAppearance()), kPartDefault);
  ASSERT_EQ(body->ISetDisplayValues(bodyValues.data()), S_OK);
  ColorFace(m_doc, m_faces[3], 0x0000FF, true);
  CFaceColorInfo* record = m_doc->GetFaceColorStore().Find(m_faces[3]);
  EXPECT_EQ(Of(record->GetSavedAppearance()), bodyValues);
  // The transparency and the rest of the body's values stay in the applied appearance.
  EXPECT_EQ(Of(record->GetAppliedAppearance()), Rgb(0x0000FF, bodyValues));
}

// After RestoreColourMemory the highlight itself counts as the former appearance: saved equals
// applied and keep is set, even for faces 0 and 2, which had no appearance before. Removing a
// record then puts yellow (0x00FFFF, or 1, 1, 0) back instead of clearing it.
TEST_F(FaceColourTest, RestoreColourMemoryKeepsTheColours) {
  const Values ownBlue{0.1, 0.2, 0.9, 1.0, 1.0, 0.5, 0.3, 0.0, 0.0};
  ASSERT_EQ(Face(1)->ISetMaterialPropertyValues2(ownBlue.data()), S_OK);
  for (int i : {0, 1, 2}) ColorFace(m_doc, m_faces[size_t(i)], 0x00FFFF, true);
  m_doc->RestoreColourMemory();
  for (CFaceColorInfo* record : m_doc->GetFaceColorStore().GetRecords()) {
    EXPECT_TRUE(record->GetKeep());
    EXPECT_EQ(Of(record->GetSavedAppearance()), Of(record->GetAppliedAppearance()));
  }
  // Face 0 loses its record by being turned off and the others by the removal of all, so both ways
  // out are checked.
  ColorFace(m_doc, m_faces[0], 0, false);
  RemoveAllFaceColorInfos(m_doc->GetFaceColorStore());
  for (int i : {0, 1, 2}) {
    SCOPED_TRACE(i);
    const Own own = OwnAppearance(Face(i));
    ASSERT_TRUE(own.has);
    EXPECT_NEAR(own.values[0], 1.0, 1e-12);
    EXPECT_NEAR(own.values[1], 1.0, 1e-12);
    EXPECT_NEAR(own.values[2], 0.0, 1e-12);
  }
}

// The document's face lists are coloured with the settings' colours and uncoloured again.
TEST_F(FaceColourTest, DocumentFaceListsTakeTheSettingsColours) {
  m_pTheApp->GetAppSettings()->SetValue(kNvtNewFacesColor, COLORREF(0x00FF00));
  m_pTheApp->GetAppSettings()->SetValue(kNvtChangedFacesColor, COLORREF(0xFF0000));
  // The lists get wrappers of their own, because TearDown deletes those in m_faces.
  m_doc->GetNewFaces().Add(new qmnvtCvFace(Face(0), m_doc));
  m_doc->GetChangedFaces().Add(new qmnvtCvFace(Face(1), m_doc));
  m_doc->ColourFaces(true);
  EXPECT_EQ(OwnAppearance(Face(0)).values, Rgb(0x00FF00, kPartDefault));
  EXPECT_EQ(OwnAppearance(Face(1)).values, Rgb(0xFF0000, kPartDefault));
  EXPECT_FALSE(OwnAppearance(Face(2)).has);
  // Uncolours the new faces alone; face 1, in the changed list, must keep its colour until the
  // reset.
  m_doc->ColourNewFaces(false);
  EXPECT_FALSE(OwnAppearance(Face(0)).has);
  EXPECT_TRUE(OwnAppearance(Face(1)).has);
  // Resetting the results takes every colour away and empties the lists.
  m_doc->ResetResults();
  EXPECT_FALSE(OwnAppearance(Face(1)).has);
  EXPECT_EQ(m_doc->GetNewFaces().GetSize(), 0);
  EXPECT_EQ(m_doc->GetChangedFaces().GetSize(), 0);
  EXPECT_TRUE(m_doc->GetFaceColorStore().GetRecords().empty());
}

// Undoing the results redraws the document once, after every colour is gone; a document the
// host closes is not drawn again while its wrapper undoes its colours, and goes with them.
TEST_F(FaceColourTest, ResultsUndoneWithOneRedrawAndNoneOfAClosingDocument) {
  // Counts by request name in the log. Each measured step opens its own Scope, so redraws from
  // earlier steps stay out of the count.
  auto redraws = [] {
    const std::vector<std::string> names = platform::requestlog::Names();
    return std::count(names.begin(), names.end(), "IModelDoc::GraphicsRedraw2");
  };
  m_doc->GetNewFaces().Add(new qmnvtCvFace(Face(0), m_doc));
  m_doc->GetChangedFaces().Add(new qmnvtCvFace(Face(1), m_doc));
  m_doc->ColourFaces(true);
  {
    platform::requestlog::Scope scope;
    m_doc->ResetResults();
    EXPECT_EQ(redraws(), 1);
  }
  EXPECT_FALSE(OwnAppearance(Face(0)).has);
  EXPECT_FALSE(OwnAppearance(Face(1)).has);

  m_doc->GetNewFaces().Add(new qmnvtCvFace(Face(2), m_doc));
  m_doc->ColourFaces(true);
  ASSERT_TRUE(OwnAppearance(Face(2)).has);
  {
    platform::requestlog::Scope scope;
    m_host->CloseDocument(m_part);
    EXPECT_EQ(redraws(), 0);
  }
  EXPECT_EQ(WrapperOf(m_part), nullptr);
  // The wrapper went with the document. Clearing the pointer makes TearDown skip the store it
  // would otherwise reach through it.
  m_doc = nullptr;
}

TEST_F(FaceColourTest, BodiesShownInTheirColourAndHidden) {
  com::ComPtr<IBody2> body;
  ASSERT_EQ(Face(0)->IGetBody(body.Put()), S_OK);
  com::ComPtr<IBody2> copy;
  // A copy is shown instead of the part's own body. The vector below holds plain pointers, so this
  // ComPtr must outlive both ColorBodies calls.
  ASSERT_EQ(platform::CopyBody(body.Get(), copy.Put()), S_OK);
  const std::vector<IBody2*> bodies{copy.Get()};
  ColorBodies(m_doc, bodies, 0x336699, true);
  std::vector<IBody2*> shown = platform::ShownBodies(m_doc->GetModelDoc());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], copy.Get());
  EXPECT_EQ(platform::ShownBodyColour(copy.Get()), 0x336699);
  ColorBodies(m_doc, bodies, 0x336699, false);
  EXPECT_TRUE(platform::ShownBodies(m_doc->GetModelDoc()).empty());
}

TEST_F(FaceColourTest, ColouringActivatesTheDocument) {
  host::HostDocument* other = Open(WriteBoxPart("other.crvprt", 0.01, 0.01, 0.01));
  // Opening the second part makes it the active one; without this check the final expectation
  // could hold without any activation.
  ASSERT_EQ(m_host->Active(), other);
  ColorFace(m_doc, m_faces[0], 0x0000FF, true);
  EXPECT_EQ(m_host->Active(), m_part);
}

}  // namespace
}  // namespace halvory::test
