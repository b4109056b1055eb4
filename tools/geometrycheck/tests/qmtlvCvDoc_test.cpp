// The part wrapper of the tool on real bodies: entity counts, the bodies of a run, the page's
// opening rules and the report views.
#include <algorithm>

#include "coordination/qmcvAdminInterface.h"
#include "platform/host/IBody2.h"
#include "platform/win/RequestLog.h"
#include "platform/host/app/HostPropertyManager.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/tests/GeometryCheckFixture.h"

namespace halvory::test {
namespace {

using TlvDoc = GeometryCheckTest;

// CollectBodies leaves one reference in every entry it appends, and the destructor gives each
// back, so a list holding the same body twice releases it twice. As a local it also releases when
// a failed ASSERT returns from the test early.
struct Bodies {
  QMFpArray<IBody2*> list;
  ~Bodies() {
    for (int i = 0; i < list.GetSize(); ++i) list[i]->Release();
  }
};

// An edge bounds two faces and counts once; a vertex ends three edges and counts once; a
// closed edge has no vertex.
TEST_F(TlvDoc, CountsDistinctFacesEdgesAndVerticesOfABody) {
  ASSERT_NE(StartTool(), nullptr);
  struct Case {
    const char* shape;
    int faces, edges, vertices;
  } cases[] = {{"box", 6, 12, 8}, {"disc", 1, 1, 0}};
  for (const Case& c : cases) {
    // Each opening makes another part the active one, so the wrapper is fetched again after it
    // instead of being kept from the round before.
    OpenShape(c.shape);
    qmtlvCvDoc* doc = ActiveWrapper();
    ASSERT_NE(doc, nullptr) << c.shape;
    Bodies bodies;
    ASSERT_TRUE(doc->CollectBodies(bodies.list)) << c.shape;
    ASSERT_EQ(bodies.list.GetSize(), 1);
    EXPECT_EQ(doc->GetFaceCount(bodies.list[0]), c.faces) << c.shape;
    // The box has 6 faces with 4 sides each: 24 sides, halved because two faces share an edge,
    // give 12. Those 12 edges have 24 ends, and three ends meet at a corner, which leaves 8
    // vertices.
    EXPECT_EQ(doc->GetEdgeCount(bodies.list[0]), c.edges) << c.shape;
    EXPECT_EQ(doc->GetVertexCount(bodies.list[0]), c.vertices) << c.shape;
    EXPECT_EQ(doc->GetFaceCount(nullptr), 0);
    EXPECT_EQ(doc->GetEdgeCount(nullptr), 0);
    EXPECT_EQ(doc->GetVertexCount(nullptr), 0);
  }
}

TEST_F(TlvDoc, CollectsTheSolidsThenTheSheets) {
  ASSERT_NE(StartTool(), nullptr);
  OpenShape("two-boxes");
  qmtlvCvDoc* doc = ActiveWrapper();
  ASSERT_NE(doc, nullptr);
  Bodies bodies;
  ASSERT_TRUE(doc->CollectBodies(bodies.list));
  ASSERT_EQ(bodies.list.GetSize(), 2);
  EXPECT_NE(bodies.list[0], bodies.list[1]);
  for (int i = 0; i < 2; ++i) {
    // Starts at a value that neither kind of body reports here, so a GetType that wrote nothing
    // could not pass for type 0.
    long type = -1;
    bodies.list[i]->GetType(&type);
    EXPECT_EQ(type, 0) << i;
  }
  // The array is appended to: a second call adds the same bodies again.
  ASSERT_TRUE(doc->CollectBodies(bodies.list));
  EXPECT_EQ(bodies.list.GetSize(), 4);

  OpenShape("disc");
  // A separate list, because CollectBodies appends and the count of 1 must be the disc's alone.
  Bodies sheets;
  ASSERT_TRUE(ActiveWrapper()->CollectBodies(sheets.list));
  ASSERT_EQ(sheets.list.GetSize(), 1);
  long type = -1;
  sheets.list[0]->GetType(&type);
  EXPECT_EQ(type, 1);

  NewPart();
  Bodies none;
  EXPECT_FALSE(ActiveWrapper()->CollectBodies(none.list));
}

TEST_F(TlvDoc, OpeningThePageOnASheetPartAndAgainWhileItIsOpen) {
  ASSERT_NE(StartTool(), nullptr);
  OpenShape("disc");
  qmtlvCvDoc* doc = ActiveWrapper();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->OpenResultsPage());
  host::HostPropertyPage* page = m_app->PropertyPages().Find("Geometry Check");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->ShowCount(), 1);
  // The open page is shown again rather than rebuilt: the answer is false, the show count goes
  // from 1 to 2 and the host still has one page.
  EXPECT_FALSE(doc->OpenResultsPage()) << "a second opening made a second page";
  EXPECT_EQ(page->ShowCount(), 2);
  EXPECT_EQ(m_app->PropertyPages().Pages().size(), 1u);
  EXPECT_TRUE(page->UserClose(host::kPageCloseOkay));
  EXPECT_EQ(doc->GetResultsPage(), nullptr);
}

