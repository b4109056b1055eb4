// Focus, keys, reflected notifications, the edit's modified flag, scroll bars, deferred
// moves, class names, extended styles, the wheel setting and the system's grip bitmap.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CToolTipCtrl.h"
#include "platform/mfc/Controls.h"
#include "platform/lang/ResourceLibrary.h"

namespace {

// Shared by all the logging classes, so one vector shows the order of events across objects.
// Giving the focus writes to it as well, so the tests clear it after their preparation and just
// before the step they check.
std::vector<std::string> g_log;

// An edit that hears its own kill-focus notification and Return.
class CSelfEdit : public CEdit {
 public:
  // TRUE from PreTranslateMessage ends the key there; with false the Return goes on to the
  // dialog's default button.
  bool swallowReturn = false;
  void OnKillFocusReflect() { g_log.push_back("edit: kill focus " + std::to_string(GetDlgCtrlID())); }
  BOOL PreTranslateMessage(MSG* msg) override {
    // The log entry comes before the answer is chosen, so "edit: return" appears whether or not
    // the key is swallowed. Other keys pass without a trace, which is why Escape later logs the
    // dialog's command alone.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
      g_log.push_back("edit: return");
      return swallowReturn ? TRUE : FALSE;
    }
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};
// The reflected entry takes EN_KILLFOCUS before the dialog's OnCommand sees it. Without this entry
// the log would gain a dialog command for the control that lost the focus.
BEGIN_MESSAGE_MAP(CSelfEdit, CEdit)
  ON_CONTROL_REFLECT(EN_KILLFOCUS, &CSelfEdit::OnKillFocusReflect)
END_MESSAGE_MAP()

class CSelfSpin : public CSpinButtonCtrl {
 public:
  // Handed back as the result of UDN_DELTAPOS: non-zero refuses the step, 0 lets the position
  // change.
  LRESULT answer = 0;
  void OnDelta(NMHDR* hdr, LRESULT* result) {
    // The cast holds because UDN_DELTAPOS passes an NMUPDOWN, whose first member is the NMHDR.
    // iDelta is the step proposed, not yet made.
    g_log.push_back("spin: delta " + std::to_string(reinterpret_cast<NMUPDOWN*>(hdr)->iDelta));
    *result = answer;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSelfSpin, CSpinButtonCtrl)
  ON_NOTIFY_REFLECT(UDN_DELTAPOS, &CSelfSpin::OnDelta)
END_MESSAGE_MAP()

class CSelfSlider : public CSliderCtrl {
 public:
  // The code is the scroll code: 4 is the thumb set to a position, 8 the end of the scroll. The
  // position counts for the first of these; the closing one carries 0.
  void HScroll(UINT code, UINT pos) { g_log.push_back("slider: " + std::to_string(code) + " " + std::to_string(pos)); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSelfSlider, CSliderCtrl)
  ON_WM_HSCROLL_REFLECT()
END_MESSAGE_MAP()

// A dialog that logs what reaches it.
class CLogDialog : public CDialog {
 public:
  // Tells two dialogs apart in the command entries when a page sits inside the fixture's dialog.
  std::string name = "dialog";
  // Logs the control's id, then its notification code, and passes the command on. The base call
  // must stay: it is what ends the dialog on the cancel command. "6 256" is control 6 with
  // EN_SETFOCUS (0x0100).
  BOOL OnCommand(WPARAM w, LPARAM l) override {
    g_log.push_back(name + ": command " + std::to_string(LOWORD(w)) + " " + std::to_string(HIWORD(w)));
    return CDialog::OnCommand(w, l);
  }
  BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
    // Here to betray a notification that was not taken by reflection: the spin test compares the
    // whole log, so an extra entry from the dialog would fail it.
    g_log.push_back("dialog: notify");
    return CDialog::OnNotify(w, l, r);
  }
  // Serves the same purpose for the slider: a scroll message that got past the slider's own
  // handler would add this line.
  void OnHScroll(UINT, UINT, CScrollBar*) { g_log.push_back("dialog: hscroll"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CLogDialog, CDialog)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log is global and would otherwise carry entries over from the test before.
    g_log.clear();
    halvory::platform::DialogTemplate t;
    t.id = 77;
    t.rect = CRect(0, 0, 200, 100);
    dlg.CreateFromTemplate(t, nullptr);
    // The ids turn up in the expected logs: 1 and 6 are the edits, 5 the default button, 3 the
    // spin and 4 the slider. Changing one means changing the expectations as well.
    a.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &dlg, 1);
    b.Create(WS_CHILD | WS_VISIBLE, CRect(0, 30, 50, 50), &dlg, 6);
    ok.Create("OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, CRect(), &dlg, 5);
    spin.Create(WS_CHILD | WS_VISIBLE, CRect(), &dlg, 3);
    slider.Create(WS_CHILD | WS_VISIBLE, CRect(), &dlg, 4);
  }
  // Declared before its controls, so C++ destroys the controls first and the dialog last.
  CLogDialog dlg;
  CSelfEdit a, b;
  CButton ok;
  CSelfSpin spin;
  CSelfSlider slider;
};

TEST_F(LayoutTest, ControlsHearTheirOwnNotificationsFirst) {
  // Puts the focus on the first edit so that the next change has a loser as well as a winner; what
  // this step logs is thrown away.
  ASSERT_TRUE(a.UserFocus());
  g_log.clear();
  ASSERT_TRUE(b.UserFocus());
  // The edit that lost the focus takes its own EN_KILLFOCUS; the one that got it is heard by
  // the dialog, which has no reflection for it.
  EXPECT_EQ(g_log, (std::vector<std::string>{"edit: kill focus 1", "dialog: command 6 256"}));
  EXPECT_EQ(CWnd::GetFocus(), &b);

  g_log.clear();
  // With no range set, a Win32 up-down control has minimum 100 and maximum 0, so its up arrow
  // counts downwards and the proposed step is -1. The non-zero answer leaves the position at 0.
  spin.answer = 1;  // refuses the step
  ASSERT_TRUE(spin.UserSelect(1));
  EXPECT_EQ(g_log, (std::vector<std::string>{"spin: delta -1"}));
  EXPECT_EQ(spin.GetPos(), 0);
  // Now the maximum lies above the minimum, so the same UserSelect(1) proposes +1, and the answer
  // 0 lets the position go from 0 to 1.
  spin.SetRange32(0, 10);
  spin.answer = 0;
  g_log.clear();
  ASSERT_TRUE(spin.UserSelect(1));
  EXPECT_EQ(g_log, (std::vector<std::string>{"spin: delta 1"}));
  EXPECT_EQ(spin.GetPos(), 1);

  g_log.clear();
  // One choice by the user gives two messages: the thumb set to 7, then the end of the scroll.
  // Neither reaches the dialog's OnHScroll.
  ASSERT_TRUE(slider.UserSelect(7));
  EXPECT_EQ(g_log, (std::vector<std::string>{"slider: 4 7", "slider: 8 0"}));
}

TEST_F(LayoutTest, TypingSetsTheModifiedFlagAndCodeClearsIt) {
  // Stands for typing, which takes the focus and sets the modified flag. SetWindowText below is a
  // change made by code and clears the flag, though the text differs again.
  ASSERT_TRUE(a.UserSetText("12"));
  EXPECT_TRUE(a.GetModify());
  EXPECT_EQ(CWnd::GetFocus(), &a) << "typing did not take the focus";
  a.SetWindowText("13");
  EXPECT_FALSE(a.GetModify());
  a.SendMessage(EM_SETMODIFY, TRUE);
  EXPECT_EQ(a.SendMessage(EM_GETMODIFY), TRUE);
  // 0 to -1 selects the whole text. The text is now "13", so the selection ends at 2.
  a.SendMessage(EM_SETSEL, 0, -1);
  int start = -1, end = -1;
  a.GetSel(start, end);
  EXPECT_EQ(end, 2);
  a.SendMessage(EM_SCROLLCARET);
  EXPECT_EQ(a.GetCaretScrollCount(), 1);
}

TEST_F(LayoutTest, ReturnGoesThroughPreTranslateMessageToTheDefaultButton) {
  ASSERT_TRUE(a.UserFocus());
  // First the edit keeps the key: the dialog hears no command and does not end.
  a.swallowReturn = true;
  g_log.clear();
  EXPECT_TRUE(a.UserPressKey(VK_RETURN));
  EXPECT_EQ(g_log, (std::vector<std::string>{"edit: return"}));
  EXPECT_FALSE(dlg.HasEnded());
  a.swallowReturn = false;
  g_log.clear();
  EXPECT_TRUE(a.UserPressKey(VK_RETURN));
  // Command 5 with code 0 is a click on the button created with BS_DEFPUSHBUTTON. Its id is not
  // IDOK, so the dialog stays open, and it is the Escape below that ends it.
  EXPECT_EQ(g_log, (std::vector<std::string>{"edit: return", "dialog: command 5 0"}));
  g_log.clear();
  EXPECT_TRUE(a.UserPressKey(VK_ESCAPE));
  // Escape becomes the command IDCANCEL (2), though the dialog has no button with that id.
  EXPECT_EQ(g_log, (std::vector<std::string>{"dialog: command 2 0"}));
  EXPECT_TRUE(dlg.HasEnded());
  // A disabled control takes no key, so even the edit's own PreTranslateMessage cannot claim the
  // press.
  a.EnableWindow(FALSE);
  EXPECT_FALSE(a.UserPressKey(VK_RETURN));
}

// A child dialog inside another dialog (a page on the dialog's tab) is one of that dialog's
// controls: Escape and Return of a control on it go to the dialog holding it. A child dialog of
// a window that is no dialog (a panel in a pane) takes them itself.
TEST_F(LayoutTest, KeysOfAPageInsideADialogGoToTheDialogHoldingIt) {
  CTabCtrl tab;
  ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 50, 200, 100), &dlg, 8));
  // A plain window without a parent: no dialog stands above a page placed on it.
  CWnd panel;
  ASSERT_TRUE(panel.Create(nullptr, "panel", WS_VISIBLE, CRect(300, 0, 500, 100), nullptr, 0));
  halvory::platform::DialogTemplate child;
  child.styles = {"child"};
  struct Case {
    const char* where;
    CWnd* parent;
    UINT key;
    // The whole log expected after the key. Return on a page inside the dialog presses that
    // dialog's default button, 5; on the panel the page has no button of its own and falls back to
    // IDOK, 1.
    std::vector<std::string> heard;
  } cases[] = {
      {"page on the tab, Escape", &tab, VK_ESCAPE, {"dialog: command 2 0"}},
      {"page on the tab, Return", &tab, VK_RETURN, {"edit: return", "dialog: command 5 0"}},
      {"page on the dialog, Escape", &dlg, VK_ESCAPE, {"dialog: command 2 0"}},
      {"panel in a window, Escape", &panel, VK_ESCAPE, {"page: command 2 0"}},
      {"panel in a window, Return", &panel, VK_RETURN, {"edit: return", "page: command 1 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    CLogDialog page;
    page.name = "page";
    ASSERT_TRUE(page.CreateFromTemplate(child, c.parent, true));
    CSelfEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &page, 11));
    ASSERT_TRUE(edit.UserFocus());
    // Taking the focus has logged commands by now, so the log is cleared after it and not before.
    g_log.clear();
    EXPECT_TRUE(edit.UserPressKey(c.key));
    EXPECT_EQ(g_log, c.heard);
    // The edit goes first, then the page holding it, so no page of an earlier case is left on a
    // parent that the next case uses again.
    edit.DestroyWindow();
    page.DestroyWindow();
  }
  panel.DestroyWindow();
}

