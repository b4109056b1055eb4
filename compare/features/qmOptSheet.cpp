/*
 * Builds the options sheet and connects its pages to two settings keys: units go to the common
 * key, highlight colours and report views to the tool's own key. The page base classes do the
 * editing, and the overrides here supply texts, resources, keys and help topics. The helper
 * functions behind them look the application object up at each call. Storing colours reaches back
 * into an open result window so that it repaints, and restoring defaults runs page by page with
 * the page concerned made active first.
 */
#include "compare/features/qmOptSheet.h"

#include "compare/features/qmSorvikResultDlg.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvReportNameDlg.h"
#include "compare/features/qmsrvSettings.h"
#include "framework/CResHandleScope.h"
#include "ui/CAddViewInRep.h"
#include "ui/ResourceStrings.h"

namespace {

constexpr UINT kOptHelpCommand = 15;
constexpr qmUnitOptionsPage::UnitTexts kOptUnitTexts = {
    {734, 735, 736, 275, 276, 277, 737, 738, 278, 279, 280}, {278, 280, 738, 737}, {281, 282, 283, 284}, {281, 284}};
// Defaults 379 (text 409), Help (text 1184), the report page's placeholders 404 to 408.
constexpr qmOptionsSheet::Layout kOptSheetLayout = {379, 409, 1184, {404, 405, 406, 407, 408}};

// Red for new features, light yellow for changed ones.
constexpr qmColourOptionsPage::Entry kOptColours[] = {{29, kSrvNewFeatureColor, 0xFF},
                                                      {30, kSrvChangedFeatureColor, 0x80FFFF}};

HINSTANCE OptResources();

// The texts come from this tool's own library, also while another tool's dialog holds the sheet.
CString OptText(int id) {
  // Without an application object the current resource handle stays in force, so texts can still
  // be looked up.
  HINSTANCE own = OptResources();
  CResHandleScope resources(own ? own : AfxGetResourceHandle());
  return LoadResString(id);
}

void OptShowHelp(UINT topic) { halvory::ui::ShowHelpTopic(topic, GetSorvikHelpFilePath(), kOptHelpCommand); }

HINSTANCE OptResources() {
  qmsrvApp* app = GetSRVApp();
  return app ? app->GetResourceHandle() : nullptr;
}

// Null while there is no application object; code that uses the key has to test it, as OnOK does
// for the common key.
CSettingsKey* OptToolKey() {
  qmsrvApp* app = GetSRVApp();
  return app ? app->GetSettingsKey() : nullptr;
}

CSettingsKey* OptCommonKey() {
  qmsrvApp* app = GetSRVApp();
  return app ? app->GetCommonSettingsKey() : nullptr;
}

}  // namespace

// --- General page -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmOptGenPg, qmUnitOptionsPage)
  ON_BN_CLICKED(IDHELP, &qmOptGenPg::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmOptGenPg::qmOptGenPg() : qmUnitOptionsPage(IDD, kOptUnitTexts) {}

CString qmOptGenPg::OptionText(int id) { return OptText(id); }

int qmOptGenPg::LengthIndexOfUnit(int unit) { return qmLengthUnitListIndex(unit); }

int qmOptGenPg::LengthUnitOfIndex(int index) { return qmLengthUnitOfListIndex(index); }

BOOL qmOptGenPg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CResHandleScope resources(SrvResources());
  ApplyFont(this);
  InitUnitControls(OptCommonKey());
  // Showing the stored values changes nothing.
  SetModified(FALSE);
  return TRUE;
}

void qmOptGenPg::OnOK() {
  // A page without a window, or one whose fields fail validation, stores nothing and does not
  // reach the base OnOK. The exchange also brings the controls' contents into the members read
  // below.
  if (!GetSafeHwnd() || !UpdateData(TRUE)) return;
  CSettingsKey* key = OptCommonKey();
  if (key) {
    // The length unit is stored as its table value, not as its list index; the angle unit further
    // down is stored as the plain index.
    key->SetValue(kSrvLenUnit, LengthUnitOfIndex(m_lengthUnits.GetCurSel()));
    // Number format 1 is stored as 2 and any other format as 1.
    key->SetValue(kSrvLenUnitFractBase, m_nNumberFormat == 1 ? 2 : 1);
    key->SetValue(kSrvLenUnitFractDeno, m_nDenominator);
    key->SetValue(kSrvLenUnitSigDigits, m_nLengthPlaces);
    key->SetValue(kSrvLenUnitRndOff, m_nRoundOff);
    key->SetValue(kSrvAngUnit, m_angleUnits.GetCurSel());
    key->SetValue(kSrvAngUnitSigDigits, m_nAnglePlaces);
    key->SaveToRegistry();
  }
  CPropertyPage::OnOK();
}

