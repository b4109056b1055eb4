#include "framework/FolderZip.h"

#include <minizip/ioapi.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/win/Files.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kTransferBufferSize = 16384;
// Zip's "language encoding" flag: the entry name is UTF-8.
constexpr uLong kUtf8NameFlag = 1u << 11;

std::string Str(const CString& s) { return std::string(static_cast<const char*>(s), s.GetLength()); }

std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

bool IsAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

using halvory::platform::IsRealFolder;

void ListFilesInto(const std::string& folder, std::vector<std::string>& out) {
  for (const WIN32_FIND_DATA& e : halvory::platform::FolderEntries(folder)) {
    const std::string full = folder + "/" + e.cFileName;
    // A link is not followed: a linked folder could lead back into the tree, a linked file
    // to anything outside it.
    if (e.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ListFilesInto(full, out);
    else
      out.push_back(full);
  }
}

// Opens a file on disk for reading, never waiting on or reading from a pipe or a device, and
// with link set, not through a link in its place either.
HANDLE OpenDiskFileForReading(const std::string& path, bool refuseLink) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, refuseLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  if (GetFileType(file) == FILE_TYPE_DISK) return file;
  CloseHandle(file);
  return INVALID_HANDLE_VALUE;
}

// Reads until the buffer is full or the file ends; the count read, or -1.
long long ReadFully(HANDLE file, void* buffer, unsigned long long size) {
  unsigned long long done = 0;
  while (done < size) {
    DWORD got = 0;
    const auto ask = static_cast<DWORD>(std::min<unsigned long long>(size - done, 1u << 30));
    if (!ReadFile(file, static_cast<char*>(buffer) + done, ask, &got, nullptr)) return -1;
    if (got == 0) break;
    done += got;
  }
  return static_cast<long long>(done);
}

// The archive itself is read and written through the same file requests as its entries.
struct ArchiveFile {
  HANDLE file = INVALID_HANDLE_VALUE;
  bool failed = false;
};

voidpf ZCALLBACK OpenArchive(voidpf, const void* name, int mode) {
  const std::string path = static_cast<const char*>(name);
  HANDLE file = INVALID_HANDLE_VALUE;
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ) {
    // Only a file on disk: a device or a pipe under an archive's name never ends.
    file = OpenDiskFileForReading(path, false);
  } else {
    const DWORD disposition = (mode & ZLIB_FILEFUNC_MODE_CREATE) ? CREATE_ALWAYS : OPEN_EXISTING;
    file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition, 0,
                       nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return new ArchiveFile{file};
}

uLong ZCALLBACK ReadArchive(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* a = static_cast<ArchiveFile*>(stream);
  const long long got = ReadFully(a->file, buffer, size);
  if (got < 0) a->failed = true;
  return got < 0 ? 0 : static_cast<uLong>(got);
}

