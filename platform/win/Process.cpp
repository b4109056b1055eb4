/*
 * Starts child programs and keeps their exit codes until someone asks for them. Each started child
 * gets a detached thread that blocks in waitpid and then files the exit code under the pid in one
 * shared map. WaitForStartedProcess never calls waitpid itself; it sleeps on the map's condition
 * variable and takes the entry out.
 */
#include "platform/win/Process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/win/Path.h"

extern char** environ;

namespace {

struct Reaped {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<int, int> exitCodes;  // pid -> exit code, once ended
};

Reaped& ReapedState() {
  static auto* state = new Reaped;  // reaper threads may outlive static destruction
  return *state;
}

bool EndsWithExe(const std::string& s) {
  if (s.size() < 4) return false;
  std::string tail = s.substr(s.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".exe";
}

// With "bin\tool.exe" missing, "bin/tool" is returned if it exists; otherwise the ".exe" path
// stays. A bare "tool.exe" becomes "tool" unchecked, because the PATH search comes later.
std::string ProgramPath(const std::string& written) {
  std::string path = halvory::platform::NativePath(written);
  struct stat st {};
  if (EndsWithExe(path) && stat(path.c_str(), &st) != 0) {
    std::string stem = path.substr(0, path.size() - 4);
    if (stem.find('/') == std::string::npos || stat(stem.c_str(), &st) == 0) return stem;
  }
  return path;
}

}  // namespace

namespace halvory::platform {

int StartProcess(const std::vector<std::string>& argv, std::string* error) {
  if (argv.empty() || argv[0].empty()) {
    if (error) *error = "no program";
    return 0;
  }
  std::string program = ProgramPath(argv[0]);
  std::vector<std::string> args = argv;
  args[0] = program;
  std::vector<char*> raw;
  // These pointers lead into the strings of args, so args must not change or go away before the
  // spawn.
  for (auto& a : args) raw.push_back(a.data());
  raw.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // No handle of ours leaks into the program.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  int rc = program.find('/') == std::string::npos
               ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, raw.data(), environ)
               : posix_spawn(&pid, program.c_str(), &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (error) *error = "cannot start " + program + ": " + std::strerror(rc);
    return 0;
  }
  // The caller does not wait; a thread does, so that no ended child lingers as a zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by signal 9 is filed as 128 + 9 = 137.
    int code = WIFEXITED(status) ? WEXITSTATUS(status)
               : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                     : -1;
    auto& r = ReapedState();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.exitCodes[pid] = code;
    r.changed.notify_all();
  }).detach();
  return pid;
}

bool WaitForStartedProcess(int pid, int timeoutMs, int* exitCode) {
  auto& r = ReapedState();
  std::unique_lock<std::mutex> lock(r.mutex);
  // A child that ended earlier is found at once. Taking its code erases the entry, so a second
  // wait for the same pid, like one for an unknown pid, runs to the timeout and answers false.
  if (!r.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return r.exitCodes.count(pid) > 0; }))
    return false;
  if (exitCode) *exitCode = r.exitCodes[pid];
  r.exitCodes.erase(pid);
  return true;
}

}  // namespace halvory::platform
