/*
 * Shows a property sheet with one page per category, each page listing its CPageInfo record in a
 * three-column grid. The sheet's constructor pairs pages with records by index and passes on the
 * mode; a page then builds its grid, images and fonts in OnInitDialog, when its window is created.
 * The sheet owns the page objects and remembers the active page when OK is pressed.
 */
#include "featurefind/dialogs/cvUIHoleWzdSheet.h"

#include "controls/DialogHelpers.h"
#include "featurefind/dialogs/CPageInfo.h"
#include "framework/CHelpDispatcher.h"
#include "framework/CResHandleScope.h"
#include "platform/mfc/CFont.h"

IMPLEMENT_DYNCREATE(cvUIHoleWzdPage, CPropertyPage)
IMPLEMENT_DYNAMIC(cvUIHoleWzdSheet, CPropertySheet)

namespace {

constexpr int kColumnTitles[3] = {2850, 2713, 2714};
// The shares add up to 100: a grid 400 pixels wide gets columns of 176, 116 and 108.
constexpr int kColumnPercent[3] = {44, 29, 27};
constexpr int kImageSize = 16;
constexpr int kImageGrowth = 2;
constexpr COLORREF kImageMask = RGB(255, 255, 255);
constexpr int kHelpByContext = 15;
const char* const kEndConditionName = "EndCondition";

}  // namespace

// cvUIHoleWzdPage ------------------------------------------------------------------------------

cvUIHoleWzdPage::cvUIHoleWzdPage() : CPropertyPage(IDD) {}

// The record may be null; the page then shows its column headings but no rows.
cvUIHoleWzdPage::cvUIHoleWzdPage(CPageInfo* record)
    : CPropertyPage(IDD), m_pRecord(record), m_pGrid(std::make_unique<CEditableListCtrl>()) {
  m_pGrid->SetModel(record);
  if (record) {
    m_pImageList = record->GetImageList();
    m_strCaption = record->m_strTitle;
  }
}

cvUIHoleWzdPage::~cvUIHoleWzdPage() = default;

void cvUIHoleWzdPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, kPicture, m_picture);
}

BOOL cvUIHoleWzdPage::OnInitDialog() {
  CResHandleScope scope;
  CString titles[3];
  for (int i = 0; i < 3; ++i) titles[i].LoadString(UINT(kColumnTitles[i]));
  CPropertyPage::OnInitDialog();
  ApplyFont(this);
  // Brings the record's rows up to date before FillRows copies them into the grid.
  if (m_pRecord) m_pRecord->UpdateRows();

  CRect place;
  if (CWnd* placeholder = GetDlgItem(kPlaceholder)) {
    placeholder->GetWindowRect(&place);
    ScreenToClient(&place);
  }
  // The image list comes from the record, so it can already be filled when the page is built
  // again; the count test keeps the strip from being added twice. Add cuts the strip into images
  // 16 pixels wide, with white as the transparent colour.
  if (m_pRecord && m_pImageList && m_pImageList->GetImageCount() == 0) {
    if (!m_pImageList->IsCreated()) m_pImageList->Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, 0, kImageGrowth);
    CBitmap strip;
    if (strip.LoadBitmap(UINT(m_pRecord->m_nImageStripId))) m_pImageList->Add(&strip, kImageMask);
  }

  // Each showing of the page has a grid of its own: the rows and columns of the last one went
  // with its window.
  m_pGrid = std::make_unique<CEditableListCtrl>();
  m_pGrid->SetModel(m_pRecord);
  m_pGrid->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_EDITLABELS | LVS_REPORT, place, this, kGridId);
  if (m_pImageList) {
    // Without this style a report list draws images in its first column only, while FillRows sets
    // them in the later ones.
    m_pGrid->SetExtendedStyle(m_pGrid->GetExtendedStyle() | LVS_EX_SUBITEMIMAGES);
    m_pGrid->SetImageList(m_pImageList, LVSIL_SMALL);
    m_pGrid->MoveWindow(kGridLeft, kGridTop, place.Width(), place.Height());
  }

  // A bitmap object must let go of its old handle before it can load another, which matters when
  // the page is shown again.
  m_pictureBitmap.DeleteObject();
  if (m_pRecord && m_pRecord->m_nPictureId && m_pictureBitmap.LoadBitmap(UINT(m_pRecord->m_nPictureId)) &&
      m_picture.GetSafeHwnd())
    m_picture.SetBitmap(m_pictureBitmap);

  if (CHeaderCtrl* header = m_pGrid->GetHeaderCtrl()) {
    LOGFONT font{};
    if (CFont* current = header->GetFont() ? header->GetFont() : m_pGrid->GetFont()) current->GetLogFont(&font);
    font.lfWeight = FW_BOLD;
    // The header control does not copy a font it is given, so the bold one is a member that lives
    // on after this method.
    m_headerFont.DeleteObject();
    m_headerFont.CreateFontIndirect(&font);
    header->SetFont(&m_headerFont);
  }
  for (int i = 0; i < 3; ++i)
    m_pGrid->InsertColumn(i, titles[i], LVCFMT_LEFT, place.Width() * kColumnPercent[i] / 100);
  // Columns come first, as FillRows sets text in columns that must exist; the comparison buttons
  // of mode 1 follow the finished rows.
  FillRows();
  if (m_nMode == 1) m_pGrid->CreateCompareButtons();
  return TRUE;
}

