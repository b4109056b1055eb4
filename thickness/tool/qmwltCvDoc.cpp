/*
 * Runs the wall-thickness tool on one part and puts the user's state back afterwards. StartTool
 * records the bodies and opens the page. RunAnalysis compares the live parameters with the
 * runner's copy to choose a full analysis, a kernel rerun, a recolour or nothing, and ApplyColours
 * then brings copy, registry and view up to date. A null m_pRunner means there are no results.
 * Visibility, run toggles, display mode and lights each have a list, flag or pointer that is
 * cleared on restoring, so a repeated restore does nothing. A failed StartTool, and EndTool
 * without keepDocument, delete the document.
 */
#include "thickness/tool/qmwltCvDoc.h"

#include <algorithm>
#include <cmath>

#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvLengthUnit.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "framework/QMFpArray.h"
#include "platform/host/HostTypes.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/com/ComBase.h"
#include "thickness/tool/qmwltAnalysisRunner.h"
#include "ui/RunProgress.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelView.h"
#include "platform/mfc/UserAgent.h"
#include "thickness/tool/WelthamIds.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvJournalManager.h"
#include "thickness/tool/qmwltPageHolder.h"
#include "thickness/tool/qmPMPropPageWeltham.h"
#include "thickness/tool/qmwltRenderer.h"
#include "thickness/tool/qmwltSceneLights.h"
#include "thickness/tool/qmwltSettings.h"
#include "thickness/tool/qmwltViewerBinder.h"
#include "thickness/tool/qmwltgrView.h"
#include "ui/ResourceStrings.h"

qmwltCvDoc::qmwltCvDoc(IModelDoc* doc) : qmwltDoc(doc) {
  IModelDoc2* model = GetModelDoc2();
  m_pLengthUnit = new qmCvLengthUnit(model);
  m_pAngleUnit = new qmCvAngleUnit(model);
  if (model) model->Release();
  // Every view of the part, wrapped in the tool's view.
  if (m_pModelDoc) {
    long count = 0;
    m_pModelDoc->GetModelViewCount(&count);
    if (count > 0) {
      std::vector<IModelView*> views(size_t(count), nullptr);
      m_pModelDoc->GetModelViews(count, views.data());
      for (IModelView* view : views) AddView(view);  // takes the reference
    }
  }
  qmwltCvApp* app = GetWltApp();
  // The application toggle 136 is off while the tool runs.
  if (ICorvane* host = app ? app->GetCorvaneApp() : nullptr) {
    VARIANT_BOOL on = VARIANT_FALSE;
    host->GetUserPreferenceToggle(136, &on);
    m_bSavedToggle136 = on != VARIANT_FALSE;
    host->SetUserPreferenceToggle(136, VARIANT_FALSE);
  }
  // The length decimal places as the user has them; the unit texts of the tool may change
  // them, the document puts them back when it goes.
  if (m_pModelDoc) m_nSavedDecimalPlaces = GetUserPreferenceIntegerValue(49);
  // The settings fill the live parameters here, and ApplyColours sends them back through
  // SaveSettings, so a new document starts from the values last applied. The face ids are cleared
  // because a selection made in an earlier document has no meaning for this one.
  if (app && app->GetSettings() && app->GetAnalysisParams()) {
    app->GetSettings()->CopyTo(*app->GetAnalysisParams());
    app->GetAnalysisParams()->ClearSelectedFaceIds();
  }
  if (app) {
    if (qmcvAdminInterface* admin = app->GetQMAdmin()) {
      // These three calls are undone by their three counterparts in the destructor; a call added
      // here needs its partner there.
      admin->SkipPlayBack(kWltToolId, app->GetCorvaneApp());
      admin->ModifyBlock(kWltToolId, app->GetCorvaneApp());
      admin->SetToolRunning(kWltToolId);
    }
  }
  m_pViewerBinder = new qmwltViewerBinder;
}

