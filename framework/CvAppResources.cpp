// CCvApp: the host's language and the deliverable's language resource library.
#include "framework/BstrArg.h"
#include "framework/CCvApp.h"
#include "framework/CCvModulePaths.h"
#include "framework/CvToolApp.h"
#include "framework/LoadMappedBitmap.h"
#include "platform/host/ICorvane.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/UserAgent.h"

// Keeps one resource library in m_hResource and loads bitmaps by id. Both loaders obtain the new
// library first and pass it to UseResourceLibrary only on success, so a failed load shows a
// message and leaves the held library in use. Bitmap lookup tries the current resource source
// before the tool app's handle. The language query stands apart and gives an empty string without
// a host.
CString CCvApp::GetCurrentLanguage() {
  if (!m_pCorvaneApp) return CString();
  BSTR language = nullptr;
  m_pCorvaneApp->GetCurrentLanguage(&language);
  return TakeBstr(language);
}

// An empty path skips the load and counts as a failure. `shown` goes only into the message, so it
// may differ from the path tried.
HMODULE LoadResourceLibraryOrSay(const CString& path, const CString& shown) {
  HMODULE library = path.IsEmpty() ? nullptr : halvory::platform::LoadResourceLibrary(path.str());
  if (!library) {
    CString message;
    message.Format("%s : Resource dll could not be loaded", shown.GetString());
    AfxMessageBox(message, MB_OK);
  }
  return library;
}

void CCvApp::UseResourceLibrary(HMODULE library) {
  // The library held goes. Loading the same one again thus keeps one load, not two that the
  // destructor would free only once of.
  if (m_hResource) halvory::platform::FreeResourceLibrary(m_hResource);
  m_hResource = library;
}

bool CCvApp::LoadToolResourceLibrary(const CString& path, const CString& shown) {
  HMODULE library = LoadResourceLibraryOrSay(path, shown);
  if (!library) return false;
  UseResourceLibrary(library);
  return true;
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
  UseResourceLibrary(library);
  return true;
}

BOOL LoadMappedBitmap(CBitmap& bitmap, UINT id) {
  HINSTANCE current = AfxGetResourceHandle();
  CCvApp* app = GetToolApp();
  HINSTANCE tool = app ? app->GetResourceHandle() : nullptr;
  std::filesystem::path file;
  HINSTANCE holder = nullptr;
  // The current source wins when both hold the id; the tool's is searched only if it is a
  // different handle.
  if (current && halvory::platform::FindResourceBitmap(current, id, file)) holder = current;
  else if (tool && tool != current && halvory::platform::FindResourceBitmap(tool, id, file)) holder = tool;
  // An id found in neither source leaves the caller's bitmap as it was, whereas a found file that
  // fails to load has already cost it the earlier image.
  if (!holder) return FALSE;
  bitmap.DeleteObject();
  std::string error;
  if (!bitmap.LoadFromFile(file, error)) {
    halvory::platform::SetLastResourceError(error);
    return FALSE;
  }
  return TRUE;
}
