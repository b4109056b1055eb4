// The coloured list boxes, colour statics and the hover button, drawn into a bitmap through a
// recording device context and read back pixel by pixel.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "controls/CColorStatic.h"
#include "controls/CHoverButton.h"
#include "controls/qmColorListBox.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/testing/TestFolder.h"

namespace halvory::test {
namespace {

// None of the colours expected from the controls is this one, so a pixel that still shows it was
// not painted.
constexpr COLORREF kCanvas = RGB(255, 0, 255);
constexpr COLORREF kListBlue = RGB(207, 228, 247);
constexpr COLORREF kHighlight = RGB(0, 120, 215);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(109, 109, 109);

// Where to look in the first entry (items are 16 pixels high): inside the first character's
// glyph, and on the background far right of the text.
constexpr int kTextX = 3, kTextY = 8, kBackX = 150, kBackY = 8;

// The find page stand-in: the parent that maps the reference list box's context command.
class Page : public CWnd {
 public:
  // Counts how often the command arrived, so a command delivered twice would show as well.
  int clears = 0;
  void OnClearReference() { ++clears; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Page, CWnd)
  ON_COMMAND(32822, &Page::OnClearReference)
END_MESSAGE_MAP()

class ColorListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The page has to be a real, visible window because the list boxes are its children, and the
    // focus moves between them and the edit box beside them.
    ASSERT_TRUE(page.Create(nullptr, "Find", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, CRect(220, 10, 280, 30), &page, 478));
    // As large as the list boxes made by Make, 200 x 80, which is room for five entries of 16
    // pixels.
    ASSERT_TRUE(canvas.CreateCompatibleBitmap(nullptr, 200, 80));
    dc.CreateCompatibleDC(nullptr);
    // A memory device context starts with a one-pixel bitmap; without this selection there would
    // be nothing to read the pixels from.
    dc.SelectObject(&canvas);
    Clear();
  }
  // Members are destroyed in reverse order, so the calls vector goes before the device context,
  // which must stop pointing at it first.
  void TearDown() override {
    dc.RecordInto(nullptr);
    page.DestroyWindow();
  }
  // Recording is off while the canvas is filled, so the fill does not count as a drawing call of
  // the control. Tests call this right before painting, once focus and selection are set, so that
  // calls holds that one paint only.
  void Clear() {
    dc.RecordInto(nullptr);
    dc.FillSolidRect(0, 0, 200, 80, kCanvas);
    calls.clear();
    dc.RecordInto(&calls);
  }
  template <class ListBox>
  void Make(ListBox& list, DWORD extraStyle = 0) {
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | extraStyle, CRect(10, 10, 210, 90),
                            &page, 477));
  }
  COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
  // A missing brush gives 0xFFFFFFFF. RGB leaves the top byte zero, so this can never equal an
  // expected colour.
  COLORREF BrushColour(LRESULT brush) const { return brush ? CBrush::FromHandle(reinterpret_cast<HBRUSH>(brush))->GetColor() : COLORREF(-1); }

  Page page;
  CEdit other;
  CBitmap canvas;
  CDC dc;
  std::vector<platform::DrawCall> calls;
};

// Highlight colours need both the focus and a selection. A selection without the focus gets the
// list blue with black text, and an unselected entry is black on white whether or not the list box
// has the focus.
TEST_F(ColorListBoxTest, ReferenceEntryIsColouredByFocusAndSelection) {
  struct Case {
    bool focused, selected;
    const char* text;
    COLORREF background, textColour;
    const char* what;
  } cases[] = {
      {true, true, "", kCanvas, kCanvas, "focused, selected, empty: not painted"},
      {true, true, "Boss-Extrude1", kHighlight, kWhite, "focused and selected"},
      {true, false, "Boss-Extrude1", kWhite, kBlack, "focused, nothing selected"},
      {false, true, "Boss-Extrude1", kListBlue, kBlack, "selected without the focus"},
      {false, false, "Boss-Extrude1", kWhite, kBlack, "neither"},
  };
  for (const Case& c : cases) {
    qmrvnColorListBox list;
    Make(list);
    list.AddString(c.text);
    list.SetCurSel(c.selected ? 0 : -1);
    // The selection is made before the focus is moved, and both come before Clear, so redraws
    // caused by either cannot mix with the paint being tested.
    if (c.focused) list.SetFocus();
    else other.SetFocus();
    Clear();
    ASSERT_TRUE(list.PaintItem(&dc, 0, ODA_DRAWENTIRE)) << c.what;
    EXPECT_EQ(At(kBackX, kBackY), c.background) << c.what;
    EXPECT_EQ(At(kTextX, kTextY), c.textColour) << c.what;
    // A selected entry drawn entire gets its focus frame before anything else.
    ASSERT_FALSE(calls.empty()) << c.what;
    // Compared in both directions: an unselected entry may not start with a frame either. The
    // empty entry gets its frame too, but the frame only runs along the edge and misses the two
    // pixels read above.
    EXPECT_EQ(calls.front().what == "DrawFocusRect", c.selected) << c.what;
    // The next row makes a list box with the same control id, so this one leaves the page first.
    list.DestroyWindow();
  }
}