// The order matters. DiscardResults still needs the page to restore its selection, so it runs
// before the page holder is deleted. It also removes the runner, so the EndTool call that follows
// writes no run to the journal.
qmwltCvDoc::~qmwltCvDoc() {
  if (qmwltCvApp* app = GetWltApp())
    if (ICorvane* host = app->GetCorvaneApp())
      host->SetUserPreferenceToggle(136, m_bSavedToggle136 ? VARIANT_TRUE : VARIANT_FALSE);
  if (m_pModelDoc && m_nSavedDecimalPlaces >= 0 && GetUserPreferenceIntegerValue(49) != m_nSavedDecimalPlaces) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_pModelDoc->SetUserPreferenceIntegerValue(49, m_nSavedDecimalPlaces, &ok);
  }
  delete m_pLengthUnit;
  m_pLengthUnit = nullptr;
  delete m_pAngleUnit;
  m_pAngleUnit = nullptr;
  // Playback skipping is lifted before WriteClose, as it is around the other journal writes of
  // this class.
  if (qmwltCvApp* app = GetWltApp()) {
    if (qmcvAdminInterface* admin = app->GetQMAdmin()) {
      admin->UnSkipPlayBack(kWltToolId, app->GetCorvaneApp());
      admin->ModifyUnBlock(kWltToolId, app->GetCorvaneApp());
      admin->ReSetToolRunning(kWltToolId);
    }
    if (qmwltCvJournalManager* journal = app->GetJournalManager()) journal->WriteClose();
  }
  delete m_pViewerBinder;
  m_pViewerBinder = nullptr;
  DiscardResults();
  // The host may close the part while the page is open: what the tool changed goes back.
  EndTool(true);
  // EndTool returns at once for automation or without a page, so its clean-up is repeated here.
  // After a complete EndTool these calls find a null pointer, an empty list and a cleared flag.
  delete m_pPageHolder;
  m_pPageHolder = nullptr;
  RestoreVisibility();
  LeaveDisplayMode();
  if (m_pAnalysedBody) m_pAnalysedBody->Release();
  if (m_pCurrentBody) m_pCurrentBody->Release();
}

CCvGraphicsView* qmwltCvDoc::CreateNewView() { return new qmwltCvgrView(this); }

bool qmwltCvDoc::CanRun() {
  if (GetSolidBodyCount() > 0) return true;
  // A message box would hold up an automation caller, which gets the reason through m_nStatus
  // alone.
  if (!m_bAutomation) {
    CResHandleScope scope;
    AfxMessageBox(LoadResString(kWltStrNoSolidBody), MB_OK);
  }
  m_nStatus = kWltStrNoSolidBody;
  return false;
}

int qmwltCvDoc::StartTool() {
  if (!CanRun()) {
    // Nothing of this object may be touched after the notification, hence the immediate return of
    // a constant.
    if (CCvApp* app = GetApp()) app->OnDocDestroyNotify(this);  // deletes this document
    return 0;
  }
  // Every body of the part, hidden ones included, with its visibility now. Bodies that are
  // not solids are hidden while the tool runs.
  RestoreVisibility();
  QMFpArray<IBody2*> bodies;
  CollectBodies(bodies, halvory::host::kBodyAll, 0);
  bool changed = false;
  for (int i = 0; i < bodies.GetSize(); ++i) {
    IBody2* body = bodies[i];
    const bool visible = IsBodyVisible(body);
    // Visibility is recorded before the body is hidden below; in the other order RestoreVisibility
    // would take the tool's own hiding for the user's choice.
    m_bodyVisibility.emplace_back(body, visible);  // takes the list's reference
    long type = HOST_BODY_SOLID;
    body->GetType(&type);
    // SetBodyVisible stands left of the || so that it runs for each such body. With changed first,
    // the short circuit would skip the hiding after the first success.
    if (visible && type != HOST_BODY_SOLID) changed = SetBodyVisible(body, false) || changed;
  }
  if (changed) RedrawGraphics();
  delete m_pPageHolder;
  m_pPageHolder = new qmwltPageHolder(this);
  if (qmwltCvApp* app = GetWltApp())
    if (const qmwltAnalysisParams* live = app->GetAnalysisParams()) m_pPageHolder->LoadParams(*live);
  return 0;
}

