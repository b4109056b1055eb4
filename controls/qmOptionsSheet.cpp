/*
 * Supplies the window side of a tabbed options dialog: three pages and the sheet that holds them,
 * with texts, resources and settings keys coming from derived classes. The unit and report pages
 * keep their settings in members that UpdateData moves to and from the controls, while the colour
 * page keeps each colour as item data of its list row. The colour and report pages write to the
 * settings key only in OnOK; the unit page here only reads it. Fill routines need the controls
 * attached by DoDataExchange first. The sheet adds its Defaults button, borrows button positions
 * from one page and passes help requests to the active page.
 */
#include "controls/qmOptionsSheet.h"

#include "controls/DialogHelpers.h"
#include "framework/CResHandleScope.h"
#include "framework/CSettingsKey.h"

namespace {

// A list without a window or a selection (GetCurSel gives -1) yields an empty text, which
// TextIsOneOf then refuses, so the dependent controls end up disabled.
CString OptSelectedText(CComboBox& box) {
  CString text;
  if (box.GetSafeHwnd() && box.GetCurSel() >= 0) box.GetLBText(box.GetCurSel(), text);
  return text;
}

}  // namespace

// --- The unit page ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmUnitOptionsPage, CPropertyPage)
  ON_BN_CLICKED(qmUnitOptionsPage::IDC_DECIMAL, &qmUnitOptionsPage::OnDecimal)
  ON_BN_CLICKED(qmUnitOptionsPage::IDC_FRACTION, &qmUnitOptionsPage::OnFraction)
  ON_CBN_SELENDOK(qmUnitOptionsPage::IDC_LENGTH_UNIT, &qmUnitOptionsPage::OnLengthUnitChosen)
  ON_CBN_SELENDOK(qmUnitOptionsPage::IDC_ANGLE_UNIT, &qmUnitOptionsPage::OnAngleUnitChosen)
  ON_EN_CHANGE(qmUnitOptionsPage::IDC_LENGTH_PLACES, &qmUnitOptionsPage::OnChanged)
  ON_EN_CHANGE(qmUnitOptionsPage::IDC_DENOMINATOR, &qmUnitOptionsPage::OnChanged)
  ON_EN_CHANGE(qmUnitOptionsPage::IDC_ANGLE_PLACES, &qmUnitOptionsPage::OnChanged)
  ON_BN_CLICKED(qmUnitOptionsPage::IDC_ROUND_OFF, &qmUnitOptionsPage::OnChanged)
END_MESSAGE_MAP()

qmUnitOptionsPage::qmUnitOptionsPage(UINT templateId, const UnitTexts& texts)
    : CPropertyPage(templateId), m_texts(texts) {}

// The limits given here are the same as the spin ranges set in InitUnitControls; change both
// together, or the arrows could reach numbers outside the range named for the exchange.
void qmUnitOptionsPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ANGLE_UNIT, m_angleUnits);
  DDX_Control(pDX, IDC_LENGTH_UNIT, m_lengthUnits);
  DDX_Check(pDX, IDC_ROUND_OFF, m_nRoundOff);
  qmDDXTextInRange(pDX, IDC_ANGLE_PLACES, m_nAnglePlaces, 0, 8);
  qmDDXTextInRange(pDX, IDC_LENGTH_PLACES, m_nLengthPlaces, 0, 8);
  qmDDXTextInRange(pDX, IDC_DENOMINATOR, m_nDenominator, 2, 256);
  // DDX_Radio counts buttons from the start of the group, so IDC_DECIMAL has to open the group in
  // the template for 0 to mean decimal and 1 fraction.
  DDX_Radio(pDX, IDC_DECIMAL, m_nNumberFormat);
}

