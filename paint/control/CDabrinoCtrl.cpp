#include "paint/control/CDabrinoCtrl.h"

#include "coordination/qmcvAdminInterface.h"
#include "paint/control/qmdbrCvApp.h"
#include "platform/host/ICorvane.h"

using halvory::com::DispatchCall;
using halvory::com::DispatchParams;

IMPLEMENT_DYNCREATE(CDabrinoCtrl, COleControl)
IMPLEMENT_DYNCREATE(CDabrinoPropPage, COlePropertyPage)

namespace {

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
  if (qmdbrCvApp* app = GetDabrinoApp()) {
    app->CancelPendingClose();
    app->OnAppDestroyNotify();
  }
  if (m_hWnd) DestroyWindow();
}

const halvory::com::InterfaceDescription* CDabrinoCtrl::GetTypeLibDescription() const {
  return &DabrinoDispatchDescription();
}

BOOL CDabrinoCtrl::ConnectToDabrino(IUnknown* host) {
  ICorvane* corvane = nullptr;
  if (host) host->QueryInterface(IID_OF(ICorvane), reinterpret_cast<void**>(&corvane));
  if (!corvane) return FALSE;
  // One application follows the host: an earlier one is torn down (its set closed, its
  // settings written) rather than left listening with nothing to reach it.
  if (qmdbrCvApp* earlier = GetDabrinoApp()) {
    earlier->CancelPendingClose();
    earlier->OnAppDestroyNotify();
  }
  m_pSet = nullptr;
  m_bStarted = false;
  m_nActiveTargetRow = -1;
  // The application takes its own reference in Init.
  auto* app = new qmdbrCvApp;
  app->Init(corvane);
  corvane->Release();
  return TRUE;
}

bool CDabrinoCtrl::OpenPaintSet() {
  qmdbrCvApp* app = GetDabrinoApp();
  if (!app) return false;
  if (qmcvAdminInterface* admin = app->GetQMAdmin()) admin->SkipPlayBack(kDbrCtrlToolId, app->GetCorvaneApp());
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
  if (m_bStarted) return;
  qmResLoader scope(m_resourcePath);
  m_bStarted = true;
  OpenPaintSet();
  m_pSet = app->GetPaintSet();
  if (m_pSet) m_pSet->InitFromSelection();
  RefreshLists();
  // The pane's keys (Escape) reach the control through its pre-translation.
  if (GetSafeHwnd()) SetFocus();
}

void CDabrinoCtrl::OnDraw(CDC*, const CRect&, const CRect&) {}

bool CDabrinoCtrl::ClosePaintSet() {
  qmdbrCvApp* app = GetDabrinoApp();
  if (!app || !app->IsSetOpen()) return true;
  if (app->IsBusy()) return false;
  if (!app->GetPaintSet()) return false;
  app->DeletePaintSet();
  return true;
}

void CDabrinoCtrl::CloseAndEnd() {
  qmdbrCvApp* app = GetDabrinoApp();
  if (app && app->IsBusy()) {
    // The loader deletes the pane on EndDabrino: closing under a running change would delete
    // it under that change. The close comes back as the command once the change has ended.
    HWND window = GetSafeHwnd();
    app->CloseWhenIdle([this, window]() {
      if (window && GetSafeHwnd() == window) PostMessage(WM_COMMAND, kCommandClose, 0);
    });
    return;
  }
  ClosePaintSet();
  m_pSet = nullptr;
  m_nActiveTargetRow = -1;
  FireEvent(kEventEndDabrino);
}

BOOL CDabrinoCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kCommandClose) CloseAndEnd();
  return COleControl::OnCommand(wParam, lParam);
}

BOOL CDabrinoCtrl::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    CloseAndEnd();
    return TRUE;
  }
  return COleControl::PreTranslateMessage(msg);
}

// ---- The set's view --------------------------------------------------------------------------

bool CDabrinoCtrl::IsSourceRowActive() { return m_nActiveTargetRow < 0; }

bool CDabrinoCtrl::SelectTargetRow(int row) {
  if (!m_bStarted) return false;
  if (m_pSet && row >= 0 && row < m_pSet->GetTargetCount()) m_nActiveTargetRow = row;
  return true;
}

bool CDabrinoCtrl::RefreshLists() {
  const int count = m_pSet ? m_pSet->GetTargetCount() : 0;
  if (m_nActiveTargetRow >= count) m_nActiveTargetRow = count - 1;
  return true;
}

bool CDabrinoCtrl::RemoveTargetRow(int row) {
  if (row < m_nActiveTargetRow) --m_nActiveTargetRow;
  RefreshLists();
  return true;
}

// ---- Dispatch map --------------------------------------------------------------------------------

const halvory::platform::DispatchMap* CDabrinoCtrl::GetDispatchMap() const { return &GetThisDispatchMap(); }

const halvory::platform::DispatchMap& CDabrinoCtrl::GetThisDispatchMap() {
  static const halvory::platform::DispatchMap map = [] {
    halvory::platform::DispatchMap m(COleControl::GetThisDispatchMap());
    m.Method(kDispConnect, "ConnectToDabrino", DispatchParams::Any(), [](CCmdTarget& t, DispatchCall& c) -> HRESULT {
      VARIANT* a = c.Arg(0);
      IUnknown* host = a && (a->vt == VT_UNKNOWN || a->vt == VT_DISPATCH) ? a->punkVal : nullptr;
      c.SetResultBool(static_cast<CDabrinoCtrl&>(t).ConnectToDabrino(host) != FALSE);
      return S_OK;
    });
    m.Method(kDispInit, "Init", {}, [](CCmdTarget& t, DispatchCall&) -> HRESULT {
      static_cast<CDabrinoCtrl&>(t).Init();
      return S_OK;
    });
    return m;
  }();
  return map;
}
