// Packs a folder tree into one zip archive and unpacks such an archive into a folder. Entry
// names are paths relative to the packed folder with backslash separators ("img\b.png");
// folders get no entry of their own.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"

// UnzipToFolder's answer for an archive that cannot be opened and for an entry that cannot
// be written where it belongs: a name that is absolute, climbs out with "..", leads through
// a symbolic link, or a file that cannot be created.
constexpr int UNZIP_CANNOT_CREATE = -106;

// 1 when every file below folder was packed into a new archive at archive, else 0 (a partly
// written archive is left behind).
int ZipFolder(const CString& archive, const CString& folder);

// 0 when every entry was unpacked below destination; otherwise UNZIP_CANNOT_CREATE or the
// unzip layer's error that stopped the walk (a damaged entry, a CRC mismatch).
int UnzipToFolder(const CString& archive, const CString& destination);

// Appends the full paths of all files below folder, each folder's entries in name order and
// a subfolder's files at the place where the subfolder was met.
void ListFilesRecursive(const CString& folder, std::vector<CString>& files);
