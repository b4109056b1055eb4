/*
 * Carries events from a source object to the sinks that subscribed to it. A sink is connected by
 * finding the source's point for an outgoing interface and advising it, which yields a cookie;
 * firing then walks the cookies and invokes each sink still connected. A mutex in each point
 * guards its connection list and container pointer, and it is released before any sink code runs.
 * At the receiving end, an event sink turns Invoke into a call of an ordinary function.
 */
#include "platform/com/ConnectionPoint.h"

namespace halvory::com {

ConnectionPoint::ConnectionPoint(REFIID outgoing, IConnectionPointContainer* container)
    : m_iid(outgoing), m_container(container) {}

// Connections never unadvised still own the reference that Advise obtained, so it is given back
// here.
ConnectionPoint::~ConnectionPoint() {
  for (Connection& c : m_connections)
    if (c.sink) c.sink->Release();
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* pIID) {
  if (!pIID) return E_POINTER;
  *pIID = m_iid;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
  if (!ppCPC) return E_POINTER;
  // DetachContainer takes the same lock, so the pointer cannot be cleared between the null test
  // and AddRef.
  std::lock_guard lock(m_mutex);
  *ppCPC = m_container;
  if (!m_container) return E_UNEXPECTED;
  m_container->AddRef();
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
  if (!pdwCookie) return E_POINTER;
  *pdwCookie = 0;
  if (!pUnkSink) return E_POINTER;
  IUnknown* sink = nullptr;
  // The query runs before the lock is taken, so the sink's code never runs under it. The reference
  // it returns is the one the connection keeps, and asking for m_iid itself is what lets Fire
  // treat the stored pointer as an IDispatch.
  if (FAILED(pUnkSink->QueryInterface(m_iid, reinterpret_cast<void**>(&sink))) || !sink)
    return CONNECT_E_CANNOTCONNECT;
  std::lock_guard lock(m_mutex);
  DWORD cookie = m_nextCookie++;
  // Zero is skipped on wrap-around because Advise reports it when no connection was made.
  if (m_nextCookie == 0) m_nextCookie = 1;
  m_connections.push_back({cookie, sink});
  *pdwCookie = cookie;
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD dwCookie) {
  IUnknown* sink = nullptr;
  {
    std::lock_guard lock(m_mutex);
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
      if (it->cookie == dwCookie) {
        sink = it->sink;
        m_connections.erase(it);
        break;
      }
    }
  }
  if (!sink) return CONNECT_E_NOCONNECTION;
  // Released outside the lock: the sink's destructor may call back into this point.
  sink->Release();
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** ppEnum) {
  if (ppEnum) *ppEnum = nullptr;
  return E_NOTIMPL;
}

std::size_t ConnectionPoint::ConnectionCount() const {
  std::lock_guard lock(m_mutex);
  return m_connections.size();
}

// Clients may hold the point longer than its container lives; from here on
// GetConnectionPointContainer answers E_UNEXPECTED instead of using a dead pointer.
void ConnectionPoint::DetachContainer() {
  std::lock_guard lock(m_mutex);
  m_container = nullptr;
}

// The pointer is borrowed: the lock covers the lookup only, and no reference is added.
IUnknown* ConnectionPoint::SinkOf(DWORD cookie) const {
  std::lock_guard lock(m_mutex);
  for (const Connection& c : m_connections)
    if (c.cookie == cookie) return c.sink;
  return nullptr;
}

std::size_t ConnectionPoint::Fire(DISPID id, const VARIANT* args, UINT count,
                                  std::vector<Variant>* results) {
  if (count > 0 && !args) return 0;
  // A handler may release the last reference on the source, and with it on this point.
  ComPtr<ConnectionPoint> keepAlive(this);
  // Cookies are copied rather than sink pointers, since a handler may unadvise and destroy a sink
  // whose turn has not come; its cookie then simply finds nothing. Handlers run without the lock
  // because Advise and Unadvise take this non-recursive mutex themselves.
  std::vector<DWORD> cookies;
  {
    std::lock_guard lock(m_mutex);
    cookies.reserve(m_connections.size());
    for (const Connection& c : m_connections) cookies.push_back(c.cookie);
  }
  // DISPPARAMS holds arguments last-first: for args {a, b, c}, reversed[0] is c and reversed[2] is
  // a.
  std::vector<VARIANT> reversed(count);
  std::size_t called = 0;
  for (DWORD cookie : cookies) {
    IUnknown* sink = SinkOf(cookie);
    if (!sink) continue;  // unadvised by an earlier handler of this event
    // Fresh shallow copies per sink: a callee may scribble on its rgvarg.
    for (UINT i = 0; i < count; ++i) reversed[i] = args[count - 1 - i];
    DISPPARAMS params{count ? reversed.data() : nullptr, nullptr, count, 0};
    Variant result;
    reinterpret_cast<IDispatch*>(sink)->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                               &params, &result, nullptr, nullptr);
    // A sink counts as called whatever HRESULT it answered, so results gains one entry per call,
    // even for a failed one.
    ++called;
    if (results) results->push_back(std::move(result));
  }
  return called;
}

