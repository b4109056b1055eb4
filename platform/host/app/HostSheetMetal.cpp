// The definition interfaces of sheet-metal features (platform/host/ISheetMetalDefinitions.h)
// and the context they answer from: the end face an edge flange is bent off, the bends a base
// flange's profile makes, and the values a bend sub-feature takes from its flange.
#include <algorithm>
#include <cmath>

#include "platform/com/Variant.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/ISheetMetalDefinitions.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/app/HostKindDefinition.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostPatterns.h"
#include "platform/host/app/HostRebuild.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {
// Named (not anonymous): this file shares a unity batch with the rest of the application.
namespace sheetdefs {

// An allowance's values, a copy of its definition's.
class BendAllowance final : public com::ComObject<IBendAllowance> {
 public:
  // The starting values are the fallbacks that SheetDefinition::Allowance uses, so a fresh object
  // and one read from a definition without these parameters agree.
  long type = 2;
  std::string table;
  double k = 0.5, allowance = 0.0, deduction = 0.0;

  // The interface is called through its own methods only: it offers no type information, and a
  // call by name or dispatch id gets E_NOTIMPL.
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

  HRESULT GetType(long* v) override { return Out(v, type); }
  HRESULT SetType(long v) override {
    // Checked before the assignment, so a refused type leaves the former one in force.
    if (v < 1 || v > 4) return E_INVALIDARG;
    type = v;
    return S_OK;
  }
  HRESULT GetBendTable(BSTR* v) override {
    if (!v) return E_POINTER;
    *v = SysAllocStringFrom(table);
    return S_OK;
  }
  HRESULT SetBendTable(BSTR v) override {
    table = com::ToString(v);
    return S_OK;
  }
  HRESULT GetKFactor(double* v) override { return Out(v, k); }
  // Both ends belong to the range: 0 and 1 are taken, 1.2 gives E_INVALIDARG and keeps the old
  // factor.
  HRESULT SetKFactor(double v) override { return In(k, v, 0.0, 1.0); }
  HRESULT GetBendAllowance(double* v) override { return Out(v, allowance); }
  // The upper bound is there only because In needs one; in effect a finite value that is not
  // negative passes.
  HRESULT SetBendAllowance(double v) override { return In(allowance, v, 0.0, 1e300); }
  HRESULT GetBendDeduction(double* v) override { return Out(v, deduction); }
  HRESULT SetBendDeduction(double v) override { return In(deduction, v, 0.0, 1e300); }

 private:
  template <class T>
  static HRESULT Out(T* out, T value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
  }
  // Sets a field only when the value lies within the bounds, ends included. The finite test must
  // stay: a NaN compares false with both bounds and would slip through the range checks alone.
  static HRESULT In(double& into, double v, double low, double high) {
    if (!std::isfinite(v) || v < low || v > high) return E_INVALIDARG;
    into = v;
    return S_OK;
  }
};

// The base of the sheet-metal definitions. Plain parameters go through the Get and Set of
// KindDefinition; this layer adds what needs the context that FillSheetMetalContext builds: values
// a bend takes from its flange, and entities the feature refers to. It also turns the allowance
// parameters into an object and back.
template <class I>
class SheetDefinition : public definitions::KindDefinition<I> {
 public:
  using Base = definitions::KindDefinition<I>;
  using Base::Base;

 protected:
  using Base::m_data;
  // Null when no context was made for the feature, as FillSheetMetalContext makes none for a hem.
  // The readers below test it before each use.
  const KindContext* Kind() const { return m_data->GetContext().kind.get(); }

  // A value the definition takes from its flange (bends), else its own parameter.
  HRESULT Inherited(const char* name, ParameterKind kind, double* out) {
    if (!out) return E_POINTER;
    // The flange's value wins over the bend's own. A bend whose context holds "Angle" answers with
    // that number, even if its record has an "Angle" parameter too; a name the context lacks falls
    // through to the record.
    if (Kind()) {
      auto it = Kind()->inherited.find(name);
      if (it != Kind()->inherited.end()) {
        *out = it->second;
        return S_OK;
      }
    }
    // Flags and whole numbers are also read from the `number` field, so a single double serves the
    // three kinds. A definition without the parameter answers E_INVALIDARG and leaves `out` as it
    // was.
    ParameterValue* v = m_data->Value(name, kind);
    if (!v) return E_INVALIDARG;
    *out = v->number;
    return S_OK;
  }
  HRESULT InheritedFlag(const char* name, VARIANT_BOOL* out) {
    double v = 0;
    if (!out) return E_POINTER;
    // Goes through a double because inherited values are kept as numbers. Any number but 0 counts
    // as true, and on failure the caller's flag is not touched.
    HRESULT hr = Inherited(name, kParamBool, &v);
    if (SUCCEEDED(hr)) *out = v != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
  }

  // Turns a missing value into the fallback, for callers that must fill a field whatever the
  // definition holds.
  double Number(const char* name, ParameterKind kind, double fallback) {
    double v = fallback;
    return SUCCEEDED(Inherited(name, kind, &v)) ? v : fallback;
  }