TEST_F(ColorListBoxTest, ReferenceEntryTurnsListBlueWhenTheFocusLeaves) {
  qmrvnColorListBox list;
  Make(list);
  list.AddString("Cut-Extrude2");
  list.SetCurSel(0);
  // Read after the entry is added and selected, so that only the focus changes add to the count.
  const int before = list.GetInvalidationCount();
  list.SetFocus();
  EXPECT_EQ(list.GetInvalidationCount(), before + 1) << "gaining the focus redraws";
  list.PaintItem(&dc, 0, ODA_DRAWENTIRE);
  EXPECT_EQ(At(kBackX, kBackY), kHighlight);
  EXPECT_EQ(At(kTextX, kTextY), kWhite);

  other.SetFocus();
  EXPECT_EQ(list.GetInvalidationCount(), before + 2) << "losing it too";
  Clear();
  // The same entry is painted with another action and is still selected; only the lost focus
  // changes its colours.
  list.PaintItem(&dc, 0, ODA_FOCUS);
  EXPECT_EQ(At(kBackX, kBackY), kListBlue);
  EXPECT_EQ(At(kTextX, kTextY), kBlack);
  // The unfocused entry is filled again with the list colour after the state's background.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].what, "FillSolidRect");
  EXPECT_EQ(calls[1].what, "FillSolidRect");
  EXPECT_EQ(calls[1].color, kListBlue);
  EXPECT_EQ(calls[2].what, "DrawText");
}

TEST_F(ColorListBoxTest, ReferenceListBoxBrushesAndCommands) {
  qmrvnColorListBox list;
  Make(list);
  // Empty: the colour message through the parent answers the highlight brush, the one sent to
  // the list box itself the window brush.
  EXPECT_EQ(BrushColour(page.SendMessage(WM_CTLCOLORLISTBOX, WPARAM(dc.GetSafeHdc()), LPARAM(list.m_hWnd))), kHighlight);
  EXPECT_EQ(BrushColour(list.SendMessage(WM_CTLCOLORLISTBOX, WPARAM(dc.GetSafeHdc()), 0)), kWhite);
  list.AddString("Fillet3");
  // Taken after AddString, so the single step expected below belongs to SelectAndRedraw alone.
  const int before = list.GetInvalidationCount();
  list.SelectAndRedraw(0);
  EXPECT_EQ(list.GetCurSel(), 0);
  EXPECT_EQ(list.GetInvalidationCount(), before + 1);
  // Once there is an entry the two routes agree: the message through the parent and the one sent
  // directly both answer the list blue.
  EXPECT_EQ(BrushColour(page.SendMessage(WM_CTLCOLORLISTBOX, WPARAM(dc.GetSafeHdc()), LPARAM(list.m_hWnd))), kListBlue);
  EXPECT_EQ(BrushColour(list.SendMessage(WM_CTLCOLORLISTBOX, WPARAM(dc.GetSafeHdc()), 0)), kListBlue);

  // The context command goes to the page.
  list.SendMessage(WM_COMMAND, 32822, 0);
  // The command was sent to the list box, so the page can have counted it only if the list box
  // passed it on.
  EXPECT_EQ(page.clears, 1);

  // Nothing is drawn for the focus item of an empty list box.
  qmrvnColorListBox empty;
  Make(empty);
  // With the focus and no entries, PaintItems may neither draw a frame nor fill a background.
  empty.SetFocus();
  Clear();
  empty.PaintItems(&dc);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(At(kBackX, kBackY), kCanvas);
}

