// A registry of one test's own, for the length of a scope: the tests of a program run one after
// another in one process (and the parts of a program side by side) and would otherwise share
// the program's registry file. Every loaded copy of the registry layer follows the change.
// Header only; the test links platform/win.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/win/Registry.h"

namespace halvory::test {

class ScopedTestRegistry {
 public:
  // The registry becomes the file at path (made on first use) until the scope ends.
  explicit ScopedTestRegistry(const std::string& path) {
    if (const char* old = std::getenv("HALVORY_REGISTRY")) m_saved = old;
    setenv("HALVORY_REGISTRY", path.c_str(), 1);
    platform::ResetRegistryForTests();
  }
  ~ScopedTestRegistry() {
    if (m_saved)
      setenv("HALVORY_REGISTRY", m_saved->c_str(), 1);
    else
      unsetenv("HALVORY_REGISTRY");
    platform::ResetRegistryForTests();
  }
  ScopedTestRegistry(const ScopedTestRegistry&) = delete;
  ScopedTestRegistry& operator=(const ScopedTestRegistry&) = delete;

 private:
  std::optional<std::string> m_saved;
};

}  // namespace halvory::test
