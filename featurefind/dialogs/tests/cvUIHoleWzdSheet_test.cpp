// The hole-wizard sheet and its category pages: what a page shows of its record, the page a
// sheet opens on and keeps after OK, its help, and compare buttons on criteria pages only.
#include "featurefind/dialogs/cvUIHoleWzdSheet.h"

#include "featurefind/dialogs/CPageAllWzd.h"
#include "featurefind/dialogs/CPageInfoKinds.h"
#include "featurefind/dialogs/CPageLegacy.h"

#include <array>

#include "framework/CCvModulePaths.h"
#include "framework/CvToolApp.h"
#include "featurefind/dialogs/tests/HoleGridFixture.h"
#include "platform/mfc/Afx.h"
#include "featuremodel/modFeature.h"
#include "platform/win/Module.h"
#include "platform/win/Shell.h"

namespace halvory::test {
namespace hole_sheet_test {

using platform::DialogScript;

// Counts the grid's live comparison buttons. The class test passes over other child windows, and
// the handle test passes over a button object whose window is gone, so the result is what the user
// could click.
int CompareButtons(CEditableListCtrl& grid) {
  int n = 0;
  for (CWnd* child : grid.GetChildren())
    if (child->IsKindOf(RUNTIME_CLASS(CCmpBtn)) && child->GetSafeHwnd()) ++n;
  return n;
}

TEST_F(HoleGridTest, ThePageShowsItsRecordInTheGrid) {
  // The texts run row by row, three to a row, and are read as 3 * row + column. Row 1, column 2 is
  // therefore texts[5], the empty second value of the "Hole" row.
  struct Case {
    int mode;
    bool several;
    int buttons;
    std::array<const char*, 9> texts;
  };
  // The degree sign is spelled as its two UTF-8 bytes, so the expected text doesn't depend on how
  // the compiler reads the source file's encoding.
  const char* const degrees90 = "90.00\xC2\xB0";
  const char* const degrees118 = "118.00\xC2\xB0";
  // The first two cases differ only in mode: the texts must be the same, while mode 1 puts four
  // buttons in the grid and mode 2 none.
  const Case cases[] = {
      {1, false, 4, {"End", "Any", "8.00mm", "Hole", "5.00mm", "", "Sink", degrees90, degrees118}},
      {2, false, 0, {"End", "Any", "8.00mm", "Hole", "5.00mm", "", "Sink", degrees90, degrees118}},
      // Several holes found: only the end condition shows its text.
      {2, true, 0, {"End", "Any", "", "Hole", "", "", "Sink", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.several ? " several" : ""));
    SmallHolePage& record = ShowSmall(c.mode, [&](SmallHolePage& r) { r.m_bSeveral = c.several; });
    EXPECT_EQ(record.updates, 1) << "the rows are recomputed when the page is made";
    EXPECT_EQ(m_page->GetCaption(), CString("Small"));
    CEditableListCtrl& grid = Grid();
    EXPECT_EQ(grid.GetDlgCtrlID(), 1);
    // The record itself is the grid's model, not a copy of it, so the record has to live as long
    // as the grid shows it.
    EXPECT_EQ(grid.GetModel(), &record);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_EDITLABELS | LVS_REPORT | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // Masking with the expected bits checks that each is set and lets the grid carry further
    // styles.
    EXPECT_EQ(grid.GetStyle() & style, style);
    CRect at;
    grid.GetWindowRect(&at);
    // GetWindowRect answers in screen coordinates. Only after this conversion can the place be
    // compared with one on the page: left 10, top 10, right 320, bottom 120, which makes the grid
    // 310 wide and 110 high.
    m_page->ScreenToClient(&at);
    EXPECT_EQ(at, CRect(10, 10, 320, 120)) << "at 10, 10, as large as the placeholder";

    // String ids of the column headings beside the widths in pixels. The widths add up to 308, two
    // less than the 310 of the grid's window.
    const int titles[] = {2850, 2713, 2714}, widths[] = {136, 89, 83};
    ASSERT_EQ(grid.GetColumnCount(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(grid.GetColumnText(i).str(), RavintaString(titles[i]));
      EXPECT_EQ(grid.GetColumnWidth(i), widths[i]);
    }
    // An ASSERT here and at the column count, because the loops below index cells that must exist.
    ASSERT_EQ(grid.GetItemCount(), 3);
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column)
        EXPECT_EQ(grid.GetItemText(row, column).str(), c.texts[std::size_t(3 * row + column)]) << row << " " << column;
    // The cells' images beside their texts: the choice has none, the others image 0.
    const int images[][2] = {{-1, 0}, {0, 0}, {0, 0}};
    // Starts at column 1, since column 0 holds the row's label and its image is not checked. The
    // table therefore has two entries a row, found with column - 1.
    for (int row = 0; row < 3; ++row)
      for (int column = 1; column < 3; ++column) {
        LVITEM item{};
        // The mask asks for the image index alone; the other fields name the cell. An index of -1
        // means the cell has no image.
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iSubItem = column;
        ASSERT_TRUE(grid.GetItem(&item));
        EXPECT_EQ(item.iImage, images[row][column - 1]) << row << " " << column;
      }
    // A report list draws images outside column 0 only with this extended style, so the indices
    // checked above would show nothing without it.
    EXPECT_TRUE(grid.GetExtendedStyle() & LVS_EX_SUBITEMIMAGES);
    CImageList* images16 = grid.GetImageList(LVSIL_SMALL);
    // Compares pointers: the grid uses the record's own image list.
    ASSERT_EQ(images16, record.GetImageList());
    EXPECT_EQ(images16->GetImageCount(), 3) << "the strip of bitmap 352";
    EXPECT_EQ(images16->GetImageSize(), CSize(16, 16));

    LOGFONT font{};
    ASSERT_NE(grid.GetHeaderCtrl()->GetFont(), nullptr);
    grid.GetHeaderCtrl()->GetFont()->GetLogFont(&font);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    CBitmap* picture = CBitmap::FromHandle(m_page->m_picture.GetBitmap());
    ASSERT_NE(picture, nullptr) << "bitmap 357 in picture control 458";
    BITMAP info{};
    picture->GetBitmap(&info);
    // LONG(120) and LONG(80) give the second pair the same type as the pair made from the BITMAP
    // fields, which the comparison needs.
    EXPECT_EQ(std::make_pair(info.bmWidth, info.bmHeight), std::make_pair(LONG(120), LONG(80)));
    EXPECT_EQ(CompareButtons(grid), c.buttons);
  }
}

// Owns everything a sheet refers to. The sheet points to its pages and each page to its record, so
// things are released in that order: sheet, pages, records.
class HoleWizardSheetTest : public HoleGridTest {
 protected:
  // Five category records and a sheet on them in `mode`; two further pages stand where the
  // hole-wizard list puts its legacy and all-types pages.
  cvUIHoleWzdSheet& MakeSheet(int mode) {
    // A test may call this once per case. The old sheet and the old extra pages go first, because
    // the loop below replaces the records they still point to.
    m_wizard.reset();
    for (auto& page : m_more) page.reset();
    for (int i = 0; i < 7; ++i) {
      m_records[std::size_t(i)] = std::make_unique<SmallHolePage>(mode);
      // The title comes out as the text of the page's tab, "Kind 0" to "Kind 6", which lets a test
      // recognise the page order.
      m_records[std::size_t(i)]->m_strTitle.Format("Kind %d", i);
    }
    CPageInfo* five[5];
    // Plain pointers for the constructor; the records stay owned by the fixture.
    for (int i = 0; i < 5; ++i) five[i] = m_records[std::size_t(i)].get();
    m_wizard = std::make_unique<cvUIHoleWzdSheet>("Hole wizard", nullptr, five, mode);
    for (int i = 5; i < 7; ++i) {
      // Records 5 and 6 go to m_more[0] and m_more[1], and the order of AddPage gives their pages
      // the sheet indexes 5 and 6.
      m_more[std::size_t(i - 5)] = std::make_unique<cvUIHoleWzdPage>(m_records[std::size_t(i)].get());
      // The page is constructed from its record alone, so its mode is set by hand. The five
      // category pages get theirs through the sheet.
      m_more[std::size_t(i - 5)]->m_nMode = mode;
      m_wizard->AddPage(m_more[std::size_t(i - 5)].get());
    }
    return *m_wizard;
  }
  void TearDown() override {
    // Sheet and pages are gone before the base fixture is torn down. The records follow only when
    // the fixture object is destroyed, so no page outlives its record.
    m_wizard.reset();
    for (auto& page : m_more) page.reset();
    HoleGridTest::TearDown();
  }
  std::array<std::unique_ptr<SmallHolePage>, 7> m_records;
  std::array<std::unique_ptr<cvUIHoleWzdPage>, 2> m_more;
  std::unique_ptr<cvUIHoleWzdSheet> m_wizard;
};

TEST_F(HoleWizardSheetTest, TheCriteriaSheetReopensOnThePageOfTheLastOK) {
  cvUIHoleWzdSheet& sheet = MakeSheet(1);
  // A new sheet starts with index 6, the last of the seven pages, though the page count it keeps
  // covers only the five category pages.
  EXPECT_EQ(sheet.m_nActivePage, 6);
  EXPECT_EQ(sheet.m_nLastSearchPage, 6);
  EXPECT_EQ(sheet.m_nPageCount, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(sheet.GetPage(i), sheet.GetCategoryPage(i));
    EXPECT_EQ(sheet.GetCategoryPage(i)->m_nMode, 1);
    EXPECT_EQ(sheet.GetCategoryPage(i)->GetRecord(), m_records[std::size_t(i)].get());
  }
  struct Showing {
    int select;   // the page chosen before the button, -1 none
    int button;
    int opened;   // the page the sheet opened on
    int kept;     // the active page index afterwards
  };
  // All runs use the same sheet, so each row starts from the index the row before it kept. The
  // second opens on 6 and keeps 2 through OK; the third opens on 2, goes to page 4 and is
  // cancelled, so 2 stays and the fourth opens there.
  const Showing runs[] = {{-1, IDOK, 6, 6}, {2, IDOK, 6, 2}, {4, IDCANCEL, 2, 2}, {0, IDOK, 2, 0}, {-1, IDOK, 0, 0}};
  for (const Showing& r : runs) {
    SCOPED_TRACE(std::to_string(r.select) + " " + std::to_string(r.button));
    int opened = -1;
    std::string title;
    DialogScript script;
    // This step comes before any SelectPage, so it reads the page the sheet chose by itself.
    script.Do([&](CDialog& d) {
      opened = static_cast<CPropertySheet&>(d).GetActiveIndex();
      CString caption;
      d.GetWindowText(caption);
      title = caption.str();
    });
    if (r.select >= 0) script.SelectPage(r.select);
    script.Click(r.button);
    EXPECT_EQ(Run(sheet, script), r.button);
    EXPECT_EQ(opened, r.opened);
    EXPECT_EQ(title, "Hole wizard");
    EXPECT_EQ(sheet.m_nActivePage, r.kept);
  }
}

TEST_F(HoleWizardSheetTest, AnActivePageNoPageHasOpensTheLastPage) {
  struct Case {
    int mode;
    int pages;  // pages left in the sheet
    int active;
    int opened;
  };
  // An index within the pages left is used as it is, as 3 of 7. One outside them, negative or too
  // high, opens the last page: 6 or -1 with five pages opens page 4, 7 with seven pages opens page
  // 6, and 6 with one page opens page 0.
  const Case cases[] = {{1, 7, 3, 3}, {1, 5, 6, 4}, {1, 5, -1, 4}, {1, 7, 7, 6}, {2, 5, 6, 4}, {2, 1, 6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.pages) + " " + std::to_string(c.active));
    cvUIHoleWzdSheet& sheet = MakeSheet(c.mode);
    while (sheet.GetPageCount() > c.pages) sheet.RemovePage(0);
    // Set after the pages are removed, so the sheet meets the index only when it opens. The page
    // it falls back to is not written to the member, which Cancel leaves at 6 or -1.
    sheet.m_nActivePage = c.active;
    int opened = -1;
    EXPECT_EQ(Run(sheet, DialogScript()
                             .Do([&](CDialog& d) { opened = static_cast<CPropertySheet&>(d).GetActiveIndex(); })
                             .Click(IDCANCEL)),
              IDCANCEL);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(sheet.m_nActivePage, c.active) << "Cancel keeps the index";
  }
}

TEST_F(HoleWizardSheetTest, HelpButtonCaptionAndTheTopicsOfBothModes) {
  using SetFn = void (*)(void*, int);
  // The setter is looked up by name in the loaded module. It takes a void*, so the host is first
  // cast to ICorvane*, which fixes the interface pointer that the untyped parameter carries.
  auto set = reinterpret_cast<SetFn>(GetProcAddress(static_cast<HMODULE>(m_loader), "TestLoaderSet"));
  ASSERT_NE(set, nullptr);
  set(static_cast<ICorvane*>(m_host.Get()), 77);
  const std::string file = (CCvModulePaths(GetToolApp()).GetLanguageFolder() + "Ravinta.chm").str();
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    // Requests add up across showings. Clearing them for each mode makes the count of two below
    // mean one from the button and one from WM_HELP.
    platform::ClearHelpRequests();
    cvUIHoleWzdSheet& sheet = MakeSheet(mode);
    std::string caption;
    LRESULT answer = 0;
    Run(sheet, DialogScript()
                   .Do([&](CDialog& d) {
                     CString text;
                     d.GetDlgItem(IDHELP)->GetWindowText(text);
                     caption = text.str();
                   })
                   .Click(IDHELP)
                   .Do([&](CDialog& d) {
                     HELPINFO info{};
                     // WM_HELP carries a pointer to this structure. SendMessage returns only after
                     // the message is handled, so a local is good enough.
                     info.cbSize = sizeof(info);
                     answer = d.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
                   })
                   .Click(IDCANCEL));
    EXPECT_EQ(caption, RavintaString(2849));
    EXPECT_EQ(answer, TRUE);
    const std::vector<platform::HelpRequest> requests = platform::HelpRequests();
    ASSERT_EQ(requests.size(), 2u);
    for (const platform::HelpRequest& r : requests) {
      EXPECT_EQ(r.file, file);
      EXPECT_EQ(r.command, 15u);
      EXPECT_EQ(r.context, mode == 1 ? 1028u : 1041u);
    }
  }
}