  HRESULT Allowance(IBendAllowance** out) {
    if (!out) return E_POINTER;
    // A detached copy: setting values on it changes nothing in the definition until it is handed
    // back through TakeAllowance. The reference made here passes to the caller, who releases it.
    auto* a = new BendAllowance;
    a->type = long(Number("BendAllowanceType", kParamLong, 2));
    a->k = Number("KFactor", kParamDouble, 0.5);
    a->allowance = Number("BendAllowance", kParamDouble, 0.0);
    a->deduction = Number("BendDeduction", kParamDouble, 0.0);
    // The table's name is read from the definition's own parameters even for a bend, since the
    // inherited values are numbers and cannot hold a text. Without the parameter the name stays
    // empty.
    if (ParameterValue* t = m_data->Value("BendTable", kParamText)) a->table = t->text;
    *out = a;
    return S_OK;
  }
  // Takes an allowance object of this host back into the definition's parameters.
  HRESULT TakeAllowance(IBendAllowance* in) {
    // The cast reaches the fields directly, so it accepts no other implementation of the
    // interface. A null pointer also ends here, as E_INVALIDARG.
    auto* a = dynamic_cast<BendAllowance*>(in);
    if (!a) return E_INVALIDARG;
    ParameterValue* type = m_data->Value("BendAllowanceType", kParamLong);
    ParameterValue* k = m_data->Value("KFactor", kParamDouble);
    ParameterValue* allowance = m_data->Value("BendAllowance", kParamDouble);
    ParameterValue* deduction = m_data->Value("BendDeduction", kParamDouble);
    ParameterValue* table = m_data->Value("BendTable", kParamText);
    // The five parameters are looked up before the first is written. A definition that lacks one
    // is refused as a whole and never left with half of the new allowance.
    if (!type || !k || !allowance || !deduction || !table) return E_INVALIDARG;
    type->number = double(a->type);
    k->number = a->k;
    allowance->number = a->allowance;
    deduction->number = a->deduction;
    table->text = a->table;
    return S_OK;
  }
  // The kind of the entity kept under `name`: S_FALSE, the kind left, when none is kept.
  HRESULT EntityType(const char* name, long* type) {
    if (!type) return E_POINTER;
    if (!Kind()) return S_FALSE;
    // The names are those FillSheetMetalContext stores under, such as "End1" or "Offset"; a name
    // spelled otherwise is not an error but reads as no entity kept.
    auto it = Kind()->references.find(name);
    if (it == Kind()->references.end() || !it->second.entity) return S_FALSE;
    *type = it->second.type;
    return S_OK;
  }
  HRESULT Entity(const char* name, IUnknown** entity) {
    if (!entity) return E_POINTER;
    *entity = nullptr;
    // S_FALSE passes a SUCCEEDED test, so a caller has to compare with S_OK or look at the
    // pointer, which was cleared above.
    if (!Kind()) return S_FALSE;
    auto it = Kind()->references.find(name);
    if (it == Kind()->references.end() || !it->second.entity) return S_FALSE;
    *entity = com::ComPtr<IUnknown>(it->second.entity).Detach();
    return S_OK;
  }
};

// Adds the pair of access methods to a definition. Name must be a string literal, as it is joined
// to the method's name at compile time to form the name in the request log. The pair cannot move
// to SheetDefinition as it stands, because each interface logs under its own name and the bend
// definitions do without it.
#define HALVORY_SHEET_ACCESS(Name)                                                        \
  HRESULT AccessSelections(IModelDoc2*, IComponent2*, VARIANT_BOOL* granted) override { \
    HOST_REQUEST(Name "::AccessSelections");                                            \
    return Access(granted);                                                             \
  }                                                                                     \
  HRESULT ReleaseSelectionAccess() override {                                           \
    HOST_REQUEST(Name "::ReleaseSelectionAccess");                                      \
    return EndAccess();                                                                 \
  }

// The values of the part as a whole. Thickness has no setter here: it changes through the base
// flange, from which CarrySheetMetalChange copies it to this feature's record.
class SheetMetalDefinition final : public SheetDefinition<ISheetMetalFeatureData> {
 public:
  using SheetDefinition::SheetDefinition;
  HRESULT GetBendRadius(double* v) override { return Get("BendRadius", v); }
  HRESULT SetBendRadius(double v) override { return Set("BendRadius", v); }
  HRESULT GetThickness(double* v) override { return Get("Thickness", v); }
  HRESULT GetBendAllowance(IBendAllowance** v) override { return Allowance(v); }
  HRESULT SetBendAllowance(IBendAllowance* v) override { return TakeAllowance(v); }
  HRESULT GetUseAutoRelief(VARIANT_BOOL* v) override { return Get("AutoRelief", v); }
  HRESULT SetUseAutoRelief(VARIANT_BOOL v) override { return SetFlag("AutoRelief", v); }
  HRESULT GetAutoReliefType(long* v) override { return Get("ReliefType", v); }
  HRESULT SetAutoReliefType(long v) override { return Set("ReliefType", v); }
  HRESULT GetReliefRatio(double* v) override { return Get("ReliefRatio", v); }
  HRESULT SetReliefRatio(double v) override { return Set("ReliefRatio", v); }
  HALVORY_SHEET_ACCESS("ISheetMetalFeatureData")
  HRESULT GetFixedReference(IUnknown** v) override { return Entity("Fixed", v); }
};

// Parameters of the second direction carry a 2 at the end of their name. The flag `d` tells which
// direction a call means; the end references are kept as "End1" for a true flag and "End2" for a
// false one.
class BaseFlangeDefinition final : public SheetDefinition<IBaseFlangeFeatureData> {
 public:
  using SheetDefinition::SheetDefinition;
  HRESULT GetBendRadius(double* v) override { return Get("BendRadius", v); }
  HRESULT SetBendRadius(double v) override { return Set("BendRadius", v); }
  HRESULT GetThickness(double* v) override { return Get("Thickness", v); }
  HRESULT SetThickness(double v) override { return Set("Thickness", v); }
  HRESULT GetReverseThickness(VARIANT_BOOL* v) override { return Get("ReverseThickness", v); }
  HRESULT SetReverseThickness(VARIANT_BOOL v) override { return SetFlag("ReverseThickness", v); }
  HRESULT GetDirectionCount(long* v) override { return Get("DirectionCount", v); }
  HRESULT SetDirectionCount(long v) override { return Set("DirectionCount", v); }
  HRESULT GetEndCondition(VARIANT_BOOL d, long* v) override { return Get(Dir(d, "EndCondition", "EndCondition2"), v); }
  HRESULT SetEndCondition(VARIANT_BOOL d, long v) override { return Set(Dir(d, "EndCondition", "EndCondition2"), v); }
  HRESULT GetDepth(VARIANT_BOOL d, double* v) override { return Get(Dir(d, "Depth", "Depth2"), v); }
  HRESULT SetDepth(VARIANT_BOOL d, double v) override { return Set(Dir(d, "Depth", "Depth2"), v); }
  HRESULT GetReverseDirection(VARIANT_BOOL* v) override { return Get("ReverseDirection", v); }
  HRESULT SetReverseDirection(VARIANT_BOOL v) override { return SetFlag("ReverseDirection", v); }
  HRESULT GetOffsetReversed(VARIANT_BOOL d, VARIANT_BOOL* v) override { return Get(Dir(d, "OffsetReversed", "OffsetReversed2"), v); }
  HRESULT SetOffsetReversed(VARIANT_BOOL d, VARIANT_BOOL v) override { return SetFlag(Dir(d, "OffsetReversed", "OffsetReversed2"), v); }
  HALVORY_SHEET_ACCESS("IBaseFlangeFeatureData")
  HRESULT GetEndReference(VARIANT_BOOL d, IUnknown** v) override { return Entity(d ? "End1" : "End2", v); }
  // Answers S_FALSE when the direction's end condition runs to no entity, because KeepEndReference
  // stores one for conditions 2 to 4 only.
  HRESULT GetEndReferenceType(VARIANT_BOOL d, long* v) override { return EntityType(d ? "End1" : "End2", v); }
  HRESULT GetBendCount(long* v) override {
    // The number of corners in the profile, worked out when the context is filled and not stored
    // as a parameter. An open profile of four lines gives 3; a closed one gives 0, as does a
    // definition without a context.
    if (!v) return E_POINTER;
    *v = Kind() ? Kind()->bendCount : 0;
    return S_OK;
  }
};

// Besides its own parameters it hands out three entities from the context: the edge it is bent
// off, the end condition's and the offset's. The last two share one list of references in the
// record, so which of them is present depends on the end condition and on UseOffset.
class EdgeFlangeDefinition final : public SheetDefinition<IEdgeFlangeFeatureData> {
 public:
  using SheetDefinition::SheetDefinition;
  HRESULT GetUseDefaultRadius(VARIANT_BOOL* v) override { return Get("UseDefaultRadius", v); }
  HRESULT SetUseDefaultRadius(VARIANT_BOOL v) override { return SetFlag("UseDefaultRadius", v); }
  HRESULT GetBendRadius(double* v) override { return Get("BendRadius", v); }
  HRESULT SetBendRadius(double v) override { return Set("BendRadius", v); }
  HRESULT GetGapDistance(double* v) override { return Get("GapDistance", v); }
  HRESULT SetGapDistance(double v) override { return Set("GapDistance", v); }
  HRESULT GetEndCondition(long* v) override { return Get("EndCondition", v); }
  HRESULT SetEndCondition(long v) override { return Set("EndCondition", v); }
  HRESULT GetLength(double* v) override { return Get("Length", v); }
  HRESULT SetLength(double v) override { return Set("Length", v); }
  HRESULT GetLengthOption(long* v) override { return Get("LengthOption", v); }
  HRESULT SetLengthOption(long v) override { return Set("LengthOption", v); }
  HRESULT GetFlipDirection(VARIANT_BOOL* v) override { return Get("FlipDirection", v); }
  HRESULT SetFlipDirection(VARIANT_BOOL v) override { return SetFlag("FlipDirection", v); }
  HRESULT GetPosition(long* v) override { return Get("Position", v); }
  HRESULT SetPosition(long v) override { return Set("Position", v); }
  HRESULT GetAngle(double* v) override { return Get("Angle", v); }
  HRESULT SetAngle(double v) override { return Set("Angle", v); }
  HALVORY_SHEET_ACCESS("IEdgeFlangeFeatureData")
  HRESULT GetAttachedEntity(IUnknown** v) override { return Entity("Attached", v); }
  HRESULT GetUseDefaultAllowance(VARIANT_BOOL* v) override { return Get("UseDefaultAllowance", v); }
  HRESULT SetUseDefaultAllowance(VARIANT_BOOL v) override { return SetFlag("UseDefaultAllowance", v); }
  HRESULT GetBendAllowance(IBendAllowance** v) override { return Allowance(v); }
  HRESULT SetBendAllowance(IBendAllowance* v) override { return TakeAllowance(v); }
  HRESULT GetEndReversed(VARIANT_BOOL* v) override { return Get("EndReversed", v); }
  HRESULT SetEndReversed(VARIANT_BOOL v) override { return SetFlag("EndReversed", v); }
  HRESULT GetUseOffset(VARIANT_BOOL* v) override { return Get("UseOffset", v); }
  HRESULT SetUseOffset(VARIANT_BOOL v) override { return SetFlag("UseOffset", v); }
  HRESULT GetOffsetEndCondition(long* v) override { return Get("OffsetEndCondition", v); }
  // The range is tested before Set, so a refused value never reaches the definition. The other
  // choices with a fixed range in these classes work alike.
  HRESULT SetOffsetEndCondition(long v) override { return v >= 1 && v <= 5 ? Set("OffsetEndCondition", v) : E_INVALIDARG; }
  HRESULT GetOffsetDistance(double* v) override { return Get("OffsetDistance", v); }
  HRESULT SetOffsetDistance(double v) override { return Set("OffsetDistance", v); }
  HRESULT GetOffsetReversed(VARIANT_BOOL* v) override { return Get("OffsetReversed", v); }
  HRESULT SetOffsetReversed(VARIANT_BOOL v) override { return SetFlag("OffsetReversed", v); }
  HRESULT GetUseDefaultRelief(VARIANT_BOOL* v) override { return Get("UseDefaultRelief", v); }
  HRESULT SetUseDefaultRelief(VARIANT_BOOL v) override { return SetFlag("UseDefaultRelief", v); }
  HRESULT GetReliefType(long* v) override { return Get("ReliefType", v); }
  // This range is wider than that of the mitered flange, which takes 1 to 3; a value valid here
  // may be refused there.
  HRESULT SetReliefType(long v) override { return v >= 1 && v <= 4 ? Set("ReliefType", v) : E_INVALIDARG; }
  HRESULT GetUseReliefRatio(VARIANT_BOOL* v) override { return Get("UseReliefRatio", v); }
  HRESULT SetUseReliefRatio(VARIANT_BOOL v) override { return SetFlag("UseReliefRatio", v); }
  HRESULT GetReliefRatio(double* v) override { return Get("ReliefRatio", v); }
  HRESULT SetReliefRatio(double v) override { return Set("ReliefRatio", v); }
  HRESULT GetReliefWidth(double* v) override { return Get("ReliefWidth", v); }
  HRESULT SetReliefWidth(double v) override { return Set("ReliefWidth", v); }
  HRESULT GetReliefDepth(double* v) override { return Get("ReliefDepth", v); }
  HRESULT SetReliefDepth(double v) override { return Set("ReliefDepth", v); }
  HRESULT GetTearReliefOption(long* v) override { return Get("TearReliefOption", v); }
  HRESULT SetTearReliefOption(long v) override { return v == 1 || v == 2 ? Set("TearReliefOption", v) : E_INVALIDARG; }
  HRESULT GetEndReference(IUnknown** v) override { return Entity("End", v); }
  HRESULT GetOffsetReference(IUnknown** v) override { return Entity("Offset", v); }
  HRESULT GetOffsetReferenceType(long* v) override { return EntityType("Offset", v); }
};

// Which sizes matter depends on the hem's type. For its bends, BendValues reads Angle and Radius
// with types 2 and 3, half of Gap with types 0 and 4, and neither with type 1. The setters do not
// check this, so a size that the type makes no use of can still be stored.
class HemDefinition final : public SheetDefinition<IHemFeatureData> {
 public:
  using SheetDefinition::SheetDefinition;
  HRESULT GetReverseDirection(VARIANT_BOOL* v) override { return Get("ReverseDirection", v); }
  HRESULT SetReverseDirection(VARIANT_BOOL v) override { return SetFlag("ReverseDirection", v); }
  HRESULT GetPosition(long* v) override { return Get("Position", v); }
  HRESULT SetPosition(long v) override { return v == 0 || v == 1 ? Set("Position", v) : E_INVALIDARG; }
  HRESULT GetType(long* v) override { return Get("HemType", v); }
  HRESULT SetType(long v) override { return v >= 0 && v <= 4 ? Set("HemType", v) : E_INVALIDARG; }
  HRESULT GetAngle(double* v) override { return Get("Angle", v); }
  HRESULT SetAngle(double v) override { return Set("Angle", v); }
  HRESULT GetRadius(double* v) override { return Get("Radius", v); }
  HRESULT SetRadius(double v) override { return Set("Radius", v); }
  HRESULT GetLength(double* v) override { return Get("Length", v); }
  HRESULT SetLength(double v) override { return Set("Length", v); }
  HRESULT GetGap(double* v) override { return Get("Gap", v); }
  HRESULT SetGap(double v) override { return Set("Gap", v); }
  HRESULT GetMiterGap(double* v) override { return Get("MiterGap", v); }
  HRESULT SetMiterGap(double v) override { return Set("MiterGap", v); }
  // Count and edges are read from the same entity list, so a caller can size its array from this
  // answer before asking GetEdges for the edges.
  HRESULT GetEdgeCount(long* v) override { return Count(v, Entities(1).size()); }
  HRESULT GetEdges(long count, IUnknown** v) override { return definitions::FillFrom(Entities(1), count, v); }
  HALVORY_SHEET_ACCESS("IHemFeatureData")
  HRESULT GetUseDefaultAllowance(VARIANT_BOOL* v) override { return Get("UseDefaultAllowance", v); }
  HRESULT SetUseDefaultAllowance(VARIANT_BOOL v) override { return SetFlag("UseDefaultAllowance", v); }
  HRESULT GetBendAllowance(IBendAllowance** v) override { return Allowance(v); }
  HRESULT SetBendAllowance(IBendAllowance* v) override { return TakeAllowance(v); }
};

// A bend within a flange, or one listed by a whole-part feature. It has no setters, because its
// values belong to the flange that makes it: they are read through Inherited, which falls back to
// the bend's own record. The bend order is the exception and is read from the bend alone.
class OneBendDefinition final : public SheetDefinition<IOneBendFeatureData> {
 public:
  using SheetDefinition::SheetDefinition;
  HRESULT GetBendType(long* v) override {
    if (!v) return E_POINTER;
    // Inherited deals in doubles, so the type is fetched into one and then cut to a whole number.
    // On failure `v` keeps what the caller had in it.
    double d = 0;
    HRESULT hr = Inherited("BendType", kParamLong, &d);
    if (SUCCEEDED(hr)) *v = long(d);
    return hr;
  }
  HRESULT GetBendAngle(double* v) override { return Inherited("Angle", kParamDouble, v); }
  HRESULT GetUseDefaultRadius(VARIANT_BOOL* v) override { return InheritedFlag("UseDefaultRadius", v); }
  HRESULT GetBendRadius(double* v) override { return Inherited("Radius", kParamDouble, v); }
  HRESULT GetBendOrder(long* v) override { return Get("BendOrder", v); }
  HRESULT GetFlipped(VARIANT_BOOL* v) override { return InheritedFlag("FlipDirection", v); }
  HRESULT GetUseDefaultAllowance(VARIANT_BOOL* v) override { return InheritedFlag("UseDefaultAllowance", v); }
  HRESULT GetBendAllowance(IBendAllowance** v) override { return Allowance(v); }
  HRESULT GetUseDefaultRelief(VARIANT_BOOL* v) override { return InheritedFlag("UseDefaultRelief", v); }
  HRESULT GetReliefType(long* v) override {
    if (!v) return E_POINTER;
    double d = 0;
    HRESULT hr = Inherited("ReliefType", kParamLong, &d);
    if (SUCCEEDED(hr)) *v = long(d);
    return hr;
  }
  HRESULT GetUseReliefRatio(VARIANT_BOOL* v) override { return InheritedFlag("UseReliefRatio", v); }
  HRESULT GetReliefRatio(double* v) override { return Inherited("ReliefRatio", kParamDouble, v); }
  HRESULT GetReliefWidth(double* v) override { return Inherited("ReliefWidth", kParamDouble, v); }
  HRESULT GetReliefDepth(double* v) override { return Inherited("ReliefDepth", kParamDouble, v); }
  HRESULT GetReverseDirection(VARIANT_BOOL* v) override { return InheritedFlag("ReverseDirection", v); }
};

// Treatment and relief of the corners are kept as flat parameters, each a flag with a type and a
// size. The relief's names start with "Corner" in the record, so they differ from the "ReliefType"
// that other sheet-metal features use.
class FlatPatternDefinition final : public SheetDefinition<IFlatPatternFeatureData> {
 public:
  using SheetDefinition::SheetDefinition;
  HRESULT GetMergeFaces(VARIANT_BOOL* v) override { return Get("MergeFaces", v); }
  HRESULT SetMergeFaces(VARIANT_BOOL v) override { return SetFlag("MergeFaces", v); }
  HRESULT GetFlattened(VARIANT_BOOL* v) override { return Get("Flattened", v); }
  HRESULT SetFlattened(VARIANT_BOOL v) override { return SetFlag("Flattened", v); }
  HRESULT GetSimplifyBends(VARIANT_BOOL* v) override { return Get("SimplifyBends", v); }
  HRESULT SetSimplifyBends(VARIANT_BOOL v) override { return SetFlag("SimplifyBends", v); }
  HALVORY_SHEET_ACCESS("IFlatPatternFeatureData")
  HRESULT GetFixedFace(IUnknown** v) override { return Entity("Fixed", v); }
  HRESULT GetCornerTreatment(IUnknown** owner, VARIANT_BOOL* v) override {
    // No owner is given, only the flag. The pointer is cleared so that the caller does not release
    // a stale one, and a caller with no interest in it may pass null.
    if (owner) *owner = nullptr;
    return Get("CornerTreatment", v);
  }
  HRESULT SetCornerTreatment(VARIANT_BOOL v) override { return SetFlag("CornerTreatment", v); }
  HRESULT GetCornerRelief(IUnknown** owner, VARIANT_BOOL* v) override {
    if (owner) *owner = nullptr;
    return Get("CornerRelief", v);
  }
  HRESULT SetCornerRelief(VARIANT_BOOL v) override { return SetFlag("CornerRelief", v); }
  HRESULT GetTreatmentType(long* v) override { return Get("TreatmentType", v); }
  HRESULT SetTreatmentType(long v) override { return v >= 0 && v <= 2 ? Set("TreatmentType", v) : E_INVALIDARG; }
  HRESULT GetTreatmentSize(double* v) override { return Get("TreatmentSize", v); }
  // Zero is taken. A NaN is refused along with negative sizes, since it fails every comparison.
  HRESULT SetTreatmentSize(double v) override { return v >= 0 ? Set("TreatmentSize", v) : E_INVALIDARG; }
  HRESULT GetUseTreatmentRatio(VARIANT_BOOL* v) override { return Get("UseTreatmentRatio", v); }
  HRESULT SetUseTreatmentRatio(VARIANT_BOOL v) override { return SetFlag("UseTreatmentRatio", v); }
  HRESULT GetTreatmentRatio(double* v) override { return Get("TreatmentRatio", v); }
  HRESULT SetTreatmentRatio(double v) override { return v >= 0 ? Set("TreatmentRatio", v) : E_INVALIDARG; }
  HRESULT GetReliefType(long* v) override { return Get("CornerReliefType", v); }
  HRESULT SetReliefType(long v) override { return v == 0 || v == 1 ? Set("CornerReliefType", v) : E_INVALIDARG; }
  HRESULT GetReliefSize(double* v) override { return Get("CornerReliefSize", v); }
  HRESULT SetReliefSize(double v) override { return v >= 0 ? Set("CornerReliefSize", v) : E_INVALIDARG; }
};

// Its relief choice is one stored flag seen from two sides: UseCustomRelief is the parameter, and
// UseDefaultRelief is its opposite, computed at each call. The edge flange, in contrast, stores
// UseDefaultRelief itself.
class MiterFlangeDefinition final : public SheetDefinition<IMiterFlangeFeatureData> {
 public:
  using SheetDefinition::SheetDefinition;
  HRESULT GetUseDefaultRadius(VARIANT_BOOL* v) override { return Get("UseDefaultRadius", v); }
  HRESULT SetUseDefaultRadius(VARIANT_BOOL v) override { return SetFlag("UseDefaultRadius", v); }
  HRESULT GetBendRadius(double* v) override { return Get("BendRadius", v); }
  HRESULT SetBendRadius(double v) override { return Set("BendRadius", v); }
  HRESULT GetPosition(long* v) override { return Get("Position", v); }
  HRESULT SetPosition(long v) override { return v >= 1 && v <= 5 ? Set("Position", v) : E_INVALIDARG; }
  HRESULT GetReverseDirection(VARIANT_BOOL* v) override { return Get("ReverseDirection", v); }
  HRESULT SetReverseDirection(VARIANT_BOOL v) override { return SetFlag("ReverseDirection", v); }
  HRESULT GetGapDistance(double* v) override { return Get("GapDistance", v); }
  HRESULT SetGapDistance(double v) override { return Set("GapDistance", v); }
  HRESULT GetStartOffset(double* v) override { return Get("StartOffset", v); }
  HRESULT SetStartOffset(double v) override { return Set("StartOffset", v); }
  HRESULT GetEndOffset(double* v) override { return Get("EndOffset", v); }
  HRESULT SetEndOffset(double v) override { return Set("EndOffset", v); }
  HRESULT GetReliefType(long* v) override { return Get("ReliefType", v); }
  HRESULT SetReliefType(long v) override { return v >= 1 && v <= 3 ? Set("ReliefType", v) : E_INVALIDARG; }
  HRESULT GetUseReliefRatio(VARIANT_BOOL* v) override { return Get("UseReliefRatio", v); }
  HRESULT SetUseReliefRatio(VARIANT_BOOL v) override { return SetFlag("UseReliefRatio", v); }
  HRESULT GetReliefWidth(double* v) override { return Get("ReliefWidth", v); }
  HRESULT SetReliefWidth(double v) override { return Set("ReliefWidth", v); }
  HRESULT GetReliefDepth(double* v) override { return Get("ReliefDepth", v); }
  HRESULT SetReliefDepth(double v) override { return Set("ReliefDepth", v); }
  HRESULT GetReliefRatio(double* v) override { return Get("ReliefRatio", v); }
  HRESULT SetReliefRatio(double v) override { return Set("ReliefRatio", v); }
  HRESULT GetEdgeCount(long* v) override { return Count(v, Entities(1).size()); }
  HRESULT GetEdges(long count, IUnknown** v) override { return definitions::FillFrom(Entities(1), count, v); }
  HALVORY_SHEET_ACCESS("IMiterFlangeFeatureData")
  HRESULT GetUseCustomRelief(VARIANT_BOOL* v) override { return Get("UseCustomRelief", v); }
  HRESULT SetUseCustomRelief(VARIANT_BOOL v) override { return SetFlag("UseCustomRelief", v); }
  HRESULT GetUseDefaultRelief(VARIANT_BOOL* v) override {
    HRESULT hr = Get("UseCustomRelief", v);
    // Flipped only after a successful read: on failure `v` may be null or hold nothing from the
    // record. A stored custom flag of 1 thus answers VARIANT_FALSE here.
    if (hr == S_OK) *v = *v != 0 ? VARIANT_FALSE : VARIANT_TRUE;
    return hr;
  }
  // Writes the opposite into the custom flag, so the two properties can never disagree. Any value
  // but 0 counts as true, not just VARIANT_TRUE.
  HRESULT SetUseDefaultRelief(VARIANT_BOOL v) override { return SetFlag("UseCustomRelief", v != 0 ? VARIANT_FALSE : VARIANT_TRUE); }
  HRESULT GetUseDefaultAllowance(VARIANT_BOOL* v) override { return Get("UseDefaultAllowance", v); }
  HRESULT SetUseDefaultAllowance(VARIANT_BOOL v) override { return SetFlag("UseDefaultAllowance", v); }
  HRESULT GetBendAllowance(IBendAllowance** v) override { return Allowance(v); }
  HRESULT SetBendAllowance(IBendAllowance* v) override { return TakeAllowance(v); }
};

// The position is stored as "BendPosition", not as the "Position" that flanges and hems use. Its
// fixed entity is the face FixedFace chose while the context was filled.
class SketchedBendDefinition final : public SheetDefinition<ISketchedBendFeatureData> {
 public:
  using SheetDefinition::SheetDefinition;
  HRESULT GetPosition(long* v) override { return Get("BendPosition", v); }
  HRESULT SetPosition(long v) override { return v >= 1 && v <= 4 ? Set("BendPosition", v) : E_INVALIDARG; }
  HRESULT GetReverseDirection(VARIANT_BOOL* v) override { return Get("ReverseDirection", v); }
  HRESULT SetReverseDirection(VARIANT_BOOL v) override { return SetFlag("ReverseDirection", v); }
  HRESULT GetAngle(double* v) override { return Get("Angle", v); }
  HRESULT SetAngle(double v) override { return Set("Angle", v); }
  HRESULT GetUseDefaultRadius(VARIANT_BOOL* v) override { return Get("UseDefaultRadius", v); }
  HRESULT SetUseDefaultRadius(VARIANT_BOOL v) override { return SetFlag("UseDefaultRadius", v); }
  HRESULT GetBendRadius(double* v) override { return Get("BendRadius", v); }
  HRESULT SetBendRadius(double v) override { return Set("BendRadius", v); }
  HRESULT GetUseDefaultAllowance(VARIANT_BOOL* v) override { return Get("UseDefaultAllowance", v); }
  HRESULT SetUseDefaultAllowance(VARIANT_BOOL v) override { return SetFlag("UseDefaultAllowance", v); }
  HRESULT GetBendAllowance(IBendAllowance** v) override { return Allowance(v); }
  HRESULT SetBendAllowance(IBendAllowance* v) override { return TakeAllowance(v); }
  HALVORY_SHEET_ACCESS("ISketchedBendFeatureData")
  HRESULT GetFixedEntity(IUnknown** v, double* x, double* y, double* z) override {
    // Only the coordinates are checked here; a null `v` is caught by Entity, whose E_POINTER then
    // keeps the next test from reading through it.
    if (!x || !y || !z) return E_POINTER;
    HRESULT hr = Entity("Fixed", v);
    com::ComPtr<IFace2> face;
    // An entity that is no face leaves `face` empty. The coordinates are then not written, while
    // the entity itself is still handed out.
    if (hr == S_OK && *v) (*v)->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(face.Put()));
    // Two opposite corners, x, y and z of the one and then of the other, which is why entries 0
    // and 3 are averaged for x. Corners at 0.02 and 0.06 in x give 0.04.
    double box[6] = {};
    if (face && SUCCEEDED(face->IGetBox(box))) {
      // The middle of a flat face's box lies on it.
      *x = (box[0] + box[3]) / 2;
      *y = (box[1] + box[4]) / 2;
      *z = (box[2] + box[5]) / 2;
    }
    return hr;
  }
};

