/*
 * Allocates, measures and frees BSTR texts and formats GUIDs. A BSTR points just past a four-byte
 * length, so measuring and freeing step back over that prefix to reach the start of the block.
 * Successful allocations raise a count shared by the whole process, and freeing a non-null text
 * lowers it.
 */
#include "platform/com/ComBase.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/ProcessShared.h"

namespace {
// One count for the process: a text one library makes is often freed by another.
std::atomic<long>& LiveStrings() {
  static std::atomic<long>& live = halvory::platform::detail::Shared().liveStrings;
  return live;
}
}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // For "abc" this takes 4 + 3 + 1 = 8 bytes, and the caller receives the address at offset 4.
  auto* block = static_cast<char*>(std::malloc(sizeof(std::uint32_t) + length + 1));
  if (!block) return nullptr;
  std::uint32_t len = length;
  std::memcpy(block, &len, sizeof len);
  char* chars = block + sizeof(std::uint32_t);
  if (text)
    std::memcpy(chars, text, length);
  else
    std::memset(chars, 0, length);
  chars[length] = '\0';
  ++LiveStrings();
  return chars;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::strlen(text)));
}

BSTR SysAllocStringFrom(std::string_view text) {
  // The size is passed on rather than measured, so embedded zeros survive; an empty view gives an
  // allocated empty text, not null.
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

void SysFreeString(BSTR text) {
  if (!text) return;
  --LiveStrings();
  std::free(text - sizeof(std::uint32_t));
}

UINT SysStringLen(BSTR text) {
  if (!text) return 0;
  std::uint32_t len;
  std::memcpy(&len, text - sizeof(std::uint32_t), sizeof len);
  return len;
}

UINT SysStringByteLen(BSTR text) { return SysStringLen(text); }

long SysLiveStringCount() { return LiveStrings().load(); }

namespace halvory::com {

std::string GuidToString(const GUID& g) {
  // The text is 38 characters, so 39 bytes with its zero.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

}  // namespace halvory::com
