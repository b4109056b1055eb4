/*
 * Hosts one child dialog at a time inside the control and ties the tool's application object to
 * the host connection. ConnectToHalvory has to come first, because StartSorvik returns FALSE while
 * GetSRVApp gives nothing. Each dialog goes in through SetHostedDialog, which moves the earlier
 * one onto m_replaced; a message posted to the control frees that list later, and the destructor
 * frees whatever is left. Escape unblocks the host's documents and fires the end event.
 */
#include "compare/features/CSorvikCtrl.h"

#include <algorithm>

#include "compare/features/CSRVOpenPartFilesDlg.h"
#include "compare/features/qmSorvikResultDlg.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvDiffSet.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/CResHandleScope.h"
#include "platform/host/ICorvane.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/UserAgent.h"
#include "ui/ResourceStrings.h"

using halvory::com::DispatchCall;

IMPLEMENT_DYNCREATE(CSorvikCtrl, CCvToolCtrl)
IMPLEMENT_DYNCREATE(CSorvikPropPage, CCvToolPropPage)

namespace {

constexpr long kSrvCtrlToolId = 1;
// Posted to the control: the dialogs replaced in it are freed once no handler of theirs runs.
constexpr UINT kFreeReplacedMessage = WM_APP + 0x197;

}  // namespace

// Built on the first call and shared by later ones. The ids are the control's own constants, and
// the dispatch map uses the same kDispStart, so the declared id and the handled one agree.
const halvory::com::InterfaceDescription& SorvikDispatchDescription() {
  static const halvory::com::InterfaceDescription d{
      DIID__DSorvik, "_DSorvik", {{CSorvikCtrl::kDispConnect, "ConnectToHalvory"}, {CSorvikCtrl::kDispStart, "StartSorvik"}}};
  return d;
}

const halvory::com::InterfaceDescription& SorvikEventsDescription() {
  static const halvory::com::InterfaceDescription d{
      DIID__DSorvikEvents, "_DSorvikEvents", {{CSorvikCtrl::kEventEndSorvik, "EndSorvik"}}};
  return d;
}

BEGIN_MESSAGE_MAP(CSorvikCtrl, CCvToolCtrl)
  ON_MESSAGE(kFreeReplacedMessage, &CSorvikCtrl::OnFreeReplaced)
END_MESSAGE_MAP()

CSorvikCtrl::CSorvikCtrl() { InitializeIIDs(&DIID__DSorvik, &DIID__DSorvikEvents); }

CSorvikCtrl::~CSorvikCtrl() {
  FreeReplaced();
  CDialog* hosted = m_pHostedDialog;
  // Cleared before the dialog is destroyed, so code that asks for the hosted dialog during the
  // teardown gets null.
  m_pHostedDialog = nullptr;
  FreeDialog(hosted);
  if (qmsrvApp* app = GetSRVApp()) {
    if (app->GetCtrlWnd() == this) app->SetCtrlWnd(nullptr);
    app->OnAppDestroyNotify();
  }
  if (m_hWnd) DestroyWindow();
}

const halvory::com::InterfaceDescription* CSorvikCtrl::GetTypeLibDescription() const {
  return &SorvikDispatchDescription();
}

void CSorvikCtrl::FreeDialog(CDialog* dialog) {
  if (!dialog) return;
  // A result window tells its comparison that it goes.
  if (auto* window = dynamic_cast<qmSorvikResultDlg*>(dialog)) {
    // Cleared only if the comparison still points at this window; a newer result window stays
    // registered.
    if (qmsrvDiffSet* comparison = window->GetComparison())
      if (comparison->GetResultWindow() == window) comparison->SetResultWindow(nullptr);
  }
  // The window goes while the object is still whole, so messages sent during DestroyWindow still
  // reach the derived class's handlers.
  if (dialog->GetSafeHwnd()) dialog->DestroyWindow();
  delete dialog;
}

void CSorvikCtrl::FreeReplaced() {
  std::vector<CDialog*> replaced;
  // The member is emptied before anything is freed: a nested call finds no dialog to delete twice,
  // and one replaced meanwhile lands in the fresh list.
  replaced.swap(m_replaced);
  for (CDialog* dialog : replaced) FreeDialog(dialog);
}

LRESULT CSorvikCtrl::OnFreeReplaced(WPARAM, LPARAM) {
  FreeReplaced();
  return 0;
}