void cvUIHoleWzdPage::FillRows() {
  if (!m_pRecord) return;
  for (int i = 0; i < m_pRecord->GetRowCount(); ++i) {
    CCellInfo* first = m_pRecord->GetCell(i, 0);
    m_pGrid->InsertItem(i, first ? first->GetText() : CString());
    for (int c = 1; c < CRowInfo::kCellCount; ++c) {
      CCellInfo* cell = m_pRecord->GetCell(i, c);
      if (!cell) continue;
      // With several holes selected the values are left blank, except for the end condition; the
      // images are set either way.
      const bool blank = m_pRecord->m_bSeveral && cell->m_strName != kEndConditionName;
      m_pGrid->SetItem(i, c, LVIF_TEXT | LVIF_IMAGE, blank ? "" : cell->GetText().GetString(), cell->m_nImage, 0, 0, 0);
    }
  }
}

// cvUIHoleWzdSheet -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cvUIHoleWzdSheet, CPropertySheet)
ON_COMMAND(IDHELP, &cvUIHoleWzdSheet::OnHelpCommand)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

cvUIHoleWzdSheet::cvUIHoleWzdSheet(LPCTSTR title, CWnd* parent, CPageInfo* const records[kCategoryPages], int mode)
    : CPropertySheet(title, parent, 0), m_nMode(mode) {
  CResHandleScope scope;
  m_psh.dwFlags |= PSH_HASHELP;
  for (int i = 0; i < kCategoryPages; ++i) {
    m_pRecords[i] = records ? records[i] : nullptr;
    m_pPages[i] = new cvUIHoleWzdPage(m_pRecords[i]);
    m_pPages[i]->m_nMode = m_nMode;
    AddPage(m_pPages[i]);
  }
}

cvUIHoleWzdSheet::~cvUIHoleWzdSheet() {
  while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
  // Pages were made with new, so the sheet deletes them, after taking them out of the base class's
  // list so that it holds no pointer to a deleted page.
  for (cvUIHoleWzdPage*& page : m_pPages) {
    delete page;
    page = nullptr;
  }
}

cvUIHoleWzdPage* cvUIHoleWzdSheet::GetCategoryPage(int index) const {
  return index >= 0 && index < kCategoryPages ? m_pPages[index] : nullptr;
}

BOOL cvUIHoleWzdSheet::OnInitDialog() {
  CResHandleScope scope;
  const BOOL result = CPropertySheet::OnInitDialog();
  ApplyFont(this);
  const int count = GetPageCount();
  if (count > 0) {
    // An index no page has opens the last page.
    const int index = m_nActivePage >= 0 && m_nActivePage < count ? m_nActivePage : count - 1;
    SetActivePage(index);
    if (m_nMode == 1) SetActivePage(GetPage(index));
  }
  if (CWnd* help = GetDlgItem(IDHELP)) {
    CString caption;
    caption.LoadString(UINT(kHelpCaption));
    help->SetWindowText(caption);
  }
  return result;
}

BOOL cvUIHoleWzdSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Taken before the base class handles OK and may close the sheet. Cancel leaves the remembered
  // page as it was.
  if (LOWORD(wParam) == IDOK) m_nActivePage = GetActiveIndex();
  return CPropertySheet::OnCommand(wParam, lParam);
}

void cvUIHoleWzdSheet::OnHelpCommand() {
  CHelpDispatcher* help = CHelpDispatcher::GetInstance();
  if (!help) return;
  help->ShowHelp(GetHelpTopic(), GetHelpFilePath(), kHelpByContext);
}

// F1 goes to the same topic as the Help button; TRUE marks the request as handled.
BOOL cvUIHoleWzdSheet::OnHelpInfo(HELPINFO*) {
  OnHelpCommand();
  return TRUE;
}
