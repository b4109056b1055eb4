/*
 * Runs a property page on which the user picks geometry checks and thresholds, has them run over
 * the document's bodies and gets the findings as a tree on the same page. The constructor builds
 * the controls, loads the stored settings and shows the page; from then on the check box and
 * button handlers drive it. m_settings is the shared state: ExchangeControls moves it to and from
 * the controls, LoadSettings and SaveSettings to and from the store, and PushCheckRecord passes
 * the effective switches to the application. RunChecks toggles between settings and results, and
 * FillResultTree builds the groups from the pushed switches. AfterClose ends the session and
 * deletes the page, so nothing may use it afterwards.
 */
#include "tools/geometrycheck/qmPMPropPageTlvResults.h"

#include <cmath>

#include "coordination/qmcvAdminInterface.h"
#include "framework/CHelpDispatcher.h"
#include "framework/CResHandleScope.h"
#include "journal/qmMacrocvFile.h"
#include "platform/host/IModelDoc.h"
#include "platform/win/Files.h"
#include "tools/geometrycheck/TolvaneIds.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvCvJournalManager.h"
#include "tools/geometrycheck/qmtlvCvSettings.h"
#include "tools/geometrycheck/qmtlvLibInterface.h"
#include "tools/geometrycheck/qmtlvReportGenerator.h"
#include "tools/geometrycheck/qmtlvTreeNode.h"
#include "platform/host/IBody2.h"
#include "platform/mfc/UserAgent.h"
#include "ui/CKetrovaCtrlDriver.h"
#include "ui/ResourceStrings.h"
#include "ui/qmCvJpegUtils.h"

namespace {

// Settings keep angles in degrees while the angle boxes work in radians: a stored 180 becomes
// exactly kTlvPi in the box.
double ToRadians(double degrees) { return degrees * kTlvPi / 180.0; }
double ToDegrees(double radians) { return radians * 180.0 / kTlvPi; }

// A number box's value; false, leaving `value`, when the box was never added or the host gave
// no number (a box that cannot be read must not overwrite what the user stored).
bool ReadNumber(qmPMPageNumCtrl& box, double& value) {
  IPropertyManagerPageNumberbox* kind = box.GetKindControl();
  if (!kind) return false;
  // The host writes into a local, so a failed or non-finite read never reaches the caller's
  // variable.
  double read = 0.0;
  if (FAILED(kind->GetValue(&read)) || !std::isfinite(read)) return false;
  value = read;
  return true;
}

// A check box's state, under the same rule.
void ReadCheck(qmPMPageCheckCtrl& box, int& value) {
  IPropertyManagerPageCheckbox* kind = box.GetKindControl();
  if (!kind) return;
  SHORT state = 0;
  if (FAILED(kind->GetState(&state))) return;
  // Flags stay strictly 0 or 1: a state of 2, for example, is stored as 0.
  value = state == 1 ? 1 : 0;
}

// Host unit codes for which ApplyLengthIncrement takes the inch step: code 3 gets it, code 2 keeps
// the ordinary linear step.
bool IsImperialLengthUnit(long unit) { return unit == 3 || unit == 4 || unit == 5 || unit == 9 || unit == 10; }

}  // namespace

// The order matters: the wrappers must exist before Create places them, and the settings must be
// loaded and written to the controls before the Enable... calls, which read every control back
// into m_settings.
qmPMPropPageTlvResults::qmPMPropPageTlvResults(ICorvane* host, qmtlvCvDoc* doc, const CString& title, int options,
                                               int show)
    : qmPMPropPage(host, title, options), m_pDoc(doc) {
  // First choice of step for the length boxes; ApplyLengthIncrement replaces it once the
  // document's length unit is known.
  const double lengthStep = GetLinearIncrement();
  const double angleStep = GetAngleIncrement();
  m_pSettingsGroup = std::make_unique<qmPMPageGroupCtrl>(kTlvSettingsGroup, "", 8);
  m_pInsignificantCheck = std::make_unique<qmPMPageCheckCtrl>(kTlvInsignificantCheck, "", "");
  m_pSmallEdgeCheck = std::make_unique<qmPMPageCheckCtrl>(kTlvSmallEdgeCheck, "", "");
  // The upper limit comes before the lower one in these number box constructors.
  m_pSmallEdgeBox = std::make_unique<qmPMPageLinNumCtrl>(kTlvSmallEdgeBox, "", kTlvMaxLength, kTlvMinLength, lengthStep, 1);
  m_pSmallFaceCheck = std::make_unique<qmPMPageCheckCtrl>(kTlvSmallFaceCheck, "", "");
  m_pSmallFaceBox = std::make_unique<qmPMPageLinNumCtrl>(kTlvSmallFaceBox, "", kTlvMaxLength, kTlvMinLength, lengthStep, 1);
  m_pSliverFaceCheck = std::make_unique<qmPMPageCheckCtrl>(kTlvSliverFaceCheck, "", "");
  m_pSliverFaceBox = std::make_unique<qmPMPageLinNumCtrl>(kTlvSliverFaceBox, "", kTlvMaxLength, kTlvMinLength, lengthStep, 1);
  m_pSpacer = std::make_unique<qmPMPageLabelCtrl>(kTlvSpacerLabel, "");
  m_pSharpAnglesCheck = std::make_unique<qmPMPageCheckCtrl>(kTlvSharpAnglesCheck, "", "");
  m_pKnifeEdgeCheck = std::make_unique<qmPMPageCheckCtrl>(kTlvKnifeEdgeCheck, "", "");
  // The angle limits are in radians, like the box itself, so the minimum, held in degrees, is
  // converted while the maximum is already kTlvPi.
  m_pKnifeEdgeBox = std::make_unique<qmPMPageAngNumCtrl>(kTlvKnifeEdgeBox, "", kTlvPi, ToRadians(kTlvMinAngle), angleStep, 1);
  m_pKnifeVertexCheck = std::make_unique<qmPMPageCheckCtrl>(kTlvKnifeVertexCheck, "", "");
  m_pKnifeVertexBox =
      std::make_unique<qmPMPageAngNumCtrl>(kTlvKnifeVertexBox, "", kTlvPi, ToRadians(kTlvMinAngle), angleStep, 1);
  m_pDiscontinuityCheck = std::make_unique<qmPMPageCheckCtrl>(kTlvDiscontinuityCheck, "", "");
  m_pDiscontFaceCheck = std::make_unique<qmPMPageCheckCtrl>(kTlvDiscontFaceCheck, "", "");
  m_pDiscontEdgeCheck = std::make_unique<qmPMPageCheckCtrl>(kTlvDiscontEdgeCheck, "", "");
  m_pResetButton = std::make_unique<qmPMPageBtnCtrl>(kTlvResetButton, "", "");
  m_pRunButton = std::make_unique<qmPMPageBtnCtrl>(kTlvRunButton, "", "");
  m_pResultsGroup = std::make_unique<qmPMPageGroupCtrl>(kTlvResultsGroup, "", 8);
  m_pTreeHolder = std::make_unique<qmPMPageActiveXCtrl>(kTlvTreeHolder, "");
  m_pReportButton = std::make_unique<qmPMPageBtnCtrl>(kTlvReportButton, "", "");
  m_pRunAgainButton = std::make_unique<qmPMPageBtnCtrl>(kTlvRunAgainButton, "", "");

  Create(host);
  // The page opens in its settings, so the results group and the report button stay disabled until
  // ShowResults.
  SetResultsEnabled(0);
  ApplyLengthIncrement();
  // The tool counts as busy from here until AfterClose takes the mark away, not just while a check
  // runs.
  if (qmtlvCvApp* app = GetTlvApp()) app->SetBusy(true);
  if (m_pDoc) m_pDoc->PrepareView();
  LoadSettings();
  // Must come before the Enable... calls below: each of them ends in ExchangeControls(true), and
  // boxes not yet filled would overwrite the loaded settings.
  ExchangeControls(false);
  m_pSmallEdgeCheck->SetChecked(short(m_settings.CheckSmallEdge));
  m_pSmallFaceCheck->SetChecked(short(m_settings.CheckSmallFace));
  m_pSliverFaceCheck->SetChecked(short(m_settings.CheckSliverFace));
  m_pKnifeEdgeCheck->SetChecked(short(m_settings.CheckKnifeEdge));
  m_pKnifeVertexCheck->SetChecked(short(m_settings.CheckKnifeVertex));
  // A threshold box is visible only while its row is ticked, so the visibility has to be derived
  // after the ticks are set.
  ShowRowInputs(*m_pSmallEdgeBox, *m_pSmallEdgeCheck);
  ShowRowInputs(*m_pSmallFaceBox, *m_pSmallFaceCheck);
  ShowRowInputs(*m_pSliverFaceBox, *m_pSliverFaceCheck);
  ShowRowInputs(*m_pKnifeEdgeBox, *m_pKnifeEdgeCheck);
  ShowRowInputs(*m_pKnifeVertexBox, *m_pKnifeVertexCheck);
  EnableInsignificantGeometryRows(m_settings.CheckInsignificantGeometry);
  EnableSharpAngleRows(m_settings.CheckSharpAngles);
  EnableDiscontinuityRows(m_settings.CheckDiscontinuousGeometry);
  if (show) Show();
  // The pictures were handed to the host as files; they are not needed any longer.
  if (!m_strFirstPicture.IsEmpty()) DeleteFile(m_strFirstPicture);
  if (!m_strSecondPicture.IsEmpty()) DeleteFile(m_strSecondPicture);
}

