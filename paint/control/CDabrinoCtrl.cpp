/*
 * Ties the paint dialog inside the control's window to the tool's application and its paint set.
 * ConnectToHalvory has to come before Init, which does nothing without an application. From then
 * on values flow two ways: the set pushes counts, texts and colours through the view methods into
 * the dialog, and the dialog's questions go back to the set through m_pSet. Both ways of closing
 * share CloseWhenIdle, which postpones the close while the application is busy. The application is
 * looked up through GetDabrinoApp on each use, so these methods cope with its absence.
 */
#include "paint/control/CDabrinoCtrl.h"

#include "coordination/qmcvAdminInterface.h"
#include "paint/control/moddbrParam.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrMainDlg.h"
#include "platform/host/ICorvane.h"

using halvory::com::DispatchCall;

IMPLEMENT_DYNCREATE(CDabrinoCtrl, CCvToolCtrl)
IMPLEMENT_DYNCREATE(CDabrinoPropPage, CCvToolPropPage)

namespace {

// Passed to the admin interface's SkipPlayBack. The task pane tests use the same 6 for this tool's
// running flag, so the two have to agree.
constexpr long kDbrCtrlToolId = 6;
constexpr UINT kDbrStrSetOpen = 560;

}  // namespace

const halvory::com::InterfaceDescription& DabrinoDispatchDescription() {
  static const halvory::com::InterfaceDescription d{
      DIID__DDabrino, "_DDabrino", {{CDabrinoCtrl::kDispConnect, "ConnectToDabrino"}, {CDabrinoCtrl::kDispInit, "Init"}}};
  return d;
}

const halvory::com::InterfaceDescription& DabrinoEventsDescription() {
  static const halvory::com::InterfaceDescription d{
      DIID__DDabrinoEvents, "_DDabrinoEvents", {{CDabrinoCtrl::kEventEndDabrino, "EndDabrino"}}};
  return d;
}

CDabrinoCtrl::CDabrinoCtrl() { InitializeIIDs(&DIID__DDabrino, &DIID__DDabrinoEvents); }

CDabrinoCtrl::~CDabrinoCtrl() {
  m_pSet = nullptr;
  if (m_pDialog) {
    qmdbrMainDlg* dialog = m_pDialog;
    // Cleared before the window is destroyed, so that a view call arriving during the destruction
    // finds no dialog and returns.
    m_pDialog = nullptr;
    if (dialog->GetSafeHwnd()) dialog->DestroyWindow();
    delete dialog;
  }
  if (qmdbrCvApp* app = GetDabrinoApp()) {
    // A postponed close holds this control's pointer in its callback, so it must be dropped before
    // the object goes.
    app->CancelPendingClose();
    app->OnAppDestroyNotify();
  }
  if (m_hWnd) DestroyWindow();
}

// Takes the dialog down while the control is still whole, because the base call may delete the
// control and no member may be touched after it. The destructor then finds m_pDialog null and
// skips its own copy of this step.
void CDabrinoCtrl::OnFinalRelease() {
  if (m_pDialog) {
    qmdbrMainDlg* dialog = m_pDialog;
    m_pDialog = nullptr;
    if (dialog->GetSafeHwnd()) dialog->DestroyWindow();
    delete dialog;
  }
  COleControl::OnFinalRelease();
}

const halvory::com::InterfaceDescription* CDabrinoCtrl::GetTypeLibDescription() const {
  return &DabrinoDispatchDescription();
}

BOOL CDabrinoCtrl::ConnectToHalvory(IUnknown* host) {
  ICorvane* corvane = nullptr;
  if (host) host->QueryInterface(IID_OF(ICorvane), reinterpret_cast<void**>(&corvane));
  // Returns before the teardown below, so a failed connect leaves an earlier application running.
  if (!corvane) return FALSE;
  // One application follows the host: an earlier one is torn down (its set closed, its
  // settings written) rather than left listening with nothing to reach it.
  if (qmdbrCvApp* earlier = GetDabrinoApp()) {
    earlier->CancelPendingClose();
    earlier->OnAppDestroyNotify();
  }
  m_pSet = nullptr;
  // The application takes its own reference in Init.
  auto* app = new qmdbrCvApp;
  app->Init(corvane);
  // Gives back the reference QueryInterface added. This has to follow Init, when the application
  // already holds its own.
  corvane->Release();
  return TRUE;
}

bool CDabrinoCtrl::OpenPaintSet() {
  qmdbrCvApp* app = GetDabrinoApp();
  if (!app) return false;
  if (qmcvAdminInterface* admin = app->GetQMAdmin()) admin->SkipPlayBack(kDbrCtrlToolId, app->GetCorvaneApp());
  // The flag alone does not count as an open set. With both flag and set present, the user gets
  // the message and the existing set stays.
  if (app->IsSetOpen() && app->GetPaintSet()) {
    ShowToolMessage(int(kDbrStrSetOpen));
    return false;
  }
  app->SetSetOpen(true);
  app->SetPaintSet(new qmdbrCvSet(this));
  return true;
}