TEST_F(HoleWizardSheetTest, OnlyCriteriaPagesShowCompareButtonsAndEveryShowingIsMadeAfresh) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    cvUIHoleWzdSheet& sheet = MakeSheet(mode);
    // Opens the sheet on page 1, whose grid the script reads. OK on that page keeps the index, so
    // the second showing opens there too.
    sheet.m_nActivePage = 1;
    // The same sheet is shown twice. Rows or columns added to those of the first showing would
    // give 6 instead of 3 in the second.
    for (int showing = 0; showing < 2; ++showing) {
      int buttons = -1, rows = -1, columns = -1;
      std::vector<std::string> tabs;
      Run(sheet, DialogScript()
                     .Do([&](CDialog& d) {
                       CEditableListCtrl& grid = *sheet.GetCategoryPage(1)->GetGrid();
                       buttons = CompareButtons(grid);
                       rows = grid.GetItemCount();
                       columns = grid.GetColumnCount();
                       CTabCtrl* tab = static_cast<CPropertySheet&>(d).GetTabControl();
                       // Without a tab control the list stays empty and the comparison below
                       // fails, instead of the script going through a null pointer.
                       for (int i = 0; tab && i < tab->GetItemCount(); ++i) tabs.push_back(tab->GetItemText(i).str());
                     })
                     .Click(IDOK));
      EXPECT_EQ(buttons, mode == 1 ? 4 : 0);
      EXPECT_EQ(rows, 3) << "showing " << showing;
      EXPECT_EQ(columns, 3) << "showing " << showing;
      EXPECT_EQ(tabs, (std::vector<std::string>{"Kind 0", "Kind 1", "Kind 2", "Kind 3", "Kind 4", "Kind 5", "Kind 6"}));
    }
  }
}

