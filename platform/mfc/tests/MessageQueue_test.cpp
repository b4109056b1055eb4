// The thread's queue and pump, hooks, capture, the foreground window and the user's queued input:
// messages and keys against what each hook and window saw.
#include "platform/mfc/MessageQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/UiState.h"

namespace halvory::test {
namespace {

// The log shared by hooks and windows. Hooks are plain functions with no context argument, so what
// they write to has to be global.
std::vector<std::string> g_seen;
// Each hook procedure reads its own handle from a fixed slot to pass a call on, so a test must
// store the handle in the slot its procedure uses.
HHOOK g_hooks[3] = {};

// An empty result means the message is not worth logging, and RecordingWnd relies on that to keep
// the log short. Key-down messages carry the virtual key, so 'A' shows as "down A", while the
// character that follows shows as "char a".
std::string MessageName(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_NULL: return "null";
    case WM_KEYDOWN: return std::string("down ") + char(wParam);
    case WM_KEYUP: return std::string("up ") + char(wParam);
    case WM_CHAR: return std::string("char ") + char(wParam);
    case WM_USER: return "user " + std::to_string(wParam);
    case WM_LBUTTONDOWN: return "press";
    case WM_LBUTTONUP: return "release";
    case WM_CAPTURECHANGED: return "capture lost";
    case WM_QUIT: return "quit " + std::to_string(wParam);
    default: return "";
  }
}

// Logs a message before handing it to CWnd, so whatever the base class sets off appears later in
// the log.
class RecordingWnd : public CWnd {
 public:
  explicit RecordingWnd(std::string name) : m_name(std::move(name)) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CAPTURECHANGED) {
      // For this message lParam holds the window gaining the capture, or null when it is just
      // released. The cast below needs the gaining window to be a RecordingWnd too, so a test must
      // not move the capture from one of these to another kind of window.
      CWnd* gaining = CWnd::FromHandle(reinterpret_cast<HWND>(lParam));
      g_seen.push_back(m_name + " capture lost to " + (gaining ? static_cast<RecordingWnd*>(gaining)->m_name : "none"));
    } else if (std::string d = MessageName(message, wParam); !d.empty()) {
      g_seen.push_back(m_name + " " + d);
    }
    // The notification code sits in the high word and the control's id in the low one. MessageName
    // gives WM_COMMAND no name, so a click is logged once.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) g_seen.push_back(m_name + " clicked " + std::to_string(LOWORD(wParam)));
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::string m_name;
};

// wParam tells whether the message is being taken or only looked at. Drain looks before each pump,
// so without this test a message could be logged for the look as well as for the take.
LRESULT RecordGetMessage(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (wParam == PM_REMOVE) g_seen.push_back("get " + MessageName(msg->message, msg->wParam));
  return CallNextHookEx(g_hooks[0], code, wParam, lParam);
}

// Bit 31 of the flags is set when the key is being released, which is how one procedure tells the
// two directions apart.
LRESULT RecordKey(int code, WPARAM vk, LPARAM flags) {
  g_seen.push_back(std::string("key ") + char(vk) + ((flags & LPARAM(0x80000000u)) ? " up" : " down"));
  return CallNextHookEx(g_hooks[1], code, vk, flags);
}

// A nonzero answer without CallNextHookEx ends the chain: the older RecordKey is not called and
// the key reaches no window. Both the press and the release of X come here, hence two "swallow"
// entries for one key.
LRESULT SwallowX(int code, WPARAM vk, LPARAM flags) {
  if (vk == 'X') {
    g_seen.push_back("swallow");
    return 1;
  }
  return CallNextHookEx(g_hooks[2], code, vk, flags);
}