// The jog's position is kept as "JogPosition". Its face and its end reference come from the first
// and second entries of the record's references, in that order.
class JogDefinition final : public SheetDefinition<IJogFeatureData> {
 public:
  using SheetDefinition::SheetDefinition;
  HRESULT GetUseDefaultRadius(VARIANT_BOOL* v) override { return Get("UseDefaultRadius", v); }
  HRESULT SetUseDefaultRadius(VARIANT_BOOL v) override { return SetFlag("UseDefaultRadius", v); }
  HRESULT GetEndCondition(long* v) override { return Get("EndCondition", v); }
  HRESULT SetEndCondition(long v) override { return v >= 1 && v <= 4 ? Set("EndCondition", v) : E_INVALIDARG; }
  HRESULT GetReverseDirection(VARIANT_BOOL* v) override { return Get("ReverseDirection", v); }
  HRESULT SetReverseDirection(VARIANT_BOOL v) override { return SetFlag("ReverseDirection", v); }
  HRESULT GetBendRadius(double* v) override { return Get("BendRadius", v); }
  HRESULT SetBendRadius(double v) override { return Set("BendRadius", v); }
  HRESULT GetOffset(double* v) override { return Get("Offset", v); }
  HRESULT SetOffset(double v) override { return Set("Offset", v); }
  HRESULT GetOffsetDimension(long* v) override { return Get("OffsetDimension", v); }
  HRESULT SetOffsetDimension(long v) override { return v >= 1 && v <= 3 ? Set("OffsetDimension", v) : E_INVALIDARG; }
  HRESULT GetFixedProjectedLength(VARIANT_BOOL* v) override { return Get("FixedProjectedLength", v); }
  HRESULT SetFixedProjectedLength(VARIANT_BOOL v) override { return SetFlag("FixedProjectedLength", v); }
  HRESULT GetPosition(long* v) override { return Get("JogPosition", v); }
  HRESULT SetPosition(long v) override { return v >= 1 && v <= 4 ? Set("JogPosition", v) : E_INVALIDARG; }
  HRESULT GetAngle(double* v) override { return Get("Angle", v); }
  HRESULT SetAngle(double v) override { return Set("Angle", v); }
  HRESULT GetOffsetReversed(VARIANT_BOOL* v) override { return Get("OffsetReversed", v); }
  HRESULT SetOffsetReversed(VARIANT_BOOL v) override { return SetFlag("OffsetReversed", v); }
  HRESULT GetUseDefaultAllowance(VARIANT_BOOL* v) override { return Get("UseDefaultAllowance", v); }
  HRESULT SetUseDefaultAllowance(VARIANT_BOOL v) override { return SetFlag("UseDefaultAllowance", v); }
  HRESULT GetBendAllowance(IBendAllowance** v) override { return Allowance(v); }
  HRESULT SetBendAllowance(IBendAllowance* v) override { return TakeAllowance(v); }
  HALVORY_SHEET_ACCESS("IJogFeatureData")
  HRESULT GetFace(IUnknown** v) override { return Entity("Face", v); }
  HRESULT GetEndReference(IUnknown** v) override { return Entity("End", v); }
  HRESULT GetEndReferenceType(long* v) override { return EntityType("End", v); }
  HRESULT GetJogPoint(VARIANT* v) override {
    if (!v) return E_POINTER;
    // Makes the variant empty before any other exit, so a caller can clear it after S_FALSE or a
    // failure as well.
    VariantInit(v);
    ParameterValue* text = m_data->Value("JogPoint", kParamText);
    std::vector<double> xyz = text ? platform::NumberList(text->text) : std::vector<double>{};
    // The point needs at least x and y. A text with the two numbers 0.01 and 0.02 gives 0.01,
    // 0.02, 0; one number or none gives S_FALSE and an empty variant.
    if (xyz.size() < 2) return S_FALSE;
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, 3);
    if (!array) return E_OUTOFMEMORY;
    for (LONG i = 0; i < 3; ++i) {
      double value = size_t(i) < xyz.size() ? xyz[size_t(i)] : 0.0;
      SafeArrayPutElement(array, &i, &value);
    }
    v->vt = VT_ARRAY | VT_R8;
    // From here the variant owns the array, and the caller frees both with VariantClear.
    v->parray = array;
    return S_OK;
  }
};

