// The hole-wizard grid: which cell a click opens and with which editor, cell rectangles, fixed
// dividers, grid lines, the window region around sibling windows, compare buttons, and what the
// in-place editors store and report, in the units of a part the host's modeller made.
#include <cmath>
#include <map>

#include "featurefind/dialogs/CInPlaceEdit.h"
#include "featurefind/dialogs/tests/HoleGridFixture.h"
#include "platform/mfc/Afx.h"

namespace halvory::test {
namespace hole_grid_test {

using platform::DrawCall;

constexpr double kPi = 3.14159265358979323846;
const char* const kLengthRange = "Enter a value between 0.00000000mm and 1000000.00000000mm.";
const char* const kAngleRange = "Enter a value between 0.00000000\xC2\xB0 and 180.00000000\xC2\xB0.";

// The cells of template 333's grid: 310 pixels wide, columns of 44, 29 and 27 per cent (136, 89
// and 83 pixels), a header of 20 and rows of 16.
CRect CellOf(int row, int column) {
  // Four edges serve three columns, since left[column + 1] is the right edge; column has to be 0
  // to 2. CellOf(1, 1) gives 136, 36 to 225, 52.
  const int left[] = {0, 136, 225, 308};
  return CRect(left[column], 20 + 16 * row, left[column + 1], 36 + 16 * row);
}

// Each point is checked twice, through HitTestCell and through a real click, and the focus is
// moved away after each case so that the next one starts without an open editor.
TEST_F(HoleGridTest, AClickOpensTheEditorOfItsCellOrNothing) {
  SmallHolePage& record = ShowSmall(CPageInfo::kFind);
  struct Case {
    CPoint point;
    int row;
    int column;
    const char* editor;  // the focused window's class afterwards
  };
  // The point 180, 28 lies between 136 and 225 across and 20 and 36 down, so it hits row 0, column
  // 1. The last two points miss: 90 is below the third row, which ends at 68, and 10 is in the
  // header. A miss gives row -1 and column 0.
  const Case cases[] = {
      {{180, 28}, 0, 1, "CInPlaceList"},      {{260, 28}, 0, 2, "CInPlaceEdit"},
      {{136, 44}, 1, 0, "CEditableListCtrl"},  // on a boundary: the left cell, a label
      {{137, 44}, 1, 1, "CInPlaceEdit"},       {{260, 44}, 1, 2, "CEditableListCtrl"},
      {{180, 60}, 2, 1, "CInPlaceAngEdit"},    {{300, 60}, 2, 2, "CInPlaceAngEdit"},
      {{180, 90}, -1, 0, "CEditableListCtrl"}, {{180, 10}, -1, 0, "CEditableListCtrl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
    // No case expects -5, so the column 0 of a miss proves that HitTestCell wrote the output.
    int column = -5;
    EXPECT_EQ(Grid().HitTestCell(c.point, &column), c.row);
    EXPECT_EQ(column, c.column);
    Grid().UserClickAt(c.point);
    EXPECT_EQ(FocusedKind(), c.editor);
    if (c.row >= 0 && std::string(c.editor) != "CEditableListCtrl") {
      CRect at;
      CWnd::GetFocus()->GetWindowRect(&at);
      // GetWindowRect answers in screen coordinates, while CellOf counts from the grid's client
      // corner.
      Grid().ScreenToClient(&at);
      CRect cell = CellOf(c.row, c.column);
      // An edit stands right of the compare button; a list is five rows deeper.
      if (std::string(c.editor) == "CInPlaceList")
        cell.bottom += 5 * 16;
      else
        cell.left += 16;
      EXPECT_EQ(at, cell);
      EXPECT_EQ(CWnd::GetFocus()->GetParent(), &Grid());
    }
    FocusElsewhere();
  }
  EXPECT_EQ(Grid().GetEditControl(), nullptr);
  EXPECT_EQ(Grid().EditLabel(1), nullptr) << "the list's own label editing is refused";

  // Read-only cells and a grid without editable labels open nothing.
  record.Number(1, 1)->m_nEditable = 0;
  // A choice with 2 here refuses to open just as a number cell with 0 does.
  record.Choice()->m_nEditable = 2;
  ClickCell(1, 1);
  EXPECT_EQ(FocusedKind(), "CEditableListCtrl");
  ClickCell(0, 1);
  EXPECT_EQ(FocusedKind(), "CEditableListCtrl");
  // The cell is made editable again so that the missing list style alone explains the refusal
  // below.
  record.Number(1, 1)->m_nEditable = 1;
  Grid().ModifyStyle(LVS_EDITLABELS, 0);
  ClickCell(1, 1);
  EXPECT_EQ(FocusedKind(), "CEditableListCtrl");
}

TEST_F(HoleGridTest, CellRectanglesScrollSidewaysAndRefuseNarrowOrMissingCells) {
  ShowSmall(CPageInfo::kFind);
  struct Case {
    int widths[3];
    int row, column;
    CRect rect;
    int scroll;
  };
  // The last two cases depend on their order. Column 2 starts at 136 + 250 = 386, which becomes
  // the scroll position, and its 400 pixels are cut to the client's 310. The final case then
  // starts from that scrolled state and has to bring the list back to 0.
  const Case cases[] = {
      {{136, 89, 83}, 1, 1, CellOf(1, 1), 0},
      {{136, 9, 83}, 1, 1, CRect(0, 0, 0, 0), 0},    // narrower than 10 pixels
      {{136, 10, 83}, 1, 1, CRect(136, 36, 146, 52), 0},
      {{136, 89, 83}, 7, 1, CRect(0, 0, 0, 0), 0},   // no such row
      {{136, 89, 83}, 1, 3, CRect(0, 0, 0, 0), 0},   // no such column
      {{136, 89, 83}, 1, -1, CRect(0, 0, 0, 0), 0},
      // Right of the client area: the list scrolls so that the cell starts at the left edge, and
      // the cell is cut at the client's right edge; back left, the list scrolls back.
      {{136, 250, 400}, 0, 2, CRect(0, 20, 310, 36), 386},
      {{136, 250, 400}, 0, 0, CRect(0, 20, 136, 36), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.column));
    for (int i = 0; i < 3; ++i) Grid().SetColumnWidth(i, c.widths[i]);
    EXPECT_EQ(Grid().GetCellRect(c.row, c.column), c.rect);
    EXPECT_EQ(Grid().GetScrollPos(SB_HORZ), c.scroll);
    if (c.scroll) {
      CRect shown;
      // Asks the list itself where the cell now stands, so a correct return value without real
      // scrolling would fail.
      Grid().GetSubItemRect(c.row, c.column, LVIR_BOUNDS, shown);
      EXPECT_EQ(shown.left, 0);
    }
  }
  // A click in a column narrower than 10 pixels opens its editor on the empty rectangle.
  for (int i = 0; i < 3; ++i) Grid().SetColumnWidth(i, CellOf(0, i).Width());
  Grid().SetColumnWidth(2, 9);
  // With column 2 narrowed to 9 pixels it covers 225 to 234, so x = 229 still hits it.
  Grid().UserClickAt(CPoint(229, 28));
  ASSERT_EQ(FocusedKind(), "CInPlaceEdit");
  CRect at;
  CWnd::GetFocus()->GetWindowRect(&at);
  Grid().ScreenToClient(&at);
  // The editor's usual shift of 16 pixels for the compare button is applied to the empty rectangle
  // too, which leaves a left edge beyond the right one.
  EXPECT_EQ(at, CRect(16, 0, 0, 0));
  FocusElsewhere();
}

TEST_F(HoleGridTest, DividersNeverMoveAndScrollingEndsTheEditor) {
  SmallHolePage& record = ShowSmall(CPageInfo::kFind);
  CHeaderCtrl* header = Grid().GetHeaderCtrl();
  EXPECT_FALSE(header->UserDragDivider(1, 30));
  header->UserDoubleClickDivider(1);
  EXPECT_EQ(Grid().GetColumnWidth(1), 89);
  // The notices are sent straight to the grid, as the header would send them, in both the ANSI and
  // the wide form of the drag start. A nonzero answer to a drag start tells the header not to
  // begin it.
  for (UINT code : {HDN_BEGINTRACKA, HDN_BEGINTRACKW, HDN_DIVIDERDBLCLICKW}) {
    NMHEADER notice{{header->GetSafeHwnd(), 0, code}, 1, 0, nullptr};
    EXPECT_EQ(Grid().SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice)), 1) << int(code);
  }

