/*
 * Builds the wall-thickness property page, keeps its dependent controls consistent and starts the
 * analysis. The constructor makes the control objects, Create puts them on the host page, and
 * TransferParams(false) fills them from the page's own parameter record. The event handlers then
 * adjust limit, colours and resolution as the user edits. RunCommand saves the controls with
 * TransferParams(true), which also updates the application's live record, caches the selected
 * bodies and faces, hands them to the page holder and reloads the controls. The order matters
 * throughout, because many helpers read the state of a control and not the record.
 */
#include "thickness/tool/qmPMPropPageWeltham.h"

#include <cmath>

#include "controls/qmCvLengthUnit.h"
#include "framework/CHelpDispatcher.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IBody2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/Files.h"
#include "thickness/tool/qmwltAnalysisRunner.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltReportGenerator.h"
#include "thickness/tool/qmwltPageHolder.h"
#include "thickness/tool/qmwltRenderer.h"
#include "ui/CSpectrolCtrlDriver.h"
#include "ui/ResourceStrings.h"
#include "ui/qmCvJpegUtils.h"

namespace {

// The two selection boxes share one selection manager, so each needs a mark of its own to tell its
// picks from the other's.
constexpr long kBodyMark = 32;
constexpr long kFaceMark = 64;
constexpr int kStrStatus = 562;
constexpr int kStrResolutionSize = 558;
constexpr int kHelpTopicPage = 1071;
constexpr int kPageBitmaps[4] = {342, 344, 345, 346};
constexpr long kWltTitleBitmap = 335;

// Resolution 40, 60, 80 for slider positions 1, 2, 3.
long SliderPositionOf(double resolution) {
  // Exact comparison works because TransferParams stores 20 + 20 * position, which is exact for
  // these small whole numbers: position 2 gives 60. A resolution from elsewhere, such as 50, has
  // no position and gives -1.
  if (resolution == 40.0) return 1;
  if (resolution == 60.0) return 2;
  if (resolution == 80.0) return 3;
  return -1;
}

// The sizes (millimetres) a slider position stands for: A alone, B and C with corners.
struct ResolutionSizes {
  double a, b, c;
};
// Indexed by slider position minus one, from coarse to fine. UpdateResolution divides the values
// by 1000 before it stores them as tolerances.
constexpr ResolutionSizes kResolutionSizes[3] = {{0.025, 0.02, 0.01}, {0.015, 0.01, 0.01}, {0.005, 0.0035, 0.003}};

// Both strings are allocated and freed here, so they are valid only for the duration of the
// SetClassID call.
void SetProgIdOf(qmPMPageActiveXCtrl* holder, const char* progId) {
  BSTR id = SysAllocStringFrom(progId);
  BSTR none = SysAllocStringFrom("");
  holder->SetClassID(id, none);
  SysFreeString(id);
  SysFreeString(none);
}

}  // namespace