// Serves both whole-part bend features, which are read-only in this interface. The single bends
// they list answer through OneBendDefinition.
class BendsDefinition final : public SheetDefinition<IBendsFeatureData> {
 public:
  using SheetDefinition::SheetDefinition;
  HRESULT GetReliefLength(double* v) override { return Get("ReliefLength", v); }
  HRESULT GetUseAutoRelief(VARIANT_BOOL* v) override { return Get("AutoRelief", v); }
  HRESULT GetUseDefaultAllowance(VARIANT_BOOL* v) override { return Get("UseDefaultAllowance", v); }
  HRESULT GetBendAllowance(IBendAllowance** v) override { return Allowance(v); }
};

#undef HALVORY_SHEET_ACCESS

// Reads a number straight from a record, without a definition object. A text parameter of that
// name is passed over, and a missing one gives the fallback, so callers state the default that
// fits each parameter.
double NumberOf(const FeatureRecord& f, const char* name, double fallback) {
  for (const auto& [k, v] : f.parameters)
    if (k == name && v.kind != kParamText) return v.number;
  return fallback;
}

// Leaves out "UiBend": those entries stand in whole-part features for bends that a flange owns,
// and counting both would count a bend twice. TakesBendValues is the test that includes them.
bool IsBend(const FeatureRecord& f) { return f.typeName == "OneBend" || f.typeName == "SketchBend"; }

