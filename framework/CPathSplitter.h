// Takes file and folder paths apart and puts them together again. A path splits into drive
// ("C:" when the second character is a colon), directory (with its leading and trailing
// separators), file title and extension (from the last dot of the name, dot included);
// both '/' and '\' separate. Also the temporary folder and the suite's data folder in it.
#pragma once

#include "platform/mfc/CString.h"

class CPathSplitter {
 public:
  explicit CPathSplitter(const CString& path = CString());

  void SetPath(const CString& path);

  CString GetDrive() const { return m_strDrive; }
  CString GetDirectory() const { return m_strDirectory; }
  CString GetFileTitle() const { return m_strFileTitle; }
  CString GetExtension() const { return m_strExtension; }
  CString GetFileName() const { return m_strFileTitle + m_strExtension; }
  CString GetFolder() const { return m_strDrive + m_strDirectory; }
  // The folder without its last separator, except where that separator is a root: "C:\"
  // and texts of one or two characters ("/") stay as they are.
  CString GetFolderWithoutSeparator() const;
  CString GetPathWithoutExtension() const { return m_strDrive + m_strDirectory + m_strFileTitle; }
  // `name` inside `folder`, joined by one separator of the kind the folder is written with
  // (none when the folder is empty or ends with one).
  static CString JoinFolder(const CString& folder, const CString& name);

  // Creates every level of drive + directory; 1 when the deepest level was created (or the
  // directory has no level to create), 0 when it failed or already existed.
  int CreateFolders() const;

  // Every slash from the third character on becomes a backslash; a leading pair of slashes
  // (a network path) stays.
  static CString NormalizeSlashes(const CString& path);

 private:
  CString m_strPath;
  CString m_strDrive;
  CString m_strDirectory;
  CString m_strFileTitle;
  CString m_strExtension;
};

// The system's temporary folder, with its trailing separator.
CString GetTempFolder();

// The suite's folder for temporary copies and default reports, "CVHalvory2016" in the
// temporary folder, created (private) when missing; without a trailing separator. When that
// name is taken by anything but a folder of this user's own, a private "CVHalvory2016" inside
// a new folder with an unpredictable name stands in for it (the same one for the process).
// Falls back to the temporary folder itself when no folder can be made there at all.
CString GetDataFolder();
