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
constexpr int kOptDefaultsText = 409;
constexpr int kOptHelpText = 1184;
constexpr int kOptNewColourLabel = 29;
constexpr int kOptChangedColourLabel = 30;

// The texts of the length units in the order the combo box lists them (the order of
// kLengthUnitListCodes).
constexpr int kOptLengthUnitTexts[] = {734, 735, 736, 275, 276, 277, 737, 738, 278, 279, 280};
// The length units written as decimals or fractions: inches, feet and inches, mils, microinches.
constexpr int kOptFractionUnitTexts[] = {278, 280, 738, 737};
constexpr int kOptAngleUnitTexts[] = {281, 282, 283, 284};
// The angle units shown with decimal places: degrees and radians.
constexpr int kOptDecimalAngleTexts[] = {281, 284};

constexpr COLORREF kOptDefaultNewColour = 0xFF;
constexpr COLORREF kOptDefaultChangedColour = 0x80FFFF;
constexpr const char* kOptDefaultViews = "7,9,8,";

CString OptText(int id) {
  CResHandleScope resources;
  return LoadResString(id);
}

void OptShowHelp(UINT topic) { halvory::ui::ShowHelpTopic(topic, GetSorvikHelpFilePath(), kOptHelpCommand); }

// The current text of a combo box's selected entry; empty without a selection.
CString OptSelectedText(CComboBox& box) {
  CString text;
  if (box.GetSafeHwnd() && box.GetCurSel() >= 0) box.GetLBText(box.GetCurSel(), text);
  return text;
}

bool OptTextIsOneOf(const CString& text, std::initializer_list<int> ids) {
  if (text.IsEmpty()) return false;
  for (int id : ids)
    if (text == OptText(id)) return true;
  return false;
}

void OptEnable(CWnd& page, std::initializer_list<int> ids, bool on) {
  for (int id : ids)
    if (CWnd* control = page.GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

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

BEGIN_MESSAGE_MAP(qmOptGenPg, CPropertyPage)
  ON_BN_CLICKED(qmOptGenPg::IDC_DECIMAL, &qmOptGenPg::OnDecimal)
  ON_BN_CLICKED(qmOptGenPg::IDC_FRACTION, &qmOptGenPg::OnFraction)
  ON_CBN_SELENDOK(qmOptGenPg::IDC_LENGTH_UNIT, &qmOptGenPg::OnLengthUnitChosen)
  ON_CBN_SELENDOK(qmOptGenPg::IDC_ANGLE_UNIT, &qmOptGenPg::OnAngleUnitChosen)
  ON_EN_CHANGE(qmOptGenPg::IDC_LENGTH_PLACES, &qmOptGenPg::OnChanged)
  ON_EN_CHANGE(qmOptGenPg::IDC_DENOMINATOR, &qmOptGenPg::OnChanged)
  ON_EN_CHANGE(qmOptGenPg::IDC_ANGLE_PLACES, &qmOptGenPg::OnChanged)
  ON_BN_CLICKED(qmOptGenPg::IDC_ROUND_OFF, &qmOptGenPg::OnChanged)
  ON_BN_CLICKED(IDHELP, &qmOptGenPg::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmOptGenPg::qmOptGenPg() : CPropertyPage(IDD) {}

int qmOptGenPg::LengthIndexOfUnit(int unit) { return qmLengthUnitListIndex(unit); }

int qmOptGenPg::LengthUnitOfIndex(int index) { return qmLengthUnitOfListIndex(index); }

void qmOptGenPg::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ANGLE_UNIT, m_angleUnits);
  DDX_Control(pDX, IDC_LENGTH_UNIT, m_lengthUnits);
  DDX_Check(pDX, IDC_ROUND_OFF, m_nRoundOff);
  qmDDXTextInRange(pDX, IDC_ANGLE_PLACES, m_nAnglePlaces, 0, 8);
  qmDDXTextInRange(pDX, IDC_LENGTH_PLACES, m_nLengthPlaces, 0, 8);
  qmDDXTextInRange(pDX, IDC_DENOMINATOR, m_nDenominator, 2, 256);
  DDX_Radio(pDX, IDC_DECIMAL, m_nNumberFormat);
}

BOOL qmOptGenPg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CResHandleScope resources;
  ApplyFont(this);
  struct Spin {
    int id;
    int lowest;
    int highest;
  };
  for (const Spin& s : {Spin{IDC_SPIN_LENGTH_PLACES, 0, 8}, Spin{IDC_SPIN_DENOMINATOR, 2, 256},
                        Spin{IDC_SPIN_ANGLE_PLACES, 0, 8}})
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(s.id))) spin->SetRange32(s.lowest, s.highest);
  m_lengthUnits.ResetContent();
  for (int text : kOptLengthUnitTexts) m_lengthUnits.AddString(OptText(text));
  m_angleUnits.ResetContent();
  for (int id : kOptAngleUnitTexts) m_angleUnits.AddString(OptText(id));
  int lengthUnit = -1, angleUnit = -1;
  if (CSettingsKey* key = OptCommonKey()) {
    key->LoadFromRegistry();
    key->GetValue(kSrvLenUnit, lengthUnit);
    int base = 0;
    key->GetValue(kSrvLenUnitFractBase, base);
    if (base == 1) m_nNumberFormat = 0;
    if (base == 2) m_nNumberFormat = 1;
    key->GetValue(kSrvLenUnitFractDeno, m_nDenominator);
    key->GetValue(kSrvLenUnitSigDigits, m_nLengthPlaces);
    key->GetValue(kSrvLenUnitRndOff, m_nRoundOff);
    key->GetValue(kSrvAngUnit, angleUnit);
    key->GetValue(kSrvAngUnitSigDigits, m_nAnglePlaces);
  }
  m_lengthUnits.SetCurSel(LengthIndexOfUnit(lengthUnit));
  m_angleUnits.SetCurSel(angleUnit);
  UpdateData(FALSE);
  OnLengthUnitChosen();
  OnAngleUnitChosen();
  // Showing the stored values changes nothing.
  SetModified(FALSE);
  return TRUE;
}

