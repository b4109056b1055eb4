/*
 * Reads strings, dialogs, menus, toolbars and picture names from JSON files and hands them out
 * through Win32-style handles. LoadResourceLibrary resolves a name, parses the file into a
 * ResourceFile and enters it in a registry that counts loads per handle behind one mutex. The
 * lookups pass through Source, which turns a handle into a shared read-only ResourceFile, and then
 * search the map for their kind. A failed load, free or lookup leaves its reason for
 * LastResourceError on the same thread. The global functions at the end serve raw toolbar bytes by
 * way of FindResource, LoadResource and LockResource, while the library stays loaded.
 */
#include "platform/lang/ResourceLibrary.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace halvory::platform {

namespace {

// One text per thread, so a failure on one thread does not replace the reason another is about to
// read. Success does not clear it: it means something only right after a call that reported
// failure.
thread_local std::string t_lastError;

// Returns false in every case, so a bool function can record its reason and leave in one
// statement. Functions that return a pointer call it and then return null themselves.
bool Fail(std::string reason) {
  t_lastError = std::move(reason);
  return false;
}

// A registry entry. `loads` counts the successful LoadResourceLibrary calls not yet matched by
// FreeResourceLibrary; at 0 the entry is erased, so none stays in the map with a count of 0.
struct Loaded {
  std::shared_ptr<const ResourceFile> file;
  int loads = 0;
};

// The mutex guards both maps and the counter. The maps are changed together: a handle found in
// byPath is also a key of byHandle, so `byHandle[it->second]` in the load code finds an entry and
// does not create an empty one.
struct Libraries {
  std::mutex mutex;
  std::map<HINSTANCE, Loaded> byHandle;
  std::map<std::filesystem::path, HINSTANCE> byPath;
  // Only counts up, so a freed handle is not given out again for another library; a stale handle
  // is simply not found.
  std::uintptr_t next = 1;
};

// Never destroyed: an application object that is a static may free its library at exit,
// after this file's statics are gone.
Libraries& Registry() {
  static Libraries* libraries = new Libraries;
  return *libraries;
}

// Read in both directions: ControlKindName goes from kind to name, ParseControlKind from name to
// kind. A new kind needs a row here, or resource files cannot name it and it prints as "custom".
constexpr struct {
  ControlKind kind;
  const char* name;
} kKinds[] = {
    {ControlKind::Button, "button"},     {ControlKind::CheckBox, "checkbox"},
    {ControlKind::Radio, "radio"},       {ControlKind::GroupBox, "groupbox"},
    {ControlKind::Edit, "edit"},         {ControlKind::Static, "static"},
    {ControlKind::ComboBox, "combobox"}, {ControlKind::ListBox, "listbox"},
    {ControlKind::ListView, "listview"}, {ControlKind::TreeView, "treeview"},
    {ControlKind::Slider, "slider"},     {ControlKind::Spin, "spin"},
    {ControlKind::Progress, "progress"}, {ControlKind::Tab, "tab"},
    {ControlKind::Custom, "custom"},
};

// Ten digits at most keep v at or below 9999999999, so the 64-bit sum cannot overflow before the
// range check: "4294967295" passes, "4294967296" does not. Signs and spaces are refused, but
// leading zeros are not, so "007" and "7" are the same id. `id` is written only on success.
bool ParseId(const std::string& key, UINT& id) {
  if (key.empty() || key.size() > 10) return false;
  std::uint64_t v = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + std::uint64_t(c - '0');
  }
  if (v > 0xFFFFFFFFu) return false;
  id = UINT(v);
  return true;
}

// The file gives position and size, RECT holds edges: [10, 20, 100, 50] becomes left 10, top 20,
// right 110, bottom 70. All four values are checked before the first is stored, so a refused list
// leaves `rect` as it was.
bool ParseRect(const nlohmann::json& j, RECT& rect) {
  if (!j.is_array() || j.size() != 4) return false;
  for (const auto& v : j)
    if (!v.is_number_integer()) return false;
  rect.left = j[0].get<LONG>();
  rect.top = j[1].get<LONG>();
  rect.right = rect.left + j[2].get<LONG>();
  rect.bottom = rect.top + j[3].get<LONG>();
  return true;
}

