// The kind-specific definition interfaces of definition objects (IFeatureDefinitions.h): each
// is a small object over its HostFeatureData that reads and writes the parameters by name.
#include "platform/host/IFace2.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/app/HostKindDefinition.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostPatterns.h"
#include "platform/host/app/HostSweepLoft.h"
#include "platform/host/app/HostRequest.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::host {
namespace definitions {

// Decides which definition objects QueryInterface below offers as extrusions. Names must match
// exactly, and a name added here must also be considered in Thin and IsBoss.
bool IsExtrudeType(const std::string& t) {
  return t == "Boss" || t == "BossThin" || t == "Cut" || t == "CutThin" || t == "Extrusion";
}

// Made afresh by each successful query on the feature data. Values are not kept here but in that
// data, under parameter names, so several definition objects over the same data see each other's
// changes. A getter and its setter must use the same name, or a written value would not be read
// back.
class ExtrudeDefinition final : public KindDefinition<IExtrudeFeatureData2> {
 public:
  using KindDefinition::KindDefinition;
  const std::string& Type() const { return m_data->TypeName(); }
  // Thinness comes from the type name alone, not from a parameter: "Extrusion" counts as solid
  // even if a thickness is stored.
  bool Thin() const { return Type() == "BossThin" || Type() == "CutThin"; }
  using ExtrudeRoles = platform::ExtrudeReferenceRoles;
  // Sorts the flat reference list into the start entity and the direction entities, as positions
  // in that list. It is worked out anew on each call, so the positions fit the list as it is now.
  // The results of Get are not checked; both values begin at 0, which is what counts when Get
  // writes nothing.
  ExtrudeRoles Roles() {
    long start = 0, direction = 0;
    Get("StartCondition", &start);
    Get("DirectionReferences", &direction);
    return platform::ExtrudeRoles(m_data->GetContext().references.size(), start, direction);
  }
  // Hands out one reference's entity (null when it names nothing now) and answers its kind.
  static long Hand(const std::pair<long, com::ComPtr<IUnknown>>& ref, IDispatch** out) {
    // *out is written only when there is an entity, so callers set it to null beforehand. The
    // caller gets a reference of its own, and the kind is answered even when the entity is
    // missing.
    if (ref.second) {
      ref.second->AddRef();
      *out = reinterpret_cast<IDispatch*>(ref.second.Get());
    }
    return ref.first;
  }

