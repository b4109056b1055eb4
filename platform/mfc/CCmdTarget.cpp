/*
 * Gives an object the three ways it can be reached: messages and commands through message maps,
 * COM interfaces through interface maps, and automation through an embedded IDispatch. Message and
 * interface lookups walk a chain of static maps from the most derived class to the empty ones
 * defined here, and the first match wins. Calls on the embedded IDispatch go back to the owning
 * object and share its reference count. EnableAutomation must run before that IDispatch is handed
 * out; it also enters the pointer in a process-wide table, guarded by a mutex, which the
 * destructor clears and FromIDispatch reads.
 */
#include "platform/mfc/CCmdTarget.h"

#include <map>
#include <mutex>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {

// IDispatch pointers handed out by command targets, so that FromIDispatch can tell its own
// from any other without looking inside a foreign object.
// Never destroyed: command targets that are statics may go after this file's statics.
std::mutex& DispatchMutex() {
  static auto* m = new std::mutex;
  return *m;
}
// Maps the address of each embedded dispatch object to its owner; hold DispatchMutex around every
// access.
std::map<IDispatch*, CCmdTarget*>& DispatchOwners() {
  static auto* owners = new std::map<IDispatch*, CCmdTarget*>;
  return *owners;
}

// A null iid matches nothing.
bool SameIid(const void* iid, const IID& other) {
  return iid && *static_cast<const IID*>(iid) == other;
}

}  // namespace

CCmdTarget::CCmdTarget() = default;

// The entry must go with the object, or FromIDispatch would answer a dangling pointer for this
// address.
CCmdTarget::~CCmdTarget() {
  if (m_automation) {
    std::lock_guard lock(DispatchMutex());
    DispatchOwners().erase(&m_xDispatch);
  }
}

DWORD CCmdTarget::InternalAddRef() { return DWORD(++m_dwRef); }

// A new object counts 1, so after one AddRef two releases answer 1 and then 0. OnFinalRelease may
// have deleted the object, so no member is read after it.
DWORD CCmdTarget::InternalRelease() {
  if (m_dwRef <= 0) return 0;  // released more often than referenced: never delete twice
  if (--m_dwRef == 0) {
    OnFinalRelease();
    return 0;
  }
  return DWORD(m_dwRef);
}

DWORD CCmdTarget::ExternalAddRef() { return InternalAddRef(); }
DWORD CCmdTarget::ExternalRelease() { return InternalRelease(); }

// An object not made with new must override this, or its count must not reach zero.
void CCmdTarget::OnFinalRelease() { delete this; }

HRESULT CCmdTarget::ExternalQueryInterface(const void* iid, void** ppvObj) {
  return InternalQueryInterface(iid, ppvObj);
}

// On failure *ppvObj is null; on success the caller owns one reference.
HRESULT CCmdTarget::InternalQueryInterface(const void* iid, void** ppvObj) {
  if (!ppvObj) return E_POINTER;
  *ppvObj = nullptr;
  if (!iid) return E_INVALIDARG;
  IUnknown* found = GetInterfaceHook(iid);
  IUnknown* first = nullptr;
  for (const halvory::platform::InterfaceMap* map = GetInterfaceMap(); map && !found;
       map = map->base ? map->base() : nullptr) {
    for (const auto& entry : map->entries) {
      IUnknown* part = entry.part(*this);
      if (!first) first = part;
      if (SameIid(iid, entry.iid)) {
        found = part;
        break;
      }
    }
  }
  // Map entries win over the automation object, which in turn wins over the first part as the
  // answer for IUnknown.
  if (!found && m_automation && (SameIid(iid, IID_OF(IDispatch)) || SameIid(iid, IID_OF(IUnknown))))
    found = &m_xDispatch;
  // Without automation, the first part met on the walk stands for the object's identity.
  if (!found && SameIid(iid, IID_OF(IUnknown))) found = first;
  if (!found) return E_NOINTERFACE;
  found->AddRef();
  *ppvObj = found;
  return S_OK;
}

IUnknown* CCmdTarget::GetInterfaceHook(const void*) { return nullptr; }

const halvory::platform::InterfaceMap* CCmdTarget::GetInterfaceMap() const { return GetThisInterfaceMap(); }

// End of the chain: a null base stops the walks. Derived maps store this function's address, so
// each map is built on first use, whatever the order of static initialization.
const halvory::platform::InterfaceMap* CCmdTarget::GetThisInterfaceMap() {
  static const halvory::platform::InterfaceMap map{nullptr, {}};
  return &map;
}

void CCmdTarget::EnableAutomation() {
  if (m_automation) return;
  m_automation = true;
  std::lock_guard lock(DispatchMutex());
  DispatchOwners()[&m_xDispatch] = this;
}

IDispatch* CCmdTarget::GetIDispatch(BOOL bAddRef) {
  if (!m_automation) return nullptr;
  if (bAddRef) ExternalAddRef();
  return &m_xDispatch;
}

// The pointer is only compared, never dereferenced, and the answer carries no added reference.
CCmdTarget* CCmdTarget::FromIDispatch(IDispatch* dispatch) {
  if (!dispatch) return nullptr;
  std::lock_guard lock(DispatchMutex());
  auto it = DispatchOwners().find(dispatch);
  return it == DispatchOwners().end() ? nullptr : it->second;
}

const halvory::platform::DispatchMap* CCmdTarget::GetDispatchMap() const { return &GetThisDispatchMap(); }

