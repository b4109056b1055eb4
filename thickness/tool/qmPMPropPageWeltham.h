// The wall-thickness tool's property-manager page: target thickness, thin or thick analysis,
// limit, corners, resolution, colours, the body and face selection of a part with several
// bodies, the run and report buttons and the colour-bar legend of the last run. A run goes
// through the page holder to the document; the page reads the result's range back to label
// its colour bar.
#pragma once

#include <vector>

#include "framework/QMFpArray.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "ui/qmPMPageCtrl.h"
#include "ui/qmPMPropPage.h"

struct IBody2;
struct IFace2;
struct ISelectionMgr;
class qmwltPageHolder;
class qmwltCvDoc;

// Control ids of the page.
enum qmwltPageControl {
  kWltCtlGroupParams = 1,
  kWltCtlTarget = 2,
  kWltCtlRun = 4,
  kWltCtlGroupDisplay = 5,
  kWltCtlFullRange = 6,
  kWltCtlThin = 7,
  kWltCtlThick = 8,
  kWltCtlLimitLabel = 9,
  kWltCtlLimit = 10,
  kWltCtlTargetColourLabel = 11,
  kWltCtlTargetColourButton = 12,
  kWltCtlBarLabel = 13,
  kWltCtlExtremeLabel = 14,
  kWltCtlExtremeColourButton = 15,
  kWltCtlExtremeSample = 16,
  kWltCtlBodyLabel = 17,
  kWltCtlBodyBox = 18,
  kWltCtlFaceLabel = 19,
  kWltCtlFaceBox = 20,
  kWltCtlGroupSelection = 21,
  kWltCtlSelectionLabel = 22,
  kWltCtlCorners = 26,
  kWltCtlColourBar = 28,
  kWltCtlTargetSample = 29,
  kWltCtlResolution = 30,
  kWltCtlResolutionLabel = 31,
  kWltCtlReport = 33,
  kWltCtlContinuous = 34,
  kWltCtlBanded = 35,
  kWltCtlBandCount = 36,
  kWltCtlSeeThrough = 37,
};

class qmPMPropPageWeltham : public qmPMPropPage {
 public:
  qmPMPropPageWeltham(ICorvane* app, qmwltPageHolder* holder, const CString& title, int options, int show);
  ~qmPMPropPageWeltham() override;

  void Create(ICorvane* app) override;
  void OnAfterClose() override;
  void OnHelp(short* handled) override;
  void OnCheckBoxChanged(int id, short checked) override;
  void OnOptionChanged(int id) override;
  void OnButtonPressed(int id) override;
  void OnNumberChanged(int id, double value) override;
  void OnSelectionListChanged(int id, int count) override;
  void OnSliderChanged(int id, double value) override;

  void RunCommand();
  void UpdateResolution();
  // save: controls into the page copy and the live parameters; otherwise the other way.
  void TransferParams(bool save);
  qmwltAnalysisParams* GetParams() { return m_pParams; }
  // 0 thin, 1 thick, -1 when the two options do not say.
  int GetAnalysisType();
  void UpdateRunButton();

  // Selection (the body box takes one body, the face box faces of it).
  void GetSelectedBodies(QMFpArray<IBody2*>& list);
  void GetSelectedFaces(QMFpArray<IFace2*>& list);
  bool HasSelectedBody();
  void CacheSelection();
  void ReleaseSelectionLists();
  void FilterInitialSelection(ISelectionMgr* manager);
  void RestoreSelection();
  bool HasSeveralBodies() const { return m_bSeveralBodies != 0; }
  // The notification guard around the page's own selection changes.
  int& SelectionGuard() { return m_bInSelectionChange; }

  // Colours and the legend.
  void UpdateLegend();
  // A label of the scale: a value in the document's unit and the unit's name.
  static CString FormatLegendLabel(double value, const CString& unit);
  void UpdateColorBar();
  // Buttons 12 and 15: the colour dialog on the sample's colour; nothing changes on cancel.
  void PickTargetColor();
  void PickExtremeColor();
  void UpdateColorControls(bool fullRange);
  void OnColorModeChanged();
  void OnBandCountChanged(int count);
  long GetSampleColor(qmPMPageActiveXCtrl* sample);
  void SetSampleColor(qmPMPageActiveXCtrl* sample, long color);
  bool PickSampleColor(qmPMPageActiveXCtrl* sample);
  void SetColorBarLabels(const VARIANT& labels);
  void SetColorBarBandCount(short count);
  bool SaveColorBarImage(const CString& path);
  // The bar's marks unset (once, when the page is built).
  void ResetColorBarMarks();

