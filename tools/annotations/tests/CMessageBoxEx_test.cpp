// The question box: its buttons in order, its icon, no way out but a button unless it has
// Cancel, and a long message wrapped at half the screen plus 100 pixels.
#include "framework/CResHandleScope.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/Icon.h"
#include "platform/mfc/SystemMetrics.h"
#include "tools/annotations/CMessageBoxEx.h"
#include "tools/annotations/LumetraIds.h"
#include "tools/annotations/tests/AnnotationsFixture.h"

namespace halvory::test {
namespace {

using LmtQuestion = AnnotationsTest;

// Runs the question box modally under scripted dialogs and checks what a user would see and which
// button id comes back. Each test queues a script first, then calls DoModal; the script's callback
// inspects the live box and copies its findings into locals, and the queued clicks close it. The
// first test goes through flag values for buttons, icon and answer, the second through screen
// widths for the layout. Both need StartTool to have succeeded before a box is built.
struct Seen {
  std::vector<int> ids;
  std::vector<std::string> captions;
  UINT icon = 0;
  // Starts at the value the test rejects, so a callback that never ran shows up as a failure.
  bool systemMenu = true;
  CRect window, message, firstButton;
};

TEST_F(LmtQuestion, TheTableQuestionsButtonsIconAndAnswers) {
  ASSERT_NE(StartTool(), nullptr);
  struct Case {
    int flags;
    int press;
    std::vector<int> ids;
    UINT icon;
    INT_PTR answer;
  };
  // The low digit picks the basic buttons: 4 gives Yes and No (6, 7), 3 adds Cancel (2). Bit
  // 0x1000000 puts 30 after Yes, and 0x2000000 puts 31 after No. The next digit picks the icon: 1,
  // 2 and 3 give 32513, 32514 and 32515, and none gives 32516.
  const Case cases[] = {
      {0x3000024, 30, {6, 30, 7, 31}, 32514, 30},
      {0x3000024, 31, {6, 30, 7, 31}, 32514, 31},
      {0x3000024, 2, {6, 30, 7, 31}, 32514, -99},  // Escape is swallowed: pressed again with 7
      {0x13, 2, {6, 7, 2}, 32513, 2},
      {0x34, 6, {6, 7}, 32515, 6},
      {0x1000004, 7, {6, 30, 7}, 32516, 7},
  };
  for (const Case& c : cases) {
    Seen seen;
    platform::DialogScript script(353);
    script.Do([&](CDialog& dialog) {
      // Unchecked cast: it holds because the only dialog opened while this script waits is the box
      // built below.
      auto& box = static_cast<CMessageBoxEx&>(dialog);
      for (int i = 0; i < box.GetButtonCount(); ++i) {
        seen.ids.push_back(box.GetButton(i)->GetDlgCtrlID());
        CString caption;
        box.GetButton(i)->GetWindowText(caption);
        seen.captions.push_back(caption.str());
      }
      seen.icon = box.GetIconId();
      seen.systemMenu = (box.GetStyle() & WS_SYSMENU) != 0;
    });
    script.Click(c.press);
    // Without a Cancel button id 2 leaves the box open, so a second press has to end DoModal; the
    // expected result is then 7, not the marker -99.
    if (c.answer == -99) script.Click(7);
    m_agent.ExpectDialog(script);
    CResHandleScope scope;
    CMessageBoxEx box(kLmtStrPageTitle, kLmtStrTableQuestion, c.flags);
    const INT_PTR answer = box.DoModal();
    EXPECT_EQ(answer, c.answer == -99 ? 7 : c.answer) << std::hex << c.flags;
    EXPECT_EQ(seen.ids, c.ids) << std::hex << c.flags;
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_FALSE(seen.systemMenu) << "no close box";
  }
  // The streamed front() is evaluated only when the check fails, that is, when the list has an
  // entry.
  EXPECT_TRUE(m_agent.Problems().empty()) << m_agent.Problems().front();
}

// The message is wrapped at half the screen's width plus 100: on a narrow screen string 1104
// runs over several lines and widens the box beyond its button row; on the full screen it
// stands on one line.
TEST_F(LmtQuestion, ALongMessageWrapsAtHalfTheScreenPlus100) {
  ASSERT_NE(StartTool(), nullptr);
  struct Case {
    int screen;
    bool wraps;
  };
  // The last width is read before any override, so it is the normal screen's.
  const Case cases[] = {{300, true}, {400, true}, {GetSystemMetrics(SM_CXSCREEN), false}};
  // Width of the icon, two buttons at 81 each and a margin of 10; with a 32 pixel icon that is
  // 204. Flags 0x24 below give just Yes and No, hence the factor 2.
  const int buttonRow = GetSystemMetrics(SM_CXICON) + 81 * 2 + 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    platform::SetSystemMetric(SM_CXSCREEN, c.screen);
    CRect message, button, window;
    int lineHeight = 0;
    HICON icon = nullptr;
    platform::DialogScript script(353);
    // Everything is measured in here because the box's windows exist only while DoModal runs.
    script.Do([&](CDialog& dialog) {
      auto& box = static_cast<CMessageBoxEx&>(dialog);
      box.GetMessageWindow()->GetWindowRect(&message);
      box.GetButton(0)->GetWindowRect(&button);
      box.GetWindowRect(&window);
      icon = box.GetIconWindow()->GetIcon();
      CDC* dc = box.GetDC();
      // The text must be measured in the box's own font, or the line height would not fit the
      // message; the previous font goes back in before the DC is released.
      CFont* previous = dc->SelectObject(box.GetFont());
      lineHeight = dc->GetTextExtent("Ag").cy;
      dc->SelectObject(previous);
      box.ReleaseDC(dc);
    });
    script.Click(6);
    m_agent.ExpectDialog(script);
    {
      CResHandleScope scope;
      CMessageBoxEx box(kLmtStrPageTitle, kLmtStrTableQuestion, 0x24);
      EXPECT_EQ(box.DoModal(), 6);
    }
    // Restores the metrics ahead of the first ASSERT, which leaves the test on failure and would
    // otherwise carry the narrow screen into later tests.
    platform::ResetSystemSettings();
    ASSERT_GT(lineHeight, 0);
    EXPECT_LE(message.Width(), c.screen / 2 + 100);
    EXPECT_GT(message.Width(), 0);
    EXPECT_EQ(message.Height() > lineHeight, c.wraps) << message.Height() << " high, lines of " << lineHeight;
    if (c.wraps) {
      // A line may fall short by the word that no longer fitted, up to 80 pixels. For a screen of
      // 300 the limit is 250, so the width must lie from 171 to 250.
      EXPECT_GT(message.Width(), c.screen / 2 + 100 - 80) << "lines are filled up to the width";
      EXPECT_GT(window.Width(), buttonRow) << "the message widens the box beyond its buttons";
    }
    EXPECT_GE(window.Width(), message.Width() + GetSystemMetrics(SM_CXICON)) << "as wide as the message beside the icon";
    EXPECT_GT(button.top, message.top) << "the buttons stand below the message";
    EXPECT_GE(button.top, message.top + message.Height() - 5) << "and below its last line";
    EXPECT_EQ(icon, LoadIcon(nullptr, IDI_QUESTION)) << "the system's question icon";
    EXPECT_NE(GetIconImage(icon), nullptr);
  }
  EXPECT_EQ(LoadIcon(nullptr, 32512), nullptr) << "no system icon of that number";
}

}  // namespace
}  // namespace halvory::test
