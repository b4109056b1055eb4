/*
 * Puts three property sheets behind the tabs of one options dialog: the document comparison's own,
 * with units and tolerances, and those of the feature and geometry tools. The dialog holds no
 * settings itself; its OK and defaults buttons are sent on as WM_COMMAND messages to the sheets,
 * which must therefore still have their windows at that time. The own general page writes units to
 * the feature tool's common settings and the body check to the geometry tool's. When the own sheet
 * is destroyed after an OK, an open properties page of the results refreshes its details.
 */
#include "compare/documents/CompOptionsDlg.h"

#include "compare/documents/TextLookup.h"
#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxResultDlg.h"
#include "compare/documents/qmprxResultDlgPage.h"
#include "compare/features/CSRVOpenPartFilesDlg.h"
#include "compare/features/qmsrvCvAPI.h"
#include "compare/features/qmsrvSettings.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CNVTDialogOpenPartFiles.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "controls/DialogHelpers.h"
#include "framework/CResHandleScope.h"
#include "framework/CSettingsKey.h"

namespace {

// The length units in list order, then those written as decimals or fractions; the angle units
// in list order, then those shown with decimal places.
constexpr qmUnitOptionsPage::UnitTexts kPrxUnitTexts = {
    {1080, 1081, 1082, 275, 276, 277, 1083, 1084, 278, 279, 280}, {278, 280, 1084, 1083}, {281, 282, 283, 284}, {281, 284}};

}  // namespace

// --- General page -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmprxOptGenPg, qmUnitOptionsPage)
  ON_BN_CLICKED(qmprxOptGenPg::IDC_CHECK_BODY, &qmprxOptGenPg::OnChanged)
  ON_BN_CLICKED(IDHELP, &qmprxOptGenPg::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmprxOptGenPg::qmprxOptGenPg() : qmUnitOptionsPage(IDD, kPrxUnitTexts) {}

CString qmprxOptGenPg::OptionText(int id) { return LoadPrxToolString(id); }

void qmprxOptGenPg::DoDataExchange(CDataExchange* pDX) {
  qmUnitOptionsPage::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_CHECK_BODY, m_nCheckBody);
}

BOOL qmprxOptGenPg::OnInitDialog() {
  // Goes straight to CPropertyPage, past qmUnitOptionsPage; the unit controls are set up by
  // InitUnitControls below.
  CPropertyPage::OnInitDialog();
  CResHandleScope resources;
  ApplyFont(this);
  qmnvtCvAPI::GetValue(kNvtCheckBody, m_nCheckBody, qmnvtCvAPI::GetCBodyDiffSettings());
  InitUnitControls(qmsrvCvAPI::GetsrvCommonSettingsKey());
  // Showing the stored values changes nothing.
  SetModified(FALSE);
  return TRUE;
}

void qmprxOptGenPg::OnOK() {
  // Leaves before the first SetValue when the page has no window or an entry fails validation, so
  // the stored values stay as they were.
  if (!GetSafeHwnd() || !UpdateData(TRUE)) return;
  if (CSettingsKey* common = qmsrvCvAPI::GetsrvCommonSettingsKey()) {
    // The length list has a display order of its own, so its index is converted to a unit code;
    // the angle list's index is stored as it is.
    common->SetValue(kSrvLenUnit, qmLengthUnitOfListIndex(m_lengthUnits.GetCurSel()));
    // Number format 1 is stored as base 2, while format 0 or another value is stored as base 1.
    common->SetValue(kSrvLenUnitFractBase, m_nNumberFormat == 1 ? 2 : 1);
    common->SetValue(kSrvLenUnitFractDeno, m_nDenominator);
    common->SetValue(kSrvLenUnitSigDigits, m_nLengthPlaces);
    common->SetValue(kSrvLenUnitRndOff, m_nRoundOff);
    common->SetValue(kSrvAngUnit, m_angleUnits.GetCurSel());
    common->SetValue(kSrvAngUnitSigDigits, m_nAnglePlaces);
    qmsrvCvAPI::SaveValuesToRegistry(common);
  }
  // The body check lives in the geometry compare tool's settings, in memory until that tool
  // saves them.
  qmnvtCvAPI::SetValue(kNvtCheckBody, m_nCheckBody, qmnvtCvAPI::GetCBodyDiffSettings());
  // Comes after SaveValuesToRegistry: read earlier, the registry would not yet hold the units
  // chosen here.
  qmnvtCvAPI::RestoreValFromRegistry(qmnvtCvAPI::GetqmnvtCvCommonSettings());
  CPropertyPage::OnOK();
}

void qmprxOptGenPg::RestoreDefaults() {
  RestoreUnitDefaults();
  // The body check's default is on; it reaches the control through UpdateData below and the
  // settings only at OK.
  m_nCheckBody = 1;
  UpdateData(FALSE);
  // Setting a list's selection from code sends no selection message, so both handlers are called
  // directly, once the new values are in the controls.
  OnLengthUnitChosen();
  OnAngleUnitChosen();
}