void CSorvikCtrl::SetHostedDialog(CDialog* dialog) {
  // Without this test the dialog on show would be queued for freeing while still hosted.
  if (dialog == m_pHostedDialog) return;
  // The dialog replaced may be the one whose handler makes this call: it is freed later.
  if (m_pHostedDialog && std::find(m_replaced.begin(), m_replaced.end(), m_pHostedDialog) == m_replaced.end())
    m_replaced.push_back(m_pHostedDialog);
  m_pHostedDialog = dialog;
  // Without a window nothing can be posted; the list then waits for a later replacement or the
  // destructor.
  if (!m_replaced.empty() && m_hWnd) PostMessage(kFreeReplacedMessage, 0, 0);
}

BOOL CSorvikCtrl::ConnectToHalvory(IUnknown* host) {
  ICorvane* corvane = nullptr;
  // The pointer stays null when there is no host or it lacks the interface; Init is still called
  // with it.
  if (host) host->QueryInterface(IID_OF(ICorvane), reinterpret_cast<void**>(&corvane));
  // One application follows the host: an earlier one is ended (its settings written, its sink
  // disconnected) rather than left listening to the host with nothing to reach it.
  if (qmsrvApp* earlier = GetSRVApp()) {
    if (earlier->GetCtrlWnd() == this) earlier->SetCtrlWnd(nullptr);
    earlier->OnAppDestroyNotify();
  }
  auto* app = new qmsrvApp;
  // The application takes its own reference in Init.
  if (app->Init(corvane)) app->SetCtrlWnd(this);
  if (corvane) corvane->Release();
  return TRUE;
}

BOOL CSorvikCtrl::StartSorvik() {
  qmsrvApp* app = GetSRVApp();
  if (!app) return FALSE;
  CResHandleScope resources(SrvResources());
  // A refusal opens no journal bracket: it is checked before the bracket is opened.
  if (app->IsDiffListEmpty() || app->GetIfActive()) {
    MessageBox(LoadResString(kMessageComparisonOpen), LoadResString(kMessageCaption), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  qmcvAdminInterface* admin = app->GetQMAdmin();
  if (admin && app->GetCorvaneApp()) admin->SkipPlayBack(kSrvCtrlToolId, app->GetCorvaneApp());
  if (admin) admin->SetToolRunning(kSrvCtrlToolId);
  const CString none;
  auto* dialog = new CSRVOpenPartFilesDlg(this, none, none, none, none, none, none);
  // Hosted before Create, so the control already owns the dialog if Create fails and frees it like
  // any other.
  SetHostedDialog(dialog);
  dialog->Create(kOpenFilesTemplate, this);
  if (dialog->GetSafeHwnd()) {
    dialog->ShowWindow(SW_SHOW);
    // Drawn at once, background and all.
    dialog->Invalidate(TRUE);
    dialog->UpdateWindow();
  }
  return TRUE;
}

void CSorvikCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) {
  // Fitting happens on each draw, so the dialog follows a change of the control's bounds at the
  // next paint.
  if (pdc) FitChild(m_pHostedDialog, rcBounds);
}

BOOL CSorvikCtrl::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    if (GetSRVApp()) {
      const CString none;
      // This dialog never gets a window: it is made only to reach UnBlockAllOpenDocuments. Hosting
      // it gives it an owner and queues the dialog shown until now for freeing.
      auto* dialog = new CSRVOpenPartFilesDlg(this, none, none, none, none, none, none);
      SetHostedDialog(dialog);
      dialog->UnBlockAllOpenDocuments();
    }
    // Fired even when no application is connected.
    FireEvent(kEventEndSorvik);
    return TRUE;
  }
  return COleControl::PreTranslateMessage(msg);
}

// ---- Dispatch map ------------------------------------------------------------------------------

const halvory::platform::DispatchMap* CSorvikCtrl::GetDispatchMap() const { return &GetThisDispatchMap(); }

const halvory::platform::DispatchMap& CSorvikCtrl::GetThisDispatchMap() {
  static const halvory::platform::DispatchMap map = [] {
    // Starts from a copy of the base class's entries and adds StartSorvik. The handler casts its
    // target unchecked, so this map may serve only CSorvikCtrl objects.
    halvory::platform::DispatchMap m(CCvToolCtrl::GetThisDispatchMap());
    m.Method(kDispStart, "StartSorvik", {}, [](CCmdTarget& t, DispatchCall& c) -> HRESULT {
      c.SetResultBool(static_cast<CSorvikCtrl&>(t).StartSorvik() != FALSE);
      return S_OK;
    });
    return m;
  }();
  return map;
}