// Needs the two combo boxes already attached by DoDataExchange, because it fills them directly.
// Each list is emptied first, so a repeated call does not double the rows.
void qmUnitOptionsPage::InitUnitControls(CSettingsKey* common) {
  struct Spin {
    int id, lowest, highest;
  };
  for (const Spin& s : {Spin{IDC_SPIN_LENGTH_PLACES, 0, 8}, Spin{IDC_SPIN_DENOMINATOR, 2, 256},
                        Spin{IDC_SPIN_ANGLE_PLACES, 0, 8}})
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(s.id))) spin->SetRange32(s.lowest, s.highest);
  m_lengthUnits.ResetContent();
  for (int text : m_texts.lengthUnits) m_lengthUnits.AddString(OptionText(text));
  m_angleUnits.ResetContent();
  for (int text : m_texts.angleUnits) m_angleUnits.AddString(OptionText(text));
  // With no common key both stay at -1. For the angle list, SetCurSel(-1) then clears the
  // selection, and OnAngleUnitChosen disables the decimal places.
  int lengthUnit = -1, angleUnit = -1;
  if (common) {
    common->LoadFromRegistry();
    common->GetValue("LenUnit", lengthUnit);
    int base = 0;
    common->GetValue("LenUnitFractBase", base);
    // The stored base counts from 1 and the member from 0: a stored 2 becomes 1, the fraction
    // button. Any other number leaves the member as it was.
    if (base == 1) m_nNumberFormat = 0;
    if (base == 2) m_nNumberFormat = 1;
    common->GetValue("LenUnitFractDeno", m_nDenominator);
    common->GetValue("LenUnitSigDigits", m_nLengthPlaces);
    common->GetValue("LenUnitRndOff", m_nRoundOff);
    common->GetValue("AngUnit", angleUnit);
    common->GetValue("AngUnitSigDigits", m_nAnglePlaces);
  }
  m_lengthUnits.SetCurSel(qmLengthUnitListIndex(lengthUnit));
  m_angleUnits.SetCurSel(angleUnit);
  // The radio buttons must be set before the handlers run, because OnLengthUnitChosen reads the
  // state of the fraction button from the window and not from m_nNumberFormat.
  UpdateData(FALSE);
  // SetCurSel sends no notification to the page, so the handlers are called by hand to bring the
  // enabled controls in line with the selected units.
  OnLengthUnitChosen();
  OnAngleUnitChosen();
}

// Units are recognised by their displayed text, not by their position, so the lists can be
// reordered without touching this test. An empty text never matches, even if a string resource is
// empty too.
bool qmUnitOptionsPage::TextIsOneOf(const CString& text, std::initializer_list<int> ids) {
  if (text.IsEmpty()) return false;
  for (int id : ids)
    if (text == OptionText(id)) return true;
  return false;
}

void qmUnitOptionsPage::EnableFractionControls(bool on) {
  qmEnableControls(*this, {IDC_FRACTION_LABEL, IDC_DENOMINATOR, IDC_SPIN_DENOMINATOR, IDC_ROUND_OFF}, on);
}

void qmUnitOptionsPage::OnLengthUnitChosen() {
  qmOptMarkModified(*this);
  const int* f = m_texts.fractionUnits;
  const bool formats = TextIsOneOf(OptSelectedText(m_lengthUnits), {f[0], f[1], f[2], f[3]});
  qmEnableControls(*this, {IDC_DECIMAL, IDC_FRACTION}, formats);
  // Both conditions count: a unit that has formats but is shown in decimals leaves the denominator
  // and round-off controls disabled.
  EnableFractionControls(formats && IsDlgButtonChecked(IDC_FRACTION) == BST_CHECKED);
}

void qmUnitOptionsPage::OnAngleUnitChosen() {
  qmOptMarkModified(*this);
  const int* d = m_texts.decimalAngleUnits;
  const bool places = TextIsOneOf(OptSelectedText(m_angleUnits), {d[0], d[1]});
  qmEnableControls(*this, {IDC_ANGLE_PLACES_LABEL, IDC_ANGLE_PLACES, IDC_SPIN_ANGLE_PLACES}, places);
}

// No check of the unit is needed here or in OnFraction, since OnLengthUnitChosen disables both
// radio buttons for units without formats.
void qmUnitOptionsPage::OnDecimal() {
  qmOptMarkModified(*this);
  EnableFractionControls(false);
}

void qmUnitOptionsPage::OnFraction() {
  qmOptMarkModified(*this);
  EnableFractionControls(true);
}

