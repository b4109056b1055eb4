// The property nodes' detail rows and the details list that draws them: the rows of each record
// tag, appended after the list's rows (the base listing writes from the top), colour blocks
// owned by the list, pictures through the control's picture table; heading rows across the row,
// framed cells, framed swatches and cached pictures drawn into a bitmap.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxListCtrl.h"
#include "compare/documents/qmprxNodes.h"
#include "compare/documents/tests/DocumentCompareFixture.h"
#include "featuremodel/qmCompareInfo.h"
#include "featuremodel/qmsrvServices.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/Image.h"

namespace halvory::test {
namespace {

using platform::DrawCall;

constexpr int kListId = 4711;

template <class T>
qmCompareInfo* Record(int tag, T a, T b, const char* name, const char* qualifier = "") {
  auto* record = new qmTplCompareInfo<T>(modParam<T>(a), modParam<T>(b));
  record->name = name;
  record->qualifier = qualifier;
  record->kind = tag;
  return record;
}

qmCompareInfo* TextRecord(int tag, const char* a, const char* b, const char* name, const char* qualifier = "") {
  auto* record = new qmTplCompareStringInfo(CString(a), CString(b));
  record->name = name;
  record->qualifier = qualifier;
  record->kind = tag;
  return record;
}

class PrxNodesTest : public DocumentCompareAppTest {
 protected:
  void SetUp() override {
    DocumentCompareAppTest::SetUp();
    StartApp();
    m_messages.SetAt(1638, "g");
    m_messages.SetAt(1642, "g/mm^3");
    ASSERT_TRUE(m_page.Create(nullptr, "page", WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 1));
    ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 560, 300), &m_page,
                              kListId));
    const char* heads[] = {"Property", "Document 1", "Document 2", "Remark"};
    for (int c = 0; c < 4; ++c) m_list.InsertColumn(c, heads[c], c == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT, c == 0 ? 160 : 120);
    m_list.highlightMode = 1;
  }
  void TearDown() override {
    m_list.ClearItems();
    for (qmCompareInfo* record : m_records) delete record;
    m_list.DestroyWindow();
    m_page.DestroyWindow();
    ClearBitmapCache();
    DocumentCompareAppTest::TearDown();
  }
  // The row's four texts joined by "|".
  std::string Row(int row) {
    std::string text;
    for (int c = 0; c < 4; ++c) text += std::string(c ? "|" : "") + m_list.GetItemText(row, c).str();
    return text;
  }
  int SubImage(int row, int column) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iSubItem = column;
    item.iImage = -2;
    m_list.GetItem(&item);
    return item.iImage;
  }
  int AddHeading(const char* text) {
    const int row = m_list.InsertItem(m_list.GetItemCount(), text, -1);
    m_list.SetItemData(row, kPrxHeadingRow);
    return row;
  }

  CWnd m_page;
  qmprxListCtrl m_list;
  qmCompareInfoList m_records;
};