TEST_F(LayoutTest, ScrollBarsHideOrDisableWhenAPageCoversTheRange) {
  // Range 0 to 99 with a page of 40 allows positions up to 99 - 40 + 1 = 60, so the 80 asked for
  // is cut to 60, which is also the scroll limit.
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 40, 80, 0};
  EXPECT_EQ(dlg.SetScrollInfo(SB_VERT, &si), 60) << "the position stays within max - page + 1";
  EXPECT_TRUE(dlg.IsScrollBarShown(SB_VERT));
  EXPECT_TRUE(dlg.IsScrollBarEnabled(SB_VERT));
  EXPECT_EQ(dlg.GetScrollLimit(SB_VERT), 60);
  // A page of 100 covers all 100 units of 0 to 99, leaving nothing to scroll, so the bar is
  // hidden. SIF_POS is not in the mask, yet the old position 60 no longer fits and reads as 0
  // below.
  si = {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 99, 100, 0, 0};
  dlg.SetScrollInfo(SB_VERT, &si);
  EXPECT_FALSE(dlg.IsScrollBarShown(SB_VERT));
  // With this flag a bar that has nothing to scroll stays visible but disabled, and the user's
  // line-down is refused.
  si.fMask |= SIF_DISABLENOSCROLL;
  dlg.SetScrollInfo(SB_VERT, &si);
  EXPECT_TRUE(dlg.IsScrollBarShown(SB_VERT));
  EXPECT_FALSE(dlg.IsScrollBarEnabled(SB_VERT));
  EXPECT_EQ(dlg.GetScrollPos(SB_VERT), 0);
  EXPECT_FALSE(dlg.UserScroll(SB_VERT, SB_LINEDOWN));

  // Scrolling the client area moves the children.
  dlg.ScrollWindow(-5, 10);
  CRect r;
  a.GetWindowRect(&r);
  // The edit stood at (0, 0, 50, 20); moving by -5 across and 10 down gives (-5, 10, 45, 30), its
  // size unchanged.
  EXPECT_EQ(r, CRect(-5, 10, 45, 30));
  EXPECT_EQ(dlg.GetScrolledAmount().y, 10);
}