// Changes the message in place through lParam, so older hooks and then the window get WM_NULL
// instead. It has no slot in g_hooks and passes the call on with a null handle.
LRESULT BlankUserTwo(int code, WPARAM wParam, LPARAM lParam) {
  MSG* msg = reinterpret_cast<MSG*>(lParam);
  if (msg->message == WM_USER && msg->wParam == 2) msg->message = WM_NULL;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Gives each test a top-level window "a" at the screen's origin and its child "b" at (10, 10),
// with an empty queue and log. Tests keep the handles of further hooks in m_extra so that TearDown
// removes them.
class MessageQueue : public ::testing::Test {
 public:
  void SetUp() override {
    platform::ClearMessageQueue();
    g_seen.clear();
    ASSERT_TRUE(m_a.Create(nullptr, "a", WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(m_b.Create(nullptr, "b", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 30), &m_a, 7));
  }
  // Also called by hand after each table case and then once more by the framework, so it must bear
  // repeating: slots are set to null and m_extra is emptied once their hooks are gone. The windows
  // stay, ready for the next case.
  void TearDown() override {
    for (HHOOK& h : g_hooks) {
      if (h) UnhookWindowsHookEx(h);
      h = nullptr;
    }
    for (HHOOK h : m_extra) UnhookWindowsHookEx(h);
    m_extra.clear();
    ::ReleaseCapture();
    halvory_ui_set_foreground(nullptr);
    platform::ClearMessageQueue();
  }
  // Chains are kept per kind, so the get-message hook's place in this order does not matter.
  // Between the two keyboard hooks it does: SwallowX has to come before RecordKey.
  void SetStandardHooks() {
    const DWORD thread = GetCurrentThreadId();
    g_hooks[1] = SetWindowsHookEx(WH_KEYBOARD, &RecordKey, nullptr, thread);
    g_hooks[2] = SetWindowsHookEx(WH_KEYBOARD, &SwallowX, nullptr, thread);  // newest: runs first
    g_hooks[0] = SetWindowsHookEx(WH_GETMESSAGE, &RecordGetMessage, nullptr, thread);
  }
  // The application's pump over everything waiting.
  void Drain() {
    // Looks without taking first, so the loop ends when nothing waits and AfxPumpMessage is not
    // called on an empty queue. The pump returns false once it takes WM_QUIT, which adds "pump
    // ends" after the quit's own entry.
    MSG m{};
    while (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE))
      if (!AfxPumpMessage()) {
        g_seen.push_back("pump ends");
        break;
      }
  }
  // Members are destroyed in reverse order, so the child m_b goes before its parent m_a.
  RecordingWnd m_a{"a"}, m_b{"b"};
  std::vector<HHOOK> m_extra;
};

TEST_F(MessageQueue, WhatHooksAndWindowsSee) {
  using Log = std::vector<std::string>;
  // The act queues or sends something, and seen is the whole log expected after draining. An extra
  // entry fails a case just as a missing one does.
  struct Case {
    const char* name;
    std::function<void(MessageQueue&)> act;
    Log seen;
  };
  const Case cases[] = {
      {"PostedInOrder",
       [](MessageQueue& t) {
         t.m_a.PostMessage(WM_USER, 1);
         t.m_b.PostMessage(WM_USER, 2);
       },
       {"get user 1", "a user 1", "get user 2", "b user 2"}},
      {"AKeyGoesDownTypesAndGoesUp", [](MessageQueue& t) { platform::QueueKey('A', t.m_b); },
       {"key A down", "get down A", "b down A", "get char a", "b char a", "key A up", "get up A", "b up A"}},
      {"PostedBeforeInput",
       [](MessageQueue& t) {
         // Queued first but delivered second: input waits until posted messages are gone. The
         // Escape key's code and its character are both 0x1b, which is why the down and char
         // entries look alike.
         platform::QueueKey(VK_ESCAPE, t.m_a);
         t.m_b.PostMessage(WM_USER, 1);
       },
       {"get user 1", "b user 1", "key \x1b down", "get down \x1b", "a down \x1b", "get char \x1b", "a char \x1b",
        "key \x1b up", "get up \x1b", "a up \x1b"}},
      {"ASwallowedKeyReachesNobody", [](MessageQueue& t) { platform::QueueKey('X', t.m_a); }, {"swallow", "swallow"}},
      {"ABlankedMessage",
       [](MessageQueue& t) {
         // Added after the standard hooks, so it runs before RecordGetMessage, which therefore
         // logs "get null". The message with 3 does not match and passes unchanged.
         t.m_extra.push_back(SetWindowsHookEx(WH_GETMESSAGE, &BlankUserTwo, nullptr, GetCurrentThreadId()));
         t.m_a.PostMessage(WM_USER, 2);
         t.m_a.PostMessage(WM_USER, 3);
       },
       {"get null", "a null", "get user 3", "a user 3"}},
      {"UnhookedHooksAreSilent",
       [](MessageQueue& t) {
         // By reference, so each slot becomes null and TearDown does not unhook it again. With
         // SwallowX gone, X reaches the window like another key.
         for (HHOOK& h : g_hooks) {
           EXPECT_TRUE(UnhookWindowsHookEx(h));
           EXPECT_FALSE(UnhookWindowsHookEx(h)) << "only once";
           h = nullptr;
         }
         t.m_a.PostMessage(WM_USER, 1);
         platform::QueueKey('X', t.m_a);
       },
       {"a user 1", "a down X", "a char x", "a up X"}},
      {"QuitComesLast",
       [](MessageQueue& t) {
         // Posted before the user message yet delivered after it, since a quit is handed out only
         // when no posted message is left. The exit code 4 arrives as wParam.
         PostQuitMessage(4);
         t.m_a.PostMessage(WM_USER, 1);
       },
       {"get user 1", "a user 1", "get quit 4", "pump ends"}},
      {"PressedKeysPassTheKeyboardHooks",
       [](MessageQueue& t) {
         // These presses skip the queue, so the log has no "get" entries and no character. For A
         // the window hears the press while the release shows up only in the hook; both halves of
         // X are swallowed.
         t.m_b.UserPressKey('A');
         t.m_b.UserPressKey('X');
       },
       {"key A down", "b down A", "key A up", "swallow", "swallow"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp does not run between cases, so the previous log is cleared here.
    g_seen.clear();
    SetStandardHooks();
    c.act(*this);
    Drain();
    EXPECT_EQ(g_seen, c.seen);
    MSG m{};
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) << "nothing is left";
    // Takes this case's hooks off before the next case installs its own. Otherwise the old handles
    // would be overwritten and their hooks would go on logging.
    TearDown();
  }
}

// Starts with three sources waiting: a message for b, one for the thread and a key for a. The test
// then takes them out of turn by filter, so the order of the looks matters.
TEST_F(MessageQueue, PeekingLooksWithAndWithoutTakingAndFilters) {
  m_b.PostMessage(WM_USER, 1);
  ::PostMessage(nullptr, WM_USER, 2, 0);  // a message of the thread
  platform::QueueKey('A', m_a);
  MSG m{};
  for (int look = 0; look < 2; ++look) {
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, m_b.GetSafeHwnd());
    EXPECT_EQ(m.wParam, 1u) << "a look without taking leaves the message";
  }
  EXPECT_TRUE(PeekMessage(&m, m_a, 0, 0, PM_NOREMOVE)) << "a parent's filter passes its child's messages";
  EXPECT_EQ(m.hwnd, m_b.GetSafeHwnd());
  EXPECT_TRUE(PeekMessage(&m, m_b, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) == FALSE) << "b has no key";
  // The two posted messages stand ahead of the key, but neither is in the key range, so the filter
  // reaches past them. This takes the press and leaves the release queued.
  ASSERT_TRUE(PeekMessage(&m, m_a, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(m.message, WM_KEYDOWN) << "input behind posted messages, taken by its range";
  // The handle -1 asks for thread messages alone, so b's older message is skipped and stays for
  // the GetMessage below.
  ASSERT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_EQ(m.wParam, 2u);
  EXPECT_EQ(DispatchMessage(&m), 0) << "a thread message has no window";
  ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.wParam, 1u);
  // Next comes the release and no WM_CHAR. A character is made by TranslateMessage, which was not
  // called for the press taken above.
  ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.message, WM_KEYUP);
  EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), -1) << "nothing waits: the stand-in does not block";

  // Messages and input of a window that goes are dropped; a quit stays until taken.
  m_b.PostMessage(WM_USER, 3);
  platform::QueueKey('B', m_b);
  PostQuitMessage(9);
  // Removes the posted 3 and the key B along with the window. The quit belongs to the thread, not
  // to b, so it survives.
  m_b.DestroyWindow();
  EXPECT_FALSE(PeekMessage(&m, m_a, 0, 0, PM_NOREMOVE)) << "a window filter never passes the quit";
  for (int look = 0; look < 2; ++look) {
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 9u);
  }
  // GetMessage returns FALSE for WM_QUIT and takes it, so the look after it finds nothing.
  EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), FALSE);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
}

