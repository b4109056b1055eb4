// The machine's memory as the system reports it: total and available physical memory, the
// page file and the process's address space. The answer is a request of the request log
// ("GlobalMemoryStatusEx"): a test may make it fail or answer a chosen number of available
// physical bytes (the total stays the machine's). HALVORY_AVAILABLE_MEMORY_PERCENT in the
// environment pins the available share for a whole process (scripted runs of the samples).
#pragma once

#include "platform/win/WinTypes.h"

struct MEMORYSTATUSEX {
  DWORD dwLength;  // the caller sets sizeof(MEMORYSTATUSEX)
  DWORD dwMemoryLoad;
  ULONGLONG ullTotalPhys;
  ULONGLONG ullAvailPhys;
  ULONGLONG ullTotalPageFile;
  ULONGLONG ullAvailPageFile;
  ULONGLONG ullTotalVirtual;
  ULONGLONG ullAvailVirtual;
  ULONGLONG ullAvailExtendedVirtual;
};
using LPMEMORYSTATUSEX = MEMORYSTATUSEX*;

// FALSE (nothing written) when the record's length is not set or the system gives no answer.
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX lpBuffer);
