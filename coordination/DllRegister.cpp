#include <cstdio>

#include "coordination/qmcvAdminInterface.h"
#include "framework/CPathSplitter.h"
#include "platform/win/Module.h"

namespace {
// TYPE_E_CANTLOADLIBRARY: the type library file is missing or unreadable.
constexpr HRESULT kCannotLoadTypeLibrary = static_cast<HRESULT>(0x80029C4Au);
}  // namespace

// The type library lies beside the library itself. This platform keeps no registry of type
// libraries (the host learns their paths from the loader), so registering comes down to
// finding the file the host will be handed.
extern "C" HRESULT DllRegisterServer() {
  char name[1000] = {};
  HMODULE self = GetModuleHandle("Zembrol");
  if (!self || GetModuleFileName(self, name, 999) == 0) return E_FAIL;
  const CString folder = CPathSplitter(CString(name)).GetFolder();
  const CString typeLibrary = folder + "qmcvHalvory.tlb";
  FILE* file = std::fopen(typeLibrary, "rb");
  if (!file) return kCannotLoadTypeLibrary;
  std::fclose(file);
  return S_OK;
}

extern "C" HRESULT DllUnregisterServer() { return S_OK; }
