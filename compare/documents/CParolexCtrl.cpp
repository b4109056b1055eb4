/*
 * Runs the document compare tool in the host's task pane: connecting makes or re-binds the
 * application object, starting puts up the launcher, and WM_COMMAND messages then switch windows
 * or close the tool. m_pCurrentWnd names the window on show but does not own it; it is either the
 * launcher, which this control deletes, or the result dialog, looked up through the application's
 * current comparison. Closing has a fixed order, from the results' pages to the end event, and the
 * destructor does the clean-up when no close came before.
 */
#include "compare/documents/CParolexCtrl.h"

#include "compare/documents/CDialogOpenPartFiles.h"
#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxResultDlg.h"
#include "coordination/qmcvAdminInterface.h"
#include "platform/host/ICorvane.h"

using halvory::com::DispatchCall;

IMPLEMENT_DYNCREATE(CParolexCtrl, CCvToolCtrl)
IMPLEMENT_DYNCREATE(CParolexPropPage, CCvToolPropPage)

int ErrorMessageStringId(int code) {
  // Codes in the gaps, such as 5, take the default; FormatErrorMessage reads that 0 as "no string"
  // and returns an empty text without loading anything.
  switch (code) {
    case 1: return 186;
    case 2: return 3;
    case 3: return 184;
    case 4: return 181;
    case 6: return 182;
    case 7: return 665;
    case 12: return 2894;
    default: return 0;
  }
}

const halvory::com::InterfaceDescription& ParolexDispatchDescription() {
  // Built at the first call and kept, so the returned reference stays valid for later callers.
  static const halvory::com::InterfaceDescription d{DIID__DParolex,
                                                    "_DParolex",
                                                    {{CParolexCtrl::kDispConnect, "ConnectToHalvory"},
                                                     {CParolexCtrl::kDispStart, "StartParolex"},
                                                     {CParolexCtrl::kDispStartTool, "StartTool"}}};
  return d;
}

const halvory::com::InterfaceDescription& ParolexEventsDescription() {
  static const halvory::com::InterfaceDescription d{
      DIID__DParolexEvents, "_DParolexEvents", {{CParolexCtrl::kEventEndParolex, "EndParolex"}}};
  return d;
}

CParolexCtrl::CParolexCtrl() { InitializeIIDs(&DIID__DParolex, &DIID__DParolexEvents); }

CParolexCtrl::~CParolexCtrl() {
  // The launcher, when the tool was not closed, goes with the control's window.
  if (m_pLauncher) {
    // The window is destroyed while the launcher object is still whole; once its destructor runs,
    // messages of the teardown would no longer reach the derived class's overrides.
    if (m_pLauncher->GetSafeHwnd()) m_pLauncher->DestroyWindow();
    delete m_pLauncher;
    m_pLauncher = nullptr;
  }
  m_pCurrentWnd = nullptr;
  if (qmprxApp* app = g_pPRXApp) {
    // ConnectToHalvory may since have bound the application to another control, so the pointer is
    // cleared only while it still names this one.
    if (app->GetCtrlWnd() == this) app->SetCtrlWnd(nullptr);
    app->OnAppDestroyNotify();
  }
  if (m_hWnd) DestroyWindow();
}

const halvory::com::InterfaceDescription* CParolexCtrl::GetTypeLibDescription() const {
  return &ParolexDispatchDescription();
}

BOOL CParolexCtrl::ConnectToHalvory(IUnknown* host) {
  ICorvane* corvane = nullptr;
  // Success adds a reference, which is given back below. Failure leaves the pointer null.
  if (host) host->QueryInterface(IID_OF(ICorvane), reinterpret_cast<void**>(&corvane));
  // Lets Tab and the other dialog keys reach the controls inside the child windows.
  ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  // With an application already there only the window is re-bound; the host passed in now is not
  // handed to it.
  if (g_pPRXApp) {
    g_pPRXApp->SetCtrlWnd(this);
  } else {
    auto* app = new qmprxApp;
    // Whether the host or the language library was there, the control answers TRUE; an
    // application without a host makes no coordination calls.
    app->Init(corvane);
    app->SetCtrlWnd(this);
  }
  // The application holds its own reference.
  if (corvane) corvane->Release();
  if (CWnd* parent = GetParent()) {
    parent->ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
    if (CWnd* outer = parent->GetParent()) outer->ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
  }
  return TRUE;
}