qmPMPropPageWeltham::qmPMPropPageWeltham(ICorvane* app, qmwltPageHolder* holder, const CString& title, int options,
                                         int show)
    : qmPMPropPage(app, title, options), m_pHolder(holder) {
  // The page edits this record of its own; the application's live record changes only when
  // TransferParams saves.
  m_pParams = new qmwltAnalysisParams;
  qmwltCvDoc* doc = Document();
  if (doc) {
    QMFpArray<IBody2*> bodies;
    // Only the yes or no answer is kept. The bodies arrive with references, which are given back
    // right away.
    m_bSeveralBodies = doc->CollectBodies(bodies, 0, 0) ? 1 : 0;
    for (IBody2* b : bodies)
      if (b) b->Release();
    if (IModelDoc2* model = doc->GetModelDoc2()) {
      // This reference is kept for the life of the page and released in the destructor, while the
      // model's own is released at once.
      model->GetSelectionManager(&m_pSelectionMgr);
      model->Release();
    }
    if (m_pSelectionMgr) FilterInitialSelection(m_pSelectionMgr);
  }
  const double metric = GetLinearIncrement();
  m_pGroupParams = new qmPMPageGroupCtrl(kWltCtlGroupParams, "", 8);
  m_pTarget = new qmPMPageLinNumCtrl(kWltCtlTarget, "", 1000.0, 1e-7, metric, 1);
  m_pRun = new qmPMPageBtnCtrl(kWltCtlRun, "", "");
  m_pGroupDisplay = new qmPMPageGroupCtrl(kWltCtlGroupDisplay, "", 0);
  m_pFullRange = new qmPMPageCheckCtrl(kWltCtlFullRange, "", "");
  m_pSeeThrough = new qmPMPageCheckCtrl(kWltCtlSeeThrough, "", "");
  m_pThin = new qmPMPageRadioBtnCtrl(kWltCtlThin, "", "");
  m_pThick = new qmPMPageRadioBtnCtrl(kWltCtlThick, "", "");
  m_pLimitLabel = new qmPMPageLabelCtrl(kWltCtlLimitLabel, "");
  // The limit's 2000 is twice the target's 1000, so the doubled target that KeepLimitAboveTarget
  // writes still fits at the top of the range.
  m_pLimit = new qmPMPageLinNumCtrl(kWltCtlLimit, "", 2000.0, 1e-7, metric, 1);
  m_pTargetColourButton = new qmPMPageBtnCtrl(kWltCtlTargetColourButton, "", "");
  m_pTargetColourLabel = new qmPMPageLabelCtrl(kWltCtlTargetColourLabel, "");
  m_pCorners = new qmPMPageCheckCtrl(kWltCtlCorners, "", "");
  m_pGroupSelection = new qmPMPageGroupCtrl(kWltCtlGroupSelection, "", 8);
  m_pColourBar = new qmPMPageActiveXCtrl(kWltCtlColourBar, "");
  m_pBarLabel = new qmPMPageLabelCtrl(kWltCtlBarLabel, "");
  m_pTargetSample = new qmPMPageActiveXCtrl(kWltCtlTargetSample, "");
  m_pExtremeLabel = new qmPMPageLabelCtrl(kWltCtlExtremeLabel, "");
  m_pContinuous = new qmPMPageRadioBtnCtrl(kWltCtlContinuous, "", "");
  m_pBanded = new qmPMPageRadioBtnCtrl(kWltCtlBanded, "", "");
  m_pBandCount = new qmPMPageIntegerNumCtrl(kWltCtlBandCount, "", 8.0, 1.0, 1.0, 1);
  m_pExtremeSample = new qmPMPageActiveXCtrl(kWltCtlExtremeSample, "");
  m_pExtremeColourButton = new qmPMPageBtnCtrl(kWltCtlExtremeColourButton, "", "");
  m_pBodyLabel = new qmPMPageLabelCtrl(kWltCtlBodyLabel, "");
  // The selection boxes are handed the selection manager on construction, so it has to be fetched
  // before this point. It is null when the page has no document.
  m_pBodyBox = new qmPMPageSelectionBoxCtrl(kWltCtlBodyBox, "", m_pSelectionMgr, kBodyMark);
  m_pFaceLabel = new qmPMPageLabelCtrl(kWltCtlFaceLabel, "");
  m_pFaceBox = new qmPMPageSelectionBoxCtrl(kWltCtlFaceBox, "", m_pSelectionMgr, kFaceMark);
  m_pSelectionLabel = new qmPMPageLabelCtrl(kWltCtlSelectionLabel, "");
  m_pResolution = new qmPMPageSliderControl(kWltCtlResolution, "", "");
  m_pResolutionLabel = new qmPMPageLabelCtrl(kWltCtlResolutionLabel, "");
  m_pReport = new qmPMPageBtnCtrl(kWltCtlReport, "", "");

  // Needs every control object to exist, since it calls them without checking each one.
  Create(app);
  ApplyUnitIncrement();
  if (show) qmPMPropPage::Show();
  // The picture files serve only while the page is built and shown; Create passes their paths to
  // the body box, so they cannot be deleted earlier.
  for (CString& file : m_bitmapFiles)
    if (!file.IsEmpty()) DeleteFile(file);
  ResetColorBarMarks();
  m_pGroupDisplay->SetVisible(true);
  // Fills the controls from the page's record. It comes after Create because it also runs the
  // handlers that enable, colour and label the controls.
  TransferParams(false);
  if (m_bSeveralBodies) m_pBodyBox->SetSelectionFocus();
  if (qmwltCvApp* app = GetWltApp()) {
    CResHandleScope scope;
    app->SetStatusBarText(StatusBarSlot(), LoadResString(kStrStatus));
  }
  ReleaseSelectionLists();
}