// Derived classes start their own table from a copy of this empty one, so dispatch lookups follow
// no base chain.
const halvory::platform::DispatchMap& CCmdTarget::GetThisDispatchMap() {
  static const halvory::platform::DispatchMap map;
  return map;
}

const halvory::platform::MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const halvory::platform::MessageMap* CCmdTarget::GetThisMessageMap() {
  static const halvory::platform::MessageMap map{nullptr, {}};
  return &map;
}

// When nothing matches, result keeps the caller's value.
bool CCmdTarget::RunMessageMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam,
                               LRESULT& result) {
  bool keyed = message == WM_COMMAND || message == WM_NOTIFY;
  // Reflected notifications come back to their control by code alone.
  bool reflected = message == 0xBC00 + WM_COMMAND || message == 0xBC00 + WM_NOTIFY;
  for (const halvory::platform::MessageMap* map = GetMessageMap(); map;
       map = map->base ? map->base() : nullptr) {
    for (const auto& entry : map->entries) {
      if (entry.message != message) continue;
      // A range entry 100 to 110 with code 0 takes command 105 with code 0, but not 111, nor 105
      // with another code.
      if (keyed && (entry.code != code || id < entry.idFirst || id > entry.idLast)) continue;
      if (reflected && entry.code != code) continue;
      result = entry.handler(*this, wParam, lParam);
      return true;
    }
  }
  return false;
}

// CN_UPDATE_COMMAND_UI (-1) is compared as 0xFFFFFFFF, the code its entries store, while wParam
// keeps only 16 bits of it: id 105 gives 0xFFFF0069. The handler's result is dropped.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void*) {
  LRESULT result = 0;
  return RunMessageMap(WM_COMMAND, UINT(nCode), nID, MAKEWPARAM(WORD(nID), WORD(nCode)),
                       reinterpret_cast<LPARAM>(pExtra), result)
             ? TRUE
             : FALSE;
}

// Only looks, runs nothing. Code 0 leaves out update handlers and other notification codes.
bool CCmdTarget::HasCommandHandler(UINT id) const {
  for (const halvory::platform::MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr)
    for (const auto& entry : map->entries)
      if (entry.message == WM_COMMAND && entry.code == 0 && id >= entry.idFirst && id <= entry.idLast) return true;
  return false;
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  if (!target || m_nID == 0) return FALSE;
  // Cleared first, since an earlier update of the same element may have set it.
  m_bEnableChanged = false;
  BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  // The flag keeps a state that was set through Enable even though OnCmdMsg answered FALSE.
  if (!handled && disableIfNoHandler && !m_bEnableChanged) Enable(target->HasCommandHandler(m_nID) ? TRUE : FALSE);
  return handled;
}

// The object's own IDispatch: every call goes to the command target.

HRESULT CCmdTarget::XDispatch::QueryInterface(REFIID riid, void** ppv) {
  return m_outer->ExternalQueryInterface(&riid, ppv);
}
ULONG CCmdTarget::XDispatch::AddRef() { return m_outer->ExternalAddRef(); }
ULONG CCmdTarget::XDispatch::Release() { return m_outer->ExternalRelease(); }

HRESULT CCmdTarget::GetDispatchTypeInfo(ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT CCmdTarget::XDispatch::GetTypeInfoCount(UINT* pctinfo) {
  if (!pctinfo) return E_POINTER;
  ITypeInfo* info = nullptr;
  *pctinfo = SUCCEEDED(m_outer->GetDispatchTypeInfo(&info)) && info ? 1 : 0;
  // The type information was fetched only to see whether it exists, so its reference is given
  // back.
  if (info) info->Release();
  return S_OK;
}

HRESULT CCmdTarget::XDispatch::GetTypeInfo(UINT index, LCID, ITypeInfo** ppTInfo) {
  if (!ppTInfo) return E_POINTER;
  *ppTInfo = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  return m_outer->GetDispatchTypeInfo(ppTInfo);
}

HRESULT CCmdTarget::XDispatch::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                             DISPID* ids) {
  if (!(riid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  const halvory::platform::DispatchMap* map = m_outer->GetDispatchMap();
  HRESULT hr = map ? map->GetIDsOfNames(names, count, ids) : DISP_E_UNKNOWNNAME;
  // The type library is asked only when the member name itself is unknown. If ids[0] was resolved
  // and only an argument name failed, the table's answer stands.
  if (hr != DISP_E_UNKNOWNNAME || !names || !ids || count == 0 || (map && ids[0] != DISPID_UNKNOWN)) return hr;
  // A member the table does not name may still be known by its type library's name.
  ITypeInfo* info = nullptr;
  if (FAILED(m_outer->GetDispatchTypeInfo(&info)) || !info) return hr;
  HRESULT typed = info->GetIDsOfNames(names, count, ids);
  info->Release();
  return typed;
}

HRESULT CCmdTarget::XDispatch::Invoke(DISPID id, REFIID riid, LCID, WORD flags,
                                      DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                                      UINT* argErr) {
  const halvory::platform::DispatchMap* map = m_outer->GetDispatchMap();
  if (!map) return DISP_E_MEMBERNOTFOUND;
  // The call may release the last reference; keep the object alive until it returns.
  m_outer->InternalAddRef();
  HRESULT hr = map->Invoke(*m_outer, id, riid, flags, params, result, excepInfo, argErr);
  // This may delete the object and the embedded dispatch object with it, so only the local hr is
  // used afterwards.
  m_outer->InternalRelease();
  return hr;
}