// The newest hook, so it runs first. With the middle hook gone, the call goes on to ThirdOfThree,
// whose 10 comes back through here as 11. On the test's second pass the slot is already null and
// there is nothing left to take off.
LRESULT FirstOfThree(int code, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back("first");
  // Takes the middle hook off while the message passes: it is silent at once.
  UnhookWindowsHookEx(g_hooks[1]);
  return CallNextHookEx(g_hooks[2], code, wParam, lParam) + 1;
}
// Installed in every chain of the test but expected in neither log: once because it is removed in
// mid-call, once because it belongs to another thread.
LRESULT SecondOfThree(int code, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back("second");
  return CallNextHookEx(g_hooks[1], code, wParam, lParam);
}
// The oldest hook ends the chain: it answers 10 itself and passes nothing on.
LRESULT ThirdOfThree(int, WPARAM, LPARAM) {
  g_seen.push_back("third");
  return 10;
}

TEST_F(MessageQueue, AHookTakenOffWhileAMessagePassesIsSilent) {
  const DWORD thread = GetCurrentThreadId();
  // The newest hook runs first, so they are installed in reverse: third, second, first.
  g_hooks[0] = SetWindowsHookEx(WH_KEYBOARD, &ThirdOfThree, nullptr, thread);
  g_hooks[1] = SetWindowsHookEx(WH_KEYBOARD, &SecondOfThree, nullptr, thread);
  g_hooks[2] = SetWindowsHookEx(WH_KEYBOARD, &FirstOfThree, nullptr, thread);
  EXPECT_TRUE(platform::KeyboardHooksSwallow('A', 0)) << "the first hook's answer: 11";
  EXPECT_EQ(g_seen, (std::vector<std::string>{"first", "third"}));
  // FirstOfThree already took this hook off, so the stale handle is dropped before TearDown and
  // the second pass can use it.
  g_hooks[1] = nullptr;
  EXPECT_EQ(SetWindowsHookEx(WH_KEYBOARD, nullptr, nullptr, thread), nullptr);
  EXPECT_EQ(SetWindowsHookEx(7, &ThirdOfThree, nullptr, thread), nullptr) << "a kind the stand-in does not have";
  // Another thread's hooks are not this thread's.
  m_extra.push_back(SetWindowsHookEx(WH_KEYBOARD, &SecondOfThree, nullptr, thread + 1));
  g_seen.clear();
  platform::KeyboardHooksSwallow('A', 0);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"first", "third"}));
}