TEST_F(LayoutTest, DeferredMovesAllOrNothing) {
  HDWP batch = BeginDeferWindowPos(2);
  // The numbers are left, top, width and height: 5, 6, 70, 20 ends as the rectangle (5, 6, 75,
  // 26). The returned handle replaces the old one, since the call may give back another or null.
  batch = DeferWindowPos(batch, a.GetSafeHwnd(), nullptr, 5, 6, 70, 20, SWP_NOZORDER);
  batch = DeferWindowPos(batch, b.GetSafeHwnd(), nullptr, 5, 40, 70, 20, SWP_NOZORDER);
  CRect r;
  a.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(0, 0, 50, 20)) << "moved before the batch ended";
  EXPECT_TRUE(EndDeferWindowPos(batch));
  a.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(5, 6, 75, 26));

  CEdit gone;
  gone.Create(WS_CHILD, CRect(), &dlg, 9);
  HWND goneHandle = gone.GetSafeHwnd();
  // The handle was copied before this, so the batch below can be given a window that no longer
  // exists.
  gone.DestroyWindow();
  batch = BeginDeferWindowPos(2);
  batch = DeferWindowPos(batch, a.GetSafeHwnd(), nullptr, 0, 0, 10, 10, SWP_NOZORDER);
  batch = DeferWindowPos(batch, goneHandle, nullptr, 0, 0, 10, 10, SWP_NOZORDER);
  // One bad window gives up the whole batch. The null handle is then passed on: the next call
  // accepts a valid window but cannot revive the batch, and ending it fails with the first edit
  // still where the earlier batch put it.
  EXPECT_EQ(batch, nullptr);
  batch = DeferWindowPos(batch, b.GetSafeHwnd(), nullptr, 0, 0, 10, 10, SWP_NOZORDER);
  EXPECT_FALSE(EndDeferWindowPos(batch));
  a.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(5, 6, 75, 26)) << "part of a failed batch was applied";
}