// A sub-feature that takes bend values: a bend, or a bend that a whole-part feature lists.
bool TakesBendValues(const FeatureRecord& sub) { return IsBend(sub) || sub.typeName == "UiBend"; }

// The features whose bends are their "OneBend"/"SketchBend" sub-features, in the part's order.
bool IsBendingFeature(const FeatureRecord& f) {
  // BendValues and AssignBendFaces both walk the features through this test to number the part's
  // bends. A type added here moves the place of each later bend in both, and needs a branch of its
  // own in BendValues.
  return f.typeName == "SMBaseFlange" || f.typeName == "EdgeFlange" || f.typeName == "Hem" || f.typeName == "SM3dBend" || f.typeName == "Jog";
}

// The place of a bend among the bend sub-features of its owner.
size_t BendPlace(const FeatureRecord& owner, const FeatureRecord& bend) {
  // Found by address, so `bend` must be the element inside owner.subFeatures and not a copy. With
  // a sketch, bend A and bend B as sub-features, B is at place 1, as the sketch is not counted. A
  // record that is not among them gets the number of bends.
  size_t place = 0;
  for (const auto& sub : owner.subFeatures) {
    if (&sub == &bend) break;
    if (IsBend(sub)) ++place;
  }
  return place;
}

// A bend takes its flange's allowance values.
void InheritAllowance(KindContext& kind, const FeatureRecord& flange) {
  // Replaces values already in the map, which BendValues relies on when it calls this a second
  // time with the sheet-metal feature. A parameter the flange lacks is written as 0, not left out.
  for (const char* name : {"BendAllowanceType", "KFactor", "BendAllowance", "BendDeduction"})
    kind.inherited[name] = NumberOf(flange, name, 0);
}

// An edge flange's bend takes the flange's relief values.
void InheritRelief(KindContext& kind, const FeatureRecord& flange) {
  // The two flags and the type default to 1 when the flange has no such parameter, the sizes to 0.
  kind.inherited["UseDefaultRelief"] = NumberOf(flange, "UseDefaultRelief", 1);
  kind.inherited["ReliefType"] = NumberOf(flange, "ReliefType", 1);
  kind.inherited["UseReliefRatio"] = NumberOf(flange, "UseReliefRatio", 1);
  for (const char* name : {"ReliefRatio", "ReliefWidth", "ReliefDepth"}) kind.inherited[name] = NumberOf(flange, name, 0);
}

