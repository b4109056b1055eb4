// A sheet-format file of new bend drawings (".crvdrt"): its title, folder and path, and the file
// chooser the page's sheet-format button runs on it.
#pragma once

#include "platform/mfc/CString.h"

class qmFolquinTemplateRecord {
 public:
  // The three parts of `path`; all empty for an empty path.
  explicit qmFolquinTemplateRecord(const CString& path);

  // Lets the user choose a sheet-format file, opening in the record's folder (else in the
  // first of the host's sheet-format folders); a file chosen replaces all three fields, a
  // cancel changes nothing.
  void Browse();

  const CString& GetFileTitle() const { return m_strFileTitle; }
  const CString& GetFolder() const { return m_strFolder; }
  const CString& GetPath() const { return m_strPath; }

 private:
  void SetPath(const CString& path);

  CString m_strFileTitle;  // the file's name without folder and extension
  CString m_strFolder;     // drive and folder, ending with a separator
  CString m_strPath;
};
