/*
 * Asks the current user agent for a folder: DoModal builds the request and stores the answer,
 * stripped of trailing separators, for GetFolderPath.
 */
#include "ui/CFolderPathDialog.h"

#include "platform/mfc/UserAgent.h"
#include "platform/win/Files.h"
#include "platform/win/Path.h"

CFolderPathDialog::CFolderPathDialog(DWORD flags, const CString& title, const CString& startFolder,
                                     CWnd* parent)
    : m_dwFlags(flags), m_strTitle(title), m_strStartFolder(startFolder), m_pParent(parent) {}

HRESULT CFolderPathDialog::DoModal() {
  halvory::platform::FolderDialogRequest request;
  request.title = "Select Folder";
  // A start folder that is gone is not offered; the chooser opens where it likes.
  const DWORD attributes = GetFileAttributes(m_strStartFolder);
  if (!m_strStartFolder.IsEmpty() && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY))
    request.startFolder = m_strStartFolder.str();
  const std::optional<std::string> chosen =
      halvory::platform::CurrentUserAgent().ChooseFolder(request);
  if (!chosen || chosen->empty()) {
    // A cancel clears the path of an earlier run, so GetFolderPath then answers an empty string.
    m_strFolderPath.Empty();
    return E_ABORT;
  }
  // The last character is kept, so "/" stays the root while "/a/b//" becomes "/a/b".
  std::string folder = *chosen;
  while (folder.size() > 1 && halvory::platform::IsPathSeparator(folder.back())) folder.pop_back();
  m_strFolderPath = CString(std::move(folder));
  return S_OK;
}