  // Scrolling takes the focus, which ends and commits an open editor, and draws the list anew.
  for (UINT message : {WM_VSCROLL, WM_HSCROLL}) {
    ClickCell(1, 1);
    ASSERT_EQ(FocusedKind(), "CInPlaceEdit");
    CWnd::GetFocus()->UserSetText(message == WM_VSCROLL ? "7" : "9");
    // Counted after the typing, so that only redrawing caused by the scroll message can raise it.
    const int drawn = Grid().GetInvalidationCount();
    Grid().SendMessage(message, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(CWnd::GetFocus(), &Grid());
    EXPECT_GT(Grid().GetInvalidationCount(), drawn);
    // Lengths are stored in metres, so 7 mm is 0.007. The two passes type different numbers, so
    // the second cannot pass on the value left by the first.
    EXPECT_NEAR(record.Number(1, 1)->m_value.value, message == WM_VSCROLL ? 0.007 : 0.009, 1e-12);
    platform::PumpMessages();
  }
  EXPECT_EQ(Grid().GetScrollPos(SB_HORZ), 0) << "the columns fit: nothing to scroll";
}

TEST_F(HoleGridTest, LinesAfterTheListsOwnTextsAndARegionAroundSiblingsByTheirCentres) {
  ShowSmall(CPageInfo::kFind);
  // Siblings of the grid in the page (page coordinates; the grid spans 10..320 x 10..120).
  CWnd over, overlapping, hidden;
  ASSERT_TRUE(over.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(200, 40, 240, 60), m_page.get(), 901));
  ASSERT_TRUE(overlapping.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(300, 100, 400, 140), m_page.get(), 902));
  ASSERT_TRUE(hidden.Create(nullptr, "", WS_CHILD, CRect(50, 50, 70, 70), m_page.get(), 903));

  std::vector<DrawCall> calls;
  Grid().RecordPaintingInto(&calls);
  Grid().SendMessage(WM_PAINT);
  std::vector<std::string> texts;
  std::vector<CRect> lines;
  for (const DrawCall& c : calls) {
    if (c.what == "DrawText") {
      // Checked at each text, so a single line drawn before the last text fails the test.
      EXPECT_TRUE(lines.empty()) << "the list paints itself first";
      texts.push_back(c.text.str());
    }
    if (c.what == "LineTo") lines.push_back(c.rect);
  }
  // The texts run row by row; the empty one is row 1, column 2, the cell that no click opens.
  EXPECT_EQ(texts, (std::vector<std::string>{"End", "Any", "8.00mm", "Hole", "5.00mm", "", "Sink", "90.00\xC2\xB0",
                                             "118.00\xC2\xB0"}));
  // Dividers run from the header's lower edge at 20 to 20 + 3 * 16 = 68, at each column's right
  // edge. The row lines lie at each row's lower edge and span the client's 310 pixels.
  EXPECT_EQ(lines, (std::vector<CRect>{CRect(136, 20, 136, 68), CRect(225, 20, 225, 68), CRect(308, 20, 308, 68),
                                       CRect(0, 36, 310, 36), CRect(0, 52, 310, 52), CRect(0, 68, 310, 68)}));

  CRgn region;
  // GetWindowRgn copies into a region that already exists, so an empty one is created first. It
  // returns ERROR when the window has no region.
  region.CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(Grid().GetWindowRgn(region), ERROR);
  struct Probe {
    CPoint point;
    bool inside;
  };
  // The sibling over the grid is cut out at its client area (190..230 x 30..50 in the grid);
  // the one overlapping with its centre outside, the hidden one and the margin of 36 stay.
  const Probe probes[] = {{{190, 30}, false}, {{229, 49}, false}, {{189, 30}, true}, {{230, 45}, true},
                          {{295, 95}, true},  {{45, 45}, true},   {{-36, -36}, true}, {{-37, 0}, false},
                          {{345, 145}, true}, {{346, 0}, false}};
  for (const Probe& p : probes)
    EXPECT_EQ(region.PtInRegion(p.point.x, p.point.y) != FALSE, p.inside) << p.point.x << "," << p.point.y;
  // Painted again with nothing changed, the region is not set again.
  const int drawn = Grid().GetInvalidationCount();
  Grid().SendMessage(WM_PAINT);
  EXPECT_EQ(Grid().GetInvalidationCount(), drawn);
  // The grid outlives the local vector, so recording has to stop before the vector goes.
  Grid().RecordPaintingInto(nullptr);
}

