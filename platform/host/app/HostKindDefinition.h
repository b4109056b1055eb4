// The base of the kind-specific definition interfaces (IFeatureDefinitions.h,
// ISolidFeatureDefinitions.h): a small object over a HostFeatureData that reads and writes its
// parameters by name, answers IFeatureData with the definition object it belongs to and counts
// its selection access in the document.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostObjects.h"

namespace halvory::host {
namespace definitions {

template <class... Is>
class KindDefinition : public com::ComObject<Is...> {
 public:
  explicit KindDefinition(HostFeatureData* data) : m_data(data) {}
  ~KindDefinition() override = default;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_OF(IFeatureData)) return m_data->QueryInterface(riid, ppv);
    return com::ComObject<Is...>::QueryInterface(riid, ppv);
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
  const std::string& Type() const { return m_data->TypeName(); }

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
    if (!out) return E_POINTER;
    double v = 0;
    HRESULT hr = GetNumber(name, kParamLong, &v);
    if (SUCCEEDED(hr)) *out = long(v);
    return hr;
  }
  // 16-bit numbers (VARIANT_BOOL is a short too: flags go through Get above).
  HRESULT GetShort(const char* name, short* out) {
    if (!out) return E_POINTER;
    double v = 0;
    HRESULT hr = GetNumber(name, kParamLong, &v);
    if (SUCCEEDED(hr)) *out = short(v);
    return hr;
  }
  HRESULT Get(const char* name, VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    double v = 0;
    HRESULT hr = GetNumber(name, kParamBool, &v);
    if (SUCCEEDED(hr)) *out = v != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
  }
  HRESULT Get(const char* name, BSTR* out) {
    if (!out) return E_POINTER;
    ParameterValue* v = m_data->Value(name, kParamText);
    if (!v) return E_INVALIDARG;
    *out = SysAllocStringFrom(v->text);
    return S_OK;
  }
  HRESULT SetNumber(const char* name, ParameterKind kind, double value) {
    ParameterValue* v = m_data->Value(name, kind);
    if (!v || !std::isfinite(value) || (kind == kParamLong && !IsHostLong(value))) return E_INVALIDARG;
    v->number = value;
    return S_OK;
  }
  HRESULT Set(const char* name, double value) { return SetNumber(name, kParamDouble, value); }
  HRESULT Set(const char* name, long value) { return SetNumber(name, kParamLong, double(value)); }
  HRESULT Set(const char* name, short value) { return SetNumber(name, kParamLong, double(value)); }
  HRESULT Set(const char* name, BSTR value) {
    ParameterValue* v = m_data->Value(name, kParamText);
    if (!v) return E_INVALIDARG;
    v->text = Str(value);
    return S_OK;
  }
  HRESULT SetFlag(const char* name, VARIANT_BOOL value) { return SetNumber(name, kParamBool, value != 0 ? 1 : 0); }
  static const char* Dir(VARIANT_BOOL forward, const char* one, const char* two) { return forward != 0 ? one : two; }
  // A yes/no the definition knows without a parameter of its own.
  static HRESULT Answer(VARIANT_BOOL* out, bool yes) {
    if (!out) return E_POINTER;
    *out = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  template <class T>
  static HRESULT Count(T* out, size_t n) {
    if (!out) return E_POINTER;
    *out = T(n);
    return S_OK;
  }

  // The entities the definition's references of one kind (1 edges, 2 faces) name in the body
  // now, in the references' order; a reference that names nothing there is left out.
  std::vector<IUnknown*> Entities(long kind) const {
    std::vector<IUnknown*> out;
    for (const auto& [k, e] : m_data->GetContext().references)
      if (k == kind && e) out.push_back(e.Get());
    return out;
  }
  // The place of an entity among a list (compared as objects), -1 when it is not there.
  static long PlaceOf(const std::vector<IUnknown*>& list, IUnknown* entity) {
    if (!entity) return -1;
    com::ComPtr<IUnknown> id;
    entity->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(id.Put()));
    for (size_t i = 0; i < list.size(); ++i) {
      com::ComPtr<IUnknown> other;
      list[i]->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(other.Put()));
      if (other.Get() == id.Get()) return long(i);
    }
    return -1;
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

// Fills `count` entries from a list; S_FALSE when the list held fewer.
template <class List>
HRESULT FillFrom(const List& list, long count, IUnknown** out) {
  if (!out) return E_POINTER;
  if (count < 0) return E_INVALIDARG;
  for (long i = 0; i < count && size_t(i) < list.size(); ++i) {
    list[size_t(i)]->AddRef();
    out[i] = list[size_t(i)];
  }
  return size_t(count) > list.size() ? S_FALSE : S_OK;
}

// No entity to hand out: S_FALSE and null.
inline HRESULT NoEntity(IUnknown** entity) {
  if (!entity) return E_POINTER;
  *entity = nullptr;
  return S_FALSE;
}

// A new definition object of class Definition for the interface I when riid asks for it.
template <class Definition, class I>
bool MakeDefinition(HostFeatureData* data, REFIID riid, void** ppv) {
  if (riid != IID_OF(I)) return false;
  *ppv = static_cast<I*>(new Definition(data));
  return true;
}

}  // namespace definitions
}  // namespace halvory::host

namespace halvory::host::definitions {
// The definition interfaces of fillets, chamfers, drafts, holes, domes and ribs
// (ISolidFeatureDefinitions.h) for a definition of those kinds: true with *ppv set (one
// reference) when `data`'s kind answers riid.
bool QuerySolidDefinition(HostFeatureData* data, REFIID riid, void** ppv);
}  // namespace halvory::host::definitions