// The background depends on selection and action: a selected entry is highlighted, an unselected
// one is filled blue only for ODA_SELECT, and for ODA_DRAWENTIRE its background is left as it was.
// The grey of a disabled list box applies to unselected text only, since highlighted text stays
// white.
TEST_F(ColorListBoxTest, ListEntriesByStateAndAction) {
  struct Case {
    bool selected;
    UINT action;
    bool enabled;
    COLORREF background, textColour;
  } cases[] = {
      {true, ODA_DRAWENTIRE, true, kHighlight, kWhite},
      {true, ODA_SELECT, true, kHighlight, kWhite},
      {false, ODA_SELECT, true, kListBlue, kBlack},
      {false, ODA_DRAWENTIRE, true, kCanvas, kBlack},
      {false, ODA_DRAWENTIRE, false, kCanvas, kGrey},
      {true, ODA_DRAWENTIRE, false, kHighlight, kWhite},
  };
  for (const Case& c : cases) {
    qmColorListBox list;
    Make(list);
    EXPECT_EQ(list.GetListColour(), kListBlue);
    list.AddString("Sketch1");
    list.SetCurSel(c.selected ? 0 : -1);
    list.EnableWindow(c.enabled);
    Clear();
    // An odd text colour and the opaque mode are set first, so that a paint which forgets to
    // restore them is caught below.
    const COLORREF textBefore = dc.SetTextColor(RGB(1, 2, 3));
    const int modeBefore = dc.SetBkMode(OPAQUE);
    list.PaintItem(&dc, 0, c.action);
    const std::string what = std::to_string(c.selected) + "/" + std::to_string(c.action) + "/" + std::to_string(c.enabled);
    EXPECT_EQ(At(kBackX, kBackY), c.background) << what;
    EXPECT_EQ(At(kTextX, kTextY), c.textColour) << what;
    EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3)) << "restored";
    EXPECT_EQ(dc.GetBkMode(), OPAQUE) << "restored";
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().what, "DrawText");
    // The context was opaque before the call, so the entry has to switch the mode itself. Opaque
    // text would fill its cells with the context's background colour, over the highlight.
    EXPECT_EQ(calls.back().bkMode, TRANSPARENT);
    EXPECT_EQ(calls.back().format, DT_SINGLELINE | DT_NOPREFIX);
    // The context is shared by all rows, so it gets back the values it had before this one.
    dc.SetTextColor(textBefore);
    dc.SetBkMode(modeBefore);
    list.DestroyWindow();
  }
  // Even without entries this list box answers the list blue, unlike the reference list box, whose
  // empty state answers the highlight colour.
  qmColorListBox list;
  Make(list);
  EXPECT_EQ(BrushColour(page.SendMessage(WM_CTLCOLORLISTBOX, WPARAM(dc.GetSafeHdc()), LPARAM(list.m_hWnd))), kListBlue);
}