TEST_F(HoleGridTest, TheRegionCutsOutAtMost256Siblings) {
  ShowSmall(CPageInfo::kFind);
  std::vector<std::unique_ptr<CWnd>> siblings;
  for (int i = 0; i < 300; ++i) {
    // A hundred siblings per line, each 2 pixels wide at a step of 3, so none touch. The last of a
    // line starts at 12 + 297 = 309, still within the grid, so all 300 have their centres inside
    // and only the limit can leave some out.
    const int x = 12 + (i % 100) * 3, y = 12 + (i / 100) * 3;
    siblings.push_back(std::make_unique<CWnd>());
    ASSERT_TRUE(siblings.back()->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(x, y, x + 2, y + 2), m_page.get(), 1000 + i));
  }
  EXPECT_EQ(cvUIGrid::ClipToSiblings(Grid()), 256);
  CRgn region;
  region.CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(Grid().GetWindowRgn(region), ERROR);
  // In grid coordinates sibling i stands at (2 + 3 (i % 100), 2 + 3 (i / 100)).
  for (int i : {0, 99, 255}) EXPECT_FALSE(region.PtInRegion(2 + (i % 100) * 3, 2 + (i / 100) * 3)) << i;
  // The cut-outs follow creation order: sibling 255 at 167, 8 is the last one cut, and 256 at 170,
  // 8 stays part of the region.
  for (int i : {256, 299}) EXPECT_TRUE(region.PtInRegion(2 + (i % 100) * 3, 2 + (i / 100) * 3)) << i;
}