// Ends a page session; false means there was none, as in automation or on a second call. The
// journal entry comes first, while the runner and the live parameters still describe the last run.
// With keepDocument false the document is deleted at the end, so callers must not use it
// afterwards.
bool qmwltCvDoc::EndTool(bool keepDocument) {
  if (m_bAutomation || !m_pPageHolder) return false;
  if (m_pRunner) RecordJournal(CString());
  ResetPick();
  RedrawGraphics();
  RestoreVisibility();
  // Only toggles a run saved: before any run there is nothing of the user's to put back.
  RestoreToggles();
  delete m_pPageHolder;
  m_pPageHolder = nullptr;
  LeaveDisplayMode();
  if (!keepDocument)
    if (CCvApp* app = GetApp()) app->OnDocDestroyNotify(this);  // deletes this document
  return true;
}

// A missing part document or a failed host call counts as not visible.
bool qmwltCvDoc::IsBodyVisible(IBody2* body) {
  IPartDoc* part = GetPartDoc();
  if (!part) return false;
  VARIANT_BOOL visible = VARIANT_FALSE;
  const HRESULT hr = part->GetBodyVisible(body, &visible);
  part->Release();
  return SUCCEEDED(hr) && visible != VARIANT_FALSE;
}

bool qmwltCvDoc::SetBodyVisible(IBody2* body, bool show) {
  IPartDoc* part = GetPartDoc();
  if (!part) return false;
  // The page ignores the selection notices a visibility change causes, and its selection
  // boxes keep their focus.
  qmPMPropPageWeltham* page = m_pPageHolder ? m_pPageHolder->GetPage() : nullptr;
  // The earlier guard value is kept and put back instead of zero, so a caller that already set the
  // guard keeps it after this call.
  const int guard = page ? page->SelectionGuard() : 0;
  if (page) page->SelectionGuard() = 1;
  HRESULT hr = E_FAIL;
  {
    // The inner block ends the CSelBoxStatus before the guard is put back, so whatever its
    // destructor does to the boxes still happens under the guard.
    CSelBoxStatus status(page, 1);
    hr = show ? part->ShowBody(body) : part->HideBody(body);
  }
  if (page) page->SelectionGuard() = guard;
  part->Release();
  // Only S_OK counts as a change; other success codes answer false, and the callers then do not
  // redraw for this body.
  return hr == S_OK;
}

// Touches only bodies whose visibility differs from the recorded one, releases the reference
// StartTool stored for each and empties the list. A second call therefore neither changes a body
// nor releases it twice.
void qmwltCvDoc::RestoreVisibility() {
  bool changed = false;
  for (auto& [body, wasVisible] : m_bodyVisibility) {
    if (IsBodyVisible(body) != wasVisible) changed = SetBodyVisible(body, wasVisible) || changed;
    body->Release();
  }
  m_bodyVisibility.clear();
  if (changed) RedrawGraphics();
}

// Works on the list StartTool filled, so it hides nothing before the tool has started. The
// recorded visibility is left as it was, which lets RestoreVisibility bring these bodies back.
void qmwltCvDoc::HideOtherBodies(IBody2* body) {
  bool changed = false;
  for (auto& [other, wasVisible] : m_bodyVisibility)
    if (other != body && IsBodyVisible(other)) changed = SetBodyVisible(other, false) || changed;
  if (changed) RedrawGraphics();
}

void qmwltCvDoc::ResetPick() {
  for (CCvGraphicsView* view : GetViewList())
    if (auto* own = dynamic_cast<qmwltgrView*>(view))
      if (qmwltRenderer* renderer = own->GetRenderer()) renderer->ClearPick();
}