namespace {
// The page whose tree was filled last, not owned here. FillResultTree sets it and the page's
// destructor clears it, but only if it still points to that page, so a newer page is not
// unregistered by an older one.
qmPMPropPageTlvResults* g_pCurrentResultsPage = nullptr;
}  // namespace

qmPMPropPageTlvResults* GetTlvCurrentResultsPage() { return g_pCurrentResultsPage; }
void SetTlvCurrentResultsPage(qmPMPropPageTlvResults* page) { g_pCurrentResultsPage = page; }

qmPMPropPageTlvResults::~qmPMPropPageTlvResults() {
  // No tree node may reach a page that is gone.
  if (g_pCurrentResultsPage == this) g_pCurrentResultsPage = nullptr;
  // The event sink was built with a pointer to the tree driver, so it goes first and never
  // outlives the driver.
  delete m_pTreeSink;
  m_pTreeSink = nullptr;
  delete m_pTreeDriver;
  m_pTreeDriver = nullptr;
  // The nodes belong to whoever emptied the tree (closing, or going back to the settings).
  m_treeNodes.clear();
}

// Puts the controls on the host page and gives them their texts. Without a host page it does
// nothing, and the wrappers stay unattached; ReadNumber and ReadCheck then leave the settings as
// they are.
void qmPMPropPageTlvResults::Create(ICorvane* host) {
  if (!m_pPage) return;
  CResHandleScope scope;
  m_pSettingsGroup->SetTitle(LoadResString(530));
  // The second picture is tried only after the first succeeded. The boxes below use the pictures
  // only when both paths are set, and the constructor deletes the files at the end.
  if (qmCvJpegUtils::CreateBitmapFile(kTlvBmpFirstPicture, m_strFirstPicture))
    qmCvJpegUtils::CreateBitmapFile(kTlvBmpSecondPicture, m_strSecondPicture);

  // One row of the layout. A negative coordinate means that the setter is not called at all, as
  // for the reset button, which gets a left of 18 and a width of 69 but no top.
  struct Placement {
    qmPMPageCtrl* control;
    short top, left, width;  // -1: the host's default
  };
  // Rows are added to the group in this order, which also fixes where the entries without a top of
  // their own stand among the others.
  const Placement settingsRows[] = {
      {m_pInsignificantCheck.get(), 0, 0, -1},  {m_pSmallEdgeCheck.get(), 15, 19, -1},
      {m_pSmallEdgeBox.get(), 30, -1, 79},      {m_pSmallFaceCheck.get(), 55, 19, -1},
      {m_pSmallFaceBox.get(), 75, -1, 79},      {m_pSliverFaceCheck.get(), 95, 19, -1},
      {m_pSliverFaceBox.get(), 115, -1, 79},    {m_pSpacer.get(), -1, -1, -1},
      {m_pSharpAnglesCheck.get(), 155, 0, -1},  {m_pKnifeEdgeCheck.get(), 174, 19, -1},
      {m_pKnifeEdgeBox.get(), 190, -1, 79},     {m_pKnifeVertexCheck.get(), 210, 19, -1},
      {m_pKnifeVertexBox.get(), 230, -1, 79},   {m_pSpacer.get(), -1, -1, -1},
      {m_pDiscontinuityCheck.get(), 270, 0, -1}, {m_pDiscontFaceCheck.get(), 290, 19, -1},
      {m_pDiscontEdgeCheck.get(), 305, 19, -1}, {m_pResetButton.get(), -1, 18, 69},
      {m_pRunButton.get(), -1, 18, 69},
  };
  auto place = [](const Placement& p) {
    if (p.top >= 0) p.control->SetTop(p.top);
    if (p.left >= 0) p.control->SetLeft(p.left);
    if (p.width >= 0) p.control->SetWidth(p.width);
  };
  if (m_pSettingsGroup->AddToPage(m_pPage)) {
    IPropertyManagerPageGroup* group = m_pSettingsGroup->GetHostGroup();
    for (const Placement& p : settingsRows) {
      // The spacer stands twice in the layout; the host takes one control per id, so the
      // second stand adds nothing.
      if (!p.control->AddToGroup(group)) continue;
      place(p);
      // Only the threshold boxes, for lengths and angles alike, pass this cast; check boxes,
      // labels and buttons yield null and are done after placing.
      if (auto* box = dynamic_cast<qmPMPageNumCtrl*>(p.control)) {
        if (!m_strFirstPicture.IsEmpty() && !m_strSecondPicture.IsEmpty())
          box->SetPictureLabelFiles(m_strSecondPicture, m_strFirstPicture);
        // The range is applied only after AddToGroup succeeded, when there is a host control to
        // receive it.
        box->ApplyRange();
      }
    }
  }

  if (qmtlvCvApp* app = GetTlvApp())
    if (HMODULE module = app->GetResourceHandle()) SetTitleBitmap(module, kTlvBmpPage);

  // The wrappers were constructed with empty captions and tips; the real texts are loaded here,
  // inside the resource scope opened at the top of the method.
  m_pInsignificantCheck->SetCaption(LoadResString(507));
  m_pSmallEdgeCheck->SetCaption(LoadResString(470));
  m_pSmallEdgeBox->SetTip(LoadResString(521));
  m_pSmallFaceCheck->SetCaption(LoadResString(475));
  m_pSmallFaceBox->SetTip(LoadResString(522));
  m_pSliverFaceCheck->SetCaption(LoadResString(474));
  m_pSliverFaceBox->SetTip(LoadResString(523));
  m_pSharpAnglesCheck->SetCaption(LoadResString(508));
  m_pKnifeEdgeCheck->SetCaption(LoadResString(469));
  m_pKnifeEdgeBox->SetTip(LoadResString(524));
  m_pKnifeVertexCheck->SetCaption(LoadResString(468));
  m_pKnifeVertexBox->SetTip(LoadResString(525));
  m_pDiscontinuityCheck->SetCaption(LoadResString(509));
  m_pDiscontFaceCheck->SetCaption(LoadResString(513));
  // Strings 389 and 388 also label the two discontinuity groups in FillResultTree, so a change of
  // either text shows both in the tip and in the tree.
  m_pDiscontFaceCheck->SetTip(LoadResString(389));
  m_pDiscontEdgeCheck->SetCaption(LoadResString(514));
  m_pDiscontEdgeCheck->SetTip(LoadResString(388));
  m_pResetButton->SetCaption(LoadResString(505));
  m_pRunButton->SetCaption(LoadResString(528));

  m_pResultsGroup->SetTitle(LoadResString(515));
  if (m_pResultsGroup->AddToPage(m_pPage)) {
    IPropertyManagerPageGroup* group = m_pResultsGroup->GetHostGroup();
    if (m_pTreeHolder->AddToGroup(group)) {
      m_pTreeHolder->SetHeight(150);
      // Both strings belong to this method and are freed right after the call. The control named
      // here is the one CreateResultTree later asks for its dispatch interface.
      BSTR progId = SysAllocStringFrom("KETROVA.KetrovaCtrl.28");
      BSTR second = SysAllocStringFrom("");
      m_pTreeHolder->SetClassID(progId, second);
      SysFreeString(progId);
      SysFreeString(second);
      m_pTreeHolder->SetLeft(10);
    }
    for (qmPMPageBtnCtrl* button : {m_pReportButton.get(), m_pRunAgainButton.get()})
      if (button->AddToGroup(group)) {
        button->SetLeft(18);
        button->SetWidth(69);
      }
    m_pReportButton->SetCaption(LoadResString(512));
    m_pRunAgainButton->SetCaption(LoadResString(529));
  }
}