// An absent key is no error and leaves `out` at its default; a key with any other type, null
// included, is refused. `where` names the place in the file for the message.
bool ParseText(const nlohmann::json& j, const char* key, std::string& out, std::string& error,
               const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_string()) {
    error = where + ": \"" + key + "\" must be a text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

bool ParseControl(const nlohmann::json& j, ControlTemplate& c, std::string& error,
                  const std::string& where) {
  // The comma expression sets the message first and then yields false as the result; the parse
  // functions below use the same form throughout.
  if (!j.is_object()) return (error = where + ": a control must be an object", false);
  auto id = j.find("id");
  if (id == j.end() || !id->is_number_integer())
    return (error = where + ": control without an integer \"id\"", false);
  c.id = id->get<int>();
  // The kind has to be known before "items" is looked at further down, because only combo boxes
  // and list boxes may have them.
  auto kind = j.find("kind");
  if (kind == j.end() || !kind->is_string() || !ParseControlKind(kind->get<std::string>(), c.kind))
    return (error = where + ": control " + std::to_string(c.id) + " has no known \"kind\"", false);
  if (!ParseText(j, "caption", c.caption, error, where)) return false;
  if (auto r = j.find("rect"); r != j.end() && !ParseRect(*r, c.rect))
    return (error = where + ": \"rect\" must be [x, y, width, height]", false);
  if (auto s = j.find("style"); s != j.end()) {
    if (!s->is_array()) return (error = where + ": \"style\" must be a list of texts", false);
    for (const auto& v : *s) {
      if (!v.is_string()) return (error = where + ": \"style\" must be a list of texts", false);
      c.styles.push_back(v.get<std::string>());
    }
  }
  if (auto items = j.find("items"); items != j.end()) {
    if (c.kind != ControlKind::ComboBox && c.kind != ControlKind::ListBox)
      return (error = where + ": control " + std::to_string(c.id) + " is no combo box or list box but has \"items\"", false);
    if (!items->is_array()) return (error = where + ": \"items\" must be a list of texts", false);
    for (const auto& v : *items) {
      if (!v.is_string()) return (error = where + ": \"items\" must be a list of texts", false);
      c.items.push_back(v.get<std::string>());
    }
  }
  return true;
}

// A menu's items: {"id": 32772, "text": "Remove all"}, {"separator": true} or
// {"text": "More", "items": [...]} (a sub-menu).
bool ParseMenuItems(const nlohmann::json& j, std::vector<MenuItemTemplate>& out, std::string& error,
                    const std::string& where) {
  // Calls itself for sub-menus, so menus nest as deep as the file does. Entries keep the order of
  // the list.
  if (!j.is_array()) return (error = where + ": menu items must be a list", false);
  for (const auto& item : j) {
    if (!item.is_object()) return (error = where + ": a menu item must be an object", false);
    MenuItemTemplate m;
    if (auto sep = item.find("separator"); sep != item.end()) {
      // {"separator": false} is refused too, as is a separator with any further key; it is not
      // read as an ordinary item.
      if (!sep->is_boolean() || !sep->get<bool>() || item.size() != 1)
        return (error = where + ": a separator is {\"separator\": true} alone", false);
      m.separator = true;
      out.push_back(std::move(m));
      continue;
    }
    auto text = item.find("text");
    if (text == item.end() || !text->is_string()) return (error = where + ": a menu item needs a \"text\"", false);
    m.text = text->get<std::string>();
    auto id = item.find("id");
    auto items = item.find("items");
    // The two tests are equal when both keys are missing or both are present, and both cases are
    // refused. Past this point exactly one of `id` and `items` is valid to dereference.
    if ((id == item.end()) == (items == item.end()))
      return (error = where + ": menu item \"" + m.text + "\" needs either an \"id\" or \"items\"", false);
    if (items != item.end()) {
      m.popup = true;
      // The text is added to `where`, so an error deep in a menu shows its path, such as "menu 5 >
      // File > Recent".
      if (!ParseMenuItems(*items, m.items, error, where + " > " + m.text)) return false;
    } else {
      // The JSON parser stores a negative number as signed, so -1 already fails the first test and
      // the 64-bit read sees only non-negative values.
      if (!id->is_number_unsigned() || id->get<std::uint64_t>() > 0xFFFF)
        return (error = where + ": menu item \"" + m.text + "\" needs a command id from 0 to 65535", false);
      m.id = id->get<UINT>();
    }
    out.push_back(std::move(m));
  }
  return true;
}

// Every section is optional, and the first error ends the parse. `out` may then be partly filled,
// so the caller must throw it away, as ResourceFile::Load does.
bool Parse(const nlohmann::json& root, const std::filesystem::path& path, ResourceFile& out,
           std::string& error) {
  const std::string name = path.string();
  if (!root.is_object()) return (error = name + ": the top level must be an object", false);
  if (!ParseText(root, "language", out.language, error, name)) return false;
  if (auto s = root.find("strings"); s != root.end()) {
    if (!s->is_object()) return (error = name + ": \"strings\" must be an object", false);
    for (const auto& [key, value] : s->items()) {
      UINT id = 0;
      if (!ParseId(key, id)) return (error = name + ": string id \"" + key + "\" is not a number", false);
      if (!value.is_string()) return (error = name + ": string " + key + " is not a text", false);
      // Assignment, not insert: of two keys that spell the same number, such as "7" and "007", the
      // one visited later wins. The other sections behave alike.
      out.strings[id] = value.get<std::string>();
    }
  }
  if (auto d = root.find("dialogs"); d != root.end()) {
    if (!d->is_object()) return (error = name + ": \"dialogs\" must be an object", false);
    for (const auto& [key, value] : d->items()) {
      DialogTemplate dialog;
      if (!ParseId(key, dialog.id))
        return (error = name + ": dialog id \"" + key + "\" is not a number", false);
      std::string where = name + ": dialog " + key;
      if (!value.is_object()) return (error = where + " must be an object", false);
      if (!ParseText(value, "caption", dialog.caption, error, where)) return false;
      if (auto r = value.find("rect"); r != value.end() && !ParseRect(*r, dialog.rect))
        return (error = where + ": \"rect\" must be [x, y, width, height]", false);
      if (auto st = value.find("style"); st != value.end()) {
        if (!st->is_array()) return (error = where + ": \"style\" must be a list of texts", false);
        for (const auto& v : *st) {
          if (!v.is_string()) return (error = where + ": \"style\" must be a list of texts", false);
          dialog.styles.push_back(v.get<std::string>());
        }
      }
      if (auto c = value.find("controls"); c != value.end()) {
        if (!c->is_array()) return (error = where + ": \"controls\" must be a list", false);
        for (const auto& cj : *c) {
          ControlTemplate control;
          if (!ParseControl(cj, control, error, where)) return false;
          // Controls with id -1 may occur any number of times in a dialog; any other id must be
          // unique within it. The same id in two dialogs is no clash.
          if (control.id != -1) {
            for (const auto& other : dialog.controls)
              if (other.id == control.id)
                return (error = where + ": control id " + std::to_string(control.id) + " twice", false);
          }
          dialog.controls.push_back(std::move(control));
        }
      }
      out.dialogs[dialog.id] = std::move(dialog);
    }
  }
  // Bitmaps and icons: pictures by id, each a file beside the resource file.
  struct Pictures {
    const char* section;
    const char* kind;
    std::map<UINT, std::filesystem::path>* into;
  };
  for (const Pictures& pictures : {Pictures{"bitmaps", "bitmap", &out.bitmaps}, Pictures{"icons", "icon", &out.icons}}) {
    const std::string kind = pictures.kind;
    auto b = root.find(pictures.section);
    if (b == root.end()) continue;
    if (!b->is_object()) return (error = name + ": \"" + pictures.section + "\" must be an object", false);
    for (const auto& [key, value] : b->items()) {
      UINT id = 0;
      if (!ParseId(key, id)) return (error = name + ": " + kind + " id \"" + key + "\" is not a number", false);
      if (!value.is_string()) return (error = name + ": " + kind + " " + key + " is not a file name", false);
      // The test below compares whole path components: "art/a..b.png" passes, while "art/../b.png"
      // is refused even though it would end up inside the folder. Whether the picture exists is
      // not checked here.
      std::filesystem::path file(value.get<std::string>());
      // Images live beside the resource file; a name leading out of that folder is refused.
      if (file.is_absolute() || file.empty() ||
          std::any_of(file.begin(), file.end(), [](const auto& part) { return part == ".."; }))
        return (error = name + ": " + kind + " " + key + " must name a file inside the resource folder", false);
      (*pictures.into)[id] = path.parent_path() / file;
    }
  }
  if (auto t = root.find("toolbars"); t != root.end()) {
    if (!t->is_object()) return (error = name + ": \"toolbars\" must be an object", false);
    for (const auto& [key, value] : t->items()) {
      UINT id = 0;
      if (!ParseId(key, id)) return (error = name + ": toolbar id \"" + key + "\" is not a number", false);
      if (!value.is_array()) return (error = name + ": toolbar " + key + " must be a list of 16-bit words", false);
      std::vector<std::uint8_t> bytes;
      for (const auto& word : value) {
        if (!word.is_number_unsigned() || word.get<std::uint64_t>() > 0xFFFF)
          return (error = name + ": toolbar " + key + " must be a list of 16-bit words", false);
        // Low byte first whatever the host's byte order: the words [1, 258] become the bytes 01 00
        // 02 01. The stored size is therefore twice the number of words.
        auto w = word.get<std::uint16_t>();
        bytes.push_back(std::uint8_t(w & 0xFF));
        bytes.push_back(std::uint8_t(w >> 8));
      }
      out.toolbars[id] = std::move(bytes);
    }
  }
  if (auto m = root.find("menus"); m != root.end()) {
    if (!m->is_object()) return (error = name + ": \"menus\" must be an object", false);
    for (const auto& [key, value] : m->items()) {
      MenuTemplate menu;
      if (!ParseId(key, menu.id)) return (error = name + ": menu id \"" + key + "\" is not a number", false);
      if (!ParseMenuItems(value, menu.items, error, name + ": menu " + key)) return false;
      out.menus[menu.id] = std::move(menu);
    }
  }
  return true;
}

// Lets callers pass a library name as written for Windows: "res\Main.dll" becomes "res/Main.json",
// and "Main" becomes "Main.json". Whatever follows the last dot of the file name is replaced, so
// "Main.v2" also leads to "Main.json".
std::filesystem::path ResolvePath(const std::string& given) {
  std::string native = given;
  std::replace(native.begin(), native.end(), '\\', '/');
  std::filesystem::path p(native);
  if (p.extension() != ".json") p.replace_extension(".json");
  return p;
}

}  // namespace

