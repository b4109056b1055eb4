// Resource files and temporary folders for the class-library tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/lang/ResourceLibrary.h"

namespace halvory::test {

// A failed mkdtemp only marks the test failed, since EXPECT does not stop it. On success mkdtemp
// swaps the six X's for a unique ending inside `pattern` itself, so the string returned is the
// folder's real name.
inline std::filesystem::path MakeTempDir(const char* prefix) {
  const char* base = std::getenv("HALVORY_TEST_TMP");
  std::filesystem::path root = base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(root);
  std::string pattern = (root / (std::string(prefix) + "-XXXXXX")).string();
  EXPECT_NE(mkdtemp(pattern.data()), nullptr);
  return std::filesystem::path(pattern);
}

// Loads `json` as the current resource library for the lifetime of the object.
class CurrentResources {
 public:
  explicit CurrentResources(const std::string& json) {
    m_dir = MakeTempDir("mfc-res");
    std::filesystem::path file = m_dir / "TestCvResu.json";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the load reads it.
    std::ofstream(file, std::ios::binary) << json;
    m_handle = halvory::platform::LoadResourceLibrary(file.string());
    EXPECT_NE(m_handle, nullptr) << halvory::platform::LastResourceError();
    m_previous = AfxGetResourceHandle();
    AfxSetResourceHandle(m_handle);
  }
  ~CurrentResources() {
    // The previous handle goes back before the library is freed, so the current handle does not
    // point at a freed one.
    AfxSetResourceHandle(m_previous);
    halvory::platform::FreeResourceLibrary(m_handle);
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  const std::filesystem::path& Dir() const { return m_dir; }

 private:
  std::filesystem::path m_dir;
  HINSTANCE m_handle = nullptr;
  HINSTANCE m_previous = nullptr;
};

}  // namespace halvory::test