// Follows the capture from a to b, to nobody, to c and away with c. The mouse press is taken but
// not dispatched, so the final log holds only capture changes.
TEST_F(MessageQueue, TheCaptureMovesAndEndsWithItsWindow) {
  RecordingWnd c("c");
  ASSERT_TRUE(c.Create(nullptr, "c", WS_VISIBLE, CRect(300, 300, 400, 400), nullptr, 0));
  EXPECT_EQ(m_a.SetCapture(), nullptr);
  EXPECT_EQ(CWnd::GetCapture(), &m_a);
  // Returns the previous holder, a, which is told that b gains the capture.
  EXPECT_EQ(::SetCapture(m_b), m_a.GetSafeHwnd());
  EXPECT_EQ(::SetCapture(m_b), m_b.GetSafeHwnd()) << "taking it again tells nobody";
  // Mouse input goes to the window holding the capture, in its client coordinates.
  ASSERT_TRUE(platform::QueueMouse(WM_LBUTTONDOWN, POINT{350, 350}));
  MSG m{};
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, m_b.GetSafeHwnd());
  // b lies at (10, 10) on the screen, so 350 becomes 340, while m.pt keeps the screen position.
  // The coordinates are signed 16-bit halves, hence the cast to short. The point is inside c,
  // which would be hit but for the capture.
  EXPECT_EQ(short(LOWORD(UINT_PTR(m.lParam))), 340);
  EXPECT_EQ(short(HIWORD(UINT_PTR(m.lParam))), 340);
  EXPECT_EQ(m.pt.x, 350);
  POINT cursor{};
  ASSERT_TRUE(GetCursorPos(&cursor));
  EXPECT_EQ(cursor.x, 350);
  EXPECT_TRUE(::ReleaseCapture());
  EXPECT_EQ(::GetCapture(), nullptr);
  c.SetCapture();
  c.DestroyWindow();
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"a capture lost to b", "b capture lost to none", "c capture lost to none"}));
}

