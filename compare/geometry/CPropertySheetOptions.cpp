/*
 * Builds the tool's options sheet and moves its values between the controls and the tool's
 * settings key. The pages share two helpers, one for the resource module and one for the settings
 * key, and both give null without an application. A page reads its settings into members, the data
 * exchange carries them to the controls and back, and OK writes them to the key. The sheet is used
 * in two forms: run modally by ShowNuvantaOptions, or created as a child window for another
 * dialog, where the tolerance page is left out.
 */
#include "compare/geometry/CPropertySheetOptions.h"

#include <initializer_list>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CNVTDialogOpenPartFiles.h"
#include "compare/geometry/CNvtToolTexts.h"
#include "compare/geometry/NuvantaIds.h"
#include "controls/DialogHelpers.h"
#include "framework/CResHandleScope.h"
#include "framework/CSettingsKey.h"
#include "platform/mfc/UserAgent.h"
#include "ui/CAddViewInRep.h"

namespace {

constexpr int kOptLastComparisonWarning = 271;
// Text ids for the unit controls, handed to the base page, which asks for each text through
// OptionText.
constexpr qmUnitOptionsPage::UnitTexts kOptUnitTexts = {
    {2830, 2831, 2829, 275, 276, 277, 2832, 2833, 278, 279, 280}, {278, 2833, 280, 2832}, {281, 282, 283, 284}, {281, 284}};
// Defaults 113 (text 272), Help (text 2891), the report page's placeholders 1125 to 1129.
constexpr qmOptionsSheet::Layout kOptSheetLayout = {113, 272, 2891, {1125, 1126, 1127, 1128, 1129}};

// The colour list's entries in order: label string, value of the tool's key, default colour.
constexpr qmColourOptionsPage::Entry kOptColours[] = {
    {29, kNvtNewFacesColor, 0x0000FF},      {30, kNvtChangedFacesColor, 0x80FFFF}, {31, kNvtIntersectBodyColor, 0x808000},
    {32, kNvtPart1SubtractColor, 0xE10000}, {34, kNvtPart2SubtractColor, 0x404080},
};

// Null without an application; callers pass it on to a resource scope as it is.
HINSTANCE OptResources() { return m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr; }
CSettingsKey* OptToolKey() { return m_pTheApp ? m_pTheApp->GetAppSettings() : nullptr; }

}  // namespace

// --- General page -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPageGeneral, qmUnitOptionsPage)
  ON_BN_CLICKED(CPropPageGeneral::IDC_FACES, &CPropPageGeneral::OnFaces)
  ON_BN_CLICKED(CPropPageGeneral::IDC_VOLUME, &CPropPageGeneral::OnVolume)
  ON_BN_CLICKED(CPropPageGeneral::IDC_CHECK_BODY, &CPropPageGeneral::OnChanged)
  ON_BN_CLICKED(CPropPageGeneral::IDC_ALIGN, &CPropPageGeneral::OnChanged)
  ON_BN_CLICKED(IDHELP, &CPropPageGeneral::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CPropPageGeneral::CPropPageGeneral() : qmUnitOptionsPage(IDD, kOptUnitTexts) {}

CString CPropPageGeneral::OptionText(int id) { return LoadToolString(id); }

void CPropPageGeneral::DoDataExchange(CDataExchange* pDX) {
  qmUnitOptionsPage::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_FACES, m_nFaces);
  DDX_Check(pDX, IDC_VOLUME, m_nVolume);
  DDX_Check(pDX, IDC_CHECK_BODY, m_nCheckBody);
  DDX_Check(pDX, IDC_ALIGN, m_nAlign);
}