// Deletes the controls before releasing the selection manager that the two selection boxes were
// given. The list must name the same controls as the one in GetControl: a new control goes into
// both.
qmPMPropPageWeltham::~qmPMPropPageWeltham() {
  for (qmPMPageCtrl* control : std::initializer_list<qmPMPageCtrl*>{
           m_pGroupParams, m_pTarget, m_pRun, m_pGroupDisplay, m_pFullRange, m_pSeeThrough, m_pThin, m_pThick,
           m_pLimitLabel, m_pLimit, m_pTargetColourButton, m_pTargetColourLabel, m_pCorners, m_pGroupSelection,
           m_pColourBar, m_pBarLabel, m_pTargetSample, m_pExtremeLabel, m_pContinuous, m_pBanded, m_pBandCount,
           m_pExtremeSample, m_pExtremeColourButton, m_pBodyLabel, m_pBodyBox, m_pFaceLabel, m_pFaceBox,
           m_pSelectionLabel, m_pResolution, m_pResolutionLabel, m_pReport})
    delete control;
  delete m_pParams;
  ReleaseSelectionLists();
  if (m_pSelectionMgr) m_pSelectionMgr->Release();
  ReleaseStatusBar();
}

// Searches the list in order and gives null for an unknown id, so callers have to check the
// result.
qmPMPageCtrl* qmPMPropPageWeltham::GetControl(int id) const {
  for (qmPMPageCtrl* control : std::initializer_list<qmPMPageCtrl*>{
           m_pGroupParams, m_pTarget, m_pRun, m_pGroupDisplay, m_pFullRange, m_pSeeThrough, m_pThin, m_pThick,
           m_pLimitLabel, m_pLimit, m_pTargetColourButton, m_pTargetColourLabel, m_pCorners, m_pGroupSelection,
           m_pColourBar, m_pBarLabel, m_pTargetSample, m_pExtremeLabel, m_pContinuous, m_pBanded, m_pBandCount,
           m_pExtremeSample, m_pExtremeColourButton, m_pBodyLabel, m_pBodyBox, m_pFaceLabel, m_pFaceBox,
           m_pSelectionLabel, m_pResolution, m_pResolutionLabel, m_pReport})
    if (control && control->GetId() == id) return control;
  return nullptr;
}

qmwltCvDoc* qmPMPropPageWeltham::Document() const { return m_pHolder ? m_pHolder->GetDocument() : nullptr; }