TEST_F(MessageQueue, TheForegroundAndTheMainWindow) {
  EXPECT_FALSE(SetForegroundWindow(reinterpret_cast<HWND>(0x1234)));
  EXPECT_TRUE(m_a.SetForegroundWindow());
  EXPECT_EQ(CWnd::GetForegroundWindow(), &m_a);
  // Makes an application object only if the process has none. It must outlive the uses of app
  // below, so it is declared at the level of the whole test.
  std::optional<CWinApp> own;
  if (!AfxGetApp()) own.emplace("QueueTest");
  CWinApp* app = AfxGetApp();
  CWnd* previousMain = app->m_pMainWnd;
  const HWND previousThreadMain = platform::GetThreadMainWindow();
  // Cleared so that AfxGetMainWnd has to fall back to the thread's main window. The previous
  // values are put back at the end, as both outlast this test.
  app->m_pMainWnd = nullptr;
  {
    RecordingWnd frame("frame");
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_VISIBLE, CRect(0, 0, 1280, 1024), nullptr, 0));
    platform::SetThreadMainWindow(frame);
    EXPECT_EQ(AfxGetMainWnd(), &frame) << "no main window of the module's own: the thread's";
    // With both set, the application's own main window wins over the thread's.
    app->m_pMainWnd = &m_b;
    EXPECT_EQ(AfxGetMainWnd(), &m_b);
    app->m_pMainWnd = nullptr;
  }
  EXPECT_EQ(AfxGetMainWnd(), nullptr) << "the thread's main window went with its window";
  // a was made the foreground window above, so its end must leave none.
  m_a.DestroyWindow();
  EXPECT_EQ(::GetForegroundWindow(), nullptr);
  platform::SetThreadMainWindow(previousThreadMain);
  app->m_pMainWnd = previousMain;
}

