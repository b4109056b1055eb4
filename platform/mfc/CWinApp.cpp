#include "platform/mfc/CWinApp.h"

#include "platform/mfc/UserAgent.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(LPCTSTR appName) : m_appName(appName) {
  m_pszAppName = m_appName.IsEmpty() ? nullptr : m_appName.GetString();
  if (!g_app) g_app = this;
  if (!m_appName.IsEmpty()) halvory::platform::SetAppName(m_appName.str());
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

void CWinApp::DoWaitCursor(int code) {
  if (code > 0)
    ++m_waitCount;
  else if (code < 0 && m_waitCount > 0)
    --m_waitCount;
}

CWinApp* AfxGetApp() { return g_app; }

LPCTSTR AfxGetAppName() {
  return g_app && g_app->m_pszAppName ? g_app->m_pszAppName : halvory::platform::GetAppName().c_str();
}

CWaitCursor::CWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
}

CWaitCursor::~CWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
}

void CWaitCursor::Restore() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(0);
}
