#pragma once
// Whole-file writes made of the logged file requests (Files.h), so that the request log shows
// them and failure injection reaches them ("CreateFile", "WriteFile", "MoveFileEx", ...). Each
// answers FALSE with the last error of the request that failed.

#include <cstddef>

#include "platform/win/Files.h"

namespace halvory::platform {
// Creates the file (creation CREATE_ALWAYS or CREATE_NEW) and writes the bytes; a file the
// write cut short is deleted again.
BOOL WriteWholeFile(LPCSTR path, const void* bytes, std::size_t size, DWORD creation);
// Opens the file, creating it when missing, and writes the bytes at its end. A link standing at
// path is refused (ERROR_CANT_ACCESS_FILE), never written through; a file the call made and
// could not write whole is deleted again.
BOOL AppendToFile(LPCSTR path, const void* bytes, std::size_t size);
// Writes the bytes to a new sibling file and renames it over path: a reader never sees half a
// file, and a link standing at path is replaced, not followed.
BOOL ReplaceFileContents(LPCSTR path, const void* bytes, std::size_t size);
// Creates the folder and every missing folder above it (CreateDirectory level by level); TRUE
// when the folder exists afterwards.
BOOL CreateDirectoryPath(LPCSTR path);
}  // namespace halvory::platform