// Shows the page and puts its title in the status bar. Without a host page neither happens.
void qmPMPropPageTlvResults::Show() {
  if (!m_pPage) return;
  {
    // The inner block ends this scope before the status bar text is loaded, which happens in a
    // scope of its own.
    CResHandleScope scope;
    CResHandleScope::RestoreOutermost();
    qmPMPropPage::Show();
  }
  if (qmtlvCvApp* app = GetTlvApp()) {
    // Declared outside the scope so that the loaded text survives it and the status bar is set
    // after the scope has ended.
    CString text;
    {
      CResHandleScope scope;
      text = LoadResString(kTlvStrPageTitle);
    }
    app->SetStatusBarText(StatusBarSlot(), text);
  }
}

// Final teardown of the page. The order counts: the journal gets its closing lines before it is
// written and is cleared only after that, and the page deletes itself last.
void qmPMPropPageTlvResults::AfterClose() {
  qmtlvCvApp* app = GetTlvApp();
  if (app) app->SetBusy(false);
  // The nodes are deleted here because the destructor merely empties the list without freeing
  // them.
  for (CKetrovaResultNode* node : m_treeNodes) delete node;
  m_treeNodes.clear();
  qmcvAdminInterface* admin = GetTlvAdmin();
  ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
  if (admin) admin->ModifyUnBlock(kTlvToolId, host);
  qmtlvCvJournalManager* journal = app ? app->GetJournalManager() : nullptr;
  if (journal && journal->GetFile()) journal->AppendClosingLines();
  if (admin) {
    admin->UnSkipPlayBack(kTlvToolId, host);
    admin->ReSetToolRunning(kTlvToolId);
  }
  if (journal) {
    if (journal->GetFile()) journal->GetFile()->WriteToJournal();
    journal->Clear();
  }
  if (qmtlvCvDoc* doc = m_pDoc) {
    // Emptied before EndSession, so that code reached from there finds no document on this page
    // any more; the local pointer carries the rest of the work.
    m_pDoc = nullptr;
    doc->EndSession();
    // The document's link is cut only if it still leads to this page; another page registered in
    // the meantime keeps its place.
    if (doc->GetResultsPage() == this) doc->SetResultsPage(nullptr);
  }
  // The page must have been created with new, and no member may be touched after this line.
  delete this;
}

// The tree driver tells which help topic fits: CreateResultTree makes it, and going back to the
// settings deletes it again.
void qmPMPropPageTlvResults::OnHelp(short* handled) {
  const int topic = m_pTreeDriver ? kTlvHelpResults : kTlvHelpSettings;
  const CString file = GetLanguageFilePath(kTlvStrHelpFile);
  CHelpDispatcher::GetInstance()->ShowHelp(UINT(topic), file, 15);
  CHelpDispatcher::ReleaseInstance();
  if (handled) *handled = 1;
}

