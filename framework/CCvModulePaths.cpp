#include "framework/CCvModulePaths.h"

#include "framework/CCvApp.h"
#include "framework/CPathSplitter.h"
#include "platform/win/Module.h"

namespace {

// Everything before the first occurrence of `marker`, which is looked for without regard to
// case; empty when the text has none. The Windows form of these folders is compared in upper
// case; here the file system keeps case, so the part before the cut keeps it too.
CString CutBefore(const CString& text, const char* marker) {
  CString upper = text;
  upper.MakeUpper();
  CString upperMarker = marker;
  upperMarker.MakeUpper();
  const int at = upper.Find(upperMarker);
  return at < 0 ? CString() : text.Left(at);
}

}  // namespace

CCvModulePaths::CCvModulePaths(CCvApp* app) {
  if (app) m_pApp = app;
}

CCvModulePaths::CCvModulePaths(const CString& moduleBaseName, const CString& language)
    : m_strBaseName(moduleBaseName), m_strLanguage(language) {}

CString CCvModulePaths::GetLoaderFolder() {
  char buffer[1000] = {};
  HMODULE loader = GetModuleHandle(kLoaderModuleName);
  GetModuleFileName(loader, buffer, 999);
  return CPathSplitter(CString(buffer)).GetFolder();
}

CString CCvModulePaths::GetResourceDllName() {
  CString base = m_pApp ? m_pApp->GetModuleBaseName() : m_strBaseName;
  return base + "Cv" + "Res" + GetBuildSuffix() + ".dll";
}

CString CCvModulePaths::GetResourceDllPath() {
  return GetLoaderFolder() + "lang/" + GetLanguage() + "/" + GetResourceDllName();
}

CString CCvModulePaths::GetLanguageFolder() {
  return CutBefore(GetLoaderFolder(), "/CRVHALVORY/") + "/lang/" + GetLanguage() + "/";
}

CString CCvModulePaths::GetInstallRoot() { return CutBefore(GetLoaderFolder(), "/I386"); }

CString CCvModulePaths::GetModuleName() {
  CString base = m_pApp ? m_pApp->GetModuleBaseName() : m_strBaseName;
  return base + GetBuildSuffix();
}

CString CCvModulePaths::GetLanguage() { return m_pApp ? m_pApp->GetCurrentLanguage() : m_strLanguage; }
