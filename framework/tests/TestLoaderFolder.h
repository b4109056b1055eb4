// The stand-in loader library (TestLoader.c) copied into a folder of the test's own and loaded
// from there, as the real loader lies in its install folder. Freed again at the end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win/Module.h"

namespace halvory::test {

class TestLoaderFolder {
 public:
  // folder: where the loader lies (created); it answers app and cookie from its exports.
  TestLoaderFolder(const std::string& folder, void* app = nullptr, int cookie = 0) : m_folder(folder) {
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/libOstrelo.so";
    std::filesystem::copy_file(HALVORY_TEST_LOADER, file, std::filesystem::copy_options::overwrite_existing);
    m_module = LoadLibrary(file.c_str());
    EXPECT_NE(m_module, nullptr) << halvory::platform::ModuleLastError();
    Set(app, cookie);
  }
  ~TestLoaderFolder() {
    if (m_module) FreeLibrary(m_module);
  }
  TestLoaderFolder(const TestLoaderFolder&) = delete;
  TestLoaderFolder& operator=(const TestLoaderFolder&) = delete;

  void Set(void* app, int cookie) {
    using SetFn = void (*)(void*, int);
    if (auto set = reinterpret_cast<SetFn>(GetProcAddress(m_module, "TestLoaderSet"))) set(app, cookie);
  }
  // How often GetCorvanePtr (false) or GetHVRAddinCookie (true) was asked.
  int Calls(bool cookie) const {
    using CallsFn = int (*)(int);
    auto calls = reinterpret_cast<CallsFn>(GetProcAddress(m_module, "TestLoaderCalls"));
    return calls ? calls(cookie ? 1 : 0) : -1;
  }
  // The loader folder as the framework reports it: with its trailing separator.
  std::string Folder() const { return m_folder + "/"; }

 private:
  std::string m_folder;
  HMODULE m_module = nullptr;
};

}  // namespace halvory::test
