// The symmetry page's rules as tables: when the Check button shows (mode, reference count,
// bodies), how each defined-by mode sets up the reference box, and which controls each of the
// two layouts shows; the check run without the tree control.
#include <cmath>

#include "platform/host/IBody2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IFace2.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/mfc/UserAgent.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/tests/SymmetryFixture.h"

namespace halvory::test {

using com::ComPtr;

namespace {

// Selects the body's first n faces with a mark, as the tool's own selections (no records).
void SelectFaces(host::HostDocument* doc, IBody2* body, int n, long mark) {
  ComPtr<ISelectionMgr> manager;
  doc->GetSelectionManager(manager.Put());
  ComPtr<IFace2> face;
  body->IGetFirstFace(face.Put());
  // Stops at n or at the body's last face, whichever comes first, so a body with fewer than n
  // faces gives fewer selections without an error.
  for (int i = 0; i < n && face; ++i) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Held at 0 only while the tool's own selections are made. It must be back at 1 on leaving, or
    // later picks would count as the tool's own too.
    g_followSelection = 0;
    manager->AddSelection(face.Get(), mark, &ok);
    // The next face goes into a second pointer because the current face is still the object being
    // called.
    ComPtr<IFace2> next;
    face->IGetNextFace(next.Put());
    face = next;
  }
  g_followSelection = 1;
}

}  // namespace

// Each row reads solids, mode, references, body chosen, shown. Mode 0 wants exactly one reference,
// so {1, 0, 2} hides the button, while mode 1 wants at least two, so {1, 1, 3} still shows it.
// With two solids a chosen body is needed as well, but it does not replace a reference: {2, 2, 1,
// true} stays hidden.
TEST_F(SymmetryTest, TheCheckButtonShowsWhenTheBoxesHoldWhatTheModeNeeds) {
  struct Case {
    int solids;
    int mode;
    int references;
    bool bodyChosen;
    bool shown;
  } const cases[] = {
      {1, 0, 0, false, false}, {1, 0, 1, false, true},  {1, 0, 2, false, false}, {1, 1, 1, false, false},
      {1, 1, 2, false, true},  {1, 1, 3, false, true},  {1, 2, 1, false, false}, {1, 2, 2, false, true},
      {2, 0, 1, false, false}, {2, 0, 1, true, true},   {2, 1, 2, false, false}, {2, 1, 2, true, true},
      {2, 2, 1, true, false},
  };
  ASSERT_EQ(StartTool(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.solids << " solids, mode " << c.mode << ", " << c.references
                                    << " references, body chosen " << c.bodyChosen);
    // The file name depends only on the number of solids, so cases with the same count reuse one
    // name. Each round therefore closes its document before the next one opens.
    host::HostDocument* doc = Open(WritePart("rule" + std::to_string(c.solids) + ".crvprt", c.solids, 0));
    MirelleCommand();
    qmmrlDoc* tool = ActiveToolDoc();
    ASSERT_NE(tool, nullptr);
    qmPMPageMirelle* page = tool->GetPage();
    ASSERT_NE(page, nullptr);
    host::HostPropertyPage* hostPage = m_host->PropertyPages().Pages().back();
    // The mode is written straight into the settings, not through the combo box, so the faces must
    // be given the mark of that mode here. Faces stand in for planes and vertices too: {1, 0, 1}
    // expects the button with one face under the plane mark.
    g_pToolApp->GetSettings()->DefinedBy = c.mode;
    SelectFaces(doc, doc->Bodies().at(0).Get(), c.references, qmPMPageMirelle::ReferenceMark(c.mode));
    if (c.bodyChosen) {
      ComPtr<ISelectionMgr> manager;
      doc->GetSelectionManager(manager.Put());
      VARIANT_BOOL ok = VARIANT_FALSE;
      g_followSelection = 0;
      // 128 is the body mark, which keeps this selection apart from the references.
      manager->AddSelection(doc->Bodies().at(0).Get(), 128, &ok);
      g_followSelection = 1;
    }
    // Called only once mode, references and body are all in place, since the result depends on the
    // three together.
    page->ApplyCheckButtonRule();
    EXPECT_EQ(hostPage->FindControl(kMrlButtonCheck)->Visible(), c.shown);
    EXPECT_EQ(page->IsReady(), c.shown);
    hostPage->UserClose(2);
    m_host->CloseDocument(doc);
  }
}