// The members must be loaded before the base call, because that call runs the data exchange that
// sets the check boxes from them. The unit controls are filled last, when their windows exist.
BOOL CPropPageGeneral::OnInitDialog() {
  CResHandleScope resources(OptResources());
  if (CSettingsKey* key = OptToolKey()) {
    key->GetValue(kNvtDoFaceDiff, m_nFaces);
    key->GetValue(kNvtDoVolumeDiff, m_nVolume);
    key->GetValue(kNvtCheckBody, m_nCheckBody);
    key->GetValue(kNvtAlignParts, m_nAlign);
  }
  // Calls CPropertyPage directly and so passes over the direct base class; the unit controls are
  // set up by the explicit call further down.
  CPropertyPage::OnInitDialog();
  ApplyFont(this);
  // The list handlers run once: the page starts modified, so a modal sheet's Apply is enabled.
  InitUnitControls(m_pTheApp ? m_pTheApp->GetCommonSettings() : nullptr);
  return TRUE;
}

BOOL CPropPageGeneral::OnSetActive() {
  // Writes the members to the controls again each time the page comes to the front, so a member
  // changed while another page was active shows up here.
  if (GetSafeHwnd()) UpdateData(FALSE);
  return CPropertyPage::OnSetActive();
}

void CPropPageGeneral::OnComparisonClicked(int id) {
  // The click has already changed the box when this runs. If volume is off and the user clears
  // faces, both read as unchecked, the warning appears and the faces box is ticked again. The page
  // is then not marked as modified, since nothing has changed in the end.
  if (IsDlgButtonChecked(IDC_FACES) == BST_CHECKED || IsDlgButtonChecked(IDC_VOLUME) == BST_CHECKED) {
    qmOptMarkModified(*this);
    return;
  }
  {
    CResHandleScope resources(OptResources());
    MessageBox(LoadToolString(kOptLastComparisonWarning), LoadToolString(kNvtStrWarningCaption), MB_ICONWARNING);
  }
  CheckDlgButton(id, BST_CHECKED);
}

void CPropPageGeneral::OnOK() {
  // Settings are written only if the page has a window and its controls could be read. A page that
  // was never opened leaves the stored values alone.
  if (GetSafeHwnd() && UpdateData(TRUE))
    if (CSettingsKey* key = OptToolKey()) {
      key->SetValue(kNvtDoVolumeDiff, m_nVolume);
      key->SetValue(kNvtDoFaceDiff, m_nFaces);
      key->SetValue(kNvtCheckBody, m_nCheckBody);
      key->SetValue(kNvtAlignParts, m_nAlign);
    }
  CPropertyPage::OnOK();
}

void CPropPageGeneral::RestoreDefaults() {
  m_nFaces = m_nVolume = m_nCheckBody = 1;
  m_nAlign = 0;
  // The members are set in any case, but the boxes can only be ticked once the page has a window.
  // Until then the members are enough.
  if (GetSafeHwnd()) {
    CheckDlgButton(IDC_FACES, BST_CHECKED);
    CheckDlgButton(IDC_VOLUME, BST_CHECKED);
    CheckDlgButton(IDC_CHECK_BODY, BST_CHECKED);
    CheckDlgButton(IDC_ALIGN, BST_UNCHECKED);
  }
  qmOptMarkModified(*this);
}

void CPropPageGeneral::OnHelp() { ShowNuvantaHelp(kHelpTopic); }

BOOL CPropPageGeneral::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