void CDabrinoCtrl::Init() {
  qmdbrCvApp* app = GetDabrinoApp();
  // Without a connected application there is nothing to show.
  if (!app) return;
  m_resourcePath = GetToolResourcePath();
  if (m_pDialog) return;
  // A named object lasts to the end of Init and so spans the making of the dialog; an unnamed
  // temporary would be gone at once.
  qmResLoader scope(m_resourcePath);
  m_pDialog = new qmdbrMainDlg(this, this);
  // On failure the dialog object stays without a window, which is why the list operations below
  // test GetSafeHwnd as well as the pointer.
  if (!GetSafeHwnd() || !m_pDialog->Create(qmdbrMainDlg::kTemplateId, this)) return;
  m_pDialog->ShowWindow(SW_SHOW);
  // The dialog has to exist by now, since the set reports to this control as its view and the
  // setters drop their values without a dialog.
  OpenPaintSet();
  // Read from the application, not from OpenPaintSet's result: if that refused because a set was
  // already open, the control works with that set.
  m_pSet = app->GetPaintSet();
  if (m_pSet) m_pSet->InitFromSelection();
  m_pDialog->RefreshLists();
  // The pane's keys (Escape) reach the control through its pre-translation.
  SetFocus();
}

void CDabrinoCtrl::OnDraw(CDC*, const CRect& rcBounds, const CRect&) {
  FitChild(m_pDialog, rcBounds);
}

bool CDabrinoCtrl::ClosePaintSet() {
  qmdbrCvApp* app = GetDabrinoApp();
  if (!app || !app->IsSetOpen()) return true;
  if (app->IsBusy()) return false;
  if (!app->GetPaintSet()) return false;
  // m_pSet would still point to the deleted set, so the callers here set it to null straight
  // afterwards.
  app->DeletePaintSet();
  return true;
}

bool CDabrinoCtrl::CloseWhenIdle() {
  qmdbrCvApp* app = GetDabrinoApp();
  if (!app || !app->IsBusy()) return false;
  // The loader deletes the pane on EndDabrino: closing under a running change would delete it
  // under that change. The close comes back as the command once the change has ended.
  HWND window = GetSafeHwnd();
  app->CloseWhenIdle([this, window]() {
    // By the time the change ends the window may be gone or remade; the handle then differs and
    // nothing is posted. Posting, unlike a direct call, lets the change's own calls return before
    // the close runs.
    if (window && GetSafeHwnd() == window) PostMessage(WM_COMMAND, kCommandClose, 0);
  });
  return true;
}

void CDabrinoCtrl::CloseAndEnd() {
  if (CloseWhenIdle()) return;
  ClosePaintSet();
  m_pSet = nullptr;
  FireEvent(kEventEndDabrino);
}

BOOL CDabrinoCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kCommandClose) {
    // Goes past CCvToolCtrl to COleControl, because CCvToolCtrl would fire EndDabrino now, while
    // the change is still running.
    if (CloseWhenIdle()) return COleControl::OnCommand(wParam, lParam);
    ClosePaintSet();
    m_pSet = nullptr;
  }
  // Fires EndDabrino for the close command.
  return CCvToolCtrl::OnCommand(wParam, lParam);
}

BOOL CDabrinoCtrl::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    CloseAndEnd();
    // The key counts as handled even when the close is only postponed.
    return TRUE;
  }
  return COleControl::PreTranslateMessage(msg);
}

// ---- The set's view --------------------------------------------------------------------------

bool CDabrinoCtrl::IsSourceRowActive() {
  if (!m_pDialog || !m_pDialog->GetSafeHwnd()) return false;
  qmdbrColorListBox& source = m_pDialog->GetSourceList();
  // An empty list counts as active; once it has rows, one must be selected, so three rows with a
  // selection of -1 give false.
  return source.GetCount() == 0 || source.GetCurSel() >= 0;
}

bool CDabrinoCtrl::SelectTargetRow(int row) {
  if (!m_pDialog || !m_pDialog->GetSafeHwnd()) return false;
  qmdbrColorListBox& targets = m_pDialog->GetTargetList();
  if (row >= 0 && row < targets.GetCount()) {
    targets.SetCurSel(row);
    // Setting a list box's selection from code sends no change notification, so the handler is
    // called by hand. A row out of range is passed over, yet the result is still true.
    m_pDialog->OnTargetSelChange();
    m_pDialog->UpdateWindow();
  }
  return true;
}

bool CDabrinoCtrl::RefreshLists() {
  if (m_pDialog && m_pDialog->GetSafeHwnd()) m_pDialog->RefreshLists();
  return true;
}

bool CDabrinoCtrl::RemoveTargetRow(int row) {
  if (m_pDialog && m_pDialog->GetSafeHwnd()) m_pDialog->RemoveTargetRow(row);
  return true;
}

bool CDabrinoCtrl::ShowCurrentSelection() {
  if (!m_pDialog || !m_pDialog->GetSafeHwnd()) return false;
  // A selected target takes precedence; without one the first source row is selected and shown.
  if (m_pDialog->GetTargetList().GetCurSel() < 0) {
    m_pDialog->GetSourceList().SetCurSel(0);
    m_pDialog->OnSourceSelChange();
  } else {
    m_pDialog->OnTargetSelChange();
  }
  m_pDialog->UpdateWindow();
  return true;
}

