// The feature compare tool's options: a property sheet of three pages. The general page edits
// the length and angle units and number formats of the suite's common settings, the colour page
// the highlight colours of new and changed features and the report page whether the report
// pictures additional standard views, and which (both in the tool's own settings key).
//
// The result window and the report-name dialog show the sheet modally. The document compare
// control embeds it, without the general page, as a child window of a tab of its own options
// dialog (CSRVOpenPartFilesDlg::GetOptionsSheet); there the sheet has no buttons of its own and
// every change enables that dialog's Apply button (12321).
#pragma once

#include "compare/features/qmSorvikListCtrl.h"
#include "controls/DialogHelpers.h"  // qmOptMarkModified
#include "controls/fontHelperImpl_c.h"
#include "controls/qmOptionsSheet.h"
#include "platform/mfc/CPropertySheet.h"


class qmOptGenPg : public qmUnitOptionsPage {
 public:
  enum { IDD = 379 };
  static constexpr UINT kHelpTopic = 1004;

  qmOptGenPg();

  BOOL OnInitDialog() override;
  void OnOK() override;
  // Denominator 8, decimal format, no round-off, two decimal places for lengths and angles,
  // the entry of "LenUnit" 0 and the first angle unit.
  virtual void RestoreDefaults();

  // The combo box index of a stored "LenUnit" (index 5 for a value the table lacks) and the
  // stored value of an index (0 for none).
  static int LengthIndexOfUnit(int unit);
  static int LengthUnitOfIndex(int index);

  DECLARE_MESSAGE_MAP()

 protected:
  CString OptionText(int id) override;
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
};

class qmOptColorPg : public qmColourOptionsPage {
 public:
  static constexpr UINT kHelpTopic = 1002;

  qmOptColorPg();

  DECLARE_MESSAGE_MAP()

 protected:
  CString OptionText(int id) override;
  HINSTANCE OptionResources() override;
  CSettingsKey* OptionKey() override;
  // An open result window paints its selection again in the new colours.
  void ColoursStored() override;
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
};

class qmOptReportPg : public qmReportViewsPage {
 public:
  enum { IDD = 112 };
  enum { IDC_NO_VIEWS = 381, IDC_VIEWS_TOO = 382, IDC_VIEWS = 1077 };
  // The five hidden placeholders whose places the modal sheet's buttons take.
  enum { IDC_PLACE_DEFAULTS = 404, IDC_PLACE_OK = 405, IDC_PLACE_CANCEL = 406, IDC_PLACE_APPLY = 407, IDC_PLACE_HELP = 408 };
  static constexpr UINT kHelpTopic = 1003;

  // "bAdditionalViewsOpt" (a stored value other than 1 shows as 0) and "ViewIDList" of the
  // tool's key.
  qmOptReportPg();

 protected:
  HINSTANCE OptionResources() override;
  CSettingsKey* OptionKey() override;
  void ShowHelp() override;
};

class qmCvOptReportPg : public qmOptReportPg {
 public:
  // The views "7,9,8,", additional views off.
  void RestoreDefaults() override { ViewDefaults(); }
  // The add-views dialog (template 145) on the page's list; OK takes the new list.
  void ShowViewsDialog() override;
};

class qmOptSheet : public qmOptionsSheet {
 public:
  enum { IDC_DEFAULTS = 379 };
  static constexpr UINT kCaptionString = 349;

  qmOptSheet(CWnd* parent, bool embedded);

  // The pages' defaults: general (not embedded), colours, report; the active page stays.
  void RestoreDefaults();

  qmOptGenPg m_generalPage;
  qmOptColorPg m_colourPage;
  qmCvOptReportPg m_reportPage;

  DECLARE_MESSAGE_MAP()

 protected:
  CString OptionText(int id) override;
  HINSTANCE OptionResources() override;
  CPropertyPage* PlacesPage() override { return &m_reportPage; }
};
