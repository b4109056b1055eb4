/*
 * Keeps the process-wide list of running objects that can be looked up by class id or prog id.
 * Registering yields a cookie, and revoking with that cookie removes the entry. The shared table's
 * mutex guards each access to the entries.
 */
#include "platform/com/RunningObjects.h"

#include <mutex>
#include <string>

#include "platform/win/ProcessShared.h"

namespace halvory::com {
namespace {

using Table = platform::detail::RunningObjectTable;

// One table per process, whichever deliverable's copy of the layer registers or asks.
Table& TheTable() { return platform::detail::Shared().runningObjects; }

}  // namespace

HRESULT RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, std::string_view progId, DWORD flags,
                             DWORD* registration) {
  if (!punk || !registration) return E_INVALIDARG;
  Table& t = TheTable();
  const bool strong = (flags & ACTIVEOBJECT_WEAK) == 0;
  // A weak entry holds no reference, so its object must be revoked before it is destroyed.
  if (strong) punk->AddRef();
  std::lock_guard<std::mutex> lock(t.mutex);
  const DWORD cookie = t.next++;
  t.entries.push_back({cookie, rclsid, std::string(progId), punk, strong});
  *registration = cookie;
  return S_OK;
}

bool RunningClassOfProgId(std::string_view progId, CLSID& clsid) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  // Prog ids are compared with case, and entries registered without one never match, even for an
  // empty query.
  for (const auto& e : t.entries)
    if (!e.progId.empty() && e.progId == progId) {
      clsid = e.clsid;
      return true;
    }
  return false;
}

}  // namespace halvory::com

HRESULT RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD dwFlags, DWORD* pdwRegister) {
  return halvory::com::RegisterActiveObject(punk, rclsid, {}, dwFlags, pdwRegister);
}

HRESULT RevokeActiveObject(DWORD dwRegister, void*) {
  auto& t = halvory::com::TheTable();
  IUnknown* release = nullptr;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.entries.begin();
    while (it != t.entries.end() && it->cookie != dwRegister) ++it;
    if (it == t.entries.end()) return E_INVALIDARG;
    // The reference taken at registration is only noted here, as a weak entry has none to give
    // back.
    if (it->strong) release = it->object;
    t.entries.erase(it);
  }
  // Released outside the lock: the object may revoke others as it goes.
  if (release) release->Release();
  return S_OK;
}

HRESULT GetActiveObject(REFCLSID rclsid, void*, IUnknown** ppunk) {
  if (!ppunk) return E_INVALIDARG;
  *ppunk = nullptr;
  auto& t = halvory::com::TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  // With several objects of one class, the earliest registered is returned.
  for (const auto& e : t.entries)
    if (e.clsid == rclsid) {
      // Taken under the lock, so a concurrent revoke cannot release the table's reference first.
      e.object->AddRef();
      *ppunk = e.object;
      return S_OK;
    }
  return MK_E_UNAVAILABLE;
}