// Adds each group to the page before asking for its host group, and then the controls to that
// group. Without a host page it returns early and nothing is added, a state GetAnalysisType
// recognises through IsAdded and reports as -1.
void qmPMPropPageWeltham::Create(ICorvane* app) {
  if (!GetHostPage() || !m_pGroupParams) return;
  CResHandleScope scope;
  qmwltCvApp* wlt = GetWltApp();
  const qmwltAnalysisParams* live = wlt ? wlt->GetAnalysisParams() : nullptr;
  IPropertyManagerPage2* page = GetHostPage();

  m_pGroupParams->SetTitle(LoadResString(533));
  m_pGroupParams->AddToPage(page);
  IPropertyManagerPageGroup* params = m_pGroupParams->GetHostGroup();
  m_pTarget->AddToGroup(params);
  m_pTarget->ApplyRange();
  m_pTarget->SetPictureLabel(14);
  if (live) m_pTarget->SetValue(live->TargetThickness);
  // Stops at the first picture that cannot be written, leaving that name and the later ones empty.
  // The body box checks for empty names before it uses its pictures.
  for (int i = 0; i < 4; ++i)
    if (!qmCvJpegUtils::CreateBitmapFile(UINT(kPageBitmaps[i]), m_bitmapFiles[i])) {
      // Emptied so that the clean-up in the constructor passes over it.
      m_bitmapFiles[i].Empty();
      break;
    }
  m_pThin->AddToGroup(params);
  m_pThin->SetStyle(1);
  m_pThick->AddToGroup(params);
  m_pLimitLabel->AddToGroup(params);
  m_pLimitLabel->SetLeft(20);
  m_pLimit->AddToGroup(params);
  m_pLimit->ApplyRange();
  if (live) {
    m_pLimit->SetValue(live->ThickRegionLimit);
    m_pParams->UserDefinedTargetColor = live->UserDefinedTargetColor;
  }
  m_pCorners->AddToGroup(params);
  // Limit and corners have a meaning only for the thick analysis, so they start disabled for type
  // 0, as SelectThinAnalysis leaves them.
  if (live && live->AnalysisType == 0) {
    m_pLimitLabel->SetEnabled(false);
    m_pLimit->SetEnabled(false);
    m_pCorners->SetEnabled(false);
  }
  m_pRun->AddToGroup(params);
  m_pReport->AddToGroup(params);
  // Hidden until RunCommand finds that the document has a result to report on.
  m_pReport->SetVisible(false);

  m_pGroupDisplay->SetTitle(LoadResString(536));
  m_pGroupDisplay->AddToPage(page);
  IPropertyManagerPageGroup* display = m_pGroupDisplay->GetHostGroup();
  m_pFullRange->AddToGroup(display);
  m_pSeeThrough->AddToGroup(display);
  m_pTargetColourLabel->AddToGroup(display);
  m_pTargetSample->AddToGroup(display);
  m_pTargetSample->SetWidth(360);
  m_pTargetSample->SetLeft(19);
  m_pTargetSample->SetHeight(14);
  m_pTargetSample->SetTop(26);
  SetProgIdOf(m_pTargetSample, kSpectrolChooserProgId);
  m_pTargetColourButton->AddToGroup(display);
  m_pTargetColourButton->SetWidth(360);
  m_pTargetColourButton->SetTop(54);
  m_pTargetColourButton->SetLeft(46);
  m_pContinuous->AddToGroup(display);
  m_pContinuous->SetStyle(1);
  m_pContinuous->SetCaption(LoadResString(117));
  m_pBanded->AddToGroup(display);
  m_pBanded->SetCaption(LoadResString(118));
  m_pBandCount->AddToGroup(display);
  m_pBandCount->SetTop(40);
  m_pBandCount->ApplyRange();
  m_pBarLabel->AddToGroup(display);
  m_pBarLabel->SetWidth(470);
  m_pColourBar->AddToGroup(display);
  m_pColourBar->SetWidth(490);
  m_pColourBar->SetLeft(15);
  m_pColourBar->SetHeight(90);
  SetProgIdOf(m_pColourBar, kSpectrolBarProgId);
  m_pExtremeLabel->AddToGroup(display);
  m_pExtremeSample->AddToGroup(display);
  m_pExtremeSample->SetWidth(690);
  m_pExtremeSample->SetLeft(19);
  m_pExtremeSample->SetHeight(14);
  m_pExtremeSample->SetTop(26);
  SetProgIdOf(m_pExtremeSample, kSpectrolChooserProgId);
  m_pExtremeColourButton->AddToGroup(display);
  m_pExtremeColourButton->SetWidth(690);
  m_pExtremeColourButton->SetTop(54);
  m_pExtremeColourButton->SetLeft(46);

  m_pGroupSelection->SetTitle(LoadResString(544));
  m_pGroupSelection->AddToPage(page);
  IPropertyManagerPageGroup* selection = m_pGroupSelection->GetHostGroup();
  // With a single body there is nothing to choose, so label and box stay off the page. Their
  // objects exist all the same, and SetTexts and TransferParams still call them.
  if (m_bSeveralBodies) {
    m_pBodyLabel->AddToGroup(selection);
    m_pBodyBox->AddToGroup(selection);
    m_pBodyBox->SetLeft(19);
    m_pBodyBox->SetTop(70);
    long bodyFilter[] = {76};
    m_pBodyBox->SetSelectionFilters(1, bodyFilter);
    m_pBodyBox->SetSelectionColor(1, 103);
    m_pBodyBox->SetMultipleBoxSelect(1);
    if (!m_bitmapFiles[2].IsEmpty() && !m_bitmapFiles[3].IsEmpty() && PathFileExists(m_bitmapFiles[2]) &&
        PathFileExists(m_bitmapFiles[3]))
      m_pBodyBox->SetPictureLabelFiles(m_bitmapFiles[2], m_bitmapFiles[2]);
    m_pBodyBox->SetSingleEntityOnly(1);
    m_pBodyBox->SetMark(kBodyMark);
  }
  m_pFaceLabel->AddToGroup(selection);
  m_pFaceBox->AddToGroup(selection);
  m_pFaceBox->SetHeight(46);
  m_pFaceBox->SetLeft(19);
  m_pFaceBox->SetTop(70);
  long faceFilter[] = {2};
  m_pFaceBox->SetSelectionFilters(1, faceFilter);
  // A second colour is needed only when body picks are shown beside the face picks.
  if (m_bSeveralBodies) m_pFaceBox->SetSelectionColor(1, 105);
  m_pFaceBox->SetMultipleBoxSelect(1);
  m_pFaceBox->SetPictureLabel(6);
  m_pFaceBox->SetMark(kFaceMark);
  m_pSelectionLabel->AddToGroup(selection);
  m_pResolution->AddToGroup(selection);
  m_pResolutionLabel->AddToGroup(selection);
  SetUpSlider();
  if (HMODULE module = wlt ? wlt->GetResourceHandle() : nullptr) SetTitleBitmap(module, kWltTitleBitmap);
  // The controls were constructed with empty texts; most of their captions and tips are filled in
  // here, while the resource scope above is still open.
  SetTexts();
}

