// The state of the keyboard's keys as the application reads it while it handles a message
// (GetKeyState): which keys are held. Nobody presses keys here; tests hold them
// (halvory::platform::SetKeyDown) around the messages they send. ResetSystemSettings lets
// every key go.
#pragma once

#include "platform/mfc/CWnd.h"

constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;

// Key flags of mouse messages (wParam) beyond MK_LBUTTON.
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;

// Negative (the high bit set) while the key is held, else 0.
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);

namespace halvory::platform {

void SetKeyDown(UINT vk, bool down);

// Holds a key for the length of a scope.
class ScopedKeyDown {
 public:
  explicit ScopedKeyDown(UINT vk) : m_vk(vk) { SetKeyDown(vk, true); }
  ~ScopedKeyDown() { SetKeyDown(m_vk, false); }
  ScopedKeyDown(const ScopedKeyDown&) = delete;
  ScopedKeyDown& operator=(const ScopedKeyDown&) = delete;

 private:
  UINT m_vk;
};

}  // namespace halvory::platform