void qmUnitOptionsPage::OnChanged() { qmOptMarkModified(*this); }

// --- The colour page --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmColourOptionsPage, CPropertyPage)
  ON_LBN_SELCHANGE(qmColourOptionsPage::IDC_COLOURS, &qmColourOptionsPage::OnSelectionChanged)
  ON_LBN_DBLCLK(qmColourOptionsPage::IDC_COLOURS, &qmColourOptionsPage::OnChooseColour)
  ON_BN_CLICKED(qmColourOptionsPage::IDC_CHOOSE, &qmColourOptionsPage::OnChooseColour)
  ON_BN_CLICKED(qmColourOptionsPage::IDC_DEFAULTS, &qmColourOptionsPage::ColourDefaults)
END_MESSAGE_MAP()

qmColourOptionsPage::qmColourOptionsPage(const Entry* entries, int count, bool prefixSearch)
    : CPropertyPage(IDD), m_entries(entries), m_count(count), m_bPrefixSearch(prefixSearch) {}

void qmColourOptionsPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_COLOURS, m_colours);
}

// The base class call comes first because it runs DoDataExchange, which attaches m_colours; the
// rows can be filled only after that.
BOOL qmColourOptionsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CResHandleScope resources(OptionResources());
  ApplyFont(this);
  m_swatch.SubclassDlgItem(IDC_SWATCH, this);
  CSettingsKey* key = OptionKey();
  m_colours.ResetContent();
  for (int i = 0; i < m_count; ++i) {
    // A missing value shows as black.
    COLORREF colour = 0;
    if (key) key->GetValue(m_entries[i].value, colour);
    // AddString returns the row where the text landed, which in a sorted list can differ from i,
    // so the colour is attached to that row.
    m_colours.SetItemData(m_colours.AddString(OptionText(m_entries[i].label)), colour);
  }
  m_colours.SetCurSel(0);
  ShowSelected();
  return TRUE;
}

// Copies the selected row's colour into m_current and the swatch. Setting a selection or item data
// from code raises no LBN_SELCHANGE, so each method that does so calls this afterwards. Without a
// selection the swatch keeps its last colour.
void qmColourOptionsPage::ShowSelected() {
  const int selected = m_colours.GetCurSel();
  if (selected < 0) return;
  m_current = COLORREF(m_colours.GetItemData(selected));
  m_swatch.colour = m_current;
  if (m_swatch.GetSafeHwnd()) m_swatch.Invalidate(TRUE);
}

void qmColourOptionsPage::OnSelectionChanged() { ShowSelected(); }

void qmColourOptionsPage::OnChooseColour() {
  const int selected = m_colours.GetCurSel();
  if (selected < 0) return;
  // CC_RGBINIT makes the dialog start from the colour passed in; without it that colour would be
  // ignored.
  CColorDialog dialog(COLORREF(m_colours.GetItemData(selected)), CC_RGBINIT | CC_FULLOPEN, this);
  if (dialog.DoModal() != IDOK) return;
  // A COLORREF uses only the low 24 bits, as 0x00BBGGRR; the mask keeps the top byte zero. The new
  // colour lives only in the row until OnOK writes it.
  m_colours.SetItemData(selected, dialog.GetColor() & 0x00FFFFFF);
  ShowSelected();
  qmOptMarkModified(*this);
}

void qmColourOptionsPage::ColourDefaults() {
  const int count = m_colours.GetCount();
  // The double bound keeps the loop inside both the rows and the entry table. The key is not
  // touched, so Cancel still drops the defaults.
  for (int i = 0; i < count && i < m_count; ++i) m_colours.SetItemData(i, m_entries[i].standard);
  m_colours.SetCurSel(0);
  ShowSelected();
  qmOptMarkModified(*this);
}