TEST_F(HoleGridTest, WithoutRowsNoHorizontalLinesAndTheRegionStays) {
  // An empty UpdateRows leaves the list without rows while its columns still exist.
  struct NoRows : CPageInfo {
    void UpdateRows() override {}
  };
  auto record = std::make_unique<NoRows>();
  record->NewImageList();
  Show(std::move(record), CPageInfo::kFind);
  // A small region the painting would not produce itself, so any change to it shows. The window
  // owns the handle after this call, which is why an equal region is built below for the
  // comparison.
  Grid().SetWindowRgn(::CreateRectRgn(0, 0, 5, 5), FALSE);
  std::vector<DrawCall> calls;
  Grid().RecordPaintingInto(&calls);
  Grid().SendMessage(WM_PAINT);
  Grid().RecordPaintingInto(nullptr);
  for (const DrawCall& c : calls)
    if (c.what == "LineTo") {
      // A vertical line has equal left and right; a row line would span the width and fail here.
      EXPECT_EQ(c.rect.left, c.rect.right) << "only dividers";
    }
  CRgn region, kept;
  region.CreateRectRgn(0, 0, 0, 0);
  kept.CreateRectRgn(0, 0, 5, 5);
  ASSERT_NE(Grid().GetWindowRgn(region), ERROR);
  EXPECT_TRUE(region.EqualRgn(&kept));
}

TEST_F(HoleGridTest, CompareButtonsStandAtTheirCellsAndCycleOnClicks) {
  // A state set while no window exists is kept.
  SmallHolePage& record =
      ShowSmall(CPageInfo::kFind, [](SmallHolePage& r) { r.Number(2, 2)->m_pCompareButton->m_nState = 3; });
  // The key is left * 1000 + top, unique because the tops stay below 1000: the button of cell 1, 1
  // is found under 136036.
  std::map<int, CCmpBtn*> buttons;  // by the left and top of their place
  for (CWnd* child : Grid().GetChildren())
    if (child->IsKindOf(RUNTIME_CLASS(CCmpBtn))) {
      CRect at;
      child->GetWindowRect(&at);
      Grid().ScreenToClient(&at);
      EXPECT_EQ(at.Width(), 16);
      EXPECT_EQ(child->GetDlgCtrlID(), 300);
      buttons[at.left * 1000 + at.top] = static_cast<CCmpBtn*>(child);
    }
  ASSERT_EQ(buttons.size(), 4u) << "one per number cell";
  for (const auto& [row, column] : std::vector<std::pair<int, int>>{{0, 2}, {1, 1}, {2, 1}, {2, 2}}) {
    const CRect cell = CellOf(row, column);
    ASSERT_TRUE(buttons.count(cell.left * 1000 + cell.top)) << row << " " << column;
    CCmpBtn* button = buttons[cell.left * 1000 + cell.top];
    // The window found at the cell has to be the very object that the cell holds, not merely one
    // in the same place.
    EXPECT_EQ(button, record.Number(row, column)->m_pCompareButton.get());
    CString caption;
    button->GetWindowText(caption);
    EXPECT_EQ(caption.str(), RavintaString(row == 2 && column == 2 ? 2859 : 2857));
  }
  CCmpBtn* button = record.Number(1, 1)->m_pCompareButton.get();
  // From the initial state 2 the clicks go to 1, 3 and back to 2; the fourth shows that the cycle
  // starts over.
  for (const auto& [state, caption] : std::vector<std::pair<int, int>>{{1, 2858}, {3, 2859}, {2, 2857}, {1, 2858}}) {
    ASSERT_TRUE(button->UserClick());
    EXPECT_EQ(button->m_nState, state);
    CString text;
    button->GetWindowText(text);
    EXPECT_EQ(text.str(), RavintaString(caption));
  }
  // The cell holds the button object, so it can still be read after the grid's windows are gone,
  // and it keeps its last state for the next showing.
  Hide();
  EXPECT_FALSE(button->GetSafeHwnd()) << "the window went with the grid, the button stays with its cell";
  EXPECT_EQ(button->m_nState, 1);
}

