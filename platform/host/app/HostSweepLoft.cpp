// The definition objects of sweeps and lofts (ISweepLoftDefinitions.h) over a HostFeatureData:
// their options by parameter name, the sketch features their profile, path, sections and guide
// curves are made from, and the thin wall of the thin kinds.
#include "platform/host/app/HostSweepLoft.h"

#include <sstream>
#include <vector>

#include "platform/host/ISketch.h"
#include "platform/host/ISweepLoftDefinitions.h"
#include "platform/host/app/HostKindDefinition.h"
#include "platform/host/app/HostPatterns.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {

// The match is exact and case-sensitive. FillSweepLoftContext and QuerySweepLoftDefinition both
// choose their branch through this test and IsLoftType, so a new type name has to be added to one
// of the two before either function handles it. The cut names must end in "Cut", because BossFlag
// reads that ending.
bool IsSweepType(const std::string& t) {
  return t == "Sweep" || t == "SweepCut";
}

bool IsLoftType(const std::string& t) { return t == "Blend" || t == "BlendCut"; }

namespace sweeploft {

// Returns the first text parameter of that name. One with the same name but another kind is
// skipped and the search goes on. A missing parameter gives an empty string, the same as an empty
// text, so callers can't tell the two apart.
std::string TextOf(const FeatureRecord& f, const char* name) {
  for (const auto& [k, v] : f.parameters)
    if (k == name && v.kind == kParamText) return v.text;
  return {};
}

// Blank pieces are dropped and blanks inside a name stay: " G1, ,G 2 " gives "G1" and "G 2". An
// empty text gives an empty list.
std::vector<std::string> NamesOf(const std::string& text) {
  std::vector<std::string> out;
  std::string name;
  std::istringstream in(text);
  while (std::getline(in, name, ',')) {
    // If a piece has a first non-blank character it also has a last one, so checking only a before
    // the substr is enough.
    size_t a = name.find_first_not_of(" \t"), b = name.find_last_not_of(" \t");
    if (a != std::string::npos) out.push_back(name.substr(a, b - a + 1));
  }
  return out;
}

// The sketches a sweep or loft is made from: its own sketches in order, else the sketches its
// "Profile" and "Path" texts name (the sweep's pair).
std::vector<const FeatureRecord*> SketchRecords(HostDocument& doc, const FeatureRecord& f) {
  // The pointers refer to records held by the feature or the document, so the list is for
  // immediate use and must not outlive a change to either.
  std::vector<const FeatureRecord*> out;
  for (const auto& s : f.subFeatures)
    if (s.sketch) out.push_back(&s);
  // One sketch of its own is enough to keep the "Profile" and "Path" texts from being read.
  if (!out.empty()) return out;
  // The order matters: FillSweepLoftContext tells a sweep's profile from its path only by position
  // in this list.
  for (const char* role : {"Profile", "Path"}) {
    const FeatureRecord* named = doc.FindFeatureByName(TextOf(f, role));
    if (named && named->sketch) out.push_back(named);
  }
  return out;
}

// Sketch features by role, numbered from 1 for sections and guides.
std::string Role(const char* kind, size_t index) { return kind + std::to_string(index + 1); }

// What the sweep and loft definitions share. Referenced features come from the context by role
// name, while options are read and written by parameter name through Base; the derived classes
// supply the names and limits. Base depends on the template argument, so its members are reached
// through this-> or a using declaration.
template <class I>
class SweepLoftDefinition : public definitions::KindDefinition<I> {
 public:
  using Base = definitions::KindDefinition<I>;
  using Base::Base;

 protected:
  using Base::m_data;