// Saves the display state of the first view once and switches it to mode 2. m_bDisplayEntered
// keeps a second call from saving the tool's own state as the user's; it stays false when there is
// no view, so a later call can try again.
void qmwltCvDoc::EnterDisplayMode() {
  if (m_bDisplayEntered || GetViewList().empty()) return;
  IModelView* view = GetViewList().front()->GetModelView();
  if (!view) return;
  m_nDisplayMode = 0;
  // The first state that is set wins, in this order: with 5 and 3 both set, 5 is kept. With none
  // set, m_nDisplayMode stays 0.
  for (long state : {2L, 5L, 4L, 3L}) {
    VARIANT_BOOL set = VARIANT_FALSE;
    if (SUCCEEDED(view->GetDisplayState(state, &set)) && set != VARIANT_FALSE) {
      m_nDisplayMode = int(state);
      break;
    }
  }
  VARIANT_BOOL edges = VARIANT_FALSE;
  view->GetDisplayState(6, &edges);
  m_bEdgesShown = edges != VARIANT_FALSE;
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (m_nDisplayMode != 2) view->SetDisplayMode(2, &ok);
  // State 6 can only be flipped here, not set, so it is toggled only when it was on.
  // LeaveDisplayMode flips it back under the same condition.
  if (m_bEdgesShown) view->ToggleDisplayState(6, &ok);
  m_bDisplayEntered = true;
}

void qmwltCvDoc::LeaveDisplayMode() {
  if (!m_bDisplayEntered) return;
  m_bDisplayEntered = false;
  IModelView* view = GetViewList().empty() ? nullptr : GetViewList().front()->GetModelView();
  if (!view) return;
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (m_bEdgesShown) view->ToggleDisplayState(6, &ok);
  // Mode 2 needs no call because EnterDisplayMode did not change it, and 0 means no earlier mode
  // was found to go back to.
  if (m_nDisplayMode >= 3 && m_nDisplayMode <= 5) view->SetDisplayMode(m_nDisplayMode, &ok);
}

CString qmwltCvDoc::FormatLength(double value) {
  CString text;
  if (!m_pLengthUnit) return text;
  const int kind = m_pLengthUnit->GetUnitKind();
  // Kinds 0 to 3 are written with four fixed decimals: 0.0025 with a conversion factor of 1000
  // gives "2.5000" followed directly by the unit name. Other kinds are left to the unit's own
  // formatting.
  if (kind >= 0 && kind < 4)
    text.Format("%.4f%s", value * m_pLengthUnit->GetConversionFactor(), m_pLengthUnit->GetUnitName(false).GetString());
  else
    text = m_pLengthUnit->FormatValue(value, true, false);
  return text;
}

CString qmwltCvDoc::GetBodyName(IBody2* body) {
  IBody2Ex* extended = nullptr;
  if (body) body->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(&extended));
  if (!extended) return CString();
  BSTR name = nullptr;
  extended->GetName(&name);
  extended->Release();
  return TakeBstr(name);
}

// Holds one reference to the current body, released on the next change or in the destructor. The
// same pointer returns early, so its reference count stays unchanged.
void qmwltCvDoc::SetCurrentBody(IBody2* body) {
  if (body == m_pCurrentBody) return;
  if (body) body->AddRef();
  if (m_pCurrentBody) m_pCurrentBody->Release();
  m_pCurrentBody = body;
}

namespace {

// Keeps one reference of the document's own in slot.
void HoldBody(IBody2*& slot, IBody2* body) {
  if (slot == body) return;
  if (body) body->AddRef();
  if (slot) slot->Release();
  slot = body;
}

}  // namespace