TEST_F(LayoutTest, ClassNamesExtendedStylesAndSystemSettings) {
  // Room for seven characters and the terminator. "BUTTON" and "#32770" fit with their length of 6
  // returned; the slider's longer class name is cut to 7.
  char name[8] = {};
  EXPECT_EQ(GetClassName(ok.GetSafeHwnd(), name, 8), 6);
  EXPECT_STREQ(name, "BUTTON");
  EXPECT_EQ(GetClassName(dlg.GetSafeHwnd(), name, 8), 6);
  EXPECT_STREQ(name, "#32770");
  EXPECT_EQ(GetClassName(slider.GetSafeHwnd(), name, 8), 7);  // cut to the buffer
  EXPECT_STREQ(name, "msctls_");
  // Never created as a window, so the class name has to come from the control's type and not from
  // a handle.
  CStatic fromTemplate;
  EXPECT_EQ(fromTemplate.GetClassName(), "Static");
  EXPECT_EQ(GetClassName(nullptr, name, 8), 0);

  // The result tells whether the style changed, so adding the same bit a second time gives FALSE.
  EXPECT_TRUE(ok.ModifyStyleEx(0, WS_EX_TRANSPARENT));
  EXPECT_EQ(ok.GetExStyle(), WS_EX_TRANSPARENT);
  EXPECT_FALSE(ok.ModifyStyleEx(0, WS_EX_TRANSPARENT));

  UINT lines = 0;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
  EXPECT_EQ(lines, 3u);
  // The setting is not tied to any window and outlives the test, so the last call puts back the 3
  // that the first check relies on.
  SystemParametersInfo(SPI_SETWHEELSCROLLLINES, 7, nullptr, 0);
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  EXPECT_EQ(lines, 7u);
  SystemParametersInfo(SPI_SETWHEELSCROLLLINES, 3, nullptr, 0);

  CDC dc;
  // A dialog answers the colour request with a brush. It has to be the very handle
  // GetSysColorBrush gives, not merely one of equal colour.
  HBRUSH face = reinterpret_cast<HBRUSH>(dlg.SendMessage(WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                                         reinterpret_cast<LPARAM>(dlg.GetSafeHwnd())));
  EXPECT_EQ(face, GetSysColorBrush(COLOR_BTNFACE));
  EXPECT_EQ(CBrush::FromHandle(face)->GetColor(), GetSysColor(COLOR_BTNFACE));

  CBitmap grip;
  ASSERT_TRUE(grip.LoadOEMBitmap(OBM_SIZE));
  EXPECT_EQ(grip.GetBitmapDimension(), CSize(13, 13));
  // The bitmap is 13 by 13, so (12, 12) is its bottom right pixel. It must differ from the top
  // left one, or the grip would be a blank square.
  EXPECT_NE(grip.GetImage()->GetPixel(12, 12), grip.GetImage()->GetPixel(0, 0)) << "no ridge in the corner";
  CBitmap other;
  // An id that names no system bitmap fails and leaves the object without a handle.
  EXPECT_FALSE(other.LoadOEMBitmap(32767));
  EXPECT_EQ(HBITMAP(other), nullptr);
}

}  // namespace

