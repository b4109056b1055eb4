// The entry of every host request: names it in the request log and applies an injected
// failure or answer (platform/win/RequestLog.h).
#pragma once

#include <string_view>
#include <type_traits>

#include "platform/win/RequestLog.h"

namespace halvory::host {

class Request {
 public:
  explicit Request(std::string_view name) : m_decision(platform::requestlog::Enter(name)) {}
  HRESULT Result() const { return m_decision.hr; }
  // Writes an injected answer into `out`; true when there was one.
  template <class T>
  bool Answer(T* out) const {
    if (!m_decision.answer || !out) return false;
    if constexpr (std::is_same_v<T, VARIANT_BOOL>)
      *out = *m_decision.answer != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    else
      *out = static_cast<T>(*m_decision.answer);
    return true;
  }

 private:
  platform::requestlog::Decision m_decision;
};

}  // namespace halvory::host

// A request starts with HOST_REQUEST("IModelDoc::GetType"); HOST_ANSWER(out) then lets an
// injected answer stand for the request's own.
#define HOST_REQUEST(name)                       \
  ::halvory::host::Request host_request_(name);  \
  if (FAILED(host_request_.Result())) return host_request_.Result()
#define HOST_ANSWER(out) \
  if (host_request_.Answer(out)) return S_OK
