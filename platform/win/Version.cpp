/*
 * Finds a file's version by scanning its bytes for a text marker, then packs it into a block that
 * can be queried. GetFileVersionInfoSize and GetFileVersionInfo each resolve the name and scan the
 * file afresh; no result is kept between them. VerQueryValue needs a block filled by
 * GetFileVersionInfo and answers with pointers into it, so the caller's buffer must outlive the
 * answers. GetModuleVersion takes the same path without building a block.
 */
#include "platform/win/Version.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/win/BuildVersion.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"

// The version as it appears in every file that links this layer (the link pulls this object
// in by name, see CMakeLists.txt). A strict form, so that no other bytes pass for it.
extern "C" [[gnu::used]] const char halvory_platform_version_marker[] =
    "HALVORY-VERSION-BLOCK:" HALVORY_PRODUCT_VERSION_TEXT ";";

namespace {

constexpr char kMagic[8] = "HVVER1";
constexpr DWORD kFixedSignature = 0xFEEF04BD;
// Language and code page together spell the "040904b0" of the path VerQueryValue accepts, so the
// three must change together.
constexpr WORD kLanguage = 0x0409;  // US English
constexpr WORD kCodePage = 0x04B0;  // Unicode
constexpr char kProductName[] = "Halvory";

// Flat and free of pointers, so it can be copied bytewise into the caller's buffer. A version text
// has at most 23 characters (four times 65535 and three dots), which fits the 32 with its zero.
struct VersionBlock {
  char magic[8];
  VS_FIXEDFILEINFO fixed;
  WORD translation[2];
  char productVersion[32];
  char fileVersion[32];
  char productName[32];
};

// "2020.1.0.0" followed by ';' (from the marker) or the end of the text.
std::optional<halvory::platform::ModuleVersion> ParseVersion(std::string_view text,
                                                             std::size_t* used = nullptr) {
  unsigned parts[4] = {0, 0, 0, 0};
  std::size_t i = 0;
  for (int p = 0; p < 4; ++p) {
    if (p > 0) {
      if (i >= text.size() || text[i] != '.') return std::nullopt;
      ++i;
    }
    std::size_t start = i;
    unsigned long v = 0;
    // Stopping after six digits keeps v from overflowing; a value above 65535 is then refused,
    // since each part gets 16 bits of the fixed info. A seventh digit stays unread, where a dot or
    // the caller's ';' is expected.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - start < 6)
      v = v * 10 + static_cast<unsigned>(text[i++] - '0');
    if (i == start || v > 0xFFFF) return std::nullopt;
    parts[p] = static_cast<unsigned>(v);
  }
  // What follows the fourth number is not judged here; a caller that cares looks at the text from
  // this position.
  if (used) *used = i;
  return halvory::platform::ModuleVersion{parts[0], parts[1], parts[2], parts[3]};
}

std::string ResolveFile(LPCSTR name) {
  if (!name || !*name) return {};
  std::error_code ec;
  std::string path = halvory::platform::NativePath(name);
  // The name as written wins over the mapped library name. With the error_code overload, a path
  // that cannot be examined counts as no file instead of throwing.
  if (std::filesystem::is_regular_file(path, ec)) return path;
  std::string mapped = halvory::platform::SharedLibraryName(name);
  if (mapped != path && std::filesystem::is_regular_file(mapped, ec)) return mapped;
  return {};
}

// Looks through the file for the marker, a block at a time.
std::optional<halvory::platform::ModuleVersion> ScanFile(const std::string& path) {
  // Written in two pieces so that this literal does not itself put a second whole key into the
  // file.
  static const std::string key = std::string("HALVORY-VERSION") + "-BLOCK:";
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  constexpr std::size_t kChunk = 1 << 20;
  // The tail kept between blocks must hold any marker cut by a block's end. The key takes 22 bytes
  // and a version with its ';' at most 28 (24 digits, three dots, the ';'), so 50 bytes fit in the
  // 62 kept.
  const std::size_t keep = key.size() + 40;
  std::string window;
  std::vector<char> buf(kChunk);
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    // The last, short read puts the stream in its fail state but still delivers bytes, so the
    // count decides whether there is something to search.
    std::size_t n = static_cast<std::size_t>(in.gcount());
    if (n == 0) break;
    window.append(buf.data(), n);
    for (std::size_t pos = window.find(key); pos != std::string::npos;
         pos = window.find(key, pos + 1)) {
      std::size_t used = 0;
      auto rest = std::string_view(window).substr(pos + key.size());
      auto v = ParseVersion(rest, &used);
      // A key without a full version and ';' is passed over. One cut off at the window's end lies
      // in the kept tail and is parsed again after the next block.
      if (v && used < rest.size() && rest[used] == ';') return v;
    }
    if (window.size() > keep) window.erase(0, window.size() - keep);
  }
  return std::nullopt;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

DWORD GetFileVersionInfoSize(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (lpdwHandle) *lpdwHandle = 0;
  std::string path = ResolveFile(lptstrFilename);
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  if (!ScanFile(path)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
  }
  return sizeof(VersionBlock);
}

BOOL GetFileVersionInfo(LPCSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
  if (!lpData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A larger buffer is accepted, but only the block's own size is written to it.
  if (dwLen < sizeof(VersionBlock)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::string path = ResolveFile(lptstrFilename);
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  auto v = ScanFile(path);
  if (!v) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  // Zeroed first, so the flags, type and date fields not set below read as 0.
  VersionBlock block{};
  std::memcpy(block.magic, kMagic, sizeof kMagic);
  block.fixed.dwSignature = kFixedSignature;
  block.fixed.dwStrucVersion = 0x00010000;
  // 2020.1 becomes 0x07E40001; as no part exceeds 0xFFFF, the two halves cannot overlap.
  block.fixed.dwFileVersionMS = (v->major << 16) | v->minor;
  block.fixed.dwFileVersionLS = (v->build << 16) | v->revision;
  block.fixed.dwProductVersionMS = block.fixed.dwFileVersionMS;
  block.fixed.dwProductVersionLS = block.fixed.dwFileVersionLS;
  block.translation[0] = kLanguage;
  block.translation[1] = kCodePage;
  std::string text = v->Text();
  std::snprintf(block.productVersion, sizeof block.productVersion, "%s", text.c_str());
  std::snprintf(block.fileVersion, sizeof block.fileVersion, "%s", text.c_str());
  std::snprintf(block.productName, sizeof block.productName, "%s", kProductName);
  std::memcpy(lpData, &block, sizeof block);
  return TRUE;
}

BOOL VerQueryValue(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
  auto* block = static_cast<const VersionBlock*>(pBlock);
  // The magic bytes tell a filled block from any other buffer before an answer points into it.
  if (!block || !lpSubBlock || !lplpBuffer || std::memcmp(block->magic, kMagic, sizeof kMagic)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto answer = [&](const void* p, std::size_t size) {
    *lplpBuffer = const_cast<void*>(p);
    if (puLen) *puLen = static_cast<UINT>(size);
    return TRUE;
  };
  std::string_view sub(lpSubBlock);
  if (sub == "\\" || sub.empty()) return answer(&block->fixed, sizeof block->fixed);
  if (EqualNoCase(sub, "\\VarFileInfo\\Translation"))
    return answer(block->translation, sizeof block->translation);
  constexpr std::string_view kStrings = "\\StringFileInfo\\040904b0\\";
  // Something must follow the prefix; both prefix and name match in any case.
  if (sub.size() > kStrings.size() && EqualNoCase(sub.substr(0, kStrings.size()), kStrings)) {
    auto name = sub.substr(kStrings.size());
    const char* text = nullptr;
    if (EqualNoCase(name, "ProductVersion")) text = block->productVersion;
    if (EqualNoCase(name, "FileVersion")) text = block->fileVersion;
    if (EqualNoCase(name, "ProductName")) text = block->productName;
    // The size counts the terminating zero: "2020.1.0.0" gives 11.
    if (text) return answer(text, std::strlen(text) + 1);
  }
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  *lplpBuffer = nullptr;
  if (puLen) *puLen = 0;
  return FALSE;
}

namespace halvory::platform {

std::string ModuleVersion::Text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build) + "." +
         std::to_string(revision);
}

ModuleVersion BuildVersion() {
  auto v = ParseVersion(HALVORY_PRODUCT_VERSION_TEXT);
  return v ? *v : ModuleVersion{};
}

std::optional<ModuleVersion> GetModuleVersion(const std::string& path) {
  std::string file = ResolveFile(path.c_str());
  if (file.empty()) return std::nullopt;
  return ScanFile(file);
}

}  // namespace halvory::platform