namespace halvory::test {
namespace {

// A parent that takes help requests and toolbar commands and gives the toolbar's tips.
class HelpAndCommandParent : public CWnd {
 public:
  std::vector<std::string> heard;
  // Answers TRUE without calling the base class, so the command stops here and is recorded once.
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    heard.push_back("command " + std::to_string(LOWORD(wParam)));
    return TRUE;
  }
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    // Every WM_NOTIFY structure starts with an NMHDR, so hdr may be read at once; the tip fields
    // belong to TTN_NEEDTEXT alone and are touched only after the code is checked. Button 9 gets a
    // tip, other ids get FALSE.
    auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
    if (info->hdr.code != TTN_NEEDTEXT || info->hdr.idFrom != 9) return FALSE;
    std::snprintf(info->szText, sizeof info->szText, "Help");
    // Points into the caller's own structure, so the text is still there after this method
    // returns.
    info->lpszText = info->szText;
    *result = 0;
    return TRUE;
  }
  BOOL OnHelpInfo(HELPINFO* info) {
    // iCtrlId is the control where the key was pressed, not the window now being asked. TRUE ends
    // the climb through the parents.
    heard.push_back("help from " + std::to_string(info->iCtrlId));
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(HelpAndCommandParent, CWnd)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

TEST(KeysAndBars, F1AsksTheWindowAndItsParentsForHelp) {
  HelpAndCommandParent parent;
  ASSERT_TRUE(parent.Create(nullptr, "panel", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 1));
  CWnd inner;
  ASSERT_TRUE(inner.Create(nullptr, "inner", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 2));
  // Three levels deep: the edit (3) in the inner window (2) in the panel (1). Only the panel has a
  // handler, and it must still be told 3.
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 12), &inner, 3));
  // Neither the edit nor its own parent takes it: the panel above them does.
  EXPECT_TRUE(edit.UserPressKey(VK_F1));
  EXPECT_EQ(parent.heard, (std::vector<std::string>{"help from 3"}));
  parent.DestroyWindow();
}

