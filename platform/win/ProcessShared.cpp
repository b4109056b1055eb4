#include "platform/win/ProcessShared.h"

#include <dlfcn.h>
#include <link.h>

using halvory::platform::detail::ProcessShared;

// Each copy of the layer offers its own store under this name; all copies use the one of the
// first object in the dynamic linker's load order, so every copy agrees on it.
extern "C" __attribute__((visibility("default"))) void* halvory_platform_shared_v1() {
  static auto* own = new ProcessShared;  // never destroyed: other copies may hold it
  return own;
}

namespace halvory::platform::detail {

namespace {

ProcessShared* Resolve() {
  using Getter = void* (*)();
  for (link_map* m = _r_debug.r_map; m; m = m->l_next) {
    void* sym = dlsym(m, "halvory_platform_shared_v1");
    if (!sym) continue;
    auto* shared = static_cast<ProcessShared*>(reinterpret_cast<Getter>(sym)());
    if (!shared || shared->layout != sizeof(ProcessShared)) break;
    // The owner must outlive every user of its store.
    Dl_info info{};
    if (dladdr(sym, &info) && info.dli_fname && *info.dli_fname)
      dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return shared;
  }
  return static_cast<ProcessShared*>(halvory_platform_shared_v1());
}

}  // namespace

ProcessShared& Shared() {
  static ProcessShared* shared = Resolve();
  return *shared;
}

}  // namespace halvory::platform::detail