// Drops the results and what depends on them: the runner, the face selection, and the scene
// lights, which are restored before their object is deleted. It can be called without results, and
// it leaves the page open so that another run can start from a null runner.
bool qmwltCvDoc::DiscardResults() {
  delete m_pRunner;
  m_pRunner = nullptr;
  if (qmwltCvApp* app = GetWltApp())
    if (qmwltAnalysisParams* live = app->GetAnalysisParams()) live->ClearSelectedFaceIds();
  if (m_pSceneLights) {
    m_pSceneLights->RestoreLights();
    delete m_pSceneLights;
    m_pSceneLights = nullptr;
  }
  ClearSelection();
  if (m_pPageHolder && m_pPageHolder->GetPage()) m_pPageHolder->GetPage()->RestoreSelection();
  return true;
}

// True means the command was carried out, not that the analysis succeeded: the outcome is in
// m_nStatus and the work done in m_lastRun. False comes only without live parameters or a body.
// Only the first body of the list is analysed.
bool qmwltCvDoc::RunAnalysis(const std::vector<IBody2*>& bodies, const std::vector<IFace2*>& faces) {
  m_lastRun = kRunNothing;
  qmwltCvApp* app = GetWltApp();
  qmwltAnalysisParams* live = app ? app->GetAnalysisParams() : nullptr;
  IBody2* body = bodies.empty() ? nullptr : bodies.front();
  if (!live || !body) return false;
  // The toggles as the user had them: saved once, until they are put back, so that a second
  // run command does not save the ones the first switched off.
  if (!m_bTogglesSaved) SavePreferenceToggles();
  m_bTogglesSaved = true;
  ClearToggles32And33();
  ClearToggle197();
  m_nStatus = 0;

  // For a new body the faces are numbered before GetFaceId is read below, since the selection is
  // kept as face ids.
  if (body != m_pCurrentBody) {
    SetCurrentBody(body);
    NumberBodyFaces(body);
  }
  std::vector<int> ids;
  for (IFace2* face : faces) {
    long id = 0;
    if (face && SUCCEEDED(face->GetFaceId(&id))) ids.push_back(int(id));
  }
  live->SetSelectedFaceIds(ids.data(), int(ids.size()));

  // A failed or cancelled run leaves its own status (0, or 566 without a tessellation); it is
  // never read as done.
  if (m_pRunner) {
    // Set before the choice, so that a recolour, or a run with nothing to change, reports done.
    // FullAnalysis and RerunKernel overwrite it when they fail.
    m_nStatus = 1;
    ResetPick();
    // The cases go from the most costly to the cheapest. Resolution sets the tessellation
    // tolerance, so a change of it, like another body, makes the kernel body useless. The old
    // runner is deleted here because FullAnalysis overwrites the pointer without freeing it.
    if (body != m_pAnalysedBody || live->Resolution != m_pRunner->GetParams().Resolution) {
      delete m_pRunner;
      m_pRunner = nullptr;
      FullAnalysis(body);
    } else if (NeedsKernelRun()) {
      RerunKernel();
    } else if (NeedsRecolour()) {
      m_lastRun = kRunRecolour;
      ApplyColours();
    }
  } else {
    if (qmwltCvApp* app = GetWltApp()) {
      qmcvAdminInterface* admin = app->GetQMAdmin();
      // The constructor switched playback skipping on; it is lifted just for the journal header
      // and switched on again at once.
      if (admin) admin->UnSkipPlayBack(kWltToolId, app->GetCorvaneApp());
      if (qmwltCvJournalManager* journal = app->GetJournalManager()) journal->WriteHeader();
      if (admin) admin->SkipPlayBack(kWltToolId, app->GetCorvaneApp());
    }
    EnterDisplayMode();
    FullAnalysis(body);
  }
  m_bJournalSuppressed = false;
  return true;
}