void qmprxOptGenPg::OnHelp() { ShowPrxHelp(kHelpTopic); }

BOOL qmprxOptGenPg::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

// --- Own sheet --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmprxOptSheet, CPropertySheet)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

qmprxOptSheet::qmprxOptSheet() : CPropertySheet(kCaptionString) {
  // The order of adding gives the page indexes: 0 for the general page, 1 for the tolerances. A
  // start page passed to SetActivePage relies on it.
  AddPage(&m_generalPage);
  AddPage(&m_tolerancePage);
}

qmprxOptSheet::~qmprxOptSheet() = default;

BOOL qmprxOptSheet::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  CResHandleScope resources;
  ApplyFont(this);
  ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  // Without WS_VISIBLE the button stays hidden, so its size does not matter; the surrounding
  // dialog has the defaults button the user presses.
  m_defaults.Create(LoadPrxToolString(kDefaultsText), WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 10, 10), this, IDC_DEFAULTS);
  return TRUE;
}

BOOL qmprxOptSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  // IDOK is answered here and not passed to CPropertySheet, so the sheet stores its pages but
  // stays alive until the dialog destroys it.
  switch (LOWORD(wParam)) {
    case IDOK:
      m_bClosedWithOK = true;
      // A page gets its window when it is first activated; one never visited has no entries to
      // store.
      if (m_generalPage.GetSafeHwnd()) m_generalPage.OnOK();
      // A tolerance typed outside its range is refused with its message and not stored.
      if (m_tolerancePage.GetSafeHwnd() && m_tolerancePage.UpdateData(TRUE)) m_tolerancePage.OnOK();
      return TRUE;
    case IDC_DEFAULTS:
      RestoreDefaults();
      return TRUE;
    default:
      return CPropertySheet::OnCommand(wParam, lParam);
  }
}

void qmprxOptSheet::RestoreDefaults() {
  const int before = GetActiveIndex();
  // Activating a page creates its window, which its defaults need to fill the controls. The page
  // seen before then returns: starting on the tolerances, the index goes 1, 0, 1 and ends at 1.
  SetActivePage(&m_generalPage);
  m_generalPage.RestoreDefaults();
  SetActivePage(&m_tolerancePage);
  m_tolerancePage.OnDefaults();
  SetActivePage(before);
}

void qmprxOptSheet::OnDestroy() {
  // Only a sheet that received OK refreshes the results; after a cancel the flag is still false.
  // By now the pages have stored their values, so the refresh can read the new ones.
  if (m_bClosedWithOK && g_pPRXApp)
    if (qmprxComparison* comparison = g_pPRXApp->GetComparison())
      if (auto* results = dynamic_cast<qmprxResultDlg*>(comparison->GetResultDialog()))
        if (qmprxResultDlgPage* page = results->GetPropertiesPage(); page && page->GetSafeHwnd()) page->RefreshDetails();
  CPropertySheet::OnDestroy();
}

// --- Dialog -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CompOptionsDlg, CDialog)
  ON_NOTIFY(TCN_SELCHANGE, CompOptionsDlg::IDC_TABS, &CompOptionsDlg::OnTabChanged)
  ON_BN_CLICKED(CompOptionsDlg::IDC_DEFAULTS, &CompOptionsDlg::OnDefaults)
  ON_BN_CLICKED(CompOptionsDlg::IDC_APPLY, &CompOptionsDlg::OnApply)
  ON_BN_CLICKED(IDHELP, &CompOptionsDlg::OnHelp)
  ON_WM_HELPINFO()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CompOptionsDlg::CompOptionsDlg(CWnd* parent) : CDialog(IDD, parent) {}

CompOptionsDlg::~CompOptionsDlg() {
  // The dialog owns the sheets that GetOptionsSheet returned. OnDestroy has already destroyed
  // their windows, and deleting a null pointer does nothing.
  delete m_pFeatureSheet;
  delete m_pGeometrySheet;
}

CPropertySheet* CompOptionsDlg::SheetOfTab(int tab) {
  switch (tab) {
    case 0: return &m_ownSheet;
    case 1: return m_pFeatureSheet;
    case 2: return m_pGeometrySheet;
    // Callers must test for null, which also comes back for a tool's sheet that was not made.
    default: return nullptr;
  }
}