TEST(KeysAndBars, AToolbarButtonPressedOrHoveredTellsTheBarsParent) {
  HelpAndCommandParent parent;
  ASSERT_TRUE(parent.Create(nullptr, "panel", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 1));
  CToolBar bar;
  ASSERT_TRUE(bar.CreateEx(&parent, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS));
  const UINT ids[] = {8, ID_SEPARATOR, 9};
  ASSERT_TRUE(bar.SetButtons(ids, 3));
  bar.SetSizes(CSize(24, 22), CSize(16, 16));
  // Two buttons of 24 with a separator of 8 between them make 56; the height is that of a button.
  EXPECT_EQ(bar.GetMaxSize(), CSize(24 + 8 + 24, 22));
  EXPECT_TRUE(bar.UserPressButton(9));
  // 7 is not on the bar, and a separator is no button though it takes up an entry; neither may
  // send a command.
  EXPECT_FALSE(bar.UserPressButton(7));
  EXPECT_FALSE(bar.UserPressButton(ID_SEPARATOR));
  EXPECT_EQ(parent.heard, (std::vector<std::string>{"command 9"}));
  EXPECT_EQ(bar.UserHoverButton(9), CString("Help"));
  EXPECT_EQ(bar.UserHoverButton(8), CString());  // the parent gives no tip
  // A hidden button takes no press and leaves the bar's row (TB_GETMAXSIZE as GetMaxSize).
  EXPECT_TRUE(bar.GetToolBarCtrl().HideButton(9));
  EXPECT_FALSE(bar.GetToolBarCtrl().HideButton(7));
  EXPECT_TRUE(bar.GetToolBarCtrl().IsButtonHidden(9));
  EXPECT_FALSE(bar.UserPressButton(9));
  SIZE size{};
  EXPECT_TRUE(bar.SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size)));
  // With button 9 hidden its 24 drop out while the separator stays: 24 + 8 = 32. Showing it again
  // brings back 56.
  EXPECT_EQ(CSize(size), CSize(24 + 8, 22));
  bar.GetToolBarCtrl().HideButton(9, FALSE);
  EXPECT_EQ(bar.GetMaxSize(), CSize(24 + 8 + 24, 22));
  // A disabled bar takes no press.
  bar.EnableWindow(FALSE);
  EXPECT_FALSE(bar.UserPressButton(8));
  parent.DestroyWindow();
}

// The tab row's rectangles by text, image, padding, fixed size and minimum width, through the
// methods and the messages alike, and the display area of a window rectangle and back.
TEST(KeysAndBars, TabItemsStandInOneRowAndTheDisplayAreaBelowIt) {
  CWnd parent;
  ASSERT_TRUE(parent.Create(nullptr, "panel", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 1));
  CTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 44));
  tabs.InsertItem(0, "Faces");     // 5 characters, no image
  tabs.InsertItem(1, "", 2);       // an image only
  struct Case {
    const char* what;
    CSize itemSize, padding;
    int minWidth;
    CRect first, second;
  } cases[] = {
      {"defaults", CSize(0, 0), CSize(6, 3), -1, CRect(2, 2, 44, 24), CRect(44, 2, 72, 24)},
      {"padding 2 by 4", CSize(0, 0), CSize(2, 4), -1, CRect(2, 2, 36, 26), CRect(36, 2, 56, 26)},
      {"fixed 18 by 18", CSize(18, 18), CSize(2, 4), 0, CRect(2, 2, 20, 28), CRect(20, 2, 38, 28)},
      {"minimum 50", CSize(18, 18), CSize(2, 4), 50, CRect(2, 2, 52, 28), CRect(52, 2, 102, 28)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One control serves all the cases, so each sets size, padding and minimum anew; a size of 0
    // by 0 means tabs follow their content.
    tabs.SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(c.itemSize.cx, c.itemSize.cy));
    tabs.SendMessage(TCM_SETPADDING, 0, MAKELPARAM(c.padding.cx, c.padding.cy));
    tabs.SendMessage(TCM_SETMINTABWIDTH, 0, c.minWidth);
    CRect first, second, none;
    EXPECT_TRUE(tabs.SendMessage(TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
    EXPECT_TRUE(tabs.GetItemRect(1, &second));
    // Two tabs have the indexes 0 and 1, so 2 is the first that fails.
    EXPECT_FALSE(tabs.SendMessage(TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&none)));
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    CRect area(0, 0, 300, 200);
    tabs.SendMessage(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    // The display area starts 2 below the tabs and keeps 4 from the other edges; with the default
    // tabs that is (4, 26, 296, 196). AdjustRect with TRUE runs the same sum backwards and must
    // return the window rectangle exactly.
    EXPECT_EQ(area, CRect(4, c.first.bottom + 2, 296, 196));
    tabs.AdjustRect(TRUE, &area);
    EXPECT_EQ(area, CRect(0, 0, 300, 200));
  }
  parent.DestroyWindow();
}

}  // namespace
}  // namespace halvory::test