TEST_F(PrxNodesTest, RowsByTagFollowTheHeadingInTheirOrder) {
  m_records.Add(Record<double>(1, 0.0123, 0.0254, "Depth", "at hole"));
  m_records.Add(Record<double>(2, 1.5, 2.0, "Per length"));
  m_records.Add(Record<double>(3, 0.5 * M_PI, M_PI, "Angle"));
  m_records.Add(Record<double>(4, 1.5, 0.25, "Mass"));
  m_records.Add(Record<double>(5, 1e-6, 2e-6, "Volume"));
  m_records.Add(Record<double>(6, 7800.0, 2700.0, "Density"));
  m_records.Add(nullptr);
  m_records.Add(Record<long>(7, 0x0000FF, 0x00FF00, "Colour", "(255,0,0)"));
  m_records.Add(Record<int>(8, 1550, 9999, "Arrow style", "look"));
  m_records.Add(TextRecord(0, "", "x", "Title"));
  m_records.Add(TextRecord(12, "", "", "Blank", "both empty"));
  m_records.Add(TextRecord(1, "a", "b", "Length as text"));
  AddHeading("Dimensions");
  qmPropNode node(&m_records);
  EXPECT_EQ(node.kind, 0);
  node.OnSelected(qmptrWrapper(), &m_list);
  node.OnSelected(qmptrWrapper(), nullptr);
  const std::vector<std::string> expected = {
      "Dimensions|||",
      "Depth|12.30mm|25.40mm|at hole",
      "Per length|0.0015 |0.0020 |",
      "Angle|90.00\u00b0|180.00\u00b0|",
      "Mass|1500.00 g|250.00 g|",
      "Volume|1000.00mm^3|2000.00mm^3|",
      "Density|0.0078 g/mm^3|0.0027 g/mm^3|",
      "Colour|||(255,0,0)",
      "Arrow style|||look",
      "Title|-|x|",
      "Blank|-|-|both empty",
      "Length as text|a|b|",
  };
  ASSERT_EQ(m_list.GetItemCount(), int(expected.size()));
  for (int row = 0; row < m_list.GetItemCount(); ++row) EXPECT_EQ(Row(row), expected[size_t(row)]) << row;
  // The colour row carries its block; the picture row its bitmap ids (-1 for a text id without
  // a picture); other rows nothing.
  const auto* colours = reinterpret_cast<const qmprxColorBlock*>(m_list.GetItemData(7));
  ASSERT_NE(colours, nullptr);
  EXPECT_EQ(colours->colour1, 0x0000FF);
  EXPECT_EQ(colours->colour2, 0x00FF00);
  EXPECT_EQ(SubImage(7, 1), -1);
  EXPECT_EQ(SubImage(8, 1), 317);
  EXPECT_EQ(SubImage(8, 2), -1);
  EXPECT_EQ(SubImage(8, 3), -1);
  EXPECT_EQ(m_list.GetItemData(1), 0u);
  EXPECT_EQ(m_list.GetItemData(0), kPrxHeadingRow);

  // A second group after it keeps both in order.
  qmCompareInfoList second;
  second.Add(TextRecord(0, "1", "2", "Count"));
  AddHeading("Notes");
  qmPropNode next(&second);
  next.OnSelected(qmptrWrapper(), &m_list);
  EXPECT_EQ(Row(int(expected.size())), "Notes|||");
  EXPECT_EQ(Row(int(expected.size()) + 1), "Count|1|2|");
  delete second[0];

  // ClearItems frees the colour blocks (the leak check would see one kept) and every row.
  m_list.ClearItems();
  EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST_F(PrxNodesTest, HeadingNodesWriteNothingAndTheBaseListingWritesFromTheTop) {
  m_records.Add(Record<double>(1, 0.0123, 0.0254, "Depth"));
  m_records.Add(Record<double>(4, 1.5, 0.25, "Mass"));
  m_records.Add(Record<long>(7, 1, 2, "Colour"));
  m_records.Add(Record<int>(8, 1550, 1551, "Picture"));
  m_records.Add(Record<qmposition>(9, qmposition{0.01, 0.02, 0.03}, qmposition{0, 0, 0}, "Centre"));
  m_records.Add(Record<qmposition>(10, qmposition{0.01, 0.02, 0}, qmposition{0.01, 0, 0}, "Corner"));
  AddHeading("Before");
  qmNode heading;
  heading.OnSelected(qmptrWrapper(), &m_list);
  EXPECT_EQ(m_list.GetItemCount(), 1) << "a heading node lists nothing";
  heading.qmBaseNode::InsertDiffDetails(&m_list, &m_records);
  const std::vector<std::string> expected = {
      "Depth|12.30mm|25.40mm|",
      "Centre|(10.00mm, 20.00mm, 30.00mm)|(0.00mm, 0.00mm, 0.00mm)|",
      "Corner|(10.00mm, 20.00mm)|(10.00mm, 0.00mm)|",
  };
  // Record i is written at row i: the rows that stood there move down.
  ASSERT_EQ(m_list.GetItemCount(), 4);
  EXPECT_EQ(Row(0), expected[0]);
  EXPECT_EQ(Row(1), "Before|||");
  EXPECT_EQ(Row(2), expected[1]);
  EXPECT_EQ(Row(3), expected[2]);
  // Without a list or records nothing happens.
  heading.InsertDiffDetails(nullptr, &m_records);
  heading.InsertDiffDetails(&m_list, nullptr);
  EXPECT_EQ(m_list.GetItemCount(), 4);
}

class PrxListDrawingTest : public PrxNodesTest {
 protected:
  void SetUp() override {
    PrxNodesTest::SetUp();
    m_bitmap.CreateCompatibleBitmap(nullptr, 700, 400);
    m_dc.SelectObject(&m_bitmap);
    m_dc.FillSolidRect(CRect(0, 0, 700, 400), RGB(1, 2, 3));
  }
  CRect Cell(int row, int column) {
    CRect cell;
    m_list.GetSubItemRect(row, column, LVIR_BOUNDS, cell);
    return cell;
  }
  COLORREF At(int x, int y) { return m_dc.GetPixel(x, y); }

  CBitmap m_bitmap;
  CDC m_dc;
};

TEST_F(PrxListDrawingTest, HeadingRowsSpanTheRowOnTheFrameColour) {
  const int row = AddHeading("Document options");
  std::vector<DrawCall> calls;
  m_list.RecordPaintingInto(&calls);
  ASSERT_TRUE(m_list.PaintItem(&m_dc, row));
  m_list.RecordPaintingInto(nullptr);
  CRect bounds;
  m_list.GetItemRect(row, &bounds, LVIR_BOUNDS);
  bool filled = false, text = false;
  for (const DrawCall& c : calls) {
    EXPECT_NE(c.what, "FrameRect") << "no cell frames";
    if (c.what == "FillSolidRect" && c.rect == bounds && c.color == kPrxListFrameColour) filled = true;
    if (c.what == "DrawText" && c.text == "Document options") {
      text = true;
      EXPECT_EQ(c.rect, bounds) << "the text runs over the whole row";
    }
  }
  EXPECT_TRUE(filled);
  EXPECT_TRUE(text);
}

TEST_F(PrxListDrawingTest, CellsAreFramedSwatchesFramedBlackAndPicturesCached) {
  // A picture of 50 x 18 under bitmap id 317 (text id 1550); 318 has none.
  auto* picture = new CBitmap;
  picture->SetImage(platform::Image(kPrxListPictureWidth, kPrxListPictureHeight, {200, 10, 20, 255}));
  g_prxBitmaps[317] = picture;
  m_records.Add(TextRecord(0, "-", "x", "Title"));
  m_records.Add(Record<long>(7, 0x0000FF, 0x00FF00, "Colour", "note"));
  m_records.Add(Record<int>(8, 1550, 1551, "Arrow"));
  qmPropNode node(&m_records);
  node.OnSelected(qmptrWrapper(), &m_list);
  ASSERT_EQ(m_list.GetItemCount(), 3);
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  for (int row = 0; row < 3; ++row) ASSERT_TRUE(m_list.PaintItem(&m_dc, row));

  // A text cell: framed, its "-" drawn as text, never as a swatch.
  const CRect text = Cell(0, 1);
  EXPECT_EQ(At(text.left, text.CenterPoint().y), kPrxListFrameColour);
  EXPECT_EQ(At(text.left + 1, text.top + 1), window);

  // The swatches of the colour row, framed black inside the cell's frame; column 3 keeps only
  // the background.
  for (int column = 1; column <= 2; ++column) {
    const CRect cell = Cell(1, column);
    EXPECT_EQ(At(cell.CenterPoint().x, cell.CenterPoint().y), column == 1 ? RGB(255, 0, 0) : RGB(0, 255, 0)) << column;
    EXPECT_EQ(At(cell.left + 1, cell.CenterPoint().y), RGB(0, 0, 0)) << column;
    EXPECT_EQ(At(cell.left, cell.CenterPoint().y), kPrxListFrameColour) << column;
  }
  const CRect remark = Cell(1, 3);
  EXPECT_EQ(At(remark.right - 10, remark.CenterPoint().y), window) << "the qualifier is short";

  // The picture at the cell's left edge, 2 pixels down; nothing for an id the cache lacks.
  const CRect shown = Cell(2, 1);
  EXPECT_EQ(At(shown.left + 10, shown.top + 2 + 5), RGB(200, 10, 20));
  EXPECT_EQ(At(shown.left + kPrxListPictureWidth + 5, shown.top + 5), window);
  const CRect missing = Cell(2, 2);
  EXPECT_EQ(At(missing.left + 10, missing.top + 2 + 5), window);

  // Selected in a list that shows its selection: the row in the highlight colour.
  m_list.ModifyStyle(0, LVS_SHOWSELALWAYS);
  m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  ASSERT_TRUE(m_list.PaintItem(&m_dc, 0));
  EXPECT_EQ(At(Cell(0, 3).CenterPoint().x, Cell(0, 3).CenterPoint().y), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(PrxListDrawingTest, TheHighlightCoversWhatItsModeSays) {
  m_records.Add(TextRecord(0, "1", "2", "Count"));
  qmPropNode node(&m_records);
  node.OnSelected(qmptrWrapper(), &m_list);
  m_list.SetFocus();
  m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  const CRect name = Cell(0, 0), value = Cell(0, 2);
  // Beyond the last column (the columns take 520 of the list's 560 pixels).
  const CPoint beyond(540, value.CenterPoint().y);
  struct Case {
    int mode;
    COLORREF name, value, beyond;
  } cases[] = {
      {0, highlight, window, RGB(1, 2, 3)},
      {1, highlight, highlight, RGB(1, 2, 3)},
      {2, highlight, highlight, highlight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    m_dc.FillSolidRect(CRect(0, 0, 700, 400), RGB(1, 2, 3));
    m_list.highlightMode = c.mode;
    ASSERT_TRUE(m_list.PaintItem(&m_dc, 0));
    EXPECT_EQ(At(name.left + 1, name.CenterPoint().y), c.name);
    EXPECT_EQ(At(value.right - 3, value.CenterPoint().y), c.value);
    EXPECT_EQ(At(beyond.x, beyond.y), c.beyond);
  }
  // Without the focus, and not showing its selection always, the selected row is not
  // highlighted.
  m_page.SetFocus();
  m_list.highlightMode = 1;
  ASSERT_TRUE(m_list.PaintItem(&m_dc, 0));
  EXPECT_EQ(At(value.right - 3, value.CenterPoint().y), window);
}

}  // namespace
}  // namespace halvory::test