// Handles three kinds of box: a row with a threshold, which also shows or hides its number box; a
// discontinuity row, which has none; and a group box, which enables or disables the rows below it.
void qmPMPropPageTlvResults::OnCheckBoxChanged(int id, short checked) {
  // Ties a check box id to its controls and, through a pointer to member, to its flag in
  // m_settings, so one loop serves all five threshold rows.
  struct Row {
    int checkId;
    qmPMPageCheckCtrl* check;
    qmPMPageNumCtrl* box;
    int TlvPageSettings::*flag;
  };
  const Row rows[] = {
      {kTlvSmallEdgeCheck, m_pSmallEdgeCheck.get(), m_pSmallEdgeBox.get(), &TlvPageSettings::CheckSmallEdge},
      {kTlvSmallFaceCheck, m_pSmallFaceCheck.get(), m_pSmallFaceBox.get(), &TlvPageSettings::CheckSmallFace},
      {kTlvSliverFaceCheck, m_pSliverFaceCheck.get(), m_pSliverFaceBox.get(), &TlvPageSettings::CheckSliverFace},
      {kTlvKnifeEdgeCheck, m_pKnifeEdgeCheck.get(), m_pKnifeEdgeBox.get(), &TlvPageSettings::CheckKnifeEdge},
      {kTlvKnifeVertexCheck, m_pKnifeVertexCheck.get(), m_pKnifeVertexBox.get(), &TlvPageSettings::CheckKnifeVertex},
  };
  for (const Row& row : rows)
    if (row.checkId == id) {
      // Takes over the state of the whole page first, because UpdateRunButton decides from
      // m_settings and not from the controls.
      ExchangeControls(true);
      ShowRowInputs(*row.box, *row.check);
      ReadCheck(*row.check, m_settings.*row.flag);
      UpdateRunButton();
      return;
    }
  switch (id) {
    case kTlvDiscontFaceCheck:
    case kTlvDiscontEdgeCheck:
      ExchangeControls(true);
      UpdateRunButton();
      break;
    case kTlvInsignificantCheck:
      // The group's own flag is not stored here: EnableRows reads all boxes back, and the group
      // box is among them.
      EnableInsignificantGeometryRows(checked);
      break;
    case kTlvSharpAnglesCheck:
      EnableSharpAngleRows(checked);
      break;
    case kTlvDiscontinuityCheck:
      EnableDiscontinuityRows(checked);
      break;
    default:
      break;
  }
}

// Run and run again share one path; RunChecks finds out from the page's mode whether to start a
// check or to go back to the settings.
void qmPMPropPageTlvResults::OnButtonPressed(int id) {
  if (id == kTlvReportButton) {
    if (m_pDoc) {
      qmtlvReportGenerator report(m_pDoc);
      report.Generate();
    }
  } else if (id == kTlvResetButton) ResetToDefaults();
  else if (id == kTlvRunButton || id == kTlvRunAgainButton) RunChecks();
}