void qmPMPropPageWeltham::SetUpSlider() {
  m_pResolution->SetLeft(14);
  m_pResolution->SetWidth(740);
  m_pResolution->SetTop(80);
  m_pResolution->SetStyle(6);
  // The three positions match the rows of kResolutionSizes and the results of SliderPositionOf;
  // changing the range means changing both, and the position checks in the handlers as well.
  m_pResolution->SetRange(1, 3);
  m_pResolution->SetPosition(1);
  m_pResolution->SetLineSize(1);
  m_pResolution->SetTickFrequency(2);
}

// Opens no resource scope of its own, so a caller has to hold one, as Create does.
void qmPMPropPageWeltham::SetTexts() {
  m_pTarget->SetTip(LoadResString(534));
  m_pRun->SetCaption(LoadResString(535));
  m_pFullRange->SetCaption(LoadResString(537));
  m_pSeeThrough->SetCaption(LoadResString(619));
  m_pThin->SetCaption(LoadResString(538));
  m_pThick->SetCaption(LoadResString(539));
  m_pLimitLabel->SetText(LoadResString(540));
  m_pLimit->SetTip(LoadResString(552));
  m_pTargetColourLabel->SetText(LoadResString(541));
  m_pCorners->SetCaption(LoadResString(542));
  m_pTargetColourButton->SetCaption(LoadResString(543));
  m_pBodyLabel->SetText(LoadResString(545));
  m_pFaceLabel->SetText(LoadResString(546));
  m_pSelectionLabel->SetText(LoadResString(547));
  m_pBarLabel->SetText(LoadResString(548));
  m_pExtremeLabel->SetText(LoadResString(549));
  m_pExtremeColourButton->SetCaption(LoadResString(550));
  m_pResolutionLabel->SetText(LoadResString(551));
  m_pReport->SetCaption(LoadResString(571));
}

// Picks the step of the two length fields by the document's unit. Codes 3, 4, 5, 9 and 10 take the
// inch step and the others from 0 to 10 the metric one. If the query fails or the code lies
// outside that range, for example 11, the increment given in the constructor stays.
void qmPMPropPageWeltham::ApplyUnitIncrement() {
  qmwltCvDoc* doc = Document();
  IModelDoc* model = doc ? doc->GetModelDoc() : nullptr;
  if (!model) return;
  long unit = -1;
  double factor = 0.0;
  if (FAILED(model->GetLengthUnit(&unit, &factor))) unit = -1;
  if (unit < 0 || unit > 10) return;
  const bool inch = unit == 3 || unit == 4 || unit == 5 || unit == 9 || unit == 10;
  const double step = inch ? GetLinearIncrementInch() : GetLinearIncrement();
  m_pTarget->SetIncrement(step);
  m_pLimit->SetIncrement(step);
}

void qmPMPropPageWeltham::OnAfterClose() {
  if (m_pHolder) m_pHolder->OnPageClosed();
}

void qmPMPropPageWeltham::OnHelp(short* handled) {
  CHelpDispatcher::GetInstance()->ShowHelp(UINT(kHelpTopicPage), GetLanguageFilePath(2), 15);
  CHelpDispatcher::ReleaseInstance();
  if (handled) *handled = 1;
}

void qmPMPropPageWeltham::OnCheckBoxChanged(int id, short checked) {
  UpdateRunButton();
  if (id == kWltCtlFullRange) UpdateColorControls(checked != 0);
  // Stored at once and not only on a run, because SelectThickAnalysis sets the box from the record
  // when the user returns from thin.
  if (id == kWltCtlCorners) m_pParams->CornersZeroThickness = checked != 0 ? 1 : 0;
  if (id == kWltCtlSeeThrough) OnSeeThroughChanged();
  // The corners option selects other tolerances for the same slider position.
  if (id == kWltCtlCorners) UpdateResolution();
}

void qmPMPropPageWeltham::OnOptionChanged(int id) {
  UpdateRunButton();
  if (id == kWltCtlThin) SelectThinAnalysis();
  if (id == kWltCtlThick) SelectThickAnalysis();
  if (id == kWltCtlContinuous || id == kWltCtlBanded) OnColorModeChanged();
  // Has to follow SelectThickAnalysis: KeepLimitAboveTarget does nothing while the thin button is
  // still checked.
  if (id == kWltCtlThick) KeepLimitAboveTarget();
  // Comes last because the tolerances depend on the analysis type read from the radio buttons.
  UpdateResolution();
}

