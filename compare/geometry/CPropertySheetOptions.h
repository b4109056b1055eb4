// The geometry compare tool's options: a property sheet of the general page (which comparisons
// run, the unit display), the tolerance page, the colour page (the result colours) and the
// report page (additional views). Every page changes the tool's settings in memory only.
//
// Modal, the sheet has a Defaults button (113) and its buttons laid out on the report page's
// placeholders. Embedded (CNVTDialogOpenPartFiles::GetOptionsSheet, the document compare
// control's options dialog) it is a child window without the tolerance page, whose hidden
// Defaults button the containing dialog presses with command 113.
#pragma once

#include "compare/geometry/nvtTolerancePage.h"
#include "controls/CShowColor.h"
#include "controls/fontHelperImpl_c.h"
#include "controls/qmOptionsSheet.h"
#include "platform/mfc/CPropertySheet.h"

class CPropPageGeneral : public qmUnitOptionsPage {
 public:
  enum { IDD = 109 };
  enum {
    IDC_FACES = 1031,
    IDC_VOLUME = 1032,
    IDC_CHECK_BODY = 1093,
    IDC_ALIGN = 1144,
  };
  static constexpr UINT kHelpTopic = 1009;

  CPropPageGeneral();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  // Both comparisons, the body check on, alignment off; the unit controls keep their values.
  void RestoreDefaults();

  int m_nFaces = 1;
  int m_nVolume = 1;
  int m_nCheckBody = 1;
  int m_nAlign = 0;

  DECLARE_MESSAGE_MAP()

 protected:
  CString OptionText(int id) override;
  void OnFaces() { OnComparisonClicked(IDC_FACES); }
  void OnVolume() { OnComparisonClicked(IDC_VOLUME); }
  // At least one comparison stays chosen: clearing the last one is refused with a warning.
  void OnComparisonClicked(int id);
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
};

class CPropPageColor : public qmColourOptionsPage {
 public:
  static constexpr UINT kHelpTopic = 1011;

  CPropPageColor();

  BOOL OnApply() override;

  DECLARE_MESSAGE_MAP()

 protected:
  CString OptionText(int id) override;
  HINSTANCE OptionResources() override;
  CSettingsKey* OptionKey() override;
  // Every comparison re-applies its colours.
  void ColoursStored() override;
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
};

class CPropPageReport : public qmReportViewsPage {
 public:
  enum { IDD = 112 };
  enum { IDC_NO_VIEWS = 1037, IDC_VIEWS_TOO = 1038, IDC_VIEWS = 1077 };
  // The hidden placeholders whose places the modal sheet's buttons take.
  enum { IDC_PLACE_DEFAULTS = 1125, IDC_PLACE_OK, IDC_PLACE_CANCEL, IDC_PLACE_APPLY, IDC_PLACE_HELP };
  static constexpr UINT kHelpTopic = 1012;
  static constexpr UINT kViewsHelpTopic = 1014;

  // "Details" (shown as stored) and "ViewIDList" of the tool's settings.
  CPropPageReport();

  // No additional views, the views "7,9,8,"; the page marked modified.
  void RestoreDefaults() override;
  // The additional-views dialog with the tool's view names; OK takes its list.
  void ShowViewsDialog() override;

 protected:
  HINSTANCE OptionResources() override;
  CSettingsKey* OptionKey() override;
  void ShowHelp() override;
};

class CPropertySheetOptions : public qmOptionsSheet {
 public:
  enum { IDC_DEFAULTS = 113 };
  static constexpr UINT kCaptionString = 105;
  // The page indexes of the modal sheet.
  enum { kGeneralPage = 0, kTolerancePage = 1, kColourPage = 2, kReportPage = 3 };

  CPropertySheetOptions(CWnd* parent, bool embedded);

  // Command 113: every page's defaults (the tolerance page only in the modal sheet); the page
  // that was active stays active.
  void RestoreDefaults();

  CPropPageGeneral m_generalPage;
  nvtTolerancePage m_tolerancePage;
  CPropPageColor m_colourPage;
  CPropPageReport m_reportPage;

  DECLARE_MESSAGE_MAP()

 protected:
  CString OptionText(int id) override;
  HINSTANCE OptionResources() override;
  CPropertyPage* PlacesPage() override { return &m_reportPage; }
};

// The options sheet run modally without parent on the page of that index, the tool's resources
// current.
void ShowNuvantaOptions(int page);