bool qmwltCvDoc::FullAnalysis(IBody2* body) {
  m_lastRun = kRunFull;
  qmwltAnalysisParams* live = GetWltApp()->GetAnalysisParams();
  double size[3] = {};
  GetBodyBoxSize(body, size);
  // The tolerance grows with the longest side of the body and shrinks as Resolution rises: a side
  // of 0.2 gives 0.2 * 20 / 1000 = 0.004 at Resolution 80 and 0.008 at 60.
  const double tolerance = std::max({size[0], size[1], size[2]}) * (100.0 - live->Resolution) / 1000.0;
  CTessBodyList* tessellation = TessellateBody(body, tolerance, live->SecondTolerance);
  if (!tessellation) {
    if (!m_bAutomation) {
      CResHandleScope scope;
      AfxMessageBox(LoadResString(kWltStrNoTessellation), MB_OK);
    }
    m_nStatus = kWltStrNoTessellation;
    return false;
  }
  m_pRunner = new qmwltAnalysisRunner;
  // Run takes over the tessellation, so it must not be freed here, not even on failure. A failed
  // or cancelled run leaves no partial results: DiscardResults removes the new runner as well.
  if (!m_pRunner->Run(tessellation, body)) {
    m_nStatus = 0;
    RestoreToggles();
    DiscardResults();
    return false;
  }
  // The lights are applied once and kept over later analyses; applying them again would risk
  // saving the analysis lights as the user's.
  if (!m_pSceneLights) {
    m_pSceneLights = new qmwltSceneLights(this);
    m_pSceneLights->ApplyAnalysisLights();
  }
  // The analysed body is recorded only after success, so it belongs to the results in m_pRunner
  // when RunAnalysis compares bodies.
  HoldBody(m_pAnalysedBody, body);
  m_nStatus = 1;
  ApplyColours();
  return true;
}

// Repeats the kernel run on the existing kernel body, without a new tessellation. Failure or a
// stop discards all results, the earlier ones included, so the next run command starts with a full
// analysis.
bool qmwltCvDoc::RerunKernel() {
  m_lastRun = kRunKernel;
  halvory::ui::CloseRunProgress();
  int weights[4] = {8, 2, 15, 75};
  halvory::ui::CurrentRunProgress() = new qmMultiProgressIndicator(4, weights);
  // The stop state is read before the progress is closed. A stop counts as failure even when the
  // kernel itself finished.
  const bool ok = m_pRunner->RunKernel() && !halvory::ui::RunProgressStopped();
  halvory::ui::CloseRunProgress();
  if (ok) {
    ApplyColours();
    return true;
  }
  m_nStatus = 0;
  RestoreToggles();
  DiscardResults();
  return false;
}

void qmwltCvDoc::RestoreToggles() {
  if (!m_bTogglesSaved) return;
  RestorePreferenceToggles();
  m_bTogglesSaved = false;
}

// The last step of each successful run. SetParams makes the runner's copy equal to the live
// parameters, without which NeedsRecolour would go on reporting the same change. Saving comes with
// it, so the registry holds the parameters last applied.
void qmwltCvDoc::ApplyColours() {
  qmwltCvApp* app = GetWltApp();
  if (m_pRunner && app && app->GetAnalysisParams()) m_pRunner->SetParams(*app->GetAnalysisParams());
  if (app) app->SaveSettings();
  if (!GetViewList().empty())
    if (auto* view = dynamic_cast<qmwltgrView*>(GetViewList().front()))
      if (qmwltRenderer* renderer = view->GetRenderer()) renderer->UpdateColors();
  RedrawGraphics();
}

// Needs a runner and live parameters, both checked by RunAnalysis. The corner option counts only
// for AnalysisType 1: changing it under type 0 needs no run, while switching from type 0 to 1 with
// it on does.
bool qmwltCvDoc::NeedsKernelRun() const {
  const qmwltAnalysisParams& copy = m_pRunner->GetParams();
  const qmwltAnalysisParams& live = *GetWltApp()->GetAnalysisParams();
  const auto sphere = [](const qmwltAnalysisParams& p) { return p.AnalysisType == 1 && p.CornersZeroThickness != 0; };
  if (sphere(copy) != sphere(live) || copy.SelectedFaceCount != live.SelectedFaceCount) return true;
  // The order of the ids is ignored: {3, 7} against {7, 3} needs no run, {3, 8} against {3, 7}
  // does.
  for (int i = 0; i < live.SelectedFaceCount; ++i)
    if (std::find(copy.SelectedFaceIds, copy.SelectedFaceIds + copy.SelectedFaceCount, live.SelectedFaceIds[i]) ==
        copy.SelectedFaceIds + copy.SelectedFaceCount)
      return true;
  return false;
}

