// Language resource libraries: one resource file per deliverable and language holding the
// string table, the dialog templates and the bitmaps of that deliverable. Loading a file
// gives a module handle, as loading a resource library would; the class library reads
// strings and templates from the handle made current with AfxSetResourceHandle.
//
// Every failure (missing file, malformed file, unknown handle, missing id) answers false or
// null and leaves its reason in LastResourceError(); nothing here throws or crashes on bad
// input.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/UiTypes.h"

namespace halvory::platform {

// The kinds of controls a dialog template can hold.
enum class ControlKind {
  Button,    // push button
  CheckBox,  // check box (auto-check unless "manual" in styles)
  Radio,     // radio button (auto unless "manual"); "group" in styles starts a group
  GroupBox,
  Edit,
  Static,
  ComboBox,
  ListBox,
  ListView,
  TreeView,
  Slider,
  Spin,
  Progress,
  Tab,
  Custom,    // a window the dialog's code subclasses itself
};

const char* ControlKindName(ControlKind kind);
bool ParseControlKind(const std::string& name, ControlKind& kind);

struct ControlTemplate {
  int id = -1;  // -1: a static text nobody addresses
  ControlKind kind = ControlKind::Static;
  std::string caption;
  RECT rect{};  // dialog units, informational
  std::vector<std::string> styles;  // e.g. "default", "disabled", "hidden", "group"
  bool HasStyle(const std::string& style) const;
  // The entries a combo box or list box starts with, in order (the dialog's initial data).
  std::vector<std::string> items{};
};

struct DialogTemplate {
  UINT id = 0;
  std::string caption;
  RECT rect{};
  std::vector<ControlTemplate> controls;
  // "child": a modeless dialog made with a parent window is a child window of it (a dialog
  // that fills a control or a tab); otherwise a top-level window the parent owns.
  std::vector<std::string> styles;
  bool HasStyle(const std::string& style) const;
};

// A menu resource: its items in order, each a command (id and text), a separator, or a
// sub-menu (text and items).
struct MenuItemTemplate {
  UINT id = 0;
  std::string text;
  bool separator = false;
  bool popup = false;
  std::vector<MenuItemTemplate> items;  // of a sub-menu
};
struct MenuTemplate {
  UINT id = 0;
  std::vector<MenuItemTemplate> items;
};

// One parsed resource file.
struct ResourceFile {
  std::filesystem::path path;
  std::string language;
  std::map<UINT, std::string> strings;
  std::map<UINT, DialogTemplate> dialogs;
  std::map<UINT, std::filesystem::path> bitmaps;  // absolute image file paths
  std::map<UINT, std::filesystem::path> icons;    // absolute image file paths
  // Toolbar resources as their raw bytes: the file lists them as 16-bit words (version, image
  // width, image height, item count, item command ids), stored little-endian as the
  // resource's bytes.
  std::map<UINT, std::vector<std::uint8_t>> toolbars;
  std::map<UINT, MenuTemplate> menus;

  // Parses `path`; on failure answers false with the reason in `error`.
  static bool Load(const std::filesystem::path& path, ResourceFile& out, std::string& error);
};

// Loads the resource file that stands in for the library at `path`: the path itself when it
// names a ".json" file, else the same path with its extension replaced by ".json". Backslash
// separators are accepted. Loading the same file again answers the same handle and counts
// one more load. Null on failure (see LastResourceError).
HINSTANCE LoadResourceLibrary(const std::string& path);
// Counts one load down; the handle dies with the last one. False for an unknown handle.
bool FreeResourceLibrary(HINSTANCE handle);
bool IsResourceLibrary(HINSTANCE handle);
// The parsed file behind a live handle, or null. The file stays valid while the caller holds
// the pointer, even if the library is freed meanwhile.
std::shared_ptr<const ResourceFile> GetResourceLibrary(HINSTANCE handle);

bool LoadResourceString(HINSTANCE handle, UINT id, std::string& text);
bool LoadDialogTemplate(HINSTANCE handle, UINT id, DialogTemplate& dialog);
bool LoadMenuTemplate(HINSTANCE handle, UINT id, MenuTemplate& menu);
bool FindResourceBitmap(HINSTANCE handle, UINT id, std::filesystem::path& file);
bool FindResourceIcon(HINSTANCE handle, UINT id, std::filesystem::path& file);
// The raw bytes of toolbar `id`; null when missing. They stay valid while the library is
// loaded.
const std::vector<std::uint8_t>* FindResourceToolbar(HINSTANCE handle, UINT id);

// Reason for the last failure of this thread's calls above (and of the class library's
// resource loads that go through them).
const std::string& LastResourceError();
void SetLastResourceError(std::string reason);

}  // namespace halvory::platform

// Raw resources by kind, as the system hands them out: find, load, lock and size. Only toolbar
// resources (RT_TOOLBAR) are raw here; other kinds are never found. Data stays valid while the
// resource library is loaded.
struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;
constexpr UINT RT_TOOLBAR = 241;
HRSRC FindResource(HINSTANCE module, UINT id, UINT type);
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
const void* LockResource(HGLOBAL data);
DWORD SizeofResource(HINSTANCE module, HRSRC resource);

// A resource id where a text is expected (a tool tip's text answer names a string so).
inline LPTSTR MAKEINTRESOURCE(UINT id) { return reinterpret_cast<LPTSTR>(static_cast<std::uintptr_t>(WORD(id))); }
inline bool IS_INTRESOURCE(const void* p) { return reinterpret_cast<std::uintptr_t>(p) <= 0xFFFF; }

// The class library's current resource source (null until set).
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE handle);