BOOL CompOptionsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CResHandleScope resources;
  // Takes over the template's tab control where there is one; otherwise the next line creates it,
  // so the code below has one in either case.
  if (GetDlgItem(IDC_TABS)) m_tabs.SubclassDlgItem(IDC_TABS, this);
  if (!m_tabs.GetSafeHwnd()) m_tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), this, IDC_TABS);
  m_tabs.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  m_tabImages.Create(16, 16, ILC_COLOR32, 4, 4);
  for (UINT icon : kTabIcons) m_tabImages.Add(LoadIcon(AfxFindResourceHandle(icon, ResourceKind::Icon), icon));
  m_tabs.SetImageList(&m_tabImages);
  // One number serves as tab position, text index and image index, so kTabIcons, kTabTexts and
  // SheetOfTab must keep the same order.
  for (int tab = 0; tab < 3; ++tab) m_tabs.InsertItem(tab, LoadPrxToolString(kTabTexts[tab]), tab);

  // Created without WS_VISIBLE, so the sheet stays hidden until its tab is chosen.
  if (m_ownSheet.Create(&m_tabs, WS_CHILD)) PlaceSheet(&m_ownSheet);
  m_pFeatureSheet = CSRVOpenPartFilesDlg::GetOptionsSheet(&m_tabs);
  PlaceSheet(m_pFeatureSheet);
  m_pGeometrySheet = CNVTDialogOpenPartFiles::GetOptionsSheet(&m_tabs);
  PlaceSheet(m_pGeometrySheet);

  // SetCurSel sends no TCN_SELCHANGE, so the starting sheet is shown by hand below.
  m_tabs.SetCurSel(m_nStartTab);
  if (CPropertySheet* sheet = SheetOfTab(m_nStartTab); sheet && sheet->GetSafeHwnd()) {
    sheet->ShowWindow(SW_SHOW);
    sheet->SetActivePage(m_nStartPage);
  }
  return TRUE;
}

void CompOptionsDlg::PlaceSheet(CPropertySheet* sheet) {
  if (!sheet || !sheet->GetSafeHwnd()) return;
  CRect client, item;
  m_tabs.GetClientRect(&client);
  m_tabs.GetItemRect(0, &item);
  const int tabHeight = item.Height();
  // With a client area of 300 by 200 and tabs 20 high, the sheet lies at (2, 24) and measures 294
  // by 172, which leaves 4 free at the right and bottom.
  sheet->MoveWindow(client.left + 2, client.top + tabHeight + 4, client.Width() - 6, client.Height() - tabHeight - 8, FALSE);
  if (CTabCtrl* strip = sheet->GetTabControl()) {
    CRect place;
    // These are screen coordinates, but only the width and height are used, so no conversion is
    // needed.
    strip->GetWindowRect(&place);
    strip->MoveWindow(2, 2, place.Width() - 2, place.Height() - 2, FALSE);
  }
}

void CompOptionsDlg::ShowTab(int tab) {
  for (int other = 0; other < 3; ++other)
    if (CPropertySheet* sheet = SheetOfTab(other); sheet && sheet->GetSafeHwnd())
      sheet->ShowWindow(other == tab ? SW_SHOW : SW_HIDE);
}

void CompOptionsDlg::OnTabChanged(NMHDR*, LRESULT* result) {
  const int selected = m_tabs.GetCurSel();
  // A repeated notice for the same tab changes nothing.
  if (selected != m_nRememberedTab) {
    m_nRememberedTab = selected;
    ShowTab(selected);
  }
  if (result) *result = 0;
}

void CompOptionsDlg::SendCommand(CPropertySheet* sheet, UINT id) {
  if (!sheet || !sheet->GetSafeHwnd()) return;
  CWnd* button = sheet->GetDlgItem(int(id));
  // Imitates a click on the sheet's button, with a null handle if it has none. SendMessage returns
  // only after the sheet has handled the command, so the callers can rely on the order of their
  // calls.
  sheet->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(button ? button->GetSafeHwnd() : nullptr));
}

void CompOptionsDlg::OnDefaults() {
  SendCommand(&m_ownSheet, IDC_DEFAULTS);
  SendCommand(m_pFeatureSheet, IDC_DEFAULTS);
  // The geometry sheet has its own id for the defaults command.
  SendCommand(m_pGeometrySheet, kGeometryDefaults);
}

void CompOptionsDlg::OnOK() {
  // The sheets must store before CDialog::OnOK, which ends the dialog and with it their windows.
  SendCommand(&m_ownSheet, IDOK);
  SendCommand(m_pFeatureSheet, IDOK);
  SendCommand(m_pGeometrySheet, IDOK);
  CDialog::OnOK();
}

void CompOptionsDlg::OnApply() {
  // The pages store their values at OK; the button only shows that something changed.
  if (CWnd* apply = GetDlgItem(IDC_APPLY)) apply->EnableWindow(FALSE);
}

void CompOptionsDlg::OnDestroy() {
  // The tools' sheets go with the dialog; the own sheet is a member.
  for (CPropertySheet* sheet : {m_pFeatureSheet, m_pGeometrySheet})
    if (sheet && sheet->GetSafeHwnd()) sheet->DestroyWindow();
  // Destroyed after the tools' sheets; its own OnDestroy may refresh the results, by when all
  // three sheets have handled the OK.
  if (m_ownSheet.GetSafeHwnd()) m_ownSheet.DestroyWindow();
  CDialog::OnDestroy();
}

void CompOptionsDlg::OnHelp() { ShowPrxHelp(kHelpTopic); }

BOOL CompOptionsDlg::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}
