// The kind-specific definition interfaces of definition objects (IFeatureDefinitions.h): each
// is a small object over its HostFeatureData that reads and writes the parameters by name.
#include <cmath>

#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {
namespace definitions {

bool IsExtrudeType(const std::string& t) {
  return t == "Boss" || t == "BossThin" || t == "Cut" || t == "CutThin" || t == "Extrusion";
}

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

class ExtrudeDefinition final : public KindDefinition<IExtrudeFeatureData2> {
 public:
  using KindDefinition::KindDefinition;
  const std::string& Type() const { return m_data->TypeName(); }
  bool Thin() const { return Type() == "BossThin" || Type() == "CutThin"; }

  HRESULT GetEndCondition(VARIANT_BOOL f, long* v) override { return Get(Dir(f, "EndCondition", "EndCondition2"), v); }
  HRESULT SetEndCondition(VARIANT_BOOL f, long v) override { return Set(Dir(f, "EndCondition", "EndCondition2"), v); }
  HRESULT GetDepth(VARIANT_BOOL f, double* v) override { return Get(Dir(f, "Depth", "Depth2"), v); }
  HRESULT SetDepth(VARIANT_BOOL f, double v) override { return Set(Dir(f, "Depth", "Depth2"), v); }
  HRESULT GetWallThickness(VARIANT_BOOL f, double* v) override { return Get(Dir(f, "Thickness", "Thickness2"), v); }
  HRESULT SetWallThickness(VARIANT_BOOL f, double v) override { return Set(Dir(f, "Thickness", "Thickness2"), v); }
  HRESULT GetDraftOutward(VARIANT_BOOL f, VARIANT_BOOL* v) override { return Get(Dir(f, "DraftOutward", "DraftOutward2"), v); }
  HRESULT SetDraftOutward(VARIANT_BOOL f, VARIANT_BOOL v) override { return SetFlag(Dir(f, "DraftOutward", "DraftOutward2"), v); }
  HRESULT GetDraft(VARIANT_BOOL f, VARIANT_BOOL* v) override { return Get(Dir(f, "Draft", "Draft2"), v); }
  HRESULT SetDraft(VARIANT_BOOL f, VARIANT_BOOL v) override { return SetFlag(Dir(f, "Draft", "Draft2"), v); }
  HRESULT GetDraftAngle(VARIANT_BOOL f, double* v) override { return Get(Dir(f, "DraftAngle", "DraftAngle2"), v); }
  HRESULT SetDraftAngle(VARIANT_BOOL f, double v) override { return Set(Dir(f, "DraftAngle", "DraftAngle2"), v); }
  HRESULT Unused19() override { return E_NOTIMPL; }
  HRESULT AccessSelections(IModelDoc2*, IComponent2*, VARIANT_BOOL* granted) override {
    HOST_REQUEST("IExtrudeFeatureData2::AccessSelections");
    return Access(granted);
  }
  HRESULT ReleaseSelectionAccess() override {
    HOST_REQUEST("IExtrudeFeatureData2::ReleaseSelectionAccess");
    return EndAccess();
  }
  HRESULT Unused22() override { return E_NOTIMPL; }
  HRESULT Unused23() override { return E_NOTIMPL; }
  HRESULT Unused24() override { return E_NOTIMPL; }
  HRESULT Unused25() override { return E_NOTIMPL; }
  HRESULT Unused26() override { return E_NOTIMPL; }
  HRESULT Unused27() override { return E_NOTIMPL; }
  HRESULT Unused28() override { return E_NOTIMPL; }
  HRESULT Unused29() override { return E_NOTIMPL; }
  HRESULT GetSideFlag(VARIANT_BOOL* v) override { return Get("SideFlag", v); }
  HRESULT SetSideFlag(VARIANT_BOOL v) override { return SetFlag("SideFlag", v); }
  HRESULT GetBothDirections(VARIANT_BOOL* v) override { return Get("BothDirections", v); }
  HRESULT SetBothDirections(VARIANT_BOOL v) override { return SetFlag("BothDirections", v); }
  HRESULT GetReverseDirection(VARIANT_BOOL* v) override { return Get("ReverseDirection", v); }
  HRESULT SetReverseDirection(VARIANT_BOOL v) override { return SetFlag("ReverseDirection", v); }
  HRESULT IsBoss(VARIANT_BOOL* v) override { return Answer(v, Type() != "Cut" && Type() != "CutThin"); }
  HRESULT IsThin(VARIANT_BOOL* v) override { return Answer(v, Thin()); }
  HRESULT IsBaseExtrusion(VARIANT_BOOL* v) override { return Answer(v, m_data->GetContext().base); }
  HRESULT GetThinType(long* v) override { return Get("ThinType", v); }
  HRESULT SetThinType(long v) override { return Set("ThinType", v); }
  HRESULT GetCapEnds(VARIANT_BOOL* v) override { return Get("CapEnds", v); }
  HRESULT SetCapEnds(VARIANT_BOOL v) override { return SetFlag("CapEnds", v); }
  HRESULT GetCapThickness(double* v) override { return Get("CapThickness", v); }
  HRESULT SetCapThickness(double v) override { return Set("CapThickness", v); }
  HRESULT GetMerge(VARIANT_BOOL* v) override { return Get("MergeResult", v); }
  HRESULT SetMerge(VARIANT_BOOL v) override { return SetFlag("MergeResult", v); }
  HRESULT GetScopeFlag(VARIANT_BOOL* v) override { return Get("ScopeFlag", v); }
  HRESULT Unused48() override { return E_NOTIMPL; }
  HRESULT Unused49() override { return E_NOTIMPL; }
  HRESULT Unused50() override { return E_NOTIMPL; }
  HRESULT Unused51() override { return E_NOTIMPL; }
  HRESULT Unused52() override { return E_NOTIMPL; }
  HRESULT GetScopeBodyCount(long* v) override { return Get("ScopeBodyCount", v); }
  HRESULT Unused54() override { return E_NOTIMPL; }
  HRESULT Unused55() override { return E_NOTIMPL; }
  HRESULT GetOffsetFlagB(VARIANT_BOOL f, VARIANT_BOOL* v) override { return Get(Dir(f, "OffsetFlagB", "OffsetFlagB2"), v); }
  HRESULT SetOffsetFlagB(VARIANT_BOOL f, VARIANT_BOOL v) override { return SetFlag(Dir(f, "OffsetFlagB", "OffsetFlagB2"), v); }
  HRESULT GetOffsetFlagA(VARIANT_BOOL f, VARIANT_BOOL* v) override { return Get(Dir(f, "OffsetFlagA", "OffsetFlagA2"), v); }
  HRESULT SetOffsetFlagA(VARIANT_BOOL f, VARIANT_BOOL v) override { return SetFlag(Dir(f, "OffsetFlagA", "OffsetFlagA2"), v); }
  // The end conditions that run to an entity are not made by this host: no entity is kept.
  HRESULT GetEndReference(long, long*, IDispatch** entity) override {
    if (!entity) return E_POINTER;
    return S_FALSE;
  }
  HRESULT Unused61() override { return E_NOTIMPL; }
  HRESULT Unused62() override { return E_NOTIMPL; }
  HRESULT Unused63() override { return E_NOTIMPL; }
  HRESULT GetContourCount(long* v) override {
    if (!v) return E_POINTER;
    *v = m_data->GetContext().contourCount;
    return S_OK;
  }
  HRESULT Unused65() override { return E_NOTIMPL; }
  HRESULT Unused66() override { return E_NOTIMPL; }
  HRESULT GetReferencePair(IDispatch** a, long*, IDispatch** b, long*, long* count) override {
    if (!a || !b || !count) return E_POINTER;
    *count = 0;
    return S_FALSE;
  }
  HRESULT Unused68() override { return E_NOTIMPL; }
  HRESULT GetCornerFlag(VARIANT_BOOL* v) override { return Get("CornerFlag", v); }
  HRESULT GetCornerRadius(double* v) override { return Get("CornerRadius", v); }
  HRESULT Unused71() override { return E_NOTIMPL; }
  HRESULT GetStartCondition(long* v) override { return Get("StartCondition", v); }
  HRESULT Unused73() override { return E_NOTIMPL; }
  HRESULT GetStartReference(IDispatch** entity, long*) override {
    if (!entity) return E_POINTER;
    return S_FALSE;
  }
  HRESULT Unused75() override { return E_NOTIMPL; }
  HRESULT GetStartOffset(double* v) override { return Get("StartOffset", v); }
  HRESULT Unused77() override { return E_NOTIMPL; }
  HRESULT GetStartOffsetReversed(VARIANT_BOOL* v) override { return Get("StartOffsetReversed", v); }
};

bool IsRevolveType(const std::string& t) {
  return t == "Revolution" || t == "RevolutionThin" || t == "RevCut" || t == "RevCutThin";
}

class RevolveDefinition final : public KindDefinition<IRevolveFeatureData2> {
 public:
  using KindDefinition::KindDefinition;
  const std::string& Type() const { return m_data->TypeName(); }

