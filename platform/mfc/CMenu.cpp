/*
 * Keeps a menu as a list of items in memory, without an operating system menu behind it. A menu
 * must be created or loaded before items go in, and each submenu is a deep copy owned by its item.
 * Lookups, changes and deletions go through Find, which takes a position or a command id according
 * to MF_BYPOSITION. Showing the menu passes its commands to the current user agent, checks the
 * answer, and returns the chosen id or posts it to the owner as WM_COMMAND.
 */
#include "platform/mfc/CMenu.h"

#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/UserAgent.h"

IMPLEMENT_DYNAMIC(CMenu, CObject)

CMenu::~CMenu() = default;

BOOL CMenu::CreateMenu() {
  if (m_created) return FALSE;
  m_created = true;
  return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
  if (!CreateMenu()) return FALSE;
  m_popup = true;
  return TRUE;
}

BOOL CMenu::DestroyMenu() {
  if (!m_created) return FALSE;
  // The submenus go with their items, so pointers obtained from GetSubMenu end here.
  m_items.clear();
  m_created = m_popup = false;
  return TRUE;
}

void CMenu::CopyFrom(const CMenu& other) {
  m_created = other.m_created;
  m_popup = other.m_popup;
  m_items.clear();
  for (const Item& i : other.m_items) {
    Item copy{i.flags, i.id, i.text, nullptr, i.unchecked, i.checked};
    if (i.popup) {
      // Each submenu is copied in turn, so the two menus share no CMenu object; bitmaps are shared
      // by handle.
      copy.popup = std::make_unique<CMenu>();
      copy.popup->CopyFrom(*i.popup);
    }
    m_items.push_back(std::move(copy));
  }
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
  if (!m_created) return FALSE;
  Item item;
  item.flags = flags & ~MF_BYPOSITION;
  item.text = text;
  if (flags & MF_POPUP) {
    auto* source = reinterpret_cast<CMenu*>(idOrPopup);
    // The popup must already have been created. It is copied as it stands: later changes to the
    // source do not reach this menu, and the copy is reached through GetSubMenu.
    if (!source || !source->m_created) return FALSE;
    item.popup = std::make_unique<CMenu>();
    item.popup->CopyFrom(*source);
  } else if (!(flags & MF_SEPARATOR)) {
    item.id = UINT(idOrPopup);
  }
  std::size_t at = m_items.size();
  if (position != UINT(-1)) {
    int found = Find(position, flags & MF_BYPOSITION);
    // An unknown command id fails, but a position past the end appends: position 7 in a menu of 3
    // items inserts at 3.
    if (found < 0 && !(flags & MF_BYPOSITION)) return FALSE;
    at = found < 0 ? m_items.size() : std::size_t(found);
  }
  m_items.insert(m_items.begin() + std::ptrdiff_t(at), std::move(item));
  return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
  return InsertMenu(UINT(-1), flags | MF_BYPOSITION, idOrPopup, text);
}

namespace {

void AppendTemplateItems(CMenu& menu, const std::vector<halvory::platform::MenuItemTemplate>& items) {
  for (const auto& item : items) {
    if (item.separator) {
      menu.AppendMenu(MF_SEPARATOR);
    } else if (item.popup) {
      CMenu sub;
      sub.CreatePopupMenu();
      // The submenu is filled before it is appended, because AppendMenu copies it; items added
      // afterwards would be lost along with the local sub.
      AppendTemplateItems(sub, item.items);
      menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(&sub), item.text.c_str());
    } else {
      menu.AppendMenu(MF_STRING, item.id, item.text.c_str());
    }
  }
}

}  // namespace

BOOL CMenu::LoadMenu(UINT id) {
  if (m_created) return FALSE;
  halvory::platform::MenuTemplate t;
  // The template is read before the menu is created, so after a failure the menu is still
  // uncreated and loading can be tried again.
  if (!halvory::platform::LoadMenuTemplate(AfxGetResourceHandle(), id, t)) return FALSE;
  CreateMenu();
  AppendTemplateItems(*this, t.items);
  return TRUE;
}

