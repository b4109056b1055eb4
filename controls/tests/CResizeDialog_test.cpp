// The resizable dialog: controls moving and stretching by their factors, scroll bars below
// the design size, the wheel, the tracking limits, the gripper, transparent buttons and the
// background colours.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "controls/CResizeDialog.h"
#include "controls/tests/ControlsFixture.h"
#include "platform/lang/ResourceLibrary.h"

namespace halvory::test {
namespace {

enum : int { kEdit = 1101, kList = 1102, kCheck = 1103, kGroup = 1104, kTabCheck = 1105, kStatic = 1106 };

// A resizable dialog whose controls are registered by a callback of the test.
class ResizeDialog : public CResizeDialog {
 public:
  ResizeDialog(int flags, std::function<void(ResizeDialog&)> registering)
      : CResizeDialog(kResizeDialog, nullptr, flags), m_registering(std::move(registering)) {}
  BOOL OnInitDialog() override {
    CResizeDialog::OnInitDialog();
    // The controls exist once OnInitDialog runs, so the callback can register them by id; tests
    // that register nothing pass an empty function.
    if (m_registering) m_registering(*this);
    return TRUE;
  }
  using CResize::Add;

 private:
  std::function<void(ResizeDialog&)> m_registering;
};

// A control's rectangle in the dialog's client area.
CRect Placed(CWnd& dlg, int id) {
  // The id has to name an existing child. Scrolling moves the children, so a scrolled dialog gives
  // shifted and even negative coordinates.
  CRect r;
  dlg.GetDlgItem(id)->GetWindowRect(&r);
  dlg.ScreenToClient(&r);
  return r;
}

class ResizeTest : public ControlsTest {
 protected:
  // The callback runs inside Create, before Make returns, so lambdas may capture a test's locals
  // by reference.
  std::unique_ptr<ResizeDialog> Make(int flags, std::function<void(ResizeDialog&)> registering = {}) {
    auto dlg = std::make_unique<ResizeDialog>(flags, std::move(registering));
    EXPECT_TRUE(dlg->Create(kResizeDialog)) << platform::LastResourceError();
    return dlg;
  }
  void TearDown() override {
    // WheelScrollsLinesOrPages changes this system setting, so three lines are put back after each
    // test.
    UINT three = 3;
    SystemParametersInfo(SPI_SETWHEELSCROLLLINES, three, nullptr, 0);
    ControlsTest::TearDown();
  }
};

TEST_F(ResizeTest, ControlsFollowTheirFactors) {
  const CRect edit(10, 10, 210, 30);  // as the template places it
  struct Case {
    // The factors stand for left, top, right and bottom. An edge moves by its factor times the
    // growth: 0.5, 0.5, 1, 1 takes left to 10 + 50 = 60, top to 10 + 25 = 35, right to 310 and
    // bottom to 80. Sets added for one control are summed.
    std::vector<std::array<float, 4>> factors;
    CRect expected;  // after growing by 100 x 50
  } cases[] = {
      {{{0, 0, 1, 0}}, CRect(10, 10, 310, 30)},                  // grows in width
      {{{1, 0, 1, 0}}, CRect(110, 10, 310, 30)},                 // moves right
      {{{0, 1, 0, 1}}, CRect(10, 60, 210, 80)},                  // moves down
      {{{0, 0, 0.5f, 0}, {0, 0, 0.5f, 0}}, CRect(10, 10, 310, 30)},  // twice a half is the whole
      {{{0.5f, 0.5f, 1, 1}}, CRect(60, 35, 310, 80)},
      {{{0, 0, 0, 0}}, edit},
  };
  for (const Case& c : cases) {
    auto dlg = Make(0, [&](ResizeDialog& d) {
      for (const auto& f : c.factors) d.Add(kEdit, f[0], f[1], f[2], f[3]);
    });
    ASSERT_EQ(Placed(*dlg, kEdit), edit);
    dlg->MoveWindow(0, 0, 500, 350);
    EXPECT_EQ(Placed(*dlg, kEdit), c.expected) << c.factors.size();
    // Back to the design size: back to the template's place.
    dlg->MoveWindow(0, 0, 400, 300);
    EXPECT_EQ(Placed(*dlg, kEdit), edit);
  }
}

TEST_F(ResizeTest, BelowTheDesignSizeScrollBarsAppearAndControlsStopShrinking) {
  auto dlg = Make(0, [](ResizeDialog& d) {
    d.Add(kEdit, 0, 0, 1, 0);
    d.Add(kList, 0, 0, 1, 1);
  });
  EXPECT_FALSE(dlg->IsScrollBarShown(SB_VERT));
  dlg->MoveWindow(0, 0, 300, 200);
  for (int bar : {SB_HORZ, SB_VERT}) {
    EXPECT_TRUE(dlg->IsScrollBarShown(bar));
    EXPECT_TRUE(dlg->IsScrollBarEnabled(bar));
  }
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  dlg->GetScrollInfo(SB_VERT, &info);
  EXPECT_EQ(info.nMin, 0);
  // The range ends at the design size - 1. With a page of 200 the last position is 299 - 200 + 1 =
  // 100.
  EXPECT_EQ(info.nMax, 299);
  EXPECT_EQ(info.nPage, 200u);
  EXPECT_EQ(info.nPos, 0);
  dlg->GetScrollInfo(SB_HORZ, &info);
  EXPECT_EQ(info.nMax, 399);
  EXPECT_EQ(info.nPage, 300u);
  EXPECT_EQ(Placed(*dlg, kEdit), CRect(10, 10, 210, 30)) << "a control shrank below the minimum";
  EXPECT_EQ(Placed(*dlg, kList), CRect(10, 40, 210, 240));

  // Scrolling moves the client area; a line is 30 pixels, a page the client height.
  ASSERT_TRUE(dlg->UserScroll(SB_VERT, SB_LINEDOWN));
  EXPECT_EQ(dlg->GetScrollPos(SB_VERT), 30);
  EXPECT_EQ(Placed(*dlg, kEdit), CRect(10, -20, 210, 0));
  // 30 + 200 would be 230; the end of the range holds it at 100, so the edit's top is 10 - 100 =
  // -90.
  ASSERT_TRUE(dlg->UserScroll(SB_VERT, SB_PAGEDOWN));
  EXPECT_EQ(dlg->GetScrollPos(SB_VERT), 100) << "the position stays within design - page";
  EXPECT_EQ(Placed(*dlg, kEdit), CRect(10, -90, 210, -70));
  ASSERT_TRUE(dlg->UserScroll(SB_VERT, SB_THUMBTRACK, 40));
  EXPECT_EQ(dlg->GetScrollPos(SB_VERT), 40);
  EXPECT_EQ(Placed(*dlg, kList), CRect(10, 0, 210, 200));
  // Both offsets now apply: 10 - 30 = -20 across and 10 - 40 = -30 down.
  ASSERT_TRUE(dlg->UserScroll(SB_HORZ, SB_LINERIGHT));
  EXPECT_EQ(Placed(*dlg, kEdit), CRect(-20, -30, 180, -10));

  // Taller again but still short: the position scales with the page and stays in range.
  dlg->MoveWindow(0, 0, 300, 250);
  EXPECT_EQ(dlg->GetScrollPos(SB_VERT), 49);  // 40 x 250 / 200, at most 300 - 250 - 1
  // The width did not change, so the horizontal position stays 30 and the left edge -20.
  EXPECT_EQ(Placed(*dlg, kEdit), CRect(-20, -39, 180, -19));

  // Back up to the design size: the bars stay, disabled, and everything is in its place.
  dlg->MoveWindow(0, 0, 400, 300);
  for (int bar : {SB_HORZ, SB_VERT}) {
    EXPECT_TRUE(dlg->IsScrollBarShown(bar)) << "a scroll bar was hidden rather than disabled";
    EXPECT_FALSE(dlg->IsScrollBarEnabled(bar));
    // The old positions have to go, or the controls would sit shifted at full size under bars that
    // cannot scroll them back.
    EXPECT_EQ(dlg->GetScrollPos(bar), 0);
  }
  EXPECT_EQ(Placed(*dlg, kEdit), CRect(10, 10, 210, 30));
  EXPECT_EQ(Placed(*dlg, kList), CRect(10, 40, 210, 240));
  EXPECT_FALSE(dlg->UserScroll(SB_VERT, SB_LINEDOWN)) << "a disabled bar scrolled";
  // A scroll message without a bar to scroll moves nothing.
  dlg->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  EXPECT_EQ(Placed(*dlg, kEdit), CRect(10, 10, 210, 30));
}

TEST_F(ResizeTest, WithoutGripperAndScrollingTheMinimumStillHolds) {
  auto dlg = Make(0xC1, [](ResizeDialog& d) { d.Add(kEdit, 0, 0, 1, 0); });
  EXPECT_EQ(dlg->GetDlgItem(CResize::kGripperId), nullptr);
  // Smaller than the design size and without bars, the layout is still that of 400 x 300.
  dlg->MoveWindow(0, 0, 250, 150);
  EXPECT_FALSE(dlg->IsScrollBarShown(SB_HORZ));
  EXPECT_FALSE(dlg->IsScrollBarShown(SB_VERT));
  EXPECT_EQ(Placed(*dlg, kEdit), CRect(10, 10, 210, 30));
  dlg->MoveWindow(0, 0, 450, 300);
  EXPECT_EQ(Placed(*dlg, kEdit), CRect(10, 10, 260, 30));

  // 0x08: the layout follows the client below the reference size.
  auto follows = Make(0xC9, [](ResizeDialog& d) { d.Add(kEdit, 0, 0, 1, 0); });
  follows->MoveWindow(0, 0, 300, 300);
  // With 0x08 added the growth may be negative: 300 - 400 = -100 takes the right edge from 210 to
  // 110.
  EXPECT_EQ(Placed(*follows, kEdit), CRect(10, 10, 110, 30));
}

TEST_F(ResizeTest, WheelScrollsLinesOrPages) {
  auto dlg = Make(0, [](ResizeDialog& d) { d.Add(kEdit, 0, 0, 1, 0); });
  EXPECT_EQ(dlg->UserWheel(-WHEEL_DELTA), FALSE) << "nothing to scroll at the design size";
  // At this height positions run up to 300 - 100 = 200, beyond the farthest case of 120, so none
  // is cut short by the range.
  dlg->MoveWindow(0, 0, 400, 100);
  // Three wheel lines make one scroll line of 30 pixels, and at least one is scrolled: half a
  // notch of three lines is 1.5, which still gives 30. WHEEL_PAGESCROLL moves by the client
  // height, 100.
  struct Case {
    UINT lines;
    int delta;
    int position;  // from 0
  } cases[] = {
      {3, -WHEEL_DELTA, 30},       // one notch of three lines: one line
      {3, -2 * WHEEL_DELTA, 60},   // six lines: two
      {12, -WHEEL_DELTA, 120},     // twelve lines: four
      {1, -3 * WHEEL_DELTA, 30},   // three lines: one
      {WHEEL_PAGESCROLL, -WHEEL_DELTA, 100},
      {3, -WHEEL_DELTA / 2, 30},   // a part of a notch still scrolls a line
  };
  for (const Case& c : cases) {
    dlg->UserScroll(SB_VERT, SB_THUMBPOSITION, 0);
    ASSERT_EQ(dlg->GetScrollPos(SB_VERT), 0);
    SystemParametersInfo(SPI_SETWHEELSCROLLLINES, c.lines, nullptr, 0);
    EXPECT_EQ(dlg->UserWheel(c.delta), TRUE);
    EXPECT_EQ(dlg->GetScrollPos(SB_VERT), c.position) << c.lines << " " << c.delta;
    EXPECT_EQ(Placed(*dlg, kEdit).top, 10 - c.position);
    // The opposite turn has to travel the same distance, rounding included.
    EXPECT_EQ(dlg->UserWheel(-c.delta), TRUE);
    EXPECT_EQ(dlg->GetScrollPos(SB_VERT), 0);
  }
}

TEST_F(ResizeTest, TrackingLimits) {
  struct Case {
    // 0x02 alone caps the width and leaves the height free, as the fourth row shows; 0x06 caps
    // both.
    int flags;
    int width, height;
    CRect expected;
  } cases[] = {
      {0, 100, 100, CRect(0, 0, 400, 300)},      // the design size is the minimum
      {0, 800, 600, CRect(0, 0, 800, 600)},
      {0x06, 800, 600, CRect(0, 0, 400, 300)},   // no larger than the reference either
      {0x02, 800, 600, CRect(0, 0, 400, 600)},
      {0x08, 100, 100, CRect(0, 0, 100, 100)},   // no minimum
  };
  for (const Case& c : cases) {
    auto dlg = Make(c.flags);
    // UserResize obeys the tracking limits; MoveWindow does not, which lets the scroll bar tests
    // go below the design size.
    ASSERT_TRUE(dlg->UserResize(c.width, c.height));
    CRect r;
    dlg->GetWindowRect(&r);
    EXPECT_EQ(r, c.expected) << c.flags;
  }
}

TEST_F(ResizeTest, GripperSitsInTheCornerAndFollowsIt) {
  auto dlg = Make(0);
  CWnd* gripper = dlg->GetDlgItem(CResize::kGripperId);
  ASSERT_NE(gripper, nullptr);
  EXPECT_EQ(gripper->GetStyle() & (WS_CHILD | WS_VISIBLE | SS_BITMAP), WS_CHILD | WS_VISIBLE | SS_BITMAP);
  auto* bitmap = CBitmap::FromHandle(static_cast<CStatic*>(gripper)->GetBitmap());
  ASSERT_NE(bitmap, nullptr);
  // The size is taken from the bitmap, so the expected corner positions hold whatever its
  // dimensions.
  const CSize size = bitmap->GetBitmapDimension();
  EXPECT_GT(size.cx, 0);
  EXPECT_EQ(Placed(*dlg, CResize::kGripperId), CRect(400 - size.cx, 300 - size.cy, 400, 300));
  dlg->MoveWindow(0, 0, 520, 330);
  EXPECT_EQ(Placed(*dlg, CResize::kGripperId), CRect(520 - size.cx, 330 - size.cy, 520, 330));
  EXPECT_TRUE(dlg->GetStyle() & WS_CLIPCHILDREN);
  // The temporary dialog lives to the end of the full expression, so its style is read before it
  // is destroyed.
  EXPECT_FALSE(Make(0x10)->GetStyle() & WS_CLIPCHILDREN);
}

TEST_F(ResizeTest, ButtonsWithoutTabStopLetTheBackgroundThrough) {
  auto all = [](ResizeDialog& d) {
    // Factors of zero register the controls without moving them; the int casts give the list a
    // single element type.
    for (int id : {int(IDOK), int(kCheck), int(kGroup), int(kTabCheck), int(kStatic), int(kEdit)}) d.Add(id, 0, 0, 0, 0);
  };
  struct Case {
    int id;
    bool transparent;
  } cases[] = {{kCheck, true}, {kGroup, true}, {kTabCheck, false}, {IDOK, false}, {kStatic, false}, {kEdit, false}};
  auto dlg = Make(0, all);
  auto never = Make(0x20, all);
  for (const Case& c : cases) {
    EXPECT_EQ((dlg->GetDlgItem(c.id)->GetExStyle() & WS_EX_TRANSPARENT) != 0, c.transparent) << c.id;
    EXPECT_EQ(never->GetDlgItem(c.id)->GetExStyle() & WS_EX_TRANSPARENT, 0u) << c.id;
  }
}

TEST_F(ResizeTest, BackgroundOfTheDialogAndItsTexts) {
  auto dlg = Make(0);
  CDC dc;
  // The message carries the DC and the control's window and answers with a brush handle. The
  // handler also sets up the DC, so both the brush and dc can be checked.
  auto brush = [&](UINT message, CWnd* wnd) {
    return CBrush::FromHandle(reinterpret_cast<HBRUSH>(dlg->SendMessage(
        message, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(wnd->GetSafeHwnd()))));
  };
  CBrush* own = brush(WM_CTLCOLORDLG, dlg.get());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetColor(), RGB(227, 230, 234));
  EXPECT_EQ(dc.GetBkColor(), RGB(227, 230, 234));
  // FromHandle gives the same object for the same handle, so equal pointers mean that the static
  // text shares the dialog's brush.
  EXPECT_EQ(brush(WM_CTLCOLORSTATIC, dlg->GetDlgItem(kStatic)), own);
  EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
  // The edit gets the system's button-face brush instead, compared by handle.
  EXPECT_EQ(reinterpret_cast<HBRUSH>(brush(WM_CTLCOLOREDIT, dlg->GetDlgItem(kEdit))), GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace
}  // namespace halvory::test