std::size_t ConnectionPoint::Fire(DISPID id, std::initializer_list<Variant> args,
                                  std::vector<Variant>* results) {
  return Fire(id, args.begin(), static_cast<UINT>(args.size()), results);
}

// ---- ConnectionPoints ------------------------------------------------------------------------

ConnectionPoints::~ConnectionPoints() {
  for (ConnectionPoint* p : m_points) {
    // Someone else may still hold a reference to the point, so it must forget the container before
    // ours is released.
    p->DetachContainer();
    p->Release();
  }
}

ConnectionPoint& ConnectionPoints::Add(REFIID outgoing) {
  if (ConnectionPoint* p = Find(outgoing)) return *p;
  // The new point starts with one reference, which m_points owns until the destructor.
  auto* p = new ConnectionPoint(outgoing, m_owner);
  m_points.push_back(p);
  return *p;
}

// Adds no reference; FindConnectionPoint does so for outside callers.
ConnectionPoint* ConnectionPoints::Find(REFIID outgoing) const {
  for (ConnectionPoint* p : m_points)
    if (p->Interface() == outgoing) return p;
  return nullptr;
}

HRESULT ConnectionPoints::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) const {
  if (!ppCP) return E_POINTER;
  *ppCP = nullptr;
  ConnectionPoint* p = Find(riid);
  if (!p) return CONNECT_E_NOCONNECTION;
  p->AddRef();
  *ppCP = p;
  return S_OK;
}

HRESULT ConnectionPoints::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) const {
  if (ppEnum) *ppEnum = nullptr;
  return E_NOTIMPL;
}

std::size_t ConnectionPoints::Fire(REFIID outgoing, DISPID id, std::initializer_list<Variant> args,
                                   std::vector<Variant>* results) {
  ConnectionPoint* p = Find(outgoing);
  return p ? p->Fire(id, args, results) : 0;
}

// ---- EventSink -------------------------------------------------------------------------------

HRESULT EventSink::GetTypeInfoCount(UINT* pctinfo) {
  if (!pctinfo) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

HRESULT EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  if (ppTInfo) *ppTInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT EventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT EventSink::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags,
                          DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                          UINT* puArgErr) {
  if (!(riid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  DispatchCall call(dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
  HRESULT hr = call.TakeArgumentsAsPassed();
  // When the arguments cannot be taken, the handler is not run.
  if (FAILED(hr)) return hr;
  if (!m_handler) return S_OK;
  // The handler may drop the last reference on this sink; keep it for the call.
  ComPtr<IDispatch> keepAlive(this);
  Handler handler = m_handler;
  // Exceptions from the handler become failure results here, so none travels through Invoke into
  // the source that fired the event.
  try {
    return handler(call);
  } catch (const std::exception& e) {
    return call.Raise(E_FAIL, e.what());
  } catch (...) {
    return call.Raise(E_UNEXPECTED, "unexpected failure");
  }
}

bool EventSink::QueryExtraInterface(REFIID riid, void** ppv) {
  // Answering the outgoing id with the IDispatch pointer is what makes Advise accept this sink.
  // The reference is added by ComObject::QueryInterface afterwards.
  if (riid == m_iid) {
    *ppv = static_cast<IDispatch*>(this);
    return true;
  }
  return false;
}

HRESULT ConnectSink(IUnknown* source, REFIID outgoing, IUnknown* sink, ComPtr<IConnectionPoint>& point,
                    DWORD& cookie) {
  // This drops the old point without unadvising it, and the old cookie is overwritten, so a caller
  // reusing these variables must call Unadvise first.
  point.Reset();
  cookie = 0;
  if (!source || !sink) return E_POINTER;
  ComPtr<IConnectionPointContainer> container;
  HRESULT hr = source->QueryInterface(IID_OF(IConnectionPointContainer),
                                      reinterpret_cast<void**>(container.Put()));
  if (FAILED(hr)) return hr;
  ComPtr<IConnectionPoint> found;
  hr = container->FindConnectionPoint(outgoing, found.Put());
  if (FAILED(hr)) return hr;
  hr = found->Advise(sink, &cookie);
  if (FAILED(hr)) return hr;
  // Handed over only after Advise has succeeded, so point stays empty on every failure.
  point = std::move(found);
  return S_OK;
}

}  // namespace halvory::com
