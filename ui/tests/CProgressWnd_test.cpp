// The floating progress window: the percentage caption, Escape and Cancel from the queue, the
// modal state, the text limit, the layout in the message font and the position in the profile.
#include "ui/CProgressWnd.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/SystemMetrics.h"
#include "platform/testing/TestFolder.h"
#include "platform/testing/TestRegistry.h"

namespace halvory::test {
namespace {

// The resource handle, the application's main window and profile name, and the thread's main
// window belong to the whole process. SetUp therefore keeps the old values and TearDown puts them
// back, so a later test in the same process is not affected.
class ProgressWnd : public ::testing::Test {
 public:
  void SetUp() override {
    platform::ClearMessageQueue();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the library is read from it.
    std::ofstream(m_folder / "tool.json") << R"({"language": "english",
      "strings": {"161": "Bend drawings", "162": "Cancel"}})";
    m_tool = platform::LoadResourceLibrary(m_folder / "tool.json");
    ASSERT_NE(m_tool, nullptr) << platform::LastResourceError();
    m_previousResources = AfxGetResourceHandle();
    AfxSetResourceHandle(m_tool);
    // The process may hold one CWinApp already, made by whoever ran before. Only when there is
    // none does the fixture make its own, and the optional keeps it alive through TearDown, which
    // still calls AfxGetApp.
    if (!AfxGetApp()) m_ownApp.emplace("ProgressWndTest");
    CWinApp* app = AfxGetApp();
    m_previousMain = app->m_pMainWnd;
    m_previousProfile = app->m_pszProfileName;
    // With no main window set on the application, the frame is known only as the thread's main
    // window. That is where a progress window created with a null parent has to find its owner.
    app->m_pMainWnd = nullptr;
    app->m_pszProfileName = "ProgressWndTest";
    m_previousThreadMain = platform::GetThreadMainWindow();
    ASSERT_TRUE(m_frame.Create(nullptr, "Corvane", WS_VISIBLE, CRect(0, 0, 1280, 1024), nullptr, 0));
    platform::SetThreadMainWindow(m_frame);
  }
  void TearDown() override {
    m_frame.DestroyWindow();
    platform::SetThreadMainWindow(m_previousThreadMain);
    CWinApp* app = AfxGetApp();
    app->m_pMainWnd = m_previousMain;
    app->m_pszProfileName = m_previousProfile;
    // The old handle goes back first, so the resource handle does not point to a library that has
    // been freed.
    AfxSetResourceHandle(m_previousResources);
    platform::FreeResourceLibrary(m_tool);
    platform::ResetSystemSettings();
    platform::ClearMessageQueue();
  }
  // GetWindowRect answers in screen coordinates, so a point aimed at one control and a point aimed
  // at another can be queued without conversion.
  static POINT Centre(CWnd& wnd) {
    CRect rect;
    wnd.GetWindowRect(&rect);
    return rect.CenterPoint();
  }

  TestFolder m_folder;
  HINSTANCE m_tool = nullptr;
  HINSTANCE m_previousResources = nullptr;
  std::optional<CWinApp> m_ownApp;
  CWnd* m_previousMain = nullptr;
  LPCTSTR m_previousProfile = nullptr;
  HWND m_previousThreadMain = nullptr;
  CWnd m_frame;
};

CString Caption(CWnd& wnd) {
  CString text;
  wnd.GetWindowText(text);
  return text;
}

