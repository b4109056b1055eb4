// The nested dual-interface part of a tool's automation object. A tool's object is a command
// target with a dispatch map; beside it a custom interface derived from IDispatch lets a
// macro call the same methods through the interface table. The part is declared with the
// class library's interface-part macros and gets its IUnknown and IDispatch members from
// QM_DECLARE_DUAL_DISPATCH / QM_IMPLEMENT_DUAL_DISPATCH:
//
//   class qmtlvcvInterface : public CCmdTarget {
//     BEGIN_INTERFACE_PART(Dispatch, ITolvane)
//       QM_DECLARE_DUAL_DISPATCH()
//       HRESULT Init(long* status) override;
//     END_INTERFACE_PART(Dispatch)
//     DECLARE_INTERFACE_MAP()
//   };
//   QM_IMPLEMENT_DUAL_DISPATCH(qmtlvcvInterface, Dispatch)
//   HRESULT qmtlvcvInterface::XDispatch::Init(long* status) {
//     METHOD_PROLOGUE(qmtlvcvInterface, Dispatch)
//     return halvory::journal::ForwardMethod(status, [&] { return pThis->Init(); });
//   }
//
// Every member runs with the tool module's class-library state current (its resource source)
// and puts the caller's state back afterwards, also when the call ends by an exception.
#pragma once

#include <exception>
#include <utility>

#include "platform/com/Dispatch.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/CCmdTarget.h"

namespace halvory::journal {

// The class-library state of this module (each deliverable that links the journal library
// has its own): the resource source its objects' calls run with. The tool's application sets
// it when it loads its language library.
struct ModuleState {
  HINSTANCE resources = nullptr;
};
ModuleState& ThisModuleState();

// Makes this module's state current for the scope's lifetime.
class ModuleStateScope {
 public:
  ModuleStateScope() : m_previous(AfxGetResourceHandle()) { AfxSetResourceHandle(ThisModuleState().resources); }
  ~ModuleStateScope() { AfxSetResourceHandle(m_previous); }
  ModuleStateScope(const ModuleStateScope&) = delete;
  ModuleStateScope& operator=(const ModuleStateScope&) = delete;

 private:
  HINSTANCE m_previous;
};

// How a method entry answers once the method's integer result is stored.
enum class MethodAnswer {
  AlwaysSuccess,     // S_OK whatever the method's result: the result is for the macro to read
  FalseWhenNonZero,  // S_FALSE when the method's result is not 0
};

// Runs a tool method for a method entry of the interface: enters the module state, stores the
// method's integer result in `out` and answers as `answer` says. A null `out` is refused
// (E_POINTER) without calling the method; an exception from the method does not cross the
// interface: it answers E_UNEXPECTED and leaves `out` alone.
template <class Call>
HRESULT ForwardMethod(long* out, Call&& call, MethodAnswer answer = MethodAnswer::AlwaysSuccess) {
  if (!out) return E_POINTER;
  ModuleStateScope state;
  try {
    long result = static_cast<long>(std::forward<Call>(call)());
    *out = result;
    return answer == MethodAnswer::FalseWhenNonZero && result != 0 ? S_FALSE : S_OK;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// The object's own IDispatch (no reference added); null while its automation is off.
inline IDispatch* OwnDispatch(CCmdTarget* target) { return target ? target->GetIDispatch(FALSE) : nullptr; }

}  // namespace halvory::journal

#define QM_DECLARE_DUAL_DISPATCH()                                                                  \
  HRESULT GetTypeInfoCount(UINT* pctinfo) override;                                                 \
  HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;                        \
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) \
      override;                                                                                     \
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams, \
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

#define QM_IMPLEMENT_DUAL_DISPATCH(theClass, localClass)                                                  \
  HRESULT theClass::X##localClass::QueryInterface(REFIID riid, void** ppv) {                              \
    ::halvory::journal::ModuleStateScope state;                                                           \
    METHOD_PROLOGUE(theClass, localClass)                                                                 \
    return pThis->ExternalQueryInterface(&riid, ppv);                                                     \
  }                                                                                                       \
  ULONG theClass::X##localClass::AddRef() {                                                               \
    ::halvory::journal::ModuleStateScope state;                                                           \
    METHOD_PROLOGUE(theClass, localClass)                                                                 \
    return pThis->ExternalAddRef();                                                                       \
  }                                                                                                       \
  ULONG theClass::X##localClass::Release() {                                                              \
    ::halvory::journal::ModuleStateScope state;                                                           \
    METHOD_PROLOGUE(theClass, localClass)                                                                 \
    return pThis->ExternalRelease();                                                                      \
  }                                                                                                       \
  HRESULT theClass::X##localClass::GetTypeInfoCount(UINT* pctinfo) {                                      \
    ::halvory::journal::ModuleStateScope state;                                                           \
    METHOD_PROLOGUE(theClass, localClass)                                                                 \
    IDispatch* own = ::halvory::journal::OwnDispatch(pThis);                                              \
    return own ? own->GetTypeInfoCount(pctinfo) : E_UNEXPECTED;                                           \
  }                                                                                                       \
  HRESULT theClass::X##localClass::GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) {             \
    ::halvory::journal::ModuleStateScope state;                                                           \
    METHOD_PROLOGUE(theClass, localClass)                                                                 \
    IDispatch* own = ::halvory::journal::OwnDispatch(pThis);                                              \
    return own ? own->GetTypeInfo(iTInfo, lcid, ppTInfo) : E_UNEXPECTED;                                  \
  }                                                                                                       \
  HRESULT theClass::X##localClass::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,           \
                                                 LCID lcid, DISPID* rgDispId) {                           \
    ::halvory::journal::ModuleStateScope state;                                                           \
    METHOD_PROLOGUE(theClass, localClass)                                                                 \
    IDispatch* own = ::halvory::journal::OwnDispatch(pThis);                                              \
    return own ? own->GetIDsOfNames(riid, rgszNames, cNames, lcid, rgDispId) : E_UNEXPECTED;              \
  }                                                                                                       \
  HRESULT theClass::X##localClass::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,       \
                                          DISPPARAMS* pDispParams, VARIANT* pVarResult,                   \
                                          EXCEPINFO* pExcepInfo, UINT* puArgErr) {                        \
    ::halvory::journal::ModuleStateScope state;                                                           \
    METHOD_PROLOGUE(theClass, localClass)                                                                 \
    IDispatch* own = ::halvory::journal::OwnDispatch(pThis);                                              \
    return own ? own->Invoke(dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, pExcepInfo,       \
                             puArgErr)                                                                    \
               : E_UNEXPECTED;                                                                            \
  }
