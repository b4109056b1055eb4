// Class factories: IClassFactory and a factory that makes its objects with a function.
#pragma once

#include <atomic>
#include <functional>

#include "platform/com/ComBase.h"

struct IClassFactory : IUnknown {
  HALVORY_IID("{00000001-0000-0000-C000-000000000046}")
  virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
  virtual HRESULT LockServer(BOOL fLock) = 0;

 protected:
  ~IClassFactory() = default;
};

namespace halvory::com {

// Creates objects by calling `create`, which answers the interface asked for (with one
// reference for the caller) or a failure. Aggregation is refused.
class ClassFactory final : public ComObject<IClassFactory> {
 public:
  using Creator = std::function<HRESULT(REFIID riid, void** ppv)>;
  explicit ClassFactory(Creator create) : m_create(std::move(create)) {}

  // A factory of `new T`, T being a ComObject (it starts with one reference, which the
  // factory gives back after asking for the caller's interface).
  template <class T>
  static ClassFactory* Of() {
    return new ClassFactory([](REFIID riid, void** ppv) -> HRESULT {
      T* object = new T;
      HRESULT hr = object->QueryInterface(riid, ppv);
      object->Release();
      return hr;
    });
  }

  HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
  HRESULT LockServer(BOOL fLock) override;
  long LockCount() const { return m_locks.load(); }

 private:
  ~ClassFactory() override = default;
  Creator m_create;
  std::atomic<long> m_locks{0};
};

}  // namespace halvory::com