// The turning angles of an open chain of sketch lines, corner by corner.
std::vector<double> CornerAngles(const platform::SketchData& sketch) {
  std::vector<double> out;
  // A closed profile is a flat plate without bends, so it has no corners to report.
  if (platform::ClosedProfileCount(sketch) > 0) return out;
  const platform::SketchSegmentData* before = nullptr;
  for (const auto& s : sketch.segments) {
    // Skipped segments do not reset `before`: a line after an arc is measured against the last
    // line before the arc. The order and sense in which the sketch stores its lines are taken as
    // the chain's.
    if (s.construction || s.kind != platform::kSegmentLine || s.points.size() < 4) continue;
    if (before) {
      double ax = before->points[2] - before->points[0], ay = before->points[3] - before->points[1];
      double bx = s.points[2] - s.points[0], by = s.points[3] - s.points[1];
      // The cross and dot product of the two directions give the turn, and the absolute value
      // drops its side. From (1, 0) to (0, 1) they are 1 and 0, which makes a quarter turn; two
      // lines in one direction give 0 and still count as a corner.
      out.push_back(std::abs(std::atan2(ax * by - ay * bx, ax * bx + ay * by)));
    }
    before = &s;
  }
  return out;
}

// The entity a reference names, on whichever body holds it.
com::ComPtr<IUnknown> NamedEntity(HostDocument& doc, const platform::EntityReference& ref) {
  // Asks the bodies in the document's order and takes the first that knows the reference. When
  // none does the answer is an empty pointer, which callers treat as no entity to keep.
  com::ComPtr<IUnknown> entity;
  for (const auto& body : doc.Bodies())
    if (platform::EntityOfReference(body.Get(), ref, entity.Put()) == S_OK && entity) return entity;
  return {};
}

// Keeps the entity the reference in `index` names under `name` when the end condition runs to
// one (2 up to vertex, 3 up to surface, 4 offset from surface), with its kind as the sheet-metal
// definitions give it: 1 vertex, 2 edge, 3 face. Answers the index of the next reference.
size_t KeepEndReference(HostDocument& doc, const FeatureRecord& f, long condition, size_t index, const char* name,
                        KindContext& kind) {
  if (condition < 2 || condition > 4) return index;
  // A condition that wants an entity but finds the list used up stores nothing, and the index
  // stays for the next caller.
  if (index >= f.references.size()) return index;
  const platform::EntityReference& ref = f.references[index];
  // The two numberings differ: references count 1 edge, 2 face, 3 vertex. A face, 2 in the
  // reference, is therefore kept as 3. Other kinds become -1 and are not looked up.
  const long type = ref.kind == 3 ? 1 : ref.kind == 1 ? 2 : ref.kind == 2 ? 3 : -1;
  com::ComPtr<IUnknown> entity = type > 0 ? NamedEntity(doc, ref) : com::ComPtr<IUnknown>();
  if (entity) kind.references[name] = {type, entity};
  // Moves on even when the entity could not be found, because the reference still occupies its
  // place. Otherwise the next end would take this one's reference for its own.
  return index + 1;
}

// The face that stays in place when the sheet is flattened: the one the feature's first
// reference names, else the sketch-side face of the base flange's first flat (of a plate, its
// sketch face).
com::ComPtr<IUnknown> FixedFace(HostDocument& doc, const FeatureRecord& f) {
  auto named = [&](const platform::EntityReference& ref) { return NamedEntity(doc, ref); };
  // A feature that names something other than a face gets no fixed face at all; the base flange is
  // consulted only when the feature has no references.
  if (!f.references.empty()) return f.references[0].kind == 2 ? named(f.references[0]) : com::ComPtr<IUnknown>();
  for (const FeatureRecord& base : doc.Model().features) {
    // A base flange that failed or is suppressed in the active configuration has made no faces, so
    // the search goes on to the next one.
    if (base.typeName != "SMBaseFlange" || base.errorCode != 0 || base.IsSuppressedIn(doc.Model().activeConfiguration)) continue;
    auto sketches = SketchesOf(doc.Model(), base);
    if (sketches.empty()) return {};
    std::uint64_t tag = 0;
    // A closed profile is extruded as a plate, whose start cap lies on the sketch. An open one
    // gives a face for each segment, and the first line that is not construction names the one to
    // hold. With arc, line, line the second segment is taken.
    if (platform::ClosedProfileCount(*sketches[0]) > 0) {
      tag = platform::FeatureFaceTag(base.id, platform::kTagStartCap);
    } else {
      for (const auto& seg : sketches[0]->segments)
        if (!seg.construction && seg.kind == platform::kSegmentLine) {
          tag = platform::FeatureFaceTag(base.id, platform::kTagSegment + std::uint32_t(seg.id));
          break;
        }
    }
    // The tag stays 0 when an open sketch has no usable line, and then there is no face. Otherwise
    // a face reference is made from the tag and looked up like a stored one.
    return tag != 0 ? named({2, {tag}, 0}) : com::ComPtr<IUnknown>();
  }
  return {};
}


// The first sheet-metal feature of the part: its values are the part's.
const FeatureRecord* SheetMetalFeature(const DocumentModel& model) {
  // A part with several such features is governed by the first in feature order; the rest are not
  // looked at. The pointer goes into the model's list and holds as long as features are neither
  // added nor removed.
  for (const FeatureRecord& g : model.features)
    if (g.typeName == "SheetMetal") return &g;
  return nullptr;
}

// The values a bend takes from the flange that owns it: an edge flange its angle, radius and
// allowance; a hem the turn and radius of its type; a sketched bend or jog its angle and radius;
// a base flange the angle of its profile's corner in the bend's place. A bend of the flat
// pattern (or of the whole-part bend features) answers as the part's bend in its place. False
// when the owner makes no bends.
bool BendValues(const DocumentModel& model, const FeatureRecord& parent, const FeatureRecord& bend,
                std::map<std::string, double>& values) {
  // Serves only as a holder for the map, so that the Inherit functions can fill it; nothing else
  // of the context is set.
  KindContext kind;
  if (parent.typeName == "FlatPattern" || parent.typeName == "ProcessBends" || parent.typeName == "FlattenBends") {
    size_t place = 0;
    for (const auto& sub : parent.subFeatures) {
      // Places are told by address here as well, so `bend` has to be the record inside `parent`.
      // "UiBend" entries count on this side, as they do in AssignBendFaces.
      if (&sub == &bend) break;
      if (TakesBendValues(sub)) ++place;
    }
    for (const FeatureRecord& flange : model.features) {
      if (!IsBendingFeature(flange)) continue;
      for (const FeatureRecord& sub : flange.subFeatures) {
        if (!IsBend(sub)) continue;
        // Counts down over the bends of all bending features. With two bends in the first flange
        // and one in the second, place 2 passes both of the first and stops at the second's only
        // bend. The call goes one level deep, since a flange never enters this branch.
        if (place-- == 0) return BendValues(model, flange, sub, values);
      }
    }
    return false;
  }
  // Null in a part without a sheet-metal feature. The flange's own radius and allowance then
  // stand, even where it asks for the defaults.
  const FeatureRecord* sheet = SheetMetalFeature(model);
  if (parent.typeName == "EdgeFlange") {
    // A flange on the default radius bends by the sheet-metal feature's.
    const bool useDefault = NumberOf(parent, "UseDefaultRadius", 1) != 0;
    // With the default flag set, a part radius of 0.002 and an own radius of 0.005 give 0.002;
    // with the flag at 0 they give 0.005. The result is stored as "Radius", the name
    // OneBendDefinition asks for, while flanges call theirs "BendRadius".
    const double radius = useDefault && sheet ? NumberOf(*sheet, "BendRadius", 0) : NumberOf(parent, "BendRadius", 0);
    kind.inherited = {{"BendType", 0}, {"Angle", NumberOf(parent, "Angle", 0)}, {"Radius", radius},
                      {"UseDefaultRadius", NumberOf(parent, "UseDefaultRadius", 1)},
                      {"FlipDirection", NumberOf(parent, "FlipDirection", 0)},
                      {"UseDefaultAllowance", NumberOf(parent, "UseDefaultAllowance", 1)}};
    InheritAllowance(kind, parent);
    InheritRelief(kind, parent);
  } else if (parent.typeName == "Hem") {
    // An open, closed or double hem's bends turn by half a turn, their inner radius half the
    // gap (open, double) or 0 (closed); a tear-drop or rolled hem's by its angle about its
    // radius.
    const long type = long(NumberOf(parent, "HemType", 1));
    // A hem of type 0 with a gap of 0.004 bends about a radius of 0.002 through half a turn; type
    // 1 has radius 0 whatever its gap. Types 2 and 3 take the hem's own numbers. A record without
    // a type is read as 1.
    const bool own = type == 2 || type == 3;
    const double radius = own ? NumberOf(parent, "Radius", 0) : type == 0 || type == 4 ? NumberOf(parent, "Gap", 0) / 2 : 0.0;
    kind.inherited = {{"BendType", 0}, {"Angle", own ? NumberOf(parent, "Angle", M_PI) : M_PI}, {"Radius", radius},
                      {"UseDefaultRadius", 0}, {"FlipDirection", NumberOf(parent, "ReverseDirection", 0)},
                      {"UseDefaultAllowance", NumberOf(parent, "UseDefaultAllowance", 1)}};
    InheritAllowance(kind, parent);
  } else if (parent.typeName == "SM3dBend" || parent.typeName == "Jog") {
    // Sketched bends and jogs: bends of their angle and radius (the part's unless their own),
    // a jog's second bend turning back.
    const bool useDefault = NumberOf(parent, "UseDefaultRadius", 1) != 0;
    const double radius = useDefault && sheet ? NumberOf(*sheet, "BendRadius", 0) : NumberOf(parent, "BendRadius", 0);
    // True when exactly one of the two holds. Unreversed, the first bend is not flipped and the
    // second is; with ReverseDirection set, the first is flipped and the second is not. A sketched
    // bend's third and later bends go as its first.
    const bool flipped = (NumberOf(parent, "ReverseDirection", 0) != 0) != (BendPlace(parent, bend) == 1);
    kind.inherited = {{"BendType", 1}, {"Angle", NumberOf(parent, "Angle", 0)}, {"Radius", radius},
                      {"UseDefaultRadius", useDefault ? 1.0 : 0.0}, {"FlipDirection", flipped ? 1.0 : 0.0},
                      {"UseDefaultAllowance", NumberOf(parent, "UseDefaultAllowance", 1)}};
    InheritAllowance(kind, parent);
  } else if (parent.typeName == "SMBaseFlange") {
    // The n-th bend belongs to the n-th corner of the first sketch, so the sub-features have to
    // stand in the order in which the sketch stores its lines.
    const size_t place = BendPlace(parent, bend);
    auto sketches = SketchesOf(model, parent);
    std::vector<double> angles = sketches.empty() ? std::vector<double>{} : CornerAngles(*sketches[0]);
    kind.inherited = {{"BendType", 2}, {"Radius", NumberOf(parent, "BendRadius", 0)}, {"UseDefaultRadius", 1},
                      {"FlipDirection", NumberOf(parent, "ReverseThickness", 0)},
                      {"UseDefaultAllowance", NumberOf(parent, "UseDefaultAllowance", 1)}};
    // A bend beyond the last corner gets no angle. Inherited then reads the bend's own parameter,
    // and WriteBendValues leaves that parameter alone.
    if (place < angles.size()) kind.inherited["Angle"] = angles[place];
    kind.inherited["ReverseDirection"] = NumberOf(parent, "ReverseDirection", 0);
    InheritAllowance(kind, parent);
  } else {
    return false;
  }
  // A flange on the part's allowance bends by the sheet-metal feature's.
  if (kind.inherited["UseDefaultAllowance"] != 0 && sheet) InheritAllowance(kind, *sheet);
  // Handed over at the end only, so a call that returns false leaves the caller's map as it was.
  values = std::move(kind.inherited);
  return true;
}