  // From here to the draft angle each value exists once per direction. Dir picks one of the two
  // parameter names by the flag, so a depth is kept under "Depth" or "Depth2" and changing one
  // direction leaves the other as it was.
  HRESULT GetEndCondition(VARIANT_BOOL f, long* v) override { return Get(Dir(f, "EndCondition", "EndCondition2"), v); }
  HRESULT SetEndCondition(VARIANT_BOOL f, long v) override { return Set(Dir(f, "EndCondition", "EndCondition2"), v); }
  HRESULT GetDepth(VARIANT_BOOL f, double* v) override { return Get(Dir(f, "Depth", "Depth2"), v); }
  HRESULT SetDepth(VARIANT_BOOL f, double v) override { return Set(Dir(f, "Depth", "Depth2"), v); }
  HRESULT GetWallThickness(VARIANT_BOOL f, double* v) override { return Get(Dir(f, "Thickness", "Thickness2"), v); }
  HRESULT SetWallThickness(VARIANT_BOOL f, double v) override { return Set(Dir(f, "Thickness", "Thickness2"), v); }
  HRESULT GetDraftOutward(VARIANT_BOOL f, VARIANT_BOOL* v) override { return Get(Dir(f, "DraftOutward", "DraftOutward2"), v); }
  // VARIANT_BOOL is a plain short and not a type of its own. Setters of flags call SetFlag, those
  // of long and double values call Set.
  HRESULT SetDraftOutward(VARIANT_BOOL f, VARIANT_BOOL v) override { return SetFlag(Dir(f, "DraftOutward", "DraftOutward2"), v); }
  HRESULT GetDraft(VARIANT_BOOL f, VARIANT_BOOL* v) override { return Get(Dir(f, "Draft", "Draft2"), v); }
  HRESULT SetDraft(VARIANT_BOOL f, VARIANT_BOOL v) override { return SetFlag(Dir(f, "Draft", "Draft2"), v); }
  HRESULT GetDraftAngle(VARIANT_BOOL f, double* v) override { return Get(Dir(f, "DraftAngle", "DraftAngle2"), v); }
  HRESULT SetDraftAngle(VARIANT_BOOL f, double v) override { return Set(Dir(f, "DraftAngle", "DraftAngle2"), v); }
  // A COM client calls by position in the interface's table, so slots without an implementation
  // must still be there and answer E_NOTIMPL. The positions come from the interface's declaration,
  // not from the order of the methods here.
  HRESULT Unused19() override { return E_NOTIMPL; }
  // The document and component arguments play no part; the access is granted or refused by the
  // shared Access, and ReleaseSelectionAccess is its counterpart.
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
  // These apply to the extrusion as a whole, so they take no direction flag and use a single
  // parameter name.
  HRESULT GetSideFlag(VARIANT_BOOL* v) override { return Get("SideFlag", v); }
  HRESULT SetSideFlag(VARIANT_BOOL v) override { return SetFlag("SideFlag", v); }
  HRESULT GetBothDirections(VARIANT_BOOL* v) override { return Get("BothDirections", v); }
  HRESULT SetBothDirections(VARIANT_BOOL v) override { return SetFlag("BothDirections", v); }
  HRESULT GetReverseDirection(VARIANT_BOOL* v) override { return Get("ReverseDirection", v); }
  HRESULT SetReverseDirection(VARIANT_BOOL v) override { return SetFlag("ReverseDirection", v); }
  HRESULT IsBoss(VARIANT_BOOL* v) override {
    HOST_REQUEST("IExtrudeFeatureData2::IsBoss");
    HOST_ANSWER(v);
    // Tested by exclusion: "Boss", "BossThin" and "Extrusion" add material, and any type later
    // added to IsExtrudeType would count as a boss too unless it is excluded here.
    return Answer(v, Type() != "Cut" && Type() != "CutThin");
  }
  HRESULT IsThin(VARIANT_BOOL* v) override {
    HOST_REQUEST("IExtrudeFeatureData2::IsThin");
    HOST_ANSWER(v);
    return Answer(v, Thin());
  }
  HRESULT IsBaseExtrusion(VARIANT_BOOL* v) override {
    HOST_REQUEST("IExtrudeFeatureData2::IsBaseExtrusion");
    HOST_ANSWER(v);
    // Being the base is a fact of the feature's context, not a parameter, so this interface has no
    // way to set it.
    return Answer(v, m_data->GetContext().base);
  }
  HRESULT GetThinType(long* v) override { return Get("ThinType", v); }
  HRESULT SetThinType(long v) override { return Set("ThinType", v); }
  HRESULT GetCapEnds(VARIANT_BOOL* v) override { return Get("CapEnds", v); }
  HRESULT SetCapEnds(VARIANT_BOOL v) override { return SetFlag("CapEnds", v); }
  HRESULT GetCapThickness(double* v) override { return Get("CapThickness", v); }
  HRESULT SetCapThickness(double v) override { return Set("CapThickness", v); }
  HRESULT GetMerge(VARIANT_BOOL* v) override { return Get("MergeResult", v); }
  HRESULT SetMerge(VARIANT_BOOL v) override { return SetFlag("MergeResult", v); }
  // The scope flag and the body count have getters only; a client can read them through this
  // object but not change them.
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
  // Up to surface (4) and offset from surface (5) run to the face the first reference names
  // (selection type 2); the other conditions that run to an entity are not made: none.
  HRESULT GetEndReference(long forward, long* kind, IDispatch** entity) override {
    // Both pointers are required, but *kind is written only on success. On S_FALSE the caller
    // finds a null entity and its old kind.
    if (!entity || !kind) return E_POINTER;
    *entity = nullptr;
    long condition = -1;
    // The parameter is read before the direction is ruled out, so a call for the second direction
    // answers E_INVALIDARG when "EndCondition2" cannot be read and S_FALSE when it can.
    if (FAILED(Get(forward != 0 ? "EndCondition" : "EndCondition2", &condition))) return E_INVALIDARG;
    const auto& refs = m_data->GetContext().references;
    // The order of the tests matters: the list must be known not to be empty before refs[0] is
    // looked at. With condition 4 and a first reference of type 2 that has an entity, the call
    // goes on; with condition 0 it ends here, whatever the references are.
    if (forward == 0 || (condition != 4 && condition != 5) || refs.empty() || refs[0].first != 2 || !refs[0].second) return S_FALSE;
    IFace2* face = nullptr;
    // QueryInterface has already added the reference that passes to the caller, so no AddRef
    // follows. An entity that is not a face gives S_FALSE.
    if (FAILED(refs[0].second->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(&face)))) return S_FALSE;
    *entity = reinterpret_cast<IDispatch*>(face);
    *kind = 2;
    return S_OK;
  }
  HRESULT Unused61() override { return E_NOTIMPL; }
  HRESULT Unused62() override { return E_NOTIMPL; }
  HRESULT Unused63() override { return E_NOTIMPL; }
  HRESULT GetContourCount(long* v) override {
    if (!v) return E_POINTER;
    *v = m_data->ContourCount();
    return S_OK;
  }
  HRESULT Unused65() override { return E_NOTIMPL; }
  HRESULT Unused66() override { return E_NOTIMPL; }
  // The direction references: one entity (a straight edge, or a planar face) or two vertices;
  // their selection types are their reference kinds (1 edge, 2 face, 3 vertex).
  HRESULT GetReferencePair(IDispatch** a, long* typeA, IDispatch** b, long* typeB, long* count) override {
    if (!a || !b || !count) return E_POINTER;
    *a = *b = nullptr;
    *count = 0;
    const ExtrudeRoles roles = Roles();
    // No direction reference is a normal state: S_FALSE, with both entities null and the count 0.
    if (roles.directionCount == 0) return S_FALSE;
    const auto& refs = m_data->GetContext().references;
    if (typeA) *typeA = Hand(refs[roles.directionFirst], a);
    // Two vertices stand next to each other in the list: with directionFirst 1 and directionCount
    // 2 they are refs[1] and refs[2]. The count tells how many references there are, even if one
    // of them has no entity now.
    if (roles.directionCount == 2 && typeB) *typeB = Hand(refs[roles.directionFirst + 1], b);
    *count = long(roles.directionCount);
    return S_OK;
  }
  HRESULT Unused68() override { return E_NOTIMPL; }
  // The corner, start condition and start offset values further down can likewise only be read
  // through this object.
  HRESULT GetCornerFlag(VARIANT_BOOL* v) override { return Get("CornerFlag", v); }
  HRESULT GetCornerRadius(double* v) override { return Get("CornerRadius", v); }
  HRESULT Unused71() override { return E_NOTIMPL; }
  HRESULT GetStartCondition(long* v) override { return Get("StartCondition", v); }
  HRESULT Unused73() override { return E_NOTIMPL; }
  // The face (start condition 1) or vertex (2) the extrusion starts at.
  HRESULT GetStartReference(IDispatch** entity, long* type) override {
    if (!entity) return E_POINTER;
    *entity = nullptr;
    const ExtrudeRoles roles = Roles();
    // A negative position means that no start entity is recorded. It must be caught before the
    // cast to size_t below, which would make it a huge index.
    if (roles.start < 0) return S_FALSE;
    const long kind = Hand(m_data->GetContext().references[size_t(roles.start)], entity);
    if (type) *type = kind;
    // A reference whose entity is missing still reports its type, but answers S_FALSE, so a client
    // should look at the result before using the entity.
    return *entity ? S_OK : S_FALSE;
  }
  HRESULT Unused75() override { return E_NOTIMPL; }
  HRESULT GetStartOffset(double* v) override { return Get("StartOffset", v); }
  HRESULT Unused77() override { return E_NOTIMPL; }
  HRESULT GetStartOffsetReversed(VARIANT_BOOL* v) override { return Get("StartOffsetReversed", v); }
};