// A number typed into "Hole Dia." (5 mm) of a fresh find page, the focus then moved elsewhere.
struct Typed {
  const char* text;
  bool accepted;
  // In metres for lengths and radians for angles, whatever unit was typed.
  double value;
  const char* shown;
};

TEST_F(HoleGridTest, AnAcceptedNumberComesBackFormattedAndARefusedOneNamesTheRange) {
  // A bare number is read in millimetres and 3in as 0.0762 m. Both bounds are accepted: 1000000 mm
  // is exactly 1000 m, while 1000000.01 is refused. The value 12.346 is stored in full although
  // the cell shows 12.35mm.
  const Typed cases[] = {
      {"12.346", true, 0.012346, "12.35mm"}, {"0", true, 0.0, "0.00mm"},
      {"1000000", true, 1000.0, "1000000.00mm"}, {"3in", true, 0.0762, "76.20mm"},
      {"1000000.01", false, 0.005, "5.00mm"}, {"-0.5", false, 0.005, "5.00mm"},
      {"abc", false, 0.005, "5.00mm"},       {"", false, 0.005, "5.00mm"},
  };
  for (const Typed& c : cases) {
    SCOPED_TRACE(c.text);
    SmallHolePage& record = ShowSmall(CPageInfo::kFind);
    CEditDoubleCell* cell = record.Number(1, 1);
    ClickCell(1, 1);
    ASSERT_EQ(FocusedKind(), "CInPlaceEdit");
    auto* editor = static_cast<CEdit*>(CWnd::GetFocus());
    EXPECT_EQ(cell->m_pEditor, dynamic_cast<CInPlaceNumberEditor*>(editor));
    CString text;
    editor->GetWindowText(text);
    EXPECT_EQ(text.str(), "5.00mm");
    int from = -1, to = -1;
    editor->GetSel(from, to);
    EXPECT_EQ(to - from, text.GetLength()) << "all of it selected";
    // The handle is kept because the editor closes itself on losing the focus, after which the
    // pointer can no longer be used to ask about it.
    const HWND handle = editor->GetSafeHwnd();
    const int updates = record.updates;
    ASSERT_TRUE(editor->UserSetText(c.text));
    m_script.ClearEvents();
    // The answer has to be scripted before the focus moves, since that move commits the text and
    // raises the box.
    if (!c.accepted) m_script.ExpectMessageBox(IDOK, "Enter a value between");
    FocusElsewhere();
    EXPECT_FALSE(::IsWindow(handle)) << "the editor closed itself";
    EXPECT_EQ(cell->m_pEditor, nullptr);
    EXPECT_NEAR(cell->m_value.value, c.value, 1e-12);
    EXPECT_EQ(Grid().GetItemText(1, 1).str(), c.shown);
    // An accepted number recomputes the rows once and moves the cell from mode 1 to 2; a refused
    // one does neither.
    EXPECT_EQ(record.updates, updates + (c.accepted ? 1 : 0));
    EXPECT_EQ(cell->m_nMode, c.accepted ? 2 : 1);
    EXPECT_EQ(cell->m_value.op, modParamOpEqual);
    EXPECT_TRUE(cell->m_bValueSet);
    const std::vector<std::string> boxes = m_script.MessageBoxTexts();
    if (c.accepted) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], kLengthRange) << "both bounds at eight decimals";
      // The warning is written at eight decimals, so the cell's text is read again to show that
      // the two decimals are restored afterwards.
      EXPECT_EQ(cell->GetText().str(), "5.00mm") << "the document's precision is back";
    }
    EXPECT_TRUE(m_script.Problems().empty()) << m_script.Problems().front();
  }
}

// Goes through all four pairings of page mode and cell mode; an empty edit is accepted only when
// both are 2.
TEST_F(HoleGridTest, AnEmptyNumberIsLeftUnsetOnlyOnAReplacementPage) {
  struct Case {
    int pageMode;
    int cellMode;
    bool accepted;
  };
  // A find page's cell that an earlier edit left in mode 2 still needs a value.
  const Case cases[] = {{1, 1, false}, {1, 2, false}, {2, 2, true}, {2, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pageMode) + " " + std::to_string(c.cellMode));
    SmallHolePage& record = ShowSmall(c.pageMode, [&](SmallHolePage& r) { r.Number(1, 1)->m_nMode = c.cellMode; });
    CEditDoubleCell* cell = record.Number(1, 1);
    ClickCell(1, 1);
    ASSERT_EQ(FocusedKind(), "CInPlaceEdit");
    CWnd::GetFocus()->UserSetText("");
    m_script.ClearEvents();
    if (!c.accepted) m_script.ExpectMessageBox(IDOK, "Enter a value between");
    FocusElsewhere();
    EXPECT_NEAR(cell->m_value.value, 0.005, 1e-12) << "the value stays";
    // Being unset is recorded by the operator and by m_bValueSet, not by the number, which stays
    // at 0.005 in each case.
    EXPECT_EQ(cell->m_value.op, c.accepted ? modParamOpExcluded : modParamOpEqual);
    EXPECT_EQ(cell->m_bValueSet, !c.accepted);
    EXPECT_EQ(Grid().GetItemText(1, 1).str(), c.accepted ? "" : "5.00mm");
    EXPECT_EQ(m_script.MessageBoxTexts().size(), c.accepted ? 0u : 1u);
    EXPECT_EQ(cell->m_nMode, c.accepted ? 2 : c.cellMode);
    EXPECT_TRUE(m_script.Problems().empty());
  }
}

