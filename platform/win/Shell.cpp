/*
 * Records shell and help requests in process-wide lists that callers can copy out or clear.
 * ShellExecute also checks that its target exists and may hand it to xdg-open, while the two help
 * functions only record. The lists share one mutex.
 */
#include "platform/win/Shell.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

#include "platform/win/Path.h"
#include "platform/win/Process.h"
#include "platform/win/ProcessShared.h"

namespace {

using halvory::platform::detail::ProcessShared;

ProcessShared& Records() { return halvory::platform::detail::Shared(); }

std::string Text(LPCSTR s) { return s ? std::string(s) : std::string(); }

bool LooksLikeUrl(const std::string& s) { return s.find("://") != std::string::npos; }

}  // namespace

HINSTANCE ShellExecute(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                       LPCSTR lpDirectory, INT nShowCmd) {
  // A null operation becomes "open", but an empty one stays empty and so launches nothing.
  halvory::platform::ShellRequest request{lpOperation ? lpOperation : "open", Text(lpFile),
                                          Text(lpParameters), Text(lpDirectory), nShowCmd};
  {
    // Recorded before any check, so failed requests appear too; the block drops the lock before
    // the file lookup and process start.
    auto& r = Records();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.shell.push_back(request);
  }
  // Windows callers treat results above 32 as success, so 2 (file not found) signals failure and
  // 42 below signals success.
  if (request.file.empty()) return reinterpret_cast<HINSTANCE>(std::uintptr_t{2});
  std::string target = LooksLikeUrl(request.file) ? request.file
                                                  : halvory::platform::NativePath(request.file);
  struct stat st {};
  // URLs skip the existence check because stat would fail on them.
  if (!LooksLikeUrl(target) && stat(target.c_str(), &st) != 0)
    return reinterpret_cast<HINSTANCE>(std::uintptr_t{2});

  const char* enabled = std::getenv("HALVORY_SHELL_OPEN");
  const char* display = std::getenv("DISPLAY");
  // Launching needs the exact verb "open", the variable set to "1" and a non-empty DISPLAY. The
  // result is 42 whether or not anything is launched, and parameters and directory are only
  // recorded.
  if (request.verb == "open" && enabled && std::string(enabled) == "1" && display && *display)
    halvory::platform::StartProcess({"xdg-open", target});
  return reinterpret_cast<HINSTANCE>(std::uintptr_t{42});
}

HWND HtmlHelp(HWND, LPCSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  halvory::platform::HelpRequest request;
  request.engine = "HtmlHelp";
  request.file = Text(pszFile);
  request.command = uCommand;
  // "a.chm::/b.htm" splits into file "a.chm" and topic "::/b.htm"; the topic must be taken before
  // the file is cut.
  if (auto pos = request.file.find("::"); pos != std::string::npos) {
    request.topic = request.file.substr(pos);
    request.file.resize(pos);
  }
  // Here dwData is a pointer to text, and it overrides a topic found in the file name.
  if (uCommand == HH_DISPLAY_TOPIC && dwData)
    request.topic = reinterpret_cast<const char*>(dwData);
  if (uCommand == HH_HELP_CONTEXT) request.context = static_cast<unsigned long>(dwData);
  auto& r = Records();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.help.push_back(std::move(request));
  return nullptr;
}

BOOL WinHelp(HWND, LPCSTR lpszHelp, UINT uCommand, DWORD_PTR dwData) {
  halvory::platform::HelpRequest request;
  request.engine = "WinHelp";
  request.file = Text(lpszHelp);
  request.command = uCommand;
  // These commands pass a string pointer in dwData; for others it is stored as a number and never
  // dereferenced.
  bool keyword = uCommand == HELP_KEY || uCommand == HELP_PARTIALKEY || uCommand == HELP_COMMAND;
  if (keyword && dwData) request.topic = reinterpret_cast<const char*>(dwData);
  if (!keyword) request.context = static_cast<unsigned long>(dwData);
  auto& r = Records();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.help.push_back(std::move(request));
  return TRUE;
}

namespace halvory::platform {

// Returns a copy taken under the lock, so later requests do not alter it.
std::vector<ShellRequest> ShellRequests() {
  auto& r = Records();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.shell;
}

void ClearShellRequests() {
  auto& r = Records();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.shell.clear();
}

std::vector<HelpRequest> HelpRequests() {
  auto& r = Records();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.help;
}

void ClearHelpRequests() {
  auto& r = Records();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.help.clear();
}

}  // namespace halvory::platform
