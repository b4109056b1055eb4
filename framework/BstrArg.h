// Texts across host requests: a BSTR made for the length of one request, and the text of a
// BSTR the host handed out (which is freed).
#pragma once

#include "platform/com/ComBase.h"
#include "platform/mfc/CString.h"

class BstrArg {
 public:
  explicit BstrArg(const CString& text) : m_b(SysAllocStringFrom(text.str())) {}
  ~BstrArg() { SysFreeString(m_b); }
  BstrArg(const BstrArg&) = delete;
  BstrArg& operator=(const BstrArg&) = delete;
  operator BSTR() const { return m_b; }

 private:
  BSTR m_b;
};

inline CString TakeBstr(BSTR text) {
  CString result(halvory::com::ToString(text));
  SysFreeString(text);
  return result;
}