uLong ZCALLBACK WriteArchive(voidpf, voidpf stream, const void* buffer, uLong size) {
  auto* a = static_cast<ArchiveFile*>(stream);
  const char* bytes = static_cast<const char*>(buffer);
  uLong done = 0;
  while (done < size) {
    const auto part = static_cast<DWORD>(std::min<uLong>(size - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(a->file, bytes + done, part, &written, nullptr)) {
      a->failed = true;
      return done + written;
    }
    done += written;
  }
  return done;
}

ZPOS64_T ZCALLBACK TellArchive(voidpf, voidpf stream) {
  auto* a = static_cast<ArchiveFile*>(stream);
  LARGE_INTEGER zero{};
  LARGE_INTEGER at{};
  if (SetFilePointerEx(a->file, zero, &at, FILE_CURRENT)) return static_cast<ZPOS64_T>(at.QuadPart);
  a->failed = true;
  return static_cast<ZPOS64_T>(-1);
}

long ZCALLBACK SeekArchive(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* a = static_cast<ArchiveFile*>(stream);
  const DWORD method = origin == ZLIB_FILEFUNC_SEEK_SET   ? FILE_BEGIN
                       : origin == ZLIB_FILEFUNC_SEEK_CUR ? FILE_CURRENT
                                                          : FILE_END;
  LARGE_INTEGER distance{};
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(a->file, distance, nullptr, method) ? 0 : -1;
}

int ZCALLBACK CloseArchive(voidpf, voidpf stream) {
  auto* a = static_cast<ArchiveFile*>(stream);
  const bool closed = CloseHandle(a->file);
  delete a;
  return closed ? 0 : -1;
}

int ZCALLBACK ArchiveError(voidpf, voidpf stream) { return static_cast<ArchiveFile*>(stream)->failed ? 1 : 0; }

zlib_filefunc64_def* ArchiveFileRequests() {
  static zlib_filefunc64_def requests{OpenArchive,  ReadArchive,  WriteArchive, TellArchive,
                                      SeekArchive,  CloseArchive, ArchiveError, nullptr};
  return &requests;
}

struct ZipCloser {
  void operator()(void* zf) const {
    if (zf) zipClose(zf, nullptr);
  }
};
struct UnzCloser {
  void operator()(void* uf) const {
    if (uf) unzClose(uf);
  }
};
struct HandleCloser {
  void operator()(HANDLE file) const {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};
using FileHolder = std::unique_ptr<void, HandleCloser>;

// Packs one file as the current entry; false stops the packing.
bool AddFile(zipFile zf, const std::string& path, const std::string& entryName, std::vector<char>& buffer) {
  zip_fileinfo info{};  // date, time and attributes all 0
  if (zipOpenNewFileInZip4(zf, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                           Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                           IsAscii(entryName) ? 0 : kUtf8NameFlag) != ZIP_OK)
    return false;
  // A file swapped for a link or a device since the listing is not read.
  const HANDLE file = OpenDiskFileForReading(path, true);
  if (file == INVALID_HANDLE_VALUE) return false;
  FileHolder in(file);
  for (;;) {
    const long long got = ReadFully(file, buffer.data(), buffer.size());
    if (got < 0) return false;
    if (got == 0) break;
    if (zipWriteInFileInZip(zf, buffer.data(), static_cast<unsigned>(got)) < 0) return false;
  }
  in.reset();
  return zipCloseFileInZip(zf) == ZIP_OK;
}

// Splits an entry name at both kinds of separator. Empty and "." parts carry no meaning.
std::vector<std::string> NameParts(const std::string& name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '/' || c == '\\') {
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty() && part != ".") parts.push_back(part);
  return parts;
}

// An entry may only ever name a place below the destination.
bool IsSafeEntryName(const std::string& name, const std::vector<std::string>& parts) {
  if (name.empty() || parts.empty()) return false;
  if (name.find('\0') != std::string::npos) return false;
  if (name.front() == '/' || name.front() == '\\') return false;
  return std::none_of(parts.begin(), parts.end(), [](const std::string& p) { return p == ".."; });
}

unsigned long g_maxEntries = UNZIP_MAX_ENTRIES;
unsigned long long g_maxBytes = UNZIP_MAX_BYTES;

// What one unpacking created, so that a walk stopped on the way can take it back.
struct Unpacked {
  std::vector<std::string> files;
  std::vector<std::string> folders;
  unsigned long long bytes = 0;

  void Undo() {
    for (auto it = files.rbegin(); it != files.rend(); ++it) DeleteFileW(it->c_str());
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) RemoveDirectoryW(it->c_str());
    files.clear();
    folders.clear();
  }
};

// Creates folder below an existing parent without following a link that sits in its place.
bool MakeRealFolder(const std::string& path, Unpacked& done) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return IsRealFolder(attributes);
  if (CreateDirectoryW(path.c_str(), nullptr)) {
    done.folders.push_back(path);
    return true;
  }
  return GetLastError() == ERROR_ALREADY_EXISTS && IsRealFolder(GetFileAttributesW(path.c_str()));
}

// The entry's name as stored, however long: a cut name would write a different file.
int StoredName(unzFile uf, unz_file_info& info, std::string& stored) {
  int rc = unzGetCurrentFileInfo(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0);
  if (rc != UNZ_OK) return rc;
  stored.assign(info.size_filename, '\0');
  return unzGetCurrentFileInfo(uf, &info, stored.data(), static_cast<uLong>(stored.size()), nullptr, 0, nullptr, 0);
}

// A drive prefix ("C:x.txt") is dropped: the entry lands below the destination.
std::string WithoutDrive(std::string name) {
  if (const size_t colon = name.find(':'); colon != std::string::npos) name.erase(0, colon + 1);
  return name;
}

bool IsFolderEntry(const std::string& name) { return name.back() == '/' || name.back() == '\\'; }

