/*
 * Carries the tool from its registration in g_pSRVApp through Init to the host's shutdown notice,
 * and keeps the main window in step with documents that close. It owns the settings and the
 * message table, and a repeated Init replaces both. Cancellation runs through two globals: a long
 * operation calls PumpMessagesAndCheckCancel between its steps, handlers run by that pump can set
 * the request, and the function turns the request into the cancelled flag.
 */
#include "featurefind/qmrvnApp.h"

#include "featurefind/qmrvnAssemblyDoc.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/qmrvnSettings.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/CvToolApp.h"
#include "platform/mfc/MessageQueue.h"

int g_nRVNCancelRequested = 0;
int g_nRVNCancelled = 0;

namespace {

constexpr UINT kRvnStrCancelled = 3046;

}  // namespace

qmrvnApp* GetRVNApp() { return dynamic_cast<qmrvnApp*>(g_pSRVApp); }

CString RvnText(UINT id) {
  qmrvnResourceScope scope;
  CString text;
  text.LoadString(id);
  return text;
}

qmrvnApp::qmrvnApp() {
  g_pSRVApp = this;
  SetToolApp(this);
}

qmrvnApp::~qmrvnApp() {
  // Cleared only while it still names this object, so an application that has since taken the
  // global over keeps it.
  if (g_pSRVApp == this) g_pSRVApp = nullptr;
  if (m_pMsgMap) {
    if (g_pSRVMsgMap == m_pMsgMap) g_pSRVMsgMap = nullptr;
    delete m_pMsgMap;
    m_pMsgMap = nullptr;
  }
  // Normally gone with OnAppDestroyNotify; an application deleted without it writes nothing.
  delete m_pSettings;
  m_pSettings = nullptr;
  if (GetToolApp() == this) SetToolApp(nullptr);
}

bool qmrvnApp::Init(ICorvane* host) {
  if (!CCvApp::Init(host)) return false;
  LoadResourceDll();

  delete m_pSettings;
  m_pSettings = new qmrvnSettings;
  m_pSettings->LoadFromRegistry();

  // The library's pointer is cleared before the table it names is deleted, and is set again only
  // once the new table is loaded.
  if (g_pSRVMsgMap == m_pMsgMap) g_pSRVMsgMap = nullptr;
  delete m_pMsgMap;
  m_pMsgMap = new qmrvncvMsgMap;
  m_pMsgMap->LoadMessages();
  qmsrvFillValueTables();
  g_pSRVMsgMap = m_pMsgMap;
  return true;
}

CCvModelDoc* qmrvnApp::CreateNewDoc(IModelDoc* doc) const { return new qmrvnCvPartDoc(doc); }

CCvModelDoc* qmrvnApp::CreateNewAssemblyDoc(IModelDoc* doc) const { return new qmrvnCvAssemblyDoc(doc); }

CCvModelDoc* qmrvnApp::CreateNewDrawingDoc(IModelDoc*) const { return nullptr; }

int qmrvnApp::OnAppDestroyNotify() {
  if (m_pSettings) {
    m_pSettings->SaveToRegistry();
    delete m_pSettings;
    m_pSettings = nullptr;
  }
  return CCvApp::OnAppDestroyNotify();
}

int qmrvnApp::OnDocDestroyNotify(CCvModelDoc* doc) {
  if (CMyPropertySheet* sheet = g_pRVNSheet) {
    // The framework's handling runs last, so the closing document still counts here: a size of 1
    // means it is the only one.
    if (GetDocList().size() < 2) {
      if (sheet->GetSafeHwnd())
        sheet->DestroyWindow();
    } else if (doc && (doc == sheet->GetPartDocument() || doc == sheet->GetAssemblyDocument())) {
      // The window's assembly is reset as its part is: the window must never go on working
      // on a document that is gone.
      sheet->ResetAfterDocumentClose(doc);
    }
  }
  return CCvApp::OnDocDestroyNotify(doc);
}

CCvModelDoc* qmrvnApp::GetWorkDoc() { return m_nAssemblyMode ? m_pComponentDoc : GetCurrentDoc(); }

int PumpMessagesAndCheckCancel() {
  HWND window = g_pRVNSheet ? g_pRVNSheet->GetSafeHwnd() : nullptr;
  MSG msg;
  while (::PeekMessage(&msg, window, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The quit belongs to the outer loop: put it back and stop pumping.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  if (!g_nRVNCancelRequested) return 0;
  const CString text = RvnText(kRvnStrCancelled);
  // Read afresh, because a message dispatched above may have destroyed the window.
  if (CMyPropertySheet* sheet = g_pRVNSheet) {
    sheet->ReportStatus(7, 0);
    sheet->SetStatusText(text);
  }
  // One request gives one answer of 1: the next call returns 0 unless a new request came, while
  // g_nRVNCancelled stays set.
  g_nRVNCancelRequested = 0;
  g_nRVNCancelled = 1;
  return 1;
}
