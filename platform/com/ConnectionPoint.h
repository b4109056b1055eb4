// Connection points: how an object's outgoing (event) dispinterfaces reach the sinks that
// advised them, and the class-information interface a sink asks for the default outgoing id.
#pragma once

#include <functional>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

struct IConnectionPointContainer;

struct CONNECTDATA {
  IUnknown* pUnk;
  DWORD dwCookie;
};

// Enumerators are not provided; these exist for the signatures that hand them out.
struct IEnumConnections : IUnknown {
  HALVORY_IID("{B196B287-BAB4-101A-B69C-00AA00341D07}")
};
struct IEnumConnectionPoints : IUnknown {
  HALVORY_IID("{B196B285-BAB4-101A-B69C-00AA00341D07}")
};

struct IConnectionPoint : IUnknown {
  HALVORY_IID("{B196B286-BAB4-101A-B69C-00AA00341D07}")
  virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
  virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
  virtual HRESULT Unadvise(DWORD dwCookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** ppEnum) = 0;

 protected:
  ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
  HALVORY_IID("{B196B284-BAB4-101A-B69C-00AA00341D07}")
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
  virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

struct IProvideClassInfo : IUnknown {
  HALVORY_IID("{B196B283-BAB4-101A-B69C-00AA00341D07}")
  virtual HRESULT GetClassInfo(ITypeInfo** ppTI) = 0;

 protected:
  ~IProvideClassInfo() = default;
};

constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

struct IProvideClassInfo2 : IProvideClassInfo {
  HALVORY_IID("{A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851}")
  virtual HRESULT GetGUID(DWORD dwGuidKind, GUID* pGUID) = 0;

 protected:
  ~IProvideClassInfo2() = default;
};

namespace halvory::com {

// One outgoing dispinterface of a source object. Advise asks the sink for that interface id
// (the sink holds one reference per connection, given back by Unadvise); cookies start at 1
// and are never reused.
class ConnectionPoint final : public ComObject<IConnectionPoint> {
 public:
  // `container` is not referenced: it owns this point and calls DetachContainer before it goes.
  ConnectionPoint(REFIID outgoing, IConnectionPointContainer* container);

  HRESULT GetConnectionInterface(IID* pIID) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
  HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
  HRESULT Unadvise(DWORD dwCookie) override;
  HRESULT EnumConnections(IEnumConnections** ppEnum) override;

  // Calls Invoke(id, DISPATCH_METHOD) on every sink advised when the firing starts, in the
  // order of advising; `args` are given first-first. A sink unadvised during the firing (by
  // itself or by another sink) is not called afterwards; one advised during it waits for the
  // next event. No reference is taken on a sink around its call: some sinks are owned and
  // deleted directly by their owner from inside their own handler, so nothing may touch a
  // sink after its call returns. Returns the number of sinks called; `results` (optional)
  // receives each sink's result variant, in calling order.
  std::size_t Fire(DISPID id, const VARIANT* args, UINT count, std::vector<Variant>* results = nullptr);
  std::size_t Fire(DISPID id, std::initializer_list<Variant> args = {},
                   std::vector<Variant>* results = nullptr);

  std::size_t ConnectionCount() const;
  const IID& Interface() const { return m_iid; }
  void DetachContainer();

 private:
  ~ConnectionPoint() override;
  struct Connection {
    DWORD cookie;
    IUnknown* sink;  // the sink's answer for m_iid: a dispinterface, so an IDispatch
  };
  IUnknown* SinkOf(DWORD cookie) const;

  IID m_iid;
  IConnectionPointContainer* m_container;
  mutable std::mutex m_mutex;
  std::vector<Connection> m_connections;
  DWORD m_nextCookie = 1;
};

// The connection points of one source object, by outgoing interface id. The object
// implements IConnectionPointContainer by forwarding to FindConnectionPoint and
// EnumConnectionPoints here.
class ConnectionPoints {
 public:
  explicit ConnectionPoints(IConnectionPointContainer* owner) : m_owner(owner) {}
  ConnectionPoints(const ConnectionPoints&) = delete;
  ConnectionPoints& operator=(const ConnectionPoints&) = delete;
  ~ConnectionPoints();

  // Adds the point for an outgoing interface (the existing one when added twice).
  ConnectionPoint& Add(REFIID outgoing);
  ConnectionPoint* Find(REFIID outgoing) const;

  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) const;
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) const;

  // Fire on the point of `outgoing`; 0 when there is no such point.
  std::size_t Fire(REFIID outgoing, DISPID id, std::initializer_list<Variant> args = {},
                   std::vector<Variant>* results = nullptr);

 private:
  IConnectionPointContainer* m_owner;
  std::vector<ConnectionPoint*> m_points;  // one reference each
};

// A sink for one outgoing dispinterface whose events go to a function. For hosts and tests
// that listen to an object without writing a class; the function gets the arguments
// first-first and may set the result.
class EventSink final : public ComObject<IDispatch> {
 public:
  using Handler = std::function<HRESULT(DispatchCall& call)>;
  EventSink(REFIID outgoing, Handler handler) : m_iid(outgoing), m_handler(std::move(handler)) {}

  HRESULT GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

 protected:
  bool QueryExtraInterface(REFIID riid, void** ppv) override;

 private:
  IID m_iid;
  Handler m_handler;
};

// Connects `sink` to the point of `source` for `outgoing`: asks the source for its
// container, finds the point and advises. Returns the point (with a reference) and the cookie.
HRESULT ConnectSink(IUnknown* source, REFIID outgoing, IUnknown* sink, ComPtr<IConnectionPoint>& point,
                    DWORD& cookie);

}  // namespace halvory::com