// A value without a row in the table comes back as "custom" and not as null, so the result can be
// used as text unchecked.
const char* ControlKindName(ControlKind kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k.name;
  return "custom";
}

// The match is exact, case included: "Button" is not found. `kind` keeps its value on failure.
bool ParseControlKind(const std::string& name, ControlKind& kind) {
  for (const auto& k : kKinds)
    if (name == k.name) {
      kind = k.kind;
      return true;
    }
  return false;
}

bool ControlTemplate::HasStyle(const std::string& style) const {
  return std::find(styles.begin(), styles.end(), style) != styles.end();
}

bool DialogTemplate::HasStyle(const std::string& style) const {
  return std::find(styles.begin(), styles.end(), style) != styles.end();
}

// Touches neither the registry nor the thread's last error; the reason goes to `error` alone, and
// LoadResourceLibrary passes it on.
bool ResourceFile::Load(const std::filesystem::path& path, ResourceFile& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path.string() + ": resource file not found";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions off, malformed text, an empty file included, gives a discarded value in place
  // of a throw.
  nlohmann::json root = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    error = path.string() + ": not a well-formed resource file";
    return false;
  }
  // Parsed into a local and moved out at the end, so a failed load leaves `out` untouched.
  ResourceFile file;
  file.path = path;
  if (!Parse(root, path, file, error)) return false;
  out = std::move(file);
  return true;
}

