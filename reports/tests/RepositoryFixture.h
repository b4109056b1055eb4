// A report repository written by the suite's own report writer, for the report manager's
// tests: reports of two tools, nested folders, a hidden folder, a "Recent" folder, a folder
// whose page lacks the markers, a UTF-16 page with its byte-order mark (the writer's own form)
// and a hand-written ISO-8859-1 page.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/lang/ResourceLibrary.h"
#include "platform/testing/TestRegistry.h"
#include "platform/win/Registry.h"
#include "reports/CPellumoDlg.h"
#include "reports/CRepositoryMgr.h"
#include "ui/qmRepWriter.h"
#include "ui/tests/ReportTestSupport.h"

namespace halvory::test {

inline SYSTEMTIME ReportTime(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME t{};
  t.wYear = WORD(year), t.wMonth = WORD(month), t.wDay = WORD(day);
  t.wHour = WORD(hour), t.wMinute = WORD(minute), t.wSecond = WORD(second);
  return t;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Writes one report with the suite's writer into folder/name.
inline void WriteSuiteReport(const std::string& folder, const char* tool, const char* name, const char* user,
                             SYSTEMTIME when) {
  halvory::ui::SetReportClockForTests(when);
  halvory::ui::SetReportUserForTests(CString(user));
  CreateReportWriter("Software\\HalvoryReportsTests\\Writer", tool);
  int code = -1;
  ASSERT_TRUE(SetReportLocation(CString(folder), name, 0, code)) << name << " code " << code;
  SetReportTitle("Report", "English", "Name|", name, "", "", "", "", "Date|", "User|", "Title", "Report", "", "",
                 "", "");
  WriteReport(0);
  DeleteReportWriter();
  ReportLocation() = qmReportLocation();
}

// The language file of the report manager, current for the test's lifetime.
class PellumoResources {
 public:
  PellumoResources() {
    m_handle = halvory::platform::LoadResourceLibrary(std::string(HALVORY_INSTALL_DIR) +
                                                      "/lang/english/PellumoRes.dll");
    m_previous = AfxGetResourceHandle();
    AfxSetResourceHandle(m_handle);
  }
  ~PellumoResources() {
    AfxSetResourceHandle(m_previous);
    if (m_handle) halvory::platform::FreeResourceLibrary(m_handle);
  }
  bool Loaded() const { return m_handle != nullptr; }

 private:
  HINSTANCE m_handle = nullptr;
  HINSTANCE m_previous = nullptr;
};

class Repository : public ::testing::Test {
 protected:
  ReportStateGuard guard;
  TestFolder folder;
  // The manager's key is fixed: each test keeps it in a registry of its own.
  ScopedTestRegistry registry{folder / "registry.sqlite"};
  PellumoResources resources;

  std::string Root() const { return folder / "repo"; }
  std::string Page(const std::string& package) const { return Root() + "/" + package + "/qmReportIndex.htm"; }

  void SetUp() override {
    ASSERT_TRUE(resources.Loaded()) << halvory::platform::LastResourceError();
    halvory::reports::SetIndexClockForTests(ReportTime(2019, 9, 5, 14, 7, 0));
    halvory::reports::SetIndexUserForTests(CString("briefcase"));
  }
  void TearDown() override {
    halvory::reports::SetIndexClockForTests(std::nullopt);
    halvory::reports::SetIndexUserForTests(std::nullopt);
  }

  void MakeRepository() {
    const std::string root = Root();
    std::filesystem::create_directories(root);
    WriteSuiteReport(root, "Geometry Check", "R&D #1", "<b>o'neil</b>", ReportTime(2025, 2, 1, 14, 5, 9));
    WriteSuiteReport(root, "Thickness", "Bracket", "anna", ReportTime(2024, 11, 30, 8, 0, 0));
    WriteSuiteReport(root + "/nested/deeper", "Thickness", "Deep one", "bob", ReportTime(2023, 1, 2, 3, 4, 5));
    WriteSuiteReport(root + "/.hidden", "Thickness", "Hidden", "eve", ReportTime(2023, 1, 2, 3, 4, 5));
    WriteSuiteReport(root + "/Recent", "Thickness", "Recent copy", "eve", ReportTime(2023, 1, 2, 3, 4, 5));
    // A page without the markers: nothing is listed from its folder, its sub-folders still are.
    WriteBytes(root + "/plain/qmReportIndex.htm", "<html><meta http-equiv=\"ReportName\" content=\"No\"></html>");
    WriteSuiteReport(root + "/plain", "Geometry Check", "Below plain", "carl", ReportTime(2022, 6, 7, 8, 9, 10));
    // A page of an older writer: ISO-8859-1, CR LF, the fields as they stand.
    WriteBytes(root + "/Legacy/qmReportIndex.htm",
               "<html>\r\n<meta http-equiv=\"QMCode\" content=\"QM Report\">\r\n"
               "<meta http-equiv=\"Date\" content=\"3/4/2001\">\r\n"
               "<meta http-equiv=\"ToolName\" content=\"Symmetry\">\r\n"
               "<meta http-equiv=\"User\" content=\"M\xFCller\">\r\n"
               "<meta http-equiv=\"ReportName\" content=\"Gr\xF6\xDF" "e &amp; Ma\xDF\">\r\n</html>\r\n");
    WriteBytes(root + "/Legacy/qmReport/details.htm", "details");
  }
};

}  // namespace halvory::test
