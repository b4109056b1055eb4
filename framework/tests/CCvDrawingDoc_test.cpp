// The drawing wrapper's view counts on the sample drawing, and the graphics view wrapper:
// state copying, display mode, the view map and the XOR outline.
#include "framework/CCvDrawingDoc.h"

#include "framework/CCvGraphicsView.h"
#include "framework/tests/FrameworkFixture.h"
#include "platform/host/IDrawingDoc.h"
#include "platform/host/IModelView.h"
#include "platform/host/ISheet.h"
#include "platform/win/RequestLog.h"

namespace halvory::test::fw {
namespace {

namespace rl = platform::requestlog;

// Fixture for tests that work through the wrapper of the sample drawing and check its answers
// against the host document itself, reached through m_app.
class CCvDrawingDocTest : public FrameworkTest {
 protected:
  // StartApp has to come first, because the result is read from m_cvApp. The cast gives null when
  // the current document is not wrapped as a drawing, so a caller should assert the pointer before
  // using it. The tests never delete the wrapper.
  CCvDrawingDoc* OpenDrawing() {
    StartApp();
    OpenSample("bracket.crvdrw");
    return dynamic_cast<CCvDrawingDoc*>(m_cvApp->GetCurrentDoc());
  }
  // Drawing views of a sheet as the sheet itself lists them.
  static long SheetViews(host::HostDocument* drawing, const std::string& name) {
    ISheet* sheet = nullptr;
    drawing->GetSheet(Bstr(name), &sheet);
    // Stays 0 when the host finds no sheet of that name, so a misspelt name looks like an empty
    // sheet.
    long count = 0;
    if (sheet) {
      sheet->GetViewCount(&count);
      sheet->Release();
    }
    return count;
  }
};

TEST_F(CCvDrawingDocTest, CountsOnASingleSheetActivateNothing) {
  CCvDrawingDoc* doc = OpenDrawing();
  ASSERT_NE(doc, nullptr);
  host::HostDocument* host = m_app->Active();
  EXPECT_EQ(doc->GetSheetCount(), 1);
  const long expected = SheetViews(host, host->Model().activeSheet);
  // Rules out the 0 of a missing or empty sheet, with which the comparisons below would prove
  // nothing.
  ASSERT_GT(expected, 0);
  EXPECT_EQ(doc->CountViewsOnActiveSheet(), expected);
  // Opened only now, so that the count below covers CountAllViews and not the calls before it.
  // With one sheet there is nothing to switch to, and no activation may be logged.
  rl::Scope log;
  EXPECT_EQ(doc->CountAllViews(), expected);
  EXPECT_EQ(rl::Count("IDrawingDoc::ActivateSheet"), 0);
  EXPECT_FALSE(doc->IsSketchActive());
  EXPECT_EQ(doc->GetHalvedCount(0, 0), 1);  // the drawing refers to the bracket only
}

TEST_F(CCvDrawingDocTest, CountAllViewsWalksEverySheetAndRestoresTheActiveOne) {
  CCvDrawingDoc* doc = OpenDrawing();
  host::HostDocument* host = m_app->Active();
  const std::string first = host->Model().activeSheet;
  // The second sheet gets a view of the same model the first one shows. The stored path is
  // resolved through the host before it is used to create the view.
  const std::string model = host->Model().sheets[0].views.at(0).modelPath;
  VARIANT_BOOL ok = 0;
  host->NewSheet(Bstr("Second"), Bstr("A4"), 0.297, 0.21, &ok);
  ASSERT_NE(ok, 0);
  host->ActivateSheet(Bstr("Second"), &ok);
  IView* added = nullptr;
  host->CreateDrawViewFromModelView(Bstr(host->ResolveStoredPath(model)), Bstr("*Top"), 0.1, 0.1, &added);
  ASSERT_NE(added, nullptr);
  added->Release();
  // Going back to the first sheet makes the last check meaningful: a walk that simply stayed on
  // the last sheet would leave "Second" active.
  host->ActivateSheet(Bstr(first), &ok);

  EXPECT_EQ(doc->GetSheetCount(), 2);
  // Each sheet is counted through GetSheet, without CountAllViews, so the expected sum does not
  // depend on the walk under test.
  const long expected = SheetViews(host, first) + SheetViews(host, "Second");
  rl::Scope log;
  EXPECT_EQ(doc->CountAllViews(), expected);
  EXPECT_EQ(rl::Count("IDrawingDoc::ActivateSheet"), 3);  // two sheets, then back
  EXPECT_EQ(host->Model().activeSheet, first);
}

TEST_F(CCvDrawingDocTest, SheetNamesPropertiesAndLayerCount) {
  CCvDrawingDoc* doc = OpenDrawing();
  host::HostDocument* host = m_app->Active();
  VARIANT_BOOL ok = 0;
  host->NewSheet(Bstr("Second"), Bstr("A4"), 0.297, 0.21, &ok);
  ASSERT_NE(ok, 0);
  EXPECT_EQ(doc->GetSheetNames(), (std::vector<CString>{"Sheet1", "Second"}));
  double values[7] = {};
  ASSERT_TRUE(doc->GetActiveSheetProperties(values));
  // Index 5 holds the width given to NewSheet, 0.297. After "Sheet1" is activated the same index
  // reads 0.42, so the values follow the active sheet.
  EXPECT_DOUBLE_EQ(values[5], 0.297) << "the new sheet is the active one";
  EXPECT_TRUE(doc->ActivateSheet("Sheet1"));
  // An unknown name answers false and leaves "Sheet1" active, as the 0.42 read next shows.
  EXPECT_FALSE(doc->ActivateSheet("Third"));
  ASSERT_TRUE(doc->GetActiveSheetProperties(values));
  EXPECT_DOUBLE_EQ(values[5], 0.42);
  rl::InjectFailure("ISheet::GetProperties", E_FAIL, 1);
  // No sheet has a width of -7, so any write to the array during the failed read would show.
  values[5] = -7;
  EXPECT_FALSE(doc->GetActiveSheetProperties(values));
  EXPECT_EQ(values[5], -7) << "a failed read leaves the values";

  // For a drawing this count follows the layers: 0 in the sample, 1 once "Dims" has been added.
  EXPECT_EQ(doc->GetObjectCount(), 0);
  ILayerMgr* layers = nullptr;
  host->GetLayerManager(&layers);
  ASSERT_NE(layers, nullptr);
  layers->AddLayer(Bstr("Dims"), &ok);
  layers->Release();
  EXPECT_EQ(doc->GetObjectCount(), 1);
  // A count below 0 is 0.
  rl::InjectAnswer("ILayerMgr::GetCount", -4, 1);
  EXPECT_EQ(doc->GetObjectCount(), 0);
}

TEST_F(CCvDrawingDocTest, NoDrawingInterfaceAnswersTheNoDrawingValues) {
  StartApp();
  host::HostDocument* part = OpenSample("bracket.crvprt");
  // This reference is the one handed to the wrapper built on the next line.
  part->AsModelDoc()->AddRef();
  CCvDrawingDoc notADrawing(part->AsModelDoc());
  // The count of sheets and the count for the active sheet answer -1, while CountAllViews answers
  // 0, so a caller of the latter cannot tell "no drawing" from "no views".
  EXPECT_EQ(notADrawing.GetSheetCount(), -1);
  EXPECT_EQ(notADrawing.CountViewsOnActiveSheet(), -1);
  EXPECT_EQ(notADrawing.CountAllViews(), 0);
  EXPECT_TRUE(notADrawing.GetSheetNames().empty());
  double values[7] = {};
  EXPECT_FALSE(notADrawing.GetActiveSheetProperties(values));
  EXPECT_EQ(notADrawing.GetObjectCount(), 0);
}

// Fixture with a part and two host views of it, each already wrapped by the document. The tests
// reach the wrappers through Wrapper.
class CCvGraphicsViewTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    StartApp();
    m_part = OpenSample("bracket.crvprt");
    m_doc = m_cvApp->GetCurrentDoc();
    // Creating a view in the host is enough to get it wrapped: AddView is not called here, yet the
    // list holds two entries afterwards. The two references returned belong to the fixture until
    // TearDown.
    for (IModelView** v : {&m_first, &m_second}) m_part->CreateModelView(v);
    ASSERT_EQ(m_doc->GetViewList().size(), 2u);
  }
  void TearDown() override {
    m_first->Release();
    m_second->Release();
    FrameworkTest::TearDown();
  }
  // The document owns the wrapper. After RemoveView the pointer must not be used again.
  CCvGraphicsView* Wrapper(IModelView* v) { return m_doc->FindView(v); }