void qmOptGenPg::EnableFractionControls(bool on) {
  OptEnable(*this, {IDC_FRACTION_LABEL, IDC_DENOMINATOR, IDC_SPIN_DENOMINATOR, IDC_ROUND_OFF}, on);
}

void qmOptGenPg::OnLengthUnitChosen() {
  UpdateData(TRUE);
  qmOptMarkModified(*this);
  const bool formats = OptTextIsOneOf(OptSelectedText(m_lengthUnits), {kOptFractionUnitTexts[0], kOptFractionUnitTexts[1],
                                                                       kOptFractionUnitTexts[2], kOptFractionUnitTexts[3]});
  OptEnable(*this, {IDC_DECIMAL, IDC_FRACTION}, formats);
  EnableFractionControls(formats && m_nNumberFormat == 1);
}

void qmOptGenPg::OnAngleUnitChosen() {
  UpdateData(TRUE);
  qmOptMarkModified(*this);
  const bool places = OptTextIsOneOf(OptSelectedText(m_angleUnits), {kOptDecimalAngleTexts[0], kOptDecimalAngleTexts[1]});
  OptEnable(*this, {IDC_ANGLE_PLACES_LABEL, IDC_ANGLE_PLACES, IDC_SPIN_ANGLE_PLACES}, places);
}

void qmOptGenPg::OnDecimal() {
  qmOptMarkModified(*this);
  EnableFractionControls(false);
}

void qmOptGenPg::OnFraction() {
  qmOptMarkModified(*this);
  EnableFractionControls(true);
}

void qmOptGenPg::OnChanged() { qmOptMarkModified(*this); }

void qmOptGenPg::OnOK() {
  if (!GetSafeHwnd() || !UpdateData(TRUE)) return;
  CSettingsKey* key = OptCommonKey();
  if (key) {
    key->SetValue(kSrvLenUnit, LengthUnitOfIndex(m_lengthUnits.GetCurSel()));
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
  qmOptMarkModified(*this);
  m_nDenominator = 8;
  m_nNumberFormat = 0;
  m_nRoundOff = 0;
  m_nLengthPlaces = 2;
  m_nAnglePlaces = 2;
  m_lengthUnits.SetCurSel(LengthIndexOfUnit(0));
  m_angleUnits.SetCurSel(0);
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

BEGIN_MESSAGE_MAP(qmOptColorPg, CPropertyPage)
  ON_LBN_SELCHANGE(qmOptColorPg::IDC_COLOURS, &qmOptColorPg::OnSelectionChanged)
  ON_LBN_DBLCLK(qmOptColorPg::IDC_COLOURS, &qmOptColorPg::OnChooseColour)
  ON_BN_CLICKED(qmOptColorPg::IDC_CHOOSE, &qmOptColorPg::OnChooseColour)
  ON_BN_CLICKED(qmOptColorPg::IDC_DEFAULTS, &qmOptColorPg::ColourDefaults)
  ON_BN_CLICKED(IDHELP, &qmOptColorPg::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmOptColorPg::qmOptColorPg() : CPropertyPage(IDD) {}

void qmOptColorPg::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_COLOURS, m_colours);
}

BOOL qmOptColorPg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CResHandleScope resources;
  ApplyFont(this);
  m_preview.SubclassDlgItem(IDC_PREVIEW, this);
  COLORREF added = 0, changed = 0;
  if (CSettingsKey* key = OptToolKey()) {
    key->GetValue(kSrvNewFeatureColor, added);
    key->GetValue(kSrvChangedFeatureColor, changed);
  }
  m_colours.ResetContent();
  m_colours.SetItemData(m_colours.AddString(OptText(kOptNewColourLabel)), added);
  m_colours.SetItemData(m_colours.AddString(OptText(kOptChangedColourLabel)), changed);
  m_colours.SetCurSel(0);
  ShowSelected();
  return TRUE;
}

