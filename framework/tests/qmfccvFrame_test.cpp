/*
 * Checks how a tool's frame adds menus and items to the host's frame, finds items in a menu and
 * asks the main window to tile. The FrameTest cases read the fixture's m_host, whose Menus() list
 * keeps the entries in order of arrival, so its size and texts show which calls got through and
 * which were dropped as repeats. The other two tests need no fixture and work on a local CMenu and
 * a local window.
 */
#include "framework/qmfccvFrame.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/tests/AppServicesFixture.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"

namespace halvory::test {
namespace {

// A tool's frame: one menu with one item, for parts only once.
class TestFrame : public qmfccvFrame {
 public:
  using qmfccvFrame::qmfccvFrame;
  int m_nDefaultCalls = 0;
  // One run offers the host two entries, the menu and its item, which is where the size of 2 in
  // the once-per-frame test comes from.
  bool AddDefaultMenus(bool atTop) override {
    ++m_nDefaultCalls;
    CString menu = "Halvory";
    CString parent = AddMenu("", menu, 6);
    AddMenuItem(parent, "Check", atTop ? 0 : -1, "Checks the part", "g_OnCheck", "UpdateMenuState");
    return true;
  }
  bool AddPartMenus(bool atTop) { return AddMenusOnce(m_bPartMenusAdded, atTop); }
};

using FrameTest = AppServicesTest;

// The index counts texted items, not menu positions: "Second" stands at position 2 behind the
// separator but is found as 1. Case matters, and an empty text does not match the separator.
TEST(FrameFindMenuItem, CountsOnlyItemsWithText) {
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 1, "First");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, 2, "Second");
  struct Case {
    const char* text;
    int index;
  } cases[] = {{"First", 0}, {"Second", 1}, {"second", -1}, {"", -1}, {"Third", -1}};
  for (const auto& c : cases) EXPECT_EQ(qmfccvFrame::FindMenuItem(&menu, c.text), c.index) << c.text;
  EXPECT_EQ(qmfccvFrame::FindMenuItem(nullptr, "First"), -1);
}

TEST_F(FrameTest, MenusGoThroughTheHostsFrameOnce) {
  TestFrame frame(m_app);
  CString name = "Halvory";
  EXPECT_EQ(frame.AddMenu("Tools", name, 6).str(), "Halvory@Tools");
  // AddMenu writes the full path back into its second argument, so `name` now holds
  // "Halvory@Tools"; repeating the same request needs a fresh "Halvory".
  CString again = "Halvory";
  EXPECT_EQ(frame.AddMenu("Tools", again, 6).str(), "Halvory@Tools");
  ASSERT_EQ(m_host->Menus().size(), 1u);
  EXPECT_EQ(m_host->Menus()[0].text, "Halvory@Tools");
  EXPECT_TRUE(frame.MenuPathExists("Halvory@Tools"));

  EXPECT_EQ(frame.AddMenuItem(name, "Check", 0, "Checks", "g_OnCheck", "UpdateMenuState").str(), "Halvory@Tools");
  frame.AddMenuItem(name, "Check", 0, "Checks", "g_OnCheck", "UpdateMenuState");
  ASSERT_EQ(m_host->Menus().size(), 2u);
  EXPECT_EQ(m_host->Menus()[1].text, "Check@Halvory@Tools");
  EXPECT_EQ(m_host->Menus()[1].callback, "Abcu@g_OnCheck@UpdateMenuState,Checks");
}

// An empty text skips the duplicate check that stops a second "Check", so the menu and two
// separators make three entries.
TEST_F(FrameTest, EmptyItemAddsASeparatorEachTime) {
  TestFrame frame(m_app);
  CString name = "Halvory";
  frame.AddMenu("", name, 6);
  frame.AddMenuItem(name, "", 1, "", "", "");
  frame.AddMenuItem(name, "", 2, "", "", "");
  ASSERT_EQ(m_host->Menus().size(), 3u);
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(m_host->Menus()[i].text, "");
    EXPECT_EQ(m_host->Menus()[i].callback, "");
  }
}

TEST_F(FrameTest, PartMenusAreAddedOncePerFrame) {
  TestFrame frame(m_app);
  EXPECT_TRUE(frame.AddPartMenus(true));
  EXPECT_FALSE(frame.AddPartMenus(true));
  EXPECT_EQ(frame.m_nDefaultCalls, 1);
  EXPECT_EQ(m_host->Menus().size(), 2u);
  // Another frame asks again, but the main window already shows the entries.
  TestFrame second(m_app);
  // True says that this frame's own flag was still unset, not that the host gained entries.
  EXPECT_TRUE(second.AddPartMenus(false));
  EXPECT_EQ(m_host->Menus().size(), 2u);
}

TEST_F(FrameTest, WithoutFrameNothingIsAdded) {
  // With no host frame to add to, the paths are still composed and returned, so callers can go on
  // chaining them.
  platform::requestlog::InjectFailure("ICorvane::GetFrame");
  TestFrame frame(m_app);
  CString name = "Halvory";
  EXPECT_EQ(frame.AddMenu("Tools", name, 6).str(), "Halvory@Tools");
  EXPECT_EQ(frame.AddMenuItem(name, "Check", 0, "", "g_OnCheck", "").str(), "Halvory@Tools");
  EXPECT_TRUE(m_host->Menus().empty());
  TestFrame detached(nullptr);
  EXPECT_FALSE(detached.MenuPathExists("Halvory"));
  CString other = "Other";
  EXPECT_EQ(detached.AddMenu("", other, 0).str(), "Other");
}

// A main window that counts the tile requests it gets.
class TileCounter : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_MDITILE) {
      ++m_nTiles;
      m_nFlags = int(wParam);
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  int m_nTiles = 0;
  // Starts at a value the test never sends, so an untouched field can be told from a received 2.
  int m_nFlags = -1;
};

TEST(FrameTileMdiWindows, AsksTheMainWindowWhenThereIsOne) {
  TileCounter window;
  window.Create(nullptr, "main", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0);
  std::unique_ptr<CWinApp> own;
  // An application object is made only when the process has none; otherwise `own` stays null and
  // the existing one is borrowed.
  if (!AfxGetApp()) own = std::make_unique<CWinApp>();
  CWinApp* app = AfxGetApp();
  ASSERT_NE(app, nullptr);
  // The borrowed application outlives this test while `window` does not, so its main window
  // pointer has to be put back.
  CWnd* saved = app->m_pMainWnd;
  app->m_pMainWnd = nullptr;
  TileMdiWindows(1);  // an application without a main window: nothing happens
  app->m_pMainWnd = &window;
  TileMdiWindows(2);
  app->m_pMainWnd = saved;
  own.reset();
  if (!AfxGetApp()) TileMdiWindows(3);  // no application object at all
  // Of the calls with 1, 2 and 3, only the second finds a main window.
  EXPECT_EQ(window.m_nTiles, 1);
  EXPECT_EQ(window.m_nFlags, 2);
  window.DestroyWindow();
}

}  // namespace
}  // namespace halvory::test