  const KindContext* Kind() const { return m_data->GetContext().kind.get(); }
  // The pointer is borrowed: no reference is added, so a method that passes it to a caller must
  // call AddRef, as HandRef does. Null stands both for a missing context and for a role that was
  // not filled.
  IUnknown* Ref(const std::string& role) const {
    if (!Kind()) return nullptr;
    auto it = Kind()->references.find(role);
    return it == Kind()->references.end() ? nullptr : it->second.entity.Get();
  }
  // A role without a feature is S_FALSE with a null pointer, not a failure, so a caller testing
  // only SUCCEEDED must still check the pointer. On S_OK the caller owns one reference and has to
  // release it.
  HRESULT HandRef(const std::string& role, IUnknown** out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    IUnknown* e = Ref(role);
    if (!e) return S_FALSE;
    e->AddRef();
    *out = e;
    return S_OK;
  }
  // The features of the numbered role ("Section", "Guide") in order.
  std::vector<IUnknown*> Numbered(const char* kind) const {
    std::vector<IUnknown*> out;
    // Roles are probed from 1 until one is missing, so the numbering must have no gaps: with
    // "Guide1" and "Guide3" filled, only the first would be listed. The pointers are borrowed, as
    // in Ref.
    for (size_t i = 0;; ++i) {
      IUnknown* e = Ref(Role(kind, i));
      if (!e) break;
      out.push_back(e);
    }
    return out;
  }
  HRESULT FillNumbered(const char* kind, long count, IUnknown** out) const {
    // A count of 0 is valid even with a null array; the array is required only when there is
    // something to write.
    if (count < 0) return E_INVALIDARG;
    if (count > 0 && !out) return E_POINTER;
    std::vector<IUnknown*> list = Numbered(kind);
    // All slots are cleared before FillFrom runs, so a slot it does not write reads as null and
    // not as leftover memory.
    for (long i = 0; i < count; ++i) out[i] = nullptr;
    return definitions::FillFrom(list, count, out);
  }
  // Each numbered feature's selection type: sketches (9).
  HRESULT NumberedTypes(const char* kind, long count, int* out) const {
    // Negative counts must be refused before the size_t conversions below, which would turn them
    // into huge values.
    if (count < 0) return E_INVALIDARG;
    if (count > 0 && !out) return E_POINTER;
    const size_t n = Numbered(kind).size();
    // With two guides, a count of 3 writes 9, 9, 0 and returns S_FALSE; a count of 1 writes 9 and
    // returns S_OK. S_FALSE means that more was asked for than there is, not that the list was cut
    // short.
    for (long i = 0; i < count; ++i) out[i] = size_t(i) < n ? 9 : 0;
    return size_t(count) > n ? S_FALSE : S_OK;
  }
  // The definition's thin switch; the wall's type and thicknesses count only with it on.
  bool Thin() {
    // Starts as false, so a failed read counts as not thin.
    VARIANT_BOOL on = VARIANT_FALSE;
    return SUCCEEDED(this->Get("Thin", &on)) && on != 0;
  }
  HRESULT ThinFlag(VARIANT_BOOL* v) { return this->Answer(v, Thin()); }
  // Bosses are the plain type names; cuts end in "Cut".
  HRESULT BossFlag(VARIANT_BOOL* v) {
    const std::string& t = m_data->TypeName();
    // The length test keeps size() - 3 from wrapping below zero. For "SweepCut" the compare starts
    // at 5 and finds "Cut", so the answer is false; for "Blend" it starts at 2, finds "end", and
    // the answer is true.
    return this->Answer(v, t.size() < 3 || t.compare(t.size() - 3, 3, "Cut") != 0);
  }
  HRESULT WallType(short* v) { return Thin() ? this->GetShort("ThinType", v) : E_INVALIDARG; }
  HRESULT SetWallType(short v) {
    // The type can be set only while the thin switch is on, and only from 0 to 3.
    if (!Thin() || v < 0 || v > 3) return E_INVALIDARG;
    return this->Set("ThinType", v);
  }
  HRESULT Wall(VARIANT_BOOL side1, double* v) {
    // Any nonzero side1 selects "Thickness" and zero selects "Thickness2". With the thin switch
    // off, the call fails and v is left as it was.
    return Thin() ? this->Get(side1 != 0 ? "Thickness" : "Thickness2", v) : E_INVALIDARG;
  }
  HRESULT SetWall(VARIANT_BOOL side1, double v) {
    // The comparisons are negated so that NaN is refused along with negative values. Side 1 needs
    // a thickness above zero, while side 2 may be 0: SetWall with 0 fails for the first and is
    // stored for the second.
    if (!Thin() || !(v >= 0) || (side1 != 0 && !(v > 0))) return E_INVALIDARG;
    return this->Set(side1 != 0 ? "Thickness" : "Thickness2", v);
  }
  HRESULT ShortSetting(const char* name, short v, short most) {
    // The upper limit is inclusive: a most of 3 admits 0, 1, 2 and 3.
    if (v < 0 || v > most) return E_INVALIDARG;
    return this->Set(name, long(v));
  }
};

// Answers ISweepFeatureData. Profile, path, guides and directions are looked up in the context on
// each call, and the remaining getters and setters mostly map one option to one named parameter.
class SweepDefinition final : public SweepLoftDefinition<ISweepFeatureData> {
 public:
  using SweepLoftDefinition::SweepLoftDefinition;