// Starts the checks, or returns to the settings when results are showing. Gives 0 when no check is
// on, there is no document or body, a body is temporary or the library run gives 2. Gives 1 after
// results were shown, and in results mode whichever way the user answers.
int qmPMPropPageTlvResults::RunChecks() {
  CResHandleScope scope;
  qmtlvCvApp* app = GetTlvApp();
  // Recorded before any test, so a run that is declined or turned down further on is recorded as
  // well.
  if (app) app->RecordToolCommand("CMD:Tolvane");
  if (IsResultsMode()) {
    // The second button, No, is the default, so pressing Enter keeps the results. Cancel is
    // treated like No.
    if (AfxMessageBox(LoadResString(kTlvStrBackToSettings), MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
      return 1;
    if (m_pDoc) m_pDoc->ClearSelection();
    SetResultsEnabled(0);
    m_pSettingsGroup->SetVisible(true);
    // Must run while the driver still exists, since it also clears the driver's pointer to the
    // last node; the sink and then the driver follow.
    DeleteTreeNodes();
    delete m_pTreeSink;
    m_pTreeSink = nullptr;
    delete m_pTreeDriver;
    m_pTreeDriver = nullptr;
    if (m_pDoc) m_pDoc->EndSession();
    // Undoes what ShowResults disabled; BackToSettings only takes care of visibility and values.
    m_pRunButton->SetEnabled(true);
    m_pResetButton->SetEnabled(true);
    BackToSettings();
    return 1;
  }
  // Decides from the flags last read by the handlers, and before SaveSettings, so a page with
  // nothing to check changes nothing in the store.
  if (!IsAnyCheckEnabled()) return 0;
  // Also pushes the selection to the application, from which FillResultTree later takes its
  // groups.
  SaveSettings();
  if (!m_pDoc) return 0;
  QMFpArray<IBody2*> bodies;
  m_pDoc->CollectBodies(bodies);
  // Releases the collected body references on every way out below, including the early returns.
  struct Release {
    QMFpArray<IBody2*>& bodies;
    ~Release() {
      for (int i = 0; i < bodies.GetSize(); ++i) bodies[i]->Release();
    }
  } release{bodies};
  if (bodies.GetSize() == 0) {
    // Nothing left to check: the page stays in its settings.
    AfxMessageBox(LoadResString(kTlvStrEmptyPart), MB_OK);
    return 0;
  }
  m_pDoc->BeginSession();
  for (int i = 0; i < bodies.GetSize(); ++i) {
    // A body without the IBody2Ex interface keeps this 0 and counts as not temporary. A single
    // temporary body stops the whole run, even if the others could be checked.
    VARIANT_BOOL temporary = 0;
    IBody2Ex* body = nullptr;
    bodies[i]->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(&body));
    if (body) {
      body->IsTemporaryBody(&temporary);
      body->Release();
    }
    if (temporary) {
      AfxMessageBox(LoadResString(kTlvStrTemporaryBody), MB_OK);
      return 0;
    }
  }
  const int result = m_pDoc->GetLibInterface()->Run(bodies);
  m_pDoc->RefreshDisplay();
  // Only 2 is treated as a run without results; any other value goes on to ShowResults.
  if (result == 2) {
    // The page stays open, and with it the tool stays busy: the command must not start again
    // over it.
    m_pDoc->EndSession();
    return 0;
  }
  ShowResults();
  // The report line is recorded only for a run whose results were shown. The empty second argument
  // goes to SummaryFilePath together with the document's path.
  if (qmtlvCvJournalManager* journal = app ? app->GetJournalManager() : nullptr)
    journal->RecordReportLine(qmtlvLibInterface::SummaryFilePath(m_pDoc->GetPathName(), CString()));
  return 1;
}

// Hides the rows of each group that is switched on, and in any case the three group boxes and the
// two buttons. Rows of a group that is off disappear with the settings group itself, which
// ShowResults hides next.
void qmPMPropPageTlvResults::HideSettingsRows() {
  const TlvPageSettings& s = m_settings;
  if (s.CheckInsignificantGeometry)
    for (qmPMPageCtrl* c : std::initializer_list<qmPMPageCtrl*>{m_pSmallEdgeCheck.get(), m_pSmallEdgeBox.get(),
                                                                m_pSmallFaceCheck.get(), m_pSmallFaceBox.get(),
                                                                m_pSliverFaceCheck.get(), m_pSliverFaceBox.get()})
      c->SetVisible(false);
  m_pInsignificantCheck->SetVisible(false);
  if (s.CheckSharpAngles)
    for (qmPMPageCtrl* c : std::initializer_list<qmPMPageCtrl*>{m_pKnifeEdgeCheck.get(), m_pKnifeEdgeBox.get(),
                                                                m_pKnifeVertexCheck.get(), m_pKnifeVertexBox.get()})
      c->SetVisible(false);
  m_pSharpAnglesCheck->SetVisible(false);
  if (s.CheckDiscontinuousGeometry) {
    m_pDiscontFaceCheck->SetVisible(false);
    m_pDiscontEdgeCheck->SetVisible(false);
  }
  m_pDiscontinuityCheck->SetVisible(false);
  m_pResetButton->SetVisible(false);
  m_pRunButton->SetVisible(false);
}

// Turns the page from settings to results after a completed run; the confirmed branch in RunChecks
// turns it back.
void qmPMPropPageTlvResults::ShowResults() {
  HideSettingsRows();
  m_pSettingsGroup->SetVisible(false);
  m_pResultsGroup->SetVisible(true);
  m_pRunButton->SetEnabled(false);
  m_pResetButton->SetEnabled(false);
  m_pRunAgainButton->SetEnabled(true);
  m_pRunAgainButton->SetVisible(true);
  const TlvPageSettings& s = m_settings;
  // SaveSettings drops a group's flag when none of its rows is ticked. With small edge, small face
  // and sliver face all 0, for instance, the group box may still be ticked, so it is cleared here
  // and its rows are disabled.
  if (!s.CheckInsignificantGeometry) {
    EnableInsignificantGeometryRows(0);
    m_pInsignificantCheck->SetChecked(0);
  }
  if (!s.CheckSharpAngles) {
    EnableSharpAngleRows(0);
    m_pSharpAnglesCheck->SetChecked(0);
  }
  if (!s.CheckDiscontinuousGeometry) {
    EnableDiscontinuityRows(0);
    m_pDiscontinuityCheck->SetChecked(0);
  }
  CreateResultTree();
  SetResultsEnabled(1);
}

// Restores the settings view from m_settings. The values are written to the controls first,
// because the Enable... calls read the controls back.
void qmPMPropPageTlvResults::BackToSettings() {
  ExchangeControls(false);
  EnableInsignificantGeometryRows(m_settings.CheckInsignificantGeometry);
  EnableSharpAngleRows(m_settings.CheckSharpAngles);
  EnableDiscontinuityRows(m_settings.CheckDiscontinuousGeometry);
  for (qmPMPageCtrl* c : std::initializer_list<qmPMPageCtrl*>{
           m_pInsignificantCheck.get(), m_pSharpAnglesCheck.get(), m_pDiscontinuityCheck.get(), m_pSmallEdgeCheck.get(),
           m_pSmallFaceCheck.get(), m_pSliverFaceCheck.get(), m_pKnifeEdgeCheck.get(), m_pKnifeVertexCheck.get()})
    c->SetVisible(true);
  // Threshold boxes are not in the list above: each follows its own tick, so the box of an
  // unticked row stays hidden.
  ShowRowInputs(*m_pSmallEdgeBox, *m_pSmallEdgeCheck);
  ShowRowInputs(*m_pSmallFaceBox, *m_pSmallFaceCheck);
  ShowRowInputs(*m_pSliverFaceBox, *m_pSliverFaceCheck);
  ShowRowInputs(*m_pKnifeEdgeBox, *m_pKnifeEdgeCheck);
  ShowRowInputs(*m_pKnifeVertexBox, *m_pKnifeVertexCheck);
  for (qmPMPageCtrl* c : std::initializer_list<qmPMPageCtrl*>{m_pDiscontFaceCheck.get(), m_pDiscontEdgeCheck.get(),
                                                              m_pResetButton.get(), m_pRunButton.get()})
    c->SetVisible(true);
}

// Wraps the tree control in a driver, fills it and connects its events. Gives false when the
// control or its dispatch interface is not available, in which case no driver is made, or when the
// events cannot be connected.
bool qmPMPropPageTlvResults::CreateResultTree() {
  IUnknown* control = m_pTreeHolder->GetControl();
  if (!control) return false;
  IDispatch* dispatch = nullptr;
  control->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(&dispatch));
  // GetControl's reference is no longer needed once the dispatch interface has been asked for,
  // whether that succeeded or not.
  control->Release();
  if (!dispatch) return false;
  delete m_pTreeDriver;
  m_pTreeDriver = new CKetrovaCtrlDriver(dispatch);  // takes the reference
  FillResultTree();
  // Connected last, so the new sink does not hear of the items being added or of the first node
  // being activated.
  return ConnectTreeEvents(m_pTreeDriver);
}

// Adds one child per record below a group item and a node object for each, where make chooses the
// node class. A group without records stays in the tree with a count of 0 and is not bold.
template <class Record, class MakeNode>
void qmPMPropPageTlvResults::FillGroup(LONGLONG group, const std::vector<Record*>& records, int prefix, MakeNode make) {
  SetGroupCount(group, int(records.size()));
  if (!records.empty()) m_pTreeDriver->SetBold(group, TRUE);
  // Comes after SetGroupCount, so the group's node receives the label that already includes the
  // count.
  AddTreeNode(new qmtlvTreeNode(group, m_pTreeDriver->GetItemText(group)), group);
  const CString prefixText = LoadResString(prefix);
  int n = 1;
  for (Record* record : records) {
    CString text;
    // Numbering starts at 1 and no space is put in between: a prefix P with three records gives
    // P1, P2 and P3, so any gap has to be part of the string resource.
    text.Format("%s%d", prefixText.GetString(), n++);
    const LONGLONG item = m_pTreeDriver->Add(text, group, 0, 0);
    AddTreeNode(make(item, text, record), item);
  }
}