// Checks every entry before anything is written: safe names, no entry landing on a file
// another entry names (the same name twice, or names that differ only before a drive colon),
// and the bounds on entries and declared size.
int CheckEntries(unzFile uf, const unz_global_info& global) {
  if (global.number_entry > g_maxEntries) return UNZIP_TOO_LARGE;
  std::set<std::string> files, folders;
  unsigned long long declared = 0;
  int rc = global.number_entry > 0 ? unzGoToFirstFile(uf) : UNZ_OK;
  for (uLong i = 0; rc == UNZ_OK && i < global.number_entry; ++i) {
    unz_file_info info{};
    std::string stored;
    rc = StoredName(uf, info, stored);
    if (rc != UNZ_OK) return rc;
    const std::string name = WithoutDrive(stored);
    const std::vector<std::string> parts = NameParts(name);
    if (!IsSafeEntryName(name, parts)) return UNZIP_CANNOT_CREATE;
    declared += info.uncompressed_size;
    if (declared > g_maxBytes) return UNZIP_TOO_LARGE;
    std::string path;
    const size_t folderParts = IsFolderEntry(name) ? parts.size() : parts.size() - 1;
    for (size_t k = 0; k < folderParts; ++k) {
      path += "/" + parts[k];
      if (files.count(path)) return UNZIP_CANNOT_CREATE;
      folders.insert(path);
    }
    if (!IsFolderEntry(name)) {
      path += "/" + parts.back();
      if (folders.count(path) || !files.insert(path).second) return UNZIP_CANNOT_CREATE;
    }
    if (i + 1 < global.number_entry) rc = unzGoToNextFile(uf);
  }
  return rc;
}

int ExtractCurrent(unzFile uf, const std::string& destination, std::vector<char>& buffer, Unpacked& done) {
  unz_file_info info{};
  std::string stored;
  int rc = StoredName(uf, info, stored);
  if (rc != UNZ_OK) return rc;
  const std::string name = WithoutDrive(stored);
  const std::vector<std::string> parts = NameParts(name);
  if (!IsSafeEntryName(name, parts)) return UNZIP_CANNOT_CREATE;
  const bool isFolderEntry = IsFolderEntry(name);

  std::string path = destination;
  const size_t folderParts = isFolderEntry ? parts.size() : parts.size() - 1;
  for (size_t i = 0; i < folderParts; ++i) {
    path += "/" + parts[i];
    if (!MakeRealFolder(path, done)) return UNZIP_CANNOT_CREATE;
  }
  if (isFolderEntry) return UNZ_OK;
  path += "/" + parts.back();

  rc = unzOpenCurrentFile(uf);
  if (rc != UNZ_OK) return rc;
  const bool existed = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  // A link left where the file should go is refused, not written through.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    unzCloseCurrentFile(uf);
    return UNZIP_CANNOT_CREATE;
  }
  if (!existed) done.files.push_back(path);
  FileHolder out(file);
  int result = UNZ_OK;
  for (;;) {
    const int got = unzReadCurrentFile(uf, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (got < 0) {
      result = got;
      break;
    }
    if (got == 0) break;
    // The sizes an archive declares may lie: the data itself is counted too.
    done.bytes += static_cast<unsigned long long>(got);
    if (done.bytes > g_maxBytes) {
      result = UNZIP_TOO_LARGE;
      break;
    }
    DWORD written = 0;
    if (!WriteFile(file, buffer.data(), static_cast<DWORD>(got), &written, nullptr)) {
      result = UNZIP_CANNOT_CREATE;
      break;
    }
  }
  if (!CloseHandle(out.release()) && result == UNZ_OK) result = UNZIP_CANNOT_CREATE;
  // Closing the entry checks its CRC once all of it was read.
  const int closed = unzCloseCurrentFile(uf);
  if (result == UNZ_OK) result = closed;
  // Half a file is worse than none.
  if (result != UNZ_OK) DeleteFileW(path.c_str());
  return result;
}

