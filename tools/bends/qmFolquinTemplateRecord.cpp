/*
 * Keeps the path of a sheet-format file split into folder and title, and lets the user replace it
 * through the standard file chooser. The constructor and a confirmed choice both fill all three
 * fields, so they describe the same file.
 */
#include "tools/bends/qmFolquinTemplateRecord.h"

#include "framework/BstrArg.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "platform/host/ICorvane.h"
#include "platform/mfc/CDialog.h"
#include "tools/bends/FolquinIds.h"
#include "tools/bends/qmFolquinApp.h"
#include "ui/ResourceStrings.h"

namespace {

// The host's preference of the folders that hold sheet formats, separated by ";".
constexpr long kFlqSheetFormatFolders = 7;
// The chooser leaves the working folder as it was (the class library's "no change dir").
constexpr DWORD kFlqNoChangeDir = 0x00000008;

}  // namespace

qmFolquinTemplateRecord::qmFolquinTemplateRecord(const CString& path) { SetPath(path); }

void qmFolquinTemplateRecord::SetPath(const CString& path) {
  m_strPath = path;
  CPathSplitter split(path);
  m_strFolder = split.GetFolder();
  m_strFileTitle = split.GetFileTitle();
}

void qmFolquinTemplateRecord::Browse() {
  CResHandleScope scope;
  CFileDialog dialog(TRUE, ".crvdrt", nullptr, OFN_HIDEREADONLY | kFlqNoChangeDir | OFN_FILEMUSTEXIST | OFN_EXPLORER,
                     LoadResString(kFlqStrSheetFormatFilter));
  CString initial = m_strFolder;
  // Without a folder of its own the record asks the host; of a list such as "a;b" the part before
  // the first separator is used.
  if (initial.IsEmpty()) {
    qmFolquinApp* app = GetFlqApp();
    ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
    BSTR folders = nullptr;
    if (host) host->GetUserPreferenceStringValue(kFlqSheetFormatFolders, &folders);
    initial = TakeBstr(folders);
    const int separator = initial.Find(';');
    if (separator >= 0) initial = initial.Left(separator);
  }
  if (!initial.IsEmpty()) dialog.m_ofn.lpstrInitialDir = initial;
  // The dialog structure holds a bare pointer to this text, as it does to the initial folder, so
  // both strings must live until DoModal returns.
  const CString title = LoadResString(kFlqStrSheetFormatTitle);
  dialog.m_ofn.lpstrTitle = title;
  if (dialog.DoModal() != IDOK) return;
  m_strPath = dialog.GetPathName();
  m_strFileTitle = dialog.GetFileTitle();
  m_strFolder = CPathSplitter(m_strPath).GetFolder();
}