// The counterpart of IsExtrudeType for revolutions. The two sets of names share no entry, so a
// feature's data offers one of the two definitions at most.
bool IsRevolveType(const std::string& t) {
  return t == "Revolution" || t == "RevolutionThin" || t == "RevCut" || t == "RevCutThin";
}

// Works over the feature data in the same way as ExtrudeDefinition. Only the angle and the wall
// thickness are kept per direction; the axis comes from the context and not from a parameter.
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
  HRESULT IsBoss(VARIANT_BOOL* v) override {
    HOST_REQUEST("IRevolveFeatureData2::IsBoss");
    HOST_ANSWER(v);
    // rfind with position 0 can match only at the start, so this is a prefix test: "RevCut" and
    // "RevCutThin" are cuts, while "Revolution" and "RevolutionThin" are bosses.
    return Answer(v, Type().rfind("RevCut", 0) != 0);
  }
  HRESULT IsThin(VARIANT_BOOL* v) override {
    HOST_REQUEST("IRevolveFeatureData2::IsThin");
    HOST_ANSWER(v);
    return Answer(v, Type() == "RevolutionThin" || Type() == "RevCutThin");
  }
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
    // Without an axis the answer is S_FALSE and *axis is not written. Otherwise the pointer is
    // copied and the copy detached, which gives the caller a reference while the context keeps its
    // own.
    if (!a) return S_FALSE;
    *axis = com::ComPtr<IUnknown>(a).Detach();
    return S_OK;
  }
  HRESULT Unused39() override { return E_NOTIMPL; }
  HRESULT GetAxisType(long* type) override {
    if (!type) return E_POINTER;
    // The type has a meaning only together with an axis, so its absence is reported as in GetAxis
    // and *type stays as it was.
    if (!m_data->GetContext().axis) return S_FALSE;
    *type = m_data->GetContext().axisType;
    return S_OK;
  }
};

}  // namespace definitions

