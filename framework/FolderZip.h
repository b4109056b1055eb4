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
// UnzipToFolder's answer for an archive past the bounds: more entries than
// UNZIP_MAX_ENTRIES, or more than UNZIP_MAX_BYTES unpacked in all (as the entries declare or
// as their data turns out), the form of a zip bomb.
constexpr int UNZIP_TOO_LARGE = -107;
constexpr unsigned long UNZIP_MAX_ENTRIES = 65535;
constexpr unsigned long long UNZIP_MAX_BYTES = 1ull << 30;

// 1 when every file below folder was packed into a new archive at archive, else 0 (a partly
// written archive is left behind). Only regular files are packed: a linked file (and what it
// leads to) is passed over.
int ZipFolder(const CString& archive, const CString& folder);

// 0 when every entry was unpacked below destination; otherwise UNZIP_CANNOT_CREATE,
// UNZIP_TOO_LARGE or the unzip layer's error that stopped the walk (a damaged entry, a CRC
// mismatch). The archive must be a regular file. Every entry's name is checked before
// anything is written: a name that is unsafe, or that lands on the file of an earlier entry
// (the same name twice, or names that differ only before a drive colon), refuses the whole
// archive. A walk stopped on the way removes the files and folders it had created.
int UnzipToFolder(const CString& archive, const CString& destination);

namespace halvory::framework {
// Tests lower the bounds to show a bomb without writing a gigabyte; 0 restores the default.
void SetUnzipBoundsForTests(unsigned long entries, unsigned long long bytes);
}  // namespace halvory::framework

// Appends the full paths of all regular files below folder (links are not followed), each
// folder's entries in name order and a subfolder's files at the place where the subfolder was
// met.
void ListFilesRecursive(const CString& folder, std::vector<CString>& files);