// --- Colour page ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPageColor, qmColourOptionsPage)
  ON_BN_CLICKED(IDHELP, &CPropPageColor::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

// Each colour is stored under the entry its label begins, wherever the list keeps it.
CPropPageColor::CPropPageColor() : qmColourOptionsPage(kOptColours, int(std::size(kOptColours)), true) {}

CString CPropPageColor::OptionText(int id) { return LoadToolString(id); }

HINSTANCE CPropPageColor::OptionResources() { return OptResources(); }

CSettingsKey* CPropPageColor::OptionKey() { return OptToolKey(); }

// Called when the colour page has stored its values, so that open comparisons take them over.
void CPropPageColor::ColoursStored() {
  if (m_pTheApp) m_pTheApp->ApplyColorChanges();
}

BOOL CPropPageColor::OnApply() {
  if (m_pTheApp) m_pTheApp->ApplyColorChanges();
  return qmColourOptionsPage::OnApply();
}

void CPropPageColor::OnHelp() { ShowNuvantaHelp(kHelpTopic); }

BOOL CPropPageColor::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

// --- Report page ------------------------------------------------------------------------------

namespace {
constexpr qmReportViewsPage::Form kOptReportForm = {CPropPageReport::IDC_NO_VIEWS, CPropPageReport::IDC_VIEWS_TOO,
                                                    CPropPageReport::IDC_VIEWS, kNvtDetails, kNvtViewIDList, false};
}  // namespace

CPropPageReport::CPropPageReport() : qmReportViewsPage(IDD, kOptReportForm) {}

HINSTANCE CPropPageReport::OptionResources() { return OptResources(); }

CSettingsKey* CPropPageReport::OptionKey() { return OptToolKey(); }

void CPropPageReport::ShowHelp() { ShowNuvantaHelp(kHelpTopic); }

void CPropPageReport::ShowViewsDialog() {
  // Without an application there are no view names to offer, so no dialog is opened.
  if (!m_pTheApp) return;
  CResHandleScope resources(OptResources());
  // The dialog keeps working with this object through the pointer it is given, so it has to live
  // until DoModal returns.
  halvory::ui::StandardReportViews views(m_pTheApp->GetViewNames());
  CAddViewInRep dialog(m_strViewIds, &views, kViewsHelpTopic, this);
  // Any answer other than OK leaves the page's list of views as it was.
  if (dialog.DoModal() == IDOK) TakeViewIds(dialog.GetViewIds());
}

void CPropPageReport::RestoreDefaults() {
  ViewDefaults();
  qmOptMarkModified(*this);
}

// --- The sheet --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropertySheetOptions, qmOptionsSheet)
  ON_BN_CLICKED(CPropertySheetOptions::IDC_DEFAULTS, &CPropertySheetOptions::RestoreDefaults)
END_MESSAGE_MAP()

CPropertySheetOptions::CPropertySheetOptions(CWnd* parent, bool embedded)
    : qmOptionsSheet(LoadToolString(kCaptionString), parent, embedded, kOptSheetLayout) {
  // The order of these calls fixes the page indexes. Embedded, the tolerance page is missing and
  // the pages behind it move down by one: colour is then 1 and report 2, so the header's index
  // constants fit only the modal sheet.
  AddPage(&m_generalPage);
  if (!m_bEmbedded) AddPage(&m_tolerancePage);
  AddPage(&m_colourPage);
  AddPage(&m_reportPage);
}

CString CPropertySheetOptions::OptionText(int id) { return LoadToolString(id); }

HINSTANCE CPropertySheetOptions::OptionResources() { return OptResources(); }

// Each page is made active before its defaults are set. Activating a page creates its window if it
// has none yet, so the defaults reach its controls as well as its members.
void CPropertySheetOptions::RestoreDefaults() {
  const int before = GetActiveIndex();
  SetActivePage(&m_generalPage);
  m_generalPage.RestoreDefaults();
  // The tolerance page was not added to an embedded sheet, so it can be neither activated nor
  // reset there.
  if (!m_bEmbedded) {
    SetActivePage(&m_tolerancePage);
    m_tolerancePage.OnDefaults();
  }
  SetActivePage(&m_colourPage);
  m_colourPage.ColourDefaults();
  SetActivePage(&m_reportPage);
  m_reportPage.RestoreDefaults();
  SetActivePage(before);
}

void ShowNuvantaOptions(int page) {
  // The scope covers construction as well as the modal run, since the captions and page templates
  // are loaded from the tool's resources in both.
  CResHandleScope resources(OptResources());
  CPropertySheetOptions sheet(nullptr, false);
  // Before the window exists this only chooses the page that will be in front when the sheet
  // opens.
  sheet.SetActivePage(page);
  sheet.DoModal();
}

CPropertySheet* CNVTDialogOpenPartFiles::GetOptionsSheet(CWnd* parent) {
  CResHandleScope resources(OptResources());
  // The sheet is made on the heap because it outlives this call. It goes to the caller once its
  // window exists; if the window cannot be created it is deleted here and the caller gets null.
  auto* sheet = new CPropertySheetOptions(parent, true);
  if (!sheet->Create(parent, WS_CHILD)) {
    delete sheet;
    return nullptr;
  }
  return sheet;
}
