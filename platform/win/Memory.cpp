#include "platform/win/Memory.h"

#include <sys/sysinfo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/RequestLog.h"

namespace {

// MemAvailable of /proc/meminfo in bytes (what the system can give without swapping); 0 when
// it cannot be read.
ULONGLONG MemAvailableBytes() {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 0;
  char line[256];
  unsigned long long kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) break;
  std::fclose(f);
  return ULONGLONG(kb) * 1024;
}

// HALVORY_AVAILABLE_MEMORY_PERCENT (0-100) pins the available physical memory to that share of
// the total, so that a scripted run does not depend on what else the machine is doing; unset,
// empty or not a number in range: the machine's own answer.
bool PinnedAvailablePercent(double& percent) {
  const char* env = std::getenv("HALVORY_AVAILABLE_MEMORY_PERCENT");
  if (!env || !*env) return false;
  char* end = nullptr;
  const double v = std::strtod(env, &end);
  if (end == env || *end != '\0' || !std::isfinite(v) || v < 0 || v > 100) return false;
  percent = v;
  return true;
}

}  // namespace

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX lpBuffer) {
  const auto decision = halvory::platform::requestlog::Enter("GlobalMemoryStatusEx");
  if (!lpBuffer || lpBuffer->dwLength != sizeof(MEMORYSTATUSEX)) return FALSE;
  if (FAILED(decision.hr)) return FALSE;
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return FALSE;
  const ULONGLONG unit = info.mem_unit ? info.mem_unit : 1;
  MEMORYSTATUSEX s{};
  s.dwLength = sizeof s;
  s.ullTotalPhys = ULONGLONG(info.totalram) * unit;
  const ULONGLONG available = MemAvailableBytes();
  s.ullAvailPhys = available ? available : ULONGLONG(info.freeram + info.bufferram) * unit;
  if (double percent = 0; PinnedAvailablePercent(percent))
    s.ullAvailPhys = ULONGLONG(double(s.ullTotalPhys) * percent / 100.0);
  if (decision.answer && *decision.answer >= 0 && std::isfinite(*decision.answer))
    s.ullAvailPhys = ULONGLONG(*decision.answer);
  if (s.ullAvailPhys > s.ullTotalPhys) s.ullAvailPhys = s.ullTotalPhys;
  s.ullTotalPageFile = s.ullTotalPhys + ULONGLONG(info.totalswap) * unit;
  s.ullAvailPageFile = s.ullAvailPhys + ULONGLONG(info.freeswap) * unit;
  s.ullTotalVirtual = ULONGLONG(1) << 47;
  s.ullAvailVirtual = s.ullTotalVirtual;
  s.dwMemoryLoad = s.ullTotalPhys ? DWORD(100 - (s.ullAvailPhys * 100) / s.ullTotalPhys) : 0;
  *lpBuffer = s;
  return TRUE;
}