  host::HostDocument* m_part = nullptr;
  CCvModelDoc* m_doc = nullptr;
  IModelView* m_first = nullptr;
  IModelView* m_second = nullptr;
};

TEST_F(CCvGraphicsViewTest, SyncCopiesOnlyWhatDiffers) {
  CCvGraphicsView* a = Wrapper(m_first);
  CCvGraphicsView* b = Wrapper(m_second);
  // A quarter turn about the z axis, stored as four rows of four.
  double orientation[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double translation[3] = {1, 2, 3};
  struct Case {
    const char* what;
    double nudge;  // added to every orientation number of the other view
    int orientationWrites;
  } cases[] = {{"differs by 1e-10: already in step", 1e-10, 0}, {"differs by 1e-6", 1e-6, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    b->SetViewState(orientation, 2.0, translation);
    // Brings both views into step first, so that the nudge is the only difference when the logged
    // call runs.
    a->SyncViewWith(b);
    double nudged[16];
    // With 1e-10 the entry 1 becomes 1.0000000001 and counts as equal; with 1e-6 it becomes
    // 1.000001 and the orientation is written once. The tolerance lies between the two.
    for (int i = 0; i < 16; ++i) nudged[i] = orientation[i] + c.nudge;
    b->SetViewState(nudged, 2.0, translation);
    rl::Scope log;
    a->SyncViewWith(b);
    EXPECT_EQ(rl::Count("IModelView::SetOrientation"), c.orientationWrites);
    EXPECT_EQ(rl::Count("IModelView::SetScale"), 0);
    EXPECT_EQ(rl::Count("IModelView::SetTranslation"), 0);
  }
  double o[16], s = 0, t[3];
  a->GetViewState(o, &s, t);
  EXPECT_EQ(s, 2.0);
  EXPECT_EQ(std::vector<double>(t, t + 3), std::vector<double>(translation, translation + 3));
  rl::Scope log;
  // Syncing with itself or with null returns before the orientation is even read.
  a->SyncViewWith(a);
  a->SyncViewWith(nullptr);
  EXPECT_EQ(rl::Count("IModelView::GetOrientation"), 0);
}

TEST_F(CCvGraphicsViewTest, DisplayModeAndStates) {
  CCvGraphicsView* view = Wrapper(m_first);
  // The 7 makes it visible that the second value is really written, as 0.
  long mode = 0, first = 7;
  EXPECT_EQ(view->GetDisplayMode(mode, first), 1);
  EXPECT_EQ(mode, 5);  // shaded, the host's start
  EXPECT_EQ(first, 0);
  VARIANT_BOOL ok = 0;
  m_first->SetDisplayMode(3, &ok);
  EXPECT_EQ(view->GetDisplayMode(mode, first), 1);
  EXPECT_EQ(mode, 3);
  // With a display state of 0 the call returns 0 and mode falls back to 5, although the view was
  // set to 3 just before.
  rl::InjectAnswer("IModelView::GetDisplayState", 0);
  EXPECT_EQ(view->GetDisplayMode(mode, first), 0);
  EXPECT_EQ(mode, 5);
  rl::ClearInjections();

  view->SetViewModeA();
  EXPECT_EQ(view->GetIntegerState(), 2);
  view->SetViewModeB();
  EXPECT_EQ(view->GetIntegerState(), 0);
  EXPECT_EQ(view->SetViewMode(7), 1);
  EXPECT_EQ(view->GetIntegerState(), 7);
  rl::InjectFailure("IModelView::SetFrameState", E_FAIL, 1);
  EXPECT_EQ(view->SetViewMode(1), 0);
  // A failed read answers 2, the same number SetViewModeA leaves, so the value alone does not
  // reveal the failure.
  rl::InjectFailure("IModelView::GetFrameState", E_FAIL, 1);
  EXPECT_EQ(view->GetIntegerState(), 2);
}

TEST_F(CCvGraphicsViewTest, ViewMapKeepsTheFirstWrapperOfAWindow) {
  CCvGraphicsView* registered = Wrapper(m_first);
  const long window = registered->GetViewWindow();
  EXPECT_NE(window, 0);
  EXPECT_EQ(CCvGraphicsView::FromViewWindow(window), registered);
  {
    CCvGraphicsView second;
    // Attach takes over one reference, so the test adds one of its own for the second wrapper.
    m_first->AddRef();
    second.Attach(m_first, m_doc);
    EXPECT_EQ(CCvGraphicsView::FromViewWindow(window), registered);
  }  // deleting the unregistered wrapper leaves the first one in the map
  EXPECT_EQ(CCvGraphicsView::FromViewWindow(window), registered);
  // Removing the registered wrapper also takes its window out of the map, so the lookup cannot
  // return a deleted object.
  m_doc->RemoveView(registered);
  EXPECT_EQ(CCvGraphicsView::FromViewWindow(window), nullptr);
}

TEST_F(CCvGraphicsViewTest, AttachingAgainLeavesNoEntryOfTheOldWindowBehind) {
  CCvGraphicsView* moved = Wrapper(m_first);
  CCvGraphicsView* other = Wrapper(m_second);
  const long oldWindow = moved->GetViewWindow(), kept = other->GetViewWindow();
  ASSERT_NE(oldWindow, kept);
  ASSERT_EQ(CCvGraphicsView::FromViewWindow(oldWindow), moved);

  m_second->AddRef();
  moved->Attach(m_second, m_doc);
  EXPECT_EQ(moved->GetModelView(), m_second);
  EXPECT_EQ(moved->GetViewWindow(), kept);
  EXPECT_EQ(CCvGraphicsView::FromViewWindow(oldWindow), nullptr) << "the window it left";
  EXPECT_EQ(CCvGraphicsView::FromViewWindow(kept), other) << "the first wrapper stays";

  // Attached again to the view it holds: the reference handed over replaces the one held.
  m_second->AddRef();
  // AddRef returns the new count, so subtracting 1 gives the count before it. If n references
  // existed before the extra AddRef above, this is n + 1. Attach must bring it back to n: n + 1
  // would be a leak, n - 1 one release too many.
  const ULONG before = m_second->AddRef() - 1;
  m_second->Release();
  moved->Attach(m_second, m_doc);
  const ULONG after = m_second->AddRef() - 1;
  m_second->Release();
  EXPECT_EQ(after, before - 1);

  // The moved wrapper was never the registered one for this window, so removing it must not take
  // the other wrapper's entry along.
  m_doc->RemoveView(moved);  // a deleted wrapper is reachable through no window
  EXPECT_EQ(CCvGraphicsView::FromViewWindow(oldWindow), nullptr);
  EXPECT_EQ(CCvGraphicsView::FromViewWindow(kept), other);
}

TEST_F(CCvGraphicsViewTest, XorRectangleIsNormalisedAndDrawingItTwiceRemovesIt) {
  CCvGraphicsView* view = Wrapper(m_second);
  const long window = view->GetViewWindow();
  // One rectangle given by each pair of opposite corners, in both orders.
  const CRect corners[] = {CRect(10, 20, 110, 220), CRect(110, 220, 10, 20), CRect(10, 220, 110, 20),
                           CRect(110, 20, 10, 220)};
  for (const CRect& given : corners) {
    // DrawXorRectangle normalises its argument in place, so each call gets a fresh copy of the
    // given corners.
    CRect r = given;
    view->DrawXorRectangle(r);
    EXPECT_EQ(r, CRect(10, 20, 110, 220));
    ASSERT_EQ(CCvGraphicsView::GetXorOverlay(window).size(), 1u);
    CRect again = given;
    // The second call starts from the corners as given, not the normalised ones. It still finds
    // the stored outline, so matching happens after normalising.
    view->DrawXorRectangle(again);
    EXPECT_TRUE(CCvGraphicsView::GetXorOverlay(window).empty());
  }
}

}  // namespace
}  // namespace halvory::test::fw
