/*
 * Keeps one registered application object per module and reads and writes its integer profile in
 * the registry. The first object constructed registers itself in g_app, which the free functions
 * and CWaitCursor then consult; without one, wait cursors do nothing. Both profile methods build
 * their key from GetProfileKeyPath, so a registry key has to be set before the first read or write
 * to take effect on it.
 */
#include "platform/mfc/CWinApp.h"

#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Registry.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(LPCTSTR appName) : m_appName(appName ? appName : "") {
  // Points into m_appName's own buffer, so changing that string later would leave this pointer and
  // m_pszProfileName stale.
  m_pszAppName = m_appName.IsEmpty() ? nullptr : m_appName.GetString();
  m_pszProfileName = m_pszAppName;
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

BOOL CWinApp::PumpMessage() { return AfxPumpMessage(); }

BOOL CWinApp::PreTranslateMessage(MSG* msg) { return AfxPreTranslateMessage(msg); }

void CWinApp::SetRegistryKey(LPCTSTR key) {
  m_registryKey = key;
  m_pszRegistryKey = m_registryKey.IsEmpty() ? nullptr : m_registryKey.GetString();
}

CString CWinApp::GetProfileKeyPath() const {
  CString profile = m_pszProfileName ? m_pszProfileName : "";
  if (profile.IsEmpty()) return CString();
  CString path = "Software\\";
  if (m_pszRegistryKey && *m_pszRegistryKey) path += CString(m_pszRegistryKey) + "\\";
  return path + profile;
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue) {
  const CString path = GetProfileKeyPath();
  if (path.IsEmpty() || !section || !entry) return UINT(defaultValue);
  HKEY key = nullptr;
  // Opened for reading only, so asking for a missing value creates no key.
  if (RegOpenKeyEx(HKEY_CURRENT_USER, (path + "\\" + section).GetString(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return UINT(defaultValue);
  DWORD type = 0, value = 0, size = sizeof(value);
  const LSTATUS status = RegQueryValueEx(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  RegCloseKey(key);
  // A value of another type or size counts as missing. A stored -1 comes back as 4294967295, since
  // the result is unsigned.
  return status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) ? UINT(value) : UINT(defaultValue);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
  const CString path = GetProfileKeyPath();
  if (path.IsEmpty() || !section || !entry) return FALSE;
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, (path + "\\" + section).GetString(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                     KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return FALSE;
  const DWORD data = DWORD(value);
  const LSTATUS status = RegSetValueEx(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? TRUE : FALSE;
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

// Code 0 leaves the count as it is, so a restore needs no matching end.
void CWaitCursor::Restore() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(0);
}