void qmPMPropPageWeltham::OnButtonPressed(int id) {
  if (id == kWltCtlRun) RunCommand();
  if (id == kWltCtlReport) OnReportButton();
  if (id == kWltCtlTargetColourButton) PickTargetColor();
  if (id == kWltCtlExtremeColourButton) PickExtremeColor();
}

void qmPMPropPageWeltham::OnNumberChanged(int id, double value) {
  UpdateRunButton();
  if (id == kWltCtlTarget || id == kWltCtlLimit) KeepLimitAboveTarget();
  if (id == kWltCtlBandCount) OnBandCountChanged(int(value));
}

void qmPMPropPageWeltham::OnSliderChanged(int id, double) {
  CResHandleScope scope;
  const long position = m_pResolution->GetPosition();
  // Positions 1 to 3 give strings 567 to 569, the low, medium and high texts.
  if (position >= 1 && position <= 3) m_pResolution->SetTip(LoadResString(566 + int(position)));
  UpdateRunButton();
  UpdateResolution();
}

// Reads the type from the buttons and not from the record: 0 for thin, 1 for thick. It gives -1
// when both or neither are checked, or when they are not on the page, so callers must test for 0
// and 1 separately.
int qmPMPropPageWeltham::GetAnalysisType() {
  if (!m_pThin->IsAdded() || !m_pThick->IsAdded()) return -1;
  const bool thin = m_pThin->GetChecked(), thick = m_pThick->GetChecked();
  if (thin && !thick) return 0;
  if (!thin && thick) return 1;
  return -1;
}

// The run button shows only while a body is selected. RunCommand hides it after a successful run,
// and the next edit brings it back through the handlers that call this.
void qmPMPropPageWeltham::UpdateRunButton() { m_pRun->SetVisible(HasSelectedBody()); }

void qmPMPropPageWeltham::SelectThinAnalysis() {
  UpdateRunButton();
  m_pThin->SetChecked(1);
  m_pThick->SetChecked(0);
  m_pLimitLabel->SetEnabled(false);
  m_pLimit->SetEnabled(false);
  m_pCorners->SetEnabled(false);
  // One sample serves both analyses: it shows the minimum colour for thin and the thick-region
  // colour for thick, so each switch has to reload it.
  SetSampleColor(m_pExtremeSample, m_pParams->MinimumThicknessColor);
  UpdateColorBar();
  UpdateColorControls(m_pFullRange->GetChecked());
}

void qmPMPropPageWeltham::SelectThickAnalysis() {
  UpdateRunButton();
  m_pThin->SetChecked(0);
  m_pThick->SetChecked(1);
  // Restores the choice from the record, which survives a spell in thin analysis.
  m_pCorners->SetChecked(short(m_pParams->CornersZeroThickness ? 1 : 0));
  m_pLimitLabel->SetEnabled(true);
  m_pLimit->SetEnabled(true);
  m_pCorners->SetEnabled(true);
  SetSampleColor(m_pExtremeSample, m_pParams->ThickRegionThicknessColor);
  UpdateColorBar();
  UpdateColorControls(m_pFullRange->GetChecked());
}

// Keeps the thick limit strictly above the target. The negated test also catches equality: target
// 3 with limit 3 moves the limit to 6, while target 2 with limit 5 changes nothing. In thin
// analysis the limit is left as it is.
void qmPMPropPageWeltham::KeepLimitAboveTarget() {
  if (m_pThin->GetChecked()) return;
  const double target = m_pTarget->GetValue();
  if (!(target < m_pLimit->GetValue())) m_pLimit->SetValue(2.0 * target);
}

void qmPMPropPageWeltham::OnSeeThroughChanged() {
  // The flag is global and not kept per document, but only this page's document is redrawn here.
  g_wltSeeThrough = m_pSeeThrough->GetChecked() ? 1 : 0;
  if (qmwltCvDoc* doc = Document()) doc->RefreshDisplay();
}

void qmPMPropPageWeltham::OnReportButton() {
  if (qmwltCvDoc* doc = Document()) qmwltReportGenerator(doc).GenerateReport();
}