// The order of the rows matters. Mode 0 sets no picture, so it expects the 6 left by mode 1;
// placed right after mode 2 it would find 5.
TEST_F(SymmetryTest, EachModeSetsUpTheReferenceBox) {
  struct Case {
    int mode;
    long mark;
    bool single;
    const char* tip;
    std::vector<long> filters;
    long picture;
  } const cases[] = {
      {2, 64, false, "Select two vertices or reference points", {3, 6}, 5},
      {1, 32, false, "Select two planar faces", {2}, 6},
      {0, 16, true, "Select a reference plane", {4}, 6},  // no picture of its own: the last stays
  };
  host::HostDocument* doc = OpenSample("bracket.crvprt");
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  host::HostPropertyPage* page = m_host->PropertyPages().Find("Symmetry Check");
  ASSERT_NE(page, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The combo box index is the mode number itself, and choosing it must update both the settings
    // and the tool's document.
    ASSERT_TRUE(page->UserSelectItem(kMrlComboDefinedBy, c.mode));
    const host::HostPageControl* box = page->FindControl(kMrlBoxReference);
    EXPECT_EQ(box->Mark(), c.mark);
    EXPECT_EQ(box->SingleEntity(), c.single);
    EXPECT_EQ(box->Tip(), c.tip);
    EXPECT_EQ(box->Filters(), c.filters);
    EXPECT_EQ(box->Picture(), c.picture);
    EXPECT_TRUE(box->HasSelectionFocus());
    EXPECT_TRUE(box->Visible());
    EXPECT_EQ(g_pToolApp->GetSettings()->DefinedBy, c.mode);
    EXPECT_EQ(tool->GetDefinedBy(), c.mode);
  }
  (void)doc;
}

TEST_F(SymmetryTest, TheOptionsAndResultsLayouts) {
  OpenSample("bracket.crvprt");
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  qmPMPageMirelle* page = ActiveToolDoc()->GetPage();
  host::HostPropertyPage* host = m_host->PropertyPages().Find("Symmetry Check");
  ASSERT_NE(host, nullptr);
  // id, shown in the options layout, shown in the results layout
  const std::vector<std::tuple<long, bool, bool>> controls = {
      {kMrlLabelDefinedBy, true, false}, {kMrlComboDefinedBy, true, false}, {kMrlBoxReference, true, false},
      {kMrlButtonCheck, true, false},    {kMrlTree, false, true},           {kMrlButtonNewCheck, false, true},
      {kMrlButtonReport, false, true},
  };
  // Results come first and options second, so the second round also proves that the results
  // controls are hidden again on the way back.
  for (int options : {0, 1}) {
    SCOPED_TRACE(options ? "options" : "results");
    page->SetResultState(options);
    for (const auto& [id, inOptions, inResults] : controls) {
      EXPECT_EQ(host->FindControl(id)->Visible(), options ? inOptions : inResults) << id;
    }
    EXPECT_EQ(host->FindControl(kMrlButtonReport)->Enabled(), options == 0);
    EXPECT_EQ(host->FindControl(kMrlButtonCheck)->Enabled(), options == 1);
    // The starting values make a missing group fail: without a results group the results round
    // fails, and without a second options group both rounds do.
    bool resultsShown = false, coloursShown = true;
    int groupOne = 0;
    for (const auto& g : host->Groups()) {
      if (g->Id() == kMrlGroupResults) resultsShown = g->Visible();
      // Two groups share this id, and the second in page order holds the colours. The counter
      // moves only when the id matches, so other groups do not disturb it.
      if (g->Id() == kMrlGroupOptions && ++groupOne == 2) coloursShown = g->Visible();
    }
    EXPECT_EQ(resultsShown, options == 0);
    EXPECT_FALSE(coloursShown) << "the colour group is hidden in both";
  }
}

}  // namespace halvory::test

namespace halvory::test {

// Without the tree control (none registered) the check still runs and gives its counts.
TEST_F(SymmetryTest, WithoutTheTreeControlTheCheckStillRuns) {
  // This fixture does not call RegisterPageControls, which is why the tree driver is expected to
  // be null below.
  host::HostDocument* doc = OpenSample("symmetric-hole.crvprt");
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  host::HostPropertyPage* page = m_host->PropertyPages().Find("Symmetry Check");
  ASSERT_NE(page, nullptr);
  // The mode is set before the pick because the reference box takes planes (type 4) only in mode
  // 0.
  ASSERT_TRUE(page->UserSelectItem(kMrlComboDefinedBy, 0));
  ComPtr<IModelDoc2> doc2;
  doc->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(doc2.Put()));
  IFeature* plane = qmmrlDoc::FindFeatureByName(doc2.Get(), CString("Right Plane"));
  ASSERT_NE(plane, nullptr);
  ASSERT_TRUE(page->UserSelectEntity(kMrlBoxReference, plane, 4));
  // The lookup hands over a reference that the test must release, and it does so only after the
  // pick has used the plane.
  plane->Release();
  ASSERT_TRUE(page->UserPress(kMrlButtonCheck));
  EXPECT_EQ(tool->GetPage()->GetTreeDriver(), nullptr);
  // With no tree rows to count, these numbers have to come from the check's own results.
  EXPECT_GT(tool->GetSymmetricFaceCount(), 0);
  EXPECT_GT(tool->GetUniqueFaceCount(), 0);
  EXPECT_TRUE(page->FindControl(kMrlButtonReport)->Visible()) << "the results layout";
  EXPECT_FALSE(tool->IsFullySymmetric()) << "the sample has a hole on one side";
  ASSERT_TRUE(page->UserClose(2));
}

}  // namespace halvory::test