void qmOptGenPg::RestoreDefaults() {
  RestoreUnitDefaults();
  // The members are shown first, then the two handlers are called by hand, because a combo box
  // selection set by code sends no change notification.
  UpdateData(FALSE);
  OnLengthUnitChosen();
  OnAngleUnitChosen();
}

void qmOptGenPg::OnHelp() { OptShowHelp(kHelpTopic); }

BOOL qmOptGenPg::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

// --- Colour page ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmOptColorPg, qmColourOptionsPage)
  ON_BN_CLICKED(IDHELP, &qmOptColorPg::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmOptColorPg::qmOptColorPg() : qmColourOptionsPage(kOptColours, int(std::size(kOptColours)), false) {}

CString qmOptColorPg::OptionText(int id) { return OptText(id); }

HINSTANCE qmOptColorPg::OptionResources() { return OptResources(); }

CSettingsKey* qmOptColorPg::OptionKey() { return OptToolKey(); }

void qmOptColorPg::ColoursStored() {
  // Each link may be missing: no application, no current comparison, no result window, or one of
  // another class, which the cast turns into null. In these cases the new colours are stored
  // without a repaint.
  if (qmsrvApp* app = GetSRVApp())
    if (qmsrvDiffSet* comparison = app->GetCurrentDiffSet())
      if (auto* window = dynamic_cast<qmSorvikResultDlg*>(comparison->GetResultWindow()))
        if (window->GetSafeHwnd()) window->RefreshDetails();
}

void qmOptColorPg::OnHelp() { OptShowHelp(kHelpTopic); }

BOOL qmOptColorPg::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

// --- Report page ------------------------------------------------------------------------------

namespace {
constexpr qmReportViewsPage::Form kOptReportForm = {qmOptReportPg::IDC_NO_VIEWS, qmOptReportPg::IDC_VIEWS_TOO,
                                                    qmOptReportPg::IDC_VIEWS,    kSrvAdditionalViewsOpt,
                                                    kSrvViewIDList,              true};
}  // namespace

qmOptReportPg::qmOptReportPg() : qmReportViewsPage(IDD, kOptReportForm) {}

HINSTANCE qmOptReportPg::OptionResources() { return SrvResources(); }

CSettingsKey* qmOptReportPg::OptionKey() { return OptToolKey(); }

void qmOptReportPg::ShowHelp() { OptShowHelp(kHelpTopic); }

void qmCvOptReportPg::ShowViewsDialog() {
  CResHandleScope resources(SrvResources());
  // Declared before the dialog, which holds its address, so that it outlives the dialog. The
  // page's list changes on OK only; after Cancel it stays as it was.
  qmsrvReportViews views;
  CAddViewInRep dialog(m_strViewIds, &views, kSorvikViewsHelpTopic, this);
  if (dialog.DoModal() == IDOK) TakeViewIds(dialog.GetViewIds());
}

// --- The sheet --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmOptSheet, qmOptionsSheet)
  ON_BN_CLICKED(qmOptSheet::IDC_DEFAULTS, &qmOptSheet::RestoreDefaults)
END_MESSAGE_MAP()

qmOptSheet::qmOptSheet(CWnd* parent, bool embedded)
    : qmOptionsSheet(OptText(kCaptionString), parent, embedded, kOptSheetLayout) {
  // The page order fixes the indices: colours are page 1 in the full sheet, which the result
  // window relies on when it opens the options, but page 0 in the embedded one.
  if (!m_bEmbedded) AddPage(&m_generalPage);
  AddPage(&m_colourPage);
  AddPage(&m_reportPage);
}

CString qmOptSheet::OptionText(int id) { return OptText(id); }

HINSTANCE qmOptSheet::OptionResources() { return OptResources(); }

void qmOptSheet::RestoreDefaults() {
  // A property page gets its window when it is first activated, and the defaults are written into
  // controls. Each page is therefore made active before its defaults are set, and the page the
  // user was on comes back at the end.
  const int before = GetActiveIndex();
  if (!m_bEmbedded) {
    SetActivePage(&m_generalPage);
    m_generalPage.RestoreDefaults();
  }
  SetActivePage(&m_colourPage);
  m_colourPage.ColourDefaults();
  SetActivePage(&m_reportPage);
  m_reportPage.RestoreDefaults();
  SetActivePage(before);
}
