// The tool's views: the subclass on the host's view window turns the window's mouse messages
// into the view's operations; cvhost's click and hover reach the window through that chain.
#include "thickness/tool/qmwltgrView.h"

#include <sstream>
#include <string>
#include <vector>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/WindowSubclass.h"
#include "thickness/tool/WelthamExports.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltRenderer.h"
#include "thickness/tool/tests/WelthamFixture.h"

namespace halvory::test {
namespace {


HWND AsWindow(long window) { return reinterpret_cast<HWND>(static_cast<std::intptr_t>(window)); }

// The messages a window's chain saw, as "message x y".
std::vector<std::string> g_seen;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message >= WM_MOUSEMOVE && message <= WM_MOUSEHOVER)
    g_seen.push_back(std::to_string(message) + " " + std::to_string(short(LOWORD(UINT_PTR(lParam)))) + " " +
                     std::to_string(short(HIWORD(UINT_PTR(lParam)))) + " " + std::to_string(wParam));
  return DefSubclassProc(window, message, wParam, lParam);
}

class WltView : public WelthamTest {
 protected:
  // The tool's view of the active part, started by the command.
  qmwltCvgrView* StartedView() {
    OpenPart(1);
    g_OnWeltham();
    qmwltCvDoc* doc = dynamic_cast<qmwltCvDoc*>(GetWltApp()->GetActiveDoc());
    if (!doc || doc->GetViewList().empty()) return nullptr;
    return dynamic_cast<qmwltCvgrView*>(doc->GetViewList().front());
  }
};

TEST_F(WltView, TheWindowsMouseMessagesBecomeTheViewsOperations) {
  ASSERT_NE(StartTool(), nullptr);
  qmwltCvgrView* view = StartedView();
  ASSERT_NE(view, nullptr);
  const HWND window = AsWindow(view->GetViewWindow());
  CWnd* wnd = CWnd::FromHandle(window);
  ASSERT_NE(wnd, nullptr) << "the host's view has a window";
  EXPECT_TRUE(GetWindowSubclass(window, &qmwltCvgrView::SubclassProc, 0, nullptr));
  qmwltRenderer* renderer = view->GetRenderer();
  ASSERT_NE(renderer, nullptr);

  struct Case {
    const char* what;
    UINT message;
    int x, y;
    bool pickRequested;
    CPoint pick;
    bool hoverTracked;
  };
  const Case cases[] = {
      {"a move asks for one hover notice", WM_MOUSEMOVE, 5, 6, false, CPoint(0, 0), true},
      {"a button down becomes the pick request", WM_LBUTTONDOWN, 12, 34, true, CPoint(12, 34), true},
      {"a button up keeps it", WM_LBUTTONUP, 50, 60, true, CPoint(12, 34), true},
      {"coordinates are signed words", WM_LBUTTONDOWN, -3, 700, true, CPoint(-3, 700), true},
      {"a hover without a result changes nothing", WM_MOUSEHOVER, 1, 2, true, CPoint(-3, 700), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wnd->SendMessage(c.message, 0x0001, MAKELPARAM(WORD(c.x), WORD(c.y)));
    EXPECT_EQ(renderer->HasPickRequest(), c.pickRequested);
    if (c.pickRequested) {
      EXPECT_EQ(renderer->GetPickPoint(), c.pick);
    }
    EXPECT_EQ((wnd->GetMouseTracking() & TME_HOVER) != 0, c.hoverTracked);
  }
}

// The view's subclass goes with the view; on a window the tool does not know, the procedure
// removes itself when the window is destroyed.
TEST_F(WltView, SubclassesDoNotOutliveTheirViews) {
  qmwltCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  qmwltCvgrView* view = StartedView();
  ASSERT_NE(view, nullptr);
  const HWND window = AsWindow(view->GetViewWindow());
  app->OnDocDestroyNotify(app->GetActiveDoc());  // the document and its views go; the part stays open
  EXPECT_FALSE(GetWindowSubclass(window, &qmwltCvgrView::SubclassProc, 0, nullptr));
  EXPECT_NE(CWnd::FromHandle(window), nullptr);

  CWnd other;
  ASSERT_TRUE(other.Create(nullptr, "other", WS_CHILD, CRect(0, 0, 10, 10), nullptr, 0));
  ASSERT_TRUE(SetWindowSubclass(other.GetSafeHwnd(), &qmwltCvgrView::SubclassProc, 0, 0));
  other.SendMessage(WM_LBUTTONDOWN, 0, 0);  // unknown window: passed on, nothing else
  EXPECT_TRUE(GetWindowSubclass(other.GetSafeHwnd(), &qmwltCvgrView::SubclassProc, 0, nullptr));
  other.SendMessage(WM_NCDESTROY);
  EXPECT_FALSE(GetWindowSubclass(other.GetSafeHwnd(), &qmwltCvgrView::SubclassProc, 0, nullptr));
}

// cvhost's click and hover on the active view: a button down and up, and a move followed by a
// hover notice once a procedure of the chain asked for one.
TEST_F(WltView, CvhostClicksAndHoversInTheActiveView) {
  ASSERT_NE(StartTool(), nullptr);
  qmwltCvgrView* view = StartedView();
  ASSERT_NE(view, nullptr);
  const HWND window = AsWindow(view->GetViewWindow());
  g_seen.clear();
  ASSERT_TRUE(SetWindowSubclass(window, &RecordingProc, 1, 0));
  std::ostringstream out, err;
  cvhost::ScriptRunner runner(*m_host.Get(), out, err);
  ASSERT_TRUE(runner.RunLine("click 40 30", 1)) << err.str();
  ASSERT_TRUE(runner.RunLine("hover 41 31", 2)) << err.str();
  ASSERT_TRUE(runner.RunLine("hover 42 32", 3)) << err.str();
  const std::vector<std::string> expected = {
      "513 40 30 1", "514 40 30 0",  // down, up
      "512 41 31 0", "673 41 31 0",  // the tool's view asks for a hover notice on every move
      "512 42 32 0", "673 42 32 0",
  };
  EXPECT_EQ(g_seen, expected);
  EXPECT_TRUE(view->GetRenderer()->HasPickRequest());
  EXPECT_EQ(view->GetRenderer()->GetPickPoint(), CPoint(40, 30));
  RemoveWindowSubclass(window, &RecordingProc, 1);

  EXPECT_FALSE(runner.RunLine("click 40", 4));
  EXPECT_FALSE(runner.RunLine("hover -1 5", 5));
  EXPECT_FALSE(runner.RunLine("click x 5", 6));
  EXPECT_NE(err.str().find("not two whole numbers"), std::string::npos);
}

}  // namespace
}  // namespace halvory::test
