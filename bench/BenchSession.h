// What a benchmark of the installed suite starts with: the install folder's loader loaded, a
// user agent that answers the tools' questions, and a folder of its own for the files it writes.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/mfc/UserAgent.h"
#include "platform/win/Module.h"

namespace halvory::bench {

class BenchSession {
 public:
  // `folderName` in the temporary folder, made once the loader of `installDir` is loaded.
  BenchSession(const std::string& installDir, const std::string& folderName)
      : m_loaded(LoadLibrary((installDir + "/Ostrelo.dll").c_str()) != nullptr),
        m_folder(std::filesystem::temp_directory_path() / folderName) {
    if (!m_loaded) {
      std::fprintf(stderr, "the install folder's loader is missing: build the suite first\n");
      return;
    }
    std::filesystem::create_directories(m_folder);
  }
  BenchSession(const BenchSession&) = delete;
  BenchSession& operator=(const BenchSession&) = delete;

  // False (said on stderr) when the install folder has no loader.
  bool Loaded() const { return m_loaded; }
  const std::filesystem::path& Folder() const { return m_folder; }

 private:
  bool m_loaded;
  platform::DefaultUserAgent m_agent;
  platform::ScopedUserAgent m_scope{m_agent};
  std::filesystem::path m_folder;
};

}  // namespace halvory::bench