TEST_F(HoleGridTest, EscapeReturnAndALookLeaveTheCellAsItWas) {
  // The stored value has more digits than the 5.12mm shown. Reading the text back would store
  // 0.00512, so the exact comparisons below detect any rewrite.
  SmallHolePage& record = ShowSmall(CPageInfo::kFind, [](SmallHolePage& r) { r.Number(1, 1)->m_value.value = 0.0051234; });
  CEditDoubleCell* cell = record.Number(1, 1);
  ASSERT_EQ(Grid().GetItemText(1, 1).str(), "5.12mm");

  // Escape: the typed value is dropped; the grid keeps its text and still recomputes its rows.
  ClickCell(1, 1);
  CWnd::GetFocus()->UserSetText("7");
  CWnd::GetFocus()->UserPressKey(VK_ESCAPE);
  platform::PumpMessages();
  ASSERT_EQ(FocusedKind(), "CInPlaceEdit") << "Escape alone does not close it";
  // Counted after Escape, so the one update expected below comes from the editor's end.
  int updates = record.updates;
  FocusElsewhere();
  EXPECT_EQ(cell->m_value.value, 0.0051234);
  EXPECT_EQ(cell->m_nMode, 1);
  EXPECT_EQ(Grid().GetItemText(1, 1).str(), "5.12mm");
  EXPECT_EQ(record.updates, updates + 1);

  // Looking only: the value is not rounded to what the cell shows.
  ClickCell(1, 1);
  ASSERT_EQ(FocusedKind(), "CInPlaceEdit");
  FocusElsewhere();
  EXPECT_EQ(cell->m_value.value, 0.0051234);
  EXPECT_EQ(cell->m_nMode, 1);

  // Return only selects the text; the editor stays until the focus moves.
  ClickCell(1, 1);
  CEdit* editor = static_cast<CEdit*>(CWnd::GetFocus());
  editor->UserSetText("7.5");
  // Collapses the selection first, so that the range 0 to 3 over the text 7.5 can only come from
  // Return.
  editor->SetSel(1, 1);
  editor->UserPressKey(VK_RETURN);
  platform::PumpMessages();
  EXPECT_EQ(CWnd::GetFocus(), editor);
  int from = 0, to = 0;
  editor->GetSel(from, to);
  EXPECT_EQ(std::make_pair(from, to), std::make_pair(0, 3));
  EXPECT_EQ(cell->m_value.value, 0.0051234);
  // A second click on the same cell ends the editor and opens another for it.
  const HWND first = editor->GetSafeHwnd();
  // The new editor opens for the same cell while the old one is ending. The old one commits 7.5 as
  // 0.0075, and its end must not clear m_pEditor, which names the new one by then.
  ClickCell(1, 1);
  platform::PumpMessages();
  EXPECT_FALSE(::IsWindow(first));
  EXPECT_NEAR(cell->m_value.value, 0.0075, 1e-12);
  ASSERT_EQ(FocusedKind(), "CInPlaceEdit");
  EXPECT_NE(cell->m_pEditor, nullptr) << "the first editor's end leaves the second one named";
  // Shows that the second editor is still connected to the cell: its own text is committed, and
  // only then is m_pEditor cleared.
  CWnd::GetFocus()->UserSetText("6");
  FocusElsewhere();
  EXPECT_NEAR(cell->m_value.value, 0.006, 1e-12);
  EXPECT_EQ(cell->m_pEditor, nullptr);
}

