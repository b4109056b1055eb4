// The shell's "open" and HTML Help. Neither opens anything on its own: each request is
// recorded in one list per process (shared by every deliverable loaded in it), which tests
// read. A shell request is also handed to xdg-open when HALVORY_SHELL_OPEN=1 and a display
// ($DISPLAY) exists.
#pragma once

#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

constexpr INT SW_HIDE = 0;
constexpr INT SW_SHOWNORMAL = 1;
constexpr INT SW_NORMAL = 1;
constexpr INT SW_SHOW = 5;

constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
constexpr UINT HH_DISPLAY_TOC = 0x0001;
constexpr UINT HH_DISPLAY_INDEX = 0x0002;
constexpr UINT HH_DISPLAY_SEARCH = 0x0003;
constexpr UINT HH_HELP_CONTEXT = 0x000F;
constexpr UINT HH_CLOSE_ALL = 0x0012;

// The result is above 32 when the request was accepted; 2 (file not found) when the file
// (not a URL) does not exist, which is recorded all the same.
HINSTANCE ShellExecute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                       LPCSTR lpDirectory, INT nShowCmd);
inline HINSTANCE ShellExecuteW(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile,
                               LPCSTR lpParameters, LPCSTR lpDirectory, INT nShowCmd) {
  return ShellExecute(hwnd, lpOperation, lpFile, lpParameters, lpDirectory, nShowCmd);
}

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_FINDER = 0x000B;
constexpr UINT HELP_KEY = 0x0101;
constexpr UINT HELP_COMMAND = 0x0102;
constexpr UINT HELP_PARTIALKEY = 0x0105;

// Records the request; returns no window (there is none).
HWND HtmlHelp(HWND hwndCaller, LPCSTR pszFile, UINT uCommand, DWORD_PTR dwData);
inline HWND HtmlHelpW(HWND hwndCaller, LPCSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  return HtmlHelp(hwndCaller, pszFile, uCommand, dwData);
}

// The older help engine: recorded the same way (a keyword of HELP_KEY, HELP_PARTIALKEY or
// HELP_COMMAND becomes the topic); returns TRUE.
BOOL WinHelp(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, DWORD_PTR dwData);
inline BOOL WinHelpW(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, DWORD_PTR dwData) {
  return WinHelp(hWndMain, lpszHelp, uCommand, dwData);
}

namespace halvory::platform {

struct ShellRequest {
  std::string verb;  // "open" when the caller passed none
  std::string file;  // as the caller wrote it
  std::string parameters;
  std::string directory;
  int show = 0;
};

struct HelpRequest {
  std::string engine;  // "HtmlHelp" or "WinHelp"
  std::string file;   // the help file, as the caller wrote it, without a "::topic" part
  std::string topic;  // "::/x.htm" part of the file, or the text of HH_DISPLAY_TOPIC's data
  unsigned command = 0;
  unsigned long context = 0;  // the context number of HH_HELP_CONTEXT / HELP_CONTEXT
};

std::vector<ShellRequest> ShellRequests();
void ClearShellRequests();
std::vector<HelpRequest> HelpRequests();
void ClearHelpRequests();

}  // namespace halvory::platform