bool qmwltCvDoc::NeedsRecolour() const {
  const qmwltAnalysisParams& a = m_pRunner->GetParams();
  const qmwltAnalysisParams& b = *GetWltApp()->GetAnalysisParams();
  return a.TargetThickness != b.TargetThickness || a.AnalysisType != b.AnalysisType ||
         a.ThickRegionLimit != b.ThickRegionLimit || a.FullColorRange != b.FullColorRange ||
         a.TargetThicknessColor != b.TargetThicknessColor || a.MinimumThicknessColor != b.MinimumThicknessColor ||
         a.ThickRegionThicknessColor != b.ThickRegionThicknessColor;
}

// Answers the middle of the colour band that holds the value, or -1 outside the range. With low 0,
// high 10 and five bands, w is 2: the value 5 gives k = 3 and the answer 4 + 1 = 5.
double qmwltCvDoc::SnapToBand(double low, double high, double value) const {
  if (value < low || value > high) return -1.0;
  qmwltCvApp* app = GetWltApp();
  const int n = app && app->GetAnalysisParams() ? app->GetAnalysisParams()->NumberOfColorBands : 0;
  // Without bands the whole range is one band.
  const double w = n > 0 ? (high - low) / n : high - low;
  // Rounding up puts a value on a boundary into the lower band: in the same example 4 gives k = 2
  // and the answer 3. The value low itself gives k = 0, which the max below moves into the first
  // band.
  const double k = w != 0.0 ? std::ceil((value - low) / w) : 0.0;
  return low + std::max(k - 1.0, 0.0) * w + w / 2.0;
}

// Walks the host faces of the analysed body and keeps those whose id the runner reports as
// critical. Each feature is named once, in the order its first critical face is met, so three
// critical faces of one feature give one name. Features are told apart by pointer, so two with
// equal names give two entries.
void qmwltCvDoc::GetCriticalFaceFeatures(std::vector<CString>& names) {
  names.clear();
  if (!m_pRunner || !m_pAnalysedBody) return;
  std::vector<int> critical;
  m_pRunner->CollectCriticalFaces(critical);
  std::vector<IFeature*> seen;
  IFace2* face = nullptr;
  m_pAnalysedBody->IGetFirstFace(&face);
  while (face) {
    long id = 0;
    face->GetFaceId(&id);
    if (std::find(critical.begin(), critical.end(), int(id)) != critical.end()) {
      IFeature* feature = nullptr;
      face->IGetFeature(&feature);
      if (feature && std::find(seen.begin(), seen.end(), feature) == seen.end()) {
        BSTR text = nullptr;
        feature->GetName(&text);
        names.push_back(CString(halvory::com::ToString(text)));
        SysFreeString(text);
        // The reference is kept until the end of the walk, so the pointer stays valid for the
        // comparisons; a repeated feature gives its extra reference back at once.
        seen.push_back(feature);
      } else if (feature) {
        feature->Release();
      }
    }
    // The next face is fetched before the current one is released, because the call is made on the
    // current face.
    IFace2* next = nullptr;
    face->IGetNextFace(&next);
    face->Release();
    face = next;
  }
  for (IFeature* f : seen) f->Release();
}

int qmwltCvDoc::CountCriticalFeatures() {
  std::vector<CString> names;
  GetCriticalFaceFeatures(names);
  return int(names.size());
}

