// What the host's main window shows of the add-ins' toolbars, for cvhost and tests.
#include "platform/host/app/HostObjects.h"

namespace halvory::host {

std::vector<HostApplication::ToolbarRecord> HostApplication::Toolbars() const {
  std::vector<ToolbarRecord> r;
  for (const auto& t : m_toolbars) r.push_back({t.id, t.module, t.title, t.items});
  return r;
}

}  // namespace halvory::host
