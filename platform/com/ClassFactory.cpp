/*
 * Creates COM objects by calling the stored creator function, turns its failures into result codes
 * and counts server locks.
 */
#include "platform/com/ClassFactory.h"

#include <exception>
#include <new>

namespace halvory::com {

HRESULT ClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  if (!m_create) return E_UNEXPECTED;
  // Exceptions must not cross a COM call, so they end here as result codes.
  try {
    HRESULT hr = m_create(riid, ppvObject);
    if (FAILED(hr)) *ppvObject = nullptr;
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT ClassFactory::LockServer(BOOL fLock) {
  if (fLock)
    ++m_locks;
  else if (m_locks.load() > 0)
    --m_locks;
  return S_OK;
}

}  // namespace halvory::com
