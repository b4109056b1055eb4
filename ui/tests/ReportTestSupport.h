// Shared pieces of the report tests: a private folder, a registry key of their own, reading
// files as bytes, the page text decoded from UTF-16LE for readable failures, the report
// archive a part holds read back, and a report's links and pictures as headless Chromium finds
// them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "framework/BstrArg.h"
#include "framework/FolderZip.h"
#include "platform/host/IModelDoc2.h"
#include "platform/testing/TestFolder.h"
#include "platform/win/Registry.h"
#include "ui/HtmlText.h"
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

// The report archive a part holds as its attachment `archive` ("<report>.hvr"), extracted into
// `work` as back<n>.hvr and unpacked into unpacked<n> there: its index, details page and a
// picture hold the bytes of the report written in the folder `report`.
template <class Document>
void ExpectArchiveHoldsReport(Document* doc, const std::string& archive, const std::string& work, int n,
                              const std::filesystem::path& report) {
  namespace fs = std::filesystem;
  const CString stored = doc->GetAttachmentPath(CString(archive.c_str()));
  ASSERT_FALSE(stored.IsEmpty());
  const std::string back = (fs::path(work) / ("back" + std::to_string(n) + ".hvr")).string();
  const std::string unpacked = (fs::path(work) / ("unpacked" + std::to_string(n))).string();
  fs::create_directories(unpacked);
  com::ComPtr<IModelDocExtension> extension;
  IModelDoc2* model = doc->GetModelDoc2();
  ASSERT_NE(model, nullptr);
  model->GetExtension(extension.Put());
  model->Release();
  ASSERT_TRUE(extension);
  VARIANT_BOOL extracted = VARIANT_FALSE;
  extension->ExtractAttachment(BstrArg(stored), BstrArg(CString(back.c_str())), &extracted);
  ASSERT_NE(extracted, VARIANT_FALSE);
  ASSERT_EQ(UnzipToFolder(CString(back.c_str()), CString(unpacked.c_str())), 0);
  for (const char* page : {"qmReportIndex.htm", "qmReport/details.htm", "qmReport/Jpeg/Current2.jpg"}) {
    fs::path found;
    for (const auto& e : fs::recursive_directory_iterator(unpacked))
      if (e.path().generic_string().ends_with(page)) found = e.path();
    ASSERT_FALSE(found.empty()) << page;
    EXPECT_EQ(ReadBytes(found.string()), ReadBytes((report / page).string())) << page;
  }
}

// The details page of a report's page folder `pages` loaded by headless Chromium in a frame
// of a check page written beside it; `text` gets one line per in-page link ("link <anchors of
// its name> <name>") and per picture ("img shown|broken <src>"), then the lines that `more` (a
// script over the frame's document `d`, pushing onto `out`) adds, unescaped. Chromium's
// profile and the dump go into `work`.
inline void DumpReportLinks(const std::filesystem::path& pages, const std::string& more, const std::string& work,
                            std::string& text) {
  std::ofstream(pages / "check.htm")
      << "<html><body><pre id=\"out\"></pre><iframe id=\"f\" src=\"details.htm\"></iframe><script>\n"
         "window.onload = function() {\n"
         "  var d = document.getElementById('f').contentDocument, out = [];\n"
         "  d.querySelectorAll('a[href^=\"#\"]').forEach(function(a) {\n"
         "    var t = decodeURIComponent(a.getAttribute('href').slice(1));\n"
         "    out.push('link ' + d.getElementsByName(t).length + ' ' + t); });\n"
         "  d.querySelectorAll('img').forEach(function(i) {\n"
         "    out.push('img ' + (i.naturalWidth > 0 ? 'shown ' : 'broken ') + i.getAttribute('src')); });\n"
      << more
      << "  document.getElementById('out').textContent = out.join('\\n');\n"
         "};\n</script></body></html>\n";
  const std::string dom = (std::filesystem::path(work) / "dom.html").string();
  // A report's folder name holds blanks: the page goes to the browser as a file URL.
  std::string url = "file://";
  for (char c : (pages / "check.htm").string()) url += c == ' ' ? std::string("%20") : std::string(1, c);
  const std::string command = "timeout 120 /usr/bin/chromium --headless --no-sandbox --disable-gpu"
                              " --allow-file-access-from-files --virtual-time-budget=10000"
                              " '--user-data-dir=" + (std::filesystem::path(work) / "profile").string() +
                              "' --dump-dom '" + url + "' > '" + dom + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  text = halvory::ui::HtmlUnescape(ReadBytes(dom)).str();
}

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
