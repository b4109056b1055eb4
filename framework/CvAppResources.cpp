// CCvApp: the host's language and the deliverable's language resource library.
#include "framework/BstrArg.h"
#include "framework/CCvApp.h"
#include "framework/CCvModulePaths.h"
#include "framework/CvToolApp.h"
#include "framework/LoadMappedBitmap.h"
#include "platform/host/ICorvane.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/UserAgent.h"

CString CCvApp::GetCurrentLanguage() {
  if (!m_pCorvaneApp) return CString();
  BSTR language = nullptr;
  m_pCorvaneApp->GetCurrentLanguage(&language);
  return TakeBstr(language);
}

bool CCvApp::LoadResourceDll() {
  const CString path = CCvModulePaths(this).GetResourceDllPath();
  HINSTANCE library = halvory::platform::LoadResourceLibrary(path.str());
  if (!library) {
    CString message;
    message.Format("%s : Resource DLL could not be found.", path);
    AfxMessageBox(message, MB_OK);
    return false;
  }
  // Loading again keeps one load, not two that the destructor would free only once of.
  if (m_hResource && m_hResource != library) halvory::platform::FreeResourceLibrary(m_hResource);
  else if (m_hResource == library) halvory::platform::FreeResourceLibrary(library);
  m_hResource = library;
  return true;
}

BOOL LoadMappedBitmap(CBitmap& bitmap, UINT id) {
  HINSTANCE current = AfxGetResourceHandle();
  CCvApp* app = GetToolApp();
  HINSTANCE tool = app ? app->GetResourceHandle() : nullptr;
  std::filesystem::path file;
  HINSTANCE holder = nullptr;
  if (current && halvory::platform::FindResourceBitmap(current, id, file)) holder = current;
  else if (tool && tool != current && halvory::platform::FindResourceBitmap(tool, id, file)) holder = tool;
  if (!holder) return FALSE;
  bitmap.DeleteObject();
  std::string error;
  if (!bitmap.LoadFromFile(file, error)) {
    halvory::platform::SetLastResourceError(error);
    return FALSE;
  }
  return TRUE;
}