TEST_F(MessageQueue, APumpBeginsAfterALookThatFoundNothing) {
  std::vector<unsigned> begun;
  // Captures nothing, so it converts to a plain function pointer. The vector comes in through the
  // context argument instead.
  auto observer = [](void* context, unsigned pump) { static_cast<std::vector<unsigned>*>(context)->push_back(pump); };
  void* previousContext = nullptr;
  platform::PumpObserver previous = platform::SetPumpObserver(observer, &begun, &previousContext);
  // The count runs on over the life of the process, so the expected numbers are relative to it.
  const unsigned start = platform::MessagePumpCount();
  MSG m{};
  PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // nothing: the next look begins a pump
  m_a.PostMessage(WM_USER, 1);
  m_a.PostMessage(WM_USER, 2);
  PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // begins pump 2 and finds
  AfxPumpMessage();                             // same pump
  PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
  AfxPumpMessage();
  PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // finds nothing: the pump ends
  PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // pump 3
  EXPECT_EQ(begun, (std::vector<unsigned>{start + 1, start + 2, start + 3}));
  EXPECT_EQ(platform::MessagePumpCount(), start + 3);
  // Restores the earlier observer, and the returned pointer shows that this test's own was still
  // installed.
  EXPECT_EQ(platform::SetPumpObserver(previous, previousContext), observer);

  // A run that pumps between its steps stops at the pump where the user pressed Escape.
  struct Run {
    // escapeAt counts pumps from 1, starting at the first one this observer sees. A first of 0
    // means that none has been seen yet.
    unsigned escapeAt;
    unsigned first = 0;
  } run{3};
  platform::SetPumpObserver(
      [](void* context, unsigned pump) {
        auto* r = static_cast<Run*>(context);
        if (!r->first) r->first = pump;
        // With first = 7, for example, pump 9 gives 9 - 7 + 1 = 3. The key is queued as that pump
        // begins, so the same look can already find it.
        if (pump - r->first + 1 == r->escapeAt) platform::QueueKey(VK_ESCAPE);
      },
      &run);
  int steps = 0;
  bool cancelled = false;
  // Steps 1 and 2 each begin a pump that finds nothing. In step 3 the press is pumped and
  // translated, the next look sees its character, and the increment then makes steps 3. The bound
  // of 10 ends the loop should Escape fail to arrive.
  for (; steps < 10 && !cancelled; ++steps)
    while (!cancelled && PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      cancelled = m.message == WM_CHAR && m.wParam == VK_ESCAPE;
      AfxPumpMessage();
    }
  platform::SetPumpObserver(previous, previousContext);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(steps, 3) << "stopped in the third step's pump";
}

TEST_F(MessageQueue, AQueuedClickPressesAButton) {
  CButton button;
  ASSERT_TRUE(button.Create("Go", WS_CHILD | WS_VISIBLE, CRect(100, 50, 150, 80), &m_a, 5));
  ASSERT_TRUE(platform::QueueClick(button));
  Drain();
  // The button is no RecordingWnd, so its own mouse messages go unlogged. What appears is the
  // notification to its parent a, with the button's id 5.
  EXPECT_EQ(g_seen, (std::vector<std::string>{"a clicked 5"}));
  EXPECT_EQ(::GetCapture(), nullptr);

  // Pressed on the button, released elsewhere: no click.
  g_seen.clear();
  ASSERT_TRUE(platform::QueueMouse(WM_LBUTTONDOWN, POINT{120, 60}, MK_LBUTTON));
  Drain();
  EXPECT_EQ(::GetCapture(), button.GetSafeHwnd());
  // (190, 95) is outside the button but inside a. The capture still sends the release to the
  // button, so a logs no "release", and the button drops the capture without a click.
  ASSERT_TRUE(platform::QueueMouse(WM_LBUTTONUP, POINT{190, 95}));
  Drain();
  EXPECT_EQ(g_seen, std::vector<std::string>{});
  EXPECT_EQ(::GetCapture(), nullptr);

  button.EnableWindow(FALSE);
  EXPECT_FALSE(platform::QueueClick(button)) << "a disabled button cannot be clicked";
}

TEST_F(MessageQueue, TheWindowUnderAPoint) {
  // later overlaps a between x 150 and 200, so (170, 50) lies in both. hidden covers every point
  // tested but lacks WS_VISIBLE, and at (350, 350) it is the only window.
  RecordingWnd later("later"), hidden("hidden");
  ASSERT_TRUE(later.Create(nullptr, "later", WS_VISIBLE, CRect(150, 0, 300, 100), nullptr, 0));
  ASSERT_TRUE(hidden.Create(nullptr, "hidden", 0, CRect(0, 0, 400, 400), nullptr, 0));
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), m_b.GetSafeHwnd()) << "the child above its parent";
  EXPECT_EQ(WindowFromPoint(POINT{100, 50}), m_a.GetSafeHwnd());
  EXPECT_EQ(WindowFromPoint(POINT{170, 50}), later.GetSafeHwnd()) << "a window made later lies above";
  EXPECT_EQ(WindowFromPoint(POINT{350, 350}), nullptr) << "hidden windows are passed over";
  EXPECT_FALSE(platform::QueueMouse(WM_LBUTTONDOWN, POINT{350, 350})) << "no window there";
}

}  // namespace
}  // namespace halvory::test