TEST_F(ProgressWnd, EdgeCases) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, so the fixture is passed in for the cases that need the frame.
    std::function<void(ProgressWnd&, CProgressWnd&)> run;
  };
  const Case cases[] = {
      {"RangeZeroToZeroNeverRewritesTheCaption",
       [](ProgressWnd&, CProgressWnd& w) {
         // ShowModal returns at once, unlike the DoModal of a dialog. The caller keeps working and
         // must call PumpMessages itself for input to be handled.
         ASSERT_TRUE(w.ShowModal("Starting"));
         // A range from 0 to 0 has no width to divide by, so the percentage stays 0 and the
         // caption is left alone. The position still counts the steps and passes the upper limit.
         w.SetRange(0, 0, 1);
         for (int i = 0; i < 3; ++i) w.Step();
         EXPECT_EQ(Caption(w), "Starting");
         EXPECT_EQ(w.GetPercentage(), 0);
         EXPECT_EQ(w.GetPosition(), 3);
       }},
      {"ThirdsShow33And67And100Percent",
       [](ProgressWnd&, CProgressWnd& w) {
         ASSERT_TRUE(w.ShowModal("Starting"));
         w.SetRange(0, 3, 1);
         // The percentage is rounded to the nearest whole number: 1 of 3 is 33.3 and gives 33, 2
         // of 3 is 66.7 and gives 67, where truncation would give 66. The text before the bracket
         // is string 161 of the library, not the "Starting" passed to ShowModal.
         const char* expected[] = {"Bend drawings [33%]", "Bend drawings [67%]", "Bend drawings [100%]"};
         for (int i = 0; i < 3; ++i) {
           EXPECT_EQ(w.Step(), i) << "the bar's previous position";
           EXPECT_EQ(Caption(w), expected[i]);
         }
         EXPECT_EQ(w.GetProgressControl().GetPos(), 3);
       }},
      {"EscapeCancels",
       [](ProgressWnd& t, CProgressWnd& w) {
         ASSERT_TRUE(w.ShowModal("Starting"));
         // The frame is put in front first, so the checks below can tell focus from foreground:
         // pumping moves the keyboard focus to the progress window but leaves the frame as the
         // foreground window.
         t.m_frame.SetForegroundWindow();
         platform::QueueKey(VK_ESCAPE);
         w.PumpMessages(TRUE);
         EXPECT_TRUE(w.IsCancelled());
         EXPECT_EQ(CWnd::GetFocus(), &w) << "a modal window takes the focus when it pumps";
         EXPECT_EQ(CWnd::GetForegroundWindow(), &t.m_frame);
       }},
      {"EscapeIsIgnoredWhenAskedTo",
       [](ProgressWnd&, CProgressWnd& w) {
         ASSERT_TRUE(w.ShowModal("Starting"));
         platform::QueueKey(VK_ESCAPE);
         // FALSE stops Escape from cancelling, yet the key is still removed from the queue. Left
         // there, it could cancel at a later call with TRUE.
         w.PumpMessages(FALSE);
         EXPECT_FALSE(w.IsCancelled());
         MSG m{};
         EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) << "the key was taken all the same";
       }},
      {"AReleaseOverCancelWhileModalCancelsWhereverTheClickBegan",
       [](ProgressWnd&, CProgressWnd& w) {
         ASSERT_TRUE(w.ShowModal("Starting"));
         // The press lands on the text and the release on the button. In the modal state the
         // release alone decides, so this pair cancels.
         ASSERT_TRUE(platform::QueueMouse(WM_LBUTTONDOWN, Centre(w.GetTextControl()), MK_LBUTTON));
         ASSERT_TRUE(platform::QueueMouse(WM_LBUTTONUP, Centre(w.GetCancelButton())));
         w.PumpMessages(TRUE);
         EXPECT_TRUE(w.IsCancelled());
       }},
      {"WithoutModalityOnlyAWholeClickOnCancelCancels",
       [](ProgressWnd&, CProgressWnd& w) {
         // Create without ShowModal leaves the window modeless, and the same pair of messages now
         // reaches the controls as ordinary input. The button needs its own press and release
         // before it reports a click.
         ASSERT_TRUE(w.Create(nullptr, "Painting"));
         ASSERT_TRUE(platform::QueueMouse(WM_LBUTTONDOWN, Centre(w.GetTextControl()), MK_LBUTTON));
         ASSERT_TRUE(platform::QueueMouse(WM_LBUTTONUP, Centre(w.GetCancelButton())));
         w.PumpMessages(TRUE);
         EXPECT_FALSE(w.IsCancelled());
         ASSERT_TRUE(platform::QueueClick(w.GetCancelButton()));
         w.PumpMessages(TRUE);
         EXPECT_TRUE(w.IsCancelled());
       }},
      {"ACancelledWindowIsHiddenAndPumpsNoMore",
       [](ProgressWnd& t, CProgressWnd& w) {
         ASSERT_TRUE(w.ShowModal("Starting"));
         // Cancelling hides the window but does not destroy it: the handle is still valid below
         // and is the target of the waiting WM_CLOSE.
         w.Cancel();
         EXPECT_TRUE(w.IsCancelled());
         EXPECT_FALSE(w.IsWindowVisible());
         EXPECT_FALSE(w.GetStyle() & WS_VISIBLE);
         // This message is posted after the WM_CLOSE from Cancel. If PumpMessages still ran, it
         // would take WM_CLOSE from the queue, and the peek would not find it at the head.
         t.m_frame.PostMessage(WM_USER, 1);
         w.PumpMessages(TRUE);
         MSG m{};
         ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
         EXPECT_EQ(m.message, UINT(WM_CLOSE)) << "the close a modal cancel posts waits";
         EXPECT_EQ(m.hwnd, w.GetSafeHwnd());
       }},
      {"TheOutermostEnabledAncestorIsDisabledUntilDestruction",
       [](ProgressWnd& t, CProgressWnd& w) {
         CWnd panel;
         ASSERT_TRUE(panel.Create(nullptr, "pane", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 600), &t.m_frame, 5));
         // The frame is disabled before the modal state begins, so it must not be counted as
         // something the window disabled, nor be enabled when the window goes.
         t.m_frame.EnableWindow(FALSE);
         ASSERT_TRUE(w.Create(&panel, "Starting"));
         ASSERT_TRUE(w.ShowModal("Starting"));
         EXPECT_FALSE(panel.IsWindowEnabled()) << "the frame was disabled already: the pane is the outermost";
         EXPECT_TRUE(w.IsWindowEnabled());
         EXPECT_TRUE(w.IsModal());
         w.DestroyWindow();
         EXPECT_TRUE(panel.IsWindowEnabled());
         EXPECT_FALSE(t.m_frame.IsWindowEnabled());
         t.m_frame.EnableWindow(TRUE);
         // The window object can be used again after DestroyWindow. ShowModal makes a new window,
         // this time without the pane as parent, so the frame is the one disabled.
         ASSERT_TRUE(w.ShowModal("Again"));
         EXPECT_FALSE(t.m_frame.IsWindowEnabled()) << "owned by the thread's main window";
       }},
      {"TheTextIsCutAt511",
       [](ProgressWnd&, CProgressWnd& w) {
         // Setting the text before there is a text control must be harmless.
         w.SetText("%s", "before the window");
         ASSERT_TRUE(w.Create(nullptr, "Painting"));
         // CString and std::string can be passed straight to %s, which a plain C variable argument
         // list would not allow.
         w.SetText("%s %d of %d", CString("Bend"), 2, 7);
         CString text;
         w.GetTextControl().GetWindowText(text);
         EXPECT_EQ(text, "Bend 2 of 7");
         w.SetText("%s", std::string(600, 'x'));
         w.GetTextControl().GetWindowText(text);
         EXPECT_EQ(text.GetLength(), 511);
         // The 510 letters and the two bytes of the last character make 512, one over the limit. A
         // cut at 511 would leave half a character, so the whole character is dropped and 510
         // remain.
         w.SetText("%s\xC3\xA9", std::string(510, 'x'));  // a two-byte character across the limit
         w.GetTextControl().GetWindowText(text);
         EXPECT_EQ(text, CString(std::string(510, 'x')));
       }},
      {"WithoutAWindowNothingMoves",
       [](ProgressWnd&, CProgressWnd& w) {
         // Before Create or ShowModal these calls do nothing and answer 0. Show and PumpMessages
         // must not create a window on their own either.
         w.SetRange(0, 10, 2);
         EXPECT_EQ(w.Step(), 0);
         EXPECT_EQ(w.SetPosition(5), 0);
         w.Show();
         w.PumpMessages(TRUE);
         EXPECT_EQ(w.GetSafeHwnd(), nullptr);
         EXPECT_FALSE(w.IsCancelled());
       }},
      {"AQuitEndsThePumpingAndIsPostedAgain",
       [](ProgressWnd&, CProgressWnd& w) {
         ASSERT_TRUE(w.Create(nullptr, "Painting"));
         PostQuitMessage(5);
         // A WM_QUIT kept by this inner loop would leave the application's own message loop
         // running, so it is put back for that loop to find.
         w.PumpMessages(TRUE);
         MSG m{};
         ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
         EXPECT_EQ(m.message, WM_QUIT);
         EXPECT_EQ(m.wParam, 0u) << "posted again with code 0";
       }},
      {"FourTextLinesOfTheMessageFont",
       [](ProgressWnd&, CProgressWnd& w) {
         LOGFONT large{};
         large.lfHeight = -24;
         platform::SetFaceName(large, "Tahoma");
         // The font is set before Create because the window takes its font and its layout from the
         // system settings when it is created.
         platform::SetMessageFont(large);
         ASSERT_TRUE(w.Create(nullptr, "Painting"));
         LOGFONT used{};
         ASSERT_TRUE(w.GetWindowFont().GetLogFont(&used));
         EXPECT_EQ(platform::FaceName(used), "Tahoma");
         // The addresses are compared, not the font data: both controls borrow the window's own
         // font object, which must therefore live as long as they do.
         EXPECT_EQ(w.GetTextControl().GetFont(), &w.GetWindowFont());
         EXPECT_EQ(w.GetCancelButton().GetFont(), &w.GetWindowFont());
         const int line = platform::FontMetrics(large).tmHeight;  // 32
         CRect text, cancel, bar, window;
         w.GetTextControl().GetWindowRect(&text);
         w.GetCancelButton().GetWindowRect(&cancel);
         w.GetProgressControl().GetWindowRect(&bar);
         w.GetWindowRect(&window);
         w.ScreenToClient(&text);
         w.ScreenToClient(&cancel);
         w.ScreenToClient(&bar);
         EXPECT_EQ(text, CRect(10, 10, 400, 10 + 4 * line));
         // "Cancel" and two blanks in 14-pixel cells, plus four and three edges.
         EXPECT_EQ(cancel, CRect(400 - (8 * 14 + 8), text.bottom + 10, 400, text.bottom + 10 + line + 6));
         // With a line of 32 the text ends at 138 and Cancel covers 280 to 400 across and 148 to
         // 186 down. The bar fills the space to its left, from 10 to 270 and from 150 to 184.
         EXPECT_EQ(bar, CRect(10, cancel.top + 2, cancel.left - 10, cancel.bottom - 2));
         // The height adds up to 10 + 128 + 10 + 38 + 10 = 196, and the width is the right edge at
         // 400 plus a margin of 10.
         EXPECT_EQ(window.Size(), CSize(410, 10 + 4 * line + 10 + line + 6 + 10));
       }},
      {"TheOlderSystemsRecordGivesTheSameFont",
       [](ProgressWnd&, CProgressWnd& w) {
         // Windows before 6.0 has a shorter NONCLIENTMETRICS, without iPaddedBorderWidth, and
         // refuses the newer size. The message font must still be found there.
         platform::SetSystemVersion(5, 1);
         ASSERT_TRUE(w.Create(nullptr, "Painting"));
         LOGFONT used{};
         ASSERT_TRUE(w.GetWindowFont().GetLogFont(&used));
         EXPECT_EQ(used.lfHeight, -12);
         CRect text;
         w.GetTextControl().GetWindowRect(&text);
         EXPECT_EQ(text.Height(), 4 * 16);
       }},
      {"TheBackgroundIsButtonFace",
       [](ProgressWnd&, CProgressWnd& w) {
         ASSERT_TRUE(w.Create(nullptr, "Painting"));
         CBitmap canvas;
         canvas.CreateCompatibleBitmap(nullptr, 20, 10);
         CDC dc;
         // The device context is declared after the bitmap, so it is destroyed first and does not
         // outlive the bitmap selected into it.
         dc.SelectObject(&canvas);
         // The answer 1 tells Windows that the background has been erased. The two pixels are
         // opposite corners of the 20 by 10 bitmap, so a partly filled area would show.
         EXPECT_EQ(w.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc())), 1);
         EXPECT_EQ(dc.GetPixel(0, 0), GetSysColor(COLOR_BTNFACE));
         EXPECT_EQ(dc.GetPixel(19, 9), GetSysColor(COLOR_BTNFACE));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Destroying a window saves its position in the profile. A separate registry for each case
    // stops one case from deciding where the next window opens.
    ScopedTestRegistry registry(m_folder / (std::string(c.name) + ".sqlite"));
    m_frame.EnableWindow(TRUE);
    {
      // The inner block destroys the window while the registry is still in place, and before the
      // frame is checked.
      CProgressWnd window;
      c.run(*this, window);
    }
    EXPECT_TRUE(m_frame.IsWindowEnabled()) << "destruction enables the frame again";
    // A case may have changed the message font or the system version, and the next one must start
    // from the defaults.
    platform::ResetSystemSettings();
    platform::ClearMessageQueue();
  }
}