// Rebuilds the tree with one group per check that was on, even if it found nothing. It works from
// the selection pushed to the application, in which a row of a switched-off group is already 0.
void qmPMPropPageTlvResults::FillResultTree() {
  if (!m_pTreeDriver) return;
  CResHandleScope scope;
  m_pTreeDriver->Clear();
  // Registered before any node is created or activated, so that nodes can reach this page.
  SetTlvCurrentResultsPage(this);
  qmtlvCvApp* app = GetTlvApp();
  const TlvCheckSelection* s = app ? app->GetCheckSelection() : nullptr;
  qmtlvLibInterface* driver = m_pDoc ? m_pDoc->GetLibInterface() : nullptr;
  // Without a selection or a library the tree stays cleared and without nodes.
  if (!s || !driver) return;
  // Parent 0 puts the group at the top level; the item returned becomes the parent of its records
  // in FillGroup.
  auto group = [this](int label) { return m_pTreeDriver->Add(LoadResString(label), 0, 0, 0); };
  // The node classes for edges and faces serve several record types: each has its own pointer
  // slot, and the unused slots are null. Here the record goes into the first slot, for knife edges
  // into the second.
  if (s->shortEdgeOn)
    FillGroup(group(385), driver->GetSortedShortEdges(), 440, [](LONGLONG item, const CString& text, DrtShortEdge* r) {
      return new qmtlvEdgeNode(item, text, r, nullptr, nullptr, 1);
    });
  if (s->smallFaceOn)
    FillGroup(group(384), driver->GetSortedSmallFaces(), 439, [](LONGLONG item, const CString& text, DrtSmallFace* r) {
      return new qmtlvFaceNode(item, text, nullptr, r, nullptr, 1);
    });
  if (s->sliverFaceOn)
    FillGroup(group(383), driver->GetSortedSliverFaces(), 439, [](LONGLONG item, const CString& text, DrtSliverFace* r) {
      return new qmtlvFaceNode(item, text, r, nullptr, nullptr, 0);
    });
  if (s->knifeEdgeOn)
    FillGroup(group(386), driver->GetSortedKnifeEdges(), 440,
              [](LONGLONG item, const CString& text, DrtSkewEdgeAngle* r) {
                return new qmtlvEdgeNode(item, text, nullptr, r, nullptr, 0);
              });
  if (s->knifeVertexOn)
    FillGroup(group(387), driver->GetSortedKnifeVertices(), 441,
              [](LONGLONG item, const CString& text, DrtSkewVertexAngle* r) { return new qmtlvVertexNode(item, text, r); });
  if (s->discontinuousFaceOn)
    FillGroup(group(389), driver->GetSortedDiscontinuousFaces(), 439,
              [](LONGLONG item, const CString& text, DrtDiscontinuousFace* r) {
                return new qmtlvFaceNode(item, text, nullptr, nullptr, r, 2);
              });
  if (s->discontinuousEdgeOn)
    FillGroup(group(388), driver->GetSortedDiscontinuousEdges(), 440,
              [](LONGLONG item, const CString& text, DrtDiscontinuousEdge* r) {
                return new qmtlvEdgeNode(item, text, nullptr, nullptr, r, 2);
              });
  // Starts with the first group active and remembered as the last node, so there is a current node
  // before the user clicks. An empty tree has no root to ask for.
  if (m_pTreeDriver->GetCount() > 0)
    if (CKetrovaResultNode* first = m_pTreeDriver->GetNode(m_pTreeDriver->GetRootItem())) {
      first->Activate();
      m_pTreeDriver->m_pLastNode = first;
    }
}

// Puts the count in front of the item's present text as format arguments, number first and then
// text. Call it once per item: a second call would wrap the label that already carries a count. A
// negative count leaves the text alone.
void qmPMPropPageTlvResults::SetGroupCount(LONGLONG item, int count) {
  if (count < 0) return;
  CString text;
  text.Format(LoadResString(kTlvStrGroupItem), count, m_pTreeDriver->GetItemText(item).GetString());
  m_pTreeDriver->SetItemText(item, text);
}

// The driver gets the link from item to node, while the page's list is what the nodes are later
// deleted from. A node added by any other way would not be freed.
void qmPMPropPageTlvResults::AddTreeNode(CKetrovaResultNode* node, LONGLONG item) {
  m_pTreeDriver->SetNode(item, node);
  m_treeNodes.push_back(node);
}

void qmPMPropPageTlvResults::DeleteTreeNodes() {
  for (CKetrovaResultNode* node : m_treeNodes) delete node;
  m_treeNodes.clear();
  // The remembered node has just been deleted, so the pointer must not stay behind.
  if (m_pTreeDriver) m_pTreeDriver->m_pLastNode = nullptr;
}

// Replaces the event sink with one for the given driver. A null driver, or one without a dispatch
// pointer, fails before the old sink is touched.
bool qmPMPropPageTlvResults::ConnectTreeEvents(CKetrovaCtrlDriver* driver) {
  IID events{};
  if (!halvory::com::TryParseGuid("{736ABEB9-B2E2-4F93-B6A2-81B57AB33BB0}", events) || !driver || !driver->m_lpDispatch) return false;
  IUnknown* unknown = nullptr;
  driver->m_lpDispatch->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(&unknown));
  if (!unknown) return false;
  delete m_pTreeSink;
  m_pTreeSink = new CKetrovaEventSink(driver, unknown, events);
  unknown->Release();
  return m_pTreeSink->Advise() != 0;
}

// Gives 0 when this page's document is the active one, otherwise 1 after telling the user. A page
// that has lost its document also gets the message, with an empty title.
int qmPMPropPageTlvResults::CheckActiveDocument() {
  qmtlvCvApp* app = GetTlvApp();
  if (m_pDoc && app && app->GetActiveDoc() == m_pDoc) return 0;
  CResHandleScope scope;
  CString message;
  message.Format(LoadResString(kTlvStrNotActive), m_pDoc ? m_pDoc->GetDocumentTitle().GetString() : "");
  AfxMessageBox(message, MB_OK);
  return 1;
}

// The key names must match those in SaveSettings, or a stored value would not be found again.
// Without an application or a store m_settings stays as it is, and the selection is pushed all the
// same.
void qmPMPropPageTlvResults::LoadSettings() {
  qmtlvCvApp* app = GetTlvApp();
  qmtlvCvSettings* settings = app ? app->GetSettings() : nullptr;
  if (settings) {
    TlvPageSettings& s = m_settings;
    settings->GetValue("CheckSmallEdge", s.CheckSmallEdge);
    settings->GetValue("CheckSmallFace", s.CheckSmallFace);
    settings->GetValue("CheckSliverFace", s.CheckSliverFace);
    settings->GetValue("CheckKnifeEdge", s.CheckKnifeEdge);
    settings->GetValue("CheckKnifeVertex", s.CheckKnifeVertex);
    settings->GetValue("CheckDiscontFace", s.CheckDiscontFace);
    settings->GetValue("CheckDiscontEdge", s.CheckDiscontEdge);
    settings->GetValue("CheckInsignificantGeometry", s.CheckInsignificantGeometry);
    settings->GetValue("CheckSharpAngles", s.CheckSharpAngles);
    settings->GetValue("CheckDiscontinuousGeometry", s.CheckDiscontinuousGeometry);
    settings->GetValue("ParamSmallEdge", s.ParamSmallEdge);
    settings->GetValue("ParamSmallFace", s.ParamSmallFace);
    settings->GetValue("ParamSliverFace", s.ParamSliverFace);
    settings->GetValue("ParamKnifeEdge", s.ParamKnifeEdge);
    settings->GetValue("ParamKnifeVertex", s.ParamKnifeVertex);
  }
  PushCheckRecord();
}