// A page whose window was never created has no rows to read, so it stores nothing and leaves the
// key as it is.
void qmColourOptionsPage::OnOK() {
  if (GetSafeHwnd()) {
    CSettingsKey* key = OptionKey();
    for (int i = 0; i < m_count; ++i) {
      const CString label = OptionText(m_entries[i].label);
      // Both searches ignore case. A label without a row gives a negative index, and its value in
      // the key is then left alone.
      const int index = m_bPrefixSearch ? m_colours.FindString(0, label) : m_colours.FindStringExact(-1, label);
      if (key && index >= 0) key->SetValue(m_entries[i].value, COLORREF(m_colours.GetItemData(index)));
    }
    ColoursStored();
  }
  CPropertyPage::OnOK();
}

// --- The report views page --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmReportViewsPage, CPropertyPage)
  ON_BN_CLICKED(IDHELP, &qmReportViewsPage::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmReportViewsPage::qmReportViewsPage(UINT templateId, const Form& form) : CPropertyPage(templateId), m_form(form) {}

void qmReportViewsPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, m_form.views, m_views);
  DDX_Radio(pDX, m_form.noViews, m_nAdditionalViews);
}

// The stored values are read into the members before the base class call, whose UpdateData(FALSE)
// shows them. EnableViews needs the window and therefore comes after it.
BOOL qmReportViewsPage::OnInitDialog() {
  CResHandleScope resources(OptionResources());
  if (CSettingsKey* key = OptionKey()) {
    key->GetValue(m_form.choiceValue, m_nAdditionalViews);
    key->GetValue(m_form.viewIdsValue, m_strViewIds);
  }
  // With two choices a stored 2 becomes 0. Without that limit it stays 2, and the Views button is
  // enabled as for every choice but 0.
  if (m_form.onlyTwoChoices && m_nAdditionalViews != 1) m_nAdditionalViews = 0;
  CPropertyPage::OnInitDialog();
  ApplyFont(this);
  EnableViews(m_nAdditionalViews != 0);
  UpdateData(FALSE);
  return TRUE;
}

BOOL qmReportViewsPage::OnSetActive() {
  // Overwrites the radio buttons from the member on each activation; a click survives a page
  // change because OnNoViews and OnViewsToo update the member at once.
  if (GetSafeHwnd()) UpdateData(FALSE);
  return CPropertyPage::OnSetActive();
}

// The control ids come from m_form at run time, so a static message map cannot name them and they
// are matched here. Everything else, IDHELP included, goes on to the base class and the message
// map.
BOOL qmReportViewsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    const UINT id = LOWORD(wParam);
    if (id == m_form.noViews) {
      OnNoViews();
      return TRUE;
    }
    if (id == m_form.viewsToo) {
      OnViewsToo();
      return TRUE;
    }
    if (id == m_form.views) {
      ShowViewsDialog();
      return TRUE;
    }
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

void qmReportViewsPage::OnNoViews() {
  m_nAdditionalViews = 0;
  EnableViews(false);
  qmOptMarkModified(*this);
}

void qmReportViewsPage::OnViewsToo() {
  m_nAdditionalViews = 1;
  EnableViews(true);
  qmOptMarkModified(*this);
}

// Does nothing before the page window exists, so ViewDefaults can also be called on a page that
// has not been shown.
void qmReportViewsPage::EnableViews(bool on) {
  if (CWnd* views = GetSafeHwnd() ? GetDlgItem(int(m_form.views)) : nullptr) views->EnableWindow(on ? TRUE : FALSE);
}

void qmReportViewsPage::OnOK() {
  // If the exchange fails, neither value is written, so the choice and the view list in the key
  // stay a matching pair.
  if (GetSafeHwnd() && UpdateData(TRUE))
    if (CSettingsKey* key = OptionKey()) {
      key->SetValue(m_form.choiceValue, m_nAdditionalViews);
      key->SetValue(m_form.viewIdsValue, m_strViewIds);
    }
  CPropertyPage::OnOK();
}

void qmReportViewsPage::RestoreDefaults() {
  if (GetSafeHwnd() && IsWindowEnabled()) UpdateData(FALSE);
}

void qmReportViewsPage::ViewDefaults() {
  m_nAdditionalViews = 0;
  m_strViewIds = kDefaultViews;
  EnableViews(false);
  if (GetSafeHwnd() && IsWindowEnabled()) UpdateData(FALSE);
}

