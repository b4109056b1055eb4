#include "framework/CPathSplitter.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/win/Files.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

constexpr const char* kDataFolderName = "CVHalvory2016";

// The private folders that stand in for a taken data folder name, by temporary folder: each is
// "CVHalvory2016" inside a new folder with an unpredictable name, the same for the rest of the
// process (it is made again in place when somebody removed it).
std::string PrivateDataFolder(const std::string& temp) {
  static std::mutex lock;
  static std::map<std::string, std::string> parents;
  std::lock_guard<std::mutex> hold(lock);
  std::string& parent = parents[temp];
  if (parent.empty() || !halvory::platform::IsOwnDirectory(parent.c_str())) {
    parent = halvory::platform::CreateTempDirectory(temp.c_str(), (std::string(kDataFolderName) + "-").c_str());
    if (parent.empty()) return std::string();
  }
  const std::string folder = parent + "/" + kDataFolderName;
  if (!halvory::platform::CreatePrivateDirectory(folder.c_str()) && GetLastError() != ERROR_ALREADY_EXISTS)
    return std::string();
  return halvory::platform::IsOwnDirectory(folder.c_str()) ? folder : std::string();
}

}  // namespace

CPathSplitter::CPathSplitter(const CString& path) {
  if (!path.IsEmpty()) SetPath(path);
}

void CPathSplitter::SetPath(const CString& path) {
  m_strPath = path;
  const std::string& p = path.str();
  size_t pos = 0;
  if (p.size() >= 2 && p[1] == ':') pos = 2;
  m_strDrive = CString(p.substr(0, pos));

  size_t lastSep = std::string::npos;
  for (size_t i = pos; i < p.size(); ++i)
    if (IsSeparator(p[i])) lastSep = i;
  size_t nameStart = pos;
  if (lastSep != std::string::npos) nameStart = lastSep + 1;
  m_strDirectory = CString(p.substr(pos, nameStart - pos));

  const std::string name = p.substr(nameStart);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    m_strFileTitle = CString(name);
    m_strExtension.Empty();
  } else {
    m_strFileTitle = CString(name.substr(0, dot));
    m_strExtension = CString(name.substr(dot));
  }
}

CString CPathSplitter::GetFolderWithoutSeparator() const {
  CString folder = GetFolder();
  const int n = folder.GetLength();
  if (n <= 2) return folder;
  if (IsSeparator(folder[n - 1]) && folder[n - 2] != ':') return folder.Left(n - 1);
  return folder;
}

CString CPathSplitter::JoinFolder(const CString& folder, const CString& name) {
  const int n = folder.GetLength();
  if (n == 0 || IsSeparator(folder[n - 1])) return folder + name;
  return folder + (folder.Find('/') >= 0 ? "/" : "\\") + name;
}

int CPathSplitter::CreateFolders() const {
  int result = 1;
  const std::string& dir = m_strDirectory.str();
  for (size_t i = 1; i < dir.size(); ++i) {
    if (!IsSeparator(dir[i])) continue;
    const std::string level = m_strDrive.str() + dir.substr(0, i + 1);
    result = CreateDirectory(level.c_str(), nullptr) ? 1 : 0;
  }
  return result;
}

CString CPathSplitter::NormalizeSlashes(const CString& path) {
  std::string s = path.str();
  for (size_t i = 2; i < s.size(); ++i)
    if (s[i] == '/') s[i] = '\\';
  return CString(std::move(s));
}

CString GetTempFolder() {
  std::string buffer(1000, '\0');
  DWORD n = GetTempPathW(DWORD(buffer.size()), buffer.data());
  // A longer folder than the usual buffer is read whole rather than cut.
  if (n >= buffer.size()) {
    buffer.assign(n, '\0');
    n = GetTempPathW(DWORD(buffer.size()), buffer.data());
  }
  if (n == 0 || n >= buffer.size()) return CString("/tmp/");
  buffer.resize(n);
  return CString(std::move(buffer));
}

CString GetDataFolder() {
  const CString temp = GetTempFolder();
  const CString candidate = temp + kDataFolderName;
  // The temporary folder is shared by every user: only a folder of our own is trusted, and a
  // new one is made private. Anything else in its place (a file, a link, another user's
  // folder) would send our files elsewhere or let others see and change them, so the suite
  // then works in a private folder of the same name that nobody could have made in advance.
  if (halvory::platform::CreatePrivateDirectory(candidate) || halvory::platform::IsOwnDirectory(candidate))
    return candidate;
  if (GetFileAttributesW(candidate) == INVALID_FILE_ATTRIBUTES) return temp;  // the temporary folder takes nothing new
  const std::string own = PrivateDataFolder(temp.str());
  return own.empty() ? temp : CString(own);
}