long HostFeatureData::ContourCount() const {
  // Counted on the first request and then remembered, since a client may ask repeatedly. A feature
  // without a profile has 0 contours, and that answer is remembered too.
  if (!m_contourCount) m_contourCount = m_context.profile ? platform::ClosedProfileCount(*m_context.profile) : 0;
  return *m_contourCount;
}

// The first entry with the name decides. If it is of another kind the result is null, just as for
// a missing name, and later entries are not searched: a "Depth" stored as text is not found when a
// number is asked for. The pointer leads into m_parameters, so writing through it changes the
// stored value.
ParameterValue* HostFeatureData::Value(const char* name, ParameterKind kind) {
  for (auto& [k, v] : m_parameters)
    if (k == name) return v.kind == kind ? &v : nullptr;
  return nullptr;
}

// Offers a definition interface only when it suits the feature's type: a "Cut" asked for the
// revolve interface falls through to the tests below. Each match makes a new object whose first
// reference belongs to the caller, so there is no AddRef.
HRESULT HostFeatureData::QueryInterface(REFIID riid, void** ppv) {
  if (ppv && riid == IID_OF(IExtrudeFeatureData2) && definitions::IsExtrudeType(m_typeName)) {
    *ppv = static_cast<IExtrudeFeatureData2*>(new definitions::ExtrudeDefinition(this));
    return S_OK;
  }
  if (ppv && riid == IID_OF(IRevolveFeatureData2) && definitions::IsRevolveType(m_typeName)) {
    *ppv = static_cast<IRevolveFeatureData2*>(new definitions::RevolveDefinition(this));
    return S_OK;
  }
  // Each of these helpers answers true once it has filled *ppv, and the first to do so ends the
  // search.
  if (QueryPatternDefinition(this, riid, ppv)) return S_OK;
  if (QuerySheetMetalDefinition(this, riid, ppv)) return S_OK;
  if (QuerySweepLoftDefinition(this, riid, ppv)) return S_OK;
  if (ppv && definitions::QuerySolidDefinition(this, riid, ppv)) return S_OK;
  // Comes last and covers the data object's own interfaces; an id that nobody recognises gets its
  // failure code here.
  return ComObject<IFeatureData>::QueryInterface(riid, ppv);
}

}  // namespace halvory::host
