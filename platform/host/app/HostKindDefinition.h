// The base of the kind-specific definition objects (IFeatureDefinitions.h and the further
// kinds' headers): IDispatch without type information, IFeatureData passed back to the
// definition object, parameters read and written by name, and the selection access the
// document counts.
#pragma once

#include <cmath>

#include "platform/host/app/HostObjects.h"

namespace halvory::host {
namespace definitions {

// Base of the kind interfaces: IDispatch answered without type information, IFeatureData passed
// back to the definition object, and the selection access counted in the document.
template <class I>
class KindDefinition : public com::ComObject<I> {
 public:
  explicit KindDefinition(HostFeatureData* data) : m_data(data) {}
  ~KindDefinition() override = default;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_OF(IFeatureData)) return m_data->QueryInterface(riid, ppv);
    return com::ComObject<I>::QueryInterface(riid, ppv);
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

 protected:
  // Getters and setters by parameter name: a definition without the parameter answers
  // E_INVALIDARG and leaves the out value.
  HRESULT GetNumber(const char* name, ParameterKind kind, double* out) {
    if (!out) return E_POINTER;
    ParameterValue* v = m_data->Value(name, kind);
    if (!v) return E_INVALIDARG;
    *out = v->number;
    return S_OK;
  }
  HRESULT Get(const char* name, double* out) { return GetNumber(name, kParamDouble, out); }
  HRESULT Get(const char* name, long* out) {
    double v = 0;
    HRESULT hr = GetNumber(name, kParamLong, &v);
    if (SUCCEEDED(hr)) *out = long(v);
    return hr;
  }
  HRESULT Get(const char* name, VARIANT_BOOL* out) {
    double v = 0;
    HRESULT hr = GetNumber(name, kParamBool, &v);
    if (SUCCEEDED(hr)) *out = v != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
  }
  HRESULT SetNumber(const char* name, ParameterKind kind, double value) {
    ParameterValue* v = m_data->Value(name, kind);
    if (!v || !std::isfinite(value)) return E_INVALIDARG;
    v->number = value;
    return S_OK;
  }
  HRESULT Set(const char* name, double value) { return SetNumber(name, kParamDouble, value); }
  HRESULT Set(const char* name, long value) { return SetNumber(name, kParamLong, double(value)); }
  HRESULT SetFlag(const char* name, VARIANT_BOOL value) { return SetNumber(name, kParamBool, value != 0 ? 1 : 0); }
  static const char* Dir(VARIANT_BOOL forward, const char* one, const char* two) { return forward != 0 ? one : two; }
  // A yes/no the definition knows without a parameter of its own.
  static HRESULT Answer(VARIANT_BOOL* out, bool yes) {
    if (!out) return E_POINTER;
    *out = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  HRESULT Access(VARIANT_BOOL* granted) {
    if (!granted) return E_POINTER;
    // One open access per definition object; a second is granted without counting again.
    if (!m_access) {
      m_access = true;
      if (m_data->GetContext().openAccesses) ++*m_data->GetContext().openAccesses;
    }
    *granted = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT EndAccess() {
    if (!m_access) return S_FALSE;
    m_access = false;
    if (m_data->GetContext().openAccesses) --*m_data->GetContext().openAccesses;
    return S_OK;
  }

  com::ComPtr<HostFeatureData> m_data;
  bool m_access = false;
};

// A new definition object of class Definition for the interface I when riid asks for it.
template <class Definition, class I>
bool MakeDefinition(HostFeatureData* data, REFIID riid, void** ppv) {
  if (riid != IID_OF(I)) return false;
  *ppv = static_cast<I*>(new Definition(data));
  return true;
}

}  // namespace definitions
}  // namespace halvory::host