void qmOptColorPg::ShowSelected() {
  const int selected = m_colours.GetCurSel();
  if (selected < 0) return;
  m_current = COLORREF(m_colours.GetItemData(selected));
  m_preview.colour = m_current;
  if (m_preview.GetSafeHwnd()) m_preview.Invalidate(TRUE);
}

void qmOptColorPg::OnSelectionChanged() { ShowSelected(); }

void qmOptColorPg::OnChooseColour() {
  const int selected = m_colours.GetCurSel();
  if (selected < 0) return;
  CColorDialog dialog(COLORREF(m_colours.GetItemData(selected)), CC_RGBINIT | CC_FULLOPEN, this);
  if (dialog.DoModal() != IDOK) return;
  m_colours.SetItemData(selected, dialog.GetColor() & 0x00FFFFFF);
  ShowSelected();
  qmOptMarkModified(*this);
}

void qmOptColorPg::ColourDefaults() {
  if (m_colours.GetCount() >= 2) {
    m_colours.SetItemData(0, kOptDefaultNewColour);
    m_colours.SetItemData(1, kOptDefaultChangedColour);
  }
  m_colours.SetCurSel(0);
  ShowSelected();
  qmOptMarkModified(*this);
}

void qmOptColorPg::OnOK() {
  if (GetSafeHwnd()) {
    CSettingsKey* key = OptToolKey();
    const struct {
      int label;
      const char* name;
    } items[] = {{kOptNewColourLabel, kSrvNewFeatureColor}, {kOptChangedColourLabel, kSrvChangedFeatureColor}};
    for (const auto& item : items) {
      const int index = m_colours.FindStringExact(-1, OptText(item.label));
      if (key && index >= 0) key->SetValue(item.name, COLORREF(m_colours.GetItemData(index)));
    }
    // An open result window paints its selection again in the new colours.
    if (qmsrvApp* app = GetSRVApp())
      if (qmsrvDiffSet* comparison = app->GetCurrentDiffSet())
        if (auto* window = dynamic_cast<qmSorvikResultDlg*>(comparison->GetResultWindow()))
          if (window->GetSafeHwnd()) window->RefreshDetails();
  }
  CPropertyPage::OnOK();
}

void qmOptColorPg::OnHelp() { OptShowHelp(kHelpTopic); }

BOOL qmOptColorPg::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

// --- Report page ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmOptReportPg, CPropertyPage)
  ON_BN_CLICKED(qmOptReportPg::IDC_VIEWS, &qmOptReportPg::OnViewsButton)
  ON_BN_CLICKED(qmOptReportPg::IDC_NO_VIEWS, &qmOptReportPg::OnNoViews)
  ON_BN_CLICKED(qmOptReportPg::IDC_VIEWS_TOO, &qmOptReportPg::OnViewsToo)
  ON_BN_CLICKED(IDHELP, &qmOptReportPg::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmOptReportPg::qmOptReportPg() : CPropertyPage(IDD) {}

void qmOptReportPg::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_VIEWS, m_views);
  DDX_Radio(pDX, IDC_NO_VIEWS, m_nAdditionalViews);
}

BOOL qmOptReportPg::OnInitDialog() {
  CResHandleScope resources;
  if (CSettingsKey* key = OptToolKey()) {
    key->GetValue(kSrvAdditionalViewsOpt, m_nAdditionalViews);
    key->GetValue(kSrvViewIDList, m_strViewIds);
  }
  // A stored choice other than the two the page offers shows as the current view only.
  if (m_nAdditionalViews != 1) m_nAdditionalViews = 0;
  CPropertyPage::OnInitDialog();
  ApplyFont(this);
  m_views.EnableWindow(m_nAdditionalViews != 0 ? TRUE : FALSE);
  UpdateData(FALSE);
  return TRUE;
}

BOOL qmOptReportPg::OnSetActive() {
  if (GetSafeHwnd()) UpdateData(FALSE);
  return CPropertyPage::OnSetActive();
}

void qmOptReportPg::OnNoViews() {
  qmOptMarkModified(*this);
  m_views.EnableWindow(FALSE);
}

void qmOptReportPg::OnViewsToo() {
  qmOptMarkModified(*this);
  m_views.EnableWindow(TRUE);
}