TEST_F(HoleGridTest, AnglesAreEditedInTheDocumentsAngleUnit) {
  // A bare number counts as degrees, while a typed unit wins: 0.5rad is stored as 0.5 and shown as
  // 28.65 degrees. The upper bound 180 is accepted, and 181 leaves the right angle that was there.
  const Typed cases[] = {{"45", true, kPi / 4, "45.00\xC2\xB0"},
                         {"180", true, kPi, "180.00\xC2\xB0"},
                         {"0.5rad", true, 0.5, "28.65\xC2\xB0"},
                         {"181", false, kPi / 2, "90.00\xC2\xB0"}};
  for (const Typed& c : cases) {
    SCOPED_TRACE(c.text);
    SmallHolePage& record = ShowSmall(CPageInfo::kFind);
    ClickCell(2, 1);
    ASSERT_EQ(FocusedKind(), "CInPlaceAngEdit");
    CString text;
    CWnd::GetFocus()->GetWindowText(text);
    EXPECT_EQ(text.str(), "90.00\xC2\xB0");
    CWnd::GetFocus()->UserSetText(c.text);
    m_script.ClearEvents();
    if (!c.accepted) m_script.ExpectMessageBox(IDOK, "Enter a value between");
    FocusElsewhere();
    EXPECT_NEAR(record.Number(2, 1)->m_value.value, c.value, 1e-12);
    EXPECT_EQ(Grid().GetItemText(2, 1).str(), c.shown);
    if (!c.accepted) {
      ASSERT_EQ(m_script.MessageBoxTexts().size(), 1u);
      EXPECT_EQ(m_script.MessageBoxTexts()[0], kAngleRange);
    }
  }
}

TEST_F(HoleGridTest, TheChoiceListCommitsWhenItClosesOrTheFocusGoesButNotAfterEscape) {
  struct Case {
    const char* how;
    int chosen;
    int selection;
    const char* shown;
  };
  // The chosen entry and the expected selection agree except for escape, where entry 1 is picked
  // but the cell stays at 0.
  const Case cases[] = {{"drop-down", 2, 2, "Through"}, {"return", 1, 1, "Blind"}, {"focus", 2, 2, "Through"},
                        {"escape", 1, 0, "Any"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    SmallHolePage& record = ShowSmall(CPageInfo::kFind);
    ClickCell(0, 1);
    ASSERT_EQ(FocusedKind(), "CInPlaceList");
    auto* list = static_cast<CComboBox*>(CWnd::GetFocus());
    const HWND handle = list->GetSafeHwnd();
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetCurSel(), 0);
    // Index -1 asks for the height of the combo box's selection field rather than of a list item.
    EXPECT_EQ(list->GetItemHeight(-1), 16) << "the row's height";
    EXPECT_EQ(list->GetHorizontalExtent(), UINT(3 * 89)) << "three times the cell's width";
    const int updates = record.updates;
    const std::string how = c.how;
    if (how == "drop-down") {
      // Here picking an entry closes the opened list, which is enough to commit. The other ways
      // choose without opening it and need a key or a focus change to end the editor.
      ASSERT_TRUE(list->UserDropDown());
      ASSERT_TRUE(list->GetDropList()->UserSelect(c.chosen));
    } else {
      ASSERT_TRUE(list->UserSelect(c.chosen));
      if (how == "return") list->UserPressKey(VK_RETURN);
      if (how == "escape") list->UserPressKey(VK_ESCAPE);
      platform::PumpMessages();
      if (how == "focus") FocusElsewhere();
    }
    EXPECT_NE(CWnd::GetFocus(), list);
    platform::PumpMessages();
    EXPECT_FALSE(::IsWindow(handle));
    EXPECT_EQ(record.Choice()->m_nSelection, c.selection);
    EXPECT_EQ(Grid().GetItemText(0, 1).str(), c.shown);
    // The rows are recomputed exactly once on each way out, including escape.
    EXPECT_EQ(record.updates, updates + 1);
  }
}