bool CDabrinoCtrl::SetTargetCount(int count) {
  if (!m_pDialog) return false;
  // Writes a field of the dialog object, which needs no window, so the pointer test is enough here
  // and in the similar setters.
  m_pDialog->targetCount = count;
  return true;
}

bool CDabrinoCtrl::SetParamCount(int role, int count) {
  if (!m_pDialog) return false;
  switch (role) {
    case qmCvDbrSource:
      m_pDialog->sourceParamCount = count;
      break;
    case qmCvDbrCurrentTarget:
      m_pDialog->currentParamCount = count;
      break;
    case qmCvDbrNewTarget:
      m_pDialog->newParamCount = count;
      break;
    default:
      break;
  }
  return true;
}

bool CDabrinoCtrl::SetSourceText(const CString& text) {
  if (!m_pDialog) return false;
  m_pDialog->sourceText = text;
  return true;
}

bool CDabrinoCtrl::SetTargetTexts(std::vector<CString> texts) {
  if (!m_pDialog || !m_pDialog->GetSafeHwnd()) return false;
  // No texts: the list stays as it is.
  if (texts.empty()) return true;
  qmdbrColorListBox& targets = m_pDialog->GetTargetList();
  targets.ResetContent();
  for (const CString& text : texts) targets.AddString(text);
  return true;
}

bool CDabrinoCtrl::SetParamNameText(const CString& text) {
  if (!m_pDialog) return false;
  m_pDialog->paramNameText = text;
  return true;
}

bool CDabrinoCtrl::SetParamValueText(const CString& text) {
  if (!m_pDialog) return false;
  m_pDialog->paramValueText = text;
  return true;
}

bool CDabrinoCtrl::SetHasSource(short flag) {
  if (!m_pDialog) return false;
  m_pDialog->sourceExists = flag;
  return true;
}

bool CDabrinoCtrl::SetParamVisible(short flag) {
  if (!m_pDialog) return false;
  m_pDialog->paramVisible = flag;
  return true;
}

bool CDabrinoCtrl::SetParamColor(int colour) {
  if (!m_pDialog) return false;
  m_pDialog->paramColour = colour;
  return true;
}

bool CDabrinoCtrl::SetParamHasColor(short flag) {
  if (!m_pDialog) return false;
  m_pDialog->paramHasColour = flag;
  return true;
}

bool CDabrinoCtrl::SetParamIsAppearance(short flag) {
  if (!m_pDialog) return false;
  m_pDialog->paramIsAppearance = flag;
  return true;
}

// ---- What the dialog asks --------------------------------------------------------------------

void CDabrinoCtrl::RemoveFromPaintSet(bool source, int row) {
  if (!m_pSet) return;
  // Comes before the row check, so that the row is compared with the count as it stands after the
  // refresh.
  m_pSet->RefreshWrappers();
  if (source) {
    if (m_pSet->HasSource()) m_pSet->ClearSource();
  } else if (row >= 0 && row < m_pSet->GetTargetCount()) {
    m_pSet->RemoveTarget(row, true);
  }
}

void CDabrinoCtrl::QueryParamCount(int role, int row) {
  moddbrFeature* wrapper = m_pSet ? m_pSet->GetWrapper(role, row) : nullptr;
  // A missing set or wrapper reports 0, so the dialog does not keep the count of the feature shown
  // before.
  SetParamCount(role, wrapper ? wrapper->GetParamCount() : 0);
}

void CDabrinoCtrl::QueryParamColor(int role, int index, int row) {
  moddbrFeature* wrapper = m_pSet ? m_pSet->GetWrapper(role, row) : nullptr;
  const moddbrParam* p = wrapper ? wrapper->GetParam(index) : nullptr;
  if (p && p->kind == moddbrKindColour) {
    const int* colour = p->ValueAs<int>();
    // A colour parameter without a value gives 0 but is still flagged as having a colour. Only the
    // flag tells this from a parameter of another kind, which also gives 0.
    SetParamColor(colour ? *colour : 0);
    SetParamHasColor(1);
  } else {
    SetParamColor(0);
    SetParamHasColor(0);
  }
}

// ---- Dispatch map --------------------------------------------------------------------------------

const halvory::platform::DispatchMap* CDabrinoCtrl::GetDispatchMap() const { return &GetThisDispatchMap(); }

const halvory::platform::DispatchMap& CDabrinoCtrl::GetThisDispatchMap() {
  // Built once, on the first call: the shared tool map with the connect method under this
  // control's name, to which Init is added.
  static const halvory::platform::DispatchMap map = [] {
    halvory::platform::DispatchMap m(ToolDispatchMap("ConnectToDabrino"));
    m.Method(kDispInit, "Init", {}, [](CCmdTarget& t, DispatchCall&) -> HRESULT {
      // The unchecked cast relies on the map being handed out by this class's own GetDispatchMap,
      // so the target is a CDabrinoCtrl.
      static_cast<CDabrinoCtrl&>(t).Init();
      return S_OK;
    });
    return m;
  }();
  return map;
}