// Loading a file that is already loaded returns the same handle and adds one to its count; the
// file is not read again, so changes on disk show only after the last free. Each successful call
// needs its own FreeResourceLibrary.
HINSTANCE LoadResourceLibrary(const std::string& given) {
  std::filesystem::path path = ResolvePath(given);
  std::error_code ec;
  // Different spellings of one path, such as "a/../res.json" and "res.json", should meet in one
  // key. If the path cannot be resolved, it serves as the key as it is.
  std::filesystem::path key = std::filesystem::weakly_canonical(path, ec);
  if (ec) key = path;
  Libraries& libs = Registry();
  {
    std::lock_guard lock(libs.mutex);
    if (auto it = libs.byPath.find(key); it != libs.byPath.end()) {
      ++libs.byHandle[it->second].loads;
      return it->second;
    }
  }
  // Read and parsed without the lock, so a slow file does not hold up lookups on other threads.
  auto file = std::make_shared<ResourceFile>();
  std::string error;
  if (!ResourceFile::Load(path, *file, error)) {
    Fail(error);
    return nullptr;
  }
  // Another thread may have loaded the same file since the first look, so the path is searched
  // again. If it is there, that entry gains a load and the copy just parsed is dropped, which
  // keeps one handle per path.
  std::lock_guard lock(libs.mutex);
  if (auto it = libs.byPath.find(key); it != libs.byPath.end()) {
    ++libs.byHandle[it->second].loads;
    return it->second;
  }
  // Handles are tokens, never addresses: nothing turns one into a pointer.
  auto handle = reinterpret_cast<HINSTANCE>(0x52450000u + (libs.next++ << 4));
  // The first library gets 0x52450010, the second 0x52450020. The count starts at 1 for this call.
  libs.byHandle[handle] = Loaded{std::move(file), 1};
  libs.byPath[key] = handle;
  return handle;
}

