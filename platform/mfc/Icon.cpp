/*
 * Turns resource ids into icon handles backed by one process-wide table of pictures. LoadIcon
 * resolves an id to a key, a file path or a made-up name for a system icon, and loads or makes the
 * picture only when that key is new. The handle is the picture's position plus one, which
 * GetIconImage reverses under the same lock. Entries are only ever appended, so a handle keeps its
 * meaning.
 */
#include "platform/mfc/Icon.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/Image.h"

namespace {

// Icons by file, and the handle of each (its index + 1).
struct IconTable {
  // Held for every look-up or change of the two containers below.
  std::mutex lock;
  std::map<std::filesystem::path, std::size_t> byFile;
  std::vector<std::unique_ptr<halvory::platform::Image>> images;
};

IconTable& Icons() {
  static IconTable table;
  return table;
}

}  // namespace

HINSTANCE AfxFindResourceHandle(UINT id, ResourceKind kind) {
  HINSTANCE current = AfxGetResourceHandle();
  std::filesystem::path file;
  const bool found = kind == ResourceKind::Icon ? halvory::platform::FindResourceIcon(current, id, file)
                                                : halvory::platform::FindResourceBitmap(current, id, file);
  return found ? current : nullptr;
}

HICON LoadIcon(HINSTANCE module, UINT id) {
  if (!module) {
    // The system's icons: a red, blue, yellow or blue-white square, made on first use.
    struct SystemIcon {
      UINT id;
      halvory::platform::Rgba colour;
    };
    static const SystemIcon kSystem[] = {{IDI_HAND, {200, 30, 30, 255}},
                                         {IDI_QUESTION, {30, 80, 200, 255}},
                                         {IDI_EXCLAMATION, {230, 190, 20, 255}},
                                         {IDI_ASTERISK, {120, 160, 230, 255}}};
    for (const SystemIcon& icon : kSystem) {
      if (icon.id != id) continue;
      // The made-up name shares the map with real files, for example "<system icon 32513>".
      const std::filesystem::path key = "<system icon " + std::to_string(id) + ">";
      IconTable& table = Icons();
      std::lock_guard<std::mutex> guard(table.lock);
      auto known = table.byFile.find(key);
      if (known != table.byFile.end()) return reinterpret_cast<HICON>(known->second + 1);
      table.images.push_back(std::make_unique<halvory::platform::Image>(32, 32, icon.colour));
      table.byFile[key] = table.images.size() - 1;
      // After the append the size equals the new index plus one, so the first icon gets handle 1
      // and null stays free for failure.
      return reinterpret_cast<HICON>(table.images.size());
    }
    return nullptr;
  }
  std::filesystem::path file;
  if (!halvory::platform::FindResourceIcon(module, id, file)) return nullptr;
  IconTable& table = Icons();
  // Held across the load as well, so two threads asking for one new file cannot both add it.
  std::lock_guard<std::mutex> guard(table.lock);
  auto known = table.byFile.find(file);
  if (known != table.byFile.end()) return reinterpret_cast<HICON>(known->second + 1);
  auto image = std::make_unique<halvory::platform::Image>();
  std::string error;
  if (!image->Load(file, error)) {
    // A failure is not remembered, so the next call tries the file again.
    halvory::platform::SetLastResourceError(error);
    return nullptr;
  }
  table.images.push_back(std::move(image));
  table.byFile[file] = table.images.size() - 1;
  return reinterpret_cast<HICON>(table.images.size());
}

const halvory::platform::Image* GetIconImage(HICON icon) {
  IconTable& table = Icons();
  std::lock_guard<std::mutex> guard(table.lock);
  const auto index = reinterpret_cast<std::uintptr_t>(icon);
  if (index == 0 || index > table.images.size()) return nullptr;
  // The pointer outlives the lock because a growing vector moves the unique_ptrs, not the pictures
  // they own.
  return table.images[index - 1].get();
}