  // The state is 1 only when both the profile and the path were found; guides and directions have
  // no influence on it.
  HRESULT GetDefinitionState(long* v) override {
    if (!v) return E_POINTER;
    *v = Ref("Profile") && Ref("Path") ? 1 : 0;
    return S_OK;
  }
  HRESULT GetProfile(IUnknown** v) override { return HandRef("Profile", v); }
  HRESULT GetPath(IUnknown** v) override { return HandRef("Path", v); }
  // A missing path is reported as type 0 with S_OK, unlike GetPath, which returns S_FALSE for it.
  HRESULT GetPathType(long* v) override {
    if (!v) return E_POINTER;
    *v = Ref("Path") ? 9 : 0;
    return S_OK;
  }
  // Counts the same list that GetGuideCurves and GetGuideCurveTypes fill from, so it gives the
  // array size to pass to them.
  HRESULT GetGuideCurveCount(short* v) override { return Count(v, Numbered("Guide").size()); }
  HRESULT GetGuideCurves(long n, IUnknown** v) override { return FillNumbered("Guide", n, v); }
  HRESULT GetGuideCurveTypes(long n, int* v) override { return NumberedTypes("Guide", n, v); }
  HRESULT GetTwistType(short* v) override { return GetShort("TwistType", v); }
  HRESULT SetTwistType(short v) override {
    // Accepts 0 to 3, 8 and 9; the values 4 to 7 between them are refused.
    if (!((v >= 0 && v <= 3) || v == 8 || v == 9)) return E_INVALIDARG;
    return Set("TwistType", long(v));
  }
  HRESULT GetTwistAngle(double* v) override { return Get("TwistAngle", v); }
  HRESULT GetMaintainTangency(VARIANT_BOOL* v) override { return Get("MaintainTangency", v); }
  HRESULT SetMaintainTangency(VARIANT_BOOL v) override { return SetFlag("MaintainTangency", v); }
  HRESULT GetAdvancedSmoothing(VARIANT_BOOL* v) override { return Get("AdvancedSmoothing", v); }
  HRESULT SetAdvancedSmoothing(VARIANT_BOOL v) override { return SetFlag("AdvancedSmoothing", v); }
  // A fixed answer; no parameter is read.
  HRESULT GetMergeSmoothFaces(VARIANT_BOOL* v) override { return Answer(v, false); }
  HRESULT GetPathAlignmentType(long* v) override { return Get("PathAlignment", v); }
  HRESULT GetStartTangencyType(short* v) override { return GetShort("StartTangency", v); }
  HRESULT SetStartTangencyType(short v) override { return ShortSetting("StartTangency", v, 3); }
  HRESULT GetEndTangencyType(short* v) override { return GetShort("EndTangency", v); }
  HRESULT SetEndTangencyType(short v) override { return ShortSetting("EndTangency", v, 3); }
  HRESULT GetThinFeature(VARIANT_BOOL* v) override { return ThinFlag(v); }
  HRESULT GetThinWallType(short* v) override { return WallType(v); }
  HRESULT SetThinWallType(short v) override { return SetWallType(v); }
  HRESULT GetWallThickness(VARIANT_BOOL side1, double* v) override { return Wall(side1, v); }
  HRESULT SetWallThickness(VARIANT_BOOL side1, double v) override { return SetWall(side1, v); }
  HRESULT GetMerge(VARIANT_BOOL* v) override { return Get("MergeResult", v); }
  HRESULT GetFeatureScope(VARIANT_BOOL* v) override { return Get("FeatureScope", v); }
  HRESULT SetFeatureScope(VARIANT_BOOL v) override { return SetFlag("FeatureScope", v); }
  HRESULT GetTangentPropagation(VARIANT_BOOL* v) override { return Get("TangentPropagation", v); }
  HRESULT SetTangentPropagation(VARIANT_BOOL v) override { return SetFlag("TangentPropagation", v); }
  // The features "StartDirection", "EndDirection" and "AlignmentDirection" name.
  HRESULT GetDirectionReference(long which, IUnknown** v) override {
    if (which < 0 || which > 2) {
      // HandRef is not reached on this path, so the pointer is cleared here; a caller that ignores
      // the error then finds null.
      if (v) *v = nullptr;
      return E_INVALIDARG;
    }
    // The index is zero-based and the role is not: 2, the alignment direction, is looked up as
    // "Direction3".
    return HandRef(Role("Direction", size_t(which)), v);
  }
  HRESULT GetAutoSelect(VARIANT_BOOL* v) override { return Get("AutoSelect", v); }
  HRESULT GetScopeBodyCount(long* v) override { return Get("ScopeBodyCount", v); }
  HRESULT AccessSelections(IModelDoc2*, IComponent2*, VARIANT_BOOL* granted) override {
    HOST_REQUEST("ISweepFeatureData::AccessSelections");
    // The model and component arguments are ignored; the outcome comes from Base alone.
    return Access(granted);
  }
  HRESULT ReleaseSelectionAccess() override {
    HOST_REQUEST("ISweepFeatureData::ReleaseSelectionAccess");
    return EndAccess();
  }
  HRESULT IsBoss(VARIANT_BOOL* v) override {
    HOST_REQUEST("ISweepFeatureData::IsBoss");
    HOST_ANSWER(v);
    return BossFlag(v);
  }
  HRESULT SetMerge(VARIANT_BOOL v) override { return SetFlag("MergeResult", v); }
};

// Answers ILoftFeatureData. Options that exist once per end take a start flag, which End turns
// into a parameter name, so each pair shares one getter and, where there is one, one setter.
class LoftDefinition final : public SweepLoftDefinition<ILoftFeatureData> {
 public:
  using SweepLoftDefinition::SweepLoftDefinition;