bool FreeResourceLibrary(HINSTANCE handle) {
  Libraries& libs = Registry();
  std::lock_guard lock(libs.mutex);
  auto it = libs.byHandle.find(handle);
  if (it == libs.byHandle.end()) return Fail("not a loaded resource library");
  if (--it->second.loads == 0) {
    // byPath is keyed by path, so the handle has to be searched for among the values. Were its
    // path left behind, the next load of that file would return a handle that byHandle no longer
    // knows.
    for (auto p = libs.byPath.begin(); p != libs.byPath.end(); ++p)
      if (p->second == handle) {
        libs.byPath.erase(p);
        break;
      }
    libs.byHandle.erase(it);
  }
  return true;
}

// Unlike the lookups, this leaves the last error alone, since GetResourceLibrary records none.
bool IsResourceLibrary(HINSTANCE handle) { return GetResourceLibrary(handle) != nullptr; }

// The shared pointer keeps the file alive for the caller even if another thread frees the library
// meanwhile. The lock covers only the search; the file is const once registered, so it is read
// without it.
std::shared_ptr<const ResourceFile> GetResourceLibrary(HINSTANCE handle) {
  Libraries& libs = Registry();
  std::lock_guard lock(libs.mutex);
  auto it = libs.byHandle.find(handle);
  return it == libs.byHandle.end() ? nullptr : it->second.file;
}

namespace {
// Tells a null handle from an unknown or freed one in the message. It must be called without the
// registry's mutex held, because GetResourceLibrary takes it and std::mutex is not recursive.
std::shared_ptr<const ResourceFile> Source(HINSTANCE handle) {
  if (!handle) {
    Fail("no resource library is current");
    return nullptr;
  }
  auto file = GetResourceLibrary(handle);
  if (!file) Fail("the resource handle is not a loaded resource library");
  return file;
}
}  // namespace

bool LoadResourceString(HINSTANCE handle, UINT id, std::string& text) {
  auto file = Source(handle);
  if (!file) return false;
  auto it = file->strings.find(id);
  if (it == file->strings.end())
    return Fail("string " + std::to_string(id) + " not found in " + file->path.string());
  text = it->second;
  return true;
}

bool LoadDialogTemplate(HINSTANCE handle, UINT id, DialogTemplate& dialog) {
  auto file = Source(handle);
  if (!file) return false;
  auto it = file->dialogs.find(id);
  if (it == file->dialogs.end())
    return Fail("dialog " + std::to_string(id) + " not found in " + file->path.string());
  // A copy, so the caller may change it or keep it after the library is freed.
  dialog = it->second;
  return true;
}

