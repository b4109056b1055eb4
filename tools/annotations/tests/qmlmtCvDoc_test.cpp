// The annotation walks of parts, assemblies and drawings: the order annotations come in, the
// end, Reset in the middle, positioning a drawing's walk, the visited stack, and models that
// nobody here wrote.
#include <filesystem>

#include "framework/BstrArg.h"
#include "platform/host/IAnnotation.h"
#include "platform/host/IDrawingDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IView.h"
#include "tools/annotations/LumetraExports.h"
#include "tools/annotations/qmlmtCvApp.h"
#include "tools/annotations/qmlmtCvDoc.h"
#include "tools/annotations/tests/AnnotationsFixture.h"

namespace halvory::test {
namespace {

using LmtWalk = AnnotationsTest;
using Texts = std::vector<std::string>;

struct WalkCase {
  const char* sample;
  Texts texts;
};

TEST_F(LmtWalk, EachDocumentKindHandsOutItsAnnotationsOnceInOrder) {
  const WalkCase cases[] = {
      // The part: its own chain, then what the features carry.
      {"annotated.crvprt", {"MATERIAL: STEEL", "DEBURR ALL EDGES", "HARDEN TIP", "8"}},
      // The assembly: its own chain and features, then the components depth first; the part's
      // second instance and the component whose file is missing are passed.
      {"annotated.crvasm",
       {"ASSEMBLY NOTE", "ASSEMBLY ITEM", "MATERIAL: STEEL", "DEBURR ALL EDGES", "HARDEN TIP", "8", "PIN TAG", "PIN ITEM",
        "PINSET ITEM"}},
      // The drawing: the sheet's own view, an empty view passed, then the others in order.
      {"annotated.crvdrw", {"TITLE: PIN", "SCALE 1:1", "8", "SEE DETAIL A", "ISOMETRIC"}},
      {"bracket.crvprt", {}},
  };
  for (const WalkCase& c : cases) {
    OpenSample(c.sample);
    if (!GetLmtApp()) StartTool();
    qmlmtCvDoc* doc = ActiveToolDoc();
    ASSERT_NE(doc, nullptr) << c.sample;
    EXPECT_EQ(WalkTexts(doc), c.texts) << c.sample;
    // The walk stays at its end until it is reset; then it runs the same way again.
    EXPECT_EQ(WalkTexts(doc), Texts{}) << c.sample;
    doc->Reset();
    EXPECT_EQ(WalkTexts(doc), c.texts) << c.sample << " after Reset";
  }
}

TEST_F(LmtWalk, ResetInTheMiddleStartsAgainAtTheFirstAnnotation) {
  for (const char* sample : {"annotated.crvprt", "annotated.crvasm", "annotated.crvdrw"}) {
    OpenSample(sample);
    if (!GetLmtApp()) StartTool();
    qmlmtCvDoc* doc = ActiveToolDoc();
    ASSERT_NE(doc, nullptr);
    const Texts all = WalkTexts(doc);
    doc->Reset();
    ASSERT_GE(all.size(), 4u) << sample;
    EXPECT_EQ(WalkTexts(doc, 3), Texts(all.begin(), all.begin() + 3)) << sample;
    doc->Reset();
    EXPECT_EQ(WalkTexts(doc), all) << sample;
  }
}

TEST_F(LmtWalk, ResettingAllDocumentsRestartsEveryWalk) {
  OpenSample("annotated.crvprt");
  OpenSample("annotated.crvdrw");
  qmlmtCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  std::vector<qmlmtCvDoc*> docs;
  for (CCvModelDoc* wrapper : app->GetDocList())
    if (qmlmtCvDoc* d = GetLmtToolDoc(wrapper)) docs.push_back(d);
  ASSERT_GE(docs.size(), 2u);
  std::vector<Texts> first;
  for (qmlmtCvDoc* d : docs) first.push_back(WalkTexts(d));
  app->ResetAllDocuments();
  for (size_t i = 0; i < docs.size(); ++i) EXPECT_EQ(WalkTexts(docs[i]), first[i]);
}

// The annotation of the drawing's walk whose text is `text`, with a reference.
IAnnotation* FindByText(qmlmtCvDoc* doc, const std::string& text) {
  doc->Reset();
  for (;;) {
    IAnnotation* a = nullptr;
    doc->NextAnnotation(&a);
    if (!a || TextOf(a) == text) {
      doc->Reset();
      return a;
    }
    a->Release();
  }
}

TEST_F(LmtWalk, PositioningADrawingsWalk) {
  OpenSample("annotated.crvdrw");
  ASSERT_NE(StartTool(), nullptr);
  qmlmtCvDoc* doc = ActiveToolDoc();
  ASSERT_NE(doc, nullptr);
  IAnnotation* detail = FindByText(doc, "SEE DETAIL A");
  IAnnotation* dimension = FindByText(doc, "8");
  IAnnotation* scale = FindByText(doc, "SCALE 1:1");
  ASSERT_TRUE(detail && dimension && scale);

  // A view's annotation while the walk stands elsewhere: the walk goes on just past it.
  EXPECT_EQ(WalkTexts(doc, 1), Texts{"TITLE: PIN"});
  EXPECT_EQ(doc->PositionAt(dimension), 1);
  EXPECT_EQ(WalkTexts(doc), (Texts{"SEE DETAIL A", "ISOMETRIC"}));

  // A sheet's annotation: the walk moves to the first view (the sheet's own), past it.
  doc->Reset();
  EXPECT_EQ(WalkTexts(doc, 4), (Texts{"TITLE: PIN", "SCALE 1:1", "8", "SEE DETAIL A"}));
  IAnnotation* title = FindByText(doc, "TITLE: PIN");
  EXPECT_EQ(WalkTexts(doc, 1), Texts{"TITLE: PIN"});
  EXPECT_EQ(doc->PositionAt(title), 1);
  EXPECT_EQ(WalkTexts(doc), (Texts{"SCALE 1:1", "8", "SEE DETAIL A", "ISOMETRIC"}));

  // A walk without a cursor starts at the view's first annotation.
  doc->Reset();
  EXPECT_EQ(doc->PositionAt(detail), 1);
  EXPECT_EQ(WalkTexts(doc), (Texts{"8", "SEE DETAIL A", "ISOMETRIC"}));

  // Only drawings position.
  OpenSample("annotated.crvprt");
  qmlmtCvDoc* part = ActiveToolDoc();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->PositionAt(scale), 0);
  for (IAnnotation* a : {detail, dimension, scale, title}) a->Release();
}

TEST_F(LmtWalk, TheVisitedStackHandsBackTheMostRecentFirst) {
  OpenSample("annotated.crvprt");
  ASSERT_NE(StartTool(), nullptr);
  qmlmtCvDoc* doc = ActiveToolDoc();
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->HasVisited());
  EXPECT_EQ(doc->PopVisited(), nullptr) << "nothing to pop";
  doc->AddVisited(nullptr);
  EXPECT_FALSE(doc->HasVisited());
  for (int i = 0; i < 3; ++i) {
    IAnnotation* a = nullptr;
    doc->NextAnnotation(&a);
    doc->AddVisited(a);
    a->Release();
  }
  Texts popped;
  while (IAnnotation* a = doc->PopVisited()) {
    popped.push_back(TextOf(a));
    a->Release();
  }
  EXPECT_EQ(popped, (Texts{"HARDEN TIP", "DEBURR ALL EDGES", "MATERIAL: STEEL"}));
}

