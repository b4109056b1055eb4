// Files a deliverable makes in the shared temporary folder: copies of models under free names
// and new empty files under a prefix. The folder is shared with every other user and process,
// so a name is claimed only by creating the file (never by writing over one or through a
// link), the file is readable and writable by its owner alone, and each deliverable deletes
// only the files it made itself (every deliverable links its own copy of this record).
#pragma once

#include <functional>

#include "platform/mfc/CString.h"

namespace halvory::framework {

// Copies `source` into the temporary folder as stem + extension, else stem + "_1" +
// extension, stem + "_2" + extension, ..., passing over every name `inUse` answers true for
// and every name something already holds. True with the copy's path in `copy`; false (copy
// unchanged) when the source cannot be copied.
bool CopyUnderFreeName(const CString& source, const CString& stem, const CString& extension,
                       const std::function<bool(const CString&)>& inUse, CString& copy);

// Removes from a text meant for a file name every character a copy's name leaves out: the
// path separators, the dot and the characters the host's file names do not take
// (\ / [ ] : | < > + ; = . ? ").
void StripNameCharacters(CString& text);

// A new, empty file in the temporary folder named prefix + unpredictable characters +
// extension; its path, or empty when none could be made.
CString CreateTempFileWithPrefix(const CString& prefix, const CString& extension);

// Whether `path` is a file this module made with the two calls above, directly in the
// temporary folder, and not yet deleted.
bool IsOwnTempFile(const CString& path);
// Deletes the file when it is one of this module's own (IsOwnTempFile); true when deleted.
bool DeleteOwnTempFile(const CString& path);

}  // namespace halvory::framework