TEST_F(TlvDoc, AnEmptyReportViewListLeavesTheCallersListAlone) {
  ASSERT_NE(StartTool(), nullptr);
  OpenSample("bracket.crvprt");
  qmtlvCvDoc* doc = ActiveWrapper();
  ASSERT_NE(doc, nullptr);
  std::vector<CString> views = {"Mine"};
  // Nothing is stored yet, so the entry put in beforehand must survive. Once a list is stored, it
  // replaces the caller's entries instead of joining them.
  doc->GetReportViews(views);
  EXPECT_EQ(views, std::vector<CString>{"Mine"});
  doc->SetReportViews({"A", "B"});
  doc->GetReportViews(views);
  EXPECT_EQ(views, (std::vector<CString>{"A", "B"}));
  EXPECT_EQ(doc->GetDocumentTitle(), "bracket.crvprt");
  EXPECT_NE(doc->GetFirstView(), nullptr);
  EXPECT_NE(doc->GetLengthUnit(), nullptr);
  EXPECT_NE(doc->GetAngleUnit(), nullptr);
}

// The host calls behind the wrapper's view operations, its repaint on the part's event 5 (a
// new selection), and the running mark of a session.
TEST_F(TlvDoc, ViewCallsRepaintOnANewSelectionAndTheSessionsMark) {
  ASSERT_NE(StartTool(), nullptr);
  host::HostDocument* part = OpenSample("bracket.crvprt");
  qmtlvCvDoc* doc = ActiveWrapper();
  ASSERT_NE(doc, nullptr);
  platform::requestlog::Scope log;
  doc->RefreshView();
  doc->PrepareView();
  EXPECT_EQ(platform::requestlog::Count("IModelDoc::UpdateDisplay"), 1);
  EXPECT_EQ(platform::requestlog::Count("IModelDoc::ViewZoomtofit2"), 1);
  // Emptied so that the redraw counted next can only come from the selection.
  platform::requestlog::Clear();
  ASSERT_TRUE(part->SelectByName("Base", "FACE", false, 0));
  EXPECT_EQ(platform::requestlog::Count("IModelDoc::GraphicsRedraw2"), 1) << "no repaint after the selection";

  EXPECT_TRUE(doc->BeginSession());
  EXPECT_TRUE(Admin()->GetToolRunning(3));
  EXPECT_NE(doc->GetLibInterface(), nullptr) << "the session holds the check driver";
  // Ending the session takes the driver away, and GetLibInterface answers null afterwards, so
  // callers have to fetch and use the driver within the session.
  EXPECT_TRUE(doc->EndSession());
  EXPECT_EQ(doc->GetLibInterface(), nullptr);
}

}  // namespace
}  // namespace halvory::test
