// The host's open-file dialog: asked of the process's user agent (platform/mfc), which chooses
// a model file and, where the model has them, a configuration.
#include <filesystem>

#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"
#include "platform/mfc/UserAgent.h"

namespace halvory::host {

// Turns the caller's strings and options into a dialog request, lets the current user agent
// choose, and writes the choice back as new strings. Only fileName is required; the other two
// results may be null.
HRESULT HostApplication::GetOpenFileName2(BSTR title, BSTR initialFileName, BSTR filter, long* openOptions,
                                          BSTR* configName, BSTR* displayName, BSTR* fileName) {
  HOST_REQUEST("ICorvane::GetOpenFileName2");
  if (!fileName) return E_POINTER;
  platform::FileDialogRequest request;
  request.open = true;
  request.title = com::ToString(title);
  if (request.title.empty()) request.title = "Open";
  request.fileName = com::ToString(initialFileName);
  request.filter = com::ToString(filter);
  // The dialog starts in the folder of the proposed file; a bare name without a folder leaves
  // initialFolder empty.
  if (!request.fileName.empty()) request.initialFolder = std::filesystem::path(request.fileName).parent_path().string();
  request.flags = openOptions ? DWORD(*openOptions) : 0;
  std::optional<platform::FileChoice> choice = platform::CurrentUserAgent().ChooseModelFile(request);
  *fileName = SysAllocStringFrom(choice ? choice->path : std::string());
  // No choice still answers S_OK, so callers must test fileName for emptiness; configName and
  // displayName are left as they were.
  if (!choice || choice->path.empty()) return S_OK;
  if (configName) {
    *configName = SysAllocStringFrom(choice->configuration);
  }
  if (displayName) {
    *displayName = SysAllocStringFrom(std::filesystem::path(choice->path).filename().string());
  }
  return S_OK;
}

}  // namespace halvory::host
