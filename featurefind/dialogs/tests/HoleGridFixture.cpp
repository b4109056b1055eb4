/*
 * Builds a small page model and puts it on a page of a modeless sheet, so that tests can click
 * grid cells and move the focus. SetUp opens the block part first; Show then replaces whatever
 * sheet was up, and the click and focus helpers act on the page it made. That page holds a bare
 * pointer to the record, so m_record must outlive m_page.
 */
#include "featurefind/dialogs/tests/HoleGridFixture.h"

#include "platform/mfc/Afx.h"

namespace halvory::test {

namespace {

constexpr double kPi = 3.14159265358979323846;

CStaticCell* Label(int row, int column, int image, const char* text) {
  auto* cell = new CStaticCell;
  cell->SetStaticInfo(row, column, image, text);
  return cell;
}

CEditDoubleCell* NewNumber(int row, int column, const char* name, double value, int mode) {
  auto* cell = new CEditDoubleCell;
  // The name picks the upper limit: "Drill Angle" is capped at pi, which 118 degrees (about 2.06
  // rad) fits, while "Hole Depth" is a length.
  const bool angle = CString(name).Find("Angle") >= 0;
  cell->SetEditInfo(row, column, 0, angle ? kPi : 1000.0, 0.0, modParam<double>(value), 1);
  cell->SetName(name);
  cell->m_nMode = mode;
  return cell;
}

}  // namespace

SmallHolePage::SmallHolePage(int mode) {
  m_nMode = mode;
  m_strTitle = "Small";
  m_nPictureId = 357;
  NewImageList();
  auto* items = new CStringList;
  for (const char* text : {"Any", "Blind", "Through"}) items->AddTail(text);
  auto* end = new CComboCell;
  end->SetComboInfo(items, 0, 1, -1, 0, 0);
  end->SetName("EndCondition");
  end->m_nMode = mode;
  AddRow(Label(0, 0, -1, "End"), end, NewNumber(0, 2, "Hole Depth", 0.008, mode));
  AddRow(Label(1, 0, 0, "Hole"), NewNumber(1, 1, "Hole Dia.", 0.005, mode), Label(1, 2, 0, ""));
  AddRow(Label(2, 0, -1, "Sink"), NewNumber(2, 1, "C'Sink Angle", kPi / 2, mode),
         NewNumber(2, 2, "Drill Angle", 118 * kPi / 180, mode));
}

void HoleGridTest::SetUp() {
  DialogTest::SetUp();
  m_doc = OpenPart(dialog_parts::BlockPart, "block.crvprt");
  ASSERT_TRUE(m_doc);
}

void HoleGridTest::TearDown() {
  Hide();
  m_record.reset();
  DialogTest::TearDown();
}

SmallHolePage& HoleGridTest::ShowSmall(int mode, const std::function<void(SmallHolePage&)>& prepare) {
  auto record = std::make_unique<SmallHolePage>(mode);
  SmallHolePage& small = *record;
  if (prepare) prepare(small);
  // Moving the pointer leaves the object in place, so the reference stays valid until the next
  // Show or TearDown.
  Show(std::move(record), mode);
  return small;
}

void HoleGridTest::Show(std::unique_ptr<CPageInfo> record, int mode) {
  // The old page must go before the next line frees the record it points to.
  Hide();
  m_record = std::move(record);
  m_sheet = std::make_unique<CPropertySheet>("Holes");
  m_page = std::make_unique<cvUIHoleWzdPage>(m_record.get());
  m_page->m_nMode = mode;
  m_sheet->AddPage(m_page.get());
  ASSERT_TRUE(m_sheet->Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
  ASSERT_TRUE(m_page->GetSafeHwnd());
  ASSERT_TRUE(Grid().GetSafeHwnd());
}

// The window is destroyed and its pending messages run while the sheet and page objects still
// exist. With no sheet up this only pumps messages, so TearDown may call it regardless.
void HoleGridTest::Hide() {
  if (m_sheet && m_sheet->GetSafeHwnd()) m_sheet->DestroyWindow();
  platform::PumpMessages();
  m_sheet.reset();
  m_page.reset();
}

void HoleGridTest::ClickCell(int row, int column) { ASSERT_TRUE(Grid().UserClickCell(row, column)); }

void HoleGridTest::FocusElsewhere() {
  m_page->SetFocus();
  platform::PumpMessages();
}

std::string HoleGridTest::FocusedKind() {
  CWnd* focus = CWnd::GetFocus();
  return focus ? focus->GetRuntimeClass()->m_lpszClassName : "";
}

}  // namespace halvory::test