// Stores in two passes. Row flags go out first, under the group flags as the user set them; then
// groups without any ticked row are dropped and the group flags and thresholds are stored.
void qmPMPropPageTlvResults::SaveSettings() {
  ExchangeControls(true);
  TlvPageSettings& s = m_settings;
  qmtlvCvApp* app = GetTlvApp();
  qmtlvCvSettings* settings = app ? app->GetSettings() : nullptr;
  if (settings) {
    // A row of a group that is switched off keeps what was stored.
    if (s.CheckInsignificantGeometry) {
      settings->SetValue("CheckSliverFace", s.CheckSliverFace);
      settings->SetValue("CheckSmallFace", s.CheckSmallFace);
      settings->SetValue("CheckSmallEdge", s.CheckSmallEdge);
    }
    if (s.CheckSharpAngles) {
      settings->SetValue("CheckKnifeEdge", s.CheckKnifeEdge);
      settings->SetValue("CheckKnifeVertex", s.CheckKnifeVertex);
    }
    if (s.CheckDiscontinuousGeometry) {
      settings->SetValue("CheckDiscontEdge", s.CheckDiscontEdge);
      settings->SetValue("CheckDiscontFace", s.CheckDiscontFace);
    }
  }
  // Must follow the row pass above: if the group is on and all three rows were just unticked,
  // those zeros still have to be stored, and clearing the group flag earlier would skip them.
  if (!s.CheckSliverFace && !s.CheckSmallFace && !s.CheckSmallEdge) s.CheckInsignificantGeometry = 0;
  if (!s.CheckKnifeEdge && !s.CheckKnifeVertex) s.CheckSharpAngles = 0;
  if (!s.CheckDiscontEdge && !s.CheckDiscontFace) s.CheckDiscontinuousGeometry = 0;
  if (settings) {
    settings->SetValue("CheckInsignificantGeometry", s.CheckInsignificantGeometry);
    settings->SetValue("CheckSharpAngles", s.CheckSharpAngles);
    settings->SetValue("CheckDiscontinuousGeometry", s.CheckDiscontinuousGeometry);
    // Thresholds are stored even for groups and rows that are off. The two knife values are in
    // degrees.
    settings->SetValue("ParamSliverFace", s.ParamSliverFace);
    settings->SetValue("ParamSmallFace", s.ParamSmallFace);
    settings->SetValue("ParamSmallEdge", s.ParamSmallEdge);
    settings->SetValue("ParamKnifeEdge", s.ParamKnifeEdge);
    settings->SetValue("ParamKnifeVertex", s.ParamKnifeVertex);
  }
  PushCheckRecord();
}

// Joins each row flag with its group's flag, so readers of the selection need not know the groups:
// with CheckSharpAngles 0 and CheckKnifeEdge 1, knifeEdgeOn becomes 0. Thresholds are passed on
// regardless.
void qmPMPropPageTlvResults::PushCheckRecord() {
  qmtlvCvApp* app = GetTlvApp();
  TlvCheckSelection* record = app ? app->GetCheckSelection() : nullptr;
  if (!record) return;
  const TlvPageSettings& s = m_settings;
  const bool insignificant = s.CheckInsignificantGeometry != 0;
  const bool sharp = s.CheckSharpAngles != 0;
  const bool discontinuous = s.CheckDiscontinuousGeometry != 0;
  record->shortEdgeOn = insignificant ? s.CheckSmallEdge : 0;
  record->smallFaceOn = insignificant ? s.CheckSmallFace : 0;
  record->sliverFaceOn = insignificant ? s.CheckSliverFace : 0;
  record->shortEdgeThreshold = s.ParamSmallEdge;
  record->smallFaceThreshold = s.ParamSmallFace;
  record->sliverFaceThreshold = s.ParamSliverFace;
  record->knifeEdgeOn = sharp ? s.CheckKnifeEdge : 0;
  record->knifeVertexOn = sharp ? s.CheckKnifeVertex : 0;
  // Handed over in degrees, as held in m_settings, not in the radians of the number boxes.
  record->knifeEdgeAngle = s.ParamKnifeEdge;
  record->knifeVertexAngle = s.ParamKnifeVertex;
  record->discontinuousEdgeOn = discontinuous ? s.CheckDiscontEdge : 0;
  record->discontinuousFaceOn = discontinuous ? s.CheckDiscontFace : 0;
  // The page has no number box for the discontinuity checks, so both values are fixed.
  record->discontinuousEdgeValue = -1.0;
  record->discontinuousFaceValue = -1.0;
}

// Changes m_settings alone; the controls follow when ResetToDefaults writes them, and the store
// only at the next SaveSettings.
void qmPMPropPageTlvResults::SetDefaults() { m_settings = TlvPageSettings(); }

// Copies controls to settings when read is true, and settings to controls when it is false. Both
// directions use the same tables, so a new row needs a single entry here.
void qmPMPropPageTlvResults::ExchangeControls(bool read) {
  TlvPageSettings& s = m_settings;
  struct CheckBinding {
    qmPMPageCheckCtrl* box;
    int* value;
  };
  const CheckBinding checks[] = {
      {m_pInsignificantCheck.get(), &s.CheckInsignificantGeometry},
      {m_pSmallEdgeCheck.get(), &s.CheckSmallEdge},
      {m_pSmallFaceCheck.get(), &s.CheckSmallFace},
      {m_pSliverFaceCheck.get(), &s.CheckSliverFace},
      {m_pSharpAnglesCheck.get(), &s.CheckSharpAngles},
      {m_pKnifeEdgeCheck.get(), &s.CheckKnifeEdge},
      {m_pKnifeVertexCheck.get(), &s.CheckKnifeVertex},
      {m_pDiscontinuityCheck.get(), &s.CheckDiscontinuousGeometry},
      {m_pDiscontFaceCheck.get(), &s.CheckDiscontFace},
      {m_pDiscontEdgeCheck.get(), &s.CheckDiscontEdge},
  };
  struct NumberBinding {
    qmPMPageNumCtrl* box;
    double* value;
    bool angle;
  };
  const NumberBinding numbers[] = {
      {m_pSmallEdgeBox.get(), &s.ParamSmallEdge, false},
      {m_pSmallFaceBox.get(), &s.ParamSmallFace, false},
      {m_pSliverFaceBox.get(), &s.ParamSliverFace, false},
      {m_pKnifeEdgeBox.get(), &s.ParamKnifeEdge, true},
      {m_pKnifeVertexBox.get(), &s.ParamKnifeVertex, true},
  };
  if (read) {
    for (const CheckBinding& c : checks) ReadCheck(*c.box, *c.value);
    for (const NumberBinding& n : numbers) {
      double value = 0.0;
      // An unreadable box leaves its setting untouched. Angles are converted on the way: 90
      // degrees stands in the box as about 1.5708 and is read back as 90.
      if (ReadNumber(*n.box, value)) *n.value = n.angle ? ToDegrees(value) : value;
    }
  } else {
    for (const CheckBinding& c : checks) c.box->SetChecked(short(*c.value ? 1 : 0));
    for (const NumberBinding& n : numbers) n.box->SetValue(n.angle ? ToRadians(*n.value) : *n.value);
  }
}