// The parameters of a bend record that are its flange's.
constexpr const char* kBendValueNames[] = {"Angle", "Radius", "KFactor", "UseDefaultAllowance", "BendAllowanceType",
                                           "BendAllowance", "BendDeduction"};

// Writes the values a bend takes from its flange into its record (those its type has).
void WriteBendValues(const DocumentModel& model, const FeatureRecord& parent, FeatureRecord& bend) {
  std::map<std::string, double> values;
  // A bend whose owner makes no bends keeps the values in its record.
  if (!BendValues(model, parent, bend, values)) return;
  for (auto& [name, v] : bend.parameters)
    for (const char* known : kBendValueNames)
      if (name == known && v.kind != kParamText) {
        auto it = values.find(name);
        // A whole-number parameter is rounded, so that its record never holds a fraction. A value
        // the flange did not supply is not written, and no parameter is ever added to the bend.
        if (it != values.end()) v.number = v.kind == kParamLong ? std::round(it->second) : it->second;
      }
}

}  // namespace sheetdefs

using namespace sheetdefs;

// Brings the records into line after a change: the thickness of base flanges, then the values of
// bends. BendValues reads flanges, the sheet-metal feature and sketches but never another bend's
// record, so the bends may be written in any order. Running it again without a change alters
// nothing.
void LinkSheetMetalValues(DocumentModel& model) {
  // Stays valid through the loop, which changes numbers in place but never the list of features.
  const FeatureRecord* sheet = SheetMetalFeature(model);
  for (FeatureRecord& f : model.features) {
    // One thickness makes the part: the sheet-metal feature's, which a base flange after it
    // shows as its own.
    if (f.typeName == "SMBaseFlange" && sheet)
      for (auto& [name, v] : f.parameters)
        if (name == "Thickness") v.number = NumberOf(*sheet, "Thickness", v.number);
    for (FeatureRecord& sub : f.subFeatures)
      if (TakesBendValues(sub)) WriteBendValues(model, f, sub);
  }
}

// Tells whether the model has a record that LinkSheetMetalValues could write to: a base flange or
// a bend. A "SheetMetal" feature alone does not count, since it gives values and takes none.
bool HasSheetMetalRecords(const DocumentModel& model) {
  for (const FeatureRecord& f : model.features) {
    if (f.typeName == "SMBaseFlange") return true;
    for (const FeatureRecord& sub : f.subFeatures)
      if (TakesBendValues(sub)) return true;
  }
  return false;
}

// Takes a new thickness the opposite way to LinkSheetMetalValues, from an edited base flange to
// the sheet-metal feature. It has to run first: with 0.002 in the part and 0.003 just set on the
// flange, linking before carrying would put the flange back to 0.002.
void CarrySheetMetalChange(DocumentModel& model, const FeatureRecord& changed) {
  if (changed.typeName != "SMBaseFlange") return;
  for (FeatureRecord& f : model.features)
    if (f.typeName == "SheetMetal") {
      for (auto& [name, v] : f.parameters)
        if (name == "Thickness") v.number = NumberOf(changed, "Thickness", v.number);
      // Stops at the first sheet-metal feature, the same one SheetMetalFeature picks for reading.
      // A base flange without a thickness leaves its value unchanged.
      return;
    }
}

// Checks proposed parameters against a bend's record: false as soon as one of the names in
// kBendValueNames would get a different value. A new "Angle" fails, a new "BendOrder" passes, and
// so does a name the record does not have. Records that are not bends always pass, as they own
// their values.
bool BendValuesKept(const FeatureRecord& bend, const std::vector<std::pair<std::string, ParameterValue>>& parameters) {
  if (!IsBend(bend) && bend.typeName != "UiBend") return true;
  for (const auto& [name, v] : parameters)
    for (const char* known : kBendValueNames)
      if (name == known)
        for (const auto& [was, old] : bend.parameters)
          if (was == name && !(old == v)) return false;
  return true;
}

