#include "compare/geometry/CNuvantaCtrl.h"

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CNVTDialogOpenPartFiles.h"
#include "compare/geometry/CNvtToolTexts.h"
#include "compare/geometry/CResultDlg.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/CResHandleScope.h"
#include "platform/host/ICorvane.h"
#include "platform/mfc/UserAgent.h"

using halvory::com::DispatchCall;

IMPLEMENT_DYNCREATE(CNuvantaCtrl, CCvToolCtrl)
IMPLEMENT_DYNCREATE(CNuvantaPropPage, CCvToolPropPage)

namespace {

// The geometry compare tool's id in the coordination library.
constexpr long kNcToolId = 2;

void NcFree(CWnd* window) {
  if (!window) return;
  if (window->GetSafeHwnd()) window->DestroyWindow();
  delete window;
}

}  // namespace

const halvory::com::InterfaceDescription& NuvantaDispatchDescription() {
  static const halvory::com::InterfaceDescription d{
      DIID__DNuvanta, "_DNuvanta",
      {{CNuvantaCtrl::kDispConnect, "ConnectToHalvory"}, {CNuvantaCtrl::kDispStart, "StartNuvanta"}}};
  return d;
}

const halvory::com::InterfaceDescription& NuvantaEventsDescription() {
  static const halvory::com::InterfaceDescription d{
      DIID__DNuvantaEvents, "_DNuvantaEvents", {{CNuvantaCtrl::kEventEndNuvanta, "EndNuvanta"}}};
  return d;
}

CNuvantaCtrl::CNuvantaCtrl() { InitializeIIDs(&DIID__DNuvanta, &DIID__DNuvantaEvents); }

CNuvantaCtrl::~CNuvantaCtrl() {
  if (m_pCompareDlg) {
    if (m_pTheApp && m_pTheApp->GetCompareDialog() == m_pCompareDlg) m_pTheApp->SetCompareDialog(nullptr);
    NcFree(m_pCompareDlg);
    m_pCompareDlg = nullptr;
  }
  if (m_pResultDlg) {
    // The comparisons only destroy their result dialog's window; the object is the control's
    // to free, once, and no comparison may reach it afterwards.
    if (m_pTheApp)
      for (CDiffSet* set : m_pTheApp->GetDiffSets())
        if (set->GetResultDialog() == m_pResultDlg) set->SetResultDialog(nullptr);
    NcFree(m_pResultDlg);
    m_pResultDlg = nullptr;
  }
  if (m_pTheApp) {
    if (m_pTheApp->GetCtrlWnd() == this) m_pTheApp->SetCtrlWnd(nullptr);
    m_pTheApp->Terminate();
    delete m_pTheApp;
    m_pTheApp = nullptr;
  }
  m_pCurrentChild = nullptr;
  if (m_hWnd) DestroyWindow();
}

const halvory::com::InterfaceDescription* CNuvantaCtrl::GetTypeLibDescription() const {
  return &NuvantaDispatchDescription();
}

BOOL CNuvantaCtrl::ConnectToHalvory(IUnknown* host) {
  ICorvane* corvane = nullptr;
  if (!host || FAILED(host->QueryInterface(IID_OF(ICorvane), reinterpret_cast<void**>(&corvane))) || !corvane)
    return FALSE;
  // An application the automation object made for a macro becomes the control's: a second one
  // would hear the host beside it and the first would never end.
  const bool made = m_pTheApp == nullptr;
  // The application keeps a reference of its own.
  if (made) m_pTheApp = new CAddInApp(corvane);
  corvane->Release();
  if (!made || m_pTheApp->Start()) {
    m_pTheApp->SetCtrlWnd(this);
    if (CWnd* parent = GetParent()) {
      parent->ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
      if (CWnd* outer = parent->GetParent()) outer->ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
    }
    return TRUE;
  }
  m_pTheApp->Terminate();
  delete m_pTheApp;
  m_pTheApp = nullptr;
  return FALSE;
}

BOOL CNuvantaCtrl::StartNuvanta() {
  CAddInApp* app = m_pTheApp;
  if (!app) return FALSE;
  qmcvAdminInterface* admin = app->GetQMAdmin();
  ICorvane* host = app->GetCVptr();
  if (admin && host) admin->SkipPlayBack(kNcToolId, host);
  CResHandleScope resources(app->GetResourceHandle());
  if (app->IsDiffListEmpty()) {
    // The held comparison keeps the tool marked running: the loader's close of the pane closes
    // the recording bracket opened above.
    MessageBox(LoadToolString(kMessageComparisonHeld), nullptr, MB_OK);
    return FALSE;
  }
  if (admin) admin->SetToolRunning(kNcToolId);
  // A compare dialog of an earlier start goes first.
  if (m_pCompareDlg) {
    if (m_pCurrentChild == m_pCompareDlg) m_pCurrentChild = nullptr;
    NcFree(m_pCompareDlg);
    m_pCompareDlg = nullptr;
  }
  auto* dialog = new CNVTDialogOpenPartFiles(this);
  app->SetCompareDialog(dialog);
  dialog->Create(kCompareTemplate, this);
  if (dialog->GetSafeHwnd()) {
    dialog->ShowWindow(SW_SHOW);
    dialog->Invalidate(TRUE);
    dialog->UpdateWindow();
  }
  dialog->EnableControls(TRUE);
  m_pCompareDlg = dialog;
  m_pCurrentChild = dialog;
  return TRUE;
}

void CNuvantaCtrl::ShowResultDialog() {
  if (m_pCurrentChild && m_pCompareDlg && m_pCompareDlg->GetSafeHwnd()) m_pCompareDlg->ShowWindow(SW_HIDE);
  CWnd* shown = m_pTheApp ? m_pTheApp->GetResultDialog() : nullptr;
  // The dialog of an earlier comparison (left for a new one) is the control's to free.
  if (m_pResultDlg && m_pResultDlg != shown) NcFree(m_pResultDlg);
  m_pResultDlg = shown;
  if (m_pResultDlg && m_pCompareDlg) {
    if (auto* result = dynamic_cast<CResultDlg*>(m_pResultDlg)) result->SetCompareDialog(m_pCompareDlg);
    if (CWnd* back = m_pResultDlg->GetDlgItem(kResultNewComparison)) back->EnableWindow(TRUE);
  }
  m_pCurrentChild = m_pResultDlg;
  UpdateWindow();
}

void CNuvantaCtrl::OnDraw(CDC*, const CRect& rcBounds, const CRect&) { FitChild(m_pCurrentChild, rcBounds); }

BOOL CNuvantaCtrl::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    if (m_pTheApp) m_pTheApp->UnBlockAllOpenDocuments();
    FireEvent(kEventEndNuvanta);
    return TRUE;
  }
  return COleControl::PreTranslateMessage(msg);
}

// ---- Dispatch map ------------------------------------------------------------------------------

const halvory::platform::DispatchMap* CNuvantaCtrl::GetDispatchMap() const { return &GetThisDispatchMap(); }

const halvory::platform::DispatchMap& CNuvantaCtrl::GetThisDispatchMap() {
  static const halvory::platform::DispatchMap map = [] {
    halvory::platform::DispatchMap m(CCvToolCtrl::GetThisDispatchMap());
    m.Method(kDispStart, "StartNuvanta", {}, [](CCmdTarget& t, DispatchCall& c) -> HRESULT {
      c.SetResultBool(static_cast<CNuvantaCtrl&>(t).StartNuvanta() != FALSE);
      return S_OK;
    });
    return m;
  }();
  return map;
}
