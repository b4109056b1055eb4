// Outgoing (event) dispinterfaces of the host's objects. Each object answers its own id as
// the default source through IProvideClassInfo2 and fires by the dispatch ids of HostTypes.h.
#pragma once

#include "platform/com/ComBase.h"

namespace halvory::host {

constexpr GUID kAppEventsIID = com::Guid("{E1F9E52F-0F32-4A03-9C70-9A44245914A5}");
constexpr GUID kPartEventsIID = com::Guid("{F02A2076-AA3D-42A8-B99D-A7AA52B370E3}");
constexpr GUID kAssemblyEventsIID = com::Guid("{6E777C12-5E49-4F9F-A633-AFA836E2FCD4}");
constexpr GUID kDrawingEventsIID = com::Guid("{03DA6724-588C-40DB-B634-EF24650271BC}");
constexpr GUID kModelViewEventsIID = com::Guid("{18C8BF06-A2D1-49DC-B3EB-7970A2093ABF}");

}  // namespace halvory::host
