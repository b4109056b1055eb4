// The question box: its buttons in order, its icon, no way out but a button unless it has
// Cancel, and a long message wrapped at half the screen plus 100 pixels.
#include "framework/CResHandleScope.h"
#include "platform/mfc/CWnd.h"
#include "tools/annotations/CMessageBoxEx.h"
#include "tools/annotations/LumetraIds.h"
#include "tools/annotations/tests/AnnotationsFixture.h"

namespace halvory::test {
namespace {

using LmtQuestion = AnnotationsTest;

struct Seen {
  std::vector<int> ids;
  std::vector<std::string> captions;
  UINT icon = 0;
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
  EXPECT_TRUE(m_agent.Problems().empty()) << m_agent.Problems().front();
}

TEST_F(LmtQuestion, ALongMessageWrapsAtHalfTheScreenPlus100) {
  ASSERT_NE(StartTool(), nullptr);
  CRect message, button, window;
  platform::DialogScript script(353);
  script.Do([&](CDialog& dialog) {
    auto& box = static_cast<CMessageBoxEx&>(dialog);
    box.GetMessageWindow()->GetWindowRect(&message);
    box.GetButton(0)->GetWindowRect(&button);
    box.GetWindowRect(&window);
  });
  script.Click(6);
  m_agent.ExpectDialog(script);
  CResHandleScope scope;
  // String 1104 is long enough to wrap only on a narrow screen; a message of many words wraps.
  CMessageBoxEx box(kLmtStrPageTitle, kLmtStrTableQuestion, 0x24);
  EXPECT_EQ(box.DoModal(), 6);
  EXPECT_LE(message.Width(), 1280 / 2 + 100);
  EXPECT_GT(message.Width(), 0);
  EXPECT_GE(window.Width(), message.Width() + 32) << "the box is as wide as the message beside the icon";
  EXPECT_GT(button.top, message.top) << "the buttons stand below the message";

  // A message of many words: lines no wider than half the screen plus 100, as many as needed.
  std::string words;
  for (int i = 0; i < 200; ++i) words += "word" + std::to_string(i) + " ";
  CDC* dc = CDC::FromHandle(::GetDC(nullptr));
  const CSize one = CMessageBoxEx::MeasureWrapped(dc, "one line", 740);
  const CSize many = CMessageBoxEx::MeasureWrapped(dc, CString(words), 740);
  ::ReleaseDC(nullptr, dc->GetSafeHdc());
  EXPECT_LE(many.cx, 740);
  EXPECT_GT(many.cx, 600) << "lines are filled up to the width";
  EXPECT_GE(many.cy, 5 * one.cy) << "the words run over several lines";
}

}  // namespace
}  // namespace halvory::test
