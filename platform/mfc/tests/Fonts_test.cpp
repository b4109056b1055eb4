// Fonts: the cell rule, descriptions read back, the fonts of windows, and text measured and
// drawn in a selected font (extents, wrapped lines, heights).
#include "platform/mfc/CFont.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/mfc/Controls.h"
#include "platform/mfc/CWnd.h"

namespace halvory::test {
namespace {

// Fields not named here stay zero. A negative height asks for a character height, a positive one
// for the height of the whole cell; a width of 0 lets the width follow from the height.
LOGFONT Font(int height, int width = 0, const char* face = "Segoe UI") {
  LOGFONT font{};
  font.lfHeight = height;
  font.lfWidth = width;
  font.lfWeight = FW_NORMAL;
  platform::SetFaceName(font, face);
  return font;
}

TEST(Fonts, PointSizesBecomeCharacterHeights) {
  struct Case {
    int tenths;
    int height;  // lfHeight
    int cellHeight, cellWidth;
  } cases[] = {
      {80, -11, 15, 7},   // the dialogs' 8 points
      {90, -12, 16, 7},   // the message font: the headless cell
      {100, -13, 17, 7},  // 13.33 pixels
      {180, -24, 32, 14},
  };
  // Tenths of a point become pixels at 96 per inch: 80 gives 8 x 96 / 72 = 10.67, rounded to 11
  // and stored as -11. The rows fit a cell 4/3 as high as the characters and 7/16 as wide as it is
  // high: 11 gives 15 by 7, 24 gives 32 by 14.
  for (const Case& c : cases) {
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(c.tenths, "Tahoma"));
    LOGFONT back{};
    EXPECT_EQ(font.GetLogFont(&back), int(sizeof(LOGFONT)));
    EXPECT_EQ(back.lfHeight, c.height) << c.tenths;
    EXPECT_EQ(platform::FaceName(back), "Tahoma");
    const TEXTMETRIC m = platform::FontMetrics(font.GetSafeHandle());
    EXPECT_EQ(m.tmHeight, c.cellHeight) << c.tenths;
    EXPECT_EQ(m.tmAveCharWidth, c.cellWidth) << c.tenths;
    // The internal leading is what the cell adds to the characters: 15 - 11 = 4 in the first row.
    EXPECT_EQ(m.tmHeight - m.tmInternalLeading, -c.height) << "the character height is what was asked";
  }
}

TEST(Fonts, DescriptionsComeBackWhole) {
  LOGFONT asked = Font(20, 0, "Größe Sans");
  asked.lfWeight = FW_BOLD;
  asked.lfItalic = 1;
  asked.lfCharSet = SHIFTJIS_CHARSET;
  CFont font;
  ASSERT_TRUE(font.CreateFontIndirect(&asked));
  EXPECT_FALSE(font.CreateFontIndirect(&asked)) << "one font per object";
  LOGFONT back{};
  ASSERT_EQ(font.GetLogFont(&back), int(sizeof(LOGFONT)));
  // Compares the whole record, including the bytes behind the end of the face name, so those have
  // to survive as well.
  EXPECT_EQ(std::memcmp(&back, &asked, sizeof(LOGFONT)), 0);
  EXPECT_EQ(platform::FaceName(back), "Größe Sans");

  // A face name longer than the record holds is cut at 31 units.
  LOGFONT longName = Font(-12, 0, "An extremely long face name that goes on and on");
  // The name field holds 32 units, one of them for the terminator. The name is plain ASCII, so 31
  // units are also 31 bytes.
  EXPECT_EQ(platform::FaceName(longName), std::string("An extremely long face name that goes on and on").substr(0, 31));

  CFont made;
  ASSERT_TRUE(made.CreateFont(-12, 5, 0, 0, FW_SEMIBOLD, 0, 1, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial"));
  ASSERT_EQ(made.GetLogFont(&back), int(sizeof(LOGFONT)));
  EXPECT_EQ(back.lfWidth, 5);
  EXPECT_EQ(back.lfUnderline, 1);
  const TEXTMETRIC m = platform::FontMetrics(back);
  EXPECT_EQ(m.tmAveCharWidth, 5) << "an explicit width wins";
  EXPECT_EQ(m.tmWeight, FW_SEMIBOLD);

  // Kept aside because the object gives up its handle on DeleteObject, and the last check needs
  // the stale one.
  const HFONT handle = made.GetSafeHandle();
  EXPECT_TRUE(made.DeleteObject());
  EXPECT_EQ(made.GetLogFont(&back), 0);
  EXPECT_EQ(platform::FontMetrics(handle).tmHeight, platform::kHeadlessCharHeight) << "a deleted font measures as none";
}

TEST(Fonts, AnyWindowKeepsTheFontItWasGiven) {
  CWnd top;
  ASSERT_TRUE(top.Create(nullptr, "top", WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
  CButton button;
  ASSERT_TRUE(button.Create("OK", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &top, 1));
  EXPECT_EQ(top.GetFont(), nullptr) << "no font given: the system's";
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(80, "Tahoma"));
  // The cast gives both list entries the same type, which the loop needs to deduce its list.
  for (CWnd* wnd : {&top, static_cast<CWnd*>(&button)}) {
    wnd->SetFont(&font);
    EXPECT_EQ(wnd->GetFont(), &font);
    EXPECT_EQ(HFONT(wnd->SendMessage(WM_GETFONT)), font.GetSafeHandle());
  }
  // A font given by its handle answers the object that made it.
  CFont other;
  ASSERT_TRUE(other.CreatePointFont(120, "Arial"));
  const HFONT handle = other.GetSafeHandle();
  // Only the handle travels in the message, so GetFont has to find its way back to the object that
  // owns it.
  button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
  EXPECT_EQ(button.GetFont(), &other);
  EXPECT_EQ(CFont::FromHandle(handle), &other);

  // Saved before DestroyWindow, since the object no longer has the handle afterwards. A message to
  // the destroyed window answers 0.
  const HWND h = button.GetSafeHwnd();
  button.DestroyWindow();
  EXPECT_EQ(::SendMessage(h, WM_GETFONT, 0, 0), 0);
  // The same C++ object gets a new window, so a font remembered by the object and not cleared
  // would show up here.
  ASSERT_TRUE(button.Create("again", WS_CHILD, CRect(0, 0, 50, 20), &top, 1));
  EXPECT_EQ(button.GetFont(), nullptr) << "a new window starts without the old one's font";
}

// Texts, fonts and widths against what DrawText measures.
struct MeasureCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
  // or underscores.
  const char* name;
  const char* text;
  LOGFONT font;
  UINT format;
  int width;  // of the rectangle given
  // Multiplied by the font's cell height, this gives the expected height.
  int lines;
  int measuredWidth;  // of the rectangle DT_CALCRECT answers
};

class Measure : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(Measure, ExtentsLinesAndHeights) {
  const MeasureCase& c = GetParam();
  CFont font;
  ASSERT_TRUE(font.CreateFontIndirect(&c.font));
  // Measured from the description alone, without the device context, so the two ways to the
  // metrics check each other.
  const TEXTMETRIC cell = platform::FontMetrics(c.font);
  CDC dc;
  CFont* previous = dc.SelectObject(&font);
  EXPECT_EQ(previous, nullptr) << "a fresh device context had no font selected";
  EXPECT_EQ(dc.GetCurrentFont(), &font);
  TEXTMETRIC selected{};
  ASSERT_TRUE(dc.GetTextMetrics(&selected));
  EXPECT_EQ(selected.tmHeight, cell.tmHeight);
  // Begins with no height and away from the origin: the measuring has to set the bottom edge and
  // keep the corner.
  CRect rect(10, 20, 10 + c.width, 20);
  const int height = dc.DrawText(c.text, &rect, c.format | DT_CALCRECT);
  EXPECT_EQ(height, c.lines * cell.tmHeight);
  EXPECT_EQ(rect, CRect(10, 20, 10 + c.measuredWidth, 20 + c.lines * cell.tmHeight));
  // Single lines measure the same with GetTextExtent.
  if (c.lines == 1 && !(c.format & DT_WORDBREAK)) {
    EXPECT_EQ(dc.GetTextExtent(c.text), CSize(c.measuredWidth, cell.tmHeight));
  }
  // previous is null, so this deselects the font and returns it. Text then measures in the default
  // headless cell again.
  EXPECT_EQ(dc.SelectObject(previous), &font);
  EXPECT_EQ(dc.GetTextExtent("ab"), CSize(2 * platform::kHeadlessCharWidth, platform::kHeadlessCharHeight));
}

// Widths count in cells of 7 pixels at height -12. In 63 pixels, 9 cells, "one two" fits but
// "three four" needs 10, which makes three lines; 70 pixels hold it exactly, which makes two. A
// word wider than the rectangle keeps a line to itself and widens the answer: 16 cells where 5
// were given. Trailing and leading blanks count. Height 20 is a cell height and gives cells 9
// wide.
INSTANTIATE_TEST_SUITE_P(
    Table, Measure,
    ::testing::Values(
        MeasureCase{"MessageFontOneLine", "Cancel  ", Font(-12), 0, 0, 1, 8 * 7},
        MeasureCase{"FourLines", "M\nM\nM\nM", Font(-12), DT_NOCLIP | DT_NOPREFIX, 370, 4, 7},
        MeasureCase{"FourLinesLarge", "M\nM\nM\nM", Font(-24), DT_NOCLIP | DT_NOPREFIX, 370, 4, 14},
        MeasureCase{"CellHeight", "abc", Font(20), 0, 0, 1, 3 * 9},
        MeasureCase{"ExplicitWidth", "abcd", Font(-12, 5), 0, 0, 1, 4 * 5},
        MeasureCase{"WrapAtWidth", "one two three four", Font(-12), DT_WORDBREAK, 63, 3, 7 * 7},
        MeasureCase{"WrapFillsTheWidth", "one two three four", Font(-12), DT_WORDBREAK, 70, 2, 10 * 7},
        MeasureCase{"WrapInLargeFont", "one two three four", Font(-24), DT_WORDBREAK, 126, 3, 7 * 14},
        MeasureCase{"WideEnough", "one two three four", Font(-12), DT_WORDBREAK, 200, 1, 18 * 7},
        MeasureCase{"LongWordStandsAlone", "a verylongwordhere b", Font(-12), DT_WORDBREAK, 35, 3, 16 * 7},
        MeasureCase{"ParagraphsWrapEach", "ab cd\nef", Font(-12), DT_WORDBREAK, 21, 3, 2 * 7},
        MeasureCase{"IndentKept", "  indented text", Font(-12), DT_WORDBREAK, 70, 2, 10 * 7},
        MeasureCase{"SingleLineIgnoresBreaks", "one two three", Font(-12), DT_WORDBREAK | DT_SINGLELINE, 21, 1, 13 * 7},
        MeasureCase{"NoWidthAWordALine", "x yy zzz", Font(-12), DT_WORDBREAK, 0, 3, 3 * 7}),
    [](const ::testing::TestParamInfo<MeasureCase>& i) { return std::string(i.param.name); });

TEST(Fonts, TextDrawsInTheCellsOfItsFont) {
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(nullptr, 60, 60);
  CDC dc;
  dc.SelectObject(&canvas);
  dc.FillSolidRect(0, 0, 60, 60, RGB(255, 255, 255));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 200));
  const LOGFONT large = Font(-24);  // cells of 14 x 32: glyphs inset 1 pixel and 6 from top and bottom
  CFont font;
  ASSERT_TRUE(font.CreateFontIndirect(&large));
  dc.SelectObject(&font);
  // Two cells wide, so the "b" of "a b" starts exactly at the right edge and is clipped.
  CRect rect(0, 0, 28, 40);
  EXPECT_EQ(dc.DrawText("a b", &rect, DT_SINGLELINE), 32);
  EXPECT_EQ(dc.GetPixel(1, 6), RGB(0, 0, 200)) << "first glyph";
  EXPECT_EQ(dc.GetPixel(0, 6), RGB(255, 255, 255)) << "left margin";
  EXPECT_EQ(dc.GetPixel(5, 5), RGB(255, 255, 255)) << "top margin";
  // Glyph rows run from 6 to 25 in a cell of 32, so 26 is the first blank row below.
  EXPECT_EQ(dc.GetPixel(5, 26), RGB(255, 255, 255)) << "bottom margin";
  EXPECT_EQ(dc.GetPixel(14 + 5, 10), RGB(255, 255, 255)) << "the blank";
  EXPECT_EQ(dc.GetPixel(28 + 5, 10), RGB(255, 255, 255)) << "clipped at the rectangle";
  CRect unclipped(0, 0, 28, 40);
  dc.DrawText("a b", &unclipped, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(dc.GetPixel(28 + 5, 10), RGB(0, 0, 200)) << "DT_NOCLIP draws beyond it";

  // Wrapped lines are drawn one cell height apart.
  dc.FillSolidRect(0, 0, 60, 60, RGB(255, 255, 255));
  CRect wrap(0, 0, 28, 60);
  // Two cells fit in 28 pixels, so "cd" wraps. The result is the full text height of 2 x 32, even
  // though the rectangle is 60 high.
  EXPECT_EQ(dc.DrawText("ab cd", &wrap, DT_WORDBREAK), 64);
  EXPECT_EQ(dc.GetPixel(5, 32 + 10), RGB(0, 0, 200)) << "the second line's first glyph";
}

}  // namespace
}  // namespace halvory::test