void qmReportViewsPage::TakeViewIds(const CString& ids) {
  m_strViewIds = ids;
  qmOptMarkModified(*this);
}

BOOL qmReportViewsPage::OnHelpInfo(HELPINFO*) {
  ShowHelp();
  return TRUE;
}

// --- The sheet --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmOptionsSheet, CPropertySheet)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmOptionsSheet::qmOptionsSheet(const CString& caption, CWnd* parent, bool embedded, const Layout& layout)
    : CPropertySheet(caption, parent), m_bEmbedded(embedded), m_layout(layout) {
  // Every page has its help topic.
  m_psh.dwFlags |= PSH_HASHELP;
}

BOOL qmOptionsSheet::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  CResHandleScope resources(OptionResources());
  ApplyFont(this);
  const CString text = OptionText(m_layout.defaultsText);
  if (m_bEmbedded) {
    // The containing dialog sends the command from its own Defaults button.
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    m_defaults.Create(text, WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 10, 10), this, m_layout.defaultsId);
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
  // Takes the left edge of the tab control and the row and size of OK: with tabs at 6 and OK from
  // 200 to 275, Defaults spans 6 to 81.
  const CRect place(tabs.left, ok.top, tabs.left + ok.Width(), ok.bottom);
  m_defaults.Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, place, this, m_layout.defaultsId);
  m_defaults.SetFont(&fontHelperImpl_c::GetFont());
  // Comes after Create, because PlaceButtons finds the Defaults button by its id.
  PlaceButtons();
  return TRUE;
}

void qmOptionsSheet::PlaceButtons() {
  const int before = GetActiveIndex();
  CPropertyPage* page = PlacesPage();
  // A page gets its window when it is first activated, and the placeholders have positions only
  // then. The page active before is restored at the end.
  SetActivePage(page);
  // The order has to match Layout::placeholders, since the same index picks the button and its
  // placeholder.
  const int buttons[5] = {int(m_layout.defaultsId), IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP};
  for (int i = 0; i < 5; ++i) {
    CWnd* button = GetDlgItem(buttons[i]);
    CWnd* placeholder = page && page->GetSafeHwnd() ? page->GetDlgItem(m_layout.placeholders[i]) : nullptr;
    if (!button || !placeholder) continue;
    CRect own, target;
    button->GetWindowRect(&own);
    ScreenToClient(&own);
    placeholder->GetWindowRect(&target);
    ScreenToClient(&target);
    // Left edge and size come from the placeholder but the top stays the button's own, so the
    // buttons remain in the sheet's row below the tabs.
    button->MoveWindow(target.left, own.top, target.Width(), target.Height(), TRUE);
  }
  if (CWnd* help = GetDlgItem(IDHELP)) {
    help->SetWindowText(OptionText(m_layout.helpText));
    help->ShowWindow(SW_SHOW);
  }
  SetActivePage(before);
}

BOOL qmOptionsSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Help goes to the page that shows.
  if (LOWORD(wParam) == IDHELP) {
    OnHelp();
    return TRUE;
  }
  return CPropertySheet::OnCommand(wParam, lParam);
}

// Sends the page the same command its own Help button would, so it reaches the page's IDHELP
// handler; for qmReportViewsPage that ends in ShowHelp.
void qmOptionsSheet::OnHelp() {
  if (CPropertyPage* page = GetActivePage())
    if (page->GetSafeHwnd()) page->SendMessage(WM_COMMAND, MAKEWPARAM(IDHELP, BN_CLICKED), 0);
}

BOOL qmOptionsSheet::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

void qmUnitOptionsPage::RestoreUnitDefaults() {
  qmOptMarkModified(*this);
  m_nDenominator = 8;
  m_nNumberFormat = 0;
  m_nRoundOff = 0;
  m_nLengthPlaces = 2;
  m_nAnglePlaces = 2;
  // Length code 0 has to be translated to its list position, whereas the angle unit is itself a
  // position. The other members reach the screen only with the caller's UpdateData(FALSE).
  m_lengthUnits.SetCurSel(qmLengthUnitListIndex(0));
  m_angleUnits.SetCurSel(0);
}
