// The base of every sink of host events. It finds the source's default outgoing dispatch
// interface, advises its nested handler there, and routes each call the host makes through
// the event table of the concrete sink class, by dispatch id, to a handler that calls one
// operation of the sink's owner.
//
// A sink is owned and deleted by its owner (never freed through its reference count); the
// destructor unadvises first. A handler may delete the sink (a document-destroy event deletes
// the wrapper that owns it), so the dispatch reads nothing of the sink after the handler.
#pragma once

#include <functional>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/mfc/CCmdTarget.h"

struct IConnectionPoint;
class CControlItem;

namespace halvory::platform {

// One entry of a sink's event table: the dispatch id, the automation types the positional
// arguments are converted to, and the handler, which answers a boolean.
struct EventSinkEntry {
  DISPID id;
  std::vector<VARTYPE> params;
  std::function<bool(CControlItem&, std::vector<com::Variant>& args)> handler;
};

struct EventSinkMap {
  const EventSinkMap* (*base)();
  std::vector<EventSinkEntry> entries;
};

}  // namespace halvory::platform

class CControlItem : public CCmdTarget {
 public:
  CControlItem();
  ~CControlItem() override;

  // Advises the sink on the source's default outgoing interface. 1 when the source offered
  // its class information and a connection-point container (even when no advise followed),
  // else 0. No reference is taken on the source.
  int Connect(IUnknown* source);
  // Unadvises and releases the connection point when one is held; harmless twice.
  virtual void Disconnect();

  IUnknown* GetInterfaceHook(const void* iid) override;
  virtual const halvory::platform::EventSinkMap* GetEventSinkMap() const;
  static const halvory::platform::EventSinkMap* GetThisEventSinkMap();

  IUnknown* GetSource() const { return m_pSource; }
  IConnectionPoint* GetConnectionPoint() const { return m_pConnectionPoint; }
  DWORD GetCookie() const { return m_dwCookie; }
  const IID& GetEventIID() const { return m_iidEvents; }
  // The dispatch interface the host calls.
  IDispatch* GetEventHandler() { return &m_xEventHandler; }

  // Looks the dispatch id up in this class's table, then in the base tables, converts the
  // arguments and runs the handler. Without a matching entry nothing runs and false comes
  // back. A failed conversion or an exception leaves its failure code in hr.
  bool OnEvent(DISPID id, halvory::com::DispatchCall& call, HRESULT& hr);

 protected:
  class XEventHandler : public IDispatch {
   public:
    explicit XEventHandler(CControlItem* outer) : m_outer(outer) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) override;

   private:
    CControlItem* m_outer;
  };

  IUnknown* m_pSource = nullptr;
  IConnectionPoint* m_pConnectionPoint = nullptr;
  DWORD m_dwCookie = 0;
  IID m_iidEvents{};
  XEventHandler m_xEventHandler{this};
};

// Event tables of the sink classes:
//
//   BEGIN_EVENTSINK_MAP(cvxAppEvents, CControlItem)
//     ON_SINK_EVENT(1, { VT_BSTR }, [](cvxAppEvents& s, auto& args) { ... return true; })
//   END_EVENTSINK_MAP()
#define DECLARE_EVENTSINK_MAP()                                                       \
 public:                                                                              \
  static const ::halvory::platform::EventSinkMap* GetThisEventSinkMap();              \
  const ::halvory::platform::EventSinkMap* GetEventSinkMap() const override;

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                      \
  const ::halvory::platform::EventSinkMap* theClass::GetEventSinkMap() const {        \
    return GetThisEventSinkMap();                                                     \
  }                                                                                   \
  const ::halvory::platform::EventSinkMap* theClass::GetThisEventSinkMap() {          \
    using ThisClass [[maybe_unused]] = theClass;                                      \
    static const ::halvory::platform::EventSinkMap sinkMap{&baseClass::GetThisEventSinkMap, {

#define ON_SINK_EVENT(dispid, paramTypes, handlerFn)                                   \
  ::halvory::platform::EventSinkEntry{                                                 \
      DISPID(dispid), std::vector<VARTYPE> paramTypes,                                 \
      [](CControlItem& sink, std::vector<::halvory::com::Variant>& args) -> bool {     \
        (void)args;                                                                    \
        return handlerFn(static_cast<ThisClass&>(sink), args);                         \
      }},

#define END_EVENTSINK_MAP() \
  }};                       \
  return &sinkMap;          \
  }