BOOL CParolexCtrl::StartTool(long toolType) {
  CResHandleScope resources;
  qmprxApp* app = g_pPRXApp;
  // Tested before anything is torn down, so a refused start leaves the comparison and its windows
  // as they are.
  if (app && app->GetComparison()) {
    MessageBox(LoadResString(kMessageComparisonHeld), nullptr, MB_OK);
    return FALSE;
  }
  EndComparison(true);
  qmcvAdminInterface* admin = app ? app->GetQMAdmin() : nullptr;
  ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
  // CloseTool reverses this pair with UnSkipPlayBack and ReSetToolRunning.
  if (admin && host) {
    admin->SkipPlayBack(kPrxToolId, host);
    admin->SetToolRunning(kPrxToolId);
  }
  // A launcher of an earlier start goes first, so that only one answers in the pane.
  if (m_pLauncher) {
    if (m_pLauncher->GetSafeHwnd()) m_pLauncher->DestroyWindow();
    delete m_pLauncher;
    m_pLauncher = nullptr;
  }
  auto* launcher = new CDialogOpenPartFiles(this, toolType);
  m_pCurrentWnd = launcher;
  m_bShowingResults = false;
  launcher->Create(CDialogOpenPartFiles::IDD, this);
  if (launcher->GetSafeHwnd()) {
    launcher->Invalidate(TRUE);
    launcher->UpdateWindow();
    launcher->ShowWindow(SW_SHOW);
  }
  // A launcher whose window could not be created is kept too; the next start, the close or the
  // destructor deletes it, each testing for a window first.
  m_pLauncher = launcher;
  return TRUE;
}

BOOL CParolexCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The 2 matches neither switch code, so OnToolCommand takes its closing path.
  if (LOWORD(wParam) == kCommandEnd) {
    OnToolCommand(2);
    return TRUE;
  }
  // The code travels in the high word: a wParam of 0x01A88002 holds 0x8002 (32770) below and
  // 0x01A8 (424) above, which is the toggle.
  if (LOWORD(wParam) == kCommandSwitch) {
    OnToolCommand(HIWORD(wParam));
    return TRUE;
  }
  return COleControl::OnCommand(wParam, lParam);
}

CWnd* CParolexCtrl::ResultDialog() {
  qmprxComparison* comparison = g_pPRXApp ? g_pPRXApp->GetComparison() : nullptr;
  return comparison ? comparison->GetResultDialog() : nullptr;
}

void CParolexCtrl::Hide(CWnd* window) {
  if (!window || !window->GetSafeHwnd()) return;
  // Disabling as well as hiding keeps keyboard input away from the window; whoever shows it again
  // must enable it first.
  window->EnableWindow(FALSE);
  window->ShowWindow(SW_HIDE);
}