  HRESULT GetMerge(VARIANT_BOOL* v) override { return Get("MergeResult", v); }
  HRESULT GetThinFeature(VARIANT_BOOL* v) override { return ThinFlag(v); }
  HRESULT GetMaintainTangency(VARIANT_BOOL* v) override { return Get("MaintainTangency", v); }
  HRESULT SetMaintainTangency(VARIANT_BOOL v) override { return SetFlag("MaintainTangency", v); }
  HRESULT GetClose(VARIANT_BOOL* v) override { return Get("Closed", v); }
  HRESULT SetClose(VARIANT_BOOL v) override { return SetFlag("Closed", v); }
  HRESULT GetFeatureScope(VARIANT_BOOL* v) override { return Get("FeatureScope", v); }
  HRESULT SetFeatureScope(VARIANT_BOOL v) override { return SetFlag("FeatureScope", v); }
  HRESULT GetThinWallType(short* v) override { return WallType(v); }
  HRESULT SetThinWallType(short v) override { return SetWallType(v); }
  HRESULT GetWallThickness(VARIANT_BOOL side1, double* v) override { return Wall(side1, v); }
  HRESULT SetWallThickness(VARIANT_BOOL side1, double v) override { return SetWall(side1, v); }
  HRESULT GetEndConstraint(VARIANT_BOOL start, short* v) override { return GetShort(End(start, "Constraint"), v); }
  HRESULT SetEndConstraint(VARIANT_BOOL start, short v) override { return ShortSetting(End(start, "Constraint"), v, 4); }
  HRESULT GetTangentLength(VARIANT_BOOL start, double* v) override { return Get(End(start, "TangentLength"), v); }
  HRESULT SetTangentLength(VARIANT_BOOL start, double v) override { return Set(End(start, "TangentLength"), v); }
  // The option is held as a flag but answered as a short of 0 or 1. If the read fails, v is not
  // written.
  HRESULT GetApplyToAll(VARIANT_BOOL start, short* v) override {
    if (!v) return E_POINTER;
    VARIANT_BOOL b = 0;
    HRESULT hr = Get(End(start, "ApplyToAll"), &b);
    if (SUCCEEDED(hr)) *v = b != 0 ? 1 : 0;
    return hr;
  }
  HRESULT SetApplyToAll(VARIANT_BOOL start, short v) override {
    // Any nonzero value is stored as true, so setting 5 reads back as 1.
    return SetFlag(End(start, "ApplyToAll"), v != 0 ? VARIANT_TRUE : VARIANT_FALSE);
  }
  HRESULT GetEndReversed(VARIANT_BOOL start, VARIANT_BOOL* v) override { return Get(End(start, "Reversed"), v); }
  HRESULT GetDirectionAngle(VARIANT_BOOL start, double* v) override { return Get(End(start, "Angle"), v); }
  HRESULT GetDirectionAngleReversed(VARIANT_BOOL start, VARIANT_BOOL* v) override { return Get(End(start, "AngleReversed"), v); }
  HRESULT GetDirectionReference(VARIANT_BOOL start, IUnknown** v) override {
    // Start is index 0 and end is index 1, matching the first two entries of the directions array
    // in FillSweepLoftContext.
    return HandRef(Role("Direction", start != 0 ? 0 : 1), v);
  }
  HRESULT GetSectionCount(short* v) override { return Count(v, Numbered("Section").size()); }
  HRESULT GetSections(long n, IUnknown** v) override { return FillNumbered("Section", n, v); }
  HRESULT GetGuideCurveCount(short* v) override { return Count(v, Numbered("Guide").size()); }
  HRESULT GetGuideCurves(long n, IUnknown** v) override { return FillNumbered("Guide", n, v); }
  // Guides are followed without a tangency of their own.
  HRESULT GetGuideTangencyType(short, short* v) override {
    if (!v) return E_POINTER;
    *v = 0;
    return S_OK;
  }
  HRESULT GetGuideCurveKinds(long n, int* v) override { return NumberedTypes("Guide", n, v); }
  HRESULT GetGuideInfluence(long* v) override { return Get("GuideInfluence", v); }
  HRESULT GetCenterLine(IUnknown** v) override { return HandRef("CenterLine", v); }
  // The intermediate sections along the centre line; S_FALSE and 0 without one.
  HRESULT GetCenterLineSections(double* v) override {
    if (!v) return E_POINTER;
    *v = 0.0;
    // A stored section count is ignored while there is no centre line.
    if (!Ref("CenterLine")) return S_FALSE;
    return Get("CenterLineSections", v);
  }
  HRESULT GetAutoSelect(VARIANT_BOOL* v) override { return Get("AutoSelect", v); }
  HRESULT GetScopeBodyCount(long* v) override { return Get("ScopeBodyCount", v); }
  HRESULT AccessSelections(IModelDoc2*, IComponent2*, VARIANT_BOOL* granted) override {
    HOST_REQUEST("ILoftFeatureData::AccessSelections");
    return Access(granted);
  }
  HRESULT ReleaseSelectionAccess() override {
    HOST_REQUEST("ILoftFeatureData::ReleaseSelectionAccess");
    return EndAccess();
  }
  HRESULT IsBoss(VARIANT_BOOL* v) override {
    HOST_REQUEST("ILoftFeatureData::IsBoss");
    HOST_ANSWER(v);
    return BossFlag(v);
  }
  HRESULT SetMerge(VARIANT_BOOL v) override { return SetFlag("MergeResult", v); }

