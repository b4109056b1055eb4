// Shared pieces of the report tests: a private folder, a registry key of their own, reading
// files as bytes, and the page text decoded from UTF-16LE for readable failures.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/testing/TestFolder.h"
#include "platform/win/Registry.h"
#include "ui/qmRepWriter.h"

namespace halvory::test {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A settings key nobody else uses, removed at the end (tests run in parallel processes that
// share one registry file).
class TestSettingsKey {
 public:
  TestSettingsKey() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_key = std::string("Software\\HalvoryUiTests\\") + info->test_suite_name() + "." +
            info->name() + "." + std::to_string(getpid());
    for (char& c : m_key)
      if (c == '/') c = '_';
  }
  ~TestSettingsKey() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, m_key.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
      RegDeleteValue(key, "ReportRepositoryPath");
      RegCloseKey(key);
    }
    RegDeleteKey(HKEY_CURRENT_USER, m_key.c_str());
  }
  const char* Key() const { return m_key.c_str(); }

  void SetFolder(const std::string& folder) const {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, m_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "ReportRepositoryPath", 0, REG_SZ,
                  reinterpret_cast<const BYTE*>(folder.data()), DWORD(folder.size()));
    RegCloseKey(key);
  }
  // The stored folder; nothing when there is no value.
  std::optional<std::string> Folder() const {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, m_key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
      return std::nullopt;
    char buffer[2048] = {};
    DWORD size = sizeof(buffer) - 1;
    const bool ok =
        RegQueryValueEx(key, "ReportRepositoryPath", nullptr, nullptr,
                        reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!ok) return std::nullopt;
    return std::string(buffer, size);
  }

 private:
  std::string m_key;
};

// Resets the deliverable-wide report state around each test.
class ReportStateGuard {
 public:
  ReportStateGuard() { Reset(); }
  ~ReportStateGuard() { Reset(); }

 private:
  static void Reset() {
    DeleteReportWriter();
    ReportLocation() = qmReportLocation();
    halvory::ui::SetReportClockForTests(std::nullopt);
    halvory::ui::SetReportUserForTests(std::nullopt);
  }
};

}  // namespace halvory::test
