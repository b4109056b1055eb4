#include "framework/FolderZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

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

void ListFilesInto(const std::string& folder, std::vector<std::string>& out) {
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  // The directory order of the file system is arbitrary; sort so that an archive of the same
  // folder always lists its entries in the same order.
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) {
              return a.path().filename().native() < b.path().filename().native();
            });
  for (const fs::directory_entry& e : entries) {
    const std::string full = folder + "/" + e.path().filename().native();
    std::error_code sec;
    // A link is not followed: a linked folder could lead back into the tree, a linked file
    // to anything outside it.
    const fs::file_type type = e.symlink_status(sec).type();
    if (type == fs::file_type::directory) {
      ListFilesInto(full, out);
    } else if (type == fs::file_type::regular) {
      out.push_back(full);
    }
  }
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
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};

// Packs one file as the current entry; false stops the packing.
bool AddFile(zipFile zf, const std::string& path, const std::string& entryName, std::vector<char>& buffer) {
  zip_fileinfo info{};  // date, time and attributes all 0
  if (zipOpenNewFileInZip4(zf, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                           Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                           IsAscii(entryName) ? 0 : kUtf8NameFlag) != ZIP_OK)
    return false;
  // A file swapped for a link or a device since the listing is not read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (fd < 0) return false;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::unique_ptr<FILE, FileCloser> in(::fdopen(fd, "rb"));
  if (!in) {
    ::close(fd);
    return false;
  }
  for (;;) {
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
    if (got < buffer.size() && std::ferror(in.get())) return false;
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
    for (auto it = files.rbegin(); it != files.rend(); ++it) ::unlink(it->c_str());
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::rmdir(it->c_str());
    files.clear();
    folders.clear();
  }
};

// Creates folder below an existing parent without following a link that sits in its place.
bool MakeRealFolder(const std::string& path, Unpacked& done) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (::mkdir(path.c_str(), 0777) == 0) {
    done.folders.push_back(path);
    return true;
  }
  return errno == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
  struct stat st {};
  const bool existed = ::lstat(path.c_str(), &st) == 0;
  // O_NOFOLLOW: a link left where the file should go is refused, not written through.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    unzCloseCurrentFile(uf);
    return UNZIP_CANNOT_CREATE;
  }
  if (!existed) done.files.push_back(path);
  std::unique_ptr<FILE, FileCloser> out(::fdopen(fd, "wb"));
  if (!out) {
    ::close(fd);
    unzCloseCurrentFile(uf);
    return UNZIP_CANNOT_CREATE;
  }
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
    if (std::fwrite(buffer.data(), 1, static_cast<size_t>(got), out.get()) != static_cast<size_t>(got)) {
      result = UNZIP_CANNOT_CREATE;
      break;
    }
  }
  if (std::fclose(out.release()) != 0 && result == UNZ_OK) result = UNZIP_CANNOT_CREATE;
  // Closing the entry checks its CRC once all of it was read.
  const int closed = unzCloseCurrentFile(uf);
  if (result == UNZ_OK) result = closed;
  // Half a file is worse than none.
  if (result != UNZ_OK) ::unlink(path.c_str());
  return result;
}

// An archive without entries is only its 22-byte end record. The unzip layer never looks for
// that record at the very start of a file, so it refuses to open exactly the archives that
// packing an empty folder produces.
bool IsEmptyArchive(const std::string& path) {
  std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  unsigned char record[22];
  if (!f || std::fread(record, 1, sizeof record, f.get()) != sizeof record) return false;
  const auto u16 = [&](int at) { return record[at] | (record[at + 1] << 8); };
  if (record[0] != 'P' || record[1] != 'K' || record[2] != 5 || record[3] != 6) return false;
  // no entries, no central directory, and nothing after the record but its comment
  if (u16(8) != 0 || u16(10) != 0) return false;
  std::fseek(f.get(), 0, SEEK_END);
  return std::ftell(f.get()) == long(sizeof record) + u16(20);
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
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return 0;
  std::unique_ptr<void, ZipCloser> zf(zipOpen(archivePath.c_str(), APPEND_STATUS_CREATE));
  if (!zf) return 0;
  std::vector<char> buffer(kTransferBufferSize);

  std::vector<std::string> files;
  ListFilesInto(root, files);
  for (const std::string& file : files) {
    // An archive written into the folder it packs must not swallow itself.
    if (fs::equivalent(file, archivePath, ec)) continue;
    std::string entryName = file.substr(root.size() + 1);
    std::replace(entryName.begin(), entryName.end(), '/', '\\');
    if (!AddFile(zf.get(), file, entryName, buffer)) return 0;
  }
  return zipClose(zf.release(), nullptr) == ZIP_OK ? 1 : 0;
}

int UnzipToFolder(const CString& archive, const CString& destination) {
  const std::string archivePath = Str(archive);
  // Only a regular file is read: a device or a pipe under an archive's name never ends.
  struct stat st {};
  if (::stat(archivePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return UNZIP_CANNOT_CREATE;
  std::unique_ptr<void, UnzCloser> uf(unzOpen(archivePath.c_str()));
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
  std::error_code ec;
  for (fs::path p(root); !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
    levels.push_back(p.string());
    if (p == p.parent_path()) break;
  }
  fs::create_directories(root, ec);
  if (!fs::is_directory(root, ec)) return UNZIP_CANNOT_CREATE;
  done.folders.assign(levels.rbegin(), levels.rend());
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