  HRESULT GetAngle(VARIANT_BOOL f, double* v) override { return Get(Dir(f, "Angle", "Angle2"), v); }
  HRESULT SetAngle(VARIANT_BOOL f, double v) override { return Set(Dir(f, "Angle", "Angle2"), v); }
  HRESULT GetWallThickness(VARIANT_BOOL f, double* v) override { return Get(Dir(f, "Thickness", "Thickness2"), v); }
  HRESULT SetWallThickness(VARIANT_BOOL f, double v) override { return Set(Dir(f, "Thickness", "Thickness2"), v); }
  HRESULT GetRevolveType(long* v) override { return Get("RevolveType", v); }
  HRESULT SetRevolveType(long v) override { return Set("RevolveType", v); }
  HRESULT GetReverseDirection(VARIANT_BOOL* v) override { return Get("ReverseDirection", v); }
  HRESULT SetReverseDirection(VARIANT_BOOL v) override { return SetFlag("ReverseDirection", v); }
  HRESULT IsBoss(VARIANT_BOOL* v) override { return Answer(v, Type().rfind("RevCut", 0) != 0); }
  HRESULT IsThin(VARIANT_BOOL* v) override { return Answer(v, Type() == "RevolutionThin" || Type() == "RevCutThin"); }
  HRESULT GetThinType(long* v) override { return Get("ThinType", v); }
  HRESULT SetThinType(long v) override { return Set("ThinType", v); }
  HRESULT GetMerge(VARIANT_BOOL* v) override { return Get("MergeResult", v); }
  HRESULT SetMerge(VARIANT_BOOL v) override { return SetFlag("MergeResult", v); }
  HRESULT GetScopeFlag(VARIANT_BOOL* v) override { return Get("ScopeFlag", v); }
  HRESULT Unused22() override { return E_NOTIMPL; }
  HRESULT Unused23() override { return E_NOTIMPL; }
  HRESULT Unused24() override { return E_NOTIMPL; }
  HRESULT Unused25() override { return E_NOTIMPL; }
  HRESULT Unused26() override { return E_NOTIMPL; }
  HRESULT GetScopeBodyCount(long* v) override { return Get("ScopeBodyCount", v); }
  HRESULT Unused28() override { return E_NOTIMPL; }
  HRESULT Unused29() override { return E_NOTIMPL; }
  HRESULT Unused30() override { return E_NOTIMPL; }
  HRESULT AccessSelections(IModelDoc2*, IComponent2*, VARIANT_BOOL* granted) override {
    HOST_REQUEST("IRevolveFeatureData2::AccessSelections");
    return Access(granted);
  }
  HRESULT ReleaseSelectionAccess() override {
    HOST_REQUEST("IRevolveFeatureData2::ReleaseSelectionAccess");
    return EndAccess();
  }
  HRESULT Unused33() override { return E_NOTIMPL; }
  HRESULT Unused34() override { return E_NOTIMPL; }
  HRESULT Unused35() override { return E_NOTIMPL; }
  HRESULT Unused36() override { return E_NOTIMPL; }
  HRESULT Unused37() override { return E_NOTIMPL; }
  HRESULT GetAxis(IUnknown** axis) override {
    if (!axis) return E_POINTER;
    const auto& a = m_data->GetContext().axis;
    if (!a) return S_FALSE;
    *axis = com::ComPtr<IUnknown>(a).Detach();
    return S_OK;
  }
  HRESULT Unused39() override { return E_NOTIMPL; }
  HRESULT GetAxisType(long* type) override {
    if (!type) return E_POINTER;
    if (!m_data->GetContext().axis) return S_FALSE;
    *type = 10;  // a sketch segment
    return S_OK;
  }
};

}  // namespace definitions

ParameterValue* HostFeatureData::Value(const char* name, ParameterKind kind) {
  for (auto& [k, v] : m_parameters)
    if (k == name) return v.kind == kind ? &v : nullptr;
  return nullptr;
}

HRESULT HostFeatureData::QueryInterface(REFIID riid, void** ppv) {
  if (ppv && riid == IID_OF(IExtrudeFeatureData2) && definitions::IsExtrudeType(m_typeName)) {
    *ppv = static_cast<IExtrudeFeatureData2*>(new definitions::ExtrudeDefinition(this));
    return S_OK;
  }
  if (ppv && riid == IID_OF(IRevolveFeatureData2) && definitions::IsRevolveType(m_typeName)) {
    *ppv = static_cast<IRevolveFeatureData2*>(new definitions::RevolveDefinition(this));
    return S_OK;
  }
  return ComObject<IFeatureData>::QueryInterface(riid, ppv);
}

}  // namespace halvory::host
