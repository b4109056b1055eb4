// What the compare tools' options sheets share: the sheet with its Defaults button (a hidden
// child when the sheet is embedded in another dialog's tab, else beside the tab control, the
// sheet's buttons laid out on five placeholders of one page) and help passed to the page that
// shows; and the page of the unit display (length unit, decimal or fraction format, denominator,
// round-off, decimal places; angle unit and its decimal places), filled from the common
// settings key; the page of the report's views. Each tool gives its texts, its resources and its
// own controls and values.
#pragma once

#include <initializer_list>

#include "controls/CShowColor.h"
#include "controls/fontHelperImpl_c.h"
#include "platform/mfc/CPropertySheet.h"

class CSettingsKey;

class qmUnitOptionsPage : public CPropertyPage, public fontHelperImpl_c {
 public:
  enum {
    IDC_LENGTH_PLACES = 159,
    IDC_DENOMINATOR = 160,
    IDC_DECIMAL = 387,
    IDC_FRACTION = 388,
    IDC_LENGTH_UNIT = 389,
    IDC_SPIN_LENGTH_PLACES = 392,
    IDC_SPIN_DENOMINATOR = 393,
    IDC_ROUND_OFF = 394,
    IDC_ANGLE_UNIT = 395,
    IDC_ANGLE_PLACES = 396,
    IDC_SPIN_ANGLE_PLACES = 397,
    IDC_FRACTION_LABEL = 398,
    IDC_ANGLE_PLACES_LABEL = 400,
  };
  // The tool's strings of the lists: the eleven length units in list order (the order of
  // kLengthUnitListCodes), the four length units written as decimals or fractions, the four
  // angle units in list order and the two angle units shown with decimal places.
  struct UnitTexts {
    int lengthUnits[11];
    int fractionUnits[4];
    int angleUnits[4];
    int decimalAngleUnits[2];
  };

  qmUnitOptionsPage(UINT templateId, const UnitTexts& texts);

  void DoDataExchange(CDataExchange* pDX) override;

  CComboBox m_lengthUnits;
  CComboBox m_angleUnits;
  int m_nRoundOff = 0;
  int m_nAnglePlaces = 2;
  int m_nLengthPlaces = 2;
  int m_nDenominator = 8;
  // 0 decimal, 1 fraction.
  int m_nNumberFormat = 0;

  DECLARE_MESSAGE_MAP()

 protected:
  // A string of the tool's language library.
  virtual CString OptionText(int id) = 0;
  // Spin ranges, the two lists filled and, with the common key (read again from the registry),
  // the stored units shown ("LenUnit" through the list positions, missing or unknown codes at
  // position 5; "AngUnit" as the position); then both list handlers run once.
  void InitUnitControls(CSettingsKey* common);
  // The unit defaults (fraction 8, decimals, no round-off, two places, the first length and angle
  // units) into the members and lists, the page marked modified; the caller shows them.
  void RestoreUnitDefaults();
  void OnLengthUnitChosen();
  void OnAngleUnitChosen();
  void OnDecimal();
  void OnFraction();
  void OnChanged();
  void EnableFractionControls(bool on);
  bool TextIsOneOf(const CString& text, std::initializer_list<int> ids);

  const UnitTexts& m_texts;
};

// The page of the result colours (template 111): a list of named colours, the swatch of the
// selected one, the colour dialog and the defaults. OK stores each colour under its value of the
// tool's key, the entry found by its label.
class qmColourOptionsPage : public CPropertyPage, public fontHelperImpl_c {
 public:
  enum { IDD = 111 };
  enum { IDC_COLOURS = 1002, IDC_CHOOSE = 1005, IDC_DEFAULTS = 1006, IDC_SWATCH = 1008 };
  // One entry: its label string, its value in the tool's key and its default colour.
  struct Entry {
    int label;
    const char* value;
    COLORREF standard;
  };
  // `prefixSearch`: at OK an entry is found by the label its text begins (search after entry
  // 0, wrapping to it last), else by its whole text.
  qmColourOptionsPage(const Entry* entries, int count, bool prefixSearch);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  // The entries' default colours by position, entry 0 selected.
  void ColourDefaults();

  CListBox m_colours;
  CShowColor m_swatch;
  // The selected entry's colour.
  COLORREF m_current = 0;

  DECLARE_MESSAGE_MAP()

 protected:
  virtual CString OptionText(int id) = 0;
  virtual HINSTANCE OptionResources() = 0;
  virtual CSettingsKey* OptionKey() = 0;
  // After OK stored the colours.
  virtual void ColoursStored() {}
  void OnSelectionChanged();
  void OnChooseColour();
  void ShowSelected();

  const Entry* m_entries;
  int m_count;
  bool m_bPrefixSearch;
};

// The report page: whether the report adds the listed model views (two radio buttons, the
// first 0 the current view only, the second 1 the listed views too), the Views button that edits
// the list and is enabled only with the second choice, and OK writing the choice and the list
// into the tool's key. Each tool gives its control ids, its value names, its resources, key and
// help, and the views its list offers (ShowViewsDialog).
class qmReportViewsPage : public CPropertyPage, public fontHelperImpl_c {
 public:
  struct Form {
    UINT noViews;
    UINT viewsToo;
    UINT views;
    const char* choiceValue;
    const char* viewIdsValue;
    // A stored choice other than 1 shows as the current view only; else it shows as stored.
    bool onlyTwoChoices;
  };
  static constexpr const char* kDefaultViews = "7,9,8,";

  qmReportViewsPage(UINT templateId, const Form& form);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  // Shows the members again (when the page window is enabled).
  virtual void RestoreDefaults();
  // The Views button: nothing unless the tool offers its views.
  virtual void ShowViewsDialog() {}

  CButton m_views;
  // 0 the current view only, 1 the listed views too.
  int m_nAdditionalViews = 0;
  CString m_strViewIds;

  DECLARE_MESSAGE_MAP()

 protected:
  virtual HINSTANCE OptionResources() = 0;
  virtual CSettingsKey* OptionKey() = 0;
  virtual void ShowHelp() = 0;
  // No additional views and the views "7,9,8,", the Views button disabled, the members shown
  // when the page window is enabled.
  void ViewDefaults();
  // The list the views dialog gave, the page marked modified.
  void TakeViewIds(const CString& ids);
  void EnableViews(bool on);
  void OnNoViews();
  void OnViewsToo();
  void OnHelp() { ShowHelp(); }
  BOOL OnHelpInfo(HELPINFO* info);

  const Form& m_form;
};

class qmOptionsSheet : public CPropertySheet, public fontHelperImpl_c {
 public:
  // The Defaults button's id and text, the Help button's text, and the page whose five hidden
  // placeholders give the places of Defaults, OK, Cancel, Apply and Help.
  struct Layout {
    UINT defaultsId;
    int defaultsText;
    int helpText;
    int placeholders[5];
  };

  qmOptionsSheet(const CString& caption, CWnd* parent, bool embedded, const Layout& layout);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  bool IsEmbedded() const { return m_bEmbedded; }

  bool m_bEmbedded;
  CButton m_defaults;

  DECLARE_MESSAGE_MAP()

 protected:
  virtual CString OptionText(int id) = 0;
  virtual HINSTANCE OptionResources() = 0;
  // The page that holds the placeholders.
  virtual CPropertyPage* PlacesPage() = 0;
  void PlaceButtons();
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);

  const Layout& m_layout;
};
