// Window subclasses: the chain's order, the way to the window's own procedure, removal while a
// message passes, and the chain's end with its window.
#include "platform/mfc/WindowSubclass.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/CWnd.h"

namespace halvory::test {
namespace {

std::string g_trace;

// A window whose own procedure notes the messages it gets.
class NotingWnd : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_USER) {
      g_trace += "window;";
      return LRESULT(wParam) + 1000;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

LRESULT First(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
  if (message == WM_USER) g_trace += "first" + std::to_string(id) + ":" + std::to_string(data) + ";";
  return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT Second(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message != WM_USER) return DefSubclassProc(window, message, wParam, lParam);
  g_trace += "second;";
  // Removing itself affects the next message only; this one still goes on.
  RemoveWindowSubclass(window, &Second, 0);
  return DefSubclassProc(window, message, wParam + 1, lParam);
}

// Takes the message without passing it on.
LRESULT Swallow(HWND, UINT message, WPARAM, LPARAM, UINT_PTR, DWORD_PTR) {
  if (message == WM_USER) g_trace += "swallow;";
  return 7;
}

class WindowSubclass : public ::testing::Test {
 protected:
  void SetUp() override {
    g_trace.clear();
    ASSERT_TRUE(m_wnd.Create(nullptr, "view", WS_CHILD, CRect(0, 0, 100, 100), nullptr, 0));
  }
  NotingWnd m_wnd;
};

TEST_F(WindowSubclass, TheNewestProcedureHearsTheMessageFirst) {
  const HWND h = m_wnd.GetSafeHwnd();
  ASSERT_TRUE(SetWindowSubclass(h, &First, 1, 10));
  ASSERT_TRUE(SetWindowSubclass(h, &Second, 0, 0));
  EXPECT_EQ(m_wnd.SendMessage(WM_USER, 5), 1006);
  EXPECT_EQ(g_trace, "second;first1:10;window;");
  g_trace.clear();
  EXPECT_EQ(::SendMessage(h, WM_USER, 5), 1005);  // the second removed itself
  EXPECT_EQ(g_trace, "first1:10;window;");
}

TEST_F(WindowSubclass, SettingAgainReplacesTheDataAndIdsAreApart) {
  const HWND h = m_wnd.GetSafeHwnd();
  ASSERT_TRUE(SetWindowSubclass(h, &First, 1, 10));
  ASSERT_TRUE(SetWindowSubclass(h, &First, 1, 11));
  ASSERT_TRUE(SetWindowSubclass(h, &First, 2, 20));
  DWORD_PTR data = 0;
  ASSERT_TRUE(GetWindowSubclass(h, &First, 1, &data));
  EXPECT_EQ(data, 11u);
  m_wnd.SendMessage(WM_USER);
  EXPECT_EQ(g_trace, "first2:20;first1:11;window;");
  EXPECT_TRUE(RemoveWindowSubclass(h, &First, 2));
  EXPECT_FALSE(RemoveWindowSubclass(h, &First, 2));
  EXPECT_FALSE(GetWindowSubclass(h, &First, 2, &data));
}

TEST_F(WindowSubclass, AProcedureMayTakeTheMessage) {
  ASSERT_TRUE(SetWindowSubclass(m_wnd.GetSafeHwnd(), &First, 1, 0));
  ASSERT_TRUE(SetWindowSubclass(m_wnd.GetSafeHwnd(), &Swallow, 0, 0));
  EXPECT_EQ(m_wnd.SendMessage(WM_USER), 7);
  EXPECT_EQ(g_trace, "swallow;");
}

TEST_F(WindowSubclass, NoSubclassOnWhatIsNoWindow) {
  EXPECT_FALSE(SetWindowSubclass(nullptr, &First, 0, 0));
  EXPECT_FALSE(SetWindowSubclass(m_wnd.GetSafeHwnd(), nullptr, 0, 0));
  CWnd gone;
  ASSERT_TRUE(gone.Create(nullptr, "gone", WS_CHILD, CRect(0, 0, 1, 1), nullptr, 0));
  const HWND h = gone.GetSafeHwnd();
  ASSERT_TRUE(SetWindowSubclass(h, &First, 0, 0));
  gone.DestroyWindow();
  EXPECT_FALSE(GetWindowSubclass(h, &First, 0, nullptr));  // the chain went with the window
  EXPECT_FALSE(SetWindowSubclass(h, &First, 0, 0));
  EXPECT_EQ(DefSubclassProc(h, WM_USER, 0, 0), 0);
}

}  // namespace
}  // namespace halvory::test