 private:
  // Holds the text behind the pointer End returns. The next call to End overwrites it, so a name
  // must be used before another is built, and two must not appear in one expression.
  std::string m_name;
  const char* End(VARIANT_BOOL start, const char* what) {
    // A nonzero start with "Constraint" gives "StartConstraint"; zero gives "EndConstraint".
    m_name = std::string(start != 0 ? "Start" : "End") + what;
    return m_name.c_str();
  }
};

}  // namespace sweeploft

// Builds a new context and assigns it to out only at the end, once every role is in place. For a
// feature that is neither sweep nor loft, out keeps its value.
void FillSweepLoftContext(HostDocument& doc, const FeatureRecord& f, std::shared_ptr<const KindContext>& out) {
  const bool sweep = IsSweepType(f.typeName);
  if (!sweep && !IsLoftType(f.typeName)) return;
  auto kind = std::make_shared<KindContext>();
  auto put = [&](const std::string& role, const FeatureRecord* sketch) {
    // A null sketch adds no entry at all, which is what makes Ref return null and HandRef return
    // S_FALSE for that role.
    if (sketch) kind->references[role] = {9, com::ComPtr<IUnknown>(static_cast<IFeature*>(doc.FeatureObject(sketch->id)))};
  };
  std::vector<const FeatureRecord*> sketches = sweeploft::SketchRecords(doc, f);
  if (sweep) {
    // The first sketch is the profile and the second the path; further ones are not used by a
    // sweep.
    put("Profile", sketches.size() > 0 ? sketches[0] : nullptr);
    put("Path", sketches.size() > 1 ? sketches[1] : nullptr);
  } else {
    for (size_t i = 0; i < sketches.size(); ++i) put(sweeploft::Role("Section", i), sketches[i]);
    // The centre line is found by name, not by position among the sections, and is taken only if
    // the named feature is a sketch.
    const FeatureRecord* centre = doc.FindFeatureByName(sweeploft::TextOf(f, "CenterLine"));
    if (centre && centre->sketch) put("CenterLine", centre);
  }
  size_t g = 0;
  for (const std::string& name : sweeploft::NamesOf(sweeploft::TextOf(f, "GuideCurves"))) {
    const FeatureRecord* guide = doc.FindFeatureByName(name);
    // g advances only when a guide is kept, so the numbers stay consecutive as Numbered needs. If
    // B in "A,B,C" is not a sketch, A becomes "Guide1" and C becomes "Guide2".
    if (guide && guide->sketch) put(sweeploft::Role("Guide", g++), guide);
  }
  // Direction references: reference axes (selection type 5), planes (4) or sketches (9), as the
  // features that name them.
  const char* directions[] = {"StartDirection", "EndDirection", "AlignmentDirection"};
  // A loft has no alignment direction, so it stops after two. Unlike guides, these numbers follow
  // the array position and may have gaps: with only "EndDirection" named, just "Direction2" is
  // filled. That works because directions are read one role at a time, never through Numbered.
  for (size_t i = 0; i < (sweep ? 3u : 2u); ++i) {
    const FeatureRecord* d = doc.FindFeatureByName(sweeploft::TextOf(f, directions[i]));
    if (!d) continue;
    // A sketch is recognised by its record before any type name is compared. Features of other
    // kinds get -1 and leave the role empty.
    const long type = d->sketch ? 9 : d->typeName == "RefAxis" ? 5 : d->typeName == "RefPlane" ? 4 : -1;
    if (type >= 0) kind->references[sweeploft::Role("Direction", i)] = {type, com::ComPtr<IUnknown>(static_cast<IFeature*>(doc.FeatureObject(d->id)))};
  }
  out = kind;
}

// The feature's type name picks the definition class before riid plays a part, so a loft is only
// ever offered through the loft class, whichever interface was asked for.
bool QuerySweepLoftDefinition(HostFeatureData* data, REFIID riid, void** ppv) {
  if (!ppv) return false;
  const std::string& t = data->TypeName();
  if (IsSweepType(t)) return definitions::MakeDefinition<sweeploft::SweepDefinition, ISweepFeatureData>(data, riid, ppv);
  if (IsLoftType(t)) return definitions::MakeDefinition<sweeploft::LoftDefinition, ILoftFeatureData>(data, riid, ppv);
  return false;
}

}  // namespace halvory::host
