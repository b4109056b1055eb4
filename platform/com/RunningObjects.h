// The running-object table: objects a process makes available by class, found again by the
// class identifier (GetActiveObject) as Windows does it. One table per process: every
// deliverable's copy of the layer registers into and reads from the same table.
// An entry may name a ProgID: while it is registered, CLSIDFromProgID answers its class for
// that name without asking the registry.
#pragma once

#include <string_view>

#include "platform/com/ComBase.h"

constexpr DWORD ACTIVEOBJECT_STRONG = 0x0;  // the table holds a reference
constexpr DWORD ACTIVEOBJECT_WEAK = 0x1;    // no reference: revoke before the object goes

constexpr HRESULT MK_E_UNAVAILABLE = static_cast<HRESULT>(0x800401E3u);

HRESULT RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD dwFlags, DWORD* pdwRegister);
HRESULT RevokeActiveObject(DWORD dwRegister, void* pvReserved);
// The object registered first for the class that is still registered; one reference for the
// caller. MK_E_UNAVAILABLE when none is.
HRESULT GetActiveObject(REFCLSID rclsid, void* pvReserved, IUnknown** ppunk);

namespace halvory::com {

// RegisterActiveObject with the ProgID the object answers to.
HRESULT RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, std::string_view progId, DWORD flags,
                             DWORD* registration);
// The class of a registered running object with this ProgID.
bool RunningClassOfProgId(std::string_view progId, CLSID& clsid);

}  // namespace halvory::com