void qmOptReportPg::OnOK() {
  if (GetSafeHwnd() && UpdateData(TRUE))
    if (CSettingsKey* key = OptToolKey()) {
      key->SetValue(kSrvAdditionalViewsOpt, m_nAdditionalViews);
      key->SetValue(kSrvViewIDList, m_strViewIds);
    }
  CPropertyPage::OnOK();
}

void qmOptReportPg::RestoreDefaults() {
  if (GetSafeHwnd() && IsWindowEnabled()) UpdateData(FALSE);
}

void qmOptReportPg::OnHelp() { OptShowHelp(kHelpTopic); }

BOOL qmOptReportPg::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

void qmCvOptReportPg::RestoreDefaults() {
  m_strViewIds = kOptDefaultViews;
  m_nAdditionalViews = 0;
  if (m_views.GetSafeHwnd()) m_views.EnableWindow(FALSE);
  if (GetSafeHwnd() && IsWindowEnabled()) UpdateData(FALSE);
}

void qmCvOptReportPg::ShowViewsDialog() {
  CResHandleScope resources;
  qmsrvReportViews views;
  CAddViewInRep dialog(m_strViewIds, &views, kSorvikViewsHelpTopic, this);
  if (dialog.DoModal() != IDOK) return;
  m_strViewIds = dialog.GetViewIds();
  qmOptMarkModified(*this);
}

// --- The sheet --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmOptSheet, CPropertySheet)
  ON_BN_CLICKED(qmOptSheet::IDC_DEFAULTS, &qmOptSheet::RestoreDefaults)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmOptSheet::qmOptSheet(CWnd* parent, bool embedded) : CPropertySheet(kCaptionString, parent), m_bEmbedded(embedded) {
  // Every page has its help topic.
  m_psh.dwFlags |= PSH_HASHELP;
  if (!m_bEmbedded) AddPage(&m_generalPage);
  AddPage(&m_colourPage);
  AddPage(&m_reportPage);
}

BOOL qmOptSheet::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  CResHandleScope resources;
  ApplyFont(this);
  const CString text = OptText(kOptDefaultsText);
  if (m_bEmbedded) {
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    m_defaults.Create(text, WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 10, 10), this, IDC_DEFAULTS);
    return TRUE;
  }
  CRect ok(0, 0, 75, 23);
  if (CWnd* button = GetDlgItem(IDOK)) {
    button->GetWindowRect(&ok);
    ScreenToClient(&ok);
  }
  CRect tabs;
  if (CTabCtrl* tab = GetTabControl()) {
    tab->GetWindowRect(&tabs);
    ScreenToClient(&tabs);
  }
  const CRect place(tabs.left, ok.top, tabs.left + ok.Width(), ok.bottom);
  m_defaults.Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, place, this, IDC_DEFAULTS);
  m_defaults.SetFont(&fontHelperImpl_c::GetFont());
  PlaceButtons();
  return TRUE;
}

void qmOptSheet::PlaceButtons() {
  const int before = GetActiveIndex();
  SetActivePage(&m_reportPage);
  struct Place {
    int button;
    int placeholder;
  };
  for (const Place& p : {Place{IDC_DEFAULTS, qmOptReportPg::IDC_PLACE_DEFAULTS}, Place{IDOK, qmOptReportPg::IDC_PLACE_OK},
                         Place{IDCANCEL, qmOptReportPg::IDC_PLACE_CANCEL}, Place{ID_APPLY_NOW, qmOptReportPg::IDC_PLACE_APPLY},
                         Place{IDHELP, qmOptReportPg::IDC_PLACE_HELP}}) {
    CWnd* button = GetDlgItem(p.button);
    CWnd* placeholder = m_reportPage.GetSafeHwnd() ? m_reportPage.GetDlgItem(p.placeholder) : nullptr;
    if (!button || !placeholder) continue;
    CRect own, target;
    button->GetWindowRect(&own);
    ScreenToClient(&own);
    placeholder->GetWindowRect(&target);
    ScreenToClient(&target);
    button->MoveWindow(target.left, own.top, target.Width(), target.Height(), TRUE);
  }
  if (CWnd* help = GetDlgItem(IDHELP)) {
    help->SetWindowText(OptText(kOptHelpText));
    help->ShowWindow(SW_SHOW);
  }
  SetActivePage(before);
}

void qmOptSheet::RestoreDefaults() {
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

BOOL qmOptSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Help goes to the page that shows.
  if (LOWORD(wParam) == IDHELP) {
    OnHelp();
    return TRUE;
  }
  return CPropertySheet::OnCommand(wParam, lParam);
}

void qmOptSheet::OnHelp() {
  if (CPropertyPage* page = GetActivePage())
    if (page->GetSafeHwnd()) page->SendMessage(WM_COMMAND, MAKEWPARAM(IDHELP, BN_CLICKED), 0);
}

BOOL qmOptSheet::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}