// Open CASCADE's own models carry no annotations: nothing to search, a walk that ends at once.
TEST_F(LmtWalk, ModelsThatNobodyHereWroteHoldNone) {
  ASSERT_NE(StartTool(), nullptr);
  for (const char* file : {"/usr/share/opencascade/data/step/screw.step", "/usr/share/opencascade/data/occ/CrankArm.brep"}) {
    if (!std::filesystem::exists(file)) {
      GTEST_SKIP() << file << " is missing (occt-misc)";
    }
    ASSERT_NE(OpenFile(file), nullptr) << file;
    EXPECT_EQ(UpdateMenuState(), 1) << file;
    EXPECT_EQ(UpdateButtonState(), 0) << file;
    EXPECT_EQ(WalkTexts(ActiveToolDoc()), Texts{}) << file;
  }
}

TEST_F(LmtWalk, ADrawingOfAnOpenCascadeModelWalksTheNotesOnItsViews) {
  const char* file = "/usr/share/opencascade/data/step/screw.step";
  if (!std::filesystem::exists(file)) {
    GTEST_SKIP() << file << " is missing (occt-misc)";
  }
  host::HostDocument* screw = OpenFile(file);
  ASSERT_NE(screw, nullptr);
  const std::string saved = m_folder / "screw.crvprt";
  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(static_cast<IModelDoc2*>(screw)->SaveAs4(BstrArg(CString(saved)), 0, &errors, &warnings, &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  IModelDoc2* doc = nullptr;
  m_app->NewDocument(3, &doc);
  ASSERT_NE(doc, nullptr);
  com::ComPtr<IDrawingDoc> drawing;
  doc->QueryInterface(IID_OF(IDrawingDoc), reinterpret_cast<void**>(drawing.Put()));
  struct ViewNotes {
    const char* orientation;
    std::vector<const char*> notes;
  };
  const ViewNotes views[] = {{"*Front", {}}, {"*Top", {"THREAD M6", "\xC3\x98" "6 h9"}}, {"*Right", {"LENGTH 30"}}};
  for (const ViewNotes& v : views) {
    com::ComPtr<IView> view;
    ASSERT_EQ(drawing->CreateDrawViewFromModelView(BstrArg(CString(saved)), BstrArg(CString(v.orientation)), 0.1, 0.1,
                                                   view.Put()),
              S_OK);
    for (const char* note : v.notes) {
      com::ComPtr<IAnnotation> a;
      ASSERT_EQ(view->InsertNote(BstrArg(CString(note)), 0.1, 0.1, a.Put()), S_OK);
    }
  }
  ASSERT_NE(StartTool(), nullptr);
  EXPECT_EQ(UpdateButtonState(), 1);
  EXPECT_EQ(WalkTexts(ActiveToolDoc()), (Texts{"THREAD M6", "\xC3\x98" "6 h9", "LENGTH 30"}));
  doc->Release();
}

}  // namespace
}  // namespace halvory::test