void FillSheetMetalContext(HostDocument& doc, const FeatureRecord& f, std::shared_ptr<const KindContext>& out) {
  // Types not listed here leave `out` as the caller passed it. A definition that reads entities or
  // inherited values needs its type in this list, or its readers answer as if nothing were kept.
  const std::string& t = f.typeName;
  if (t != "EdgeFlange" && t != "SMBaseFlange" && t != "OneBend" && t != "SketchBend" && t != "UiBend" && t != "FlatPattern" &&
      t != "SheetMetal" && t != "SM3dBend" && t != "Jog")
    return;
  // Filled through this pointer and published by assigning it to `out`, where it is const. Readers
  // therefore never see a context that is half built.
  auto kind = std::make_shared<KindContext>();
  if (t == "Jog") {
    // The face the jog's sketch lies on: the one its first reference names.
    com::ComPtr<IUnknown> face;
    // Once a body has supplied the face the others are no longer asked, and a failed lookup is
    // reset so that no leftover pointer passes for a face.
    if (!f.references.empty() && f.references[0].kind == 2)
      for (const auto& body : doc.Bodies())
        if (!face && platform::EntityOfReference(body.Get(), f.references[0], face.Put()) != S_OK) face = nullptr;
    if (face) kind->references["Face"] = {2, face};
    // Its end reference follows the face.
    KeepEndReference(doc, f, long(NumberOf(f, "EndCondition", 1)), 1, "End", *kind);
    out = kind;
    return;
  }
  if (t == "FlatPattern" || t == "SheetMetal" || t == "SM3dBend") {
    com::ComPtr<IUnknown> fixed = FixedFace(doc, f);
    if (fixed) kind->references["Fixed"] = {2, fixed};
    out = kind;
    return;
  }
  // Without bodies there are no faces to search, but the end references further down are still
  // tried.
  if (t == "EdgeFlange" && !doc.Bodies().empty()) {
    // The edge the flange is bent off: where the inner face of its bend meets the sheet.
    for (auto& face : doc.FacesOfTag(f.bodyIndex, platform::FeatureFaceTag(f.id, platform::kTagBend))) {
      // Starts at 0, so a failed count leads to an empty list; the `max` below keeps a negative
      // count from becoming a huge size.
      long n = 0;
      face->GetEdgeCount(&n);
      std::vector<IEdge*> edges(static_cast<size_t>(std::max(0L, n)), nullptr);
      if (n > 0) face->GetEdges(n, edges.data());
      for (IEdge* e : edges) {
        // Takes over the reference that GetEdges returned. The loop runs on after the edge is
        // found, rather than breaking off, so that the remaining edges are released too.
        com::ComPtr<IEdge> edge = com::ComPtr<IEdge>::Attach(e);
        com::ComPtr<IFace2> a, b;
        if (!edge || kind->references.count("Attached") || FAILED(edge->IGetTwoAdjacentFaces2(a.Put(), b.Put())) || !a || !b) continue;
        std::uint64_t ta = platform::GetFaceTag(a.Get()), tb = platform::GetFaceTag(b.Get());
        // The upper 32 bits of a face tag are the id of the feature that made the face. For flange
        // 7, an edge between faces of 7 and 3 is where the bend meets the sheet and is kept; an
        // edge between two faces of 7 lies within the flange.
        if (long(ta >> 32) != f.id || long(tb >> 32) != f.id) kind->references["Attached"] = {1, com::ComPtr<IUnknown>(edge.Get())};
      }
    }
  }
  if (t == "EdgeFlange") {
    // After the edge's face: the end condition's reference, then the offset's.
    const size_t next = KeepEndReference(doc, f, long(NumberOf(f, "EndCondition", 1)), 1, "End", *kind);
    // Where the offset's reference stands depends on the end condition. With condition 1 nothing
    // is consumed and the offset reads entry 1; with condition 3 the end takes entry 1 and the
    // offset entry 2.
    if (NumberOf(f, "UseOffset", 0) != 0) KeepEndReference(doc, f, long(NumberOf(f, "OffsetEndCondition", 1)), next, "Offset", *kind);
  }
  if (t == "SMBaseFlange") {
    // Direction 1's end reference, then direction 2's (mid plane runs to none).
    const long first = long(NumberOf(f, "EndCondition", 1));
    // Starts at entry 0, unlike the edge flange and the jog, whose first entry names what they are
    // attached to.
    const size_t next = KeepEndReference(doc, f, first, 0, "End1", *kind);
    if (first != 5 && NumberOf(f, "DirectionCount", 1) == 2) KeepEndReference(doc, f, long(NumberOf(f, "EndCondition2", 1)), next, "End2", *kind);
    auto sketches = SketchesOf(doc.Model(), f);
    if (!sketches.empty()) kind->bendCount = long(CornerAngles(*sketches[0]).size());
  }
  if (t == "OneBend" || t == "SketchBend" || t == "UiBend") {
    FeatureRecord* parent = nullptr;
    doc.FindFeature(f.id, nullptr, &parent);
    // The values come from the owner, so a bend whose owner is not found gets no context and
    // answers from its own record. The same holds when BendValues returns false.
    if (!parent) return;
    std::map<std::string, double> values;
    // The place of the bend is found by address, so `f` must be the record inside the document's
    // model; a copy would be counted as standing after the last bend.
    if (!BendValues(doc.Model(), *parent, f, values)) return;
    kind->inherited = std::move(values);
  }
  out = kind;
}

// Ties each bend sub-feature to the faces the rebuild made for it, so it has to run after the
// features' own faceTags are filled. Flanges collect their bends in one list, from which the
// whole-part features then take faces by place.
void AssignBendFaces(DocumentModel& model) {
  // Holds addresses of sub-features, which stay good because no list of records grows or shrinks
  // here. A whole-part feature finds only the bends of the flanges before it.
  std::vector<const FeatureRecord*> bends;  // the part's bends in feature order
  for (FeatureRecord& f : model.features) {
    const bool flange = IsBendingFeature(f);
    // The whole-part features list the part's bends in feature order.
    const bool flat = f.typeName == "FlatPattern" || f.typeName == "ProcessBends" || f.typeName == "FlattenBends";
    if (!flange && !flat) continue;
    size_t k = 0;
    for (FeatureRecord& sub : f.subFeatures) {
      // Uses the same test on both sides as BendValues, so that a listed bend gets its faces and
      // its values from the same bend of the part.
      if (!IsBend(sub) && !(flat && sub.typeName == "UiBend")) continue;
      // Emptied first, because tags are appended below; a second run would otherwise double them,
      // and faces that are gone would linger.
      sub.faceTags.clear();
      if (flange) {
        // The inner and outer face of the flange's k-th bend, where the rebuild made them.
        for (std::uint32_t side : {0u, 1u}) {
          // Bends are 16 apart in the tag's number and the side is added on top: the third bend, k
          // = 2, has its faces at kTagBend + 32 and kTagBend + 33. The rebuild has to number them
          // in the same way.
          std::uint64_t tag = platform::FeatureFaceTag(f.id, platform::kTagBend + 16 * std::uint32_t(k) + side);
          // Kept only if the flange really has that face, so a bend may end with two tags, one or
          // none.
          if (std::find(f.faceTags.begin(), f.faceTags.end(), tag) != f.faceTags.end()) sub.faceTags.push_back(tag);
        }
        bends.push_back(&sub);
      } else {
        // Bent: the flange's bend faces; laid flat by this feature: its k-th bend's zone.
        if (k < bends.size()) sub.faceTags = bends[k]->faceTags;
        for (std::uint32_t side : {0u, 1u}) {
          std::uint64_t tag = platform::FeatureFaceTag(f.id, platform::kTagBend + 16 * std::uint32_t(k) + side);
          // Added to the flange's tags, not put in their place, so the bend is found in both the
          // bent and the flat state.
          if (std::find(f.faceTags.begin(), f.faceTags.end(), tag) != f.faceTags.end()) sub.faceTags.push_back(tag);
        }
      }
      // -1 marks a bend without faces, such as one whose flange did not build; a bend with faces
      // is placed on body 0.
      sub.bodyIndex = sub.faceTags.empty() ? -1 : 0;
      ++k;
    }
  }
}

// The type name picks the definition class, and MakeDefinition gets the interface that class
// serves along with the one asked for. A new sheet-metal type needs its branch here, and another
// in FillSheetMetalContext if it hands out entities or inherited values.
bool QuerySheetMetalDefinition(HostFeatureData* data, REFIID riid, void** ppv) {
  if (!ppv) return false;
  const std::string& t = data->TypeName();
  if (t == "SheetMetal") return definitions::MakeDefinition<SheetMetalDefinition, ISheetMetalFeatureData>(data, riid, ppv);
  if (t == "SMBaseFlange") return definitions::MakeDefinition<BaseFlangeDefinition, IBaseFlangeFeatureData>(data, riid, ppv);
  if (t == "EdgeFlange") return definitions::MakeDefinition<EdgeFlangeDefinition, IEdgeFlangeFeatureData>(data, riid, ppv);
  if (t == "Hem") return definitions::MakeDefinition<HemDefinition, IHemFeatureData>(data, riid, ppv);
  // A flange's bends and the entries of whole-part features share one definition; what differs is
  // where their context takes the values from.
  if (t == "OneBend" || t == "SketchBend" || t == "UiBend")
    return definitions::MakeDefinition<OneBendDefinition, IOneBendFeatureData>(data, riid, ppv);
  if (t == "FlatPattern") return definitions::MakeDefinition<FlatPatternDefinition, IFlatPatternFeatureData>(data, riid, ppv);
  if (t == "SMMiteredFlange") return definitions::MakeDefinition<MiterFlangeDefinition, IMiterFlangeFeatureData>(data, riid, ppv);
  if (t == "SM3dBend") return definitions::MakeDefinition<SketchedBendDefinition, ISketchedBendFeatureData>(data, riid, ppv);
  if (t == "Jog") return definitions::MakeDefinition<JogDefinition, IJogFeatureData>(data, riid, ppv);
  if (t == "ProcessBends" || t == "FlattenBends") return definitions::MakeDefinition<BendsDefinition, IBendsFeatureData>(data, riid, ppv);
  // Names not handled above are passed on, so the corner definitions decide whether the type is
  // known at all.
  return QuerySheetCornerDefinition(data, riid, ppv);
}

// Gives callers outside the definitions the same choice of face that FillSheetMetalContext keeps
// as "Fixed", so the two cannot drift apart. The pointer is empty when no such face exists.
ComPtr<IUnknown> SheetFixedFace(HostDocument& doc, const FeatureRecord& feature) { return FixedFace(doc, feature); }

}  // namespace halvory::host
