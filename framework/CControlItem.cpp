/*
 * Connects a sink to the default event interface of a host object and turns the host's Invoke
 * calls into calls of table handlers. Connect learns the interface id from the source's class
 * information and advises the nested handler; Disconnect undoes that. An incoming call passes from
 * the nested Invoke to OnEvent, which finds the entry, converts the arguments and runs the
 * handler, and its boolean goes back as the call's result. The nested handler shares the outer
 * object's reference count and identity.
 */
#include "framework/CControlItem.h"

#include <exception>

#include "platform/com/ConnectionPoint.h"

using halvory::com::DispatchCall;
using halvory::com::Variant;
using halvory::platform::EventSinkMap;

CControlItem::CControlItem() = default;

// During destruction the virtual call reaches this class's Disconnect, not an override, so a
// deriving class must do its own cleanup in its own destructor.
CControlItem::~CControlItem() {
  Disconnect();
  m_pSource = nullptr;
}

int CControlItem::Connect(IUnknown* source) {
  // A second connect would otherwise leave the first connection point advised for good.
  Disconnect();
  // Kept without AddRef and left in place by Disconnect, so it is valid only as long as the caller
  // keeps the source alive.
  m_pSource = source;
  if (!source) return 0;

  IProvideClassInfo2* classInfo = nullptr;
  if (FAILED(source->QueryInterface(IID_OF(IProvideClassInfo2), reinterpret_cast<void**>(&classInfo))) ||
      !classInfo)
    return 0;
  // The id has to be known before Advise, because a connection point normally queries the sink for
  // its event interface, and the handler answers by comparing with m_iidEvents.
  classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &m_iidEvents);
  classInfo->Release();

  IUnknown* unknown = nullptr;
  if (source->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(&unknown)) != S_OK || !unknown)
    return 0;
  IConnectionPointContainer* container = nullptr;
  if (unknown->QueryInterface(IID_OF(IConnectionPointContainer), reinterpret_cast<void**>(&container)) !=
          S_OK ||
      !container) {
    unknown->Release();
    return 0;
  }
  // The reference FindConnectionPoint hands out stays in m_pConnectionPoint until Disconnect
  // releases it; the container and unknown are needed only here.
  if (container->FindConnectionPoint(m_iidEvents, &m_pConnectionPoint) == S_OK && m_pConnectionPoint)
    m_pConnectionPoint->Advise(&m_xEventHandler, &m_dwCookie);
  container->Release();
  unknown->Release();
  return 1;
}

void CControlItem::Disconnect() {
  if (!m_pConnectionPoint) return;
  IConnectionPoint* point = m_pConnectionPoint;
  // Cleared before Unadvise, so a nested Disconnect during that call returns at once instead of
  // releasing the point twice.
  m_pConnectionPoint = nullptr;
  point->Unadvise(m_dwCookie);
  point->Release();
  m_dwCookie = 0;
}

IUnknown* CControlItem::GetInterfaceHook(const void* iid) {
  if (iid && *static_cast<const IID*>(iid) == m_iidEvents) return &m_xEventHandler;
  return nullptr;
}

const EventSinkMap* CControlItem::GetEventSinkMap() const { return GetThisEventSinkMap(); }

const EventSinkMap* CControlItem::GetThisEventSinkMap() {
  // The null base ends the walk through the tables in OnEvent.
  static const EventSinkMap sinkMap{nullptr, {}};
  return &sinkMap;
}

bool CControlItem::OnEvent(DISPID id, DispatchCall& call, HRESULT& hr) {
  const halvory::platform::EventSinkEntry* entry = nullptr;
  // Runs from the most derived table to the base and stops at the first match, so an entry in a
  // deriving class hides a base entry with the same id.
  for (const EventSinkMap* map = GetEventSinkMap(); map && !entry; map = map->base ? map->base() : nullptr)
    for (const auto& e : map->entries)
      if (e.id == id) {
        entry = &e;
        break;
      }
  if (!entry) return false;

  std::vector<Variant> args(entry->params.size());
  for (UINT i = 0; i < entry->params.size(); ++i) {
    VARIANT* arg = call.Arg(i);
    if (!arg) {
      call.SetArgError(i);
      hr = DISP_E_PARAMNOTFOUND;
      return false;
    }
    // VariantChangeType can't convert to VT_VARIANT, so such a parameter is copied with the type
    // the host passed.
    HRESULT converted = entry->params[i] == VT_VARIANT
                            ? VariantCopy(&args[i], arg)
                            : VariantChangeType(&args[i], arg, 0, entry->params[i]);
    if (FAILED(converted)) {
      call.SetArgError(i);
      hr = converted;
      return false;
    }
  }
  // The handler may delete this sink: nothing of it is read afterwards.
  try {
    // The entry lives in a static table and args on the stack, so both outlast a sink deleted by
    // its handler.
    return entry->handler(*this, args);
  } catch (const std::exception& e) {
    hr = call.Raise(E_FAIL, e.what());
  } catch (...) {
    hr = call.Raise(E_FAIL, "event handler failed");
  }
  return false;
}

// ---- The nested IDispatch the host calls ----------------------------------------------------

HRESULT CControlItem::XEventHandler::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_OF(IUnknown) || riid == IID_OF(IDispatch) || riid == m_outer->m_iidEvents) {
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  // Other interfaces are left to the outer object, so the handler and its sink answer as one COM
  // object.
  return m_outer->ExternalQueryInterface(&riid, ppv);
}

ULONG CControlItem::XEventHandler::AddRef() { return m_outer->ExternalAddRef(); }
ULONG CControlItem::XEventHandler::Release() { return m_outer->ExternalRelease(); }

HRESULT CControlItem::XEventHandler::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo) *pctinfo = 0;
  return S_OK;
}

HRESULT CControlItem::XEventHandler::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT CControlItem::XEventHandler::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return E_NOTIMPL;
}

HRESULT CControlItem::XEventHandler::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                            VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
  DispatchCall call(id, flags, params, nullptr, excepInfo, argErr);
  HRESULT hr = call.TakeArgumentsAsPassed();
  if (FAILED(hr)) return hr;
  hr = S_OK;
  const bool answer = m_outer->OnEvent(id, call, hr);
  // From here on only the stack is touched: the handler may have deleted the sink.
  if (result && result->vt != VT_NULL) {
    VariantClear(result);
    result->vt = VT_BOOL;
    result->boolVal = answer ? VARIANT_TRUE : VARIANT_FALSE;
  }
  return hr;
}