bool LoadMenuTemplate(HINSTANCE handle, UINT id, MenuTemplate& menu) {
  auto file = Source(handle);
  if (!file) return false;
  auto it = file->menus.find(id);
  if (it == file->menus.end()) return Fail("menu " + std::to_string(id) + " not found in " + file->path.string());
  menu = it->second;
  return true;
}

namespace {

// `pictures` is a pointer to member that picks the map to search, bitmaps or icons; `kind` serves
// only the message.
bool FindPicture(HINSTANCE handle, UINT id, const char* kind,
                 std::map<UINT, std::filesystem::path> ResourceFile::*pictures, std::filesystem::path& path) {
  auto file = Source(handle);
  if (!file) return false;
  auto it = ((*file).*pictures).find(id);
  if (it == ((*file).*pictures).end())
    return Fail(std::string(kind) + " " + std::to_string(id) + " not found in " + file->path.string());
  path = it->second;
  return true;
}

}  // namespace

bool FindResourceBitmap(HINSTANCE handle, UINT id, std::filesystem::path& path) {
  return FindPicture(handle, id, "bitmap", &ResourceFile::bitmaps, path);
}

bool FindResourceIcon(HINSTANCE handle, UINT id, std::filesystem::path& path) {
  return FindPicture(handle, id, "icon", &ResourceFile::icons, path);
}

// Returns a pointer into the registered file, where the other lookups copy. It must not be used
// after the last FreeResourceLibrary for the handle.
const std::vector<std::uint8_t>* FindResourceToolbar(HINSTANCE handle, UINT id) {
  auto file = Source(handle);
  if (!file) return nullptr;
  auto it = file->toolbars.find(id);
  if (it == file->toolbars.end()) {
    Fail("toolbar " + std::to_string(id) + " not found in " + file->path.string());
    return nullptr;
  }
  // The registry keeps the file alive while the library is loaded.
  return &it->second;
}

// A reference to the thread's own text, which the next failure on this thread overwrites; copy it
// to keep it.
const std::string& LastResourceError() { return t_lastError; }
void SetLastResourceError(std::string reason) { t_lastError = std::move(reason); }

}  // namespace halvory::platform

namespace {
// One handle for the whole process, unlike the last error, which is per thread. Freeing the
// library does not reset it.
HINSTANCE g_resourceHandle = nullptr;
}

HINSTANCE AfxGetResourceHandle() { return g_resourceHandle; }
// Takes any value unchecked; a null or unknown handle shows only when a lookup is made with it.
void AfxSetResourceHandle(HINSTANCE handle) { g_resourceHandle = handle; }

// A resource handle is the address of the resource's bytes in the loaded file.
HRSRC FindResource(HINSTANCE module, UINT id, UINT type) {
  if (type != RT_TOOLBAR) {
    halvory::platform::SetLastResourceError("resource type " + std::to_string(type) + " has no raw resources");
    return nullptr;
  }
  // The handle is the address of the vector object, not of its first byte; LockResource and
  // SizeofResource cast it back. The const_cast is there because HRSRC cannot carry const, and
  // both read the vector as const.
  const auto* bytes = halvory::platform::FindResourceToolbar(module, id);
  return bytes ? reinterpret_cast<HRSRC>(const_cast<std::vector<std::uint8_t>*>(bytes)) : nullptr;
}

// Nothing is left to load, so the same vector address passes on as the HGLOBAL that LockResource
// expects.
HGLOBAL LoadResource(HINSTANCE, HRSRC resource) { return resource; }

const void* LockResource(HGLOBAL data) {
  return data ? static_cast<const std::vector<std::uint8_t>*>(data)->data() : nullptr;
}

// The size in bytes, not in words: a toolbar of 10 words gives 20. Null gives 0.
DWORD SizeofResource(HINSTANCE, HRSRC resource) {
  return resource ? DWORD(reinterpret_cast<const std::vector<std::uint8_t>*>(resource)->size()) : 0;
}
