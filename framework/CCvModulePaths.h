// Where a deliverable finds the loader, its language resource library and its language
// folder. The loader is always found by its file name at run time: every deliverable carries
// its own copy of this class.
//
// Paths are native ('/'-separated). The loader folder ends with a separator; the resource
// library lies in "lang/<host language>/" inside it, the help and other language files in
// "lang/<host language>/" beside the install folder named CRVHALVORY.
#pragma once

#include "platform/mfc/CString.h"

class CCvApp;

// The loader library as deliverables look it up.
inline constexpr const char* kLoaderModuleName = "Ostrelo.dll";

class CCvModulePaths {
 public:
  explicit CCvModulePaths(CCvApp* app);
  // For a deliverable whose application object is not the framework's: its module base name
  // and the host's language given directly.
  CCvModulePaths(const CString& moduleBaseName, const CString& language);

  // Folder of the loaded loader library; the host program's folder when it is not loaded.
  CString GetLoaderFolder();
  // <module base name>CvResu.dll
  CString GetResourceDllName();
  // <loader folder>lang/<language>/<resource library name>
  CString GetResourceDllPath();
  // The loader folder cut before its first "/CRVHALVORY/", then "/lang/<language>/".
  CString GetLanguageFolder();
  // The loader folder cut before its first "/I386"; empty when it has none.
  CString GetInstallRoot();
  // <module base name>u: the module name of menu and toolbar callbacks.
  CString GetModuleName();
  CString GetBuildSuffix() { return "u"; }

 private:
  CString GetLanguage();

  CCvApp* m_pApp = nullptr;
  CString m_strBaseName;
  CString m_strLanguage;
};