TEST_F(HoleGridTest, TheFindSheetAsTheListBuildsItOpensOnTheAllTypesPage) {
  // The five hole-type records, the legacy page and the all-types page, as the list makes them.
  std::vector<std::unique_ptr<CPageInfoHoleKind>> records;
  records.push_back(std::make_unique<CPageInfoCounterBore>());
  records.push_back(std::make_unique<CPageInfoCounterSink>());
  records.push_back(std::make_unique<CPageInfoHole>());
  records.push_back(std::make_unique<CPageInfoTap>());
  records.push_back(std::make_unique<CPageInfoPTap>());
  CPageInfo* five[5];
  for (int i = 0; i < 5; ++i) {
    // The rows are built for mode 1 before the sheet gets the records, matching the mode passed to
    // its constructor.
    records[std::size_t(i)]->BuildRows(1);
    five[i] = records[std::size_t(i)].get();
  }
  // Both pages are declared before the sheet, so they are destroyed after it.
  CPageLegacy legacy;
  CPageAllWzd allTypes;
  cvUIHoleWzdSheet sheet(RavintaString(2795).c_str(), nullptr, five, 1);
  sheet.AddPage(&legacy);
  sheet.AddPage(&allTypes);
  std::vector<std::string> tabs;
  int opened = -1, rows = -1, buttons = -1;
  // The script first notes the opening page and the tabs, then goes to page 0 to read the
  // counterbore grid, and leaves from page 5. That is why 6 is expected as opened and 5 as the
  // index kept.
  EXPECT_EQ(Run(sheet, DialogScript()
                           .Do([&](CDialog& d) {
                             opened = sheet.GetActiveIndex();
                             CTabCtrl* tab = static_cast<CPropertySheet&>(d).GetTabControl();
                             for (int i = 0; tab && i < tab->GetItemCount(); ++i) tabs.push_back(tab->GetItemText(i).str());
                           })
                           .SelectPage(0)
                           .Do([&](CDialog&) {
                             CEditableListCtrl& grid = *sheet.GetCategoryPage(0)->GetGrid();
                             rows = grid.GetItemCount();
                             buttons = CompareButtons(grid);
                           })
                           .SelectPage(5)
                           .Click(IDOK)),
            IDOK);
  EXPECT_EQ(opened, 6);
  EXPECT_EQ(tabs, (std::vector<std::string>{RavintaString(2758), RavintaString(2759), RavintaString(2760),
                                            RavintaString(2761), RavintaString(2763), "Legacy hole", "All hole types"}));
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(buttons, 5) << "the counterbore page's five number cells";
  EXPECT_EQ(sheet.m_nActivePage, 5);
  // The sheet holds pointers to these two locals, so they are taken out before any of the three is
  // destroyed. Removal goes by pointer and doesn't depend on indexes that shift.
  sheet.RemovePage(&legacy);
  sheet.RemovePage(&allTypes);
}

}  // namespace hole_sheet_test
}  // namespace halvory::test