TEST_F(ColorListBoxTest, FocusChangeTogglesTheFocusFrame) {
  qmColorListBox list;
  // The tab stop style is what adds DT_EXPANDTABS to the format checked below; the list boxes
  // without it draw with the other two flags only.
  Make(list, LBS_USETABSTOPS);
  list.AddString("A&B\tC");
  list.PaintItem(&dc, 0, ODA_FOCUS);
  ASSERT_EQ(calls.front().what, "DrawFocusRect");
  EXPECT_EQ(calls.front().rect, CRect(0, 0, 200, 16));
  EXPECT_EQ(calls.back().format, DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
  // The frame inverts what lies under it: the canvas (255, 0, 255) becomes (0, 255, 0).
  EXPECT_EQ(At(0, 0), RGB(0, 255, 0)) << "inverted frame dot";
  EXPECT_EQ(At(1, 0), kCanvas) << "between the dots";
  // Characters are 7 pixels wide, so x = 7 + 3 = 10 lies inside the second one, the ampersand.
  EXPECT_EQ(At(7 + kTextX, kTextY), kBlack) << "the prefix mark is drawn as text";
  list.PaintItem(&dc, 0, ODA_FOCUS);
  // Inverting twice gives back the first colour, so the frame has to be drawn an even number of
  // times to vanish; one extra call would leave it standing.
  EXPECT_EQ(At(0, 0), kCanvas) << "drawn twice, the frame is gone";
}

TEST_F(ColorListBoxTest, HorizontalExtentIsFourFifthsOfTheWidestText) {
  qmColorListBox list;
  Make(list);
  list.AddString("abc");
  list.AddString(std::string(40, 'x').c_str());  // 280 pixels, wider than the list box
  list.AddString("Größe");
  // Only the short first entry is painted, yet the extent covers the longest: 40 characters * 7 =
  // 280 pixels, and 0.8 of that is 224. This is more than the 200 pixels of the list box, so the
  // scroll bar appears.
  list.PaintItem(&dc, 0, ODA_DRAWENTIRE);
  EXPECT_EQ(list.GetHorizontalExtent(), 224);
  EXPECT_TRUE(list.IsScrollBarShown(SB_HORZ));
  qmrvnColorListBox reference;
  Make(reference);
  reference.AddString("Größenänderung");  // 14 characters
  reference.PaintItem(&dc, 0, ODA_DRAWENTIRE);
  // 0.8 * 14 * 7 = 78.4, cut to 78. The width counts characters, not bytes: in UTF-8 the word
  // takes 17 bytes, which would give 95.
  EXPECT_EQ(reference.GetHorizontalExtent(), int(0.8 * 14 * 7));
}

// A control does not paint these colours directly: its parent receives the colour message, and the
// answer must set text and background colour in the context and return a matching brush.
TEST_F(ColorListBoxTest, ColourStaticAndGroupPaintInTheirColours) {
  CColorStatic label;
  ASSERT_TRUE(label.Create("Reference", WS_CHILD | WS_VISIBLE, CRect(0, 100, 100, 120), &page, 480));
  CColorGroup group;
  ASSERT_TRUE(group.Create("Options", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect(0, 130, 100, 190), &page, 481));
  // All the numbers differ, so swapped text and background colours, or the label's colours used
  // for the group, would show.
  label.SetColors(RGB(1, 2, 3), RGB(4, 5, 6));
  group.SetColors(RGB(7, 8, 9), RGB(10, 11, 12));
  EXPECT_EQ(BrushColour(page.SendMessage(WM_CTLCOLORSTATIC, WPARAM(dc.GetSafeHdc()), LPARAM(label.m_hWnd))), RGB(4, 5, 6));
  EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
  EXPECT_EQ(dc.GetBkColor(), RGB(4, 5, 6));
  EXPECT_EQ(BrushColour(page.SendMessage(WM_CTLCOLORBTN, WPARAM(dc.GetSafeHdc()), LPARAM(group.m_hWnd))), RGB(10, 11, 12));
  EXPECT_EQ(dc.GetTextColor(), RGB(7, 8, 9));
  EXPECT_EQ(dc.GetBkColor(), RGB(10, 11, 12));
  // A plain static keeps the default answer.
  CStatic plain;
  ASSERT_TRUE(plain.Create("Plain", WS_CHILD, CRect(0, 0, 10, 10), &page, 482));
  EXPECT_EQ(BrushColour(page.SendMessage(WM_CTLCOLORSTATIC, WPARAM(dc.GetSafeHdc()), LPARAM(plain.m_hWnd))),
            GetSysColor(COLOR_BTNFACE));
}

TEST_F(ColorListBoxTest, HoverButtonDrawsTheColumnOfItsState) {
  // A strip of three 4 x 3 images: red, green, blue, each with a black (transparent) corner.
  TestFolder folder;
  // The button's state picks the column: 0 is normal, 1 is pressed and 2 is hover.
  platform::Image strip(12, 3);
  const platform::Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  for (int i = 0; i < 3; ++i) {
    strip.FillRect(4 * i, 0, 4 * i + 4, 3, colours[i]);
    // The top left pixel of each image is black, the colour left out when drawing, so the canvas
    // must show through there.
    strip.SetPixel(4 * i, 0, {0, 0, 0, 255});
  }
  std::string error;
  ASSERT_TRUE(strip.Save(folder / "hover.bmp", error)) << error;
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the library is loaded from it.
  std::ofstream(folder / "res.json") << R"({"language": "english", "bitmaps": {"650": "hover.bmp"}})";
  HINSTANCE resources = platform::LoadResourceLibrary(folder / "res.json");
  ASSERT_NE(resources, nullptr) << platform::LastResourceError();
  // Kept because the resource handle is global. LoadBitmap below finds number 650 through the
  // handle that is current at that moment.
  HINSTANCE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(resources);

  CHoverButton button;
  ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 4, 3), &page, 479));
  ASSERT_TRUE(button.LoadBitmap(650));
  // The strip is 12 pixels wide and holds three images, which makes 4 for each.
  EXPECT_EQ(button.GetImageWidth(), 4);
  EXPECT_EQ(button.GetImageHeight(), 3);
  // Paints on a fresh canvas and returns a pixel from the body of the image and its transparent
  // corner. The canvas must be cleared each time, or the column drawn last could pass for the new
  // one.
  auto drawn = [&]() {
    Clear();
    button.PaintItem(&dc);
    return std::make_pair(At(1, 1), At(0, 0));
  };
  EXPECT_EQ(drawn(), std::make_pair(RGB(255, 0, 0), kCanvas)) << "normal, black transparent";
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().what, "TransparentBlt");
  EXPECT_EQ(calls.back().color, kBlack);

  // The tool tip is made on the first message, inactive: the mouse's first move passes the
  // button's pre-translation, as every message the loop takes does.
  EXPECT_EQ(button.GetToolTip().GetSafeHwnd(), nullptr);
  button.UserMouseMove(CPoint(1, 1), false);
  EXPECT_NE(button.GetToolTip().GetSafeHwnd(), nullptr);
  EXPECT_FALSE(button.GetToolTip().IsActive());
  EXPECT_FALSE(button.IsHovering()) << "moving alone is no hover";
  // The first move has already asked for both notices, although the button does not count as
  // hovered yet.
  EXPECT_EQ(button.GetMouseTracking(), TME_HOVER | TME_LEAVE);
  button.UserMouseMove(CPoint(2, 1));
  EXPECT_TRUE(button.IsHovering());
  EXPECT_EQ(drawn().first, RGB(0, 0, 255)) << "hover column";
  // The button is still hovered here, so both states hold and the pressed column has to win.
  button.SetState(TRUE);
  EXPECT_EQ(drawn().first, RGB(0, 255, 0)) << "pressed beats hover";
  button.SetState(FALSE);
  button.UserMouseLeave();
  EXPECT_FALSE(button.IsHovering());
  // Leaving ends the tracking. Windows gives these notices once per request, so the next move has
  // to ask again.
  EXPECT_EQ(button.GetMouseTracking(), 0u);
  EXPECT_EQ(drawn().first, RGB(255, 0, 0));
  // Moving in again asks for the notices again.
  button.UserMouseMove(CPoint(1, 1));
  EXPECT_TRUE(button.IsHovering());

  // Its colour message sets the text background and answers the background brush.
  dc.SetBkColor(RGB(1, 1, 1));
  EXPECT_EQ(BrushColour(page.SendMessage(WM_CTLCOLORBTN, WPARAM(dc.GetSafeHdc()), LPARAM(button.m_hWnd))),
            GetSysColor(COLOR_BTNFACE));
  // The background colour was set to a value no system colour test would expect, so the button
  // face found here was put in by the message.
  EXPECT_EQ(dc.GetBkColor(), GetSysColor(COLOR_BTNFACE));

  // The pre-translation takes no message; the inactive tool tip shows nothing.
  MSG msg{button.m_hWnd, WM_MOUSEMOVE, 0, 0, 0, {1, 1}};
  // FALSE lets the message loop go on to dispatch the mouse message; TRUE would swallow it and the
  // button would never see the move.
  EXPECT_FALSE(button.PreTranslateMessage(&msg));
  EXPECT_NE(button.GetToolTip().GetSafeHwnd(), nullptr);
  EXPECT_FALSE(button.GetToolTip().IsActive());
  EXPECT_FALSE(button.GetToolTip().IsTipShown());

  // The button goes first, while the library its bitmap was loaded from is still there.
  button.DestroyWindow();
  // The old handle comes back before the library is freed, so the global handle never names a
  // freed library.
  AfxSetResourceHandle(previous);
  platform::FreeResourceLibrary(resources);
}

}  // namespace
}  // namespace halvory::test
