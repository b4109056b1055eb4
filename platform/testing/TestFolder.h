// A private temporary folder for one test, under $HALVORY_TEST_TMP when CTest sets it, removed
// at the end; the system's temporary folder set to a test's own for a while. Header only, for
// every subsystem's tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace halvory::test {

class TestFolder {
 public:
  TestFolder() {
    const char* base = std::getenv("HALVORY_TEST_TMP");
    std::string root = base && *base ? base : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(root);
    std::string pattern = root + "/test-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    m_path = pattern;
  }
  ~TestFolder() {
    std::error_code ec;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// The temporary folder the code under test is given (TMPDIR) set to `folder` while the object
// lives, then put back as it was.
class TempFolderSetting {
 public:
  explicit TempFolderSetting(const std::string& folder) {
    if (const char* old = std::getenv("TMPDIR")) {
      m_had = true;
      m_old = old;
    }
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TempFolderSetting() {
    if (m_had)
      setenv("TMPDIR", m_old.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  TempFolderSetting(const TempFolderSetting&) = delete;
  TempFolderSetting& operator=(const TempFolderSetting&) = delete;

 private:
  bool m_had = false;
  std::string m_old;
};

}  // namespace halvory::test
