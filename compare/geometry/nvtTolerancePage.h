// The page of the face comparison's two tolerances: the position tolerance (a length in model
// units) and the angle tolerance (radians), each in a unit-aware edit with a logarithmic
// slider. The geometry compare tool's options sheet shows it; the document compare control
// shows the same page in its own options dialog. The page reads the tool's settings when it is
// initialised and writes them (in memory) on OK.
#pragma once

#include "controls/fontHelperImpl_c.h"
#include "controls/qmEdit.h"
#include "controls/qmSliderCtrl.h"
#include "platform/mfc/CPropertySheet.h"

class qmCvAngleUnit;
class qmCvLengthUnit;

// A tolerance edit: a qmEdit whose range message comes from the geometry compare tool's
// language file.
class nvtToleranceEdit : public qmEdit {
 public:
  void ShowRangeMessage() override;
};

class nvtTolerancePage : public CPropertyPage, public fontHelperImpl_c {
  DECLARE_DYNCREATE(nvtTolerancePage)

 public:
  enum { IDD = 327 };
  enum {
    IDC_ANGLE_SLIDER = 1025,
    IDC_ANGLE_EDIT = 1027,
    IDC_DEFAULTS = 1044,
    IDC_POSITION_SLIDER = 1097,
    IDC_POSITION_EDIT = 1098,
  };
  static constexpr UINT kHelpTopic = 1010;
  static constexpr int kRangeMessage = 2810;
  static constexpr double kPositionMinimum = 1e-8;
  static constexpr double kPositionMaximum = 0.01;
  // 1e-8 and 1e-4 degrees in radians.
  static constexpr double kAngleMinimum = 1.7453292519943295e-10;
  static constexpr double kAngleMaximum = 1.7453292519943296e-06;
  static constexpr double kDefaultPosition = 0.0001;
  static constexpr double kDefaultAngle = 1e-9;
  static constexpr int kShownDecimals = 8;

  nvtTolerancePage();
  ~nvtTolerancePage() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Button 1044: the default tolerances shown, the page marked modified.
  void OnDefaults();

  double angleTolerance = 0.0;
  double positionTolerance = 0.0;
  nvtToleranceEdit angleEdit;
  nvtToleranceEdit positionEdit;
  qmSliderCtrl angleSlider;
  qmSliderCtrl positionSlider;
  qmCvAngleUnit* angleUnit = nullptr;
  qmCvLengthUnit* lengthUnit = nullptr;

  DECLARE_MESSAGE_MAP()

 protected:
  // The application's length and angle unit options set to eight decimals and given to the
  // page's formatters (made on the host application when missing).
  void SetUpUnits();
  void OnModified();
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
};