bool qmwltCvDoc::FillSummary(qmwltAnalysisSummary& summary) {
  if (!m_pRunner) return false;
  qmwltAnalysisRunner& r = *m_pRunner;
  summary.TotalArea = r.GetTotalArea();
  summary.CriticalArea = r.GetCriticalArea();
  summary.MaxDeviation = r.GetMaxDeviation();
  summary.AvgThicknessOnCriticalArea = r.GetAvgThicknessOnCriticalArea();
  summary.AvgThicknessOnAnalysedArea = r.GetAvgThicknessOnAnalysedArea();
  summary.CriticalFaceCount = r.GetCriticalFaceCount();
  GetCriticalFaceFeatures(summary.CriticalFeatureNames);
  summary.CriticalFeatureCount = int(summary.CriticalFeatureNames.size());
  r.GetRange(summary.MinThickness, summary.MaxThickness);
  // The runner's range is in millimetres and the other lengths of the summary in metres: 2.5
  // becomes 0.0025.
  summary.MinThickness /= 1000.0;
  summary.MaxThickness /= 1000.0;
  summary.IntervalCount = 4;
  r.GetIntervals(summary.Bounds, summary.FaceCounts, summary.Areas);
  // The runner answers the lowest interval first. For types other than 1 all three arrays are
  // reversed together, so that interval k still lies between bounds k and k + 1: bounds 1, 2, 3,
  // 4, 5 become 5, 4, 3, 2, 1.
  if (r.GetParams().AnalysisType != 1) {
    std::reverse(summary.Bounds, summary.Bounds + 5);
    std::reverse(summary.FaceCounts, summary.FaceCounts + 4);
    std::reverse(summary.Areas, summary.Areas + 4);
  }
  // Shares refer to the total area, so an area of 2 out of 8 gives 25. A total of zero gives 0 for
  // each interval instead of a division by zero.
  for (int k = 0; k < 4; ++k)
    summary.Percentages[k] = summary.TotalArea > 0.0 ? summary.Areas[k] / summary.TotalArea * 100.0 : 0.0;
  return true;
}

// Writes the last run as a journal command. It reads the live parameters, not the runner's copy,
// and an empty reportPath is replaced by the model's path without extension.
void qmwltCvDoc::RecordJournal(CString reportPath) {
  if (m_bJournalSuppressed) return;
  qmwltCvApp* app = GetWltApp();
  qmwltCvJournalManager* journal = app ? app->GetJournalManager() : nullptr;
  const qmwltAnalysisParams* live = app ? app->GetAnalysisParams() : nullptr;
  if (!journal || !live) return;
  if (reportPath.IsEmpty()) {
    // The model's folder and title: its path without the extension.
    CString path = GetPathName();
    const int dot = path.ReverseFind('.');
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    // A dot counts as the start of an extension only after the last slash: "/v1.2/part" stays
    // whole, "/v1.2/part.x" loses ".x". A path with neither stays whole too, as both positions are
    // -1.
    reportPath = dot > slash ? path.Left(dot) : path;
  }
  // The journal stores a level instead of the resolution: 60 becomes 2, 80 becomes 3 and other
  // values become 1.
  const int level = live->Resolution == 60 ? 2 : live->Resolution == 80 ? 3 : 1;
  qmcvAdminInterface* admin = app->GetQMAdmin();
  if (admin) admin->UnSkipPlayBack(kWltToolId, app->GetCorvaneApp());
  // The body is named only when the part has at least two solids; with a single one there is no
  // choice to record.
  if (GetSolidBodyCount() >= 2) journal->WriteSetBody(GetBodyName(m_pAnalysedBody));
  if (live->AnalysisType != 0)
    journal->WriteRunThick(live->TargetThickness, live->ThickRegionLimit, live->CornersZeroThickness, level,
                           reportPath);
  else
    journal->WriteRunThin(live->TargetThickness, level, reportPath);
  if (admin) admin->SkipPlayBack(kWltToolId, app->GetCorvaneApp());
}