// Turns the slider position into tolerances and the size shown beside it. Position 1 gives 2 *
// 0.025 = 0.05 mm without corners and 2 * 0.02 + 0.01 = 0.05 mm with them; positions 2 and 3
// likewise show 0.03 and 0.01 either way, so the label stays the same while the stored tolerances
// differ. Outside 1 to 3 the tolerances are not touched.
void qmPMPropPageWeltham::UpdateResolution() {
  CResHandleScope scope;
  const long position = m_pResolution->GetPosition();
  double shown = -1.0;
  if (position >= 1 && position <= 3) {
    const ResolutionSizes& s = kResolutionSizes[position - 1];
    if (GetAnalysisType() == 1 && m_pCorners->GetChecked()) {
      shown = 2.0 * s.b + s.c;
      m_pParams->SecondTolerance = s.b / 1000.0;
      m_pParams->MidSurfaceTolerance = s.c / 1000.0;
    } else {
      shown = 2.0 * s.a;
      // Only the second tolerance is set here; the mid-surface tolerance keeps its last value.
      m_pParams->SecondTolerance = s.a / 1000.0;
    }
  }
  CString size;
  if (qmwltCvDoc* doc = Document(); doc && doc->GetLengthUnit())
    size = doc->GetLengthUnit()->FormatValue(shown / 1000.0, true, false);
  CString text;
  // The resource text itself is the format, so every translation must take exactly one string
  // argument.
  text.Format(LoadResString(kStrResolutionSize).GetString(), size.GetString());
  m_pResolutionLabel->SetText(text);
}

// With save set, moves the controls into the page's record and from there into the live one;
// otherwise fills the controls from the page's record without reading the live one. A new
// parameter needs a line in both halves.
void qmPMPropPageWeltham::TransferParams(bool save) {
  if (!m_pParams) return;
  qmwltAnalysisParams& p = *m_pParams;
  if (save) {
    p.TargetThickness = m_pTarget->GetValue();
    p.FullColorRange = m_pFullRange->GetChecked() ? 1 : 0;
    // May be -1 when the buttons give no clear type; then neither the limit nor an extreme colour
    // is saved and the record keeps the old ones.
    p.AnalysisType = GetAnalysisType();
    if (p.AnalysisType == 1) {
      p.ThickRegionLimit = m_pLimit->GetValue();
      p.CornersZeroThickness = m_pCorners->GetChecked() ? 1 : 0;
    }
    p.FullColorRange = m_pFullRange->GetChecked() ? 1 : 0;
    p.TargetThicknessColor = int(GetSampleColor(m_pTargetSample));
    // The extreme colour is read back only when the full range is off, and only into the field of
    // the current type, so the other type's colour is kept.
    if (p.FullColorRange == 0) {
      if (p.AnalysisType == 0) p.MinimumThicknessColor = int(GetSampleColor(m_pExtremeSample));
      if (p.AnalysisType == 1) p.ThickRegionThicknessColor = int(GetSampleColor(m_pExtremeSample));
    }
    const long position = m_pResolution->GetPosition();
    // The inverse of SliderPositionOf: positions 1, 2 and 3 give 40, 60 and 80.
    if (position >= 1 && position <= 3) p.Resolution = 20.0 + 20.0 * double(position);
    if (m_pBanded->IsAdded() && m_pBandCount->IsAdded()) {
      p.DiscreteColorBand = m_pBanded->GetChecked() ? 1 : 0;
      // A continuous scale is stored as zero bands; a banded one drops any fraction of the count.
      p.NumberOfColorBands = p.DiscreteColorBand ? short(std::trunc(m_pBandCount->GetValue())) : short(0);
    }
    // Must run before the copy below, so that the live record receives the tolerances for the
    // current slider, type and corners.
    UpdateResolution();
    if (qmwltCvApp* app = GetWltApp())
      if (qmwltAnalysisParams* live = app->GetAnalysisParams()) {
        // The live record keeps the face selection the document made of the last run.
        qmwltAnalysisParams copy = p;
        // Taken from the live record before the assignment overwrites it.
        copy.SetSelectedFaceIds(live->SelectedFaceIds, live->SelectedFaceCount);
        *live = copy;
      }
    return;
  }
  m_pTarget->SetValue(p.TargetThickness);
  // Set before the Select calls below, because they read this box to arrange the colour controls.
  m_pFullRange->SetChecked(short(p.FullColorRange ? 1 : 0));
  qmwltCvDoc* doc = Document();
  // A colour the user chose wins. Otherwise the document's preference is shown, or a light grey
  // when there is no document.
  SetSampleColor(m_pTargetSample, p.UserDefinedTargetColor ? p.TargetThicknessColor
                                                           : (doc ? doc->GetUserPreferenceIntegerValue(185) : 0xC0C0C0));
  if (p.FullColorRange == 0) {
    if (p.AnalysisType == 0) SetSampleColor(m_pExtremeSample, p.MinimumThicknessColor);
    if (p.AnalysisType == 1) SetSampleColor(m_pExtremeSample, p.ThickRegionThicknessColor);
  }
  if (p.AnalysisType == 0) SelectThinAnalysis();
  if (p.AnalysisType == 1) {
    SelectThickAnalysis();
    m_pLimit->SetValue(p.ThickRegionLimit);
    m_pCorners->SetChecked(short(p.CornersZeroThickness ? 1 : 0));
  }
  m_pFullRange->SetChecked(short(p.FullColorRange ? 1 : 0));
  UpdateColorControls(p.FullColorRange != 0);
  // Each load switches see-through on, also after a run. Calling the handler brings the global
  // flag and the display into line.
  m_pSeeThrough->SetChecked(1);
  OnSeeThroughChanged();
  m_pResolution->SetPosition(SliderPositionOf(p.Resolution));
  m_pBanded->SetChecked(short(p.DiscreteColorBand ? 1 : 0));
  m_pContinuous->SetChecked(short(p.DiscreteColorBand ? 0 : 1));
  if (p.DiscreteColorBand) {
    m_pBandCount->SetValue(p.NumberOfColorBands);
    m_pBandCount->SetEnabled(true);
    SetColorBarBandCount(p.NumberOfColorBands);
  } else {
    m_pBandCount->SetEnabled(false);
  }
  // Runs the selection handlers by hand, so that whatever depends on the two lists is brought up
  // to date after a load.
  OnSelectionListChanged(kWltCtlFaceBox, 1);
  OnSelectionListChanged(kWltCtlBodyBox, 1);
}