TEST_F(ProgressWnd, TheWindowOpensWhereItWasLeft) {
  // One registry serves all three windows here, since the position has to pass from one to the
  // next.
  ScopedTestRegistry registry(m_folder / "registry.sqlite");
  CRect first;
  {
    CProgressWnd window;
    ASSERT_TRUE(window.Create(nullptr, "Painting"));
    window.GetWindowRect(&first);
    EXPECT_EQ(first.left, 640 - first.Width() / 2) << "nothing saved: centred on the frame";
    EXPECT_EQ(first.top, 512 - first.Height() / 2);
    window.SetWindowPos(nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  {
    CProgressWnd window;
    ASSERT_TRUE(window.ShowModal("Again"));
    CRect rect;
    window.GetWindowRect(&rect);
    EXPECT_EQ(rect.TopLeft(), CPoint(300, 200)) << "destruction saved the place";
    window.SetWindowPos(nullptr, 20, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    window.Cancel();
    // This move comes after the cancel and persistence is then switched off, so destruction must
    // not replace the saved 20 and 40 with 700.
    window.SetWindowPos(nullptr, 700, 700, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    window.SetPersistentPosition(FALSE);
  }
  CWinApp* app = AfxGetApp();
  // GetProfileInt returns an unsigned value. The cast lets a missing entry show as -1 in a failure
  // message.
  EXPECT_EQ(int(app->GetProfileInt("Settings", "X", -1)), 20) << "the cancel saved the place";
  EXPECT_EQ(int(app->GetProfileInt("Settings", "Y", -1)), 40);
  // A place off the screen is not used.
  app->WriteProfileInt("Settings", "X", GetSystemMetrics(SM_CXSCREEN));
  {
    // Screen columns run from 0 to the width minus 1, so an X equal to the width is just past the
    // right edge. Y is still a valid 40, but the two are dropped together and the window is
    // centred again.
    CProgressWnd window;
    ASSERT_TRUE(window.Create(nullptr, "Painting"));
    CRect rect;
    window.GetWindowRect(&rect);
    EXPECT_EQ(rect.TopLeft(), first.TopLeft());
  }
}

}  // namespace
}  // namespace halvory::test
