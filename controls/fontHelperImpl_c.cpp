/*
 * Picks the dialog font from the user's language and a cached registry setting, then sends it to a
 * dialog and its direct children. The windows only borrow the font handle, so the helper has to
 * outlive their use of it.
 */
#include "controls/fontHelperImpl_c.h"

#include <atomic>
#include <vector>

#include "platform/mfc/CWnd.h"
#include "platform/mfc/Locale.h"
#include "platform/win/Registry.h"

namespace {

constexpr int kPointSize = 80;  // tenths of a point
constexpr int kUnread = -1;

std::atomic<int> g_englishLanguage{kUnread};

}  // namespace

// A key that cannot be opened leaves the cache at kUnread, so the next call tries again; a missing
// value or one of another size is cached as 0.
int IsEnglishLanguage() {
  if (g_englishLanguage.load() != kUnread) return g_englishLanguage.load();
  CString path;
  path.Format("Software\\Corvane\\%s\\General", "CORVANE 2020");
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, path.GetString(), 0, KEY_READ, &key) != ERROR_SUCCESS) return kUnread;
  DWORD value = 0, type = 0, size = sizeof(value);
  const LSTATUS read =
      RegQueryValueEx(key, "Use English language", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  RegCloseKey(key);
  g_englishLanguage = read == ERROR_SUCCESS && size == sizeof(value) ? int(value) : 0;
  return g_englishLanguage.load();
}

void ResetEnglishLanguageCache() { g_englishLanguage = kUnread; }

CString GetDialogFontName() {
  // The registry is asked only for a Japanese user. An unread setting (-1) is not 0 and so leads
  // to Segoe UI.
  if (PRIMARYLANGID(GetUserDefaultLangID()) == LANG_JAPANESE && IsEnglishLanguage() == 0) return "Tahoma";
  return "Segoe UI";
}

fontHelperImpl_c::~fontHelperImpl_c() { m_font.DeleteObject(); }

void fontHelperImpl_c::ApplyFont(CWnd* dialog) {
  if (!dialog) return;
  // MFC creates a font only into an object that holds no handle, so the previous one goes first.
  m_font.DeleteObject();
  if (!m_font.CreatePointFont(kPointSize, GetDialogFontName().GetString())) return;
  ApplyFontToWindow(dialog);
}

void fontHelperImpl_c::ApplyFontToWindow(CWnd* dialog) {
  if (!dialog || !dialog->GetSafeHwnd() || !m_font.GetSafeHandle()) return;
  const WPARAM font = reinterpret_cast<WPARAM>(m_font.GetSafeHandle());
  dialog->SendMessage(WM_SETFONT, font, TRUE);
  // A copy: a child may go while it hears the message.
  const std::vector<CWnd*> children = dialog->GetChildren();
  for (CWnd* child : children)
    if (child && child->GetSafeHwnd()) child->SendMessage(WM_SETFONT, font, TRUE);
}