  // The control of an id (null for none); for the tests and cvhost.
  qmPMPageCtrl* GetControl(int id) const;
  qmwltPageHolder* GetHolder() const { return m_pHolder; }

 private:
  friend class CSelBoxStatus;
  qmwltCvDoc* Document() const;
  void SelectThinAnalysis();
  void SelectThickAnalysis();
  void KeepLimitAboveTarget();
  void OnSeeThroughChanged();
  void OnReportButton();
  void ApplyUnitIncrement();
  void SetTexts();
  void SetUpSlider();
  // Selects the entity again with a mark (the guard is the caller's).
  static bool SelectWithMark(IUnknown* entity, long mark);
  // The face's body when it answers zero to the body state query and is in the list.
  static bool FaceLiesOn(IFace2* face, const QMFpArray<IBody2*>& bodies);

  qmwltPageHolder* m_pHolder;
  qmPMPageGroupCtrl* m_pGroupParams;
  qmPMPageLinNumCtrl* m_pTarget;
  qmPMPageBtnCtrl* m_pRun;
  qmPMPageGroupCtrl* m_pGroupDisplay;
  qmPMPageCheckCtrl* m_pFullRange;
  qmPMPageCheckCtrl* m_pSeeThrough;
  qmPMPageRadioBtnCtrl* m_pThin;
  qmPMPageRadioBtnCtrl* m_pThick;
  qmPMPageLabelCtrl* m_pLimitLabel;
  qmPMPageLinNumCtrl* m_pLimit;
  qmPMPageBtnCtrl* m_pTargetColourButton;
  qmPMPageLabelCtrl* m_pTargetColourLabel;
  qmPMPageCheckCtrl* m_pCorners;
  qmPMPageGroupCtrl* m_pGroupSelection;
  qmPMPageActiveXCtrl* m_pColourBar;
  qmPMPageLabelCtrl* m_pBarLabel;
  qmPMPageActiveXCtrl* m_pTargetSample;
  qmPMPageLabelCtrl* m_pExtremeLabel;
  qmPMPageRadioBtnCtrl* m_pContinuous;
  qmPMPageRadioBtnCtrl* m_pBanded;
  qmPMPageIntegerNumCtrl* m_pBandCount;
  qmPMPageActiveXCtrl* m_pExtremeSample;
  qmPMPageBtnCtrl* m_pExtremeColourButton;
  qmPMPageLabelCtrl* m_pBodyLabel;
  qmPMPageSelectionBoxCtrl* m_pBodyBox;
  qmPMPageLabelCtrl* m_pFaceLabel;
  qmPMPageSelectionBoxCtrl* m_pFaceBox;
  qmPMPageLabelCtrl* m_pSelectionLabel;
  qmPMPageSliderControl* m_pResolution;
  qmPMPageLabelCtrl* m_pResolutionLabel;
  qmPMPageBtnCtrl* m_pReport;
  qmwltAnalysisParams* m_pParams;
  int m_bFirstSelectionHandled = 0;
  int m_bInSelectionChange = 0;
  int m_bSeveralBodies = 0;
  QMFpArray<IFace2*> m_cachedFaces;
  QMFpArray<IBody2*> m_cachedBodies;
  CString m_bitmapFiles[4];
  ISelectionMgr* m_pSelectionMgr = nullptr;
};

// While it lives, entities the page selects land in the body box (kind 1) or the face box
// (kind 2); the box that had the focus before gets it back at the end.
class CSelBoxStatus {
 public:
  CSelBoxStatus(qmPMPropPageWeltham* page, int kind);
  virtual ~CSelBoxStatus();
  CSelBoxStatus(const CSelBoxStatus&) = delete;
  CSelBoxStatus& operator=(const CSelBoxStatus&) = delete;

 private:
  qmPMPropPageWeltham* m_pPage;
  int m_nPrevious;
};