void CParolexCtrl::OnToolCommand(int code) {
  // Without a launcher a 424 fails this test and the next one, and so ends in CloseTool.
  if (code == kSwitchToggle && m_pLauncher) {
    Hide(m_pCurrentWnd);
    // The flag decides the direction, not the window pointer, so every path that changes the
    // window must keep the flag in step.
    if (m_bShowingResults) {
      m_pCurrentWnd = m_pLauncher;
      m_bShowingResults = false;
    } else {
      m_bShowingResults = true;
      m_pCurrentWnd = ResultDialog();
    }
    if (m_pCurrentWnd && m_pCurrentWnd->GetSafeHwnd()) {
      m_pCurrentWnd->EnableWindow(TRUE);
      m_pCurrentWnd->ShowWindow(SW_SHOW);
      m_pCurrentWnd->SetFocus();
    }
    return;
  }
  // Harmless when the results are already up: the same window is hidden, looked up and shown
  // again.
  if (code == kSwitchShowResults) {
    Hide(m_pCurrentWnd);
    m_pCurrentWnd = ResultDialog();
    if (m_pCurrentWnd && m_pCurrentWnd->GetSafeHwnd()) {
      m_pCurrentWnd->EnableWindow(TRUE);
      m_pCurrentWnd->ShowWindow(SW_SHOW);
    }
    m_bShowingResults = true;
    return;
  }
  CloseTool();
}

void CParolexCtrl::CloseTool() {
  // Results still shown close first, as their dialog closes them, while the other tools whose
  // windows and journal objects the pages hold still run (the launcher ends them): every page
  // does its close work, the properties page writing its journal lines and freeing its nodes.
  if (auto* results = dynamic_cast<qmprxResultDlg*>(ResultDialog())) results->ClosePages();
  if (auto* launcher = dynamic_cast<CDialogOpenPartFiles*>(m_pLauncher)) launcher->UnBlockAllOpenDocuments();
  if (m_pLauncher) {
    if (m_pLauncher->GetSafeHwnd()) m_pLauncher->DestroyWindow();
    delete m_pLauncher;
    m_pLauncher = nullptr;
  }
  // The pointer may name the launcher just deleted or the result dialog; it is cleared before the
  // comparison ends so that a draw in between does not use it.
  m_pCurrentWnd = nullptr;
  m_bShowingResults = false;
  EndComparison(true);
  if (qmprxApp* app = g_pPRXApp) {
    if (qmcvAdminInterface* admin = app->GetQMAdmin()) {
      admin->UnSkipPlayBack(kPrxToolId, app->GetCorvaneApp());
      admin->ReSetToolRunning(kPrxToolId);
    }
    app->DeleteTempCopiedFiles();
  }
  // The loader lets the pane go when it hears the event: the control may be gone now.
  FireEvent(kEventEndParolex);
}

void CParolexCtrl::OnDraw(CDC*, const CRect& rcBounds, const CRect&) { FitChild(m_pCurrentWnd, rcBounds); }

// ---- Dispatch map ------------------------------------------------------------------------------

const halvory::platform::DispatchMap* CParolexCtrl::GetDispatchMap() const { return &GetThisDispatchMap(); }

const halvory::platform::DispatchMap& CParolexCtrl::GetThisDispatchMap() {
  // Starts from a copy of the base class's map, so its entries stay reachable and only the two
  // start methods are added.
  static const halvory::platform::DispatchMap map = [] {
    halvory::platform::DispatchMap m(CCvToolCtrl::GetThisDispatchMap());
    m.Method(kDispStart, "StartParolex", {}, [](CCmdTarget& t, DispatchCall& c) -> HRESULT {
      c.SetResultBool(static_cast<CParolexCtrl&>(t).StartTool(0) != FALSE);
      return S_OK;
    });
    m.Method(kDispStartTool, "StartTools", halvory::com::DispatchParams::Any(),
             [](CCmdTarget& t, DispatchCall& c) -> HRESULT {
               VARIANT* a = c.Arg(0);
               long type = 0;
               // The map accepts arguments of any type, so the type is checked here. A VT_I2 of 8
               // gives 8; a null argument or another type, such as a string, leaves 0 and starts
               // as StartParolex does.
               if (a && (a->vt == VT_I4 || a->vt == VT_I2)) type = a->vt == VT_I4 ? a->lVal : a->iVal;
               c.SetResultBool(static_cast<CParolexCtrl&>(t).StartTool(type) != FALSE);
               return S_OK;
             });
    return m;
  }();
  return map;
}
