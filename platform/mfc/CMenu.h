// Menus as state, built by code or loaded from the language resource file. A pop-up menu
// tracked with TrackPopupMenu is shown to the user agent, which picks a command (or none).
#pragma once

#include <memory>
#include <vector>

#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/UiTypes.h"

class CWnd;
class CBitmap;

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

class CMenu : public CObject {
  DECLARE_DYNAMIC(CMenu)

 public:
  CMenu() = default;
  ~CMenu() override;

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  // Builds menu `id` of the current resource source: a menu whose sub-menus are pop-ups.
  // FALSE (reason in halvory::platform::LastResourceError()) when it is missing, or when this
  // menu exists already.
  BOOL LoadMenu(UINT id);
  BOOL DestroyMenu();
  bool IsCreated() const { return m_created; }

  // idOrPopup is a command id, or with MF_POPUP a CMenu* whose items are copied in.
  BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
  BOOL DeleteMenu(UINT position, UINT flags);
  BOOL RemoveMenu(UINT position, UINT flags) { return DeleteMenu(position, flags); }
  int GetMenuItemCount() const;
  // The command id at a position; -1 for a pop-up, 0 for a separator or a bad position.
  UINT GetMenuItemID(int position) const;
  int GetMenuString(UINT item, CString& text, UINT flags) const;
  CMenu* GetSubMenu(int position) const;
  // Each answers the previous state, or (UINT)-1 when the item does not exist.
  UINT CheckMenuItem(UINT item, UINT check);
  UINT EnableMenuItem(UINT item, UINT enable);
  UINT GetMenuState(UINT item, UINT flags) const;
  // The item's own check-mark images, kept (not owned) and shown with the item (null: the
  // system's marks). FALSE when the item does not exist.
  BOOL SetMenuItemBitmaps(UINT item, UINT flags, const CBitmap* unchecked, const CBitmap* checked);

  // Asks the user agent for a command. With TPM_RETURNCMD answers the chosen id (0: none);
  // otherwise posts WM_COMMAND with it to `owner` and answers TRUE when one was chosen.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);

 private:
  struct Item {
    UINT flags = 0;
    UINT id = 0;
    CString text;
    std::unique_ptr<CMenu> popup;
    HBITMAP unchecked = nullptr;
    HBITMAP checked = nullptr;
  };
  int Find(UINT item, UINT flags) const;
  void CopyFrom(const CMenu& other);

  bool m_created = false;
  bool m_popup = false;
  std::vector<Item> m_items;
};