// A group counts only if its own flag and at least one of its rows are set. With the sharp angle
// group off, a ticked knife edge row alone does not make a run possible. It looks at m_settings,
// so read the controls first.
bool qmPMPropPageTlvResults::IsAnyCheckEnabled() const {
  const TlvPageSettings& s = m_settings;
  return (s.CheckInsignificantGeometry && (s.CheckSliverFace || s.CheckSmallEdge || s.CheckSmallFace)) ||
         (s.CheckSharpAngles && (s.CheckKnifeEdge || s.CheckKnifeVertex)) ||
         (s.CheckDiscontinuousGeometry && (s.CheckDiscontEdge || s.CheckDiscontFace));
}

// The button is hidden, not disabled, when there is nothing to run.
void qmPMPropPageTlvResults::UpdateRunButton() { m_pRunButton->SetVisible(IsAnyCheckEnabled()); }

// Asks the check box itself and not m_settings, so it also works before the settings have been
// read back.
void qmPMPropPageTlvResults::ShowRowInputs(qmPMPageNumCtrl& box, qmPMPageCheckCtrl& check) {
  box.SetVisible(check.GetChecked());
}

// Enables or disables the rows, then reads the entire page into m_settings. Whoever has changed
// m_settings must therefore write it to the controls before calling this, or the change is lost.
// Disabled rows keep their ticks and values.
void qmPMPropPageTlvResults::EnableRows(std::initializer_list<qmPMPageCtrl*> rows, int flag) {
  for (qmPMPageCtrl* row : rows) row->SetEnabled(flag != 0);
  ExchangeControls(true);
  UpdateRunButton();
}

// The group's own check box is not in the list: disabling it would leave the user no way to switch
// the group on again.
void qmPMPropPageTlvResults::EnableInsignificantGeometryRows(int flag) {
  EnableRows({m_pSmallEdgeCheck.get(), m_pSmallEdgeBox.get(), m_pSmallFaceCheck.get(), m_pSmallFaceBox.get(),
              m_pSliverFaceCheck.get(), m_pSliverFaceBox.get()},
             flag);
}

void qmPMPropPageTlvResults::EnableSharpAngleRows(int flag) {
  EnableRows({m_pKnifeEdgeCheck.get(), m_pKnifeEdgeBox.get(), m_pKnifeVertexCheck.get(), m_pKnifeVertexBox.get()},
             flag);
}

void qmPMPropPageTlvResults::EnableDiscontinuityRows(int flag) {
  EnableRows({m_pDiscontFaceCheck.get(), m_pDiscontEdgeCheck.get()}, flag);
}

// Chooses the step of the three length boxes by the document's length unit. Without a model, on a
// failed query or for a code outside 0 to 10, the step from the constructor stays.
void qmPMPropPageTlvResults::ApplyLengthIncrement() {
  IModelDoc* model = m_pDoc ? m_pDoc->GetModelDoc() : nullptr;
  if (!model) return;
  long unit = -1;
  if (FAILED(model->GetLengthUnit(&unit, nullptr)) || unit < 0 || unit > 10) return;
  const double step = IsImperialLengthUnit(unit) ? GetLinearIncrementInch() : GetLinearIncrement();
  // The casts give the list elements one common type, without which the loop could not deduce it.
  // Angle boxes do not depend on the length unit and are left out.
  for (qmPMPageNumCtrl* box : {static_cast<qmPMPageNumCtrl*>(m_pSmallEdgeBox.get()),
                               static_cast<qmPMPageNumCtrl*>(m_pSmallFaceBox.get()),
                               static_cast<qmPMPageNumCtrl*>(m_pSliverFaceBox.get())})
    box->SetIncrement(step);
}

void qmPMPropPageTlvResults::SetResultsEnabled(int flag) {
  m_pResultsGroup->SetEnabled(flag != 0);
  m_pReportButton->SetEnabled(flag != 0);
}

// Writes the defaults to the controls before the Enable... calls read them back; in the other
// order the old entries would replace the defaults. The store is not changed.
void qmPMPropPageTlvResults::ResetToDefaults() {
  SetDefaults();
  ExchangeControls(false);
  EnableInsignificantGeometryRows(m_settings.CheckInsignificantGeometry);
  EnableSharpAngleRows(m_settings.CheckSharpAngles);
  EnableDiscontinuityRows(m_settings.CheckDiscontinuousGeometry);
  for (qmPMPageCheckCtrl* row : {m_pSmallEdgeCheck.get(), m_pSliverFaceCheck.get(), m_pSmallFaceCheck.get(),
                                 m_pKnifeEdgeCheck.get(), m_pKnifeVertexCheck.get()})
    row->SetChecked(1);
  // Threshold boxes are in this list because ShowRowInputs may have hidden them while their rows
  // were unticked.
  for (qmPMPageCtrl* control :
       std::initializer_list<qmPMPageCtrl*>{m_pSmallEdgeCheck.get(), m_pSmallEdgeBox.get(), m_pSmallFaceCheck.get(),
                                            m_pSmallFaceBox.get(), m_pSliverFaceCheck.get(), m_pSliverFaceBox.get(),
                                            m_pKnifeEdgeCheck.get(), m_pKnifeEdgeBox.get(), m_pKnifeVertexCheck.get(),
                                            m_pKnifeVertexBox.get(), m_pDiscontFaceCheck.get(),
                                            m_pDiscontEdgeCheck.get(), m_pDiscontinuityCheck.get(),
                                            m_pResetButton.get()})
    control->SetVisible(true);
  // The run button is missing from the list above, as its visibility depends on whether any check
  // is on.
  UpdateRunButton();
}
