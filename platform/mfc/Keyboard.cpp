/*
 * Keeps the held keys as one 256-byte table in the UI settings, indexed by key code. Queries fetch
 * the whole table, and a change reads, edits and stores it back.
 */
#include "platform/mfc/Keyboard.h"

#include <array>

#include "platform/mfc/UiState.h"

namespace {

constexpr const char* kKeysSetting = "keyboard.down";
using KeyTable = std::array<unsigned char, 256>;

KeyTable Keys() {
  KeyTable keys{};
  halvory_ui_setting(kKeysSetting, keys.data(), keys.size());
  return keys;
}

}  // namespace

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  // 0x8000 is the sign bit of a 16-bit SHORT, hence the negative answer.
  return Keys()[std::size_t(vk)] ? SHORT(0x8000) : SHORT(0);
}

SHORT GetAsyncKeyState(int vk) { return GetKeyState(vk); }

namespace halvory::platform {

void SetKeyDown(UINT vk, bool down) {
  if (vk > 255) return;
  KeyTable keys = Keys();
  keys[vk] = down ? 1 : 0;
  halvory_ui_set_setting(kKeysSetting, keys.data(), keys.size());
}

}  // namespace halvory::platform