// An archive without entries is only its 22-byte end record. The unzip layer never looks for
// that record at the very start of a file, so it refuses to open exactly the archives that
// packing an empty folder produces.
bool IsEmptyArchive(const std::string& path) {
  const HANDLE file = OpenDiskFileForReading(path, false);
  if (file == INVALID_HANDLE_VALUE) return false;
  FileHolder holder(file);
  unsigned char record[22];
  if (ReadFully(file, record, sizeof record) != static_cast<long long>(sizeof record)) return false;
  const auto u16 = [&](int at) { return record[at] | (record[at + 1] << 8); };
  if (record[0] != 'P' || record[1] != 'K' || record[2] != 5 || record[3] != 6) return false;
  // no entries, no central directory, and nothing after the record but its comment
  if (u16(8) != 0 || u16(10) != 0) return false;
  LARGE_INTEGER size{};
  return GetFileSizeEx(file, &size) && size.QuadPart == LONGLONG(sizeof record) + u16(20);
}

}  // namespace

void ListFilesRecursive(const CString& folder, std::vector<CString>& files) {
  std::vector<std::string> found;
  ListFilesInto(WithoutTrailingSeparators(Str(folder)), found);
  for (const std::string& f : found) files.push_back(CString(f.c_str()));
}

int ZipFolder(const CString& archive, const CString& folder) {
  const std::string archivePath = Str(archive);
  const std::string root = WithoutTrailingSeparators(Str(folder));
  const DWORD rootAttributes = GetFileAttributesW(root.c_str());
  if (rootAttributes == INVALID_FILE_ATTRIBUTES || !(rootAttributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  std::unique_ptr<void, ZipCloser> zf(
      zipOpen2_64(archivePath.c_str(), APPEND_STATUS_CREATE, nullptr, ArchiveFileRequests()));
  if (!zf) return 0;
  std::vector<char> buffer(kTransferBufferSize);

  std::vector<std::string> files;
  ListFilesInto(root, files);
  for (const std::string& file : files) {
    // An archive written into the folder it packs must not swallow itself.
    std::error_code ec;
    if (fs::equivalent(file, archivePath, ec)) continue;
    std::string entryName = file.substr(root.size() + 1);
    std::replace(entryName.begin(), entryName.end(), '/', '\\');
    if (!AddFile(zf.get(), file, entryName, buffer)) return 0;
  }
  return zipClose(zf.release(), nullptr) == ZIP_OK ? 1 : 0;
}

int UnzipToFolder(const CString& archive, const CString& destination) {
  const std::string archivePath = Str(archive);
  std::unique_ptr<void, UnzCloser> uf(unzOpen2_64(archivePath.c_str(), ArchiveFileRequests()));
  if (!uf && !IsEmptyArchive(archivePath)) return UNZIP_CANNOT_CREATE;
  unz_global_info global{};
  if (uf) {
    int rc = unzGetGlobalInfo(uf.get(), &global);
    if (rc == UNZ_OK) rc = CheckEntries(uf.get(), global);
    if (rc != UNZ_OK) return rc;
  }
  const std::string root = WithoutTrailingSeparators(Str(destination));
  Unpacked done;
  // The destination's own missing levels count as created: a refused archive leaves none.
  std::vector<std::string> levels;
  for (fs::path p(root); !p.empty() && GetFileAttributesW(p.c_str()) == INVALID_FILE_ATTRIBUTES;
       p = p.parent_path()) {
    levels.push_back(p.string());
    if (p == p.parent_path()) break;
  }
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    if (!CreateDirectoryW(level->c_str(), nullptr)) {
      done.Undo();
      return UNZIP_CANNOT_CREATE;
    }
    done.folders.push_back(*level);
  }
  const DWORD rootAttributes = GetFileAttributesW(root.c_str());
  if (rootAttributes == INVALID_FILE_ATTRIBUTES || !(rootAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return UNZIP_CANNOT_CREATE;
  if (!uf) return UNZ_OK;

  int rc = global.number_entry > 0 ? unzGoToFirstFile(uf.get()) : UNZ_OK;
  std::vector<char> buffer(kTransferBufferSize);
  for (uLong i = 0; rc == UNZ_OK && i < global.number_entry; ++i) {
    rc = ExtractCurrent(uf.get(), root, buffer, done);
    if (rc == UNZ_OK && i + 1 < global.number_entry) rc = unzGoToNextFile(uf.get());
  }
  if (rc != UNZ_OK) done.Undo();
  return rc;
}

namespace halvory::framework {

void SetUnzipBoundsForTests(unsigned long entries, unsigned long long bytes) {
  g_maxEntries = entries ? entries : UNZIP_MAX_ENTRIES;
  g_maxBytes = bytes ? bytes : UNZIP_MAX_BYTES;
}

}  // namespace halvory::framework
