// A private temporary folder for one test, under $HALVORY_TEST_TMP when CTest sets it, removed
// at the end. Header only, for every subsystem's tests.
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

}  // namespace halvory::test