BOOL CMenu::SetMenuItemBitmaps(UINT item, UINT flags, const CBitmap* unchecked, const CBitmap* checked) {
  int i = Find(item, flags & MF_BYPOSITION);
  if (i < 0) return FALSE;
  // Only the handle is kept, so the bitmap must last as long as the item uses it; a null pointer
  // removes the image.
  m_items[std::size_t(i)].unchecked = unchecked ? HBITMAP(*unchecked) : nullptr;
  m_items[std::size_t(i)].checked = checked ? HBITMAP(*checked) : nullptr;
  return TRUE;
}

int CMenu::Find(UINT item, UINT flags) const {
  if (flags & MF_BYPOSITION) return item < m_items.size() ? int(item) : -1;
  // Only this menu's own commands are searched, not its submenus. Popups and separators are passed
  // over since they carry no command id, and of two equal ids the first wins.
  for (std::size_t i = 0; i < m_items.size(); ++i)
    if (!m_items[i].popup && !(m_items[i].flags & MF_SEPARATOR) && m_items[i].id == item) return int(i);
  return -1;
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
  int i = Find(position, flags);
  if (i < 0) return FALSE;
  m_items.erase(m_items.begin() + i);
  return TRUE;
}

int CMenu::GetMenuItemCount() const { return m_created ? int(m_items.size()) : -1; }

UINT CMenu::GetMenuItemID(int position) const {
  if (position < 0 || position >= int(m_items.size())) return 0;
  const Item& i = m_items[std::size_t(position)];
  // A popup has no command id and answers UINT(-1); a bad position answers 0.
  return i.popup ? UINT(-1) : i.id;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
  int i = Find(item, flags);
  text = i < 0 ? CString() : m_items[std::size_t(i)].text;
  return text.GetLength();
}

CMenu* CMenu::GetSubMenu(int position) const {
  if (position < 0 || position >= int(m_items.size())) return nullptr;
  // The item keeps ownership. Adding other items moves the owning pointer but not the submenu, so
  // the result stays good until its item is deleted or the menu destroyed.
  return m_items[std::size_t(position)].popup.get();
}

UINT CMenu::CheckMenuItem(UINT item, UINT check) {
  int i = Find(item, check & MF_BYPOSITION);
  if (i < 0) return UINT(-1);
  UINT& f = m_items[std::size_t(i)].flags;
  UINT old = f & MF_CHECKED;
  // Only the check bit changes, and the former one is returned; UINT(-1) means that no item was
  // found.
  f = (f & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
  int i = Find(item, enable & MF_BYPOSITION);
  if (i < 0) return UINT(-1);
  UINT& f = m_items[std::size_t(i)].flags;
  UINT old = f & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together, so MF_ENABLED, which is 0, clears them. Graying a checked
  // item turns 8 into 9 and returns 0.
  f = (f & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
  int i = Find(item, flags);
  return i < 0 ? UINT(-1) : m_items[std::size_t(i)].flags;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT) {
  if (!m_created) return FALSE;
  halvory::platform::MenuRequest request;
  request.at = POINT{x, y};
  for (const Item& i : m_items) {
    // Submenus and separators are left out, so only this level's commands are offered.
    if (i.popup || (i.flags & MF_SEPARATOR)) continue;
    request.items.push_back(
        {i.id, i.text.str(), !(i.flags & (MF_GRAYED | MF_DISABLED)), (i.flags & MF_CHECKED) != 0, i.checked, i.unchecked});
  }
  UINT chosen = halvory::platform::CurrentUserAgent().ChooseMenuItem(request);
  // Only an enabled item of this menu can be chosen.
  bool valid = false;
  // An id the agent makes up, a disabled item and id 0 all count as no choice.
  for (const auto& c : request.items)
    if (c.id == chosen && c.enabled) valid = chosen != 0;
  if (!valid) chosen = 0;
  // With TPM_RETURNCMD the caller gets the id itself and nothing is posted.
  if (flags & TPM_RETURNCMD) return BOOL(chosen);
  // The command arrives as the real menu delivers it: posted to the owner.
  if (chosen && owner && owner->m_hWnd) owner->PostMessage(WM_COMMAND, MAKEWPARAM(WORD(chosen), 0), 0);
  return chosen ? TRUE : FALSE;
}