TEST_F(HoleGridTest, ThePlainListShowsSixButtonsBesideTwoRowsAndPaintsItsOwnRows) {
  CWnd parent;
  ASSERT_TRUE(parent.Create(nullptr, "legacy", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  ListOverlap list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_EDITLABELS, CRect(10, 10, 210, 190),
                          &parent, 462));
  // Neither clipping style was passed to Create, so the list adds them itself.
  EXPECT_EQ(list.GetStyle() & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  list.InsertColumn(0, "Value", LVCFMT_LEFT, 100);
  list.InsertColumn(1, "Parameter", LVCFMT_LEFT, 100);
  list.InsertItem(0, "5.00mm");
  list.InsertItem(1, "8.00mm");
  list.CreateCompareButtons(0);
  EXPECT_FALSE(list.m_buttons[0].GetSafeHwnd()) << "flag 0 makes none";
  // Set before the window exists; the caption checked for k == 4 shows that the state survives the
  // creation.
  list.m_buttons[4].m_nState = 1;
  list.CreateCompareButtons(1);
  for (int k = 0; k < ListOverlap::kButtonCount; ++k) {
    ASSERT_TRUE(list.m_buttons[k].GetSafeHwnd()) << k;
    CRect at;
    list.m_buttons[k].GetWindowRect(&at);
    list.ScreenToClient(&at);
    // The buttons are stacked from the header's lower edge at 20 regardless of the rows. With two
    // rows ending at 52, the sixth still stands at 100 to 116.
    EXPECT_EQ(at, CRect(0, 20 + 16 * k, 16, 36 + 16 * k)) << k;
    CString caption;
    list.m_buttons[k].GetWindowText(caption);
    EXPECT_EQ(caption.str(), RavintaString(k == 4 ? 2858 : 2857)) << k;
  }
  // Lines over its own two rows; the buttons are its children, not cut out.
  std::vector<DrawCall> calls;
  list.RecordPaintingInto(&calls);
  list.SendMessage(WM_PAINT);
  list.RecordPaintingInto(nullptr);
  std::vector<CRect> lines;
  for (const DrawCall& c : calls)
    if (c.what == "LineTo") lines.push_back(c.rect);
  // The one divider is at 100, between the columns; the second column's right edge at 200 gets
  // none.
  EXPECT_EQ(lines, (std::vector<CRect>{CRect(100, 20, 100, 52), CRect(0, 36, 200, 36), CRect(0, 52, 200, 52)}));
  CRgn region;
  region.CreateRectRgn(0, 0, 0, 0);
  // SIMPLEREGION means a single rectangle, so nothing is cut out of it. The point 5, 100 lies in
  // the sixth button.
  ASSERT_EQ(list.GetWindowRgn(region), SIMPLEREGION);
  EXPECT_TRUE(region.PtInRegion(5, 100));
}

// Replaces the range warning's text before the grid test runs with one that has further format
// marks after its two placeholders.
class HostileRangeGridTest : public HoleGridTest {
 protected:
  void EditLanguage() override { SetLanguageString(2810, "From %s to %s, %d%n%x %s %%."); }
};

TEST_F(HostileRangeGridTest, TheRangeWarningFillsOnlyItsTwoPlaceholders) {
  ShowSmall(CPageInfo::kFind);
  ClickCell(1, 1);
  ASSERT_EQ(FocusedKind(), "CInPlaceEdit");
  CWnd::GetFocus()->UserSetText("-4");
  m_script.ExpectMessageBox(IDOK, "From ");
  FocusElsewhere();
  ASSERT_EQ(m_script.MessageBoxTexts().size(), 1u);
  // Only the first two %s are filled. The marks after them, a third %s included, come out as
  // written, and %% becomes a single sign; a printf-style call would look for arguments that were
  // not passed.
  EXPECT_EQ(m_script.MessageBoxTexts()[0], "From 0.00000000mm to 1000000.00000000mm, %d%n%x %s %.");
}

TEST(HoleGridCells, AChoiceShowsItsItemOrNothingOutsideItsList) {
  CComboCell cell;
  auto* items = new CStringList;
  for (const char* text : {"Any", "Blind"}) items->AddTail(text);
  cell.SetComboInfo(items, 0, 1, -1, 0, 0);
  EXPECT_EQ(cell.m_pCompareButton, nullptr);
  // With two items, 2 is one past the end and -1 is before the start; both give an empty text
  // instead of reading outside the list.
  const std::pair<int, const char*> cases[] = {{0, "Any"}, {1, "Blind"}, {2, ""}, {-1, ""}};
  for (const auto& [selection, text] : cases) {
    cell.m_nSelection = selection;
    EXPECT_EQ(cell.GetText().str(), text) << selection;
  }
  CEditDoubleCell number;
  EXPECT_TRUE(number.m_bValueSet);
  // The first two arguments become the cell's row and column. The compare button already exists as
  // an object with state 2, although it has no window yet.
  number.SetEditInfo(1, 2, 0, 1000.0, 0.0, modParam<double>(0.5, modParamOpGreater), 1);
  ASSERT_NE(number.m_pCompareButton, nullptr);
  EXPECT_EQ(number.m_pCompareButton->m_nState, 2);
  EXPECT_FALSE(number.m_pCompareButton->GetSafeHwnd()) << "its window comes with the grid";
  EXPECT_EQ(number.m_value.op, modParamOpGreater);
  EXPECT_EQ(std::make_pair(number.m_nRow, number.m_nColumn), std::make_pair(1, 2));
}

}  // namespace hole_grid_test
}  // namespace halvory::test