// Saves, runs and reloads in that order. Without a holder, a document or a selected body the
// analysis is skipped, but the controls are still reloaded and the report button follows whatever
// result the document has.
void qmPMPropPageWeltham::RunCommand() {
  qmwltCvApp* app = GetWltApp();
  if (app) app->RecordToolCommand("CMD:Weltham");
  if (auto* active = app ? dynamic_cast<qmwltCvDoc*>(app->GetActiveDoc()) : nullptr) active->RecordJournal("");
  // Saved before the run so that the live record holds what the page shows.
  TransferParams(true);
  // The lists of an earlier call are let go before the current selection is cached.
  ReleaseSelectionLists();
  CacheSelection();
  qmwltCvDoc* doc = Document();
  if (m_pHolder && doc && m_cachedBodies.GetSize() > 0) {
    IBody2* first = m_cachedBodies[0];
    if (m_bSeveralBodies) {
      m_pBodyBox->SetSelectionFocus();
      IBody2* queried = nullptr;
      if (first && SUCCEEDED(first->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(&queried))) && queried) {
        // Other bodies are hidden here only while there is no result yet; with an earlier result,
        // the code after the run changes what is shown.
        if (!doc->HasAnalysisResult()) doc->HideOtherBodies(queried);
        queried->Release();
        if (IModelDoc* model = doc->GetModelDoc()) model->GraphicsRedraw2();
      }
    }
    IBody2* analysed = doc->GetCurrentBody();
    // The body of the previous analysis is held across the run, since it is compared and perhaps
    // hidden afterwards, when the document may have moved on to another one.
    if (analysed) analysed->AddRef();
    // The vectors copy bare pointers and add no references, so the cached lists must not be
    // released until Run has returned.
    std::vector<IBody2*> bodies(m_cachedBodies.begin(), m_cachedBodies.end());
    std::vector<IFace2*> faces(m_cachedFaces.begin(), m_cachedFaces.end());
    m_pHolder->Run(bodies, faces);
    if (m_bSeveralBodies && doc->HasAnalysisResult()) {
      // If A was analysed before and B is picked now, A is hidden and B shown; if the same body is
      // run again, it is only shown. Without a result, visibility stays as it was.
      if (analysed && analysed != first) doc->SetBodyShown(analysed, false);
      doc->SetBodyShown(first, true);
    }
    if (analysed) analysed->Release();
  }
  TransferParams(false);
  ReleaseSelectionLists();
  if (doc && doc->HasAnalysisResult()) {
    UpdateLegend();
    m_pGroupDisplay->SetVisible(true);
    // Must come after TransferParams(false), whose Select calls show the run button again while a
    // body is selected.
    m_pRun->SetVisible(false);
    m_pReport->SetVisible(true);
  } else {
    m_pReport->SetVisible(false);
  }
}
