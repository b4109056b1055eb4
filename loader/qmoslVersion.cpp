/*
 * Reads the product version text from a file's version resource and compares two such texts number
 * by number, answering -1, 0 or 1. An unreadable resource gives an empty text.
 */
#include "loader/qmoslVersion.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/win/Version.h"

std::string ReadProductVersion(const std::string& file) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSize(file.c_str(), &handle);
  if (size == 0) return std::string();
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfo(file.c_str(), handle, size, data.data())) return std::string();
  struct Translation {
    WORD language, codePage;
  };
  void* table = nullptr;
  UINT length = 0;
  if (!VerQueryValue(data.data(), "\\VarFileInfo\\Translation", &table, &length) || !table) return std::string();
  std::string result;
  const auto* pairs = static_cast<const Translation*>(table);
  for (UINT i = 0; i < length / sizeof(Translation); ++i) {
    // Language 0x0409 with code page 0x04b0 gives \StringFileInfo\040904b0\ProductVersion, 39
    // characters, so 64 leave room.
    char key[64];
    std::snprintf(key, sizeof(key), "\\StringFileInfo\\%04x%04x\\%s", pairs[i].language, pairs[i].codePage,
                  "ProductVersion");
    void* value = nullptr;
    UINT valueLength = 0;
    if (!VerQueryValue(data.data(), key, &value, &valueLength) || !value) break;
    // The value points into `data`, so it is copied before the buffer goes. With several
    // translations the last one read wins.
    result = static_cast<const char*>(value);
  }
  return result;
}

namespace {

std::vector<long> Parts(const std::string& text) {
  std::vector<long> parts;
  std::string current;
  // The added dot closes the last number: "28,1.3" gives 28, 1, 3, and an empty text gives a
  // single 0.
  for (char c : text + ".") {
    if (c == '.' || c == ',') {
      parts.push_back(std::strtol(current.c_str(), nullptr, 10));
      current.clear();
    } else {
      current += c;
    }
  }
  return parts;
}

}  // namespace

int CompareProductVersions(const std::string& host, const std::string& loader) {
  std::vector<long> h = Parts(host), l = Parts(loader);
  // The host's numbers set the length: "28.3" against "28" compares 3 with 0 and gives 1, while
  // "28" against "28.3" gives 0.
  for (size_t i = 0; i < h.size(); ++i) {
    long other = i < l.size() ? l[i] : 0;
    if (h[i] < other) return -1;
    if (h[i] > other) return 1;
  }
  return 0;
}
