/*
 * Hosts the find/replace window inside the control and ties it to the tool's application.
 * ConnectToHalvory must come first: it makes the qmrvnApp that StartRavinta looks up through
 * GetRVNApp, and without one StartRavinta opens nothing. The one window is held in the global
 * g_pRVNSheet, with m_pMainWindow as this control's own note of it, and GetMainWindow accepts the
 * note only while the two agree. Automation callers arrive through the dispatch map.
 */
#include "featurefind/CRavintaCtrl.h"

#include <cstdint>

#include "coordination/qmcvAdminInterface.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "platform/host/ICorvane.h"
#include "platform/mfc/CDialog.h"

using halvory::com::DispatchCall;
using halvory::com::DispatchParams;

IMPLEMENT_DYNCREATE(CRavintaCtrl, CCvToolCtrl)
IMPLEMENT_DYNCREATE(CRavintaPropPage, COlePropertyPage)

namespace {

constexpr long kRvnCtrlToolId = 5;

const halvory::com::InterfaceDescription kRavintaTypeLibDispatch{
    DIID__DRavinta, "_DRavinta", {{-552, "AboutBox"}, {CRavintaCtrl::kDispConnect, "ConnectToHalvory"}}};

// The mode as the loader passes it: a 32-bit integer, or (as older loaders did) a number in
// the value of an interface pointer, which is never dereferenced.
long RvnModeOf(VARIANT* arg) {
  if (!arg) return 0;
  // Only the low 32 bits of the pointer count and are read as signed, so 0xFFFFFFFF gives -1 and
  // the upper half of a 64-bit pointer is dropped.
  if (arg->vt == VT_UNKNOWN || arg->vt == VT_DISPATCH)
    return long(std::int32_t(std::uint32_t(reinterpret_cast<std::uintptr_t>(arg->punkVal))));
  if (arg->vt == VT_I4) return arg->lVal;
  if (arg->vt == VT_I2) return arg->iVal;
  return 0;
}

}  // namespace

CRavintaCtrl::CRavintaCtrl() { InitializeIIDs(&DIID__DRavinta, &DIID__DRavintaEvents); }

CWnd* CRavintaCtrl::GetMainWindow() const {
  // The comparison must come before GetSafeHwnd: the window may have deleted itself, and a stale
  // pointer must not be dereferenced.
  return m_pMainWindow && m_pMainWindow == g_pRVNSheet && m_pMainWindow->GetSafeHwnd() ? m_pMainWindow : nullptr;
}

CRavintaCtrl::~CRavintaCtrl() {
  if (CWnd* window = GetMainWindow()) window->DestroyWindow();
  m_pMainWindow = nullptr;
  if (qmrvnApp* app = GetRVNApp()) app->OnAppDestroyNotify();
  // Destroyed here, while the object is still a CRavintaCtrl, so messages sent meanwhile can reach
  // this class's overrides.
  if (m_hWnd) DestroyWindow();
}

const halvory::com::InterfaceDescription* CRavintaCtrl::GetTypeLibDescription() const {
  return &kRavintaTypeLibDispatch;
}

BOOL CRavintaCtrl::ConnectToHalvory(IUnknown* host) {
  // Stays null when there is no host or it does not offer ICorvane; an application is made all the
  // same.
  ICorvane* corvane = nullptr;
  if (host) host->QueryInterface(IID_OF(ICorvane), reinterpret_cast<void**>(&corvane));
  if (qmrvnApp* earlier = GetRVNApp()) earlier->OnAppDestroyNotify();
  auto* app = new qmrvnApp;
  // The application takes its own reference in Init.
  app->Init(corvane);
  if (corvane) corvane->Release();
  return TRUE;
}

BOOL CRavintaCtrl::StartRavinta(long mode) {
  qmrvnApp* app = GetRVNApp();
  if (!app) return TRUE;
  qmrvnResourceScope scope;
  qmcvAdminInterface* admin = app->GetQMAdmin();
  if (admin) {
    admin->SkipPlayBack(kRvnCtrlToolId, app->GetCorvaneApp());
    admin->SetToolRunning(kRvnCtrlToolId);
  }
  // The passed mode counts only when a new window is made. With a window already open it is
  // ignored and the window is shown again.
  if (!g_pRVNSheet) {
    if (admin) {
      admin->UnSkipPlayBack(kRvnCtrlToolId, app->GetCorvaneApp());
      admin->ReSetToolRunning(kRvnCtrlToolId);
    }
    app->DeleteTempCopiedFiles();
    bool assembly = false;
    if (app->GetActiveDocType() == 2) {
      app->SetAssemblyMode(1);
      mode = 3;
      assembly = true;
    } else {
      app->SetAssemblyMode(0);
    }
    g_pRVNSheet = new CMyPropertySheet(this);
    g_pRVNSheet->SetMode(int(mode), assembly);
    if (!g_pRVNSheet->CreateWindowFor(this)) {
      // A window that could not be made is no window: nothing is left behind.
      CMyPropertySheet* failed = g_pRVNSheet;
      // Cleared before the delete so that nothing run by the destructor finds a half-destroyed
      // sheet through the global.
      g_pRVNSheet = nullptr;
      delete failed;
      return TRUE;
    }
  }
  m_pMainWindow = g_pRVNSheet;
  if (CWnd* parent = m_pMainWindow->GetParent())
    if (CWnd* outer = parent->GetParent()) outer->ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
  m_pMainWindow->SetFocus();
  m_pMainWindow->ShowWindow(SW_SHOW);
  m_pMainWindow->Invalidate(TRUE);
  m_pMainWindow->UpdateWindow();
  return TRUE;
}

void CRavintaCtrl::AboutBox() {
  // The control keeps no resource file: its About box is built in code.
  RunControlAboutBox("Ravinta");
}

void CRavintaCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) {
  if (pdc) FitChild(GetMainWindow(), rcBounds);
}

// Dispatch map --------------------------------------------------------------------------------

const halvory::platform::DispatchMap* CRavintaCtrl::GetDispatchMap() const { return &GetThisDispatchMap(); }

const halvory::platform::DispatchMap& CRavintaCtrl::GetThisDispatchMap() {
  static const halvory::platform::DispatchMap map = [] {
    // Begins with a copy of the base control's map, so its entries stay available beside the two
    // added here.
    halvory::platform::DispatchMap m(CCvToolCtrl::GetThisDispatchMap());
    m.Method(-552, "AboutBox", {}, [](CCmdTarget& t, DispatchCall&) -> HRESULT {
      static_cast<CRavintaCtrl&>(t).AboutBox();
      return S_OK;
    });
    // Any() leaves the argument's type open, because RvnModeOf sorts out integers and pointers
    // itself.
    m.Method(kDispStart, "StartRavinta", DispatchParams::Any(), [](CCmdTarget& t, DispatchCall& c) -> HRESULT {
      c.SetResultBool(static_cast<CRavintaCtrl&>(t).StartRavinta(RvnModeOf(c.Arg(0))) != FALSE);
      return S_OK;
    });
    return m;
  }();
  return map;
}
